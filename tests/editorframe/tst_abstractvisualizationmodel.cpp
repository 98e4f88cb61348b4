/*
 * Tests an item model that mirrors the objects of a VEModel as a tree of QStandardItem rows.
 * Objects enter through addObject() or addObjects() or, to shape a batch by hand, through
 * addObjectImpl() and an objectsAdded signal emitted by the test. The rows are then read back with
 * getItem() and texts(). TitledObject supplies a title that can change, and TreeModel sets the
 * sort key and connects the rename signal when it creates an item.
 */
#include "commands/commandsstackbase.h"
#include "editorframe/abstractvisualizationmodel.h"
#include "entitycore/vemodel.h"
#include "stubobject.h"

#include <QPointer>
#include <QTest>
#include <QUndoStack>

#include <memory>

using shared::AbstractVisualizationModel;
using shared::Id;
using shared::VEObject;

using SortKeys = QHash<QString, int>;

namespace {

// An object with a fresh id and a title that the tree shows as the row's text.
class TitledObject : public testsupport::StubObject
{
    Q_OBJECT
public:
    explicit TitledObject(const QString &title, QObject *parent = nullptr)
        : testsupport::StubObject(shared::createId(), parent)
        , m_title(title)
    {
    }
    QString titleUI() const override { return m_title; }
    void rename(const QString &title)
    {
        // Stored before the signal goes out, because the connected updateItem() reads the new
        // title during the emission.
        m_title = title;
        Q_EMIT renamed();
    }

Q_SIGNALS:
    void renamed();

private:
    QString m_title;
};

// Sorts siblings by a key per title when keys are given, and follows renames.
class TreeModel : public AbstractVisualizationModel
{
public:
    using AbstractVisualizationModel::AbstractVisualizationModel;

    // Read when an item is created, so it has to be filled before the objects are added.
    QHash<QString, int> sortKeys;

protected:
    QList<QStandardItem *> createItems(VEObject *obj) override
    {
        QList<QStandardItem *> items = AbstractVisualizationModel::createItems(obj);
        // A title without a key gets no SortRole data at all. Using value() alone would give it
        // the key 0.
        if (sortKeys.contains(obj->titleUI())) {
            items.constFirst()->setData(sortKeys.value(obj->titleUI()), SortRole);
        }
        if (auto titled = qobject_cast<TitledObject *>(obj)) {
            // With the tree as receiver, the connection ends when either the object or the tree is
            // destroyed.
            connect(titled, &TitledObject::renamed, this, &TreeModel::updateItem);
        }
        return items;
    }
};

// Reads the direct children in column 0 and does not go deeper.
QStringList texts(const QStandardItem *parent)
{
    QStringList result;
    for (int row = 0; row < parent->rowCount(); ++row) {
        result << parent->child(row)->text();
    }
    return result;
}

} // namespace

class tst_AbstractVisualizationModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rowsFollowTheDocument();
    void childBeforeParentInABatch();
    void addedTwice();
    void removalTakesEverythingBelow();
    void clearing();
    void siblingOrder_data();
    void siblingOrder();
    void refreshing();
    void documentDestroyedFirst();
    void lookups();

private:
    // Members are destroyed in reverse order, so the tree would go before the stack and the
    // document, as in cleanup().
    std::unique_ptr<shared::VEModel> m_document;
    std::unique_ptr<shared::cmd::CommandsStackBase> m_stack;
    std::unique_ptr<TreeModel> m_tree;
};

// Qt Test calls this before each test function and again for each data row, so both rows of
// siblingOrder() start with an empty tree.
void tst_AbstractVisualizationModel::init()
{
    m_document = std::make_unique<shared::VEModel>();
    m_stack = std::make_unique<shared::cmd::CommandsStackBase>();
    m_tree = std::make_unique<TreeModel>(m_document.get(), m_stack.get());
    m_tree->setHorizontalHeaderLabels({ QStringLiteral("Objects") });
}

