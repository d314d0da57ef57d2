/*
 * Checks how posted log entries get their type, how they are printed and how they reach callbacks.
 * Console text is compared character for character, so the spaces and line ends in the expected
 * strings matter. Options and callbacks are global state: the fixture's TearDown restores the
 * stack-trace settings, while tests that register console or module callbacks take them out
 * themselves. The last test posts from a second thread while a handler is repeatedly registered
 * and unregistered.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/LogCapture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Restores the stack-trace options that a test changes.
class LogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Forces are lifted before the defaults are set, since a forced type would keep its
        // option.
        for (int type = 0; type < kLogTypeCount; ++type)
            ForceStackTraceLogType((LogType)type, -1);
        // The exact-text tests count on these settings: the detailed form for errors and warnings,
        // the bare message for plain logs.
        SetStackTraceLogTypeForAll(kStackTraceLogScriptOnly);
        SetStackTraceLogType(kLogTypeLog, kStackTraceLogNone);
        SetScriptStackTraceCallback(nullptr);
    }

    std::string Printed(uint32_t mode, const char* message = "msg", int errorNumber = 0)
    {
        LogCapture capture;
        LogEntry entry;
        entry.message = message;
        entry.file = "f";
        entry.line = 12;
        entry.mode = mode;
        entry.errorNumber = errorNumber;
        PostLogEntry(entry);
        return capture.Console();
    }
};

TEST_F(LogTest, ModeBitsChooseTheLogType)
{
    struct Case
    {
        uint32_t mode;
        LogType type;
    };
    // Where bits of several types meet, exception wins over error, error over assert, and assert
    // over warning: 0x20001 is an exception, 0x1 | 0x2 an error and 0x2 | 0x200 an assert. With 0
    // or 0x4 the entry is a plain log.
    const Case cases[] = {
        {0x1, kLogTypeError},    {0x11, kLogTypeError},    {0x8011, kLogTypeError},    {0x100, kLogTypeError},
        {0x2000, kLogTypeError}, {0x2, kLogTypeAssert},    {0x200000, kLogTypeAssert}, {0x2 | 0x200, kLogTypeAssert},
        {0x80, kLogTypeWarning}, {0x200, kLogTypeWarning}, {0x1000, kLogTypeWarning},  {0x20001, kLogTypeException},
        {0x4, kLogTypeLog},      {0, kLogTypeLog},         {0x1 | 0x2, kLogTypeError}};
    for (const Case& c : cases)
        EXPECT_EQ(c.type, LogTypeFromMode(c.mode)) << std::hex << c.mode;
}

TEST_F(LogTest, ConsoleFormsAreExact)
{
    EXPECT_EQ("msg\n", Printed(0x4));
    // The detailed form is the message, the stack trace, a space and the file line. With an empty
    // trace the space stands alone on its line.
    EXPECT_EQ("msg\n \n(Filename: f Line: 12)\n\n", Printed(0x1));
    EXPECT_EQ("msg\n \n(Filename: f Line: 12)\n\n", Printed(0x40200));
    EXPECT_EQ("msg\n \n(Error: 7 Filename: f Line: 12)\n\n", Printed(0x1, "msg", 7));
    // Option None but bit 0x200: detailed, and the text after the message is the (empty) stack trace.
    SetStackTraceLogTypeForAll(kStackTraceLogNone);
    EXPECT_EQ("msg\n", Printed(0x1));
    EXPECT_EQ("msg\n \n(Filename: f Line: 12)\n\n", Printed(0x200));
    EXPECT_EQ("msg\n", Printed(0x1 | 0x400000));
}

TEST_F(LogTest, FullStackTraceOptionAndForcedOptions)
{
    SetStackTraceLogType(kLogTypeError, kStackTraceLogFull);
    EXPECT_EQ("msg\nStacktrace is not supported on this platform. \n(Filename: f Line: 12)\n\n", Printed(0x1));

    ForceStackTraceLogType(kLogTypeWarning, kStackTraceLogFull);
    SetStackTraceLogTypeForAll(kStackTraceLogNone);
    EXPECT_EQ(kStackTraceLogFull, GetStackTraceLogType(kLogTypeWarning));
    EXPECT_EQ(kStackTraceLogNone, GetStackTraceLogType(kLogTypeError));
    // -1 lifts the force, so the option set next applies to warnings too.
    ForceStackTraceLogType(kLogTypeWarning, -1);
    SetStackTraceLogTypeForAll(kStackTraceLogNone);
    EXPECT_EQ(kStackTraceLogNone, GetStackTraceLogType(kLogTypeWarning));
}

// Plays the script side by filling the output parameters with fixed values. The trace is built
// from the message, which lets the test see that the right message was passed in.
void FakeScriptTrace(const core::string& message, core::string& stripped, core::string& trace, int, core::string& file,
                     int& line, uint32_t, int)
{
    stripped.assign("at Script.Run()");
    trace.assign(("trace of " + message).c_str());
    file.assign("Assets/Game.cs");
    line = 77;
}

TEST_F(LogTest, ScriptStackTraceCallbackSuppliesTracesFileAndLine)
{
    SetScriptStackTraceCallback(FakeScriptTrace);
    // The callback's file and line replace "f" and 12, and the full trace is printed rather than
    // the stripped one.
    EXPECT_EQ("msg\ntrace of msg \n(Filename: Assets/Game.cs Line: 77)\n\n", Printed(0x1));
    // No trace is collected for a type whose option is None, nor with bit 0x40000.
    EXPECT_EQ("msg\n", Printed(0x4));
    EXPECT_EQ("msg\n", Printed(0x40001));
}

// Posts a second entry from inside a module callback. The check for "outer" keeps the nested entry
// from posting yet another.
void PostNested(const LogEntry& entry, LogType, bool)
{
    if (strcmp(entry.message, "outer") == 0)
        DebugStringToFile("inner", "f", 1, 0x4);
}

// Posts from inside the console callback, one level further in. The text arrives as a format with
// arguments and must be expanded before it can be compared; returning false keeps it off standard
// output.
bool ConsolePostingDeeper(LogType, const char* format, va_list args)
{
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    if (strcmp(text, "inner\n") == 0)
        DebugStringToFile("deeper", "f", 1, 0x4);
    return false;
}

TEST_F(LogTest, EntriesPostedWhileLoggingAreCutAtDepthTwo)
{
    LogCapture capture;
    GetModuleCallbackRecord().logMessage.Register(PostNested);
    DebugStringToFile("outer", "f", 1, 0x4);
    GetModuleCallbackRecord().logMessage.Unregister(PostNested);
    // "inner" comes first because the module callbacks run before the outer entry is printed.
    EXPECT_EQ("inner\nouter\n", capture.Console());
    // The inner entry did not reach the module callbacks.
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ("outer", capture.Entries()[0].message);

    SetConsoleLogCallback(ConsolePostingDeeper);
    DebugStringToFile("outer", "f", 1, 0x4);
    SetConsoleLogCallback(nullptr);
    // Together the two callbacks form a chain: "outer" posts "inner", and printing "inner" tries
    // to post "deeper".
    GetModuleCallbackRecord().logMessage.Register(PostNested);
    SetConsoleLogCallback(ConsolePostingDeeper);
    testing::internal::CaptureStdout();
    DebugStringToFile("outer", "f", 1, 0x4);
    std::string printed = testing::internal::GetCapturedStdout();
    SetConsoleLogCallback(nullptr);
    GetModuleCallbackRecord().logMessage.Unregister(PostNested);
    EXPECT_EQ("", printed);
}

bool KeepStdout(LogType, const char*, va_list)
{
    return true;
}

TEST_F(LogTest, ConsoleCallbackDecidesAboutStandardOutput)
{
    testing::internal::CaptureStdout();
    SetConsoleLogCallback(KeepStdout);
    PrintConsole("kept %d\n", 1);
    SetConsoleLogCallback(ConsolePostingDeeper);
    PrintConsole("dropped\n");
    SetConsoleLogCallback(nullptr);
    EXPECT_EQ("kept 1\n", testing::internal::GetCapturedStdout());
}

TEST_F(LogTest, PrintConsoleLinesSplitsAndCutsLines)
{
    LogCapture capture;
    // "line two is long" has 16 characters and is cut into two pieces of 8, the second starting
    // with the space. Carriage returns and empty lines disappear, and the last line gains a line
    // end.
    PrintConsoleLines("\r\nline one\nline two is long\r\n\nlast", 8);
    EXPECT_EQ("line one\nline two\n is long\nlast\n", capture.Console());
}

TEST_F(LogTest, MacrosPostWithFileLineAndMode)
{
    LogCapture capture;
    // The macro call must stay on the very next line, or the line check below fails.
    int line = __LINE__ + 1;
    ErrorStringMsg("value %d is %s", 3, "bad");
    WarningString("careful");
    // A failed assertion only posts an entry and the test goes on. Its text is the expression as
    // written, so respacing it changes the expected message.
    Assert(1 + 1 == 3);
    auto entries = capture.Entries();
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("value 3 is bad", entries[0].message);
    EXPECT_EQ("Runtime/Utilities/Tests/LogTests.cpp", entries[0].file);
    EXPECT_EQ(line, entries[0].line);
    EXPECT_EQ(kLogTypeError, entries[0].type);
    EXPECT_EQ(kLogTypeWarning, entries[1].type);
    EXPECT_EQ(kLogTypeAssert, entries[2].type);
    EXPECT_EQ("Assertion failed on expression: '1 + 1 == 3'", entries[2].message);

    // 3000 characters and the "!" must arrive whole, however long the formatted text is.
    std::string longText(3000, 'x');
    ErrorStringMsg("%s!", longText.c_str());
    EXPECT_EQ(longText + "!", capture.Entries()[3].message);
}

// True from before Register until after Unregister has returned, so a handler that reads false has
// run outside its registration.
std::atomic<bool> s_HandlerRegistered{false};
std::atomic<int> s_CallsWhileUnregistered{0};
std::atomic<int> s_Calls{0};
// Runs on the posting thread and counts only calls from outside the main thread, which are the
// ones the test waits for.
void CountingHandler(const void*, const LogEntry&, LogType, bool mainThread)
{
    if (!s_HandlerRegistered.load())
        s_CallsWhileUnregistered++;
    if (!mainThread)
        s_Calls++;
}

TEST_F(LogTest, LogMessageCallbacksAreSafeAgainstPostsFromOtherThreads)
{
    LogCapture capture;
    std::atomic<bool> stop{false};
    std::thread poster(
        [&]
        {
            while (!stop.load())
                DebugStringToFile("from a worker", "f", 1, 0x4);
        });
    for (int i = 0; i < 200; ++i)
    {
        s_HandlerRegistered = true;
        GetModuleCallbackRecord().logMessage.Register(CountingHandler, &s_Calls);
        int before = s_Calls.load();
        // Waits until the worker has reached the handler at least once. The limit on yields keeps
        // the test from hanging if no call arrives.
        for (int spin = 0; spin < 100000 && s_Calls.load() == before; ++spin)
            Thread::YieldThread();
        // Once Unregister returns the handler runs on no thread.
        GetModuleCallbackRecord().logMessage.Unregister(CountingHandler, &s_Calls);
        s_HandlerRegistered = false;
    }
    stop = true;
    // Joined while stop is still in scope, since the worker reads it by reference; destroying a
    // thread that is still joinable would end the program.
    poster.join();
    EXPECT_EQ(0, s_CallsWhileUnregistered.load());
    EXPECT_GT(s_Calls.load(), 0);
}
} // namespace
