/*
 * Checks the contract of shared::VEObject: ids, the model pointer, named attributes and their
 * change signals, the object tree, marker and review ids, coordinate text and debug output. Apart
 * from the tests of the static coordinate functions, a case builds fresh RecordingObject
 * instances, drives them through the VEObject interface and reads the state back, with a
 * QSignalSpy where the number or order of signals matters. Slots ending in _data fill tables, and
 * Qt Test runs the slot of the same name without that ending once per row. No state carries over
 * between cases except the debug operator that debugOutput registers.
 */
#include "recordingobject.h"
#include "entitycore/veobject.h"
#include "entitycore/vemodel.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

using Type = EntityAttribute::Type;
using shared::VEObject;

using Attrs = QHash<QString, EntityAttribute>;

// Qt Test finds the cases through the meta-object, so a test has to be declared as a private slot
// to run, and the moc include at the end of the source has to stay.
class tst_VEObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identity();
    void modelFromParent();
    void everyStoreAnnounces();
    void exportableFlagSurvivesStores();
    void setEntityAttributes();
    void removeEntityAttribute();
    void reading();
    void presenceTests_data();
    void presenceTests();
    void isEqual();
    void tree();
    void markerAndReviewIds();
    void coordinatesRoundTrip_data();
    void coordinatesRoundTrip();
    void coordinatesFromText_data();
    void coordinatesFromText();
    void coordinatesOutOfRange();
    void nullCoordinates_data();
    void nullCoordinates();
    void debugOutput();
};

// An id is either generated or handed in as the third constructor argument, and it changes only
// through recreateId here.
void tst_VEObject::identity()
{
    const RecordingObject fresh;
    QVERIFY(!fresh.id().isNull());
    QVERIFY(fresh.id() != RecordingObject().id());

    const shared::Id given = shared::createId();
    RecordingObject object(QString(), nullptr, given);
    QCOMPARE(object.id(), given);
    // The same id must also be readable through the Qt property system.
    QCOMPARE(object.property("id").value<shared::Id>(), given);

    QSignalSpy idChanged(&object, &VEObject::idChanged);
    object.recreateId();
    QVERIFY(object.id() != given);
    QVERIFY(!object.id().isNull());
    QCOMPARE(idChanged.count(), 1);
    QCOMPARE(idChanged.at(0).at(0).value<VEObject *>(), &object);
    // The signal carries the object, then the old id, then the new one; swapping the last two
    // would break receivers that look objects up by their old id.
    QCOMPARE(idChanged.at(0).at(1).value<shared::Id>(), given);
    QCOMPARE(idChanged.at(0).at(2).value<shared::Id>(), object.id());
}

// The model is picked up at construction, either from a parent that is a model or from a parent
// object that already has one. The heap objects are owned by their parents and need no delete.
void tst_VEObject::modelFromParent()
{
    shared::VEModel model;
    QObject plain;
    auto underModel = new RecordingObject("a", &model);
    auto underObject = new RecordingObject("b", underModel);
    auto underPlain = new RecordingObject("c", &plain);

    QCOMPARE(underModel->model(), &model);
    QCOMPARE(underObject->model(), &model);
    QCOMPARE(underPlain->model(), nullptr);
    QCOMPARE(underModel->parentObject(), nullptr); // a model is no parent object
    QCOMPARE(underObject->parentObject(), underModel);

    // re-parenting leaves the model pointer alone
    QVERIFY(underPlain->setParentObject(underModel));
    QCOMPARE(underPlain->model(), nullptr);
}

// A store signals even when neither value nor kind changes, so receivers can't take
// attributeChanged as proof of a difference.
void tst_VEObject::everyStoreAnnounces()
{
    RecordingObject object;
    QSignalSpy changed(&object, &VEObject::attributeChanged);

    object.setEntityAttribute("kind", "x");
    object.setEntityAttribute("kind", "x");
    QCOMPARE(changed.count(), 2);
    QVERIFY(object.entityAttribute("kind").isAttribute());

    object.setEntityProperty("kind", "x");
    QVERIFY(object.entityAttribute("kind").isProperty());
    // Attributes and properties share one table keyed by name, so storing a property under a used
    // name replaces the entry instead of adding a second.
    QCOMPARE(object.entityAttributes().size(), 1);

    object.setEntityAttribute(EntityAttribute("kind", "y", Type::Attribute));
    QVERIFY(object.entityAttribute("kind").isAttribute());
    QCOMPARE(object.entityAttributeValue("kind"), QVariant("y"));

    // the empty name is stored like any other
    object.setEntityAttribute(QString(), 1);
    QCOMPARE(object.entityAttribute(QString()).value(), QVariant(1));
    // Five stores so far: two equal ones, the switch to a property, the switch back and the empty
    // name.
    QCOMPARE(changed.count(), 5);
    QCOMPARE(changed.last().first().toString(), QString());
}

