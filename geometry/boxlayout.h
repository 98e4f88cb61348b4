#pragma once

#include <QRectF>

#include <memory>

namespace topohelp {
namespace geom {

struct BoxLayoutPrivate;

/*!
  Places boxes nested in boxes, without a scene: rectangles in, rectangles out.

  Per parent, in the order the boxes were added (a file's order), in two passes. First, a box
  keeps its rectangle exactly when it lies inside its parent shrunk by the margin and keeps the
  margin from every box kept before it. Then every other box goes to the free place (inside the
  parent shrunk by the margin, the margin from every box kept or placed) whose top-left is
  nearest its stored one, or, without a stored rectangle, to the place found by stepping from the
  parent's inner top-left: right past the first box met while there is room, else below it and
  back to the left. Top-level boxes do the same among themselves within the area the kept ones
  take.

  A box's size is known before its parent's: a parent without a rectangle is sized to hold what
  it holds, at least the default size. A parent without a free place grows down by the least
  amount that frees one, and right only where the box is wider than its inside; a box never goes
  outside its parent nor onto a sibling. A kept parent that grew stays where it stands unless it
  now meets a kept sibling; only then is it placed again, with its content.
 */
class BoxLayout
{
public:
    static constexpr qreal kMargin = 22.0;
    static constexpr qreal kDefaultWidth = 200.0;
    static constexpr qreal kDefaultHeight = 80.0;

    BoxLayout();
    ~BoxLayout();
    BoxLayout(const BoxLayout &) = delete;
    BoxLayout &operator=(const BoxLayout &) = delete;

    // A box to place, nested in parent (an index add() or addShown() gave, or -1 for the top
    // level), after the siblings added before it. stored: its stored rectangle, or an invalid one.
    int add(int parent, const QRectF &stored);
    // A box that already stands at shown: an obstacle to the others, which moves only where a
    // box placed in it makes it grow into a sibling or out of its parent.
    int addShown(int parent, const QRectF &shown);

    void layOut();

    // Where the box goes; valid after layOut().
    QRectF rect(int box) const;
    int count() const;

private:
    std::unique_ptr<BoxLayoutPrivate> d;
};

} // namespace geom
} // namespace topohelp
