// The camera operations that turn a camera into pixels: culling (parameters, scene ranges, the culling pass),
// rendering (messages, render-node queue, depth textures, target and shader parameters, the perform-render
// function, image effects), the clear by clear flags and rendering outside the camera loop.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCullingParameters.h"
#include "Runtime/Camera/CameraCullingPass.h"
#include "Runtime/Camera/CameraMessages.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingGroupManager.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/LightProbeProxyVolume.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementPass.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SavedRenderState.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GI/GISystemTexturePreview.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cmath>
#include <cstring>

// Defined here for the declarations in CameraMessages.h. The first is sent while culling, the
// other two by Render, just before and just after the drawing.
MessageIdentifier kPreCull("OnPreCull", MessageIdentifier::kSendToScripts);
MessageIdentifier kPreRender("OnPreRender", MessageIdentifier::kSendToScripts);
MessageIdentifier kPostRender("OnPostRender", MessageIdentifier::kSendToScripts);

namespace
{
ProfilerMarker s_CullingMarker(kProfilerCategoryRender, "Culling");
ProfilerMarker s_PrepareSceneCullingMarker(kProfilerCategoryRender, "PrepareSceneCullingParameters");
ProfilerMarker s_DrawingMarker(kProfilerCategoryRender, "Drawing");
ProfilerMarker s_ClearMarker(kProfilerCategoryRender, "Clear");
ProfilerMarker s_DepthTextureMarker(kProfilerCategoryRender, "UpdateDepthTexture");
ProfilerMarker s_DepthNormalsTextureMarker(kProfilerCategoryRender, "UpdateDepthNormalsTexture");
ProfilerMarker s_StandaloneMarker(kProfilerCategoryRender, "Camera.Render");

// The size of the table without batch renderer groups. PrepareSceneCullingParameters adds one
// range per group, and ScheduleSceneCulling falls back to this count when no visible lists were
// set up.
constexpr int32_t kSceneRangeFixedCount = 6;
// Hide-flag bit set on the camera while "OnPreRender" runs.
constexpr uint32_t kHideFlagWhileRendering = 0x40;
// The work asked for by both Cull and StandaloneRender: lights and reflection probes. Occlusion is
// added separately, from the camera's own setting.
constexpr uint32_t kCameraCullFlags = kCullFlagNeedsLighting | kCullFlagNeedsReflectionProbes;

// The engine message to the camera's game object, then, while scripts run, the script-side camera event
// (Camera.FireOnPreCull and its siblings) with the camera; a handler's exception is logged and the loop goes on.
void SendCameraMessage(Camera& camera, const MessageIdentifier& message, ScriptingMethodPtr CoreScriptingClasses::*fire)
{
    // The engine message goes first and does not depend on the scripting classes. The script event
    // needs both the manager and the built class table, so the function stops after the message
    // when either is absent.
    MessageData data;
    camera.SendMessage(message, data);
    if (GetMonoManager() == nullptr || !CoreScriptingClasses::IsBuilt())
        return;
    // The member pointer selects which event to fire, so one function serves the three messages.
    // An event whose method was not found is skipped.
    if (ScriptingMethodPtr method = CoreScriptingClasses::Get().*fire)
    {
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&camera);
        ScriptingInvocation invocation(method);
        invocation.AddObject(wrapper);
        invocation.Invoke();
    }
}

int32_t BuiltinVector(const char* name)
{
    // A name the device layer does not know gives -1, which SetVector and SetMatrix below take as
    // "skip".
    int32_t index = -1;
    return FindBuiltinVectorParam(name, index) ? index : -1;
}

int32_t BuiltinMatrix(const char* name)
{
    int32_t index = -1;
    return FindBuiltinMatrixParam(name, index) ? index : -1;
}

// The indices are looked up by name in the member initialisers, so building the object does the
// string searches and later frames use plain integers.
struct CameraShaderParams
{
    int32_t worldSpaceCameraPos = BuiltinVector("_WorldSpaceCameraPos");
    int32_t projectionParams = BuiltinVector("_ProjectionParams");
    int32_t screenParams = BuiltinVector("_ScreenParams");
    int32_t zBufferParams = BuiltinVector("_ZBufferParams");
    int32_t orthoParams = BuiltinVector("zorva_OrthoParams");
    int32_t halfStereoSeparation = BuiltinVector("zorva_HalfStereoSeparation");
    int32_t worldToCamera = BuiltinMatrix("zorva_WorldToCamera");
    int32_t cameraToWorld = BuiltinMatrix("zorva_CameraToWorld");
    int32_t cameraProjection = BuiltinMatrix("zorva_CameraProjection");
    int32_t cameraInvProjection = BuiltinMatrix("zorva_CameraInvProjection");
};

const CameraShaderParams& GetCameraShaderParams()
{
    // Built on the first call and kept for the life of the program. The language makes this first
    // initialisation happen once, even with several threads.
    static const CameraShaderParams s_Params;
    return s_Params;
}

void SetVector(BuiltinShaderParamValues& values, int32_t index, float x, float y, float z, float w)
{
    // A negative index would write before the start of the array, so parameters that were not
    // found are dropped here and in SetMatrix.
    if (index >= 0)
        values.SetVector(index, x, y, z, w);
}

void SetMatrix(BuiltinShaderParamValues& values, int32_t index, const Matrix4x4f& matrix)
{
    if (index >= 0)
        values.matrices[index] = matrix;
}

void BindGlobalTexture(ShaderPassContext& context, const char* name, const Texture* texture)
{
    // Goes into the pass context's property sheet under the name's ID. ReleaseTemporaryTextures
    // calls this with null so that the name stops referring to a target that went back to the
    // pool.
    TexturePropertyKey key(GetPropertyID(name));
    context.m_Properties.SetTexture(key, texture);
}
} // namespace

// The view matrix is a parameter of its own, next to the camera's world-to-camera matrix, so a
// caller can pass a view that differs from the camera's. Render passes the same matrix for both.
void WillRenderCameraInfo::FromCamera(WillRenderCameraInfo& info, const Camera& camera, const Matrix4x4f& viewMatrix)
{
    info.cameraType = camera.GetCameraType();
    info.viewMatrix = viewMatrix;
    info.worldToCameraMatrix = camera.GetWorldToCameraMatrix();
    info.cullingMatrix = camera.GetCullingMatrix();
    Transform* transform =
        camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->GetTransformPtr() : nullptr;
    // A camera without a transform reports no rotation rather than leaving the field as it was.
    info.rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    info.velocity = camera.GetVelocity();
    info.farPlaneWidth = camera.GetFarPlaneWidth();
    info.nearPlane = camera.GetNear();
    info.farPlane = camera.GetFar();
    info.orthographic = camera.GetOrthographic() ? 1 : 0;
    info.shadowView = 0;
}

// ---- matrices and layer distances

const Matrix4x4f& Camera::GetCullingMatrix() const
{
    // While the matrix is implicit it is made again on each call, so it follows the camera. The
    // returned reference is to the member: a later call overwrites what it shows, so copy it if
    // the old value is still needed.
    if (m_CullingMatrixImplicit)
        m_CullingMatrix = GetWorldToClipMatrix();
    return m_CullingMatrix;
}

