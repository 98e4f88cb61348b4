/*
 * Runs a ComponentModel against real folders in a temporary directory and checks that its rows and
 * registered ids follow what happens on disk. TestLibrary replaces the parsing of a component file
 * with a small text format and logs each path it is asked to read, so a test can check both the
 * rows and the reads behind them. init() writes the components alpha and beta but leaves load() to
 * the test, which may change the disk first. Changes on disk reach the model only while events are
 * processed, so tests wait for them with the QTRY macros, or use passBarrier() to show that
 * something did not happen.
 */
#include "editorframe/componentmodel.h"
#include "entitycore/vemodel.h"
#include "stubobject.h"
#include "warningcatcher.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using shared::ComponentModel;
using shared::Id;

namespace {

/*
 * A component file here is text: the component's ids on the first line, the row's title on the
 * second, optionally the kind of drop on the third. A file with fewer lines gives no component.
 */
class TestLibrary : public ComponentModel
{
public:
    using ComponentModel::ComponentModel;

    // Paths in the order they were asked for, repeats included. Tests clear the list to look at
    // the reads of one phase only.
    QStringList loadedPaths;

protected:
    QStandardItem *loadComponent(const QString &path) override
    {
        // Logged before the file is opened, so a failed read counts as well: load() expects the
        // path of a folder that has no file.
        loadedPaths << path;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        // Skipping empty parts drops the end left by the last newline: "id\nAlpha\n" gives two
        // lines, not three. An empty title is dropped too, which leaves one line and so no
        // component.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.size() < 2) {
            return nullptr;
        }

        auto component = QSharedPointer<Component>::create();
        component->path = path;
        // Only the path is made up here, next to the component file; lookups() compares it as
        // text, so types.asn need not exist.
        component->asn1Files = QStringList { QFileInfo(path).absolutePath() + QStringLiteral("/types.asn") };
        component->model = std::make_unique<shared::VEModel>();
        const QStringList ids = lines.at(0).split(QLatin1Char(' '));
        // The same ids go into rootIds and into the model as objects; getObject() is expected to
        // find an object only while both hold, as lookups() shows by clearing rootIds.
        for (const QString &text : ids) {
            const Id id(text);
            component->rootIds << id;
            component->model->addObject(new testsupport::StubObject(id));
        }
        // Registering happens on each successful read, so a rebuilt component registers its ids
        // anew. The row is only returned; placing it is left to the caller.
        addComponent(component);

        auto item = new QStandardItem(lines.at(1));
        // The row carries the first id alone. For a file with ids "A B", itemById() can find the
        // row by A, while B is known only through the registered component. The list has a first
        // element because empty lines were skipped above.
        item->setData(QVariant::fromValue(component->rootIds.constFirst()), IdRole);
        if (lines.size() > 2) {
            item->setData(lines.at(2).toInt(), DropTypeRole);
        }
        return item;
    }
};

// Writes a new file and renames it over the old one, as editors that save safely do: the path
// then names another file (testsupport::writeText writes into the same one).
bool replaceWithText(const QString &path, const QString &text)
{
    // Creates the component folder as well, so one call is enough for a new component. A failure
    // here shows up when the file cannot be opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The old content stays under the path until commit() renames the new file over it, so a
    // reader meets either the old text or the new one, never a part. If open() or write() fails,
    // commit() is not reached and the old file stays.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

// The counterpart of loadComponent(): ids A and B with the title "Alpha" give "A B\nAlpha\n".
QString componentText(const QList<Id> &ids, const QString &title)
{
    QStringList texts;
    for (const Id &id : ids) {
        texts << id.toString();
    }
    return texts.join(QLatin1Char(' ')) + QLatin1Char('\n') + title + QLatin1Char('\n');
}

// Keeps the order of the rows, which componentDeleted() compares; tests for which the order does
// not matter pass the result through sorted().
QStringList titles(const QStandardItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row) {
        result << model.item(row)->text();
    }
    return result;
}

