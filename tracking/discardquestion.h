#pragma once

#include <QString>

class QWidget;

namespace tracecommon {

// Asks question (Discard, Cancel; Cancel the default) over parent. True when the user chose
// Discard and parent still exists: the caller may let the typed text go.
bool confirmDiscard(QWidget *parent, const QString &question);

} // namespace tracecommon
