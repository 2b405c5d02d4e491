// The static tape objects, as an object constructed after them sees them.
#include <gtest/gtest.h>

#include "tapes/TapeObjects.h"

namespace {

// What the static tape objects look like to an object constructed after them but before
// the application object: fully constructed and still unconfigured.
struct StaticSnapshot {
    bool airspeedListReady = false;
    double upperFactor = 0, lowerFactor = 0;
    int stepCount = -1;
    float pixelsPerKnot = 0;
    bool tapeBitmapNull = false;
    bool altitudeListsReady = false;
    int configMaxSpeeds = -1;

    StaticSnapshot() {
        airspeedListReady = nonLinearAirspeedTape.ticks.head != nullptr &&
                            nonLinearAirspeedTape.ticks.head->next == nonLinearAirspeedTape.ticks.head;
        upperFactor = nonLinearAirspeedTape.upperFactor;
        lowerFactor = nonLinearAirspeedTape.lowerFactor;
        stepCount = nonLinearAirspeedTape.tickSteps.count;
        pixelsPerKnot = conventionalAirspeedTape.pixelsPerKnot;
        tapeBitmapNull = !conventionalAirspeedTape.tapeBitmap;
        altitudeListsReady = nonLinearAltitudeTape.ticks.head != nullptr && conventionalAltitudeTape.ticks.head != nullptr &&
                             nonLinearAltitudeTape.ticks.size == 0 && conventionalAltitudeTape.ticks.size == 0;
        configMaxSpeeds = nonLinearAirspeedConfig.maxSpeed + conventionalAirspeedConfig.maxSpeed;
    }
};
__attribute__((init_priority(kTapeObjectsInitPriority + 1))) StaticSnapshot staticSnapshot;

TEST(TapeObjects, ConstructedBeforeLaterPriorities) {
    EXPECT_TRUE(staticSnapshot.airspeedListReady);
    EXPECT_EQ(staticSnapshot.upperFactor, 1.0);
    EXPECT_EQ(staticSnapshot.lowerFactor, 1.0);
    EXPECT_EQ(staticSnapshot.stepCount, 0);
    EXPECT_EQ(staticSnapshot.pixelsPerKnot, 1.0f);
    EXPECT_TRUE(staticSnapshot.tapeBitmapNull);
    EXPECT_TRUE(staticSnapshot.altitudeListsReady);
    EXPECT_EQ(staticSnapshot.configMaxSpeeds, 0);  // zeroed until start-up fills them
}

}  // namespace
