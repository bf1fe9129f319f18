#include "platform/shadow/window_shadow.h"

#include <cstdint>
#include <cstdlib>

#include "appearance/shadow/shadow_geometry.h"
#include "platform/base/gdi_owners.h"
#include "platform/base/gdiplus_calls.h"

namespace varnock {

ULONG_PTR g_shadowGdiplusToken = 0;

namespace {

namespace gp = varnock::gdiplus;

// On the owner: its shadow window, and its window procedure from before the shadow subclassed it.
constexpr wchar_t kShadowWindowProp[] = L"Halo.WndShadow";
constexpr wchar_t kPreviousProcProp[] = L"Halo.WndShadow.Proc";
// On the shadow window: colour (COLORREF) and width in pixels.
constexpr wchar_t kColourProp[] = L"Halo.WndShadow.Color";
constexpr wchar_t kSizeProp[] = L"Halo.WndShadow.Size";

// Largest bitmap the shadow paints, in bytes; beyond it the DIB size no longer fits a DWORD
// and no real window is that large anyway.
constexpr std::int64_t kMaxBitmapBytes = 0x7FFFFFFF;

HWND storedShadow(HWND owner) { return static_cast<HWND>(GetPropW(owner, kShadowWindowProp)); }

HWND liveShadow(HWND owner) {
  HWND shadow = storedShadow(owner);
  return shadow && IsWindow(shadow) ? shadow : nullptr;
}

WNDPROC previousProc(HWND owner) {
  return reinterpret_cast<WNDPROC>(GetPropW(owner, kPreviousProcProp));
}

int shadowSize(HWND shadow) {
  return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(shadow, kSizeProp)));
}

COLORREF shadowColour(HWND shadow) {
  return static_cast<COLORREF>(reinterpret_cast<UINT_PTR>(GetPropW(shadow, kColourProp)));
}

HWND createShadowWindow(const wchar_t* windowClass, HWND owner) {
  // Created hidden: placeShadow shows it, without activation, once it has its place and its
  // pixels, so it never shows empty or out of place (and a popup created visible is activated,
  // which would take the keyboard from its owner).
  HWND shadow = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, windowClass, L"", WS_POPUP, 0, 0,
                                0, 0, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  return shadow;
}

void subclassOnce(HWND owner) {
  if (previousProc(owner)) {
    return;
  }
  // The previous procedure is stored before ours goes in, so that no message reaches
  // shadowOwnerProc without a procedure to pass it on to.
  const LONG_PTR previous = GetWindowLongPtrW(owner, GWLP_WNDPROC);
  if (!previous || !SetPropW(owner, kPreviousProcProp, reinterpret_cast<HANDLE>(previous))) {
    return;
  }
  SetLastError(0);
  if (!SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&shadowOwnerProc)) &&
      GetLastError() != 0) {
    RemovePropW(owner, kPreviousProcProp);
  }
}

// Puts the owner's previous window procedure back. When another procedure was installed on top
// of ours since, taking ours out would cut that one off from the window, so ours stays in the
// chain (with the previous procedure kept) and only passes messages on.
void unsubclass(HWND owner) {
  const WNDPROC previous = previousProc(owner);
  if (!previous) {
    return;
  }
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(owner, GWLP_WNDPROC));
  if (current != &shadowOwnerProc) {
    return;
  }
  SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  RemovePropW(owner, kPreviousProcProp);
}

void removeShadow(HWND owner) {
  if (HWND shadow = liveShadow(owner)) {
    RemovePropW(shadow, kColourProp);
    RemovePropW(shadow, kSizeProp);
    DestroyWindow(shadow);
  }
  RemovePropW(owner, kShadowWindowProp);
  unsubclass(owner);
}

bool applyShadow(HWND owner, COLORREF colour, int size) {
  if (!IsWindow(owner)) {
    return false;
  }
  if (HWND shadow = shadowWindowOf(owner)) {
    SetPropW(shadow, kColourProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(colour)));
    SetPropW(shadow, kSizeProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(size)));
  }
  placeShadow(owner);
  subclassOnce(owner);
  return true;
}

// Owners of the GDI+ objects drawShadowRings makes.
struct GpBitmapOwner {
  Gdiplus::GpBitmap* bitmap = nullptr;
  ~GpBitmapOwner() {
    if (bitmap) gp::GdipDisposeImage(bitmap);
  }
};
struct GpGraphicsOwner {
  Gdiplus::GpGraphics* graphics = nullptr;
  ~GpGraphicsOwner() {
    if (graphics) gp::GdipDeleteGraphics(graphics);
  }
};

}  // namespace

void startShadowDrawing() {
  if (g_shadowGdiplusToken != 0) {
    return;
  }
  Gdiplus::GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  input.DebugEventCallback = nullptr;
  input.SuppressBackgroundThread = FALSE;
  input.SuppressExternalCodecs = FALSE;
  ULONG_PTR token = 0;
  if (gp::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
    g_shadowGdiplusToken = token;
  }
}

bool setWindowShadow(HWND owner, COLORREF colour) {
  return applyShadow(owner, colour, kDefaultShadowSize);
}

bool setWindowShadow(HWND owner, COLORREF colour, int size) {
  if (!IsWindow(owner)) {
    return false;
  }
  if (size <= 0) {
    removeShadow(owner);
    return false;
  }
  return applyShadow(owner, colour, size);
}

HWND shadowWindowOf(HWND owner) {
  if (HWND shadow = liveShadow(owner)) {
    return shadow;
  }
  // "SysShadow" is the system's own drop-shadow class; where the system has none (wine), a
  // plain "Static" window with the same styles does the job.
  HWND shadow = createShadowWindow(L"SysShadow", owner);
  if (!shadow) {
    shadow = createShadowWindow(L"Static", owner);
  }
  SetPropW(owner, kShadowWindowProp, shadow);
  return shadow;
}

