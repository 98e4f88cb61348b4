/*
 * Checks how VEModel stores, orders, announces, removes and deletes its objects, and how it keeps
 * URLs, a hash and attributes by id. RecordingObject writes the calls it receives into a string
 * list, and logSignals() writes the model's signals into the same list, so a test can compare the
 * order of both. Two small subclasses change the store and remove steps to reach nested failures
 * and lost parents. QPointer members of a test turn null when an object is destroyed, which is how
 * ownership is observed.
 */
#include "recordingobject.h"
#include "entitycore/vemodel.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using shared::VEModel;
using shared::VEObject;

namespace {

// Records the model's signals into the same log as the objects' calls.
void logSignals(VEModel *model, QStringList *log)
{
    // The model is also the context object, so the connection ends with it. The log is held by
    // pointer and must outlive the model, which is why tests declare it first.
    QObject::connect(model, &VEModel::objectsAdded, model, [model, log](const QList<shared::Id> &ids) {
        QStringList names;
        for (const shared::Id &id : ids) {
            // Titles are looked up while the signal is being delivered, so an announced id that
            // the model can't resolve shows as "?".
            names.append(model->getObject(id) ? model->getObject(id)->title() : QStringLiteral("?"));
        }
        log->append(QStringLiteral("objectsAdded:") + names.join(QLatin1Char(',')));
    });
    QObject::connect(model, &VEModel::objectRemoved, model, [model, log](shared::Id id) {
        Q_UNUSED(model)
        log->append(QStringLiteral("objectRemoved:") + id.toString());
    });
    QObject::connect(model, &VEModel::modelReset, model, [log]() { log->append(QStringLiteral("modelReset")); });
}

// Returns the object it was given, so creating it and attaching the log fit into one expression.
RecordingObject *logged(RecordingObject *object, QStringList *log)
{
    object->log = log;
    return object;
}

// A model whose store step also stores a companion object under a given id.
class CompanionModel : public VEModel
{
    Q_OBJECT
public:
    bool addObjectImpl(VEObject *object) override
    {
        const bool stored = VEModel::addObjectImpl(object);
        if (stored && companion) {
            // The qualified call goes straight to the base class and doesn't enter this override
            // again. If the companion's id is taken, the exception leaves from here, after the
            // outer object has been stored.
            VEModel::addObjectImpl(companion);
        }
        return stored;
    }
    VEObject *companion = nullptr; // not owned
};

// Takes a removed object off its parent object, as models that register nested objects do.
class UnparentingModel : public VEModel
{
    Q_OBJECT
public:
    bool removeObject(VEObject *object) override
    {
        const bool removed = VEModel::removeObject(object);
        // For null, the base class returns false, so object is not dereferenced. Only a parent
        // that is itself a VEObject is dropped; an object owned by the model or by a plain QObject
        // keeps its owner. After this the object has no owner, and whoever removed it must see to
        // its deletion.
        if (removed && qobject_cast<VEObject *>(object->parent())) {
            object->setParent(nullptr);
        }
        return removed;
    }
};

} // namespace

// Each test builds its own model, so the slots share no state and can run alone or in another
// order.
class tst_VEModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesNullAndDuplicateIds();
    void exceptionFromNestedAdd();
    void ownership();
    void failedPostInitInSingleAdd();
    void batchAdd();
    void batchAddWithFailingParent();
    void batchAddWithFailingParentDeletesUnparentedChildren();
    void batchAddLetsExceptionPass();
    void batchAddParentsFirst_data();
    void batchAddParentsFirst();
    void removeObject();
    void orderAfterRemovals_data();
    void orderAfterRemovals();
    void clearRemovesLastFirst();
    void clearSkipsObjectsDestroyedElsewhere();
    void lookups();
    void externalAttributes();
    void urls_data();
    void urls();
    void creatorGitHash();
};

