/*
 * Puts a decorator between a window and its own procedure. handle() takes painting, the core's
 * timer and destruction first, then offers other messages to the hooks before and after the
 * window's procedure runs. bind() has to come before startTimer or stopTimer, which do nothing
 * without a window.
 */
#include "platform/decor/decorator_core.h"

#include "platform/ui/form.h"

namespace varnock {

namespace {

constexpr UINT_PTR kTimerId = 100;
constexpr DWORD kHoverMs = 50;

HFONT fontOf(HWND window) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

DecoratorCore::DecoratorCore(Hooks& hooks) : hooks_(hooks) {}

DecoratorCore::~DecoratorCore() {
  if (HWND window = subclass_.window()) KillTimer(window, kTimerId);
}

// window_ keeps its old handle after the window is destroyed, so IsWindow decides.
bool DecoratorCore::servesLiveWindow() const { return window_ && IsWindow(window_); }

void DecoratorCore::bind(HWND window) {
  window_ = window;
  font_ = fontOf(window);
  // A flag left true by an earlier window would keep this one from asking for hover and leave
  // messages.
  tracking_ = false;
  (void)subclass_.attach(window);
}

void DecoratorCore::startTimer(int milliseconds) {
  if (!window_) return;
  KillTimer(window_, kTimerId);
  timerRunning_ = milliseconds > 0 &&
                  SetTimer(window_, kTimerId, static_cast<UINT>(milliseconds), nullptr) != 0;
}

void DecoratorCore::stopTimer() {
  if (!window_) return;
  KillTimer(window_, kTimerId);
  timerRunning_ = false;
}

LRESULT DecoratorCore::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      hooks_.render(reinterpret_cast<HDC>(wParam));
      return 1;
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (dc) hooks_.render(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_TIMER:
      // The timer is the decorator's own: the window's procedure has nothing to do with it.
      if (wParam == kTimerId) {
        hooks_.tick();
        return 0;
      }
      break;
    case WM_DESTROY:
      stopTimer();
      hooks_.release();
      return forward(window, message, wParam, lParam);
    case WM_MOUSELEAVE:
      tracking_ = false;
      break;
    default:
      break;
  }
  // A taken message skips the window's procedure, the font update and afterMessage.
  if (const std::optional<LRESULT> taken = hooks_.takeMessage(window, message, wParam, lParam)) {
    return *taken;
  }
  const LRESULT result = forward(window, message, wParam, lParam);
  // One request per stay: tracking_ holds until WM_MOUSELEAVE, so later moves do not restart the
  // hover wait.
  if (message == WM_MOUSEMOVE && !tracking_) {
    TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, window, kHoverMs};
    tracking_ = TrackMouseEvent(&track) != FALSE;
  }
  // Read after forwarding, when the window can answer with the new font, and before afterMessage,
  // which may lay out with it.
  if (message == WM_SETFONT) font_ = fontOf(window);
  hooks_.afterMessage(message, wParam);
  return result;
}

std::wstring windowTextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // Room for the terminating null, trimmed again by resize: "Save" needs 5 characters and ends as
  // 4.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

RECT toRect(const DecorRect& r) { return {r.left, r.top, r.right, r.bottom}; }

COLORREF colourOr(std::uint32_t colour, int systemColour) {
  return colour == ui::kNoColor ? GetSysColor(systemColour) : colour;
}

}  // namespace varnock
