#pragma once
// The kit's vehicle library: no-drive vehicles of up to 20 wheels on a dynamic actor. Each wheel is a
// suspension ray from the top of its travel, a spring and damper carrying the wheel's share of the body's
// mass, a tyre whose forces come from a tyre function of the caller's, and a spinning wheel with rolling
// damping. All rays of a scene's vehicles go through one batch query before the update; the update pushes the
// forces into the actors' velocities and writes one query result per wheel.

#include "PhysX/PxBatchQuery.h"
#include "PhysX/PxPhysics.h"

namespace physx
{
class PxSerializationRegistry;

bool PxInitVehicleSDK(PxPhysics& physics, PxSerializationRegistry* registry = nullptr);
void PxCloseVehicleSDK(PxSerializationRegistry* registry = nullptr);

struct PxVehicleSuspensionData
{
    PxReal mSpringStrength = 0;
    PxReal mSpringDamperRate = 0;
    PxReal mMaxCompression = 0.3f;
    PxReal mMaxDroop = 0.1f;
    PxReal mSprungMass = 0;
    PxReal mCamberAtRest = 0;
    PxReal mCamberAtMaxCompression = 0;
    PxReal mCamberAtMaxDroop = 0;
};

struct PxVehicleWheelData
{
    PxReal mRadius = 0;
    PxReal mWidth = 0;
    PxReal mMass = 20.0f;
    PxReal mMOI = 0;
    PxReal mDampingRate = 0.25f;
    PxReal mMaxBrakeTorque = 1500.0f;
    PxReal mMaxHandBrakeTorque = 0;
    PxReal mMaxSteer = 0;
    PxReal mToeAngle = 0;
};

struct PxVehicleTireData
{
    PxReal mLatStiffX = 2.0f;
    PxReal mLatStiffY = 17.904930f;
    PxReal mLongitudinalStiffnessPerUnitGravity = 1000.0f;
    PxReal mCamberStiffnessPerUnitGravity = 5.7295775f;
    PxReal mFrictionVsSlipGraph[3][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 1.0f}};
    PxU32 mType = 0;
};

// Normalised tyre loads (load over rest load) below the minimum give no grip; above the maximum the load is
// held at the filtered maximum.
struct PxVehicleTireLoadFilterData
{
    PxReal mMinNormalisedLoad = 0;
    PxReal mMinFilteredNormalisedLoad = 0.2308f;
    PxReal mMaxNormalisedLoad = 3.0f;
    PxReal mMaxFilteredNormalisedLoad = 3.0f;
};

// What the update found for one wheel at the last update.
struct PxWheelQueryResult
{
    PxVec3 suspLineStart;
    PxVec3 suspLineDir;
    PxReal suspLineLength = 0;
    bool isInAir = true;
    PxRigidActor* tireContactActor = nullptr;
    PxShape* tireContactShape = nullptr;
    const PxMaterial* tireSurfaceMaterial = nullptr;
    PxU32 tireSurfaceType = 0xFFFFFFFFu;
    PxVec3 tireContactPoint;
    PxVec3 tireContactNormal;
    PxReal tireFriction = 0;
    PxReal suspJounce = 0;
    PxReal suspSpringForce = 0;
    PxVec3 tireLongitudinalDir;
    PxVec3 tireLateralDir;
    PxReal longitudinalSlip = 0;
    PxReal lateralSlip = 0;
    PxReal steerAngle = 0;
    PxTransform localPose;
};

struct PxVehicleWheelQueryResult
{
    PxWheelQueryResult* wheelQueryResults = nullptr;
    PxU32 nbWheelQueryResults = 0;
};

// Per-wheel tyre forces from the slips and the load; written into the last four arguments.
typedef void (*PxVehicleComputeTireForce)(const void* shaderData, PxReal tireFriction, PxReal longSlip,
                                          PxReal latSlip, PxReal camber, PxReal wheelOmega, PxReal wheelRadius,
                                          PxReal recipWheelRadius, PxReal restTireLoad, PxReal normalisedTireLoad,
                                          PxReal tireLoad, PxReal gravity, PxReal recipGravity, PxReal& wheelTorque,
                                          PxReal& tireLongForceMag, PxReal& tireLatForceMag,
                                          PxReal& tireAlignMoment);

namespace kit
{
struct VehicleWheelSettings;
struct VehicleWheelState;
class Vehicle;
} // namespace kit