void tst_VEModel::refusesNullAndDuplicateIds()
{
    VEModel model;
    auto object = new RecordingObject("a");
    QVERIFY(model.addObject(object));

    QSignalSpy added(&model, &VEModel::objectsAdded);
    QVERIFY(!model.addObject(nullptr));
    // Shares the id but lives on the stack, so a refused object must not be deleted or given to
    // the model.
    RecordingObject twin("twin", nullptr, object->id());
    QVERIFY(!model.addObject(&twin));
    QCOMPARE(added.count(), 0);
    QCOMPARE(twin.model(), nullptr);
    // At the store step null is still answered with false; only the duplicate id below throws.
    QVERIFY(!model.addObjectImpl(nullptr));

    // the store step throws instead
    bool thrown = false;
    try {
        model.addObjectImpl(&twin);
    } catch (const InconsistentModelException &e) {
        thrown = true;
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Inconsistent Model Exception"));
    }
    QVERIFY(thrown);
    // Neither refusal may leave a second entry behind or replace the object already held under the
    // id.
    QCOMPARE(model.objectsOrder().size(), 1);
    QCOMPARE(model.getObject(object->id()), object);
}

void tst_VEModel::exceptionFromNestedAdd()
{
    CompanionModel model;
    auto first = new RecordingObject("first");
    QVERIFY(model.addObject(first));

    // Takes the id of an object already stored, so the store step of the next add throws from
    // inside addObject().
    RecordingObject clash("clash", nullptr, first->id());
    model.companion = &clash;
    auto second = new RecordingObject("second");
    QSignalSpy added(&model, &VEModel::objectsAdded);

    // Must come before the call that prints the message. It also makes the test fail if the
    // message doesn't appear, so it checks that addObject() catches the exception and logs its
    // text before returning false.
    QTest::ignoreMessage(QtDebugMsg, "Inconsistent Model Exception");
    QVERIFY(!model.addObject(second));
    QCOMPARE(added.count(), 0);
}

void tst_VEModel::ownership()
{
    QPointer<RecordingObject> parentless = new RecordingObject("parentless");
    QPointer<RecordingObject> moved;
    {
        VEModel owner;
        // Has a parent before it is added, unlike "parentless", so adding it must not change who
        // deletes it.
        moved = new RecordingObject("moved", &owner);
        QVERIFY(owner.addObject(moved));
        {
            VEModel model;
            QVERIFY(model.addObject(parentless));
            QCOMPARE(parentless->parent(), &model);
            QCOMPARE(parentless->model(), &model);

            // owned by another model: keeps its owner, names the new model
            QVERIFY(model.addObject(moved));
            QCOMPARE(moved->parent(), &owner);
            QCOMPARE(moved->model(), &model);
        }
        // The inner model became the parent of "parentless" and took it along. "moved" was only
        // listed there, so it lives on until its own parent, the outer model, goes out of scope.
        QVERIFY(!parentless); // destroyed with the model
        QVERIFY(moved);
    }
    QVERIFY(!moved);
}

void tst_VEModel::failedPostInitInSingleAdd()
{
    QStringList log;
    VEModel model;
    logSignals(&model, &log);
    // On the stack, because a failing single add leaves the object to the caller, while a failing
    // batch add deletes it. Declared after the model, so it is destroyed first and the model can't
    // delete it as a child.
    RecordingObject object("bad");
    object.log = &log;
    object.postInitResult = false;

    QVERIFY(!model.addObject(&object));

    // The failed object is taken out by the normal removal, so objectRemoved comes although
    // objectsAdded was never sent.
    QCOMPARE(log, QStringList({ "postInit:bad", "aboutToBeRemoved:bad", "objectRemoved:" + object.id().toString() }));
    QVERIFY(model.isEmpty());
    QVERIFY(model.objectsOrder().isEmpty());
}

