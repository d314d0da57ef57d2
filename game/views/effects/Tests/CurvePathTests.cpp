// The curve path on scene objects: measuring, points by fraction, the handle modes, re-measuring after a
// change, and the gizmo lines it sends (caught at the engine end of the gizmo calls).

#include "game/util/GameImage.h"
#include "game/views/effects/CurvePath.h"

#include "Platform/Kits/KitsImage.h"
#include "Runtime/Math/Vector3.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <vector>

namespace curvepathtest
{
using Game::CurvePath;
using Game::CurvePoint;
using ZorvaEngine::Vector3;

// The recorder is a plain function without access to the fixture, so the lines are kept in a
// function-local static. It lives as long as the process and is shared by the tests.
std::vector<std::pair<Vector3f, Vector3f>>& Lines()
{
    static std::vector<std::pair<Vector3f, Vector3f>> s_Lines;
    return s_Lines;
}

// Takes the place of the engine's line call. The ends come in as pointers, so their values are
// copied for the checks that follow later.
void RecordLine(const Vector3f* from, const Vector3f* to)
{
    Lines().emplace_back(*from, *to);
}

class CurvePathTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override { return {Zorva::Kits::kImage, Game::kGameImage}; }
    void SetUp() override
    {
        ImageTest::SetUp();
        // Before the first gizmo call of the process, which keeps what it resolves.
        Tarvik::AddInternalCall("ZorvaEngine.Gizmos::DrawLine_Injected", &RecordLine);
        // Lines of an earlier test are still in the shared list and would spoil the counts.
        Lines().clear();
        m_Path = NewPath("Path");
    }
    void TearDown() override
    {
        // Destroys the roots at once, before the base class tears down; a plain Destroy would wait
        // for the end of a frame.
        for (ZorvaEngine::GameObject* root : m_Roots)
            ZorvaEngine::Object::DestroyImmediate(root);
        ImageTest::TearDown();
    }
    CurvePath* NewPath(const char* name)
    {
        m_Roots.push_back(Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(name)));
        return m_Roots.back()->AddComponent<CurvePath>();
    }
    // Points join the path in the order of these calls, and the lengths expected below rest on
    // that order.
    CurvePoint* At(Vector3 position) { return m_Path->CreateControlPointAt(position); }

    CurvePath* m_Path = nullptr;
    std::vector<ZorvaEngine::GameObject*> m_Roots;
};

