#pragma once
// Flight data from outside the program, as the application sees it: a feed opened from the
// command line (FlightGear's generic protocol or X-Plane's data output over UDP, or a
// recording replayed from a file) that, once a clock tick, says what the tapes should show
// in place of the simulation's step.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sources/QuantityFlags.h"

namespace sources {

// Which of a simulator's values to show: what its flight model flies, or what the aircraft's
// instruments indicate (with their lag and errors).
enum class Reading { FlightModel, Instruments };

struct FeedOptions {
    enum class Kind { None, FlightGear, XPlane, Replay };
    Kind kind = Kind::None;
    int port = 0;                   // UDP; 0 picks a free one (tests)
    std::string listen = "127.0.0.1";  // IPv4 or IPv6 address to receive on
    std::string file;               // the recording to replay
    Reading reading = Reading::FlightModel;
};

constexpr int kFlightGearPort = 5500;
constexpr int kXPlanePort = 49003;

// The ranges the tapes show; values beyond them are shown at the nearest limit.
struct FlightLimits {
    float maxAirspeed, maxAcceleration, maxAltitude, maxVerticalSpeed;
};

// What one tick shows.
struct FeedView {
    bool show = false;      // values below are to be shown (else the last ones stay)
    float airspeed = 0, acceleration = 0, altitude = 0, verticalSpeed = 0;
    // Quantities without a valid value for about a second (or none yet): flagged, and their
    // values above mean nothing.
    QuantityFlags lost;
    bool ended = false;     // a replay reached its last line
};

class FlightFeed {
public:
    virtual ~FlightFeed() = default;
    // Once a clock tick, with the program's clock in milliseconds and the tick's length.
    virtual FeedView Tick(uint64_t nowMs, int tickMs, const FlightLimits& limits) = 0;
    // The clock starts again: a replay goes on where it stood, or from its first line once it
    // has ended; a live feed forgets what queued meanwhile, and data lost stays lost until a
    // new sample comes.
    virtual void Resume(uint64_t nowMs) = 0;
    // "FlightGear, 127.0.0.1:5500", for the window's title.
    virtual std::string Describe() const = 0;
    // Lines and packets dropped as malformed so far.
    virtual long Malformed() const = 0;
    // A live feed's descriptor, readable when data waits (-1: a replay, or none to wait on).
    virtual int WaitHandle() const { return -1; }

    // A replay can be steered; a live feed cannot, and says so with false.
    // Moves to that many seconds after the recording's first line (held within the recording).
    virtual bool Seek(double) { return false; }
    // Seconds after the first line of what the next tick shows.
    virtual double Position() const { return 0; }
    // Plays that many seconds of the recording per second of the clock (0.5..4).
    virtual bool SetSpeed(double) { return false; }
    virtual double Speed() const { return 1; }
};

// Null with *error set (one line) when the source cannot be opened: a bad address, a port in
// use, a recording that cannot be read or holds no sample.
std::unique_ptr<FlightFeed> OpenFeed(const FeedOptions& options, std::string* error);
// A replay of a recording already in memory (the browser hands over the file's bytes).
std::unique_ptr<FlightFeed> OpenReplay(const std::string& name, std::string_view contents, Reading reading,
                                       std::string* error);

}  // namespace sources
