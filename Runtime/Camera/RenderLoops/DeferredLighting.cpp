/*
 * Adds deferred lighting to a frame one light at a time, as a volume mesh or a screen quad blended
 * into the light buffer where the stencil lets it through. RenderDeferredLighting is the way in:
 * it loads the shape meshes, neutralises device state and passes each light to
 * RenderDeferredLight, which sets keywords and properties, obtains the shadow, binds the target
 * and draws. ChooseDeferredLightDraw picks the states and DrawLightShape the geometry. The lights
 * share one pass context, one material and the device, so each light must set or clear whatever
 * the previous one left. The shadow comes before the target is bound, because producing it can
 * change the bound surfaces.
 */
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightmapBinding.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowMapJobHeader.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
ProfilerMarker s_LightingMarker(kProfilerCategoryRender, "RenderDeferred.Lighting");
ProfilerMarker s_LightMarker(kProfilerCategoryRender, "RenderDeferred.Light");
ProfilerMarker s_PrePassLightingMarker(kProfilerCategoryRender, "RenderPrePass.Lighting");
ProfilerMarker s_PrePassLightMarker(kProfilerCategoryRender, "RenderPrePass.Light");

constexpr int kPrePassLightBufferTemporary = 8;

// The index is the contract here: LoadLightShapeMeshes fits 0 and 1 as spheres and 2 as the
// pyramid, and DrawLightShape uses 0 for point lights small on screen, 1 for larger ones and 2 for
// spots. Reordering the names breaks both.
const char* const kLightShapeNames[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
// Slot i belongs to name i and to frame i below. A slot that reads null is tried again at the next
// LoadLightShapeMeshes, and its frame has no meaning until the mesh is there.
PPtr<Mesh> s_LightShapes[3];
// Each shape's mesh into its unit frame: a sphere whose flat faces lie at distance 1 or more from the centre,
// so that the scaled volume holds the whole range; the pyramid with its apex at the origin and its base at
// z = 1, one unit to every side.
Matrix4x4f s_LightShapeFrames[3];

// Raw compare values for the device states; one set serves both the stencil and the depth
// functions.
constexpr uint8_t kLightCompareEqual = 3, kLightCompareLessEqual = 4, kLightCompareGreater = 5, kLightCompareNotEqual = 6,
                  kLightCompareAlways = 8;
constexpr uint8_t kLightStencilKeep = 0, kLightStencilZero = 1, kLightStencilInvert = 5;
constexpr uint32_t kLightCullOff = 0, kLightCullFront = 1, kLightCullBack = 2;

bool IsLocalLight(int32_t type)
{
    // These types have a bounded volume that can be drawn as a mesh; a directional light reaches
    // the whole screen and is drawn as a quad.
    return type == kLightSpot || type == kLightPoint;
}

void SetContextVector(ShaderPassContext& context, const char* name, const Vector4f& value)
{
    // The value lands in the pass context that the lights share, so a light has to write its own
    // value rather than count on a default.
    const float v[4] = {value.x, value.y, value.z, value.w};
    context.m_Properties.SetVector(GetPropertyID(name), v);
}

void SetContextFloat(ShaderPassContext& context, const char* name, float value)
{
    context.m_Properties.SetFloat(GetPropertyID(name), value);
}

void SetContextTexture(ShaderPassContext& context, const char* name, const Texture* texture)
{
    TexturePropertyKey key(GetPropertyID(name));
    context.m_Properties.SetTexture(key, texture);
}

void SetLightKeyword(ShaderPassContext& context, int32_t keyword, bool on)
{
    if (on)
        context.m_Keywords.Enable(keyword);
    else
        context.m_Keywords.Disable(keyword);
}

Matrix4x4f LightTranslation(const Vector3f& t)
{
    Matrix4x4f m;
    m.SetTranslate(t);
    return m;
}

Matrix4x4f LightAxisScale(const Vector3f& s)
{
    Matrix4x4f m;
    m.SetScale(s);
    return m;
}

// What the light's draw reads of its shadow: a texture, kept in the camera's cache or released afterwards.
struct DeferredLightShadow
{
    // Null means the light draws unshadowed, with the shadow keywords cleared.
    RenderTexture* texture = nullptr;
    // Set for a texture that belongs to this light alone, such as a collected one or a map that
    // was not kept; ReleaseLightShadow then returns it to the pool. A map owned by the camera's
    // cache must leave this false.
    bool release = false;
};

// The forward objects drawn after the lights take the map from the camera's cache.
void KeepShadowMap(Camera& camera, const SharedLightData& light, RenderTexture* map, const Matrix4x4f* worldToShadow,
                   int32_t cascadeCount, const float* splitDistances, const Vector4f* splitSpheres)
{
    PersistentShadowMap kept;
    kept.shadowMap = map;
    // Four matrices are copied whatever the cascade count, and five split distances and four
    // spheres below, so the caller's arrays need those full sizes even for a spot light with one
    // cascade.
    for (int32_t i = 0; i < 4; ++i)
        kept.worldToShadow[i] = worldToShadow[i];
    std::copy(splitDistances, splitDistances + 5, kept.splitDistances);
    std::copy(splitSpheres, splitSpheres + 4, kept.splitSpheres);
    kept.cascadeCount = cascadeCount;
    // The owner's instance ID is the key under which the map is filed for this light.
    AddPersistentShadowMap(camera.GetPersistentShadowMaps(), kept, light.ownerInstanceID);
}

// The light's shadow map, from the camera's cache or rendered now; its shader values set.
DeferredLightShadow SetupDeferredLightShadow(DeferredRenderLoop& loop, DeferredShadowLight& entry,
                                             const VisibleLight& visible, int32_t qualityShadows,
                                             int32_t shadowProjection, Material& material,
                                             ShaderPassContext& passContext, GfxDevice& device)
{
    // A cached map wins over a prepared one, which is rendered here. When neither gives a texture,
    // or collecting a directional light's shadow fails, the result holds null and the shadow
    // keywords set at the start are cleared again.
    DeferredLightShadow shadow;
    const SharedLightData& light = *visible.light;
    Camera& camera = *loop.context->camera;
    int32_t shadowType = light.shadows.m_Type;
    // Quality level 1 caps the type: a light asking for type 2 gets 1, while 0 stays 0.
    if (shadowType != 0 && qualityShadows == 1)
        shadowType = 1;
    // A directional light does not sample its map directly: the map is first resolved into a
    // screen-space texture, and the keywords must say so.
    const bool collect = light.type == kLightDirectional;
    SetShadowKeywords(passContext.m_Keywords, light.type, shadowType, shadowProjection, collect, true);
    device.SetViewMatrix(loop.context->worldToCamera);
    const Matrix4x4f* worldToShadow = nullptr;
    int32_t cascadeCount = 1;
    const float* splitDistances = nullptr;
    const Vector4f* splitSpheres = nullptr;
    Vector4f projectionParams(0, 0, 0, 0);
    if (entry.cached != nullptr)
    {
        shadow.texture = entry.cached->shadowMap;
        worldToShadow = entry.cached->worldToShadow;
        cascadeCount = entry.cached->cascadeCount;
        splitDistances = entry.cached->splitDistances;
        splitSpheres = entry.cached->splitSpheres;
        // Worked out again from the light because the cache entry keeps matrices, splits and the
        // map but no projection values; a prepared shadow brings its own.
        projectionParams = GetCachedPointLightProjectionParams(light.range, light.shadows.m_NearPlane,
                                                               light.shadows.m_Bias);
    }
    else if (entry.prepared != nullptr)
    {
        device.ResetActiveSurfacesState();
        shadow.texture = RenderShadowMap(*entry.prepared, passContext, 0);
        worldToShadow = entry.prepared->worldToShadow;
        cascadeCount = entry.prepared->cascadeCount;
        splitDistances = entry.prepared->splitDistances;
        splitSpheres = entry.prepared->splitSpheres;
        projectionParams = entry.prepared->lightProjectionParams;
    }
    if (light.type == kLightPoint && (entry.cached != nullptr || entry.prepared != nullptr))
    {
        const Vector3f position = visible.position;
        // The fourth component is the reciprocal of the range, so a range of 10 stores 0.1.
        SetContextVector(passContext, "_LightPositionRange",
                         Vector4f(position.x, position.y, position.z, 1.0f / light.range));
        SetContextVector(passContext, "_LightProjectionParams", projectionParams);
    }
    if (shadow.texture != nullptr)
    {
        // The first component is the light that remains in full shadow: strength 0.8 gives 0.2,
        // strength 1 gives 0.
        SetContextVector(passContext, "_LightShadowData", Vector4f(1.0f - light.shadows.m_Strength, 0, 0, 0));
        if (light.type == kLightSpot || light.type == kLightDirectional)
            passContext.m_Properties.SetMatrix(GetPropertyID("zorva_WorldToShadow0"), worldToShadow[0]);
        if (light.type == kLightDirectional)
        {
            SetCascadedShadowShaderParams(worldToShadow, cascadeCount, splitDistances, splitSpheres, passContext,
                                          device);
            // Remembered as a flag because it decides two things: whether the map still has to be
            // kept, and whether the collecting call is handed the map.
            const bool cached = entry.cached != nullptr;
            RenderTexture* map = shadow.texture;
            if (!cached)
            {
                // The map goes into the cache for the forward objects; the collected texture is what the light
                // reads.
                if (loop.forwardNeedsShadows)
                    KeepShadowMap(camera, light, map, worldToShadow, cascadeCount, splitDistances, splitSpheres);
            }
            // The map is passed along only when the cache does not hold it. From here on the light
            // reads and later releases the collected texture, not the map.
            RenderTexture* collected =
                CollectScreenSpaceShadows(camera, light, cached || loop.forwardNeedsShadows ? nullptr : map,
                                          shadowType, shadowProjection, passContext, 0);
            // A null result falls through to the branch that clears the keywords, so the light is
            // then drawn without a shadow.
            shadow.texture = collected;
            shadow.release = collected != nullptr;
        }
        else if (entry.cached == nullptr)
        {
            // A freshly rendered spot or point map has exactly one owner afterwards: the cache, if
            // forward objects still need it, or this light, which releases it after its draw. A
            // map that came from the cache skips this and is left alone.
            if (loop.forwardNeedsShadows)
                KeepShadowMap(camera, light, shadow.texture, worldToShadow, cascadeCount, splitDistances,
                              splitSpheres);
            else
                shadow.release = true;
        }
    }
    if (shadow.texture != nullptr)
    {
        // The offsets are half a texel to each side of the sample point, measured on the texture
        // the light really reads, which for a directional light is the collected one. A width of
        // 1024 gives about 0.00049; the lower bound of 1 keeps the division defined.
        const float w = float(std::max(1, shadow.texture->GetWidth()));
        const float h = float(std::max(1, shadow.texture->GetHeight()));
        SetContextVector(passContext, "_ShadowOffsets0", Vector4f(-0.5f / w, -0.5f / h, 0, 0));
        SetContextVector(passContext, "_ShadowOffsets1", Vector4f(0.5f / w, -0.5f / h, 0, 0));
        SetContextVector(passContext, "_ShadowOffsets2", Vector4f(-0.5f / w, 0.5f / h, 0, 0));
        SetContextVector(passContext, "_ShadowOffsets3", Vector4f(0.5f / w, 0.5f / h, 0, 0));
        material.SetTexture(GetPropertyID("_ShadowMapTexture"), shadow.texture);
    }
    else
        ClearShadowKeywords(passContext.m_Keywords);
    // The shadow work above may have changed the camera's matrices and other render state, so the
    // camera is set up again before the light draws.
    camera.SetupRender(passContext, nullptr, 0);
    device.SetBackfaceMode(false);
    return shadow;
}

void ReleaseLightShadow(DeferredLightShadow& shadow)
{
    // Without a buffer manager nothing is returned, but the struct is still reset, so a second
    // call on the same shadow does nothing.
    if (shadow.release && shadow.texture != nullptr)
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(shadow.texture);
    shadow = DeferredLightShadow();
}

void SetShadowMaskState(const DeferredRenderLoop& loop, const VisibleLight& visible, ShaderPassContext& passContext)
{
    const SharedLightData& light = *visible.light;
    // Light mode 1 alone is not enough: the loop must have a shadow mask as well. Otherwise the
    // light takes the else branch, where the mask keyword is off and mixing is on for any mode but
    // 0.
    const bool shadowmaskLight = visible.lightMode == 1 && loop.shadowmaskMode != kDeferredShadowmaskNone;
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (shadowmaskLight)
    {
        passContext.m_Keywords.Enable(kKeywordShadowsShadowmask);
        // Mixing goes with shadow-mask mode 0, which is also what missing quality settings count
        // as.
        SetLightKeyword(passContext, kKeywordLightmapShadowMixing,
                   quality == nullptr || quality->GetCurrent().shadowmaskMode == 0);
    }
    else
    {
        passContext.m_Keywords.Disable(kKeywordShadowsShadowmask);
        SetLightKeyword(passContext, kKeywordLightmapShadowMixing, visible.lightMode != 0);
    }
    const int32_t channel = light.bakingOutput.occlusionMaskChannel;
    // Picks one channel of the occlusion mask. Channel 2 gives (0, 0, 1, 0); -1 is treated like
    // channel 0 and gives (1, 0, 0, 0); a number outside -1 to 3 selects nothing.
    Vector4f selector(channel == 0 || channel == -1 ? 1.0f : 0.0f, channel == 1 ? 1.0f : 0.0f,
                      channel == 2 ? 1.0f : 0.0f, channel == 3 ? 1.0f : 0.0f);
    SetContextVector(passContext, "zorva_OcclusionMaskSelector", selector);
}

// The pre-pass light buffer: accumulated from 0 for HDR, multiplied into from 1 for LDR.
void CreatePrePassLightBuffer(DeferredGBuffer& gbuffer, Camera& camera, GfxDevice& device,
                              ShaderPassContext& passContext)
{
    // Called by the first pre-pass light that finds no buffer, so a pre-pass without lights
    // creates none here. On an early return the buffer stays null, RenderDeferredLight falls back
    // to the back buffer's colour surface, and the next light tries again.
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    if (stack == nullptr)
        return;
    const uint32_t format = gbuffer.hdr ? GetGraphicsCaps().GetDefaultFormat(kDefaultFormatHDR) : kFormatRGBA8_UNorm;
    RenderTexture* buffer = stack->GetOrCreateTemporary(kPrePassLightBufferTemporary, -1, -1, 0, format, 0, 1, 0);
    if (buffer == nullptr)
        return;
    buffer->SetName("Light Buffer");
    buffer->SetFilterMode(0);
    if (!buffer->IsCreated())
        buffer->Create();
    gbuffer.lightBuffer = buffer;
    RenderSurfaceBase* color = buffer->GetColorSurface();
    RenderTexture::SetActive(1, &color, gbuffer.depth, buffer, 0, -1,
                             DeferredStereoSlice(device, kDeferredStereoDoubleWide), 0);
    device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));
    // The clear value is the neutral element of the blend. Two lights that each write 0.5 leave 0
    // + 0.5 + 0.5 = 1 in the HDR buffer and 1 * 0.5 * 0.5 = 0.25 in the LDR one.
    const float value = gbuffer.hdr ? 0.0f : 1.0f;
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(value, value, value, value), 1.0f, 0, passContext);
}

