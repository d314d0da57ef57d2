// Canvas pops on an overlay canvas drawn on Mesa: the rise and the sideways slide share the spread, the scale
// variant grows the element, the colour variant changes what is drawn to the pop colour; and the small
// screen behaviours beside them (popup 12's id, the toggle's animator flag).

#include "game/util/GameImage.h"
#include "game/views/effects/CanvasPop.h"
#include "game/views/effects/SmallViews.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Tests/AnimatorParameterTestSupport.h"
#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Tests/ImageTestSupport.h"
#include "packages/text/components/RGX_CanvasText.h"
#include "packages/ui/Button.h"
#include "packages/ui/Toggle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace canvaspoptest
{
using namespace Game;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector2;
using canvaspixels::Pixel;

// Fixture for pops on a canvas. It adds the kits, game, text and animation script images to the
// test, and steps the tweens by hand, so each test decides how much time passes.
class CanvasPopTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage, ZorvaEngine::kAnimationModuleImage};
    }
    void TearDown() override
    {
        // The tween kit is static and outlasts a test, so its tweens are dropped before the base
        // class destroys the objects they move.
        TweenKit::Clear();
        ImageTest::TearDown();
    }
    // A white 40 x 40 image at the canvas centre with the pop of the class on it, spread 30.
    template <class T> T* NewPop(ZorvaEngine::GameObject* canvas)
    {
        ZorvaEngine::UI::Image* image = NewImage("Pop", canvas, Vector2(40, 40));
        auto* pop = image->get_gameObject()->AddComponent<T>();
        // The references a prefab would carry are filled in by hand. The spread of 30 is the sum
        // that the rise and the slide are checked against.
        pop->spread = 30.0f;
        pop->graphic = image;
        pop->target = RectOf(image->get_gameObject());
        pop->canvas = canvas->GetComponent<ZorvaEngine::Canvas>();
        return pop;
    }
    // Steps the tween kit directly without running player frames, so 0.1 s four times is exactly
    // 0.4 s of tween time.
    static void Tweens(float seconds, int frames)
    {
        for (int i = 0; i < frames; ++i)
            TweenKit::Update(seconds, seconds);
    }
    static bool AnimatorBool(ZorvaEngine::Animator* animator, const char* name)
    {
        // Reads the flag from the engine's animator behind the script object, so the check covers
        // the whole way down.
        return animatorparametertest::BoolOf(*static_cast<::Animator*>(animator->GetCachedPtr()), name);
    }

    // Outlives the objects, which TearDown destroys.
    animatorparametertest::ParameterControllers m_AnimatorControllers;
};

TEST_F(CanvasPopTest, APopRisesAndSlidesByItsSpreadAndTheScaleVariantGrows)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    bool left = false, right = false;
    // Twelve seeds give the random side enough tries to fall both ways; each seed gets a fresh pop
    // at the centre.
    for (int32_t seed = 1; seed <= 12; ++seed)
    {
        auto* pop = NewPop<ScalePop>(canvas);
        // Seeded right before Show, so that what Show draws depends on the seed alone.
        ZorvaEngine::Random::InitState(seed);
        pop->Show();
        EXPECT_EQ(CanvasPop::kSortingOrder, pop->canvas->get_sortingOrder());
        // 0.4 s is past the 0.3 s that the moves take, so the pop is at its final place.
        Tweens(0.1f, 4);
        const Vector2 at = pop->target->get_anchoredPosition();
        EXPECT_GE(at.y, 0.0f) << seed;
        EXPECT_LE(at.y, 15.0f) << seed << ": at most half the spread up";
        // A rise of 12, for example, leaves 18 for the slide, to the left or to the right: 18 + 12
        // = 30.
        EXPECT_NEAR(30.0f, std::fabs(at.x) + at.y, 1e-3f) << seed << ": the slide takes the rest of the spread";
        left = left || at.x < 0;
        right = right || at.x > 0;
        EXPECT_NEAR(1.5f, pop->target->get_localScale().x, 1e-4f) << seed;
        EXPECT_NEAR(1.5f, pop->target->get_localScale().y, 1e-4f) << seed;
        pop->Hide();
        EXPECT_EQ(ZorvaEngine::Vector3(0, 0, 0), pop->target->get_localScale());
        pop->get_gameObject()->SetActive(false);
    }
    EXPECT_TRUE(left && right) << "either way at random";

    // A paused pop stays where it was.
    auto* paused = NewPop<ScalePop>(canvas);
    paused->Pause();
    paused->Show();
    Tweens(0.05f, 1);
    const Vector2 stopped = paused->target->get_anchoredPosition();
    paused->Pause();
    Tweens(0.1f, 4);
    // The two positions lie 0.4 s of tween time apart, more than a whole move, so a move still
    // running would show as a difference.
    EXPECT_EQ(stopped, paused->target->get_anchoredPosition());
}

