/*
 * Reads and writes the project's rendering defaults and puts them to work for the renderer.
 * Transfer fills the members from stored data and tells the lights when a flag that affects them
 * changes, through a function pointer shared by the whole process. Shaders, the sprite material
 * and variant collections are held as references and loaded by instance ID when a method needs
 * them. SelectPlatformShaderDefines needs both the loaded defines list and a graphics device, so
 * it has to run after both exist. The free functions at the end reach the one instance through the
 * manager table.
 */
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(GraphicsSettings, 30, kTypeNoFlags, &GraphicsSettings::InitializeClass, nullptr,
                                      &GraphicsSettings::CleanupClass)

namespace
{
namespace graphics_settings
{
constexpr uint32_t kBuiltinMaterialHideFlags = 61;
// Null until SetLightRefreshFunction is called; RefreshLightsForIntensityMode tests for that.
GraphicsSettings::LightRefreshFunction s_RefreshLights = nullptr;
} // namespace graphics_settings
} // namespace

template <class TransferFunction> void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}

template <class TransferFunction> void TierGraphicsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderingPath, "renderingPath");
    transfer.Transfer(hdrMode, "hdrMode");
    transfer.Transfer(realtimeGICPUUsage, "realtimeGICPUUsage");
    TransferStoredBool(transfer, useCascadedShadowMaps, "useCascadedShadowMaps");
    TransferStoredBool(transfer, prefer32BitShadowMaps, "prefer32BitShadowMaps");
    TransferStoredBool(transfer, enableLPPV, "enableLPPV");
    TransferStoredBool(transfer, useHDR, "useHDR");
    // Pads the data after the flags, so that whatever follows this block starts aligned.
    transfer.Align();
}

template <class TransferFunction> void ShaderDefineBits::Transfer(TransferFunction& transfer)
{
    // Written as one word; a longer stored array keeps its first word, an empty one reads as no defines.
    std::vector<uint32_t> words(1, bits);
    // The array starts with one element, so writing stores exactly one word. For example, reading
    // a stored array of 5 and 9 gives bits = 5.
    transfer.TransferSTLStyleArray(words);
    transfer.Align();
    // Writing must leave the bits alone; only a read takes the word back.
    if (transfer.IsReading())
        bits = words.empty() ? 0u : words[0];
}

template <class TransferFunction> void PlatformShaderDefines::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(shaderPlatform, "shaderPlatform");
    // The stored names count tiers from 1 while the array counts from 0, so defines[0] is Tier1.
    transfer.Transfer(defines[0], "defines_Tier1");
    transfer.Transfer(defines[1], "defines_Tier2");
    transfer.Transfer(defines[2], "defines_Tier3");
    transfer.Align();
}

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_TransparencySortMode(0), m_TransparencySortAxis(0, 0, 1),
      m_ShaderDefinesPerShaderCompiler(kMemRenderer), m_LightsUseLinearIntensity(false),
      m_LightsUseColorTemperature(false), m_RealtimeAreaLights(false)
{
}

