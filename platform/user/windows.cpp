// Classes and windows: creation, placement, visibility, destruction and window text.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/user/host_interface.h"
#include "platform/user/window_system.h"

using namespace win;

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// Class names are stored and looked up through this, so "Button" and "BUTTON" name the same class.
// Null becomes an empty string, and the unsigned char keeps tolower defined for bytes above 127.
std::string Lower(const char* text) {
    std::string s = text ? text : "";
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

uint32_t NextWindowHandle() {
    // Never reused, even across host restarts, so a stale handle can never name a new window.
    static uint32_t next = 0x10000;
    // The increment comes first, so the first handle given out is 0x10001 and zero stays free to
    // mean no window.
    return ++next;
}

// Derives the client size from the outer rectangle and must run after each change to it. A
// rectangle smaller than its frame gives a client size of 0, not a negative one. A top-level
// window also gets its framebuffer here, in device pixels: a 640 x 480 client at scale 2 has 1280
// x 960 pixels.
void UpdateClientSize(Window* w) {
    Insets in = FrameInsets(w->style, w->IsChild());
    w->clientWidth = std::max(0, int(w->rect.right - w->rect.left) - in.left - in.right);
    w->clientHeight = std::max(0, int(w->rect.bottom - w->rect.top) - in.top - in.bottom);
    if (!w->IsChild()) {
        if (!w->framebuffer) w->framebuffer = std::make_unique<Surface>();
        Surface& fb = *w->framebuffer;
        const int scale = gdi::DeviceScale();
        // A plain move keeps the picture, because the buffer is replaced only when its pixel size
        // changes. The new one starts zeroed, so all of it is marked dirty.
        if (fb.width != w->clientWidth * scale || fb.height != w->clientHeight * scale) {
            fb.external = nullptr;  // the host attaches its memory again for the new size
            fb.width = w->clientWidth * scale;
            fb.height = w->clientHeight * scale;
            fb.pixels.assign(size_t(fb.width) * size_t(fb.height), 0);
            fb.copies.clear();
            w->dirty.Clear();
            w->dirty.Add(RECT{0, 0, fb.width, fb.height});
        }
    }
}

LPARAM ClientOriginParam(Window* w) {
    POINT p = w->IsChild() ? POINT{w->rect.left, w->rect.top} : ClientOriginOnScreen(w);
    return MAKELPARAM(p.x, p.y);
}

// Both parameters are worked out before the first message, because its handler may destroy the
// window and leave w dangling. The second message therefore carries the placement from before that
// handler ran.
void SendPlacement(HWND handle, bool moveFirst) {
    Window* w = Find(handle);
    if (!w) return;
    LPARAM size = MAKELPARAM(w->clientWidth, w->clientHeight);
    LPARAM origin = ClientOriginParam(w);
    if (moveFirst) {
        SendMessageA(handle, WM_MOVE, 0, origin);
        SendMessageA(handle, WM_SIZE, 0, size);
    } else {
        SendMessageA(handle, WM_SIZE, 0, size);
        SendMessageA(handle, WM_MOVE, 0, origin);
    }
}

// The area a child covers in its parent is uncovered: the parent and its siblings repaint.
void InvalidateUnder(Window* child, const RECT& rect) {
    // A child's rectangle is already in its parent's client coordinates, so it is passed on
    // unconverted. Top-level windows have no parent area to uncover.
    if (!child->IsChild()) return;
    Invalidate(Find(child->parent), &rect, true);
}

// Hands activation on when the active window is hidden or destroyed, and does nothing if `leaving`
// is not the active one. The owner comes first, then the other top-level windows. If none is
// visible, enabled and staying alive, no window is active afterwards.
void ActivateAnotherTopLevel(HWND leaving, HWND owner) {
    State& s = Sys();
    if (s.active != leaving) return;
    s.active = HWND();
    Window* o = Find(owner);
    if (o && o->Visible() && o->Enabled() && !o->destroying) {
        Activate(owner);
        return;
    }
    // topLevels is in creation order, so the newest is tried first: with A, B and C created in
    // turn and C leaving, B is tried before A.
    for (auto it = s.topLevels.rbegin(); it != s.topLevels.rend(); ++it) {
        Window* t = Find(*it);
        if (t && *it != leaving && t->Visible() && t->Enabled() && !t->destroying) {
            Activate(*it);
            return;
        }
    }
}

// Lists a window before its descendants; DestroyWindow sends WM_DESTROY in this order.
void CollectPreOrder(HWND handle, std::vector<HWND>& out) {
    Window* w = Find(handle);
    if (!w) return;
    out.push_back(handle);
    for (HWND child : w->children) CollectPreOrder(child, out);
}

// Removes the records of a window and its descendants, children first, without sending any
// message. DestroyWindow calls it once the WM_DESTROY handlers have run.
void FreeWindow(HWND handle) {
    State& s = Sys();
    Window* w = Find(handle);
    if (!w) return;
    // Works on a copy, because each child erases itself from its parent's list while it is being
    // freed.
    std::vector<HWND> children = w->children;
    for (HWND child : children) FreeWindow(child);
    w = Find(handle);
    if (!w) return;
    if (!w->IsChild()) {
        // The contexts draw into the framebuffer, so they must be closed before the window that
        // owns it is erased below.
        std::vector<HDC> contexts = w->contexts;
        for (HDC dc : contexts) CloseWindowDC(dc);
        gdi::ReleaseSurfaceContexts(w->framebuffer.get());
        if (s.host) s.host->WindowDestroyed(handle);
        std::erase(s.topLevels, handle);
    } else if (Window* parent = Find(w->parent)) {
        std::erase(parent->children, handle);
    }
    Validate(w);
    std::erase_if(s.timers, [&](const Timer& t) { return t.window == handle; });
    if (s.focus == handle) s.focus = HWND();
    if (s.capture == handle) s.capture = HWND();
    if (s.active == handle) s.active = HWND();
    // The loop of a modal dialog may be waiting for input; the flag tells it that its dialog has
    // gone.
    if (std::find(s.modalDialogs.begin(), s.modalDialogs.end(), handle) != s.modalDialogs.end()) {
        s.wakeModalLoop = true;
    }
    // This destroys the Window together with its framebuffer, control hooks and dialog state, so
    // it has to come last: w dangles from here on.
    s.windows.erase(handle.value);
}

}  // namespace

