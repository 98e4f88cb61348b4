#pragma once

#include "templating/exportableivobject.h"

namespace ivm {
class IVConnection;
}

namespace ive {

// Template view of a connection; a missing end gives empty names and false flags.
class ExportableIVConnection : public ExportableIVObject
{
    Q_GADGET
    Q_PROPERTY(QString groupName READ groupName)
    Q_PROPERTY(QString source READ sourceName)
    Q_PROPERTY(QString target READ targetName)
    Q_PROPERTY(QString sourcePath READ sourcePath)
    Q_PROPERTY(QString targetPath READ targetPath)
    Q_PROPERTY(QString siName READ sourceInterfaceName)
    Q_PROPERTY(QString tiName READ targetInterfaceName)
    Q_PROPERTY(QString sourceIfaceId READ sourceInterfaceId)
    Q_PROPERTY(QString targetIfaceId READ targetInterfaceId)
    Q_PROPERTY(bool siIsRequired READ sourceInterfaceIsRequired)
    Q_PROPERTY(bool siIsProvided READ sourceInterfaceIsProvided)
    Q_PROPERTY(bool tiIsRequired READ targetInterfaceIsRequired)
    Q_PROPERTY(bool tiIsProvided READ targetInterfaceIsProvided)

public:
    explicit ExportableIVConnection(const ivm::IVConnection *connection = nullptr);

    // The "group_name" only while the connection is in a connection group: a name whose group
    // was never built (its interfaces were not on two functions) leaves it a plain connection,
    // which templates write among the others instead of inside a group that is not there.
    QString groupName() const;

    QString sourceName() const;
    QString targetName() const;
    // Titles of the enclosing functions joined by "::", outermost first.
    QString sourcePath() const;
    QString targetPath() const;
    QString sourceInterfaceName() const;
    QString targetInterfaceName() const;
    QString sourceInterfaceId() const;
    QString targetInterfaceId() const;
    bool sourceInterfaceIsRequired() const;
    bool sourceInterfaceIsProvided() const;
    bool targetInterfaceIsRequired() const;
    bool targetInterfaceIsProvided() const;
};

} // namespace ive

Q_DECLARE_METATYPE(ive::ExportableIVConnection)
