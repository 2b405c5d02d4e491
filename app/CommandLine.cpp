// The command line: parsed with getopt_long, which also accepts --scale=N and abbreviations.
#include "app/CommandLine.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdi.h"

#ifndef ORVALE_VERSION
#error "the build passes ORVALE_VERSION"
#endif

namespace {

// Long-option codes start at 256, above any character getopt_long can return, so none can be
// mistaken for 'h', ':' or '?'. A new option needs a code of its own here, a row in kOptions and a
// case in the switch.
constexpr int kScaleOption = 256;
constexpr int kVersionOption = 257;
constexpr int kFlightGearOption = 258;
constexpr int kXPlaneOption = 259;
constexpr int kListenOption = 260;
constexpr int kInstrumentsOption = 261;
constexpr int kReplayOption = 262;
constexpr int kRecordOption = 263;

// The experiment's options.
constexpr int kExperimentOption = 300;
constexpr int kParticipantOption = 301;
constexpr int kOutputOption = 302;
constexpr int kSeedOption = 303;
constexpr int kTrialsOption = 304;
constexpr int kExposureOption = 305;
constexpr size_t kMaxParticipantLength = 32;

// A whole number 1..kMaxDeviceScale, else 0.
int ParseScale(const char* text) {
    // strtol would accept leading spaces and a sign, so the first character must be a digit: " 2"
    // and "+2" both give 0. Null is accepted because ChooseScale passes on an environment value
    // that may be unset.
    if (!text || *text < '0' || *text > '9') return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The number must reach the end of the text, so "2x" gives 0. An overflowing number comes back
    // from strtol as LONG_MAX and fails the range test, so errno need not be looked at.
    return *end == '\0' && value >= 1 && value <= gdi::kMaxDeviceScale ? int(value) : 0;
}

// A UDP port 1..65535, else 0.
int ParsePort(const char* text) {
    if (!text || *text < '0' || *text > '9') return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // 0 can stand for failure because it is outside the accepted range: "5500" gives 5500, while
    // "0", "65536" and "5500a" all give 0.
    return *end == '\0' && value >= 1 && value <= 65535 ? int(value) : 0;
}

// Letters, digits, '-' and '_': the id goes into the log's file name.
bool ValidParticipant(const std::string& id) {
    if (id.empty() || id.size() > kMaxParticipantLength) return false;
    // isalnum is undefined for negative values, which a plain char can hold for bytes from 0x80
    // up, hence the cast.
    for (const char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// A whole number lo..hi, else -1.
long long ParseWhole(const char* text, long long lo, long long hi) {
    // The digit test also keeps out a minus sign: strtoull would accept "-1" and wrap it to a huge
    // unsigned number.
    if (!text || *text < '0' || *text > '9') return -1;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an older ERANGE would
    // make a good number fail.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The upper limit is compared unsigned, before the conversion to signed, so a value above the
    // signed range is refused before it could turn negative. A result of -1 is unambiguous as long
    // as `lo` is not negative; the callers pass 0 and 1.
    if (*end != '\0' || errno == ERANGE || value > (unsigned long long)hi || (long long)value < lo) return -1;
    return (long long)value;
}

// Seconds 0.5..3 as milliseconds, else -1.
int ParseExposure(const char* text) {
    // A leading point is allowed, so ".5" is half a second; signs, spaces and words such as "inf"
    // or "nan", which strtod would take, stop here.
    if (!text || ((*text < '0' || *text > '9') && *text != '.')) return -1;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // Written as a negated range so that a value which compares false with everything would be
    // refused too.
    if (*end != '\0' || !(seconds >= 0.5 && seconds <= 3.0)) return -1;
    // Adding a half before truncating rounds to the nearest millisecond: 1.5 gives 1500 and 0.5006
    // gives 501.
    return int(seconds * 1000.0 + 0.5);
}

// Starts from a fresh CommandLine, so nothing parsed before the error travels with it. `what`
// often quotes raw argument text, so the finished message goes through Printable and stays on one
// line.
CommandLine Failure(std::string what) {
    CommandLine line;
    line.action = CommandLine::Action::Fail;
    line.error = Printable("orvale: " + what + "; try 'orvale --help'");
    return line;
}

// The source options exclude each other; --listen needs a live source, --instruments a source.
std::string SourceConflict(const CommandLine& line, int sourceCount, bool listenGiven, bool instrumentsGiven) {
    using Kind = sources::FeedOptions::Kind;
    // The count is of source options given, not of different kinds, so naming one source twice is
    // refused here as well.
    if (sourceCount > 1) return "--flightgear, --xplane and --replay exclude each other";
    if (listenGiven && line.feed.kind != Kind::FlightGear && line.feed.kind != Kind::XPlane)
        return "--listen needs --flightgear or --xplane";
    if (instrumentsGiven && line.feed.kind == Kind::None)
        return "--instruments needs --flightgear, --xplane or --replay";
    return "";
}

}  // namespace

// Stops at the first error and reports that one. Help and Version do not end the scan: a bad
// option after --help still gives Fail. Rules between options are checked after the loop, so the
// order on the line does not matter. getopt keeps its place in global variables, so two calls must
// not run at the same time.
CommandLine ParseCommandLine(int argc, char** argv) {
    // With a null flag pointer getopt_long returns the fourth field, which the switch below tests.
    // The row of zeros ends the table and must stay last.
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersionOption},
        {"scale", required_argument, nullptr, kScaleOption},
        {"flightgear", optional_argument, nullptr, kFlightGearOption},
        {"xplane", optional_argument, nullptr, kXPlaneOption},
        {"listen", required_argument, nullptr, kListenOption},
        {"instruments", no_argument, nullptr, kInstrumentsOption},
        {"replay", required_argument, nullptr, kReplayOption},
        {"record", required_argument, nullptr, kRecordOption},
        {"experiment", no_argument, nullptr, kExperimentOption},
        {"participant", required_argument, nullptr, kParticipantOption},
        {"output", required_argument, nullptr, kOutputOption},
        {"seed", required_argument, nullptr, kSeedOption},
        {"trials", required_argument, nullptr, kTrialsOption},
        {"exposure", required_argument, nullptr, kExposureOption},
        {nullptr, 0, nullptr, 0},
    };
    using Kind = sources::FeedOptions::Kind;
    CommandLine line;
    int sourceCount = 0;
    // Holds the name of the latest such option, so the message can say which one lacked
    // --experiment.
    std::string experimentOnly;  // an experiment option given, for the check below
    bool listenGiven = false;
    bool instrumentsGiven = false;
    // An optional value arrives only when attached with '=': "--xplane 49003" leaves optarg null,
    // takes the default port, and 49003 is then refused as an unexpected argument. A false result
    // means that the given text was no port, so the callers can quote optarg.
    auto live = [&](Kind kind, int defaultPort) {
        ++sourceCount;
        line.feed.kind = kind;
        line.feed.port = optarg ? ParsePort(optarg) : defaultPort;
        return line.feed.port != 0;
    };
    opterr = 0;  // the messages are ours
    optind = 0;  // a full restart of getopt's scan, so it can parse more than once
    for (;;) {
        int index = -1;
        // The leading '+' stops the scan at the first non-option instead of reordering argv. The
        // ':' makes a missing value come back as ':' rather than '?', which gives it a message of
        // its own.
        const int c = getopt_long(argc, argv, "+:h", kOptions, &index);
        if (c == -1) break;
        // Used for the messages below. When a long option lacks its value, it was the last
        // argument and optind is one past it, so this is the option as typed, abbreviated or not.
        const std::string seen = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        switch (c) {
            case 'h': line.action = CommandLine::Action::Help; break;
            case kVersionOption:
                // Help wins in either order: it overwrites Version above, and Version does not
                // overwrite it here.
                if (line.action != CommandLine::Action::Help) line.action = CommandLine::Action::Version;
                break;
            case kScaleOption:
                line.scale = ParseScale(optarg);
                // 0 also means "not given" in CommandLine, so a bad value has to be refused here
                // or ChooseScale would quietly fall back to the environment.
                if (line.scale == 0) return Failure("invalid scale '" + std::string(optarg) + "' (a whole number 1..4)");
                break;
            case kFlightGearOption:
                if (!live(Kind::FlightGear, sources::kFlightGearPort))
                    return Failure("invalid port '" + std::string(optarg) + "' (1..65535)");
                break;
            case kXPlaneOption:
                if (!live(Kind::XPlane, sources::kXPlanePort))
                    return Failure("invalid port '" + std::string(optarg) + "' (1..65535)");
                break;
            case kListenOption:
                line.feed.listen = optarg;
                listenGiven = true;
                break;
            case kInstrumentsOption:
                line.feed.reading = sources::Reading::Instruments;
                instrumentsGiven = true;
                break;
            case kReplayOption:
                ++sourceCount;
                line.feed.kind = Kind::Replay;
                line.feed.file = optarg;
                break;
            case kRecordOption:
                // A name already present shows that the option came before. This works because an
                // empty name is refused two lines down.
                if (!line.record.empty()) return Failure("--record is given twice (one recording a run)");
                line.record = optarg;
                if (line.record.empty()) return Failure("option '--record' needs a file name");
                break;
            case kExperimentOption: line.experiment.enabled = true; break;
            case kParticipantOption:
                line.experiment.participant = optarg;
                experimentOnly = "--participant";
                if (!ValidParticipant(optarg))
                    return Failure("invalid participant '" + std::string(optarg) +
                                   "' (1 to 32 letters, digits, '-' or '_')");
                break;
            case kOutputOption:
                line.experiment.output = optarg;
                experimentOnly = "--output";
                // PrepareExperiment reads an empty output as a request for the default name, so an
                // empty name given explicitly must not get that far.
                if (line.experiment.output.empty()) return Failure("option '--output' needs a file name");
                break;
            case kSeedOption: {
                // The upper limit is the largest 32-bit unsigned number, so the conversion to
                // uint32_t below loses nothing.
                const long long seed = ParseWhole(optarg, 0, 4294967295LL);
                if (seed < 0) return Failure("invalid seed '" + std::string(optarg) + "' (0..4294967295)");
                line.experiment.seed = uint32_t(seed);
                // Kept apart from the value because 0 is a valid seed; without it
                // PrepareExperiment could not tell "--seed 0" from no seed.
                line.experiment.seedGiven = true;
                experimentOnly = "--seed";
                break;
            }
            case kTrialsOption: {
                // The number is stored as typed. The limit 960 is 60 x 16, so rounding up to a
                // multiple of 16, as the help text describes, cannot pass it.
                const long long trials = ParseWhole(optarg, 1, 960);
                if (trials < 0) return Failure("invalid number of trials '" + std::string(optarg) + "' (1..960)");
                line.experiment.trials = int(trials);
                experimentOnly = "--trials";
                break;
            }
            case kExposureOption:
                line.experiment.exposureMs = ParseExposure(optarg);
                if (line.experiment.exposureMs < 0)
                    return Failure("invalid exposure '" + std::string(optarg) + "' (0.5..3 seconds)");
                experimentOnly = "--exposure";
                break;
            case ':': return Failure("option '" + seen + "' needs a value");
            default:
                // After '?', optopt holds the code of a long option that was given a value it does
                // not take, or the letter of an unknown short option. It is 0 for an unknown or
                // ambiguous long name.
                if (optopt != 0 && seen.starts_with("--")) return Failure("option '" + seen + "' takes no value");
                if (optopt != 0) return Failure(std::string("unknown option '-") + char(optopt) + "'");
                return Failure("unknown option '" + seen + "'");
        }
    }
    // Because the scan stops at the first non-option, whatever is left, including words after
    // "--", is refused, and the first of them is named.
    if (optind < argc) return Failure("unexpected argument '" + std::string(argv[optind]) + "'");
    // Needs the whole line read: "--listen ::1 --flightgear" is valid although the source comes
    // second.
    const std::string conflict = SourceConflict(line, sourceCount, listenGiven, instrumentsGiven);
    if (!conflict.empty()) return Failure(conflict);
    if (!experimentOnly.empty() && !line.experiment.enabled) return Failure(experimentOnly + " needs --experiment");
    if (line.experiment.enabled && (sourceCount > 0 || !line.record.empty()))
        return Failure("--experiment excludes the flight sources and --record");
    return line;
}

