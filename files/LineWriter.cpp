#include "files/LineWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace files {

namespace {

// The program's name for the one report on stderr ("orvale: cannot write ...").
std::string ProgramName() {
    const char* name = program_invocation_short_name;
    return name && *name ? name : "error";
}

}  // namespace

void IgnoreFileSizeSignal() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

std::unique_ptr<LineWriter> LineWriter::Create(const std::string& path, std::string& error) {
    IgnoreFileSizeSignal();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<LineWriter>(new LineWriter(fd, path));
}

LineWriter::~LineWriter() { Close(); }

bool LineWriter::Write(std::string_view text) {
    if (fd_ < 0 || Failed())
        return false;
    std::string ended;
    if (text.empty() || text.back() != '\n') {
        ended.reserve(text.size() + 1);
        ended.append(text).push_back('\n');
        text = ended;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Whole lines of this text that reached the file stay; a write that takes nothing
            // without an error would loop forever, so it is a failure too.
            const size_t lastEnd = text.substr(0, done).rfind('\n');
            const int reason = n < 0 ? errno : EIO;
            size_ += lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
            Fail("cannot write " + path_, reason);
            return false;
        }
        done += size_t(n);
    }
    size_ += text.size();
    return true;
}

void LineWriter::Flush() {
    if (fd_ >= 0 && !Failed() && ::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        Fail("cannot keep " + path_ + " on the disk", errno);
}

void LineWriter::Close() {
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && !Failed() && errno != EINTR)
        Fail("cannot close " + path_, errno);
}

// Cuts the file back to the whole lines written before, so that no reader meets a torn line.
void LineWriter::Fail(const std::string& what, int reason) {
    error_ = what + ": " + std::strerror(reason);
    if (fd_ >= 0 && ::ftruncate(fd_, off_t(size_)) != 0)
        error_ += " (and cutting it back to its last whole line failed: " + std::string(std::strerror(errno)) + ")";
    else
        error_ += "; it ends at its last whole line and nothing more is written to it";
    std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), error_.c_str());
}

}  // namespace files
