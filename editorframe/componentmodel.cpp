#include "editorframe/componentmodel.h"

#include "entitycore/diskutils.h"
#include "entitycore/vemodel.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QMap>
#include <QUuid>
#include <QtDebug>

#include <algorithm>
#include <utility>

namespace shared {

namespace {

QStringList componentFolders(const QString &libraryPath)
{
    // In the order the file system lists them; hidden folders are no components.
    return QDir(libraryPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
}

} // namespace

class ComponentModelPrivate
{
public:
    QString title;
    QString libraryPath;
    // By id, and the ids in order of registration: every pass over the table goes by that order.
    QHash<Id, QSharedPointer<ComponentModel::Component>> components;
    QList<Id> order;
    QFileSystemWatcher watcher;
    // The file of every row that loadComponent() gave this model: two files may carry the same
    // component id (a copied component folder), and then only their rows tell them apart.
    QHash<const QStandardItem *, QString> rowFiles;
    // Ids whose component left the table since the last look for rows that lost it.
    QList<Id> unregisteredIds;
    // Component files whose rebuild failed, each with the row it had: a file being written, or
    // deleted to be written again. They and their folders stay watched until the file reads.
    QMap<QString, int> failedFiles;
    // The file whose row is being rebuilt: it stays watched meanwhile, so that nothing written
    // to it in the meantime goes unseen.
    QString rebuiltFile;

    void unregister(const Id &id)
    {
        if (components.remove(id) > 0) {
            order.removeOne(id);
        }
    }

    // The first entry, in order of registration, of a component with that file.
    Id idOfPath(const QString &path) const
    {
        for (const Id &id : order) {
            if (components.value(id)->path == path) {
                return id;
            }
        }
        return {};
    }

    void watch(const QString &path)
    {
        if (!path.isEmpty() && QFileInfo::exists(path) && !watcher.files().contains(path)
                && !watcher.directories().contains(path)) {
            watcher.addPath(path);
        }
    }

    void unwatch(const QString &path)
    {
        if (watcher.files().contains(path) || watcher.directories().contains(path)) {
            watcher.removePath(path);
        }
    }

    void followFailed(const QString &path, int row)
    {
        failedFiles.insert(path, row);
        watch(path);
        watch(QFileInfo(path).absolutePath());
    }

    void forgetFailed(const QString &path)
    {
        if (failedFiles.remove(path) == 0) {
            return;
        }
        const QString folder = QFileInfo(path).absolutePath();
        if (folder != libraryPath) {
            unwatch(folder);
        }
    }

    // The row loaded from that file, whatever other file carries the same id.
    QStandardItem *rowOfFile(const QStandardItemModel &model, const QString &path) const
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            QStandardItem *candidate = model.item(row);
            if (candidate && rowFiles.value(candidate) == path) {
                return candidate;
            }
        }
        return nullptr;
    }
};

ComponentModel::ComponentModel(const QString &title, QObject *parent)
    : QStandardItemModel(parent)
    , d(std::make_unique<ComponentModelPrivate>())
{
    d->title = title;
    connect(&d->watcher, &QFileSystemWatcher::directoryChanged, this, &ComponentModel::onDirectoryChanged);
    connect(&d->watcher, &QFileSystemWatcher::fileChanged, this, &ComponentModel::onFileChanged);
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ComponentModel::onRowsAboutToBeRemoved);
}

ComponentModel::~ComponentModel()
{
    // Rows still go while the base is destroyed: the table must not be looked at then.
    disconnect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ComponentModel::onRowsAboutToBeRemoved);
}

void ComponentModel::load(const QString &path)
{
    clear();
    d->rowFiles.clear();
    d->unregisteredIds.clear();
    if (path.isEmpty()) {
        return;
    }
    const QStringList failed = d->failedFiles.keys();
    for (const QString &file : failed) {
        d->forgetFailed(file);
        d->unwatch(file);
    }

    // The components of an earlier library are no longer shown: nothing of them is followed.
    for (const Id &id : qAsConst(d->order)) {
        d->unwatch(d->components.value(id)->path);
    }
    d->components.clear();
    d->order.clear();
    d->unwatch(d->libraryPath);

    d->libraryPath = path;
    ensureDirExists(path);

    auto header = new QStandardItem(d->title);
    header->setTextAlignment(Qt::AlignCenter);
    setHorizontalHeaderItem(0, header);

    const QStringList folders = componentFolders(path);
    for (const QString &folder : folders) {
        if (QStandardItem *item =
                        loadRow(path + QLatin1Char('/') + folder + QLatin1Char('/') + kDefaultInterfaceViewFileName)) {
            appendRow(item);
        }
    }
    d->watch(path);
}