// Also runs after a failed test. The tree goes before the document it follows;
// documentDestroyedFirst() covers the opposite order, and resetting an already empty pointer does
// no harm.
void tst_AbstractVisualizationModel::cleanup()
{
    m_tree.reset();
    m_stack.reset();
    m_document.reset();
}

void tst_AbstractVisualizationModel::rowsFollowTheDocument()
{
    auto function = new TitledObject(QStringLiteral("function"));
    auto iface = new TitledObject(QStringLiteral("iface"), function);
    auto comment = new TitledObject(QStringLiteral("comment"));
    // The parent stands before its child in the list, because the child's row needs the parent's
    // row to be there.
    m_document->addObjects(QList<VEObject *> { function, iface });
    QVERIFY(m_document->addObject(comment));

    // Top-level objects (owned by the document) at the top, the child under its parent's row.
    QCOMPARE(comment->parent(), m_document.get());
    QCOMPARE(texts(m_tree->invisibleRootItem()),
            (QStringList { QStringLiteral("function"), QStringLiteral("comment") }));
    QStandardItem *functionItem = m_tree->getItem(function);
    QCOMPARE(texts(functionItem), QStringList { QStringLiteral("iface") });
    QCOMPARE(m_tree->getItem(iface)->parent(), functionItem);

    QStandardItem *ifaceItem = m_tree->getItem(iface->id());
    // The id under IdRole leads from a row back to its object, as the check of
    // qStandardItemToIVObject() below shows.
    QCOMPARE(ifaceItem->data(AbstractVisualizationModel::IdRole).value<Id>(), iface->id());
    QVERIFY(ifaceItem->isDragEnabled());
    QVERIFY(ifaceItem->isEditable());
    QCOMPARE(m_tree->qStandardItemToIVObject(ifaceItem), iface);
    QCOMPARE(m_tree->sortRole(), 258);
    // The command stack is only kept for subclasses.
    QCOMPARE(m_stack->undoStack()->count(), 0);
}

void tst_AbstractVisualizationModel::childBeforeParentInABatch()
{
    auto parent = new TitledObject(QStringLiteral("parent"));
    auto child = new TitledObject(QStringLiteral("child"), parent);
    // addObjectImpl() puts an object into the document without the tree learning of it, so the
    // signals emitted below decide what the tree sees.
    QVERIFY(m_document->addObjectImpl(parent));
    QVERIFY(m_document->addObjectImpl(child));

    // The ids are taken in list order. When the child's turn comes its parent has no row, so it is
    // passed over; the parent then gets a row without children.
    Q_EMIT m_document->objectsAdded({ child->id(), parent->id() });
    QVERIFY(m_tree->getItem(parent));
    QVERIFY(!m_tree->getItem(child));
    QCOMPARE(m_tree->getItem(parent)->rowCount(), 0);

    // Nothing retries it: another batch without the child leaves it without a row.
    Q_EMIT m_document->objectsAdded({ parent->id() });
    QVERIFY(!m_tree->getItem(child));

    // Ids the document does not hold are skipped.
    Q_EMIT m_document->objectsAdded({ shared::createId(), child->id() });
    // The parent has its row by now, so the child is placed, although an unknown id came before it
    // in the batch.
    QCOMPARE(m_tree->getItem(child)->parent(), m_tree->getItem(parent));
}

// The object is announced three times, once by addObject() and twice in one batch, and must still
// have a single row.
void tst_AbstractVisualizationModel::addedTwice()
{
    auto object = new TitledObject(QStringLiteral("object"));
    QVERIFY(m_document->addObject(object));
    Q_EMIT m_document->objectsAdded({ object->id(), object->id() });
    QCOMPARE(m_tree->rowCount(), 1);
}

