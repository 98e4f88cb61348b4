#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace ivm {
class IVModel;
}

namespace fendrill {

class MergeRun;
class RunNotices;

// What a reading tells besides the objects, each filled only when asked for.
struct ViewReadDetails {
    QHash<QUuid, int> *functionOrder = nullptr; // not owned
    QStringList *namedLayouts = nullptr; // not owned
    QVariantMap *rootAttributes = nullptr; // not owned
    QList<QUuid> *layoutIds = nullptr; // not owned: the ids the layout data read has entries of
    // The file as the user named it, for messages; the path read when empty.
    QString shownName;
    // Names each connection dropped because the file holds no function of an end's name.
    bool nameConnectionsToAbsentFunctions = false;
    // Refuses a file that holds an id twice, rather than take the repeat as a new object.
    bool refuseRepeatedIds = false;
    // Names each comment at the top level, which a merge does not carry.
    bool nameTopLevelComments = false;
    // Where what was read and not kept is told; not owned. None: the error channel alone.
    RunNotices *notices = nullptr;
};

/*!
 * The file side of one run of the tool: reads an interface view with its layout into a model,
 * writes a model back as a view with its layout file, and carries the two models of a run from
 * reading the files to writing the target. The merge rules are the caller's.
 *
 * One object per run, kept by the run (MergeRun); it owns the run's two models. The target is declared first: destroyed
 * last, after the source that owns the moved functions.
 */
class InterfaceViewFiles
{
public:
    // The position of each function of a file, by id, in the order the file names them.
    using FunctionOrder = QHash<QUuid, int>;
    // The merge of the source model into the target: false when it failed, having said why.
    using Merge = std::function<bool(ivm::IVModel &target, ivm::IVModel &source, const FunctionOrder &sourceOrder)>;

    InterfaceViewFiles();
    ~InterfaceViewFiles();
    InterfaceViewFiles(const InterfaceViewFiles &) = delete;
    InterfaceViewFiles &operator=(const InterfaceViewFiles &) = delete;

    // Reads both files, merges and writes the target back; true when the merged target was
    // written. The models of the run live as long as the run.
    static bool mergeFiles(
            const QString &targetFileName, const QString &sourceFileName, const Merge &merge, MergeRun &run);

    // Reads one file into the model; true on success.
    static bool read(ivm::IVModel *model, const QString &fileName, const ViewReadDetails &details = ViewReadDetails());
    // Writes the model over the file and its layout file beside it, the root carrying the given
    // attributes as read.
    // beforeCommit, when given, runs once the files are written aside: false keeps both files.
    // The kept layout entries are written into the layout file as given, after the model's; the
    // previous order (position by id of what was read) is the order objects are written in.
    // What is written and not as it was read is told in the notices, when given (not owned).
    // givenPath is the target as the user named it, when fileName is the real file behind it.
    // A value whose name would not read back refuses the write (AttributeNameCheck).
    static bool write(ivm::IVModel *model, const QString &fileName, const QVariantMap &rootAttributes,
            const std::function<bool()> &beforeCommit = std::function<bool()>(),
            const QStringList &keptLayoutEntries = QStringList(), const FunctionOrder &previousOrder = FunctionOrder(),
            RunNotices *notices = nullptr, const QString &givenPath = QString());

private:
    bool run(const QString &targetFileName, const QString &sourceFileName, const Merge &merge, RunNotices &notices);
    // Reads the target and then the source into the run's models, with the summary items.
    bool readInputs(const QString &targetFileName, const QString &targetPath, const QString &sourcePath,
            QVariantMap *targetRootAttributes, FunctionOrder *sourceOrder, QList<QUuid> *targetLayoutIds,
            RunNotices &notices);

    std::unique_ptr<ivm::IVModel> m_target;
    std::unique_ptr<ivm::IVModel> m_source;
};

} // namespace fendrill
