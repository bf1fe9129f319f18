/*
 * Drives the real program from outside, as a user would, for tests under wine. Programs are
 * started as child processes, their windows are found by class, title or control id, and mouse and
 * keyboard input is injected system-wide. Everything rests on polling with `waitUntil`, and on
 * `inputHandled`, which holds the caller back until the target thread has worked off its queue.
 * The sample service and the X queries run through the host's shell, which gives no process to
 * wait on, so files on wine's Z: drive tell when they are ready or done. A full run goes from
 * service to launcher to placed toolbar, in that order.
 */
#include "tests/e2e/harness.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "forms/launcher_form.h"
#include "platform/base/wide.h"
#include "platform/ui/roll_menu_layout.h"
#include "text/codepage.h"

namespace varnock::e2e {

namespace fs = std::filesystem;

// Relies on wine's Z: drive being the host's root, so the path must be absolute: "/tmp/a" becomes
// "Z:\tmp\a".
std::wstring windowsPath(std::string_view unixPath) {
  std::wstring path = L"Z:" + toWide(unixPath);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// The reverse of `windowsPath`. Searching backwards from position 0 finds "Z:" only at the very
// start; a path without it keeps all its characters and only has its backslashes turned.
std::string hostPath(const std::wstring& windowsPath) {
  std::string path = fromWide(windowsPath.substr(windowsPath.rfind(L"Z:", 0) == 0 ? 2 : 0));
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Whatever is under `root` is deleted first, so it must be a folder of the test's own. A failure
// to create the folder or copy the program throws, while the asset folders are copied with errors
// ignored, so a missing one goes unnoticed here.
ProgramFolder makeProgramFolder(const std::wstring& root, const std::wstring& program,
                                const std::wstring& releaseAssets) {
  std::error_code ignored;
  fs::remove_all(root, ignored);
  fs::create_directories(root);
  fs::copy_file(program, fs::path(root) / L"Varnock.exe", fs::copy_options::overwrite_existing);
  for (const wchar_t* sub : {L"exe", L"TJ", L"pz"}) {
    fs::copy(fs::path(releaseAssets) / sub, fs::path(root) / sub, fs::copy_options::recursive,
             ignored);
  }
  return {root};
}

RunningProgram::RunningProgram(const std::wstring& exe) {
  // CreateProcessW may write into its command line, hence a buffer of our own; the quotes keep a
  // path with spaces together as one argument.
  std::wstring commandLine = L"\"" + exe + L"\"";
  // The program starts with its own folder as the current one, so relative paths resolve there and
  // not in the test's folder.
  const std::wstring folder = fs::path(exe).parent_path().wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     folder.c_str(), &startup, &info)) {
    CloseHandle(info.hThread);
    // The process handle is kept until the destructor; while it is open, the system does not give
    // the process id to another process, so searches by `id_` stay unambiguous.
    process_ = info.hProcess;
    id_ = info.dwProcessId;
  }
}

RunningProgram::~RunningProgram() {
  if (!process_) return;
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    // A program still running is ended with exit code 99. TerminateProcess only starts the ending,
    // so the wait lets it finish before the next test reuses files or windows.
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
}

// STILL_ACTIVE stands for a program that did not start or did not end in time; a real exit code of
// 259 would look the same.
DWORD RunningProgram::waitForExit(DWORD milliseconds) {
  if (!process_ || WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0)
    return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_, &code);
  return code;
}