void tst_VEModel::batchAdd()
{
    VEModel model;
    QSignalSpy added(&model, &VEModel::objectsAdded);
    // An empty batch must not announce an empty list.
    model.addObjects(QList<RecordingObject *>());
    QCOMPARE(added.count(), 0);

    // all fail: nothing announced, and the failed objects are deleted
    QPointer<RecordingObject> bad1 = new RecordingObject("bad1");
    QPointer<RecordingObject> bad2 = new RecordingObject("bad2");
    bad1->postInitResult = false;
    bad2->postInitResult = false;
    model.addObjects(QList<RecordingObject *>({ bad1, bad2 }));
    QCOMPARE(added.count(), 0);
    QVERIFY(!bad1);
    QVERIFY(!bad2);
    QVERIFY(model.isEmpty());

    // the good ones are announced once, in batch order
    auto a = new RecordingObject("a");
    auto b = new RecordingObject("b");
    // The null entry is skipped without stopping the batch. Container and element type differ from
    // the calls above, since addObjects() has to accept both.
    model.addObjects(QVector<VEObject *>({ a, nullptr, b }));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().value<QList<shared::Id>>(), QList<shared::Id>({ a->id(), b->id() }));
    QCOMPARE(model.objectsOrder(), QList<shared::Id>({ a->id(), b->id() }));
}

void tst_VEModel::batchAddWithFailingParent()
{
    // Given a batch, parents first, in which one parent fails its postInit
    QStringList log;
    VEModel model;
    logSignals(&model, &log);
    auto before = logged(new RecordingObject("before"), &log);
    QPointer<RecordingObject> parent = logged(new RecordingObject("parent"), &log);
    // This one failure has to take child, grandChild and hidden with it, while before and after
    // stay.
    parent->postInitResult = false;
    QPointer<RecordingObject> child = logged(new RecordingObject("child", parent), &log);
    QPointer<RecordingObject> grandChild = logged(new RecordingObject("grandChild", child), &log);
    // a child below a plain QObject is not one of the descendants, but dies with the parent
    auto holder = new QObject(parent);
    QPointer<RecordingObject> hidden = logged(new RecordingObject("hidden", holder), &log);
    auto after = logged(new RecordingObject("after"), &log);

    model.addObjects(QList<RecordingObject *>({ before, parent, child, grandChild, hidden, after }));

    // Then the parent and its children are gone, the others are announced
    QVERIFY(!parent);
    QVERIFY(!child);
    QVERIFY(!grandChild);
    QVERIFY(!hidden);
    // Descendants of a failed parent are removed without being initialised, so they never run
    // against a parent that is going away.
    QVERIFY(!log.contains("postInit:child"));
    QVERIFY(!log.contains("postInit:grandChild"));
    QVERIFY(!log.contains("postInit:hidden"));
    QCOMPARE(log.first(), QStringLiteral("postInit:before"));
    QCOMPARE(log.at(1), QStringLiteral("postInit:parent"));
    QCOMPARE(log.at(2), QStringLiteral("aboutToBeRemoved:parent"));
    // Positions 3 and 5 are skipped because objectRemoved entries, which carry ids, come between
    // the objects' own calls. The failed parent comes first, then its descendants from the bottom
    // up.
    QCOMPARE(log.at(4), QStringLiteral("aboutToBeRemoved:grandChild")); // descendants, deepest first
    QCOMPARE(log.at(6), QStringLiteral("aboutToBeRemoved:child"));
    // The failure in the middle doesn't end the batch: the last object still gets its postInit,
    // and one signal names the survivors in order.
    QCOMPARE(log.mid(log.size() - 2), QStringList({ "postInit:after", "objectsAdded:before,after" }));

    QCOMPARE(model.objectsOrder(), QList<shared::Id>({ before->id(), after->id() }));

    // the child under the plain object was never removed, but is not listed once destroyed
    QCOMPARE(model.objects().size(), 2);
}

