// Texts in the built-in font seen by a camera on Mesa: the built-in resource file is written with the font,
// its atlas, "Font.shader" and the Material "Arial.ttf". A TextMesh with no font of its own takes the built-in
// one, its MeshRenderer's empty slot the font's material, and the camera's forward loop draws it; a GUIText
// with neither font nor material is drawn by the camera's GUI layer. Read-back pixels change only inside the
// text's projected bounds (its screen rectangle), and each letter's own area is covered.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/TextMesh.h"
#include "Modules/TextRendering/Tests/TextMeshPixelCheck.h"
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

    textpixeltest::ExpectLettersOfHi(frame, *mesh, at, kBackdrop);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            EXPECT_EQ(0, At(frame, x, y)[1]) << "only the red text over blue at " << x << "," << y;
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
        textpixeltest::ExpectLettersOfHiInRect(frame, rect, split, kBackdrop);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                EXPECT_EQ(0, At(frame, x, y)[1]) << "only the red text over blue at " << x << "," << y;
        // The next case draws alone.
        DestroyGameObject(go);
        m_GameObjects.pop_back();
    }
}
} // namespace
