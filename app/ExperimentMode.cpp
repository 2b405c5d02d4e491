// The experiment's window side: a Stage for the session that sets values through
// ShowFlightValues and redraws, and the overlay that turns its Screen into pixels.
#include "app/ExperimentMode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "app/CommandLine.h"
#include "app/DemoApp.h"
#include "app/WinMain.h"
#include "experiment/Experiment.h"
#include "nonlinear_altitude/AltitudeScale.h"
#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "resources/Pictures.h"
#include "tapes/PanelSurfaces.h"
#include "tapes/TapeDrawing.h"
#include "tapes/TapeObjects.h"

namespace {

// ExperimentTakesMessage recognises its ticks by this number and the main window, so no other
// timer of that window may use it.
constexpr UINT_PTR kExperimentTimerId = 2;
// 50 ticks a second. The session moves on at ticks and keys, so a change that waits on time can
// come up to about one tick late.
constexpr int kTickMs = 20;
constexpr COLORREF kCoverColour = RGB(58, 62, 70);
constexpr COLORREF kBugColour = RGB(230, 40, 230);
constexpr COLORREF kCentreText = RGB(235, 235, 235);
constexpr int kLineHeight = 20;

// Both handlers are optional; null means nobody is told. They live outside Running, so they can be
// set before an experiment is prepared and outlast it.
void (*endHandler)() = nullptr;
void (*rowHandler)(const std::string&) = nullptr;
bool closeAtEnd = true;
// The tapes' windows the plan keeps its marks inside: the conventional tapes show about 35 kt
// and 550 ft either side of the value.
constexpr double kConventionalAirspeedReach = 32;
// With the 550 ft and 35 kt named above, these leave a margin of 30 ft and 3 kt towards the ends
// of the tapes.
constexpr double kConventionalAltitudeReach = 520;
// The share of the upper altitude tape's compressed zone, from its edge, that marks may use:
// the last rows under the scale's top stay clear for the mark's height.
constexpr double kCompressedAltitudeReach = 0.85;
// DrawBug paints rows y - 6 to y + 6, so a half height of 7 keeps one clear row at each end.
constexpr int kBugHalfHeight = 7;

// The session's way to the window. It has no state of its own: values go straight into
// demoApp.flight, and the panels pick them up when they next paint.
class WindowStage : public experiment::Stage {
public:
    void Ended() override {
        if (endHandler) endHandler();
    }
    // The values without a refresh of the panels: they repaint whole, covers included.
    void Show(double airspeed, double altitude) override {
        // Written directly rather than through ShowFlightValues, so the hidden scroll bars and
        // readouts keep their old values until Close brings them into line.
        FlightState& f = demoApp.flight;
        f.airspeed = std::clamp(float(airspeed), 0.0f, f.maxAirspeed);
        f.altitude = std::clamp(float(altitude), 0.0f, f.maxAltitude);
        // With both rates at zero, the stimulus differs from trial to trial in airspeed and
        // altitude alone.
        f.acceleration = 0;
        f.verticalSpeed = 0;
        // Invalidating asks for a later repaint, and FALSE skips the background erase that would
        // flash between stimuli. The panels are windows of their own and are invalidated one by
        // one.
        InvalidateRect(demoApp.mainWindow, nullptr, FALSE);
        for (HWND panel : demoApp.panelWindows)
            if (panel) InvalidateRect(panel, nullptr, FALSE);
    }
    void Close() override {
        // The scroll bars and readouts, which Show left alone, follow the values again.
        const FlightState& f = demoApp.flight;
        demoApp.ShowFlightValues(f.airspeed, f.acceleration, f.altitude, f.verticalSpeed);
        // Posted, not sent: the window closes from the message loop after the session's current
        // call has returned, not in the middle of it. If the window stays open, the repaints below
        // take the covers away.
        if (closeAtEnd) PostMessageA(demoApp.mainWindow, WM_CLOSE, 0, 0);
        InvalidateRect(demoApp.mainWindow, nullptr, FALSE);
        for (HWND panel : demoApp.panelWindows)
            if (panel) InvalidateRect(panel, nullptr, FALSE);
    }
};

// What one prepared experiment owns. `log` and `stage` come before `session`, so the session is
// destroyed first, while the two objects it was given still exist; keep that order.
struct Running {
    experiment::Log log;
    WindowStage stage;
    std::unique_ptr<experiment::Session> session;
    experiment::SessionText text;
    // The session's row count after the last handled message; a difference tells
    // ExperimentTakesMessage that a row was added.
    int rowsSeen = 0;
    // The time of the last key-down that went on to be translated into a character; the character
    // is given this time.
    long long lastKeyTime = 0;
    long long clock = 0;
    DWORD lastEventTime = 0;
    bool clockStarted = false;

