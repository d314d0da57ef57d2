// The aspect-ratio fitter, which sizes its rect at once, and the content-size fitter, which sizes it in the
// layout pass from what its layout content reports.

#include "packages/ui/Layout/AspectRatioFitter.h"
#include "packages/ui/Layout/ContentSizeFitter.h"
#include "packages/ui/Layout/LayoutElement.h"
#include "packages/ui/Tests/UIPackageTestSupport.h"

namespace
{
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::AspectRatioFitter;
using ZorvaEngine::UI::ContentSizeFitter;
using Mode = ZorvaEngine::UI::AspectRatioFitter::AspectMode;

// The tests build small rect trees, attach a fitter and compare the rect's size with values worked
// out by hand. They pin down two different timings. The aspect-ratio fitter changes the rect
// inside its setters, so its result is read straight after the call. The content-size fitter waits
// for WillRender, so its rect is read once before and once after that pass. The table-driven tests
// create a new object with its own fitter for each row, so no row inherits a size from the one
// before.
class FitterTest : public UIPackageTest
{
};

TEST_F(FitterTest, TheAspectRatioFitterSizesItsRectFromItsSideOrItsParent)
{
    struct Case
    {
        const char* name;
        Mode mode;
        float ratio;
        Vector2 size; // the rect's size afterwards
    };
    // The parent is 400 x 100 and the child 60 x 40. Fitting at ratio 2 is limited by the parent's
    // height: 100 * 2 = 200 wide. Enveloping is led by its width: 400 / 2 = 200 high. From its own
    // side the child becomes 60 / 4 = 15 high, or 40 * 0.5 = 20 wide.
    const Case cases[] = {
        {"fit in the parent", Mode::FitInParent, 2, Vector2(200, 100)},
        {"envelope the parent", Mode::EnvelopeParent, 2, Vector2(400, 200)},
        {"width controls height", Mode::WidthControlsHeight, 4, Vector2(60, 15)},
        {"height controls width", Mode::HeightControlsWidth, 0.5f, Vector2(20, 40)},
        {"no mode", Mode::None, 2, Vector2(60, 40)},
        // No size follows from a ratio at or below 0: the rect stays as authored.
        {"ratio 0 fitting", Mode::FitInParent, 0, Vector2(60, 40)},
        {"ratio 0 from the width", Mode::WidthControlsHeight, 0, Vector2(60, 40)},
        {"negative ratio enveloping", Mode::EnvelopeParent, -2, Vector2(60, 40)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaEngine::GameObject* parent = UIObject("parent", nullptr, Vector2(400, 100));
        ZorvaEngine::GameObject* child = UIObject("child", parent, Vector2(60, 40));
        auto* fitter = child->AddComponent<AspectRatioFitter>();
        fitter->set_aspectRatio(c.ratio);
        fitter->set_aspectMode(c.mode);
        const ZorvaEngine::Rect rect = RectOf(child)->get_rect();
        EXPECT_NEAR(c.size.x, rect.get_width(), 0.01f);
        EXPECT_NEAR(c.size.y, rect.get_height(), 0.01f);
        // Dividing by a ratio of 0 could store an infinite or NaN delta, so the stored value is
        // checked as well as the resulting rect.
        EXPECT_TRUE(std::isfinite(RectOf(child)->get_sizeDelta().x) && std::isfinite(RectOf(child)->get_sizeDelta().y));
    }
}

TEST_F(FitterTest, TheSameAspectRatioAgainDoesNotApplyTheRect)
{
    ZorvaEngine::GameObject* parent = UIObject("parent", nullptr, Vector2(400, 100));
    ZorvaEngine::GameObject* child = UIObject("child", parent, Vector2(60, 40));
    auto* fitter = child->AddComponent<AspectRatioFitter>();
    fitter->set_aspectRatio(2);
    // The mode field changed behind the setter: only an applying setter would show it.
    fitter->m_AspectMode = Mode::FitInParent;
    fitter->set_aspectRatio(2);
    ExpectNear(Vector2(60, 40), RectOf(child)->get_rect().get_size(), "not applied");
    // 3 differs from the stored 2, so this call applies the mode written directly above: 100 * 3 =
    // 300 wide, which still fits into 400.
    fitter->set_aspectRatio(3);
    ExpectNear(Vector2(300, 100), RectOf(child)->get_rect().get_size(), "a new ratio applies");
}

TEST_F(FitterTest, TheContentSizeFitterTakesTheMinimumOrPreferredSizeInTheLayoutPass)
{
    using Fit = ContentSizeFitter::FitMode;
    struct Case
    {
        const char* name;
        Fit horizontal;
        Fit vertical;
        Vector2 size;
    };
    // The four layout values set below differ from one another and from 60 x 40, so a swapped axis
    // or a minimum taken for a preferred size would show. The last row mixes the two: minimum
    // width 120 with preferred height 70.
    const Case cases[] = {
        {"unconstrained", Fit::Unconstrained, Fit::Unconstrained, Vector2(60, 40)},
        {"preferred width", Fit::PreferredSize, Fit::Unconstrained, Vector2(250, 40)},
        {"minimum height", Fit::Unconstrained, Fit::MinSize, Vector2(60, 30)},
        {"both", Fit::MinSize, Fit::PreferredSize, Vector2(120, 70)},
    };
    ZorvaEngine::GameObject* canvas = CanvasObject();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaEngine::GameObject* go = UIObject("fitted", canvas, Vector2(60, 40));
        auto* element = go->AddComponent<ZorvaEngine::UI::LayoutElement>();
        element->set_minWidth(120);
        element->set_preferredWidth(250);
        element->set_minHeight(30);
        element->set_preferredHeight(70);
        auto* fitter = go->AddComponent<ContentSizeFitter>();
        fitter->set_horizontalFit(c.horizontal);
        fitter->set_verticalFit(c.vertical);
        // The setters must leave the rect alone; another size here would mean that fitting ran
        // outside the layout pass.
        ExpectNear(Vector2(60, 40), RectOf(go)->get_rect().get_size(), "nothing before the layout pass");
        WillRender();
        ExpectNear(c.size, RectOf(go)->get_rect().get_size(), "after the layout pass");
    }
}
} // namespace
