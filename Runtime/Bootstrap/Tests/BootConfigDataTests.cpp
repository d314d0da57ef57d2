/*
 * Checks the boot option store from parsing text and arguments through editing and typed reads to
 * real files and the start-up call. The table rows each parse into a fresh local store and compare
 * one key's presence and values. The BootConfigFile tests share a temporary path that the fixture
 * creates and removes around each test. The BootOptions tests go through ReadBootOptions and so
 * change process-wide state, which their fixture resets after each test to keep them independent
 * of order.
 */
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// All values of a key, in order.
std::vector<std::string> Values(const BootConfigData& config, const char* key)
{
    // The loop stops at the first null, so an absent key and a key without values both give an
    // empty list; HasKey has to tell them apart.
    std::vector<std::string> result;
    for (size_t i = 0; const char* value = config.GetValue(key, i); ++i)
        result.push_back(value);
    return result;
}

using Strings = std::vector<std::string>;

// One row of the table: the input, the key to look up and what it should hold. The text is a
// std::string so that a row can carry a NUL byte, and presence is separate from the values because
// a key may exist with none.
struct ParseCase
{
    const char* name;
    std::string text;
    std::vector<const char*> args;
    const char* key;
    bool present;
    Strings values;
};

class BootConfigParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(BootConfigParse, KeyHoldsExpectedValues)
{
    const ParseCase& c = GetParam();
    BootConfigData config;
    // The explicit length carries the text past a NUL: the row with a=1, NUL, b=2 has 7 bytes, and
    // stopping at the NUL would lose b.
    config.Parse(c.text.data(), c.text.size(), c.args.data(), c.args.size());
    EXPECT_EQ(config.HasKey(c.key), c.present);
    EXPECT_EQ(Values(config, c.key), c.values);
}

