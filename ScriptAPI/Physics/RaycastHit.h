#pragma once
// ZorvaEngine.RaycastHit ("ZorvaEngine.PhysicsModule.dll"): one hit of a 3D physics ray query, the record the
// physics internal calls fill and the UI raycasters read. The collider is kept by instance ID, as the queries
// write it.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kPhysicsModuleImage = "ZorvaEngine.PhysicsModule.dll";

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
    // Null when the collider is gone.
    Component* get_collider() const;
};
} // namespace ZorvaEngine
