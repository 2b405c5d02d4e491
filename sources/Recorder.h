#pragma once
// Writes what the tapes show, one line a clock tick, in the recording format (the line format
// of the FlightGear protocol file, plus the acceleration). Each line goes to the file as it
// is made, so a run cut short keeps every line written.
#include <string>

namespace sources {

class Recorder {
public:
    // Creates the file; an existing file is never overwritten. Null-like (Open() false) with
    // *error set on failure.
    bool Open(const std::string& path, std::string* error);
    ~Recorder();
    // One line; time in seconds from the start of the recording.
    void Write(double time, float airspeed, float acceleration, float altitude, float verticalSpeed);
    bool Failed() const { return failed_; }
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    bool failed_ = false;
    std::string path_;
};

}  // namespace sources
