// The skin library: a DLL with no C runtime that draws the windows of the thread that attaches a
// skin in the skin's colours. Windows open at the time are subclassed at once, later ones when
// they are created (a thread-local CBT hook). Backgrounds are erased in the skin's colour, the
// WM_CTLCOLOR* answers give the skin's text and background colours, and push buttons get a face
// of their own.
#include <windows.h>
#include <commctrl.h>

#include <new>
#include <utility>

#include "appearance/skin/contrast.h"
#include "appearance/skin/skin_format.h"
#include "platform/skinlib/backdrop.h"
#include "platform/skinlib/face.h"
#include "platform/skinlib/frame.h"
#include "platform/skinlib/skin_state.h"
#include "platform/skinlib/system_colours.h"

using namespace varnock::skinformat;
using namespace varnock::skinlib;
using varnock::Selection;
using varnock::UniqueBrush;
using varnock::UniquePen;
using varnock::UniqueRegion;
using varnock::WindowDc;

namespace varnock::skinlib {

namespace {
alignas(SkinState) unsigned char g_stateStorage[sizeof(SkinState)];
}  // namespace

void startSkinState() { ::new (g_stateStorage) SkinState(); }
void endSkinState() { skinState().~SkinState(); }
SkinState& skinState() { return *std::launder(reinterpret_cast<SkinState*>(g_stateStorage)); }

}  // namespace varnock::skinlib

namespace {

constexpr UINT_PTR kSubclassId = 0x56534B4E;  // "VSKN"
const wchar_t kHotProperty[] = L"Varnock.Skin.Hot";

enum class Kind {
  plain,
  pushButton,
  otherButton,
  edit,
  list,
  listView,
  staticText,
  combo,
  skipped
};

bool classIs(const wchar_t* name, const wchar_t* wanted) { return lstrcmpiW(name, wanted) == 0; }

Kind kindOf(HWND window) {
  wchar_t name[64];
  if (GetClassNameW(window, name, 64) == 0) {
    return Kind::skipped;
  }
  if ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) {
    return Kind::skipped;  // layered windows are drawn by whoever updates them
  }
  if (classIs(name, L"Button")) {
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR type = style & BS_TYPEMASK;
    const bool picture = (style & (BS_BITMAP | BS_ICON)) != 0;
    return (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && !picture ? Kind::pushButton
                                                                           : Kind::otherButton;
  }
  if (classIs(name, L"Edit") || classIs(name, L"RichEdit20W") || classIs(name, L"RichEdit20A")) {
    return Kind::edit;
  }
  if (classIs(name, L"ListBox") || classIs(name, L"ComboLBox")) {
    return Kind::list;
  }
  if (classIs(name, L"SysListView32")) {
    return Kind::listView;
  }
  if (classIs(name, L"Static")) {
    return Kind::staticText;
  }
  if (classIs(name, L"ComboBox")) {
    return Kind::combo;
  }
  if (classIs(name, L"#32768") || classIs(name, L"tooltips_class32") || classIs(name, L"IME") ||
      classIs(name, L"MSCTFIME UI") || classIs(name, L"SysShadow")) {
    return Kind::skipped;
  }
  return Kind::plain;
}

COLORREF colour(ColourRole role) { return skinColour(role); }

void colourListView(HWND window) {
  SendMessageW(window, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour(kControlBack)));
  SendMessageW(window, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(colour(kControlBack)));
  SendMessageW(window, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour(kControlText)));
}

// Takes the mnemonic marks out of a button's text in place: "&Yes" becomes "Yes" and "&&" one "&".
// DT_HIDEPREFIX would do it, but wine's DrawText underlines all the same.
int withoutMnemonics(wchar_t* text, int length) {
  int kept = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] == L'&' && i + 1 < length) {
      ++i;
    }
    text[kept++] = text[i];
  }
  return kept;
}

