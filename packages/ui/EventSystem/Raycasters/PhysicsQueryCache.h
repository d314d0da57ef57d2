#pragma once
// ZorvaEngine.UI.PhysicsQueryCache: the six physics ray queries the raycasters use, bound once per process by
// looking the physics classes' public static queries up by name and exact parameter types. A query whose class
// or method is absent (no physics module in this player) stays null, and the raycasters skip it.

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Physics/RaycastHit.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

// The written hit of the nearest-hit query is a by-reference parameter; as a delegate argument it is its class.
template <> struct Tarvik::ExternalClass<ZorvaEngine::RaycastHit&>
{
    static Class* Get() { return ClassOf<ZorvaEngine::RaycastHit>(); }
};

namespace ZorvaEngine::UI
{
class PhysicsQueryCache final : public Tarvik::Object
{
    TARVIK_CLASS(PhysicsQueryCache, Tarvik::Object)

public:
#define ZORVA_UI_PHYSICS_CALLBACK(Name, Signature)                                                                     \
    class Name final : public Tarvik::Delegate<Signature>                                                              \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Tarvik::Delegate<Signature>)                                                                \
    };
    ZORVA_UI_PHYSICS_CALLBACK(RaycastFunction3D, bool(Ray, RaycastHit&, float, int32_t))
    ZORVA_UI_PHYSICS_CALLBACK(RaycastAllFunction3D, Tarvik::Array<RaycastHit>*(Ray, float, int32_t))
    ZORVA_UI_PHYSICS_CALLBACK(GetRaycastNonAllocFunction3D, int32_t(Ray, Tarvik::Array<RaycastHit>*, float, int32_t))
    ZORVA_UI_PHYSICS_CALLBACK(Raycast2DFunction, RaycastHit2D(Vector2, Vector2, float, int32_t))
    ZORVA_UI_PHYSICS_CALLBACK(GetRayIntersectionAllFunction2D, Tarvik::Array<RaycastHit2D>*(Ray, float, int32_t))
    ZORVA_UI_PHYSICS_CALLBACK(GetRayIntersectionAllNonAllocFunction2D,
                              int32_t(Ray, Tarvik::Array<RaycastHit2D>*, float, int32_t))
#undef ZORVA_UI_PHYSICS_CALLBACK

    // Looks the queries up on the engine's physics classes.
    PhysicsQueryCache();
    // Looks them up on the given classes (either may be null).
    PhysicsQueryCache(Tarvik::Class* physics, Tarvik::Class* physics2D);

    static PhysicsQueryCache* get_instance();

    RaycastFunction3D* raycast3D = nullptr;
    RaycastAllFunction3D* raycast3DAll = nullptr;
    GetRaycastNonAllocFunction3D* getRaycastNonAlloc = nullptr;
    Raycast2DFunction* raycast2D = nullptr;
    GetRayIntersectionAllFunction2D* getRayIntersectionAll = nullptr;
    GetRayIntersectionAllNonAllocFunction2D* getRayIntersectionAllNonAlloc = nullptr;

    static PhysicsQueryCache* s_Instance;
};
} // namespace ZorvaEngine::UI
