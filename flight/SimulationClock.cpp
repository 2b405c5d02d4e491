// The simulation clock and the two presets.
#include <string>

#include "app/DemoApp.h"
#include "flight/ScrollMapping.h"
#include "resources/ResourceIds.h"
#include "sources/FlightFeed.h"
#include "sources/Recorder.h"

namespace {

constexpr UINT_PTR kClockTimerId = 1;
constexpr int kStoppedTimer = -1;

// Factors of one step, as single-precision constants.
constexpr float kPerMillisecond = 0.001f;
constexpr float kPerMinuteMillisecond = 1.0f / 60000.0f;
constexpr float kAltitudeRateFactor = 1.7f;

float Clamp(float value, float maximum) {
    if (value < 0) value = 0;
    if (value > maximum) value = maximum;
    return value;
}

// The steps both presets end with, in order: the airspeed, vertical speed and altitude bars
// move to the new values (without repainting), a stopped clock starts, the readouts follow.
void FinishPreset(DemoApp& app) {
    const FlightState& flight = app.flight;
    SetScrollPos(app.scrollBars[1], SB_CTL,
                 FullRangePosition(flight.airspeed, flight.maxAirspeed, flight.scrollRange), FALSE);
    SetScrollPos(app.scrollBars[2], SB_CTL,
                 HalfRangePosition(flight.verticalSpeed, flight.maxVerticalSpeed, flight.scrollRange),
                 FALSE);
    SetScrollPos(app.scrollBars[3], SB_CTL,
                 FullRangePosition(flight.altitude, flight.maxAltitude, flight.scrollRange), FALSE);

    if (flight.timerId == kStoppedTimer) app.ToggleClock();
    else app.WakeClock();
    app.UpdateReadouts();
}

// With --record, one line a tick while the clock runs, stamped with the tick's own time and
// marking what the window flags.
void RecordTick(DemoApp& app) {
    if (!app.recorder) return;
    const FlightState& f = app.flight;
    const unsigned long long now = GetTickCount64();
    if (!app.recordingStarted) {
        app.recordingStartMs = now - static_cast<unsigned long long>(f.tickInterval);
        app.recordingStarted = true;
    }
    if (now <= app.recordedUpToMs) return;  // a line of this moment is written already
    app.recordedUpToMs = now;
    app.recorder->Write(double(now - app.recordingStartMs) / 1000.0, f.airspeed, f.acceleration, f.altitude,
                        f.verticalSpeed, app.flightLost);
}

// The quantities a source has lost, for the bars and readouts; true when they changed.
bool TakeLost(DemoApp& app, const sources::QuantityFlags& lost) {
    if (lost == app.flightLost) return false;
    app.flightLost = lost;
    app.ShowLostValues();
    return true;
}

sources::FlightLimits Limits(const FlightState& f) {
    return {f.maxAirspeed, f.maxAcceleration, f.maxAltitude, f.maxVerticalSpeed};
}

}  // namespace

void DemoApp::ToggleClock() {
    if (flight.timerId == kStoppedTimer) {
        if (feed)
            feed->Resume(GetTickCount64());
        const UINT_PTR id = SetTimer(mainWindow, kClockTimerId, UINT(flight.tickInterval), nullptr);
        // A refused timer leaves the clock stopped rather than claiming to run without ticks.
        if (id == 0) {
            SetWindowTextA(startButton, "Start");
            return;
        }
        flight.timerId = int(id);
        SetWindowTextA(startButton, "Stop");
        // The recording holds what stood while the clock was stopped: its replay stands as long.
        if (recordingStarted) RecordTick(*this);
    } else {
        KillTimer(mainWindow, UINT_PTR(flight.timerId));
        WatchReadable(-1, HWND(), 0);
        flight.timerId = kStoppedTimer;
        flight.resting = false;
        SetWindowTextA(startButton, "Start");
    }
}