// A backslash in the input is left as it is, so the result is for reading and cannot be turned
// back into the original bytes.
std::string Printable(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        // Without the unsigned type, bytes from 0x80 up could be negative and index outside kHex.
        // Byte 0x1B is split into 1 and 11 and becomes \x1b; a two-byte UTF-8 letter becomes two
        // escapes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') out += "\\n";
        else if (byte == '\t') out += "\\t";
        else if (byte < 0x20 || byte >= 0x7F) out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        else out += c;
    }
    return out;
}

int PrintToStdout(const char* program, std::string_view text) {
    // fwrite may do no more than fill stdio's buffer, so the flush is part of the test: a full
    // disk often shows up there first.
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
    // Copied at once, because building and printing the message may change errno.
    const std::string why = std::strerror(errno);
    std::fprintf(stderr, "%s\n", Printable(std::string(program) + ": cannot write the standard output: " + why).c_str());
    return 1;
}

int ChooseScale(const CommandLine& line, const char* gdkScale) {
    if (line.scale != 0) return line.scale;
    // ParseScale applies the same rules as for --scale, but a bad value is no error here: "2.5" or
    // an unset variable gives 1.
    const int fromEnvironment = ParseScale(gdkScale);
    return fromEnvironment != 0 ? fromEnvironment : 1;
}

