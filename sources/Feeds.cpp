// The feeds: a live simulator over UDP, and a recording replayed at its own pace.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "sources/DatagramQueue.h"
#include "sources/Derivation.h"
#include "sources/FlightFeed.h"
#include "sources/Protocols.h"
#include "sources/Receiver.h"

namespace sources {

namespace {

// A live source silent for longer than this has lost its data.
constexpr uint64_t kLossAfterMs = 1000;
// The most datagrams taken in one tick: a flood costs a bounded share of each tick.
constexpr int kMaxDatagramsPerTick = 4096;
constexpr size_t kMaxRecordingBytes = 64u << 20;
static_assert(sizeof(Sample) <= 32, "a long recording's samples should stay compact");

float Clamp(double value, double low, double high) { return float(std::min(std::max(value, low), high)); }

// Turns a sample into a view, holding each value to the tapes' range. The source's own
// acceleration wins; the derived one serves only samples that carry none.
FeedView Shown(const Sample& s, double acceleration, const FlightLimits& l) {
    FeedView view;
    view.show = true;
    view.airspeed = Clamp(s.airspeed, 0, l.maxAirspeed);
    view.acceleration = Clamp(s.hasAcceleration ? s.acceleration : acceleration, -l.maxAcceleration, l.maxAcceleration);
    view.altitude = Clamp(s.altitude, 0, l.maxAltitude);
    view.verticalSpeed = Clamp(s.verticalSpeed, -l.maxVerticalSpeed, l.maxVerticalSpeed);
    return view;
}

bool CountsAsMalformed(Parsed parsed) { return parsed == Parsed::Malformed || parsed == Parsed::PartSample; }
bool HoldsData(Parsed parsed) { return parsed == Parsed::Sample || parsed == Parsed::PartSample; }

class LiveFeed : public FlightFeed {
public:
    LiveFeed(std::unique_ptr<Receiver> receiver, Protocol protocol, Reading reading)
        : receiver_(std::move(receiver)), protocol_(protocol), reading_(reading) {}

    FeedView Tick(uint64_t nowMs, int, const FlightLimits& limits) override {
        bool got = false;
        unsigned char packet[kMaxPacketLength + 1];
        for (int i = 0; i < kMaxDatagramsPerTick; ++i) {
            const long size = receiver_->Receive(packet, sizeof packet);
            if (size < 0)
                break;
            got |= TakePacket(packet, size_t(size), nowMs);
        }
        FeedView view = got ? Shown(latest_, filter_.Acceleration(), limits) : FeedView();
        view.lost = {Lost(kAirspeed, nowMs), Lost(kAltitude, nowMs), Lost(kVerticalSpeed, nowMs)};
        return view;
    }

    // The loss timers go on: a quantity lost before the stop is lost after it, and the time
    // stopped counts as silence.
    void Resume(uint64_t) override {
        unsigned char packet[kMaxPacketLength + 1];
        while (receiver_->Receive(packet, sizeof packet) >= 0) {
        }  // what queued while the clock stood is history
    }
    std::string Describe() const override {
        return std::string(protocol_ == Protocol::FlightGear ? "FlightGear, " : "X-Plane, ") + receiver_->Address();
    }
    long Malformed() const override { return malformed_; }
    int WaitHandle() const override { return receiver_->Handle(); }

private:
    enum Quantity { kAirspeed, kAltitude, kVerticalSpeed, kQuantities };

    bool Lost(Quantity q, uint64_t nowMs) const { return !seen_[q] || nowMs - lastValidMs_[q] > kLossAfterMs; }

    // Every valid field of the datagram goes into the latest values; true when there was one.
    bool TakePacket(const unsigned char* bytes, size_t size, uint64_t nowMs) {
        bool any = false;
        auto take = [&](Parsed parsed, Sample& sample) {
            if (CountsAsMalformed(parsed))
                ++malformed_;
            if (!HoldsData(parsed))
                return;
            if (!sample.hasTime)
                sample.time = double(nowMs) / 1000.0;
            Merge(sample, nowMs);
            any = true;
        };
        Sample sample;
        if (size > kMaxPacketLength) {
            ++malformed_;  // cut by the receive buffer: what is left is not the sender's packet
        } else if (protocol_ == Protocol::XPlane) {
            take(ParseXPlanePacket(bytes, size, reading_, &sample), sample);
        } else {
            std::string_view text(reinterpret_cast<const char*>(bytes), size);
            while (!text.empty()) {
                const size_t end = text.find('\n');
                take(ParseFlightGearLine(text.substr(0, end), reading_, &sample), sample);
                text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            }
        }
        return any;
    }

