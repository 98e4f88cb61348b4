/*
 * A QPainter opened on the device gets its engine from paintEngine() and hands it each primitive.
 * The engine appends lines and texts to its lists in painting order and ignores paths and pixmaps,
 * and the device gives the lists out for reading. Nothing empties them, not even a second painter,
 * so separate recordings need separate devices.
 */
#pragma once

// A paint device that draws nothing and keeps the lines and texts painted on it, in the
// coordinates the painter was given, for checks of what a paint routine draws.

#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTextItem>

#include <memory>

namespace testsupport {

struct DrawnText {
    QPointF baseline;
    QString text;
};

class RecordingPaintEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating any, transformations among them.
    // Together with the empty updateState(), this leaves the coordinates as the paint routine gave
    // them.
    RecordingPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    // A false here would make QPainter::begin() fail, and nothing would be recorded.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    // Integer lines arrive here too: the base class converts them and calls this overload.
    void drawLines(const QLineF *drawn, int lineCount) override
    {
        for (int i = 0; i < lineCount; ++i) {
            lines.append(drawn[i]);
        }
    }
    void drawPath(const QPainterPath &) override { }
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override { texts.append({ p, textItem.text() }); }
    Type type() const override { return QPaintEngine::User; }

    QList<QLineF> lines;
    QList<DrawnText> texts;
};

class RecordingPaintDevice : public QPaintDevice
{
public:
    explicit RecordingPaintDevice(int width = 800, int height = 600)
        : m_width(width)
        , m_height(height)
    {
    }
    ~RecordingPaintDevice() override = default;

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<QLineF> &lines() const { return m_engine.lines; }
    const QList<DrawnText> &texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        // A fixed resolution keeps sizes in points independent of the screen: 12 points come to 16
        // pixels.
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this value by the same scale, so the device pixel ratio comes out as 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    int m_width;
    int m_height;
    // Mutable because paintEngine() is const in QPaintDevice yet must return an engine that can be
    // changed.
    mutable RecordingPaintEngine m_engine;
};

} // namespace testsupport
