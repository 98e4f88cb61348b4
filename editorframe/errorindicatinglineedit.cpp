#include "editorframe/errorindicatinglineedit.h"

#include <QBrush>
#include <QPalette>

#include <limits>

namespace shared {

ErrorIndicatingLineEdit::ErrorIndicatingLineEdit(QWidget *parent)
    : ErrorIndicatingLineEdit(QString(), parent)
{
}

ErrorIndicatingLineEdit::ErrorIndicatingLineEdit(const QString &text, QWidget *parent)
    : QLineEdit(parent)
{
    // A value is never cut: the default maximum length is 32,767 characters.
    setMaxLength(std::numeric_limits<int>::max());
    setText(text);
    connect(this, &QLineEdit::textChanged, this, &ErrorIndicatingLineEdit::updateErrorIndication);
}

void ErrorIndicatingLineEdit::updateErrorIndication()
{
    if (hasAcceptableInput()) {
        // Nothing resolved: the palette a new line edit here would get.
        setPalette(QPalette());
        return;
    }
    QPalette errorPalette = palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        errorPalette.setBrush(group, QPalette::Base, QBrush(ERROR_BACKGROUND_COLOR));
    }
    setPalette(errorPalette);
}

} // namespace shared
