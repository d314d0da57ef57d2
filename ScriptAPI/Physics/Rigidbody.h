/*
 * Declares the script-side rigid body with the two enums its methods take. The class adds no
 * fields of its own, so each accessor stands for a call into the engine, and code that needs a
 * value several times does better to keep it in a local.
 */
#pragma once
// ZorvaEngine.Rigidbody ("ZorvaEngine.PhysicsModule.dll"): the script side of the engine's 3D rigid body,
// which holds the state.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Physics/RaycastHit.h"

#include <cstdint>

namespace ZorvaEngine
{
// The values are neither in order nor contiguous, and they are passed to the engine as numbers, so
// don't renumber them or use them as array indices.
enum class ForceMode : int32_t
{
    Force = 0,
    Acceleration = 5,
    Impulse = 1,
    VelocityChange = 2
};

// One bit per axis, with sums for the groups: FreezePosition is 2 + 4 + 8 = 14, FreezeRotation is
// 16 + 32 + 64 = 112, and FreezeAll is 14 + 112 = 126.
enum class RigidbodyConstraints : int32_t
{
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126
};

class Rigidbody final : public Component
{
    TARVIK_CLASS(Rigidbody, Component)

public:
    Rigidbody() = default;

    float get_mass();
    void set_mass(float value);
    void set_isKinematic(bool value);
    void set_constraints(RigidbodyConstraints value);
    Vector3 get_position();
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    void WakeUp();
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::ForceMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::RigidbodyConstraints)
