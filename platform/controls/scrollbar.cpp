// The vertical scroll bar control: arrows, shaft and a thumb placed from range and position.
// It reports actions to its parent with WM_VSCROLL and moves its thumb only when told to.
#include <algorithm>

#include "platform/controls/control.h"
#include "platform/user/window_system.h"

namespace win {
namespace {

// Turns mouse, key, wheel and timer input into WM_VSCROLL codes for the parent. Painting and hit
// testing both take their layout from Measure and CurrentThumbTop, so the part drawn under the
// mouse is the part that reacts. Input leaves pos_ alone: a drag moves only dragTop_ and
// trackPos_, and the parent answers through SetScrollPos, which ends in SetPos. The parent may
// destroy the control during a notification, so a false result from Send must end the method
// without touching a member.
constexpr int kBarWidth = 17;
constexpr int kArrowLength = 17;
constexpr int kThumbLength = 17;
constexpr UINT_PTR kRepeatTimer = 0xFFF1;
constexpr UINT kFirstRepeatMs = 300;
constexpr UINT kRepeatMs = 60;
constexpr int kLinesPerNotch = 3;
constexpr int kDefaultMax = 100;

// kNone has to stay 0, since HitTest's 0 means no part and OnTimer tests pressedPart for zero.
enum Part { kNone = 0, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

int CodeOf(int part) {
    switch (part) {
        case kLineUp: return SB_LINEUP;
        case kPageUp: return SB_PAGEUP;
        case kPageDown: return SB_PAGEDOWN;
        case kLineDown: return SB_LINEDOWN;
        default: return SB_ENDSCROLL;
    }
}

class ScrollBarControl final : public Control {
public:
    using Control::Control;

    // A bar 100 high has its shaft at 17..83 and 49 pixels of track. At position 50 of 0..100 the
    // thumb's top is 17 + 50 * 49 / 100 = 41, so y 17..40 pages up, 41..57 is the thumb and 58..82
    // pages down. Without a thumb only the arrows react.
    int HitTest(POINT p) const override {
        RECT bar = Bar();
        if (!Contains(bar, p)) return kNone;
        Geometry g = Measure();
        if (p.y < g.shaftTop) return kLineUp;
        if (p.y >= g.shaftBottom) return kLineDown;
        if (!g.hasThumb) return kNone;
        int top = CurrentThumbTop(g);
        if (p.y < top) return kPageUp;
        if (p.y < top + kThumbLength) return kThumb;
        return kPageDown;
    }

    void OnPress(int part) override {
        if (part == kThumb) {
            Geometry g = Measure();
            dragging_ = true;
            dragTop_ = ThumbTop(g, pos_);
            // Remembering where on the thumb the press landed keeps the thumb from jumping to the
            // mouse on the first move.
            grabOffset_ = mouse.y - dragTop_;
            trackPos_ = pos_;
            return;
        }
        // The first step happens at once; the timer is started only if the control survived it.
        if (!Send(CodeOf(part), 0)) return;
        SetTimer(self, kRepeatTimer, kFirstRepeatMs, nullptr);
    }

    void OnTimer(UINT_PTR id) override {
        if (id != kRepeatTimer) return;
        if (!pressedPart || pressedPart == kThumb) {
            KillTimer(self, kRepeatTimer);
            return;
        }
        // Setting the same timer id again replaces the long first delay with the shorter repeat
        // interval.
        SetTimer(self, kRepeatTimer, kRepeatMs, nullptr);
        // The thumb may have reached the mouse: the part under it is then no longer the pressed one.
        bool over = HitTest(mouse) == pressedPart;
        if (over != hot) {
            hot = over;
            Redraw();
        }
        // Off the pressed part the timer keeps running but sends nothing, so the repeat resumes
        // when the mouse comes back.
        if (over) Send(CodeOf(pressedPart), 0);
    }

    void OnDrag() override {
        if (!dragging_) return;
        Geometry g = Measure();
        int top = std::clamp(int(mouse.y) - grabOffset_, g.shaftTop, g.shaftTop + g.track);
        if (top == dragTop_) return;
        dragTop_ = top;
        Redraw();
        int position = PositionAt(g, top);
        // On a short range several pixels share one position, and the parent hears only of a new
        // one.
        if (position == trackPos_) return;
        trackPos_ = position;
        Send(SB_THUMBTRACK, position);
    }

