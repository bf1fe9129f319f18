// The keyboard of the framework's windows, as in a dialog box. Tab and Shift+Tab move the focus
// through the controls in the order of the form's rows (the controls' z-order is the reverse:
// later rows lie above earlier ones, so the dialog manager's own order would run backwards).
// Enter presses the focused button, opens a list's selected entry as a double-click would, or
// presses the window's default button; Escape asks a framed window to close, as its close box
// does, but not from a box of text being written; a window without a frame hears of it instead.
// Ctrl+Tab and Ctrl+Shift+Tab turn the pages of the window's tab control, as in a property
// sheet. Keys a control takes itself (Enter in a notes box, keys of an open drop-down list) are
// left to it.
#include <windows.h>
#include <commctrl.h>

#include "platform/ui/internal.h"

namespace varnock::ui::detail {

namespace {

bool keyDown(int key) { return GetKeyState(key) < 0; }

int rowOf(const Control& c) { return c.id() - kFirstControlId; }

// The control that holds the focus (it, or a part of it such as a list's header).
Control* focusedControl(Window& window) {
  for (HWND at = GetFocus(); at && at != window.handle(); at = GetParent(at)) {
    Control* c = window.controlById(GetDlgCtrlID(at));
    if (c && c->handle() == at) return c;
  }
  return nullptr;
}

bool takesInput(const Control& c) {
  HWND hwnd = c.handle();
  return hwnd && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

bool isTabStop(const Control& c) {
  return takesInput(c) && (GetWindowLongPtrW(c.handle(), GWL_STYLE) & WS_TABSTOP) != 0;
}

void moveFocus(Window& window, const Control* from, bool backwards) {
  const int count = static_cast<int>(window.form().controls.size());
  int at = from ? rowOf(*from) : (backwards ? count : -1);
  for (int step = 0; step < count; ++step) {
    at = ((at + (backwards ? -1 : 1)) % count + count) % count;
    Control* next = window.controlById(kFirstControlId + at);
    if (!next || !isTabStop(*next)) continue;
    HWND hwnd = next->handle();
    SetFocus(hwnd);
    // As in a dialog box, a one-line box is entered with its text selected.
    if (next->kind() == ControlKind::Edit) SendMessageW(hwnd, EM_SETSEL, 0, -1);
    return;
  }
}

Control* defaultButton(Window& window) {
  for (const ControlRow& row : window.form().controls) {
    if (row.flags & kDefaultButton) return &window.control(row.name);
  }
  return nullptr;
}

void press(const Control& button) { SendMessageW(button.handle(), BM_CLICK, 0, 0); }

// The notification a double-click on the selected entry sends; false when none is selected.
bool openSelectedEntry(const Control& list) {
  HWND hwnd = list.handle();
  const int selected = list.selectedIndex();
  if (selected < 0) return false;
  if (list.kind() == ControlKind::FileListBox) {
    SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(list.id(), LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(hwnd));
    return true;
  }
  NMITEMACTIVATE activate{};
  activate.hdr = {hwnd, static_cast<UINT_PTR>(list.id()), static_cast<UINT>(NM_DBLCLK)};
  activate.iItem = selected;
  SendMessageW(GetParent(hwnd), WM_NOTIFY, static_cast<WPARAM>(list.id()),
               reinterpret_cast<LPARAM>(&activate));
  return true;
}

// Notes being written: Escape there would close the window and lose them with one stray key.
bool holdsWrittenText(const Control* c) {
  return c && c->kind() == ControlKind::MultiLineEdit &&
         !(GetWindowLongPtrW(c->handle(), GWL_STYLE) & ES_READONLY) &&
         GetWindowTextLengthW(c->handle()) > 0;
}

bool droppedDown(const Control* c) {
  return c && c->kind() == ControlKind::ComboBox &&
         SendMessageW(c->handle(), CB_GETDROPPEDSTATE, 0, 0);
}

bool onEnter(Window& window, Control* focused) {
  if (focused) {
    HWND hwnd = focused->handle();
    switch (focused->kind()) {
      case ControlKind::Button:
        press(*focused);
        return true;
      case ControlKind::MultiLineEdit:
        if (GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_WANTRETURN) return false;
        break;
      case ControlKind::ListView:
      case ControlKind::FileListBox:
        // A list that opens its entries opens the selected one; with none selected, nothing.
        if (focused->onDoubleClick) {
          openSelectedEntry(*focused);
          return true;
        }
        break;
      case ControlKind::ComboBox:
        if (droppedDown(focused)) return false;
        break;
      default:
        break;
    }
  }
  Control* button = defaultButton(window);
  if (!button || !takesInput(*button)) return false;
  press(*button);
  return true;
}

// The first control that Tab reaches inside a container window (a tab page), or null.
Control* firstTabStopIn(Window& window, HWND container) {
  for (std::size_t row = 0; row < window.form().controls.size(); ++row) {
    Control* c = window.controlById(kFirstControlId + static_cast<int>(row));
    if (c && isTabStop(*c) && IsChild(container, c->handle())) return c;
  }
  return nullptr;
}

// The next or previous page of the window's shown tab control, with what choosing it by its
// title does; the focus, when it was on the page that goes, moves into the page that comes.
bool turnPage(Window& window, bool backwards) {
  for (const ControlRow& row : window.form().controls) {
    if (row.kind != ControlKind::TabControl) continue;
    Control& tab = window.control(row.name);
    const int pages = static_cast<int>(row.style.items.size());
    if (!takesInput(tab) || pages < 2) continue;
    const HWND focus = GetFocus();
    const bool focusOnPage = focus != tab.handle() && IsChild(tab.handle(), focus);
    const int page = ((tab.currentPage() + (backwards ? -1 : 1)) % pages + pages) % pages;
    tab.setCurrentPage(page);
    if (auto changed = tab.onPageChanged) changed(page);
    if (focusOnPage) {
      HWND shown = GetWindow(tab.handle(), GW_CHILD);
      while (shown && !IsWindowVisible(shown)) shown = GetWindow(shown, GW_HWNDNEXT);
      Control* first = shown ? firstTabStopIn(window, shown) : nullptr;
      SetFocus(first ? first->handle() : tab.handle());
    }
    return true;
  }
  return false;
}

}  // namespace

bool handleDialogKey(const MSG& message) {
  // With no control focused (the focused one was disabled, say) keys come to the active window
  // as system keys, also without Alt.
  if ((message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) || !message.hwnd)
    return false;
  Window* window = Window::fromHandle(GetAncestor(message.hwnd, GA_ROOT));
  if (!window || keyDown(VK_MENU)) return false;
  if (keyDown(VK_CONTROL)) {
    return message.wParam == VK_TAB && turnPage(*window, keyDown(VK_SHIFT));
  }
  Control* focused = focusedControl(*window);
  switch (message.wParam) {
    case VK_TAB:
      moveFocus(*window, focused, keyDown(VK_SHIFT));
      return true;
    case VK_RETURN:
      return onEnter(*window, focused);
    case VK_ESCAPE:
      if (droppedDown(focused) || holdsWrittenText(focused)) return false;
      if (window->form().window.frame == Frame::None) {
        auto escape = window->onEscape;
        if (!escape) return false;
        escape();
        return true;
      }
      PostMessageW(window->handle(), WM_CLOSE, 0, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace varnock::ui::detail
