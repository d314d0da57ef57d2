#pragma once
// The 3D physics module's services to the rest of the engine. The slot (GetIPhysics) stays null while no
// physics module is in the program; callers then fall back to their defaults.

#include "Runtime/Math/Vector3.h"

class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // The physics settings' gravity in world space.
    virtual Vector3f GetGravity() = 0;
    // Whether queries bring the physics scene's transforms up to date by themselves first. Queries made from
    // jobs need it off and one SyncTransforms on the main thread before them. A module that keeps no
    // transforms of its own has nothing to bring up to date and answers off.
    virtual bool GetAutoSyncTransforms() { return false; }
    virtual void SetAutoSyncTransforms(bool) {}
    virtual void SyncTransforms() {}
};
