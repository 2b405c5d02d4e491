// The main window: layout, panels, controls, message routing and teardown.
#include "app/MainWindow.h"

#include "app/DemoApp.h"
#include "app/Guide.h"
#include "app/ExperimentMode.h"
#include "app/WinMain.h"
#include "resources/ResourceIds.h"
#include "tapes/PanelSurfaces.h"

namespace {

// The visible buttons and the bars are what Tab moves the keyboard through.
constexpr DWORD kVisibleButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// Without WS_VISIBLE the control exists and has a handle, but it is neither drawn nor reached by
// Tab.
constexpr DWORD kHiddenButton = WS_CHILD;
constexpr DWORD kValueBar = WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_VERT | SBS_RIGHTALIGN;
constexpr DWORD kVisibleReadout = WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_CENTER;
constexpr DWORD kHiddenReadout = WS_CHILD | SS_SUNKEN | SS_CENTER;

constexpr int kButtonWidth = 105;
constexpr int kButtonHeight = 28;
constexpr int kBarWidth = 20;
constexpr int kReadoutWidth = 95;
constexpr int kReadoutHeight = 18;

// For a child window the menu argument of CreateWindowExA carries the control's id, which comes
// back in the low word of WM_COMMAND's wParam.
HMENU ChildId(int id) { return HMENU(uint32_t(id)); }

// The order matters: a bitmap cannot be deleted while a device context holds it, so the previous
// one is selected back and the context deleted first. Both handles end null, which makes a second
// call do nothing.
void DeleteSurface(DrawingSurface& surface) {
    if (surface.dc) {
        SelectObject(surface.dc, surface.previousBitmap);
        DeleteDC(surface.dc);
        surface.dc = nullptr;
    }
    if (surface.bitmap) {
        DeleteObject(surface.bitmap);
        surface.bitmap = nullptr;
    }
}

void DeleteRegion(HRGN& region) {
    if (region) {
        DeleteObject(region);
        region = nullptr;
    }
}

}  // namespace

// Works out rectangles only and moves no window, so it has to run before CreatePanels and
// CreateControls, which read them. Panels 0 and 1 are the left column from top to bottom, 2 and 3
// the right one; the centre gets the width left between them. With a client area of 1000 by 700
// and panels of 300 by 250, panel 3 is (700, 450, 1000, 700) and the centre runs from x 300 to
// 700.
void DemoApp::ComputeLayout(int width, int height) {
    clientWidth = width;
    clientHeight = height;
    panelRects[0] = Rect(0, 0, panelWidth, panelHeight);
    panelRects[1] = Rect(0, height - panelHeight, panelWidth, height);
    panelRects[2] = Rect(width - panelWidth, 0, width, panelHeight);
    panelRects[3] = Rect(width - panelWidth, height - panelHeight, width, height);
    centreRect = Rect(panelWidth, 0, width - panelWidth, height);

    // Full-range bars beside the centre column's edges, the signed two (zero in the middle)
    // shorter, between them.
    const int CL = centreRect.left;
    const int CR = centreRect.right;
    const int BT = panelRects[3].top;
    // Bars 0 and 2 are the signed pair, 1 and 3 the full-range pair. With panels 250 high in a
    // client area of 700, BT is 450: bar 0 runs from y 535 to 620, 85 long, and bar 1 from 505 to
    // 685, 180 long.
    valueBarRects[0] = Rect(CL + 95, BT + 85, CL + 95 + kBarWidth, height - 80);
    valueBarRects[1] = Rect(CL + 25, BT + 55, CL + 25 + kBarWidth, height - 15);
    valueBarRects[2] = Rect(CR - 115, BT + 85, CR - 115 + kBarWidth, height - 80);
    valueBarRects[3] = Rect(CR - 45, BT + 55, CR - 45 + kBarWidth, height - 15);
}

