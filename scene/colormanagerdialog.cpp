/*
 * Puts the colour settings widget into a dialog. Edits act on the shared scheme at once, so
 * accepting only has to save them, while rejecting must load a file again to replace the edited
 * records.
 */
#include "scene/colormanagerdialog.h"

#include "ui_colormanagerdialog.h"

#include "scene/colormanager.h"

#include <QPushButton>
#include <QtDebug>

namespace shared {

class ColorManagerDialogPrivate
{
public:
    Ui::ColorManagerDialog ui;
    QString originalFile;
};

ColorManagerDialog::ColorManagerDialog(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<ColorManagerDialogPrivate>())
{
    // Noted before setupUi(), because the embedded widget may load a file as it is built, and
    // opening another one later changes sourceFile().
    d->originalFile = ColorManager::instance()->sourceFile();
    d->ui.setupUi(this);
    setWindowTitle(tr("Color scheme"));

    connect(d->ui.buttonBox, &QDialogButtonBox::accepted, this, &ColorManagerDialog::accept);
    connect(d->ui.buttonBox, &QDialogButtonBox::rejected, this, &ColorManagerDialog::reject);
    // Restore Defaults has the reset role, which triggers neither accepted nor rejected, so it
    // needs the general signal.
    connect(d->ui.buttonBox, &QDialogButtonBox::clicked, this, &ColorManagerDialog::onDialogButtonClicked);
}

ColorManagerDialog::~ColorManagerDialog() = default;

void ColorManagerDialog::setFilterGroup(const QString &group)
{
    d->ui.widget->setFilterGroup(group);
}

void ColorManagerDialog::accept()
{
    d->ui.widget->saveSettings();
    QDialog::accept();
}

void ColorManagerDialog::reject()
{
    ColorManager *manager = ColorManager::instance();
    if (!manager->setSourceFile(d->originalFile)) {
        // The edits must not outlive a Cancel, even when the file they started from is gone.
        qWarning() << "Can't reload the colors file" << d->originalFile << "- using the built-in colors";
        manager->setSourceFile(ColorManager::defaultColorsResourceFile());
    }
    QDialog::reject();
}

void ColorManagerDialog::onDialogButtonClicked(QAbstractButton *button)
{
    if (d->ui.buttonBox->standardButton(button) == QDialogButtonBox::RestoreDefaults) {
        // The built-in scheme does not become the source file, so Cancel can still go back to the
        // original.
        d->ui.widget->loadFile(ColorManager::defaultColorsResourceFile());
    }
}

} // namespace shared