// The defines list per platform and the defines currently selected are not touched either.
void GraphicsSettings::Reset()
{
    Super::Reset();
    // Kinds 0 to 7 map one to one onto the eight blocks, kind 0 through the default case of the
    // switch. A kind added without its own case would land on m_Deferred again and leave its own
    // block as it was.
    for (int32_t kind = 0; kind < kBuiltinShaderKindCount; ++kind)
        GetBuiltinShaderSettings(kind).m_Mode = 1;
    m_PreloadedShaders.clear();
    for (TierGraphicsSettings& tier : m_TierSettings)
        tier = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0, 0, 1);
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
    m_RealtimeAreaLights = false;
}

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    // The version written with the data, which the IsVersionAtMost test below relies on when
    // reading.
    transfer.SetVersion(12);
    Super::Transfer(transfer);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_ScreenSpaceShadows, "m_ScreenSpaceShadows");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_DepthNormals, "m_DepthNormals");
    transfer.Transfer(m_MotionVectors, "m_MotionVectors");
    transfer.Transfer(m_LightHalo, "m_LightHalo");
    transfer.Transfer(m_LensFlare, "m_LensFlare");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    transfer.Transfer(m_CustomRenderPipeline, "m_CustomRenderPipeline");
    transfer.Transfer(m_TransparencySortMode, "m_TransparencySortMode");
    transfer.Transfer(m_TransparencySortAxis, "m_TransparencySortAxis");
    transfer.Transfer(m_TierSettings[0], "m_TierSettings_Tier1");
    transfer.Transfer(m_TierSettings[1], "m_TierSettings_Tier2");
    transfer.Transfer(m_TierSettings[2], "m_TierSettings_Tier3");
    // Only the list is stored. The current defines are derived from it by
    // SelectPlatformShaderDefines and are not part of the data.
    transfer.Transfer(m_ShaderDefinesPerShaderCompiler, "m_ShaderDefinesPerShaderCompiler");

    // A flag that reads differently from the one in force refreshes the lights; one absent from the data
    // keeps the value in force and refreshes nothing.
    bool linear = m_LightsUseLinearIntensity;
    TransferStoredBool(transfer, linear, "m_LightsUseLinearIntensity");
    bool temperature = m_LightsUseColorTemperature;
    TransferStoredBool(transfer, temperature, "m_LightsUseColorTemperature");
    // Writing is done here; what follows compares and applies values that were just read.
    if (!transfer.IsReading())
        return;
    if (linear != m_LightsUseLinearIntensity)
    {
        // The member is set before the refresh, so light code that asks the settings during the
        // call sees the new value.
        m_LightsUseLinearIntensity = linear;
        RefreshLightsForIntensityMode(linear);
    }
    if (temperature != m_LightsUseColorTemperature)
    {
        m_LightsUseColorTemperature = temperature;
        // The hook takes the intensity mode, so a change of temperature passes the mode in force.
        // When both flags change the hook runs twice, and the second run sees both new values.
        RefreshLightsForIntensityMode(m_LightsUseLinearIntensity);
    }
    // Data of version 10 or older ends with both flags off, whatever was read or in force before.
    if (transfer.IsVersionAtMost(10))
    {
        m_LightsUseLinearIntensity = false;
        m_LightsUseColorTemperature = false;
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(GraphicsSettings)

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t kind)
{
    switch (kind)
    {
    case kBuiltinShaderDeferredReflections:
        return m_DeferredReflections;
    case kBuiltinShaderLegacyDeferredLighting:
        return m_LegacyDeferred;
    case kBuiltinShaderScreenSpaceShadows:
        return m_ScreenSpaceShadows;
    case kBuiltinShaderDepthNormals:
        return m_DepthNormals;
    case kBuiltinShaderMotionVectors:
        return m_MotionVectors;
    case kBuiltinShaderLightHalo:
        return m_LightHalo;
    case kBuiltinShaderLensFlare:
        return m_LensFlare;
    default:
        return m_Deferred;
    }
}

void GraphicsSettings::PrepareBuiltinShaderMaterial(const PPtr<Shader>& reference, Material*& slot,
                                                    int32_t minimumPasses)
{
    Shader* shader = LoadBuiltinShader(reference);
    // With no shader the slot keeps the material it had, so a caller must still check what is in
    // it.
    if (shader == nullptr)
        return;
    ShaderImpl* impl = shader->GetShaderImpl();
    // The order matters: the active sub-shader is asked for only once there is at least one. With
    // a minimum of 1, a sub-shader without passes is turned away here.
    if (impl == nullptr || impl->GetSubShaderCount() == 0 || impl->GetActiveSubShader().GetPassCount() < minimumPasses)
    {
        // Nothing remembers the failure, so the message is logged again on each call with the same
        // shader.
        DebugStringToFile(
            Format("This custom render path shader needs to have at least %i passes.", minimumPasses).c_str(), __FILE__,
            __LINE__, kLogModeError, shader->GetInstanceID());
        return;
    }
    // An existing material is kept and retargeted, so other pointers to it stay valid. The shader
    // is set only when it differs.
    if (slot != nullptr)
    {
        if (slot->GetShader() != shader)
            slot->SetShader(shader);
        return;
    }
    // The new material belongs to the caller, who has to destroy it, as
    // HaloManager::ReleaseHaloMaterial does.
    slot = Material::CreateMaterial(shader, graphics_settings::kBuiltinMaterialHideFlags);
}

Shader* GraphicsSettings::LoadBuiltinShader(const PPtr<Shader>& reference)
{
    Shader* shader = reference;
    // A load is tried only when the reference names something but gave no object; an unset
    // reference returns null at once.
    if (shader == nullptr && reference.GetInstanceID() != kInstanceIDNone)
        shader = object_cast<Shader>(LoadObjectByInstanceID(reference.GetInstanceID()));
    return shader;
}

