// Times reading generated interface-view files of growing size, with a layout file beside
// each, and loading the objects into a model as the merger does.
// Usage: ivxmlreaderbench [runs per size]
//
// "plain": every id once. "repeated ids": every function is written twice under one id, so
// half of the functions take the duplicate path and get a unique name. "one name": all
// functions share one id and one name, the worst case of the unique-name rule.

#include "ivtestsupport.h"

#include "ivfiles/ivxmlreader.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "entitycore/errorhub.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Decides how far function ids and names repeat in the written view. writeFiles turns a shape and
// a function count into a view with its layout and returns how many objects it wrote; main reads
// that pair back several times, loads each result into a fresh model and prints the median times.
// The two counts must agree, since the per-object times divide by the written one.
enum class Shape
{
    Plain,
    RepeatedIds,
    OneName,
};

// Both numbers are zero-padded hex, so uuid(1, 10) gives {00000001-0000-0000-0000-00000000000a}.
// The kind keeps ids of different elements apart even where they share a number.
QString uuid(int kind, int n)
{
    return QStringLiteral("{%1-0000-0000-0000-%2}").arg(kind, 8, 16, QLatin1Char('0')).arg(n, 12, 16, QLatin1Char('0'));
}

// One function: two provided interfaces with two parameters each, two required interfaces,
// a connection to the next function; every tenth holds a nested function, every twentieth a
// comment. About six objects per function.
int writeFiles(const QString &viewPath, const QString &layoutPath, int functions, Shape shape)
{
    QFile view(viewPath);
    QFile layout(layoutPath);
    if (!view.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || !layout.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(viewPath));
        std::exit(1);
    }
    // The streams are declared after the files, so they are destroyed first and flush their
    // buffers while the files are still open. main can therefore read complete files once this
    // function has returned.
    QTextStream out(&view);
    QTextStream ui(&layout);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<InterfaceView version=\"1.3\" UiFile=\""
        << QFileInfo(layoutPath).fileName() << "\">\n";
    ui << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UI version=\"1.2\">\n";

    // Counts functions, interfaces, comments and connections, but neither parameters nor layout
    // entities. For 400 functions a plain view gives 400 + 1600 + 40 + 20 + 399 = 2459; the other
    // shapes have no connections and give 2060.
    int objects = 0;
    int ifaceNumber = 0;
    // Scales by 100 and writes four numbers for a box, two for a point. Function 101 stands at x
    // 300, y 300, so its box becomes "30000 30000 50000 45000".
    const auto entity = [&ui](const QString &id, int x, int y, bool box) {
        ui << "<Entity id=\"" << id << "\"><Korvo coordinates=\"" << x * 100 << ' ' << y * 100;
        if (box) {
            ui << ' ' << (x + 200) * 100 << ' ' << (y + 150) * 100;
        }
        ui << "\"/></Entity>\n";
    };
    for (int f = 0; f < functions; ++f) {
        // With repeated ids, functions 6 and 7 both get number 3 and hence the name fn3 as well;
        // with one name every function gets number 0.
        const int idNumber = shape == Shape::Plain ? f : shape == Shape::RepeatedIds ? f / 2 : 0;
        const QString name = shape == Shape::OneName ? QStringLiteral("Pump") : QStringLiteral("fn%1").arg(idNumber);
        const QString id = uuid(1, idNumber);
        const int x = (f % 100) * 300;
        const int y = (f / 100) * 300;
        out << "<Function id=\"" << id << "\" name=\"" << name << "\" is_type=\"NO\" language=\"C\">\n";
        entity(id, x, y, true);
        ++objects;
        for (int p = 0; p < 2; ++p) {
            // The counter runs on through the whole file, so interface ids stay unique in every
            // shape and only the functions' ids collide. Function 1 takes numbers 4 to 7.
            const QString ifaceId = uuid(2, ifaceNumber++);
            out << "<Provided_Interface id=\"" << ifaceId << "\" name=\"pi" << p << "\" kind=\"Sporadic\">"
                << "<Input_Parameter name=\"a\" type=\"T-Int\" encoding=\"NATIVE\"/>"
                << "<Output_Parameter name=\"b\" type=\"T-Int\" encoding=\"NATIVE\"/></Provided_Interface>\n";
            // Provided interfaces sit on the left edge of the box and required ones on the right,
            // 20 and 60 below its top.
            entity(ifaceId, x, y + 20 + p * 40, false);
            const QString riId = uuid(2, ifaceNumber++);
            out << "<Required_Interface id=\"" << riId << "\" name=\"ri" << p << "\" kind=\"Sporadic\"/>\n";
            entity(riId, x + 200, y + 20 + p * 40, false);
            objects += 2;
        }
        // Numbered by f rather than idNumber, so nested functions keep distinct ids and names in
        // every shape. They get no layout entity, nor do comments and connections.
        if (f % 10 == 0) {
            out << "<Function id=\"" << uuid(3, f) << "\" name=\"inner" << f << "\" is_type=\"NO\"/>\n";
            ++objects;
        }
        if (f % 20 == 0) {
            out << "<Comment id=\"" << uuid(4, f) << "\" name=\"note " << f << "\"/>\n";
            ++objects;
        }
        out << "</Function>\n";
        // A connection finds its ends by function name, which is unique only in the plain shape.
        // The last function has no next one to connect to.
        if (shape == Shape::Plain && f + 1 < functions) {
            out << "<Connection id=\"" << uuid(5, f) << "\"><Source func_name=\"" << name
                << "\" ri_name=\"ri0\"/><Target func_name=\"fn" << f + 1 << "\" pi_name=\"pi0\"/></Connection>\n";
            ++objects;
        }
    }
    out << "</InterfaceView>\n";
    ui << "</UI>\n";
    return objects;
}

