#include "scene/colorsettingswidget.h"

#include "ui_colorsettingswidget.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"
#include "scene/colormanager.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QStringListModel>
#include <QUrl>
#include <QtDebug>

namespace shared {

namespace {
const QString kSchemeFileFilter = QStringLiteral("*.json");
const QString kSchemeFileSuffix = QStringLiteral("json");
} // namespace

class ColorSettingsWidgetPrivate
{
public:
    Ui::ColorSettingsWidget ui;
    // QMap orders by UTF-16 code units, upper case before lower case. Kinds that share a
    // display name are kept in ascending order under it.
    QMap<QString, QList<ColorManager::HandledColors>> kindsByName;
    // The kind each listed name stands for under the current filter.
    QMap<QString, ColorManager::HandledColors> listedKinds;
    QStringListModel *model = nullptr; // child of the widget
    QString filterGroup;
    ColorHandler selectedHandler;
    ColorSettingsWidget::DialogRunner dialogRunner;
    // The scheme file that the settings name but that could not be read, shown in the path
    // field, and why it could not be: saving the scheme in force would replace it unseen.
    QString unreadFile;
    QString unreadReason;
};

ColorSettingsWidget::ColorSettingsWidget(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<ColorSettingsWidgetPrivate>())
{
    d->ui.setupUi(this);
    d->model = new QStringListModel(this);
    d->ui.listView->setModel(d->model);

    connect(d->ui.listView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ColorSettingsWidget::onColorHandlerSelected);
    // Repaints every diagram after each edit: the editor changes the manager's records in place.
    connect(d->ui.colorHandlerEditor, &ColorHandlerEditor::colorHandlerValueChanged, ColorManager::instance(),
            &ColorManager::colorsUpdated);

    ColorManager *manager = ColorManager::instance();
    const QString unloaded = manager->unloadedFile();
    if (!manager->sourceFile().isEmpty() || unloaded.isEmpty()) {
        openFile(manager->sourceFile());
        return;
    }
    // Tried again: it may have been mended since the start.
    d->ui.lePath->setText(unloaded);
    if (!loadFile(unloaded)) {
        d->unreadFile = unloaded;
        d->unreadReason = manager->errorString();
        listScheme();
    }
}

ColorSettingsWidget::~ColorSettingsWidget() = default;

void ColorSettingsWidget::openFile(const QString &path)
{
    if (loadFile(path)) {
        d->ui.lePath->setText(path);
    }
}

bool ColorSettingsWidget::loadFile(const QString &path)
{
    ErrorHub::clearFileErrors(path);

    if (!QFileInfo::exists(path)) {
        qWarning() << "File not exists" << path;
        ErrorHub::addError(ErrorItem::Error, tr("File not exists"), path, -1);
        return false;
    }

    ColorManager *manager = ColorManager::instance();
    if (!manager->setSourceFile(path)) {
        return false; // the colour manager has logged why
    }
    if (path == d->unreadFile) {
        d->unreadFile.clear();
    }
    listScheme();
    return !d->kindsByName.isEmpty();
}

void ColorSettingsWidget::listScheme()
{
    const ColorManager *manager = ColorManager::instance();
    d->kindsByName.clear();
    const QList<ColorManager::HandledColors> kinds = manager->handledColors();
    for (const ColorManager::HandledColors kind : kinds) {
        d->kindsByName[ColorManager::handledColorTypeName(kind)].append(kind);
    }

    refillKeepingRow();
}

void ColorSettingsWidget::setFilterGroup(const QString &group)
{
    if (group == d->filterGroup) {
        return;
    }
    d->filterGroup = group;
    refillKeepingRow();
}

void ColorSettingsWidget::refillKeepingRow()
{
    const QModelIndex current = d->ui.listView->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    fillModel();
    const QModelIndex index = d->model->index(row, 0);
    if (index.isValid()) {
        d->ui.listView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        // The reset dropped the current entry without telling: the editor must not keep a
        // handler that the list no longer offers.
        onColorHandlerSelected(QModelIndex());
    }
}

void ColorSettingsWidget::fillModel()
{
    const ColorManager *manager = ColorManager::instance();
    d->listedKinds.clear();
    QStringList names;
    for (auto it = d->kindsByName.cbegin(); it != d->kindsByName.cend(); ++it) {
        // A shared name stands for the larger kind, among those of the filter's group only: an
        // editor restricted to its group must still reach its own kind of that name.
        const QList<ColorManager::HandledColors> &kinds = it.value();
        for (auto kind = kinds.crbegin(); kind != kinds.crend(); ++kind) {
            if (d->filterGroup.isEmpty() || manager->colorsForItem(*kind).group() == d->filterGroup) {
                names.append(it.key());
                d->listedKinds.insert(it.key(), *kind);
                break;
            }
        }
    }
    d->model->setStringList(names);
}

void ColorSettingsWidget::onColorHandlerSelected(const QModelIndex &id)
{
    if (!id.isValid()) {
        d->ui.colorHandlerEditor->setColorHandler(std::nullopt);
        return;
    }
    const QString name = id.data(Qt::DisplayRole).toString();
    const ColorManager::HandledColors kind = d->listedKinds.value(name, ColorManager::FunctionRegular);
    d->selectedHandler = ColorManager::instance()->colorsForItem(kind);
    d->ui.colorHandlerEditor->setColorHandler(d->selectedHandler);
}

void ColorSettingsWidget::saveSettings()
{
    const QString path = d->ui.lePath->text();
    ColorManager *manager = ColorManager::instance();
    QString reason;
    if (!path.isEmpty() && path == d->unreadFile) {
        reason = tr("the file could not be read and is kept as it is (%1)").arg(d->unreadReason);
    } else if (saveOverChangeOnDisk(path)) {
        manager->setSourceFile(path);
        return;
    } else if (manager->changedOnDisk()) {
        return; // the user chose to keep the other change, and has been told the scheme is not saved
    } else {
        reason = manager->errorString();
    }

    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, tr("Error saving"),
            tr("Unable to save file %1").arg(path) + QStringLiteral(": ") + reason, QMessageBox::Ok, this);
    runDialog(box);
    delete box;
}

