#pragma once
// One flag for each quantity a source delivers on its own: the airspeed (and with it the
// acceleration derived from it), the altitude and the vertical speed.

namespace sources {

struct QuantityFlags {
    bool airspeed = false;
    bool altitude = false;
    bool verticalSpeed = false;

    bool Any() const { return airspeed || altitude || verticalSpeed; }
    bool operator==(const QuantityFlags&) const = default;
};

}  // namespace sources
