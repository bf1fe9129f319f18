/*
 * Drives the program's windows from inside the test process, mostly by sending them the messages
 * that user input would cause. Sent messages return once they are handled, while the pump
 * functions keep the window's thread working during waits. A modal dialog blocks the thread that
 * opened it, so DialogDriver answers dialogs from a second thread and must be started before the
 * action that opens one. Text and paths come in as GBK and are converted to wide strings for
 * Win32.
 */
#include "tests/tools/windows/window_test_support.h"

#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/base/wide.h"
#include "platform/ui/framework.h"

namespace varnock::test {

// The static local runs the initialisation once per process, however many tests call this.
void startFramework() {
  static const bool started = ui::initFramework();
  (void)started;
}

// Checks the condition before the first wait and once more at the deadline, so a condition met
// during the last sleep still counts. The time limit is tested between rounds; a message handler
// that blocks can exceed it.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  while (!done()) {
    if (GetTickCount64() >= deadline) {
      return done();
    }
    ui::processPendingMessages();
    Sleep(10);
  }
  return true;
}

void pumpFor(int milliseconds) {
  pumpUntil([] { return false; }, milliseconds);
}

// FindWindowW looks at top-level windows by class name, so the key "NotepadWindow" is searched as
// "Varnock.NotepadWindow".
ui::Window* findWindow(const wchar_t* key) {
  const std::wstring className = std::wstring(L"Varnock.") + key;
  HWND handle = FindWindowW(className.c_str(), nullptr);
  return handle ? ui::Window::fromHandle(handle) : nullptr;
}

// Returns after the click has been handled. If the handler opens a modal dialog, this call stays
// blocked until the dialog is closed.
void click(ui::Control& control) { SendMessageW(control.handle(), BM_CLICK, 0, 0); }

// Converting first makes a two-byte GBK character arrive as one WM_CHAR instead of two broken
// halves. No key-down messages are sent.
void type(ui::Control& control, const std::string& gbk) {
  for (wchar_t c : toWide(gbk)) {
    SendMessageW(control.handle(), WM_CHAR, c, 1);
  }
}

// A list box reports a double click to its parent through WM_COMMAND, with its id in the low word
// and the code in the high word. Sending that directly leaves the selection as it is, so the
// caller sets it first.
void doubleClick(ui::Control& control) {
  HWND list = control.handle();
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(control.id(), LBN_DBLCLK),
               reinterpret_cast<LPARAM>(list));
}

