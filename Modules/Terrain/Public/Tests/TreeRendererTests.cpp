// The tree renderer without a device: the distances of a frame, the camera's sector around a group, tree colours,
// squash fade, and one terrain's trees walked for a camera: meshes near, squashed between, billboards far,
// groups of far trees as one mesh that goes when the group is no longer seen, the tree lights and the
// shadows of squashed trees; LOD-group trees as one renderer per renderer of their group.

#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/Tree.h"
#include "Modules/Terrain/Public/TreeInstanceRenderers.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
TEST(TreeRendererDistances, BillboardsStartNoFurtherThanTheTreesAndTheCrossFadeFitsBetween)
{
    struct Case
    {
        float tree, billboard, fade;
        float start, crossFade, meshEnd;
    } cases[] = {
        {100, 50, 5, 50, 5, 55},    // as set
        {100, 150, 5, 100, 0, 100}, // start clamped: trees switch without squashing
        {100, 50, -3, 50, 0, 50},   // a negative cross-fade counts as 0
        {100, 98, 5, 98, 2, 100},   // only what is left to the tree distance
    };
    for (const Case& c : cases)
    {
        const TreeRenderer::Distances d = TreeRenderer::ComputeDistances(c.tree, c.billboard, c.fade);
        EXPECT_EQ(c.start, d.billboardStart) << c.billboard << " " << c.fade;
        EXPECT_EQ(c.crossFade, d.crossFade) << c.billboard << " " << c.fade;
        EXPECT_EQ(c.meshEnd, d.meshEnd) << c.billboard << " " << c.fade;
    }
    // The fade: whole at the billboard start, gone at the mesh end, smooth between; whole without a cross-fade.
    const TreeRenderer::Distances d = TreeRenderer::ComputeDistances(100, 50, 10);
    EXPECT_EQ(1.0f, TreeRenderer::ComputeFade(40, d));
    EXPECT_EQ(1.0f, TreeRenderer::ComputeFade(50, d));
    EXPECT_FLOAT_EQ(0.5f, TreeRenderer::ComputeFade(55, d));
    EXPECT_EQ(0.0f, TreeRenderer::ComputeFade(60, d));
    EXPECT_EQ(1.0f, TreeRenderer::ComputeFade(99, TreeRenderer::ComputeDistances(100, 150, 5)));
}

TEST(TreeRendererDistances, TheCameraSectorCountsColumnsAcrossXAndRowsDownZ)
{
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(10, 5, 10));
    struct Case
    {
        Vector3f camera;
        int sector;
    } cases[] = {{{-5, 0, 15}, 0}, {{5, 0, 15}, 1}, {{15, 0, 15}, 2}, {{-5, 0, 5}, 3}, {{5, 100, 5}, 4},
                 {{15, 0, 5}, 5},  {{-5, 0, -5}, 6}, {{5, 0, -5}, 7}, {{15, 0, -5}, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(c.sector, TreeRenderer::ComputeSector(box, c.camera)) << c.camera.x << ", " << c.camera.z;
}

TEST(TreeRendererDistances, TreeColoursMultiplyTheirTwoTintsAndGoLinearInALinearColourSpace)
{
    struct Case
    {
        ColorRGBA32 color, lightmap;
        float gamma, linear;
    } cases[] = {
        {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), 1.0f, 1.0f},
        {ColorRGBA32(128, 128, 128, 255), ColorRGBA32(255, 255, 255, 255), 128.0f / 255.0f, 0.2158605f},
        {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(10, 10, 10, 255), 10.0f / 255.0f, 10.0f / 255.0f / 12.92f},
        {ColorRGBA32(128, 128, 128, 255), ColorRGBA32(128, 128, 128, 255), 0.2519646f, 0.0516662f},
    };
    for (const Case& c : cases)
    {
        TreeInstance tree;
        tree.color = c.color;
        tree.lightmapColor = c.lightmap;
        EXPECT_NEAR(c.gamma, TreeRenderer::InstanceColor(tree, false).r, 1e-5f) << int(c.color.r) << " " << int(c.lightmap.r);
        EXPECT_NEAR(c.linear, TreeRenderer::InstanceColor(tree, true).g, 1e-5f) << int(c.color.r) << " " << int(c.lightmap.r);
        // Alpha is never converted.
        EXPECT_NEAR(1.0f, TreeRenderer::InstanceColor(tree, true).a, 1e-6f);
    }
}

