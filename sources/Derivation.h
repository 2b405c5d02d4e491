#pragma once
// The acceleration the trend bar needs, which no source sends: the slope of a straight line
// fitted by least squares to the airspeeds of the last second of the source's own time.
#include <cstddef>

namespace sources {

class AccelerationFilter {
public:
    static constexpr double kWindow = 1.0;  // seconds of source time
    static constexpr size_t kCapacity = 256;  // samples kept; a faster source thins its window

    // A time that goes backwards (a simulator reset) starts the derivation afresh; a sample
    // at the same time as the last replaces it.
    void Add(double time, double airspeed);
    // Knots per second; 0 until two samples lie in the window.
    double Acceleration() const;
    void Clear() { count_ = 0; }

private:
    struct Point {
        double time, airspeed;
    };
    Point points_[kCapacity];
    size_t first_ = 0, count_ = 0;
    const Point& At(size_t i) const { return points_[(first_ + i) % kCapacity]; }
};

}  // namespace sources
