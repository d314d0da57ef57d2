// The raycast kind's hit arrays and provider registration, and the session kind in the frame and pause
// cycle: its three callbacks while running, the tracking-state events and the registration of its provider.

#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"
#include "Modules/XR/Tests/XRTrackingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace xrtest;
using xrtestplugin::FrameScript;

// Every record made here has a nonzero hit type, so none of them can be mistaken for a zeroed one.
// Clearing the whole struct first gives the fields not set below a known value.
XRRaycastHit Hit(uint64_t id, float distance)
{
    XRRaycastHit hit;
    std::memset(&hit, 0, sizeof(hit));
    hit.trackableId = Id(id);
    hit.pose = Pose::Identity();
    hit.distance = distance;
    hit.hitType = 1;
    return hit;
}

// Compares all bytes of the record, so one field left over from earlier contents is enough to give
// false.
bool IsZero(const XRRaycastHit& hit)
{
    static const XRRaycastHit zero = {};
    return std::memcmp(&hit, &zero, sizeof(hit)) == 0;
}

// The array holds before records, then the entry is called with count. For a resize count is the
// new size, for an append the number of records to add.
struct HitArrayCase
{
    const char* what;
    bool append;
    uint32_t before;
    uint32_t count;
    uint32_t after;
    // The index of the record returned.
    uint32_t returned;
};

// Fills an array, calls one of the two entries and checks the size, the returned pointer, the
// records kept and the records added.
TEST(XRRaycastHitsTest, TheEntriesResizeAndAppendZeroingOnlyTheNewRecords)
{
    // A resize returns the start of the array, an append the first new record: appending 3 to 4
    // gives 7 records and a pointer to index 4, where a provider starts writing.
    const HitArrayCase cases[] = {
        {"resize from 2 to 5", false, 2, 5, 5, 0},      {"resize from 5 to 2", false, 5, 2, 2, 0},
        {"resize to the same size", false, 3, 3, 3, 0}, {"append 3 to 4", true, 4, 3, 7, 4},
        {"append to none", true, 0, 2, 2, 0},
    };
    const XRRaycastSubsystemInterface& entries = GetXRRaycastInterface();
    for (const HitArrayCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        XRRaycastHitArray hits(kMemTempAlloc);
        // Ids start at 1 and follow the index, so a record that was moved, lost or cleared shows
        // in the comparison below.
        for (uint32_t i = 0; i < c.before; ++i)
            hits.push_back(Hit(i + 1, float(i)));
        XRRaycastHit* returned =
            c.append ? entries.AppendRaycastHits(&hits, c.count) : entries.ResizeRaycastHits(&hits, c.count);
        ASSERT_EQ(c.after, hits.size());
        EXPECT_EQ(hits.data() + c.returned, returned);
        for (uint32_t i = 0; i < c.after; ++i)
        {
            // Records below before must survive in place, even when growing moved the storage.
            // When the array shrinks from 5 to 2 only the first two are looked at, and all of them
            // are old ones.
            if (i < c.before)
            {
                EXPECT_EQ(Id(i + 1), hits[i].trackableId) << i;
            }
            else
            {
                EXPECT_TRUE(IsZero(hits[i])) << i;
            }
        }
        // Growing takes exactly what is needed.
        if (c.after > c.before)
        {
            EXPECT_EQ(c.after, hits.capacity());
        }
    }
    // Without an array there is nothing to grow, and both entries answer null.
    EXPECT_EQ(nullptr, entries.ResizeRaycastHits(nullptr, 2));
    EXPECT_EQ(nullptr, entries.AppendRaycastHits(nullptr, 2));
}

class XRRaycastSessionTest : public XRTrackingTest
{
};

