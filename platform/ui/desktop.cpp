/*
 * Wraps desktop-wide Win32 services: clipboard, synthetic keys, cursor and screen, opening through
 * the shell, and the foreground window. The clipboard functions go through openClipboard and, once
 * it succeeds, close the clipboard before they return, since other programs cannot open it
 * meanwhile. A window taken from workWindowInFront can later be handed to activateWorkWindow,
 * which checks it afresh.
 */
#include "platform/ui/desktop.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

#include "platform/ui/internal.h"
#include "platform/base/shell_calls.h"
#include "platform/base/wide.h"

namespace varnock::ui {

namespace {

// Another program may hold the clipboard for a moment: try a few times.
bool openClipboard() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    // EmptyClipboard makes this window the clipboard's owner; with a null window, SetClipboardData
    // would fail. Ten failed tries block the caller for about 100 ms.
    if (OpenClipboard(detail::handOffWindow())) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

std::string clipboardText() {
  if (!openClipboard()) return {};
  std::string text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The block's size bounds the search for the terminator, so text without one is not read
      // past its end: a 20-byte block gives at most 10 characters.
      const SIZE_T capacity = GlobalSize(data) / sizeof(wchar_t);
      std::size_t length = 0;
      while (length < capacity && wide[length] != L'\0') ++length;
      text = fromWide(std::wstring_view(wide, length));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool setClipboardText(std::string_view text) {
  const std::wstring wide = toWide(text);
  if (!openClipboard()) return false;
  EmptyClipboard();
  bool done = false;
  if (HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
    if (auto* target = static_cast<wchar_t*>(GlobalLock(data))) {
      std::memcpy(target, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
      GlobalUnlock(data);
      done = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
    }
    if (!done) GlobalFree(data);  // the clipboard owns it only when SetClipboardData succeeded
  }
  CloseClipboard();
  return done;
}

bool emptyClipboard() {
  if (!openClipboard()) return false;
  const bool done = EmptyClipboard();
  CloseClipboard();
  return done;
}

bool sendKeyChord(std::initializer_list<unsigned> virtualKeys) {
  std::vector<INPUT> inputs;
  for (unsigned key : virtualKeys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(key);
    inputs.push_back(input);
  }
  // Keys are released in reverse order, so modifiers stay down around the rest: Ctrl, V becomes
  // Ctrl down, V down, V up, Ctrl up.
  for (auto it = virtualKeys.end(); it != virtualKeys.begin();) {
    --it;
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(*it);
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  if (inputs.empty()) return true;
  // One call keeps the user's own keystrokes from mixing into the chord. A partial insertion
  // counts as failure.
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

ScreenPoint cursorPosition() {
  POINT at{};
  GetCursorPos(&at);
  return {at.x, at.y};
}

int screenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int screenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

bool openWithDefaultVerb(std::string_view path) {
  const auto result = reinterpret_cast<INT_PTR>(shell::ShellExecuteW(
      nullptr, nullptr, toWide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success by a value above 32; lower values are error codes.
  return result > 32;
}

bool openAddress(std::string_view address) {
  const auto result = reinterpret_cast<INT_PTR>(shell::ShellExecuteW(
      nullptr, L"open", toWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

namespace {
bool isWorkWindow(HWND window) {
  return window && IsWindow(window) && IsWindowVisible(window) &&
         !(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}
}  // namespace

WindowHandle workWindowInFront() {
  HWND front = GetForegroundWindow();
  return isWorkWindow(front) ? front : nullptr;
}

void activateWorkWindow(WindowHandle window) {
  // The window may have closed or been hidden since the caller got its handle; the shell's desktop
  // then takes the foreground.
  if (isWorkWindow(window)) {
    SetForegroundWindow(window);
    return;
  }
  HWND desktop = GetShellWindow();
  SetForegroundWindow(desktop ? desktop : GetDesktopWindow());
}

void sleepMilliseconds(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace varnock::ui
