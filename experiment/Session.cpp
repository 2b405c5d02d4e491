// The trial state machine. Phases change on ticks; responses are timed from the keys' own
// event times against the onset tick's time.
#include <algorithm>
#include <cstdio>

#include "experiment/Experiment.h"

namespace experiment {

namespace {

// Runs the session from the instructions to the closed window, driven by Start, Tick and OnKey.
// Each trial goes from gap to exposure to response; Finish scores and logs it, moves to the next
// trial and begins its gap, or ends the session after the last. An answer can come during the
// exposure as well as after it. Every change of phase that alters the picture goes through Redraw,
// which composes the Screen before it calls the Stage. Times are differences between the callers'
// event times, so all of these must come from one clock.
constexpr size_t kMaxDigits = 6;

std::string Percent(int part, int whole) {
    char text[16];
    // Adding half of the divisor rounds to the nearest whole percent: 2 of 3 is 201 / 3, or 67%.
    // With no trials it gives 0% and avoids a division by zero.
    std::snprintf(text, sizeof text, "%d%%", whole > 0 ? (part * 100 + whole / 2) / whole : 0);
    return text;
}

// A long path in lines that fit the centre column, broken after a '/' where one is near.
constexpr size_t kMaxLine = 38;
std::vector<std::string> Wrapped(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (text.size() - at > kMaxLine) {
        // The search starts at the line's last place, so a line that keeps its slash still fits in
        // 38 characters. A slash in the first 19 places is passed over, as it would leave a very
        // short line, and the text is cut at 38.
        const size_t slash = text.rfind('/', at + kMaxLine - 1);
        const size_t end = slash != std::string::npos && slash >= at + kMaxLine / 2 ? slash + 1 : at + kMaxLine;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    lines.push_back(text.substr(at));
    return lines;
}

}  // namespace

// The log and the stage are held by reference and must outlive the session.
Session::Session(std::vector<Trial> plan, Timing timing, SessionInfo info, Log& log, Stage& stage)
    : plan_(std::move(plan)), timing_(timing), info_(std::move(info)), log_(log), stage_(stage) {}

void Session::Start(long long nowMs) {
    phase_ = Phase::Instructions;
    phaseStart_ = nowMs;
    Redraw();
}

double Session::ShownValue(long long nowMs) const {
    const Trial& t = plan_[current_];
    if (t.task != Task::Trend) return t.value;
    // The time is capped at the exposure, so a late tick does not carry the trend further than
    // planned: 2 kt per second over 1500 ms ends 3 kt from the start, whenever the tick comes.
    const double seconds = double(std::min<long long>(nowMs - onset_, timing_.exposure)) / 1000.0;
    return t.value + t.rate * seconds;
}

void Session::BeginGap(long long nowMs) {
    // Finish has already advanced current_, so this is where the end of the plan is noticed; an
    // empty plan ends here too.
    if (current_ >= plan_.size()) {
        EndSession(false);
        return;
    }
    phase_ = Phase::Gap;
    phaseStart_ = nowMs;
    typed_.clear();
    firstKey_ = -1;
    shown_ = plan_[current_].value;
    Redraw();
}

void Session::BeginExposure(long long nowMs) {
    phase_ = Phase::Exposure;
    phaseStart_ = nowMs;
    // Must be set before ShownValue, which measures a trend from it; at the onset the elapsed time
    // is then 0 and the start value shows.
    onset_ = nowMs;
    shown_ = ShownValue(nowMs);
    Redraw();
}

void Session::Tick(long long nowMs) {
    switch (phase_) {
        case Phase::Gap:
            if (nowMs - phaseStart_ >= timing_.gap) BeginExposure(nowMs);
            break;
        case Phase::Exposure:
            if (nowMs - onset_ >= timing_.exposure) {
                phase_ = Phase::Response;
            } else if (plan_[current_].task != Task::Trend) {
                // A still value needs no redraw while it is exposed; a trend goes on below and
                // moves with every tick.
                break;
            }
            shown_ = ShownValue(nowMs);
            Redraw();
            // The tick that ends the exposure also checks the timeout, so a long pause between
            // ticks can end both at once.
            [[fallthrough]];
        case Phase::Response:
            if (nowMs - onset_ >= timing_.timeout) Finish(nowMs, true);
            break;
        default: break;
    }
}

void Session::OnKey(Key key, char digit, long long nowMs) {
    if (phase_ == Phase::Closed) return;
    if (phase_ == Phase::End) {
        if (key == Key::Enter || key == Key::Escape) {
            // Set before the Close call, so that Running is already false if the stage asks during
            // it.
            phase_ = Phase::Closed;
            screen_ = Screen{};
            stage_.Close();
        }
        return;
    }
    // Works in every phase before the end screen. A trial under way is dropped without a row in
    // the log.
    if (key == Key::Escape) {
        EndSession(true);
        return;
    }
    if (phase_ == Phase::Instructions) {
        if (key == Key::Enter) BeginGap(nowMs);
        return;
    }
    // Keys pressed in the gap are ignored, so they cannot count as the first key or the answer of
    // the coming trial.
    if (phase_ != Phase::Exposure && phase_ != Phase::Response) return;
    const Task task = plan_[current_].task;
    if (key != Key::Other && firstKey_ < 0) firstKey_ = nowMs;
    switch (task) {
        case Task::Reading:
        case Task::Target:
            // Only a change of the typed text reaches the Redraw below. Enter on an empty field
            // does nothing, so an empty response reaches Score only through a timeout.
            if (key == Key::Digit && typed_.size() < kMaxDigits && digit >= '0' && digit <= '9') typed_ += digit;
            else if (key == Key::Backspace && !typed_.empty()) typed_.pop_back();
            else if (key == Key::Enter && !typed_.empty()) return Answer(typed_, nowMs);
            else return;
            break;
        case Task::Trend:
            if (key == Key::Up) return Answer("rising", nowMs);
            if (key == Key::Down) return Answer("falling", nowMs);
            return;
        case Task::Check:
            if (key == Key::Yes) return Answer("yes", nowMs);
            if (key == Key::No) return Answer("no", nowMs);
            return;
    }
    Redraw();
}

void Session::Answer(const std::string& response, long long nowMs) {
    typed_ = response;
    Finish(nowMs, false);
}

void Session::Finish(long long nowMs, bool timedOut) {
    const Trial& t = plan_[current_];
    // A timeout discards digits typed but not entered, while the time of the first key is still
    // recorded.
    Outcome o = Score(t, timedOut ? std::string() : typed_);
    o.timedOut = timedOut;
    o.firstKeyMs = firstKey_ >= 0 ? firstKey_ - onset_ : -1;
    // With the onset at 10000 and the key at 11240 the answer time is 1240 ms. A timeout gives -1,
    // which the log writes as an empty field and Summary leaves out.
    o.answerMs = timedOut ? -1 : nowMs - onset_;
    log_.Write(info_, t, timing_.exposure, o);
    ++logged_;
    results_.emplace_back(t, o);
    // Comes after the log row and the stored result, both of which use the trial at the old index.
    ++current_;
    BeginGap(nowMs);
}

void Session::EndSession(bool early) {
    endedEarly_ = early;
    phase_ = Phase::End;
    Redraw();
    // Told last, when the end screen is already up and the final trial is in the log.
    stage_.Ended();
}

void Session::Redraw() {
    ComposeScreen();
    // After the last trial current_ equals the plan's size, so the bounds check has to come first.
    const bool air = current_ < plan_.size() && plan_[current_].quantity == Quantity::Airspeed;
    const double other = 0;
    if (phase_ == Phase::Exposure || phase_ == Phase::Response)
        stage_.Show(air ? shown_ : other, air ? other : shown_);
    else
        stage_.Show(0, 0);
}

void Session::ComposeScreen() {
    Screen s;
    s.running = true;
    // Main trials are numbered from 1 on screen: with 4 practice and 96 main trials, number 5
    // shows as "Trial 1 of 96".
    const size_t main = size_t(std::count_if(plan_.begin(), plan_.end(), [](const Trial& t) { return !t.practice; }));
    switch (phase_) {
        case Phase::Instructions:
            s.lines = {"A reading experiment", "",
                       "Each trial shows one tape briefly.", "Reading: type the value, Enter.",
                       "Target: type the mark's value.", "Trend: Up rising, Down falling.",
                       "Check: Y yes, N no.", "Backspace corrects.", "", "Escape ends the session.", "",
                       "Press Enter to start."};
            // Notices go in just before the last line, so the prompt to press Enter stays at the
            // bottom.
            s.lines.insert(s.lines.end() - 1, notice_.begin(), notice_.end());
            break;
        case Phase::Gap:
        case Phase::Exposure:
        case Phase::Response: {
            const Trial& t = plan_[current_];
            char heading[64];
            if (t.practice)
                std::snprintf(heading, sizeof heading, "Practice %d", t.number);
            else
                std::snprintf(heading, sizeof heading, "Trial %d of %zu", t.number - int(plan_.size() - main), main);
            s.lines = {heading, "", t.Question()};
            if (phase_ != Phase::Gap) {
                s.panel = PanelOf(t.design, t.quantity);
                s.mask = phase_ == Phase::Response;
                s.coverDigits = t.task == Task::Reading || t.task == Task::Target || t.task == Task::Check;
                // Covered in every task, since the trend bar or the vertical speed box would give
                // away the answer to a trend trial.
                s.coverTrend = true;
                s.bug = t.task == Task::Target;
                s.bugValue = t.target;
                if (t.task == Task::Reading || t.task == Task::Target) s.lines.push_back("> " + typed_ + "_");
            }
            break;
        }
        case Phase::End:
        case Phase::Closed: {
            s.lines = {endedEarly_ ? "Session ended early." : "Session complete.", ""};
            for (const std::string& line : Summary(results_)) s.lines.push_back(line);
            s.lines.push_back("");
            s.lines.push_back(log_.Path().empty() ? "The log is kept in memory." : "The log is in");
            for (const std::string& line : Wrapped(log_.Path())) s.lines.push_back(line);
            s.lines.push_back("Press Enter to close.");
            break;
        }
    }
    screen_ = s;
}

std::vector<std::string> Summary(const std::vector<std::pair<Trial, Outcome>>& results) {
    std::vector<std::string> lines;
    for (Design d : {Design::Compressed, Design::Conventional}) {
        int trials = 0, correct = 0;
        std::vector<long long> times;
        for (const auto& [t, o] : results) {
            if (t.practice || t.design != d) continue;
            ++trials;
            correct += o.correct ? 1 : 0;
            // A timed-out trial counts in the total and as not right, but has no time to add to
            // the median.
            if (o.answerMs >= 0) times.push_back(o.answerMs);
        }
        std::string median = "-";
        if (!times.empty()) {
            std::sort(times.begin(), times.end());
            const size_t n = times.size();
            // An even count takes the mean of the middle two: 1000 and 1400 ms give 1.20 s. The
            // times must be sorted first, and a design without answers keeps the dash.
            const double m = n % 2 ? double(times[n / 2]) : (double(times[n / 2 - 1]) + double(times[n / 2])) / 2;
            char text[32];
            std::snprintf(text, sizeof text, "%.2f s", m / 1000.0);
            median = text;
        }
        lines.push_back(std::string(d == Design::Compressed ? "Top (compressed): " : "Bottom (conventional): ") +
                        std::to_string(trials) + " trials, " + Percent(correct, trials) + " right, median " + median);
    }
    return lines;
}

}  // namespace experiment
