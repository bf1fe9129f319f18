// The GDI+ functions the program calls, through gdiplus.dll loaded on the first call: the
// launcher's first picture needs none of it (its background is read without GDI+, its shadow
// comes after it is on the screen). Missing, each fails with GenericError, the thread's last
// error saying why, so every caller's failure path holds.
#pragma once

// <gdiplus.h> needs IStream and friends declared first.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace varnock::gdiplus {

using Gdiplus::GpBitmap;
using Gdiplus::GpGraphics;
using Gdiplus::GpPen;
using Gdiplus::GpStatus;

GpStatus GdiplusStartup(ULONG_PTR* token, const Gdiplus::GdiplusStartupInput* input,
                        Gdiplus::GdiplusStartupOutput* output);
GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, Gdiplus::PixelFormat format,
                                   BYTE* pixels, GpBitmap** bitmap);
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* result, Gdiplus::ARGB background);
GpStatus GdipDisposeImage(Gdiplus::GpImage* image);
GpStatus GdipGetImageGraphicsContext(Gdiplus::GpImage* image, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
GpStatus GdipSetClipHrgn(GpGraphics* graphics, HRGN region, Gdiplus::CombineMode mode);
GpStatus GdipResetClip(GpGraphics* graphics);
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, Gdiplus::SmoothingMode mode);
GpStatus GdipCreatePen1(Gdiplus::ARGB colour, Gdiplus::REAL width, Gdiplus::GpUnit unit,
                        GpPen** pen);
GpStatus GdipDeletePen(GpPen* pen);
GpStatus GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, Gdiplus::REAL x, Gdiplus::REAL y,
                           Gdiplus::REAL width, Gdiplus::REAL height);
GpStatus GdipFlush(GpGraphics* graphics, Gdiplus::GpFlushIntention intention);

}  // namespace varnock::gdiplus
