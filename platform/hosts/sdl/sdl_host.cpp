// The SDL2 host: one real, non-resizable window per visible top-level window, uploaded from
// its framebuffer by dirty rectangles; input turned into window messages.
#include <SDL.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host.h"
#include "platform/hosts/host_factories.h"
#include "platform/user/window_resources.h"
#include "platform/user/window_system.h"

namespace win {
namespace {

constexpr int kIconSize = 32;
constexpr const char* kDesktopName = "org.orvale.Orvale";

WORD VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return WORD('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return WORD('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return WORD(0x70 + (key - SDLK_F1));
    switch (key) {
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_SEMICOLON: return 0xBA;
        case SDLK_EQUALS: return 0xBB;
        case SDLK_COMMA: return 0xBC;
        case SDLK_MINUS: return 0xBD;
        case SDLK_PERIOD: return 0xBE;
        case SDLK_BACKQUOTE: return 0xC0;
        case SDLK_LEFTBRACKET: return 0xDB;
        case SDLK_BACKSLASH: return 0xDC;
        case SDLK_RIGHTBRACKET: return 0xDD;
        case SDLK_QUOTE: return 0xDE;
        default: return 0;
    }
}

int ModifiersOf(Uint16 mod) {
    int m = 0;
    if (mod & KMOD_SHIFT) m |= headless::kShift;
    if (mod & KMOD_CTRL) m |= headless::kCtrl;
    if (mod & KMOD_ALT) m |= headless::kAlt;
    return m;
}

// The character of keys that type one without a text event, and a US-layout guess for the
// rare case where the text event is missing.
char FallbackCharacter(SDL_Keycode key, int mods) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return '\r';
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return '\t';
        default: break;
    }
    if (key < 32 || key > 126 || (mods & headless::kCtrl)) return 0;
    char c = char(key);
    if (!(mods & headless::kShift)) return c;
    if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
    static const char kPlain[] = "`1234567890-=[]\\;',./";
    static const char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    for (size_t i = 0; kPlain[i]; ++i) {
        if (kPlain[i] == c) return kShifted[i];
    }
    return c;
}

// The display the program will use, for messages: its name, or that DISPLAY is not set.
const char* DisplayVariable() {
    const char* display = SDL_getenv("DISPLAY");
    return display && *display ? display : nullptr;
}

std::string DisplayName() {
    const char* display = DisplayVariable();
    return display ? std::string("\"") + display + "\"" : std::string("(DISPLAY is not set)");
}

[[noreturn]] void CannotShowWindows(const std::string& why) {
    std::fprintf(stderr, "%s: cannot show a window on display %s: %s\n", program_invocation_short_name,
                 DisplayName().c_str(), why.c_str());
    std::exit(1);
}

class SdlHost final : public Host {
public:
    SdlHost() = default;

    ~SdlHost() override {
        for (auto& [value, window] : windows_) {
            if (Window* w = Find(HWND(value))) Detach(*w);
            DropTexturePresenter(value);
            SDL_DestroyWindow(window);
        }
        windows_.clear();
        SDL_StopTextInput();
        SDL_Quit();
    }

    uint64_t NowMs() override { return SDL_GetTicks64(); }

    bool PollInput(bool readDisplay) override {
        if (readDisplay) {
            if (void* display = X11Display(); !display || DisplayHasInput(display)) {
                SDL_PumpEvents();
                if (heldAtStart_.any()) ForgetReleasedKeys();
            }
            if (!unminimise_.empty()) BringBackMinimised();
        }
        return ConvertQueuedEvent();
    }

    bool WaitForInput(uint64_t deadline) override {
        const uint64_t now = NowMs();
        if (deadline != kNoDeadline && deadline <= now) return true;
        int timeout = deadline == kNoDeadline ? -1 : int(std::min<uint64_t>(deadline - now, 1u << 30));
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
        if (void* display = X11Display()) WaitForDisplay(display, timeout, watchFd_);
        else if (timeout < 0) SDL_WaitEvent(nullptr);
        else SDL_WaitEventTimeout(nullptr, timeout);
        return true;
    }

