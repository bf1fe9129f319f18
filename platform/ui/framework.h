// The application framework: start-up of the window system, the message loop, windows owned by
// the framework, detached threads, hand-off to the user-interface thread, exit routines and
// the end of the program.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/unique_handle.h"
#include "platform/ui/window.h"

namespace varnock::ui {

// Registers the window classes and common controls, and makes the hand-off window. Call once,
// on the thread that becomes the user-interface thread, before any window is made.
bool initFramework();

// Runs the message loop until the program ends (or WM_QUIT); gives the WM_QUIT code.
int runMessageLoop();

// Brings what this thread has drawn to the screen before it waits outside the message loop:
// wine shows a window's drawing only once its thread looks for messages. Handles messages sent
// to this thread's windows, takes none of its queue.
void showDrawingNow();

// Handles the messages waiting for this thread, then returns. Without input, mouse and keyboard
// messages stay queued: a timer handler that runs inside a menu's or a drag's own loop must not
// take that loop's input away.
void processPendingMessages(bool includeInput = true);

// Creates the window non-modally and hands it to the framework, which deletes the object once
// its native window is destroyed and no handler of any window is still running (a window
// closed inside a nested message loop outlives the handler that ran that loop). Null when the
// window could not be made.
Window* openWindow(std::unique_ptr<Window> window);

// Hands a call to the user-interface thread; calls handed over run in the order given.
// False when the framework is not running (the call is dropped).
bool runOnUiThread(std::function<void()> call);

// The threading contract of the program: workers compute, the window's thread shows. A worker
// never calls a window function or holds a window handle; it hands its result to the window:
//   ui::runOnWindow<ToolbarWindow>(ref, [text](ToolbarWindow& w) { w.showCount(text); });
// The call runs on the user-interface thread, and only when the window still exists by then.
template <typename W>
bool runOnWindow(WindowRef target, std::function<void(W&)> call) {
  return runOnUiThread([target = std::move(target), call = std::move(call)] {
    if (Window* window = target.get()) call(static_cast<W&>(*window));
  });
}

// A detached worker thread running one routine. The handle may be kept or dropped; dropping it
// does not stop the thread.
class ThreadHandle {
 public:
  ThreadHandle() = default;
  explicit ThreadHandle(void* handle) : handle_(handle) {}
  [[nodiscard]] bool valid() const { return handle_.valid(); }
  [[nodiscard]] void* get() const { return handle_.get(); }  // the Win32 HANDLE
  // Waits at most this long for the thread to end; true when it has ended.
  bool waitFor(unsigned milliseconds) const;

 private:
  static void close(void* handle);
  UniqueHandle<void*, close> handle_;
};
ThreadHandle startThread(std::function<void()> routine);

// Exit routines run, in the order registered, when the program ends; registering the same
// routine again keeps one entry.
void registerExitRoutine(void (*routine)());
// Runs the exit routines (once), then ends the process with exit code 0 at once, worker
// threads included. User-interface thread only.
[[noreturn]] void endProgram();
// The exit routines without ending the process (tests).
void runExitRoutines();

}  // namespace varnock::ui
