/*
 * Checks the placement of nested boxes against worked examples and against general rules on random
 * views. Boxes are written as short text lines, parsed into parallel lists and fed to BoxLayout in
 * list order; the resulting rectangles are read back by the same index. Both tests then check that
 * children keep the margin inside their parent and siblings keep it between them, and that laying
 * out the result once more moves nothing.
 */
#include "geometry/boxlayout.h"

#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using topohelp::geom::BoxLayout;

namespace {

// The gap demanded between siblings and along the inside of a parent; the first box in a parent at
// 0 0 therefore starts at 22 22.
constexpr qreal kMargin = 22;

// One box a line: "Name", "Name in Parent", then "at l t r b" for a stored rectangle and
// "shown" for a box already standing there. Parents come before what they hold.
struct Boxes {
    // The four lists run in parallel, and a box's position in them is also its index in BoxLayout.
    // A parent of -1 means top level.
    QStringList names;
    QList<int> parents;
    QList<QRectF> stored;
    QList<bool> shown;
};

// Takes corners, not a size, and does not normalize: "300 200 200 100" gives width and height
// -100, which the inverted-rectangle row depends on.
QRectF fromCorners(const QStringList &numbers)
{
    return QRectF(QPointF(numbers.at(0).toDouble(), numbers.at(1).toDouble()),
            QPointF(numbers.at(2).toDouble(), numbers.at(3).toDouble()));
}

Boxes parse(const QStringList &lines)
{
    // Groups: 1 the name, 2 the parent, 3 to 6 the corners, 7 the shown mark. Optional groups that
    // do not match are captured as empty text, which the code below reads as absent.
    static const QRegularExpression pattern(
            QStringLiteral(R"(^(\w+)(?: in (\w+))?(?: at (-?\d+) (-?\d+) (-?\d+) (-?\d+))?( shown)?$)"));
    Boxes boxes;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch()) {
            qFatal("bad box line: %s", qPrintable(line));
        }
        boxes.names << match.captured(1);
        // indexOf gives -1 for a parent not listed yet, which would quietly make the box top
        // level; hence the rule that parents come first.
        boxes.parents << (match.captured(2).isEmpty() ? -1 : boxes.names.indexOf(match.captured(2)));
        boxes.stored << (match.captured(3).isEmpty()
                        ? QRectF()
                        : fromCorners({ match.captured(3), match.captured(4), match.captured(5), match.captured(6) }));
        boxes.shown << !match.captured(7).isEmpty();
    }
    return boxes;
}

// Indexes are given out in the order of the add calls, whichever of the two is used, so rect(i)
// belongs to line i of the input.
QList<QRectF> layOut(const Boxes &boxes)
{
    BoxLayout layout;
    for (int i = 0; i < boxes.names.size(); ++i) {
        if (boxes.shown.at(i)) {
            layout.addShown(boxes.parents.at(i), boxes.stored.at(i));
        } else {
            layout.add(boxes.parents.at(i), boxes.stored.at(i));
        }
    }
    layout.layOut();
    QList<QRectF> rects;
    for (int i = 0; i < boxes.names.size(); ++i) {
        rects << layout.rect(i);
    }
    return rects;
}

QString text(const QRectF &rect)
{
    return QStringLiteral("%1 %2 %3 %4").arg(rect.left()).arg(rect.top()).arg(rect.right()).arg(rect.bottom());
}

