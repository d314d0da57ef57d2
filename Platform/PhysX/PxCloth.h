#pragma once
// The kit's cloth: a fabric cooked from a triangle mesh, cloth actors made of its particles, and cloth scenes
// that step them. A cloth's particles live in its frame: the frame sits at the pose's position and keeps the
// world's orientation, so the pose moves the cloth, and its turn carries the particles only by the share the
// angular inertia scale leaves. Pinned particles have inverse weight 0. Motion constraints hold each particle
// within a sphere around its target, separation constraints keep it out of one; collision spheres (and
// tapered capsules between two of them) are the cloth's own, given in its frame.
// Stiffnesses (stretch, bending, tethers, self-collision) are given per period of the stiffness frequency, so
// the solver frequency does not change how stiff a cloth is.

#include "PhysX/PxCooking.h"
#include "PhysX/PxPhysics.h"

namespace physx
{
struct PxClothParticle
{
    PxVec3 pos;
    PxReal invWeight = 0;
    PxClothParticle() = default;
    PxClothParticle(const PxVec3& position, PxReal inverseWeight) : pos(position), invWeight(inverseWeight) {}
};

struct PxClothParticleMotionConstraint
{
    PxVec3 pos;
    PxReal radius = 0;
};

struct PxClothParticleSeparationConstraint
{
    PxVec3 pos;
    PxReal radius = 0;
};

struct PxClothCollisionSphere
{
    PxVec3 pos;
    PxReal radius = 0;
};

struct PxClothFabricPhaseType
{
    enum Enum
    {
        eINVALID,
        eVERTICAL,
        eHORIZONTAL,
        eBENDING,
        eSHEARING,
        eCOUNT
    };
};

struct PxClothStretchConfig
{
    PxReal stiffness = 1.0f;
    PxReal stiffnessMultiplier = 1.0f;
    PxReal compressionLimit = 1.0f;
    PxReal stretchLimit = 1.0f;
};

struct PxClothTetherConfig
{
    PxReal stiffness = 1.0f;
    PxReal stretchLimit = 1.0f;
};

struct PxClothFlag
{
    enum Enum
    {
        eDEFAULT = 0,
        // A particle that crosses a collision sphere or capsule within a step stops where it entered.
        eSWEPT_CONTACT = 4
    };
};
typedef PxFlags<PxClothFlag::Enum, PxU16> PxClothFlags;

struct PxDataAccessFlag
{
    enum Enum
    {
        eREADABLE = 1,
        eWRITABLE = 2
    };
};

// Points, their inverse masses (optional) and triangles of 32-bit indices; quads are not taken.
struct PxClothMeshDesc
{
    PxBoundedData points;
    PxBoundedData invMasses;
    PxBoundedData triangles;
    PxBoundedData quads;
};

class PxClothFabric
{
public:
    virtual ~PxClothFabric() {}
    virtual void release() = 0;
    virtual PxU32 getNbParticles() const = 0;
    // Edge links, bending links and tethers (one per free particle that reaches a pinned one).
    virtual PxU32 getNbEdges() const = 0;
    virtual PxU32 getNbBends() const = 0;
    virtual PxU32 getNbTethers() const = 0;
};

// Cooks the fabric; null (with an error) for a description that does not hold together. Tethers run to the
// nearest pinned particle, along the mesh's edges when geodesic, else straight.
PxClothFabric* PxClothFabricCreate(PxPhysics& physics, const PxClothMeshDesc& desc, const PxVec3& gravityDirection,
                                   bool useGeodesicTether);

// The particles while locked: writable ones are taken back at unlock.
class PxClothParticleData
{
public:
    virtual ~PxClothParticleData() {}
    virtual void unlock() = 0;
    PxClothParticle* particles = nullptr;
    PxClothParticle* previousParticles = nullptr;
};

class PxCloth : public PxActor
{
public:
    PxActorType::Enum getType() const override { return PxActorType::eCLOTH; }
    virtual PxClothFabric* getFabric() const = 0;
    virtual PxU32 getNbParticles() const = 0;

    virtual void setGlobalPose(const PxTransform& pose) = 0;
    virtual PxTransform getGlobalPose() const = 0;
    // Where the frame is to be at the end of the next step; its motion drives the particles' inertia.
    virtual void setTargetPose(const PxTransform& pose) = 0;
    virtual void clearInterpolation() = 0;

    virtual PxClothParticleData* lockParticleData(PxDataAccessFlag::Enum flags) = 0;
    // Null arguments keep what is there; previous particles give the velocity over the next step's length.
    virtual void setParticles(const PxClothParticle* current, const PxClothParticle* previous) = 0;

