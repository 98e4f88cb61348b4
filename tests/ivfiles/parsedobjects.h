#pragma once

#include <QList>
#include <QPointer>

namespace readertest {

// What a caller that took a reader's objects and added none to a model has to delete: the
// parentless ones, each with everything below it.
template<typename T>
void deleteParsed(const QList<T *> &objects)
{
    QList<QPointer<T>> guarded;
    for (T *object : objects) {
        guarded << object;
    }
    for (const QPointer<T> &object : qAsConst(guarded)) {
        if (object && !object->parent()) {
            delete object.data();
        }
    }
}

} // namespace readertest
