// Tips of controls: one tooltip window per control that has a tip, owned by the control's
// window, which destroys it with itself.
#include <windows.h>
#include <commctrl.h>

#include "platform/ui/window.h"
#include "platform/base/wide.h"

namespace varnock::ui {
namespace {

// Wide enough for the longest texts shown in one line; longer ones wrap.
constexpr int kTipMaxWidth = 480;
// Long enough to read a long text through (the default hides it after 5 s); at most 32767.
constexpr int kTipShownMs = 30000;

TTTOOLINFOW toolInfo(HWND owner, HWND control, wchar_t* text) {
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = owner;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = text;
  return info;
}

}  // namespace

void Control::setTip(std::string_view text) {
  tip_ = std::string(text);
  if (!handle_ || !owner_.handle()) return;
  std::wstring wide = toWide(text);
  if (!tipWindow_) {
    tipWindow_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner_.handle(),
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!tipWindow_) return;
    TTTOOLINFOW info = toolInfo(owner_.handle(), handle_, wide.data());
    SendMessageW(tipWindow_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(tipWindow_, TTM_SETMAXTIPWIDTH, 0, kTipMaxWidth);
    SendMessageW(tipWindow_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kTipShownMs, 0));
    return;
  }
  TTTOOLINFOW info = toolInfo(owner_.handle(), handle_, wide.data());
  SendMessageW(tipWindow_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace varnock::ui
