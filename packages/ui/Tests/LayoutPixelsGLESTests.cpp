// A column laid out by the update registry in the canvas update of the frame it is drawn in: three rows of
// a vertical group, sized by their layout elements, land on an overlay canvas on Mesa where the layout put
// them, and move in the frame their sizes change.

#include "Modules/UI/Tests/CanvasPixelsTestSupport.h"
#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Layout/LayoutElement.h"
#include "packages/ui/Layout/LayoutRebuilder.h"
#include "packages/ui/Layout/VerticalLayoutGroup.h"

#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Canvas.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace canvaspixels;

class LayoutPixelsTest : public CanvasPixelsTest
{
protected:
    void SetUp() override
    {
        CanvasPixelsTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Layout Pixels Domain",
            std::initializer_list<const char*>{ZorvaEngine::kTextRenderingModuleImage, ZorvaEngine::kUIModuleImage});
        ResetPackageState();
    }
    void TearDown() override
    {
        ResetPackageState();
        if (UIScriptingClasses::IsBuilt())
            UIScriptingClasses::Cleanup();
        if (TextRenderingScriptingClasses::IsBuilt())
            TextRenderingScriptingClasses::Cleanup();
        DestroyAll();
        m_Scripts.reset();
        CanvasPixelsTest::TearDown();
    }
    static void ResetPackageState()
    {
        ZorvaEngine::UI::CanvasUpdateRegistry::s_Instance = nullptr;
        ZorvaEngine::UI::LayoutRebuilder::s_Rebuilders = nullptr;
        ZorvaEngine::RectTransform::reapplyDrivenProperties = nullptr;
        ZorvaEngine::Canvas::willRenderCanvases = nullptr;
    }
    template <class T> static T* Script(Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

TEST_F(LayoutPixelsTest, RowsDrawWhereTheFramesLayoutPlacedThem)
{
    UI::Canvas& canvas = NewCanvas("overlay", UI::kRenderModeScreenSpaceOverlay);
    GameObject& column = NewUIObject("column", &canvas.GetGameObject());
    auto* scriptColumn = Script<ZorvaEngine::GameObject>(column);
    Tarvik::As<ZorvaEngine::RectTransform>(scriptColumn->get_transform())
        ->set_sizeDelta(ZorvaEngine::Vector2(200, 300));
    scriptColumn->AddComponent<ZorvaEngine::UI::VerticalLayoutGroup>()->set_childForceExpandHeight(false);
    const ColorRGBAf colours[] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    ZorvaEngine::UI::LayoutElement* elements[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        // A 100 x 20 quad around each row's pivot.
        UI::CanvasRenderer& row = NewElement("row", column, Rectf(-50, -10, 100, 20), m_Material, colours[i]);
        row.SetTexture(m_White.get());
        elements[i] =
            Script<ZorvaEngine::GameObject>(row.GetGameObject())->AddComponent<ZorvaEngine::UI::LayoutElement>();
        elements[i]->set_preferredHeight(40.0f + 20.0f * float(i));
    }
    const Pixel red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};

    // The column's top edge is at screen row 300; the rows' centres lie half their heights below the rows
    // above: 40, 60 and 80 high at 280, 230 and 160.
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(SameColour(red, At(pixels, 200, 280)));
    EXPECT_TRUE(SameColour(green, At(pixels, 200, 230)));
    EXPECT_TRUE(SameColour(blue, At(pixels, 200, 160)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 200, 145))) << "no row left at the column's centre";
    EXPECT_EQ(100 * 20, Count(pixels, red));

    // The first row grows to 100: the others move down in the same frame.
    elements[0]->set_preferredHeight(100);
    pixels = DrawFrame();
    EXPECT_TRUE(SameColour(red, At(pixels, 200, 250)));
    EXPECT_TRUE(SameColour(green, At(pixels, 200, 170)));
    EXPECT_TRUE(SameColour(blue, At(pixels, 200, 100)));
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 200, 230)));
}
} // namespace
