#pragma once

#include <QDialog>
#include <QList>

namespace shared {

class PropertyTemplateConfig;
class PropertyTemplateWidget;

/*!
 * Hosts the attribute-definition editor: OK saves the edited file (and stays open when that
 * fails); Cancel, Escape and the window's close button ask first about unsaved edits. OK is
 * disabled while the text has an error.
 */
class PropertyTemplateManager : public QDialog
{
    Q_OBJECT
public:
    // The configurations are not owned and must outlive the dialog.
    explicit PropertyTemplateManager(const QList<shared::PropertyTemplateConfig *> &configs, QWidget *parent = nullptr);

    shared::PropertyTemplateWidget *templateWidget() const;

public Q_SLOTS:
    void accept() override;
    void reject() override;

private:
    PropertyTemplateWidget *m_widget = nullptr; // child of the dialog
};

} // namespace shared
