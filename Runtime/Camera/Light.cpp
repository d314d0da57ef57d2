#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraAnimationBinding.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Light, 108, kTypeNoFlags, &Light::InitializeClass, nullptr, &Light::CleanupClass)

namespace
{
bool ActiveColorSpaceIsLinear()
{
    return GetActiveColorSpace() == 1;
}
} // namespace

bool LightsUseLinearIntensity()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetLightsUseLinearIntensity();
}

namespace
{
void RefreshLightsForIntensityMode(bool linear)
{
    if (LightManager* manager = GetLightManagerPtr())
        for (Light* light = manager->GetFirstLight(); light != nullptr; light = LightManager::GetNextLight(*light))
            light->UpdateFinalColor(linear);
}
} // namespace

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(9);
    if (transfer.IsReading())
        UnshareLightData();
    SharedLightData& d = *m_LightData;
    transfer.Transfer(d.type, "m_Type");
    transfer.Transfer(d.color, "m_Color");
    transfer.Transfer(d.intensity, "m_Intensity");
    transfer.Transfer(d.range, "m_Range");
    transfer.Transfer(d.spotAngle, "m_SpotAngle");
    if (transfer.IsReading() && transfer.IsVersionAtMost(8))
        d.innerSpotAngle = SharedLightData::GetDefaultInnerSpotAngle(d.spotAngle);
    else
        transfer.Transfer(d.innerSpotAngle, "m_InnerSpotAngle");
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
        d.cookieSize = d.spotAngle * 2.0f;
    else
        transfer.Transfer(d.cookieSize, "m_CookieSize");
    transfer.Transfer(d.shadows, "m_Shadows");
    transfer.Transfer(d.cookie, "m_Cookie");
    transfer.Transfer(d.drawHalo, "m_DrawHalo");
    transfer.Align();
    transfer.Transfer(d.bakingOutput, "m_BakingOutput");
    if (transfer.IsReading() && transfer.IsVersionAtMost(6))
    {
        bool lightmapped = d.bakingOutput.isBaked;
        transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
        transfer.Align();
        d.bakingOutput.probeOcclusionLightIndex = -1;
        d.bakingOutput.occlusionMaskChannel = -1;
        d.bakingOutput.isBaked = lightmapped;
        d.bakingOutput.lightmapBakeMode.lightmapBakeType = lightmapped ? kLightmapBaked : kLightmapRealtime;
        if (!lightmapped)
            d.bakingOutput.lightmapBakeMode.mixedLightingMode = 2;
    }
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(d.renderMode, "m_RenderMode");
    transfer.Transfer(d.cullingMask, "m_CullingMask");
    transfer.Transfer(d.renderingLayerMask, "m_RenderingLayerMask");
    transfer.Transfer(d.lightmapping, "m_Lightmapping");
    transfer.Transfer(d.shadowCasterMode, "m_LightShadowCasterMode");
    transfer.Transfer(d.areaSize, "m_AreaSize", MetaInlineStyle);
    transfer.Transfer(d.bounceIntensity, "m_BounceIntensity");
    transfer.Transfer(d.colorTemperature, "m_ColorTemperature");
    transfer.Transfer(d.useColorTemperature, "m_UseColorTemperature");
    transfer.Align();
    transfer.Transfer(d.boundingSphereOverride, "m_BoundingSphereOverride", MetaInlineStyle);
    transfer.Transfer(d.useBoundingSphereOverride, "m_UseBoundingSphereOverride");
    transfer.Align();
    if (transfer.IsReading())
        TransferReadConversions(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Light)

template <class TransferFunction> void Light::TransferReadConversions(TransferFunction& transfer)
{
    SharedLightData& d = *m_LightData;
    if (transfer.IsVersionAtMost(5))
    {
        d.intensity *= 2.0f;
        if (ActiveColorSpaceIsLinear())
            d.intensity = LinearToGammaSpace(d.intensity);
    }
    if (transfer.IsVersionAtMost(7))
    {
        d.colorTemperature = 6570.0f;
        d.useColorTemperature = false;
    }
    if (transfer.IsVersionAtMost(8) && d.type == kLightRectangle)
    {
        // Below the old cut-off intensity no real range exists: such a light reaches nothing, as one of
        // intensity 0 does.
        const float reach = d.intensity / 0.005f - 1.0f;
        d.range = reach > 0.0f ? std::sqrt(reach) * 0.5f * std::max(d.areaSize.x, d.areaSize.y) : 0.0f;
    }
}

Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_LightData(ZORVA_NEW(SharedLightData, label)(label)), m_PreviousLight(nullptr),
      m_NextLight(nullptr), m_Listed(false)
{
}

