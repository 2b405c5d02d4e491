// Reads the command line, starts the SDL host at the chosen scale, registers the program's
// resources and runs WinMain.
#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/DemoApp.h"
#include "app/ExperimentMode.h"
#include "app/WinMain.h"
#include "files/LineWriter.h"
#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "resources/ResourceTable.h"
#include "sources/FlightFeed.h"
#include "sources/Recorder.h"

namespace {

// SIGINT and SIGTERM end the message loop as closing the window does, so the program ends in
// order: the recording closed after its last whole line, the malformed count said. The exit
// code is the shell's for the signal.
void EndInOrder(int signal) { PostQuitMessageFromSignal(128 + signal); }

void CatchEndSignals() {
    struct sigaction action {};
    action.sa_handler = EndInOrder;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);  // no SA_RESTART: the signal ends the wait for input
    sigaction(SIGTERM, &action, nullptr);
}

// Which threads may take the two signals: only the one that waits for input wakes for them.
void MaskEndSignals(int how) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(how, &set, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help: return PrintToStdout("orvale", UsageText());
        case CommandLine::Action::Version: return PrintToStdout("orvale", VersionText());
        case CommandLine::Action::Fail: std::fprintf(stderr, "%s\n", line.error.c_str()); return kExitUsage;
        case CommandLine::Action::Run: break;
    }
    // A display or a flight-data socket whose peer went away must fail a write with EPIPE,
    // which the program reports, instead of killing it silently.
    std::signal(SIGPIPE, SIG_IGN);
    files::IgnoreFileSizeSignal();
    CatchEndSignals();
    // The sources are opened before the window, so a port in use or a missing file ends the
    // program at once.
    std::string problem;
    std::unique_ptr<sources::FlightFeed> feed = sources::OpenFeed(line.feed, &problem);
    sources::Recorder recorder;
    if ((!feed && !problem.empty()) || (!line.record.empty() && !recorder.Open(line.record, &problem))) {
        std::fprintf(stderr, "%s\n", Printable("orvale: " + problem).c_str());
        return kExitUsage;
    }
    if (line.experiment.enabled && !PrepareExperiment(line.experiment, std::time(nullptr), &problem)) {
        std::fprintf(stderr, "%s\n", Printable("orvale: " + problem).c_str());
        return kExitUsage;
    }
    demoApp.feed = feed.get();
    if (!line.record.empty()) demoApp.recorder = &recorder;

    gdi::SetDeviceScale(ChooseScale(line, std::getenv("GDK_SCALE")));
    std::string reason;
    MaskEndSignals(SIG_BLOCK);  // the threads SDL starts keep them blocked
    const bool started = host::StartSdl(&reason);
    MaskEndSignals(SIG_UNBLOCK);
    if (!started) {
        DiscardExperiment();
        std::fprintf(stderr, "%s\n", Printable("orvale: cannot open a window: " + reason).c_str());
        return 1;
    }
    if (line.scale == 0 && !std::getenv("GDK_SCALE")) gdi::SetDeviceScale(host::SdlDisplayScale());
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    int exitCode = line.experiment.enabled ? RunExperiment(instance)
                                           : WinMain(instance, nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
    host::Stop();
    if (line.experiment.enabled) {
        std::fprintf(stderr, "%s\n", Printable("orvale: the experiment's log is " + ExperimentLogPath()).c_str());
        if (ExperimentLogFailed() && exitCode == 0) exitCode = 1;
        StopExperiment();
    }
    if (feed && feed->Malformed() > 0)
        std::fprintf(stderr, "orvale: %ld malformed lines or packets from %s were dropped\n", feed->Malformed(),
                     Printable(feed->Describe()).c_str());
    recorder.Close();
    if (recorder.Failed() && exitCode == 0) exitCode = 1;
    return exitCode;
}