// Returns the new class's atom, or 0 when the services are not started, the name or procedure is
// missing, or the name is already taken in any letter case.
WORD RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!Started() || !wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
    State& s = Sys();
    std::string key = Lower(wc->lpszClassName);
    if (s.classes.count(key)) return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->iconSmall = wc->hIconSm;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    cls->atom = s.nextAtom++;
    WORD atom = cls->atom;
    // Windows keep a plain pointer to their class. It stays valid when the map grows, because the
    // map holds the class through a unique_ptr.
    s.classes[key] = std::move(cls);
    return atom;
}

// Enters the window in the tables first and only then sends WM_CREATE, WM_SIZE and WM_MOVE, so
// that handlers can already use the handle. Any of those handlers may destroy the window, hence
// the repeated Find calls; the caller then gets a null handle.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     void* param) {
    if (!Started() || !className) return HWND();
    State& s = Sys();
    auto cls = s.classes.find(Lower(className));
    if (cls == s.classes.end()) return HWND();
    bool child = (style & WS_CHILD) != 0;
    Window* parentWindow = Find(parent);
    // A parent that is given must exist and not be in destruction. Only a top-level window may do
    // without one.
    if (parent && (!parentWindow || parentWindow->destroying)) return HWND();
    if (child && !parentWindow) return HWND();

    // A default x overrides y as well: CW_USEDEFAULT with y = 50 places the window at 0, 0. In the
    // same way a default width replaces the height.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : kDefaultWidth;
        height = child ? 0 : kDefaultHeight;
    }
    if (y == CW_USEDEFAULT) y = 0;
    if (height == CW_USEDEFAULT) height = 0;
    width = std::max(width, 0);
    height = std::max(height, 0);

    auto window = std::make_unique<Window>();
    Window* w = window.get();
    w->handle = HWND(NextWindowHandle());
    w->windowClass = cls->second.get();
    w->proc = cls->second->proc;
    // The window starts hidden whatever the caller asked for. ShowWindow at the end then sees a
    // real change and does the painting, host notice and activation; with the bit already set it
    // would return early.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->text = windowName ? windowName : "";
    w->rect = RECT{x, y, x + width, y + height};
    if (child) {
        w->parent = parent;
        w->id = int(menuOrId.value);
    } else if (parentWindow) {
        // Owners are top-level windows, so a child passed as parent stands for the top-level
        // window it lies in.
        w->owner = TopOf(parentWindow)->handle;
    }
    HWND handle = w->handle;
    s.windows[handle.value] = std::move(window);
    if (child) {
        parentWindow->children.push_back(handle);
    } else {
        s.topLevels.push_back(handle);
    }
    UpdateClientSize(w);

    CREATESTRUCTA create;
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menuOrId;
    create.hwndParent = parent;
    create.cy = height;
    create.cx = width;
    create.y = y;
    create.x = x;
    create.style = LONG(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;
    // A handler refuses the creation by returning -1, and the half-made window is destroyed again.
    if (SendMessageA(handle, WM_CREATE, 0, LPARAM(&create)) == -1) {
        DestroyWindow(handle);
        return HWND();
    }
    if (!Find(handle)) return HWND();
    SendPlacement(handle, false);
    if ((style & WS_VISIBLE) && Find(handle)) ShowWindow(handle, SW_SHOW);
    return Find(handle) ? handle : HWND();
}

