#include "platform/decor/label_decorator.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/decor/layer.h"
#include "platform/ui/window_subclass.h"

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

}  // namespace

struct LabelDecorator::State {
  HWND labelWindow = nullptr;
  ui::WindowSubclass subclass{[this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return handleMessage(window, message, wParam, lParam);
  }};
  Layer backgroundLayer;
  Layer compositionLayer;
  // The text drawn once over the background, textRect's size: a tick copies it into place
  // instead of laying the glyphs out again.
  Layer textLayer;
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

  void bindLabel(HWND label, int direction, int continuous) {
    labelWindow = label;
    if (textColor == 0xFF000000u) textColor = GetSysColor(COLOR_WINDOWTEXT);
    labelFont = labelFontOf(label);
    settings.direction = validDirection(direction);
    tracking = false;
    settings.continuous = continuous != 0;
    textRect = {};
    (void)subclass.attach(label);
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
    textLayer.release();
    compositionLayer.release();
    backgroundLayer.release();
  }

  void refresh(bool relayout) {
    if (relayout) releaseLayers();
    if (labelWindow) InvalidateRect(labelWindow, nullptr, FALSE);
  }

  // Rebuilds the layers when the label's size differs from theirs; false when there are none.
  bool prepare(HDC dc) {
    RECT client{};
    GetClientRect(labelWindow, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (compositionLayer.fits(width, height)) return true;
    releaseLayers();
    if (!compositionLayer.make(dc, width, height) || !backgroundLayer.make(dc, width, height)) {
      releaseLayers();
      return false;
    }
    compositionLayer.selectFont(labelFont);
    layoutText();
    drawBackground();
    drawTextLayer(dc);
    return true;
  }

  void render(HDC dc) {
    if (!prepare(dc)) return;
    composeText();
    BitBlt(dc, 0, 0, compositionLayer.width(), compositionLayer.height(), compositionLayer.dc(), 0,
           0, SRCCOPY);
  }

  // A tick shows the moved text at once, without a paint cycle: the text is copied from its
  // layer, and only the label's own pixels are drawn.
  void showStep() {
    if (!compositionLayer.dc()) {
      InvalidateRect(labelWindow, nullptr, FALSE);  // the next paint lays the text out
      return;
    }
    if (!IsWindowVisible(labelWindow)) return;
    composeText();
    WindowDc screen(labelWindow, kCopyOnlyDc);
    if (screen.get()) {
      BitBlt(screen.get(), 0, 0, compositionLayer.width(), compositionLayer.height(),
             compositionLayer.dc(), 0, 0, SRCCOPY);
    }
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

  // The text over the plain background, as composeText would draw it at textRect: the
  // background is one colour, so the copy is the same pixels wherever it lands.
  void drawTextLayer(HDC dc) {
    if (textRect.width() <= 0 || textRect.height() <= 0) return;
    if (!textLayer.make(dc, textRect.width(), textRect.height())) return;
    textLayer.selectFont(labelFont);
    HDC text = textLayer.dc();
    RECT all{0, 0, textLayer.width(), textLayer.height()};
    fillSolid(text, all, backColor);
    SetBkMode(text, TRANSPARENT);
    SetTextColor(text, textColor);
    DrawTextW(text, labelText.c_str(), static_cast<int>(labelText.size()), &all, textFormat);
  }

  void composeText() {
    HDC dc = compositionLayer.dc();
    const int width = compositionLayer.width();
    const int height = compositionLayer.height();
    BitBlt(dc, 0, 0, width, height, backgroundLayer.dc(), 0, 0, SRCCOPY);
    if (textRect.width() <= 0 || !textLayer.dc()) return;
    const int inset = settings.inset;
    const RECT visible =
        inset > 0 ? RECT{inset, inset, width - inset, height - inset} : RECT{0, 0, width, height};
    for (const DecorRect& copy : marqueeCopies(settings, textRect, width, height)) {
      const RECT place = toRect(copy);
      RECT shown{};
      if (!IntersectRect(&shown, &place, &visible)) continue;
      BitBlt(dc, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top,
             textLayer.dc(), shown.left - place.left, shown.top - place.top, SRCCOPY);
    }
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
        // The scrolling timer is the decorator's own: the label's procedure has nothing to do
        // with it.
        if (wParam == kTimerId) {
          scrollStep();
          showStep();
          return 0;
        }
        break;
      case WM_DESTROY:
        stopTimer();
        releaseLayers();
        return ui::WindowSubclass::forward(window, message, wParam, lParam);
      case WM_SETTEXT: {
        const LRESULT result = ui::WindowSubclass::forward(window, message, wParam, lParam);
        refresh(true);
        return result;
      }
      case WM_SETFONT: {
        const LRESULT result = ui::WindowSubclass::forward(window, message, wParam, lParam);
        labelFont = labelFontOf(window);
        refresh(true);
        return result;
      }
      case WM_MOUSEMOVE: {
        const LRESULT result = ui::WindowSubclass::forward(window, message, wParam, lParam);
        if (!tracking) {
          TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, window, kHoverMs};
          tracking = TrackMouseEvent(&track) != FALSE;
        }
        return result;
      }
      case WM_MOUSEHOVER: {
        const LRESULT result = ui::WindowSubclass::forward(window, message, wParam, lParam);
        if (pauseOnHover) stopTimer();
        return result;
      }
      case WM_MOUSELEAVE: {
        tracking = false;
        const LRESULT result = ui::WindowSubclass::forward(window, message, wParam, lParam);
        if (pauseOnHover) restartTimer();
        return result;
      }
      default:
        break;
    }
    return ui::WindowSubclass::forward(window, message, wParam, lParam);
  }
};

LabelDecorator::LabelDecorator() : state_(std::make_unique<State>()) {}

LabelDecorator::~LabelDecorator() {
  // The label may outlive the decorator (a test, or an exit routine that runs while windows
  // are open): its timer must not tick into a procedure that is gone. The subclass lets go of
  // the label by itself.
  if (state_->subclass.window()) state_->stopTimer();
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
