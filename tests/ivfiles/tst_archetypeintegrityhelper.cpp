/*
 * Checks that the integrity helper reports the archetype interfaces a function refers to but does
 * not implement. The objects under test are built from compact colon-separated texts, so that a
 * table row holds a whole case: one maker builds the view interface and another its archetype from
 * the same five fields. One test compares a single pair, and the others attach references to
 * functions, resolve them through a model and compare the message texts, order included. The
 * definitions are loaded once, before any row runs.
 */
#include "ivfiles/archetypeintegrityhelper.h"
#include "ivfiles/archetypelibrary.h"
#include "ivfiles/archetypemodel.h"
#include "ivfiles/functionarchetype.h"
#include "ivfiles/interfacearchetype.h"
#include "ivfiles/parameterarchetype.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"

#include "ivtestsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using ivm::InterfaceArchetype;
using ivm::ParameterArchetype;

namespace {

// "name/type/IN,name/type/OUT"
QList<std::tuple<QString, QString, bool>> parseParams(const QString &text)
{
    // Each entry needs its three fields, since they are read with at(). Only the exact text IN
    // gives true, and anything else counts as an output. "a/T1/IN,b/T2/OUT" becomes (a, T1, true)
    // and (b, T2, false), while an empty text gives an empty list because empty entries are
    // skipped.
    QList<std::tuple<QString, QString, bool>> result;
    for (const QString &param : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = param.split(QLatin1Char('/'));
        result.append({ parts.at(0), parts.at(1), parts.at(2) == QLatin1String("IN") });
    }
    return result;
}

// "PI|RI : kind (empty for none) : name : layer : params" on \a function.
ivm::IVInterface *makeInterface(ivm::IVFunctionType *function, const QString &spec)
{
    // Empty fields are kept, so "PI:Sporadic:set::" splits into five parts of which the last two
    // are empty. A spec must reach at least the layer field, because parts 0 to 3 are read with
    // at(); only the parameter field may be absent.
    const QStringList parts = spec.split(QLatin1Char(':'));
    ivm::IVInterface::CreationInfo info;
    info.function = function;
    // Whatever is not exactly PI becomes a required interface, so a mistyped prefix in a row goes
    // unnoticed here.
    info.type = parts.at(0) == QLatin1String("PI") ? ivm::IVInterface::InterfaceType::Provided
                                                   : ivm::IVInterface::InterfaceType::Required;
    ivm::IVInterface *iface = ivm::IVInterface::createIface(info);
    function->addChild(iface);
    // An empty kind takes the attribute away instead of storing an empty text, which lets rows
    // such as "RI::set::" test an interface that has no kind at all.
    if (parts.at(1).isEmpty()) {
        iface->removeEntityAttribute(QStringLiteral("kind"));
    } else {
        iface->setEntityAttribute(QStringLiteral("kind"), parts.at(1));
    }
    iface->setEntityAttribute(QStringLiteral("name"), parts.at(2));
    // New interfaces are on the default layer; an empty text here means none at all.
    if (parts.at(3).isEmpty()) {
        iface->removeEntityAttribute(QStringLiteral("layer"));
    } else {
        iface->setEntityAttribute(QStringLiteral("layer"), parts.at(3));
    }
    for (const auto &param : parseParams(parts.value(4))) {
        // The basic type is Other for every parameter and the type name travels as text, so rows
        // can use made-up names such as T1 and compare them letter by letter.
        iface->addParam(shared::InterfaceParameter(std::get<0>(param), shared::BasicParameter::Type::Other,
                std::get<1>(param), QStringLiteral("NATIVE"),
                std::get<2>(param) ? shared::InterfaceParameter::Direction::IN
                                   : shared::InterfaceParameter::Direction::OUT));
    }
    return iface;
}

// "PROVIDED|REQUIRED|<number> : CYCLIC|...|<number> : name : layer : params" in \a function.
InterfaceArchetype *makeArchetype(ivm::FunctionArchetype *function, const QString &spec)
{
    // The fields stand in the same places as in makeInterface, but the first two use the
    // upper-case archetype words.
    const QStringList parts = spec.split(QLatin1Char(':'));
    bool isNumber = false;
    // A number is cast straight to the enumeration, which is how a row reaches a value no word can
    // name: "7:SPORADIC:set::" gives interface type 7. For a word, toInt clears isNumber and the
    // text lookup is used instead.
    const int typeNumber = parts.at(0).toInt(&isNumber);
    // The second argument is what an unrecognised word yields, so a misspelt type in a row
    // silently turns into PROVIDED, and a misspelt kind below into CYCLIC.
    const auto type = isNumber
            ? static_cast<InterfaceArchetype::InterfaceType>(typeNumber)
            : InterfaceArchetype::interfaceTypeFromString(parts.at(0), InterfaceArchetype::InterfaceType::PROVIDED);
    // The flag is overwritten here, which does no harm because the type has already been worked
    // out from its first value.
    const int kindNumber = parts.at(1).toInt(&isNumber);
    const auto kind = isNumber
            ? static_cast<InterfaceArchetype::OperationKind>(kindNumber)
            : InterfaceArchetype::operationKindFromString(parts.at(1), InterfaceArchetype::OperationKind::CYCLIC);
    auto archetype = new InterfaceArchetype(parts.at(2), function, type, kind, parts.at(3));
    function->addInterface(archetype);
    for (const auto &param : parseParams(parts.value(4))) {
        archetype->addParameter(new ParameterArchetype(std::get<0>(param), archetype, std::get<1>(param),
                std::get<2>(param) ? ParameterArchetype::ParameterDirection::IN
                                   : ParameterArchetype::ParameterDirection::OUT));
    }
    return archetype;
}

// A model with one library "Control" holding function archetypes, each "name=iface;iface".
std::unique_ptr<ivm::ArchetypeModel> makeModel(const QStringList &functions)
{
    // Only the library is added to the model; its functions and their interfaces are reached
    // through it. The caller owns the model and has to keep it alive for as long as it uses
    // anything inside.
    auto model = std::make_unique<ivm::ArchetypeModel>();
    auto library = new ivm::ArchetypeLibrary(QStringLiteral("Control"));
    for (const QString &function : functions) {
        // The text before the first equals sign is the title, and the rest is cut at semicolons.
        // "A=PROVIDED:SPORADIC:a::" gives function A with one interface, and a text without an
        // equals sign would give a function with none.
        const QString name = function.section(QLatin1Char('='), 0, 0);
        auto archetype = new ivm::FunctionArchetype(name);
        library->addFunction(archetype);
        for (const QString &iface : function.section(QLatin1Char('='), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            makeArchetype(archetype, iface);
        }
    }
    model->addObject(library);
    return model;
}

void addReference(ivm::IVFunctionType *function, const QString &library, const QString &name)
{
    // The reference is given two names and no pointer, so a test can name a library or function
    // that the model does not hold.
    function->addChild(new ivm::IVArchetypeReference(function, library, name));
}

} // namespace

// Qt Test runs each function ending in _data first and then repeats its namesake once for every
// row, with newly built objects each time.
class tst_ArchetypeIntegrityHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void interfaceMatches_data();
    void interfaceMatches();
    void functionMessages_data();
    void functionMessages();
    void listOfObjects();

private:
    QTemporaryDir m_scratch; // definitions and the process's home
};