void RenderDeferredLight(DeferredRenderLoop& loop, DeferredShadowLight& entry, int32_t qualityShadows,
                         int32_t shadowProjection, DeferredGBuffer& gbuffer, const Vector4f& lightShadowData,
                         Material& material, ShaderPassContext& passContext, GfxDevice& device)
{
    // Runs in a fixed order: keywords and properties, shadow, render target, optional stencil
    // mark, lighting draw, clean-up. The clean-up at the end has to run even when the material's
    // pass cannot be set, since it undoes state that the next light would inherit.
    ProfilerMarkerScope scope(gbuffer.prePass ? s_PrePassLightMarker : s_LightMarker);
    const VisibleLight& visible = *entry.light;
    const SharedLightData& light = *visible.light;
    Camera& camera = *loop.context->camera;
    if (gbuffer.prePass && gbuffer.lightBuffer == nullptr)
        CreatePrePassLightBuffer(gbuffer, camera, device, passContext);

    // Each of the five keywords is switched explicitly, on or off, because the context still
    // carries the previous light's choice. At most one ends up on. The spot has no separate cookie
    // keyword; a spot without a cookie gets the one from the render settings below.
    SetLightKeyword(passContext, kKeywordSpot, light.type == kLightSpot);
    SetLightKeyword(passContext, kKeywordDirectional, light.type == kLightDirectional && !visible.hasCookie);
    SetLightKeyword(passContext, kKeywordDirectionalCookie, light.type == kLightDirectional && visible.hasCookie);
    SetLightKeyword(passContext, kKeywordPoint, light.type == kLightPoint && !visible.hasCookie);
    SetLightKeyword(passContext, kKeywordPointCookie, light.type == kLightPoint && visible.hasCookie);
    // The pre-pass leaves the shadow-mask state alone.
    if (!gbuffer.prePass)
        SetShadowMaskState(loop, visible, passContext);
    passContext.m_Properties.SetMatrix(GetPropertyID("zorva_WorldToLight"), GetDeferredLightCookieMatrix(visible));

    // The cookie, else the render settings' spot cookie.
    Texture* cookie = light.cookie;
    if (cookie == nullptr)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            cookie = settings->GetSpotCookie();
    material.SetTexture(GetPropertyID("_LightTexture0"), cookie);
    material.SetTexture(GetPropertyID("_LightTextureB0"), GetAttenuationTexture());

    const DeferredLightDraw draw = ChooseDeferredLightDraw(visible, loop.lightLayers, gbuffer.hdr);
    const Vector3f position = visible.position;
    const Vector4f& travel = light.shaderParameters.positionOrDirection;
    const Vector3f direction(travel.x, travel.y, travel.z);
    SetContextFloat(passContext, "_LightAsQuad", draw.asQuad ? 1.0f : 0.0f);
    // The fourth component is one over the squared range, so a range of 10 stores 0.01. The lower
    // bound keeps a zero range from dividing by zero.
    SetContextVector(passContext, "_LightPos",
                     Vector4f(position.x, position.y, position.z, 1.0f / std::max(1e-6f, light.range * light.range)));
    SetContextVector(passContext, "_LightDir", Vector4f(direction.x, direction.y, direction.z, 0));
    SetContextVector(passContext, "_LightColor",
                     Vector4f(light.finalColor.r, light.finalColor.g, light.finalColor.b, light.finalColor.a));

    DeferredLightShadow shadow;
    // Needs both a source for the map and shadows enabled in the quality settings. In the other
    // case the keywords must be cleared, or a shadowed light drawn before this one would leave its
    // variant switched on.
    const bool hasShadowData = (entry.prepared != nullptr || entry.cached != nullptr) && qualityShadows != 0;
    if (hasShadowData)
        shadow = SetupDeferredLightShadow(loop, entry, visible, qualityShadows, shadowProjection, material,
                                          passContext, device);
    else
        ClearShadowKeywords(passContext.m_Keywords);

    // The light buffer with the camera's depth and stencil.
    RenderSurfaceBase* color = gbuffer.lightBuffer != nullptr ? gbuffer.lightBuffer->GetColorSurface()
                                                              : device.GetBackBufferColorSurface();
    // Rendering or collecting a shadow may have bound other surfaces. Comparing first spares the
    // rebind between unshadowed lights; after a rebind the viewport is set again to the camera's
    // rectangle.
    if (device.GetActiveRenderColorSurface(0) != color || device.GetActiveRenderDepthSurface() != gbuffer.depth)
    {
        RenderTexture::SetActive(1, &color, gbuffer.depth, gbuffer.lightBuffer, 0, -1, 0, 0);
        device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));
    }
    // Quads are drawn with back faces culled, so under a reversed user winding the quad itself
    // could be culled. Culling is forced off for this light and the override is lifted after the
    // draw.
    const bool forceCullOff = draw.asQuad && device.GetUserBackfaceMode() && !gbuffer.prePass;
    if (forceCullOff)
        device.SetForceCullMode(int32_t(kLightCullOff));
    // The scope hands the matrices back when the light is done, so the quad's full-screen
    // projection does not reach the next light, which may draw a volume under the camera's
    // matrices.
    DeviceMatrixScope matrices(device);
    if (draw.asQuad)
        LoadFullScreenOrthoMatrix(device, -1.0f, camera.GetFar());
    device.SetWorldMatrix(Matrix4x4f::identity);
    // Remembers whether the keyword was on, so that it is enabled again after the draws only if it
    // was taken off here.
    const bool cubemap = passContext.m_Keywords.IsEnabled(kKeywordStereoCubemapRenderOn) && !gbuffer.prePass;
    if (cubemap)
        passContext.m_Keywords.Disable(kKeywordStereoCubemapRenderOn);
    // The first of two draws of the same volume: this one touches no colour and marks the pixels
    // whose surface lies inside, and the lighting draw below then accepts only marked pixels.
    if (draw.twoPassStencil)
    {
        int32_t channels = 0;
        if (SetupVolumeStencilMark(device, passContext, draw.layerBits, 0xC0, channels))
            DrawLightShape(device, camera, visible, false, channels);
        // Called even when marking was refused, because the setup may already have turned colour
        // writes off before it reported failure.
        RestoreColorWrites(device);
    }
    Vector4f shadowData = lightShadowData;
    Vector4f fade = lightShadowData;
    shadowData.x = 1.0f - light.shadows.m_Strength;
    // The last two components of the incoming vector go to one side only: a light of mode 0 keeps
    // them in the shadow data, any other mode keeps them in the lightmap fade.
    if (visible.lightMode != 0)
        shadowData.z = shadowData.w = 0;
    else
        fade.z = fade.w = 0;
    if (shadow.texture == nullptr)
        SetContextVector(passContext, "_LightShadowData", shadowData);
    SetContextVector(passContext, "zorva_LightmapFade", fade);
    // The blend factors are material properties, so they have to be in place before SetPass
    // applies the pass.
    material.SetFloat(GetPropertyID("_SrcBlend"), draw.srcBlend);
    material.SetFloat(GetPropertyID("_DstBlend"), draw.dstBlend);
    // The pre-pass material blends by pass: 1 adds for HDR, 0 multiplies into the LDR buffer.
    const int32_t pass = gbuffer.prePass && gbuffer.hdr ? 1 : 0;
    const int32_t channels = material.SetPass(pass, passContext, material.GetShader()->GetActiveSubShaderIndex());
    if (channels >= 0)
    {
        // Set after SetPass so that the states chosen for this light replace the ones the pass
        // brings. Moving them above it would lose the stencil and depth tests that confine the
        // light.
        device.SetStencilState(device.CreateStencilState(draw.stencil), draw.stencilReference);
        device.SetRasterState(device.CreateRasterState(draw.raster));
        device.SetDepthState(device.CreateDepthState(draw.depth));
        DrawLightShape(device, camera, visible, draw.asQuad, channels);
    }
    if (cubemap)
        passContext.m_Keywords.Enable(kKeywordStereoCubemapRenderOn);
    if (forceCullOff)
        device.SetForceCullMode(-1);
    // The material outlives the light, so it lets go of the shadow texture before that texture can
    // return to the pool and be reused.
    material.SetTexture(GetPropertyID("_ShadowMapTexture"), nullptr);
    ReleaseLightShadow(shadow);
}
} // namespace

