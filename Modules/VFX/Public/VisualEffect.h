#pragma once
// The component that plays one visual-effect asset on its game object. While enabled on an active game object it
// is registered with the VFXManager, which runs its prepare, update and post-update passes every frame; each time
// it joins, the asset reference is resolved again and everything is rebuilt from the asset: the exposed values
// with the property sheet's overrides, the baked texture of curves and gradients, the GPU and CPU buffers and the
// systems, then a restart that queues "OnPlay" and the prewarm steps.
//
// Events and simulation requests wait in a queue that each update's event pass takes whole; what is queued while
// it runs waits for the next pass. Overrides live in the property sheet by name, so they survive asset changes.

#include "Modules/VFX/Public/VFXAttributeBuffer.h"
#include "Modules/VFX/Public/VFXEvaluationContext.h"
#include "Modules/VFX/Public/VFXExposedValues.h"
#include "Modules/VFX/Public/VFXPropertySheetSerializedBase.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Component;
class ComputeBuffer;
class Texture2D;
class VFXEventAttribute;
class VFXFrameBatch;
class VFXRenderer;
class VFXSystem;
class VisualEffectAsset;

struct VFXEventQueueEntry
{
    enum Kind : uint32_t
    {
        kEvent = 0,
        kSimulation = 1,
    };
    uint32_t kind;
    // An event's name id, or a request's step count.
    uint32_t nameOrCount;
    // A request's delta time of each step.
    float stepDeltaTime;
    // An event's own copy of its attribute.
    VFXEventAttribute* attribute;
};

