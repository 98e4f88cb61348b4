/*
 * Checks how GitLab issues become requirements and reviews: the id comes from a marker in the
 * description or else from the issue number, the tags come from the labels, and each kind has its
 * own rules for validity and equality. The helpers build issues and labels by hand, so no server
 * is asked. One marker table serves both kinds, while tags and equality are tested apart because
 * the two kinds differ there. The last test sends whole pages through the converters and reads the
 * results from their signals.
 */
#include "tracking/gitlabrequirements.h"
#include "tracking/gitlabreviews.h"
#include "tracking/requirement.h"
#include "tracking/review.h"

#include <QDebug>
#include <QSignalSpy>
#include <QTest>

using gitlab::Issue;
using gitlab::Label;
using requirement::GitLabRequirements;
using requirement::Requirement;
using reviews::GitLabReviews;
using reviews::Review;

namespace {

// Starts from an empty JSON object and sets the fields the tests compare. The default number 42
// matters: markerIds() expects it as the id when a description has no marker.
Issue issue(const QString &description, int iid = 42, const QStringList &labels = {})
{
    Issue result { QJsonObject() };
    result.description = description;
    result.iid = iid;
    result.labels = labels;
    result.title = QStringLiteral("Title");
    result.author = QStringLiteral("Kim");
    result.webUrl = QUrl(QStringLiteral("https://127.0.0.1/team/alpha/-/issues/%1").arg(iid));
    return result;
}

QList<Label> labels(const QStringList &names)
{
    QList<Label> result;
    for (const QString &name : names) {
        Label label { QJsonObject() };
        label.name = name;
        result.append(label);
    }
    return result;
}

QString debugText(const QList<Requirement> &requirements)
{
    QString text;
    // The temporary QDebug dies at the end of this statement and flushes its stream into text; a
    // named one would still be open at the return.
    QDebug(&text) << requirements;
    return text;
}

} // namespace

class tst_TrackerItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slot ending in _data first to fill the table, then the slot without the
    // suffix once per row.
    void markerIds_data();
    void markerIds();
    void requirementFromIssue();
    void requirementValueRules();
    void requirementDebugOutput();
    void reviewFromIssue();
    void reviewEquality_data();
    void reviewEquality();
    void criticality_data();
    void criticality();
    void tagsFromLabels();
    void pagesConverted();
};

// Both kinds read their id by the same marker rule, each with its own marker.
void tst_TrackerItems::markerIds_data()
{
    // #MARK and #UPPER are placeholders: markerIds() replaces them with the spelling of the kind
    // under test, so a row added here covers requirements and reviews alike.
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");

    QTest::newRow("marker, space, id, then text") << "#MARK REQ-1\n\nSome text" << "REQ-1";
    // The id ends with its line: "Some text" two lines below is no part of it.
    QTest::newRow("colon, quotes and outer blanks go") << "   #MARK :  \"REQ 2\"   " << "REQ 2";
    QTest::newRow("colon and quotes right after the marker") << "#MARK:\"A\"" << "A";
    QTest::newRow("colon without blanks") << "#MARK:42" << "42";
    QTest::newRow("blank colon blank") << "#MARK : 42" << "42";
    QTest::newRow("letter right after the marker") << "#MARKX" << "X";
    QTest::newRow("no separator before digits") << "#MARK42" << "42";
    // Becomes "#REQID 7" or "#Revid 7". The marker is case-sensitive, so the id is the issue
    // number 42 and not 7.
    QTest::newRow("marker in capitals is no marker") << "#UPPER 7" << "42";
    QTest::newRow("marker inside a line is no marker") << "see #MARK 42" << "42";
    QTest::newRow("marker on the third line") << "first\nsecond\n#MARK R-3\nlast" << "R-3";
    QTest::newRow("first of two markers") << "#MARK one\n#MARK two" << "one";
    // A marker without text gives an empty id. It neither falls back to 42 nor takes "more" from
    // the next line.
    QTest::newRow("marker alone") << "text\n#MARK\nmore" << "";
    QTest::newRow("no marker gives the issue number") << "just text" << "42";
    QTest::newRow("CRLF line ends") << "intro\r\n#MARK R-4\r\n\r\ntext" << "R-4";
    // Only blanks outside the quotes are trimmed. Trimming again after the quotes are removed
    // would turn " spaced " into "spaced".
    QTest::newRow("quoted blanks stay") << "#MARK \" spaced \"" << " spaced ";
    QTest::newRow("only a leading quote") << "#MARK \"half" << "half";
    // Guards against passing the description through QString::arg(), which would fill in %1 and
    // %2.
    QTest::newRow("placeholders stay") << "#MARK %1-%2" << "%1-%2";
}