// A value was set: a resting clock ticks again.
void DemoApp::WakeClock() {
    if (!flight.resting) return;
    flight.resting = false;
    WatchReadable(-1, HWND(), 0);
    if (SetTimer(mainWindow, UINT_PTR(flight.timerId), UINT(flight.tickInterval), nullptr) == 0) {
        flight.timerId = kStoppedTimer;
        SetWindowTextA(startButton, "Start");
    }
}

void DemoApp::OnClockTick() {
    if (feed) {
        FollowFeed();
        return;
    }
    const float airspeed = flight.airspeed, altitude = flight.altitude;
    const double dt = flight.tickInterval;
    flight.airspeed =
        float(double(flight.airspeed) + dt * double(flight.acceleration) * double(kPerMillisecond));
    flight.airspeed = Clamp(flight.airspeed, flight.maxAirspeed);
    flight.altitude = float(double(flight.altitude) + dt * double(flight.verticalSpeed) *
                                                          double(kPerMinuteMillisecond) *
                                                          double(kAltitudeRateFactor));
    flight.altitude = Clamp(flight.altitude, flight.maxAltitude);

    SetScrollPos(scrollBars[1], SB_CTL,
                 FullRangePosition(flight.airspeed, flight.maxAirspeed, flight.scrollRange), TRUE);
    SetScrollPos(scrollBars[3], SB_CTL,
                 FullRangePosition(flight.altitude, flight.maxAltitude, flight.scrollRange), TRUE);

    for (HWND panel : panelWindows) {
        if (panel) RefreshPanel(panel);
    }
    RecordTick(*this);
    // A tick that moved nothing is what every later one would be until a value is set, so the
    // clock rests without its timer until then (a recording keeps its line a tick).
    if (flight.airspeed == airspeed && flight.altitude == altitude && !recorder) {
        KillTimer(mainWindow, UINT_PTR(flight.timerId));
        flight.resting = true;
    }
}

void DemoApp::ShowFlightValues(float airspeed, float acceleration, float altitude, float verticalSpeed) {
    flight.airspeed = Clamp(airspeed, flight.maxAirspeed);
    flight.altitude = Clamp(altitude, flight.maxAltitude);
    flight.acceleration = acceleration;
    flight.verticalSpeed = verticalSpeed;
    const int range = flight.scrollRange;
    SetScrollPos(scrollBars[0], SB_CTL, HalfRangePosition(flight.acceleration, flight.maxAcceleration, range), TRUE);
    SetScrollPos(scrollBars[1], SB_CTL, FullRangePosition(flight.airspeed, flight.maxAirspeed, range), TRUE);
    SetScrollPos(scrollBars[2], SB_CTL, HalfRangePosition(flight.verticalSpeed, flight.maxVerticalSpeed, range),
                 TRUE);
    SetScrollPos(scrollBars[3], SB_CTL, FullRangePosition(flight.altitude, flight.maxAltitude, range), TRUE);
    UpdateReadouts();
    for (HWND panel : panelWindows) {
        if (panel) RefreshPanel(panel);
    }
}

// A source drives the flight: its title joins the caption, and the clock runs from the start.
// Nothing has come yet, so every quantity starts flagged.
void DemoApp::StartFeed() {
    ShowFeedInTitle();
    flightLost = {true, true, true};
    ShowLostValues();
    if (flight.timerId == kStoppedTimer) {
        ToggleClock();
    } else {
        feed->Resume(GetTickCount64());
    }
}

// The caption names the source, and a replay's speed while it is not 1x.
void DemoApp::ShowFeedInTitle() {
    constexpr const char* kJoin = " \u2014 ";
    char text[256] = "";
    GetWindowTextA(mainWindow, text, int(sizeof text));
    std::string caption = text;
    caption = caption.substr(0, caption.find(kJoin)) + kJoin + feed->Describe();  // a new source replaces the last
    const double speed = feed->Speed();
    if (speed != 1) caption += speed == 0.5 ? " at \u00bd\u00d7" : " at " + std::to_string(int(speed)) + "\u00d7";
    SetWindowTextA(mainWindow, caption.c_str());
}

