#pragma once
// The 3D physics settings of the project and the owner of the physics scenes' operations: it validates and
// applies the settings, answers layer and collider-pair questions, creates and destroys physics scenes by
// handle and steps them in the fixed update, writing the bodies' poses back and blending them between steps.

#include "Modules/Physics/Public/PhysicsScene.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class Collider;
class GameObject;
class PhysicMaterial;

// The stored reference to the default material.
struct PhysicMaterialReference
{
    InstanceID instanceID = kInstanceIDNone;
    static const char* GetTypeString() { return "PPtr<PhysicMaterial>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(instanceID); }
};

// A problem found while building a shape, logged once per text at the next step.
struct PhysicsPendingMessage
{
    core::string message;
    // The object the message is about (its instance ID); 0 for none.
    int32_t instanceID = 0;
    // Which of the object's records it is: queuing a record again replaces its text.
    int32_t slot = 0;
    bool warning = false;
};

class PhysicsManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(PhysicsManager, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int kLayerCount = 32;

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void PrepareDestroy() override;

    // The class hooks: kit start-up and shutdown.
    static void InitializeClass();
    static void CleanupClass();

    int32_t CreatePhysicsScene() override;
    void DestroyPhysicsScene(int32_t handle) override;
    bool IsDefaultPhysicsScene(int32_t handle) const override;
    int32_t GetDefaultPhysicsSceneHandle() const override;
    static PhysicsScene* GetPhysicsScene(PhysicsSceneHandle handle);
    // The scene registered for the game object's scene, else the default one.
    static PhysicsScene* GetPhysicsSceneOfGameObject(GameObject& gameObject);

    // Settings.
    const Vector3f& GetGravity() const { return m_Gravity; }
    // Every physics scene falls with the new gravity.
    void SetGravity(const Vector3f& gravity)
    {
        m_Gravity = gravity;
        ApplyToScenes();
    }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    void SetDefaultContactOffset(float offset);
    int32_t GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int32_t GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    void SetDefaultSolverIterations(int32_t count);
    void SetDefaultSolverVelocityIterations(int32_t count);
    void SetSleepThreshold(float threshold);
    float GetDefaultMaxAngularSpeed() const { return m_DefaultMaxAngularSpeed; }
    bool GetQueriesHitBackfaces() const { return m_QueriesHitBackfaces; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    float GetClothInterCollisionDistance() const { return m_ClothInterCollisionDistance; }
    float GetClothInterCollisionStiffness() const { return m_ClothInterCollisionStiffness; }
    void SetClothInterCollisionDistance(float distance);
    void SetClothInterCollisionStiffness(float stiffness);
    const Vector3f& GetClothGravity() const { return m_ClothGravity; }
    void SetClothGravity(const Vector3f& gravity);
    int32_t GetContactsGeneration() const { return m_ContactsGeneration; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    bool GetAutoSimulation() const { return m_AutoSimulation; }
    void SetAutoSimulation(bool simulate) { m_AutoSimulation = simulate; }
    bool GetAutoSyncTransforms() const { return m_AutoSyncTransforms; }
    void SetAutoSyncTransforms(bool sync) { m_AutoSyncTransforms = sync; }
    bool GetReuseCollisionCallbacks() const { return m_ReuseCollisionCallbacks; }
    void SetReuseCollisionCallbacks(bool reuse) { m_ReuseCollisionCallbacks = reuse; }
    int32_t GetContactPairsMode() const { return m_ContactPairsMode; }
    int32_t GetBroadphaseType() const { return m_BroadphaseType; }
    const AABB& GetWorldBounds() const { return m_WorldBounds; }
    int32_t GetWorldSubdivisions() const { return m_WorldSubdivisions; }
    int32_t GetFrictionType() const { return m_FrictionType; }
    bool GetEnableEnhancedDeterminism() const { return m_EnableEnhancedDeterminism; }
    bool GetEnableUnifiedHeightmaps() const { return m_EnableUnifiedHeightmaps; }
    bool GetReportKitErrors() const { return m_ReportKitErrors; }
    void SetReportKitErrors(bool report);
    bool GetInterpolationEnabled() const { return m_InterpolationEnabled; }
    void SetInterpolationEnabled(bool enabled) { m_InterpolationEnabled = enabled; }
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }

    // True when the two layers do not collide; layers outside 0 to 31 log an error and answer false.
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    // The pair relation is symmetric: (a, b) and (b, a) name one pair, kept in both colliders' sets.
    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    bool GetIgnoreCollision(const Collider* a, const Collider* b) const;

    // Queued while shapes are built; logged and emptied by the next step.
    void QueuePhysicsMessage(const core::string& message, int32_t instanceID, bool warning, int32_t slot = 0);
    void UnqueuePhysicsMessage(int32_t instanceID, int32_t slot);
    size_t GetPendingMessageCount() const { return m_PendingMessages.size(); }
    void FlushPendingMessages();

    // One step of one scene; refusals are warnings.
    void Simulate(PhysicsSceneHandle handle, float step);
    // Pushes transforms moved since the last sync into the kit.
    void SyncTransforms();
    void SyncTransformsIfAutoSync();
    // Physics jobs that must finish before the kit is touched.
    void AddPendingJobFence(const JobFence& fence);
    void CompletePendingPhysicsJobs();
    void ResetInterpolatedTransforms(PhysicsScene& scene);
    void InterpolateTransforms(PhysicsScene& scene);

private:
    void ResolveDefaultMaterial();
    void ApplyToScenes();
    void WriteBack(PhysicsScene& scene);
    template <class TransferFunction> void TransferValidated(TransferFunction& transfer);

    Vector3f m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    PhysicMaterialReference m_DefaultMaterial;
    float m_BounceThreshold = 2.0f;
    float m_SleepThreshold = 0.005f;
    float m_DefaultContactOffset = 0.01f;
    int32_t m_DefaultSolverIterations = 6;
    int32_t m_DefaultSolverVelocityIterations = 1;
    bool m_QueriesHitBackfaces = false;
    bool m_QueriesHitTriggers = true;
    bool m_EnableAdaptiveForce = false;
    float m_ClothInterCollisionDistance = 0.0f;
    float m_ClothInterCollisionStiffness = 0.0f;
    int32_t m_ContactsGeneration = 1;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    bool m_AutoSimulation = true;
    bool m_AutoSyncTransforms = false;
    bool m_ReuseCollisionCallbacks = false;
    bool m_ClothInterCollisionSettingsToggle = false;
    Vector3f m_ClothGravity = Vector3f(0.0f, -9.81f, 0.0f);
    int32_t m_ContactPairsMode = 0;
    int32_t m_BroadphaseType = 0;
    AABB m_WorldBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(250.0f, 250.0f, 250.0f));
    int32_t m_WorldSubdivisions = 8;
    int32_t m_FrictionType = 0;
    bool m_EnableEnhancedDeterminism = false;
    bool m_EnableUnifiedHeightmaps = true;
    float m_DefaultMaxAngularSpeed = 50.0f;

    PhysicMaterial* m_CachedDefaultMaterial = nullptr;
    dynamic_array<PhysicsPendingMessage> m_PendingMessages;
    dynamic_array<JobFence> m_PendingJobFences;
    bool m_ReportKitErrors = true;
    bool m_InterpolationEnabled = true;
};

// The manager of slot 9; null before the global managers exist.
PhysicsManager* GetPhysicsManagerPtr();
PhysicsManager& GetPhysicsManager();
