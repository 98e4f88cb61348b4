#pragma once

#include <QItemSelection>
#include <QList>
#include <QModelIndex>
#include <QWidget>

#include <memory>

class QPushButton;
class QTableView;

namespace shared {

class PropertiesModelBase;
class PropertiesViewBasePrivate;

/*!
 * A property table with buttons to add, delete and move rows. The cells of the delegated columns
 * always have an open editor, also those of rows added later.
 */
class PropertiesViewBase : public QWidget
{
    Q_OBJECT
public:
    explicit PropertiesViewBase(const QList<int> &delegatedColumns, QWidget *parent = nullptr);
    ~PropertiesViewBase() override;

    // The model is not owned and must outlive its use here.
    virtual void setModel(shared::PropertiesModelBase *model);
    QTableView *tableView() const;
    QPushButton *addButton() const;
    QPushButton *deleteButton() const;
    QPushButton *upButton() const;
    QPushButton *downButton() const;

protected:
    virtual void updateButtons() = 0;
    shared::PropertiesModelBase *model() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected Q_SLOTS:
    void on_btnAdd_clicked();
    void on_btnDel_clicked();
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void moveCurrentRowUp();
    void moveCurrentRowDown();
    void rowsInserted(const QModelIndex &parent, int first, int last);

private:
    void moveCurrentRows(int offset);
    QWidget *endEditor(bool first) const;
    void noteFocusedRow(const QModelIndex &parent, int first, int last);
    void restoreFocusedRow();

    std::unique_ptr<PropertiesViewBasePrivate> const d;
};

// The attributes tab: editors in the value column, and no buttons, so only values change.
class AttributesView : public PropertiesViewBase
{
    Q_OBJECT
public:
    explicit AttributesView(QWidget *parent = nullptr);

protected:
    void updateButtons() override;
};

} // namespace shared