// The exportable flag belongs to the entry held by the object. Storing a new value or kind keeps
// it, and only setAttributeExportable changes it here.
void tst_VEObject::exportableFlagSurvivesStores()
{
    RecordingObject object;
    object.setEntityAttribute("a", 1);
    object.setAttributeExportable("a", false);
    object.setEntityProperty("a", 2);
    QVERIFY(!object.entityAttribute("a").isExportable());
    QVERIFY(object.entityAttribute("a").isProperty());

    // The flag of a given attribute is not taken over.
    EntityAttribute hidden("b", 1, Type::Attribute);
    hidden.setExportable(false);
    object.setEntityAttribute(hidden);
    // The entry for b is new, so it starts exportable although the attribute passed in was not.
    QVERIFY(object.entityAttribute("b").isExportable());

    QSignalSpy changed(&object, &VEObject::attributeChanged);
    // Setting the flag for an unknown name must neither create an entry nor signal.
    object.setAttributeExportable("absent", false);
    QVERIFY(!object.entityAttributes().contains("absent"));
    QCOMPARE(changed.count(), 0);
}

// Replacing the whole table differs from single stores: names missing from the new table are
// dropped, and flags are reset instead of kept.
void tst_VEObject::setEntityAttributes()
{
    RecordingObject object;
    object.setEntityAttribute("old", 1);
    object.setEntityAttribute("kept", 2);
    object.setAttributeExportable("kept", false);
    QSignalSpy changed(&object, &VEObject::attributeChanged);

    // Given the same table, nothing happens
    object.setEntityAttributes(object.entityAttributes());
    QCOMPARE(changed.count(), 0);

    // Given a new table, one signal per new entry in a fixed order; the old name goes silently
    Attrs table;
    // The names are deliberately unsorted. QHash has no dependable iteration order, so the sorted
    // signal order checked below can't come from the table itself.
    for (const char *key : { "zeta", "kept", "alpha", "mid" }) {
        const QString name = QString::fromLatin1(key);
        table.insert(name, EntityAttribute(name, name.size(), Type::Property));
    }
    // The flag is now off both in the stored entry and in the given one, so the final check shows
    // that neither source is used.
    EntityAttribute hidden = table.value("kept");
    hidden.setExportable(false);
    table.insert("kept", hidden);
    object.setEntityAttributes(table);

    QStringList names;
    for (const QList<QVariant> &args : qAsConst(changed)) {
        names.append(args.first().toString());
    }
    // The order is alphabetical, and "kept" is announced although the name existed before. "old"
    // is absent because its removal sends no signal.
    QCOMPARE(names, QStringList({ "alpha", "kept", "mid", "zeta" }));
    QVERIFY(!object.entityAttributes().contains("old"));
    QCOMPARE(object.entityAttributes().size(), 4);
    // every entry ends exportable
    QVERIFY(object.entityAttribute("kept").isExportable());
    QVERIFY(object.entityAttribute("zeta").isProperty());
}

// Removal signals only when an entry really goes.
void tst_VEObject::removeEntityAttribute()
{
    RecordingObject object;
    object.setEntityAttribute(QString(), 1);
    object.setEntityAttribute("a", 1);
    QSignalSpy changed(&object, &VEObject::attributeChanged);

    // The empty name can be stored but not removed by name; the entry is still there afterwards.
    object.removeEntityAttribute(QString());
    object.removeEntityAttribute("absent");
    QCOMPARE(changed.count(), 0);
    QVERIFY(object.entityAttributes().contains(QString()));

    object.removeEntityAttribute("a");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("a"));
    QVERIFY(!object.entityAttributes().contains("a"));

    // Clearing takes the empty name along as well and sends no signal, so the count stays at the
    // one from removing "a".
    object.clearAttributes();
    QVERIFY(object.entityAttributes().isEmpty());
    QCOMPARE(changed.count(), 1);
}

