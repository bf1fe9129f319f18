#pragma once
// An off-screen drawing surface: a memory device context compatible with a target, holding a
// bitmap of a given size, and the font selected into it. Releasing it selects the previous
// objects back and deletes the bitmap and the context.

#include <windows.h>

#include <optional>

#include "platform/base/gdi_owners.h"

namespace varnock {

class Layer {
 public:
  Layer() = default;
  ~Layer() { release(); }
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // A fresh surface of width x height compatible with `target`; false (and empty) on failure.
  bool make(HDC target, int width, int height);
  void release();
  // Selects the font into the surface until the next selectFont or release.
  void selectFont(HFONT font);

  [[nodiscard]] HDC dc() const { return dc_.get(); }
  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] bool fits(int width, int height) const {
    return dc_.valid() && width_ == width && height_ == height;
  }

 private:
  // Declared in release order, last first: the selections go back before the objects go.
  MemoryDc dc_;
  GdiObject bitmap_;
  std::optional<Selection> bitmapSelection_;
  std::optional<Selection> fontSelection_;
  int width_ = 0;
  int height_ = 0;
};

// A window DC that a tick only copies a finished picture onto (see WindowDc).
inline constexpr DWORD kCopyOnlyDc = DCX_CACHE | DCX_NORESETATTRS;

// Fills a rectangle with a solid colour.
void fillSolid(HDC dc, const RECT& rect, COLORREF colour);

}  // namespace varnock
