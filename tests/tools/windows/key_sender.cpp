// Plays "another program" for the pick box: shows a window whose edit box holds the given
// text, selected and focused, presses F1 with SendInput, and keeps handling its messages
// for a while so that the Ctrl+C the pick box synthesises copies the selection.
//   tools_key_sender.exe <text> [milliseconds to stay] [F1 presses]
// Also plays a program that keeps the clipboard open for a while:
//   tools_key_sender.exe --hold-clipboard <milliseconds>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

namespace {

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

void pump(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const wchar_t* text = argc > 1 ? argv[1] : L"";
  const DWORD stay = argc > 2 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : 3000;
  const UINT presses = argc > 3 ? static_cast<UINT>(std::wcstoul(argv[3], nullptr, 10)) : 1;

  WNDCLASSW frameClass{};
  frameClass.lpfnWndProc = frameProc;
  frameClass.hInstance = GetModuleHandleW(nullptr);
  frameClass.lpszClassName = L"VarnockTestSource";
  RegisterClassW(&frameClass);
  HWND frame = CreateWindowExW(0, L"VarnockTestSource", L"source", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               50, 50, 300, 120, nullptr, nullptr, frameClass.hInstance, nullptr);
  if (std::wcscmp(text, L"--hold-clipboard") == 0) {
    // Opened for a window: wine lets a second opener through when both give none.
    if (!OpenClipboard(frame)) {
      return 2;
    }
    pump(stay);
    CloseClipboard();
    DestroyWindow(frame);
    LocalFree(argv);
    return 0;
  }
  HWND edit = CreateWindowExW(0, L"EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              10, 10, 260, 24, frame, nullptr, frameClass.hInstance, nullptr);
  SetForegroundWindow(frame);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  pump(300);
  if (GetForegroundWindow() != frame) {
    std::fprintf(stderr, "key sender: the source window is not in front\n");
  }

  INPUT keys[2] = {};
  keys[0].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = VK_F1;
  keys[1] = keys[0];
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  UINT sent = 0;
  for (UINT i = 0; i < presses; ++i) {
    sent += SendInput(2, keys, sizeof(INPUT));
  }
  pump(stay);
  DestroyWindow(frame);
  LocalFree(argv);
  return sent == 2 * presses ? 0 : 1;
}
