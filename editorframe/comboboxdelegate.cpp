/*
 * Edits cells through a combo box that asks for a commit at each change of its text, not when
 * editing ends. createEditor fills and connects the box, setEditorData makes the cell's display
 * text its current entry, and setModelData stores the current text under the edit role. An invalid
 * index goes to the base class when an editor is created or loaded.
 */
#include "editorframe/comboboxdelegate.h"

#include "editorframe/comboboxvalue.h"
#include "entitycore/wheelguard.h"

#include <QComboBox>

namespace shared {

ComboBoxDelegate::ComboBoxDelegate(const QStringList &choices, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_choices(choices)
{
}

QWidget *ComboBoxDelegate::createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid()) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto comboBox = new QComboBox(parent);
    comboBox->addItems(m_choices);
    comboBox->setFocusPolicy(Qt::StrongFocus);
    comboBox->setEnabled(index.flags().testFlag(Qt::ItemIsEnabled));
    WheelGuard::guard(comboBox);
    auto *self = const_cast<ComboBoxDelegate *>(this);
    // Connected after the choices are added: the first item put into an empty box becomes current,
    // and that change would otherwise commit it.
    connect(comboBox, &QComboBox::currentTextChanged, self, [self, comboBox] { Q_EMIT self->commitData(comboBox); });
    return comboBox;
}

void ComboBoxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!index.isValid()) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    if (auto comboBox = qobject_cast<QComboBox *>(editor)) {
        showComboBoxValue(comboBox, index.data(Qt::DisplayRole).toString());
    }
}

void ComboBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto comboBox = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, comboBox->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace shared