// Turns off the implicit mode, after which GetCullingMatrix returns this matrix as it is, even
// when the camera moves or its projection changes.
void Camera::SetCullingMatrix(const Matrix4x4f& matrix)
{
    m_CullingMatrix = matrix;
    m_CullingMatrixImplicit = false;
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // The parameter is really a pointer, so the size has to come from the member. The caller must
    // supply a full array. An entry of 0 means "use the far clip distance" in the planar mode of
    // PrepareSceneCullingParameters.
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

float Camera::GetFarPlaneWidth() const
{
    // Unless the projection is explicit, the width follows from the camera's parameters. An
    // explicit matrix need not match them, so there the width is measured between two unprojected
    // points.
    if (m_ProjectionMatrixMode != kProjectionExplicit)
        return GetFrustumSizeAtDistance(m_FarClip).x;
    const Rectf pixels = GetScreenViewportRect();
    // The two ends of the viewport's lower edge, with the far clip distance as their depth. Their
    // distance in world space is the width.
    const Vector3f left = ScreenToWorldPoint(Vector3f(pixels.x, pixels.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(pixels.x + pixels.width, pixels.y, m_FarClip));
    return Magnitude(right - left);
}

// ---- culling

void Camera::Cull(CullResults& results, uint32_t extraCullingFlags)
{
    CullingRequest request;
    request.camera = this;
    // Occlusion culling depends on the camera's setting, and the caller's extra flags come on top
    // of the default ones.
    request.flags = kCameraCullFlags | extraCullingFlags | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
    CullWithParameters(*this, request, results, true);
}

// Runs one culling from the message to the finished visible lists. The order matters: handlers run
// before scene data is read, the parameters come before the jobs that use them, and pending
// renderer changes are flushed before the ranges are taken. The early returns do not set the
// culled mark that Render asks for.
void Camera::CullWithParameters(Camera& camera, const CullingRequest& request, CullResults& results, bool sendMessages)
{
    ProfilerMarkerScope scope(s_CullingMarker);
    if (camera.m_IsCulling)
    {
        ErrorStringObject(Format("Recursive culling with the same camera is not possible for camera with name '%s'.",
                                 camera.GetName())
                              .c_str(),
                          camera.GetInstanceID());
        return;
    }
    if (!camera.IsValidToRender())
        return;
    // Marked before "OnPreCull" runs, so that a cull requested from the message is refused instead of
    // sending the message again without end.
    camera.m_IsCulling = true;
    if (sendMessages)
    {
        RenderManager& manager = GetRenderManager();
        // An "OnPreCull" handler may render another camera, which changes the current camera and
        // stack. Both are remembered here and put back below when the current camera is no longer
        // the same.
        Camera* savedCamera = manager.GetCurrentCamera();
        CameraStackRenderingState* savedStack = manager.GetCurrentCameraStack();
        SendCameraMessage(camera, kPreCull, &CoreScriptingClasses::camera_FireOnPreCull);
        // The handler may have switched the camera or its object off. That ends the culling unless
        // the request forces it, as StandaloneRender does so that disabled cameras can be rendered
        // by hand.
        const bool stop =
            (camera.GetGameObjectPtr() == nullptr || !camera.GetGameObjectPtr()->IsActive() || !camera.GetEnabled()) &&
            (request.flags & kCullFlagForceEvenIfCameraIsNotActive) == 0;
        if (manager.GetCurrentCamera() != savedCamera)
        {
            manager.SetCurrentCamera(savedCamera);
            manager.SetCurrentCameraStack(savedStack);
        }
        if (stop || !camera.IsValidToRender())
        {
            // The mark has to be taken back on this path too, or later cullings of this camera
            // would be refused as recursive.
            camera.m_IsCulling = false;
            return;
        }
    }
    // A camera's rendering starts before its culling: its listeners have done their work for it by then.
    GetModuleCallbackRecord().beginCameraRender.Invoke(&camera);
    // Renderers take their proxy volume's index while their nodes are prepared.
    LightProbeProxyVolumeManager& proxyVolumes = GetLightProbeProxyVolumeManager();
    // Updated before the render data is fetched, so the results carry this frame's volumes.
    proxyVolumes.Update();
    results.lightProbeProxyVolumes = proxyVolumes.GetRenderData();
    camera.PrepareSceneCullingParameters(request, camera.GetRenderingPath(), results);
    // Without occlusion data no job is started. With it, the job's fence goes on to the culling
    // groups and, in CullScene, to the scene and light culling jobs.
    if (results.parameters.occlusionData != nullptr)
        ScheduleStaticOcclusionCulling(results.staticOcclusionFence, results.parameters, results.cullingOutput);
    if (CullingGroupManager* groups = GetCullingGroupManagerPtr())
        groups->CullAndSendEvents(results.parameters, camera.GetInstanceID(), &results.cullingOutput,
                                  results.staticOcclusionFence);
    // The event handlers of the culling groups may have moved renderers. Flushing the changes here
    // lets the ranges read next show the new bounds.
    if (RendererUpdateManager* updates = GetRendererUpdateManagerPtr())
        updates->UpdateAll(GetRendererScene());
    // Despite its name this call starts no scene culling jobs. It fills the range table and the
    // level-of-detail selection, and CullScene starts the jobs from them.
    camera.ScheduleSceneCulling(results);
    // Set before CullScene, which hands the replacement shader to the shadow culling setup.
    results.replacementShader = request.replacementShader;
    results.replacementTag = request.replacementTag != nullptr ? GetShaderTagID(request.replacementTag) : ShaderTagID();
    // Shadow casters are culled with the shadows of the lights; no light exists to cast them.
    CullScene(results);
    // Render does nothing with results that lack this mark.
    results.culled = true;
    camera.m_IsCulling = false;
}

// Fills the results' parameters from the camera and the request, without reading any renderer. The
// visible lists are sized first, because the range count set here decides how many ranges
// ScheduleSceneCulling builds.
void Camera::PrepareSceneCullingParameters(const CullingRequest& request, int32_t renderingPath, CullResults& results)
{
    ProfilerMarkerScope scope(s_PrepareSceneCullingMarker);
    CullingParameters& parameters = results.parameters;
    RendererScene& scene = GetRendererScene();
    // A null pointer here means no occlusion for the rest of the culling: CullWithParameters tests
    // the copy stored in the parameters before it starts the job.
    const void* occlusionData = (request.flags & kCullFlagOcclusionCull) != 0 ? scene.GetOcclusionData() : nullptr;

    // The six fixed ranges, then one per batch renderer group.
    const int32_t rangeCount = kSceneRangeFixedCount + int32_t(BatchRendererGroup::GetGroups().size());
    results.ResetVisibleLists(rangeCount);
    parameters.sceneRangeCount = rangeCount;
    results.InitCullingOutput(occlusionData);

    GetCameraCullingParameters(*this, (request.flags & kCullFlagStereo) != 0, results.cameraCullingParameters);

    // The camera part: planes of the culling matrix with the view's own near and far planes.
    Plane planes[6];
    // Nothing below changes the camera: the matrix is made once.
    const Matrix4x4f& cullingMatrix = GetCullingMatrix();
    // The extracted near and far planes are replaced below: a culling matrix set by hand may have
    // other depth limits than the camera's clip distances, and those decide here.
    ExtractProjectionPlanes(cullingMatrix, planes);
    const Vector3f position = GetPosition();
    // Along the view the camera renders with: an explicit view (a cube face) looks its own way.
    const Matrix4x4f& view = GetWorldToCameraMatrix();
    // The negated third row of the view matrix is the direction the view looks in. It is not
    // normalised yet, as an explicit view may contain scale.
    const Vector3f viewForward = -Vector3f(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
    const float viewLength = Magnitude(viewForward);
    // An implicit view uses the transform's forward. An explicit one is scaled to unit length, and
    // one whose row is nearly zero falls back to the transform instead of dividing by it.
    const Vector3f forward = m_WorldToCameraImplicit || viewLength < 1e-6f ? GetForward() : viewForward / viewLength;
    const float along = Dot(forward, position);
    // A point is inside when its depth along forward lies between the two limits. At z = 10,
    // looking along +z with near 0.3 and far 100, the planes sit at z = 10.3 and z = 110. A point
    // at z = 11 gives 11 - 10.3 = 0.7, so it passes the near plane.
    planes[kCullingPlaneNear] = Plane(forward, -(along + m_NearClip));
    planes[kCullingPlaneFar] = Plane(-forward, along + m_FarClip);
    LODParameters lod;
    lod.orthographic = m_Orthographic ? 1 : 0;
    lod.cameraPosition = position;
    lod.fieldOfView = m_FieldOfView;
    lod.orthoSize = m_OrthographicSize;
    lod.cameraPixelHeight = GetScreenViewportRectInt().height;
    // An override of 0 means there is none, and the mask is then the top bit alone.
    const uint64_t sceneMask = m_OverrideSceneCullingMask != 0 ? m_OverrideSceneCullingMask : (uint64_t(1) << 63);
    CullResults::SetCameraCullingData(parameters, lod, m_CullingMask, sceneMask, planes, 6);
    parameters.cullingMatrix = cullingMatrix;
    parameters.position = position;
    if (m_LayerCullSpherical)
    {
        // Spherical culling compares distances from the camera, so the values go over unchanged,
        // zeros included.
        std::memcpy(parameters.layerCullDistances, m_LayerCullDistances, sizeof(m_LayerCullDistances));
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        // Planar culling compares depths along the view direction in world space, so the camera's
        // own depth is added. With that depth at 10, a layer distance of 50 becomes 60, and a 0
        // with a far clip of 1000 becomes 1010.
        for (int i = 0; i < kLayerCount; ++i)
            parameters.layerCullDistances[i] =
                along + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
        parameters.layerCull = kLayerCullPlanar;
    }

    // A pointer to the neighbouring member: the parameters stay usable as long as this results
    // object lives and stays where it is.
    parameters.visibilityOutput = &results.cullingOutput;
    parameters.occlusionRequestHandle = request.occlusionRequestHandle;
    parameters.occlusionRequestValue = request.occlusionRequestValue;
    parameters.occlusionData = occlusionData;
    parameters.staticRendererCount = scene.GetStaticNodeCount();
    parameters.cullLights = (request.flags & kCullFlagNeedsLighting) != 0;
    parameters.cullReflectionProbes = (request.flags & kCullFlagNeedsReflectionProbes) != 0;
    parameters.stereo = (request.flags & kCullFlagStereo) != 0;
    // No lightmap settings exist: no shadow lightmaps.
    parameters.shadowLightmap = false;
    // Render takes the path from here, so a camera is drawn with the path that was chosen when it
    // was culled.
    parameters.renderingPath = renderingPath;
    parameters.shadowOption = false;
    parameters.perObjectLightsAndProbes = true;
}

// Builds the table of scene ranges and the level-of-detail selection that CullScene reads. It also
// releases what an earlier culling left in the same results, so one results object can be used
// again.
void Camera::ScheduleSceneCulling(CullResults& results)
{
    const int32_t count = results.cullingOutput.totalVisibleListsCount > 0
                              ? results.cullingOutput.totalVisibleListsCount
                              : kSceneRangeFixedCount;
    // Raw memory, so the loop below constructs each entry before anything is assigned. The table
    // is not freed here: SetSceneRanges hands it to the results.
    SceneRange* ranges = static_cast<SceneRange*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(SceneRange) * size_t(count)));
    for (int32_t i = 0; i < count; ++i)
        new (&ranges[i]) SceneRange();
    // Terrains cull first: their patch renderers join the intermediate list read below.
    ITerrainManager* terrains = GetITerrainManager();
    if (terrains != nullptr)
    {
        // Records of an earlier culling are given back before the pointer to them is overwritten.
        terrains->ReleaseTerrainCullRecords(results.terrainCullRecords);
        results.terrainCullRecords = terrains->CullTerrains(*this, results.parameters);
    }
    // Fills the scene's own ranges first. The camera's intermediate list, the terrain and the
    // groups then set their entries in the table.
    GetRendererScene().GetSceneRanges(ranges);
    if (IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr())
        if (const IntermediateRenderers* own = manager->FindList(GetInstanceID()))
            ranges[kSceneRangeCameraIntermediate] = SceneRange{own->GetBounds(), own->GetNodes(), own->GetCount()};
    // The patch range is the higher index guarded here, so a shorter table is not written past its
    // end.
    if (terrains != nullptr && count > kSceneRangeTerrainPatches)
        terrains->CollectTerrainRenderNodes(results.terrainCullRecords, ranges[kSceneRangeTerrainTrees],
                                            ranges[kSceneRangeTerrainPatches]);
    // Groups made since the parameters were set wait for the next culling.
    const dynamic_array<BatchRendererGroup*>& groups = BatchRendererGroup::GetGroups();
    // Stops at the end of the table or of the group list, whichever comes first. Groups may have
    // come or gone since the table was sized, and entries without a group stay empty.
    for (int32_t i = kSceneRangeFirstBatchRendererGroup;
         i < count && size_t(i - kSceneRangeFirstBatchRendererGroup) < groups.size(); ++i)
        ranges[i] = groups[size_t(i - kSceneRangeFirstBatchRendererGroup)]->GetSceneRange();
    // The old data is released even when no group is left, in which case the pointer becomes null.
    ReleaseBatchCullingData(static_cast<BatchCullingData*>(results.batchRendererGroupCullingData));
    results.batchRendererGroupCullingData =
        count > kSceneRangeFixedCount
            ? BuildBatchCullingData(results.parameters.cullingPlaneCount, results.parameters.cullingPlanes,
                                    results.parameters.lodParameters, results.parameters.sceneCullingMask)
            : nullptr;
    results.SetSceneRanges(ranges, count);
    results.AllocateSceneVisibleLists(ranges, count);
    // The selection and the pointer to it are reset together. Otherwise the early return further
    // down would leave the parameters pointing at the previous culling's selection.
    results.lodSelection.clear();
    results.parameters.lodData = nullptr;
    results.parameters.lodDataCount = 0;
    CameraLODParameters lodParameters;
    lodParameters.orthographic = GetOrthographic();
    lodParameters.cameraPosition = GetPosition();
    lodParameters.fieldOfView = GetFieldOfView();
    lodParameters.orthoSize = GetOrthographicSize();
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the time step is 0.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
    {
        // Groups that moved get their new positions before levels are chosen from the distance to
        // the camera.
        lods->UpdateChangedTransforms();
        // Purged first: the purge reads the clock again, and a camera held up past the cross-fade duration
        // between the two reads would lose the selection it was just given.
        lods->PurgeUnusedCameraData();
        const CameraLODData& selection = lods->UpdateCameraLODs(GetInstanceID(), lodParameters, deltaTime);
        // Scene entries pick their manager's selection by the manager's index.
        results.lodSelection.resize_initialized(size_t(lods->GetManagerIndex()) + 1, LODDataArray{});
        // The entry points into the manager's arrays instead of copying them. With a manager index
        // of 2 the table has three entries, and the first two stay empty unless another manager
        // fills them.
        results.lodSelection[lods->GetManagerIndex()] =
            LODDataArray{selection.masks.data(), selection.fades.data(), selection.masks.size()};
    }
    // Terrain trees switch levels through LOD-group managers of their own.
    if (terrains != nullptr)
        terrains->CollectTreeRendererTable(results.terrainCullRecords, GetInstanceID(), lodParameters, deltaTime,
                                           results.lodSelection);
    if (results.lodSelection.empty())
        return;
    results.HoldLODSelection();
    // Taken after the last step that can grow the table, since growing may move its storage and
    // leave an earlier pointer dangling.
    results.parameters.lodData = results.lodSelection.data();
    results.parameters.lodDataCount = int32_t(results.lodSelection.size());
}

// ---- rendering

const Camera::DefaultPerformRenderFunction& Camera::DefaultPerformRenderFunction::Instance()
{
    // The object holds no state of its own, so one constant instance serves all cameras.
    static const DefaultPerformRenderFunction s_Instance;
    return s_Instance;
}

// The stock way to draw a camera: a render loop context is made in the camera's holder, the loop
// runs, and the context is released again, so nothing of it stays in the holder for the next
// render.
void Camera::DefaultPerformRenderFunction::Render(Camera* camera, int32_t renderingPath, CullResults* results) const
{
    if (camera == nullptr || results == nullptr)
        return;
    RenderLoopHolder& holder = camera->GetRenderLoopHolder();
    CreateRenderLoopContext(*camera, results->PrepareForRendering(), holder);
    DoRenderLoop(holder, renderingPath, *results);
    ReleaseRenderLoopContext(holder);
}

namespace
{
// The lens flares the camera sees, when its game object has an enabled flare layer.
void RenderFlareLayer(Camera& camera)
{
    // The layer is looked up on each call, so adding, removing or disabling it takes effect at the
    // next render.
    GameObject* go = camera.GetGameObjectPtr();
    FlareLayer* layer = go != nullptr ? go->QueryComponent<FlareLayer>() : nullptr;
    if (layer == nullptr || !layer->GetEnabled() || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Both eyes in one target: each eye's flares through its own view, into its own half or slice.
    if (device.GetSinglePassStereo() != 0 && camera.IsStereoEnabled())
    {
        // The active eye is device state that later drawing reads too, so it is put back after
        // both eyes are done.
        const uint32_t previous = device.GetStereoActiveEye();
        for (int32_t eye = Camera::kEyeLeft; eye <= Camera::kEyeRight; ++eye)
        {
            // The device takes a mask with one bit per eye, hence the shift.
            device.SetStereoActiveEye(1u << eye);
            GetFlareManager().RenderFlares(camera, camera.GetStereoViewMatrix(eye));
        }
        device.SetStereoActiveEye(previous);
        return;
    }
    GetFlareManager().RenderFlares(camera, camera.GetWorldToCameraMatrix());
}

// A camera that keeps what lies under it and draws into its stack's intermediate starts from the final
// target's pixels under its rectangle, so that it draws over what the cameras before it left there.
void CopyStackTarget(Camera& camera, const CameraStackRenderingState& stack, ShaderPassContext& context)
{
    // Nothing needs copying when the camera already draws straight into the stack's final target.
    RenderTexture* intermediate = camera.GetCurrentTargetTexture();
    RenderTexture* finalTarget = stack.GetLastEffectTarget();
    if (intermediate == nullptr || intermediate == finalTarget || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The copy changes the active target and the viewport. Both are saved here and restored at the
    // end, because the camera's drawing follows directly.
    RenderTexture* previous = RenderTexture::GetActive(0);
    const RectInt viewport = device.GetViewport();
    const RectInt rect = camera.GetScreenViewportRectInt();
    // A null final target stands for the screen, which has no texture to ask, so the default
    // low-range format and a plain 2D shape are assumed.
    const uint32_t finalFormat =
        finalTarget != nullptr ? finalTarget->GetColorFormat() : GetGraphicsCaps().GetDefaultFormat(kDefaultFormatLDR);
    const int32_t finalDimension = finalTarget != nullptr ? finalTarget->GetDimension() : int32_t(kTexDim2D);
    // The pixels are grabbed from the active target, so the final one has to be bound first.
    RenderTexture::SetActive(finalTarget);
    // A direct grab needs the same format and the same dimension on both sides. Otherwise the
    // pixels take the way through a temporary texture below.
    if (finalFormat == intermediate->GetColorFormat() && finalDimension == intermediate->GetDimension())
        intermediate->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    else if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        // Copied in the final target's format, then drawn into the intermediate's.
        if (RenderTexture* copy = pool->GetTempBuffer(rect.width, rect.height, 0, finalFormat, 0, 1, 0))
        {
            copy->GrabPixels(rect.x, rect.y, rect.width, rect.height);
            // The blit converts the format and makes the intermediate the render target by itself,
            // as its flag says. The temporary can go back to the pool right after.
            ImageFilters::BlitWithBuiltinMaterial(context, copy, intermediate, -1, 0, Vector2f(1, 1), Vector2f(0, 0),
                                                  ImageFilters::kBlitSetRenderTarget);
            pool->ReleaseTempBuffer(copy);
        }
    }
    RenderTexture::SetActive(previous);
    device.SetViewport(viewport);
    // The copy brings colour only: a camera that clears nothing starts from a clean depth and stencil.
    if (camera.GetClearFlags() == Camera::kDontClear)
        device.Clear(kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
}
} // namespace

// Draws a camera from results that were culled before: message, will-render callbacks, depth
// textures, the drawing itself, then flares, image effects and GUI. Script handlers run at several
// points and can change the camera, so validity, target and enabled state are read again after
// them. The temporary textures and frame data are given back at the end.
void Camera::Render(CullResults& results, ShaderPassContext& context, const Matrices* matrices, uint32_t renderFlags,
                    const PerformRenderFunction& perform, RenderHook preFlare, RenderHook postDraw)
{
    // Results of a culling that stopped early lack the culled mark, so nothing is drawn from
    // half-filled lists.
    if (!IsValidToRender() || !results.culled)
        return;
    // A handler that renders the camera it was called for would start over inside the running
    // render. The inner call is refused with an error and the outer one goes on.
    if (m_IsRendering)
    {
        ErrorStringObject(Format("Attempting to render from camera '%s' that is currently being used to render. "
                                 "Create a copy of the camera (Camera.CopyFrom) if you wish to do this.",
                                 GetName())
                              .c_str(),
                          GetInstanceID());
        return;
    }
    GfxDevice* device = HasGfxDevice() ? &GetGfxDevice() : nullptr;
    if (device != nullptr && !device->GetFrameStats().IsInsideFrame())
        device->BeginFrame();
    m_IsRendering = true;

    if ((renderFlags & kRenderFlagDontSendMessages) == 0)
    {
        // The old flags are kept to tell whether the bit was already set. In that case it is left
        // alone after the message.
        const uint32_t hideFlags = GetHideFlags();
        SetHideFlags(hideFlags | kHideFlagWhileRendering);
        RenderTexture* targetBefore = GetTargetTexture();
        SendCameraMessage(*this, kPreRender, &CoreScriptingClasses::camera_FireOnPreRender);
        // A target texture set by the message moves the camera's target now.
        if (GetTargetTexture() != targetBefore && device != nullptr)
        {
            m_CurrentTargetTexture = GetTargetTexture();
            RenderTexture::SetActive(m_CurrentTargetTexture);
            // The viewport follows the target, since the camera's rectangle in pixels depends on
            // the target's size.
            device->SetViewport(RectToViewport(GetCameraRect()));
        }
        if ((hideFlags & kHideFlagWhileRendering) == 0)
            SetHideFlags(GetHideFlags() & ~kHideFlagWhileRendering);
    }
    // The handler may have made the camera unusable. The rendering mark must be cleared before
    // leaving, or each later render of this camera would be refused.
    if (!IsValidToRender())
    {
        ErrorStringObject(
            Format("After executing OnPreRender callback, Camera '%s' is no longer valid to use for rendering.",
                   GetName())
                .c_str(),
            GetInstanceID());
        m_IsRendering = false;
        return;
    }

    WillRenderCameraInfo info;
    WillRenderCameraInfo::FromCamera(info, *this, GetWorldToCameraMatrix());
    // These callbacks may move renderers, so their pending changes are flushed right after, before
    // the render data is prepared.
    InvokeWillRenderCallbacks(results.visibleRenderersByType, info);
    if (RendererUpdateManager* updates = GetRendererUpdateManagerPtr())
        updates->UpdateAll(GetRendererScene());
    // The depth textures are drawn first and then return to the camera's own target. The stack's
    // target replaces it only after them.
    m_CurrentTargetTexture = GetTargetTexture();

    // Has to come before the depth textures, because their passes draw from the prepared data.
    results.PrepareForRendering(results.parameters.renderingPath);
    UpdateDepthTextures(results, renderFlags);
    if (context.m_Keywords.IsEnabled(kKeywordStereoCubemapRenderOn) && device != nullptr)
        UpdateODSWorldTexture(results);

    CameraStackRenderingState* stack = GetRenderManager().GetCurrentCameraStack();
    // Inside a stack the camera draws into the stack's current target, which may be an
    // intermediate that image effects read later.
    if (stack != nullptr)
        m_CurrentTargetTexture = stack->GetCurrentTarget();
    // Runs after the depth passes, which set view, projection and shader parameters of their own.
    if (device != nullptr)
        SetupRender(context, matrices, renderFlags);

    if (IsValidToRender())
    {
        ProfilerMarkerScope drawing(s_DrawingMarker);
        // Paired with EndStereo below, so the stereo state surrounds the previous contents' copy
        // and the drawing.
        SetupStereo(context, renderFlags);
        if (stack != nullptr && stack->FirstCameraKeepsPreviousContents())
            CopyStackTarget(*this, *stack, context);
        perform.Render(this, results.parameters.renderingPath, &results);
        EndStereo(context, renderFlags);
        if ((renderFlags & kRenderFlagDontSendMessages) == 0)
            SendCameraMessage(*this, kPostRender, &CoreScriptingClasses::camera_FireOnPostRender);
        if (device != nullptr)
            device->SetUserBackfaceMode(false);
    }

    // Asked again because a handler may have disabled the camera meanwhile. An explicit render
    // goes on regardless, so disabled cameras rendered by hand still get this part.
    if (GetEnabled() || (renderFlags & kRenderFlagExplicitlyRendered) != 0)
    {
        // The behaviours' "OnRenderObject" joins here with its subsystem.
        if (results.replacementShader == nullptr)
        {
            ExecuteEventCommandBuffers(kCameraEventBeforeHaloAndLensFlares);
            RenderFlareLayer(*this);
        }
        if (preFlare != nullptr)
            preFlare(*this);
        if (results.replacementShader == nullptr)
            ExecuteEventCommandBuffers(kCameraEventAfterHaloAndLensFlares);
        if (stack != nullptr && device != nullptr)
        {
            ExecuteEventCommandBuffers(kCameraEventBeforeImageEffects);
            // Returns the target that holds the finished picture, which need not be the one the
            // camera drew into.
            RenderTexture* picture = ImageFilters::RenderImageEffects(*stack);
            if (m_RenderEvents.HasCommandBuffers(kCameraEventAfterImageEffects))
            {
                // The buffers draw into the picture the effects made.
                m_CurrentTargetTexture = picture;
                // The effects changed the target and the device's matrices may no longer be the
                // camera's, so both are set again before the buffers run.
                SetupRender(context, matrices, kRenderFlagSetRenderTarget);
                ExecuteEventCommandBuffers(kCameraEventAfterImageEffects);
            }
        }
        if (postDraw != nullptr)
            postDraw(*this);
    }
    // The preview draws into the target the camera drew, after the image effects.
    if ((renderFlags & kRenderFlagExplicitlyRendered) != 0 || m_DrawsGIPreview)
        UpdateGISystemTexturePreviewAfterRender();
    // Back to the camera's own target before the GUI layer and the last command buffers.
    m_CurrentTargetTexture = GetTargetTexture();
    // Cleared before the GUI layer and the last event, which therefore run outside the guarded
    // part.
    m_IsRendering = false;
    if ((GetEnabled() || (renderFlags & kRenderFlagExplicitlyRendered) != 0) &&
        (renderFlags & kRenderFlagDontSendMessages) == 0)
        RenderGUILayer();
    if (GetEnabled() || (renderFlags & kRenderFlagExplicitlyRendered) != 0)
        ExecuteEventCommandBuffers(kCameraEventAfterEverything);
    // Comes after the last command buffers, which may still read the depth textures and the
    // prepared data.
    results.ReleaseFrameData();
    ReleaseTemporaryTextures();
    // Maps drawn for this render go back to the pool with it.
    ClearPersistentShadowMaps(m_PersistentShadowMaps);
    // Draw requests made for this camera were for this render only.
    if (IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr())
        manager->ClearList(GetInstanceID());
}

// Draws this one camera through the active scriptable pipeline, with the same guard against nested
// renders as Render. It does its own begin callback, as CullWithParameters is not on this path.
void Camera::StandaloneRenderThroughPipeline()
{
    if (m_IsRendering)
    {
        ErrorStringObject(Format("Attempting to render from camera '%s' that is current being used for rendering. "
                                 "Create a copy of the camera (Camera.CopyFrom) if you wish to do this.",
                                 GetName())
                              .c_str(),
                          GetInstanceID());
        return;
    }
    // Set before the callback, so that a listener that renders this camera again is refused.
    m_IsRendering = true;
    GetModuleCallbackRecord().beginCameraRender.Invoke(this);
    if (!IsValidToRender())
    {
        ErrorStringObject(
            Format("After executing OnPreRender callback, camera '%s' is no longer valid to use for rendering.",
                   GetName())
                .c_str(),
            GetInstanceID());
        m_IsRendering = false;
        return;
    }
    {
        // The inner block ends the life of the context and the camera list before the rendering
        // mark is cleared and the GUI layer is drawn.
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        cameras.push_back(this);
        ScriptableRenderContext context;
        ScriptableRenderContext::RenderCameras(context, cameras);
    }
    m_IsRendering = false;
    RenderGUILayer();
}

void Camera::RenderGUILayer()
{
    GUILayer* layer = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<GUILayer>() : nullptr;
    if (layer == nullptr || !layer->GetEnabled() || !HasGfxDevice())
        return;
    static const ProfilerMarker kGUILayerMarker(kProfilerCategoryRender, "Camera.GUILayer");
    ProfilerMarkerScope scope(kGUILayerMarker);
    // The layer draws what the camera's culling mask admits, inside the camera's rectangle.
    layer->Render(GetCullingMask(), GetCameraRect());
}

// Puts the camera's matrices and shader parameters on the device. The target and viewport change
// only when the flags ask for it: the depth passes call this with 0 because they have bound a
// target of their own.
void Camera::SetupRender(ShaderPassContext& context, const Matrices* matrices, uint32_t renderFlags)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Colour space 1 is the linear one, as the conversion in Clear shows, and there the device
    // encodes on write.
    device.SetSRGBWrite(GetActiveColorSpace() == 1);
    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        RenderTexture::SetActive(m_CurrentTargetTexture);
        device.SetViewport(RectToViewport(GetCameraRect()));
    }
    // Declared outside the branch, because the pointer to it is used until the end of the
    // function.
    Matrices own;
    if (matrices == nullptr)
    {
        own.worldToCamera = GetWorldToCameraMatrix();
        own.projection = GetProjectionMatrix();
        matrices = &own;
    }
    device.SetProjectionMatrix(matrices->projection);
    device.SetViewMatrix(matrices->worldToCamera);
    SetCameraShaderParameters(context, *matrices);
}

void Camera::SetupRenderAsCurrent()
{
    // For code that draws outside the camera loop. With the target flag set it binds the camera's
    // current target too, and the null matrices mean the camera's own.
    GetRenderManager().SetCurrentCamera(this);
    SetupRender(GetCameraRenderPassContext(), nullptr, kRenderFlagExplicitlyRendered | kRenderFlagSetRenderTarget);
}

// Writes the values that shaders read about the camera. It needs a graphics device, which
// SetupRender has checked before the call. Parameters the device layer does not know are skipped
// through their index of -1.
void Camera::SetCameraShaderParameters(ShaderPassContext& context, const Matrices& matrices)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const CameraShaderParams& ids = GetCameraShaderParams();
    const Vector3f position = GetPosition();
    SetVector(values, ids.worldSpaceCameraPos, position.x, position.y, position.z, 0.0f);
    // A 360 capture renders one eye: its offset from the camera, to the left for the first eye.
    if (context.m_Keywords.IsEnabled(kKeywordStereoCubemapRenderOn))
    {
        // Half the separation to each side: with 0.06 the left eye gets -0.03 and the other 0.03.
        const float half = GetStereoSeparation() * 0.5f;
        const bool left = values.vectors[kBuiltinVectorStereoEyeIndex][0] == 0.0f;
        SetVector(values, ids.halfStereoSeparation, left ? -half : half, 0.0f, 0.0f, 0.0f);
    }

    // Camera space with +z forward for the shaders.
    Matrix4x4f worldToCamera = matrices.worldToCamera;
    for (int column = 0; column < 4; ++column)
        worldToCamera.Get(2, column) = -worldToCamera.Get(2, column);
    Matrix4x4f cameraToWorld;
    // Inverted after the flip, so that the two shader matrices undo each other.
    worldToCamera.InvertFull(cameraToWorld);
    SetMatrix(values, ids.worldToCamera, worldToCamera);
    SetMatrix(values, ids.cameraToWorld, cameraToWorld);
    // The view matrix with its second row negated, which mirrors the view upside down.
    Matrix4x4f reflection = matrices.worldToCamera;
    for (int column = 0; column < 4; ++column)
        reflection.Get(1, column) = -reflection.Get(1, column);
    context.m_Properties.SetMatrix(GetPropertyID("_Reflection"), reflection);

    // An explicit projection need not match the camera's clip distances, so its planes are read
    // from the matrix.
    float nearPlane = m_NearClip, farPlane = m_FarClip;
    const Matrix4x4f& projection = matrices.projection;
    if (m_ProjectionMatrixMode == kProjectionExplicit)
        GetProjectionNearFar(projection, nearPlane, farPlane);
    // x is the sign of the projection's vertical flip, then come near, far and 1 / far.
    SetVector(values, ids.projectionParams, device.IsInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane,
              1.0f / farPlane);
    const Rectf pixels = GetScreenViewportRect();
    // z and w are one plus the size of a pixel: a width of 200 gives 1.005.
    SetVector(values, ids.screenParams, pixels.width, pixels.height, 1.0f + 1.0f / pixels.width,
              1.0f + 1.0f / pixels.height);
    // Shaders get linear depth as a fraction of far from 1 / (x * stored + y). For near 0.5 and
    // far 100, r is 200. Reversed depth has x = 199 and y = 1, so the near plane, stored as 1,
    // gives 1 / 200 and the far plane, stored as 0, gives 1. Normal depth has x = -199 and y =
    // 200, with the same results at 0 and 1.
    const float r = farPlane / nearPlane;
    const int32_t renderer = device.GetRenderer();
    const bool openGL =
        renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
    if (GetGraphicsCaps().usesReverseZ)
        SetVector(values, ids.zBufferParams, r - 1.0f, 1.0f, (r - 1.0f) / farPlane, 1.0f / farPlane);
    else if (openGL && !projection.IsOrthographic())
    {
        // OpenGL stores 0.5 + 0.5 x the device's clip depth, whichever depth range the device's projection
        // has: 1 / linear depth = x stored + y follows that projection.
        Matrix4x4f deviceProjection = projection;
        device.CalculateDeviceProjectionMatrix(deviceProjection, GetGraphicsCaps().usesMinusOneToOneClipDepth, false);
        const float a = deviceProjection.Get(2, 2), b = deviceProjection.Get(2, 3);
        // Near 1 and far 3 in the -1 to 1 range have a = -2 and b = -3, so x = -2 and y = 3, the
        // same as 1 - r and r. A zero b would divide by zero, so those two serve as the fallback.
        const float x = b != 0.0f ? 2.0f * farPlane / b : 1.0f - r;
        const float y = b != 0.0f ? farPlane * (a - 1.0f) / b : r;
        SetVector(values, ids.zBufferParams, x, y, x / farPlane, y / farPlane);
    }
    else
        SetVector(values, ids.zBufferParams, 1.0f - r, r, (1.0f - r) / farPlane, r / farPlane);
    // Half the width and half the height of the orthographic view: size 5 with aspect 1.6 gives 8
    // and 5. The last component tells shaders which kind of projection is in use.
    SetVector(values, ids.orthoParams, m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f,
              projection.IsOrthographic() ? 1.0f : 0.0f);
    SetMatrix(values, ids.cameraProjection, projection);
    Matrix4x4f inverseProjection;
    projection.InvertFull(inverseProjection);
    SetMatrix(values, ids.cameraInvProjection, inverseProjection);
    const QualitySettings* quality = GetQualitySettingsPtr();
    SetBillboardCameraParameters(context.m_Keywords, values,
                                 quality != nullptr && quality->GetCurrent().billboardsFaceCameraPosition,
                                 matrices.worldToCamera, position);
    // SetMatrix writes straight into the array, so the change is flagged by hand once everything
    // is in place.
    values.dirty = 1;
}

