// The CSV log and the scoring of a response.
#include <cmath>
#include <cstdlib>

#include "experiment/Experiment.h"

namespace experiment {

// Scores a response and writes each finished trial as one CSV row. Score turns the response text
// into an Outcome, judged against Trial::Expected and, for typed values, the limits from ScaleOf.
// Log::Open sets the path and puts out the header, so it has to come before Log::Write, which
// builds a row in the header's column order. Both go through Append, which keeps the memory copy
// and the file in step.
Outcome Score(const Trial& trial, const std::string& response) {
    Outcome o;
    o.response = response;
    // No response leaves the defaults: not correct and no error value, so a timed-out trial gets
    // blank error columns, not a huge error.
    if (response.empty()) return o;
    switch (trial.task) {
        case Task::Reading:
        case Task::Target: {
            const Scale& s = ScaleOf(trial.quantity);
            o.hasError = true;
            o.error = std::strtod(response.c_str(), nullptr) - trial.Expected();
            // With the airspeed intervals of 10, an error of 5 is still right, 7 is wrong but not
            // gross, and 10 is gross.
            o.correct = std::abs(o.error) <= s.tickInterval / 2;
            o.gross = std::abs(o.error) >= s.labelInterval;
            break;
        }
        case Task::Trend: o.correct = (response == "rising") == (trial.Expected() > 0); break;
        case Task::Check: o.correct = (response == "yes") == (trial.Expected() > 0); break;
    }
    return o;
}

namespace {

std::string Number(double value) {
    char text[32];
    // Ten significant digits without trailing zeros: 0.5 stays 0.5 and 25000 stays 25000.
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

}  // namespace

const char* Log::Header() {
    return "session,participant,seed,version,trial,block,practice,task,design,quantity,true_value,"
           "target_distance,in_compressed_zone,rate,exposure_ms,response,correct,error,abs_error,gross_error,"
           "first_key_ms,answer_ms,timed_out";
}

Log::~Log() {
    if (file_) std::fclose(file_);
}

bool Log::Open(const std::string& path, std::string* error) {
    path_ = path;
    if (!path.empty()) {
        // "x": fails when the file exists, so an earlier session's log is never overwritten.
        file_ = std::fopen(path.c_str(), "wx");
        if (!file_) {
            if (error) *error = "cannot create the log '" + path + "' (it may exist already)";
            return false;
        }
    }
    Append(Header());
    return true;
}

void Log::Append(const std::string& line) {
    text_ += line + "\n";
    if (!file_) return;
    // The flush after each row means a session that breaks off keeps its finished trials. Once
    // set, failed_ stays set; text_ already holds the line by then, so the memory copy is complete
    // even when the file is not.
    if (std::fputs((line + "\n").c_str(), file_) < 0 || std::fflush(file_) != 0) failed_ = true;
}

void Log::Write(const SessionInfo& info, const Trial& t, int exposureMs, const Outcome& o) {
    // A target trial logs the mark's value as true_value, because that is what the participant
    // reads; the other tasks log the trial's value.
    const bool located = t.task == Task::Target;
    std::string row = Field(info.session) + "," + Field(info.participant) + "," + std::to_string(info.seed) + "," +
                      Field(info.version) + "," + std::to_string(t.number) + "," + std::to_string(t.block) + "," +
                      Flag(t.practice) + "," + Name(t.task) + "," + Name(t.design) + "," + Name(t.quantity) + ",";
    row += Number(located ? t.target : t.value) + ",";
    row += (located ? Number(t.targetDistance) : "") + "," + (located ? Flag(t.inCompressedZone) : "") + ",";
    row += (t.task == Task::Trend ? Number(t.rate) : "") + "," + std::to_string(exposureMs) + ",";
    row += Field(o.response) + "," + Flag(o.correct) + ",";
    // The two commas stand for three empty fields, which keeps the later columns in place.
    row += o.hasError ? Number(o.error) + "," + Number(std::abs(o.error)) + "," + Flag(o.gross) : ",,";
    row += "," + (o.firstKeyMs >= 0 ? std::to_string(o.firstKeyMs) : "") + ",";
    row += (o.answerMs >= 0 ? std::to_string(o.answerMs) : "") + "," + Flag(o.timedOut);
    Append(row);
}

}  // namespace experiment
