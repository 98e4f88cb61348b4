/*
 * Exercises a requirements table whose check column mirrors the comma-separated links of one data
 * object. For each test, init() builds a new undo stack, definitions, object and model; the test
 * hands the model a command macro, toggles a row through setData() and compares the attribute
 * text, the checked ids and the undo entries. The model writes only while it has a macro,
 * definitions and a live object. A test that goes on after its macro's scope passes nullptr to the
 * model, since the macro is a local variable.
 */
#include "tracking/requirementsmodel.h"

#include "tracking/checkedfilterproxymodel.h"

#include "commands/commandsstackbase.h"
#include "entitycore/entityattribute.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"
#include "stubobject.h"

#include <QAbstractItemModelTester>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <memory>

using requirement::Requirement;
using shared::RequirementsModel;
using shared::cmd::CommandsStackBase;

namespace {

// Reads its links from "requirement_ids" as the interface-view objects do.
class LinkedObject : public testsupport::StubObject
{
public:
    // Splitting an empty text would give one empty id, so no text has to become an empty list.
    // "A,B" gives A and B.
    QStringList requirementIDs() const override
    {
        const QString text = entityAttributeValue(QStringLiteral("requirement_ids")).toString();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
    }
};

// QMetaEnum::fromType() needs an enum registered with Q_ENUM, and Q_GADGET provides the
// meta-object for that without making this a QObject.
class NoScopes
{
    Q_GADGET
public:
    enum Scope
    {
        None = 0
    };
    Q_ENUM(Scope)
};

class PlainTemplate : public shared::PropertyTemplate
{
public:
    QMetaEnum scopeMetaEnum() const override { return QMetaEnum::fromType<NoScopes::Scope>(); }
    int objectScope(const shared::VEObject *) const override { return 0; }
};

// No definitions: nothing the change writes is judged invalid.
class EmptyDefinitions : public shared::PropertyTemplateConfig
{
public:
    EmptyDefinitions()
        : shared::PropertyTemplateConfig(QString())
    {
    }
    QString title() const override { return QStringLiteral("Test"); }
    shared::PropertyTemplate *createPropertyTemplate() const override { return new PlainTemplate; }
    shared::PropertyTemplate *createPropertyTemplate(const QDomElement &) const override { return nullptr; }
    QString userAttrsResourceConfigPath() const override { return QString(); }
};

// The title is derived from the id, so "A" gives "Title A", which checkStatesFromObject() expects
// in column 1.
Requirement req(const QString &id)
{
    Requirement r;
    r.id = id;
    r.title = QStringLiteral("Title ") + id;
    return r;
}

} // namespace

// QTest runs init() and cleanup() around each test function and around each row of its _data
// function, so no state carries over between rows.
class tst_RequirementsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void checkStatesFromObject();
    void toggles_data();
    void toggles();
    void undoRestores();
    void otherAttributeName();
    void idNotStorable_data();
    void idNotStorable();
    void usedFilterFollowsTheObject();
    void incompleteSetup();

private:
    QStringList checkedIds() const;
    // Returns the answer of setData(), but also false when no row has the id. A test that expects
    // a refusal must therefore list the id first.
    bool toggle(const QString &id, bool on);

    std::unique_ptr<CommandsStackBase> m_stack;
    std::unique_ptr<EmptyDefinitions> m_definitions;
    std::unique_ptr<LinkedObject> m_object;
    std::unique_ptr<RequirementsModel> m_model;
};

void tst_RequirementsModel::init()
{
    m_stack = std::make_unique<CommandsStackBase>();
    m_definitions = std::make_unique<EmptyDefinitions>();
    m_object = std::make_unique<LinkedObject>();
    m_model = std::make_unique<RequirementsModel>();
    m_model->setRequirements({ req("A"), req("B"), req("C") });
    m_model->setDataObject(m_object.get());
    m_model->setPropertyTemplateConfig(m_definitions.get());
}

// The model goes first because init() gave it plain pointers to the object and the definitions.
// Resetting m_object is harmless where incompleteSetup() has already done so.
void tst_RequirementsModel::cleanup()
{
    m_model.reset();
    m_object.reset();
    m_definitions.reset();
    m_stack.reset();
}

// Collects ids in row order, not in the order of the stored text. An invalid check state converts
// to 0, which is Qt::Unchecked, so such a row is left out.
QStringList tst_RequirementsModel::checkedIds() const
{
    QStringList ids;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->index(row, 2).data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            ids << m_model->index(row, 0).data().toString();
        }
    }
    return ids;
}

bool tst_RequirementsModel::toggle(const QString &id, bool on)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->index(row, 0).data().toString() == id) {
            return m_model->setData(m_model->index(row, 2), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
    }
    return false;
}