TEST_F(CurvePathTest, OnePointDrawsNothingAndHasNoLengthAndTwoBarePointsAreAStraightSegment)
{
    At(Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(0.0f, m_Path->get_Length());
    m_Path->OnDrawGizmos();
    EXPECT_TRUE(Lines().empty());

    At(Vector3(4, 6, 3));
    // From (1, 2, 3) to (4, 6, 3) is 3 across and 4 up, so the length is 5.
    EXPECT_NEAR(5.0f, m_Path->get_Length(), 1e-4f);
    const Vector3 middle = m_Path->PointAtFraction(0.5f);
    EXPECT_NEAR(2.5f, middle.x, 0.05f);
    EXPECT_NEAR(4.0f, middle.y, 0.05f);
    EXPECT_FLOAT_EQ(3.0f, middle.z);
    m_Path->OnDrawGizmos();
    // One segment is sent as resolution lines. An ASSERT, because front and back below need a list
    // that is not empty.
    ASSERT_EQ(size_t(m_Path->resolution), Lines().size());
    EXPECT_EQ(Vector3f(1, 2, 3), Lines().front().first);
    EXPECT_TRUE(CompareApproximately(Vector3f(4, 6, 3), Lines().back().second));
}

TEST_F(CurvePathTest, FractionsEndAtTheEndsAndPastAnOpenPathsSharesAnswerTheLastPoint)
{
    At(Vector3(0, 0, 0));
    At(Vector3(10, 0, 0));
    At(Vector3(10, 10, 0));
    struct Case
    {
        float t;
        Vector3 expected;
    };
    // Two legs of length 10 take half of the range each: 0.25 is halfway along the first, (5, 0,
    // 0), and 0.75 halfway along the second, (10, 5, 0). A fraction below 0 gives the first point.
    for (const Case c : {Case{-1.0f, Vector3(0, 0, 0)}, Case{0.25f, Vector3(5, 0, 0)}, Case{0.75f, Vector3(10, 5, 0)},
                         Case{0.9999999f, Vector3(10, 10, 0)}, Case{2.0f, Vector3(10, 10, 0)}})
    {
        const Vector3 got = m_Path->PointAtFraction(c.t);
        EXPECT_NEAR(c.expected.x, got.x, 1e-3f) << c.t;
        EXPECT_NEAR(c.expected.y, got.y, 1e-3f) << c.t;
    }
}

TEST_F(CurvePathTest, HandlesMirrorOrSwitchTheModeAndBendTheSegment)
{
    CurvePoint* a = At(Vector3(0, 0, 0));
    CurvePoint* b = At(Vector3(4, 0, 0));
    // Reading the length measures the path and clears the dirty mark, so the mark found after the
    // handle change comes from that change.
    EXPECT_FLOAT_EQ(4.0f, m_Path->get_Length());
    a->set_HandleIn(Vector3(1, 0, 0));
    EXPECT_EQ(Vector3(-1, 0, 0), a->handleOut);
    EXPECT_EQ(CurvePoint::kMirrored, a->handleMode);
    EXPECT_TRUE(m_Path->get_Dirty());

    b->handleMode = CurvePoint::kNoHandles;
    b->handleOut = Vector3(0, 0, 7);
    // The out handle was written to the field directly, so its 7 shows whether the setter touches
    // it. A point without handles becomes independent when given one, not mirrored.
    b->set_HandleIn(Vector3(1, 0, 0));
    EXPECT_EQ(CurvePoint::kIndependent, b->handleMode);
    EXPECT_EQ(Vector3(0, 0, 7), b->handleOut);

    // a's out handle (-1, 0, 0) and b's in handle at (5, 0, 0): a cubic along the x axis, longer than 4.
    a->set_HandleOut(Vector3(2, 3, 0));
    EXPECT_EQ(Vector3(-2, -3, 0), a->handleIn);
    const Vector3 p = CurvePath::EvaluateSegment(a, b, 0.5f);
    // The cubic weights at 0.5 are 1/8, 3/8, 3/8 and 1/8. Handles are offsets from their points,
    // so the x values are 0, 2, 4 + 1 = 5 and 4, which gives 3.125; y has just the 3 of a's
    // handle, which gives 1.125.
    EXPECT_NEAR(0.125f * 0 + 0.375f * 2 + 0.375f * 5 + 0.125f * 4, p.x, 1e-4f);
    EXPECT_NEAR(0.375f * 3, p.y, 1e-4f);
    EXPECT_GT(m_Path->get_Length(), 4.5f);
    EXPECT_FALSE(m_Path->get_Dirty());
    a->set_HandleOut(Vector3(2, 3, 0));
    EXPECT_FALSE(m_Path->get_Dirty()) << "the same value changes nothing";
}

TEST_F(CurvePathTest, ChangesReMeasureAndClosedSetToItsValueLeavesDirtyAlone)
{
    At(Vector3(0, 0, 0));
    CurvePoint* middle = At(Vector3(0, 3, 0));
    CurvePoint* last = At(Vector3(4, 3, 0));
    EXPECT_NEAR(7.0f, m_Path->get_Length(), 1e-4f);
    m_Path->set_Closed(false);
    EXPECT_FALSE(m_Path->get_Dirty());
    m_Path->set_Closed(true);
    EXPECT_TRUE(m_Path->get_Dirty());
    // Closing adds the way back from (4, 3, 0) to the start, which is 5, to the 7 of the open
    // path.
    EXPECT_NEAR(12.0f, m_Path->get_Length(), 1e-4f);
    m_Path->set_Closed(true);
    EXPECT_FALSE(m_Path->get_Dirty());

    m_Path->RemoveControlPoint(middle);
    EXPECT_EQ(2, m_Path->get_PointCount());
    EXPECT_EQ(-1, m_Path->IndexOfPoint(middle));
    // The last point moves down from index 2 to 1 when the middle one goes; -1 above means that
    // the point is not on the path.
    EXPECT_EQ(1, m_Path->IndexOfPoint(last));
    // The path is still closed, so the 5 between the two remaining points counts twice.
    EXPECT_NEAR(10.0f, m_Path->get_Length(), 1e-4f) << "there and back";

    // A point that moves marks the path on its next update.
    last->lastPosition = last->get_Position();
    last->set_Position(Vector3(8, 6, 0));
    // Called by hand, as no player frame runs here. lastPosition holds the place before the move,
    // so the update has a difference to find.
    last->Update();
    // From the origin to (8, 6, 0) is 10, and the closed path runs it twice.
    EXPECT_NEAR(20.0f, m_Path->get_Length(), 1e-4f);

    // Moving a point to another path takes it off the first.
    CurvePath* other = NewPath("Other");
    last->set_Path(other);
    EXPECT_EQ(1, m_Path->get_PointCount());
    EXPECT_EQ(0, other->IndexOfPoint(last));
}

TEST_F(CurvePathTest, TheCurveHelpersMatchTheirFormulas)
{
    EXPECT_EQ(1, CurvePath::Factorial(-3));
    EXPECT_EQ(1, CurvePath::Factorial(0));
    // 12! is the largest factorial that fits a signed 32-bit integer; 0 and negative input give 1.
    EXPECT_EQ(479001600, CurvePath::Factorial(12));
    // The smaller number comes first: this is 4 over 2, which is 6.
    EXPECT_EQ(6, CurvePath::Binomial(2, 4));
    EXPECT_EQ(1, CurvePath::Binomial(4, 4));
    EXPECT_EQ(924, CurvePath::Binomial(6, 12));
    auto* controls = Tarvik::Array<Vector3>::New(3);
    (*controls)[0] = Vector3(0, 0, 0);
    (*controls)[1] = Vector3(1, 2, 0);
    (*controls)[2] = Vector3(2, 0, 0);
    const Vector3 half = CurvePath::BernsteinCurve(0.5f, controls);
    // Three control points make a quadratic: the weights 1/4, 1/2 and 1/4 at 0.5 give (1, 1, 0) by
    // either function.
    EXPECT_EQ(CurvePath::QuadraticCurve((*controls)[0], (*controls)[1], (*controls)[2], 0.5f), half);
    EXPECT_EQ(Vector3(2, 0, 0), CurvePath::BernsteinCurve(3.0f, controls)) << "t is clamped";
    // 1 + 2 * (2 - 1) = 3, past the second point, whereas the 3 passed to the Bernstein curve
    // above is held to 1 and gives its last control.
    EXPECT_EQ(Vector3(3, 0, 0), CurvePath::LinearCurve(Vector3(1, 0, 0), Vector3(2, 0, 0), 2.0f)) << "not clamped";
}
} // namespace curvepathtest
