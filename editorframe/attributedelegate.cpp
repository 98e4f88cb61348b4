#include "editorframe/attributedelegate.h"

#include "editorframe/comboboxvalue.h"
#include "editorframe/propertieslistmodel.h"

#include "entitycore/wheelguard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QPointer>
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
// The cell an editor belongs to, for the keys and focus changes the delegate handles itself.
const char kEditedIndex[] = "editedIndex";

// Shown as text and never edited: no editor of the table holds the whole 64-bit range.
bool isWideInteger(int typeId)
{
    return typeId == QMetaType::LongLong || typeId == QMetaType::ULongLong;
}

QPersistentModelIndex editedIndex(const QObject *editor)
{
    return editor->property(kEditedIndex).value<QPersistentModelIndex>();
}

// The focus is still in the editor (or in a part of it, such as a spin box's line edit).
bool focusWithin(const QWidget *editor)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == editor || editor->isAncestorOf(focus));
}

bool refusesInput(const QWidget *editor)
{
    auto lineEdit = qobject_cast<const QLineEdit *>(editor);
    return lineEdit && !lineEdit->isReadOnly() && !lineEdit->hasAcceptableInput();
}

QAbstractItemView *viewOf(const QWidget *editor)
{
    for (QWidget *parent = editor->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto view = qobject_cast<QAbstractItemView *>(parent)) {
            return view;
        }
    }
    return nullptr;
}

bool takesTabFocus(const QWidget *widget)
{
    return widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Past the last editor of the table (before the first): the widget after (before) the table.
void focusBesideView(QAbstractItemView *view, bool forward)
{
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QWidget *widget = view;
    while ((widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain()) != view) {
        if (widget->window() == view->window() && !view->isAncestorOf(widget) && widget->isVisible()
                && takesTabFocus(widget)) {
            widget->setFocus(reason);
            return;
        }
    }
    view->setFocus(reason);
}

/*
 * Takes numbers only in the form it shows them, without group separators: Qt's spin boxes drop
 * those from typed or pasted text, so that "0,25" was read as 25 where ',' groups digits.
 */
template<typename SpinBox>
class StrictSpinBox : public SpinBox
{
public:
    using SpinBox::SpinBox;

    QValidator::State validate(QString &input, int &pos) const override
    {
        const QString separator = this->locale().groupSeparator();
        if (!separator.isEmpty() && separator != this->locale().decimalPoint() && input.contains(separator)) {
            return QValidator::Invalid;
        }
        return SpinBox::validate(input, pos);
    }
};

/*
 * Shows every double as it is stored: as many decimals as a double can need, written in the
 * shortest form that reads back to the same value.
 */
class ExactDoubleSpinBox : public StrictSpinBox<QDoubleSpinBox>
{
public:
    explicit ExactDoubleSpinBox(QWidget *parent)
        : StrictSpinBox<QDoubleSpinBox>(parent)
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
    // Compared as numbers: Qt 5 compares doubles in variants fuzzily, and a small edit is an edit.
    return !loaded.isValid() || loaded.value<decltype(spinBox->value())>() != spinBox->value();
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
        editor = createSpinBox<StrictSpinBox<QSpinBox>, int>(parent, validator, self);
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
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        auto lineEdit = new ErrorIndicatingLineEdit(parent);
        lineEdit->setReadOnly(true);
        editor = lineEdit;
        break;
    }
    default:
        return nullptr;
    }

    editor->setFocusPolicy(Qt::StrongFocus);
    editor->setEnabled(index.flags().testFlag(Qt::ItemIsEnabled));
    editor->setProperty(kEditedIndex, QVariant::fromValue(QPersistentModelIndex(index)));
    WheelGuard::guard(editor);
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
    if (isWideInteger(type)) {
        return;
    }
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

