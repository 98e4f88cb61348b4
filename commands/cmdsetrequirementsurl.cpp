#include "commands/cmdsetrequirementsurl.h"

#include "commands/commandids.h"
#include "entitycore/datamodel.h"

namespace shared {
namespace cmd {

CmdSetRequirementsUrl::CmdSetRequirementsUrl(DataModel *model, const QUrl &url, QObject *parent)
    : UndoCommand(parent)
    , m_model(model)
    , m_oldUrl(model ? model->requirementsURL() : QUrl())
    , m_newUrl(url)
{
}

CmdSetRequirementsUrl::~CmdSetRequirementsUrl() = default;

void CmdSetRequirementsUrl::redo()
{
    if (!m_model.isNull())
        m_model->setRequirementsURL(m_newUrl);
}

void CmdSetRequirementsUrl::undo()
{
    if (!m_model.isNull())
        m_model->setRequirementsURL(m_oldUrl);
}

bool CmdSetRequirementsUrl::mergeWith(const QUndoCommand *command)
{
    if (!command || command->id() != id())
        return false;
    const auto other = dynamic_cast<const CmdSetRequirementsUrl *>(command);
    if (!other || other->m_model != m_model)
        return false;
    m_newUrl = other->m_newUrl;
    return true;
}

int CmdSetRequirementsUrl::id() const
{
    return SetRequirementsUrl;
}

} // namespace cmd
} // namespace shared
