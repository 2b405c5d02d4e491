// Entry point below main(): class registration, start-up and the message loop.
#include "app/WinMain.h"

#include <cstdio>

#include "app/DemoApp.h"
#include "app/ExperimentMode.h"
#include "app/MainWindow.h"
#include "resources/ResourceIds.h"

namespace {

// Registers the main and panel window classes, has demoApp build the window and pumps messages
// until the quit message gives the exit code. The class name must be loaded into the shared buffer
// before the main class is registered and its window created, since both read it there. In the
// loop a message is offered first to the experiment, then to the accelerators, and only what
// neither takes is dispatched to a window procedure.
constexpr int kClassNameSize = 100;
char mainClassName[kClassNameSize];

}  // namespace

const char* const kPanelClassName = "QRLOrvalePanelWnd";

void RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXA wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_ORVALE));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // The class wants a system colour index plus one, so that index 0 is not mistaken for no
    // brush. MainWindowProc answers WM_ERASEBKGND itself, so this brush does not paint the
    // background.
    wc.hbrBackground = HBRUSH(uint32_t(COLOR_WINDOW + 1));
    wc.lpszClassName = mainClassName;
    wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SMALL));
    RegisterClassExA(&wc);
}

void RegisterPanelWindowClass(HINSTANCE instance) {
    WNDCLASSEXA wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = PanelWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(uint32_t(COLOR_WINDOW + 1));
    wc.lpszClassName = kPanelClassName;
    RegisterClassExA(&wc);
}

const char* MainWindowClassName() { return mainClassName; }

bool StartApplication(HINSTANCE instance, int showCommand) {
    LoadStringA(instance, IDC_ORVALE, mainClassName, kClassNameSize);
    RegisterMainWindowClass(instance);
    RegisterPanelWindowClass(instance);
    return demoApp.InitApplication(instance, showCommand);
}

bool TranslateMainWindowAccelerator(HACCEL accelerators, MSG* msg) {
    const HWND main = demoApp.mainWindow;
    if (!msg || !IsChild(main, msg->hwnd)) return TranslateAcceleratorA(msg ? msg->hwnd : HWND(), accelerators, msg) != 0;
    // Only the copy is readdressed: the command reaches MainWindowProc, while an untranslated
    // message still goes to the control that had it.
    MSG asMain = *msg;
    asMain.hwnd = main;
    return TranslateAcceleratorA(main, accelerators, &asMain) != 0;
}

int RunMessageLoop(HINSTANCE instance) {
    HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDC_ORVALE));
    for (;;) {
        MSG msg;
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // Zero means WM_QUIT, whose wParam is the code given to PostQuitMessage.
        if (got == 0) return int(msg.wParam);
        if (got < 0) return 1;  // the loop itself failed: not a clean exit
        // A running experiment owns the keyboard and mouse: before accelerators and controls.
        if (ExperimentTakesMessage(&msg)) continue;
        if (!TranslateMainWindowAccelerator(accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

int WinMain(HINSTANCE instance, HINSTANCE, char*, int showCommand) {
    if (!StartApplication(instance, showCommand)) {
        // A program without its window has failed; say so rather than exit quietly with 0.
        std::fprintf(stderr, "orvale: cannot create the main window\n");
        return 1;
    }
    return RunMessageLoop(instance);
}
