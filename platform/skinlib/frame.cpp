/*
 * Draws a window's title bar and border in the skin's colours and runs its caption buttons in
 * place of the system. frameMessage is fed the messages of a subclassed window; takeFrame marks
 * the window with a property, and while the mark is there painting, hit-testing and button presses
 * are handled here. State is kept in window properties, while layoutOf works out the geometry anew
 * for each paint or pointer test, so both agree. A press goes from pressButton through
 * followPointer to releaseButton, which sends the system command.
 */
#include "platform/skinlib/frame.h"

#include <commctrl.h>

#include "appearance/skin/contrast.h"
#include "platform/skinlib/face.h"
#include "platform/skinlib/skin_state.h"

namespace varnock::skinlib {

namespace {

using namespace skinformat;

// Its presence alone marks a window whose frame is drawn here; the value is not read.
const wchar_t kFrameProperty[] = L"Varnock.Skin.Frame";
// Stored as the exception: a window without this property is painted as active.
const wchar_t kInactiveProperty[] = L"Varnock.Skin.Inactive";
// The hit-test code of the caption button under the pointer; absent when there is none.
const wchar_t kHotButtonProperty[] = L"Varnock.Skin.HotButton";
// While a caption button is held down: its hit-test code, and whether the pointer is on it.
const wchar_t kPressedProperty[] = L"Varnock.Skin.Pressed";
const wchar_t kHeldProperty[] = L"Varnock.Skin.Held";

// Drawn by the themed Windows frame outside WM_NCPAINT.
constexpr UINT kThemedCaptionPaint = 0x00AE;
constexpr UINT kThemedFramePaint = 0x00AF;

// layoutOf adds at most close, maximise and minimise and does not check the bound, so a further
// button needs a larger number here.
constexpr int kMostButtons = 3;

struct CaptionButton {
  int hit;  // HTCLOSE, HTMAXBUTTON or HTMINBUTTON
  RECT place;
};

// Places in window coordinates (0, 0 at the window's top left corner).
struct FrameLayout {
  int width;
  int height;
  RECT client;
  RECT caption;  // empty when the window shows no title bar
  RECT icon;     // empty when there is none
  RECT text;
  CaptionButton buttons[kMostButtons];  // from the right
  int buttonCount;
};

// A missing property reads as 0, which is no caption button's hit-test code and so can stand for
// "none".
int propertyOf(HWND window, const wchar_t* name) {
  return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(window, name)));
}

// Zero removes the property instead of storing it, so tests for mere presence and tests of the
// value give the same answer.
void setProperty(HWND window, const wchar_t* name, int value) {
  if (value == 0) {
    RemovePropW(window, name);
  } else {
    SetPropW(window, name, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(value)));
  }
}

bool taken(HWND window) { return GetPropW(window, kFrameProperty) != nullptr; }

// WS_CAPTION is made of two style bits, one of them WS_BORDER, so the whole mask is compared; a
// window with just a border does not qualify.
bool wantsFrame(HWND window) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  // Scroll bars and menu bars of a window's frame are the system's to draw.
  return (style & WS_CHILD) == 0 && (style & WS_CAPTION) == WS_CAPTION &&
         (style & (WS_VSCROLL | WS_HSCROLL)) == 0 && GetMenu(window) == nullptr;
}

// Asks the window first and its class second, the small icon before the big one each time. The
// handle is borrowed, so callers must not destroy it.
HICON iconOf(HWND window) {
  auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
  if (icon == nullptr) {
    icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  }
  if (icon == nullptr) {
    icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
  }
  if (icon == nullptr) {
    icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
  }
  return icon;
}

