// Instancing through the camera's forward loop on Mesa: 100 mesh renderers with one instancing material, each
// with its own colour in its property block, draw as one instanced draw per mesh and read back byte for byte
// as the same renderers drawn one by one with instancing off. Drawn one by one under a pass that stays
// applied, each renderer still shows its own per-object built-ins.

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kQuads = 100;

class InstancedLoopPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        // Before any program is made: the GLSL layouts keep their struct arrays only with instancing.
        m_SavedSupport = InstancingSupportFlags;
        UpdateInstancingSupport();
    }
    // Cell i of the 10 x 10 grid shows (i mod 10 / 9, i div 10 / 9, i mod 7 / 6) at its centre, pixel
    // (3.2 + 6.4 (i mod 10), 3.2 + 6.4 (i div 10)) from the bottom left.
    static Vector3f GridColour(int i)
    {
        return Vector3f(float(i % 10) / 9.0f, float(i / 10) / 9.0f, float(i % 7) / 6.0f);
    }
    template <class ColourOf>
    static void ExpectCellColours(const std::vector<Pixel>& pixels, const std::vector<int>& cells, ColourOf colourOf)
    {
        for (const int i : cells)
        {
            SCOPED_TRACE(i);
            const Pixel& shown = At(pixels, int(3.2f + 6.4f * float(i % 10)), int(3.2f + 6.4f * float(i / 10)));
            const Vector3f colour = colourOf(i);
            EXPECT_NEAR(255.0f * colour.x, shown[0], 1.0f);
            EXPECT_NEAR(255.0f * colour.y, shown[1], 1.0f);
            EXPECT_NEAR(255.0f * colour.z, shown[2], 1.0f);
        }
    }
    static void ExpectGridColours(const std::vector<Pixel>& pixels, const std::vector<int>& cells)
    {
        ExpectCellColours(pixels, cells, &GridColour);
    }
    static std::vector<int> AllCells()
    {
        std::vector<int> cells(kQuads);
        for (int i = 0; i < kQuads; ++i)
            cells[size_t(i)] = i;
        return cells;
    }
    void TearDown() override
    {
        RenderLoopGLESTest::TearDown();
        InstancingSupportFlags = m_SavedSupport;
    }

    // A 10 x 10 grid of small renderers, each in its own colour; odd cells use a second mesh (a diamond), so
    // the instanced run splits into two draws inside one batch.
    std::vector<MeshRenderer*> MakeGrid(Material* material)
    {
        Mesh* diamond = Track(CreateObjectFromCode<Mesh>());
        const Vector3f corners[4] = {{0, -0.5f, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {-0.5f, 0, 0}};
        const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
        diamond->SetVertices(corners, 4);
        EXPECT_TRUE(diamond->SetIndices(triangles, 6, 0, kPrimitiveTriangles));
        diamond->RecalculateBounds();
        std::vector<MeshRenderer*> renderers;
        for (int i = 0; i < kQuads; ++i)
        {
            const Vector3f position(-0.9f + 0.2f * float(i % 10), -0.9f + 0.2f * float(i / 10), 0);
            MeshRenderer& renderer = MakeQuad("Cell", position, {material}, 0.15f);
            if (i % 2 == 1)
                renderer.SetMeshID(diamond->GetInstanceID());
            const float color[4] = {float(i % 10) / 9.0f, float(i / 10) / 9.0f, float(i % 7) / 6.0f, 1.0f};
            ShaderPropertySheet* block = ShaderPropertySheet::Create(kMemTempAlloc);
            block->SetVector(GetPropertyID("_Color"), color);
            renderer.SetCustomProperties(block);
            block->Release();
            renderers.push_back(&renderer);
        }
        return renderers;
    }
    // One frame and the draws it took.
    std::vector<Pixel> RenderCounted(Camera& camera, int32_t& draws)
    {
        m_Device->GetFrameStats().ResetFrameStats();
        std::vector<Pixel> pixels = Render(camera);
        draws = m_Device->GetFrameStats().GetDrawStats().drawCalls;
        return pixels;
    }

    uint32_t m_SavedSupport = 0;
};

