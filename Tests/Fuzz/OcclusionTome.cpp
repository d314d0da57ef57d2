// Fuzzes baked occlusion tomes the way a scene takes them: the bytes are loaded through the occlusion module
// by an occlusion-data asset, which the current occlusion settings publish with a door portal of their own;
// the renderer scene binds the data (placeholders for the static renderers, the portal matched to its gate);
// one camera query runs over the static, dynamic and intermediate ranges, split into parts as the input asks,
// and its buffer then tests boxes, spheres, lights and a light's shadow casters; the asset is written, read
// again (its tome must come back byte for byte) and everything is unloaded.
//
// Input: byte 0 holds the options (bit 0 the door closed, bits 1-2 the query's part count minus one), bytes 1
// to 12 the camera position (three floats), then the tome. With an empty corpus folder the target seeds it with
// the door room seen from each cell and from outside, a tome without gates and a deprecated one.

#include "Platform/Umbra/UmbraKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/OcclusionCullingData.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Support/TomeBuilder.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace tomefuzz
{
// Static, dynamic, the two intermediate lists and the terrain's two: the ranges a camera fills without batch
// renderer groups.
constexpr int32_t kRangeCount = kSceneRangeFirstBatchRendererGroup;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void WriteSeed(const std::string& folder, const char* name, uint8_t options, const Vector3f& camera,
               const std::vector<uint8_t>& tome)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(options));
    out.write(reinterpret_cast<const char*>(&camera), sizeof(camera));
    out.write(reinterpret_cast<const char*>(tome.data()), std::streamsize(tome.size()));
}

void WriteSeeds(const std::string& folder)
{
    const std::vector<uint8_t> room = doorroom::Builder().Build();
    WriteSeed(folder, "front-closed.bytes", 1, Vector3f(0, 0, -10), room);
    WriteSeed(folder, "front-open-parts.bytes", 6, Vector3f(0, 0, -10), room);
    WriteSeed(folder, "back-closed.bytes", 3, Vector3f(0, 0, 10), room);
    WriteSeed(folder, "outside.bytes", 0, Vector3f(0, 0, -30), room);
    WriteSeed(folder, "deprecated.bytes", 0, Vector3f(0, 0, 0), doorroom::Builder().Build(umbra::kTomeVersion - 1));
    TomeBuilder single;
    single.AddCell({-5, -5, -5}, {5, 5, 5});
    single.AddObject(0, {-1, -1, -1}, {1, 1, 1}, 0);
    single.AddLink(0, 0);
    WriteSeed(folder, "no-gates.bytes", 0, Vector3f(0, 0, -2), single.Build());
}