Light::~Light()
{
    if (m_LightData != nullptr)
        m_LightData->Release();
    m_LightData = nullptr;
}

void Light::InitializeClass()
{
    RegisterAllowNameConversion(GetClassStringStatic(), "m_IndirectIntensity", "m_BounceIntensity");
    GraphicsSettings::SetLightRefreshFunction(&RefreshLightsForIntensityMode);
    RegisterLightAnimationBinding();
}

void Light::CleanupClass()
{
    GraphicsSettings::SetLightRefreshFunction(nullptr);
    UnregisterLightAnimationBinding();
}

void Light::UnshareLightData()
{
    if (m_LightData->GetReferenceCount() == 1)
        return;
    SharedLightData* copy = ZORVA_NEW(SharedLightData, GetMemoryLabel())(*m_LightData);
    m_LightData->Release();
    m_LightData = copy;
}

void Light::Reset()
{
    Super::Reset();
    UnshareLightData();
    m_LightData->Reset();
    m_Flare = FlareReference();
    Precalc();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareLightData();
    m_LightData->ownerInstanceID = GetInstanceID();
    m_LightData->Validate();
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UnshareLightData();
    m_LightData->ownerInstanceID = GetInstanceID();
    m_LightData->AttachFalloffTable();
    const GameObject* gameObject = GetGameObjectPtr();
    if ((mode & 1) == 0 && GetEnabled() && gameObject != nullptr && gameObject->IsActive())
        CopyTransformMatrices();
    Precalc();
    m_LightData->UpdateCookieTexture();
    NotifyChanged();
}

void Light::CopyTransformMatrices()
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
        m_LightData->UpdateLightMatrices(*transform);
}

void Light::AddToManager()
{
    UnshareLightData();
    CopyTransformMatrices();
    if (!m_Listed)
        if (LightManager* manager = GetLightManagerPtr())
            manager->AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (m_Listed)
        if (LightManager* manager = GetLightManagerPtr())
            manager->RemoveLight(*this);
    RemoveHalo();
    RemoveFlare();
}

void Light::RemoveFlare()
{
    if (m_FlareHandle != -1)
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->ReleaseFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::SetFlare(InstanceID flare)
{
    m_Flare.instanceID = flare;
    SetupFlare();
}

void Light::SetupFlare()
{
    GameObject* go = GetGameObjectPtr();
    Flare* flare = object_cast<Flare>(Object::IDToPointer(m_Flare.instanceID));
    if (flare == nullptr || go == nullptr || !go->IsActive() || !GetEnabled())
    {
        RemoveFlare();
        return;
    }
    FlushTransformChanges();
    FlareManager& flares = GetFlareManager();
    if (m_FlareHandle == -1)
        m_FlareHandle = flares.AddFlare(kFlareSystemLight);
    // The gamma-space colour, as for the halo, without the strength factor.
    ColorRGBAf color = m_LightData->finalColor;
    if (GetActiveColorSpace() == 1)
        color =
            ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
    const RenderSettings* settings = GetRenderSettingsPtr();
    flares.UpdateFlare(m_FlareHandle, flare, go->GetTransformPtr(), m_LightData->type == 1, color, 6,
                       settings != nullptr ? settings->GetFlareStrength() : 1.0f,
                       settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f);
}

void Light::RemoveHalo()
{
    if (m_HaloHandle != 0)
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloHandle);
    m_HaloHandle = 0;
}

