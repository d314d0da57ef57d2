// Trail renderers: points recorded by transform moves and the minimum distance, expiry of the oldest points,
// the ring growing in age order, vertex counts, width setters, bounds of an expired trail and the stored
// first version's widths and colours.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"

namespace
{
// Fixture for trail tests. Some drive a trail through a transform and Update, others call AddPoint
// and RemoveOldPoints with explicit times, so their expiry results do not depend on a clock.
class TrailRendererTest : public EngineTest
{
protected:
    // One pass of the update manager over the whole renderer scene. This is the step that turns a
    // transform move into recorded points and a new bounding box, so setting a position has no
    // visible effect on the trail before it runs.
    static void Update() { GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene()); }
};

TEST_F(TrailRendererTest, MovesFartherThanTheMinimumDistanceRecordPoints)
{
    GameObject& go = NewGameObject("Trail");
    TrailRenderer& trail = AddComponent<TrailRenderer>(go);
    EXPECT_EQ(5.0f, trail.GetTime());
    EXPECT_EQ(0.1f, trail.GetMinVertexDistance());
    Update();
    Update();
    EXPECT_EQ(0, trail.GetPointCount()) << "a transform that does not move records nothing";

    // The still updates stored nothing, so the first move has to record the start of the segment
    // as well as its end; otherwise the trail would begin at x = 1.
    go.GetTransformPtr()->SetPosition(Vector3f(1, 0, 0));
    Update();
    ASSERT_EQ(2, trail.GetPointCount()) << "the old and the new position";
    // Index 0 is the newest point and higher indices are older.
    EXPECT_EQ(Vector3f(1, 0, 0), trail.GetPoint(0).position);
    EXPECT_EQ(Vector3f(0, 0, 0), trail.GetPoint(1).position);
    EXPECT_EQ(trail.GetPoint(0).time, trail.GetPoint(1).time);

    // This lies 0.05 from the last recorded point at x = 1, below the minimum of 0.1, so nothing
    // is added. The next position, 1.15, lies 0.15 from that point and is recorded.
    go.GetTransformPtr()->SetPosition(Vector3f(1.05f, 0, 0));
    Update();
    EXPECT_EQ(2, trail.GetPointCount());
    go.GetTransformPtr()->SetPosition(Vector3f(1.15f, 0, 0));
    Update();
    EXPECT_EQ(3, trail.GetPointCount());
    DestroyGameObject(go);
}

// With a lifetime of 1 the points end at 1.0 and 1.5. At 1.2 the older one is past its time but is
// still the far end of a segment whose other end lives, so it stays. At 1.6 both are past.
TEST_F(TrailRendererTest, TheOldestPointLivesUntilItsSuccessorExpires)
{
    GameObject& go = NewGameObject("Trail");
    TrailRenderer& trail = AddComponent<TrailRenderer>(go);
    trail.SetTime(1.0f);
    trail.AddPoint(Vector3f(0, 0, 0), 0.0f);
    trail.AddPoint(Vector3f(1, 0, 0), 0.5f);
    trail.RemoveOldPoints(false, 1.2f);
    EXPECT_EQ(2, trail.GetPointCount());
    trail.RemoveOldPoints(false, 1.6f);
    EXPECT_EQ(0, trail.GetPointCount()) << "both in the same pass";

    // The ring keeps its age order across growth after expiry moved its window.
    for (int i = 0; i < 3; ++i)
        trail.AddPoint(Vector3f(float(i), 0, 0), 2.0f + float(i));
    // The three points end at 3, 4 and 5. At 4.5 the first goes because its successor has ended
    // too; the second has ended but stays for the third, which leaves x = 1 and x = 2.
    trail.RemoveOldPoints(false, 4.5f);
    ASSERT_EQ(2, trail.GetPointCount());
    // Four more points, x = 3 to 6, join the two survivors. Read from the newest, the six must
    // give 6, 5, 4, 3, 2, 1, which fails if growing copies the ring without regard to where its
    // window starts.
    for (int i = 3; i < 7; ++i)
        trail.AddPoint(Vector3f(float(i), 0, 0), 2.0f + float(i));
    ASSERT_EQ(6, trail.GetPointCount());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(float(6 - i), trail.GetPoint(i).position.x) << i;
    DestroyGameObject(go);
}