// A default stands in for an absent name or an invalid stored value, but not for a value that
// fails to convert.
void tst_VEObject::reading()
{
    RecordingObject object;
    const EntityAttribute absent = object.entityAttribute("nothing");
    QVERIFY(absent.name().isEmpty());
    QVERIFY(absent.isNull());

    QCOMPARE(object.entityAttributeValue("nothing", 7), 7);
    QCOMPARE(object.entityAttributeValue("nothing", QVariant("d")), QVariant("d"));
    QCOMPARE(object.entityAttributeValue<QString>("nothing", "d"), QStringLiteral("d"));

    object.setEntityAttribute("invalid", QVariant());
    // The entry exists, yet its invalid QVariant counts as having no value, so the default is
    // returned.
    QCOMPARE(object.entityAttributeValue("invalid", QVariant("d")), QVariant("d"));

    // A null string is a stored value, not an absent one.
    object.setEntityAttribute("nullText", QString());
    QCOMPARE(object.entityAttributeValue("nullText", QVariant("d")).userType(), int(QMetaType::QString));
    QCOMPARE(object.entityAttributeValue<QString>("nullText", "d"), QString());

    object.setEntityAttribute("flag", "true");
    object.setEntityAttribute("list", QVariant::fromValue(QList<int> { 1, 2 }));
    QCOMPARE(object.entityAttributeValue<bool>("flag"), true);
    // The result is a default-constructed bool, not the true passed in: the stored list is valid,
    // so the default is out of play and the failed conversion decides.
    QCOMPARE(object.entityAttributeValue<bool>("list", true), false); // does not convert
    QCOMPARE(object.entityAttributeValue<QString>("list", "d"), QString());
}

// The two result columns differ in one row: an invalid value passed with a name asks for presence
// only, while an invalid value inside an EntityAttribute has to match the stored one.
void tst_VEObject::presenceTests_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("byNameAndValue");
    QTest::addColumn<bool>("byAttribute");

    QTest::newRow("absent name") << "absent" << QVariant() << false << false;
    QTest::newRow("presence only") << "text" << QVariant() << true << false;
    QTest::newRow("equal value") << "text" << QVariant("abc") << true << true;
    QTest::newRow("other value") << "text" << QVariant("abd") << false << false;
    QTest::newRow("invalid stored, invalid given") << "none" << QVariant() << true << true;
    // An empty string is a valid QVariant and so differs from the invalid one stored under "none".
    QTest::newRow("invalid stored, value given") << "none" << QVariant("") << false << false;
}

void tst_VEObject::presenceTests()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(bool, byNameAndValue);
    QFETCH(bool, byAttribute);

    RecordingObject object;
    object.setEntityAttribute("text", "abc");
    object.setEntityAttribute("none", QVariant());

    QCOMPARE(object.hasEntityAttribute(name, value), byNameAndValue);
    // kind and exportable flag are not compared
    EntityAttribute attr(name, value, Type::Property);
    attr.setExportable(false);
    QCOMPARE(object.hasEntityAttribute(attr), byAttribute);

    Attrs table { { "text", EntityAttribute("text", "abc", Type::Attribute) } };
    QVERIFY(object.hasEntityAttributes(table));
    // For the "text" rows this replaces the matching entry, for the others it adds one. Either way
    // the table matches only if attr does, because every entry has to be found.
    table.insert(name, attr);
    QCOMPARE(object.hasEntityAttributes(table), byAttribute);
    // An empty table asks for nothing and therefore matches.
    QVERIFY(object.hasEntityAttributes({}));
}

// Equality covers the attribute table including the exportable flag, which hasEntityAttribute
// ignores.
void tst_VEObject::isEqual()
{
    RecordingObject a("x");
    RecordingObject b("x");
    QVERIFY(!a.isEqual(nullptr));
    QVERIFY(a.isEqual(&b)); // ids differ and are not compared

    // The constructor text is stored under "name", so there is an entry whose flag can be changed.
    b.setAttributeExportable("name", false);
    QVERIFY(!a.isEqual(&b));
    // Restores equality, so that the next checks fail on the extra entry alone.
    b.setAttributeExportable("name", true);
    b.setEntityProperty("extra", 1);
    QVERIFY(!a.isEqual(&b));
    // Asked from both sides, because a comparison that only walked its own entries would miss the
    // extra one when called on a.
    QVERIFY(!b.isEqual(&a));
}

