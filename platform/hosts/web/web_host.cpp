// The web host: every top-level window composited into the page's one canvas (dialogs with a
// title bar drawn here), sent by putImageData of the rectangles that changed; the page's
// pointer, wheel, keyboard and focus turned into window messages. The message loop waits
// through asyncify, so the program's own loops run unchanged.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <wasm_simd128.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "platform/gdi/glyph_source/glyph_table.h"
#include "platform/host.h"
#include "platform/hosts/host_factories.h"
#include "platform/hosts/web/web_host.h"
#include "platform/user/window_system.h"

// The page's side (web_host.js).
extern "C" {
void orvale_web_open(int width, int height, int cssWidth);  // again: a new size
void orvale_web_title(const char* text);
int orvale_web_next_event(int* fields);
int orvale_web_pending();
void orvale_web_wait(double milliseconds);  // sleeps until then or the next event; < 0: no limit
double orvale_web_now();
void orvale_web_put(const uint32_t* rgba, int x, int y, int width, int height);
void orvale_web_presented();
void orvale_web_notice(const char* text);
void orvale_web_announce(const char* text);
void orvale_web_dialog_shown(int shown);  // whether a window other than the main one is up
}

namespace win {
namespace {

// What web_host.js queues: {kind, x, y, a, b, c}.
enum EventKind { kPointerDown = 1, kPointerUp, kPointerMove, kWheel, kKeyDown, kKeyUp, kFocus, kBlur, kWake };
constexpr int kEventFields = 6;

constexpr COLORREF kCaptionColour = RGB(0, 84, 153);
constexpr COLORREF kCaptionTextColour = RGB(255, 255, 255);
constexpr int kCloseBoxSize = 15;

// The keys the controls, the dialogs and the accelerators use, in the page's key codes
// (which are the window system's virtual keys for these).
bool KnownKey(int code) {
    return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || (code >= 0x70 && code <= 0x7B) ||
           (code >= 0x21 && code <= 0x28) || (code >= 0xBA && code <= 0xC0) || (code >= 0xDB && code <= 0xDE) ||
           code == VK_SPACE || code == VK_RETURN || code == VK_ESCAPE || code == VK_BACK || code == VK_TAB ||
           code == VK_SHIFT || code == VK_CONTROL || code == VK_MENU;
}

// 0x00RRGGBB to the canvas's R, G, B, A bytes.
uint32_t ToCanvas(uint32_t p) { return 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

// A row of pixels converted four at a time: the bytes B, G, R, 0 become R, G, B, 255.
void ToCanvasRow(const uint32_t* src, uint32_t* dst, int count) {
    const v128_t opaque = wasm_i32x4_splat(int32_t(0xFF000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const v128_t p = wasm_v128_load(src + i);
        const v128_t swapped = wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        wasm_v128_store(dst + i, wasm_v128_or(swapped, opaque));
    }
    for (; i < count; ++i) dst[i] = ToCanvas(src[i]);
}

RECT Offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Windows are placed in logical pixels; the canvas and the framebuffers hold device pixels.
int Scale() { return gdi::DeviceScale(); }
RECT ToDevice(const RECT& r) { return RECT{r.left * Scale(), r.top * Scale(), r.right * Scale(), r.bottom * Scale()}; }
int ToLogical(int device) { return device >= 0 ? device / Scale() : -((-device + Scale() - 1) / Scale()); }

class WebHost final : public Host {
public:
    explicit WebHost(long frozenAfterTicks)
        : virtualClock_(frozenAfterTicks >= 0), ticksLeft_(std::max(0L, frozenAfterTicks)), start_(orvale_web_now()) {}

    uint64_t NowMs() override {
        if (virtualClock_) return virtualNow_;
        return uint64_t(std::floor(orvale_web_now() - start_));
    }

    bool PollInput(bool) override {
        int e[kEventFields];
        while (orvale_web_next_event(e)) {
            if (Convert(e)) return true;
        }
        return false;
    }

    bool WaitForInput(uint64_t deadline) override {
        if (orvale_web_pending()) return true;
        if (virtualClock_) {
            if (ticksLeft_ > 0 && deadline != kNoDeadline) {
                virtualNow_ = std::max(virtualNow_, deadline);
                --ticksLeft_;
                return true;
            }
            // No timer is due (a stopped clock): the ticks asked for would never come, and the
            // picture is already the one they would have left.
            if (ticksLeft_ > 0) {
                ticksLeft_ = 0;
                return true;
            }
            orvale_web_wait(-1);
            return true;
        }
        if (deadline == kNoDeadline) {
            orvale_web_wait(-1);
            return true;
        }
        const uint64_t now = NowMs();
        if (deadline > now) orvale_web_wait(double(deadline - now));
        return true;
    }

    void Present() override {
        if (virtualClock_ && ticksLeft_ > 0) return;  // the virtual ticks run before the first picture
        Window* main = Find(main_);
        if (!main) return;
        for (HWND top : Sys().topLevels) {
            Window* w = Find(top);
            if (!w) continue;
            if (w->Visible() && !w->destroying && w->framebuffer) {
                const POINT o = ClientInCanvas(w);
                for (const RECT& r : w->dirty.Rects()) dirty_.Add(Offset(r, o.x * Scale(), o.y * Scale()));
            }
            w->dirty.Clear();
        }
        const RECT canvas = ToDevice(RECT{0, 0, main->clientWidth, main->clientHeight});
        for (const RECT& d : dirty_.Rects()) {
            const RECT r = Intersect(d, canvas);
            if (!IsEmpty(r)) Put(r);
        }
        dirty_.Clear();
        if (!presented_) {
            presented_ = true;
            orvale_web_presented();
        }
    }

    void WindowShown(HWND handle, bool visible) override {
        Window* w = Find(handle);
        if (!w) return;
        if (!Find(main_) && visible && !w->owner) {
            main_ = handle;
            FitCanvas(*w);
            orvale_web_title(w->text.c_str());
        }
        if (handle != main_) {
            if (visible) DrawChrome(*w);
            Repaint(handle);
        }
        MarkAllDirty(w);
        TellPageOfDialogs();
    }

    void WindowMoved(HWND handle) override {
        Window* w = Find(handle);
        if (!w) return;
        if (handle == main_) {
            FitCanvas(*w);
        } else {
            Repaint(handle);
            MoveChrome(*w);
        }
        MarkAllDirty(w);
    }

    void WindowTextChanged(HWND handle) override {
        Window* w = Find(handle);
        if (!w) return;
        if (handle == main_) {
            orvale_web_title(w->text.c_str());
        } else if (chrome_.count(handle.value)) {
            DrawChrome(*w);
            Repaint(handle);
        }
    }

    void WindowDestroyed(HWND handle) override {
        Repaint(handle);
        chrome_.erase(handle.value);
        if (press_ == handle) press_ = HWND();
        if (drag_ == handle) drag_ = HWND();
        if (closePressed_ == handle) closePressed_ = HWND();
        TellPageOfDialogs();
    }

private:
    // The page's Escape-then-Tab leaves the canvas only when no dialog takes the Escape.
    void TellPageOfDialogs() {
        bool shown = false;
        for (HWND top : Sys().topLevels) {
            const Window* w = Find(top);
            shown = shown || (top != main_ && w && w->Visible() && !w->destroying);
        }
        orvale_web_dialog_shown(shown ? 1 : 0);
    }

    struct Chrome {
        Surface pixels;  // the outer rectangle: frame and title bar
        RECT lastOuter;  // in logical canvas coordinates, where it was last composited
    };

    // The canvas is the main window's client area: that many CSS pixels, times the scale in
    // canvas pixels.
    static void FitCanvas(const Window& main) {
        orvale_web_open(main.clientWidth * Scale(), main.clientHeight * Scale(), main.clientWidth);
    }

    POINT CanvasOrigin() {
        Window* main = Find(main_);
        return main ? ClientOriginOnScreen(main) : POINT{};
    }

    POINT ClientInCanvas(Window* w) {
        const POINT screen = ClientOriginOnScreen(w), canvas = CanvasOrigin();
        return POINT{screen.x - canvas.x, screen.y - canvas.y};
    }

    RECT OuterInCanvas(Window* w) {
        const POINT canvas = CanvasOrigin();
        return Offset(w->rect, -canvas.x, -canvas.y);
    }

    RECT ClientRectInCanvas(Window* w) {
        const POINT o = ClientInCanvas(w);
        return RECT{o.x, o.y, o.x + w->clientWidth, o.y + w->clientHeight};
    }

    RECT CloseBoxInCanvas(Window* w) {
        const RECT outer = OuterInCanvas(w);
        const Insets in = FrameInsets(w->style, false);
        const int top = outer.top + kFrameWidth + (in.top - kFrameWidth - kCloseBoxSize) / 2;
        const int right = outer.right - kFrameWidth - 2;
        return RECT{right - kCloseBoxSize, top, right, top + kCloseBoxSize};
    }

    // Where a dialog was and is now must be composed again.
    void Repaint(HWND handle) {
        auto it = chrome_.find(handle.value);
        if (it != chrome_.end()) dirty_.Add(ToDevice(it->second.lastOuter));
        if (Window* w = Find(handle); w && handle != main_) dirty_.Add(ToDevice(OuterInCanvas(w)));
    }

    void DrawChrome(Window& w) {
        Chrome& c = chrome_[w.handle.value];
        const int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
        c.pixels.width = std::max(0, width) * Scale();
        c.pixels.height = std::max(0, height) * Scale();
        c.pixels.pixels.assign(size_t(c.pixels.width) * size_t(c.pixels.height), 0);
        c.lastOuter = OuterInCanvas(&w);
        HDC dc = gdi::CreateSurfaceDC(&c.pixels, POINT{0, 0}, RECT{0, 0, width, height});
        const Insets in = FrameInsets(w.style, false);
        FillSolid(dc, RECT{0, 0, width, height}, kDarkShadowColour);
        FillSolid(dc, RECT{1, 1, width - 1, height - 1}, kFaceColour);
        FillSolid(dc, RECT{kFrameWidth, kFrameWidth, width - kFrameWidth, in.top}, kCaptionColour);
        HFONT previous = SelectObject(dc, HFONT(GetStockObject(DEFAULT_GUI_FONT)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kCaptionTextColour);
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        const int textTop = kFrameWidth + (in.top - kFrameWidth - int(metrics.tmHeight)) / 2;
        TextOutA(dc, kFrameWidth + 4, textTop, w.text.c_str(), int(w.text.size()));
        SelectObject(dc, previous);
        DrawCloseBox(dc, Offset(CloseBoxInCanvas(&w), -c.lastOuter.left, -c.lastOuter.top));
        DeleteDC(dc);
    }

    // A dialog dragged by its title bar keeps its frame's pixels; only a new size draws them again.
    void MoveChrome(Window& w) {
        auto it = chrome_.find(w.handle.value);
        const RECT outer = OuterInCanvas(&w);
        if (it == chrome_.end() || it->second.pixels.width != (outer.right - outer.left) * Scale() ||
            it->second.pixels.height != (outer.bottom - outer.top) * Scale()) {
            DrawChrome(w);
            return;
        }
        it->second.lastOuter = outer;
    }

    static void DrawCloseBox(HDC dc, const RECT& box) {
        FillSolid(dc, box, kDarkShadowColour);
        FillSolid(dc, RECT{box.left, box.top, box.right - 1, box.bottom - 1}, kHighlightColour);
        FillSolid(dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kShadowColour);
        FillSolid(dc, RECT{box.left + 1, box.top + 1, box.right - 2, box.bottom - 2}, kFaceColour);
        const int size = kCloseBoxSize - 8, x = box.left + 4, y = box.top + 4;
        for (int i = 0; i < size; ++i) {
            FillSolid(dc, RECT{x + i, y + i, x + i + 2, y + i + 1}, kTextColour);
            FillSolid(dc, RECT{x + size - 1 - i, y + i, x + size + 1 - i, y + i + 1}, kTextColour);
        }
    }

    // Composes one canvas rectangle (device pixels) from the windows, bottom to top, and sends it.
    void Put(const RECT& r) {
        const int width = r.right - r.left, height = r.bottom - r.top;
        // The main window covers the whole canvas, so every pixel is written below.
        scratch_.resize(size_t(width) * size_t(height));
        for (HWND top : Sys().topLevels) {
            Window* w = Find(top);
            if (!w || !w->Visible() || w->destroying || !w->framebuffer) continue;
            if (top != main_) {
                if (auto it = chrome_.find(top.value); it != chrome_.end()) {
                    Blit(r, it->second.pixels, ToDevice(OuterInCanvas(w)));
                }
            }
            Blit(r, *w->framebuffer, ToDevice(ClientRectInCanvas(w)));
        }
        orvale_web_put(scratch_.data(), r.left, r.top, width, height);
    }

    // Copies the part of `source` (placed at `at`) that falls in `r` into the scratch rows.
    void Blit(const RECT& r, const Surface& source, const RECT& at) {
        const RECT placed{at.left, at.top, at.left + source.width, at.top + source.height};
        const RECT part = Intersect(Intersect(r, at), placed);
        if (IsEmpty(part)) return;
        const int width = r.right - r.left;
        for (int y = part.top; y < part.bottom; ++y) {
            const uint32_t* src = source.Row(y - at.top) + (part.left - at.left);
            uint32_t* dst = scratch_.data() + size_t(y - r.top) * size_t(width) + size_t(part.left - r.left);
            ToCanvasRow(src, dst, part.right - part.left);
        }
    }

    // The topmost shown top-level window whose outer rectangle holds the canvas point.
    Window* WindowAt(POINT p) {
        for (auto it = Sys().topLevels.rbegin(); it != Sys().topLevels.rend(); ++it) {
            Window* w = Find(*it);
            if (w && w->Visible() && !w->destroying && Contains(OuterInCanvas(w), p)) return w;
        }
        return nullptr;
    }

    // `device` is a canvas pixel; the window system takes it relative to the window's client.
    void Mouse(Window* w, UINT message, POINT device, WPARAM wParam) {
        const POINT o = ClientInCanvas(w);
        DeliverMouse(w->handle, message, device.x - o.x * Scale(), device.y - o.y * Scale(), wParam);
    }

    bool PointerDown(POINT device, int button) {
        const POINT p{ToLogical(device.x), ToLogical(device.y)};
        const bool left = button == 0;
        if (!left && button != 2) return false;
        Window* w = WindowAt(p);
        if (!w) return false;
        if (buttons_ == 0 && w->handle != main_ && !Contains(ClientRectInCanvas(w), p)) {
            if (!left) return false;
            if (Contains(CloseBoxInCanvas(w), p)) {
                closePressed_ = w->handle;
            } else if (p.y < ClientRectInCanvas(w).top) {
                drag_ = w->handle;
                const RECT outer = OuterInCanvas(w);
                grab_ = POINT{p.x - outer.left, p.y - outer.top};
            }
            return false;
        }
        if (buttons_ == 0) press_ = w->handle;
        Window* target = Find(press_) ? Find(press_) : w;
        buttons_ |= left ? MK_LBUTTON : MK_RBUTTON;
        Mouse(target, left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, device, buttons_);
        return true;
    }

    bool PointerUp(POINT device, int button) {
        const POINT p{ToLogical(device.x), ToLogical(device.y)};
        if (button == 0 && drag_) {
            drag_ = HWND();
            return false;
        }
        if (button == 0 && closePressed_) {
            Window* w = Find(closePressed_);
            closePressed_ = HWND();
            if (w && Contains(CloseBoxInCanvas(w), p)) DeliverClose(w->handle);
            return !Sys().posted.empty();
        }
        const WPARAM flag = button == 0 ? MK_LBUTTON : button == 2 ? MK_RBUTTON : 0;
        if (!flag || !(buttons_ & flag)) return false;
        buttons_ &= ~flag;
        Window* target = Find(press_);
        if (buttons_ == 0) press_ = HWND();
        if (!target) return false;
        Mouse(target, flag == MK_LBUTTON ? WM_LBUTTONUP : WM_RBUTTONUP, device, buttons_);
        return true;
    }

    bool PointerMove(POINT device) {
        const POINT p{ToLogical(device.x), ToLogical(device.y)};
        if (Window* w = Find(drag_)) {
            const RECT outer = OuterInCanvas(w);
            const Window* main = Find(main_);
            // The title bar stays within the canvas, so it can always be grabbed again.
            const int width = outer.right - outer.left;
            int x = std::clamp(p.x - grab_.x, -width / 2, std::max(0, main->clientWidth - width / 2));
            int y = std::clamp(p.y - grab_.y, 0, std::max(0, main->clientHeight - kCaptionHeight));
            const POINT canvas = CanvasOrigin();
            if (x != outer.left || y != outer.top) {
                MoveWindow(w->handle, canvas.x + x, canvas.y + y, width, outer.bottom - outer.top, FALSE);
            }
            return false;
        }
        Window* target = Find(press_);
        if (!target) {
            target = WindowAt(p);
            if (!target || (target->handle != main_ && !Contains(ClientRectInCanvas(target), p))) return false;
        }
        Mouse(target, WM_MOUSEMOVE, device, buttons_);
        return true;
    }

    bool Wheel(POINT device, int notches) {
        Window* w = WindowAt(POINT{ToLogical(device.x), ToLogical(device.y)});
        if (!w || notches == 0) return false;
        Mouse(w, WM_MOUSEWHEEL, device, MAKEWPARAM(int(buttons_), std::clamp(notches, -200, 200) * WHEEL_DELTA));
        return true;
    }

    HWND KeyboardWindow() {
        Window* active = Find(Sys().active);
        return active && active->Visible() && !active->destroying ? active->handle : main_;
    }

    // The canvas has the keyboard: the modal dialog if one is open, else the main window.
    void Focused() {
        HWND target = Sys().modalDialogs.empty() ? main_ : Sys().modalDialogs.back();
        if (Window* w = Find(target); w && w->Enabled()) Activate(target);
    }

    // Buttons held while the page had no keyboard cannot be trusted any more.
    void FocusLost() {
        buttons_ = 0;
        press_ = drag_ = closePressed_ = HWND();
        SetModifiers(0);
        CancelMouseTracking();
    }

    bool Convert(const int* e) {
        const POINT p{e[1], e[2]};
        switch (e[0]) {
            case kPointerDown: return PointerDown(p, e[3]);
            case kPointerUp: return PointerUp(p, e[3]);
            case kPointerMove: return PointerMove(p);
            case kWheel: return Wheel(p, e[3]);
            case kKeyDown:
            case kKeyUp: {
                if (!KnownKey(e[3]) && !e[5]) return false;
                SetModifiers(e[4]);
                const bool down = e[0] == kKeyDown;
                DeliverKey(KeyboardWindow(), KnownKey(e[3]) ? WORD(e[3]) : 0, down, down ? char(e[5]) : 0);
                return true;
            }
            case kFocus: Focused(); return false;
            case kBlur: FocusLost(); return false;
            default: return false;  // kWake: only ends a wait
        }
    }

    const bool virtualClock_;
    long ticksLeft_;
    uint64_t virtualNow_ = 0;
    const double start_;
    HWND main_;
    bool presented_ = false;
    DirtyRects dirty_;  // canvas coordinates
    std::vector<uint32_t> scratch_;
    std::unordered_map<uint32_t, Chrome> chrome_;
    WPARAM buttons_ = 0;
    HWND press_;         // the window a held button went down in: it gets the mouse until release
    HWND drag_;          // a dialog dragged by its title bar
    POINT grab_;
    HWND closePressed_;  // a dialog whose close box is held down
};

}  // namespace
}  // namespace win

namespace {
std::function<std::string()> webReadout;
}

// The page asks for the values (web_host.js); the program is asleep between its ticks then.
extern "C" EMSCRIPTEN_KEEPALIVE void orvale_web_read_values() {
    if (webReadout) orvale_web_announce(webReadout().c_str());
}

void host::ShowWebNotice(const std::string& text) { orvale_web_notice(text.c_str()); }
void host::AnnounceOnWeb(const std::string& text) { orvale_web_announce(text.c_str()); }
void host::SetWebReadout(std::function<std::string()> readout) { webReadout = std::move(readout); }

void host::StartWeb(long frozenAfterTicks) {
    // Sharp on a high-density screen, up to the largest scale whose glyphs the table holds.
    const long ratio = std::lround(emscripten_get_device_pixel_ratio());
    gdi::SetDeviceScale(int(std::clamp<long>(ratio, 1, gdi::detail::glyph_table::kLargestScale)));
    win::InstallActiveHost(std::make_unique<win::WebHost>(frozenAfterTicks));
}
