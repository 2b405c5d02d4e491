// The static control: text (left or centred) or an icon, optionally in a sunken frame.
// Statics let the mouse through to the window beneath, as desktop labels do.
#include <cstdlib>

#include "platform/controls/control.h"
#include "platform/user/window_resources.h"
#include "platform/user/window_system.h"

namespace win {
namespace {

// Paints a label or icon over the face colour and takes no part in input: it hits nothing and
// refuses focus on click. Style, text and enabled state are asked for at each paint; only the
// instance handle is kept, for finding the icon.
constexpr DWORD kTypeMask = 0x1F;
constexpr int kIconSize = 32;

class StaticControl final : public Control {
public:
    StaticControl(HWND window, HINSTANCE instance) : Control(window), instance_(instance) {}

    int HitTest(POINT) const override { return 0; }
    bool TakesFocusOnClick() const override { return false; }
    bool TransparentToMouse() const override { return true; }

    void Paint(HDC dc, const RECT& client) override {
        RECT inside = client;
        if (Style() & SS_SUNKEN) {
            DrawEdgeRing(dc, inside, kShadowColour, kHighlightColour);
            inside = Inset(inside, 1);
        }
        FillSolid(dc, inside, kFaceColour);
        // The low bits hold one value, not separate flags, so the kind is compared whole after
        // masking off bits such as SS_SUNKEN.
        DWORD type = Style() & kTypeMask;
        if (type == SS_ICON) {
            PaintIcon(dc, inside);
            return;
        }
        // Any type other than icon or centred is drawn as left-aligned text.
        UINT align = type == SS_CENTER ? TA_CENTER : TA_LEFT;
        DrawLabel(dc, Text(), inside, align, true, Enabled() ? kTextColour : kDisabledTextColour);
    }

private:
    void PaintIcon(HDC dc, const RECT& area) const {
        std::string text = Text();
        // An icon is named by number in the window text: "#12" selects icon 12. Other text leaves
        // just the background.
        if (text.size() < 2 || text[0] != '#') return;
        // A control created without an instance looks in the program's own module.
        HINSTANCE instance = instance_ ? instance_ : GetModuleHandleA(nullptr);
        const ResourceImage* image = IconImage(IconFromTable(instance, std::atoi(text.c_str() + 1)), kIconSize);
        if (!image) return;
        HBITMAP bitmap = gdi::CreateBitmapFromPixels(image->width, image->height, image->pixels.data());
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP previous = SelectObject(memory, bitmap);
        // Drawn at the image's own size from the top left corner, neither centred nor stretched.
        BitBlt(dc, area.left, area.top, image->width, image->height, memory, 0, 0, SRCCOPY);
        // The bitmap must leave the context before deletion, since a selected object stays alive
        // until its context lets go of it.
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(bitmap);
    }

    HINSTANCE instance_;
};

std::unique_ptr<Control> MakeStatic(HWND window, const CREATESTRUCTA& create) {
    return std::make_unique<StaticControl>(window, create.hInstance);
}

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ControlProc(window, message, wParam, lParam, MakeStatic);
}

}  // namespace

void RegisterStaticClass() { RegisterControlClass("STATIC", StaticProc); }

}  // namespace win