class TreeRendererTest : public materialtest::MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        m_OwnContext = GetGlobalPassContextPtr() == nullptr;
        if (m_OwnContext)
            CreateGlobalPassContext();
        if (WithBillboardShader())
            Load("shader Hidden/TerrainEngine/BillboardTree\nproperty _MainTex texture white\n"
                 "subshader\npass\nvariant color.glsl\n");
        Load("shader Test/Bark Rendertex\nsubshader\npass\nvariant color.glsl\n");
        // Not baked: its billboard shader is found by name when asked for.
        m_TreeShader = shadertest::LoadBuilt(m_Sources.Build("shader Test/Bark\n"
                                                             "dependency BillboardShader Test/Bark Rendertex\n"
                                                             "subshader\npass\nvariant color.glsl\n"),
                                             false);
        m_Shaders.push_back(m_TreeShader);
        m_Data = TerrainData::CreateFromCode();
        // 33 samples a side: 1024 x 1024, 10 high.
        m_Data->GetHeightmap().SetScale(Vector3f(32, 10, 32));
        m_Prefab = &NewGameObject("Tree", false);
        m_GameObjects.push_back(m_Prefab);
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Objects.push_back(mesh);
        const Vector3f corners[2] = {Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 2, 0.5f)};
        mesh->SetVertices(corners, 2);
        mesh->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f)));
        AddComponent<MeshFilter>(*m_Prefab).SetSharedMesh(mesh);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(*m_Prefab);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(New(m_TreeShader)->GetInstanceID(), 0);
        TreePrototype prototype;
        prototype.prefab = m_Prefab;
        m_Data->GetTreeDatabase().GetTreePrototypes().push_back(prototype);
        GameObject& cameraObject = NewGameObject("Camera");
        m_GameObjects.push_back(&cameraObject);
        m_Camera = &AddComponent<Camera>(cameraObject);
        m_Camera->SetFar(2000.0f);
    }
    virtual bool WithBillboardShader() const { return true; }
    void TearDown() override
    {
        m_Renderer.reset();
        if (IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr())
            manager->RemoveList(m_Camera->GetInstanceID());
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        DestroyObjectHighLevel(m_Data);
        if (m_OwnContext)
            DestroyGlobalPassContext();
        MaterialTest::TearDown();
    }
    // A tree at world (x, z) on the 1024-unit terrain.
    void AddTree(float x, float z, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        tree.position = Vector3f(x / 1024.0f, 0.0f, z / 1024.0f);
        tree.widthScale = width;
        tree.heightScale = height;
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        m_Data->GetTreeDatabase().GetTreeInstances().push_back(tree);
    }
    void Build()
    {
        m_Data->GetTreeDatabase().RefreshPrototypes();
        m_Renderer = std::make_unique<TreeRenderer>(m_Data->GetTreeDatabase(), Vector3f(0, 0, 0));
    }
    void Look(const Vector3f& position, float yawDegrees)
    {
        Transform& transform = *m_Camera->GetGameObject().GetTransformPtr();
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(Vector3f(0, yawDegrees * float(M_PI) / 180.0f, 0)));
    }
    void Frame(float tree = 500, float billboard = 50, float fade = 10, const Light* const* lights = nullptr,
               size_t lightCount = 0)
    {
        m_Renderer->Render(*m_Camera, lights, lightCount, 0, false, tree, billboard, fade);
    }
    std::vector<int32_t> MeshTrees() const
    {
        return std::vector<int32_t>(m_Renderer->GetMeshTrees().begin(), m_Renderer->GetMeshTrees().end());
    }
    float SquashAmount(int32_t instance) const
    {
        ShaderPropertySheet& sheet = *m_Renderer->GetInstanceRenderer(instance)->GetCustomProperties();
        const int32_t index = sheet.FindPropertyIndex(materialtest::ID("_SquashAmount"), kShaderPropFloat);
        return index >= 0 ? sheet.GetFloat(index) : -1.0f;
    }

    struct LODPine
    {
        std::vector<MeshRenderer*> parts;
        BillboardAsset* asset = nullptr;
        Material* billboardMaterial = nullptr;
        BillboardRenderer* billboard = nullptr;
    };
    // A second prototype: a LOD group of two mesh levels (the first renderer in both, the second's material
    // asking for wind, with a tree of `wind` when given) and a billboard last level.
    LODPine AddLODPrototype(SpeedTreeWindAsset* wind = nullptr)
    {
        Shader* windShader = Load("shader Test/Wind\nproperty _WindQuality float 1\nsubshader\npass\nvariant color.glsl\n");
        LODPine made;
        GameObject& pine = NewGameObject("Pine", false);
        m_GameObjects.push_back(&pine);
        // Two level renderers under the root, the first listed in both levels; the second's material asks for wind.
        std::vector<MeshRenderer*>& parts = made.parts;
        for (Shader* shader : {m_TreeShader, windShader})
        {
            GameObject& part = NewGameObject("Part", false);
            part.QueryComponent<Transform>()->SetParent(pine.QueryComponent<Transform>());
            part.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 3, 0));
            AddComponent<MeshFilter>(part).SetSharedMesh(
                m_Prefab->QueryComponent<MeshFilter>()->GetSharedMesh());
            MeshRenderer& renderer = AddComponent<MeshRenderer>(part);
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(New(shader)->GetInstanceID(), 0);
            parts.push_back(&renderer);
            if (shader == windShader && wind != nullptr)
                AddComponent<Tree>(part).SetWindAsset(wind);
        }
        // The last level a billboard.
        GameObject& flat = NewGameObject("Flat", false);
        flat.QueryComponent<Transform>()->SetParent(pine.QueryComponent<Transform>());
        BillboardAsset* asset = made.asset = CreateObjectFromCode<BillboardAsset>();
        m_Objects.push_back(asset);
        Material* billboardMaterial = made.billboardMaterial = New(m_TreeShader);
        asset->SetMaterial(billboardMaterial);
        made.billboard = &AddComponent<BillboardRenderer>(flat);
        made.billboard->SetBillboard(asset);
        LODGroup& group = AddComponent<LODGroup>(pine);
        std::vector<LOD> lods(3);
        lods[0].screenRelativeHeight = 0.5f;
        lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(parts[0])});
        lods[1].screenRelativeHeight = 0.1f;
        lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(parts[0])});
        lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(parts[1])});
        lods[2].screenRelativeHeight = 0.01f;
        lods[2].renderers.push_back(LODRenderer{PPtr<Renderer>(flat.QueryComponent<BillboardRenderer>())});
        group.SetLODs(lods);
        group.SetSize(4.0f);
        TreePrototype prototype;
        prototype.prefab = &pine;
        m_Data->GetTreeDatabase().GetTreePrototypes().push_back(prototype);
        return made;
    }

    bool m_OwnContext = false;
    Shader* m_TreeShader = nullptr;
    TerrainData* m_Data = nullptr;
    GameObject* m_Prefab = nullptr;
    Camera* m_Camera = nullptr;
    std::unique_ptr<TreeRenderer> m_Renderer;
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(TreeRendererTest, NearTreesAreMeshesSquashedOverTheCrossFadeAndFarOnesBillboards)
{
    AddTree(100, 105);             // 0: near, whole
    AddTree(100, 155);             // 1: within the cross-fade: squashed
    AddTree(100, 300);             // 2: beyond the mesh end: a billboard
    AddTree(100, 110, 0.0f, 1.0f); // 3: no width: hidden
    AddTree(100, 800);             // 4: beyond the tree distance: nothing
    Build();
    ASSERT_FALSE(m_Renderer->IsEmpty());
    Look(Vector3f(100, 1, 100), 0);
    Frame();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3}), MeshTrees());
    ASSERT_EQ(1u, m_Renderer->GetNearBillboards().size());
    EXPECT_EQ(2, m_Renderer->GetNearBillboards()[0]);
    EXPECT_NE(nullptr, m_Renderer->GetNearBillboardMesh());
    EXPECT_EQ(4u * 1u, m_Renderer->GetNearBillboardMesh()->GetVertexCount());

    // Whole trees cast with their prototype's mode; a squashed one casts nothing.
    EXPECT_FLOAT_EQ(1.0f, SquashAmount(0));
    const float squashed = SquashAmount(1);
    EXPECT_GT(squashed, 0.04f);
    EXPECT_LT(squashed, 1.0f);
    EXPECT_EQ(1u, m_Renderer->GetInstanceRenderer(0)->GetShadowCastingMode());
    EXPECT_EQ(0u, m_Renderer->GetInstanceRenderer(1)->GetShadowCastingMode());

    dynamic_array<SceneNode> items(kMemTempAlloc);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    m_Renderer->AppendCullingItems(items, boxes);
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ(m_Renderer->GetInstanceRenderer(0), items[0].renderer);
    EXPECT_EQ(1u, items[0].GetShadowCastingMode());
    EXPECT_EQ(0u, items[1].GetShadowCastingMode());
    EXPECT_FALSE(items[0].IsPendingRemoval());
    EXPECT_TRUE(items[2].IsPendingRemoval());
    EXPECT_NEAR(105.0f, boxes[0].m_Center.z, 1e-3f);

    // Billboards starting beyond the tree distance: no cross-fade, the tree is whole and casts again.
    Frame(500, 600, 10);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), MeshTrees());
    EXPECT_FLOAT_EQ(1.0f, SquashAmount(1));
    EXPECT_EQ(1u, m_Renderer->GetInstanceRenderer(1)->GetShadowCastingMode());
}

