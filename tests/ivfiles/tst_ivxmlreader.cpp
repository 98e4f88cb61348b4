/*
 * Reads fixture files and in-memory documents through IVXMLReader and compares what comes out with
 * expected text. The helpers turn each parsed object into one line and shorten ids, so a data row
 * can state a file's whole result as a list of strings, with the warnings in a second list. The
 * reader hands its objects over when they are asked for, so the tests that take them delete them
 * with deleteParsed or pass them on to a model. Warnings gather in the process-wide ErrorHub,
 * which is cleared before each test function and data row. The later tests look at what the
 * one-line form leaves out: attribute types, ownership, layout data, misplaced elements and
 * loading into an IVModel.
 */
#include "ivfiles/ivxmlreader.h"
#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/errorhub.h"

#include "parsedobjects.h"

#include "hubwarnings.h"
#include "ivtestsupport.h"
#include "objectcensus.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using readertest::deleteParsed;
using ivm::IVObject;

namespace {

// Fixture ids are {00000000-0000-0000-0000-0000000000NN}; they read as "#NN", every other id
// (a fresh one) as "new".
QString idText(const QUuid &id)
{
    // The two dots take any two characters, so the null id also matches and reads as "#00". An id
    // of another shape reads as "new" even when the file itself gave it, so "new" alone does not
    // prove that the reader made the id up.
    static const QRegularExpression fixtureId(QStringLiteral("^\\{00000000-0000-0000-0000-0000000000(..)\\}$"));
    const QRegularExpressionMatch match = fixtureId.match(id.toString());
    return match.hasMatch() ? QLatin1Char('#') + match.captured(1) : QStringLiteral("new");
}

// Rewrites the ids inside a longer text, as idText() does for a single id. Fresh ids differ from
// run to run, so warnings that quote them could not be compared otherwise.
QString normalised(QString text)
{
    // Matches lower-case digits in braces, the form QUuid::toString() writes. An id quoted in
    // capitals would stay in the text as it is.
    static const QRegularExpression anyId(
            QStringLiteral("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}"));
    QRegularExpressionMatchIterator matches = anyId.globalMatch(text);
    QList<QRegularExpressionMatch> found;
    while (matches.hasNext()) {
        // Last match first. Replacing a 38-character id with "#01" or "new" shifts the text behind
        // it, so working from the end keeps the recorded positions of the earlier matches valid.
        found.prepend(matches.next());
    }
    for (const QRegularExpressionMatch &match : qAsConst(found)) {
        // For example "Replacing {00000000-0000-0000-0000-000000000001}/Pump" becomes "Replacing
        // #01/Pump".
        text.replace(match.capturedStart(), match.capturedLength(), idText(QUuid(match.captured())));
    }
    return text;
}

// The error channel's entries with their ids written as test names.
QStringList warnings()
{
    return testsupport::hubWarnings([](const shared::ErrorItem &item) { return normalised(item.description); });
}

// Writes one connection end as function.interface(direction)id. An end known by names reads
// "A.r1(R)", one known by its interface id alone reads ".(P)#09".
QString endText(const ivm::IVConnection::EndPointInfo &info)
{
    // The dash needs both conditions: an end that is not ready but has one of its names is still
    // written out, so a half-filled end shows up in a failure instead of passing for an empty one.
    if (!info.isReady() && info.m_functionName.isEmpty() && info.m_interfaceName.isEmpty()) {
        return QStringLiteral("-");
    }
    // One arg() call with four values fills the places in a single pass, so a name that itself
    // holds "%1" is not filled in again. A direction other than Required is written as P.
    return QStringLiteral("%1.%2(%3)%4")
            .arg(info.m_functionName, info.m_interfaceName,
                    info.m_ifaceDirection == ivm::IVInterface::InterfaceType::Required ? "R" : "P",
                    info.m_interfaceId.isNull() ? QString() : idText(info.m_interfaceId));
}

// One line per object: kind, title, id, owner (with "unregistered" when a function owns it
// without listing it), then what the kind carries.
QString describe(const IVObject *object)
{
    // The owner is the QObject parent. A dash means no parent at all, and a question mark means a
    // parent that is not an IVObject.
    QString owner = QStringLiteral("-");
    if (auto parent = qobject_cast<IVObject *>(object->parent())) {
        owner = QLatin1Char('\'') + parent->title() + QLatin1Char('\'');
        auto function = qobject_cast<ivm::IVFunctionType *>(parent);
        // A function keeps a list of its children beside the QObject tree, and the two can
        // disagree; this catches an object that was parented but not listed. The const_cast is
        // there because the list holds non-const pointers; the object is only compared. Parents
        // that are not functions, such as a connection group, are not checked this way.
        if (function && !function->children().contains(const_cast<IVObject *>(object))) {
            owner += QStringLiteral(" unregistered");
        }
    } else if (object->parent()) {
        owner = QStringLiteral("?");
    }

    QStringList parts { IVObject::typeToString(object->type()), QLatin1Char('\'') + object->title() + QLatin1Char('\''),
        idText(object->id()), QStringLiteral("in ") + owner };

    // Written for plain functions too, since they also cast to IVFunctionType. The part is left
    // out when there are no parameters, which keeps the expected lines of simple objects short.
    if (auto function = qobject_cast<const ivm::IVFunctionType *>(object)) {
        QStringList params;
        for (const shared::ContextParameter &param : function->contextParams()) {
            // Name, type number, type name and default value. "lower:0:timer=42" therefore shows
            // both the type the reader settled on and the type name it was given.
            params << QStringLiteral("%1:%2:%3=%4")
                              .arg(param.name(), QString::number(param.paramType()), param.paramTypeName(),
                                      param.defaultValue().toString());
        }
        if (!params.isEmpty()) {
            parts << QStringLiteral("ctx[%1]").arg(params.join(QLatin1Char(' ')));
        }
    }
    if (auto function = qobject_cast<const ivm::IVFunction *>(object)) {
        QStringList implementations;
        for (const EntityAttribute &implementation : function->implementations()) {
            implementations << implementation.name() + QLatin1Char(':') + implementation.value().toString();
        }
        if (!implementations.isEmpty()) {
            parts << QStringLiteral("impl[%1]").arg(implementations.join(QLatin1Char(' ')));
        }
    }
    // Groups are asked first, so an object that casts to both types prints its members and not its
    // parameters. The member list is printed even when empty.
    if (auto group = qobject_cast<const ivm::IVInterfaceGroup *>(object)) {
        QStringList members;
        for (const QPointer<ivm::IVInterface> &member : group->entities()) {
            // The members are held by QPointer, which turns null when its object is deleted, so a
            // member that has been destroyed shows as "gone" instead of being read after its end.
            members << (member ? member->title() : QStringLiteral("gone"));
        }
        parts << QStringLiteral("members[%1]").arg(members.join(QLatin1Char(' ')));
    } else if (auto iface = qobject_cast<const ivm::IVInterface *>(object)) {
        QStringList params;
        for (const shared::InterfaceParameter &param : iface->params()) {
            // Name, type name, direction and encoding, as in "a:T1:IN:UPER". A direction other
            // than IN is written as OUT.
            params << QStringLiteral("%1:%2:%3:%4")
                              .arg(param.name(), param.paramTypeName(),
                                      param.direction() == shared::InterfaceParameter::Direction::IN ? "IN" : "OUT",
                                      param.encoding());
        }
        if (!params.isEmpty()) {
            parts << QStringLiteral("params[%1]").arg(params.join(QLatin1Char(' ')));
        }
    }
    if (!object->groupName().isEmpty()) {
        parts << QStringLiteral("group=") + object->groupName();
    }
    // Asked before the plain connection for the same reason as the interface group above: a group
    // prints its two function names and its connection ids, not a pair of ends.
    if (auto group = qobject_cast<const ivm::IVConnectionGroup *>(object)) {
        QStringList pending;
        for (const shared::Id &id : group->pendingConnectionIds()) {
            pending << idText(id);
        }
        QStringList grouped;
        for (const QPointer<ivm::IVConnection> &connection : group->groupedConnections()) {
            grouped << (connection ? idText(connection->id()) : QStringLiteral("gone"));
        }
        // Pending ids are listed apart from the connections the group already holds, so a row
        // shows which of the two lists an id stands in. Both brackets are printed even when empty.
        parts << QStringLiteral("%1>%2 pending[%3] grouped[%4]")
                         .arg(group->sourceName(), group->targetName(), pending.join(QLatin1Char(' ')),
                                 grouped.join(QLatin1Char(' ')));
    } else if (auto connection = qobject_cast<const ivm::IVConnection *>(object)) {
        // These are the ends as read from the file, before a model has resolved them to
        // interfaces.
        parts << endText(connection->delayedStart()) + QStringLiteral(" > ") + endText(connection->delayedEnd());
    }
    if (auto reference = qobject_cast<const ivm::IVArchetypeReference *>(object)) {
        parts << reference->getLibraryName() + QStringLiteral("::") + reference->getFunctionName();
    }
    if (auto reference = qobject_cast<const ivm::IVArchetypeLibraryReference *>(object)) {
        parts << reference->getLibraryName() + QStringLiteral(" at ") + reference->getLibraryPath();
    }
    // Taken as the raw attribute text and not through coordinates(), so the line shows exactly
    // what the file or its layout data put on the object, such as "at[100 200]".
    const QString coordinates = object->entityAttributeValue<QString>(QStringLiteral("Korvo::coordinates"));
    if (!coordinates.isEmpty()) {
        parts << QStringLiteral("at[%1]").arg(coordinates);
    }
    return parts.join(QLatin1Char(' '));
}

// Keeps the order of the list, so the rows also fix the order in which the reader hands objects
// over.
QStringList describe(const QList<IVObject *> &objects)
{
    QStringList lines;
    for (const IVObject *object : objects) {
        lines << describe(object);
    }
    return lines;
}

// QFINDTESTDATA gives an empty string when the file cannot be found, which readFixture() checks
// before it reads.
QString fixture(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("data/iv/") + name);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. Those ending in _data supply the
// rows of the slot they are named after, and initTestCase() runs once before the tests.
class tst_IVXMLReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void readFixture_data();
    void readFixture();
    void failedReads_data();
    void failedReads();
    void elementAttributesBecomeEntityAttributes();
    void layersStayWithTheReader();
    void layoutDataReachesTheCaller();
    void readerDeletesWhatWasNotTaken();
    void misplacedElements();
    void freeFunctions();
    void richFileIntoModel();

private:
    // A member, so that the folder lasts as long as the test object; it is removed with it.
    QTemporaryDir m_scratch; // definitions and the process's home
};

