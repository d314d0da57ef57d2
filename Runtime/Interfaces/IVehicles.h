#pragma once
// The vehicles module's services to the 3D physics module: one vehicle per rigid body whose wheel colliders
// built it, known to the body by an opaque handle and its index in the body's physics scene. The slot
// (GetIVehicles) stays null while no vehicles module is in the program; the bodies then have no vehicles.

#include <cstdint>

class Collider;
struct PhysicsVehicle;

class IVehicles
{
public:
    virtual ~IVehicles() = default;
    // The body's mass changed.
    virtual void UpdateVehicleMass(PhysicsVehicle* vehicle, float mass) = 0;
    virtual int GetWheelCount(PhysicsVehicle* vehicle) = 0;
    virtual Collider* GetWheelCollider(PhysicsVehicle* vehicle, int index) = 0;
    // The collider's shape is about to go.
    virtual void ForgetWheelCollider(Collider& collider) = 0;
    // A vehicle already marked is not marked twice.
    virtual void MarkVehicleDirty(int32_t sceneHandle, int vehicleIndex) = 0;
};