TEST_F(TreeRendererTest, FarGroupsDrawAsOneMeshWhichGoesAtTheEndOfTheFirstFrameTheyAreNotSeen)
{
    // Two groups of 400 trees, on either side of the camera, far away; 800 > 500 splits them along x.
    for (int i = 0; i < 400; ++i)
    {
        AddTree(100.0f + float(i % 20), 600.0f + float(i / 20));
        AddTree(900.0f + float(i % 20), 600.0f + float(i / 20));
    }
    Build();
    const TreePartitionNode* root = m_Renderer->GetRoot();
    ASSERT_NE(nullptr, root);
    ASSERT_FALSE(root->IsLeaf());
    EXPECT_EQ(Vector3f(1, 0, 0), root->normal);
    EXPECT_TRUE(root->positive->IsLeaf());
    EXPECT_EQ(400u, root->positive->instances.size());

    // Looking at the left group from far south: one billboard leaf, its mesh of 400 quads.
    Look(Vector3f(110, 1, 100), 0);
    Frame(1200);
    ASSERT_EQ(1u, m_Renderer->GetBillboardLeaves().size());
    TreePartitionNode* left = m_Renderer->GetBillboardLeaves()[0];
    EXPECT_EQ(root->negative.get(), left);
    ASSERT_NE(nullptr, left->billboardMesh);
    EXPECT_EQ(1600u, left->billboardMesh->GetVertexCount());
    EXPECT_EQ(1, left->useState);
    EXPECT_TRUE(MeshTrees().empty());

    // The camera inside the group's x range, south of it: sector 7, quads from north to south.
    EXPECT_EQ(7, left->sortedSector);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    left->billboardMesh->GetIndices(indices, 0);
    ASSERT_EQ(2400u, indices.size());
    const dynamic_array<TreeInstance>& trees = m_Data->GetTreeDatabase().GetTreeInstances();
    const float firstZ = trees[size_t(left->instances[indices.front() / 4])].position.z;
    const float lastZ = trees[size_t(left->instances[indices.back() / 4])].position.z;
    EXPECT_GT(firstZ, lastZ);

    // Turned to the right group: the left one is not seen and loses its mesh in this frame.
    Look(Vector3f(110, 1, 100), 60);
    Frame(1200);
    EXPECT_EQ(nullptr, left->billboardMesh);
    EXPECT_EQ(0, left->useState);
    ASSERT_EQ(1u, m_Renderer->GetBillboardLeaves().size());
    EXPECT_EQ(root->positive.get(), m_Renderer->GetBillboardLeaves()[0]);
}

