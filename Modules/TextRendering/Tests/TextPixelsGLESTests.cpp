// Text drawn on Mesa and read back: a 3D text shown by its MeshRenderer's render node with the font material,
// and a cached text mesh drawn from the dynamic buffer, then from its static buffers. Glyph coverage lies
// inside each letter's quad, none outside them.

#include "Modules/TextRendering/Public/TextMesh.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Modules/TextRendering/Tests/TextMeshPixelCheck.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/RendererUpdateManager.h"

#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using TextRendering::Font;
using TextRendering::TextMeshGenerator;
using TextRenderingPrivate::TextMesh;

// The colour that ClearTarget(0, 0, 1, 1) leaves. Its red is 0, so the red channel of a changed
// pixel tells how strongly the text covers it.
const shaderdraw::Pixel kBackground = {0, 0, 255, 255};

// Draws with a real device and reads the target back. On top of the font fixture it keeps the
// static mesh vertex formats, a font material with the built shader, and the game objects to
// destroy.
class TextPixelsGLESTest : public FontFixture<MeshDrawGLESTest>
{
protected:
    void SetUp() override
    {
        FontFixture<MeshDrawGLESTest>::SetUp();
        // Resolved after the base setup and cleared before the base teardown, so the formats exist
        // only while the rest of the fixture does.
        ResolveStaticMeshVertexFormats();
    }
    void TearDown() override
    {
        // Renderers and texts go first, as they still refer to the materials deleted below.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        // Engine materials made on first use (the renderers' default material) go with the test.
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Material>(), materials, true);
        // Materials listed in m_Objects are left alone, because the fixture's own teardown takes
        // care of them and they must not be deleted twice.
        for (Object* made : materials)
            if (std::find(m_Objects.begin(), m_Objects.end(), made) == m_Objects.end())
                DeleteObjectAndUnregister(made);
        // Cached text meshes outlive a test unless flushed, and they can hold static buffers, so
        // they are dropped before the base teardown.
        TextMeshGenerator::Flush();
        ClearStaticMeshVertexFormats();
        FontFixture<MeshDrawGLESTest>::TearDown();
    }

    // The font shader of the player data with the font's atlas.
    Material& FontMaterial(Font& font)
    {
        BuiltShader built;
        std::string error;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Font.shader",
                                        shadertest::Es3Targets(), built, error))
            << error;
        Shader* shader = shadertest::LoadBuilt(built);
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetTexture(GetPropertyID("_MainTex"), &AtlasOf(font));
        // The material goes to the front of the list and the shader to the back, so a walk from
        // the front meets the material before the shader it uses.
        m_Objects.insert(m_Objects.begin(), material);
        m_Objects.push_back(shader);
        // Texts find the material through the font, so a test only has to set the font on its
        // component.
        font.m_DefaultMaterial = material;
        return *material;
    }
    // With identity projection and view, world coordinates are clip coordinates: -1 to 1 spans the
    // 64 pixels of the target, 32 pixels to the unit.
    void PrepareFrame()
    {
        ClearTarget(ColorRGBAf(0, 0, 1, 1));
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
    }
    static bool Lit(const Pixel& p) { return p != kBackground; }

    std::vector<GameObject*> m_GameObjects;
};

