#pragma once

#include <QGraphicsScene>

#include <memory>

namespace shared {
namespace ui {

class GraphicsSceneBasePrivate;

// The scene of the diagram editors: knows whether a gesture (a press held, from the press of a
// button or a double click until the release of that button) is underway.
class GraphicsSceneBase : public QGraphicsScene
{
    Q_OBJECT
    Q_PROPERTY(bool mousePressed READ mousePressed NOTIFY mousePressedChanged)

public:
    explicit GraphicsSceneBase(QObject *parent = nullptr);
    ~GraphicsSceneBase() override;

    bool mousePressed() const;
    void setMousePressed(bool mousePressed);

    // Sizes the item index for a diagram of that many objects (boxes, interfaces, connections).
    void fitIndexTo(int objects);

Q_SIGNALS:
    void mousePressedChanged(bool mousePressed);

protected:
    // Other buttons pressed or released during a gesture reach no item.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    // The topmost diagram item under the cursor with a tool tip of its own shows it.
    void helpEvent(QGraphicsSceneHelpEvent *event) override;

private:
    std::unique_ptr<GraphicsSceneBasePrivate> const d;
};

} // namespace ui
} // namespace shared
