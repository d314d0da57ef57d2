// The plane kind: reports gathered on a job worker and applied at the update, the added, updated and removed
// events in their order, the conversion of a reported plane (alignment, linked id, boundary or rectangle), the
// in-flight report that Stop drops, instance indices and the provider interface's entries.

#include "Modules/XR/Subsystems/Planes/PlaneSubsystemRegistry.h"
#include "Modules/XR/Tests/XRTrackingTestSupport.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
using namespace xrtest;
using xrtestplugin::FrameScript;
using xrtestplugin::PlaneReportScript;
using xrtestplugin::ScriptedPlane;

// Angles here are in radians, and the conversion cases take fractions of this one: half of it is a
// quarter turn, a quarter of it an eighth turn.
constexpr float kHalfTurn = 3.14159265358979f;

// Builds the unit quaternion (sin(r/2), 0, 0, cos(r/2)), with w last. A quarter turn gives about
// (0.707, 0, 0, 0.707), a half turn about (1, 0, 0, 0).
Quaternionf AboutX(float radians)
{
    return Quaternionf(std::sin(radians / 2.0f), 0.0f, 0.0f, std::cos(radians / 2.0f));
}

// Makes a plane with an identity pose, a center at the origin, no link and no reported boundary.
// The default size of 2 by 4 gives half extents of 1 and 2, which is where the corners in the
// conversion test come from.
ScriptedPlane Plane(uint64_t id, bool updated = false, float width = 2.0f)
{
    ScriptedPlane scripted;
    // Only the plain provider record is cleared; the boundary beside it is a vector and already
    // starts empty. Fields not set below, such as hasLink and linkedId, stay zero, and the tests
    // rely on that.
    std::memset(&scripted.plane, 0, sizeof(scripted.plane));
    scripted.plane.id = Id(id);
    scripted.plane.pose = Pose::Identity();
    scripted.plane.size[0] = width;
    scripted.plane.size[1] = 4.0f;
    scripted.plane.updated = updated ? 1 : 0;
    return scripted;
}

// Pairs one frame's planes with the status the provider returns. An empty list means different
// things by status: with kXRSuccess every known plane is gone, with kXRFailure nothing is changed.
PlaneReportScript PlanesReport(std::vector<ScriptedPlane> planes, int32_t status = kXRSuccess)
{
    PlaneReportScript report;
    report.planes = std::move(planes);
    report.status = status;
    return report;
}

// "<event> <id>"; the removals that end a frame come in table order, so each run of them is sorted.
std::vector<std::string> EventsWithIds()
{
    // Only the first half of an id is printed, so planes that differ in the second half alone
    // would look the same here.
    std::vector<std::string> events;
    for (const PlaneEvent& event : Events().planes)
        events.push_back(event.name + " " + std::to_string(event.plane.id.first));
    // Walks the list run by run. With "added 1", "removed 3", "removed 2" the first pass finds no
    // run and steps to 1; the second finds the run from 1 to 3, sorts it and goes on at 3. The
    // order of added and updated events is left untouched, so the tests still check it.
    for (size_t i = 0; i < events.size();)
    {
        size_t end = i;
        while (end < events.size() && events[end].rfind("removed", 0) == 0)
            ++end;
        // The sort compares text, so "removed 10" would come before "removed 2"; expected lists
        // must be written in that order. Removals of two frames with no other event between them
        // form one run and are sorted together.
        std::sort(events.begin() + i, events.begin() + end);
        // Without the step by one an event that is not a removal would leave i in place and the
        // loop would not end.
        i = end == i ? i + 1 : end;
    }
    return events;
}

