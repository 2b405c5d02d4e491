/*
 * Keeps the state shared by the window services and answers questions about it: which window a
 * handle names, where it lies, what needs painting and which pixels changed. Windows refer to each
 * other by handle, and walks up the tree look each parent up again, so a window that has gone ends
 * the walk. Geometry is worked out in the client coordinates of the top-level window, whose
 * framebuffer its children share. Invalidation leads to WM_PAINT in the message loop, while
 * drawing through a context feeds the top-level window's dirty list for the host to present.
 */
#include "platform/user/window_system.h"

#include <algorithm>

#include "platform/user/host_interface.h"

namespace win {

// Built on first use, so it is ready however early the first caller runs.
State& Sys() {
    static State state;
    return state;
}

bool Started() { return Sys().host != nullptr; }

// The map keeps ownership: the pointer is good only until the window is removed, so look the
// handle up again after running code that may destroy windows.
Window* Find(HWND window) {
    if (!window) return nullptr;
    auto& windows = Sys().windows;
    auto it = windows.find(window.value);
    return it == windows.end() ? nullptr : it->second.get();
}

// Stops at the last window found if a parent is gone, so the result can then still be a child.
Window* TopOf(Window* window) {
    while (window && window->IsChild()) {
        Window* parent = Find(window->parent);
        if (!parent) break;
        window = parent;
    }
    return window;
}

// The root counts as part of its own subtree. The walk ends at a window that is not a child, so a
// popup is not in the subtree of the window it names as parent.
bool IsInSubtree(HWND candidate, HWND root) {
    for (Window* w = Find(candidate); w; w = w->IsChild() ? Find(w->parent) : nullptr) {
        if (w->handle == root) return true;
    }
    return false;
}

// One disabled or dying ancestor shuts off the whole branch; null gives false.
bool EnabledForInput(Window* window) {
    for (Window* w = window; w; w = w->IsChild() ? Find(w->parent) : nullptr) {
        if (!w->Enabled() || w->destroying) return false;
    }
    return window != nullptr;
}

bool ShownOnScreen(Window* window) {
    for (Window* w = window; w; w = w->IsChild() ? Find(w->parent) : nullptr) {
        if (!w->Visible()) return false;
    }
    return window != nullptr;
}

uint64_t NowMs() { return Started() ? Sys().host->NowMs() : 0; }

Insets FrameInsets(DWORD style, bool child) {
    if (child) return {};
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so both must be set; testing for
    // either would give a window with a plain border a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        return {kFrameWidth, kFrameWidth + kCaptionHeight, kFrameWidth, kFrameWidth};
    }
    if (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | DS_MODALFRAME)) {
        return {kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth};
    }
    return {};
}

// A child's rect is relative to its parent's client area, so the offsets add up: a child at (10,
// 20) in a panel at (5, 5) starts at (15, 25). The top-level window's own rect is left out, being
// in screen coordinates.
POINT ClientOriginInTop(Window* window) {
    POINT origin;
    for (Window* w = window; w && w->IsChild(); w = Find(w->parent)) {
        origin.x += w->rect.left;
        origin.y += w->rect.top;
    }
    return origin;
}

POINT ClientOriginOnScreen(Window* window) {
    Window* top = TopOf(window);
    POINT origin = ClientOriginInTop(window);
    if (top) {
        Insets insets = FrameInsets(top->style, false);
        origin.x += top->rect.left + insets.left;
        origin.y += top->rect.top + insets.top;
    }
    return origin;
}

// Rectangles that only touch, such as 0-10 and 10-20 across, share nothing and give the zero
// rectangle.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{};
    return r;
}

