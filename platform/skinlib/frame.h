#pragma once
// The frames of top-level windows with a title bar, drawn by the skin: border, title bar and
// exactly the caption buttons the window's style asks for (close with WS_SYSMENU, minimise with
// WS_MINIMIZEBOX, maximise with WS_MAXIMIZEBOX). The system draws a maximise button, greyed and
// dead, for a window that has only a minimise box; so does a window manager that frames wine's
// windows. A window region takes the frame from both: Windows then leaves the frame to the
// window's own painting, and wine draws a window with a region without the window manager's
// frame.
#include <windows.h>

namespace varnock::skinlib {

// Starts drawing the frame of `window` when it is a top-level window with a title bar and has
// no region of its own; a frame already taken is fitted to the window's size again.
void takeFrame(HWND window);
// Hands the frame back to the system (the window's region goes).
void giveBackFrame(HWND window);
// What the frame keeps in the window's properties goes (the window is being destroyed).
void forgetFrame(HWND window);

// Handles `message` for a window whose frame the skin draws: true when it answered it (the
// answer in `result`), false when the window's own procedure is to have it.
bool frameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace varnock::skinlib
