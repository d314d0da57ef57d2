#pragma once
// ZorvaEngine.Physics2D and ZorvaEngine.PhysicsScene2D ("ZorvaEngine.Physics2DModule.dll"): the 2D physics
// queries scripts call. Every query of Physics2D runs on the default scene (handle 0). For now the module
// answers the ray intersection of a 3D ray (a camera ray) with the 2D colliders.

#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine
{
struct PhysicsScene2D
{
    TARVIK_STRUCT(PhysicsScene2D)

    int32_t m_Handle;
};

class Physics2D final : public Tarvik::Object
{
    TARVIK_CLASS(Physics2D, Tarvik::Object)

public:
    // Every layer except layer 2, the one that ignores rays.
    static constexpr int32_t DefaultRaycastLayers = -5;

    static PhysicsScene2D get_defaultPhysicsScene() { return PhysicsScene2D{0}; }

    // The colliders the ray meets in the order it reaches their depths, as a new array (empty when none).
    static Tarvik::Array<RaycastHit2D>* GetRayIntersectionAll(Ray ray);
    static Tarvik::Array<RaycastHit2D>* GetRayIntersectionAll(Ray ray, float distance);
    static Tarvik::Array<RaycastHit2D>* GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask);

private:
    static Tarvik::Array<RaycastHit2D>* GetRayIntersectionAll_Internal(PhysicsScene2D scene, Vector3 origin,
                                                                       Vector3 direction, float distance,
                                                                       int32_t layerMask);
};
} // namespace ZorvaEngine
