#pragma once
// The kit's character controllers: a manager per scene makes upright capsule controllers, each a kinematic actor
// with one capsule shape that moves only when asked. A move is resolved by sweeps through the scene: an up pass
// (the motion's rise plus the step offset), a side pass that slides along what it meets (slopes steeper than the
// limit count as walls) and a down pass that undoes the step and lands. The filters are asked for every shape
// before a hit counts, and the hit report hears once of each shape a move touched.

#include "PhysX/PxPhysics.h"

#include <cmath>

namespace physx
{
class PxController;
class PxControllerManager;
class PxRigidDynamic;

// Positions in double precision, so that a character far from the origin still moves by small steps.
struct PxExtendedVec3
{
    double x = 0, y = 0, z = 0;
    PxExtendedVec3() = default;
    PxExtendedVec3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
};

struct PxControllerCollisionFlag
{
    enum Enum
    {
        eCOLLISION_SIDES = 1,
        eCOLLISION_UP = 2,
        eCOLLISION_DOWN = 4
    };
};
typedef PxFlags<PxControllerCollisionFlag::Enum, PxU8> PxControllerCollisionFlags;

struct PxControllerShapeType
{
    enum Enum
    {
        eBOX,
        eCAPSULE
    };
};

struct PxControllerNonWalkableMode
{
    enum Enum
    {
        ePREVENT_CLIMBING,
        ePREVENT_CLIMBING_AND_FORCE_SLIDING
    };
};

struct PxCapsuleClimbingMode
{
    enum Enum
    {
        eEASY,
        // A move never rises by more than the step offset beyond what its slopes allow.
        eCONSTRAINED
    };
};

struct PxControllerHit
{
    PxController* controller = nullptr;
    PxExtendedVec3 worldPos;
    PxVec3 worldNormal;
    // The direction of the sweep that met the surface, and how far it went before it did.
    PxVec3 dir;
    PxReal length = 0;
};

struct PxControllerShapeHit : PxControllerHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    PxU32 triangleIndex = 0xFFFFFFFFu;
};

struct PxControllersHit : PxControllerHit
{
    PxController* other = nullptr;
};

struct PxControllerObstacleHit : PxControllerHit
{
    const void* userData = nullptr;
};

// Called during a move, on the moving thread.
class PxUserControllerHitReport
{
public:
    virtual ~PxUserControllerHitReport() {}
    virtual void onShapeHit(const PxControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const PxControllersHit& hit) = 0;
    virtual void onObstacleHit(const PxControllerObstacleHit& hit) = 0;
};

// Whether a moving controller collides with another controller.
class PxControllerFilterCallback
{
public:
    virtual ~PxControllerFilterCallback() {}
    virtual bool filter(const PxController& a, const PxController& b) = 0;
};

class PxControllerBehaviorCallback;
class PxObstacleContext;

struct PxControllerFilters
{
    explicit PxControllerFilters(const PxFilterData* filterData = nullptr, PxQueryFilterCallback* callback = nullptr,
                                 PxControllerFilterCallback* cctFilterCallback = nullptr)
        : mFilterData(filterData), mFilterCallback(callback), mCCTFilterCallback(cctFilterCallback)
    {
    }
    // Matched against each shape's query filter data as scene queries match it.
    const PxFilterData* mFilterData;
    // Asked for every other shape when mFilterFlags holds ePREFILTER; a shape it answers eNONE is passed through.
    PxQueryFilterCallback* mFilterCallback;
    PxQueryFlags mFilterFlags = PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
    // Asked instead for the shapes of other controllers; without it controllers collide.
    PxControllerFilterCallback* mCCTFilterCallback;
};

class PxControllerDesc
{
public:
    virtual ~PxControllerDesc() {}
    // Defined here, as every virtual of the descriptors is: programs make descriptors themselves and are not
    // linked with the kit's library, so the descriptors' virtual tables are emitted where they are made.
    virtual bool isValid() const
    {
        const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                            std::isfinite(upDirection.x) && std::isfinite(upDirection.y) &&
                            std::isfinite(upDirection.z);
        // Written as negated comparisons so that NaN fails each of them.
        return finite && material != nullptr && scaleCoeff >= 0 && volumeGrowth >= 1 && density >= 0 &&
               slopeLimit >= 0 && stepOffset >= 0 && contactOffset > 0 && std::isfinite(contactOffset) &&
               std::isfinite(stepOffset) && std::isfinite(slopeLimit) && invisibleWallHeight >= 0 && maxJumpHeight >= 0;
    }
    PxControllerShapeType::Enum getType() const { return m_Type; }

