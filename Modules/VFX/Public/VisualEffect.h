#pragma once
// The component that plays one visual-effect asset on its game object. While enabled on an active game object it
// is registered with the VFXManager, which runs its prepare, update and post-update passes every frame; the asset
// reference is resolved each time it joins. Its systems, buffers, values and events are built from the asset.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

class VFXFrameBatch;
class VisualEffectAsset;

class VisualEffect : public Behaviour
{
    ZORVA_DECLARE_OBJECT(VisualEffect, Behaviour)
public:
    VisualEffect(MemLabelId label, ObjectCreationMode mode);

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
    // asset's update mode picks one.
    void PrepareUpdate();
    using Behaviour::Update;
    void Update(float fixedDeltaTime, float deltaTime, VFXFrameBatch& batch);
    void PostUpdate() {}

    bool IsRegistered() const { return m_Active; }
    // Seconds of effect time played since the last restart.
    float GetTotalTime() const { return m_TotalTime; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    PPtr<VisualEffectAsset> m_Asset;
    VisualEffectAsset* m_AssetPtr = nullptr;
    bool m_Active = false;
    // Until the effect's renderer reports it visible.
    bool m_Culled = true;
    bool m_Paused = false;
    bool m_StepRequested = false;
    float m_PlayRate = 1.0f;
    float m_TotalTime = 0.0f;
};
