// Fuzzes navigation data the way the player takes it: the input's bytes (of either byte order) are a file of
// navigation data assets beside the scenes that name them. For each asset (at most four) a scene file holds a
// NavMeshSettings naming it, and a further scene names the first one again; each scene is loaded additively as
// a player loads a level, which reads the asset through its stored tree (tile blobs of the other order
// converted), awakes it and places it in the run-time mesh (a surface with every tile added and its generated
// links made connections; the shared asset keeps one surface for both scenes). The mesh is box-queried,
// nearest-polygon-queried and point-queried where the input says, a small crowd walks it for a few updates
// (neighbours, local walls, avoidance, collisions and link crossings over the loaded polygons), ground heights
// are asked of the assets' height meshes (whatever their node and index values), agent, obstacle and link
// components stand on the tiles for two navigation frames ("PreUpdate/AIUpdate" and the post-script update:
// the crowd with the agents' transforms, the obstacles' states and the tiles they carve, the link's
// connection), then the scenes are unloaded, taking the surfaces, tiles and connections with them, and the
// assets destroyed.
//
// Input: byte 0 holds the query options (bit 0 the agent type of the first asset instead of every type, bits 1
// to 3 the query box size); the rest is the file. With an empty corpus folder the target seeds it with the
// test floor in both byte orders, with and without BV trees (and height meshes likewise), and with the
// doorway floor. ZORVA_FUZZ_LOG prints the engine's log.

