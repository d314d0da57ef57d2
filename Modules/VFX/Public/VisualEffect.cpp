#include "Modules/VFX/Public/VisualEffect.h"

#include "Modules/VFX/Public/Systems/VFXSystem.h"
#include "Modules/VFX/Public/VFXAttributeBuffer.h"
#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXRenderer.h"
#include "Modules/VFX/Public/VFXTextureGenerator.h"
#include "Modules/VFX/Public/VisualEffectAnimationBinding.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <ctime>
#include <limits>
#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(VisualEffect, 2083052967, kTypeNoFlags)

namespace
{
namespace vfxeffect
{
// Scaled deltas up to this run the frame with no time at all.
constexpr float kMinDeltaTime = 1e-6f;
// Below this mean squared axis length the transform has no inverse worth the name.
constexpr float kDegenerateScale = 1e-30f;
// The baked texture is the effect's own: not saved, not shown, not unloaded with unused assets.
constexpr uint32_t kBakedTextureHideFlags = 61;
// The effect's renderer is not edited on its own.
constexpr uint32_t kRendererHideFlags = 2;
// The stored flag of "m_ResetSeedOnPlay".
constexpr TransferMetaFlags kResetSeedMetaFlags = TransferMetaFlags(0x800000);

RandomGenerator s_GlobalEffectRandom;

Matrix4x4f InverseOrDegenerate(const Matrix4x4f& matrix)
{
    float squared = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        for (int row = 0; row < 3; ++row)
            squared += matrix.Get(row, axis) * matrix.Get(row, axis);
    Matrix4x4f inverse;
    if (squared / 3.0f < kDegenerateScale || !matrix.InvertFull(inverse))
    {
        for (int i = 0; i < 16; ++i)
            inverse.GetPtr()[i] = 0.0f;
        inverse.Get(3, 3) = 1.0f;
    }
    return inverse;
}
} // namespace vfxeffect
} // namespace

using namespace vfxeffect;

RandomGenerator& GetGlobalEffectRandom()
{
    return s_GlobalEffectRandom;
}

void SeedGlobalEffectRandom()
{
    s_GlobalEffectRandom.InitState(int32_t(uint32_t(std::time(nullptr))));
    InitializeVisualEffectAnimationBinding();
}

