#pragma once
// The program's own drawing asks the system for its colours (GetSysColor, GetSysColorBrush).
// While a skin is attached, the program's import entries for those two functions lead here, so
// whatever it fills "in the dialog colour" comes out in the skin's colours.

namespace varnock::skinlib {

// Points the main program's imports of GetSysColor and GetSysColorBrush at the skin's versions.
void redirectSystemColours();
// Puts the system's functions back; required before the library's memory goes away.
void restoreSystemColours();

}  // namespace varnock::skinlib
