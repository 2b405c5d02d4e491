// The Wayland host: one xdg-shell toplevel per visible top-level window, decorated by the
// compositor where it offers to (xdg-decoration) and by libdecor otherwise (which then loads
// a plugin that draws title bars); frames in shared memory; the seat's pointer and keyboard
// (through libxkbcommon) turned into window messages. Nothing here draws with OpenGL, so no
// GL driver is ever loaded.
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <libdecor.h>

#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include "platform/hosts/host_factories.h"
#include "platform/hosts/wayland/shm_frames.h"
#include "platform/user/window_system.h"

namespace win {
namespace {

constexpr const char* kAppId = "org.orvale.Orvale";
constexpr int kCursorSize = 24;

// The virtual key of a key's unshifted symbol, 0 for keys the program has no use for.
WORD VirtualKeyOf(xkb_keysym_t sym) {
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return WORD('A' + (sym - XKB_KEY_a));
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return WORD('0' + (sym - XKB_KEY_0));
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return WORD(0x70 + (sym - XKB_KEY_F1));
    switch (sym) {
        case XKB_KEY_space: return VK_SPACE;
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter: return VK_RETURN;
        case XKB_KEY_Escape: return VK_ESCAPE;
        case XKB_KEY_BackSpace: return VK_BACK;
        case XKB_KEY_Tab:
        case XKB_KEY_ISO_Left_Tab: return VK_TAB;
        case XKB_KEY_Prior: return VK_PRIOR;
        case XKB_KEY_Next: return VK_NEXT;
        case XKB_KEY_Home: return VK_HOME;
        case XKB_KEY_End: return VK_END;
        case XKB_KEY_Up: return VK_UP;
        case XKB_KEY_Down: return VK_DOWN;
        case XKB_KEY_Left: return VK_LEFT;
        case XKB_KEY_Right: return VK_RIGHT;
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R: return VK_SHIFT;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R: return VK_CONTROL;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R: return VK_MENU;
        case XKB_KEY_slash: return VK_OEM_2;
        case XKB_KEY_semicolon: return 0xBA;
        case XKB_KEY_equal: return 0xBB;
        case XKB_KEY_comma: return 0xBC;
        case XKB_KEY_minus: return 0xBD;
        case XKB_KEY_period: return 0xBE;
        case XKB_KEY_grave: return 0xC0;
        case XKB_KEY_bracketleft: return 0xDB;
        case XKB_KEY_backslash: return 0xDC;
        case XKB_KEY_bracketright: return 0xDD;
        case XKB_KEY_apostrophe: return 0xDE;
        default: return 0;
    }
}

// What the window system hears of the seat, queued in the order the compositor sent it.
struct Event {
    enum Kind { Motion, Button, Wheel, Key, FocusIn, FocusOut, PointerLeft, Close } kind;
    uint32_t window = 0;
    int x = 0, y = 0;  // device pixels in the window's client area
    bool down = false;
    bool left = false;  // Button: the left one, else the right one
    int notches = 0;    // Wheel: positive away from the user
    WORD virtualKey = 0;
    char character = 0;
    int modifiers = 0;
};

class WaylandHost;

// A top-level window as the compositor sees it: a surface, a toplevel role while shown
// (of our own where the compositor decorates it, else libdecor's frame).
struct Shown {
    WaylandHost* host = nullptr;
    HWND handle;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    libdecor_frame* frame = nullptr;
    bool configured = false;  // the compositor answered the toplevel: buffers may go
    bool hasBuffer = false;
    std::unique_ptr<ShmFrames> frames;

    bool Mapped() const { return toplevel || frame; }
};

class WaylandHost final : public Host {
public:
    explicit WaylandHost(wl_display* display) : display_(display) {}
    ~WaylandHost() override;

    // Binds the globals and learns the outputs' scale; false (with why) if the compositor
    // lacks what the windows need.
    bool Start(std::string* error);
    int OutputScale() const { return std::clamp(outputScale_, 1, gdi::kMaxDeviceScale); }

    uint64_t NowMs() override {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return uint64_t(t.tv_sec) * 1000u + uint64_t(t.tv_nsec) / 1000000u;
    }