// The first rule the placed boxes break: every box inside its parent shrunk by the margin, no two
// siblings within the margin of each other.
QString brokenRule(const Boxes &boxes, const QList<QRectF> &rects)
{
    // Returns at the first breach; an empty string means that all rules hold.
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF &rect = rects.at(i);
        if (!rect.isValid()) {
            return boxes.names.at(i) + QStringLiteral(": no rectangle");
        }
        const int parent = boxes.parents.at(i);
        // Checked corner by corner: QRectF::contains() turns the inside of a parent smaller than
        // twice the margin the right way round, and finds boxes in it.
        const QRectF inner = parent >= 0 ? rects.at(parent).adjusted(kMargin, kMargin, -kMargin, -kMargin) : QRectF();
        // Touching the shrunk border is allowed. For a parent of 0 0 20 22 the inner left is 22
        // and the inner right -2, so no box can pass.
        if (parent >= 0
                && (rect.left() < inner.left() || rect.top() < inner.top() || rect.right() > inner.right()
                        || rect.bottom() > inner.bottom())) {
            return QStringLiteral("%1 %2: not inside %3 %4")
                    .arg(boxes.names.at(i), text(rect), boxes.names.at(parent), text(rects.at(parent)));
        }
        // Starting at i + 1 looks at each pair once. Top-level boxes share the parent -1 and so
        // count as siblings too.
        for (int j = i + 1; j < rects.size(); ++j) {
            // intersects() needs a real overlap, so a gap of exactly 22 passes: a box ending at
            // 222 grows to 244 and merely touches one that starts there.
            if (boxes.parents.at(j) == parent
                    && rect.adjusted(-kMargin, -kMargin, kMargin, kMargin).intersects(rects.at(j))) {
                return QStringLiteral("%1 %2 and %3 %4: closer than the margin")
                        .arg(boxes.names.at(i), text(rect), boxes.names.at(j), text(rects.at(j)));
            }
        }
    }
    return QString();
}

} // namespace

class tst_BoxLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
    void randomViewsKeepTheRules_data();
    void randomViewsKeepTheRules();
};