void tst_VEModel::batchAddWithFailingParentDeletesUnparentedChildren()
{
    // Given a model whose removal takes nested objects off their parent
    UnparentingModel model;
    QPointer<RecordingObject> parent = new RecordingObject("parent");
    parent->postInitResult = false;
    QPointer<RecordingObject> child = new RecordingObject("child", parent);
    QPointer<RecordingObject> grandChild = new RecordingObject("grandChild", child);

    // When the parent fails its postInit
    model.addObjects(QList<RecordingObject *>({ parent, child, grandChild }));

    // Then its descendants go with it instead of being left without an owner
    QVERIFY(!parent);
    QVERIFY(!child);
    QVERIFY(!grandChild);
    QVERIFY(model.isEmpty());
}

void tst_VEModel::batchAddLetsExceptionPass()
{
    VEModel model;
    auto existing = new RecordingObject("existing");
    QVERIFY(model.addObject(existing));
    QSignalSpy added(&model, &VEModel::objectsAdded);

    QStringList log;
    auto accepted = logged(new RecordingObject("accepted"), &log);
    // Comes second in the batch, so the first object has already been stored when the exception is
    // thrown.
    RecordingObject clash("clash", nullptr, existing->id());
    bool thrown = false;
    try {
        // Unlike addObject(), which turns this exception into false, addObjects() lets it reach
        // the caller.
        model.addObjects(QList<RecordingObject *>({ accepted, &clash }));
    } catch (const InconsistentModelException &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // stored, without postInit or signal
    QCOMPARE(model.getObject(accepted->id()), accepted);
    // An empty log shows that the whole batch is stored before the first postInit runs. An
    // exception during storing therefore leaves the earlier objects listed but not initialised.
    QVERIFY(log.isEmpty());
    QCOMPARE(added.count(), 0);
}

void tst_VEModel::batchAddParentsFirst_data()
{
    // Of a tree: top (child "mid", grandchild "low") and a second root "other".
    QTest::addColumn<QStringList>("handed");
    QTest::addColumn<QStringList>("added");

    QTest::newRow("parents first: kept as handed")
            << QStringList { "other", "top", "mid", "low" } << QStringList { "other", "top", "mid", "low" };
    // The depths as handed are 2, 0, 1, 0. Sorting by depth and keeping ties in their given order
    // puts "other" before "top", then "mid" and "low".
    QTest::newRow("roots after their children: kept stable by depth")
            << QStringList { "low", "other", "mid", "top" } << QStringList { "other", "top", "mid", "low" };
    // The depths are 0, 2, 0, 1, so only "low" has to move behind "mid"; "top" stays ahead of
    // "other".
    QTest::newRow("only a grandchild early")
            << QStringList { "top", "low", "other", "mid" } << QStringList { "top", "other", "mid", "low" };
}

void tst_VEModel::batchAddParentsFirst()
{
    QFETCH(QStringList, handed);
    QFETCH(QStringList, added);

    QStringList log;
    VEModel model;
    logSignals(&model, &log);
    QHash<QString, RecordingObject *> made;
    // Parents have to be inserted first, because each child looks up its parent in the hash while
    // it is created.
    made.insert("top", logged(new RecordingObject("top"), &log));
    made.insert("mid", logged(new RecordingObject("mid", made.value("top")), &log));
    made.insert("low", logged(new RecordingObject("low", made.value("mid")), &log));
    made.insert("other", logged(new RecordingObject("other"), &log));
    QList<RecordingObject *> batch;
    for (const QString &name : handed) {
        batch.append(made.value(name));
    }

    model.addObjects(batch);

    // The signal and the stored order below must agree, as listeners may rely on parents coming
    // before their children.
    QCOMPARE(log.last(), QStringLiteral("objectsAdded:") + added.join(QLatin1Char(',')));
    QStringList order;
    for (const shared::Id &id : model.objectsOrder()) {
        order.append(model.getObject(id)->title());
    }
    QCOMPARE(order, added);
}

void tst_VEModel::removeObject()
{
    // Owns the object, so it outlives its removal and can still be inspected.
    QObject owner;
    VEModel model;
    auto object = new RecordingObject("a", &owner);
    QVERIFY(model.addObject(object));
    // Stored under the object's id to show that removing the object drops its attributes too.
    model.setExtAttributes({ { object->id(), { { "x", EntityAttribute("x", 1, EntityAttribute::Type::Property) } } } });
    QSignalSpy removed(&model, &VEModel::objectRemoved);

    QVERIFY(model.removeObject(object));
    // The second removal and the null one return false and must not send the signal again.
    QVERIFY(!model.removeObject(object));
    QVERIFY(!model.removeObject(nullptr));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().value<shared::Id>(), object->id());
    QCOMPARE(object->parent(), &owner);
    // Removal takes the object off the list but changes neither its parent nor the model it names.
    QCOMPARE(object->model(), &model);
    QVERIFY(model.extEntityAttributes(object->id()).isEmpty());
    QVERIFY(model.isEmpty());

    // an object of the same id that the model does not hold is not taken for it
    auto held = new RecordingObject("held");
    QVERIFY(model.addObject(held));
    RecordingObject twin("twin", nullptr, held->id());
    QStringList log;
    twin.log = &log;
    QVERIFY(!model.removeObject(&twin));
    // The twin's log stays empty, so the model has to compare the object itself, and not just its
    // id, before it calls the object's removal hook.
    QVERIFY(log.isEmpty());
    QCOMPARE(model.getObject(held->id()), held);
}

