/*
 * Checks the two-column table model that shows and edits the attributes and properties of one data
 * object. Before each test a fresh fixture, an open command group and a model are built on one
 * another, and the tests then drive the model through item roles, createProperty, removeProperty
 * and moveRows. An accepted edit is followed along its whole path: the command text recorded by
 * the fixture's stack, the value and kind then held by the object, and the cell that shows it. A
 * refused edit has to leave the recorded commands and the object as they were. Rows are looked up
 * by name, since creating, renaming or moving one can shift the others.
 */
#include "editorframe/propertieslistmodel.h"
#include "entitycore/propertytemplate.h"
#include "propertiestestsupport.h"

#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using shared::PropertiesListModel;
using shared::PropertyTemplate;
using Type = EntityAttribute::Type;
// Qt's meta-type system must know the enum before it can be used as a test data column and fetched
// again in numberingsWhereTheyMeet. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(EntityAttribute::Type)

class tst_PropertiesListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rows();
    void numberingsWhereTheyMeet_data();
    void numberingsWhereTheyMeet();
    void nameCellEditability();
    void valueCellEditability();
    void valuePattern_data();
    void valuePattern();
    void equalValuePushesNothing();
    void rename_data();
    void rename();
    void acceptedEditUpdatesRowInPlace();
    void createAndRemove();
    void moveKeepsNamesWithRows();
    void plainItemData();
    void objectGone();
    void header();

private:
    // Gives -1 for a name without a row, which the rename and remove tests rely on to show that a
    // row has gone.
    int rowOf(const QString &name) const;
    QStringList names() const;

    // The three members are declared in the order in which they depend on each other: the macro
    // points to the fixture's stack, and the model gets pointers to the macro and to the fixture's
    // config and object.
    std::unique_ptr<testsupport::PropertiesFixture> m_fixture;
    std::unique_ptr<shared::cmd::CommandsStackBase::Macro> m_macro;
    std::unique_ptr<PropertiesListModel> m_model;
};

// Qt Test runs this before each test function and again for each data row, so no edit leaks from
// one case into the next. The macro must exist before the model, which takes a pointer to it.
void tst_PropertiesListModel::init()
{
    m_fixture = std::make_unique<testsupport::PropertiesFixture>();
    m_macro = std::make_unique<shared::cmd::CommandsStackBase::Macro>(&m_fixture->stack, QStringLiteral("Edit"));
    m_model = std::make_unique<PropertiesListModel>(m_macro.get(), &m_fixture->config);
    m_model->setDataObject(&m_fixture->function);
}

// Tears down in the reverse order of init, so that nothing outlives what it points to. A member
// that a test has already reset is null here, and resetting it again does nothing.
void tst_PropertiesListModel::cleanup()
{
    m_model.reset();
    m_macro.reset();
    m_fixture.reset();
}

// Compares the name cell's PropertyDataRole and not its display text, because the shown label can
// differ: the row "name" is displayed as "Name". The comparison respects case, which keeps "Aprop"
// and "aprop" apart.
int tst_PropertiesListModel::rowOf(const QString &name) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->index(row, 0).data(PropertiesListModel::PropertyDataRole).toString() == name) {
            return row;
        }
    }
    return -1;
}

// Reads each name through the value column, whereas rowOf reads it from the name column, so the
// tests exercise both ways of getting from a cell to its name.
QStringList tst_PropertiesListModel::names() const
{
    QStringList result;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        result << PropertiesListModel::tokenNameFromIndex(m_model->index(row, 1));
    }
    return result;
}

