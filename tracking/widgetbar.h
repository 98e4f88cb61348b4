#pragma once

#include <QScrollArea>

class QHBoxLayout;

namespace tracecommon {

// A one-line strip of widgets that scrolls sideways when they do not fit.
class WidgetBar : public QScrollArea
{
    Q_OBJECT

public:
    explicit WidgetBar(QWidget *parent = nullptr);

    // Appends \a widget at the right end; the strip's widget takes ownership. Remove a widget by
    // deleting it.
    void addWidget(QWidget *widget);

    // As high as the strip's widgets, plus the scroll bar while they do not fit in the width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int stripHeight() const;

    QHBoxLayout *m_layout = nullptr; // owned by the scrolled widget
};

} // namespace tracecommon
