#pragma once

#include <QString>

class QUrl;

namespace gitlab {

/*!
 * The project path of a project URL as users copy it: without query, fragment, trailing "/",
 * a "/-/…" page below the project (issues, tree, …) and a trailing ".git". Letter case kept.
 */
QString projectPath(const QUrl &url);
// What two URLs of one project have in common: host and project path, in lower case. The scheme
// does not count ("http://" and "https://" name one project).
QString projectKey(const QUrl &url);

} // namespace gitlab
