#pragma once

// What the interface-view pair generators share: ids, layout entities, the frame of a view and
// its layout file, the command line and the writing of the four files.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace ivpair {

inline QString uuid(int kind, int n)
{
    return QStringLiteral("{%1-0000-4000-8000-%2}").arg(kind, 8, 16, QLatin1Char('0')).arg(n, 12, 16, QLatin1Char('0'));
}

inline void writeEntity(QTextStream &ui, const QString &id, const QString &coordinates)
{
    ui << "    <Entity id=\"" << id << "\">\n        <Korvo coordinates=\"" << coordinates << "\"/>\n    </Entity>\n";
}

// A view and its layout file, written into strings.
struct View {
    explicit View(const char *uiFile)
    {
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<InterfaceView version=\"1.3\" UiFile=\"" << uiFile
            << "\">\n";
        ui << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UI version=\"1.2\">\n";
    }

    void end()
    {
        out << "</InterfaceView>\n";
        ui << "</UI>\n";
        out.flush();
        ui.flush();
    }

    QString text;
    QString uiText;
    QTextStream out { &text };
    QTextStream ui { &uiText };
};

// Reads `<count> <folder>` and makes the folder; prints \a usage or \a invalid and returns false
// where the call is off, the count under \a minimum or the folder cannot be made.
inline bool readArguments(
        int argc, char *argv[], const char *usage, int minimum, const char *invalid, int &count, QDir &folder)
{
    if (argc != 3) {
        std::fprintf(stderr, "%s", usage);
        return false;
    }
    count = QString::fromUtf8(argv[1]).toInt();
    folder = QDir(QString::fromUtf8(argv[2]));
    if (count < minimum || !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "%s", invalid);
        return false;
    }
    return true;
}

inline bool writeView(const QString &path, const QString &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return file.write(content.toUtf8()) >= 0;
}

// Writes the target and the source with their layout files into \a folder (named \a folderName
// on the command line); the program's exit code.
inline int writePair(const QDir &folder, const char *folderName, const View &target, const View &source)
{
    if (!writeView(folder.filePath(QStringLiteral("target.xml")), target.text)
            || !writeView(folder.filePath(QStringLiteral("interfaceview.ui.xml")), target.uiText)
            || !writeView(folder.filePath(QStringLiteral("source.xml")), source.text)
            || !writeView(folder.filePath(QStringLiteral("source.ui.xml")), source.uiText)) {
        std::fprintf(stderr, "Cannot write into %s\n", folderName);
        return 1;
    }
    return 0;
}

} // namespace ivpair
