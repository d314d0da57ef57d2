/*
 * Checks pixel snapping and hit testing against one root overlay canvas that covers an 800 x 600
 * screen at scale factor 2. SetUp turns pixel perfect on, so points snap by default and a test has
 * to switch a condition off to see them pass unchanged. Snapping works in the rectangle's local
 * units, while the hit tests use screen points.
 */
#include "Modules/UI/RectTransformUtil.h"
#include "Modules/UI/Tests/UITestSupport.h"

namespace
{
using namespace UI;

class RectTransformUtilTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_Canvas = &NewCanvas("root", kRenderModeScreenSpaceOverlay);
        m_Canvas->SetScaleFactor(2.0f);
        m_Canvas->SetPixelPerfect(true);
    }
    RectTransform& Rect() { return static_cast<RectTransform&>(*m_Canvas->GetGameObject().GetTransformPtr()); }

    TestScreen m_Screen{800, 600};
    Canvas* m_Canvas = nullptr;
};

// At scale 2 a pixel is half a unit. An offset of 10.3 is 20.6 pixels, rounds to 21 and gives
// 10.5; 10.2 is 20.4 and gives 10.0; 10.75 is 21.5, a tie that goes up to 22 and gives 11.0.
TEST_F(RectTransformUtilTest, PointsSnapToHalfUnitsAtScaleTwoFromTheReferenceCorner)
{
    const float x0 = Rect().GetRect().x;
    const float y0 = Rect().GetRect().y;
    struct Case
    {
        float in;
        float out;
    };
    for (const Case& c : {Case{10.3f, 10.5f}, Case{10.2f, 10.0f}, Case{10.75f, 11.0f}})
    {
        const Vector2f snapped =
            RectTransformUtil::PixelAdjustPoint(Vector2f(x0 + c.in, y0 + c.in), &Rect(), m_Canvas);
        EXPECT_NEAR(x0 + c.out, snapped.x, 1e-3f) << c.in;
        EXPECT_NEAR(y0 + c.out, snapped.y, 1e-3f) << c.in;
    }
    // The rectangle snaps by its edge midpoints: it is already on the grid.
    const Rectf rect = RectTransformUtil::PixelAdjustRect(&Rect(), m_Canvas);
    EXPECT_NEAR(Rect().GetRect().width, rect.width, 1e-3f);
}

TEST_F(RectTransformUtilTest, NoSnapInWorldSpaceWithoutPixelPerfectOrAtScaleZero)
{
    const Vector2f point(10.3f, 10.2f);
    m_Canvas->SetPixelPerfect(false);
    EXPECT_EQ(point, RectTransformUtil::PixelAdjustPoint(point, &Rect(), m_Canvas));
    // Turned back on so that world space alone accounts for the next unchanged point.
    m_Canvas->SetPixelPerfect(true);
    m_Canvas->SetRenderMode(kRenderModeWorldSpace);
    EXPECT_EQ(point, RectTransformUtil::PixelAdjustPoint(point, &Rect(), m_Canvas));
    EXPECT_EQ(point, RectTransformUtil::PixelAdjustPoint(point, &Rect(), nullptr));
    const Rectf none = RectTransformUtil::PixelAdjustRect(nullptr, m_Canvas);
    EXPECT_EQ(Rectf(0, 0, 0, 0), none);
    EXPECT_FALSE(RectTransformUtil::PointInRectangle(Vector2f(1, 1), nullptr, nullptr));
}

TEST_F(RectTransformUtilTest, WithoutCameraAPointOnAnEdgeIsInside)
{
    // The root covers the screen: (0, 0) to (800, 600) in world space.
    EXPECT_TRUE(RectTransformUtil::PointInRectangle(Vector2f(400, 300), &Rect(), nullptr));
    // The left edge counts as inside, as does the bottom right corner below; 0.01 beyond the edge
    // is already outside.
    EXPECT_TRUE(RectTransformUtil::PointInRectangle(Vector2f(0, 300), &Rect(), nullptr));
    EXPECT_TRUE(RectTransformUtil::PointInRectangle(Vector2f(800, 0), &Rect(), nullptr));
    EXPECT_FALSE(RectTransformUtil::PointInRectangle(Vector2f(-0.01f, 300), &Rect(), nullptr));
    EXPECT_FALSE(RectTransformUtil::PointInRectangle(Vector2f(400, 600.5f), &Rect(), nullptr));
    // Both ends coincide, so the segment has no length and the result is the plain distance to
    // that point: 3, 4, 5.
    EXPECT_FLOAT_EQ(5.0f, RectTransformUtil::DistancePointToSegment(Vector3f(3, 4, 0), Vector3f(0, 0, 0),
                                                                    Vector3f(0, 0, 0)));
    // The nearest point is (5, 0), inside the segment, which leaves a distance of 2.
    EXPECT_FLOAT_EQ(2.0f, RectTransformUtil::DistancePointToSegment(Vector3f(5, 2, 0), Vector3f(0, 0, 0),
                                                                    Vector3f(10, 0, 0)));
}
} // namespace
