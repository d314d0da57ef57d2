// The engine's small platform questions: reachability, backup exclusion, settings the shell reads and the
// vibration.

#include "PlatformDependent/iPhonePlayer/PlatformQueries.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/AudioServices.h"
#include "iOS/NetworkReachability.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/xattr.h>

namespace
{
// Covers how the flags combine into one number, first with flags the test sets and then with those
// of the machine running it.
TEST(PlatformQueries, ReachabilityFromTheFlagsAndTheHostsInterfaces)
{
    using namespace ios::ReachabilityFlags;
    // A row gives whether the flags can be read, the flags, and the expected answer: 1 for a
    // carrier network, 2 for a local one, 0 for no connection. kIsWWAN counts only beside
    // kReachable, and kConnectionRequired cancels kReachable.
    const struct
    {
        bool readable;
        uint32_t flags;
        int answer;
    } cases[] = {{true, kReachable | kIsWWAN, 1},
                 {true, kReachable, 2},
                 {true, kReachable | kConnectionRequired, 0},
                 {true, kIsWWAN, 0},
                 {false, kReachable, 0}};
    for (const auto& c : cases)
    {
        ios::NetworkReachability::SetAnswer(c.readable, c.flags);
        EXPECT_EQ(c.answer, GetInternetReachability()) << c.flags;
    }
    // The host has no carrier: a local network or nothing.
    ios::NetworkReachability::UseHostInterfaces();
    // The machine may be online or offline, so the check only rules out the carrier answer.
    EXPECT_NE(1, GetInternetReachability());
}

TEST(PlatformQueries, BackupExclusionChangesOnlyWhenTheBackupBitsAskForIt)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/save.dat";
    std::ofstream(path) << "x";
    // Asks the file system instead of the code under test. The buffer holds one byte, so only a
    // one-byte value counts as set; a missing attribute makes getxattr return -1.
    const auto excluded = [&]
    {
        char value = 0;
        return getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1) == 1;
    };
    EXPECT_TRUE(SetFileBackupExclusion(path.c_str(), 2, 2)); // other bits: nothing is done
    EXPECT_FALSE(excluded());
    // This is the first call that has to write the attribute, so a file system that refuses it
    // shows here, and the test is skipped instead of failed.
    if (!SetFileBackupExclusion(path.c_str(), 1, 1))
        GTEST_SKIP() << "the temporary folder takes no extended attributes";
    EXPECT_TRUE(excluded());
    EXPECT_TRUE(SetFileBackupExclusion(path.c_str(), 1, 0)); // mask bit 0 alone does not clear
    EXPECT_TRUE(excluded());
    // Mask 8 with value 0 removes the mark that mask 1 with value 0 left in place.
    EXPECT_TRUE(SetFileBackupExclusion(path.c_str(), 8, 0));
    EXPECT_FALSE(excluded());
}

class PlatformSettingsTest : public EngineTest
{
};

TEST_F(PlatformSettingsTest, SettingsQueriesAndTheVibration)
{
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    SetManagerInSlot(ManagerContext::kPlayerSettings, settings);
    // The mode is a set of bits: with 4 and 8 set, bottom and right answer true while top and left
    // stay false.
    settings->deferSystemGesturesMode = 4 | 8;
    settings->accelerometerFrequency = 30;
    EXPECT_FALSE(GetDeferSystemGestureTop());
    EXPECT_FALSE(GetDeferSystemGestureLeft());
    EXPECT_TRUE(GetDeferSystemGestureBottom());
    EXPECT_TRUE(GetDeferSystemGestureRight());
    EXPECT_EQ(30, GetAccelerometerFrequency());
    // The slot is emptied before the object is deleted, so the manager table does not keep a
    // pointer to a deleted object.
    SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
    DeleteObjectAndUnregister(settings);

    // The record of played sounds is compared as a whole below, so earlier entries have to go
    // first.
    ios::ClearPlayedSystemSounds();
    PlayVibration();
    EXPECT_EQ(std::vector<uint32_t>{4095}, ios::PlayedSystemSounds());
}
} // namespace
