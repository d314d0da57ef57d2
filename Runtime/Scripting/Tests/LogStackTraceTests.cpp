// The script stack trace the log core asks for when it builds an entry.
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Domain.h"

#include <atomic>
#include <string>
#include <thread>

namespace
{
class LogStackTraceTest : public ScriptingBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptingBridgeTest::SetUp();
        // The player attaches its main thread at scripting start; the tests' runtime does not.
        ScriptingThreadAttach(GetScriptingDomain());
    }

    struct Result
    {
        std::string stripped;
        std::string trace;
    };
    Result Extract(uint32_t mode)
    {
        core::string stripped("old stripped");
        core::string trace("old trace");
        core::string file("Assets/Board.cs");
        int line = 12;
        ExtractLogStackTrace(core::string("message"), stripped, trace, 0, file, line, mode, 0);
        return {stripped.c_str(), trace.c_str()};
    }
};

TEST_F(LogStackTraceTest, TheScriptStackIsAskedForAndPostprocessed)
{
    struct Case
    {
        const char* what;
        uint32_t mode;
        const char* scriptText;
        bool throws;
        int expectedCalls;
        const char* stripped;
        const char* trace;
    };
    const Case cases[] = {
        {"file and line appended", 0x1, "at Walker.Steps()", false, 1,
         "processed:at Walker.Steps()\n[Assets/Board.cs line 12]", "at Walker.Steps()\n[Assets/Board.cs line 12]"},
        {"0x4000 keeps the trace bare", 0x4001, "at Walker.Steps()", false, 1, "processed:at Walker.Steps()",
         "at Walker.Steps()"},
        {"0x40000 asks nothing", 0x40000, "at Walker.Steps()", false, 0, "old stripped", "old trace"},
        {"an empty trace touches nothing", 0x1, "", false, 1, "old stripped", "old trace"},
        {"a throwing extraction touches nothing", 0x1, "at Walker.Steps()", true, 1, "old stripped", "old trace"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestCore::State& state = TestCore::GetState();
        state = TestCore::State();
        state.scriptStackTrace = c.scriptText;
        state.stackTraceThrows = c.throws;
        Result result = Extract(c.mode);
        EXPECT_EQ(c.expectedCalls, state.stackTraceCalls);
        EXPECT_EQ(c.stripped, result.stripped);
        EXPECT_EQ(c.trace, result.trace);
        EXPECT_EQ(std::string(c.stripped) != "old stripped", state.postprocessCalls == 1);
    }
    // Failures go to the console, never into the log.
    EXPECT_TRUE(m_Log->Entries().empty());
}

// As the engine shuts down, its managers go before the script runtime, the scripting manager's class tables with
// it: a routine still running on another thread (a web request's answer) may log then. Its trace is taken but not
// post-processed, and the tables are not built again, which would look every class up in assemblies that the
// going manager can no longer find.
TEST_F(LogStackTraceTest, AMessageLoggedOnceTheClassTablesAreGoneBuildsThemNotAgain)
{
    CoreScriptingClasses::Cleanup();
    TestCore::State& state = TestCore::GetState();
    state = TestCore::State();
    state.scriptStackTrace = "at Backend.SendBatch()";
    const Result result = Extract(0x4001);
    EXPECT_EQ(1, state.stackTraceCalls);
    EXPECT_EQ(0, state.postprocessCalls);
    EXPECT_EQ("at Backend.SendBatch()", result.trace);
    EXPECT_EQ("old stripped", result.stripped);
    EXPECT_FALSE(CoreScriptingClasses::IsBuilt());
    EXPECT_TRUE(m_Log->Entries().empty()) << m_Log->Entries().front().message;
}

// The shutdown frees the class tables while another thread logs (a web request's answer): that thread's step
// reads the table before the free or finds it gone, never as it goes (the race checker reports the read
// otherwise). The flags are relaxed: they order nothing the checker could take for the lock.
TEST_F(LogStackTraceTest, AThreadLoggingAsTheTablesAreFreedReadsThemOnlyWhileTheyStand)
{
    ASSERT_TRUE(CoreScriptingClasses::IsBuilt());
    TestCore::GetState() = TestCore::State();
    std::atomic<int> extracts{0};
    std::atomic<bool> stop{false};
    Result last;
    std::thread logging(
        [&]
        {
            Tarvik::ThreadAttach(Tarvik::GetRootDomain());
            while (!stop.load(std::memory_order_relaxed))
            {
                last = Extract(0x4001);
                extracts.fetch_add(1, std::memory_order_relaxed);
            }
            Tarvik::ThreadDetach();
        });
    while (extracts.load(std::memory_order_relaxed) < 20)
        std::this_thread::yield();
    CoreScriptingClasses::Cleanup();
    const int freedAt = extracts.load(std::memory_order_relaxed);
    while (extracts.load(std::memory_order_relaxed) < freedAt + 20)
        std::this_thread::yield();
    stop.store(true, std::memory_order_relaxed);
    logging.join();
    const TestCore::State& state = TestCore::GetState();
    EXPECT_GE(state.postprocessCalls, 20);
    EXPECT_LT(state.postprocessCalls, state.stackTraceCalls) << "none once the tables are gone";
    EXPECT_EQ("old stripped", last.stripped);
    EXPECT_FALSE(CoreScriptingClasses::IsBuilt());
}

TEST_F(LogStackTraceTest, UnattachedThreadsGetNoTrace)
{
    Result result;
    std::thread([&] { result = Extract(0); }).join();
    EXPECT_EQ(0, TestCore::GetState().stackTraceCalls);
    EXPECT_EQ("old trace", result.trace);
}
} // namespace
