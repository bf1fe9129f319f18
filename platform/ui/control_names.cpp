// A control name that its window's form lacks, or a call on a control of a kind that does not
// take it: faults of the code, never of the user.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>

#include "platform/base/wide.h"
#include "platform/ui/internal.h"
#include "platform/ui/message_box.h"

namespace varnock::ui::detail {

namespace {

// In the order of ControlKind.
constexpr const char* kKindNames[] = {
    "Button",         "Label",          "TransparentLabel", "PictureBox",   "GroupBox",
    "TabControl",     "Timer",          "FileListBox",      "RollDownMenu", "Edit",
    "MultiLineEdit",  "PopupMenu",      "ComboBox",         "CheckBox",     "RadioButton",
    "OpenFileDialog", "SaveFileDialog", "DropTarget",       "ListView",     "ProgressBar"};
static_assert(std::size(kKindNames) == static_cast<std::size_t>(ControlKind::ProgressBar) + 1);

// `what` is the log line, `shown` the internal-error box's text; `key` tells one fault from
// another, so that each is shown once.
void reportFault(const std::wstring& what, const std::string& shown, const std::string& key) {
  OutputDebugStringW(what.c_str());
#ifdef VARNOCK_CHECKED_CONTROL_NAMES
  // Checked builds (every test tree) stop at once, so such a fault cannot pass a test. The
  // report goes out as UTF-8 bytes: the C runtime's wide output stops at the first character its
  // locale lacks.
  const int size = WideCharToMultiByte(CP_UTF8, 0, what.c_str(), static_cast<int>(what.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, what.c_str(), static_cast<int>(what.size()), utf8.data(), size,
                      nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
  (void)shown;
  (void)key;
  std::abort();
#else
  // The shipped program goes on (with an inert control, or a call that does nothing), and says
  // so once per fault.
  static std::set<std::string> reported;
  if (!reported.insert(key).second) return;
  messageBox(shown, {.icon = MessageIcon::Error});
#endif
}

}  // namespace

void reportUnknownControl(std::string_view windowKey, std::string_view name) {
  const std::string window(windowKey), control(name);
  reportFault(
      L"Varnock: window " + toWide(window) + L" has no control \"" + toWide(control) + L"\"\n",
      "程序内部错误：窗口 " + window + " 没有控件“" + control + "”。", window + '/' + control);
}

void reportWrongKind(std::string_view windowKey, std::string_view name, ControlKind kind,
                     std::string_view call) {
  const std::string window(windowKey), control(name), method(call);
  reportFault(L"Varnock: window " + toWide(window) + L", control \"" + toWide(control) + L"\" (" +
                  toWide(kKindNames[static_cast<std::size_t>(kind)]) + L") takes no " +
                  toWide(method) + L"()\n",
              "程序内部错误：窗口 " + window + " 的控件“" + control + "”不支持 " + method + "。",
              window + '/' + control + '/' + method);
}

}  // namespace varnock::ui::detail
