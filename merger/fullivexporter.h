#pragma once

#include "templating/ivxmlwriter.h"

#include <QVariantMap>

#include <functional>

namespace ivm {
class IVModel;
}

namespace fendrill {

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

    // The layout file written beside the target.
    static QString layoutFilePath(const QString &targetPath);
    // Whether the target and its layout file can be written without one destroying the other:
    // false, with an error item, when both paths are one file or the layout path is there but
    // is no regular file (nor a link to one).
    static bool checkOutputPaths(const QString &targetPath);

private:
    ivm::IVModel *m_model = nullptr; // not owned
    QVariantMap m_rootAttributes;
    std::function<bool()> m_beforeCommit;
};

} // namespace fendrill