    bool PollInput(bool readDisplay) override {
        if (readDisplay) ReadDisplay(0);
        while (!events_.empty()) {
            const Event e = events_.front();
            events_.pop_front();
            if (Convert(e)) return true;
        }
        return false;
    }

    bool WaitForInput(uint64_t deadline) override {
        const uint64_t now = NowMs();
        if (deadline != kNoDeadline && deadline <= now) return true;
        int timeout = deadline == kNoDeadline ? -1 : int(std::min<uint64_t>(deadline - now, 1u << 30));
        if (!events_.empty()) return true;
        // A frame the compositor had no free buffer for is tried again shortly.
        if (framePending_) timeout = timeout < 0 ? kRetryFrameMs : std::min(timeout, kRetryFrameMs);
        ReadDisplay(timeout);
        return true;
    }

    bool WatchReadable(int fd) override {
        watchFd_ = fd;
        return true;
    }

    void Present() override {
        const bool retry = framePending_;
        framePending_ = false;
        for (auto& [value, shown] : windows_) {
            Window* w = Find(HWND(value));
            if (!w || !w->framebuffer || !shown.Mapped() || !shown.configured) continue;
            if (w->dirty.Empty() && !retry && shown.hasBuffer) continue;
            Upload(*w, shown);
            w->dirty.Clear();
        }
    }

    void WindowShown(HWND handle, bool visible) override {
        Window* w = Find(handle);
        if (!w) return;
        Shown* s = ShownOf(handle);
        if (!visible) {
            if (s) Unmap(*s);
            return;
        }
        if (!s) s = Create(*w);
        if (!s->Mapped()) Map(*w, *s);
        // Frames are copied from the framebuffer's own pixels into the shared buffers.
        if (w->framebuffer && !w->framebuffer->external && w->framebuffer->pixels.empty()) {
            w->framebuffer->pixels.assign(size_t(w->framebuffer->width) * size_t(w->framebuffer->height), 0);
        }
        MarkAllDirty(w);
    }

    void WindowMoved(HWND handle) override {
        Window* w = Find(handle);
        Shown* s = ShownOf(handle);
        if (!w || !s || !s->Mapped()) return;
        // Only the size means anything here: the compositor places the windows.
        const SIZE size = PointSize(*w);
        FixSize(*s, size);
        if (s->frame && s->configured) {
            libdecor_state* state = libdecor_state_new(size.cx, size.cy);
            libdecor_frame_commit(s->frame, state, nullptr);
            libdecor_state_free(state);
        }
        MarkAllDirty(w);
    }

    void WindowTextChanged(HWND handle) override {
        Window* w = Find(handle);
        Shown* s = ShownOf(handle);
        if (!s || !w) return;
        if (s->toplevel) xdg_toplevel_set_title(s->toplevel, w->text.c_str());
        if (s->frame) libdecor_frame_set_title(s->frame, w->text.c_str());
    }

    void WindowDestroyed(HWND handle) override {
        auto it = windows_.find(handle.value);
        if (it == windows_.end()) return;
        Shown& s = it->second;
        Unmap(s);
        s.frames.reset();
        wl_surface_destroy(s.surface);
        windows_.erase(it);
        if (pointerWindow_ == handle.value) pointerWindow_ = 0;
        if (keyboardWindow_ == handle.value) keyboardWindow_ = 0;
        std::erase_if(events_, [&](const Event& e) { return e.window == handle.value; });
        wl_display_flush(display_);
    }

    // The compositor alone gives the keyboard on Wayland; it does so as a dialog goes.
    void WindowActivated(HWND) override {}