TEST_F(TreeRendererTest, OnlyTheFirstFourLightsReachTheTrees)
{
    AddTree(100, 105);
    Build();
    std::vector<Light*> lights;
    for (int i = 0; i < 5; ++i)
    {
        GameObject& go = NewGameObject("Sun");
        m_GameObjects.push_back(&go);
        Light& light = AddComponent<Light>(go);
        go.GetTransformPtr()->SetRotation(EulerToQuaternion(Vector3f(float(M_PI) / 2.0f, 0, 0)));
        lights.push_back(&light);
    }
    Look(Vector3f(100, 1, 100), 0);
    Frame(500, 50, 10, lights.data(), lights.size());
    ShaderPropertySheet& globals = GetGlobalPassContext().m_Properties;
    const int32_t index = globals.FindPropertyIndex(materialtest::ID("_TerrainTreeLightDirections"), kShaderPropVector);
    ASSERT_GE(index, 0);
    EXPECT_EQ(4, globals.GetArraySize(index));
    const int32_t offset = globals.FindPropertyOffset(materialtest::ID("_TerrainTreeLightDirections"), kShaderPropVector);
    const Vector4f* directions = globals.ValueAt<Vector4f>(uint32_t(offset));
    // Lights facing down: the direction towards them is up.
    EXPECT_NEAR(1.0f, directions[3].y, 1e-5f);
    EXPECT_EQ(0.0f, directions[3].w);

    // Two lights: the other entries are zero.
    Frame(500, 50, 10, lights.data(), 2);
    const Vector4f* two = globals.ValueAt<Vector4f>(
        uint32_t(globals.FindPropertyOffset(materialtest::ID("_TerrainTreeLightDirections"), kShaderPropVector)));
    EXPECT_NEAR(1.0f, two[1].y, 1e-5f);
    EXPECT_EQ(0.0f, two[2].y);
    EXPECT_EQ(0.0f, two[3].y);
}

class TreeRendererWithoutBillboardShaderTest : public TreeRendererTest
{
protected:
    bool WithBillboardShader() const override { return false; }
};

TEST_F(TreeRendererWithoutBillboardShaderTest, AMissingBillboardShaderFallsBackToDiffuseWithAnError)
{
    AddTree(100, 105);
    m_Data->GetTreeDatabase().RefreshPrototypes();
    Shader* diffuse = Load("shader Diffuse\nsubshader\npass\nvariant color.glsl\n");
    LogCapture log;
    m_Renderer = std::make_unique<TreeRenderer>(m_Data->GetTreeDatabase(), Vector3f(0, 0, 0));
    EXPECT_EQ(1, log.Count("Unable to find shaders used for the terrain engine. Please include "
                           "Nature/Terrain/BillboardTree shader in Graphics settings."));
    ASSERT_NE(nullptr, m_Renderer->GetBillboardMaterial());
    EXPECT_EQ(diffuse, m_Renderer->GetBillboardMaterial()->GetShader());
    EXPECT_EQ(61u, m_Renderer->GetBillboardMaterial()->GetHideFlags());
}

TEST_F(TreeRendererTest, ADatabaseWithoutAUsablePrototypeDrawsNothing)
{
    m_Data->GetTreeDatabase().GetTreePrototypes()[0].prefab = nullptr;
    AddTree(100, 105);
    LogCapture log;
    Build();
    EXPECT_TRUE(m_Renderer->IsEmpty());
    Look(Vector3f(100, 1, 100), 0);
    Frame();
    EXPECT_TRUE(MeshTrees().empty());
    EXPECT_EQ(nullptr, m_Renderer->GetRoot());
}
} // namespace