void Light::SetupHalo()
{
    GameObject* go = GetGameObjectPtr();
    if (!m_LightData->drawHalo || go == nullptr || !go->IsActive() || !GetEnabled())
    {
        RemoveHalo();
        return;
    }
    const RenderSettings* settings = GetRenderSettingsPtr();
    const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
    HaloManager& halos = GetHaloManager();
    if (m_HaloHandle == 0)
        m_HaloHandle = halos.AddHalo(kHaloSystemLight);
    if (m_HaloHandle == 0)
        return;
    // The halo gets the gamma-space colour in both colour spaces.
    ColorRGBAf color = m_LightData->finalColor;
    if (GetActiveColorSpace() == 1)
        color =
            ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
    const float factor = LinearToGammaSpace(strength);
    // A colour that is not a number (damaged data) gives 0.
    auto byte = [factor](float c)
    { return c * factor > 0.0f ? uint8_t(std::min(c * factor, 1.0f) * 255.0f + 0.5f) : uint8_t(0); };
    const int32_t type = m_LightData->type;
    const float size = strength * (type == 3 || type == 4 ? std::max(m_LightData->areaSize.x, m_LightData->areaSize.y)
                                                          : m_LightData->range);
    halos.UpdateHalo(m_HaloHandle, go->GetTransformPtr(),
                     ColorRGBA32(byte(color.r), byte(color.g), byte(color.b), byte(color.a)),
                     1u << (go->GetLayer() & 31), size);
}

void Light::Precalc()
{
    UnshareLightData();
    m_LightData->hasCookie = m_LightData->cookie.Dereference() != nullptr;
    m_LightData->Precalc(LightsUseLinearIntensity());
    if (m_Listed)
    {
        SetupHalo();
        SetupFlare();
    }
}

void Light::NotifyChanged()
{
    if (LightManager* manager = GetLightManagerPtr())
        manager->NotifyLightChanged(*this);
}

void Light::FlushTransformChanges()
{
    LightManager* manager = GetLightManagerPtr();
    if (manager != nullptr && !manager->IsLightTransformUnchanged(*this))
        manager->UpdateChangedLights();
}

void Light::OnTransformChanged()
{
    UnshareLightData();
    CopyTransformMatrices();
    m_LightData->Precalc(LightsUseLinearIntensity());
}

void Light::UpdateFinalColor(bool linear)
{
    UnshareLightData();
    m_LightData->UpdateFinalColor(linear);
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_LightData->color = color;
    NotifyChanged();
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    m_LightData->intensity = std::max(intensity, 0.0f);
    NotifyChanged();
    Precalc();
}

void Light::SetRange(float range)
{
    UnshareLightData();
    m_LightData->range = range > 0.0f ? range : 0.0f;
    NotifyChanged();
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    UnshareLightData();
    m_LightData->spotAngle = angle;
    CheckConsistency();
    NotifyChanged();
    Precalc();
}

void Light::SetCookieSize(float size)
{
    UnshareLightData();
    m_LightData->cookieSize = size;
    CheckConsistency();
    NotifyChanged();
    Precalc();
}

void Light::SetDrawHalo(bool drawHalo)
{
    UnshareLightData();
    m_LightData->drawHalo = drawHalo;
    NotifyChanged();
    SetupHalo();
}

void Light::SetShadowStrength(float strength)
{
    UnshareLightData();
    const float clamped = strength == strength ? std::clamp(strength, 0.0f, 1.0f) : 1.0f;
    if (!(clamped == strength))
    {
        char message[96];
        std::snprintf(message, sizeof message, "Shadow strength %f was clamped to 0..1 range.", double(strength));
        DebugStringToFile(message, __FILE__, __LINE__, kLogModeScriptingWarning, GetInstanceID());
    }
    m_LightData->shadows.m_Strength = clamped;
    NotifyChanged();
}

void Light::SetShadowBias(float bias)
{
    UnshareLightData();
    m_LightData->shadows.m_Bias = bias;
    NotifyChanged();
}

void Light::SetShadowNormalBias(float bias)
{
    UnshareLightData();
    m_LightData->shadows.m_NormalBias = bias;
    NotifyChanged();
}

void Light::SetShadowNearPlane(float nearPlane)
{
    UnshareLightData();
    m_LightData->shadows.m_NearPlane = nearPlane;
    NotifyChanged();
}

uint32_t Light::GetShadowMapPassMask() const
{
    switch (GetLightType())
    {
    case kLightPoint:
        return kShadowMapPassPointFaces;
    case kLightDirectional:
        return kShadowMapPassDirectionalCascades;
    case kLightSpot:
        return kShadowMapPassSpot;
    default:
        return 0;
    }
}
