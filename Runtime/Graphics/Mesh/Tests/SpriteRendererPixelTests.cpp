// A sliced sprite drawn on Mesa: the renderer's render node fills the sliced geometry (the tiling job runs and
// the geometry is uploaded), and the render data it draws, with the renderer's material and its custom
// properties (the sprite's texture), shows the 9-slice border at its natural size while the centre stretches.
// After a device clean-up and re-initialisation the tiled data is rebuilt and draws the same picture.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/2D/Tests/SpriteMeshDraw.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture2D.h"

#include "Tests/Support/GlobalJobQueueScope.h"

#include <memory>
#include <vector>

namespace
{
const shaderdraw::Pixel kRed = {255, 0, 0, 255};
const shaderdraw::Pixel kGreen = {0, 255, 0, 255};
const shaderdraw::Pixel kBlack = {0, 0, 0, 255};

class SpriteRendererPixelTest : public MeshDrawGLESTest
{
protected:
    void SetUp() override
    {
        MeshDrawGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
    }
    void TearDown() override
    {
        m_Jobs.reset();
        MeshDrawGLESTest::TearDown();
    }

    // 30 x 30 texels: a 10-texel red frame around a green centre, point sampled.
    Texture2D* FramedTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.insert(m_Objects.begin(), texture);
        EXPECT_TRUE(texture->InitTexture(30, 30, 4, 0));
        texture->SetIsReadable(true);
        std::vector<ColorRGBA32> texels(30 * 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
            {
                const bool centre = x >= 10 && x < 20 && y >= 10 && y < 20;
                texels[size_t(y * 30 + x)] = centre ? ColorRGBA32(0, 255, 0, 255) : ColorRGBA32(255, 0, 0, 255);
            }
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        texture->SetFilterMode(0);
        texture->UploadTexture();
        return texture;
    }

    // The node prepares the geometry; its render data is drawn with the material and the renderer's sheet.
    void DrawRenderer(SpriteRenderer& renderer, Material& material)
    {
        renderertest::TestCulling culling;
        culling.Add(kSceneRangeDynamic, renderer);
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        ASSERT_EQ(1, queue.GetNodeCount());
        queue.Clear(false);
        SpriteRenderData* data = renderer.GetRenderDataToDraw();
        ASSERT_EQ(&renderer.GetTiledRenderData(), data);

        ClearTarget(ColorRGBAf(0, 0, 0, 1));
        const int32_t channels = ApplyPassWithIdentityView(material);
        ASSERT_GE(channels, 0);
        m_Device->SetShaderPropertiesShared(renderer.GetCustomProperties());
        m_Device->SetWorldMatrix(renderer.GetTransformInfo().worldMatrix);
        ASSERT_TRUE(DrawSpriteMesh(*m_Device, *data, uint32_t(channels)));
    }

    // The sliced sprite of 1.5 x 1 units covers columns 8 to 55 and rows 16 to 47; its 10-texel border at 80
    // texels per unit is 4 pixels wide on every side.
    void ExpectFramedPicture()
    {
        const std::vector<Pixel> frame = CaptureAll();
        for (int row : {20, 32, 43})
        {
            EXPECT_EQ(kRed, frame[size_t(row * 64 + 9)]) << row;
            EXPECT_EQ(kRed, frame[size_t(row * 64 + 54)]) << row;
            EXPECT_EQ(kGreen, frame[size_t(row * 64 + 13)]) << row;
            EXPECT_EQ(kGreen, frame[size_t(row * 64 + 50)]) << row;
            EXPECT_EQ(kBlack, frame[size_t(row * 64 + 6)]) << row;
            EXPECT_EQ(kBlack, frame[size_t(row * 64 + 57)]) << row;
        }
        for (int column : {12, 32, 51})
        {
            EXPECT_EQ(kRed, frame[size_t(17 * 64 + column)]) << column;
            EXPECT_EQ(kRed, frame[size_t(46 * 64 + column)]) << column;
            EXPECT_EQ(kGreen, frame[size_t(21 * 64 + column)]) << column;
            EXPECT_EQ(kGreen, frame[size_t(42 * 64 + column)]) << column;
        }
        // Stretched like a simple sprite, the frame would be 16 pixels wide at the sides.
        EXPECT_NEAR(48 * 32 - 40 * 24, CountPixels(frame, kRed), 48);
    }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
};

TEST_F(SpriteRendererPixelTest, ASlicedSpriteKeepsItsBorderAtNaturalSize)
{
    Texture2D* texture = FramedTexture();
    Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 30, 30), Vector2f(0.5f, 0.5f), 80, 0,
                                          Sprite::kMeshFullRect, Vector4f(10, 10, 10, 10), false);
    ASSERT_NE(nullptr, sprite);
    m_Objects.insert(m_Objects.begin(), sprite);
    Material* material = Material::CreateMaterial(LoadPlayerDataShader("Internal-GUITexture.shader"), 0);
    m_Objects.insert(m_Objects.begin(), material);

    GameObject& go = NewGameObject("Framed");
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
    renderer.SetMaterial(material->GetInstanceID(), 0);
    renderer.SetSprite(sprite->GetInstanceID());
    renderer.SetDrawMode(1);
    renderer.SetSize(Vector2f(1.5f, 1.0f));
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    DrawRenderer(renderer, *material);
    ExpectFramedPicture();

    // The device goes away and comes back: the stencil states are made again and the data re-uploaded.
    SpriteRenderer::OnGfxDeviceCleanup();
    EXPECT_TRUE(renderer.GetTiledRenderData().NeedsUpload());
    EXPECT_EQ(nullptr, SpriteRenderer::GetMaskInteractionStencilState(1));
    SpriteRenderer::OnGfxDeviceInitialized();
    EXPECT_NE(nullptr, SpriteRenderer::GetMaskInteractionStencilState(1));
    EXPECT_NE(SpriteRenderer::GetMaskInteractionStencilState(1), SpriteRenderer::GetMaskInteractionStencilState(2));
    EXPECT_EQ(nullptr, SpriteRenderer::GetMaskInteractionStencilState(3));
    DrawRenderer(renderer, *material);
    EXPECT_FALSE(renderer.GetTiledRenderData().NeedsUpload());
    ExpectFramedPicture();

    DestroyGameObject(go);
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Material>(), materials, true);
    for (Object* made : materials)
        if (made != material)
            DeleteObjectAndUnregister(made);
}
} // namespace