// Defined names in definition order (hidden and refused ones left out), then the others
// without regard to case.
void tst_PropertiesListModel::rows()
{
    // Aprop, bprop, Cprop, is_type shows the order without regard to case: sorting by character
    // code would put Cprop before bprop. It also shows that properties and attributes mix in this
    // second part.
    QCOMPARE(names(),
            (QStringList { QStringLiteral("name"), QStringLiteral("period"), QStringLiteral("kind"),
                    QStringLiteral("fixed"), QStringLiteral("Aprop"), QStringLiteral("bprop"), QStringLiteral("Cprop"),
                    QStringLiteral("is_type") }));
    QCOMPARE(m_model->columnCount(), 2);

    const auto cell = [this](const QString &name, int column, int role) {
        return m_model->index(rowOf(name), column).data(role);
    };
    // The definition of "name" yields a label of its own, while "kind" falls back to the plain
    // name.
    QCOMPARE(cell(QStringLiteral("name"), 0, Qt::DisplayRole).toString(), QStringLiteral("Name"));
    QCOMPARE(cell(QStringLiteral("kind"), 0, Qt::DisplayRole).toString(), QStringLiteral("kind"));
    QCOMPARE(
            cell(QStringLiteral("name"), 1, PropertiesListModel::PropertyDataRole).toString(), QStringLiteral("Alpha"));
    QCOMPARE(cell(QStringLiteral("name"), 1, PropertiesListModel::PropertyValidatorRole).toString(),
            QStringLiteral("[a-zA-Z0-9_]+"));
    // The value cell leaves the display role empty; its text is found under PropertyDataRole, so
    // whatever draws the cell has to ask for that role.
    QVERIFY(cell(QStringLiteral("name"), 1, Qt::DisplayRole).isNull());

    // A defined value the object lacks shows the default, as text, and stays unstored.
    QCOMPARE(
            cell(QStringLiteral("period"), 1, PropertiesListModel::PropertyDataRole), QVariant(QStringLiteral("1000")));
    QVERIFY(!m_fixture->function.entityAttribute(QStringLiteral("period")).isValid());
    QVERIFY(!m_fixture->function.entityAttribute(QStringLiteral("fixed")).isValid());

    // Edit values: the enumeration's entries; an empty text for undefined names.
    QCOMPARE(cell(QStringLiteral("kind"), 1, PropertiesListModel::PropertyEditValueRole).toStringList(),
            (QStringList { QStringLiteral("Cyclic"), QStringLiteral("Sporadic") }));
    QCOMPARE(cell(QStringLiteral("bprop"), 1, PropertiesListModel::PropertyEditValueRole), QVariant(QString()));

    // The font tells the kinds apart: bold italic for a property, bold alone for an attribute.
    const QFont property = cell(QStringLiteral("Aprop"), 0, Qt::FontRole).value<QFont>();
    const QFont attribute = cell(QStringLiteral("name"), 0, Qt::FontRole).value<QFont>();
    QVERIFY(property.bold() && property.italic());
    QVERIFY(attribute.bold() && !attribute.italic());

    // Only the value cell carries the kind.
    QVERIFY(!cell(QStringLiteral("name"), 0, PropertiesListModel::PropertyInfoRole).isValid());
    // The kind has to be asked of column 1. Asked of a name cell, isProp answers true even on the
    // row of an attribute, as the third check shows, and an invalid index is neither kind.
    QVERIFY(m_model->isAttr(m_model->index(rowOf(QStringLiteral("name")), 1)));
    QVERIFY(m_model->isProp(m_model->index(rowOf(QStringLiteral("Aprop")), 1)));
    QVERIFY(m_model->isProp(m_model->index(rowOf(QStringLiteral("name")), 0)));
    QVERIFY(!m_model->isAttr(QModelIndex()) && !m_model->isProp(QModelIndex()));
}

void tst_PropertiesListModel::numberingsWhereTheyMeet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("info");
    QTest::addColumn<Type>("pushedKind");

    QTest::newRow("attribute row") << QStringLiteral("name") << int(PropertyTemplate::Info::Attribute)
                                   << Type::Attribute;
    QTest::newRow("property row") << QStringLiteral("Aprop") << int(PropertyTemplate::Info::Property) << Type::Property;
    // The object holds no "period" at first, so there is no stored kind to keep: the new value has
    // to become an attribute because the definition says so.
    QTest::newRow("defined attribute not carried")
            << QStringLiteral("period") << int(PropertyTemplate::Info::Attribute) << Type::Attribute;
}

