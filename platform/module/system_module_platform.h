#pragma once
// The in-memory module loader's platform operations on the running Windows system.
#include "appearance/module/module_platform.h"

namespace varnock {

// One instance for the process; it holds no state.
ModulePlatform& systemModulePlatform();

}  // namespace varnock
