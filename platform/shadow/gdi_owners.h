#pragma once
// Move-only owners for the GDI handles the shadow painting opens; each closes its handle on
// every path out of the scope that opened it.

#include <windows.h>

#include <utility>

#include "platform/base/unique_handle.h"

namespace varnock {

// A window's device context from GetDC, released with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) {
      ReleaseDC(window_, dc_);
    }
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

inline void deleteDc(HDC dc) { DeleteDC(dc); }
inline void deleteGdiObject(HGDIOBJ object) { DeleteObject(object); }

// A memory device context from CreateCompatibleDC, deleted with DeleteDC.
using MemoryDc = UniqueHandle<HDC, deleteDc>;
// Any GDI object (bitmap, region, ...), deleted with DeleteObject.
using GdiObject = UniqueHandle<HGDIOBJ, deleteGdiObject>;

// An object selected into a DC; the previous object is selected back on scope exit.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() {
    if (previous_ && previous_ != HGDI_ERROR) {
      SelectObject(dc_, previous_);
    }
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  bool selected() const { return previous_ && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace varnock
