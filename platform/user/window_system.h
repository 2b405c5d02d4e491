#pragma once
// Internal state of the window services: classes, the window tree, the message queue,
// timers, focus, capture and the active host. One instance per started host.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/user/dirty_rects.h"
#include "platform/user/host_interface.h"

namespace win {

// The classic 3D colours of controls and dialogs.
constexpr COLORREF kFaceColour = RGB(240, 240, 240);
constexpr COLORREF kHighlightColour = RGB(255, 255, 255);
constexpr COLORREF kLightColour = RGB(227, 227, 227);
constexpr COLORREF kShadowColour = RGB(160, 160, 160);
constexpr COLORREF kDarkShadowColour = RGB(105, 105, 105);
constexpr COLORREF kTextColour = RGB(0, 0, 0);
constexpr COLORREF kDisabledTextColour = RGB(160, 160, 160);
constexpr COLORREF kShaftColour = RGB(225, 225, 225);
constexpr COLORREF kShaftPressedColour = RGB(96, 96, 96);

// What the core asks of the behaviour that a built-in control class attaches to each of its
// windows (the controls live above the core); the window owns it.
struct ControlHooks {
    virtual ~ControlHooks() = default;
    // Lets the mouse through to what lies below (static text).
    virtual bool TransparentToMouse() const { return false; }
    enum class PushButton { None, Normal, Default };
    // For the dialog keyboard.
    virtual PushButton PushButtonKind() const { return PushButton::None; }
};

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance;
    HICON icon;
    HICON iconSmall;
    HCURSOR cursor;
    HBRUSH background;
    WORD atom = 0;
};

// A modal dialog's own state, kept on its window.
struct DialogState {
    DLGPROC proc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
};

struct Window {
    HWND handle;
    const WindowClass* windowClass = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HWND parent;  // child windows only
    HWND owner;   // top-level windows only
    std::vector<HWND> children;  // bottom to top
    RECT rect;  // outer rectangle: in the parent's client coordinates, or on the screen
    int clientWidth = 0;
    int clientHeight = 0;
    int id = 0;
    bool destroying = false;

    bool invalid = false;
    RECT invalidRect;  // client coordinates
    bool erase = false;
    unsigned paintsBegun = 0;

    std::unique_ptr<Surface> framebuffer;  // top-level windows: the client pixels, at device scale
    DirtyRects dirty;                      // top-level windows: device pixels changed since the last present
    std::vector<HDC> contexts;             // open contexts into this top-level's framebuffer

    std::unique_ptr<ControlHooks> control;
    std::unique_ptr<DialogState> dialog;

    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool Enabled() const { return (style & WS_DISABLED) == 0; }
    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

struct Timer {
    HWND window;
    UINT_PTR id = 0;
    UINT period = 0;
    uint64_t due = 0;
    TIMERPROC callback = nullptr;
};

struct State {
    Host* host = nullptr;
    std::unordered_map<std::string, std::unique_ptr<WindowClass>> classes;  // lower-case names
    WORD nextAtom = 0xC000;
    std::unordered_map<uint32_t, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevels;  // creation order
    std::deque<MSG> posted;
    bool quitPending = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 0x7000;
    HWND focus;
    HWND capture;
    HWND active;
    int modifiers = 0;  // kShiftDown | kCtrlDown | kAltDown as last reported by the host
    int invalidWindows = 0;
    std::vector<HWND> modalDialogs;  // innermost last
    bool wakeModalLoop = false;      // a modal dialog ended while its loop was waiting
    bool inputPolled = false;        // the host's input was read in this pass of the loop
    // WatchReadable: the descriptor (-1: none), the message it becomes, and whether the host
    // waits on it.
    int watchFd = -1;
    HWND watchWindow;
    UINT watchMessage = 0;
    bool watchedByHost = false;
};

State& Sys();
bool Started();
Window* Find(HWND window);
Window* TopOf(Window* window);
bool IsInSubtree(HWND candidate, HWND root);  // candidate is root or one of its descendants
bool EnabledForInput(Window* window);         // the window and all its ancestors are enabled
bool ShownOnScreen(Window* window);           // the window and all its ancestors are visible
uint64_t NowMs();

// Geometry. Top-level windows have a nominal frame and caption around their client area.
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
};
constexpr int kFrameWidth = 3;
constexpr int kCaptionHeight = 19;
Insets FrameInsets(DWORD style, bool child);
POINT ClientOriginInTop(Window* window);   // in the top-level's client coordinates
POINT ClientOriginOnScreen(Window* window);
RECT ClientBoundsInTop(Window* window);    // the window's visible client part, top-level coords
RECT Intersect(const RECT& a, const RECT& b);
RECT Union(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& r);
bool Contains(const RECT& r, POINT p);

// Painting.
void Invalidate(Window* window, const RECT* clientRect, bool erase);
void Validate(Window* window);
void InvalidateSubtree(Window* window, bool erase);
void MarkDirty(Window* top, const RECT& rectInTop);  // logical; the framebuffer's dirty rects are device pixels
void MarkAllDirty(Window* top);  // the whole client area, as after a new display surface
// A top-level framebuffer that draws into memory the display owns gives up its own pixel
// buffer meanwhile; taking its own buffer back copies the picture when the display memory
// is still there (keepPicture), else starts black.
void DrawIntoDisplayMemory(Surface& framebuffer, uint32_t* pixels, size_t stride);
void DrawIntoOwnMemory(Surface& framebuffer, bool keepPicture);
HDC OpenWindowDC(Window* window, const RECT* limitClient);
void CloseWindowDC(HDC dc);
bool IsWindowDC(HDC dc);
COLORREF SystemColour(int index);
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);

// Input as a host reports it, in the client coordinates of a top-level window (device pixels
// of its framebuffer).
void DeliverMouse(HWND topLevel, UINT message, int x, int y, WPARAM wParam);
void DeliverKey(HWND topLevel, WORD virtualKey, bool down, char character);
void DeliverClose(HWND topLevel);
void SetModifiers(int modifiers);
void Activate(HWND topLevel);
// Keyboard navigation among the tab stops (visible, enabled children with WS_TABSTOP) of
// `container`, in child order: the one after `from`, or before it; the first or the last when
// `from` is none of them; null when there is none.
HWND NextTabStop(HWND container, HWND from, bool backwards);
void MoveFocusToNextTabStop(HWND container, bool backwards);
// The host can no longer be sure a mouse button is held (window hidden, minimised, focus or
// pointer grab lost): capture goes, and with it every control's press.
void CancelMouseTracking();

// The message loop's core: the next message without blocking.
bool FetchMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool quitToo);
// Dialog keyboard handling of the innermost modal dialog; true when it consumed the message.
bool ModalDialogMessage(MSG* msg);
// Push buttons, for the dialog keyboard.
bool IsPushButton(HWND window);
bool IsDefaultPushButton(HWND window);
// Removes every window, timer, class and message (host stop).
void ResetAll();
void RegisterDialogClass();

}  // namespace win
