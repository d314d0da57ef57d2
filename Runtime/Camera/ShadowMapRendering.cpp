#include "Runtime/Camera/ShadowMapRendering.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowMapJobHeader.h"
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
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <limits>

namespace
{
// Built-in values the lit and caster shaders read.
const int kBuiltinMatrixWorldToShadow0 = 6;
const int kBuiltinVectorLightShadowData = 52;
const int kBuiltinVectorLightShadowBias = 53;
const int kBuiltinVectorLightSplitsNear = 54;
const int kBuiltinVectorLightSplitsFar = 55;

void SetBuiltinVector(GfxDevice& device, int index, float x, float y, float z, float w)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetVector(index, x, y, z, w);
    values.dirty = 1;
}
} // namespace

const VisibleLight* FindShadowedDirectionalLight(const CullResults& results)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadows == 0 || quality->GetShadowDistance() <= 0.0f)
        return nullptr;
    for (const VisibleLight& visible : results.visibleLights.lights)
        if (visible.light != nullptr && visible.lightType == kLightDirectional && visible.shadowSlot >= 0)
            return &visible;
    return nullptr;
}

bool RenderShadowMap(RenderLoopContext& context, ShadowMapJobHeader& header, ForwardShadowMap& map)
{
    map.texture = nullptr;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (!HasGfxDevice() || pool == nullptr || context.camera == nullptr)
        return false;
    CompleteFence(header.prepareFence);
    const bool directional = header.lightType == kLightDirectional;
    const int32_t splitCount = directional ? header.cascadeCount : 1;
    bool any = false;
    for (int32_t k = 0; k < splitCount; ++k)
        any = any || !directional || header.cascades[k].enabled;
    if (header.casterRanges.empty() || !any || header.width <= 0 || header.height <= 0)
        return false;

    RenderTextureDesc desc;
    desc.width = header.width;
    desc.height = header.height;
    desc.colorFormat = GraphicsFormat(header.format);
    desc.depthFormat = header.depthFormat == 2 ? kDepthFormat24Stencil : kDepthFormat16;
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

    const Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* previous = camera.GetCurrentTargetTexture();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    RenderTexture::SetActive(texture);
    device.SetViewport(RectInt(0, 0, header.width, header.height));
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    // Everything the tiles leave out reads as far away: unshadowed.
    GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(1, 1, 1, 1), 1.0f, 0,
                          passContext);
    device.SetGlobalDepthBias(1.0f, 1.0f);
    map.cascadeCount = splitCount;
    for (int32_t k = 0; k < 4; ++k)
    {
        map.worldToShadow[k] = header.worldToShadow[k];
        map.splitsNear[k] = k < splitCount ? header.splitDistances[k] : 0.0f;
        map.splitsFar[k] = k < splitCount ? header.splitDistances[k + 1] : 0.0f;
    }
    // A spot light's one map holds everything in its cone.
    if (!directional)
    {
        map.splitsNear[0] = -1e30f;
        map.splitsFar[0] = 1e30f;
    }
    const int32_t columns = directional ? std::max(header.gridColumns, 1) : 1;
    const int32_t rows = directional ? std::max(header.gridRows, 1) : 1;
    for (int32_t k = 0; k < splitCount; ++k)
    {
        if (directional && !header.cascades[k].enabled)
            continue;
        const int32_t column = k % columns, row = k / columns;
        const int32_t tileWidth = directional ? header.tileWidth : header.width;
        const int32_t tileHeight = directional ? header.tileHeight : header.height;
        device.SetViewport(RectInt(column * tileWidth, row * tileHeight, tileWidth, tileHeight));
        const Matrix4x4f& projection = directional ? header.cascades[k].projection : header.spotProjection;
        const Matrix4x4f& view = directional ? header.cascades[k].view : header.spotView;
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        // Receivers look the map up where the device rasterised each caster: through the projection in the
        // device's own form (its depth range and render-texture orientation), not the engine's, then into
        // the cascade's tile.
        Matrix4x4f worldToShadow;
        worldToShadow.SetIdentity();
        worldToShadow.Get(0, 0) = 0.5f / float(columns);
        worldToShadow.Get(1, 1) = 0.5f / float(rows);
        worldToShadow.Get(2, 2) = 0.5f;
        worldToShadow.Get(0, 3) = (0.5f + float(column)) / float(columns);
        worldToShadow.Get(1, 3) = (0.5f + float(row)) / float(rows);
        worldToShadow.Get(2, 3) = 0.5f;
        worldToShadow *= device.GetDeviceProjectionMatrix();
        worldToShadow *= view;
        map.worldToShadow[k] = worldToShadow;
        UpdateDeviceFrustumPlanes(device);
        // The light's bias in the device's clip depth; a directional light also pulls casters in along their
        // normals by texels of its cascade. The slope of each caster is covered by the device's depth bias.
        const Matrix4x4f& deviceProjection = device.GetDeviceProjectionMatrix();
        if (directional)
        {
            const Vector2f& texel = header.cascades[k].texelSize;
            SetBuiltinVector(device, kBuiltinVectorLightShadowBias, -header.bias * deviceProjection.Get(2, 2), 1,
                             header.normalBias * std::max(texel.x, texel.y), 0);
        }
        else
        {
            // A spot light's bias is in clip depth before the divide: it shrinks with the distance.
            const GraphicsCaps& caps = GetGraphicsCaps();
            const float bias =
                header.bias * (caps.usesMinusOneToOneClipDepth ? 2.0f : 1.0f) * (caps.usesReverseZ ? -1.0f : 1.0f);
            SetBuiltinVector(device, kBuiltinVectorLightShadowBias, bias, 0, 0, 0);
        }
        DrawBatcher batcher(device, header.renderNodeQueue, false, false, false);
        for (size_t r = 0; r < header.casterRanges.size(); ++r)
        {
            if ((header.casterSplitMasks[r] & (1u << k)) == 0)
                continue;
            const ShadowCasterRange& range = header.casterRanges[r];
            for (int32_t p = range.firstPass; p < range.endPass; ++p)
            {
                const ShadowCasterPass& caster = header.casterPasses[size_t(p)];
                int32_t passIndex = 0;
                ShaderPass* pass = caster.shader->GetShadowCasterPass(caster.subShaderIndex, passIndex);
                if (pass != nullptr)
                    batcher.DrawSingle(passContext, *caster.material, caster.shader, *pass, uint32_t(range.nodeIndex),
                                       uint32_t(caster.subMeshIndex));
            }
        }
        batcher.Flush(kFlushOther);
    }
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    UpdateDeviceFrustumPlanes(device);
    RenderTexture::SetActive(previous);
    SetViewportFromRect(device, context.cameraPixelRect);
    map.texture = texture;
    return true;
}