VisualEffect::VisualEffect(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_GPUBuffers(label), m_GPUBufferEntries(kMemDynamicArray), m_CPUBuffers(label),
      m_Systems(label), m_PropertySheet(label), m_ExposedValues(label), m_EventQueue(kMemDynamicArray)
{
}

VisualEffect::~VisualEffect() = default;

template <class TransferFunction> void VisualEffect::Transfer(TransferFunction& transfer)
{
    // A written component carries its current overrides.
    if constexpr (std::is_same_v<TransferFunction, FastBinaryWrite>)
        m_ExposedValues.WriteToPropertySheet(m_PropertySheet);
    Super::Transfer(transfer);
    transfer.Transfer(m_Asset, "m_Asset");
    transfer.Transfer(m_StartSeed, "m_StartSeed");
    transfer.Transfer(m_ResetSeedOnPlay, "m_ResetSeedOnPlay", kResetSeedMetaFlags);
    transfer.Align();
    transfer.Transfer(m_PropertySheet, "m_PropertySheet");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(VisualEffect)

void VisualEffect::PrepareDestroy()
{
    MainThreadCleanup();
    Super::PrepareDestroy();
}

void VisualEffect::MainThreadCleanup()
{
    ReleaseSystemsAndBuffers();
    if (m_BakedTexture != nullptr)
        DestroyObjectHighLevel(m_BakedTexture);
    m_BakedTexture = nullptr;
}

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
    if (VFXRenderer* renderer = FindRenderer())
        renderer->SetSystemEnabled(true);
}

void VisualEffect::RemoveFromManager()
{
    if (VFXManager* manager = GetVFXManager())
        manager->UnregisterEffect(*this);
    if (VFXRenderer* renderer = FindRenderer())
        renderer->SetSystemEnabled(false);
    m_Active = false;
}

void VisualEffect::RebuildFromAsset(VisualEffectAsset* asset)
{
    // A reference that did not resolve is cleared here.
    m_Asset = PPtr<VisualEffectAsset>(asset);
    m_AssetPtr = asset;
    // The previous build's overrides go into the sheet before its values do.
    m_ExposedValues.WriteToPropertySheet(m_PropertySheet);
    m_ExposedValues.Clear();
    BuildExposedValues();
    CreateBuffers();
    CreateSystems();
    SetupRenderer();
    Reinit();
    // The expressions once and the first bounds; no event, no system update.
    if (m_AssetPtr != nullptr)
        ProcessFrame(true, false, true, nullptr, 0.0f);
}

void VisualEffect::BuildExposedValues()
{
    m_ExposedValues.Build(m_AssetPtr);
    m_ExposedValues.ApplyPropertySheet(m_PropertySheet);
    const VFXExpressionContainer* expressions = m_AssetPtr != nullptr ? &m_AssetPtr->GetInfos().m_Expressions : nullptr;
    const uint32_t curves = expressions != nullptr ? expressions->GetCurveCount() : 0;
    const uint32_t gradients = expressions != nullptr ? expressions->GetGradientCount() : 0;
    if (VFXTextureGenerator::GetCurveRows(curves) + gradients == 0)
    {
        if (m_BakedTexture != nullptr)
            DestroyObjectHighLevel(m_BakedTexture);
        m_BakedTexture = nullptr;
        return;
    }
    if (m_BakedTexture == nullptr)
    {
        m_BakedTexture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_BakedTexture->SetHideFlags(kBakedTextureHideFlags);
    }
    VFXTextureGenerator::InitTexture(curves, gradients, *m_BakedTexture);
}

void VisualEffect::CreateBuffers()
{
    DestroyBuffers();
    if (m_AssetPtr == nullptr)
        return;
    const dynamic_array<VFXGPUBufferDesc>& gpu = m_AssetPtr->GetGPUBufferDescs();
    m_GPUBuffers.reserve(gpu.size());
    for (const VFXGPUBufferDesc& desc : gpu)
        m_GPUBuffers.push_back(
            ZORVA_NEW(ComputeBuffer, GetMemoryLabel())(desc.size, desc.stride, uint32_t(desc.type), 0));
    m_GPUBufferEntries.resize_initialized(gpu.size(), 0);
    const dynamic_array<VFXCPUBufferDesc>& cpu = m_AssetPtr->GetCPUBufferDescs();
    m_CPUBuffers.reserve(cpu.size());
    for (const VFXCPUBufferDesc& desc : cpu)
        m_CPUBuffers.emplace_back().InitFromDesc(desc);
}

void VisualEffect::CreateSystems()
{
    DestroySystems();
    if (m_AssetPtr == nullptr)
        return;
    const size_t count = m_AssetPtr->GetSystemDescs().size();
    for (size_t i = 0; i < count; ++i)
        if (VFXSystem* system = CreateSystem(*this, uint32_t(i)))
            m_Systems.push_back(system);
}

VFXRenderer* VisualEffect::FindRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<VFXRenderer>() : nullptr;
}

VFXRenderer* VisualEffect::AddRendererComponent()
{
    core::string error;
    Component* renderer = AddComponent(GetGameObject(), "VFXRenderer", &error);
    if (!error.empty())
        LogStringMsg("%s", error.c_str());
    return renderer != nullptr ? object_cast<VFXRenderer>(renderer) : nullptr;
}

void VisualEffect::SetupRenderer()
{
    if (IsPersistent() || GetGameObjectPtr() == nullptr)
        return;
    VFXRenderer* renderer = FindRenderer();
    if (renderer == nullptr)
        renderer = AddRendererComponent();
    if (renderer == nullptr)
        return;
    renderer->SetHideFlags(kRendererHideFlags);
    const VFXRendererSettings settings =
        m_AssetPtr != nullptr ? m_AssetPtr->GetInfos().m_RendererSettings : VFXRendererSettings();
    renderer->SetMotionVectorGenerationMode(uint32_t(settings.motionVectorGenerationMode) & 3u);
    renderer->SetShadowCastingMode(uint32_t(settings.shadowCastingMode) & 3u);
    renderer->SetReceiveShadows(settings.receiveShadows);
    renderer->SetLocalBounds((m_Bounds.m_Min + m_Bounds.m_Max) * 0.5f, (m_Bounds.m_Max - m_Bounds.m_Min) * 0.5f);
    renderer->SetSystems(m_Systems);
}

void VisualEffect::Reinit()
{
    for (VFXSystem* system : m_Systems)
        system->Reset();
    Restart(nullptr);
}