// Returns -1 at the first window that cannot be created, leaving the earlier ones in place for the
// caller, and 1 when all four stand.
int DemoApp::CreatePanels() {
    for (int i = 0; i < 4; ++i) {
        panelWindows[i] = CreateWindowExA(0, kPanelClassName, "Panel", WS_CHILD, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, mainWindow,
                                          ChildId(kFirstPanelId + i), instance, nullptr);
        if (!panelWindows[i]) return -1;
        const Rect& r = panelRects[i];
        MoveWindow(panelWindows[i], r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        ShowWindow(panelWindows[i], SW_SHOWNORMAL);
        // Paints the panel at once rather than when the message loop starts. PanelWindowProc
        // therefore runs inside this loop, and finds the panel's index because the handle is
        // already stored in panelWindows.
        UpdateWindow(panelWindows[i]);
    }
    return 1;
}

// Places everything from the centre rectangle and the stored bar rectangles, so both must be
// current. Returns 1 on success and -1 on failure, like CreatePanels.
int DemoApp::CreateControls() {
    const int CL = centreRect.left;
    const int CT = centreRect.top;
    const int CR = centreRect.right;
    const int CB = centreRect.bottom;
    const int MX = (CL + CR) / 2;
    const int PH = panelHeight;

    auto create = [&](const char* className, const char* text, DWORD style, int id, int x, int y,
                      int width, int height) {
        return CreateWindowExA(0, className, text, style, x, y, width, height, mainWindow, ChildId(id),
                               instance, nullptr);
    };
    // Start reaches 20 pixels left of the centre column and Reset 20 pixels right of it, at a
    // height 7 pixels below the upper panels. Stress is centred: half of its 105 pixels, rounded
    // down, is 52.
    startButton = create("BUTTON", "Start", kVisibleButton, kStartButtonId, CL - 20, PH + 7,
                         kButtonWidth, kButtonHeight);
    resetButton = create("BUTTON", "Reset", kVisibleButton, kResetButtonId, CR - 85, PH + 7,
                         kButtonWidth, kButtonHeight);
    stressButton = create("BUTTON", "Stress", kVisibleButton, kStressButtonId, MX - 52, PH + 7,
                          kButtonWidth, kButtonHeight);
    settingsButton = create("BUTTON", "Settings", kHiddenButton, kSettingsButtonId, CR - 115, CT + 48,
                            kButtonWidth, kButtonHeight);
    // The index picks both the rectangle and the slot in scrollBars, so the two arrays stay in
    // step whatever order the bars are created in.
    auto createBar = [&](int index, int id) {
        const Rect& r = valueBarRects[index];
        scrollBars[index] = create("SCROLLBAR", nullptr, kValueBar, id, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top);
    };
    createBar(1, kAirspeedBarId);
    createBar(0, kAccelerationBarId);
    createBar(2, kVerticalSpeedBarId);
    createBar(3, kAltitudeBarId);
    readouts[0] = create("STATIC", "4564", kVisibleReadout, kAccelerationReadoutId, CL + 50, CB - 35,
                         kReadoutWidth, kReadoutHeight);
    // The airspeed and altitude readouts are hidden and also lie below the client area's bottom
    // edge, unlike the two visible ones at CB - 35.
    readouts[1] = create("STATIC", "4564", kHiddenReadout, kAirspeedReadoutId, CL + 50, CB + 35,
                         kReadoutWidth, kReadoutHeight);
    readouts[2] = create("STATIC", "4564", kVisibleReadout, kVerticalSpeedReadoutId, CR - 145, CB - 35,
                         kReadoutWidth, kReadoutHeight);
    readouts[3] = create("STATIC", "4564", kHiddenReadout, kAltitudeReadoutId, CR - 145, CB + 175,
                         kReadoutWidth, kReadoutHeight);

    if (!startButton || !resetButton || !settingsButton) return -1;
    for (HWND bar : scrollBars) {
        if (!bar) return -1;
    }
    // Tab goes left to right as the controls are seen: Start, Stress, Reset, then the bars
    // (created left to right) airspeed, acceleration, vertical speed, altitude.
    SetWindowPos(stressButton, startButton, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Comes last, once the bars and readouts have their handles.
    InitialiseValueControls();
    return 1;
}

// Can be called again without harm: the helpers skip null handles and clear what they delete, and
// the timer's id goes back to -1, which stands for no timer.
void DemoApp::ReleaseSurfaces() {
    DeleteRegion(clipRegion1);
    DeleteRegion(clipRegion2);
    DeleteRegion(clipRegion3);
    DeleteSurface(airspeedSurface);
    DeleteRegion(readoutDigitsClip);
    DeleteRegion(upperBandClip);
    DeleteRegion(lowerBandClip);
    DeleteRegion(lowerGroundClip);
    DeleteSurface(altitudeSurface);
    DeleteSurface(readoutSurface);
    if (flight.timerId != -1) {
        // The timer belongs to the main window, so it is stopped while WM_DESTROY is being handled
        // and that handle is still valid.
        KillTimer(mainWindow, UINT_PTR(flight.timerId));
        flight.timerId = -1;
    }
}

// Buttons, menu entries and accelerator keys all arrive as WM_COMMAND, which is why a button's id
// and its menu id share one case.
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            demoApp.ReleaseSurfaces();
            PostQuitMessage(0);
            return 0;
        case WM_ERASEBKGND:
            // Nothing is erased before painting, which avoids flicker; whatever PaintCentre leaves
            // undrawn keeps its old pixels.
            return 0;
        case WM_SIZE:
            // The low word is the width and the high word the height: 0x02580320 gives 800 by 600.
            demoApp.ComputeLayout(LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam)));
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            demoApp.PaintCentre(dc);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDM_ABOUT:
                    DialogBoxParamA(instanceHandle, MAKEINTRESOURCEA(IDD_ABOUTBOX), window,
                                    AboutDialogProc, 0);
                    return 0;
                case IDM_EXIT:
                    // Leads back here as WM_DESTROY, which releases the surfaces and ends the
                    // message loop.
                    DestroyWindow(window);
                    return 0;
                case IDM_GUIDE:
                    OpenGuide(window);
                    return 0;
                case kStartButtonId:
                case IDM_START_STOP:
                    demoApp.ToggleClock();
                    return 0;
                case kResetButtonId:
                case IDM_RESET:
                    if (demoApp.feed) return 0;  // a flight source holds the values
                    demoApp.ApplyResetPreset();
                    InvalidateRect(window, nullptr, FALSE);
                    // Called after the preset is applied, so the handler sees the new values. It
                    // gets the button's id even when the menu command brought it here.
                    if (demoApp.onPresetLoaded) demoApp.onPresetLoaded(kResetButtonId);
                    return 0;
                case kStressButtonId:
                case IDM_STRESS:
                    if (demoApp.feed) return 0;
                    demoApp.ApplyStressPreset();
                    InvalidateRect(window, nullptr, FALSE);
                    if (demoApp.onPresetLoaded) demoApp.onPresetLoaded(kStressButtonId);
                    return 0;
                case IDM_REPLAY_BACK:
                case IDM_REPLAY_FORWARD:
                case IDM_REPLAY_START:
                case IDM_REPLAY_SLOWER:
                case IDM_REPLAY_FASTER:
                    demoApp.SteerReplay(LOWORD(wParam));
                    return 0;
                default:
                    return DefWindowProcA(window, message, wParam, lParam);
            }
        case WM_TIMER:
            // The timer's id is not looked at: a WM_TIMER that reaches this window counts as a
            // clock tick. A running session takes its own timer's messages earlier, in
            // ExperimentTakesMessage.
            demoApp.OnClockTick();
            return 0;
        case WM_FEED_READABLE:
            demoApp.OnFeedReadable();
            return 0;
        case WM_VSCROLL:
            // The low word is the scroll action, the high word the thumb position, limited to 16
            // bits, and lParam the handle of the bar that sent it.
            demoApp.OnScroll(LOWORD(wParam), HIWORD(wParam), HWND(uint32_t(lParam)));
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Serves all four panels, told apart by their window handle.
LRESULT PanelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            // Reached once for each panel destroyed, so ReleaseDrawingResources has to bear
            // repeated calls.
            demoApp.ReleaseDrawingResources();
            PostQuitMessage(0);
            return 0;
        case WM_ERASEBKGND:
        case WM_COMMAND:
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            demoApp.PaintPanel(window, dc);
            // Turns the handle into the panel's index and draws the session's marks after the
            // panel, on the same device context, so that they lie on top.
            for (int i = 0; i < 4; ++i)
                if (demoApp.panelWindows[i] == window) DrawExperimentOverPanel(i, dc);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            // TRUE lets the dialog manager give the keyboard focus to the box's first control.
            return TRUE;
        case WM_COMMAND:
            // Escape and the box's close button arrive as IDCANCEL, so they close it just as OK
            // does.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}
