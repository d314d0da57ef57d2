/*
 * Turns a light's shadow map into a screen-sized shadow texture by drawing one full-screen quad
 * with a material shared by the whole engine. CollectScreenSpaceShadows first refreshes that
 * material from the graphics settings, sets the shadow keywords for reading the map, draws into a
 * pooled target, and then switches the keywords to what the objects drawn afterwards need. The
 * choice of shader pass and the depth conversion come from the camera's projection, so both are
 * worked out again for each call. The material and the warning flag outlive a call; the two depth
 * queries at the end touch neither and just read settings.
 */
#include "Runtime/Camera/ScreenSpaceShadows.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CommandBuffer/RenderingEvents.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
ProfilerMarker s_CollectShadowsMarker(kProfilerCategoryRender, "Shadows.CollectShadows");

// Released with the render manager; by its instance ID, since the objects may all be gone by then.
PPtr<Material> s_CollectMaterial;
// Nothing here resets this, so switching the setting on and off again gives no second warning.
bool s_CollectDisabledWarned = false;

// The material of the graphics settings' screen-space shadow shader, retargeted when the setting changed; null
// when the setting is off or names no usable shader.
Material* RefreshCollectMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
    if (setting.m_Mode == 0)
        return nullptr;
    // The stored ID is resolved on each call, so a material destroyed in the meantime is not used
    // through a stale pointer. The pointer is stored again after the call, which may have put
    // another material in its place.
    Material* material = s_CollectMaterial;
    GraphicsSettings::PrepareBuiltinShaderMaterial(setting.m_Shader, material, 1);
    s_CollectMaterial = PPtr<Material>(material);
    // A material without a shader counts as none; CollectScreenSpaceShadows relies on this when it
    // dereferences the shader without a check.
    return material != nullptr && material->GetShader() != nullptr ? material : nullptr;
}

// Accepts null, so the exits of CollectScreenSpaceShadows can hand over the map unchecked.
void ReleaseToPool(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(texture);
}

// The pass of the active sub-shader whose "ShadowmapFilter" tag has the value, or -1.
int32_t FindFilterPass(const SubShader& subShader, const char* value)
{
    const ShaderTagID tag = GetShaderTagID("ShadowmapFilter");
    const ShaderTagID wanted = GetShaderTagID(value);
    // With several matching passes the lowest index wins.
    for (int32_t i = 0; i < subShader.GetPassCount(); ++i)
        if (subShader.GetPass(i)->GetTag(tag) == wanted)
            return i;
    return -1;
}

// Falls back step by step and ends at pass 0. Soft with the forced inverse tries the soft inverse
// pass, then the plain soft pass, then 0; hard with the forced inverse tries its own pass, then 0;
// plain hard shadows take pass 0 without a search.
int32_t ChooseCollectPass(const Camera& camera, const Material& material, int32_t shadowType)
{
    Shader* shader = material.GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // Must come before GetActiveSubShader, which needs a sub-shader to return.
    if (impl == nullptr || impl->GetSubShaderCount() == 0)
        return 0;
    const SubShader& subShader = impl->GetActiveSubShader();
    const BuildSettings* build = GetBuildSettingsPtr();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without build settings their defaults hold: shadows, soft ones too.
    const bool soft =
        shadowType == 2 && quality != nullptr &&
        UsesSoftScreenSpaceShadows(build == nullptr || build->hasShadows, build == nullptr || build->hasSoftShadows,
                                   quality->GetCurrent().shadows, quality->GetCurrent().shadowDistance);
    // A projection given by hand whose last row is not the affine one asks for the per-pixel inverse.
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // The affine last row is (0, 0, 0, 1). A usual perspective matrix ends in (0, 0, -1, 0), so
    // one set by hand forces the inverse, while an orthographic one set by hand does not.
    const bool forceInverse = camera.GetProjectionMatrixMode() == Camera::kProjectionExplicit &&
                              (projection.Get(3, 0) != 0.0f || projection.Get(3, 1) != 0.0f ||
                               projection.Get(3, 2) != 0.0f || projection.Get(3, 3) != 1.0f);
    int32_t pass = 0;
    if (soft)
    {
        pass = forceInverse ? FindFilterPass(subShader, "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS") : -1;
        if (pass < 0)
            pass = FindFilterPass(subShader, "PCF_SOFT");
    }
    else if (forceInverse)
        pass = FindFilterPass(subShader, "HardShadow_FORCE_INV_PROJECTION_IN_PS");
    return pass < 0 ? 0 : pass;
}

