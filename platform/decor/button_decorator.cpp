#include "platform/decor/button_decorator.h"

#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/decor/layer.h"

namespace varnock {

namespace {

constexpr UINT_PTR kTimerId = 100;
constexpr DWORD kHoverMs = 50;

HFONT buttonFontOf(HWND button) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::wstring windowTextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

RECT toRect(const DecorRect& r) { return {r.left, r.top, r.right, r.bottom}; }

class ThemeData {
 public:
  ThemeData(HWND window, const wchar_t* classes) : theme_(OpenThemeData(window, classes)) {}
  ~ThemeData() {
    if (theme_) CloseThemeData(theme_);
  }
  ThemeData(const ThemeData&) = delete;
  ThemeData& operator=(const ThemeData&) = delete;
  [[nodiscard]] HTHEME get() const { return theme_; }

 private:
  HTHEME theme_;
};

LRESULT CALLBACK buttonDecoratorProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

}  // namespace

struct ButtonDecorator::State {
  HWND subclassedWindow = nullptr;
  HWND buttonWindow = nullptr;
  Layer surface;
  Layer accent;             // one dot's square filled with accentColor
  std::vector<int> levels;  // of dots 1..dotCount
  int dotCount = 0;
  int phase = 0;
  COLORREF faceColor = GetSysColor(COLOR_BTNFACE);
  COLORREF accentColor = RGB(58, 144, 210);
  std::uint32_t textColor = 0xFF000000u;
  std::wstring captionText;
  ButtonLayout layout;
  HICON buttonIcon = nullptr;
  int state = kFaceNormal;
  bool busy = false;
  HFONT buttonFont = nullptr;
  bool tracking = false;

  bool subclassButton(HWND window) {
    if (subclassedWindow && IsWindow(subclassedWindow)) return false;
    if (!IsWindow(window)) return false;
    if (!SetWindowSubclass(window, buttonDecoratorProc, reinterpret_cast<UINT_PTR>(this),
                           reinterpret_cast<DWORD_PTR>(this))) {
      return false;
    }
    subclassedWindow = window;
    return true;
  }

  void restoreWindowProc() {
    if (subclassedWindow) {
      RemoveWindowSubclass(subclassedWindow, buttonDecoratorProc, reinterpret_cast<UINT_PTR>(this));
    }
    subclassedWindow = nullptr;
  }

  void bindButton(HWND button) {
    buttonWindow = button;
    if (textColor == 0xFF000000u) textColor = GetSysColor(COLOR_BTNTEXT);
    state = IsWindowEnabled(button) ? kFaceNormal : kFaceDisabled;
    captionText = windowTextOf(button);
    buttonFont = buttonFontOf(button);
    busy = false;
    dotCount = kBusyDotCount;
    levels.assign(kBusyDotCount, 0);
    phase = 0;
    advancePhase();
    subclassButton(button);
    surface.release();
    InvalidateRect(button, nullptr, TRUE);
  }

  void advancePhase() {
    phase = nextBusyPhase(phase, dotCount);
    levels = busyDotLevels(phase, dotCount);
  }

  void setBusy(bool on) {
    busy = on;
    if (buttonWindow) {
      KillTimer(buttonWindow, kTimerId);
      if (busy) SetTimer(buttonWindow, kTimerId, kBusyStepMs, nullptr);
    }
    refresh(true);
  }

  void setState(int face) {
    state = face;
    InvalidateRect(buttonWindow, nullptr, FALSE);
  }

  void refresh(bool relayout) {
    if (relayout) {
      surface.release();
      accent.release();
    }
    if (buttonWindow) InvalidateRect(buttonWindow, nullptr, FALSE);
  }

  void render(HDC dc) {
    RECT client{};
    GetClientRect(buttonWindow, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (!surface.fits(width, height)) {
      if (!surface.make(dc, width, height)) return;
      surface.selectFont(buttonFont);
      layOut();
    }
    drawContent();
    BitBlt(dc, 0, 0, width, height, surface.dc(), 0, 0, SRCCOPY);
  }

  void layOut() {
    buttonIcon = reinterpret_cast<HICON>(SendMessageW(buttonWindow, BM_GETIMAGE, IMAGE_ICON, 0));
    const int iconSize = (!busy && !buttonIcon) ? 0
                                                : std::max(GetSystemMetrics(SM_CXSMICON),
                                                           GetSystemMetrics(SM_CYSMICON));
    int textWidth = 0;
    int textHeight = 0;
    if (!captionText.empty()) {
      RECT measured{0, 0, surface.width(), surface.height()};
      DrawTextW(surface.dc(), captionText.c_str(), static_cast<int>(captionText.size()), &measured,
                DT_SINGLELINE | DT_CALCRECT);
      textWidth = measured.right - measured.left;
      textHeight = measured.bottom - measured.top;
    }
    layout = buttonLayout(surface.width(), surface.height(), iconSize, textWidth, textHeight);
  }

  void drawFrame(HDC dc, const RECT& rect) {
    ThemeData theme(buttonWindow, L"BUTTON");
    if (theme.get()) {
      int part = PBS_NORMAL;
      if (state == kFaceHot) part = PBS_HOT;
      if (state == kFacePressed) part = PBS_PRESSED;
      if (state == kFaceDisabled) part = PBS_DISABLED;
      DrawThemeBackground(theme.get(), dc, BP_PUSHBUTTON, part, &rect, nullptr);
      return;
    }
    UINT flags = DFCS_BUTTONPUSH;
    if (state == kFaceHot) flags |= DFCS_HOT;
    if (state == kFacePressed) flags |= DFCS_PUSHED;
    if (state == kFaceDisabled) flags |= DFCS_INACTIVE;
    RECT frame = rect;
    DrawFrameControl(dc, &frame, DFC_BUTTON, flags);
  }

  void drawDots(HDC dc, int offset) {
    if (layout.dots.empty()) return;
    const DecorRect& first = layout.dots.front();
    // The square of accent colour is kept between ticks: remade only when its size changes.
    if (!accent.fits(first.width(), first.height())) {
      if (!accent.make(dc, first.width(), first.height())) return;
      fillSolid(accent.dc(), {0, 0, first.width(), first.height()}, accentColor);
    }
    for (std::size_t i = 0; i < layout.dots.size() && i < levels.size(); ++i) {
      const DecorRect& square = layout.dots[i];
      fillSolid(dc, toRect(square), RGB(255, 255, 255));
      const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(busyDotAlpha(levels[i])), 0};
      AlphaBlend(dc, square.left + offset, square.top + offset, square.width(), square.height(),
                 accent.dc(), 0, 0, first.width(), first.height(), blend);
    }
  }