// Example: a 300 x 200 window whose client area starts at (8, 31) has a border of 8 and a title
// bar of 31 - 8 = 23 rows, at {8, 8, 292, 31}. Buttons are 23 - 4 = 19 wide, so close lies at
// {271, 10, 290, 29} and the next one at {250, 10, 269, 29}.
FrameLayout layoutOf(HWND window) {
  FrameLayout layout{};
  RECT outer;
  RECT client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  layout.width = outer.right - outer.left;
  layout.height = outer.bottom - outer.top;
  layout.client.left = origin.x - outer.left;
  layout.client.top = origin.y - outer.top;
  layout.client.right = layout.client.left + client.right;
  layout.client.bottom = layout.client.top + client.bottom;
  // The left border's width is taken for the top and right ones too; what remains above the client
  // area is the title bar.
  const int border = layout.client.left;
  const int captionHeight = layout.client.top - border;
  // The caption stays empty and the button count 0 here, so hitOf answers HTNOWHERE and paintFrame
  // draws just the border.
  if (border < 0 || captionHeight <= 0) {
    return layout;
  }
  layout.caption = {border, border, layout.width - border, layout.client.top};

  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  const int size = captionHeight > 10 ? captionHeight - 4 : captionHeight;
  const int top = layout.caption.top + (captionHeight - size) / 2;
  int right = layout.caption.right - 2;
  // Each call places a button to the left of the one before, with a gap of 2, so the order of the
  // calls is the order from the right edge.
  const auto add = [&](int hit) {
    layout.buttons[layout.buttonCount++] = {hit, {right - size, top, right, top + size}};
    right -= size + 2;
  };
  // As in the system's frames: no caption button without a system menu, and a tool window has
  // only its close button.
  if ((style & WS_SYSMENU) != 0) {
    add(HTCLOSE);
    if ((exStyle & WS_EX_TOOLWINDOW) == 0) {
      if ((style & WS_MAXIMIZEBOX) != 0) {
        add(HTMAXBUTTON);
      }
      if ((style & WS_MINIMIZEBOX) != 0) {
        add(HTMINBUTTON);
      }
    }
  }
  int left = layout.caption.left + 4;
  if ((style & WS_SYSMENU) != 0 && (exStyle & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW)) == 0 &&
      iconOf(window) != nullptr) {
    int iconSize = GetSystemMetrics(SM_CXSMICON);
    // Keeps at least one row free above and below: in a title bar of 16 rows a 16-pixel icon
    // shrinks to 14.
    if (iconSize > captionHeight - 2) {
      iconSize = captionHeight - 2;
    }
    const int iconTop = layout.caption.top + (captionHeight - iconSize) / 2;
    layout.icon = {left - 1, iconTop, left - 1 + iconSize, iconTop + iconSize};
    left = layout.icon.right + 4;
  }
  // `right` has already moved past the last button added, so the title ends before the buttons
  // however many there are.
  layout.text = {left, layout.caption.top, right - 2, layout.caption.bottom};
  return layout;
}

// The frame's answer for a point in window coordinates; HTNOWHERE outside the title bar.
int hitOf(const FrameLayout& layout, POINT point) {
  // PtInRect leaves out the right and bottom edges, so the first client row below the title bar
  // does not count as part of it.
  if (!PtInRect(&layout.caption, point)) {
    return HTNOWHERE;
  }
  // Buttons are tested before the icon, so where a narrow window makes them overlap the button
  // wins.
  for (int i = 0; i < layout.buttonCount; ++i) {
    if (PtInRect(&layout.buttons[i].place, point)) {
      return layout.buttons[i].hit;
    }
  }
  return PtInRect(&layout.icon, point) ? HTSYSMENU : HTCAPTION;
}

POINT windowPointOfScreen(HWND window, LPARAM lParam) {
  RECT outer;
  GetWindowRect(window, &outer);
  // The halves are signed: on a monitor left of the primary one, 0xFFF6 means -10, not 65526. With
  // the window's left edge at -50 that gives 40.
  return {static_cast<short>(LOWORD(lParam)) - outer.left,
          static_cast<short>(HIWORD(lParam)) - outer.top};
}

// Messages received under mouse capture carry client coordinates, which are negative above the
// client area; they go by way of the screen to the coordinates the layout uses.
POINT windowPointOfClient(HWND window, LPARAM lParam) {
  POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(window, &point);
  RECT outer;
  GetWindowRect(window, &outer);
  return {point.x - outer.left, point.y - outer.top};
}

bool isCaptionButton(int hit) { return hit == HTCLOSE || hit == HTMAXBUTTON || hit == HTMINBUTTON; }

bool hasButton(const FrameLayout& layout, int hit) {
  for (int i = 0; i < layout.buttonCount; ++i) {
    if (layout.buttons[i].hit == hit) {
      return true;
    }
  }
  return false;
}

