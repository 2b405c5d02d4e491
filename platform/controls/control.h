#pragma once
// What every control shares: the classic 3D colours, drawing helpers and one small state
// machine for press, hover, capture and focus. A control says which part of it lies under a
// point and what a press, drag, release or key does; the rest lives in ControlProc.
#include <memory>
#include <string>

#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/user/window_system.h"

namespace win {

struct Control : ControlHooks {
    explicit Control(HWND window) : self(window) {}

    // 0: no part of the control (outside it, or not reacting).
    virtual int HitTest(POINT p) const = 0;
    virtual bool TakesFocusOnClick() const { return true; }
    virtual void OnPress(int /*part*/) {}
    virtual void OnDrag() {}
    virtual void OnRelease(int /*part*/, bool /*inside*/) {}
    virtual void OnCancel() {}
    virtual bool OnKey(UINT /*message*/, WPARAM /*key*/) { return false; }
    virtual void OnKillFocus() {}
    virtual void OnTimer(UINT_PTR /*id*/) {}
    virtual bool OnWheel(int /*notches*/) { return false; }
    virtual void Paint(HDC dc, const RECT& client) = 0;

    void Redraw() const;
    // Sends a notification to the parent; false when the parent destroyed this control, which
    // must then not be touched again.
    bool NotifyParent(UINT message, WPARAM wParam);
    DWORD Style() const;
    bool Enabled() const;
    std::string Text() const;
    RECT Client() const;

    HWND self;
    int pressedPart = 0;  // the part the mouse went down on, while the button is held
    bool hot = false;     // the mouse is over pressedPart
    bool focused = false;
    POINT mouse;  // last mouse position, client coordinates
    int wheelRemainder = 0;
};

// The window procedure shared by all controls; `make` builds the control on WM_CREATE.
using ControlFactory = std::unique_ptr<Control> (*)(HWND window, const CREATESTRUCTA& create);
LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ControlFactory make);

// Drawing helpers for the classic look.
// A one-pixel ring: top and left in one colour, bottom and right in another.
void DrawEdgeRing(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
RECT Inset(const RECT& rect, int by);
void DrawRaised(HDC dc, const RECT& rect);   // outer and inner ring of a raised face; fills it
void DrawSunken(HDC dc, const RECT& rect);   // pressed look of a push button; fills it
void DrawFocusDots(HDC dc, const RECT& rect);
// Draws text in the UI font; horizontal `align` is TA_LEFT or TA_CENTER, vertically centred
// unless `top` is set.
void DrawLabel(HDC dc, const std::string& text, const RECT& rect, UINT align, bool top, COLORREF colour);

// A built-in class: no icon, cursor or background of its own.
void RegisterControlClass(const char* name, WNDPROC proc);
void RegisterButtonClass();
void RegisterScrollBarClass();
void RegisterStaticClass();
// BUTTON, SCROLLBAR and STATIC, for a newly started window system.
void RegisterControlClasses();

}  // namespace win
