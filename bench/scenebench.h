#pragma once

// What the scene benchmarks share: processor time, medians, and the event loop's passes after
// an input until the shown view has painted.

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace scenebench {

// User and system time of this process in microseconds.
inline qint64 processorMicros()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec
            + usage.ru_stime.tv_usec;
}

inline QString text(const QList<int> &values)
{
    QStringList parts;
    for (const int value : values) {
        parts << QString::number(value);
    }
    return parts.join(QLatin1Char(' '));
}

inline qint64 median(std::vector<qint64> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Counts the paintings of a widget.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

// The event loop's passes after an input event: a painting posts what paints again, so passes
// run until one paints nothing.
inline void settle(const PaintCounter &counter)
{
    for (int pass = 0; pass < 8; ++pass) {
        const int before = counter.paints;
        QApplication::processEvents();
        if (counter.paints == before && pass > 0) {
            return;
        }
    }
}

} // namespace scenebench