void paintPushButton(HWND button, HDC dc) {
  RECT rect;
  GetClientRect(button, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) {
    return;
  }
  const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
  const bool pressed = (state & BST_PUSHED) != 0;
  const bool enabled = IsWindowEnabled(button) != FALSE;
  const bool hot = GetPropW(button, kHotProperty) != nullptr;
  const bool focused = GetFocus() == button;
  // Mnemonics and the focus rectangle show as the window's keyboard cues say (Alt shows both).
  const LRESULT cues = SendMessageW(button, WM_QUERYUISTATE, 0, 0);
  const COLORREF face = !enabled  ? mixColours(colour(kButtonFace), colour(kWindowBack), 50)
                        : pressed ? colour(kButtonPressed)
                        : hot     ? colour(kButtonHot)
                                  : colour(kButtonFace);
  const int saved = SaveDC(dc);

  // The corners outside the rounded face show the window's background.
  const SkinState& skin = skinState();
  FillRect(dc, &rect, skin.windowBrush.get());
  const int radius = skin.look.cornerRadius * 2;
  const UniqueRegion faceRegion(CreateRoundRectRgn(0, 0, width + 1, height + 1, radius, radius));
  SelectClipRgn(dc, faceRegion.get());
  paintFace(dc, rect, face, pressed ? 0 : skin.look.faceLightPercent);
  SelectClipRgn(dc, nullptr);

  if (skin.look.borderWidth > 0) {
    const UniquePen pen(CreatePen(PS_INSIDEFRAME, skin.look.borderWidth, colour(kButtonBorder)));
    const Selection penSelection(dc, pen.get());
    const Selection brushSelection(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, 0, 0, width, height, radius, radius);
  }

  wchar_t text[256];
  int length = GetWindowTextW(button, text, 256);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
  SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, enabled ? colour(kButtonText) : colour(kDisabledText));
  RECT textRect = rect;
  if (pressed) {
    OffsetRect(&textRect, 1, 1);
  }
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if ((cues & UISF_HIDEACCEL) != 0) {
    format |= DT_NOPREFIX;
    length = withoutMnemonics(text, length);
  }
  DrawTextW(dc, text, length, &textRect, format);
  if (focused && enabled && (cues & UISF_HIDEFOCUS) == 0) {
    RECT focus = rect;
    InflateRect(&focus, -3, -3);
    SetTextColor(dc, colour(kButtonText));
    DrawFocusRect(dc, &focus);
  }
  RestoreDC(dc, saved);
}

void repaintPushButton(HWND button) {
  const WindowDc dc(button);
  if (dc.get() != nullptr) {
    paintPushButton(button, dc.get());
  }
}

// True for the brushes a window answers with when it has no colours of its own.
bool isSystemBrush(LRESULT brush) {
  return brush == 0 || brush == reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE)) ||
         brush == reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)) ||
         brush == reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

bool isSystemTextColour(COLORREF text) {
  return text == GetSysColor(COLOR_WINDOWTEXT) || text == GetSysColor(COLOR_BTNTEXT);
}

// A label that draws straight onto its parent's picture in the text colour it got from the
// system (the skin's, by now) is given a colour that reads on what lies behind it: the skin's
// dark text stays on the light parts of a window and turns light on a deep band.
void makeLegibleOverBackdrop(HDC dc, HWND label) {
  const COLORREF theirs = GetTextColor(dc);
  if (theirs != colour(kWindowText) && !isSystemTextColour(theirs)) {
    return;  // a colour of the window's own
  }
  const uint32_t candidates[] = {colour(kWindowText),  colour(kButtonText), colour(kControlText),
                                 colour(kControlBack), RGB(255, 255, 255),  RGB(0, 0, 0)};
  const COLORREF behind = backdropColour(dc, label, colour(kWindowBack));
  SetTextColor(dc, legibleOn(behind, candidates, sizeof candidates / sizeof candidates[0]));
}