    // The X display is waited on directly, and the descriptor beside it; SDL's own wait cannot.
    bool WatchReadable(int fd) override {
        watchFd_ = fd;
        return X11Display() != nullptr;
    }

    void Present() override {
        for (auto& [value, sdlWindow] : windows_) {
            Window* w = Find(HWND(value));
            if (!w || !w->framebuffer || w->dirty.Empty()) continue;
            Upload(*w, sdlWindow);
            w->dirty.Clear();
        }
    }

    void WindowShown(HWND handle, bool visible) override {
        Window* w = Find(handle);
        if (!w) return;
        if (!visible) {
            if (SDL_Window* s = SdlWindowOf(handle)) SDL_HideWindow(s);
            return;
        }
        SDL_Window* s = SdlWindowOf(handle);
        if (!s) {
            s = CreateSdlWindow(*w);
            if (!s) return;
        }
        SDL_ShowWindow(s);
        Attach(*w, s);
        MarkAllDirty(w);
    }

    void WindowMoved(HWND handle) override {
        Window* w = Find(handle);
        SDL_Window* s = SdlWindowOf(handle);
        if (!w || !s) return;
        const POINT origin = DeviceOrigin(*w);
        const SIZE size = DeviceSize(*w);
        SDL_SetWindowSize(s, size.cx, size.cy);
        FixSize(s, size);
        SDL_SetWindowPosition(s, origin.x, origin.y);
        Attach(*w, s);
        MarkAllDirty(w);
    }

    void WindowTextChanged(HWND handle) override {
        Window* w = Find(handle);
        if (SDL_Window* s = SdlWindowOf(handle); s && w) SetTitle(s, w->text);
    }

    void WindowDestroyed(HWND handle) override {
        auto it = windows_.find(handle.value);
        if (it == windows_.end()) return;
        if (Window* w = Find(handle)) Detach(*w);
        DropTexturePresenter(handle.value);
        SDL_DestroyWindow(it->second);
        windows_.erase(it);
    }

    void WindowActivated(HWND handle) override {
        SDL_Window* s = SdlWindowOf(handle);
        if (!s || (SDL_GetWindowFlags(s) & SDL_WINDOW_HIDDEN) || SDL_GetKeyboardFocus() == s) return;
        // With no window manager nobody else gives the keyboard back (after a dialog ends).
        SDL_RaiseWindow(s);
        SDL_SetWindowInputFocus(s);
    }

private:
    // The X connection behind our windows, looked up once there is a window.
    void* X11Display() {
        if (!displayLooked_ && !windows_.empty()) {
            display_ = X11DisplayOf(windows_.begin()->second);
            displayLooked_ = true;
        }
        return display_;
    }