namespace {

// Carries the question into the EnumWindows callback and the answers out, passed as a pointer in
// the LPARAM.
struct WindowSearch {
  DWORD process;
  std::wstring className;
  std::vector<HWND> found;
};

BOOL CALLBACK collectWindow(HWND hwnd, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  wchar_t name[128] = {};
  GetClassNameW(hwnd, name, 128);
  if (owner == search->process && search->className == name) search->found.push_back(hwnd);
  return TRUE;
}

// A form's window class is "Varnock." plus its key, so "LauncherWindow" is looked up as
// "Varnock.LauncherWindow". Hidden windows are included.
std::vector<HWND> windowsOf(DWORD process, std::string_view formKey) {
  WindowSearch search{process, L"Varnock." + toWide(formKey), {}};
  EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

// Only visible windows count. If several are visible, the last one enumerated is returned; on
// timeout the result is null.
HWND RunningProgram::waitForWindow(std::string_view formKey, DWORD milliseconds) const {
  HWND found = nullptr;
  waitUntil(
      [&] {
        for (HWND hwnd : windowsOf(id_, formKey)) {
          if (IsWindowVisible(hwnd)) found = hwnd;
        }
        return found != nullptr;
      },
      milliseconds);
  return found;
}

// Counts hidden windows too, unlike `waitForWindow`, so a form that is only hidden still counts as
// existing.
int RunningProgram::countWindows(std::string_view formKey) const {
  return static_cast<int>(windowsOf(id_, formKey).size());
}

namespace {
struct ControlSearch {
  int id;
  HWND found;
};
BOOL CALLBACK matchControl(HWND hwnd, LPARAM parameter) {
  auto* s = reinterpret_cast<ControlSearch*>(parameter);
  // Returning TRUE goes on to the next window and FALSE stops, so the first match wins.
  // EnumChildWindows also descends into nested children.
  if (GetDlgCtrlID(hwnd) != s->id) return TRUE;
  s->found = hwnd;
  return FALSE;
}
}  // namespace

HWND findControl(HWND top, const ui::Form& form, std::string_view name) {
  ControlSearch search{form.controlId(name), nullptr};
  // Id 0 is taken as no such control; searching for it would match any child created without an
  // id.
  if (!search.id) return nullptr;
  EnumChildWindows(top, matchControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The message is sent directly because GetWindowText does not fetch the text of another process's
// control. A hung window costs at most 3 seconds and gives an empty string; longer texts are cut
// at 4095 characters.
std::string text(HWND window) {
  wchar_t buffer[4096] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                      3000, &length);
  return fromWide(std::wstring_view(buffer, length));
}

RECT listViewRowRect(HWND list, DWORD processId, int row) {
  // The message carries a pointer, so the rectangle goes through memory of the list's process.
  RECT place{LVIR_BOUNDS, 0, 0, 0};
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return {};
  void* remote = VirtualAllocEx(process, nullptr, sizeof place, MEM_COMMIT, PAGE_READWRITE);
  // On the way in, the rectangle's `left` says which part of the row is wanted; on the way out the
  // list has overwritten it with the bounds in its client coordinates. A failed step gives an
  // empty rectangle.
  if (remote && WriteProcessMemory(process, remote, &place, sizeof place, nullptr) &&
      SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(remote))) {
    ReadProcessMemory(process, remote, &place, sizeof place, nullptr);
  } else {
    place = {};
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return place;
}

// LB_GETTEXT is a system message whose buffer is carried across processes, so no remote memory is
// needed here. An error count of -1 skips the loop, and a failed item becomes an empty string,
// which keeps the later indexes right.
std::vector<std::string> listBoxItems(HWND listBox) {
  std::vector<std::string> items;
  const LRESULT count = SendMessageW(listBox, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t buffer[1024] = {};
    const LRESULT length =
        SendMessageW(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    items.push_back(
        fromWide(std::wstring_view(buffer, length > 0 ? static_cast<std::size_t>(length) : 0)));
  }
  return items;
}

RECT screenRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

namespace {
// Mouse input carries its absolute place: a separate SetCursorPos may still be on its way
// through the X server when the button event is handled.
void sendMouse(DWORD flags, int x, int y) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute mouse input runs from 0 to 65535 across the primary screen; adding half the width
  // rounds the place so that it maps back to the same pixel. With a width of 1920, x = 960 gives
  // 62914560 / 1919 = 32785, and x = 1919 gives 65535.
  input.mi.dx = static_cast<LONG>((x * 65535LL + GetSystemMetrics(SM_CXSCREEN) / 2) /
                                  (GetSystemMetrics(SM_CXSCREEN) - 1));
  input.mi.dy = static_cast<LONG>((y * 65535LL + GetSystemMetrics(SM_CYSCREEN) / 2) /
                                  (GetSystemMetrics(SM_CYSCREEN) - 1));
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}
}  // namespace

bool inputHandled(HWND window) {
  // A sent message is handled when its thread next asks for a message, before the input already
  // in its queue; a second one is handled only once that input has been dispatched.
  for (int i = 0; i < 2; ++i) {
    DWORD_PTR ignored = 0;
    // False means the window is gone or did not answer within 10 seconds; with two rounds the call
    // can take up to 20.
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored)) return false;
  }
  return true;
}

namespace {
// The input at a point goes to the window there (or the one that holds the mouse capture, a
// window of the same thread).
void waitForInputAt(int x, int y) {
  // The result is dropped, so a window that the input itself closed does not count as a failure.
  if (HWND target = WindowFromPoint(POINT{x, y})) inputHandled(target);
}
}  // namespace

// Goes on after a second even if the pointer is not reported at the place; callers that need
// certainty check what lies under the point first.
void moveMouse(int x, int y) {
  SetCursorPos(x, y);
  sendMouse(0, x, y);
  waitUntil(
      [&] {
        POINT at{};
        GetCursorPos(&at);
        return at.x == x && at.y == y;
      },
      1000);
  waitForInputAt(x, y);
}

// Each event is handled before the next is sent. The window at the point is looked up anew each
// time, as the press may have brought up another one.
void click(int x, int y, bool right) {
  moveMouse(x, y);
  sendMouse(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN, x, y);
  waitForInputAt(x, y);
  sendMouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP, x, y);
  waitForInputAt(x, y);
}

