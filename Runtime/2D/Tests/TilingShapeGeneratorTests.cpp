// Collider outlines laid over sliced and tiled sprites, as the 2D colliders will ask for them (polygons with
// at least three points, boxes, tolerance 0.0025): the pieces' bounds per case, and the property comparison
// that decides whether a collider rebuilds.

#include "Runtime/2D/SpriteTiling/TilingShapeGenerator.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// The boxes and all but one of the polygon cases use this tolerance.
constexpr float kTolerance = 0.0025f;

struct Bounds
{
    float left, bottom, right, top;
};

Bounds BoundsOf(const Polygon2DPath& path)
{
    // The box starts inside out, so the first point sets all four sides. An empty path would leave
    // it inside out.
    Bounds b = {1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vector2f& p : path)
    {
        b.left = std::min(b.left, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.right = std::max(b.right, p.x);
        b.top = std::max(b.top, p.y);
    }
    return b;
}

// A 1 x 1 sprite, pivot at its centre, with the given border (left, bottom, right, top) in units.
SpriteTilingProperty Property(const Vector4f& border, const Vector2f& newSize, int32_t drawMode)
{
    // The adaptive tiling fields keep their defaults. With the pivot at the centre, the old sprite
    // spans -0.5 to 0.5 on both axes and a new width of 2 spans -1 to 1.
    SpriteTilingProperty p;
    p.border = border;
    p.pivot = Vector2f(0.5f, 0.5f);
    p.oldSize = Vector2f(1, 1);
    p.newSize = newSize;
    p.drawMode = drawMode;
    return p;
}

Polygon2D Rect(float left, float bottom, float right, float top)
{
    Polygon2D polygon;
    Polygon2DPath path(kMemTempAlloc);
    // Corners run counter-clockwise from the bottom left.
    path.push_back(Vector2f(left, bottom));
    path.push_back(Vector2f(right, bottom));
    path.push_back(Vector2f(right, top));
    path.push_back(Vector2f(left, top));
    polygon.SetPath(0, path);
    return polygon;
}

class TilingShapeTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The shapes are built by jobs, so a global job queue has to exist before a test schedules
        // one. It is torn down in the reverse order, before the base fixture.
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
    }
    void TearDown() override
    {
        m_Jobs.reset();
        EngineTest::TearDown();
    }
    static std::vector<Bounds> Polygon(const SpriteTilingProperty& p, const Polygon2D& source, float tolerance)
    {
        Polygon2D output;
        JobFence fence;
        // The 3 is the least number of points a path may keep; shorter ones are dropped from the
        // output.
        TilingShapeGenerator::SchedulePolygonShape(fence, p, 3, source, output, tolerance);
        // The job works on output, so the fence must complete before the paths are read and before
        // the locals go away.
        CompleteFence(fence);
        std::vector<Bounds> out;
        for (size_t i = 0; i < output.GetPathCount(); ++i)
        {
            EXPECT_GE(output.GetPath(i).size(), 3u);
            out.push_back(BoundsOf(output.GetPath(i)));
        }
        return out;
    }
    static std::vector<Bounds> Box(const SpriteTilingProperty& p, const Vector2f& min, const Vector2f& max)
    {
        Polygon2D output;
        JobFence fence;
        TilingShapeGenerator::ScheduleBoxShape(fence, p, min, max, output, kTolerance);
        CompleteFence(fence);
        std::vector<Bounds> out;
        for (size_t i = 0; i < output.GetPathCount(); ++i)
        {
            // A box piece has its four corners and nothing more, whatever the case.
            EXPECT_EQ(4u, output.GetPath(i).size());
            out.push_back(BoundsOf(output.GetPath(i)));
        }
        return out;
    }
    static void ExpectBounds(const std::vector<Bounds>& expected, std::vector<Bounds> actual, const char* what)
    {
        // A wrong count ends this helper before the loop could index past the shorter list; the
        // calling test still goes on to its next case. Paths are compared by position, so their
        // order is part of what is expected.
        ASSERT_EQ(expected.size(), actual.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(expected[i].left, actual[i].left, 1e-4f) << what << " path " << i;
            EXPECT_NEAR(expected[i].bottom, actual[i].bottom, 1e-4f) << what << " path " << i;
            EXPECT_NEAR(expected[i].right, actual[i].right, 1e-4f) << what << " path " << i;
            EXPECT_NEAR(expected[i].top, actual[i].top, 1e-4f) << what << " path " << i;
        }
    }
    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
};