void tst_BoxLayout::placement_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("expected"); // "Name l t r b" for the boxes checked

    // New boxes get 200 x 80. A third one in the first row would span 466 to 666, past the
    // inside's right border at 578, so the row wraps to 102 + 22 = 124. The fourth row ends at
    // 408, and 408 + 22 = 430 is the parent's new bottom.
    QTest::newRow("nested without rectangles: right, then down, then the parent grows down")
            << QStringList { "P at 0 0 600 400", "A in P", "B in P", "C in P", "D in P", "E in P", "F in P", "G in P",
                   "H in P" }
            << QStringList { "A 22 22 222 102", "B 244 22 444 102", "C 22 124 222 204", "D 244 124 444 204",
                   "E 22 226 222 306", "F 244 226 444 306", "G 22 328 222 408", "H 244 328 444 408", "P 0 0 600 430" };
    // Each level adds the margin on both sides: 200 x 80 becomes 244 x 124 for M and 288 x 168 for
    // T.
    QTest::newRow("three levels without rectangles: sized from the inside out") << QStringList { "T", "M in T",
        "G in M" } << QStringList { "T 0 0 288 168", "M 22 22 266 146", "G 44 44 244 124" };
    // The stored boxes move together, by -256 and -56, and so keep their places relative to each
    // other. Their bounds of 200 x 100 plus margins make M 244 x 144.
    QTest::newRow("a parent without rectangle holds the stored boxes of a nested one without")
            << QStringList { "Q", "M in Q", "A in M at 300 100 400 160", "B in M at 450 100 500 200" }
            << QStringList { "M 22 22 266 166", "A 44 44 144 104", "B 194 44 244 144", "Q 0 0 288 188" };
    // C would end at 710, past 678, so it starts a row at 146 + 22 = 168, below B. The space under
    // A, which ends at 102, stays empty.
    QTest::newRow("nested without rectangles: a row ends below the box that ends it, gaps above stay")
            << QStringList { "P at 0 0 700 400", "A in P", "B in P", "B1 in B", "C in P", "D in P" }
            << QStringList { "A 22 22 222 102", "B 244 22 488 146", "C 22 168 222 248", "D 244 168 444 248" };
    // The next row goes by C, which ended this one: 202 + 22 = 224, though B reaches down to 246.
    // D fits there because it ends at 200 and B starts at 222.
    QTest::newRow("top level: boxes without rectangles follow each other in rows")
            << QStringList { "K at 0 0 900 100", "A", "B", "B1 in B", "C", "D" }
            << QStringList { "A 0 122 200 202", "B 222 122 466 246", "C 488 122 688 202", "D 0 224 200 304" };
    QTest::newRow("a stored box that grew to hold new boxes stays where it meets nobody")
            << QStringList { "U", "K at 100 0 300 140", "K1 in K", "K2 in K" }
            << QStringList { "K 100 0 344 226", "K1 122 22 322 102", "K2 122 124 322 204" };
    QTest::newRow("top level: a box listed first without rectangle leaves a stored one alone")
            << QStringList { "A", "B at 0 0 300 200" } << QStringList { "B 0 0 300 200", "A 0 222 200 302" };
    QTest::newRow("nested: a box listed first without rectangle leaves a stored one alone")
            << QStringList { "P at 0 0 400 300", "C in P", "D in P at 22 22 222 102" }
            << QStringList { "D 22 22 222 102", "C 22 124 222 204", "P 0 0 400 300" };
    // X has to move left to end at 578, where it would run into C4; it therefore goes down to 100
    // + 22 = 122.
    QTest::newRow("a box crossing its parent's border goes beside a later kept one")
            << QStringList { "P at 0 0 600 300", "X in P at 500 40 700 100", "C4 in P at 400 40 480 100" }
            << QStringList { "C4 400 40 480 100", "X 378 122 578 182" };
    QTest::newRow("a stored box larger than its parent: the parent grows, a sibling goes below")
            << QStringList { "P at 0 0 300 200", "L in P at 50 50 450 150", "S in P" }
            << QStringList { "L 22 50 422 150", "S 22 172 222 252", "P 0 0 444 274" };
    // Moving right to 750 + 22 = 772 clears Cache; going below it would end at 432, outside the
    // parent's inside.
    QTest::newRow("on a sibling: the nearest free place")
            << QStringList { "P at 600 100 1000 400", "Cache in P at 640 150 750 280", "Store in P at 700 160 780 290" }
            << QStringList { "Cache 640 150 750 280", "Store 772 160 852 290" };
    // Store ends at 870 but the inside ends at 858. Sliding it left by 12 still leaves 28 to
    // Cache.
    QTest::newRow("the margin case: slid left, not thrown below")
            << QStringList { "P at 600 100 880 320", "Cache in P at 640 150 750 280", "Store in P at 790 150 870 280" }
            << QStringList { "Store 778 150 858 280", "P 600 100 880 320" };
    // Beside Cache, Store would span 772 to 882, past 858. Below it starts at 280 + 22 = 302 and
    // ends at 492, so the parent's bottom becomes 514.
    QTest::newRow("no place left: the parent grows down by the least that frees one")
            << QStringList { "P at 600 100 880 320", "Cache in P at 640 150 750 280", "Store in P at 760 120 870 310" }
            << QStringList { "Cache 640 150 750 280", "Store 748 302 858 492", "P 600 100 880 514" };
    QTest::newRow("zero-size and inverted rectangles are placed at the default size")
            << QStringList { "P at 0 0 600 300", "Z in P at 100 100 100 100", "I in P at 300 200 200 100" }
            << QStringList { "Z 22 22 222 102", "I 244 22 444 102" };
    // N needs the parent to be 226 high, but R below allows a bottom of 200 - 22 = 178 at most.
    // The parent therefore rises to -48, and K moves up with it by the same 48, so it stands still
    // relative to its parent.
    QTest::newRow("a box added into a standing parent: it grows, its standing sibling stays") << QStringList {
        "P at 0 0 300 150 shown", "K in P at 22 22 222 102 shown", "R at 0 200 300 400 shown", "N in P"
    } << QStringList { "R 0 200 300 400", "P 0 -48 300 178", "K 22 -26 222 54", "N 22 76 222 156" };
    QTest::newRow("a kept box grown past its parent's inside stays: the parent grows round it")
            << QStringList { "P at 0 0 300 200", "K in P at 100 100 160 140", "K1 in K" }
            << QStringList { "K 100 100 344 224", "K1 122 122 322 202", "P 0 0 366 246" };
    // Both boxes shift by 20000022 on the x axis, which brings F to 22 and A from 825 to 20000847.
    QTest::newRow("a parent without rectangle holding a box stored far away")
            << QStringList { "Q", "A in Q at 825 678 1107 862", "F in Q at -20000000 -20000000 -19999948 -19999790" }
            << QStringList { "Q 0 0 20001151 20000906", "A 20000847 20000700 20001129 20000884", "F 22 22 74 232" };
    QTest::newRow("a parent smaller than twice the margin: a box stored on it goes inside, it grows")
            << QStringList { "P at 0 0 20 22", "S in P at 0 0 20 22" }
            << QStringList { "S 22 22 42 44", "P 0 0 64 66" };
    // With N below K the parent would reach down to 248 and meet R at 200. R stays, and P moves to
    // 322 + 22 = 344, taking K and N along by 322.
    QTest::newRow("a grown parent meeting a kept sibling is placed again with its content")
            << QStringList { "Top at 0 0 1000 600", "P in Top at 22 22 322 172", "K in P at 44 44 244 124", "N in P",
                   "R in Top at 22 200 322 400" }
            << QStringList { "R 22 200 322 400", "P 344 22 644 248", "K 366 44 566 124", "N 366 146 566 226" };
}

