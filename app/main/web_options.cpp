/*
 * Turns the page's query, handed over as key and value arguments, into a WebOptions, and the
 * server's first live message into a LiveSource. The query is read in one pass that judges each
 * value by itself. The rules on which options go together are checked after that pass, so the
 * order in the address does not matter. A refusal leaves a one-line reason and default options,
 * with which the browser's main() carries on. Experiment settings are only gathered here, as
 * arguments for the program's own command-line parser.
 */
#include "app/main/web_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kWebOptionsAccepted[] =
    "The address may ask for preset=none, reset or stress and ticks=0 to 1000000 "
    "(a still picture after that many clock ticks), or for experiment, with seed, trials, "
    "participant, participant-number, first-design, exposure and scores (a reading-experiment session), "
    "or for replay=NAME, one of the site's samples, with at=SECONDS in it, or for live (the flight "
    "the server relays).";

namespace {

// Counts bytes of the input, not of the result: 24 escaped bytes make 96 characters between the
// quotes.
constexpr size_t kQuotedLength = 24;
// Seven digits reach at most 9999999, which fits even a 32-bit long, so the sum in ParseTicks
// cannot overflow before its range check. Leading zeros count: "0000005" is 5, but one more zero
// is refused.
constexpr size_t kMaxTicksDigits = 7;

// The text between quotes: printable ASCII as it is, other bytes as \xNN, cut after a few
// characters, so that any input makes a short single line.
std::string Quoted(const char* text) {
    std::string out = "'";
    size_t i = 0;
    for (; text[i] && i < kQuotedLength; ++i) {
        // Unsigned, because a negative char would be widened for %02X and print as FFFFFFE9
        // instead of E9.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, as \x5C, so a typed "\x41" cannot be mistaken for an
        // escaped byte.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    // Something is left only when the length limit ended the loop: 24 characters are shown whole,
    // 25 get the dots.
    if (text[i]) out += "...";
    return out + "'";
}

bool ParsePreset(const char* value, WebPreset* preset) {
    if (std::strcmp(value, "none") == 0) *preset = WebPreset::None;
    else if (std::strcmp(value, "reset") == 0) *preset = WebPreset::Reset;
    else if (std::strcmp(value, "stress") == 0) *preset = WebPreset::Stress;
    else return false;
    return true;
}

// Decimal digits only: no sign, exponent, space or fraction.
bool ParseTicks(const char* value, long* ticks) {
    const size_t length = std::strlen(value);
    if (length == 0 || length > kMaxTicksDigits) return false;
    long n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (value[i] < '0' || value[i] > '9') return false;
        n = n * 10 + (value[i] - '0');
    }
    if (n > kMaxWebTicks) return false;
    *ticks = n;
    return true;
}

// A sample's name as the site lists it, with or without ".csv": lower-case letters, digits and
// '-', so that it names a file of the samples folder and nothing else.
bool ParseSampleName(const char* value, std::string* name) {
    std::string text = value;
    // A bare ".csv" is not shortened and then fails on its dot. "a.csv.csv" loses one ending and
    // fails on the other.
    if (text.size() > 4 && text.compare(text.size() - 4, 4, ".csv") == 0) text.resize(text.size() - 4);
    if (text.empty() || text.size() > kMaxSampleNameLength) return false;
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    *name = text + ".csv";
    return true;
}

// Seconds 0 to 10^7 in plain decimals ("90", "12.5"): no sign, exponent or space.
bool ParseSeconds(const char* value, double* seconds) {
    const size_t length = std::strlen(value);
    // The character set keeps out what strtod would otherwise take, such as "1e5", "0x10", "inf"
    // or leading spaces.
    if (length == 0 || length > 12 || std::strspn(value, "0123456789.") != length || value[0] == '.') return false;
    char* end = nullptr;
    const double parsed = std::strtod(value, &end);
    // With two dots, as in "1.2.3", strtod stops at the second one, so the end is not reached and
    // the text is refused. "5." passes as 5.
    if (*end != '\0' || !(parsed <= 1e7)) return false;
    *seconds = parsed;
    return true;
}

// Sets the options back to their defaults, since earlier pairs may already have filled some in.
// Returns false so that callers can refuse in one statement.
bool Refuse(std::string* problem, std::string text, WebOptions* options) {
    *problem = std::move(text);
    *options = WebOptions{};
    return false;
}

// The keys that are passed on together with a value; "scores" is handled apart because it goes on
// alone.
bool IsExperimentKey(const char* key) {
    for (const char* k : {"seed", "trials", "participant", "exposure", "participant-number", "first-design"}) {
        if (std::strcmp(key, k) == 0) return true;
    }
    return false;
}

}  // namespace

