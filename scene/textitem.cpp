/*
 * Shows a text in a scene, with optional background, frame and fixed size, and lets the user edit
 * it in place. An edit runs from enableEditMode(), which remembers the text, to disableEditMode(),
 * which reports the new text or puts the old one back; Return, Escape and loss of focus all lead
 * there. Every change of the document passes through onContentsChange(), which removes characters
 * the input pattern refuses and then checks the text as a whole. The optional completer follows
 * textChanged(), which key presses and a restored text emit.
 */
#include "scene/textitem.h"

#include "scene/fuzzycompare.h"

#include "entitycore/documenttext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextDocument>
#include <QtDebug>

namespace shared {
namespace ui {

namespace {
const QString kAnyText = QStringLiteral(".*");
// Bounds the loop in enableEditMode(), so that a scene that does not become active cannot hang the
// program.
constexpr int kSceneActivationAttempts = 100;
const QColor kInvalidTextBackground(255, 128, 128);

// The text as shown, line breaks within a paragraph as line feeds too: toPlainText() would
// also turn every non-breaking space into a plain one.
QString shownText(const QTextDocument *document)
{
    return shared::documentText(document).replace(QChar::LineSeparator, QLatin1Char('\n'));
}
} // namespace

class TextItemPrivate
{
public:
    QBrush background = QBrush(Qt::white, Qt::SolidPattern);
    QPen framePen;
    bool framed = false;
    bool editable = false;
    QString textBeforeEditing;
    // Tested against each added character by itself, not against the whole text: a pattern that
    // demands two characters would refuse everything typed.
    QRegularExpression inputPattern = QRegularExpression(kAnyText);
    // A width or height of zero or less means that no size is set, and boundingRect() then follows
    // the text.
    QSizeF explicitSize = QSizeF(-1, -1);
    bool sendClickEvent = false;
    // True while disableEditMode() runs. Its signals may reach code that takes the focus away, and
    // the focusOutEvent() this causes would otherwise end the same edit again.
    bool endingEdit = false;
    // From enableEditMode() to the end of the first disableEditMode(): the edit whose end
    // signals come once.
    bool editInProgress = false;
    bool textIsValid = true;
    QPointer<QCompleter> completer; // object child
    bool multilineEnabled = false;
};

TextItem::TextItem(QGraphicsItem *parent)
    : QGraphicsTextItem(parent)
    , d(std::make_unique<TextItemPrivate>())
{
    setTextAlignment(Qt::AlignCenter);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setInputValidationPattern(QString());
    // This watches the document the item has now. If another one were set, its changes would go
    // unfiltered until it is connected as well.
    connect(document(), &QTextDocument::contentsChange, this, &TextItem::onContentsChange);
    connect(this, &TextItem::textChanged, this, &TextItem::updateCompleterText);
}

TextItem::~TextItem() = default;

QBrush TextItem::background() const
{
    return d->background;
}

void TextItem::setBackground(const QBrush &brush)
{
    d->background = brush;
    update();
}

QPen TextItem::framePen() const
{
    return d->framePen;
}

void TextItem::setFramePen(const QPen &pen)
{
    d->framePen = pen;
    update();
}

bool TextItem::framed() const
{
    return d->framed;
}

void TextItem::setFramed(bool framed)
{
    if (d->framed == framed) {
        return;
    }
    d->framed = framed;
    update();
}

Qt::Alignment TextItem::textAlignment() const
{
    return document()->defaultTextOption().alignment();
}

void TextItem::setTextAlignment(Qt::Alignment alignment)
{
    // The option is a copy: changing it and writing it back keeps its other settings, such as the
    // wrap mode.
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
}

void TextItem::setTextWrapMode(QTextOption::WrapMode wrapMode)
{
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(wrapMode);
    document()->setDefaultTextOption(option);
}

double TextItem::textMargin() const
{
    return document()->documentMargin();
}

void TextItem::setTextMargin(double margin)
{
    document()->setDocumentMargin(margin);
}

double TextItem::idealWidth() const
{
    return document()->idealWidth();
}

bool TextItem::isEditable() const
{
    return d->editable;
}

// Does not end a running edit: disableEditMode() goes by editInProgress and can still finish it
// after this is set to false.
void TextItem::setEditable(bool editable)
{
    d->editable = editable;
}

bool TextItem::isEditing() const
{
    return d->editable && (textInteractionFlags() & Qt::TextEditorInteraction);
}

void TextItem::enableEditMode()
{
    if (!d->editable) {
        return;
    }
    d->textBeforeEditing = shownText(document());
    d->editInProgress = true;
    selectText(true);
    setTextInteractionFlags(textInteractionFlags() | Qt::TextEditorInteraction);

    // An item gets the keyboard focus only in an active scene, so the scene is told that its
    // window was activated before setFocus(). sendEvent() delivers at once, which lets the loop
    // test isActive() after each try.
    if (QGraphicsScene *itemScene = scene()) {
        for (int i = 0; i < kSceneActivationAttempts && !itemScene->isActive(); ++i) {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(itemScene, &activate);
        }
    }
    setFocus(Qt::OtherFocusReason);
}

// Ends the edit in one of three ways. An unchanged valid text is left without a signal, a changed
// one that is valid and not empty is announced by edited(), and an empty or invalid one is
// replaced by the text from before. Clearing "Pump" thus brings "Pump" back and emits
// textChanged() but not edited(). Without an edit in progress the call does nothing, so callers
// need not check.
void TextItem::disableEditMode()
{
    if (!d->editInProgress || d->endingEdit) {
        return;
    }
    d->endingEdit = true;

    const QString text = shownText(document());
    if (text == d->textBeforeEditing && d->textIsValid) {
        // unchanged
    } else if (!text.isEmpty() && d->textIsValid) {
        Q_EMIT edited(text);
    } else {
        setPlainText(d->textBeforeEditing);
        setTextWidth(idealWidth());
        adjustSize();
        Q_EMIT textChanged();
    }

    selectText(false);
    d->textBeforeEditing.clear();
    setTextInteractionFlags(textInteractionFlags() & ~Qt::TextEditorInteraction);
    // Both flags are reset before the signal, so that a handler of editingModeOff() can start a
    // new edit without having its state wiped here.
    d->endingEdit = false;
    d->editInProgress = false;
    Q_EMIT editingModeOff();
}

void TextItem::selectText(bool select)
{
    QTextCursor cursor = textCursor();
    if (select) {
        cursor.select(QTextCursor::Document);
    } else if (cursor.hasSelection()) {
        cursor.clearSelection();
    }
    setTextCursor(cursor);
}

QString TextItem::inputValidationPattern() const
{
    return d->inputPattern.pattern();
}

// An empty pattern stands for any text. The text already present is not filtered again; the new
// pattern applies to characters added from now on.
void TextItem::setInputValidationPattern(const QString &pattern)
{
    const QString effective = pattern.isEmpty() ? kAnyText : pattern;
    if (effective == d->inputPattern.pattern()) {
        return;
    }
    d->inputPattern.setPattern(effective);
    Q_EMIT inputValidationPatternChanged(effective);
}

bool TextItem::textIsValid() const
{
    return d->textIsValid;
}

void TextItem::setExplicitSize(const QSizeF &size)
{
    if (fuzzyEqual(size.width(), d->explicitSize.width()) && fuzzyEqual(size.height(), d->explicitSize.height())) {
        return;
    }
    // The scene must hear of the change while boundingRect() still returns the old size, so this
    // comes before the assignment.
    prepareGeometryChange();
    d->explicitSize = size;
    if (size.width() <= 0 || size.height() <= 0) {
        adjustSize();
    } else {
        // Only the width shapes the text; the height counts in boundingRect() alone. With 120 x 40
        // the lines wrap at 120 and the item covers 120 x 40, however many lines there are.
        setTextWidth(size.width());
    }
    update();
}

void TextItem::setSendClickEvent(bool send)
{
    d->sendClickEvent = send;
}

void TextItem::setMultilineEnabled(bool enabled)
{
    d->multilineEnabled = enabled;
}

bool TextItem::isMultilineEnabled() const
{
    return d->multilineEnabled;
}

void TextItem::updateCompleter(const QStringList &words)
{
    if (words.isEmpty()) {
        removeCompleter();
    }
    if (!d->completer) {
        auto *completer = new QCompleter(words, this);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        // Moving through the popup puts the highlighted word into the item. setPlainText() does
        // not emit textChanged(), so the completion prefix stays as typed and the list does not
        // shrink to that word.
        connect(completer, qOverload<const QString &>(&QCompleter::highlighted), this,
                [this](const QString &text) { setPlainText(text); });
        d->completer = completer;
    }
    if (auto *model = qobject_cast<QStringListModel *>(d->completer->model())) {
        // Setting the list resets the model, so the same words are not set again.
        if (model->stringList() != words) {
            model->setStringList(words);
        }
    }
    d->completer->setCompletionPrefix(toPlainText());

    QPoint popupPos;
    if (scene() && !scene()->views().isEmpty()) {
        QGraphicsView *view = scene()->views().first();
        d->completer->setWidget(view);
        // The popup opens at the item's lower left corner, taken from item to scene to the first
        // view's viewport to the screen.
        const QPointF sceneCorner = mapToScene(boundingRect().bottomLeft());
        popupPos = view->viewport()->mapToGlobal(view->mapFromScene(sceneCorner));
    }
    QAbstractItemView *popup = d->completer->popup();
    popup->move(popupPos);
    showCompleterPopup();
}

void TextItem::removeCompleter()
{
    if (d->completer) {
        d->completer->deleteLater();
    }
    // deleteLater() leaves the object alive until the event loop runs, so the QPointer would not
    // be null yet. Clearing it now keeps updateCompleterText() from showing the popup again.
    d->completer = nullptr;
}

void TextItem::updateCompleterText()
{
    if (!d->completer) {
        return;
    }
    d->completer->setCompletionPrefix(toPlainText());
    showCompleterPopup();
}

// Needs a completer: both callers make sure of it. The completion model holds only the words that
// match the current prefix, so no match hides the popup.
void TextItem::showCompleterPopup()
{
    if (d->completer->completionModel()->rowCount() > 0) {
        d->completer->popup()->show();
    } else {
        d->completer->popup()->hide();
    }
}

std::pair<int, int> TextItem::prepareSelectionRange(int start, int end) const
{
    const QTextDocument *doc = document();
    if (!doc || doc->characterCount() <= 0) {
        return { 0, 0 };
    }
    // characterCount() includes the closing separator, so the last cursor position is one less:
    // "abc" counts 4 and allows 0 to 3, which turns the range 1 to 9 into 1 to 3.
    const int last = doc->characterCount() - 1;
    return { qBound(0, start, last), qBound(0, end, last) };
}

QRectF TextItem::boundingRect() const
{
    if (d->explicitSize.width() > 0 && d->explicitSize.height() > 0) {
        return QRectF(QPointF(0, 0), d->explicitSize);
    }
    return QGraphicsTextItem::boundingRect();
}

void TextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // The saved state keeps the frame's pen and brush from reaching the base class, which draws
    // the text over the background.
    painter->save();
    painter->fillRect(boundingRect(), d->textIsValid ? d->background : QBrush(kInvalidTextBackground));
    if (d->framed) {
        painter->setPen(d->framePen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(boundingRect());
    }
    painter->restore();
    QGraphicsTextItem::paint(painter, option, widget);
}

// Sorts the added characters into those the pattern allows and those it refuses, and if there are
// refused ones replaces the whole added range by the allowed ones. With the pattern "[0-9]",
// pasting "1a2" leaves "12". The replacement is itself a change and brings a further call, which
// ends the matter because the characters kept pass again. A change that only removes text needs no
// filtering, just the validity check.
void TextItem::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved)
    if (charsAdded <= 0) {
        checkTextValidity();
        return;
    }

