// The wide GUI entry of Varnock.exe. Declared with plain types: the Win32 headers stay in
// platform/.
#include "app/start_program.h"

struct HINSTANCE__;

extern "C" int __stdcall wWinMain(HINSTANCE__*, HINSTANCE__*, wchar_t*, int) {
  return varnock::startProgram();
}
