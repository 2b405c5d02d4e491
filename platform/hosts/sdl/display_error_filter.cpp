// A filter for the display's protocol errors under the SDL host. SDL wakes its event wait by
// sending an event to one of our windows over a second display connection; the display may
// handle that after it has handled the destruction of the window on the first connection,
// and answers with BadWindow. The library's default handler would end the program for it.
// Kept apart because the X headers define names (Window, Bool) that clash with ours.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace win {

// Declared for the SDL host in host_factories.h, which cannot be included beside the X headers.
void InstallDisplayErrorFilter();

namespace {

XErrorHandler previousHandler = nullptr;

int FilterErrors(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    // Handing the keyboard to a window the window manager has not shown yet is refused; harmless.
    if (error->error_code == BadMatch && error->request_code == X_SetInputFocus) return 0;
    return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void InstallDisplayErrorFilter() {
    if (!previousHandler) previousHandler = XSetErrorHandler(FilterErrors);
}

}  // namespace win
