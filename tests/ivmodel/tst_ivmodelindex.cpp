/*
 * Compares the name, interface and connection queries of IVModel with plain searches over its
 * object list while the model is changed at random. The walk functions state the expected answers:
 * they go through the objects in insertion order and take the first match or all matches. For a
 * given seed, the test performs 300 random steps on one model and calls agree after each. The
 * objects made so far are kept in a list of guarded pointers, from which later steps pick and from
 * which agree takes its names, parents and ids. The first difference ends the run for that seed.
 */
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include "entitycore/errorhub.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ivm;

namespace {

using Direction = IVInterface::InterfaceType;

// A small pool with names that differ only in letter case. Duplicates arise quickly, and a
// case-insensitive search for "alpha" can meet three spellings, so the choice among several
// matches is tested as well.
const QStringList kNames { "alpha", "Alpha", "ALPHA", "beta", "Beta", "gamma", "pi_a", "PI_A" };
// Unknown stands for "any type" in a name search, as walkByName shows.
const QList<IVObject::Type> kTypes { IVObject::Type::Unknown, IVObject::Type::Function, IVObject::Type::FunctionType,
    IVObject::Type::RequiredInterface, IVObject::Type::ProvidedInterface, IVObject::Type::Connection };

// The model's objects as its own list holds them: insertion order.
QList<IVObject *> walk(const IVModel &model)
{
    QList<IVObject *> result;
    for (const shared::Id &id : model.objectsOrder()) {
        if (IVObject *object = model.getObject(id)) {
            result.append(object);
        }
    }
    return result;
}

bool titleMatches(const IVObject *object, const QString &name, Qt::CaseSensitivity caseSensitivity)
{
    return QString::compare(object->title(), name, caseSensitivity) == 0;
}

// The first match in insertion order wins, which is the rule the model's answer is held to when
// several objects share a name. An empty name finds nothing, even if objects with an empty title
// exist.
IVObject *walkByName(const QList<IVObject *> &objects, const QString &name, IVObject::Type type, Qt::CaseSensitivity cs)
{
    if (name.isEmpty()) {
        return nullptr;
    }
    for (IVObject *object : objects) {
        if ((type == IVObject::Type::Unknown || object->type() == type) && titleMatches(object, name, cs)) {
            return object;
        }
    }
    return nullptr;
}

// A null parent means no restriction. Otherwise the interface must sit directly in that function;
// one in a nested function does not count.
IVInterface *walkIfaceByName(const QList<IVObject *> &objects, const QString &name, Direction direction,
        const IVFunctionType *parent, Qt::CaseSensitivity cs)
{
    if (name.isEmpty()) {
        return nullptr;
    }
    for (IVObject *object : objects) {
        auto iface = qobject_cast<IVInterface *>(object);
        if (iface && iface->direction() == direction && (!parent || iface->parentObject() == parent)
                && titleMatches(iface, name, cs)) {
            return iface;
        }
    }
    return nullptr;
}

// Keeps insertion order, since the result is compared as a list and a different order counts as a
// difference.
QList<IVInterface *> walkIfacesByName(const QList<IVObject *> &objects, const QString &name, Qt::CaseSensitivity cs)
{
    QList<IVInterface *> result;
    if (name.isEmpty()) {
        return result;
    }
    for (IVObject *object : objects) {
        auto iface = qobject_cast<IVInterface *>(object);
        if (iface && titleMatches(iface, name, cs)) {
            result.append(iface);
        }
    }
    return result;
}

// Accepts null, because a connection may be without one of its ends.
bool hasId(const shared::VEObject *object, const shared::Id &id)
{
    return object && object->id() == id;
}

// Matches ends by id rather than by pointer. A connection with the same interface at both ends is
// listed once, as the two tests are joined by "or".
QList<IVConnection *> walkConnectionsForIface(const QList<IVObject *> &objects, const shared::Id &id)
{
    QList<IVConnection *> result;
    for (IVObject *object : objects) {
        auto connection = qobject_cast<IVConnection *>(object);
        if (connection && (hasId(connection->sourceInterface(), id) || hasId(connection->targetInterface(), id))) {
            result.append(connection);
        }
    }
    return result;
}

} // namespace

