// Terrain grass on Mesa, drawn by the built-in detail shaders through a camera's own culling: a strip of
// grass under the camera shows the grass colour, ground without density and patches beyond the detail
// distance show none; a terrain whose detail distance is not above the threshold never asks its renderer.

#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Renders terrain grass to pixels and reads the colours back to see where grass appears. SetUp
// installs the managers and a flat TerrainData with empty detail patches. A test then adds a
// prototype with AddGrass and fills patch columns with Plant before MakeTerrain, because
// MakeTerrain refreshes the prototypes from what the detail database holds by then. MakeTopCamera
// maps one terrain unit to one pixel, so a test can name a patch column by its pixel columns. The
// raw pointers kept by the fixture are released by hand in TearDown.
class DetailRendererGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>(2);
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Time->Update();
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        // The data starts with no prototypes and no planted patches, and each test adds its own
        // before MakeTerrain.
        m_Data = TerrainData::CreateFromCode();
        // 64 x 64 units of flat ground, 16 patches a side of 4 x 4 cells.
        m_Data->GetHeightmap().SetScale(Vector3f(2, 10, 2));
        DetailDatabase& details = m_Data->GetDetailDatabase();
        const char* files[3] = {"TerrainDetailBillboard.shader", "TerrainDetailMeshLit.shader",
                                "TerrainDetailMeshGrass.shader"};
        for (int32_t mode = 0; mode < 3; ++mode)
            details.SetDetailShader(mode, LoadPlayerDataShader(files[mode]));
        // 16 patches over 64 units make each patch 4 units wide, and 4 cells a side make each cell
        // one unit. The 256 patches below are 16 x 16 and have to agree with this layout.
        details.SetPatchLayout(16, 4);
        details.GetPatches().resize_initialized(256);
    }
    void TearDown() override
    {
        // What was queued for drawing goes first, while the terrain and data it came from still
        // exist.
        GetRendererScene().ClearIntermediateRenderers();
        if (IntermediateRendererManager* lists = GetIntermediateRendererManagerPtr())
            lists->ClearAll();
        for (GameObject* go : m_Owned)
            DestroyGameObject(*go);
        DestroyObjectHighLevel(m_Data);
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        // The slot is emptied before its manager is destroyed, so it never points at a dead
        // object. The time manager below follows the same order.
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DestroyObjectHighLevel(m_Mapper);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DestroyObjectHighLevel(m_Time);
        m_Jobs.reset();
        RenderLoopGLESTest::TearDown();
    }

    // A grass prototype of one flat colour.
    void AddGrass(ColorRGBA32 color)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Textures.push_back(texture);
        texture->SetIsReadable(true);
        texture->InitTexture(4, 4, 4, 0);
        // 16 texels fill the 4 x 4 texture, so the grass has the same colour wherever it is
        // sampled.
        std::vector<ColorRGBA32> texels(16, color);
        texture->SetPixels32(0, texels.data(), 16);
        texture->Apply(false, false);
        DetailPrototype grass;
        grass.prototypeTexture = texture;
        grass.renderMode = kDetailBillboard;
        // Equal minimum and maximum leave no range of sizes, and the white healthy and dry colours
        // leave the texture's own colour as the one to look for.
        grass.minWidth = grass.maxWidth = 1.0f;
        grass.minHeight = grass.maxHeight = 1.0f;
        grass.healthyColor = grass.dryColor = ColorRGBAf(1, 1, 1, 1);
        m_Data->GetDetailDatabase().GetDetailPrototypes().push_back(grass);
    }
    // Four objects in every cell of the patch column.
    void Plant(int32_t column)
    {
        for (int32_t z = 0; z < 16; ++z)
        {
            // Patches are stored row by row along x: column 7 in row 2 is patch 7 + 2 * 16 = 39.
            DetailPatch& patch = m_Data->GetDetailDatabase().GetPatches()[size_t(column + z * 16)];
            // Layer 0 is the first prototype added. Its 16 counts, one for each of the 4 x 4
            // cells, must follow in the same patch.
            patch.layerIndices.push_back(0);
            for (int cell = 0; cell < 16; ++cell)
                patch.numberOfObjects.push_back(4);
        }
    }
    Terrain& MakeTerrain(float distance)
    {
        // Prototypes and patches must be in place by now, so AddGrass and Plant are called
        // earlier.
        m_Data->GetDetailDatabase().RefreshPrototypesNow();
        GameObject& go = NewGameObject("Terrain");
        m_Owned.push_back(&go);
        Terrain& terrain = AddComponent<Terrain>(go);
        terrain.SetMaterialType(Terrain::kMaterialCustom);
        terrain.SetTerrainData(PPtr<TerrainData>(m_Data));
        // Only details are drawn, not the ground itself, so places without grass keep the camera's
        // clear colour.
        terrain.renderFlags = Terrain::kRenderDetails;
        terrain.m_DetailObjectDistance = distance;
        return terrain;
    }
    // Looking straight down over the middle: one pixel a unit, column = x, row = z.
    Camera& MakeTopCamera()
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        Transform& transform = *camera.GetGameObject().GetTransformPtr();
        // The orthographic size is half the view's height: 32 units either way from (32, 32)
        // covers 0 to 64 on both axes. The camera's height of 10 also counts towards the distance
        // to a patch.
        transform.SetPosition(Vector3f(32, 10, 32));
        transform.SetRotation(EulerToQuaternion(Vector3f(float(M_PI) / 2.0f, 0, 0)));
        camera.SetOrthographicSize(32.0f);
        camera.SetFar(100.0f);
        return camera;
    }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    TimeManager* m_Time = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    TerrainData* m_Data = nullptr;
    std::vector<GameObject*> m_Owned;
    std::vector<Texture2D*> m_Textures;
};