// The pointer is not moved between the two clicks. The system makes a double click of them only if
// the second press comes within its double-click time, so a slow window can turn this into two
// single clicks.
void doubleClick(int x, int y) {
  moveMouse(x, y);
  for (int i = 0; i < 2; ++i) {
    sendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
    waitForInputAt(x, y);
    sendMouse(MOUSEEVENTF_LEFTUP, x, y);
    waitForInputAt(x, y);
  }
}

// Takes the middle of the whole window without asking whether it is covered or clipped;
// `clickControl` does ask.
void clickCentre(HWND window) {
  const RECT r = screenRect(window);
  click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

namespace {

// The part of a control on the screen that its parents leave visible, in screen coordinates.
RECT visiblePart(HWND control) {
  // Starts from the whole control and cuts it with the client area of each parent in turn: a
  // control from x = 0 to 100 in a parent whose client area ends at 60 keeps 0 to 60. Once empty
  // it stays empty. Siblings lying on top are not considered; `reaches` finds those.
  RECT visible = screenRect(control);
  for (HWND up = GetParent(control); up; up = GetParent(up)) {
    RECT client;
    GetClientRect(up, &client);
    MapWindowPoints(up, nullptr, reinterpret_cast<POINT*>(&client), 2);
    IntersectRect(&visible, &visible, &client);
  }
  return visible;
}

std::string windowName(HWND window) {
  if (!window) return "no window";
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  // The parts are joined in GBK, as `fromWide` gives them, and converted to UTF-8 in one go for
  // the test's messages.
  return gbkToUtf8(fromWide(className) + " \"" + text(window) + "\"") + " (id " +
         std::to_string(GetDlgCtrlID(window)) + ")";
}

// Empty when the pointer at this screen point reaches the control (or a part of it).
std::string reaches(HWND control, POINT at) {
  const RECT visible = visiblePart(control);
  if (!PtInRect(&visible, at)) return "the point lies outside what shows of " + windowName(control);
  HWND hit = WindowFromPoint(at);
  // A child of the control counts as the control, as with the edit field inside a combo box.
  if (hit == control || IsChild(control, hit)) return {};
  return "the pointer at " + std::to_string(at.x) + "," + std::to_string(at.y) + " reaches " +
         windowName(hit) + ", not " + windowName(control);
}

}  // namespace

// Takes client coordinates and returns an empty string once the click is sent, otherwise why the
// point could not be reached. The point is converted to the screen once, before the wait, so the
// window must already be in its final place.
std::string clickControlAt(HWND control, POINT at, bool twice) {
  ClientToScreen(control, &at);
  // As a user waits for what the last click brings up, for a moment.
  std::string why;
  waitUntil(
      [&] {
        why = IsWindowVisible(control) ? reaches(control, at)
                                       : windowName(control) + " is not visible";
        return why.empty();
      },
      2000);
  if (!why.empty()) return why;
  if (twice) {
    doubleClick(at.x, at.y);
  } else {
    click(at.x, at.y);
  }
  return {};
}

namespace {
// The middle of what of a control shows, in its client coordinates, once something of it shows.
bool visibleMiddle(HWND control, POINT& middle) {
  RECT visible{};
  if (!waitUntil([&] { return !IsRectEmpty(&(visible = visiblePart(control))); }, 2000))
    return false;
  // The middle is found in screen coordinates and then converted, because `clickControlAt` expects
  // client coordinates.
  middle = {(visible.left + visible.right) / 2, (visible.top + visible.bottom) / 2};
  ScreenToClient(control, &middle);
  return true;
}
}  // namespace

// Aims at the middle of the visible part, so a half-hidden control can still be clicked. A null
// control ends after 2 seconds as "no window shows nothing".
std::string clickControl(HWND control) {
  POINT middle{};
  if (!visibleMiddle(control, middle)) return windowName(control) + " shows nothing";
  return clickControlAt(control, middle);
}

std::string doubleClickControl(HWND control) {
  POINT middle{};
  if (!visibleMiddle(control, middle)) return windowName(control) + " shows nothing";
  return clickControlAt(control, middle, true);
}

std::string chooseRollMenuItem(HWND menu, int group, int item) {
  RECT client;
  GetClientRect(menu, &client);
  ui::RollMenuLayout layout{{7, 1}, 0, client.bottom};
  std::string why = clickControlAt(menu, POINT{40, layout.header(group).top + 5});
  if (!why.empty()) return why;
  // The click on the header opens the group, so the layout must be told before it is asked for the
  // item's place; otherwise the item would be looked for where it stood with the former group
  // open.
  layout.openGroup = group;
  return clickControlAt(menu, POINT{40, layout.item(item).top + 5});
}

// GetFocus knows only the calling thread's windows, so the focus of the other process is read
// through its GUI thread's state.
HWND focusOf(HWND top) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

std::string focusedName(HWND top, const ui::Form& form) {
  // Control ids follow the order of the form's rows from `kFirstControlId` on, so the difference
  // is the row's index. Ids outside the table give "(none)".
  const int row = GetDlgCtrlID(focusOf(top)) - ui::kFirstControlId;
  return row >= 0 && row < static_cast<int>(form.controls.size())
             ? form.controls[static_cast<std::size_t>(row)].name
             : "(none)";
}

// Lists where the focus is after each Tab; the starting control is not included. If the focus does
// not move within 2 seconds, the same name is recorded again.
std::vector<std::string> tabThrough(HWND top, const ui::Form& form, int count, bool backwards) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    HWND before = focusOf(top);
    pressKey(VK_TAB,
             backwards ? std::initializer_list<WORD>{VK_SHIFT} : std::initializer_list<WORD>{});
    waitUntil([&] { return focusOf(top) != before; }, 2000);
    names.push_back(focusedName(top, form));
  }
  return names;
}

