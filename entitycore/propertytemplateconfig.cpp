#include "entitycore/propertytemplateconfig.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/textfile.h"
#include "entitycore/xmlcost.h"

#include <QDomDocument>
#include <QDebug>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVector>
#include <QXmlStreamReader>

#include <typeinfo>
#include <utility>
#include <vector>

namespace shared {

struct PropertyTemplateConfigPrivate {
    QString customPath;
    QString systemPath;
    QList<PropertyTemplate *> templates; // owned

    // The templates of each name in list order, asked for every attribute written out. Built on
    // demand; a template renamed in place makes it stale.
    mutable QHash<QString, QVector<PropertyTemplate *>> byName;
    mutable quint64 indexedRenames = 0;
    mutable bool indexed = false;

    const QVector<PropertyTemplate *> *templatesNamed(const QString &name) const
    {
        const quint64 currentRenames = PropertyTemplate::renameCount();
        if (!indexed || indexedRenames != currentRenames) {
            byName.clear();
            for (PropertyTemplate *propertyTemplate : templates) {
                byName[propertyTemplate->name()].append(propertyTemplate);
            }
            indexedRenames = currentRenames;
            indexed = true;
        }
        const auto it = byName.constFind(name);
        return it == byName.cend() ? nullptr : &it.value();
    }
};

namespace {

// A definitions file nests a few levels; a document type could expand entities without end.
XmlCostLimits definitionsLimits()
{
    XmlCostLimits limits;
    limits.maxDepth = 1000;
    limits.refuseDoctype = true;
    return limits;
}

// True, with the reason and place, when the text is refused before it is parsed.
bool refuseCostlyDefinitions(const XmlCostFault &fault, QString *errorMsg, int *errorLine, int *errorColumn)
{
    if (!fault) {
        return false;
    }
    if (errorMsg) {
        *errorMsg = fault.description(definitionsLimits());
    }
    if (errorLine) {
        *errorLine = int(fault.line);
    }
    if (errorColumn) {
        *errorColumn = 0;
    }
    return true;
}

// In the file's own encoding (UTF-16 and UTF-32 too), as the definitions editor reads it.
bool readText(const QString &path, QString *content, QString *errorText)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes, errorText)) {
        return false;
    }
    *content = TextFile::fromBytes(bytes).text();
    return true;
}

void reportCantOpen(const QString &path, const QString &errorText)
{
    ErrorHub::addError(
            ErrorItem::Warning, QStringLiteral("Can't open file: %1 - %2").arg(path, errorText), QString(), -1);
}

} // namespace

PropertyTemplateConfig::PropertyTemplateConfig(const QString &systemConfigPath)
    : d(std::make_unique<PropertyTemplateConfigPrivate>())
{
    d->systemPath = systemConfigPath;
}

PropertyTemplateConfig::~PropertyTemplateConfig()
{
    qDeleteAll(d->templates);
}