void VisualEffect::Restart(const VFXEventAttribute* attribute)
{
    m_TotalTime = 0.0f;
    const uint32_t seed = m_ResetSeedOnPlay ? GetGlobalEffectRandom().Next() : m_StartSeed;
    m_CurrentSeed = seed;
    m_Random.InitState(int32_t(seed));
    if (m_AssetPtr == nullptr)
        return;
    SendEvent(GetVFXOnPlayEventName(), attribute);
    Simulate(m_AssetPtr->GetInfos().m_PreWarmStepCount, m_AssetPtr->GetInfos().m_PreWarmDeltaTime);
}

void VisualEffect::SendEvent(const FastPropertyName& name, const VFXEventAttribute* attribute)
{
    if (m_AssetPtr == nullptr || !m_Active)
        return;
    VFXEventAttribute* copy = VFXEventAttribute::Create(kMemVFX);
    if (attribute != nullptr && attribute->GetBuffer() != nullptr)
        *copy->GetBuffer() = *attribute->GetBuffer();
    else
        copy->InitFromAsset(*m_AssetPtr);
    m_EventQueue.push_back({VFXEventQueueEntry::kEvent, uint32_t(name.index), 0.0f, copy});
}

void VisualEffect::Simulate(uint32_t stepCount, float stepDeltaTime)
{
    if (m_AssetPtr == nullptr || stepCount == 0 || !m_Active)
        return;
    m_EventQueue.push_back({VFXEventQueueEntry::kSimulation, stepCount, stepDeltaTime, nullptr});
}

void VisualEffect::PrepareUpdate()
{
    if (m_AssetPtr == nullptr)
        return;
    const int32_t both = kVFXCullSimulation | kVFXCullBoundsUpdate;
    if (m_Culled && (m_AssetPtr->GetInfos().m_CullingFlags & both) == both)
        return;
    m_AssetPtr->ResetTaskCaches();
    GetValueContainer().RefreshObjects();
}

void VisualEffect::Update(float fixedDeltaTime, float deltaTime, VFXFrameBatch& batch)
{
    if (m_AssetPtr == nullptr)
        return;
    const VisualEffectInfo& infos = m_AssetPtr->GetInfos();
    float delta = infos.m_UpdateMode == kVFXUpdateDeltaTime ? deltaTime : fixedDeltaTime;
    delta *= m_PlayRate;
    if (!(delta > kMinDeltaTime) || (m_Paused && !m_StepRequested))
        delta = 0.0f;
    const bool updateBounds = !m_Culled || (infos.m_CullingFlags & kVFXCullBoundsUpdate) == 0;
    const bool simulate = !m_Culled || (infos.m_CullingFlags & kVFXCullSimulation) == 0;
    ProcessFrame(updateBounds, simulate, m_Culled, &batch, delta);
    // Effect time runs on while the effect is culled and nothing is simulated.
    m_TotalTime += delta;
    m_StepRequested = false;
}