void BindForwardShadowMap(const ForwardShadowMap& map, ShaderPassContext& context, GfxDevice& device)
{
    if (map.texture == nullptr)
    {
        ClearShadowKeywords(context.m_Keywords);
        return;
    }
    TexturePropertyKey key(GetPropertyID("_ShadowMapTexture"));
    context.m_Properties.SetTexture(key, map.texture);
    const Vector4f data = ComputeLightShadowData(0, map.strength, 0, 0);
    SetBuiltinVector(device, kBuiltinVectorLightShadowData, data.x, data.y, data.z, data.w);
    for (int32_t k = 0; k < 4; ++k)
        device.GetBuiltinParamValues().matrices[kBuiltinMatrixWorldToShadow0 + k] = map.worldToShadow[k];
    SetBuiltinVector(device, kBuiltinVectorLightSplitsNear, map.splitsNear[0], map.splitsNear[1], map.splitsNear[2],
                     map.splitsNear[3]);
    SetBuiltinVector(device, kBuiltinVectorLightSplitsFar, map.splitsFar[0], map.splitsFar[1], map.splitsFar[2],
                     map.splitsFar[3]);
    SetShadowKeywords(context.m_Keywords, map.lightType, map.shadowType, 0, false, false);
}

void PrepareForwardShadowMaps(CullResults& results, ForwardShadowMaps& maps)
{
    const VisibleLight* main = FindShadowedDirectionalLight(results);
    if (main == nullptr && results.shadowedLights.empty())
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadows == 0)
        return;
    if (main != nullptr)
        maps.main.header = PrepareShadowMap(results, *main);
    maps.local.resize_initialized(results.shadowedLights.size(), ForwardShadowMap());
    for (const VisibleLight& visible : results.visibleLights.lights)
        if (visible.lightType == kLightSpot && visible.shadowSlot >= 0 && visible.onScreen)
            maps.local[size_t(visible.shadowSlot)].header = PrepareShadowMap(results, visible);
}

void RenderForwardShadowMaps(RenderLoopContext& context, ForwardShadowMaps& maps)
{
    auto render = [&](ForwardShadowMap& map)
    {
        if (map.header == nullptr)
            return;
        const SharedLightData& light = *map.header->light;
        map.lightType = light.type;
        map.shadowType = light.shadows.m_Type;
        map.strength = light.shadows.m_Strength;
        RenderShadowMap(context, *map.header, map);
    };
    render(maps.main);
    for (ForwardShadowMap& map : maps.local)
        render(map);
}

void ReleaseForwardShadowMaps(ForwardShadowMaps& maps)
{
    ReleaseForwardShadowMap(maps.main);
    for (ForwardShadowMap& map : maps.local)
        ReleaseForwardShadowMap(map);
    maps.local.clear();
}

void ReleaseForwardShadowMap(ForwardShadowMap& map)
{
    ReleaseShadowMapJobHeader(map.header);
    if (map.texture == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(map.texture);
    map.texture = nullptr;
}
