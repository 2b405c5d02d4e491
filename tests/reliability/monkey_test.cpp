// Random mouse and keyboard input at random points of the window, interleaved with clock
// ticks: the program must neither crash nor let a flight value leave its limits. When the
// About box opens, the input goes on inside it until something closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "app/DemoApp.h"
#include "invariants.h"
#include "support/app_fixture.h"
#include "platform/host.h"

namespace {

constexpr unsigned long long kDefaultSeed = 20261218;
constexpr long kDefaultEvents = 100000;
// Events the idle handler may still spend closing a dialog once the budget is used up.
constexpr int kClosingAttempts = 20;
constexpr size_t kHistory = 40;

unsigned long long EnvNumber(const char* name, unsigned long long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    return end && *end == '\0' ? value : fallback;
}

struct KeyChoice {
    WORD key;
    char character;       // what the key types without Shift (0: nothing)
    char shiftCharacter;  // with Shift
};

// Keys a person presses in this program: navigation, the dialog keys, letters and the
// accelerator key. Alt+F4 is left out on purpose: it would end the run.
constexpr KeyChoice kKeys[] = {
    {VK_LEFT, 0, 0},     {VK_RIGHT, 0, 0},     {VK_UP, 0, 0},         {VK_DOWN, 0, 0},
    {VK_PRIOR, 0, 0},    {VK_NEXT, 0, 0},      {VK_HOME, 0, 0},       {VK_END, 0, 0},
    {VK_SPACE, ' ', ' '}, {VK_RETURN, '\r', '\r'}, {VK_TAB, '\t', '\t'}, {VK_ESCAPE, 0x1B, 0x1B},
    {VK_BACK, 0x08, 0x08}, {VK_OEM_2, '/', '?'}, {'A', 'a', 'A'},     {'X', 'x', 'X'},
    {'S', 's', 'S'},     {'1', '1', '!'},      {VK_SHIFT, 0, 0},      {VK_CONTROL, 0, 0},
    {VK_MENU, 0, 0},     {VK_F4, 0, 0},
};

class Monkey {
public:
    Monkey(unsigned long long seed, long budget) : rng_(seed), budget_(budget) {}

    // Runs the whole budget from the main loop; dialogs take their share from the idle handler.
    void Run() {
        headless::SetIdleHandler([this] { return Idle(); });
        // The accelerator reaches the program only while the main window has the focus,
        // as at start-up, so the first event opens the About box for sure.
        ++done_;
        Record("Alt+? at start-up");
        headless::Key(demoApp.mainWindow, VK_OEM_2, headless::kAlt | headless::kShift, '?');
        Check("Alt+? at start-up");
        while (done_ < budget_ && !stopped_) Step();
        headless::SetIdleHandler(nullptr);
        // Leave no button held, so capture and auto-repeat end.
        headless::MouseUp(Target(), 0, 0, headless::Left);
        headless::MouseUp(Target(), 0, 0, headless::Right);
        headless::Run(100);
        Check("after the last event");
    }

    long Done() const { return done_; }
    long DialogEvents() const { return dialogEvents_; }
    long DialogsOpened() const { return dialogsOpened_; }
    bool Stopped() const { return stopped_; }

private:
    // Called when a modal loop has nothing to do: keep going inside the dialog.
    bool Idle() {
        HWND dialog = appfixture::OpenDialog();
        if (!dialog || stopped_) return false;
        if (!IsWindowVisible(dialog)) {
            Fail("the modal loop of an ended (hidden) dialog keeps waiting");
            return false;
        }
        if (dialog != lastDialog_) {
            lastDialog_ = dialog;
            ++dialogsOpened_;
        }
        if (done_ < budget_) {
            Step();
            return true;
        }
        if (closingAttempts_++ >= kClosingAttempts) {
            Fail("the About box did not close on Escape");
            return false;  // the modal loop receives WM_QUIT and ends
        }
        Record("Escape to close the dialog at the end");
        headless::Key(dialog, VK_ESCAPE, 0, 0x1B);
        return true;
    }