    // Callbacks of the display's objects.
    void Global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    // The densest output's scale as the program starts; the device scale is chosen from it
    // once, so a later change keeps the window's scale.
    void Output(int scale) {
        if (!started_) outputScale_ = std::max(outputScale_, scale);
    }
    void SeatCapabilities(uint32_t capabilities);
    void PointerEnter(uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    void PointerLeave();
    void PointerMotion(wl_fixed_t x, wl_fixed_t y);
    void PointerButton(uint32_t button, uint32_t state);
    void PointerAxis(uint32_t axis, wl_fixed_t value, int discrete, bool discreteEvent);
    void PointerFrame();
    void Keymap(uint32_t format, int fd, uint32_t size);
    void KeyboardEnter(wl_surface* surface, const wl_array* keys);
    void KeyboardLeave();
    void Key(uint32_t key, uint32_t state);
    void Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    void Configured(Shown& s, libdecor_configuration* configuration);
    void ConfigureDone(Shown& s);
    void CloseRequested(Shown& s) { events_.push_back(Event{Event::Close, s.handle.value}); }

private:
    Shown* ShownOf(HWND handle) {
        auto it = windows_.find(handle.value);
        return it == windows_.end() ? nullptr : &it->second;
    }

    uint32_t WindowOf(wl_surface* surface) const {
        for (const auto& [value, shown] : windows_) {
            if (shown.surface == surface) return value;
        }
        return 0;
    }

    // The window's size is in points: on an output of whole scale S, S x S device pixels
    // each where the device scale is a multiple of S (the buffer then takes the output's
    // scale and stays sharp), else one device pixel.
    int PointScale() const {
        const int scale = OutputScale();
        return scale > 1 && gdi::DeviceScale() % scale == 0 ? scale : 1;
    }

    static SIZE DeviceSize(const Window& w) {
        const int scale = gdi::DeviceScale();
        return SIZE{std::max(1, w.clientWidth * scale), std::max(1, w.clientHeight * scale)};
    }

    SIZE PointSize(const Window& w) const {
        const SIZE size = DeviceSize(w);
        const int points = PointScale();
        return SIZE{std::max(1, int(size.cx / points)), std::max(1, int(size.cy / points))};
    }

    Shown* Create(const Window& w);
    void FixSize(Shown& s, SIZE size);
    void Map(const Window& w, Shown& s);
    void Unmap(Shown& s);
    void Upload(Window& w, Shown& s);
    void ReadDisplay(int timeoutMs);
    [[noreturn]] void Lost();
    bool Convert(const Event& e);
    void ForgetButtons() {
        buttons_ = 0;
        CancelMouseTracking();
    }
    void BringBackDialog(HWND dialog);
    int CurrentModifiers() const;
    void SetCursor(uint32_t serial);

    wl_display* display_;
    int watchFd_ = -1;  // WatchReadable's descriptor, waited on beside the display
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    xdg_wm_base* shell_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    uint32_t seatVersion_ = 0;
    std::vector<wl_output*> outputs_;
    int outputScale_ = 1;
    bool started_ = false;
    libdecor* decor_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    bool pointerFrames_ = false;  // the seat groups pointer events into frames
    wl_keyboard* keyboard_ = nullptr;
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;

    std::unordered_map<uint32_t, Shown> windows_;
    std::deque<Event> events_;
    bool framePending_ = false;
    static constexpr int kRetryFrameMs = 5;
    std::vector<Area> changed_;  // kept between presents: no allocation per frame

    uint32_t pointerWindow_ = 0;
    double pointerX_ = 0, pointerY_ = 0;  // points
    double wheelValue_ = 0;
    int wheelSteps_ = 0;
    uint32_t keyboardWindow_ = 0;
    WPARAM buttons_ = 0;
    // Keys already down when the program first had the keyboard (Alt and F4 of the program
    // closed just before) were pressed for someone else: they act only once released and
    // pressed again.
    bool sawKeyboard_ = false;
    std::unordered_set<uint32_t> heldAtStart_;
};

// --- listeners -----------------------------------------------------------------------

WaylandHost* HostOf(void* data) { return static_cast<WaylandHost*>(data); }

constexpr wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        HostOf(data)->Global(registry, name, interface, version);
    },
    [](void*, wl_registry*, uint32_t) {},
};

constexpr wl_output_listener kOutputListener = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {},
    [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
    [](void*, wl_output*) {},
    [](void* data, wl_output*, int32_t scale) { HostOf(data)->Output(scale); },
    nullptr,  // name and description: not sent at the version bound
    nullptr,
};

constexpr wl_seat_listener kSeatListener = {
    [](void* data, wl_seat*, uint32_t capabilities) { HostOf(data)->SeatCapabilities(capabilities); },
    [](void*, wl_seat*, const char*) {},
};

constexpr wl_pointer_listener kPointerListener = {
    [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        HostOf(data)->PointerEnter(serial, surface, x, y);
    },
    [](void* data, wl_pointer*, uint32_t, wl_surface*) { HostOf(data)->PointerLeave(); },
    [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) { HostOf(data)->PointerMotion(x, y); },
    [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
        HostOf(data)->PointerButton(button, state);
    },
    [](void* data, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
        HostOf(data)->PointerAxis(axis, value, 0, false);
    },
    [](void* data, wl_pointer*) { HostOf(data)->PointerFrame(); },
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void* data, wl_pointer*, uint32_t axis, int32_t discrete) {
        HostOf(data)->PointerAxis(axis, 0, discrete, true);
    },
    nullptr,  // high-resolution wheel steps: not sent at the version bound
};

