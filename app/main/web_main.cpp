// The browser build's entry point: starts the web host, registers the program's resources and
// runs WinMain. The page may ask for a picture that can be compared with the snapshot tool:
//   --preset none|reset|stress [--ticks N]
// presses that preset as the snapshot tool does and runs N clock ticks at once on a virtual
// clock that then stands still. The query string ?experiment (with seed, trials, participant,
// exposure) runs a reading-experiment session, whose log the page offers to save at its end.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DemoApp.h"
#include "app/ExperimentMode.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "resources/ResourceTable.h"

namespace {

constexpr long kMaxTicks = 1000000;

struct Options {
    bool comparable = false;
    int presetButton = 0;  // 0: the start-up state
    long ticks = 0;
};

bool Parse(int argc, char** argv, Options* options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1];
        options->comparable = true;
        if (std::strcmp(argv[i], "--preset") == 0) {
            if (std::strcmp(value, "reset") == 0) options->presetButton = kResetButtonId;
            else if (std::strcmp(value, "stress") == 0) options->presetButton = kStressButtonId;
            else if (std::strcmp(value, "none") != 0) return false;
        } else if (std::strcmp(argv[i], "--ticks") == 0) {
            char* end = nullptr;
            options->ticks = std::strtol(value, &end, 10);
            if (end == value || *end || options->ticks < 0 || options->ticks > kMaxTicks) return false;
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

// Dispatches what start-up left queued (its paints), as the snapshot tool does before a preset.
void DispatchPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The page's query string, e.g. "?experiment&seed=7", at most kMaxQuery bytes.
constexpr int kMaxQuery = 512;
EM_JS(int, orvale_query, (char* buffer, int size), {
    var query = location.search.substring(1);
    if (lengthBytesUTF8(query) + 1 > size) return -1;
    stringToUTF8(query, buffer, size);
    return 0;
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

void OfferLog() { orvale_offer_csv(ExperimentLogPath().c_str(), ExperimentLogText().c_str()); }

// ?experiment with seed, trials, participant and exposure, read as the desktop's options.
// False, with the reason, for a query that is too long or whose options are bad.
bool ExperimentFromQuery(ExperimentOptions* options, std::string* error) {
    char query[kMaxQuery];
    if (orvale_query(query, kMaxQuery) != 0) {
        *error = "orvale: the page's query is too long";
        return false;
    }
    std::vector<std::string> args{"orvale"};
    bool wanted = false;
    for (char* part = std::strtok(query, "&"); part; part = std::strtok(nullptr, "&")) {
        char* equals = std::strchr(part, '=');
        if (equals) *equals = '\0';
        const std::string key = part;
        if (key == "experiment") {
            wanted = true;
            args.push_back("--experiment");
        } else if (equals && (key == "seed" || key == "trials" || key == "participant" || key == "exposure")) {
            args.push_back("--" + key);
            args.push_back(equals + 1);
        }
    }
    if (!wanted) return true;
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

// For the page's tests: the clock moves the airspeed by acceleration x 20 ms a tick.
extern "C" EMSCRIPTEN_KEEPALIVE double orvale_airspeed() { return demoApp.flight.airspeed; }
extern "C" EMSCRIPTEN_KEEPALIVE double orvale_acceleration() { return demoApp.flight.acceleration; }

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fprintf(stderr, "orvale: usage: --preset none|reset|stress [--ticks N]\n");
        return 2;
    }
    ExperimentOptions experiment;
    std::string problem;
    if (!ExperimentFromQuery(&experiment, &problem)) {
        std::fprintf(stderr, "%s\n", Printable(problem).c_str());
        return 2;
    }
    if (experiment.enabled && !PrepareExperiment(experiment, std::time(nullptr), &problem)) {
        std::fprintf(stderr, "%s\n", Printable("orvale: " + problem).c_str());
        return 2;
    }
    host::StartWeb(options.comparable ? options.ticks : host::kRealTimeClock);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    if (!StartApplication(instance, SW_SHOWNORMAL)) {
        std::fprintf(stderr, "orvale: cannot create the main window\n");
        return 1;
    }
    if (options.presetButton) {
        DispatchPending();
        SendMessageA(demoApp.mainWindow, WM_COMMAND, MAKEWPARAM(options.presetButton, 0), 0);
    }
    if (experiment.enabled) {
        SetExperimentEndHandler(OfferLog, false);
        AddExperimentNotice("Nothing is sent anywhere: at the end");
        AddExperimentNotice("the log is offered as a file to save.");
        AddExperimentNotice("");
        BeginExperiment();
    }
    const int exitCode = RunMessageLoop(instance);
    host::Stop();
    return exitCode;
}
