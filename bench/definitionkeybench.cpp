// Processor time of one key typed into the attribute-definition editor, the check of the whole
// text included, at growing numbers of definitions. Each key types a character into a comment at
// the end of the text; the best of several keys is printed, in milliseconds, with the ratio to
// the size before.
//
//   QT_QPA_PLATFORM=offscreen definitionkeybench [definitions ...]   (default: 5000 10000 20000)

#include "editorframe/propertytemplatewidget.h"
#include "testdefinitions.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <ctime>
#include <limits>

namespace {

// Counts user and system time of all threads in the process, so idle waiting adds nothing. Only
// the difference between two calls has a meaning.
double processorMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The index makes each name unique. The text ends right after the closing comment, with no
// newline, and main() counts its caret steps from there.
QByteArray definitions(int count)
{
    QByteArray text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Attrs version=\"1.0\">\n");
    for (int i = 0; i < count; ++i) {
        text += "    <Attr name=\"attribute_" + QByteArray::number(i) + "\" label=\"Attribute " + QByteArray::number(i)
                + "\">\n        <Type><String defaultValue=\"x\"/></Type>\n        <Scopes/>\n    </Attr>\n";
    }
    return text + "</Attrs>\n<!-- -->";
}

// True only if the file opens and takes every byte; earlier content is replaced.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        // An argument that is not a number becomes 0, which gives a text without definitions.
        sizes.append(QByteArray(argv[i]).toInt());
    }
    if (sizes.isEmpty()) {
        sizes = { 5000, 10000, 20000 };
    }

    QTemporaryDir dir;
    const QString system = dir.filePath(QStringLiteral("system.xml"));
    writeFile(system, "<Attrs version=\"1.0\"><Attr name=\"name\"><Type><String/></Type><Scopes/></Attr></Attrs>");
    const int keys = 7;
    double previous = 0;
    printf("definitions  ms per key (best of %d)  ratio to the size before\n", keys);
    for (const int size : qAsConst(sizes)) {
        const QString custom = dir.filePath(QStringLiteral("custom%1.xml").arg(size));
        writeFile(custom, definitions(size));
        // Declared before the widget, which is handed its address, so it is destroyed after it.
        testsupport::TestConfig config(system, custom);
        config.init(custom);

        shared::PropertyTemplateWidget widget;
        widget.resize(900, 700);
        widget.setPropertyTemplateConfigs({ &config });
        widget.show();
        // Work queued by showing the widget runs here, outside the timed part.
        QCoreApplication::processEvents();
        auto editor = widget.findChild<QPlainTextEdit *>();
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        // Three steps left from the end pass the closing "-->", so the caret stands after the
        // space in "<!-- -->". Seven keys then give "<!-- aaaaaaa-->", and the XML stays
        // well-formed.
        editor->moveCursor(QTextCursor::Left);
        editor->moveCursor(QTextCursor::Left);
        editor->moveCursor(QTextCursor::Left);
        QCoreApplication::processEvents();

        double best = std::numeric_limits<double>::max();
        for (int key = 0; key < keys; ++key) {
            const double start = processorMilliseconds();
            QTest::keyClick(editor, 'a');
            // Events the key has queued are handled before the clock is read again, so their cost
            // counts.
            QCoreApplication::processEvents();
            best = std::min(best, processorMilliseconds() - start);
        }
        // Ends the program if the widget reports an error, so no figure is printed for a rejected
        // text.
        if (widget.hasError()) {
            qFatal("the text has an error");
        }
        // When sizes double, a ratio near 2 means linear growth and near 4 quadratic. The first
        // row has no ratio.
        printf("%11d  %22.1f  %s\n", size, best,
                previous > 0 ? qPrintable(QString::number(best / previous, 'f', 2)) : "");
        fflush(stdout);
        previous = best;
    }
    return 0;
}