LRESULT answerControlColour(UINT message, WPARAM wParam, LPARAM lParam, LRESULT answer) {
  if (message == WM_CTLCOLORSTATIC &&
      answer == reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)) && lParam != 0 &&
      GetBkMode(reinterpret_cast<HDC>(wParam)) == TRANSPARENT) {
    makeLegibleOverBackdrop(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    return answer;
  }
  if (!isSystemBrush(answer)) {
    return answer;  // the window chose its own colours
  }
  HDC dc = reinterpret_cast<HDC>(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  const COLORREF theirText = GetTextColor(dc);
  COLORREF text = field ? colour(kControlText) : colour(kWindowText);
  if (!isSystemTextColour(theirText)) {
    text = theirText;
  }
  if (control != nullptr && !IsWindowEnabled(control)) {
    text = colour(kDisabledText);
  }
  SetTextColor(dc, text);
  SetBkColor(dc, field ? colour(kControlBack) : colour(kWindowBack));
  const SkinState& state = skinState();
  return reinterpret_cast<LRESULT>(field ? state.controlBrush.get() : state.windowBrush.get());
}

bool fillsItsBackgroundFromTheClass(HWND window) {
  return GetClassLongPtrW(window, GCLP_HBRBACKGROUND) != 0;
}

LRESULT CALLBACK skinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR kindValue) {
  const Kind kind = static_cast<Kind>(kindValue);
  if (message == WM_NCDESTROY) {
    RemovePropW(window, kHotProperty);
    forgetFrame(window);
    RemoveWindowSubclass(window, skinProc, kSubclassId);
    return DefSubclassProc(window, message, wParam, lParam);
  }
  if (!skinState().attached) {
    return DefSubclassProc(window, message, wParam, lParam);
  }
  if (kind == Kind::plain) {
    LRESULT result = 0;
    if (frameMessage(window, message, wParam, lParam, result)) {
      return result;
    }
  }
  switch (message) {
    case WM_ERASEBKGND:
      if (kind == Kind::plain && fillsItsBackgroundFromTheClass(window)) {
        RECT rect;
        GetClientRect(window, &rect);
        FillRect(reinterpret_cast<HDC>(wParam), &rect, skinState().windowBrush.get());
        return 1;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
      return answerControlColour(message, wParam, lParam,
                                 DefSubclassProc(window, message, wParam, lParam));
    case WM_CREATE: {
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      if (kind == Kind::listView) {
        colourListView(window);
      }
      return result;
    }
    default:
      break;
  }
  if (kind != Kind::pushButton) {
    return DefSubclassProc(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (dc != nullptr) {
        paintPushButton(window, dc);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      paintPushButton(window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_MOUSEMOVE:
      if (GetPropW(window, kHotProperty) == nullptr) {
        SetPropW(window, kHotProperty, reinterpret_cast<HANDLE>(1));
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
      }
      break;
    case WM_MOUSELEAVE:
      RemovePropW(window, kHotProperty);
      break;
    default:
      break;
  }
  // The button draws itself straight away for these; draw the skin's face over it.
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_UPDATEUISTATE:
    case BM_SETSTATE:
    case BM_SETSTYLE: {
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      if (IsWindowVisible(window)) {
        repaintPushButton(window);
      }
      return result;
    }
    default:
      return DefSubclassProc(window, message, wParam, lParam);
  }
}

void skinWindow(HWND window) {
  const Kind kind = kindOf(window);
  if (kind == Kind::skipped) {
    return;
  }
  SetWindowSubclass(window, skinProc, kSubclassId, static_cast<DWORD_PTR>(kind));
  if (kind == Kind::listView) {
    colourListView(window);
  }
}

BOOL CALLBACK skinChild(HWND window, LPARAM) {
  skinWindow(window);
  return TRUE;
}

BOOL CALLBACK skinTopLevel(HWND window, LPARAM) {
  skinWindow(window);
  if (kindOf(window) == Kind::plain) {
    takeFrame(window);
  }
  EnumChildWindows(window, skinChild, 0);
  RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  return TRUE;
}

LRESULT CALLBACK creationHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && skinState().attached) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
    if (create->lpcs == nullptr || (create->lpcs->dwExStyle & WS_EX_LAYERED) == 0) {
      skinWindow(reinterpret_cast<HWND>(wParam));
    }
  }
  return CallNextHookEx(skinState().hook, code, wParam, lParam);
}

