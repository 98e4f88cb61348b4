#pragma once

#include "commands/cmdsetdocumenturl.h"

namespace shared {
namespace cmd {

// Changes a document's requirements URL; see CmdSetDocumentUrl.
class CmdSetRequirementsUrl : public CmdSetDocumentUrl
{
public:
    CmdSetRequirementsUrl(DataModel *model, const QUrl &url, QObject *parent = nullptr);
};

} // namespace cmd
} // namespace shared
