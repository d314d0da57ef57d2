/*
 * Runs the preference calls against a defaults store kept in a file of a temporary folder. The
 * fixture points the standard store at that file and empties it, so a value written through
 * PlayerPrefs can be read back through PlayerPrefs, through the standard store, or, after Sync,
 * through a second store opened on the same path. Defaults collected from a settings bundle are
 * registered with the standard store and answer for keys that have no value of their own.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/UserDefaults.h"

namespace
{
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is set before DeleteAll, so that the clearing falls on the test's own store and
        // not on the one that was standard before.
        ios::UserDefaults::SetStandardPath(m_Folder.Path("Preferences/player.prefs"));
        PlayerPrefs::DeleteAll();
    }
    // TearDown runs before m_Folder is destroyed, so the standard store has left the folder's path
    // by then.
    void TearDown() override { ios::UserDefaults::SetStandardPath(""); }

    TemporaryFolder m_Folder;
};

TEST_F(PlayerPrefsTest, KeysDifferingOnlyByAtAndUnderscoreAreOnePreference)
{
    // Both spellings are stored as level_1, because '@' becomes '_' for writing and for reading
    // alike. The second write therefore replaces 3 with 5 instead of adding a key.
    PlayerPrefs::SetInt("level@1", 3);
    EXPECT_EQ(3, PlayerPrefs::GetInt("level_1", 0));
    PlayerPrefs::SetInt("level_1", 5);
    EXPECT_EQ(5, PlayerPrefs::GetInt("level@1", 0));
    EXPECT_EQ((std::vector<std::string>{"level_1"}), ios::UserDefaults::Standard().Keys());
}

TEST_F(PlayerPrefsTest, ReadingAnotherTypeGivesTheDefault)
{
    PlayerPrefs::SetInt("count", 7);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetString("name", "Ada");
    // Written straight to the store, since the value stands for one that did not come through
    // PlayerPrefs.
    ios::UserDefaults::Standard().SetBool("flag", true);

    // Numbers are not converted between types: the stored integer 7 read as a float gives the
    // default -1.0, and the stored 0.5 read as an integer gives -1, not 0.
    EXPECT_EQ(-1.0f, PlayerPrefs::GetFloat("count", -1.0f));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("volume", -1));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("name", -1));
    EXPECT_EQ("fallback", std::string(PlayerPrefs::GetString("count", "fallback").c_str()));
    // A boolean stored by another component is an integer.
    EXPECT_EQ(1, PlayerPrefs::GetInt("flag", 0));
    EXPECT_EQ(0.5f, PlayerPrefs::GetFloat("volume", 0.0f));
    EXPECT_EQ(-2, PlayerPrefs::GetInt("missing", -2));
}

TEST_F(PlayerPrefsTest, SavedValuesSurviveInANewStoreAndDeletedOnesDoNot)
{
    PlayerPrefs::SetInt("best", 4200);
    PlayerPrefs::SetFloat("ratio", 0.25f);
    // The tab, the line break and the percent sign check that text comes back from the file
    // unchanged.
    PlayerPrefs::SetString("motto", "tab\there\nline 100%");
    PlayerPrefs::SetInt("gone", 1);
    PlayerPrefs::DeleteKey("gone");
    // The store opened next reads the file, so the values have to be written out by now.
    PlayerPrefs::Sync();

    // A separate store on the same path answers from the file, not from what the standard store
    // holds in memory.
    ios::UserDefaults reopened(m_Folder.Path("Preferences/player.prefs"));
    ios::DefaultsValue value;
    ASSERT_TRUE(reopened.ValueForKey("best", value));
    // Integers and floats both arrive in the number member; the type code tells them apart, 'q'
    // for the integer and 'f' for the float.
    EXPECT_EQ(4200, value.number);
    EXPECT_EQ('q', value.typeCode);
    ASSERT_TRUE(reopened.ValueForKey("ratio", value));
    EXPECT_EQ('f', value.typeCode);
    // 0.25 has an exact binary form, so it survives the step from float to double and can be
    // compared for equality.
    EXPECT_EQ(0.25, value.number);
    ASSERT_TRUE(reopened.ValueForKey("motto", value));
    EXPECT_EQ("tab\there\nline 100%", value.text);
    EXPECT_FALSE(reopened.ValueForKey("gone", value));
}

TEST_F(PlayerPrefsTest, SettingsBundleDefaultsAnswerUnsetKeysIncludingChildPanes)
{
    m_Folder.MakeFolder("App");
    m_Folder.MakeFolder("App/Settings.bundle");
    // The root pane holds two keys with defaults, a child pane, a child whose path climbs out of
    // the bundle, and a key without a default. The last two must add nothing to the result.
    m_Folder.WriteFile("App/Settings.bundle/Root.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>PreferenceSpecifiers</key>
  <array>
    <dict><key>Type</key><string>PSToggleSwitchSpecifier</string><key>Key</key><string>sound</string>
          <key>DefaultValue</key><true/></dict>
    <dict><key>Key</key><string>speed</string><key>DefaultValue</key><integer>2</integer></dict>
    <dict><key>Type</key><string>PSChildPaneSpecifier</string><key>File</key><string>More</string></dict>
    <dict><key>Type</key><string>PSChildPaneSpecifier</string><key>File</key><string>../../escape</string></dict>
    <dict><key>Key</key><string>no default</string></dict>
  </array>
</dict></plist>)");
    // This pane names itself as its own child, so the collection has to end although the panes
    // form a loop. It also repeats the key speed with another value and holds an escaped
    // ampersand.
    m_Folder.WriteFile("App/Settings.bundle/More.plist", R"(<plist version="1.0"><dict>
  <key>PreferenceSpecifiers</key><array>
    <dict><key>Key</key><string>speed</string><key>DefaultValue</key><integer>4</integer></dict>
    <dict><key>Key</key><string>title</string><key>DefaultValue</key><string>A &amp; B</string></dict>
    <dict><key>Type</key><string>PSChildPaneSpecifier</string><key>File</key><string>More</string></dict>
  </array></dict></plist>)");

    std::map<std::string, ios::DefaultsValue> defaults;
    ASSERT_TRUE(ZorvaCollectSettingsBundleDefaults(m_Folder.Path("App").c_str(), defaults));
    // The two panes give four defaults, but speed occurs in both, which leaves sound, speed and
    // title.
    ASSERT_EQ(3u, defaults.size());
    EXPECT_EQ('c', defaults["sound"].typeCode);
    EXPECT_EQ(4, defaults["speed"].number); // the child pane comes later and wins
    EXPECT_EQ("A & B", defaults["title"].text);

    // A registered default answers only while the key is unset: speed reads 4 until SetInt stores
    // 9.
    ios::UserDefaults::Standard().RegisterDefaults(defaults);
    EXPECT_EQ(4, PlayerPrefs::GetInt("speed", 0));
    PlayerPrefs::SetInt("speed", 9);
    EXPECT_EQ(9, PlayerPrefs::GetInt("speed", 0));
    EXPECT_FALSE(ZorvaCollectSettingsBundleDefaults(m_Folder.Path("Nowhere").c_str(), defaults));
}
} // namespace