void tst_VEModel::orderAfterRemovals_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("order");

    // Objects a to e are added first. "-x" removes x, "+x" adds x (again, or new), "~x" deletes
    // x while it is listed, "?" asks for the order in between, "=x" adds a new object under
    // x's id.
    QTest::newRow("nothing removed") << QStringList() << QStringList { "a", "b", "c", "d", "e" };
    QTest::newRow("the last removed") << QStringList { "-e" } << QStringList { "a", "b", "c", "d" };
    QTest::newRow("from the middle") << QStringList { "-b", "-d" } << QStringList { "a", "c", "e" };
    QTest::newRow("all removed, last first") << QStringList { "-e", "-d", "-c", "-b", "-a" } << QStringList();
    QTest::newRow("all removed, first first") << QStringList { "-a", "-b", "-c", "-d", "-e" } << QStringList();
    QTest::newRow("removed and added again goes last")
            << QStringList { "-b", "+b" } << QStringList { "a", "c", "d", "e", "b" };
    // The same steps as above with a read in between: asking for the order must not change what
    // later adds produce.
    QTest::newRow("added again after the order was asked")
            << QStringList { "-b", "?", "+b" } << QStringList { "a", "c", "d", "e", "b" };
    // The new object must go last and not into the place its id once had.
    QTest::newRow("another object under a removed id")
            << QStringList { "-c", "=c" } << QStringList { "a", "b", "d", "e", "c'" };
    QTest::newRow("added again and removed again")
            << QStringList { "-b", "+b", "-b" } << QStringList { "a", "c", "d", "e" };
    // The order goes from a c d e b to a c d b, then a c b, and ends as a c b d.
    QTest::newRow("added again, others removed after it")
            << QStringList { "-b", "+b", "-e", "-d", "+d" } << QStringList { "a", "c", "b", "d" };
    QTest::newRow("deleted while listed") << QStringList { "~c", "~a" } << QStringList { "b", "d", "e" };
    // After "-a", "+f" and "~d" the order is b c e f. Then "-b", "+a" and "-f" lead to c e f, c e
    // f a and c e a.
    QTest::newRow("removals, adds and deletions mixed")
            << QStringList { "-a", "+f", "~d", "?", "-b", "+a", "-f" } << QStringList { "c", "e", "a" };
}

