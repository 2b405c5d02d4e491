/*
 * Builds the program's strings, icons, menu, accelerators, dialogs and bitmaps in code and offers
 * them as one read-only table. The first call of ProgramResources runs BuildTable, which fills one
 * map for each kind of resource; later calls return the same table. Icons are drawn during that
 * build, while bitmaps are entered as functions that draw them when called.
 */
#include "resources/ResourceTable.h"

#include "resources/Pictures.h"
#include "resources/ResourceIds.h"

namespace {

DialogTemplate AboutDialog() {
    DialogTemplate d;
    d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.caption = "About";
    d.pointSize = 8;
    d.fontName = "System";
    d.x = 22;
    d.y = 17;
    d.cx = 230;
    d.cy = 75;
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    // The last field names the icon resource to show; the text items leave it 0.
    DialogItemTemplate icon{"STATIC", "", 2, kChild | SS_ICON, 14, 9, 16, 16, IDI_ORVALE};
    // Labels that no code needs to find share the id -1. SS_NOPREFIX keeps an ampersand in the
    // text from turning into an underline.
    DialogItemTemplate version{"STATIC", "orvale Version 1.0", -1, kChild | SS_LEFT | SS_NOPREFIX | WS_GROUP,
                               49, 10, 119, 8, 0};
    DialogItemTemplate copyright{"STATIC", "Copyright (C) 2026 Quorlan Avionics", -1,
                                 kChild | SS_LEFT | WS_GROUP, 49, 20, 119, 8, 0};
    // The default button style lets Enter press OK, which is also the only tab stop.
    DialogItemTemplate ok{"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP,
                          195, 6, 30, 11, 0};
    d.items = {icon, version, copyright, ok};
    return d;
}

// The reason is set when the box opens.
DialogTemplate NoGuideDialog() {
    DialogTemplate d;
    d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.caption = "Guide";
    d.pointSize = 8;
    d.fontName = "System";
    d.x = 22;
    d.y = 17;
    d.cx = 260;
    d.cy = 52;
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    DialogItemTemplate what{"STATIC", "The guide to the tapes could not be opened:", -1, kChild | SS_LEFT | SS_NOPREFIX,
                            8, 8, 244, 8, 0};
    // Unlike the label above it, this item has an id of its own, so that its text can be filled in
    // through the dialog.
    DialogItemTemplate why{"STATIC", "", IDC_NO_GUIDE_REASON, kChild | SS_LEFT | SS_NOPREFIX, 8, 20, 244, 8, 0};
    DialogItemTemplate ok{"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 222, 34, 30, 11, 0};
    d.items = {what, why, ok};
    return d;
}

ResourceTable BuildTable() {
    ResourceTable t;
    // Ids need to be unique only within one kind. IDS_APP_TITLE and IDD_ABOUTBOX are both 103 but
    // live in different maps, and IDC_ORVALE serves a string, the menu and the accelerators.
    t.strings[IDS_APP_TITLE] = "orvale";
    t.strings[IDC_ORVALE] = "ORVALE";
    // This icon comes in two sizes, 32 and 16 pixels; IDI_SMALL has only the 16 pixel picture.
    t.icons[IDI_ORVALE] = {pictures::ProgramIcon(32), pictures::ProgramIcon(16)};
    t.icons[IDI_SMALL] = {pictures::ProgramIcon(16)};
    t.menus[IDC_ORVALE] = {MenuItemTemplate{"&File", 0, {MenuItemTemplate{"E&xit", IDM_EXIT, {}}}}};
    // Character accelerators match the typed character, whatever key produced it; the
    // buttons' keys are the key of a letter of their name (Start took the S from Stress).
    t.accelerators[IDC_ORVALE] = {ACCEL{FALT, WORD('?'), WORD(IDM_ABOUT)},
                                  ACCEL{FALT, WORD('/'), WORD(IDM_ABOUT)},
                                  ACCEL{FVIRTKEY | FALT, WORD('S'), WORD(IDM_START_STOP)},
                                  ACCEL{FVIRTKEY | FALT, WORD('R'), WORD(IDM_RESET)},
                                  ACCEL{FVIRTKEY | FALT, WORD('T'), WORD(IDM_STRESS)},
                                  ACCEL{FVIRTKEY | FCONTROL, WORD('Q'), WORD(IDM_EXIT)},
                                  ACCEL{FVIRTKEY, VK_F1, WORD(IDM_GUIDE)}};
    t.dialogs[IDD_ABOUTBOX] = AboutDialog();
    t.dialogs[IDD_NO_GUIDE] = NoGuideDialog();
    t.bitmaps[IDB_AIRSPEED_TAPE] = pictures::AirspeedTape;
    t.bitmaps[IDB_READOUT_BOX] = pictures::ReadoutBox;
    t.bitmaps[IDB_NL_ALTITUDE_TAPE] = pictures::NonLinearAltitudeTape;
    t.bitmaps[IDB_ALTITUDE_TAPE] = pictures::AltitudeTape;
    t.bitmaps[IDB_LOGO] = pictures::Logo;
    return t;
}

}  // namespace

const ResourceTable& ProgramResources() {
    // A local static is initialised once, even with several threads calling, and the reference
    // stays valid until the program exits.
    static const ResourceTable table = BuildTable();
    return table;
}