void tst_ArchetypeIntegrityHelper::initTestCase()
{
    // If this fails, Qt Test runs none of the test functions, so no row is checked without its
    // definitions.
    QVERIFY(m_scratch.isValid());
    ivtest::loadDefinitions(m_scratch.path());
}

void tst_ArchetypeIntegrityHelper::interfaceMatches_data()
{
    // Column names and types have to agree with the QFETCH lines of interfaceMatches, which look
    // them up by name at run time.
    QTest::addColumn<QString>("iface");
    QTest::addColumn<QString>("archetype");
    QTest::addColumn<bool>("matches");

    QTest::newRow("provided sporadic, same layer and parameters")
            << "PI:Sporadic:set:bus:a/T1/IN,b/T2/OUT" << "PROVIDED:SPORADIC:set:bus:a/T1/IN,b/T2/OUT" << true;
    // The view interface has no layer attribute at all while the archetype was given an empty
    // layer text, and the two still count as equal.
    QTest::newRow("no parameters, no layer on either side") << "RI:Cyclic:read::" << "REQUIRED:CYCLIC:read::" << true;
    QTest::newRow("protected") << "RI:Protected:r::" << "REQUIRED:PROTECTED:r::" << true;
    QTest::newRow("unprotected") << "PI:Unprotected:p::" << "PROVIDED:UNPROTECTED:p::" << true;
    QTest::newRow("name differs in case") << "PI:Sporadic:Set::" << "PROVIDED:SPORADIC:set::" << false;
    QTest::newRow("required where provided is asked") << "RI:Sporadic:set::" << "PROVIDED:SPORADIC:set::" << false;
    QTest::newRow("provided where required is asked") << "PI:Sporadic:set::" << "REQUIRED:SPORADIC:set::" << false;
    // Neither a missing kind nor the text Any works as a wildcard; both fail against an archetype
    // that asks for a definite kind.
    QTest::newRow("kind Any never matches") << "RI::set::" << "REQUIRED:CYCLIC:set::" << false;
    QTest::newRow("kind Any against sporadic") << "RI:Any:set::" << "REQUIRED:SPORADIC:set::" << false;
    QTest::newRow("other kind") << "PI:Cyclic:set::" << "PROVIDED:SPORADIC:set::" << false;
    // The layer takes part in the match like the name does. The next two rows show that a layer
    // set on one side only is a mismatch in both directions, even when it is the default one.
    QTest::newRow("other layer") << "PI:Sporadic:set:bus:" << "PROVIDED:SPORADIC:set:default:" << false;
    QTest::newRow("layer only on the interface") << "PI:Sporadic:set:bus:" << "PROVIDED:SPORADIC:set::" << false;
    QTest::newRow("layer only on the archetype") << "PI:Sporadic:set::" << "PROVIDED:SPORADIC:set:default:" << false;
    QTest::newRow("one parameter more") << "PI:Sporadic:set::a/T1/IN,b/T2/IN" << "PROVIDED:SPORADIC:set::a/T1/IN"
                                        << false;
    // Parameters are compared position by position: both sides hold the same a and b, and the swap
    // alone makes the match fail.
    QTest::newRow("parameters in another order")
            << "PI:Sporadic:set::b/T2/IN,a/T1/IN" << "PROVIDED:SPORADIC:set::a/T1/IN,b/T2/IN" << false;
    QTest::newRow("parameter type differs in case")
            << "PI:Sporadic:set::a/t1/IN" << "PROVIDED:SPORADIC:set::a/T1/IN" << false;
    QTest::newRow("parameter name differs") << "PI:Sporadic:set::x/T1/IN" << "PROVIDED:SPORADIC:set::a/T1/IN" << false;
    QTest::newRow("parameter direction differs")
            << "PI:Sporadic:set::a/T1/OUT" << "PROVIDED:SPORADIC:set::a/T1/IN" << false;
    // An archetype value that is no member of the enumeration drops that one condition instead of
    // failing it, so type 7 accepts a required interface while the kind and the name still have to
    // agree.
    QTest::newRow("interface type outside the enumeration: no condition")
            << "RI:Sporadic:set::" << "7:SPORADIC:set::" << true;
    // Kind 9 accepts an interface without any kind, which the real kind CYCLIC refuses in the row
    // "kind Any never matches".
    QTest::newRow("operation kind outside the enumeration: no condition") << "RI::set::" << "REQUIRED:9:set::" << true;
}

