#pragma once
// The vehicles module's services: per physics scene, the kit vehicles that wheel colliders built on rigid bodies
// (one per body), their suspension rays cast in one batch and their update inside the physics step. The slot
// (GetIVehicles) stays null while no vehicles module is in the program; the bodies then have no vehicles.

#include <cstdint>

class Collider;
namespace physx
{
class PxVehicleNoDrive;
struct PxWheelQueryResult;
} // namespace physx

class IVehicles
{
public:
    IVehicles() = default;
    IVehicles(const IVehicles&) = delete;
    IVehicles& operator=(const IVehicles&) = delete;
    virtual ~IVehicles() = default;

    // Answers the vehicle's index in the scene; the index is re-stamped on its shapes at the next update.
    virtual int AddVehicle(int32_t sceneHandle, physx::PxVehicleNoDrive* vehicle, int wheelCount,
                           physx::PxWheelQueryResult* results) = 0;
    // The scene's last vehicle moves into the freed index.
    virtual void RemoveVehicle(int32_t sceneHandle, physx::PxVehicleNoDrive* vehicle, int index) = 0;
    // A scene with vehicles steps even when no body is awake.
    virtual bool HasVehicles(int32_t sceneHandle) = 0;
    // The vehicle's filter data is stamped again at the next update; a marked vehicle is not marked twice.
    virtual void MarkVehicle(int32_t sceneHandle, int vehicleIndex) = 0;
    // Before the kit scene simulates.
    virtual void UpdateVehicles(int32_t sceneHandle, float step) = 0;
    // The collider's shape is about to go: no wheel stands on it any more.
    virtual void ColliderRemoved(Collider& collider) = 0;
    // The body's mass properties changed.
    virtual void UpdateVehicleSprungMasses(physx::PxVehicleNoDrive* vehicle, float totalMass) = 0;
    // The wheel collider of a slot; null for a free slot or one past the vehicle's wheels.
    virtual Collider* GetWheelCollider(physx::PxVehicleNoDrive* vehicle, int slot) = 0;
    virtual void InitializeVehicleKit() = 0;
    virtual void ShutdownVehicleKit() = 0;
};
