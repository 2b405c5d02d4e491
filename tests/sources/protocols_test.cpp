// The two wire formats against tables of valid, empty, short, garbled and out-of-range input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sources/Protocols.h"
#include "tests/sources/packets.h"

namespace {

using sources::Parsed;
using sources::Reading;
using sources::Sample;

// Runs tables of named inputs through ParseFlightGearLine and ParseXPlanePacket and compares the
// verdict, then the sample, with what each row expects. Values, Missing and WithAcceleration build
// the expected samples and nest inside one another, so a row states only what differs from a
// default Sample. Each loop parses into a fresh Sample and skips the field checks where the
// expected verdict carries no data. The checks are EXPECTs, so one bad row does not hide the rows
// after it.
struct LineCase {
    const char* name;
    std::string line;
    Reading reading;
    Parsed expected;
    Sample sample;  // compared when expected is Parsed::Sample
};

// Flags and acceleration keep Sample's defaults, so a row built with this alone also expects
// nothing missing and no acceleration.
Sample Values(double time, float airspeed, float altitude, float verticalSpeed) {
    Sample s;
    s.time = time;
    s.airspeed = airspeed;
    s.altitude = altitude;
    s.verticalSpeed = verticalSpeed;
    return s;
}

// The same, with the quantities a bad field or a lost mark left out (their values 0).
Sample Missing(Sample s, sources::QuantityFlags missing) {
    // The parsers must report 0 for a missing quantity, not a leftover or half-read number, so
    // flag and value are set together here.
    s.missing = missing;
    if (missing.airspeed)
        s.airspeed = 0;
    if (missing.altitude)
        s.altitude = 0;
    if (missing.verticalSpeed)
        s.verticalSpeed = 0;
    return s;
}

// Works on its own copy and leaves the missing flags alone, so it can wrap the result of Missing.
Sample WithAcceleration(Sample s, float acceleration) {
    s.hasAcceleration = true;
    s.acceleration = acceleration;
    return s;
}

// Field 1 is the time, fields 2 to 4 are the airspeed, altitude and vertical speed for
// Reading::FlightModel, and fields 5 to 7 are the same three for Reading::Instruments. The two
// sets differ in every value, so a parser that takes the wrong column fails the table. An eighth
// field, where a row adds one, is the acceleration.
const std::string kFlightModel = "12.500,120.25,5000.0,-500.0,0.00,4767.0,21340.0";

TEST(FlightGearLine, Table) {
    // Seven or eight fields are accepted: "short" has six and "long" nine. A bad time spoils the
    // whole line, as in "negative_time" and "hex", while a bad value costs only its own quantity.
    // PartSample does not imply a missing quantity: in "trailing_comma" the empty eighth field is
    // the fault, and all three shown values survive. In "nul_inside" the explicit length 14 keeps
    // the NUL and what follows it, which a plain literal would lose, so only the altitude field
    // "3\0" is bad.
    const LineCase cases[] = {
        {"flight_model", kFlightModel, Reading::FlightModel, Parsed::Sample, Values(12.5, 120.25f, 5000, -500)},
        {"instruments", kFlightModel, Reading::Instruments, Parsed::Sample, Values(12.5, 0, 4767, 21340)},
        {"with_acceleration", kFlightModel + ",2.5", Reading::FlightModel, Parsed::Sample,
         WithAcceleration(Values(12.5, 120.25f, 5000, -500), 2.5f)},
        {"carriage_return", kFlightModel + "\r", Reading::FlightModel, Parsed::Sample, Values(12.5, 120.25f, 5000, -500)},
        {"spaces_and_plus", " 1 , +2 ,3,4 ,5,6,7", Reading::FlightModel, Parsed::Sample, Values(1, 2, 3, 4)},
        {"exponent", "1e1,1.5e2,2E3,-3e2,0,0,0", Reading::FlightModel, Parsed::Sample, Values(10, 150, 2000, -300)},
        {"zero_time", "0.000,0.00,0.0,0.0,0.00,0.0,0.0", Reading::FlightModel, Parsed::NoDataYet, {}},
        {"comment", "# time s,airspeed kt", Reading::FlightModel, Parsed::Ignored, {}},
        {"empty", "", Reading::FlightModel, Parsed::Ignored, {}},
        {"short", "1,2,3,4,5,6", Reading::FlightModel, Parsed::Malformed, {}},
        {"long", kFlightModel + ",1,2", Reading::FlightModel, Parsed::Malformed, {}},
        // Each field judged alone: a bad one counts the line as malformed, the others are shown.
        {"empty_field", "1,,3,4,5,6,7", Reading::FlightModel, Parsed::PartSample,
         Missing(Values(1, 0, 3, 4), {true, false, false})},
        {"trailing_comma", kFlightModel + ",", Reading::FlightModel, Parsed::PartSample,
         Values(12.5, 120.25f, 5000, -500)},
        {"garbled", "1,12o,3,4,5,6,7", Reading::FlightModel, Parsed::PartSample,
         Missing(Values(1, 0, 3, 4), {true, false, false})},
        {"garbled_unshown_field", "1,2,3,4,x,6,7", Reading::FlightModel, Parsed::PartSample, Values(1, 2, 3, 4)},
        {"words", "hello world", Reading::FlightModel, Parsed::Malformed, {}},
        {"nan", "1,nan,3,4,5,6,7", Reading::FlightModel, Parsed::PartSample,
         Missing(Values(1, 0, 3, 4), {true, false, false})},
        {"infinity", "1,2,inf,4,5,6,7", Reading::FlightModel, Parsed::PartSample,
         Missing(Values(1, 2, 0, 4), {false, true, false})},
        {"overflow", "1,2,3,1e999,5,6,7", Reading::FlightModel, Parsed::PartSample,
         Missing(Values(1, 2, 3, 0), {false, false, true})},
        {"airspeed_far_out", "1,1e30,3,4,5,6,7", Reading::FlightModel, Parsed::PartSample,
         Missing(Values(1, 0, 3, 4), {true, false, false})},
        {"acceleration_far_out", kFlightModel + ",1e9", Reading::FlightModel, Parsed::PartSample,
         Values(12.5, 120.25f, 5000, -500)},
        {"every_shown_field_bad", "1,a,b,c,5,6,7", Reading::FlightModel, Parsed::Malformed, {}},
        {"torn_at_the_end", "2.540,402.700775,24928.0664,-", Reading::FlightModel, Parsed::Malformed, {}},
        {"negative_time", "-1,2,3,4,5,6,7", Reading::FlightModel, Parsed::Malformed, {}},
        {"empty_time", ",2,3,4,5,6,7", Reading::FlightModel, Parsed::Malformed, {}},
        {"hex", "0x10,2,3,4,5,6,7", Reading::FlightModel, Parsed::Malformed, {}},
        {"too_long", kFlightModel + std::string(600, ' '), Reading::FlightModel, Parsed::Malformed, {}},
        {"nul_inside", std::string("1,2,3\0,4,5,6,7", 14), Reading::FlightModel, Parsed::PartSample,
         Missing(Values(1, 2, 0, 4), {false, true, false})},
        // FlightGear's lines before its flight model runs, whatever their time; a parked
        // aircraft with real values is data.
        {"placeholder", "0.000,0.000,-9999.00,0.00,0.000,0.00,0.00", Reading::FlightModel, Parsed::NoDataYet, {}},
        {"placeholder_with_time", "0.017,0.000,-9999.00,0.00,0.000,0.00,0.00", Reading::Instruments,
         Parsed::NoDataYet, {}},
        {"parked", "12.000,0.000,13.00,0.00,0.000,12.40,0.00", Reading::FlightModel, Parsed::Sample,
         Values(12, 0, 13, 0)},
    };
    for (const LineCase& c : cases) {
        Sample got;
        EXPECT_EQ(sources::ParseFlightGearLine(c.line, c.reading, &got), c.expected) << c.name;
        // Both verdicts fill the sample, so a PartSample row has its values and flags compared as
        // well. For the other verdicts nothing is asked of got.
        if (c.expected != Parsed::Sample && c.expected != Parsed::PartSample)
            continue;
        EXPECT_EQ(got.missing, c.sample.missing) << c.name;
        // Exact comparison works because the times in this table, such as 12.5, have exact binary
        // forms.
        EXPECT_EQ(got.time, c.sample.time) << c.name;
        EXPECT_EQ(got.airspeed, c.sample.airspeed) << c.name;
        EXPECT_EQ(got.altitude, c.sample.altitude) << c.name;
        EXPECT_EQ(got.verticalSpeed, c.sample.verticalSpeed) << c.name;
        EXPECT_EQ(got.hasAcceleration, c.sample.hasAcceleration) << c.name;
        // Compared even when no acceleration is expected: in "acceleration_far_out" the rejected
        // 1e9 must not be left in the sample.
        EXPECT_EQ(got.acceleration, c.sample.acceleration) << c.name;
    }
}

// In a recording an empty field marks a quantity lost at that tick: not a fault, and a line
// of nothing but marks is a tick with everything lost.
TEST(FlightGearLine, RecordingsMarkLostQuantitiesWithEmptyFields) {
    // Needs no reading, since each case is parsed with Reading::FlightModel.
    struct MarkCase {
        const char* name;
        std::string line;
        Parsed expected;
        Sample sample;
    };
    // An empty field and a garbled one part ways here. "all_lost" is a time followed by seven
    // empty fields and is still a Sample, with all three quantities flagged. Put "12x" in the
    // airspeed field and the line is Malformed: one field is really bad, and no shown quantity has
    // a value to save it.
    const MarkCase cases[] = {
        {"airspeed_lost", "1.02,,5000,-500,,5000,-500,", Parsed::Sample, Missing(Values(1.02, 0, 5000, -500), {true, false, false})},
        {"altitude_and_vertical_speed_lost", "1.02,120,,,120,,,0.5", Parsed::Sample,
         WithAcceleration(Missing(Values(1.02, 120, 0, 0), {false, true, true}), 0.5f)},
        {"all_lost", "1.02,,,,,,,", Parsed::Sample, Missing(Values(1.02, 0, 0, 0), {true, true, true})},
        {"a_bad_field_is_still_bad", "1.02,12x,,,,,,", Parsed::Malformed, {}},
    };
    for (const MarkCase& c : cases) {
        Sample got;
        // LostMark is what turns an empty field from a fault into a mark. The call at the end of
        // the loop leaves it out and so gets the live rules.
        EXPECT_EQ(sources::ParseFlightGearLine(c.line, Reading::FlightModel, &got, sources::EmptyField::LostMark),
                  c.expected)
            << c.name;
        // No row of this table expects PartSample, so Sample is the only verdict with fields to
        // compare.
        if (c.expected != Parsed::Sample)
            continue;
        // These checks have to come before the second parse below, which is handed the same got.
        // The time is not among them.
        EXPECT_EQ(got.missing, c.sample.missing) << c.name;
        EXPECT_EQ(got.airspeed, c.sample.airspeed) << c.name;
        EXPECT_EQ(got.altitude, c.sample.altitude) << c.name;
        EXPECT_EQ(got.verticalSpeed, c.sample.verticalSpeed) << c.name;
        EXPECT_EQ(got.hasAcceleration, c.sample.hasAcceleration) << c.name;
        EXPECT_EQ(got.acceleration, c.sample.acceleration) << c.name;
        // The live parser refuses the mark: a recording sent as live data counts as malformed.
        EXPECT_NE(sources::ParseFlightGearLine(c.line, Reading::FlightModel, &got), Parsed::Sample) << c.name;
    }
}

struct PacketCase {
    const char* name;
    std::vector<unsigned char> packet;
    Reading reading;
    Parsed expected;
    Sample sample;
    // Defaults to true so that rows can leave it out; only "no_times_row" sets it to false.
    bool hasTime = true;
};

// The rows given, then rows the tapes do not show up to `count` rows in all.
std::vector<std::vector<unsigned char>> ManyRows(std::vector<std::vector<unsigned char>> rows, size_t count) {
    while (rows.size() < count) rows.push_back(testpackets::Record(int32_t(30 + rows.size() % 100), {1, 2, 3, 4, 5, 6, 7, 8}));
    // The given rows stay in front, and the filler rows have indices from 30 to 129, clear of the
    // rows 1, 3, 4 and 20 that the table relies on. Fillers may repeat an index once there are
    // more than 100 of them.
    return rows;
}

TEST(XPlanePacket, Table) {
    using testpackets::Record;
    using testpackets::XPlane;
    // The airspeed is the first value, 151.5, under both readings. The others differ from it, so
    // reading the wrong slot shows.
    const auto speeds = Record(3, {151.5f, 150, 160, 158, -999, 174, 184, 182});
    // The vertical speed is the third value, -750.
    const auto vvi = Record(4, {0.23f, -999, -750, 1, 0, 0, -999, -999});
    // The third value, 18250, is the altitude for FlightModel and the sixth, 18210, the one for
    // Instruments.
    const auto position = Record(20, {37.6f, -122.4f, 18250, 18000, 0, 18210, 37, -123});
    // The time is the second value, 42.25.
    const auto times = Record(1, {100, 42.25f, 40, 0, -999, 13.5f, 6.5f, 3});
    // Only the second value changes to 0, which is enough to turn a packet with good speeds and
    // altitudes into NoDataYet.
    const auto zeroTime = Record(1, {100, 0, 0, 0, -999, 13.5f, 6.5f, 3});
    std::vector<unsigned char> full = XPlane({times, speeds, vvi, position});
    // One byte less leaves 143 bytes after the header, which is not a multiple of 36.
    const std::vector<unsigned char> cut(full.begin(), full.end() - 1);
    std::vector<unsigned char> badHeader = full;
    badHeader[0] = 'd';
    const auto nanSpeed = Record(3, {NAN, 0, 0, 0, 0, 0, 0, 0});
    // 1e30 is finite, so this tests the range check and not the one for NaN and infinity. Both
    // altitude slots hold it, so the rejection does not hang on the reading.
    const auto hugeAltitude = Record(20, {0, 0, 1e30f, 0, 0, 1e30f, 0, 0});

    // A row that was not sent and a row with a bad value are judged differently. "row_not_sent"
    // lacks the vertical speed and is still a Sample with that flag set, while "nan" is a
    // PartSample. With no usable quantity left the packet is Malformed, whether the rows are
    // absent, as in "no_shown_row", or bad, as in "all_bad". "many_rows" and "too_long" stand on
    // either side of kMaxXPlaneRows, so that limit must stay at 140 or more.
    const PacketCase cases[] = {
        {"flight_model", full, Reading::FlightModel, Parsed::Sample, Values(42.25, 151.5f, 18250, -750)},
        {"instruments", full, Reading::Instruments, Parsed::Sample, Values(42.25, 151.5f, 18210, -750)},
        {"rows_in_any_order", XPlane({position, vvi, speeds, times}), Reading::FlightModel, Parsed::Sample,
         Values(42.25, 151.5f, 18250, -750)},
        {"other_rows_ignored", XPlane({Record(17, {1, 2, 3, 4, 5, 6, 7, 8}), speeds, vvi, position, times}),
         Reading::FlightModel, Parsed::Sample, Values(42.25, 151.5f, 18250, -750)},
        {"no_times_row", XPlane({speeds, vvi, position}), Reading::FlightModel, Parsed::Sample,
         Values(0, 151.5f, 18250, -750), false},
        {"zero_time", XPlane({zeroTime, speeds, vvi, position}), Reading::FlightModel, Parsed::NoDataYet, {}},
        {"row_not_sent", XPlane({times, speeds, position}), Reading::FlightModel, Parsed::Sample,
         Missing(Values(42.25, 151.5f, 18250, 0), {false, false, true})},
        {"no_shown_row", XPlane({times, Record(17, {1, 2, 3, 4, 5, 6, 7, 8})}), Reading::FlightModel,
         Parsed::Malformed, {}},
        {"header_only", XPlane({}), Reading::FlightModel, Parsed::Malformed, {}},
        {"cut_short", cut, Reading::FlightModel, Parsed::Malformed, {}},
        {"bad_header", badHeader, Reading::FlightModel, Parsed::Malformed, {}},
        {"empty", {}, Reading::FlightModel, Parsed::Malformed, {}},
        {"nan", XPlane({times, nanSpeed, vvi, position}), Reading::FlightModel, Parsed::PartSample,
         Missing(Values(42.25, 0, 18250, -750), {true, false, false})},
        {"far_out", XPlane({times, speeds, vvi, hugeAltitude}), Reading::FlightModel, Parsed::PartSample,
         Missing(Values(42.25, 151.5f, 0, -750), {false, true, false})},
        {"all_bad", XPlane({times, nanSpeed, hugeAltitude}), Reading::FlightModel, Parsed::Malformed, {}},
        // X-Plane lets its users tick many more rows than the tapes need.
        {"many_rows", XPlane(ManyRows({times, speeds, vvi, position}, 140)), Reading::FlightModel, Parsed::Sample,
         Values(42.25, 151.5f, 18250, -750)},
        {"too_long", XPlane(ManyRows({times, speeds, vvi, position}, sources::kMaxXPlaneRows + 1)),
         Reading::FlightModel, Parsed::Malformed, {}},
    };
    for (const PacketCase& c : cases) {
        Sample got;
        // In the "empty" case data() may be a null pointer, so the parser has to go by the size of
        // 0 before it reads a byte.
        EXPECT_EQ(sources::ParseXPlanePacket(c.packet.data(), c.packet.size(), c.reading, &got), c.expected) << c.name;
        if (c.expected != Parsed::Sample && c.expected != Parsed::PartSample)
            continue;
        EXPECT_EQ(got.missing, c.sample.missing) << c.name;
        EXPECT_EQ(got.hasTime, c.hasTime) << c.name;
        // Without a times row the packet has no time of its own, so got.time is left unchecked.
        if (c.hasTime) {
            EXPECT_EQ(got.time, c.sample.time) << c.name;
        }
        EXPECT_EQ(got.airspeed, c.sample.airspeed) << c.name;
        EXPECT_EQ(got.altitude, c.sample.altitude) << c.name;
        EXPECT_EQ(got.verticalSpeed, c.sample.verticalSpeed) << c.name;
    }
}

}  // namespace
