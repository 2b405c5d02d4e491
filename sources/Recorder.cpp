/*
 * Appends recording lines straight to a file descriptor, with no buffer in between. Open creates
 * the file and writes the column line; Write does nothing before that. The first failed write sets
 * failed_, after which Write skips its work, so the failure is reported once and no line follows a
 * cut one.
 */
#include "sources/Recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sources {

namespace {

// The first line names the columns; readers skip lines that start with '#'.
constexpr char kHeader[] =
    "# time s,airspeed kt,altitude ft,vertical speed ft/min,indicated airspeed kt,indicated altitude ft,"
    "indicated vertical speed ft/min,acceleration kt/s\n";

// One write may take only part of the text, so the loop goes on from where it stopped; an
// interrupted call is repeated.
bool WriteAll(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

bool Recorder::Open(const std::string& path, std::string* error) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        *error = "cannot record to " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    if (!WriteAll(fd_, kHeader, sizeof kHeader - 1)) {
        failed_ = true;
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

Recorder::~Recorder() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Nine significant digits give back each float exactly, so a replay shows the same pictures.
void Recorder::Write(double time, float airspeed, float acceleration, float altitude, float verticalSpeed) {
    if (fd_ < 0 || failed_)
        return;
    char line[256];
    // The shown values fill the flight model and the instrument columns alike, so a replay gives
    // the same figures with either Reading.
    const int size = std::snprintf(line, sizeof line, "%.3f,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", time, airspeed,
                                   altitude, verticalSpeed, airspeed, altitude, verticalSpeed, acceleration);
    if (size <= 0 || size_t(size) >= sizeof line || !WriteAll(fd_, line, size_t(size))) {
        failed_ = true;
        std::fprintf(stderr, "orvale: cannot write the recording %s: %s; recording stopped\n", path_.c_str(),
                     std::strerror(errno));
    }
}

}  // namespace sources