void tst_TrackerItems::markerIds()
{
    QFETCH(QString, description);
    QFETCH(QString, expected);

    QString requirementText = description;
    requirementText.replace(QStringLiteral("#MARK"), QStringLiteral("#reqid"));
    requirementText.replace(QStringLiteral("#UPPER"), QStringLiteral("#REQID"));
    QCOMPARE(GitLabRequirements::parseReqIfId(issue(requirementText)), expected);

    QString reviewText = description;
    reviewText.replace(QStringLiteral("#MARK"), QStringLiteral("#revid"));
    reviewText.replace(QStringLiteral("#UPPER"), QStringLiteral("#Revid"));
    QCOMPARE(GitLabReviews::parseRevIfId(issue(reviewText)), expected);

    // A marker of the other kind counts for nothing.
    QCOMPARE(GitLabRequirements::parseReqIfId(issue(reviewText)), QStringLiteral("42"));
}

void tst_TrackerItems::requirementFromIssue()
{
    const Issue source = issue("#reqid REQ-1\n\ntext", 5, { "requirement", "test", "Requirement", "test" });
    const Requirement r = GitLabRequirements::requirementFromIssue(source);
    QCOMPARE(r.id, QStringLiteral("REQ-1"));
    QCOMPARE(r.title, source.title);
    QCOMPARE(r.description, source.description);
    QCOMPARE(r.issueID, 5);
    // Only the exact label "requirement" is left out. "Requirement" differs in case and stays, and
    // "test" stays twice, in label order.
    QCOMPARE(r.tags, (QStringList { "test", "Requirement", "test" }));
    QCOMPARE(r.issueLink, source.webUrl);
}

void tst_TrackerItems::requirementValueRules()
{
    Requirement r;
    QVERIFY(!r.isValid());
    QCOMPARE(r.issueID, 0);
    r.id = "R";
    // An id alone is not enough; the title set next makes the requirement valid, although issueID
    // is still 0.
    QVERIFY(!r.isValid());
    r.title = "T";
    QVERIFY(r.isValid());

    Requirement other;
    other.id = "R";
    other.title = "different";
    other.issueID = 9;
    // Equality compares the id alone, as title and issue number differ here. Letter case counts:
    // "r" below is another requirement.
    QVERIFY(r == other);
    other.id = "r";
    QVERIFY(r != other);

    // Listed although not valid.
    const Requirement empty = GitLabRequirements::requirementFromIssue(issue("#reqid"));
    // The title is set by issue(), so it is the empty id that makes this requirement invalid.
    QVERIFY(empty.id.isEmpty());
    QVERIFY(!empty.isValid());
}

void tst_TrackerItems::requirementDebugOutput()
{
    Requirement a;
    a.id = "REQ-1";
    a.title = "Start up";
    a.issueID = 3;
    Requirement b;
    b.id = "R \"2\"";
    b.title = QString();
    b.issueID = 0;
    // Texts are printed quoted, with inner quotes escaped: the id R "2" comes out as "R \"2\"". A
    // null title prints as a pair of quotes, and the list ends with the blank that QDebug adds.
    QCOMPARE(debugText({ a, b }),
            QStringLiteral(
                    "(Requirement(\"REQ-1\", \"Start up\", issue:3), Requirement(\"R \\\"2\\\"\", \"\", issue:0)) "));

    // The stream's own spacing comes back afterwards.
    QString text;
    QDebug(&text) << a << "next";
    // With spacing left switched off, the text would end in ")next".
    QVERIFY2(text.endsWith(QStringLiteral(") next ")), qPrintable(text));
}

void tst_TrackerItems::reviewFromIssue()
{
    const Issue source = issue("#revid R1\n\nT", 8, { "review", "major", "Review", "major" });
    const Review review = GitLabReviews::reviewFromIssue(source);
    QCOMPARE(review.id, QStringLiteral("R1"));
    QCOMPARE(review.title, source.title);
    QCOMPARE(review.description, source.description);
    QCOMPARE(review.author, QStringLiteral("Kim"));
    QCOMPARE(review.issueID, 8);
    // Converting an issue keeps both "major" labels. Duplicates are dropped only when tags are
    // read from a label page, as tagsFromLabels() checks below.
    QCOMPARE(review.tags, (QStringList { "major", "Review", "major" }));
    QCOMPARE(review.issueLink, source.webUrl);
    QCOMPARE(review.criticality(), QStringLiteral("major"));
    QVERIFY(review.isValid());
    QVERIFY(!Review().isValid());
}

void tst_TrackerItems::reviewEquality_data()
{
    QTest::addColumn<QString>("field");

    // These names must match the branches in reviewEquality(). A name without a branch would leave
    // the copy unchanged, and the test would fail on its inequality check.
    for (const char *field : { "id", "title", "description", "author", "issueID", "tags", "issueLink" }) {
        QTest::newRow(field) << QString::fromLatin1(field);
    }
}

