// Local clock and the user's shell folders.
#pragma once

#include "text/date_time.h"
#include "text/text.h"

namespace varnock {

[[nodiscard]] LocalDateTime currentLocalDateTime();

// Milliseconds since the system started (the system uptime).
[[nodiscard]] unsigned long long systemUptimeMs();

// The user's desktop and documents folders in GBK, each ending with a backslash;
// empty when the shell cannot name them.
[[nodiscard]] Text desktopFolder();
[[nodiscard]] Text documentsFolder();

}  // namespace varnock
