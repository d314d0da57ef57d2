/*
 * Builds the reflections of deferred objects in a temporary texture and then blends that texture
 * into the light buffer. The first step clears the texture, draws the default reflection over the
 * screen, and layers the sorted probes on top, each as a quad or a cube according to where its
 * bounds lie between the clip planes. Both steps bind the G-buffer's depth surface. Material
 * factors, pass properties and built-in probe values are shared state that stays as last written,
 * so each draw sets what it needs before SetPass. The texture returned by the first step is the
 * input of the second, which does nothing when given null.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace
{
ProfilerMarker s_ReflectionsMarker(kProfilerCategoryRender, "RenderDeferred.Reflections");
ProfilerMarker s_DefaultReflectionMarker(kProfilerCategoryRender, "RenderDeferred.DefaultReflection");
ProfilerMarker s_ProbeQuadMarker(kProfilerCategoryRender, "RenderDeferred.ReflProbeQuad");
ProfilerMarker s_ToEmissiveMarker(kProfilerCategoryRender, "RenderDeferred.ReflectionsToEmissive");

constexpr int kReflectionsTemporary = 14;
constexpr uint8_t kReflCompareEqual = 3, kReflCompareGreater = 5, kReflCompareAlways = 8;
constexpr uint8_t kReflStencilZero = 1;

// The built-in probe values the reflection passes write, by name.
struct DeferredProbeIndices
{
    // Minus one means the name has no slot; the writers below skip negative indices instead of
    // touching the value tables.
    int32_t cube0 = -1, hdr0 = -1, boxMin0 = -1, boxMax0 = -1, position0 = -1, position1 = -1;
    DeferredProbeIndices()
    {
        FindBuiltinTexEnvParam("zorva_SpecCube0", cube0);
        FindBuiltinVectorParam("zorva_SpecCube0_HDR", hdr0);
        FindBuiltinVectorParam("zorva_SpecCube0_BoxMin", boxMin0);
        FindBuiltinVectorParam("zorva_SpecCube0_BoxMax", boxMax0);
        FindBuiltinVectorParam("zorva_SpecCube0_ProbePosition", position0);
        FindBuiltinVectorParam("zorva_SpecCube1_ProbePosition", position1);
    }
};

const DeferredProbeIndices& ProbeParamIndices()
{
    // The names are looked up once, on the first call, and the indices are reused for every later
    // draw.
    static const DeferredProbeIndices indices;
    return indices;
}

void SetProbeVector(BuiltinShaderParamValues& values, int32_t index, const Vector4f& v)
{
    if (index >= 0)
        values.SetVector(index, v.x, v.y, v.z, v.w);
}

// Overwrites the device's built-in probe values in place. Nothing restores them, so the values of
// one probe stay until the next call, and each draw has to call this before its SetPass.
void SetReflectionValues(GfxDevice& device, TextureID cube, const float hdr[4], const Vector4f& boxMin,
                         const Vector4f& boxMax, const Vector4f& position0, const Vector4f& position1)
{
    const DeferredProbeIndices& indices = ProbeParamIndices();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    if (indices.cube0 >= 0)
    {
        values.texEnvs[indices.cube0].words[0] = cube;
        values.texEnvs[indices.cube0].words[1] = uint64_t(uint32_t(kTexDimCube));
    }
    SetProbeVector(values, indices.hdr0, Vector4f(hdr[0], hdr[1], hdr[2], hdr[3]));
    SetProbeVector(values, indices.boxMin0, boxMin);
    SetProbeVector(values, indices.boxMax0, boxMax);
    SetProbeVector(values, indices.position0, position0);
    SetProbeVector(values, indices.position1, position1);
    // The texture words above are written straight into the table, so the change is flagged here
    // by hand.
    values.dirty = 1;
}

// Half sizes of the volume to draw: the probe's box grown by the blend distance on every side, so
// pixels in the fade zone are covered too. A half size of 2 with a blend distance of 0.5 gives
// 2.5. The box limits handed to the shader stay ungrown.
Vector3f ExtentsWithBlend(const DeferredReflectionProbe& probe)
{
    const float blend = probe.data != nullptr ? probe.data->blendDistance : 0.0f;
    return probe.box.m_Extent + Vector3f(blend, blend, blend);
}

// Builds an equality test on the bits in readMask. The same operation is used for pass, fail and
// depth fail on both faces, so an operation that changes the stencil does so whatever the outcome,
// but only within writeMask.
GfxStencilState MakeStencil(uint8_t readMask, uint8_t writeMask, uint8_t op)
{
    GfxStencilState stencil = {};
    stencil.enabled = 1;
    stencil.readMask = readMask;
    stencil.writeMask = writeMask;
    stencil.frontFunction = stencil.backFunction = kReflCompareEqual;
    stencil.frontPassOp = stencil.frontFailOp = stencil.frontDepthFailOp = op;
    stencil.backPassOp = stencil.backFailOp = stencil.backDepthFailOp = op;
    return stencil;
}
} // namespace

// Draw order for blending: later probes land on top, so higher importance comes last, and among
// equals the larger box comes first and the smaller one covers it. With equal importance, half
// sizes (5,5,5) give 75 and are drawn before (1,1,1) with 3. A probe without data counts as
// importance 1 and size 0.
bool ReflectionProbeDrawLess(const DeferredReflectionProbe& a, const DeferredReflectionProbe& b)
{
    const int32_t importanceA = a.data != nullptr ? a.data->importance : 1;
    const int32_t importanceB = b.data != nullptr ? b.data->importance : 1;
    if (importanceA != importanceB)
        return importanceA < importanceB;
    const float sizeA = a.data != nullptr ? SqrMagnitude(a.box.m_Extent) : 0.0f;
    const float sizeB = b.data != nullptr ? SqrMagnitude(b.box.m_Extent) : 0.0f;
    return sizeA > sizeB;
}

DeferredProbeDraw ChooseDeferredProbeDraw(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                                          const Vector3f& viewDirection, float nearPlane, float farPlane)
{
    DeferredProbeDraw draw;
    const Vector3f extents = ExtentsWithBlend(probe);
    // The grown box is replaced by its bounding sphere, so the depth test is one interval, d - r
    // to d + r, along the view direction. It can report a plane as reached when only the sphere
    // touches it.
    const float r = Magnitude(extents);
    const float d = Dot(probe.box.m_Center - cameraPosition, viewDirection);
    const bool beyondNear = nearPlane < d - r;
    const bool beforeFar = d + r < farPlane;
    // With near 0.3, far 1000 and r = 5, d = 10 spans 5 to 15: inside both planes, so two-pass
    // stencil. d = 2 spans -3 to 7: a cube that reaches the near plane. d = 998 passes only the
    // far plane: a plain cube with neither flag. Only a sphere that crosses both planes becomes a
    // quad.
    draw.asQuad = !beyondNear && !beforeFar;
    draw.twoPassStencil = beyondNear && beforeFar;
    draw.reachesNearPlane = d - r <= nearPlane;
    // These limits use the box without the blend distance, unlike the extents used for the sphere
    // above.
    const Vector3f low = probe.box.m_Center - probe.box.m_Extent, high = probe.box.m_Center + probe.box.m_Extent;
    draw.boxMin = Vector4f(low.x, low.y, low.z, 1);
    draw.boxMax = Vector4f(high.x, high.y, high.z, 1);
    Vector3f position(0, 0, 0);
    bool boxProjection = false;
    float blend = 0;
    if (probe.data != nullptr)
    {
        position = probe.data->localToWorld.GetPosition();
        boxProjection = probe.data->boxProjection;
        blend = probe.data->blendDistance;
    }
    // The w components carry extra data: here 1 turns box projection on and 0 leaves it off. In
    // the next vector w is the blend distance, raised to at least 0.001 so the shader never
    // receives zero.
    draw.probePosition0 = Vector4f(position.x, position.y, position.z, boxProjection ? 1.0f : 0.0f);
    draw.probePosition1 = Vector4f(0, 0, 0, std::max(blend, 0.001f));
    return draw;
}

Material* RefreshDeferredReflectionsMaterial()
{
    return RefreshBuiltinPassMaterial(kBuiltinShaderDeferredReflections, 1);
}

// Returns null, before any event buffer has run, when the material, the current camera stack or
// the texture is unavailable. Otherwise the result is a texture that is at least cleared, even if
// there is neither a default reflection nor a probe.
RenderTexture* RenderDeferredReflections(DeferredRenderLoop& loop, const DeferredGBuffer& gbuffer)
{
    ProfilerMarkerScope scope(s_ReflectionsMarker);
    Material* material = RefreshDeferredReflectionsMaterial();
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    if (material == nullptr || stack == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.context->camera;
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    const uint32_t flags = stack->IsDynamicallyScaled() ? kRenderBufferDynamicScale : 0u;
    RenderTexture* texture = stack->GetOrCreateTemporary(kReflectionsTemporary, -1, -1, 0,
                                                         GetCameraTargetFormat(gbuffer.hdr), flags, 1, 0);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Deferred Reflections");
    texture->SetFilterMode(0);
    if (!texture->IsCreated())
        texture->Create();
    RenderSurfaceBase* color = texture->GetColorSurface();
    // The colour goes to the temporary texture, but depth and stencil come from the G-buffer,
    // because the draws below test against the object bits and scene depth stored there.
    RenderTexture::SetActive(1, &color, gbuffer.depth, texture, 0, -1,
                             DeferredStereoSlice(device, kDeferredStereoSlices), 0);
    device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));
    // Only colour is cleared; clearing depth or stencil would wipe the G-buffer data that the
    // following tests read.
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0, passContext);
    device.SetBackfaceMode(false);
    passContext.m_Keywords.Enable(kKeywordLightProbeSH);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    camera.ExecuteEventCommandBuffers(kCameraEventBeforeReflections);

    // Both planes are pulled slightly inward, for example 0.3 to 0.3003 and 1000 to 999. The
    // full-screen quads are placed at this near value, so they lie just inside the clip range, and
    // probes that barely touch a plane count as crossing it.
    const float nearPlane = camera.GetNear() * 1.001f;
    const float farPlane = camera.GetFar() * 0.999f;
    const Matrix4x4f& worldToCamera = loop.context->worldToCamera;
    // The third row of the world-to-camera matrix is the camera's backward axis in world space, so
    // its negation is the view direction. Normalizing removes scale; a degenerate matrix gives a
    // zero vector, which puts every probe at depth 0 and so at the near plane.
    Vector3f view(-worldToCamera.Get(2, 0), -worldToCamera.Get(2, 1), -worldToCamera.Get(2, 2));
    view = Magnitude(view) > 0.00001f ? Normalize(view) : Vector3f(0, 0, 0);
    const Vector3f position = loop.context->cameraPosition;

    // For cubes that reach the near plane: their front faces may be clipped away or lie behind the
    // camera, so the back faces are drawn instead, with the greater depth test in place of the
    // pass's own.
    GfxRasterState cullFront = {};
    cullFront.cullMode = 1;
    cullFront.depthClip = 1;
    DeviceRasterState* rasterFront = device.CreateRasterState(cullFront);
    DeviceDepthState* depthGreater = device.CreateDepthState(GfxDepthState{0, kReflCompareGreater});
    DeviceDepthState* depthAlways = device.CreateDepthState(GfxDepthState{0, kReflCompareAlways});
    GfxStencilState off = {};
    off.readMask = off.writeMask = 0xFF;
    off.frontFunction = off.backFunction = kReflCompareAlways;
    device.SetStencilState(device.CreateStencilState(off), 0);
    DeviceStencilState* objects = device.CreateStencilState(MakeStencil(0x80, 0xFF, 0));
    // Passes where both the object bit 0x80 and the mark bit 0x10 are set, and zeroes only 0x10. A
    // stencil value of 0x90 passes and becomes 0x80, so the mark is gone before the next probe
    // while the object bit survives.
    DeviceStencilState* inside = device.CreateStencilState(MakeStencil(0x90, 0x10, kReflStencilZero));

    // Without the cube mesh the probes drawn as volumes are left out, while the default reflection
    // and the quad probes are still drawn.
    BuiltinResourceStore& store = GetBuiltinResourceStore();
    Mesh* cube = store.IsInitialized() && store.GetResourceInstanceID(TypeOf<Mesh>(), "Cube.fbx") != 0
                     ? store.GetResource<Mesh>("Cube.fbx")
                     : nullptr;
    ReflectionProbes* probes = GetReflectionProbesPtr();
    const DefaultReflectionData* defaults = probes != nullptr ? probes->GetDefaultReflectionData() : nullptr;
    const float infinity = std::numeric_limits<float>::infinity();
    const float unitDecode[4] = {1, 1, 0, 0};
    const bool hasDefault = defaults != nullptr && defaults->data.texture != 0;
    // The default reflection has no bounds, hence the infinite box and box projection off. Without
    // one, a black cube map and plain decode values are written, so nothing from an earlier draw
    // remains bound.
    SetReflectionValues(device, hasDefault ? defaults->data.texture : GetBlackCubeTextureID(),
                        hasDefault ? defaults->data.hdrDecode : unitDecode, Vector4f(-infinity, -infinity, -infinity, 1),
                        Vector4f(infinity, infinity, infinity, 1), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 1));
    passContext.m_Properties.SetFloat(GetPropertyID("_LightAsQuad"), 1.0f);
    material->SetFloat(GetPropertyID("_SrcBlend"), 1.0f);
    material->SetFloat(GetPropertyID("_DstBlend"), 0.0f);
    const int32_t subShader = material->GetShader()->GetActiveSubShaderIndex();
    DeviceMatrixScope matrices(device);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (hasDefault)
    {
        ProfilerMarkerScope defaultScope(s_DefaultReflectionMarker);
        // The inner scope ends with this block and restores the camera matrices, which the probe
        // cubes need; the orthographic matrix must not reach them.
        DeviceMatrixScope quadMatrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, camera.GetFar());
        const int32_t channels = material->SetPass(0, passContext, subShader);
        // Depth and stencil are set after SetPass so that they replace the states the pass brings
        // along. The quad then ignores scene depth and is limited by the object bit alone.
        device.SetDepthState(depthAlways);
        device.SetStencilState(objects, 0x80);
        if (channels >= 0)
            DrawFullScreenQuad(device, camera, channels, Rectf(0, 0, 1, 1), nearPlane);
    }

    // The tables hold what rendering needs of each registered probe.
    dynamic_array<DeferredReflectionProbe> order(kMemTempAlloc);
    if (probes != nullptr)
    {
        std::lock_guard<std::mutex> lock(probes->GetMutex());
        const dynamic_array<AABB>& boxes = probes->GetProbeBoxes();
        const dynamic_array<ReflectionProbeData>& data = probes->GetProbeData();
        // Box and data belong together by index, so the loop stops at the end of the shorter
        // table.
        for (size_t i = 0; i < boxes.size() && i < data.size(); ++i)
            order.push_back(DeferredReflectionProbe{boxes[i], &data[i]});
    }
    // A stable sort keeps probes of equal importance and size in table order, so overlapping ones
    // do not swap places between frames.
    std::stable_sort(order.begin(), order.end(), &ReflectionProbeDrawLess);
    // These factors replace the pair used for the default reflection and hold for the whole loop,
    // as no probe changes them.
    material->SetFloat(GetPropertyID("_SrcBlend"), 5.0f);
    material->SetFloat(GetPropertyID("_DstBlend"), 10.0f);
    for (const DeferredReflectionProbe& probe : order)
    {
        const DeferredProbeDraw draw = ChooseDeferredProbeDraw(probe, position, view, nearPlane, farPlane);
        const Vector3f extents = ExtentsWithBlend(probe);
        Matrix4x4f box;
        // The box's half sizes are doubled to full edge lengths, so 2.5 becomes a scale of 5. The
        // rotation is identity because the bounds are axis-aligned.
        box.SetTRS(probe.box.m_Center, Quaternionf::identity(), extents * 2.0f);
        // Every entry was built from a table element, so data is not null here, although the
        // helper functions also accept null.
        SetReflectionValues(device, probe.data->texture, probe.data->hdrDecode, draw.boxMin, draw.boxMax,
                            draw.probePosition0, draw.probePosition1);
        DeviceMatrixScope probeMatrices(device);
        if (draw.asQuad)
            LoadFullScreenOrthoMatrix(device, -1.0f, camera.GetFar());
        // Set for each probe, because the property keeps the value left by the previous one.
        passContext.m_Properties.SetFloat(GetPropertyID("_LightAsQuad"), draw.asQuad ? 1.0f : 0.0f);
        // First pass for volumes wholly inside the depth range: it marks pixels in the stencil and
        // writes no colour. It has to come before the material's SetPass below, since marking sets
        // a pass of its own. Colour writes are restored even when the setup fails.
        if (draw.twoPassStencil && cube != nullptr)
        {
            int32_t channels = 0;
            if (SetupVolumeStencilMark(device, passContext, 0, 0x80, channels))
                DrawUtil::DrawMesh(uint32_t(channels), *cube, box, -1, 0);
            RestoreColorWrites(device);
        }
        const int32_t channels = material->SetPass(0, passContext, subShader);
        if (channels < 0)
            continue;
        if (!draw.asQuad)
        {
            if (draw.reachesNearPlane)
            {
                device.SetRasterState(rasterFront);
                device.SetDepthState(depthGreater);
            }
            // Marked volumes test object and mark bits together. Other cubes had no marking pass,
            // so testing for 0x10 would reject their pixels; they test the object bit alone.
            if (draw.twoPassStencil)
                device.SetStencilState(inside, 0x90);
            else
                device.SetStencilState(objects, 0x80);
            if (cube != nullptr)
                DrawUtil::DrawMesh(uint32_t(channels), *cube, box, -1, 0);
        }
        else
        {
            ProfilerMarkerScope quadScope(s_ProbeQuadMarker);
            // The forced cull mode is lifted right after the quad, so the cubes of later probes
            // are culled by their own raster state again.
            const bool forceOff = device.GetUserBackfaceMode();
            if (forceOff)
                device.SetForceCullMode(0);
            // The quad keeps the object test: only pixels of deferred objects take the probe.
            device.SetStencilState(objects, 0x80);
            DrawFullScreenQuad(device, camera, channels, Rectf(0, 0, 1, 1), nearPlane);
            if (forceOff)
                device.SetForceCullMode(-1);
        }
    }
    // Stencil testing is switched off before the event's command buffers run; otherwise the last
    // probe's test would still filter what they draw.
    device.SetStencilState(device.CreateStencilState(off), 0);
    camera.ExecuteEventCommandBuffers(kCameraEventAfterReflections);
    return texture;
}

// Blends the finished reflections into the light buffer with pass 1 of the same material. Null
// reflections, as returned when the first step could not run, end the call without touching any
// state.
void RenderReflectionsToEmissive(DeferredRenderLoop& loop, const DeferredGBuffer& gbuffer, RenderTexture* reflections)
{
    Material* material = RefreshDeferredReflectionsMaterial();
    if (material == nullptr || reflections == nullptr)
        return;
    const ShaderImpl* impl = material->GetShader()->GetShaderImpl();
    // Pass 1 must exist, so a shader with a single pass is left alone. The sub-shader count is
    // checked first because the active sub-shader is only read when there is one.
    if (impl == nullptr || impl->GetSubShaderCount() == 0 || impl->GetActiveSubShader().GetPassCount() <= 1)
        return;
    ProfilerMarkerScope scope(s_ToEmissiveMarker);
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.context->camera;
    ShaderPassContext& passContext = GetCameraRenderPassContext();
    // The material may still hold the factors of the probe loop, so both are set again before
    // SetPass, with a pair that depends on whether the light buffer is HDR.
    material->SetFloat(GetPropertyID("_SrcBlend"), gbuffer.hdr ? 1.0f : 2.0f);
    material->SetFloat(GetPropertyID("_DstBlend"), gbuffer.hdr ? 1.0f : 0.0f);
    TexturePropertyKey key(GetPropertyID("_CameraReflectionsTexture"));
    passContext.m_Properties.SetTexture(key, reflections);
    passContext.m_Properties.SetFloat(GetPropertyID("_LightAsQuad"), 1.0f);
    // Without a light buffer texture the camera lights straight into the back buffer, so its
    // colour surface is the target.
    RenderSurfaceBase* color = gbuffer.lightBuffer != nullptr ? gbuffer.lightBuffer->GetColorSurface()
                                                              : device.GetBackBufferColorSurface();
    RenderTexture::SetActive(1, &color, gbuffer.depth, gbuffer.lightBuffer, 0, -1,
                             DeferredStereoSlice(device, kDeferredStereoSlices), 0);
    device.SetViewport(RectToViewport(camera.GetScreenViewportRect()));
    device.ResetActiveSurfacesState();
    DeviceMatrixScope matrices(device);
    LoadFullScreenOrthoMatrix(device, -1.0f, camera.GetFar());
    device.SetWorldMatrix(Matrix4x4f::identity);
    const int32_t channels = material->SetPass(1, passContext, material->GetShader()->GetActiveSubShaderIndex());
    // The quad sits at the same slightly enlarged near distance as in the reflection pass, and is
    // skipped when the pass could not be set.
    if (channels >= 0)
        DrawFullScreenQuad(device, camera, channels, Rectf(0, 0, 1, 1), camera.GetNear() * 1.001f);
}