// Works on its own copy, so lists such as loadedPaths keep their order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Each test runs between init() and cleanup() with a new folder and a new model. A slot ending in
// _data fills the table for the test of the same name, which then runs once per table row.
class tst_ComponentModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadEmptyPath();
    void load();
    void missingLibraryCreatedAndWatched();
    void emptySubfolderFilledLater();
    void componentDeleted();
    void componentSaved_data();
    void componentSaved();
    void libraryDeleted();
    void failedRebuild_data();
    void failedRebuild();
    void componentUnderSeveralIds();
    void copiedComponentFolder_data();
    void copiedComponentFolder();
    void eachCopyFollowsItsOwnFile();
    void secondLibrary();
    void lookups();
    void directRemovalAndRebuild();

private:
    // Gives the path only; the folder itself appears when init() writes the first component into
    // it.
    QString library() const { return m_root->filePath(QStringLiteral("library")); }
    QString fileOf(const QString &folder) const
    {
        return library() + QLatin1Char('/') + folder + QStringLiteral("/interfaceview.xml");
    }
    // Saves a followed component file again and waits until the model has read it: the watcher
    // reports in order, so every change made before has been handled by then. What else the
    // model read meanwhile stays in loadedPaths.
    bool passBarrier(const QString &followedFile, const QList<Id> &ids, const QString &title)
    {
        // Counted before the file is written, so earlier reads cannot end the wait: after one read
        // by load() the count is 1, and the wait ends at 2. The file must already be followed, or
        // the wait times out and gives false. Callers that want the row unchanged pass the ids and
        // title it already has.
        const int readBefore = m_model->loadedPaths.count(followedFile);
        return replaceWithText(followedFile, componentText(ids, title))
                && QTest::qWaitFor([&] { return m_model->loadedPaths.count(followedFile) > readBefore; });
    }
    // A complete component moved into the library in one step.
    bool addComponentFolder(const QString &folder, const QList<Id> &ids, const QString &title)
    {
        // Built outside the library, so the model sees one change, with the file already in place.
        // If the folder were created inside the library, it could be scanned while still empty,
        // and the file written later would go unnoticed, as emptySubfolderFilledLater() shows.
        const QString staging = m_root->filePath(QStringLiteral("staging/") + folder);
        return replaceWithText(staging + QStringLiteral("/interfaceview.xml"), componentText(ids, title))
                && QDir().rename(staging, library() + QLatin1Char('/') + folder);
    }

    // Declared before the model, so the model is destroyed first, in the same order as in
    // cleanup().
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<TestLibrary> m_model;
    // The ids are created once and shared by all the tests, while the model that registers them is
    // new for each.
    const Id m_alphaId = QUuid::createUuid();
    const Id m_betaId = QUuid::createUuid();
};

void tst_ComponentModel::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    // Without a valid temporary directory the paths built from m_root would lead nowhere useful,
    // so the test stops before it writes anything.
    QVERIFY(m_root->isValid());
    QVERIFY(replaceWithText(fileOf(QStringLiteral("alpha")), componentText({ m_alphaId }, QStringLiteral("Alpha"))));
    QVERIFY(replaceWithText(fileOf(QStringLiteral("beta")), componentText({ m_betaId }, QStringLiteral("Beta"))));
    m_model = std::make_unique<TestLibrary>(QStringLiteral("Components"));
}

void tst_ComponentModel::cleanup()
{
    // The model goes while its folder still exists, so it does not have to react to the removal of
    // the whole tree.
    m_model.reset();
    m_root.reset();
}

void tst_ComponentModel::loadEmptyPath()
{
    m_model->load(QString());
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->horizontalHeaderItem(0), nullptr);
    QCOMPARE(m_model->libraryPath(), QString());

    // After a real load, an empty path clears the rows and the header, but the library path and
    // the two registered components stay.
    m_model->load(library());
    m_model->load(QString());
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->horizontalHeaderItem(0), nullptr);
    QCOMPARE(m_model->libraryPath(), library());
    QCOMPARE(m_model->componentIDs().size(), 2);
}

