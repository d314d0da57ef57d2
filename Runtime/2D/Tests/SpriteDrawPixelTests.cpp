// Sprite renderers drawn on Mesa: through a camera's built-in render loop (the sprite's texture and the
// renderer colour written into the dynamic vertices, sorting orders deciding which of two overlapping sprites
// is on top, flips mirroring the sprite), and a run of sprites drawn as one batch reading back the same
// pixels as the same sprites drawn one by one.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"

#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};
const shaderdraw::Pixel kGreen = {0, 255, 0, 255};

class SpriteDrawPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
    }
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
        m_Jobs.reset();
        RenderLoopGLESTest::TearDown();
    }

    // 8 x 8 texels, the left half `left` and the right half `right`, point sampled.
    Texture2D* HalvesTexture(const ColorRGBA32& left, const ColorRGBA32& right)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.insert(m_Objects.begin(), texture);
        EXPECT_TRUE(texture->InitTexture(8, 8, 4, 0));
        std::vector<ColorRGBA32> texels(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                texels[size_t(y * 8 + x)] = x < 4 ? left : right;
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        texture->SetFilterMode(0);
        texture->UploadTexture();
        return texture;
    }
    // A 1 x 1 unit sprite of the whole texture, pivot at its centre.
    Sprite* UnitSprite(Texture2D* texture)
    {
        Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8, 0,
                                              Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
        EXPECT_NE(nullptr, sprite);
        m_Objects.insert(m_Objects.begin(), sprite);
        return sprite;
    }
    // The textured quads shader: texture times twice the vertex colour, always on top of what is there.
    Material* SpriteMaterial()
    {
        if (m_Material == nullptr)
        {
            m_Material = Material::CreateMaterial(LoadPlayerDataShader("Internal-GUITexture.shader"), 0);
            m_Objects.insert(m_Objects.begin(), m_Material);
        }
        return m_Material;
    }
    SpriteRenderer& MakeSprite(const char* name, Sprite* sprite, const Vector3f& position, float scale = 1.0f)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        go.GetTransformPtr()->SetLocalScale(Vector3f(scale, scale, 1));
        SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
        renderer.SetMaterial(SpriteMaterial()->GetInstanceID(), 0);
        renderer.SetSprite(sprite->GetInstanceID());
        // Half colour: the shader doubles it back to the texture's own.
        renderer.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        return renderer;
    }
    int32_t DrawCalls() { return m_Device->GetFrameStats().GetDrawStats().drawCalls; }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    Material* m_Material = nullptr;
};

TEST_F(SpriteDrawPixelTest, ASpriteRendererAppearsInTheCameraFrameWithItsColour)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Sprite* red = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)));
    MakeSprite("Red", red, Vector3f(0, 0, 0));
    Sprite* white = UnitSprite(HalvesTexture(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)));
    // A quarter-size white sprite in the top-right corner, tinted: the colour reaches the pixels.
    SpriteRenderer& tinted = MakeSprite("Tinted", white, Vector3f(0.75f, 0.75f, 0), 0.25f);
    tinted.SetColor(ColorRGBAf(0, 0.25f, 0.5f, 1));
    const std::vector<Pixel> pixels = Render(camera);
    // The unit sprite covers pixels 16 to 47.
    EXPECT_EQ(kRed, At(pixels, 32, 32));
    EXPECT_EQ(kRed, At(pixels, 17, 46));
    EXPECT_EQ(kRed, At(pixels, 46, 17));
    EXPECT_EQ(kBlue, At(pixels, 14, 32));
    EXPECT_EQ(kBlue, At(pixels, 32, 49));
    EXPECT_EQ(kBlue, At(pixels, 2, 2));
    // The tinted one covers 52 to 59: white times (0, 0.5, 1).
    const Pixel tint = At(pixels, 56, 56);
    EXPECT_EQ(0, tint[0]);
    EXPECT_NEAR(128, tint[1], 2);
    EXPECT_EQ(255, tint[2]);
    EXPECT_EQ(kBlue, At(pixels, 50, 56));
}

struct OrderCase
{
    int16_t leftOrder;
    int16_t rightOrder;
    bool leftOnTop;
};

TEST_F(SpriteDrawPixelTest, TheHigherSortingOrderDrawsOnTopWhateverTheCreationOrder)
{
    const OrderCase cases[] = {{5, -3, true}, {-3, 5, false}, {0, 1, false}, {2, 1, true}};
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.leftOrder << " " << c.rightOrder);
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        Sprite* red = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)));
        Sprite* green = UnitSprite(HalvesTexture(ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 255, 0, 255)));
        // The right one is made first and lies nearer the camera: only the orders decide.
        SpriteRenderer& right = MakeSprite("Right", green, Vector3f(0.25f, 0, -1));
        SpriteRenderer& left = MakeSprite("Left", red, Vector3f(-0.25f, 0, 0));
        left.SetSortingOrder(c.leftOrder);
        right.SetSortingOrder(c.rightOrder);
        const std::vector<Pixel> pixels = Render(camera);
        // Left covers 8 to 39, right 24 to 55.
        EXPECT_EQ(kRed, At(pixels, 12, 32));
        EXPECT_EQ(kGreen, At(pixels, 50, 32));
        EXPECT_EQ(c.leftOnTop ? kRed : kGreen, At(pixels, 32, 32));
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}

