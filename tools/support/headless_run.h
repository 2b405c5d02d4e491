#pragma once
#include <cstdint>
// One run of the whole program in the headless host, driven as the tools need it: start-up,
// a preset pressed as its button would be, scroll bars set to thumb positions, clock ticks.
// The snapshot, animation and documentation tools all take their pictures this way.
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi.h"

namespace sources {
class FlightFeed;
}

namespace tooling {

constexpr int kScrollBarCount = 4;
constexpr int kLeaveAlone = -1;  // a scroll bar left where the preset put it

enum class Preset { Unset, None, Reset, Stress };  // Unset: no --preset given (runs as None)

struct RunSetup {
    Preset preset = Preset::Unset;  // None keeps the start-up state (clock stopped)
    int scroll[kScrollBarCount] = {kLeaveAlone, kLeaveAlone, kLeaveAlone, kLeaveAlone};  // ACC, AIR, VS, ALT
    long ticks = 0;  // clock ticks of 20 ms before the first picture
    long scale = 1;  // device pixels per pixel
    // Shown as a live source would show them (clock running, no flags), tick after tick.
    bool fixedValues = false;
    float values[4] = {0, 0, 0, 0};  // airspeed kt, altitude ft, vertical speed ft/min, acceleration kt/s
    std::string replay;              // a recording played as --replay plays it
    double at = -1;                  // the replay from this many seconds after its first line (-1: its start)
    // Above 0: a reading-experiment session (seed kGuideSeed) brought to the first tick of
    // that trial's stimulus, the earlier trials answered.
    long experimentTrial = 0;
};
constexpr uint32_t kGuideSeed = 9;

class HeadlessRun {
public:
    // Starts the program and brings it to the setup's state; Started() says whether it could.
    explicit HeadlessRun(const RunSetup& setup);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    bool Started() const { return started_; }
    // Why the run could not start, when it was not the window (a recording that cannot be read).
    const std::string& Problem() const { return problem_; }
    // Runs the clock for that many ticks of its own period.
    void Advance(long ticks);
    // The window's client area as the program last drew it.
    const Surface& Picture() const;

private:
    void StartSession(long trial);
    bool started_ = false;
    std::string problem_;
    std::unique_ptr<sources::FlightFeed> feed_;
};

// A run filmed: the picture after the setup's ticks, then after every ticksPerFrame more,
// each frame shown for as long as its ticks take.
struct Recording {
    RunSetup setup;
    long frames = 1;
    long ticksPerFrame = 1;
};
// Hands each frame to the sink as it is drawn; false when the program cannot start (with
// *problem set when it knows why) or the sink returns false.
using FrameSink = std::function<bool(const Surface& frame, int durationMs)>;
bool Record(const Recording& recording, const FrameSink& sink, std::string* problem = nullptr);
// Records into a lossless animated WebP file; empty on success, otherwise what went wrong.
std::string RecordWebp(const Recording& recording, const char* path);

}  // namespace tooling
