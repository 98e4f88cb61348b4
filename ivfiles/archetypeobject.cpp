/*
 * Stores title, requirement ids and review ids as entity attributes, so getters convert what the
 * setters wrote and no second copy exists. The kind is fixed at construction, where the model is
 * also taken from the parent. Two vocabularies are in use: the names of these attributes come from
 * the interface-view tokens, while exported attributes and properties are ordered by the archetype
 * tokens.
 */
#include "ivfiles/archetypeobject.h"

#include "ivfiles/archetypecommonprops.h"
#include "ivfiles/archetypemodel.h"
#include "ivmodel/ivcommonprops.h"

#include "entitycore/exportableattribute.h"

#include <QMetaEnum>

namespace ivm {

namespace {

QString ivName(meta::Props::Token token)
{
    return meta::Props::token(token);
}

QStringList idList(const QString &text)
{
    // Splitting an empty text would give a list with one empty id, not an empty list. "a,b" gives
    // two ids, so an id must not contain a comma itself.
    if (text.isEmpty()) {
        return {};
    }
    return text.split(QLatin1Char(','));
}

// One text joined with ","; an empty list removes the attribute.
void storeIdList(shared::VEObject *object, const QString &attrName, const QStringList &ids)
{
    if (ids.isEmpty()) {
        object->removeEntityAttribute(attrName);
    } else {
        object->setEntityAttribute(attrName, ids.join(QLatin1Char(',')));
    }
}

int archetypeTokenOf(const QString &name)
{
    return static_cast<int>(meta::ArchetypeProps::token(name));
}

int ivTokenOf(const QString &name)
{
    return static_cast<int>(meta::Props::token(name));
}

} // namespace

ArchetypeObject::ArchetypeObject(const QString &title, Type type, QObject *parent, const shared::Id &id)
    : shared::VEObject(id, parent)
    , m_type(type)
{
    // An archetype parent passes on its own model, which may be null; a parent of any other class
    // leads to no setModel() call here.
    if (auto parentObject = qobject_cast<ArchetypeObject *>(parent)) {
        setModel(parentObject->model());
    } else if (auto parentModel = qobject_cast<ArchetypeModel *>(parent)) {
        setModel(parentModel);
    }
    // An empty title is refused by setTitle(), so no name is stored until postInit() or a later
    // call does it.
    setTitle(title);
}

ArchetypeObject::~ArchetypeObject() = default;

QString ArchetypeObject::title() const
{
    return entityAttributeValue(ivName(meta::Props::Token::name)).toString();
}

QString ArchetypeObject::titleUI() const
{
    QString text = title();
    // Works on a copy and replaces one character by one, so the length stays: "read_temp-2"
    // becomes "read temp 2", while the stored title is untouched.
    for (QChar &character : text) {
        if (!character.isLetterOrNumber()) {
            character = QLatin1Char(' ');
        }
    }
    return text;
}

bool ArchetypeObject::setTitle(const QString &title)
{
    // Refusing the current title keeps titleChanged from firing without a change. As empty titles
    // are refused as well, resetTitle() is the way to clear one.
    if (title.isEmpty() || title == this->title()) {
        return false;
    }
    setEntityAttribute(ivName(meta::Props::Token::name), title);
    Q_EMIT titleChanged(title);
    return true;
}

void ArchetypeObject::resetTitle()
{
    // Must be read before the attribute is overwritten; otherwise the signal for a title that was
    // really cleared would be lost.
    const bool hadTitle = !title().isEmpty();
    setEntityAttribute(ivName(meta::Props::Token::name), QVariant());
    if (hadTitle) {
        Q_EMIT titleChanged(QString());
    }
}

ArchetypeObject::Type ArchetypeObject::type() const
{
    return m_type;
}

QString ArchetypeObject::typeToString(Type type)
{
    // A value outside the enumeration has no key, and the result is then a null string.
    return QString::fromLatin1(QMetaEnum::fromType<Type>().valueToKey(static_cast<int>(type)));
}

bool ArchetypeObject::isParameterArchetype() const
{
    return m_type == Type::ParameterArchetype;
}

bool ArchetypeObject::isInterfaceArchetype() const
{
    return m_type == Type::InterfaceArchetype;
}

bool ArchetypeObject::isFunctionArchetype() const
{
    return m_type == Type::FunctionArchetype;
}

ArchetypeModel *ArchetypeObject::model() const
{
    return qobject_cast<ArchetypeModel *>(shared::VEObject::model());
}

bool ArchetypeObject::isRootObject() const
{
    const ArchetypeModel *archetypeModel = model();
    // The model is tested first, so an object without an archetype model is never the root.
    return archetypeModel && archetypeModel->rootObject() == this;
}

ArchetypeObject *ArchetypeObject::parentObject() const
{
    return qobject_cast<ArchetypeObject *>(parent());
}

QList<int> ArchetypeObject::coordinates() const
{
    return {};
}

void ArchetypeObject::setCoordinates(const QList<int> &) { }

bool ArchetypeObject::postInit()
{
    // Makes sure that an untitled object carries a "name" attribute, though a null one. No
    // titleChanged follows, since the title was already empty.
    if (title().isEmpty()) {
        resetTitle();
    }
    return true;
}

// Nothing to detach at this level; classes that hold entries override this to release them.
bool ArchetypeObject::aboutToBeRemoved()
{
    return true;
}

QStringList ArchetypeObject::requirementIDs() const
{
    return idList(entityAttributeValue(ivName(meta::Props::Token::requirement_ids)).toString());
}

void ArchetypeObject::setRequirementIDs(const QStringList &ids)
{
    storeIdList(this, ivName(meta::Props::Token::requirement_ids), ids);
}

QStringList ArchetypeObject::reviewIDs() const
{
    return idList(entityAttributeValue(ivName(meta::Props::Token::review_ids)).toString());
}

void ArchetypeObject::setReviewIDs(const QStringList &ids)
{
    storeIdList(this, ivName(meta::Props::Token::review_ids), ids);
}

QVariantList ArchetypeObject::attributes() const
{
    return generateProperties(false);
}

QVariantList ArchetypeObject::properties() const
{
    return generateProperties(true);
}

QVariantList ArchetypeObject::generateProperties(bool isProperty) const
{
    QList<EntityAttribute> exported;
    const QHash<QString, EntityAttribute> attrs = entityAttributes();
    // A hash has no dependable order, so the matches are only gathered here and put in order at
    // the end.
    for (const EntityAttribute &attr : attrs) {
        if (attr.isExportable() && attr.isProperty() == isProperty) {
            exported.append(attr);
        }
    }
    // Archetype vocabulary first, by number.
    return shared::toExportOrder(exported, archetypeTokenOf);
}

QList<EntityAttribute> ArchetypeObject::sortedAttributesValues(const QHash<QString, EntityAttribute> &attrs)
{
    // Ranks by interface-view numbers, unlike generateProperties(), so the two orders can differ
    // for the same attributes.
    return shared::inReverseExportOrder(attrs, ivTokenOf);
}

} // namespace ivm
