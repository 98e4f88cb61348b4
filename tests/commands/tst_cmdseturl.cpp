/*
 * Checks the commands that set the requirements URL and the reviews URL of a model. Both must
 * behave alike, so most tests run once for each through the Link column, with makeCommand and
 * urlOf choosing the command and the getter. They show that changes in a row merge into one undo
 * step, and that a clean state, another model or the other kind of URL keeps them apart.
 */
#include "commands/cmdsetrequirementsurl.h"
#include "commands/cmdsetreviewsurl.h"
#include "commands/commandsstackbase.h"
#include "entitycore/vemodel.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <memory>

using shared::cmd::CmdSetRequirementsUrl;
using shared::cmd::CmdSetReviewsUrl;
using shared::cmd::CommandsStackBase;

namespace {

enum class Link
{
    Requirements,
    Reviews,
};

// The result has no parent command; every caller pushes it on a stack at once.
QUndoCommand *makeCommand(Link link, shared::DataModel *model, const QUrl &url)
{
    if (link == Link::Requirements) {
        return new CmdSetRequirementsUrl(model, url, nullptr);
    }
    return new CmdSetReviewsUrl(model, url, nullptr);
}

QUrl urlOf(Link link, const shared::DataModel &model)
{
    return link == Link::Requirements ? model.requirementsURL() : model.reviewsURL();
}

const QUrl kFirst(QStringLiteral("https://tracker.example/group/first"));
const QUrl kSecond(QStringLiteral("https://tracker.example/group/second"));

} // namespace

// QTest::addColumn and QFETCH need Link as a meta-type, and the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Link)

class tst_CmdSetUrl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void undoOfTheFirstUrlClearsIt_data() { links(); }
    void undoOfTheFirstUrlClearsIt();
    void consecutiveChangesMerge_data() { links(); }
    void consecutiveChangesMerge();
    void cleanStateKeepsChangesApart_data() { links(); }
    void cleanStateKeepsChangesApart();
    void changesOfDifferentDocumentsStayApart_data() { links(); }
    void changesOfDifferentDocumentsStayApart();
    void requirementsAndReviewsStayApart();

private:
    // Shared rows of the _data slots. Declared outside the slots section, as QtTest would
    // otherwise run it as a test of its own.
    void links()
    {
        QTest::addColumn<Link>("link");
        QTest::newRow("requirements") << Link::Requirements;
        QTest::newRow("reviews") << Link::Reviews;
    }
};

void tst_CmdSetUrl::undoOfTheFirstUrlClearsIt()
{
    QFETCH(Link, link);
    shared::VEModel model;
    CommandsStackBase stack;

    stack.push(makeCommand(link, &model, kFirst));
    QCOMPARE(urlOf(link, model), kFirst);
    QVERIFY(stack.undoStack()->text(0).isEmpty());

    stack.undo();
    // The model had no URL before, so undo leaves an empty one.
    QCOMPARE(urlOf(link, model), QUrl());
    stack.redo();
    QCOMPARE(urlOf(link, model), kFirst);
}

void tst_CmdSetUrl::consecutiveChangesMerge()
{
    QFETCH(Link, link);
    shared::VEModel model;
    CommandsStackBase stack;

    stack.push(makeCommand(link, &model, kFirst));
    stack.push(makeCommand(link, &model, kSecond));
    QCOMPARE(stack.undoStack()->count(), 1);
    QCOMPARE(urlOf(link, model), kSecond);

    stack.undo();
    // The merged command keeps the old URL of the first change: undo skips kFirst and goes back to
    // the empty URL.
    QCOMPARE(urlOf(link, model), QUrl());
    stack.redo();
    QCOMPARE(urlOf(link, model), kSecond);
}

void tst_CmdSetUrl::cleanStateKeepsChangesApart()
{
    QFETCH(Link, link);
    shared::VEModel model;
    CommandsStackBase stack;

    stack.push(makeCommand(link, &model, kFirst));
    // QUndoStack does not merge into the command at the clean index; otherwise undo could no
    // longer reach the clean state.
    stack.setClean();
    stack.push(makeCommand(link, &model, kSecond));
    QCOMPARE(stack.undoStack()->count(), 2);

    stack.undo();
    QCOMPARE(urlOf(link, model), kFirst);
    QVERIFY(stack.isClean());
}

void tst_CmdSetUrl::changesOfDifferentDocumentsStayApart()
{
    QFETCH(Link, link);
    shared::VEModel first;
    shared::VEModel second;
    CommandsStackBase stack;

    stack.push(makeCommand(link, &first, kFirst));
    stack.push(makeCommand(link, &second, kSecond));
    QCOMPARE(stack.undoStack()->count(), 2);

    stack.undo();
    QCOMPARE(urlOf(link, first), kFirst);
    QCOMPARE(urlOf(link, second), QUrl());
}

void tst_CmdSetUrl::requirementsAndReviewsStayApart()
{
    shared::VEModel model;
    CommandsStackBase stack;
    QSignalSpy reviews(&model, &shared::DataModel::reviewsURLChanged);

    stack.push(makeCommand(Link::Requirements, &model, kFirst));
    stack.push(makeCommand(Link::Reviews, &model, kSecond));
    QCOMPARE(stack.undoStack()->count(), 2);

    stack.undo();
    QCOMPARE(model.requirementsURL(), kFirst);
    QCOMPARE(model.reviewsURL(), QUrl());
    // One signal comes from setting the reviews URL and one from undoing it; the requirements
    // command sends none.
    QCOMPARE(reviews.count(), 2);
}

QTEST_GUILESS_MAIN(tst_CmdSetUrl)

#include "tst_cmdseturl.moc"
