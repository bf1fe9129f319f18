// Windows and controls built from a form table.
//
// A Window is made from a Form. Its controls exist (as Control objects) from construction,
// so handlers can be set before create(); create() makes the native window and every control
// of the form, then runs onCreated to its end. The Window object is found from its native
// window through GWLP_USERDATA, set on WM_NCCREATE; a control is found by its form name.
//
//   class AmountWindow : public ui::Window {
//    public:
//     AmountWindow() : Window(amountForm()) {
//       control("编辑框1").onChanged = [this] { convert(); };
//       control("按钮1").onClicked = [this] { ui::setClipboardText(control("编辑框2").text()); };
//     }
//   };
//   ...opened with ui::SingleWindow (open_once.h) or ui::openWindow (framework.h).
//
// All texts in and out are GBK. Everything here runs on the user-interface thread. Workers never
// touch a window: they hand their results to it with runOnWindow (framework.h), through a
// WindowRef taken on the user-interface thread.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/file_dialog.h"
#include "platform/ui/form.h"
#include "platform/ui/handles.h"

namespace varnock::ui {

class Window;
class RowBatch;

// Names a window without keeping it alive. get() gives the window while its native window
// exists, null afterwards; call it on the user-interface thread only.
class WindowRef {
 public:
  WindowRef() = default;
  [[nodiscard]] Window* get() const { return cell_ ? *cell_ : nullptr; }

 private:
  friend class Window;
  explicit WindowRef(std::shared_ptr<Window*> cell) : cell_(std::move(cell)) {}
  std::shared_ptr<Window*> cell_;
};

namespace detail {
struct ControlSetup;
}

// What the user did to a window's tray icon.
enum class TrayAction {
  Click = 1,        // left button released
  DoubleClick = 2,  // left button double-clicked
  Menu = 3,         // right button released, or the context-menu key
};

// Show state of a window: the numbers are those the windows' handlers compare with.
enum class WindowState { Normal = 0, Minimised = 2 };

// One control of a window, made from one row of its form.
class Control {
 public:
  Control(Window& owner, int row);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Events. Set them at any time; unset ones are ignored.
  std::function<void()> onClicked;      // button, check box, radio button, label, picture box
  std::function<void()> onChanged;      // edit text changed; combo or list selection changed
  std::function<void()> onDoubleClick;  // file list box, list view: double-click on an entry
  std::function<void()> onFocus;        // edit boxes: got the keyboard focus
  std::function<void()> onTick;         // timer
  std::function<void(int group, int item)> onItemChosen;  // roll-down menu; pop-up menu (group 0)
  std::function<void(int page)> onPageChanged;  // tab control: the user chose another page
  std::function<void()> onMouseDown;            // labels, picture boxes: left button pressed
  std::function<void(const std::vector<std::string>& paths)> onDropFiles;  // drop target

  [[nodiscard]] const ControlRow& row() const;
  [[nodiscard]] const std::string& name() const { return row().name; }
  [[nodiscard]] ControlKind kind() const { return row().kind; }
  [[nodiscard]] int id() const { return id_; }
  [[nodiscard]] Window& window() const { return owner_; }
  // Native window of the control; null for timers, menus, dialogs, drop targets, and
  // before create() or after the window is gone.
  [[nodiscard]] WindowHandle handle() const { return handle_; }

  // Every kind with a native window. The calls of the groups below serve only the kinds their
  // group names: another kind's call is a fault of the code, treated like a name the form lacks
  // (see Window::control), after which the call does nothing and answers 0, -1 or nothing.
  [[nodiscard]] std::string text() const;
  void setText(std::string_view text);
  [[nodiscard]] bool visible() const;
  void setVisible(bool visible);
  [[nodiscard]] bool enabled() const;
  void setEnabled(bool enabled);
  void move(int left, int top, int width, int height);  // inside the parent
  [[nodiscard]] int left() const;
  [[nodiscard]] int top() const;
  [[nodiscard]] int width() const;
  [[nodiscard]] int height() const;
  void setTextColor(std::uint32_t color);  // kNoColor: the system text colour
  void focus();                            // gives it the keyboard focus
  // A tip that shows the whole text while the pointer rests on the control (for a text that
  // may not fit it); empty text shows none.
  void setTip(std::string_view text);
  [[nodiscard]] const std::string& tip() const { return tip_; }