// Descendants are listed with children before their parent and siblings in order of creation,
// which puts grandChild ahead of first.
void tst_VEObject::tree()
{
    RecordingObject root("root");
    auto first = new RecordingObject("first", &root);
    auto grandChild = new RecordingObject("grandChild", first);
    auto plain = new QObject(&root);
    new RecordingObject("hidden", plain); // below a non-entity child: skipped with it
    auto second = new RecordingObject("second", &root);

    // QCOMPARE would pick shared::toString for the elements
    QVERIFY(root.descendants() == QList<VEObject *>({ grandChild, first, second }));
    QVERIFY(grandChild->descendants().isEmpty());
    QCOMPARE(grandChild->rootObject(), &root);
    QCOMPARE(root.rootObject(), &root);

    // False means that nothing changed, since root is already the parent.
    QVERIFY(!second->setParentObject(&root));
    QVERIFY(second->setParentObject(first));
    QCOMPARE(second->parentObject(), first);
    QVERIFY(second->setParentObject(nullptr));
    QCOMPARE(second->parent(), nullptr);
    QCOMPARE(second->rootObject(), second);
    // Detaching left the object without an owner, so root's destructor won't free it.
    delete second;
}

// Unlike attribute stores, the marker signals only on a real change.
void tst_VEObject::markerAndReviewIds()
{
    RecordingObject object;
    QSignalSpy marker(&object, &VEObject::markerChanged);
    object.setMarked(false);
    object.setMarked(true);
    object.setMarked(true);
    QVERIFY(object.isMarked());
    QVERIFY(object.setProperty("marked", false));
    // Of the four calls, the first true and the final false through the property change the state;
    // a new object starts unmarked.
    QCOMPARE(marker.count(), 2);

    object.setReviewIDs({ "r1", "r2", "r1" });
    object.setReviewIDs({ "r1", "r2", "r1" });
    const int calls = object.setReviewIDsCalls;
    // Ids are case-sensitive. An id that is not found must not lead to a call of setReviewIDs,
    // which RecordingObject counts.
    object.removeReviewID("R1");
    QCOMPARE(object.setReviewIDsCalls, calls);
    // Both copies of r1 go in a single setReviewIDs call.
    object.removeReviewID("r1");
    QCOMPARE(object.setReviewIDsCalls, calls + 1);
    QCOMPARE(object.reviewIDs(), QStringList { "r2" });
}

// The text holds each coordinate multiplied by 100, parts separated by one space, so -2 becomes
// "-200".
void tst_VEObject::coordinatesRoundTrip_data()
{
    QTest::addColumn<QList<int>>("coordinates");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QList<int>() << QString();
    QTest::newRow("point with signs") << QList<int> { 1, -2, 3 } << "100 -200 300";
    QTest::newRow("zero") << QList<int> { 0 } << "0";
    QTest::newRow("rectangle") << QList<int> { 10, 20, 110, 220 } << "1000 2000 11000 22000";
    // 21474836 * 100 is 2147483600, just under the int maximum of 2147483647; one more unit would
    // no longer survive the round trip.
    QTest::newRow("largest that fits") << QList<int> { 21474836, -21474836 } << "2147483600 -2147483600";
}

void tst_VEObject::coordinatesRoundTrip()
{
    QFETCH(QList<int>, coordinates);
    QFETCH(QString, text);

    QCOMPARE(VEObject::coordinatesToString(coordinates), text);
    QCOMPARE(VEObject::coordinatesFromString(text), coordinates);

    RecordingObject object;
    object.setCoordinates(coordinates);
    QCOMPARE(object.coordinates(), coordinates);
}

// Reading divides each part by 100. A part that can't be read gives 0 rather than being dropped,
// so later coordinates keep their position.
void tst_VEObject::coordinatesFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("coordinates");

    QTest::newRow("not a number reads 0") << "150 -250 abc 99" << QList<int> { 1, -2, 0, 0 };
    QTest::newRow("spaces only") << "   " << QList<int>();
    QTest::newRow("runs of spaces and ends") << "  100   200 " << QList<int> { 1, 2 };
    // -99 / 100 gives 0 and -101 / 100 gives -1; rounding down would give -1 and -2.
    QTest::newRow("truncates toward zero") << "-99 199 -101" << QList<int> { 0, 1, -1 };
    QTest::newRow("plus sign") << "+300" << QList<int> { 3 };
    QTest::newRow("signs without digits") << "- + -- +-100" << QList<int> { 0, 0, 0, 0 };
    QTest::newRow("leading zeros") << "00700 -0100" << QList<int> { 7, -1 };
    // Only spaces separate. The parts are tab-100, 200-newline, 3 and 00; white space around the
    // digits is tolerated, and 3 / 100 gives 0.
    QTest::newRow("other white space inside a part") << "\t100 200\n 3 00" << QList<int> { 1, 2, 0, 0 };
    QTest::newRow("18 and 19 digits") << "123456789012345678 1234567890123456789"
                                      << QList<int> { std::numeric_limits<int>::max(),
                                             std::numeric_limits<int>::max() };
    QTest::newRow("decimal point is no integer") << "1.5e2" << QList<int> { 0 };
    // Twenty digits don't fit a 64-bit integer, so the part counts as unreadable and gives 0,
    // while values that do fit are clamped after the division.
    QTest::newRow("beyond 64 bits reads 0") << "99999999999999999999" << QList<int> { 0 };
    QTest::newRow("64-bit values clamp") << "9223372036854775807 -9223372036854775808"
                                         << QList<int> { std::numeric_limits<int>::max(),
                                                std::numeric_limits<int>::min() };
    // Dividing gives 2147483648 and -2147483649, each one step outside int, so both land on the
    // nearest limit.
    QTest::newRow("just beyond int") << "214748364800 -214748364900"
                                     << QList<int> { std::numeric_limits<int>::max(), std::numeric_limits<int>::min() };
}