    // SDL gets the title's ASCII only at creation, where it would take the X11 way (see
    // SetTitleOnDisplay); the whole title follows at once.
    static std::string AsciiOnly(const std::string& text) {
        std::string ascii;
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x80) ascii += c;
        return ascii;
    }

    static void SetTitle(SDL_Window* s, const std::string& text) {
        if (!SetTitleOnDisplay(s, text.c_str())) SDL_SetWindowTitle(s, text.c_str());
    }

    SDL_Window* SdlWindowOf(HWND handle) const {
        auto it = windows_.find(handle.value);
        return it == windows_.end() ? nullptr : it->second;
    }

    // Screen positions in device pixels, so a dialog keeps its place over its owner.
    static POINT DeviceOrigin(Window& w) {
        const POINT p = ClientOriginOnScreen(&w);
        const int scale = gdi::DeviceScale();
        return POINT{p.x * scale, p.y * scale};
    }

    // The SDL window is as large as the framebuffer: the client area in device pixels.
    static SIZE DeviceSize(const Window& w) {
        const int scale = gdi::DeviceScale();
        return SIZE{std::max(1, w.clientWidth * scale), std::max(1, w.clientHeight * scale)};
    }

    HWND HandleOf(Uint32 windowId) const {
        for (const auto& [value, window] : windows_) {
            if (SDL_GetWindowID(window) == windowId) return HWND(value);
        }
        return HWND();
    }

    // A hidden SDL window for a top-level window, marked for the window manager: fixed size
    // with no minimise or maximise, and an owned window as a dialog modal to its owner.
    SDL_Window* CreateSdlWindow(const Window& w) {
        SDL_Window* owner = w.owner ? SdlWindowOf(w.owner) : nullptr;
        SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, owner ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
        const POINT origin = DeviceOrigin(const_cast<Window&>(w));
        const SIZE size = DeviceSize(w);
        SDL_Window* s = SDL_CreateWindow(AsciiOnly(w.text).c_str(), origin.x, origin.y, size.cx, size.cy, SDL_WINDOW_HIDDEN);
        if (!s) return nullptr;
        SetTitle(s, w.text);
        windows_[w.handle.value] = s;
        SetIcon(w, s);
        if (!SDL_GetWindowSurface(s)) StartTexturePresenter(w, s);
        MarkFixedWindow(s);
        FixSize(s, size);
        if (owner) {
            SDL_SetWindowModalFor(s, owner);
            MarkModal(s);
        }
        return s;
    }

    static void FixSize(SDL_Window* s, SIZE size) {
        SDL_SetWindowMinimumSize(s, size.cx, size.cy);
        SDL_SetWindowMaximumSize(s, size.cx, size.cy);
    }

    void SetIcon(const Window& w, SDL_Window* s) {
        HICON icon = w.windowClass ? w.windowClass->icon : HICON();
        const ResourceImage* image = IconImage(icon, kIconSize * gdi::DeviceScale());
        if (!image) return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(image->pixels.data()), image->width, image->height, 32, image->width * 4,
            SDL_PIXELFORMAT_RGB888);
        if (!surface) return;
        SDL_SetWindowIcon(s, surface);
        SDL_FreeSurface(surface);
    }

    // Where SDL offers no window surface (depth 30 or 8 displays), frames go to the window
    // through a renderer and a streaming texture in our own pixel format. Nothing at all to
    // show the window with ends the program: a black window would only mislead.
    struct TexturePresenter {
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };

    // The renderer may rebuild the display's window under the same SDL window, without its icon.
    void StartTexturePresenter(const Window& w, SDL_Window* s) {
        const std::string surfaceError = SDL_GetError();
        SDL_Renderer* renderer = SDL_CreateRenderer(s, -1, 0);
        if (!renderer) renderer = SDL_CreateRenderer(s, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) {
            CannotShowWindows("no window surface (" + surfaceError + ") and no renderer (" + SDL_GetError() + ")");
        }
        presenters_[w.handle.value].renderer = renderer;
        SetIcon(w, s);
    }

    TexturePresenter* PresenterOf(HWND handle) {
        auto it = presenters_.find(handle.value);
        return it == presenters_.end() ? nullptr : &it->second;
    }

    void DropTexturePresenter(uint32_t handleValue) {
        auto it = presenters_.find(handleValue);
        if (it == presenters_.end()) return;
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        SDL_DestroyRenderer(it->second.renderer);
        presenters_.erase(it);
    }

    void UploadThroughTexture(Window& w, TexturePresenter& p) {
        const Surface& fb = *w.framebuffer;
        if (!p.texture || p.width != fb.width || p.height != fb.height) {
            if (p.texture) SDL_DestroyTexture(p.texture);
            p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, fb.width,
                                          fb.height);
            if (!p.texture) CannotShowWindows(std::string("no texture for the window: ") + SDL_GetError());
            p.width = fb.width;
            p.height = fb.height;
            w.dirty.Add(RECT{0, 0, fb.width, fb.height});
        }
        RECT limit{0, 0, fb.width, fb.height};
        for (const RECT& dirty : w.dirty.Rects()) {
            RECT r = Intersect(dirty, limit);
            if (IsEmpty(r)) continue;
            SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
            SDL_UpdateTexture(p.texture, &area, fb.Row(r.top) + r.left, fb.width * 4);
        }
        SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
        SDL_RenderPresent(p.renderer);
    }

    // Points the window's framebuffer at the SDL window surface, so drawing lands where the
    // display reads it and a present copies nothing. The first time, what was drawn so far is
    // carried over; if SDL replaced a surface we drew into, everything is painted again.
    // Returns the window surface (null when SDL has none).
    SDL_Surface* Attach(Window& w, SDL_Window* s) {
        SDL_Surface* surface =
            PresenterOf(w.handle) ? nullptr : SDL_GetWindowSurface(s);
        if (!w.framebuffer) return surface;
        Surface& fb = *w.framebuffer;
        const bool usable = surface && surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface) &&
                            surface->pitch % 4 == 0 && surface->w >= fb.width && surface->h >= fb.height;
        uint32_t* pixels = usable ? static_cast<uint32_t*>(surface->pixels) : nullptr;
        if (fb.external == pixels) return surface;
        // A surface SDL replaced took our picture with it: everything is painted again.
        const bool lost = fb.external != nullptr;
        if (lost) fb.external = nullptr;
        if (pixels) DrawIntoDisplayMemory(fb, pixels, size_t(surface->pitch) / 4);
        else if (fb.pixels.empty()) {
            fb.pixels.assign(size_t(fb.width) * size_t(fb.height), 0);
            fb.copies.clear();
        }
        if (lost) InvalidateSubtree(&w, false);
        MarkAllDirty(&w);
        return surface;
    }

    // Back to the framebuffer's own memory, before the SDL surface goes away.
    static void Detach(Window& w) {
        if (w.framebuffer) DrawIntoOwnMemory(*w.framebuffer, true);
    }

    void Upload(Window& w, SDL_Window* s) {
        if (TexturePresenter* p = PresenterOf(w.handle)) {
            UploadThroughTexture(w, *p);
            return;
        }
        SDL_Surface* surface = Attach(w, s);
        if (!surface) return;
        const Surface& fb = *w.framebuffer;
        RECT limit{0, 0, std::min(fb.width, surface->w), std::min(fb.height, surface->h)};
        std::vector<SDL_Rect>& rects = updateRects_;
        rects.clear();
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        for (const RECT& dirty : w.dirty.Rects()) {
            RECT r = Intersect(dirty, limit);
            if (IsEmpty(r)) continue;
            if (!fb.external) {  // a surface we cannot draw into directly: copy what changed
                int bpp = surface->format->BytesPerPixel;
                auto* dst = static_cast<uint8_t*>(surface->pixels) + size_t(r.top) * size_t(surface->pitch) +
                            size_t(r.left) * size_t(bpp);
                SDL_ConvertPixels(r.right - r.left, r.bottom - r.top, SDL_PIXELFORMAT_RGB888, fb.Row(r.top) + r.left,
                                  fb.width * 4, surface->format->format, dst, surface->pitch);
            }
            rects.push_back(SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (!rects.empty()) SDL_UpdateWindowSurfaceRects(s, rects.data(), int(rects.size()));
    }

    // The next event SDL already holds that means something to us, without reading the
    // display again (SDL_PollEvent would).
    bool ConvertQueuedEvent() {
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            if (Convert(e)) return true;
        }
        return false;
    }

    char TypedCharacter(SDL_Keycode key, int mods) {
        SDL_Event next;
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            next.type == SDL_TEXTINPUT) {
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            unsigned char c = static_cast<unsigned char>(next.text.text[0]);
            // Only single-byte characters travel; other text typed is not ours to interpret.
            return c < 0x80 && next.text.text[1] == 0 ? char(c) : 0;
        }
        return FallbackCharacter(key, mods);
    }

    // A press whose release we may never see: no control may go on acting on it.
    // SDL lost the release too and would drop the next press as a repeat; it is told the
    // buttons are up (`s`: the window whose event made us forget).
    void ForgetButtons(SDL_Window* s) {
        buttons_ = 0;
        CancelMouseTracking();
        const Uint32 sdlHeld = SDL_GetMouseState(nullptr, nullptr) & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK);
        if (sdlHeld && s) ReleaseButtonsOnDisplay(s, (sdlHeld & SDL_BUTTON_LMASK) != 0, (sdlHeld & SDL_BUTTON_RMASK) != 0);
    }

    // A window manager may say the window is minimised before it unmaps the window: the
    // restore then finds the window still mapped and only asks for activation, which the
    // window manager may refuse. Such a window is mapped again once its unmapping has reached
    // us (the display then has input, so this runs); a while later it is left alone.
    void BringBackMinimised() {
        const uint64_t now = NowMs();
        std::erase_if(unminimise_, [now](const Unminimise& u) {
            SDL_Window* s = SDL_GetWindowFromID(u.windowId);
            if (!s || !(SDL_GetWindowFlags(s) & SDL_WINDOW_MINIMIZED) || now >= u.until) return true;
            return MapIfUnmapped(s);
        });
    }

    // The display says a button we think held is up, and no release is on its way.
    bool ReleaseWasLost() const {
        const Uint32 held = SDL_GetGlobalMouseState(nullptr, nullptr);
        const bool leftLost = (buttons_ & MK_LBUTTON) && !(held & SDL_BUTTON_LMASK);
        const bool rightLost = (buttons_ & MK_RBUTTON) && !(held & SDL_BUTTON_RMASK);
        if (!leftLost && !rightLost) return false;
        SDL_PumpEvents();
        return !SDL_HasEvent(SDL_MOUSEBUTTONUP);
    }

    // The owner of a modal dialog got the keyboard (clicked): the dialog goes back on top.
    void BringBackDialog(HWND dialog) {
        if (SDL_Window* d = SdlWindowOf(dialog)) SDL_RaiseWindow(d);
    }

    // Keys already down when the program first gets the keyboard (Alt and F4 of the program
    // closed just before) were pressed for someone else: SDL reports them as pressed then,
    // and they act only once released and pressed again. SDL's key state already holds them
    // when the focus event is read: it announces the keys in the same read of the display.
    void NoteKeysHeldAtStart(SDL_Window* s) {
        if (sawFocus_) return;
        sawFocus_ = true;
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (int i = 0; i < std::min(count, int(SDL_NUM_SCANCODES)); ++i) heldAtStart_[size_t(i)] = state[i] != 0;
        for (int scancode : KeysDownOnDisplay(s)) {
            if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) heldAtStart_[size_t(scancode)] = true;
        }
    }

    // SDL reports no release of a key it never saw pressed: a key held at the start is
    // forgotten once neither SDL nor the display holds it down, before the events just read
    // are looked at (a repeat of a key still held stays ignored).
    void ForgetReleasedKeys() {
        std::bitset<SDL_NUM_SCANCODES> down;
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (int i = 0; i < std::min(count, int(SDL_NUM_SCANCODES)); ++i) down[size_t(i)] = state[i] != 0;
        if (!windows_.empty()) {
            for (int scancode : KeysDownOnDisplay(windows_.begin()->second)) {
                if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) down[size_t(scancode)] = true;
            }
        }
        releasedSinceStart_ |= heldAtStart_ & ~down;
        heldAtStart_ &= down;
    }

    // Such a key still down: the window manager's close key, repeated by the display while
    // held, would otherwise close the window it has just shown.
    bool KeyHeldSinceStart() const {
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (int i = 0; i < std::min(count, int(SDL_NUM_SCANCODES)); ++i) {
            if (heldAtStart_[size_t(i)] && state[i]) return true;
        }
        return false;
    }

    bool Convert(const SDL_Event& e) {
        switch (e.type) {
            case SDL_MOUSEMOTION: {
                HWND h = HandleOf(e.motion.windowID);
                if (!h) return false;
                if (buttons_ && ReleaseWasLost()) ForgetButtons(SdlWindowOf(h));
                DeliverMouse(h, WM_MOUSEMOVE, e.motion.x, e.motion.y, buttons_);
                return true;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                HWND h = HandleOf(e.button.windowID);
                bool left = e.button.button == SDL_BUTTON_LEFT;
                if (!h || (!left && e.button.button != SDL_BUTTON_RIGHT)) return false;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                WPARAM flag = left ? MK_LBUTTON : MK_RBUTTON;
                buttons_ = down ? (buttons_ | flag) : (buttons_ & ~flag);
                UINT message = left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
                DeliverMouse(h, message, e.button.x, e.button.y, buttons_);
                return true;
            }
            case SDL_MOUSEWHEEL: {
                HWND h = HandleOf(e.wheel.windowID);
                int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                notches = std::clamp(notches, -200, 200);  // the delta travels in 16 bits
                if (!h || notches == 0) return false;
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                DeliverMouse(h, WM_MOUSEWHEEL, x, y, MAKEWPARAM(int(buttons_), notches * WHEEL_DELTA));
                return true;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                HWND h = HandleOf(e.key.windowID);
                if (!h) return false;
                int mods = ModifiersOf(e.key.keysym.mod);
                SetModifiers(mods);
                if (const SDL_Scancode code = e.key.keysym.scancode; code < SDL_NUM_SCANCODES && heldAtStart_[code]) {
                    if (e.type == SDL_KEYUP) heldAtStart_[code] = false;
                    return false;
                } else if (code < SDL_NUM_SCANCODES && releasedSinceStart_[code]) {
                    // Read in the same pass as its release: the repeats and the release of a
                    // key held from the start belong to a press the program never saw.
                    if (e.type == SDL_KEYDOWN && e.key.repeat) return false;
                    releasedSinceStart_[code] = false;
                    if (e.type == SDL_KEYUP) return false;
                }
                WORD vk = VirtualKeyOf(e.key.keysym.sym);
                bool down = e.type == SDL_KEYDOWN;
                char c = down ? TypedCharacter(e.key.keysym.sym, mods) : 0;
                if (!vk && !c) return false;
                DeliverKey(h, vk, down, c);
                return true;
            }
            case SDL_WINDOWEVENT: {
                HWND h = HandleOf(e.window.windowID);
                Window* w = Find(h);
                if (!w) return false;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // Our windows are not minimisable; a window manager that offers it
                        // anyway (openbox reads no hint against it) sees the window come back.
                        ForgetButtons(SdlWindowOf(h));
                        if (SDL_Window* s = SdlWindowOf(h)) SDL_RestoreWindow(s);
                        unminimise_.push_back({e.window.windowID, NowMs() + kUnminimiseMs});
                        return false;
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        ForgetButtons(SdlWindowOf(h));
                        return false;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_ENTER:
                        if (buttons_ && ReleaseWasLost()) ForgetButtons(SdlWindowOf(h));
                        return false;
                    case SDL_WINDOWEVENT_CLOSE:
                        if (KeyHeldSinceStart()) return false;
                        DeliverClose(h);
                        return !Sys().posted.empty();
                    case SDL_WINDOWEVENT_EXPOSED:
                        MarkAllDirty(w);
                        return false;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        NoteKeysHeldAtStart(SdlWindowOf(h));
                        if (buttons_ && ReleaseWasLost()) ForgetButtons(SdlWindowOf(h));
                        if (w->Enabled()) {
                            Activate(h);
                        } else if (!Sys().modalDialogs.empty()) {
                            BringBackDialog(Sys().modalDialogs.back());
                        }
                        return false;
                    default:
                        return false;
                }
            }
            default:
                return false;
        }
    }

    std::unordered_map<uint32_t, SDL_Window*> windows_;
    std::unordered_map<uint32_t, TexturePresenter> presenters_;
    std::vector<SDL_Rect> updateRects_;  // kept between presents: no allocation per frame
    WPARAM buttons_ = 0;
    struct Unminimise {
        Uint32 windowId;
        uint64_t until;
    };
    static constexpr uint64_t kUnminimiseMs = 2000;
    std::vector<Unminimise> unminimise_;
    void* display_ = nullptr;
    bool displayLooked_ = false;
    int watchFd_ = -1;  // WatchReadable's descriptor
    std::bitset<SDL_NUM_SCANCODES> heldAtStart_;
    std::bitset<SDL_NUM_SCANCODES> releasedSinceStart_;  // held at the start, up since, events maybe still queued
    bool sawFocus_ = false;
};

}  // namespace

