/*
 * Holds the size, border width and colours of a square together with the pen and brush built from
 * them; a setter that sees a real change stores it and runs update(), so the pen and brush keep up
 * with the fields.
 */
#include "scene/drawrectinfo.h"

#include "scene/fuzzycompare.h"

#include <QtGlobal>

namespace shared {
namespace ui {

DrawRectInfo::DrawRectInfo()
    : DrawRectInfo(QSizeF(12, 12), 0.5, QColor(Qt::red), QColor::fromRgbF(0, 0, 0.5, 0.75))
{
}

DrawRectInfo::DrawRectInfo(const QSizeF &size, double borderWidth, const QColor &borderColor, const QColor &bodyColor)
    : m_rectSize(size)
    , m_borderWidth(borderWidth)
    , m_borderColor(borderColor)
    , m_bodyColor(bodyColor)
{
    update();
}

void DrawRectInfo::setRectSize(const QSizeF &size)
{
    if (sameSize(m_rectSize, size)) {
        return;
    }
    m_rectSize = size;
    update();
}

void DrawRectInfo::setBorderWidth(double width)
{
    // qFuzzyCompare is relative and finds nothing but zero equal to zero, so 1 is added to both
    // sides: 0 and 1e-13 then count as equal, 0 and 0.5 do not.
    if (qFuzzyCompare(1 + m_borderWidth, 1 + width)) {
        return;
    }
    m_borderWidth = width;
    update();
}

void DrawRectInfo::setBorderColor(const QColor &color)
{
    if (m_borderColor == color) {
        return;
    }
    m_borderColor = color;
    update();
}

void DrawRectInfo::setBodyColor(const QColor &color)
{
    if (m_bodyColor == color) {
        return;
    }
    m_bodyColor = color;
    update();
}

void DrawRectInfo::update()
{
    // Just colour and width are set, so the pen keeps its default style.
    m_border.setColor(m_borderColor);
    m_border.setWidthF(m_borderWidth);
    m_body = QBrush(m_bodyColor, Qt::SolidPattern);
}

bool DrawRectInfo::operator==(const DrawRectInfo &other) const
{
    return sameSize(m_rectSize, other.m_rectSize) && qFuzzyCompare(1 + m_borderWidth, 1 + other.m_borderWidth)
            && m_borderColor == other.m_borderColor && m_bodyColor == other.m_bodyColor && m_border == other.m_border
            && m_body == other.m_body;
}

} // namespace ui
} // namespace shared
