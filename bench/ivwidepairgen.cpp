// Writes a synthetic pair of interface views whose functions have many interfaces, for timing
// the merger on them:
//   ivwidepairgen <K> <folder>
// The target holds two functions, "Caller" with K required and "Server" with K provided
// interfaces, and K connections from each required interface to the provided one of the same
// number; the source holds an updated copy of "Caller" (same ids, another size), whose
// connections the merge makes again.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

QString wideUuid(int kind, int n)
{
    return QStringLiteral("{%1-0000-4000-8000-%2}").arg(kind, 8, 16, QLatin1Char('0')).arg(n, 12, 16, QLatin1Char('0'));
}

void writeEntity(QTextStream &ui, const QString &id, const QString &coordinates)
{
    ui << "    <Entity id=\"" << id << "\">\n        <Korvo coordinates=\"" << coordinates << "\"/>\n    </Entity>\n";
}

// A function of K interfaces of one direction down its left or right edge, 1,000 units apart.
void writeWideFunction(
        QTextStream &out, QTextStream &ui, int kind, const QString &name, bool required, int count, int x, int width)
{
    const int height = (count + 1) * 1000;
    out << "    <Function id=\"" << wideUuid(kind, 0) << "\" name=\"" << name
        << "\" is_type=\"NO\" language=\"C\" default_implementation=\"default\">\n";
    writeEntity(ui, wideUuid(kind, 0), QStringLiteral("%1 0 %2 %3").arg(x).arg(x + width).arg(height));
    const char *element = required ? "Required_Interface" : "Provided_Interface";
    for (int i = 0; i < count; ++i) {
        out << "        <" << element << " id=\"" << wideUuid(kind + 1, i) << "\" name=\"" << (required ? "r" : "p")
            << i << "\" kind=\"Sporadic\">\n"
            << "            <Input_Parameter name=\"value\" type=\"T-Int\" encoding=\"NATIVE\"/>\n"
            << "        </" << element << ">\n";
        writeEntity(
                ui, wideUuid(kind + 1, i), QStringLiteral("%1 %2").arg(required ? x + width : x).arg((i + 1) * 1000));
    }
    out << "    </Function>\n";
}

bool writeText(const QString &path, const QString &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content.toUtf8()) >= 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "Usage: ivwidepairgen <K> <folder>\n");
        return 1;
    }
    const int count = QString::fromUtf8(argv[1]).toInt();
    const QDir folder(QString::fromUtf8(argv[2]));
    if (count < 1 || !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "K must be at least 1 and the folder writable\n");
        return 1;
    }
    const QString header = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

    QString target;
    QString targetUi;
    QTextStream out(&target);
    QTextStream ui(&targetUi);
    out << header << "<InterfaceView version=\"1.3\" UiFile=\"interfaceview.ui.xml\">\n";
    ui << header << "<UI version=\"1.2\">\n";
    writeWideFunction(out, ui, 0x100, QStringLiteral("Caller"), true, count, 0, 20000);
    writeWideFunction(out, ui, 0x200, QStringLiteral("Server"), false, count, 40000, 20000);
    for (int i = 0; i < count; ++i) {
        out << "    <Connection id=\"" << wideUuid(0x300, i) << "\">\n"
            << "        <Source func_name=\"Caller\" ri_name=\"r" << i << "\"/>\n"
            << "        <Target func_name=\"Server\" pi_name=\"p" << i << "\"/>\n"
            << "    </Connection>\n";
        writeEntity(ui, wideUuid(0x300, i), QStringLiteral("20000 %1 40000 %1").arg((i + 1) * 1000));
    }
    out << "</InterfaceView>\n";
    ui << "</UI>\n";
    out.flush();
    ui.flush();

    QString source;
    QString sourceUi;
    QTextStream src(&source);
    QTextStream srcUi(&sourceUi);
    src << header << "<InterfaceView version=\"1.3\" UiFile=\"source.ui.xml\">\n";
    srcUi << header << "<UI version=\"1.2\">\n";
    writeWideFunction(src, srcUi, 0x100, QStringLiteral("Caller"), true, count, 0, 25000);
    src << "</InterfaceView>\n";
    srcUi << "</UI>\n";
    src.flush();
    srcUi.flush();

    if (!writeText(folder.filePath(QStringLiteral("target.xml")), target)
            || !writeText(folder.filePath(QStringLiteral("interfaceview.ui.xml")), targetUi)
            || !writeText(folder.filePath(QStringLiteral("source.xml")), source)
            || !writeText(folder.filePath(QStringLiteral("source.ui.xml")), sourceUi)) {
        std::fprintf(stderr, "Cannot write into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
