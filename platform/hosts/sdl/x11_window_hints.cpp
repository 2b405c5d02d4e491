// What the window manager reads about our windows beyond what SDL tells it: a fixed window
// offers no minimise, maximise or resize, and a dialog is modal to its owner. Also the
// button releases SDL never saw, and the window mapped again when a window manager minimises
// it anyway. Kept apart because the X headers define names (Window, Bool) that clash with ours.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace win {

// Declared for the SDL host in host_factories.h.
void MarkFixedWindow(SDL_Window* window);
void MarkModal(SDL_Window* window);
void ReleaseButtonsOnDisplay(SDL_Window* window, bool left, bool right);
bool MapIfUnmapped(SDL_Window* window);
std::vector<int> KeysDownOnDisplay(SDL_Window* window);
bool SetTitleOnDisplay(SDL_Window* window, const char* utf8);

namespace {

// The Motif hints, which window managers still read for the functions a window allows.
constexpr unsigned long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr unsigned long kMotifMove = 4, kMotifClose = 32;
constexpr unsigned long kMotifAllDecorations = 1;

struct MotifHints {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
};

bool X11WindowOf(SDL_Window* window, Display** display, ::Window* xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}

// The title as UTF-8, a byte that begins no valid sequence shown as '?'.
std::string ValidUtf8(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        const int length = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 0;
        int n = length;
        for (int i = 1; i < n; ++i)
            if ((p[i] >> 6) != 2) n = 0;
        if (n == 0) {
            out += '?';
            ++p;
        } else {
            out.append(reinterpret_cast<const char*>(p), size_t(n));
            p += n;
        }
    }
    return out;
}

}  // namespace

// Both title properties in UTF-8: _NET_WM_NAME, which desktops read, and WM_NAME for window
// managers that know only it. SDL's way through Xlib's text conversion keeps only what
// Latin-1 holds, and the conversion's caches show as leaks to the sanitizers.
bool SetTitleOnDisplay(SDL_Window* window, const char* utf8) {
    Display* display;
    ::Window xwindow;
    if (!X11WindowOf(window, &display, &xwindow)) return false;
    const std::string title = ValidUtf8(utf8);
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
    for (Atom name : {XInternAtom(display, "_NET_WM_NAME", False), Atom(XA_WM_NAME)})
        XChangeProperty(display, xwindow, name, utf8String, 8, PropModeReplace, bytes, int(title.size()));
    XFlush(display);
    return true;
}

void MarkFixedWindow(SDL_Window* window) {
    Display* display;
    ::Window xwindow;
    if (!X11WindowOf(window, &display, &xwindow)) return;
    MotifHints hints{kMotifFunctions | kMotifDecorations, kMotifMove | kMotifClose, kMotifAllDecorations, 0, 0};
    Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, xwindow, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hints), 5);
    XFlush(display);
}

// Before the window is mapped, the state is a property; the window manager reads it on mapping.
void MarkModal(SDL_Window* window) {
    Display* display;
    ::Window xwindow;
    if (!X11WindowOf(window, &display, &xwindow)) return;
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    XChangeProperty(display, xwindow, state, XA_ATOM, 32, PropModeAppend, reinterpret_cast<unsigned char*>(&modal), 1);
    XFlush(display);
}

void ReleaseButtonsOnDisplay(SDL_Window* window, bool left, bool right) {
    Display* display;
    ::Window xwindow;
    if (!X11WindowOf(window, &display, &xwindow)) return;
    for (unsigned button : {left ? Button1 : 0u, right ? Button3 : 0u}) {
        if (!button) continue;
        XEvent event{};
        event.xbutton.type = ButtonRelease;
        event.xbutton.display = display;
        event.xbutton.window = xwindow;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.time = CurrentTime;
        event.xbutton.button = button;
        event.xbutton.state = button == Button1 ? Button1Mask : Button3Mask;
        event.xbutton.same_screen = True;
        XSendEvent(display, xwindow, False, ButtonReleaseMask, &event);
    }
    XFlush(display);
}

bool MapIfUnmapped(SDL_Window* window) {
    Display* display;
    ::Window xwindow;
    if (!X11WindowOf(window, &display, &xwindow)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes) || attributes.map_state != IsUnmapped) return false;
    XMapRaised(display, xwindow);
    XFlush(display);
    return true;
}

// SDL learns of no key but the modifiers held before its window had the keyboard; the
// display knows them all. Each key is named by its unshifted symbol, which SDL's key names
// share for the keys that act alone (letters, digits, F1..F12, Escape, Return, Tab...).
std::vector<int> KeysDownOnDisplay(SDL_Window* window) {
    Display* display;
    ::Window xwindow;
    std::vector<int> keys;
    if (!X11WindowOf(window, &display, &xwindow)) return keys;
    char down[32];
    XQueryKeymap(display, down);
    for (int code = 8; code < 256; ++code) {
        if (!(down[code / 8] & (1 << (code % 8)))) continue;
        const KeySym symbol = XkbKeycodeToKeysym(display, KeyCode(code), 0, 0);
        const char* name = symbol == NoSymbol ? nullptr : XKeysymToString(symbol);
        const SDL_Keycode key = name ? SDL_GetKeyFromName(name) : SDLK_UNKNOWN;
        const SDL_Scancode scancode = key == SDLK_UNKNOWN ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromKey(key);
        if (scancode != SDL_SCANCODE_UNKNOWN) keys.push_back(int(scancode));
    }
    return keys;
}

}  // namespace win
