#pragma once
// ZorvaEngine.Rigidbody2D ("ZorvaEngine.Physics2DModule.dll"): the script wrapper of the engine's 2D rigid
// body, which holds the state.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace ZorvaEngine
{
enum class RigidbodyType2D : int32_t
{
    Dynamic = 0,
    Kinematic = 1,
    Static = 2,
};

class Rigidbody2D final : public Component
{
    TARVIK_CLASS(Rigidbody2D, Component)

public:
    Rigidbody2D() = default;

    Vector2 get_position();
    void set_position(Vector2 value);
    float get_rotation();
    void MovePosition(Vector2 position);
    void MoveRotation(float angle);
    Vector2 get_velocity();
    void set_velocity(Vector2 value);
    float get_mass();
    void set_mass(float value);
    void set_gravityScale(float value);
    void set_bodyType(RigidbodyType2D value);
    // Kinematic, or else dynamic: never static.
    void set_isKinematic(bool value);
    void set_freezeRotation(bool value);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::RigidbodyType2D)