namespace
{
TEST_F(TreeRendererTest, MovingTheTerrainMovesItsTreesAndTheTerrainsProbesGoToTheFirstTrees)
{
    AddTree(100, 105);
    AddTree(300, 400);
    AddTree(500, 700);
    Build();
    Look(Vector3f(100, 1, 100), 0);
    Frame();
    ASSERT_EQ((std::vector<int32_t>{0}), MeshTrees());
    m_Renderer->SetPosition(Vector3f(10, 2, 0));
    EXPECT_FLOAT_EQ(10.0f + 100.0f, m_Renderer->GetInstanceRenderer(0)->GetTransformInfo().worldAABB.m_Center.x);
    EXPECT_FLOAT_EQ(10.0f + 500.5f, m_Renderer->GetRoot()->box.m_Max.x);
    Frame();
    dynamic_array<SceneNode> items(kMemTempAlloc);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    m_Renderer->AppendCullingItems(items, boxes);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_FLOAT_EQ(110.0f, boxes[0].m_Center.x);
    EXPECT_FLOAT_EQ(2.0f + 1.0f, boxes[0].m_Center.y);

    // Two probes reserved from index 7: the first two trees take them, the third interpolates.
    m_Renderer->SetLightProbeRange(7, 2);
    struct Case
    {
        int32_t instance, mode, index;
    } cases[] = {{0, 3, 7}, {1, 3, 8}, {2, 1, -1}};
    for (const Case& c : cases)
    {
        LegacyTreeInstanceRenderer& renderer = *m_Renderer->GetInstanceRenderer(c.instance);
        EXPECT_EQ(uint32_t(c.mode), renderer.GetLightProbeUsage()) << c.instance;
        EXPECT_EQ(c.index, renderer.GetLightProbeIndex()) << c.instance;
    }
    // No range: every tree interpolates.
    m_Renderer->SetLightProbeRange(-1, 0);
    EXPECT_EQ(1u, m_Renderer->GetInstanceRenderer(0)->GetLightProbeUsage());
    EXPECT_EQ(-1, m_Renderer->GetInstanceRenderer(0)->GetLightProbeIndex());
}
} // namespace