// View depth = x stored + y for the camera's projection taken as orthographic: OpenGL stores 0.5 + 0.5 x the
// device's clip depth, the other devices the clip depth itself.
Vector4f OrthographicDepthScaleOffset(const Camera& camera, GfxDevice& device)
{
    // Works on a copy, because the device rewrites the matrix in place and the camera's own must
    // stay as it is.
    Matrix4x4f projection = camera.GetProjectionMatrix();
    device.CalculateDeviceProjectionMatrix(projection, GetGraphicsCaps().usesMinusOneToOneClipDepth, false);
    const float a = projection.Get(2, 2), b = projection.Get(2, 3);
    // Avoids the division by zero below; any stored depth then maps to the near distance.
    if (a == 0.0f)
        return Vector4f(0, camera.GetNear(), 0, 0);
    // On OpenGL clip = 2 x stored - 1, which gives depth = (b + 1 - 2 x stored) / a. With a = -0.2
    // and b = -1.2 the result is (10, 1): stored 0 is depth 1 and stored 1 is depth 11.
    const GfxDeviceRenderer renderer = device.GetRenderer();
    const bool openGL =
        renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
    // Clip depth = b - a * view depth.
    if (openGL)
        return Vector4f(-2.0f / a, (b + 1.0f) / a, 0, 0);
    // Here stored = b - a x depth is solved directly. With a = 0.1 and b = 1.1 the result is (-10,
    // 11): stored 1 is depth 1 and stored 0 is depth 11, a reversed depth range.
    return Vector4f(-1.0f / a, b / a, 0, 0);
}

void SetKeyword(ShaderPassContext& context, int32_t index, bool on)
{
    if (on)
        context.m_Keywords.Enable(index);
    else
        context.m_Keywords.Disable(index);
}
} // namespace