void tst_ComponentModel::load()
{
    // Three entries that must not become rows: a visible folder without a component file, a hidden
    // folder with a complete component, and a file lying directly in the library. Only the first
    // is asked for its file.
    QVERIFY(QDir().mkpath(library() + QStringLiteral("/empty")));
    QVERIFY(replaceWithText(
            fileOf(QStringLiteral(".hidden")), componentText({ QUuid::createUuid() }, QStringLiteral("Hidden"))));
    QVERIFY(replaceWithText(library() + QStringLiteral("/loose.xml"), QStringLiteral("not a folder")));

    m_model->load(library());
    QCOMPARE(m_model->libraryPath(), library());
    QCOMPARE(m_model->horizontalHeaderItem(0)->text(), QStringLiteral("Components"));
    QCOMPARE(m_model->horizontalHeaderItem(0)->textAlignment(), Qt::AlignCenter);
    // Every visible subfolder is asked, also one without a file; hidden ones never.
    QCOMPARE(sorted(m_model->loadedPaths),
            (QStringList { fileOf(QStringLiteral("alpha")), fileOf(QStringLiteral("beta")),
                    fileOf(QStringLiteral("empty")) }));
    QCOMPARE(sorted(titles(*m_model)), (QStringList { QStringLiteral("Alpha"), QStringLiteral("Beta") }));
    QCOMPARE(m_model->componentPath(m_alphaId), fileOf(QStringLiteral("alpha")));
}

void tst_ComponentModel::missingLibraryCreatedAndWatched()
{
    // Both levels of this path are missing, so load() has to create the whole chain and not just
    // the last folder.
    const QString missing = m_root->filePath(QStringLiteral("new/library"));
    m_model->load(missing);
    QVERIFY(QFileInfo(missing).isDir());
    QCOMPARE(m_model->rowCount(), 0);

    // Staged by hand because addComponentFolder() moves folders into library() only. The rename is
    // then the first change in the folder that load() created.
    const QString staging = m_root->filePath(QStringLiteral("staging/gamma"));
    const Id gammaId = QUuid::createUuid();
    QVERIFY(replaceWithText(
            staging + QStringLiteral("/interfaceview.xml"), componentText({ gammaId }, QStringLiteral("Gamma"))));
    QVERIFY(QDir().rename(staging, missing + QStringLiteral("/gamma")));
    QTRY_COMPARE(titles(*m_model), QStringList { QStringLiteral("Gamma") });
    QCOMPARE(m_model->componentIDs(), QList<Id> { gammaId });
}

// Writing into a subfolder is no change of the library folder: it is seen with the next one.
void tst_ComponentModel::emptySubfolderFilledLater()
{
    m_model->load(library());
    QVERIFY(QDir().mkpath(library() + QStringLiteral("/gamma")));
    // Lets the model deal with the new, still empty gamma folder before the log is cleared; a late
    // scan would otherwise show up among the reads checked below.
    QVERIFY(passBarrier(fileOf(QStringLiteral("beta")), { m_betaId }, QStringLiteral("Beta")));
    m_model->loadedPaths.clear();
    QVERIFY(replaceWithText(
            fileOf(QStringLiteral("gamma")), componentText({ QUuid::createUuid() }, QStringLiteral("Gamma"))));
    QVERIFY(passBarrier(fileOf(QStringLiteral("beta")), { m_betaId }, QStringLiteral("Beta")));
    // The one read is the barrier's own, so the file written into gamma caused none.
    QCOMPARE(m_model->loadedPaths, QStringList { fileOf(QStringLiteral("beta")) });
    QCOMPARE(m_model->rowCount(), 2);

    // A new folder is a change of the library folder itself, and the scan it causes finds gamma's
    // file as well. delta has no file, so the count goes from 2 to 3, and the new row comes after
    // the two existing ones.
    QVERIFY(QDir().mkpath(library() + QStringLiteral("/delta")));
    QTRY_COMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_model->item(2)->text(), QStringLiteral("Gamma"));
}

void tst_ComponentModel::componentDeleted()
{
    QVERIFY(replaceWithText(
            fileOf(QStringLiteral("gamma")), componentText({ QUuid::createUuid() }, QStringLiteral("Gamma"))));
    m_model->load(library());
    QStringList before = titles(*m_model);
    QCOMPARE(before.size(), 3);

    QVERIFY(QDir(library() + QStringLiteral("/alpha")).removeRecursively());
    // The expected list keeps the order from before, so the comparison also shows that the
    // remaining rows did not move past each other.
    before.removeOne(QStringLiteral("Alpha"));
    QTRY_COMPARE(titles(*m_model), before);
    QVERIFY(!m_model->componentIDs().contains(m_alphaId));
    QCOMPARE(m_model->component(m_alphaId), nullptr);
    QCOMPARE(m_model->componentIDs().size(), 2);
}

