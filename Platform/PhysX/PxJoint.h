#pragma once
// The kit's joints: each ties two actors (null for the world) through a local frame on each side, and its
// constraint measures the force it applied in the last step. A joint acts in the scene of its actors while
// they share one; it breaks when that force or its torque exceeds the break limits, and a reporting joint is
// then named in the scene's constraint-break report.

#include "PhysX/PxPhysics.h"

namespace physx
{
struct PxConstraintFlag
{
    enum Enum
    {
        eBROKEN = 1,
        ePROJECT_TO_ACTOR0 = 2,
        ePROJECT_TO_ACTOR1 = 4,
        ePROJECTION = 6,
        eCOLLISION_ENABLED = 8,
        eREPORTING = 16,
        eVISUALIZATION = 32,
        // Off by default: the solver makes a joint's equality rows independent of each other in the bodies'
        // masses before it solves them, so that one pass holds them together. Set, they are solved as given.
        eDISABLE_PREPROCESSING = 256
    };
};
typedef PxFlags<PxConstraintFlag::Enum, PxU16> PxConstraintFlags;

struct PxJointActorIndex
{
    enum Enum
    {
        eACTOR0 = 0,
        eACTOR1 = 1
    };
};

struct PxJointConcreteType
{
    enum Enum
    {
        eSPHERICAL = 256,
        eREVOLUTE = 257,
        ePRISMATIC = 258,
        eFIXED = 259,
        eDISTANCE = 260,
        eD6 = 261
    };
};

class PxConstraint
{
public:
    virtual ~PxConstraint() {}
    // The force and torque the joint applied to actor 0 in the last step, in world axes; the torque is taken
    // about the joint's point.
    virtual void getForce(PxVec3& linear, PxVec3& angular) const = 0;
    virtual PxConstraintFlags getFlags() const = 0;
    // A row whose response (the rate a unit impulse along it gives the two actors) is below the threshold is
    // left out of the solve; 0 keeps every row that moves anything.
    virtual void setMinResponseThreshold(PxReal threshold) = 0;
    virtual PxReal getMinResponseThreshold() const = 0;
};

class PxJoint
{
public:
    virtual ~PxJoint() {}
    virtual void release() = 0;
    virtual PxU32 getConcreteType() const = 0;
    // A released actor leaves its side to the world.
    virtual void setActors(PxRigidActor* actor0, PxRigidActor* actor1) = 0;
    virtual void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const = 0;
    // The joint frame in the actor's frame; in world space for a side without actor.
    virtual void setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& pose) = 0;
    virtual PxTransform getLocalPose(PxJointActorIndex::Enum actor) const = 0;
    virtual void setBreakForce(PxReal force, PxReal torque) = 0;
    virtual void getBreakForce(PxReal& force, PxReal& torque) const = 0;
    virtual void setConstraintFlag(PxConstraintFlag::Enum flag, bool value) = 0;
    virtual PxConstraintFlags getConstraintFlags() const = 0;
    // The solver scales the side's inverse mass and inverse inertia by these in the joint's rows.
    virtual void setInvMassScale0(PxReal scale) = 0;
    virtual PxReal getInvMassScale0() const = 0;
    virtual void setInvInertiaScale0(PxReal scale) = 0;
    virtual PxReal getInvInertiaScale0() const = 0;
    virtual void setInvMassScale1(PxReal scale) = 0;
    virtual PxReal getInvMassScale1() const = 0;
    virtual void setInvInertiaScale1(PxReal scale) = 0;
    virtual PxReal getInvInertiaScale1() const = 0;
    virtual PxConstraint* getConstraint() const = 0;
    void* userData = nullptr;
};

class PxFixedJoint : public PxJoint
{
};

// What every limit shares.
struct PxJointLimitParameters
{
    // Share of the approach speed kept as a bounce, and the approach speed below which none is kept.
    PxReal restitution = 0;
    PxReal bounceThreshold = 0;
    // Zero stiffness makes the limit hard; otherwise it pulls back as a spring once passed.
    PxReal stiffness = 0;
    PxReal damping = 0;
    // A hard limit acts once the joint is within this distance of it (radians or world units); farther off,
    // a fast joint may pass it within a step and is pulled back in the next. Negative: it acts from anywhere.
    PxReal contactDistance = -1.0f;
};

