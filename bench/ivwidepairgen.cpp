// Writes a synthetic pair of interface views whose functions have many interfaces, for timing
// the merger on them:
//   ivwidepairgen <K> <folder>
// The target holds two functions, "Caller" with K required and "Server" with K provided
// interfaces, and K connections from each required interface to the provided one of the same
// number; the source holds an updated copy of "Caller" (same ids, another size), whose
// connections the merge makes again.
#include "ivpairwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTextStream>

namespace {

using ivpair::uuid;
using ivpair::writeEntity;

// A function of K interfaces of one direction down its left or right edge, 1,000 units apart.
void writeWideFunction(
        QTextStream &out, QTextStream &ui, int kind, const QString &name, bool required, int count, int x, int width)
{
    const int height = (count + 1) * 1000;
    out << "    <Function id=\"" << uuid(kind, 0) << "\" name=\"" << name
        << "\" is_type=\"NO\" language=\"C\" default_implementation=\"default\">\n";
    writeEntity(ui, uuid(kind, 0), QStringLiteral("%1 0 %2 %3").arg(x).arg(x + width).arg(height));
    const char *element = required ? "Required_Interface" : "Provided_Interface";
    for (int i = 0; i < count; ++i) {
        out << "        <" << element << " id=\"" << uuid(kind + 1, i) << "\" name=\"" << (required ? "r" : "p") << i
            << "\" kind=\"Sporadic\">\n"
            << "            <Input_Parameter name=\"value\" type=\"T-Int\" encoding=\"NATIVE\"/>\n"
            << "        </" << element << ">\n";
        writeEntity(ui, uuid(kind + 1, i), QStringLiteral("%1 %2").arg(required ? x + width : x).arg((i + 1) * 1000));
    }
    out << "    </Function>\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int count = 0;
    QDir folder;
    if (!ivpair::readArguments(argc, argv, "Usage: ivwidepairgen <K> <folder>\n", 1,
                "K must be at least 1 and the folder writable\n", count, folder)) {
        return 1;
    }

    ivpair::View target("interfaceview.ui.xml");
    writeWideFunction(target.out, target.ui, 0x100, QStringLiteral("Caller"), true, count, 0, 20000);
    writeWideFunction(target.out, target.ui, 0x200, QStringLiteral("Server"), false, count, 40000, 20000);
    for (int i = 0; i < count; ++i) {
        target.out << "    <Connection id=\"" << uuid(0x300, i) << "\">\n"
                   << "        <Source func_name=\"Caller\" ri_name=\"r" << i << "\"/>\n"
                   << "        <Target func_name=\"Server\" pi_name=\"p" << i << "\"/>\n"
                   << "    </Connection>\n";
        writeEntity(target.ui, uuid(0x300, i), QStringLiteral("20000 %1 40000 %1").arg((i + 1) * 1000));
    }
    target.end();

    ivpair::View source("source.ui.xml");
    writeWideFunction(source.out, source.ui, 0x100, QStringLiteral("Caller"), true, count, 0, 25000);
    source.end();

    return ivpair::writePair(folder, argv[2], target, source);
}