DeferredLightDraw ChooseDeferredLightDraw(const VisibleLight& light, const LightLayerStencilTable& table, bool hdr)
{
    // Works purely from its arguments and touches no device state. It also accepts a visible light
    // without shared data, taking the type from the visible light itself.
    DeferredLightDraw draw;
    const int32_t type = light.light != nullptr ? light.light->type : light.lightType;
    const bool local = IsLocalLight(type);
    // When the volume is cut by both the near and the far plane, neither its front nor its back
    // faces are complete on screen, so a quad takes its place.
    draw.asQuad = type == kLightDirectional || (light.touchesNearPlane && light.touchesFarPlane);
    // Marking counts faces in front of and behind the scene, which holds only for a closed volume.
    // One that a clip plane cuts open is drawn in a single pass instead, as is any light whose
    // mode is not 0.
    draw.twoPassStencil = local && !light.touchesNearPlane && !light.touchesFarPlane && light.lightMode == 0;
    draw.layerBits = GetLightLayerStencilBits(light.cullingMask, table);
    const bool mixed = light.lightMode == 1;
    // The read mask holds the bits that take part in the equality test. A mixed light also reads
    // and demands the not-lightmapped bit, so pixels without it are skipped; a two-pass light
    // demands the volume bit set by the marking draw.
    const uint32_t read = draw.layerBits | kDeferredStencilObject | (mixed ? kDeferredStencilNotLightmapped : 0u) |
                          (draw.twoPassStencil ? kDeferredStencilVolume : 0u);
    draw.stencil.enabled = 1;
    draw.stencil.readMask = uint8_t(read);
    draw.stencil.writeMask = uint8_t(draw.twoPassStencil ? uint32_t(kDeferredStencilVolume) : 0xFFu);
    draw.stencil.frontFunction = draw.stencil.backFunction = kLightCompareEqual;
    // The two-pass draw zeroes the volume bit whether a pixel passes, fails or fails on depth, and
    // the write mask shields the other bits. The next light therefore starts unmarked. A
    // single-pass light keeps the stencil as it is.
    const uint8_t op = draw.twoPassStencil ? kLightStencilZero : kLightStencilKeep;
    draw.stencil.frontPassOp = draw.stencil.frontFailOp = draw.stencil.frontDepthFailOp = op;
    draw.stencil.backPassOp = draw.stencil.backFailOp = draw.stencil.backDepthFailOp = op;
    // The layer bits are read but not referenced: pixels of layers the light leaves out fail.
    draw.stencilReference = int32_t(kDeferredStencilObject | (mixed ? kDeferredStencilNotLightmapped : 0u) |
                                    (draw.twoPassStencil ? kDeferredStencilVolume : 0u));
    // The default draws front faces that lie at or before the scene's surface. It also serves a
    // volume cut only by the far plane, since its front faces are still whole.
    draw.raster.cullMode = kLightCullBack;
    draw.raster.depthClip = 1;
    draw.depth.depthWrite = 0;
    draw.depth.depthFunc = kLightCompareLessEqual;
    if (local && light.touchesNearPlane && !light.touchesFarPlane)
    {
        // Inside the volume the front faces are clipped away: its back faces behind the scene light it.
        draw.raster.cullMode = kLightCullFront;
        draw.depth.depthFunc = kLightCompareGreater;
    }
    // Factors 1 and 1 add source and destination; 2 and 0 multiply the source by the destination,
    // which is how LDR lights accumulate.
    draw.srcBlend = hdr ? 1.0f : 2.0f;
    draw.dstBlend = hdr ? 1.0f : 0.0f;
    return draw;
}

