#pragma once
// A fixture that runs each test in a fresh headless host, and a window class whose procedure
// records every message it receives, for tests of the window services.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/host.h"
#include "platform/user.h"

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

struct RecordedMessage {
    HWND window;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Messages received by windows of the recording class, in order.
std::vector<RecordedMessage>& MessageLog();
// Only the messages of the given kinds (all windows), in order.
std::vector<RecordedMessage> Recorded(std::initializer_list<UINT> kinds);
// Called for every recorded message before default processing; return true to skip it.
void SetMessageHook(std::function<bool(HWND, UINT, WPARAM, LPARAM)> hook);

// Registers a recording class (once per host), by default "RecordingWnd".
void RegisterRecordingClass(HBRUSH background = HBRUSH(uint32_t(COLOR_WINDOW + 1)), UINT style = 0,
                            const char* name = "RecordingWnd");
// A top-level window of the recording class with the given outer size, shown.
HWND MakeTopLevel(int width, int height, DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU);
HWND MakeChild(HWND parent, int id, int x, int y, int width, int height, DWORD style = WS_CHILD | WS_VISIBLE);