// The row name becomes the test name, so it must be unique and made of letters and digits. A dash
// before a digit does not start a key: with the arguments x, -5, -y the first two land under the
// empty key, as no key has started yet, and -y then opens a key without values.
INSTANTIATE_TEST_SUITE_P(
    Lines, BootConfigParse,
    testing::Values(
        ParseCase{"CaseInsensitiveKeysCollect", "a=1\nA=2\n", {}, "a", true, {"1", "2"}},
        ParseCase{"BlanksAroundKeyAndValueAreCut", "  key  =  some value  \r\n", {}, "key", true, {"some value"}},
        ParseCase{"InnerSpacesOfKeyStay", "my key=1", {}, "my key", true, {"1"}},
        ParseCase{"LineStartingWithEqualsHasEmptyKey", "=x\n", {}, "", true, {"x"}},
        ParseCase{"EmptyValue", "k=\n", {}, "k", true, {""}},
        ParseCase{"FurtherEqualsBelongToValue", "a=b=c", {}, "a", true, {"b=c"}},
        ParseCase{"LastLineWithoutEqualsIsKeyWithoutValue", "x=1\nflag", {}, "flag", true, {}},
        ParseCase{"MiddleLineWithoutEqualsIsKeyWithoutValue", "lonely\nx=1\n", {}, "lonely", true, {}},
        ParseCase{"CarriageReturnAloneEndsLine", "a=1\rb=2\r", {}, "b", true, {"2"}},
        ParseCase{"NulEndsLine", std::string("a=1\0b=2", 7), {}, "b", true, {"2"}},
        ParseCase{"HighBytesAreNotWhitespace", "k=\xC3\xA9t\xC3\xA9 \n", {}, "k", true, {"\xC3\xA9t\xC3\xA9"}},
        ParseCase{"CommandLineKeyReplacesFileValues",
                  "gfx-jobs-sync=abc\n",
                  {"-gfx-jobs-sync", "def", "ghi"},
                  "gfx-jobs-sync",
                  true,
                  {"def", "ghi"}},
        ParseCase{"ArgumentsMergeAfterTrailingBlanks", "a=1\n\n   \t", {"-b", "2"}, "b", true, {"2"}},
        ParseCase{"ArgumentsMergeAfterKeyOnlyLastLine", "flag", {"-b", "2"}, "b", true, {"2"}},
        ParseCase{"ArgumentsMergeIntoEmptyText", "", {"-b", "2"}, "b", true, {"2"}},
        ParseCase{"WordsBeforeFirstKeyAndNegativeNumbers", "", {"x", "-5", "-y"}, "", true, {"x", "-5"}},
        ParseCase{"KeyWithoutValuesOnCommandLine", "", {"x", "-5", "-y"}, "y", true, {}},
        ParseCase{"LoneDashIsValue", "", {"-k", "-", "-7"}, "k", true, {"-", "-7"}},
        ParseCase{"RepeatedCommandLineKeyKeepsLastValues", "", {"-k", "1", "-K", "2"}, "k", true, {"2"}},
        ParseCase{"NullArgumentOnlyEnsuresKey", "", {"-k", nullptr}, "k", true, {}},
        ParseCase{"MalformedLineLeavesOthersAlone", "a=1\n===\n  =  \nb c d\n\x01\x02\nz=9", {}, "z", true, {"9"}},
        ParseCase{"UnknownFlagLeavesOthersAlone", "a=1\n", {"-zzz", "q", "--", "-"}, "a", true, {"1"}},
        ParseCase{"AbsentKey", "a=1", {}, "b", false, {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(BootConfigData, ParseReplacesPreviousContent)
{
    BootConfigData config;
    config.Parse("old=1", nullptr, 0);
    // The second parse must drop old, not add new beside it.
    config.Parse("new=2", nullptr, 0);
    EXPECT_FALSE(config.HasKey("old"));
    EXPECT_STREQ(config.GetValue("new"), "2");
}

TEST(BootConfigData, SetAndAppend)
{
    BootConfigData config;
    config.Append("k", "1");
    // K finds the entry made for k, so 2 joins the same list behind 1.
    config.Append("K", "2");
    EXPECT_EQ(Values(config, "k"), (Strings{"1", "2"}));
    config.Set("k", "3");
    EXPECT_EQ(Values(config, "k"), (Strings{"3"}));
    // Null drops the 3 but keeps the key, which then exists without a value.
    config.Set("k", nullptr);
    EXPECT_TRUE(config.HasKey("k"));
    EXPECT_EQ(config.GetValue("k"), nullptr);
    // A null key is not treated as the empty key, which is a valid key that can hold values;
    // nothing is stored.
    config.Append(nullptr, "ignored");
    EXPECT_FALSE(config.HasKey(""));
    config.Clear();
    EXPECT_FALSE(config.HasKey("k"));
}

TEST(BootConfigData, ParseBoolWords)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    const Case cases[] = {{nullptr, true}, {"", true},       {"true", true}, {"YES", true}, {"1", true},
                          {"On", true},    {"false", false}, {"No", false},  {"0", false},  {"OFF", false}};
    for (const Case& c : cases)
    {
        // The default is the opposite of the expected result, so a word that is not recognised
        // fails here: YES is read with the default false and must still give true.
        EXPECT_EQ(BootConfigData::ParseBool(c.text, !c.expected), c.expected) << (c.text ? c.text : "null");
    }
    EXPECT_TRUE(BootConfigData::ParseBool("maybe", true));
    EXPECT_FALSE(BootConfigData::ParseBool("maybe", false));
    // Words match as a whole; one that merely begins with true falls back to the default.
    EXPECT_FALSE(BootConfigData::ParseBool("truely", false));
}

TEST(BootConfigParameter, TypedReadersFollowTheirDefaults)
{
    BootConfigData config;
    // The leading blank makes " -12x" a value of neg, and its number ends at the x, giving -12.
    // The value of big does not fit an int and is held at the largest one, while abc has no digits
    // and leaves the default.
    const char* args[] = {"-force-gfx-mt", "-count", "abc", "-neg", " -12x", "-big", "99999999999"};
    config.Parse("k=\nflag\nname=value\nnum=42\nbool=off\n", args, 7);

    EXPECT_TRUE(BootConfigParameter<bool>(config, "k", false).Get());
    EXPECT_TRUE(BootConfigParameter<bool>(config, "flag", false).Get());
    EXPECT_TRUE(BootConfigParameter<bool>(config, "force-gfx-mt", false).Get());
    EXPECT_FALSE(BootConfigParameter<bool>(config, "bool", true).Get());
    EXPECT_TRUE(BootConfigParameter<bool>(config, "absent", true).Get());
    // The text "value" is no boolean word, so the default decides although the key is present.
    EXPECT_FALSE(BootConfigParameter<bool>(config, "name", false).Get());

    EXPECT_EQ(BootConfigParameter<int>(config, "num", 10).Get(), 42);
    EXPECT_EQ(BootConfigParameter<int>(config, "k", 10).Get(), 10);
    EXPECT_EQ(BootConfigParameter<int>(config, "count", 10).Get(), 10);
    EXPECT_EQ(BootConfigParameter<int>(config, "absent", 10).Get(), 10);
    EXPECT_EQ(BootConfigParameter<int>(config, "neg", 10).Get(), -12);
    EXPECT_EQ(BootConfigParameter<int>(config, "big", 10).Get(), 2147483647);
    // Index 1 asks for a second value, and num has just the one.
    EXPECT_EQ(BootConfigParameter<int>(config, "num", 10)[1], 10);

    EXPECT_STREQ(BootConfigParameter<const char*>(config, "name", "d").Get(), "value");
    EXPECT_STREQ(BootConfigParameter<const char*>(config, "absent", "d").Get(), "d");
    // A present key without a value gives null and not "d"; the default stands in for an absent
    // key.
    EXPECT_EQ(BootConfigParameter<const char*>(config, "flag", "d").Get(), nullptr);
    EXPECT_EQ(BootConfigParameter<const char*>(config, "absent", nullptr).Get(), nullptr);
}

class BootConfigFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkstemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal. It also creates the file, which reserves the name.
        char pattern[] = "/tmp/zorva-bootconfig-XXXXXX";
        const int fd = mkstemp(pattern);
        // A failure here skips the test body, though TearDown still runs.
        ASSERT_GE(fd, 0);
        close(fd);
        m_Path = pattern;
    }
    void TearDown() override { std::remove(m_Path.c_str()); }
    void Write(const std::string& text)
    {
        // Opening with w truncates, so a test can call this repeatedly and each text replaces the
        // one before; b keeps line ends byte for byte.
        FILE* f = std::fopen(m_Path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string m_Path;
};

TEST_F(BootConfigFile, MissingFileLeavesStoreUntouched)
{
    BootConfigData config;
    config.Append("kept", "1");
    const char* args[] = {"-x"};
    // The arguments must not be merged either when the file is absent, which is why x is looked up
    // below.
    EXPECT_FALSE(config.ReadFile((m_Path + ".absent").c_str(), args, 1));
    EXPECT_STREQ(config.GetValue("kept"), "1");
    EXPECT_FALSE(config.HasKey("x"));
}

TEST_F(BootConfigFile, ReadsShortAndLongFiles)
{
    // The two lines add 14 bytes to the padding, so the files are 14, 2011, 2012 and 5014 bytes
    // long. The blank lines must add nothing, and the last line has no line end, so last also
    // shows that the end of the file closes a line.
    for (size_t padding : {0u, 1997u, 1998u, 5000u})
    {
        std::string text(padding, '\n');
        text += "first=1\nlast=2";
        Write(text);
        BootConfigData config;
        const char* args[] = {"-cli", "v"};
        ASSERT_TRUE(config.ReadFile(m_Path.c_str(), args, 2)) << padding;
        EXPECT_STREQ(config.GetValue("first"), "1") << padding;
        EXPECT_STREQ(config.GetValue("last"), "2") << padding;
        EXPECT_STREQ(config.GetValue("cli"), "v") << padding;
    }
}

TEST_F(BootConfigFile, FolderInPlaceOfFileIsNotRead)
{
    TemporaryFolder folder;
    BootConfigData config;
    config.Append("kept", "1");
    // A POSIX open for reading can succeed on a folder and fail only at the read, so a successful
    // open is not enough to replace the content.
    EXPECT_FALSE(config.ReadFile(folder.Path().c_str(), nullptr, 0));
    EXPECT_STREQ(config.GetValue("kept"), "1");
}

// The player's first step on the global store and the command-line globals, which it leaves empty.
class BootOptions : public testing::Test
{
protected:
    void TearDown() override
    {
        // Both are process-wide and would carry one test's options into the next.
        GetGlobalBootConfig().Clear();
        SetupCommandLine(0, nullptr);
    }
    TemporaryFolder m_Bundle;
};

TEST_F(BootOptions, FileThenCommandLine)
{
    m_Bundle.MakeFolder("Data");
    m_Bundle.WriteFile("Data/boot.config", "gfx-jobs-sync=abc\nforce-gfx-mt=1\n");
    const char* argv[] = {"player", "-gfx-jobs-sync", "def", "ghi", "-BatchMode"};
    LogCapture log;
    // The file's abc gives way to def and ghi, while force-gfx-mt, absent from the arguments,
    // keeps its file value.
    EXPECT_TRUE(ReadBootOptions(m_Bundle.Path().c_str(), 5, argv));
    EXPECT_EQ(log.Count("no boot config"), 0);

    EXPECT_EQ(Values(GetGlobalBootConfig(), "gfx-jobs-sync"), (Strings{"def", "ghi"}));
    EXPECT_STREQ(BootConfigParameter<const char*>("gfx-jobs-sync", nullptr).Get(), "def");
    EXPECT_STREQ(BootConfigParameter<const char*>("gfx-jobs-sync", nullptr)[1], "ghi");
    EXPECT_TRUE(BootConfigParameter<bool>("force-gfx-mt", false).Get());
    EXPECT_TRUE(BootConfigParameter<bool>("batchmode", false).Get());
    EXPECT_FALSE(BootConfigParameter<bool>("force-gfx-st", false).Get());
    // The flags see the full argument vector, argument 0 included.
    EXPECT_TRUE(IsBatchmode());
    EXPECT_EQ(GetCommandLineArgumentCount(), 5);
}

TEST_F(BootOptions, MissingFileWarnsAndKeepsTheArguments)
{
    GetGlobalBootConfig().Append("stale", "1"); // left from an earlier read: dropped
    const char* argv[] = {"player", "-max-num-loops-no-job-before-going-idle", "3"};
    LogCapture log;
    EXPECT_FALSE(ReadBootOptions(m_Bundle.Path().c_str(), 3, argv));
    ASSERT_EQ(log.Count("no boot config - using default values"), 1);
    // A missing file is an ordinary start, so nothing stronger than a warning may be logged.
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(entry.type, kLogTypeWarning) << entry.message;
    EXPECT_FALSE(GetGlobalBootConfig().HasKey("stale"));
    EXPECT_EQ(BootConfigParameter<int>("max-num-loops-no-job-before-going-idle", 10).Get(), 3);
    EXPECT_EQ(BootConfigParameter<int>("absent", 10).Get(), 10);
}

TEST_F(BootOptions, NoBundleAndNoArguments)
{
    const char* argv[] = {"player"};
    LogCapture log;
    EXPECT_FALSE(ReadBootOptions(nullptr, 1, argv));
    EXPECT_EQ(log.Count("no boot config - using default values"), 1);
    // Argument 0 is left out of the store; merged, "player" would be a value under the empty key.
    EXPECT_FALSE(GetGlobalBootConfig().HasKey(""));
    EXPECT_FALSE(IsBatchmode());
}
} // namespace
