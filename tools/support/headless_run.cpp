/*
 * Runs the whole program in memory for the picture tools and films it. The HeadlessRun constructor
 * starts the host, opens a feed if the setup asks for one, creates the window, then applies
 * preset, scroll bars, first values, ticks and experiment session in that order. Record alternates
 * Picture and Advance to get its frames, and RecordWebp passes them to a WebpAnimationWriter. The
 * program's state sits in the global demoApp and in the host, so one run must end before the next
 * begins.
 */
#include "tools/support/headless_run.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "app/DemoApp.h"
#include "app/ExperimentMode.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "experiment/Experiment.h"
#include "resources/ResourceTable.h"
#include "sources/FlightFeed.h"
#include "tools/support/picture_files.h"

namespace tooling {

namespace {

// A live source that always sends the same values.
class FixedFeed : public sources::FlightFeed {
public:
    explicit FixedFeed(const float (&values)[4]) { std::copy(std::begin(values), std::end(values), values_); }
    // A value beyond the program's limits shows as the limit: "--values 250,-50,0" gives altitude
    // 0. Only vertical speed and acceleration may be negative.
    sources::FeedView Tick(uint64_t, int, const sources::FlightLimits& l) override {
        sources::FeedView view;
        view.show = true;
        view.airspeed = std::clamp(values_[0], 0.0f, l.maxAirspeed);
        view.altitude = std::clamp(values_[1], 0.0f, l.maxAltitude);
        view.verticalSpeed = std::clamp(values_[2], -l.maxVerticalSpeed, l.maxVerticalSpeed);
        view.acceleration = std::clamp(values_[3], -l.maxAcceleration, l.maxAcceleration);
        return view;
    }
    void Resume(uint64_t) override {}
    std::string Describe() const override { return "fixed values"; }
    long Malformed() const override { return 0; }

private:
    float values_[4];
};

}  // namespace

HeadlessRun::HeadlessRun(const RunSetup& setup) {
    gdi::SetDeviceScale(int(setup.scale));
    host::StartHeadless();
    demoApp = DemoApp();  // a fresh application object for each run in one process
    if (!setup.replay.empty()) {
        sources::FeedOptions options;
        options.kind = sources::FeedOptions::Kind::Replay;
        options.file = setup.replay;
        // On failure the constructor returns with started_ false and the reason in problem_. The
        // object is complete, so the destructor still stops the host and resets the scale.
        feed_ = sources::OpenFeed(options, &problem_);
        if (!feed_)
            return;
    } else if (setup.fixedValues) {
        feed_ = std::make_unique<FixedFeed>(setup.values);
    }
    // demoApp only borrows the feed, which feed_ owns; it is null when the setup names no source.
    // Setting it before demoApp is replaced above would lose it.
    demoApp.feed = feed_.get();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    if (!StartApplication(instance, SW_SHOWNORMAL))
        return;
    started_ = true;
    headless::Pump();

    const HWND main = demoApp.mainWindow;
    // SendMessageA returns once the press is handled, so the scroll positions below are applied on
    // top of the preset's.
    if (setup.preset == Preset::Reset || setup.preset == Preset::Stress) {
        const int button = setup.preset == Preset::Reset ? kResetButtonId : kStressButtonId;
        SendMessageA(main, WM_COMMAND, MAKEWPARAM(button, 0), 0);
    }
    // The scroll array and demoApp.scrollBars must keep the same order. The position travels in
    // the 16-bit high word, ample for 0..200.
    for (int i = 0; i < kScrollBarCount; ++i) {
        if (setup.scroll[i] != kLeaveAlone)
            SendMessageA(main, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, setup.scroll[i]),
                         LPARAM(demoApp.scrollBars[i].value));
    }
    if (setup.fixedValues) {
        // The first tick's picture at once, without waiting for the tick.
        const sources::FeedView view = feed_->Tick(0, demoApp.flight.tickInterval,
            {demoApp.flight.maxAirspeed, demoApp.flight.maxAcceleration, demoApp.flight.maxAltitude,
             demoApp.flight.maxVerticalSpeed});
        demoApp.flightLost = view.lost;
        demoApp.ShowLostValues();
        // The order differs from RunSetup::values: acceleration comes second here, not last.
        demoApp.ShowFlightValues(view.airspeed, view.acceleration, view.altitude, view.verticalSpeed);
    }
    headless::Pump();
    Advance(setup.ticks);
    if (setup.experimentTrial > 0) StartSession(setup.experimentTrial);
}

