#include "platform/gdi/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as a plain fopen would be
constexpr int kMaxLinkHops = 40;       // the kernel's own limit on a chain of links

bool Fail(std::string* problem, const char* why) {
    if (problem) *problem = why;
    return false;
}

bool FailErrno(std::string* problem) { return Fail(problem, std::strerror(errno)); }

bool WriteAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// The type of file that must not be replaced nor written, or null.
const char* Refused(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISSOCK(mode)) return "is a socket";
    if (S_ISBLK(mode)) return "is a block device";
    return nullptr;
}

bool Streamed(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

// The path a chain of symbolic links ends at (which need not exist yet).
bool FollowLinks(std::string* path, std::string* problem) {
    for (int hop = 0;; ++hop) {
        struct stat seen {};
        if (::lstat(path->c_str(), &seen) != 0 || !S_ISLNK(seen.st_mode))
            return true;
        if (hop == kMaxLinkHops)
            return Fail(problem, std::strerror(ELOOP));
        std::vector<char> target(size_t(seen.st_size > 0 ? seen.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(path->c_str(), target.data(), target.size());
        if (n < 0 || size_t(n) >= target.size())
            return n < 0 ? FailErrno(problem) : Fail(problem, "the link changed while it was read");
        const std::string to(target.data(), size_t(n));
        const size_t slash = path->rfind('/');
        *path = to[0] == '/' || slash == std::string::npos ? to : path->substr(0, slash + 1) + to;
    }
}

bool WriteStream(const char* path, const unsigned char* bytes, size_t size, std::string* problem) {
    const int fd = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return FailErrno(problem);
    struct stat opened {};
    bool ok = ::fstat(fd, &opened) == 0 && Streamed(opened.st_mode);
    if (!ok)
        Fail(problem, "was replaced while it was opened");
    ok = ok && (WriteAll(fd, bytes, size) || FailErrno(problem));
    ok = (::close(fd) == 0 || !ok || FailErrno(problem)) && ok;
    return ok;
}

// ACLs are extended attributes; those of the security and trusted namespaces may be ours to
// read and not to set, and are then left to the system's defaults.
bool CopyAttributes(const char* from, int to, std::string* problem) {
    const ssize_t listed = ::listxattr(from, nullptr, 0);
    if (listed <= 0)
        return listed == 0 || errno == ENOTSUP || FailErrno(problem);
    std::vector<char> names(static_cast<size_t>(listed));
    const ssize_t length = ::listxattr(from, names.data(), names.size());
    if (length < 0)
        return FailErrno(problem);
    for (const char* name = names.data(); name < names.data() + length; name += std::strlen(name) + 1) {
        const ssize_t size = ::getxattr(from, name, nullptr, 0);
        std::vector<char> value(size_t(size > 0 ? size : 0));
        const bool got = size >= 0 && ::getxattr(from, name, value.data(), value.size()) == size;
        const bool set = got && ::fsetxattr(to, name, value.data(), value.size(), 0) == 0;
        const bool optional = std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
        if (!set && !optional)
            return FailErrno(problem);
    }
    return true;
}

// Gives the new file what the replaced one had; chown first, as it clears the set-id bits.
bool TakeOver(const char* old, const struct stat& was, int fd, std::string* problem) {
    if ((was.st_uid != ::geteuid() || was.st_gid != ::getegid()) && ::fchown(fd, was.st_uid, was.st_gid) != 0) {
        const std::string why = std::strerror(errno);
        return Fail(problem, ("its owner cannot be kept (" + why + ")").c_str());
    }
    return CopyAttributes(old, fd, problem) && (::fchmod(fd, was.st_mode & 07777) == 0 || FailErrno(problem));
}

bool ReplaceRegular(const std::string& path, const struct stat* was, const unsigned char* bytes, size_t size,
                    std::string* problem) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return FailErrno(problem);
    bool ok;
    if (was) {
        ok = TakeOver(path.c_str(), *was, fd, problem);
    } else {
        // mkstemp makes the file private; give it the mode a new file of this user would get.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ok = ::fchmod(fd, kNewFileMode & ~mask) == 0 || FailErrno(problem);
    }
    ok = ok && (WriteAll(fd, bytes, size) || FailErrno(problem));
    ok = (::close(fd) == 0 || !ok || FailErrno(problem)) && ok;
    ok = ok && (std::rename(temporary.c_str(), path.c_str()) == 0 || FailErrno(problem));
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

bool ReplaceFileContents(const char* path, const void* bytes, size_t size, std::string* problem) {
    if (!path || !*path || (!bytes && size > 0))
        return Fail(problem, std::strerror(EINVAL));
    const auto* data = static_cast<const unsigned char*>(bytes);
    // Through every link at once, as open would go: a link of /proc names a pipe this way.
    struct stat named {};
    if (::stat(path, &named) == 0) {
        if (const char* why = Refused(named.st_mode))
            return Fail(problem, why);
        if (Streamed(named.st_mode))
            return WriteStream(path, data, size, problem);
    } else if (errno != ENOENT) {
        return FailErrno(problem);
    }
    std::string target = path;
    if (!FollowLinks(&target, problem))
        return false;
    struct stat was {};
    if (::lstat(target.c_str(), &was) == 0) {
        if (!S_ISREG(was.st_mode))
            return Fail(problem, "changed while it was written");
        return ReplaceRegular(target, &was, data, size, problem);
    }
    if (errno != ENOENT)
        return FailErrno(problem);
    return ReplaceRegular(target, nullptr, data, size, problem);
}
