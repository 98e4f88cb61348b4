#pragma once

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QString>

namespace reports {

// One bug report: filed as an issue with the log and the screenshots attached.
struct BugReport {
    QString title;
    QString description;
    QByteArray log; // UTF-8
    QList<QPixmap> images;
};

} // namespace reports
