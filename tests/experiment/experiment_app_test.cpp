// The session on the whole program in the headless host: keys as the keyboard sends them, at
// virtual times; the pictures of the exposure and the mask; the keyboard and mouse held.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "app/ExperimentMode.h"
#include "app/WinMain.h"
#include "experiment/Experiment.h"
#include "resources/ResourceIds.h"
#include "resources/Pictures.h"
#include "support/app_fixture.h"
#include "tapes/PanelSurfaces.h"
#include "tapes/TapeObjects.h"
#include "support/pixels.h"
#include "tests/experiment/log_rows.h"

namespace {

// Opened() compares one pixel of each panel with this colour exactly, so it must equal the cover
// the program paints. With another shade, all four panels would count as open.
constexpr uint32_t kCover = SurfaceRgb(58, 62, 70);
// Goes both into the options and into MakePlan, which is what lets a test know the trials in
// advance.
constexpr uint32_t kSeed = 5;

class ExperimentAppTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ExperimentOptions options;
        options.enabled = true;
        options.output = "-";
        options.participant = "P1";
        options.seed = kSeed;
        options.seedGiven = true;
        options.trials = 40;
        std::string error;
        ASSERT_TRUE(PrepareExperiment(options, 1000, &error)) << error;
        HACCEL table = LoadAcceleratorsA(app.instance, MAKEINTRESOURCEA(IDC_ORVALE));
        headless::SetPumpFilter([table](MSG* msg) {
            return ExperimentTakesMessage(msg) || TranslateMainWindowAccelerator(table, msg);
        });
        BeginExperiment();
        headless::Pump();
        plan = experiment::MakePlan(PlanOptionsFor(options, kSeed));
    }
    // Through the instruction pages to the first trial.
    void PassInstructions() {
        for (int page = 0; page < 3; ++page) headless::Key(Main(), VK_RETURN, 0, '\r');
    }
    void TearDown() override {
        StopExperiment();
        AppTest::TearDown();
    }
    // Runs tick by tick until the session shows a stimulus; false after `limitMs`.
    bool RunToOnset(int limitMs = 3000) {
        for (int t = 0; t < limitMs; t += 20) {
            headless::Run(20);
            if (Opened() >= 0) return true;
        }
        return false;
    }
    // The one panel not covered, or -1: judged by a pixel of its tape.
    int Opened() {
        int open = -1;
        for (int i = 0; i < 4; ++i) {
            const Rect& r = app.panelRects[i];
            const uint32_t p = appfixture::MainPicture().Row(r.top + 30)[r.left + (i < 2 ? 60 : 150)];
            if (p != kCover) open = i;
        }
        return open;
    }
    void Type(const std::string& text) {
        for (char c : text) headless::Key(Main(), WORD('0' + (c - '0')), 0, c);
        headless::Key(Main(), VK_RETURN, 0, '\r');
    }
    std::vector<std::map<std::string, std::string>> Rows() { return LogRows(ExperimentLogText()); }
    std::string Answer(const experiment::Trial& t, double offset) {
        return std::to_string(std::llround(t.Expected() + offset));
    }
    void AnswerTrial(const experiment::Trial& t, double offset) {
        switch (t.task) {
            case experiment::Task::Reading:
            case experiment::Task::Target:
            case experiment::Task::FarTarget: Type(Answer(t, offset)); break;
            case experiment::Task::Trend: headless::Key(Main(), t.rate > 0 ? VK_UP : VK_DOWN); break;
            case experiment::Task::Check:
            case experiment::Task::Band:
                headless::Key(Main(), t.Expected() > 0 ? 'Y' : 'N', 0, t.Expected() > 0 ? 'y' : 'n');
                break;
        }
        // A practice trial's feedback waits for Enter.
        if (t.practice) headless::Key(Main(), VK_RETURN, 0, '\r');
    }
    std::vector<experiment::Trial> plan;
};

TEST_F(ExperimentAppTest, InstructionsCoverEveryPanelUntilEnter) {
    headless::Run(2000);
    EXPECT_EQ(Opened(), -1);
    EXPECT_TRUE(ExperimentRunning());
    PassInstructions();
    ASSERT_TRUE(RunToOnset());
    EXPECT_EQ(Opened(), experiment::PanelOf(plan[0].design, plan[0].quantity));
}

