/*
 * Holds one attribute definition, fills it from an "Attr" element, writes it back as XML and
 * decides whether it applies to a given object. initFromXml() collects what it reads in locals and
 * stores it near the end, and toXml() builds its element from the same fields. validate() first
 * compares scope bits, then tests the object's attribute values against the patterns of its scope,
 * through a cache kept in each template. The scope enumeration and an object's scope come from the
 * subclass, so reading, writing and validating need a fully constructed derived object. One rename
 * counter is shared by all templates, and an index by name compares against it.
 */
#include "entitycore/propertytemplate.h"

#include "entitycore/veobject.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>

namespace shared {

// PropertyTemplateConfig::parseAttributes() picks out the definitions by this tag and toXml()
// writes it, so with another text the existing files would yield no definitions.
const QString PropertyTemplate::kAttributeTagName = QStringLiteral("Attr");
const QString PropertyTemplate::kScopesTagName = QStringLiteral("Scopes");

namespace {

const QString kTypeTagName = QStringLiteral("Type");
const QString kEntryTagName = QStringLiteral("Entry");
const QString kAttrValidatorTagName = QStringLiteral("AttrValidator");

// Exact, case-sensitive key match; QMetaEnum::keyToValue would also take scoped spellings.
bool exactKeyValue(const QMetaEnum &metaEnum, const QString &key, int *value)
{
    // On failure *value stays untouched, which is why callers set it beforehand and look at the
    // result first.
    for (int i = 0; i < metaEnum.keyCount(); ++i) {
        if (key == QLatin1String(metaEnum.key(i))) {
            *value = metaEnum.value(i);
            return true;
        }
    }
    return false;
}

// Ignores case but not spaces: "FALSE" equals "false", " false" does not.
bool isText(const QString &text, const QString &expected)
{
    return text.compare(expected, Qt::CaseInsensitive) == 0;
}

// Shared by the templates of every class and only ever increased. Atomic, so that renames on
// different threads do not lose a count.
std::atomic<quint64> renames { 0 };

} // namespace

struct PropertyTemplatePrivate {
    QString name;
    QString label;
    PropertyTemplate::Info info = PropertyTemplate::Info::Attribute;
    PropertyTemplate::Type type = PropertyTemplate::Type::Unknown;
    QString exportGroup;
    // After initFromXml() this is the list of entry values for an enumeration and invalid for the
    // other types; it is not the value of some object.
    QVariant value;
    QVariant defaultValue;
    QString valueValidatorPattern;
    PropertyTemplate::AttrValidators attrValidators;
    int scopes = 0;
    bool visible = true;
    bool editable = true;
    bool system = false;
    bool optional = false;
    // Entry value to the remaining XML attributes of that entry, filled by addEnumData().
    QMap<QString, QMap<QString, QString>> enumData;
    // Validator patterns compiled on first use, with the length of the first match in the texts
    // already seen (values repeat from object to object). Keyed by the pattern text, so a change of
    // the validators needs no invalidation.
    struct Validator {
        QRegularExpression expression;
        QHash<QString, int> matchedLengths;
    };
    // Mutable because validate() is const and still fills it: even a const call writes here.
    mutable QHash<QString, Validator> validators;