// Reads the ids from the subsystem's table rather than from events, so it also works when no
// script object listens. The result is sorted because the table's own order is not part of what is
// tested.
std::vector<uint64_t> KnownIds(const XRPlaneSubsystem& subsystem)
{
    std::vector<uint64_t> ids;
    for (const auto& entry : subsystem.GetPlanes())
        ids.push_back(entry.first.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

class XRPlaneTest : public XRTrackingTest
{
protected:
    // Creates the plug-in's plane subsystem with the given script and starts it. It can return
    // null, and after a failed start it still returns the subsystem, so callers check the pointer
    // with ASSERT_NE before they use it.
    XRPlaneSubsystem* StartedPlanes(const FrameScript& script, bool withScriptObject = true)
    {
        XRPlaneSubsystem* planes =
            MakePluginSubsystem<XRPlaneSubsystem>(xrtestplugin::kPlanesId, script, withScriptObject);
        // The ASSERT macros return without a value and so do not compile in a function that
        // returns a pointer; EXPECT and ADD_FAILURE record the failure and let the function go on.
        EXPECT_NE(nullptr, planes);
        if (planes != nullptr && planes->Start() != kXRSuccess)
            ADD_FAILURE() << "the planes did not start";
        return planes;
    }
};

// One scripted run: frame n receives reports[n], events lists what all frames together sent, and
// known holds the sorted ids left in the table after the last frame.
struct PlaneEventCase
{
    const char* what;
    std::vector<PlaneReportScript> reports;
    std::vector<std::string> events;
    std::vector<uint64_t> known;
    // The width that plane 1's record holds at the end; 0 when plane 1 is not known.
    float widthOfPlane1;
};

// Runs each case on a subsystem of its own, one frame per report, then compares the events sent,
// the table, the boundaries and the number of reports asked for.
TEST_F(XRPlaneTest, ReportsBecomeAddedUpdatedAndRemovedEventsInTheirOrder)
{
    // What decides between the events is whether the id is already known, not the flag alone. In
    // the last case frame 1 adds 1 and 2, frame 2 lists only 2 and so removes 1, and frame 3 lists
    // 1 again: its flag is clear, yet it is added because its record was dropped. Plane 2 is known
    // with a clear flag all along and sends nothing more.
    const PlaneEventCase cases[] = {
        {"a new plane with its flag set is only added", {PlanesReport({Plane(1, true)})}, {"added 1"}, {1}, 2.0f},
        {"a known plane with new values and a clear flag keeps its old record",
         {PlanesReport({Plane(1)}), PlanesReport({Plane(1, false, 7.0f)})},
         {"added 1"},
         {1},
         2.0f},
        {"a known plane with its flag set is updated",
         {PlanesReport({Plane(1)}), PlanesReport({Plane(1, true, 7.0f)})},
         {"added 1", "updated 1"},
         {1},
         7.0f},
        {"an empty successful report removes every plane",
         {PlanesReport({Plane(1), Plane(2), Plane(3)}), PlanesReport({})},
         {"added 1", "added 2", "added 3", "removed 1", "removed 2", "removed 3"},
         {},
         0.0f},
        {"a failed report changes nothing",
         {PlanesReport({Plane(1), Plane(2)}), PlanesReport({}, kXRFailure), PlanesReport({Plane(1), Plane(2)})},
         {"added 1", "added 2"},
         {1, 2},
         2.0f},
        {"a new id listed twice is added twice into one record",
         {PlanesReport({Plane(1, false, 3.0f), Plane(1, false, 5.0f)})},
         {"added 1", "added 1"},
         {1},
         5.0f},
        {"every added event comes before every updated one",
         {PlanesReport({Plane(1), Plane(2)}), PlanesReport({Plane(2, true), Plane(3), Plane(1, true), Plane(4)})},
         {"added 1", "added 2", "added 3", "added 4", "updated 2", "updated 1"},
         {1, 2, 3, 4},
         2.0f},
        {"a plane missing from a report is removed and new again later",
         {PlanesReport({Plane(1), Plane(2)}), PlanesReport({Plane(2)}), PlanesReport({Plane(2), Plane(1)})},
         {"added 1", "added 2", "removed 1", "added 1"},
         {1, 2},
         2.0f},
    };
    for (const PlaneEventCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The recorded events are shared by all cases, so those of the previous one must go before
        // this subsystem sends its own.
        Events() = ScriptEvents();
        FrameScript script;
        script.planeReports = c.reports;
        XRPlaneSubsystem* planes = StartedPlanes(script);
        ASSERT_NE(nullptr, planes);
        // Exactly one frame per report, so that the last scripted report is applied and no further
        // one is asked for; the count of reports below depends on it.
        for (size_t frame = 0; frame < c.reports.size(); ++frame)
            RunFrame();
        EXPECT_EQ(c.events, EventsWithIds());
        EXPECT_EQ(c.known, KnownIds(*planes));
        // Every known plane has its boundary, and no other plane has one.
        EXPECT_EQ(c.known.size(), planes->GetBoundaries().size());
        const auto plane1 = planes->GetPlanes().find(Id(1));
        // A missing plane 1 reads as width 0, which is what the case that empties the table
        // expects. In the case with the id listed twice, 5 shows that the later entry's values
        // win.
        EXPECT_EQ(c.widthOfPlane1, plane1 != planes->GetPlanes().end() ? plane1->second.size[0] : 0.0f);
        // Scripts receive the index of the subsystem that sent the plane in every event, removals
        // included.
        for (const PlaneEvent& event : Events().planes)
            EXPECT_EQ(planes->GetInstanceIndex(), event.plane.subsystemIndex);
        // Each frame asks the provider once, a failed report included. The number covers this case
        // alone.
        EXPECT_EQ(int(c.reports.size()), xrtestplugin::GetTrackingCounts().planeReports.load());
        // Left alive and running, this subsystem would take part in the next case's frames as
        // well.
        Manager().DestroySubsystem(planes);
    }
}

// A first successful report sets the frame number and the outline; the failed one after it must
// leave both as they were.
TEST_F(XRPlaneTest, AFailedReportKeepsTheLastUpdateFrameAndTheBoundaries)
{
    ScriptedPlane outlined = Plane(1);
    // Three points are enough to be kept as an outline, and they differ in number from the four
    // corners of the rectangle that would be made otherwise.
    outlined.boundary = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)};
    FrameScript script;
    script.planeReports = {PlanesReport({outlined}), PlanesReport({}, kXRFailure)};
    XRPlaneSubsystem* planes = StartedPlanes(script);
    ASSERT_NE(nullptr, planes);
    RunFrame();
    // Kept from the first frame for the comparison after the second, when the frame count has
    // moved on.
    const uint32_t applied = planes->GetLastUpdateFrame();
    EXPECT_EQ(uint32_t(m_Time->GetFrameCount()), applied);
    RunFrame();
    EXPECT_EQ(applied, planes->GetLastUpdateFrame());
    ASSERT_EQ(1u, planes->GetBoundaries().size());
    // Three points, not four: the reported outline is still there and was not replaced by the
    // rectangle.
    EXPECT_EQ(3u, planes->GetBoundaries().begin()->second.size());
}