// The row's kind counts 0 for a property; the stored value's kind counts 0 for an attribute.
void tst_PropertiesListModel::numberingsWhereTheyMeet()
{
    QFETCH(QString, name);
    QFETCH(int, info);
    QFETCH(Type, pushedKind);

    const QModelIndex value = m_model->index(rowOf(name), 1);
    QCOMPARE(value.data(PropertiesListModel::PropertyInfoRole).toInt(), info);
    // "42" fits the pattern of "name" as well as the digits that "period" demands, so one text
    // serves all three data rows.
    QVERIFY(m_model->setData(value, QStringLiteral("42"), PropertiesListModel::PropertyDataRole));
    QCOMPARE(m_fixture->stack.pushed, QStringList { QStringLiteral("Change Attribute(s)") });
    // Read from the object and not from the model, to prove that the command was carried out and
    // stored the right kind. Mixing up the two numberings would turn attributes into properties
    // and the reverse.
    const EntityAttribute stored = m_fixture->function.entityAttribute(name);
    QCOMPARE(stored.value().toString(), QStringLiteral("42"));
    QCOMPARE(stored.type(), pushedKind);
}

void tst_PropertiesListModel::nameCellEditability()
{
    // The index is looked up anew on each call, since creating p1 adds a row.
    const auto nameCell = [this](const QString &name) { return m_model->index(rowOf(name), 0); };
    QVERIFY(!m_model->isEditable(nameCell(QStringLiteral("name"))));
    QVERIFY(!m_model->isEditable(nameCell(QStringLiteral("period"))));
    QVERIFY(!m_model->isEditable(nameCell(QStringLiteral("Aprop"))));
    QVERIFY(!m_model->flags(nameCell(QStringLiteral("Aprop"))).testFlag(Qt::ItemIsEnabled));

    // A property just created has no value yet, and that is the state in which its name cell is
    // enabled and open to editing.
    QVERIFY(m_model->createProperty(QStringLiteral("p1")));
    QVERIFY(m_model->isEditable(nameCell(QStringLiteral("p1"))));
    const Qt::ItemFlags flags = m_model->flags(nameCell(QStringLiteral("p1")));
    QVERIFY(flags.testFlag(Qt::ItemIsEditable) && flags.testFlag(Qt::ItemIsEnabled));
    // It sorts among the undefined names.
    QCOMPARE(rowOf(QStringLiteral("p1")), rowOf(QStringLiteral("is_type")) + 1);

    // Once it has a value its name is fixed.
    QVERIFY(m_model->setData(m_model->index(rowOf(QStringLiteral("p1")), 1), QStringLiteral("v"),
            PropertiesListModel::PropertyDataRole));
    QVERIFY(!m_model->isEditable(nameCell(QStringLiteral("p1"))));
}

void tst_PropertiesListModel::valueCellEditability()
{
    const auto valueCell = [this](const QString &name) { return m_model->index(rowOf(name), 1); };
    QVERIFY(m_model->isEditable(valueCell(QStringLiteral("name"))));
    QVERIFY(m_model->isEditable(valueCell(QStringLiteral("bprop"))));
    // "fixed" has a row and shows up in the table, yet its value is locked; isEditable and the
    // item flags have to agree on that.
    QVERIFY(!m_model->isEditable(valueCell(QStringLiteral("fixed"))));
    QVERIFY(!m_model->flags(valueCell(QStringLiteral("fixed"))).testFlag(Qt::ItemIsEditable));
    QVERIFY(m_model->isEditable(m_model->index(0, 2)) || !m_model->index(0, 2).isValid());
}

