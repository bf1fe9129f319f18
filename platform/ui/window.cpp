// Window: the native top-level window of a form, its controls, and the dispatch of their
// notifications to the handlers of the Control objects.
#include "platform/ui/window.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <map>
#include <optional>
#include <set>

#include "platform/base/gdi_owners.h"
#include "platform/ui/internal.h"
#include "platform/base/shell_calls.h"
#include "platform/base/wide.h"

namespace varnock::ui {

struct WindowAccess {
  static LRESULT handle(Window& w, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void gone(Window& w);
  static void attach(Window& w, HWND hwnd) { w.handle_ = hwnd; }

  // The parts of handle(). Each returns the message's result when it takes the message, and
  // nothing when the default handling follows.
  static std::optional<LRESULT> frameMessage(const Window& w, HWND hwnd, UINT message,
                                             WPARAM wParam, LPARAM lParam);
  static std::optional<LRESULT> activated(Window& w, HWND hwnd, WPARAM wParam);
  static std::optional<LRESULT> command(Window& w, WPARAM wParam, LPARAM lParam);
  static std::optional<LRESULT> notification(Window& w, LPARAM lParam);
  static std::optional<LRESULT> controlColour(Window& w, WPARAM wParam, LPARAM lParam);
  static void filesDropped(Window& w, HDROP drop);
  static void destroyed(Window& w, HWND hwnd);
};

namespace {

// Calls a handler through a copy, so that a handler that replaces itself or closes the
// window does not pull its own code from under it.
template <typename F, typename... Args>
void fire(const F& handler, Args... args) {
  if (!handler) return;
  F call = handler;
  call(args...);
}

BOOL CALLBACK noteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

bool fontInstalled(const std::wstring& face) {
  static std::map<std::wstring, bool> known;
  auto it = known.find(face);
  if (it != known.end()) return it->second;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  const WindowDc screen(nullptr);
  EnumFontFamiliesExW(screen.get(), &wanted, noteFontFound, reinterpret_cast<LPARAM>(&found), 0);
  known.emplace(face, found);
  return found;
}

// The face a form asks for when it is installed; otherwise the first installed face that holds
// both Chinese and Latin letters. (A missing face is otherwise replaced by whatever font has
// the character set, which may lack Latin letters: "说明.txt" would show boxes.)
std::wstring usableFace(const std::wstring& wanted) {
  if (fontInstalled(wanted)) return wanted;
  static const wchar_t* const fallbacks[] = {L"宋体",
                                             L"SimSun",
                                             L"微软雅黑",
                                             L"Microsoft YaHei",
                                             L"黑体",
                                             L"SimHei",
                                             L"WenQuanYi Micro Hei",
                                             L"Noto Sans CJK SC",
                                             L"Source Han Sans SC"};
  for (const wchar_t* face : fallbacks) {
    if (fontInstalled(face)) return face;
  }
  return wanted;
}

HFONT makeFont(const std::string& name, int height, bool bold) {
  const std::wstring face =
      usableFace(toWide(name.empty() ? std::string_view("宋体") : std::string_view(name)));
  return CreateFontW(-(height > 0 ? height : 12), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

bool registerWindowClass(const std::wstring& className) {
  static std::set<std::wstring> registered;
  if (registered.count(className)) return true;
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
  if (!detail::registerWindowClass(className.c_str(), detail::topWindowProc, IDC_ARROW, icon,
                                   reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)))
    return false;
  registered.insert(className);
  return true;
}

// A borderless always-on-top panel never takes the focus from the program the user works in,
// neither when it appears nor when it is clicked. (Under wine this also keeps the window
// manager from managing it: a managed window is kept from leaving the screen, and docking
// moves the panel above the top edge.)
bool isPanel(const WindowSpec& shape) {
  return shape.frame == Frame::None && (shape.flags & kTopmost);
}

// A click on a control of a panel (a button, a list) gives the control the focus, which would
// activate the panel and, under wine, take the X input focus from the program in front, whose
// window then loses the keyboard. Unless the panel is the foreground window (the keyboard was
// given to it), its controls do not take the focus: clicks on them still act.
LRESULT CALLBACK keepFocusOffPanels(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_SETFOCUS && wParam) {
    HWND root = GetAncestor(reinterpret_cast<HWND>(wParam), GA_ROOT);
    const Window* window = Window::fromHandle(root);
    if (window && isPanel(window->form().window) && GetForegroundWindow() != root) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The hook of the user-interface thread lives while any panel does.
void countPanel(int change) {
  static HHOOK hook = nullptr;
  static int panels = 0;
  panels += change;
  if (panels > 0 && !hook) {
    hook = SetWindowsHookExW(WH_CBT, keepFocusOffPanels, nullptr, GetCurrentThreadId());
  } else if (panels == 0 && hook) {
    UnhookWindowsHookEx(hook);
    hook = nullptr;
  }
}

// Sent to every top-level window when the shell's taskbar is made anew: its icons are gone.
UINT taskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

std::optional<TrayAction> trayAction(LPARAM lParam, bool version4) {
  switch (LOWORD(lParam)) {
    case WM_LBUTTONUP:
      return TrayAction::Click;
    case WM_LBUTTONDBLCLK:
    // Enter or Space on the icon, reached from the keyboard, opens it as a double-click does.
    case NIN_KEYSELECT:
      return TrayAction::DoubleClick;
    case WM_RBUTTONUP:
      // Under version 4 the shell follows it with WM_CONTEXTMENU: one menu, not two.
      if (version4) return std::nullopt;
      return TrayAction::Menu;
    case WM_CONTEXTMENU:
      return TrayAction::Menu;
    default:
      return std::nullopt;
  }
}

}  // namespace

Window::Window(const Form& form) : form_(form) {
  controls_.reserve(form.controls.size());
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    controls_.push_back(std::make_unique<Control>(*this, static_cast<int>(i)));
    byName_.emplace(form.controls[i].name, static_cast<int>(i));
  }
  inert_ = std::make_unique<Control>(*this, -1);
}

Window::~Window() {
  *self_ = nullptr;
  // Handlers may capture parts of a derived object that is already gone.
  onCreated = nullptr;
  onDestroy = nullptr;
  onSized = nullptr;
  onHotKey = nullptr;
  onTrayAction = nullptr;
  if (handle_) DestroyWindow(handle_);
}

bool Window::create() {
  if (handle_) return false;
  const WindowSpec& shape = form_.window;
  const std::wstring className = std::wstring(detail::kWindowClassPrefix) + toWide(shape.key);
  if (!registerWindowClass(className)) return false;

  DWORD style = WS_CLIPSIBLINGS;
  switch (shape.frame) {
    case Frame::None:
      style |= WS_POPUP;
      break;
    case Frame::Fixed:
      style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
      break;
    case Frame::Resizable:
      style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME;
      break;
  }
  const DWORD exStyle = (shape.flags & kTopmost) ? WS_EX_TOPMOST : 0;
  int x = 0;
  int y = 0;
  if (shape.flags & kCentred) {
    x = (GetSystemMetrics(SM_CXSCREEN) - shape.width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - shape.height) / 2;
  } else if (shape.frame != Frame::None) {
    x = CW_USEDEFAULT;
    y = CW_USEDEFAULT;
  }
  HWND hwnd =
      CreateWindowExW(exStyle, className.c_str(), toWide(shape.title).c_str(), style, x, y,
                      shape.width, shape.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!hwnd) return false;
  if (isPanel(shape)) countPanel(1);

  HFONT defaultFont = makeFont({}, 0, false);
  fonts_.emplace_back(defaultFont);
  for (auto& control : controls_) {
    const ControlRow& row = control->row();
    HWND parent = hwnd;
    if (!row.parent.name.empty()) {
      auto found = byName_.find(row.parent.name);
      if (found != byName_.end()) {
        Control& container = *controls_[static_cast<std::size_t>(found->second)];
        if (row.parent.page >= 0) {
          if (static_cast<std::size_t>(row.parent.page) < container.pages_.size()) {
            parent = container.pages_[static_cast<std::size_t>(row.parent.page)];
          }
        } else if (container.handle_) {
          parent = container.handle_;
        }
      }
    }
    HFONT font = defaultFont;
    if (!row.style.fontName.empty() || row.style.fontHeight > 0 || row.style.bold) {
      font = makeFont(row.style.fontName, row.style.fontHeight, row.style.bold);
      fonts_.emplace_back(font);
    }
    control->font_ = font;
    control->textColor_ = row.style.textColor;
    control->handle_ = detail::createControlWindow(*this, *control, parent, font);
  }
  fire(onMade);
  if (!handle_) return true;  // closed by its own handler
  ShowWindow(hwnd, isPanel(shape) ? SW_SHOWNOACTIVATE : SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  fire(onCreated);
  return true;
}

void Window::destroy() {
  if (handle_) DestroyWindow(handle_);
}

Control& Window::control(std::string_view name) {
  auto found = byName_.find(name);
  if (found == byName_.end()) {
    detail::reportUnknownControl(form_.window.key, name);
    return *inert_;
  }
  return *controls_[static_cast<std::size_t>(found->second)];
}

Control* Window::controlById(int id) {
  const int row = id - kFirstControlId;
  if (row < 0 || static_cast<std::size_t>(row) >= controls_.size()) return nullptr;
  return controls_[static_cast<std::size_t>(row)].get();
}

int Window::left() const {
  RECT r{};
  if (handle_) GetWindowRect(handle_, &r);
  return r.left;
}
int Window::top() const {
  RECT r{};
  if (handle_) GetWindowRect(handle_, &r);
  return r.top;
}
int Window::width() const {
  RECT r{};
  if (handle_) GetWindowRect(handle_, &r);
  return r.right - r.left;
}
int Window::height() const {
  RECT r{};
  if (handle_) GetWindowRect(handle_, &r);
  return r.bottom - r.top;
}

void Window::moveTo(int left, int top) {
  if (handle_) {
    SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Window::setTitle(std::string_view title) {
  if (handle_) SetWindowTextW(handle_, toWide(title).c_str());
}

std::string Window::title() const {
  if (!handle_) return {};
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
  return fromWide(text);
}

bool Window::visible() const { return handle_ && IsWindowVisible(handle_); }

void Window::setVisible(bool visible) {
  if (!handle_) return;
  ShowWindow(handle_, !visible ? SW_HIDE : isPanel(form_.window) ? SW_SHOWNA : SW_SHOW);
}

WindowState Window::state() const {
  return handle_ && IsIconic(handle_) ? WindowState::Minimised : WindowState::Normal;
}

void Window::setState(WindowState state) {
  if (!handle_) return;
  if (state == WindowState::Minimised) {
    // SW_MINIMIZE would activate the next window, taking the foreground from the program the
    // user works in, when the panel never had it.
    ShowWindow(handle_, isPanel(form_.window) ? SW_SHOWMINNOACTIVE : SW_MINIMIZE);
  } else if (IsIconic(handle_)) {
    // A panel comes back to its place without taking the focus.
    ShowWindow(handle_, isPanel(form_.window) ? SW_SHOWNOACTIVATE : SW_RESTORE);
  }
}

void Window::setTopmost(bool topmost) {
  if (handle_) {
    SetWindowPos(handle_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

bool Window::topmost() const {
  return handle_ && (GetWindowLongPtrW(handle_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void Window::restoreOrActivate() {
  if (!handle_) return;
  if (IsIconic(handle_)) {
    ShowWindow(handle_, SW_RESTORE);
    return;
  }
  if (!IsWindowVisible(handle_)) ShowWindow(handle_, SW_SHOW);
  SetForegroundWindow(handle_);
  BringWindowToTop(handle_);
}

void Window::activate() {
  if (!handle_) return;
  // Shown and restored without activating first: activation comes from the foreground call
  // alone, so that a panel is never shown through the window manager's activation either.
  if (IsIconic(handle_)) ShowWindow(handle_, SW_SHOWNOACTIVATE);
  if (!IsWindowVisible(handle_)) ShowWindow(handle_, SW_SHOWNA);
  SetForegroundWindow(handle_);
}

bool Window::inForeground() const { return handle_ && GetForegroundWindow() == handle_; }

int Window::registerHotKey(unsigned virtualKey, unsigned modifiers) {
  static int nextId = 1;
  if (!handle_) return 0;
  const int id = nextId;
  if (!RegisterHotKey(handle_, id, modifiers, virtualKey)) return 0;
  nextId = nextId >= 0xBFFF ? 1 : nextId + 1;
  hotKeys_.push_back(id);
  return id;
}

void Window::unregisterHotKey(int id) {
  for (auto it = hotKeys_.begin(); it != hotKeys_.end(); ++it) {
    if (*it == id) {
      UnregisterHotKey(handle_, id);
      hotKeys_.erase(it);
      return;
    }
  }
}

bool Window::addTrayIcon(std::string_view tip, unsigned id) {
  if (!handle_ || id == 0) return false;
  removeTrayIcon();
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = handle_;
  data.uID = id;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = detail::kTrayMessage;
  data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  if (!data.hIcon) data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  // The tip is cut to 62 bytes, never inside a double-byte character.
  std::size_t cut = 0;
  while (cut < tip.size()) {
    const std::size_t step =
        (static_cast<unsigned char>(tip[cut]) >= 0x81 && cut + 1 < tip.size()) ? 2 : 1;
    if (cut + step > 62) break;
    cut += step;
  }
  const std::wstring wideTip = toWide(tip.substr(0, cut));
  wideTip.copy(data.szTip, std::size(data.szTip) - 1);
  if (!shell::Shell_NotifyIconW(NIM_ADD, &data)) return false;
  data.uVersion = NOTIFYICON_VERSION_4;
  trayVersion4_ = shell::Shell_NotifyIconW(NIM_SETVERSION, &data) != FALSE;
  trayId_ = id;
  trayTip_ = std::string(tip);
  return true;
}

void Window::removeTrayIcon() {
  if (!trayId_) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = handle_;
  data.uID = trayId_;
  shell::Shell_NotifyIconW(NIM_DELETE, &data);
  trayId_ = 0;
}

Window* Window::fromHandle(WindowHandle handle) {
  if (!handle) return nullptr;
  wchar_t name[64] = {};
  GetClassNameW(handle, name, 64);
  if (wcsncmp(name, detail::kWindowClassPrefix, wcslen(detail::kWindowClassPrefix)) != 0)
    return nullptr;
  return reinterpret_cast<Window*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
}

void WindowAccess::gone(Window& w) {
  w.handle_ = nullptr;
  for (auto& control : w.controls_) {
    control->handle_ = nullptr;
    control->tipWindow_ = nullptr;
    control->pages_.clear();
  }
  w.hotKeys_.clear();
  w.trayId_ = 0;
  w.lastFocus_ = nullptr;
  if (w.onGone_) {
    auto gone = std::move(w.onGone_);
    w.onGone_ = nullptr;
    gone();
  }
  *w.self_ = nullptr;
  // A handler of this window may still be on the stack, below a nested message loop.
  if (w.ownedByFramework_) detail::deleteWhenIdle(&w);
}

std::optional<LRESULT> WindowAccess::frameMessage(const Window& w, HWND hwnd, UINT message,
                                                  WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      if (isPanel(w.form_.window)) return MA_NOACTIVATE;
      break;
    case WM_NCLBUTTONDOWN:
      // Dragging a panel by its surface moves it without bringing it to the foreground, which
      // the default handling of a title-bar click would do.
      if (wParam == HTCAPTION && isPanel(w.form_.window)) {
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        return 0;
      }
      break;
    case WM_NCHITTEST: {
      const LRESULT hit = DefWindowProcW(hwnd, message, wParam, lParam);
      if (w.form_.window.frame == Frame::None && hit == HTCLIENT) return HTCAPTION;
      return hit;
    }
    default:
      break;
  }
  return std::nullopt;
}

std::optional<LRESULT> WindowAccess::command(Window& w, WPARAM wParam, LPARAM lParam) {
  if (!lParam) return std::nullopt;
  Control* c = w.controlById(LOWORD(wParam));
  if (!c) return std::nullopt;
  const WORD code = HIWORD(wParam);
  switch (c->kind()) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
      if (code == BN_CLICKED) fire(c->onClicked);
      break;
    case ControlKind::RadioButton:
      if (code == BN_CLICKED) {
        c->setChecked(true);
        fire(c->onClicked);
      }
      break;
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
      if (code == STN_CLICKED) fire(c->onClicked);
      break;
    case ControlKind::Edit:
    case ControlKind::MultiLineEdit:
      if (code == EN_CHANGE) fire(c->onChanged);
      if (code == EN_SETFOCUS) fire(c->onFocus);
      break;
    case ControlKind::ComboBox:
      if (code == CBN_SELCHANGE) fire(c->onChanged);
      break;
    case ControlKind::FileListBox:
      if (code == LBN_DBLCLK) fire(c->onDoubleClick);
      if (code == LBN_SELCHANGE) fire(c->onChanged);
      break;
    case ControlKind::RollDownMenu:
      if (code == detail::kRollMenuChosen) {
        fire(c->onItemChosen, c->currentGroup(), c->currentItem());
      }
      break;
    default:
      break;
  }
  return 0;
}

std::optional<LRESULT> WindowAccess::notification(Window& w, LPARAM lParam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  Control* c = w.controlById(static_cast<int>(header->idFrom));
  if (!c) return std::nullopt;
  if (c->kind() == ControlKind::TabControl && header->code == TCN_SELCHANGE) {
    const int page = c->currentPage();
    c->setCurrentPage(page);  // shows the page's panel
    fire(c->onPageChanged, page);
    return 0;
  }
  if (c->kind() == ControlKind::ListView) {
    if (header->code == LVN_GETDISPINFOW) c->showCell(reinterpret_cast<void*>(lParam));
    if (header->code == NM_DBLCLK) fire(c->onDoubleClick);
    if (header->code == LVN_ITEMCHANGED) {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
      if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) fire(c->onChanged);
    }
    return 0;
  }
  return std::nullopt;
}

std::optional<LRESULT> WindowAccess::controlColour(Window& w, WPARAM wParam, LPARAM lParam) {
  Control* c = w.controlById(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
  if (!c) return std::nullopt;
  HDC dc = reinterpret_cast<HDC>(wParam);
  const COLORREF text = c->textColor_ == kNoColor ? GetSysColor(COLOR_WINDOWTEXT) : c->textColor_;
  if (c->kind() == ControlKind::TransparentLabel) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
  }
  if (c->textColor_ != kNoColor) {
    SetTextColor(dc, text);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return std::nullopt;
}

void WindowAccess::filesDropped(Window& w, HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = shell::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(static_cast<std::size_t>(shell::DragQueryFileW(drop, i, nullptr, 0)) + 1,
                      L'\0');
    path.resize(shell::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    paths.push_back(fromWide(path));
  }
  shell::DragFinish(drop);
  for (auto& control : w.controls_) {
    if (control->kind() == ControlKind::DropTarget) {
      fire(control->onDropFiles, std::cref(paths));
      break;
    }
  }
}

std::optional<LRESULT> WindowAccess::activated(Window& w, HWND hwnd, WPARAM wParam) {
  // As a dialog box does, the window gives the focus back to the control that had it.
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    w.lastFocus_ = IsChild(hwnd, focus) ? focus : nullptr;
  } else if (!HIWORD(wParam) && w.lastFocus_ && IsChild(hwnd, w.lastFocus_)) {
    SetFocus(w.lastFocus_);
    return 0;
  }
  return std::nullopt;
}

void WindowAccess::destroyed(Window& w, HWND hwnd) {
  fire(w.onDestroy);
  if (isPanel(w.form_.window)) countPanel(-1);
  for (int id : w.hotKeys_) UnregisterHotKey(hwnd, id);
  w.hotKeys_.clear();
  w.removeTrayIcon();
  for (auto& control : w.controls_) {
    if (control->kind() == ControlKind::Timer) {
      KillTimer(hwnd, static_cast<UINT_PTR>(control->id()));
    }
  }
}

LRESULT WindowAccess::handle(Window& w, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == taskbarCreatedMessage() && w.trayId_) {
    const unsigned id = w.trayId_;
    const std::string tip = w.trayTip_;
    w.trayId_ = 0;  // the old icon went with the old taskbar
    w.addTrayIcon(tip, id);
    return 0;
  }
  std::optional<LRESULT> result;
  switch (message) {
    case WM_MOUSEACTIVATE:
    case WM_NCLBUTTONDOWN:
    case WM_NCHITTEST:
      result = frameMessage(w, hwnd, message, wParam, lParam);
      break;
    case WM_ACTIVATE:
      result = activated(w, hwnd, wParam);
      break;
    case WM_COMMAND:
      result = command(w, wParam, lParam);
      break;
    case WM_NOTIFY:
      result = notification(w, lParam);
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      result = controlColour(w, wParam, lParam);
      break;
    case WM_TIMER: {
      Control* c = w.controlById(static_cast<int>(wParam));
      if (c && c->kind() == ControlKind::Timer) {
        fire(c->onTick);
        result = 0;
      }
      break;
    }
    case WM_DROPFILES:
      filesDropped(w, reinterpret_cast<HDROP>(wParam));
      result = 0;
      break;
    case WM_HOTKEY:
      fire(w.onHotKey, static_cast<int>(wParam));
      result = 0;
      break;
    case detail::kTrayMessage:
      if (w.trayVersion4_ && LOWORD(lParam) == WM_CONTEXTMENU) {
        w.trayAnchored_ = true;
        w.trayAnchorX_ = static_cast<short>(LOWORD(wParam));
        w.trayAnchorY_ = static_cast<short>(HIWORD(wParam));
      }
      if (const auto action = trayAction(lParam, w.trayVersion4_)) fire(w.onTrayAction, *action);
      w.trayAnchored_ = false;
      result = 0;
      break;
    case WM_SIZE:
      fire(w.onSized);
      result = 0;
      break;
    case WM_CLOSE:
      if (w.onCloseQuery && !w.onCloseQuery()) result = 0;
      break;
    case WM_DESTROY:
      destroyed(w, hwnd);
      result = 0;
      break;
    default:
      break;
  }
  return result ? *result : DefWindowProcW(hwnd, message, wParam, lParam);
}

void deleteFont(FontHandle font) { deleteGdiObject(font); }

namespace detail {

LRESULT CALLBACK topWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = nullptr;
  if (message == WM_NCCREATE) {
    window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    if (window) WindowAccess::attach(*window, hwnd);
  } else {
    window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
  DispatchScope scope;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    WindowAccess::gone(*window);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return WindowAccess::handle(*window, hwnd, message, wParam, lParam);
}

}  // namespace detail
}  // namespace varnock::ui