    void Merge(const Sample& s, uint64_t nowMs) {
        const bool valid[kQuantities] = {!s.missing.airspeed, !s.missing.altitude, !s.missing.verticalSpeed};
        for (int q = 0; q < kQuantities; ++q) {
            if (valid[q]) {
                seen_[q] = true;
                lastValidMs_[q] = nowMs;
            }
        }
        if (valid[kAirspeed]) {
            filter_.Add(s.time, s.airspeed);
            latest_.airspeed = s.airspeed;
            latest_.hasAcceleration = s.hasAcceleration;
            latest_.acceleration = s.acceleration;
        }
        if (valid[kAltitude])
            latest_.altitude = s.altitude;
        if (valid[kVerticalSpeed])
            latest_.verticalSpeed = s.verticalSpeed;
    }

    std::unique_ptr<Receiver> receiver_;
    Protocol protocol_;
    Reading reading_;
    AccelerationFilter filter_;
    Sample latest_;  // the latest valid value of each quantity
    uint64_t lastValidMs_[kQuantities] = {};
    bool seen_[kQuantities] = {};
    long malformed_ = 0;
};

// Sample times in whole microseconds, so that playback steps of one tick land exactly on the
// lines of a recording made one line a tick.
int64_t Microseconds(double seconds) { return std::llround(seconds * 1e6); }

class ReplayFeed : public FlightFeed {
public:
    ReplayFeed(std::string name, std::vector<Sample> samples, long malformed)
        : name_(std::move(name)), samples_(std::move(samples)), malformed_(malformed) {
        Rewind();
    }

    FeedView Tick(uint64_t, int tickMs, const FlightLimits& limits) override {
        if (tickMs > 0)
            tickUs_ = int64_t(tickMs) * 1000;
        const Sample s = At(playUs_);
        const bool ended = next_ + 1 == samples_.size();
        if (!s.missing.airspeed)
            filter_.Add(s.time, s.airspeed);
        FeedView view = Shown(s, filter_.Acceleration(), limits);
        // The recording marks what its live window flagged, at the same ticks.
        view.lost = s.missing;
        view.ended = ended_ = ended;
        playUs_ += std::llround(double(tickMs) * 1000 * speed_);
        return view;
    }

    void Resume(uint64_t) override {
        if (ended_)
            Rewind();
    }
    std::string Describe() const override { return "replay of " + name_; }
    long Malformed() const override { return malformed_; }

    // The acceleration filter is fed the second before the new place as a play from the start
    // would have fed it, so the trend bar shows what it showed there.
    bool Seek(double seconds) override {
        const int64_t first = FirstUs(), last = Microseconds(samples_.back().time);
        const double wanted = std::isfinite(seconds) ? seconds : 0;
        const int64_t target = first + int64_t(std::clamp(wanted * 1e6, 0.0, double(last - first)));
        filter_.Clear();
        ended_ = false;
        const int64_t window = Microseconds(AccelerationFilter::kWindow) + tickUs_;
        int64_t from = target - (std::min(target - first, window) / tickUs_) * tickUs_;
        next_ = size_t(std::upper_bound(samples_.begin(), samples_.end(), from,
                                        [](int64_t us, const Sample& s) { return us < Microseconds(s.time); }) -
                       samples_.begin());
        next_ = next_ > 0 ? next_ - 1 : 0;
        for (; from < target; from += tickUs_) {
            const Sample s = At(from);
            if (!s.missing.airspeed)
                filter_.Add(s.time, s.airspeed);
        }
        playUs_ = target;
        return true;
    }
    double Position() const override {
        return double(std::min(playUs_, Microseconds(samples_.back().time)) - FirstUs()) / 1e6;
    }
    bool SetSpeed(double factor) override {
        if (!(factor >= kSlowest && factor <= kFastest))
            return false;
        speed_ = factor;
        return true;
    }
    double Speed() const override { return speed_; }

private:
    static constexpr double kSlowest = 0.5, kFastest = 4;

    int64_t FirstUs() const { return Microseconds(samples_.front().time); }