void HeadlessRun::StartSession(long trial) {
    ExperimentOptions options;
    options.enabled = true;
    options.participant = "guide";
    options.output = "-";
    options.seed = kGuideSeed;
    options.seedGiven = true;
    if (!PrepareExperiment(options, 0, nullptr)) return;
    headless::SetPumpFilter([](MSG* msg) { return ExperimentTakesMessage(msg); });
    BeginExperiment();
    const HWND main = demoApp.mainWindow;
    headless::Key(main, VK_RETURN, 0, '\r');
    // Made from the session's own seed and trial count, so that the loop knows each trial's task
    // and thus which keys to send.
    const std::vector<experiment::Trial> plan = experiment::MakePlan({kGuideSeed, options.trials, 4});
    const experiment::Timing timing;
    for (long k = 1; k <= trial && k <= long(plan.size()); ++k) {
        headless::Run(timing.gap + 40);  // the onset comes at the first tick after the gap
        // For trial 3, two trials are answered and the loop stops here with the third still open.
        if (k == trial) break;
        switch (plan[size_t(k - 1)].task) {
            case experiment::Task::Trend: headless::Key(main, VK_UP); break;
            case experiment::Task::Check: headless::Key(main, 'Y', 0, 'y'); break;
            default:
                headless::Key(main, '1', 0, '1');
                headless::Key(main, VK_RETURN, 0, '\r');
        }
    }
    headless::Pump();
}

// The window's closing messages are pumped while the host still runs, and demoApp.feed is cleared
// before feed_ frees the feed after this body. A failed start comes through here too, hence the
// IsWindow test.
HeadlessRun::~HeadlessRun() {
    StopExperiment();
    headless::SetPumpFilter(nullptr);
    if (IsWindow(demoApp.mainWindow)) {
        DestroyWindow(demoApp.mainWindow);
        headless::Pump();
    }
    demoApp.feed = nullptr;
    host::Stop();
    gdi::SetDeviceScale(1);
}

void HeadlessRun::Advance(long ticks) {
    for (long tick = 0; tick < ticks; ++tick)
        headless::Run(demoApp.flight.tickInterval);
    headless::Pump();
}

// This is a reference into the host's framebuffer, not a copy, so use it while the run exists.
const Surface& HeadlessRun::Picture() const { return headless::Framebuffer(demoApp.mainWindow); }

bool Record(const Recording& recording, const FrameSink& sink, std::string* problem) {
    HeadlessRun run(recording.setup);
    if (!run.Started()) {
        if (problem)
            *problem = run.Problem();
        return false;
    }
    // Read after the run is built, because its constructor replaces demoApp. At 5 ticks a frame
    // and 20 ms a tick, each frame lasts 100 ms.
    const int durationMs = int(recording.ticksPerFrame) * demoApp.flight.tickInterval;
    for (long frame = 0; frame < recording.frames; ++frame) {
        // Frame 0 is the setup's own state, so 3 frames of 5 ticks show it after 0, 5 and 10
        // ticks.
        if (frame > 0)
            run.Advance(recording.ticksPerFrame);
        if (!sink(run.Picture(), durationMs))
            return false;
    }
    return true;
}

std::string RecordWebp(const Recording& recording, const char* path) {
    WebpAnimationWriter writer;
    std::string problem;
    const bool recorded = Record(recording, [&writer](const Surface& frame, int durationMs) {
        return writer.Add(frame, durationMs);
    }, &problem);
    // Text in problem means the feed did not open; no text here or in the writer means the window
    // failed; otherwise the writer has the reason. Finish runs only after a complete recording, so
    // a broken one writes no file.
    if (!recorded && !problem.empty())
        return problem;
    if (!recorded && writer.Problem().empty())
        return "the main window could not be created";
    if (!recorded || !writer.Finish(path))
        return writer.Problem();
    return {};
}

}  // namespace tooling
