/*
 * Checks what templates see of interface-view objects. Most tests build a small model with the
 * view builder, load it, wrap objects with createFrom() and compare the text that render()
 * returns. The definitions are loaded once in initTestCase(), before a test asks for the template
 * configuration. The last test skips the engine and reads a wrapper directly, before and after its
 * object is deleted.
 */
#include "templating/exportableivconnection.h"
#include "templating/exportableivfunction.h"
#include "templating/exportableivobject.h"
#include "templating/stringtemplate.h"

#include "ivtestsupport.h"
#include "ivviewbuilder.h"

#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnectiongroup.h"

#include <QBuffer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ivm;

namespace {

using Context = QHash<QString, QVariant>;

} // namespace

// Wrapper values as the template engine reads them.
class tst_ExportableIVObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void orderOfNestedLists();
    void connectionPaths();
    void connectionGroupInterfaces();
    void identityAndKinds();
    void destroyedObjectReadsEmpty();

private:
    // Returns the rendered text, or a marker in angle brackets on failure, so that the comparison
    // in the calling test fails and shows which step went wrong.
    QString render(const QString &templateText, const Context &context);

    QTemporaryDir m_dir;
    // Numbers the template files: t1.tmplt, t2.tmplt and so on, one for each call of render().
    int m_count = 0;
};

void tst_ExportableIVObject::initTestCase()
{
    // A failure here keeps the other tests from running, as they would have no folder to write to.
    QVERIFY(m_dir.isValid());
    ivtest::loadDefinitions(m_dir.filePath(QStringLiteral("definitions")));
}

QString tst_ExportableIVObject::render(const QString &templateText, const Context &context)
{
    const QString path = m_dir.filePath(QStringLiteral("t%1.tmplt").arg(++m_count));
    QFile file(path);
    // write() returns -1 on an error; 0 is fine and stands for an empty template.
    if (!file.open(QIODevice::WriteOnly) || file.write(templateText.toUtf8()) < 0) {
        return QStringLiteral("<cannot write template>");
    }
    // Flushes the text to disk before the engine opens the same file by its path.
    file.close();
    std::unique_ptr<templating::StringTemplate> renderer(templating::StringTemplate::create());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!renderer->parseFile(context, path, &out)) {
        return QStringLiteral("<render failed>");
    }
    return QString::fromUtf8(out.data());
}

void tst_ExportableIVObject::orderOfNestedLists()
{
    // Given: a nested function added before a nested function type, and interfaces added
    // required first.
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder builder;
    IVFunctionType *outer = builder.functionType(QStringLiteral("Outer"));
    // The function goes in before the type, so the expected "B A" cannot come from the order of
    // adding.
    builder.function(QStringLiteral("A"), outer);
    builder.functionType(QStringLiteral("B"), outer);
    IVFunction *fn = builder.function(QStringLiteral("F"));
    builder.ri(fn, QStringLiteral("R1"));
    builder.pi(fn, QStringLiteral("P1"));
    builder.pi(fn, QStringLiteral("P2"));
    // Loaded before wrapping, so the wrappers read objects that are already in the model.
    builder.load(model);

    // Then: types before functions, provided before required, read through the engine.
    const Context context { { QStringLiteral("outer"), ive::ExportableIVObject::createFrom(outer) },
        { QStringLiteral("fn"), ive::ExportableIVObject::createFrom(fn) } };
    // Four parts split by bars: the nested functions of Outer, the interfaces of F with + for
    // provided and - for required, "none" because Outer has no implementations, and the value of
    // the attribute "name". Each list entry leaves a trailing space, hence "B A |".
    QCOMPARE(render(QStringLiteral("{% for f in outer.functions %}{{ f.name }} {% endfor %}|"
                                   "{% for i in fn.interfaces %}{{ i.name }}{% if i.isProvided %}+{% endif %}"
                                   "{% if i.isRequired %}-{% endif %} {% endfor %}|"
                                   "{% if outer.implementations %}impl{% else %}none{% endif %}|"
                                   "{% for a in fn.attributes %}{% if a.name == \"name\" %}{{ a.value }}{% endif %}"
                                   "{% endfor %}"),
                     context),
            QStringLiteral("B A |P1+ P2+ R1- |none|F"));
}

void tst_ExportableIVObject::connectionPaths()
{
    // Given: a connection inside Outer from its nested Inner to its nested Other.
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder builder;
    IVFunction *outer = builder.function(QStringLiteral("Outer"));
    IVFunction *inner = builder.function(QStringLiteral("Inner"), outer);
    IVFunction *other = builder.function(QStringLiteral("Other"), outer);
    IVInterface *ri = builder.ri(inner, QStringLiteral("out"));
    IVInterface *pi = builder.pi(other, QStringLiteral("in"));
    IVConnection *connection = builder.connect(ri, pi, outer);
    builder.load(model);
    // Stops here if the connection has no source interface, before that turns into a puzzling text
    // difference below.
    QVERIFY(connection->sourceInterface());

    const Context context { { QStringLiteral("conn"), ive::ExportableIVObject::createFrom(connection) } };
    // siIsRequired and siIsProvided stand side by side, so true and false read "truefalse". The
    // expected siName is "in", the name given to the provided interface, not the "out" given to
    // ri. The id is compared with its braces.
    QCOMPARE(render(QStringLiteral("{{ conn.sourcePath }}>{{ conn.targetPath }} {{ conn.source }}.{{ conn.siName }}"
                                   " {{ conn.siIsRequired }}{{ conn.siIsProvided }} {{ conn.tiIsProvided }}"
                                   " {{ conn.sourceIfaceId }}"),
                     context),
            QStringLiteral("Outer::Inner>Outer::Other Inner.in truefalse true ")
                    + ri->id().toString(QUuid::WithBraces));
    // The nested connection is listed by its function.
    const Context outerContext { { QStringLiteral("f"), ive::ExportableIVObject::createFrom(outer) } };
    QCOMPARE(render(QStringLiteral("{% for c in f.connections %}{{ c.tiName }}{% endfor %}"), outerContext),
            QStringLiteral("in"));
}

void tst_ExportableIVObject::connectionGroupInterfaces()
{
    // Given: a group whose source side holds the required a and b and the provided c.
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder builder;
    IVFunction *s = builder.function(QStringLiteral("S"));
    IVFunction *t = builder.function(QStringLiteral("T"));
    IVInterface *a = builder.ri(s, QStringLiteral("a"));
    IVInterface *b = builder.ri(s, QStringLiteral("b"));
    IVInterface *c = builder.pi(s, QStringLiteral("c"));
    IVInterface *p = builder.pi(t, QStringLiteral("p"));
    IVInterfaceGroup *onS = builder.interfaceGroup(s, QStringLiteral("bundle"), { a, b, c });
    IVInterfaceGroup *onT = builder.interfaceGroup(t, QStringLiteral("bundle"), { p });
    auto group = new IVConnectionGroup(QStringLiteral("bundle"), onS, onT, {});
    builder.add(group);
    builder.load(model);

    const Context context { { QStringLiteral("g"), ive::ExportableIVObject::createFrom(group) },
        { QStringLiteral("ig"), ive::ExportableIVObject::createFrom(onS) } };
    // The interfaces of a side are keyed by kind, one name for each: a and b are both required,
    // and the expected text holds b, the later one. Source and target read as the function names S
    // and T. The brackets stay empty because an interface group has no wrapper.
    QCOMPARE(render(QStringLiteral("{{ g.name }} {{ g.source }}>{{ g.target }} "
                                   "{% for k, v in g.sifaces.items %}{{ k }}={{ v }};{% endfor %} "
                                   "{% for k, v in g.tifaces.items %}{{ k }}={{ v }};{% endfor %}[{{ ig }}]"),
                     context),
            QStringLiteral("bundle S>T ProvidedInterface=c;RequiredInterface=b; ProvidedInterface=p;[]"));
    // The invalid value is what the engine was given as "ig" above.
    QVERIFY(!ive::ExportableIVObject::createFrom(onS).isValid());
}

void tst_ExportableIVObject::identityAndKinds()
{
    IVModel model(IVPropertyTemplateConfig::instance());
    ivtest::ViewBuilder builder;
    IVFunction *fn = builder.function(QStringLiteral("F"));
    auto comment = new IVComment;
    comment->setEntityAttribute(QStringLiteral("name"), QStringLiteral("a note"));
    builder.add(comment);
    builder.load(model);

    const QVariant fnValue = ive::ExportableIVObject::createFrom(fn);
    const QVariant commentValue = ive::ExportableIVObject::createFrom(comment);
    // A function gets a wrapper class of its own, while a comment falls back to the general one.
    QCOMPARE(QString::fromLatin1(fnValue.typeName()), QStringLiteral("ive::ExportableIVFunction"));
    QCOMPARE(QString::fromLatin1(commentValue.typeName()), QStringLiteral("ive::ExportableIVObject"));

    const Context context { { QStringLiteral("f"), fnValue }, { QStringLiteral("c"), commentValue } };
    const QString id = render(QStringLiteral("{{ f.id }}"), context);
    // 36 characters of the id with its hyphens, plus the two braces.
    QCOMPARE(id.size(), 38);
    QVERIFY(id.startsWith(QLatin1Char('{')) && id.endsWith(QLatin1Char('}')));
    QCOMPARE(id, id.toLower());
    // The function lies at the top level, so its path has the single part F and the join adds no
    // slash.
    QCOMPARE(render(QStringLiteral("{{ c.name }}|{{ f.path|join:\"/\" }}|{{ f.isReference }}"), context),
            QStringLiteral("a note|F|false"));
}

void tst_ExportableIVObject::destroyedObjectReadsEmpty()
{
    auto fn = std::make_unique<IVFunction>();
    fn->setEntityAttribute(QStringLiteral("name"), QStringLiteral("gone"));
    // Takes the plain pointer; the unique_ptr stays the owner, so the wrapper can outlive the
    // function.
    const ive::ExportableIVFunction wrapper(fn.get());
    // Shows that the name is readable while the function lives, so that the empty name after the
    // reset can be put down to the deletion.
    QCOMPARE(wrapper.name(), QStringLiteral("gone"));
    QVERIFY(wrapper.implementations().isEmpty());
    // Deletes the function under the wrapper. From here on the getters must give empty results and
    // not reach for the deleted object.
    fn.reset();
    QVERIFY(wrapper.name().isEmpty());
    QVERIFY(wrapper.interfaces().isEmpty());
    QVERIFY(wrapper.id().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ExportableIVObject)

#include "tst_exportableivobject.moc"
