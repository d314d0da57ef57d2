/*
 * Holds the 2D step's settings as one global block of derived values, rebuilt whole on every set
 * and handed out by reference.
 */
#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"

namespace
{
constexpr float kWorldTuningDegToRad = 0.017453292f;

WorldStepValues2D MakeWorldStepValues2D(const WorldTuning2D& t)
{
    WorldStepValues2D v;
    v.settings = t;
    v.velocityThreshold = t.m_VelocityThreshold;
    v.maxLinearCorrection = t.m_MaxLinearCorrection;
    // Angles come in as degrees and are kept as radians: 2 degrees become about 0.0349.
    v.maxAngularCorrection = t.m_MaxAngularCorrection * kWorldTuningDegToRad;
    v.maxTranslation = t.m_MaxTranslationSpeed;
    v.maxTranslationSquared = v.maxTranslation * v.maxTranslation;
    v.maxRotation = t.m_MaxRotationSpeed * kWorldTuningDegToRad;
    v.maxRotationSquared = v.maxRotation * v.maxRotation;
    v.baumgarte = t.m_BaumgarteScale;
    v.toiBaumgarte = t.m_BaumgarteTimeOfImpactScale;
    v.timeToSleep = t.m_TimeToSleep;
    v.linearSleepTolerance = t.m_LinearSleepTolerance;
    v.angularSleepTolerance = t.m_AngularSleepTolerance * kWorldTuningDegToRad;
    v.defaultContactOffset = t.m_DefaultContactOffset;
    return v;
}

WorldStepValues2D g_WorldStepValues2D = MakeWorldStepValues2D(WorldTuning2D());
} // namespace

// Overwrites the block in place without a lock, so call it between steps; references already
// handed out then show the new values.
void SetWorldTuning2D(const WorldTuning2D& tuning) { g_WorldStepValues2D = MakeWorldStepValues2D(tuning); }

const WorldStepValues2D& GetWorldStepValues2D() { return g_WorldStepValues2D; }