TEST_F(TilingShapeTest, PolygonOutlinesFollowTheSectionsOfTheNewSize)
{
    const Vector4f quarter(0.25f, 0.25f, 0.25f, 0.25f);
    struct Case
    {
        const char* what;
        SpriteTilingProperty property;
        Polygon2D source;
        float tolerance;
        std::vector<Bounds> expected;
    };
    // In the first case the borders keep their 0.25, so the middle column grows from 0.5 to 1.5
    // wide; pieces come left to right, bottom row first. In the tiled case the centre is 1.75 -
    // 0.5 = 1.25 wide and holds 2.5 tiles of 0.5, starting at -0.625, -0.125 and 0.375. The source
    // starts 0.05 into its cell, giving -0.575, -0.075 and 0.425, and the last piece is cut at the
    // centre's end, 0.625.
    const Case cases[] = {
        {"whole sprite sliced to twice the width: corners kept, middle column stretched",
         Property(quarter, Vector2f(2, 1), SpriteTiling::kDrawModeSliced),
         Rect(-0.5f, -0.5f, 0.5f, 0.5f),
         kTolerance,
         {{-1, -0.5f, -0.75f, -0.25f},
          {-0.75f, -0.5f, 0.75f, -0.25f},
          {0.75f, -0.5f, 1, -0.25f},
          {-1, -0.25f, -0.75f, 0.25f},
          {-0.75f, -0.25f, 0.75f, 0.25f},
          {0.75f, -0.25f, 1, 0.25f},
          {-1, 0.25f, -0.75f, 0.5f},
          {-0.75f, 0.25f, 0.75f, 0.5f},
          {0.75f, 0.25f, 1, 0.5f}}},
        {"inside the centre cell, tiled continuous 2.5 times across in one row: the last piece half as wide",
         Property(quarter, Vector2f(1.75f, 1), SpriteTiling::kDrawModeTiled),
         Rect(-0.2f, -0.2f, 0.2f, 0.2f),
         kTolerance,
         {{-0.575f, -0.2f, -0.175f, 0.2f}, {-0.075f, -0.2f, 0.325f, 0.2f}, {0.425f, -0.2f, 0.625f, 0.2f}}},
        {"a point right of the sprite keeps its distance from the right edge",
         Property(quarter, Vector2f(2, 1), SpriteTiling::kDrawModeSliced),
         Rect(0.8f, -0.1f, 0.9f, 0.1f),
         kTolerance,
         {{1.3f, -0.1f, 1.4f, 0.1f}}},
        {"points merging within the tolerance leave fewer than three: dropped",
         Property(quarter, Vector2f(1, 1), SpriteTiling::kDrawModeSliced),
         Rect(-0.1f, -0.1f, 0.1f, 0.1f),
         0.5f,
         {}},
    };
    // For the other two cases: 0.8 lies 0.3 beyond the old right edge 0.5, hence 0.3 beyond the
    // new edge 1, at 1.3. The square of side 0.2 has a diagonal of about 0.28, below the tolerance
    // of 0.5, so its points merge.
    for (const Case& c : cases)
        ExpectBounds(c.expected, Polygon(c.property, c.source, c.tolerance), c.what);
}

TEST_F(TilingShapeTest, BoxesBecomeRectanglesOverTheSections)
{
    const Vector4f quarter(0.25f, 0.25f, 0.25f, 0.25f);
    struct Case
    {
        const char* what;
        SpriteTilingProperty property;
        Vector2f min, max;
        std::vector<Bounds> expected;
    };
    // Unlike the polygon of the same size, the sliced box is not split into nine pieces. In the
    // second case -0.4 lies 0.1 inside the old edge -0.5, so it lands 0.1 inside the new edge -1,
    // at -0.9. The third box starts at 0.7, above the sprite's top of 0.5, where no border section
    // takes it up.
    const Case cases[] = {
        {"a sliced sprite: one rectangle over the new size", Property(quarter, Vector2f(2, 1), 1), Vector2f(-0.5f, -0.5f),
         Vector2f(0.5f, 0.5f), {{-1, -0.5f, 1, 0.5f}}},
        {"a box inside the borders keeps its distance from the edges", Property(quarter, Vector2f(2, 2), 1),
         Vector2f(-0.4f, -0.4f), Vector2f(0.4f, 0.4f), {{-0.9f, -0.9f, 0.9f, 0.9f}}},
        {"above a sprite without top and bottom borders: nothing",
         Property(Vector4f(0.25f, 0, 0.25f, 0), Vector2f(2, 1), 1), Vector2f(-0.2f, 0.7f), Vector2f(0.2f, 0.9f), {}},
    };
    for (const Case& c : cases)
        ExpectBounds(c.expected, Box(c.property, c.min, c.max), c.what);
}

TEST_F(TilingShapeTest, PropertiesDifferExactlyButOnTheThreshold)
{
    // The four border values differ from one another, and so do the two of the new size, so a
    // comparison that mixed up components would not pass unnoticed.
    const SpriteTilingProperty base = Property(Vector4f(0.1f, 0.2f, 0.3f, 0.4f), Vector2f(2, 3), 2);
    struct Case
    {
        const char* what;
        void (*change)(SpriteTilingProperty&);
        bool differs;
    };
    // Each entry changes one field at most, so a failure points at the field that was missed. A
    // border moved by 1e-6 already counts as different, whereas the threshold has to move further
    // than that.
    const Case cases[] = {
        {"same", [](SpriteTilingProperty&) {}, false},
        {"border", [](SpriteTilingProperty& p) { p.border.w += 1e-6f; }, true},
        {"pivot", [](SpriteTilingProperty& p) { p.pivot.y = 0.25f; }, true},
        {"old size", [](SpriteTilingProperty& p) { p.oldSize.x = 1.5f; }, true},
        {"new size", [](SpriteTilingProperty& p) { p.newSize.y = 3.0001f; }, true},
        {"mode", [](SpriteTilingProperty& p) { p.drawMode = 1; }, true},
        {"adaptive", [](SpriteTilingProperty& p) { p.adaptiveTiling = true; }, true},
        {"threshold within 1e-6", [](SpriteTilingProperty& p) { p.adaptiveTilingThreshold += 5e-7f; }, false},
        {"threshold beyond", [](SpriteTilingProperty& p) { p.adaptiveTilingThreshold += 1e-5f; }, true},
    };
    for (const Case& c : cases)
    {
        SpriteTilingProperty changed = base;
        c.change(changed);
        // Asked both ways round, since the answer must not depend on which property is the older
        // one.
        EXPECT_EQ(c.differs, SpriteTilingProperty::Differs(base, changed)) << c.what;
        EXPECT_EQ(c.differs, SpriteTilingProperty::Differs(changed, base)) << c.what;
    }
}
} // namespace
