// The reference-point kind: which reports of a pose and tracking state reach scripts and with which previous
// values, the points dropped silently, failed reports and the provider interface's entries.

#include "Modules/XR/Tests/XRTrackingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace xrtest;
using xrtestplugin::FrameScript;
using xrtestplugin::ReferencePointReportScript;

// Zeroes the whole record before filling three fields, so that anything else in it, padding
// included, is zero and not stack garbage. The pose defaults to the identity, so Point(2, 2) is
// point 2 in state 2 at the origin.
ProviderReferencePoint Point(uint64_t id, TrackingState state, Pose pose = Pose::Identity())
{
    ProviderReferencePoint point;
    std::memset(&point, 0, sizeof(point));
    point.id = Id(id);
    point.pose = pose;
    point.trackingState = state;
    return point;
}

Pose At(float x, float y, float z, Quaternionf rotation = Quaternionf::identity())
{
    return {Vector3f(x, y, z), rotation};
}

// A failed report still carries its points. That lets a test tell a subsystem that ignores them
// from one that had nothing to apply.
ReferencePointReportScript PointsReport(std::vector<ProviderReferencePoint> points, int32_t status = kXRSuccess)
{
    ReferencePointReportScript report;
    report.points = std::move(points);
    report.status = status;
    return report;
}

// Compares bytes, which is stricter than a comparison with a tolerance: 0.0f and -0.0f differ, and
// so do values 1e-7 apart. An expected pose must therefore hold exactly the floats that were
// reported.
bool SamePose(const Pose& a, const Pose& b)
{
    return std::memcmp(&a, &b, sizeof(Pose)) == 0;
}

// One expected event: the point's id, its new state and pose, the previous state and pose.
struct ExpectedEvent
{
    uint64_t id;
    TrackingState state;
    Pose pose;
    TrackingState previousState;
    Pose previousPose;
};

// One scripted run: the reports are played one per frame, and the events are those of all frames
// together, in the order they arrive.
struct ReferencePointCase
{
    const char* what;
    std::vector<ReferencePointReportScript> reports;
    std::vector<ExpectedEvent> events;
    // Points the subsystem still holds after the last report. It can differ from the number of
    // events: a point that is dropped and returns sends two events but counts once.
    size_t known;
};

class XRReferencePointTest : public XRTrackingTest
{
};

