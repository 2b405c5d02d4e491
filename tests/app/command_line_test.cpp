// The command line: what each form of argument asks for, the scale it chooses with and
// without GDK_SCALE, and the manual page in step with --help.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "support/command_lines.h"
#include "support/case_names.h"

namespace {

using Action = CommandLine::Action;

// Takes the list by value and moves only that copy on, so a table row passed in keeps its
// arguments and can still be read afterwards, as the scale test does for its failure message. The
// list holds no program name: an empty one is a plain run, and a first element "now" is already an
// unexpected argument.
CommandLine Parse(std::vector<std::string> args) { return ParseArguments(std::move(args)); }

// One row of the option table. Which fields count depends on action: error is compared for Fail
// rows, scale for the others.
struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    Action action;
    // 0 when no --scale was given, which ChooseScale later turns into GDK_SCALE or 1. The 0 in
    // Fail rows is a filler that is not compared.
    int scale;
    const char* error;  // the start of the message, for failures
};

// Rows combining options fix the order rules: help beats version even when it comes second, the
// last --scale wins, and a scale read before -h is kept. In the control_characters and non_ascii
// rows the doubled backslashes mean that the message must spell the bytes out, a line feed as a
// backslash and an n, not repeat them raw.
const ParseCase kParseCases[] = {
    {"none", {}, Action::Run, 0, ""},
    {"help", {"--help"}, Action::Help, 0, ""},
    {"help_short", {"-h"}, Action::Help, 0, ""},
    {"help_abbreviated", {"--he"}, Action::Help, 0, ""},
    {"version", {"--version"}, Action::Version, 0, ""},
    {"help_wins_over_version", {"--version", "--help"}, Action::Help, 0, ""},
    {"scale_separate", {"--scale", "3"}, Action::Run, 3, ""},
    {"scale_joined", {"--scale=4"}, Action::Run, 4, ""},
    {"scale_last_wins", {"--scale", "2", "--scale", "1"}, Action::Run, 1, ""},
    {"scale_then_help", {"--scale", "2", "-h"}, Action::Help, 2, ""},
    {"scale_zero", {"--scale", "0"}, Action::Fail, 0, "orvale: invalid scale '0'"},
    {"scale_five", {"--scale", "5"}, Action::Fail, 0, "orvale: invalid scale '5'"},
    {"scale_fraction", {"--scale", "1.5"}, Action::Fail, 0, "orvale: invalid scale '1.5'"},
    {"scale_signed", {"--scale", "+2"}, Action::Fail, 0, "orvale: invalid scale '+2'"},
    {"scale_empty", {"--scale="}, Action::Fail, 0, "orvale: invalid scale ''"},
    {"scale_missing", {"--scale"}, Action::Fail, 0, "orvale: option '--scale' needs a value"},
    {"unknown_long", {"--fast"}, Action::Fail, 0, "orvale: unknown option '--fast'"},
    {"unknown_short", {"-q"}, Action::Fail, 0, "orvale: unknown option '-q'"},
    {"value_for_flag", {"--version=2"}, Action::Fail, 0, "orvale: option '--version=2' takes no value"},
    {"argument", {"now"}, Action::Fail, 0, "orvale: unexpected argument 'now'"},
    {"control_characters", {"--x\ny\x1b[31mRED"}, Action::Fail, 0, "orvale: unknown option '--x\\ny\\x1b[31mRED'"},
    {"non_ascii", {"caf\xc3\xa9"}, Action::Fail, 0, "orvale: unexpected argument 'caf\\xc3\\xa9'"},
    {"port_zero", {"--flightgear=0"}, Action::Fail, 0, "orvale: invalid port '0' (1..65535)"},
    {"port_too_big", {"--xplane=65536"}, Action::Fail, 0, "orvale: invalid port '65536'"},
    {"port_words", {"--xplane=fast"}, Action::Fail, 0, "orvale: invalid port 'fast'"},
    {"two_sources", {"--flightgear", "--xplane"}, Action::Fail, 0, "orvale: --flightgear, --xplane and --replay exclude"},
    {"source_and_replay", {"--replay", "a.csv", "--xplane"}, Action::Fail, 0, "orvale: --flightgear, --xplane and"},
    {"listen_alone", {"--listen", "0.0.0.0"}, Action::Fail, 0, "orvale: --listen needs --flightgear or --xplane"},
    {"listen_with_replay", {"--replay=a", "--listen=::"}, Action::Fail, 0, "orvale: --listen needs"},
    {"replay_missing", {"--replay"}, Action::Fail, 0, "orvale: option '--replay' needs a value"},
    {"instruments_alone", {"--instruments"}, Action::Fail, 0, "orvale: --instruments needs --flightgear, --xplane"},
    {"record_twice", {"--record", "a.csv", "--record=b.csv"}, Action::Fail, 0, "orvale: --record is given twice"},
    {"record_nameless", {"--record="}, Action::Fail, 0, "orvale: option '--record' needs a file name"},
};