// Builds the block that WM_DROPFILES carries: a DROPFILES header, then the paths, each ended by a
// zero, then one more zero to end the list. Paths "a" and "b" become a, 0, b, 0, 0: five wide
// characters, or 10 bytes after the header.
void dropFiles(ui::Window& window, const std::vector<std::string>& gbkPaths) {
  std::wstring list;
  for (const std::string& path : gbkPaths) {
    list += toWide(path);
    list.push_back(L'\0');
  }
  list.push_back(L'\0');
  const SIZE_T size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  // GHND gives zeroed, movable memory: header fields not set below stay zero, and the block must
  // be locked to get a pointer.
  HGLOBAL block = GlobalAlloc(GHND, size);
  auto* header = static_cast<DROPFILES*>(GlobalLock(block));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  // The receiver ends the drop with DragFinish, which frees the block.
  SendMessageW(window.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

namespace {

struct Search {
  bool fileDialog;
  HWND found = nullptr;
};

// Returning TRUE continues the enumeration and FALSE ends it at the first match. Requiring this
// process, the standard dialog class and visibility keeps other programs' dialogs and hidden ones
// out.
BOOL CALLBACK findDialog(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  if (process != GetCurrentProcessId() || std::wcscmp(className, L"#32770") != 0 ||
      !IsWindowVisible(window)) {
    return TRUE;
  }
  // The file dialogs have the name box (cmb13); message boxes do not.
  const bool isFileDialog = GetDlgItem(window, 0x47C) != nullptr;
  if (isFileDialog != search->fileDialog) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

// Appends the text of every static control, which is where a message box keeps its message. At
// most 1023 characters are taken from each.
BOOL CALLBACK collectText(HWND child, LPARAM context) {
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  if (_wcsicmp(className, L"Static") == 0) {
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    *reinterpret_cast<std::wstring*>(context) += text;
  }
  return TRUE;
}

}  // namespace

// The thread may run before the constructor ends, so the members that run() uses must be declared,
// and thus initialised, before thread_.
DialogDriver::DialogDriver(std::vector<DialogStep> steps, int timeoutMs)
    : steps_(std::move(steps)), timeoutMs_(timeoutMs), thread_([this] { run(); }) {}

// The thread works on this object's members, so it must end before they are destroyed. After
// finish() there is nothing left to join.
DialogDriver::~DialogDriver() {
  if (thread_.joinable()) {
    thread_.join();
  }
}

// Joining also makes the thread's writes to the steps visible here, so seenText may be read
// afterwards.
bool DialogDriver::finish() {
  if (thread_.joinable()) {
    thread_.join();
  }
  return done_;
}

void DialogDriver::run() {
  for (DialogStep& step : steps_) {
    Search search{step.kind == DialogStep::Kind::FileDialog};
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs_);
    while (!search.found) {
      if (GetTickCount64() >= deadline) {
        std::fprintf(stderr, "watchdog: the expected dialog never opened\n");
        std::fflush(stderr);
        // The main thread may be stuck in a modal loop and unable to report a failure, so the
        // whole process ends instead of hanging.
        ExitProcess(3);
      }
      Sleep(50);
      EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
    }
    HWND dialog = search.found;
    if (step.kind == DialogStep::Kind::FileDialog) {
      if (step.fileName.empty()) {
        // An empty file name means cancel. The command is posted so that this thread does not wait
        // inside the dialog's own closing.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      } else {
        // The first WM_SETTEXT into a fresh dialog can take a while under wine.
        const std::wstring name = toWide(step.fileName);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(GetDlgItem(dialog, 0x47C), WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(name.c_str()), SMTO_NORMAL, 10000, &ignored);
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      }
    } else {
      std::wstring text;
      // The text must be read before the button is pressed, since closing destroys the controls.
      EnumChildWindows(dialog, collectText, reinterpret_cast<LPARAM>(&text));
      step.seenText = fromWide(text);
      PostMessageW(dialog, WM_COMMAND, step.button, 0);
    }
    // The dialog must be gone before the next one is looked for.
    const ULONGLONG closeDeadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs_);
    // Otherwise the search for the next step could find this same dialog again.
    while (IsWindow(dialog) && IsWindowVisible(dialog)) {
      if (GetTickCount64() >= closeDeadline) {
        std::fprintf(stderr, "watchdog: a dialog did not close\n");
        std::fflush(stderr);
        ExitProcess(3);
      }
      Sleep(20);
    }
  }
  done_ = true;
}

// An existing folder counts as success, so leftovers of an earlier run do not stop a test. The
// parent must exist, as one level is created.
bool makeFolder(const std::string& path) {
  return CreateDirectoryW(toWide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool removeFolder(const std::string& path) { return RemoveDirectoryW(toWide(path).c_str()); }

bool removeFile(const std::string& path) { return DeleteFileW(toWide(path).c_str()); }

// Replaces an existing file. A write that stores fewer bytes than given counts as a failure.
bool writeBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  return ok;
}

// Lists files only; the directory check also drops "." and "..". A folder that cannot be searched
// gives an empty list, not an error.
std::vector<std::string> fileNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const std::string pattern =
      (!folder.empty() && folder.back() == '\\') ? folder + "*" : folder + "\\*";
  HANDLE search = FindFirstFileW(toWide(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      names.push_back(fromWide(found.cFileName));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

}  // namespace varnock::test
