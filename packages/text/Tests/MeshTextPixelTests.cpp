// The 3D text through a camera on Mesa: a text facing the camera, rebuilt by the text rebuild manager's pass,
// draws its main font's glyphs through its own renderer and a fallback font's through a sub-mesh object, and
// nothing outside the combined bounds of the two meshes as the camera projects them.

#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/TextCore/FontEngine.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "ScriptAPI/UI/Canvas.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "packages/text/Tests/MeshTextTestSupport.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/components/RGX_MeshText.h"
#include "packages/text/components/RGX_RebuildManager.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/GC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace meshtextpixeltest
{
using namespace Zorva::Text;

class MeshTextPixelTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Mesh Text Pixel Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kTextCoreModuleImage, ZorvaEngine::kTextRenderingModuleImage,
                                               ZorvaEngine::kUIModuleImage});
        RGX_RebuildManager::s_instance = nullptr;
        RGX_PackageSettings::s_instance = Keep(ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>());
    }
    void TearDown() override
    {
        RGX_PackageSettings::s_instance = nullptr;
        RGX_RebuildManager::s_instance = nullptr;
        for (auto it = m_Kept.rbegin(); it != m_Kept.rend(); ++it)
            if (auto* object = static_cast<ZorvaEngine::Object*>(Tarvik::HandleTarget(*it));
                ZorvaEngine::Object::op_Implicit(object))
                ZorvaEngine::Object::DestroyImmediate(object);
        for (Tarvik::GCHandle handle : m_Kept)
            Tarvik::FreeHandle(handle);
        m_Kept.clear();
        GetRendererScene().ApplyPendingChanges();
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }
    template <class T> T* Keep(T* object)
    {
        m_Kept.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }
    ZorvaEngine::Material* Colour(const ColorRGBAf& colour)
    {
        return ZorvaEngine::FromScriptingObject<ZorvaEngine::Material>(GetOrCreateScriptingWrapper(Opaque(colour)));
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<Tarvik::GCHandle> m_Kept;
};

TEST_F(MeshTextPixelTest, ATextFacingTheCameraDrawsOnlyInsideItsProjectedCombinedBounds)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    RGX_FontAsset* own = Keep(texttest::MetricFont(u"HI ", Colour(ColorRGBAf(1, 0, 0, 1))));
    RGX_FontAsset* fallback = Keep(texttest::MetricFont(u"C", Colour(ColorRGBAf(0, 1, 0, 1))));
    own->set_fallbackFontAssets(Tarvik::New<Tarvik::List<RGX_FontAsset*>>());
    own->get_fallbackFontAssets()->Add(fallback);
    RGX_PackageSettings::s_instance->defaultFontAsset = own;

    auto* go = Keep(Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Title")));
    go->AddComponent<ZorvaEngine::RectTransform>();
    RGX_MeshText* text = go->AddComponent<RGX_MeshText>();
    ASSERT_TRUE(text->m_isAwake);
    // At size 5 a glyph is 0.4 units wide with an advance of 0.5: 12.8 and 16 pixels. Off the centre, so that
    // a bounds check in the wrong space fails.
    ZorvaEngine::RectTransform* rect = text->get_rectTransform();
    rect->set_sizeDelta(ZorvaEngine::Vector2(1.8f, 0.8f));
    rect->set_position(ZorvaEngine::Vector3(0.25f, -0.2f, 0));
    text->set_fontSize(5);
    text->set_alignment(514);
    text->set_text(Tarvik::String::New("HIC"));
    RGX_RebuildManager::get_instance()->RunPass();
    ASSERT_EQ(3, text->get_textInfo()->characterCount);
    ASSERT_EQ(2, text->get_textInfo()->materialCount) << "the C is drawn by a sub-mesh object";

    const std::vector<Pixel> pixels = Render(camera);
    // The bounds in the text's space, moved by its position (no rotation or scale), then to pixels: 32 a unit
    // from the view's bottom-left corner at (-1, -1).
    const ZorvaEngine::Bounds bounds = text->CombinedBounds();
    EXPECT_EQ(0.0f, bounds.get_size().z);
    const ZorvaEngine::Vector3 position = rect->get_position();
    const float x0 = (bounds.get_min().x + position.x + 1) * 32, x1 = (bounds.get_max().x + position.x + 1) * 32;
    const float y0 = (bounds.get_min().y + position.y + 1) * 32, y1 = (bounds.get_max().y + position.y + 1) * 32;
    ASSERT_GT(x1 - x0, 30.0f);
    ASSERT_GT(y1 - y0, 10.0f);

    int32_t red = 0, green = 0, outside = 0;
    int32_t inkLeft = 64, inkRight = -1, inkBottom = 64, inkTop = -1, greenLeft = 64, redRight = -1;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
        {
            const Pixel& p = At(pixels, x, y);
            if (p == Pixel{0, 0, 0, 255})
                continue;
            const bool isRed = p == Pixel{255, 0, 0, 255}, isGreen = p == Pixel{0, 255, 0, 255};
            EXPECT_TRUE(isRed || isGreen) << "pixel " << x << "," << y << " is neither glyph colour";
            red += isRed;
            green += isGreen;
            // A pixel is drawn when its centre is covered.
            if (x + 0.5f < x0 || x + 0.5f > x1 || y + 0.5f < y0 || y + 0.5f > y1)
                ++outside;
            inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
            inkBottom = std::min(inkBottom, y), inkTop = std::max(inkTop, y);
            if (isGreen)
                greenLeft = std::min(greenLeft, x);
            if (isRed)
                redRight = std::max(redRight, x);
        }
    EXPECT_EQ(0, outside) << "bounds x " << x0 << ".." << x1 << ", y " << y0 << ".." << y1;
    EXPECT_GT(red, 2 * 100) << "two glyphs of about 13 x 16 pixels";
    EXPECT_GT(green, 100);
    // The bounds are the ink's: tight to a pixel on every side.
    EXPECT_NEAR(x0, inkLeft, 1.0f);
    EXPECT_NEAR(x1, inkRight + 1, 1.0f);
    EXPECT_NEAR(y0, inkBottom, 1.0f);
    EXPECT_NEAR(y1, inkTop + 1, 1.0f);
    // The fallback's glyph is the last, right of the main font's.
    EXPECT_GT(greenLeft, redRight);
}
} // namespace meshtextpixeltest
