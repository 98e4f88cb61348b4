#pragma once

#include "commands/cmdsetdocumenturl.h"

namespace shared {
namespace cmd {

// Changes a document's reviews URL; see CmdSetDocumentUrl.
class CmdSetReviewsUrl : public CmdSetDocumentUrl
{
public:
    CmdSetReviewsUrl(DataModel *model, const QUrl &url, QObject *parent = nullptr);
};

} // namespace cmd
} // namespace shared
