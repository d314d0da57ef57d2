// The engine reaches the shell only through the platform-shell table and the preferences store: the shell
// fills every slot at start-up, the engine's calls reach the slots with their arguments, and an empty table
// answers as a player without a shell.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerPrefs.h"

namespace
{
// Puts the shell's own table back after each case.
class PlatformShellTest : public ::testing::Test
{
protected:
    // Runs after the case body, also when an assertion has failed, so a replaced table cannot leak
    // into the next case.
    void TearDown() override
    {
        SetPlatformShell(m_Shell);
        SetPlayerPrefsStore(m_Store);
    }

    // GoogleTest builds a new fixture object for each case, so these copies are taken before the
    // body can replace either table.
    const PlatformShell m_Shell = GetPlatformShell();
    const PlayerPrefsStore m_Store = GetPlayerPrefsStore();
};

// Both tables hold nothing but function pointers.
template <class Table> int CountEmptySlots(const Table& table)
{
    // The loop below takes the slot count from the table's size, so that size has to be a whole
    // number of function pointers.
    static_assert(sizeof(Table) % sizeof(void (*)()) == 0);
    // Viewing the table as an array of pointers means a slot added later is counted without a
    // change here.
    const auto* slots = reinterpret_cast<void (*const*)()>(&table);
    int empty = 0;
    for (size_t i = 0; i < sizeof(Table) / sizeof(void (*)()); ++i)
        empty += slots[i] == nullptr ? 1 : 0;
    return empty;
}

// The slots are plain function pointers, so the lambdas that fill them cannot capture; what they
// record has to go through a variable at namespace scope.
std::string s_Calls;
} // namespace

TEST_F(PlatformShellTest, TheShellFillsEverySlotAtStartUp)
{
    // Needs the tables the shell installed before the tests ran; the fixture's restore keeps this
    // true whichever case runs first.
    EXPECT_EQ(CountEmptySlots(GetPlatformShell()), 0);
    EXPECT_EQ(CountEmptySlots(GetPlayerPrefsStore()), 0);
}

TEST_F(PlatformShellTest, AnEmptyTableAnswersAsAPlayerWithoutAShell)
{
    SetPlatformShell(PlatformShell());
    EXPECT_STREQ(ShellBundlePath(), "");
    EXPECT_STREQ(ShellDeviceModel(), "");
    EXPECT_EQ(ShellApplicationVersion(), core::string());
    EXPECT_EQ(ShellPhysicalMemoryMB(), 0);
    EXPECT_FALSE(ShellCreateMasterGraphicsContext());
    // Starts as true so that the check for false proves the call writes the flag even with no slot
    // to ask.
    bool lost = true;
    EXPECT_FALSE(ShellCheckGraphicsContextValid(lost));
    EXPECT_FALSE(lost);
    // The opposite rule from the flag above: with no slot the output stays untouched, so the 7
    // must survive.
    uint32_t framebuffer = 7;
    int32_t width = 8, height = 9;
    EXPECT_FALSE(ShellGetMainDisplayBackBuffer(1, framebuffer, width, height));
    EXPECT_EQ(framebuffer, 7u);
    // Without a hook the value passes through unchanged.
    EXPECT_EQ(ShellInputResumeHook(5), 5);
    AdvertisingIdentifierAnswer answer;
    answer.identifier = "kept";
    EXPECT_FALSE(ShellFillAdvertisingIdentifier(answer));
    EXPECT_EQ(answer.identifier, core::string("kept"));
    // The calls that only tell the shell do nothing.
    ShellOpenURL("https://example.invalid/");
    ShellShowDebugAlert("message", nullptr);
    ShellInitScreenManager();
    ShellReleaseScreenManager();
    ShellReportNativeUnhandledException("Type", "message", "trace");

    // The preferences have a table of their own, so emptying the shell's table does not affect
    // them. With no store a write reports false and a read returns the caller's default, here 11.
    SetPlayerPrefsStore(PlayerPrefsStore());
    EXPECT_FALSE(PlayerPrefs::SetInt("key", 3));
    EXPECT_EQ(PlayerPrefs::GetInt("key", 11), 11);
    EXPECT_EQ(PlayerPrefs::GetString("key", "default"), core::string("default"));
    EXPECT_FALSE(PlayerPrefs::HasKey("key"));
    PlayerPrefs::DeleteAll();
}