void tst_IVXMLReader::initTestCase()
{
    // A failure here stops the run before the first test, so the tests can count on the folder and
    // the definitions being there.
    QVERIFY(m_scratch.isValid());
    ivtest::loadDefinitions(m_scratch.path());
}

void tst_IVXMLReader::init()
{
    // The hub outlives each reader, and readFixture() compares the complete warning list. Without
    // this, warnings left by one row would fail the next.
    shared::ErrorHub::clearErrors();
}

// Each row names a fixture file, the lines describe() must give for its objects in reading order,
// and the warnings in the order they were raised, with ids shortened.
void tst_IVXMLReader::readFixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("objects");
    QTest::addColumn<QStringList>("expectedWarnings");

    // Only yes makes a function type, whatever its case. The other four functions show that any
    // other value, or none, falls back to a plain function without a warning.
    QTest::newRow("is_type yes in any case gives a function type")
            << "is_type_any_case.xml"
            << QStringList {
                   "FunctionType 'Upper' #01 in -",
                   "FunctionType 'Mixed' #02 in -",
                   "FunctionType 'Lower' #03 in -",
                   "Function 'No' #04 in -",
                   "Function 'True' #05 in -",
                   "Function 'Empty' #06 in -",
                   "Function 'Missing' #07 in -",
               }
            << QStringList();

    QTest::newRow("missing or malformed ids: fresh ids, no warning")
            << "missing_and_malformed_ids.xml"
            << QStringList {
                   "Function 'NoId' new in -",
                   "ProvidedInterface 'pi' new in 'NoId'",
                   "Comment 'note' new in -",
                   "Function 'Kept' #01 in -",
               }
            << QStringList();

    // The first holder of an id keeps both id and name. Later ones get a suffix with the lowest
    // free number: the second Pump becomes Pump_renamed_1, and the third finds that name in use
    // and becomes Pump_renamed_2. The warning quotes the old and the new pair and the line of the
    // element.
    QTest::newRow("repeated function id: fresh id and a unique name")
            << "repeated_function_id.xml"
            << QStringList {
                   "Function 'Pump' #01 in -",
                   "Function 'Pump_renamed_1' new in -",
                   "Function 'Pump_renamed_2' new in -",
               }
            << QStringList {
                   "Duplicate ID found. Replacing #01/Pump with new/Pump_renamed_1. Line 4",
                   "Duplicate ID found. Replacing #01/Pump with new/Pump_renamed_2. Line 5",
               };

    // Text filled in by one arg() call after another would take the "%1" in a name for its next
    // place. Here the names must come through unchanged in the titles and in the warnings.
    QTest::newRow("repeated id on names holding a per cent sign")
            << "repeated_id_name_with_percent.xml"
            << QStringList {
                   "Function 'Pump%1' #01 in -",
                   "Function 'Pump%1_renamed_1' new in -",
                   "Comment '50%2' new in -",
               }
            << QStringList {
                   "Duplicate ID found. Replacing #01/Pump%1 with new/Pump%1_renamed_1. Line 4",
                   "Duplicate ID found. Replacing #01/50%2 with new/50%2. Line 5",
               };

    QTest::newRow("a unique name that was given up is taken again")
            << "renamed_title_freed_again.xml"
            << QStringList {
                   "Function 'Pump' #01 in -",
                   "Function 'Valve' new in -",
                   "Function 'Pump_renamed_2' new in 'Valve'",
                   "Function 'Pump_renamed_1' new in -",
                   "Function 'Pump_renamed_3' new in -",
               }
            << QStringList {
                   "Duplicate ID found. Replacing #01/Pump with new/Pump_renamed_1. Line 4",
                   "Duplicate ID found. Replacing #01/Pump with new/Pump_renamed_2. Line 5",
                   "Duplicate ID found. Replacing #01/Pump with new/Pump_renamed_1. Line 8",
                   "Duplicate ID found. Replacing #01/Pump with new/Pump_renamed_3. Line 9",
               };

    // Ids must be unique across kinds, not just within one: the comment clashes with the function
    // #01, and the connection with the interface #02. They get a fresh id, but the rename suffix
    // is for functions. A connection without a title leaves nothing after the slash in its
    // warning.
    QTest::newRow("repeated ids of other kinds keep their names")
            << "repeated_ids_keep_names.xml"
            << QStringList {
                   "Function 'A' #01 in -",
                   "ProvidedInterface 'pi' #02 in 'A'",
                   "RequiredInterface 'ri' new in 'A'",
                   "Comment 'note' new in -",
                   "Connection '' new in - A.ri(R) > A.pi(P)",
               }
            << QStringList {
                   "Duplicate ID found. Replacing #02/ri with new/ri. Line 5",
                   "Duplicate ID found. Replacing #01/note with new/note. Line 7",
                   "Duplicate ID found. Replacing #02/ with new/. Line 8",
               };

    // An end can be given by function and interface names or by an interface id alone. The two
    // connections with an unusable start are still built, and two warnings are expected.
    QTest::newRow("usable and unusable connection ends")
            << "connection_ends.xml"
            << QStringList {
                   "Connection '' #01 in - .(P)#09 > B.ri(R)",
                   "Connection '' #02 in - - > B.ri(R)",
                   "Connection '' #03 in - - > B.(R)#08",
               }
            << QStringList { "Invalid connection at line 8", "Invalid connection at line 12" };

    // The unknown element is skipped but its contents are not: Inner still becomes a child of
    // Outer, as if the wrapper were not there. A second InterfaceView element inside the document
    // counts as unknown too, since that name has a meaning only at the root.
    QTest::newRow("unknown element around a function")
            << "unknown_element_wraps_function.xml"
            << QStringList {
                   "Function 'Outer' #01 in -",
                   "Function 'Inner' #02 in 'Outer'",
               }
            << QStringList {
                   fixture("unknown_element_wraps_function.xml")
                           + ", line 3: the element 'Wrapper' is not known here and is not written back",
                   fixture("unknown_element_wraps_function.xml")
                           + ", line 5: the element 'name' is not known here and is not written back",
                   fixture("unknown_element_wraps_function.xml")
                           + ", line 10: the element 'InterfaceView' is not known here and is not written back",
               };

    // With both ends on A there is no pair of functions to join, so neither a connection group nor
    // interface groups appear. The connection inside falls to A, keeps its group name and has
    // empty ends, and the comment after it shows that reading goes on with A still as the owner.
    QTest::newRow("connection group on one function builds nothing")
            << "group_on_one_function.xml"
            << QStringList {
                   "Function 'A' #01 in -",
                   "ProvidedInterface 'pi1' #11 in 'A' group=G",
                   "ProvidedInterface 'pi2' #12 in 'A' group=G",
                   "Connection '' #31 in 'A' group=G - > -",
                   "Comment 'after' #41 in 'A'",
               }
            << QStringList();

    // The reader adds an interface group with a fresh id on each side, ahead of the connection
    // group. The group runs B>A although both of its connections run from A to B, so its direction
    // is its own and not theirs. Both ids have moved from pending to grouped by the time the file
    // is read.
    QTest::newRow("connection group between two functions")
            << "connection_group.xml"
            << QStringList {
                   "Function 'A' #01 in -",
                   "RequiredInterface 'r1' #11 in 'A' group=G",
                   "RequiredInterface 'r2' #12 in 'A' group=G",
                   "Function 'B' #02 in -",
                   "ProvidedInterface 'p1' #13 in 'B' group=G",
                   "ProvidedInterface 'p2' #14 in 'B' group=G",
                   "InterfaceGroup '' new in 'B' members[p1 p2] group=G",
                   "InterfaceGroup '' new in 'A' members[r1 r2] group=G",
                   "ConnectionGroup 'G' #21 in - B>A pending[] grouped[#31 #32]",
                   "Connection '' #31 in 'G' group=G A.r1(R) > B.p1(P)",
                   "Connection '' #32 in 'G' group=G A.r2(R) > B.p2(P)",
                   "Comment 'after' #41 in -",
               }
            << QStringList();

    // Of the interfaces recorded under a name, each group takes those of its own two functions
    // beside it; A inside F does not join the top-level group between A and B.
    QTest::newRow("connection groups sharing a name")
            << "connection_groups_sharing_a_name.xml"
            << QStringList {
                   "Function 'A' #01 in -",
                   "RequiredInterface 'r' #11 in 'A' group=g",
                   "Function 'B' #02 in -",
                   "ProvidedInterface 'p' #21 in 'B' group=g",
                   "Function 'C' #03 in -",
                   "RequiredInterface 'r' #31 in 'C' group=g",
                   "Function 'D' #04 in -",
                   "ProvidedInterface 'p' #41 in 'D' group=g",
                   "Function 'F' #05 in -",
                   "Function 'A' #06 in 'F'",
                   "RequiredInterface 'r' #61 in 'A' group=g",
                   "Function 'Y' #07 in 'F'",
                   "ProvidedInterface 'p' #71 in 'Y' group=g",
                   "InterfaceGroup '' new in 'A' members[r] group=g",
                   "InterfaceGroup '' new in 'Y' members[p] group=g",
                   "ConnectionGroup 'g' #83 in 'F' A>Y pending[] grouped[#93]",
                   "Connection '' #93 in 'g' group=g A.r(R)#61 > Y.p(P)#71",
                   "InterfaceGroup '' new in 'A' members[r] group=g",
                   "InterfaceGroup '' new in 'B' members[p] group=g",
                   "ConnectionGroup 'g' #81 in - A>B pending[#93] grouped[#91]",
                   "Connection '' #91 in 'g' group=g A.r(R)#11 > B.p(P)#21",
                   "InterfaceGroup '' new in 'C' members[r] group=g",
                   "InterfaceGroup '' new in 'D' members[p] group=g",
                   "ConnectionGroup 'g' #82 in - C>D pending[#93 #91] grouped[#92]",
                   "Connection '' #92 in 'g' group=g C.r(R)#31 > D.p(P)#41",
               }
            << QStringList();

    // Groups that do not name both functions take those their connections name; properties
    // and attributes inside them are theirs all the same.
    QTest::newRow("connection groups sharing a name, named by their connections")
            << "connection_groups_named_by_connections.xml"
            << QStringList {
                   "Function 'A' #01 in -",
                   "RequiredInterface 'r' #11 in 'A' group=g",
                   "Function 'B' #02 in -",
                   "ProvidedInterface 'p' #21 in 'B' group=g",
                   "Function 'C' #03 in -",
                   "RequiredInterface 'r' #31 in 'C' group=g",
                   "Function 'D' #04 in -",
                   "ProvidedInterface 'p' #41 in 'D' group=g",
                   "Connection '' #91 in 'g' group=g A.r(R) > B.p(P)",
                   "InterfaceGroup '' new in 'A' members[r] group=g",
                   "InterfaceGroup '' new in 'B' members[p] group=g",
                   "ConnectionGroup 'g' #81 in - A>B pending[] grouped[#91]",
                   "Connection '' #92 in 'g' group=g C.r(R) > D.p(P)",
                   "InterfaceGroup '' new in 'D' members[p] group=g",
                   "InterfaceGroup '' new in 'C' members[r] group=g",
                   "ConnectionGroup 'g' #82 in - D>C pending[#91] grouped[#92]",
                   "Comment 'after' #42 in -",
               }
            << QStringList();

    // When the group cannot be built, its connection is not lost: it stays at the top level with
    // its group name and empty ends, and no interface groups are made.
    QTest::newRow("connection group naming a third function builds nothing")
            << "connection_group_unknown_end.xml"
            << QStringList {
                   "Function 'A' #01 in -",
                   "RequiredInterface 'r1' #11 in 'A' group=G",
                   "Function 'B' #02 in -",
                   "ProvidedInterface 'p1' #13 in 'B' group=G",
                   "Connection '' #31 in - group=G - > -",
               }
            << QStringList();

    // The layers are missing from this list because they are handed out through parsedLayers().
    // The functions that follow the layers and the reference must have no owner, which shows that
    // the end of each element was noticed.
    QTest::newRow("layers and library references end like other objects")
            << "two_layers_one_name.xml"
            << QStringList {
                   "Function 'A' #01 in -",
                   "Function 'AfterLayers' #02 in -",
                   "ArchetypeLibraryReference '' new in - Lib at lib.xml",
                   "Function 'AfterReference' #03 in -",
               }
            << QStringList();

    // A layer never becomes an owner here. If it did, the function would be deleted together with
    // a layer that the caller may not have taken.
    QTest::newRow("objects inside a layer are top-level objects")
            << "function_inside_layer.xml"
            << QStringList {
                   "Function 'InLayer' #01 in -",
                   "ProvidedInterface 'pi' #11 in 'InLayer'",
                   "Comment 'note' #21 in -",
                   "Function 'After' #02 in -",
               }
            << QStringList();

    QTest::newRow("objects inside an archetype library reference are top-level objects")
            << "function_inside_library_reference.xml"
            << QStringList {
                   "ArchetypeLibraryReference '' new in - Lib at lib.xml",
                   "Function 'InReference' #01 in -",
                   "ProvidedInterface 'pi' #11 in 'InReference'",
                   "Function 'After' #02 in -",
               }
            << QStringList();

    // Type names of context parameters are matched with their case: Timer gives 1 and Directive
    // gives 2, while timer gives 0 and still keeps its written name. Two implementations of the
    // same name are both kept. The unknown attribute of a parameter is reported, but the parameter
    // itself is still read.
    QTest::newRow("element contents and elements without their owner")
            << "element_contents.xml"
            << QStringList {
                   "Function 'F' #01 in - ctx[t:1:Timer= d:2:Directive=x lower:0:timer=42] "
                   "impl[default:C default:C]",
                   "ProvidedInterface 'pi' #11 in 'F' params[a:T1:IN:UPER b:T2:OUT:NATIVE] at[100 200]",
                   "ProvidedInterface 'p2' #12 in 'F'",
                   "ArchetypeReference '' new in 'F' Lib::Fn",
                   "FunctionType 'T' #02 in -",
                   "Connection '' #03 in - - > - at[100 200 300 400]",
               }
            << QStringList { "Interface Parameter - unknown attribute: colour" };

    // Dropping such a parameter would change the interface without a trace, so it stays in its
    // place and a warning names it. The fourth parameter, ok, passes without one.
    QTest::newRow("parameter names the name rules refuse are kept, with a warning each")
            << "refused_parameter_names.xml"
            << QStringList {
                   "Function 'F' #01 in -",
                   "ProvidedInterface 'pi' #11 in 'F' params[data:T:IN:NATIVE class:T:IN:NATIVE 1bad:T:IN:NATIVE "
                   "ok:T:OUT:NATIVE]",
               }
            << QStringList { "Interface 'pi' has a parameter named 'data', which the name rules refuse",
                   "Interface 'pi' has a parameter named 'class', which the name rules refuse",
                   "Interface 'pi' has a parameter named '1bad', which the name rules refuse" };

    // A layout file that does not exist counts as having no layout. The rows further down show the
    // contrast: one that exists but cannot be read gives a warning.
    QTest::newRow("missing layout file is silent")
            << "missing_layout_file.xml" << QStringList { "Function 'A' #01 in -" } << QStringList();

    // Embedded layout is applied when its element is reached, and at that point there is no
    // function yet to receive it. layoutDataReachesTheCaller() checks that the data is still kept
    // for the caller.
    QTest::newRow("embedded layout before the functions reaches none of them")
            << "embedded_ui_first.xml" << QStringList { "Function 'A' #01 in -" } << QStringList();

    QTest::newRow("a second embedded layout applies the first one again")
            << "embedded_ui_twice.xml"
            << QStringList { "Function 'A' #01 in - at[100 200 300 400]", "Function 'B' #02 in -" } << QStringList();

    // Embedded layout has no file of its own, so the warning names the document together with the
    // line of the element.
    QTest::newRow("refused embedded layout: the rest of the file is still read")
            << "embedded_ui_refused.xml" << QStringList { "Function 'A' #01 in -", "Function 'B' #02 in -" }
            << QStringList { "Layout data at '" + fixture("embedded_ui_refused.xml")
                   + ", line 4' could not be read: malformed layout data" };

    // With a file name on the element, the layout comes from that file and reaches A. The children
    // are then not taken as layout data but read like other elements, so Entity is reported as
    // unknown.
    QTest::newRow("layout element naming a file; its children read as elements")
            << "ui_element_names_file.xml"
            << QStringList { "Function 'A' #01 in - at[100 200 300 400]", "Function 'B' #02 in -" }
            << QStringList { fixture("ui_element_names_file.xml")
                   + ", line 5: the element 'Entity' is not known here and is not written back" };

    // The reader reports the canonical path, without the ".." that the fixture name holds, so the
    // expected text has to be built the same way. canonicalFilePath() is empty for a file that
    // does not exist, so the row needs the broken file to be present.
    QTest::newRow("malformed layout file is reported")
            << "malformed_layout_file.xml" << QStringList { "Function 'A' new in -" }
            << QStringList { "Layout file '" + QFileInfo(fixture("../truncated.ui.xml")).canonicalFilePath()
                   + "' could not be read: Premature end of document." };

    QTest::newRow("layout file with another root is reported")
            << "layout_file_wrong_root.xml" << QStringList { "Function 'A' #01 in -" }
            << QStringList { "Layout file '" + QFileInfo(fixture("../wrong_root.ui.xml")).canonicalFilePath()
                   + "' could not be read: Error parsing XML" };
}

