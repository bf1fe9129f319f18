#pragma once
// Pictures from the program's resources: a BITMAP resource as it is, or a compressed picture
// stored as RCDATA: a run-length BMP (BI_RLE8) read here, or a PNG decoded by GDI+. Large
// pictures are kept compressed so that the program file stays small.

#include <windows.h>

namespace varnock::ui {

// A bitmap (a DIB section) of the picture resource `name` in `module`: the BITMAP resource of
// that name if there is one, else the RCDATA resource of that name decoded (32 bits, top-down).
// Null when neither is there or the picture cannot be read. The caller owns the bitmap.
[[nodiscard]] HBITMAP loadPicture(HMODULE module, const wchar_t* name);

}  // namespace varnock::ui
