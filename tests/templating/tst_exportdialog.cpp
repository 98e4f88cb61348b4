/*
 * Tests the export editor window that UIExporter opens. Two exporters call showExportDialog() in
 * turn to show that they share one window, and a third run grabs pictures of the editor and of the
 * syntax help. The rendered content comes from three objects built once in initTestCase(), which
 * also deploys the default templates that both tests render. Each test has to close its editor and
 * wait until it is destroyed, because init() demands that no editor is left over.
 */
#include "templating/templateeditor.h"
#include "templating/templatesyntaxhelpdialog.h"
#include "templating/uiexporter.h"

#include "modalanswer.h"
#include "exportcountingobject.h"
#include "testpropertytemplateconfig.h"

#include "entitycore/errorhub.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using templating::ObjectsExporter;
using templating::TemplateEditor;
using templating::UIExporter;

namespace {

// Hidden windows count too, since topLevelWidgets() lists them until they are destroyed. A result
// of size 0 therefore means that the editor is really gone, not just closed.
QList<TemplateEditor *> editorWindows()
{
    QList<TemplateEditor *> editors;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto editor = qobject_cast<TemplateEditor *>(window)) {
            editors << editor;
        }
    }
    return editors;
}

// The folder in which the result's save dialog of the editor starts.
QString resultDialogFolder(TemplateEditor *editor)
{
    QString folder;
    // The answer is set up before the click, because a modal dialog holds up the click until it is
    // closed. Rejecting it lets the folder be read without saving a file.
    testsupport::ModalAnswer<QFileDialog> answer([&folder](QFileDialog *dialog) {
        folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    // Takes the second button box found in the editor and its Save button; a change in the number
    // or order of the boxes, or a box without Save, breaks this line.
    editor->findChildren<QDialogButtonBox *>().at(1)->button(QDialogButtonBox::Save)->click();
    return folder;
}

} // namespace

class tst_ExportDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void oneSharedEditor();
    void screenshot();

private:
    QHash<QString, QVariant> content(const UIExporter &exporter) const;

    QTemporaryDir m_home;
    TestPropertyTemplateConfig m_config { kTestDefinitions };
    QObject m_objects;
    // Plain pointers: the objects belong to m_objects through the parent chain.
    QList<shared::VEObject *> m_all;
};

void tst_ExportDialog::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before the first exporter is made, so that paths derived from HOME fall into the
    // temporary folder.
    qputenv("HOME", QFile::encodeName(m_home.path()));

    auto function = new ExportCountingObject(&m_objects);
    // Has the function as its parent, unlike the connection, so the exported list contains a
    // nested object as well as top-level ones.
    auto iface = new ExportCountingObject(function);
    auto connection = new ExportCountingObject(&m_objects);
    function->setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1000 2000 30000 40000"));
    function->setEntityProperty(QStringLiteral("Style::Pen::color"), QStringLiteral("#ff102030"));
    function->setEntityProperty(QStringLiteral("Style::Pen::width"), 2.5);
    function->setEntityProperty(QStringLiteral("Style::Font::family"), QStringLiteral("Sans"));
    iface->setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1000 1500"));
    connection->setEntityProperty(QStringLiteral("Korvo::coordinates"), QStringLiteral("1 2 3 4 5 6"));
    m_all = { function, iface, connection };

    UIExporter exporter(&m_config);
    exporter.ensureDefaultTemplatesDeployed(
            QStringLiteral(":/defaults/templating/xml_templates"), ObjectsExporter::RolloutDefaultsPolicy::Overwrite);
    QVERIFY(QFile::exists(exporter.defaultTemplatePath()));
}

void tst_ExportDialog::init()
{
    shared::ErrorHub::clearErrors();
    // Fails here, before the next test starts, if an earlier one left its editor behind.
    QCOMPARE(editorWindows().size(), 0);
}

QHash<QString, QVariant> tst_ExportDialog::content(const UIExporter &exporter) const
{
    return exporter.collectObjects(m_all);
}

