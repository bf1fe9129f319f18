#include "platform/ui/picture.h"

// <gdiplus.h> needs IStream and friends declared first.
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

namespace varnock::ui {
namespace {

namespace gp = Gdiplus::DllExports;

// GDI+ is started the first time a compressed picture is read, and never shut down: pictures
// are read while windows are made, up to the end of the program.
bool gdiplusStarted() {
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

// Decodes picture bytes (any format GDI+ reads) into a DIB section.
HBITMAP decodePicture(const BYTE* data, UINT size) {
  IStream* stream = SHCreateMemStream(data, size);
  if (!stream) return nullptr;
  HBITMAP result = nullptr;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (gp::GdipCreateBitmapFromStream(stream, &bitmap) == Gdiplus::Ok) {
    // Opaque black behind any transparent pixel; the backgrounds have none.
    if (gp::GdipCreateHBITMAPFromBitmap(bitmap, &result, 0xFF000000) != Gdiplus::Ok) {
      result = nullptr;
    }
    gp::GdipDisposeImage(bitmap);  // before the stream it reads from
  }
  stream->Release();
  return result;
}

}  // namespace

HBITMAP loadPicture(HMODULE module, const wchar_t* name) {
  if (FindResourceW(module, name, RT_BITMAP)) {
    return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  }
  HRSRC found = FindResourceW(module, name, RT_RCDATA);
  if (!found || !gdiplusStarted()) return nullptr;
  const void* data = LockResource(LoadResource(module, found));
  const DWORD size = SizeofResource(module, found);
  if (!data || size == 0) return nullptr;
  return decodePicture(static_cast<const BYTE*>(data), size);
}

}  // namespace varnock::ui
