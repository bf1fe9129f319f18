// Shared inside the form framework only.
#pragma once

#include <windows.h>

#include "platform/ui/window.h"

namespace varnock::ui::detail {

inline constexpr wchar_t kPanelClass[] = L"VarnockPanel";
inline constexpr wchar_t kRollMenuClass[] = L"VarnockRollMenu";
inline constexpr wchar_t kHandOffClass[] = L"VarnockHandOff";
inline constexpr wchar_t kWindowClassPrefix[] = L"Varnock.";

inline constexpr UINT kTrayMessage = WM_APP + 1;
inline constexpr UINT kHandOffMessage = WM_APP + 2;
// Looked for by showDrawingNow and posted by no one.
inline constexpr UINT kNeverPostedMessage = WM_APP + 0x3FFF;
// WM_COMMAND notification code of a roll-down menu whose item was chosen.
inline constexpr WORD kRollMenuChosen = 1;

// The top-level window a control's notifications go to.
inline HWND rootOf(HWND hwnd) { return GetAncestor(hwnd, GA_ROOT); }

// Containers (picture boxes, group boxes, tab pages) pass these to the top-level window.
bool isForwardedToRoot(UINT message);

// Registers a window class of this program (double-clicks on); true when it exists afterwards.
bool registerWindowClass(const wchar_t* name, WNDPROC procedure, const wchar_t* cursor = IDC_ARROW,
                         HICON icon = nullptr, HBRUSH background = nullptr);

bool registerPanelClass();
bool registerRollMenuClass();
HWND createPanel(HWND parent, Control* control, int id, DWORD style, int left, int top, int width,
                 int height, const std::wstring& bitmapName);

// Roll-down menu state, sent as the creation parameter.
struct RollMenuGroups {
  const std::vector<MenuGroup>* groups;
};
// Private messages of the roll-down menu's class, in the application's range: the WM_USER range
// holds the common controls' own messages (WM_USER + 1 is PBM_SETRANGE to a progress bar).
enum RollMenuMessage : UINT {
  kRollGetGroup = WM_APP + 16,  // open group
  kRollGetItem,                 // last chosen item of the open group, -1
  kRollOpenGroup,               // wParam group
  kRollChoose,                  // wParam group, lParam item: as if clicked
};

HWND createControlWindow(Window& window, Control& control, HWND parent, HFONT font);
void subclassLabel(HWND hwnd, Control& control);
void subclassForwarder(HWND hwnd);

LRESULT CALLBACK topWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

HWND handOffWindow();

// The keys of a dialog box for the framework's windows (keyboard.cpp); true when the message
// was a key it handled, which must then not be dispatched.
bool handleDialogKey(const MSG& message);

// Dispatch of one message to a window procedure of the framework. While any is on the stack
// (nested message loops included), windows owned by the framework are not deleted: the
// outermost scope deletes them when it ends.
class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};
// A control name the window's form lacks, or a call that its control's kind does not take:
// faults of the code. They stop checked builds; otherwise they are logged and shown once each.
void reportUnknownControl(std::string_view windowKey, std::string_view name);
void reportWrongKind(std::string_view windowKey, std::string_view name, ControlKind kind,
                     std::string_view call);

// Deletes the window now when no dispatch is running, else when the outermost one ends.
void deleteWhenIdle(Window* window);

}  // namespace varnock::ui::detail