// The false passed below leaves out the script object. The table must still follow the reports,
// through an addition, an update and a removal, while the event list stays empty.
TEST_F(XRPlaneTest, WithoutAScriptObjectReportsAreAppliedAndNothingIsSent)
{
    FrameScript script;
    // The second report updates plane 2 and leaves out plane 1, so both an updated and a removed
    // event would be due if a script object were there.
    script.planeReports = {PlanesReport({Plane(1), Plane(2)}), PlanesReport({Plane(2, true)})};
    XRPlaneSubsystem* planes = StartedPlanes(script, false);
    ASSERT_NE(nullptr, planes);
    RunFrame();
    EXPECT_EQ((std::vector<uint64_t>{1, 2}), KnownIds(*planes));
    RunFrame();
    EXPECT_EQ((std::vector<uint64_t>{2}), KnownIds(*planes));
    EXPECT_TRUE(Events().planes.empty());
}

// The first three values after the name are what the provider reports; alignment and boundary are
// what the record must then hold.
struct ConversionCase
{
    const char* what;
    Quaternionf rotation;
    Vector3f center;
    std::vector<Vector3f> reportedBoundary;
    uint32_t alignment;
    std::vector<Vector3f> boundary;
};

// Each case reports one new plane of size 2 by 4 and reads back its alignment from the added event
// and its boundary from the subsystem. The plane lies in its local x and z, so the alignment
// follows where the rotation takes its y axis: up or down is horizontal, sideways is vertical,
// anything between is neither.
TEST_F(XRPlaneTest, AReportedPlaneBecomesItsRecordWithAlignmentAndBoundary)
{
    const Vector3f none(0, 0, 0);
    // The corners of a 2 by 4 plane at the origin, in the order the subsystem makes them; the
    // comparison goes point by point, so the order counts.
    const std::vector<Vector3f> rectangle = {Vector3f(-1, 0, -2), Vector3f(-1, 0, 2), Vector3f(1, 0, 2),
                                             Vector3f(1, 0, -2)};
    // Without a usable boundary the corners are turned by the pose's rotation and then moved by
    // the center. A quarter turn about x takes (-1, 0, -2) to (-1, 2, 0); a center of (10, 1, 20)
    // takes it to (9, 1, 18). Reported points are kept as they come: the eighth turn case gets its
    // three points back without any rotation.
    const ConversionCase cases[] = {
        {"identity, no boundary: the rectangle",
         Quaternionf::identity(),
         none,
         {},
         kPlaneAlignmentHorizontal,
         rectangle},
        {"a boundary of 2 points counts as none",
         Quaternionf::identity(),
         none,
         {Vector3f(5, 0, 5), Vector3f(6, 0, 6)},
         kPlaneAlignmentHorizontal,
         rectangle},
        {"a boundary of 3 points is kept",
         Quaternionf::identity(),
         none,
         {Vector3f(5, 0, 5), Vector3f(6, 0, 6), Vector3f(7, 0, 5)},
         kPlaneAlignmentHorizontal,
         {Vector3f(5, 0, 5), Vector3f(6, 0, 6), Vector3f(7, 0, 5)}},
        {"the rectangle lies around the center",
         Quaternionf::identity(),
         Vector3f(10, 1, 20),
         {},
         kPlaneAlignmentHorizontal,
         {Vector3f(9, 1, 18), Vector3f(9, 1, 22), Vector3f(11, 1, 22), Vector3f(11, 1, 18)}},
        {"a quarter turn about x is vertical",
         AboutX(kHalfTurn / 2.0f),
         none,
         {},
         kPlaneAlignmentVertical,
         {Vector3f(-1, 2, 0), Vector3f(-1, -2, 0), Vector3f(1, -2, 0), Vector3f(1, 2, 0)}},
        {"a half turn about x is horizontal",
         AboutX(kHalfTurn),
         none,
         {},
         kPlaneAlignmentHorizontal,
         {Vector3f(-1, 0, 2), Vector3f(-1, 0, -2), Vector3f(1, 0, -2), Vector3f(1, 0, 2)}},
        {"an eighth turn about x is neither",
         AboutX(kHalfTurn / 4.0f),
         none,
         {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 1)},
         kPlaneAlignmentNonAxis,
         {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 1)}},
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedPlane scripted = Plane(1);
        scripted.plane.center = c.center;
        // The pose's position plays no part in the rectangle.
        scripted.plane.pose.position = Vector3f(100, 100, 100);
        scripted.plane.pose.rotation = c.rotation;
        scripted.boundary = c.reportedBoundary;
        FrameScript script;
        script.planeReports = {PlanesReport({scripted})};
        XRPlaneSubsystem* planes = StartedPlanes(script);
        ASSERT_NE(nullptr, planes);
        RunFrame();
        ASSERT_EQ(1u, Events().planes.size());
        EXPECT_EQ(c.alignment, Events().planes[0].plane.alignment);
        const auto boundary = planes->GetBoundaries().find(Id(1));
        ASSERT_NE(planes->GetBoundaries().end(), boundary);
        // The sizes must match before the loop indexes both lists.
        ASSERT_EQ(c.boundary.size(), boundary->second.size());
        // The turned corners come from the sine and cosine of a rounded pi, so they are compared
        // within a tolerance; a coordinate that should be 0 can be off by a tiny amount.
        for (size_t i = 0; i < c.boundary.size(); ++i)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(c.boundary[i][axis], boundary->second[i][axis], 1e-5f) << "point " << i;
        // Each case expects exactly one event in the list, so this case's added event is cleared
        // for the next one.
        Events() = ScriptEvents();
        Manager().DestroySubsystem(planes);
    }
}