void tst_PropertiesListModel::valuePattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // A letter is tried on both ends because the pattern must cover the whole text: "250a" would
    // pass a match tied only to the start, and "a250" a search anywhere in the text.
    QTest::newRow("digits") << QStringLiteral("period") << QStringLiteral("250") << true;
    QTest::newRow("digits and a letter") << QStringLiteral("period") << QStringLiteral("250a") << false;
    QTest::newRow("letter and digits") << QStringLiteral("period") << QStringLiteral("a250") << false;
    // Empty text is accepted even where a digits pattern applies, and setData then pushes a
    // command for it like for other values.
    QTest::newRow("empty") << QStringLiteral("period") << QString() << true;
    QTest::newRow("no definition") << QStringLiteral("bprop") << QStringLiteral("any text !") << true;
    // "kind" offers Cyclic and Sporadic as edit values, but these are suggestions: without a
    // pattern, a text outside the list passes too.
    QTest::newRow("definition without pattern") << QStringLiteral("kind") << QStringLiteral("?") << true;
}

void tst_PropertiesListModel::valuePattern()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, valid);

    // isValueValid and setData are held to the same answer, so a text found valid beforehand is
    // not turned down on writing.
    QCOMPARE(m_model->isValueValid(name, text), valid);
    // A refused value pushes nothing.
    const bool accepted = m_model->setData(m_model->index(rowOf(name), 1), text, PropertiesListModel::PropertyDataRole);
    QCOMPARE(accepted, valid);
    QCOMPARE(m_fixture->stack.pushed.size(), accepted ? 1 : 0);
}

void tst_PropertiesListModel::equalValuePushesNothing()
{
    const QModelIndex value = m_model->index(rowOf(QStringLiteral("name")), 1);
    // False here means that nothing changed, not that the value was invalid: "Alpha" is what the
    // object already holds.
    QVERIFY(!m_model->setData(value, QStringLiteral("Alpha"), PropertiesListModel::PropertyDataRole));

    // The cell shows another value than the object holds: the object decides.
    m_fixture->function.blockSignals(true);
    // With signals blocked the model hears nothing of this change, so the cell keeps showing
    // "Alpha" while the object holds "Beta".
    m_fixture->function.setEntityAttribute(QStringLiteral("name"), QStringLiteral("Beta"));
    m_fixture->function.blockSignals(false);
    QVERIFY(!m_model->setData(value, QStringLiteral("Beta"), PropertiesListModel::PropertyDataRole));
    QCOMPARE(m_fixture->stack.pushed, QStringList());
}

void tst_PropertiesListModel::rename_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("name of another row") << QStringLiteral("bprop") << false;
    // The object holds no value called "period", but the name is taken all the same because its
    // definition has a row.
    QTest::newRow("defined name of another row") << QStringLiteral("period") << false;
    // Names are told apart by case, so "BPROP" can stand beside "bprop".
    QTest::newRow("differs only in case") << QStringLiteral("BPROP") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("new name") << QStringLiteral("deadline") << true;
    // Values the object carries without a row.
    QTest::newRow("hidden definition") << QStringLiteral("hidden") << false;
    QTest::newRow("definition rejecting the object") << QStringLiteral("instance_of") << false;
}

void tst_PropertiesListModel::rename()
{
    QFETCH(QString, newName);
    QFETCH(bool, accepted);

    const QModelIndex nameCell = m_model->index(rowOf(QStringLiteral("Cprop")), 0);
    QCOMPARE(m_model->setData(nameCell, newName, Qt::EditRole), accepted);
    // A rename is one command of its own, not a removal followed by a creation, so a single undo
    // step covers it.
    QCOMPARE(m_fixture->stack.pushed, accepted ? QStringList { QStringLiteral("Rename Property") } : QStringList());
    // Whichever name is valid afterwards must still carry the value "c" and the kind Property.
    const EntityAttribute renamed = m_fixture->function.entityAttribute(accepted ? newName : QStringLiteral("Cprop"));
    QCOMPARE(renamed.value().toString(), QStringLiteral("c"));
    QCOMPARE(renamed.type(), Type::Property);
    // The old name disappears exactly when the rename was accepted; the count stays at 8 either
    // way.
    QCOMPARE(rowOf(QStringLiteral("Cprop")) < 0, accepted);
    QCOMPARE(names().size(), 8);
    QCOMPARE(m_fixture->function.entityAttributeValue(QStringLiteral("hidden")), QVariant(QStringLiteral("x")));
    QCOMPARE(m_fixture->function.entityAttributeValue(QStringLiteral("instance_of")), QVariant(QStringLiteral("T")));
}

