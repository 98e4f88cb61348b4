#include "tracking/widgetbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>

namespace tracecommon {

WidgetBar::WidgetBar(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("tracecommon__WidgetBar"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
    setLineWidth(1);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *strip = new QWidget; // handed to the scroll area below
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_layout = new QHBoxLayout(strip);
    const QMargins layoutMargins = m_layout->contentsMargins();
    m_layout->setContentsMargins(layoutMargins.left(), 0, layoutMargins.right(), 0);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    strip->setContentsMargins(layoutMargins.left(), 0, layoutMargins.right(), 0);
    const QMargins barMargins = contentsMargins();
    setContentsMargins(barMargins.left(), 1, barMargins.right(), 1);
    setWidget(strip);
    strip->installEventFilter(this);
}

void WidgetBar::addWidget(QWidget *widget)
{
    m_layout->addWidget(widget);
    updateGeometry();
}

int WidgetBar::stripHeight() const
{
    const QMargins margins = contentsMargins();
    const int frame = 2 * frameWidth();
    const QSize content = widget()->sizeHint();
    int height = content.height() + margins.top() + margins.bottom() + frame;
    if (content.width() > width() - margins.left() - margins.right() - frame) {
        height += horizontalScrollBar()->sizeHint().height();
    }
    return height;
}

// QAbstractScrollArea's own hints keep room for both scroll bars and ignore the strip.
QSize WidgetBar::sizeHint() const
{
    return QSize(QScrollArea::sizeHint().width(), stripHeight());
}

QSize WidgetBar::minimumSizeHint() const
{
    return QSize(QScrollArea::minimumSizeHint().width(), stripHeight());
}

bool WidgetBar::eventFilter(QObject *watched, QEvent *event)
{
    // A widget added while the bar is shown appears only later, and the strip grows with it:
    // the bar must grow too, or the strip is cut off.
    if (watched == widget() && event->type() == QEvent::Resize) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

void WidgetBar::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Whether the scroll bar is needed depends on the width.
    updateGeometry();
}

} // namespace tracecommon
