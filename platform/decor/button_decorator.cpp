/*
 * Draws a push button's face off screen and animates busy dots over it. Window messages arrive
 * through the DecoratorCore hooks, change the state or caption and invalidate the button; render
 * then redraws the face, copies it to the surface, adds the dots and copies the result to the
 * window. A timer tick takes a shorter path that redraws just the icon box from the kept face.
 * faceCurrent links the two paths: drawing the face sets it, and a change of look clears it.
 * Dropping the layers makes the next render measure and lay out again.
 */
#include "platform/decor/button_decorator.h"

#include <windows.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/unique_handle.h"
#include "platform/decor/decorator_core.h"
#include "platform/decor/layer.h"
#include "platform/ui/form.h"

namespace varnock {

namespace {

// UniqueHandle wants a closer that returns void, while CloseThemeData returns an HRESULT.
void closeTheme(HTHEME theme) { CloseThemeData(theme); }
using ThemeData = UniqueHandle<HTHEME, closeTheme>;

}  // namespace

struct ButtonDecorator::State : DecoratorCore::Hooks {
  DecoratorCore core{*this};
  // The finished picture: the face with the dots blended over it, copied to the window in one step
  // so that no half-drawn button shows.
  Layer surface;
  // Everything but the busy indicator, as the last paint drew it: a tick puts the indicator's
  // next step over it.
  Layer face;
  // While false, a tick asks for a full paint instead of putting dots over an outdated face.
  bool faceCurrent = false;
  // The visual-styles data of the button, open while the surface lives.
  ThemeData theme;
  Layer accent;             // one dot's square filled with accentColor
  std::vector<int> levels;  // of dots 1..dotCount
  int dotCount = 0;
  int phase = 0;
  COLORREF faceColor = GetSysColor(COLOR_BTNFACE);
  COLORREF accentColor = RGB(58, 144, 210);
  std::uint32_t textColor = ui::kNoColor;
  std::wstring captionText;
  ButtonLayout layout;
  // Borrowed from the button through BM_GETIMAGE, so it is not destroyed here.
  HICON buttonIcon = nullptr;
  int state = kFaceNormal;
  bool busy = false;

  // Resets the state for a new button. The phase is advanced once from 0 so that levels already
  // holds a real step before the first tick. Layers measured for an earlier button are dropped, so
  // the next render lays out afresh.
  void bindButton(HWND button) {
    textColor = colourOr(textColor, COLOR_BTNTEXT);
    state = IsWindowEnabled(button) ? kFaceNormal : kFaceDisabled;
    captionText = windowTextOf(button);
    busy = false;
    dotCount = kBusyDotCount;
    levels.assign(kBusyDotCount, 0);
    phase = 0;
    advancePhase();
    core.bind(button);
    releaseSurface();
    InvalidateRect(button, nullptr, TRUE);
  }

  void advancePhase() {
    // The phase moves first because the levels are worked out from the new one.
    phase = nextBusyPhase(phase, dotCount);
    levels = busyDotLevels(phase, dotCount);
  }

  void setBusy(bool on) {
    busy = on;
    core.startTimer(busy ? kBusyStepMs : 0);
    // A new layout is needed because the busy dots reserve an icon box even on a button that has
    // no icon.
    refresh(true);
  }

  // The layers and layout are kept, since a change of state alters the look but no measurement.
  void setState(int newState) {
    state = newState;
    faceCurrent = false;
    InvalidateRect(core.window(), nullptr, FALSE);
  }

  void refresh(bool relayout) {
    if (relayout) releaseSurface();
    faceCurrent = false;
    // setBusy may come before attach, and InvalidateRect with a null window would repaint every
    // window on the desktop.
    if (core.window()) InvalidateRect(core.window(), nullptr, FALSE);
  }

  void release() override { releaseSurface(); }

