// InputTracking's entry point: node states to the event of their kind, nothing without a handler, and an unknown
// kind refused.

#include "ScriptAPI/XR/InputTracking.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using ZorvaEngine::XR::InputTracking;
using ZorvaEngine::XR::XRNode;
using ZorvaEngine::XR::XRNodeState;

// Recorder's lambda captures nothing, so it reaches the results through this shared list, which
// SetUp empties before each test.
std::vector<XRNodeState>& HeardStates()
{
    static std::vector<XRNodeState> heard;
    return heard;
}

class InputTrackingTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { scriptingtest::StartScriptRuntime(); }
    void SetUp() override { HeardStates().clear(); }
    // The four events are static members, so a handler left on one would go on recording during
    // the next test. Each is set back to null here, whichever events the test used.
    void TearDown() override
    {
        InputTracking::nodeAdded = InputTracking::nodeRemoved = nullptr;
        InputTracking::trackingAcquired = InputTracking::trackingLost = nullptr;
    }
    static InputTracking::NodeStateHandler* Recorder()
    {
        return InputTracking::NodeStateHandler::FromLambda<InputTracking::NodeStateHandler>(
            [](XRNodeState state) { HeardStates().push_back(state); });
    }
};

TEST_F(InputTrackingTest, EachKindReachesOnlyItsOwnEventAsANodeStateWithZerosElsewhere)
{
    // Only trackingAcquired has a handler at this point, so the two calls that follow, of other
    // kinds, must leave the list empty.
    InputTracking::add_trackingAcquired(Recorder());
    InputTracking::InvokeTrackingEvent(InputTracking::NodeAdded, 4, 9, true); // no handler: nothing
    InputTracking::InvokeTrackingEvent(InputTracking::TrackingLost, 4, 9, true);
    EXPECT_TRUE(HeardStates().empty());
    // The id has both its highest and its lowest bit set, so a cut to 32 bits or a detour through
    // floating point would show. It arrives as the same bits in the signed m_UniqueID.
    InputTracking::InvokeTrackingEvent(InputTracking::TrackingAcquired, int32_t(XRNode::RightHand),
                                       0x8000000000000001ull, true);
    ASSERT_EQ(1u, HeardStates().size());
    XRNodeState expected;
    expected.m_Type = XRNode::RightHand;
    expected.m_UniqueID = int64_t(0x8000000000000001ull);
    expected.m_Tracked = 1;
    // Comparing the bytes of the whole record also covers the fields the event does not set, which
    // must match a default-built XRNodeState.
    EXPECT_EQ(0, std::memcmp(&expected, &HeardStates()[0], sizeof(expected)));

    InputTracking::add_nodeRemoved(Recorder());
    // The trackingAcquired recorder is still attached, so growth from 1 entry to exactly 2 shows
    // that it did not hear the removal.
    InputTracking::InvokeTrackingEvent(InputTracking::NodeRemoved, int32_t(XRNode::Head), 3, false);
    ASSERT_EQ(2u, HeardStates().size());
    EXPECT_EQ(XRNode::Head, HeardStates()[1].get_nodeType());
    EXPECT_EQ(3, HeardStates()[1].get_uniqueID());
    EXPECT_FALSE(HeardStates()[1].get_tracked());
}

TEST_F(InputTrackingTest, AnUnknownKindRaisesAnArgumentErrorNamingIt)
{
    // A handler is attached so that an unknown kind delivered by mistake would appear in the list,
    // which the last check expects to be empty.
    InputTracking::add_trackingLost(Recorder());
    for (int32_t type : {4, -1})
    {
        try
        {
            InputTracking::InvokeTrackingEvent(type, 0, 1, true);
            ADD_FAILURE() << "no exception for " << type;
        }
        catch (const Tarvik::ThrownException& thrown)
        {
            auto* argument = thrown.As<Tarvik::ArgumentException>();
            ASSERT_NE(nullptr, argument);
            // The message has to contain the refused number itself, "4" or "-1".
            EXPECT_NE(std::string::npos, argument->GetMessage()->ToUtf8().find(std::to_string(type)));
        }
    }
    EXPECT_TRUE(HeardStates().empty());
}
} // namespace