// The ranges and defaults in this text are written by hand, so a limit changed in the parser above
// has to be changed here too.
const char* UsageText() {
    return "Usage: orvale [OPTION]...\n"
           "Shows one simulated flight on aircraft instrument tapes: non-linear tapes on top,\n"
           "conventional tapes below; scroll bars set the values, a 50 Hz clock flies them.\n"
           "\n"
           "  -h, --help       print this help and exit\n"
           "      --version    print the version and exit\n"
           "      --scale N    draw each pixel as N x N, N = 1..4 (default: GDK_SCALE, else\n"
           "                   the whole scale of a Wayland output, else 1)\n"
           "\n"
           "Flight data from outside (the tapes, bars and readouts follow it):\n"
           "      --flightgear[=PORT]  receive FlightGear's generic protocol over UDP (default\n"
           "                           port 5500): put orvale.xml in $FG_ROOT/Protocol/, run\n"
           "                           fgfs --generic=socket,out,10,127.0.0.1,5500,udp,orvale\n"
           "      --xplane[=PORT]      receive X-Plane's data output (default port 49003; tick\n"
           "                           rows 3, 4 and 20, and 1 for its times)\n"
           "      --listen ADDRESS     receive on this IPv4 or IPv6 address (default 127.0.0.1)\n"
           "      --instruments        show what the aircraft's instruments indicate, not what\n"
           "                           its flight model flies\n"
           "      --replay FILE        play a recording at its own pace (Start/Stop pauses)\n"
           "      --record FILE        write what the tapes show, one line a tick (never\n"
           "                           overwrites a file)\n"
           "\n"
           "A reading experiment on the two designs (each trial shows one tape briefly):\n"
           "      --experiment         run a session: instructions, 4 practice trials, the\n"
           "                           trials, the participant's figures; Escape ends it\n"
           "      --participant ID     the participant's id, letters, digits, - and _\n"
           "                           (default anonymous)\n"
           "      --output FILE        the CSV log, one row a trial (default\n"
           "                           orvale-experiment-ID-TIME.csv; never overwrites a file)\n"
           "      --seed N             the plan's seed, 0..4294967295 (default: the start time)\n"
           "      --trials N           trials, rounded up to a multiple of 16 (default 96)\n"
           "      --exposure SECONDS   how long a stimulus shows, 0.5..3 (default 1.5)\n"
           "\n"
           "Keys: Tab and Shift+Tab move through the buttons and scroll bars; Space or Enter\n"
           "presses a button; Alt+S starts and stops the clock, Alt+R loads Reset, Alt+T\n"
           "loads Stress, F1 opens the guide and Ctrl+Q quits, wherever the keyboard is.\n"
           "\n"
           "Exit status: 0 when the window was closed, 1 when no window could be opened or a\n"
           "recording could not be written, 2 for a bad command line or a source that cannot\n"
           "be opened, 130 or 143 when SIGINT or SIGTERM ended it.\n";
}

// ORVALE_VERSION must be a string literal, since it is joined to its neighbours at compile time.
// PrepareExperiment stores the first line as the session's version, so the name and version must
// stay alone on it.
std::string VersionText() {
    return "orvale " ORVALE_VERSION "\n"
           "Copyright (C) 2026 the orvale developers\n"
           "License: MIT <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n"
           "The embedded glyphs of the Liberation Sans fonts are under the SIL Open Font License 1.1.\n";
}