constexpr wl_keyboard_listener kKeyboardListener = {
    [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) { HostOf(data)->Keymap(format, fd, size); },
    [](void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array* keys) {
        HostOf(data)->KeyboardEnter(surface, keys);
    },
    [](void* data, wl_keyboard*, uint32_t, wl_surface*) { HostOf(data)->KeyboardLeave(); },
    [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) { HostOf(data)->Key(key, state); },
    [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
        HostOf(data)->Modifiers(depressed, latched, locked, group);
    },
    [](void*, wl_keyboard*, int32_t, int32_t) {},  // no key repeats: a held key acts once
};

constexpr xdg_wm_base_listener kShellListener = {
    [](void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); },
};

constexpr xdg_surface_listener kXdgSurfaceListener = {
    [](void* data, xdg_surface* surface, uint32_t serial) {
        auto* s = static_cast<Shown*>(data);
        xdg_surface_ack_configure(surface, serial);
        s->host->ConfigureDone(*s);
    },
};

// The size is ours (fixed); the states (activated...) change nothing we draw.
constexpr xdg_toplevel_listener kToplevelListener = {
    [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
    [](void* data, xdg_toplevel*) {
        auto* s = static_cast<Shown*>(data);
        s->host->CloseRequested(*s);
    },
    nullptr,  // bounds and capabilities: not sent at the version bound
    nullptr,
};

libdecor_frame_interface kFrameInterface = {
    [](libdecor_frame*, libdecor_configuration* configuration, void* data) {
        auto* s = static_cast<Shown*>(data);
        s->host->Configured(*s, configuration);
    },
    [](libdecor_frame*, void* data) {
        auto* s = static_cast<Shown*>(data);
        s->host->CloseRequested(*s);
    },
    [](libdecor_frame*, void* data) { wl_surface_commit(static_cast<Shown*>(data)->surface); },
    [](libdecor_frame*, const char*, void*) {},
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

libdecor_interface kDecorInterface = {
    [](libdecor*, libdecor_error, const char* message) {
        std::fprintf(stderr, "%s: the Wayland compositor refused the window: %s\n", program_invocation_short_name,
                     message);
        std::exit(1);
    },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// --- the host ------------------------------------------------------------------------

WaylandHost::~WaylandHost() {
    for (auto& [value, shown] : windows_) {
        Unmap(shown);
        shown.frames.reset();
        wl_surface_destroy(shown.surface);
    }
    windows_.clear();
    if (decor_) libdecor_unref(decor_);
    if (cursorSurface_) wl_surface_destroy(cursorSurface_);
    if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    if (keyState_) xkb_state_unref(keyState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
    if (pointer_) wl_pointer_destroy(pointer_);
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (seat_) wl_seat_destroy(seat_);
    if (decorations_) zxdg_decoration_manager_v1_destroy(decorations_);
    if (shell_) xdg_wm_base_destroy(shell_);
    for (wl_output* o : outputs_) wl_output_destroy(o);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

void WaylandHost::Global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto bind = [&](const wl_interface* type, uint32_t wanted) {
        return wl_registry_bind(registry, name, type, std::min(version, wanted));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !compositor_ && version >= 4) {
        compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !shm_) {
        shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat_) {
        seatVersion_ = std::min(version, 5u);
        seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(seat_, &kSeatListener, this);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !shell_) {
        shell_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(shell_, &kShellListener, this);
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 && !decorations_) {
        decorations_ = static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        auto* output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(output, &kOutputListener, this);
        outputs_.push_back(output);
    }
}

bool WaylandHost::Start(std::string* error) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then what the outputs and the seat say of themselves.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        *error = "the Wayland display closed the connection";
        return false;
    }
    if (!compositor_ || !shm_) {
        *error = "the Wayland compositor offers no shared-memory windows";
        return false;
    }
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!xkb_) {
        *error = "cannot start the keyboard";
        return false;
    }
    started_ = true;
    if (shell_ && decorations_) return true;
    decor_ = libdecor_new(display_, &kDecorInterface);
    if (!decor_) {
        *error = "cannot start the window decorations";
        return false;
    }
    // libdecor binds the globals it needs with objects of its own.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        *error = "the Wayland display closed the connection";
        return false;
    }
    return true;
}

