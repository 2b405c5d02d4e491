// Painting: paint requests, window contexts and invalidation.
#include "platform/user/window_system.h"

using namespace win;

namespace {

void PaintNow(HWND handle) {
    Window* w = Find(handle);
    if (!w || !ShownOnScreen(w)) return;
    if (w->invalid) {
        MSG m;
        m.hwnd = handle;
        m.message = WM_PAINT;
        DispatchMessageA(&m);
    }
    // The WM_PAINT handler may destroy this window or change its children, so the pointer is
    // looked up again and the child list is copied before the recursion.
    w = Find(handle);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) PaintNow(child);
}

}  // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* w = Find(window);
    if (!w || !paint) return HDC();
    ++w->paintsBegun;
    // A window with nothing pending gets an empty rectangle, which limits the context to an empty
    // area.
    RECT area = w->invalid ? w->invalidRect : RECT{};
    bool erase = w->erase;
    // Validate resets the rectangle and the erase flag, so both are copied first. Running it
    // before WM_ERASEBKGND also keeps an invalidation made by that handler pending for the next
    // paint.
    Validate(w);
    HDC dc = OpenWindowDC(w, &area);
    paint->hdc = dc;
    paint->rcPaint = area;
    paint->fErase = FALSE;
    // fErase stays TRUE when the handler returns 0, telling the caller that the background is
    // still to be drawn.
    if (erase && dc) paint->fErase = SendMessageA(window, WM_ERASEBKGND, WPARAM(dc.value), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint || !IsWindowDC(paint->hdc)) return FALSE;
    CloseWindowDC(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    Window* w = Find(window);
    if (!w || w->destroying) return HDC();
    return OpenWindowDC(w, nullptr);
}

int ReleaseDC(HWND, HDC dc) {
    if (!IsWindowDC(dc)) return 0;
    CloseWindowDC(dc);
    return 1;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    Window* w = Find(window);
    if (!w) return FALSE;
    Invalidate(w, rect, erase != FALSE);
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    if (!Find(window)) return FALSE;
    PaintNow(window);
    return TRUE;
}

namespace win {

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    if (IsEmpty(rect)) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

}  // namespace win
