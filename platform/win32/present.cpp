// Presentation services on Direct2D: a GDI-compatible render target bound to
// the window, its GDI interop face and a solid brush. Each Present* type is
// the Direct2D interface of the same role.
#include <windows.h>
#include <d2d1.h>

#include "platform/present.h"

static ID2D1Factory* to_factory(PresentFactory* p) { return reinterpret_cast<ID2D1Factory*>(p); }
static ID2D1HwndRenderTarget* to_target(PresentTarget* p) {
    return reinterpret_cast<ID2D1HwndRenderTarget*>(p);
}
static ID2D1GdiInteropRenderTarget* to_interop(PresentInterop* p) {
    return reinterpret_cast<ID2D1GdiInteropRenderTarget*>(p);
}
static ID2D1SolidColorBrush* to_brush(PresentBrush* p) {
    return reinterpret_cast<ID2D1SolidColorBrush*>(p);
}

PresentFactory* present_create_factory() {
    D2D1_FACTORY_OPTIONS options{};
    options.debugLevel = D2D1_DEBUG_LEVEL_NONE;
    void* factory = nullptr;
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, IID_ID2D1Factory, &options,
                                 &factory)))
        return nullptr;
    return static_cast<PresentFactory*>(factory);
}

PresentTarget* present_create_target(PresentFactory* factory, PlatformWindow* window,
                                     uint32_t width, uint32_t height) {
    if (!factory || !window) return nullptr;
    D2D1_RENDER_TARGET_PROPERTIES props{};
    props.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
    props.pixelFormat.format = DXGI_FORMAT_UNKNOWN;
    props.pixelFormat.alphaMode = D2D1_ALPHA_MODE_UNKNOWN;
    props.dpiX = 0.0f;  // the platform's default: one unit is one pixel at 96 DPI
    props.dpiY = 0.0f;
    props.usage = D2D1_RENDER_TARGET_USAGE_GDI_COMPATIBLE;
    props.minLevel = D2D1_FEATURE_LEVEL_DEFAULT;
    D2D1_HWND_RENDER_TARGET_PROPERTIES hwnd_props{};
    hwnd_props.hwnd = reinterpret_cast<HWND>(window);
    hwnd_props.pixelSize.width = width;
    hwnd_props.pixelSize.height = height;
    hwnd_props.presentOptions = D2D1_PRESENT_OPTIONS_NONE;  // present waits for the refresh
    ID2D1HwndRenderTarget* target = nullptr;
    if (FAILED(to_factory(factory)->CreateHwndRenderTarget(&props, &hwnd_props, &target)))
        return nullptr;
    return reinterpret_cast<PresentTarget*>(target);
}

PresentInterop* present_query_interop(PresentTarget* target) {
    if (!target) return nullptr;
    void* interop = nullptr;
    if (FAILED(to_target(target)->QueryInterface(IID_ID2D1GdiInteropRenderTarget, &interop)))
        return nullptr;
    return static_cast<PresentInterop*>(interop);
}

PresentBrush* present_create_brush(PresentTarget* target, float red, float green, float blue,
                                   float alpha) {
    if (!target) return nullptr;
    D2D1_COLOR_F color{red, green, blue, alpha};
    ID2D1SolidColorBrush* brush = nullptr;
    if (FAILED(to_target(target)->CreateSolidColorBrush(&color, nullptr, &brush))) return nullptr;
    return reinterpret_cast<PresentBrush*>(brush);
}

void present_begin_draw(PresentTarget* target) { to_target(target)->BeginDraw(); }

void present_end_draw(PresentTarget* target) { to_target(target)->EndDraw(nullptr, nullptr); }

GfxContext* present_get_dc(PresentInterop* interop) {
    HDC dc = nullptr;
    if (FAILED(to_interop(interop)->GetDC(D2D1_DC_INITIALIZE_MODE_COPY, &dc))) return nullptr;
    return reinterpret_cast<GfxContext*>(dc);
}

void present_release_dc(PresentInterop* interop) { to_interop(interop)->ReleaseDC(nullptr); }

void present_draw_line(PresentTarget* target, float x0, float y0, float x1, float y1,
                       PresentBrush* brush, float width) {
    to_target(target)->DrawLine(D2D1_POINT_2F{x0, y0}, D2D1_POINT_2F{x1, y1}, to_brush(brush),
                                width, nullptr);
}

void present_release_brush(PresentBrush* brush) {
    if (brush) to_brush(brush)->Release();
}
void present_release_interop(PresentInterop* interop) {
    if (interop) to_interop(interop)->Release();
}
void present_release_target(PresentTarget* target) {
    if (target) to_target(target)->Release();
}
void present_release_factory(PresentFactory* factory) {
    if (factory) to_factory(factory)->Release();
}