// The head is the current end of the trail and is counted only once a point exists: no points give
// 0 positions, one point gives 2 and two points give 3.
TEST_F(TrailRendererTest, VertexCountsCountTheHeadAsAPoint)
{
    GameObject& go = NewGameObject("Trail");
    TrailRenderer& trail = AddComponent<TrailRenderer>(go);
    // Both outputs start at values other than the expected zeros, so the check also proves that an
    // empty trail writes them.
    int32_t positions = -1;
    uint32_t vertices = 1;
    trail.GetVertexCounts(positions, vertices);
    EXPECT_EQ(0, positions);
    EXPECT_EQ(0u, vertices);
    trail.AddPoint(Vector3f(0, 0, 0), 0.0f);
    trail.GetVertexCounts(positions, vertices);
    EXPECT_EQ(2, positions);
    EXPECT_EQ(4u, vertices);
    trail.AddPoint(Vector3f(1, 0, 0), 0.0f);
    trail.GetWritableParameters().numCornerVertices = 2;
    trail.GetWritableParameters().numCapVertices = 1;
    trail.GetVertexCounts(positions, vertices);
    EXPECT_EQ(3, positions);
    // The plain strip takes two vertices for each position, 4 for two and 6 for three. The corner
    // and cap settings add the remaining 16.
    EXPECT_EQ(6u + 4u + 12u, vertices);
    DestroyGameObject(go);
}

// The curve stores widths divided by the multiplier. With a multiplier of 2, an end width of 1 is
// stored as 0.5 and a start width of 3 as 1.5; the getters multiply back and return 1 and 3.
TEST_F(TrailRendererTest, WidthSettersWorkThroughTheMultiplier)
{
    GameObject& go = NewGameObject("Trail");
    TrailRenderer& trail = AddComponent<TrailRenderer>(go);
    trail.SetWidthMultiplier(2.0f);
    trail.SetEndWidth(1.0f);
    const AnimationCurve& curve = trail.GetParameters().widthCurve;
    ASSERT_EQ(2, curve.GetKeyCount()) << "a single key gets a second at time 1";
    EXPECT_EQ(1.0f, curve.GetKey(1).time);
    EXPECT_EQ(0.5f, curve.GetKey(1).value);
    trail.SetStartWidth(3.0f);
    EXPECT_EQ(1.5f, trail.GetParameters().widthCurve.GetKey(0).value);
    EXPECT_EQ(3.0f, trail.GetStartWidth());
    EXPECT_EQ(1.0f, trail.GetEndWidth());
    DestroyGameObject(go);
}

TEST_F(TrailRendererTest, AnExpiredTrailIsBoundedAtItsPositionByHalfItsWidth)
{
    GameObject& go = NewGameObject("Trail");
    TrailRenderer& trail = AddComponent<TrailRenderer>(go);
    trail.SetWidthMultiplier(3.0f);
    // Points expire as soon as they are recorded.
    trail.SetTime(-1.0f);
    // This pass runs while the object is still at the origin, so the next one sees a move to x =
    // 3.
    Update();
    go.GetTransformPtr()->SetPosition(Vector3f(3, 0, 0));
    Update();
    EXPECT_EQ(0, trail.GetPointCount());
    EXPECT_EQ(Vector3f(3, 0, 0), trail.GetTransformInfo().worldAABB.m_Center);
    // With no points left the box is centred on the transform, and its extent is half the width of
    // 3 on each axis.
    EXPECT_EQ(Vector3f(1.5f, 1.5f, 1.5f), trail.GetTransformInfo().worldAABB.m_Extent);

    // Living points widen the box from the points to the head.
    trail.SetTime(100.0f);
    go.GetTransformPtr()->SetPosition(Vector3f(5, 0, 0));
    Update();
    // No point had survived, so this move again records both ends, x = 3 and x = 5. The box around
    // them has centre 4 and half length 1, widened by 1.5 to 2.5 along x and 1.5 along the other
    // axes.
    ASSERT_EQ(2, trail.GetPointCount());
    EXPECT_EQ(Vector3f(4, 0, 0), trail.GetTransformInfo().worldAABB.m_Center);
    EXPECT_EQ(Vector3f(2.5f, 1.5f, 1.5f), trail.GetTransformInfo().worldAABB.m_Extent);
    DestroyGameObject(go);
}

