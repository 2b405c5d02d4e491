// The SDL2 host in-process on SDL's dummy video driver: events become window messages and
// framebuffers reach the window surfaces.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/headless.h"

namespace {

// Feeds synthetic SDL events to a Win32-style window and checks the messages, capture and pixels
// that come out. The fixture holds the same window twice: `top` is its Win32 handle and `window`
// the SDL window behind it. The input tests push events into SDL's queue, then call Drain, which
// lets the host translate them and the window procedure handle them; Recorded then picks messages
// out of the shared log. Nothing arrives before Drain, so a check must come after it. The timer
// and paint tests run a blocking GetMessageA loop instead.
class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before StartDisplay, because SDL picks its video driver when video is
        // initialised.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(host::StartDisplay(&error)) << error;
        MessageLog().clear();
        SetMessageHook(nullptr);
        top = MakeTopLevel(200, 150, WS_POPUP | WS_CAPTION | WS_SYSMENU);
        // The SDL window is found by its title, since only the Win32 handle is returned. Unknown
        // ids give null and are skipped, and the search ends at the first match.
        for (Uint32 id = 1; id < 64 && !window; ++id) {
            SDL_Window* w = SDL_GetWindowFromID(id);
            if (w && std::strcmp(SDL_GetWindowTitle(w), "Test") == 0) window = w;
        }
        ASSERT_TRUE(window);
        // Creating the window leaves messages behind; they are handled and then wiped from the
        // log, so a test counts only what it caused itself.
        Drain();
        MessageLog().clear();
    }

    void TearDown() override {
        host::Stop();
        unsetenv("SDL_VIDEODRIVER");
    }

    // Runs the loop until nothing is pending, as a program's loop between two waits.
    void Drain() {
        MSG msg;
        while (PeekMessageA(&msg, HWND(), 0, 0, PM_REMOVE)) {
            // PM_REMOVE has already taken WM_QUIT off the queue, so the loop ends here without
            // dispatching it.
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    void PushKey(Uint32 type, SDL_Keycode key, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        // SDL copies the event into its queue, so the local may go out of scope at once.
        SDL_PushEvent(&e);
    }

    void PushText(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(window);
        // The event starts zeroed and the last byte is never written, so the text stays terminated
        // even when it is cut.
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }

    void PushButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    void PushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window);
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    void PushMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window);
        // motion.state stays zero: the event itself reports no held button.
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }

    HWND top;
    SDL_Window* window = nullptr;
};

TEST_F(SdlHostTest, TheWindowHasTheClientSizeAndTheCaption) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Of the 200 x 150 asked for, caption and borders take 6 across and 25 down, leaving 194 x 125
    // for the SDL window.
    EXPECT_EQ(w, 194);
    EXPECT_EQ(h, 125);
    SetWindowTextA(top, "Renamed");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Renamed");
}

TEST_F(SdlHostTest, KeyDownDecidesAndTextInputOnlySuppliesTheCharacter) {
    struct Case {
        const char* what;
        SDL_Keycode key;
        Uint16 mod;
        const char* text;  // null: no text event
        UINT keyMessage;
        UINT charMessage;  // 0: none
        WPARAM character;
    } cases[] = {
        {"Alt+? on a US layout", SDLK_SLASH, KMOD_LALT | KMOD_LSHIFT, "?", WM_SYSKEYDOWN, WM_SYSCHAR, '?'},
        {"Alt+/", SDLK_SLASH, KMOD_LALT, "/", WM_SYSKEYDOWN, WM_SYSCHAR, '/'},
        {"Alt+? where another key types it", SDLK_MINUS, KMOD_LALT | KMOD_LSHIFT, "?", WM_SYSKEYDOWN, WM_SYSCHAR,
         '?'},
        {"plain typing", SDLK_a, 0, "a", WM_KEYDOWN, WM_CHAR, 'a'},
        {"Alt+/ without a text event", SDLK_SLASH, KMOD_LALT, nullptr, WM_SYSKEYDOWN, WM_SYSCHAR, '/'},
        {"Ctrl+S types nothing", SDLK_s, KMOD_LCTRL, nullptr, WM_KEYDOWN, 0, 0},
    };
    for (const Case& c : cases) {
        MessageLog().clear();
        PushKey(SDL_KEYDOWN, c.key, c.mod);
        // The text event sits between key down and key up, the order in which typing delivers
        // them. With SDLK_MINUS and "?" the expected character is '?', so the text wins over the
        // key; with no text, Alt+/ still has to yield '/' from the key alone.
        if (c.text) PushText(c.text);
        PushKey(SDL_KEYUP, c.key, 0);
        Drain();
        auto keys = Recorded({WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR});
        // Fatal on purpose: keys[0] and keys[1] are read below. Ctrl+S expects one entry, the
        // other cases two.
        ASSERT_EQ(keys.size(), c.charMessage ? 2u : 1u) << c.what;
        EXPECT_EQ(keys[0].message, c.keyMessage) << c.what;
        if (c.charMessage) {
            EXPECT_EQ(keys[1].message, c.charMessage) << c.what;
            EXPECT_EQ(keys[1].wParam, c.character) << c.what;
        }
    }
}

