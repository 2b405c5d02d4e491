#pragma once
// A reading experiment on the two tape designs: the session plan, the trial state machine
// and the per-trial log. The room knows no window: it tells a Stage what to show and takes
// keys and ticks with their event times. Standard library only (tests/layering checks it).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace files {
class LineWriter;
}

namespace experiment {

// The comparison tasks run on both designs with the same stimuli; far targets, which only the
// compressed tapes can show, run on that design alone and are reported apart.
enum class Task { Reading, Trend, Target, Check, Band, FarTarget };
enum class Design { Compressed, Conventional };  // the top half, the bottom half
enum class Quantity { Airspeed, Altitude };

const char* Name(Task task);
const char* Name(Design design);
const char* Name(Quantity quantity);

// The order of designs over the session's four blocks, A-B-B-A: a practice effect that grows
// evenly over the session falls on both designs alike.
using DesignOrder = std::array<Design, 4>;
DesignOrder OrderStartingWith(Design first);
// Over participants the first design alternates: odd numbers start compressed, even ones
// conventional.
Design FirstDesignOf(int participantNumber);
std::string OrderText(const DesignOrder& order);  // "compressed,conventional,conventional,compressed"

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
    double rate = 0;       // per second (trend trials): knots, or feet
    double threshold = 0;  // check trials: the question's value; band trials: the nearer edge
    double bandLow = 0, bandHigh = 0;  // band trials: the green band
    // The answer a right response gives: the value read, the target's value, +1 rising,
    // -1 falling, 1 yes, 0 no.
    double Expected() const;
    std::string Question() const;  // what the screen asks, e.g. "Above 18 000 ft?"
    bool Typed() const { return task == Task::Reading || task == Task::Target || task == Task::FarTarget; }
    bool Marked() const { return task == Task::Target || task == Task::FarTarget; }
};

// The kinds of comparison trial: the five tasks on airspeed, all but the band on altitude.
constexpr int kComparisonKinds = 9;
// A unit of the plan: four blocks of kComparisonKinds trials each and four far targets.
constexpr int kPlanUnit = 4 * kComparisonKinds + 4;
constexpr int kMaxTrials = 960;

// Whether a target mark at `target` lies on the tape of `design` showing `value`.
using OnTape = std::function<bool(Design design, Quantity quantity, double value, double target)>;

// Defaults: 80 trials: four blocks in the order's designs, each with every comparison kind
// twice, the two blocks of a design showing between them every comparison stimulus once; then
// 8 far targets on the compressed tapes. Practice trials have stimuli of their own.
struct PlanOptions {
    uint32_t seed = 1;
    int trials = 2 * kPlanUnit;  // rounded up to a multiple of kPlanUnit
    int practice = 6;
    Design first = Design::Compressed;
    double bandLow = 120, bandHigh = 500;  // the airspeed tapes' green band
    OnTape onTape;  // none: every target counts as shown
};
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
    std::string typed;     // the digits on the screen when the trial ended
    bool correct = false;
    bool hasError = false;  // reading and target trials with an answer
    double error = 0;       // response - expected
    bool gross = false;
    const char* errorClass = "";  // see ClassOfError
    long long firstKeyMs = -1;  // from the onset to the first key the task takes; -1 without one
    long long answerMs = -1;
    long long shownMs = -1;     // how long the stimulus was on the screen
    bool timedOut = false;
};
Outcome Score(const Trial& trial, const std::string& response);
// "correct" within half a tick interval; "small" below a label interval; "label" one or two
// label intervals off (10 or 20 kt, 100 or 200 ft); "digit" a higher digit off (100..900 kt,
// 1 000..9 000 ft, 10 000..90 000 ft); "other" the rest.
const char* ClassOfError(Quantity quantity, double error);

struct SessionInfo {
    std::string session;
    std::string participant;
    uint32_t seed = 0;
    std::string version;
    int participantNumber = 0;  // 0: none given
    std::string designOrder;
};

