// The trial state machine. Phases change on ticks; responses are timed from the keys' own
// event times against the onset tick's time.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "experiment/Experiment.h"

namespace experiment {

namespace {

// Runs the trials of a plan one after another and keeps the participant's screen in step. Start
// shows the instructions; each trial then passes through Gap, Exposure and Response, with Feedback
// after a practice trial, until EndSession. Tick makes the changes that time brings and OnKey
// those that keys bring, and both end a trial through Finish, which logs it and moves current_ on.
// Times passed in must come from one millisecond clock, as they are subtracted from each other. A
// change of phase is followed by Redraw, which rebuilds screen_ and gives the stage its values.
constexpr size_t kMaxDigits = 6;

std::string Percent(int part, int whole) {
    char text[16];
    // Adding half of whole rounds to the nearest percent: 2 of 3 is (200 + 1) / 3 = 67. With no
    // trials the result is 0%.
    std::snprintf(text, sizeof text, "%d%%", whole > 0 ? (part * 100 + whole / 2) / whole : 0);
    return text;
}

// Long text in lines that fit the centre column, broken after a '/' or at a space where one
// is near.
constexpr size_t kMaxLine = 36;
std::vector<std::string> Wrapped(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (text.size() - at > kMaxLine) {
        // A space may sit one place past the limit because it is dropped from the line, while a
        // slash stays and must fit within the 36 characters.
        const size_t space = text.rfind(' ', at + kMaxLine);
        const size_t slash = text.rfind('/', at + kMaxLine - 1);
        size_t end = at + kMaxLine;
        // A break counts only in the second half of the line, 18 characters or more after at. This
        // avoids very short lines and also ensures that at moves forward; without such a break the
        // text is cut at 36.
        if (space != std::string::npos && space >= at + kMaxLine / 2) end = space + 1;
        else if (slash != std::string::npos && slash >= at + kMaxLine / 2) end = slash + 1;
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        at = end;
    }
    lines.push_back(text.substr(at));
    return lines;
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

std::string Unit(const Trial& t) { return t.quantity == Quantity::Airspeed ? " kt" : " ft"; }

std::string Spoken(const Trial& t, double answer) {
    if (t.task == Task::Trend) return answer > 0 ? "rising" : "falling";
    if (!t.Typed()) return answer > 0 ? "yes" : "no";
    return std::to_string(std::llround(answer)) + Unit(t);
}

}  // namespace

// skip_ takes its size from plan_, since the parameter has been moved from by then; plan_ must
// therefore be initialised before skip_.
Session::Session(std::vector<Trial> plan, Timing timing, SessionInfo info, Log& log, Stage& stage)
    : plan_(std::move(plan)), timing_(timing), info_(std::move(info)), log_(log), stage_(stage),
      skip_(plan_.size(), false) {}

// Takes trial numbers, which count from 1, so 5 marks skip_[4]; numbers outside the plan are
// ignored. BeginGap reads the marks, so a trial must be marked before its gap begins.
void Session::Skip(const std::vector<int>& numbers) {
    for (int n : numbers)
        if (n >= 1 && size_t(n) <= plan_.size()) skip_[size_t(n - 1)] = true;
}

void Session::Start(long long nowMs) {
    phase_ = Phase::Instructions;
    page_ = 0;
    phaseStart_ = nowMs;
    Redraw();
}

double Session::ShownValue(long long nowMs) const {
    const Trial& t = plan_[current_];
    if (t.task != Task::Trend) return t.value;
    // The time is capped at the exposure, so a late tick does not carry the trend further. With a
    // value of 200, a rate of -4 and an exposure of 1500 ms, a tick at 1520 ms still gives 194.
    const double seconds = double(std::min<long long>(nowMs - onset_, timing_.exposure)) / 1000.0;
    return t.value + t.rate * seconds;
}

void Session::BeginGap(long long nowMs) {
    while (current_ < plan_.size() && skip_[current_]) ++current_;
    // Also reached at once when the plan is empty or all the trials left are skipped.
    if (current_ >= plan_.size()) {
        EndSession(false);
        return;
    }
    phase_ = Phase::Gap;
    phaseStart_ = nowMs;
    // Clears what the last attempt left. This matters for a trial restarted after Confirm too,
    // which would otherwise keep its old digits and first key time.
    typed_.clear();
    firstKey_ = -1;
    maskAt_ = -1;
    shown_ = plan_[current_].value;
    Redraw();
}

void Session::BeginExposure(long long nowMs) {
    phase_ = Phase::Exposure;
    phaseStart_ = nowMs;
    // Must be set before ShownValue, which measures from it.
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
                // The real time of the masking tick, which may be later than the planned exposure;
                // Finish uses it for the time shown.
                maskAt_ = nowMs;
            } else if (plan_[current_].task != Task::Trend) {
                // A still value needs no redraw during exposure. A trend goes on below, to be
                // redrawn at its new value on each tick.
                break;
            }
            shown_ = ShownValue(nowMs);
            Redraw();
            [[fallthrough]];
        case Phase::Response:
            // The limit runs from onset, not from the mask. A very late tick can thus mask and
            // time out a trial in one call.
            if (nowMs - onset_ >= timing_.timeout) Finish(nowMs, true);
            break;
        default: break;
    }
}

