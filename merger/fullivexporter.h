#pragma once

#include "templating/ivxmlwriter.h"

#include <QHash>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <functional>

class QIODevice;

namespace ivm {
class IVModel;
}

namespace shared {
class VEObject;
}

namespace fendrill {

class CommitJournal;
class RunNotices;

/*!
 * Writes a merged model back: the interface-view file naming the layout file
 * "interfaceview.ui.xml", and that layout file beside it. Both are rendered before either is
 * committed, so a failed run leaves both files as they were.
 */
class FullIVExporter : public ivm::IVXMLWriter
{
public:
    // The model is not owned and must outlive the exporter.
    explicit FullIVExporter(ivm::IVModel *model);
    ~FullIVExporter() override;

    bool doExport(QString filePath);

    // The attributes of the root element as read (name to text). Those the root template
    // writes are written again, except "UiFile", which names the layout file written here.
    void setRootAttributes(const QVariantMap &attributes);

    // Runs after both files are written aside and before either is committed; false fails the
    // export with both files as they were (the check has said why).
    void setBeforeCommit(const std::function<bool()> &check);

    // The position of each object in the view as it was read, by id: objects are written in that
    // order, those it does not know after them in the model's order, and all of them parents
    // first, as a reading orders them. So the same merge done again writes the same files.
    void setPreviousOrder(const QHash<QUuid, int> &positions);

    // Entries of the layout file, each as its text stands, written after the model's entries.
    void setKeptLayoutEntries(const QStringList &entries);

    // The target as the user named it, when the path exported is the real file behind it: the
    // journal lies in its folder and names the files through it. The path exported by default.
    void setGivenPath(const QString &path);

    // Where what the user should know of the export is told besides the error channel; not
    // owned, and null by default (the error channel alone).
    void setNotices(RunNotices *notices);

    // The layout file written beside the target.
    static QString layoutFilePath(const QString &targetPath);
    // Whether the target and its layout file can be written without one destroying the other:
    // false, with an error item, when both paths are one file or the layout path is there but
    // is no regular file (nor a link to one).
    static bool checkOutputPaths(const QString &targetPath);

private:
    // False, with an error item, when the templates could not be put in their folder.
    bool checkTemplatesDeployed() const;
    // The model's objects in the order the view is written in.
    QList<shared::VEObject *> objectsInWrittenOrder() const;
    // Each writes its file aside, recorded in the journal; false when that failed, having said
    // why. The view's step gives the objects that get a layout entry, in the view's order. The
    // view is named in the journal's folder by name; the layout file beside it, or beside the
    // file that the link of the folder leads to when one is given.
    bool writeViewAside(CommitJournal &journal, const QString &name, const QString &filePath,
            const QList<shared::VEObject *> &objects, QList<const shared::VEObject *> *layoutObjects);
    bool writeLayoutAside(CommitJournal &journal, const QString &link, const QString &layoutPath,
            const QList<const shared::VEObject *> &objects);
    // Both files on the disk, the check before the commit passed, and put in place view first.
    bool commitBoth(CommitJournal &journal, const QString &filePath, const QString &layoutPath);
    // The layout file's text, the kept entries included.
    bool writeLayout(const QList<const shared::VEObject *> &objects, QIODevice *out);

    ivm::IVModel *m_model = nullptr; // not owned
    QVariantMap m_rootAttributes;
    std::function<bool()> m_beforeCommit;
    QStringList m_keptLayoutEntries;
    QHash<QUuid, int> m_previousOrder;
    QString m_givenPath;
    RunNotices *m_notices = nullptr; // not owned
};

} // namespace fendrill
