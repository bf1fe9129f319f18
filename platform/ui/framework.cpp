// Start-up of the window system, the message loop, the hand-off window, threads and the end
// of the program.
#include "platform/ui/framework.h"

#include <windows.h>
#include <commctrl.h>
#include <process.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/internal.h"

namespace varnock::ui {

namespace {

HWND g_handOff = nullptr;
// The user-interface thread's dispatch depth and the windows waiting for it to reach 0.
int g_dispatchDepth = 0;
std::vector<Window*> g_deleteWhenIdle;
std::vector<void (*)()> g_exitRoutines;
bool g_exitRoutinesRan = false;

LRESULT CALLBACK handOffProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == detail::kHandOffMessage) {
    detail::DispatchScope scope;
    std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
    if (call && *call) (*call)();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

unsigned __stdcall threadStart(void* parameter) {
  std::unique_ptr<std::function<void()>> routine(static_cast<std::function<void()>*>(parameter));
  (*routine)();
  return 0;
}

}  // namespace

namespace detail {

HWND handOffWindow() { return g_handOff; }

DispatchScope::DispatchScope() { ++g_dispatchDepth; }

DispatchScope::~DispatchScope() {
  if (--g_dispatchDepth > 0) return;
  // Deleting may close further windows, which land here again: take the list first.
  while (!g_deleteWhenIdle.empty()) {
    std::vector<Window*> idle;
    idle.swap(g_deleteWhenIdle);
    for (Window* window : idle) delete window;
  }
}

void deleteWhenIdle(Window* window) {
  if (g_dispatchDepth > 0) {
    g_deleteWhenIdle.push_back(window);
  } else {
    delete window;
  }
}

}  // namespace detail

bool initFramework() {
  if (g_handOff) return true;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  if (!detail::registerPanelClass() || !detail::registerRollMenuClass()) return false;
  if (!detail::registerWindowClass(detail::kHandOffClass, handOffProc)) return false;
  // A hidden top-level window rather than a message-only one: it can also own the clipboard.
  g_handOff = CreateWindowExW(0, detail::kHandOffClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  return g_handOff != nullptr;
}

int runMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (detail::handleDialogKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

void showDrawingNow() {
  // A look for a message that is never posted: nothing is taken, and the look itself is what
  // makes the drawing go out.
  MSG message;
  (void)PeekMessageW(&message, nullptr, detail::kNeverPostedMessage, detail::kNeverPostedMessage,
                     PM_NOREMOVE);
}

void processPendingMessages(bool includeInput) {
  const UINT which =
      includeInput ? PM_REMOVE : PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, which)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (detail::handleDialogKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

Window* openWindow(std::unique_ptr<Window> window) {
  if (!window) return nullptr;
  // A window closed by its own created handler is deleted only once this has looked at it.
  detail::DispatchScope scope;
  Window* raw = window.release();
  raw->ownedByFramework_ = true;
  if (!raw->create()) {
    // A native window made and destroyed on the way is already waiting to be deleted.
    if (std::find(g_deleteWhenIdle.begin(), g_deleteWhenIdle.end(), raw) == g_deleteWhenIdle.end())
      delete raw;
    return nullptr;
  }
  return raw->exists() ? raw : nullptr;
}

bool runOnUiThread(std::function<void()> call) {
  if (!g_handOff) return false;
  auto* parcel = new std::function<void()>(std::move(call));
  if (PostMessageW(g_handOff, detail::kHandOffMessage, 0, reinterpret_cast<LPARAM>(parcel)))
    return true;
  delete parcel;
  return false;
}

void ThreadHandle::close(void* handle) { CloseHandle(handle); }

bool ThreadHandle::waitFor(unsigned milliseconds) const {
  return handle_ && WaitForSingleObject(handle_.get(), milliseconds) == WAIT_OBJECT_0;
}

ThreadHandle startThread(std::function<void()> routine) {
  auto* parcel = new std::function<void()>(std::move(routine));
  // _beginthreadex, not CreateThread: the routine uses the C runtime.
  const std::uintptr_t handle = _beginthreadex(nullptr, 0, threadStart, parcel, 0, nullptr);
  if (!handle) {
    delete parcel;
    return ThreadHandle();
  }
  return ThreadHandle(reinterpret_cast<void*>(handle));
}

void registerExitRoutine(void (*routine)()) {
  if (!routine) return;
  if (std::find(g_exitRoutines.begin(), g_exitRoutines.end(), routine) == g_exitRoutines.end()) {
    g_exitRoutines.push_back(routine);
  }
}

void runExitRoutines() {
  if (g_exitRoutinesRan) return;
  g_exitRoutinesRan = true;
  for (auto routine : g_exitRoutines) routine();
}

void endProgram() {
  runExitRoutines();
  ExitProcess(0);
}

}  // namespace varnock::ui
