#pragma once
// F1: the guide to reading the tapes, shown by the desktop's viewer beside the window.
#include <string>

#include "platform/user.h"

// Where the guide is for a program at `executable`: the installed one
// (PREFIX/share/doc/orvale/GUIDE.md beside PREFIX/bin/orvale), else the checkout's
// (docs/GUIDE.md beside the build folder). Empty when neither exists.
std::string GuidePath(const std::string& executable);
// Opens the guide without waiting for it; a box owned by `owner` says why when it cannot.
void OpenGuide(HWND owner);
