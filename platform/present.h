// Presentation services: a render target bound to the window, its
// GDI-compatible face that lends a drawing context for the enlarged copy, a
// solid brush and lines for the scanlines.
//
// The engine (engine/present.cpp) opens a draw, borrows a drawing context,
// copies the screen surface into it with gfx_stretch, gives it back, draws
// the scanlines and ends the draw, which waits for the display's vertical
// refresh where the backend has one. One unit is one window pixel.
#pragma once

#include <cstdint>

struct GfxContext;
struct PlatformWindow;

struct PresentFactory;
struct PresentTarget;
struct PresentInterop;
struct PresentBrush;

// D2D1CreateFactory, single-threaded, no debug layer.
PresentFactory* present_create_factory();
// CreateHwndRenderTarget: default type and pixel format, default DPI,
// GDI-compatible usage; presenting waits for the vertical refresh. Fails
// (null) when the window is null.
PresentTarget* present_create_target(PresentFactory* factory, PlatformWindow* window,
                                     uint32_t width, uint32_t height);
// QueryInterface for the GDI interop face.
PresentInterop* present_query_interop(PresentTarget* target);
// CreateSolidColorBrush with the given colour and alpha, no brush properties.
PresentBrush* present_create_brush(PresentTarget* target, float red, float green, float blue,
                                   float alpha);

// BeginDraw / EndDraw (no tag outputs; result not examined).
void present_begin_draw(PresentTarget* target);
void present_end_draw(PresentTarget* target);
// GetDC with the copy initialise mode: a drawing context covering the whole
// client area, valid until present_release_dc. Null on failure.
GfxContext* present_get_dc(PresentInterop* interop);
// ReleaseDC with no update rectangle.
void present_release_dc(PresentInterop* interop);
// DrawLine with the brush, the given stroke width and no stroke style.
void present_draw_line(PresentTarget* target, float x0, float y0, float x1, float y1,
                       PresentBrush* brush, float width);

// Release, each accepting null.
void present_release_brush(PresentBrush* brush);
void present_release_interop(PresentInterop* interop);
void present_release_target(PresentTarget* target);
void present_release_factory(PresentFactory* factory);