// One accepted command line and the whole feed it must produce, so options that were not given are
// checked for their defaults too.
struct SourceCase {
    const char* name;
    std::vector<std::string> args;
    sources::FeedOptions::Kind kind;
    // 0 where the feed listens on no port; 5500 and 49003 are what the two network sources get
    // when the option carries no number.
    int port;
    const char* listen;
    sources::Reading reading;
    const char* file;
    // Held beside the feed, not in it: recording combines with a replay and also works with no
    // source at all.
    const char* record;
};

TEST(CommandLineSources, OptionsChooseTheFeed) {
    using Kind = sources::FeedOptions::Kind;
    using sources::Reading;
    const SourceCase cases[] = {
        {"none", {}, Kind::None, 0, "127.0.0.1", Reading::FlightModel, "", ""},
        {"flightgear", {"--flightgear"}, Kind::FlightGear, 5500, "127.0.0.1", Reading::FlightModel, "", ""},
        {"flightgear_port", {"--flightg=6001"}, Kind::FlightGear, 6001, "127.0.0.1", Reading::FlightModel, "", ""},
        {"xplane_v6", {"--xplane", "--listen", "::1", "--instruments"}, Kind::XPlane, 49003, "::1",
         Reading::Instruments, "", ""},
        {"replay_and_record", {"--replay", "in.csv", "--record=out.csv"}, Kind::Replay, 0, "127.0.0.1",
         Reading::FlightModel, "in.csv", "out.csv"},
        {"record_alone", {"--record", "out.csv"}, Kind::None, 0, "127.0.0.1", Reading::FlightModel, "", "out.csv"},
    };
    for (const SourceCase& c : cases) {
        const CommandLine line = Parse(c.args);
        // Stops the test at the first row that is refused, since the feed of a failed parse says
        // nothing; the message shows why it was refused.
        ASSERT_EQ(line.action, Action::Run) << c.name << ": " << line.error;
        EXPECT_EQ(line.feed.kind, c.kind) << c.name;
        EXPECT_EQ(line.feed.port, c.port) << c.name;
        EXPECT_EQ(line.feed.listen, c.listen) << c.name;
        EXPECT_EQ(line.feed.reading, c.reading) << c.name;
        EXPECT_EQ(line.feed.file, c.file) << c.name;
        EXPECT_EQ(line.record, c.record) << c.name;
    }
}

class CommandLineParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, AsksForWhatItSays) {
    const ParseCase& k = GetParam();
    const CommandLine line = Parse(k.args);
    EXPECT_EQ(line.action, k.action);
    if (k.action == Action::Fail) {
        // Searching backwards from position 0 can only match at 0, so this is a "starts with"
        // test. An empty error would match every message, so a Fail row needs a real one.
        EXPECT_EQ(line.error.rfind(k.error, 0), 0u) << line.error;
        EXPECT_NE(line.error.find("try 'orvale --help'"), std::string::npos) << line.error;
        // Also holds for the control_characters row, whose argument contains a line feed: it
        // passes only because the message escapes it.
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line";
    } else {
        EXPECT_EQ(line.scale, k.scale);
    }
}

// Each row becomes a test of its own, so one wrong row does not hide the others. GoogleTest
// accepts only unique names made of letters, digits and underscores, which the rows' names keep
// to.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineParse, testing::ValuesIn(kParseCases),
                         CaseByName());