void tst_PropertiesListModel::acceptedEditUpdatesRowInPlace()
{
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // A plain index is enough for the whole test because no row may be inserted or removed; if the
    // model rebuilt its rows, this index could go stale.
    const QModelIndex value = m_model->index(rowOf(QStringLiteral("bprop")), 1);
    QVERIFY(m_model->setData(value, QStringLiteral("b2"), PropertiesListModel::PropertyDataRole));
    // The rows stay, and with them the editors of the table: only the edited cell changes.
    QCOMPARE(removed.size(), 0);
    QCOMPARE(inserted.size(), 0);
    // Without this check the loop below would pass on an empty list and prove nothing.
    QVERIFY(!changed.isEmpty());
    for (const QList<QVariant> &change : qAsConst(changed)) {
        // Top left and bottom right are both the edited cell, so the reported range covers one
        // cell and the neighbouring ones are left alone.
        QCOMPARE(change.at(0).toModelIndex(), value);
        QCOMPARE(change.at(1).toModelIndex(), value);
    }
    QCOMPARE(value.data(PropertiesListModel::PropertyDataRole).toString(), QStringLiteral("b2"));

    // Rolling the dialog's group back reaches the table through the object as well, once the
    // object has its whole table back.
    m_macro.reset();
    // The table catches up only after control returns to the event loop, so the comparison is
    // repeated until it holds or times out. The model was built with a pointer to the macro that
    // is now gone, so from here on the test only reads.
    QTRY_COMPARE(
            m_model->index(rowOf(QStringLiteral("bprop")), 1).data(PropertiesListModel::PropertyDataRole).toString(),
            QStringLiteral("b"));
    QCOMPARE(removed.size(), 0);
    QCOMPARE(inserted.size(), 0);
}

void tst_PropertiesListModel::createAndRemove()
{
    // "Aprop" is taken, but "aprop" is another name and gets through.
    QVERIFY(!m_model->createProperty(QStringLiteral("Aprop")));
    QVERIFY(m_model->createProperty(QStringLiteral("aprop")));
    QVERIFY(m_fixture->function.entityAttribute(QStringLiteral("aprop")).isValid());
    QCOMPARE(m_fixture->function.entityAttribute(QStringLiteral("aprop")).type(), Type::Property);
    // A value the object carries without a row is not created over.
    QVERIFY(!m_model->createProperty(QStringLiteral("hidden")));
    QCOMPARE(m_fixture->function.entityAttributeValue(QStringLiteral("hidden")), QVariant(QStringLiteral("x")));

    // An attribute row can't go
    QVERIFY(!m_model->removeProperty(m_model->index(rowOf(QStringLiteral("is_type")), 0)));
    QVERIFY(!m_model->removeProperty(QModelIndex()));
    // a property row can.
    QVERIFY(m_model->removeProperty(m_model->index(rowOf(QStringLiteral("bprop")), 0)));
    QCOMPARE(rowOf(QStringLiteral("bprop")), -1);
    QVERIFY(!m_fixture->function.entityAttribute(QStringLiteral("bprop")).isValid());
    // Only the two successful calls left a command; the four refused ones pushed nothing.
    QCOMPARE(m_fixture->stack.pushed,
            (QStringList { QStringLiteral("Create Property"), QStringLiteral("Remove Property") }));
    // Eight rows, plus "aprop", minus "bprop".
    QCOMPARE(names().size(), 8);
}