// Two planes both carry a linked id, but only the first sets the flag for it. The record of the
// second must hold an invalid linked id, whatever the report had in that field.
TEST_F(XRPlaneTest, TheRecordCopiesTheReportAndALinkedIdOnlyUnderItsFlag)
{
    ScriptedPlane linked = Plane(1);
    // The second half of the id is set too, so that a record or a table key that kept only the
    // first half would not match.
    linked.plane.id = Id(1, 0xAB);
    linked.plane.center = Vector3f(1, 2, 3);
    linked.plane.pose = {Vector3f(4, 5, 6), AboutX(kHalfTurn)};
    linked.plane.linkedId = Id(9, 9);
    linked.plane.hasLink = 1;
    ScriptedPlane unlinked = Plane(2);
    // hasLink is still 0 from Plane, so this id is to be ignored.
    unlinked.plane.linkedId = Id(8, 8);
    FrameScript script;
    script.planeReports = {PlanesReport({linked, unlinked})};
    XRPlaneSubsystem* planes = StartedPlanes(script);
    ASSERT_NE(nullptr, planes);
    RunFrame();
    ASSERT_EQ(2u, Events().planes.size());
    const BoundedPlane& first = Events().planes[0].plane;
    EXPECT_EQ(Id(1, 0xAB), first.id);
    EXPECT_EQ(Id(9, 9), first.linkedId);
    // Comparing bytes asks for the pose exactly as reported; even renormalising the rotation could
    // change its last bits.
    EXPECT_EQ(0, std::memcmp(&linked.plane.pose, &first.pose, sizeof(Pose)));
    EXPECT_EQ(0, std::memcmp(&linked.plane.center, &first.center, sizeof(Vector3f)));
    EXPECT_EQ(2.0f, first.size[0]);
    EXPECT_EQ(4.0f, first.size[1]);
    EXPECT_FALSE(Events().planes[1].plane.linkedId.IsValid());
    // What scripts were handed is what the subsystem keeps.
    EXPECT_EQ(0, std::memcmp(&first, &planes->GetPlanes().find(Id(1, 0xAB))->second, sizeof(BoundedPlane)));
}

