#pragma once

#include "commands/commandsstackbase.h"
#include "editorframe/propertiesmodelbase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace shared {

class PropertyTemplate;
class PropertyTemplateConfig;
class PropertiesListModelPrivate;

/*!
 * The attributes and properties of one object as rows of name and value, defined names first in
 * definition order, then the object's other names without regard to case. Every change becomes
 * an undo command pushed into the given macro; the table follows every change that the object
 * announces: in place while the same rows remain, rebuilt when they change.
 */
class PropertiesListModel : public PropertiesModelBase
{
    Q_OBJECT
public:
    enum Roles
    {
        PropertyDataRole = Qt::UserRole + 2, // name cell: the name; value cell: the value
        PropertyEditValueRole, // the definition's value in its type, else the value
        PropertyValidatorRole, // the definition's value pattern
        PropertyInfoRole, // value cell only: PropertyTemplate::Info, 0 property, 1 attribute
    };

    // One row while it is written; row -1 appends.
    struct RowData {
        int row = -1;
        int info = 0; // PropertyTemplate::Info numbering
        QString label;
        QString name;
        QVariant value;
        QVariant editValue;
        QString validatorPattern;
    };

    // Neither the macro nor the configuration is owned; both must outlive the model.
    PropertiesListModel(shared::cmd::CommandsStackBase::Macro *macro, shared::PropertyTemplateConfig *config,
            QObject *parent = nullptr);
    ~PropertiesListModel() override;

    void setDataObject(shared::VEObject *obj) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
            int destinationChild) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool createProperty(const QString &propName) override;
    bool removeProperty(const QModelIndex &index) override;
    bool isAttr(const QModelIndex &id) const override;
    bool isProp(const QModelIndex &id) const override;
    virtual bool isEditable(const QModelIndex &index) const;

    // The name of the index's row.
    static QString tokenNameFromIndex(const QModelIndex &index);
    // Whether the whole text matches the name's value pattern; an empty text always does.
    bool isValueValid(const QString &name, const QString &value) const;

public Q_SLOTS:
    // Rebuilds every row from the object.
    void invalidateAttributes(const QString &attrName);

protected:
    QStringList sortedKeys(const QList<shared::PropertyTemplate *> &templates) const;
    void updateRows(const QList<shared::PropertyTemplate *> &templates);
    void updateRow(const RowData &data);
    void createNewRow(int row, const QString &name);

private:
    bool pushCommand(QUndoCommand *command);
    QList<RowData> rowsFor(const QList<shared::PropertyTemplate *> &templates) const;
    bool refreshValues();
    void refreshPendingRows();

    std::unique_ptr<PropertiesListModelPrivate> const d;
};

} // namespace shared