// The insertion order stays exact however objects leave the model in between.
void tst_VEModel::orderAfterRemovals()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, order);

    VEModel model;
    QObject owner; // keeps removed objects alive
    QHash<QString, RecordingObject *> byName;
    // InvalidId must make the object create an id of its own, or the second add would be refused
    // as a duplicate. A failing QVERIFY in here returns from the lambda only, not from the test.
    const auto add = [&](const QString &name, const shared::Id &id) {
        auto object = new RecordingObject(name, &owner, id);
        byName.insert(name, object);
        QVERIFY(model.addObject(object));
    };
    for (const char *name : { "a", "b", "c", "d", "e" }) {
        add(QString::fromLatin1(name), shared::InvalidId);
    }
    for (const QString &step : qAsConst(steps)) {
        const QString name = step.mid(1);
        switch (step.at(0).toLatin1()) {
        case '-':
            QVERIFY(model.removeObject(byName.value(name)));
            break;
        case '+':
            // A name still in the hash means the same object is added again; otherwise a new one
            // is made.
            if (byName.contains(name)) {
                QVERIFY(model.addObject(byName.value(name)));
            } else {
                add(name, shared::InvalidId);
            }
            break;
        case '~':
            // Deleted without telling the model, and taken from the hash so that no later step
            // finds a dangling pointer.
            delete byName.take(name);
            break;
        case '=':
            // Stored under a name with an apostrophe, so the removed object and its successor with
            // the same id both stay in the hash. The name must belong to an object made earlier.
            add(name + QLatin1Char('\''), byName.value(name)->id());
            break;
        case '?':
            model.objectsOrder();
            break;
        }
    }

    QStringList names;
    for (const shared::Id &id : model.objectsOrder()) {
        VEObject *object = model.getObject(id);
        // A listed id whose object is gone would show up as "(none)" and fail the comparison.
        names.append(object ? object->title() : QStringLiteral("(none)"));
    }
    QCOMPARE(names, order);
    QCOMPARE(model.objects().size(), order.size());

    // Clearing still goes last first, over the listed objects only.
    QList<shared::Id> removed;
    // Prepending turns removal order back into insertion order: signals for e, c, a give the list
    // a, c, e, which can be compared with the expected order directly.
    connect(&model, &VEModel::objectRemoved, &model, [&removed](shared::Id id) { removed.prepend(id); });
    model.clear();
    QStringList cleared;
    for (const shared::Id &id : qAsConst(removed)) {
        for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
            // An id can match two objects, such as "c" and "c'", so only the one expected in the
            // order counts.
            if (it.value()->id() == id && order.contains(it.key())) {
                cleared.append(it.key());
            }
        }
    }
    QCOMPARE(cleared, order);
}

void tst_VEModel::clearRemovesLastFirst()
{
    QStringList log;
    QObject elsewhere;
    VEModel model;
    QSignalSpy reset(&model, &VEModel::modelReset);
    // Clearing an empty model still sends modelReset.
    model.clear();
    QCOMPARE(reset.count(), 1);

    logSignals(&model, &log);
    QPointer<RecordingObject> unowned = new RecordingObject("unowned");
    QPointer<RecordingObject> modelOwned = new RecordingObject("modelOwned", &model);
    QPointer<RecordingObject> child = new RecordingObject("child", unowned);
    QPointer<RecordingObject> foreign = new RecordingObject("foreign", &elsewhere);
    model.addObjects(QList<RecordingObject *>({ unowned, modelOwned, child, foreign }));
    // Read back from the model, because a batch may be reordered when it is added.
    const QList<shared::Id> ids = model.objectsOrder();
    model.setExtAttributes({ { ids.first(), {} } });
    // Drops the entry written by the add, leaving only what clear() sends.
    log.clear();

    model.clear();

    QCOMPARE(log,
            QStringList({ "objectRemoved:" + ids.at(3).toString(), "objectRemoved:" + ids.at(2).toString(),
                    "objectRemoved:" + ids.at(1).toString(), "objectRemoved:" + ids.at(0).toString(), "modelReset" }));
    // The model deletes what it owns, whether adopted on adding or created as its child. An object
    // with a parent elsewhere is only taken off the list.
    QVERIFY(!unowned);
    QVERIFY(!modelOwned);
    QVERIFY(!child); // with its parent
    QVERIFY(foreign);
    QVERIFY(model.isEmpty());
    QVERIFY(model.objectsOrder().isEmpty());
    QVERIFY(model.extAttributes().isEmpty());
}