bool ColorSettingsWidget::saveOverChangeOnDisk(const QString &path)
{
    ColorManager *manager = ColorManager::instance();
    // The manager refuses a change it has not told about; a save after the user's word writes
    // over the change told about, and asks again when the file has changed once more meanwhile.
    while (!manager->save(path)) {
        if (!manager->changedOnDisk()) {
            return false;
        }
        QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, tr("File changed on disk"),
                tr("The file %1 was changed on disk since it was read: the colour scheme is not saved. "
                   "Write it over that change?")
                        .arg(path),
                QMessageBox::Yes | QMessageBox::No, this);
        box->setDefaultButton(QMessageBox::No);
        const int answer = runDialog(box);
        delete box;
        if (answer != QMessageBox::Yes) {
            return false;
        }
    }
    return true;
}

void ColorSettingsWidget::setDialogRunner(const DialogRunner &runner)
{
    d->dialogRunner = runner;
}

int ColorSettingsWidget::runDialog(QDialog *dialog)
{
    return d->dialogRunner ? d->dialogRunner(dialog) : dialog->exec();
}

QString ColorSettingsWidget::chooseSchemeFile(QFileDialog::AcceptMode mode)
{
    QPointer<QFileDialog> dialog =
            new QFileDialog(this, tr("Choose color scheme file"), d->ui.lePath->text(), kSchemeFileFilter);
    dialog->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave) {
        dialog->setDefaultSuffix(kSchemeFileSuffix);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    const int result = runDialog(dialog);
    if (!dialog) {
        return {};
    }
    const QList<QUrl> urls = result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>();
    delete dialog;
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
}

void ColorSettingsWidget::on_btnOpen_clicked()
{
    const QString path = chooseSchemeFile(QFileDialog::AcceptOpen);
    if (!path.isEmpty()) {
        openFile(path);
    }
}

void ColorSettingsWidget::on_btnCreateNew_clicked()
{
    const QString path = chooseSchemeFile(QFileDialog::AcceptSave);
    if (!path.isEmpty() && copyFile(ColorManager::defaultColorsResourceFile(), path, FileCopyingMode::Overwrite)) {
        openFile(path);
    }
}

} // namespace shared