Vector4f GetCachedPointLightProjectionParams(float range, float shadowNearPlane, float shadowBias)
{
    // With range 10 and a shadow near plane of 0.05, f is 10.1 and n is max(0.05, min(0.1, 0.1)) =
    // 0.1, so the first two values are 10.1 / -10 = -1.01 and 1.01 / -10 = -0.101. The near
    // distance exceeds 0.1 only if the light's own shadow near plane does.
    const float f = 1.01f * range;
    const float n = std::max(shadowNearPlane, std::min(0.01f * range, 0.1f));
    return Vector4f(f / (n - f), f * n / (n - f), shadowBias, 0.97f);
}

Matrix4x4f GetDeferredLightCookieMatrix(const VisibleLight& visible)
{
    // Maps world space to the light's cookie space. A point light needs no projection and uses its
    // world-to-local matrix as it is. The products below apply right to left: the light's matrix
    // first, the shift by a half last.
    const SharedLightData& light = *visible.light;
    const Matrix4x4f& world = light.worldToLocal;
    Matrix4x4f result = world;
    if (light.type == kLightDirectional)
    {
        // One cookie tile spans cookieSize units centred on the light's axis: with size 10, a
        // light-space x of -5 maps to 0, 0 to 0.5 and 5 to 1. Depth is flattened to 0.
        const float inverse = 1.0f / std::max(1e-6f, light.cookieSize);
        result = LightTranslation(Vector3f(0.5f, 0.5f, 0));
        result *= LightAxisScale(Vector3f(inverse, inverse, 0));
        result *= world;
    }
    else if (light.type == kLightSpot)
    {
        Matrix4x4f perspective;
        perspective.SetIdentity();
        // With a near distance of 0 the projection reduces to z and w both being -z.
        const float n = 0.0f, f = light.range;
        perspective.Get(0, 0) = perspective.Get(1, 1) = light.spotCotangent;
        perspective.Get(2, 2) = (n + f) / (n - f);
        perspective.Get(2, 3) = 2.0f * n * f / (n - f);
        perspective.Get(3, 2) = -1.0f;
        perspective.Get(3, 3) = 0.0f;
        result = LightTranslation(Vector3f(0.5f, 0.5f, 0));
        result *= perspective;
        // The negative scale cancels the negative w: after the divide the coordinate is 0.5 + 0.5
        // * x * cotangent / z. With cotangent 1 and z = 2, x = 0 lands on 0.5 and x = 2 on the
        // cookie's edge at 1.
        result *= LightAxisScale(Vector3f(-0.5f, -0.5f, 1));
        result *= world;
    }
    return result;
}

