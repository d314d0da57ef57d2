// Sprite masks drawn on Mesa: through a camera's built-in render loop, sprites set to show inside a mask
// appear only under its pixels above the cut-off, those set to show outside only elsewhere, the others
// everywhere; a sprite sorted after a custom range is not clipped; and the stencil the two nodes of two
// masks leave over the same pixels, read by stencil-tested draws (2 after both back nodes, 0 after both
// front nodes).

#include "Modules/SpriteMask/Private/SpriteMask.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};
const shaderdraw::Pixel kGreen = {0, 255, 0, 255};

class SpriteMaskPixelTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        // The states are the device's: made for each test's device.
        SpriteMask::CreateStencilStates();
        SpriteRenderer::OnGfxDeviceInitialized();
    }
    void TearDown() override
    {
        SpriteMask::OnGfxDeviceCleanup();
        SpriteRenderer::OnGfxDeviceCleanup();
        SpriteRenderLoopTest::TearDown();
    }

    Texture2D* Plain(const ColorRGBA32& colour)
    {
        return PatternTexture([&](int, int) { return colour; });
    }
    Material* MaskMaterial()
    {
        if (m_MaskMaterial == nullptr)
        {
            m_MaskMaterial = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Mask.shader"), 0);
            m_Objects.insert(m_Objects.begin(), m_MaskMaterial);
        }
        return m_MaskMaterial;
    }
    GameObject& Place(const char* name, const Vector3f& position, float scale)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        go.GetTransformPtr()->SetLocalScale(Vector3f(scale, scale, 1));
        return go;
    }
    SpriteRenderer& MakeSprite(const ColorRGBA32& colour, const Vector3f& position, float scale, int32_t interaction,
                               int16_t order = 0)
    {
        SpriteRenderer& renderer = AddComponent<SpriteRenderer>(Place("Sprite", position, scale));
        renderer.SetMaterial(SpriteMaterial()->GetInstanceID(), 0);
        renderer.SetSprite(UnitSprite(Plain(colour))->GetInstanceID());
        // Half colour: the shader doubles it back to the texture's own.
        renderer.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        renderer.SetMaskInteraction(interaction);
        renderer.SetSortingOrder(order);
        return renderer;
    }
    // A unit mask at the centre (pixels 16 to 47 both ways) whose left half is opaque and right half clear.
    SpriteMask& MakeMask(bool leftHalfOnly, const Vector3f& position = Vector3f(0, 0, 0))
    {
        SpriteMask& mask = AddComponent<SpriteMask>(Place("Mask", position, 1.0f));
        mask.SetMaterial(MaskMaterial()->GetInstanceID(), 0);
        Texture2D* texture = PatternTexture([&](int x, int) {
            return ColorRGBA32(255, 255, 255, leftHalfOnly && x >= 4 ? 0 : 255);
        });
        mask.SetSprite(UnitSprite(texture)->GetInstanceID());
        return mask;
    }

    Material* m_MaskMaterial = nullptr;
};

TEST_F(SpriteMaskPixelTest, EachMaskInteractionShowsTheSpriteInsideOutsideOrEverywhere)
{
    struct Case
    {
        int32_t interaction;
        shaderdraw::Pixel underOpaque, underClear, outside;
    };
    const Case cases[] = {{kMaskInteractionNone, kRed, kRed, kRed},
                          {kMaskInteractionInside, kRed, kBlue, kBlue},
                          {kMaskInteractionOutside, kBlue, kRed, kRed}};
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        MakeMask(true);
        // The whole view.
        MakeSprite(ColorRGBA32(255, 0, 0, 255), Vector3f(0, 0, 0), 2.0f, c.interaction);
        const std::vector<Pixel> pixels = Render(camera);
        EXPECT_EQ(c.underOpaque, At(pixels, 24, 32)) << c.interaction;
        EXPECT_EQ(c.underOpaque, At(pixels, 17, 46)) << c.interaction;
        EXPECT_EQ(c.underClear, At(pixels, 40, 32)) << c.interaction;
        EXPECT_EQ(c.outside, At(pixels, 8, 32)) << c.interaction;
        EXPECT_EQ(c.outside, At(pixels, 24, 56)) << c.interaction;
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}

