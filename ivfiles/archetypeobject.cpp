#include "ivfiles/archetypeobject.h"

#include "ivfiles/archetypecommonprops.h"
#include "ivfiles/archetypemodel.h"
#include "ivmodel/ivcommonprops.h"

#include "entitycore/exportableattribute.h"

#include <QMetaEnum>

#include <algorithm>
#include <limits>
#include <utility>

namespace ivm {

namespace {

QString ivName(meta::Props::Token token)
{
    return meta::Props::token(token);
}

QStringList idList(const QString &text)
{
    if (text.isEmpty()) {
        return {};
    }
    return text.split(QLatin1Char(','));
}

// Archetype vocabulary first, by number; other names after them, by name so that the order
// is the same on every run.
std::pair<int, QString> exportKey(const QString &name)
{
    const int token = static_cast<int>(meta::ArchetypeProps::token(name));
    return { token == 0 ? std::numeric_limits<int>::max() : token, name };
}

} // namespace

ArchetypeObject::ArchetypeObject(const QString &title, Type type, QObject *parent, const shared::Id &id)
    : shared::VEObject(id, parent)
    , m_type(type)
{
    if (auto parentObject = qobject_cast<ArchetypeObject *>(parent)) {
        setModel(parentObject->model());
    } else if (auto parentModel = qobject_cast<ArchetypeModel *>(parent)) {
        setModel(parentModel);
    }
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
    for (QChar &character : text) {
        if (!character.isLetterOrNumber()) {
            character = QLatin1Char(' ');
        }
    }
    return text;
}

bool ArchetypeObject::setTitle(const QString &title)
{
    if (title.isEmpty() || title == this->title()) {
        return false;
    }
    setEntityAttribute(ivName(meta::Props::Token::name), title);
    Q_EMIT titleChanged(title);
    return true;
}

void ArchetypeObject::resetTitle()
{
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
    if (title().isEmpty()) {
        resetTitle();
    }
    return true;
}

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
    const QString attrName = ivName(meta::Props::Token::requirement_ids);
    if (ids.isEmpty()) {
        removeEntityAttribute(attrName);
    } else {
        setEntityAttribute(attrName, ids.join(QLatin1Char(',')));
    }
}

QStringList ArchetypeObject::reviewIDs() const
{
    return idList(entityAttributeValue(ivName(meta::Props::Token::review_ids)).toString());
}

void ArchetypeObject::setReviewIDs(const QStringList &ids)
{
    const QString attrName = ivName(meta::Props::Token::review_ids);
    if (ids.isEmpty()) {
        removeEntityAttribute(attrName);
    } else {
        setEntityAttribute(attrName, ids.join(QLatin1Char(',')));
    }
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
    for (const EntityAttribute &attr : attrs) {
        if (attr.isExportable() && attr.isProperty() == isProperty) {
            exported.append(attr);
        }
    }
    std::sort(exported.begin(), exported.end(), [](const EntityAttribute &lhs, const EntityAttribute &rhs) {
        return exportKey(lhs.name()) < exportKey(rhs.name());
    });

    QVariantList result;
    result.reserve(exported.size());
    for (const EntityAttribute &attr : qAsConst(exported)) {
        result.append(QVariant::fromValue(shared::ExportableAttribute(attr.name(), attr.value())));
    }
    return result;
}

QList<EntityAttribute> ArchetypeObject::sortedAttributesValues(const QHash<QString, EntityAttribute> &attrs)
{
    QList<EntityAttribute> result = attrs.values();
    std::sort(result.begin(), result.end(), [](const EntityAttribute &lhs, const EntityAttribute &rhs) {
        const int lhsToken = static_cast<int>(meta::Props::token(lhs.name()));
        const int rhsToken = static_cast<int>(meta::Props::token(rhs.name()));
        if (lhsToken != rhsToken) {
            return lhsToken > rhsToken;
        }
        return lhs.name() < rhs.name();
    });
    return result;
}

} // namespace ivm