InstanceID GraphicsSettings::GetDefaultSpriteMaterial(bool noDefault) const
{
    // No scriptable pipeline supplies a 2D material in this player.
    if (noDefault)
        return kInstanceIDNone;
    const InstanceID material = m_SpritesDefaultMaterial.GetInstanceID();
    // The material lives in another file (the built-in resources): it is loaded on the first ask, since
    // renderers only draw with materials that are in memory.
    LoadObjectByInstanceID(material);
    // The ID is returned as stored; the result of the load is not looked at.
    return material;
}

InstanceID GraphicsSettings::GetDefault2DMaterial() const
{
    // Kind 7: the asset's "get_default2DMaterial".
    if (m_CustomRenderPipeline.GetInstanceID() != kInstanceIDNone)
        if (Material* material = GetRenderPipelineDefaultMaterial(7))
            return material->GetInstanceID();
    return GetDefaultSpriteMaterial(false);
}

void GraphicsSettings::SetSpritesDefaultMaterial(Material* material)
{
    m_SpritesDefaultMaterial = material;
}

void GraphicsSettings::WarmupPreloadedShaders()
{
    for (const PreloadedShadersReference& reference : m_PreloadedShaders)
    {
        // Objects already in memory are used as they are; the others are loaded first.
        Object* object = Object::IDToPointer(reference.instanceID);
        if (object == nullptr && reference.instanceID != kInstanceIDNone)
            object = LoadObjectByInstanceID(reference.instanceID);
        // A reference that is unset or does not resolve to a collection is passed over, and the
        // loop goes on.
        if (ShaderVariantCollection* collection = object_cast<ShaderVariantCollection>(object))
            collection->WarmUp(false);
    }
}

void GraphicsSettings::SelectPlatformShaderDefines()
{
    // The platform comes from the device's renderer, so without a device the current defines stay
    // as they are.
    if (!HasGfxDevice())
        return;
    const uint32_t platform = GetShaderCompilerPlatform(int32_t(GetGfxDevice().GetRenderer()));
    // The first entry for the platform wins. When none matches, the defines selected earlier stay
    // in force.
    for (const PlatformShaderDefines& entry : m_ShaderDefinesPerShaderCompiler)
        if (uint32_t(entry.shaderPlatform) == platform)
        {
            m_CurrentPlatformDefines = entry;
            return;
        }
}

void GraphicsSettings::RefreshLightsForIntensityMode(bool linear)
{
    if (graphics_settings::s_RefreshLights != nullptr)
        graphics_settings::s_RefreshLights(linear);
}

void GraphicsSettings::SetLightRefreshFunction(LightRefreshFunction function)
{
    // There is one slot: a later function replaces the earlier one, and null turns refreshing off.
    graphics_settings::s_RefreshLights = function;
}

const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int32_t tier) const
{
    // An out-of-range tier is moved to the nearest end: -1 gives tier 0 and 5 gives tier 2.
    return m_TierSettings[std::clamp(tier, 0, kTierCount - 1)];
}

TierGraphicsSettings& GraphicsSettings::GetTierSettings(int32_t tier)
{
    // Clamped like the const overload, but changes made through this reference go straight into
    // the stored tier.
    return m_TierSettings[std::clamp(tier, 0, kTierCount - 1)];
}

void GraphicsSettings::InitializeClass()
{
    CreateRenderManager();
}

void GraphicsSettings::CleanupClass()
{
    DestroyRenderManager();
}

GraphicsSettings& GetGraphicsSettings()
{
    // The pointer is not tested, so this may be called only while the settings are loaded;
    // elsewhere use GetGraphicsSettingsPtr and check for null.
    return *GetGraphicsSettingsPtr();
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    // The cast is not checked at run time, so the slot must hold a GraphicsSettings or null.
    return static_cast<GraphicsSettings*>(GetManagerBySlot(ManagerContext::kGraphicsSettings));
}

const TierGraphicsSettings* GetActiveTierGraphicsSettings()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // The result points into the settings object: it shows later changes to the tier and must not
    // be kept beyond that object's life.
    return settings != nullptr ? &settings->GetTierSettings(GetGraphicsCaps().activeTier) : nullptr;
}