TEST_F(InstancedLoopPixelTest, AnInstancedMaterialsRenderersDrawInOneInstancedDrawPerMeshWithTheirOwnColours)
{
    ASSERT_TRUE((InstancingSupportFlags & kInstancingSupported) != 0);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    // The player data's flat colour: its instancing variant reads matrix and colour per instance.
    Shader* shader = LoadPlayerDataShader("Unlit-Color.shader");
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_TRUE(shader->GetShaderImpl()->GetSubShader(0).GetPass(0)->HasInstancingVariant());
    Material* instanced = Material::CreateMaterial(shader, 0);
    m_Objects.insert(m_Objects.begin(), instanced);
    instanced->SetEnableInstancing(true);
    Material* single = Material::CreateMaterial(shader, 0);
    m_Objects.insert(m_Objects.begin(), single);
    const std::vector<MeshRenderer*> renderers = MakeGrid(single);

    int32_t draws = 0;
    const std::vector<Pixel> expected = RenderCounted(camera, draws);
    // Every renderer's own sheet keeps it out of any batch.
    EXPECT_EQ(kQuads, draws);

    for (MeshRenderer* renderer : renderers)
        renderer->SetMaterial(instanced->GetInstanceID(), 0);
    const std::vector<Pixel> actual = RenderCounted(camera, draws);
    // One batch of 100 instances, one draw per mesh: the diamonds' run starts at instance 50 of the batch.
    EXPECT_EQ(2, draws);
    EXPECT_TRUE(expected == actual);

    // The picture is the grid: a cell's centre, pixel (3.2 + 6.4 (i mod 10), 3.2 + 6.4 (i / 10)) from the
    // bottom left, shows its renderer's colour; the gaps stay black.
    ExpectGridColours(actual, {19, 42, 95});
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(actual, 6, 6));
    EXPECT_GT(CountPixels(actual, Pixel{0, 0, 0, 255}), 64 * 64 / 2);
}
} // namespace

namespace
{
// With a render thread the per-instance values are written by fill jobs that outlive the batcher's run: the
// picture is the one the drawing thread's own fill gives.
TEST_F(InstancedLoopPixelTest, FillJobsDrawTheSamePictureAsFillsOnTheDrawingThread)
{
    ASSERT_TRUE((InstancingSupportFlags & kInstancingSupported) != 0);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    Shader* shader = LoadPlayerDataShader("Unlit-Color.shader");
    Material* instanced = Material::CreateMaterial(shader, 0);
    m_Objects.insert(m_Objects.begin(), instanced);
    instanced->SetEnableInstancing(true);
    MakeGrid(instanced);
    int32_t draws = 0;
    const std::vector<Pixel> here = RenderCounted(camera, draws);
    EXPECT_EQ(2, draws);
    ExpectGridColours(here, AllCells());

    GlobalJobQueueScope jobs(2);
    const int32_t mode = GetGfxThreadingMode();
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    const std::vector<Pixel> jobbed = RenderCounted(camera, draws);
    SetGfxThreadingMode(mode);
    EXPECT_EQ(2, draws);
    EXPECT_TRUE(here == jobbed);
}

// Raises the LOD fade of chosen renderers' nodes, then draws as the camera does (no LOD group feeds the queue).
class LODFadingRender : public Camera::PerformRenderFunction
{
public:
    std::vector<std::pair<const BaseRenderer*, float>> fades;
    void Render(Camera* camera, int32_t renderingPath, CullResults* results) const override
    {
        RenderNodeQueue& queue = results->PrepareForRendering().renderNodeQueue;
        for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
        {
            RenderNode& node = queue.GetNode(uint32_t(i));
            for (const auto& [renderer, fade] : fades)
                if (node.renderer == renderer)
                    node.lodFade = fade;
        }
        Camera::DefaultPerformRenderFunction::Instance().Render(camera, renderingPath, results);
    }
};

// Renderers of one plain material and one lightmap index draw under one applied pass; each still shows its
// own per-object built-ins: its lightmap scale-offset (red, green) and its LOD fade (blue; one renderer fades
// differently from the rest). A pass applied once used to hand every draw the values of its first.
TEST_F(InstancedLoopPixelTest, RenderersUnderOneAppliedPassEachShowTheirOwnPerObjectValues)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    Material* material = Material::CreateMaterial(ScaleOffsetShader(), 0);
    m_Objects.insert(m_Objects.begin(), material);
    constexpr int kOwnFade = 37;
    const auto fadeOf = [](int i) { return i == kOwnFade ? 0.9375f : 0.5f; };
    LODFadingRender render;
    for (int i = 0; i < kQuads; ++i)
    {
        const Vector3f position(-0.9f + 0.2f * float(i % 10), -0.9f + 0.2f * float(i / 10), 0);
        MeshRenderer& renderer = MakeQuad("Cell", position, {material}, 0.15f);
        renderer.SetLightmapIndex(0, 0);
        renderer.SetLightmapST(Vector4f(float(i % 10) / 9.0f, float(i / 10) / 9.0f, 0, 0), 0);
        render.fades.emplace_back(&renderer, fadeOf(i));
    }
    GetRendererScene().ApplyPendingChanges();
    m_Device->GetFrameStats().ResetFrameStats();
    camera.StandaloneRender(Camera::kRenderFlagSetRenderTarget, nullptr, nullptr, render);
    m_Device->SetRenderTargets(BackBufferSetup());
    const std::vector<Pixel> pixels = CaptureAll();
    // Each new scale-offset ends the run of a plain program: one draw per renderer.
    EXPECT_EQ(kQuads, m_Device->GetFrameStats().GetDrawStats().drawCalls);
    ExpectCellColours(pixels, AllCells(),
                      [&](int i) { return Vector3f(float(i % 10) / 9.0f, float(i / 10) / 9.0f, fadeOf(i)); });
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(pixels, 6, 6));
}

