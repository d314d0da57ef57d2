/*
 * Draws whole canvases on a real GLES device and reads the pixels back. The usual path is to build
 * a canvas with coloured quads, run a frame and compare single pixels or counts of a colour; quads
 * are placed in screen pixels on a 400 by 300 display. Camera canvases instead become intermediate
 * renderers, which one test takes through a render node queue by hand. Another repeats the
 * batching steps inline and expects the same batches and draws as the frame's own.
 */
#include <memory>
#include <string>

#include "Modules/UI/CanvasBatchRenderer.h"
#include "Modules/UI/CanvasBatching.h"
#include "Modules/UI/Tests/CanvasPixelsTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tests/Support/FixedTexture.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"

namespace
{
using namespace UI;
using namespace canvaspixels;

// The area is half open: pixel 299 is the last one filled in x and 300 is already outside. The
// count of 20000 also rules out stray red elsewhere.
TEST_F(CanvasPixelsTest, AnOverlayQuadFillsExactlyItsAreaAndClipsToItsRectangle)
{
    Canvas& canvas = NewCanvas("overlay", kRenderModeScreenSpaceOverlay);
    CanvasRenderer& quad = Quad("red", canvas.GetGameObject(), 100, 100, 300, 200, ColorRGBAf(1, 0, 0, 1));
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_EQ(200 * 100, Count(pixels, kRed));
    EXPECT_EQ(kRed, At(pixels, 100, 100));
    EXPECT_EQ(kRed, At(pixels, 299, 199));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 99, 150)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 300, 150)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 200, 200)));
    // The overlay pass leaves this mode at 8; the camera canvases further down leave it at 4.
    EXPECT_FLOAT_EQ(8.0f, GetGUIZTestMode());

    // Screen (150, 120)-(250, 170) in canvas space.
    quad.EnableRectClipping(Rectf(-50, -30, 100, 50));
    pixels = DrawFrame();
    EXPECT_EQ(100 * 50, Count(pixels, kRed));
    EXPECT_EQ(kRed, At(pixels, 150, 120));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 149, 150)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 200, 170)));
    EXPECT_FALSE(m_Material->IsKeywordEnabled("ZORVA_UI_CLIP_RECT")) << "the keyword is back as it was";

    // A shared material that has the keyword keeps it, and an unclipped batch draws without it.
    quad.DisableRectClipping();
    // The opposite starting state. The draw has to switch the keyword off for this batch and then
    // back on, because the material is shared with other users.
    m_Material->EnableKeyword("ZORVA_UI_CLIP_RECT");
    pixels = DrawFrame();
    EXPECT_EQ(200 * 100, Count(pixels, kRed));
    EXPECT_TRUE(m_Material->IsKeywordEnabled("ZORVA_UI_CLIP_RECT"));
}

TEST_F(CanvasPixelsTest, AGroupOfHalfAlphaHalvesTheRedOverBlack)
{
    Canvas& canvas = NewCanvas("overlay", kRenderModeScreenSpaceOverlay);
    GameObject& faded = NewUIObject("faded", &canvas.GetGameObject());
    // The quad's own colour stays opaque; the group's alpha reaches it through inheritance.
    AddComponent<CanvasGroup>(faded).SetAlpha(0.5f);
    Quad("red", faded, 100, 100, 300, 200, ColorRGBAf(1, 0, 0, 1));
    const std::vector<uint8_t> pixels = DrawFrame();
    const Pixel p = At(pixels, 200, 150);
    // 255 * 0.5 is 127.5, so a device may round either way, hence the tolerance of 1.
    EXPECT_NEAR(128, int(p[0]), 1);
    EXPECT_EQ(0, p[1]);
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 50, 50)));
}

// The quads overlap in pairs: A1 covers x 100 to 200, n 150 to 250 and A2 200 to 300. The samples
// at 175 and 225 fall where two meet and show which was drawn later; 125 and 275 fall in one quad
// only.
TEST_F(CanvasPixelsTest, ANestedCanvasDrawsBetweenTheBatchesAroundItsMarker)
{
    Canvas& canvas = NewCanvas("overlay", kRenderModeScreenSpaceOverlay);
    Quad("A1", canvas.GetGameObject(), 100, 100, 200, 200, ColorRGBAf(1, 0, 0, 1));
    Canvas& nested = NewCanvas("N", kRenderModeScreenSpaceOverlay, &canvas.GetGameObject());
    Quad("n", nested.GetGameObject(), 150, 100, 250, 200, ColorRGBAf(0, 1, 0, 1));
    Quad("A2", canvas.GetGameObject(), 200, 100, 300, 200, ColorRGBAf(0, 0, 1, 1));
    const std::vector<uint8_t> pixels = DrawFrame();
    ASSERT_EQ(3u, canvas.GetBatchData().batches.size());
    // Both outer batches use one material, so it is the marker alone that keeps them from merging
    // and drawing on the same side of the nested canvas.
    EXPECT_EQ(canvas.GetBatchData().batches[0].material, canvas.GetBatchData().batches[2].material);
    EXPECT_EQ(kRed, At(pixels, 125, 150));
    EXPECT_EQ((Pixel{0, 255, 0, 255}), At(pixels, 175, 150)) << "the nested canvas over A1";
    EXPECT_EQ((Pixel{0, 0, 255, 255}), At(pixels, 225, 150)) << "A2 over the nested canvas";
    EXPECT_EQ((Pixel{0, 0, 255, 255}), At(pixels, 275, 150));
}