// Runs one row: read the file, compare objects and warnings as text, then check the uniqueness of
// ids, which the shortened form "new" would hide.
void tst_IVXMLReader::readFixture()
{
    QFETCH(QString, file);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, expectedWarnings);

    const QString path = fixture(file);
    QVERIFY(!path.isEmpty());

    ivm::IVXMLReader reader;
    QVERIFY2(reader.readFile(path), qPrintable(reader.errorString()));
    // Taking the list makes the caller responsible for the objects, so it is fetched once, used
    // for both checks and deleted at the end.
    const QList<IVObject *> parsed = reader.parsedObjects();
    // Joined, so that a failure shows both sides whole.
    QCOMPARE(describe(parsed).join(QLatin1Char('\n')), objects.join(QLatin1Char('\n')));
    QCOMPARE(warnings().join(QLatin1Char('\n')), expectedWarnings.join(QLatin1Char('\n')));
    for (const shared::ErrorItem &item : shared::ErrorHub::errors()) {
        QCOMPARE(item.type, shared::ErrorItem::Warning);
        QCOMPARE(item.line, -1);
    }

    // Every object once, and no id twice.
    QSet<QUuid> ids;
    // A set drops repeats, so it ends up smaller than the list if two objects share an id or one
    // object is listed twice.
    for (const IVObject *object : parsed) {
        ids.insert(object->id());
    }
    QCOMPARE(ids.size(), parsed.size());
    // The list holds nested objects beside their parents, and a QObject deletes its children. A
    // plain loop that deletes each entry could therefore reach a child already gone with its
    // parent.
    deleteParsed(parsed);
}

