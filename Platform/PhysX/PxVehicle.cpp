// The vehicle library over Bullet's raycast vehicle. Bullet keeps the wheel records, their world transforms,
// the ray per wheel (answered here from the scene's batch) and the chassis impulses. The suspension, the tyre
// forces and the wheel spin are this layer's: Bullet scales its spring by the whole chassis mass, clamps the
// travel about a rest length and derives the spin from the chassis speed, none of which the kit's model does.

#include "PhysX/PxVehicle.h"

#include "PhysX/PxScene.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace physx
{
namespace kit
{
// One wheel's whole configuration, copied as a unit by copy. The offsets are measured from the
// centre of mass but expressed along the actor's axes, which is why SyncWheels and Update only
// rotate them by the mass pose and never subtract its position.
struct VehicleWheelSettings
{
    // A wheel starts switched off and casts no ray until enableWheel is called for it.
    bool disabled = true;
    PxVehicleSuspensionData suspension;
    PxVehicleWheelData wheel;
    PxVehicleTireData tire;
    PxVec3 travel = PxVec3(0, -1, 0);
    PxVec3 suspensionPoint, tirePoint, centre;
    // -1 means no shape is mapped, the same answer getWheelShapeMapping gives for a wheel out of
    // range.
    PxI32 shapeMapping = -1;
    PxFilterData filter;
};

// A wheel whose numbers do not hold together stays in the air rather than push the body with them.
bool Usable(const VehicleWheelSettings& s)
{
    // Only finiteness is tested, so a zero radius or zero moment of inertia passes here and is met
    // by the small floors inside Update.
    const PxVehicleSuspensionData& u = s.suspension;
    const PxVehicleWheelData& w = s.wheel;
    return std::isfinite(u.mSpringStrength) && std::isfinite(u.mSpringDamperRate) &&
           std::isfinite(u.mMaxCompression) && std::isfinite(u.mMaxDroop) && std::isfinite(u.mSprungMass) &&
           std::isfinite(w.mRadius) && std::isfinite(w.mMOI) && std::isfinite(w.mDampingRate) &&
           std::isfinite(w.mMaxBrakeTorque) && std::isfinite(s.travel.x) && std::isfinite(s.travel.y) &&
           std::isfinite(s.travel.z) && std::isfinite(s.centre.x) && std::isfinite(s.centre.y) &&
           std::isfinite(s.centre.z) && std::isfinite(s.suspensionPoint.x) && std::isfinite(s.suspensionPoint.y) &&
           std::isfinite(s.suspensionPoint.z) && std::isfinite(s.tirePoint.x) && std::isfinite(s.tirePoint.y) &&
           std::isfinite(s.tirePoint.z);
}

// What a wheel carries from one update to the next: its spin, integrated by Update, and the
// torques and steer angle, which hold their last set value until changed.
struct VehicleWheelState
{
    void* userData = nullptr;
    // Handed unchanged to the tyre force function as its first argument. The pointer is borrowed
    // and never freed here.
    const void* tireData = nullptr;
    PxReal speed = 0, angle = 0;
    PxReal drive = 0, brake = 0, steer = 0;
};

namespace
{
// Raw storage from the kit's allocator with each element value-initialised, so numbers start at
// zero and pointers at null. A count of zero still allocates room for one element, so there is a
// block to hand back.
template <class T> T* NewArray(PxU32 count)
{
    void* memory = Allocator().allocate(sizeof(T) * (count > 0 ? count : 1), "vehicle", __FILE__, __LINE__);
    T* items = static_cast<T*>(memory);
    for (PxU32 i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}

// The partner of NewArray. The count must be the one the array was made with, because it decides
// how many destructors run.
template <class T> void DeleteArray(T* items, PxU32 count)
{
    if (items == nullptr)
        return;
    for (PxU32 i = 0; i < count; ++i)
        items[i].~T();
    Allocator().deallocate(items);
}

bool Finite(PxReal v)
{
    return std::isfinite(v);
}

bool Finite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The kit's axes: x across the body (the axle), y up, z forward.
const btVector3 kAxle(-1, 0, 0);
} // namespace

// The batch's answer for the wheel being cast: a hit of the batch becomes Bullet's ray result.
class BatchRaycaster final : public btVehicleRaycaster
{
public:
    // Bullet calls this from rayCast and tests the returned pointer only for null. The two end
    // points serve only to turn the hit distance into a fraction: a hit at 0.4 on a ray 0.8 long
    // gives 0.5.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override
    {
        // No answer is set for a disabled wheel or one that got no ray, and Bullet then records it
        // as out of contact.
        if (current == nullptr || !current->hasBlock)
            return nullptr;
        const PxReal length = (to - from).length();
        // Written as a negated comparison so that a NaN length is refused along with zero.
        if (!(length > 0))
            return nullptr;
        result.m_hitPointInWorld = ToBt(current->block.position);
        result.m_hitNormalInWorld = ToBt(current->block.normal);
        result.m_distFraction = btClamped(current->block.distance / length, btScalar(0), btScalar(1));
        // A hit without an actor must still return something non-null to count as a hit, so the
        // raycaster's own address stands for it.
        return current->block.actor != nullptr ? static_cast<void*>(current->block.actor) : this;
    }

    // Set by Update just before each rayCast and cleared after the last one. It points into the
    // caller's results, so it must not outlive the call.
    const PxRaycastQueryResult* current = nullptr;
};

// Bullet's vehicle used as the store of wheel records, placed inside the VehicleBlock of its
// owner. Its static helpers are also the one way the rest of the code reaches the private wheel
// arrays of the public classes.
class Vehicle final : public btRaycastVehicle
{
public:
    Vehicle(btRigidBody& chassis, BatchRaycaster& raycaster, PxU32 wheels)
        : btRaycastVehicle(btRaycastVehicle::btVehicleTuning(), &chassis, &raycaster), m_Raycaster(raycaster)
    {
        // Axis indices for right, up and forward: x, y and z.
        setCoordinateSystem(0, 1, 2);
        btRaycastVehicle::btVehicleTuning tuning;
        // The numbers given here are placeholders that SyncWheels overwrites before any ray is
        // cast. What matters is the count: record i belongs to wheel i, and the number of records
        // stays fixed for this object's life.
        for (PxU32 i = 0; i < wheels; ++i)
            addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0), kAxle, 0, 0.5f, tuning, false);
    }

    static PxVehicleNoDrive* Allocate(PxU32 count);
    static void Free(PxVehicleNoDrive* vehicle);
    static void Setup(PxVehicleNoDrive& vehicle, RigidDynamic& actor, const PxVehicleWheelsSimData& data);
    static Vehicle* Of(PxVehicleWheels& vehicle) { return vehicle.m_Kit; }
    static void InitSimData(PxVehicleWheelsSimData& data, PxU32 count)
    {
        // Overwrites the pointer without freeing what it held, so it is meant for data that has no
        // wheel array yet.
        data.m_Wheels = NewArray<VehicleWheelSettings>(count);
        data.m_Count = count;
    }
    static void FreeSimData(PxVehicleWheelsSimData& data)
    {
        // The pointer and count are reset together, so Check refuses every index afterwards and a
        // second call does nothing.
        DeleteArray(data.m_Wheels, data.m_Count);
        data.m_Wheels = nullptr;
        data.m_Count = 0;
    }
    // Neither accessor checks the index; callers loop below the wheel count or test it first. Both
    // hand out a writable record even from const data.
    static VehicleWheelSettings& Settings(const PxVehicleWheelsSimData& data, PxU32 i) { return data.m_Wheels[i]; }
    static VehicleWheelState& State(const PxVehicleWheelsDynData& data, PxU32 i) { return data.m_Wheels[i]; }

    // Bullet's records from the kit's settings: the ray starts at the top of the travel and reaches the
    // whole travel plus the radius below it, so Bullet's clamp to rest ± travel keeps the wheel within it.
    void SyncWheels(const PxVehicleWheelsSimData& data, const PxTransform& massPose)
    {
        // Bullet's body frame is turned by the mass pose relative to the actor, so directions and
        // offsets given in actor axes are rotated back by its conjugate.
        const PxQuat toBody = massPose.q.getConjugate();
        for (PxU32 i = 0; i < data.getNbWheels(); ++i)
        {
            const VehicleWheelSettings& s = Settings(data, i);
            btWheelInfo& w = m_wheelInfo[int(i)];
            // With the centre at y -0.3, travel pointing down, compression 0.1, droop 0.2 and
            // radius 0.35, the top lies at y -0.2, the travel is 0.3 and the ray of 0.65 ends at y
            // -0.85, the bottom of the fully drooped wheel.
            const PxVec3 top = s.centre - s.travel * s.suspension.mMaxCompression;
            const PxReal travel = std::max(s.suspension.mMaxCompression + s.suspension.mMaxDroop, PxReal(0));
            w.m_chassisConnectionPointCS = ToBt(toBody.rotate(top));
            w.m_wheelDirectionCS = ToBt(toBody.rotate(s.travel));
            // The axle is the same for every wheel in actor axes, but it is rewritten each time
            // because the mass pose can turn the body frame under it.
            w.m_wheelAxleCS = ToBt(toBody.rotate(FromBt(kAxle)));
            w.m_suspensionRestLength1 = travel;
            // Bullet holds this limit in centimetres.
            w.m_maxSuspensionTravelCm = travel * 100.0f;
            w.m_wheelsRadius = s.wheel.mRadius;
        }
    }

    // Keeps a borrowed view of the caller's results, one entry per enabled wheel in wheel order.
    // The array must stay alive until Update has read it.
    void SetRays(const PxRaycastQueryResult* results, PxU32 count)
    {
        m_Rays = results;
        m_RayCount = count;
    }

    // Runs one vehicle's step: refresh Bullet's records, turn the batch's answers into contacts,
    // apply suspension and tyre impulses over the sub-steps, then advance the remaining wheels and
    // fill in the results. It changes the body's velocities but not its transform, which is left
    // to the world's step.
    void Update(PxVehicleNoDrive& owner, PxReal step, const PxVec3& gravity,
                const PxVehicleDrivableSurfaceToTireFrictionPairs& pairs, PxWheelQueryResult* results,
                PxU32 resultCount);

    // The whole vehicle update is Update's; a vehicle is never one of the world's actions.
    void updateVehicle(btScalar) override {}
    void updateFriction(btScalar) override {}

    // Set by Setup straight after construction. SyncWheels' callers and Update read the mass pose
    // through it.
    RigidDynamic* actor = nullptr;

private:
    BatchRaycaster& m_Raycaster;
    const PxRaycastQueryResult* m_Rays = nullptr;
    PxU32 m_RayCount = 0;
};

// A single allocation for the public vehicle, its raycaster and the Bullet vehicle. The last is
// raw storage because it needs a body, which is known only at Setup. The public vehicle must stay
// the first member, since Free and Setup cast its address back to the block.
struct VehicleBlock
{
    PxVehicleNoDrive vehicle;
    BatchRaycaster raycaster;
    // Bullet's vectors may be SIMD types, which need 16-byte alignment.
    alignas(16) unsigned char storage[sizeof(Vehicle)];
};

// Builds the block and the two wheel arrays, but not the Bullet vehicle. Until Setup has made
// that, the raycasts and updates pass this vehicle over.
PxVehicleNoDrive* Vehicle::Allocate(PxU32 count)
{
    void* memory = Allocator().allocate(sizeof(VehicleBlock), "PxVehicleNoDrive", __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    VehicleBlock* block = new (memory) VehicleBlock();
    PxVehicleNoDrive& vehicle = block->vehicle;
    InitSimData(vehicle.mWheelsSimData, count);
    vehicle.mWheelsDynData.m_Wheels = NewArray<VehicleWheelState>(count);
    vehicle.mWheelsDynData.m_Count = count;
    return &vehicle;
}

void Vehicle::Free(PxVehicleNoDrive* vehicle)
{
    // The vehicle is the block's first member.
    VehicleBlock* block = reinterpret_cast<VehicleBlock*>(vehicle);
    // The Bullet vehicle goes first, as it holds a reference to the block's raycaster. It needs an
    // explicit destructor call because the block sees only bytes there.
    if (vehicle->m_Kit != nullptr)
        vehicle->m_Kit->~Vehicle();
    FreeSimData(vehicle->mWheelsSimData);
    DeleteArray(vehicle->mWheelsDynData.m_Wheels, vehicle->mWheelsDynData.m_Count);
    block->~VehicleBlock();
    Allocator().deallocate(block);
}

// Binds the vehicle to an actor's body and takes over the settings. It may be called again, for
// instance with another actor.
void Vehicle::Setup(PxVehicleNoDrive& vehicle, RigidDynamic& actor, const PxVehicleWheelsSimData& data)
{
    VehicleBlock* block = reinterpret_cast<VehicleBlock*>(&vehicle);
    const PxU32 count = vehicle.getNbWheels();
    // Only wheels present on both sides are copied: four wheels of data set up on a six-wheel
    // vehicle leave wheels 4 and 5 with the settings they had.
    for (PxU32 i = 0; i < count && i < data.getNbWheels(); ++i)
        vehicle.mWheelsSimData.copy(data, i, i);
    // These belong to the vehicle as a whole, so the per-wheel copy above does not carry them.
    vehicle.mWheelsSimData.m_SubStepThreshold = data.m_SubStepThreshold;
    vehicle.mWheelsSimData.m_LowSubSteps = data.m_LowSubSteps;
    vehicle.mWheelsSimData.m_HighSubSteps = data.m_HighSubSteps;
    vehicle.mWheelsSimData.m_MinLongSlipDenominator = data.m_MinLongSlipDenominator;
    vehicle.mWheelsSimData.m_TireLoadFilter = data.m_TireLoadFilter;
    // A repeated setup builds into the same storage, so the former object has to be destroyed
    // first.
    if (vehicle.m_Kit != nullptr)
        vehicle.m_Kit->~Vehicle();
    // The count is the vehicle's own, not the data's, which keeps Bullet's records as many as the
    // settings and states that are indexed alongside them.
    vehicle.m_Kit = new (block->storage) Vehicle(*actor.core.body, block->raycaster, count);
    vehicle.m_Kit->actor = &actor;
    vehicle.m_Actor = &actor;
    for (PxU32 i = 0; i < count; ++i)
    {
        // The inputs are cleared while the spin speed and angle are kept; setToRestState clears
        // both.
        VehicleWheelState& state = State(vehicle.mWheelsDynData, i);
        state.drive = state.brake = state.steer = 0;
    }
}

void Vehicle::Update(PxVehicleNoDrive& owner, PxReal step, const PxVec3& gravity,
                     const PxVehicleDrivableSurfaceToTireFrictionPairs& pairs, PxWheelQueryResult* results,
                     PxU32 resultCount)
{
    const PxVehicleWheelsSimData& data = owner.mWheelsSimData;
    PxVehicleWheelsDynData& dyn = owner.mWheelsDynData;
    const PxU32 count = owner.getNbWheels();
    btRigidBody& body = *getRigidBody();
    // Repeated here although the raycasts did it too, because the settings may have been changed
    // in between.
    SyncWheels(data, actor->core.massPose);
    // Only the strength of gravity enters the loads. The springs push along the ground's normal,
    // whatever way gravity points.
    const PxReal g = gravity.magnitude();

    // One wheel's working values for this update. They persist across the sub-steps, so the
    // results report what the last sub-step to write them left. The zero directions are what an
    // airborne wheel reports.
    struct Contact
    {
        bool grounded = false;
        btVector3 point, normal;
        const PxRaycastQueryResult* ray = nullptr;
        PxReal load = 0, jounce = 0, longSlip = 0, latSlip = 0;
        btVector3 longDir = btVector3(0, 0, 0), latDir = btVector3(0, 0, 0);
        // This sub-step's impulses, applied once every wheel has seen the same velocities.
        btVector3 springImpulse, springAt, tireImpulse, tireAt;
    };
    // A fixed array is enough because PxVehicleNoDrive::allocate refuses more than
    // PX_MAX_NB_WHEELS wheels.
    Contact contacts[PX_MAX_NB_WHEELS];

    // Bullet's ray per enabled wheel, answered from this vehicle's part of the batch.
    PxU32 ray = 0;
    // Answers are dealt out in wheel order to enabled wheels only, as the raycasts queued them.
    // With wheel 1 of four disabled, wheels 0, 2 and 3 take answers 0, 1 and 2. Enabling or
    // disabling a wheel between raycast and update would therefore shift the answers of the wheels
    // after it.
    for (PxU32 i = 0; i < count; ++i)
    {
        btWheelInfo& wheel = m_wheelInfo[int(i)];
        const VehicleWheelSettings& s = Settings(data, i);
        m_Raycaster.current = nullptr;
        if (!s.disabled && ray < m_RayCount)
            m_Raycaster.current = &m_Rays[ray++];
        // Called for disabled wheels as well: with no answer set, Bullet marks them out of contact
        // and puts their suspension at full length.
        rayCast(wheel);
        Contact& c = contacts[i];
        c.ray = m_Raycaster.current;
        // A hit with a non-finite position or normal counts as no hit, because either would spread
        // through the impulses into the body's velocity.
        c.grounded = !s.disabled && Usable(s) && wheel.m_raycastInfo.m_isInContact && c.ray != nullptr &&
                     c.ray->hasBlock && Finite(c.ray->block.position) && Finite(c.ray->block.normal);
        wheel.m_raycastInfo.m_isInContact = c.grounded;
        c.point = wheel.m_raycastInfo.m_contactPointWS;
        c.normal = wheel.m_raycastInfo.m_contactNormalWS;
    }
    m_Raycaster.current = nullptr;

    // A static or sleeping body, or a zero, negative or non-finite step, still gets measured but
    // receives no impulses.
    const bool moves = body.getInvMass() > 0 && body.isActive() && step > 0 && Finite(step);
    // A local copy that is carried forward through the sub-steps; the body's own transform is not
    // written.
    btTransform pose = body.getCenterOfMassTransform();
    const btVector3 forward = pose.getBasis() * ToBt(actor->core.massPose.q.getConjugate().rotate(PxVec3(0, 0, 1)));
    // Only the speed along the body's forward axis decides, so a vehicle sliding fast but purely
    // sideways uses the low-speed sub-step count.
    const bool lowSpeed = std::fabs(body.getLinearVelocity().dot(forward)) < data.getSubStepThreshold();
    const PxU32 subSteps = std::max<PxU32>(1, data.getSubStepCount(lowSpeed));
    const PxReal dt = step / PxReal(subSteps);
    // The floor keeps the slip divisions below finite when the vehicle stands still.
    const PxReal minDenominator = std::max(data.getMinLongSlipDenominator(), PxReal(1e-3f));
    const PxVehicleTireLoadFilterData& filter = data.getTireLoadFilterData();
    PxVehicleComputeTireForce tireForce = dyn.getTireForceShaderFunction();

    // A body that does not move still has its wheels' loads and slips measured, once.
    const PxU32 passes = moves ? subSteps : 1;
    // Gravity joins each sub-step, so the dampers see the speeds the body has over the step; the world adds it
    // again in its own step, so it is taken out at the end.
    const btVector3 bodyGravity = body.getGravity();
    for (PxU32 sub = 0; sub < passes; ++sub)
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            Contact& c = contacts[i];
            // Cleared every sub-step because the early exits below skip the assignments. A wheel
            // that lifts off would otherwise apply its previous impulse again.
            c.springImpulse = c.tireImpulse = btVector3(0, 0, 0);
            const VehicleWheelSettings& s = Settings(data, i);
            VehicleWheelState& state = State(dyn, i);
            const btWheelInfo& wheel = m_wheelInfo[int(i)];
            if (!c.grounded)
                continue;
            const btVector3 top = pose * wheel.m_chassisConnectionPointCS;
            const btVector3 dir = pose.getBasis() * wheel.m_wheelDirectionCS;
            // -1 when the ground lies square to the travel. With the top at y 1.0 and the hit at y
            // 0.4, the plane distance -0.6 over -1 gives a reach of 0.6. When the surface runs
            // almost along the travel, below 0.1 in size, the division would blow up, so the plain
            // distance to the hit is used.
            const btScalar facing = c.normal.dot(dir);
            // The hit plane, met again along the suspension as the body moves within the step.
            btScalar reach = facing < btScalar(-0.1) ? c.normal.dot(c.point - top) / facing : (c.point - top).length();
            const PxReal travel = wheel.m_suspensionRestLength1;
            PxReal length = PxReal(reach) - s.wheel.mRadius;
            // Even at full droop the wheel does not touch, so it has no load and no impulses in
            // this sub-step. The contact is kept, and a later sub-step can load it again as the
            // body moves down.
            if (length > travel)
            {
                c.load = 0;
                continue;
            }
            // Past full compression the wheel stops at the top of its travel, so the spring's
            // deflection never exceeds mMaxCompression.
            length = std::max(length, PxReal(0));
            // Zero at the wheel's set centre, positive when compressed and negative in droop. With
            // compression 0.1 and droop 0.2, lengths of 0, 0.1 and 0.3 give 0.1, 0 and -0.2.
            c.jounce = s.suspension.mMaxCompression - length;
            const btVector3 com = pose.getOrigin();
            const btVector3 springPoint = pose * ToBt(actor->core.massPose.q.getConjugate().rotate(s.suspensionPoint));
            // Bullet wants the point relative to the centre of mass in world axes, which is why
            // the centre is subtracted here and for the impulse positions.
            const btVector3 velocity = body.getVelocityInLocalPoint(springPoint - com);
            // Turns speed along the normal into speed along the travel. On ground facing the
            // travel at -0.8 the suspension closes 1.25 times as fast as the body nears the plane.
            const btScalar inverse = facing < btScalar(-0.1) ? -1 / facing : btScalar(1);
            const PxReal compressionSpeed = PxReal(-velocity.dot(c.normal) * inverse);
            const PxReal restLoad = s.suspension.mSprungMass * g;
            // The spring is preloaded with the weight it carries, so zero deflection holds the
            // body up. With 400 sprung mass, g 9.81, strength 35000, deflection 0.02, damper 4500
            // and closing speed 0.5, the load is 3924 + 700 + 2250 = 6874.
            PxReal load = restLoad + s.suspension.mSpringStrength * c.jounce +
                          s.suspension.mSpringDamperRate * compressionSpeed;
            // The ground can push but not pull, so a strong rebound ends at zero load.
            load = Finite(load) ? std::max(load, PxReal(0)) : 0;
            c.load = load;
            c.springImpulse = c.normal * (load * dt);
            c.springAt = springPoint - com;

            // Tyre: slips along and across the wheel's heading on the ground plane.
            const btVector3 axle = pose.getBasis() * wheel.m_wheelAxleCS;
            // With the normal up and the axle along -x, this cross product points along +z, the
            // forward axis. The sign of kAxle is chosen by this order of operands; changing one
            // alone would reverse the forward direction.
            btVector3 longDir = c.normal.cross(axle);
            // An axle parallel to the normal, as on a body lying on its side, leaves no rolling
            // direction. The spring impulse already set still applies, but there is no tyre force.
            if (longDir.length2() < 1e-12f)
                continue;
            longDir.normalize();
            const btVector3 latDir = longDir.cross(c.normal).normalized();
            c.longDir = longDir;
            c.latDir = latDir;
            const btVector3 tirePoint = pose * ToBt(actor->core.massPose.q.getConjugate().rotate(s.tirePoint));
            const btVector3 tireVelocity = body.getVelocityInLocalPoint(tirePoint - com);
            const PxReal vLong = PxReal(tireVelocity.dot(longDir));
            const PxReal vLat = PxReal(tireVelocity.dot(latDir));
            // Floored because the radius is divided by, both for the tyre function and for the
            // rolling speed.
            const PxReal radius = std::max(s.wheel.mRadius, PxReal(1e-5f));
            const PxReal denominator = std::max(std::fabs(vLong), minDenominator);
            // The tread's surplus speed over the ground, as a fraction of the ground speed. A spin
            // of 31 at radius 0.35 gives 10.85; against a ground speed of 10 the slip is 0.085.
            // Below the minimum denominator the slip shrinks towards zero with the speeds instead
            // of growing without bound.
            c.longSlip = (state.speed * radius - vLong) / denominator;
            // An angle in radians: 1 sideways against 10 forward gives about 0.1.
            c.latSlip = std::atan(vLat / denominator);
            // The load as a multiple of the resting load, 6874 / 3924 = 1.75 in the case above.
            // Below the filter's minimum it drops to zero and above its maximum it is held there,
            // so a hard landing does not give the tyre unlimited grip. A wheel with no sprung mass
            // gets no tyre force.
            PxReal normalised = restLoad > 0 ? load / restLoad : 0;
            if (normalised < filter.mMinNormalisedLoad)
                normalised = 0;
            normalised = std::min(normalised, filter.mMaxFilteredNormalisedLoad);
            const PxReal filteredLoad = normalised * restLoad;
            // Stays null when the hit has no shape, and getSurfaceType then answers type 0. Only
            // the shape's first material is asked for.
            PxMaterial* material = nullptr;
            if (c.ray->block.shape != nullptr)
                c.ray->block.shape->getMaterials(&material, 1);
            const PxU32 surface = pairs.getSurfaceType(material);
            const PxReal friction = pairs.getTypePairFriction(surface, s.tire.mType);
            PxReal torque = 0, fx = 0, fy = 0, align = 0;
            // Without a function or a load, the force outputs keep their zeros. Camber is passed
            // as 0, and the reciprocal of gravity is guarded for a scene without any.
            if (tireForce != nullptr && filteredLoad > 0)
                tireForce(state.tireData, friction, c.longSlip, c.latSlip, 0, state.speed, radius, 1 / radius,
                          restLoad, normalised, filteredLoad, g, g > 0 ? 1 / g : 0, torque, fx, fy, align);
            // All three are dropped together, so the wheel never takes a torque whose matching
            // force was thrown away.
            if (!Finite(fx) || !Finite(fy) || !Finite(torque))
                fx = fy = torque = 0;
            // Near rest the force may not turn the motion it resists around within one sub-step.
            const PxReal share = std::max(s.suspension.mSprungMass, PxReal(1e-5f));
            // If the force opposes the sideways motion, its impulse is limited to what stops this
            // wheel's share of the mass. With 400 sprung mass sliding at 0.01, an impulse of -15
            // is cut to -4; the full value would throw the body the other way and make it shake at
            // rest.
            PxReal latImpulse = fy * dt;
            if (latImpulse * vLat < 0)
                latImpulse = std::copysign(std::min(std::fabs(latImpulse), share * std::fabs(vLat)), latImpulse);
            PxReal longImpulse = fx * dt;
            // The same limit lengthwise, measured against the slip between tread and ground. An
            // impulse that does not act to close the slip is left alone.
            const PxReal slipSpeed = state.speed * radius - vLong;
            if (longImpulse * slipSpeed > 0)
                longImpulse = std::copysign(std::min(std::fabs(longImpulse), share * std::fabs(slipSpeed)), longImpulse);
            // Load and slips are recorded by now. For a body that does not move, the spin is
            // advanced once in the final loop instead.
            if (!moves)
                continue;
            c.tireImpulse = longDir * longImpulse + latDir * latImpulse;
            c.tireAt = tirePoint - com;

            // The spin: tyre torque, drive, damping and brake over the wheel's moment of inertia.
            const PxReal inertia = std::max(s.wheel.mMOI, PxReal(1e-6f));
            const PxReal rolling = vLong / radius;
            // The damping torque grows with the spin itself, while the tyre torque and drive come
            // in as they are.
            PxReal speed = state.speed + dt * (torque + state.drive - s.wheel.mDampingRate * state.speed) / inertia;
            // The most the brake can change the spin in this sub-step. The sign of the brake
            // torque is ignored and its size is capped by the wheel's own maximum.
            const PxReal brake = std::min(std::fabs(state.brake), s.wheel.mMaxBrakeTorque) * dt / inertia;
            // The brake works against the spin and stops at zero rather than reversing it: with a
            // possible change of 3, a spin of 5 becomes 2, -5 becomes -2 and 2 becomes 0.
            speed = std::fabs(speed) <= brake ? 0 : speed - std::copysign(brake, speed);
            // An undriven wheel that crosses the free-rolling speed within a sub-step is set to
            // it. With rolling speed 20, going from 19.5 to 21 gives 20, which keeps the tyre
            // torque from swinging the spin back and forth. A driven wheel may pass it, as
            // wheelspin requires.
            if (state.drive == 0 && (state.speed - rolling) * (speed - rolling) < 0)
                speed = rolling;
            state.speed = Finite(speed) ? speed : 0;
            state.angle += state.speed * dt;
        }
        if (!moves)
            continue;
        // Comes after all wheels have read the velocities, so every wheel in this sub-step sees
        // the same state.
        body.setLinearVelocity(body.getLinearVelocity() + bodyGravity * dt);
        for (PxU32 i = 0; i < count; ++i)
        {
            const Contact& c = contacts[i];
            if (!c.grounded)
                continue;
            body.applyImpulse(c.springImpulse, c.springAt);
            body.applyImpulse(c.tireImpulse, c.tireAt);
        }
        // Moves the local pose on, so the next sub-step meets the hit plane from the new height
        // without casting another ray.
        btTransformUtil::integrateTransform(pose, body.getLinearVelocity(), body.getAngularVelocity(), dt, pose);
    }
    // The sub-steps together added gravity for exactly one whole step, so one whole step is
    // removed. The impulses stay in the velocity.
    if (moves)
        body.setLinearVelocity(body.getLinearVelocity() - bodyGravity * step);

    for (PxU32 i = 0; i < count; ++i)
    {
        const VehicleWheelSettings& s = Settings(data, i);
        VehicleWheelState& state = State(dyn, i);
        const Contact& c = contacts[i];
        // These wheels did not have their spin advanced in the sub-steps, so they coast here over
        // the whole step under damping alone.
        if (!c.grounded || !moves)
        {
            const PxReal inertia = std::max(s.wheel.mMOI, PxReal(1e-6f));
            // With damping 0.25, moment 1 and a step of 1/60 the spin keeps about 0.996 of itself.
            // The floor at zero lets heavy damping stop the wheel but not turn it backwards.
            const PxReal decay = std::max(PxReal(0), 1 - step * s.wheel.mDampingRate / inertia);
            state.speed = Finite(state.speed * decay) ? state.speed * decay : 0;
            state.angle += state.speed * step;
        }
        // Also catches a non-finite step, which would have spoiled the angle just above.
        if (!Finite(state.angle))
            state.angle = 0;
        btWheelInfo& wheel = m_wheelInfo[int(i)];
        wheel.m_rotation = state.angle;
        wheel.m_steering = state.steer;
        // Must follow the rotation and steering, as it builds the wheel's world transform from
        // them. Bullet clears its own contact flag in here, so the results below rely on the
        // Contact record instead.
        updateWheelTransform(int(i), false);
        // A short or absent result array only drops the report; the wheel's state and transform
        // are already up to date.
        if (results == nullptr || i >= resultCount)
            continue;
        PxWheelQueryResult& r = results[i];
        r.suspLineStart = FromBt(wheel.m_raycastInfo.m_hardPointWS);
        r.suspLineDir = FromBt(wheel.m_raycastInfo.m_wheelDirectionWS);
        r.suspLineLength = wheel.m_suspensionRestLength1 + wheel.m_wheelsRadius;
        r.isInAir = !c.grounded;
        r.tireContactActor = c.grounded ? c.ray->block.actor : nullptr;
        r.tireContactShape = c.grounded ? c.ray->block.shape : nullptr;
        r.tireSurfaceMaterial = nullptr;
        r.tireSurfaceType = c.grounded ? 0 : 0xFFFFFFFFu;
        r.tireContactPoint = c.grounded ? FromBt(c.point) : PxVec3();
        r.tireContactNormal = c.grounded ? FromBt(c.normal) : PxVec3();
        r.tireFriction = c.grounded ? pairs.getTypePairFriction(0, s.tire.mType) : 0;
        // An airborne wheel hangs at the bottom of its travel, which agrees with the transform
        // Bullet gives it.
        r.suspJounce = c.grounded ? c.jounce : -s.suspension.mMaxDroop;
        r.suspSpringForce = c.grounded ? c.load : 0;
        r.tireLongitudinalDir = FromBt(c.longDir);
        r.tireLateralDir = FromBt(c.latDir);
        r.longitudinalSlip = c.grounded ? c.longSlip : 0;
        r.lateralSlip = c.grounded ? c.latSlip : 0;
        r.steerAngle = state.steer;
        // Relative to the actor rather than the centre of mass, so that it can be used as a
        // shape's local pose on that actor.
        const btTransform local = actor->core.ActorTransform().inverse() * wheel.m_worldTransform;
        r.localPose = FromBt(local);
    }
}
} // namespace kit