    const QTextDocument *doc = document();
    // Inclusive: three characters added at position 5 are 5, 6 and 7.
    const int last = position + charsAdded - 1;
    // The document's own closing separator is reported with a change that reaches the end; a
    // separator before it is a line break that was typed or pasted.
    const int closingSeparator = doc->characterCount() - 1;
    QString added;
    QString kept;
    bool rejected = false;
    for (int i = position; i <= last; ++i) {
        const QChar ch = doc->characterAt(i);
        if (ch == QChar::ParagraphSeparator && i == last && i == closingSeparator) {
            break;
        }
        // A character outside the Basic Multilingual Plane is checked whole, as its two halves.
        QString character(ch);
        if (ch.isHighSurrogate() && i < last && doc->characterAt(i + 1).isLowSurrogate()) {
            character.append(doc->characterAt(++i));
        }
        added.append(character);
        if (validateInput(character)) {
            kept.append(character);
        } else {
            rejected = true;
            qWarning().noquote() << QStringLiteral("Invalid characted '%1' [%2] at #%3 filtered out in '%4'")
                                            .arg(character)
                                            .arg(character.toUcs4().value(0))
                                            .arg(i - character.size() + 2)
                                            .arg(added);
        }
    }
    if (!rejected) {
        checkTextValidity();
        return;
    }

