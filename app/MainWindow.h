#pragma once
// The main window's procedures (its own, the panels' and the About box's) and its child
// controls' identifiers, which tools that press the controls use too.
#include "platform/user.h"

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PanelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

constexpr int kAccelerationBarId = 10010;
constexpr int kAccelerationReadoutId = 10012;
constexpr int kAirspeedBarId = 10020;
constexpr int kAirspeedReadoutId = 10022;
constexpr int kVerticalSpeedBarId = 10030;
constexpr int kVerticalSpeedReadoutId = 10032;
constexpr int kAltitudeBarId = 10040;
constexpr int kAltitudeReadoutId = 10042;
constexpr int kStartButtonId = 10110;
constexpr int kResetButtonId = 10120;
constexpr int kSettingsButtonId = 10130;
constexpr int kStressButtonId = 10140;
constexpr int kFirstPanelId = 12001;  // the four panels follow in order