// Every vehicle keeps all it needs in its own block: the library has nothing of its own to start or stop.
bool PxInitVehicleSDK(PxPhysics&, PxSerializationRegistry*)
{
    return true;
}

void PxCloseVehicleSDK(PxSerializationRegistry*) {}

// ---- wheels simulation data

PxVehicleWheelsSimData* PxVehicleWheelsSimData::allocate(PxU32 nbWheels)
{
    // Memory comes from the kit's allocator and the object is constructed in place, so it has to
    // be given back through free and not delete.
    void* memory = kit::Allocator().allocate(sizeof(PxVehicleWheelsSimData), "PxVehicleWheelsSimData", __FILE__,
                                             __LINE__);
    if (memory == nullptr)
        return nullptr;
    PxVehicleWheelsSimData* data = new (memory) PxVehicleWheelsSimData();
    kit::Vehicle::InitSimData(*data, nbWheels);
    return data;
}

void PxVehicleWheelsSimData::free()
{
    // The wheel array goes first, while the object still holds its pointer and count. The object
    // no longer exists once this returns.
    kit::Vehicle::FreeSimData(*this);
    this->~PxVehicleWheelsSimData();
    kit::Allocator().deallocate(this);
}

// The range test shared by the wheel accessors. It reports the error itself, so a caller only has
// to skip its work or fall back.
bool PxVehicleWheelsSimData::Check(PxU32 wheel, const char* operation) const
{
    if (wheel < m_Count)
        return true;
    kit::ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, operation);
    return false;
}