// The font is made on first use and kept in the skin state, so callers must not delete it. If
// making it fails, the stock font serves and the next call tries again.
HFONT captionFont() {
  SkinState& state = skinState();
  if (!state.captionFont) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      state.captionFont.reset(CreateFontIndirectW(&metrics.lfCaptionFont));
    }
  }
  return state.captionFont ? state.captionFont.get()
                           : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Leaves the DC's brush colour changed; a caller that needs the old one must save and restore it.
void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  SetDCBrushColor(dc, colour);
  const RECT rect = {left, top, right, bottom};
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// The glyph sits a quarter of the button in from each side: a button of 19 has an inset of 4, a
// glyph of 11 and strokes 2 thick.
void drawGlyph(HDC dc, const CaptionButton& button, bool zoomed, COLORREF ink) {
  const RECT& b = button.place;
  const int size = b.right - b.left;
  const int inset = size / 4;
  const int stroke = size >= 16 ? 2 : 1;
  const int left = b.left + inset;
  const int top = b.top + inset;
  const int right = b.right - inset;
  const int bottom = b.bottom - inset;
  switch (button.hit) {
    case HTCLOSE: {
      const UniquePen pen(CreatePen(PS_SOLID, stroke, ink));
      const Selection selection(dc, pen.get());
      MoveToEx(dc, left, top, nullptr);
      LineTo(dc, right, bottom);
      // LineTo leaves out its end point, so this diagonal starts at right - 1 and aims at left - 1
      // to mirror the first one.
      MoveToEx(dc, right - 1, top, nullptr);
      LineTo(dc, left - 1, bottom);
      break;
    }
    case HTMINBUTTON:
      fill(dc, left, bottom - stroke, right, bottom, ink);
      break;
    case HTMAXBUTTON: {
      // Maximised: two windows, one behind the other; else one window with its title bar.
      const int shift = zoomed ? (right - left) / 3 : 0;
      const auto box = [&](int l, int t, int r, int bo) {
        fill(dc, l, t, r, t + stroke + 1, ink);
        fill(dc, l, bo - 1, r, bo, ink);
        fill(dc, l, t, l + 1, bo, ink);
        fill(dc, r - 1, t, r, bo, ink);
      };
      if (zoomed) {
        // For a glyph of 11 the shift is 3: this box is moved right by 3 and the other down by 3,
        // and both are 8 x 8.
        box(left + shift, top, right, bottom - shift);
      }
      box(left, top + shift, right - shift, bottom);
      break;
    }
    default:
      break;
  }
}

COLORREF colourOf(ColourRole role) { return skinColour(role); }

