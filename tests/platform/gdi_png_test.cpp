// The PNG writer's output read back: chunk structure, checksums, compression and the pixels.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/png.h"
#include "platform/gdi/whole_file.h"

namespace {

// Writes small and large surfaces to PNG files, reads them back and compares the pixels.
// WriteAndLoad saves a surface to a temporary file and returns its bytes; Read first walks the
// chunks by hand, using Big32 for the big-endian lengths and checksums and SlowCrc for the
// expected checksum, and then lets libpng decode the same bytes. An error that the writer might
// share with a reader of its own is thus caught by an independent one. The last tests cover
// refused input and a write that fails half-way.
uint32_t Big32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

// Bitwise CRC-32, independent of the encoder's table.
uint32_t SlowCrc(const std::string& bytes) {
    // PNG's CRC starts from all ones and is complemented at the end.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// When decoding fails this stays 0 by 0 with no pixels, so the caller's comparison with a real
// picture fails as well.
struct Decoded {
    uint32_t width = 0, height = 0;
    PixelBuffer pixels;  // 0x00RRGGBB
};

// Walks the chunks (signature, checksums, an 8-bit RGB header, IEND last), then decodes.
Decoded Read(const std::string& file) {
    Decoded out;
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    size_t at = 8;
    std::string last;
    // A chunk takes 12 bytes besides its data: 4 each for length, type and checksum. The loop
    // stops when not even an empty chunk would fit.
    while (at + 12 <= file.size()) {
        const uint32_t length = Big32(file, at);
        const std::string type = file.substr(at + 4, 4);
        const std::string data = file.substr(at + 8, length);
        // The checksum covers the type and the data but not the length field.
        EXPECT_EQ(Big32(file, at + 8 + length), SlowCrc(type + data)) << type;
        if (type == "IHDR") {
            // After 4 bytes each of width and height come depth 8, colour type 2 (RGB), and zero
            // for compression, filter and interlace. The explicit length is needed because the
            // string contains zero bytes.
            EXPECT_EQ(data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
        }
        last = type;
        at += 12 + length;
    }
    EXPECT_EQ(last, "IEND");
    // Landing exactly on the end means that no chunk was cut short and no bytes follow the last
    // one.
    EXPECT_EQ(at, file.size());

    png_image image{};
    // libpng checks the version before it reads anything, and needs the rest of the structure
    // zeroed.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        ADD_FAILURE() << "libpng cannot read it: " << image.message;
        return out;
    }
    // Set after the header is read, since that step fills in the file's own format, and before the
    // buffer is sized, since PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which the loop below relies on when it steps 3
    // bytes at a time.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    out.width = image.width;
    out.height = image.height;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        out.pixels.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return out;
}

std::string WriteAndLoad(const Surface& s) {
    // One file per test: CTest runs the tests of this file in parallel.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("orvale_png_" + name + ".png");
    EXPECT_TRUE(WritePng(s, path.c_str()));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

TEST(GdiPng, WritesEveryPixelAsRgbWithValidChecksums) {
    // The first and last colours have three different channels, so swapped channels would show;
    // the other two are the extremes.
    const Surface tiny{2, 2, {0x112233, 0xFFFFFF, 0x000000, 0xABCDEF}};
    const Decoded d = Read(WriteAndLoad(tiny));
    EXPECT_EQ(d.width, 2u);
    EXPECT_EQ(d.height, 2u);
    EXPECT_EQ(d.pixels, tiny.pixels);
}

TEST(GdiPng, LargePicturesComeBackPixelForPixel) {
    Surface big{300, 200, PixelBuffer(300 * 200)};
    // Every pixel gets its own value: the largest is 59,999 * 77 = 4,619,923, still below the
    // 24-bit mask. A shifted or repeated row therefore cannot go unnoticed.
    for (size_t i = 0; i < big.pixels.size(); ++i) big.pixels[i] = uint32_t(i * 77) & 0xFFFFFF;
    const Decoded d = Read(WriteAndLoad(big));
    EXPECT_EQ(d.width, 300u);
    EXPECT_EQ(d.height, 200u);
    EXPECT_EQ(d.pixels, big.pixels);
}

// A flat picture must shrink far below its 3 bytes a pixel, as window pictures mostly are.
TEST(GdiPng, FlatPicturesAreCompressed) {
    const Surface flat{744, 805, PixelBuffer(744 * 805, 0xE6E6E6)};
    const std::string file = WriteAndLoad(flat);
    // The raw picture is 1,796,760 bytes, so the file has to be smaller than 17,967 bytes, a
    // hundredth of that.
    EXPECT_LT(file.size(), 744u * 805u * 3u / 100u);
    EXPECT_EQ(Read(file).pixels, flat.pixels);
}

// A surface over someone else's rows (a window surface) writes its own width of each row.
TEST(GdiPng, WritesOnlyTheWidthOfExternalRows) {
    // Two rows of three words, the third being padding whose marker must not appear in the file.
    std::vector<uint32_t> rows = {0x010203, 0x040506, 0xDEAD00, 0x070809, 0x0A0B0C, 0xDEAD00};
    // The surface's own pixels are left empty, so the picture can only come from the external
    // rows.
    Surface view{2, 2, {}};
    view.external = rows.data();
    view.externalStride = 3;
    EXPECT_EQ(Read(WriteAndLoad(view)).pixels, (PixelBuffer{0x010203, 0x040506, 0x070809, 0x0A0B0C}));
}

TEST(GdiPng, RefusesEmptyOrInconsistentSurfaces) {
    EXPECT_FALSE(WritePng(Surface{}, "/tmp/never.png"));
    // 4 by 4 needs 16 pixels and only 3 are there; writing it would read past the buffer.
    EXPECT_FALSE(WritePng(Surface{4, 4, PixelBuffer(3)}, "/tmp/never.png"));
    EXPECT_FALSE(WritePng(Surface{1, 1, {0}}, nullptr));
    EXPECT_FALSE(WritePng(Surface{1, 1, {0}}, "/nonexistent-directory/x.png"));
}

// A write that fails part-way (here: the file-size limit of a full disk or a quota) must leave
// the file that was there before whole, and no temporary file beside it.
TEST(GdiPng, AFailedWriteKeepsTheOldFile) {
    // The process id gives this run a folder of its own, so the entries can be counted at the end.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("orvale-png-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string target = (folder / "keep.png").string();
    const std::string before(4096, 'k');
    // The unnamed stream closes at the end of the statement, so the old contents are on disk
    // before the fork.
    std::ofstream(target, std::ios::binary) << before;
    const Surface noisy = [] {
        Surface s{400, 400, PixelBuffer(400 * 400)};
        uint32_t x = 12345;
        // Pseudo-random 24-bit values barely compress, which keeps the PNG well over the limit set
        // below.
        for (uint32_t& p : s.pixels) p = (x = x * 1103515245u + 12345u) >> 8;
        return s;
    }();
    // The size limit applies to a whole process, and a lowered hard limit cannot normally be
    // raised again, so a child takes it on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going over the limit raises this signal, which would kill the child. Ignored, it lets
        // the write return an error for the writer to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20 * 1024, 20 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool png = WritePng(noisy, target.c_str());
        const std::string big(64 * 1024, 'x');
        const bool raw = ReplaceFileContents(target.c_str(), big.data(), big.size());
        // Leaves without running the exit handlers or flushing the buffers inherited from the test
        // process. Status 0 means that both writes reported failure.
        _exit(png || raw ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal fails this check too, since it did not exit normally.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write past the limit reported success";
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "a temporary file was left behind";
    std::filesystem::remove_all(folder);
}

}  // namespace