    // Event times are 32-bit milliseconds that wrap; the session counts on from the first.
    long long Time(DWORD eventTime) {
        // The first event sets both clocks, so the difference below is zero and the count starts
        // at that event's own time.
        if (!clockStarted) {
            clockStarted = true;
            lastEventTime = eventTime;
            clock = eventTime;
        }
        // The unsigned difference is read as signed, which carries the count over the wrap: from
        // 4294967290 to 4 is +10, not a jump back. An event slightly older than the last one moves
        // the count back by that much. Two neighbouring events must be less than about 24 days
        // apart.
        clock += int32_t(eventTime - lastEventTime);
        lastEventTime = eventTime;
        return clock;
    }
};
// Null until PrepareExperiment succeeds. It stays set after the session has ended, so the log can
// still be read; ExperimentRunning tells the two states apart.
std::unique_ptr<Running> running;

// The centre column's controls hidden for the session; those that were shown come back.
std::vector<HWND> hiddenControls;

void HideCentreControls() {
    const HWND controls[] = {demoApp.scrollBars[0], demoApp.scrollBars[1], demoApp.scrollBars[2],
                             demoApp.scrollBars[3], demoApp.readouts[0],   demoApp.readouts[1],
                             demoApp.readouts[2],   demoApp.readouts[3],   demoApp.startButton,
                             demoApp.resetButton,   demoApp.settingsButton, demoApp.stressButton};
    for (HWND control : controls) {
        // A control that was already hidden is not remembered, so ShowCentreControls will not
        // bring it up. For the same reason a second call adds no duplicates.
        if (control && IsWindowVisible(control)) {
            ShowWindow(control, SW_HIDE);
            hiddenControls.push_back(control);
        }
    }
}

void ShowCentreControls() {
    for (HWND control : hiddenControls)
        if (IsWindow(control)) ShowWindow(control, SW_SHOW);
    // Emptying the list makes a further call do nothing, which matters because the end of a
    // session and StopExperiment can both get here.
    hiddenControls.clear();
}

// A name made of the participant and the start time in UTC: P01-20261219T052600Z.csv.
std::string DefaultLogName(const std::string& participant, long long startSeconds) {
    const std::time_t t = std::time_t(startSeconds);
    std::tm utc{};
    // gmtime_r fills the local struct instead of a shared static one. The stamp has 16 characters,
    // such as 20261219T052600Z, well within the buffer.
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return "orvale-experiment-" + participant + "-" + stamp + ".csv";
}

// The right and bottom edges are not painted, as with FillRect, so a width is right - left. The
// brush lives for one call and is deleted again, so frequent repaints do not pile up GDI objects.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The upper altitude tape's row of a value, by the scale's own law (AltitudeScale.h) on the
// rows of its ticks; near the ground the lower linear zone reaches 0 ft.
int UpperAltitudeRow(double value) {
    const NonLinearAltitudeTape& tape = nonLinearAltitudeTape;
    // Whole feet, cut towards zero; both zone edges are worked out from this number and not from
    // the exact altitude.
    const int altitude = int(std::trunc(demoApp.flight.altitude));
    const int aboveBox = tape.centreY - tape.readoutHalfHeight;
    const int belowBox = tape.centreY + tape.readoutHalfHeight;
    const int upperEdge = UpperZoneEdge(altitude);
    const int lowerEdge = LowerZoneEdge(altitude);
    // The rows left for a compressed zone once half the readout box and the linear zone are taken
    // from half the tape.
    const double zoneRows = double(tape.halfSpan - tape.readoutHalfHeight - tape.linearZoneLength);
    if (value > upperEdge) {
        // The zone's rows over the square root of its length in feet: 200 rows for 10000 ft would
        // give a factor of 2. The factor changes with the altitude, because the edge and the
        // scale's top do.
        const double factor = zoneRows / std::sqrt(double(NonLinearAltitudeModel::TapeScaleTop(altitude) - upperEdge));
        return aboveBox - tape.linearZoneLength - 1 - CompressedRows(value - upperEdge, factor);
    }
    // Near the ground this branch is skipped, and low values use the linear formula at the end.
    if (value < lowerEdge && !nearGround) {
        // An edge at or below 0 ft leaves no lower zone, and the test avoids a division by zero or
        // the root of a negative number.
        const double factor = lowerEdge > 0 ? zoneRows / std::sqrt(double(lowerEdge)) : 0.0;
        return belowBox + tape.linearZoneLength + CompressedRows(lowerEdge - value, factor);
    }
    // Rows count downwards, so higher values get smaller rows. Each linear part starts 5 rows
    // inside the readout box: a value equal to the altitude lands at aboveBox + 5, one just below
    // it near belowBox - 5, and the rows between are skipped.
    if (value >= altitude) return TruncToInt(aboveBox - (value - altitude) * kLinearRowsPerFoot + 5);
    return TruncToInt(belowBox + (altitude - value) * kLinearRowsPerFoot - 5);
}

}  // namespace