void DrawFullScreenQuadForEye(GfxDevice& device, const Camera& camera, int32_t channels, const Rectf& rect,
                              float depth, int32_t eye)
{
    // Corners are given in viewport units from 0 to 1 and go out unchanged as positions. For a
    // single eye the caller must already have loaded a matching full-screen projection; in stereo
    // this function installs one per eye and puts the old matrices back afterwards.
    const bool stereo = eye != Camera::kEyeMono;
    uint32_t previousEye = 0;
    Matrix4x4f previousProjection, previousView;
    if (stereo)
    {
        // The eye draws alone, through the same full-screen projection the mono quad has.
        previousEye = device.GetStereoActiveEye();
        // The active eye is a bit mask, not an index: eye 0 becomes 1 and eye 1 becomes 2.
        device.SetStereoActiveEye(1u << eye);
        previousProjection = device.GetStereoMatrix(eye, kStereoMatrixProjection);
        previousView = device.GetStereoMatrix(eye, kStereoMatrixView);
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetStereoMatrix(eye, kStereoMatrixProjection, ortho);
        device.SetStereoMatrix(eye, kStereoMatrixView, Matrix4x4f::identity);
    }
    // The corners run round the rectangle in order, as a quad needs; swapping two would cross its
    // edges or turn its winding, and lights draw it with back faces culled.
    const float corners[4][2] = {{rect.x, rect.y},
                                 {rect.x, rect.y + rect.height},
                                 {rect.x + rect.width, rect.y + rect.height},
                                 {rect.x + rect.width, rect.y}};
    // A channel mask that is zero or negative falls back to 1.
    device.ImmediateBegin(kDynamicVBOQuads, channels > 0 ? uint32_t(channels) : 1u);
    for (const auto& corner : corners)
    {
        // The normal slot carries the corner's world position at the given depth, which is
        // interpolated across the quad. The vertex call comes last because it emits the corner
        // with the normal and texture coordinate set before it.
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], depth), eye);
        device.ImmediateNormal(world.x, world.y, world.z);
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
    if (stereo)
    {
        // The projection first: setting the view forms the eye's view-projection.
        device.SetStereoMatrix(eye, kStereoMatrixProjection, previousProjection);
        device.SetStereoMatrix(eye, kStereoMatrixView, previousView);
        device.SetStereoActiveEye(previousEye);
    }
}