    QTextCursor cursor = textCursor();
    if (cursor.isNull() || cursor.document() != document()) {
        cursor = QTextCursor(document());
    }
    cursor.clearSelection();
    // The reported range may include the closing separator, which a cursor cannot pass; for "1a2"
    // added at 0 with a count of 4, the end is cut back to 3.
    const auto range = prepareSelectionRange(position, position + charsAdded);
    // One undo step with the edit that brought the characters: undoing the filtering alone
    // would bring them back, to be filtered again, and the edit could never be undone.
    cursor.joinPreviousEditBlock();
    cursor.setPosition(range.first);
    cursor.setPosition(range.second, QTextCursor::KeepAnchor);
    cursor.insertText(kept);
    cursor.endEditBlock();
    {
        const QSignalBlocker blocker(document());
        setTextCursor(cursor);
    }
    checkTextValidity();
}

bool TextItem::validateInput(const QString &text) const
{
    if (d->inputPattern.pattern().isEmpty() || text.isEmpty() || !d->inputPattern.isValid()) {
        return false;
    }
    const QRegularExpressionMatch match = d->inputPattern.match(text);
    // The pattern is not anchored, so a match may cover just a part: "[0-9]" finds "1" in "a1".
    // Comparing the match with the text demands that it covers all of it. An invalid pattern
    // refuses every character.
    return match.hasMatch() && match.captured(0) == text;
}