// ---- clears

void Camera::Clear(uint32_t clearFlags, const ColorRGBAf& color, bool hasSkybox, bool colorOnly, const Rectf& viewport)
{
    if (!HasGfxDevice())
        return;
    uint32_t mask = 0;
    switch (clearFlags)
    {
    case kSolidColor:
        mask = kGfxClearColor | kGfxClearDepth | kGfxClearStencil;
        break;
    case kDepthOnly:
        mask = kGfxClearDepth | kGfxClearStencil;
        break;
    case kSkybox:
        // No device here clears before it overwrites: the skybox covers the colour.
        mask = hasSkybox ? (kGfxClearDepth | kGfxClearStencil) : (kGfxClearColor | kGfxClearDepth | kGfxClearStencil);
        break;
    // Other flags, such as kDontClear, leave the mask empty.
    default:
        break;
    }
    // Under this restriction a depth-only clear, or a skybox clear that has a skybox, ends up with
    // an empty mask.
    if (colorOnly)
        mask &= kGfxClearColor;
    if (mask == 0)
        return;
    ColorRGBAf value = color;
    // The colour is given in gamma space, so it is converted when rendering is linear. Alpha is
    // not a colour and stays as it is.
    if (GetActiveColorSpace() == 1)
    {
        value.r = GammaToLinearSpace(value.r);
        value.g = GammaToLinearSpace(value.g);
        value.b = GammaToLinearSpace(value.b);
    }
    if (hasSkybox && clearFlags == kSkybox)
        value = ColorRGBAf(0, 0, 0, 0);
    ProfilerMarkerScope scope(s_ClearMarker);
    GfxDevice& device = GetGfxDevice();
    const RectInt pixels = RectToViewport(viewport);
    // Both are set to the camera's rectangle, so that cameras sharing the target do not wipe each
    // other's part. The scissor is switched off again afterwards, while the viewport stays.
    device.SetViewport(pixels);
    device.SetScissorRect(pixels);
    GraphicsHelper::Clear(mask, value, 1.0f, 0, GetCameraRenderPassContext());
    device.DisableScissor();
}