// One camera's query and the tests that read its buffer.
void Query(const umbra::Tome* tome, const Vector3f& position, int32_t parts)
{
    IUmbra& umbra = *GetIUmbra();
    CullResults results;
    results.ResetVisibleLists(kRangeCount);
    results.InitCullingOutput(tome);
    CullingParameters& parameters = results.parameters;
    const Vector3f forward(0, 0, 1);
    Plane planes[6] = {Plane(Vector3f(1, 0, 1), 0), Plane(Vector3f(-1, 0, 1), 0),
                       Plane(Vector3f(0, 1, 1), 0), Plane(Vector3f(0, -1, 1), 0),
                       Plane(forward, 0),           Plane(-forward, 0)};
    for (int i = 0; i < 6; ++i)
        planes[i].distance = -Dot(planes[i].normal, position);
    planes[5].distance = Dot(forward, position) + 1000.0f;
    LODParameters lod;
    lod.cameraPosition = position;
    CullResults::SetCameraCullingData(parameters, lod, ~0u, uint64_t(1) << 63, planes, 6);
    parameters.position = position;
    parameters.occlusionData = tome;
    parameters.occlusionJobCount = parts;
    parameters.visibilityOutput = &results.cullingOutput;
    SceneRange* ranges = static_cast<SceneRange*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(SceneRange) * kRangeCount));
    for (int32_t i = 0; i < kRangeCount; ++i)
        new (&ranges[i]) SceneRange();
    GetRendererScene().GetSceneRanges(ranges);
    results.SetSceneRanges(ranges, kRangeCount);
    results.AllocateSceneVisibleLists(ranges, kRangeCount);
    ScheduleStaticOcclusionCulling(results.staticOcclusionFence, parameters, results.cullingOutput);
    ScheduleSceneCullingJobs(results.sceneCullingFence, results.staticOcclusionFence, parameters,
                             results.cullingOutput);
    CompleteFence(results.sceneCullingFence);
    const IndexList& statics = results.cullingOutput.visible[kSceneRangeStatic];
    for (int32_t i = 0; i < statics.size; ++i)
        if (statics.indices[i] < 0 || size_t(statics.indices[i]) >= ranges[kSceneRangeStatic].count)
            __builtin_trap();

    const UmbraVisibility* visibility = static_cast<const UmbraVisibility*>(results.cullingOutput.occlusionVisibility);
    if (visibility == nullptr)
        return;
    const void* buffer = umbra.GetOcclusionBuffer(visibility);
    const AABB boxes[3] = {AABB(position + Vector3f(0, 0, 3), Vector3f(1, 1, 1)),
                           AABB(Vector3f(0, 0, 8), Vector3f(0.5f, 0.5f, 0.5f)),
                           AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))};
    int32_t indices[3] = {0, 1, 2};
    IndexList list{indices, 3, 3};
    umbra.CullBounds(boxes, buffer, list);
    const Sphere spheres[2] = {Sphere(position, 1), Sphere(Vector3f(0, 0, 8), 2)};
    uint8_t flags[2] = {0x80, 0};
    umbra.CullSpheresToFlags(spheres, buffer, 0, 2, flags, 0x80, true);
    const Vector3f lightPositions[2] = {position, Vector3f(3, 0, 6)};
    const float ranges2[2] = {2.0f, 4.0f};
    const uint8_t flagged[2] = {1, 0};
    UmbraLightCullingJob lights;
    lights.visibility = visibility;
    lights.positions = lightPositions;
    lights.ranges = ranges2;
    lights.flagged = flagged;
    int32_t lightList[2] = {0, 1};
    int32_t lightCount = 2;
    umbra.CullLights(lights, lightList, lightCount);
    void* culler = umbra.CreateShadowCuller();
    UmbraShadowQuery sun;
    sun.direction = Vector3f(0.3f, -1, 0.2f);
    sun.range = 20.0f;
    umbra.QueryShadowCuller(culler, visibility, sun, planes, 6);
    const void* cullers[1] = {culler};
    int32_t visible[3] = {};
    UmbraShadowCasterJob casters;
    casters.shadowCullers = cullers;
    casters.bounds = boxes;
    casters.visible = visible;
    if (umbra.CullShadowCasters(casters, 0, 3) > 3)
        __builtin_trap();
    umbra.DestroyShadowCuller(culler);
}
} // namespace tomefuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&tomefuzz::Quiet);
    const std::string corpus = fuzzcorpus::Folder(*argc, *argv);
    if (!corpus.empty() && fuzzcorpus::IsEmptyFolder(corpus))
        tomefuzz::WriteSeeds(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tomefuzz;
    if (size < 13 || GetIUmbra() == nullptr)
        return 0;
    const uint8_t options = data[0];
    Vector3f position;
    std::memcpy(&position, data + 1, sizeof(position));
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        position = Vector3f(0, 0, 0);

    OcclusionCullingData* asset = CreateObjectFromCode<OcclusionCullingData>();
    asset->LoadTome(data + 13, size - 13);
    OcclusionScene scene;
    scene.sizeRenderers = 3;
    scene.sizePortals = 1;
    scene.scene.data[0] = 1;
    asset->GetScenes().push_back(scene);

    GameObject& door = CreateGameObject("Door", "Transform", static_cast<const char*>(nullptr));
    OcclusionPortal* portal =
        static_cast<OcclusionPortal*>(AddComponent(door, TypeOf<OcclusionPortal>(), nullptr, nullptr));
    if (portal != nullptr)
        portal->SetOpen((options & 1) == 0);
    OcclusionCullingSettings* settings = CreateObjectFromCode<OcclusionCullingSettings>();
    settings->SetSceneGUID(scene.scene);
    settings->SetOcclusionCullingData(asset);
    settings->GetPortals().push_back(PPtr<OcclusionPortal>(portal));
    Object* previous = GetManagerBySlot(ManagerContext::kOcclusionCullingSettings);
    SetManagerInSlot(ManagerContext::kOcclusionCullingSettings, settings);
    RendererScene& rendererScene = GetRendererScene();
    rendererScene.ApplyPendingChanges();
    if (asset->GetTome() != nullptr && rendererScene.GetOcclusionData() != asset->GetTome())
        __builtin_trap();

    Query(asset->GetTome(), position, 1 + ((options >> 1) & 3));
    if (portal != nullptr)
        portal->SetOpen((options & 1) != 0);

    // Written and read again: the tome comes back byte for byte.
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToVector(*asset, written, kNoTransferInstructionFlags);
    OcclusionCullingData* again = CreateObjectFromCode<OcclusionCullingData>();
    ReadObjectFromVector(*again, written, kNoTransferInstructionFlags);
    if ((again->GetTome() == nullptr) != (asset->GetTome() == nullptr))
        __builtin_trap();
    if (asset->GetTome() != nullptr &&
        (again->GetTome()->size != asset->GetTome()->size ||
         std::memcmp(again->GetTome()->data, asset->GetTome()->data, asset->GetTome()->size) != 0))
        __builtin_trap();
    DestroyObjectHighLevel(again);

    SetManagerInSlot(ManagerContext::kOcclusionCullingSettings, previous);
    DestroyObjectHighLevel(settings);
    DestroyObjectHighLevel(asset);
    DestroyObjectHighLevel(&door);
    rendererScene.ApplyPendingChanges();
    if (rendererScene.GetOcclusionData() != nullptr || rendererScene.GetStaticNodeCount() != 0)
        __builtin_trap();
    return 0;
}
