/*
 * Puts two callbacks into QtCore's hook table while a census lives and keeps the QObjects they see
 * in one process-wide list. The constructor saves the entries it replaces, the callbacks pass each
 * object on to those, and the destructor puts them back. A mutex guards the list, since the hooks
 * run in whatever thread creates or destroys an object.
 */
#include "objectcensus.h"

#include <QMutex>
#include <QMutexLocker>

#include <vector>

// QtCore's hook table for tools (private in Qt, stable since 5.4): entry 3 is called from every
// QObject constructor, entry 4 from every QObject destructor.
extern Q_DECL_IMPORT quintptr qtHookData[];

namespace testsupport {

namespace {

enum HookIndex
{
    HookDataSize = 1,
    AddQObject = 3,
    RemoveQObject = 4,
};
using ObjectCallback = void (*)(QObject *);

struct CensusState {
    QMutex mutex;
    std::vector<QObject *> alive;
    quintptr previousAdd = 0;
    quintptr previousRemove = 0;
    bool running = false;
};

CensusState &state()
{
    static CensusState census;
    return census;
}

void added(QObject *object)
{
    CensusState &census = state();
    {
        // The lock ends before the earlier hook is called, so that hook may create or destroy
        // QObjects itself without deadlocking on this non-recursive mutex.
        QMutexLocker lock(&census.mutex);
        // QObject's own constructor is still running, so the object is not yet of its derived
        // type; just the pointer is kept.
        census.alive.push_back(object);
    }
    if (census.previousAdd) {
        reinterpret_cast<ObjectCallback>(census.previousAdd)(object);
    }
}

void removed(QObject *object)
{
    CensusState &census = state();
    {
        QMutexLocker lock(&census.mutex);
        // An object created before the census is not in the list and is passed over.
        for (auto it = census.alive.begin(); it != census.alive.end(); ++it) {
            if (*it == object) {
                census.alive.erase(it);
                break;
            }
        }
    }
    if (census.previousRemove) {
        reinterpret_cast<ObjectCallback>(census.previousRemove)(object);
    }
}

} // namespace

ObjectCensus::ObjectCensus()
{
    CensusState &census = state();
    Q_ASSERT_X(!census.running, "ObjectCensus", "one census at a time");
    Q_ASSERT_X(qtHookData[HookDataSize] > RemoveQObject, "ObjectCensus", "QtCore without object hooks");
    census.running = true;
    census.alive.clear();
    census.previousAdd = qtHookData[AddQObject];
    census.previousRemove = qtHookData[RemoveQObject];
    qtHookData[AddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&removed);
}

ObjectCensus::~ObjectCensus()
{
    CensusState &census = state();
    qtHookData[AddQObject] = census.previousAdd;
    qtHookData[RemoveQObject] = census.previousRemove;
    QMutexLocker lock(&census.mutex);
    census.alive.clear();
    census.running = false;
}

QList<QObject *> ObjectCensus::alive() const
{
    CensusState &census = state();
    QMutexLocker lock(&census.mutex);
    return QList<QObject *>(census.alive.begin(), census.alive.end());
}

} // namespace testsupport
