#pragma once
// The experiment on the program's window: the session of experiment/ driving the tapes, its
// covers, target mark and mask drawn over the panels, the centre column's text, and its
// hold on the keyboard and mouse while it runs.
#include <cstdint>
#include <string>
#include <vector>

#include "experiment/Experiment.h"
#include "platform/user.h"

struct ExperimentOptions {
    bool enabled = false;
    std::string participant = "anonymous";
    std::string output;  // empty: made from the participant and the start time
    uint32_t seed = 0;
    bool seedGiven = false;
    int trials = 80;
    int exposureMs = 1500;
    int participantNumber = 0;  // 0: none; else it picks the first design
    enum class First { ByNumber, Compressed, Conventional } first = First::ByNumber;
    bool scores = false;  // the participant's figures on the end screen
    std::string resume;   // the log of a session that ended early, to go on with
};

// The design order a session runs: --first-design, else the participant number's, else
// compressed first.
experiment::Design FirstDesign(const ExperimentOptions& options);
// The plan options a session uses, marks placed where its tapes show them.
experiment::PlanOptions PlanOptionsFor(const ExperimentOptions& options, uint32_t seed);
// Whether a target mark at `value` lies on the panel's tape as last drawn.
bool TargetMarkShown(int panel, double value);

// Opens the log and makes the plan, before any window; false, with the reason, when the log
// cannot be created. `startSeconds` is the wall-clock start (the default seed and file name
// come from it). An output of "-" keeps the log in memory only.
bool PrepareExperiment(const ExperimentOptions& options, long long startSeconds, std::string* error);
// Starts the prepared session over the main window.
void BeginExperiment();
// Start-up, the session and the message loop, as WinMain runs the program; the exit code.
int RunExperiment(HINSTANCE instance);
bool ExperimentRunning();
// The session's share of the message loop, offered every message before the accelerators:
// true when the session took it (its timer, every key, the mouse over the main window).
bool ExperimentTakesMessage(MSG* msg);
// Drawn over a panel's paint, and at the end of the centre column's, while a session runs.
void DrawExperimentOverPanel(int index, HDC dc);
void DrawExperimentOverCentre(HDC dc);
// The panel row at which a value lies on its tape as last drawn: where the target mark goes.
int TargetMarkRow(int panel, double value);
// Where the log is, and its text (the browser offers it as a download).
std::string ExperimentLogPath();
std::string ExperimentLogText();
bool ExperimentLogFailed();
// Called once when the session's end screen shows (the browser offers the log to save), and
// whether Enter on it closes the window.
void SetExperimentEndHandler(void (*handler)(), bool closeAtEnd);
// Called with each row as it is logged (the browser keeps them in the page's storage).
void SetExperimentRowHandler(void (*handler)(const std::string& row));
// Lines more for the instruction screen, the end screen's last line, and whether that screen
// says a session ended early can be resumed from its log (a researcher's command line).
void SetExperimentText(const std::vector<std::string>& notice, const std::string& closeHint, bool resumable);
// Where the rows went when the log could not be written (empty: the log holds them, or only
// memory does); the reason of the first refusal.
std::string ExperimentRescuePath();
std::string ExperimentLogFailure();
// Releases a session that never ran, removing its log when it holds no trial (the window
// could not open).
void DiscardExperiment();
// Ends a session and releases it (the program's exit, the tests).
void StopExperiment();
