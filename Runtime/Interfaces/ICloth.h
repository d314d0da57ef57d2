#pragma once
// The cloth module's services, reached through GetICloth (null while no cloth module is in). Cloth components
// simulate on top of their skinned renderers' CPU-skinned vertices in one kit scene of their own and hand back
// their own vertices; the physics manager starts and stops the module's kit side and passes its cloth settings.

#include "Runtime/Geometry/AABB.h"

#include <cstdint>

class Object;
class SkinnedMeshRenderer;

namespace physx
{
class PxScene;
}

class ICloth
{
public:
    ICloth() = default;
    ICloth(const ICloth&) = delete;
    ICloth& operator=(const ICloth&) = delete;
    virtual ~ICloth() = default;

    // The cloth scene, made on first use; null without the kit.
    virtual physx::PxScene* GetClothScene() = 0;
    virtual void SetClothGravity(const Vector3f& gravity) = 0;
    // The CPU-skinned vertices: positions, normals and tangents (null when absent, tangents never read), all with
    // one stride; they become the cloth's targets and the buffers it writes back into. `reinitialize` (the
    // renderer's immediate skinning) writes back at once.
    virtual void SetSkinnedVertices(Object& cloth, const void* positions, const void* normals, const void* tangents,
                                    int32_t stride, int32_t vertexCount, bool reinitialize) = 0;
    // After the renderer's mesh changed: the cloth is rebuilt unless it was built from this mesh as it is.
    virtual bool CheckMeshChanged(Object& cloth, SkinnedMeshRenderer& renderer) = 0;
    // Whatever the module still does with the renderers' data is finished and uploaded.
    virtual void CompletePendingWork(Object& cloth) = 0;
    virtual void UpdateColliders(Object& cloth) = 0;
    // With the physics module's start and stop.
    virtual void InitializeClothKit() = 0;
    virtual void ShutdownClothKit() = 0;
    virtual float GetInterCollisionDistance() = 0;
    virtual void SetInterCollisionDistance(float distance) = 0;
    virtual float GetInterCollisionStiffness() = 0;
    virtual void SetInterCollisionStiffness(float stiffness) = 0;

    // The renderer's side: a cloth renderer is about to be pre-skinned, then its pre-skin record (root pose and
    // skin matrices) is ready; the cloth takes the root pose from it.
    virtual void BeginPreSkin(Object& cloth) = 0;
    virtual void PoseReady(Object& cloth) = 0;
    // The simulated vertices' world bounds.
    virtual AABB GetWorldBounds(Object& cloth) = 0;
};
