#pragma once

#include "ivmodel/ivobject.h"

#include <QString>

namespace ivm {

// A model-level reference to an archetype library by name and file path.
class IVArchetypeLibraryReference : public IVObject
{
    Q_OBJECT
public:
    // Takes a fresh id.
    explicit IVArchetypeLibraryReference(
            const QString &archetypeLibrary = QString(), const QString &path = QString(), QObject *parent = nullptr);
    ~IVArchetypeLibraryReference() override;

    QString getLibraryName() const;
    void setLibraryName(const QString &libraryName);
    QString getLibraryPath() const;
    void setLibraryPath(const QString &libraryPath);

    // Equal when the names or, failing that, the paths are equal.
    bool operator==(const IVArchetypeLibraryReference &other) const;

private:
    QString m_libraryName;
    QString m_libraryPath;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVArchetypeLibraryReference *)
