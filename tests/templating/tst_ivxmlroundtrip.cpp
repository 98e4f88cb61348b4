#include "templating/ivxmlwriter.h"

#include "filecontent.h"

#include "ivtestsupport.h"

#include "ivfiles/ivxmlreader.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "entitycore/errorhub.h"
#include "entitycore/propertytemplate.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ivm;

using testsupport::readAll;
using testsupport::writeFile;

namespace {

// A read file: the model and the connection layers the reader keeps apart.
struct Loaded {
    std::unique_ptr<IVModel> model = std::make_unique<IVModel>(IVPropertyTemplateConfig::instance());
    QList<IVObject *> layers;
    QObject layerOwner;
};

bool load(const QString &path, Loaded &loaded)
{
    IVXMLReader reader;
    if (!reader.readFile(path)) {
        qWarning() << reader.errorString();
        return false;
    }
    QList<IVObject *> objects = reader.parsedObjects();
    IVObject::sortObjectList(objects);
    loaded.model->clear();
    loaded.model->setExtAttributes(reader.externalAttributes());
    loaded.model->addObjects(objects);
    loaded.layers = reader.parsedLayers();
    for (IVObject *layer : qAsConst(loaded.layers)) {
        layer->setParent(&loaded.layerOwner);
    }
    return true;
}

QList<shared::VEObject *> exported(const Loaded &loaded)
{
    QList<shared::VEObject *> objects;
    for (const shared::Id &id : loaded.model->objectsOrder()) {
        objects.append(loaded.model->objects().value(id));
    }
    for (IVObject *layer : loaded.layers) {
        objects.append(layer);
    }
    return objects;
}

// Interface groups are made afresh by every read: they are known by function and title.
QString end(const IVInterface *iface)
{
    if (!iface) {
        return QStringLiteral("-");
    }
    if (iface->isInterfaceGroup()) {
        return iface->function()->title() + QLatin1Char('.') + iface->title();
    }
    return iface->id().toString();
}

QString attributeLines(const shared::VEObject *object, bool withLayout)
{
    QStringList lines;
    const auto table = object->entityAttributes();
    for (const EntityAttribute &attribute : table) {
        const shared::PropertyTemplate *definition =
                IVPropertyTemplateConfig::instance()->propertyTemplateForObject(object, attribute.name());
        if (!withLayout && definition && definition->exportGroupName() == QLatin1String("UI")) {
            continue;
        }
        lines << QStringLiteral("%1%2=%3").arg(
                attribute.isProperty() ? "p:" : "a:", attribute.name(), attribute.value().toString());
    }
    lines.sort();
    return lines.join(QLatin1Char(' '));
}

// Every object that keeps its id through a file, with what the file carries of it.
QStringList signature(const Loaded &loaded, bool withLayout)
{
    QStringList lines;
    for (IVObject *object : loaded.model->allObjectsByType<IVObject>()) {
        if (object->isInterfaceGroup()) {
            continue; // made afresh by every read
        }
        // Archetype references get fresh ids at every read.
        const bool keepsId = object->type() != IVObject::Type::ArchetypeReference
                && object->type() != IVObject::Type::ArchetypeLibraryReference;
        QString line =
                QStringLiteral("%1 %2 in %3: %4")
                        .arg(IVObject::typeToString(object->type()), keepsId ? object->id().toString() : QString(),
                                object->parentObject() ? object->parentObject()->id().toString() : QString(),
                                attributeLines(object, withLayout));
        if (auto iface = qobject_cast<IVInterface *>(object)) {
            for (const shared::InterfaceParameter &param : iface->params()) {
                line += QStringLiteral(" param:") + param.toString();
            }
        }
        if (auto function = qobject_cast<IVFunctionType *>(object)) {
            for (const shared::ContextParameter &param : function->contextParams()) {
                line += QStringLiteral(" context:") + param.toString();
            }
        }
        if (auto function = qobject_cast<IVFunction *>(object)) {
            for (const EntityAttribute &implementation : function->implementations()) {
                line += QStringLiteral(" impl:%1/%2").arg(implementation.name(), implementation.value().toString());
            }
        }
        if (auto connection = qobject_cast<IVConnection *>(object)) {
            line += QStringLiteral(" from %1 to %2")
                            .arg(end(connection->sourceInterface()), end(connection->targetInterface()));
        }
        lines << line;
    }
    lines.sort();
    for (const IVObject *layer : loaded.layers) {
        lines << QStringLiteral("layer %1 %2").arg(layer->title()).arg(layer->isVisible());
    }
    return lines;
}

} // namespace

// read → write → read gives the same model, and writing that again gives the same file.
class tst_IVXMLRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();

private:
    QTemporaryDir m_home;
};

void tst_IVXMLRoundTrip::initTestCase()
{
    QVERIFY(m_home.isValid());
    ivtest::loadDefinitions(m_home.filePath(QStringLiteral("definitions")));
    // The data folder (export templates) under this home, not under the definitions' one.
    testsupport::useHomeFolder(m_home.path());
}

void tst_IVXMLRoundTrip::roundTrip_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("templateName");

    const QStringList fixtures { QStringLiteral("rich.xml"), QStringLiteral("connection_group.xml"),
        QStringLiteral("element_contents.xml"), QStringLiteral("connection_ends.xml"),
        QStringLiteral("two_layers_one_name.xml") };
    for (const QString &fixture : fixtures) {
        // The embedding root carries the layout data in the file itself.
        QTest::newRow(qPrintable(fixture + QStringLiteral(", layout embedded")))
                << fixture << QStringLiteral("interfaceview.ui");
        QTest::newRow(qPrintable(fixture)) << fixture << QStringLiteral("interfaceview");
    }
}

void tst_IVXMLRoundTrip::roundTrip()
{
    QFETCH(QString, fixture);
    QFETCH(QString, templateName);
    const QString source = QFINDTESTDATA(QStringLiteral("../ivfiles/data/iv/") + fixture);
    QVERIFY(!source.isEmpty());
    QTemporaryDir dir;
    // The layout file named by a fixture lies beside it.
    for (const QFileInfo &info : QDir(QFileInfo(source).absolutePath()).entryInfoList({ "*.ui.xml" }, QDir::Files)) {
        QVERIFY(QFile::copy(info.absoluteFilePath(), dir.filePath(info.fileName())));
    }
    QVERIFY(QFile::copy(source, dir.filePath(fixture)));

    Loaded first;
    QVERIFY(load(dir.filePath(fixture), first));
    // A comment of several lines keeps its line breaks.
    const QList<IVComment *> comments = first.model->allObjectsByType<IVComment>();
    if (!comments.isEmpty()) {
        comments.first()->setEntityAttribute(QStringLiteral("name"), QStringLiteral("line one\nline two\r\n\tthree"));
    }

    IVXMLWriter writer;
    const QString templatePath = IVXMLWriter::templatePath(templateName);
    const QString written = dir.filePath(QStringLiteral("written.xml"));
    QVERIFY(writer.exportObjectsSilently(exported(first), written, nullptr, templatePath));

    Loaded second;
    QVERIFY(load(written, second));
    const bool withLayout = templateName.endsWith(QLatin1String(".ui"));
    // Without a layout file the values of the layout group are not in the file.
    QCOMPARE(signature(second, withLayout), signature(first, withLayout));

    // Writing the re-read model gives the same text: structure and attribute order are stable.
    const QString again = dir.filePath(QStringLiteral("again.xml"));
    QVERIFY(writer.exportObjectsSilently(exported(second), again, nullptr, templatePath));
    // Layout entries of objects that are made afresh at every read carry fresh ids; the
    // fixtures' own ids all start with zeros.
    const QRegularExpression freshId(QStringLiteral("\\{(?!00000000-)[0-9a-f-]{36}\\}"));
    QCOMPARE(QString::fromUtf8(readAll(again)).replace(freshId, QStringLiteral("{fresh}")),
            QString::fromUtf8(readAll(written)).replace(freshId, QStringLiteral("{fresh}")));
}

QTEST_GUILESS_MAIN(tst_IVXMLRoundTrip)

#include "tst_ivxmlroundtrip.moc"
