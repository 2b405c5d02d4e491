#pragma once
// The whole program in the headless host, driven as a person would drive it: resources
// registered, start-up run as WinMain runs it up to the message loop, torn down afterwards.
// headless::Pump() plays the loop; a pump filter offers every message to the program's
// accelerator table, as the loop does, and counts the clock's ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DemoApp.h"
#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/user.h"

namespace appfixture {

// Starts the headless host, resets the application's state and registers the resources.
HINSTANCE StartHost();
// StartHost, then start-up up to the message loop; false, with the reason in `error`
// when given, unless the main window is up and visible.
// With a feed, the program starts as with a flight source on its command line.
bool StartApp(std::string* error = nullptr, sources::FlightFeed* feed = nullptr);
// Closes the main window as the window manager's close box does and pumps the teardown;
// false when the main window survives the request.
bool CloseMain();
// Destroys what is left, clears the idle handler and pump filter, stops the host.
void StopApp();

// WM_TIMER messages dispatched to the main window since StartApp.
unsigned long long ClockTicks();
// The innermost open modal dialog (the About box), or null.
HWND OpenDialog();

// The rectangle of a window in the client coordinates of a top-level window.
RECT RectInTop(HWND topLevel, HWND window);
RECT RectInMain(HWND window);
// The middle of a child of the main window, in the main window's client coordinates.
POINT CentreInMain(HWND window);
// Clicks the middle of a child of the main window.
void ClickControl(HWND control);
// A WM_VSCROLL as a scroll bar sends it to the main window.
void SendScroll(HWND bar, int code, int thumb = 0);
std::string WindowText(HWND window);
// The main window's client pixels.
const Surface& MainPicture();

// Which panels have been drawn since a scribble: ScribblePanels() paints every panel
// magenta through its window context; PanelsRedrawn() lists, after the messages have been
// pumped, the panels whose tape area no longer shows it (a paint or a clock tick drew them).
void ScribblePanels();
std::vector<int> PanelsRedrawn();

}  // namespace appfixture

class AppTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(appfixture::StartApp(&error)) << error;
    }
    void TearDown() override { appfixture::StopApp(); }

    DemoApp& app = demoApp;
    HWND Main() const { return demoApp.mainWindow; }
};
