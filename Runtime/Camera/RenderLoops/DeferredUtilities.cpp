#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ShadowMapJobHeader.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Kept for the program once made; by instance ID, as the object may be gone at shutdown.
PPtr<Material> s_CombineMaterial;
PPtr<Material> s_BuiltinPassMaterials[kBuiltinShaderKindCount];

constexpr int kDepthNormalsTemporary = 4;
constexpr uint32_t kCombineHideFlags = 61;

void FillDeferredShadowLight(DeferredShadowLight& entry, const VisibleLight& light, CullResults& results,
                             PersistentShadowMaps* cache, const MinMaxAABB& receiverBounds, bool qualityShadows)
{
    entry.light = &light;
    entry.cached = FindPersistentShadowMap(cache, light.light->ownerInstanceID);
    entry.prepared = nullptr;
    if (entry.cached == nullptr && light.shadowSlot != -1 && qualityShadows)
        entry.prepared = PrepareShadowMap(results, light, &receiverBounds);
}

void ReleasePrepared(DeferredShadowLight& entry)
{
    if (entry.prepared == nullptr)
        return;
    entry.prepared->renderNodeQueue.CompleteJobFences();
    ReleaseShadowMapJobHeader(entry.prepared);
    entry.prepared = nullptr;
}
} // namespace

RenderTexture* CombineDepthNormals(Camera& camera)
{
    (void)camera;
    Material* material = s_CombineMaterial;
    if (material == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
        if (shader == nullptr)
            return nullptr;
        material = Material::CreateMaterial(shader, kCombineHideFlags);
        s_CombineMaterial = PPtr<Material>(material);
    }
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    if (stack == nullptr || !HasGfxDevice())
        return nullptr;
    RenderTexture* texture =
        stack->GetOrCreateTemporary(kDepthNormalsTemporary, -1, -1, 0, kFormatRGBA8_UNorm, 0, 1, 0);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(0);
    texture->SetName("Camera DepthNormals");
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    RenderTexture::SetActive(texture);
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0, passContext);
    ImageFilters::Blit(passContext, nullptr, texture, 0, material, 0, ImageFilters::kBlitSetRenderTarget, -1,
                       Vector2f(1, 1), Vector2f(0, 0));
    for (const char* name : {"_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture"})
    {
        TexturePropertyKey key(GetPropertyID(name));
        passContext.m_Properties.SetTexture(key, texture);
    }
    return texture;
}

Material* RefreshBuiltinPassMaterial(int32_t kind, int32_t minimumPasses)
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr || kind < 0 || kind >= kBuiltinShaderKindCount)
        return nullptr;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kind);
    if (setting.m_Mode == 0)
        return nullptr;
    Material* material = s_BuiltinPassMaterials[kind];
    GraphicsSettings::PrepareBuiltinShaderMaterial(setting.m_Shader, material, minimumPasses);
    s_BuiltinPassMaterials[kind] = PPtr<Material>(material);
    if (material == nullptr || material->GetShader() == nullptr ||
        material->GetShader() != static_cast<Shader*>(setting.m_Shader))
        return nullptr;
    return material;
}

void ReleaseDeferredMaterials()
{
    for (PPtr<Material>& slot : s_BuiltinPassMaterials)
    {
        if (Material* material = slot)
            DestroyObjectHighLevel(material);
        slot = PPtr<Material>();
    }
    if (Material* material = s_CombineMaterial)
        DestroyObjectHighLevel(material);
    s_CombineMaterial = PPtr<Material>();
}

void CollectDeferredShadowLights(DeferredShadowLights& out, const VisibleLightSet& lights, CullResults& results,
                                 PersistentShadowMaps* cache, const MinMaxAABB& receiverBounds)
{
    out = DeferredShadowLights();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool qualityShadows = quality != nullptr && quality->GetCurrent().shadows != 0;
    const bool hasMain = lights.hasMainLight && !lights.lights.empty();
    // Directional lights first, then the on-screen spot and point lights; area and fading lights after them.
    const int32_t n = std::min<int32_t>(int32_t(lights.lights.size()),
                                        lights.directionalCount + lights.visibleCounts[0] + lights.visibleCounts[1]);
    const int32_t capacity = n - (hasMain ? 1 : 0);
    if (capacity > 0)
        out.entries = static_cast<DeferredShadowLight*>(
            ZORVA_MALLOC(kMemTempAlloc, sizeof(DeferredShadowLight) * size_t(capacity)));
    for (int32_t i = hasMain ? 1 : 0; i < n; ++i)
    {
        const VisibleLight& light = lights.lights[size_t(i)];
        if (light.light == nullptr || (i >= lights.directionalCount && !light.onScreen))
            continue;
        DeferredShadowLight& entry = out.entries[out.count++];
        entry = DeferredShadowLight();
        FillDeferredShadowLight(entry, light, results, cache, receiverBounds, qualityShadows);
    }
    if (hasMain && lights.lights[0].light != nullptr)
        FillDeferredShadowLight(out.main, lights.lights[0], results, cache, receiverBounds, qualityShadows);
}

void ReleaseDeferredShadowLights(DeferredShadowLights& lights)
{
    for (int32_t i = 0; i < lights.count; ++i)
        ReleasePrepared(lights.entries[i]);
    ReleasePrepared(lights.main);
    if (lights.entries != nullptr)
        ZORVA_FREE(kMemTempAlloc, lights.entries);
    lights = DeferredShadowLights();
}

int32_t DeferredStereoSlice(const GfxDevice& device, DeferredStereoTargets modes)
{
    const int32_t mode = device.GetSinglePassStereo();
    const bool stereo = modes == kDeferredStereoDoubleWide
                            ? mode == kSinglePassStereoSideBySide
                            : mode == kSinglePassStereoInstancing || mode == kSinglePassStereoMultiview;
    return stereo ? -1 : 0;
}

bool ForwardObjectsNeedDepth(const Camera& camera, const VisibleLightSet& lights)
{
    if (!GetGraphicsCaps().hasDepthTextures)
        return false;
    const bool mainShadows = lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light != nullptr &&
                             lights.lights[0].light->shadows.m_Type != 0;
    return mainShadows || (camera.GetDepthTextureMode() & 1u) != 0;
}

void RenderForwardObjectsIntoDepth(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& leftovers,
                                   RenderSurfaceBase* color, RenderSurfaceBase* depth, RenderTexture* target,
                                   bool drawAll, ShaderPassContext& passContext)
{
    if (leftovers.empty() || context.preparedRenderData == nullptr)
        return;
    dynamic_array<RenderObjectEntry> receivers(kMemTempAlloc);
    const dynamic_array<RenderObjectEntry>* list = &leftovers;
    if (!drawAll)
    {
        const RenderNodeQueue& nodes = *context.queue;
        for (const RenderObjectEntry& entry : leftovers)
            if ((nodes.GetNode(entry.nodeIndex).rendererData.flags & kRendererReceiveShadows) != 0 &&
                entry.shader != nullptr && entry.shader->GetShadowCasterPass() != nullptr)
                receivers.push_back(entry);
        if (receivers.empty())
            return;
        list = &receivers;
    }
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(1, &color, depth, target, 0, -1, DeferredStereoSlice(device, kDeferredStereoDoubleWide),
                             0);
    const bool bias = GetGraphicsCaps().needsRedrawnDepthBias;
    if (bias)
        device.SetGlobalDepthBias(1.0f, 0.0f);
    RenderDepthPassFromList(*list, *context.preparedRenderData, ReplacementPair{}, false, passContext,
                            context.worldToCamera);
    if (bias)
        device.SetGlobalDepthBias(0.0f, 0.0f);
}
