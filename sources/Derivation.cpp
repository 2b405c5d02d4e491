/*
 * Fits a least-squares line to a ring of recent airspeed samples; Add keeps the ring in time order
 * and trimmed to the window, and Acceleration relies on both.
 */
#include "sources/Derivation.h"

namespace sources {

void AccelerationFilter::Add(double time, double airspeed) {
    if (count_ > 0) {
        const double last = At(count_ - 1).time;
        if (time < last)
            count_ = 0;
        else if (time == last)
            --count_;
    }
    // A full ring gives up its oldest sample to make room.
    if (count_ == kCapacity) {
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
    points_[(first_ + count_) % kCapacity] = {time, airspeed};
    ++count_;
    while (count_ > 1 && At(0).time < time - kWindow) {
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
}

double AccelerationFilter::Acceleration() const {
    if (count_ < 2)
        return 0;
    // Centred on the first sample, so that large clock values lose no precision.
    const double t0 = At(0).time, v0 = At(0).airspeed;
    double st = 0, sv = 0, stt = 0, stv = 0;
    for (size_t i = 0; i < count_; ++i) {
        const double t = At(i).time - t0, v = At(i).airspeed - v0;
        st += t;
        sv += v;
        stt += t * t;
        stv += t * v;
    }
    const double n = double(count_);
    // Samples of 100 kt at 0 s and 102 kt at 0.5 s give spread 0.25 and a numerator of 1, hence 4
    // kt/s.
    const double spread = n * stt - st * st;
    return spread > 0 ? (n * stv - st * sv) / spread : 0;
}

}  // namespace sources