// Returns a row in panel coordinates: each tape works out its own row, then the offset at which
// its picture is copied into the panel is added. The index is the panel's: 0 and 1 for airspeed, 2
// and 3 for altitude. Results follow the tapes' present state, so they hold for the value now
// shown.
int TargetMarkRow(int index, double value) {
    switch (index) {
        case 0: {
            // A negative result is taken to mean that the speed is not in a compressed part, and
            // the linear formula is used instead.
            const int y = nonLinearAirspeedTape.CompressedY(value);
            return (y >= 0 ? y : nonLinearAirspeedTape.LinearY(value)) + kAirspeedCopyY;
        }
        case 1: {
            // As the tape places its scale: each row rounded half away, in single precision.
            const ConventionalAirspeedTape& tape = conventionalAirspeedTape;
            const Rect& r = tape.config.tapeRect;
            auto row = [&](float speed) { return RoundHalfAway((speed - float(tape.bitmapLowSpeed)) * tape.pixelsPerKnot); };
            // The two rows are rounded separately and then subtracted. Rounding the difference
            // could be one row off: 10.4 and 5.6 give 10 - 6 = 4, while their difference 4.8 would
            // give 5.
            return r.top + r.Height() / 2 + row(tape.currentAirspeed) - row(float(value)) + kAirspeedCopyY;
        }
        case 2: return UpperAltitudeRow(value) + kAltitudeCopyY;
        case 3: {
            const ConventionalAltitudeTape& tape = conventionalAltitudeTape;
            // The tape spans 550 ft either side of the altitude; the tests hold this to its ticks.
            const double scale = double(tape.halfSpan) / 550.0;
            const double a = std::trunc(demoApp.flight.altitude);
            // The finished row is truncated, not the distance: with the centre at 190, a distance
            // of 0.6 row gives 190 below the centre and 189 above it.
            return (value < a ? int(double(tape.centreY) + (a - value) * scale)
                              : int(double(tape.centreY) - (value - a) * scale)) + kAltitudeCopyY;
        }
        default: return -1;
    }
}

namespace {

}  // namespace

