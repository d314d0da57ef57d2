// Terrain trees on Mesa, through a camera's own culling and drawing: a near tree draws its mesh with its
// trunk and crown colours, a tree within the cross-fade still draws its mesh, and a far tree its billboard,
// whose picture of the same two colours comes from the imposter atlas. LOD-group trees draw the level the
// camera selects for their size, their billboard last.

#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Billboard/Tests/BillboardTestSupport.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Transform/Transform.h"

#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
const shaderdraw::Pixel kTreeBackground = {0, 0, 255, 255};
const shaderdraw::Pixel kTrunk = {120, 60, 20, 255};
const shaderdraw::Pixel kCrown = {30, 200, 40, 255};

struct Probe
{
    int column, row;
    shaderdraw::Pixel expected;
    const char* what;
};

template <size_t N> void ExpectProbes(const std::vector<shaderdraw::Pixel>& pixels, const Probe (&probes)[N])
{
    for (const Probe& p : probes)
    {
        const shaderdraw::Pixel& got = pixels[size_t(p.row * 64 + p.column)];
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(int(p.expected[size_t(channel)]), int(got[size_t(channel)]), 3)
                << p.what << " at " << p.column << ", " << p.row;
    }
}

class TreeRendererGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Time->Update();
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        // Dependencies go first: a stored shader refers to them.
        for (const char* file : {"Nature-SoftOcclusionBarkRendertex.shader", "TreeBillboard.shader",
                                 "Nature-SoftOcclusionBark.shader"})
        {
            Shader* shader = LoadPlayerDataShader(file);
            m_Mapper->AddShader(*shader);
            if (const core::string* name = shader->GetShaderImpl()->FindDependency("BillboardShader"))
                if (Shader* target = m_Mapper->FindShader(name->c_str()))
                    shader->GetDependencies().push_back(PPtr<Shader>(target));
        }
        m_Bark = m_Mapper->FindShader("Nature/Tree Soft Occlusion Bark");
        ASSERT_NE(nullptr, m_Bark);

        // 128 x 128 units of flat ground, drawn without its patches.
        m_Data = TerrainData::CreateFromCode();
        m_Data->GetHeightmap().SetScale(Vector3f(4, 10, 4));
        MakeTreePrefab();
    }
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        if (IntermediateRendererManager* lists = GetIntermediateRendererManagerPtr())
            lists->ClearAll();
        for (GameObject* go : m_Trees)
            DestroyGameObject(*go);
        m_Trees.clear();
        DestroyObjectHighLevel(m_Data);
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DestroyObjectHighLevel(m_Mapper);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DestroyObjectHighLevel(m_Time);
        RenderLoopGLESTest::TearDown();
    }
    // A unit-wide tree standing on its origin: trunk below 0.4, crown above, one material each.
    void MakeTreePrefab()
    {
        Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
        const Vector3f corners[8] = {{-0.5f, 0, 0}, {0.5f, 0, 0},    {0.5f, 0.4f, 0}, {-0.5f, 0.4f, 0},
                                     {-0.5f, 0.4f, 0}, {0.5f, 0.4f, 0}, {0.5f, 1, 0},    {-0.5f, 1, 0}};
        const uint32_t trunk[6] = {0, 2, 1, 0, 3, 2};
        const uint32_t crown[6] = {4, 6, 5, 4, 7, 6};
        mesh->SetVertices(corners, 8);
        mesh->SetSubMeshCount(2, false);
        EXPECT_TRUE(mesh->SetIndices(trunk, 6, 0, kPrimitiveTriangles));
        EXPECT_TRUE(mesh->SetIndices(crown, 6, 1, kPrimitiveTriangles));
        mesh->RecalculateBounds();
        m_Mesh = mesh;
        GameObject& prefab = NewGameObject("Birch", false);
        m_Trees.push_back(&prefab);
        AddComponent<MeshFilter>(prefab).SetSharedMesh(mesh);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(prefab);
        renderer.SetMaterialCount(2);
        const ColorRGBA32 colors[2] = {ColorRGBA32(kTrunk[0], kTrunk[1], kTrunk[2], 255),
                                       ColorRGBA32(kCrown[0], kCrown[1], kCrown[2], 255)};
        for (int i = 0; i < 2; ++i)
        {
            Material* material = Material::CreateMaterial(m_Bark, 0);
            m_Objects.insert(m_Objects.begin(), material);
            material->SetColor(GetPropertyID("_Color"), ColorRGBAf(colors[i].r / 255.0f, colors[i].g / 255.0f, colors[i].b / 255.0f, 1.0f));
            renderer.SetMaterial(material->GetInstanceID(), i);
        }
        TreePrototype prototype;
        prototype.prefab = &prefab;
        m_Data->GetTreeDatabase().GetTreePrototypes().push_back(prototype);
    }
    // Prototype 1: a LOD group of size 1 whose first level is the tree's mesh renderer (seen at a tenth of the
    // screen's height and more) and whose last one a billboard standing on the ground.
    void MakeLODTreePrefab()
    {
        GameObject& prefab = NewGameObject("Pine", false);
        m_Trees.push_back(&prefab);
        GameObject& body = NewGameObject("Body", false);
        body.GetTransformPtr()->SetParent(prefab.GetTransformPtr());
        AddComponent<MeshFilter>(body).SetSharedMesh(m_Mesh);
        MeshRenderer& mesh = AddComponent<MeshRenderer>(body);
        // LOD trees take no legacy tree properties: their shader is a wind tree's, still while not playing.
        Shader* shader = LoadPlayerDataShader("SpeedTreeSampleWind.shader");
        mesh.SetMaterialCount(2);
        const Pixel* colors[2] = {&kTrunk, &kCrown};
        for (int i = 0; i < 2; ++i)
        {
            Material* material = Material::CreateMaterial(shader, 0);
            m_Objects.insert(m_Objects.begin(), material);
            const Pixel& c = *colors[i];
            material->SetColor(GetPropertyID("_Color"), ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f));
            mesh.SetMaterial(material->GetInstanceID(), i);
        }
        GameObject& flat = NewGameObject("Flat", false);
        flat.GetTransformPtr()->SetParent(prefab.GetTransformPtr());
        BillboardAsset& asset = billboardtest::MakeAtlasAsset(LoadPlayerDataShader("Billboard.shader"), m_Objects);
        asset.GetWritableData().bottom = 0.0f;
        BillboardRenderer& billboard = AddComponent<BillboardRenderer>(flat);
        billboard.SetBillboard(&asset);
        LODGroup& group = AddComponent<LODGroup>(prefab);
        std::vector<LOD> lods(2);
        lods[0].screenRelativeHeight = 0.1f;
        lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(&mesh)});
        lods[1].screenRelativeHeight = 0.01f;
        lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(&billboard)});
        group.SetLODs(lods);
        group.SetSize(1.0f);
        TreePrototype prototype;
        prototype.prefab = &prefab;
        m_Data->GetTreeDatabase().GetTreePrototypes().push_back(prototype);
    }
    // Of the prototype, 6 wide and 8 high unless smaller, at world (x, z) on the ground.
    void AddTree(float x, float z, int32_t prototype = 0, float width = 6.0f, float height = 8.0f)
    {
        TreeInstance tree;
        tree.position = Vector3f(x / 128.0f, 0.0f, z / 128.0f);
        tree.index = prototype;
        tree.widthScale = width;
        tree.heightScale = height;
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        m_Data->GetTreeDatabase().GetTreeInstances().push_back(tree);
    }
    Terrain& MakeTerrain()
    {
        m_Data->GetTreeDatabase().RefreshPrototypes();
        GameObject& go = NewGameObject("Terrain");
        m_Trees.push_back(&go);
        Terrain& terrain = AddComponent<Terrain>(go);
        terrain.SetMaterialType(Terrain::kMaterialCustom);
        terrain.SetTerrainData(PPtr<TerrainData>(m_Data));
        terrain.renderFlags = Terrain::kRenderTrees;
        terrain.m_TreeDistance = 500.0f;
        terrain.m_TreeBillboardDistance = 60.0f;
        terrain.m_TreeCrossFadeLength = 10.0f;
        return terrain;
    }

    // Orthographic from the front: x 48..80 and y -8..24 over 64 pixels, half a unit each.
    Camera& MakeFrontCamera()
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(64, 8, -50));
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(16.0f);
        camera.SetFar(1000.0f);
        return camera;
    }

    TimeManager* m_Time = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Bark = nullptr;
    TerrainData* m_Data = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<GameObject*> m_Trees;
};