void WaylandHost::SeatCapabilities(uint32_t capabilities) {
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        pointerFrames_ = seatVersion_ >= 5;
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
    } else if (!pointer && pointer_) {
        wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
        PointerLeave();
    }
    if (keyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!keyboard && keyboard_) {
        wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
        KeyboardLeave();
    }
}

void WaylandHost::SetCursor(uint32_t serial) {
    const int scale = PointScale();
    if (!cursorTheme_) {
        cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), kCursorSize * scale, shm_);
        if (!cursorTheme_) return;
    }
    wl_cursor* cursor = wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr");
    if (!cursor) cursor = wl_cursor_theme_get_cursor(cursorTheme_, "default");
    if (!cursor || cursor->image_count == 0) return;
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (!buffer) return;
    if (!cursorSurface_) cursorSurface_ = wl_compositor_create_surface(compositor_);
    wl_surface_set_buffer_scale(cursorSurface_, scale);
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage_buffer(cursorSurface_, 0, 0, int32_t(image->width), int32_t(image->height));
    wl_surface_commit(cursorSurface_);
    wl_pointer_set_cursor(pointer_, serial, cursorSurface_, int32_t(image->hotspot_x) / scale,
                          int32_t(image->hotspot_y) / scale);
}

void WaylandHost::PointerEnter(uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    pointerWindow_ = WindowOf(surface);
    if (!pointerWindow_) return;  // a decoration's surface: libdecor's own
    SetCursor(serial);
    PointerMotion(x, y);
}

void WaylandHost::PointerLeave() {
    if (pointerWindow_ && buttons_) events_.push_back(Event{Event::PointerLeft, pointerWindow_});
    pointerWindow_ = 0;
}

void WaylandHost::PointerMotion(wl_fixed_t x, wl_fixed_t y) {
    pointerX_ = wl_fixed_to_double(x);
    pointerY_ = wl_fixed_to_double(y);
    if (!pointerWindow_) return;
    const int scale = PointScale();
    Event e{Event::Motion, pointerWindow_};
    e.x = int(std::floor(pointerX_ * scale));
    e.y = int(std::floor(pointerY_ * scale));
    events_.push_back(e);
}

void WaylandHost::PointerButton(uint32_t button, uint32_t state) {
    if (!pointerWindow_ || (button != BTN_LEFT && button != BTN_RIGHT)) return;
    const int scale = PointScale();
    Event e{Event::Button, pointerWindow_};
    e.x = int(std::floor(pointerX_ * scale));
    e.y = int(std::floor(pointerY_ * scale));
    e.down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    e.left = button == BTN_LEFT;
    events_.push_back(e);
}

// A wheel's steps come as discrete counts where the seat knows them, as a distance
// otherwise (10 units a step, as the compositors send it); gathered over a frame.
void WaylandHost::PointerAxis(uint32_t axis, wl_fixed_t value, int discrete, bool discreteEvent) {
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
    if (discreteEvent) wheelSteps_ += discrete;
    else wheelValue_ += wl_fixed_to_double(value);
    if (!pointerFrames_) PointerFrame();
}

void WaylandHost::PointerFrame() {
    int steps = wheelSteps_ != 0 ? wheelSteps_ : int(std::lround(wheelValue_ / 10.0));
    wheelSteps_ = 0;
    wheelValue_ = 0;
    if (steps == 0 || !pointerWindow_) return;
    const int scale = PointScale();
    Event e{Event::Wheel, pointerWindow_};
    e.x = int(std::floor(pointerX_ * scale));
    e.y = int(std::floor(pointerY_ * scale));
    e.notches = std::clamp(-steps, -200, 200);  // the delta travels in 16 bits
    events_.push_back(e);
}

