// A multi-cell unit's own health bar drawn on Mesa: the hit fills the bar's slider to the unit's health
// fraction, and the fill's pixels end at that fraction of the bar, to the column. The bar lies on an overlay
// canvas from pixel 100 to 300 of row 150; its fill is green over a blue frame.

#include "game/util/GameImage.h"
#include "game/views/pieces/BarView.h"
#include "game/views/units/MultiCellUnitView.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "ScriptAPI/Core/Renderer.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"
#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"

#include <gtest/gtest.h>

#include <vector>

namespace unitbartest
{
using canvaspixels::Pixel;
using Game::BarView;
using Game::MultiCellUnitView;
using ZorvaEngine::Vector2;

class UnitBarTest : public GraphicTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage};
    }
    void TearDown() override
    {
        Zorva::Kits::TweenKit::Clear();
        GraphicTest::TearDown();
    }
    ZorvaEngine::UI::Image* Filled(const char* name, ZorvaEngine::GameObject* parent, ZorvaEngine::Color colour)
    {
        ZorvaEngine::GameObject* go = UIObject(name, parent, Vector2(0, 0));
        RectOf(go)->set_anchorMin(Vector2(0, 0));
        RectOf(go)->set_anchorMax(Vector2(1, 1));
        AddComponent<UI::CanvasRenderer>(*Native(go));
        auto* image = go->AddComponent<ZorvaEngine::UI::Image>();
        image->set_color(colour);
        return image;
    }
    // The unit over a rig skeleton (drawn nowhere here), its bar a 200 x 20 slider at the canvas's centre.
    MultiCellUnitView* NewUnit()
    {
        ZorvaEngine::GameObject* canvas = CanvasObject();
        ZorvaEngine::GameObject* barObject = UIObject("bar", canvas, Vector2(200, 20));
        ZorvaEngine::UI::Image* frame = Filled("frame", barObject, ZorvaEngine::Color(0, 0, 1, 1));
        ZorvaEngine::GameObject* area = UIObject("fill area", barObject, Vector2(0, 0));
        RectOf(area)->set_anchorMin(Vector2(0, 0));
        RectOf(area)->set_anchorMax(Vector2(1, 1));
        ZorvaEngine::UI::Image* fill = Filled("fill", area, ZorvaEngine::Color(0, 1, 0, 1));
        auto* slider = barObject->AddComponent<ZorvaEngine::UI::Slider>();
        slider->set_fillRect(RectOf(fill->get_gameObject()));
        auto* bar = barObject->AddComponent<BarView>();
        bar->slider = slider;
        bar->fillImage = fill;
        bar->frameImage = frame;
        bar->Setup(Tarvik::Box(true));

        ::GameObject& native = NewGameObject("Unit");
        m_Roots.push_back(&native);
        AddComponent<::MeshRenderer>(native);
        auto* host = Script<ZorvaEngine::GameObject>(native);
        host->SetActive(false);
        auto* material = Keep(Tarvik::New<ZorvaEngine::Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
        m_Objects.push_back(static_cast<::Object*>(material->GetCachedPtr()));
        std::vector<::Object*> made;
        auto* component = host->AddComponent<Zorva::Kits::Skeletons::SkeletonAnimation>();
        component->skeletonDataAsset = Keep(skeletontest::RigAsset(made, material));
        for (::Object* object : made)
            m_Objects.push_back(object);
        auto* view = host->AddComponent<MultiCellUnitView>();
        view->skeleton = component;
        view->skeletonRenderer = host->GetComponent<ZorvaEngine::Renderer>();
        view->healthBarView = bar;
        host->SetActive(true);
        return view;
    }
    // The green columns of the bar's row.
    static int FilledColumns(const std::vector<uint8_t>& pixels)
    {
        int columns = 0;
        for (int x = 90; x < 310; ++x)
            columns += canvaspixels::SameColour(Pixel{0, 255, 0, 255}, At(pixels, x, 150)) ? 1 : 0;
        return columns;
    }
};

TEST_F(UnitBarTest, AHitFillsTheUnitsBarToItsHealthFractionToTheColumn)
{
    MultiCellUnitView* view = NewUnit();
    BarView* bar = view->healthBarView;
    EXPECT_FALSE(bar->get_gameObject()->get_activeSelf()) << "hidden until the first hit";
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_EQ(0, FilledColumns(pixels));

    for (float fraction : {0.75f, 0.25f, 0.5f, 0.1f})
    {
        SCOPED_TRACE(fraction);
        view->ShowHit(0, 0, fraction);
        ASSERT_TRUE(bar->get_gameObject()->get_activeSelf());
        ASSERT_NE(nullptr, bar->tween);
        bar->tween->Complete(true);
        WillRender();
        pixels = DrawFrame();
        EXPECT_NEAR(200.0 * fraction, FilledColumns(pixels), 1.0);
        // The fill starts at the bar's left end; the frame shows right of it.
        EXPECT_TRUE(canvaspixels::SameColour(Pixel{0, 255, 0, 255}, At(pixels, 101, 150)));
        EXPECT_TRUE(canvaspixels::SameColour(Pixel{0, 0, 255, 255}, At(pixels, 298, 150)));
    }
}
} // namespace unitbartest