TEST_F(PlatformShellTest, TheEngineCallsReachTheSlotsWithTheirArguments)
{
    // The string outlives each case, and the comparison further down is against its whole content.
    s_Calls.clear();
    PlatformShell shell;
    shell.bundlePath = [] { return "/bundle"; };
    shell.applicationIdentifier = [] { return core::string("com.example"); };
    shell.physicalMemoryMB = [] { return 2048; };
    shell.getMainDisplayBackBuffer = [](uintptr_t context, uint32_t& framebuffer, int32_t& width, int32_t& height)
    {
        // The result depends on the context, so 42 giving 43 shows that the argument arrived and
        // that the reference carried the answer back. The return value is true for 42 alone.
        framebuffer = static_cast<uint32_t>(context) + 1;
        width = 640;
        height = 480;
        return context == 42;
    };
    shell.inputResumeHook = [](int value) { return value * 2; };
    shell.openURL = [](const char* url) { s_Calls += std::string("open ") + url + ";"; };
    shell.showDebugAlert = [](const char* message, void (*pump)())
    {
        // Logged before the pump runs, so "alert wait;" followed by "pump;" shows that the
        // callback was handed through and called from inside the slot.
        s_Calls += std::string("alert ") + message + ";";
        pump();
    };
    shell.fillAdvertisingIdentifier = [](AdvertisingIdentifierAnswer& answer)
    {
        answer.identifier = "ad-id";
        answer.trackingEnabled = true;
        return true;
    };
    SetPlatformShell(shell);

    EXPECT_STREQ(ShellBundlePath(), "/bundle");
    EXPECT_EQ(ShellApplicationIdentifier(), core::string("com.example"));
    EXPECT_EQ(ShellPhysicalMemoryMB(), 2048);
    uint32_t framebuffer = 0;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(ShellGetMainDisplayBackBuffer(42, framebuffer, width, height));
    EXPECT_EQ(framebuffer, 43u);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(ShellInputResumeHook(21), 42);
    ShellOpenURL("https://example.invalid/a");
    ShellShowDebugAlert("wait", [] { s_Calls += "pump;"; });
    EXPECT_EQ(s_Calls, "open https://example.invalid/a;alert wait;pump;");
    AdvertisingIdentifierAnswer answer;
    EXPECT_TRUE(ShellFillAdvertisingIdentifier(answer));
    EXPECT_EQ(answer.identifier, core::string("ad-id"));
    EXPECT_TRUE(answer.trackingEnabled);
    // A slot left empty keeps its default while others are filled.
    EXPECT_STREQ(ShellDeviceName(), "");
}

TEST_F(PlatformShellTest, PreferencesReachTheStore)
{
    PlayerPrefsStore store;
    store.setInt = [](const core::string& key, int32_t value)
    {
        // Replaces the text instead of appending, so this case needs no clearing first.
        s_Calls = std::string(key.c_str()) + "=" + std::to_string(value);
        return true;
    };
    // One more than the default tells the store's answer from the fallback: asking with 9 gives
    // 10, where an empty slot would give 9.
    store.getInt = [](const core::string&, int32_t defaultValue) { return defaultValue + 1; };
    SetPlayerPrefsStore(store);
    EXPECT_TRUE(PlayerPrefs::SetInt("level", 4));
    EXPECT_EQ(s_Calls, "level=4");
    EXPECT_EQ(PlayerPrefs::GetInt("level", 9), 10);
    // Slots the store leaves empty answer the defaults.
    EXPECT_FALSE(PlayerPrefs::SetFloat("level", 1.0f));
    EXPECT_EQ(PlayerPrefs::GetFloat("level", 2.5f), 2.5f);
}
