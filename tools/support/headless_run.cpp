#include "tools/support/headless_run.h"

#include <cstring>

#include "app/DemoApp.h"
#include "app/ExperimentMode.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "experiment/Experiment.h"
#include "resources/ResourceTable.h"
#include "tools/support/picture_files.h"

namespace tooling {

HeadlessRun::HeadlessRun(const RunSetup& setup) {
    gdi::SetDeviceScale(int(setup.scale));
    host::StartHeadless();
    demoApp = DemoApp();  // a fresh application object for each run in one process
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    if (!StartApplication(instance, SW_SHOWNORMAL))
        return;
    started_ = true;
    headless::Pump();

    const HWND main = demoApp.mainWindow;
    if (setup.preset == Preset::Reset || setup.preset == Preset::Stress) {
        const int button = setup.preset == Preset::Reset ? kResetButtonId : kStressButtonId;
        SendMessageA(main, WM_COMMAND, MAKEWPARAM(button, 0), 0);
    }
    for (int i = 0; i < kScrollBarCount; ++i) {
        if (setup.scroll[i] != kLeaveAlone)
            SendMessageA(main, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, setup.scroll[i]),
                         LPARAM(demoApp.scrollBars[i].value));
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
    const std::vector<experiment::Trial> plan = experiment::MakePlan({kGuideSeed, options.trials, 4});
    const experiment::Timing timing;
    for (long k = 1; k <= trial && k <= long(plan.size()); ++k) {
        headless::Run(timing.gap + 40);  // the onset comes at the first tick after the gap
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

HeadlessRun::~HeadlessRun() {
    StopExperiment();
    headless::SetPumpFilter(nullptr);
    if (IsWindow(demoApp.mainWindow)) {
        DestroyWindow(demoApp.mainWindow);
        headless::Pump();
    }
    host::Stop();
    gdi::SetDeviceScale(1);
}

void HeadlessRun::Advance(long ticks) {
    for (long tick = 0; tick < ticks; ++tick)
        headless::Run(demoApp.flight.tickInterval);
    headless::Pump();
}

const Surface& HeadlessRun::Picture() const { return headless::Framebuffer(demoApp.mainWindow); }

bool Record(const Recording& recording, const FrameSink& sink) {
    HeadlessRun run(recording.setup);
    if (!run.Started())
        return false;
    const int durationMs = int(recording.ticksPerFrame) * demoApp.flight.tickInterval;
    for (long frame = 0; frame < recording.frames; ++frame) {
        if (frame > 0)
            run.Advance(recording.ticksPerFrame);
        if (!sink(run.Picture(), durationMs))
            return false;
    }
    return true;
}

std::string RecordWebp(const Recording& recording, const char* path) {
    WebpAnimationWriter writer;
    const bool recorded = Record(recording, [&writer](const Surface& frame, int durationMs) {
        return writer.Add(frame, durationMs);
    });
    if (!recorded && writer.Problem().empty())
        return "the main window could not be created";
    if (!recorded || !writer.Finish(path))
        return writer.Problem();
    return {};
}

}  // namespace tooling
