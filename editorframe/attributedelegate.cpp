#include "editorframe/attributedelegate.h"

#include "editorframe/propertieslistmodel.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace shared {

namespace {

int editValueType(const QModelIndex &index)
{
    const QVariant editValue = index.data(PropertiesListModel::PropertyEditValueRole);
    return editValue.isValid() ? editValue.userType() : QMetaType::UnknownType;
}

// A range travels in the validator role as a pair of the spin box's value type.
template<typename SpinBox, typename Value>
SpinBox *createSpinBox(QWidget *parent, const QVariant &validator, QAbstractItemDelegate *delegate)
{
    auto spinBox = new SpinBox(parent);
    if (!validator.isNull() && validator.userType() == qMetaTypeId<std::pair<Value, Value>>()) {
        const auto range = validator.value<std::pair<Value, Value>>();
        spinBox->setRange(range.first, range.second);
    }
    connectCommitData(spinBox, delegate);
    return spinBox;
}

} // namespace

AttributeDelegate::AttributeDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *AttributeDelegate::createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid() || !index.model()) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    const QString name = tokenNameFromIndex(index);
    const QVariant validator = index.data(PropertiesListModel::PropertyValidatorRole);
    const QVariant editValue = index.data(PropertiesListModel::PropertyEditValueRole);
    auto *self = const_cast<AttributeDelegate *>(this);

    QWidget *editor = nullptr;
    switch (editValue.isValid() ? editValue.userType() : QMetaType::UnknownType) {
    case QMetaType::Bool: {
        auto checkBox = new QCheckBox(parent);
        connectCommitData(checkBox, self);
        editor = checkBox;
        break;
    }
    case QMetaType::Int:
        editor = createSpinBox<QSpinBox, int>(parent, validator, self);
        break;
    case QMetaType::Double:
        editor = createSpinBox<QDoubleSpinBox, double>(parent, validator, self);
        break;
    case QMetaType::QString: {
        auto lineEdit = new ErrorIndicatingLineEdit(parent);
        const QString pattern =
                !validator.isNull() && validator.canConvert<QString>() ? validator.toString() : QString();
        // An empty expression accepts every text.
        lineEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), lineEdit));
        connectCommitData(lineEdit, self);
        // Only the name keeps its text selected when the editor takes the focus.
        QTimer::singleShot(0, lineEdit, [lineEdit, name] {
            if (name.compare(QLatin1String("name"), Qt::CaseInsensitive) != 0) {
                lineEdit->deselect();
            }
        });
        editor = lineEdit;
        break;
    }
    case QMetaType::QStringList: {
        auto comboBox = new QComboBox(parent);
        comboBox->addItems(editValue.toStringList());
        connectCommitData(comboBox, self);
        editor = comboBox;
        break;
    }
    default:
        return nullptr;
    }

    editor->setFocusPolicy(Qt::StrongFocus);
    editor->setEnabled(index.flags().testFlag(Qt::ItemIsEnabled));
    return editor;
}

void AttributeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (!index.isValid() || !index.model()) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    setConfiguredEditorData(editor, index.data(PropertiesListModel::PropertyDataRole), editValueType(index));
}

void AttributeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const int type = editValueType(index);
    QVariant value;
    switch (type) {
    case QMetaType::Bool:
        if (auto checkBox = qobject_cast<QCheckBox *>(editor)) {
            value = checkBox->isChecked();
        }
        break;
    case QMetaType::Int:
        if (auto spinBox = qobject_cast<QSpinBox *>(editor)) {
            spinBox->interpretText();
            value = spinBox->value();
        }
        break;
    case QMetaType::Double:
        if (auto spinBox = qobject_cast<QDoubleSpinBox *>(editor)) {
            spinBox->interpretText();
            value = spinBox->value();
        }
        break;
    case QMetaType::QString:
        if (auto lineEdit = qobject_cast<QLineEdit *>(editor)) {
            value = lineEdit->text();
        }
        break;
    case QMetaType::QStringList:
        if (auto comboBox = qobject_cast<QComboBox *>(editor)) {
            value = comboBox->currentText();
        }
        break;
    default:
        break;
    }

    if (!value.isValid()) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (!model->setData(index, value, PropertiesListModel::PropertyDataRole)) {
        setConfiguredEditorData(editor, index.data(PropertiesListModel::PropertyDataRole), type);
    }
}

QString AttributeDelegate::tokenNameFromIndex(const QModelIndex &index) const
{
    return PropertiesListModel::tokenNameFromIndex(index);
}

void setConfiguredEditorData(QWidget *editor, const QVariant &value, int typeId)
{
    if (!editor || typeId == QMetaType::UnknownType) {
        return;
    }
    // Loading never commits.
    const bool wasBlocked = editor->blockSignals(true);
    switch (typeId) {
    case QMetaType::Bool:
        if (auto checkBox = qobject_cast<QCheckBox *>(editor)) {
            checkBox->setChecked(value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        }
        break;
    case QMetaType::Int:
        if (auto spinBox = qobject_cast<QSpinBox *>(editor)) {
            spinBox->setValue(value.toInt());
        }
        break;
    case QMetaType::Double:
        if (auto spinBox = qobject_cast<QDoubleSpinBox *>(editor)) {
            spinBox->setValue(value.toDouble());
        }
        break;
    case QMetaType::QString:
        if (auto lineEdit = qobject_cast<QLineEdit *>(editor)) {
            lineEdit->setText(value.toString());
        }
        break;
    case QMetaType::QStringList:
        if (auto comboBox = qobject_cast<QComboBox *>(editor)) {
            comboBox->setCurrentText(value.toString());
        }
        break;
    default:
        break;
    }
    editor->blockSignals(wasBlocked);
}

} // namespace shared
