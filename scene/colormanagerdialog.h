#pragma once

#include <QDialog>

#include <memory>

class QAbstractButton;

namespace shared {

class ColorManagerDialogPrivate;

/*!
 * The colour-scheme settings in a dialog: OK saves the scheme to the file shown, Cancel reloads
 * the scheme file in use when the dialog opened, Restore Defaults loads the built-in scheme in
 * its place (without saving it).
 */
class ColorManagerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ColorManagerDialog(QWidget *parent = nullptr);
    ~ColorManagerDialog() override;

    void setFilterGroup(const QString &group);

public Q_SLOTS:
    // Closes as accepted even when saving fails (the settings widget has told the user).
    void accept() override;
    void reject() override;
    void onDialogButtonClicked(QAbstractButton *button);

private:
    std::unique_ptr<ColorManagerDialogPrivate> const d;
};

} // namespace shared