// A range from order 0 to 5: the red sprite at order 3 inside it is clipped to the mask, the green one at
// order 7 after it, set to show outside masks, still covers the mask's pixels.
TEST_F(SpriteMaskPixelTest, ARendererSortedAfterTheCustomRangeIsNotClipped)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    SpriteMask& mask = MakeMask(false);
    mask.SetCustomRangeActive(true);
    mask.SetSortingOrder(SpriteMask::kFrontNode, 5);
    // Left half (pixels 0 to 31) and right half (32 to 63) of the view, rows 16 to 47.
    MakeSprite(ColorRGBA32(255, 0, 0, 255), Vector3f(-0.5f, 0, 0), 1.0f, kMaskInteractionInside, 3);
    MakeSprite(ColorRGBA32(0, 255, 0, 255), Vector3f(0.5f, 0, 0), 1.0f, kMaskInteractionOutside, 7);
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kBlue, At(pixels, 8, 32)) << "inside the range, outside the mask";
    EXPECT_EQ(kRed, At(pixels, 24, 32)) << "inside the range and the mask";
    EXPECT_EQ(kGreen, At(pixels, 40, 32)) << "after the range, over the mask";
    EXPECT_EQ(kGreen, At(pixels, 56, 32));
}

// The nodes' own draws on the device: two masks' increments over the same pixels leave 2 there and 0 around
// them; their decrements bring every pixel back to 0 (saturating, so nothing wraps below the cleared 0).
TEST_F(SpriteMaskPixelTest, TwoMasksRaiseTheStencilToTwoAndTheirFrontNodesLowerItToZero)
{
    SpriteMask& first = MakeMask(false);
    SpriteMask& second = MakeMask(false);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, first);
    culling.Add(kSceneRangeDynamic, second);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    ASSERT_EQ(4, queue.GetNodeCount());
    Material* probe = ColoredMaterial(ColorRGBAf(1, 0, 0, 1));

    auto drawNodes = [&](std::initializer_list<uint32_t> nodes) {
        for (uint32_t index : nodes)
        {
            const RenderNode& node = queue.GetNode(index);
            const int32_t channels = ApplyPassWithIdentityView(*MaskMaterial());
            ASSERT_GE(channels, 0);
            m_Device->SetWorldMatrix(node.transformInfo.worldMatrix);
            node.draw(queue, index, uint32_t(channels), 0);
        }
    };
    // Red where the stencil equals `value`.
    auto probeStencil = [&](uint8_t value) {
        GfxStencilState state;
        std::memset(&state, 0, sizeof(state));
        state.enabled = 1;
        state.readMask = 0xFF;
        state.writeMask = 0;
        // Equal.
        state.frontFunction = state.backFunction = 3;
        const int32_t channels = ApplyPassWithIdentityView(*probe);
        ASSERT_GE(channels, 0);
        m_Device->SetStencilState(m_Device->CreateStencilState(state), value);
        Matrix4x4f whole;
        whole.SetScale(Vector3f(2, 2, 1));
        m_Device->SetWorldMatrix(whole);
        ASSERT_TRUE(DrawMeshSubMesh(*m_Device, QuadMesh(), uint32_t(channels), 0));
    };

    ClearTarget(ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    drawNodes({0, 2});
    probeStencil(2);
    std::vector<Pixel> pixels = CaptureAll();
    EXPECT_EQ(kRed, At(pixels, 32, 32)) << "both increments";
    EXPECT_EQ(kRed, At(pixels, 17, 46));
    EXPECT_EQ(kBlue, At(pixels, 8, 8)) << "no mask there";
    // The second pair of decrements would wrap the stencil to 255 outside the masks without saturation.
    drawNodes({1, 3, 1, 3});
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    probeStencil(0);
    pixels = CaptureAll();
    EXPECT_EQ(64 * 64, CountPixels(pixels, kRed)) << "decrements saturate at 0";
    queue.Clear(false);
}
} // namespace
