// The detail renderer: the window of patches around the camera, records made once or per window, the
// per-mode shader values, the fallback of missing detail shaders.

#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
// Checks the detail renderer through its patch records, the meshes it queues for a camera and the
// materials it picks, without reading pixels. A typical test loads shaders, lays out a Grid, calls
// Build, aims the camera with Look and runs a Frame, in that order, because the renderer picks its
// materials when it is built. Meshes and Drawn then show what that frame left behind: the first
// the records that are kept, the second only what was queued for drawing. Mesh instance IDs tell a
// kept patch from one that was made again.
const char kFallback[] =
    "Detail rendering shaders not found for the active render pipeline, falling back to default shader.";

TEST(DetailRendererWindow, ClampsToTheGridAroundTheCamera)
{
    struct Case
    {
        Vector3f camera;
        float distance;
        DetailPatchWindow expected;
    };
    // 16 patches over 64 units: 4 units a patch, a distance of 10 reaching 4 patches.
    const Case cases[] = {
        {Vector3f(32, 0, 32), 10, {4, 12, 4, 12}},
        {Vector3f(-1000, 0, -1000), 10, {0, 0, 0, 0}},
        {Vector3f(5000, 0, 5000), 10, {15, 15, 15, 15}},
        {Vector3f(-1000, 0, 33), 10, {0, 0, 4, 12}},
        {Vector3f(1, 0, 62), 3, {0, 2, 14, 15}},
    };
    for (const Case& c : cases)
    {
        const DetailPatchWindow w = DetailRenderer::ComputeWindow(c.camera, Vector3f(64, 10, 64), 16, c.distance);
        EXPECT_EQ(c.expected.minX, w.minX) << c.camera.x << "," << c.camera.z;
        EXPECT_EQ(c.expected.maxX, w.maxX) << c.camera.x << "," << c.camera.z;
        EXPECT_EQ(c.expected.minZ, w.minZ) << c.camera.x << "," << c.camera.z;
        EXPECT_EQ(c.expected.maxZ, w.maxZ) << c.camera.x << "," << c.camera.z;
    }
}

class DetailRendererTest : public materialtest::MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        // The pass context is global and may already exist. It is created here only when there is
        // none, and the flag makes TearDown destroy only the one made here.
        m_OwnContext = GetGlobalPassContextPtr() == nullptr;
        if (m_OwnContext)
            CreateGlobalPassContext();
        m_Jobs = std::make_unique<GlobalJobQueueScope>(2);
        m_Data = TerrainData::CreateFromCode();
        // 33 samples a side: 64 x 64 units.
        m_Data->GetHeightmap().SetScale(Vector3f(2, 10, 2));
        GameObject& cameraObject = NewGameObject("Camera");
        m_GameObjects.push_back(&cameraObject);
        m_Camera = &AddComponent<Camera>(cameraObject);
        // The far plane lies well beyond the highest viewpoint used, 120 units, so the detail
        // distance is what limits the drawing.
        m_Camera->SetFar(500.0f);
    }
    void TearDown() override
    {
        // The renderer refers to the terrain data, so it goes before the data is destroyed.
        m_Renderer.reset();
        // The camera's list is looked up by the camera's instance ID, so it is removed before the
        // loop below destroys the camera.
        if (IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr())
            manager->RemoveList(m_Camera->GetInstanceID());
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        DestroyObjectHighLevel(m_Data);
        m_Jobs.reset();
        if (m_OwnContext)
            DestroyGlobalPassContext();
        MaterialTest::TearDown();
    }

    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }
    // Gives each of the three modes its own shader. It has to run before Build. A test that leaves
    // it out gets the fallback path.
    void LoadDetailShaders()
    {
        const char* names[3] = {"Test/DetailBillboard", "Test/DetailLit", "Test/DetailGrass"};
        for (int32_t mode = 0; mode < 3; ++mode)
            Details().SetDetailShader(mode, Load(std::string("shader ") + names[mode] +
                                                 "\nproperty _MainTex texture white\nproperty _Cutoff range 0.5\n"
                                                 "subshader\npass\nvariant color.glsl\n"));
    }
    // Every patch of a count x count grid gets one layer per prototype, two objects a cell.
    void Grid(int32_t count, const std::vector<int32_t>& modes)
    {
        // With 2 cells a side a patch has 4 cells, so each layer holds 4 counts of 2, 8 objects in
        // all.
        Details().SetPatchLayout(count, 2);
        for (int32_t mode : modes)
        {
            DetailPrototype prototype;
            prototype.prototypeTexture = NewTexture();
            prototype.renderMode = mode;
            Details().GetDetailPrototypes().push_back(prototype);
        }
        Details().GetPatches().resize_initialized(size_t(count * count));
        for (DetailPatch& patch : Details().GetPatches())
            for (size_t layer = 0; layer < modes.size(); ++layer)
            {
                // A layer's index is its prototype's position in modes, not the mode itself. This
                // holds because Grid starts from an empty prototype list, so call it once per
                // test.
                patch.layerIndices.push_back(uint8_t(layer));
                for (int cell = 0; cell < 4; ++cell)
                    patch.numberOfObjects.push_back(2);
            }
        // The refresh comes last, when the prototypes and patches are complete.
        Details().RefreshPrototypesNow();
    }
    // Calling it again replaces the renderer and starts over with no records. The new one is built
    // before the old one is freed.
    void Build() { m_Renderer = std::make_unique<DetailRenderer>(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0)); }
    // Looking down onto the terrain from above the point.
    void Look(const Vector3f& position)
    {
        Transform& transform = *m_Camera->GetGameObject().GetTransformPtr();
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(Vector3f(float(M_PI) / 2.0f, 0, 0)));
    }
    // Empties the renderer lists first, so that Drawn returns this frame's meshes only. The
    // renderer's own patch records are not touched by that.
    void Frame(bool collect, float distance)
    {
        if (IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr())
            manager->ClearAll();
        m_Renderer->RenderDetails(*m_Camera, 0, collect, distance, 1.0f);
    }
    // Copies the records as key to mesh ID, with kInstanceIDNone for a record without a mesh. The
    // copy can still be compared after later frames have replaced the meshes.
    std::map<int32_t, InstanceID> Meshes(int32_t mode)
    {
        std::map<int32_t, InstanceID> meshes;
        for (const auto& [key, record] : m_Renderer->GetPatches(mode))
            meshes[key] = record.rendererMesh ? record.rendererMesh->GetInstanceID() : kInstanceIDNone;
        return meshes;
    }
    std::vector<MeshIntermediateRenderer*> Drawn()
    {
        std::vector<MeshIntermediateRenderer*> drawn;
        IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr();
        const IntermediateRenderers* list = manager ? manager->FindList(m_Camera->GetInstanceID()) : nullptr;
        // No manager or no list for the camera means nothing was drawn, and the result is empty.
        // The cast relies on details being the only thing these tests queue.
        for (size_t i = 0; list != nullptr && i < list->GetCount(); ++i)
            drawn.push_back(static_cast<MeshIntermediateRenderer*>(list->GetNodes()[i].renderer));
        return drawn;
    }

    // True when this fixture created the global pass context and so must destroy it.
    bool m_OwnContext = false;
    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    TerrainData* m_Data = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::unique_ptr<DetailRenderer> m_Renderer;
};

