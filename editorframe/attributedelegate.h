#pragma once

#include "editorframe/errorindicatinglineedit.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVariant>

#include <type_traits>
#include <utility>

class QAbstractItemView;
class QPersistentModelIndex;

// std::pair<int, int> and std::pair<double, double> are variant types of their own (Qt
// declares std::pair), so a range can travel in a role.

namespace shared {

/*!
 * The delegate of the value column of an attribute table: an editor by the type of the row's
 * edit value (check box, spin boxes, validated line edit, combo box), filled from the row's value
 * and committing every change at once.
 */
class AttributeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit AttributeDelegate(QObject *parent = nullptr);

    // Null for an edit value of no known type.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // A value the model refuses is replaced in the editor by the stored one.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    virtual QString tokenNameFromIndex(const QModelIndex &index) const;

protected:
    // Escape shows the stored value again; Tab and Shift+Tab commit (or, for text the validator
    // refuses, show the stored value again) and move to the next or previous editor of the column
    // in row order; refused text is not kept when the focus leaves.
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void focusNeighbour(QAbstractItemView *view, const QString &name, int fromRow, int column, bool forward) const;
    // Once the editors a commit opens anew are there: the focus to the editor of the named row.
    void focusRow(QAbstractItemView *view, const QString &name, int column) const;
};

// Loads value into an editor made for the value type typeId (a QMetaType id), without
// committing it.
void setConfiguredEditorData(QWidget *editor, const QVariant &value, int typeId);

// Every change of the editor that the table commits at once reaches commitData(editor).
template<typename Editor>
void connectCommitData(Editor *editor, QAbstractItemDelegate *delegate)
{
    const auto commit = [editor, delegate] { Q_EMIT delegate->commitData(editor); };
    if constexpr (std::is_base_of<QCheckBox, Editor>::value) {
        QObject::connect(editor, &QCheckBox::stateChanged, delegate, commit);
    } else if constexpr (std::is_base_of<QComboBox, Editor>::value) {
        QObject::connect(editor, &QComboBox::currentTextChanged, delegate, commit);
    } else if constexpr (std::is_base_of<QSpinBox, Editor>::value) {
        QObject::connect(editor, &QSpinBox::editingFinished, delegate, commit);
    } else if constexpr (std::is_base_of<QDoubleSpinBox, Editor>::value) {
        QObject::connect(editor, &QDoubleSpinBox::editingFinished, delegate, commit);
    } else {
        static_assert(std::is_base_of<ErrorIndicatingLineEdit, Editor>::value, "no commit signal for this editor");
        QObject::connect(editor, &ErrorIndicatingLineEdit::editingFinished, delegate, commit);
    }
}

} // namespace shared
