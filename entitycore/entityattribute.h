#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// A named value of a model object: an attribute or a property.
class EntityAttribute
{
public:
    enum class Type
    {
        Attribute = 0,
        Property = 1,
    };

    EntityAttribute() = default;
    EntityAttribute(const QString &name, const QVariant &value, EntityAttribute::Type type);
    EntityAttribute(const EntityAttribute &other) = default;
    EntityAttribute &operator=(const EntityAttribute &other) = default;
    // A moved-from attribute has an empty name and a null value; kind and flag stay.
    EntityAttribute(EntityAttribute &&other) noexcept;
    EntityAttribute &operator=(EntityAttribute &&other) noexcept;

    QString name() const;
    void setName(const QString &name);

    QVariant value() const;
    void setValue(const QVariant &value);

    EntityAttribute::Type type() const;
    void setType(const EntityAttribute::Type &type);
    bool isAttribute() const;
    bool isProperty() const;

    bool isExportable() const;
    void setExportable(bool exportable);

    // Valid when named; the value is not looked at.
    bool isValid() const;
    // True for no value at all or a null pointer. A null QString is a value, unlike
    // what QVariant::isNull() says in Qt 5.
    bool isNull() const;

    // The null-value rule of isNull() for any variant.
    static bool isNullValue(const QVariant &value);

private:
    QString m_name;
    QVariant m_value;
    Type m_type = Type::Attribute;
    bool m_exportable = true;
};

bool operator==(const EntityAttribute &lhs, const EntityAttribute &rhs);
bool operator!=(const EntityAttribute &lhs, const EntityAttribute &rhs);

Q_DECLARE_METATYPE(EntityAttribute)
Q_DECLARE_METATYPE(QList<EntityAttribute>)