bool TargetMarkShown(int index, double value) {
    const bool airspeed = index < 2;
    // Both airspeed panels use the non-linear tape's rectangle, and both altitude panels the
    // picture's height.
    const int top = airspeed ? nonLinearAirspeedConfig.tapeRect.top + kAirspeedCopyY : kAltitudeCopyY;
    const int bottom = airspeed ? nonLinearAirspeedConfig.tapeRect.bottom + kAirspeedCopyY
                                : kAltitudeCopyY + pictures::kTapeHeight;
    const int y = TargetMarkRow(index, value);
    // The whole bracket has to fit, and the bottom row is excluded: on a tape from row 0 to row
    // 380 the mark's centre may lie on rows 7 to 372.
    return y - kBugHalfHeight >= top && y + kBugHalfHeight < bottom;
}

namespace {

// A target mark beside the scale: a magenta bracket open towards the tape.
void DrawBug(HDC dc, int index, double value) {
    if (!TargetMarkShown(index, value)) return;
    const int y = TargetMarkRow(index, value);
    const bool airspeed = index < 2;
    const int tapeLeft = airspeed ? nonLinearAirspeedConfig.tapeRect.left : kAltitudeCopyX;
    const int tapeRight = airspeed ? nonLinearAirspeedConfig.tapeRect.right : kAltitudeCopyX + pictures::kTapeWidth;
    // Airspeed marks sit right of the tape, altitude marks left of it, where nothing else is.
    const int x = airspeed ? tapeRight - 1 : tapeLeft - 9;
    // Two arms 10 columns wide, a 3-column upright joining them on the side away from the tape,
    // and a one-row pointer at exactly y. The pointer reaches a few columns into the tape, so the
    // row can be read against the scale. The airspeed and altitude forms are mirror images, which
    // is why the last two lines choose their columns.
    Fill(dc, x, y - 6, x + 10, y - 3, kBugColour);
    Fill(dc, x, y + 4, x + 10, y + 7, kBugColour);
    Fill(dc, airspeed ? x + 7 : x, y - 6, airspeed ? x + 10 : x + 3, y + 7, kBugColour);
    Fill(dc, airspeed ? x - 3 : x + 10, y, airspeed ? x + 1 : x + 13, y + 1, kBugColour);
}

// A mask of bars and digits, the same every time, over the whole panel.
void DrawMask(HDC dc, int width, int height) {
    Fill(dc, 0, 0, width, height, RGB(20, 20, 20));
    // A fixed start value and a simple generator give the same pattern at each repaint, so a
    // redraw during the mask does not make it flicker. The unsigned arithmetic wraps by
    // definition.
    unsigned state = 12345;
    for (int y = 0; y < height; y += 6) {
        state = state * 1103515245u + 12345u;
        // The remainder needs a width above zero. Bars are 10 to 69 columns wide, cut at the right
        // edge, and 3 rows high with 3 rows between them.
        const int x = int((state >> 16) % unsigned(width));
        const int w = 10 + int((state >> 8) % 60u);
        Fill(dc, x, y, std::min(width, x + w), y + 3, (state & 1) ? RGB(200, 200, 200) : RGB(90, 90, 90));
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SelectObject(dc, demoApp.tapeFont16);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    for (int y = 30; y < height; y += 46) {
        state = state * 1103515245u + 12345u;
        char digits[8];
        // The numbers run from 100 to 999, so they have three digits and fit the buffer with their
        // terminator.
        const int n = std::snprintf(digits, sizeof digits, "%u", 100 + (state >> 16) % 900u);
        TextOutA(dc, 40 + int((state >> 4) % 100u), y, digits, n);
    }
}

// Painted over a finished panel to hide what would give the answer without reading the scale. The
// digits and the trend are covered independently, as the screen asks, and DrawExperimentOverPanel
// draws the mark afterwards so that no cover hides it.
void CoverTheGiveaways(HDC dc, int index, const experiment::Screen& screen) {
    if (index < 2) {
        const Rect& tape = nonLinearAirspeedConfig.tapeRect;
        // The middle of the tape in panel rows; the black box covers 15 rows around it.
        const int c = (tape.top + tape.bottom) / 2 + kAirspeedCopyY;
        if (screen.coverDigits) Fill(dc, tape.left + 2, c - 7, tape.right - 2, c + 8, RGB(0, 0, 0));
        // The trend bar, which both airspeed tapes show.
        if (screen.coverTrend)
            Fill(dc, tape.right, tape.top, tape.right + 12, tape.bottom + kAirspeedCopyY, kCoverColour);
    } else {
        // The middle of the altitude picture in panel rows; the black box covers 33 rows around
        // it.
        const int m = kAltitudeCopyY + pictures::kTapeHeight / 2;
        if (screen.coverDigits)
            Fill(dc, kAltitudeCopyX + 5, m - 16, kAltitudeCopyX + pictures::kTapeWidth - 4, m + 17, RGB(0, 0, 0));
        // The vertical speed box and its pointer, left of the upper tape.
        if (screen.coverTrend && index == 2) Fill(dc, 0, 0, kAltitudeCopyX - 12, demoApp.panelHeight, kCoverColour);
    }
}

// Keys named here act at key-down. Other makes ExperimentTakesMessage translate the key into a
// character instead, so a key added here no longer arrives through KeyOfCharacter.
experiment::Key KeyOfVirtual(WPARAM key) {
    switch (key) {
        case VK_BACK: return experiment::Key::Backspace;
        case VK_RETURN: return experiment::Key::Enter;
        case VK_ESCAPE: return experiment::Key::Escape;
        case VK_UP: return experiment::Key::Up;
        case VK_DOWN: return experiment::Key::Down;
        default: return experiment::Key::Other;
    }
}

experiment::Key KeyOfCharacter(char c) {
    if (c >= '0' && c <= '9') return experiment::Key::Digit;
    if (c == 'y' || c == 'Y') return experiment::Key::Yes;
    if (c == 'n' || c == 'N') return experiment::Key::No;
    return experiment::Key::Other;
}

// Key releases count too, so the window's own controls do not get half of a keystroke whose
// key-down the session used.
bool IsKeyMessage(UINT m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP ||
           m == WM_SYSCHAR;
}

}  // namespace

// An explicit choice comes first, then the participant's number if it is above 0, and otherwise
// the compressed design. The plan and the order written to the log both come from here, so they
// agree.
experiment::Design FirstDesign(const ExperimentOptions& options) {
    using First = ExperimentOptions::First;
    if (options.first == First::Compressed) return experiment::Design::Compressed;
    if (options.first == First::Conventional) return experiment::Design::Conventional;
    return options.participantNumber > 0 ? experiment::FirstDesignOf(options.participantNumber)
                                         : experiment::Design::Compressed;
}

namespace {

// The plan's test of whether a target can be marked beside the tape that will show `value`. It
// judges by speed and feet, while TargetMarkShown judges by rows at the time of drawing.
bool MarkOnTape(experiment::Design design, experiment::Quantity quantity, double value, double target) {
    using experiment::Design;
    if (target < 0) return false;
    if (quantity == experiment::Quantity::Airspeed)
        return design == Design::Compressed ? target <= nonLinearAirspeedConfig.maxSpeed
                                            : std::abs(target - value) <= kConventionalAirspeedReach;
    // Cut to whole feet as in UpperAltitudeRow, so both use the same zone edge.
    const int altitude = int(value);
    if (design == Design::Conventional) return std::abs(target - altitude) <= kConventionalAltitudeReach;
    const int edge = UpperZoneEdge(altitude);
    // Targets up to the edge pass at once. Beyond it, 85 % of the way to the scale's top is
    // allowed: with an edge at 2000 ft and a top at 12000 ft, up to 10500 ft.
    return target <= edge ||
           target - edge <= kCompressedAltitudeReach * (NonLinearAltitudeModel::TapeScaleTop(altitude) - edge);
}

// A file's text, at most `limit` bytes; false with the system's reason.
bool ReadSmallFile(const std::string& path, size_t limit, std::string* text, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    text->clear();
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text->size() <= limit) text->append(buffer, n);
    // Asked before fclose, since the stream cannot be used afterwards. It separates a read error
    // from the end of the file, as fread returns 0 for both.
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) *error = "cannot read " + path;
    return !bad;
}