namespace {
// Keys of the cursor block, which a keyboard sends as extended keys (else they are the number
// pad's, which Num Lock turns into digits).
bool isExtendedKey(WORD virtualKey) {
  switch (virtualKey) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
      return true;
    default:
      return false;
  }
}

// `character` matters only with KEYEVENTF_UNICODE, where the virtual key must be 0; for ordinary
// keys it is passed as 0.
void sendKey(WORD virtualKey, wchar_t character, DWORD flags) {
  if (isExtendedKey(virtualKey)) flags |= KEYEVENTF_EXTENDEDKEY;
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = character;
  input.ki.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}
// The focused window's thread has handled the keys sent so far.
void waitForKeys() {
  // Keyboard input goes to the foreground window's thread, so that is the queue to wait for.
  if (HWND foreground = GetForegroundWindow()) inputHandled(foreground);
}
}  // namespace

void pressKey(WORD virtualKey, std::initializer_list<WORD> held) {
  for (WORD key : held) sendKey(key, 0, 0);
  sendKey(virtualKey, 0, 0);
  sendKey(virtualKey, 0, KEYEVENTF_KEYUP);
  // Held keys are released in reverse order, as fingers would: Ctrl, Shift, key, then Shift up,
  // Ctrl up.
  for (auto key = std::rbegin(held); key != std::rend(held); ++key) {
    sendKey(*key, 0, KEYEVENTF_KEYUP);
  }
  waitForKeys();
}

