// The feeds: a live simulator over UDP, and a recording replayed at its own pace.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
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

float Clamp(double value, double low, double high) { return float(std::min(std::max(value, low), high)); }

FeedView Shown(const Sample& s, double acceleration, const FlightLimits& l) {
    FeedView view;
    view.show = true;
    view.airspeed = Clamp(s.airspeed, 0, l.maxAirspeed);
    view.acceleration = Clamp(s.hasAcceleration ? s.acceleration : acceleration, -l.maxAcceleration, l.maxAcceleration);
    view.altitude = Clamp(s.altitude, 0, l.maxAltitude);
    view.verticalSpeed = Clamp(s.verticalSpeed, -l.maxVerticalSpeed, l.maxVerticalSpeed);
    return view;
}

class LiveFeed : public FlightFeed {
public:
    LiveFeed(std::unique_ptr<Receiver> receiver, Protocol protocol, Reading reading)
        : receiver_(std::move(receiver)), protocol_(protocol), reading_(reading) {}

    FeedView Tick(uint64_t nowMs, int, const FlightLimits& limits) override {
        Sample newest;
        bool got = false;
        unsigned char packet[kMaxPacketLength + 1];
        for (int i = 0; i < kMaxDatagramsPerTick; ++i) {
            const long size = receiver_->Receive(packet, sizeof packet);
            if (size < 0)
                break;
            Sample sample;
            if (TakePacket(packet, size_t(size), nowMs, &sample)) {
                newest = sample;
                got = true;
            }
        }
        FeedView view = got ? Shown(newest, filter_.Acceleration(), limits) : FeedView();
        if (got) {
            lastSampleMs_ = nowMs;
            everSampled_ = true;
        }
        view.dataLost = !everSampled_ || nowMs - lastSampleMs_ > kLossAfterMs;
        return view;
    }

    void Resume(uint64_t nowMs) override {
        lastSampleMs_ = nowMs;
        unsigned char packet[kMaxPacketLength + 1];
        while (receiver_->Receive(packet, sizeof packet) >= 0) {
        }  // what queued while the clock stood is history
    }
    std::string Describe() const override {
        return std::string(protocol_ == Protocol::FlightGear ? "FlightGear, " : "X-Plane, ") + receiver_->Address();
    }
    long Malformed() const override { return malformed_; }

private:
    // Every valid sample of the datagram goes into the derivation; true when there was one.
    bool TakePacket(const unsigned char* bytes, size_t size, uint64_t nowMs, Sample* last) {
        bool any = false;
        auto take = [&](Parsed parsed, Sample& sample) {
            if (parsed == Parsed::Malformed)
                ++malformed_;
            if (parsed != Parsed::Sample)
                return;
            if (!sample.hasTime)
                sample.time = double(nowMs) / 1000.0;
            filter_.Add(sample.time, sample.airspeed);
            *last = sample;
            any = true;
        };
        Sample sample;
        if (size > kMaxPacketLength) {
            ++malformed_;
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

    std::unique_ptr<Receiver> receiver_;
    Protocol protocol_;
    Reading reading_;
    AccelerationFilter filter_;
    uint64_t lastSampleMs_ = 0;
    bool everSampled_ = false;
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
        while (next_ + 1 < samples_.size() && Microseconds(samples_[next_ + 1].time) <= playUs_)
            ++next_;
        Sample s = samples_[next_];
        const bool ended = next_ + 1 == samples_.size();
        if (!ended) {
            const Sample& b = samples_[next_ + 1];
            const int64_t from = Microseconds(s.time), to = Microseconds(b.time);
            const double f = double(playUs_ - from) / double(to - from);
            if (f > 0) {
                auto mix = [f](float x, float y) { return float(double(x) + (double(y) - double(x)) * f); };
                s.airspeed = mix(s.airspeed, b.airspeed);
                s.altitude = mix(s.altitude, b.altitude);
                s.verticalSpeed = mix(s.verticalSpeed, b.verticalSpeed);
                s.acceleration = mix(s.acceleration, b.acceleration);
                s.time = double(playUs_) / 1e6;
            }
        }
        filter_.Add(s.time, s.airspeed);
        FeedView view = Shown(s, filter_.Acceleration(), limits);
        view.ended = ended_ = ended;
        playUs_ += int64_t(tickMs) * 1000;
        return view;
    }

    void Resume(uint64_t) override {
        if (ended_)
            Rewind();
    }
    std::string Describe() const override { return "replay of " + name_; }
    long Malformed() const override { return malformed_; }

private:
    void Rewind() {
        next_ = 0;
        ended_ = false;
        playUs_ = Microseconds(samples_.front().time);
        filter_.Clear();
    }

    std::string name_;
    std::vector<Sample> samples_;  // in strictly increasing time
    bool ended_ = false;
    long malformed_;
    size_t next_ = 0;
    int64_t playUs_ = 0;
    AccelerationFilter filter_;
};

}  // namespace

std::unique_ptr<FlightFeed> OpenReplay(const std::string& name, const std::string& contents, Reading reading,
                                       std::string* error) {
    std::vector<Sample> samples;
    long malformed = 0;
    std::string_view text(contents);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        Sample sample;
        const Parsed parsed = ParseFlightGearLine(text.substr(0, end), reading, &sample);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A line out of time order cannot be played: it is dropped like a garbled one.
        if (parsed == Parsed::Malformed ||
            (parsed == Parsed::Sample && !samples.empty() &&
             Microseconds(sample.time) <= Microseconds(samples.back().time)))
            ++malformed;
        else if (parsed == Parsed::Sample)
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
        std::ifstream in(options.file, std::ios::binary);
        if (!in) {
            *error = "cannot read " + options.file;
            return nullptr;
        }
        std::string contents;
        contents.resize(kMaxRecordingBytes + 1);
        in.read(contents.data(), std::streamsize(contents.size()));
        contents.resize(size_t(in.gcount()));
        if (contents.size() > kMaxRecordingBytes) {
            *error = options.file + " is larger than a recording can be (64 MiB)";
            return nullptr;
        }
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
