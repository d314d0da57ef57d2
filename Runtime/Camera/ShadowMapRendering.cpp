#include "Runtime/Camera/ShadowMapRendering.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <limits>

namespace
{
struct ShadowCasterDraw
{
    const SharedMaterialData* material;
    Shader* shader;
    ShaderPass* pass;
    uint32_t nodeIndex;
    uint32_t subMeshIndex;
};

// Built-in values the lit and caster shaders read.
const int kBuiltinMatrixWorldToShadow0 = 6;
const int kBuiltinVectorLightShadowData = 52;
const int kBuiltinVectorLightShadowBias = 53;

void SetBuiltinVector(GfxDevice& device, int index, float x, float y, float z, float w)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetVector(index, x, y, z, w);
    values.dirty = 1;
}
} // namespace

SharedLightData* FindShadowedDirectionalLight(const CullResults& results)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadows == 0 || quality->GetShadowDistance() <= 0.0f)
        return nullptr;
    for (const VisibleLight& visible : results.visibleLights.lights)
        if (visible.light != nullptr && visible.lightType == kLightDirectional && visible.light->shadows.m_Type != 0)
            return visible.light;
    return nullptr;
}

bool RenderDirectionalShadowMap(RenderLoopContext& context, const SharedLightData& light, ForwardShadowMap& map)
{
    map.texture = nullptr;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (!HasGfxDevice() || pool == nullptr || context.queue == nullptr || context.camera == nullptr)
        return false;
    const RenderNodeQueue& queue = *context.queue;

    // The opaque objects whose active sub-shader has a caster pass, and their bounds.
    dynamic_array<ShadowCasterDraw> draws(kMemTempAlloc);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    for (const RenderObjectEntry& entry : context.opaqueObjects)
    {
        if (entry.shader == nullptr || entry.shader->GetShaderImpl() == nullptr)
            continue;
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        if (node.materials == nullptr || int32_t(entry.GetMaterialIndex()) >= node.materialCount)
            continue;
        const SharedMaterialData* material = node.materials[entry.GetMaterialIndex()].sharedMaterialData;
        int32_t passIndex = 0;
        ShaderPass* pass =
            material != nullptr
                ? entry.shader->GetShadowCasterPass(entry.shader->GetShaderImpl()->GetActiveSubShaderIndex(), passIndex)
                : nullptr;
        if (pass == nullptr)
            continue;
        draws.push_back({material, entry.shader, pass, entry.nodeIndex, entry.subMeshIndex});
        boxes.push_back(node.transformInfo.worldAABB);
    }
    if (draws.size() == 0)
        return false;

    const Camera& camera = *context.camera;
    Matrix4x4f culling = context.cullingProjection;
    culling *= context.cullingWorldToCamera;
    Plane planes[6];
    ExtractProjectionPlanes(culling, planes);

    DirectionalCascadeFitInput in{};
    in.lightRight = Normalize(light.localToWorld.GetAxisX());
    in.lightUp = Normalize(light.localToWorld.GetAxisY());
    in.lightForward = Normalize(light.localToWorld.GetAxisZ());
    if (!ComputeShadowCasterFitBox(boxes.data(), int32_t(boxes.size()), planes, true, in.casterBox))
        return false;
    const float inf = std::numeric_limits<float>::infinity();
    in.casterBounds = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    for (const AABB& box : boxes)
    {
        in.casterBounds.Encapsulate(box.GetMin());
        in.casterBounds.Encapsulate(box.GetMax());
    }
    if (!culling.InvertFull(in.inverseCullingMatrix))
        return false;
    in.cameraProjection = context.cullingProjection;
    context.cullingWorldToCamera.InvertFull(in.cameraToWorld);
    in.nearPlane = camera.GetNear();
    in.farPlane = camera.GetFar();
    const QualitySettings& quality = GetQualitySettings();
    in.shadowDistance = std::min(camera.GetFar(), quality.GetShadowDistance());
    in.fieldOfView = camera.GetFieldOfView();
    in.orthographic = camera.GetOrthographic();
    in.shadowProjection = 0;
    in.nearPlaneOffset = quality.GetCurrent().shadowNearPlaneOffset;
    in.reversedZ = false;
    in.cascadeCount = 1;
    in.splitFractions[0] = 0;
    in.splitFractions[1] = 1;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t resolution =
        light.shadows.m_Resolution >= 0 ? light.shadows.m_Resolution : quality.GetCurrent().shadowResolution;
    const int32_t size =
        CalculateShadowMapSize(caps, context.cameraPixelRect.width, context.cameraPixelRect.height, kLightDirectional,
                               Vector2f(1, 1), 3 - resolution, light.shadows.m_CustomResolution);
    in.width = in.height = size;
    DirectionalCascadeFit fit;
    FitDirectionalShadowCascades(in, fit);
    if (!fit.cascades[0].enabled)
        return false;

    RenderTextureDesc desc;
    desc.width = size;
    desc.height = size;
    desc.colorFormat = kFormatShadowAuto;
    desc.depthFormat = kDepthFormat16;
    desc.flags = 0;
    RenderTexture* texture = pool->GetTempBuffer(desc);
    if (texture == nullptr)
        return false;
    texture->SetName("Shadowmap");
    texture->SetFilterMode(1);
    if (!texture->IsCreated() && !texture->Create())
    {
        pool->ReleaseTempBuffer(texture);
        return false;
    }

    GfxDevice& device = GetGfxDevice();
    RenderTexture* previous = camera.GetCurrentTargetTexture();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    RenderTexture::SetActive(texture);
    device.SetViewport(RectInt(0, 0, size, size));
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(1, 1, 1, 1), 1.0f, 0,
                          passContext);
    const ShadowCascadeInfo& cascade = fit.cascades[0];
    device.SetProjectionMatrix(cascade.projection);
    device.SetViewMatrix(cascade.view);
    // Receivers look the map up where the device rasterised each caster: through the projection in the
    // device's own form (its depth range and render-texture orientation), not the engine's.
    Matrix4x4f deviceWorldToShadow;
    deviceWorldToShadow.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        deviceWorldToShadow.Get(i, i) = 0.5f;
        deviceWorldToShadow.Get(i, 3) = 0.5f;
    }
    deviceWorldToShadow *= device.GetDeviceProjectionMatrix();
    deviceWorldToShadow *= cascade.view;
    UpdateDeviceFrustumPlanes(device);
    // The light's bias in clip depth: world units over the cascade's depth range.
    const float depthRange = cascade.farPlane - cascade.nearPlane;
    SetBuiltinVector(device, kBuiltinVectorLightShadowBias,
                     depthRange > 0 ? 2.0f * light.shadows.m_Bias / depthRange : 0, 1, 0, 0);
    {
        DrawBatcher batcher(device, queue, false, false, false);
        for (const ShadowCasterDraw& draw : draws)
            batcher.DrawSingle(passContext, *draw.material, draw.shader, *draw.pass, draw.nodeIndex, draw.subMeshIndex);
        batcher.Flush(kFlushOther);
    }
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    UpdateDeviceFrustumPlanes(device);
    RenderTexture::SetActive(previous);
    SetViewportFromRect(device, context.cameraPixelRect);

    map.texture = texture;
    map.worldToShadow = deviceWorldToShadow;
    return true;
}

void BindForwardShadowMap(const ForwardShadowMap& map, const SharedLightData& light, ShaderPassContext& context)
{
    if (map.texture == nullptr || !HasGfxDevice())
        return;
    TexturePropertyKey key(GetPropertyID("_ShadowMapTexture"));
    context.m_Properties.SetTexture(key, map.texture);
    const Vector4f data = ComputeLightShadowData(0, light.shadows.m_Strength, 0, 0);
    GfxDevice& device = GetGfxDevice();
    SetBuiltinVector(device, kBuiltinVectorLightShadowData, data.x, data.y, data.z, data.w);
    device.GetBuiltinParamValues().matrices[kBuiltinMatrixWorldToShadow0] = map.worldToShadow;
    SetShadowKeywords(context.m_Keywords, kLightDirectional, light.shadows.m_Type, 0, false, false);
}

void ReleaseForwardShadowMap(ForwardShadowMap& map)
{
    if (map.texture == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(map.texture);
    map.texture = nullptr;
}