TEST_F(TreeRendererGLESTest, NearTreesDrawTheirMeshAndFarOnesTheirBillboardOfTheSameColours)
{
    AddTree(52, 0);  // 51 away: a whole mesh, x 49..55
    AddTree(64, 17); // 67 away: within the cross-fade, x 61..67
    AddTree(74, 80); // 130 away: a billboard, x about 71..77
    Terrain& terrain = MakeTerrain();
    Camera& camera = MakeFrontCamera();
    const std::vector<Pixel> pixels = Render(camera);

    Terrain::RendererSet* set = terrain.FindRenderers(camera.GetInstanceID());
    ASSERT_NE(nullptr, set);
    ASSERT_NE(nullptr, set->trees);
    EXPECT_EQ((std::vector<int32_t>{0, 1}),
              std::vector<int32_t>(set->trees->GetMeshTrees().begin(), set->trees->GetMeshTrees().end()));
    ASSERT_EQ(1u, set->trees->GetNearBillboards().size());

    // Trunk rows 16..22, crown rows 23..31 (the tree stands on y = 0 at row 16).
    const Probe probes[] = {
        {8, 18, kTrunk, "near trunk"},  {8, 29, kCrown, "near crown"},    {32, 18, kTrunk, "mid trunk"},
        {32, 29, kCrown, "mid crown"},  {52, 18, kTrunk, "far trunk"},    {52, 29, kCrown, "far crown"},
        {8, 35, kTreeBackground, "above"},  {20, 24, kTreeBackground, "between"}, {44, 24, kTreeBackground, "between"},
        {62, 24, kTreeBackground, "right"},
    };
    ExpectProbes(pixels, probes);
}

