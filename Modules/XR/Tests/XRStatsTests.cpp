// Provider statistics through the statistics table: engine-wide indices, name and handle checks, per-frame
// clearing from the hub's first early-update list, and the store's end with its last handle.

#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The store is one per process and comes into being on first use. Destroying it after each test
// makes indices start from 0 again, which the expected numbers depend on.
class XRStatsTest : public EngineTest
{
protected:
    void TearDown() override
    {
        XRStats::Destroy();
        EngineTest::TearDown();
    }
    // The table as a plug-in finds it.
    static const XRStatsInterface& Stats()
    {
        // Looks the table up by the two words of its id, so the tests call the published entries
        // and not the store directly.
        return *static_cast<const XRStatsInterface*>(
            GetPluginInterfaceTable()->FindInterfaceByWords(kXRStatsInterfaceIDHigh, kXRStatsInterfaceIDLow));
    }
    // Checks whether the lookup succeeds as well as the value. Starting from -1 keeps an untouched
    // result apart from a statistic that was cleared to 0.
    static float Value(XRSubsystemHandle handle, const char* name, bool expectSet = true)
    {
        float value = -1.0f;
        EXPECT_EQ(expectSet, XRStats::Get().TryGetStatValue(handle, core::string(name), value)) << name;
        return value;
    }

    // The two members only lend their addresses, which gives two distinct handles that are not
    // null.
    int m_First = 0, m_Second = 0;
    XRSubsystemHandle H1 = &m_First;
    XRSubsystemHandle H2 = &m_Second;
};

TEST_F(XRStatsTest, TheTableIsPublishedAtStartUp)
{
    ASSERT_NE(nullptr, GetPluginInterfaceTable());
    EXPECT_EQ(&GetXRStatsInterface(), &Stats());
    // Publishing is all: no store exists before the first call.
    EXPECT_EQ(nullptr, XRStats::GetIfExists());
}

TEST_F(XRStatsTest, IndicesAreEngineWideAndAHandlesNameKeepsItsIndex)
{
    EXPECT_EQ(0, Stats().RegisterStatsHandle(H1));
    EXPECT_EQ(0, Stats().RegisterStatsHandle(H2));
    // Registering a handle again is accepted and must not disturb the numbering that follows.
    EXPECT_EQ(0, Stats().RegisterStatsHandle(H1));
    EXPECT_EQ(0u, Stats().RegisterStatDefinition(H1, "a", 0));
    // The same name under another handle is a separate statistic and takes the next index of the
    // whole engine, 1, not a 0 of its own.
    EXPECT_EQ(1u, Stats().RegisterStatDefinition(H2, "a", 0));
    // The flags of a name defined before are not looked at.
    EXPECT_EQ(0u, Stats().RegisterStatDefinition(H1, "a", kXRStatClearEveryFrame));
    EXPECT_EQ(2u, XRStats::Get().GetDefinitionCount());
    EXPECT_EQ(0, Stats().SetStatValue(1, 2.5f));
    EXPECT_EQ(2.5f, Value(H2, "a"));
    // Reads 0 although it was never set: writing index 1 made the values long enough to cover
    // index 0 too.
    EXPECT_EQ(0.0f, Value(H1, "a"));
}

TEST_F(XRStatsTest, NamesAndHandlesAreCheckedWithWarnings)
{
    Stats().RegisterStatsHandle(H1);
    // The two lengths sit on either side of the limit: 127 characters is the longest name accepted
    // and 128 is refused.
    const std::string name127(127, 'x');
    const std::string name128(128, 'x');
    LogCapture log;
    EXPECT_EQ(0u, Stats().RegisterStatDefinition(H1, name127.c_str(), 0));
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(kXRInvalidStatIndex, Stats().RegisterStatDefinition(H1, name128.c_str(), 0));
    EXPECT_EQ(kXRInvalidStatIndex, Stats().RegisterStatDefinition(H1, nullptr, 0));
    EXPECT_EQ(kXRInvalidStatIndex, Stats().RegisterStatDefinition(H2, "a", 0));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("XRStats::RegisterStatDefinition Failed. The name was invalid.", entries[0].message);
    EXPECT_EQ(entries[0].message, entries[1].message);
    EXPECT_EQ("XRStats::RegisterStatDefinition failed. Subsystem handle was invalid", entries[2].message);
    for (const LogCapture::Entry& entry : entries)
    {
        EXPECT_EQ(0x40200u, entry.mode);
        EXPECT_EQ("Modules/XR/Stats/XRStats", entry.file);
    }
    // Refused definitions use up no index; only the name of 127 characters was stored.
    EXPECT_EQ(1u, XRStats::Get().GetDefinitionCount());
}

