// The script-side rect transform geometry: screen points onto rectangles without a camera, edge-on
// rectangles, layout mirroring and axis swapping (a bad axis changes nothing), and the point tests.

#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/UI/Tests/UIScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using ZorvaEngine::RectTransform;
using ZorvaEngine::RectTransformUtility;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

// The members stand in the order Read and kSample fill them. All five are Vector2, so reordering
// them would still compile and would silently put values in the wrong fields.
struct Layout
{
    Vector2 pivot, anchoredPosition, anchorMin, anchorMax, sizeDelta;
};

Layout Read(RectTransform* rect)
{
    return Layout{rect->get_pivot(), rect->get_anchoredPosition(), rect->get_anchorMin(), rect->get_anchorMax(),
                  rect->get_sizeDelta()};
}

// Sets all five values, so writing kSample again gives the same start whatever the previous step
// left behind.
void Write(RectTransform* rect, const Layout& layout)
{
    rect->set_anchorMin(layout.anchorMin);
    rect->set_anchorMax(layout.anchorMax);
    rect->set_pivot(layout.pivot);
    rect->set_sizeDelta(layout.sizeDelta);
    rect->set_anchoredPosition(layout.anchoredPosition);
}

// A small tolerance is needed because results such as 1 - 0.3f are rounded; the text tells which
// of the five values was off.
void ExpectNear(Vector2 expected, Vector2 actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
}

void ExpectLayout(const Layout& expected, const Layout& actual)
{
    ExpectNear(expected.pivot, actual.pivot, "pivot");
    ExpectNear(expected.anchoredPosition, actual.anchoredPosition, "anchored position");
    ExpectNear(expected.anchorMin, actual.anchorMin, "anchor min");
    ExpectNear(expected.anchorMax, actual.anchorMax, "anchor max");
    ExpectNear(expected.sizeDelta, actual.sizeDelta, "size delta");
}

// Lopsided along x (pivot 0.2, anchors 0 to 0.3), so a mirror there shows in every field but the
// size. Along y the pivot 0.5 and the anchors 0 to 1 mirror onto themselves, and only the position
// changes sign.
const Layout kSample{Vector2(0.2f, 0.5f), Vector2(10, 5), Vector2(0, 0), Vector2(0.3f, 1), Vector2(40, 20)};

class RectUtilityTest : public UIScriptTest
{
protected:
    // Leaves the new game object in m_Last, so a test can use it as a parent. The next call
    // overwrites it, so copy it first.
    RectTransform* NewRect(const char* name, GameObject* parent = nullptr)
    {
        m_Last = &NewUIObject(name, parent);
        return Script<RectTransform>(*m_Last->GetTransformPtr());
    }
    GameObject* m_Last = nullptr;
};

TEST_F(RectUtilityTest, WithoutACameraScreenPointsLandOnTheRectangleAtItsOwnPlace)
{
    GameObject& go = NewUIObject("rect");
    RectTransform* rect = Script<RectTransform>(*go.GetTransformPtr());
    ASSERT_NE(nullptr, rect);
    rect->set_sizeDelta(Vector2(100, 100));
    Vector3 world(9, 9, 9);
    // The output starts at nines, so a call that succeeds without writing its answer would be
    // noticed.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToPlanePoint(rect, Vector2(30, 40), nullptr, world));
    EXPECT_EQ(Vector3(30, 40, 0), world) << "exactly the point, on the plane z 0";
    rect->set_position(Vector3(10, 0, 0));
    Vector2 local(9, 9);
    ASSERT_TRUE(RectTransformUtility::ScreenPointToRectLocal(rect, Vector2(30, 40), nullptr, local));
    // The rectangle now sits at x 10, so screen x 30 becomes local 30 - 10 = 20, while y stays 40.
    ExpectNear(Vector2(20, 40), local, "local point");

    // Edge-on: the ray runs in the rectangle's plane (this rotation turns -z onto -x exactly).
    rect->set_rotation(ZorvaEngine::Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    // Both outputs go back to nines: the zeros expected below must then come from the failing
    // calls themselves, which clear their output as well as returning false.
    world = Vector3(9, 9, 9);
    local = Vector2(9, 9);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToPlanePoint(rect, Vector2(30, 40), nullptr, world));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToRectLocal(rect, Vector2(30, 40), nullptr, local));
    EXPECT_EQ(Vector3(0, 0, 0), world);
    EXPECT_EQ(Vector2(0, 0), local);

    // Without a camera x and y pass through and the depth of 50 is dropped.
    EXPECT_EQ(Vector2(3, -4), RectTransformUtility::WorldPointToScreen(nullptr, Vector3(3, -4, 50)));
    const ZorvaEngine::Ray ray = RectTransformUtility::ScreenRay(nullptr, Vector2(5, 6));
    // The ray starts 100 units before the plane z 0 and runs along +z, keeping the screen x and y.
    EXPECT_EQ(Vector3(5, 6, -100), ray.get_origin());
    EXPECT_EQ(Vector3(0, 0, 1), ray.get_direction());
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy(
                  [&] { RectTransformUtility::ScreenPointToPlanePoint(nullptr, Vector2(0, 0), nullptr, world); })
                  .className);
}