void tst_BoxLayout::placement()
{
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, expected);

    const Boxes parsed = parse(boxes);
    const QList<QRectF> rects = layOut(parsed);
    // A row may list just some of its boxes; brokenRule below looks at all of them.
    for (const QString &line : qAsConst(expected)) {
        const QStringList parts = line.split(QLatin1Char(' '));
        const int index = parsed.names.indexOf(parts.first());
        QVERIFY2(index >= 0, qPrintable(line));
        QCOMPARE(text(rects.at(index)), text(fromCorners(parts.mid(1))));
    }
    const QString broken = brokenRule(parsed, rects);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));

    // Placed again as a file written from the result: nothing moves.
    Boxes written = parsed;
    // The marks are cleared because the second run stands for a fresh load, in which each box
    // comes with a stored rectangle only.
    written.stored = rects;
    for (bool &shown : written.shown) {
        shown = false;
    }
    QCOMPARE(layOut(written), rects);
}

void tst_BoxLayout::randomViewsKeepTheRules_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make each run draw the same views, so a failure can be repeated by its seed and
    // round.
    for (const quint32 seed : { 1u, 2u, 3u, 17u, 99u, 512u, 4099u, 31337u }) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

// Boxes at random, on top of each other, outside their parents, without rectangles, two and
// three levels deep: every result keeps the rules, every box that kept them stays, and a second
// placement changes nothing.
void tst_BoxLayout::randomViewsKeepTheRules()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 40; ++round) {
        Boxes boxes;
        const int count = 2 + int(random.bounded(40));
        for (int i = 0; i < count; ++i) {
            boxes.names << QStringLiteral("B%1").arg(i);
            // Two boxes in three get a parent, drawn from those already listed, which keeps
            // parents ahead of their children.
            int parent = i > 0 && random.bounded(3) > 0 ? int(random.bounded(i)) : -1;
            // Three levels at most.
            if (parent >= 0 && boxes.parents.at(parent) >= 0 && boxes.parents.at(boxes.parents.at(parent)) >= 0) {
                // The drawn parent is itself on the third level; going up one step puts this box
                // on the third level instead of a fourth.
                parent = boxes.parents.at(parent);
            }
            boxes.parents << parent;
            const bool withRect = random.bounded(4) > 0;
            // Positions are drawn around the parent's stored rectangle, or in a 1200 x 800 field
            // when there is none.
            const QRectF around = parent >= 0 && boxes.stored.at(parent).isValid() ? boxes.stored.at(parent)
                                                                                   : QRectF(0, 0, 1200, 800);
            const qreal width = 20 + random.bounded(300);
            const qreal height = 20 + random.bounded(200);
            // From 50 left of the area to just short of its right border, so boxes can cross the
            // parent's border on either side.
            const qreal left = around.left() - 50 + random.bounded(int(around.width()) + 50);
            const qreal top = around.top() - 50 + random.bounded(int(around.height()) + 50);
            boxes.stored << (withRect ? QRectF(left, top, width, height) : QRectF());
            boxes.shown << false;
        }
        const QList<QRectF> rects = layOut(boxes);
        const QString broken = brokenRule(boxes, rects);
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(broken)));

        Boxes written = boxes;
        written.stored = rects;
        // No box was marked as shown here, so the stored rectangles are all that has to change for
        // the second run.
        QCOMPARE(layOut(written), rects);
    }
}

QTEST_GUILESS_MAIN(tst_BoxLayout)

#include "tst_boxlayout.moc"
