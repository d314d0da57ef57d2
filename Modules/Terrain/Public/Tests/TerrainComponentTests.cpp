// The terrain component and the terrain manager without a device: lightmap indices, older stored settings,
// per-camera renderer sets, the shared instancing switch, neighbours, culling records, the patch range's
// culling items and the small queries, and what the lightmap manager and probe anchors do with terrains.

#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Modules/Terrain/Public/TerrainMaterialSet.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Fixture that owns what the cases create. The New... helpers list their objects as they make them
// and TearDown destroys everything still listed, so a case that destroys a listed object itself
// must also take it off the list. Time comes from an injected clock, and a case moves frames on
// with NextFrames.
class TerrainComponentTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Messages that are posted once are remembered beyond a single case. Without the clearing,
        // a count of 1 would depend on which case ran earlier in the same process.
        ClearLogStringOnce();
        m_Time.Install();
    }
    void TearDown() override
    {
        // Game objects go before the loose objects, so the terrains are gone by the time the
        // TerrainData they point at is destroyed.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        // Undone in the reverse order of SetUp: the clock was installed after the base set-up, so
        // it is removed before the base tear-down.
        m_Time.Remove();
        EngineTest::TearDown();
    }
    // Flat ground of the resolution, 10 high at normalised height 1, one unit per sample.
    TerrainData& NewData(int resolution)
    {
        // A resolution counts samples, and the ground spans one step less: 33 samples give ground
        // 32 units wide. The cases therefore place a neighbour of such a terrain at x = 32.
        TerrainData* data = TerrainData::CreateFromCode();
        m_Objects.push_back(data);
        Heightmap& heightmap = data->GetHeightmap();
        heightmap.SetResolution(resolution);
        heightmap.SetScale(Vector3f(1.0f, 10.0f, 1.0f));
        // Runs over the whole map after the resolution and the scale are set, since the patches
        // are derived from both. A case that changes heights later has to call it again.
        heightmap.RecomputePatches(0, 0, heightmap.GetWidth(), heightmap.GetHeight(), false);
        return *data;
    }
    // Null data is allowed and gives a terrain without ground. Several terrains may share one data
    // object. With active false the terrain stays out of the global manager's active list, so a
    // case can list it in a manager of its own.
    Terrain& NewTerrain(TerrainData* data, const Vector3f& position = Vector3f(0, 0, 0), bool active = true)
    {
        GameObject& go = NewGameObject("Terrain", active);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        Terrain& terrain = AddComponent<Terrain>(go);
        terrain.SetTerrainData(PPtr<TerrainData>(data));
        return terrain;
    }
    // Perspective, above the origin looking down.
    Camera& NewCamera(const Vector3f& position = Vector3f(0, 100, 0))
    {
        GameObject& go = NewGameObject("Camera");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        Camera& camera = AddComponent<Camera>(go);
        // The cases hand the camera to the culling themselves, so it need not be enabled to render
        // on its own.
        camera.SetEnabled(false);
        return camera;
    }
    // The caller owns the returned records and must give them back through
    // ReleaseTerrainCullRecords, even when they hold no terrain.
    TerrainCullRecords* Cull(TerrainManager& manager, const Camera& camera)
    {
        CullingParameters parameters;
        return manager.CullTerrains(camera, parameters);
    }
    // The cast is unchecked and holds as long as the registered terrain manager is a
    // TerrainManager. The cases use it to reach members of the class behind the interface.
    static TerrainManager& Manager() { return *static_cast<TerrainManager*>(GetITerrainManager()); }
    void NextFrames(int count)
    {
        // Each Update counts as one frame, which is the unit in which renderer sets age.
        for (int i = 0; i < count; ++i)
            GetTimeManager().Update();
    }

    InjectedClockTime m_Time;
    // Kept in order of creation, so the object made last is at the back and can be popped after a
    // case has destroyed it.
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

