#include "platform/ui/picture.h"

#include <cstring>

#include "appearance/picture/rle_bitmap.h"
#include "platform/base/gdiplus_calls.h"
#include "platform/base/shell_calls.h"

namespace varnock::ui {
namespace {

namespace gp = varnock::gdiplus;

// GDI+ is started the first time a compressed picture is read, and never shut down: pictures
// are read while windows are made, up to the end of the program.
bool gdiplusStarted() {
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return gp::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

// Decodes picture bytes (any format GDI+ reads) into a DIB section.
HBITMAP decodePicture(const BYTE* data, UINT size) {
  IStream* stream = shell::SHCreateMemStream(data, size);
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

// A run-length bitmap's pixels in a DIB section, as GDI+ gives a PNG's: 32 bits, top-down.
HBITMAP rle8Picture(const BYTE* data, UINT size) {
  const auto picture = decodeRle8Bitmap({data, size});
  if (!picture) return nullptr;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = picture->width;
  format.bmiHeader.biHeight = -picture->height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  std::memcpy(bits, picture->pixels.data(), picture->pixels.size() * sizeof picture->pixels[0]);
  return bitmap;
}

}  // namespace

HBITMAP loadPicture(HMODULE module, const wchar_t* name) {
  if (FindResourceW(module, name, RT_BITMAP)) {
    return static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  }
  HRSRC found = FindResourceW(module, name, RT_RCDATA);
  if (!found) return nullptr;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  const DWORD size = SizeofResource(module, found);
  if (!data || size == 0) return nullptr;
  // A run-length bitmap is read here; anything else is left to GDI+, started only then.
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return rle8Picture(data, size);
  if (!gdiplusStarted()) return nullptr;
  return decodePicture(data, size);
}

}  // namespace varnock::ui