// Each case gets its own subsystem and compares the whole event list, so a surplus event fails
// just as a missing one does. In the failed-report case the third report repeats the first: had
// the failed one at (9, 9, 9) been stored, the third would be a change and send a second event.
TEST_F(XRReferencePointTest, ChangesOfPoseOrStateReachScriptsWithThePreviousValues)
{
    const Quaternionf turned(0.0f, 0.6f, 0.0f, 0.8f);
    // Every component has its sign flipped, the zeros too, so this is the same rotation as the one
    // above (0.36 + 0.64 = 1, a unit quaternion). Expecting an event for it pins down that
    // components are compared, not the orientation they stand for.
    const Quaternionf negated(-0.0f, -0.6f, -0.0f, -0.8f);
    const Pose origin = Pose::Identity();
    // The two small moves bracket the tolerance: 1e-7 must be swallowed and 1e-5 must be reported,
    // so the limit lies between them.
    const ReferencePointCase cases[] = {
        {"a first report sends one event from state 0 at the origin, even untracked at the origin",
         {PointsReport({Point(1, 0, origin)})},
         {{1, 0, origin, 0, origin}},
         1},
        {"a first report elsewhere",
         {PointsReport({Point(1, 2, At(1, 2, 3, turned))})},
         {{1, 2, At(1, 2, 3, turned), 0, origin}},
         1},
        {"a move of 1e-7 on one axis is no change",
         {PointsReport({Point(1, 2, At(0, 0, 0))}), PointsReport({Point(1, 2, At(1e-7f, 0, 0))})},
         {{1, 2, At(0, 0, 0), 0, origin}},
         1},
        {"a move of 1e-5 on one axis is a change",
         {PointsReport({Point(1, 2, At(0, 0, 0))}), PointsReport({Point(1, 2, At(0, 0, 1e-5f))})},
         {{1, 2, At(0, 0, 0), 0, origin}, {1, 2, At(0, 0, 1e-5f), 2, At(0, 0, 0)}},
         1},
        {"a change of state alone has the current pose as the previous one",
         {PointsReport({Point(1, 2, At(4, 5, 6))}), PointsReport({Point(1, 1, At(4, 5, 6))})},
         {{1, 2, At(4, 5, 6), 0, origin}, {1, 1, At(4, 5, 6), 2, At(4, 5, 6)}},
         1},
        {"the negated rotation is a change",
         {PointsReport({Point(1, 2, At(0, 0, 0, turned))}), PointsReport({Point(1, 2, At(0, 0, 0, negated))})},
         {{1, 2, At(0, 0, 0, turned), 0, origin}, {1, 2, At(0, 0, 0, negated), 2, At(0, 0, 0, turned)}},
         1},
        {"a point missing from a report is dropped silently and new again later",
         {PointsReport({Point(1, 2, At(1, 1, 1)), Point(2, 2)}), PointsReport({Point(2, 2)}),
          PointsReport({Point(2, 2), Point(1, 2, At(1, 1, 1))})},
         {{1, 2, At(1, 1, 1), 0, origin}, {2, 2, origin, 0, origin}, {1, 2, At(1, 1, 1), 0, origin}},
         2},
        {"a failed report changes nothing",
         {PointsReport({Point(1, 2)}), PointsReport({Point(1, 3, At(9, 9, 9))}, kXRFailure),
          PointsReport({Point(1, 2)})},
         {{1, 2, origin, 0, origin}},
         1},
        {"an empty successful report forgets every point without an event",
         {PointsReport({Point(1, 2), Point(2, 2)}), PointsReport({})},
         {{1, 2, origin, 0, origin}, {2, 2, origin, 0, origin}},
         0},
    };
    for (const ReferencePointCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The event record is shared by all cases; without the reset, the events of earlier cases
        // would be counted again.
        Events() = ScriptEvents();
        FrameScript script;
        script.referencePointReports = c.reports;
        auto* points = MakePluginSubsystem<XRReferencePointSubsystem>(xrtestplugin::kReferencePointsId, script);
        ASSERT_NE(nullptr, points);
        ASSERT_EQ(kXRSuccess, points->Start());
        for (size_t frame = 0; frame < c.reports.size(); ++frame)
            RunFrame();
        const std::vector<ReferencePointEvent>& seen = Events().referencePoints;
        // Has to stop the test on a mismatch, because the loop below indexes the expected events
        // by the number seen.
        ASSERT_EQ(c.events.size(), seen.size());
        for (size_t i = 0; i < seen.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(Id(c.events[i].id), seen[i].point.id);
            EXPECT_EQ(c.events[i].state, seen[i].point.trackingState);
            EXPECT_TRUE(SamePose(c.events[i].pose, seen[i].point.pose));
            EXPECT_EQ(c.events[i].previousState, seen[i].previousState);
            EXPECT_TRUE(SamePose(c.events[i].previousPose, seen[i].previousPose));
        }
        EXPECT_EQ(c.known, points->GetReferencePoints().size());
        // Holds the rule that no report is asked for on the main thread.
        EXPECT_EQ(0, xrtestplugin::GetTrackingCounts().reportsOnMainThread.load());
        // Ends the subsystem before the next case makes another from the same id, so that no known
        // point carries over.
        Manager().DestroySubsystem(points);
    }
}