  // Edit boxes.
  void appendText(std::string_view text);  // caret to the end, insert, scroll into view
  void insertText(std::string_view text);  // replaces the selection at the caret

  // Check boxes and radio buttons.
  [[nodiscard]] bool checked() const;
  void setChecked(bool checked);  // a radio button checked unchecks its siblings

  // Combo boxes, file list boxes, list views (rows).
  [[nodiscard]] int itemCount() const;
  [[nodiscard]] std::string itemText(int index) const;
  [[nodiscard]] int selectedIndex() const;  // -1 when none
  void setSelectedIndex(int index);
  void addItem(std::string_view text);
  void clearItems();

  // File list boxes: listing a folder lists its files anew; no folder lists nothing. Files whose
  // names end in `unlistedSuffix` (ASCII, case ignored; empty: none) are left out.
  void setFolder(std::string_view folder, std::string_view unlistedSuffix = {});
  [[nodiscard]] const std::string& folder() const;
  [[nodiscard]] std::string selectedName() const;  // file name without folder, empty when none

  // Tab controls.
  [[nodiscard]] int currentPage() const;
  void setCurrentPage(int page);  // does not call onPageChanged

  // Roll-down menus: the last chosen item (-1 before any), and the open group.
  [[nodiscard]] int currentGroup() const;
  [[nodiscard]] int currentItem() const;
  void openGroup(int group);

  // Timers: a new interval restarts the timer; 0 stops it.
  void setInterval(int milliseconds);
  [[nodiscard]] int interval() const;

  // Pop-up menus: shown at the pointer, or where the shell asked for the tray icon's menu; a
  // chosen item reaches onItemChosen(0, index).
  void popUp();

  // File dialogs: modal, owned by the window; the filter is the row's text.
  [[nodiscard]] FileDialogResult showDialog(std::string_view initialName, unsigned options);

  // List views.
  void setCell(int rowIndex, int column, std::string_view text);
  [[nodiscard]] std::string cell(int rowIndex, int column) const;
  [[nodiscard]] int addRow(std::string_view firstColumn);  // index of the new row

  // Progress bars: 0..100.
  void setProgress(int percent);
  [[nodiscard]] int progress() const;

 private:
  friend class Window;
  friend class RowBatch;
  friend struct WindowAccess;
  friend struct detail::ControlSetup;

  // True when the control is of one of `kinds`; otherwise reports `call` as a fault and is
  // false. The inert control is false without a report: its name has been reported.
  bool takes(std::string_view call, std::initializer_list<ControlKind> kinds) const;

  Window& owner_;
  int row_;
  int id_;
  WindowHandle handle_ = nullptr;
  std::string folder_;
  int intervalMs_ = 0;
  std::uint32_t textColor_ = kNoColor;
  std::string tip_;
  WindowHandle tipWindow_ = nullptr;  // owned by the window, destroyed with it
  void* font_ = nullptr;              // HFONT owned by the window's font cache
  std::vector<WindowHandle> pages_;   // tab controls: one panel per page
  // List views: the rows' cells as shown, which the list view asks for when it draws.
  std::vector<std::vector<std::wstring>> rows_;
  // The rows the list view still counts: it may have been emptied from outside.
  void keepRowsTheListCounts();
  bool batching_ = false;  // a RowBatch is open: rows go into the table alone
  // Answers a list view's request for a cell it is about to show (an NMLVDISPINFOW).
  void showCell(void* dispInfo) const;
};

// Rows added to a list view while one of these lives go into the control's table alone, and the
// list view learns of them once, when it ends: a message per row, each through the skin and the
// framework, takes milliseconds a row under wine.
class RowBatch {
 public:
  RowBatch(Control& list, int expectedRows);
  ~RowBatch();
  RowBatch(const RowBatch&) = delete;
  RowBatch& operator=(const RowBatch&) = delete;

 private:
  Control& list_;
};

class Window {
 public:
  explicit Window(const Form& form);
  virtual ~Window();  // destroys the native window if it still exists
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Events of the window.
  // The native window and its controls exist and are not shown yet: what changes their looks
  // goes here, so that the first paint is already the final one.
  std::function<void()> onMade;
  std::function<void()> onCreated;  // shown and painted; runs to its end before create() returns
  std::function<void()> onDestroy;  // the window is being destroyed; controls still exist
  // The user asks to close the window (close box, Alt+F4, WM_CLOSE): false keeps it open.
  std::function<bool()> onCloseQuery;
  std::function<void()> onSized;  // size or show state changed (minimised included)
  std::function<void(int hotKeyId)> onHotKey;
  std::function<void(TrayAction action)> onTrayAction;
  // A window without a frame has no close to ask for at Escape: the user pressed it there.
  std::function<void()> onEscape;

