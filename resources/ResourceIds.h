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
constexpr int IDM_GUIDE = 113;  // F1: the guide to reading the tapes
constexpr int IDD_NO_GUIDE = 114;  // what F1 says when the guide cannot be shown
constexpr int IDC_NO_GUIDE_REASON = 1001;

constexpr int IDB_AIRSPEED_TAPE = 129;
constexpr int IDB_READOUT_BOX = 130;
constexpr int IDB_NL_ALTITUDE_TAPE = 131;
constexpr int IDB_ALTITUDE_TAPE = 132;
constexpr int IDB_LOGO = 133;
