// Writes a synthetic pair of interface views for timing the merger:
//   ivpairgen <N> <folder>
// The target holds N top-level functions in a grid, each with interfaces carrying parameters, a
// nested function with its own connection, and a connection to its right neighbour; the source
// replaces every tenth target function by id and adds N/10 new functions joined in a chain.
#include "ivpairwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTextStream>

namespace {

using ivpair::uuid;
using ivpair::writeEntity;

QString coords(std::initializer_list<int> values)
{
    QStringList parts;
    for (int value : values) {
        parts << QString::number(value * 100);
    }
    return parts.join(QLatin1Char(' '));
}

void writeParams(QTextStream &out)
{
    out << "            <Input_Parameter name=\"request\" type=\"T-Request\" encoding=\"UPER\"/>\n"
           "            <Output_Parameter name=\"reply\" type=\"T-Reply\" encoding=\"NATIVE\"/>\n";
}

// One function of the grid (or of the source), x/y its top-left corner.
void writeFunction(QTextStream &out, QTextStream &ui, int kind, int n, const QString &name, int x, int y)
{
    const int w = 200;
    const int h = 120;
    out << "    <Function id=\"" << uuid(kind, n) << "\" name=\"" << name
        << "\" is_type=\"NO\" language=\"C\" default_implementation=\"default\">\n"
        << "        <ContextParameter name=\"period\" type=\"Timer\" value=\"\"/>\n"
        << "        <Provided_Interface id=\"" << uuid(kind + 1, n) << "\" name=\"serve\" kind=\"Protected\">\n";
    writeParams(out);
    out << "        </Provided_Interface>\n"
        << "        <Required_Interface id=\"" << uuid(kind + 2, n) << "\" name=\"call\" kind=\"Protected\">\n";
    writeParams(out);
    out << "        </Required_Interface>\n"
        << "        <Provided_Interface id=\"" << uuid(kind + 3, n) << "\" name=\"notify\" kind=\"Sporadic\"/>\n"
        << "        <Function id=\"" << uuid(kind + 4, n) << "\" name=\"" << name
        << "_core\" is_type=\"NO\" language=\"SDL\">\n"
        << "            <Provided_Interface id=\"" << uuid(kind + 5, n) << "\" name=\"step\" kind=\"Sporadic\"/>\n"
        << "            <Required_Interface id=\"" << uuid(kind + 6, n) << "\" name=\"notify\" kind=\"Sporadic\"/>\n"
        << "        </Function>\n"
        << "        <Connection id=\"" << uuid(kind + 7, n) << "\">\n"
        << "            <Source func_name=\"" << name << "_core\" ri_name=\"notify\"/>\n"
        << "            <Target func_name=\"" << name << "\" pi_name=\"notify\"/>\n"
        << "        </Connection>\n"
        << "    </Function>\n";
    writeEntity(ui, uuid(kind, n), coords({ x, y, x + w, y + h }));
    writeEntity(ui, uuid(kind + 1, n), coords({ x, y + 40 }));
    writeEntity(ui, uuid(kind + 2, n), coords({ x + w, y + 40 }));
    writeEntity(ui, uuid(kind + 3, n), coords({ x, y + 90 }));
    writeEntity(ui, uuid(kind + 4, n), coords({ x + 20, y + 20, x + 120, y + 100 }));
}

void writeConnection(QTextStream &out, int kind, int n, const QString &from, const QString &to)
{
    out << "    <Connection id=\"" << uuid(kind, n) << "\">\n"
        << "        <Source func_name=\"" << from << "\" ri_name=\"call\"/>\n"
        << "        <Target func_name=\"" << to << "\" pi_name=\"serve\"/>\n"
        << "    </Connection>\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int count = 0;
    QDir folder;
    if (!ivpair::readArguments(argc, argv, "Usage: ivpairgen <N> <folder>\n", 10,
                "N must be at least 10 and the folder writable\n", count, folder)) {
        return 1;
    }
    constexpr int kColumns = 50;
    const auto gridX = [](int i) { return (i % kColumns) * 400; };
    const auto gridY = [](int i) { return (i / kColumns) * 300; };
    const auto name = [](int i) { return QStringLiteral("F%1").arg(i); };

    ivpair::View target("interfaceview.ui.xml");
    for (int i = 0; i < count; ++i) {
        writeFunction(target.out, target.ui, 0x100, i, name(i), gridX(i), gridY(i));
    }
    for (int i = 0; i + 1 < count; ++i) {
        if ((i + 1) % kColumns != 0) {
            writeConnection(target.out, 0x200, i, name(i), name(i + 1));
        }
    }
    target.out << "    <Comment id=\"" << uuid(0x300, 0) << "\" name=\"Synthetic view of " << count
               << " functions\"/>\n";
    target.out << "    <Layer name=\"default\"/>\n";
    target.end();

    // Every tenth function replaced (same ids, a new size), and one new function per ten, in a chain.
    ivpair::View source("source.ui.xml");
    for (int i = 0; i < count; i += 10) {
        writeFunction(source.out, source.ui, 0x100, i, name(i), 0, 0);
    }
    const int added = count / 10;
    for (int k = 0; k < added; ++k) {
        writeFunction(source.out, source.ui, 0x400, k, QStringLiteral("N%1").arg(k), k * 400, 0);
    }
    for (int k = 0; k + 1 < added; ++k) {
        writeConnection(source.out, 0x500, k, QStringLiteral("N%1").arg(k), QStringLiteral("N%1").arg(k + 1));
    }
    source.end();

    return ivpair::writePair(folder, argv[2], target, source);
}
