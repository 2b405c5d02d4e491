// The CSV log, its rescue when a write is refused, its reading back to resume, and the
// scoring of a response.
#include <cmath>
#include <cstdlib>
#include <map>

#include "experiment/Experiment.h"
#include "files/LineWriter.h"

namespace experiment {

// Judges answers and turns finished trials into CSV rows, kept in text_ as well as in the open
// file. Open must come first, since it puts the header in through Append; Write then builds a row
// and hands it to Append, which turns to Rescue when the writer refuses. As text_ holds all lines
// given to Append, a new file can be filled from the start at any time. ReadLogToResume takes such
// a text apart again, so Header, Write and StimulusText must stay in step with it.
const char* ClassOfError(Quantity quantity, double error) {
    const Scale& s = ScaleOf(quantity);
    const double e = std::abs(error);
    const double tolerance = s.tickInterval / 2;
    if (e <= tolerance) return "correct";
    if (e < s.labelInterval) return "small";
    // True within the tolerance of 1 to most whole steps. Airspeed has intervals of 10 and a
    // tolerance of 5, so errors from 10 to just under 25 are label errors; 25 rounds to 3 steps
    // and falls through.
    auto near = [&](double step, int most) {
        const double n = std::round(e / step);
        return n >= 1 && n <= most && std::abs(e - n * step) <= tolerance;
    };
    if (near(s.labelInterval, 2)) return "label";
    // Looks for one wrong digit in a higher place. An airspeed error of 203 lies 3 from 2 x 100
    // and is a digit error; 40 fits neither 100 nor 1000 and is other.
    for (double place = s.labelInterval * 10; place <= s.maximum * 10; place *= 10)
        if (near(place, 9)) return "digit";
    return "other";
}

// An empty response means no answer and keeps the default outcome. A typed one gets a signed
// error, response minus truth: 257 for 250 is +7, beyond the tolerance of 5 but not gross below
// 10, so its class is small.
Outcome Score(const Trial& trial, const std::string& response) {
    Outcome o;
    o.response = response;
    if (response.empty()) return o;
    if (trial.Typed()) {
        const Scale& s = ScaleOf(trial.quantity);
        o.hasError = true;
        o.error = std::strtod(response.c_str(), nullptr) - trial.Expected();
        o.correct = std::abs(o.error) <= s.tickInterval / 2;
        o.gross = std::abs(o.error) >= s.labelInterval;
        o.errorClass = ClassOfError(trial.quantity, o.error);
    } else if (trial.task == Task::Trend) {
        o.correct = (response == "rising") == (trial.Expected() > 0);
    } else {
        o.correct = (response == "yes") == (trial.Expected() > 0);
    }
    return o;
}

namespace {

// Rows and StimulusText both format values here, which makes them equal as text. Ten significant
// digits keep 54000 free of an exponent.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// A field from outside (the participant id, the version) quoted when it holds a comma, a
// quote or a line break.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Flag(bool on) { return on ? "1" : "0"; }
// A negative time was not measured, such as the -1 for no key pressed, and becomes an empty field.
std::string Whole(long long value) { return value >= 0 ? std::to_string(value) : ""; }

// A CSV line as fields; false for an unclosed quote.
bool SplitFields(const std::string& line, std::vector<std::string>* fields) {
    fields->assign(1, "");
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The doubled quote must be tested before the closing one, or the first of the pair
            // would end the quoting.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields->back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields->back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields->emplace_back();
        } else {
            fields->back() += c;
        }
    }
    return !quoted;
}

constexpr size_t kMaxResumedBytes = 1 << 20;
// Counts file names, not calls: a Rescue that fails in both folders uses two.
constexpr int kMaxRescueTries = 20;

}  // namespace

// The names must stand in the order in which Write joins its values. Reading back demands this
// exact line, so changing it stops older logs from being resumed.
const char* Log::Header() {
    return "session,participant,participant_number,design_order,seed,version,trial,block,practice,task,design,"
           "quantity,true_value,target_distance,in_compressed_zone,rate,threshold,exposure_ms,shown_ms,response,"
           "typed,correct,error,abs_error,gross_error,error_class,first_key_ms,answer_ms,timed_out";
}

Log::Log() = default;
Log::~Log() = default;

// With an empty path no writer is made and the log lives in text_ alone.
bool Log::Open(const std::string& path, std::string* error, const std::string& earlier) {
    path_ = path;
    if (!path.empty()) {
        std::string reason;
        writer_ = files::LineWriter::Create(path, reason);
        if (!writer_) {
            if (error) *error = reason;
            return false;
        }
    }
    Append(std::string(Header()) + "\n" + earlier);
    return !Failed();
}

void Log::Append(const std::string& lines) {
    std::string text = lines;
    if (!text.empty() && text.back() != '\n') text += '\n';
    // Must come before the write, so that a refused row is already in text_ when Rescue copies it
    // out.
    text_ += text;
    if (!writer_) {
        // While no file accepts the rows after a failure, each new row starts another rescue.
        if (Failed()) Rescue();
        return;
    }
    if (writer_->Write(text)) return;
    if (failure_.empty()) failure_ = writer_->Error();
    writer_.reset();
    Rescue();
}

