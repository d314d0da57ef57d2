#pragma once
// The project's 2D physics settings: gravity, the solver's iterations and tunables, the query and callback
// options, the job batching of the world step and the layer collision matrix. Loading or resetting them
// publishes the tunables to the world code.

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class PhysicsMaterial2D;

// The stored job options: the world's own, and the batch size of the interpolation poses.
struct PhysicsJobOptions2D : WorldJobOptions2D
{
    int32_t m_InterpolationPosesPerJob = 100;

    static const char* GetTypeString() { return "PhysicsJobOptions2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Every count to 1 .. 1000000.
    void Clamp();
};

class Physics2DSettings : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(Physics2DSettings, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Physics2DSettings(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // True when the two layers do not collide. Layers outside 0 .. 31 log an error and answer false.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Both ways round; layers outside 0 .. 31 change nothing.
    void SetIgnoreLayerCollision(int layerA, int layerB, bool ignore);
    void SetAutoSyncTransforms(bool sync) { m_AutoSyncTransforms = sync; }

    const Vector2f& GetGravity() const { return m_Gravity; }
    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    int32_t GetVelocityIterations() const { return m_VelocityIterations; }
    int32_t GetPositionIterations() const { return m_PositionIterations; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    float GetLinearSleepTolerance() const { return m_LinearSleepTolerance; }
    float GetAngularSleepTolerance() const { return m_AngularSleepTolerance; }
    const PhysicsJobOptions2D& GetJobOptions() const { return m_JobOptions; }
    bool GetAutoSimulation() const { return m_AutoSimulation; }
    void SetAutoSimulation(bool simulate) { m_AutoSimulation = simulate; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool on) { m_QueriesHitTriggers = on; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders; }
    void SetQueriesStartInColliders(bool on) { m_QueriesStartInColliders = on; }
    bool GetCallbacksOnDisable() const { return m_CallbacksOnDisable; }
    void SetCallbacksOnDisable(bool on) { m_CallbacksOnDisable = on; }
    bool GetReuseCollisionCallbacks() const { return m_ReuseCollisionCallbacks; }
    void SetReuseCollisionCallbacks(bool on) { m_ReuseCollisionCallbacks = on; }
    void SetUseMultithreading(bool on) { m_JobOptions.useMultithreading = on; }
    bool GetAutoSyncTransforms() const { return m_AutoSyncTransforms; }

    static void InitializeClass();
    static void CleanupClass();

private:
    void PublishTuning() const;

    Vector2f m_Gravity{0.0f, -9.81f};
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f;
    float m_DefaultContactOffset = 0.01f;
    PhysicsJobOptions2D m_JobOptions;
    bool m_AutoSimulation = true;
    bool m_QueriesHitTriggers = true;
    bool m_QueriesStartInColliders = true;
    bool m_CallbacksOnDisable = true;
    bool m_ReuseCollisionCallbacks = false;
    bool m_AutoSyncTransforms = false;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
};

// The settings in their manager slot; null before the global managers exist.
Physics2DSettings* GetPhysics2DSettings();

class PhysicsMaterial2D final : public NamedObject
{
    ZORVA_DECLARE_OBJECT(PhysicsMaterial2D, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    float GetFriction() const { return m_Friction; }
    float GetBounciness() const { return m_Bounciness; }

private:
    float m_Friction = 0.4f;
    float m_Bounciness = 0.0f;
};