    HWND Target() const {
        HWND dialog = appfixture::OpenDialog();
        return dialog && IsWindowVisible(dialog) ? dialog : demoApp.mainWindow;
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    // A point of the target's client area, now and then a little outside it.
    POINT RandomPoint(HWND target) {
        const Surface& picture = headless::Framebuffer(target);
        const int w = std::max(picture.width, 1), h = std::max(picture.height, 1);
        if (Chance(5)) return POINT{Uniform(-40, w + 40), Uniform(-40, h + 40)};
        return POINT{Uniform(0, w - 1), Uniform(0, h - 1)};
    }

    // A point on one of the main window's controls, where most of the behaviour lives.
    POINT ControlPoint() {
        const DemoApp& a = demoApp;
        const std::array<HWND, 7> controls = {a.startButton,  a.resetButton,  a.stressButton,
                                              a.scrollBars[0], a.scrollBars[1], a.scrollBars[2],
                                              a.scrollBars[3]};
        HWND control = controls[size_t(Uniform(0, int(controls.size()) - 1))];
        RECT r;
        GetClientRect(control, &r);
        POINT centre = appfixture::CentreInMain(control);
        return POINT{centre.x + Uniform(-r.right / 2, r.right / 2),
                     centre.y + Uniform(-r.bottom / 2, r.bottom / 2)};
    }

    int Modifiers() {
        switch (Uniform(0, 9)) {
            case 0: return headless::kShift;
            case 1: return headless::kCtrl;
            case 2: return headless::kAlt;
            case 3: return headless::kAlt | headless::kShift;
            default: return 0;
        }
    }

    void Step() {
        ++done_;
        HWND target = Target();
        const bool inDialog = target != demoApp.mainWindow;
        if (inDialog) ++dialogEvents_;
        // While a dialog is open, now and then poke the disabled main window too.
        if (inDialog && Chance(15)) target = demoApp.mainWindow;

        const int kind = Uniform(0, 99);
        char text[160] = "key";
        if (kind < 19) {
            const int ms = Uniform(0, 40);
            std::snprintf(text, sizeof text, "run %d ms", ms);
            Record(text);
            headless::Run(ms);
        } else if (kind < 20) {
            // The program stalls: the clock catches up with one tick, not a burst.
            const int ms = Uniform(40, 3000);
            std::snprintf(text, sizeof text, "stall %d ms", ms);
            Record(text);
            headless::Stall(ms);
        } else if (kind < 35) {
            POINT p = RandomPoint(target);
            Describe(text, sizeof text, "click", target, p);
            Record(text);
            headless::Click(target, p.x, p.y);
        } else if (kind < 47 && !inDialog) {
            POINT p = ControlPoint();
            Describe(text, sizeof text, "click control", target, p);
            Record(text);
            headless::Click(target, p.x, p.y);
        } else if (kind < 51) {
            POINT p = RandomPoint(target);
            Describe(text, sizeof text, "right click", target, p);
            Record(text);
            headless::MouseDown(target, p.x, p.y, headless::Right);
            headless::MouseUp(target, p.x, p.y, headless::Right);
        } else if (kind < 59) {
            Drag(target, inDialog);
            return;
        } else if (kind < 65) {
            POINT p = Chance(50) && !inDialog ? ControlPoint() : RandomPoint(target);
            const int notches = Uniform(-3, 3);
            Describe(text, sizeof text, "wheel", target, p);
            std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), " by %d", notches);
            Record(text);
            headless::Wheel(target, p.x, p.y, notches);
        } else if (kind < 72) {
            POINT p = RandomPoint(target);
            Describe(text, sizeof text, "move", target, p);
            Record(text);
            headless::MouseMove(target, p.x, p.y);
        } else if (kind < 74) {
            POINT p = RandomPoint(target);
            Describe(text, sizeof text, "double click", target, p);
            Record(text);
            headless::Click(target, p.x, p.y);
            headless::Click(target, p.x, p.y);
        } else if (kind < 78) {
            const bool slash = Chance(50);
            std::snprintf(text, sizeof text, "Alt+%c", slash ? '/' : '?');
            Record(text);
            headless::Key(target, VK_OEM_2, headless::kAlt | (slash ? 0 : headless::kShift), slash ? '/' : '?');
        } else {
            PressKey(target);
        }
        Check(text);
    }

    void PressKey(HWND target) {
        const KeyChoice& k = kKeys[size_t(Uniform(0, int(std::size(kKeys)) - 1))];
        int modifiers = Modifiers();
        if (k.key == VK_F4) modifiers &= ~headless::kAlt;
        const char character = (modifiers & headless::kShift) ? k.shiftCharacter : k.character;
        char text[96];
        const int how = Uniform(0, 9);
        std::snprintf(text, sizeof text, "key 0x%02X modifiers %d%s", k.key, modifiers,
                      how == 0 ? " (down only)" : how == 1 ? " (up only)" : "");
        Record(text);
        if (how == 0) {
            headless::KeyDown(target, k.key, modifiers, character);
        } else if (how == 1) {
            headless::KeyUp(target, k.key, modifiers);
        } else {
            headless::Key(target, k.key, modifiers, character);
        }
        Check(text);
    }