void ComponentModel::addComponent(const QSharedPointer<Component> &component)
{
    if (!component) {
        return;
    }
    for (const Id &id : qAsConst(component->rootIds)) {
        const QSharedPointer<Component> previous = d->components.value(id);
        if (!previous) {
            d->order.append(id);
        } else if (previous != component && previous->path != component->path) {
            qWarning().noquote() << QStringLiteral("Component id %1 is found in two files: %2 and %3")
                                            .arg(id.toString(), previous->path, component->path);
        }
        d->components.insert(id, component);
    }
    d->watch(component->path);
}

void ComponentModel::removeComponent(const Id &id)
{
    if (QStandardItem *item = rowOf(id)) {
        removeRow(item->row());
    }
}

void ComponentModel::reloadComponent(const Id &id)
{
    QStandardItem *item = rowOf(id);
    if (!item || !item->index().isValid()) {
        return;
    }
    const QSharedPointer<Component> registered = component(id);
    if (!registered) {
        return;
    }
    const int row = item->row();
    const QString path = registered->path;

    rebuildRow(row, path);
}

void ComponentModel::rebuildRow(int row, const QString &path)
{
    d->rebuiltFile = path;
    removeRow(row);
    d->rebuiltFile.clear();
    if (QStandardItem *rebuilt = loadRow(path)) {
        insertRow(row, rebuilt);
        d->watch(path);
    } else {
        d->followFailed(path, row);
    }
    readOrphanedRows();
}

void ComponentModel::retryFailed(const QString &path)
{
    if (!d->failedFiles.contains(path)) {
        return;
    }
    if (!QFileInfo::exists(QFileInfo(path).absolutePath())) {
        // The component's folder went: the library folder's watch tells if it comes back.
        d->forgetFailed(path);
        d->unwatch(path);
        return;
    }
    const int row = d->failedFiles.value(path);
    if (d->rowOfFile(*this, path)) {
        d->forgetFailed(path);
    } else if (QStandardItem *rebuilt = loadRow(path)) {
        insertRow(std::min(row, rowCount()), rebuilt);
        d->watch(path);
        readOrphanedRows();
    } else {
        d->watch(path); // written anew: a new file to watch
    }
}

// A row whose id went with the other file of that id is read again, so that its own file is
// registered and followed from now on.
void ComponentModel::readOrphanedRows()
{
    const QList<Id> unregistered = std::exchange(d->unregisteredIds, {});
    for (int row = 0; row < rowCount(); ++row) {
        const QStandardItem *candidate = item(row);
        const QString file = d->rowFiles.value(candidate);
        const Id id = candidate->data(IdRole).toUuid();
        if (file.isEmpty() || !unregistered.contains(id) || d->components.contains(id)) {
            continue;
        }
        removeRow(row);
        if (QStandardItem *rebuilt = loadRow(file)) {
            insertRow(row, rebuilt);
        } else {
            --row;
        }
    }
}

QStandardItem *ComponentModel::loadRow(const QString &path)
{
    QStandardItem *item = loadComponent(path);
    if (item) {
        d->rowFiles.insert(item, path);
        d->forgetFailed(path);
    }
    return item;
}

// The row of the component registered under id: among rows carrying the id, the one loaded from
// the registered component's file; else the first.
QStandardItem *ComponentModel::rowOf(const Id &id) const
{
    const QSharedPointer<Component> registered = component(id);
    QStandardItem *first = nullptr;
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem *candidate = item(row);
        const QVariant value = candidate ? candidate->data(IdRole) : QVariant();
        if (value.userType() != qMetaTypeId<QUuid>() || value.toUuid() != id) {
            continue;
        }
        if (registered && d->rowFiles.value(candidate, registered->path) == registered->path) {
            return candidate;
        }
        if (!first) {
            first = candidate;
        }
    }
    return first;
}

QStandardItem *ComponentModel::itemById(const Id &id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem *candidate = item(row);
        const QVariant value = candidate ? candidate->data(IdRole) : QVariant();
        // Only a UUID value matches, not the id's text.
        if (value.userType() == qMetaTypeId<QUuid>() && value.toUuid() == id) {
            return candidate;
        }
    }
    return nullptr;
}

QSharedPointer<ComponentModel::Component> ComponentModel::component(const Id &id) const
{
    return d->components.value(id);
}

QList<Id> ComponentModel::componentIDs() const
{
    return d->order;
}