// Green must lead red and blue by more than 40, so darker grass still counts: (20, 110, 20)
// passes, while the blue background (0, 0, 255) does not.
bool IsGrass(const shaderdraw::Pixel& p)
{
    return p[1] > 100 && p[1] > p[0] + 40 && p[1] > p[2] + 40;
}
bool IsBackground(const shaderdraw::Pixel& p)
{
    return p[0] < 8 && p[1] < 8 && p[2] > 247;
}

TEST_F(DetailRendererGLESTest, GrassShowsWhereItGrowsWithinTheDetailDistanceOnly)
{
    AddGrass(ColorRGBA32(40, 220, 40, 255));
    Plant(7);  // x 28..32, under the camera
    Plant(8);  // x 32..36
    Plant(0);  // x 0..4: more than 28 units away
    // From x = 32, the planted column 0 ends at x = 4, 28 units away and beyond 25. Columns 7 and
    // 8 touch the camera's own x.
    MakeTerrain(25.0f);
    Camera& camera = MakeTopCamera();
    const std::vector<shaderdraw::Pixel> pixels = Render(camera);

    int grassNear = 0, grassFar = 0, grassElsewhere = 0;
    // Rows 24 to 39 stay within 8 units of the camera in z, so for the strip below it neither the
    // height of 10 nor the row brings the distance near 25.
    for (int row = 24; row < 40; ++row)
    {
        for (int column = 0; column < 64; ++column)
        {
            const shaderdraw::Pixel& p = At(pixels, column, row);
            // Pixel columns 26 to 28 and 35 to 38 fall in no group, which leaves room for blades
            // at the strip's edges, x 28 and 36.
            if (column >= 29 && column < 35)
                grassNear += IsGrass(p);
            else if (column < 5)
                grassFar += IsGrass(p);
            else if (column < 26 || column > 38)
            {
                grassElsewhere += IsGrass(p);
                EXPECT_TRUE(IsBackground(p)) << column << ", " << row;
            }
        }
    }
    // Dense grass covers most of the strip under the camera.
    EXPECT_GT(grassNear, 6 * 16 / 2);
    EXPECT_EQ(0, grassFar);
    EXPECT_EQ(0, grassElsewhere);
}
TEST_F(DetailRendererGLESTest, DetailDistancesAtOrBelowTheThresholdNeverReachTheRenderer)
{
    AddGrass(ColorRGBA32(40, 220, 40, 255));
    Plant(8);
    Terrain& terrain = MakeTerrain(0.0f);
    Camera& camera = MakeTopCamera();
    struct Case
    {
        float distance;
        bool asked;
    };
    // The accepted distance comes last, because records made for it could remain and make a later
    // refused case look as if it had been asked.
    for (const Case& c : {Case{0.0f, false}, Case{0.001f, false}, Case{25.0f, true}})
    {
        terrain.m_DetailObjectDistance = c.distance;
        Render(camera);
        // The camera has its renderer set even when details are refused, so the patch records tell
        // the cases apart, not the set.
        Terrain::RendererSet* set = terrain.FindRenderers(camera.GetInstanceID());
        ASSERT_NE(nullptr, set);
        size_t records = 0;
        for (int32_t mode = 0; mode < 3; ++mode)
            records += set->details->GetPatches(mode).size();
        EXPECT_EQ(c.asked, records > 0) << c.distance;
    }
}
} // namespace
