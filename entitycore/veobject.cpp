/*
 * Keeps the state common to model objects, walks the QObject tree around them, and converts
 * coordinates to and from text. The value setters meet in the virtual setAttributeImpl(), which
 * stores the entry, raises the revision counter and then emits attributeChanged. Clearing the
 * table or changing an export flag raises the counter without a signal, so a cache of derived
 * values has to compare attributesRevision(). The model pointer comes from the parent at
 * construction or from setModel() later; setting it does not list the object in that model.
 */
#include "entitycore/veobject.h"

#include "entitycore/vemodel.h"

#include <QMetaType>

#include <algorithm>
#include <limits>

namespace shared {

struct VEObjectPrivate {
    explicit VEObjectPrivate(const Id &objectId)
        : id(objectId)
    {
    }

    Id id;
    QHash<QString, EntityAttribute> attrs;
    // Counts the changes of attrs.
    quint64 attrsRevision = 0;
    VEModel *model = nullptr; // not owned
    bool marked = false;
};

namespace {
// The id property and the idChanged arguments are declared under these names.
bool registerObjectMetaTypes()
{
    qRegisterMetaType<shared::Id>("shared::Id");
    qRegisterMetaType<shared::VEObject *>("shared::VEObject*");
    return true;
}
} // namespace

VEObject::VEObject(const Id &id, QObject *parent)
    : QObject(parent)
    , d(new VEObjectPrivate(id.isNull() ? createId() : id))
{
    static const bool registered = registerObjectMetaTypes();
    Q_UNUSED(registered)
    if (auto parentObj = qobject_cast<VEObject *>(parent)) {
        d->model = parentObj->model();
    } else if (auto parentModel = qobject_cast<VEModel *>(parent)) {
        d->model = parentModel;
    }
}

// Defined here because the unique_ptr needs the complete VEObjectPrivate to delete it.
VEObject::~VEObject() = default;

VEObject *VEObject::rootObject() const
{
    VEObject *current = parentObject();
    if (!current) {
        return const_cast<VEObject *>(this);
    }
    while (VEObject *above = current->parentObject()) {
        current = above;
    }
    return current;
}

VEObject *VEObject::parentObject() const
{
    // Null when the owner is the model itself, which is what ends the climb in rootObject() at a
    // top-level object.
    return qobject_cast<VEObject *>(parent());
}

bool VEObject::isEqual(const VEObject *other) const
{
    return other && d->attrs == other->d->attrs;
}

void VEObject::updateForExport() { }

QList<EntityAttribute> VEObject::sortedAttributesValues(const QHash<QString, EntityAttribute> &attrs)
{
    // Hash order differs between runs; it must not decide the order of signals.
    QList<EntityAttribute> values = attrs.values();
    std::sort(values.begin(), values.end(),
            [](const EntityAttribute &a, const EntityAttribute &b) { return a.name() < b.name(); });
    return values;
}

Id VEObject::id() const
{
    return d->id;
}

void VEObject::recreateId()
{
    // The model files an object under the id it had when added, and nothing here re-keys that
    // table; listeners get both ids through idChanged.
    const Id oldId = d->id;
    d->id = createId();
    Q_EMIT idChanged(this, oldId, d->id);
}

QHash<QString, EntityAttribute> VEObject::entityAttributes() const
{
    return d->attrs;
}

EntityAttribute VEObject::entityAttribute(const QString &name) const
{
    return d->attrs.value(name);
}

const EntityAttribute *VEObject::findEntityAttribute(const QString &name) const
{
    const auto it = d->attrs.constFind(name);
    return it == d->attrs.constEnd() ? nullptr : &it.value();
}

QVariant VEObject::entityAttributeValue(const QString &name, const QVariant &defaultValue) const
{
    const auto it = d->attrs.constFind(name);
    // An entry that is present but null counts as absent, so the caller's default wins.
    if (it == d->attrs.constEnd() || it->isNull()) {
        return defaultValue;
    }
    return it->value();
}

bool VEObject::hasEntityAttribute(const QString &name, const QVariant &value) const
{
    const auto it = d->attrs.constFind(name);
    if (it == d->attrs.constEnd()) {
        return false;
    }
    // An invalid value asks only whether the name exists.
    return !value.isValid() || it->value() == value;
}

bool VEObject::hasEntityAttribute(const EntityAttribute &attribute) const
{
    const auto it = d->attrs.constFind(attribute.name());
    if (it == d->attrs.constEnd()) {
        return false;
    }
    const QVariant stored = it->value();
    const QVariant given = attribute.value();
    // Unlike the look-up by name, an invalid value here is no wildcard: it matches only an entry
    // whose value is invalid too.
    if (!given.isValid() || !stored.isValid()) {
        return given.isValid() == stored.isValid();
    }
    return stored == given;
}

bool VEObject::hasEntityAttributes(const QHash<QString, EntityAttribute> &attrs) const
{
    // Entries beyond those asked for do not matter, and an empty table is always matched.
    return std::all_of(attrs.cbegin(), attrs.cend(),
            [this](const EntityAttribute &attribute) { return hasEntityAttribute(attribute); });
}

void VEObject::setEntityAttribute(const QString &name, const QVariant &value)
{
    setAttributeImpl(name, value, EntityAttribute::Type::Attribute);
}

void VEObject::setEntityProperty(const QString &name, const QVariant &value)
{
    setAttributeImpl(name, value, EntityAttribute::Type::Property);
}

void VEObject::setEntityAttribute(const EntityAttribute &attribute)
{
    setAttributeImpl(attribute.name(), attribute.value(), attribute.type());
}

void VEObject::setEntityAttributes(const QHash<QString, EntityAttribute> &attrs)
{
    // An equal table leaves the revision alone and sends no signals.
    if (attrs == d->attrs) {
        return;
    }
    // Emptied first so that names missing from the new table disappear; they get no
    // attributeChanged. As the old entries are gone, their export flags are not carried over
    // either. Slots called during the loop see a table that is only partly filled.
    d->attrs.clear();
    // Counted here as well, since with an empty new table the loop below would not raise the
    // revision.
    ++d->attrsRevision;
    const QList<EntityAttribute> values = sortedAttributesValues(attrs);
    for (const EntityAttribute &attribute : values) {
        setEntityAttribute(attribute);
    }
}

void VEObject::removeEntityAttribute(const QString &name)
{
    if (name.isEmpty() || d->attrs.remove(name) == 0) {
        return;
    }
    ++d->attrsRevision;
    Q_EMIT attributeChanged(name);
}

void VEObject::clearAttributes()
{
    d->attrs.clear();
    ++d->attrsRevision;
}

quint64 VEObject::attributesRevision() const
{
    return d->attrsRevision;
}

void VEObject::setAttributeExportable(const QString &name, bool exportable)
{
    const auto it = d->attrs.find(name);
    if (it != d->attrs.end()) {
        it->setExportable(exportable);
        ++d->attrsRevision;
    }
}

QList<VEObject *> VEObject::descendants() const
{
    QList<VEObject *> result;
    for (QObject *child : children()) {
        if (auto obj = qobject_cast<VEObject *>(child)) {
            // Children go in before their parent, so a caller working from the front never meets
            // an object ahead of its descendants. A child that is no VEObject is skipped with
            // everything below it.
            result.append(obj->descendants());
            result.append(obj);
        }
    }
    return result;
}

VEModel *VEObject::model() const
{
    return d->model;
}

void VEObject::setModel(VEModel *model)
{
    d->model = model;
}

bool VEObject::isMarked() const
{
    return d->marked;
}

void VEObject::setMarked(bool mark)
{
    if (d->marked == mark) {
        return;
    }
    d->marked = mark;
    Q_EMIT markerChanged();
}

void VEObject::removeReviewID(const QString &id)
{
    QStringList ids = reviewIDs();
    // Written back only when something was removed, so an unknown id does not reach the setter.
    if (ids.removeAll(id) > 0) {
        setReviewIDs(ids);
    }
}

namespace {
int clampToInt(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

// One coordinate as QString::toLongLong reads it (0 when not a number). Every object read has
// coordinates, so the plain decimal numbers written here are read without making a string.
qint64 coordinateValue(const QChar *begin, const QChar *end)
{
    // The range must not be empty, because its first character is read at once;
    // coordinatesFromString() passes only non-empty parts.
    const QChar *digit = begin;
    const bool negative = *digit == QLatin1Char('-');
    if (negative || *digit == QLatin1Char('+')) {
        ++digit;
    }
    // Up to 18 digits cannot overflow; anything longer or stranger takes the general road.
    if (digit == end || end - digit > 18) {
        // Also reached by a lone sign, which gives 0.
        return QString(begin, int(end - begin)).toLongLong();
    }
    qint64 value = 0;
    for (; digit != end; ++digit) {
        const char16_t code = digit->unicode();
        if (code < u'0' || code > u'9') {
            return QString(begin, int(end - begin)).toLongLong();
        }
        // For "-250" the value grows 2, 25, 250 and the sign is applied at the end.
        value = value * 10 + (code - u'0');
    }
    return negative ? -value : value;
}
} // namespace

QString VEObject::coordinatesToString(const QList<int> &coordinates)
{
    QString text;
    for (const int value : coordinates) {
        if (!text.isEmpty()) {
            text.append(QLatin1Char(' '));
        }
        // In 64 bits, so that no coordinate overflows; the text stays in the int range.
        text.append(QString::number(clampToInt(qint64(value) * 100)));
    }
    return text;
}

QList<int> VEObject::coordinatesFromString(const QString &text)
{
    QList<int> coordinates;
    const QChar *position = text.constData();
    const QChar *const end = position + text.size();
    while (position != end) {
        // Skipping spaces one at a time keeps leading, trailing and repeated spaces from producing
        // coordinates.
        if (*position == QLatin1Char(' ')) {
            ++position;
            continue;
        }
        const QChar *const partEnd = std::find(position, end, QLatin1Char(' '));
        // The division drops the fraction towards zero: "150 -250" gives 1 and -2. Clamping comes
        // after it, so that text beyond the int range can still give an exact coordinate.
        coordinates.append(clampToInt(coordinateValue(position, partEnd) / 100));
        position = partEnd;
    }
    return coordinates;
}

bool VEObject::isNullCoordinates(const QVariant &value)
{
    if (!value.isValid()) {
        return true;
    }
    QList<int> coordinates;
    // Text goes through the division by 100, so "50 -99" counts as null, while a list of integers
    // is compared as it stands.
    if (value.canConvert<QString>()) {
        coordinates = coordinatesFromString(value.toString());
    } else if (value.canConvert<QList<int>>()) {
        coordinates = value.value<QList<int>>();
    }
    // True for an empty list too, hence for empty text and for a value that converts to neither
    // form.
    return std::all_of(coordinates.cbegin(), coordinates.cend(), [](int v) { return v == 0; });
}

bool VEObject::setParentObject(VEObject *parentObject)
{
    if (parent() == parentObject) {
        return false;
    }
    // Ownership moves with the parent, but the model pointer stays as it was.
    setParent(parentObject);
    return true;
}

void VEObject::updateIdDependency(VEObject *obj, const Id &oldId, const Id &newId)
{
    Q_UNUSED(obj)
    Q_UNUSED(oldId)
    Q_UNUSED(newId)
}

void VEObject::setAttributeImpl(const QString &name, const QVariant &value, EntityAttribute::Type type)
{
    // One look-up: a known entry is replaced in place and keeps its export flag; a new one is
    // exportable.
    EntityAttribute &entry = d->attrs[name];
    // Read before the assignment below, which replaces the whole entry including its flag.
    const bool exportable = entry.isExportable();
    entry = EntityAttribute(name, value, type);
    entry.setExportable(exportable);
    // Raised before the signal, so that a slot comparing revisions already sees the change. The
    // signal is sent even when the new value equals the old one. A slot may alter the table, so
    // the entry reference must not be used after it.
    ++d->attrsRevision;
    Q_EMIT attributeChanged(name);
}

QString toString(VEObject *object)
{
    Q_ASSERT(object);
    return object->titleUI();
}

namespace {
// Set while a subclass's registered debug operator runs, so that its call back into the
// base operator writes the plain form instead of recursing.
bool s_inDebugOperator = false;
} // namespace

QDebug operator<<(QDebug debug, const VEObject &object)
{
    const QDebugStateSaver saver(debug);
    const QMetaObject *mo = object.metaObject();
    // The operator is looked up by the class name with a star appended, so a subclass has to
    // register its pointer type under exactly that name.
    const int pointerTypeId = QMetaType::type(QByteArray(mo->className()) + '*');

    // A subclass that declares no meta object of its own reports the base's and takes the plain
    // form.
    if (!s_inDebugOperator && mo != &VEObject::staticMetaObject && pointerTypeId != QMetaType::UnknownType
            && QMetaType::hasRegisteredDebugStreamOperator(pointerTypeId)) {
        const bool previous = s_inDebugOperator;
        // While this is set, other objects that the subclass operator streams are written plainly
        // as well.
        s_inDebugOperator = true;
        const VEObject *pointer = &object;
        // The registered type is a pointer, so debugStream() wants the address of a pointer
        // variable, not the object's address.
        QMetaType::debugStream(debug, &pointer, pointerTypeId);
        s_inDebugOperator = previous;
        return debug;
    }

    debug.nospace() << mo->className() << "(" << static_cast<const void *>(&object) << ", title=" << object.titleUI()
                    << ")";
    return debug;
}

QDebug operator<<(QDebug debug, VEObject *object)
{
    if (!object) {
        const QDebugStateSaver saver(debug);
        debug.nospace() << "shared::VEObject(nullptr)";
        return debug;
    }
    return debug << *object;
}

} // namespace shared