    PxExtendedVec3 position;
    PxVec3 upDirection = PxVec3(0, 1, 0);
    // The cosine of the steepest walkable slope.
    PxReal slopeLimit = 0.707f;
    PxReal invisibleWallHeight = 0;
    PxReal maxJumpHeight = 0;
    // The skin the capsule keeps between itself and what it touches.
    PxReal contactOffset = 0.1f;
    PxReal stepOffset = 0.5f;
    PxReal density = 10.0f;
    PxReal scaleCoeff = 0.8f;
    PxReal volumeGrowth = 1.5f;
    PxUserControllerHitReport* reportCallback = nullptr;
    PxControllerBehaviorCallback* behaviorCallback = nullptr;
    PxControllerNonWalkableMode::Enum nonWalkableMode = PxControllerNonWalkableMode::ePREVENT_CLIMBING;
    // Callers may set it; this layer reads nothing from it.
    PxU8 reservedFlag = 0;
    PxMaterial* material = nullptr;
    bool registerDeletionListener = true;
    void* userData = nullptr;

protected:
    explicit PxControllerDesc(PxControllerShapeType::Enum type) : m_Type(type) {}

private:
    PxControllerShapeType::Enum m_Type;
};

class PxCapsuleControllerDesc final : public PxControllerDesc
{
public:
    PxCapsuleControllerDesc() : PxControllerDesc(PxControllerShapeType::eCAPSULE) {}
    bool isValid() const override
    {
        return PxControllerDesc::isValid() && getType() == PxControllerShapeType::eCAPSULE && radius > 0 &&
               height > 0 && std::isfinite(radius) && std::isfinite(height) && stepOffset <= height + 2.0f * radius;
    }

    PxReal radius = 0;
    // The straight part between the two half spheres.
    PxReal height = 0;
    PxCapsuleClimbingMode::Enum climbingMode = PxCapsuleClimbingMode::eEASY;
};

class PxController
{
public:
    virtual ~PxController() {}
    // Takes the controller's actor out of its scene and frees both.
    virtual void release() = 0;
    virtual PxControllerShapeType::Enum getType() const = 0;
    // Moves by the displacement against the scene; answers what the move touched. Motions shorter than minDist
    // are not swept. A controller whose manager is gone, or a displacement that is not finite, does not move.
    virtual PxControllerCollisionFlags move(const PxVec3& disp, PxReal minDist, PxReal elapsedTime,
                                            const PxControllerFilters& filters,
                                            const PxObstacleContext* obstacles = nullptr) = 0;
    // The capsule's centre, placed without sweeping; false for a position that is not finite.
    virtual bool setPosition(const PxExtendedVec3& position) = 0;
    virtual const PxExtendedVec3& getPosition() const = 0;
    virtual PxRigidDynamic* getActor() const = 0;
    virtual void setStepOffset(PxReal offset) = 0;
    virtual PxReal getStepOffset() const = 0;
    virtual void setContactOffset(PxReal offset) = 0;
    virtual PxReal getContactOffset() const = 0;
    virtual void setSlopeLimit(PxReal slopeLimit) = 0;
    virtual PxReal getSlopeLimit() const = 0;
    virtual PxVec3 getUpDirection() const = 0;
    // Forgets what earlier moves learnt of the scene; this layer sweeps afresh at every move.
    virtual void invalidateCache() = 0;
    virtual PxScene* getScene() = 0;
    virtual PxControllerManager* getManager() const = 0;
    // The elapsed time the last move was given.
    virtual PxReal getLastElapsedTime() const = 0;
    void* getUserData() const { return userData; }
    void setUserData(void* data) { userData = data; }

    void* userData = nullptr;
};

class PxCapsuleController : public PxController
{
public:
    virtual bool setRadius(PxReal radius) = 0;
    virtual PxReal getRadius() const = 0;
    virtual bool setHeight(PxReal height) = 0;
    virtual PxReal getHeight() const = 0;
    virtual PxCapsuleClimbingMode::Enum getClimbingMode() const = 0;
    virtual bool setClimbingMode(PxCapsuleClimbingMode::Enum mode) = 0;
};

class PxControllerManager
{
public:
    virtual ~PxControllerManager() {}
    // Frees the manager; its controllers stay for their owners to release and no longer move.
    virtual void release() = 0;
    virtual PxScene& getScene() const = 0;
    virtual PxU32 getNbControllers() const = 0;
    virtual PxController* getController(PxU32 index) = 0;
    // Null for a descriptor that is not valid.
    virtual PxController* createController(const PxControllerDesc& desc) = 0;
    // Releases every controller.
    virtual void purgeControllers() = 0;
    // The controller whose actor this is, or null.
    virtual PxController* findController(const PxRigidActor& actor) const = 0;
};

// Locking guards a manager shared between threads; every caller here moves its controllers on one thread.
PxControllerManager* PxCreateControllerManager(PxScene& scene, bool lockingEnabled = false);

} // namespace physx