TEST_F(CanvasPixelsTest, OverlaysSortByOrderAndNothingClearsADisplayWithoutThem)
{
    // Without an overlay canvas the display is left as the cameras drew it.
    Canvas& world = NewCanvas("world", kRenderModeWorldSpace);
    Quad("w", world.GetGameObject(), 0, 0, 400, 300, ColorRGBAf(1, 1, 1, 1));
    RunCanvasFrame();
    m_Device->ClearBackBuffer(ColorRGBAf(0, 0, 1, 1));
    // A value that the overlay set-up would replace, so finding it unchanged shows that the set-up
    // was skipped.
    SetGUIZTestMode(0.0f);
    Manager().RenderOverlays(0);
    std::vector<uint8_t> pixels = m_Device->ReadBackBuffer();
    EXPECT_TRUE(SameColour(Pixel{0, 0, 255, 255}, At(pixels, 200, 150)));
    EXPECT_FLOAT_EQ(0.0f, GetGUIZTestMode()) << "no overlay set-up ran";

    // Two overlapping overlays: the higher sorting order draws last, whatever the creation order.
    Canvas& top = NewCanvas("top", kRenderModeScreenSpaceOverlay);
    top.SetSortingOrder(3);
    Quad("green", top.GetGameObject(), 100, 100, 300, 200, ColorRGBAf(0, 1, 0, 1));
    Canvas& bottom = NewCanvas("bottom", kRenderModeScreenSpaceOverlay);
    Quad("red", bottom.GetGameObject(), 150, 100, 350, 200, ColorRGBAf(1, 0, 0, 1));
    pixels = DrawFrame();
    // Both quads cover x 150 to 300. The green canvas was created first, so creation order would
    // leave red on top here.
    EXPECT_EQ((Pixel{0, 255, 0, 255}), At(pixels, 200, 150));
    EXPECT_EQ(kRed, At(pixels, 320, 150));
    // The world canvas's white quad covers this pixel, but the overlay pass does not draw it.
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 360, 150)));
}