// Works in window coordinates whatever the DC; a caller drawing into a bitmap has to shift the
// origin first.
void drawCaption(HDC dc, HWND window, const FrameLayout& layout, COLORREF face, COLORREF ink) {
  const SkinState& skin = skinState();
  paintFace(dc, layout.caption, face, skin.look.faceLightPercent);

  if (!IsRectEmpty(&layout.icon)) {
    DrawIconEx(dc, layout.icon.left, layout.icon.top, iconOf(window),
               layout.icon.right - layout.icon.left, layout.icon.bottom - layout.icon.top, 0,
               nullptr, DI_NORMAL);
  }

  // Room for 255 characters and the terminator; a longer title is cut before it is drawn.
  wchar_t title[256];
  const int length = GetWindowTextW(window, title, 256);
  // Restoring takes the shared caption font out of the DC again, along with the text colour and
  // background mode.
  const int saved = SaveDC(dc);
  SelectObject(dc, captionFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  RECT textPlace = layout.text;
  DrawTextW(dc, title, length, &textPlace,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  RestoreDC(dc, saved);

  const int pressed = propertyOf(window, kPressedProperty);
  const bool held = GetPropW(window, kHeldProperty) != nullptr;
  const int hot = propertyOf(window, kHotButtonProperty);
  // RoundRect wants the full width and height of the corner's ellipse, so a radius of 3 is passed
  // as 6.
  const int radius = skin.look.cornerRadius * 2;
  for (int i = 0; i < layout.buttonCount; ++i) {
    const CaptionButton& button = layout.buttons[i];
    const bool down = pressed == button.hit && held;
    // While one button is held no other lights up as hot, and the held one looks pressed just
    // while the pointer is on it.
    if (down || (pressed == 0 && hot == button.hit)) {
      const COLORREF back = colourOf(down ? kButtonPressed : kButtonHot);
      const UniqueBrush brush(CreateSolidBrush(back));
      const UniquePen pen(CreatePen(PS_SOLID, 1, colourOf(kButtonBorder)));
      const Selection brushSelection(dc, brush.get());
      const Selection penSelection(dc, pen.get());
      RoundRect(dc, button.place.left, button.place.top, button.place.right, button.place.bottom,
                radius, radius);
      // `ink` was chosen against the title bar's face, so a legible colour is chosen again for
      // this button's own background.
      const uint32_t candidates[] = {ink, colourOf(kButtonText), RGB(255, 255, 255), RGB(0, 0, 0)};
      drawGlyph(dc, button, IsZoomed(window) != FALSE,
                legibleOn(back, candidates, sizeof candidates / sizeof candidates[0]));
    } else {
      drawGlyph(dc, button, IsZoomed(window) != FALSE, ink);
    }
  }
}

void paintFrame(HWND window) {
  // Callers need not check: a window that is not taken, or is minimised, is left alone.
  if (!taken(window) || IsIconic(window)) {
    return;
  }
  const FrameLayout layout = layoutOf(window);
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) {
    return;
  }
  const bool active = GetPropW(window, kInactiveProperty) == nullptr;
  // An inactive title bar takes the face colour 45 percent of the way to the window background.
  const COLORREF face =
      active ? colourOf(kButtonFace) : mixColours(colourOf(kButtonFace), colourOf(kWindowBack), 45);
  const uint32_t candidates[] = {colourOf(kButtonText), colourOf(kWindowText), RGB(255, 255, 255),
                                 RGB(0, 0, 0)};
  const COLORREF ink = legibleOn(face, candidates, sizeof candidates / sizeof candidates[0]);

  const int saved = SaveDC(dc);
  // The window DC covers the client area as well; without this the fill below would paint over the
  // window's contents.
  ExcludeClipRect(dc, layout.client.left, layout.client.top, layout.client.right,
                  layout.client.bottom);
  // The border in the title bar's colour, edged in the skin's button border.
  fill(dc, 0, 0, layout.width, layout.height, face);
  if (!IsRectEmpty(&layout.caption)) {
    // Drawn off screen and copied in one go, so the title bar never shows half drawn.
    const int width = layout.caption.right - layout.caption.left;
    const int height = layout.caption.bottom - layout.caption.top;
    const MemoryDc memory(CreateCompatibleDC(dc));
    const UniqueBitmap bitmap(CreateCompatibleBitmap(dc, width, height));
    if (memory && bitmap) {
      const Selection selection(memory.get(), bitmap.get());
      // Moves the caption's corner, say (8, 8) in the window, to (0, 0) in the bitmap.
      SetViewportOrgEx(memory.get(), -layout.caption.left, -layout.caption.top, nullptr);
      drawCaption(memory.get(), window, layout, face, ink);
      // BitBlt reads its source point through this origin too: left at -8, the point (0, 0) would
      // lie outside the bitmap.
      SetViewportOrgEx(memory.get(), 0, 0, nullptr);
      BitBlt(dc, layout.caption.left, layout.caption.top, width, height, memory.get(), 0, 0,
             SRCCOPY);
    } else {
      // When the bitmap or its DC cannot be made, the title bar is still drawn, straight onto the
      // window.
      drawCaption(dc, window, layout, face, ink);
    }
  }
  SetDCBrushColor(dc, colourOf(kButtonBorder));
  const RECT outline = {0, 0, layout.width, layout.height};
  FrameRect(dc, &outline, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  RestoreDC(dc, saved);
  ReleaseDC(window, dc);
}

// The window's region covers the whole window; a region of another size is made anew.
void fitRegion(HWND window) {
  RECT outer;
  GetWindowRect(window, &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  const UniqueRegion current(CreateRectRgn(0, 0, 0, 0));
  RECT box = {0, 0, 0, 0};
  // A window without a region gives ERROR; the box then stays empty and a region is made below.
  if (current && GetWindowRgn(window, current.get()) != ERROR) {
    GetRgnBox(current.get(), &box);
  }
  // Setting a region can send position messages that lead back to this function; stopping when the
  // size already fits ends that round.
  if (box.left == 0 && box.top == 0 && box.right == width && box.bottom == height) {
    return;
  }
  HRGN region = CreateRectRgn(0, 0, width, height);
  if (region != nullptr && !SetWindowRgn(window, region, IsWindowVisible(window))) {
    DeleteObject(region);  // the system owns it only once it is set
  }
}

void endTracking(HWND window) {
  // Read before the properties go, because they are the only record that a press is under way.
  const bool tracking = GetPropW(window, kPressedProperty) != nullptr;
  RemovePropW(window, kPressedProperty);
  RemovePropW(window, kHeldProperty);
  // The properties are already gone at this point, so the WM_CAPTURECHANGED this sends finds no
  // press to cancel. A capture held by another window is left alone.
  if (tracking && GetCapture() == window) {
    ReleaseCapture();
  }
}

WPARAM commandOf(HWND window, int hit) {
  switch (hit) {
    case HTCLOSE:
      return SC_CLOSE;
    case HTMINBUTTON:
      return SC_MINIMIZE;
    // Only the maximise button gets here; it restores a window that is already maximised.
    default:
      return IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE;
  }
}

bool pressButton(HWND window, int hit, LPARAM screenPoint) {
  const FrameLayout layout = layoutOf(window);
  // The point is tested against the layout again, so a code for a button that is not drawn there
  // starts no press.
  if (!isCaptionButton(hit) || hitOf(layout, windowPointOfScreen(window, screenPoint)) != hit) {
    return false;
  }
  setProperty(window, kPressedProperty, hit);
  setProperty(window, kHeldProperty, 1);
  // Capture keeps the moves and the release coming to this window even when the pointer leaves it.
  SetCapture(window);
  paintFrame(window);
  return true;
}

// The pointer moved while a caption button is held: it shows pressed while the pointer is on it.
void followPointer(HWND window, LPARAM clientPoint) {
  const int pressed = propertyOf(window, kPressedProperty);
  const bool on = hitOf(layoutOf(window), windowPointOfClient(window, clientPoint)) == pressed;
  // Repaints only when the pointer crosses the button's edge, not for each move.
  if (on != (GetPropW(window, kHeldProperty) != nullptr)) {
    setProperty(window, kHeldProperty, on ? 1 : 0);
    paintFrame(window);
  }
}

// The button is let go: its command runs when the pointer is still on it.
void releaseButton(HWND window, LPARAM clientPoint) {
  // This and the test below must come before endTracking, which clears the pressed button.
  const int pressed = propertyOf(window, kPressedProperty);
  const bool on = hitOf(layoutOf(window), windowPointOfClient(window, clientPoint)) == pressed;
  endTracking(window);
  paintFrame(window);
  if (on) {
    POINT point = {static_cast<short>(LOWORD(clientPoint)),
                   static_cast<short>(HIWORD(clientPoint))};
    ClientToScreen(window, &point);
    // Comes last, because the command may close and destroy the window; nothing here uses the
    // window afterwards.
    SendMessageW(window, WM_SYSCOMMAND, commandOf(window, pressed), MAKELPARAM(point.x, point.y));
  }
}

void setHotButton(HWND window, int hit) {
  // Repeated moves over the same button end here, without a repaint or a new tracking request.
  if (propertyOf(window, kHotButtonProperty) == hit) {
    return;
  }
  setProperty(window, kHotButtonProperty, hit);
  paintFrame(window);
  if (hit != 0) {
    // Asks for the WM_NCMOUSELEAVE that clears the highlight. One request yields one such message,
    // so each newly hot button asks again.
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE | TME_NONCLIENT, window, 0};
    TrackMouseEvent(&track);
  }
}

}  // namespace

void takeFrame(HWND window) {
  if (!wantsFrame(window)) {
    return;
  }
  // Only an untaken window is tested for a region: once taken it carries the one from fitRegion,
  // which would look like a shape of its own. A repeated call just refits that region.
  if (!taken(window)) {
    // A window that shapes itself keeps the system's frame.
    const UniqueRegion own(CreateRectRgn(0, 0, 0, 0));
    if (!own || GetWindowRgn(window, own.get()) != ERROR) {
      return;
    }
    if (GetActiveWindow() != window) {
      SetPropW(window, kInactiveProperty, reinterpret_cast<HANDLE>(1));
    }
    SetPropW(window, kFrameProperty, reinterpret_cast<HANDLE>(1));
  }
  fitRegion(window);
}

void giveBackFrame(HWND window) {
  if (!taken(window)) {
    return;
  }
  // Must precede forgetFrame, which drops the pressed mark that endTracking needs to know the
  // capture is to be released.
  endTracking(window);
  forgetFrame(window);
  // Removes the region from fitRegion and redraws. The mark is already gone, so messages sent from
  // here are no longer handled as a taken window's.
  SetWindowRgn(window, nullptr, TRUE);
}

// Clears the properties only; the window's region and any mouse capture stay as they are.
void forgetFrame(HWND window) {
  RemovePropW(window, kFrameProperty);
  RemovePropW(window, kInactiveProperty);
  RemovePropW(window, kHotButtonProperty);
  RemovePropW(window, kPressedProperty);
  RemovePropW(window, kHeldProperty);
}

// True means the message is dealt with and `result` is the answer; false leaves `result` unset and
// the message for the caller to pass on. DefSubclassProc works only inside a subclass procedure,
// so this must be called from one.
bool frameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_CREATE) {
    // The window's own creation runs first, so takeFrame sees the styles, menu and region it has
    // set up.
    result = DefSubclassProc(window, message, wParam, lParam);
    takeFrame(window);
    return true;
  }
  // Handled before the test for a taken window, since a new style can make a window qualify for
  // the first time.
  if (message == WM_STYLECHANGED) {
    result = DefSubclassProc(window, message, wParam, lParam);
    if (wantsFrame(window)) {
      takeFrame(window);
      paintFrame(window);
    } else {
      giveBackFrame(window);
    }
    return true;
  }
  if (!taken(window)) {
    return false;
  }
  const bool tracking = GetPropW(window, kPressedProperty) != nullptr;
  switch (message) {
    case WM_NCPAINT:
      // The whole frame is painted; the update region in wParam is not used.
      paintFrame(window);
      result = 0;
      return true;
    case kThemedCaptionPaint:
    case kThemedFramePaint:
      result = 0;
      return true;
    case WM_NCACTIVATE:
      // Stored first, so a paint set off by the default handling already sees the new state.
      setProperty(window, kInactiveProperty, wParam ? 0 : 1);
      // -1: the system is not to draw its own title bar (Windows Vista and later).
      result = DefSubclassProc(window, message, wParam, -1);
      paintFrame(window);
      return true;
    case WM_SETTEXT:
    case WM_SETICON:
      // The system draws its title bar straight away for these: the skin's goes over it.
      result = DefSubclassProc(window, message, wParam, lParam);
      paintFrame(window);
      return true;
    case WM_WINDOWPOSCHANGED:
      result = DefSubclassProc(window, message, wParam, lParam);
      if ((reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOSIZE) == 0) {
        fitRegion(window);
      }
      return true;
    case WM_NCHITTEST: {
      result = DefSubclassProc(window, message, wParam, lParam);
      const int hit = hitOf(layoutOf(window), windowPointOfScreen(window, lParam));
      // Only the title bar's answer is replaced; the system's stands for the borders and the
      // client area, so resizing at the edges still works.
      if (hit != HTNOWHERE) {
        result = hit;
      }
      return true;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (isCaptionButton(static_cast<int>(wParam))) {
        // The message is consumed even when no press starts: the system's handling would run its
        // own button tracking and draw its own buttons. A double click counts as a press.
        pressButton(window, static_cast<int>(wParam), lParam);
        result = 0;
        return true;
      }
      return false;
    case WM_NCMOUSEMOVE:
      setHotButton(window, isCaptionButton(static_cast<int>(wParam)) &&
                                   hasButton(layoutOf(window), static_cast<int>(wParam))
                               ? static_cast<int>(wParam)
                               : 0);
      return false;
    case WM_NCMOUSELEAVE:
      setHotButton(window, 0);
      return false;
    case WM_MOUSEMOVE:
      if (tracking) {
        followPointer(window, lParam);
        result = 0;
        return true;
      }
      return false;
    case WM_LBUTTONUP:
      if (tracking) {
        releaseButton(window, lParam);
        result = 0;
        return true;
      }
      return false;
    case WM_CAPTURECHANGED:
      // Another window took the capture: the press is dropped without running its command.
      if (tracking) {
        RemovePropW(window, kPressedProperty);
        RemovePropW(window, kHeldProperty);
        paintFrame(window);
      }
      return false;
    default:
      return false;
  }
}

}  // namespace varnock::skinlib