void Camera::ClearWithSkybox(bool colorOnly)
{
    // Uses the camera's own flags, colour and rectangle, and a skybox counts as present when a
    // material is found for it.
    Clear(m_ClearFlags, m_BackGroundColor, GetSkyboxMaterial() != nullptr, colorOnly, GetCameraRect());
}

Material* Camera::GetSkyboxMaterial() const
{
    // An enabled skybox component on the camera decides by itself: when it has no material the
    // result is null, without falling back to the scene's skybox.
    if (const Skybox* skybox = GetGameObject().QueryComponent<Skybox>(); skybox != nullptr && skybox->GetEnabled())
        return skybox->GetMaterial();
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Camera::RenderSkybox(ShaderPassContext& context)
{
    if (m_ClearFlags != kSkybox)
        return;
    // Without a material the two command buffer events are left out as well.
    if (Material* material = GetSkyboxMaterial())
    {
        ExecuteEventCommandBuffers(kCameraEventBeforeSkybox);
        RenderSkyboxMaterial(material, *this, context);
        ExecuteEventCommandBuffers(kCameraEventAfterSkybox);
    }
}

void Camera::ExecuteEventCommandBuffers(int32_t event)
{
    // The early exit saves making a queue for events that have no buffers.
    if (!m_RenderEvents.HasCommandBuffers(event))
        return;
    // The buffers' draw sources become nodes of a queue of their own, after the loop's jobs have read theirs.
    RenderNodeQueue queue(kMemTempAlloc);
    ExecuteCameraEventCommandBuffers(&m_RenderEvents, event, GetCameraRenderPassContext(), queue);
}

// ---- depth textures

void Camera::UpdateDepthTextures(CullResults& results, uint32_t renderFlags)
{
    (void)renderFlags;
    // Bit 1 of the mode asks for the depth texture and bit 2 for the depth-normals texture, as the
    // branches below show.
    uint32_t mode = m_DepthTextureMode;
    const int32_t path = results.parameters.renderingPath;
    const bool deferred = path == 2 || path == 3;
    // The deferred paths add the depth texture and drop the depth-normals one: a mode of 3 or of 2
    // both become 1.
    if (deferred)
        mode = (mode | 1u) & ~2u;
    // Forward paths add the depth texture that screen-space shadows of a shadowed directional light read.
    if (!deferred && results.replacementShader == nullptr && results.hasMainLight &&
        NeedsScreenSpaceShadowDepth(results.hasShadowedLight))
        mode |= 1u;
    if ((mode & 3u) == 0 || !IsValidToRender() || !HasGfxDevice())
        return;
    bool rendered = false;
    if ((mode & 1u) != 0)
    {
        RenderDepthTexture(results);
        // The texture may be missing when the pool gave none, so success is judged by the slot.
        rendered = m_DepthTexture != nullptr;
    }
    if ((mode & 2u) != 0)
    {
        RenderDepthNormalsTexture(results);
        rendered = rendered || m_DepthNormalsTexture != nullptr;
    }
    // The depth passes left their own texture bound, so the camera's target is made active again.
    if (rendered)
        RenderTexture::SetActive(m_CurrentTargetTexture);
}

namespace
{
// A camera's screen-sized target from the temporary pool, replacing the one of the last frame, made active with
// its viewport; null when the pool gives none or it cannot be made active.
RenderTexture* AcquireScreenTarget(RenderBufferManager& pool, RenderTexture*& slot, const RectInt& pixels,
                                   uint32_t colorFormat, const char* name)
{
    // The slot is emptied before the new request, so a failed one leaves null and not a target
    // that already went back to the pool.
    if (slot != nullptr)
    {
        pool.ReleaseTempBuffer(slot);
        slot = nullptr;
    }
    RenderTextureDesc desc;
    // A rectangle with no width or height still gets a target one pixel wide or high.
    desc.width = pixels.width > 0 ? pixels.width : 1;
    desc.height = pixels.height > 0 ? pixels.height : 1;
    desc.colorFormat = colorFormat;
    desc.depthFormat = kDepthFormat24Stencil;
    desc.flags = 0;
    slot = pool.GetTempBuffer(desc);
    if (slot == nullptr)
        return nullptr;
    slot->SetName(name);
    slot->SetFilterMode(0);
    // On this failure the slot keeps its texture, and ReleaseTemporaryTextures gives it back at
    // the end of the render.
    if (!RenderTexture::SetActive(slot))
        return nullptr;
    GetGfxDevice().SetViewport(RectInt(0, 0, desc.width, desc.height));
    return slot;
}
} // namespace

// Draws the scene's depth into a pooled texture and publishes it to shaders. The texture stays in
// its slot until ReleaseTemporaryTextures, so later passes of the same render can read it.
void Camera::RenderDepthTexture(CullResults& results)
{
    ProfilerMarkerScope scope(s_DepthTextureMarker);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return;
    if (AcquireScreenTarget(*pool, m_DepthTexture, GetScreenViewportRectInt(), kFormatDepthAuto,
                            "Camera DepthTexture") == nullptr)
        return;
    GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(1, 1, 1, 1), 1.0f, 0,
                          GetCameraRenderPassContext());
    // No target flag: the depth texture bound just above has to stay active.
    SetupRender(GetCameraRenderPassContext(), nullptr, 0);
    ExecuteEventCommandBuffers(kCameraEventBeforeDepthTexture);
    if (results.preparedRenderData != nullptr)
        RenderDepthPassFromQueue(*results.preparedRenderData,
                                 ReplacementPair{results.replacementShader, results.replacementTag}, false,
                                 GetCameraRenderPassContext(), GetWorldToCameraMatrix());
    // Bound after the pass has drawn into it and before the after-event, whose command buffers can
    // thus read it. Without prepared data the texture is still published, holding just the clear
    // and what the before-event drew.
    BindGlobalTexture(GetCameraRenderPassContext(), "_CameraDepthTexture", m_DepthTexture);
    BindGlobalTexture(GetCameraRenderPassContext(), "_LastCameraDepthTexture", m_DepthTexture);
    ExecuteEventCommandBuffers(kCameraEventAfterDepthTexture);
}

