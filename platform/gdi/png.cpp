// A minimal PNG encoder: IHDR, one IDAT of stored deflate blocks, IEND.
#include "platform/gdi/png.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t Crc(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = CrcTable()[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutBig32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    PutBig32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    PutBig32(out, Crc(body));
}

// zlib stream of stored blocks (at most 65535 bytes each) with its Adler-32 check.
std::string StoredZlib(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        out.push_back(char(last ? 1 : 0));
        out.push_back(char(n & 0xFF));
        out.push_back(char(n >> 8));
        out.push_back(char(~n & 0xFF));
        out.push_back(char((~n >> 8) & 0xFF));
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, (b << 16) | a);
    return out;
}

}  // namespace

bool WritePng(const Surface& surface, const char* path) {
    if (!path || surface.width <= 0 || surface.height <= 0 ||
        surface.pixels.size() < size_t(surface.width) * size_t(surface.height)) {
        return false;
    }
    std::string raw;
    raw.reserve(size_t(surface.height) * (1 + size_t(surface.width) * 3));
    for (int y = 0; y < surface.height; ++y) {
        raw.push_back(0);  // filter: none
        const uint32_t* row = surface.Row(y);
        for (int x = 0; x < surface.width; ++x) {
            raw.push_back(char((row[x] >> 16) & 0xFF));
            raw.push_back(char((row[x] >> 8) & 0xFF));
            raw.push_back(char(row[x] & 0xFF));
        }
    }
    std::string header;
    PutBig32(header, uint32_t(surface.width));
    PutBig32(header, uint32_t(surface.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    std::string file = "\x89PNG\r\n\x1a\n";
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", StoredZlib(raw));
    Chunk(file, "IEND", "");
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}
