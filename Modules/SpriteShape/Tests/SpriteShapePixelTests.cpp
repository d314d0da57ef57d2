// Sprite shapes drawn on Mesa through a camera's built-in render loop: two sub-meshes each with its own
// sprite's texture and the renderer colour, and the mask interactions clipping a shape to a sprite mask or
// away from it.

#include "Modules/SpriteMask/Private/SpriteMask.h"
#include "Modules/SpriteShape/Private/SpriteShapeRenderer.h"
#include "Modules/SpriteShape/Tests/SpriteShapeTestSupport.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace spriteshapetest;

// The cameras clear to blue, so a blue pixel means that nothing was drawn there; black can only
// come from a shape whose colour was multiplied away.
const shaderdraw::Pixel kShapeBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kShapeRed = {255, 0, 0, 255};
const shaderdraw::Pixel kShapeGreen = {0, 255, 0, 255};
const shaderdraw::Pixel kShapeBlack = {0, 0, 0, 255};

class SpriteShapePixelTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before the states are made and goes down after they are freed,
        // so both state sets live entirely inside one test's device.
        SpriteRenderLoopTest::SetUp();
        // The interaction states belong to each test's device.
        SpriteShapeRenderer::OnGfxDeviceInitialized();
        SpriteMask::CreateStencilStates();
    }
    void TearDown() override
    {
        SpriteMask::OnGfxDeviceCleanup();
        SpriteShapeRenderer::OnGfxDeviceCleanup();
        SpriteRenderLoopTest::TearDown();
    }

    Material* ShapeMaterial()
    {
        // Created on the first call and cached, so all shapes of one test share a material. It
        // goes to the front of m_Objects, ahead of whatever is already listed.
        if (m_ShapeMaterial == nullptr)
        {
            m_ShapeMaterial = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Default.shader"), 0);
            m_Objects.insert(m_Objects.begin(), m_ShapeMaterial);
        }
        return m_ShapeMaterial;
    }
    Texture2D* Plain(const ColorRGBA32& colour)
    {
        return PatternTexture([&](int, int) { return colour; });
    }
    // Two quads side by side over rows 16 to 47: the left half of the view with sprite 0 (red), the right half
    // with sprite 1 (green).
    SpriteShapeRenderer& MakeShape(int32_t interaction)
    {
        GameObject& go = NewGameObject("Shape");
        m_GameObjects.push_back(&go);
        SpriteShapeRenderer& shape = AddComponent<SpriteShapeRenderer>(go);
        shape.SetMaterial(ShapeMaterial()->GetInstanceID(), 0);
        dynamic_array<PPtr<Sprite>> sprites(kMemTempAlloc);
        sprites.push_back(PPtr<Sprite>(UnitSprite(Plain(ColorRGBA32(255, 0, 0, 255)))));
        sprites.push_back(PPtr<Sprite>(UnitSprite(Plain(ColorRGBA32(0, 255, 0, 255)))));
        shape.SetSprites(sprites);
        shape.SetMaskInteraction(interaction);
        // Quad 0 covers x from -1 to 0 and quad 1 from 0 to 1, both with y from -0.5 to 0.5. At 32
        // pixels to the unit, x = 0 falls on column 32.
        FillQuads(*shape.GetInput(), 2, -1.0f, 1.0f, -0.5f, 1.0f);
        SetSegments(*shape.GetInput(), {Quad(0), Quad(1)});
        // FillQuads gives the eight vertices z values 0 to 7, so the box is centred on z = 4 with
        // an extent of 4. A flat box at z = 0 would not enclose them.
        shape.SetLocalAABB(AABB(Vector3f(0, 0, 4), Vector3f(1, 0.5f, 4)));
        // Requested last, once sprites, quads and segments are in place; the sub-meshes appear
        // when the shape is prepared for rendering.
        shape.SetRebuildState(SpriteShapeRenderer::kRebuildGeometry);
        return shape;
    }
    // A unit mask over the left half of the shape.
    void MakeLeftMask()
    {
        GameObject& go = NewGameObject("Mask");
        m_GameObjects.push_back(&go);
        // Half a unit to the left, the mask spans x from -1 to 0, which is exactly the red quad
        // and none of the green one.
        go.GetTransformPtr()->SetPosition(Vector3f(-0.5f, 0, 0));
        SpriteMask& mask = AddComponent<SpriteMask>(go);
        Material* material = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Mask.shader"), 0);
        m_Objects.insert(m_Objects.begin(), material);
        mask.SetMaterial(material->GetInstanceID(), 0);
        mask.SetSprite(UnitSprite(Plain(ColorRGBA32(255, 255, 255, 255)))->GetInstanceID());
    }
    void ClearScene()
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        // The pointers dangle once the objects are destroyed, so the list is emptied before the
        // next case fills it.
        m_GameObjects.clear();
        // Takes the destroyed renderers out of the scene now, so that they cannot show up in the
        // next case's picture.
        GetRendererScene().ApplyPendingChanges();
    }

    Material* m_ShapeMaterial = nullptr;
};