bool PropertyTemplateConfig::init(const QString &customConfigPath)
{
    QList<PropertyTemplate *> merged = systemAttributes();

    bool usable = true;
    QList<PropertyTemplate *> customs;
    if (ensureFileExists(customConfigPath, userAttrsResourceConfigPath())) {
        d->customPath = customConfigPath;
        QByteArray content;
        QString errorText;
        if (readBytes(customConfigPath, &content, &errorText)) {
            int errorLine = -1;
            int errorColumn = -1;
            const TextFile read = TextFile::fromBytes(content);
            if (read.encoding().startsWith("UTF-16") || read.encoding().startsWith("UTF-32")) {
                // The mark tells the encoding; the reader would follow a declaration that editors
                // saving "Unicode" leave at UTF-8.
                customs = parseAttributesList(read.text(), &errorText, &errorLine, &errorColumn);
            } else if (content.isEmpty()) {
                // Taken as "no definitions", it would change every object's attributes for good.
                ErrorHub::addError(ErrorItem::Warning,
                        QStringLiteral("Can't parse file: %1 - the file is empty")
                                .arg(QFileInfo(customConfigPath).absoluteFilePath()),
                        QString(), -1);
                usable = false;
            } else if (!refuseCostlyDefinitions(
                               checkXmlCost(content, definitionsLimits()), &errorText, &errorLine, &errorColumn)) {
                QXmlStreamReader xml(content);
                customs = parseAttributes(xml, &errorText, &errorLine, &errorColumn);
            }
            if (customs.isEmpty() && !errorText.isEmpty()) {
                ErrorHub::addError(ErrorItem::Warning,
                        QStringLiteral("Can't parse file: %1 - line %2, column %3: %4")
                                .arg(QFileInfo(customConfigPath).absoluteFilePath())
                                .arg(errorLine)
                                .arg(errorColumn)
                                .arg(errorText),
                        QString(), -1);
                usable = false;
            }
        } else {
            // The system definitions still hold, as they do for a custom file that can't be parsed.
            reportCantOpen(QFileInfo(customConfigPath).absoluteFilePath(), errorText);
            usable = false;
        }
    } else {
        // What the file would have held, so that what is made from the definitions does not
        // depend on whether it could be written.
        QString content;
        QString errorText;
        if (readText(userAttrsResourceConfigPath(), &content, &errorText)) {
            customs = parseAttributesList(content);
        }
        qWarning().noquote() << QStringLiteral("Can't create the attribute definitions file %1: the built-in "
                                               "definitions are used")
                                        .arg(QFileInfo(customConfigPath).absoluteFilePath());
    }

    // Over the growing list: a system definition wins over a custom one of the same name, and
    // within the custom file the first of a name wins.
    QSet<QString> mergedNames;
    for (const PropertyTemplate *propertyTemplate : qAsConst(merged)) {
        mergedNames.insert(propertyTemplate->name());
    }
    for (PropertyTemplate *custom : qAsConst(customs)) {
        if (mergedNames.contains(custom->name())) {
            delete custom;
        } else {
            mergedNames.insert(custom->name());
            merged.append(custom);
        }
    }

    installTemplates(merged);
    return usable;
}

QString PropertyTemplateConfig::configPath() const
{
    return d->customPath;
}

QList<PropertyTemplate *> PropertyTemplateConfig::systemAttributes() const
{
    QString content;
    QString errorText;
    if (!readText(d->systemPath, &content, &errorText)) {
        reportCantOpen(d->systemPath, errorText);
        return {};
    }

    QString errorMsg;
    int errorLine = -1;
    int errorColumn = -1;
    const QList<PropertyTemplate *> templates = parseAttributesList(content, &errorMsg, &errorLine, &errorColumn);
    if (templates.isEmpty()) {
        ErrorHub::addError(ErrorItem::Error,
                QStringLiteral("Can't load system attributes: %1:%2 => %3")
                        .arg(errorLine)
                        .arg(errorColumn)
                        .arg(errorMsg),
                QString(), -1);
        return {};
    }

    for (PropertyTemplate *propertyTemplate : templates) {
        propertyTemplate->setSystem(true);
    }
    return templates;
}

QList<PropertyTemplate *> PropertyTemplateConfig::parseAttributesList(
        const QString &content, QString *errorMsg, int *errorLine, int *errorColumn) const
{
    // Empty text holds no definitions; that is not a parse error.
    if (content.isEmpty()) {
        return {};
    }

    if (refuseCostlyDefinitions(checkXmlCost(content, definitionsLimits()), errorMsg, errorLine, errorColumn)) {
        return {};
    }
    QXmlStreamReader xml(content);
    return parseAttributes(xml, errorMsg, errorLine, errorColumn);
}

