#pragma once

class QUrl;

namespace tracecommon {

// Opens an issue's web page; only http and https links are handed to the browser.
bool openIssueUrl(const QUrl &url);

} // namespace tracecommon