constexpr size_t kMaxLogBytes = 1 << 20;

}  // namespace

// The same options and seed have to give the same plan, because a resumed session is matched
// against it trial by trial. A change to what goes in here can make older logs impossible to
// resume.
experiment::PlanOptions PlanOptionsFor(const ExperimentOptions& options, uint32_t seed) {
    experiment::PlanOptions plan;
    plan.seed = seed;
    plan.trials = options.trials;
    plan.first = FirstDesign(options);
    // The second band of the airspeed configuration gives the plan its limits, so the order of the
    // bands there matters.
    const SpeedBand& green = nonLinearAirspeedConfig.bands[1];
    plan.bandLow = green.lowSpeed;
    plan.bandHigh = green.highSpeed;
    plan.onTape = MarkOnTape;
    return plan;
}

// Builds everything in a local Running and hands it over at the end, so a failure leaves an
// earlier experiment in place. The log is opened after the resume checks, so a refused resume
// opens no new one. This creates no window and starts no timer; BeginExperiment does the rest.
bool PrepareExperiment(const ExperimentOptions& given, long long startSeconds, std::string* error) {
    ExperimentOptions options = given;
    auto state = std::make_unique<Running>();
    experiment::Resumed resumed;
    if (!options.resume.empty()) {
        std::string text, why;
        if (!ReadSmallFile(options.resume, kMaxLogBytes, &text, &why) ||
            !experiment::ReadLogToResume(text, &resumed, &why)) {
            *error = "cannot resume from " + options.resume + ": " + why;
            return false;
        }
        // The log's identity, seed and design order replace what the caller gave, since another
        // seed or first design would give a different plan. The number of trials is not taken from
        // the log and must be given again.
        options.participant = resumed.info.participant;
        options.participantNumber = resumed.info.participantNumber;
        options.seed = resumed.info.seed;
        options.seedGiven = true;
        options.first = resumed.info.designOrder.starts_with("conventional") ? ExperimentOptions::First::Conventional
                                                                            : ExperimentOptions::First::Compressed;
    }
    // Without a seed the start time in seconds, cut to 32 bits, is used; it is stored in the
    // session's information below.
    const uint32_t seed = options.seedGiven ? options.seed : uint32_t(startSeconds);
    std::vector<experiment::Trial> plan = experiment::MakePlan(PlanOptionsFor(options, seed));
    for (size_t i = 0; i < resumed.trials.size(); ++i) {
        const size_t n = size_t(resumed.trials[i]);
        // Trial numbers count from 1, so trial 1 is plan[0]. Comparing the stimulus text catches a
        // log made with other settings before any row is added to a wrong plan.
        if (n > plan.size() || experiment::StimulusText(plan[n - 1]) != resumed.stimuli[i]) {
            *error = "cannot resume from " + options.resume + ": its trial " + std::to_string(n) +
                     " is not this plan's; give the session's --trials";
            return false;
        }
    }
    const std::string path =
        options.output.empty() ? DefaultLogName(options.participant, startSeconds) : options.output;
    if (!state->log.Open(path == "-" ? std::string() : path, error, resumed.rows)) return false;
    experiment::Timing timing;
    timing.exposure = options.exposureMs;
    experiment::SessionInfo info;
    char session[64];
    // An id of up to 32 characters, a hyphen and the seconds fit in 64 bytes; snprintf would cut a
    // longer id short. A resumed run keeps the name from its log instead.
    std::snprintf(session, sizeof session, "%s-%lld", options.participant.c_str(), startSeconds);
    info.session = options.resume.empty() ? session : resumed.info.session;
    info.participant = options.participant;
    info.seed = seed;
    std::string version = VersionText();
    info.version = version.substr(0, version.find('\n'));
    info.participantNumber = options.participantNumber;
    info.designOrder = experiment::OrderText(experiment::OrderStartingWith(FirstDesign(options)));
    // The plan is moved away and must not be used below. The log and stage sit inside the heap
    // object, so their addresses stay the same when `state` is moved into `running`.
    state->session =
        std::make_unique<experiment::Session>(std::move(plan), timing, info, state->log, state->stage);
    // Marks the trials already in the log as done; this has to come before BeginExperiment starts
    // the session.
    state->session->Skip(resumed.trials);
    state->text.scores = options.scores;
    state->session->SetText(state->text);
    running = std::move(state);
    return true;
}

