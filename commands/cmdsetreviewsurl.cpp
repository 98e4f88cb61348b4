#include "commands/cmdsetreviewsurl.h"

#include "commands/commandids.h"
#include "entitycore/datamodel.h"

namespace shared {
namespace cmd {

CmdSetReviewsUrl::CmdSetReviewsUrl(DataModel *model, const QUrl &url, QObject *parent)
    : UndoCommand(parent)
    , m_model(model)
    , m_oldUrl(model ? model->reviewsURL() : QUrl())
    , m_newUrl(url)
{
}

CmdSetReviewsUrl::~CmdSetReviewsUrl() = default;

void CmdSetReviewsUrl::redo()
{
    if (!m_model.isNull())
        m_model->setReviewsURL(m_newUrl);
}

void CmdSetReviewsUrl::undo()
{
    if (!m_model.isNull())
        m_model->setReviewsURL(m_oldUrl);
}

bool CmdSetReviewsUrl::mergeWith(const QUndoCommand *command)
{
    if (!command || command->id() != id())
        return false;
    const auto other = dynamic_cast<const CmdSetReviewsUrl *>(command);
    if (!other || other->m_model != m_model)
        return false;
    m_newUrl = other->m_newUrl;
    return true;
}

int CmdSetReviewsUrl::id() const
{
    return SetReviewsUrl;
}

} // namespace cmd
} // namespace shared