TEST_F(SpriteDrawPixelTest, FlippedSpritesAreMirroredInTheirBatches)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Sprite* halves = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)));
    SpriteRenderer& plain = MakeSprite("Plain", halves, Vector3f(-0.5f, 0.5f, 0), 0.5f);
    SpriteRenderer& flipped = MakeSprite("Flipped", halves, Vector3f(0.5f, 0.5f, 0), 0.5f);
    flipped.SetFlipX(true);
    // A run of its own on the lower half: the sprite of another texture between breaks the batch.
    SpriteRenderer& alone = MakeSprite("Alone", halves, Vector3f(0, -0.5f, 0), 0.5f);
    alone.SetFlipX(true);
    alone.SetSortingOrder(2);
    Sprite* other = UnitSprite(HalvesTexture(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)));
    MakeSprite("Other", other, Vector3f(-0.9f, -0.9f, 0), 0.1f).SetSortingOrder(1);
    plain.SetSortingOrder(0);
    flipped.SetSortingOrder(0);
    const std::vector<Pixel> pixels = Render(camera);
    // Plain covers 8 to 23 (red then green), flipped 40 to 55 (green then red), both rows 40 to 55.
    EXPECT_EQ(kRed, At(pixels, 10, 48));
    EXPECT_EQ(kGreen, At(pixels, 21, 48));
    EXPECT_EQ(kGreen, At(pixels, 42, 48));
    EXPECT_EQ(kRed, At(pixels, 53, 48));
    // Alone covers 24 to 39, rows 8 to 23.
    EXPECT_EQ(kGreen, At(pixels, 26, 16));
    EXPECT_EQ(kRed, At(pixels, 37, 16));
}

TEST_F(SpriteDrawPixelTest, ABatchOfSpritesReadsBackAsTheSameSpritesDrawnOneByOne)
{
    Sprite* halves = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)));
    std::vector<SpriteRenderer*> renderers;
    // 100 sprites on a 10 x 10 grid in clip space, overlapping their neighbours, some flipped and tinted.
    for (int i = 0; i < 100; ++i)
    {
        const float x = -0.9f + 0.2f * float(i % 10), y = -0.9f + 0.2f * float(i / 10);
        SpriteRenderer& renderer = MakeSprite("Grid", halves, Vector3f(x, y, 0), 0.3f);
        renderer.SetFlipX(i % 3 == 0);
        renderer.SetFlipY(i % 7 == 0);
        renderer.SetColor(ColorRGBAf(0.5f, float(i % 5) / 8.0f, 0.5f, 1));
        renderers.push_back(&renderer);
    }
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    for (SpriteRenderer* renderer : renderers)
        culling.Add(kSceneRangeDynamic, *renderer);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    ASSERT_EQ(100, queue.GetNodeCount());

    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    int32_t channels = ApplyPassWithIdentityView(*SpriteMaterial());
    ASSERT_GE(channels, 0);
    const int32_t before = DrawCalls();
    for (uint32_t i = 0; i < 100; ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        m_Device->SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
        DrawSpriteNode(queue, i, uint32_t(channels), 0);
    }
    EXPECT_EQ(100, DrawCalls() - before);
    const std::vector<Pixel> single = CaptureAll();

    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    channels = ApplyPassWithIdentityView(*SpriteMaterial());
    std::vector<BatchInstanceData> instances(100);
    for (uint32_t i = 0; i < 100; ++i)
        instances[i] = BatchInstanceData{i, 0, {}};
    const int32_t batchedBefore = DrawCalls();
    DrawSpriteNodesBatched(queue, RenderNodeBatch{instances.data(), instances.size(), nullptr}, uint32_t(channels));
    EXPECT_EQ(1, DrawCalls() - batchedBefore);
    const std::vector<Pixel> batched = CaptureAll();

    EXPECT_GT(CountPixels(single, kRed), 500);
    EXPECT_LT(CountPixels(single, kBlue), 64 * 64 / 2);
    int differing = 0;
    for (size_t i = 0; i < single.size(); ++i)
        differing += single[i] == batched[i] ? 0 : 1;
    EXPECT_EQ(0, differing);
    queue.Clear(false);

    // Mask interactions 0, 0, 1 in a row: the first two are one draw, the third another.
    renderers[2]->SetMaskInteraction(1);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling three;
    for (int i = 0; i < 3; ++i)
        three.Add(kSceneRangeDynamic, *renderers[size_t(i)]);
    RenderNodeQueue maskQueue(kMemRenderer);
    maskQueue.Build(three.Sources(), 0);
    ASSERT_EQ(3, maskQueue.GetNodeCount());
    EXPECT_EQ(1, static_cast<const SpriteNodeData*>(maskQueue.GetNode(2).perTypeData)->maskInteraction);
    channels = ApplyPassWithIdentityView(*SpriteMaterial());
    const int32_t maskBefore = DrawCalls();
    DrawSpriteNodesBatched(maskQueue, RenderNodeBatch{instances.data(), 3, nullptr}, uint32_t(channels));
    EXPECT_EQ(2, DrawCalls() - maskBefore);
    maskQueue.Clear(false);
}
TEST_F(SpriteDrawPixelTest, ASpriteOfTwoSubMeshesWarnsEachFrameAndDrawsNothing)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Sprite* red = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)));
    SharedMeshData* geometry = red->GetRenderData().GetWritableSharedData();
    ASSERT_EQ(1u, geometry->m_SubMeshes.size());
    geometry->m_SubMeshes.push_back(geometry->m_SubMeshes[0]);
    MakeSprite("Broken", red, Vector3f(0, 0, 0));
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame)
    {
        const std::vector<Pixel> pixels = Render(camera);
        EXPECT_EQ(64 * 64, CountPixels(pixels, kBlue));
    }
    EXPECT_EQ(2, log.Count("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite."));
}
} // namespace
