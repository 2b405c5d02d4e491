// Starting and stopping the one active host.
#include <memory>

#include "platform/host.h"
#include "platform/user/host_interface.h"
#include "platform/controls/control.h"
#include "platform/hosts/host_factories.h"

namespace {

// Deliberately never destroyed at exit: when the display connection breaks, the display
// library calls exit() from inside an event call, and tearing the host down then would talk
// to the dead display and hang. host::Stop releases it on every normal path.
std::unique_ptr<win::Host>& Current() {
    static auto* host = new std::unique_ptr<win::Host>;
    return *host;
}

}  // namespace

namespace win {

void InstallActiveHost(std::unique_ptr<Host> host) {
    host::Stop();
    InstallHost(host.get());
    RegisterControlClasses();
    Current() = std::move(host);
}

}  // namespace win

namespace host {

void StartHeadless() { win::InstallActiveHost(win::MakeHeadlessHost()); }

void Stop() {
    if (!Current()) return;
    win::InstallHost(nullptr);
    Current().reset();
    win::HeadlessStopped();
}

}  // namespace host