TEST_F(CanvasPixelsTest, CameraCanvasesBecomeSortedBatchRenderersOfTheirCamera)
{
    GameObject& cameraObject = NewGameObject("camera");
    Camera& camera = AddComponent<Camera>(cameraObject);
    Canvas& first = NewCanvas("first", kRenderModeScreenSpaceCamera);
    first.SetCamera(&camera);
    first.SetSortingOrder(1);
    Quad("a", first.GetGameObject(), 100, 100, 300, 200, ColorRGBAf(1, 0, 0, 1));
    Canvas& second = NewCanvas("second", kRenderModeScreenSpaceCamera);
    second.SetCamera(&camera);
    second.SetSortingOrder(2);
    Quad("b", second.GetGameObject(), 100, 100, 300, 200, ColorRGBAf(0, 1, 0, 1));
    // Sizes and places the canvases from their camera before the frame builds geometry from them.
    Canvas::UpdateCanvasRectTransform(first, true);
    Canvas::UpdateCanvasRectTransform(second, true);
    RunCanvasFrame();
    // Adds one renderer for each canvas to the list kept under this camera's instance id, which is
    // looked up next.
    Manager().EmitGeometryForCamera(camera);
    EXPECT_FLOAT_EQ(4.0f, GetGUIZTestMode());
    IntermediateRenderers* list = GetIntermediateRendererManagerPtr()->FindList(camera.GetInstanceID());
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2u, list->GetCount());
    // Each canvas's renderer by the buffers it draws from.
    const CanvasBatchIntermediateRenderer* a = nullptr;
    const CanvasBatchIntermediateRenderer* b = nullptr;
    for (size_t i = 0; i < list->GetCount(); ++i)
    {
        const auto* renderer = static_cast<const CanvasBatchIntermediateRenderer*>(list->GetNodes()[i].renderer);
        (renderer->GetBuffers() == first.GetBatchData().buffers ? a : b) = renderer;
    }
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_LT(uint32_t(a->GetSortingData(0)), uint32_t(b->GetSortingData(0))) << "order 1 sorts before 2";
    // The lowest order, -32768, becomes 0 in the low 16 bits, so signed orders compare correctly
    // as unsigned numbers.
    EXPECT_EQ(0u, ComputeCanvasSortingData(0, -32768) & 0xFFFF);
    EXPECT_EQ(0xFFFFF00000000000ull, ComputeCanvasSortingData(0, 0) & 0xFFFFFFFF00000000ull);
    ASSERT_EQ(1u, a->GetDraws().size());
    EXPECT_EQ(6u, a->GetDraws()[0].range.indexCount);
    EXPECT_EQ(2, first.GetBatchData().buffers->refCount) << "the renderer holds the buffers too";
    // Through the camera, as its render loop draws intermediate renderers: nodes prepared from the renderers,
    // each drawn by its material's pass under the camera's matrices, lower sorting value first.
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, const_cast<CanvasBatchIntermediateRenderer&>(*a));
    culling.Add(kSceneRangeDynamic, const_cast<CanvasBatchIntermediateRenderer&>(*b));
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    ASSERT_EQ(2, queue.GetNodeCount());
    m_Device->ClearBackBuffer(ColorRGBAf(0, 0, 0, 1));
    GfxDevice& device = m_Device->Device();
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    for (uint32_t n = 0; n < 2; ++n)
    {
        const RenderNode& node = queue.GetNode(n);
        ASSERT_NE(nullptr, node.draw);
        // The pass has to be set before each draw: it returns the vertex channels that the draw
        // callback needs, and a negative result means it could not be set.
        const int32_t channels = m_Material->SetPass(0, GetGlobalPassContext(), m_Shader->GetActiveSubShaderIndex());
        ASSERT_GE(channels, 0);
        device.SetWorldMatrix(node.transformInfo.worldMatrix);
        node.draw(queue, n, uint32_t(channels), 0);
    }
    queue.Clear(false);
    const std::vector<uint8_t> pixels = m_Device->ReadBackBuffer();
    // The canvas is sized to the camera's view at its plane distance: canvas units are screen pixels.
    EXPECT_EQ((Pixel{0, 255, 0, 255}), At(pixels, 200, 150)) << "order 2 over order 1";
    // The edge samples keep two or three pixels away from the border, since these positions go
    // through the camera's projection and may not land exactly on a pixel edge.
    EXPECT_EQ((Pixel{0, 255, 0, 255}), At(pixels, 102, 102));
    EXPECT_EQ((Pixel{0, 255, 0, 255}), At(pixels, 297, 197));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 97, 150)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 303, 150)));

    // The camera canvas sits at its plane distance in front of the camera.
    EXPECT_NEAR(100.0f, first.GetGameObject().GetTransformPtr()->GetPosition().z, 1e-3f);
    // The list owned the renderers, so clearing it gives their buffer references back and the
    // canvas is again the only holder. It is cleared while the camera, whose id is its key, still
    // exists.
    GetIntermediateRendererManagerPtr()->ClearList(camera.GetInstanceID());
    EXPECT_EQ(1, first.GetBatchData().buffers->refCount);
    DestroyGameObject(cameraObject);
}