    // The recording at that time, between its lines; moves next_ on to the line at or before it.
    Sample At(int64_t us) {
        while (next_ + 1 < samples_.size() && Microseconds(samples_[next_ + 1].time) <= us)
            ++next_;
        Sample s = samples_[next_];
        if (next_ + 1 < samples_.size()) {
            const Sample& b = samples_[next_ + 1];
            const int64_t from = Microseconds(s.time), to = Microseconds(b.time);
            const double f = double(us - from) / double(to - from);
            if (f > 0) {
                // A quantity moves between two lines only where both hold it; a lost mark holds.
                auto mix = [f](float& x, float y, bool both) {
                    if (both)
                        x = float(double(x) + (double(y) - double(x)) * f);
                };
                mix(s.airspeed, b.airspeed, !s.missing.airspeed && !b.missing.airspeed);
                mix(s.altitude, b.altitude, !s.missing.altitude && !b.missing.altitude);
                mix(s.verticalSpeed, b.verticalSpeed, !s.missing.verticalSpeed && !b.missing.verticalSpeed);
                mix(s.acceleration, b.acceleration, s.hasAcceleration && b.hasAcceleration);
                s.time = double(us) / 1e6;
            }
        }
        return s;
    }

    void Rewind() {
        next_ = 0;
        ended_ = false;
        playUs_ = FirstUs();
        filter_.Clear();
    }

    std::string name_;
    std::vector<Sample> samples_;  // in strictly increasing time
    bool ended_ = false;
    long malformed_;
    size_t next_ = 0;
    int64_t playUs_ = 0;
    int64_t tickUs_ = 20000;  // the clock's tick, as the last Tick gave it: a seek's steps
    double speed_ = 1;
    AccelerationFilter filter_;
};

// The whole file, read as it comes: a FIFO without a writer reads as empty at once instead of
// waiting for one, and a pipe is read to its end.
bool ReadRecording(const std::string& path, std::string* contents, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (S_ISREG(status.st_mode))
        contents->reserve(size_t(std::min<off_t>(status.st_size, off_t(kMaxRecordingBytes)) + 1));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        if (contents->size() + size_t(n) > kMaxRecordingBytes) {
            *error = path + " is larger than a recording can be (64 MiB)";
            ::close(fd);
            return false;
        }
        contents->append(chunk, size_t(n));
    }
    ::close(fd);
    return true;
}

}  // namespace

std::unique_ptr<FlightFeed> OpenReplay(const std::string& name, std::string_view text, Reading reading,
                                       std::string* error) {
    std::vector<Sample> samples;
    samples.reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    long malformed = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        Sample sample;
        const Parsed parsed = ParseFlightGearLine(text.substr(0, end), reading, &sample, EmptyField::LostMark);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A line out of time order cannot be played: it is dropped like a garbled one.
        const bool outOfOrder = HoldsData(parsed) && !samples.empty() &&
                                Microseconds(sample.time) <= Microseconds(samples.back().time);
        if (CountsAsMalformed(parsed) || outOfOrder)
            ++malformed;
        if (HoldsData(parsed) && !outOfOrder)
            samples.push_back(sample);
    }
    if (samples.empty()) {
        *error = name + " holds no flight data (lines of time,airspeed,altitude,vertical speed,...)";
        return nullptr;
    }
    return std::make_unique<ReplayFeed>(name, std::move(samples), malformed);
}

std::unique_ptr<FlightFeed> OpenLiveFeed(std::unique_ptr<Receiver> receiver, Protocol protocol, Reading reading) {
    return std::make_unique<LiveFeed>(std::move(receiver), protocol, reading);
}

std::unique_ptr<FlightFeed> OpenFeed(const FeedOptions& options, std::string* error) {
    switch (options.kind) {
    case FeedOptions::Kind::None: return nullptr;
    case FeedOptions::Kind::Replay: {
        std::string contents;
        if (!ReadRecording(options.file, &contents, error))
            return nullptr;
        return OpenReplay(options.file, contents, options.reading, error);
    }
    case FeedOptions::Kind::FlightGear:
    case FeedOptions::Kind::XPlane: {
        const Protocol protocol = options.kind == FeedOptions::Kind::XPlane ? Protocol::XPlane : Protocol::FlightGear;
        std::unique_ptr<Receiver> receiver = OpenUdpReceiver(options.listen, options.port, error);
        if (!receiver)
            return nullptr;
        return OpenLiveFeed(std::move(receiver), protocol, options.reading);
    }
    }
    return nullptr;
}

}  // namespace sources