// Each use defines one setter that changes nothing for a wheel out of range. The name is spliced
// into the error text when the macro expands.
#define PX_WHEEL_SETTER(name, field, type)                                                                             \
    void PxVehicleWheelsSimData::name(PxU32 wheel, type value)                                                         \
    {                                                                                                                  \
        if (Check(wheel, "PxVehicleWheelsSimData::" #name ": wheel out of range."))                                    \
            m_Wheels[wheel].field = value;                                                                             \
    }

PX_WHEEL_SETTER(setSuspensionData, suspension, const PxVehicleSuspensionData&)
PX_WHEEL_SETTER(setWheelData, wheel, const PxVehicleWheelData&)
PX_WHEEL_SETTER(setTireData, tire, const PxVehicleTireData&)
PX_WHEEL_SETTER(setSuspTravelDirection, travel, const PxVec3&)
PX_WHEEL_SETTER(setSuspForceAppPointOffset, suspensionPoint, const PxVec3&)
PX_WHEEL_SETTER(setTireForceAppPointOffset, tirePoint, const PxVec3&)
PX_WHEEL_SETTER(setWheelCentreOffset, centre, const PxVec3&)
PX_WHEEL_SETTER(setWheelShapeMapping, shapeMapping, PxI32)
PX_WHEEL_SETTER(setSceneQueryFilterData, filter, const PxFilterData&)
#undef PX_WHEEL_SETTER

// Out-of-range reads answer the first wheel's settings (every vehicle has one).
const PxVehicleSuspensionData& PxVehicleWheelsSimData::getSuspensionData(PxU32 wheel) const
{
    return m_Wheels[Check(wheel, "PxVehicleWheelsSimData::getSuspensionData: wheel out of range.") ? wheel : 0]
        .suspension;
}
const PxVehicleWheelData& PxVehicleWheelsSimData::getWheelData(PxU32 wheel) const
{
    return m_Wheels[Check(wheel, "PxVehicleWheelsSimData::getWheelData: wheel out of range.") ? wheel : 0].wheel;
}
const PxVehicleTireData& PxVehicleWheelsSimData::getTireData(PxU32 wheel) const
{
    return m_Wheels[Check(wheel, "PxVehicleWheelsSimData::getTireData: wheel out of range.") ? wheel : 0].tire;
}
const PxVec3& PxVehicleWheelsSimData::getSuspTravelDirection(PxU32 wheel) const
{
    return m_Wheels[Check(wheel, "PxVehicleWheelsSimData::getSuspTravelDirection: wheel out of range.") ? wheel : 0]
        .travel;
}
const PxVec3& PxVehicleWheelsSimData::getSuspForceAppPointOffset(PxU32 wheel) const
{
    return m_Wheels[Check(wheel, "PxVehicleWheelsSimData::getSuspForceAppPointOffset: wheel out of range.") ? wheel
                                                                                                            : 0]
        .suspensionPoint;
}
const PxVec3& PxVehicleWheelsSimData::getTireForceAppPointOffset(PxU32 wheel) const
{
    return m_Wheels[Check(wheel, "PxVehicleWheelsSimData::getTireForceAppPointOffset: wheel out of range.") ? wheel
                                                                                                            : 0]
        .tirePoint;
}
const PxVec3& PxVehicleWheelsSimData::getWheelCentreOffset(PxU32 wheel) const
{
    return m_Wheels[Check(wheel, "PxVehicleWheelsSimData::getWheelCentreOffset: wheel out of range.") ? wheel : 0]
        .centre;
}
PxI32 PxVehicleWheelsSimData::getWheelShapeMapping(PxU32 wheel) const
{
    return Check(wheel, "PxVehicleWheelsSimData::getWheelShapeMapping: wheel out of range.")
               ? m_Wheels[wheel].shapeMapping
               : -1;
}
const PxFilterData& PxVehicleWheelsSimData::getSceneQueryFilterData(PxU32 wheel) const
{
    return m_Wheels[Check(wheel, "PxVehicleWheelsSimData::getSceneQueryFilterData: wheel out of range.") ? wheel : 0]
        .filter;
}

void PxVehicleWheelsSimData::enableWheel(PxU32 wheel)
{
    if (Check(wheel, "PxVehicleWheelsSimData::enableWheel: wheel out of range."))
        m_Wheels[wheel].disabled = false;
}

void PxVehicleWheelsSimData::disableWheel(PxU32 wheel)
{
    if (Check(wheel, "PxVehicleWheelsSimData::disableWheel: wheel out of range."))
        m_Wheels[wheel].disabled = true;
}

bool PxVehicleWheelsSimData::getIsWheelDisabled(PxU32 wheel) const
{
    // A wheel out of range counts as disabled, besides being reported. The order matters: the
    // record is read only once the check has passed.
    return !Check(wheel, "PxVehicleWheelsSimData::getIsWheelDisabled: wheel out of range.") ||
           m_Wheels[wheel].disabled;
}

void PxVehicleWheelsSimData::setSubStepCount(PxReal threshold, PxU32 low, PxU32 high)
{
    // Below the threshold speed the first count applies, otherwise the second. A count of zero is
    // raised to 1, since the step is divided by it.
    m_SubStepThreshold = threshold;
    m_LowSubSteps = std::max<PxU32>(1, low);
    m_HighSubSteps = std::max<PxU32>(1, high);
}

void PxVehicleWheelsSimData::setMinLongSlipDenominator(PxReal denominator)
{
    // A zero, negative, infinite or NaN value is ignored and the former one stays.
    if (denominator > 0 && std::isfinite(denominator))
        m_MinLongSlipDenominator = denominator;
}

void PxVehicleWheelsSimData::copy(const PxVehicleWheelsSimData& source, PxU32 sourceWheel, PxU32 targetWheel)
{
    // Copies the whole record, including the enabled state and the shape mapping, so a disabled
    // source also disables the target.
    if (source.Check(sourceWheel, "PxVehicleWheelsSimData::copy: source wheel out of range.") &&
        Check(targetWheel, "PxVehicleWheelsSimData::copy: target wheel out of range."))
        m_Wheels[targetWheel] = source.m_Wheels[sourceWheel];
}

// ---- wheels dynamic data

bool PxVehicleWheelsDynData::Check(PxU32 wheel, const char* operation) const
{
    if (wheel < m_Count)
        return true;
    kit::ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, operation);
    return false;
}

void PxVehicleWheelsDynData::setUserData(PxU32 wheel, void* data)
{
    if (Check(wheel, "PxVehicleWheelsDynData::setUserData: wheel out of range."))
        m_Wheels[wheel].userData = data;
}

void* PxVehicleWheelsDynData::getUserData(PxU32 wheel) const
{
    // The getters of the dynamic data answer null or zero for a wheel out of range without
    // reporting it, unlike the setters.
    return wheel < m_Count ? m_Wheels[wheel].userData : nullptr;
}

void PxVehicleWheelsDynData::setTireForceShaderData(PxU32 wheel, const void* data)
{
    if (Check(wheel, "PxVehicleWheelsDynData::setTireForceShaderData: wheel out of range."))
        m_Wheels[wheel].tireData = data;
}

const void* PxVehicleWheelsDynData::getTireForceShaderData(PxU32 wheel) const
{
    return wheel < m_Count ? m_Wheels[wheel].tireData : nullptr;
}

void PxVehicleWheelsDynData::setWheelRotationSpeed(PxU32 wheel, PxReal speed)
{
    // A non-finite speed is stored as zero rather than refused, so the former spin does not
    // survive a bad call.
    if (Check(wheel, "PxVehicleWheelsDynData::setWheelRotationSpeed: wheel out of range."))
        m_Wheels[wheel].speed = std::isfinite(speed) ? speed : 0;
}

PxReal PxVehicleWheelsDynData::getWheelRotationSpeed(PxU32 wheel) const
{
    return wheel < m_Count ? m_Wheels[wheel].speed : 0;
}

void PxVehicleWheelsDynData::setWheelRotationAngle(PxU32 wheel, PxReal angle)
{
    if (Check(wheel, "PxVehicleWheelsDynData::setWheelRotationAngle: wheel out of range."))
        m_Wheels[wheel].angle = std::isfinite(angle) ? angle : 0;
}

PxReal PxVehicleWheelsDynData::getWheelRotationAngle(PxU32 wheel) const
{
    return wheel < m_Count ? m_Wheels[wheel].angle : 0;
}

void PxVehicleWheelsDynData::setToRestState()
{
    // Clears motion and inputs; the user data and tyre data pointers stay attached.
    for (PxU32 i = 0; i < m_Count; ++i)
    {
        m_Wheels[i].speed = m_Wheels[i].angle = 0;
        m_Wheels[i].drive = m_Wheels[i].brake = m_Wheels[i].steer = 0;
    }
}

// ---- no-drive vehicle

PxVehicleNoDrive* PxVehicleNoDrive::allocate(PxU32 nbWheels)
{
    // The upper limit protects the fixed contact array in Update. At least one wheel is needed
    // because the settings getters fall back to wheel 0.
    if (nbWheels == 0 || nbWheels > PX_MAX_NB_WHEELS)
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxVehicleNoDrive::allocate: a vehicle has 1 to 20 wheels.");
        return nullptr;
    }
    return kit::Vehicle::Allocate(nbWheels);
}