// Destroys owned windows first, then marks, hides and detaches the subtree from input, sends
// WM_DESTROY and finally frees the records. A second call for a window already in destruction, for
// instance from its own WM_DESTROY handler, returns FALSE.
BOOL DestroyWindow(HWND handle) {
    State& s = Sys();
    Window* w = Find(handle);
    if (!w || w->destroying) return FALSE;
    if (!w->IsChild()) {
        // Destroying an owned window changes topLevels, so the handles are collected first. Its
        // handlers may also destroy this window, which is why w is looked up again afterwards.
        std::vector<HWND> owned;
        for (HWND t : s.topLevels) {
            Window* tw = Find(t);
            if (tw && tw->owner == handle) owned.push_back(t);
        }
        for (HWND t : owned) DestroyWindow(t);
        w = Find(handle);
        if (!w || w->destroying) return FALSE;
    }
    std::vector<HWND> subtree;
    CollectPreOrder(handle, subtree);
    // The whole subtree is marked before any handler runs. From then on CreateWindowExA refuses
    // new windows under it, and ShowWindow and SetWindowPos leave it alone.
    for (HWND h : subtree) Find(h)->destroying = true;

    if (w->Visible()) {
        w->style &= ~WS_VISIBLE;
        InvalidateUnder(w, w->rect);
        if (!w->IsChild() && s.host) s.host->WindowShown(handle, false);
    }
    // Parent and owner are copied because w no longer exists when they are needed below.
    HWND parent = w->IsChild() ? w->parent : HWND();
    HWND owner = w->owner;
    if (IsInSubtree(s.capture, handle)) s.capture = HWND();
    bool hadFocus = IsInSubtree(s.focus, handle);
    bool wasActive = s.active == handle;
    if (hadFocus) s.focus = HWND();
    // Timers go before the WM_DESTROY handlers run; FreeWindow drops any that a handler sets on
    // its window after this.
    std::erase_if(s.timers, [&](const Timer& t) {
        return std::find(subtree.begin(), subtree.end(), t.window) != subtree.end();
    });

    for (HWND h : subtree) {
        if (Find(h)) SendMessageA(h, WM_DESTROY, 0, 0);
    }
    bool wasTop = Find(handle) && !Find(handle)->IsChild();
    FreeWindow(handle);
    if (wasTop) {
        if (wasActive) {
            // FreeWindow has cleared the active window, but ActivateAnotherTopLevel acts only when
            // the leaving window is the active one. The handle is put back just to pass that
            // check, and the function clears it at once.
            s.active = handle;
            ActivateAnotherTopLevel(handle, owner);
        }
    } else if (hadFocus && Find(parent) && !Find(parent)->destroying) {
        SetFocus(parent);
    }
    return TRUE;
}

// Still true inside WM_DESTROY handlers, since the record is removed only after them.
BOOL IsWindow(HWND handle) { return Find(handle) != nullptr; }

BOOL IsWindowVisible(HWND handle) { return ShownOnScreen(Find(handle)) ? TRUE : FALSE; }

// Takes the outer rectangle, relative to the parent's client area for a child and to the screen
// otherwise. Negative sizes count as 0. WM_MOVE and WM_SIZE are sent even if nothing changed.
BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    Window* w = Find(handle);
    if (!w) return FALSE;
    RECT old = w->rect;
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    UpdateClientSize(w);
    if (!w->IsChild() && Sys().host) Sys().host->WindowMoved(handle);
    if (repaint && w->Visible()) {
        // The old rectangle was saved before the move, so that the parent can repaint the area the
        // child has left.
        InvalidateUnder(w, old);
        InvalidateSubtree(w, true);
    }
    SendPlacement(handle, true);
    return TRUE;
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* w = Find(handle);
    if (!w || w->destroying) return FALSE;
    if (!(flags & SWP_NOZORDER)) {
        Window* parent = w->IsChild() ? Find(w->parent) : nullptr;
        Window* after = Find(insertAfter);
        // Only siblings can be reordered, so a top-level window needs SWP_NOZORDER. The refusal
        // comes before any change to order, position or size.
        if (!parent || !after || after->parent != w->parent || insertAfter == handle) return FALSE;
        std::erase(parent->children, handle);
        parent->children.insert(std::find(parent->children.begin(), parent->children.end(), insertAfter) + 1, handle);
        // Overlapping siblings are drawn in the new order.
        if (w->Visible()) InvalidateSubtree(w, true);
    }
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE)) return TRUE;
    const RECT r = w->rect;
    // The half that is to stay is filled in from the current rectangle: with 10, 20, 110, 70 and
    // SWP_NOSIZE the size passed on is 100 x 50.
    if (flags & SWP_NOMOVE) x = r.left, y = r.top;
    if (flags & SWP_NOSIZE) width = r.right - r.left, height = r.bottom - r.top;
    return MoveWindow(handle, x, y, width, height, TRUE);
}