TEST_F(RectUtilityTest, MirroringAndSwappingLayouts)
{
    RectTransform* rect = NewRect("rect");
    GameObject* parent = m_Last;
    Write(rect, kSample);
    // Along x the pivot goes from 0.2 to 1 - 0.2 = 0.8 and the position from 10 to -10. The
    // anchors 0 and 0.3 become 1 - 0.3 = 0.7 and 1 - 0 = 1, trading places so that min stays below
    // max.
    RectTransformUtility::MirrorLayoutOnAxis(rect, 0, false, false);
    ExpectLayout(Layout{Vector2(0.8f, 0.5f), Vector2(-10, 5), Vector2(0.7f, 0), Vector2(1, 1), Vector2(40, 20)},
                 Read(rect));

    Write(rect, kSample);
    // With the third argument true only the pivot is mirrored; position and anchors stay as
    // written.
    RectTransformUtility::MirrorLayoutOnAxis(rect, 0, true, false);
    Layout pivotOnly = kSample;
    pivotOnly.pivot = Vector2(0.8f, 0.5f);
    ExpectLayout(pivotOnly, Read(rect));

    // Children first, always with their positions; twice on the same axis is the identity.
    Write(rect, kSample);
    RectTransform* child = NewRect("child", parent);
    Write(child, kSample);
    // The third argument holds back the position of the root only: the child's y still goes from 5
    // to -5.
    RectTransformUtility::MirrorLayoutOnAxis(rect, 1, true, true);
    EXPECT_NEAR(-5.0f, child->get_anchoredPosition().y, 1e-5f);
    RectTransformUtility::MirrorLayoutOnAxis(rect, 1, true, true);
    ExpectLayout(kSample, Read(child));

    // The swap exchanges x and y, so the child's position (10, 5) becomes (5, 10), and a second
    // swap restores both layouts.
    RectTransformUtility::SwapLayoutAxes(rect, false, true);
    ExpectNear(Vector2(0.5f, 0.2f), rect->get_pivot(), "swapped pivot");
    ExpectNear(Vector2(5, 10), child->get_anchoredPosition(), "swapped child");
    RectTransformUtility::SwapLayoutAxes(rect, false, true);
    ExpectLayout(kSample, Read(rect));
    ExpectLayout(kSample, Read(child));
    EXPECT_EQ(Vector2(2, 1), RectTransformUtility::SwapComponents(Vector2(1, 2)));

    // A bad axis raises before any child is touched.
    EXPECT_EQ(
        "IndexOutOfRangeException",
        scriptingtest::RaisedBy([&] { RectTransformUtility::MirrorLayoutOnAxis(rect, 2, false, true); }).className);
    ExpectLayout(kSample, Read(rect));
    ExpectLayout(kSample, Read(child));
    // A null rectangle returns before the axis is checked, so the same bad axis raises nothing
    // here.
    RectTransformUtility::MirrorLayoutOnAxis(nullptr, 2, false, true);
}

TEST_F(RectUtilityTest, ContainsScreenPointAndPointInRectangleAgree)
{
    RectTransform* rect = NewRect("rect");
    rect->set_sizeDelta(Vector2(100, 50));
    // Around a centred pivot the half extents are 50 and 25. Two points lie just inside opposite
    // corners, one is past the right edge and one past the top; none lies on an edge, so the
    // strict comparison below does not settle that case.
    for (const Vector2& point : {Vector2(0, 0), Vector2(49, 24), Vector2(51, 0), Vector2(-49, -24), Vector2(0, 30)})
    {
        const bool inside = RectTransformUtility::PointInRectangle(point, rect, nullptr);
        // The two calls take the point and the rectangle in opposite order.
        EXPECT_EQ(inside, RectTransformUtility::ContainsScreenPoint(rect, point, nullptr));
        EXPECT_EQ(std::abs(point.x) < 50 && std::abs(point.y) < 25, inside) << point.x << ", " << point.y;
    }
    // With null arguments the helpers answer quietly: no hit, a rectangle of zero width, and the
    // point returned unchanged.
    EXPECT_FALSE(RectTransformUtility::PointInRectangle(Vector2(0, 0), nullptr, nullptr));
    const ZorvaEngine::Rect none = RectTransformUtility::PixelAdjustRect(nullptr, nullptr);
    EXPECT_EQ(0.0f, none.m_Width);
    EXPECT_EQ(Vector2(3.3f, 4.4f), RectTransformUtility::PixelAdjustPoint(Vector2(3.3f, 4.4f), nullptr, nullptr));
}
} // namespace