void tst_AbstractVisualizationModel::removalTakesEverythingBelow()
{
    auto top = new TitledObject(QStringLiteral("top"));
    auto middle = new TitledObject(QStringLiteral("middle"), top);
    auto bottom = new TitledObject(QStringLiteral("bottom"), middle);
    auto other = new TitledObject(QStringLiteral("other"));
    m_document->addObjects(QList<VEObject *> { top, middle, bottom, other });
    QCOMPARE(m_tree->rowCount(), 2);

    // Removing the middle object takes its row with everything below it, although the bottom
    // object is still in the document.
    QVERIFY(m_document->removeObject(middle));
    QVERIFY(!m_tree->getItem(middle));
    QVERIFY(!m_tree->getItem(bottom));
    QCOMPARE(m_tree->getItem(top)->rowCount(), 0);
    QCOMPARE(texts(m_tree->invisibleRootItem()), (QStringList { QStringLiteral("top"), QStringLiteral("other") }));

    // The lower object's own removal finds no row any more.
    QVERIFY(m_document->removeObject(bottom));
    QCOMPARE(m_tree->rowCount(), 2);
    QVERIFY(m_tree->getItem(top));
    QVERIFY(m_tree->getItem(other));

    // A top-level row goes from under the root.
    QVERIFY(m_document->removeObject(top));
    QCOMPARE(texts(m_tree->invisibleRootItem()), QStringList { QStringLiteral("other") });
}

void tst_AbstractVisualizationModel::clearing()
{
    auto top = new TitledObject(QStringLiteral("top"));
    auto child = new TitledObject(QStringLiteral("child"), top);
    m_document->addObjects(QList<VEObject *> { top, child });
    // A row that the document never announced goes as well.
    m_tree->appendRow(new QStandardItem(QStringLiteral("extra")));
    const shared::Id topId = top->id(); // clearing deletes the objects

    m_document->clear();
    QCOMPARE(m_tree->rowCount(), 0);
    QVERIFY(!m_tree->getItem(topId));
    // The header set in init() survives, which means that only rows are removed:
    // QStandardItemModel::clear() would take the header as well.
    QCOMPARE(m_tree->horizontalHeaderItem(0)->text(), QStringLiteral("Objects"));
}