// Characters are sent as UTF-16 units and not as keys, so the text does not depend on the keyboard
// layout. Each one is handled before the next is sent.
void typeText(std::wstring_view text) {
  for (wchar_t c : text) {
    sendKey(0, c, KEYEVENTF_UNICODE);
    sendKey(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
    waitForKeys();
  }
}

// The condition is tested at least once, even with a time of 0. The clock is looked at only after
// a failed test, so a slow condition can overrun the limit by its own duration.
bool waitUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const ULONGLONG until = GetTickCount64() + milliseconds;
  while (!done()) {
    if (GetTickCount64() > until) return false;
    Sleep(20);  // the polling interval
  }
  return true;
}

namespace {
// What a host command prints, once it has ended within the time; empty otherwise.
std::string hostShellOutput(const std::string& commandLine, DWORD milliseconds) {
  static int serial = 0;
  // Process id and serial number keep the names apart between test programs running at once and
  // between calls, as in "shell-412-1".
  const std::string file = std::string(E2E_WORK_DIR) + "/shell-" +
                           std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
  std::error_code ignored;
  fs::create_directories(windowsPath(E2E_WORK_DIR), ignored);
  // Renamed into place once complete, so a half-written file is never read.
  if (!runHostShell("(" + commandLine + ") >'" + file + ".part' 2>&1; mv '" + file + ".part' '" +
                    file + "'")) {
    return {};
  }
  // The file's appearance is the only sign that the command has ended. After a timeout the command
  // runs on, and its file may still turn up unread.
  if (!waitUntil([&] { return fs::exists(windowsPath(file), ignored); }, milliseconds)) return {};
  std::string output = readFileBytes(windowsPath(file));
  fs::remove(windowsPath(file), ignored);
  return output;
}

// Blanks after the label are skipped: "X:  100" gives 100. INT_MIN for a missing label matches no
// window coordinate, so a failed query cannot pass for a place.
int numberAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? INT_MIN : std::atoi(text.c_str() + at + label.size());
}
}  // namespace

bool waitUntilShownInPlace(HWND window, DWORD milliseconds) {
  // Wine keeps the X window of a top-level window in this property.
  const auto xWindow =
      reinterpret_cast<std::uintptr_t>(GetPropW(window, L"__wine_x11_whole_window"));
  // Without an X window there is nothing to query, so this fails at once and does not wait for one
  // to come.
  if (!xWindow) return false;
  const std::string id = std::to_string(xWindow);
  const std::string query = "xwininfo -id " + id + "; xprop -id " + id + " WM_STATE _NET_WM_STATE";
  std::string info;
  const bool shown = waitUntil(
      [&] {
        // Asked afresh in each round, since the window manager may still be moving or mapping the
        // window. An empty answer lacks the "Map State" line and so counts as not shown.
        info = hostShellOutput(query, 5000);
        const POINT x{numberAfter(info, "Absolute upper-left X:"),
                      numberAfter(info, "Absolute upper-left Y:")};
        // A window with a caption (a message box) is framed by the window manager, and its X
        // window is then just the client area.
        const RECT r = screenRect(window);
        POINT client{0, 0};
        ClientToScreen(window, &client);
        const bool placed = (x.x == r.left && x.y == r.top) || (x.x == client.x && x.y == client.y);
        return info.find("Map State: IsViewable") != std::string::npos && placed &&
               info.find("window state: Iconic") == std::string::npos &&
               info.find("_NET_WM_STATE_HIDDEN") == std::string::npos;
      },
      milliseconds);
  if (!shown) std::fprintf(stderr, "X does not show the window in place:\n%s\n", info.c_str());
  // The window's thread has taken in what X told it meanwhile: wine reads X events whenever
  // the thread looks for messages.
  return shown && inputHandled(window);
}

namespace {
struct TitleSearch {
  const wchar_t* title;
  HWND found;
};
BOOL CALLBACK matchTitle(HWND hwnd, LPARAM parameter) {
  auto* s = reinterpret_cast<TitleSearch*>(parameter);
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  // Only an exact title of a visible window matches, whichever process it belongs to.
  if (!IsWindowVisible(hwnd) || wcscmp(text, s->title) != 0) return TRUE;
  s->found = hwnd;
  return FALSE;
}
}  // namespace

