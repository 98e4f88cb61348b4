#pragma once

#include <QMetaType>
#include <QObject>

namespace shared {

// The drawing-style enumerations whose key names are written to colour-scheme files and style
// properties; the rest of the colour handling lives with the diagram scene.
class ColorHandler
{
    Q_GADGET

public:
    enum FillType : int
    {
        None = -1,
        Color = 0,
        GradientVertical = 1,
        GradientHorizontal = 2,
    };
    Q_ENUM(FillType)

    // Combinations of Qt::AlignmentFlag values. A fixed type, so that -1 (no key) is a value.
    enum Alignment : int
    {
        Default = 0,
        Left = 129,
        TopLeft = 33,
        Top = 36,
        TopRight = 34,
        Right = 130,
        BottomRight = 66,
        Bottom = 68,
        BottomLeft = 65,
        Center = 132,
    };
    Q_ENUM(Alignment)
};

} // namespace shared