// Each inner list is the order expected after one more addition. The test adds c, a, b; with the
// keys 1, 2, 3 for a, b, c the rows read c, then a c, then a b c.
void tst_AbstractVisualizationModel::siblingOrder_data()
{
    QTest::addColumn<SortKeys>("sortKeys");
    QTest::addColumn<QList<QStringList>>("afterEachAddition");

    QTest::newRow("no sort key: order of insertion")
            << SortKeys()
            << QList<QStringList> { { QStringLiteral("c") }, { QStringLiteral("c"), QStringLiteral("a") },
                   { QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b") } };
    QTest::newRow("sort keys: ascending after every addition")
            << SortKeys { { QStringLiteral("a"), 1 }, { QStringLiteral("b"), 2 }, { QStringLiteral("c"), 3 } }
            << QList<QStringList> { { QStringLiteral("c") }, { QStringLiteral("a"), QStringLiteral("c") },
                   { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") } };
}

void tst_AbstractVisualizationModel::siblingOrder()
{
    QFETCH(SortKeys, sortKeys);
    QFETCH(QList<QStringList>, afterEachAddition);

    m_tree->sortKeys = sortKeys;
    auto parent = new TitledObject(QStringLiteral("parent"));
    QVERIFY(m_document->addObject(parent));
    const QStringList titles { QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b") };
    for (int i = 0; i < titles.size(); ++i) {
        QVERIFY(m_document->addObject(new TitledObject(titles.at(i), parent)));
        // Checked after each addition, so a model that sorts just once at the end would fail.
        QCOMPARE(texts(m_tree->getItem(parent)), afterEachAddition.at(i));
    }
}

void tst_AbstractVisualizationModel::refreshing()
{
    auto top = new TitledObject(QStringLiteral("top"));
    auto child = new TitledObject(QStringLiteral("child"), top);
    auto grandChild = new TitledObject(QStringLiteral("grand child"), child);
    m_document->addObjects(QList<VEObject *> { top, child, grandChild });

    // A signal of the object refreshes its own row only.
    child->rename(QStringLiteral("renamed child"));
    QCOMPARE(m_tree->getItem(child)->text(), QStringLiteral("renamed child"));

    // Items changed behind the model's back are refreshed from the root down.
    m_tree->getItem(top)->setText(QStringLiteral("stale"));
    // Writing to the item leaves the object's title as it was, so the refresh has something to
    // restore.
    m_tree->getItem(grandChild)->setText(QStringLiteral("stale"));
    // This item has no id and belongs to no object, yet a child of it does, so the refresh has to
    // pass through it.
    QStandardItem *foreign = new QStandardItem(QStringLiteral("foreign"));
    m_tree->getItem(top)->appendRow(foreign);
    foreign->appendRow(new QStandardItem(QStringLiteral("stale")));
    // A second item with the id of "top". The refresh goes by the id stored in the item, so this
    // one takes the same title although getItem() returns another row.
    foreign->child(0)->setData(QVariant::fromValue(top->id()), AbstractVisualizationModel::IdRole);

    m_tree->updateChildItems(m_tree->invisibleRootItem());
    QCOMPARE(m_tree->getItem(top)->text(), QStringLiteral("top"));
    QCOMPARE(m_tree->getItem(grandChild)->text(), QStringLiteral("grand child"));
    // An item of no object keeps its text; the walk goes on below it.
    QCOMPARE(foreign->text(), QStringLiteral("foreign"));
    QCOMPARE(foreign->child(0)->text(), QStringLiteral("top"));

    // Null is accepted; the check is that the call returns.
    m_tree->updateChildItems(nullptr);
}

void tst_AbstractVisualizationModel::documentDestroyedFirst()
{
    auto top = new TitledObject(QStringLiteral("top"));
    QVERIFY(m_document->addObject(top));
    QStandardItem *item = m_tree->getItem(top);
    const Id id = top->id();

    // The document owns the top-level object and deletes it too, so from here on just the copied
    // id may be used, not the pointer.
    m_document.reset();
    QCOMPARE(m_tree->rowCount(), 1);
    // The item still carries its id, but there is no document left to find the object in. For the
    // same reason the refresh below keeps the old text.
    QCOMPARE(m_tree->qStandardItemToIVObject(item), nullptr);
    m_tree->updateChildItems(m_tree->invisibleRootItem());
    QCOMPARE(item->text(), QStringLiteral("top"));
    QCOMPARE(m_tree->getItem(id), item);
}

void tst_AbstractVisualizationModel::lookups()
{
    // Neither this object nor the next two are added to the document, so the tree has no row for
    // them.
    TitledObject loose(QStringLiteral("loose"));
    TitledObject orphanParent(QStringLiteral("not in the tree"));
    auto orphan = new TitledObject(QStringLiteral("orphan"), &orphanParent);

    QCOMPARE(m_tree->getItem(Id()), nullptr);
    // The cast selects the overload for objects, as getItem() also takes an id.
    QCOMPARE(m_tree->getItem(static_cast<VEObject *>(nullptr)), nullptr);
    QCOMPARE(m_tree->getItem(&loose), nullptr);
    QCOMPARE(m_tree->getParentItem(nullptr), nullptr);
    // An object without a parent counts as top-level, so its place is the root even though it has
    // no row. One whose parent has no row gets null, not the root.
    QCOMPARE(m_tree->getParentItem(&loose), m_tree->invisibleRootItem());
    QCOMPARE(m_tree->getParentItem(orphan), nullptr);
    QCOMPARE(m_tree->qStandardItemToIVObject(nullptr), nullptr);

    // A model without document works on nothing.
    TreeModel detached(nullptr, nullptr);
    QCOMPARE(detached.qStandardItemToIVObject(detached.invisibleRootItem()), nullptr);
}

// QStandardItemModel belongs to Qt Gui, and QTEST_MAIN creates a GUI application when that module
// is in use.
QTEST_MAIN(tst_AbstractVisualizationModel)

#include "tst_abstractvisualizationmodel.moc"
