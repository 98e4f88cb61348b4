#pragma once

#include <QMap>
#include <QMetaEnum>
#include <QMetaType>
#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

class QDomDocument;
class QDomElement;

namespace shared {

class VEObject;
struct PropertyTemplatePrivate;

/*!
  The definition of one named value of a model object, read from and written to one "Attr"
  element of an attribute-definition file. A model family derives from it to supply its scope
  enumeration and the scope of an object.
 */
class PropertyTemplate
{
    Q_GADGET
public:
    // Reverse of EntityAttribute's numbering; the two are never mixed.
    enum class Info
    {
        Property = 0,
        Attribute = 1,
    };
    Q_ENUM(Info)

    // The key names are the element names of the value type in the file.
    enum class Type
    {
        Unknown = 0,
        Boolean = 1,
        Integer = 2,
        Real = 3,
        String = 4,
        Enumeration = 5,
    };
    Q_ENUM(Type)

    using AttrValidators = QMultiMap<int, std::pair<QString, QString>>;

    static const QString kAttributeTagName;
    static const QString kScopesTagName;

    PropertyTemplate();
    virtual ~PropertyTemplate();

    PropertyTemplate(const PropertyTemplate &) = delete;
    PropertyTemplate &operator=(const PropertyTemplate &) = delete;

    // Meta-enumeration of the scope flags; its keys are the element names under "Scopes".
    virtual QMetaEnum scopeMetaEnum() const = 0;
    // The single scope value of an object. It depends on the object and the template's class
    // alone: callers may ask one template of a class and reuse the answer for its siblings.
    virtual int objectScope(const shared::VEObject *object) const = 0;

    QString name() const;
    void setName(const QString &name);
    // Counts the renames of all templates, so that an index by name knows when it is stale.
    static quint64 renameCount();

    QString label() const;
    void setLabel(const QString &label);

    Info info() const;
    void setInfo(Info info);

    Type type() const;
    void setType(Type type);

    // Bits of the subclass's scope enumeration; 0 means every kind of object.
    int scopes() const;
    void setScopes(int scopes);

    bool isSystem() const;
    void setSystem(bool system);

    bool isVisible() const;
    void setVisible(bool visible);

    bool isEditable() const;
    void setEditable(bool editable);

    bool isOptional() const;
    void setOptional(bool optional);

    QString exportGroupName() const;
    void setExportGroupName(const QString &groupName);

    QVariant value() const;
    void setValue(const QVariant &value);

    QVariant defaultValue() const;
    void setDefaultValue(const QVariant &value);

    QString valueValidatorPattern() const;
    void setValueValidatorPattern(const QString &pattern);

    // Scope value to (attribute name, regular expression); within one scope the latest added
    // validator comes first.
    AttrValidators attrValidatorPatterns() const;
    void setAttrValidatorPattern(const AttrValidators &validators);

    QMap<QString, QString> enumData(const QString &value) const;
    void addEnumData(const QDomElement &entry);

    static QVariant convertData(const QVariant &value, Type type);

    void initFromXml(const QDomElement &element);
    // The element is created in the document but not inserted anywhere.
    QDomElement toXml(QDomDocument *document) const;

    // Whether the definition applies to the object.
    bool validate(const shared::VEObject *object) const;

private:
    std::unique_ptr<PropertyTemplatePrivate> const d;
};

} // namespace shared

Q_DECLARE_METATYPE(shared::PropertyTemplate *)