// Every wheel's settings; offsets and directions are in the actor's frame relative to its centre of mass.
class PxVehicleWheelsSimData
{
public:
    // Every wheel disabled, with default settings.
    static PxVehicleWheelsSimData* allocate(PxU32 nbWheels);
    void free();
    PxU32 getNbWheels() const { return m_Count; }

    void enableWheel(PxU32 wheel);
    void disableWheel(PxU32 wheel);
    bool getIsWheelDisabled(PxU32 wheel) const;

    void setSuspensionData(PxU32 wheel, const PxVehicleSuspensionData& data);
    const PxVehicleSuspensionData& getSuspensionData(PxU32 wheel) const;
    void setWheelData(PxU32 wheel, const PxVehicleWheelData& data);
    const PxVehicleWheelData& getWheelData(PxU32 wheel) const;
    void setTireData(PxU32 wheel, const PxVehicleTireData& data);
    const PxVehicleTireData& getTireData(PxU32 wheel) const;
    void setSuspTravelDirection(PxU32 wheel, const PxVec3& direction);
    const PxVec3& getSuspTravelDirection(PxU32 wheel) const;
    void setSuspForceAppPointOffset(PxU32 wheel, const PxVec3& offset);
    const PxVec3& getSuspForceAppPointOffset(PxU32 wheel) const;
    void setTireForceAppPointOffset(PxU32 wheel, const PxVec3& offset);
    const PxVec3& getTireForceAppPointOffset(PxU32 wheel) const;
    // The wheel's centre at rest.
    void setWheelCentreOffset(PxU32 wheel, const PxVec3& offset);
    const PxVec3& getWheelCentreOffset(PxU32 wheel) const;
    // The actor shape that draws the wheel, -1 for none.
    void setWheelShapeMapping(PxU32 wheel, PxI32 shape);
    PxI32 getWheelShapeMapping(PxU32 wheel) const;
    void setSceneQueryFilterData(PxU32 wheel, const PxFilterData& data);
    const PxFilterData& getSceneQueryFilterData(PxU32 wheel) const;

    // Below the threshold speed the update takes the low count of sub-steps, above it the high one.
    void setSubStepCount(PxReal thresholdLongitudinalSpeed, PxU32 lowForwardSpeedSubStepCount,
                         PxU32 highForwardSpeedSubStepCount);
    PxReal getSubStepThreshold() const { return m_SubStepThreshold; }
    PxU32 getSubStepCount(bool lowSpeed) const { return lowSpeed ? m_LowSubSteps : m_HighSubSteps; }
    void setMinLongSlipDenominator(PxReal denominator);
    PxReal getMinLongSlipDenominator() const { return m_MinLongSlipDenominator; }
    void setTireLoadFilterData(const PxVehicleTireLoadFilterData& data) { m_TireLoadFilter = data; }
    const PxVehicleTireLoadFilterData& getTireLoadFilterData() const { return m_TireLoadFilter; }

    // One wheel's complete settings, enabled state included.
    void copy(const PxVehicleWheelsSimData& source, PxU32 sourceWheel, PxU32 targetWheel);

    // Made by allocate, or inside a vehicle.
    PxVehicleWheelsSimData() = default;

private:
    friend class kit::Vehicle;
    bool Check(PxU32 wheel, const char* operation) const;

    kit::VehicleWheelSettings* m_Wheels = nullptr;
    PxU32 m_Count = 0;
    PxReal m_SubStepThreshold = 5.0f;
    PxU32 m_LowSubSteps = 3;
    PxU32 m_HighSubSteps = 1;
    PxReal m_MinLongSlipDenominator = 4.0f;
    PxVehicleTireLoadFilterData m_TireLoadFilter;
};

// Every wheel's live state: spin, angle, and what the caller hangs on it.
class PxVehicleWheelsDynData
{
public:
    PxU32 getNbWheels() const { return m_Count; }
    void setUserData(PxU32 wheel, void* data);
    void* getUserData(PxU32 wheel) const;
    void setTireForceShaderData(PxU32 wheel, const void* data);
    const void* getTireForceShaderData(PxU32 wheel) const;
    void setTireForceShaderFunction(PxVehicleComputeTireForce function) { m_TireForce = function; }
    PxVehicleComputeTireForce getTireForceShaderFunction() const { return m_TireForce; }
    void setWheelRotationSpeed(PxU32 wheel, PxReal speed);
    PxReal getWheelRotationSpeed(PxU32 wheel) const;
    void setWheelRotationAngle(PxU32 wheel, PxReal angle);
    PxReal getWheelRotationAngle(PxU32 wheel) const;
    void setToRestState();

private:
    friend class kit::Vehicle;
    bool Check(PxU32 wheel, const char* operation) const;