namespace {

bool InvisibleDriver() {
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Connects SDL to a display. Without an explicit SDL_VIDEODRIVER only a display a person can
// see will do. A display may refuse one connection and accept the next, so the decision is
// the state after the last attempt, never an early failure.
bool ConnectDisplay() {
    const bool chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    // The X display: Wayland has windows of our own (StartWayland).
    if (!chosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        if (chosen || !InvisibleDriver()) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    } else if (chosen) {
        return false;
    }
    // Only the video part starts again: a full SDL_Quit would unload libraries whose memory
    // is still held.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The controls take keys, never text, so no compose sequence can reach them, yet the input
// method SDL opens would load the locale's whole compose table (half a megabyte). While SDL
// connects, the table is an empty file; the user's setting is put back right after.
class EmptyComposeTable {
public:
    EmptyComposeTable() {
        if (const char* value = std::getenv(kVariable)) saved_ = value;
        setenv(kVariable, "/dev/null", 1);
    }
    ~EmptyComposeTable() {
        if (saved_) setenv(kVariable, saved_->c_str(), 1);
        else unsetenv(kVariable);
    }
    EmptyComposeTable(const EmptyComposeTable&) = delete;
    EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;

private:
    static constexpr const char* kVariable = "XCOMPOSEFILE";
    std::optional<std::string> saved_;
};

}  // namespace

std::unique_ptr<Host> MakeSdlHost(std::string* error) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL prefers a DirectColor visual where there is one (16-bit displays), and the colour ramp
    // it gives it tints every colour; SDL reads this setting from the environment only.
    SDL_setenv("SDL_VIDEO_X11_NODIRECTCOLOR", "1", 1);
    // The desktop entry's name, by which a desktop finds the window's launcher and icon.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", kDesktopName, 0);
    InstallDisplayErrorFilter();
    bool connected = false;
    {
        EmptyComposeTable noCompose;
        connected = ConnectDisplay();
    }
    if (!connected) {
        if (error) {
            if (SDL_getenv("SDL_VIDEODRIVER")) {
                *error = SDL_GetError();
            } else {
                *error = DisplayVariable() ? "display " + DisplayName() + " cannot be opened"
                                           : std::string("no display (DISPLAY is not set)");
            }
        }
        SDL_Quit();
        return nullptr;
    }
    SDL_StartTextInput();
    return std::make_unique<SdlHost>();
}

}  // namespace win

