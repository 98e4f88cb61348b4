#pragma once

#include "commands/undocommand.h"

#include <QPointer>
#include <QUrl>

namespace shared {
class DataModel;

namespace cmd {

/*!
 * Changes one of a document's URLs. Consecutive changes of the same URL of the same document
 * merge into one entry that undoes to the URL before the first change.
 */
class CmdSetDocumentUrl : public UndoCommand
{
public:
    using Getter = const QUrl &(DataModel::*)() const;
    using Setter = void (DataModel::*)(const QUrl &);

    ~CmdSetDocumentUrl() override;

    void redo() override;
    void undo() override;
    bool mergeWith(const QUndoCommand *command) override;
    int id() const override;

protected:
    // \a model is guarded; its current URL is read now as the one undo gives back.
    CmdSetDocumentUrl(int id, Getter getter, Setter setter, DataModel *model, const QUrl &url, QObject *parent);

private:
    const int m_id;
    const Setter m_setter;
    QPointer<DataModel> m_model;
    QUrl m_oldUrl;
    QUrl m_newUrl;
};

} // namespace cmd
} // namespace shared
