// Random and mutated lines, packets and recordings thrown at the parsers and the replay: every
// input gets an answer, and whatever is accepted is a finite value the tapes can show (the
// sanitizer build runs this too).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sources/FlightFeed.h"
#include "sources/Protocols.h"
#include "tests/sources/packets.h"

namespace {

// Feeds the line parser, the packet parser and a whole replay with damaged input, and checks what
// comes out against rules instead of expected values. The two parser tests count the samples
// accepted and hand each one to ExpectShowable, while the replay test checks the views a feed
// returns tick by tick. Mutated damages the lines for the line test and for the recordings. The
// fixed seed, raised by 1 and 2 for the later tests, repeats each test's input on every run.
constexpr unsigned kSeed = 20261219;
constexpr int kRounds = 60000;

const std::vector<std::string> kLines = {
    "12.500,120.25,5000.0,-500.0,0.00,4767.0,21340.0",
    "0.020,390,25000,-1000,390,25000,-1000,5",
    "# time s,airspeed kt",
    "1e1,1.5e2,2E3,-3e2,0,0,0",
};

// One of: random bytes, a valid line with bytes changed, inserted or removed, or fields spliced.
std::string Mutated(std::mt19937& random, const std::string& base) {
    std::string s = base;
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
        // An earlier erase can empty the string, and a remainder by size 0 is undefined. Position
        // 0 still suits the insert and substr calls below.
        const size_t at = s.empty() ? 0 : random() % s.size();
        switch (random() % 5) {
        case 0: if (!s.empty()) s[at] = char(random()); break;
        // The literal holds 19 characters, so its terminating NUL is not picked.
        case 1: s.insert(at, 1, "0123456789.,-+eEn\r\n"[random() % 19]); break;
        case 2: if (!s.empty()) s.erase(at, 1 + random() % 3); break;
        // With "e308" most integers overflow even a double: 25e308 is past its largest value,
        // about 1.8e308.
        case 3: s.insert(at, std::to_string(int32_t(random())) + (random() % 2 ? "e308" : "")); break;
        // Adds at least one field, an empty one when at is 0, so the field count goes wrong too.
        default: s += "," + s.substr(0, at); break;
        }
    }
    return s;
}

// A failed ASSERT leaves only this helper, so the calling loop goes on with its next round.
void ExpectShowable(const sources::Sample& s, const std::string& input) {
    ASSERT_TRUE(!s.hasTime || (std::isfinite(s.time) && s.time > 0)) << input;
    ASSERT_TRUE(std::isfinite(s.airspeed) && std::isfinite(s.altitude) && std::isfinite(s.verticalSpeed)) << input;
    ASSERT_TRUE(!s.hasAcceleration || std::isfinite(s.acceleration)) << input;
    // A missing quantity holds nothing, and at least one is there unless a recording marked all lost.
    ASSERT_TRUE(!s.missing.airspeed || (s.airspeed == 0 && !s.hasAcceleration)) << input;
    ASSERT_TRUE(!s.missing.altitude || s.altitude == 0) << input;
    ASSERT_TRUE(!s.missing.verticalSpeed || s.verticalSpeed == 0) << input;
}

// A PartSample is checked like a Sample, since its good fields get shown too.
bool HoldsData(sources::Parsed parsed) {
    return parsed == sources::Parsed::Sample || parsed == sources::Parsed::PartSample;
}

TEST(SourcesFuzz, FlightGearLines) {
    std::mt19937 random(kSeed);
    int accepted = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::string line;
        if (round % 4 == 0) {
            line.resize(random() % 700);
            for (char& c : line) c = char(random());
        } else {
            line = Mutated(random, kLines[random() % kLines.size()]);
        }
        sources::Sample sample;
        const sources::Parsed parsed = sources::ParseFlightGearLine(line, sources::Reading(random() % 2), &sample);
        if (HoldsData(parsed)) {
            // A live line with all three quantities missing must come back as Malformed, not as a
            // sample.
            ASSERT_FALSE(sample.missing.airspeed && sample.missing.altitude && sample.missing.verticalSpeed) << line;
            ++accepted;
            ExpectShowable(sample, line);
        }
    }
    // At least 3001 of the 60000 rounds must be accepted, or ExpectShowable would have checked
    // next to nothing.
    EXPECT_GT(accepted, kRounds / 20) << "the mutations should keep some lines valid";
    RecordProperty("accepted", accepted);
}

