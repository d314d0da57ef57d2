/*
 * Tests process-wide state that lives between the start-up and clean-up callbacks: ordered
 * callbacks, lazily created statics, messages logged once, the engine event record and the static
 * mesh formats. The callbacks registered here run in the same pass as the engine's own. A test
 * that executes the clean-ups therefore has to execute the initializations again before it ends,
 * or later tests would run without the engine's statics. Two tests repeat the first access and the
 * once-only logging from several threads at a time.
 */
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Tests/Support/LogCapture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Collects one entry per callback, "i" or "c" followed by the name and a space, so a plain string
// comparison checks the order of calls.
std::string s_Trace;
void Init(void* name)
{
    s_Trace += "i" + std::string((const char*)name) + " ";
}
void Clean(void* name)
{
    s_Trace += "c" + std::string((const char*)name) + " ";
}

// Runs the engine's clean-ups and brings the engine's statics back afterwards.
void CleanupAndRestart()
{
    RuntimeInitCallbacks::ExecuteCleanups();
    RuntimeInitCallbacks::ExecuteInitializations();
}

TEST(RuntimeInitCallbacks, InitialiseInOrderCleanUpInReverseOnceEach)
{
    s_Trace.clear();
    {
        // Registered from the highest order down, so the expected trace can come only from sorting
        // by order, not from registration.
        RuntimeInitCallbackRegistration plusOne(Init, Clean, 1, (void*)"+1");
        RuntimeInitCallbackRegistration zero(Init, Clean, 0, (void*)"0");
        RuntimeInitCallbackRegistration minusOne(Init, Clean, -1, (void*)"-1");
        // Without an initializer it adds nothing to the first trace, but its clean-up still runs
        // because it was registered before the initializations.
        RuntimeInitCallbackRegistration cleanupOnly(nullptr, Clean, 0, (void*)"only");
        RuntimeInitCallbacks::ExecuteInitializations();
        // The second pass must add nothing: an initializer runs once until a clean-up has taken
        // place.
        RuntimeInitCallbacks::ExecuteInitializations();
        EXPECT_EQ("i-1 i0 i+1 ", s_Trace);

        // Registered after the initializations ran, so it was not initialised and its clean-up
        // must be skipped.
        RuntimeInitCallbackRegistration late(Init, Clean, 0, (void*)"late");
        s_Trace.clear();
        RuntimeInitCallbacks::ExecuteCleanups();
        RuntimeInitCallbacks::ExecuteCleanups();
        // Equal orders go by node address, so "0" and "only" may come either way.
        EXPECT_EQ(0u, s_Trace.find("c+1 "));
        EXPECT_NE(std::string::npos, s_Trace.find("c0 "));
        EXPECT_NE(std::string::npos, s_Trace.find("conly "));
        // "c-1 " is four characters long, so this position means that it is the last entry.
        EXPECT_EQ(s_Trace.size() - 4, s_Trace.find("c-1 "));
        EXPECT_EQ(std::string::npos, s_Trace.find("late"));
        // Brings back the engine's own statics, which the clean-ups above tore down as well.
        RuntimeInitCallbacks::ExecuteInitializations();
    }
}

struct Counted
{
    // Atomic because the concurrent test may construct from several threads. The counts span all
    // instances, so a test resets those it reads.
    static std::atomic<int> constructed, destroyed;
    MemLabelId label;
    explicit Counted(MemLabelId l) : label(l) { constructed++; }
    ~Counted() { destroyed++; }
};
std::atomic<int> Counted::constructed{0}, Counted::destroyed{0};

