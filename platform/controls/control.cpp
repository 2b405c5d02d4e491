/*
 * Turns the window messages of a control into calls on its Control object, and supplies the
 * drawing helpers the controls share. ControlProc builds the object through the factory on
 * WM_CREATE and stores it in the window record; later messages find it there and reach hooks such
 * as OnPress, OnKey and Paint. A mouse press lives in pressedPart, hot and the capture, from Press
 * through Track to Release or CaptureChanged. Press, Release and NotifyParent compare the pointer
 * with the window record after calls that can run other code and destroy the control.
 */
#include "platform/controls/control.h"

#include <cstring>

#include "platform/user/window_system.h"

namespace win {

void Control::Redraw() const { InvalidateRect(self, nullptr, FALSE); }

// Returns whether this control still exists once the parent has handled the message; on false the
// caller must not touch its members.
bool Control::NotifyParent(UINT message, WPARAM wParam) {
    // The parent may destroy this control: afterwards only copies taken before may be read.
    HWND window = self;
    const Control* before = this;
    SendMessageA(GetParent(window), message, wParam, LPARAM(window.value));
    Window* w = Find(window);
    // The old pointer is only compared, not dereferenced, since it may dangle by now. The
    // destroying flag catches a window whose teardown has begun while its control is still
    // attached.
    return w && w->control.get() == before && !w->destroying;
}

DWORD Control::Style() const {
    Window* w = Find(self);
    return w ? w->style : 0;
}

bool Control::Enabled() const { return EnabledForInput(Find(self)); }

std::string Control::Text() const {
    Window* w = Find(self);
    return w ? w->text : std::string();
}

RECT Control::Client() const {
    Window* w = Find(self);
    return w ? RECT{0, 0, w->clientWidth, w->clientHeight} : RECT{};
}

namespace {

// The int16_t casts keep the sign: with the mouse captured, a pointer one pixel left of the client
// area arrives as 0xFFFF and must become -1, not 65535.
POINT PointOf(LPARAM lParam) { return POINT{int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))}; }

Control* ControlOf(HWND window) {
    Window* w = Find(window);
    return w ? static_cast<Control*>(w->control.get()) : nullptr;
}

// The press that every control shares: the button going down on a part captures the mouse,
// a move tracks whether the pointer is still over that part, and the button coming up or the
// capture going elsewhere ends the press.
void Press(HWND window, Control* c, POINT p) {
    int part = c->HitTest(p);
    if (!part || !c->Enabled()) return;
    if (c->TakesFocusOnClick()) SetFocus(window);
    // The focus change runs message handlers that may have destroyed the control, so no member is
    // written before this check.
    if (ControlOf(window) != c) return;
    c->pressedPart = part;
    c->hot = true;
    c->mouse = p;
    SetCapture(window);
    c->Redraw();
    c->OnPress(part);
}

void Track(Control* c, POINT p) {
    c->mouse = p;
    if (!c->pressedPart) return;
    bool hot = c->HitTest(c->mouse) == c->pressedPart;
    if (hot != c->hot) {
        c->hot = hot;
        c->Redraw();
    }
    c->OnDrag();
}

void Release(HWND window, Control* c, POINT p) {
    if (!c->pressedPart) return;
    c->mouse = p;
    int part = c->pressedPart;
    bool inside = c->HitTest(c->mouse) == part;
    // The press is cleared before ReleaseCapture, so the WM_CAPTURECHANGED it causes finds no
    // pressedPart and does not report an ordinary release as OnCancel.
    c->pressedPart = 0;
    c->hot = false;
    ReleaseCapture();
    if (ControlOf(window) != c) return;
    c->Redraw();
    c->OnRelease(part, inside);
}

void CaptureChanged(HWND window, Control* c, HWND newCapture) {
    if (!c->pressedPart || newCapture == window) return;
    c->pressedPart = 0;
    c->hot = false;
    c->Redraw();
    c->OnCancel();
}

// Whole notches of the wheel, the rest kept for the next turn; true when the control used them.
bool Wheel(Control* c, WPARAM wParam) {
    // With a WHEEL_DELTA of 120, a turn of 80 on a remainder of 50 gives 130: one notch, 10 kept.
    // Division truncates toward zero, so -130 gives -1 and keeps -10. An enabled control gets
    // OnWheel even for 0 notches.
    int delta = int16_t(HIWORD(wParam)) + c->wheelRemainder;
    int notches = delta / WHEEL_DELTA;
    c->wheelRemainder = delta - notches * WHEEL_DELTA;
    return c->Enabled() && c->OnWheel(notches);
}

}  // namespace

LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlFactory make) {
    Window* w = Find(window);
    if (!w) return 0;
    if (message == WM_CREATE) {
        CREATESTRUCTA empty;
        const CREATESTRUCTA* create = lParam ? reinterpret_cast<const CREATESTRUCTA*>(lParam) : &empty;
        w->control = make(window, *create);
        return 0;
    }
    Control* c = static_cast<Control*>(w->control.get());
    // Messages that arrive before WM_CREATE find no control yet and get the default handling.
    if (!c) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            if (dc) c->Paint(dc, c->Client());
            EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // a control paints every pixel it owns
        case WM_LBUTTONDOWN:
            Press(window, c, PointOf(lParam));
            return 0;
        case WM_MOUSEMOVE:
            Track(c, PointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            Release(window, c, PointOf(lParam));
            return 0;
        case WM_CAPTURECHANGED:
            CaptureChanged(window, c, HWND(uint32_t(lParam)));
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            c->focused = message == WM_SETFOCUS;
            if (!c->focused) c->OnKillFocus();
            c->Redraw();
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (c->Enabled() && c->OnKey(message, wParam)) return 0;
            break;
        case WM_TIMER:
            c->OnTimer(wParam);
            return 0;
        case WM_MOUSEWHEEL:
            if (Wheel(c, wParam)) return 0;
            break;
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcA(window, message, wParam, lParam);
            c->Redraw();
            return r;
        }
        case WM_ENABLE:
            // Giving up the capture brings WM_CAPTURECHANGED, which ends the press through
            // CaptureChanged and OnCancel; otherwise a disabled control would stay pressed until
            // the button came up.
            if (!wParam && c->pressedPart && GetCapture() == window) ReleaseCapture();
            c->Redraw();
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void DrawEdgeRing(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    if (IsEmpty(r)) return;
    FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
    FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
    // Bottom and right are filled last, so the bottom-left and top-right corner pixels take
    // bottomRight.
    FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

RECT Inset(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

void DrawRaised(HDC dc, const RECT& rect) {
    FillSolid(dc, rect, kFaceColour);
    DrawEdgeRing(dc, rect, kHighlightColour, kDarkShadowColour);
    DrawEdgeRing(dc, Inset(rect, 1), kLightColour, kShadowColour);
}

void DrawSunken(HDC dc, const RECT& rect) {
    FillSolid(dc, rect, kFaceColour);
    DrawEdgeRing(dc, rect, kDarkShadowColour, kHighlightColour);
    DrawEdgeRing(dc, Inset(rect, 1), kShadowColour, kLightColour);
}

void DrawFocusDots(HDC dc, const RECT& r) {
    if (IsEmpty(r)) return;
    // Every second pixel, starting at the left edge: a width of 10 gives dots at offsets 0, 2, 4,
    // 6 and 8.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, kTextColour);
        SetPixel(dc, x, r.bottom - 1, kTextColour);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, kTextColour);
        SetPixel(dc, r.right - 1, y, kTextColour);
    }
}

void DrawLabel(HDC dc, const std::string& text, const RECT& rect, UINT align, bool top, COLORREF colour) {
    if (text.empty() || IsEmpty(rect)) return;
    HFONT previousFont = SelectObject(dc, HFONT(GetStockObject(DEFAULT_GUI_FONT)));
    int previousMode = SetBkMode(dc, TRANSPARENT);
    COLORREF previousColour = SetTextColor(dc, colour);
    UINT previousAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    SIZE size;
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    int x = rect.left;
    // Text 40 wide in a rectangle 100 wide starts 30 in; wider text gets a negative offset and
    // sticks out on both sides. Other align values leave the text at the left edge.
    if (align == TA_CENTER) x = rect.left + (rect.right - rect.left - size.cx) / 2;
    int y = top ? rect.top : rect.top + (rect.bottom - rect.top - size.cy) / 2;
    TextOutA(dc, x, y, text.c_str(), int(text.size()));
    SetTextAlign(dc, previousAlign);
    SetTextColor(dc, previousColour);
    SetBkMode(dc, previousMode);
    SelectObject(dc, previousFont);
}

void RegisterControlClass(const char* name, WNDPROC proc) {
    WNDCLASSEXA wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

void RegisterControlClasses() {
    RegisterButtonClass();
    RegisterScrollBarClass();
    RegisterStaticClass();
}

}  // namespace win