TEST_F(DetailRendererTest, CollectClearMakesEveryPatchInTheFirstFrameAndNothingLater)
{
    LoadDetailShaders();
    Grid(16, {kDetailBillboard});
    Build();
    Look(Vector3f(32, 40, 32));
    Frame(false, 10);
    const std::map<int32_t, InstanceID> first = Meshes(kDetailBillboard);
    // All 256 patches of the 16 x 16 grid are there, although a distance of 10 reaches only
    // columns and rows 4 to 12, 81 patches.
    ASSERT_EQ(256u, first.size());
    for (const auto& [key, mesh] : first)
        EXPECT_NE(kInstanceIDNone, mesh) << key;
    Look(Vector3f(2, 40, 2));
    Frame(false, 10);
    // Equal maps mean that moving the camera neither added nor dropped a record nor made a mesh
    // again.
    EXPECT_EQ(first, Meshes(kDetailBillboard));
}

TEST_F(DetailRendererTest, CollectSetRegeneratesPatchesThatLeftTheWindowAndCameBack)
{
    LoadDetailShaders();
    Grid(16, {kDetailBillboard});
    Build();
    Look(Vector3f(2, 5, 2));
    Frame(true, 5);
    const std::map<int32_t, InstanceID> near = Meshes(kDetailBillboard);
    // Reach 3 around patch (1, 1): columns and rows 0 to 4.
    ASSERT_EQ(25u, near.size());
    ASSERT_EQ(1u, near.count(0));
    // Seen from the opposite corner, patch 0 is outside the window and its record must go.
    Look(Vector3f(62, 5, 62));
    Frame(true, 5);
    EXPECT_EQ(0u, Meshes(kDetailBillboard).count(0));
    Look(Vector3f(2, 5, 2));
    Frame(true, 5);
    const std::map<int32_t, InstanceID> back = Meshes(kDetailBillboard);
    ASSERT_EQ(1u, back.count(0));
    // The same key with another mesh ID shows that the patch was made again, not kept aside.
    EXPECT_NE(near.at(0), back.at(0));
}