    kit::VehicleWheelState* m_Wheels = nullptr;
    PxU32 m_Count = 0;
    PxVehicleComputeTireForce m_TireForce = nullptr;
};

class PxVehicleWheels
{
public:
    PxVehicleWheelsSimData mWheelsSimData;
    PxVehicleWheelsDynData mWheelsDynData;
    // Null until set up.
    PxRigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    PxU32 getNbWheels() const { return mWheelsSimData.getNbWheels(); }

protected:
    friend class kit::Vehicle;
    PxRigidDynamic* m_Actor = nullptr;
    kit::Vehicle* m_Kit = nullptr;
};

class PxVehicleNoDrive final : public PxVehicleWheels
{
public:
    // Every wheel disabled; null and an error for none or above 20 wheels. Freed by free.
    static PxVehicleNoDrive* allocate(PxU32 nbWheels);
    void free();
    // Binds to the actor with a copy of the settings; torques and steer angles 0.
    void setup(PxPhysics* physics, PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheelsData);
    void setToRestState();
    void setDriveTorque(PxU32 wheel, PxReal torque);
    void setBrakeTorque(PxU32 wheel, PxReal torque);
    void setSteerAngle(PxU32 wheel, PxReal angle);
    PxReal getDriveTorque(PxU32 wheel) const;
    PxReal getBrakeTorque(PxU32 wheel) const;
    PxReal getSteerAngle(PxU32 wheel) const;

};

static constexpr PxU32 PX_MAX_NB_WHEELS = 20;

typedef PxU32 PxVehicleDrivableSurfaceType;

// The friction of every tyre type on every surface type; the update requires one.
class PxVehicleDrivableSurfaceToTireFrictionPairs
{
public:
    static PxVehicleDrivableSurfaceToTireFrictionPairs* allocate(PxU32 maxNbTireTypes, PxU32 maxNbSurfaceTypes);
    void setup(PxU32 nbTireTypes, PxU32 nbSurfaceTypes, const PxMaterial** drivableSurfaceMaterials,
               const PxVehicleDrivableSurfaceType* drivableSurfaceTypes);
    void release();
    void setTypePairFriction(PxU32 surfaceType, PxU32 tireType, PxReal friction);
    PxReal getTypePairFriction(PxU32 surfaceType, PxU32 tireType) const;
    // The surface type of a material; 0 for a material not in the table.
    PxU32 getSurfaceType(const PxMaterial* material) const;
    PxU32 getNbTireTypes() const { return m_TireTypes; }

private:
    PxVehicleDrivableSurfaceToTireFrictionPairs() = default;
    ~PxVehicleDrivableSurfaceToTireFrictionPairs() = default;
    PxU32 m_MaxTireTypes = 0, m_MaxSurfaceTypes = 0, m_TireTypes = 0, m_SurfaceTypes = 0;
    PxReal* m_Friction = nullptr;
    const PxMaterial** m_Materials = nullptr;
    PxVehicleDrivableSurfaceType* m_Types = nullptr;
};

// Masses over the points (offsets from the centre of mass) that balance the body about its centre of mass in
// the plane across the gravity axis (0 x, 1 y, 2 z). A negative mass means no balance exists.
void PxVehicleComputeSprungMasses(PxU32 nbSprungMasses, const PxVec3* sprungMassCoordinates,
                                  const PxVec3& centreOfMass, PxReal totalMass, PxU32 gravityDirection,
                                  PxReal* sprungMasses);

// One ray per enabled wheel, vehicle by vehicle in wheel order, through the batch into the results; the
// capacity must hold them all. Each vehicle keeps its part for the next update.
void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, PxU32 nbVehicles, PxVehicleWheels** vehicles,
                                 PxU32 nbSceneQueryResults, PxRaycastQueryResult* sceneQueryResults,
                                 const bool* vehiclesToRaycast = nullptr);

struct PxVehicleConcurrentUpdateData;

void PxVehicleUpdates(PxReal timestep, const PxVec3& gravity,
                      const PxVehicleDrivableSurfaceToTireFrictionPairs& frictionPairs, PxU32 nbVehicles,
                      PxVehicleWheels** vehicles, PxVehicleWheelQueryResult* vehicleWheelQueryResults,
                      PxVehicleConcurrentUpdateData* concurrentUpdates = nullptr);

} // namespace physx
