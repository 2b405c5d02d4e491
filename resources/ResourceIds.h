#pragma once
// Identifiers of the program's resources.

constexpr int IDD_ABOUTBOX = 103;
constexpr int IDM_ABOUT = 104;
constexpr int IDM_EXIT = 105;
constexpr int IDI_ORVALE = 107;
constexpr int IDI_SMALL = 108;
constexpr int IDC_ORVALE = 109;  // menu, accelerator table and class-name string
constexpr int IDS_APP_TITLE = 103;
// Keyboard commands of the main window's buttons.
constexpr int IDM_START_STOP = 110;
constexpr int IDM_RESET = 111;
constexpr int IDM_STRESS = 112;
// A replay's keys.
constexpr int IDM_REPLAY_BACK = 113;
constexpr int IDM_REPLAY_FORWARD = 114;
constexpr int IDM_REPLAY_START = 115;
constexpr int IDM_REPLAY_SLOWER = 116;
constexpr int IDM_REPLAY_FASTER = 117;

constexpr int IDB_AIRSPEED_TAPE = 129;
constexpr int IDB_READOUT_BOX = 130;
constexpr int IDB_NL_ALTITUDE_TAPE = 131;
constexpr int IDB_ALTITUDE_TAPE = 132;
constexpr int IDB_LOGO = 133;