    // Null removes them; otherwise one per particle.
    virtual void setMotionConstraints(const PxClothParticleMotionConstraint* constraints) = 0;
    virtual bool getMotionConstraints(PxClothParticleMotionConstraint* out) const = 0;
    virtual PxU32 getNbMotionConstraints() const = 0;
    virtual void setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints) = 0;
    virtual PxU32 getNbSeparationConstraints() const = 0;

    virtual void setCollisionSpheres(const PxClothCollisionSphere* spheres, PxU32 count) = 0;
    virtual PxU32 getNbCollisionSpheres() const = 0;
    // A tapered capsule between two spheres of the list; kept across sphere updates.
    virtual void addCollisionCapsule(PxU32 first, PxU32 second) = 0;
    virtual PxU32 getNbCollisionCapsules() const = 0;

    // World bounds of the particles, grown about their centre by the factor.
    virtual PxBounds3 getWorldBounds(PxReal inflation = 1.01f) const = 0;
    virtual void setExternalAcceleration(const PxVec3& acceleration) = 0;
    virtual PxVec3 getExternalAcceleration() const = 0;

    virtual void setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config) = 0;
    virtual PxClothStretchConfig getStretchConfig(PxClothFabricPhaseType::Enum type) const = 0;
    virtual void setTetherConfig(const PxClothTetherConfig& config) = 0;
    virtual PxClothTetherConfig getTetherConfig() const = 0;
    virtual void setActorFlag(PxActorFlag::Enum flag, bool value) = 0;
    virtual bool getActorFlag(PxActorFlag::Enum flag) const = 0;
    virtual void setClothFlag(PxClothFlag::Enum flag, bool value) = 0;
    virtual PxClothFlags getClothFlags() const = 0;
    virtual void setDampingCoefficient(const PxVec3& damping) = 0;
    virtual void setLinearInertiaScale(const PxVec3& scale) = 0;
    virtual void setAngularInertiaScale(const PxVec3& scale) = 0;
    virtual void setFrictionCoefficient(PxReal friction) = 0;
    // A particle that touched a collision sphere or capsule in the last step weighs 1 + scale times its mass
    // in the next one, so the fabric moves it less and it stays where it touches.
    virtual void setCollisionMassScale(PxReal scale) = 0;
    // The particles that take part in self-collision and in collision with other cloths (none: every one).
    // Indices at or past the particle count are dropped.
    virtual void setSelfCollisionIndices(const PxU32* indices, PxU32 count) = 0;
    virtual PxU32 getNbSelfCollisionIndices() const = 0;
    // Points on the triangles that collide with the collision spheres and capsules as particles do: each is
    // four indices, three particles and one weight of the table (the three particles' shares of the point).
    virtual void setVirtualParticles(PxU32 count, const PxU32* indices, PxU32 weightCount, const PxVec3* weights) = 0;
    virtual PxU32 getNbVirtualParticles() const = 0;
    virtual void setSolverFrequency(PxReal frequency) = 0;
    virtual void setStiffnessFrequency(PxReal frequency) = 0;
    virtual void setSleepLinearVelocity(PxReal threshold) = 0;
    // Two particles closer than the distance are pushed apart by the stiffness, unless the fabric itself has
    // them closer; 0 switches self-collision off.
    virtual void setSelfCollisionDistance(PxReal distance) = 0;
    virtual void setSelfCollisionStiffness(PxReal stiffness) = 0;

    virtual bool isSleeping() const = 0;
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
};

// A scene of cloths alone: no rigid actor joins it, so its queries find nothing. Particles of two cloths
// (their self-collision particles) are kept the inter-collision distance apart by its stiffness, whether or
// not the cloths collide with themselves; a distance or stiffness of 0 lets cloths pass through each other.
class PxClothScene : public PxScene
{
public:
    virtual void setClothInterCollisionDistance(PxReal distance) = 0;
    virtual PxReal getClothInterCollisionDistance() const = 0;
    virtual void setClothInterCollisionStiffness(PxReal stiffness) = 0;
    virtual PxReal getClothInterCollisionStiffness() const = 0;
};

// Cloth support of a physics object; the three calls below refuse (with an error) until it is registered.
void PxRegisterCloth(PxPhysics& physics);
PxClothScene* PxCreateClothScene(PxPhysics& physics, const PxSceneDesc& desc);
// One particle per fabric particle; null for a fabric of another count.
PxCloth* PxCreateCloth(PxPhysics& physics, const PxTransform& pose, PxClothFabric& fabric,
                       const PxClothParticle* particles, PxClothFlags flags);

} // namespace physx