  void drawContent() {
    HDC dc = surface.dc();
    const RECT all{0, 0, surface.width(), surface.height()};
    fillSolid(dc, all, faceColor);
    drawFrame(dc, all);
    const int offset = state == kFacePressed ? 1 : 0;
    if (busy) {
      drawDots(dc, offset);
    } else if (buttonIcon) {
      const DecorRect& icon = layout.iconRect;
      DrawIconEx(dc, icon.left + offset, icon.top + offset, buttonIcon, icon.width(), icon.height(),
                 0, nullptr, DI_NORMAL);
    }
    const DecorRect& text = layout.textRect;
    if (text.width() <= 0) return;
    SetBkMode(dc, TRANSPARENT);
    const auto caption = reinterpret_cast<LPARAM>(captionText.c_str());
    const auto length = static_cast<WPARAM>(captionText.size());
    if (state == kFaceDisabled) {
      DrawStateW(dc, nullptr, nullptr, caption, length, text.left, text.top, text.width(),
                 text.height(), DST_PREFIXTEXT | DSS_DISABLED);
    } else {
      SetTextColor(dc, textColor);
      DrawStateW(dc, nullptr, nullptr, caption, length, text.left + offset, text.top + offset,
                 text.width(), text.height(), DST_PREFIXTEXT | DSS_NORMAL);
    }
  }

  LRESULT forwardThen(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int face) {
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    setState(face);
    return result;
  }

  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_ERASEBKGND:
        render(reinterpret_cast<HDC>(wParam));
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (dc) render(dc);
        EndPaint(window, &paint);
        return 0;
      }
      case WM_TIMER:
        if (wParam == kTimerId) {
          advancePhase();
          InvalidateRect(window, nullptr, FALSE);
        }
        break;
      case WM_DESTROY:
        KillTimer(buttonWindow, kTimerId);
        restoreWindowProc();
        surface.release();
        accent.release();
        return DefSubclassProc(window, message, wParam, lParam);
      case WM_MOUSEMOVE: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (!tracking) {
          TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, window, kHoverMs};
          tracking = TrackMouseEvent(&track) != FALSE;
        }
        return result;
      }
      case WM_MOUSEHOVER:
        return forwardThen(window, message, wParam, lParam, kFaceHot);
      case WM_MOUSELEAVE:
        tracking = false;
        return forwardThen(window, message, wParam, lParam, kFaceNormal);
      case WM_LBUTTONDOWN:
        return forwardThen(window, message, wParam, lParam, kFacePressed);
      case WM_LBUTTONUP:
        return forwardThen(window, message, wParam, lParam,
                           state == kFacePressed ? kFaceHot : kFaceNormal);
      case WM_ENABLE:
        return forwardThen(window, message, wParam, lParam, wParam ? kFaceNormal : kFaceDisabled);
      case WM_SETTEXT: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        captionText = windowTextOf(window);
        refresh(true);
        return result;
      }
      case BM_SETIMAGE: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        refresh(true);
        return result;
      }
      case WM_SETFONT: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        buttonFont = buttonFontOf(window);
        refresh(true);
        return result;
      }
      default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }
};

namespace {

LRESULT CALLBACK buttonDecoratorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR data) {
  return reinterpret_cast<ButtonDecorator::State*>(data)->handleMessage(window, message, wParam,
                                                                        lParam);
}

}  // namespace

ButtonDecorator::ButtonDecorator() : state_(std::make_unique<State>()) {}

ButtonDecorator::~ButtonDecorator() {
  // A button that outlives the decorator must not call into freed memory.
  if (state_->subclassedWindow && IsWindow(state_->subclassedWindow)) {
    KillTimer(state_->subclassedWindow, kTimerId);
    state_->restoreWindowProc();
  }
}

int ButtonDecorator::attach(ui::WindowHandle button, std::uint32_t accent, int useAccent) {
  if (state_->buttonWindow && IsWindow(state_->buttonWindow)) return 0;
  if (!button || !IsWindow(button)) return 0;
  if (useAccent) {
    state_->accentColor = accent;
    state_->accent.release();
  }
  state_->bindButton(button);
  InvalidateRect(button, nullptr, TRUE);
  return 1;
}

void ButtonDecorator::setBusy(int on) { state_->setBusy(on != 0); }

bool ButtonDecorator::busy() const { return state_->busy; }
int ButtonDecorator::phase() const { return state_->phase; }
int ButtonDecorator::state() const { return state_->state; }
std::uint32_t ButtonDecorator::accentColor() const { return state_->accentColor; }

}  // namespace varnock