void tst_RequirementsModel::checkStatesFromObject()
{
    m_object->setEntityAttribute(QStringLiteral("requirement_ids"), QStringLiteral("A,B"));
    // The inner parentheses keep the preprocessor from taking the comma in the braces as a
    // separator of macro arguments.
    QCOMPARE(checkedIds(), (QStringList { "A", "B" }));
    // The base's own selection does not count.
    m_model->setSelectedRequirements({ "C" });
    QCOMPARE(checkedIds(), (QStringList { "A", "B" }));
    // Row 5 lies past the three rows set in init().
    QVERIFY(!m_model->index(5, 2).data(Qt::CheckStateRole).isValid());
    QCOMPARE(m_model->index(0, 1).data().toString(), QStringLiteral("Title A"));
}

void tst_RequirementsModel::toggles_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("after");

    QTest::newRow("check appends") << "A,B" << "C" << true << "A,B,C";
    QTest::newRow("uncheck removes") << "A,B,C" << "A" << false << "B,C";
    // One uncheck takes out a single copy, so "A,A" becomes "A" and the object stays linked to A.
    QTest::newRow("first of two copies goes") << "A,A" << "A" << false << "A";
    // The attribute stays, with an empty text; toggles() checks with hasEntityAttribute() that it
    // was not removed.
    QTest::newRow("last one leaves an empty text") << "B" << "B" << false << "";
    QTest::newRow("first link") << "" << "B" << true << "B";
}

void tst_RequirementsModel::toggles()
{
    QFETCH(QString, before);
    QFETCH(QString, id);
    QFETCH(bool, on);
    QFETCH(QString, after);

    m_object->setEntityAttribute(QStringLiteral("requirement_ids"), before);
    CommandsStackBase::Macro macro(m_stack.get(), QStringLiteral("Links"));
    m_model->setCommandMacro(&macro);
    // Created after the attribute is set, so that only the signal of the toggle is counted.
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

    QVERIFY(toggle(id, on));
    QCOMPARE(m_object->entityAttributeValue(QStringLiteral("requirement_ids")).toString(), after);
    QVERIFY(m_object->hasEntityAttribute(QStringLiteral("requirement_ids"), QVariant()));
    QCOMPARE(m_object->entityAttribute(QStringLiteral("requirement_ids")).type(), EntityAttribute::Type::Attribute);
    QCOMPARE(changed.size(), 1);
    // Argument 2 of dataChanged is the list of changed roles.
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int> { Qt::CheckStateRole });
    // The entry counts while the macro is still open. A macro that received no change adds none,
    // as idNotStorable() checks.
    QCOMPARE(m_stack->undoStack()->count(), 1);
    // Without this the macro would end incomplete and take the change back, as the last part of
    // undoRestores() shows.
    macro.setComplete(true);
}

void tst_RequirementsModel::undoRestores()
{
    m_object->setEntityAttribute(QStringLiteral("requirement_ids"), QStringLiteral("A,B"));
    {
        // The block ends the macro before undo() is called, as QUndoStack does not undo while a
        // macro is open. The text goes from "A,B" to "A,B,C" to "B,C".
        CommandsStackBase::Macro macro(m_stack.get(), QStringLiteral("Links"));
        m_model->setCommandMacro(&macro);
        QVERIFY(toggle("C", true));
        QVERIFY(toggle("A", false));
        QCOMPARE(checkedIds(), (QStringList { "B", "C" }));
        macro.setComplete(true);
    }
    m_model->setCommandMacro(nullptr);
    // One entry for the whole macro.
    QCOMPARE(m_stack->undoStack()->count(), 1);
    m_stack->undoStack()->undo();
    QCOMPARE(m_object->entityAttributeValue(QStringLiteral("requirement_ids")).toString(), QStringLiteral("A,B"));
    QCOMPARE(checkedIds(), (QStringList { "A", "B" }));
    m_stack->undoStack()->redo();
    QCOMPARE(checkedIds(), (QStringList { "B", "C" }));

    // A macro that ends incomplete leaves nothing changed.
    {
        CommandsStackBase::Macro macro(m_stack.get(), QStringLiteral("Cancelled"));
        m_model->setCommandMacro(&macro);
        QVERIFY(toggle("A", true));
        // The new link is appended, giving "B,C,A", but checkedIds() reports row order.
        QCOMPARE(checkedIds(), (QStringList { "A", "B", "C" }));
    }
    m_model->setCommandMacro(nullptr);
    QCOMPARE(m_object->entityAttributeValue(QStringLiteral("requirement_ids")).toString(), QStringLiteral("B,C"));
}

