#include "editorframe/attributedelegate.h"

#include "editorframe/comboboxvalue.h"
#include "editorframe/propertieslistmodel.h"

#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace shared {

namespace {

int editValueType(const QModelIndex &index)
{
    const QVariant editValue = index.data(PropertiesListModel::PropertyEditValueRole);
    return editValue.isValid() ? editValue.userType() : QMetaType::UnknownType;
}

// The value an editor was last loaded with: focus loss ends editing whether or not the user
// changed anything, and only a change may reach the model.
const char kLoadedValue[] = "loadedValue";

/*
 * Shows every double as it is stored: as many decimals as a double can need, written in the
 * shortest form that reads back to the same value.
 */
class ExactDoubleSpinBox : public QDoubleSpinBox
{
public:
    explicit ExactDoubleSpinBox(QWidget *parent)
        : QDoubleSpinBox(parent)
    {
        setDecimals(std::numeric_limits<double>::max_exponent10 + std::numeric_limits<double>::digits10);
    }

    QString textFromValue(double value) const override
    {
        QString text = locale().toString(value, 'f', QLocale::FloatingPointShortest);
        if (!isGroupSeparatorShown()) {
            text.remove(locale().groupSeparator());
        }
        return text;
    }
};

/*
 * The value type's whole range unless the validator role carries a range, as a pair of the
 * spin box's value type. A stored value outside a given range widens it when it is loaded.
 */
template<typename SpinBox, typename Value>
SpinBox *createSpinBox(QWidget *parent, const QVariant &validator, QAbstractItemDelegate *delegate)
{
    auto spinBox = new SpinBox(parent);
    spinBox->setRange(std::numeric_limits<Value>::lowest(), std::numeric_limits<Value>::max());
    if (!validator.isNull() && validator.userType() == qMetaTypeId<std::pair<Value, Value>>()) {
        const auto range = validator.value<std::pair<Value, Value>>();
        spinBox->setRange(range.first, range.second);
    }
    connectCommitData(spinBox, delegate);
    return spinBox;
}

template<typename SpinBox, typename Value>
void loadSpinBox(SpinBox *spinBox, Value value)
{
    spinBox->setRange(std::min(spinBox->minimum(), value), std::max(spinBox->maximum(), value));
    spinBox->setValue(value);
    spinBox->setProperty(kLoadedValue, spinBox->value());
}

// Whether the spin box holds another value than it was loaded with.
template<typename SpinBox>
bool changedSinceLoaded(SpinBox *spinBox)
{
    spinBox->interpretText();
    const QVariant loaded = spinBox->property(kLoadedValue);
    return !loaded.isValid() || loaded != QVariant(spinBox->value());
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
        editor = createSpinBox<ExactDoubleSpinBox, double>(parent, validator, self);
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
            if (!changedSinceLoaded(spinBox)) {
                return;
            }
            value = spinBox->value();
        }
        break;
    case QMetaType::Double:
        if (auto spinBox = qobject_cast<QDoubleSpinBox *>(editor)) {
            if (!changedSinceLoaded(spinBox)) {
                return;
            }
            value = spinBox->value();
        }
        break;
    case QMetaType::QString:
        if (auto lineEdit = qobject_cast<QLineEdit *>(editor)) {
            if (lineEdit->property(kLoadedValue) == QVariant(lineEdit->text())) {
                return;
            }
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
            loadSpinBox(spinBox, value.toInt());
        }
        break;
    case QMetaType::Double:
        if (auto spinBox = qobject_cast<QDoubleSpinBox *>(editor)) {
            loadSpinBox(spinBox, value.toDouble());
        }
        break;
    case QMetaType::QString:
        if (auto lineEdit = qobject_cast<QLineEdit *>(editor)) {
            lineEdit->setText(value.toString());
            lineEdit->setProperty(kLoadedValue, lineEdit->text());
        }
        break;
    case QMetaType::QStringList:
        if (auto comboBox = qobject_cast<QComboBox *>(editor)) {
            showComboBoxValue(comboBox, value.toString());
        }
        break;
    default:
        break;
    }
    editor->blockSignals(wasBlocked);
}

} // namespace shared