class VisualEffect : public Behaviour
{
    ZORVA_DECLARE_OBJECT(VisualEffect, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    VisualEffect(MemLabelId label, ObjectCreationMode mode);
    ~VisualEffect() override;

    // Systems, buffers, queued attributes and the baked texture go before the component does.
    void PrepareDestroy() override;
    void MainThreadCleanup();

    // Plays the asset (none for null); the reference holds its instance ID from now on.
    void RebuildFromAsset(VisualEffectAsset* asset);
    // The instance ID the asset reference holds, also once the asset has gone.
    int32_t GetAssetInstanceID() const { return m_Asset.GetInstanceID(); }
    // Null until built from an asset and after the asset has gone.
    VisualEffectAsset* GetAsset() const { return m_AssetPtr; }
    // The manager tells it that its asset is about to be destroyed: it stays registered, and its passes do
    // nothing until it is rebuilt.
    void OnAssetDestroyed();

    // The manager's three passes. Update receives the frame's fixed-step time and variable delta, of which the
    // asset's update mode picks one (any mode but 1 takes the fixed-step time).
    void PrepareUpdate();
    using Behaviour::Update;
    void Update(float fixedDeltaTime, float deltaTime, VFXFrameBatch& batch);
    void PostUpdate() {}

    // Queues an event: a copy of the attribute (null: the asset's event attributes at their defaults). Ignored
    // without an asset or while inactive; the caller keeps its attribute.
    void SendEvent(const FastPropertyName& name, const VFXEventAttribute* attribute);
    // Queues a request of stepCount extra updates of stepDeltaTime each; ignored for no steps, without an asset
    // or while inactive.
    void Simulate(uint32_t stepCount, float stepDeltaTime);
    // Resets every system and restarts: a new seed, "OnPlay" with the attribute and the prewarm.
    void Reinit();
    void Restart(const VFXEventAttribute* attribute);

    // One update: the queued events (when simulating), the expressions, the bounds (when updating them) and the
    // systems (when simulating). Nothing but the event pass without either.
    void ProcessFrame(bool updateBounds, bool simulate, bool culled, VFXFrameBatch* batch, float deltaTime);

    bool IsRegistered() const { return m_Active; }
    // Seconds of effect time played since the last restart.
    float GetTotalTime() const { return m_TotalTime; }
    uint32_t GetCurrentSeed() const { return m_CurrentSeed; }
    const RandomGenerator& GetRandom() const { return m_Random; }
    const MinMaxAABB& GetBounds() const { return m_Bounds; }
    const dynamic_array<VFXEventQueueEntry>& GetEventQueue() const { return m_EventQueue; }

    // What the systems and the animation binding reach.
    const dynamic_array<ComputeBuffer*>& GetGPUBuffers() const { return m_GPUBuffers; }
    dynamic_array<int32_t>& GetGPUBufferEntries() { return m_GPUBufferEntries; }
    const dynamic_array<VFXAttributeBuffer>& GetCPUBuffers() const { return m_CPUBuffers; }
    dynamic_array<VFXAttributeBuffer>& GetCPUBuffers() { return m_CPUBuffers; }
    const dynamic_array<VFXSystem*>& GetSystems() const { return m_Systems; }
    // The system of the asset's description index, or null when it was not created.
    VFXSystem* FindSystem(uint32_t assetIndex) const;
    VFXValueContainer& GetValueContainer() { return m_ExposedValues.GetValues(); }
    const VFXExposedValues& GetExposedValues() const { return m_ExposedValues; }
    VFXExposedValues& GetExposedValues() { return m_ExposedValues; }
    VFXPropertySheetExposed& GetPropertySheet() { return m_PropertySheet; }
    Texture2D* GetBakedTexture() const { return m_BakedTexture; }

    // Culled until the effect's renderer reports it visible.
    void SetCulled(bool culled) { m_Culled = culled; }
    bool IsCulled() const { return m_Culled; }
    void SetPaused(bool paused) { m_Paused = paused; }
    // The next update runs at the full delta while paused.
    void RequestStep() { m_StepRequested = true; }
    void SetPlayRate(float rate) { m_PlayRate = rate; }
    uint32_t GetStartSeed() const { return m_StartSeed; }
    void SetStartSeed(uint32_t seed) { m_StartSeed = seed; }
    bool GetResetSeedOnPlay() const { return m_ResetSeedOnPlay; }
    void SetResetSeedOnPlay(bool reset) { m_ResetSeedOnPlay = reset; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void BuildExposedValues();
    void CreateBuffers();
    void CreateSystems();
    void SetupRenderer();
    void ProcessEventQueue(VFXEvaluationContext& context);
    void ReleaseSystemsAndBuffers();
    void DestroySystems();
    void DestroyBuffers();
    // The effect's renderer on the game object, or null.
    VFXRenderer* FindRenderer() const;
    VFXRenderer* AddRendererComponent();

    PPtr<VisualEffectAsset> m_Asset;
    VisualEffectAsset* m_AssetPtr = nullptr;
    dynamic_array<ComputeBuffer*> m_GPUBuffers;
    // Per GPU buffer, the latest indirect-arguments entry its systems recorded.
    dynamic_array<int32_t> m_GPUBufferEntries;
    dynamic_array<VFXAttributeBuffer> m_CPUBuffers;
    // In ascending asset index; a system the factory did not make is absent.
    dynamic_array<VFXSystem*> m_Systems;
    VFXPropertySheetExposed m_PropertySheet;
    VFXExposedValues m_ExposedValues;
    Texture2D* m_BakedTexture = nullptr;
    dynamic_array<VFXEventQueueEntry> m_EventQueue;
    bool m_Active = false;
    bool m_Culled = true;
    bool m_Paused = false;
    bool m_StepRequested = false;
    float m_PlayRate = 1.0f;
    MinMaxAABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    float m_TotalTime = 0.0f;
    uint32_t m_StartSeed = 0;
    uint32_t m_CurrentSeed = 0;
    bool m_ResetSeedOnPlay = true;
    RandomGenerator m_Random;
};

// The module's generator that draws fresh seeds for effects that reset their seed on play; main thread only.
RandomGenerator& GetGlobalEffectRandom();
// The module's start: the generator seeded with the wall-clock seconds, and the animation binding made.
void SeedGlobalEffectRandom();