void Camera::RenderDepthNormalsTexture(CullResults& results)
{
    ProfilerMarkerScope scope(s_DepthNormalsTextureMarker);
    GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (graphics == nullptr || pool == nullptr)
        return;
    const BuiltinShaderSettings& setting = graphics->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals);
    // A mode of 0 switches the builtin shader off. The function then leaves before a target is
    // taken, and the slot stays as it was.
    Shader* shader = setting.m_Mode != 0 ? GraphicsSettings::LoadBuiltinShader(setting.m_Shader) : nullptr;
    if (shader == nullptr)
        return;
    if (AcquireScreenTarget(*pool, m_DepthNormalsTexture, GetScreenViewportRectInt(), kFormatRGBA8_UNorm,
                            "Camera DepthNormalsTexture") == nullptr)
        return;
    RenderWithReplacementIntoTarget(results, shader, m_DepthNormalsTexture, "_CameraDepthNormalsTexture",
                                    "_LastCameraDepthNormalsTexture", ColorRGBAf(0.5f, 0.5f, 1, 1),
                                    kCameraEventBeforeDepthNormalsTexture, kCameraEventAfterDepthNormalsTexture);
}

// Draws the prepared nodes with a replacement shader and publishes the result under two names. The
// target must already be active, because the clear and the draws go to the bound one and the
// parameter serves only for the binding.
void Camera::RenderWithReplacementIntoTarget(CullResults& results, Shader* shader, RenderTexture* target,
                                             const char* globalName, const char* lastGlobalName,
                                             const ColorRGBAf& clearColor, int32_t beforeEvent, int32_t afterEvent)
{
    if (!HasGfxDevice())
        return;
    GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, clearColor, 1.0f, 0,
                          GetCameraRenderPassContext());
    SetupRender(GetCameraRenderPassContext(), nullptr, 0);
    ExecuteEventCommandBuffers(beforeEvent);
    // Nodes are matched to the replacement shader by their "RenderType" tag. Without prepared data
    // the target holds the clear colour and whatever the event's buffers draw.
    if (shader != nullptr && results.preparedRenderData != nullptr)
        RenderReplacementPassFromQueue(*results.preparedRenderData, *shader, "RenderType", GetCameraRenderPassContext(),
                                       GetWorldToCameraMatrix());
    BindGlobalTexture(GetCameraRenderPassContext(), globalName, target);
    BindGlobalTexture(GetCameraRenderPassContext(), lastGlobalName, target);
    ExecuteEventCommandBuffers(afterEvent);
}