void WaylandHost::Keymap(uint32_t format, int fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(xkb_, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    xkb_state* state = keymap ? xkb_state_new(keymap) : nullptr;
    if (!state) {
        if (keymap) xkb_keymap_unref(keymap);
        return;
    }
    if (keyState_) xkb_state_unref(keyState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    keyState_ = state;
}

void WaylandHost::KeyboardEnter(wl_surface* surface, const wl_array* keys) {
    keyboardWindow_ = WindowOf(surface);
    // The keys down now: at the first enter they were pressed for someone else; later, a
    // key held from the start that is no longer down was released while we were away.
    std::unordered_set<uint32_t> down;
    const auto* key = static_cast<const uint32_t*>(keys->data);
    for (size_t i = 0; i < keys->size / sizeof(uint32_t); ++i) down.insert(key[i]);
    if (!sawKeyboard_) {
        sawKeyboard_ = true;
        heldAtStart_ = down;
    } else {
        std::erase_if(heldAtStart_, [&](uint32_t k) { return !down.count(k); });
    }
    if (keyboardWindow_) events_.push_back(Event{Event::FocusIn, keyboardWindow_});
}

void WaylandHost::KeyboardLeave() {
    if (keyboardWindow_) events_.push_back(Event{Event::FocusOut, keyboardWindow_});
    keyboardWindow_ = 0;
}

int WaylandHost::CurrentModifiers() const {
    if (!keyState_) return 0;
    int m = 0;
    if (xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) m |= kShiftDown;
    if (xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) m |= kCtrlDown;
    if (xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) m |= kAltDown;
    return m;
}

// A seat may send modifiers before any keymap (once a keyboard device has gone while it
// keeps another): there is no state to apply them to yet, and the next keymap starts clean.
void WaylandHost::Modifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    if (!keyState_) return;
    xkb_state_update_mask(keyState_, depressed, latched, locked, 0, 0, group);
}

void WaylandHost::Key(uint32_t key, uint32_t state) {
    const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    if (heldAtStart_.count(key)) {
        if (!down) heldAtStart_.erase(key);
        return;
    }
    if (!keyState_ || !keyboardWindow_) return;
    const xkb_keycode_t code = key + 8;  // evdev codes, as the keymap numbers them
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, xkb_state_key_get_layout(keyState_, code), 0, &syms);
    const xkb_keysym_t plain = count > 0 ? syms[0] : XKB_KEY_NoSymbol;
    Event e{Event::Key, keyboardWindow_};
    e.down = down;
    e.modifiers = CurrentModifiers();
    e.virtualKey = VirtualKeyOf(plain);
    if (down) {
        switch (plain) {
            case XKB_KEY_Return:
            case XKB_KEY_KP_Enter: e.character = '\r'; break;
            case XKB_KEY_Escape: e.character = 0x1B; break;
            case XKB_KEY_BackSpace: e.character = 0x08; break;
            case XKB_KEY_Tab: e.character = '\t'; break;
            default: {
                // Only single-byte characters travel; other text typed is not ours to interpret.
                const uint32_t c = xkb_state_key_get_utf32(keyState_, code);
                if (!(e.modifiers & kCtrlDown) && c >= 0x20 && c < 0x7F) e.character = char(c);
            }
        }
    }
    events_.push_back(e);
}

// --- windows -------------------------------------------------------------------------

Shown* WaylandHost::Create(const Window& w) {
    Shown& s = windows_[w.handle.value];
    s.host = this;
    s.handle = w.handle;
    s.surface = wl_compositor_create_surface(compositor_);
    return &s;
}

void WaylandHost::FixSize(Shown& s, SIZE size) {
    if (s.toplevel) {
        xdg_toplevel_set_min_size(s.toplevel, size.cx, size.cy);
        xdg_toplevel_set_max_size(s.toplevel, size.cx, size.cy);
    } else if (s.frame) {
        libdecor_frame_set_min_content_size(s.frame, size.cx, size.cy);
        libdecor_frame_set_max_content_size(s.frame, size.cx, size.cy);
    }
}

