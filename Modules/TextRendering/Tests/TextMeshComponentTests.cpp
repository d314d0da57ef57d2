// The 3D text component: its mesh from the cached layout, the renderer hand-over, regeneration only on change,
// the length limit, character size and z offset.

#include "Modules/TextRendering/Public/TextMesh.h"
#include "Modules/TextRendering/Tests/TextLayoutTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/LogCapture.h"

#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
using namespace textlayouttest;
using TextRendering::Font;
using TextRenderingPrivate::TextMesh;

// Fixture for the 3D text: it adds a font that has a material, a factory for text objects and a
// list of the game objects to destroy. A test that makes its own game object must push it to
// m_GameObjects itself.
class TextMeshComponentTest : public TextLayoutFixture
{
protected:
    void TearDown() override
    {
        // The game objects, and with them their text components, go before the base teardown runs,
        // because the components still refer to the font and material made by the fixture.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        TextLayoutFixture::TearDown();
    }
    // Gives the metric font a fresh material as its default. The material is listed in m_Objects
    // with the fixture's other objects, so a test need not delete it.
    Font& FontWithMaterial()
    {
        Font& font = MetricFont();
        Material* material = CreateObjectFromCode<Material>();
        m_Objects.push_back(material);
        font.m_DefaultMaterial = material;
        return font;
    }
    // The renderer is added before the text, so the text finds it at once. With withRenderer false
    // the object has none, and a test can add one later.
    TextMesh& NewText(Font& font, const char* text, bool withRenderer = true)
    {
        GameObject& go = NewGameObject("Text");
        m_GameObjects.push_back(&go);
        // One slot with no material in it: the state in which a text may put its font's material
        // there.
        if (withRenderer)
            AddComponent<MeshRenderer>(go).SetMaterialCount(1);
        TextMesh& mesh = AddComponent<TextMesh>(go);
        mesh.m_Font = &font;
        mesh.m_Text = text;
        // The fields above are written directly, past the setters, so the mesh has to be built by
        // this call.
        mesh.ApplyToMesh();
        return mesh;
    }
    // Returns a copy, so that positions taken before a second ApplyToMesh can still be compared
    // with the new ones in the same mesh.
    static std::vector<Vector3f> Positions(Mesh& mesh)
    {
        dynamic_array<Vector3f> out(kMemTempAlloc);
        mesh.GetVertices(out);
        return std::vector<Vector3f>(out.begin(), out.end());
    }
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(TextMeshComponentTest, TheMeshHoldsTheGlyphQuadsScaledByCharacterSizeAndPixelScale)
{
    Font& font = FontWithMaterial();
    TextMesh& text = NewText(font, "Hi");
    Mesh* mesh = text.GetMesh();
    // Two glyphs of four vertices make 8. Two triangles for each quad make the 12 indices checked
    // below.
    ASSERT_EQ(8u, mesh->GetVertexCount());
    EXPECT_EQ(61u, mesh->GetHideFlags());
    ASSERT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_EQ(12u, mesh->GetSubMesh(0).indexCount);
    // k = 1 x 0.1; layout y grows downward, the mesh's upward.
    std::vector<Vector3f> one = Positions(*mesh);
    // The H quad runs from 1 to 7 in layout pixels, so 0.1 to 0.7 in the mesh. The i starts one
    // advance of 8 further on: (8 + 1) x 0.1 = 0.9.
    EXPECT_NEAR(0.1f, one[0].x, 1e-6f);
    EXPECT_NEAR(-0.1f, one[0].y, 1e-6f);
    EXPECT_NEAR(0.7f, one[1].x, 1e-6f);
    EXPECT_NEAR(-1.2f, one[2].y, 1e-6f);
    EXPECT_NEAR(0.9f, one[4].x, 1e-6f) << "i";
    // The bounds follow the text rectangle and not the quads: two advances of 8 are 16 layout
    // pixels, so x runs from 0 to 1.6 with centre and extent 0.8, while the H quad itself starts
    // at 0.1.
    const AABB bounds = mesh->GetLocalAABB();
    EXPECT_NEAR(0.8f, bounds.m_Center.x, 1e-6f);
    EXPECT_NEAR(-0.8f, bounds.m_Center.y, 1e-6f);
    EXPECT_NEAR(0.8f, bounds.m_Extent.x, 1e-6f);

    // Character size 2 doubles the mesh and its bounds; the z offset moves z alone.
    text.m_CharacterSize = 2;
    // The offset is not multiplied by the character size: with size 2 the vertices must lie at z
    // 3, not at 6.
    text.m_OffsetZ = 3;
    text.ApplyToMesh();
    std::vector<Vector3f> two = Positions(*mesh);
    ASSERT_EQ(one.size(), two.size());
    for (size_t i = 0; i < one.size(); ++i)
    {
        EXPECT_NEAR(2 * one[i].x, two[i].x, 1e-5f) << i;
        EXPECT_NEAR(2 * one[i].y, two[i].y, 1e-5f) << i;
        EXPECT_FLOAT_EQ(3, two[i].z) << i;
    }
    const AABB doubled = mesh->GetLocalAABB();
    EXPECT_NEAR(2 * bounds.m_Center.x, doubled.m_Center.x, 1e-5f);
    EXPECT_NEAR(2 * bounds.m_Extent.x, doubled.m_Extent.x, 1e-5f);
    EXPECT_NEAR(2 * bounds.m_Extent.y, doubled.m_Extent.y, 1e-5f);
    EXPECT_FLOAT_EQ(3, doubled.m_Center.z);

    // An upper-right anchor puts the text left of its origin.
    text.m_CharacterSize = 1;
    text.m_OffsetZ = 0;
    text.m_Anchor = TextRendering::kUpperRight;
    text.ApplyToMesh();
    std::vector<Vector3f> right = Positions(*mesh);
    // The origin is now the right edge, so everything moves left by the text's width of 1.6: the
    // first vertex goes from 0.1 to -1.5.
    EXPECT_NEAR(0.1f - 1.6f, right[0].x, 1e-5f);
}

TEST_F(TextMeshComponentTest, SettingTheSameTextOrAlignmentRegeneratesNothing)
{
    Font& font = FontWithMaterial();
    TextMesh& text = NewText(font, "abc");
    // NewText has already generated the mesh, so the checks compare with this count and do not
    // depend on how many passes the setup took.
    const int32_t before = text.GetGenerationCount();
    text.SetText("abc");
    // A new text already holds alignment 0, so this call changes nothing either.
    text.SetAlignment(0);
    EXPECT_EQ(before, text.GetGenerationCount());
    text.SetText("abcd");
    EXPECT_EQ(before + 1, text.GetGenerationCount());
    EXPECT_EQ(16u, text.GetMesh()->GetVertexCount());
    // A new alignment counts as a change even for a single line of text.
    text.SetAlignment(1);
    EXPECT_EQ(before + 2, text.GetGenerationCount());
}

TEST_F(TextMeshComponentTest, TheRendererGetsTheMeshAndKeepsAMaterialAlreadySet)
{
    Font& font = FontWithMaterial();
    // A renderer added later receives the mesh; with an empty first slot it gets the font's material.
    TextMesh& later = NewText(font, "x", false);
    // Adding the renderer is enough for it to receive the mesh: no call on the text stands between
    // this line and the check of the mesh ID.
    Component* added = AddComponentUnchecked(later.GetGameObject(), TypeOf<MeshRenderer>(), nullptr, nullptr);
    ASSERT_NE(nullptr, added);
    MeshRenderer& renderer = static_cast<MeshRenderer&>(*added);
    EXPECT_EQ(later.GetMesh()->GetInstanceID(), renderer.GetMeshID());
    // The font's material needs a slot to go into. One is made here, and the text is told of the
    // renderer a second time by hand to fill it.
    renderer.SetMaterialCount(1);
    later.OnDidAddComponent(&renderer);
    EXPECT_EQ(font.m_DefaultMaterial.GetInstanceID(), renderer.GetMaterial(0));

    // A first material already set stays.
    GameObject& go = NewGameObject("Own material");
    m_GameObjects.push_back(&go);
    MeshRenderer& own = AddComponent<MeshRenderer>(go);
    own.SetMaterialCount(1);
    Material* mine = CreateObjectFromCode<Material>();
    m_Objects.push_back(mine);
    // Set before the text exists. The font has a different default material, so an overwritten
    // slot would show up as another instance ID.
    own.SetMaterial(mine->GetInstanceID(), 0);
    TextMesh& text = AddComponent<TextMesh>(go);
    text.m_Font = &font;
    // Called directly, without ApplyToMesh: the hand-over of the mesh does not wait for a text to
    // be laid out.
    text.AssignMeshToRenderer();
    EXPECT_EQ(mine->GetInstanceID(), own.GetMaterial(0));
    EXPECT_EQ(text.GetMesh()->GetInstanceID(), own.GetMeshID());
}

TEST_F(TextMeshComponentTest, TextsOverTheByteLimitAreCut)
{
    Font& font = FontWithMaterial();
    LogCapture log;
    // Starts with an empty text, so that the long string arrives through SetText while the log is
    // captured and the message is counted once.
    TextMesh& text = NewText(font, "");
    // Each 'a' is one byte and one glyph, so the byte limit can be read off the vertex count:
    // 16390 bytes are cut by 7 to 16383. One more glyph would bring the mesh to 65536 vertices.
    text.SetText(core::string(std::string(16390, 'a').c_str()));
    EXPECT_EQ(1, log.Count("String too long for TextMesh (length 16390). Cutting off characters."));
    // 16383 glyphs: 65532 vertices, within the limit.
    EXPECT_EQ(4u * 16383u, text.GetMesh()->GetVertexCount());
    EXPECT_EQ(6u * 16383u, text.GetMesh()->GetSubMesh(0).indexCount);
}

TEST_F(TextMeshComponentTest, ARebuiltFontTextureRegeneratesEveryLiveText)
{
    Font& font = FontWithMaterial();
    TextMesh& text = NewText(font, "abc");
    const int32_t before = text.GetGenerationCount();
    // The text itself is unchanged, so the setters would do nothing here. The notice has to reach
    // the component without any call on it, since glyphs may have moved in the new texture.
    TextRendering::NotifyFontTextureRebuilt();
    EXPECT_EQ(before + 1, text.GetGenerationCount());
    EXPECT_EQ(1u, TextRendering::TextMeshGenerator::GetCacheSize()) << "flushed, then laid out again";
}
} // namespace