TEST_F(TerrainComponentTest, LightmapIndicesAboveTheSixteenBitRangeAreStoredAsNoneWithAnError)
{
    // The lightmap indices live in the component, so this case needs no terrain data.
    Terrain& terrain = NewTerrain(nullptr);
    struct Case
    {
        uint32_t index;
        // 0 selects the static lightmap and 1 the dynamic one.
        int which;
        uint16_t stored;
        int errors;
    };
    // 65535 is 0xFFFF, the value for none, and passes quietly, as does 0xFFFFFFFF. 65536 is the
    // first value that does not fit: it becomes none with an error instead of wrapping round to 0.
    // The order matters, because the last values stored, 7 for static and 12 for dynamic, make up
    // the packed value checked after the loop: 12 in the high half and 7 in the low half.
    const Case cases[] = {
        {65535, 0, 0xFFFF, 0}, {65536, 0, 0xFFFF, 1}, {7, 0, 7, 0}, {0xFFFFFFFFu, 1, 0xFFFF, 0}, {12, 1, 12, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        LogCapture log;
        terrain.SetLightmapIndex(c.index, c.which);
        EXPECT_EQ(c.stored, terrain.GetLightmapIndex(c.which));
        EXPECT_EQ(c.errors, log.Count("Lightmap index must be less than 65535"));
        // The total shows that no message other than the expected one was posted.
        EXPECT_EQ(size_t(c.errors), log.Entries().size());
    }
    // Both halves of the packed value.
    EXPECT_EQ(0x000C0007u, terrain.GetPackedLightmapIndex());
    // The dynamic scale-offset is composed with the extra UV scale-offset.
    terrain.SetDynamicUVST(Vector4f(2.0f, 3.0f, 0.5f, 0.25f));
    terrain.SetLightmapScaleOffset(Vector4f(0.5f, 0.25f, 0.1f, 0.2f), 1);
    // The extra transform applies first and the lightmap's second. Scales multiply: 2 * 0.5 = 1
    // and 3 * 0.25 = 0.75. The extra offset is scaled before the lightmap's offset is added: 0.5 *
    // 0.5 + 0.1 = 0.35 and 0.25 * 0.25 + 0.2 = 0.2625.
    const Vector4f dynamic = terrain.GetRendererLightmapScaleOffset(1);
    EXPECT_FLOAT_EQ(1.0f, dynamic.x);
    EXPECT_FLOAT_EQ(0.75f, dynamic.y);
    EXPECT_FLOAT_EQ(0.35f, dynamic.z);
    EXPECT_FLOAT_EQ(0.2625f, dynamic.w);
}

// An older build's terrain: only the members the cases need.
struct StoredTerrain
{
    int version = 4;
    int32_t shadowCastingMode = 0;
    bool castShadows = false;
    PPtr<Material> materialTemplate;
    int32_t materialType = 0;
    // Writes the fields under their stored names, in an order that must stay as it is. The default
    // member values describe a version 4 terrain, and a case overrides what it needs.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(shadowCastingMode, "m_ShadowCastingMode");
        // The bool belongs to the layout up to version 3. From version 4 on the shadow mode alone
        // is stored.
        if (version <= 3)
            transfer.Transfer(castShadows, "m_CastShadows");
        // Pads after the single-byte bool so that the material type starts on a four-byte
        // boundary. In version 4 the preceding field is already four bytes long and nothing is
        // added.
        transfer.Align();
        transfer.Transfer(materialType, "m_MaterialType");
        transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    }
};

TEST_F(TerrainComponentTest, OlderStoredTerrainsTakeTheirShadowModeAndMaterialTypeFromTheOldFields)
{
    struct Case
    {
        const char* name;
        int version;
        bool castShadows;
        bool withTemplate;
        // The stored pair is what goes into the old layout; the pair below it is what the terrain
        // must hold after reading.
        int32_t storedMode, storedType;
        int32_t mode, type;
    };
    // Up to version 3 the bool decides the shadow mode: true gives 2 and false gives 0, even where
    // the stored mode says 2. In version 2 the material type also follows from whether a template
    // is set, while version 3 already keeps its stored type. Version 4 writes no bool and its
    // stored 1 and 2 come through unchanged.
    const Case cases[] = {
        {"version 3 casting", 3, true, false, 0, 0, 2, 0},
        {"version 3 not casting", 3, false, false, 2, 0, 0, 0},
        {"version 2 with a template", 2, true, true, 0, 0, 2, Terrain::kMaterialCustom},
        {"version 2 without a template", 2, true, false, 0, 0, 2, Terrain::kMaterialBuiltinDiffuse},
        {"version 4 keeps both", 4, false, true, 1, 2, 1, 2},
    };
    Terrain& other = NewTerrain(nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredTerrain stored;
        stored.version = c.version;
        stored.castShadows = c.castShadows;
        stored.shadowCastingMode = c.storedMode;
        stored.materialType = c.storedType;
        // Any live object's ID stands for the template here; the read does not resolve it.
        if (c.withTemplate)
            stored.materialTemplate.SetInstanceID(other.GetInstanceID());
        // Made without a game object and not listed in the fixture, so the loop destroys it
        // itself.
        Terrain* terrain = CreateObjectFromCode<Terrain>();
        ReadFromStoredLayout(stored, *terrain, "Terrain");
        EXPECT_EQ(c.mode, terrain->m_ShadowCastingMode);
        EXPECT_EQ(c.type, terrain->GetMaterialType());
        DestroyObjectHighLevel(terrain);
    }
}

TEST_F(TerrainComponentTest, RendererSetsFollowTheTerrainDataAndGoAfterAHundredUnusedFrames)
{
    // Both data objects have the same resolution, so a set that is dropped on the change goes
    // because the data is another object and not because its size differs.
    TerrainData& data = NewData(33);
    TerrainData& other = NewData(33);
    Terrain& terrain = NewTerrain(&data);
    Camera& camera = NewCamera();
    // The first request for a camera makes its renderer set, stored under the camera's instance
    // ID.
    ASSERT_NE(nullptr, terrain.GetRenderers(camera.GetInstanceID()));
    // The same data keeps the set; another drops it.
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    EXPECT_EQ(1u, terrain.GetRendererSets().size());
    terrain.SetTerrainData(PPtr<TerrainData>(&other));
    EXPECT_EQ(0u, terrain.GetRendererSets().size());
    // Without terrain data there is no set to make.
    terrain.SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(nullptr, terrain.GetRenderers(camera.GetInstanceID()));
    terrain.SetTerrainData(PPtr<TerrainData>(&data));

    // This request marks the current frame n as the set's last use. After 100 more frames its age
    // is 100 and it stays; one frame later the age is 101 and it goes. Neither
    // ReleaseUnusedRenderers nor reading GetRendererSets counts as a use, otherwise the second
    // check would still find it.
    ASSERT_NE(nullptr, terrain.GetRenderers(camera.GetInstanceID()));
    NextFrames(100);
    terrain.ReleaseUnusedRenderers();
    EXPECT_EQ(1u, terrain.GetRendererSets().size()) << "frame n + 100";
    NextFrames(1);
    terrain.ReleaseUnusedRenderers();
    EXPECT_EQ(0u, terrain.GetRendererSets().size()) << "frame n + 101";

    // A set whose camera is gone goes at once; the live camera's, moved into its place, is looked at too.
    Camera& gone = NewCamera();
    // The order of the two requests matters: the list is empty here, so the doomed camera's set
    // takes index 0 and the live one's index 1. Removing the first then moves the other into the
    // slot just examined.
    ASSERT_NE(nullptr, terrain.GetRenderers(gone.GetInstanceID()));
    ASSERT_NE(nullptr, terrain.GetRenderers(camera.GetInstanceID()));
    DestroyGameObject(*gone.GetGameObjectPtr());
    // The camera just destroyed was the last one listed. Left in the list, it would be destroyed a
    // second time in TearDown.
    m_GameObjects.pop_back();
    terrain.ReleaseUnusedRenderers();
    ASSERT_EQ(1u, terrain.GetRendererSets().size());
    EXPECT_EQ(camera.GetInstanceID(), terrain.GetRendererSets()[0].camera);
    // A change flag 8 drops every set.
    data.NotifyUsers(kTerrainChangedFlushEverythingImmediately);
    EXPECT_EQ(0u, terrain.GetRendererSets().size());
}

