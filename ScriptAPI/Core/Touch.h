#pragma once
// ZorvaEngine.Touch: one touch of the frame as a 68-byte value record, copied whole from the engine's touch
// record. Scripts read the touch's id, position, phase and type through the getters.

#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

enum class TouchType : int32_t
{
    Direct = 0,
    Indirect = 1,
    Stylus = 2,
};

struct Touch
{
    TARVIK_STRUCT(Touch)

    int32_t touchId;        // the engine's touch slot, stable while the touch lasts
    Vector2 position;       // screen pixels, bottom-left origin
    Vector2 locationInView; // points in the platform's view, top-left origin
    Vector2 positionDelta;  // movement of position during this frame
    float timeDelta;
    int32_t tapCount;
    TouchPhase phase;
    TouchType type;
    float force;
    float maximumPossibleForce;
    float majorRadius;
    float majorRadiusTolerance;
    float altitudeAngle;
    float azimuthAngle;

    int32_t get_touchId() const { return touchId; }
    Vector2 get_position() const { return position; }
    TouchPhase get_phase() const { return phase; }
    TouchType get_type() const { return type; }
};
static_assert(sizeof(Touch) == 68, "a touch is the engine's 68-byte record");
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::TouchPhase)
TARVIK_DECLARE_ENUM(ZorvaEngine::TouchType)