// Takes a copy because it sorts. An even count yields the upper of the two middle values, 3 for 1,
// 2, 3, 4; the list must not be empty, which main ensures with at least one run.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which is raised to one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    // The scratch folder is the process's home too, so nothing lands in the real one.
    ivtest::loadDefinitions(dir.filePath(QStringLiteral("default_attributes.xml")));

    std::printf("%-13s %8s %8s %9s %10s %12s %10s %12s\n", "shape", "objects", "MB", "warnings", "read ms", "us/object",
            "load ms", "us/object");
    const struct {
        const char *label;
        Shape shape;
    } shapes[] = { { "plain", Shape::Plain }, { "repeated ids", Shape::RepeatedIds }, { "one name", Shape::OneName } };
    for (const auto &shape : shapes) {
        // Each size doubles the one before, so a linear cost keeps the time per object level while
        // a quadratic one doubles it from row to row.
        for (const int functions : { 400, 800, 1600, 3200 }) {
            const QString viewPath = dir.filePath(QStringLiteral("view.xml"));
            const QString layoutPath = dir.filePath(QStringLiteral("view.ui.xml"));
            const int objects = writeFiles(viewPath, layoutPath, functions, shape.shape);
            std::vector<double> readTimes;
            std::vector<double> loadTimes;
            int warnings = 0;
            int parsed = 0;
            for (int run = 0; run < runs; ++run) {
                // Without this the warnings of earlier runs would add up in the printed count.
                shared::ErrorHub::clearErrors();
                QElapsedTimer timer;
                timer.start();
                auto reader = std::make_unique<ivm::IVXMLReader>();
                if (!reader->readFile(viewPath)) {
                    std::fprintf(stderr, "read failed: %s\n", qPrintable(reader->errorString()));
                    return 1;
                }
                QList<ivm::IVObject *> list = reader->parsedObjects();
                readTimes.push_back(timer.nsecsElapsed() / 1e6);
                warnings = shared::ErrorHub::errors().size();
                parsed = list.size();

                // The load time covers building the model, sorting, adding the objects and setting
                // the layout data. The reader has to live until its layout data has been handed
                // over.
                timer.restart();
                ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
                ivm::IVObject::sortObjectList(list);
                model.addObjects(list);
                model.setExtAttributes(reader->externalLayoutData());
                loadTimes.push_back(timer.nsecsElapsed() / 1e6);
                // Destroys the reader after the load time is taken and before the model, which as
                // the later local would otherwise go first.
                reader.reset();
            }
            // A mismatch, taken from the last run, is only reported; the row is still printed.
            if (parsed != objects) {
                std::fprintf(stderr, "expected %d objects, read %d\n", objects, parsed);
            }
            const double size = QFileInfo(dir.filePath(QStringLiteral("view.xml"))).size() / 1e6;
            const double read = median(readTimes);
            const double load = median(loadTimes);
            // Milliseconds times 1000 over objects gives microseconds each: 50 ms for 2000 objects
            // prints 25.00.
            std::printf("%-13s %8d %8.2f %9d %10.1f %12.2f %10.1f %12.2f\n", shape.label, objects, size, warnings, read,
                    read * 1000 / objects, load, load * 1000 / objects);
            std::fflush(stdout);
        }
    }
    return 0;
}
