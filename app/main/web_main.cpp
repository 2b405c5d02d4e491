// The browser build's entry point: starts the web host, registers the program's resources and
// runs WinMain. The page may ask for a picture that can be compared with the snapshot tool
// (app/main/web_options.h): that preset is pressed as the snapshot tool does and N clock ticks
// run at once on a virtual clock that then stands still. A query that cannot be used is said
// on the page, and the start-up state is shown instead. ?live follows the server's live flight
// (app/main/web_live.h). ?experiment (with seed, trials, participant, exposure) runs a
// reading-experiment session, whose log the page offers to save. ?replay=NAME (with
// at=SECONDS) replays one of the site's samples from that moment.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DemoApp.h"
#include "app/ExperimentMode.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "app/main/web_live.h"
#include "app/main/web_options.h"
#include "platform/host.h"
#include "platform/hosts/web/web_host.h"
#include "platform/resources.h"
#include "resources/ResourceTable.h"
#include "sources/FlightFeed.h"

namespace {

// Dispatches what start-up left queued (its paints), as the snapshot tool does before a preset.
void DispatchPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The three values a pilot reads, as the tapes' readouts show them, in words a screen reader says.
std::string SpokenValues() {
    const FlightState& f = demoApp.flight;
    const long climb = std::lround(f.verticalSpeed);
    char text[160];
    std::snprintf(text, sizeof text, "Airspeed %ld knots, altitude %ld feet, %s", std::lround(f.airspeed),
                  std::lround(f.altitude), climb == 0 ? "level" : climb > 0 ? "climbing " : "descending ");
    std::string spoken = text;
    if (climb != 0) spoken += std::to_string(std::labs(climb)) + " feet per minute";
    return spoken + ".";
}

void AnnouncePreset(int button) {
    host::AnnounceOnWeb(std::string(button == kResetButtonId ? "Reset" : "Stress") + " loaded. " + SpokenValues());
}

int PresetButton(WebPreset preset) {
    switch (preset) {
        case WebPreset::Reset: return kResetButtonId;
        case WebPreset::Stress: return kStressButtonId;
        default: return 0;
    }
}

// The recording the page plays: one the person picked or dropped, or a sample.
std::unique_ptr<sources::FlightFeed> pageReplay;
// The sample the address asks for (?replay=NAME&at=SECONDS): its first play starts at that moment.
std::string querySample;
double queryAt = 0;

// Asks the page for one of the site's samples; it fetches it and hands it to orvale_replay,
// or says on the page that the site has none of that name.
EM_JS(void, orvale_page_play_sample, (const char* name), {
    if (window.orvalePlaySample) window.orvalePlaySample(UTF8ToString(name));
});

// Offers the log to save as a file; nothing leaves the page.
EM_JS(void, orvale_offer_csv, (const char* name, const char* text), {
    var blob = new Blob([UTF8ToString(text)], {type: 'text/csv'});
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name).split('/').pop();
    link.id = 'orvale-experiment-log';
    document.body.appendChild(link);
    link.click();
});

// While a session runs the page keeps its log in the browser's storage, row by row, asks
// before it is left, and neither F2 nor "Say the values" speaks a value.
EM_JS(void, orvale_experiment_page, (int running), {
    var button = document.getElementById('orvale-read');
    if (button) button.disabled = !!running;
    window.onbeforeunload = running ? function(e) { e.preventDefault(); e.returnValue = ""; return ""; } : null;
});

EM_JS(void, orvale_keep_log, (const char* name, const char* text), {
    try {
        localStorage.setItem('orvale-experiment:' + UTF8ToString(name).split('/').pop(), UTF8ToString(text));
    } catch (e) {
        console.warn('orvale: the browser keeps no copy of the log: ' + e);
    }
});

// Logs an earlier visit kept (a tab closed or reloaded during a session) are offered to save.
EM_JS(void, orvale_offer_kept_logs, (), {
    var notice = document.getElementById('orvale-notice');
    if (!notice) return;
    var names = [];
    try {
        for (var i = 0; i < localStorage.length; ++i)
            if (localStorage.key(i).indexOf('orvale-experiment:') === 0) names.push(localStorage.key(i));
    } catch (e) {
        return;
    }
    if (!names.length) return;
    notice.hidden = false;
    notice.append('This browser keeps the logs of earlier sessions: ');
    names.forEach(function(key) {
        var link = document.createElement('a');
        var name = key.slice('orvale-experiment:'.length);
        link.href = URL.createObjectURL(new Blob([localStorage.getItem(key)], {type: 'text/csv'}));
        link.download = name;
        link.textContent = name;
        link.className = 'orvale-kept-log';
        notice.append(link, ' ');
    });
});