// A toplevel for the surface, marked for the compositor before its first commit: the app
// id, fixed size (minimum = maximum, which a tiling compositor floats), and a dialog's owner.
void WaylandHost::Map(const Window& w, Shown& s) {
    s.configured = false;
    Shown* owner = w.owner ? ShownOf(w.owner) : nullptr;
    if (owner && !owner->Mapped()) owner = nullptr;
    wl_surface_set_buffer_scale(s.surface, PointScale());
    if (!decor_) {
        s.xdgSurface = xdg_wm_base_get_xdg_surface(shell_, s.surface);
        xdg_surface_add_listener(s.xdgSurface, &kXdgSurfaceListener, &s);
        s.toplevel = xdg_surface_get_toplevel(s.xdgSurface);
        xdg_toplevel_add_listener(s.toplevel, &kToplevelListener, &s);
        s.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorations_, s.toplevel);
        zxdg_toplevel_decoration_v1_set_mode(s.decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        xdg_toplevel_set_app_id(s.toplevel, kAppId);
        xdg_toplevel_set_title(s.toplevel, w.text.c_str());
        FixSize(s, PointSize(w));
        if (owner && owner->toplevel) xdg_toplevel_set_parent(s.toplevel, owner->toplevel);
        wl_surface_commit(s.surface);
        wl_display_flush(display_);
        return;
    }
    s.frame = libdecor_decorate(decor_, s.surface, &kFrameInterface, &s);
    if (!s.frame) {
        std::fprintf(stderr, "%s: the Wayland compositor gave the window no frame\n", program_invocation_short_name);
        std::exit(1);
    }
    libdecor_frame_set_app_id(s.frame, kAppId);
    libdecor_frame_set_title(s.frame, w.text.c_str());
    libdecor_frame_unset_capabilities(s.frame, libdecor_capabilities(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_MINIMIZE |
                                                                     LIBDECOR_ACTION_FULLSCREEN));
    FixSize(s, PointSize(w));
    if (owner && owner->frame) libdecor_frame_set_parent(s.frame, owner->frame);
    libdecor_frame_map(s.frame);
    wl_display_flush(display_);
}

void WaylandHost::Configured(Shown& s, libdecor_configuration* configuration) {
    Window* w = Find(s.handle);
    if (!w) return;
    const SIZE size = PointSize(*w);
    libdecor_state* state = libdecor_state_new(size.cx, size.cy);
    libdecor_frame_commit(s.frame, state, configuration);
    libdecor_state_free(state);
    ConfigureDone(s);
}

// The compositor's first answer lets the buffers go; a later one takes effect with a commit.
void WaylandHost::ConfigureDone(Shown& s) {
    Window* w = Find(s.handle);
    if (!w) return;
    if (!s.configured) {
        s.configured = true;
        MarkAllDirty(w);
    } else if (s.hasBuffer) {
        wl_surface_commit(s.surface);  // the answer to the configure takes effect
    }
}

// The surface loses its buffer and its role; shown again, it gets a new toplevel.
void WaylandHost::Unmap(Shown& s) {
    if (!s.Mapped()) return;
    wl_surface_attach(s.surface, nullptr, 0, 0);
    wl_surface_commit(s.surface);
    if (s.decoration) zxdg_toplevel_decoration_v1_destroy(s.decoration);
    if (s.toplevel) xdg_toplevel_destroy(s.toplevel);
    if (s.xdgSurface) xdg_surface_destroy(s.xdgSurface);
    if (s.frame) libdecor_frame_unref(s.frame);
    s.decoration = nullptr;
    s.toplevel = nullptr;
    s.xdgSurface = nullptr;
    s.frame = nullptr;
    s.configured = false;
    s.hasBuffer = false;
    if (s.frames) s.frames->Forget();
    if (pointerWindow_ == s.handle.value) PointerLeave();
    wl_display_flush(display_);
}

