// Looking at and waiting on the X display behind SDL's windows directly: SDL's own pump and
// wait read the connection several times each, even when nothing has arrived. Kept apart
// because the X headers define names (Window, Bool) that clash with ours.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "platform/hosts/host_factories.h"

namespace win {

void* X11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

bool DisplayHasInput(void* connection) {
    Display* display = static_cast<Display*>(connection);
    if (XEventsQueued(display, QueuedAlready) > 0) return true;
    pollfd socket{ConnectionNumber(display), POLLIN, 0};
    return poll(&socket, 1, 0) > 0;
}

void WaitForDisplay(void* connection, int timeoutMs, int alsoReadable) {
    Display* display = static_cast<Display*>(connection);
    XFlush(display);
    if (XEventsQueued(display, QueuedAlready) > 0) return;
    pollfd sockets[2] = {{ConnectionNumber(display), POLLIN, 0}, {alsoReadable, POLLIN, 0}};
    poll(sockets, alsoReadable < 0 ? 1 : 2, timeoutMs);  // an interruption just ends the wait early
}

}  // namespace win