// Runs the same random test for several seeds. The model, its objects and the generator are local
// to the test function, so one seed's run does not depend on another's.
class tst_IVModelIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void queriesAgreeWithWalks_data();
    void queriesAgreeWithWalks();

private:
    // Every indexed query of the model against a plain walk; false with a message on the first
    // difference.
    bool agree(const IVModel &model, const QList<QPointer<IVObject>> &known, QString *difference) const;

    QTemporaryDir m_dir;
};

void tst_IVModelIndex::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath("default_attributes.xml"));
}

// Builds the sets of names, parents and interface ids to ask for, then tries their combinations
// and stops at the first mismatch. The sets are rebuilt on each call because a step may have
// renamed, deleted or re-identified objects.
bool tst_IVModelIndex::agree(const IVModel &model, const QList<QPointer<IVObject>> &known, QString *difference) const
{
    auto describe = [](const IVObject *object) {
        return object ? QStringLiteral("%1 '%2'").arg(IVObject::typeToString(object->type()), object->title())
                      : QStringLiteral("none");
    };
    // The walk is taken once: a query does not change the model.
    const QList<IVObject *> objects = walk(model);
    // Starts with null so that the search without a parent restriction is tried too. Functions
    // that were taken out of the model are added as well: asking for one as parent must give the
    // same answer as the walk.
    QList<IVFunctionType *> parents { nullptr };
    QList<shared::Id> ifaceIds;
    for (const QPointer<IVObject> &object : known) {
        // The pointer turns null once its object is destroyed, so deleted objects are passed over
        // here and below.
        if (!object) {
            continue;
        }
        if (auto function = qobject_cast<IVFunctionType *>(object.data())) {
            parents.append(function);
        }
        if (object->isInterface()) {
            ifaceIds.append(object->id());
        }
    }
    // An id that belongs to no object: the list of connections must be empty and the single
    // connection null.
    ifaceIds.append(shared::createId());

    QStringList names = kNames;
    // The empty name is asked for too, where the model has to return nothing, just as the walks
    // do.
    names.append(QString());
    for (const QPointer<IVObject> &object : known) {
        // Adds titles from outside the pool, so that objects not named by pickName are searched
        // for as well.
        if (object && !names.contains(object->title())) {
            names.append(object->title());
        }
    }

    for (const QString &name : qAsConst(names)) {
        for (Qt::CaseSensitivity cs : { Qt::CaseSensitive, Qt::CaseInsensitive }) {
            const QString where =
                    QStringLiteral("'%1' %2").arg(name, cs == Qt::CaseSensitive ? "sensitive" : "insensitive");
            for (IVObject::Type type : kTypes) {
                IVObject *indexed = model.getObjectByName(name, type, cs);
                IVObject *walked = walkByName(objects, name, type, cs);
                // Compares pointers, not titles: with two functions called "beta", returning the
                // second one is a difference.
                if (indexed != walked) {
                    *difference =
                            QStringLiteral("getObjectByName(%1, %2): %3 instead of %4")
                                    .arg(where, IVObject::typeToString(type), describe(indexed), describe(walked));
                    return false;
                }
            }
            for (Direction direction : { Direction::Required, Direction::Provided }) {
                for (const IVFunctionType *parent : qAsConst(parents)) {
                    IVInterface *indexed = model.getIfaceByName(name, direction, parent, cs);
                    IVInterface *walked = walkIfaceByName(objects, name, direction, parent, cs);
                    if (indexed != walked) {
                        *difference = QStringLiteral("getIfaceByName(%1) in %2: %3 instead of %4")
                                              .arg(where, describe(parent), describe(indexed), describe(walked));
                        return false;
                    }
                }
            }
            if (model.getIfacesByName(name, cs) != walkIfacesByName(objects, name, cs)) {
                *difference = QStringLiteral("getIfacesByName(%1)").arg(where);
                return false;
            }
        }
    }
    for (const shared::Id &id : qAsConst(ifaceIds)) {
        const QList<IVConnection *> walked = walkConnectionsForIface(objects, id);
        // The single-connection query must agree with the list: it returns the first entry, or
        // null if there is none.
        if (model.getConnectionsForIface(id) != walked
                || model.getConnectionForIface(id) != (walked.isEmpty() ? nullptr : walked.first())) {
            *difference = QStringLiteral("getConnectionsForIface(%1)").arg(id.toString());
            return false;
        }
    }
    return true;
}