TEST_F(ExperimentAppTest, ExposureShowsTheStimulusToItsLastTickAndTheMaskOnTheNext) {
    PassInstructions();
    ASSERT_TRUE(RunToOnset());
    const int panel = Opened();
    const Rect& r = app.panelRects[panel];
    headless::Run(1480);  // the onset tick was at 0 ms: this is the last tick of 1.5 s
    const Surface before = appfixture::MainPicture();
    PictureOnFailure keep(before, "last_exposure_tick");
    const uint32_t maskBase = SurfaceRgb(20, 20, 20);
    EXPECT_NE(before.Row(r.top + 1)[r.left + 1], maskBase);
    for (int i = 0; i < 4; ++i) {
        if (i != panel) {
            EXPECT_EQ(before.Row(app.panelRects[i].top + 100)[app.panelRects[i].left + 100], kCover) << i;
        }
    }
    headless::Run(20);
    const Surface after = appfixture::MainPicture();
    PictureOnFailure keepMask(after, "mask");
    EXPECT_EQ(after.Row(r.top + 1)[r.left + 1], maskBase);
}

TEST_F(ExperimentAppTest, ScriptedParticipantsAnswersAreLoggedAsTyped) {
    PassInstructions();
    // Practice: right answers; then the first trials: a right one, a wrong one, a gross one.
    const double offsets[] = {0, 0, 0, 0, 0, 0, 2, 7, 300};
    for (size_t i = 0; i < std::size(offsets); ++i) {
        ASSERT_TRUE(RunToOnset()) << "trial " << i + 1;
        headless::Run(300);
        AnswerTrial(plan[i], plan[i].quantity == experiment::Quantity::Airspeed ? offsets[i] : offsets[i] * 10);
    }
    headless::Run(300);
    headless::Key(Main(), VK_ESCAPE);
    headless::Key(Main(), 'Y', 0, 'y');
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), std::size(offsets));
    for (size_t i = 0; i < rows.size(); ++i) {
        const experiment::Trial& t = plan[i];
        const auto& row = rows[i];
        EXPECT_EQ(row.at("trial"), std::to_string(i + 1));
        EXPECT_EQ(row.at("practice"), i < 6 ? "1" : "0");
        EXPECT_EQ(row.at("task"), experiment::Name(t.task));
        EXPECT_EQ(row.at("timed_out"), "0") << i;
        const bool scaled = t.Typed();
        const char* correct = !scaled || offsets[i] == 0 || offsets[i] == 2 ? "1" : "0";
        EXPECT_EQ(row.at("correct"), correct) << i;
        if (scaled) {
            EXPECT_EQ(row.at("gross_error"), offsets[i] == 300 ? "1" : "0") << i;
        }
        // Keys at 300 ms after the onset tick, from the keys' event times.
        EXPECT_EQ(row.at("first_key_ms"), "300") << i;
    }
}

TEST_F(ExperimentAppTest, ButtonsScrollBarsAndAcceleratorsDoNothingWhileItRuns) {
    PassInstructions();
    ASSERT_TRUE(RunToOnset());
    const int before = GetScrollPos(app.scrollBars[1], SB_CTL);
    appfixture::ClickControl(app.startButton);
    headless::Key(Main(), VK_TAB);
    headless::Key(Main(), VK_SPACE, 0, ' ');
    headless::Key(Main(), VK_OEM_2, headless::kAlt | headless::kShift, '?');
    headless::Wheel(Main(), appfixture::CentreInMain(app.scrollBars[1]).x,
                    appfixture::CentreInMain(app.scrollBars[1]).y, 3);
    headless::Run(100);
    EXPECT_EQ(app.flight.timerId, -1);
    EXPECT_EQ(appfixture::OpenDialog(), nullptr);
    EXPECT_EQ(GetScrollPos(app.scrollBars[1], SB_CTL), before);
}

TEST_F(ExperimentAppTest, EscapeAsksThenEndsAndEnterClosesTheWindow) {
    PassInstructions();
    ASSERT_TRUE(RunToOnset());
    AnswerTrial(plan[0], 0);
    ASSERT_TRUE(RunToOnset());
    headless::Key(Main(), VK_ESCAPE);
    headless::Run(100);
    EXPECT_EQ(Opened(), -1);
    headless::Key(Main(), 'Y', 0, 'y');
    headless::Run(100);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_TRUE(ExperimentRunning());
    headless::Key(Main(), VK_RETURN, 0, '\r');
    EXPECT_FALSE(ExperimentRunning());
    EXPECT_FALSE(IsWindow(Main()));
}

// The distinct colours of a rectangle of the window but the target mark's: anti-aliased
// digits give many, a cover one.
size_t ColoursIn(const Surface& picture, int left, int top, int right, int bottom) {
    constexpr uint32_t kMark = SurfaceRgb(230, 40, 230);
    std::set<uint32_t> colours;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (picture.Row(y)[x] != kMark) colours.insert(picture.Row(y)[x]);
    return colours.size();
}