namespace
{
using TextRenderingPrivate::GUIText;

// Builds on the 3D text fixture for its font with a material and its clean-up of game objects.
class GUITextTest : public TextMeshComponentTest
{
protected:
    // The position is a fraction of the screen rectangle, not pixels: x 0.3137 on a screen 1000
    // wide lands at 313.7. No font is set, so a test that needs one assigns it afterwards.
    GUIText& NewGUIText(const char* text, Vector3f position)
    {
        GameObject& go = NewGameObject("GUI Text");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        GUIText& gui = AddComponent<GUIText>(go);
        gui.m_Text = text;
        return gui;
    }
};

TEST_F(GUITextTest, WithoutAFontOrItsMaterialNothingIsFound)
{
    // The test engine has no built-in font.
    GUIText& gui = NewGUIText("Hi", Vector3f(0.5f, 0.5f, 0));
    LogCapture log;
    TextRendering::Font* font = nullptr;
    Material* material = nullptr;
    EXPECT_FALSE(gui.GetFontAndMaterial(font, material));
    EXPECT_EQ(1, log.Count("Couldn't load default font!"));
    // Drawing looks the font up again, which is why the message is counted a second time.
    gui.RenderGUIElement(Rectf(0, 0, 64, 64), 0xFFFFFFFFu);
    EXPECT_EQ(2, log.Count("Couldn't load default font!")) << "and nothing is drawn";

    // A font of its own with a material needs nothing built in.
    Font& own = FontWithMaterial();
    gui.m_Font = &own;
    // Empties the capture, so the check at the end covers messages of any kind and not just the
    // one about the default font.
    log.Clear();
    EXPECT_TRUE(gui.GetFontAndMaterial(font, material));
    EXPECT_EQ(&own, font);
    EXPECT_EQ(own.GetDefaultMaterial(), material);
    EXPECT_EQ(0u, log.Entries().size());
}

TEST_F(GUITextTest, APixelCorrectedTextLandsOnWholePixels)
{
    Font& font = FontWithMaterial();
    // The positions are chosen to fall between pixels: 0.5 of a width of 333 is 166.5, and the
    // pixel offset of 0.25 makes it 166.75 before correction.
    for (Vector3f position : {Vector3f(0.5f, 0.5f, 0), Vector3f(0.3137f, 0.7771f, 0), Vector3f(0.01f, 0.999f, 0)})
        for (int16_t anchor : {int16_t(0), int16_t(4), int16_t(8)})
        {
            GUIText& gui = NewGUIText("Hi there", position);
            gui.m_Font = &font;
            gui.m_Anchor = anchor;
            gui.m_Alignment = TextRendering::kAlignCenter;
            gui.m_PixelOffset = Vector2f(0.25f, 3.6f);
            const Rectf rect = gui.GetScreenRect(Rectf(0, 0, 333, 217));
            EXPECT_EQ(std::floor(rect.x), rect.x) << position.x << " anchor " << anchor;
            EXPECT_EQ(std::floor(rect.y), rect.y) << position.y << " anchor " << anchor;
            EXPECT_FLOAT_EQ(60, rect.width) << "seven glyphs of 8 pixels and a space of 4";
            EXPECT_FLOAT_EQ(16, rect.height);
        }
    // Without pixel correction the rectangle follows the position exactly.
    GUIText& exact = NewGUIText("Hi", Vector3f(0.3137f, 0.7771f, 0));
    exact.m_Font = &font;
    exact.m_PixelCorrect = false;
    const Rectf rect = exact.GetScreenRect(Rectf(0, 0, 1000, 1000));
    EXPECT_NEAR(313.7f, rect.x, 0.01f);
    // The product is 80 pixels: without correction the width scales with the screen instead of
    // staying at the 16 layout pixels of "Hi".
    EXPECT_NEAR(16 * 0.1f * 0.05f * 1000, rect.width, 0.01f);
}
} // namespace
