// The line writer: new files only, whole lines only, one report of a refusal with its reason.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "files/LineWriter.h"

namespace {

std::string FreshDirectory() {
    char pattern[] = "/tmp/orvale_line_writer_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    EXPECT_NE(made, nullptr) << std::strerror(errno);
    return made ? made : "/tmp";
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A line of exactly `size` bytes with its line end, numbered so that a torn one shows.
std::string NumberedLine(int number, size_t size) {
    std::string line = std::to_string(number) + ",";
    line.resize(size - 1, 'x');
    return line + "\n";
}

// Writes numbered lines until the writer refuses one; how many went in.
int WriteUntilRefused(files::LineWriter& writer, size_t lineSize) {
    for (int n = 0; n < 100000; ++n)
        if (!writer.Write(NumberedLine(n, lineSize)))
            return n;
    return -1;
}

// What a refused writer must leave: whole lines only, as many as it accepted, one report.
void ExpectCutBackToWholeLines(const files::LineWriter& writer, int accepted, size_t lineSize,
                               const std::string& reason, const std::string& stderrText) {
    const std::string text = Contents(writer.Path());
    EXPECT_EQ(text.size(), size_t(accepted) * lineSize) << "a torn last line was left";
    EXPECT_EQ(writer.Size(), text.size());
    if (!text.empty()) {
        EXPECT_EQ(text.back(), '\n');
    }
    EXPECT_TRUE(writer.Failed());
    EXPECT_NE(writer.Error().find(reason), std::string::npos) << writer.Error();
    EXPECT_EQ(Count(stderrText, reason), 1u) << stderrText;
}

struct RefusedCreation {
    const char* name;
    bool makeFirst;        // the file exists already
    const char* fileName;  // inside a fresh directory
    int reason;
};

class CreateRefusal : public testing::TestWithParam<RefusedCreation> {};

TEST_P(CreateRefusal, says_the_systems_reason) {
    const RefusedCreation& c = GetParam();
    const std::string path = FreshDirectory() + "/" + c.fileName;
    if (c.makeFirst)
        std::ofstream(path) << "kept\n";
    std::string error;
    EXPECT_EQ(files::LineWriter::Create(path, error), nullptr);
    EXPECT_EQ(error, "cannot create " + path + ": " + std::strerror(c.reason));
    if (c.makeFirst) {
        EXPECT_EQ(Contents(path), "kept\n") << "an existing file was overwritten";
    }
}

INSTANTIATE_TEST_SUITE_P(LineWriter, CreateRefusal,
                         testing::Values(RefusedCreation{"existing_file", true, "log.csv", EEXIST},
                                         RefusedCreation{"missing_folder", false, "no/log.csv", ENOENT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineWriter, writes_whole_lines_and_ends_an_unended_one) {
    const std::string path = FreshDirectory() + "/lines.csv";
    std::string error;
    auto writer = files::LineWriter::Create(path, error);
    ASSERT_NE(writer, nullptr) << error;
    EXPECT_TRUE(writer->Write("# a,b\n"));
    EXPECT_TRUE(writer->Write("1,2"));
    EXPECT_TRUE(writer->Write("3,4\n5,6\n"));
    writer->Flush();
    writer->Close();
    EXPECT_FALSE(writer->Write("7,8\n")) << "a closed writer took a line";
    EXPECT_FALSE(writer->Failed());
    EXPECT_EQ(Contents(path), "# a,b\n1,2\n3,4\n5,6\n");
}

// A file system of one page in a mount namespace of this test's own: a real full disk.
std::string FullDiskDirectory() {
    const std::string dir = FreshDirectory();
    if (::unshare(CLONE_NEWNS) != 0) {
        ADD_FAILURE() << "cannot make a private mount namespace: " << std::strerror(errno);
        return dir;
    }
    // Nothing mounted here may reach the other namespaces: the mount holding the folder is made
    // private (the nearest folder above it that is a mount point: "/" is none in a chroot).
    std::string above = dir;
    while (::mount(nullptr, above.empty() ? "/" : above.c_str(), nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        if (errno != EINVAL || above.empty()) {
            ADD_FAILURE() << "cannot make the folder's mount private: " << std::strerror(errno);
            return dir;
        }
        above.erase(above.rfind('/'));
    }
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4k") != 0)
        ADD_FAILURE() << "cannot mount a small tmpfs: " << std::strerror(errno);
    return dir;
}

TEST(LineWriter, full_disk_leaves_whole_lines_and_says_so_once) {
    const std::string path = FullDiskDirectory() + "/full.csv";
    std::string error;
    auto writer = files::LineWriter::Create(path, error);
    ASSERT_NE(writer, nullptr) << error;
    constexpr size_t kLine = 100;  // 4096 is no multiple of it: the refused line is cut short
    testing::internal::CaptureStderr();
    const int accepted = WriteUntilRefused(*writer, kLine);
    EXPECT_FALSE(writer->Write(NumberedLine(0, kLine))) << "a refused writer took another line";
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(accepted, 40);
    ExpectCutBackToWholeLines(*writer, accepted, kLine, std::strerror(ENOSPC), report);
}

// The file-size limit: the signal it raises must not end the process, and the write that
// crosses the limit is short.
TEST(LineWriter, file_size_limit_is_a_refusal_not_a_signal) {
    const std::string path = FreshDirectory() + "/limited.csv";
    ::signal(SIGXFSZ, SIG_DFL);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 1050;
    std::string error;
    auto writer = files::LineWriter::Create(path, error);
    ASSERT_NE(writer, nullptr) << error;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    testing::internal::CaptureStderr();
    // Three lines a write: the 1050-byte limit falls inside the sixth write's second line.
    int accepted = 0;
    while (accepted < 100 && writer->Write(NumberedLine(accepted, 64) + NumberedLine(accepted + 1, 64) +
                                           NumberedLine(accepted + 2, 64)))
        accepted += 3;
    const std::string report = testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(accepted, 15);
    // The first of the refused write's lines lies whole below the limit and stays.
    ExpectCutBackToWholeLines(*writer, accepted + 1, 64, std::strerror(EFBIG), report);
}

}  // namespace