  void releaseSurface() {
    surface.release();
    face.release();
    accent.release();
    // The theme goes with the layers, so after WM_THEMECHANGED the next render opens fresh theme
    // data.
    theme.reset();
    faceCurrent = false;
  }

  void render(HDC dc) override {
    HWND button = core.window();
    RECT client{};
    GetClientRect(button, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // The layers survive paints of the same size; a resize, or a release by refresh, leads to a
    // rebuild here.
    if (!surface.fits(width, height)) {
      releaseSurface();
      if (!surface.make(dc, width, height) || !face.make(dc, width, height)) {
        // Both layers go if either fails, so a surface without its face is not taken for usable on
        // the next paint. This paint draws nothing.
        releaseSurface();
        return;
      }
      // The font must be in the face's DC before layOut, which measures the caption there.
      face.selectFont(core.font());
      theme.reset(OpenThemeData(button, L"BUTTON"));
      layOut();
    }
    // Redrawn on every paint whatever faceCurrent says; that flag matters to showStep alone.
    drawFace();
    BitBlt(surface.dc(), 0, 0, width, height, face.dc(), 0, 0, SRCCOPY);
    if (busy) drawDots(surface.dc(), pressedOffset());
    BitBlt(dc, 0, 0, width, height, surface.dc(), 0, 0, SRCCOPY);
  }

  [[nodiscard]] int pressedOffset() const { return state == kFacePressed ? 1 : 0; }

  // A tick shows the indicator's next step at once, without a paint cycle: only the icon box
  // is drawn again, over the face the last paint left.
  void showStep() {
    HWND button = core.window();
    // The full paint asked for here still shows the new step, because tick has already advanced
    // the levels.
    if (!faceCurrent || !surface.dc()) {
      InvalidateRect(button, nullptr, FALSE);
      return;
    }
    if (!busy || !IsWindowVisible(button)) return;
    // The pressed offset moves the squares one pixel right and down, out of the icon box.
    RECT area = toRect(layout.iconRect);
    area.right += 1;
    area.bottom += 1;
    const RECT all{0, 0, surface.width(), surface.height()};
    // Clips the widened box to the surface: with a surface 80 wide, a box ending at 80 grows to 81
    // and is cut back to 80. No overlap means nothing to draw.
    if (!IntersectRect(&area, &area, &all)) return;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // The dots are blended, so the plain face is put back first; otherwise traces of the previous
    // step would remain beneath the new one.
    BitBlt(surface.dc(), area.left, area.top, width, height, face.dc(), area.left, area.top,
           SRCCOPY);
    drawDots(surface.dc(), pressedOffset());
    WindowDc screen(button, kCopyOnlyDc);
    if (screen.get()) {
      BitBlt(screen.get(), area.left, area.top, width, height, surface.dc(), area.left, area.top,
             SRCCOPY);
    }
  }

  void layOut() {
    buttonIcon = reinterpret_cast<HICON>(SendMessageW(core.window(), BM_GETIMAGE, IMAGE_ICON, 0));
    // With neither an icon nor dots, no room is asked for. Otherwise the larger metric gives a
    // square box: 16 and 20 give 20.
    const int iconSize = (!busy && !buttonIcon) ? 0
                                                : std::max(GetSystemMetrics(SM_CXSMICON),
                                                           GetSystemMetrics(SM_CYSMICON));
    int textWidth = 0;
    int textHeight = 0;
    if (!captionText.empty()) {
      RECT measured{0, 0, face.width(), face.height()};
      // DT_CALCRECT measures without drawing. The ampersand prefix is left out of the width,
      // matching DST_PREFIXTEXT in drawFace: "&Open" is measured as "Open".
      DrawTextW(face.dc(), captionText.c_str(), static_cast<int>(captionText.size()), &measured,
                DT_SINGLELINE | DT_CALCRECT);
      textWidth = measured.right - measured.left;
      textHeight = measured.bottom - measured.top;
    }
    layout = buttonLayout(face.width(), face.height(), iconSize, textWidth, textHeight);
  }

  void drawFrame(HDC dc, const RECT& rect) {
    // Without theme data, as when visual styles are off, the classic frame below is drawn instead.
    if (theme) {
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
    // DrawFrameControl takes a rectangle it may write to, hence the copy.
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
      // The last 0 means the accent layer has no alpha of its own, so the dot's level alone sets
      // the mix with the white beneath. At alpha 128 the default accent (58, 144, 210) comes out
      // near (156, 199, 232).
      const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(busyDotAlpha(levels[i])), 0};
      AlphaBlend(dc, square.left + offset, square.top + offset, square.width(), square.height(),
                 accent.dc(), 0, 0, first.width(), first.height(), blend);
    }
  }