// Each row gives a document, the exact error text and the number of objects that can still be
// taken after the failure.
void tst_IVXMLReader::failedReads_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("objectsBefore");

    // The root is checked before its contents, so the function inside gives no object.
    QTest::newRow("other root element") << QByteArray("<InterfaceViews><Function/></InterfaceViews>")
                                        << "Error parsing XML" << 0;
    // Function B is counted although its end tag never comes: an object exists as soon as its
    // start tag has been read.
    QTest::newRow("malformed XML keeps the objects read so far")
            << QByteArray("<InterfaceView><Function name=\"A\"/><Function name=\"B\"></InterfaceView>")
            << "Opening and ending tag mismatch." << 2;
    QTest::newRow("truncated document") << QByteArray("<InterfaceView><Comment name=\"c\"/>")
                                        << "Premature end of document." << 1;

    // One level more than a file can be written with; the levels above it are read.
    const int bound = ivm::IVXMLReader::maxNestingLevel();
    QTest::newRow("functions nested past the bound")
            << "<InterfaceView>" + QByteArray("<Function name=\"F\">").repeated(bound + 2)
                    + QByteArray("</Function>").repeated(bound + 2) + "</InterfaceView>"
            << QStringLiteral("Functions are nested deeper than %1 levels at line 1").arg(bound) << bound + 1;
    // Elements of any kind: refused before any is read, the stack of a reading of them unused.
    const int elementBound = ivm::IVXMLReader::maxElementNesting();
    QTest::newRow("comments nested past the element bound")
            << "<InterfaceView>\n" + QByteArray("<Comment name=\"c\">\n").repeated(elementBound)
                    + QByteArray("</Comment>").repeated(elementBound) + "</InterfaceView>"
            << QStringLiteral("Cannot read line %1: elements are nested deeper than %2 levels")
                       .arg(elementBound + 1)
                       .arg(elementBound)
            << 0;
    QTest::newRow("connections nested past the element bound")
            << "<InterfaceView>" + QByteArray("<Connection>").repeated(40000)
                    + QByteArray("</Connection>").repeated(40000) + "</InterfaceView>"
            << QStringLiteral("Cannot read line 1: elements are nested deeper than %1 levels").arg(elementBound) << 0;
}