void DrawFullScreenQuad(GfxDevice& device, const Camera& camera, int32_t channels, const Rectf& rect, float depth)
{
    const Rectf rects[2] = {rect, rect};
    DrawFullScreenQuadPerEye(device, camera, channels, rects, depth);
}

void DrawFullScreenQuadPerEye(GfxDevice& device, const Camera& camera, int32_t channels, const Rectf rects[2],
                              float depth)
{
    // Both eyes in one pass: each eye's quad with that eye's world points.
    if (device.GetSinglePassStereo() != kSinglePassStereoNone && camera.IsStereoEnabled())
        for (int32_t eye = Camera::kEyeLeft; eye <= Camera::kEyeRight; ++eye)
            DrawFullScreenQuadForEye(device, camera, channels, rects[eye], depth, eye);
    else
        DrawFullScreenQuadForEye(device, camera, channels, rects[0], depth, Camera::kEyeMono);
}

bool SetupVolumeStencilMark(GfxDevice& device, ShaderPassContext& context, uint32_t layerBits,
                            uint32_t referenceBits, int32_t& channels)
{
    // Prepares the device for a draw that changes only the stencil's volume bit. Without the
    // marker material it returns before touching any state and leaves `channels` as the caller had
    // it; a failed pass is reported only after the states are set.
    Material* marker = Material::GetStencilWriteMaterial();
    if (marker == nullptr || marker->GetShader() == nullptr)
        return false;
    channels = marker->SetPass(0, context, marker->GetShader()->GetActiveSubShaderIndex());
    GfxBlendState blend = {};
    for (GfxBlendTargetState& target : blend.targets)
    {
        target.writeMask = 0xF;
        target.srcBlend = target.srcBlendAlpha = 1;
    }
    // Target 0 is the one the light buffer is bound to, so muting it is enough to keep the marking
    // draw out of the colour.
    blend.targets[0].writeMask = 0;
    device.SetBlendState(device.CreateBlendState(blend));
    GfxRasterState raster = {};
    // Both sides of the volume must be rasterised, because the mark comes from comparing front and
    // back faces with the scene.
    raster.cullMode = kLightCullOff;
    raster.depthClip = 1;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth = {0, kLightCompareLessEqual};
    device.SetDepthState(device.CreateDepthState(depth));
    GfxStencilState stencil = {};
    stencil.enabled = 1;
    stencil.readMask = 0xFF;
    // Restricts the inversion to the volume bit, so the object and layer bits that the lighting
    // draw tests stay intact.
    stencil.writeMask = kDeferredStencilVolume;
    stencil.frontFunction = stencil.backFunction = layerBits == 0 ? kLightCompareAlways : kLightCompareNotEqual;
    // Each face hidden behind the scene flips the bit. For a surface inside the volume only the
    // back face is hidden, so one flip sets it. For a surface in front of the volume both faces
    // are hidden and two flips cancel; behind the volume neither is hidden and nothing flips.
    stencil.frontDepthFailOp = stencil.backDepthFailOp = kLightStencilInvert;
    device.SetStencilState(device.CreateStencilState(stencil), int32_t(referenceBits | layerBits));
    return channels >= 0;
}