// Needs the main window to exist, and does nothing if no experiment is prepared.
void BeginExperiment() {
    if (!running) return;
    // A timer id of -1 means that the clock stands still; toggling it then would start it. A
    // running clock would keep changing the values the session sets.
    if (demoApp.flight.timerId != -1) demoApp.ToggleClock();
    HideCentreControls();
    SetTimer(demoApp.mainWindow, kExperimentTimerId, kTickMs, nullptr);
    // Cut to 32 bits to match the millisecond times that messages carry. As the first call of
    // Time, it also sets the point from which the session counts.
    running->session->Start(running->Time(DWORD(GetTickCount64())));
}

// PrepareExperiment must have succeeded before; without it BeginExperiment does nothing and the
// ordinary window runs.
int RunExperiment(HINSTANCE instance) {
    if (!StartApplication(instance, SW_SHOWNORMAL)) {
        std::fprintf(stderr, "orvale: cannot create the main window\n");
        return 1;
    }
    BeginExperiment();
    return RunMessageLoop(instance);
}

bool ExperimentRunning() { return running && running->session->Running(); }

// To be asked about each message before it is dispatched. True means that the session has used or
// swallowed it. Keys and mouse messages for the main window or its children are held back while
// the session runs, so no control can change the values shown.
bool ExperimentTakesMessage(MSG* msg) {
    if (!ExperimentRunning() || !msg) return false;
    const HWND main = demoApp.mainWindow;
    const bool ours = msg->hwnd == main || IsChild(main, msg->hwnd);
    experiment::Session& session = *running->session;
    if (msg->message == WM_TIMER && msg->hwnd == main && msg->wParam == kExperimentTimerId) {
        session.Tick(running->Time(msg->time));
    } else if (ours && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)) {
        const experiment::Key key = KeyOfVirtual(msg->wParam);
        if (key != experiment::Key::Other) {
            // These keys have no character, hence the 0, and they are not translated, so no
            // WM_CHAR follows to be counted a second time.
            session.OnKey(key, 0, running->Time(msg->time));
        } else {
            // The character it types follows as WM_CHAR; it is timed by this key-down.
            running->lastKeyTime = running->Time(msg->time);
            // Needed here because the message is reported as taken; without this call the WM_CHAR
            // that carries the digit or letter would not be posted.
            TranslateMessage(msg);
        }
    } else if (ours && (msg->message == WM_CHAR || msg->message == WM_SYSCHAR)) {
        const char c = char(msg->wParam);
        // Timed by the key-down, so the time the character spends in the queue does not lengthen
        // the response.
        session.OnKey(KeyOfCharacter(c), c, running->lastKeyTime);
    } else if (!(ours && (IsKeyMessage(msg->message) ||
                          (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MOUSEWHEEL)))) {
        // Painting and other timers go on as usual. Leaving here also skips the checks below,
        // which matter after the session has been given something to act on.
        return false;
    }
    // The handler gets the latest row, once for a message that changed the count.
    if (rowHandler && session.TrialsLogged() != running->rowsSeen) rowHandler(running->log.LastRow());
    running->rowsSeen = session.TrialsLogged();
    // Reached once, by the message that ended the session: later ones leave at the top. `running`
    // is kept so that the log stays readable.
    if (!session.Running()) {
        KillTimer(main, kExperimentTimerId);
        ShowCentreControls();
    }
    return true;
}

