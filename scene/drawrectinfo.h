#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QSizeF>

namespace shared {
namespace ui {

// How a small square (a grip point) is drawn; the pen and brush follow the plain fields.
class DrawRectInfo
{
public:
    // 12 x 12, border 0.5 red, body dark blue at 75 % opacity.
    DrawRectInfo();
    DrawRectInfo(const QSizeF &size, double borderWidth, const QColor &borderColor, const QColor &bodyColor);

    QSizeF rectSize() const { return m_rectSize; }
    double borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }
    QColor bodyColor() const { return m_bodyColor; }
    QPen border() const { return m_border; }
    QBrush body() const { return m_body; }

    // An equal value changes nothing.
    void setRectSize(const QSizeF &size);
    void setBorderWidth(double width);
    void setBorderColor(const QColor &color);
    void setBodyColor(const QColor &color);

    // Derives the pen and the brush again.
    void update();

    bool operator==(const DrawRectInfo &other) const;
    bool operator!=(const DrawRectInfo &other) const { return !(*this == other); }

private:
    QSizeF m_rectSize;
    double m_borderWidth = 0.0;
    QColor m_borderColor;
    QColor m_bodyColor;
    QPen m_border;
    QBrush m_body;
};

} // namespace ui
} // namespace shared
