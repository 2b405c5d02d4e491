#pragma once
// The concrete hosts, built by host::StartSdl, host::StartHeadless and host::StartWeb.
#include <memory>
#include <string>

#include "platform/user/host_interface.h"

namespace win {

// Makes `host` the one active host (stopping the previous one) and registers the controls.
void InstallActiveHost(std::unique_ptr<Host> host);

std::unique_ptr<Host> MakeHeadlessHost();
void HeadlessStopped();  // forgets the idle handler and the pump filter
// Null (with SDL's reason in *error) when no display can be opened.
std::unique_ptr<Host> MakeSdlHost(std::string* error);
// Keeps the display's complaint about an event sent to a window just destroyed from
// ending the program (display_error_filter.cpp).
void InstallDisplayErrorFilter();

}  // namespace win