    void OnRelease(int, bool) override {
        KillTimer(self, kRepeatTimer);
        if (dragging_) {
            // Cleared before sending, so the thumb is placed from pos_ again: it falls back to its
            // old place unless the parent sets the new position.
            dragging_ = false;
            Redraw();
            if (!Send(SB_THUMBPOSITION, trackPos_)) return;
        }
        Send(SB_ENDSCROLL, 0);
    }

    // Abandons a drag without SB_THUMBPOSITION, so the parent gets the closing code but no final
    // position.
    void OnCancel() override {
        KillTimer(self, kRepeatTimer);
        dragging_ = false;
        Send(SB_ENDSCROLL, 0);
    }

    bool OnKey(UINT message, WPARAM key) override {
        if (message != WM_KEYDOWN) return false;
        int code;
        switch (key) {
            case VK_UP: code = SB_LINEUP; break;
            case VK_DOWN: code = SB_LINEDOWN; break;
            case VK_PRIOR: code = SB_PAGEUP; break;
            case VK_NEXT: code = SB_PAGEDOWN; break;
            case VK_HOME: code = SB_TOP; break;
            case VK_END: code = SB_BOTTOM; break;
            default: return false;
        }
        // Each key-down message is a complete action with its own closing code, so a held key
        // sends many such pairs.
        if (Send(code, 0)) Send(SB_ENDSCROLL, 0);
        return true;
    }

    bool OnWheel(int notches) override {
        if (notches == 0) return true;
        int code = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
        // Two notches make six line steps; the cap limits one message to 3000 notifications.
        int lines = std::min(std::abs(notches), 1000) * kLinesPerNotch;
        for (int i = 0; i < lines; ++i) {
            // Still reports the wheel as handled, as the control is gone and nothing may follow.
            if (!Send(code, 0)) return true;
        }
        Send(SB_ENDSCROLL, 0);
        return true;
    }

    void Paint(HDC dc, const RECT&) override {
        RECT bar = Bar();
        if (IsEmpty(bar)) return;
        Geometry g = Measure();
        bool enabled = Enabled();
        PaintArrow(dc, RECT{bar.left, bar.top, bar.right, g.shaftTop}, true, enabled);
        PaintArrow(dc, RECT{bar.left, g.shaftBottom, bar.right, bar.bottom}, false, enabled);
        RECT shaft{bar.left, g.shaftTop, bar.right, g.shaftBottom};
        FillSolid(dc, shaft, kShaftColour);
        // A disabled bar shows an empty shaft, and its arrows take the disabled colour.
        if (!g.hasThumb || !enabled) return;
        int top = CurrentThumbTop(g);
        if (pressedPart == kPageUp && hot) {
            FillSolid(dc, RECT{bar.left, g.shaftTop, bar.right, top}, kShaftPressedColour);
        } else if (pressedPart == kPageDown && hot) {
            FillSolid(dc, RECT{bar.left, top + kThumbLength, bar.right, g.shaftBottom}, kShaftPressedColour);
        }
        RECT thumb{bar.left, top, bar.right, top + kThumbLength};
        DrawRaised(dc, thumb);
        if (focused) DrawFocusDots(dc, Inset(thumb, 3));
    }

    // A maximum below the minimum collapses the range: 10 and 5 become 10..10, the position
    // becomes 10 and the thumb disappears.
    void SetRange(int min, int max) {
        min_ = min;
        max_ = std::max(min, max);
        pos_ = std::clamp(pos_, min_, max_);
    }

    // Clamps rather than rejects: 150 on a range of 0..100 stores 100. The result is the position
    // before the call.
    int SetPos(int pos) {
        int previous = pos_;
        pos_ = std::clamp(pos, min_, max_);
        return previous;
    }

    int Pos() const { return pos_; }

private:
    struct Geometry {
        int shaftTop = 0;
        int shaftBottom = 0;
        int track = 0;  // pixels the thumb's top can travel
        bool hasThumb = false;
    };

    RECT Bar() const {
        RECT bar = Client();
        // In a client area 30 wide the bar takes x 13..30; one narrower than the bar is used
        // whole.
        if (Style() & SBS_RIGHTALIGN) bar.left = std::max(bar.left, bar.right - kBarWidth);
        return bar;
    }