// The attribute name redirects only the write. The new text starts from the ids the object
// reports, here A, so adding B stores "A,B" under the other name and leaves "requirement_ids"
// alone.
void tst_RequirementsModel::otherAttributeName()
{
    m_object->setEntityAttribute(QStringLiteral("requirement_ids"), QStringLiteral("A"));
    m_model->setAttributeName(QStringLiteral("linked_requirements"));
    CommandsStackBase::Macro macro(m_stack.get(), QStringLiteral("Links"));
    m_model->setCommandMacro(&macro);

    QVERIFY(toggle("B", true));
    QCOMPARE(m_object->entityAttributeValue(QStringLiteral("linked_requirements")).toString(), QStringLiteral("A,B"));
    QCOMPARE(m_object->entityAttributeValue(QStringLiteral("requirement_ids")).toString(), QStringLiteral("A"));
    // The check states still come from the object's requirement ids.
    QCOMPARE(checkedIds(), QStringList { "A" });
    macro.setComplete(true);
}

void tst_RequirementsModel::idNotStorable_data()
{
    QTest::addColumn<QString>("id");

    // Ids come from the tracker's issue texts; the stored list is comma-separated.
    QTest::newRow("id holding the separator") << "A,B";
    // A marker line with nothing after it.
    QTest::newRow("empty id") << "";
}

// Such ids would not survive storing: "A,B" would read back as two links, and an empty id as a
// blank entry in the list. The model has to refuse them before it writes anything.
void tst_RequirementsModel::idNotStorable()
{
    QFETCH(QString, id);

    // The id gets a row of its own, so the false from toggle() comes from setData() and not from a
    // missing row.
    m_model->setRequirements({ req("A"), req("B"), req(id) });
    // No row has the id C, so any checked row at the end would come from a wrongly stored or split
    // id.
    m_object->setEntityAttribute(QStringLiteral("requirement_ids"), QStringLiteral("C"));
    CommandsStackBase::Macro macro(m_stack.get(), QStringLiteral("Links"));
    m_model->setCommandMacro(&macro);

    QVERIFY(!toggle(id, true));
    QCOMPARE(m_object->entityAttributeValue(QStringLiteral("requirement_ids")).toString(), QStringLiteral("C"));
    QCOMPARE(checkedIds(), QStringList());
    QCOMPARE(m_stack->undoStack()->count(), 0);
    macro.setComplete(true);
}

// The used-only view of the panel re-filters when the object's links change, also by an undo.
void tst_RequirementsModel::usedFilterFollowsTheObject()
{
    // Checks the model's consistency as it emits its signals, and aborts the test on a violation.
    QAbstractItemModelTester tester(m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    requirement::CheckedFilterProxyModel used;
    used.setSourceModel(m_model.get());
    used.setFilterKeyColumn(2);
    const auto shown = [&used]() {
        QStringList ids;
        for (int row = 0; row < used.rowCount(); ++row) {
            ids << used.index(row, 0).data().toString();
        }
        return ids;
    };
    // The proxy is already attached, so it can only learn of this link from a signal of the model.
    m_object->setEntityAttribute(QStringLiteral("requirement_ids"), QStringLiteral("A"));
    QCOMPARE(shown(), QStringList { "A" });
    {
        CommandsStackBase::Macro macro(m_stack.get(), QStringLiteral("Links"));
        m_model->setCommandMacro(&macro);
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(toggle("C", true));
        // The model's own change is announced once.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(shown(), (QStringList { "A", "C" }));
        macro.setComplete(true);
    }
    m_model->setCommandMacro(nullptr);
    // Undo changes the object without passing through setData(), so the model has to notice the
    // object's own change.
    m_stack->undoStack()->undo();
    QCOMPARE(shown(), QStringList { "A" });
    m_stack->undoStack()->redo();
    QCOMPARE(shown(), (QStringList { "A", "C" }));
    // Another attribute changes nothing that is shown.
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_object->setEntityAttribute(QStringLiteral("name"), QStringLiteral("F1"));
    QCOMPARE(changed.size(), 0);
}

void tst_RequirementsModel::incompleteSetup()
{
    CommandsStackBase::Macro macro(m_stack.get(), QStringLiteral("Links"));

    // No macro, then no definitions: refused, nothing written.
    QVERIFY(!toggle("A", true));
    m_model->setCommandMacro(&macro);
    // The macro is set by now, so the missing definitions alone cause the next refusal.
    m_model->setPropertyTemplateConfig(nullptr);
    QVERIFY(!toggle("A", true));
    // The attribute must not exist at all, not even with an empty text.
    QVERIFY(!m_object->hasEntityAttribute(QStringLiteral("requirement_ids"), QVariant()));
    QCOMPARE(m_stack->undoStack()->count(), 0);

    // An object that is gone shows no check state.
    m_model->setPropertyTemplateConfig(m_definitions.get());
    // Macro and definitions are both in place again, which leaves the destroyed object as the only
    // reason to refuse. Ids and titles do not depend on it and stay readable.
    m_object.reset();
    QVERIFY(!m_model->index(0, 2).data(Qt::CheckStateRole).isValid());
    QVERIFY(!toggle("A", true));
    QCOMPARE(m_model->index(0, 0).data().toString(), QStringLiteral("A"));
}

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(tst_RequirementsModel)
#include "tst_requirementsmodel.moc"