// Six frames with a different plane in each make the provider run six times, and none of those
// calls may come on the main thread.
TEST_F(XRPlaneTest, ProvidersAnswerOnJobWorkersOnly)
{
    FrameScript script;
    for (uint64_t frame = 1; frame <= 6; ++frame)
        script.planeReports.push_back(PlanesReport({Plane(frame)}));
    XRPlaneSubsystem* planes = StartedPlanes(script);
    ASSERT_NE(nullptr, planes);
    for (int frame = 0; frame < 6; ++frame)
        RunFrame();
    EXPECT_EQ(6, xrtestplugin::GetTrackingCounts().planeReports.load());
    EXPECT_EQ(0, xrtestplugin::GetTrackingCounts().reportsOnMainThread.load());
    // Frame 1 sends one added event; each of the five later frames adds its own plane and removes
    // the one before it: 1 + 5 * 2 = 11.
    EXPECT_EQ(11u, Events().planes.size());
}

// A provider of the tests' own that takes its time, so that its report is still in flight when asked to.
struct SlowPlaneProvider
{
    // Both counters are written on a job worker and read by the test on its own thread, hence the
    // atomics.
    std::atomic<int> started{0};
    std::atomic<int> finished{0};

    // A static function has no object of its own, so the provider's data pointer carries the
    // instance. The started count is raised before the sleep and the finished count as the last
    // step, so started 1 with finished 0 means a report in flight.
    static int32_t GetAllPlanes(XRSubsystemHandle, void* data, PlaneChangeSet* changes)
    {
        SlowPlaneProvider& self = *static_cast<SlowPlaneProvider*>(data);
        ++self.started;
        Thread::Sleep(0.05);
        // The record arrives zeroed, so only the id and the pose have to be written.
        ProviderPlane* plane = GetXRPlaneInterface().AllocatePlanes(changes, 1);
        // The number of the run becomes the plane's id: the first report holds plane 1, the second
        // plane 2. An event's id therefore tells which report it came from.
        plane->id = Id(uint64_t(self.started.load()));
        plane->pose = Pose::Identity();
        ++self.finished;
        return kXRSuccess;
    }
};