TEST_F(TrailRendererTest, AnAutodestructingTrailGoesOnceItsLastPointExpired)
{
    // Destruction is queued as a delayed call, so the test puts its own manager in the slot and
    // can count the calls. The slot and the playing state are global and are put back at the end.
    DelayedCallManager* calls = CreateObjectFromCode<DelayedCallManager>();
    SetManagerInSlot(ManagerContext::kDelayedCallManager, calls);
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);

    GameObject& never = NewGameObject("Never");
    TrailRenderer& empty = AddComponent<TrailRenderer>(never);
    empty.SetAutodestruct(true);
    empty.RemoveOldPoints(true, 10.0f);
    EXPECT_EQ(0u, calls->GetCallCount()) << "a trail that never had a point stays";

    GameObject& go = NewGameObject("Expiring");
    // The ID is taken while the object lives: once the queued call has run, go and trail refer to
    // a destroyed object, and only a lookup by ID can show that it is gone.
    const InstanceID id = go.GetInstanceID();
    TrailRenderer& trail = AddComponent<TrailRenderer>(go);
    trail.SetAutodestruct(true);
    trail.SetTime(1.0f);
    trail.AddPoint(Vector3f(0, 0, 0), 0.0f);
    trail.RemoveOldPoints(true, 0.5f);
    EXPECT_EQ(0u, calls->GetCallCount());
    trail.RemoveOldPoints(false, 2.0f);
    EXPECT_EQ(0u, calls->GetCallCount()) << "only the rendering pass destroys";
    // The time is the same as in the call before and only the flag differs, so the flag alone
    // decides whether destruction is queued.
    trail.RemoveOldPoints(true, 2.0f);
    EXPECT_EQ(1u, calls->GetCallCount());
    // Queuing leaves the object alive; it is destroyed when the manager runs its calls. That is
    // why the end of the test destroys only the other object.
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));

    SetIsWorldPlaying(wasPlaying);
    DestroyGameObject(never);
    // The slot is cleared before the manager is deleted, so the context never holds a pointer to a
    // deleted object.
    SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
    DeleteObjectAndUnregister(calls);
}

// The five colours as the first version stores them: separate named fields under their own type
// string, not an array.
struct StoredColors
{
    // Red, green and blue make the order of the colour keys checkable, and the alpha of 128 in the
    // fourth gives a fraction that is neither 0 nor 1.
    ColorRGBA32 colors[5] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 128}, {255, 255, 255, 0}};
    static const char* GetTypeString() { return "DeprecatedColors"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};

// Writes the first version's layout for the trail to read back. Field names, order and type
// strings are the layout itself, so they must not follow later changes to the renderer.
struct StoredTrailVersion1
{
    float time = 2.0f;
    float startWidth = 0.5f;
    float endWidth = 4.0f;
    StoredColors colors;
    uint8_t autodestruct = 1;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(time, "m_Time");
        transfer.Transfer(startWidth, "m_StartWidth");
        transfer.Transfer(endWidth, "m_EndWidth");
        transfer.Transfer(colors, "m_Colors");
        // The value is held in a byte but stored under the type name bool; the Align after it pads
        // the stream behind that single byte.
        transfer.TransferWithTypeString(autodestruct, "m_Autodestruct", "bool");
        transfer.Align();
    }
};

// The larger width, 4, becomes the multiplier, and the curve keys are the widths divided by it:
// 0.5 / 4 = 0.125 and 4 / 4 = 1.
TEST_F(TrailRendererTest, AFirstVersionFileConvertsItsWidthsAndFiveColours)
{
    GameObject& go = NewGameObject("Trail");
    TrailRenderer& trail = AddComponent<TrailRenderer>(go);
    StoredTrailVersion1 stored;
    ReadFromStoredLayout(stored, trail, "TrailRenderer");
    EXPECT_EQ(2.0f, trail.GetTime());
    EXPECT_TRUE(trail.GetAutodestruct());
    const LineParameters& parameters = trail.GetParameters();
    EXPECT_EQ(4.0f, parameters.widthMultiplier);
    ASSERT_EQ(2, parameters.widthCurve.GetKeyCount());
    EXPECT_EQ(0.125f, parameters.widthCurve.GetKey(0).value);
    EXPECT_EQ(1.0f, parameters.widthCurve.GetKey(1).value);
    const Gradient& gradient = parameters.colorGradient;
    ASSERT_EQ(5, gradient.m_NumColorKeys);
    ASSERT_EQ(5, gradient.m_NumAlphaKeys);
    EXPECT_EQ(1.0f, gradient.m_Keys[1].g);
    // Five keys spread evenly over 0 to 65535 lie a quarter apart: the second at 16383.75 and the
    // fourth at 49151.25. The tolerance of 1 allows either rounding.
    EXPECT_NEAR(16384, gradient.m_ColorTimes[1], 1);
    EXPECT_NEAR(49151, gradient.m_AlphaTimes[3], 1);
    EXPECT_NEAR(128.0f / 255.0f, gradient.m_Keys[3].a, 1e-6f);
    DestroyGameObject(go);
}
} // namespace