// Decides which keys count for the first key time. Enter and Backspace do not, as they are no part
// of an answer's content.
bool Session::TaskKey(Key key) const {
    const Trial& t = plan_[current_];
    if (t.Typed()) return key == Key::Digit;
    if (t.task == Task::Trend) return key == Key::Up || key == Key::Down;
    return key == Key::Yes || key == Key::No;
}

void Session::OnKey(Key key, char digit, long long nowMs) {
    switch (phase_) {
        case Phase::Closed: return;
        case Phase::End:
            if (key == Key::Enter || key == Key::Escape) {
                phase_ = Phase::Closed;
                screen_ = Screen{};
                stage_.Close();
            }
            return;
        case Phase::Confirm:
            // The interrupted trial gets no row, because Finish is not called for it.
            if (key == Key::Yes) return EndSession(true);
            // Going on: a trial that Escape interrupted starts again from its gap.
            phase_ = confirmed_;
            // Its old onset is useless after the pause, so the stimulus is shown afresh.
            // Instructions and Feedback have no running time and are just drawn again.
            if (phase_ == Phase::Gap || phase_ == Phase::Exposure || phase_ == Phase::Response) return BeginGap(nowMs);
            return Redraw();
        default: break;
    }
    // Stands after the Confirm case, so a second Escape there means going on. Tick does nothing in
    // Confirm, so no trial can time out while the question is open.
    if (key == Key::Escape) {
        confirmed_ = phase_;
        phase_ = Phase::Confirm;
        return Redraw();
    }
    if (phase_ == Phase::Instructions) {
        if (key != Key::Enter) return;
        if (++page_ < 3) return Redraw();
        return BeginGap(nowMs);
    }
    if (phase_ == Phase::Feedback) {
        if (key == Key::Enter) BeginGap(nowMs);
        return;
    }
    // Keys pressed in the gap are dropped, so an answer cannot come before its stimulus.
    if (phase_ != Phase::Exposure && phase_ != Phase::Response) return;
    const Trial& t = plan_[current_];
    // The first press stays even if Backspace later removes that digit. For yes, no, up and down
    // it equals the answer time.
    if (TaskKey(key) && firstKey_ < 0) firstKey_ = nowMs;
    if (t.Typed()) {
        if (key == Key::Digit && typed_.size() < kMaxDigits && digit >= '0' && digit <= '9') typed_ += digit;
        else if (key == Key::Backspace && !typed_.empty()) typed_.pop_back();
        else if (key == Key::Enter && !typed_.empty()) return Answer(typed_, nowMs);
        else return;
        return Redraw();
    }
    if (t.task == Task::Trend) {
        if (key == Key::Up) return Answer("rising", nowMs);
        if (key == Key::Down) return Answer("falling", nowMs);
        return;
    }
    if (key == Key::Yes) return Answer("yes", nowMs);
    if (key == Key::No) return Answer("no", nowMs);
}

void Session::Answer(const std::string& response, long long nowMs) {
    // Scored before Finish, because response may be typed_ itself, which Finish clears by way of
    // BeginGap.
    Outcome o = Score(plan_[current_], response);
    o.answerMs = nowMs - onset_;
    // Finish completes the last entry of results_, so the entry must be there before the call.
    results_.emplace_back(plan_[current_], o);
    Finish(nowMs, false);
}

