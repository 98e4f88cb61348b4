#pragma once

#include <QFileDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QModelIndex;

namespace shared {

class ColorSettingsWidgetPrivate;

/*!
 * Chooses, creates and edits the colour-scheme file: the path of the file, the element kinds of
 * the loaded scheme and a style editor for the kind selected. Edits change the colour manager's
 * scheme in memory at once; saveSettings() writes it.
 */
class ColorSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    // Runs a modal dialog (file dialog, message box) and returns its result code.
    using DialogRunner = std::function<int(QDialog *)>;

    // Reloads the colour manager's scheme file from disk: unsaved changes to the scheme are lost.
    explicit ColorSettingsWidget(QWidget *parent = nullptr);
    ~ColorSettingsWidget() override;

    // Loads the file and, when that works, shows its path.
    void openFile(const QString &path);
    // Loads the file into the colour manager without showing its path; true when the loaded
    // scheme lists any kind.
    bool loadFile(const QString &path);

    // Lists only the kinds of that editor group; an empty group lists every kind.
    void setFilterGroup(const QString &group);

    // Writes the scheme to the file shown and makes it the scheme file. A change made to that
    // file on disk since it was read is written over only when the user says so.
    void saveSettings();

    // Replaces exec() of the dialogs this widget opens, so that a host or a test can answer
    // them; an empty runner restores exec().
    void setDialogRunner(const DialogRunner &runner);

public Q_SLOTS:
    void onColorHandlerSelected(const QModelIndex &id);

private Q_SLOTS:
    // Connected by object name by the generated form.
    void on_btnOpen_clicked();
    void on_btnCreateNew_clicked();

private:
    void fillModel();
    // The entry in the current row (the first when none) is current again afterwards.
    void refillKeepingRow();
    // Lists the kinds of the scheme in force.
    void listScheme();
    int runDialog(QDialog *dialog);
    // Saves the scheme to path; a change made there on disk since it was read is written over
    // only when the user says so. False when nothing was written.
    bool saveOverChangeOnDisk(const QString &path);
    // The local path the user chose, empty when cancelled.
    QString chooseSchemeFile(QFileDialog::AcceptMode mode);

    std::unique_ptr<ColorSettingsWidgetPrivate> const d;
};

} // namespace shared
