#pragma once
// X-Plane data packets built by the tests, byte by byte as X-Plane sends them.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace testpackets {

inline void PutLittle(std::vector<unsigned char>& out, uint32_t bits) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

// One 36-byte record: the row's index and its eight values.
inline std::vector<unsigned char> Record(int32_t group, std::initializer_list<float> values) {
    std::vector<unsigned char> out;
    PutLittle(out, uint32_t(group));
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        PutLittle(out, bits);
    }
    return out;
}

inline std::vector<unsigned char> XPlane(const std::vector<std::vector<unsigned char>>& records) {
    std::vector<unsigned char> out = {'D', 'A', 'T', 'A', '*'};
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

}  // namespace testpackets
