#include "platform/ui/message_box.h"

#include <windows.h>

#include "platform/base/wide.h"
#include "platform/ui/message_box_fit.h"

namespace varnock::ui {

namespace {

UINT buttonsFlag(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
      return MB_OK;
    case MessageButtons::OkCancel:
      return MB_OKCANCEL;
    case MessageButtons::AbortRetryIgnore:
      return MB_ABORTRETRYIGNORE;
    case MessageButtons::YesNoCancel:
      return MB_YESNOCANCEL;
    case MessageButtons::YesNo:
      return MB_YESNO;
    case MessageButtons::RetryCancel:
      return MB_RETRYCANCEL;
  }
  return MB_OK;
}

UINT iconFlag(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None:
      return 0;
    case MessageIcon::Error:
      return MB_ICONERROR;
    case MessageIcon::Question:
      return MB_ICONQUESTION;
    case MessageIcon::Warning:
      return MB_ICONWARNING;
    case MessageIcon::Information:
      return MB_ICONINFORMATION;
  }
  return 0;
}

}  // namespace

int messageBox(std::string_view text, const MessageOptions& options) {
  UINT flags = buttonsFlag(options.buttons) | iconFlag(options.icon);
  if (options.systemModal) {
    flags |= MB_SYSTEMMODAL;
  } else if (!options.owner) {
    flags |= MB_TASKMODAL;
  }
  const std::string_view title = options.title.empty() ? kDefaultMessageTitle : options.title;
  // A box owned by no window gives the activation to no window when it closes: the window the
  // user worked in gets it back, so that the keyboard goes on there.
  HWND active = GetActiveWindow();
  const MessageBoxTitleFit fit;
  const int pressed =
      MessageBoxW(options.owner, toWide(text).c_str(), toWide(title).c_str(), flags);
  if (!options.owner && active && IsWindow(active) && IsWindowVisible(active) &&
      GetActiveWindow() != active) {
    SetForegroundWindow(active);
  }
  // IDOK..IDNO are 1..7; the program numbers them 0..6.
  if (pressed >= IDOK && pressed <= IDNO) return pressed - 1;
  return pressed == 0 ? -1 : kAnswerCancel;
}

}  // namespace varnock::ui