// Billboards are written by geometry jobs.
class LODTreeGLESTest : public TreeRendererGLESTest
{
protected:
    void SetUp() override
    {
        TreeRendererGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>(2);
        ResolveStaticMeshVertexFormats();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
            m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
        RecycleStandaloneDynamicBuffers();
        m_Jobs.reset();
        TreeRendererGLESTest::TearDown();
    }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
};

TEST_F(LODTreeGLESTest, LODTreesDrawTheLevelTheCameraSelectsForTheirSizeAndTheirBillboardLast)
{
    MakeLODTreePrefab();
    // The tree renderer's groups take the global LOD bias, which the current quality level sets.
    LODGroupManager* global = GetLODGroupManagerPtr();
    ASSERT_NE(nullptr, global);
    const float bias = global->GetLODBias();
    global->SetLODBias(1.0f);
    // Orthographic over 32 units, the groups' sizes pick the levels: 8 units tall (a quarter of the view) is the
    // mesh level, 2 units (1/16) the billboard.
    AddTree(56, 0, 1);             // x 53..59, y 0..8
    AddTree(72, 0, 1, 1.5f, 2.0f); // x 71.25..72.75, y 0..2
    Terrain& terrain = MakeTerrain();
    Camera& camera = MakeFrontCamera();
    const std::vector<Pixel> pixels = Render(camera);
    global->SetLODBias(bias);

    Terrain::RendererSet* set = terrain.FindRenderers(camera.GetInstanceID());
    ASSERT_NE(nullptr, set);
    ASSERT_NE(nullptr, set->trees);
    ASSERT_EQ(4u, set->trees->GetLODRecords().size());
    EXPECT_TRUE(set->trees->GetMeshTrees().empty());
    // Seen from the front the billboard shows its fourth image.
    const Pixel& image = billboardtest::kImages[3];
    const Probe probes[] = {
        {16, 18, kTrunk, "large tree's trunk"},         {16, 29, kCrown, "large tree's crown"},
        {48, 17, image, "small tree's billboard, low"}, {48, 19, image, "small tree's billboard, high"},
        {48, 22, kTreeBackground, "above the small tree"},  {32, 18, kTreeBackground, "between"},
        {16, 34, kTreeBackground, "above the large tree"},
    };
    ExpectProbes(pixels, probes);
}
} // namespace