TEST_F(DetailRendererTest, VisiblePatchesAreDrawnWithTheirModesWaving)
{
    LoadDetailShaders();
    // The lit grass quad has no normals: reported, not printed.
    LogCapture log;
    Grid(4, {kDetailBillboard, kDetailMeshLit, kDetailMeshGrass});
    Build();
    Look(Vector3f(32, 120, 32));
    // From a height of 120, the farthest ground corner is about 128 units away, so a distance of
    // 200 excludes none of the patches.
    Frame(true, 200);
    const std::vector<MeshIntermediateRenderer*> drawn = Drawn();
    ASSERT_FALSE(drawn.empty());
    const float amount = Details().GetWavingGrassAmount() * 6.0f;
    std::map<int32_t, int> perMode;
    for (MeshIntermediateRenderer* renderer : drawn)
    {
        // A queued renderer does not carry its mode, so the mode is found through the record that
        // owns the same mesh. It stays -1, and the check fails, if no record has that mesh.
        int32_t mode = -1;
        for (int32_t m = 0; m < 3; ++m)
            for (const auto& entry : m_Renderer->GetPatches(m))
                if (entry.second.rendererMesh == renderer->GetMesh())
                    mode = m;
        ASSERT_GE(mode, 0);
        ++perMode[mode];
        ShaderPropertySheet& sheet = *renderer->GetCustomProperties();
        float wave[4];
        const int32_t index = sheet.FindPropertyIndex(materialtest::ID("_WaveAndDistance"), kShaderPropVector);
        ASSERT_GE(index, 0);
        sheet.GetVector(index, wave);
        // The third component is the wave amount: the grass amount times 6 for billboards and
        // grass meshes, and 0 for lit meshes, which stand still. The fourth is the squared detail
        // distance, 200 * 200 = 40000.
        EXPECT_FLOAT_EQ(mode == kDetailMeshLit ? 0.0f : amount, wave[2]) << mode;
        EXPECT_FLOAT_EQ(200.0f * 200.0f, wave[3]);
        EXPECT_EQ(m_Renderer->GetMaterial(mode)->GetInstanceID(), renderer->GetMaterial(0)) << mode;
    }
    // All 16 patches of each mode are in view.
    EXPECT_EQ(16, perMode[kDetailBillboard]);
    EXPECT_EQ(16, perMode[kDetailMeshLit]);
    EXPECT_EQ(16, perMode[kDetailMeshGrass]);
}

// The distance is measured to the patch's bounds: a camera exactly at it still draws the patch.
TEST_F(DetailRendererTest, APatchExactlyAtTheDetailDistanceIsDrawnAndOneJustBeyondIsNot)
{
    LoadDetailShaders();
    Grid(1, {kDetailBillboard});
    Build();
    Look(Vector3f(32, 40, 32));
    // This first frame is there to make the patch's mesh, whose bounds give the eye point below.
    Frame(true, 100);
    ASSERT_EQ(1u, Drawn().size());
    const AABB bounds = m_Renderer->GetPatches(kDetailBillboard).at(0).rendererMesh->GetLocalAABB();
    // Straight above the middle, 8 above the top: the squared distance is 64 exactly.
    const Vector3f eye(bounds.m_Center.x, bounds.m_Center.y + bounds.m_Extent.y + 8.0f, bounds.m_Center.z);
    // The test needs exactly 64 here. Any rounding in the bounds would move the camera off the
    // limit and make the 8.0 case meaningless.
    ASSERT_EQ(64.0f, SqrDistancePointAABB(eye, bounds));
    Look(eye);
    // 8.0 squared is 64, equal to the squared distance, so the patch is drawn. 7.999 squared is
    // about 63.98, just too short.
    for (const float distance : {8.0f, 7.999f})
    {
        Frame(true, distance);
        EXPECT_EQ(distance == 8.0f ? 1u : 0u, Drawn().size()) << distance;
    }
}

TEST_F(DetailRendererTest, MissingDetailShadersFallBackToDiffuseWithAWarningEachTime)
{
    Grid(2, {kDetailBillboard});
    LogCapture log;
    Build();
    // Neither the pipeline nor "Diffuse": no material, nothing drawn.
    for (int32_t mode = 0; mode < 3; ++mode)
        EXPECT_EQ(nullptr, m_Renderer->GetMaterial(mode));
    Look(Vector3f(32, 30, 32));
    Frame(true, 200);
    EXPECT_TRUE(Drawn().empty());

    // Loading the shader does not mend the renderer already built, so Build runs again to find it
    // by name.
    Shader* diffuse = Load("shader Diffuse\nproperty _Cutoff range 0.5\nsubshader\npass\nvariant color.glsl\n");
    Build();
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        ASSERT_NE(nullptr, m_Renderer->GetMaterial(mode));
        EXPECT_EQ(diffuse, m_Renderer->GetMaterial(mode)->GetShader());
        // The shader's own default is 0.5, so 0.375 shows that the renderer sets the cutoff on its
        // materials itself.
        EXPECT_FLOAT_EQ(0.375f, m_Renderer->GetMaterial(mode)->GetFloat(materialtest::ID("_Cutoff")));
    }
    // Two builds give two warnings: one for each build, not one for each of the three modes, and
    // also when Diffuse is missing.
    EXPECT_EQ(2, log.Count(kFallback));
}
} // namespace