// Painted in the panel's own coordinates, from 0,0, on top of what the panel has drawn. One panel
// shows the stimulus and the others are covered; a panel number that matches none covers all four.
// During the mask neither the covers nor the mark are needed, as it fills the whole panel.
void DrawExperimentOverPanel(int index, HDC dc) {
    if (!ExperimentRunning()) return;
    const experiment::Screen& screen = running->session->CurrentScreen();
    const Rect& panel = demoApp.panelRects[index];
    // Restores the fonts, colours and alignment changed below when the function ends, so the
    // panel's later painting is not affected.
    const DrawingStateSaver saved(dc);
    if (index != screen.panel) {
        Fill(dc, 0, 0, panel.Width(), panel.Height(), kCoverColour);
    } else if (screen.mask) {
        DrawMask(dc, panel.Width(), panel.Height());
    } else {
        CoverTheGiveaways(dc, index, screen);
        if (screen.bug) DrawBug(dc, index, screen.bugValue);
    }
}

// PaintCentre calls this last, so the cover hides the labels, limits, logo and titles painted
// before it.
void DrawExperimentOverCentre(HDC dc) {
    if (!ExperimentRunning()) return;
    const experiment::Screen& screen = running->session->CurrentScreen();
    const DrawingStateSaver saved(dc);
    const Rect& c = demoApp.centreRect;
    Fill(dc, c.left, 0, c.right, demoApp.clientHeight, kCoverColour);
    // The button strip between the halves.
    Fill(dc, 0, demoApp.panelRects[0].bottom, demoApp.clientWidth, demoApp.panelRects[1].top, kCoverColour);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kCentreText);
    SelectObject(dc, demoApp.titleFont);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    const int x = (c.left + c.right) / 2;
    int y = 200;
    for (const std::string& line : screen.lines) {
        TextOutA(dc, x, y, line.c_str(), int(line.size()));
        y += kLineHeight;
        // Selected after the first line, so that line alone has the title font. Lines stand at
        // 200, 220, 240 and so on; an empty one still takes its 20 rows.
        SelectObject(dc, demoApp.labelFont);
    }
}

