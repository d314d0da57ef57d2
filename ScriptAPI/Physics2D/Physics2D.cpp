#include "ScriptAPI/Physics2D/Physics2D.h"

#include "Runtime/Export/Physics2D/Physics2DBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <limits>

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Physics2D_GetRayIntersectionAll_Internal_Injected_Function> s_GetRayIntersectionAll(
    "ZorvaEngine.Physics2D::GetRayIntersectionAll_Internal_Injected(ZorvaEngine.PhysicsScene2D&,"
    "ZorvaEngine.Vector3&,ZorvaEngine.Vector3&,System.Single,System.Int32)");
constexpr float kInfinity = std::numeric_limits<float>::infinity();
} // namespace

Tarvik::Array<RaycastHit2D>* Physics2D::GetRayIntersectionAll(Ray ray)
{
    return GetRayIntersectionAll(ray, kInfinity, DefaultRaycastLayers);
}

Tarvik::Array<RaycastHit2D>* Physics2D::GetRayIntersectionAll(Ray ray, float distance)
{
    return GetRayIntersectionAll(ray, distance, DefaultRaycastLayers);
}

Tarvik::Array<RaycastHit2D>* Physics2D::GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
{
    return GetRayIntersectionAll_Internal(get_defaultPhysicsScene(), ray.get_origin(), ray.get_direction(), distance,
                                          layerMask);
}

Tarvik::Array<RaycastHit2D>* Physics2D::GetRayIntersectionAll_Internal(PhysicsScene2D scene, Vector3 origin,
                                                                       Vector3 direction, float distance,
                                                                       int32_t layerMask)
{
    static_assert(sizeof(PhysicsScene2D) == sizeof(PhysicsScene2DHandle), "the handle crosses as it is");
    return reinterpret_cast<Tarvik::Array<RaycastHit2D>*>(s_GetRayIntersectionAll(
        reinterpret_cast<const PhysicsScene2DHandle*>(&scene), reinterpret_cast<const Vector3f*>(&origin),
        reinterpret_cast<const Vector3f*>(&direction), distance, layerMask));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::PhysicsScene2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "PhysicsScene2D")
{
    r.Field("m_Handle", &ZorvaEngine::PhysicsScene2D::m_Handle).Flags(Tarvik::FieldAttributes::Private);
}

TARVIK_REGISTER(ZorvaEngine::Physics2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "Physics2D")
{
    using ZorvaEngine::Physics2D;
    using ZorvaEngine::Ray;
    using ZorvaEngine::RaycastHit2D;
    r.Method("get_defaultPhysicsScene", &Physics2D::get_defaultPhysicsScene);
    r.Method("GetRayIntersectionAll",
             static_cast<Tarvik::Array<RaycastHit2D>* (*)(Ray)>(&Physics2D::GetRayIntersectionAll));
    r.Method("GetRayIntersectionAll",
             static_cast<Tarvik::Array<RaycastHit2D>* (*)(Ray, float)>(&Physics2D::GetRayIntersectionAll));
    r.Method("GetRayIntersectionAll",
             static_cast<Tarvik::Array<RaycastHit2D>* (*)(Ray, float, int32_t)>(&Physics2D::GetRayIntersectionAll));
}