void tst_ComponentModel::componentSaved_data()
{
    // Writing in place keeps the file the path named before, while replacing it puts another file
    // under the same path; following the path has to survive both.
    QTest::addColumn<bool>("replaceFile");
    QTest::newRow("written in place") << false;
    QTest::newRow("replaced by a new file") << true;
}

// The row is rebuilt at its place, twice: the rebuilt component's file is watched again.
void tst_ComponentModel::componentSaved()
{
    QFETCH(bool, replaceFile);

    m_model->load(library());
    // Remembered rather than assumed, so the test does not depend on the order in which the
    // folders were read.
    const int row = m_model->itemById(m_alphaId)->row();
    QList<bool> updatingFlags;
    // This signal comes while the item still exists, so its UpdatingRole can be read at the last
    // moment before a rebuild takes the old row away.
    connect(m_model.get(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [&](const QModelIndex &, int first, int) {
        updatingFlags << m_model->item(first)->data(ComponentModel::UpdatingRole).toBool();
    });

    const auto save = [&](const QString &title) {
        const QString text = componentText({ m_alphaId }, title);
        if (replaceFile) {
            return replaceWithText(fileOf(QStringLiteral("alpha")), text);
        }
        QFile file(fileOf(QStringLiteral("alpha")));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
    };
    for (const QString &title : { QStringLiteral("Alpha 2"), QStringLiteral("Alpha 3") }) {
        QVERIFY(save(title));
        QTRY_COMPARE(m_model->item(row)->text(), title);
        QCOMPARE(m_model->rowCount(), 2);
        // The row that stands there now has no updating mark at all: the role is unset, not set to
        // false.
        QCOMPARE(m_model->itemById(m_alphaId)->data(ComponentModel::UpdatingRole), QVariant());
    }
    // An empty list contains no false either, so the next check would prove nothing without this
    // one.
    QVERIFY(!updatingFlags.isEmpty());
    QVERIFY(!updatingFlags.contains(false));
    QCOMPARE(m_model->componentIDs().size(), 2);
}

void tst_ComponentModel::libraryDeleted()
{
    m_model->load(library());
    QVERIFY(QDir(library()).removeRecursively());
    // Only the row count is waited for. The ids are compared right after it, so they have to be
    // gone by the time the rows are.
    QTRY_COMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->componentIDs(), QList<Id>());
}

void tst_ComponentModel::failedRebuild_data()
{
    QTest::addColumn<bool>("deleted"); // the file is deleted first; else it is cut short in place
    QTest::addColumn<bool>("slowly"); // then written again in two steps, the first unreadable

    QTest::newRow("saved slowly in place") << false << true;
    QTest::newRow("deleted and written again") << true << false;
    QTest::newRow("deleted and written again slowly") << true << true;
}

