// Text drawn on Mesa and read back: a 3D text shown by its MeshRenderer's render node with the font material,
// and a cached text mesh drawn from the dynamic buffer, then from its static buffers. Glyph coverage lies
// inside each letter's quad, none outside them.

#include "Modules/TextRendering/Public/TextMesh.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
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

const shaderdraw::Pixel kBackground = {0, 0, 255, 255};

struct PixelRect
{
    int x0, y0, x1, y1; // inclusive, rows from the bottom
    bool Contains(int x, int y, int margin) const
    {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
};

// Clip-space x and y (identity view and projection) to the 64 x 64 target's pixels.
PixelRect ToPixels(float minX, float minY, float maxX, float maxY)
{
    auto px = [](float v) { return int(std::floor((v + 1.0f) * 32.0f)); };
    return PixelRect{px(minX), px(minY), px(maxX) - 1, px(maxY) - 1};
}

class TextPixelsGLESTest : public FontFixture<MeshDrawGLESTest>
{
protected:
    void SetUp() override
    {
        FontFixture<MeshDrawGLESTest>::SetUp();
        ResolveStaticMeshVertexFormats();
    }
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        // Engine materials made on first use (the renderers' default material) go with the test.
        dynamic_array<Object*> materials(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Material>(), materials, true);
        for (Object* made : materials)
            if (std::find(m_Objects.begin(), m_Objects.end(), made) == m_Objects.end())
                DeleteObjectAndUnregister(made);
        TextMeshGenerator::Flush();
        ClearStaticMeshVertexFormats();
        FontFixture<MeshDrawGLESTest>::TearDown();
    }

    // The font shader of the player data with the font's atlas.
    Material& FontMaterial(Font& font)
    {
        BuiltShader built;
        std::string error;
        EXPECT_TRUE(BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Font.shader",
                                        shadertest::Es3Targets(), built, error))
            << error;
        Shader* shader = shadertest::LoadBuilt(built);
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetTexture(GetPropertyID("_MainTex"), &AtlasOf(font));
        m_Objects.insert(m_Objects.begin(), material);
        m_Objects.push_back(shader);
        font.m_DefaultMaterial = material;
        return *material;
    }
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
    renderer.SetMaterialCount(1);
    TextMesh& text = AddComponent<TextMesh>(go);
    text.m_Font = &font;
    text.m_Anchor = TextRendering::kMiddleCenter;
    text.m_Alignment = TextRendering::kAlignCenter;
    text.m_CharacterSize = 0.7f;
    text.m_Text = "Hi";
    // As after loading: the fields first, then the awake.
    text.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(material.GetInstanceID(), renderer.GetMaterial(0)) << "the empty slot takes the font's material";
    Mesh* mesh = text.GetMesh();
    ASSERT_EQ(mesh, renderer.GetCachedMesh());
    ASSERT_EQ(8u, mesh->GetVertexCount());

    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, renderer);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    ASSERT_EQ(1, queue.GetNodeCount());
    const RenderNode& node = queue.GetNode(0);
    ASSERT_NE(nullptr, node.draw);
    PrepareFrame();
    const int32_t channels =
        material.SetPass(0, GetGlobalPassContext(), material.GetShader()->GetActiveSubShaderIndex());
    ASSERT_GE(channels, 0);
    m_Device->SetWorldMatrix(node.transformInfo.worldMatrix);
    node.draw(queue, 0, uint32_t(channels), 0);
    const std::vector<Pixel> frame = CaptureAll();

    const AABB bounds = mesh->GetLocalAABB();
    const PixelRect all = ToPixels(bounds.GetMin().x, bounds.GetMin().y, bounds.GetMax().x, bounds.GetMax().y);
    ASSERT_GT(all.x1 - all.x0, 20) << "the text spans a good part of the target";
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    mesh->GetVertices(positions);
    PixelRect letters[2];
    for (int q = 0; q < 2; ++q)
    {
        const Vector3f* v = &positions[size_t(q) * 4];
        letters[q] = ToPixels(std::min(v[0].x, v[2].x), std::min(v[0].y, v[2].y), std::max(v[0].x, v[2].x),
                              std::max(v[0].y, v[2].y));
    }
    int inside[2] = {0, 0}, outsideBounds = 0, outsideLetters = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            if (!Lit(frame[size_t(y) * 64 + size_t(x)]))
                continue;
            if (!all.Contains(x, y, 1))
                ++outsideBounds;
            bool inLetter = false;
            for (int q = 0; q < 2; ++q)
                if (letters[q].Contains(x, y, 1))
                {
                    ++inside[q];
                    inLetter = true;
                }
            if (!inLetter)
                ++outsideLetters;
        }
    EXPECT_EQ(0, outsideBounds) << "bounds " << all.x0 << "," << all.y0 << " to " << all.x1 << "," << all.y1 << "; H "
                                << letters[0].x0 << "," << letters[0].y0 << " to " << letters[0].x1 << ","
                                << letters[0].y1 << "; i " << letters[1].x0 << "," << letters[1].y0 << " to "
                                << letters[1].x1 << "," << letters[1].y1;
    EXPECT_EQ(0, outsideLetters) << "nothing between or around the letters";
    EXPECT_GT(inside[0], 30) << "H has coverage";
    EXPECT_GT(inside[1], 8) << "i has coverage";
    // The H's two stems are lit at mid-height and the gap between them is not.
    const int midY = (letters[0].y0 + letters[0].y1) / 2;
    int runs = 0;
    bool previous = false;
    for (int x = letters[0].x0; x <= letters[0].x1; ++x)
    {
        const bool lit = frame[size_t(midY + 3) * 64 + size_t(x)][0] > 128;
        runs += lit && !previous ? 1 : 0;
        previous = lit;
    }
    EXPECT_EQ(2, runs) << "two stems above the crossbar";
}