void tst_ArchetypeIntegrityHelper::interfaceMatches()
{
    QFETCH(QString, iface);
    QFETCH(QString, archetype);
    QFETCH(bool, matches);

    // Both owners live on the stack until the end of the row, so the interface and the archetype
    // attached to them stay valid during the check.
    ivm::IVFunction function;
    ivm::FunctionArchetype functionArchetype(QStringLiteral("F"));
    ivm::IVInterface *viewInterface = makeInterface(&function, iface);
    InterfaceArchetype *interfaceArchetype = makeArchetype(&functionArchetype, archetype);
    QCOMPARE(ivm::ArchetypeIntegrityHelper::checkInterfaceArchetypeIntegrity(viewInterface, interfaceArchetype),
            matches);
}

void tst_ArchetypeIntegrityHelper::functionMessages_data()
{
    QTest::addColumn<QStringList>("archetypes"); // function archetypes of the library "Control"
    QTest::addColumn<QStringList>("interfaces"); // of the function "Pump"
    QTest::addColumn<QStringList>("references"); // "library::function"
    QTest::addColumn<QStringList>("messages");

    // Two layerless interfaces, one provided and sporadic, the other required and cyclic. Most
    // rows share them and differ only in what the function implements and refers to.
    const QStringList regulator { "Regulator=PROVIDED:SPORADIC:PI_a::;REQUIRED:CYCLIC:RI_b::" };
    QTest::newRow("no references") << regulator << QStringList() << QStringList() << QStringList();
    QTest::newRow("one of two missing")
            << regulator << QStringList { "PI:Sporadic:PI_a::" } << QStringList { "Control::Regulator" }
            << QStringList { "The archetype interface Regulator::RI_b is not implemented in function Pump" };
    // The interfaces stand in the opposite order to the archetypes, so the match cannot depend on
    // their position.
    QTest::newRow("all implemented") << regulator << QStringList { "RI:Cyclic:RI_b::", "PI:Sporadic:PI_a::" }
                                     << QStringList { "Control::Regulator" } << QStringList();
    QTest::newRow("library name in another case still found")
            << regulator << QStringList() << QStringList { "control::Regulator" }
            << QStringList { "The archetype interface Regulator::PI_a is not implemented in function Pump",
                   "The archetype interface Regulator::RI_b is not implemented in function Pump" };
    // Library names are matched without regard to case but function names are not, and a reference
    // that leads nowhere yields no message. A mistyped reference therefore looks just like a
    // fulfilled one.
    QTest::newRow("function name in another case: nothing found, nothing said")
            << regulator << QStringList() << QStringList { "Control::regulator" } << QStringList();
    QTest::newRow("unknown library: nothing said")
            << regulator << QStringList() << QStringList { "Other::Regulator" } << QStringList();
    // References are not merged: two of them with one missing interface each make two identical
    // messages.
    QTest::newRow("reference named twice is reported twice")
            << regulator << QStringList { "PI:Sporadic:PI_a::" }
            << QStringList { "Control::Regulator", "Control::Regulator" }
            << QStringList { "The archetype interface Regulator::RI_b is not implemented in function Pump",
                   "The archetype interface Regulator::RI_b is not implemented in function Pump" };
    // A match does not use up the interface, so the single x satisfies both archetypes and nothing
    // is reported.
    QTest::newRow("one interface implements two archetypes of one title")
            << QStringList { "Twice=PROVIDED:SPORADIC:x::;PROVIDED:SPORADIC:x::" } << QStringList { "PI:Sporadic:x::" }
            << QStringList { "Control::Twice" } << QStringList();
    // Messages follow the order of the references, then that of the interfaces within each
    // archetype. The model holds A before B, yet B::b and B::c come first because B is referred to
    // first.
    QTest::newRow("two references, in order")
            << QStringList { "A=PROVIDED:SPORADIC:a::", "B=REQUIRED:CYCLIC:b::;REQUIRED:CYCLIC:c::" } << QStringList()
            << QStringList { "Control::B", "Control::A" }
            << QStringList { "The archetype interface B::b is not implemented in function Pump",
                   "The archetype interface B::c is not implemented in function Pump",
                   "The archetype interface A::a is not implemented in function Pump" };
}

