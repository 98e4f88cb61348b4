/*
 * Ties CmdSetDocumentUrl to the requirements accessors; its own command id keeps these changes
 * from merging with reviews URL changes.
 */
#include "commands/cmdsetrequirementsurl.h"

#include "commands/commandids.h"
#include "entitycore/datamodel.h"

namespace shared {
namespace cmd {

CmdSetRequirementsUrl::CmdSetRequirementsUrl(DataModel *model, const QUrl &url, QObject *parent)
    : CmdSetDocumentUrl(
              SetRequirementsUrl, &DataModel::requirementsURL, &DataModel::setRequirementsURL, model, url, parent)
{
}

} // namespace cmd
} // namespace shared