void tst_VEModel::clearSkipsObjectsDestroyedElsewhere()
{
    // Given a child listed before its parent, and an object that its owner destroys first
    QStringList log;
    VEModel model;
    auto parent = new RecordingObject("parent");
    QPointer<RecordingObject> child = new RecordingObject("child", parent);
    auto owner = new QObject;
    auto foreign = new RecordingObject("foreign", owner);
    // (a batch is added parents first: the child comes alone, before)
    QVERIFY(model.addObject(child));
    model.addObjects(QList<RecordingObject *>({ foreign, parent }));
    QCOMPARE(model.objectsOrder().size(), 3);
    // Destroys "foreign" while it is still listed; the model must notice this by itself, as nobody
    // calls removeObject().
    delete owner;

    QCOMPARE(model.objectsOrder().size(), 2);
    logSignals(&model, &log);

    // When the model is cleared, nothing touches the destroyed objects
    model.clear();

    // Clearing starts with "parent", the last one listed, and deleting it destroys "child" too.
    // The child's entry is then skipped, which leaves one objectRemoved and the modelReset.
    QCOMPARE(log.size(), 2);
    QVERIFY(log.first().startsWith("objectRemoved:"));
    QCOMPARE(log.last(), QStringLiteral("modelReset"));
    QVERIFY(!child);
    QVERIFY(model.objects().isEmpty());

    // and a new object may take the id of one destroyed while listed
    auto gone = new RecordingObject("gone");
    const shared::Id id = gone->id();
    QVERIFY(model.addObject(gone));
    delete gone;
    auto again = new RecordingObject("again", nullptr, id);
    QVERIFY(model.addObject(again));
    QCOMPARE(model.objectsOrder(), QList<shared::Id> { id });
    QCOMPARE(model.getObject(id), again);
}

void tst_VEModel::lookups()
{
    VEModel model;
    QVERIFY(!model.getObject(shared::InvalidId));

    auto first = new RecordingObject("first");
    auto second = new RecordingObject("second");
    auto third = new RecordingObject("third");
    first->setEntityAttribute("kind", "x");
    second->setEntityAttribute("kind", "x");
    // The entry exists with an empty string, which the lookups below must tell apart from having
    // no entry at all.
    third->setEntityAttribute("kind", QString());
    model.addObjects(QList<RecordingObject *>({ first, second, third }));

    QCOMPARE(model.getObject(second->id()), second);
    // Two objects match, and the one added first is returned.
    QCOMPARE(model.getObjectByAttributeValue("kind", "x"), first);
    QCOMPARE(model.getObjectByAttributeValue("name", "third"), third);
    QCOMPARE(model.getObjectByAttributeValue("kind", "y"), nullptr);
    // "first" and "second" hold "x", so only the object with the empty entry matches.
    QCOMPARE(model.getObjectByAttributeValue("kind", QString()), third);
    // an invalid value matches an object that lacks the entry
    QCOMPARE(model.getObjectByAttributeValue("other", QVariant()), first);

    const QList<RecordingObject *> all = model.allObjectsByType<RecordingObject>();
    QVERIFY(all == QList<RecordingObject *>({ first, second, third }));
    QVERIFY(model.allObjectsByType<VEModel>().isEmpty());
}