// The CSV log: a header, then one row a trial, each written whole as the trial ends. An
// existing file is never overwritten. Every row is also kept in memory (the browser offers it
// as a file). When a write is refused the rows so far go to a rescue file beside the log or
// in the temporary folder, tried again at every row until one takes them all.
class Log {
public:
    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    // False, with the system's reason, when the file cannot be created. An empty path keeps
    // the log in memory only. `earlier` are rows of a session resumed, written first.
    bool Open(const std::string& path, std::string* error, const std::string& earlier = "");
    void Write(const SessionInfo& info, const Trial& trial, int exposureMs, const Outcome& outcome);
    const std::string& Text() const { return text_; }
    const std::string& Path() const { return path_; }
    bool Failed() const { return !failure_.empty(); }
    const std::string& Failure() const { return failure_; }  // the first refusal's reason
    const std::string& RescuePath() const { return rescuePath_; }  // empty until rows are safe there
    // The last row written (the browser keeps each in the page's storage).
    const std::string& LastRow() const { return lastRow_; }
    static const char* Header();

private:
    void Append(const std::string& line);
    void Rescue();
    std::unique_ptr<files::LineWriter> writer_;
    std::string path_;
    std::string text_;
    std::string lastRow_;
    std::string failure_;
    std::string rescuePath_;
    int rescueTries_ = 0;
};

// A log read back to resume its session: the fields of its first row and the trial numbers it
// holds. False, with the reason, for a file that is not such a log.
struct Resumed {
    SessionInfo info;
    std::string rows;          // every row, without the header
    std::vector<int> trials;   // the numbers logged
    std::vector<std::string> stimuli;  // each row's StimulusText
};
// A trial's task, design, quantity and value as its log row gives them, to tell whether a
// log belongs to a plan.
std::string StimulusText(const Trial& trial);
bool ReadLogToResume(const std::string& text, Resumed* resumed, std::string* error);

// What the window shows: which panel is open (the others covered), whether its readout
// digits are covered, the mask over it, the target mark, and text for the centre column.
struct Screen {
    bool running = false;       // the session owns the window
    int panel = -1;             // 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right; -1 none
    bool mask = false;          // the open panel's tape is masked
    bool coverDigits = false;   // the readout's digits (the box and its pointer stay)
    bool coverTrend = false;    // the trend bar and the vertical speed box
    bool failed = false;        // the log could not be written: the lines say so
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

// What the session shows besides the plan.
struct SessionText {
    bool scores = false;  // the participant's figures on the end screen
    std::string closeHint = "Press Enter to close.";
    bool resumable = true;  // a session ended early says it can be resumed from its log
    std::vector<std::string> notice;  // more lines for the first instruction page
};

// The trial state machine: instruction pages, then for each trial a gap, the exposure, the
// mask until the answer or the timeout (a practice trial then says how it went), and an end
// screen. Escape asks before it ends the session; a trial it interrupts starts again.
class Session {
public:
    Session(std::vector<Trial> plan, Timing timing, SessionInfo info, Log& log, Stage& stage);
    // Trials already logged (a session resumed) are skipped.
    void Skip(const std::vector<int>& numbers);
    void Start(long long nowMs);
    // Every clock tick; `nowMs` is the tick's event time.
    void Tick(long long nowMs);
    // A key with its event time; `digit` is '0'..'9' for Key::Digit.
    void OnKey(Key key, char digit, long long nowMs);
    void SetText(SessionText text) { text_ = std::move(text); }
    const Screen& CurrentScreen() const { return screen_; }
    bool Running() const { return phase_ != Phase::Closed; }
    bool Ended() const { return phase_ == Phase::End || phase_ == Phase::Closed; }
    bool EndedEarly() const { return endedEarly_; }
    int TrialsLogged() const { return logged_; }

private:
    enum class Phase { Instructions, Gap, Exposure, Response, Feedback, Confirm, End, Closed };
    void BeginGap(long long nowMs);
    void Next(long long nowMs);
    void BeginExposure(long long nowMs);
    void Finish(long long nowMs, bool timedOut);
    void EndSession(bool early);
    void Redraw();
    void Answer(const std::string& response, long long nowMs);
    void ComposeScreen();
    void AddFailureLines(std::vector<std::string>& lines) const;
    std::vector<std::string> FeedbackLines() const;
    double ShownValue(long long nowMs) const;
    bool TaskKey(Key key) const;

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
    long long maskAt_ = -1;
    int page_ = 0;
    Phase confirmed_ = Phase::Instructions;  // the phase Escape interrupted
    std::vector<bool> skip_;
    std::string typed_;
    double shown_ = 0;
    bool endedEarly_ = false;
    int logged_ = 0;
    std::vector<std::pair<Trial, Outcome>> results_;
    SessionText text_;
    Screen screen_;
};

// The participant's own figures for the end screen: per design, correct % and median time,
// each in lines short enough for the centre column.
std::vector<std::string> Summary(const std::vector<std::pair<Trial, Outcome>>& results);

}  // namespace experiment