// Gives the camera's pooled textures back and withdraws their global names. A missing pool or
// context skips its step, but the slots are emptied regardless, so that a second call does not
// release a texture twice.
void Camera::ReleaseTemporaryTextures()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    ShaderPassContext* context = GetGlobalPassContextPtr();
    if (m_DepthTexture != nullptr)
    {
        // The same steps repeat for the other two textures below. The name has to be unbound
        // because the pool may hand the texture to another user.
        if (pool != nullptr)
            pool->ReleaseTempBuffer(m_DepthTexture);
        if (context != nullptr)
        {
            BindGlobalTexture(*context, "_CameraDepthTexture", nullptr);
            BindGlobalTexture(*context, "_LastCameraDepthTexture", nullptr);
        }
        m_DepthTexture = nullptr;
    }
    if (m_DepthNormalsTexture != nullptr)
    {
        if (pool != nullptr)
            pool->ReleaseTempBuffer(m_DepthNormalsTexture);
        if (context != nullptr)
        {
            BindGlobalTexture(*context, "_CameraDepthNormalsTexture", nullptr);
            BindGlobalTexture(*context, "_LastCameraDepthNormalsTexture", nullptr);
        }
        m_DepthNormalsTexture = nullptr;
    }
    if (m_ODSWorldTexture != nullptr)
    {
        if (pool != nullptr)
            pool->ReleaseTempBuffer(m_ODSWorldTexture);
        if (context != nullptr)
            BindGlobalTexture(*context, "_CameraODSWorldTexture", nullptr);
        m_ODSWorldTexture = nullptr;
    }
}