void tst_PropertiesListModel::moveKeepsNamesWithRows()
{
    QStringList expected = names();
    // The target row names the place to insert before, so row 5 (bprop) goes above row 4 (Aprop).
    // For two neighbours that equals a swap, which is how the expected list is built.
    QVERIFY(m_model->moveRows(QModelIndex(), 5, 1, QModelIndex(), 4));
    expected.swapItemsAt(4, 5);
    QCOMPARE(names(), expected);

    // The moved rows keep their own names for editing.
    QVERIFY(m_model->setData(m_model->index(4, 1), QStringLiteral("b3"), PropertiesListModel::PropertyDataRole));
    // Row 4 belonged to Aprop before the move. Were names tied to positions, "b3" would land in
    // Aprop, hence the check that Aprop still holds "a".
    QCOMPARE(m_fixture->function.entityAttributeValue(QStringLiteral("bprop")).toString(), QStringLiteral("b3"));
    QCOMPARE(m_fixture->function.entityAttributeValue(QStringLiteral("Aprop")).toString(), QStringLiteral("a"));
}

void tst_PropertiesListModel::plainItemData()
{
    const QModelIndex value = m_model->index(0, 1);
    // A role that has nothing to do with the property is kept on the item alone: it can be read
    // back, a repeated equal value returns false, and no command is pushed.
    QVERIFY(m_model->setData(value, QStringLiteral("tip"), Qt::ToolTipRole));
    QCOMPARE(value.data(Qt::ToolTipRole).toString(), QStringLiteral("tip"));
    QVERIFY(!m_model->setData(value, QStringLiteral("tip"), Qt::ToolTipRole));
    QCOMPARE(m_fixture->stack.pushed, QStringList());
}

void tst_PropertiesListModel::objectGone()
{
    auto other = std::make_unique<testsupport::TestEntity>(testsupport::TestScopes::Function);
    other->setEntityAttribute(EntityAttribute(QStringLiteral("prop"), QStringLiteral("v"), Type::Property));
    // Switching objects replaces the rows: "prop" appears and "Aprop", which belongs to the
    // fixture's object, goes.
    m_model->setDataObject(other.get());
    const QStringList shown = names();
    QVERIFY(shown.contains(QStringLiteral("prop")));
    QVERIFY(!shown.contains(QStringLiteral("Aprop")));

    // The earlier object no longer reaches the table.
    m_fixture->function.setEntityAttribute(QStringLiteral("new"), QStringLiteral("n"));
    QCOMPARE(names(), shown);

    // The object is destroyed while the model still shows it. The checks follow at once without an
    // event loop in between, so the model has to drop its rows and its pointer during the
    // destruction itself.
    other.reset();
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->entity(), nullptr);
    QVERIFY(!m_model->createProperty(QStringLiteral("p1")));
    // With no rows left there is no cell to write to, so setData has to refuse.
    QVERIFY(!m_model->setData(m_model->index(0, 1), QStringLiteral("x"), PropertiesListModel::PropertyDataRole));

    // Null is a permitted argument and leaves the table empty.
    m_model->setDataObject(nullptr);
    QCOMPARE(m_model->rowCount(), 0);
}

void tst_PropertiesListModel::header()
{
    QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(m_model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    // Column 2 lies past the last one. Together with the next two checks this limits header text
    // to the two columns, the horizontal direction and the display role.
    QVERIFY(!m_model->headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!m_model->headerData(0, Qt::Vertical).isValid());
    QVERIFY(!m_model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // A cell has no children: the table is flat, and a model that ignored the parent index would
    // look like an endless tree to a view.
    QCOMPARE(m_model->rowCount(m_model->index(0, 0)), 0);
}

// Supplies main with the application object, whose event loop QTRY_COMPARE needs. The moc include
// below is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_PropertiesListModel)

#include "tst_propertieslistmodel.moc"