void RestoreColorWrites(GfxDevice& device)
{
    // Plain overwriting with every channel enabled on each target, which undoes the mask that
    // SetupVolumeStencilMark cleared.
    GfxBlendState blend = {};
    for (GfxBlendTargetState& target : blend.targets)
    {
        target.writeMask = 0xF;
        target.srcBlend = target.srcBlendAlpha = 1;
    }
    device.SetBlendState(device.CreateBlendState(blend));
}

namespace
{
// The sphere meshes are polyhedra round their centre: the nearest face plane decides the scale.
Matrix4x4f FitLightSphere(const Mesh& mesh)
{
    const Vector3f centre = mesh.GetLocalAABB().m_Center;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.GetVertices(vertices);
    mesh.GetTriangles(triangles, 0);
    // Starts at infinity, so a mesh that yields no usable triangle is recognised below and takes
    // the estimate from its bounds.
    float inner = std::numeric_limits<float>::infinity();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        // A triangle that points past the vertex array is left out instead of read.
        if (triangles[t] >= vertices.size() || triangles[t + 1] >= vertices.size() || triangles[t + 2] >= vertices.size())
            continue;
        const Vector3f a = vertices[triangles[t]] - centre;
        const Vector3f normal = Cross(vertices[triangles[t + 1]] - vertices[triangles[t]],
                                      vertices[triangles[t + 2]] - vertices[triangles[t]]);
        // The distance from the centre to the face's plane is |normal . a| / |normal|. Triangles
        // with almost no area have no dependable normal and are skipped.
        const float length = Magnitude(normal);
        if (length > 1e-12f)
            inner = std::min(inner, std::abs(Dot(normal, a)) / length);
    }
    // Without readable faces the box's inner sphere, cut down as far as an icosahedron's faces reach in.
    if (!(inner > 1e-6f && inner < std::numeric_limits<float>::infinity()))
    {
        const Vector3f& extent = mesh.GetLocalAABB().m_Extent;
        inner = std::max(1e-6f, 0.79f * std::min(extent.x, std::min(extent.y, extent.z)));
    }
    // The centre moves to the origin first, then the scale applies. A nearest face at 0.8 gives a
    // scale of 1.25, which puts that face at distance 1; vertices end up beyond 1, so the
    // polyhedron encloses the unit sphere.
    Matrix4x4f frame = LightAxisScale(Vector3f(1.0f / inner, 1.0f / inner, 1.0f / inner));
    frame *= LightTranslation(-centre);
    return frame;
}

// The built-in pyramid stands on its base with the apex up: the apex goes to the origin and down to +z.
Matrix4x4f FitLightPyramid(const Mesh& mesh)
{
    const AABB& bounds = mesh.GetLocalAABB();
    // The lower bounds keep a flat mesh from dividing by zero.
    const Vector3f extent(std::max(1e-6f, bounds.m_Extent.x), std::max(1e-6f, bounds.m_Extent.y),
                          std::max(1e-6f, bounds.m_Extent.z));
    Matrix4x4f frame;
    frame.SetIdentity();
    // x stays, z becomes y, -y becomes z.
    frame.Get(0, 0) = 1.0f / extent.x;
    // Clears the identity's diagonal entry, since y is now fed by z alone; the same goes for z
    // further down.
    frame.Get(1, 1) = 0.0f;
    frame.Get(1, 2) = 1.0f / extent.z;
    frame.Get(2, 2) = 0.0f;
    // Measured from the apex, the base lies two extents down, so -0.5 * (-2 * extent) / extent
    // gives z = 1. Turning y to -z while z becomes y is a rotation, not a mirror, so the triangles
    // keep their winding and face culling stays right.
    frame.Get(2, 1) = -0.5f / extent.y;
    frame *= LightTranslation(-(bounds.m_Center + Vector3f(0, extent.y, 0)));
    return frame;
}
} // namespace

