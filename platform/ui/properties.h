// Properties of a native window or control by handle. Safe from worker threads and on handles
// whose window is gone (the call then has no effect and reads give empty results).
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/handles.h"

namespace varnock::ui {

void setWindowText(WindowHandle window, std::string_view text);
[[nodiscard]] std::string windowText(WindowHandle window);
void setWindowVisible(WindowHandle window, bool visible);
[[nodiscard]] bool windowVisible(WindowHandle window);
[[nodiscard]] bool windowExists(WindowHandle window);

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
[[nodiscard]] ScreenRect windowRect(WindowHandle window);  // outer rectangle, screen coordinates
// Moves a window keeping its size.
void moveWindow(WindowHandle window, int left, int top);

}  // namespace varnock::ui