void VisualEffect::ProcessFrame(bool updateBounds, bool simulate, bool culled, VFXFrameBatch* batch, float deltaTime)
{
    if (m_AssetPtr == nullptr)
        return;
    VFXEvaluationContext context;
    context.deltaTime = deltaTime;
    context.totalTime = m_TotalTime;
    context.seed = m_CurrentSeed;
    context.random = &m_Random;
    context.culled = culled;
    if (simulate)
        ProcessEventQueue(context);
    else if (!updateBounds)
        return;
    // An event pass may have let go of the asset.
    if (m_AssetPtr == nullptr)
        return;
    VFXExpressionContainer& expressions = m_AssetPtr->GetInfos().m_Expressions;
    if (expressions.m_NeedsLocalToWorld && GetGameObjectPtr() != nullptr)
        if (Transform* transform = GetGameObject().QueryComponent<Transform>())
        {
            context.localToWorld = transform->GetLocalToWorldMatrix();
            if (expressions.m_NeedsWorldToLocal)
                context.worldToLocal = InverseOrDegenerate(context.localToWorld);
        }
    const VFXCameraInfo noCamera;
    expressions.Evaluate(GetValueContainer(), context, batch != nullptr ? batch->GetCameraInfo() : noCamera,
                         m_BakedTexture);
    if (updateBounds)
    {
        const float inf = std::numeric_limits<float>::infinity();
        MinMaxAABB box(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
        for (const VFXSystem* system : m_Systems)
            system->ComputeBounds(box);
        const bool empty = box.m_Min == Vector3f(inf, inf, inf) || box.m_Max == Vector3f(-inf, -inf, -inf);
        const bool same = box.m_Min == m_Bounds.m_Min && box.m_Max == m_Bounds.m_Max;
        // Only a renderer reads the bounds; an unchanged box leaves its render node alone.
        if (!empty && !same)
            if (VFXRenderer* renderer = FindRenderer())
            {
                m_Bounds = box;
                renderer->SetLocalBounds((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
            }
    }
    if (simulate && batch != nullptr)
        for (VFXSystem* system : m_Systems)
            system->Update(context, *batch);
}

VFXSystem* VisualEffect::FindSystem(uint32_t assetIndex) const
{
    if (m_Systems.empty())
        return nullptr;
    // The list is in ascending asset index with gaps: walk back from the index's own position.
    for (size_t i = std::min<size_t>(assetIndex, m_Systems.size() - 1) + 1; i-- > 0;)
    {
        const uint32_t index = m_Systems[i]->GetSystemIndex();
        if (index == assetIndex)
            return m_Systems[i];
        if (index < assetIndex)
            return nullptr;
    }
    return nullptr;
}

void VisualEffect::ProcessEventQueue(VFXEvaluationContext& context)
{
    if (m_EventQueue.empty())
        return;
    // Taken whole: what is queued from here on waits for the next pass, the queue keeps its storage.
    dynamic_array<VFXEventQueueEntry> entries(kMemTempAlloc);
    entries.assign(m_EventQueue.begin(), m_EventQueue.end());
    m_EventQueue.resize_uninitialized(0);
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const VFXEventQueueEntry& entry = entries[e];
        if (entry.kind == VFXEventQueueEntry::kSimulation)
        {
            for (uint32_t k = 0; k < entry.nameOrCount && m_AssetPtr != nullptr; ++k)
            {
                VFXManager* manager = GetVFXManager();
                VFXFrameBatch* immediate = manager != nullptr ? &manager->GetImmediateBatch() : nullptr;
                if (immediate != nullptr)
                    immediate->Reset(manager->GetFrameBatch().GetCameraInfo().mainCamera);
                ProcessFrame(false, true, true, immediate, entry.stepDeltaTime);
                if (immediate != nullptr)
                    immediate->ProcessUpdateList();
                m_TotalTime += entry.stepDeltaTime;
            }
            continue;
        }
        const VFXEventDesc* found = nullptr;
        if (m_AssetPtr != nullptr)
            for (const VFXEventDesc& desc : m_AssetPtr->GetEventDescs())
                if (uint32_t(desc.name.index) == entry.nameOrCount)
                {
                    found = &desc;
                    break;
                }
        if (found != nullptr)
        {
            for (int pass = 0; pass < 2; ++pass)
                for (const uint32_t index : pass == 0 ? found->playSystems : found->stopSystems)
                {
                    VFXSystem* system = FindSystem(index);
                    if (system == nullptr)
                        continue;
                    const VFXSystemTypeFunctions* functions =
                        GetVFXSystemTypeFunctions(m_AssetPtr->GetSystemDescs()[index].type);
                    auto operation = functions == nullptr ? nullptr : pass == 0 ? functions->play : functions->stop;
                    if (operation != nullptr)
                        operation(*system, context, entry.attribute);
                }
        }
        VFXEventAttribute::Destroy(entry.attribute, kMemVFX);
    }
}

void VisualEffect::DestroySystems()
{
    for (VFXSystem* system : m_Systems)
        DestroySystem(system);
    m_Systems.clear();
    if (VFXManager* manager = GetVFXManager())
        manager->GetFrameBatch().GetRenderList().Reset();
}

void VisualEffect::DestroyBuffers()
{
    for (ComputeBuffer* buffer : m_GPUBuffers)
        ZORVA_DELETE(buffer, GetMemoryLabel());
    m_GPUBuffers.clear();
    m_GPUBufferEntries.clear();
    for (VFXAttributeBuffer& buffer : m_CPUBuffers)
        buffer.Reset();
    m_CPUBuffers.clear();
}

void VisualEffect::ReleaseSystemsAndBuffers()
{
    DestroySystems();
    DestroyBuffers();
    for (const VFXEventQueueEntry& entry : m_EventQueue)
        VFXEventAttribute::Destroy(entry.attribute, kMemVFX);
    m_EventQueue.clear_dealloc();
    m_AssetPtr = nullptr;
}

void VisualEffect::OnAssetDestroyed()
{
    if (VFXRenderer* renderer = FindRenderer())
        renderer->ClearOutputs();
    ReleaseSystemsAndBuffers();
}
