#pragma once
// The concrete hosts, built by host::StartSdl and host::StartHeadless.
#include <memory>
#include <string>

#include "platform/user/host_interface.h"

struct SDL_Window;

namespace win {

std::unique_ptr<Host> MakeHeadlessHost();
void HeadlessStopped();  // forgets the idle handler and the pump filter
// Null (with SDL's reason in *error) when no display can be opened.
std::unique_ptr<Host> MakeSdlHost(std::string* error);
// Keeps the display's complaint about an event sent to a window just destroyed from
// ending the program (display_error_filter.cpp).
void InstallDisplayErrorFilter();
// Window manager hints SDL does not give (x11_window_hints.cpp): no minimise, maximise or
// resize; and modal to the window it is transient for. Nothing where the display is not X11.
void MarkFixedWindow(SDL_Window* window);
void MarkModal(SDL_Window* window);

}  // namespace win