// Every trial of a session, practice included: the readout's digits and everything that
// shows the trend (the airspeed trend bar, the vertical speed box) covered on the open panel.
TEST_F(ExperimentAppTest, NoTrialShowsTheReadoutDigitsOrTheTrend) {
    PassInstructions();
    const Rect& tape = nonLinearAirspeedConfig.tapeRect;
    for (size_t i = 0; i < plan.size(); ++i) {
        ASSERT_TRUE(RunToOnset()) << "trial " << i + 1;
        const Surface picture = appfixture::MainPicture();
        const int panel = Opened();
        const Rect& r = app.panelRects[panel];
        const std::string which = "trial " + std::to_string(i + 1) + " (" + experiment::Name(plan[i].task) + ") panel " +
                                  std::to_string(panel);
        if (panel < 2) {
            const int c = r.top + kAirspeedCopyY + (tape.top + tape.bottom) / 2;
            const int half = nonLinearAirspeedConfig.readoutHeight / 2;
            EXPECT_LE(ColoursIn(picture, r.left + tape.left + 3, c - half + 3, r.left + tape.right - 3, c + half - 2), 3u)
                << "readout digits in " << which;
            EXPECT_LE(ColoursIn(picture, r.left + tape.right, r.top + tape.top + kAirspeedCopyY, r.left + tape.right + 12,
                                r.top + tape.bottom + kAirspeedCopyY),
                      1u)
                << "trend bar in " << which;
        } else {
            const int m = r.top + kAltitudeCopyY + pictures::kTapeHeight / 2;
            EXPECT_LE(ColoursIn(picture, r.left + kAltitudeCopyX + 6, m - 15, r.left + kAltitudeCopyX + pictures::kTapeWidth - 6,
                                m + 16),
                      3u)
                << "readout digits in " << which;
            if (panel == 2) {
                // Left of the readout's pointer, where the indicator draws its box and needle.
                EXPECT_LE(ColoursIn(picture, r.left, r.top, r.left + kAltitudeCopyX - 12, r.bottom), 1u)
                    << "vertical speed box in " << which;
            }
        }
        if (HasFailure()) {
            PictureOnFailure keep(picture, "giveaway");
            break;
        }
        AnswerTrial(plan[i], 0);
    }
}

// Every target mark of the plans sessions run, practice included, at several lengths and
// both orders, lies on its tape.
TEST_F(AppTest, EveryTargetMarkOfARealPlanLiesOnItsTape) {
    using experiment::Quantity;
    int marks = 0;
    for (const int trials : {40, 80, 200, 960}) {
        for (const auto first : {ExperimentOptions::First::Compressed, ExperimentOptions::First::Conventional}) {
            ExperimentOptions options;
            options.trials = trials;
            options.first = first;
            for (const uint32_t seed : {1u, 42u, 4000000000u}) {
                for (const experiment::Trial& t : experiment::MakePlan(PlanOptionsFor(options, seed))) {
                    if (!t.Marked()) continue;
                    const bool air = t.quantity == Quantity::Airspeed;
                    app.ShowFlightValues(air ? float(t.value) : 390, 0, air ? 25000 : float(t.value), 0);
                    EXPECT_TRUE(TargetMarkShown(experiment::PanelOf(t.design, t.quantity), t.target))
                        << "trials " << trials << " seed " << seed << " trial " << t.number << " "
                        << experiment::Name(t.task) << " " << experiment::Name(t.design) << " value " << t.value
                        << " target " << t.target;
                    ++marks;
                }
                if (HasFailure()) return;
            }
        }
    }
    EXPECT_GT(marks, 1000);
}