TEST_F(SpriteShapePixelTest, TwoSubMeshesDrawWithTheirTwoTexturesAndTheRendererColour)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    SpriteShapeRenderer& shape = MakeShape(kMaskInteractionNone);
    std::vector<Pixel> pixels = Render(camera);
    // Checked after Render, because drawing the frame is what carries out the requested rebuild.
    ASSERT_EQ(2u, shape.GetRenderData()->geometry->m_SubMeshes.size());
    // Two opposite corners of each quad are sampled a few pixels inside its edges, so rounding at
    // an edge cannot change the result.
    EXPECT_EQ(kShapeRed, At(pixels, 4, 20));
    EXPECT_EQ(kShapeRed, At(pixels, 28, 44));
    EXPECT_EQ(kShapeGreen, At(pixels, 36, 20));
    EXPECT_EQ(kShapeGreen, At(pixels, 60, 44));
    EXPECT_EQ(kShapeBlue, At(pixels, 32, 8)) << "below the shape";
    EXPECT_EQ(kShapeBlue, At(pixels, 32, 56)) << "above the shape";

    // Cyan takes the red away from both sub-meshes.
    shape.SetColor(ColorRGBAf(0, 1, 1, 1));
    // No rebuild is requested here: the colour reaches the draw as a property. Red (1, 0, 0) times
    // cyan (0, 1, 1) is black, while green keeps its full value.
    pixels = Render(camera);
    EXPECT_EQ(kShapeBlack, At(pixels, 16, 32));
    EXPECT_EQ(kShapeGreen, At(pixels, 48, 32));
}

TEST_F(SpriteShapePixelTest, MaskInteractionsClipTheShapeToAMaskOrAwayFromIt)
{
    struct Case
    {
        int32_t interaction;
        shaderdraw::Pixel underMask, besideMask;
    };
    // The mask covers only the red quad. Inside therefore loses the green quad to the clear
    // colour, Outside loses the red one, and None keeps both although a mask is present.
    const Case cases[] = {{kMaskInteractionNone, kShapeRed, kShapeGreen},
                          {kMaskInteractionInside, kShapeRed, kShapeBlue},
                          {kMaskInteractionOutside, kShapeBlue, kShapeGreen}};
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        MakeLeftMask();
        MakeShape(c.interaction);
        const std::vector<Pixel> pixels = Render(camera);
        // Column 16 is the middle of the red quad and column 48 the middle of the green one, both
        // far from the mask's edge.
        EXPECT_EQ(c.underMask, At(pixels, 16, 32)) << c.interaction;
        EXPECT_EQ(c.besideMask, At(pixels, 48, 32)) << c.interaction;
        ClearScene();
    }
}
} // namespace