TEST_F(TextPixelsGLESTest, AThreeDTextShowsBothLettersInsideItsBoundsAndNothingElsewhere)
{
    Font& font = NewDynamicFont(16);
    // DejaVu Sans descends 0.236 em: the bounds reach below the baseline as the stored built-in font's do.
    font.GetImpl().m_Descent = -4;
    Material& material = FontMaterial(font);
    GameObject& go = NewGameObject("Hi");
    m_GameObjects.push_back(&go);
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    // An empty slot, which the text is expected to fill with the font's material when it awakes.
    renderer.SetMaterialCount(1);
    TextMesh& text = AddComponent<TextMesh>(go);
    text.m_Font = &font;
    text.m_Anchor = TextRendering::kMiddleCenter;
    text.m_Alignment = TextRendering::kAlignCenter;
    // With the pixel scale of 0.1 a layout pixel is 0.07 units, so the 16-pixel font size is 1.12
    // units or about 36 pixels of the target: large enough for the stems to cover whole pixels.
    text.m_CharacterSize = 0.7f;
    text.m_Text = "Hi";
    // As after loading: the fields first, then the awake.
    text.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(material.GetInstanceID(), renderer.GetMaterial(0)) << "the empty slot takes the font's material";
    Mesh* mesh = text.GetMesh();
    // The renderer must draw the very mesh whose bounds and vertices are compared with the frame
    // below.
    ASSERT_EQ(mesh, renderer.GetCachedMesh());
    ASSERT_EQ(8u, mesh->GetVertexCount());

    // Brings the renderer's state up to date before the queue is built from it.
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, renderer);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    ASSERT_EQ(1, queue.GetNodeCount());
    const RenderNode& node = queue.GetNode(0);
    ASSERT_NE(nullptr, node.draw);
    PrepareFrame();
    // SetPass returns the vertex channels that the shader needs, which the draw call takes as an
    // argument. A negative result means that the pass could not be set, so the test stops there.
    const int32_t channels =
        material.SetPass(0, GetGlobalPassContext(), material.GetShader()->GetActiveSubShaderIndex());
    ASSERT_GE(channels, 0);
    // The node's draw function is called directly here, so the test sets the world matrix from the
    // node itself.
    m_Device->SetWorldMatrix(node.transformInfo.worldMatrix);
    node.draw(queue, 0, uint32_t(channels), 0);
    const std::vector<Pixel> frame = CaptureAll();

    // No offset is needed, as the object stands at the origin and the camera matrices are
    // identity.
    textpixeltest::ExpectLettersOfHi(frame, *mesh, Vector3f(0, 0, 0), kBackground);
}

TEST_F(TextPixelsGLESTest, ACachedTextDrawsFromTheDynamicBufferOnceThenFromStaticBuffers)
{
    Font& font = NewDynamicFont(16);
    Material& material = FontMaterial(font);
    const std::u16string text = u"Hi";
    // The cache keeps ownership of the result: the test never deletes it, and the flush in
    // TearDown does.
    TextMeshGenerator* mesh = TextMeshGenerator::Get(reinterpret_cast<const uint16_t*>(text.data()), 2, &font, 0, 0,
                                                     true, true, ColorRGBA32(255, 255, 255, 255), 0, 0, 4, 1, 1, 0, 5);
    // GUI space: pixels with y downward; a pixel projection of the target puts the text at the top left.
    auto draw = [&]()
    {
        ClearTarget(ColorRGBAf(0, 0, 1, 1));
        Matrix4x4f projection;
        // Bottom is 64 and top is 0, so y grows downward and one unit is one pixel.
        projection.SetOrtho(0, 64, 64, 0, -1, 100);
        m_Device->SetProjectionMatrix(projection);
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetViewMatrix(identity);
        const int32_t channels =
            material.SetPass(0, GetGlobalPassContext(), material.GetShader()->GetActiveSubShaderIndex());
        m_Device->SetWorldMatrix(identity);
        // The lambda captures mesh by reference, so it draws whatever the pointer holds at the
        // time of the call.
        mesh->DrawSubMesh(*m_Device, uint32_t(channels), 0);
        return CaptureAll();
    };
    const std::vector<Pixel> first = draw();
    EXPECT_FALSE(mesh->HasStaticBuffers()) << "drawn once: the dynamic buffer only";
    // The second draw is the one that creates the static buffers; the third then uses buffers that
    // already exist.
    const std::vector<Pixel> second = draw();
    EXPECT_TRUE(mesh->HasStaticBuffers());
    const std::vector<Pixel> third = draw();
    int lit = 0, outside = 0;
    const Rectf rect = mesh->GetTextRect();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Rows of the capture run from the bottom; GUI rows from the top.
            const int guiY = 63 - y;
            // Only the first frame is examined pixel by pixel. The other two are compared with it
            // as a whole below.
            if (!Lit(first[size_t(y) * 64 + size_t(x)]))
                continue;
            ++lit;
            // The text starts at the top left corner of the target, so it can only run out on the
            // right or at the bottom. One pixel of slack allows for filtered edges.
            if (x > rect.x + rect.width + 1 || guiY > rect.y + rect.height + 1)
                ++outside;
        }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(0, outside);
    EXPECT_TRUE(first == second) << "static buffers draw the same pixels";
    EXPECT_TRUE(first == third);

    // Over 65536 vertices no static buffers are made: every draw copies into the dynamic buffer.
    const std::u16string many(16385, u'i');
    TextMeshGenerator* big =
        TextMeshGenerator::Get(reinterpret_cast<const uint16_t*>(many.data()), int32_t(many.size()), &font, 0, 0, true,
                               true, ColorRGBA32(255, 255, 255, 255), 0, 0, 4, 1, 1, 0, 5);
    // 16385 glyphs of four vertices are 65540, just over the limit. The check makes sure that the
    // draws below really take the path for large texts.
    ASSERT_EQ(65540u, big->GetVertices().size());
    // Points the draw lambda at the large text.
    mesh = big;
    const std::vector<Pixel> bigFirst = draw();
    // A smaller text would get its static buffers on this second draw.
    draw();
    EXPECT_FALSE(big->HasStaticBuffers());
    int bigLit = 0;
    for (const Pixel& pixel : bigFirst)
        bigLit += Lit(pixel) ? 1 : 0;
    EXPECT_GT(bigLit, 40) << "the dynamic buffer still draws it";
}
} // namespace