    // No match, also from a pattern that does not compile, is length 0.
    int matchedLength(const QString &pattern, const QString &text) const
    {
        auto it = validators.find(pattern);
        if (it == validators.end()) {
            QRegularExpression expression(pattern);
            // Compiles the pattern now instead of during the first matches, since the same
            // expression is used for many objects.
            expression.optimize();
            it = validators.insert(pattern, { expression, {} });
        }
        const auto known = it->matchedLengths.constFind(text);
        if (known != it->matchedLengths.cend()) {
            return known.value();
        }
        int length = 0;
        // An invalid expression is never run; its 0 is cached like any other result.
        if (it->expression.isValid()) {
            const QRegularExpressionMatch match = it->expression.match(text);
            // Capture 0 is the whole match. The pattern "a+" on "baab" gives 2, and the caller
            // compares that with the text length 4.
            length = match.hasMatch() ? match.capturedLength(0) : 0;
        }
        // Bounds the memory per pattern. The whole table is dropped rather than single entries,
        // and this happens before the insert so that the newest result stays.
        if (it->matchedLengths.size() >= 4096) {
            it->matchedLengths.clear();
        }
        it->matchedLengths.insert(text, length);
        return length;
    }
};

PropertyTemplate::PropertyTemplate()
    : d(std::make_unique<PropertyTemplatePrivate>())
{
}

// Defaulted here and not in the header, because unique_ptr can delete PropertyTemplatePrivate only
// where the struct is complete.
PropertyTemplate::~PropertyTemplate() = default;

QString PropertyTemplate::name() const
{
    return d->name;
}

void PropertyTemplate::setName(const QString &name)
{
    // Setting the same name again must not count, or each such call would force the index by name
    // to be rebuilt.
    if (d->name == name) {
        return;
    }
    d->name = name;
    ++renames;
}

// The number itself has no meaning to a caller: PropertyTemplateConfig::templatesNamed() keeps the
// last one seen and rebuilds its index when it differs.
quint64 PropertyTemplate::renameCount()
{
    return renames;
}

QString PropertyTemplate::label() const
{
    return d->label;
}

void PropertyTemplate::setLabel(const QString &label)
{
    d->label = label;
}

PropertyTemplate::Info PropertyTemplate::info() const
{
    return d->info;
}

void PropertyTemplate::setInfo(Info info)
{
    d->info = info;
}

PropertyTemplate::Type PropertyTemplate::type() const
{
    return d->type;
}

// Changes the type alone; value and default value are not converted to it.
void PropertyTemplate::setType(Type type)
{
    d->type = type;
}

int PropertyTemplate::scopes() const
{
    return d->scopes;
}

void PropertyTemplate::setScopes(int scopes)
{
    d->scopes = scopes;
}

bool PropertyTemplate::isSystem() const
{
    return d->system;
}

// Neither read from nor written to XML. PropertyTemplateConfig::systemAttributes() sets it on what
// it parsed from the system file.
void PropertyTemplate::setSystem(bool system)
{
    d->system = system;
}

bool PropertyTemplate::isVisible() const
{
    return d->visible;
}

void PropertyTemplate::setVisible(bool visible)
{
    d->visible = visible;
}

bool PropertyTemplate::isEditable() const
{
    return d->editable;
}

void PropertyTemplate::setEditable(bool editable)
{
    d->editable = editable;
}

bool PropertyTemplate::isOptional() const
{
    return d->optional;
}

void PropertyTemplate::setOptional(bool optional)
{
    d->optional = optional;
}

QString PropertyTemplate::exportGroupName() const
{
    return d->exportGroup;
}

void PropertyTemplate::setExportGroupName(const QString &groupName)
{
    d->exportGroup = groupName;
}

QVariant PropertyTemplate::value() const
{
    return d->value;
}

// For an enumeration, toXml() writes one "Entry" per element of this list, so the variant has to
// hold a list there.
void PropertyTemplate::setValue(const QVariant &value)
{
    d->value = value;
}

QVariant PropertyTemplate::defaultValue() const
{
    return d->defaultValue;
}

void PropertyTemplate::setDefaultValue(const QVariant &value)
{
    d->defaultValue = value;
}

QString PropertyTemplate::valueValidatorPattern() const
{
    return d->valueValidatorPattern;
}

void PropertyTemplate::setValueValidatorPattern(const QString &pattern)
{
    d->valueValidatorPattern = pattern;
}

PropertyTemplate::AttrValidators PropertyTemplate::attrValidatorPatterns() const
{
    return d->attrValidators;
}

void PropertyTemplate::setAttrValidatorPattern(const AttrValidators &validators)
{
    d->attrValidators = validators;
}

// An unknown value gives an empty map, the same as an entry that has no attribute besides "value".
QMap<QString, QString> PropertyTemplate::enumData(const QString &value) const
{
    return d->enumData.value(value);
}

void PropertyTemplate::addEnumData(const QDomElement &entry)
{
    QMap<QString, QString> data;
    const QDomNamedNodeMap entryAttributes = entry.attributes();
    for (int i = 0; i < entryAttributes.count(); ++i) {
        const QDomAttr attribute = entryAttributes.item(i).toAttr();
        // "value" is the key of the outer map and is left out of the data: an entry with value="a"
        // and color="red" is stored as "a" to { color: red }.
        if (attribute.name() != QLatin1String("value")) {
            data.insert(attribute.name(), attribute.value());
        }
    }
    // A repeated entry value replaces the earlier data as a whole; the two are not merged.
    d->enumData.insert(entry.attribute(QStringLiteral("value")), data);
}

// Scalars are converted by way of their text. An invalid QVariant means "no usable value", which
// keeps unreadable input apart from a real false or 0.
QVariant PropertyTemplate::convertData(const QVariant &value, Type type)
{
    switch (type) {
    case Type::Boolean: {
        const QString text = value.toString();
        if (isText(text, QStringLiteral("false"))) {
            return false;
        }
        if (isText(text, QStringLiteral("true"))) {
            return true;
        }
        // Only the two words count: "1" or "yes" gives an invalid variant, not true.
        return {};
    }
    case Type::Integer: {
        bool ok = false;
        // Base 10 is fixed, so "010" is 10 and "0x10" fails. Empty text, "1.5" and numbers outside
        // the range of int fail as well.
        const int number = value.toString().toInt(&ok, 10);
        return ok ? QVariant(number) : QVariant();
    }
    case Type::Real: {
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    case Type::String:
        if (value.isValid()) {
            const QString text = value.toString();
            // Empty text turns into an invalid variant, so an absent default and an empty one
            // cannot be told apart afterwards.
            if (!text.isEmpty()) {
                return text;
            }
        }
        return {};
    case Type::Enumeration:
        if (value.isValid()) {
            QStringList entries;
            // Expects a list. A single string gives no entries and so an invalid result;
            // initFromXml() stores an enumeration's default without this conversion.
            const QVariantList list = value.toList();
            for (const QVariant &entry : list) {
                entries.append(entry.toString());
            }
            if (!entries.isEmpty()) {
                return entries;
            }
        }
        return {};
    case Type::Unknown:
        break;
    }
    return {};
}

void PropertyTemplate::initFromXml(const QDomElement &element)
{
    const QString name = element.attribute(QStringLiteral("name"));
    const QString label = element.attribute(QStringLiteral("label"));
    const QString infoText = element.attribute(QStringLiteral("type"), QStringLiteral("Attribute"));
    const QString exportGroup = element.attribute(QStringLiteral("export"));
    // Missing or unrecognised text keeps the normal state: editable and visible are on unless the
    // text is "false", optional is off unless it is "true".
    const bool editable = !isText(element.attribute(QStringLiteral("editable")), QStringLiteral("false"));
    const bool visible = !isText(element.attribute(QStringLiteral("visible")), QStringLiteral("false"));
    const bool optional = isText(element.attribute(QStringLiteral("optional")), QStringLiteral("true"));

    int infoValue = 0;
    // A missing "type" has already become "Attribute" above. Whatever is not exactly a key ends as
    // Property, and this is how the lower-case "property" written by toXml() is read back.
    const Info info = exactKeyValue(QMetaEnum::fromType<Info>(), infoText, &infoValue) ? static_cast<Info>(infoValue)
                                                                                       : Info::Property;

    Type type = Type::Unknown;
    QVariant value;
    QVariant defaultValue;
    QString validatorPattern;
    // The type is the tag name of the first element inside "Type": an "Integer" element with
    // defaultValue="5" gives Type::Integer and the number 5. Without a "Type" element the chained
    // call yields a null element and the type stays Unknown.
    const QDomElement typeElement = element.firstChildElement(kTypeTagName).firstChildElement();
    if (!typeElement.isNull()) {
        // Taken before the tag name is checked, so the pattern is kept even when the type is not
        // recognised.
        validatorPattern = typeElement.attribute(QStringLiteral("validator"));
        int typeValue = 0;
        if (exactKeyValue(QMetaEnum::fromType<Type>(), typeElement.tagName(), &typeValue)) {
            type = static_cast<Type>(typeValue);
            if (type == Type::Enumeration) {
                // Not checked against the entries: the files rely on a default outside them.
                defaultValue = typeElement.attribute(QStringLiteral("defaultValue"), QString(""));
                QVariantList entries;
                for (QDomElement entry = typeElement.firstChildElement(kEntryTagName); !entry.isNull();
                        entry = entry.nextSiblingElement(kEntryTagName)) {
                    entries.append(entry.attribute(QStringLiteral("value")));
                    addEnumData(entry);
                }
                // Keeps file order and duplicates, unlike enumData, where entries of equal value
                // share one key.
                value = entries;
            } else {
                defaultValue = convertData(typeElement.attribute(QStringLiteral("defaultValue")), type);
            }
        }
    }

    int scopes = 0;
    AttrValidators validators;
    const QDomElement scopesElement = element.firstChildElement(kScopesTagName);
    // A missing or empty "Scopes" leaves the bits at 0, which stands for every kind of object.
    if (!scopesElement.isNull() && scopesElement.hasChildNodes()) {
        const QMetaEnum scopeEnum = scopeMetaEnum();
        for (QDomElement scopeElement = scopesElement.firstChildElement(); !scopeElement.isNull();
                scopeElement = scopeElement.nextSiblingElement()) {
            int scopeValue = 0;
            if (!exactKeyValue(scopeEnum, scopeElement.tagName(), &scopeValue)) {
                // An unknown scope name is skipped together with the validators inside it; the
                // other scopes are still read.
                continue;
            }
            // The scopes add up as bits, for example 1 and 4 to 5, while each validator below is
            // filed under its own scope value.
            scopes |= scopeValue;
            for (QDomElement validator = scopeElement.firstChildElement(kAttrValidatorTagName); !validator.isNull();
                    validator = validator.nextSiblingElement(kAttrValidatorTagName)) {
                const QString attrName = validator.attribute(QStringLiteral("name"));
                // The attribute name must not be empty, but the pattern may be: an empty pattern
                // matches with length 0 and so accepts only empty text. A validator without a
                // "value" attribute is dropped.
                if (!attrName.isEmpty() && validator.hasAttribute(QStringLiteral("value"))) {
                    validators.insert(scopeValue, { attrName, validator.attribute(QStringLiteral("value")) });
                }
            }
        }
    }

    // Goes through setName() so that the rename is counted; a direct store would leave an index by
    // name stale. No index depends on the other fields.
    setName(name);
    d->label = label;
    d->info = info;
    d->type = type;
    d->scopes = scopes;
    d->value = value;
    d->defaultValue = defaultValue;
    d->attrValidators = validators;
    d->valueValidatorPattern = validatorPattern;
    d->visible = visible;
    d->editable = editable;
    d->optional = optional;
    d->exportGroup = exportGroup;
}

QDomElement PropertyTemplate::toXml(QDomDocument *document) const
{
    if (!document) {
        qWarning("PropertyTemplate::toXml(): no document given");
        return {};
    }

    QDomElement attrElement = document->createElement(kAttributeTagName);
    attrElement.setAttribute(QStringLiteral("name"), d->name);
    if (!d->label.isEmpty()) {
        attrElement.setAttribute(QStringLiteral("label"), d->label);
    }
    // This and the tests around it write only what differs from the default initFromXml() assumes,
    // so an omitted attribute reads back with the same meaning.
    if (!d->visible) {
        attrElement.setAttribute(QStringLiteral("visible"), QStringLiteral("false"));
    }
    if (d->optional) {
        attrElement.setAttribute(QStringLiteral("optional"), QStringLiteral("true"));
    }
    if (d->info == Info::Property) {
        attrElement.setAttribute(QStringLiteral("type"), QStringLiteral("property"));
    }

    QDomElement typeElement = document->createElement(kTypeTagName);
    // A type set to a number outside the enumeration is written as unknown, never as a nameless element.
    const char *typeKey = QMetaEnum::fromType<Type>().valueToKey(static_cast<int>(d->type));
    QDomElement valueTypeElement = document->createElement(
            QLatin1String(typeKey ? typeKey : QMetaEnum::fromType<Type>().valueToKey(static_cast<int>(Type::Unknown))));
    if (!d->valueValidatorPattern.isEmpty()) {
        valueTypeElement.setAttribute(QStringLiteral("validator"), d->valueValidatorPattern);
    }
    if (d->type == Type::Enumeration) {
        const QVariantList entries = d->value.toList();
        for (const QVariant &entry : entries) {
            QDomElement entryElement = document->createElement(kEntryTagName);
            entryElement.setAttribute(QStringLiteral("value"), entry.toString());
            valueTypeElement.appendChild(entryElement);
        }
    }
    typeElement.appendChild(valueTypeElement);

    QDomElement scopesElement = document->createElement(kScopesTagName);
    const QMetaEnum scopeEnum = scopeMetaEnum();
    for (int i = 0; i < scopeEnum.keyCount(); ++i) {
        const int scopeValue = scopeEnum.value(i);
        // Scopes of 0 are written out as every key of the enumeration. With the keys 1, 2 and 4
        // the element then reads back as 7, not 0.
        if (d->scopes != 0 && (scopeValue & d->scopes) == 0) {
            continue;
        }
        QDomElement scopeElement = document->createElement(QLatin1String(scopeEnum.key(i)));
        // Equal keys lie next to each other in the map, so the walk ends at the first other key. A
        // scope without validators starts at cend() and gets an empty element.
        for (auto it = d->attrValidators.constFind(scopeValue);
                it != d->attrValidators.cend() && it.key() == scopeValue; ++it) {
            QDomElement validator = document->createElement(kAttrValidatorTagName);
            validator.setAttribute(QStringLiteral("name"), it.value().first);
            validator.setAttribute(QStringLiteral("value"), it.value().second);
            scopeElement.appendChild(validator);
        }
        scopesElement.appendChild(scopeElement);
    }

    attrElement.appendChild(typeElement);
    attrElement.appendChild(scopesElement);
    return attrElement;
}

bool PropertyTemplate::validate(const VEObject *object) const
{
    if (!object) {
        qWarning("PropertyTemplate::validate(): no object given");
        return false;
    }

    const int scope = objectScope(object);
    // Scopes of 5 accept objects of scope 1 or 4 and reject scope 2, since 5 & 2 is 0.
    if (d->scopes != 0 && (d->scopes & scope) == 0) {
        return false;
    }
    if (d->attrValidators.isEmpty()) {
        return true;
    }

    // The validators of the scope in the order values(scope) gives them, without copying them.
    const PropertyTemplate::AttrValidators &validators = d->attrValidators;
    const auto first = validators.lowerBound(scope);
    // lowerBound() returns the first key not less than the scope. With validators under 1 and 4,
    // scope 2 lands on 4, so the key must be compared. Once there are validators at all, a scope
    // without its own is rejected.
    if (first == validators.cend() || first.key() != scope) {
        return false;
    }

    const QHash<QString, EntityAttribute> objectAttributes = object->entityAttributes();
    // An object without any attributes has nothing to test and is accepted.
    if (objectAttributes.isEmpty()) {
        return true;
    }

    // The validators are alternatives: the first one that passes decides, and later ones are not
    // looked at.
    for (auto entry = first; entry != validators.cend() && entry.key() == scope; ++entry) {
        const std::pair<QString, QString> &validator = entry.value();
        const auto it = objectAttributes.constFind(validator.first);
        // An attribute the object lacks counts as passed and ends the search, even if a later
        // validator would have failed.
        if (it == objectAttributes.cend()) {
            return true;
        }
        // Only the length of the first match counts: no match (also from a pattern that does not
        // compile) is length 0, so an empty value passes every validator.
        const QString text = it.value().value().toString();
        // The first match must cover the whole text; the pattern is not anchored. "a|ab" on "ab"
        // matches "a" with length 1 against 2 and fails, while "ab|a" passes.
        if (d->matchedLength(validator.second, text) == text.length()) {
            return true;
        }
    }
    // Reached only when the object has every attribute named for its scope and none of the values
    // passed.
    return false;
}

} // namespace shared