// A file that yields no component for a while loses its row only until it reads again.
void tst_ComponentModel::failedRebuild()
{
    QFETCH(bool, deleted);
    QFETCH(bool, slowly);

    m_model->load(library());
    const int row = m_model->itemById(m_alphaId)->row();
    const QString file = fileOf(QStringLiteral("alpha"));
    // The mode decides whether the text replaces the content or is added to it. A file deleted
    // before is created again by opening it, and a short write counts as a failure.
    const auto writeInPlace = [](const QString &path, const QByteArray &text, QIODevice::OpenMode mode) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly | mode) && out.write(text) == text.size();
    };

    if (deleted) {
        QVERIFY(QFile::remove(file));
    } else {
        // One line without a title, so loadComponent() gives nullptr and the row has to go.
        QVERIFY(writeInPlace(file, "half a file", QIODevice::Truncate));
    }
    QTRY_COMPARE(titles(*m_model), QStringList { QStringLiteral("Beta") });
    QCOMPARE(m_model->component(m_alphaId), nullptr);

    const QByteArray whole = componentText({ m_alphaId }, QStringLiteral("Alpha again")).toUtf8();
    if (slowly) {
        // Cutting at the first newline leaves the id alone in the first part, which is a single
        // line and gives no component. The second part starts with that newline and completes the
        // file when appended.
        const int half = whole.indexOf('\n');
        QVERIFY(writeInPlace(file, whole.left(half), QIODevice::Truncate));
        // Without the barrier, the count of 1 could simply mean that the first half had not been
        // handled yet.
        QVERIFY(passBarrier(fileOf(QStringLiteral("beta")), { m_betaId }, QStringLiteral("Beta")));
        QCOMPARE(m_model->rowCount(), 1);
        QVERIFY(writeInPlace(file, whole.mid(half), QIODevice::Append));
    } else {
        QVERIFY(writeInPlace(file, whole, QIODevice::Truncate));
    }
    QTRY_COMPARE(m_model->rowCount(), 2);
    // The row comes back at its old place: if Alpha was at row 0, Beta moved up to 0 in the
    // meantime and has to make room again.
    QCOMPARE(m_model->item(row)->text(), QStringLiteral("Alpha again"));
    QCOMPARE(m_model->componentPath(m_alphaId), file);

    // Followed as before from then on.
    QVERIFY(replaceWithText(file, componentText({ m_alphaId }, QStringLiteral("Alpha saved"))));
    QTRY_COMPARE(m_model->item(row)->text(), QStringLiteral("Alpha saved"));
    QCOMPARE(m_model->rowCount(), 2);
}

void tst_ComponentModel::componentUnderSeveralIds()
{
    const Id secondId = QUuid::createUuid();
    QVERIFY(replaceWithText(
            fileOf(QStringLiteral("alpha")), componentText({ m_alphaId, secondId }, QStringLiteral("Alpha"))));
    m_model->load(library());
    // Both ids lead to one shared record, not to two equal ones.
    QCOMPARE(m_model->component(secondId), m_model->component(m_alphaId));

    // A change of the library folder leaves it alone while its file is there
    QVERIFY(addComponentFolder(QStringLiteral("gamma"), { QUuid::createUuid() }, QStringLiteral("Gamma")));
    QTRY_COMPARE(m_model->rowCount(), 3);
    QVERIFY(passBarrier(fileOf(QStringLiteral("beta")), { m_betaId }, QStringLiteral("Beta")));
    QVERIFY(m_model->itemById(m_alphaId));
    QVERIFY(m_model->componentIDs().contains(secondId));

    // and removes its row once the file is gone.
    QVERIFY(QDir(library() + QStringLiteral("/alpha")).removeRecursively());
    // The file had two ids but one row, so Beta and Gamma remain.
    QTRY_VERIFY(!m_model->itemById(m_alphaId));
    QCOMPARE(m_model->rowCount(), 2);
}

void tst_ComponentModel::copiedComponentFolder_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("fileFirst"); // the file goes, and its folder only after a while
    QTest::addColumn<QStringList>("remaining");

    // Listed alphabetically, because the test compares it with sorted titles.
    const QStringList withOriginal { QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma") };
    QTest::newRow("the copy deleted") << QStringLiteral("alpha_copy") << QStringLiteral("alpha") << false
                                      << withOriginal;
    QTest::newRow("the copy's file deleted first")
            << QStringLiteral("alpha_copy") << QStringLiteral("alpha") << true << withOriginal;
    QTest::newRow("the original deleted")
            << QStringLiteral("alpha") << QStringLiteral("alpha_copy") << false
            << QStringList { QStringLiteral("Alpha copy"), QStringLiteral("Beta"), QStringLiteral("Gamma") };
}