#include "Modules/AI/Public/NavMeshData.h"
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Components/NavMeshObstacle.h"
#include "Modules/AI/Components/OffMeshLink.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Modules/AI/Obstacles/HeightMeshQuery.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tools/DataWriters/SerializedFileWriter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace navfuzz
{
constexpr size_t kMaxAssets = 4;
const char kAssetsPath[] = "mem:/navigation.assets";

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void WriteSeed(const std::string& path, const std::vector<uint8_t>& file)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put('\x06');
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

void WriteSeeds(const std::string& folder)
{
    for (const bool bvTree : {true, false})
    {
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        navmeshtest::FillTestFloorData(*data, bvTree);
        data->GetHeightMeshesMutable().push_back(navmeshtest::FlatHeightMesh(0.0f, 0, 20, 0, 20, bvTree));
        data->GetHeightMeshesMutable().push_back(navmeshtest::FlatHeightMesh(2.0f, 5, 15, 5, 15, bvTree));
        data->SetPlacement(Vector3f(1, 0, 2),
                           bvTree ? Quaternionf::identity() : Quaternionf(0, 0.38268343f, 0, 0.9238795f));
        const ObjectFileWriter writer({{1, data}});
        WriteSeed(folder + (bvTree ? "/floor-bv" : "/floor-rotated"), writer.Write());
        DeleteObjectAndUnregister(data);
    }
    NavMeshData* layout = CreateObjectFromCode<NavMeshData>();
    NavMeshData* doorway = CreateObjectFromCode<NavMeshData>();
    navmeshtest::FillDoorwayFloorData(*doorway);
    WriteSeed(folder + "/doorway", ObjectFileWriter({{1, doorway}}).Write());
    DeleteObjectAndUnregister(doorway);
    navmeshtest::TestFloor floor = navmeshtest::BuildTestFloor(true, true);
    layout->SetNavMeshBuildSettings(floor.settings);
    TypeTree tree;
    GenerateTypeTree(*layout, tree, 0);
    SerializedFileWriter file;
    file.bigEndian = true;
    SerializedFileWriter::Type type;
    type.classID = TypeOf<NavMeshData>()->GetPersistentTypeID();
    type.tree = &tree;
    file.types.push_back(type);
    SerializedFileWriter::Object object;
    object.localIdentifier = 1;
    object.bytes = navmeshtest::OtherOrderAssetBytes(*layout, floor.tiles);
    file.objects.push_back(object);
    WriteSeed(folder + "/floor-other-order", file.Write());
    DeleteObjectAndUnregister(layout);
}

float Finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// A frame's worth of queries over the loaded mesh.
void Query(const NavMesh& mesh, int32_t agentType, float size, const NavMeshData& data)
{
    NavMeshQuery query(&mesh, 64);
    QueryFilter filter;
    filter.SetTypeID(agentType);
    std::vector<std::pair<NavMeshPolyRef, Vector3f>> found;
    float sink = 0;
    const Vector3f extents(size, size, size);
    std::vector<Vector3f> points;
    for (const NavMeshTileData& tile : data.GetNavMeshTiles())
    {
        if (tile.m_MeshData.size() < sizeof(NavMeshTileHeader) || points.size() >= 16)
            continue;
        NavMeshTileHeader h;
        std::memcpy(&h, tile.m_MeshData.data(), sizeof(h));
        points.push_back(Vector3f(Finite((h.bmin[0] + h.bmax[0]) * 0.5f), Finite((h.bmin[1] + h.bmax[1]) * 0.5f),
                                  Finite((h.bmin[2] + h.bmax[2]) * 0.5f)) +
                         data.GetPosition());
        points.push_back(Vector3f(Finite(h.bmin[0]), Finite(h.bmin[1]), Finite(h.bmin[2])) + data.GetPosition());
    }
    for (const AutoOffMeshLinkData& link : data.GetOffMeshLinks())
        if (points.size() < 24)
            points.push_back(link.m_End);
    for (const Vector3f& p : points)
    {
        Vector3f nearest(0, 0, 0);
        const NavMeshPolyRef foundRef = mesh.FindNearestPoly(agentType, p, extents, &nearest);
        sink += Finite(nearest.y);
        NavMeshPolyRef filtered = 0;
        query.FindNearestPoly(p, extents, &filter, &filtered, &nearest);
        for (NavMeshPolyRef ref : {foundRef, filtered})
        {
            if (ref == 0)
                continue;
            found.emplace_back(ref, p);
            Vector3f out;
            float height = 0;
            query.NearestPointOnPolygon(ref, p, &out);
            query.NearestPointOnPolygonFlat(ref, p, &out);
            query.SamplePolygonHeight(ref, p, &height);
            query.ProjectOntoPolygon(&out, ref, p);
            query.GetSurfaceUp(ref, &out);
            Vector3f verts[6];
            NavMeshPolyRef neighbours[12];
            sink += float(mesh.GetPolyGeometry(ref, verts, neighbours, 2));
            sink += Finite(out.x) + Finite(height);
        }
        NavMeshPolyRef refs[16];
        float ranges[32];
        int count = 0;
        mesh.FindPolygonsOverlappingSegment(agentType, p, p + Vector3f(size, 0, size), size, refs, ranges, &count, 16);
        sink += float(count);
    }
    // Searches, casts, slides, corners and walls between the polygons found.
    for (size_t i = 0; i + 1 < found.size() && i < 8; ++i)
    {
        const auto& [from, a] = found[i];
        const auto& [to, b] = found[i + 1];
        NavMeshPolyRef path[32];
        int count = 0;
        if (!NavStatusFailed(query.BeginPathSearch(from, to, a, b, &filter)))
        {
            query.ContinuePathSearch(256);
            query.FinishPathSearch(&count);
            if (NavStatusFailed(query.TakePath(path, &count, 32)))
                count = 0;
        }
        Vector3f points[8];
        uint8_t flags[8];
        NavMeshPolyRef pointRefs[8];
        int pointCount = 0;
        if (count > 0)
            query.StraightenPath(a, b, path, count, points, flags, pointRefs, &pointCount, 8);
        SurfaceRayHit hit;
        query.CastAlongSurface(from, a, b, &filter, &hit, path, &count, 32);
        Vector3f slid;
        query.SlideAlongSurface(from, a, b, &filter, &slid, path, &count, 32);
        query.CollectLocalPolygons(from, a, size, &filter, path, pointRefs, &count, 8);
        Vector3f segments[32];
        query.GetPolygonWalls(from, &filter, segments, path, &count, 16);
        sink += Finite(hit.t) + Finite(slid.x) + float(pointCount + count);
    }
    volatile float keep = sink;
    (void)keep;
}

// Ground heights at the height meshes' corners and centres, from a little above and below.
void QueryHeights(const HeightMeshQuery& heights, const NavMeshData& data)
{
    float sink = 0;
    int asked = 0;
    for (const HeightMeshData& mesh : data.GetHeightMeshes())
    {
        std::vector<Vector3f> points{mesh.m_Bounds.m_Center};
        for (size_t v = 0; v < mesh.m_Vertices.size() && v < 8; ++v)
            points.push_back(mesh.m_Vertices[v]);
        for (const Vector3f& point : points)
            for (const float dy : {0.3f, -0.3f})
            {
                if (++asked > 64)
                    return;
                Vector3f p(Finite(point.x), Finite(point.y) + dy, Finite(point.z));
                if (heights.GetHeight(p))
                    sink += Finite(p.y);
            }
    }
    volatile float keep = sink;
    (void)keep;
}

// Agents at the points the queries found, each sent to the next, for a few updates.
void WalkACrowd(const NavMesh& mesh, const NavMeshData& data)
{
    CrowdManager crowd;
    if (!crowd.Initialize(4) || !crowd.BindNavMesh(&mesh, nullptr, 512))
        return;
    std::vector<Vector3f> points;
    for (const NavMeshTileData& tile : data.GetNavMeshTiles())
    {
        if (tile.m_MeshData.size() < sizeof(NavMeshTileHeader) || points.size() >= 8)
            continue;
        NavMeshTileHeader h;
        std::memcpy(&h, tile.m_MeshData.data(), sizeof(h));
        points.push_back(Vector3f(Finite((h.bmin[0] + h.bmax[0]) * 0.5f), Finite(h.bmin[1]),
                                  Finite((h.bmin[2] + h.bmax[2]) * 0.5f)) +
                         data.GetPosition());
    }
    for (const AutoOffMeshLinkData& link : data.GetOffMeshLinks())
        if (points.size() < 12)
            points.push_back(link.m_Start);
    std::vector<CrowdHandle> agents;
    for (size_t i = 0; i < points.size(); ++i)
        if (const CrowdHandle h = crowd.SpawnAgent(points[i], -1, -1, AgentMotionParams()))
        {
            crowd.SetAgentTarget(h, points[(i + 1) % points.size()]);
            agents.push_back(h);
        }
    if (!agents.empty())
        crowd.SpawnObstacle();
    for (int u = 0; u < 8; ++u)
        crowd.Update(1.0f / 30.0f);
}
// Where the crowd's agents would stand: the tiles' centres at their floors, then the links' starts.
std::vector<Vector3f> StandingPoints(const NavMeshData& data)
{
    std::vector<Vector3f> points;
    for (const NavMeshTileData& tile : data.GetNavMeshTiles())
    {
        if (tile.m_MeshData.size() < sizeof(NavMeshTileHeader) || points.size() >= 4)
            continue;
        NavMeshTileHeader h;
        std::memcpy(&h, tile.m_MeshData.data(), sizeof(h));
        points.push_back(Vector3f(Finite((h.bmin[0] + h.bmax[0]) * 0.5f), Finite(h.bmin[1]),
                                  Finite((h.bmin[2] + h.bmax[2]) * 0.5f)) +
                         data.GetPosition());
    }
    return points;
}

GameObject& Place(const char* name, const Vector3f& position)
{
    GameObject& go = CreateGameObject(name, "Transform", static_cast<const char*>(nullptr));
    go.GetTransformPtr()->SetPosition(position);
    return go;
}

// Agents, an obstacle and a link between two of the points, for two frames of the navigation update.
void RunComponentFrames(NavMeshManager& manager, const NavMeshData& data)
{
    const std::vector<Vector3f> points = StandingPoints(data);
    if (points.empty())
        return;
    std::vector<GameObject*> made;
    for (const Vector3f& point : points)
    {
        GameObject& go = Place("Agent", point + Vector3f(0, 0.3f, 0));
        AddComponent(go, TypeOf<NavMeshAgent>(), nullptr, static_cast<core::string*>(nullptr));
        made.push_back(&go);
    }
    GameObject& obstacle = Place("Obstacle", points[0] + Vector3f(0.5f, 0, 0.5f));
    auto* shape = static_cast<NavMeshObstacle*>(
        AddComponent(obstacle, TypeOf<NavMeshObstacle>(), nullptr, static_cast<core::string*>(nullptr)));
    if (shape != nullptr)
        shape->SetCarving(true);
    made.push_back(&obstacle);
    GameObject& from = Place("LinkStart", points[0]);
    GameObject& to = Place("LinkEnd", points.back());
    GameObject& linkObject = Place("Link", points[0]);
    if (auto* link = static_cast<OffMeshLink*>(
            AddComponent(linkObject, TypeOf<OffMeshLink>(), nullptr, static_cast<core::string*>(nullptr))))
    {
        link->SetStart(from.GetTransformPtr());
        link->SetEnd(to.GetTransformPtr());
    }
    made.insert(made.end(), {&linkObject, &from, &to});
    for (int frame = 0; frame < 2; ++frame)
    {
        manager.Update(1.0f / 30.0f);
        made.front()->GetTransformPtr()->SetPosition(points.back());
        manager.UpdatePostScript(1.0f / 30.0f);
    }
    for (GameObject* go : made)
        DestroyObjectHighLevel(go);
}
// The local identifiers of the file's navigation data assets, at most kMaxAssets, in the file's order.
std::vector<int64_t> NavigationAssets(const uint8_t* data, size_t size)
{
    std::vector<int64_t> found;
    SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    if (file->OpenFromMemory(data, size, "fuzz.assets", 0) == SerializedFile::kOpenSucceeded)
    {
        dynamic_array<int64_t> objects(kMemTempAlloc);
        file->CollectCreatableObjects(objects);
        for (size_t i = 0; i < objects.size() && found.size() < kMaxAssets; ++i)
            if (file->GetObjectType(objects[i]) == TypeOf<NavMeshData>())
                found.push_back(objects[i]);
    }
    file->Release();
    return found;
}

// A level of one NavMeshSettings naming the asset of the local identifier in the input's file.
bool WriteScene(const std::string& path, int64_t localIdentifier)
{
    NavMeshData* stand = CreateObjectFromCode<NavMeshData>();
    NavMeshSettings* settings = CreateObjectFromCode<NavMeshSettings>();
    settings->SetNavMeshData(stand);
    const ObjectFileReference assets{kAssetsPath, {{localIdentifier, stand}}};
    const std::vector<uint8_t> bytes = ObjectFileWriter({{1, settings}}, {assets}).Write();
    DeleteObjectAndUnregister(settings);
    DeleteObjectAndUnregister(stand);
    return WriteBytesToFile(bytes.data(), bytes.size(), path.c_str());
}

ZorvaScene* LoadScene(const std::string& path, int index)
{
    SceneLoadSource source;
    source.scenePath = path.c_str();
    source.levelFileName = path.c_str();
    source.sharedAssetsFileName = "";
    source.buildIndex = 100 + index;
    LoadSceneOperation* operation =
        GetSceneManager().StartSceneLoad(source, RuntimeSceneManager::kLoadAdditive, 0, false);
    if (operation == nullptr)
        return nullptr;
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ZorvaScene* scene = operation->IsDone() ? &operation->GetScene() : nullptr;
    operation->Release();
    return scene;
}
} // namespace navfuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace navfuzz;
    BringUpObjectModel();
    if (std::getenv("ZORVA_FUZZ_LOG") == nullptr)
        SetConsoleLogCallback(&Quiet);
    SetIsWorldPlaying(true);
    CreateVirtualFileSystem();
    CreateAsyncReadManager();
    CreatePersistentManager();
    // Keeps "mem:/" mounted between inputs.
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace navfuzz;
    if (size < 1 || !WriteBytesToFile(data + 1, size - 1, kAssetsPath))
        return 0;
    const uint8_t options = data[0];
    // One scene for each asset, and a last one naming the first asset again, which shares its surface.
    std::vector<int64_t> named = NavigationAssets(data + 1, size - 1);
    if (!named.empty())
        named.push_back(named.front());
    std::vector<std::string> levels;
    std::vector<ZorvaScene*> scenes;
    for (size_t i = 0; i < named.size(); ++i)
    {
        levels.push_back("mem:/navigation-" + std::to_string(i) + ".level");
        if (WriteScene(levels.back(), named[i]))
            if (ZorvaScene* scene = LoadScene(levels.back(), int(i)))
                scenes.push_back(scene);
    }

    NavMeshManager& manager = *GetNavMeshManager();
    std::vector<const NavMeshData*> placed;
    for (const NavMeshManager::OwnerEntry& owner : manager.GetOwners())
        if (owner.data != nullptr)
            placed.push_back(owner.data);
    if (const NavMesh* mesh = manager.GetNavMesh(); mesh != nullptr && !placed.empty())
    {
        const int32_t agentType = (options & 1) != 0 ? placed[0]->GetAgentTypeID() : -1;
        const float boxSize = 0.25f * float(1 + ((options >> 1) & 7));
        for (const NavMeshData* asset : placed)
            Query(*mesh, agentType, boxSize, *asset);
        WalkACrowd(*mesh, *placed[0]);
        for (const NavMeshData* asset : placed)
            QueryHeights(*manager.GetHeightQuery(), *asset);
        RunComponentFrames(manager, *placed[0]);
    }
    for (ZorvaScene* scene : scenes)
    {
        GetSceneManager().UnloadSceneInternal(*scene, 1);
        GetSceneManager().RemoveScene(*scene);
    }
    if (manager.GetLoadedSurfaceCount() != 0 || !manager.GetOwners().empty())
        __builtin_trap();
    if (const NavMesh* mesh = manager.GetNavMesh())
        for (uint32_t t = 0; t < mesh->GetTileCapacity(); ++t)
            if (mesh->GetTile(t).header != nullptr)
                __builtin_trap();
    manager.PurgeIfEmpty();
    if (manager.GetNavMesh() != nullptr || !manager.GetAgents().empty() || !manager.GetObstacles().empty() ||
        !manager.GetOffMeshLinks().empty())
        __builtin_trap();
    // The assets stay loaded after their scenes, as assets do: they go with the file.
    PersistentManager& persistent = GetPersistentManager();
    for (const int64_t localIdentifier : named)
    {
        const InstanceID id = persistent.InstanceIDForPathAndLocalID(kAssetsPath, localIdentifier);
        if (Object::IDToPointer(id) != nullptr)
            DestroyObjectByInstanceID(id, true);
    }
    persistent.CloseStreamAtPath(kAssetsPath, true);
    for (const std::string& level : levels)
        persistent.CloseStreamAtPath(level.c_str(), true);
    for (const std::string& level : levels)
        DeleteFile(level.c_str(), false);
    DeleteFile(kAssetsPath, false);
    return 0;
}
