#pragma once

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivobject.h"

#include "entitycore/entityattribute.h"
#include "entitycore/layoutdata.h"
#include "entitycore/xmlreader.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <utility>

class QXmlStreamReader;

namespace ivm {

class IVArchetypeLibraryReference;
class IVArchetypeReference;
class IVComment;
class IVConnectionGroup;
class IVConnectionLayerType;
class IVFunctionType;
class IVInterface;
struct IVXMLReaderPrivate;

/*!
  The object the following elements of a file refer to, once as itself and once per class it
  can be seen as. A typed view is empty unless the object is of that class (or derives from it).
 */
struct CurrentObjectHolder {
    void set(IVObject *object);

    QPointer<IVObject> object;
    QPointer<IVFunctionType> function;
    QPointer<IVInterface> iface;
    QPointer<IVComment> comment;
    QPointer<IVConnection> connection;
    QPointer<IVConnectionGroup> connectionGroup;
    QPointer<IVConnectionLayerType> connectionLayer;
    QPointer<IVArchetypeReference> archetypeReference;
    QPointer<IVArchetypeLibraryReference> archetypeLibraryReference;
};

/*!
  Reads an interface-view file into a flat list of objects that belong to no model yet, and the
  layout data the file names or embeds. Content never fails a read: problems are warnings in the
  error channel; only unreadable files, another root element or malformed XML fail.

  Ownership: parsedObjects() hands the parsed objects to the caller, parsedLayers() the connection
  layers. What was not handed over is deleted with the reader (the parentless objects with
  everything below them).
 */
class IVXMLReader : public shared::XmlReader
{
    Q_OBJECT

public:
    explicit IVXMLReader(QObject *parent = nullptr);
    ~IVXMLReader() override;

    // In the order in which each first became current; the caller owns them from now on.
    QList<IVObject *> parsedObjects() const;
    // One per layer name, the last read of that name; the caller owns them from now on.
    QList<IVObject *> parsedLayers() const;
    // Per object id, its layout values.
    QHash<QUuid, QHash<QString, EntityAttribute>> externalAttributes() const;
    // The same without full names, for VEModel::setExtAttributes: costs what the file costs.
    const shared::LayoutData &externalLayoutData() const;

    // The layout files the view names that are there but could not be read, and its embedded
    // layout elements that could not be read (named by file and line), each with the reason, in
    // reading order. The read itself still succeeds; their data may be partial.
    QList<std::pair<QString, QString>> unreadLayoutFiles() const;
    // Every layout file the view names (its root and its layout elements), as absolute paths in
    // reading order, whether they are there or not.
    QStringList namedLayoutFiles() const;

    // The object elements that stand where no written file could hold them (a function inside
    // a comment, a connection or an interface; an interface anywhere but right inside a
    // function), each with its line, in reading order. The
    // read still succeeds; such objects would be lost when the view is written again.
    QList<std::pair<QString, qint64>> misplacedElements() const;

    // The elements that the reader does not take where they stand (named with their line, in
    // reading order): they are not written back when the view is written again.
    QList<std::pair<QString, qint64>> unknownElements() const;
    // The lines of the comments that stand at the top level, in reading order.
    QList<qint64> topLevelCommentLines() const;
    // The layout files the view names that are not there, as the view names them, in reading
    // order: the read takes no layout data from them.
    QStringList missingLayoutFiles() const;

    // An id read again: the line of the element that first held it and the line of the repeat,
    // which the reader gave a fresh id.
    struct RepeatedId {
        QUuid id;
        qint64 firstLine = -1;
        qint64 line = -1;
    };
    // Every repeat, in reading order.
    QList<RepeatedId> repeatedIds() const;

    QString uiFileNameTag() const;
    QString rootElementName() const override;

    // The deepest nesting of functions that a read accepts (a top-level function is level 0);
    // a deeper one fails the read, as it could not be written again.
    static int maxNestingLevel();
    // The deepest nesting of elements of any kind (the root is level 1): room for the functions
    // of maxNestingLevel() with what they hold, and far below what would exhaust the stack.
    static int maxElementNesting();

protected:
    bool processTagOpen(QXmlStreamReader &xml) override;
    bool processTagClose(QXmlStreamReader &xml) override;
    int maxElementDepth() const override;

private:
    struct TagStart;
    // One handler per kind of element; each returns the object the element makes current, if any.
    bool skipInsidePendingGroup(TagStart &tag);
    void recordMisplacedObject(const TagStart &tag);
    void recordUnknownElement(const TagStart &tag);
    IVObject *openElement(TagStart &tag);
    IVObject *openFunction(TagStart &tag);
    void openProperty(const TagStart &tag);
    void openContextParameter(const TagStart &tag);
    IVObject *openInterface(const TagStart &tag);
    void openInterfaceParameter(const TagStart &tag);
    IVObject *openConnection(const TagStart &tag);
    IVObject *openConnectionGroup(TagStart &tag);
    void openConnectionEnd(const TagStart &tag);
    static bool isObjectElement(meta::Props::Token token);
    static bool isInterfaceElement(meta::Props::Token token);

    // A fresh id for an element whose id was read before, with the warning; a function also
    // gets a unique name in \a attrs.
    QUuid replaceDuplicateId(
            const QUuid &oldId, meta::Props::Token token, QHash<QString, EntityAttribute> &attrs, qint64 line) const;
    // A "UI" element: the layout file it names, or the layout data it holds.
    void processUIElement(QXmlStreamReader &xml, const QHash<QString, EntityAttribute> &attrs);
    IVFunctionType *addFunction(const QUuid &id, IVObject::Type type);
    IVInterface *addIface(const QUuid &id, bool required);
    IVComment *addComment(const QUuid &id);
    IVConnection *addConnection(const QUuid &id);
    IVArchetypeReference *addArchetypeReference(const QString &library, const QString &function);
    bool isIdUnique(const QUuid &id) const;
    int nestingLevelOfNewFunction() const;
    void processUIFile(const QString &fileName);
    void processUIData();

    std::unique_ptr<IVXMLReaderPrivate> const d;
};

// The text of the attribute named by \a token, or \a defaultValue when there is none.
QString attrValue(const QHash<QString, EntityAttribute> &attrs, meta::Props::Token token,
        const QString &defaultValue = QString());

// The end point a "Source" or "Target" element describes; "ri_name" wins over "pi_name".
IVConnection::EndPointInfo addConnectionPart(const QHash<QString, EntityAttribute> &attrs);

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVXMLReader *)
