#pragma once
// A reading experiment on the two tape designs: the session plan, the trial state machine
// and the per-trial log. The room knows no window: it tells a Stage what to show and takes
// keys and ticks with their event times. Standard library only (tests/layering checks it).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace experiment {

enum class Task { Reading, Trend, Target, Check };
enum class Design { Compressed, Conventional };  // the top half, the bottom half
enum class Quantity { Airspeed, Altitude };

const char* Name(Task task);
const char* Name(Design design);
const char* Name(Quantity quantity);

// What counts as a right answer or a gross error, the same for both designs: half the
// conventional tape's tick interval, and its label interval.
struct Scale {
    double minimum, maximum;  // the values stimuli are drawn from
    double tickInterval, labelInterval;
    double linearHalfWidth;  // the compressed tape's linear zone either side of the value
};
const Scale& ScaleOf(Quantity quantity);

struct Trial {
    int number = 0;  // 1.. over the whole session, practice first
    int block = 0;   // 0 for practice
    bool practice = false;
    Task task = Task::Reading;
    Design design = Design::Compressed;
    Quantity quantity = Quantity::Airspeed;
    double value = 0;           // the still value, or the start of a trend
    double target = 0;          // the target mark's value, or the check question's threshold
    double targetDistance = 0;  // target - value (target trials)
    bool inCompressedZone = false;
    double rate = 0;  // per second (trend trials): knots, or feet
    // The answer a right response gives: the value read, the target's value, +1 rising,
    // -1 falling, 1 yes, 0 no.
    double Expected() const;
    std::string Question() const;  // what the screen asks, e.g. "Above 18 000 ft?"
};

// Defaults: 96 trials (12 blocks of 8, one of each task and quantity per block, the designs
// alternating by block), 4 practice trials.
struct PlanOptions {
    uint32_t seed = 1;
    int trials = 96;  // rounded up to whole pairs of blocks
    int practice = 4;
};
constexpr int kBlockLength = 8;
constexpr int kMaxTrials = 960;
std::vector<Trial> MakePlan(const PlanOptions& options);

// Timing, in milliseconds.
struct Timing {
    int exposure = 1500;  // the stimulus; 500..3000
    int gap = 700;        // blank before each stimulus (the question of a check trial shows)
    int timeout = 8000;   // from the stimulus' onset to an unanswered trial's end
};
constexpr int kMinExposure = 500;
constexpr int kMaxExposure = 3000;

// What a trial's response came to.
struct Outcome {
    std::string response;  // typed digits, "rising"/"falling", "yes"/"no"; empty when timed out
    bool correct = false;
    bool hasError = false;  // reading and target trials with an answer
    double error = 0;       // response - expected
    bool gross = false;
    long long firstKeyMs = -1;  // from the onset; -1 without a key
    long long answerMs = -1;
    bool timedOut = false;
};
Outcome Score(const Trial& trial, const std::string& response);

struct SessionInfo {
    std::string session;
    std::string participant;
    uint32_t seed = 0;
    std::string version;
};

// The CSV log: a header, then one row a trial, flushed as each is written. An existing file
// is never overwritten. Every row is also kept in memory (the browser offers it as a file).
class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    // False, with the reason, when the file exists or cannot be created. An empty path keeps
    // the log in memory only.
    bool Open(const std::string& path, std::string* error);
    void Write(const SessionInfo& info, const Trial& trial, int exposureMs, const Outcome& outcome);
    const std::string& Text() const { return text_; }
    const std::string& Path() const { return path_; }
    bool Failed() const { return failed_; }
    static const char* Header();

private:
    void Append(const std::string& line);
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string text_;
    bool failed_ = false;
};

// What the window shows: which panel is open (the others covered), whether its readout
// digits are covered, the mask over it, the target mark, and text for the centre column.
struct Screen {
    bool running = false;       // the session owns the window
    int panel = -1;             // 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right; -1 none
    bool mask = false;          // the open panel's tape is masked
    bool coverDigits = false;   // the readout's digits (the box and its pointer stay)
    bool coverTrend = false;    // the trend bar and the vertical speed box
    bool bug = false;
    double bugValue = 0;
    std::vector<std::string> lines;
};
int PanelOf(Design design, Quantity quantity);

// The window as the session drives it.
class Stage {
public:
    virtual ~Stage() = default;
    // Sets the values on the tapes and redraws the window from the session's Screen.
    virtual void Show(double airspeed, double altitude) = 0;
    // The end screen shows: every trial there will be is logged.
    virtual void Ended() {}
    // The participant has seen the end screen and dismissed it.
    virtual void Close() = 0;
};

enum class Key { Digit, Backspace, Enter, Escape, Up, Down, Yes, No, Other };

// The trial state machine: instructions, then for each trial a gap, the exposure, the mask
// until the answer or the timeout, and at the end a screen with the participant's figures.
class Session {
public:
    Session(std::vector<Trial> plan, Timing timing, SessionInfo info, Log& log, Stage& stage);
    void Start(long long nowMs);
    // Every clock tick; `nowMs` is the tick's event time.
    void Tick(long long nowMs);
    // A key with its event time; `digit` is '0'..'9' for Key::Digit.
    void OnKey(Key key, char digit, long long nowMs);
    // A line more for the instruction screen (the browser says that nothing is sent).
    void AddNotice(std::string line) { notice_.push_back(std::move(line)); }
    const Screen& CurrentScreen() const { return screen_; }
    bool Running() const { return phase_ != Phase::Closed; }
    bool Ended() const { return phase_ == Phase::End || phase_ == Phase::Closed; }
    bool EndedEarly() const { return endedEarly_; }
    int TrialsLogged() const { return logged_; }

private:
    enum class Phase { Instructions, Gap, Exposure, Response, End, Closed };
    void BeginGap(long long nowMs);
    void BeginExposure(long long nowMs);
    void Finish(long long nowMs, bool timedOut);
    void EndSession(bool early);
    void Redraw();
    void Answer(const std::string& response, long long nowMs);
    void ComposeScreen();
    double ShownValue(long long nowMs) const;

    std::vector<Trial> plan_;
    Timing timing_;
    SessionInfo info_;
    Log& log_;
    Stage& stage_;
    Phase phase_ = Phase::Instructions;
    size_t current_ = 0;
    long long phaseStart_ = 0;
    long long onset_ = 0;
    long long firstKey_ = -1;
    std::string typed_;
    double shown_ = 0;
    bool endedEarly_ = false;
    int logged_ = 0;
    std::vector<std::pair<Trial, Outcome>> results_;
    std::vector<std::string> notice_;
    Screen screen_;
};

// The participant's own figures for the end screen: per design, correct % and median time.
std::vector<std::string> Summary(const std::vector<std::pair<Trial, Outcome>>& results);

}  // namespace experiment
