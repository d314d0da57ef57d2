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
};
