#include "merger/templatesfolder.h"

#include "merger/mergertext.h"

#include "templating/ivxmlwriter.h"

#include "entitycore/errorhub.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fendrill {

namespace {

// The reason the folder could not be made or written, from the nearest part of it that is
// there; empty when it could.
QString blockedReason(const QString &folder)
{
    QString existing = folder;
    struct stat info {};
    while (::stat(QFile::encodeName(existing).constData(), &info) != 0) {
        if (errno != ENOENT) {
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        const QString parent = QFileInfo(existing).path();
        if (parent == existing) {
            return QString::fromLocal8Bit(std::strerror(ENOENT));
        }
        existing = parent;
    }
    if (!S_ISDIR(info.st_mode)) {
        return QString::fromLocal8Bit(std::strerror(ENOTDIR));
    }
    if (::access(QFile::encodeName(existing).constData(), W_OK | X_OK) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

} // namespace

QString TemplatesFolder::path()
{
    return QFileInfo(ivm::IVXMLWriter::templatePath(QStringLiteral("interfaceview"))).absolutePath();
}

bool TemplatesFolder::checkWritable()
{
    // Without either (Qt takes an empty one as unset) the data folder would be one below the
    // file system's root.
    if (qEnvironmentVariableIsEmpty("HOME") && qEnvironmentVariableIsEmpty("XDG_DATA_HOME")) {
        shared::ErrorHub::addError(shared::ErrorItem::Error,
                fendrillTr("Cannot write the export templates: no data folder (HOME is not set)"));
        return false;
    }
    const QString folder = path();
    const QString reason = blockedReason(folder);
    if (!reason.isEmpty()) {
        shared::ErrorHub::addError(shared::ErrorItem::Error,
                fendrillTr("Cannot write the export templates into %1: %2").arg(folder, reason));
        return false;
    }
    return true;
}

} // namespace fendrill