bool AttributeDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto editor = qobject_cast<QWidget *>(object);
    const QPersistentModelIndex index = editor ? editedIndex(editor) : QPersistentModelIndex();
    if (!index.isValid()) {
        return QStyledItemDelegate::eventFilter(object, event);
    }

    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto keyEvent = static_cast<QKeyEvent *>(event);
        if (keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            break;
        }
        switch (keyEvent->key()) {
        case Qt::Key_Escape:
            // What was typed goes: the focus leaving next finds nothing to commit.
            setEditorData(editor, index);
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            QAbstractItemView *view = viewOf(editor);
            if (!view || !view->isPersistentEditorOpen(index)) {
                break;
            }
            // Taken before a commit rebuilds the table and the index goes.
            const QString name = tokenNameFromIndex(index);
            const int row = index.row();
            const int column = index.column();
            if (refusesInput(editor)) {
                setEditorData(editor, index);
            } else {
                Q_EMIT commitData(editor);
            }
            const bool forward = keyEvent->key() == Qt::Key_Tab && !(keyEvent->modifiers() & Qt::ShiftModifier);
            focusNeighbour(view, name, row, column, forward);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (refusesInput(editor)) {
                // Not committed; the key then goes on as it does after any other text (to the
                // dialog's default button), where the base delegate would swallow it.
                setEditorData(editor, index);
                return false;
            }
            break;
        default:
            break;
        }
        break;
    }
    case QEvent::FocusOut: {
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason || focusWithin(editor)) {
            break;
        }
        if (refusesInput(editor)) {
            setEditorData(editor, index);
        }
        // A commit shows the object anew, with new editors: the editor of another row that the
        // focus went to (a click into it) goes with the old ones, and what is typed next would be
        // lost. The focus follows to its row's new editor.
        QAbstractItemView *view = viewOf(editor);
        const QPointer<QWidget> next = QApplication::focusWidget();
        QString nextName;
        if (view && next && view->viewport()->isAncestorOf(next)) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex cell = view->model()->index(row, index.column());
                QWidget *cellEditor = view->indexWidget(cell);
                if (cellEditor && cellEditor != editor && (cellEditor == next || cellEditor->isAncestorOf(next))) {
                    nextName = tokenNameFromIndex(cell);
                    break;
                }
            }
        }
        const int column = index.column();
        const bool filtered = QStyledItemDelegate::eventFilter(object, event);
        if (!nextName.isEmpty() && next && QApplication::focusWidget() != next) {
            focusRow(view, nextName, column);
        }
        return filtered;
    }
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void AttributeDelegate::focusNeighbour(
        QAbstractItemView *view, const QString &name, int fromRow, int column, bool forward) const
{
    // A commit rebuilds the table and opens new editors once the event loop has run: look for the
    // neighbour after that, by the row's name, since the rows may have changed.
    QPointer<const AttributeDelegate> self(this);
    QMetaObject::invokeMethod(
            view,
            [self, view, name, fromRow, column, forward] {
                QAbstractItemModel *model = view->model();
                if (!self || !model) {
                    return;
                }
                // A row gone with the rebuild leaves its successor at its place.
                int row = forward ? fromRow - 1 : fromRow;
                for (int r = 0; r < model->rowCount(); ++r) {
                    if (self->tokenNameFromIndex(model->index(r, column)) == name) {
                        row = r;
                        break;
                    }
                }
                const int step = forward ? 1 : -1;
                for (row += step; row >= 0 && row < model->rowCount(); row += step) {
                    const QModelIndex cell = model->index(row, column);
                    QWidget *editor = view->indexWidget(cell);
                    if (editor && takesTabFocus(editor)) {
                        view->scrollTo(cell);
                        // Editors just opened, or scrolled in, are shown by the view's next layout.
                        view->doItemsLayout();
                        editor->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                        return;
                    }
                }
                focusBesideView(view, forward);
            },
            Qt::QueuedConnection);
}

void AttributeDelegate::focusRow(QAbstractItemView *view, const QString &name, int column) const
{
    QPointer<const AttributeDelegate> self(this);
    QMetaObject::invokeMethod(
            view,
            [self, view, name, column] {
                QAbstractItemModel *model = view->model();
                if (!self || !model) {
                    return;
                }
                for (int row = 0; row < model->rowCount(); ++row) {
                    const QModelIndex cell = model->index(row, column);
                    if (self->tokenNameFromIndex(cell) != name) {
                        continue;
                    }
                    if (QWidget *editor = view->indexWidget(cell); editor && takesTabFocus(editor)) {
                        view->doItemsLayout();
                        editor->setFocus(Qt::MouseFocusReason);
                    }
                    return;
                }
            },
            Qt::QueuedConnection);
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
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        if (auto lineEdit = qobject_cast<QLineEdit *>(editor)) {
            lineEdit->setText(value.toString());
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
