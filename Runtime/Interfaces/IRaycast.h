#pragma once
// The 3D raycast interface of the physics module (null while no physics module is in the program), and box
// queries that its implementation shares with the core.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>

struct ColliderForceRecord;

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // Adds each record's force at its point to its rigid body.
    virtual void ApplyParticleForces(const ColliderForceRecord* forces, size_t count) = 0;
};

struct BoxCentreExtent
{
    Vector3f centre;
    Vector3f extent;
};

// Four axis-aligned boxes in component form (centres[0] holds the x of the four centres, centres[1] the
// y, centres[2] the z; extents likewise) against a list of boxes: true as soon as one list box overlaps
// one of the four on all three axes (|centre difference| <= sum of extents, so touching boxes overlap).
bool AnyBoxOverlapsBoxList(const Vector4f centres[3], const Vector4f extents[3], const BoxCentreExtent* boxes,
                           int count);
