/*
 * Implements parameters whose setters report whether anything changed. The kind and the type name
 * are set through virtual functions that call each other, so a subclass override takes part
 * whichever of the two is set. Constructors bypass this and store their arguments as given, which
 * leaves it to the caller to pass a matching pair.
 */
#include "entitycore/parameter.h"

#include "entitycore/common.h"
#include "entitycore/diskutils.h"

// Variants holding parameters compare by operator==.
static void registerParameterTypes()
{
    qRegisterMetaType<shared::BasicParameter>();
    qRegisterMetaType<shared::ContextParameter>();
    qRegisterMetaType<shared::InterfaceParameter>();
    // Without a comparator Qt 5 compares variants of such a type by address, so equal parameters
    // would differ.
    QMetaType::registerEqualsComparator<shared::BasicParameter>();
    QMetaType::registerEqualsComparator<shared::ContextParameter>();
    QMetaType::registerEqualsComparator<shared::InterfaceParameter>();
}

Q_CONSTRUCTOR_FUNCTION(registerParameterTypes)

namespace shared {

BasicParameter::BasicParameter(const QString &name, Type type, const QString &paramTypeName)
    : m_name(name)
    , m_paramType(type)
    , m_typeName(paramTypeName)
{
}

BasicParameter::~BasicParameter() = default;

QString BasicParameter::name() const
{
    return m_name;
}

bool BasicParameter::setName(const QString &name)
{
    // False means either no change or a refused name; the result does not tell which.
    if (m_name == name || !isValidName(name)) {
        return false;
    }
    m_name = name;
    return true;
}

BasicParameter::Type BasicParameter::paramType() const
{
    return m_paramType;
}

bool BasicParameter::setParamType(Type type)
{
    if (m_paramType == type) {
        return false;
    }
    m_paramType = type;
    if (type != Other) {
        // The nested call finds the kind already in place, so the pair settles here.
        setParamTypeName(typeName(type));
    }
    return true;
}

QString BasicParameter::paramTypeName() const
{
    return m_typeName;
}

bool BasicParameter::setParamTypeName(const QString &typeName)
{
    if (m_typeName == typeName) {
        return false;
    }
    // Stored before the kind is set: setParamType() calls back with typeName(type), and an equal
    // name ends the recursion in the check above. This relies on typeName() giving the words
    // tested below.
    m_typeName = typeName;
    if (typeName == QLatin1String("Timer")) {
        setParamType(Timer);
    } else if (typeName == QLatin1String("Directive")) {
        setParamType(Directive);
    } else {
        setParamType(Other);
    }
    return true;
}

QString BasicParameter::toString() const
{
    QString text;
    appendPart(text, m_typeName);
    appendPart(text, m_name);
    return text;
}

bool BasicParameter::isNull() const
{
    // Null means no name, no type name and kind Other.
    return BasicParameter::operator==(BasicParameter());
}

bool BasicParameter::isValidValue(const QVariant &value) const
{
    // Only an invalid variant is turned down; the parameter's type plays no part.
    return value.isValid();
}

QString BasicParameter::underscoredName() const
{
    return QString(m_name).replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString BasicParameter::underscoredType() const
{
    return QString(m_typeName).replace(QLatin1Char('-'), QLatin1Char('_'));
}

bool BasicParameter::operator==(const BasicParameter &other) const
{
    return m_name == other.m_name && m_paramType == other.m_paramType && m_typeName == other.m_typeName;
}

void BasicParameter::appendPart(QString &text, const QString &part)
{
    // Just the text so far is tested, so an empty part still adds a delimiter: "int" then "" gives
    // "int::", but "" then "x" gives "x".
    if (!text.isEmpty()) {
        text += kStringDelemiter;
    }
    text += part;
}

ContextParameter::ContextParameter(
        const QString &name, Type type, const QString &paramTypeName, const QVariant &defaultValue)
    : BasicParameter(name, type, paramTypeName)
    , m_defaultValue(defaultValue)
{
}

ContextParameter::~ContextParameter() = default;

bool ContextParameter::setParamType(Type type)
{
    const bool changed = BasicParameter::setParamType(type);
    if (changed) {
        // The base setter may already have cleared it through the overridden setParamTypeName();
        // clearing here covers a change to Other, which makes no nested call.
        m_defaultValue.clear();
    }
    return changed;
}

bool ContextParameter::setParamTypeName(const QString &typeName)
{
    const bool changed = BasicParameter::setParamTypeName(typeName);
    if (changed) {
        // Going from "int" to "real" drops the value although the kind stays Other, so set the
        // type before the default value.
        m_defaultValue.clear();
    }
    return changed;
}

QString ContextParameter::toString() const
{
    QString text = BasicParameter::toString();
    appendPart(text, defaultValue().toString());
    return text;
}

bool ContextParameter::isNull() const
{
    // The base test covers blank fields whatever the default value is; the second covers a freshly
    // made parameter, which is a nameless "Timer".
    return BasicParameter::isNull() || *this == ContextParameter();
}

QVariant ContextParameter::defaultValue() const
{
    // The constructor can store a value even for a timer, so reading hides it.
    return paramType() == Timer ? QVariant() : m_defaultValue;
}

bool ContextParameter::setDefaultValue(const QVariant &value)
{
    if (paramType() == Timer || m_defaultValue == value) {
        return false;
    }
    m_defaultValue = value;
    return true;
}

bool ContextParameter::operator==(const ContextParameter &other) const
{
    // The qualified call compares the base fields; *this == other would call this operator again
    // without end.
    return BasicParameter::operator==(other) && m_defaultValue == other.m_defaultValue;
}

InterfaceParameter::InterfaceParameter(
        const QString &name, Type type, const QString &paramTypeName, const QString &encoding, Direction direction)
    : BasicParameter(name, type, paramTypeName)
    , m_encoding(encoding)
    , m_direction(direction)
{
}

InterfaceParameter::~InterfaceParameter() = default;

QString InterfaceParameter::toString() const
{
    QString text = BasicParameter::toString();
    appendPart(text, typeName(m_direction));
    appendPart(text, m_encoding);
    return text;
}

bool InterfaceParameter::isNull() const
{
    // The first test ignores encoding and direction; the second matches a default-made parameter,
    // which does carry a name and an encoding.
    return BasicParameter::isNull() || *this == InterfaceParameter();
}

QString InterfaceParameter::encoding() const
{
    return m_encoding;
}

bool InterfaceParameter::setEncoding(const QString &encoding)
{
    if (m_encoding == encoding) {
        return false;
    }
    m_encoding = encoding;
    return true;
}

InterfaceParameter::Direction InterfaceParameter::direction() const
{
    return m_direction;
}

bool InterfaceParameter::setDirection(Direction direction)
{
    if (m_direction == direction) {
        return false;
    }
    m_direction = direction;
    return true;
}

bool InterfaceParameter::isIn() const
{
    return m_direction == IN;
}

bool InterfaceParameter::isOut() const
{
    return m_direction == OUT;
}

bool InterfaceParameter::operator==(const InterfaceParameter &other) const
{
    return BasicParameter::operator==(other) && m_encoding == other.m_encoding && m_direction == other.m_direction;
}

QString toString(const BasicParameter &parameter)
{
    // A virtual call, so a subclass passed by reference gives its own, longer form.
    return parameter.toString();
}

} // namespace shared
