#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>

// The stub-to-stub search exactly as routing is specified: breadth first over whole partial
// polylines, with no bound and nothing dropped but what the steps drop, built only from the
// routing library's single steps. The router's own search must give the same result wherever
// this one ends. It holds every partial route, so it runs out of time on large layouts:
// after budget partial routes have been expanded it gives up and returns false.
bool plainRouteSearch(const QList<QRectF> &obstacles, const QLineF &startStub, const QLineF &endStub, long budget,
        QList<QPointF> *result);
