/*
 * Shows an HTML help page from the program's resources in a small tool window, loading it once
 * while the dialog is constructed.
 */
#include "templating/templatesyntaxhelpdialog.h"

#include "entitycore/errorhub.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace templating {

namespace {
// No built-in resource provides it yet; a program that ships one gets it shown.
const char helpFilePath[] = ":/help/template_help.html";
} // namespace

struct TemplateSyntaxHelpDialogPrivate {
    QTextBrowser *browser = nullptr; // child of the dialog
};

TemplateSyntaxHelpDialog::TemplateSyntaxHelpDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , d(std::make_unique<TemplateSyntaxHelpDialogPrivate>())
{
    setWindowTitle(tr("String Template Reference"));

    d->browser = new QTextBrowser(this);
    d->browser->setOpenExternalLinks(true);

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so pressing it arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(d->browser);
    layout->addWidget(buttons);

    // Failing to open the page is not fatal: the dialog still appears, with an empty browser, and
    // a warning goes to the error hub.
    QFile file(QString::fromLatin1(helpFilePath));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        d->browser->setHtml(QString::fromUtf8(file.readAll()));
    } else {
        shared::ErrorHub::addError(
                shared::ErrorItem::Warning, tr("Unable to open file"), QString::fromLatin1(helpFilePath));
    }
}

// Defined here because unique_ptr needs the complete private struct to delete it.
TemplateSyntaxHelpDialog::~TemplateSyntaxHelpDialog() = default;

} // namespace templating
