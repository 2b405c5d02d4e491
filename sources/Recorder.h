#pragma once
// Writes what the tapes show, one line a clock tick while the clock runs, in the recording
// format: the line format of the FlightGear protocol file plus the acceleration, each line
// stamped with its tick's time, a quantity the window flagged left empty. Each line goes to
// the file whole as it is made, so a run cut short keeps every line written.
#include <memory>
#include <string>

#include "files/LineWriter.h"
#include "sources/QuantityFlags.h"

namespace sources {

class Recorder {
public:
    // Creates the file; an existing file is never overwritten. False with *error set on failure.
    bool Open(const std::string& path, std::string* error);
    // One line; time in seconds from the start of the recording. A lost quantity's fields are
    // empty (the acceleration goes with the airspeed).
    void Write(double time, float airspeed, float acceleration, float altitude, float verticalSpeed,
               QuantityFlags lost = {});
    // A write was refused (said once on stderr); nothing more is recorded.
    bool Failed() const { return writer_ && writer_->Failed(); }
    void Close();

private:
    std::unique_ptr<files::LineWriter> writer_;
};

}  // namespace sources