void tst_VEModel::externalAttributes()
{
    VEModel model;
    const shared::Id id = shared::createId();
    QVERIFY(model.extEntityAttributes(id).isEmpty());

    const QHash<QString, EntityAttribute> attrs { { "Korvo::coordinates",
            EntityAttribute("Korvo::coordinates", "100 200", EntityAttribute::Type::Property) } };
    // Attributes may be set for an id before an object with that id exists. Adding the object
    // keeps them, and removing it drops them.
    model.setExtAttributes({ { id, attrs } });
    QCOMPARE(model.extEntityAttributes(id), attrs);
    QCOMPARE(model.extAttributes().size(), 1);

    auto object = new RecordingObject("a", nullptr, id);
    QVERIFY(model.addObject(object));
    QCOMPARE(model.extEntityAttributes(id), attrs);
    QVERIFY(model.removeObject(object));
    QVERIFY(model.extAttributes().isEmpty());
    // Removal doesn't delete the object. A QObject leaves its parent's list when destroyed, so the
    // model can't delete it a second time.
    delete object;
}

void tst_VEModel::urls_data()
{
    QTest::addColumn<QUrl>("initial");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QUrl>("expected");
    QTest::addColumn<bool>("announced");

    const QUrl url("https://tracker.example/group/project");
    QTest::newRow("first URL") << QUrl() << url << url << true;
    QTest::newRow("same URL") << url << url << url << false;
    QTest::newRow("another URL") << url << QUrl("https://tracker.example/other")
                                 << QUrl("https://tracker.example/other") << true;
    // The bracket is never closed, so QUrl can't parse this. An empty QUrl is not valid either, so
    // the setter can't decide by isValid() alone: it has to ignore this one and accept the empty
    // one below.
    QTest::newRow("invalid URL ignored") << url << QUrl("http://[::1") << url << false;
    // so that undoing the first URL restores the empty one
    QTest::newRow("empty URL clears") << url << QUrl() << QUrl() << true;
    QTest::newRow("empty on empty") << QUrl() << QUrl("") << QUrl() << false;
}

void tst_VEModel::urls()
{
    QFETCH(QUrl, initial);
    QFETCH(QUrl, url);
    QFETCH(QUrl, expected);
    QFETCH(bool, announced);

    VEModel model;
    // Set before the spies are created, so the change to the initial URL is not counted.
    model.setRequirementsURL(initial);
    model.setReviewsURL(initial);
    QSignalSpy requirements(&model, &shared::DataModel::requirementsURLChanged);
    QSignalSpy reviews(&model, &shared::DataModel::reviewsURLChanged);

    model.setRequirementsURL(url);
    model.setReviewsURL(url);

    QCOMPARE(model.requirementsURL(), expected);
    QCOMPARE(model.reviewsURL(), expected);
    // An unchanged or ignored URL must send no signal, and a change must send exactly one carrying
    // the new URL.
    QCOMPARE(requirements.count(), announced ? 1 : 0);
    QCOMPARE(reviews.count(), announced ? 1 : 0);
    if (announced) {
        QCOMPARE(requirements.first().first().toUrl(), expected);
        QCOMPARE(reviews.first().first().toUrl(), expected);
    }
}

void tst_VEModel::creatorGitHash()
{
    VEModel model;
    QSignalSpy changed(&model, &shared::DataModel::creatorGitHashChanged);
    // Sets the value a new model already has, so it must not count as a change.
    model.setCreatorGitHash(QString());
    model.setCreatorGitHash("abc123");
    model.setCreatorGitHash("abc123");
    // Read through the property system, so the property's registered name is checked as well.
    QCOMPARE(model.property("creatorGitHash").toString(), QStringLiteral("abc123"));
    model.setCreatorGitHash(QString());
    // Of the four calls only two change the value: from empty to "abc123", and back to empty.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().first().toString(), QString());
}

QTEST_GUILESS_MAIN(tst_VEModel)

#include "tst_vemodel.moc"
