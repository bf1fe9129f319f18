/*
 * Forwards GDI+ flat functions to gdiplus.dll without importing it. Each wrapper keeps one
 * function-local SystemFunction; its first successful call finds the export and stores the
 * address, and later calls go straight through it. Arguments and statuses pass unchanged, so
 * whatever a create call hands out stays the caller's to delete. As GDI+ demands, GdiplusStartup
 * must have succeeded before the drawing functions are used.
 */
#include "platform/base/gdiplus_calls.h"

#include "platform/base/system_library.h"

namespace varnock::gdiplus {

namespace {

// SystemExport keeps a pointer to this object, so it needs static storage for the constinit
// functions below to be constant-initialised.
constexpr SystemLibrary kGdiplus{L"gdiplus.dll"};

// What a call gives when gdiplus.dll or the function cannot be found.
constexpr GpStatus kMissing = Gdiplus::GenericError;

}  // namespace

// The name is used twice: decltype takes the signature from the GDI+ header and #name makes the
// export string, so the two cannot drift apart. The variable is called `function` each time, which
// allows one use per scope.
#define VARNOCK_GDIPLUS(name) \
  static constinit SystemFunction<decltype(Gdiplus::DllExports::name)> function { kGdiplus, #name }

GpStatus GdiplusStartup(ULONG_PTR* token, const Gdiplus::GdiplusStartupInput* input,
                        Gdiplus::GdiplusStartupOutput* output) {
  // Written out because the macro looks in Gdiplus::DllExports, while this function is declared
  // directly in Gdiplus.
  static constinit SystemFunction<decltype(Gdiplus::GdiplusStartup)> function{kGdiplus,
                                                                              "GdiplusStartup"};
  // On kMissing nothing has been written to token or output, so the status must be tested before
  // either is read.
  return function.callOr(kMissing, token, input, output);
}

GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
  VARNOCK_GDIPLUS(GdipCreateBitmapFromStream);
  return function.callOr(kMissing, stream, bitmap);
}

GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, Gdiplus::PixelFormat format,
                                   BYTE* pixels, GpBitmap** bitmap) {
  // GDI+ does not copy a caller's pixel buffer: when pixels is not null, it must outlive the
  // bitmap.
  VARNOCK_GDIPLUS(GdipCreateBitmapFromScan0);
  return function.callOr(kMissing, width, height, stride, format, pixels, bitmap);
}

GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* result, Gdiplus::ARGB background) {
  VARNOCK_GDIPLUS(GdipCreateHBITMAPFromBitmap);
  return function.callOr(kMissing, bitmap, result, background);
}

GpStatus GdipDisposeImage(Gdiplus::GpImage* image) {
  VARNOCK_GDIPLUS(GdipDisposeImage);
  return function.callOr(kMissing, image);
}

GpStatus GdipGetImageGraphicsContext(Gdiplus::GpImage* image, GpGraphics** graphics) {
  VARNOCK_GDIPLUS(GdipGetImageGraphicsContext);
  return function.callOr(kMissing, image, graphics);
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
  VARNOCK_GDIPLUS(GdipDeleteGraphics);
  return function.callOr(kMissing, graphics);
}

GpStatus GdipSetClipHrgn(GpGraphics* graphics, HRGN region, Gdiplus::CombineMode mode) {
  VARNOCK_GDIPLUS(GdipSetClipHrgn);
  return function.callOr(kMissing, graphics, region, mode);
}

GpStatus GdipResetClip(GpGraphics* graphics) {
  VARNOCK_GDIPLUS(GdipResetClip);
  return function.callOr(kMissing, graphics);
}

GpStatus GdipSetSmoothingMode(GpGraphics* graphics, Gdiplus::SmoothingMode mode) {
  VARNOCK_GDIPLUS(GdipSetSmoothingMode);
  return function.callOr(kMissing, graphics, mode);
}

GpStatus GdipCreatePen1(Gdiplus::ARGB colour, Gdiplus::REAL width, Gdiplus::GpUnit unit,
                        GpPen** pen) {
  VARNOCK_GDIPLUS(GdipCreatePen1);
  return function.callOr(kMissing, colour, width, unit, pen);
}

GpStatus GdipDeletePen(GpPen* pen) {
  VARNOCK_GDIPLUS(GdipDeletePen);
  return function.callOr(kMissing, pen);
}

GpStatus GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, Gdiplus::REAL x, Gdiplus::REAL y,
                           Gdiplus::REAL width, Gdiplus::REAL height) {
  VARNOCK_GDIPLUS(GdipDrawRectangle);
  return function.callOr(kMissing, graphics, pen, x, y, width, height);
}

GpStatus GdipFlush(GpGraphics* graphics, Gdiplus::GpFlushIntention intention) {
  VARNOCK_GDIPLUS(GdipFlush);
  return function.callOr(kMissing, graphics, intention);
}

}  // namespace varnock::gdiplus
