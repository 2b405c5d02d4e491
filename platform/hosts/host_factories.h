#pragma once
// The concrete hosts, built by host::StartDisplay, host::StartHeadless and host::StartWeb.
#include <memory>
#include <string>
#include <vector>

#include "platform/user/host_interface.h"

struct SDL_Window;

namespace win {

// Makes `host` the one active host (stopping the previous one) and registers the controls.
void InstallActiveHost(std::unique_ptr<Host> host);

std::unique_ptr<Host> MakeHeadlessHost();
void HeadlessStopped();  // forgets the idle handler and the pump filter
// Null (with SDL's reason in *error) when no display can be opened.
std::unique_ptr<Host> MakeSdlHost(std::string* error);
// Null (with the reason in *error) when no Wayland display can be used; else the host of our
// own Wayland windows, and the outputs' whole scale in *outputScale.
std::unique_ptr<Host> MakeWaylandHost(std::string* error, int* outputScale);
// Keeps the display's complaint about an event sent to a window just destroyed from
// ending the program (display_error_filter.cpp).
void InstallDisplayErrorFilter();
// Window manager hints SDL does not give (x11_window_hints.cpp): no minimise, maximise or
// resize; and modal to the window it is transient for. Nothing where the display is not X11.
void MarkFixedWindow(SDL_Window* window);
void MarkModal(SDL_Window* window);
// Sends the window the release of the buttons given, so that SDL's idea of the held buttons
// is right again after a release it never saw.
void ReleaseButtonsOnDisplay(SDL_Window* window, bool left, bool right);
// Asks for the window to be mapped if it is unmapped (a window manager asked to restore it
// then maps it again); false while it is still mapped, or where the display is not X11.
bool MapIfUnmapped(SDL_Window* window);
// The keys the display says are down now, as SDL scancodes; none where the display is not X11.
std::vector<int> KeysDownOnDisplay(SDL_Window* window);

// Sets the window's title in UTF-8 as desktops read it; false where the display is not X11.
bool SetTitleOnDisplay(SDL_Window* window, const char* utf8);

// The X display behind SDL's windows (display_wait.cpp), as an opaque pointer since the X
// headers cannot stand beside ours; null when SDL drives another kind of display.
void* X11DisplayOf(SDL_Window* window);
// Whether the display has input for us: events already read, or bytes on the connection.
bool DisplayHasInput(void* display);
// Sends what is buffered, then sleeps until the display has input, the descriptor alsoReadable
// (-1: none) has data, or timeoutMs passes (-1: no limit).
void WaitForDisplay(void* display, int timeoutMs, int alsoReadable = -1);

}  // namespace win