void tst_ExportDialog::oneSharedEditor()
{
    UIExporter first(&m_config);
    UIExporter second(&m_config);
    QSignalSpy firstExported(&first, &ObjectsExporter::exported);
    QSignalSpy secondExported(&second, &ObjectsExporter::exported);
    const QString firstFile = m_home.filePath(QStringLiteral("first/layout.xml"));
    const QString secondFile = m_home.filePath(QStringLiteral("second/layout.xml"));
    // Both target folders must exist for saving; the folder "missing" used further down is left
    // out on purpose so that the save there fails.
    QVERIFY(QDir().mkpath(QFileInfo(firstFile).absolutePath()));
    QVERIFY(QDir().mkpath(QFileInfo(secondFile).absolutePath()));

    // The first call opens the editor with the rendered content.
    QVERIFY(first.showExportDialog(content(first), first.defaultTemplatePath(), firstFile, nullptr));
    QCOMPARE(editorWindows().size(), 1);
    QPointer<TemplateEditor> editor = editorWindows().constFirst();
    QVERIFY(editor->isVisible());
    QVERIFY(editor->resultText().contains(QStringLiteral("<UI>")));
    QVERIFY(editor->resultText().contains(QStringLiteral("#ff102030")));

    // A second exporter reuses it as it is: its file name is not taken.
    QVERIFY(second.showExportDialog(content(second), second.defaultTemplatePath(), secondFile, nullptr));
    // Comparing the whole list checks both that there is still one window and that it is the same
    // object.
    QCOMPARE(editorWindows(), QList<TemplateEditor *> { editor.data() });
    QCOMPARE(resultDialogFolder(editor), QFileInfo(firstFile).absolutePath());

    // A save from the editor is announced by the exporter that opened it.
    QVERIFY(editor->saveResultToFile(firstFile));
    QCOMPARE(firstExported.size(), 1);
    QCOMPARE(firstExported.at(0), QVariantList({ firstFile, true }));
    QCOMPARE(secondExported.size(), 0);

    // Closed, it is gone; the next call opens a new one for the caller.
    editor->close();
    // Destruction may follow only after close() has returned, so the macro keeps processing events
    // until the pointer clears itself.
    QTRY_VERIFY(editor.isNull());
    QVERIFY(second.showExportDialog(content(second), second.defaultTemplatePath(), secondFile, nullptr));
    QCOMPARE(editorWindows().size(), 1);
    editor = editorWindows().constFirst();
    QCOMPARE(resultDialogFolder(editor), QFileInfo(secondFile).absolutePath());
    QVERIFY(!editor->saveResultToFile(m_home.filePath(QStringLiteral("missing/layout.xml"))));
    // A failed save is announced as well, with false as the second argument, while the first
    // exporter's count stays at 1.
    QCOMPARE(secondExported.size(), 1);
    QCOMPARE(secondExported.at(0).at(1), QVariant(false));
    QCOMPARE(firstExported.size(), 1);

    editor->close();
    QTRY_VERIFY(editor.isNull());
}

// Renders the editor with the shipped layout template into a PNG: into the folder that
// VELMORA_TEST_PICTURES names when it is set, so that a developer can look at it.
void tst_ExportDialog::screenshot()
{
    UIExporter exporter(&m_config);
    QVERIFY(exporter.showExportDialog(
            content(exporter), exporter.defaultTemplatePath(), m_home.filePath(QStringLiteral("layout.xml")), nullptr));
    QPointer<TemplateEditor> editor = editorWindows().constFirst();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    // The offscreen screen is 800 by 600; the picture shows a common desktop size.
    editor->setWindowState(Qt::WindowNoState);
    editor->resize(1440, 900);

    const QImage picture = editor->grab().toImage();
    QVERIFY(!picture.isNull());
    // grab() yields device pixels, so this equals the widget size only at a device pixel ratio of
    // 1.
    QCOMPARE(picture.size(), QSize(1440, 900));
    const QString folder = qEnvironmentVariable("VELMORA_TEST_PICTURES");
    if (!folder.isEmpty()) {
        // The folder is not created here; if it does not exist, save() returns false and the test
        // fails.
        QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("template-editor.png"))));
    }

    templating::TemplateSyntaxHelpDialog help;
    help.resize(600, 400);
    const QImage helpPicture = help.grab().toImage();
    QVERIFY(!helpPicture.isNull());
    if (!folder.isEmpty()) {
        QVERIFY(helpPicture.save(QDir(folder).filePath(QStringLiteral("template-help.png"))));
    }

    editor->close();
    QTRY_VERIFY(editor.isNull());
}

QTEST_MAIN(tst_ExportDialog)

#include "tst_exportdialog.moc"
