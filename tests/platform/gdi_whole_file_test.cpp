// Writing a whole file over whatever the path names: what each kind of node becomes, what the
// write answers, and that no temporary file is left in the folder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "platform/gdi/whole_file.h"

namespace {

namespace fs = std::filesystem;

// At 13 bytes this is shorter than kOld's 34, so writing in place without truncating would leave a
// tail of the old text and fail the comparison. It is also longer than the 8-byte limit set in the
// failure test.
const std::string kNew = "new contents\n";
const std::string kOld = "old contents, longer than the new\n";
// Numeric ids need no account of that name. They differ from root and from kNobody, so a file that
// changed hands shows up in either case.
constexpr uid_t kOtherOwner = 4321;
constexpr gid_t kOtherGroup = 4322;

// Reads to the end of the stream. A file that cannot be opened gives an empty string, which
// differs from both kNew and kOld. On a FIFO the open waits for a writer and the read ends when
// the writer closes.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is flushed and closed at the end of its statement, before the chmod.
// Setting the mode separately makes it exact, since the umask would filter a mode given at
// creation.
void Put(const fs::path& path, const std::string& bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

// Uses lstat, so a link is reported as the link itself and not as its target. For a path that does
// not exist the zeroed struct comes back, and every S_IS… test on it is false.
struct stat Node(const fs::path& path) {
    struct stat seen {};
    ::lstat(path.c_str(), &seen);
    return seen;
}

// Lists one level only, with links under their own names. A set makes the comparisons independent
// of the order in which the folder is read.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Nodes of the system's devices made in the test's folder, so that a wrong write harms none.
const dev_t kNullDevice = makedev(1, 3);
const dev_t kFullDevice = makedev(1, 7);
const dev_t kLoopDevice = makedev(7, 0);

// Makes a device node from the type bits and mode 0600, and returns its path. A failed mknod is
// recorded but does not stop the case, because a function that returns a value cannot use ASSERT.
std::string Device(const fs::path& path, mode_t type, dev_t device) {
    EXPECT_EQ(::mknod(path.c_str(), type | 0600, device), 0) << "the tests run as root";
    return path.string();
}

// One row of the table: make prepares the folder and names the path, the test body writes kNew
// there, then check looks at the nodes that result.
struct Case {
    const char* name;
    // Makes the nodes in the folder; returns the path to write.
    std::function<std::string(const fs::path& folder)> make;
    bool written;
    // Searched for as a substring, and only in rows where written is false.
    const char* problem;  // what a failure says (empty: anything)
    std::function<void(const fs::path& folder)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name, where it would
// otherwise dump the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"new_file_gets_the_users_mode",
     [](const fs::path& d) { return (d / "out.png").string(); }, true, "",
     [](const fs::path& d) {
         // The umask can only be read by setting it, so it is put to 0 and restored at once.
         const mode_t mask = ::umask(0);
         ::umask(mask);
         EXPECT_EQ(Contents(d / "out.png"), kNew);
         // With a umask of 022, for example, 0666 & ~022 gives 0644: the mode an ordinary newly
         // created file would have.
         EXPECT_EQ(Node(d / "out.png").st_mode & 07777, 0666 & ~mask);
     }},
    {"private_file_stays_private",
     [](const fs::path& d) { Put(d / "out.png", kOld, 0600); return (d / "out.png").string(); }, true, "",
     [](const fs::path& d) {
         EXPECT_EQ(Contents(d / "out.png"), kNew);
         // A file created afresh under a umask of 022 would get 0644, so 0600 here means the old
         // file's mode was carried over.
         EXPECT_EQ(Node(d / "out.png").st_mode & 07777, 0600u);
     }},
    {"owner_group_and_attributes_kept",
     [](const fs::path& d) {
         Put(d / "out.png", kOld, 0640);
         EXPECT_EQ(::chown((d / "out.png").c_str(), kOtherOwner, kOtherGroup), 0) << "the tests run as root";
         // The length 4 leaves out the terminating zero, and the check expects the same 4 back.
         EXPECT_EQ(::setxattr((d / "out.png").c_str(), "user.orvale", "kept", 4, 0), 0) << std::strerror(errno);
         return (d / "out.png").string();
     },
     true, "",
     [](const fs::path& d) {
         const struct stat now = Node(d / "out.png");
         EXPECT_EQ(Contents(d / "out.png"), kNew);
         EXPECT_EQ(now.st_uid, kOtherOwner);
         EXPECT_EQ(now.st_gid, kOtherGroup);
         EXPECT_EQ(now.st_mode & 07777, 0640u);
         // Zeroed and larger than the value, so the 4 bytes read are followed by a terminator and
         // can be compared as a string.
         char value[8] = {};
         EXPECT_EQ(::getxattr((d / "out.png").c_str(), "user.orvale", value, sizeof value), 4);
         EXPECT_STREQ(value, "kept");
     }},
    {"link_writes_its_target",
     [](const fs::path& d) {
         Put(d / "real.png", kOld, 0600);
         // The target is relative, so it resolves against the link's folder and not the working
         // directory of the test.
         fs::create_symlink("real.png", d / "link.png");
         return (d / "link.png").string();
     },
     true, "",
     [](const fs::path& d) {
         // Renaming a new file onto the path itself would have turned the link into a regular file
         // and left real.png with the old contents.
         EXPECT_TRUE(S_ISLNK(Node(d / "link.png").st_mode));
         EXPECT_EQ(Contents(d / "real.png"), kNew);
         EXPECT_EQ(Node(d / "real.png").st_mode & 07777, 0600u);
     }},
    {"chain_of_links_to_a_file_yet_to_be",
     [](const fs::path& d) {
         fs::create_directory(d / "sub");
         // The chain mixes both kinds of target: first leads to sub/second by a relative path, and
         // that leads to sub/later.png by an absolute one. The last file does not exist until the
         // write creates it.
         fs::create_symlink("sub/second", d / "first");
         fs::create_symlink(d / "sub" / "later.png", d / "sub" / "second");
         return (d / "first").string();
     },
     true, "",
     [](const fs::path& d) {
         EXPECT_TRUE(S_ISLNK(Node(d / "first").st_mode));
         EXPECT_TRUE(S_ISLNK(Node(d / "sub" / "second").st_mode));
         EXPECT_EQ(Contents(d / "sub" / "later.png"), kNew);
         // The test body compares only the names in the top folder, so a temporary file left
         // beside the real target has to be looked for here.
         EXPECT_EQ(Names(d / "sub"), (std::set<std::string>{"second", "later.png"}));
     }},
    {"link_loop_refused",
     [](const fs::path& d) {
         fs::create_symlink("b", d / "a");
         fs::create_symlink("a", d / "b");
         return (d / "a").string();
     },
     false, "Too many levels of symbolic links", [](const fs::path&) {}},
    {"fifo_written_directly",
     [](const fs::path& d) {
         ::mkfifo((d / "pipe").c_str(), 0600);
         return (d / "pipe").string();
     },
     true, "", [](const fs::path& d) { EXPECT_TRUE(S_ISFIFO(Node(d / "pipe").st_mode)); }},
    {"null_device_stays_a_device",
     [](const fs::path& d) { return Device(d / "null", S_IFCHR, kNullDevice); }, true, "",
     [](const fs::path& d) { EXPECT_TRUE(S_ISCHR(Node(d / "null").st_mode)); }},
    {"full_device_says_so",
     [](const fs::path& d) { return Device(d / "full", S_IFCHR, kFullDevice); }, false, "No space left on device",
     [](const fs::path& d) { EXPECT_TRUE(S_ISCHR(Node(d / "full").st_mode)); }},
    {"directory_refused",
     [](const fs::path& d) {
         fs::create_directory(d / "out.png");
         return (d / "out.png").string();
     },
     false, "is a directory", [](const fs::path& d) { EXPECT_TRUE(fs::is_empty(d / "out.png")); }},
    {"link_to_a_directory_refused",
     [](const fs::path& d) {
         fs::create_directory(d / "folder");
         fs::create_symlink("folder", d / "out.png");
         return (d / "out.png").string();
     },
     false, "is a directory", [](const fs::path& d) { EXPECT_TRUE(S_ISLNK(Node(d / "out.png").st_mode)); }},
    {"socket_refused",
     [](const fs::path& d) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (d / "sock").c_str());
         // Binding is what creates the socket's node. The node stays in the folder after the
         // descriptor is closed.
         EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
         return (d / "sock").string();
     },
     false, "is a socket", [](const fs::path& d) { EXPECT_TRUE(S_ISSOCK(Node(d / "sock").st_mode)); }},
    {"block_device_refused",
     [](const fs::path& d) { return Device(d / "disk", S_IFBLK, kLoopDevice); },
     false, "is a block device", [](const fs::path& d) { EXPECT_TRUE(S_ISBLK(Node(d / "disk").st_mode)); }},
    {"missing_folder_says_so",
     [](const fs::path& d) { return (d / "nowhere" / "out.png").string(); }, false, "No such file or directory",
     [](const fs::path&) {}},
};