HWND findWindowTitled(const wchar_t* title) {
  TitleSearch search{title, nullptr};
  EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND findPopupMenu() {
  // "#32768" is the system's window class for popup menus. The search is not limited to one
  // process.
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu && IsWindowVisible(menu) ? menu : nullptr;
}

// The command is wrapped in double quotes, so it may contain single quotes but no double ones.
// True means only that the shell was started, not that the command succeeded.
bool runHostShell(const std::string& commandLine) {
  std::wstring command = L"Z:\\bin\\sh -c \"" + toWide(commandLine) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &info)) {
    return false;
  }
  // Wine starts a Unix program as no process of its own: it hands back no process handle, and
  // what it leaves in hThread is no handle but a stray number, which closed would close whatever
  // handle of this process bears it (a cached registry root, say). Nothing to wait on either.
  if (info.hProcess && info.dwProcessId) {
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  return true;
}

// A missing or unreadable file gives an empty string, just as an empty one does; the polling
// callers rely on that while a file has yet to appear.
std::string readFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFileBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ServiceProcess::ServiceProcess(const std::string& program, int port,
                               const std::string& contentFolder, const std::string& logFile)
    : logFile_(logFile), pidFile_(logFile + ".pid") {
  // Files left by an earlier run would satisfy the wait below at once, or name a process that is
  // long gone, so they are removed before the start.
  std::error_code ignored;
  fs::remove(windowsPath(logFile_), ignored);
  fs::remove(windowsPath(pidFile_), ignored);
  // `exec` puts the service in the place of the background shell, so `$!` is the service's own
  // process id and the later kill reaches the service itself.
  runHostShell("exec '" + program + "' --port " + std::to_string(port) + " --content '" +
               contentFolder + "' >'" + logFile_ + "' 2>&1 & echo $! >'" + pidFile_ + "'");
  serving_ = waitUntil(
      [&] {
        // The log alone is not enough: `stop` needs the process id, which the shell writes
        // independently of the service.
        return log().find("serving") != std::string::npos &&
               !readFileBytes(windowsPath(pidFile_)).empty();
      },
      10000);
}

ServiceProcess::~ServiceProcess() { stop(); }

void ServiceProcess::stop() {
  if (stopped_) return;
  // Set before anything else, so that the destructor does nothing after an explicit stop.
  stopped_ = true;
  if (readFileBytes(windowsPath(pidFile_)).empty()) return;
  runHostShell("kill $(cat '" + pidFile_ + "')");
  // Waits for the service's own word that it has ended, so a following service can take the port
  // and the log is complete.
  waitUntil([&] { return log().find("stopped") != std::string::npos; }, 10000);
}

std::string ServiceProcess::log() const { return readFileBytes(windowsPath(logFile_)); }

