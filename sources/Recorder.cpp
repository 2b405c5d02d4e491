#include "sources/Recorder.h"

#include <cstdio>

namespace sources {

namespace {

// The first lines name the columns and the lost mark; readers skip lines that start with '#'.
constexpr char kHeader[] =
    "# time s,airspeed kt,altitude ft,vertical speed ft/min,indicated airspeed kt,indicated altitude ft,"
    "indicated vertical speed ft/min,acceleration kt/s\n"
    "# one line a clock tick; an empty field: the quantity was lost (flagged) at that tick\n";

// Nine significant digits give back each float exactly, so a replay shows the same pictures;
// a lost quantity's field stays empty.
void Field(char (&out)[32], float value, bool lost) {
    if (lost)
        out[0] = '\0';
    else
        std::snprintf(out, sizeof out, "%.9g", value);
}

}  // namespace

bool Recorder::Open(const std::string& path, std::string* error) {
    writer_ = files::LineWriter::Create(path, *error);
    if (!writer_)
        return false;
    if (!writer_->Write(kHeader)) {
        *error = writer_->Error();
        return false;
    }
    return true;
}

void Recorder::Write(double time, float airspeed, float acceleration, float altitude, float verticalSpeed,
                     QuantityFlags lost) {
    if (!writer_ || writer_->Failed())
        return;
    char a[32], h[32], v[32], d[32];
    Field(a, airspeed, lost.airspeed);
    Field(h, altitude, lost.altitude);
    Field(v, verticalSpeed, lost.verticalSpeed);
    Field(d, acceleration, lost.airspeed);
    char line[256];
    const int size = std::snprintf(line, sizeof line, "%.3f,%s,%s,%s,%s,%s,%s,%s\n", time, a, h, v, a, h, v, d);
    if (size > 0 && size_t(size) < sizeof line)
        writer_->Write(std::string_view(line, size_t(size)));
}

void Recorder::Close() {
    if (writer_)
        writer_->Close();
}

}  // namespace sources