bool ParseWebOptions(int argc, const char* const* argv, WebOptions* options, std::string* problem) {
    *options = WebOptions{};
    bool presetSeen = false, ticksSeen = false, experiment = false, atSeen = false;
    std::vector<std::string> experimentValues;
    // Arguments come in pairs, so a switch such as live also needs its second argument, an empty
    // one.
    for (int i = 1; i < argc; i += 2) {
        const char* key = argv[i];
        if (std::strncmp(key, "--", 2) == 0) key += 2;
        if (i + 1 >= argc) return Refuse(problem, Quoted(key) + " has no value", options);
        const char* value = argv[i + 1];
        if (std::strcmp(key, "preset") == 0) {
            if (presetSeen) return Refuse(problem, "preset is given twice", options);
            presetSeen = true;
            if (!ParsePreset(value, &options->preset)) {
                return Refuse(problem, "preset " + Quoted(value) + " is not none, reset or stress", options);
            }
        } else if (std::strcmp(key, "ticks") == 0) {
            if (ticksSeen) return Refuse(problem, "ticks is given twice", options);
            ticksSeen = true;
            if (!ParseTicks(value, &options->ticks)) {
                return Refuse(problem, "ticks " + Quoted(value) + " is not a whole number from 0 to 1000000",
                              options);
            }
        } else if (std::strcmp(key, "replay") == 0) {
            // The name itself tells whether replay was seen, as ParseSampleName never accepts an
            // empty one. "at" needs its own flag because 0 is a valid moment.
            if (!options->replay.empty()) return Refuse(problem, "replay is given twice", options);
            if (!ParseSampleName(value, &options->replay))
                return Refuse(problem, "replay " + Quoted(value) + " is not the name of a sample", options);
            continue;
        } else if (std::strcmp(key, "at") == 0) {
            if (atSeen) return Refuse(problem, "at is given twice", options);
            atSeen = true;
            if (!ParseSeconds(value, &options->at))
                return Refuse(problem, "at " + Quoted(value) + " is not a number of seconds from 0", options);
            continue;
        } else if (std::strcmp(key, "live") == 0) {
            if (*value) return Refuse(problem, "live takes no value", options);
            options->live = true;
            continue;
        } else if (std::strcmp(key, "experiment") == 0) {
            experiment = true;
            continue;
        } else if (std::strcmp(key, "scores") == 0) {
            experimentValues.push_back("--scores");  // a switch: its value, if any, is not read
            continue;
        } else if (IsExperimentKey(key)) {
            // The value is not judged here; ParseCommandLine does that later, when
            // ExperimentFromQuery passes the list on.
            experimentValues.push_back(std::string("--") + key);
            experimentValues.push_back(value);
            continue;
        } else {
            return Refuse(problem, Quoted(key) + " is not something the page takes", options);
        }
        // Reached by preset and ticks alone, as the other branches continue or return. Even
        // preset=none therefore asks for the still picture.
        options->comparable = true;
    }
    // The first entry is always a key, so skipping its two dashes quotes it without them: "--seed"
    // is reported as 'seed'.
    if (!experimentValues.empty() && !experiment)
        return Refuse(problem, Quoted(experimentValues[0].c_str() + 2) + " needs experiment", options);
    if (experiment && options->comparable)
        return Refuse(problem, "experiment does not go with preset or ticks", options);
    if (atSeen && options->replay.empty()) return Refuse(problem, "at needs replay", options);
    if (!options->replay.empty() && (experiment || options->comparable))
        return Refuse(problem, "replay does not go with preset, ticks or experiment", options);
    if (options->live && (experiment || options->comparable || !options->replay.empty()))
        return Refuse(problem, "live goes with nothing else", options);
    // Without experiment the list stays empty, which ExperimentFromQuery takes as no session asked
    // for.
    if (experiment) {
        options->experimentArguments.push_back("--experiment");
        options->experimentArguments.insert(options->experimentArguments.end(), experimentValues.begin(),
                                            experimentValues.end());
    }
    problem->clear();
    return true;
}

// A server without a source is a success with `any` false, unlike a message that cannot be used,
// which returns false with a reason. orvale_live_open goes by the reason and not by the result, so
// each success must leave `problem` empty.
bool ParseLiveSource(const char* protocol, const char* address, bool instruments, LiveSource* source,
                     std::string* problem) {
    *source = LiveSource{};
    if (!protocol || !address) {
        *problem = "the server named no source";
        return false;
    }
    // Decided before the address is looked at, so "none" may come with an empty one.
    if (std::strcmp(protocol, "none") == 0) {
        problem->clear();
        return true;
    }
    if (std::strcmp(protocol, "flightgear") == 0) {
        source->protocol = sources::Protocol::FlightGear;
    } else if (std::strcmp(protocol, "xplane") == 0) {
        source->protocol = sources::Protocol::XPlane;
    } else {
        *problem = "the server's source " + Quoted(protocol) + " is not flightgear or xplane";
        return false;
    }
    const size_t length = std::strlen(address);
    bool printable = length > 0 && length <= kMaxLiveAddress;
    // Spaces are refused as well as control bytes. Bytes from 0x80 up fail one of the two
    // comparisons whether char is signed or not.
    for (size_t i = 0; printable && i < length; ++i) printable = address[i] > 0x20 && address[i] < 0x7F;
    if (!printable) {
        *problem = "the server's address " + Quoted(address) + " is not an address";
        return false;
    }
    // Set only after both checks, so a refused address leaves `any` false although the protocol is
    // already filled in.
    source->any = true;
    source->address = address;
    source->instruments = instruments;
    problem->clear();
    return true;
}
