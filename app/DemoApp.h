#pragma once
// The application object: windows, drawing resources, layout, controls and the flight.
//
// Its operations are defined beside the subject they serve (the groups below):
//   start-up and the main window   app/InitApplication.cpp, app/MainWindow.cpp,
//                                  app/CentrePainting.cpp
//   flight state and clock         flight/SimulationClock.cpp
//   value controls and readouts    flight/ValueControls.cpp
//   panel rendering, tape start-up tapes/PanelRendering.cpp
// Two dependencies run both ways, by the nature of the program: the clock tick (flight/)
// refreshes the panels (tapes/), which draw the flight state the clock keeps; and start-up
// creates the main window, whose procedure (app/MainWindow.cpp) calls back into this object.
#include "flight/FlightState.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "sources/QuantityFlags.h"
#include "tapes/PanelSurfaces.h"
#include "tapes/Rect.h"

namespace sources {
class FlightFeed;
class Recorder;
}  // namespace sources

// Posted to the main window when a silent live source's socket has data again.
constexpr UINT WM_FEED_READABLE = WM_USER + 1;

class DemoApp {
public:
    HWND mainWindow;
    HINSTANCE instance;

    // Drawing resources, created once by InitApplication and released by the first
    // panel to be destroyed.
    HPEN nullPen;
    HBRUSH nullBrush;  // stock hollow brush: never deleted
    COLORREF yellowTextColour = {};
    COLORREF labelTextColour = {};
    HPEN blackPen;
    HFONT labelFont;
    HFONT verticalLabelFont;
    HFONT titleFont;
    HPEN defaultPen;            // alias of blackPen
    HBRUSH defaultBrush;        // alias of nullBrush
    HFONT defaultFont;          // alias of labelFont
    COLORREF defaultTextColour = {};
    HPEN steelBluePen;
    HPEN darkPen;
    HPEN bluePen;
    HPEN redPen;
    HPEN thinBluePen;
    HBRUSH greyBrush;
    HBRUSH mediumGreyBrush;
    HBRUSH lightGreyBrush;
    HBRUSH redBrush;
    HBRUSH greenBrush;
    HBRUSH paleGreyBrush;
    HBRUSH secondGreyBrush;
    HBRUSH brownBrush;
    HFONT tapeFont16;
    HFONT tapeFont14;
    HFONT tapeFont12;
    HBITMAP airspeedTapeBitmap;
    HBITMAP readoutBoxBitmap;
    HBITMAP nlAltitudeTapeBitmap;
    HBITMAP altitudeTapeBitmap;
    HBITMAP logoBitmap;

    HWND panelWindows[4];  // 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right
    HWND scrollBars[4];    // acceleration, airspeed, vertical speed, altitude
    HWND readouts[4];      // in the same order
    HWND startButton;
    HWND resetButton;
    HWND settingsButton;
    HWND stressButton;

    DrawingSurface airspeedSurface;  // 145 x 380, both airspeed tapes

    int windowWidth = 750;
    int windowHeight = 830;
    int clientWidth = 0;
    int clientHeight = 0;
    int panelWidth = 220;
    int panelHeight = 380;
    Rect panelRects[4];
    Rect centreRect;
    Rect valueBarRects[4];  // the scroll bars, in their order; the centre column's labels follow them
    Rect airspeedArea;
    Rect conventionalAirspeedArea;

    FlightState flight;
    // Flight data from outside (command line): shown in place of the simulation's step.
    sources::FlightFeed* feed = nullptr;
    sources::Recorder* recorder = nullptr;  // writes one line a tick while the clock runs
    // Quantities the source has lost (or not sent yet): their tapes show a flag and no scale,
    // their readouts are blank and their bars show no thumb.
    sources::QuantityFlags flightLost;
    // The recording's clock: its first line is one tick after this (time 0 would read as a
    // simulator not started yet).
    unsigned long long recordingStartMs = 0;
    unsigned long long recordedUpToMs = 0;  // the time of its last line
    bool recordingStarted = false;
    // Called with the button's identifier once Reset or Stress has loaded its values (the page
    // announces them to a screen reader).
    void (*onPresetLoaded)(int button) = nullptr;

    // Scratch text for every readout and label.
    char textBuffer[512] = {};
    // Set once the drawing resources have been deleted, so only one panel deletes them.
    bool drawingResourcesReleased = false;

    // Start-up and the main window.
    bool InitApplication(HINSTANCE appInstance, int showCommand);
    int CreatePanels();
    int CreateControls();
    void ReleaseSurfaces();
    void ReleaseDrawingResources();
    void ComputeLayout(int width, int height);
    void PaintCentre(HDC dc);

    // Flight state and the simulation clock.
    void ToggleClock();
    void OnClockTick();
    void WakeClock();
    void OnFeedReadable();
    void ApplyResetPreset();
    void ApplyStressPreset();
    // Shows exact values on every tape, bar and readout (a flight source, the tools).
    void ShowFlightValues(float airspeed, float acceleration, float altitude, float verticalSpeed);
    void StartFeed();
    void FollowFeed();
    void ShowFeedInTitle();
    void SteerReplay(int command);  // a replay key's command

    // Value controls and readouts.
    void InitialiseValueControls();
    void OnScroll(int code, int thumbPosition, HWND scrollBar);
    void UpdateReadouts();
    // The bars and readouts follow flightLost: a lost quantity's bar is disabled (no thumb)
    // and its readout blank.
    void ShowLostValues();

    // Panel rendering and tape start-up.
    void ConfigureTapes(HINSTANCE appInstance);
    void CreateAirspeedSurfaceAndClipRegions();
    void PaintPanel(HWND window, HDC dc);
    void RefreshPanel(HWND window);
    void DrawPanel(int index, HDC dc);
    void DrawFailureFlags(int index, HDC dc);
    void DrawBlankTape(int index, HDC dc);
};

// The one application object. Its destructor is trivial, so none is scheduled at exit:
// its system resources go with the main window.
extern DemoApp demoApp;

// The instance handle from InitApplication onward; the About command loads its dialog from it.
extern HINSTANCE instanceHandle;
