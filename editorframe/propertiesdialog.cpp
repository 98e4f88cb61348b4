#include "editorframe/propertiesdialog.h"

#include "ui_propertiesdialog.h"

#include "commands/cmdentityattributeschange.h"
#include "entitycore/entityattribute.h"
#include "entitycore/veobject.h"
#include "scene/colorhandlereditor.h"
#include "scene/veinteractiveobject.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>

#include <utility>

namespace shared {

class PropertiesDialogPrivate
{
public:
    QPointer<ui::VEInteractiveObject> item;
    QPointer<cmd::CommandsStackBase> commandsStack;
    PropertyTemplateConfig *config = nullptr; // not owned
    std::unique_ptr<Ui::PropertiesDialog> ui;
    std::unique_ptr<cmd::CommandsStackBase::Macro> macro;
};

PropertiesDialog::PropertiesDialog(PropertyTemplateConfig *config, ui::VEInteractiveObject *item,
        cmd::CommandsStackBase *commandsStack, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<PropertiesDialogPrivate>())
{
    d->item = item;
    d->commandsStack = commandsStack;
    d->config = config;
    d->ui = std::make_unique<Ui::PropertiesDialog>();
    d->ui->setupUi(this);
    d->ui->tabWidget->tabBar()->installEventFilter(this);
}

// Tab on the tab bar goes into the page shown, whatever order its widgets were made in.
bool PropertiesDialog::eventFilter(QObject *watched, QEvent *event)
{
    QTabWidget *tabs = d->ui->tabWidget;
    if (tabs && watched == tabs->tabBar() && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab
            && !(static_cast<QKeyEvent *>(event)->modifiers() & ~Qt::KeypadModifier)) {
        if (QWidget *page = tabs->currentWidget()) {
            for (QWidget *widget = page->nextInFocusChain(); widget != page; widget = widget->nextInFocusChain()) {
                if (page->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus
                        && widget->isVisible() && widget->isEnabled() && !widget->focusProxy()) {
                    widget->setFocus(Qt::TabFocusReason);
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

PropertiesDialog::~PropertiesDialog()
{
    // The pages, with their editors, go before the group ends: an editor that commits what was
    // typed as it loses the focus then commits into the group, and is rolled back with it, never
    // into a group that is gone.
    // The tab bar still sends events while the tab widget is destroyed, when it is no QTabWidget
    // any more: the filter, which asks the tab widget for its tab bar, goes first.
    QTabWidget *tabs = std::exchange(d->ui->tabWidget, nullptr);
    tabs->tabBar()->removeEventFilter(this);
    delete tabs;
    // The group ends here, before the tabs that pushed into it go.
    d->macro.reset();
}

void PropertiesDialog::init()
{
    const VEObject *obj = dataObject();
    if (!obj) {
        return;
    }
    setWindowTitle(tr("Edit %1").arg(objectTypeName()));
    setCurrentTabIndex(0);
    if (!d->macro) {
        d->macro = std::make_unique<cmd::CommandsStackBase::Macro>(
                d->commandsStack, tr("Edit %1 - %2").arg(objectTypeName(), obj->titleUI()));
    }
}

VEObject *PropertiesDialog::dataObject() const
{
    return d->item ? d->item->entity() : nullptr;
}

void PropertiesDialog::initStyleView()
{
    if (!dataObject()) {
        return;
    }
    auto styleEditor = new ColorHandlerEditor(this);
    styleEditor->setInteractiveObject(d->item, d->config);
    insertTab(styleEditor, tr("Style"), getTabCount());

    connect(styleEditor, &ColorHandlerEditor::entityAttributeChanged, this, [this](const EntityAttribute &attribute) {
        VEObject *obj = dataObject();
        if (!obj) {
            return;
        }
        auto command = new cmd::CmdEntityAttributesChange(d->config, obj, { attribute });
        command->setText(tr("Entity style configuration"));
        if (d->macro) {
            d->macro->push(command);
        } else if (d->commandsStack) {
            d->commandsStack->push(command);
        } else {
            // Nowhere to go once the stack is gone: the change is not made.
            delete command;
        }
    });
}

void PropertiesDialog::insertTab(QWidget *page, const QString &label, int index)
{
    d->ui->tabWidget->insertTab(index, page, label);
    // A page built before it was inserted comes after the buttons in the focus chain: the buttons
    // go to its end, so that Tab goes from the tab bar into the page, then to the buttons.
    QWidget *last = nullptr;
    QTabWidget *tabs = d->ui->tabWidget;
    for (QWidget *widget = tabs->nextInFocusChain(); widget != tabs; widget = widget->nextInFocusChain()) {
        if (tabs->isAncestorOf(widget) && widget->focusPolicy() != Qt::NoFocus) {
            last = widget;
        }
    }
    const QList<QAbstractButton *> buttons = d->ui->buttonBox->buttons();
    for (QAbstractButton *button : buttons) {
        if (last) {
            QWidget::setTabOrder(last, button);
        }
        last = button;
    }
}

void PropertiesDialog::removeTab(QWidget *page)
{
    const int index = d->ui->tabWidget->indexOf(page);
    if (index >= 0) {
        d->ui->tabWidget->removeTab(index);
    }
}

void PropertiesDialog::setCurrentTabIndex(int index)
{
    d->ui->tabWidget->setCurrentIndex(index);
}

int PropertiesDialog::getTabCount() const
{
    return d->ui->tabWidget->count();
}

cmd::CommandsStackBase::Macro *PropertiesDialog::commandMacro() const
{
    return d->macro.get();
}

cmd::CommandsStackBase *PropertiesDialog::commandStack() const
{
    return d->commandsStack;
}

PropertyTemplateConfig *PropertiesDialog::propertiesConfig() const
{
    return d->config;
}

Ui::PropertiesDialog *PropertiesDialog::propertiesDialogUi() const
{
    return d->ui.get();
}

void PropertiesDialog::done(int r)
{
    if (d->macro) {
        d->macro->setComplete(r == QDialog::Accepted);
    } else {
        // Nothing was edited without an object: nothing to accept.
        r = QDialog::Rejected;
    }
    QDialog::done(r);
}

} // namespace shared