// Picks the first supported colour format from a list that depends on the arguments. High-range
// candidates come first when wanted, then the ones the option allows, then the VR eye format, then
// plain 8-bit RGBA.
uint32_t Camera::GetDefaultHDRFormat(bool hdr, bool msaa, bool option)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const auto supported = [&caps](uint32_t format) { return caps.IsFormatSupported(format, 5, 0); };
    const bool gles2 = HasGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20;
    // The graphics tier's HDR mode is 1 (half floats) in every tier.
    if (hdr && !(gles2 && msaa))
    {
        if (supported(48))
            return 48;
        if (supported(74))
            return 74;
    }
    if (!option)
    {
        if (supported(75))
            return 75;
        if (supported(78))
            return 78;
    }
    // Failing all, what the VR device's eyes are made of.
    IVRDevice* device = GetIVRDevice();
    if (device != nullptr && device->GetEyeTexture(0) != nullptr)
        return device->GetEyeTextureDescriptor().colorFormat;
    return kFormatRGBA8_UNorm;
}

// Types 2 to 4 belong to this camera, and other types are looked up in the current stack. The
// result may be null: the depth textures exist only during a render, and a temporary needs a
// current stack.
RenderTexture* Camera::GetBuiltinRenderTarget(int32_t type) const
{
    switch (type)
    {
    case 2:
        return m_CurrentTargetTexture;
    case 3:
        return m_DepthTexture;
    case 4:
        return m_DepthNormalsTexture;
    default:
        break;
    }
    CameraStackRenderingState* stack =
        GetRenderManagerPtr() != nullptr ? GetRenderManager().GetCurrentCameraStack() : nullptr;
    return stack != nullptr ? stack->GetTemporary(type) : nullptr;
}

