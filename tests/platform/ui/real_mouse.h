#pragma once
// Mouse input as a user's arrives: through the system's input queue, at a point of the screen.
#include <windows.h>

namespace varnock::realinput {

// Moves the pointer to (x, y) with the buttons given in `flags` (MOUSEEVENTF_LEFTDOWN, ...).
inline void sendMouseAt(DWORD flags, int x, int y) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof input);
}

}  // namespace varnock::realinput