TEST_F(TerrainComponentTest, DrawingInstancedIsSharedByEveryActiveTerrainAndDiagonalNeighboursAreFoundThroughEitherSide)
{
    TerrainData& data = NewData(33);
    Terrain& first = NewTerrain(&data);
    Terrain& second = NewTerrain(&data, Vector3f(32, 0, 0));
    Terrain& disabled = NewTerrain(&data, Vector3f(64, 0, 0), false);
    // All three terrains share the same data, so being active is what decides whether the switch
    // reaches a terrain. Setting it on one active terrain changes the other, in both directions.
    first.SetDrawInstanced(true);
    EXPECT_TRUE(first.GetDrawInstanced());
    EXPECT_TRUE(second.GetDrawInstanced());
    EXPECT_FALSE(disabled.GetDrawInstanced());
    second.SetDrawInstanced(false);
    EXPECT_FALSE(first.GetDrawInstanced());

    // The arguments are left, top, right and bottom, and null means no neighbour on that side.
    first.SetNeighbors(nullptr, nullptr, &second, nullptr);
    EXPECT_EQ(&second, first.GetRightNeighbor());

    // Diagonals are reached through either side.
    Terrain& top = NewTerrain(&data, Vector3f(0, 0, 32));
    Terrain& corner = NewTerrain(&data, Vector3f(32, 0, 32));
    // The corner is known to the right-hand terrain alone. The top terrain is never given
    // neighbours, so the way through its right side finds nothing and the corner has to be found
    // by going right first and then up.
    second.SetNeighbors(&first, &corner, nullptr, nullptr);
    first.SetNeighbors(nullptr, &top, &second, nullptr);
    // Left uninitialised, so the null expected at index 5 shows that a place without a terrain is
    // written too. Index 0 is the terrain itself, 2 the one above it and 6 the one at the top
    // right.
    Terrain* around[9];
    first.CollectNeighbourhood(around);
    EXPECT_EQ(&first, around[0]);
    EXPECT_EQ(&top, around[2]);
    EXPECT_EQ(&corner, around[6]) << "top-right through the right neighbour's top";
    EXPECT_EQ(nullptr, around[5]);
}

TEST_F(TerrainComponentTest, AMissingDefaultShaderIsReportedOnceWhereShadersAreLookedUp)
{
    TerrainData& data = NewData(33);
    // Captures from before the first terrain on, so the counts below add up over the whole case: 0
    // without a script mapper, then 1 after two more terrains.
    LogCapture log;
    // A tool writing the terrain into its data has no script mapper and looks up no shader.
    NewTerrain(&data);
    EXPECT_EQ(0, log.Count("Missing default terrain shader."));
    // An empty mapper is enough: the lookup now takes place and finds no default shader.
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetManagerInSlot(ManagerContext::kScriptMapper, mapper);
    NewTerrain(&data);
    NewTerrain(&data);
    EXPECT_EQ(1, log.Count("Missing default terrain shader."));
    // The slot is emptied before the mapper is destroyed, so it never points at a dead object.
    SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
    DestroyObjectHighLevel(mapper);
}