namespace
{
TEST_F(TreeRendererTest, AGroupOfMoreTreesThanSixteenBitIndicesHoldIsDrawnWhole)
{
    // 17,000 trees at one place are never split: one group of 68,000 vertices.
    for (int i = 0; i < 17000; ++i)
        AddTree(500, 700);
    Build();
    ASSERT_TRUE(m_Renderer->GetRoot()->IsLeaf());
    Look(Vector3f(500, 1, 100), 0);
    Frame(1200);
    ASSERT_EQ(1u, m_Renderer->GetBillboardLeaves().size());
    Mesh& mesh = *m_Renderer->GetBillboardLeaves()[0]->billboardMesh;
    EXPECT_EQ(68000u, mesh.GetVertexCount());
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetIndices(indices, 0);
    ASSERT_EQ(102000u, indices.size());
    EXPECT_EQ(67999u, *std::max_element(indices.begin(), indices.end()));
}
TEST_F(TreeRendererTest, LODGroupTreesGetOneRendererPerRendererOfTheirGroupInTheirOwnLODGroups)
{
    LODPine pine = AddLODPrototype();
    std::vector<MeshRenderer*>& parts = pine.parts;
    BillboardAsset* asset = pine.asset;
    Material* billboardMaterial = pine.billboardMaterial;
    AddTree(100, 100);              // 0: a mesh tree
    AddTree(200, 300, 2.0f, 0.5f);  // 1: LOD tree
    AddTree(400, 500, 0.0f, 1.0f);  // 2: LOD tree without width: hidden
    dynamic_array<TreeInstance>& trees = m_Data->GetTreeDatabase().GetTreeInstances();
    trees[1].index = trees[2].index = 1;
    Build();

    EXPECT_EQ(-1, m_Renderer->GetFirstLODRecord(0));
    EXPECT_NE(nullptr, m_Renderer->GetInstanceRenderer(0));
    EXPECT_EQ(0, m_Renderer->GetFirstLODRecord(1));
    EXPECT_EQ(3, m_Renderer->GetFirstLODRecord(2));
    const dynamic_array<TreeCullingRecord>& records = m_Renderer->GetLODRecords();
    ASSERT_EQ(6u, records.size());
    ASSERT_EQ(6u, m_Renderer->GetLODBoxes().size());
    for (size_t i : {2u, 5u})
    {
        const auto& billboard = *static_cast<BillboardTreeInstanceRenderer*>(records[i].renderer);
        EXPECT_EQ(uint32_t(TreeIntermediateRenderer::kKindBillboard), billboard.GetKind()) << i;
        EXPECT_EQ(0b100, records[i].lodMask) << i;
        EXPECT_EQ(asset, billboard.GetBillboard()) << i;
        EXPECT_EQ(billboardMaterial->GetInstanceID(), billboard.GetMaterial(0)) << i;
        EXPECT_EQ(1u + i / 3, records[i].flags & kSceneNodeLODGroupMask) << i;
    }
    const auto& billboard = *static_cast<BillboardTreeInstanceRenderer*>(records[2].renderer);
    EXPECT_EQ(2.0f, billboard.GetWidth());
    EXPECT_EQ(0.5f, billboard.GetHeight());
    const uint8_t masks[] = {0b11, 0b10, 0, 0b11, 0b10};
    for (size_t i : {0u, 1u, 3u, 4u})
    {
        const auto& renderer = *static_cast<LODTreeInstanceRenderer*>(records[i].renderer);
        EXPECT_EQ(uint32_t(TreeIntermediateRenderer::kKindLODMesh), renderer.GetKind()) << i;
        EXPECT_EQ(uint32_t(i % 3), renderer.GetRecordIndex()) << i;
        EXPECT_EQ(masks[i], records[i].lodMask) << i;
        // One group per instance, in the tree renderer's own manager.
        EXPECT_EQ(1u + i / 3, records[i].flags & kSceneNodeLODGroupMask) << i;
        EXPECT_EQ(i >= 3, (records[i].flags & TreeCullingRecord::kHidden) != 0) << i;
        EXPECT_EQ(parts[i % 3]->GetMaterial(0), renderer.GetMaterial(0)) << i;
        // Wind only where the first material asks for it.
        EXPECT_EQ(i % 3 == 0, renderer.HasNoWind()) << i;
        EXPECT_EQ(-1, renderer.GetWindRecord()) << i;
    }
    // Placed at the instance, the part 3 up scaled by the height scale; the box is the mesh's under that.
    const AABB& box = m_Renderer->GetLODBoxes()[0];
    EXPECT_FLOAT_EQ(200.0f, box.m_Center.x);
    EXPECT_FLOAT_EQ(300.0f, box.m_Center.z);
    EXPECT_FLOAT_EQ((3.0f + 1.0f) * 0.5f, box.m_Center.y);
    EXPECT_FLOAT_EQ(1.0f, box.m_Extent.x);
    EXPECT_FLOAT_EQ(0.5f, box.m_Extent.y);
    const LODGroupManager& lodGroups = *m_Renderer->GetLODGroupManager();
    ASSERT_EQ(3u, lodGroups.GetRecordCount());
    // The group's size times the larger of the width and height scales.
    EXPECT_FLOAT_EQ(8.0f, lodGroups.GetRecord(1).worldSize);
    EXPECT_EQ(Vector3f(200, 0, 300), lodGroups.GetRecord(1).worldReferencePoint);

    // The culling items: the mesh tree near the camera, then every LOD renderer with its group and levels in
    // the tree renderer's own selection; the hidden tree's are skipped.
    Look(Vector3f(100, 1, 90), 0);
    Frame();
    dynamic_array<SceneNode> items(kMemTempAlloc);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    m_Renderer->AppendCullingItems(items, boxes);
    ASSERT_EQ(7u, items.size());
    ASSERT_EQ(7u, boxes.size());
    EXPECT_EQ(m_Renderer->GetInstanceRenderer(0), items[0].renderer);
    for (size_t i = 0; i < 6; ++i)
    {
        const SceneNode& node = items[i + 1];
        EXPECT_EQ(records[i].renderer, node.renderer) << i;
        EXPECT_EQ(lodGroups.GetManagerIndex(), node.lodDataIndex) << i;
        EXPECT_EQ(records[i].lodMask, node.lodMask) << i;
        EXPECT_EQ(1u + i / 3, node.GetLODGroupIndex()) << i;
        EXPECT_EQ(i >= 3, node.IsPendingRemoval()) << i;
    }
    EXPECT_NE(0u, lodGroups.GetManagerIndex());

    // Moving the terrain moves the renderers, their boxes and their groups.
    const Vector3f billboardAt = m_Renderer->GetLODBoxes()[2].m_Center;
    m_Renderer->SetPosition(Vector3f(10, 0, 0));
    EXPECT_FLOAT_EQ(210.0f, m_Renderer->GetLODBoxes()[0].m_Center.x);
    EXPECT_FLOAT_EQ((3.0f + 1.0f) * 0.5f, m_Renderer->GetLODBoxes()[0].m_Center.y);
    EXPECT_FLOAT_EQ(210.0f, records[0].renderer->GetTransformInfo().worldAABB.m_Center.x);
    EXPECT_FLOAT_EQ(billboardAt.x + 10.0f, m_Renderer->GetLODBoxes()[2].m_Center.x);
    EXPECT_EQ(Vector3f(210, 0, 300), lodGroups.GetRecord(1).worldReferencePoint);
    EXPECT_FLOAT_EQ(8.0f, lodGroups.GetRecord(1).worldSize);

    // A rebuild makes them again, with no group left over.
    m_Renderer->RebuildTrees();
    Look(Vector3f(200, 1, 250), 0);
    Frame();
    EXPECT_EQ(6u, m_Renderer->GetLODRecords().size());
    EXPECT_EQ(3u, m_Renderer->GetLODGroupManager()->GetRecordCount());
}
TEST_F(TreeRendererTest, LODTreesSwayByOneWindRecordAndDrawWithoutWindWhereTheirMaterialHasNoWindQuality)
{
    SpeedTreeWindAsset* wind = CreateObjectFromCode<SpeedTreeWindAsset>();
    m_Objects.push_back(wind);
    AddLODPrototype(wind);
    AddTree(200, 300);
    AddTree(400, 500);
    dynamic_array<TreeInstance>& trees = m_Data->GetTreeDatabase().GetTreeInstances();
    trees[0].index = trees[1].index = 1;
    Build();

    // One record per instance, with both sheets: the group has mesh levels and a billboard level.
    const dynamic_array<TreeWindRecord>& winds = m_Renderer->GetWindRecords();
    ASSERT_EQ(2u, winds.size());
    EXPECT_EQ(wind, winds[0].asset);
    EXPECT_NE(nullptr, winds[0].meshSheet);
    EXPECT_NE(nullptr, winds[0].billboardSheet);
    EXPECT_FLOAT_EQ(300.0f, winds[0].box.m_Center.z);
    const dynamic_array<TreeCullingRecord>& records = m_Renderer->GetLODRecords();
    ASSERT_EQ(6u, records.size());
    auto& plain = *static_cast<LODTreeInstanceRenderer*>(records[0].renderer);
    auto& windy = *static_cast<LODTreeInstanceRenderer*>(records[1].renderer);
    auto& billboard = *static_cast<BillboardTreeInstanceRenderer*>(records[2].renderer);
    EXPECT_EQ(0, windy.GetWindRecord());
    EXPECT_EQ(1, static_cast<LODTreeInstanceRenderer*>(records[4].renderer)->GetWindRecord());

    // Only a running player refreshes the visible renderers among the culling items, each once a frame.
    dynamic_array<SceneNode> frame(kMemTempAlloc);
    dynamic_array<AABB> frameBoxes(kMemTempAlloc);
    m_Renderer->AppendCullingItems(frame, frameBoxes);
    ASSERT_EQ(6u, frame.size());
    dynamic_array<uint8_t> done(kMemTempAlloc);
    done.resize_initialized(2, 1);
    const int32_t visible[] = {0, 1, 2, 1};
    const bool playing = IsWorldPlaying();
    SetIsWorldPlaying(false);
    TreeRenderer::UpdateVisibleRenderers(frame.data(), frame.size(), visible, 4, done);
    EXPECT_EQ(0, winds[0].flags);
    SetIsWorldPlaying(true);
    // Flags of another camera's items (another count) start clear.
    TreeRenderer::UpdateVisibleRenderers(frame.data(), frame.size(), visible, 4, done);
    SetIsWorldPlaying(playing);
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 0, 0, 0}), std::vector<uint8_t>(done.begin(), done.end()));
    // Without "_WindQuality" on the first material: no wind sheet, and the record is not even asked.
    EXPECT_EQ(nullptr, plain.GetCustomProperties());
    EXPECT_EQ(winds[0].meshSheet, windy.GetCustomProperties());
    EXPECT_TRUE(billboard.HasNoWind());
    EXPECT_EQ(nullptr, billboard.GetCustomProperties());
    EXPECT_EQ(TreeWindRecord::kUpdated, winds[0].flags & TreeWindRecord::kUpdated);
    // The other instance's record was not asked for this frame.
    EXPECT_EQ(0, winds[1].flags);

    // The end of the frame's culling items: the next frame remembers this one's flags.
    dynamic_array<SceneNode> items(kMemTempAlloc);
    dynamic_array<AABB> boxes(kMemTempAlloc);
    m_Renderer->AppendCullingItems(items, boxes);
    EXPECT_EQ(TreeWindRecord::kUpdated, winds[0].previousFlags & TreeWindRecord::kUpdated);
    EXPECT_EQ(0, winds[0].flags);
    bool valid = true;
    float time = 1.0f;
    EXPECT_EQ(nullptr, m_Renderer->GetWindSheet(-1, false, valid, time));
    EXPECT_FALSE(valid);
    EXPECT_EQ(winds[1].billboardSheet, m_Renderer->GetWindSheet(1, true, valid, time));
    // The wind's box moves with the terrain.
    m_Renderer->SetPosition(Vector3f(0, 0, 5));
    EXPECT_FLOAT_EQ(305.0f, winds[0].box.m_Center.z);
}