  // Makes the native window and its controls, runs onMade, shows and paints the window, runs
  // onCreated. False when the window could not be made (or already exists).
  bool create();
  void destroy();
  [[nodiscard]] bool exists() const { return handle_ != nullptr; }
  [[nodiscard]] WindowHandle handle() const { return handle_; }
  [[nodiscard]] const Form& form() const { return form_; }

  // The control of that form name. A name the form lacks is a fault of the code: it stops the
  // program in checked builds (tests), and in the shipped program is logged and shown once,
  // then answered with an inert control (no native window, ignores everything). A call that the
  // control's kind does not take is treated alike.
  [[nodiscard]] Control& control(std::string_view name);
  [[nodiscard]] Control* controlById(int id);

  // Place, in screen coordinates, outer size.
  [[nodiscard]] int left() const;
  [[nodiscard]] int top() const;
  [[nodiscard]] int width() const;
  [[nodiscard]] int height() const;
  void moveTo(int left, int top);
  void setTitle(std::string_view title);
  [[nodiscard]] std::string title() const;

  [[nodiscard]] bool visible() const;
  void setVisible(bool visible);
  [[nodiscard]] WindowState state() const;
  void setState(WindowState state);  // Normal restores and shows; Minimised minimises
  void setTopmost(bool topmost);
  [[nodiscard]] bool topmost() const;
  // What opening an already open window does: restore it when minimised, else activate it.
  void restoreOrActivate();
  // Shows the window (restored when minimised) and makes it the foreground window, which holds
  // the keyboard: the one way a panel, which clicks never activate, takes the activation.
  void activate();
  [[nodiscard]] bool inForeground() const;

  // A system-wide hot key bound to this window; its id (0 on failure). Released with the window.
  int registerHotKey(unsigned virtualKey, unsigned modifiers);
  void unregisterHotKey(int id);

  // The window's tray icon (the program's icon): tip cut to 62 bytes; false on failure. Added
  // again whenever the shell makes its taskbar anew (Explorer restarted).
  bool addTrayIcon(std::string_view tip, unsigned id);
  void removeTrayIcon();
  [[nodiscard]] bool hasTrayIcon() const { return trayId_ != 0; }

  // The Window object of a native window made by this framework, or null.
  [[nodiscard]] static Window* fromHandle(WindowHandle handle);

  // A reference that workers may hold and copy: it names this window without keeping it alive.
  [[nodiscard]] WindowRef ref() const { return WindowRef(self_); }

 private:
  friend struct WindowAccess;
  friend class Control;
  friend class SingleWindow;
  friend Window* openWindow(std::unique_ptr<Window> window);

  const Form& form_;
  WindowHandle handle_ = nullptr;
  std::vector<std::unique_ptr<Control>> controls_;
  std::unordered_map<std::string_view, int> byName_;
  std::unique_ptr<Control> inert_;
  std::vector<int> hotKeys_;
  unsigned trayId_ = 0;
  // The shell took NOTIFYICON_VERSION_4: it reports the context-menu key and Enter on the icon,
  // and follows a right button's release with its own context-menu notification.
  bool trayVersion4_ = false;
  // Where the shell asks the icon's menu to show (the icon, when asked from the keyboard),
  // until the menu takes it.
  bool trayAnchored_ = false;
  int trayAnchorX_ = 0;
  int trayAnchorY_ = 0;
  std::string trayTip_;
  std::vector<OwnedFont> fonts_;  // made for this window's controls
  bool ownedByFramework_ = false;
  WindowHandle lastFocus_ = nullptr;  // the control that had the focus when it was deactivated
  std::function<void()> onGone_;      // open-once bookkeeping, after the native window is gone
  // Read and cleared on the user-interface thread only; workers just copy the pointer.
  std::shared_ptr<Window*> self_ = std::make_shared<Window*>(this);
};

}  // namespace varnock::ui