// ---- outside the camera loop

void Camera::StandaloneRender(uint32_t renderFlags, Shader* replacementShader, const char* replacementTag,
                              const PerformRenderFunction& perform)
{
    ProfilerMarkerScope scope(s_StandaloneMarker);
    // A handler that renders this camera again from inside the call is turned away without an
    // error.
    if (m_IsStandaloneRender || !HasGfxDevice())
        return;
    m_IsStandaloneRender = true;
    if (RendererUpdateManager* updates = GetRendererUpdateManagerPtr())
        updates->UpdateAll(GetRendererScene());
    if (m_CameraType != 4)
        GetModuleCallbackRecord().standaloneCameraRender.Invoke(this);

    GfxDevice& device = GetGfxDevice();
    // Saved before the stack and camera are changed, so that the restore brings back what the
    // caller had.
    SavedRenderState saved;
    const bool restore = (renderFlags & kRenderFlagDontRestoreRenderState) == 0;
    if (restore)
        saved.Save(device);
    // Lives on this function's stack frame, so the render manager must not keep the pointer after
    // the return. The restore or the reset at the end sees to that.
    CameraStackRenderingState state;
    GetRenderManager().SetCurrentCameraStack(&state);
    GetRenderManager().SetCurrentCamera(this);
    state.BeginSingleCamera(*this);
    // An aspect that was not set by hand is worked out again for the target of this render.
    if (m_ImplicitAspect)
        ResetAspect();
    // Remembered so that a frame is ended here only if it was begun here. Inside a running frame
    // the caller keeps control of it.
    const bool beganFrame = !device.GetFrameStats().IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    UpdateVelocity();
    if (IsScriptableRenderPipelineActive())
        StandaloneRenderThroughPipeline();
    else
    {
        CullResults results;
        CullingRequest request;
        request.camera = this;
        // The force flag lets a disabled camera or one on an inactive object be rendered on
        // request.
        request.flags = kCullFlagForceEvenIfCameraIsNotActive | kCameraCullFlags |
                        (m_OcclusionCulling ? kCullFlagOcclusionCull : 0u);
        request.replacementShader = replacementShader;
        request.replacementTag = replacementTag;
        CullWithParameters(*this, request, results, true);
        // A replacement shader silences the pre-render and post-render messages, while the culling
        // above still sends "OnPreCull".
        Render(results, GetCameraRenderPassContext(), nullptr,
               renderFlags | kRenderFlagExplicitlyRendered |
                   (replacementShader != nullptr ? kRenderFlagDontSendMessages : 0u),
               perform);
    }
    // Released after the camera's results are gone and before the render manager lets go of this
    // stack.
    state.ReleaseTemporaries();
    if (restore)
        saved.Restore(device);
    else
        GetRenderManager().SetCurrentCameraStack(nullptr);
    if (beganFrame)
        device.EndFrame();
    m_IsStandaloneRender = false;
}

void Camera::StandaloneRenderDefault(uint32_t renderFlags, Shader* replacementShader, const char* replacementTag)
{
    // The variant for callers without a perform-render function of their own; the shared default
    // instance runs the normal render loop.
    StandaloneRender(renderFlags, replacementShader, replacementTag, DefaultPerformRenderFunction::Instance());
}