TEST_F(TerrainComponentTest, TheActiveListKeepsEachTerrainOnceAndAutoConnectWaitsForATerrain)
{
    // A manager of its own, separate from the global one, so that the case controls exactly which
    // terrains are listed.
    TerrainManager manager;
    Camera& camera = NewCamera();
    // Inactive: only this manager lists it.
    Terrain& terrain = NewTerrain(&NewData(33), Vector3f(0, 0, 0), false);
    // Culling with no terrain listed still returns a records object, just an empty one. The
    // pending auto-connect is not used up, because there was nothing to connect.
    TerrainCullRecords* none = Cull(manager, camera);
    EXPECT_EQ(0u, none->records.size());
    EXPECT_TRUE(manager.IsAutoConnectPending());
    manager.ReleaseTerrainCullRecords(none);

    manager.AddActiveTerrain(&terrain);
    // The first cull with a listed terrain carries out the pending connect and clears the flag.
    manager.ReleaseTerrainCullRecords(Cull(manager, camera));
    EXPECT_FALSE(manager.IsAutoConnectPending());
    // Only a real change of the list may ask for a new connect. Adding a terrain twice, or
    // removing one that was never listed, leaves the flag clear; removing the listed terrain
    // raises it again.
    manager.AddActiveTerrain(&terrain);
    EXPECT_FALSE(manager.IsAutoConnectPending());
    dynamic_array<Terrain*> active(kMemTempAlloc);
    manager.GetActiveTerrains(active);
    EXPECT_EQ(1u, active.size());
    Terrain& unlisted = NewTerrain(nullptr, Vector3f(0, 0, 0), false);
    manager.RemoveActiveTerrain(&unlisted);
    EXPECT_FALSE(manager.IsAutoConnectPending());
    manager.RemoveActiveTerrain(&terrain);
    EXPECT_TRUE(manager.IsAutoConnectPending());
    // The same array is passed again while it still holds one entry, so the size of 0 shows that
    // the call replaces the contents and does not append.
    manager.GetActiveTerrains(active);
    EXPECT_EQ(0u, active.size());
    // Releasing null is allowed and does nothing.
    manager.ReleaseTerrainCullRecords(nullptr);
}

TEST_F(TerrainComponentTest, NeighboursOfAnotherResolutionOrCulledForTheCameraAreNotLinked)
{
    // The resolutions of 513 and 257 differ, but at one unit per sample the first terrain is 512
    // wide, so the second one at x = 512 touches its edge. The camera hangs above that seam and
    // sees both.
    TerrainData& fine = NewData(513);
    TerrainData& coarse = NewData(257);
    Terrain& left = NewTerrain(&fine);
    Terrain& right = NewTerrain(&coarse, Vector3f(512, 0, 0));
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    Camera& camera = NewCamera(Vector3f(512, 300, 256));
    {
        LogCapture log;
        // Two frames, so that a message repeated in each frame would be counted twice.
        for (int frame = 0; frame < 2; ++frame)
            Manager().ReleaseTerrainCullRecords(Cull(Manager(), camera));
        EXPECT_EQ(1, log.Count("Right neighbor of the terrain has a different heightmap resolution. Stop neighboring."));
        EXPECT_EQ(1, log.Count("Left neighbor of the terrain has a different heightmap resolution. Stop neighboring."));
        // These terrains have no detail shaders: their detail renderers say so, and nothing else is posted.
        const int fallbacks = log.Count("Detail rendering shaders not found");
        EXPECT_EQ(size_t(2 + fallbacks), log.Entries().size());
    }
    // The culling above made the renderer sets for this camera, so the lookup can be dereferenced.
    EXPECT_EQ(nullptr, left.FindRenderers(camera.GetInstanceID())->terrain->GetNeighbor(TerrainTile::kRight));
    EXPECT_EQ(nullptr, right.FindRenderers(camera.GetInstanceID())->terrain->GetNeighbor(TerrainTile::kLeft));

    // Of the same resolution they link, unless the camera does not see one of them.
    right.SetTerrainData(PPtr<TerrainData>(&fine));
    Manager().ReleaseTerrainCullRecords(Cull(Manager(), camera));
    // Fetched after the cull, because changing the terrain data dropped the old set together with
    // its renderer.
    TerrainRenderer* rightRenderer = right.FindRenderers(camera.GetInstanceID())->terrain;
    EXPECT_EQ(rightRenderer, left.FindRenderers(camera.GetInstanceID())->terrain->GetNeighbor(TerrainTile::kRight));
    right.GetGameObjectPtr()->SetLayer(5);
    // The mask has one bit per layer. Clearing bit 5 hides the right terrain, which leaves one
    // record, and the link made in the previous cull must be taken away again.
    camera.SetCullingMask(~(1u << 5));
    // A neighbour that the camera does not see is an ordinary state, so nothing may be logged for
    // it.
    LogCapture log;
    TerrainCullRecords* records = Cull(Manager(), camera);
    EXPECT_EQ(1u, records->records.size());
    EXPECT_EQ(nullptr, left.FindRenderers(camera.GetInstanceID())->terrain->GetNeighbor(TerrainTile::kRight));
    EXPECT_EQ(0u, log.Entries().size());
    Manager().ReleaseTerrainCullRecords(records);
}