// Calls the registered function directly through the subsystem's provider, then shows that frames
// do not call it, then has the registration refuse three times.
TEST_F(XRRaycastSessionTest, TheRaycastProviderIsKeptAndANullFunctionPutsTheDefaultBack)
{
    FrameScript script;
    script.raycastHits = {Hit(5, 1.5f), Hit(6, 2.5f)};
    auto* raycasts = MakePluginSubsystem<XRRaycastSubsystem>(xrtestplugin::kRaycastsId, script);
    ASSERT_NE(nullptr, raycasts);
    // The plug-in's function, as registered when it initialised, fills a caller's array.
    XRRaycastHitArray hits(kMemTempAlloc);
    hits.push_back(Hit(1, 0.5f));
    ASSERT_EQ(kXRSuccess, raycasts->provider.Raycast(raycasts, raycasts->provider.userData, nullptr, &hits));
    // One record from the caller plus two from the script: the plug-in appends, so the caller's
    // own hit stays first.
    ASSERT_EQ(3u, hits.size());
    EXPECT_EQ(Id(1), hits[0].trackableId);
    EXPECT_EQ(Id(6), hits[2].trackableId);
    EXPECT_EQ(2.5f, hits[2].distance);

    // Nothing joins the hub: a running raycast subsystem is left alone by frames.
    ASSERT_EQ(kXRSuccess, raycasts->Start());
    RunFrame();
    // The one call is the direct one above; the frame has added none.
    EXPECT_EQ(1, xrtestplugin::GetTrackingCounts().raycasts);

    const XRRaycastSubsystemInterface& entries = GetXRRaycastInterface();
    int data = 0;
    const RaycastProvider incomplete = {&data, nullptr};
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterRaycastProvider(nullptr, &incomplete));
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterRaycastProvider(raycasts, nullptr));
    // A struct without its function is refused, but it also takes away the plug-in's function that
    // was in place: the same call that succeeded above now returns kXRFailure.
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterRaycastProvider(raycasts, &incomplete));
    EXPECT_EQ(nullptr, raycasts->provider.userData);
    EXPECT_EQ(kXRFailure, raycasts->provider.Raycast(raycasts, nullptr, nullptr, &hits));
    // The default leaves the caller's array as it was, with the three hits from before.
    EXPECT_EQ(3u, hits.size());
}

// Feeds the session one state per frame and checks that an event is sent only when a state differs
// from the one before it.
TEST_F(XRRaycastSessionTest, TrackingStateChangesSendOneEventEach)
{
    struct StateCase
    {
        const char* what;
        std::vector<TrackingState> states;
        std::vector<TrackingState> events;
    };
    // The state starts at 0. For 0, 2, 2, 3, 2 the first frame changes nothing, the second sends
    // 2, the third repeats it silently, and the last two send 3 and 2. The 7 shows that a state is
    // passed on without a range check.
    const StateCase cases[] = {
        {"0, 2, 2, 3, 2", {0, 2, 2, 3, 2}, {2, 3, 2}},
        {"never leaving 0", {0, 0, 0}, {}},
        {"a value beyond the named ones", {7, 7, 0}, {7, 0}},
    };
    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Events() = ScriptEvents();
        FrameScript script;
        script.trackingStates = c.states;
        auto* session = MakePluginSubsystem<XRSessionSubsystem>(xrtestplugin::kSessionId, script);
        ASSERT_NE(nullptr, session);
        ASSERT_EQ(kXRSuccess, session->Start());
        for (size_t frame = 0; frame < c.states.size(); ++frame)
            RunFrame();
        EXPECT_EQ(c.events, Events().trackingStates);
        // Both frame callbacks run once in each frame, whether or not the state changed.
        EXPECT_EQ(int(c.states.size()), xrtestplugin::GetTrackingCounts().earlyUpdates);
        EXPECT_EQ(int(c.states.size()), xrtestplugin::GetTrackingCounts().frameStarts);
        EXPECT_EQ(c.states.back(), session->GetLastTrackingState());
        Manager().DestroySubsystem(session);
    }
}

