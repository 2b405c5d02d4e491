// Documents handed to the desktop's viewer: xdg-open is started on the file without a wait,
// and a missing xdg-open is a failure that says so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/shell.h"

namespace {

namespace fs = std::filesystem;

// PATH set to one folder for the test's length.
class OnlyOnPath {
public:
    explicit OnlyOnPath(const fs::path& folder) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", folder.c_str(), 1);
    }
    ~OnlyOnPath() { setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

class OpenDocument : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder_); }
    void TearDown() override { fs::remove_all(folder_); }
    const fs::path folder_ = fs::temp_directory_path() / ("orvale-open-" + std::to_string(getpid()));
};

TEST_F(OpenDocument, HandsTheFileToXdgOpenWithoutWaiting) {
    const fs::path asked = folder_ / "asked";
    const fs::path viewer = folder_ / "xdg-open";
    // A viewer that stays open: the program must not wait for it.
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << asked.string() << ".part\"\n"
                          << "/bin/mv \"" << asked.string() << ".part\" \"" << asked.string() << "\"\nexec /bin/sleep 5\n";
    fs::permissions(viewer, fs::perms::owner_all);
    std::string problem;
    const auto start = std::chrono::steady_clock::now();
    {
        OnlyOnPath path(folder_);
        ASSERT_TRUE(shell::OpenDocument("/some where/GUIDE.md", &problem)) << problem;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the program waited for the viewer";
    for (int i = 0; i < 500 && !fs::exists(asked); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(asked);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "/some where/GUIDE.md");
}

TEST_F(OpenDocument, NoXdgOpenIsAFailureThatSaysSo) {
    std::string problem;
    OnlyOnPath path(folder_);
    EXPECT_FALSE(shell::OpenDocument("/tmp/GUIDE.md", &problem));
    EXPECT_EQ(problem, "xdg-open could not be started (No such file or directory)");
}

}  // namespace