// A bad GDK_SCALE is ignored where a bad --scale is an error: "5" in the variable gives 1, while
// --scale 5 fails. "2x" gives 1 as well, so a leading digit is not enough. The last row shows that
// an explicit --scale 1 is told apart from none given, as it beats a GDK_SCALE of 4.
TEST(CommandLineScale, OptionThenGdkScaleThenOne) {
    struct Case {
        std::vector<std::string> args;
        const char* gdkScale;
        int scale;
    } cases[] = {
        {{}, nullptr, 1},        {{}, "2", 2},     {{}, "4", 4},       {{}, "0", 1},
        {{}, "5", 1},            {{}, "1.5", 1},   {{}, "2x", 1},      {{}, "", 1},
        {{"--scale", "3"}, "2", 3}, {{"--scale", "1"}, "4", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseScale(Parse(c.args), c.gdkScale), c.scale)
            << "GDK_SCALE=" << (c.gdkScale ? c.gdkScale : "(unset)") << " with " << c.args.size() << " arguments";
    }
}

TEST(CommandLineText, VersionNamesTheProgramItsLicenceAndTheFontLicence) {
    const std::string text = VersionText();
    // The line feed in the pattern pins the end of the version, so a longer one that merely begins
    // with it does not pass. ORVALE_VERSION has to be a string literal for the pieces to join.
    EXPECT_EQ(text.rfind("orvale " ORVALE_VERSION "\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nCopyright (C) 2026 the orvale developers\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nLicense: MIT"), std::string::npos) << text;
    EXPECT_NE(text.find("SIL Open Font License 1.1"), std::string::npos) << text;
}

// The options --help lists ("-h", "--help", ...), from its lines that start with a dash.
std::set<std::string> HelpOptions() {
    std::set<std::string> found;
    std::istringstream lines(UsageText());
    // Group 1 is the first option after the indent, group 2 a long form after a comma. A line
    // starting "  -h, --help" yields both; one starting "  --scale" yields group 1 alone.
    const std::regex option(R"(^\s+(-[-a-z]+)(?:, (--[a-z]+))?)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, option)) continue;
        for (size_t i = 1; i < m.size(); ++i) {
            // Without this check an absent second option would put an empty string into the set.
            if (m[i].matched) found.insert(m[i].str());
        }
    }
    return found;
}

// The options the manual page's OPTIONS section describes, from the line after each .TP.
std::set<std::string> ManPageOptions(const std::string& page) {
    std::set<std::string> found;
    std::istringstream lines(page);
    bool inOptions = false, tagNext = false;
    // The page writes a dash as \-, so the pattern looks for one or two of these followed by
    // letters.
    const std::regex option(R"(\\-(?:\\-)?[a-z]+)");
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH", 0) == 0) inOptions = line.find("OPTIONS") != std::string::npos;
        if (!inOptions) continue;
        // Only the tag line is searched, so options mentioned in the descriptions below it are not
        // counted.
        if (tagNext) {
            for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it) {
                // Turns \-\-scale into --scale, the spelling HelpOptions collects.
                found.insert(std::regex_replace(it->str(), std::regex(R"(\\-)"), "-"));
            }
        }
        // Set after the scan, so that it applies to the next line; set before it, the .TP line
        // itself would be taken for the tag.
        tagNext = line.rfind(".TP", 0) == 0;
    }
    return found;
}

TEST(CommandLineText, ManualPageDescribesExactlyTheOptionsOfHelp) {
    std::ifstream file(ORVALE_MAN_PAGE);
    ASSERT_TRUE(file) << ORVALE_MAN_PAGE;
    std::stringstream page;
    page << file.rdbuf();
    const std::set<std::string> help = HelpOptions();
    // Spelled out because comparing the two texts alone would also pass if both scans found
    // nothing. A new option therefore has to be added here, in the help and in the page.
    EXPECT_EQ(help, (std::set<std::string>{"-h", "--help", "--version", "--scale", "--flightgear", "--xplane", "--listen",
                                           "--instruments", "--replay", "--record", "--experiment",
                                           "--participant", "--output", "--seed", "--trials", "--exposure"}));
    EXPECT_EQ(ManPageOptions(page.str()), help);
    EXPECT_NE(page.str().find("\"orvale " ORVALE_VERSION "\""), std::string::npos) << "the page's version";
    for (const char* section : {".SH EXIT STATUS", ".SH ENVIRONMENT", ".SH KEYS", ".SH MOUSE"}) {
        EXPECT_NE(page.str().find(section), std::string::npos) << section;
    }
    EXPECT_NE(page.str().find(".B GDK_SCALE"), std::string::npos);
}

