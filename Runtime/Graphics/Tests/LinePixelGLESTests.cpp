// Lines drawn on Mesa through their render nodes: the camera's will-render list schedules the geometry jobs
// into a per-frame vertex buffer, the render-node queue fills the node from the draw record, and the node's
// draw operation draws the strip after the material's pass. The band covers what its width says, red at its
// start and blue at its end, and edits made after the jobs were scheduled do not reach this frame's strip.

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Transform/Transform.h"

#include "Tests/Support/GlobalJobQueueScope.h"

#include <cstring>
#include <memory>

namespace
{
class LinePixelTest : public MeshDrawGLESTest
{
protected:
    void SetUp() override
    {
        MeshDrawGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
        ResolveStaticMeshVertexFormats();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
            m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
        RecycleStandaloneDynamicBuffers();
        m_Jobs.reset();
        MeshDrawGLESTest::TearDown();
    }

    // The camera looks down -z from the origin with identity matrices: x and y in -1..1 cover the target.
    static WillRenderCameraInfo IdentityCamera()
    {
        WillRenderCameraInfo camera;
        std::memset(static_cast<void*>(&camera), 0, sizeof(camera));
        camera.viewMatrix.SetIdentity();
        camera.worldToCameraMatrix.SetIdentity();
        camera.cullingMatrix.SetIdentity();
        return camera;
    }

    // The will-render list of lines for the camera, as the camera's culling calls it.
    static void ScheduleLines(LineRenderer& line)
    {
        BaseRenderer* renderers[1] = {&line};
        BaseRenderer::InvokeWillRenderCallbacks(kRendererLine, renderers, 1, IdentityCamera());
    }

    // Builds the queue over the renderer and draws its one node through the material's pass.
    void DrawThroughNode(Renderer& line, Material& material, uint32_t batchParameter = 12)
    {
        renderertest::TestCulling culling;
        culling.Add(kSceneRangeDynamic, line);
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        ASSERT_EQ(1, queue.GetNodeCount());
        const RenderNode& node = queue.GetNode(0);
        ASSERT_NE(nullptr, node.draw);
        EXPECT_EQ(batchParameter, node.batchParameter);

        ClearTarget(ColorRGBAf(0, 0, 0, 1));
        const int32_t channels = ApplyPassWithIdentityView(material);
        ASSERT_GE(channels, 0);
        // The strip is already in world space.
        m_Device->SetWorldMatrix(Matrix4x4f::identity);
        node.draw(queue, 0, uint32_t(channels), 0);
        queue.Clear(false);
    }

    void CleanMaterials(Material* kept)
    {
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Material>(), materials, true);
        for (Object* made : materials)
            if (made != kept)
                DeleteObjectAndUnregister(made);
    }

    static bool IsBackground(const Pixel& pixel) { return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0; }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
};

TEST_F(LinePixelTest, ATwoPointLineDrawsItsBandFromRedToBlue)
{
    GameObject& go = NewGameObject("Line");
    LineRenderer& line = AddComponent<LineRenderer>(go);
    const Vector3f positions[2] = {{-0.75f, 0, 0}, {0.75f, 0, 0}};
    line.SetPositions(positions, 2);
    LineParameters& parameters = line.GetWritableParameters();
    parameters.widthMultiplier = 0.5f;
    const GradientColorKey colors[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    parameters.colorGradient.SetColorKeys(colors, 2);
    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    line.SetMaterial(material->GetInstanceID(), 0);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());

    ScheduleLines(line);
    ASSERT_EQ(4u, line.GetDrawRecord().vertexCount);
    // Edits after scheduling reach only the next frame's strip.
    const Vector3f moved[2] = {{-0.75f, 0.6f, 0}, {0.75f, 0.6f, 0}};
    line.SetPositions(moved, 2);
    line.GetWritableParameters().widthMultiplier = 0.1f;
    DrawThroughNode(line, *material);

    // x from -0.75 to 0.75 is columns 8 to 55; y from -0.25 to 0.25 rows 24 to 39.
    std::vector<Pixel> frame = CaptureAll();
    int covered = 0;
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 64; ++column)
        {
            const bool inside = row >= 24 && row <= 39 && column >= 8 && column <= 55;
            const Pixel& pixel = frame[size_t(row * 64 + column)];
            if (inside)
                covered += IsBackground(pixel) ? 0 : 1;
            else
                EXPECT_TRUE(IsBackground(pixel)) << "row " << row << " column " << column;
        }
    EXPECT_EQ(16 * 48, covered);
    const Pixel start = frame[32 * 64 + 8];
    const Pixel end = frame[32 * 64 + 55];
    EXPECT_GT(start[0], 240);
    EXPECT_LT(start[2], 15);
    EXPECT_GT(end[2], 240);
    EXPECT_LT(end[0], 15);
    EXPECT_EQ(0, start[1]);

    // The next frame's jobs draw the edit: a narrow band at y 0.6 (rows 50 and 51).
    m_Device->SyncAllGeometryJobs(uint32_t(GetGeometryJobTasks().TakeFenceCount()));
    RecycleStandaloneDynamicBuffers();
    ScheduleLines(line);
    DrawThroughNode(line, *material);
    frame = CaptureAll();
    EXPECT_TRUE(IsBackground(frame[32 * 64 + 32]));
    EXPECT_FALSE(IsBackground(frame[51 * 64 + 32]));
    EXPECT_TRUE(IsBackground(frame[56 * 64 + 32]));

    DestroyGameObject(go);
    CleanMaterials(material);
}

TEST_F(LinePixelTest, ATrailFollowsItsMovesAndNarrowsToNothingWhereItStoppedEmitting)
{
    GameObject& go = NewGameObject("Trail");
    go.GetTransformPtr()->SetPosition(Vector3f(-0.75f, 0, 0));
    TrailRenderer& trail = AddComponent<TrailRenderer>(go);
    trail.SetWidthMultiplier(0.25f);
    trail.SetTime(1000.0f);
    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    trail.SetMaterial(material->GetInstanceID(), 0);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    for (float x : {-0.25f, 0.25f, 0.75f})
    {
        // The last step is recorded while not emitting.
        trail.SetEmitting(x < 0.5f);
        go.GetTransformPtr()->SetPosition(Vector3f(x, 0, 0));
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    }
    ASSERT_EQ(4, trail.GetPointCount());
    BaseRenderer* renderers[1] = {&trail};
    BaseRenderer::InvokeWillRenderCallbacks(kRendererTrail, renderers, 1, IdentityCamera());
    ASSERT_EQ(10u, trail.GetDrawRecord().vertexCount);
    DrawThroughNode(trail, *material, 10);

    // Width 0.25 (rows 28 to 35) from x -0.75 to 0.25 (columns 8 to 39), then narrowing to the head.
    const std::vector<Pixel> frame = CaptureAll();
    for (int column : {9, 20, 30, 38})
    {
        EXPECT_FALSE(IsBackground(frame[size_t(28 * 64 + column)])) << column;
        EXPECT_FALSE(IsBackground(frame[size_t(35 * 64 + column)])) << column;
        EXPECT_TRUE(IsBackground(frame[size_t(37 * 64 + column)])) << column;
    }
    EXPECT_FALSE(IsBackground(frame[32 * 64 + 44]));
    EXPECT_TRUE(IsBackground(frame[29 * 64 + 52])) << "the part recorded while not emitting narrows";
    EXPECT_TRUE(IsBackground(frame[32 * 64 + 58]));
    EXPECT_TRUE(IsBackground(frame[32 * 64 + 5]));

    DestroyGameObject(go);
    CleanMaterials(material);
}
} // namespace
