#pragma once
// The simulated flight: four values with their limits, the scroll range of the value bars
// and the simulation clock's timer.

struct FlightState {
    float airspeed = 0;          // knots, 0..maxAirspeed
    float maxAirspeed = 0;       // knots
    float acceleration = 0;      // knots per second, -maxAcceleration..+maxAcceleration
    float maxAcceleration = 0;   // knots per second
    int scrollRange = 0;         // every value scroll bar runs 0..scrollRange, 0 at the top
    float altitude = 0;          // feet, 0..maxAltitude
    float maxAltitude = 0;       // feet
    float verticalSpeed = 0;     // feet per minute, negative when descending
    float maxVerticalSpeed = 0;  // feet per minute
    int timerId = -1;            // the running clock's timer, -1 while stopped
    bool resting = false;        // running, its timer off while a tick would change nothing
    int tickInterval = 20;       // milliseconds: timer period and integration step
};
