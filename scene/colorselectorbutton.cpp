/*
 * Shows a colour as the button's icon and opens a colour dialog on a click; a valid pick goes
 * through setColor(), which redraws the icon and emits colorChanged().
 */
#include "scene/colorselectorbutton.h"

#include <QColorDialog>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

namespace shared {

namespace {
const QSize kIconSize(48, 48);
}

ColorSelectorButton::ColorSelectorButton(QWidget *parent)
    : QToolButton(parent)
{
    connect(this, &QToolButton::clicked, this, &ColorSelectorButton::onClicked);
}

ColorSelectorButton::~ColorSelectorButton() = default;

QColor ColorSelectorButton::color() const
{
    return m_color;
}

void ColorSelectorButton::setColor(const QColor &color, AcceptPolicy policy)
{
    if (policy == AcceptValidOnly && !color.isValid()) {
        return;
    }
    // Also ends the round trip when a slot of colorChanged() sets the same colour again.
    if (color == m_color) {
        return;
    }

    m_color = color;
    QPixmap pixmap(kIconSize);
    pixmap.fill(m_color);
    setIcon(QIcon(pixmap));
    Q_EMIT colorChanged(m_color);
}

void ColorSelectorButton::setDialogRunner(const DialogRunner &runner)
{
    m_dialogRunner = runner;
}

void ColorSelectorButton::onClicked()
{
    // A parented dialog on the stack could be deleted twice if the button went away while the
    // dialog ran, hence the guard.
    QPointer<QColorDialog> dialog = new QColorDialog(m_color, this);
    dialog->setWindowTitle(tr("Select the color"));
    dialog->setOption(QColorDialog::ShowAlphaChannel);
    const int result = m_dialogRunner ? m_dialogRunner(dialog) : dialog->exec();
    // The guard is null when the dialog was destroyed while it ran, possibly together with this
    // button, so no member may be touched.
    if (!dialog) {
        return;
    }
    // An invalid colour stands for a cancelled dialog.
    const QColor picked = result == QDialog::Accepted ? dialog->currentColor() : QColor();
    delete dialog;
    if (picked.isValid()) {
        setColor(picked, AcceptAny);
    }
}

} // namespace shared