// Stops the subsystem between the two halves of a frame, after the report was asked for and before
// it was applied, then starts it again for a whole frame.
TEST_F(XRPlaneTest, StopWaitsForTheReportInFlightAndDropsItAndTheNextStartReportsAfresh)
{
    XRPlaneSubsystem* planes = MakeSubsystem<XRPlaneSubsystem>("planes");
    ASSERT_NE(nullptr, planes);
    SlowPlaneProvider slow;
    const PlaneProvider provider = {&slow, &SlowPlaneProvider::GetAllPlanes};
    ASSERT_EQ(kXRSuccess, GetXRPlaneInterface().RegisterPlaneProvider(planes, &provider));
    ASSERT_EQ(kXRSuccess, planes->Start());

    // Only the first half of the frame runs, which hands the report to a worker; the sleep in the
    // provider keeps it pending for the check below.
    RunEarlyUpdate();
    EXPECT_TRUE(planes->HasPendingReport());
    planes->Stop();
    // A count of 1 right after Stop means that Stop did not return until the provider had finished
    // writing its report.
    EXPECT_EQ(1, slow.finished.load());
    EXPECT_FALSE(planes->HasPendingReport());
    // Stopped: neither step runs.
    RunFrame();
    EXPECT_EQ(1, slow.started.load());
    EXPECT_TRUE(planes->GetPlanes().empty());
    EXPECT_TRUE(Events().planes.empty());

    ASSERT_EQ(kXRSuccess, planes->Start());
    RunFrame();
    EXPECT_EQ(2, slow.finished.load());
    // Only plane 2, from the second run: had the first report been kept over the stop, plane 1
    // would appear here.
    EXPECT_EQ((std::vector<std::string>{"added 2"}), EventsWithIds());
}

TEST_F(XRPlaneTest, InstanceIndicesCountUpAndAreNeverReused)
{
    // Read before anything is created, since other tests in the same process may already have used
    // up indices; the checks are relative to this value.
    const uint32_t next = PlaneSubsystemRegistry::Get().GetNextIndex();
    XRPlaneSubsystem* first = MakeSubsystem<XRPlaneSubsystem>("planes", false);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(next, first->GetInstanceIndex());
    Manager().DestroySubsystem(first);
    // The first subsystem is destroyed by now, so an index handed out again would show up as next
    // instead of next + 1.
    XRPlaneSubsystem* second = MakeSubsystem<XRPlaneSubsystem>("planes", false);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(next + 1, second->GetInstanceIndex());
    Manager().DestroySubsystem(second);
    XRPlaneSubsystem* third = MakeSubsystem<XRPlaneSubsystem>("planes", false);
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(next + 2, third->GetInstanceIndex());
}

// Checks the registration first, then the default provider in a real frame, and last the two
// allocation entries on a change set of the test's own.
TEST_F(XRPlaneTest, TheInterfaceRefusesNullsAndAnIncompleteProvider)
{
    XRPlaneSubsystem* planes = MakeSubsystem<XRPlaneSubsystem>("planes");
    ASSERT_NE(nullptr, planes);
    const XRPlaneSubsystemInterface& entries = GetXRPlaneInterface();
    int data = 0;
    const PlaneProvider incomplete = {&data, nullptr};
    // Its address is not null but belongs to no plane subsystem, and the registration must tell
    // the difference.
    int notASubsystem = 0;
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterPlaneProvider(nullptr, &incomplete));
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterPlaneProvider(&notASubsystem, &incomplete));
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterPlaneProvider(planes, nullptr));
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterPlaneProvider(planes, &incomplete));
    // The provider's data pointer was not taken over from the refused struct, and the function in
    // place is the default, which reports failure.
    EXPECT_EQ(nullptr, planes->provider.userData);
    EXPECT_EQ(kXRFailure, planes->provider.GetAllPlanes(planes, nullptr, nullptr));

    // The default answers 1 every frame: nothing is applied.
    ASSERT_EQ(kXRSuccess, planes->Start());
    RunFrame();
    // A failed report does not touch the frame number, so it is still at its initial 0.
    EXPECT_EQ(0u, planes->GetLastUpdateFrame());

    const TrackableId id = Id(3);
    EXPECT_EQ(nullptr, entries.AllocatePlanes(nullptr, 2));
    EXPECT_EQ(nullptr, entries.AllocateBoundary(nullptr, &id, 2));
    PlaneChangeSet changes;
    EXPECT_EQ(nullptr, entries.AllocateBoundary(&changes, nullptr, 2));
    // A second allocation replaces the first, zeroed again; a boundary grows to exactly its count.
    entries.AllocatePlanes(&changes, 3)[2].updated = 1;
    ProviderPlane* again = entries.AllocatePlanes(&changes, 3);
    EXPECT_EQ(0, again[2].updated);
    // Index 4 is the last of five points and also lies within the seven asked for next, so a value
    // carried over from the first allocation would be seen there.
    entries.AllocateBoundary(&changes, &id, 5)[4] = Vector3f(1, 1, 1);
    Vector3f* outline = entries.AllocateBoundary(&changes, &id, 7);
    EXPECT_EQ(0.0f, outline[4].x);
    // The capacity is checked as well as the size of the table: asking twice for the same id grows
    // its one entry and adds no second.
    EXPECT_EQ(7u, changes.boundaries.find(id)->second.capacity());
    EXPECT_EQ(1u, changes.boundaries.size());
}