// What a section of the page says: from its .SH line to the next.
std::string ManPageSection(const std::string& page, const std::string& name) {
    const size_t start = page.find(".SH " + name + "\n");
    // An absent section gives an empty string, in which no expected text is found, so the caller's
    // check fails and names the section.
    if (start == std::string::npos) return {};
    // For the last section the search gives npos, and the huge count left after the subtraction is
    // cut by substr to the end of the page. The line feed before the next .SH is left out, so an
    // expected text ending in one must have another line after it in its section.
    return page.substr(start, page.find("\n.SH ", start + 1) - start);
}

TEST(CommandLineText, ManualPageNamesWhatTheProgramReadsAndLeaves) {
    std::ifstream file(ORVALE_MAN_PAGE);
    ASSERT_TRUE(file) << ORVALE_MAN_PAGE;
    std::stringstream page;
    page << file.rdbuf();
    // The macro in front and the line feed behind make an entry match a whole line: ".B DISPLAY"
    // is not satisfied by the WAYLAND_DISPLAY line. The last text spans two lines, so it depends
    // on where the page breaks them.
    const struct {
        const char* section;
        const char* text;
    } told[] = {
        {"ENVIRONMENT", ".B WAYLAND_DISPLAY\n"},
        {"ENVIRONMENT", ".B SDL_VIDEODRIVER\n"},
        {"ENVIRONMENT", ".B DISPLAY\n"},
        {"DESCRIPTION", "on Wayland at the first output's scale"},
        {"FILES", ".I /usr/share/orvale/flightgear/orvale.xml\n"},
        {"FILES", ".I /usr/share/doc/orvale/GUIDE.md\n"},
        {"EXIT STATUS", ".B \\-\\-record\nor the experiment's log could not be written"},
    };
    for (const auto& t : told) {
        EXPECT_NE(ManPageSection(page.str(), t.section).find(t.text), std::string::npos) << t.section << ": " << t.text;
    }
    EXPECT_NE(std::string(UsageText()).find("the whole scale of a Wayland output"), std::string::npos)
        << "--help leaves out the Wayland default scale";
}

// The README shows --help as the program prints it.
TEST(CommandLineText, ReadmeShowsTheHelpOfThisProgram) {
    std::ifstream file(ORVALE_README);
    ASSERT_TRUE(file) << ORVALE_README;
    std::stringstream readme;
    readme << file.rdbuf();
    // The whole help text must appear in one piece, so a changed space or line break in either
    // place fails too.
    EXPECT_NE(readme.str().find(UsageText()), std::string::npos) << "the README's copy of --help is stale";
}

// A person who has only the keyboard learns from either how to start the clock.
TEST(CommandLineText, HelpAndManualPageNameTheKeyboardsKeys) {
    std::ifstream file(ORVALE_MAN_PAGE);
    ASSERT_TRUE(file) << ORVALE_MAN_PAGE;
    std::stringstream page;
    page << file.rdbuf();
    const size_t section = page.str().find(".SH KEYS");
    // Has to stop the test here: substr with npos as its start would throw.
    ASSERT_NE(section, std::string::npos);
    const std::string keys = page.str().substr(section);
    for (const char* key : {"Tab", "Shift+Tab", "Space", "Enter", "Alt+S", "Alt+R", "Alt+T", "F1", "Ctrl+Q"}) {
        EXPECT_NE(std::string(UsageText()).find(key), std::string::npos) << "--help: " << key;
        EXPECT_NE(keys.find(key), std::string::npos) << "man page: " << key;
    }
}

}  // namespace
