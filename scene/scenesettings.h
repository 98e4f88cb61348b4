#pragma once

namespace shared {
namespace ui {

// The diagram settings, read from the settings store on every call so that a change takes
// effect at once. A switch that is absent is on; one that cannot be read as a bool is off.
bool isSnapToGridEnabled();
bool isShowHelpLinesEnabled();
// "Common/ViewGridSize"; 10 when absent or when it is no finite number from 1 to 10000 (zero
// would divide by zero, and a size below 1 gives the background a step that never advances).
double viewGridSize();

} // namespace ui
} // namespace shared
