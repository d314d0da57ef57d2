#pragma once
// ZorvaEngine.CharacterController and ZorvaEngine.ControllerColliderHit ("ZorvaEngine.PhysicsModule.dll"): the
// script side of the engine's character controller, and what "OnControllerColliderHit" hands a script for each
// collider a move touched.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Physics/Collider.h"

#include <cstdint>

namespace ZorvaEngine
{
enum class CollisionFlags : int32_t
{
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4
};

// A collider in the engine: rays meet its capsule.
class CharacterController final : public Collider
{
    TARVIK_CLASS(CharacterController, Collider)

public:
    CharacterController() = default;

    // What the move touched.
    CollisionFlags Move(Vector3 motion);
    bool get_isGrounded();
};

class ControllerColliderHit final : public Tarvik::Object
{
    TARVIK_CLASS(ControllerColliderHit, Tarvik::Object)

public:
    CharacterController* m_Controller;
    Component* m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    int32_t m_Push;

    CharacterController* get_controller() const { return m_Controller; }
    Component* get_collider() const { return m_Collider; }
    // The touched collider's game object and transform; null when the collider is gone.
    GameObject* get_gameObject() const;
    Transform* get_transform() const;
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::CollisionFlags)
