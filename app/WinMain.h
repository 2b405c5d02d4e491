#pragma once
// The program's entry point below main() and its window class registrations (the window
// procedures are the main window's, app/MainWindow.h).
#include "platform/user.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);

// WinMain in two halves: loading the class name, registering the classes and
// InitApplication (false when the main window cannot be created); then the message loop
// until the quit message, returning its exit code.
bool StartApplication(HINSTANCE instance, int showCommand);
int RunMessageLoop(HINSTANCE instance);
// The loop's accelerator step: the table is offered for the main window whichever of its
// controls has the keyboard, else for the message's own window. True when it translated.
bool TranslateMainWindowAccelerator(HACCEL accelerators, MSG* msg);

// Class name of the main window, loaded from the string table by WinMain.
const char* MainWindowClassName();
extern const char* const kPanelClassName;

void RegisterMainWindowClass(HINSTANCE instance);
void RegisterPanelWindowClass(HINSTANCE instance);