// An angular range about the joint's x axis, in radians.
struct PxJointAngularLimitPair : PxJointLimitParameters
{
    PxJointAngularLimitPair() = default;
    PxJointAngularLimitPair(PxReal lowerLimit, PxReal upperLimit, PxReal contact = -1.0f)
        : upper(upperLimit), lower(lowerLimit)
    {
        contactDistance = contact;
    }
    PxReal upper = 0;
    PxReal lower = 0;
};

// How far frame 1's origin may go from frame 0's along each limited linear axis, either way.
struct PxJointLinearLimit : PxJointLimitParameters
{
    PxJointLinearLimit() = default;
    explicit PxJointLinearLimit(PxReal extent, PxReal contact = -1.0f) : value(extent) { contactDistance = contact; }
    PxReal value = 3.4028235e38f;
};

// An elliptic cone about the joint's x axis: the largest swings about y and about z, in radians.
struct PxJointLimitCone : PxJointLimitParameters
{
    PxJointLimitCone() = default;
    PxJointLimitCone(PxReal y, PxReal z, PxReal contact = -1.0f) : yAngle(y), zAngle(z) { contactDistance = contact; }
    PxReal yAngle = 1.5707964f;
    PxReal zAngle = 1.5707964f;
};

struct PxRevoluteJointFlag
{
    enum Enum
    {
        eLIMIT_ENABLED = 1,
        eDRIVE_ENABLED = 2,
        eDRIVE_FREESPIN = 4
    };
};
typedef PxFlags<PxRevoluteJointFlag::Enum, PxU16> PxRevoluteJointFlags;

// Turns about the x axis of its frames only; the angle is that of frame 1 against frame 0 about that axis.
class PxRevoluteJoint : public PxJoint
{
public:
    virtual PxReal getAngle() const = 0;
    virtual PxReal getVelocity() const = 0;
    virtual void setLimit(const PxJointAngularLimitPair& limit) = 0;
    virtual PxJointAngularLimitPair getLimit() const = 0;
    // The angle's speed the drive aims at, with at most the force limit.
    virtual void setDriveVelocity(PxReal velocity) = 0;
    virtual PxReal getDriveVelocity() const = 0;
    virtual void setDriveForceLimit(PxReal limit) = 0;
    virtual PxReal getDriveForceLimit() const = 0;
    virtual void setRevoluteJointFlag(PxRevoluteJointFlag::Enum flag, bool value) = 0;
    virtual PxRevoluteJointFlags getRevoluteJointFlags() const = 0;
};

struct PxD6Axis
{
    enum Enum
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eTWIST = 3,
        eSWING1 = 4,
        eSWING2 = 5
    };
};

struct PxD6Motion
{
    enum Enum
    {
        eLOCKED = 0,
        eLIMITED = 1,
        eFREE = 2
    };
};

struct PxD6Drive
{
    enum Enum
    {
        eX = 0,
        eY = 1,
        eZ = 2,
        eSWING = 3,
        eTWIST = 4,
        eSLERP = 5
    };
};

struct PxD6JointDriveFlag
{
    enum Enum
    {
        eACCELERATION = 1
    };
};
typedef PxFlags<PxD6JointDriveFlag::Enum, PxU32> PxD6JointDriveFlags;

struct PxD6JointDrive
{
    PxD6JointDrive() = default;
    PxD6JointDrive(PxReal driveStiffness, PxReal driveDamping, PxReal driveForceLimit, bool isAcceleration = false)
        : stiffness(driveStiffness), damping(driveDamping), forceLimit(driveForceLimit)
    {
        if (isAcceleration)
            flags = PxD6JointDriveFlag::eACCELERATION;
    }
    PxReal stiffness = 0;
    PxReal damping = 0;
    PxReal forceLimit = 3.4028235e38f;
    PxD6JointDriveFlags flags;
};

