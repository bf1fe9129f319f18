/*
 * Scrolls a label's text by composing each picture off-screen and copying it to the window. A
 * paint runs prepare, which lays out the text and builds three layers if none fit, then
 * composeText and one copy. A timer tick moves textRect and composes again from the same layers,
 * without new layout. A change of text, font or inset drops the layers, and the next paint
 * rebuilds them. State holds the layers and settings, while its core delivers paints, ticks and
 * messages.
 */
#include "platform/decor/label_decorator.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/decor/decorator_core.h"
#include "platform/decor/layer.h"
#include "platform/ui/form.h"

namespace varnock {

struct LabelDecorator::State : DecoratorCore::Hooks {
  DecoratorCore core{*this};
  Layer backgroundLayer;
  Layer compositionLayer;
  // The text drawn once over the background, textRect's size: a tick copies it into place
  // instead of laying the glyphs out again.
  Layer textLayer;
  COLORREF backColor = GetSysColor(COLOR_BTNFACE);
  std::uint32_t textColor = ui::kNoColor;
  std::wstring labelText;
  DecorRect textRect;
  std::uint32_t textFormat = 0;
  MarqueeSettings settings;
  int intervalMs = 100;
  bool pauseOnHover = false;

  void bindLabel(HWND label, int direction, int continuous) {
    textColor = colourOr(textColor, COLOR_WINDOWTEXT);
    settings.direction = validDirection(direction);
    settings.continuous = continuous != 0;
    textRect = {};
    // Binding comes before startTimer, which returns at once when the core has no window.
    core.bind(label);
    // Layers left from an earlier label of equal size would pass fits() and show that label's
    // text.
    releaseLayers();
    InvalidateRect(label, nullptr, TRUE);
    core.startTimer(intervalMs);
  }

  void release() override { releaseLayers(); }

  void releaseLayers() {
    textLayer.release();
    compositionLayer.release();
    backgroundLayer.release();
  }

  void refresh(bool relayout) {
    if (relayout) releaseLayers();
    // Without this test a call before attach would pass a null window, which makes InvalidateRect
    // repaint every window. No erase is asked for, because the paint covers the whole client area.
    if (core.window()) InvalidateRect(core.window(), nullptr, FALSE);
  }