    Geometry Measure() const {
        RECT bar = Bar();
        int height = bar.bottom - bar.top;
        // Short bars split their height between the arrows: at height 20 each gets 10, the shaft
        // is empty and track is -17, hence no thumb.
        int arrow = std::min(kArrowLength, height / 2);
        Geometry g;
        g.shaftTop = bar.top + arrow;
        g.shaftBottom = bar.bottom - arrow;
        g.track = g.shaftBottom - g.shaftTop - kThumbLength;
        // A track of 0 still shows a thumb, which fills the shaft and cannot move.
        g.hasThumb = g.track >= 0 && max_ > min_;
        return g;
    }

    int ThumbTop(const Geometry& g, int position) const {
        // An empty range would divide by zero below.
        if (max_ <= min_) return g.shaftTop;
        return g.shaftTop + int(int64_t(position - min_) * g.track / (int64_t(max_) - min_));
    }

    // During a drag the thumb follows the mouse, even if the parent sets another position
    // meanwhile.
    int CurrentThumbTop(const Geometry& g) const { return dragging_ ? dragTop_ : ThumbTop(g, pos_); }

    // Inverse of ThumbTop, rounded to nearest where ThumbTop rounds down, so a round trip may
    // shift: position 50 of 0..100 on a 49-pixel track sits at offset 24, which reads back as
    // (2400 + 24) / 49 = 49. OnPress therefore starts trackPos_ from pos_, and a click without
    // movement reports 50.
    int PositionAt(const Geometry& g, int top) const {
        if (g.track <= 0) return min_;
        int64_t span = int64_t(max_) - min_;
        return int(min_ + (int64_t(top - g.shaftTop) * span + g.track / 2) / g.track);
    }

    bool Send(int code, int position) { return NotifyParent(WM_VSCROLL, MAKEWPARAM(code, position)); }

    void PaintArrow(HDC dc, const RECT& r, bool up, bool enabled) const {
        if (IsEmpty(r)) return;
        bool pressed = pressedPart == (up ? kLineUp : kLineDown) && hot;
        if (pressed) {
            FillSolid(dc, r, kFaceColour);
            DrawEdgeRing(dc, r, kShadowColour, kShadowColour);
        } else {
            DrawRaised(dc, r);
        }
        // A small solid triangle, four rows, centred (one pixel lower and right when pressed).
        int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0);
        int cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
        COLORREF colour = enabled ? kTextColour : kDisabledTextColour;
        for (int row = 0; row < 4; ++row) {
            // The up arrow's half widths run 0, 1, 2, 3, giving rows of 1, 3, 5 and 7 pixels; the
            // down arrow reverses them.
            int half = up ? row : 3 - row;
            int y = cy - 2 + row;
            FillSolid(dc, RECT{cx - half, y, cx + half + 1, y + 1}, colour);
        }
    }

    int min_ = 0;
    int max_ = kDefaultMax;
    int pos_ = 0;
    bool dragging_ = false;
    // This and the next two fields have meaning only between a press on the thumb and its release
    // or cancel.
    int dragTop_ = 0;
    int grabOffset_ = 0;
    int trackPos_ = 0;
};

std::unique_ptr<Control> MakeScrollBar(HWND window, const CREATESTRUCTA&) {
    return std::make_unique<ScrollBarControl>(window);
}

LRESULT ScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ControlProc(window, message, wParam, lParam, MakeScrollBar);
}

ScrollBarControl* BarOf(HWND window, int bar) {
    Window* w = Find(window);
    // The procedure check makes the cast valid, because windows with this procedure get their
    // control from MakeScrollBar.
    if (!w || bar != SB_CTL || w->proc != ScrollBarProc) return nullptr;
    return static_cast<ScrollBarControl*>(w->control.get());
}

}  // namespace

void RegisterScrollBarClass() { RegisterControlClass("SCROLLBAR", ScrollBarProc); }

}  // namespace win

BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw) {
    win::ScrollBarControl* c = win::BarOf(window, bar);
    if (!c) return FALSE;
    c->SetRange(min, max);
    if (redraw) c->Redraw();
    return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
    win::ScrollBarControl* c = win::BarOf(window, bar);
    if (!c) return 0;
    int previous = c->SetPos(pos);
    // Compares the clamped result, so pushing past an end the thumb already touches causes no
    // repaint.
    if (redraw && c->Pos() != previous) c->Redraw();
    return previous;
}

int GetScrollPos(HWND window, int bar) {
    win::ScrollBarControl* c = win::BarOf(window, bar);
    return c ? c->Pos() : 0;
}
