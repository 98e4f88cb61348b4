/*
 * Sets a URL on a DataModel through member function pointers supplied by the subclass, so one
 * implementation serves several URL properties. A null or destroyed model makes redo() and undo()
 * do nothing.
 */
#include "commands/cmdsetdocumenturl.h"

#include "entitycore/datamodel.h"

namespace shared {
namespace cmd {

CmdSetDocumentUrl::CmdSetDocumentUrl(
        int id, Getter getter, Setter setter, DataModel *model, const QUrl &url, QObject *parent)
    : UndoCommand(parent)
    , m_id(id)
    , m_setter(setter)
    , m_model(model)
    , m_oldUrl(model ? (model->*getter)() : QUrl())
    , m_newUrl(url)
{
}

CmdSetDocumentUrl::~CmdSetDocumentUrl() = default;

void CmdSetDocumentUrl::redo()
{
    if (!m_model.isNull()) {
        (m_model.data()->*m_setter)(m_newUrl);
    }
}

void CmdSetDocumentUrl::undo()
{
    if (!m_model.isNull()) {
        (m_model.data()->*m_setter)(m_oldUrl);
    }
}

bool CmdSetDocumentUrl::mergeWith(const QUndoCommand *command)
{
    if (!command || command->id() != id()) {
        return false;
    }
    const auto other = dynamic_cast<const CmdSetDocumentUrl *>(command);
    if (!other || other->m_model != m_model) {
        return false;
    }
    // Only the target moves and m_oldUrl stays: A to B followed by B to C becomes A to C.
    m_newUrl = other->m_newUrl;
    return true;
}

int CmdSetDocumentUrl::id() const
{
    return m_id;
}

} // namespace cmd
} // namespace shared
