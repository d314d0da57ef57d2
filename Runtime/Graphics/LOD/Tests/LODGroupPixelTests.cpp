// LOD selection through the camera on Mesa: two quads in one place, one per level; the camera sees only the
// level its distance selects.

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
double LODPixelClock()
{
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
        GetLODGroupManager().SetTimeSource(nullptr);
        RenderLoopGLESTest::TearDown();
    }
};

TEST_F(LODGroupPixelTest, LevelZeroShowsCloseAndLevelOneFar)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    camera.SetOrthographic(false);
    camera.SetFieldOfView(60.0f);
    MeshRenderer& fine = MakeQuad("Fine", Vector3f(0, 0, 0), {Opaque(ColorRGBAf(1, 0, 0, 1))});
    MeshRenderer& coarse = MakeQuad("Coarse", Vector3f(0, 0, 0), {Opaque(ColorRGBAf(0, 1, 0, 1))});
    GameObject& holder = NewGameObject("Group");
    m_GameObjects.push_back(&holder);
    LODGroup& group = AddComponent<LODGroup>(holder);
    // Size 1: level 0 up to distance 2 / (2 tan 30°) = 1.73, level 1 up to 17.3.
    std::vector<LOD> lods(2);
    lods[0].screenRelativeHeight = 0.5f;
    lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(&fine)});
    lods[1].screenRelativeHeight = 0.05f;
    lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(&coarse)});
    group.SetLODs(lods);
    group.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(0u, group.GetLODGroupIndex());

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
} // namespace
