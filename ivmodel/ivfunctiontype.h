#pragma once

#include "ivmodel/ivobject.h"

#include "entitycore/parameter.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

namespace ivm {

class IVArchetypeReference;
class IVComment;
class IVConnection;
class IVConnectionGroup;
class IVFunction;
class IVInterface;
class IVInterfaceGroup;
struct IVFunctionTypePrivate;

/*!
  The container of an interface view: a function type, and the base of IVFunction. It keeps its
  direct children once in order of registration and once per kind; the lists do not own them,
  the object tree does (addChild makes this object their parent). A child destroyed while
  registered leaves the lists without childRemoved().
 */
class IVFunctionType : public IVObject
{
    Q_OBJECT
public:
    explicit IVFunctionType(QObject *parent = nullptr, const shared::Id &id = shared::InvalidId);
    ~IVFunctionType() override;

    // Registers \a child and makes this object its parent (owner).
    bool addChild(IVObject *child);
    // Unregisters \a child and clears its parent: the caller owns it afterwards.
    bool removeChild(IVObject *child);

    QList<IVObject *> children() const;
    QList<IVFunctionType *> functionTypes() const;
    QList<IVFunction *> functions() const;
    QList<IVInterface *> pis() const;
    QList<IVInterface *> ris() const;
    QList<IVInterfaceGroup *> interfaceGroups() const;
    QList<IVComment *> comments() const;
    QList<IVConnection *> connections() const;
    QList<IVConnectionGroup *> connectionGroups() const;
    QList<IVArchetypeReference *> archetypeReferences() const;
    // Replaces the list of archetype references only; parents and children are untouched.
    void setArchetypeReferences(const QList<IVArchetypeReference *> &references);

    // Provided, then required interfaces.
    QList<IVInterface *> interfaces() const;
    // Provided, required interfaces, then interface groups.
    QList<IVInterface *> allInterfaces() const;

    // The first interface of the direction with exactly this title, other than \a except; found
    // through an index of the titles, so that checking every interface of a large function for
    // its name costs no more than the function.
    IVInterface *interfaceWithTitle(bool required, const QString &title, const IVInterface *except = nullptr) const;
    // The interface of that id, of either direction.
    IVInterface *interfaceWithId(const shared::Id &id) const;
    // Every interface of the direction with this title, in the order they took it.
    QList<IVInterface *> interfacesWithTitle(
            bool required, const QString &title, Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive) const;
    // Files the interface under its title again; its title setter calls it.
    void interfaceTitleChanged(IVInterface *iface);

    bool hasInterface(const QString &name, Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive) const;
    IVInterface *getInterfaceByName(
            const QString &name, Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive) const;

    // Whether function types, functions or comments are nested in this object.
    bool hasNestedChildren() const;

    QList<shared::ContextParameter> contextParams() const;
    shared::ContextParameter contextParam(const QString &name) const;
    void addContextParam(const shared::ContextParameter &param);
    bool removeContextParam(const shared::ContextParameter &param);
    void setContextParams(const QList<shared::ContextParameter> &params);
    void clearContextParams();

    QList<QPointer<IVFunction>> instances() const;
    void rememberInstance(IVFunction *function);
    void forgetInstance(IVFunction *function);

Q_SIGNALS:
    void contextParamsChanged();
    void childAdded(const shared::Id &id);
    void childRemoved(const shared::Id &id);

protected:
    // For subclasses of another kind; stores no "is_type".
    IVFunctionType(IVObject::Type type, QObject *parent, const shared::Id &id);

private:
    std::unique_ptr<IVFunctionTypePrivate> const d;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVFunctionType *)