void Session::Finish(long long nowMs, bool timedOut) {
    const Trial& t = plan_[current_];
    if (timedOut) results_.emplace_back(t, Score(t, std::string()));
    Outcome& o = results_.back().second;
    o.timedOut = timedOut;
    // Kept apart from the response: digits typed but not entered before a timeout are still
    // logged.
    o.typed = t.Typed() ? typed_ : std::string();
    o.firstKeyMs = firstKey_ >= 0 ? firstKey_ - onset_ : -1;
    // An answer during exposure ends the showing; otherwise the mask did. With onset at 1000, a
    // key at 1400 in Exposure gives 400, while an answer at 2300 after a mask at 1510 gives 510.
    o.shownMs = (phase_ == Phase::Exposure ? nowMs : maskAt_) - onset_;
    // Written before the next redraw, so a failed write shows on the very next screen.
    log_.Write(info_, t, timing_.exposure, o);
    ++logged_;
    // t still refers to the finished trial after this step, so the practice test below is about
    // that one.
    ++current_;
    if (t.practice) {
        phase_ = Phase::Feedback;
        return Redraw();
    }
    BeginGap(nowMs);
}

void Session::EndSession(bool early) {
    endedEarly_ = early;
    phase_ = Phase::End;
    Redraw();
    stage_.Ended();
}

void Session::Redraw() {
    ComposeScreen();
    // current_ equals the plan's size once all trials are done, hence the bounds test before the
    // lookup.
    const bool air = current_ < plan_.size() && plan_[current_].quantity == Quantity::Airspeed;
    const double other = 0;
    if (phase_ == Phase::Exposure || phase_ == Phase::Response)
        stage_.Show(air ? shown_ : other, air ? other : shown_);
    else
        stage_.Show(0, 0);
}

void Session::AddFailureLines(std::vector<std::string>& lines) const {
    if (!log_.Failed()) return;
    const std::string& failure = log_.Failure();
    lines.push_back("");
    lines.push_back("THE LOG COULD NOT BE WRITTEN:");
    // Only the part before the first semicolon is shown; without one, find gives npos and the
    // whole text is used.
    Append(lines, Wrapped(failure.substr(0, failure.find(';'))));
    if (!log_.RescuePath().empty()) {
        lines.push_back("Every row is kept in");
        Append(lines, Wrapped(log_.RescuePath()));
    } else {
        lines.push_back("Every row is kept in memory and");
        lines.push_back("tried again after each trial.");
    }
}

std::vector<std::string> Session::FeedbackLines() const {
    // Read from results_, as current_ has already moved to the next trial. Feedback is entered
    // from Finish alone, so an entry exists.
    const auto& [t, o] = results_.back();
    std::vector<std::string> lines = {"Practice " + std::to_string(t.number), ""};
    if (o.timedOut) lines.push_back("No answer in time.");
    else lines.push_back(o.correct ? "Right." : "Not quite.");
    lines.push_back("The answer was " + Spoken(t, t.Expected()) + ".");
    if (!o.timedOut && !o.correct) lines.push_back("You answered " + (t.Typed() ? o.response + Unit(t) : o.response) + ".");
    lines.push_back("");
    lines.push_back("Press Enter to go on.");
    return lines;
}