TEST_F(CanvasPopTest, TheColourPopDrawsItsElementInThePopColourWhereItLanded)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    auto* pop = NewPop<ColourPop>(canvas);
    pop->popColor = ZorvaEngine::Color(1, 0, 0, 1);
    ZorvaEngine::Random::InitState(3);
    // The baseline: the element starts white at the canvas centre, (200, 150). Without it, finding
    // no white later would prove little.
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_EQ((Pixel{255, 255, 255, 255}), At(pixels, 200, 150));
    pop->Show();
    // The moves take 0.3 s, the colour change the 0.3 s after them.
    Tweens(0.1f, 3);
    EXPECT_EQ(ZorvaEngine::Color(1, 1, 1, 1), pop->graphic->get_color()) << "the colour waits for the moves";
    // Four more steps bring the total to 0.7 s, past the 0.6 s that the moves and the colour
    // change take together.
    Tweens(0.1f, 4);
    const Vector2 at = pop->target->get_anchoredPosition();
    pixels = DrawFrame();
    // The element's centre in screen pixels, and the old centre it left when it slid 15 or more sideways.
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(pixels, 200 + int(at.x), 150 + int(at.y)));
    // Ten pixels from the centre is still inside the element, whose half height is 20.
    EXPECT_NE((Pixel{255, 255, 255, 255}), At(pixels, 200 + int(at.x), 150 + int(at.y) + 10));
    EXPECT_EQ(0, Count(pixels, Pixel{255, 255, 255, 255})) << "no white left anywhere";
    // The element covers 40 * 40 = 1600 pixels and more than 1500 must be pure red; the slack
    // allows for blended edge pixels when it lands between whole pixels.
    EXPECT_GT(Count(pixels, Pixel{255, 0, 0, 255}), 40 * 40 - 100);
}

TEST_F(CanvasPopTest, PopupTwelveAndTheTogglesAnimatorFlag)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    EXPECT_EQ(12, UIObject("Popup", canvas)->AddComponent<Key12Popup>()->get_Id());

    ZorvaEngine::GameObject* go = UIObject("Switch", canvas);
    auto* animator = go->AddComponent<ZorvaEngine::Animator>();
    // An animator has no parameters without a controller, so it is given one that holds just the
    // flag the bridge writes.
    m_AnimatorControllers.Give(*static_cast<::Animator*>(animator->GetCachedPtr()),
                               {animatorparametertest::Bool(ToggleAnimatorBool::kAnimatorBoolParameter)});
    auto* toggle = go->AddComponent<ZorvaEngine::UI::Toggle>();
    // Added last, because its Awake runs at once on this active object and fetches the animator
    // and the toggle.
    auto* bridge = go->AddComponent<ToggleAnimatorBool>();
    const char* parameter = ToggleAnimatorBool::kAnimatorBoolParameter;
    // Off first, so that the next call is a real change: a toggle does not notify its listeners
    // when set to the value it already has.
    toggle->set_isOn(false);
    EXPECT_FALSE(AnimatorBool(bridge->animator, parameter));
    toggle->set_isOn(true);
    EXPECT_TRUE(AnimatorBool(bridge->animator, parameter)) << "the toggle's change reaches the animator";
    // This goes past the toggle, so flag and toggle disagree until Refresh reads the toggle again.
    bridge->SetBool(false);
    bridge->Refresh();
    EXPECT_TRUE(AnimatorBool(bridge->animator, parameter)) << "a refresh applies the toggle's state";
}

TEST_F(CanvasPopTest, AShownButtonWaitsHalfASecondAndANumberViewShowsItsNumber)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::GameObject* go = UIObject("Button", canvas);
    auto* button = go->AddComponent<ZorvaEngine::UI::Button>();
    go->AddComponent<DelayedEnable>();
    // Its start runs in the first frame; the wait counts from there, in frames of 0.05 s.
    Frame(0.05);
    EXPECT_FALSE(button->get_enabled()) << "switched off at its start";
    int32_t frames = 0;
    // The cap of 40 frames, 2 s, ends the loop if the button stays off; the count check below then
    // fails and the test does not hang.
    while (!button->get_enabled() && frames < 40)
    {
        Frame(0.05);
        ++frames;
    }
    // 0.5 s in frames of 0.05 s is ten frames; the upper bound leaves two more for rounding and
    // for the frame in which the routine resumes.
    EXPECT_GE(frames, 10) << "not before half a second";
    EXPECT_LE(frames, 12);

    ZorvaEngine::GameObject* label = UIObject("Number", canvas);
    auto* view = label->AddComponent<NumberTextView>();
    view->text = label->AddComponent<Zorva::Text::RGX_CanvasText>();
    // Hidden first, so that ShowNumber is seen to switch the text on again.
    view->HideNumber();
    EXPECT_FALSE(view->text->get_enabled());
    view->ShowNumber(-12);
    EXPECT_TRUE(view->text->get_enabled());
    EXPECT_EQ("-12", view->text->get_text()->ToUtf8());
    // The format is copied afresh on each call, so nothing of the -12 may remain.
    view->ShowNumber(7);
    EXPECT_EQ("7", view->text->get_text()->ToUtf8());
}
} // namespace canvaspoptest