TEST_F(TreeRendererTest, AMeshOfABillboardLastLevelTakesItsOwnSheetToTheDrawOnlyWhileItHasWind)
{
    SpeedTreeWindAsset* wind = CreateObjectFromCode<SpeedTreeWindAsset>();
    m_Objects.push_back(wind);
    for (auto& row : wind->GetWind().m_Params.m_Oscillation)
        for (float& speed : row)
            speed = 1.0f;
    LODPine pine = AddLODPrototype(wind);
    AddTree(200, 300);
    m_Data->GetTreeDatabase().GetTreeInstances()[0].index = 1;
    Build();
    ASSERT_EQ(1u, m_Renderer->GetWindRecords().size());
    const TreeWindRecord& record = m_Renderer->GetWindRecords()[0];
    // The wind-asking renderer as the mesh of a last level drawn as a billboard.
    MeshRenderer& source = *pine.parts[1];
    LODTreeInstanceRenderer renderer(*m_Renderer, 0, 1, source, Matrix4x4f::identity, 0, true);
    renderer.SetMesh(source.GetGameObject().QueryComponent<MeshFilter>()->GetSharedMesh());
    ShaderPropertySheet* own = renderer.GetOwnProperties();
    ASSERT_NE(nullptr, own);

    RenderNodeQueue queue(kMemTempAlloc);
    PageAllocatorBlock block(queue.GetPageAllocator());
    auto addNode = [&]
    {
        RenderNodePrepareInfo info{0.0f, queue.AppendNodes(1), &block, nullptr};
        return renderer.AddAsRenderNode(queue, info);
    };
    // Without wind yet: the standard mesh node, the own sheet left behind.
    const uint32_t still = addNode();
    ASSERT_NE(kRenderNodeNone, still);
    EXPECT_EQ(&DrawUtil::DrawMeshNodeCallback, queue.GetNode(still).draw);
    EXPECT_EQ(1, own->GetRefCount());

    const bool playing = IsWorldPlaying();
    SetIsWorldPlaying(true);
    renderer.RefreshWind();
    SetIsWorldPlaying(playing);
    ASSERT_TRUE(renderer.IsWindValid());
    EXPECT_EQ(record.billboardSheet, renderer.GetCustomProperties());
    const int32_t time = own->FindPropertyIndex(GetPropertyID("_GlobalWindTime"), kShaderPropFloat);
    ASSERT_GE(time, 0);
    EXPECT_FLOAT_EQ(record.state.times[0], own->GetFloat(time));
    // With wind the node holds the own sheet until the queue lets it go.
    const uint32_t windy = addNode();
    ASSERT_NE(kRenderNodeNone, windy);
    EXPECT_NE(&DrawUtil::DrawMeshNodeCallback, queue.GetNode(windy).draw);
    EXPECT_NE(nullptr, queue.GetNode(windy).perTypeData);
    EXPECT_EQ(2, own->GetRefCount());
    queue.Clear(false);
    EXPECT_EQ(1, own->GetRefCount());
}