void PxVehicleNoDrive::free()
{
    // Releases the block that contains this object, so the pointer is dead afterwards.
    kit::Vehicle::Free(this);
}

void PxVehicleNoDrive::setup(PxPhysics*, PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheelsData)
{
    // On failure the vehicle keeps whatever actor and settings it had before.
    if (actor == nullptr)
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "PxVehicleNoDrive::setup: no actor.");
        return;
    }
    kit::Vehicle::Setup(*this, static_cast<kit::RigidDynamic&>(*actor), wheelsData);
}

void PxVehicleNoDrive::setToRestState()
{
    // Concerns the wheels only; the actor's own velocities are not touched.
    mWheelsDynData.setToRestState();
}

void PxVehicleNoDrive::setDriveTorque(PxU32 wheel, PxReal torque)
{
    // The torque and steer setters ignore a bad wheel or a non-finite value without an error. A
    // set value acts in every later update until it is replaced, as Update does not clear it.
    if (wheel < getNbWheels() && std::isfinite(torque))
        kit::Vehicle::State(mWheelsDynData, wheel).drive = torque;
}

void PxVehicleNoDrive::setBrakeTorque(PxU32 wheel, PxReal torque)
{
    if (wheel < getNbWheels() && std::isfinite(torque))
        kit::Vehicle::State(mWheelsDynData, wheel).brake = torque;
}