// Renderers of one lightmap whose scale-offsets all differ. Instanced, the scale-offsets travel per instance
// and the hundred renderers are one draw, reading back byte for byte as the same renderers drawn one by one with
// the plain variant.
TEST_F(InstancedLoopPixelTest, RunsWithDifferingLightmapScaleOffsetsStayOneInstancedDraw)
{
    ASSERT_TRUE((InstancingSupportFlags & kInstancingSupported) != 0);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    Shader* shader = ScaleOffsetShader();
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_TRUE(shader->GetShaderImpl()->GetSubShader(0).GetPass(0)->HasInstancingVariant());
    Material* instanced = Material::CreateMaterial(shader, 0);
    m_Objects.insert(m_Objects.begin(), instanced);
    instanced->SetEnableInstancing(true);
    Material* single = Material::CreateMaterial(shader, 0);
    m_Objects.insert(m_Objects.begin(), single);
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < kQuads; ++i)
    {
        const Vector3f position(-0.9f + 0.2f * float(i % 10), -0.9f + 0.2f * float(i / 10), 0);
        MeshRenderer& renderer = MakeQuad("Cell", position, {single}, 0.15f);
        renderer.SetLightmapIndex(0, 0);
        renderer.SetLightmapST(Vector4f(float(i % 10) / 9.0f, float(i / 10) / 9.0f, float(i % 7) / 6.0f, 0), 0);
        renderers.push_back(&renderer);
    }

    int32_t draws = 0;
    const std::vector<Pixel> expected = RenderCounted(camera, draws);
    EXPECT_EQ(kQuads, draws);
    ExpectGridColours(expected, AllCells());
    for (MeshRenderer* renderer : renderers)
        renderer->SetMaterial(instanced->GetInstanceID(), 0);
    const std::vector<Pixel> actual = RenderCounted(camera, draws);
    // One run: before the values travelled per instance, every new scale-offset ended it (a hundred draws).
    EXPECT_EQ(1, draws);
    EXPECT_TRUE(expected == actual);
    ExpectGridColours(actual, {7, 42, 95});
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(actual, 6, 6));
}
} // namespace
