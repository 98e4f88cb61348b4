#pragma once

#include <QObject>

namespace shared {

// The project file of an editor's document; it holds nothing of its own yet.
class QMakeFile : public QObject
{
    Q_OBJECT
public:
    explicit QMakeFile(QObject *parent = nullptr);
};

} // namespace shared