    // Press, move a few times (sometimes holding still while time passes, so auto-repeat
    // runs), release somewhere else, possibly outside the window.
    void Drag(HWND target, bool inDialog) {
        POINT from = Chance(60) && !inDialog ? ControlPoint() : RandomPoint(target);
        char text[160];
        Describe(text, sizeof text, "drag from", target, from);
        Record(text);
        headless::MouseDown(target, from.x, from.y);
        const int moves = Uniform(1, 5);
        for (int i = 0; i < moves && !stopped_; ++i) {
            POINT p{from.x + Uniform(-60, 60), from.y + Uniform(-120, 120)};
            if (Chance(30)) {
                const int ms = Uniform(0, 400);
                std::snprintf(text, sizeof text, "  hold %d ms", ms);
                Record(text);
                headless::Run(ms);
            }
            std::snprintf(text, sizeof text, "  move to (%d, %d)", p.x, p.y);
            Record(text);
            headless::MouseMove(target, p.x, p.y);
            Check(text);
            from = p;
        }
        std::snprintf(text, sizeof text, "  release at (%d, %d)", from.x, from.y);
        Record(text);
        headless::MouseUp(target, from.x, from.y);
        Check(text);
    }

    void Describe(char* text, size_t size, const char* what, HWND target, POINT p) {
        std::snprintf(text, size, "%s (%d, %d) in %s", what, p.x, p.y,
                      target == demoApp.mainWindow ? "main" : "dialog");
    }

    void Record(const std::string& event) {
        history_[historyNext_ % kHistory] = std::to_string(done_) + ": " + event;
        ++historyNext_;
    }

    void Check(const char* after) {
        if (stopped_) return;
        if (!IsWindow(demoApp.mainWindow)) {
            Fail(std::string("the main window was destroyed by ") + after);
            return;
        }
        std::string problem = reliability::FlightOutOfLimits();
        if (problem.empty()) problem = reliability::ControlsOutOfStep();
        if (!problem.empty()) Fail(problem + "after " + after);
    }

    void Fail(const std::string& what) {
        stopped_ = true;
        std::string recent;
        const size_t count = std::min(historyNext_, kHistory);
        for (size_t i = historyNext_ - count; i < historyNext_; ++i) recent += "  " + history_[i % kHistory] + "\n";
        ADD_FAILURE() << what << " (event " << done_ << ")\nlast events:\n" << recent;
    }

    std::mt19937_64 rng_;
    long budget_;
    long done_ = 0;
    long dialogEvents_ = 0;
    long dialogsOpened_ = 0;
    int closingAttempts_ = 0;
    HWND lastDialog_;
    bool stopped_ = false;
    std::array<std::string, kHistory> history_;
    size_t historyNext_ = 0;
};

TEST(Monkey, RandomInputKeepsTheFlightInsideItsLimits) {
    const unsigned long long seed = EnvNumber("ORVALE_MONKEY_SEED", kDefaultSeed);
    const long events = long(EnvNumber("ORVALE_MONKEY_EVENTS", kDefaultEvents));
    std::printf("monkey seed %llu, %ld events (override with ORVALE_MONKEY_SEED, ORVALE_MONKEY_EVENTS)\n",
                seed, events);
    std::fflush(stdout);

    std::string error;
    ASSERT_TRUE(appfixture::StartApp(&error)) << error;
    const reliability::LiveCounts before = reliability::CountLive();

    Monkey monkey(seed, events);
    monkey.Run();
    std::printf("%ld events, %ld inside the About box, which opened %ld times; %llu clock ticks\n",
                monkey.Done(), monkey.DialogEvents(), monkey.DialogsOpened(), appfixture::ClockTicks());
    ASSERT_FALSE(monkey.Stopped());
    EXPECT_GE(monkey.DialogsOpened(), 1) << "Alt+? at start-up did not open the About box";
    EXPECT_EQ(appfixture::OpenDialog(), HWND()) << "a dialog is still open after the run";

    // With the clock stopped again, nothing the input created may be left behind.
    if (demoApp.flight.timerId != -1) appfixture::ClickControl(demoApp.startButton);
    headless::Run(100);
    EXPECT_EQ(demoApp.flight.timerId, -1);
    const reliability::LiveCounts after = reliability::CountLive();
    EXPECT_TRUE(after == before) << "before: " << reliability::Describe(before)
                                 << "\nafter:  " << reliability::Describe(after);

    EXPECT_TRUE(appfixture::CloseMain());
    appfixture::StopApp();
}

}  // namespace
