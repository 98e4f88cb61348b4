/*
 * Gives the objects of the model typed access to a generic attribute table: getters look values up
 * by token and supply defaults, setters write them back as attributes or properties. The kind of
 * an object is kept outside the table and decides how names and coordinates are treated. Changes
 * arriving in setAttributeImpl() are compared with the stored value, saved through the base class
 * and, for a few known attributes, announced by a signal. An empty title is replaced there by an
 * automatic name. For export the table is filtered and put in a fixed order.
 */
#include "ivmodel/ivobject.h"

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivcoreutils.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivnamevalidator.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/exportableattribute.h"
#include "entitycore/exportgroupnames.h"
#include "entitycore/propertytemplate.h"

#include <QMetaEnum>
#include <QMetaMethod>

#include <optional>
#include <vector>

namespace ivm {

struct IVObjectPrivate {
    explicit IVObjectPrivate(IVObject::Type t)
        : type(t)
    {
    }
    // Constant for the object's lifetime, so a cast chosen by type() stays right.
    const IVObject::Type type;
    // The title as last read, valid while the attribute table is at titleRevision.
    QString title;
    // Zero may also be a real revision of the table, so hasTitle is what marks a cache that was
    // never filled.
    quint64 titleRevision = 0;
    bool hasTitle = false;
};

namespace {

using utils::isFunctionKind;

// Plain int form of the token look-up, handed to the shared sorting helpers as their ordering
// function.
int tokenOf(const QString &name)
{
    return static_cast<int>(meta::Props::token(name));
}

// A boolean attribute by the variant's rules, \a fallback when absent or null. A null text is a
// value (an empty text reads false), unlike what Qt 5's QVariant::isNull() says.
bool boolValue(const QVariant &value, bool fallback)
{
    return EntityAttribute::isNullValue(value) ? fallback : value.toBool();
}

QStringList idList(const QString &text)
{
    // Splitting an empty text would give a list with one empty id instead of no ids. The comma is
    // the separator both here and in the setters, so an id must not contain one.
    if (text.isEmpty()) {
        return {};
    }
    return text.split(QLatin1Char(','));
}

} // namespace

IVObject::IVObject(Type type, QObject *parent, const shared::Id &id)
    : shared::VEObject(id, parent)
    , d(std::make_unique<IVObjectPrivate>(type))
{
}

// Defined here because the unique_ptr needs the complete IVObjectPrivate to delete it.
IVObject::~IVObject() = default;

IVObject::Type IVObject::type() const
{
    return d->type;
}

QString IVObject::typeToString(Type type)
{
    static const QMetaEnum metaEnum = QMetaEnum::fromType<IVObject::Type>();
    // A value without an enumerator has no key, and the result is then a null string.
    return QString::fromLatin1(metaEnum.valueToKey(static_cast<int>(type)));
}

bool IVObject::isFunction() const
{
    return type() == Type::Function;
}

bool IVObject::isFunctionType() const
{
    return type() == Type::FunctionType;
}

bool IVObject::isRequiredInterface() const
{
    return type() == Type::RequiredInterface;
}

bool IVObject::isProvidedInterface() const
{
    return type() == Type::ProvidedInterface;
}

bool IVObject::isInterfaceGroup() const
{
    return type() == Type::InterfaceGroup;
}

bool IVObject::isComment() const
{
    return type() == Type::Comment;
}

bool IVObject::isConnection() const
{
    return type() == Type::Connection;
}

bool IVObject::isConnectionGroup() const
{
    return type() == Type::ConnectionGroup;
}

bool IVObject::isConnectionLayer() const
{
    return type() == Type::ConnectionLayer;
}

// Groups of interfaces count as well, which matters to isFixedSystemElement() and
// coordinatesType().
bool IVObject::isInterface() const
{
    return isRequiredInterface() || isProvidedInterface() || isInterfaceGroup();
}

IVObject *IVObject::parentObject() const
{
    // A parent that is no IVObject gives null, and that is where the walks up the ancestors end.
    return qobject_cast<IVObject *>(parent());
}

bool IVObject::isNestedInFunction() const
{
    const IVObject *parentObj = parentObject();
    return parentObj && parentObj->isFunction();
}

bool IVObject::isNestedInFunctionType() const
{
    const IVObject *parentObj = parentObject();
    return parentObj && parentObj->isFunctionType();
}

bool IVObject::isNested() const
{
    return isNestedInFunction() || isNestedInFunctionType();
}

IVModel *IVObject::model() const
{
    return qobject_cast<IVModel *>(shared::VEObject::model());
}

bool IVObject::isRootObject() const
{
    const IVModel *ivModel = model();
    return ivModel && ivModel->rootObject() == this;
}

QStringList IVObject::path() const
{
    return path(this);
}

// Outermost function first, own title last: an interface x in function B nested in A gives A, B,
// x. Ancestors that are neither function nor function type are skipped, but the walk goes on above
// them.
QStringList IVObject::path(const IVObject *object)
{
    if (!object) {
        return {};
    }
    QStringList result { object->title() };
    for (const IVObject *ancestor = object->parentObject(); ancestor; ancestor = ancestor->parentObject()) {
        if (isFunctionKind(ancestor)) {
            result.prepend(ancestor->title());
        }
    }
    return result;
}

QString IVObject::title() const
{
    // Asked for at every look-up by name: read again only after the table changed.
    const quint64 revision = attributesRevision();
    if (!d->hasTitle || d->titleRevision != revision) {
        d->title = entityAttributeValue<QString>(meta::Props::token(meta::Props::Token::name), QString());
        d->titleRevision = revision;
        d->hasTitle = true;
    }
    return d->title;
}

QString IVObject::titleUI() const
{
    const QString decoded = IVNameValidator::decodeName(type(), title());
    const QString url = entityAttributeValue<QString>(meta::Props::token(meta::Props::Token::url), QString());
    if (url.isEmpty()) {
        return decoded;
    }
    // Both parts come from files or users: escape them so they cannot break out of the link.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), decoded.toHtmlEscaped());
}

// False means that nothing was changed. An empty title is refused here; resetTitle() is the way to
// ask for an automatic name.
bool IVObject::setTitle(const QString &title)
{
    if (title.isEmpty() || title == this->title()) {
        return false;
    }
    setEntityAttribute(meta::Props::token(meta::Props::Token::name), title);
    return true;
}

void IVObject::resetTitle()
{
    // The null value reads as an empty title in setAttributeImpl(), which then puts the next
    // automatic name in its place.
    setEntityAttribute(meta::Props::token(meta::Props::Token::name), QVariant());
}

QString IVObject::groupName() const
{
    return entityAttributeValue<QString>(meta::Props::token(meta::Props::Token::group_name), QString());
}

bool IVObject::isGrouped() const
{
    return !groupName().isEmpty();
}

void IVObject::setGroupName(const QString &groupName)
{
    const QString attrName = meta::Props::token(meta::Props::Token::group_name);
    if (groupName.isEmpty()) {
        // Having no group is expressed by a missing attribute, not by an empty value.
        removeEntityAttribute(attrName);
    } else {
        setEntityAttribute(attrName, groupName);
    }
}

bool IVObject::isVisible() const
{
    // Objects are visible unless the attribute says otherwise, whereas isReference() falls back to
    // false.
    return boolValue(entityAttributeValue(meta::Props::token(meta::Props::Token::is_visible), QVariant()), true);
}

void IVObject::setVisible(bool visible)
{
    setEntityAttribute(meta::Props::token(meta::Props::Token::is_visible), visible);
}

bool IVObject::isReference() const
{
    return boolValue(entityAttributeValue(meta::Props::token(meta::Props::Token::reference), QVariant()), false);
}

// An interface has no answer of its own: it takes that of its parent, and without a parent the
// answer is false.
bool IVObject::isFixedSystemElement() const
{
    const IVObject *holder = this;
    if (isInterface()) {
        holder = parentObject();
        if (!holder) {
            return false;
        }
    }
    const QVariant value =
            holder->entityAttributeValue(meta::Props::token(meta::Props::Token::fixed_system_element), QVariant());
    // Only a string that is exactly "YES" counts; a boolean true or the text "yes" does not.
    return value.userType() == QMetaType::QString && value.toString() == QLatin1String("YES");
}

bool IVObject::isInstanceDescendant() const
{
    const QString instanceOf = meta::Props::token(meta::Props::Token::instance_of);
    // Starts at the object itself, so the instance is included along with everything nested in it.
    for (const IVObject *object = this; object; object = object->parentObject()) {
        if (!object->entityAttributeValue<QString>(instanceOf, QString()).isEmpty()) {
            return true;
        }
    }
    return false;
}

QStringList IVObject::requirementIDs() const
{
    return idList(entityAttributeValue<QString>(meta::Props::token(meta::Props::Token::requirement_ids), QString()));
}

void IVObject::setRequirementIDs(const QStringList &ids)
{
    const QString attrName = meta::Props::token(meta::Props::Token::requirement_ids);
    if (ids.isEmpty()) {
        removeEntityAttribute(attrName);
    } else {
        setEntityAttribute(attrName, ids.join(QLatin1Char(',')));
    }
}

QStringList IVObject::reviewIDs() const
{
    return idList(entityAttributeValue<QString>(meta::Props::token(meta::Props::Token::review_ids), QString()));
}

void IVObject::setReviewIDs(const QStringList &ids)
{
    const QString attrName = meta::Props::token(meta::Props::Token::review_ids);
    if (ids.isEmpty()) {
        removeEntityAttribute(attrName);
    } else {
        setEntityAttribute(attrName, ids.join(QLatin1Char(',')));
    }
}

// The root object and the interfaces directly on it use a separate set of coordinates. The same
// function can thus have one geometry as root and another inside its parent, and a change of root
// switches which attribute is read and written.
int IVObject::coordinatesType() const
{
    if (isRootObject()) {
        return static_cast<int>(meta::Props::Token::RootCoordinates);
    }
    if (isInterface()) {
        const IVObject *parentObj = parentObject();
        if (parentObj && parentObj->isRootObject()) {
            return static_cast<int>(meta::Props::Token::RootCoordinates);
        }
    }
    return static_cast<int>(meta::Props::Token::coordinates);
}

QList<int> IVObject::coordinates() const
{
    const QString attrName = meta::Props::token(static_cast<meta::Props::Token>(coordinatesType()));
    return shared::VEObject::coordinatesFromString(entityAttributeValue<QString>(attrName, QString()));
}

void IVObject::setCoordinates(const QList<int> &coordinates)
{
    // Compares the parsed numbers, so a stored text that merely spells the same numbers
    // differently is left alone.
    if (this->coordinates() == coordinates) {
        return;
    }
    const QString attrName = meta::Props::token(static_cast<meta::Props::Token>(coordinatesType()));
    // Stored as a property, so it belongs to properties() and not to attributes().
    setEntityProperty(attrName, shared::VEObject::coordinatesToString(coordinates));
}

QVariantList IVObject::attributes() const
{
    return generateProperties(false);
}

QVariantList IVObject::properties() const
{
    return generateProperties(true);
}

bool IVObject::postInit()
{
    // Objects that got no title while being set up receive an automatic one here.
    if (title().isEmpty()) {
        resetTitle();
    }
    return true;
}

bool IVObject::aboutToBeRemoved()
{
    return true;
}

// Each entry belongs to one of the two lists by its isProperty() flag. Pointers to the entries are
// collected first, and only the ones that remain are put in export order.
QVariantList IVObject::generateProperties(bool isProperty) const
{
    const shared::PropertyTemplateConfig *config = IVPropertyTemplateConfig::instance();
    // The entries stay in place while this copy of the table lives.
    const QHash<QString, EntityAttribute> attrs = entityAttributes();
    std::vector<const EntityAttribute *> exported;
    exported.reserve(static_cast<size_t>(attrs.size()));
    std::optional<shared::ExportGroupNames> groupedNames; // worked out when first needed
    for (const EntityAttribute &attr : attrs) {
        if (!attr.isExportable() || attr.isProperty() != isProperty) {
            continue;
        }
        // Values of an export group (the layout data) go to the layout file instead.
        if (!groupedNames) {
            groupedNames.emplace(*config, QString());
        }
        const QString name = attr.name();
        // The set of names only narrows down the candidates. The template found for this
        // particular object decides, because the entry is left out only if that template names an
        // export group.
        if (groupedNames->contains(name)) {
            const shared::PropertyTemplate *propTemplate = config->propertyTemplateForObject(this, name);
            if (propTemplate && !propTemplate->exportGroupName().isEmpty()) {
                continue;
            }
        }
        exported.push_back(&attr);
    }
    return shared::toExportOrder(exported, tokenOf);
}

QList<EntityAttribute> IVObject::sortedAttributesValues(const QHash<QString, EntityAttribute> &attrs)
{
    // The "Korvo::" properties first, "name" last among the vocabulary, unknown names after it.
    return shared::inReverseExportOrder(attrs, tokenOf);
}

// Works in a fixed sequence: compare with the stored value, save through the base class, then
// emit. A slot therefore sees the new value when it reads the object.
void IVObject::setAttributeImpl(const QString &name, const QVariant &value, EntityAttribute::Type type)
{
    if (name.isEmpty()) {
        return;
    }

    // Set for every attribute of every object loaded: the stored entry is read in place.
    bool exists = false;
    QVariant currentValue;
    if (const EntityAttribute *stored = findEntityAttribute(name)) {
        exists = stored->name() == name;
        if (exists) {
            currentValue = stored->value();
        }
    }
    // The exists test matters for null values: on an object without a title, resetTitle() passes a
    // null variant that equals the untouched currentValue, and comparing values alone would return
    // before a name is made.
    if (exists && currentValue == value) {
        return;
    }

    switch (meta::Props::token(name)) {
    case meta::Props::Token::name: {
        QString newTitle = value.toString();
        if (newTitle.isEmpty()) {
            // Runs before anything is stored, so title() still gives the old text. A function
            // called "Pump" is therefore renamed from the base "Pump" and not from the prefix.
            newTitle = IVNameValidator::nextNameFor(this);
        }
        // Compared a second time because the generated name can turn out to be the stored one,
        // which the first comparison with an empty value could not notice.
        if (exists && currentValue == QVariant(newTitle)) {
            return;
        }
        shared::VEObject::setAttributeImpl(name, newTitle, type);
        if (IVModel *ivModel = model()) {
            // Comes after the store, so that title() already returns the new name, and before the
            // signal, so that the model has been told when slots run.
            ivModel->noteTitle(this);
        }
        Q_EMIT titleChanged(newTitle);
        break;
    }
    case meta::Props::Token::url:
        shared::VEObject::setAttributeImpl(name, value, type);
        Q_EMIT urlChanged(value.toString());
        break;
    case meta::Props::Token::group_name:
        shared::VEObject::setAttributeImpl(name, value, type);
        Q_EMIT groupChanged(value.toString());
        break;
    case meta::Props::Token::is_visible:
        shared::VEObject::setAttributeImpl(name, value, type);
        Q_EMIT visibilityChanged(value.toBool());
        break;
    case meta::Props::Token::coordinates:
    case meta::Props::Token::RootCoordinates:
        if (shared::VEObject::isNullCoordinates(value)) {
            // Null geometry is kept as no geometry at all.
            if (!exists) {
                return;
            }
            removeEntityAttribute(name);
            // The empty list tells listeners that the geometry is gone. If there was none before,
            // the return above keeps the signal from being sent.
            Q_EMIT coordinatesChanged({});
        } else {
            shared::VEObject::setAttributeImpl(name, value, type);
            // Every object read sets its coordinates, mostly with nobody listening yet.
            static const QMetaMethod coordinatesSignal = QMetaMethod::fromSignal(&IVObject::coordinatesChanged);
            // Saves parsing the text into a list that nobody would receive; the value itself is
            // stored in any case.
            if (!signalsBlocked() && isSignalConnected(coordinatesSignal)) {
                Q_EMIT coordinatesChanged(shared::VEObject::coordinatesFromString(value.toString()));
            }
        }
        break;
    default:
        // Other attributes are stored without a signal from this method.
        shared::VEObject::setAttributeImpl(name, value, type);
        break;
    }
}

} // namespace ivm
