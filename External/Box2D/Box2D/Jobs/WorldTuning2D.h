#pragma once
// The 2D world's tunables: the settings' values (angles in degrees) and the forms the step reads. The library's
// own tuning is compiled into it; the engine's world, solvers and collision read these run-time values instead.

#include <cstdint>

// The solvers' fixed tolerances: how far a contact or joint may stay apart or turned and count as solved.
constexpr float kLinearSlop2D = 0.005f;
constexpr float kAngularSlop2D = 2.0f / 180.0f * 3.14159265359f;

// How the step splits its work into jobs; the 2D settings store these (each clamped to 1 .. 1000000) and
// publish them unchanged.
struct WorldJobOptions2D
{
    bool useMultithreading = false;
    bool useConsistencySorting = false;
    int32_t m_NewContactsPerJob = 30;
    int32_t m_CollideContactsPerJob = 100;
    int32_t m_ClearFlagsPerJob = 200;
    int32_t m_ClearBodyForcesPerJob = 200;
    int32_t m_SyncDiscreteFixturesPerJob = 50;
    int32_t m_SyncContinuousFixturesPerJob = 50;
    int32_t m_FindNearestContactsPerJob = 100;
    int32_t m_UpdateTriggerContactsPerJob = 100;
    int32_t m_IslandSolverCostThreshold = 100;
    int32_t m_IslandSolverBodyCostScale = 1;
    int32_t m_IslandSolverContactCostScale = 10;
    int32_t m_IslandSolverJointCostScale = 10;
    int32_t m_IslandSolverBodiesPerJob = 50;
    int32_t m_IslandSolverContactsPerJob = 50;
};

struct WorldTuning2D : WorldJobOptions2D
{
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;  // degrees
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;    // degrees
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f; // degrees per second
    float m_DefaultContactOffset = 0.01f;
};

// What the step reads: the settings with angles in radians and the per-step limits also squared.
struct WorldStepValues2D
{
    WorldTuning2D settings;
    float velocityThreshold;
    float maxLinearCorrection;
    float maxAngularCorrection;
    float maxTranslation, maxTranslationSquared;
    float maxRotation, maxRotationSquared;
    float baumgarte, toiBaumgarte;
    float timeToSleep;
    float linearSleepTolerance, angularSleepTolerance;
    float defaultContactOffset;
};

// Copies the settings into the process-wide values; called whenever the settings change.
void SetWorldTuning2D(const WorldTuning2D& tuning);
const WorldStepValues2D& GetWorldStepValues2D();
