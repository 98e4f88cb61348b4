#include "merger/layoutplace.h"

#include "merger/mergertext.h"

#include "ivfiles/uireader.h"

#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace fendrill {

namespace {

// The layout file the root names, as written there; reads no further than the root's start.
QString rootLayoutName(const QString &path)
{
    QFile file(path);
    if (!shared::openRegularFile(file)) {
        return {}; // the reading says why
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            return xml.attributes().value(shared::UIReader::filePathAttributeName()).toString();
        }
    }
    return {};
}

// A file there that is not the view itself (a link beside the link may lead back to it).
bool holdsLayout(const QString &layoutPath, const QString &realPath)
{
    const QFileInfo layout(layoutPath);
    return layout.isFile() && layout.canonicalFilePath() != QFileInfo(realPath).canonicalFilePath();
}

} // namespace

bool LayoutPlace::choose(const QString &givenPath, const QString &realPath, QString *viewPath)
{
    *viewPath = realPath;
    const QFileInfo given(givenPath);
    const QFileInfo real(realPath);
    if (givenPath == realPath || given.absoluteDir().canonicalPath() == real.absoluteDir().canonicalPath()) {
        return true;
    }
    const QString name = rootLayoutName(realPath);
    if (name.isEmpty()) {
        return true;
    }
    // As the reader resolves the name: against the folder of the path it reads, links kept.
    const QString besideGiven = QDir::cleanPath(given.absoluteDir().filePath(name));
    const QString besideReal = QDir::cleanPath(real.absoluteDir().filePath(name));
    const bool givenHolds = holdsLayout(besideGiven, realPath);
    const bool realHolds = holdsLayout(besideReal, realPath);
    if (givenHolds && realHolds
            && QFileInfo(besideGiven).canonicalFilePath() != QFileInfo(besideReal).canonicalFilePath()) {
        shared::ErrorHub::addError(shared::ErrorItem::Error,
                fendrillTr("%1 and %2 both hold the layout file of %3").arg(besideGiven, besideReal, givenPath),
                givenPath);
        return false;
    }
    if (givenHolds && !realHolds) {
        *viewPath = givenPath;
    }
    return true;
}

} // namespace fendrill