void Session::ComposeScreen() {
    Screen s;
    s.running = true;
    const size_t practice = size_t(std::count_if(plan_.begin(), plan_.end(), [](const Trial& t) { return t.practice; }));
    switch (phase_) {
        case Phase::Instructions:
            if (page_ == 0) {
                s.lines = {"A reading experiment", "", "Each trial shows one tape briefly,",
                           "then a mask. Answer from memory:", "Reading: type the value, Enter.",
                           "Target: type the mark's value.", "Trend: Up rising, Down falling.",
                           "Check and band: Y yes, N no.", "Backspace corrects.", ""};
                Append(s.lines, text_.notice);
                s.lines.push_back("Press Enter for the next page.");
            } else if (page_ == 1) {
                // The example rests on airspeed's linear half width of 5: 199 + 5 = 204, and 210
                // lies 6 beyond. It must be worked out anew if that scale changes.
                s.lines = {"The upper tapes: compressed", "", "Near the value the scale is even",
                           "and enlarged; beyond it, squeezed:", "twice as far from the zone's edge",
                           "is four times as much beyond it.", "At 199 kt the zone ends at 204 kt;",
                           "the 210 label is 9 pixels above.", "A line 22 pixels above the edge",
                           "is 2.4 times as far: 2.4 x 2.4 x 6", "= 35 kt beyond, about 240 kt",
                           "(not 253 kt, as on an even scale).", "The green band: normal speeds.", "",
                           "Press Enter for the next page."};
            } else {
                s.lines = {"The lower tapes: conventional", "", "An even scale: a tick every 10 kt",
                           "or 100 ft, the same everywhere.", "Count the ticks from a label.", "",
                           "First " + std::to_string(practice) + " practice trials, each", "followed by how it went.",
                           "Escape pauses and asks first.", "", "Press Enter to start."};
            }
            break;
        case Phase::Gap:
        case Phase::Exposure:
        case Phase::Response: {
            const Trial& t = plan_[current_];
            // Practice trials come first in the numbering, so their count is taken off: with 10 of
            // them, number 11 reads as Trial 1.
            char heading[64];
            if (t.practice)
                std::snprintf(heading, sizeof heading, "Practice %d", t.number);
            else
                std::snprintf(heading, sizeof heading, "Trial %d of %zu", t.number - int(practice),
                              plan_.size() - practice);
            s.lines = {heading, ""};
            Append(s.lines, Wrapped(t.Question()));
            // In the gap the question can be read, but no panel is chosen yet.
            if (phase_ != Phase::Gap) {
                s.panel = PanelOf(t.design, t.quantity);
                s.mask = phase_ == Phase::Response;
                s.coverDigits = true;
                s.coverTrend = true;
                s.bug = t.Marked();
                s.bugValue = t.target;
                if (t.Typed()) s.lines.push_back("> " + typed_ + "_");
            }
            break;
        }
        case Phase::Feedback: s.lines = FeedbackLines(); break;
        case Phase::Confirm:
            s.lines = {"End the session now?", "", "Y ends it.", "Any other key goes on;",
                       "an interrupted trial starts again."};
            break;
        case Phase::End:
        case Phase::Closed: {
            s.lines = {endedEarly_ ? "Session ended early." : "Session complete.", "", "Thank you."};
            if (text_.scores) {
                s.lines.push_back("");
                Append(s.lines, Summary(results_));
            }
            s.lines.push_back("");
            if (log_.Path().empty()) {
                s.lines.push_back("The log is kept in memory.");
            } else if (!log_.Failed()) {
                s.lines.push_back("The log is in");
                Append(s.lines, Wrapped(log_.Path()));
            }
            if (endedEarly_ && text_.resumable && !log_.Path().empty()) s.lines.push_back("It can be resumed from its log.");
            AddFailureLines(s.lines);
            s.lines.push_back("");
            s.lines.push_back(text_.closeHint);
            break;
        }
    }
    // At the end these lines were already added above the closing hint; this test keeps them from
    // appearing twice.
    if (phase_ != Phase::End && phase_ != Phase::Closed) AddFailureLines(s.lines);
    s.failed = log_.Failed();
    screen_ = s;
}

std::vector<std::string> Summary(const std::vector<std::pair<Trial, Outcome>>& results) {
    std::vector<std::string> lines;
    for (Design d : {Design::Compressed, Design::Conventional}) {
        int trials = 0, correct = 0;
        std::vector<long long> times;
        for (const auto& [t, o] : results) {
            // Far targets appear in the compressed design alone and would make the two designs'
            // figures unlike.
            if (t.practice || t.design != d || t.task == Task::FarTarget) continue;
            ++trials;
            correct += o.correct ? 1 : 0;
            // Timed-out trials count in the total but give no time, so the median covers answered
            // trials only.
            if (o.answerMs >= 0) times.push_back(o.answerMs);
        }
        std::string median = "-";
        if (!times.empty()) {
            std::sort(times.begin(), times.end());
            const size_t n = times.size();
            // An even count takes the mean of the middle two: 1200, 1800, 2000 and 2600 ms give
            // 1.90 s.
            const double m = n % 2 ? double(times[n / 2]) : (double(times[n / 2 - 1]) + double(times[n / 2])) / 2;
            char text[32];
            std::snprintf(text, sizeof text, "%.2f s", m / 1000.0);
            median = text;
        }
        lines.push_back(d == Design::Compressed ? "Top (compressed):" : "Bottom (conventional):");
        lines.push_back(std::to_string(trials) + " trials, " + Percent(correct, trials) + " right,");
        lines.push_back("median time " + median);
    }
    return lines;
}

}  // namespace experiment