// A failed read must leave the reader usable: it gives its error text, and the objects read before
// the failure can be taken and deleted as after a good read.
void tst_IVXMLReader::failedReads()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, error);
    QFETCH(int, objectsBefore);

    {
        ivm::IVXMLReader reader;
        QVERIFY(!reader.read(document));
        QCOMPARE(reader.errorString(), error);
        const QList<IVObject *> parsed = reader.parsedObjects();
        QCOMPARE(parsed.size(), objectsBefore);
        deleteParsed(parsed);
    }

    // A file that cannot be opened does not depend on the row, yet it is tried with each. Just the
    // start of the message is compared, which leaves open the reason that may follow.
    ivm::IVXMLReader reader;
    QVERIFY(!reader.readFile(QStringLiteral("/nonexistent/interfaceview.xml")));
    QVERIFY(reader.errorString().startsWith(QStringLiteral("Can't open file /nonexistent/interfaceview.xml")));
}

// Checks what describe() does not show: which XML attributes end up on an object, and whether each
// is kept as an attribute or as a property. The indexes are positions in the object lists that
// readFixture_data() expects for the same files, so a change to a fixture can shift them.
void tst_IVXMLReader::elementAttributesBecomeEntityAttributes()
{
    ivm::IVXMLReader reader;
    QVERIFY(reader.readFile(fixture("connection_group.xml")));
    const QList<IVObject *> parsed = reader.parsedObjects();

    // Position 8 comes after two functions, four interfaces and two interface groups.
    auto group = qobject_cast<ivm::IVConnectionGroup *>(parsed.at(8));
    QVERIFY(group);
    const QHash<QString, EntityAttribute> attrs = group->entityAttributes();
    QCOMPARE(attrs.value("extra").value().toString(), QStringLiteral("kept"));
    QCOMPARE(attrs.value("extra").type(), EntityAttribute::Type::Attribute);
    // The reader uses these up for the group's own ends and id. Left among the attributes, they
    // would state the same facts a second time.
    QVERIFY(!attrs.contains("Source"));
    QVERIFY(!attrs.contains("Target"));
    QVERIFY(!attrs.contains("id"));

    // The attributes the reader looked at itself stay on the object too.
    auto iface = parsed.at(1);
    QCOMPARE(iface->entityAttributeValue<QString>("group_name"), QStringLiteral("G"));
    deleteParsed(parsed);

    // A group built at its end gets them all the same, and the properties inside it.
    {
        ivm::IVXMLReader late;
        QVERIFY(late.readFile(fixture("connection_groups_named_by_connections.xml")));
        const QList<IVObject *> objects = late.parsedObjects();
        // This group stands at position 11, after its own connection at 8 and its two interface
        // groups, because its functions are known only once the connection inside it has been
        // read.
        auto lateGroup = qobject_cast<ivm::IVConnectionGroup *>(objects.at(11));
        QVERIFY(lateGroup);
        QCOMPARE(lateGroup->entityAttributeValue<QString>("extra"), QStringLiteral("kept"));
        // An attribute of the element is stored with type Attribute, a property inside it with
        // type Property. Both must survive the late building of the group.
        QCOMPARE(lateGroup->entityAttribute("colour").type(), EntityAttribute::Type::Property);
        QCOMPARE(lateGroup->entityAttributeValue<QString>("colour"), QStringLiteral("red"));
        QVERIFY(!lateGroup->entityAttributes().contains("Source"));
        deleteParsed(objects);
    }

    ivm::IVXMLReader second;
    QVERIFY(second.readFile(fixture("element_contents.xml")));
    const QList<IVObject *> contents = second.parsedObjects();
    QCOMPARE(contents.at(0)->entityAttributeValue<QString>("language"), QStringLiteral("C"));
    QCOMPARE(contents.at(1)->entityAttributeValue<QString>("kind"), QStringLiteral("Cyclic"));
    // The kind is held twice, as the text from the file and as the parsed value behind kind(), and
    // the two must agree.
    QCOMPARE(qobject_cast<ivm::IVInterface *>(contents.at(1))->kind(), ivm::IVInterface::OperationKind::Cyclic);
    QCOMPARE(contents.at(3)->entityAttributeValue<QString>("archetype_library"), QStringLiteral("Lib"));
    QCOMPARE(contents.at(5)->entityAttributeValue<QString>("custom"), QStringLiteral("kept"));
    QCOMPARE(contents.at(5)->entityAttribute("Korvo::coordinates").type(), EntityAttribute::Type::Property);
    deleteParsed(contents);
}

