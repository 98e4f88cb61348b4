#pragma once

namespace tracecommon {

// Registers the tracker panels' icons (":/tracecommonresources/..."). The library is static, so
// they are not readable before this has run; calling it again does no harm.
void initTrackingResources();

} // namespace tracecommon