// Returns whether the window was visible before the call, not whether it succeeded. Every command
// other than SW_HIDE shows the window.
BOOL ShowWindow(HWND handle, int command) {
    State& s = Sys();
    Window* w = Find(handle);
    if (!w || w->destroying) return FALSE;
    bool was = w->Visible();
    bool show = command != SW_HIDE;
    if (show == was) {
        // Showing a top-level window that is already visible still brings it activation.
        if (show && !w->IsChild() && w->Enabled()) Activate(handle);
        return was ? TRUE : FALSE;
    }
    // The handler runs while the style still has the old visibility. It may destroy the window, so
    // w is fetched again before the bit changes.
    SendMessageA(handle, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    w = Find(handle);
    if (!w || w->destroying) return was ? TRUE : FALSE;
    if (show) {
        w->style |= WS_VISIBLE;
        InvalidateSubtree(w, true);
        if (!w->IsChild()) {
            if (s.host) s.host->WindowShown(handle, true);
            if (w->Enabled()) Activate(handle);
        }
    } else {
        w->style &= ~WS_VISIBLE;
        InvalidateUnder(w, w->rect);
        if (!w->IsChild()) {
            if (s.host) s.host->WindowShown(handle, false);
            ActivateAnotherTopLevel(handle, w->owner);
        }
    }
    return was ? TRUE : FALSE;
}

// Returns whether the window was disabled before. WM_ENABLE is sent only on a real change.
BOOL EnableWindow(HWND handle, BOOL enable) {
    State& s = Sys();
    Window* w = Find(handle);
    if (!w) return FALSE;
    bool wasDisabled = !w->Enabled();
    if (bool(enable) == !wasDisabled) return wasDisabled ? TRUE : FALSE;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // Descendants lose capture and focus too, since input needs every ancestor enabled.
        if (IsInSubtree(s.capture, handle)) ReleaseCapture();
        if (IsInSubtree(s.focus, handle)) SetFocus(HWND());
    }
    SendMessageA(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle) {
    Window* w = Find(handle);
    return w && w->Enabled() ? TRUE : FALSE;
}

// For a top-level window this gives the owner, which may be null.
HWND GetParent(HWND handle) {
    Window* w = Find(handle);
    if (!w) return HWND();
    return w->IsChild() ? w->parent : w->owner;
}

BOOL IsChild(HWND parent, HWND handle) {
    Window* w = Find(handle);
    // IsInSubtree counts the root itself, so equality is ruled out separately: a window is not its
    // own child.
    return w && w->IsChild() && w->handle != parent && IsInSubtree(handle, parent) ? TRUE : FALSE;
}

int GetDlgCtrlID(HWND handle) {
    Window* w = Find(handle);
    return w && w->IsChild() ? w->id : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* w = Find(dialog);
    if (!w) return HWND();
    // Searches direct children only, from the bottom up; with duplicate ids the lowest one wins.
    for (HWND child : w->children) {
        Window* c = Find(child);
        if (c && c->id == id) return child;
    }
    return HWND();
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    Window* w = Find(handle);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->clientWidth, w->clientHeight};
    return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
    Window* w = Find(handle);
    if (!w || !rect) return FALSE;
    if (!w->IsChild()) {
        *rect = w->rect;
        return TRUE;
    }
    POINT origin = ClientOriginOnScreen(w);
    *rect = RECT{origin.x, origin.y, origin.x + w->clientWidth, origin.y + w->clientHeight};
    return TRUE;
}

BOOL SetWindowTextA(HWND handle, const char* text) {
    if (!Find(handle)) return FALSE;
    // The text goes through the window procedure, so a control can handle it in its own way. Null
    // is sent as an empty string.
    return BOOL(SendMessageA(handle, WM_SETTEXT, 0, LPARAM(text ? text : "")));
}

int GetWindowTextA(HWND handle, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Terminated up front, so the caller reads an empty string if the window does not exist.
    buffer[0] = 0;
    if (!Find(handle)) return 0;
    return int(SendMessageA(handle, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}
