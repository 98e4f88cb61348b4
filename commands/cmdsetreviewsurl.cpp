/*
 * Ties CmdSetDocumentUrl to the reviews accessors and to an id that requirements URL changes do
 * not share.
 */
#include "commands/cmdsetreviewsurl.h"

#include "commands/commandids.h"
#include "entitycore/datamodel.h"

namespace shared {
namespace cmd {

CmdSetReviewsUrl::CmdSetReviewsUrl(DataModel *model, const QUrl &url, QObject *parent)
    : CmdSetDocumentUrl(SetReviewsUrl, &DataModel::reviewsURL, &DataModel::setReviewsURL, model, url, parent)
{
}

} // namespace cmd
} // namespace shared
