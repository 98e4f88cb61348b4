#pragma once

#include <QDialog>

#include <memory>

namespace templating {

struct TemplateSyntaxHelpDialogPrivate;

/*!
 * Reference of the template syntax, shown by the template editor's Help button.
 */
class TemplateSyntaxHelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TemplateSyntaxHelpDialog(QWidget *parent = nullptr);
    ~TemplateSyntaxHelpDialog() override;

private:
    std::unique_ptr<TemplateSyntaxHelpDialogPrivate> const d;
};

} // namespace templating
