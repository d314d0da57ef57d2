#pragma once
// The 3D physics module's services to the rest of the engine. The slot (GetIPhysics) stays null while no
// physics module is in the program; callers then fall back to their defaults.

#include "Runtime/Math/Vector3.h"

#include <cstdint>

namespace physx
{
class PxHeightField;
}

// One height-field sample: the signed 16-bit height, then two material bytes; the first byte's top bit
// splits the cell along its other diagonal.
struct PhysicsHeightFieldSample
{
    int16_t height;
    uint8_t materialIndex0;
    uint8_t materialIndex1;
};
static_assert(sizeof(PhysicsHeightFieldSample) == 4, "the kit reads 32-bit samples");

// A height field to cook: rows x columns samples, sample (row, column) at row * columns + column, each
// sampleStride bytes apart. The samples are read during the creation call only.
struct PhysicsHeightFieldDesc
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    const PhysicsHeightFieldSample* samples = nullptr;
    uint32_t sampleStride = sizeof(PhysicsHeightFieldSample);
    float thickness = 0.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;
};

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
    // A kit height field cooked from the description, or null when the kit refuses it. A module that
    // cooks no height fields makes none.
    virtual physx::PxHeightField* CreateHeightField(const PhysicsHeightFieldDesc&) { return nullptr; }
    virtual void ReleaseHeightField(physx::PxHeightField*) {}
};
