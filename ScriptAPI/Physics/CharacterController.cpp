/*
 * Forwards the script-side character controller to the engine and registers it, its collision
 * flags and its hit record with the scripting runtime. The controller's methods turn this into a
 * scripting handle and go through an internal call, so the controller's state stays in the engine.
 * The hit record makes no engine calls of its own: it answers from its fields or through the
 * collider it holds.
 */
#include "ScriptAPI/Physics/CharacterController.h"

#include "Runtime/Export/Physics/CharacterControllerBindings.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/RaycastHit.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// The text spells out the engine call with its parameter types; the & means that the vector is
// passed by address.
InternalCall<CharacterController_Move_Injected_Function>
    s_Move("ZorvaEngine.CharacterController::Move_Injected(ZorvaEngine.Vector3&)");
InternalCall<CharacterController_get_isGrounded_Function>
    s_IsGrounded("ZorvaEngine.CharacterController::get_isGrounded()");
} // namespace

CollisionFlags CharacterController::Move(Vector3 motion)
{
    // motion is a local copy, so its address holds for the length of the call, and the cast needs
    // Vector3 and Vector3f to share one layout. The returned number is a set of bits: 5 means
    // Sides and Below, 1 + 4.
    return CollisionFlags(s_Move(ToScriptingObject(this), reinterpret_cast<const Vector3f*>(&motion)));
}

bool CharacterController::get_isGrounded()
{
    return s_IsGrounded(ToScriptingObject(this));
}

GameObject* ControllerColliderHit::get_gameObject() const
{
    // Tested first, because the question is passed on to the collider; get_transform does the
    // same.
    return m_Collider != nullptr ? m_Collider->get_gameObject() : nullptr;
}

Transform* ControllerColliderHit::get_transform() const
{
    return m_Collider != nullptr ? m_Collider->get_transform() : nullptr;
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::CollisionFlags, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "CollisionFlags");

TARVIK_REGISTER(ZorvaEngine::CharacterController, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine",
                "CharacterController")
{
    using ZorvaEngine::CharacterController;
    r.Method("Move", &CharacterController::Move);
    r.Method("get_isGrounded", &CharacterController::get_isGrounded);
}

TARVIK_REGISTER(ZorvaEngine::ControllerColliderHit, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine",
                "ControllerColliderHit")
{
    using ZorvaEngine::ControllerColliderHit;
    // The fields are public in C++ but registered as private, so scripts are meant to read them
    // through the getters below.
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Field("m_Controller", &ControllerColliderHit::m_Controller).Flags(kPrivate);
    r.Field("m_Collider", &ControllerColliderHit::m_Collider).Flags(kPrivate);
    r.Field("m_Point", &ControllerColliderHit::m_Point).Flags(kPrivate);
    r.Field("m_Normal", &ControllerColliderHit::m_Normal).Flags(kPrivate);
    r.Field("m_MoveDirection", &ControllerColliderHit::m_MoveDirection).Flags(kPrivate);
    r.Field("m_MoveLength", &ControllerColliderHit::m_MoveLength).Flags(kPrivate);
    // Registered as a field only: it has no getter.
    r.Field("m_Push", &ControllerColliderHit::m_Push).Flags(kPrivate);
    r.Method("get_controller", &ControllerColliderHit::get_controller);
    r.Method("get_collider", &ControllerColliderHit::get_collider);
    r.Method("get_gameObject", &ControllerColliderHit::get_gameObject);
    r.Method("get_transform", &ControllerColliderHit::get_transform);
    r.Method("get_point", &ControllerColliderHit::get_point);
    r.Method("get_normal", &ControllerColliderHit::get_normal);
    r.Method("get_moveDirection", &ControllerColliderHit::get_moveDirection);
    r.Method("get_moveLength", &ControllerColliderHit::get_moveLength);
}