TEST_F(TerrainComponentTest, CullRecordsCarryTheDrawFlagsAndHeightmapOnlyTerrainsHaveNoBasemapDistance)
{
    Terrain& terrain = NewTerrain(&NewData(65));
    Camera& camera = NewCamera(Vector3f(32, 500, 32));
    // With a distance of zero, ground this far below the camera must not count as near. A root
    // that is near all the same shows that the distance was not applied.
    terrain.m_SplatMapDistance = 0.0f;
    struct Case
    {
        const char* name;
        uint32_t renderFlags;
        float treeDistance;
        bool heightmap, trees, details, near;
    };
    // The flags value 7 turns on ground, trees and details together. Trees need a distance above
    // 0.001: exactly that value draws none, while 0.0011 does. In the last case no ground is
    // drawn, so its value for near is never compared.
    const Case cases[] = {
        {"heightmap only", Terrain::kRenderHeightmap, 5000.0f, true, false, false, true},
        {"everything", 7, 5000.0f, true, true, true, false},
        {"trees at the threshold", 7, 0.001f, true, false, true, false},
        {"trees just above it", 7, 0.0011f, true, true, true, false},
        {"no ground", Terrain::kRenderTrees, 5000.0f, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        terrain.renderFlags = c.renderFlags;
        terrain.m_TreeDistance = c.treeDistance;
        TerrainCullRecords* records = Cull(Manager(), camera);
        ASSERT_EQ(1u, records->records.size());
        const TerrainCullRecord& record = records->records[0];
        EXPECT_EQ(terrain.GetInstanceID(), record.terrain);
        EXPECT_EQ(camera.GetInstanceID(), record.renderer);
        EXPECT_EQ(c.heightmap, record.drawHeightmap);
        EXPECT_EQ(c.trees, record.drawTrees);
        EXPECT_EQ(c.details, record.drawDetails);
        if (c.heightmap)
        {
            const TerrainRenderer& renderer = *terrain.FindRenderers(camera.GetInstanceID())->terrain;
            // The root of the quad tree is the last node in the array, and its flag speaks for the
            // terrain as a whole.
            const QuadTreeNode& root = renderer.GetNodeAt(renderer.GetNodeCount() - 1);
            EXPECT_EQ(c.near, (root.flags & QuadTreeNode::kNear) != 0);
        }
        Manager().ReleaseTerrainCullRecords(records);
    }
    // A zero-sized heightmap is skipped.
    terrain.GetTerrainData()->GetHeightmap().SetScale(Vector3f(0.0f, 10.0f, 1.0f));
    // The scale of 0 in x makes the heightmap zero units wide, whatever its resolution.
    TerrainCullRecords* records = Cull(Manager(), camera);
    EXPECT_EQ(0u, records->records.size());
    Manager().ReleaseTerrainCullRecords(records);
}

TEST_F(TerrainComponentTest, HeightsBoundsAndLightmapOffsetsOfTerrains)
{
    TerrainData& data = NewData(33);
    Heightmap& heightmap = data.GetHeightmap();
    // Heights rise along x alone, by 1000 per column. The last column reaches 32 * 1000 = 32000,
    // which still fits the signed 16-bit sample with its maximum of 32767.
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            heightmap.SetRawHeight(x, z, int16_t(x * 1000));
    heightmap.RecomputePatches(0, 0, 33, 33, false);
    const Vector3f position(10, 5, 20);
    Terrain& terrain = NewTerrain(&data, position);
    const TerrainManager& manager = Manager();
    float height = 0.0f;
    // The far edge belongs to the terrain: 32 units from its origin still samples, and the result
    // includes the terrain's own height of 5. A thousandth of a unit past either edge fails.
    EXPECT_TRUE(manager.SampleTerrainHeight(&data, position, position + Vector3f(32, 0, 32), height));
    EXPECT_NEAR(5.0f + heightmap.GetHeight(32, 32), height, 1e-4f);
    EXPECT_FALSE(manager.SampleTerrainHeight(&data, position, position + Vector3f(32.001f, 0, 16), height));
    EXPECT_FALSE(manager.SampleTerrainHeight(&data, position, position + Vector3f(16, 0, -0.001f), height));
    // The query takes terrain data. A terrain component passed in its place is refused, just like
    // null.
    EXPECT_FALSE(manager.SampleTerrainHeight(&terrain, position, position, height));
    EXPECT_FALSE(manager.SampleTerrainHeight(nullptr, position, position, height));

    const AABB world = manager.GetTerrainWorldBounds(&terrain);
    const AABB local = manager.GetTerrainLocalBounds(&terrain);
    // World bounds are the local ones moved by the terrain's position, with no change of size.
    EXPECT_EQ(local.m_Center + position, world.m_Center);
    EXPECT_EQ(world.m_Center, manager.GetTerrainWorldBoundsForLighting(&terrain).m_Center);
    EXPECT_FLOAT_EQ(16.0f, local.m_Extent.x);
    // Without terrain data both are a zero box.
    Terrain& empty = NewTerrain(nullptr, position);
    for (const AABB& box : {manager.GetTerrainWorldBounds(&empty), manager.GetTerrainLocalBoundsForLighting(&empty)})
    {
        EXPECT_EQ(Vector3f(0, 0, 0), box.m_Center);
        EXPECT_EQ(Vector3f(0, 0, 0), box.m_Extent);
    }

    // Clearing reaches loaded terrains, enabled or not, but not stored ones.
    Terrain& inactive = NewTerrain(&data, position, false);
    // It has no game object, and the persistent flag makes it count as stored. The flag is taken
    // off again before the fixture destroys the object.
    Terrain* stored = CreateObjectFromCode<Terrain>();
    m_Objects.push_back(stored);
    stored->SetIsPersistent(true);
    for (Terrain* each : {&terrain, &inactive, stored})
    {
        each->SetLightmapIndex(3, 0);
        each->SetLightmapScaleOffset(Vector4f(2, 2, 0, 0), 0);
    }
    Manager().ClearAllTerrainLightmaps();
    for (Terrain* each : {&terrain, &inactive})
    {
        // Both halves are back at 0xFFFF, so the dynamic index is cleared along with the static
        // one set above.
        EXPECT_EQ(0xFFFFFFFFu, each->GetPackedLightmapIndex());
        EXPECT_EQ(Vector4f(1, 1, 0, 0), each->GetRendererLightmapScaleOffset(0));
    }
    EXPECT_EQ(3, stored->GetLightmapIndex(0));
    stored->SetIsPersistent(false);

    struct Case
    {
        uint32_t staticIndex, dynamicIndex, staticOffset, dynamicOffset;
        uint16_t staticAfter, dynamicAfter;
    };
    // An index moves if it is not below the bound of 2 passed for it: 4 + 10 = 14 and 6 + 3 = 9,
    // while 1 stays. The static and dynamic indices have separate bounds and offsets. The top
    // values 0xFFFE and 0xFFFF name no lightmap and never move.
    const Case cases[] = {
        {4, 6, 0, 0, 4, 6},           {4, 6, 10, 0, 14, 6},          {1, 6, 10, 3, 1, 9},
        {0xFFFE, 0xFFFF, 10, 3, 0xFFFE, 0xFFFF},
    };
    for (const Case& c : cases)
    {
        terrain.SetLightmapIndex(c.staticIndex, 0);
        terrain.SetLightmapIndex(c.dynamicIndex, 1);
        Terrain* list[] = {&terrain};
        Manager().OffsetTerrainLightmapIndices(list, 1, 2, c.staticOffset, 2, c.dynamicOffset);
        EXPECT_EQ(c.staticAfter, terrain.GetLightmapIndex(0)) << c.staticIndex;
        EXPECT_EQ(c.dynamicAfter, terrain.GetLightmapIndex(1)) << c.dynamicIndex;
    }
}

// An added scene's terrains move past the active scene's lightmaps as its renderers do, and unloading a scene
// before them moves them back; a probe anchor on a terrain spans the terrain from the anchor's place.
TEST_F(TerrainComponentTest, LightmapMergesMoveSceneTerrainsAndAProbeAnchorOnATerrainSpansIt)
{
    TerrainData& data = NewData(33);
    LightmapSettings* active = CreateObjectFromCode<LightmapSettings>();
    LightmapSettings* added = CreateObjectFromCode<LightmapSettings>();
    LightmapSettings* first = CreateObjectFromCode<LightmapSettings>();
    m_Objects.insert(m_Objects.end(), {active, added, first});
    // Kept so that the slot can be restored before the fixture destroys the settings installed
    // here.
    Object* previous = GetManagerBySlot(ManagerContext::kLightmapSettings);
    SetManagerInSlot(ManagerContext::kLightmapSettings, active);
    ZorvaScene* scene = ZORVA_NEW(ZorvaScene, kMemDefault)(kMemDefault, "Assets/Added.zorva", "", GUID(), 1);
    ZorvaScene* firstScene = ZORVA_NEW(ZorvaScene, kMemDefault)(kMemDefault, "Assets/First.zorva", "", GUID(), 2);
    // Stands in for loading a scene: the queue carries the scene's own lightmap settings and its
    // objects, and the callback runs the merge. Only terrains in the queue are moved, which is why
    // the one named kept is never added to it.
    const auto load = [](ZorvaScene* into, LightmapSettings* own, std::initializer_list<Object*> objects)
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(*own);
        for (Object* object : objects)
            queue.Add(*object);
        GetModuleCallbackRecord().beforeLoadedSceneAwake.Invoke(into, &queue, 1);
    };

    // The first added scene brings two lightmaps after the active scene's three, the second one more.
    active->SetLightmaps(dynamic_array<LightmapData>(3, LightmapData(), kMemTempAlloc));
    first->SetLightmaps(dynamic_array<LightmapData>(2, LightmapData(), kMemTempAlloc));
    added->SetLightmaps(dynamic_array<LightmapData>(1, LightmapData(), kMemTempAlloc));
    Terrain& kept = NewTerrain(&data);
    kept.SetLightmapIndex(1, 0);
    Terrain& fromFirst = NewTerrain(&data);
    fromFirst.SetLightmapIndex(0, 0);
    Terrain& unbaked = NewTerrain(&data);
    unbaked.SetLightmapIndex(0xFFFE, 0);
    load(firstScene, first, {&fromFirst, &unbaked});
    Terrain& fromAdded = NewTerrain(&data);
    fromAdded.SetLightmapIndex(0, 0);
    load(scene, added, {&fromAdded});
    EXPECT_EQ(1, kept.GetLightmapIndex(0));
    // The active scene had three lightmaps, so the first scene's index 0 becomes 3. The active
    // settings then hold five, so the next scene's index 0 becomes 5, and its one lightmap brings
    // the total to 6.
    EXPECT_EQ(3, fromFirst.GetLightmapIndex(0));
    EXPECT_EQ(0xFFFE, unbaked.GetLightmapIndex(0));
    EXPECT_EQ(5, fromAdded.GetLightmapIndex(0));
    EXPECT_EQ(0xFFFF, fromAdded.GetLightmapIndex(1));
    ASSERT_EQ(6u, active->GetLightmaps().size());
    // The first scene's two lightmaps leave; the later scene's terrain follows its lightmap down.
    GetModuleCallbackRecord().sceneUnloaded.Invoke(firstScene);
    // Six lightmaps less the unloaded scene's two leave four. Index 5 lay behind the removed range
    // and drops by two to 3; index 1 lay before it and stays.
    EXPECT_EQ(4u, active->GetLightmaps().size());
    EXPECT_EQ(1, kept.GetLightmapIndex(0));
    EXPECT_EQ(3, fromAdded.GetLightmapIndex(0));
    SetManagerInSlot(ManagerContext::kLightmapSettings, previous);
    scene->Release();
    firstScene->Release();

    ReflectionProbeAnchorManager& anchors = GetReflectionProbeAnchorManager();
    const Vector3f position(10, 5, 20);
    Terrain& terrain = NewTerrain(&data, position);
    GameObject& plain = NewGameObject("Anchor");
    m_GameObjects.push_back(&plain);
    plain.GetTransformPtr()->SetPosition(position);
    Transform* anchorTransforms[] = {terrain.GetGameObjectPtr()->GetTransformPtr(), plain.GetTransformPtr()};
    // Anchors are registered by the instance ID of their transform. This has to come before
    // Update, which works out their data, and each reference is given back at the end because the
    // manager is not owned by the case.
    for (Transform* anchor : anchorTransforms)
        anchors.AddReference(anchor->GetInstanceID());
    anchors.Update();
    const AABB rendererBounds(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    const AABB local = Manager().GetTerrainLocalBounds(&terrain);
    AABB probeBounds;
    // Started at 0, so the -1 expected in both shows that the call wrote them.
    int16_t index = 0, importance = 0;
    anchors.GetProbeData(anchorTransforms[0], rendererBounds, probeBounds, index, importance);
    EXPECT_EQ(local.m_Center + position, probeBounds.m_Center);
    EXPECT_EQ(local.m_Extent, probeBounds.m_Extent);
    EXPECT_EQ(-1, index);
    EXPECT_EQ(-1, importance);
    // Anywhere else the anchor keeps the renderer's extents.
    anchors.GetProbeData(anchorTransforms[1], rendererBounds, probeBounds, index, importance);
    // A plain anchor moves the centre to its own position but keeps the extents of (1, 2, 3)
    // passed in. The terrain's anchor above replaced both.
    EXPECT_EQ(position, probeBounds.m_Center);
    EXPECT_EQ(rendererBounds.m_Extent, probeBounds.m_Extent);
    for (Transform* anchor : anchorTransforms)
        anchors.RemoveReference(anchor->GetInstanceID());
}

TEST_F(TerrainComponentTest, PatchMeshesOfTerrainDataAndTheTerrainsUnitQuad)
{
    TerrainData& data = NewData(33);
    data.SetName("Ground");
    ITerrainManager& manager = Manager();
    const Vector3f position(100, 0, 0);
    dynamic_array<Mesh*> meshes(kMemTempAlloc);
    // Ground of 33 samples is cut into two by two patches, each 16 units wide. Each mesh is named
    // after the data with its patch's place in brackets.
    EXPECT_TRUE(manager.CollectTerrainPatchMeshes(&data, position, meshes));
    ASSERT_EQ(4u, meshes.size());
    EXPECT_STREQ("Ground[1][0]", meshes[1]->GetName());
    // Only the patch at the far corner meets a box there.
    EXPECT_TRUE(manager.CollectTerrainPatchMeshesInBounds(&data, position, meshes,
                                                          AABB(position + Vector3f(30, 0, 30), Vector3f(1, 1, 1))));
    // The box reaches from 29 to 31 on both ground axes, inside the last patch's 16 to 32. The
    // call appends its one mesh to the four already there.
    ASSERT_EQ(5u, meshes.size());
    EXPECT_STREQ("Ground[1][1]", meshes[4]->GetName());
    // The collected meshes belong to the caller.
    for (Mesh* mesh : meshes)
        DestroyObjectHighLevel(mesh);
    meshes.clear();
    Terrain& terrain = NewTerrain(&data);
    EXPECT_FALSE(manager.CollectTerrainPatchMeshes(&terrain, position, meshes));
    EXPECT_FALSE(manager.CollectTerrainPatchMeshesInBounds(nullptr, position, meshes, AABB()));
    EXPECT_EQ(0u, meshes.size());
    EXPECT_EQ(Vector3f(32, 10, 32), manager.GetHeightmapSize(&data.GetHeightmap()));

    Mesh* quad = manager.GetTerrainQuadMesh(&terrain);
    ASSERT_NE(nullptr, quad);
    // The second call returns the same mesh, so the quad is shared and, unlike the patch meshes,
    // is not destroyed here.
    EXPECT_EQ(quad, manager.GetTerrainQuadMesh(&terrain));
    EXPECT_EQ(4u, quad->GetVertexCount());
    EXPECT_EQ(61u, quad->GetHideFlags());
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    quad->GetVertices(vertices);
    EXPECT_EQ(Vector3f(1, 0, 1), vertices[3]);
}

TEST_F(TerrainComponentTest, ACreatedTerrainObjectDrawsItsDataAndMayConnect)
{
    TerrainData& data = NewData(33);
    // Null is valid input: the object and its terrain component are still made, only without data.
    for (Object* input : {static_cast<Object*>(&data), static_cast<Object*>(nullptr)})
    {
        GameObject* made = Manager().CreateTerrainObject(input);
        ASSERT_NE(nullptr, made);
        m_GameObjects.push_back(made);
        EXPECT_STREQ("Terrain", made->GetName());
        EXPECT_TRUE(made->IsActive());
        ASSERT_NE(nullptr, made->GetTransformPtr());
        const Terrain* terrain = made->QueryComponent<Terrain>();
        ASSERT_NE(nullptr, terrain);
        EXPECT_EQ(input, terrain->GetTerrainData());
        EXPECT_TRUE(terrain->GetAllowAutoConnect());
        EXPECT_TRUE(terrain->IsRegistered());
        // Without a render pipeline the built-in material stays.
        EXPECT_EQ(Terrain::kMaterialBuiltinStandard, terrain->GetMaterialType());
    }
}

TEST_F(TerrainComponentTest, InstancedPatchesAreCullingItemsNumberedAcrossTerrainsAndTheirVisibleOnesBecomeSources)
{
    // Rough ground: its patches split down to several levels near the camera.
    TerrainData& data = NewData(65);
    Heightmap& heightmap = data.GetHeightmap();
    // Sets ten single peaks, one every 7 columns, with the row wrapping round: column 28 gets row
    // 84 % 65 = 19.
    for (int i = 0; i < 65; i += 7)
        heightmap.SetRawHeight(i, (i * 3) % 65, 10000);
    heightmap.RecomputePatches(0, 0, 65, 65, false);
    Terrain& first = NewTerrain(&data);
    Terrain& second = NewTerrain(&data, Vector3f(64, 0, 0));
    // The layer and the shadow mode are set on the first terrain alone, so an item's values tell
    // which terrain it came from.
    first.GetGameObjectPtr()->SetLayer(3);
    first.m_ShadowCastingMode = 1;
    Camera& camera = NewCamera(Vector3f(0, 2, 0));
    // Culling records as an instancing device would leave them: each terrain's leaves listed for drawing.
    TerrainCullRecords* records = Cull(Manager(), camera);
    ASSERT_EQ(2u, records->records.size());
    const InstanceID splat[1] = {InstanceID(11)};
    for (TerrainCullRecord& record : records->records)
    {
        Terrain& terrain = record.terrain == first.GetInstanceID() ? first : second;
        record.instanced = true;
        // Nothing in this case frees the patches; they stay with the record when it is released at
        // the end. The geometry is only borrowed from the terrain.
        record.patches = ZORVA_NEW(TerrainBatchedPatches, kMemTempJobAlloc)();
        record.patches->geometry = &terrain.GetPatchGeometry();
        TerrainRenderer& renderer = *terrain.FindRenderers(camera.GetInstanceID())->terrain;
        // A camera at the ground with a large factor: several levels of leaves.
        renderer.SelectLevelOfDetail(Vector3f(0, 2, 0), 1000.0f, 0, 1000.0f);
        renderer.BuildRenderers(int32_t(terrain.GetGameObjectPtr()->GetLayer()),
                                      uint32_t(terrain.m_ShadowCastingMode), 0, kInstanceIDNone, splat, 1,
                                      kInstanceIDNone, record.patches);
    }
    const int firstCount = TerrainRenderer::CountPatches(*records->records[0].patches);
    const int secondCount = TerrainRenderer::CountPatches(*records->records[1].patches);
    // Each terrain needs at least two patches. With one, the item numbers used further down would
    // coincide or run past the end.
    ASSERT_GT(firstCount, 1);
    ASSERT_GT(secondCount, 1);

    SceneRange trees, patches;
    Manager().CollectTerrainRenderNodes(records, trees, patches);
    EXPECT_EQ(0u, trees.count);
    ASSERT_EQ(size_t(firstCount + secondCount), patches.count);
    // The base is the number of a terrain's first item in the common list. If the first terrain
    // had 10 patches, the second's base would be 10 and its fourth patch item 13.
    EXPECT_EQ(0, records->records[0].renderNodeBase);
    EXPECT_EQ(firstCount, records->records[1].renderNodeBase);
    // Items carry their set's batched renderer, the layer and the shadow mode; boxes are the patches'.
    const SceneNode& item = patches.nodes[0];
    EXPECT_EQ(static_cast<BaseRenderer*>(records->records[0].patches->renderers[0]), item.renderer);
    EXPECT_EQ(3u, item.layer);
    EXPECT_EQ(1u, item.GetShadowCastingMode());
    EXPECT_EQ(0u, item.GetLODGroupIndex());
    EXPECT_EQ(0u, patches.nodes[firstCount].layer) << "the second terrain's items are its own";
    // The first item's box is the first listed patch's, in set and mask order.
    const QuadTreeNode* firstListed = nullptr;
    // Walks the lists in the order in which the items were numbered, skips empty ones and stops at
    // the first patch found.
    for (const auto& set : records->records[0].patches->lists)
        for (const auto& list : set)
            if (firstListed == nullptr && !list.empty())
                firstListed = list[0];
    ASSERT_NE(nullptr, firstListed);
    EXPECT_EQ(firstListed->bounds.m_Center, patches.bounds[0].m_Center);

    // The first terrain's last patch and two of the second's are visible: one source each, one node each.
    int32_t visibleIndices[3] = {firstCount - 1, firstCount, firstCount + secondCount - 1};
    IndexList visible{visibleIndices, 3, 3};
    dynamic_array<ExtraRenderNodeSource*> sources(kMemTempAlloc);
    Manager().AddTerrainRenderNodes(records, visible, sources);
    ASSERT_EQ(2u, sources.size());
    EXPECT_EQ(1u, sources[0]->GetRenderNodeCount());
    EXPECT_EQ(1u, sources[1]->GetRenderNodeCount());
    // Only the second terrain visible: one source.
    int32_t secondOnly[1] = {firstCount + 1};
    IndexList some{secondOnly, 1, 1};
    // Emptied so that the count below speaks for the second call alone.
    sources.clear();
    Manager().AddTerrainRenderNodes(records, some, sources);
    EXPECT_EQ(1u, sources.size());
    Manager().ReleaseTerrainCullRecords(records);
}
} // namespace
