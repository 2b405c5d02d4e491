// Documents go to xdg-open, the desktop's own choice of viewer, started without a wait.
#include "platform/shell.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;
#endif

namespace shell {

namespace {

#ifndef __EMSCRIPTEN__
constexpr const char* kOpener = "xdg-open";
#endif

DocumentOpener& Replacement() {
    static DocumentOpener opener;
    return opener;
}

bool SpawnOpener(const std::string& path, std::string* problem) {
#ifdef __EMSCRIPTEN__
    (void)path;
    *problem = "this build has no viewer to start";
    return false;
#else
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The viewer must neither read the program's input nor hold its terminal's output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // a Ctrl+C for the program is not the viewer's
    const std::string name = kOpener;
    char* const arguments[] = {const_cast<char*>(name.c_str()), const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, kOpener, &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        *problem = std::string(kOpener) + " could not be started (" + std::strerror(failed) + ")";
        return false;
    }
    // Reaped beside the window, so that no zombie stays and the window never waits.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
#endif
}

}  // namespace

bool OpenDocument(const std::string& path, std::string* problem) {
    std::string ignored;
    if (!problem) problem = &ignored;
    return Replacement() ? Replacement()(path, problem) : SpawnOpener(path, problem);
}

void SetDocumentOpener(DocumentOpener opener) { Replacement() = std::move(opener); }

}  // namespace shell
