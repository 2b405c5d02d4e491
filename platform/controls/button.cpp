// The push button: raised face, sunken while pressed, WM_COMMAND BN_CLICKED on release inside,
// on the release of Space and on Enter while it has the focus.
#include "platform/controls/control.h"
#include "platform/user/window_system.h"

namespace win {
namespace {

constexpr DWORD kButtonTypeMask = 0x0F;
constexpr int kFocusInset = 4;

class ButtonControl final : public Control {
public:
    using Control::Control;

    int HitTest(POINT p) const override { return Contains(Client(), p) ? 1 : 0; }

    // A mouse press cancels a Space press still held, so the later release of Space finds
    // keyPressed_ false and does not click a second time.
    void OnPress(int) override { keyPressed_ = false; }

    void OnRelease(int, bool inside) override {
        if (inside) Click();
    }

    bool OnKey(UINT message, WPARAM key) override {
        // Enter clicks on each WM_KEYDOWN, auto-repeats included; its WM_KEYUP is consumed without
        // effect.
        if (key == VK_RETURN) {
            if (message == WM_KEYDOWN) Click();
            return true;
        }
        if (key != VK_SPACE) return false;
        if (message == WM_KEYDOWN) {
            // Auto-repeat sends more WM_KEYDOWNs while Space is held: only the first one arms the
            // button, and none does while the mouse is pressing it.
            if (!keyPressed_ && !pressedPart) {
                keyPressed_ = true;
                Redraw();
            }
        } else if (keyPressed_) {
            // Cleared before Click, whose notification may destroy this button; no member is
            // touched after it.
            keyPressed_ = false;
            Redraw();
            if (focused) Click();
        }
        return true;
    }

    void OnKillFocus() override { keyPressed_ = false; }

    void Paint(HDC dc, const RECT& client) override {
        // A mouse press sinks the face only while the pointer is over the button, so dragging off
        // raises it and shows that a release there will not click.
        bool sunken = (pressedPart && hot) || (keyPressed_ && focused);
        RECT face = client;
        if (IsDefault() || focused) {
            DrawEdgeRing(dc, face, kTextColour, kTextColour);
            face = Inset(face, 1);
        }
        if (sunken) {
            DrawSunken(dc, face);
        } else {
            DrawRaised(dc, face);
        }
        RECT label = Inset(face, 2);
        // The label moves one pixel right and down with the sunken face and keeps its size, so its
        // centring is unchanged.
        if (sunken) label = RECT{label.left + 1, label.top + 1, label.right + 1, label.bottom + 1};
        DrawLabel(dc, Text(), label, TA_CENTER, false, Enabled() ? kTextColour : kDisabledTextColour);
        if (focused) DrawFocusDots(dc, Inset(client, kFocusInset));
    }

    bool IsDefault() const { return (Style() & kButtonTypeMask) == BS_DEFPUSHBUTTON; }
    PushButton PushButtonKind() const override { return IsDefault() ? PushButton::Default : PushButton::Normal; }

private:
    void Click() {
        NotifyParent(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(self), BN_CLICKED));
    }

    bool keyPressed_ = false;
};

std::unique_ptr<Control> MakeButton(HWND window, const CREATESTRUCTA&) {
    return std::make_unique<ButtonControl>(window);
}

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ControlProc(window, message, wParam, lParam, MakeButton);
}

}  // namespace

void RegisterButtonClass() { RegisterControlClass("BUTTON", ButtonProc); }

}  // namespace win