namespace
{
TEST_F(TextPixelsGLESTest, AGUITextShowsBothLettersInsideItsScreenRectangle)
{
    Font& font = NewDynamicFont(16);
    // Called for its effect on the font, whose default material the GUI text draws with.
    Material& material = FontMaterial(font);
    (void)material;
    GameObject& go = NewGameObject("GUI Hi");
    m_GameObjects.push_back(&go);
    // Half of the screen in both directions, which is pixel 32 of 64.
    go.GetTransformPtr()->SetPosition(Vector3f(0.5f, 0.5f, 0));
    TextRenderingPrivate::GUIText& gui = AddComponent<TextRenderingPrivate::GUIText>(go);
    gui.m_Font = &font;
    gui.m_Text = "Hi";
    gui.m_Anchor = TextRendering::kMiddleCenter;
    gui.m_Alignment = TextRendering::kAlignCenter;
    const Rectf screen(0, 0, 64, 64);
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    Matrix4x4f before;
    // An arbitrary translation as a marker: had the draw left its own matrix or an identity
    // behind, the comparison below would differ.
    before.SetTranslate(Vector3f(1, 2, 3));
    m_Device->SetWorldMatrix(before);
    gui.RenderGUIElement(screen, 0xFFFFFFFFu);
    const Matrix4x4f after = m_Device->GetWorldMatrix();
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof(Matrix4x4f))) << "the device's transforms are restored";
    const std::vector<Pixel> frame = CaptureAll();

    const Rectf rect = gui.GetScreenRect(screen);
    // The tolerance of one pixel leaves room for the correction to whole pixels, which is on by
    // default.
    EXPECT_NEAR(32, rect.x + rect.width / 2, 1.0f) << "centred on the screen";
    EXPECT_NEAR(32, rect.y + rect.height / 2, 1.0f);
    // H and i apart at the i's cursor position.
    const std::u16string text = u"Hi";
    // Asks for the layout with the component's own anchor and alignment, so the cursor positions
    // belong to the text that was drawn.
    TextMeshGenerator* mesh =
        TextMeshGenerator::Get(reinterpret_cast<const uint16_t*>(text.data()), 2, &font, gui.m_Anchor, gui.m_Alignment,
                               true, true, ColorRGBA32(255, 255, 255, 255), 0, 0, 4, 1, 1, 0, 5);
    // The cursor position is relative to the layout's origin, so the left edge of the layout
    // rectangle is taken off before adding the screen position. If the i began 12 pixels from that
    // edge and rect.x were 20, the split would be at 32.
    const float split = rect.x + (mesh->GetCharacterPositions()[1].x - mesh->GetTextRect().x);
    textpixeltest::ExpectLettersOfHiInRect(frame, rect, split, kBackground);
}
} // namespace