// Every row so far into a new file, beside the log or else in the temporary folder; the rows
// after it go there too.
void Log::Rescue() {
    if (rescueTries_ >= kMaxRescueTries) return;
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    const std::string name = path_.substr(path_.rfind('/') + 1);
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    for (const std::string& base : {path_, folder + "/" + name}) {
        const std::string candidate = base + ".rescued-" + std::to_string(++rescueTries_) + ".csv";
        std::string reason;
        auto writer = files::LineWriter::Create(candidate, reason);
        if (writer && writer->Write(text_)) {
            writer_ = std::move(writer);
            rescuePath_ = candidate;
            std::fprintf(stderr, "orvale: every row of the experiment so far is in %s, and the rows to come\n",
                         candidate.c_str());
            return;
        }
        if (writer) std::remove(candidate.c_str());
    }
    // An earlier rescue file may be the one that just failed, so its path must no longer be
    // reported.
    rescuePath_.clear();
}

void Log::Write(const SessionInfo& info, const Trial& t, int exposureMs, const Outcome& o) {
    const bool marked = t.Marked();
    const bool judged = t.task == Task::Check || t.task == Task::Band;
    std::string row = Field(info.session) + "," + Field(info.participant) + "," +
                      (info.participantNumber > 0 ? std::to_string(info.participantNumber) : "") + "," +
                      Field(info.designOrder) + "," + std::to_string(info.seed) + "," + Field(info.version) + "," +
                      std::to_string(t.number) + "," + std::to_string(t.block) + "," + Flag(t.practice) + "," +
                      Name(t.task) + "," + Name(t.design) + "," + Name(t.quantity) + ",";
    row += Number(marked ? t.target : t.value) + ",";
    row += (marked ? Number(t.targetDistance) : "") + "," + (marked ? Flag(t.inCompressedZone) : "") + ",";
    row += (t.task == Task::Trend ? Number(t.rate) : "") + "," + (judged ? Number(t.threshold) : "") + ",";
    row += std::to_string(exposureMs) + "," + Whole(o.shownMs) + ",";
    row += Field(o.response) + "," + Field(o.typed) + "," + Flag(o.correct) + ",";
    // The two commas make three empty fields, for error, abs_error and gross_error, so the columns
    // after them keep their places.
    row += o.hasError ? Number(o.error) + "," + Number(std::abs(o.error)) + "," + Flag(o.gross) : ",,";
    row += "," + std::string(o.errorClass) + "," + Whole(o.firstKeyMs) + "," + Whole(o.answerMs) + "," +
           Flag(o.timedOut);
    lastRow_ = row;
    Append(row);
}

std::string StimulusText(const Trial& t) {
    return std::string(Name(t.task)) + " " + Name(t.design) + " " + Name(t.quantity) + " " +
           Number(t.Marked() ? t.target : t.value);
}

// error must not be null. A failure at a row leaves resumed partly filled, so its content counts
// only when the result is true.
bool ReadLogToResume(const std::string& text, Resumed* resumed, std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    if (text.size() > kMaxResumedBytes) return fail("it is larger than any session's log");
    size_t at = text.find('\n');
    if (at == std::string::npos || text.substr(0, at) != Log::Header())
        return fail("its first line is not this version's log header");
    std::vector<std::string> names;
    SplitFields(Log::Header(), &names);
    std::map<std::string, size_t> column;
    for (size_t i = 0; i < names.size(); ++i) column[names[i]] = i;
    *resumed = Resumed{};
    int line = 1;
    for (size_t start = at + 1; start < text.size(); start = at + 1) {
        ++line;
        at = text.find('\n', start);
        if (at == std::string::npos) return fail("line " + std::to_string(line) + " is torn (no line end)");
        const std::string row = text.substr(start, at - start);
        std::vector<std::string> f;
        if (!SplitFields(row, &f) || f.size() != names.size())
            return fail("line " + std::to_string(line) + " does not have the log's columns");
        char* end = nullptr;
        const long trial = std::strtol(f[column["trial"]].c_str(), &end, 10);
        // An empty field parses as 0 and is refused by the lower bound.
        if (*end != '\0' || trial < 1 || trial > 2 * kMaxTrials)
            return fail("line " + std::to_string(line) + " has no trial number");
        if (resumed->trials.empty()) {
            SessionInfo& info = resumed->info;
            info.session = f[column["session"]];
            info.participant = f[column["participant"]];
            info.participantNumber = std::atoi(f[column["participant_number"]].c_str());
            info.designOrder = f[column["design_order"]];
            info.seed = uint32_t(std::strtoul(f[column["seed"]].c_str(), nullptr, 10));
            info.version = f[column["version"]];
        } else if (f[column["session"]] != resumed->info.session) {
            return fail("line " + std::to_string(line) + " belongs to another session");
        }
        resumed->trials.push_back(int(trial));
        // Built in the same form as StimulusText, such as "reading compressed airspeed 250", so
        // that the two can be compared as text.
        resumed->stimuli.push_back(f[column["task"]] + " " + f[column["design"]] + " " + f[column["quantity"]] + " " +
                                   f[column["true_value"]]);
        resumed->rows += row + "\n";
    }
    if (resumed->trials.empty()) return fail("it holds no trial");
    return true;
}

}  // namespace experiment
