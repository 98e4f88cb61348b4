/*
 * Turns the elements of an interface view into model objects as the XML stream passes. A start tag
 * goes through processTagOpen(), which settles the id, has a handler create or change something
 * and makes a created object the current one; processTagClose() puts the earlier one back. The
 * current object decides where new objects are attached, and the stack of open elements has to
 * match the tags seen. Connection groups are left to the resolver, which lists what it builds
 * through appendParsed(). Layout values go to objects already listed, so the file named by the
 * root's metadata is applied last.
 */
#include "ivfiles/ivxmlreader.h"

#include "ivfiles/ivconnectiongroupresolver.h"
#include "ivfiles/ivtitleindex.h"
#include "ivfiles/uireader.h"
#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"
#include "entitycore/parameter.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

namespace ivm {

using Token = meta::Props::Token;

struct IVXMLReaderPrivate {
    // The resolver keeps a callback that captures this, so the struct must stay at its address;
    // the reader holds it by pointer.
    IVXMLReaderPrivate()
        : groups([this](IVObject *object) { appendParsed(object); })
    {
    }

    // One per open element below the root, so that an element's end knows what its start did.
    struct OpenElement {
        QPointer<IVObject> previous;
        bool created = false;
        bool pendingGroup = false;
    };

    void setCurrentObject(IVObject *object);
    IVObject *ownerOfNewObjects() const;
    void appendParsed(IVObject *object);
    // Where a connection group built now stands.
    IVConnectionGroupResolver::Place groupPlace() const;

    // Raw pointers in reading order. An object with a parent dies with that parent; a parentless
    // one belongs to the reader until parsedObjects() is called. parsedIndex and parsedLines refer
    // to positions here, so nothing may be removed or reordered.
    QList<IVObject *> parsedObjects;
    QHash<QString, IVObject *> layers;
    QStringList layerNames; // the layers table's names in order of first reading
    IVConnectionGroupResolver groups;
    shared::UIReader *uiReader = nullptr; // owned
    CurrentObjectHolder current;

    // Look-up tables that keep reading linear in the number of objects.
    QHash<QUuid, int> parsedIndex; // id -> position in parsedObjects
    QVector<qint64> parsedLines; // the line of the element that listed each parsed object
    qint64 openLine = -1; // the line of the element being opened
    QList<IVXMLReader::RepeatedId> repeatedIds;
    IVTitleIndex titles;