BOOL CALLBACK unskinChild(HWND window, LPARAM) {
  RemoveWindowSubclass(window, skinProc, kSubclassId);
  RemovePropW(window, kHotProperty);
  return TRUE;
}

BOOL CALLBACK unskinTopLevel(HWND window, LPARAM) {
  giveBackFrame(window);
  unskinChild(window, 0);
  EnumChildWindows(window, unskinChild, 0);
  RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  return TRUE;
}

// Before the library's memory goes away nothing may point into it any more.
void detach() {
  SkinState& state = skinState();
  restoreSystemColours();
  if (state.hook != nullptr) {
    UnhookWindowsHookEx(state.hook);
  }
  state.attached = false;
  EnumThreadWindows(GetCurrentThreadId(), unskinTopLevel, 0);
  state = SkinState{};
}

void retire(UniqueBrush brush) {
  if (!brush) {
    return;
  }
  SkinState& state = skinState();
  if (state.retiredCount == kRetiredBrushes) {
    for (int i = 1; i < kRetiredBrushes; ++i) {
      state.retired[i - 1] = std::move(state.retired[i]);
    }
    --state.retiredCount;
  }
  state.retired[state.retiredCount++] = std::move(brush);
}

}  // namespace

// The compiler may emit calls to these for structure copies and clears.
extern "C" void* memset(void* target, int value, size_t count) {
  auto* bytes = static_cast<unsigned char*>(target);
  for (size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<unsigned char>(value);
  }
  return target;
}

extern "C" void* memcpy(void* target, const void* source, size_t count) {
  auto* to = static_cast<unsigned char*>(target);
  const auto* from = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < count; ++i) {
    to[i] = from[i];
  }
  return target;
}

// Attaches the skin file at `skin` (`length` bytes) with its colours turned by `hue` degrees and
// saturation and brightness moved by the given percentages (-100 to 100). The skin has no
// password. Returns 1 when attached, 0 when the bytes are not a skin (nothing changes then).
// Exported under its plain name by the module definition file.
extern "C" int WINAPI SkinH_AttachRes(const unsigned char* skin, int length, const char* password,
                                      int hue, int saturation, int brightness) {
  (void)password;
  SkinLook look;
  if (skin == nullptr || length <= 0 || !readSkin(skin, static_cast<size_t>(length), look)) {
    return 0;
  }
  for (uint32_t& c : look.colours) {
    c = adjustColour(c, hue, saturation, brightness);
  }
  SkinState& state = skinState();
  // A brush that already has the new colour stays; another is made for a colour that changed.
  const bool keepWindowBrush =
      state.windowBrush && state.look.colours[kWindowBack] == look.colours[kWindowBack];
  const bool keepControlBrush =
      state.controlBrush && state.look.colours[kControlBack] == look.colours[kControlBack];
  UniqueBrush windowBrush(keepWindowBrush ? nullptr : CreateSolidBrush(look.colours[kWindowBack]));
  UniqueBrush controlBrush(keepControlBrush ? nullptr
                                            : CreateSolidBrush(look.colours[kControlBack]));
  if ((!keepWindowBrush && !windowBrush) || (!keepControlBrush && !controlBrush)) {
    return 0;  // a brush made here goes with its owner
  }
  // The replaced brushes may still be in a window's hands: they are retired, not deleted.
  if (!keepWindowBrush) {
    retire(std::move(state.windowBrush));
    state.windowBrush = std::move(windowBrush);
  }
  if (!keepControlBrush) {
    retire(std::move(state.controlBrush));
    state.controlBrush = std::move(controlBrush);
  }
  state.look = look;
  state.attached = true;
  if (state.hook == nullptr) {
    state.hook = SetWindowsHookExW(WH_CBT, creationHook, nullptr, GetCurrentThreadId());
  }
  redirectSystemColours();
  EnumThreadWindows(GetCurrentThreadId(), skinTopLevel, 0);
  return 1;
}

extern "C" BOOL WINAPI SkinLibraryEntry(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    startSkinState();
  }
  if (reason == DLL_PROCESS_DETACH) {
    detach();
    endSkinState();
  }
  return TRUE;
}
