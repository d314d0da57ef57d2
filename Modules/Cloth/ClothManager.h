#pragma once
// The cloth module: one kit scene for every cloth, stepped once a frame in a job that the two cloth
// player-loop systems start and wait for. ClothModule is the module's ICloth; the rest is its frame.

#include "Runtime/Interfaces/ICloth.h"

#include <mutex>

namespace physx
{
class PxClothScene;
}

class ClothModule final : public ICloth
{
public:
    physx::PxScene* GetClothScene() override;
    void SetClothGravity(const Vector3f& gravity) override;
    void SetSkinnedVertices(Object& cloth, const void* positions, const void* normals, const void* tangents,
                            int32_t stride, int32_t vertexCount, bool reinitialize) override;
    bool CheckMeshChanged(Object& cloth, SkinnedMeshRenderer& renderer) override;
    void CompletePendingWork(Object& cloth) override;
    void UpdateColliders(Object& cloth) override;
    void InitializeClothKit() override;
    void ShutdownClothKit() override;
    float GetInterCollisionDistance() override;
    void SetInterCollisionDistance(float distance) override;
    float GetInterCollisionStiffness() override;
    void SetInterCollisionStiffness(float stiffness) override;
    void BeginPreSkin(Object& cloth) override;
    void PoseReady(Object& cloth) override;
    AABB GetWorldBounds(Object& cloth) override;
};

// The cloth scene made on first use (null without the kit's physics), or null while there is none.
physx::PxClothScene* GetOrCreateClothScene();
physx::PxClothScene* GetClothSceneIfExists();
// Taken by the scene's release and by a cloth's release at destruction.
std::recursive_mutex& GetClothMutex();

// The frame: begin smooths the frame time and schedules the job, finish waits for it and lets the renderers
// upload. The player-loop systems call them only while rendering is on and the device is inside a frame.
void BeginClothUpdate();
void FinishClothUpdate();
// The two cloth player-loop systems in or out of their slots.
void SetClothPlayerLoopSlots(bool on);

// What the last frames did, for tests and benchmarks.
struct ClothFrameRecord
{
    float smoothedDeltaTime = 0.0f;
    // The length of the last step; 0 when the last job handed data over without stepping.
    float lastStep = 0.0f;
    uint32_t writtenBack = 0;
    // The last job's actor list came from a temporary allocation rather than the stack.
    bool actorListAllocated = false;
};
const ClothFrameRecord& GetClothFrameRecord();
// Module state back to the start (smoothed time 0) without touching the scene.
void ResetClothFrameRecord();