// These keep answering after the session has ended, until the experiment is stopped or discarded;
// then the texts are empty and the failure flag is false.
std::string ExperimentLogPath() { return running ? running->log.Path() : std::string(); }
std::string ExperimentLogText() { return running ? running->log.Text() : std::string(); }
bool ExperimentLogFailed() { return running && running->log.Failed(); }

// With `close` false the main window stays open after the session, and the handler is the caller's
// sign that it is over.
void SetExperimentEndHandler(void (*handler)(), bool close) {
    endHandler = handler;
    closeAtEnd = close;
}

void SetExperimentRowHandler(void (*handler)(const std::string& row)) { rowHandler = handler; }

void SetExperimentText(const std::vector<std::string>& notice, const std::string& closeHint, bool resumable) {
    if (!running) return;
    // Starts from the stored text so that the scores setting from PrepareExperiment is kept. The
    // result is stored again for the next change, and without a prepared experiment the call has
    // no effect.
    experiment::SessionText text = running->text;
    text.notice = notice;
    text.closeHint = closeHint;
    text.resumable = resumable;
    running->text = text;
    running->session->SetText(text);
}

std::string ExperimentRescuePath() { return running ? running->log.RescuePath() : std::string(); }
std::string ExperimentLogFailure() { return running ? running->log.Failure() : std::string(); }

// Drops the experiment and removes its file if no trial was logged. It leaves the timer and the
// hidden controls alone, which StopExperiment puts right.
void DiscardExperiment() {
    if (!running) return;
    // The path and the count are read while the objects exist, and the log is destroyed before its
    // file is removed by name.
    const std::string path = running->log.Path();
    const bool empty = running->session->TrialsLogged() == 0;
    running.reset();
    if (empty && !path.empty()) std::remove(path.c_str());
}

void StopExperiment() {
    // At shutdown the window may already be gone, and then there is no timer to stop and no
    // control to show. The experiment is released in either case, and its log file is left on
    // disk.
    if (running && IsWindow(demoApp.mainWindow)) {
        KillTimer(demoApp.mainWindow, kExperimentTimerId);
        ShowCentreControls();
    }
    running.reset();
}
