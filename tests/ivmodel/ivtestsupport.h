#pragma once

#include "ivmodel/ivlibrary.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/sharedlibrary.h"
#include "entitycore/standardpaths.h"

#include <QString>

namespace ivtest {

// Registers the resources, keeps the data folder (forbidden names) out of the user's home and
// loads the built-in definitions, creating the custom file at customPath from the built-in one.
inline void loadDefinitions(const QString &customPath)
{
    shared::initSharedLibrary();
    ivm::initIVLibrary();
    shared::StandardPaths::setTestModeEnabled(true);
    ivm::IVPropertyTemplateConfig::instance()->init(customPath);
}

} // namespace ivtest