// Goes through the states stopped, running, stopped again and restarted, and checks after each
// which callbacks were made.
TEST_F(XRRaycastSessionTest, TheSessionFollowsFramesAndPausesOnlyWhileRunning)
{
    FrameScript script;
    script.trackingStates = {2, 2, 2, 3};
    auto* session = MakePluginSubsystem<XRSessionSubsystem>(xrtestplugin::kSessionId, script);
    ASSERT_NE(nullptr, session);
    // Held by reference, so the checks further down read the current numbers and not a copy from
    // this moment.
    const xrtestplugin::TrackingCounts& counts = xrtestplugin::GetTrackingCounts();

    // Stopped: no callback at all.
    SetPaused(true);
    SetPaused(false);
    RunFrame();
    // No count can be negative, so a sum of 0 means that each of the four is 0.
    EXPECT_EQ(0, counts.pauses + counts.resumes + counts.earlyUpdates + counts.frameStarts);

    ASSERT_EQ(kXRSuccess, session->Start());
    RunFrame();
    // The first running frame goes from 0 to 2, so this is the frame of the change; the value is
    // kept to compare after the restart.
    const uint32_t changed = session->GetLastChangeFrame();
    EXPECT_EQ(uint32_t(m_Time->GetFrameCount()), changed);
    SetPaused(true);
    EXPECT_EQ(1, counts.pauses);
    EXPECT_EQ(0, counts.resumes);
    SetPaused(false);
    EXPECT_EQ(1, counts.resumes);

    // A restart with the state unchanged repeats no event; the frame of the last change stays.
    session->Stop();
    // The session is stopped, so this pause does not reach the provider and the count stays at 1.
    SetPaused(true);
    EXPECT_EQ(1, counts.pauses);
    ASSERT_EQ(kXRSuccess, session->Start());
    // The application was not resumed since the last pause, yet the restarted session still gets
    // its frame callbacks.
    RunFrame();
    // The last known state, 2, outlives the stop, so meeting 2 again is no change. If the stop had
    // put it back to 0, a second event would be here.
    EXPECT_EQ((std::vector<TrackingState>{2}), Events().trackingStates);
    EXPECT_EQ(changed, session->GetLastChangeFrame());
    EXPECT_EQ(2, counts.earlyUpdates);
    EXPECT_EQ(2, counts.frameStarts);
    EXPECT_EQ(1, counts.stops);
}

// Returns a state other than the initial 0, so that a frame would send an event if this function
// were still registered.
TrackingState TrackingOne(XRSubsystemHandle, void*)
{
    return 1;
}

// Does nothing; the test only compares its address to see whether a step was replaced.
void Step(XRSubsystemHandle, void*) {}

// Registers a complete provider first and then one that lacks a single function, to show that the
// refusal puts back all the defaults and does not keep the earlier provider or a mixture.
TEST_F(XRRaycastSessionTest, AnIncompleteSessionProviderLeavesEveryDefaultInPlace)
{
    auto* session = MakeSubsystem<XRSessionSubsystem>("sessions");
    ASSERT_NE(nullptr, session);
    const XRSessionSubsystemInterface& entries = GetXRSessionInterface();
    int data = 0;
    const SessionProvider complete = {&data, &TrackingOne, &Step, &Step, &Step, &Step};
    SessionProvider missingPause = complete;
    // The copy differs from the complete provider in this one pointer.
    missingPause.OnApplicationPause = nullptr;
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterSessionProvider(nullptr, &complete));
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterSessionProvider(session, nullptr));
    ASSERT_EQ(kXRSuccess, entries.RegisterSessionProvider(session, &complete));
    EXPECT_EQ(kXRInvalidArguments, entries.RegisterSessionProvider(session, &missingPause));
    // The data pointer was set by the successful registration above, so null here means that it
    // was taken back.
    EXPECT_EQ(nullptr, session->provider.userData);
    // None of the four steps may still be the test's own, including the three that the refused
    // struct did supply.
    for (auto step : {session->provider.OnEarlyUpdate, session->provider.OnFrameStarted,
                      session->provider.OnApplicationPause, session->provider.OnApplicationResume})
        EXPECT_NE(&Step, step);

    // The default state is 0, the initial one: frames send nothing.
    ASSERT_EQ(kXRSuccess, session->Start());
    RunFrame();
    // The default pause and resume steps must be callable; they are reached here because the
    // session is running.
    SetPaused(true);
    SetPaused(false);
    // An empty list also shows that TrackingOne is gone, since its 1 would have been sent as a
    // change from 0.
    EXPECT_TRUE(Events().trackingStates.empty());
    EXPECT_EQ(0u, session->GetLastChangeFrame());
}
} // namespace