void LoadLightShapeMeshes()
{
    for (int32_t i = 0; i < 3; ++i)
    {
        // Called at each lighting pass, so shapes already resolved are passed over.
        if (static_cast<Mesh*>(s_LightShapes[i]) != nullptr)
            continue;
        BuiltinResourceStore& store = GetBuiltinResourceStore();
        // With the store not ready or the mesh not in it, the slot stays null and is tried again
        // at the next call; until then DrawLightShape draws nothing for lights of that shape.
        if (!store.IsInitialized() || store.GetResourceInstanceID(TypeOf<Mesh>(), kLightShapeNames[i]) == 0)
            continue;
        Mesh* mesh = store.GetResource<Mesh>(kLightShapeNames[i]);
        s_LightShapes[i] = PPtr<Mesh>(mesh);
        if (mesh != nullptr)
            s_LightShapeFrames[i] = i == 2 ? FitLightPyramid(*mesh) : FitLightSphere(*mesh);
    }
}

void DrawLightShape(GfxDevice& device, const Camera& camera, const VisibleLight& visible, bool asQuad, int32_t channels)
{
    // Used for both the marking and the lighting draw of a light. It must choose the same mesh and
    // matrix each time, or the second draw would miss pixels that the first one marked.
    const SharedLightData& light = *visible.light;
    if (!asQuad && light.type == kLightPoint)
    {
        // The fourth value is the height of the light's rectangle on screen. Above a quarter of
        // the viewport, such as 0.3, slot 1 is used; 0.25 or less gets slot 0. The first eye
        // decides for both.
        const int32_t shape = visible.screenRects[0][3] > 0.25f ? 1 : 0;
        Mesh* mesh = s_LightShapes[shape];
        if (mesh == nullptr)
            return;
        Matrix4x4f matrix;
        // The unit frame already puts the faces at distance 1 or more, so scaling by the range
        // makes the mesh enclose the light's full reach.
        matrix.SetTRS(visible.position, Quaternionf::identity(), Vector3f(light.range, light.range, light.range));
        matrix *= s_LightShapeFrames[shape];
        DrawUtil::DrawMesh(uint32_t(channels), *mesh, matrix, -1, 0);
        return;
    }
    if (!asQuad && light.type == kLightSpot)
    {
        Mesh* mesh = s_LightShapes[2];
        if (mesh == nullptr)
            return;
        // At the far end the pyramid is range / cotangent wide to each side: range 10 with
        // cotangent 2 gives 5. The lower bound keeps a zero cotangent from dividing by zero.
        const float c = std::max(1e-6f, light.spotCotangent);
        Matrix4x4f matrix = light.localToWorld;
        matrix *= LightAxisScale(Vector3f(light.range / c, light.range / c, light.range));
        matrix *= s_LightShapeFrames[2];
        DrawUtil::DrawMesh(uint32_t(channels), *mesh, matrix, -1, 0);
        return;
    }
    // Each eye's quad covers that eye's rectangle of the light.
    Rectf areas[2];
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        const float* rect = visible.screenRects[eye];
        // A directional light covers the whole viewport, and so does a local light whose rectangle
        // is empty in this eye.
        areas[eye] = light.type == kLightDirectional || rect[2] <= 0 || rect[3] <= 0
                         ? Rectf(0, 0, 1, 1)
                         : Rectf(rect[0], rect[1], rect[2], rect[3]);
    }
    // The depth places the world points carried in the normals just past the near plane; it does
    // not move the quad itself, whose vertices have a fixed depth.
    DrawFullScreenQuadPerEye(device, camera, channels, areas, camera.GetNear() * 1.001f);
}

void RenderDeferredLighting(DeferredRenderLoop& loop, DeferredShadowLights& lights, DeferredGBuffer& gbuffer,
                            const Vector4f& lightShadowData, Material* material)
{
    ProfilerMarkerScope scope(gbuffer.prePass ? s_PrePassLightingMarker : s_LightingMarker);
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.context->camera;
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings shadows count as off and the projection as 1.
    const int32_t qualityShadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    const int32_t shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
    LoadLightShapeMeshes();
    if (gbuffer.targets[2] != nullptr)
    {
        SetContextTexture(passContext, "_CameraNormalsTexture", gbuffer.targets[2]);
        SetContextTexture(passContext, "_LastCameraNormalsTexture", gbuffer.targets[2]);
    }
    // Lights must fill their shapes even in a wireframe view, so the mode is switched off here and
    // put back at the very end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetBackfaceMode(false);
    GfxStencilState disabled = {};
    disabled.readMask = disabled.writeMask = 0xFF;
    disabled.frontFunction = disabled.backFunction = kLightCompareAlways;
    // Stencilling off, with the test set to always pass. It is kept because the same state is
    // applied again after the lights, whose draws leave their own stencil state behind.
    DeviceStencilState* defaultStencil = device.CreateStencilState(disabled);
    device.SetStencilState(defaultStencil, 0);
    {
        // The inner block ends before the after-lighting command buffers run, so those see the
        // matrices that were in force on entry.
        DeviceMatrixScope matrices(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        camera.ExecuteEventCommandBuffers(kCameraEventBeforeLighting);
        // Without a material no light is drawn, but the command buffers of both lighting events
        // still run.
        if (material != nullptr)
        {
            for (int32_t i = 0; i < lights.count; ++i)
                RenderDeferredLight(loop, lights.entries[i], qualityShadows, shadowProjection, gbuffer,
                                    lightShadowData, *material, passContext, device);
            // The main light is held apart from the array and drawn after it; a null light means
            // there is none.
            if (lights.main.light != nullptr)
                RenderDeferredLight(loop, lights.main, qualityShadows, shadowProjection, gbuffer, lightShadowData,
                                    *material, passContext, device);
        }
    }
    // The last light may have left its shadow variant on, and whatever renders next with this
    // context would pick it up.
    ClearShadowKeywords(passContext.m_Keywords);
    device.SetStencilState(defaultStencil, 0);
    camera.ExecuteEventCommandBuffers(kCameraEventAfterLighting);
    device.SetWireframe(wireframe);
}