bool TextItem::validateText(const QString &text) const
{
    Q_UNUSED(text)
    return true;
}

void TextItem::checkTextValidity()
{
    const bool valid = validateText(shownText(document()));
    // The signal marks a change of state, not each check. The stored result also picks the
    // background in paint() and decides in disableEditMode() whether the text may be kept.
    if (valid == d->textIsValid) {
        return;
    }
    d->textIsValid = valid;
    Q_EMIT textIsValidChanged();
}

void TextItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsTextItem::mousePressEvent(event);
    if (d->sendClickEvent) {
        Q_EMIT clicked();
        // Set after the base class, which may have ignored the press; an accepted press also makes
        // the item receive the release.
        event->accept();
    }
}

void TextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // Done first, so that the base class handles the event with the text already open for editing.
    // An item that is not editable skips this but still emits doubleClicked().
    enableEditMode();
    QGraphicsTextItem::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

void TextItem::keyPressEvent(QKeyEvent *event)
{
    if (isEditing()) {
        const bool isReturn = event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier;
        const bool isEnter = event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier;
        // The modifiers are compared exactly, so Shift+Return does not end the edit but goes on to
        // the base class.
        if ((isReturn || isEnter) && !d->multilineEnabled) {
            event->accept();
            // The edit ends before the focus goes: the focusOutEvent() that clearFocus() causes
            // then finds no edit in progress, and the end signals come once.
            disableEditMode();
            clearFocus();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            // With the old text back first, disableEditMode() finds nothing changed and does not
            // emit edited(). The document's signals are blocked so that the restored text does not
            // go through the filter. Outside an edit the remembered text is empty and must not be
            // put in.
            if (d->editInProgress && shownText(document()) != d->textBeforeEditing) {
                const QSignalBlocker blocker(document());
                setPlainText(d->textBeforeEditing);
            }
            event->accept();
            disableEditMode();
            clearFocus();
            return;
        }
    }

    {
        // A typed character that will be filtered out is one undo step with its filtering, as a
        // paste is: undo cannot bring it back only to have it filtered again.
        QTextCursor step(document());
        // Shortcuts (undo itself among them) carry control characters as their text.
        const bool filtered = isEditing() && !event->text().isEmpty()
                && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && !validateInput(event->text());
        if (filtered) {
            step.beginEditBlock();
        }
        QGraphicsTextItem::keyPressEvent(event);
        // The document reports its change when the outermost block closes, so onContentsChange()
        // filters the character here and not inside the base class call.
        if (filtered) {
            step.endEditBlock();
        }
    }
    if (d->explicitSize.width() >= 0 && d->explicitSize.height() >= 0) {
        adjustSize();
        prepareGeometryChange();
        // Taken from the base class because the item's own boundingRect() would return the old
        // explicit size. The fixed size thus follows the text as it is typed.
        d->explicitSize = QGraphicsTextItem::boundingRect().size();
    }
    // Emitted for each key passed to the base class, even one that only moves the cursor; it also
    // refreshes the completer.
    Q_EMIT textChanged();
}

void TextItem::focusOutEvent(QFocusEvent *event)
{
    // The completer goes first: disableEditMode() may restore the old text and emit textChanged(),
    // which would open the popup again on an item that has lost the focus.
    removeCompleter();
    disableEditMode();
    QGraphicsTextItem::focusOutEvent(event);
}

} // namespace ui
} // namespace shared
