// Sprites drawn instanced through a camera's built-in render loop on Mesa: with an instancing material the
// sprite renderers draw from their sprites' own device buffers, one instanced draw per run of one sprite, each
// instance's matrix, renderer colour and flips from the instancing buffers; the picture is byte for byte the one
// the same renderers give with CPU-written vertices.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

#include <gtest/gtest.h>

namespace
{
class SpriteInstancingPixelTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        // Before any program is made: the GLSL layouts keep their struct arrays only with instancing.
        m_SavedSupport = InstancingSupportFlags;
        UpdateInstancingSupport();
        Shader* shader = LoadPlayerDataShader("Sprites-Default.shader");
        ASSERT_NE(nullptr, shader);
        ASSERT_TRUE(shader->GetShaderImpl()->GetSubShader(0).GetPass(0)->HasInstancingVariant());
        m_Plain = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), m_Plain);
        m_Instanced = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), m_Instanced);
        m_Instanced->SetEnableInstancing(true);
    }
    void TearDown() override
    {
        SpriteRenderLoopTest::TearDown();
        InstancingSupportFlags = m_SavedSupport;
    }

    SpriteRenderer& MakeSprite(Sprite* sprite, const Vector3f& position, float scale)
    {
        GameObject& go = NewGameObject("Sprite");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        go.GetTransformPtr()->SetLocalScale(Vector3f(scale, scale, 1));
        SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
        renderer.SetMaterial(m_Plain->GetInstanceID(), 0);
        renderer.SetSprite(sprite->GetInstanceID());
        m_Renderers.push_back(&renderer);
        return renderer;
    }
    void UseMaterial(Material* material)
    {
        for (SpriteRenderer* renderer : m_Renderers)
            renderer->SetMaterial(material->GetInstanceID(), 0);
    }
    struct Frame
    {
        std::vector<Pixel> pixels;
        GfxDrawStats stats;
    };
    // The second of two frames: the first uploads the sprites' buffers and the default streams.
    Frame RenderSecond(Camera& camera)
    {
        Render(camera);
        m_Device->GetFrameStats().ResetFrameStats();
        Frame frame;
        frame.pixels = Render(camera);
        frame.stats = m_Device->GetFrameStats().GetDrawStats();
        return frame;
    }

    Material* m_Plain = nullptr;
    Material* m_Instanced = nullptr;
    std::vector<SpriteRenderer*> m_Renderers;
    uint32_t m_SavedSupport = 0;
};

// Quadrants of the texture: red bottom left, green bottom right, magenta top left, cyan top right.
ColorRGBA32 QuadrantTexel(int x, int y)
{
    return ColorRGBA32(x < 4 ? 255 : 0, x >= 4 ? 255 : 0, y >= 4 ? 255 : 0, 255);
}

