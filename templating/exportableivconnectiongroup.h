#pragma once

#include "templating/exportableivobject.h"

#include <QVariantMap>

namespace ivm {
class IVConnectionGroup;
}

namespace ive {

// Template view of a connection group.
class ExportableIVConnectionGroup : public ExportableIVObject
{
    Q_GADGET
    Q_PROPERTY(QString name READ connectionGroupName)
    Q_PROPERTY(QString source READ sourceName)
    Q_PROPERTY(QString target READ targetName)
    Q_PROPERTY(QVariantMap sifaces READ sourceInterfaces)
    Q_PROPERTY(QVariantMap tifaces READ targetInterfaces)
    Q_PROPERTY(QVariantList connections READ connections)

public:
    explicit ExportableIVConnectionGroup(const ivm::IVConnectionGroup *group = nullptr);

    QString connectionGroupName() const;
    QString sourceName() const;
    QString targetName() const;
    // Title of the last member interface of each kind, keyed by the kind's name.
    QVariantMap sourceInterfaces() const;
    QVariantMap targetInterfaces() const;
    QVariantList connections() const;
};

} // namespace ive

Q_DECLARE_METATYPE(ive::ExportableIVConnectionGroup)