  // The frame, the caption and the icon: all of the button but the busy indicator.
  void drawFace() {
    HDC dc = face.dc();
    const RECT all{0, 0, face.width(), face.height()};
    fillSolid(dc, all, faceColor);
    drawFrame(dc, all);
    // Set before the early return below, so a button without a caption also counts as drawn.
    faceCurrent = true;
    const int offset = pressedOffset();
    // While busy, the dots take the icon's box, so the icon is left out.
    if (!busy && buttonIcon) {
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
      // No offset is added, since a disabled face is never the pressed one.
      DrawStateW(dc, nullptr, nullptr, caption, length, text.left, text.top, text.width(),
                 text.height(), DST_PREFIXTEXT | DSS_DISABLED);
    } else {
      SetTextColor(dc, textColor);
      DrawStateW(dc, nullptr, nullptr, caption, length, text.left + offset, text.top + offset,
                 text.width(), text.height(), DST_PREFIXTEXT | DSS_NORMAL);
    }
  }

  void tick() override {
    advancePhase();
    showStep();
  }

  std::optional<LRESULT> takeMessage(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) override {
    // Only the button release is taken over here; nullopt leaves any other message to the core.
    if (message != WM_LBUTTONUP) return std::nullopt;
    // The face the release leaves follows the state before the button's own handling.
    const int after = state == kFacePressed ? kFaceHot : kFaceNormal;
    const LRESULT result = DecoratorCore::forward(window, message, wParam, lParam);
    setState(after);
    return result;
  }

  void afterMessage(UINT message, WPARAM wParam) override {
    switch (message) {
      case WM_MOUSEHOVER:
        setState(kFaceHot);
        break;
      case WM_MOUSELEAVE:
        setState(kFaceNormal);
        break;
      case WM_LBUTTONDOWN:
        setState(kFacePressed);
        break;
      case WM_ENABLE:
        setState(wParam ? kFaceNormal : kFaceDisabled);
        break;
      case WM_SETTEXT:
        // The caption is read back from the window, so the button must already have stored its new
        // text by now.
        captionText = windowTextOf(core.window());
        refresh(true);
        break;
      case WM_SETFONT:
      case WM_THEMECHANGED:
      case BM_SETIMAGE:
        // Font, theme and image affect the measurements or the theme data, so the layers are
        // rebuilt rather than just repainted.
        refresh(true);
        break;
      default:
        break;
    }
  }
};

ButtonDecorator::ButtonDecorator() : state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to delete it.
ButtonDecorator::~ButtonDecorator() = default;

// Returns 1 once bound, or 0 when a live window is already served or the handle is null or dead.
// After the served window is gone, the decorator can be attached to another. The accent argument
// is ignored when useAccent is 0.
int ButtonDecorator::attach(ui::WindowHandle button, std::uint32_t accent, int useAccent) {
  if (state_->core.servesLiveWindow()) return 0;
  if (!button || !IsWindow(button)) return 0;
  if (useAccent) {
    state_->accentColor = accent;
    // drawDots remakes the accent square only when its size changes, so the old colour would
    // otherwise stay.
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
