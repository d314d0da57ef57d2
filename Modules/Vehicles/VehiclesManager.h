#pragma once
// The vehicles module's service: per physics scene, the kit vehicles of its rigid bodies, one batch query with
// a reused buffer for all their suspension rays, and the vehicle update that runs inside the physics step
// before the kit scene simulates.

#include "PhysX/PxVehicle.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Interfaces/IVehicles.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class PhysicsScene;

// No hit on the ray's own vehicle, on triggers, on layers or colliders the wheel does not collide with.
physx::PxQueryHitType::Enum VehicleRaycastPreFilter(physx::PxFilterData queryFilterData,
                                                    physx::PxFilterData objectFilterData, const void* constantBlock,
                                                    physx::PxU32 constantBlockSize, physx::PxHitFlags& hitFlags);

class VehiclesManager final : public IVehicles
{
public:
    // The block behind a scene's batch query: the capacity N, then N results and N hits in one allocation.
    struct RaycastBuffer
    {
        physx::PxRaycastQueryResult* results;
        physx::PxRaycastHit* hits;
        physx::PxBatchQueryPreFilterShader preFilter;
        int32_t capacity;
    };

    struct SceneVehicles
    {
        SceneVehicles();
        PhysicsScene* physicsScene = nullptr;
        int32_t wheelSlots = 0;
        dynamic_array<physx::PxVehicleWheels*> vehicles;
        dynamic_array<physx::PxVehicleWheelQueryResult> wheelQueryResults;
        dynamic_array<int32_t> pending;
        // One bit per vehicle index, set while the index is in the pending list.
        dynamic_array<uint32_t> pendingFlags;
        RaycastBuffer* raycastBuffer = nullptr;
        physx::PxBatchQuery* batchQuery = nullptr;
        physx::PxVehicleDrivableSurfaceToTireFrictionPairs* frictionPairs = nullptr;
    };

    VehiclesManager();
    ~VehiclesManager() override;

    int AddVehicle(int32_t sceneHandle, physx::PxVehicleNoDrive* vehicle, int wheelCount,
                   physx::PxWheelQueryResult* results) override;
    void RemoveVehicle(int32_t sceneHandle, physx::PxVehicleNoDrive* vehicle, int index) override;
    bool HasVehicles(int32_t sceneHandle) override;
    void MarkVehicle(int32_t sceneHandle, int vehicleIndex) override;
    void UpdateVehicles(int32_t sceneHandle, float step) override;
    void ColliderRemoved(Collider& collider) override;
    void UpdateVehicleSprungMasses(physx::PxVehicleNoDrive* vehicle, float totalMass) override;
    Collider* GetWheelCollider(physx::PxVehicleNoDrive* vehicle, int slot) override;
    void InitializeVehicleKit() override;
    void ShutdownVehicleKit() override;

    // The scene's record; null when it has none.
    const SceneVehicles* FindScene(int32_t sceneHandle) const;

private:
    SceneVehicles* Find(int32_t sceneHandle);
    static void MakePending(SceneVehicles& record, int index);
    static bool IsPending(const SceneVehicles& record, int index);
    static void SetPending(SceneVehicles& record, int index, bool on);
    // Frees the old buffer and query, then makes them for the capacity.
    static void MakeRaycastBuffer(SceneVehicles& record, int capacity);
    static void ReleaseRecord(SceneVehicles& record);
    static void Restamp(SceneVehicles& record, int index);

    core::hash_map<int32_t, SceneVehicles*> m_Scenes;
};