void placeShadow(HWND owner) { placeShadow(owner, IsWindowVisible(owner) != FALSE); }

void placeShadow(HWND owner, bool visible) {
  HWND shadow = liveShadow(owner);
  if (!shadow) {
    return;
  }
  if (!visible || IsZoomed(owner) || IsIconic(owner)) {
    ShowWindow(shadow, SW_HIDE);
    return;
  }
  RECT rect{};
  if (!GetWindowRect(owner, &rect)) {
    return;
  }
  const auto place = shadowPlacement(
      ShadowRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top},
      shadowSize(shadow));
  if (!place) {
    return;
  }
  MoveWindow(shadow, place->left, place->top, place->width, place->height, TRUE);
  paintShadow(owner, place->width, place->height);
  if (!IsWindowVisible(shadow)) {
    // Without activation: showing the shadow must not take the keyboard from its owner.
    ShowWindow(shadow, SW_SHOWNOACTIVATE);
  }
}

void paintShadow(HWND owner, int width, int height) {
  HWND shadow = liveShadow(owner);
  if (!shadow) {
    return;
  }
  if (width == 0 || height == 0) {
    RECT rect{};
    GetWindowRect(shadow, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
  }
  if (width <= 0 || height <= 0 ||
      std::int64_t{width} * std::int64_t{height} * 4 > kMaxBitmapBytes) {
    return;
  }
  WindowDc screen(shadow);
  if (!screen.get()) {
    return;
  }
  MemoryDc memory(CreateCompatibleDC(screen.get()));
  if (!memory.get()) {
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
  void* bits = nullptr;
  // A fresh DIB section is all zero: fully transparent.
  GdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap.get()) {
    return;
  }
  Selection selected(memory.get(), bitmap.get());
  if (!selected.selected()) {
    return;
  }
  drawShadowRings(shadow, memory.get(), width, height);
  SIZE size{width, height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(shadow, screen.get(), nullptr, &size, memory.get(), &source, 0, &blend,
                      ULW_ALPHA);
}

bool drawShadowRings(HWND shadow, HDC dc, int width, int height) {
  const int n = shadowSize(shadow);
  const COLORREF colour = shadowColour(shadow);
  if (n <= 0 || width <= 0 || height <= 0) {
    return false;
  }
  // GDI+ draws straight into the DIB's pixels as premultiplied ARGB, the form
  // UpdateLayeredWindow takes; a graphics object on the DC itself would treat the bitmap as
  // opaque RGB and lose the opacity of the rings.
  DIBSECTION dib{};
  HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
  if (!selected || GetObjectW(selected, sizeof dib, &dib) != static_cast<int>(sizeof dib) ||
      dib.dsBm.bmBitsPixel != 32 || !dib.dsBm.bmBits || dib.dsBm.bmWidth < width ||
      std::abs(dib.dsBmih.biHeight) < height) {
    return false;
  }
  auto* bits = static_cast<BYTE*>(dib.dsBm.bmBits);
  INT stride = dib.dsBm.bmWidthBytes;
  if (dib.dsBmih.biHeight > 0) {
    // Bottom-up: the top row is the last one in memory.
    bits += static_cast<std::ptrdiff_t>(dib.dsBm.bmHeight - 1) * stride;
    stride = -stride;
  }
  GpBitmapOwner bitmap;
  if (gp::GdipCreateBitmapFromScan0(width, height, stride, PixelFormat32bppPARGB, bits,
                                    &bitmap.bitmap) != Gdiplus::Ok) {
    return false;
  }
  GpGraphicsOwner graphics;
  if (gp::GdipGetImageGraphicsContext(bitmap.bitmap, &graphics.graphics) != Gdiplus::Ok) {
    return false;
  }
  // The inner rectangle lies over the owner; clipping it out keeps it fully transparent.
  GdiObject inner(CreateRectRgn(n, n, width - n, height - n));
  if (inner.get()) {
    gp::GdipSetClipHrgn(graphics.graphics, static_cast<HRGN>(inner.get()), Gdiplus::CombineModeXor);
  }
  gp::GdipSetSmoothingMode(graphics.graphics, Gdiplus::SmoothingModeAntiAlias);
  for (int ring = 1; ring <= n; ++ring) {
    Gdiplus::GpPen* pen = nullptr;
    if (gp::GdipCreatePen1(shadowArgb(colour, shadowRingAlpha(n, ring)), 1.0f, Gdiplus::UnitPixel,
                           &pen) != Gdiplus::Ok) {
      continue;
    }
    const RingOutline outline = shadowRingOutline(ring, width, height);
    gp::GdipDrawRectangle(graphics.graphics, pen, outline.x, outline.y, outline.width,
                          outline.height);
    gp::GdipDeletePen(pen);
  }
  gp::GdipResetClip(graphics.graphics);
  gp::GdipFlush(graphics.graphics, Gdiplus::FlushIntentionSync);
  return true;
}

LRESULT CALLBACK shadowOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC previous = previousProc(hwnd);
  if (message == WM_NCDESTROY) {
    // The system destroys the owned shadow window; what is left is our own bookkeeping.
    removeShadow(hwnd);
  }
  const LRESULT result = previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                                  : DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_MOVE:
    case WM_SIZE:
      placeShadow(hwnd);
      break;
    case WM_SHOWWINDOW:
      placeShadow(hwnd, wParam != 0);
      break;
    default:
      break;
  }
  return result;
}

}  // namespace varnock
