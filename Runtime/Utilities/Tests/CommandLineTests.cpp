/*
 * Sets up made-up argument lists and checks what the command-line queries answer about flags,
 * session kinds, values, stack-trace options and memory-manager switches. The arguments are global
 * state, so a new Setup call replaces the list of the one before. Setting up a command line can
 * also change the log's stack-trace options, which is why the fixture saves them first and puts
 * them back afterwards.
 */
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/CommandLineSwitch.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Sets up a command line for one test and restores the empty one and the log's stack-trace options.
class CommandLine : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int t = 0; t < kLogTypeCount; ++t)
            m_Saved[t] = GetStackTraceLogType(static_cast<LogType>(t));
    }
    void TearDown() override
    {
        SetupCommandLine(0, nullptr);
        for (int t = 0; t < kLogTypeCount; ++t)
        {
            // The force is lifted first: -forceFullStacktrace can leave a type forced, and a
            // forced type keeps its option when the plain one is set.
            ForceStackTraceLogType(static_cast<LogType>(t), -1);
            SetStackTraceLogType(static_cast<LogType>(t), m_Saved[t]);
        }
    }
    void Setup(std::vector<const char*> args)
    {
        // The pointers are kept in a member, so the array handed to SetupCommandLine outlives this
        // call.
        m_Args = std::move(args);
        SetupCommandLine(static_cast<int>(m_Args.size()), m_Args.data());
    }
    static std::vector<std::string> Values(const char* name)
    {
        std::vector<std::string> result;
        for (const core::string& value : GetCommandLineArgumentValues(name))
            result.emplace_back(value.c_str());
        return result;
    }

    std::vector<const char*> m_Args;
    StackTraceLogType m_Saved[kLogTypeCount];
};

TEST_F(CommandLine, FlagsCompareWholeArgumentsWithoutCase)
{
    EXPECT_FALSE(HasCommandLineFlag("batchmode")); // nothing set up yet
    Setup({"player", "-BATCHMODE", "--headless", "-noGraphics", "x-automated"});
    EXPECT_TRUE(HasCommandLineFlag("batchmode"));
    EXPECT_FALSE(HasCommandLineFlag("batch"));
    // One leading dash belongs to the flag syntax and the rest must match in full, so "--headless"
    // answers to "-headless" but not to "headless".
    EXPECT_FALSE(HasCommandLineFlag("headless"));
    EXPECT_TRUE(HasCommandLineFlag("-headless"));
    EXPECT_TRUE(IsBatchmode());
    EXPECT_FALSE(IsHeadless());
    EXPECT_TRUE(IsNoGraphics());
    EXPECT_FALSE(IsAutomated());
    EXPECT_FALSE(IsInteractiveSession());
    EXPECT_EQ(GetCommandLineArgumentCount(), 5);
    EXPECT_STREQ(GetCommandLineArguments()[0], "player");
}

TEST_F(CommandLine, SessionKinds)
{
    Setup({"player", "-headless", "-nographics"});
    EXPECT_TRUE(IsInteractiveSession());
    SetIsBatchmode(true);
    EXPECT_FALSE(IsInteractiveSession());
    SetIsBatchmode(false);

    for (const char* flag : {"-runTests", "-runEditorTests", "-runNativeTests"})
    {
        Setup({"player", flag});
        EXPECT_TRUE(IsRunningTests()) << flag;
        EXPECT_FALSE(IsInteractiveSession()) << flag;
    }
    Setup({"player", "-automated"});
    EXPECT_TRUE(IsAutomated());
    EXPECT_FALSE(IsInteractiveSession());
}

TEST_F(CommandLine, ValuesRunToTheNextFlag)
{
    Setup({"player", "-list", "a", "-", "-5", "", "b", "-other", "c", "-LIST", "d"});
    // A lone dash and a negative number count as values. The empty argument ends the list before
    // "b", and the second "-LIST" adds nothing, because the first match is the one used.
    EXPECT_EQ(Values("list"), (std::vector<std::string>{"a", "-", "-5"}));
    EXPECT_EQ(Values("other"), (std::vector<std::string>{"c"}));
    EXPECT_EQ(Values("absent"), std::vector<std::string>{});
    EXPECT_STREQ(GetFirstCommandLineArgumentValue("other").c_str(), "c");
    EXPECT_STREQ(GetFirstCommandLineArgumentValue("absent").c_str(), "");
    EXPECT_EQ(GetFirstCommandLineArgumentValue("absent").get_memory_label(), kMemString);
}

TEST_F(CommandLine, StackTraceOptions)
{
    Setup({"player", "-stackTraceLogType", "full"});
    EXPECT_EQ(GetStackTraceLogType(kLogTypeLog), m_Saved[kLogTypeLog]); // the value is case-sensitive

    Setup({"player", "-stackTraceLogType", "Full"});
    for (int t = 0; t < kLogTypeCount; ++t)
        EXPECT_EQ(GetStackTraceLogType(static_cast<LogType>(t)), kStackTraceLogFull) << t;

    Setup({"player", "-forceFullStacktrace", "Error", "Warning", "Bogus", "-stackTraceLogType", "None"});
    // Forced types keep the full trace although -stackTraceLogType asks for None; the unknown name
    // "Bogus" is passed over.
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), kStackTraceLogFull);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeWarning), kStackTraceLogFull);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeAssert), kStackTraceLogNone);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeLog), kStackTraceLogNone);
}

TEST_F(CommandLine, MemoryManagerSwitchesReadTheArguments)
{
    Setup({"player", "-DebugAllocator", "1", "-systemallocator", "-x"});
    const char* value = nullptr;
    EXPECT_TRUE(ReadCommandLineSwitch("debugallocator", &value));
    EXPECT_STREQ(value, "1");
    EXPECT_TRUE(ReadCommandLineSwitch("systemallocator", &value));
    // The switch is present but followed by another flag, so it has no value, and the pointer left
    // at "1" by the earlier call is reset to null.
    EXPECT_EQ(value, nullptr);
    EXPECT_FALSE(ReadCommandLineSwitch("absent", &value));
}
} // namespace
