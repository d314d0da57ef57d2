// Billboards drawn on Mesa with the built-in billboard shader: the same billboard seen from the front and from
// the side covers the same pixels (it turns to the camera) and shows the atlas image of each view's angle; a
// batch of two with another yaw each shows its own image; with the quality level's face-camera-position setting
// the image follows the direction to the billboard instead of the view's.

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Billboard/Tests/BillboardTestSupport.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"

#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using shaderdraw::Pixel;
const Pixel kBillboardBackground = {0, 0, 255, 255};
// Atlas images 0 to 3 by the view's angle around the billboard.
const Pixel* const kBillboardImages = billboardtest::kImages;

class BillboardPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        // Batches are written by geometry jobs.
        m_Jobs = std::make_unique<GlobalJobQueueScope>(2);
        ResolveStaticMeshVertexFormats();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
            m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
        RecycleStandaloneDynamicBuffers();
        m_Jobs.reset();
        RenderLoopGLESTest::TearDown();
    }
    BillboardAsset& MakeAsset()
    {
        return billboardtest::MakeAtlasAsset(LoadPlayerDataShader("Billboard.shader"), m_Objects);
    }
    BillboardRenderer& MakeBillboard(BillboardAsset& asset, const Vector3f& position, float yawDegrees = 0.0f)
    {
        GameObject& go = NewGameObject("Billboard");
        m_GameObjects.insert(m_GameObjects.begin(), &go);
        go.GetTransformPtr()->SetPosition(position);
        go.GetTransformPtr()->SetLocalEulerAngles(Vector3f(0, yawDegrees, 0));
        BillboardRenderer& renderer = AddComponent<BillboardRenderer>(go);
        renderer.SetBillboard(&asset);
        return renderer;
    }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
};

TEST_F(BillboardPixelTest, ABillboardFacesTheCameraFromTheFrontAndFromTheSide)
{
    BillboardAsset& asset = MakeAsset();
    MakeBillboard(asset, Vector3f(0, 0, 0));
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    struct View
    {
        const char* name;
        Vector3f position;
        float yaw;
        Pixel image;
    };
    // From the front the view's yaw is 3/4 of a turn (image 3); from +x looking back along -x it is 0 (image 0).
    const View views[] = {{"front", Vector3f(0, 0, -10), 0.0f, kBillboardImages[3]},
                          {"side", Vector3f(10, 0, 0), -90.0f, kBillboardImages[0]}};
    for (const View& view : views)
    {
        SCOPED_TRACE(view.name);
        Transform& eye = *camera.GetGameObject().GetTransformPtr();
        eye.SetPosition(view.position);
        eye.SetLocalEulerAngles(Vector3f(0, view.yaw, 0));
        const std::vector<Pixel> pixels = Render(camera);
        // The unit square covers pixels 16 to 47 both ways: it is turned to the camera, not seen edge-on.
        for (int x : {17, 32, 46})
            for (int y : {17, 32, 46})
                EXPECT_EQ(view.image, At(pixels, x, y)) << x << " " << y;
        for (int x : {8, 55})
            EXPECT_EQ(kBillboardBackground, At(pixels, x, 32)) << x;
        EXPECT_EQ(kBillboardBackground, At(pixels, 32, 55));
        EXPECT_EQ(32 * 32, CountPixels(pixels, view.image));
    }
}

TEST_F(BillboardPixelTest, EachBillboardOfABatchShowsTheImageOfItsOwnYaw)
{
    BillboardAsset& asset = MakeAsset();
    // Turned by a quarter, the right one is seen half a turn round: image 2.
    MakeBillboard(asset, Vector3f(-0.5f, 0, 0));
    MakeBillboard(asset, Vector3f(0.5f, 0, 0), 90.0f);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kBillboardImages[3], At(pixels, 8, 32));
    EXPECT_EQ(kBillboardImages[3], At(pixels, 30, 32));
    EXPECT_EQ(kBillboardImages[2], At(pixels, 34, 32));
    EXPECT_EQ(kBillboardImages[2], At(pixels, 56, 32));
    EXPECT_EQ(kBillboardBackground, At(pixels, 32, 8));
    EXPECT_EQ(32 * 32, CountPixels(pixels, kBillboardImages[2]));
}

TEST_F(BillboardPixelTest, FacingTheCameraPositionPicksTheImageOfTheDirectionToTheBillboard)
{
    // 55 degrees right of a 120-degree view: facing the view direction gives image 3, facing the camera's
    // position turns the view's angle by 55 degrees, to image 2.
    BillboardAsset& asset = MakeAsset();
    const float angle = 55.0f * 3.14159265f / 180.0f;
    MakeBillboard(asset, Vector3f(3 * std::sin(angle), 0, 3 * std::cos(angle)));
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, 0));
    camera.SetOrthographic(false);
    camera.SetFieldOfView(120);
    for (const bool facePosition : {false, true})
    {
        SCOPED_TRACE(facePosition);
        CurrentQuality().billboardsFaceCameraPosition = facePosition;
        const std::vector<Pixel> pixels = Render(camera);
        // The billboard's centre lands near pixel 58 across.
        EXPECT_EQ(kBillboardImages[facePosition ? 2 : 3], At(pixels, 58, 32));
        EXPECT_EQ(kBillboardBackground, At(pixels, 32, 32));
    }
}
} // namespace
