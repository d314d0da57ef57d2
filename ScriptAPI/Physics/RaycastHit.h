#pragma once
// ZorvaEngine.RaycastHit ("ZorvaEngine.PhysicsModule.dll"): one hit of a 3D physics ray query, the record the
// physics internal calls fill and the UI raycasters read. The collider is kept by instance ID, as the queries
// write it; a cleared record names none.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kPhysicsModuleImage = "ZorvaEngine.PhysicsModule.dll";

class Collider;
class Rigidbody;

struct RaycastHit
{
    TARVIK_STRUCT(RaycastHit)

    Vector3 m_Point;
    Vector3 m_Normal;
    uint32_t m_FaceID;
    float m_Distance;
    Vector2 m_UV;
    int32_t m_Collider;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    // Null when the instance ID names no collider.
    Collider* get_collider() const;
    // The live collider's body, else null.
    Rigidbody* get_rigidbody() const;
    // The body's transform, else the collider's, else null.
    Transform* get_transform() const;
    // The texture coordinate of channel 0 at the hit, as the engine works it out for the collider.
    Vector2 get_texCoord() const;

    static Vector2 CalculateRaycastTexCoord(Collider* collider, Vector2 uv, Vector3 pos, uint32_t face,
                                            int32_t textcoord);
};
} // namespace ZorvaEngine
