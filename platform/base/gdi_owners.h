// Move-only owners for GDI handles: each closes its handle on every path out of the scope that
// opened it, and copying is impossible.
#pragma once

#include <windows.h>

#include <utility>

#include "platform/base/unique_handle.h"

namespace varnock {

// A window's device context from GetDC (null window: the screen), released with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  // GetDCEx with DCX_* flags. A DC that is only copied onto and handed straight back can skip
  // the reset of its attributes (DCX_CACHE | DCX_NORESETATTRS): under wine that reset selects
  // the stock font again, which looks up the X resources on every release.
  WindowDc(HWND window, DWORD flags) : window_(window), dc_(GetDCEx(window, nullptr, flags)) {}
  ~WindowDc() { reset(); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  WindowDc(WindowDc&& other) noexcept
      : window_(other.window_), dc_(std::exchange(other.dc_, nullptr)) {}
  WindowDc& operator=(WindowDc&& other) noexcept {
    if (this != &other) {
      reset();
      window_ = other.window_;
      dc_ = std::exchange(other.dc_, nullptr);
    }
    return *this;
  }
  [[nodiscard]] HDC get() const { return dc_; }

 private:
  void reset() {
    if (dc_) ReleaseDC(window_, std::exchange(dc_, nullptr));
  }
  HWND window_;
  HDC dc_;
};

inline void deleteDc(HDC dc) { DeleteDC(dc); }
template <typename Object>
void deleteGdiObject(Object object) {
  DeleteObject(object);
}

// A memory device context from CreateCompatibleDC, deleted with DeleteDC.
using MemoryDc = UniqueHandle<HDC, deleteDc>;
// GDI objects, deleted with DeleteObject.
using GdiObject = UniqueHandle<HGDIOBJ, deleteGdiObject<HGDIOBJ>>;
using UniqueBitmap = UniqueHandle<HBITMAP, deleteGdiObject<HBITMAP>>;
using UniqueBrush = UniqueHandle<HBRUSH, deleteGdiObject<HBRUSH>>;
using UniquePen = UniqueHandle<HPEN, deleteGdiObject<HPEN>>;
using UniqueRegion = UniqueHandle<HRGN, deleteGdiObject<HRGN>>;
using UniqueFont = UniqueHandle<HFONT, deleteGdiObject<HFONT>>;

// An object selected into a DC; the previous object is selected back on scope exit.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() {
    if (selected()) SelectObject(dc_, previous_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  [[nodiscard]] bool selected() const { return previous_ && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace varnock