RECT Union(const RECT& a, const RECT& b) {
    // An empty operand is skipped, otherwise a zero rectangle would stretch the result to the
    // origin.
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Clips to the client area of each ancestor in turn. A hidden child on the way or a missing parent
// leaves nothing; the visibility of the top-level window itself is not looked at.
RECT ClientBoundsInTop(Window* window) {
    if (!window) return RECT{};
    POINT origin = ClientOriginInTop(window);
    RECT bounds{origin.x, origin.y, origin.x + window->clientWidth, origin.y + window->clientHeight};
    for (Window* w = window; w->IsChild();) {
        if (!w->Visible()) return RECT{};
        Window* parent = Find(w->parent);
        if (!parent) return RECT{};
        POINT p = ClientOriginInTop(parent);
        bounds = Intersect(bounds, RECT{p.x, p.y, p.x + parent->clientWidth, p.y + parent->clientHeight});
        w = parent;
    }
    return bounds;
}

void Invalidate(Window* window, const RECT* clientRect, bool erase) {
    if (!window || window->destroying) return;
    RECT client{0, 0, window->clientWidth, window->clientHeight};
    RECT r = clientRect ? Intersect(*clientRect, client) : client;
    if (IsEmpty(r)) return;
    if (!window->invalid) {
        window->invalid = true;
        window->invalidRect = r;
        // Counted only on the change from valid to invalid, matching the decrement in Validate;
        // the message loop looks for paints only while the count is above zero.
        ++Sys().invalidWindows;
    } else {
        window->invalidRect = Union(window->invalidRect, r);
    }
    // A request to erase sticks until validation, even if later calls do not ask for it.
    window->erase = window->erase || erase;
    if (window->style & WS_CLIPCHILDREN) return;
    std::vector<HWND> children = window->children;
    for (HWND handle : children) {
        Window* child = Find(handle);
        if (!child || !child->Visible()) continue;
        RECT overlap = Intersect(r, child->rect);
        if (IsEmpty(overlap)) continue;
        // Into the child's coordinates: with 0-50 invalid on both axes and a child at 40-80, the
        // overlap 40-50 becomes 0-10.
        RECT local{overlap.left - child->rect.left, overlap.top - child->rect.top,
                   overlap.right - child->rect.left, overlap.bottom - child->rect.top};
        Invalidate(child, &local, erase);
    }
}

// Unlike Invalidate, reaches visible children even below a WS_CLIPCHILDREN window, and takes their
// whole client areas.
void InvalidateSubtree(Window* window, bool erase) {
    if (!window) return;
    Invalidate(window, nullptr, erase);
    std::vector<HWND> children = window->children;
    for (HWND handle : children) {
        Window* child = Find(handle);
        if (child && child->Visible()) InvalidateSubtree(child, erase);
    }
}

void Validate(Window* window) {
    if (!window || !window->invalid) return;
    window->invalid = false;
    window->erase = false;
    window->invalidRect = RECT{};
    --Sys().invalidWindows;
}

void MarkDirty(Window* top, const RECT& rectInTop) {
    if (!top || !top->framebuffer) return;
    const int64_t s = gdi::DeviceScale();
    const Surface& fb = *top->framebuffer;
    // Scales in 64 bits, then clamps to the framebuffer: at scale 2 and a width of 800, 10-500
    // becomes 20-800.
    auto device = [&](LONG v, int limit) { return LONG(std::clamp<int64_t>(v * s, 0, limit)); };
    top->dirty.Add(RECT{device(rectInTop.left, fb.width), device(rectInTop.top, fb.height),
                        device(rectInTop.right, fb.width), device(rectInTop.bottom, fb.height)});
}

void MarkAllDirty(Window* top) {
    if (top) MarkDirty(top, RECT{0, 0, top->clientWidth, top->clientHeight});
}

// The stride counts pixels, not bytes. The surface does not own this memory, which must stay valid
// until the surface is switched away from it. A picture is carried over only from the surface's
// own buffer, not from earlier external memory.
void DrawIntoDisplayMemory(Surface& fb, uint32_t* pixels, size_t stride) {
    if (!fb.external && fb.pixels.size() >= size_t(fb.width) * size_t(fb.height)) {
        for (int y = 0; y < fb.height; ++y) std::copy_n(fb.Row(y), size_t(fb.width), pixels + size_t(y) * stride);
    }
    fb.external = pixels;
    fb.externalStride = stride;
    fb.copies.clear();
    PixelBuffer().swap(fb.pixels);
}

void DrawIntoOwnMemory(Surface& fb, bool keepPicture) {
    if (!fb.external) return;
    // The external pointer is cleared only after the copy, which still reads the old display
    // memory; without keepPicture the surface starts zeroed.
    fb.pixels.assign(size_t(fb.width) * size_t(fb.height), 0);
    if (keepPicture) {
        for (int y = 0; y < fb.height; ++y)
            std::copy_n(fb.external + size_t(y) * fb.externalStride, size_t(fb.width), fb.pixels.data() + size_t(y) * size_t(fb.width));
    }
    fb.external = nullptr;
    fb.copies.clear();
}

namespace {

// Holds a handle rather than a pointer, since the window may be gone by the time its context is
// closed.
struct OpenContext {
    HWND top;
};

std::unordered_map<uint32_t, OpenContext>& OpenContexts() {
    static std::unordered_map<uint32_t, OpenContext> contexts;
    return contexts;
}

}  // namespace

// The context draws straight into the top-level framebuffer, with its origin at the window's
// client corner and clipped to the visible part, narrowed by limitClient if given. It is listed
// both here and in the top-level window, and CloseWindowDC removes both entries.
HDC OpenWindowDC(Window* window, const RECT* limitClient) {
    Window* top = TopOf(window);
    if (!top || !top->framebuffer) return HDC();
    POINT origin = ClientOriginInTop(window);
    RECT bounds = ClientBoundsInTop(window);
    if (limitClient) {
        bounds = Intersect(bounds, RECT{limitClient->left + origin.x, limitClient->top + origin.y,
                                        limitClient->right + origin.x, limitClient->bottom + origin.y});
    }
    HDC dc = gdi::CreateSurfaceDC(top->framebuffer.get(), origin, bounds, &top->dirty);
    if (!dc) return dc;
    OpenContexts()[dc.value] = OpenContext{top->handle};
    top->contexts.push_back(dc);
    return dc;
}

void CloseWindowDC(HDC dc) {
    auto& contexts = OpenContexts();
    auto it = contexts.find(dc.value);
    // A context not opened here, or already closed, is left alone.
    if (it == contexts.end()) return;
    OpenContext open = it->second;
    contexts.erase(it);
    if (Window* top = Find(open.top)) std::erase(top->contexts, dc);
    DeleteDC(dc);
}

bool IsWindowDC(HDC dc) { return OpenContexts().count(dc.value) != 0; }

COLORREF SystemColour(int index) {
    switch (index) {
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_BTNFACE: return kFaceColour;
        default: return RGB(192, 192, 192);
    }
}

void ResetAll() {
    State& s = Sys();
    // Iterates over a copy, because destroying windows may change the list.
    std::vector<HWND> tops = s.topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) DestroyWindow(*it);
    for (auto& [value, open] : OpenContexts()) DeleteDC(HDC(value));
    OpenContexts().clear();
    s.windows.clear();
    s.topLevels.clear();
    s.classes.clear();
    s.posted.clear();
    s.quitPending = false;
    s.quitCode = 0;
    s.timers.clear();
    s.focus = HWND();
    s.capture = HWND();
    s.active = HWND();
    s.modifiers = 0;
    s.invalidWindows = 0;
    s.modalDialogs.clear();
    s.inputPolled = false;
}

void InstallHost(Host* host) {
    // The reset runs while the previous host is still installed, so that host must outlive this
    // call. It also empties the class list, which is why the dialog class is registered
    // afterwards.
    ResetAll();
    Sys().host = host;
    if (host) RegisterDialogClass();
}

}  // namespace win