// A session ended early goes on from its log: a new log starts with its rows, and the next
// trial is the first it lacks, with the same seed, order and participant.
TEST_F(ExperimentAppTest, ASessionEndedEarlyIsResumedFromItsLog) {
    PassInstructions();
    for (size_t i = 0; i < 8; ++i) {
        ASSERT_TRUE(RunToOnset()) << "trial " << i + 1;
        AnswerTrial(plan[i], 0);
    }
    headless::Key(Main(), VK_ESCAPE);
    headless::Key(Main(), 'Y', 0, 'y');
    const std::string earlier = ExperimentLogText();
    ASSERT_EQ(LogRows(earlier).size(), 8u);
    StopExperiment();
    const std::string old = testing::TempDir() + "experiment_resume_old.csv";
    const std::string again = testing::TempDir() + "experiment_resume_new.csv";
    std::remove(again.c_str());
    std::FILE* f = std::fopen(old.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(earlier.c_str(), f);
    std::fclose(f);

    ExperimentOptions options;
    options.enabled = true;
    options.resume = old;
    options.output = again;
    options.trials = 40;
    std::string error;
    ASSERT_TRUE(PrepareExperiment(options, 2000, &error)) << error;
    BeginExperiment();
    EXPECT_EQ(ExperimentLogText(), earlier) << "the new log does not start with the old rows";
    PassInstructions();
    ASSERT_TRUE(RunToOnset());
    EXPECT_EQ(Opened(), experiment::PanelOf(plan[8].design, plan[8].quantity));
    AnswerTrial(plan[8], 0);
    headless::Run(100);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[8].at("trial"), "9");
    EXPECT_EQ(rows[8].at("session"), rows[0].at("session"));
    EXPECT_EQ(rows[8].at("participant"), "P1");
    EXPECT_EQ(rows[8].at("seed"), std::to_string(kSeed));
    EXPECT_EQ(rows[8].at("true_value"), rows[8].at("task") == "target" ? std::to_string(std::llround(plan[8].target))
                                                                         : rows[8].at("true_value"));
    StopExperiment();
    std::remove(old.c_str());
    std::remove(again.c_str());

    // Another --trials makes another plan, which the log's rows do not match.
    {
        f = std::fopen(old.c_str(), "w");
        std::fputs(earlier.c_str(), f);
        std::fclose(f);
        ExperimentOptions other = options;
        other.trials = 80;
        EXPECT_FALSE(PrepareExperiment(other, 2000, &error));
        EXPECT_NE(error.find("is not this plan's"), std::string::npos) << error;
    }
    const struct { const char* text; const char* reason; } bad[] = {
        {"", "first line"}, {"a,b\n1,2\n", "first line"}, {nullptr, "holds no trial"}};
    for (const auto& b : bad) {
        f = std::fopen(old.c_str(), "w");
        std::fputs(b.text ? b.text : (std::string(experiment::Log::Header()) + "\n").c_str(), f);
        std::fclose(f);
        EXPECT_FALSE(PrepareExperiment(options, 2000, &error));
        EXPECT_NE(error.find(b.reason), std::string::npos) << error;
    }
    std::remove(old.c_str());
    options.resume = old;
    EXPECT_FALSE(PrepareExperiment(options, 2000, &error));
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
}

// The end screen's lines, figures and a long log path included, fit the centre column.
TEST_F(ExperimentAppTest, EndScreenLinesFitTheCentreColumn) {
    StopExperiment();
    ExperimentOptions options;
    options.enabled = true;
    options.scores = true;
    options.trials = 40;
    options.seed = kSeed;
    options.seedGiven = true;
    options.output = testing::TempDir() + "a-rather-long-folder-name-for-the-logs/" + std::string(40, 'x') + ".csv";
    ::mkdir((testing::TempDir() + "a-rather-long-folder-name-for-the-logs").c_str(), 0755);
    std::remove(options.output.c_str());
    std::string error;
    ASSERT_TRUE(PrepareExperiment(options, 1000, &error)) << error;
    BeginExperiment();
    PassInstructions();
    // Through the practice and the first block into the second, so that both designs have
    // figures.
    for (size_t i = 0; i < 18; ++i) {
        ASSERT_TRUE(RunToOnset()) << "trial " << i + 1;
        headless::Run(300);
        AnswerTrial(plan[i], 0);
    }
    headless::Key(Main(), VK_ESCAPE);
    headless::Key(Main(), 'Y', 0, 'y');
    headless::Pump();
    const Surface picture = appfixture::MainPicture();
    PictureOnFailure keep(picture, "end_screen");
    const Rect& c = app.centreRect;
    const uint32_t cover = SurfaceRgb(58, 62, 70);
    // No text ink at the column's edges: the panels, drawn over the main window, cut a line
    // wider than the column there.
    int ink = 0, text = 0;
    for (int y = 150; y < app.panelRects[0].bottom; ++y) {
        for (int x = c.left; x < c.left + 4; ++x) ink += picture.Row(y)[x] != cover ? 1 : 0;
        for (int x = c.right - 4; x < c.right; ++x) ink += picture.Row(y)[x] != cover ? 1 : 0;
        for (int x = c.left; x < c.right; ++x) text += picture.Row(y)[x] != cover ? 1 : 0;
    }
    EXPECT_EQ(ink, 0);
    EXPECT_GT(text, 1000);
    StopExperiment();
    std::remove(options.output.c_str());
}

}  // namespace
