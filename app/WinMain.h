#pragma once
// The program's entry point below main(), its window procedures and class registrations.
#include "platform/user.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);

void RegisterMainWindowClass(HINSTANCE instance);
void RegisterPanelWindowClass(HINSTANCE instance);

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PanelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
