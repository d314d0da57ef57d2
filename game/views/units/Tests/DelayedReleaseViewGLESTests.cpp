// The board views that do nothing of their own, on real components: the delayed release on scaled time,
// once per call.

#include "game/views/units/DelayedReleaseViews.h"
#include "game/views/units/Tests/SpriteUnitViewFixture.h"

#include "Tarvik/Exception.h"

namespace delayedreleasetest
{
using namespace spriteunittest;

class DelayedReleaseViewTest : public SpriteUnitViewTest
{
protected:
    void SetUp() override
    {
        SpriteUnitViewTest::SetUp();
        UseComponents({DelayedReleaseView::StaticClass()});
    }
};

TEST_F(DelayedReleaseViewTest, AReleaseHandsTheViewBackAfterItsDelayOnceEvenWhenAskedTwice)
{
    Pooled<DelayedReleaseView>("Flash", 1);
    auto* view = ViewRegistry::Create<DelayedReleaseView>(S("Effects/Flash"), 1);
    view->SetPosition(Vector3(1.0f, 1.0f, 0.0f));
    ASSERT_NE(nullptr, view->ReleaseAfter(0.4f));
    ASSERT_NE(nullptr, view->ReleaseAfter(1.0f));
    Frame(0.375);
    EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
    EXPECT_EQ(kGreen, PixelAt(1.0f, 1.0f));
    Frame(0.125);
    EXPECT_FALSE(view->get_gameObject()->get_activeSelf()) << "released after 0.4 s";
    EXPECT_EQ(kBlack, PixelAt(1.0f, 1.0f));
    EXPECT_EQ(view, ViewRegistry::Activate<DelayedReleaseView>(S("Flash")));
    EXPECT_EQ(nullptr, ViewRegistry::Activate<DelayedReleaseView>(S("Flash"))) << "filed once so far";
    // Handed back, the view stopped its routines: the second release never files it a second time, which
    // would hand one view to two users. Taken back out, it stays out.
    for (int i = 0; i < 6; ++i)
        Frame(0.125);
    EXPECT_TRUE(view->get_gameObject()->get_activeSelf()) << "past the second delay";
    EXPECT_EQ(nullptr, ViewRegistry::Activate<DelayedReleaseView>(S("Flash")));

    // Scaled time: stopped, nothing is released.
    view->ReleaseAfter(0.25f);
    m_Time->SetTimeScale(0.0f);
    for (int i = 0; i < 8; ++i)
        Frame(0.25);
    EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
    m_Time->SetTimeScale(1.0f);
    Frame(0.25);
    Frame(0.25);
    EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
}
} // namespace delayedreleasetest
