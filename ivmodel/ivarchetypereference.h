#pragma once

#include "ivmodel/ivobject.h"

#include <QString>

namespace ivm {

// A reference from a function to a function of an archetype library.
class IVArchetypeReference : public IVObject
{
    Q_OBJECT
public:
    // Takes a fresh id; does not register with \a parent (the creator does).
    explicit IVArchetypeReference(QObject *parent = nullptr, const QString &archetypeLibrary = QString(),
            const QString &archetypeFunction = QString());
    ~IVArchetypeReference() override;

    QString getLibraryName() const;
    void setLibraryName(const QString &libraryName);
    QString getFunctionName() const;
    void setFunctionName(const QString &functionName);

    bool operator==(const IVArchetypeReference &other) const;

private:
    // Plain members, not entity attributes: neither exported through the attribute lists nor cloned.
    QString m_libraryName;
    QString m_functionName;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVArchetypeReference *)
