#pragma once

#include "commands/commandsstackbase.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class PropertiesDialog;
}

namespace shared {

class PropertyTemplateConfig;
class VEObject;
class PropertiesDialogPrivate;
namespace ui {
class VEInteractiveObject;
}

/*!
 * The frame of the dialog that edits one diagram item's object: tabs above OK and Cancel, and
 * one command macro that collects every change made while it is open. The changes stay as one
 * undo step when the dialog was accepted and are undone otherwise, when the dialog is destroyed.
 * A concrete dialog calls init() first, then fills its tabs.
 */
class PropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    // The configuration is not owned; item and stack are guarded and must not be gone while the
    // dialog edits. The stack must outlive the dialog.
    PropertiesDialog(shared::PropertyTemplateConfig *config, shared::ui::VEInteractiveObject *item,
            shared::cmd::CommandsStackBase *commandsStack, QWidget *parent = nullptr);
    // Ends the macro: kept when accepted and not empty, undone otherwise.
    ~PropertiesDialog() override;

    virtual QString objectTypeName() const = 0;
    virtual void init();
    virtual shared::VEObject *dataObject() const;

    // The "Style" tab, whose every change is one command in the macro.
    void initStyleView();

    void insertTab(QWidget *page, const QString &label, int index = -1);
    void removeTab(QWidget *page);
    void setCurrentTabIndex(int index);
    int getTabCount() const;

    shared::cmd::CommandsStackBase::Macro *commandMacro() const;
    shared::cmd::CommandsStackBase *commandStack() const;
    shared::PropertyTemplateConfig *propertiesConfig() const;
    Ui::PropertiesDialog *propertiesDialogUi() const;

public Q_SLOTS:
    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<PropertiesDialogPrivate> const d;
};

} // namespace shared
