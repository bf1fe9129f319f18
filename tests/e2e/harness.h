// Driving a running Varnock.exe from another process: start it in a program folder of the
// test's own, find its windows and controls by their form names, click with the real mouse,
// read texts and list entries. The message box helpers serve tests of this process's own
// windows as well.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/form.h"

namespace varnock::e2e {

// Wine maps the Unix root to drive Z:.
std::wstring windowsPath(std::string_view unixPath);
// The host path of a path on drive Z:.
std::string hostPath(const std::wstring& windowsPath);

// A program folder of the test: Varnock.exe with exe\, TJ\ and pz\gcl.xlsx beside it.
struct ProgramFolder {
  std::wstring root;  // without a trailing backslash
  std::wstring exe() const { return root + L"\\Varnock.exe"; }
};
// Makes (anew) a folder holding a copy of the program and the given release assets folder.
ProgramFolder makeProgramFolder(const std::wstring& root, const std::wstring& program,
                                const std::wstring& releaseAssets);

class RunningProgram {
 public:
  explicit RunningProgram(const std::wstring& exe);
  ~RunningProgram();  // ends the process if it still runs
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  [[nodiscard]] bool started() const { return process_ != nullptr; }
  [[nodiscard]] DWORD id() const { return id_; }
  // Exit code once the process has ended within the time, else STILL_ACTIVE.
  DWORD waitForExit(DWORD milliseconds);

  // The top-level window of a form (class "Varnock." + key) of this process; null on timeout.
  HWND waitForWindow(std::string_view formKey, DWORD milliseconds = 10000) const;
  int countWindows(std::string_view formKey) const;

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// The control of that form name inside a top-level window (at any depth), null when none.
HWND findControl(HWND top, const ui::Form& form, std::string_view name);

std::string text(HWND window);  // GBK
// The place of a row of a list view of another process, in the list's client coordinates.
RECT listViewRowRect(HWND list, DWORD processId, int row);
std::vector<std::string> listBoxItems(HWND listBox);
RECT screenRect(HWND window);

// Real mouse input, each event handled by the window it reaches before the next is sent.
void moveMouse(int x, int y);
void click(int x, int y, bool right = false);
void doubleClick(int x, int y);
void clickCentre(HWND window);

// A user's click on a control: at the middle of what of it shows (its rectangle cut by its
// parents' client areas), and only once the pointer there reaches the control itself (waiting
// a moment for it, as for what the last click brings up). Empty when clicked; else what kept
// it from the control (hidden, clipped away, covered by another window), and nothing is
// clicked.
std::string clickControl(HWND control);
std::string doubleClickControl(HWND control);
// The same for a point of a control (in its client coordinates), such as a row of a list.
std::string clickControlAt(HWND control, POINT at, bool twice = false);

// Clicks item `item` of group `group` of a roll-down menu where the control draws it, opening
// the group first by its header (the header of the open group does nothing). Empty when both
// clicks reached the menu.
std::string chooseRollMenuItem(HWND menu, int group, int item);

// Real key events to whatever has the keyboard focus, each handled before the call returns:
// a key pressed and released with the given keys held down (VK_SHIFT, VK_CONTROL, VK_MENU),
// and text typed character by character.
void pressKey(WORD virtualKey, std::initializer_list<WORD> held = {});
void typeText(std::wstring_view text);
// The window holding the keyboard focus on the thread of `top`.
HWND focusOf(HWND top);
// The form name of the control of `form` that holds the focus in `top`, "(none)" when none.
std::string focusedName(HWND top, const ui::Form& form);
// The form names of the controls that Tab (or Shift+Tab) gives the focus to, `count` times.
std::vector<std::string> tabThrough(HWND top, const ui::Form& form, int count,
                                    bool backwards = false);

// The thread of the window has handled the input that was in its queue at the call (false
// when it did not answer within seconds).
bool inputHandled(HWND window);
// X shows the top-level window where Win32 has it: wine maps and moves the X window a moment
// after the Win32 one, and until then real input meant for it lands elsewhere. Windows with a
// caption bar (message boxes, dialogs) count too: their X window is the client area.
bool waitUntilShownInPlace(HWND window, DWORD milliseconds = 10000);

// Polls until done() holds (true) or the time is over (false).
bool waitUntil(const std::function<bool()>& done, DWORD milliseconds = 5000);

// The program's service run on the host (wine starts Unix programs as well) on a port, serving
// a content folder, logging its requests to a file. All paths are host paths. Stopped when
// destroyed.
class ServiceProcess {
 public:
  ServiceProcess(const std::string& program, int port, const std::string& contentFolder,
                 const std::string& logFile);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // It said that it serves, within a few seconds of the start.
  [[nodiscard]] bool serving() const { return serving_; }
  // Stops it and waits until it has said so (or the time is over).
  void stop();
  [[nodiscard]] std::string log() const;
  // Requests logged for exactly this path.
  [[nodiscard]] int requestsFor(std::string_view path) const;

 private:
  std::string logFile_;
  std::string pidFile_;
  bool serving_ = false;
  bool stopped_ = false;
};

// The program's service on the sample content, on the port built into the program, logging to
// logFile (a host path): what a test needs to get past the launcher's connection test.
std::unique_ptr<ServiceProcess> startSampleService(const std::string& logFile);
// Waits for the program's launcher, presses its "进入" and waits for the toolbar; null when
// either does not come.
HWND enterToolbar(const RunningProgram& program);

// The toolbar stands where its placement puts it (300 pixels from the right edge, 1 below the
// top), and X shows it there, so that real input reaches it.
bool waitUntilPlaced(HWND toolbar);

// The program started from its folder and come in through its launcher (with the program's
// service on the sample content, logging beside the folder) onto its toolbar, which then stands
// where its placement puts it (300 pixels from the right edge, 1 below the top) and where real
// input reaches it.
struct ProgramOnToolbar {
  std::unique_ptr<ServiceProcess> service;
  std::unique_ptr<RunningProgram> program;
  HWND toolbar = nullptr;

  // Empty when all of it came, else what did not.
  [[nodiscard]] std::string start(const ProgramFolder& folder);
};

// Runs a command line with the host's /bin/sh; does not wait for it.
bool runHostShell(const std::string& commandLine);

// The contents of a file (a Windows path), empty when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The shown message box of process `process` titled exactly `title`, null when none. Only that
// process's boxes count: a box that another program left on the desktop is never taken for it.
HWND findMessageBox(DWORD process, const wchar_t* title);
// The same once it shows its text; null when none came within the time.
HWND waitForMessageBox(DWORD process, const wchar_t* title, DWORD milliseconds = 10000);
std::string messageBoxText(HWND box);
// Presses its button `buttonId` (IDOK, IDYES, IDNO) by the button's command.
void pressMessageBoxButton(HWND box, int buttonId);
// Presses it as a user does: a real click at the button's visible middle, once X shows the box
// in place. False when the box did not show or did not close.
bool clickMessageBoxButton(HWND box, int buttonId);

// What to add to the failure of a test that needs the launcher past its connection test: when
// the program shows its no-connection box, that wine reports "offline" unless an interface
// other than loopback is up with a default route. Empty otherwise.
std::string noConnectionNote(const RunningProgram& program);

// What a window shows on the screen, pixel by pixel (COLORREF values, rows from the top).
std::vector<COLORREF> capturePixels(HWND window);

// A visible top-level window of any process whose title is exactly this.
HWND findWindowTitled(const wchar_t* title);
// The pop-up menu window on the screen, null when none.
HWND findPopupMenu();

}  // namespace varnock::e2e
