/*
 * Feeds setting text to ApplyPlayerSettingsSource and checks both outcomes: usable lines change
 * the fields they name in a PlayerSettingsFields, and an unusable line makes the call return false
 * with an error giving its line number, field and value.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Misc/PlayerSettings.h"
#include "Tools/build-player-data/PlayerSettingsSource.h"

namespace
{
TEST(PlayerSettingsSource, LinesSetTheNamedFieldsAndLeaveTheRest)
{
    PlayerSettingsFields settings;
    std::string error;
    // The text mixes in a comment, a blank line, outer spaces and a "\r\n" ending; the space
    // inside "Zorva Match" must survive the trimming.
    ASSERT_TRUE(ApplyPlayerSettingsSource("# comment\n"
                                          "\n"
                                          "  productName   Zorva Match  \r\n"
                                          "companyName Zorva\n"
                                          "bundleVersion 0.3.0\n"
                                          "defaultScreenOrientation 0\n"
                                          "allowedAutorotateToLandscapeLeft 0\n"
                                          "runInBackground 1\n"
                                          "m_StackTraceTypes 1 1 1 0 1 1\n",
                                          settings, error))
        << error;
    EXPECT_STREQ("Zorva Match", settings.productName.c_str());
    EXPECT_STREQ("Zorva", settings.companyName.c_str());
    EXPECT_STREQ("0.3.0", settings.bundleVersion.c_str());
    EXPECT_EQ(0, settings.defaultScreenOrientation);
    EXPECT_FALSE(settings.allowedAutorotateToLandscapeLeft);
    // The text sets only the left flag, so this one must keep its default.
    EXPECT_TRUE(settings.allowedAutorotateToLandscapeRight);
    EXPECT_TRUE(settings.runInBackground);
    // Stops the test on a wrong size, since index 3 is read next; that entry is the list's only 0,
    // so it also shows the order is kept.
    ASSERT_EQ(6u, settings.m_StackTraceTypes.size());
    EXPECT_EQ(0, settings.m_StackTraceTypes[3]);
    EXPECT_EQ(1024, settings.defaultScreenWidth);
}

TEST(PlayerSettingsSource, UnusableLinesAreNamed)
{
    const std::pair<const char*, const char*> cases[] = {
        {"unknownField 1\n", "line 1: cannot set \"unknownField\" to \"1\""},
        {"# fine\nrunInBackground yes\n", "line 2: cannot set \"runInBackground\" to \"yes\""},
        {"defaultScreenOrientation 4x\n", "line 1: cannot set \"defaultScreenOrientation\" to \"4x\""},
        {"accelerometerFrequency 99999999999\n", "line 1: cannot set \"accelerometerFrequency\" to \"99999999999\""},
        {"accelerometerFrequency\n", "line 1: cannot set \"accelerometerFrequency\" to \"\""},
        {"m_StackTraceTypes 1 x\n", "line 1: cannot set \"m_StackTraceTypes\" to \"1 x\""},
    };
    for (const auto& c : cases)
    {
        // Fresh objects for each case keep an earlier error from satisfying a later check.
        PlayerSettingsFields settings;
        std::string error;
        EXPECT_FALSE(ApplyPlayerSettingsSource(c.first, settings, error)) << c.first;
        EXPECT_EQ(c.second, error);
    }
}
} // namespace
