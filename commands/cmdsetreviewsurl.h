#pragma once

#include "commands/undocommand.h"

#include <QPointer>
#include <QUrl>

namespace shared {
class DataModel;

namespace cmd {

/*!
 * Changes a document's reviews URL. Consecutive changes of the same document merge into one
 * entry that undoes to the URL before the first change.
 */
class CmdSetReviewsUrl : public UndoCommand
{
public:
    // \a model is guarded; its current URL is read now as the one undo gives back.
    CmdSetReviewsUrl(DataModel *model, const QUrl &url, QObject *parent = nullptr);
    ~CmdSetReviewsUrl() override;

    void redo() override;
    void undo() override;
    bool mergeWith(const QUndoCommand *command) override;
    int id() const override;

private:
    QPointer<DataModel> m_model;
    QUrl m_oldUrl;
    QUrl m_newUrl;
};

} // namespace cmd
} // namespace shared