TEST_F(TextPixelsGLESTest, ACachedTextDrawsFromTheDynamicBufferOnceThenFromStaticBuffers)
{
    Font& font = NewDynamicFont(16);
    Material& material = FontMaterial(font);
    const std::u16string text = u"Hi";
    TextMeshGenerator* mesh = TextMeshGenerator::Get(reinterpret_cast<const uint16_t*>(text.data()), 2, &font, 0, 0,
                                                     true, true, ColorRGBA32(255, 255, 255, 255), 0, 0, 4, 1, 1, 0, 5);
    // GUI space: pixels with y downward; a pixel projection of the target puts the text at the top left.
    auto draw = [&]()
    {
        ClearTarget(ColorRGBAf(0, 0, 1, 1));
        Matrix4x4f projection;
        projection.SetOrtho(0, 64, 64, 0, -1, 100);
        m_Device->SetProjectionMatrix(projection);
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetViewMatrix(identity);
        const int32_t channels =
            material.SetPass(0, GetGlobalPassContext(), material.GetShader()->GetActiveSubShaderIndex());
        m_Device->SetWorldMatrix(identity);
        mesh->DrawSubMesh(*m_Device, uint32_t(channels), 0);
        return CaptureAll();
    };
    const std::vector<Pixel> first = draw();
    EXPECT_FALSE(mesh->HasStaticBuffers()) << "drawn once: the dynamic buffer only";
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
            if (!Lit(first[size_t(y) * 64 + size_t(x)]))
                continue;
            ++lit;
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
    ASSERT_EQ(65540u, big->GetVertices().size());
    mesh = big;
    const std::vector<Pixel> bigFirst = draw();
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
    Material& material = FontMaterial(font);
    (void)material;
    GameObject& go = NewGameObject("GUI Hi");
    m_GameObjects.push_back(&go);
    go.GetTransformPtr()->SetPosition(Vector3f(0.5f, 0.5f, 0));
    TextRenderingPrivate::GUIText& gui = AddComponent<TextRenderingPrivate::GUIText>(go);
    gui.m_Font = &font;
    gui.m_Text = "Hi";
    gui.m_Anchor = TextRendering::kMiddleCenter;
    gui.m_Alignment = TextRendering::kAlignCenter;
    const Rectf screen(0, 0, 64, 64);
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    Matrix4x4f before;
    before.SetTranslate(Vector3f(1, 2, 3));
    m_Device->SetWorldMatrix(before);
    gui.RenderGUIElement(screen, 0xFFFFFFFFu);
    const Matrix4x4f after = m_Device->GetWorldMatrix();
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof(Matrix4x4f))) << "the device's transforms are restored";
    const std::vector<Pixel> frame = CaptureAll();

    const Rectf rect = gui.GetScreenRect(screen);
    EXPECT_NEAR(32, rect.x + rect.width / 2, 1.0f) << "centred on the screen";
    EXPECT_NEAR(32, rect.y + rect.height / 2, 1.0f);
    // H and i apart at the i's cursor position.
    const std::u16string text = u"Hi";
    TextMeshGenerator* mesh =
        TextMeshGenerator::Get(reinterpret_cast<const uint16_t*>(text.data()), 2, &font, gui.m_Anchor, gui.m_Alignment,
                               true, true, ColorRGBA32(255, 255, 255, 255), 0, 0, 4, 1, 1, 0, 5);
    const float split = rect.x + (mesh->GetCharacterPositions()[1].x - mesh->GetTextRect().x);
    int left = 0, right = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            if (!Lit(frame[size_t(y) * 64 + size_t(x)]))
                continue;
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            if (cx < rect.x - 1 || cx > rect.x + rect.width + 1 || cy < rect.y - 1 || cy > rect.y + rect.height + 1)
                ++outside;
            (cx < split ? left : right) += 1;
        }
    EXPECT_EQ(0, outside) << rect.x << "," << rect.y << " " << rect.width << " x " << rect.height;
    EXPECT_GT(left, 15) << "H has coverage";
    EXPECT_GT(right, 4) << "i has coverage";
}
} // namespace
