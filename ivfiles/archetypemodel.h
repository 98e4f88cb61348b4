#pragma once

#include "ivfiles/archetypeobject.h"

#include "entitycore/common.h"
#include "entitycore/vemodel.h"

#include <QString>
#include <QStringList>

namespace ivm {

/*!
  The document of archetype libraries. Look-ups walk the objects in order of insertion.
 */
class ArchetypeModel : public shared::VEModel
{
    Q_OBJECT
public:
    explicit ArchetypeModel(QObject *parent = nullptr);
    ~ArchetypeModel() override;

    void setRootObject(const shared::Id &rootId);
    shared::Id rootObjectId() const;
    ArchetypeObject *rootObject() const;

    // Null for an object of another kind.
    ArchetypeObject *getObject(const shared::Id &id) const override;
    // The first object of \a type (any for Unknown) titled \a name; null for an empty name.
    ArchetypeObject *getObjectByName(const QString &name, ArchetypeObject::Type type = ArchetypeObject::Type::Unknown,
            Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive) const;
    QStringList getLibrariesNames() const;
    // The function names of every library titled exactly \a libraryName.
    QStringList getFunctionsNamesByLibraryName(const QString &libraryName) const;

    void clear() override;

Q_SIGNALS:
    void rootObjectChanged(const shared::Id &rootId);

private:
    shared::Id m_rootObjectId;
};

} // namespace ivm
