#pragma once
// What one update of a playing effect hands its expression evaluation, event processing and systems: the
// transforms the expressions asked for, the frame's times and seed, and the effect's random generator.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random/Random.h"

#include <cstdint>

struct VFXEvaluationContext
{
    // Filled only when the expressions ask for them.
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    float deltaTime = 0.0f;
    // Before this frame's delta is added.
    float totalTime = 0.0f;
    uint32_t seed = 0;
    // The effect's own generator; the random operation advances it.
    RandomGenerator* random = nullptr;
    bool culled = false;
};
