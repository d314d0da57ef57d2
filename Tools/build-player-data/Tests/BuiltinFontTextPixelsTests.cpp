// Texts in the built-in font seen by a camera on Mesa: the built-in resource file is written with the font,
// its atlas, "Font.shader" and the Material "Arial.ttf". A TextMesh with no font of its own takes the built-in
// one, its MeshRenderer's empty slot the font's material, and the camera's forward loop draws it; a GUIText
// with neither font nor material is drawn by the camera's GUI layer. Read-back pixels change only inside the
// text's projected bounds (its screen rectangle), and each letter's own area is covered.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/TextMesh.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Tools/build-player-data/BuiltinFontSource.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
const shaderdraw::Pixel kBackdrop = {0, 0, 255, 255};

struct PixelBox
{
    int x0, y0, x1, y1; // inclusive, rows from the bottom
    bool Contains(int x, int y, int margin) const
    {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
};

// World x and y under the orthographic camera of size 1 over the 64 x 64 screen.
PixelBox ToPixels(float minX, float minY, float maxX, float maxY)
{
    auto px = [](float v) { return int(std::floor((v + 1.0f) * 32.0f)); };
    return PixelBox{px(minX), px(minY), px(maxX) - 1, px(maxY) - 1};
}

class BuiltinFontTextPixelsTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        ResolveStaticMeshVertexFormats();
        std::vector<BuiltinShaderSource> shaders;
        std::string error;
        ASSERT_TRUE(MakeBuiltinShaders(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders", shaders, error))
            << error;
        std::vector<std::pair<int64_t, Object*>> font =
            MakeBuiltinFont(kBuiltinFontDataPath, error, FindBuiltinShader(shaders, kBuiltinFontShaderFileID));
        ASSERT_EQ(3u, font.size()) << error;
        m_Folder.MakeFolder("Library");
        ASSERT_TRUE(WriteBuiltinResources(shaders, font, m_Folder.Path("Library/zorva default resources")));
        for (auto& [fileID, object] : font)
            DestroyObjectHighLevel(object);
        DestroyBuiltinShaders(shaders);
        InitBuiltinResources();
    }
    void TearDown() override
    {
        RenderLoopGLESTest::TearDown();
        TextRendering::TextMeshGenerator::Flush();
        ClearStaticMeshVertexFormats();
    }
    static bool Lit(const Pixel& p) { return p != kBackdrop; }
};

TEST_F(BuiltinFontTextPixelsTest, ACameraShowsBothLettersOfAThreeDTextInsideItsBounds)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    TextRendering::Font* builtin = TextRendering::Font::GetDefaultFont();
    ASSERT_NE(nullptr, builtin);
    ASSERT_EQ(16, builtin->GetFontSize());

    GameObject& go = NewGameObject("Hi");
    m_GameObjects.push_back(&go);
    // Off the camera's axis: the object's transform reaches the picture.
    const Vector3f at(-0.2f, 0.15f, 0);
    go.GetTransformPtr()->SetPosition(at);
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    renderer.SetMaterialCount(1);
    TextRenderingPrivate::TextMesh& text = AddComponent<TextRenderingPrivate::TextMesh>(go);
    text.m_Anchor = TextRendering::kMiddleCenter;
    text.m_Alignment = TextRendering::kAlignCenter;
    text.m_Color = ColorRGBA32(255, 0, 0, 255);
    // One font pixel is 1/16 of a world unit: the 16-pixel font spans 32 screen pixels per em.
    text.m_CharacterSize = 1.0f / (16.0f * builtin->GetImpl().m_PixelScale);
    text.m_Text = "Hi";
    text.AwakeFromLoad(kDefaultAwakeFromLoad);

    Material* material = builtin->GetDefaultMaterial();
    ASSERT_NE(nullptr, material);
    ASSERT_EQ(GetBuiltinResourceStore().GetResource<Material>("Arial.ttf"), material);
    ASSERT_EQ(material->GetInstanceID(), renderer.GetMaterial(0)) << "the empty slot takes the font's material";
    Mesh* mesh = text.GetMesh();
    ASSERT_EQ(mesh, renderer.GetCachedMesh());
    ASSERT_EQ(8u, mesh->GetVertexCount());

    const std::vector<Pixel> frame = Render(camera);

