#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

namespace shared {

/*!
 * A named, typed parameter. A new name is taken only when the name rules accept it
 * (isValidName()); the kind and the type name keep each other in step: the type name "Timer"
 * or "Directive" sets that kind, any other sets Other.
 */
class BasicParameter
{
    Q_GADGET
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString underscoredName READ underscoredName)
    Q_PROPERTY(QString type READ paramTypeName WRITE setParamTypeName)
    Q_PROPERTY(QString underscoredType READ underscoredType)

public:
    enum Type
    {
        Other = 0,
        Timer,
        Directive,
    };
    Q_ENUM(Type)

    explicit BasicParameter(
            const QString &name = QString(), Type type = Other, const QString &paramTypeName = QString());
    virtual ~BasicParameter();
    BasicParameter(const BasicParameter &other) = default;
    BasicParameter &operator=(const BasicParameter &other) = default;

    QString name() const;
    bool setName(const QString &name);

    Type paramType() const;
    virtual bool setParamType(Type type);

    QString paramTypeName() const;
    virtual bool setParamTypeName(const QString &typeName);

    virtual QString toString() const;
    virtual bool isNull() const;

    bool isValidValue(const QVariant &value) const;
    QString underscoredName() const;
    QString underscoredType() const;

    bool operator==(const BasicParameter &other) const;
    bool operator!=(const BasicParameter &other) const { return !(*this == other); }

protected:
    // Appends a part of a text form, with the delimiter only after a non-empty text.
    static void appendPart(QString &text, const QString &part);

private:
    QString m_name;
    Type m_paramType = Other;
    QString m_typeName;
};

/*!
 * A parameter of a function type: a constant with a default value, or a timer. A timer has no
 * default value, and changing the kind or the type name drops the default value.
 */
class ContextParameter : public BasicParameter
{
    Q_GADGET
    Q_PROPERTY(QVariant defaultValue READ defaultValue)

public:
    explicit ContextParameter(const QString &name = QString(), Type type = Timer,
            const QString &paramTypeName = QStringLiteral("Timer"), const QVariant &defaultValue = QVariant());
    ~ContextParameter() override;
    ContextParameter(const ContextParameter &other) = default;
    ContextParameter &operator=(const ContextParameter &other) = default;

    bool setParamType(Type type) override;
    bool setParamTypeName(const QString &typeName) override;
    QString toString() const override;
    bool isNull() const override;

    QVariant defaultValue() const;
    bool setDefaultValue(const QVariant &value);

    bool operator==(const ContextParameter &other) const;
    bool operator!=(const ContextParameter &other) const { return !(*this == other); }

private:
    QVariant m_defaultValue;
};

/*!
 * A parameter of an interface: an input or output argument with an encoding.
 */
class InterfaceParameter : public BasicParameter
{
    Q_GADGET
    Q_PROPERTY(bool isIn READ isIn)
    Q_PROPERTY(bool isOut READ isOut)
    Q_PROPERTY(QString encoding READ encoding)

public:
    enum Direction
    {
        IN = 0,
        OUT,
    };
    Q_ENUM(Direction)

    explicit InterfaceParameter(const QString &name = QObject::tr("IfaceParam"), Type type = Other,
            const QString &paramTypeName = QString(), const QString &encoding = QObject::tr("NATIVE"),
            Direction direction = IN);
    ~InterfaceParameter() override;
    InterfaceParameter(const InterfaceParameter &other) = default;
    InterfaceParameter &operator=(const InterfaceParameter &other) = default;

    QString toString() const override;
    bool isNull() const override;

    QString encoding() const;
    bool setEncoding(const QString &encoding);

    Direction direction() const;
    bool setDirection(Direction direction);
    bool isIn() const;
    bool isOut() const;

    bool operator==(const InterfaceParameter &other) const;
    bool operator!=(const InterfaceParameter &other) const { return !(*this == other); }

private:
    QString m_encoding;
    Direction m_direction = IN;
};

QString toString(const BasicParameter &parameter);

} // namespace shared

Q_DECLARE_METATYPE(shared::BasicParameter)
Q_DECLARE_METATYPE(shared::ContextParameter)
Q_DECLARE_METATYPE(shared::InterfaceParameter)
