#pragma once
// A soft drop shadow around a top-level window: a second, layered, mouse-transparent window
// owned by the window, painted with per-pixel alpha and kept in place by subclassing the owner.
// All state sits in window properties, so any number of windows can carry a shadow.
// Everything here runs on the thread that owns the window.

#include <windows.h>

namespace varnock {

inline constexpr int kDefaultShadowSize = 5;

// Token of the GDI+ start-up made for the shadow; 0 until startShadowDrawing succeeded.
extern ULONG_PTR g_shadowGdiplusToken;

// Starts GDI+ for the shadow once per process; later calls do nothing. Call before the first
// setWindowShadow. GDI+ is never shut down.
void startShadowDrawing();

// Gives `owner` a shadow of width kDefaultShadowSize in `colour` (0x00BBGGRR), or updates the
// colour of the one it has. True when the shadow was set; false when `owner` is not a window.
bool setWindowShadow(HWND owner, COLORREF colour);

// As above with an explicit width. A width of 0 or less removes the shadow and puts the owner's
// window procedure back; that call returns false.
bool setWindowShadow(HWND owner, COLORREF colour, int size);

// The owner's shadow window, created when it has none (null when creation failed).
HWND shadowWindowOf(HWND owner);

// Shows the shadow around the owner, or hides it while the owner is hidden, maximised or
// minimised. Without `visible` the owner's own visibility decides.
void placeShadow(HWND owner);
void placeShadow(HWND owner, bool visible);

// Renders the shadow bitmap of width x height into the shadow window; 0 for either uses the
// shadow window's current size.
void paintShadow(HWND owner, int width, int height);

// Draws the shadow rings of `shadow` (its colour and width properties) into `dc`, which must hold
// a 32-bit DIB section of width x height; the pixels become premultiplied ARGB. The inner area,
// width - 2n by height - 2n at (n, n), is left untouched. False when nothing could be drawn.
bool drawShadowRings(HWND shadow, HDC dc, int width, int height);

// The window procedure installed on a shadowed owner.
LRESULT CALLBACK shadowOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace varnock
