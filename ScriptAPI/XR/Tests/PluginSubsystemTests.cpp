// The plug-in subsystems' entry points: each event to its own handlers with its record, nothing without one.

#include "ScriptAPI/XR/PluginSubsystems.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace ZorvaEngine::Experimental::XR;

// One list takes the lines of all handlers in a test, so a single comparison checks what was
// heard, how often and in which order.
std::vector<std::string>& PluginEvents()
{
    static std::vector<std::string> events;
    return events;
}

class PluginSubsystemTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { scriptingtest::StartScriptRuntime(); }
    void SetUp() override { PluginEvents().clear(); }
    // displayFocusChanged is static and outlives a test. The other events used here are attached
    // to subsystem objects that the test creates for itself, so they need no reset.
    void TearDown() override { XRDisplaySubsystem::displayFocusChanged = nullptr; }
};

TEST_F(PluginSubsystemTest, TheDisplayFocusAndAFinishedMeshReachOnlyGivenHandlers)
{
    XRDisplaySubsystem::InvokeDisplayFocusChanged(true); // no handler: nothing
    XRDisplaySubsystem::add_displayFocusChanged(XRDisplaySubsystem::Handler::FromLambda<XRDisplaySubsystem::Handler>(
        [](bool focus) { PluginEvents().push_back(focus ? "focus" : "no focus"); }));
    // Only this call is heard: the earlier true was sent before the handler was attached and is
    // not kept for it, so the log holds "no focus" and never "focus".
    XRDisplaySubsystem::InvokeDisplayFocusChanged(false);

    // The two halves of the id differ, so the handler's line shows which one it read: m_SubId2
    // gives 5 and Canceled prints as 3, hence "mesh 5 3".
    MeshGenerationResult result;
    result.m_MeshId = TrackableId(4, 5);
    result.m_Status = MeshGenerationStatus::Canceled;
    // The mesh handler is an argument of the call, not an event one subscribes to. A null one
    // makes the call do nothing, so only the second call adds a line.
    XRMeshSubsystem::InvokeMeshReadyDelegate(result, nullptr);
    XRMeshSubsystem::InvokeMeshReadyDelegate(
        result, XRMeshSubsystem::ReadyHandler::FromLambda<XRMeshSubsystem::ReadyHandler>(
                    [](MeshGenerationResult heard)
                    {
                        PluginEvents().push_back("mesh " + std::to_string(heard.m_MeshId.m_SubId2) + " " +
                                                 std::to_string(int32_t(heard.m_Status)));
                    }));
    EXPECT_EQ((std::vector<std::string>{"no focus", "mesh 5 3"}), PluginEvents());
}

TEST_F(PluginSubsystemTest, InstanceEventsCarryTheirSubsystemAndTheirRecord)
{
    auto* session = Tarvik::New<XRSessionSubsystem>();
    session->InvokeTrackingStateChangedEvent(1); // no handler: nothing
    // The lambda captures the session to compare it with the one in the record; a record that
    // carried another object would log "other" instead of "session".
    session->add_TrackingStateChanged(XRSessionSubsystem::Handler::FromLambda<XRSessionSubsystem::Handler>(
        [session](SessionTrackingStateChangedEventArgs args)
        {
            PluginEvents().push_back(std::string(args.m_Session == session ? "session " : "other ") +
                                     std::to_string(int32_t(args.m_NewState)));
        }));
    // The state is passed as a plain number and comes out of the record's m_NewState as 2. The 1
    // sent before the handler was attached leaves no line.
    session->InvokeTrackingStateChangedEvent(2);

    auto* planes = Tarvik::New<XRPlaneSubsystem>();
    planes->add_PlaneRemoved(XRPlaneSubsystem::RemovedHandler::FromLambda<XRPlaneSubsystem::RemovedHandler>(
        [planes](PlaneRemovedEventArgs args)
        {
            PluginEvents().push_back(std::string(args.m_PlaneSubsystem == planes ? "planes " : "other ") + "removed " +
                                     std::to_string(args.m_Plane.m_Id.m_SubId1));
        }));
    BoundedPlane plane;
    plane.m_Id = TrackableId(9, 0);
    // Only PlaneRemoved has a handler on this object, so the added event must leave no line, and
    // the removal gives the single "planes removed 9".
    planes->InvokePlaneAddedEvent(plane); // another event's handler hears nothing
    planes->InvokePlaneRemovedEvent(plane);

    auto* points = Tarvik::New<XRReferencePointSubsystem>();
    points->add_ReferencePointUpdated(
        XRReferencePointSubsystem::Handler::FromLambda<XRReferencePointSubsystem::Handler>(
            [](ReferencePointUpdatedEventArgs args)
            {
                PluginEvents().push_back("point " + std::to_string(args.m_ReferencePoint.m_Id.m_SubId1) + " was " +
                                         std::to_string(int32_t(args.m_PreviousTrackingState)) + " at " +
                                         std::to_string(int(args.m_PreviousPose.position.x)));
            }));
    ReferencePoint point;
    point.m_Id = TrackableId(7, 0);
    // The empty braces zero the whole pose, and only x is then set. The handler casts 3.0f to int
    // so that the line ends in a plain "3".
    ZorvaEngine::Pose previous{};
    previous.position.x = 3.0f;
    // The 2 is the previous tracking state, not the new one, and has to arrive in
    // m_PreviousTrackingState along with the previous pose.
    points->InvokeReferencePointUpdatedEvent(point, 2, previous);
    EXPECT_EQ((std::vector<std::string>{"session 2", "planes removed 9", "point 7 was 2 at 3"}), PluginEvents());
}
} // namespace
