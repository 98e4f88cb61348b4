#include "merger/attributenamecheck.h"

#include "merger/mergertext.h"
#include "merger/mergewalk.h"

#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "ivfiles/uireader.h"

#include "entitycore/common.h"
#include "entitycore/entityattribute.h"
#include "entitycore/errorhub.h"
#include "entitycore/propertytemplate.h"

#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace fendrill {

namespace {

// The group whose values the layout file holds.
const QString kLayoutGroup = QStringLiteral("UI");

// The reader that reads the files back decides, with the namespace processing it reads them
// with: an element of that name must come back under that very name, and nothing else with it.
bool readsBackAsWritten(const QString &part)
{
    QXmlStreamReader xml(QLatin1Char('<') + part + QStringLiteral("/>"));
    int elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            ++elements;
            if (xml.qualifiedName() != part || !xml.attributes().isEmpty()) {
                return false;
            }
        }
    }
    return !xml.hasError() && elements == 1;
}

bool isWritablePart(const QString &part)
{
    // A ":" binds a prefix nothing declares; "xml" in any case is the reserved start that a
    // reader takes as a declaration ("xmlns") or keeps for the standard's own names.
    return !part.isEmpty() && !part.contains(QLatin1Char(':'))
            && !part.startsWith(QLatin1String("xml"), Qt::CaseInsensitive) && readsBackAsWritten(part);
}

// The attributes the writers give an element of their own, before the values of the object: a
// value of the same name would repeat one. The layout file gives its "Entity" elements an "id".
bool isOwnAttribute(const QString &name, bool inLayout, const ivm::IVObject *object)
{
    if (name == QLatin1String("id")) {
        return true;
    }
    const bool groupEnd = name == QLatin1String("Source") || name == QLatin1String("Target");
    return !inLayout && groupEnd && (!object || object->type() == ivm::IVObject::Type::ConnectionGroup);
}

// A part the layout file nests as an element that its reader takes for the start of an object's
// entry, at whatever depth: what the object held before it would be lost.
QString entryElementPart(const QString &name)
{
    QStringList elements = name.split(shared::kStringDelemiter);
    elements.removeLast();
    return elements.contains(shared::kEntityTagName) ? shared::kEntityTagName : QString();
}

// The names of the definitions whose values some writer would put under a name that does not
// read back, each with the files it fails in, in alphabetical order.
struct RiskyName {
    QString name;
    bool inLayout = false; // split at "::" in the layout file
    bool inView = false; // whole in the view
};

bool failsInLayout(const QString &name, const ivm::IVObject *object)
{
    return !AttributeNameCheck::isWritable(name, true) || isOwnAttribute(name, true, object)
            || !entryElementPart(name).isEmpty();
}

bool failsInView(const QString &name, const ivm::IVObject *object)
{
    return !AttributeNameCheck::isWritable(name, false) || isOwnAttribute(name, false, object);
}

QList<RiskyName> riskyNames(const shared::PropertyTemplateConfig &config)
{
    QList<RiskyName> risky;
    const QList<shared::PropertyTemplate *> definitions = config.propertyTemplatesForObject(nullptr);
    for (const shared::PropertyTemplate *definition : definitions) {
        const QString name = definition->name();
        const QString group = definition->exportGroupName();
        const bool layout = group == kLayoutGroup && failsInLayout(name, nullptr);
        const bool view = group.isEmpty() && definition->info() == shared::PropertyTemplate::Info::Attribute
                && failsInView(name, nullptr);
        if (!layout && !view) {
            continue;
        }
        auto known = std::find_if(
                risky.begin(), risky.end(), [&name](const RiskyName &other) { return other.name == name; });
        if (known == risky.end()) {
            risky.append({ name, layout, view });
        } else {
            known->inLayout = known->inLayout || layout;
            known->inView = known->inView || view;
        }
    }
    std::sort(
            risky.begin(), risky.end(), [](const RiskyName &lhs, const RiskyName &rhs) { return lhs.name < rhs.name; });
    return risky;
}

// Why the value of that name the object holds cannot be written, as the writers file it: the
// layout file by the definition that holds for the object, the view by every exportable
// attribute that no export group takes away. Empty when it can, or when the object holds none.
QString refusal(const shared::PropertyTemplateConfig &config, const ivm::IVObject *object, const RiskyName &risky)
{
    const EntityAttribute *value = object->findEntityAttribute(risky.name);
    if (!value) {
        return QString();
    }
    const shared::PropertyTemplate *definition = config.propertyTemplateForObject(object, risky.name);
    const QString group = definition ? definition->exportGroupName() : QString();
    const bool inLayout = group == kLayoutGroup;
    const bool inView = group.isEmpty() && !value->isProperty() && value->isExportable();
    if (!(inLayout && risky.inLayout) && !(inView && risky.inView)) {
        return QString();
    }
    QString part;
    if (!AttributeNameCheck::isWritable(risky.name, inLayout, &part)) {
        return fendrillTr("The attribute definition '%1' cannot be written: '%2' is not an XML name")
                .arg(risky.name, part);
    }
    if (isOwnAttribute(risky.name, inLayout, object)) {
        return fendrillTr("The attribute definition '%1' cannot be written: its element has an attribute '%1' of "
                          "its own")
                .arg(risky.name);
    }
    if (inLayout && !entryElementPart(risky.name).isEmpty()) {
        return fendrillTr("The attribute definition '%1' cannot be written: the layout file reads '%2' as the start "
                          "of an object's entry")
                .arg(risky.name, entryElementPart(risky.name));
    }
    return QString();
}

} // namespace

bool AttributeNameCheck::isWritable(const QString &name, bool split, QString *offendingPart)
{
    const QStringList parts = split ? name.split(shared::kStringDelemiter) : QStringList { name };
    for (const QString &part : parts) {
        if (!isWritablePart(part)) {
            if (offendingPart) {
                *offendingPart = part;
            }
            return false;
        }
    }
    return true;
}

bool AttributeNameCheck::check(const ivm::IVModel &model)
{
    const shared::PropertyTemplateConfig &config = *ivm::IVPropertyTemplateConfig::instance();
    const QList<RiskyName> risky = riskyNames(config);
    if (risky.isEmpty()) {
        return true;
    }
    // What the model lists, and what its functions hold besides: the writers write both.
    QList<const ivm::IVObject *> objects;
    QSet<const ivm::IVObject *> seen;
    const auto add = [&objects, &seen](const ivm::IVObject *object) {
        if (object && !seen.contains(object)) {
            seen.insert(object);
            objects.append(object);
        }
    };
    for (const shared::Id &id : model.objectsOrder()) {
        const ivm::IVObject *object = model.getObject(id);
        add(object);
        if (auto function = qobject_cast<const ivm::IVFunctionType *>(object)) {
            QList<ivm::IVObject *> content;
            collectContentParentsFirst(function, content);
            for (const ivm::IVObject *held : qAsConst(content)) {
                add(held);
            }
        }
    }
    for (const ivm::IVObject *object : qAsConst(objects)) {
        for (const RiskyName &name : risky) {
            const QString text = refusal(config, object, name);
            if (!text.isEmpty()) {
                shared::ErrorHub::addError(shared::ErrorItem::Error, text);
                return false;
            }
        }
    }
    return true;
}

} // namespace fendrill