TEST_F(SdlHostTest, StrayTextIsNotTyping) {
    PushText("x");
    Drain();
    // WM_KEYDOWN is in the list too, so text without a key press must not make up a key either.
    EXPECT_TRUE(Recorded({WM_CHAR, WM_SYSCHAR, WM_KEYDOWN}).empty());
}

TEST_F(SdlHostTest, MouseAndCloseEventsBecomeMessages) {
    PushButton(SDL_MOUSEBUTTONDOWN, 12, 34);
    Drain();
    auto downs = Recorded({WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 1u);
    // x goes in the low word and y in the high word: 12 + 34 * 65536 = 2228236. Two different
    // values expose a swap.
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(12, 34));

    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Drain();
    EXPECT_EQ(Recorded({WM_CLOSE}).size(), 1u);
    // Handling WM_CLOSE destroys the window, so this step has to be the last to use `top`.
    EXPECT_FALSE(IsWindow(top));
}

// Events after which the host cannot be sure the left button is still held. A press is then
// forgotten: the capture goes and later moves carry no button.
TEST_F(SdlHostTest, APressIsForgottenWhenTheButtonMayHaveBeenReleasedOutOfSight) {
    const struct {
        const char* what;
        Uint8 event;
    } cases[] = {
        {"window hidden", SDL_WINDOWEVENT_HIDDEN},
        {"window minimised", SDL_WINDOWEVENT_MINIMIZED},
        {"keyboard focus lost", SDL_WINDOWEVENT_FOCUS_LOST},
        // The pushed press never reached SDL's own button state: read back, the button is up.
        {"pointer back, the display says the button is up", SDL_WINDOWEVENT_ENTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PushButton(SDL_MOUSEBUTTONDOWN, 12, 34);
        Drain();
        SetCapture(top);  // as a control does when pressed
        PushWindowEvent(c.event);
        Drain();
        EXPECT_EQ(GetCapture(), HWND());
        // Drops the messages of the press and the window event, so that exactly one move is
        // counted below.
        MessageLog().clear();
        PushMove(20, 40);
        Drain();
        auto moves = Recorded({WM_MOUSEMOVE});
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].wParam & MK_LBUTTON, 0u);
        // Releases the button so that the next case starts from a fresh press.
        PushButton(SDL_MOUSEBUTTONUP, 20, 40);
        Drain();
    }
}

TEST_F(SdlHostTest, GetMessageWakesForADueTimer) {
    SetTimer(top, 1, 10, nullptr);
    MSG msg;
    do {
        // GetMessageA returns 0 for WM_QUIT and -1 for an error; comparing with TRUE stops the
        // loop on both.
        ASSERT_EQ(GetMessageA(&msg, HWND(), 0, 0), TRUE);
        DispatchMessageA(&msg);
    } while (msg.message != WM_TIMER);
    EXPECT_EQ(msg.hwnd, top);
}

TEST_F(SdlHostTest, PaintedPixelsReachTheWindowSurface) {
    HDC dc = GetDC(top);
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    RECT r{5, 6, 20, 30};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(top, dc);
    SetTimer(top, 1, 10, nullptr);
    MSG msg;
    do {  // the loop presents before it waits for the timer
        ASSERT_EQ(GetMessageA(&msg, HWND(), 0, 0), TRUE);
        DispatchMessageA(&msg);
    } while (msg.message != WM_TIMER);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_TRUE(surface);
    Uint32 raw = 0;
    // Reads pixel (8, 10), inside the filled area of x 5..19 and y 6..29. Rows are stepped by
    // pitch, which may exceed the width in bytes.
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + 10 * surface->pitch;
    std::memcpy(&raw, row + 8 * surface->format->BytesPerPixel, sizeof raw);
    Uint8 red, green, blue;
    // Decoding through the surface's format keeps the check independent of its channel order.
    SDL_GetRGB(raw, surface->format, &red, &green, &blue);
    EXPECT_EQ(red, 10);
    EXPECT_EQ(green, 200);
    EXPECT_EQ(blue, 30);
}

// The window surface is where drawing goes; the framebuffer's own buffer is not kept beside it.
TEST_F(SdlHostTest, DrawingGoesToTheWindowSurfaceWithoutASpareBuffer) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_TRUE(surface);
    const Surface& fb = headless::Framebuffer(top);
    EXPECT_EQ(static_cast<const void*>(fb.Data()), surface->pixels);
    EXPECT_TRUE(fb.pixels.empty());
    // An emptied vector may keep its allocation, so only a zero capacity shows that no spare
    // memory is held.
    EXPECT_EQ(fb.pixels.capacity(), 0u);

}

}  // namespace