QString ComponentModel::componentPath(const Id &id) const
{
    const QSharedPointer<Component> registered = component(id);
    return registered ? registered->path : QString();
}

QStringList ComponentModel::asn1Files(const Id &id) const
{
    const QSharedPointer<Component> registered = component(id);
    return registered ? registered->asn1Files : QStringList();
}

QString ComponentModel::libraryPath() const
{
    return d->libraryPath;
}

VEObject *ComponentModel::getObject(const Id &id)
{
    const QSharedPointer<Component> registered = component(id);
    if (!registered || !registered->rootIds.contains(id) || !registered->model) {
        return nullptr;
    }
    return registered->model->getObject(id);
}

void ComponentModel::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid()) {
        return;
    }
    for (int row = first; row <= last; ++row) {
        const QStandardItem *removed = item(row);
        if (!removed) {
            continue;
        }
        const QString file = d->rowFiles.take(removed);
        const Id id = removed->data(IdRole).toUuid();
        const QSharedPointer<Component> registered = d->components.value(id);
        // The row of another file with the same id leaves the registered component alone.
        if (registered && (file.isEmpty() || file == registered->path)) {
            d->unregister(id);
            d->unregisteredIds.append(id);
            if (registered->path != d->rebuiltFile) {
                d->unwatch(registered->path);
            }
        }
    }
}

void ComponentModel::onFileChanged(const QString &path)
{
    if (d->failedFiles.contains(path)) {
        retryFailed(path);
        return;
    }
    // A row follows its own file, also while a copy of the component holds the id.
    if (QStandardItem *changed = d->rowOfFile(*this, path)) {
        changed->setData(true, UpdatingRole);
        rebuildRow(changed->row(), path);
        return;
    }
    const Id id = d->idOfPath(path);
    if (id.isNull()) {
        return;
    }
    QStandardItem *changed = rowOf(id);
    if (!changed) {
        return;
    }
    changed->setData(true, UpdatingRole);
    reloadComponent(id);
}

void ComponentModel::onDirectoryChanged(const QString &path)
{
    if (path != d->libraryPath) {
        const QStringList failed = d->failedFiles.keys();
        for (const QString &file : failed) {
            if (QFileInfo(file).absolutePath() == path) {
                retryFailed(file);
            }
        }
        return;
    }

    const QDir library(d->libraryPath);
    QStringList currentFiles; // in listing order, so that new rows come in that order
    const QStringList folders = componentFolders(d->libraryPath);
    for (const QString &folder : folders) {
        const QString file = folder + QLatin1Char('/') + kDefaultInterfaceViewFileName;
        if (library.exists(file)) {
            currentFiles.append(library.absoluteFilePath(file));
        }
    }

    // Rows of files that are still there are known; the others go, each by itself.
    QStringList knownFiles;
    QList<QStandardItem *> goneRows;
    for (int row = 0; row < rowCount(); ++row) {
        QStandardItem *candidate = item(row);
        const auto file = d->rowFiles.constFind(candidate);
        if (file == d->rowFiles.cend()) {
            continue;
        }
        if (currentFiles.contains(*file)) {
            knownFiles.append(*file);
        } else {
            goneRows.append(candidate);
        }
    }

    // Each record once, also one registered under several ids: it stays while its file is there.
    QList<const Component *> compared;
    QStringList removedPaths;
    for (const Id &id : qAsConst(d->order)) {
        const Component *registered = d->components.value(id).data();
        if (compared.contains(registered)) {
            continue;
        }
        compared.append(registered);
        if (currentFiles.contains(registered->path)) {
            knownFiles.append(registered->path);
        } else {
            removedPaths.append(registered->path);
        }
    }

    for (QStandardItem *gone : qAsConst(goneRows)) {
        removeRow(gone->row());
    }
    // Components whose row the model did not make; the others left with their rows above.
    QList<Id> removedIds;
    for (const QString &removedPath : qAsConst(removedPaths)) {
        const Id id = d->idOfPath(removedPath);
        if (!id.isNull()) {
            removedIds.append(id);
        }
    }
    for (const Id &id : qAsConst(removedIds)) {
        removeComponent(id);
    }

    readOrphanedRows();

    const QStringList failed = d->failedFiles.keys();
    for (const QString &file : failed) {
        if (!currentFiles.contains(file)) {
            retryFailed(file);
        }
    }

    for (const QString &file : qAsConst(currentFiles)) {
        if (knownFiles.contains(file)) {
            continue;
        }
        if (QStandardItem *added = loadRow(file)) {
            appendRow(added);
            d->watch(file);
        }
    }
}

} // namespace shared