namespace {

int waylandScale = 0;  // the Wayland host's output scale while it is the active host

// Wayland where one is announced, natively through our own windows (SDL 2 would take the X
// server a Wayland desktop runs for older programs first, and its Wayland windows load a GL
// driver); the X display otherwise, or if Wayland cannot be opened. SDL_VIDEODRIVER=wayland
// insists on Wayland, any other driver named goes to SDL.
bool StartWayland(std::string* error, bool* insisted) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    *insisted = driver && std::string(driver) == "wayland";
    if ((driver && !*insisted) || (!SDL_getenv("WAYLAND_DISPLAY") && !*insisted)) return false;
    int scale = 1;
    std::unique_ptr<win::Host> wayland = win::MakeWaylandHost(error, &scale);
    if (!wayland) return false;
    win::InstallActiveHost(std::move(wayland));
    waylandScale = scale;
    return true;
}

}  // namespace

bool host::StartDisplay(std::string* error) {
    host::Stop();
    waylandScale = 0;
    bool insisted = false;
    std::string waylandError;
    if (StartWayland(&waylandError, &insisted)) return true;
    if (insisted) {
        if (error) *error = waylandError;
        return false;
    }
    std::unique_ptr<win::Host> sdl = win::MakeSdlHost(error);
    if (!sdl) return false;
    win::InstallActiveHost(std::move(sdl));
    return true;
}

int host::DisplayScale() { return waylandScale > 0 ? waylandScale : 1; }

#if defined(__SANITIZE_ADDRESS__)
// libdbus, which SDL's video initialisation uses, keeps one buffer until the process ends, and
// so does fontconfig the font cache that libdecor's title bars load on Wayland; leak checks of
// programs using these hosts should report only leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }
// Without a report of the suppressions used, a program that fails says only what it means to.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
