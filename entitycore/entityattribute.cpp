/*
 * Holds a named variant value together with its type and an exportable flag, and defines when such
 * a value counts as null and when two attributes are equal. Loading the code registers the type
 * and its list with Qt's meta-type system, so variants holding them compare through the equality
 * operator defined at the end. Validity depends on the name alone and nullness on the value alone,
 * so a valid attribute may well be null.
 */
#include "entitycore/entityattribute.h"

#include "entitycore/valuecompare.h"

#include <utility>

namespace {
// Lists of attributes travel in variants; QVariant equality must use operator== for them.
bool registerAttributeMetaTypes()
{
    qRegisterMetaType<EntityAttribute>("EntityAttribute");
    qRegisterMetaType<QList<EntityAttribute>>("QList<EntityAttribute>");
    QMetaType::registerEqualsComparator<EntityAttribute>();
    QMetaType::registerEqualsComparator<QList<EntityAttribute>>();
    return true;
}
// Static initialisation runs the registration once, with no explicit call.
const bool kMetaTypesRegistered = registerAttributeMetaTypes();
} // namespace

EntityAttribute::EntityAttribute(const QString &name, const QVariant &value, EntityAttribute::Type type)
    : m_name(name)
    , m_value(value)
    , m_type(type)
{
    Q_UNUSED(kMetaTypesRegistered)
}

// The source is left with an empty name and an invalid variant, so it reports itself as not valid
// and null; its type and exportable flag stay.
EntityAttribute::EntityAttribute(EntityAttribute &&other) noexcept
    : m_name(std::exchange(other.m_name, QString()))
    , m_value(std::exchange(other.m_value, QVariant()))
    , m_type(other.m_type)
    , m_exportable(other.m_exportable)
{
}

// Qt 5's own move assignments swap, which would hand the target's old name and value to the
// source.
EntityAttribute &EntityAttribute::operator=(EntityAttribute &&other) noexcept
{
    if (this != &other) {
        m_name = std::exchange(other.m_name, QString());
        m_value = std::exchange(other.m_value, QVariant());
        m_type = other.m_type;
        m_exportable = other.m_exportable;
    }
    return *this;
}

QString EntityAttribute::name() const
{
    return m_name;
}

void EntityAttribute::setName(const QString &name)
{
    m_name = name;
}

QVariant EntityAttribute::value() const
{
    return m_value;
}

void EntityAttribute::setValue(const QVariant &value)
{
    m_value = value;
}

EntityAttribute::Type EntityAttribute::type() const
{
    return m_type;
}

void EntityAttribute::setType(const EntityAttribute::Type &type)
{
    m_type = type;
}

bool EntityAttribute::isAttribute() const
{
    return m_type == Type::Attribute;
}

bool EntityAttribute::isProperty() const
{
    return m_type == Type::Property;
}

bool EntityAttribute::isExportable() const
{
    return m_exportable;
}

void EntityAttribute::setExportable(bool exportable)
{
    m_exportable = exportable;
}

bool EntityAttribute::isValid() const
{
    return !m_name.isEmpty();
}

bool EntityAttribute::isNull() const
{
    return isNullValue(m_value);
}

// Null means an invalid variant, a nullptr or a stored null pointer. A null QString or a zero is a
// value here, unlike with QVariant::isNull(), which is true for a null QString.
bool EntityAttribute::isNullValue(const QVariant &value)
{
    if (!value.isValid()) {
        return true;
    }
    const int typeId = value.userType();
    if (typeId == QMetaType::Nullptr) {
        return true;
    }
    bool isPointer = typeId == QMetaType::VoidStar || typeId == QMetaType::QObjectStar
            || (QMetaType::typeFlags(typeId) & (QMetaType::PointerToQObject | QMetaType::PointerToGadget));
    // Pointers to other classes carry neither flag, so they are recognised by a registered name
    // ending in an asterisk, as in "Foo*". The length check keeps the index from becoming -1.
    if (!isPointer && typeId >= QMetaType::User) {
        const char *typeName = QMetaType::typeName(typeId);
        const int length = typeName ? int(qstrlen(typeName)) : 0;
        isPointer = length > 0 && typeName[length - 1] == '*';
    }
    // constData() gives the address of the stored pointer, hence the double indirection; isPointer
    // must be tested first, as other types hold no pointer there.
    return isPointer && *static_cast<void *const *>(value.constData()) == nullptr;
}

// A new member must be added here and in both move operations.
bool operator==(const EntityAttribute &lhs, const EntityAttribute &rhs)
{
    return lhs.name() == rhs.name() && shared::sameValue(lhs.value(), rhs.value()) && lhs.type() == rhs.type()
            && lhs.isExportable() == rhs.isExportable();
}

bool operator!=(const EntityAttribute &lhs, const EntityAttribute &rhs)
{
    return !(lhs == rhs);
}