QList<PropertyTemplate *> PropertyTemplateConfig::parseAttributes(
        QXmlStreamReader &xml, QString *errorMsg, int *errorLine, int *errorColumn) const
{
    // Parsed through QXmlStreamReader: no external entities, and entity expansion is bounded.
    // Namespace processing off: an attribute with an undeclared prefix is just an attribute and
    // must not reject every definition of the file.
    xml.setNamespaceProcessing(false);
    QDomDocument document;
    if (!document.setContent(&xml, false, errorMsg, errorLine, errorColumn)) {
        return {};
    }

    QList<PropertyTemplate *> templates;
    const QDomElement root = document.documentElement();
    for (QDomElement element = root.firstChildElement(PropertyTemplate::kAttributeTagName); !element.isNull();
            element = element.nextSiblingElement(PropertyTemplate::kAttributeTagName)) {
        if (PropertyTemplate *propertyTemplate = createPropertyTemplate(element)) {
            templates.append(propertyTemplate);
        }
    }
    return templates;
}

void PropertyTemplateConfig::initFromData(const QString &content)
{
    installTemplates(parseAttributesList(content));
}

void PropertyTemplateConfig::forEachTemplateForObject(
        const VEObject *object, const std::function<bool(PropertyTemplate *)> &visit) const
{
    // Asked for every object added to a model and for every attribute written: the object's
    // scope is worked out once per class of template, not once per template, and no list is built.
    const std::type_info *knownKind = nullptr;
    int knownScope = 0;
    std::vector<std::pair<const std::type_info *, int>> otherKinds;
    const auto scopeOf = [&](const PropertyTemplate *propertyTemplate) {
        const std::type_info *kind = &typeid(*propertyTemplate);
        if (knownKind && *knownKind == *kind) {
            return knownScope;
        }
        for (const auto &known : otherKinds) {
            if (*known.first == *kind) {
                return known.second;
            }
        }
        const int scope = propertyTemplate->objectScope(object);
        if (!knownKind) {
            knownKind = kind;
            knownScope = scope;
        } else {
            otherKinds.emplace_back(kind, scope);
        }
        return scope;
    };

    // A shared copy: a visitor may store values whose listeners change the set.
    const QList<PropertyTemplate *> templates = d->templates;
    for (PropertyTemplate *propertyTemplate : templates) {
        const int scopes = propertyTemplate->scopes();
        if (!object || scopes == 0 || (scopes & scopeOf(propertyTemplate)) != 0) {
            if (!visit(propertyTemplate)) {
                return;
            }
        }
    }
}

QList<PropertyTemplate *> PropertyTemplateConfig::propertyTemplatesForObject(const VEObject *object) const
{
    if (!object) {
        return d->templates;
    }
    QList<PropertyTemplate *> result;
    result.reserve(d->templates.size());
    forEachTemplateForObject(object, [&result](PropertyTemplate *propertyTemplate) {
        result.append(propertyTemplate);
        return true;
    });
    return result;
}

PropertyTemplate *PropertyTemplateConfig::propertyTemplateForObject(const VEObject *object, const QString &name) const
{
    const QVector<PropertyTemplate *> *namesakes = d->templatesNamed(name);
    if (!namesakes) {
        return nullptr;
    }
    for (PropertyTemplate *propertyTemplate : *namesakes) {
        const int scopes = propertyTemplate->scopes();
        if (!object || scopes == 0 || (scopes & propertyTemplate->objectScope(object)) != 0) {
            return propertyTemplate;
        }
    }
    return nullptr;
}

bool PropertyTemplateConfig::hasPropertyTemplateForObject(const VEObject *object, const QString &name) const
{
    return propertyTemplateForObject(object, name) != nullptr;
}

void PropertyTemplateConfig::installTemplates(const QList<PropertyTemplate *> &templates)
{
    const QList<PropertyTemplate *> old = d->templates;
    d->templates = templates;
    d->indexed = false;
    d->byName.clear();
    qDeleteAll(old);
}

} // namespace shared