void PxVehicleNoDrive::setSteerAngle(PxU32 wheel, PxReal angle)
{
    // The angle goes into Bullet's wheel record for the transform and is returned in the query
    // results.
    if (wheel < getNbWheels() && std::isfinite(angle))
        kit::Vehicle::State(mWheelsDynData, wheel).steer = angle;
}

PxReal PxVehicleNoDrive::getDriveTorque(PxU32 wheel) const
{
    return wheel < getNbWheels() ? kit::Vehicle::State(mWheelsDynData, wheel).drive : 0;
}

PxReal PxVehicleNoDrive::getBrakeTorque(PxU32 wheel) const
{
    return wheel < getNbWheels() ? kit::Vehicle::State(mWheelsDynData, wheel).brake : 0;
}

PxReal PxVehicleNoDrive::getSteerAngle(PxU32 wheel) const
{
    return wheel < getNbWheels() ? kit::Vehicle::State(mWheelsDynData, wheel).steer : 0;
}

// ---- friction pairs

PxVehicleDrivableSurfaceToTireFrictionPairs*
PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(PxU32 maxNbTireTypes, PxU32 maxNbSurfaceTypes)
{
    // The limit of 256 each keeps the table at 65536 entries or fewer, so the products below
    // cannot overflow.
    if (maxNbTireTypes == 0 || maxNbSurfaceTypes == 0 || maxNbTireTypes > 256 || maxNbSurfaceTypes > 256)
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxVehicleDrivableSurfaceToTireFrictionPairs::allocate: 1 to 256 types of each.");
        return nullptr;
    }
    void* memory = kit::Allocator().allocate(sizeof(PxVehicleDrivableSurfaceToTireFrictionPairs), "friction pairs",
                                             __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    auto* pairs = new (memory) PxVehicleDrivableSurfaceToTireFrictionPairs();
    pairs->m_MaxTireTypes = maxNbTireTypes;
    pairs->m_MaxSurfaceTypes = maxNbSurfaceTypes;
    // One row per surface type, one column per tyre type. All arrays are sized for the maximum, so
    // setup never needs to allocate.
    pairs->m_Friction = kit::NewArray<PxReal>(maxNbTireTypes * maxNbSurfaceTypes);
    pairs->m_Materials = kit::NewArray<const PxMaterial*>(maxNbSurfaceTypes);
    pairs->m_Types = kit::NewArray<PxVehicleDrivableSurfaceType>(maxNbSurfaceTypes);
    // NewArray leaves zeros, which would mean no grip at all; a pair nobody sets gets a friction
    // of 1 instead.
    for (PxU32 i = 0; i < maxNbTireTypes * maxNbSurfaceTypes; ++i)
        pairs->m_Friction[i] = 1.0f;
    return pairs;
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::setup(PxU32 nbTireTypes, PxU32 nbSurfaceTypes,
                                                        const PxMaterial** materials,
                                                        const PxVehicleDrivableSurfaceType* types)
{
    if (nbTireTypes > m_MaxTireTypes || nbSurfaceTypes > m_MaxSurfaceTypes)
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxVehicleDrivableSurfaceToTireFrictionPairs::setup: more types than allocated.");
        return;
    }
    // These are the counts in use. The table's row length remains the allocated maximum, so
    // frictions set before this call keep their place.
    m_TireTypes = nbTireTypes;
    m_SurfaceTypes = nbSurfaceTypes;
    for (PxU32 i = 0; i < nbSurfaceTypes; ++i)
    {
        // Material pointers are stored as given, without taking ownership. A null entry matches no
        // material, and a missing type list makes every surface type 0.
        m_Materials[i] = materials != nullptr ? materials[i] : nullptr;
        m_Types[i] = types != nullptr ? types[i] : 0;
    }
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::release()
{
    // The sizes must be the allocated maxima, not the counts in use, to match the NewArray calls.
    kit::DeleteArray(m_Friction, m_MaxTireTypes * m_MaxSurfaceTypes);
    kit::DeleteArray(m_Materials, m_MaxSurfaceTypes);
    kit::DeleteArray(m_Types, m_MaxSurfaceTypes);
    this->~PxVehicleDrivableSurfaceToTireFrictionPairs();
    kit::Allocator().deallocate(this);
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::setTypePairFriction(PxU32 surfaceType, PxU32 tireType,
                                                                      PxReal friction)
{
    // With room for 4 tyre types, surface 2 and tyre 1 land at index 9. A pair outside the table,
    // or a friction that is not finite, is ignored.
    if (surfaceType < m_MaxSurfaceTypes && tireType < m_MaxTireTypes && std::isfinite(friction))
        m_Friction[surfaceType * m_MaxTireTypes + tireType] = friction;
}

PxReal PxVehicleDrivableSurfaceToTireFrictionPairs::getTypePairFriction(PxU32 surfaceType, PxU32 tireType) const
{
    // The same friction an unset pair has.
    if (surfaceType >= m_MaxSurfaceTypes || tireType >= m_MaxTireTypes)
        return 1.0f;
    return m_Friction[surfaceType * m_MaxTireTypes + tireType];
}

PxU32 PxVehicleDrivableSurfaceToTireFrictionPairs::getSurfaceType(const PxMaterial* material) const
{
    // The first matching entry wins if a material is listed twice. An unknown or null material
    // gives 0, which a caller cannot tell apart from a listed type 0.
    for (PxU32 i = 0; i < m_SurfaceTypes; ++i)
        if (m_Materials[i] == material && material != nullptr)
            return m_Types[i];
    return 0;
}

// ---- sprung masses

void PxVehicleComputeSprungMasses(PxU32 count, const PxVec3* points, const PxVec3& centre, PxReal totalMass,
                                  PxU32 gravityDirection, PxReal* masses)
{
    // Shares a total mass among the points so that they carry it with its centre in the right
    // place. Only the plane across gravity matters; height along gravity is ignored. With nothing
    // to work on, the masses are left untouched.
    if (count == 0 || points == nullptr || masses == nullptr)
        return;
    // The two axes across gravity.
    const int a = gravityDirection == 0 ? 1 : 0;
    // Gravity along x picks y and z, along y picks x and z, and along z picks x and y.
    const int b = gravityDirection == 2 ? 1 : 2;
    auto coordinate = [&](const PxVec3& v, int axis) { return double(axis == 0 ? v.x : axis == 1 ? v.y : v.z); };
    const double cx = coordinate(centre, a), cz = coordinate(centre, b);
    // The least-norm masses with sum M and moments M c: m = A^T (A A^T)^-1 (M, M cx, M cz), A the rows 1, x, z.
    double g[3][3] = {};
    // Builds the 3x3 matrix A A^T. Four wheels at x ±0.8 and z ±1.5 give the diagonal 4, 2.56, 9.
    // For a mass of 1500 centred at z 0.3, the masses come out as 375 + 50 z: 450 for each front
    // wheel and 300 for each rear one.
    for (PxU32 i = 0; i < count; ++i)
    {
        const double row[3] = {1.0, coordinate(points[i], a), coordinate(points[i], b)};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                g[r][c] += row[r] * row[c];
    }
    const double rhs[3] = {double(totalMass), double(totalMass) * cx, double(totalMass) * cz};
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                       g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    // The determinant grows with the cube of the entries, so it is compared with the cube of the
    // largest. That makes the test for points on one line a relative one.
    double scale = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            scale = std::max(scale, std::fabs(g[r][c]));
    if (count >= 3 && std::fabs(det) > 1e-9 * scale * scale * scale)
    {
        // The inverse from cofactors over the determinant, which the test above has kept away from
        // zero.
        double inverse[3][3];
        inverse[0][0] = (g[1][1] * g[2][2] - g[1][2] * g[2][1]) / det;
        inverse[0][1] = (g[0][2] * g[2][1] - g[0][1] * g[2][2]) / det;
        inverse[0][2] = (g[0][1] * g[1][2] - g[0][2] * g[1][1]) / det;
        inverse[1][0] = (g[1][2] * g[2][0] - g[1][0] * g[2][2]) / det;
        inverse[1][1] = (g[0][0] * g[2][2] - g[0][2] * g[2][0]) / det;
        inverse[1][2] = (g[0][2] * g[1][0] - g[0][0] * g[1][2]) / det;
        inverse[2][0] = (g[1][0] * g[2][1] - g[1][1] * g[2][0]) / det;
        inverse[2][1] = (g[0][1] * g[2][0] - g[0][0] * g[2][1]) / det;
        inverse[2][2] = (g[0][0] * g[1][1] - g[0][1] * g[1][0]) / det;
        double y[3];
        for (int r = 0; r < 3; ++r)
            y[r] = inverse[r][0] * rhs[0] + inverse[r][1] * rhs[1] + inverse[r][2] * rhs[2];
        for (PxU32 i = 0; i < count; ++i)
            masses[i] = PxReal(y[0] + y[1] * coordinate(points[i], a) + y[2] * coordinate(points[i], b));
        return;
    }
    // Points on one line (or one point): balance along the line through them.
    double mx = 0, mz = 0;
    for (PxU32 i = 0; i < count; ++i)
    {
        mx += coordinate(points[i], a);
        mz += coordinate(points[i], b);
    }
    mx /= count;
    mz /= count;
    double dx = 0, dz = 0;
    // The point farthest from the mean sets the line's direction. Taking just the first two points
    // would fail if they coincided.
    for (PxU32 i = 0; i < count; ++i)
    {
        const double px = coordinate(points[i], a) - mx, pz = coordinate(points[i], b) - mz;
        if (px * px + pz * pz > dx * dx + dz * dz)
        {
            dx = px;
            dz = pz;
        }
    }
    const double length = std::sqrt(dx * dx + dz * dz);
    // With no line to balance along, every point gets an equal share.
    if (count == 1 || length < 1e-9)
    {
        for (PxU32 i = 0; i < count; ++i)
            masses[i] = totalMass / PxReal(count);
        return;
    }
    dx /= length;
    dz /= length;
    double s0 = 0, s1 = 0, s2 = 0;
    for (PxU32 i = 0; i < count; ++i)
    {
        // The point's signed position along the line, measured from the mean.
        const double t = (coordinate(points[i], a) - mx) * dx + (coordinate(points[i], b) - mz) * dz;
        s0 += 1;
        s1 += t;
        s2 += t * t;
    }
    // Only the centre's position along the line can be balanced; any offset to the side of it is
    // dropped.
    const double tc = (cx - mx) * dx + (cz - mz) * dz;
    // Not zero here, because the points are spread along the line. For points at -1 and 1, a mass
    // of 1000 and the centre at 0.2, it is 4, and y0 = 500 and y1 = 100 give masses of 400 and
    // 600.
    const double d2 = s0 * s2 - s1 * s1;
    const double y0 = (s2 * totalMass - s1 * totalMass * tc) / d2;
    const double y1 = (s0 * totalMass * tc - s1 * totalMass) / d2;
    for (PxU32 i = 0; i < count; ++i)
    {
        const double t = (coordinate(points[i], a) - mx) * dx + (coordinate(points[i], b) - mz) * dz;
        masses[i] = PxReal(y0 + y1 * t);
    }
}

// ---- raycasts and update

void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, PxU32 nbVehicles, PxVehicleWheels** vehicles,
                                 PxU32 nbSceneQueryResults, PxRaycastQueryResult* sceneQueryResults,
                                 const bool* vehiclesToRaycast)
{
    // Queues one ray per enabled wheel of the chosen vehicles, runs the batch and leaves each
    // vehicle a view of its own answers for the next PxVehicleUpdates.
    if (batchQuery == nullptr || vehicles == nullptr || sceneQueryResults == nullptr)
        return;
    // Runs on through all vehicles, so two of them with 4 and 3 enabled wheels take results 0 to 3
    // and 4 to 6.
    PxU32 cursor = 0;
    bool overflow = false;
    for (PxU32 v = 0; v < nbVehicles; ++v)
    {
        PxVehicleWheels* vehicle = vehicles[v];
        kit::Vehicle* kitVehicle = vehicle != nullptr ? kit::Vehicle::Of(*vehicle) : nullptr;
        if (kitVehicle == nullptr)
            continue;
        // Dropped before the skip below, so a vehicle left out this time cannot use old answers;
        // its wheels count as airborne in the next update.
        kitVehicle->SetRays(nullptr, 0);
        if (vehiclesToRaycast != nullptr && !vehiclesToRaycast[v])
            continue;
        const PxVehicleWheelsSimData& data = vehicle->mWheelsSimData;
        // The ray's start, direction and length are read from Bullet's records, which hold only
        // placeholders until this has run.
        kitVehicle->SyncWheels(data, kitVehicle->actor->core.massPose);
        const PxU32 first = cursor;
        for (PxU32 i = 0; i < data.getNbWheels(); ++i)
        {
            if (data.getIsWheelDisabled(i))
                continue;
            // When the array is full the remaining wheels get no ray and stay in the air. The
            // error is reported once, after all vehicles.
            if (cursor >= nbSceneQueryResults)
            {
                overflow = true;
                break;
            }
            btWheelInfo& wheel = kitVehicle->m_wheelInfo[int(i)];
            // Places the suspension's start and direction in the world from the body's current
            // transform; the raycast below reads both.
            kitVehicle->updateWheelTransformsWS(wheel, false);
            const PxReal length = wheel.m_suspensionRestLength1 + wheel.m_wheelsRadius;
            const PxQueryFilterData filter(data.getSceneQueryFilterData(i),
                                           PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::eDYNAMIC |
                                               PxQueryFlag::ePREFILTER);
            // No room is asked for touching hits, so the blocking hit is the answer, and that is
            // the one castRay reads.
            batchQuery->raycast(kit::FromBt(wheel.m_raycastInfo.m_hardPointWS),
                                kit::FromBt(wheel.m_raycastInfo.m_wheelDirectionWS), length, 0,
                                PxHitFlags(PxHitFlag::eDEFAULT), filter, vehicle);
            ++cursor;
        }
        // The view is set before the rays have been answered; its contents become valid only when
        // this function returns.
        kitVehicle->SetRays(sceneQueryResults + first, cursor - first);
    }
    if (overflow)
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                         "PxVehicleSuspensionRaycasts: the results cannot hold a ray per enabled wheel.");
    batchQuery->execute();
    // The rays were answered into the batch's own buffer.
    const PxRaycastQueryResult* answered = batchQuery->getUserMemory().userRaycastResultBuffer;
    // Copies from the start of the batch's buffer, which matches the cursor only if these rays are
    // the batch's first. Nothing is copied when the caller passed that same buffer.
    if (answered != nullptr && answered != sceneQueryResults)
        std::copy(answered, answered + cursor, sceneQueryResults);
}

