// LOD selection through the camera on Mesa: two quads in one place, one per level; the camera sees only the
// level its distance selects, also when the manager drops or grows its camera data while a culling stands.

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"

#include <gtest/gtest.h>

namespace
{
const shaderdraw::Pixel kLODBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kLODRed = {255, 0, 0, 255};
const shaderdraw::Pixel kLODGreen = {0, 255, 0, 255};

double s_LODPixelNow = 50.0;
// Added on every read: a thread held up between two reads of the manager's clock.
double s_LODPixelStep = 0.0;
double LODPixelClock()
{
    s_LODPixelNow += s_LODPixelStep;
    return s_LODPixelNow;
}

class LODGroupPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        GetLODGroupManager().SetTimeSource(&LODPixelClock);
        GetLODGroupManager().SetLODBias(1.0f);
    }
    void TearDown() override
    {
        s_LODPixelStep = 0.0;
        GetLODGroupManager().SetTimeSource(nullptr);
        RenderLoopGLESTest::TearDown();
    }
    // Size 1: level 0 (fine) up to distance 2 / (2 tan 30°) = 1.73 from a 60-degree camera, level 1 (coarse)
    // up to 17.3.
    LODGroup& MakeGroup(MeshRenderer& fine, MeshRenderer& coarse)
    {
        GameObject& holder = NewGameObject("Group");
        m_GameObjects.push_back(&holder);
        LODGroup& group = AddComponent<LODGroup>(holder);
        std::vector<LOD> lods(2);
        lods[0].screenRelativeHeight = 0.5f;
        lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(&fine)});
        lods[1].screenRelativeHeight = 0.05f;
        lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(&coarse)});
        group.SetLODs(lods);
        group.AwakeFromLoad(kDefaultAwakeFromLoad);
        return group;
    }
    Camera& MakePerspectiveCamera(float distance)
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        camera.SetOrthographic(false);
        camera.SetFieldOfView(60.0f);
        camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -distance));
        return camera;
    }
};

TEST_F(LODGroupPixelTest, LevelZeroShowsCloseAndLevelOneFar)
{
    Camera& camera = MakePerspectiveCamera(10.0f);
    MeshRenderer& fine = MakeQuad("Fine", Vector3f(0, 0, 0), {Opaque(ColorRGBAf(1, 0, 0, 1))});
    MeshRenderer& coarse = MakeQuad("Coarse", Vector3f(0, 0, 0), {Opaque(ColorRGBAf(0, 1, 0, 1))});
    ASSERT_NE(0u, MakeGroup(fine, coarse).GetLODGroupIndex());

    Transform& eye = *camera.GetGameObject().GetTransformPtr();
    const struct
    {
        float distance;
        shaderdraw::Pixel centre;
    } cases[] = {{1.5f, kLODRed}, {10.0f, kLODGreen}, {1.5f, kLODRed}, {30.0f, kLODBlue}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        eye.SetPosition(Vector3f(0, 0, -c.distance));
        s_LODPixelNow += 0.1;
        const std::vector<Pixel> pixels = Render(camera);
        EXPECT_EQ(c.centre, At(pixels, 32, 32));
        EXPECT_EQ(kLODBlue, At(pixels, 2, 2));
    }
}
// The manager drops camera data older than the cross-fade duration when a camera selects. A camera held up
// longer than that between the selection's clock read and the purge's still renders the level it selected.
TEST_F(LODGroupPixelTest, ACameraHeldUpPastTheCrossFadeDurationWhileSelectingKeepsItsSelection)
{
    Camera& camera = MakePerspectiveCamera(1.5f);
    MeshRenderer& fine = MakeQuad("Fine", Vector3f(0, 0, 0), {Opaque(ColorRGBAf(1, 0, 0, 1))});
    MeshRenderer& coarse = MakeQuad("Coarse", Vector3f(0, 0, 0), {Opaque(ColorRGBAf(0, 1, 0, 1))});
    ASSERT_NE(0u, MakeGroup(fine, coarse).GetLODGroupIndex());
    s_LODPixelStep = 2.0 * double(GetLODGroupManager().GetCrossFadeAnimationDuration());
    Transform& eye = *camera.GetGameObject().GetTransformPtr();
    const struct
    {
        float distance;
        shaderdraw::Pixel centre;
    } cases[] = {{1.5f, kLODRed}, {10.0f, kLODGreen}, {1.5f, kLODRed}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        eye.SetPosition(Vector3f(0, 0, -c.distance));
        EXPECT_EQ(c.centre, At(Render(camera), 32, 32));
    }
}

// A camera's culling stands until the camera renders. Meanwhile another camera renders (a script's or a
// probe's render) after the cross-fade duration, and the manager drops the first camera's data. The first
// camera's nodes keep the level its culling selected.
TEST_F(LODGroupPixelTest, ACullingKeepsItsSelectionWhenTheManagerDropsItsCameraData)
{
    Camera& first = MakePerspectiveCamera(1.5f);
    Camera& second = MakePerspectiveCamera(10.0f);
    MeshRenderer& fine = MakeQuad("Fine", Vector3f(0, 0, 0), {Opaque(ColorRGBAf(1, 0, 0, 1))});
    MeshRenderer& coarse = MakeQuad("Coarse", Vector3f(0, 0, 0), {Opaque(ColorRGBAf(0, 1, 0, 1))});
    ASSERT_NE(0u, MakeGroup(fine, coarse).GetLODGroupIndex());
    GetRendererScene().ApplyPendingChanges();
    const double duration = double(GetLODGroupManager().GetCrossFadeAnimationDuration());
    s_LODPixelNow += 2.0 * duration;
    GetLODGroupManager().PurgeUnusedCameraData();
    const size_t dataBefore = GetLODGroupManager().GetCameraDataCount();

    CullResults results;
    first.Cull(results);
    ASSERT_TRUE(results.culled);
    EXPECT_EQ(dataBefore + 1, GetLODGroupManager().GetCameraDataCount());
    s_LODPixelNow += 2.0 * duration;
    EXPECT_EQ(kLODGreen, At(Render(second), 32, 32));
    // Of the two cameras' data only the second's is left.
    EXPECT_EQ(dataBefore + 1, GetLODGroupManager().GetCameraDataCount());

    const RenderNodeQueue& queue = results.PrepareForRendering().renderNodeQueue;
    ASSERT_EQ(1, queue.GetNodeCount());
    EXPECT_EQ(0b01, queue.GetNode(0).lodMask) << "the fine level, which the first camera's culling selected";
}
} // namespace