// A copied component folder: two files with the same component id keep one row each.
void tst_ComponentModel::copiedComponentFolder()
{
    QFETCH(QString, deleted);
    QFETCH(QString, kept);
    QFETCH(bool, fileFirst);
    QFETCH(QStringList, remaining);

    m_model->load(library());
    // Installed before the copy arrives, so that the warning about the shared id is caught; it has
    // to name both files.
    testsupport::WarningCatcher warnings;
    QVERIFY(addComponentFolder(QStringLiteral("alpha_copy"), { m_alphaId }, QStringLiteral("Alpha copy")));
    QTRY_COMPARE(m_model->rowCount(), 3);
    QVERIFY2(warnings.joined().contains(fileOf(QStringLiteral("alpha")))
                    && warnings.joined().contains(fileOf(QStringLiteral("alpha_copy"))),
            qPrintable(warnings.joined()));

    // Further changes of the library folder add no row for a file that has one.
    QVERIFY(addComponentFolder(QStringLiteral("gamma"), { QUuid::createUuid() }, QStringLiteral("Gamma")));
    QTRY_COMPARE(m_model->rowCount(), 4);
    // One more change of the library folder, this time without a component. The barrier after it
    // makes sure a row added by mistake would already be there when the titles are compared.
    QVERIFY(QDir().mkpath(library() + QStringLiteral("/empty")));
    QVERIFY(passBarrier(fileOf(QStringLiteral("beta")), { m_betaId }, QStringLiteral("Beta")));
    const QStringList all { QStringLiteral("Alpha"), QStringLiteral("Alpha copy"), QStringLiteral("Beta"),
        QStringLiteral("Gamma") };
    QCOMPARE(sorted(titles(*m_model)), all);

    // A deleted folder takes its own row along, whichever of the two it was.
    if (fileFirst) {
        QVERIFY(QFile::remove(fileOf(deleted)));
        // Makes the model handle the loss of the file on its own, so that the removal of the
        // folder comes as a separate, later change.
        QVERIFY(passBarrier(fileOf(QStringLiteral("beta")), { m_betaId }, QStringLiteral("Beta")));
    }
    QVERIFY(QDir(library() + QLatin1Char('/') + deleted).removeRecursively());
    QTRY_COMPARE(sorted(titles(*m_model)), remaining);
    // The titles may match for a moment while reports are still waiting, so they are compared
    // again once those have been handled.
    QVERIFY(passBarrier(fileOf(QStringLiteral("beta")), { m_betaId }, QStringLiteral("Beta")));
    QCOMPARE(sorted(titles(*m_model)), remaining);

    // The file that is left holds the id from now on: its changes reach its row.
    QCOMPARE(m_model->componentPath(m_alphaId), fileOf(kept));
    QVERIFY(replaceWithText(fileOf(kept), componentText({ m_alphaId }, QStringLiteral("Alpha saved"))));
    QTRY_VERIFY(titles(*m_model).contains(QStringLiteral("Alpha saved")));
    QCOMPARE(m_model->rowCount(), 3);
}

// Whichever file registered the id last, each row is rebuilt from its own file.
void tst_ComponentModel::eachCopyFollowsItsOwnFile()
{
    m_model->load(library());
    QVERIFY(addComponentFolder(QStringLiteral("alpha_copy"), { m_alphaId }, QStringLiteral("Alpha copy")));
    QTRY_COMPARE(m_model->rowCount(), 3);

    // Each read registers the id again, so the saves alternate: alpha_copy registered last before
    // this one, alpha before the next, and alpha_copy before the third. Every save therefore hits
    // the file that does not hold the latest registration.
    QVERIFY(replaceWithText(fileOf(QStringLiteral("alpha")), componentText({ m_alphaId }, QStringLiteral("Alpha 2"))));
    QTRY_COMPARE(sorted(titles(*m_model)),
            (QStringList { QStringLiteral("Alpha 2"), QStringLiteral("Alpha copy"), QStringLiteral("Beta") }));
    QVERIFY(replaceWithText(
            fileOf(QStringLiteral("alpha_copy")), componentText({ m_alphaId }, QStringLiteral("Alpha copy 2"))));
    QTRY_COMPARE(sorted(titles(*m_model)),
            (QStringList { QStringLiteral("Alpha 2"), QStringLiteral("Alpha copy 2"), QStringLiteral("Beta") }));
    QVERIFY(replaceWithText(fileOf(QStringLiteral("alpha")), componentText({ m_alphaId }, QStringLiteral("Alpha 3"))));
    QTRY_COMPARE(sorted(titles(*m_model)),
            (QStringList { QStringLiteral("Alpha 3"), QStringLiteral("Alpha copy 2"), QStringLiteral("Beta") }));
}

