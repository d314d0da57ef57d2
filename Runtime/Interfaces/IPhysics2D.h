#pragma once
// The 2D physics module's services to the rest of the engine. The slot (GetIPhysics2D) stays null while no
// 2D physics module is in the program; callers then find nothing.

#include "Runtime/Interfaces/IRaycast.h"

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // The nearest 2D collider the 3D ray passes through within the distance, in the physics scene of the game
    // object's scene, on the mask's layers. True with the collider and its body filled in.
    virtual bool GetRayIntersection(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask,
                                    RaycastHitObjects& hit) = 0;
    // As the 3D module's: queries from jobs need the automatic synchronisation off and one SyncTransforms on
    // the main thread before them; a module that keeps no transforms of its own answers off.
    virtual bool GetAutoSyncTransforms() { return false; }
    virtual void SetAutoSyncTransforms(bool) {}
    virtual void SyncTransforms() {}
};