void WaylandHost::Upload(Window& w, Shown& s) {
    const Surface& fb = *w.framebuffer;
    if (!s.frames || s.frames->Width() != fb.width || s.frames->Height() != fb.height) {
        s.frames = ShmFrames::Start(display_, shm_, s.surface, fb.width, fb.height);
        if (!s.frames) {
            std::fprintf(stderr, "%s: no shared-memory buffers for the window: %s\n", program_invocation_short_name,
                         std::strerror(errno));
            std::exit(1);
        }
    }
    changed_.clear();
    for (const RECT& r : w.dirty.Rects()) changed_.push_back(Area{r.left, r.top, r.right - r.left, r.bottom - r.top});
    if (!s.frames->Present(fb.Row(0), fb.Stride(), changed_)) {
        framePending_ = true;
        return;
    }
    s.hasBuffer = true;
}

// The owner of a modal dialog got the keyboard (clicked), and the compositor may have
// raised it over the dialog: the dialog is shown anew, which puts it on top with the keyboard.
void WaylandHost::BringBackDialog(HWND dialog) {
    Shown* s = ShownOf(dialog);
    Window* w = Find(dialog);
    if (!s || !w || !s->Mapped()) return;
    Unmap(*s);
    Map(*w, *s);
    MarkAllDirty(w);
}

// --- the connection ------------------------------------------------------------------

[[noreturn]] void WaylandHost::Lost() {
    const int error = wl_display_get_error(display_);
    std::fprintf(stderr, "%s: lost the Wayland display: %s\n", program_invocation_short_name,
                 std::strerror(error ? error : EPIPE));
    std::exit(1);
}

// Dispatches what the display has sent, waiting at most timeoutMs for more (-1: no limit)
// unless events are already queued for the window system.
void WaylandHost::ReadDisplay(int timeoutMs) {
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) Lost();
    }
    if (!events_.empty()) timeoutMs = 0;
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        Lost();
    }
    pollfd sockets[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {watchFd_, POLLIN, 0}};
    if (poll(sockets, watchFd_ < 0 ? 1 : 2, timeoutMs) > 0 && sockets[0].revents) {
        if (wl_display_read_events(display_) < 0) Lost();
    } else {
        wl_display_cancel_read(display_);  // nothing yet, or an interruption: the wait ends early
    }
    if (wl_display_dispatch_pending(display_) < 0) Lost();
}

bool WaylandHost::Convert(const Event& e) {
    const HWND h(e.window);
    Window* w = Find(h);
    if (!w) return false;
    switch (e.kind) {
        case Event::Motion:
            DeliverMouse(h, WM_MOUSEMOVE, e.x, e.y, buttons_);
            return true;
        case Event::Button: {
            const WPARAM flag = e.left ? MK_LBUTTON : MK_RBUTTON;
            buttons_ = e.down ? (buttons_ | flag) : (buttons_ & ~flag);
            const UINT message =
                e.left ? (e.down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (e.down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
            DeliverMouse(h, message, e.x, e.y, buttons_);
            return true;
        }
        case Event::Wheel:
            DeliverMouse(h, WM_MOUSEWHEEL, e.x, e.y, MAKEWPARAM(int(buttons_), e.notches * WHEEL_DELTA));
            return true;
        case Event::Key:
            SetModifiers(e.modifiers);
            if (!e.virtualKey && !e.character) return false;
            DeliverKey(h, e.virtualKey, e.down, e.character);
            return true;
        case Event::FocusIn:
            if (w->Enabled()) Activate(h);
            else if (!Sys().modalDialogs.empty()) BringBackDialog(Sys().modalDialogs.back());
            return false;
        case Event::FocusOut:
        case Event::PointerLeft:
            // A press whose release we may never see: no control may go on acting on it.
            ForgetButtons();
            return false;
        case Event::Close:
            // The close key of the compositor, held since before the start, would otherwise
            // close the window it has just shown.
            if (!heldAtStart_.empty()) return false;
            DeliverClose(h);
            return !Sys().posted.empty();
    }
    return false;
}

}  // namespace

std::unique_ptr<Host> MakeWaylandHost(std::string* error, int* outputScale) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        if (error) *error = std::string("cannot connect to the Wayland display: ") + std::strerror(errno);
        return nullptr;
    }
    auto host = std::make_unique<WaylandHost>(display);
    std::string why;
    if (!host->Start(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    if (outputScale) *outputScale = host->OutputScale();
    return host;
}

}  // namespace win