TEST_F(XRReferencePointTest, TheRecordKeepsTheLastReportAndAFailedReportTheLastUpdateFrame)
{
    FrameScript script;
    // Only z differs, 3 against 3.5, and the second report fails. The record read at the end thus
    // shows which of the two was kept.
    script.referencePointReports = {PointsReport({Point(7, 2, At(1, 2, 3))}),
                                    PointsReport({Point(7, 2, At(1, 2, 3.5f))}, kXRFailure)};
    // The last argument leaves out the script object, so the record is tested without anyone
    // listening.
    auto* points = MakePluginSubsystem<XRReferencePointSubsystem>(xrtestplugin::kReferencePointsId, script, false);
    ASSERT_NE(nullptr, points);
    ASSERT_EQ(kXRSuccess, points->Start());
    RunFrame();
    // Kept from the successful frame. The failed frame must leave this number alone although the
    // engine's frame count goes on.
    const uint32_t applied = points->GetLastUpdateFrame();
    EXPECT_EQ(uint32_t(m_Time->GetFrameCount()), applied);
    RunFrame();
    EXPECT_EQ(applied, points->GetLastUpdateFrame());
    // Guards the begin() below, which must not be dereferenced on an empty map.
    ASSERT_EQ(1u, points->GetReferencePoints().size());
    const ReferencePoint& record = points->GetReferencePoints().begin()->second.record;
    EXPECT_EQ(2, record.trackingState);
    EXPECT_TRUE(SamePose(At(1, 2, 3), record.pose));
    // No script object, no event, but the report was applied.
    EXPECT_TRUE(Events().referencePoints.empty());
}

// Fills both Function1 and Function2 of the complete provider, which share this signature.
int32_t AnswerZero(XRSubsystemHandle, void*)
{
    return kXRSuccess;
}

int32_t ReportNothing(XRSubsystemHandle, void*, ReferencePointSnapshot*)
{
    return kXRSuccess;
}

TEST_F(XRReferencePointTest, TheInterfaceRefusesNullsAndAProviderMissingAFunction)
{
    auto* points = MakeSubsystem<XRReferencePointSubsystem>("referencePoints");
    ASSERT_NE(nullptr, points);
    const XRReferencePointSubsystemInterface& entries = GetXRReferencePointInterface();
    int data = 0;
    // Has every function set, so each refusal below comes from the one thing changed in that call.
    const ReferencePointProvider complete = {&data, &AnswerZero, &AnswerZero, &ReportNothing};
    ASSERT_EQ(kXRSuccess, entries.RegisterReferencePointProvider(points, &complete));
    EXPECT_EQ(&data, points->provider.userData);

    ReferencePointProvider missingSecond = complete;
    missingSecond.Function2 = nullptr;
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterReferencePointProvider(nullptr, &complete));
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterReferencePointProvider(points, nullptr));
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterReferencePointProvider(points, &missingSecond));
    // A refused registration does not leave the earlier provider in place: the user data is gone
    // and the three functions are replaced by ones that answer failure. They stay callable, so
    // they can be called without a null check.
    EXPECT_EQ(nullptr, points->provider.userData);
    EXPECT_EQ(kXRFailure, points->provider.Function1(points, nullptr));
    EXPECT_EQ(kXRFailure, points->provider.Function2(points, nullptr));
    EXPECT_EQ(kXRFailure, points->provider.GetAllReferencePoints(points, nullptr, nullptr));

    EXPECT_EQ(nullptr, entries.AllocateReferencePoints(nullptr, 3));
    ReferencePointSnapshot snapshot;
    // Dirties the second record, then asks for the same count again. The zero that follows shows
    // that records are cleared on each allocation, even when the size does not change.
    entries.AllocateReferencePoints(&snapshot, 2)[1].trackingState = 5;
    EXPECT_EQ(0, entries.AllocateReferencePoints(&snapshot, 2)[1].trackingState);
    entries.AllocateReferencePoints(&snapshot, 9);
    // Growth from 2 to 9 gives room for exactly 9, with no rounding up.
    EXPECT_EQ(9u, snapshot.points.capacity());
}
} // namespace