// Six motions, each locked, limited or free, in the joint's frames: the linear ones along x, y and z, the twist
// about x and the two swings about y and z. Frame 1's rotation in frame 0 is read as a swing after a twist; the
// swings are limited together by the cone, each linear axis by the linear limit. The drives pull towards the
// drive pose and velocity, given in frame 0, as springs with a force limit. With projection on, a body that
// drifted further from its joint than the tolerances after a step is moved back to them.
class PxD6Joint : public PxJoint
{
public:
    virtual void setMotion(PxD6Axis::Enum axis, PxD6Motion::Enum motion) = 0;
    virtual PxD6Motion::Enum getMotion(PxD6Axis::Enum axis) const = 0;
    virtual PxReal getTwist() const = 0;
    // The swing's rotation vector's parts about y and about z.
    virtual PxReal getSwingYAngle() const = 0;
    virtual PxReal getSwingZAngle() const = 0;
    virtual void setLinearLimit(const PxJointLinearLimit& limit) = 0;
    virtual PxJointLinearLimit getLinearLimit() const = 0;
    virtual void setTwistLimit(const PxJointAngularLimitPair& limit) = 0;
    virtual PxJointAngularLimitPair getTwistLimit() const = 0;
    virtual void setSwingLimit(const PxJointLimitCone& limit) = 0;
    virtual PxJointLimitCone getSwingLimit() const = 0;
    virtual void setDrive(PxD6Drive::Enum index, const PxD6JointDrive& drive) = 0;
    virtual PxD6JointDrive getDrive(PxD6Drive::Enum index) const = 0;
    virtual void setDrivePosition(const PxTransform& pose) = 0;
    virtual PxTransform getDrivePosition() const = 0;
    virtual void setDriveVelocity(const PxVec3& linear, const PxVec3& angular) = 0;
    virtual void getDriveVelocity(PxVec3& linear, PxVec3& angular) const = 0;
    virtual void setProjectionLinearTolerance(PxReal tolerance) = 0;
    virtual PxReal getProjectionLinearTolerance() const = 0;
    virtual void setProjectionAngularTolerance(PxReal tolerance) = 0;
    virtual PxReal getProjectionAngularTolerance() const = 0;
};

struct PxDistanceJointFlag
{
    enum Enum
    {
        eMAX_DISTANCE_ENABLED = 2,
        eMIN_DISTANCE_ENABLED = 4,
        eSPRING_ENABLED = 8
    };
};
typedef PxFlags<PxDistanceJointFlag::Enum, PxU16> PxDistanceJointFlags;

// Keeps the distance between the two frames' origins within [minimum, maximum]: hard, or as a spring when the
// spring is on. The tolerance is the slack before a hard end takes hold.
class PxDistanceJoint : public PxJoint
{
public:
    virtual PxReal getDistance() const = 0;
    virtual void setMinDistance(PxReal distance) = 0;
    virtual PxReal getMinDistance() const = 0;
    virtual void setMaxDistance(PxReal distance) = 0;
    virtual PxReal getMaxDistance() const = 0;
    virtual void setTolerance(PxReal tolerance) = 0;
    virtual PxReal getTolerance() const = 0;
    virtual void setStiffness(PxReal stiffness) = 0;
    virtual PxReal getStiffness() const = 0;
    virtual void setDamping(PxReal damping) = 0;
    virtual PxReal getDamping() const = 0;
    virtual void setDistanceJointFlags(PxDistanceJointFlags flags) = 0;
    virtual PxDistanceJointFlags getDistanceJointFlags() const = 0;
};

// Null, with an error, when both actors are missing, they are the same actor, or a frame is not finite.
PxFixedJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                 PxRigidActor* actor1, const PxTransform& localFrame1);
PxRevoluteJoint* PxRevoluteJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                       PxRigidActor* actor1, const PxTransform& localFrame1);
PxD6Joint* PxD6JointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                           PxRigidActor* actor1, const PxTransform& localFrame1);
PxDistanceJoint* PxDistanceJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0,
                                       PxRigidActor* actor1, const PxTransform& localFrame1);

} // namespace physx
