#pragma once

#include <QBrush>
#include <QGraphicsTextItem>
#include <QPen>
#include <QStringList>
#include <QTextOption>

#include <memory>
#include <utility>

namespace shared {
namespace ui {

class TextItemPrivate;

/*!
 * The text label of the diagram items: edited in place after a double-click, typed characters
 * filtered through a validation pattern, invalid text on a red background, completions from a
 * word list, optional background and frame, and an explicit size that the owner may force.
 */
class TextItem : public QGraphicsTextItem
{
    Q_OBJECT
    Q_PROPERTY(bool textIsValid READ textIsValid NOTIFY textIsValidChanged)

public:
    explicit TextItem(QGraphicsItem *parent = nullptr);
    ~TextItem() override;

    QBrush background() const;
    void setBackground(const QBrush &brush);
    QPen framePen() const;
    void setFramePen(const QPen &pen);
    bool framed() const;
    void setFramed(bool framed);

    Qt::Alignment textAlignment() const;
    void setTextAlignment(Qt::Alignment alignment);
    void setTextWrapMode(QTextOption::WrapMode wrapMode);
    double textMargin() const;
    void setTextMargin(double margin);
    double idealWidth() const;

    bool isEditable() const;
    void setEditable(bool editable);
    // Editable and taking text-editor input, however that was switched on.
    bool isEditing() const;

    void enableEditMode();
    // Ends an edit that enableEditMode() began, once; does nothing otherwise.
    void disableEditMode();
    void selectText(bool select);

    QString inputValidationPattern() const;
    // An empty pattern means ".*".
    void setInputValidationPattern(const QString &pattern);
    bool textIsValid() const;

    // Not in force while either side is 0 or less: the item then takes its natural size.
    void setExplicitSize(const QSizeF &size);
    void setSendClickEvent(bool send);
    void setMultilineEnabled(bool enabled);
    bool isMultilineEnabled() const;

    // Completions that contain the typed text, case-insensitive, in a pop-up under the item.
    void updateCompleter(const QStringList &words);
    void removeCompleter();

    // Both positions clamped into the document's characters; (0, 0) without characters.
    std::pair<int, int> prepareSelectionRange(int start, int end) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    void edited(const QString &newText);
    void textChanged();
    void inputValidationPatternChanged(const QString &pattern);
    void clicked();
    void doubleClicked();
    void textIsValidChanged();
    void editingModeOff();

public Q_SLOTS:
    void updateCompleterText();

protected Q_SLOTS:
    virtual void onContentsChange(int position, int charsRemoved, int charsAdded);

protected:
    virtual bool validateInput(const QString &text) const;
    virtual bool validateText(const QString &text) const;

    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void checkTextValidity();
    void showCompleterPopup();

    std::unique_ptr<TextItemPrivate> const d;
};

} // namespace ui
} // namespace shared
