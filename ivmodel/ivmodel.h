#pragma once

#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivobject.h"

#include "entitycore/common.h"
#include "entitycore/vemodel.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

namespace shared {
class PropertyTemplateConfig;
}

namespace ivm {

class IVArchetypeLibraryReference;
class IVComment;
class IVConnection;
class IVConnectionLayerType;
class IVFunction;
class IVFunctionType;
class IVInterfaceProvided;
class IVInterfaceRequired;
struct IVModelPrivate;

/*!
  The document model of an interface view. Writes the default values of the attribute
  definitions into added objects and answers the lookups with which objects resolve their
  references after loading.
 */
class IVModel : public shared::VEModel, public conversion::Model
{
    Q_OBJECT
public:
    enum class CloneType
    {
        NoClone = 0,
        Collect,
        NewIds,
        SameIds,
    };
    Q_ENUM(CloneType)

    // \a config is not owned and must outlive the model.
    explicit IVModel(shared::PropertyTemplateConfig *config, QObject *parent = nullptr);
    ~IVModel() override;

    shared::PropertyTemplateConfig *dynPropConfig() const;

    // The model holding the connection layers; not owned.
    void setConnectionLayersModel(IVModel *layersModel);
    IVModel *getConnectionLayersModel() const;

    void setSharedTypeRequester(const std::function<QList<IVFunctionType *>()> &requester);
    void setObjectRequester(const std::function<IVObject *(const QUuid &)> &requester);

    conversion::ModelType modelType() const override;

    bool addObjectImpl(shared::VEObject *obj) override;
    // Also unregisters a nested object from its function, which leaves it without owner:
    // whoever removed it keeps or deletes it.
    bool removeObject(shared::VEObject *obj) override;
    void clear() override;

    QUuid rootObjectId() const;
    IVObject *rootObject() const;
    void setRootObject(const QUuid &rootId);
    // The objects visible under the root; objects destroyed since are left out.
    QList<IVObject *> visibleObjects() const;
    QList<IVObject *> visibleObjects(const QUuid &rootId) const;
    void setNestedObjectsVisible();
    void setNestedObjectsVisible(const QUuid &objectId);

    IVObject *getObject(const shared::Id &id) const override;
    IVInterface *getInterface(const shared::Id &id) const;
    IVInterfaceRequired *getRequiredInterface(const shared::Id &id) const;
    IVInterfaceProvided *getProvidedInterface(const shared::Id &id) const;
    IVConnection *getConnection(const shared::Id &id) const;
    IVComment *getCommentById(const shared::Id &id) const;
    IVFunction *getFunction(const shared::Id &id) const;
    IVFunctionType *getFunctionType(const shared::Id &id) const;

    IVObject *getObjectByName(const QString &name, IVObject::Type type = IVObject::Type::Unknown,
            Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive) const;
    IVFunction *getFunction(const QString &name, Qt::CaseSensitivity caseSensitivity) const;
    IVFunctionType *getFunctionType(const QString &name, Qt::CaseSensitivity caseSensitivity) const;
    IVInterface *getIfaceByName(const QString &name, IVInterface::InterfaceType direction,
            const IVFunctionType *parent = nullptr, Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive) const;
    QList<IVInterface *> getIfacesByName(
            const QString &name, Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive) const;
    IVConnection *getConnection(const QString &interfaceName, const QString &source, const QString &target,
            Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive) const;
    IVConnection *getConnectionForIface(const shared::Id &id) const;
    QList<IVConnection *> getConnectionsForIface(const shared::Id &id) const;
    QList<IVConnection *> getRelatedConnections(IVInterface *iface) const;
    QList<IVConnection *> getConnectionsForFunction(const shared::Id &id) const;
    QList<IVConnection *> getConnectionsBetweenFunctions(const shared::Id &sourceId, const shared::Id &targetId) const;
    IVFunctionType *getSharedFunctionType(const QString &name, Qt::CaseSensitivity caseSensitivity) const;
    IVConnectionLayerType *getConnectionLayerByName(const QString &name) const;
    QHash<QString, IVFunctionType *> getAvailableFunctionTypes(const IVFunction *function) const;

    QList<IVArchetypeLibraryReference *> getArchetypeLibraryReferences() const;
    // Removes the current references (not deleted) and adds \a references.
    void setArchetypeLibraryReferences(const QList<IVArchetypeLibraryReference *> &references);

    QSet<QString> nestedFunctionNames(const IVFunctionType *fnt = nullptr) const;
    QSet<QStringList> nestedFunctionPaths(const IVFunctionType *fnt = nullptr) const;

    QString defaultFunctionLanguage() const;
    QStringList availableFunctionLanguages() const;

    // Copies \a object and everything inside it into \a result; the copies are children of
    // \a parent (or of their copied function), not added to any model.
    void clone(IVObject *object, QList<IVObject *> &result, CloneType type, IVFunctionType *parent,
            const QPointF &position) const;

Q_SIGNALS:
    void rootObjectChanged(const shared::Id &rootId);

private:
    // Told by the objects themselves, so that the model's look-up tables follow every change.
    friend class IVObject;
    friend class IVConnection;
    void noteTitle(IVObject *object);
    void noteConnectionEnds(IVConnection *connection);
    void onConnectionEndIdChanged(shared::VEObject *object, const shared::Id &oldId, const shared::Id &newId);

    // Adds copies of the object behind \a reference in its place; false when there is none.
    bool expandReference(IVObject *reference);
    bool insideExpandedReference(const IVObject *object) const;
    // \a fnt and the functions and function types below it; without one, all of the model's.
    QList<const IVObject *> functionsWithin(const IVFunctionType *fnt) const;

    std::unique_ptr<IVModelPrivate> const d;
};

// The functions and function types below \a fnt, to any depth.
QList<IVFunctionType *> nestedFunctions(const IVFunctionType *fnt);

} // namespace ivm
