#pragma once

#include <QString>

namespace fendrill {

/*!
 * Where the layout file of a view reached through a symbolic link in another folder lies: a
 * layout file named relative to the view may stand beside the link, as the user keeps it, or
 * beside the real file. The view is read through the path beside which it stands, so that its
 * layout file is read there and written back there.
 */
class LayoutPlace
{
public:
    // The path to read and write the view through, in viewPath: the path as given when the
    // layout file its root names stands beside it only, else the real file's path. False, with
    // an error item, when both places hold one.
    static bool choose(const QString &givenPath, const QString &realPath, QString *viewPath);
};

} // namespace fendrill