  // Rebuilds the layers when the label's size differs from theirs; false when there are none.
  bool prepare(HDC dc) {
    RECT client{};
    GetClientRect(core.window(), &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // Only the size is compared, so whatever else changes the picture has to release the layers,
    // as refresh(true) does.
    if (compositionLayer.fits(width, height)) return true;
    releaseLayers();
    // A label of zero width or height ends here too, as make refuses such sizes; render then draws
    // nothing.
    if (!compositionLayer.make(dc, width, height) || !backgroundLayer.make(dc, width, height)) {
      releaseLayers();
      return false;
    }
    // The order matters: layoutText measures with the font selected here, and drawTextLayer needs
    // the textRect and textFormat it sets.
    compositionLayer.selectFont(core.font());
    layoutText();
    drawBackground();
    drawTextLayer(dc);
    return true;
  }

  void render(HDC dc) override {
    if (!prepare(dc)) return;
    composeText();
    BitBlt(dc, 0, 0, compositionLayer.width(), compositionLayer.height(), compositionLayer.dc(), 0,
           0, SRCCOPY);
  }

  // A tick shows the moved text at once, without a paint cycle: the text is copied from its
  // layer, and only the label's own pixels are drawn.
  void showStep() {
    HWND label = core.window();
    if (!compositionLayer.dc()) {
      InvalidateRect(label, nullptr, FALSE);  // the next paint lays the text out
      return;
    }
    // textRect has already moved, so a hidden label's text keeps its pace and only the drawing is
    // saved.
    if (!IsWindowVisible(label)) return;
    composeText();
    WindowDc screen(label, kCopyOnlyDc);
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
    labelText = windowTextOf(core.window());
    textRect = {};
    // The empty textRect makes drawTextLayer and composeText stop early, leaving just the
    // background.
    if (labelText.empty()) return;
    const bool lineBreak = labelText.find(L"\r\n") != std::wstring::npos;
    const MarqueeMeasure measure = marqueeMeasure(settings, width, height, lineBreak);
    RECT bounds = toRect(measure.bounds);
    // With the calculate flag DrawTextW draws nothing and fits bounds to the text, whose size then
    // goes into marqueeLayout.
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
    textLayer.selectFont(core.font());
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
    // Copying the background first wipes the text from its previous position.
    BitBlt(dc, 0, 0, width, height, backgroundLayer.dc(), 0, 0, SRCCOPY);
    if (textRect.width() <= 0 || !textLayer.dc()) return;
    const int inset = settings.inset;
    // With inset 5 a 200 x 30 label shows text only within 5, 5, 195, 25. An inset that leaves no
    // area makes each IntersectRect below fail, so no text is drawn.
    const RECT visible =
        inset > 0 ? RECT{inset, inset, width - inset, height - inset} : RECT{0, 0, width, height};
    for (const DecorRect& copy : marqueeCopies(settings, textRect, width, height)) {
      const RECT place = toRect(copy);
      RECT shown{};
      if (!IntersectRect(&shown, &place, &visible)) continue;
      // The source offset skips what is cut off at the left or top. A copy 100 wide at left -30
      // with inset 5 is shown from 5 to 70: 65 pixels, taken from column 35 of the text layer.
      BitBlt(dc, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top,
             textLayer.dc(), shown.left - place.left, shown.top - place.top, SRCCOPY);
    }
  }

  void tick() override {
    textRect = marqueeStep(settings, textRect, compositionLayer.width(), compositionLayer.height());
    showStep();
  }

  // Apart from the hit test, messages go on to the label's own procedure. HTCLIENT brings mouse
  // moves to the label, and from those the core requests the hover and leave messages used below.
  std::optional<LRESULT> takeMessage(HWND, UINT message, WPARAM, LPARAM) override {
    // A static label lets the mouse through; hovering must reach this one.
    if (message == WM_NCHITTEST) return HTCLIENT;
    return std::nullopt;
  }

  void afterMessage(UINT message, WPARAM) override {
    switch (message) {
      case WM_SETTEXT:
      case WM_SETFONT:
        // The label already holds its new text or font by now, so the next paint measures the
        // current one.
        refresh(true);
        break;
      case WM_MOUSEHOVER:
        if (pauseOnHover) core.stopTimer();
        break;
      case WM_MOUSELEAVE:
        // textRect is untouched by the pause, so the text goes on from where it stopped, after one
        // full interval.
        if (pauseOnHover) core.startTimer(intervalMs);
        break;
      default:
        break;
    }
  }
};

LabelDecorator::LabelDecorator() : state_(std::make_unique<State>()) {}

LabelDecorator::~LabelDecorator() = default;

int LabelDecorator::attach(ui::WindowHandle label, int continuous, int direction) {
  // Tested before anything changes, so a refused call leaves the present label scrolling.
  // Attaching the same live label again is refused as well.
  if (state_->core.servesLiveWindow()) return 0;
  if (!label || !IsWindow(label)) return 0;
  state_->bindLabel(label, direction, continuous);
  InvalidateRect(label, nullptr, TRUE);
  return 1;
}

void LabelDecorator::setInset(int pixels) {
  // Also works before attach: bindLabel sets only direction and continuous, so the inset is kept.
  state_->settings.inset = validInset(pixels);
  state_->refresh(true);
}

// Read when a hover or leave message arrives; the timer is not touched here.
void LabelDecorator::setPauseOnHover(int flag) { state_->pauseOnHover = flag != 0; }

int LabelDecorator::inset() const { return state_->settings.inset; }
int LabelDecorator::intervalMs() const { return state_->intervalMs; }
bool LabelDecorator::pauseOnHover() const { return state_->pauseOnHover; }
DecorRect LabelDecorator::textRect() const { return state_->textRect; }
// Also false while a hover holds the text still, because pausing stops the timer.
bool LabelDecorator::scrolling() const { return state_->core.timerRunning(); }

}  // namespace varnock
