// A control name that its window's form lacks: a fault of the code, never of the user.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/base/wide.h"
#include "platform/ui/internal.h"
#include "platform/ui/message_box.h"

namespace varnock::ui::detail {

void reportUnknownControl(std::string_view windowKey, std::string_view name) {
  const std::wstring what =
      L"Varnock: window " + toWide(windowKey) + L" has no control \"" + toWide(name) + L"\"\n";
  OutputDebugStringW(what.c_str());
#ifdef VARNOCK_CHECKED_CONTROL_NAMES
  // Checked builds (every test tree) stop at once, so a mistyped name cannot pass a test. The
  // report goes out as UTF-8 bytes: the C runtime's wide output stops at the first character its
  // locale lacks.
  const int size = WideCharToMultiByte(CP_UTF8, 0, what.c_str(), static_cast<int>(what.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, what.c_str(), static_cast<int>(what.size()), utf8.data(), size,
                      nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
  std::abort();
#else
  // The shipped program goes on with an inert control, and says so once per name.
  static std::set<std::string> shown;
  if (!shown.insert(std::string(windowKey) + '/' + std::string(name)).second) return;
  messageBox(
      "程序内部错误：窗口 " + std::string(windowKey) + " 没有控件“" + std::string(name) + "”。",
      {.icon = MessageIcon::Error});
#endif
}

}  // namespace varnock::ui::detail