TEST_F(XRStatsTest, BadIndicesAnswerTwo)
{
    Stats().RegisterStatsHandle(H1);
    const uint32_t index = Stats().RegisterStatDefinition(H1, "a", 0);
    EXPECT_EQ(kXRInvalidArguments, Stats().SetStatValue(kXRInvalidStatIndex, 1.0f));
    // With one definition the count is 1, the first index past the end, so this tests the bound
    // itself and not just the invalid marker.
    EXPECT_EQ(kXRInvalidArguments, Stats().SetStatValue(XRStats::Get().GetDefinitionCount(), 1.0f));
    EXPECT_EQ(kXRInvalidArguments, Stats().IncrementStatValue(kXRInvalidStatIndex, 1.0f));
    EXPECT_EQ(kXRInvalidArguments, Stats().IncrementStatValue(index + 1, 1.0f));
    EXPECT_EQ(0, Stats().IncrementStatValue(index, 1.5f));
    EXPECT_EQ(0, Stats().IncrementStatValue(index, 1.5f));
    // 0 + 1.5 + 1.5: increments add up from 0, and the refused calls before them left no trace.
    EXPECT_EQ(3.0f, Value(H1, "a"));
}

TEST_F(XRStatsTest, PerFrameStatisticsAreClearedByTheNextFrameAndOthersKept)
{
    Stats().RegisterStatsHandle(H1);
    const uint32_t perFrame = Stats().RegisterStatDefinition(H1, "perFrame", kXRStatClearEveryFrame);
    const uint32_t kept = Stats().RegisterStatDefinition(H1, "kept", 0);
    // Never set and no frame yet: nothing to read.
    Value(H1, "perFrame", false);
    Value(H1, "unknown", false);
    Value(H2, "perFrame", false);
    // Setting a value makes it readable at once, with no frame in between.
    Stats().SetStatValue(perFrame, 5.0f);
    Stats().SetStatValue(kept, 5.0f);
    EXPECT_EQ(5.0f, Value(H1, "perFrame"));
    // The frame's first XR system.
    GetPlayerLoopCallbacks().systems[kPlayerLoop_Initialization_XREarlyUpdate]();
    // Cleared means set to 0, not forgotten: the lookup still succeeds.
    EXPECT_EQ(0.0f, Value(H1, "perFrame"));
    EXPECT_EQ(5.0f, Value(H1, "kept"));
    // A statistic defined later reads once a frame has grown the values.
    Stats().RegisterStatDefinition(H1, "later", 0);
    Value(H1, "later", false);
    // Does the per-frame step directly, without the player loop. It extends the values to all
    // definitions, so the one refused just above now reads 0.
    XRStats::Get().ResetFrameStats();
    EXPECT_EQ(0.0f, Value(H1, "later"));
}

TEST_F(XRStatsTest, TheLastHandleTakesTheStoreWithIt)
{
    Stats().RegisterStatsHandle(H1);
    Stats().RegisterStatsHandle(H2);
    EXPECT_EQ(0u, Stats().RegisterStatDefinition(H1, "a", 0));
    EXPECT_EQ(0, Stats().UnregisterStatsHandle(H2));
    // A handle that is already gone is refused and must not count towards the last one: H1 still
    // holds the store.
    EXPECT_EQ(kXRInvalidArguments, Stats().UnregisterStatsHandle(H2));
    ASSERT_NE(nullptr, XRStats::GetIfExists());
    EXPECT_EQ(0, Stats().UnregisterStatsHandle(H1));
    EXPECT_EQ(nullptr, XRStats::GetIfExists());
    // The store's registration in the hub went with it.
    GetPlayerLoopCallbacks().systems[kPlayerLoop_Initialization_XREarlyUpdate]();

    LogCapture log;
    EXPECT_EQ(kXRInvalidStatIndex, Stats().RegisterStatDefinition(H1, "a", 0));
    EXPECT_EQ(1, log.Count("XRStats::RegisterStatDefinition failed. Subsystem handle was invalid"));
    // Get makes a new store when there is none, and it is empty, since a refused definition adds
    // nothing.
    EXPECT_EQ(0u, XRStats::Get().GetDefinitionCount());
    Stats().RegisterStatsHandle(H1);
    // Index 0 again, although "a" had it before: numbering belongs to the store and starts over
    // with a new one.
    EXPECT_EQ(0u, Stats().RegisterStatDefinition(H1, "b", 0));
}

TEST_F(XRStatsTest, TheExitPlayModeNotificationEndsTheStore)
{
    Stats().RegisterStatsHandle(H1);
    Stats().RegisterStatDefinition(H1, "a", 0);
    // H1 is still registered here, so the notification ends the store without waiting for its last
    // handle.
    GetModuleCallbackRecord().exitPlayMode.Invoke();
    EXPECT_EQ(nullptr, XRStats::GetIfExists());
    // The store must also leave the hub's list; an entry left behind would be called in the next
    // frame for a store that no longer exists.
    EXPECT_EQ(0u, XRModuleCallbacks::Get().xrEarlyUpdateFirst.GetNumRegistered());
}
} // namespace
