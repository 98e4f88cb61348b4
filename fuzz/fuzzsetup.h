#pragma once

// What every fuzz target does once before its first input: quiet messages, a scratch home and
// data folder, the built-in attribute definitions loaded, and the scratch home as the current
// folder.

#include "ivmodel/ivlibrary.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/sharedlibrary.h"
#include "entitycore/standardpaths.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace fuzz {

inline void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

// The scratch home, which lives until the process ends: the definitions and the data folder are
// used until then.
inline const QTemporaryDir &setUpProcess()
{
    qInstallMessageHandler(quietMessages);
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    shared::initSharedLibrary();
    ivm::initIVLibrary();
    shared::StandardPaths::setTestModeEnabled(true);
    ivm::IVPropertyTemplateConfig::instance()->init(home.filePath(QStringLiteral("default_attributes.xml")));
    // File names in an input are resolved against the current folder.
    QDir::setCurrent(home.path());
    return home;
}

} // namespace fuzz