// A replay's keys: 10 s back or on, to its start, half or twice the speed (1/2x to 4x).
// While the clock stands the new moment shows at once and the replay stays there.
void DemoApp::SteerReplay(int command) {
    if (!feed) return;
    constexpr double kJumpSeconds = 10;
    const double speed = feed->Speed();
    bool moved = false;
    switch (command) {
        case IDM_REPLAY_BACK: moved = feed->Seek(feed->Position() - kJumpSeconds); break;
        case IDM_REPLAY_FORWARD: moved = feed->Seek(feed->Position() + kJumpSeconds); break;
        case IDM_REPLAY_START: moved = feed->Seek(0); break;
        case IDM_REPLAY_SLOWER:
            if (feed->SetSpeed(speed / 2)) ShowFeedInTitle();
            return;
        case IDM_REPLAY_FASTER:
            if (feed->SetSpeed(speed * 2)) ShowFeedInTitle();
            return;
        default: return;
    }
    if (!moved || flight.timerId != kStoppedTimer) return;
    const double at = feed->Position();
    const sources::FeedView view = feed->Tick(GetTickCount64(), flight.tickInterval, Limits(flight));
    TakeLost(*this, view.lost);
    if (view.show) ShowFlightValues(view.airspeed, view.acceleration, view.altitude, view.verticalSpeed);
    feed->Seek(at);
}

// One tick under a source: its latest values in place of the step; the flags of what it has
// lost; a line of the recording; a replay that ends stops the clock, and Start plays it again.
void DemoApp::FollowFeed() {
    const sources::FeedView view = feed->Tick(GetTickCount64(), flight.tickInterval, Limits(flight));
    const bool flagsChanged = TakeLost(*this, view.lost);
    if (view.show) {
        ShowFlightValues(view.airspeed, view.acceleration, view.altitude, view.verticalSpeed);
    } else if (flagsChanged) {
        for (HWND panel : panelWindows) {
            if (panel) RefreshPanel(panel);
        }
    }
    RecordTick(*this);
    if (view.ended && flight.timerId != kStoppedTimer) ToggleClock();
    // A live source gone silent with every quantity flagged changes nothing until data comes:
    // the clock rests, and the loop wakes it when the socket has a datagram (a recording keeps
    // its line a tick).
    const sources::QuantityFlags& lost = view.lost;
    const int handle = feed->WaitHandle();
    if (!view.show && lost.airspeed && lost.altitude && lost.verticalSpeed && handle >= 0 && !recorder &&
        flight.timerId != kStoppedTimer) {
        KillTimer(mainWindow, UINT_PTR(flight.timerId));
        flight.resting = true;
        WatchReadable(handle, mainWindow, WM_FEED_READABLE);
    }
}

// Data came to a resting clock's silent source: it is shown at once, and the clock ticks on.
void DemoApp::OnFeedReadable() {
    if (!flight.resting || !feed) return;
    WakeClock();
    if (flight.timerId != kStoppedTimer) OnClockTick();
}

void DemoApp::ApplyResetPreset() {
    flight.maxAirspeed = 780;
    flight.airspeed = 390;
    flight.acceleration = 5;
    flight.maxAcceleration = 20;
    flight.scrollRange = 200;
    flight.altitude = 25000;
    flight.maxAltitude = 55000;
    flight.verticalSpeed = -1000;
    flight.maxVerticalSpeed = 30000;

    SetScrollPos(scrollBars[0], SB_CTL, 75, FALSE);
    FinishPreset(*this);
}

void DemoApp::ApplyStressPreset() {
    flight.airspeed = 0;
    flight.maxAirspeed = 780;
    flight.maxAcceleration = 20;
    flight.acceleration = 20;
    flight.scrollRange = 200;
    flight.altitude = 35000;
    flight.maxAltitude = 55000;
    flight.maxVerticalSpeed = 30000;
    flight.verticalSpeed = -30000;

    SetScrollPos(scrollBars[0], SB_CTL, 0, FALSE);
    FinishPreset(*this);
}