    const AABB bounds = mesh->GetLocalAABB();
    const PixelBox all = ToPixels(at.x + bounds.GetMin().x, at.y + bounds.GetMin().y, at.x + bounds.GetMax().x,
                                  at.y + bounds.GetMax().y);
    ASSERT_GT(all.x1 - all.x0, 20) << "the text spans a good part of the screen";
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    mesh->GetVertices(positions);
    PixelBox letters[2];
    for (int q = 0; q < 2; ++q)
    {
        const Vector3f* v = &positions[size_t(q) * 4];
        letters[q] = ToPixels(at.x + std::min(v[0].x, v[2].x), at.y + std::min(v[0].y, v[2].y),
                              at.x + std::max(v[0].x, v[2].x), at.y + std::max(v[0].y, v[2].y));
    }
    int inside[2] = {0, 0}, red[2] = {0, 0}, outsideBounds = 0, outsideLetters = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const Pixel& p = At(frame, x, y);
            if (!Lit(p))
                continue;
            outsideBounds += all.Contains(x, y, 1) ? 0 : 1;
            bool inLetter = false;
            for (int q = 0; q < 2; ++q)
                if (letters[q].Contains(x, y, 1))
                {
                    ++inside[q];
                    red[q] = std::max(red[q], int(p[0]));
                    inLetter = true;
                }
            outsideLetters += inLetter ? 0 : 1;
            EXPECT_EQ(0, p[1]) << "only the red text over blue at " << x << "," << y;
        }
    EXPECT_EQ(0, outsideBounds) << "bounds " << all.x0 << "," << all.y0 << " to " << all.x1 << "," << all.y1;
    EXPECT_EQ(0, outsideLetters) << "nothing between or around the letters";
    EXPECT_GT(inside[0], 30) << "H has coverage";
    EXPECT_GT(inside[1], 8) << "i has coverage";
    // Each letter's stems cover whole pixels in the text's colour.
    EXPECT_GT(red[0], 200);
    EXPECT_GT(red[1], 200);
    // The H's two stems are lit above the crossbar and the gap between them is not.
    const int row = (letters[0].y0 + 3 * letters[0].y1) / 4;
    int runs = 0;
    bool previous = false;
    for (int x = letters[0].x0; x <= letters[0].x1; ++x)
    {
        const bool lit = At(frame, x, row)[0] > 128;
        runs += lit && !previous ? 1 : 0;
        previous = lit;
    }
    EXPECT_EQ(2, runs) << "two stems at row " << row;
}

TEST_F(BuiltinFontTextPixelsTest, ACamerasGUILayerShowsBothLettersOfAGUITextInsideItsScreenRectangle)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    AddComponent<GUILayer>(camera.GetGameObject());
    // Off the centre: pixel correction puts the text on whole pixels from any position; without it the
    // transform's scale sizes the text (a twentieth of the font's pixel scale per unit).
    struct Case
    {
        bool pixelCorrect;
        Vector3f position, scale;
    } cases[] = {{true, {0.47f, 0.53f, 0}, {1, 1, 1}}, {false, {0.52f, 0.45f, 0}, {6, 6, 1}}};
    for (const Case& c : cases)
    {
        GameObject& go = NewGameObject("GUI Hi");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(c.position);
        go.GetTransformPtr()->SetLocalScale(c.scale);
        TextRenderingPrivate::GUIText& gui = AddComponent<TextRenderingPrivate::GUIText>(go);
        gui.m_Text = "Hi";
        gui.m_Anchor = TextRendering::kMiddleCenter;
        gui.m_Alignment = TextRendering::kAlignCenter;
        gui.m_Color = ColorRGBA32(255, 0, 0, 255);
        gui.m_PixelCorrect = c.pixelCorrect;

        const std::vector<Pixel> frame = Render(camera);

        const Rectf rect = gui.GetScreenRect(camera.GetCameraRect());
        ASSERT_GT(rect.width, 10.0f) << c.pixelCorrect;
        if (c.pixelCorrect)
        {
            EXPECT_EQ(std::floor(rect.x), rect.x) << "whole pixels";
            EXPECT_EQ(std::floor(rect.y), rect.y);
        }
        EXPECT_NEAR(c.position.x * 64, rect.x + rect.width / 2, 1.0f) << c.pixelCorrect;
        EXPECT_NEAR(c.position.y * 64, rect.y + rect.height / 2, 1.0f) << c.pixelCorrect;
        // H and i apart at the i's cursor position, as a share of the text's width.
        const std::u16string text = u"Hi";
        TextRendering::TextMeshGenerator* mesh = TextRendering::TextMeshGenerator::Get(
            reinterpret_cast<const uint16_t*>(text.data()), 2, nullptr, gui.m_Anchor, gui.m_Alignment, true,
            c.pixelCorrect, gui.m_Color, 0, 0, 4, 1, 1, 0, 5);
        const Rectf& layout = mesh->GetTextRect();
        const float split =
            rect.x + rect.width * (mesh->GetCharacterPositions()[1].x - layout.x) / std::max(layout.width, 1.0f);
        int left = 0, right = 0, outside = 0, red[2] = {0, 0};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const Pixel& p = At(frame, x, y);
                if (!Lit(p))
                    continue;
                const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                if (cx < rect.x - 1 || cx > rect.x + rect.width + 1 || cy < rect.y - 1 ||
                    cy > rect.y + rect.height + 1)
                    ++outside;
                const int letter = cx < split ? 0 : 1;
                (letter == 0 ? left : right) += 1;
                red[letter] = std::max(red[letter], int(p[0]));
                EXPECT_EQ(0, p[1]) << "only the red text over blue at " << x << "," << y;
            }
        EXPECT_EQ(0, outside) << rect.x << "," << rect.y << " " << rect.width << " x " << rect.height;
        EXPECT_GT(left, 15) << "H has coverage";
        EXPECT_GT(right, 4) << "i has coverage";
        EXPECT_GT(red[0], 200);
        EXPECT_GT(red[1], 200);
        // The next case draws alone.
        DestroyGameObject(go);
        m_GameObjects.pop_back();
    }
}
} // namespace