    // A stack whose last entry is the innermost open element; empty means the reader stands right
    // below the root. An element whose end tag is consumed elsewhere must get no entry, or later
    // ends would restore the wrong object.
    QVector<OpenElement> openElements;
    // Every layer read, also those whose name a later layer took over.
    QList<QPointer<IVConnectionLayerType>> allLayers;
    // Named layout files that are there but could not be read: path and reason.
    QList<std::pair<QString, QString>> unreadLayoutFiles;
    QList<std::pair<QString, qint64>> misplacedElements;
    QList<std::pair<QString, qint64>> unknownElements;
    QList<qint64> topLevelCommentLines;
    QStringList namedLayoutFiles;
    QStringList missingLayoutFiles;
    QObject *indexContext = nullptr; // not owned: the reader
    bool objectsTaken = false;
    bool closing = false;
    bool layersTaken = false;
};

// A cast yields null for an object of another type, so each call also clears what the former
// current object left behind; a null argument clears every pointer. An IVFunction fills function
// too, being an IVFunctionType.
void CurrentObjectHolder::set(IVObject *newObject)
{
    object = newObject;
    function = qobject_cast<IVFunctionType *>(newObject);
    iface = qobject_cast<IVInterface *>(newObject);
    comment = qobject_cast<IVComment *>(newObject);
    connection = qobject_cast<IVConnection *>(newObject);
    connectionGroup = qobject_cast<IVConnectionGroup *>(newObject);
    connectionLayer = qobject_cast<IVConnectionLayerType *>(newObject);
    archetypeReference = qobject_cast<IVArchetypeReference *>(newObject);
    archetypeLibraryReference = qobject_cast<IVArchetypeLibraryReference *>(newObject);
}

void IVXMLReaderPrivate::setCurrentObject(IVObject *object)
{
    current.set(object);
    if (!object) {
        return;
    }
    // A later layer of the same name replaces the earlier one but keeps its place in layerNames:
    // reading A, B, A gives A, B, with the second A. The first A stays reachable through
    // allLayers. Returning early keeps layers out of parsedObjects, and so out of the id check and
    // the layout pass.
    if (auto layer = qobject_cast<IVConnectionLayerType *>(object)) {
        if (!layers.contains(layer->title())) {
            layerNames.append(layer->title());
        }
        layers.insert(layer->title(), layer);
        return;
    }
    appendParsed(object);
}

IVObject *IVXMLReaderPrivate::ownerOfNewObjects() const
{
    // Layers stay with the reader and die with it, and nothing is written out below a layer or
    // a library reference: what is read inside one is a top-level object.
    return current.connectionLayer || current.archetypeLibraryReference ? nullptr : current.object.data();
}

void IVXMLReaderPrivate::appendParsed(IVObject *object)
{
    // A group built by the resolver is listed through its callback and arrives here again when it
    // becomes current; the id check keeps it from being listed twice.
    if (!object || parsedIndex.contains(object->id())) {
        return;
    }
    // The size before the append is the new object's position. The index, the list and the lines
    // must grow together.
    parsedIndex.insert(object->id(), parsedObjects.size());
    parsedObjects.append(object);
    parsedLines.append(openLine);
    titles.indexTitle(object);
    // Titles may change after an object is listed (a "Property" named "name", layout data,
    // a sibling interface renamed on collision); the index follows them.
    QObject::connect(object, &shared::VEObject::attributeChanged, indexContext, [this, object](const QString &name) {
        if (!closing && name == meta::Props::token(Token::name)) {
            titles.indexTitle(object);
        }
    });
}

// Inside a layer or a library reference the enclosing object is still given, while the owner is
// null.
IVConnectionGroupResolver::Place IVXMLReaderPrivate::groupPlace() const
{
    return { current.object, ownerOfNewObjects(), current.function };
}

// The default stands in only for an absent attribute: is_type="" gives an empty string, not "no".
QString attrValue(const QHash<QString, EntityAttribute> &attrs, meta::Props::Token token, const QString &defaultValue)
{
    const auto it = attrs.constFind(meta::Props::token(token));
    return it == attrs.constEnd() ? defaultValue : it->value().toString();
}

// The presence of ri_name, not its value, marks the end as a required interface; without it the
// end counts as provided. A malformed iface_id yields a null id.
IVConnection::EndPointInfo addConnectionPart(const QHash<QString, EntityAttribute> &attrs)
{
    IVConnection::EndPointInfo info;
    info.m_functionName = attrValue(attrs, Token::func_name);
    if (attrs.contains(meta::Props::token(Token::ri_name))) {
        info.m_interfaceName = attrValue(attrs, Token::ri_name);
        info.m_ifaceDirection = IVInterface::InterfaceType::Required;
    } else {
        info.m_interfaceName = attrValue(attrs, Token::pi_name);
        info.m_ifaceDirection = IVInterface::InterfaceType::Provided;
    }
    info.m_interfaceId = QUuid::fromString(attrValue(attrs, Token::iface_id));
    return info;
}

IVXMLReader::IVXMLReader(QObject *parent)
    : shared::XmlReader(parent)
    , d(std::make_unique<IVXMLReaderPrivate>())
{
    d->uiReader = new shared::UIReader();
    // The title connections made in appendParsed() use the reader as their context, so Qt drops
    // them when the reader is destroyed and objects handed over can outlive it.
    d->indexContext = this;
}

IVXMLReader::~IVXMLReader()
{
    // Objects being destroyed below may still store values; the title index is done with.
    d->closing = true;
    // Whatever was not handed over goes with the reader; guarded, as deleting one parentless
    // object may take others with it.
    if (!d->objectsTaken) {
        QList<QPointer<IVObject>> owned;
        for (IVObject *object : qAsConst(d->parsedObjects)) {
            owned.append(object);
        }
        for (const QPointer<IVObject> &object : qAsConst(owned)) {
            if (object && !object->parent()) {
                delete object.data();
            }
        }
    }
    // After a hand-over only the layers that parsedLayers() returns are spared. An earlier layer
    // whose name was taken over is not among them and is still deleted here.
    const QList<IVObject *> handedLayers = d->layersTaken ? parsedLayers() : QList<IVObject *>();
    for (const QPointer<IVConnectionLayerType> &layer : qAsConst(d->allLayers)) {
        if (layer && !handedLayers.contains(layer.data())) {
            delete layer.data();
        }
    }
    delete d->uiReader;
}

// Calling this hands over the parentless objects: from then on the destructor deletes no parsed
// object, even if the caller drops the list. The flag can change in a const method because it
// lives behind d.
QList<IVObject *> IVXMLReader::parsedObjects() const
{
    d->objectsTaken = true;
    return d->parsedObjects;
}

// Hands over the returned layers, as parsedObjects() does for objects. A name read more than once
// gives one entry, the last layer read under it.
QList<IVObject *> IVXMLReader::parsedLayers() const
{
    d->layersTaken = true;
    QList<IVObject *> result;
    for (const QString &name : qAsConst(d->layerNames)) {
        result.append(d->layers.value(name));
    }
    return result;
}

QHash<QUuid, QHash<QString, EntityAttribute>> IVXMLReader::externalAttributes() const
{
    return d->uiReader->data();
}

const shared::LayoutData &IVXMLReader::externalLayoutData() const
{
    return d->uiReader->layoutData();
}

QString IVXMLReader::uiFileNameTag() const
{
    return shared::UIReader::filePathAttributeName();
}

QString IVXMLReader::rootElementName() const
{
    return meta::Props::token(Token::InterfaceView);
}

// The start of one element below the root, as its handler sees it.
struct IVXMLReader::TagStart {
    explicit TagStart(QXmlStreamReader &reader)
        : xml(reader)
        , name(reader.name().toString())
    {
    }