int ServiceProcess::requestsFor(std::string_view path) const {
  // The blanks on both sides make the path match as a whole: a count for "/a" does not include
  // "/a.html" or "/a?x=1".
  const std::string needle = " GET " + std::string(path) + " ";
  const std::string all = log();
  int count = 0;
  for (std::size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

std::unique_ptr<ServiceProcess> startSampleService(const std::string& logFile) {
  return std::make_unique<ServiceProcess>(SERVICE_PROGRAM, SERVICE_PORT, SAMPLE_CONTENT, logFile);
}

HWND enterToolbar(const RunningProgram& program) {
  HWND launcher = program.waitForWindow("LauncherWindow", 20000);
  if (!launcher) return nullptr;
  HWND enter = findControl(launcher, forms::launcherForm(), "按钮_进入");
  // The launcher exists while its creation (connection test, home page) still runs.
  if (!waitUntil(
          [&] {
            // The label starts out with this bare caption; any other text means that the launcher
            // has got past its start-up work.
            return text(findControl(launcher, forms::launcherForm(), "透明标签1")) != "当前版本：";
          },
          20000)) {
    return nullptr;
  }
  // The launcher takes clicks once X shows it in its place.
  if (!waitUntilShownInPlace(launcher) || !clickControl(enter).empty()) return nullptr;
  return program.waitForWindow("ToolbarWindow", 20000);
}

bool waitUntilPlaced(HWND toolbar) {
  // A worker of the toolbar hands it the move: on a busy machine that takes a while.
  const bool placed = waitUntil(
      [&] {
        const RECT r = screenRect(toolbar);
        // The start place is 300 pixels from the right edge and 1 from the top: 1620,1 on a screen
        // 1920 wide.
        return r.left == GetSystemMetrics(SM_CXSCREEN) - 300 && r.top == 1;
      },
      15000);
  if (!placed) {
    const RECT r = screenRect(toolbar);
    std::fprintf(stderr, "the toolbar is at %ld,%ld, not at its start place\n", r.left, r.top);
  }
  return placed && waitUntilShownInPlace(toolbar);
}

// Returns an empty string on success, otherwise the step that failed. The service must be up
// before the program, because the launcher loads its home page while it is being created.
std::string ProgramOnToolbar::start(const ProgramFolder& folder) {
  moveMouse(5, 900);  // away from where the toolbar goes
  service = startSampleService(hostPath(folder.root) + ".service.log");
  if (!service->serving()) return "the service did not start";
  program = std::make_unique<RunningProgram>(folder.exe());
  if (!program->started()) return "the program did not start";
  toolbar = enterToolbar(*program);
  if (!toolbar) return "no toolbar came" + noConnectionNote(*program);
  if (!waitUntilPlaced(toolbar)) return "the toolbar was not placed, or X does not show it there";
  return {};
}

namespace {
struct BoxSearch {
  DWORD process;
  const wchar_t* title;
  HWND found;
};
BOOL CALLBACK matchBox(HWND hwnd, LPARAM parameter) {
  auto* s = reinterpret_cast<BoxSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  wchar_t title[256] = {};
  GetWindowTextW(hwnd, title, 256);
  // "#32770" is the system's dialog class, which message boxes use. Process, class, visibility and
  // the exact title must all agree, so a box of another program is not taken.
  if (owner != s->process || wcscmp(name, L"#32770") != 0 || !IsWindowVisible(hwnd) ||
      wcscmp(title, s->title) != 0) {
    return TRUE;
  }
  s->found = hwnd;
  return FALSE;
}
}  // namespace

HWND findMessageBox(DWORD process, const wchar_t* title) {
  BoxSearch search{process, title, nullptr};
  EnumWindows(matchBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Null means that no box came. A box whose text was still empty when the time ran out is returned
// all the same.
HWND waitForMessageBox(DWORD process, const wchar_t* title, DWORD milliseconds) {
  HWND box = nullptr;
  // Found by its title as soon as it exists; its text comes a moment later.
  waitUntil(
      [&] {
        box = findMessageBox(process, title);
        return box && !messageBoxText(box).empty();
      },
      milliseconds);
  return box;
}

// 0xFFFF is the id that message boxes give their text, -1 in 16 bits.
std::string messageBoxText(HWND box) { return text(GetDlgItem(box, 0xFFFF)); }

void pressMessageBoxButton(HWND box, int buttonId) {
  // Posts the command the button itself would send, without mouse or focus. It returns before the
  // box has closed; callers that depend on that must wait for it.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, buttonId)));
}

// Uses the real pointer, so the box must be on the screen first. True only once the box is
// destroyed or hidden.
bool clickMessageBoxButton(HWND box, int buttonId) {
  HWND button = GetDlgItem(box, buttonId);
  if (!button || !waitUntilShownInPlace(box)) return false;
  clickCentre(button);
  return waitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

std::string noConnectionNote(const RunningProgram& program) {
  HWND box = findMessageBox(program.id(), L"信息：");
  if (!box || messageBoxText(box) != "未连接网络或网络不稳定，即将关闭！") return {};
  return "; the launcher shows its no-connection box: wine reports offline unless a network "
         "interface other than loopback is up with a default route through a gateway (a "
         "network namespace with only loopback has none)";
}

// Copies from the screen and not from the window, so anything lying over it is captured too.
// Pixels come row by row from the top: (x, y) is at y * width + x. A window without area gives an
// empty vector.
std::vector<COLORREF> capturePixels(HWND window) {
  const RECT r = screenRect(window);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  std::vector<COLORREF> pixels;
  if (width <= 0 || height <= 0) return pixels;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down; otherwise the first row in memory would be the
  // lowest one.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  // GDI may hold drawing calls back in a batch; the bits are read directly, so the copy must be
  // carried out first.
  GdiFlush();
  const auto* p = static_cast<const DWORD*>(bits);
  for (int i = 0; i < width * height; ++i) {
    // The bitmap holds 0x00RRGGBB while a COLORREF is 0x00BBGGRR: 0x00184078 is taken apart into
    // 24, 64, 120 and becomes 0x00784018.
    pixels.push_back(RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF));
  }
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

}  // namespace varnock::e2e
