#pragma once
// The cloth module's side of skinned renderers, reached through GetICloth (null while no cloth module is in).
// A cloth component simulates on top of a skinned renderer's CPU-skinned vertices and hands back its own.

#include "Runtime/Geometry/AABB.h"

#include <cstdint>

class Object;

class ICloth
{
public:
    virtual ~ICloth() = default;
    // A renderer's cloth is about to be pre-skinned for the simulation.
    virtual void BeginPreSkin(Object& cloth) = 0;
    // The pre-skin record (root pose and skin matrices) of the cloth's renderer is ready.
    virtual void PoseReady(Object& cloth) = 0;
    // The CPU-skinned vertices: positions, normals and tangents (null when absent), all with one stride.
    virtual void SetSkinnedVertices(Object& cloth, const void* positions, const void* normals, const void* tangents,
                                    int32_t stride, int32_t vertexCount, bool reinitialize) = 0;
    // Whatever the module still does with the renderer's data is finished.
    virtual void CompletePendingWork(Object& cloth) = 0;
    // The simulated vertices' world bounds.
    virtual AABB GetWorldBounds(Object& cloth) = 0;
};
