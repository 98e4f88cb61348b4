#pragma once

// Which of the QObjects created while a census runs are still alive: a check, without a
// sanitizer, that what a call must destroy is gone and what it hands over is not.

#include <QList>
#include <QObject>
#include <QStringList>

namespace testsupport {

// One census at a time; it follows the objects created and destroyed on any thread through
// QtCore's hooks for tools (the same that object inspectors use).
class ObjectCensus
{
public:
    ObjectCensus();
    ~ObjectCensus();

    ObjectCensus(const ObjectCensus &) = delete;
    ObjectCensus &operator=(const ObjectCensus &) = delete;

    // Created since the census began and not destroyed yet, in the order of creation.
    QList<QObject *> alive() const;

    template<typename T>
    QList<T *> alive() const
    {
        QList<T *> result;
        for (QObject *object : alive()) {
            if (auto typed = qobject_cast<T *>(object)) {
                result.append(typed);
            }
        }
        return result;
    }

    // Class names of the objects of type T still alive, for failure messages.
    template<typename T>
    QStringList aliveClassNames() const
    {
        QStringList names;
        for (T *object : alive<T>()) {
            names.append(QString::fromLatin1(object->metaObject()->className()));
        }
        return names;
    }
};

} // namespace testsupport