TEST_F(CanvasPixelsTest, TheChainOnWorkersBatchesAsTheInlineChainDoes)
{
    Canvas& canvas = NewCanvas("overlay", kRenderModeScreenSpaceOverlay);
    Material* other = NewMaterial(m_Shader);
    // 120 quads of two materials, overlapping in rows, some clipped.
    for (int i = 0; i < 120; ++i)
    {
        // Twenty columns and six rows. Neighbours are 18 apart and 25 wide, so they overlap by 7;
        // rows are 45 apart and 40 high, so they do not touch. The last quad ends at (377, 275),
        // still on the display.
        const int x = 10 + (i % 20) * 18;
        const int y = 10 + (i / 20) * 45;
        CanvasRenderer& r = Quad("q", canvas.GetGameObject(), x, y, x + 25, y + 40,
                                 ColorRGBAf(float(i % 3) * 0.5f, 0.5f, 1, 1), i % 3 == 0 ? other : nullptr);
        if (i % 7 == 0)
            r.EnableRectClipping(Rectf(-150, -100, 300, 200));
    }
    const std::vector<uint8_t> pixels = DrawFrame();
    const CanvasBatchData& onWorkers = canvas.GetBatchData();
    // Makes sure that the scene really alternates between materials; with one or two batches the
    // comparison would show little.
    ASSERT_GT(onWorkers.batches.size(), 2u);

    const CanvasRenderData& list = canvas.GetRenderData();
    const int32_t count = int32_t(list.instructions.size());
    std::vector<BatchInstruction> gathered(size_t(count) * 8);
    std::vector<BatchInstruction> sorted(size_t(count) * 8);
    CanvasJobData data = {0, 0, 0, nullptr, nullptr, nullptr, CanvasBounds::Empty()};
    // Gathering also fills data, which ComputeSortBucket reads, so it has to come before the sort.
    // The bucket is computed from the canvas's own cell size, because another bucket could give
    // another order.
    const int32_t kept = GatherInstructions(list.instructions.data(), count, true, gathered.data(), data);
    SortBatchInstructions(gathered.data(), kept, sorted.data(),
                          ComputeSortBucket(data, 0.1f, canvas.GetBucketCellSize()));
    CanvasBatchData inlineData;
    std::vector<BatchItem> items(static_cast<size_t>(kept));
    GenerateBatches(inlineData, sorted.data(), items.data(), kept, false);
    // Nothing is written without buffers. The call is here because each valid item holds a
    // reference to its mesh data, which this step releases.
    WriteBatchGeometry(items.data(), kept, nullptr, nullptr, 0, false);
    // The sizes must match before the loop, as it indexes both lists with the same number.
    ASSERT_EQ(inlineData.batches.size(), onWorkers.batches.size());
    for (size_t b = 0; b < inlineData.batches.size(); ++b)
    {
        EXPECT_EQ(inlineData.batches[b].material, onWorkers.batches[b].material);
        EXPECT_EQ(inlineData.batches[b].drawCount, onWorkers.batches[b].drawCount);
    }
    ASSERT_EQ(inlineData.drawsUsed, onWorkers.drawsUsed);
    for (int32_t d = 0; d < inlineData.drawsUsed; ++d)
    {
        EXPECT_EQ(inlineData.draws[size_t(d)].range.firstIndexByte, onWorkers.draws[size_t(d)].range.firstIndexByte);
        EXPECT_EQ(inlineData.draws[size_t(d)].range.indexCount, onWorkers.draws[size_t(d)].range.indexCount);
        EXPECT_EQ(inlineData.draws[size_t(d)].range.baseVertex, onWorkers.draws[size_t(d)].range.baseVertex);
    }
    inlineData.Release();
    // What the workers wrote reached the screen: the quads' colours where they are.
    EXPECT_FALSE(SameColour(kBlack, At(pixels, 40, 30))) << "quad 1, not clipped";
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 20, 20))) << "quad 0, clipped away";
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 5, 5)));
}

// A VR device that only exists.
class PresentVRDevice : public IVRDevice
{
public:
    // Plain answers to satisfy the interface; the test needs nothing but a registered device.
    bool ShouldApplyPauseState(int32_t, int32_t) override { return true; }
    void OnPlayerPauseChanged(bool) override {}
};

TEST_F(CanvasPixelsTest, OverlaysWarnOnceWhileVRIsThereAndStillDraw)
{
    PresentVRDevice vr;
    SetIVRDevice(&vr);
    Canvas& named = NewCanvas("Menu", kRenderModeScreenSpaceOverlay);
    Quad("red", named.GetGameObject(), 100, 100, 300, 200, ColorRGBAf(1, 0, 0, 1));
    NewCanvas("Other", kRenderModeScreenSpaceOverlay);
    LogCapture log;
    std::vector<uint8_t> pixels = DrawFrame();
    // Two frames with two overlays each make four chances to warn, and still one warning is
    // expected.
    pixels = DrawFrame();
    const char* kWarning = "with a render mode of ScreenSpaceOverlay is being used while VR is also enabled.";
    EXPECT_EQ(1, log.Count(kWarning));
    EXPECT_EQ(1, log.Count("A Canvas named \"")) << "with the name of the first overlay drawn";
    EXPECT_EQ(kRed, At(pixels, 200, 150)) << "the canvas is still drawn";
    // Arms the warning again, so the next frame brings the count to 2.
    Manager().ResetVRWarning();
    DrawFrame();
    EXPECT_EQ(2, log.Count(kWarning));
    // The device is a local variable, so it has to be unregistered before it goes out of scope.
    SetIVRDevice(nullptr);
}

TEST_F(CanvasPixelsTest, TheDefaultMaterialIsMadeOnce)
{
    Material* material = GetDefaultUIMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("Default UI Material", material->GetName());
    // The second call returns the same object, not an equal copy.
    EXPECT_EQ(material, GetDefaultUIMaterial());
    // Deleted here so that the material does not outlive the test.
    DeleteObjectAndUnregister(material);
}
} // namespace