// Layers are handed out apart from the other objects and follow the same rule of ownership: once
// taken they belong to the caller, otherwise they go with the reader. The census stands outside
// the inner blocks so that it can be asked after a reader is gone.
void tst_IVXMLReader::layersStayWithTheReader()
{
    // QPointers turn null when a layer is deleted, so the check after the reader's end can tell a
    // living layer from a dangling pointer.
    QList<QPointer<IVObject>> taken;
    testsupport::ObjectCensus census;
    {
        ivm::IVXMLReader reader;
        QVERIFY(reader.readFile(fixture("two_layers_one_name.xml")));
        deleteParsed(reader.parsedObjects());
        // One per name, in the order the names first came, the last layer of a name winning.
        const QList<IVObject *> layers = reader.parsedLayers();
        QStringList described;
        for (const IVObject *layer : layers) {
            QVERIFY(qobject_cast<const ivm::IVConnectionLayerType *>(layer));
            QVERIFY(!layer->parent());
            described << layer->title() + QLatin1Char(':') + layer->entityAttributeValue<QString>("order");
        }
        QCOMPARE(described, (QStringList { "bus:second", "net:other" }));
        for (IVObject *layer : layers) {
            taken << layer;
        }
    }
    // Taken through parsedLayers(): the caller owns them; the replaced one went with the reader.
    QList<IVObject *> survivors = census.alive<IVObject>();
    QList<IVObject *> handed = ivtest::live(taken);
    // Sorted by address, so that the comparison is about which objects are left and not about
    // their order. A replaced layer that outlived the reader would make the first list longer.
    std::sort(survivors.begin(), survivors.end());
    std::sort(handed.begin(), handed.end());
    QCOMPARE(survivors, handed);
    for (const QPointer<IVObject> &layer : qAsConst(taken)) {
        QVERIFY(layer);
        delete layer.data();
    }

    // Not taken: all of them go with the reader.
    {
        ivm::IVXMLReader reader;
        QVERIFY(reader.readFile(fixture("two_layers_one_name.xml")));
        deleteParsed(reader.parsedObjects());
        // Makes sure that there are layers to lose. Without it, the empty census after the block
        // would pass even if the reader had built none.
        QVERIFY(!census.alive<ivm::IVConnectionLayerType>().isEmpty());
    }
    const QStringList alive = census.aliveClassNames<IVObject>();
    QVERIFY2(alive.isEmpty(), qPrintable(alive.join(QStringLiteral(", "))));
}

