#pragma once
// One touch of the frame as the shell publishes it and scripts read it: 68 bytes, no gaps. The shell's touch
// slots begin with it and the input calls copy it whole into the script's touch record.

#include <cstdint>

struct TouchRecord
{
    int32_t fingerId;     // the shell's slot number, stable while the touch lasts
    float position[2];    // engine pixels, bottom-left origin
    float rawPosition[2]; // points in the reference view, top-left origin
    float deltaPosition[2];
    float deltaTime;
    int32_t tapCount;
    int32_t phase; // the platform's touch phases: 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int32_t type;
    float pressure;
    float maximumPossiblePressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(TouchRecord) == 68, "scripts read touches as 68-byte records");