TEST(RuntimeStatic, CreatedOnceByFirstAccessOrStartUpAndDestroyedAtCleanup)
{
    Counted::constructed = Counted::destroyed = 0;
    RuntimeStatic<Counted> early(kMemTexture, 16, "An area name that is much longer than forty", nullptr);
    // The name is cut to 31 characters, and a null object name reads as an empty string.
    EXPECT_STREQ("An area name that is much longe", early.GetAreaName());
    EXPECT_STREQ("", early.GetObjectName());
    EXPECT_EQ(nullptr, early.GetIfExists());
    // The arrow is the first access and creates the object; GetIfExists above returned null
    // without creating it. The constructor receives the label given to the static.
    EXPECT_EQ(kMemTexture, early->label);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTexture)->Contains(early.GetIfExists()));

    RuntimeStatic<Counted> byStartUp(kMemTexture);
    // Creates byStartUp, which nobody has accessed, and leaves early alone: 1 + 1 = 2
    // constructions.
    RuntimeInitCallbacks::ExecuteInitializations();
    EXPECT_EQ(2, Counted::constructed.load());
    EXPECT_NE(nullptr, byStartUp.GetIfExists());

    CleanupAndRestart();
    EXPECT_EQ(2, Counted::destroyed.load());
    // Recreated by the restart, then by no one else.
    EXPECT_EQ(4, Counted::constructed.load());
    // The restart left both objects alive again, so they are destroyed by hand.
    early.Destroy();
    byStartUp.Destroy();
}

TEST(RuntimeStatic, ConcurrentFirstAccessCreatesOnce)
{
    Counted::constructed = 0;
    RuntimeStatic<Counted> shared(kMemTexture);
    std::vector<std::thread> threads;
    std::atomic<Counted*> seen[8];
    // The index is captured by value, since the loop changes i while the threads run. Joining them
    // before the checks makes their writes to seen visible.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = shared.Get(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, Counted::constructed.load());
    for (auto& s : seen)
        EXPECT_EQ(shared.GetIfExists(), s.load());
    shared.Destroy();
}

TEST(LogStringOnce, PostsEachTextModeAndObjectOnce)
{
    LogCapture capture;
    // Text, mode and object together form the identity. The second call repeats the first and is
    // dropped, while another object and another mode each post: 3 messages.
    LogStringOnce("only once", 0x4, 0);
    LogStringOnce("only once", 0x4, 0);
    LogStringOnce("only once", 0x4, 7);
    LogStringOnce("only once", 0x1, 0);
    EXPECT_EQ(3, capture.Count("only once"));
    ClearLogStringOnce();
    LogStringOnce("only once", 0x4, 0);
    EXPECT_EQ(4, capture.Count("only once"));
    EXPECT_EQ("", capture.Entries()[0].file);
    EXPECT_EQ(0, capture.Entries()[0].line);

    // Without the set (before start-up or after shutdown) every call posts.
    RuntimeInitCallbacks::ExecuteCleanups();
    LogStringOnce("only once", 0x4, 0);
    LogStringOnce("only once", 0x4, 0);
    EXPECT_EQ(6, capture.Count("only once"));
    // Brings the set back, so that messages are again posted once in later tests.
    RuntimeInitCallbacks::ExecuteInitializations();
}

TEST(LogStringOnce, ManyThreadsPostEachMessageOnce)
{
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // 8 threads make 400 calls with 50 distinct texts, so each text is contested by all
        // threads and must post once.
        threads.emplace_back(
            []
            {
                for (int i = 0; i < 50; ++i)
                    LogStringOnce(("threaded message " + std::to_string(i)).c_str(), 0x4, 0);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(50, capture.Count("threaded message"));
}

int s_AfterRegistration = 0;
void CountAfterRegistration(EngineEventCallbacks*)
{
    s_AfterRegistration++;
}

TEST(EngineEventCallbacks, InitialisesOncePerProcess)
{
    EngineEventCallbacks& record = GetEngineEventCallbacks();
    EXPECT_EQ(&record, &GetEngineEventCallbacks());
    // The record belongs to the whole process. If it was initialised before this test, the
    // callback can no longer be counted and only the flag is checked.
    if (!record.initialized)
    {
        record.afterRegistration.Register(CountAfterRegistration);
        EngineEventCallbacks::Initialize(record);
        EngineEventCallbacks::Initialize(record);
        EXPECT_EQ(1, s_AfterRegistration);
    }
    EXPECT_TRUE(record.initialized);
}

TEST(StaticMeshVertexFormat, TextMeshFormatIsDeclaredAtStartUp)
{
    bool found = false;
    for (int i = 0; i < StaticMeshVertexFormat::GetFormatCount(); ++i)
        found |= StaticMeshVertexFormat::GetFormat(i)->GetChannelMask() == 25;
    EXPECT_TRUE(found);
    // An index one past the last slot yields null.
    EXPECT_EQ(nullptr, StaticMeshVertexFormat::GetFormat(StaticMeshVertexFormat::kMaxFormats));
}
} // namespace
