#include "platform/decor/label_decorator.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/decor/layer.h"

namespace varnock {

namespace {

constexpr UINT_PTR kTimerId = 100;
constexpr DWORD kHoverMs = 50;

HFONT labelFontOf(HWND label) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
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

LRESULT CALLBACK labelDecoratorProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

}  // namespace

struct LabelDecorator::State {
  HWND labelWindow = nullptr;
  HWND subclassedWindow = nullptr;
  Layer backgroundLayer;
  Layer compositionLayer;
  COLORREF backColor = GetSysColor(COLOR_BTNFACE);
  std::uint32_t textColor = 0xFF000000u;
  std::wstring labelText;
  DecorRect textRect;
  HFONT labelFont = nullptr;
  std::uint32_t textFormat = 0;
  MarqueeSettings settings;
  int intervalMs = 100;
  bool tracking = false;
  bool pauseOnHover = false;
  bool timerRunning = false;

  bool subclassLabel(HWND window) {
    if (subclassedWindow && IsWindow(subclassedWindow)) return false;
    if (!IsWindow(window)) return false;
    if (!SetWindowSubclass(window, labelDecoratorProc, reinterpret_cast<UINT_PTR>(this),
                           reinterpret_cast<DWORD_PTR>(this))) {
      return false;
    }
    subclassedWindow = window;
    return true;
  }

  void restoreWindowProc() {
    if (subclassedWindow) {
      RemoveWindowSubclass(subclassedWindow, labelDecoratorProc, reinterpret_cast<UINT_PTR>(this));
    }
    subclassedWindow = nullptr;
  }

  void bindLabel(HWND label, int direction, int continuous) {
    labelWindow = label;
    if (textColor == 0xFF000000u) textColor = GetSysColor(COLOR_WINDOWTEXT);
    labelFont = labelFontOf(label);
    settings.direction = validDirection(direction);
    tracking = false;
    settings.continuous = continuous != 0;
    textRect = {};
    subclassLabel(label);
    releaseLayers();
    InvalidateRect(label, nullptr, TRUE);
    restartTimer();
  }

  void restartTimer() {
    if (!labelWindow) return;
    KillTimer(labelWindow, kTimerId);
    timerRunning = intervalMs > 0 &&
                   SetTimer(labelWindow, kTimerId, static_cast<UINT>(intervalMs), nullptr) != 0;
  }

  void stopTimer() {
    if (!labelWindow) return;
    KillTimer(labelWindow, kTimerId);
    timerRunning = false;
  }

  void releaseLayers() {
    compositionLayer.release();
    backgroundLayer.release();
  }

  void refresh(bool relayout) {
    if (relayout) releaseLayers();
    if (labelWindow) InvalidateRect(labelWindow, nullptr, FALSE);
  }

  void render(HDC dc) {
    RECT client{};
    GetClientRect(labelWindow, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (!compositionLayer.fits(width, height)) {
      releaseLayers();
      if (!compositionLayer.make(dc, width, height) || !backgroundLayer.make(dc, width, height)) {
        releaseLayers();
        return;
      }
      compositionLayer.selectFont(labelFont);
      layoutText();
      drawBackground();
    }
    composeText();
    BitBlt(dc, 0, 0, width, height, compositionLayer.dc(), 0, 0, SRCCOPY);
  }

  void drawBackground() {
    const RECT all{0, 0, backgroundLayer.width(), backgroundLayer.height()};
    fillSolid(backgroundLayer.dc(), all, backColor);
  }

  void layoutText() {
    const int width = compositionLayer.width();
    const int height = compositionLayer.height();
    labelText = windowTextOf(labelWindow);
    textRect = {};
    if (labelText.empty()) return;
    const bool lineBreak = labelText.find(L"\r\n") != std::wstring::npos;
    const MarqueeMeasure measure = marqueeMeasure(settings, width, height, lineBreak);
    RECT bounds = toRect(measure.bounds);
    DrawTextW(compositionLayer.dc(), labelText.c_str(), static_cast<int>(labelText.size()), &bounds,
              measure.format | kDtCalcRect);
    const MarqueeLayout layout =
        marqueeLayout(settings, measure.format, width, height, bounds.right - bounds.left,
                      bounds.bottom - bounds.top);
    textFormat = layout.format;
    textRect = layout.textRect;
  }

  void composeText() {
    HDC dc = compositionLayer.dc();
    const int width = compositionLayer.width();
    const int height = compositionLayer.height();
    BitBlt(dc, 0, 0, width, height, backgroundLayer.dc(), 0, 0, SRCCOPY);
    if (textRect.width() <= 0) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor);
    const int inset = settings.inset;
    GdiObject clip;
    if (inset > 0) {
      clip.reset(CreateRectRgn(inset, inset, width - inset, height - inset));
      SelectClipRgn(dc, static_cast<HRGN>(clip.get()));
    }
    for (const DecorRect& copy : marqueeCopies(settings, textRect, width, height)) {
      RECT place = toRect(copy);
      DrawTextW(dc, labelText.c_str(), static_cast<int>(labelText.size()), &place, textFormat);
    }
    if (clip) SelectClipRgn(dc, nullptr);
  }