// Takes over shadowMap on every path. The returned texture comes from the temporary pool and is
// not released here, so that is left to the caller.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                         int32_t shadowType, int32_t shadowProjection, ShaderPassContext& passContext,
                                         uint32_t targetFlags)
{
    Material* material = RefreshCollectMaterial();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (material == nullptr)
    {
        if (!s_CollectDisabledWarned)
        {
            s_CollectDisabledWarned = true;
            WarningString("Screenspace cascaded shadow map support is disabled in graphics settings");
        }
        ReleaseToPool(shadowMap);
        return nullptr;
    }
    if (!HasGfxDevice() || pool == nullptr)
    {
        ReleaseToPool(shadowMap);
        return nullptr;
    }
    ProfilerMarkerScope scope(s_CollectShadowsMarker);
    GfxDevice& device = GetGfxDevice();
    // Clears the whole index range first, so that no keyword in it survives from an earlier light.
    // The two that the collection needs are set afterwards, since they lie in the range
    // themselves.
    for (int32_t index = kShadowKeywordDepth; index <= kShadowKeywordSplitSpheres; ++index)
        passContext.m_Keywords.Disable(index);
    passContext.m_Keywords.Enable(kShadowKeywordDepth);
    // Computed once and used again after the draw, so the collection and the objects' shaders
    // agree on the cascade choice.
    const bool splitSpheres = shadowProjection == 1 && shadowType != 0;
    SetKeyword(passContext, kShadowKeywordSplitSpheres, splitSpheres);

    const Vector2f size = camera.GetRenderTargetSize();
    RenderTextureDesc desc;
    // The size is truncated and kept at 1 or more: 1279.6 becomes 1279 and 0.4 becomes 1.
    desc.width = std::max(1, int32_t(size.x));
    desc.height = std::max(1, int32_t(size.y));
    desc.colorFormat = kFormatRGBA8_UNorm;
    desc.depthFormat = kDepthFormatNone;
    desc.flags = 0;
    RenderTexture* target = pool->GetTempBuffer(desc);
    if (target != nullptr)
        target->SetName("Screenspace ShadowMap");
    // Without a texture the pass still runs, into the back buffer.
    RenderTexture::SetActive(target, 0, -1, 0, targetFlags);
    device.SetViewport(RectInt(0, 0, desc.width, desc.height));
    // Colour alone is cleared, as the target has no depth buffer. The texture keeps this colour
    // where nothing is drawn, for instance when SetPass fails below.
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(1, 0, 1, 0), 1.0f, 0, passContext);

    {
        // Puts the device matrices back at the closing brace, before the after-mask event is
        // raised.
        DeviceMatrixScope matrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        const int32_t shadowMapTexture = GetPropertyID("_ShadowMapTexture");
        material->SetTexture(shadowMapTexture, shadowMap);
        RenderingEvents* events = GetLightEvents(light);
        // Raised with the target active and cleared and the map set on the material, so whatever
        // it draws lies beneath the quad.
        RaiseLightEvent(events, kLightEventBeforeScreenspaceMask, ~0u, passContext);

        // Far-plane corners in camera space (+z forward), left-bottom first and anticlockwise, interpolated over
        // the quad into each pixel's ray.
        const float far = camera.GetFar();
        // Going through world space works for any projection, since ViewportToWorldPoint already
        // takes it into account.
        const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Vector3f rays[4];
        for (int32_t k = 0; k < 4; ++k)
        {
            rays[k] =
                worldToCamera.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(corners[k][0], corners[k][1], far)));
            // The camera matrix looks down -z: with a far plane at 100 a corner arrives with z =
            // -100 and leaves as 100.
            rays[k].z = -rays[k].z;
        }
        // An orthographic camera's view depth is affine in the stored depth.
        material->SetVector(GetPropertyID("_OrthoDepthScaleOffset"), OrthographicDepthScaleOffset(camera, device));
        device.SetWorldMatrix(Matrix4x4f::identity);
        const int32_t pass = ChooseCollectPass(camera, *material, shadowType);
        Shader* shader = material->GetShader();
        // Comes after the texture and vector are set, because this call applies the material's
        // properties. A negative result means the pass could not be set, and the quad is skipped.
        const int32_t channels = material->SetPass(pass, passContext, shader->GetActiveSubShaderIndex());
        if (channels >= 0)
        {
            // Zero channels still count as success; 1 is passed then, so ImmediateBegin never gets
            // 0.
            device.ImmediateBegin(kDynamicVBOQuads, channels > 0 ? uint32_t(channels) : 1u);
            for (int32_t k = 0; k < 4; ++k)
            {
                // Texture coordinates go before the position, because ImmediateVertex completes
                // the vertex with the values set so far. Corner and ray share the index k, which
                // ties each ray to its place on the screen.
                device.ImmediateTexCoord(0, corners[k][0], corners[k][1], 0.0f);
                device.ImmediateTexCoord(1, rays[k].x, rays[k].y, rays[k].z);
                device.ImmediateVertex(corners[k][0], corners[k][1], 0.1f);
            }
            device.ImmediateEnd();
        }
        // The material lives on after this call, while the map returns to the pool next and may be
        // handed to another user; it must not stay bound.
        material->SetTexture(shadowMapTexture, nullptr);
    }
    ReleaseToPool(shadowMap);

    SetKeyword(passContext, kShadowKeywordSoft, shadowType == 2);
    SetKeyword(passContext, kShadowKeywordSplitSpheres, splitSpheres);
    passContext.m_Keywords.Disable(kShadowKeywordDepth);
    passContext.m_Keywords.Disable(kShadowKeywordCube);
    passContext.m_Keywords.Enable(kShadowKeywordScreen);
    // Raised after the keyword switch, so work attached to it sees the same shadow keywords as the
    // objects drawn later.
    RaiseLightEvent(GetLightEvents(light), kLightEventAfterScreenspaceMask, ~0u, passContext);
    return target;
}

void ReleaseScreenSpaceShadowMaterial()
{
    if (Material* material = s_CollectMaterial)
        DestroyObjectHighLevel(material);
    // With the reference emptied, the next RefreshCollectMaterial starts from null.
    s_CollectMaterial = PPtr<Material>();
}

bool SupportsShadows()
{
    return GetGraphicsCaps().hasShadows;
}

// Missing build settings count as allowing shadows, missing quality settings as forbidding them.
// At shadow distance 0 the answer is false with requireDistance and true without it.
bool NeedsShadowCollectorDepth(bool requireDistance)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    const QualitySettings* quality = GetQualitySettingsPtr();
    if ((build != nullptr && !build->hasShadows) || !SupportsShadows() || quality == nullptr ||
        quality->GetCurrent().shadows == 0)
        return false;
    return quality->GetCurrent().shadowDistance > 0.0f || !requireDistance;
}

bool NeedsScreenSpaceShadowDepth(bool hasShadowedDirectionalLight)
{
    const TierGraphicsSettings* tier = GetActiveTierGraphicsSettings();
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (!hasShadowedDirectionalLight || tier == nullptr || !tier->useCascadedShadowMaps || settings == nullptr)
        return false;
    const BuiltinShaderSettings& setting =
        const_cast<GraphicsSettings*>(settings)->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
    // Compares the ID without loading the shader. If the shader then proves unusable, the depth is
    // prepared but CollectScreenSpaceShadows returns null.
    return setting.m_Mode != 0 && setting.m_Shader.GetInstanceID() != kInstanceIDNone &&
           NeedsShadowCollectorDepth(true);
}
