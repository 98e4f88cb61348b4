#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QDomElement;
class QXmlStreamReader;

namespace shared {

class PropertyTemplate;
class VEObject;
struct PropertyTemplateConfigPrivate;

/*!
  The attribute definitions of one kind of model: the built-in system definitions merged with
  the user's custom definitions file. The set owns its templates; pointers handed out stay valid
  until the next init() or initFromData(), or the set's destruction.
 */
class PropertyTemplateConfig
{
public:
    explicit PropertyTemplateConfig(const QString &systemConfigPath);
    virtual ~PropertyTemplateConfig();

    PropertyTemplateConfig(const PropertyTemplateConfig &) = delete;
    PropertyTemplateConfig &operator=(const PropertyTemplateConfig &) = delete;

    virtual QString title() const = 0;
    // A new, empty template; the caller owns it.
    virtual shared::PropertyTemplate *createPropertyTemplate() const = 0;
    // A new template filled from one "Attr" element, or null when refused; the caller owns it.
    virtual shared::PropertyTemplate *createPropertyTemplate(const QDomElement &element) const = 0;
    // The built-in file a missing custom file is created from.
    virtual QString userAttrsResourceConfigPath() const = 0;

    // Rebuilds the set from the system file and the custom file at customConfigPath, creating
    // that from the built-in custom definitions when missing; where it cannot be created, the
    // built-in ones are used directly. False, with a warning in the error channel naming the
    // file (and the line), when the custom file is there but cannot be read or parsed.
    bool init(const QString &customConfigPath);
    QString configPath() const;

    // New templates from the system file, flagged as system; the caller owns them.
    QList<shared::PropertyTemplate *> systemAttributes() const;
    // The caller owns the templates; the out-parameters may be null.
    QList<shared::PropertyTemplate *> parseAttributesList(const QString &content, QString *errorMsg = nullptr,
            int *errorLine = nullptr, int *errorColumn = nullptr) const;
    // Replaces the set by the definitions of the text alone.
    void initFromData(const QString &content);

    QList<shared::PropertyTemplate *> propertyTemplatesForObject(const shared::VEObject *object) const;
    // Calls \a visit with each template propertyTemplatesForObject() lists, in its order, until
    // \a visit returns false; builds no list.
    void forEachTemplateForObject(
            const shared::VEObject *object, const std::function<bool(shared::PropertyTemplate *)> &visit) const;
    shared::PropertyTemplate *propertyTemplateForObject(const shared::VEObject *object, const QString &name) const;
    bool hasPropertyTemplateForObject(const shared::VEObject *object, const QString &name) const;

private:
    QList<shared::PropertyTemplate *> parseAttributes(
            QXmlStreamReader &xml, QString *errorMsg, int *errorLine, int *errorColumn) const;
    void installTemplates(const QList<shared::PropertyTemplate *> &templates);

    std::unique_ptr<PropertyTemplateConfigPrivate> const d;
};

} // namespace shared
