// Services of the desktop: clipboard, hot keys and synthesised keys, the pointer and the
// screen, starting files and addresses with the shell.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ui/handles.h"

namespace varnock::ui {

// Clipboard as text (Unicode on the clipboard, GBK here). Reading gives empty text when the
// clipboard holds no text or cannot be opened.
[[nodiscard]] std::string clipboardText();
bool setClipboardText(std::string_view text);  // empties the clipboard first
bool emptyClipboard();

// Presses the virtual keys in order and releases them in reverse order, e.g. {0x11, 'C'}
// for Ctrl+C, into whatever window has the keyboard focus.
bool sendKeyChord(std::initializer_list<unsigned> virtualKeys);

// Modifier set of Window::registerHotKey.
enum HotKeyModifier : unsigned { kAlt = 1, kControl = 2, kShift = 4, kWin = 8 };

struct ScreenPoint {
  int x = 0;
  int y = 0;
};
[[nodiscard]] ScreenPoint cursorPosition();
[[nodiscard]] int screenWidth();  // primary screen, pixels
[[nodiscard]] int screenHeight();

// Starts a file with its default verb (normal window, no parameters); false when the shell
// refuses.
bool openWithDefaultVerb(std::string_view path);
// Opens an address with the shell's "open" action (the default web browser for a URL).
bool openAddress(std::string_view address);

// The foreground window when it is one a user works in, as Alt+Tab offers them (shown, not a
// tool window such as the task bar or a menu); null otherwise.
[[nodiscard]] WindowHandle workWindowInFront();
// Gives the activation to that window while it is still shown, else to the desktop.
void activateWorkWindow(WindowHandle window);

void sleepMilliseconds(unsigned milliseconds);

}  // namespace varnock::ui
