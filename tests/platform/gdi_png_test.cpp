// The PNG writer's output read back: chunk structure, checksums and the pixel rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gdi/png.h"

namespace {

uint32_t Big32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

// Bitwise CRC-32, independent of the writer's table.
uint32_t SlowCrc(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

struct Decoded {
    uint32_t width = 0, height = 0;
    std::string raw;  // filter byte + RGB per row
};

// Reads a PNG of stored deflate blocks; fails the test on any structural fault.
Decoded Read(const std::string& file) {
    Decoded out;
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string zlib;
    size_t at = 8;
    std::string last;
    while (at + 12 <= file.size()) {
        const uint32_t length = Big32(file, at);
        const std::string type = file.substr(at + 4, 4);
        const std::string data = file.substr(at + 8, length);
        EXPECT_EQ(Big32(file, at + 8 + length), SlowCrc(type + data)) << type;
        if (type == "IHDR") {
            out.width = Big32(data, 0);
            out.height = Big32(data, 4);
            EXPECT_EQ(data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
        } else if (type == "IDAT") {
            zlib += data;
        }
        last = type;
        at += 12 + length;
    }
    EXPECT_EQ(last, "IEND");
    EXPECT_EQ(at, file.size());
    size_t z = 2;
    bool final = false;
    while (!final && z + 5 <= zlib.size()) {
        final = zlib[z] & 1;
        const size_t n = uint8_t(zlib[z + 1]) | (size_t(uint8_t(zlib[z + 2])) << 8);
        const size_t inverse = uint8_t(zlib[z + 3]) | (size_t(uint8_t(zlib[z + 4])) << 8);
        EXPECT_EQ(n ^ inverse, 0xFFFFu);
        out.raw += zlib.substr(z + 5, n);
        z += 5 + n;
    }
    EXPECT_TRUE(final);
    uint32_t a = 1, b = 0;
    for (unsigned char c : out.raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(Big32(zlib, z), (b << 16) | a);
    return out;
}

std::string WriteAndLoad(const Surface& s) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "orvale_png_test.png";
    EXPECT_TRUE(WritePng(s, path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

TEST(GdiPng, WritesRowsAsRgbWithValidChecksums) {
    const Surface tiny{2, 2, {0x112233, 0xFFFFFF, 0x000000, 0xABCDEF}};
    const Decoded d = Read(WriteAndLoad(tiny));
    EXPECT_EQ(d.width, 2u);
    EXPECT_EQ(d.height, 2u);
    EXPECT_EQ(d.raw, std::string("\0\x11\x22\x33\xFF\xFF\xFF\0\0\0\0\xAB\xCD\xEF", 14));
}

TEST(GdiPng, LargePicturesSpanSeveralStoredBlocks) {
    Surface big{300, 200, std::vector<uint32_t>(300 * 200)};
    for (size_t i = 0; i < big.pixels.size(); ++i) big.pixels[i] = uint32_t(i * 77) & 0xFFFFFF;
    const Decoded d = Read(WriteAndLoad(big));
    ASSERT_EQ(d.raw.size(), 200u * (1 + 300 * 3));
    const size_t row = 150 * (1 + 300 * 3), pixel = row + 1 + 123 * 3;
    const uint32_t expected = big.pixels[150 * 300 + 123];
    EXPECT_EQ(uint8_t(d.raw[pixel]), (expected >> 16) & 0xFF);
    EXPECT_EQ(uint8_t(d.raw[pixel + 2]), expected & 0xFF);
}

TEST(GdiPng, RefusesEmptyOrInconsistentSurfaces) {
    EXPECT_FALSE(WritePng(Surface{}, "/tmp/never.png"));
    EXPECT_FALSE(WritePng(Surface{4, 4, std::vector<uint32_t>(3)}, "/tmp/never.png"));
    EXPECT_FALSE(WritePng(Surface{1, 1, {0}}, nullptr));
    EXPECT_FALSE(WritePng(Surface{1, 1, {0}}, "/nonexistent-directory/x.png"));
}

}  // namespace