  void scrollStep() {
    textRect = marqueeStep(settings, textRect, compositionLayer.width(), compositionLayer.height());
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
      case WM_NCHITTEST:
        // A static label lets the mouse through; hovering must reach this one.
        return HTCLIENT;
      case WM_TIMER:
        if (wParam == kTimerId) {
          scrollStep();
          InvalidateRect(window, nullptr, FALSE);
        }
        break;
      case WM_DESTROY: {
        stopTimer();
        restoreWindowProc();
        releaseLayers();
        return DefSubclassProc(window, message, wParam, lParam);
      }
      case WM_SETTEXT: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        refresh(true);
        return result;
      }
      case WM_SETFONT: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        labelFont = labelFontOf(window);
        refresh(true);
        return result;
      }
      case WM_MOUSEMOVE: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (!tracking) {
          TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, window, kHoverMs};
          tracking = TrackMouseEvent(&track) != FALSE;
        }
        return result;
      }
      case WM_MOUSEHOVER: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (pauseOnHover) stopTimer();
        return result;
      }
      case WM_MOUSELEAVE: {
        tracking = false;
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (pauseOnHover) restartTimer();
        return result;
      }
      default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
  }
};

namespace {

LRESULT CALLBACK labelDecoratorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR data) {
  return reinterpret_cast<LabelDecorator::State*>(data)->handleMessage(window, message, wParam,
                                                                       lParam);
}

}  // namespace

LabelDecorator::LabelDecorator() : state_(std::make_unique<State>()) {}

LabelDecorator::~LabelDecorator() {
  // The label may outlive the decorator (a test, or an exit routine that runs while windows
  // are open): its procedure must not call into freed memory.
  if (state_->subclassedWindow && IsWindow(state_->subclassedWindow)) {
    state_->stopTimer();
    state_->restoreWindowProc();
  }
}

int LabelDecorator::attach(ui::WindowHandle label, int continuous, int direction) {
  if (state_->labelWindow && IsWindow(state_->labelWindow)) return 0;
  if (!label || !IsWindow(label)) return 0;
  state_->bindLabel(label, direction, continuous);
  InvalidateRect(label, nullptr, TRUE);
  return 1;
}

void LabelDecorator::setInset(int pixels) {
  state_->settings.inset = validInset(pixels);
  state_->refresh(true);
}

void LabelDecorator::setPauseOnHover(int flag) { state_->pauseOnHover = flag != 0; }

int LabelDecorator::inset() const { return state_->settings.inset; }
int LabelDecorator::intervalMs() const { return state_->intervalMs; }
bool LabelDecorator::pauseOnHover() const { return state_->pauseOnHover; }
DecorRect LabelDecorator::textRect() const { return state_->textRect; }
bool LabelDecorator::scrolling() const { return state_->timerRunning; }

}  // namespace varnock