// externalAttributes() holds layout data by object id and then by attribute name. These blocks
// check that it is complete for the caller even where it was not applied to the objects, and that
// failures are listed by unreadLayoutFiles().
void tst_IVXMLReader::layoutDataReachesTheCaller()
{
    // Embedded before the objects: not applied, yet handed to the caller.
    {
        ivm::IVXMLReader reader;
        QVERIFY(reader.readFile(fixture("embedded_ui_first.xml")));
        const auto data = reader.externalAttributes();
        const QUuid a(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        QCOMPARE(data.value(a).value("Korvo::coordinates").value().toString(), QStringLiteral("100 200 300 400"));
        QCOMPARE(data.value(a).value("Korvo::coordinates").type(), EntityAttribute::Type::Property);
        QCOMPARE(data.value(a).value("is_visible").type(), EntityAttribute::Type::Attribute);
        const QList<IVObject *> parsed = reader.parsedObjects();
        // The stored data has an is_visible entry as well, but the object came later in the file
        // and keeps its default state.
        QVERIFY(parsed.first()->coordinates().isEmpty());
        QVERIFY(parsed.first()->isVisible());
        deleteParsed(parsed);
    }
    // A failed layout file keeps what it stored before the failure, and is named as unread.
    {
        ivm::IVXMLReader reader;
        QVERIFY(reader.readFile(fixture("malformed_layout_file.xml")));
        QCOMPARE(reader.unreadLayoutFiles(),
                (QList<std::pair<QString, QString>> { { QFileInfo(fixture("../truncated.ui.xml")).canonicalFilePath(),
                        QStringLiteral("Premature end of document.") } }));
        const auto data = reader.externalAttributes();
        QCOMPARE(data.size(), 1);
        // This id does not have the fixture form, so it is spelled out here; idText() would write
        // it as "new".
        QCOMPARE(data.value(QUuid(QStringLiteral("{11111111-1111-1111-1111-111111111111}"))).value("kept").value(),
                QVariant(QStringLiteral("1")));
        const QList<IVObject *> parsed = reader.parsedObjects();
        // What a broken layout file stored goes to the caller only. Applying it would leave the
        // objects with half a layout.
        QVERIFY(!parsed.first()->entityAttributes().contains("kept"));
        deleteParsed(parsed);
    }
    // An embedded layout refused part-way is named as unread, by file and line.
    {
        ivm::IVXMLReader reader;
        QVERIFY(reader.readFile(fixture("embedded_ui_refused.xml")));
        QCOMPARE(reader.unreadLayoutFiles(),
                (QList<std::pair<QString, QString>> { { fixture("embedded_ui_refused.xml") + QStringLiteral(", line 4"),
                        QStringLiteral("malformed layout data") } }));
        deleteParsed(reader.parsedObjects());
    }
    // A folder where the layout file should be.
    shared::ErrorHub::clearErrors();
    {
        ivm::IVXMLReader reader;
        QVERIFY(reader.readFile(fixture("layout_file_is_a_folder.xml")));
        // The read itself succeeds and the folder gives a single entry in the hub. The hub was
        // cleared just before, because the blocks above have left their own warnings in it.
        QCOMPARE(shared::ErrorHub::errors().size(), 1);
        QVERIFY(shared::ErrorHub::errors().first().description.startsWith(QStringLiteral("Layout file '")));
        deleteParsed(reader.parsedObjects());
    }
    // A layout file beside a file read from elsewhere: resolved against the file's own folder.
    {
        QTemporaryDir dir;
        // The view gets another name, but the layout file keeps its own, since the view refers to
        // it by that name. In the fresh folder the two must find each other without help from the
        // working directory.
        QVERIFY(QFile::copy(fixture("rich.xml"), dir.filePath("view.xml")));
        QVERIFY(QFile::copy(fixture("rich.ui.xml"), dir.filePath("rich.ui.xml")));
        const QString before = QDir::currentPath();
        ivm::IVXMLReader reader;
        QVERIFY(reader.readFile(dir.filePath("view.xml")));
        // The working directory belongs to the whole process, so the reader must not leave it
        // changed after resolving a relative name.
        QCOMPARE(QDir::currentPath(), before);
        QCOMPARE(reader.externalAttributes().size(), 5);
        deleteParsed(reader.parsedObjects());
    }
}

void tst_IVXMLReader::readerDeletesWhatWasNotTaken()
{
    // Not taken: the reader deletes them, nested objects with their parents.
    {
        testsupport::ObjectCensus census;
        {
            ivm::IVXMLReader reader;
            QVERIFY(reader.readFile(fixture("rich.xml")));
            // Guards the check below: an empty census after the block proves something only if a
            // fair number of objects was alive before.
            QVERIFY(census.alive<IVObject>().size() > 10);
        }
        const QStringList alive = census.aliveClassNames<IVObject>();
        QVERIFY2(alive.isEmpty(), qPrintable(alive.join(QStringLiteral(", "))));
    }

    // Taken: they outlive the reader, also those read inside a layer, which stays with it.
    for (const QString &file :
            { QStringLiteral("connection_group.xml"), QStringLiteral("function_inside_layer.xml") }) {
        QList<QPointer<IVObject>> kept;
        QList<IVObject *> taken;
        {
            ivm::IVXMLReader reader;
            QVERIFY(reader.readFile(fixture(file)));
            taken = reader.parsedObjects();
            for (IVObject *object : qAsConst(taken)) {
                // Two lists for two uses: the QPointers show whether an object outlived the
                // reader, and the plain pointers are what deleteParsed() takes.
                kept << object;
            }
        }
        for (const QPointer<IVObject> &object : qAsConst(kept)) {
            // The loop is not split into data rows, so the message names the fixture that failed.
            QVERIFY2(object, qPrintable(file));
        }
        deleteParsed(taken);
    }
}

void tst_IVXMLReader::misplacedElements()
{
    // Objects that no written file holds where they stand are named with their lines; those
    // inside a function, a connection group or a layer are not. An interface counts as such an
    // object.
    ivm::IVXMLReader reader;
    QVERIFY(reader.readFile(fixture("objects_where_none_is_written.xml")));
    // Pairs of element name and line, in document order. Being listed does not stop an object from
    // being read, as the list of parsed objects is still deleted below.
    QCOMPARE(reader.misplacedElements(),
            (QList<std::pair<QString, qint64>> { { "Function", 4 }, { "Comment", 8 }, { "Connection", 11 },
                    { "Comment", 16 }, { "Provided_Interface", 17 } }));
    deleteParsed(reader.parsedObjects());

    // An interface is written only inside the function it belongs to.
    ivm::IVXMLReader interfaces;
    QVERIFY(interfaces.readFile(fixture("interfaces_where_none_is_written.xml")));
    QCOMPARE(interfaces.misplacedElements(),
            (QList<std::pair<QString, qint64>> {
                    { "Required_Interface", 5 }, { "Provided_Interface", 8 }, { "Provided_Interface", 11 } }));
    deleteParsed(interfaces.parsedObjects());

    // The counterpart: nested functions, interfaces inside them and connections inside groups are
    // all in their places, so the list must stay empty.
    ivm::IVXMLReader sound;
    QVERIFY(sound.readFile(fixture("connection_groups_sharing_a_name.xml")));
    QVERIFY(sound.misplacedElements().isEmpty());
    deleteParsed(sound.parsedObjects());
}

// Checks the helpers that work on a plain attribute table, without a document.
void tst_IVXMLReader::freeFunctions()
{
    // Builds the table the helpers expect, keyed by attribute name, from pairs of name and value.
    const auto table = [](const QList<std::pair<QString, QString>> &values) {
        QHash<QString, EntityAttribute> attrs;
        for (const auto &value : values) {
            attrs.insert(value.first, EntityAttribute(value.first, value.second, EntityAttribute::Type::Attribute));
        }
        return attrs;
    };
    // The default applies when the attribute is missing. One that is present gives its own value,
    // as the next line shows, and without a default the value is simply looked up.
    QCOMPARE(ivm::attrValue(table({}), ivm::meta::Props::Token::is_type, "no"), QStringLiteral("no"));
    QCOMPARE(ivm::attrValue(table({ { "is_type", "" } }), ivm::meta::Props::Token::is_type, "no"), QString(""));
    QCOMPARE(ivm::attrValue(table({ { "name", "x" } }), ivm::meta::Props::Token::name), QStringLiteral("x"));

    const ivm::IVConnection::EndPointInfo both =
            ivm::addConnectionPart(table({ { "func_name", "F" }, { "ri_name", "r" }, { "pi_name", "p" } }));
    // When an end names both a required and a provided interface, the required one wins and also
    // sets the direction.
    QCOMPARE(both.m_interfaceName, QStringLiteral("r"));
    QCOMPARE(both.m_ifaceDirection, ivm::IVInterface::InterfaceType::Required);
    const ivm::IVConnection::EndPointInfo provided =
            ivm::addConnectionPart(table({ { "func_name", "F" }, { "pi_name", "p" } }));
    QCOMPARE(provided.m_ifaceDirection, ivm::IVInterface::InterfaceType::Provided);
    // A function name and an interface name are enough for an end to be usable; the interface id
    // stays null.
    QVERIFY(provided.isReady());
    QVERIFY(provided.m_interfaceId.isNull());

    ivm::IVXMLReader reader;
    QCOMPARE(reader.rootElementName(), QStringLiteral("InterfaceView"));
    QCOMPARE(reader.uiFileNameTag(), QStringLiteral("UiFile"));
}

// Follows one rich file from the reader into a model and checks that names, ids, types and layout
// data are resolved to the objects they refer to.
void tst_IVXMLReader::richFileIntoModel()
{
    // Given a file with every kind of object and a layout file beside it
    ivm::IVXMLReader reader;
    shared::ErrorHub::setCurrentFile(fixture("rich.xml"));
    QVERIFY(reader.readFile(fixture("rich.xml")));
    QCOMPARE(reader.metaData().value("projectName").toString(), QStringLiteral("demo"));
    // Not const, because the list is sorted in place before it goes to the model. It is not given
    // to deleteParsed() in this test, as the objects are handed to the model.
    QList<IVObject *> objects = reader.parsedObjects();

    // When it is loaded as the merger loads it
    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    IVObject::sortObjectList(objects);
    model.addObjects(objects);
    model.setExtAttributes(reader.externalAttributes());
    shared::ErrorHub::clearCurrentFile();

    // Then nothing is dropped or reported
    QCOMPARE(warnings(), QStringList());
    // An object refused by the model would be missing here, even if no warning told of it.
    QCOMPARE(model.objects().size(), objects.size());

    // QMap keeps its keys sorted, so the line of counts comes out the same on each run. A kind
    // seen for the first time starts from zero. The expected counts add up to 25 objects.
    QMap<QString, int> counts;
    for (const IVObject *object : model.allObjectsByType<IVObject>()) {
        ++counts[IVObject::typeToString(object->type())];
    }
    QStringList countLines;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        countLines << QStringLiteral("%1 %2").arg(count.key()).arg(count.value());
    }
    QCOMPARE(countLines.join(QStringLiteral(", ")),
            QStringLiteral("ArchetypeLibraryReference 1, ArchetypeReference 1, Comment 2, Connection 4, "
                           "ConnectionGroup 1, Function 4, FunctionType 1, InterfaceGroup 2, "
                           "ProvidedInterface 5, RequiredInterface 4"));

    // Builds a fixture id from its last two digits, padded with a zero: id(2) ends in 02 and
    // id(31) in 31.
    const auto id = [](int n) {
        return QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000%1}").arg(n, 2, 10, QLatin1Char('0')));
    };

    ivm::IVFunction *controller = model.getFunction(id(2));
    QVERIFY(controller);
    QCOMPARE(controller->title(), QStringLiteral("Controller"));
    QCOMPARE(controller->coordinates(), (QList<int> { 100, 100, 400, 300 }));
    QCOMPARE(controller->contextParams().size(), 2);
    QCOMPARE(controller->implementations().size(), 2);
    QCOMPARE(controller->defaultImplementation(), QStringLiteral("main"));
    QCOMPARE(controller->archetypeReferences().size(), 1);
    QCOMPARE(controller->archetypeReferences().first()->getFunctionName(), QStringLiteral("Regulator"));
    QCOMPARE(controller->functions().size(), 1);

    ivm::IVFunction *logic = model.getFunction(id(3));
    // The nested function is found by its id like a top-level one, and its path runs from the
    // outermost function to itself.
    QCOMPARE(logic->parentObject(), controller);
    QCOMPARE(logic->path(), (QStringList { "Controller", "Logic" }));

    ivm::IVFunctionType *sensor = model.getFunctionType(id(1));
    QVERIFY(sensor);
    QCOMPARE(sensor->comments().size(), 1);
    ivm::IVFunction *sensorA = model.getFunction(id(4));
    // The instance must point to the very type object held by this model, not to one that merely
    // has the same name.
    QCOMPARE(sensorA->instanceOf(), sensor);

    ivm::IVInterface *fetch = model.getInterface(id(12));
    // An interface has a single point, a function four numbers and a connection a list of points.
    // Controller spans 100 to 400 across, so this point lies on its right edge, and the connection
    // toSensor below starts from it.
    QCOMPARE(fetch->coordinates(), (QList<int> { 400, 150 }));
    QCOMPARE(fetch->params().size(), 2);
    QCOMPARE(model.getFunction(id(5))->entityAttributeValue<QString>("Style::Pen::color"), QStringLiteral("#ff112233"));

    // Connection ends resolved, by name and by id, inside and between functions.
    ivm::IVConnection *inner = model.getConnection(id(31));
    QCOMPARE(inner->sourceInterface(), model.getInterface(id(16)));
    QCOMPARE(inner->targetInterface(), fetch);
    QCOMPARE(inner->parentObject(), controller);
    ivm::IVConnection *toSensor = model.getConnection(id(32));
    QCOMPARE(toSensor->sourceInterface(), fetch);
    QCOMPARE(toSensor->targetInterface(), model.getInterface(id(17)));
    // Eight numbers are four points: 400,150 then 500,150 then 500,550 then 600,550. The first is
    // the position of fetch.
    QCOMPARE(toSensor->coordinates(), (QList<int> { 400, 150, 500, 150, 500, 550, 600, 550 }));

    auto group = qobject_cast<ivm::IVConnectionGroup *>(model.getObject(id(41)));
    QVERIFY(group);
    // Inside the model the group holds the connection objects themselves, so their ids can be
    // compared directly. Their ends must be resolved like those of connections outside a group.
    QCOMPARE(group->groupedConnections().size(), 2);
    QCOMPARE(group->groupedConnections().at(0)->id(), id(33));
    QCOMPARE(group->sourceName(), QStringLiteral("Controller"));
    QCOMPARE(group->targetName(), QStringLiteral("Actuator"));
    QCOMPARE(model.getConnection(id(33))->sourceInterface(), model.getInterface(id(13)));
    QCOMPARE(model.getConnection(id(34))->targetInterface(), model.getInterface(id(19)));

    QCOMPARE(model.getArchetypeLibraryReferences().size(), 1);
    QCOMPARE(model.getArchetypeLibraryReferences().first()->getLibraryPath(), QStringLiteral("archetypes/control.xml"));
    QCOMPARE(model.getCommentById(id(22))->coordinates(), (QList<int> { 0, 0, 50, 20 }));
    // Layout data of an object the file does not hold still reaches the model.
    QCOMPARE(model.extAttributes().size(), 5);
}

// Starts a QCoreApplication, so the tests run without a display. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_IVXMLReader)

#include "tst_ivxmlreader.moc"