void tst_TrackerItems::reviewEquality()
{
    QFETCH(QString, field);

    reviews::registerReviewMetaTypes();
    const Review a = GitLabReviews::reviewFromIssue(issue("#revid R1", 8, { "review", "minor" }));
    Review b = a;
    QVERIFY(a == b);
    // The same comparison through QVariant, which must agree with operator== both for equal
    // reviews and, below, for changed ones.
    QVERIFY(QVariant::fromValue(a) == QVariant::fromValue(b));
    if (field == "id") {
        b.id += "x";
    } else if (field == "title") {
        b.title += "x";
    } else if (field == "description") {
        b.description += "x";
    } else if (field == "author") {
        b.author += "x";
    } else if (field == "issueID") {
        ++b.issueID;
    } else if (field == "tags") {
        b.tags.append("x");
    } else if (field == "issueLink") {
        b.issueLink = QUrl("https://127.0.0.1/other");
    }
    // Unlike requirements, which compare by id, reviews differ as soon as one of the listed fields
    // differs.
    QVERIFY(!(a == b));
    QVERIFY(QVariant::fromValue(a) != QVariant::fromValue(b));
}

void tst_TrackerItems::criticality_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("expected");

    // The levels are tried in the order minor, major, editorial, and the first one found among the
    // tags wins. Here "MAJOR" comes first in the list, yet the result is "minor".
    QTest::newRow("order decides, not the tags' order") << QStringList { "MAJOR", "minor" } << "minor";
    QTest::newRow("letter case ignored") << QStringList { "Editorial" } << "editorial";
    QTest::newRow("major before editorial") << QStringList { "editorial", "Major" } << "major";
    // "critical" is not a known level and gives "default", the same as having no tags.
    QTest::newRow("none of the three") << QStringList { "critical", "ui" } << "default";
    QTest::newRow("no tags") << QStringList() << "default";
}

void tst_TrackerItems::criticality()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, expected);

    Review review;
    review.tags = tags;
    QCOMPARE(review.criticality(), expected);
}

void tst_TrackerItems::tagsFromLabels()
{
    // Holds both type labels, each also capitalised, and "test" twice. Each converter removes its
    // own lower-case type label and keeps that of the other kind.
    const QList<Label> page = labels({ "requirement", "review", "test", "Review", "test", "Requirement", "minor" });
    // Requirements keep duplicates, reviews drop them; only the exact type label goes.
    QCOMPARE(GitLabRequirements::tagsFromLabels(page),
            (QStringList { "review", "test", "Review", "test", "Requirement", "minor" }));
    QCOMPARE(GitLabReviews::tagsFromLabels(page),
            (QStringList { "requirement", "test", "Review", "Requirement", "minor" }));
    QVERIFY(GitLabRequirements::tagsFromLabels({}).isEmpty());
}

void tst_TrackerItems::pagesConverted()
{
    GitLabRequirements requirements;
    QSignalSpy requirementPages(&requirements, &GitLabRequirements::listOfRequirements);
    // An empty page is announced too, so the spy counts two signals: a receiver learns that the
    // page is done even when nothing was on it.
    requirements.listOfIssues({});
    requirements.listOfIssues({ issue("#reqid A", 1), issue("#reqid", 2), issue("none", 3) });
    QCOMPARE(requirementPages.size(), 2);
    QVERIFY(requirementPages.at(0).at(0).value<QList<Requirement>>().isEmpty());
    const auto listed = requirementPages.at(1).at(0).value<QList<Requirement>>();
    QCOMPARE(listed.size(), 3);
    QCOMPARE(listed.at(0).id, QStringLiteral("A"));
    // The issue with a bare marker stays in the list with an empty id, so three issues give three
    // requirements.
    QCOMPARE(listed.at(1).id, QString());
    QCOMPARE(listed.at(2).id, QStringLiteral("3"));

    reviews::registerReviewMetaTypes();
    GitLabReviews reviewConverter;
    QSignalSpy reviewPages(&reviewConverter, &GitLabReviews::listOfReviews);
    QVERIFY(reviewConverter.convertIssues({}).isEmpty());
    const QList<Review> converted = reviewConverter.convertIssues({ issue("#revid B", 4), issue("", 5) });
    // convertIssues() both returns the list and emits it, once per call, including the call with
    // an empty page.
    QCOMPARE(reviewPages.size(), 2);
    // Review equality covers all the fields tried in reviewEquality(), so this shows that the
    // signal carries the same content as the return value.
    QCOMPARE(reviewPages.at(1).at(0).value<QList<Review>>(), converted);
    QCOMPARE(converted.at(1).id, QStringLiteral("5"));
}

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_TrackerItems)
#include "tst_trackeritems.moc"