void tst_ComponentModel::secondLibrary()
{
    m_model->load(library());
    const QString second = m_root->filePath(QStringLiteral("second"));
    const Id gammaId = QUuid::createUuid();
    QVERIFY(replaceWithText(
            second + QStringLiteral("/gamma/interfaceview.xml"), componentText({ gammaId }, QStringLiteral("Gamma"))));

    // Loading another path replaces the rows and the registered ids; nothing of alpha and beta is
    // carried over.
    m_model->load(second);
    QCOMPARE(titles(*m_model), QStringList { QStringLiteral("Gamma") });
    QCOMPARE(m_model->componentIDs(), QList<Id> { gammaId });
    QCOMPARE(m_model->libraryPath(), second);

    // The first library is no longer followed.
    m_model->loadedPaths.clear();
    QVERIFY(replaceWithText(fileOf(QStringLiteral("alpha")), componentText({ m_alphaId }, QStringLiteral("Alpha 2"))));
    QVERIFY(QDir().mkpath(library() + QStringLiteral("/delta")));
    const QString gammaFile = second + QStringLiteral("/gamma/interfaceview.xml");
    // The barrier needs a file that is followed now, so it uses gamma's; waiting for beta would
    // time out. The two changes above came earlier and must have caused no read by then.
    QVERIFY(passBarrier(gammaFile, { gammaId }, QStringLiteral("Gamma")));
    QCOMPARE(m_model->loadedPaths, QStringList { gammaFile });
    QCOMPARE(titles(*m_model), QStringList { QStringLiteral("Gamma") });
}

void tst_ComponentModel::lookups()
{
    m_model->load(library());
    QCOMPARE(m_model->asn1Files(m_betaId), QStringList { library() + QStringLiteral("/beta/types.asn") });
    // An unknown id gives an empty list or an empty path, and a null object further down.
    QCOMPARE(m_model->asn1Files(QUuid::createUuid()), QStringList());
    QCOMPARE(m_model->componentPath(QUuid::createUuid()), QString());

    shared::VEObject *object = m_model->getObject(m_betaId);
    QVERIFY(object);
    QCOMPARE(object->id(), m_betaId);
    QCOMPARE(m_model->getObject(QUuid::createUuid()), nullptr);
    // The shared record changed after registering no longer lists the id.
    m_model->component(m_betaId)->rootIds.clear();
    QCOMPARE(m_model->getObject(m_betaId), nullptr);

    // Only a UUID value in role 257 identifies a row.
    QStandardItem *beta = m_model->itemById(m_betaId);
    QVERIFY(beta);
    // The same id as text: it reads alike, but the type of the stored value differs, so the row is
    // no longer found.
    beta->setData(m_betaId.toString(), ComponentModel::IdRole);
    QCOMPARE(m_model->itemById(m_betaId), nullptr);
    QCOMPARE(m_model->itemById(QUuid::createUuid()), nullptr);
}

void tst_ComponentModel::directRemovalAndRebuild()
{
    m_model->load(library());
    const int betaRow = m_model->itemById(m_betaId)->row();

    QVERIFY(replaceWithText(fileOf(QStringLiteral("beta")), componentText({ m_betaId }, QStringLiteral("Beta 2"))));
    // Direct calls act before they return, so the results in this test are compared without
    // waiting for the watcher.
    m_model->reloadComponent(m_betaId);
    QCOMPARE(m_model->item(betaRow)->text(), QStringLiteral("Beta 2"));

    m_model->removeComponent(m_alphaId);
    QCOMPARE(titles(*m_model), QStringList { QStringLiteral("Beta 2") });
    QCOMPARE(m_model->componentIDs(), QList<Id> { m_betaId });

    // A row whose id nobody registered is kept and not rebuilt.
    auto loose = new QStandardItem(QStringLiteral("loose"));
    const Id looseId = QUuid::createUuid();
    // The row gets an id, but addComponent() was never called for it, so there is no file to
    // rebuild it from.
    loose->setData(QVariant::fromValue(looseId), ComponentModel::IdRole);
    m_model->appendRow(loose);
    m_model->loadedPaths.clear();
    m_model->reloadComponent(looseId);
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_model->loadedPaths, QStringList());
    // Removal needs only the row's id, so unlike the rebuild it also works for this row and leaves
    // Beta alone.
    m_model->removeComponent(looseId);
    QCOMPARE(m_model->rowCount(), 1);
}

QTEST_MAIN(tst_ComponentModel)

#include "tst_componentmodel.moc"