std::string ShownLogName() { return ExperimentLogPath().empty() ? "orvale-experiment.csv" : ExperimentLogPath(); }

void KeepRow(const std::string&) { orvale_keep_log(ShownLogName().c_str(), ExperimentLogText().c_str()); }

void OfferLog() {
    orvale_offer_csv(ShownLogName().c_str(), ExperimentLogText().c_str());
    orvale_experiment_page(0);
    host::SetWebReadout(SpokenValues);
}

// The experiment the query asks for, judged by the program's own command-line parser.
// False, with the reason, for bad experiment options.
bool ExperimentFromQuery(const WebOptions& web, ExperimentOptions* options, std::string* error) {
    if (web.experimentArguments.empty()) return true;
    std::vector<std::string> args{"orvale"};
    args.insert(args.end(), web.experimentArguments.begin(), web.experimentArguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const CommandLine line = ParseCommandLine(int(args.size()), argv.data());
    if (line.action != CommandLine::Action::Run) {
        *error = line.action == CommandLine::Action::Fail ? line.error : "orvale: bad experiment options";
        return false;
    }
    *options = line.experiment;
    return true;
}

}  // namespace

// The page hands over a recording's bytes (nothing leaves the page): it replaces the one
// playing and plays from its first line. 0 when it plays; otherwise the page says why not.
extern "C" EMSCRIPTEN_KEEPALIVE int orvale_replay(const char* name, int nameSize, const char* bytes, int size) {
    if (!name || !bytes || nameSize < 0 || size < 0) return 1;
    const std::string shown = Printable(std::string(name, size_t(nameSize)).substr(0, 80));
    std::string error;
    auto feed = sources::OpenReplay(shown, std::string_view(bytes, size_t(size)), sources::Reading::FlightModel, &error);
    if (!feed) {
        host::ShowWebNotice("The recording was not played: " + Printable(error) + ".");
        return 1;
    }
    host::ShowWebNotice("");
    if (!querySample.empty() && shown == querySample) {
        feed->Seek(queryAt);
        querySample.clear();
    }
    pageReplay = std::move(feed);
    demoApp.feed = pageReplay.get();
    demoApp.StartFeed();
    return 0;
}

// For the page's tests: the clock moves the airspeed by acceleration x 20 ms a tick.
extern "C" EMSCRIPTEN_KEEPALIVE double orvale_airspeed() { return demoApp.flight.airspeed; }
extern "C" EMSCRIPTEN_KEEPALIVE double orvale_acceleration() { return demoApp.flight.acceleration; }

int main(int argc, char** argv) {
    WebOptions options;
    std::string problem;
    if (!ParseWebOptions(argc, argv, &options, &problem)) {
        std::fprintf(stderr, "orvale: %s. %s\n", problem.c_str(), kWebOptionsAccepted);
        host::ShowWebNotice("This address's query was not used: " + problem + ". " + kWebOptionsAccepted +
                            " Here is the start-up state instead.");
    }
    ExperimentOptions experiment;
    if (!ExperimentFromQuery(options, &experiment, &problem) ||
        (experiment.enabled && !PrepareExperiment(experiment, std::time(nullptr), &problem))) {
        std::fprintf(stderr, "%s\n", Printable(problem).c_str());
        host::ShowWebNotice("The experiment could not start: " + Printable(problem) + ".");
        return 2;
    }
    host::StartWeb(options.comparable ? options.ticks : host::kRealTimeClock);
    host::SetWebReadout(SpokenValues);
    demoApp.onPresetLoaded = AnnouncePreset;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    if (options.live) demoApp.feed = StartLiveFeed();
    if (!StartApplication(instance, SW_SHOWNORMAL)) {
        std::fprintf(stderr, "orvale: cannot create the main window\n");
        return 1;
    }
    if (const int button = PresetButton(options.preset)) {
        DispatchPending();
        SendMessageA(demoApp.mainWindow, WM_COMMAND, MAKEWPARAM(button, 0), 0);
    }
    orvale_offer_kept_logs();
    if (!options.replay.empty()) {
        querySample = options.replay;
        queryAt = options.at;
        orvale_page_play_sample(options.replay.c_str());
    }
    if (experiment.enabled) {
        SetExperimentEndHandler(OfferLog, false);
        SetExperimentRowHandler(KeepRow);
        SetExperimentText({"Nothing is sent anywhere: at the end", "the log is offered as a file to save;",
                           "this browser keeps a copy till then.", ""},
                          "You may close this page.", false);
        host::SetWebReadout(nullptr);
        orvale_experiment_page(1);
        BeginExperiment();
    }
    const int exitCode = RunMessageLoop(instance);
    host::Stop();
    return exitCode;
}
