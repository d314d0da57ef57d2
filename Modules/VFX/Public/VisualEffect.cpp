#include "Modules/VFX/Public/VisualEffect.h"

#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"

ZORVA_IMPLEMENT_OBJECT(VisualEffect, 2083052967, kTypeNoFlags)

namespace
{
namespace vfxeffect
{
// Scaled deltas up to this run the frame with no time at all.
constexpr float kMinDeltaTime = 1e-6f;
} // namespace vfxeffect
} // namespace

VisualEffect::VisualEffect(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void VisualEffect::AddToManager()
{
    m_Active = true;
    // A reference to anything but an asset counts as none.
    VisualEffectAsset* asset = m_Asset.Dereference();
    if (asset == nullptr && !m_Asset.IsNull())
        asset = object_cast<VisualEffectAsset>(LoadObjectByInstanceID(m_Asset.GetInstanceID()));
    RebuildFromAsset(asset);
    if (VFXManager* manager = GetVFXManager())
        manager->RegisterEffect(*this);
}

void VisualEffect::RemoveFromManager()
{
    if (VFXManager* manager = GetVFXManager())
        manager->UnregisterEffect(*this);
    m_Active = false;
}

void VisualEffect::RebuildFromAsset(VisualEffectAsset* asset)
{
    // A reference that did not resolve is cleared here.
    m_Asset = PPtr<VisualEffectAsset>(asset);
    m_AssetPtr = asset;
    m_TotalTime = 0.0f;
}

void VisualEffect::OnAssetDestroyed()
{
    m_AssetPtr = nullptr;
}

void VisualEffect::PrepareUpdate()
{
    if (m_AssetPtr == nullptr)
        return;
    const int32_t both = kVFXCullSimulation | kVFXCullBoundsUpdate;
    if (m_Culled && (m_AssetPtr->GetInfos().m_CullingFlags & both) == both)
        return;
    m_AssetPtr->ResetTaskCaches();
}

void VisualEffect::Update(float fixedDeltaTime, float deltaTime, VFXFrameBatch&)
{
    if (m_AssetPtr == nullptr)
        return;
    float delta = m_AssetPtr->GetInfos().m_UpdateMode == kVFXUpdateDeltaTime ? deltaTime : fixedDeltaTime;
    delta *= m_PlayRate;
    if (!(delta > vfxeffect::kMinDeltaTime) || (m_Paused && !m_StepRequested))
        delta = 0.0f;
    // Effect time runs on while the effect is culled and nothing is simulated.
    m_TotalTime += delta;
    m_StepRequested = false;
}