class WholeFile : public testing::TestWithParam<Case> {};

// Runs one row: prepare the folder, note its names, write, then compare the answer, the nodes and
// the names with what the row expects.
TEST_P(WholeFile, WritesWhatThePathNames) {
    const Case& c = GetParam();
    // The process id and the row's name keep parallel runs and other rows out of this folder.
    const fs::path folder = fs::temp_directory_path() / ("orvale-whole-file-" + std::to_string(getpid()) + "-" + c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = c.make(folder);
    const std::set<std::string> before = Names(folder);
    // A FIFO needs a reader; it must receive the bytes exactly.
    pid_t reader = -1;
    if (S_ISFIFO(Node(path).st_mode)) {
        // The reader must exist before the write, because opening a FIFO for writing normally
        // waits until someone opens it for reading.
        reader = fork();
        if (reader == 0) {
            alarm(5);  // a FIFO replaced by a file never gets its writer
            // _exit ends the child without running the test program's exit handlers or flushing
            // output buffers inherited from the parent.
            _exit(Contents(path) == kNew ? 0 : 1);
        }
    }
    std::string problem;
    const bool written = ReplaceFileContents(path.c_str(), kNew.data(), kNew.size(), &problem);
    EXPECT_EQ(written, c.written) << problem;
    if (!c.written) {
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    if (reader > 0) {
        // As a raw wait status, 1 means ended by a signal, so if waitpid filled in nothing the
        // expectation below would still fail.
        int status = 1;
        waitpid(reader, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the FIFO's reader did not get the bytes";
    }
    c.check(folder);
    // The written name may be new; every other name must be as it was.
    std::set<std::string> after = Names(folder);
    std::set<std::string> expected = before;
    // In link_writes_its_target this removes link.png from both sets and leaves {real.png} to
    // compare. Erasing a name that is absent, as when the folder is missing, does nothing.
    after.erase(fs::path(path).filename());
    expected.erase(fs::path(path).filename());
    EXPECT_EQ(after, expected) << "a temporary file was left, or a node changed name";
    fs::remove_all(folder);
}

// The row's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Nodes, WholeFile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The old file stays whole when the write fails part-way.
TEST(WholeFileFailure, AFailedReplacementKeepsTheFileAndItsMode) {
    const fs::path folder = fs::temp_directory_path() / ("orvale-whole-file-fail-" + std::to_string(getpid()));
    fs::create_directories(folder);
    Put(folder / "keep.png", kOld, 0600);
    // The file size limit applies to the whole process, so it is set in a child, where it cannot
    // affect later tests.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ kills the process. When it is ignored, the write past the limit fails
        // with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // Of the 13 bytes in kNew only 8 fit, so the failure comes after part of the data may
        // already have been written.
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string problem;
        const bool ok = ReplaceFileContents((folder / "keep.png").c_str(), kNew.data(), kNew.size(), &problem);
        _exit(!ok && problem == std::strerror(EFBIG) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write past the limit did not say EFBIG";
    EXPECT_EQ(Contents(folder / "keep.png"), kOld);
    EXPECT_EQ(Node(folder / "keep.png").st_mode & 07777, 0600u);
    EXPECT_EQ(Names(folder), (std::set<std::string>{"keep.png"}));
    fs::remove_all(folder);
}

// A user who may write the folder but could not give the new file the old one's owner leaves
// the old file as it is, rather than handing it to themselves.
TEST(WholeFileFailure, AnOwnerThatCannotBeKeptKeepsTheOldFile) {
    constexpr uid_t kNobody = 65534;
    const fs::path folder = fs::temp_directory_path() / ("orvale-whole-file-owner-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // Everyone may create and rename entries here, so the folder's permissions do not stop the
    // unprivileged child.
    fs::permissions(folder, fs::perms::all);
    // Mode 0666 lets the child write the old file as well, which leaves the owner as the reason
    // for the refusal.
    Put(folder / "theirs.png", kOld, 0666);
    ASSERT_EQ(::chown((folder / "theirs.png").c_str(), kOtherOwner, kOtherGroup), 0) << "the tests run as root";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is no longer root, the process may not change its
        // group. Exit code 2 tells a failed switch from a wrong answer.
        if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0) _exit(2);
        std::string problem;
        const bool ok = ReplaceFileContents((folder / "theirs.png").c_str(), kNew.data(), kNew.size(), &problem);
        // Comparing find with 0 requires the message to begin with this text, not merely to
        // contain it.
        _exit(!ok && problem.find("its owner cannot be kept") == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the file was handed to another owner, or no reason";
    EXPECT_EQ(Contents(folder / "theirs.png"), kOld);
    EXPECT_EQ(Node(folder / "theirs.png").st_uid, kOtherOwner);
    EXPECT_EQ(Names(folder), (std::set<std::string>{"theirs.png"}));
    fs::remove_all(folder);
}

}  // namespace