TEST(SourcesFuzz, XPlanePackets) {
    using testpackets::Record;
    // Four records of 36 bytes after the 5-byte header make 149 bytes.
    const std::vector<unsigned char> valid = testpackets::XPlane({Record(1, {1, 2, 3, 4, 5, 6, 7, 8}),
                                                                  Record(3, {150, 0, 0, 0, 0, 0, 0, 0}),
                                                                  Record(4, {0, 0, -700, 0, 0, 0, 0, 0}),
                                                                  Record(20, {0, 0, 9000, 0, 0, 8990, 0, 0})});
    std::mt19937 random(kSeed + 1);
    int accepted = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<unsigned char> packet = valid;
        if (round % 4 == 0) {
            packet.resize(random() % 3000);
            for (unsigned char& b : packet) b = static_cast<unsigned char>(random());
        } else {
            for (int e = 0, edits = 1 + int(random() % 3); e < edits; ++e) {
                const size_t at = random() % packet.size();
                switch (random() % 4) {
                case 0: packet[at] = static_cast<unsigned char>(random()); break;
                case 1: packet.resize(random() % (packet.size() + 40)); break;
                case 2: packet.insert(packet.end(), packet.begin() + 5, packet.begin() + 41); break;
                default: packet[at] = 0xFF; break;  // NaN and infinity bit patterns
                }
                // A resize to 0 would make the next edit's remainder divide by zero, so the edits
                // start over from the valid packet.
                if (packet.empty()) packet = valid;
            }
        }
        sources::Sample sample;
        if (HoldsData(sources::ParseXPlanePacket(packet.data(), packet.size(), sources::Reading(random() % 2), &sample))) {
            ++accepted;
            // The bytes do not print well, but the fixed seed makes the round number enough to
            // find the packet again.
            ExpectShowable(sample, "packet " + std::to_string(round));
        }
    }
    EXPECT_GT(accepted, kRounds / 20);
    RecordProperty("accepted", accepted);
}

// A replayed recording of mutated lines shows only values inside the tapes' limits.
TEST(SourcesFuzz, Recordings) {
    const sources::FlightLimits limits{780, 20, 55000, 30000};
    std::mt19937 random(kSeed + 2);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int i = 0, lines = int(random() % 60); i < lines; ++i) {
            const std::string base = std::to_string(0.1 * (i + 1)) + ",390,25000,-1000,390,25000,-1000";
            text += (random() % 3 ? base : Mutated(random, base)) + "\n";
        }
        std::string error;
        auto feed = sources::OpenReplay("fuzz.csv", text, sources::Reading::FlightModel, &error);
        // There may be no lines at all, or none left to play, so a refusal is fine as long as it
        // gives a reason.
        if (!feed) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // 400 ticks of 20 ms are 8 s, longer than the 5.8 s that 59 undamaged lines span, so the
        // end and a restart are often reached.
        for (int tick = 0; tick < 400; ++tick) {
            const sources::FeedView v = feed->Tick(0, 20, limits);
            // Comparisons with NaN are false, so these range checks catch NaN as well.
            ASSERT_TRUE(v.airspeed >= 0 && v.airspeed <= 780) << text;
            ASSERT_TRUE(v.altitude >= 0 && v.altitude <= 55000) << text;
            ASSERT_TRUE(std::fabs(v.verticalSpeed) <= 30000 && std::fabs(v.acceleration) <= 20) << text;
            if (v.ended) feed->Resume(0);
        }
    }
}

}  // namespace