void tst_ArchetypeIntegrityHelper::functionMessages()
{
    QFETCH(QStringList, archetypes);
    QFETCH(QStringList, interfaces);
    QFETCH(QStringList, references);
    QFETCH(QStringList, messages);

    const auto model = makeModel(archetypes);
    ivm::IVFunction function;
    // The name has to be set because each message ends with it, as in "in function Pump".
    function.setEntityAttribute(QStringLiteral("name"), QStringLiteral("Pump"));
    for (const QString &iface : interfaces) {
        makeInterface(&function, iface);
    }
    for (const QString &reference : references) {
        // "Control::Regulator" is cut at the double colon into the library Control and the
        // function Regulator.
        addReference(
                &function, reference.section(QStringLiteral("::"), 0, 0), reference.section(QStringLiteral("::"), 1));
    }
    QCOMPARE(ivm::ArchetypeIntegrityHelper::checkFunctionArchetypeIntegrity(&function, model.get()), messages);
}

void tst_ArchetypeIntegrityHelper::listOfObjects()
{
    const auto model = makeModel({ "Regulator=PROVIDED:SPORADIC:PI_a::", "Sensor=REQUIRED:SPORADIC:RI_s::" });

    // A function type and its instance are each checked against their own references.
    ivm::IVFunctionType type;
    type.setEntityAttribute(QStringLiteral("name"), QStringLiteral("Kind"));
    addReference(&type, QStringLiteral("Control"), QStringLiteral("Regulator"));
    ivm::IVFunction instance;
    instance.setEntityAttribute(QStringLiteral("name"), QStringLiteral("Instance"));
    // The instance names its type, yet the expected list has only the Sensor message for it. What
    // the type refers to is not checked a second time on the instance.
    instance.setEntityAttribute(QStringLiteral("instance_of"), QStringLiteral("Kind"));
    addReference(&instance, QStringLiteral("Control"), QStringLiteral("Sensor"));
    ivm::IVComment comment;
    // The comment bears the title of an archetype function, so a check that went by name and
    // ignored the kind of object would show up here.
    comment.setEntityAttribute(QStringLiteral("name"), QStringLiteral("Regulator"));

    // The messages come in the order of this list, first for the type and then for the instance,
    // and the comment at the front adds nothing.
    const QList<shared::VEObject *> objects { &comment, &type, &instance };
    QCOMPARE(ivm::ArchetypeIntegrityHelper::checkArchetypeIntegrity(objects, model.get()),
            (QList<QString> { "The archetype interface Regulator::PI_a is not implemented in function Kind",
                    "The archetype interface Sensor::RI_s is not implemented in function Instance" }));
    QCOMPARE(ivm::ArchetypeIntegrityHelper::checkArchetypeIntegrity({ &comment }, model.get()), QList<QString>());
}

// Supplies a main function without a GUI application. The moc file has to be included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ArchetypeIntegrityHelper)

#include "tst_archetypeintegrityhelper.moc"
