// Start-up: the main window and the drawing resources every paint routine shares.
#include <cstring>

#include "app/DemoApp.h"
#include "app/WinMain.h"
#include "resources/Pictures.h"
#include "resources/ResourceIds.h"

namespace {

// Builds the main window hidden, creates the fonts, pens, brushes and bitmaps that the paint
// routines share, then sizes the window, adds its panels and controls and shows it. The order
// matters: sizing produces the layout from which panels and controls are placed, and the drawing
// objects exist before anything is asked to paint. They stay in DemoApp members until
// ReleaseDrawingResources deletes them, so an object added to one method needs its deletion in the
// other.
constexpr const char* kCaption = "Quorlan Zeltra Demo v1.14";
constexpr DWORD kMainWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// A negative lfHeight asks for character height rather than cell height, so 12 means 12 pixels
// without the internal leading. Escapement is in tenths of a degree anticlockwise: 900 turns the
// baseline by 90 degrees and the text reads upwards.
HFONT CreateArialBold(int pixelHeight, int escapement = 0) {
    LOGFONTA font;
    font.lfHeight = -pixelHeight;
    font.lfWidth = 0;
    font.lfEscapement = escapement;
    font.lfOrientation = 0;
    font.lfWeight = FW_BOLD;
    font.lfItalic = 0;
    font.lfUnderline = 0;
    font.lfStrikeOut = 0;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    std::strcpy(font.lfFaceName, "Arial");
    return CreateFontIndirectA(&font);
}

// The zero sizes keep the resource's own width and height. The caller owns the handle, and
// ReleaseDrawingResources deletes it.
HBITMAP LoadBitmapResource(HINSTANCE instance, int id) {
    return LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}

}  // namespace

bool DemoApp::InitApplication(HINSTANCE appInstance, int showCommand) {
    instanceHandle = appInstance;

    mainWindow = CreateWindowExA(0, MainWindowClassName(), kCaption, kMainWindowStyle, CW_USEDEFAULT,
                                 0, CW_USEDEFAULT, 0, nullptr, nullptr, appInstance, nullptr);
    // No drawing object has been created yet, so there is nothing to undo here.
    if (!mainWindow) return false;

    nullPen = CreatePen(PS_NULL, 1, RGB(0, 0, 0));
    // A stock object belongs to the system, which is why ReleaseDrawingResources has no deletion
    // for it.
    nullBrush = GetStockObject(NULL_BRUSH);
    yellowTextColour = RGB(220, 220, 100);
    labelTextColour = RGB(33, 21, 100);
    blackPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    labelFont = CreateArialBold(12);
    verticalLabelFont = CreateArialBold(12, 900);
    titleFont = CreateArialBold(18);
    steelBluePen = CreatePen(PS_SOLID, 2, RGB(126, 164, 190));
    darkPen = CreatePen(PS_SOLID, 1, RGB(10, 10, 10));
    bluePen = CreatePen(PS_SOLID, 2, RGB(60, 60, 250));
    redPen = CreatePen(PS_SOLID, 2, RGB(250, 60, 60));
    thinBluePen = CreatePen(PS_SOLID, 1, RGB(74, 67, 224));
    greyBrush = CreateSolidBrush(RGB(128, 128, 128));
    constexpr int kColumn = pictures::kColumnGreyLevel;
    constexpr int kPanel = pictures::kPanelGreyLevel;
    mediumGreyBrush = CreateSolidBrush(RGB(kColumn, kColumn, kColumn));
    lightGreyBrush = CreateSolidBrush(RGB(kPanel, kPanel, kPanel));
    redBrush = CreateSolidBrush(RGB(220, 10, 10));
    greenBrush = CreateSolidBrush(RGB(10, 220, 10));
    paleGreyBrush = CreateSolidBrush(RGB(240, 240, 240));
    secondGreyBrush = CreateSolidBrush(RGB(128, 128, 128));
    brownBrush = CreateSolidBrush(RGB(128, 64, 0));
    tapeFont16 = CreateArialBold(16);
    tapeFont14 = CreateArialBold(14);
    tapeFont12 = CreateArialBold(12);
    airspeedTapeBitmap = LoadBitmapResource(appInstance, IDB_AIRSPEED_TAPE);
    readoutBoxBitmap = LoadBitmapResource(appInstance, IDB_READOUT_BOX);
    nlAltitudeTapeBitmap = LoadBitmapResource(appInstance, IDB_NL_ALTITUDE_TAPE);
    altitudeTapeBitmap = LoadBitmapResource(appInstance, IDB_ALTITUDE_TAPE);
    logoBitmap = LoadBitmapResource(appInstance, IDB_LOGO);

    // The default pen, brush and font are second names for handles obtained above; deleting them
    // too would free the same object twice.
    defaultTextColour = yellowTextColour;
    defaultPen = blackPen;
    defaultBrush = nullBrush;
    defaultFont = labelFont;

    // Delivers WM_SIZE before it returns: the layout exists from here on.
    MoveWindow(mainWindow, 0, 0, windowWidth, windowHeight, FALSE);

    ConfigureTapes(appInstance);
    CreatePanels();
    CreateControls();
    CreateAirspeedSurfaceAndClipRegions();

    if (feed) StartFeed();
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    return true;
}

// Each panel calls this from its WM_DESTROY, so closing the window can bring four calls; the flag
// lets the first delete and makes the rest return at once.
void DemoApp::ReleaseDrawingResources() {
    if (drawingResourcesReleased) return;
    DeleteObject(nullPen);
    DeleteObject(blackPen);
    DeleteObject(labelFont);
    DeleteObject(verticalLabelFont);
    DeleteObject(titleFont);
    DeleteObject(steelBluePen);
    DeleteObject(darkPen);
    DeleteObject(bluePen);
    DeleteObject(redPen);
    DeleteObject(thinBluePen);
    DeleteObject(greyBrush);
    DeleteObject(mediumGreyBrush);
    DeleteObject(lightGreyBrush);
    DeleteObject(redBrush);
    DeleteObject(greenBrush);
    DeleteObject(paleGreyBrush);
    DeleteObject(secondGreyBrush);
    DeleteObject(brownBrush);
    DeleteObject(tapeFont16);
    DeleteObject(tapeFont14);
    DeleteObject(tapeFont12);
    DeleteObject(airspeedTapeBitmap);
    DeleteObject(readoutBoxBitmap);
    DeleteObject(nlAltitudeTapeBitmap);
    DeleteObject(altitudeTapeBitmap);
    DeleteObject(logoBitmap);
    drawingResourcesReleased = true;
}