void tst_VEObject::coordinatesFromText()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, coordinates);

    QCOMPARE(VEObject::coordinatesFromString(text), coordinates);
}

void tst_VEObject::coordinatesOutOfRange()
{
    // Products beyond 32 bits clamp instead of overflowing.
    const int max = std::numeric_limits<int>::max();
    const int min = std::numeric_limits<int>::min();
    // 21474837 * 100 is 2147483700, 53 above the int maximum, which makes it the smallest positive
    // coordinate that clamps.
    QCOMPARE(VEObject::coordinatesToString({ max, min, 21474837, -21474837 }),
            QStringLiteral("2147483647 -2147483648 2147483647 -2147483648"));
}

// Coordinates count as null when there are none or when all of them are 0 after reading.
void tst_VEObject::nullCoordinates_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("null");

    QTest::newRow("invalid") << QVariant() << true;
    QTest::newRow("empty text") << QVariant(QString()) << true;
    QTest::newRow("zeros") << QVariant("0 0 0") << true;
    // Both parts truncate to 0, so text that isn't literally zero can still be null.
    QTest::newRow("below one unit") << QVariant("99 -99") << true;
    QTest::newRow("empty integer list") << QVariant::fromValue(QList<int>()) << true;
    QTest::newRow("text 100 0") << QVariant("100 0") << false;
    // Integer lists hold units already and are not divided: the 3 counts as it is, and one
    // non-zero entry is enough.
    QTest::newRow("integer list") << QVariant::fromValue(QList<int> { 0, 3 }) << false;
    QTest::newRow("zero integer list") << QVariant::fromValue(QList<int> { 0, 0 }) << true;
}

void tst_VEObject::nullCoordinates()
{
    QFETCH(QVariant, value);
    QFETCH(bool, null);

    QCOMPARE(VEObject::isNullCoordinates(value), null);
}

// A subclass with its own debug operator that calls back into the base one.
class DebugObject : public RecordingObject
{
    Q_OBJECT
public:
    using RecordingObject::RecordingObject;
};

QDebug operator<<(QDebug debug, DebugObject *object)
{
    // The cast selects the base operator for references. Streaming the DebugObject pointer here
    // would choose this very operator again and never end.
    debug.nospace() << "Debug[" << static_cast<const VEObject &>(*object) << "]";
    return debug;
}

void tst_VEObject::debugOutput()
{
    RecordingObject plain("plain");
    QString text;
    // The temporary QDebug writes to text at the latest when it is destroyed at the end of the
    // statement, so text is complete on the next line.
    QDebug(&text) << &plain;
    const QString address = QString::asprintf("%p", static_cast<void *>(&plain));
    QCOMPARE(text, QStringLiteral("RecordingObject(") + address + QStringLiteral(", title=\"plain\") "));

    text.clear();
    QDebug(&text) << static_cast<VEObject *>(nullptr);
    QCOMPARE(text, QStringLiteral("shared::VEObject(nullptr) "));

    // Has to come before the object is streamed: the call below passes only a VEObject pointer,
    // and the registration is what leads from there to the operator for DebugObject.
    QMetaType::registerDebugStreamOperator<DebugObject *>();
    DebugObject registered("reg");
    text.clear();
    QDebug(&text).noquote() << static_cast<VEObject *>(&registered);
    QVERIFY2(text.startsWith(QStringLiteral("Debug[DebugObject(0x")), qPrintable(text));
    // noquote also reaches the nested output, so the title has no quotes here, unlike in the first
    // case.
    QVERIFY2(text.endsWith(QStringLiteral(", title=reg)] ")), qPrintable(text));
    QCOMPARE(shared::toString(&registered), QStringLiteral("reg"));
}

QTEST_GUILESS_MAIN(tst_VEObject)

#include "tst_veobject.moc"