    // A handler may advance the stream, as skipCurrentElement() does, so a line number wanted for
    // a message has to be read before that.
    QXmlStreamReader &xml;
    QString name;
    Token token = Token::Unknown;
    QUuid id;
    QHash<QString, EntityAttribute> attrs;
    bool failed = false; // the read stops, the handler has said why
    bool recorded = false; // the handler has recorded its open element itself
};

// The order of steps matters. The id is settled first, because handlers construct objects with it.
// Layout data is taken before the skip test, so it is read even inside a pending group.
// Misplacement is judged before the handler runs, while the current object is still the
// surrounding one. Returning false stops the read.
bool IVXMLReader::processTagOpen(QXmlStreamReader &xml)
{
    TagStart tag(xml);
    tag.token = meta::Props::token(tag.name);
    tag.attrs = attributes(xml.attributes());
    tag.id = QUuid::fromString(tag.attrs.take(QStringLiteral("id")).value().toString());
    d->openLine = xml.lineNumber();
    if (!isIdUnique(tag.id)) {
        tag.id = replaceDuplicateId(tag.id, tag.token, tag.attrs, xml.lineNumber());
    }

    if (tag.name == d->uiReader->rootElementName()) {
        processUIElement(xml, tag.attrs);
        return true;
    }
    if (skipInsidePendingGroup(tag)) {
        return true;
    }
    recordMisplacedObject(tag);

    IVObject *created = openElement(tag);
    if (tag.failed) {
        return false;
    }
    if (tag.recorded) {
        return true;
    }
    // Pushed while the current object is still the outer one, which the end tag restores. An
    // element that creates nothing, such as Implementations, leaves the outer object current, so
    // its children still reach the surrounding function.
    d->openElements.append({ d->current.object, created != nullptr });
    if (created) {
        // Attributes are stored before the object becomes current, so an object or layer filed by
        // setCurrentObject() already has the title the file gives it.
        const QList<EntityAttribute> values = created->sortedAttributesValues(tag.attrs);
        for (const EntityAttribute &value : values) {
            created->setEntityAttribute(value);
        }
        d->setCurrentObject(created);
    }
    return true;
}

// Only direct children of the group are tested: inside a connection the last open element is that
// connection, so its Source and Target pass. True means the whole element was consumed with its
// end tag, and the caller must record no open element.
bool IVXMLReader::skipInsidePendingGroup(TagStart &tag)
{
    // A group built at its end holds nothing but its connections and properties.
    if (d->openElements.isEmpty() || !d->openElements.last().pendingGroup || tag.token == Token::Connection
            || tag.token == Token::Property) {
        return false;
    }
    if (isObjectElement(tag.token) || isInterfaceElement(tag.token)) {
        d->misplacedElements.append({ tag.name, tag.xml.lineNumber() });
    } else if (tag.token == Token::Unknown) {
        recordUnknownElement(tag);
    }
    tag.xml.skipCurrentElement();
    return true;
}

bool IVXMLReader::isObjectElement(Token token)
{
    return token == Token::Function || token == Token::Comment || token == Token::Connection
            || token == Token::ConnectionGroup;
}

bool IVXMLReader::isInterfaceElement(Token token)
{
    return token == Token::Provided_Interface || token == Token::Required_Interface;
}

// An interface is in place when the element right around it created the current function. Inside a
// ContextParameter the function is still current, but that element created nothing, so the
// interface is recorded; inside another interface there is no current function. At the top level
// nothing is recorded. Recording does not stop the handler, which still runs.
void IVXMLReader::recordMisplacedObject(const TagStart &tag)
{
    if (isInterfaceElement(tag.token)) {
        // Written only right inside its function: inside anything else (another interface, a
        // comment, a context parameter) it would be dropped or moved.
        if (!d->openElements.isEmpty() && !(d->openElements.last().created && d->current.function)) {
            d->misplacedElements.append({ tag.name, tag.xml.lineNumber() });
        }
        return;
    }
    if (!isObjectElement(tag.token)) {
        return;
    }
    // Only a function, or a connection group for its connections, writes what it holds.
    if (const IVObject *owner = d->ownerOfNewObjects()) {
        const bool writtenThere = owner->isFunction() || owner->isFunctionType()
                || (tag.token == Token::Connection && d->current.connectionGroup);
        if (!writtenThere) {
            d->misplacedElements.append({ tag.name, tag.xml.lineNumber() });
        }
    }
}

// Returns the object that the caller fills with attributes and makes current. Null means that the
// element has no object of its own or that none could be built; a stop is told apart by
// tag.failed.
IVObject *IVXMLReader::openElement(TagStart &tag)
{
    switch (tag.token) {
    case Token::Function:
        return openFunction(tag);
    case Token::Property:
        openProperty(tag);
        return nullptr;
    case Token::ContextParameter:
        openContextParameter(tag);
        return nullptr;
    case Token::Provided_Interface:
    case Token::Required_Interface:
        return openInterface(tag);
    case Token::Input_Parameter:
    case Token::Output_Parameter:
        openInterfaceParameter(tag);
        return nullptr;
    case Token::Connection:
        return openConnection(tag);
    case Token::ConnectionGroup:
        return openConnectionGroup(tag);
    case Token::Comment:
        if (!d->ownerOfNewObjects()) {
            d->topLevelCommentLines.append(tag.xml.lineNumber());
        }
        return addComment(tag.id);
    case Token::Source:
    case Token::Target:
        openConnectionEnd(tag);
        return nullptr;
    case Token::Implementations:
        return nullptr;
    case Token::Implementation:
        // The cast leaves out a plain function type, so an Implementation inside one adds nothing.
        if (auto function = qobject_cast<IVFunction *>(d->current.object)) {
            function->addImplementation(attrValue(tag.attrs, Token::name), attrValue(tag.attrs, Token::language));
        }
        return nullptr;
    case Token::Layer: {
        // The layer has no parent, so allLayers is what lets the destructor find it.
        // setCurrentObject() files it by name afterwards.
        auto layer = new IVConnectionLayerType(nullptr, QUuid());
        layer->rename(attrValue(tag.attrs, Token::name));
        d->allLayers.append(layer);
        return layer;
    }
    case Token::ArchetypeReference:
        return addArchetypeReference(
                attrValue(tag.attrs, Token::archetype_library), attrValue(tag.attrs, Token::archetype_function));
    case Token::ArchetypeLibraryReference:
        return new IVArchetypeLibraryReference(
                attrValue(tag.attrs, Token::archetype_library), attrValue(tag.attrs, Token::path), nullptr);
    default:
        // Outside a pending group an unknown element is not skipped: its children are read as if
        // they stood in the object around it.
        recordUnknownElement(tag);
        return nullptr;
    }
}

void IVXMLReader::recordUnknownElement(const TagStart &tag)
{
    const qint64 line = tag.xml.lineNumber();
    d->unknownElements.append({ tag.name, line });
    shared::ErrorHub::addError(shared::ErrorItem::Warning,
            tr("%1, line %2: the element '%3' is not known here and is not written back")
                    .arg(file())
                    .arg(line)
                    .arg(tag.name));
}

IVObject *IVXMLReader::openFunction(TagStart &tag)
{
    // Checked before anything is built. The level counts the functions above the new one: a
    // top-level function gets 0, one inside it gets 1, and 1001 stops the read.
    if (nestingLevelOfNewFunction() > maxNestingLevel()) {
        setErrorString(tr("Functions are nested deeper than %1 levels at line %2")
                        .arg(maxNestingLevel())
                        .arg(tag.xml.lineNumber()));
        tag.failed = true;
        return nullptr;
    }
    const bool isType = attrValue(tag.attrs, Token::is_type, QStringLiteral("no")).toLower() == QLatin1String("yes");
    return addFunction(tag.id, isType ? IVObject::Type::FunctionType : IVObject::Type::Function);
}

void IVXMLReader::openProperty(const TagStart &tag)
{
    // The group object does not exist before its end tag, so its properties wait in the resolver.
    // The current object is the one around the group and must not receive them.
    if (!d->openElements.isEmpty() && d->openElements.last().pendingGroup) {
        d->groups.addPendingProperty(attrValue(tag.attrs, Token::name), attrValue(tag.attrs, Token::value));
    } else if (d->current.object) {
        d->current.object->setEntityProperty(attrValue(tag.attrs, Token::name), attrValue(tag.attrs, Token::value));
    }
}

void IVXMLReader::openContextParameter(const TagStart &tag)
{
    if (!d->current.function) {
        return;
    }
    const QString typeName = attrValue(tag.attrs, Token::type);
    shared::BasicParameter::Type kind = shared::BasicParameter::Other;
    // Only these two names pick a kind of their own. Any other type keeps the kind Other, and its
    // name is passed on as read.
    if (typeName == QLatin1String("Timer")) {
        kind = shared::BasicParameter::Timer;
    } else if (typeName == QLatin1String("Directive")) {
        kind = shared::BasicParameter::Directive;
    }
    d->current.function->addContextParam(shared::ContextParameter(
            attrValue(tag.attrs, Token::name), kind, typeName, attrValue(tag.attrs, Token::value)));
}

IVObject *IVXMLReader::openInterface(const TagStart &tag)
{
    IVInterface *iface = addIface(tag.id, tag.token == Token::Required_Interface);
    const QString groupName = attrValue(tag.attrs, Token::group_name);
    // Without a current function addIface() returns null. No group name is recorded then, and the
    // element counts as having created nothing.
    if (iface && !groupName.isEmpty()) {
        d->groups.recordInterface(groupName, iface);
    }
    return iface;
}

void IVXMLReader::openInterfaceParameter(const TagStart &tag)
{
    if (!d->current.iface) {
        return;
    }
    const shared::InterfaceParameter param = addIfaceParameter(tag.attrs,
            tag.token == Token::Input_Parameter ? shared::InterfaceParameter::Direction::IN
                                                : shared::InterfaceParameter::Direction::OUT);
    // Kept as read, so that the file is written back unchanged; an editor would refuse it.
    if (tag.attrs.contains(meta::Props::token(Token::name)) && !shared::isValidName(param.name())) {
        shared::ErrorHub::addError(shared::ErrorItem::Warning,
                tr("Interface '%1' has a parameter named '%2', which the name rules refuse")
                        .arg(d->current.iface->title(), param.name()));
    }
    d->current.iface->addParam(param);
}

IVObject *IVXMLReader::openConnection(const TagStart &tag)
{
    IVConnection *connection = addConnection(tag.id);
    const QString groupName = attrValue(tag.attrs, Token::group_name);
    if (!groupName.isEmpty()) {
        d->groups.recordConnection(groupName, connection->id());
    }
    // The connection's own entry is pushed only after this handler returns, so the last open
    // element is still the group. The resolver has to collect the connection because the group is
    // not built yet and addConnection() cannot join them.
    if (!d->openElements.isEmpty() && d->openElements.last().pendingGroup) {
        d->groups.addPendingConnection(connection);
    }
    return connection;
}

IVObject *IVXMLReader::openConnectionGroup(TagStart &tag)
{
    // Taken out of the attributes so that neither is stored on the group as an ordinary attribute.
    const QString source = tag.attrs.take(QStringLiteral("Source")).value().toString();
    const QString target = tag.attrs.take(QStringLiteral("Target")).value().toString();
    const QString name = attrValue(tag.attrs, Token::name);
    // One missing name is enough to put the build off to the end tag. The entry is pushed here
    // with its pending mark, and tag.recorded keeps processTagOpen() from pushing a second one,
    // which would leave the stack one entry too deep.
    if (source.isEmpty() || target.isEmpty()) {
        d->groups.beginPendingGroup(tag.id, name, source, target, tag.attrs);
        d->openElements.append({ d->current.object, false, true });
        tag.recorded = true;
        return nullptr;
    }
    return d->groups.addConnectionGroup(d->groupPlace(), tag.id, name, source, target);
}

// Stores the end as names, id and direction; no interface is looked up here. An end that is not
// ready is reported and left unset, while the connection itself stays.
void IVXMLReader::openConnectionEnd(const TagStart &tag)
{
    if (!d->current.connection) {
        return;
    }
    const IVConnection::EndPointInfo info = addConnectionPart(tag.attrs);
    if (!info.isReady()) {
        shared::ErrorHub::addError(
                shared::ErrorItem::Warning, tr("Invalid connection at line %1").arg(tag.xml.lineNumber()));
    } else if (tag.token == Token::Source) {
        d->current.connection->setDelayedStart(info);
    } else {
        d->current.connection->setDelayedEnd(info);
    }
}

// Each end tag seen here pops the entry its start pushed, so an empty stack means that the root
// itself is ending.
bool IVXMLReader::processTagClose(QXmlStreamReader &xml)
{
    if (d->openElements.isEmpty()) {
        // The root's own end: every object is known now.
        const QString uiFileKey = shared::UIReader::filePathAttributeName();
        const QVariantMap meta = metaData();
        if (xml.name() == rootElementName() && meta.contains(uiFileKey)) {
            processUIFile(meta.value(uiFileKey).toString());
        }
        return true;
    }

    const IVXMLReaderPrivate::OpenElement element = d->openElements.takeLast();
    if (element.pendingGroup) {
        // The group's start left the current object alone and the connections inside have restored
        // it, so groupPlace() describes the surroundings the group stands in.
        d->groups.addPendingConnectionGroup(d->groupPlace());
        return true;
    }
    // An element that created nothing did not change the current object, so there is nothing to
    // restore.
    if (!element.created) {
        return true;
    }
    switch (meta::Props::token(xml.name().toString())) {
    case Token::Function:
    case Token::Provided_Interface:
    case Token::Required_Interface:
    case Token::Connection:
    case Token::ConnectionGroup:
    case Token::Comment:
    case Token::ArchetypeReference:
    case Token::Layer:
    case Token::ArchetypeLibraryReference:
        // Already listed (or, for a layer, already filed) when it first became current.
        d->current.set(element.previous);
        break;
    default:
        break;
    }
    return true;
}

QUuid IVXMLReader::replaceDuplicateId(
        const QUuid &oldId, Token token, QHash<QString, EntityAttribute> &attrs, qint64 line) const
{
    const QUuid newId = QUuid::createUuid();
    d->repeatedIds.append({ oldId, d->parsedLines.value(d->parsedIndex.value(oldId, -1), -1), line });
    const QString nameKey = meta::Props::token(Token::name);
    const QString oldName = attrValue(attrs, Token::name);
    QString newName = oldName;
    // Only functions are renamed. The new name goes into the attributes, which processTagOpen()
    // later stores on the object; other elements keep their name under the new id.
    if (token == Token::Function) {
        newName = d->titles.uniqueName(oldName);
        attrs.insert(nameKey, EntityAttribute(nameKey, newName, EntityAttribute::Type::Attribute));
    }
    // All five strings go into one arg() call, which fills the places in a single pass, so a name
    // that holds "%3" stays as it is.
    shared::ErrorHub::addError(shared::ErrorItem::Warning,
            tr("Duplicate ID found. Replacing %1/%2 with %3/%4. Line %5")
                    .arg(oldId.toString(), oldName, newId.toString(), newName, QString::number(line)));
    return newId;
}

// Takes layout data from the element's own content or, when the element has the file attribute,
// from that file. A failure in either form ends in a warning and a record, and reading of the view
// goes on. For the element's own content the line is noted before the layout reader moves the
// stream.
void IVXMLReader::processUIElement(QXmlStreamReader &xml, const QHash<QString, EntityAttribute> &attrs)
{
    const QString uiFileKey = shared::UIReader::filePathAttributeName();
    if (!attrs.contains(uiFileKey)) {
        // The layout reader takes the stream up to the element's own end tag, which this
        // reader then never sees: no open element is recorded.
        const qint64 line = xml.lineNumber();
        if (d->uiReader->readSection(xml)) {
            processUIData();
            return;
        }
        // Recorded like a layout file that could not be read: its data may be partial.
        const QString place = tr("%1, line %2").arg(file()).arg(line);
        const QString reason =
                d->uiReader->errorString().isEmpty() ? tr("malformed layout data") : d->uiReader->errorString();
        shared::ErrorHub::addError(
                shared::ErrorItem::Warning, tr("Layout data at '%1' could not be read: %2").arg(place, reason));
        d->unreadLayoutFiles.append({ place, reason });
        return;
    }
    processUIFile(attrs.value(uiFileKey).value().toString());
    // Its children are read as elements of the view; its end restores nothing.
    d->openElements.append({ d->current.object, false });
}

// The owner becomes the parent, so the function is deleted with the object around it. At the top
// level owner and current function are both null, and the function belongs to the reader until it
// is handed over.
IVFunctionType *IVXMLReader::addFunction(const QUuid &id, IVObject::Type type)
{
    IVFunctionType *function = type == IVObject::Type::FunctionType ? new IVFunctionType(d->ownerOfNewObjects(), id)
                                                                    : new IVFunction(d->ownerOfNewObjects(), id);
    if (d->current.function) {
        d->current.function->addChild(function);
    }
    return function;
}

// The position and operation kind given here are starting values; processTagOpen() stores the
// attributes read from the file afterwards.
IVInterface *IVXMLReader::addIface(const QUuid &id, bool required)
{
    if (!d->current.function) {
        return nullptr;
    }
    IVInterface::CreationInfo info(nullptr, d->current.function, QPointF(0, 0),
            required ? IVInterface::InterfaceType::Required : IVInterface::InterfaceType::Provided, id, {},
            IVInterface::OperationKind::Sporadic, nullptr, QString(), IVInterface::CreationInfo::Policy::Init, nullptr);
    IVInterface *iface = IVInterface::createIface(info);
    d->current.function->addChild(iface);
    return iface;
}

IVComment *IVXMLReader::addComment(const QUuid &id)
{
    auto comment = new IVComment(d->ownerOfNewObjects(), id);
    if (d->current.function) {
        d->current.function->addChild(comment);
    }
    return comment;
}

// Both ends start as null, and the Source and Target children describe them later. In a group
// built at its start, the group is the owner and also takes the connection into its grouped ones.
IVConnection *IVXMLReader::addConnection(const QUuid &id)
{
    auto connection = new IVConnection(nullptr, nullptr, d->ownerOfNewObjects(), id);
    if (d->current.function) {
        d->current.function->addChild(connection);
    }
    if (d->current.connectionGroup) {
        d->current.connectionGroup->addGroupedConnection(connection);
    }
    return connection;
}

IVArchetypeReference *IVXMLReader::addArchetypeReference(const QString &library, const QString &function)
{
    if (!d->current.function) {
        return nullptr;
    }
    auto reference = new IVArchetypeReference(d->ownerOfNewObjects(), library, function);
    d->current.function->addChild(reference);
    return reference;
}

int IVXMLReader::maxNestingLevel()
{
    // Writing renders one template inclusion per level, on the stack: about 8,000 levels
    // overflow a stack of 8 MB. Real views stay below a few dozen.
    return 1000;
}

// Holds layout files and layout elements alike; for an element the first string is the view file
// and line instead of a path.
QList<std::pair<QString, QString>> IVXMLReader::unreadLayoutFiles() const
{
    return d->unreadLayoutFiles;
}

QList<std::pair<QString, qint64>> IVXMLReader::misplacedElements() const
{
    return d->misplacedElements;
}

QList<std::pair<QString, qint64>> IVXMLReader::unknownElements() const
{
    return d->unknownElements;
}

QList<IVXMLReader::RepeatedId> IVXMLReader::repeatedIds() const
{
    return d->repeatedIds;
}

QList<qint64> IVXMLReader::topLevelCommentLines() const
{
    return d->topLevelCommentLines;
}

// Names as written in the view, each once. namedLayoutFiles() has the resolved paths, those of
// missing files among them.
QStringList IVXMLReader::missingLayoutFiles() const
{
    return d->missingLayoutFiles;
}

int IVXMLReader::maxElementNesting()
{
    // A function at the deepest level holds an interface with a parameter, or a group with a
    // connection and its end: a few levels below it, and some room for what other tools add.
    return maxNestingLevel() + 100;
}

int IVXMLReader::maxElementDepth() const
{
    return maxElementNesting();
}

QStringList IVXMLReader::namedLayoutFiles() const
{
    return d->namedLayoutFiles;
}

// The walk follows the parents up from the owner, so a function inside a layer or library
// reference, where there is no owner, starts again at 0.
int IVXMLReader::nestingLevelOfNewFunction() const
{
    int level = 0;
    for (const IVObject *owner = d->ownerOfNewObjects(); owner; owner = owner->parentObject()) {
        if (owner->isFunction() || owner->isFunctionType()) {
            ++level;
        }
    }
    return level;
}

// Knows only the ids of listed objects: layers are not listed, and a group still pending is not
// listed yet.
bool IVXMLReader::isIdUnique(const QUuid &id) const
{
    return !d->parsedIndex.contains(id);
}

void IVXMLReader::processUIFile(const QString &fileName)
{
    // A layout file that is not there fails nothing: the view may have no layout yet.
    if (fileName.isEmpty()) {
        return;
    }
    // A relative name is taken from the directory of the view file, not from the working
    // directory: "../ui/x.xml" named in "/a/b/view.xml" gives "/a/ui/x.xml". An absolute name
    // stays as it is.
    const QString path = QDir::cleanPath(QDir(QFileInfo(file()).absolutePath()).filePath(fileName));
    // Recorded before the checks below, so that missing and unreadable files are included.
    d->namedLayoutFiles.append(path);
    if (!QFileInfo::exists(path)) {
        if (!d->missingLayoutFiles.contains(fileName)) {
            d->missingLayoutFiles.append(fileName);
        }
        return;
    }
    if (!d->uiReader->readFile(path)) {
        const QString reason =
                d->uiReader->errorString().isEmpty() ? tr("malformed layout data") : d->uiReader->errorString();
        shared::ErrorHub::addError(
                shared::ErrorItem::Warning, tr("Layout file '%1' could not be read: %2").arg(path, reason));
        d->unreadLayoutFiles.append({ path, reason });
        return;
    }
    processUIData();
}

// Reaches only the objects listed so far; for a layout element in the middle of a view, objects
// read later get nothing from this call.
void IVXMLReader::processUIData()
{
    // Full names are made only for the objects read: entries of other ids may nest deep.
    const shared::LayoutData &data = d->uiReader->layoutData();
    // Applied in reading order, so that objects see their values in the same order every run.
    QVector<int> positions;
    const QList<QUuid> ids = data.ids();
    for (const QUuid &id : ids) {
        const auto position = d->parsedIndex.constFind(id);
        if (position != d->parsedIndex.constEnd()) {
            positions.append(position.value());
        }
    }
    // With entries for the objects at positions 7 and 2 and one for an unknown id, the list
    // becomes 2, 7: the unknown id was dropped above, and the object read first gets its values
    // first.
    std::sort(positions.begin(), positions.end());
    for (const int position : qAsConst(positions)) {
        IVObject *object = d->parsedObjects.at(position);
        const QList<EntityAttribute> values = object->sortedAttributesValues(data.table(object->id()));
        for (const EntityAttribute &value : values) {
            object->setEntityAttribute(value);
        }
    }
}

} // namespace ivm