void tst_IVModelIndex::queriesAgreeWithWalks_data()
{
    QTest::addColumn<quint32>("seed");
    // The seed fixes the whole sequence of steps, so a failing row can be repeated by running it
    // again by its name, for example "seed 42".
    for (quint32 seed : { 1u, 7u, 42u, 2024u, 31337u }) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

// Given one model changed step by step at random (adds, removals, renames of functions and
// interfaces in both letter cases, re-parentings, connection changes), every query answered from
// the kept tables equals the plain walk over the model's objects after each step.
void tst_IVModelIndex::queriesAgreeWithWalks()
{
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    shared::ErrorHub::clearErrors();

    IVModel model(IVPropertyTemplateConfig::instance());
    // Objects ever made; guarded, as steps delete some. Removed objects stay listed, to be added
    // again or to be asked for.
    QList<QPointer<IVObject>> known;
    // Objects taken out of the model without an owner are freed at the end.
    QObject outside;

    // Picks with repetition, so several objects may carry the same name.
    auto pickName = [&rng]() { return kNames.at(rng.bounded(kNames.size())); };
    // Returns a random object among the living ones that pass the given test, or null if there are
    // none, which callers have to handle. The list includes objects outside the model unless the
    // test excludes them with inModel.
    auto pick = [&](auto accept) -> IVObject * {
        QList<IVObject *> candidates;
        for (const QPointer<IVObject> &object : qAsConst(known)) {
            if (object && accept(object.data())) {
                candidates.append(object.data());
            }
        }
        return candidates.isEmpty() ? nullptr : candidates.at(rng.bounded(candidates.size()));
    };
    // Compares the object found under the id with the object itself, so an id that leads to
    // nothing or to another object counts as not in the model.
    auto inModel = [&model](const IVObject *object) { return model.getObject(object->id()) == object; };
    auto isFunction = [](const IVObject *object) { return object->isFunction() || object->isFunctionType(); };

    for (int step = 0; step < 300; ++step) {
        // Gives 0 to 11. Functions and interfaces have two numbers each, so either is added in
        // about 2 of 12 steps, and 11 falls to the default branch.
        const int action = rng.bounded(12);
        QString what;
        switch (action) {
        case 0:
        case 1: { // a function, top-level or nested
            auto parent =
                    static_cast<IVFunctionType *>(pick([&](const IVObject *o) { return isFunction(o) && inModel(o); }));
            // About one in four is a plain function type. The static_cast in the parent choice
            // holds for both kinds, since IVFunction is used as an IVFunctionType throughout.
            IVFunctionType *function = rng.bounded(4) == 0 ? new IVFunctionType : new IVFunction;
            function->setTitle(pickName());
            // If a parent was found, about half of the new functions are nested in it; the others
            // stay top-level. Nesting is done before the object is added to the model.
            if (parent && rng.bounded(2)) {
                parent->addChild(function);
            }
            model.addObject(function);
            known.append(function);
            what = "add function";
            break;
        }
        case 2:
        case 3: { // an interface
            auto function =
                    static_cast<IVFunctionType *>(pick([&](const IVObject *o) { return isFunction(o) && inModel(o); }));
            // Happens while the model holds no function. The step then changes nothing, but the
            // comparison after the switch still runs.
            if (!function) {
                break;
            }
            IVInterface *iface =
                    ivtest::addIface(function, rng.bounded(2) ? Direction::Provided : Direction::Required, pickName());
            model.addObject(iface);
            known.append(iface);
            what = "add interface";
            break;
        }
        case 4: { // a rename, in any case
            // The object may be outside the model at this moment. Its new name must not make it
            // appear in the model's answers, yet must be known if it is added again later.
            IVObject *object = pick([&](const IVObject *o) { return isFunction(o) || o->isInterface(); });
            if (object) {
                object->setEntityAttribute(QStringLiteral("name"), pickName());
                what = "rename";
            }
            break;
        }
        case 5: { // a connection, possibly between two interfaces of any kinds
            // The first end may be without a parent, but the second needs one because its parent
            // becomes the connection's parent. Both may turn out to be the same interface.
            IVObject *first = pick([&](const IVObject *o) { return o->isInterface() && inModel(o); });
            IVObject *second =
                    pick([&](const IVObject *o) { return o->isInterface() && inModel(o) && o->parentObject(); });
            if (first && second) {
                auto connection = new IVConnection(
                        static_cast<IVInterface *>(first), static_cast<IVInterface *>(second), second->parentObject());
                model.addObject(connection);
                known.append(connection);
                what = "connect";
            }
            break;
        }
        case 6: { // a connection re-attached to other ends
            auto connection = qobject_cast<IVConnection *>(pick([](const IVObject *o) { return o->isConnection(); }));
            IVObject *end = pick([](const IVObject *o) { return o->isInterface(); });
            if (connection && end) {
                // Replaces one end and passes the other back unchanged. Neither the connection nor
                // the new end has to be in the model.
                if (rng.bounded(2)) {
                    connection->setData(static_cast<IVInterface *>(end), connection->targetInterface());
                } else {
                    connection->setData(connection->sourceInterface(), static_cast<IVInterface *>(end));
                }
                what = "re-attach";
            }
            break;
        }
        case 7: { // an interface moved to another function
            auto iface = qobject_cast<IVInterface *>(pick([](const IVObject *o) { return o->isInterface(); }));
            auto target = static_cast<IVFunctionType *>(pick(isFunction));
            auto from = iface ? qobject_cast<IVFunctionType *>(iface->parentObject()) : nullptr;
            if (iface && target && from != target) {
                // The interface leaves its old function before it joins the new one, so it is not
                // listed as a child of both. One without a parent is simply added. The target may
                // be a function outside the model.
                if (from) {
                    from->removeChild(iface);
                }
                target->addChild(iface);
                what = "re-parent";
            }
            break;
        }
        case 8: { // taken out of the model, kept alive
            IVObject *object = pick(inModel);
            if (object && model.removeObject(object)) {
                // An object with a parent stays owned by it. One without gets "outside" as owner,
                // which is declared after the model and therefore destroyed before it.
                if (!object->parent()) {
                    object->setParent(&outside);
                }
                what = "remove";
            }
            break;
        }
        case 9: { // put back
            // Takes an object that was removed earlier, with whatever name, parent or ends it was
            // given in the meantime.
            IVObject *object = pick([&](const IVObject *o) { return !inModel(o); });
            if (object) {
                model.addObject(object);
                what = "add again";
            }
            break;
        }
        case 10: { // destroyed
            IVObject *object = pick([](const IVObject *o) { return o->isInterface() || o->isConnection(); });
            // Deleting null does nothing, so no check is needed. The object may still be in the
            // model when it is destroyed, and the queries must not return it afterwards.
            delete object;
            what = "delete";
            break;
        }
        default: { // an interface takes a new id
            IVObject *object = pick([](const IVObject *o) { return o->isInterface(); });
            if (object) {
                // The object stays the same while its key changes. The next comparison reads the
                // new id from it and asks for its connections under that id.
                object->recreateId();
                what = "new id";
            }
            break;
        }
        }

        QString difference;
        // Runs after every step, including those that found nothing to change, in which case the
        // action in the message is empty. A failure leaves the function, so later steps do not run
        // on a model that already disagrees.
        QVERIFY2(agree(model, known, &difference),
                qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what, difference)));
    }
}

// Starts the tests on a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(tst_IVModelIndex)

#include "tst_ivmodelindex.moc"
