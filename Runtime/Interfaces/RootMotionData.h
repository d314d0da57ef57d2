#pragma once
// What the animator's "OnAnimatorMoveBuiltin" hands the component that moves the game object by root motion.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct RootMotionData
{
    Vector3f deltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity();
    // How much of the vertical motion gravity rather than the animation decides, 0 to 1.
    float gravityWeight = 0.0f;
    // Set by the receiver that moved the object, so the animator leaves the transform alone.
    int32_t handled = 0;
};