TEST_F(TreeRendererTest, MeshesBillboardsAndWindAssetsChangedUnderALODPrototypeReachItsTrees)
{
    LODPine pine = AddLODPrototype();
    AddTree(200, 300);
    m_Data->GetTreeDatabase().GetTreeInstances()[0].index = 1;
    Build();
    Look(Vector3f(200, 1, 250), 0);
    Frame();
    const dynamic_array<TreeCullingRecord>& records = m_Renderer->GetLODRecords();
    ASSERT_EQ(3u, records.size());
    const uint32_t managerBefore = m_Renderer->GetLODGroupManager()->GetManagerIndex();
    EXPECT_TRUE(m_Renderer->GetWindRecords().empty());

    // A taller mesh under the first renderer, another billboard asset under the billboard renderer.
    Mesh* tall = CreateObjectFromCode<Mesh>();
    m_Objects.push_back(tall);
    const Vector3f corners[2] = {Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 4, 0.5f)};
    tall->SetVertices(corners, 2);
    tall->RecalculateBounds();
    pine.parts[0]->GetGameObject().QueryComponent<MeshFilter>()->SetSharedMesh(tall);
    BillboardAsset* other = CreateObjectFromCode<BillboardAsset>();
    m_Objects.push_back(other);
    other->SetMaterial(pine.billboardMaterial);
    pine.billboard->SetBillboard(other);
    const float heightBefore = m_Renderer->GetLODBoxes()[0].m_Extent.y;
    Frame();
    ASSERT_EQ(3u, records.size());
    auto& first = *static_cast<LODTreeInstanceRenderer*>(records[0].renderer);
    auto& second = *static_cast<LODTreeInstanceRenderer*>(records[1].renderer);
    auto& billboard = *static_cast<BillboardTreeInstanceRenderer*>(records[2].renderer);
    EXPECT_EQ(tall, first.GetMesh());
    EXPECT_NE(tall, second.GetMesh());
    EXPECT_EQ(other, billboard.GetBillboard());
    EXPECT_GT(m_Renderer->GetLODBoxes()[0].m_Extent.y, heightBefore);
    EXPECT_EQ(first.GetTransformInfo().worldAABB.m_Extent.y, m_Renderer->GetLODBoxes()[0].m_Extent.y);
    // Nothing was made again: the same group manager.
    EXPECT_EQ(managerBefore, m_Renderer->GetLODGroupManager()->GetManagerIndex());

    // A wind asset where there was none: the trees are made again, with a wind record.
    SpeedTreeWindAsset* wind = CreateObjectFromCode<SpeedTreeWindAsset>();
    m_Objects.push_back(wind);
    AddComponent<Tree>(pine.parts[1]->GetGameObject()).SetWindAsset(wind);
    Frame();
    ASSERT_EQ(1u, m_Renderer->GetWindRecords().size());
    EXPECT_EQ(wind, m_Renderer->GetWindRecords()[0].asset);
    EXPECT_EQ(0, static_cast<LODTreeInstanceRenderer*>(m_Renderer->GetLODRecords()[1].renderer)->GetWindRecord());
    // Another asset in its place: the record follows without a rebuild.
    const TreeIntermediateRenderer* kept = m_Renderer->GetLODRecords()[0].renderer;
    SpeedTreeWindAsset* gust = CreateObjectFromCode<SpeedTreeWindAsset>();
    m_Objects.push_back(gust);
    pine.parts[1]->GetGameObject().QueryComponent<Tree>()->SetWindAsset(gust);
    Frame();
    EXPECT_EQ(kept, m_Renderer->GetLODRecords()[0].renderer);
    ASSERT_EQ(1u, m_Renderer->GetWindRecords().size());
    EXPECT_EQ(gust, m_Renderer->GetWindRecords()[0].asset);
}
} // namespace
