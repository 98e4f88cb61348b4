#pragma once

#include "entitycore/common.h"

#include <QList>
#include <QSharedPointer>
#include <QStandardItemModel>
#include <QStringList>

#include <memory>

namespace shared {

class VEModel;
class VEObject;
class ComponentModelPrivate;

/*!
 * A library folder of components, one subfolder each with its "interfaceview.xml", as top-level
 * rows that follow the disk: the library folder and the registered components' files are
 * watched. A concrete library turns a component file into a row (loadComponent) and registers
 * the component under the row's id, so that the row can be found, rebuilt and removed.
 */
class ComponentModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Roles
    {
        IdRole = Qt::UserRole + 1, // the component's shared::Id, as a UUID value
        CursorPixmapRole = Qt::UserRole + 3, // the drag cursor, a QPixmap
        DropTypeRole = Qt::UserRole + 4, // an int of shared::DropData::Type
        UpdatingRole = Qt::UserRole + 6, // true while the row is rebuilt from its changed file
    };

    struct Component {
        QStringList asn1Files;
        QList<shared::Id> rootIds;
        QString path; // of the component's interface-view file, compared as a string
        std::unique_ptr<shared::VEModel> model; // the component's document
    };

    explicit ComponentModel(const QString &title, QObject *parent = nullptr);
    ~ComponentModel() override;

    // Rows for the subfolders of path (created when missing). An empty path only clears the rows.
    void load(const QString &path);

    // Registers component under each of its root ids and watches its file. An id registered
    // before from another file is taken over, with a warning naming both files.
    void addComponent(const QSharedPointer<Component> &component);
    void removeComponent(const shared::Id &id);
    // Rebuilds the row at its place from the file of the component registered under id. When
    // the file yields no component, the row goes until the file reads again.
    void reloadComponent(const shared::Id &id);

    QStandardItem *itemById(const shared::Id &id) const;
    QSharedPointer<Component> component(const shared::Id &id) const;
    // In order of registration.
    QList<shared::Id> componentIDs() const;
    QString componentPath(const shared::Id &id) const;
    QStringList asn1Files(const shared::Id &id) const;
    QString libraryPath() const;

    virtual shared::VEObject *getObject(const shared::Id &id);

protected:
    // The item of a new top-level row for the component file at path, or null; the model takes it.
    virtual QStandardItem *loadComponent(const QString &path) = 0;

private:
    QStandardItem *loadRow(const QString &path);
    QStandardItem *rowOf(const shared::Id &id) const;
    // The row at row read again from path; when that fails, path and its folder stay watched
    // and the row comes back once the file reads.
    void rebuildRow(int row, const QString &path);
    void retryFailed(const QString &path);
    void readOrphanedRows();
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onFileChanged(const QString &path);
    void onDirectoryChanged(const QString &path);

    std::unique_ptr<ComponentModelPrivate> const d;
};

} // namespace shared
