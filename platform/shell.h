#pragma once
// The desktop's shell: a document handed to the viewer the desktop chose for it (xdg-open),
// which runs on its own; the program does not wait for it.
#include <functional>
#include <string>

namespace shell {

// False, with the reason, when no viewer could be started.
bool OpenDocument(const std::string& path, std::string* problem);

// Replaces the opener (null restores the desktop's): for tests, which must start no viewer.
using DocumentOpener = std::function<bool(const std::string& path, std::string* problem)>;
void SetDocumentOpener(DocumentOpener opener);

}  // namespace shell