// Sets shutting down against stopping: a stop keeps the table, a shutdown empties it and tells
// scripts nothing about it.
TEST_F(XRPlaneTest, ShutdownDropsTheKnownPlanesWithoutEvents)
{
    FrameScript script;
    script.planeReports = {PlanesReport({Plane(1), Plane(2)})};
    XRPlaneSubsystem* planes = StartedPlanes(script);
    ASSERT_NE(nullptr, planes);
    RunFrame();
    // Known planes outlive a stop and a start.
    planes->Stop();
    ASSERT_EQ(kXRSuccess, planes->Start());
    EXPECT_EQ(2u, planes->GetPlanes().size());
    // Clears the two added events, so that the check for an empty list below sees only what
    // Shutdown sends.
    Events() = ScriptEvents();
    planes->Shutdown();
    EXPECT_TRUE(planes->GetPlanes().empty());
    EXPECT_TRUE(planes->GetBoundaries().empty());
    EXPECT_TRUE(Events().planes.empty());
    EXPECT_EQ(1, xrtestplugin::GetTrackingCounts().shutdowns);
}
} // namespace

namespace
{
using namespace xrtest;

class XRTestPluginPlanesTest : public XRTrackingTest
{
};

// Drives the plug-in with a script built by hand: frame 1 reports planes 11 and 12, frame 2 only a
// moved 11. Plane 11 is therefore updated, and 12, missing from the second report, is removed.
TEST_F(XRTestPluginPlanesTest, AFrameScriptOfTwoPlanesAddedOneUpdatedAndOneGoneReachesTheScriptSideInOrder)
{
    xrtestplugin::FrameScript script;
    xrtestplugin::ScriptedPlane first, second;
    std::memset(&first.plane, 0, sizeof(first.plane));
    std::memset(&second.plane, 0, sizeof(second.plane));
    first.plane.id = Id(11);
    first.plane.pose = Pose::Identity();
    second.plane = first.plane;
    second.plane.id = Id(12);
    xrtestplugin::ScriptedPlane moved = first;
    // The new center travels with the updated flag; without the flag the known record would keep
    // its old center and no event would be sent.
    moved.plane.center = Vector3f(0, 1, 0);
    moved.plane.updated = 1;
    script.planeReports.resize(2);
    script.planeReports[0].planes = {first, second};
    script.planeReports[1].planes = {moved};
    auto* planes = MakePluginSubsystem<XRPlaneSubsystem>(xrtestplugin::kPlanesId, script);
    ASSERT_NE(nullptr, planes);
    // The plug-in is initialised when the subsystem is created, before Start.
    EXPECT_EQ(1, xrtestplugin::GetTrackingCounts().initializes);
    ASSERT_EQ(kXRSuccess, planes->Start());
    RunFrame();
    RunFrame();
    // Within the second frame the update comes before the removal, which is why plane 11 is looked
    // up at index 2 and plane 12 at index 3 below.
    EXPECT_EQ((std::vector<std::string>{"added", "added", "updated", "removed"}), PlaneEventNames());
    ASSERT_EQ(4u, Events().planes.size());
    EXPECT_EQ(Id(11), Events().planes[2].plane.id);
    EXPECT_EQ(1.0f, Events().planes[2].plane.center.y);
    EXPECT_EQ(Id(12), Events().planes[3].plane.id);
}
} // namespace
