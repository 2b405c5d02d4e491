/*
 * Logs the messages that reach windows of a test class, then offers each to an optional hook and,
 * unless the hook takes it, to DefWindowProcA. The log and the hook are shared by the whole
 * process, so HeadlessTest resets both around each test.
 */
#include "headless.h"

namespace {

std::function<bool(HWND, UINT, WPARAM, LPARAM)>& Hook() {
    static std::function<bool(HWND, UINT, WPARAM, LPARAM)> hook;
    return hook;
}

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before the hook runs, so messages the hook swallows are recorded too.
    MessageLog().push_back(RecordedMessage{window, message, wParam, lParam});
    // The hook is copied before the call, so it may replace or clear itself through SetMessageHook
    // while it runs.
    if (auto hook = Hook(); hook && hook(window, message, wParam, lParam)) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

std::vector<RecordedMessage>& MessageLog() {
    static std::vector<RecordedMessage> log;
    return log;
}

std::vector<RecordedMessage> Recorded(std::initializer_list<UINT> kinds) {
    std::vector<RecordedMessage> out;
    for (const RecordedMessage& m : MessageLog()) {
        for (UINT k : kinds) {
            if (m.message == k) out.push_back(m);
        }
    }
    return out;
}

void SetMessageHook(std::function<bool(HWND, UINT, WPARAM, LPARAM)> hook) { Hook() = std::move(hook); }

void RegisterRecordingClass(HBRUSH background, UINT style, const char* name) {
    WNDCLASSEXA wc;
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

HWND MakeTopLevel(int width, int height, DWORD style) {
    // Repeated for every top-level window; the result of the registration is not checked.
    RegisterRecordingClass();
    HWND w = CreateWindowExA(0, "RecordingWnd", "Test", style, 0, 0, width, height, HWND(), HMENU(), HINSTANCE(),
                             nullptr);
    ShowWindow(w, SW_SHOW);
    return w;
}

// Does not register the class, so MakeTopLevel or RegisterRecordingClass has to come first.
HWND MakeChild(HWND parent, int id, int x, int y, int width, int height, DWORD style) {
    return CreateWindowExA(0, "RecordingWnd", "", style, x, y, width, height, parent, HMENU(uint32_t(id)),
                           HINSTANCE(), nullptr);
}

void HeadlessTest::SetUp() {
    host::StartHeadless();
    MessageLog().clear();
    SetMessageHook(nullptr);
}

void HeadlessTest::TearDown() {
    // The hook is still installed while the host stops, so whatever it captures must live until
    // then.
    host::Stop();
    SetMessageHook(nullptr);
}