TEST_F(SpriteInstancingPixelTest, SpritesOfAnInstancingMaterialDrawInOneInstancedDrawPerSpriteAsTheyDoOnTheCPU)
{
    ASSERT_TRUE((InstancingSupportFlags & kInstancingSupported) != 0);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    Texture2D* texture = PatternTexture(&QuadrantTexel);
    Sprite* large = UnitSprite(texture);
    // The same texels at 12 pixels per unit: two thirds of the size, geometry of its own.
    Sprite* small = Sprite::CreateSprite(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 12, 0,
                                         Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
    ASSERT_NE(nullptr, small);
    m_Objects.insert(m_Objects.begin(), small);
    // A 10 x 10 grid that does not overlap: 60 large sprites, then (a higher order) 40 small ones, flipped and
    // tinted each its own way.
    const auto flipX = [](int i) { return i % 3 == 0; };
    const auto flipY = [](int i) { return i % 4 == 0; };
    const auto green = [](int i) { return float(i % 5) / 4.0f; };
    for (int i = 0; i < 100; ++i)
    {
        SpriteRenderer& renderer =
            MakeSprite(i < 60 ? large : small, Vector3f(-0.9f + 0.2f * float(i % 10), -0.9f + 0.2f * float(i / 10), 0),
                       0.15f);
        renderer.SetSortingOrder(i < 60 ? 0 : 1);
        renderer.SetFlipX(flipX(i));
        renderer.SetFlipY(flipY(i));
        renderer.SetColor(ColorRGBAf(1, green(i), 1, 1));
    }

    const Frame cpu = RenderSecond(camera);
    // Every sprite's vertices are written on the CPU: one batch.
    EXPECT_EQ(1, cpu.stats.drawCalls);
    EXPECT_GT(cpu.stats.vertexUploadBytes, 0);

    UseMaterial(m_Instanced);
    const Frame instanced = RenderSecond(camera);
    // One batch of 100 instances, one draw per sprite (the small ones' run at instance 60 of the batch), from the
    // sprites' own buffers: no vertex written, four per instance drawn.
    EXPECT_EQ(2, instanced.stats.drawCalls);
    EXPECT_EQ(0, instanced.stats.vertexUploadBytes);
    EXPECT_EQ(400, instanced.stats.vertices);
    int differing = 0;
    for (size_t i = 0; i < cpu.pixels.size(); ++i)
        differing += cpu.pixels[i] == instanced.pixels[i] ? 0 : 1;
    EXPECT_EQ(0, differing);

    // Each probed cell shows its own flips and tint: the large sprite covers 4.8 pixels around the cell centre
    // 3.2 + 6.4 j, its quadrants at int(centre) - 2 and int(centre) + 1.
    for (const int i : {13, 15, 20, 24, 47})
    {
        SCOPED_TRACE(i);
        const int cx = int(3.2f + 6.4f * float(i % 10)), cy = int(3.2f + 6.4f * float(i / 10));
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx)
            {
                const int tx = flipX(i) ? 1 - qx : qx, ty = flipY(i) ? 1 - qy : qy;
                const Pixel& shown = At(instanced.pixels, qx == 0 ? cx - 2 : cx + 1, qy == 0 ? cy - 2 : cy + 1);
                EXPECT_EQ(tx == 0 ? 255 : 0, shown[0]) << qx << qy;
                EXPECT_NEAR(tx == 1 ? 255.0f * green(i) : 0.0f, shown[1], 1.0f) << qx << qy;
                EXPECT_EQ(ty == 1 ? 255 : 0, shown[2]) << qx << qy;
            }
    }
    // The small sprites are smaller: 3.2 pixels, so a large one's corner pixel is background in their cells.
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(instanced.pixels, int(3.2f + 6.4f * 3) - 2, int(3.2f + 6.4f * 7) - 2));
    EXPECT_NE((Pixel{0, 0, 0, 255}), At(instanced.pixels, int(3.2f + 6.4f * 3), int(3.2f + 6.4f * 7)));
}

// Sliced renderers of one sprite share its ID but each draws geometry of its own: instanced, each keeps its own
// size, as on the CPU.
TEST_F(SpriteInstancingPixelTest, SlicedRenderersOfOneSpriteKeepTheirOwnGeometryWhenInstanced)
{
    ASSERT_TRUE((InstancingSupportFlags & kInstancingSupported) != 0);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    Texture2D* framedTexture = PatternTexture([](int x, int y) {
        const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
        return inside ? ColorRGBA32(0, 255, 0, 255) : ColorRGBA32(255, 0, 0, 255);
    });
    Sprite* framed = Sprite::CreateSprite(framedTexture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8, 0,
                                          Sprite::kMeshFullRect, Vector4f(2, 2, 2, 2), false);
    ASSERT_NE(nullptr, framed);
    m_Objects.insert(m_Objects.begin(), framed);
    SpriteRenderer& wide = MakeSprite(framed, Vector3f(0, 0.5f, 0), 1);
    wide.SetDrawMode(1);
    wide.SetSize(Vector2f(1.5f, 0.75f));
    SpriteRenderer& narrow = MakeSprite(framed, Vector3f(0, -0.5f, 0), 1);
    narrow.SetDrawMode(1);
    narrow.SetSize(Vector2f(0.75f, 0.75f));

    const Frame cpu = RenderSecond(camera);
    UseMaterial(m_Instanced);
    const Frame instanced = RenderSecond(camera);
    EXPECT_EQ(0, instanced.stats.vertexUploadBytes);
    EXPECT_EQ(2, instanced.stats.drawCalls);
    EXPECT_TRUE(cpu.pixels == instanced.pixels);
    // The wide panel spans pixels 8 to 55 across, the narrow one 20 to 43: its row is background at 10.
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(instanced.pixels, 10, 48));
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(instanced.pixels, 10, 16));
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(instanced.pixels, 22, 16));
}
} // namespace