void PxVehicleUpdates(PxReal timestep, const PxVec3& gravity,
                      const PxVehicleDrivableSurfaceToTireFrictionPairs& frictionPairs, PxU32 nbVehicles,
                      PxVehicleWheels** vehicles, PxVehicleWheelQueryResult* results, PxVehicleConcurrentUpdateData*)
{
    if (vehicles == nullptr)
        return;
    for (PxU32 v = 0; v < nbVehicles; ++v)
    {
        PxVehicleWheels* vehicle = vehicles[v];
        kit::Vehicle* kitVehicle = vehicle != nullptr ? kit::Vehicle::Of(*vehicle) : nullptr;
        // A vehicle that is null or not yet set up is skipped, and its entry in the results is
        // left as it was.
        if (kitVehicle == nullptr)
            continue;
        // Results are matched to vehicles by index, so the array needs an entry for each vehicle,
        // including the skipped ones.
        PxWheelQueryResult* wheelResults = results != nullptr ? results[v].wheelQueryResults : nullptr;
        const PxU32 resultCount = results != nullptr ? results[v].nbWheelQueryResults : 0;
        // The cast requires every vehicle passed in to be a PxVehicleNoDrive.
        kitVehicle->Update(static_cast<PxVehicleNoDrive&>(*vehicle), timestep, gravity, frictionPairs, wheelResults,
                           resultCount);
        // Rays answer one update only.
        kitVehicle->SetRays(nullptr, 0);
    }
}

} // namespace physx
