// The log viewer's store: grouping and counters, the kind and text filters, the memory limit with the engine's
// log feeding the store back its own line, the sharing of texts across a clear, the selected entry kept in view,
// messages logged from several threads while the main thread drains, and walks over the store while a thread logs.
#include "game/Tests/GameTestFixture.cpp"

#include "game/util/logviewer/Tests/LogViewerFixture.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/Logger.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Liveness.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace logviewertest
{
using Game::LogViewerEntry;
using Game::LogViewerStore;

// Hands the engine's threaded log event to a store, as the viewer does.
class StoreHook final : public Tarvik::Object
{
    TARVIK_CLASS(StoreHook, Tarvik::Object)

public:
    explicit StoreHook(LogViewerStore* target) : store(target) {}
    void Heard(Tarvik::String* condition, Tarvik::String* stackTrace, ZorvaEngine::LogType type)
    {
        store->Capture(condition, stackTrace, static_cast<int32_t>(type));
    }
    LogViewerStore* store = nullptr;
};

class LogViewerStoreTest : public LogViewerTest
{
protected:
    void SetUp() override
    {
        LogViewerTest::SetUp();
        m_Store = Tarvik::New<LogViewerStore>();
    }
    void TearDown() override
    {
        Unhook();
        LogViewerTest::TearDown();
    }
    // The engine's own log path from script code to the threaded event and into the store.
    void Hook()
    {
        m_Logger = ZorvaEngine::Debug::s_Logger;
        ZorvaEngine::Debug::s_Logger =
            Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<ZorvaEngine::DebugLogHandler>());
        m_Hook = ZorvaEngine::Application::LogCallbackBase::Create<ZorvaEngine::Application::LogCallback>(
            Tarvik::New<StoreHook>(m_Store), &StoreHook::Heard);
        ZorvaEngine::Application::add_logReceivedThreaded(m_Hook);
    }
    void Unhook()
    {
        if (m_Hook == nullptr)
            return;
        ZorvaEngine::Application::remove_logReceivedThreaded(m_Hook);
        ZorvaEngine::Debug::s_Logger = m_Logger;
        m_Hook = nullptr;
    }

    LogViewerStore* m_Store = nullptr;
    ZorvaEngine::Application::LogCallback* m_Hook = nullptr;
    ZorvaEngine::ILogger* m_Logger = nullptr;
};

TEST_F(LogViewerStoreTest, RepeatsFoldIntoOneGroupWhoseRowsDependOnGrouping)
{
    for (bool collapse : {true, false})
    {
        SCOPED_TRACE(collapse ? "grouped" : "not grouped");
        LogViewerStore* store = Tarvik::New<LogViewerStore>();
        store->collapse = collapse;
        LogViewerEntry* first = store->AddEntry(S("boom"), S("at A"), 2);
        LogViewerEntry* second = store->AddEntry(S("boom"), S("at A"), 2);
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(2, store->logs->Count());
        EXPECT_EQ(1, store->collapsedLogs->Count());
        EXPECT_EQ(2, first->count) << "the group entry counts the repeat";
        EXPECT_EQ(1, second->count);
        EXPECT_EQ(2, store->numOfLogsWarning);
        EXPECT_EQ(1, store->numOfCollapsedLogsWarning);
        EXPECT_EQ(0, store->numOfLogs + store->numOfLogsError);
        EXPECT_EQ(collapse ? 1 : 2, store->currentLog->Count());
        EXPECT_EQ(first->condition, second->condition) << "one text instance, shared";
        EXPECT_EQ(1, second->sampleId) << "one sample per added entry";

        store->AddEntry(S("boom"), S("at B"), 2);
        EXPECT_EQ(2, store->collapsedLogs->Count()) << "another stack trace is another group";
        EXPECT_EQ(2, store->numOfCollapsedLogsWarning);
    }
}

TEST_F(LogViewerStoreTest, KindAndTextFiltersDecideTheShownList)
{
    struct Case
    {
        int32_t type;
        bool showError;
        bool showWarning;
        bool showLog;
        const char* filter;
        const char* condition;
        bool shown;
        int32_t errors;
    };
    const Case cases[] = {
        {0, true, true, true, "", "an error", true, 1},
        {0, false, true, true, "", "an error", false, 1},
        {1, false, true, true, "", "an assert", false, 1},
        {4, false, true, true, "", "an exception", false, 1},
        // An unknown type counts as an error yet passes the kind filter whatever the switches.
        {5, false, false, false, "", "type five", true, 1},
        {2, true, false, true, "", "a warning", false, 0},
        {3, true, true, false, "", "a log", false, 0},
        {3, true, true, true, "ABC", "xx abc yy", true, 0},
        {3, true, true, true, "abc", "xx ABC yy", true, 0},
        {3, true, true, true, "abd", "xx abc yy", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " '" << c.condition << "' filter " << c.filter);
        LogViewerStore* store = Tarvik::New<LogViewerStore>();
        store->showError = c.showError;
        store->showWarning = c.showWarning;
        store->showLog = c.showLog;
        store->filterText = S(c.filter);
        store->AddEntry(S(c.condition), S(""), c.type);
        EXPECT_EQ(c.shown ? 1 : 0, store->currentLog->Count());
        EXPECT_EQ(c.errors, store->numOfLogsError);
        // Rebuilding gives the same answer as adding did.
        store->RebuildShownList();
        EXPECT_EQ(c.shown ? 1 : 0, store->currentLog->Count());
    }
}

TEST_F(LogViewerStoreTest, TheMemoryLimitClearsTheStoreAndItsLogLineOpensTheNewOne)
{
    Hook();
    // A little more than one 300-unit message with its sample fits.
    m_Store->maxSize = 2000.0f / 1024 / 1024;
    m_Store->Capture(S(std::string(300, 'a')), S(""), 3);
    m_Store->Drain(nullptr);
    ASSERT_EQ(1, m_Store->logs->Count());
    m_Store->Capture(S(std::string(300, 'b')), S(""), 3);
    m_Store->Capture(S("after one"), S(""), 3);
    m_Store->Capture(S("after two"), S(""), 2);
    m_Store->Drain(nullptr);
    ASSERT_EQ(3, m_Store->logs->Count()) << Conditions(m_Store->logs);
    EXPECT_NE(std::string::npos, (*m_Store->logs)[0]->condition->ToUtf8().find("memory limit"))
        << Conditions(m_Store->logs);
    EXPECT_EQ("after one", (*m_Store->logs)[1]->condition->ToUtf8());
    EXPECT_EQ("after two", (*m_Store->logs)[2]->condition->ToUtf8());
    EXPECT_EQ(2, m_Store->numOfLogs);
    EXPECT_EQ(1, m_Store->numOfLogsWarning);
    EXPECT_EQ(3, m_Store->samples->Count()) << "the samples went with the cleared entries";
    EXPECT_EQ(0, m_Store->threadedLogs->Count());
}

TEST_F(LogViewerStoreTest, AfterAClearATextSeenBeforeAddsOnlyItsEntryEstimate)
{
    LogViewerStore* store = m_Store;
    store->AddEntry(S("seen before"), S("trace"), 3);
    const float firstTime = store->logsMemUsage * 1024 * 1024;
    store->Clear();
    EXPECT_EQ(0, store->logsMemUsage);
    EXPECT_EQ(0, store->samples->Count());
    EXPECT_EQ(0, store->numOfLogs + store->numOfCollapsedLogs);
    store->AddEntry(S("seen before"), S("trace"), 3);
    const float entryBytes = 2 * (11 + 5) + 12;
    EXPECT_FLOAT_EQ(entryBytes, store->logsMemUsage * 1024 * 1024);
    EXPECT_FLOAT_EQ(entryBytes + (2 * 11 + 8) + (2 * 5 + 8), firstTime) << "the first time counts each text too";
    EXPECT_FLOAT_EQ(13.0f / 1024 / 1024, store->graphMemUsage);
}

TEST_F(LogViewerStoreTest, RebuildingWithARepeatSelectedScrollsToItsGroup)
{
    LogViewerStore* store = m_Store;
    store->rowHeight = 32;
    for (const char* text : {"one", "two", "three"})
        store->AddEntry(S(text), S(""), 3);
    store->AddEntry(S("two"), S(""), 3);
    LogViewerEntry* repeat = (*store->logs)[3];
    store->selectedLog = repeat;
    store->scrollY = 500;
    store->collapse = false;
    store->RebuildShownList();
    EXPECT_FLOAT_EQ(32 * 3, store->scrollY) << "the repeat itself, fourth row";
    store->collapse = true;
    store->RebuildShownList();
    EXPECT_EQ(3, store->currentLog->Count());
    EXPECT_FLOAT_EQ(32 * 1, store->scrollY) << "its group entry, second row";
    // Filtered out, group and all: the list stays where it was.
    store->scrollY = 77;
    store->filterText = S("zzz");
    store->RebuildShownList();
    EXPECT_FLOAT_EQ(77, store->scrollY);
}

TEST_F(LogViewerStoreTest, AListAtItsEndFollowsNewEntries)
{
    LogViewerStore* store = m_Store;
    store->rowHeight = 32;
    FakeScreenHeight() = 320; // int(320 * 0.75 / 32) = 7 rows in sight
    for (int i = 0; i < 20; ++i)
        store->AddEntry(S("line " + std::to_string(i)), S(""), 3);
    // Every add found the first visible row within the last seven and moved one row on.
    EXPECT_FLOAT_EQ(20 * 32, store->scrollY);
    store->scrollY = 0;
    store->AddEntry(S("late"), S(""), 3);
    EXPECT_FLOAT_EQ(0, store->scrollY) << "a list scrolled back stays";
}

// Four threads log through the engine while the main thread drains: every message arrives once, none is lost
// or torn, and each thread's messages keep their order.
TEST_F(LogViewerStoreTest, FourThreadsLoggingWhileTheMainThreadDrains)
{
    Hook();
    constexpr int kThreads = 4;
    constexpr int kEach = 250;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &done]
            {
                Tarvik::ThreadAttach(Tarvik::GetRootDomain());
                for (int i = 0; i < kEach; ++i)
                    ZorvaEngine::Debug::Log(S("thread " + std::to_string(t) + " line " + std::to_string(i)));
                Tarvik::ThreadDetach();
                done.fetch_add(1);
            });
    int drains = 0;
    while (done.load() < kThreads)
    {
        m_Store->Drain(nullptr);
        ++drains;
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    m_Store->Drain(nullptr);
    ASSERT_EQ(kThreads * kEach, m_Store->logs->Count());
    std::vector<int> next(kThreads, 0);
    for (int32_t i = 0; i < m_Store->logs->Count(); ++i)
    {
        int t = -1, line = -1;
        ASSERT_EQ(2, std::sscanf((*m_Store->logs)[i]->condition->ToUtf8().c_str(), "thread %d line %d", &t, &line))
            << (*m_Store->logs)[i]->condition->ToUtf8();
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(next[t], line) << "thread " << t;
        next[t] = line + 1;
    }
    EXPECT_EQ(kThreads * kEach, m_Store->numOfLogs);
    EXPECT_GT(drains, 0);
}

// A thread logs while the main thread walks what the store reaches, as unloading unused assets does: every walk
// finds each queued entry, and it reads the queue under the lock the logging thread appends under (the race
// checker reports the walk reading the queue's storage as an append swaps it otherwise).
TEST_F(LogViewerStoreTest, AWalkWhileAnotherThreadLogsFindsEveryQueuedEntry)
{
    Hook();
    constexpr int kLines = 300; // the queue grows its storage several times on the logging thread
    std::atomic<int> logged{0};
    std::thread logging(
        [&logged]
        {
            Tarvik::ThreadAttach(Tarvik::GetRootDomain());
            for (int i = 0; i < kLines; ++i)
            {
                ZorvaEngine::Debug::Log(S("line " + std::to_string(i)));
                logged.store(i + 1, std::memory_order_release);
            }
            Tarvik::ThreadDetach();
        });
    const auto entriesReached = [this]
    {
        int32_t found = 0;
        Tarvik::LivenessWalk* walk = Tarvik::LivenessBegin(
            LogViewerEntry::StaticClass(), 0,
            [](Tarvik::Object**, int32_t count, void* total) { *static_cast<int32_t*>(total) += count; }, &found,
            nullptr, nullptr);
        Tarvik::LivenessFromRoot(m_Store, walk);
        Tarvik::LivenessEnd(walk);
        return found;
    };
    int walks = 0, missed = -1;
    for (int seen = 0; seen < kLines && missed < 0; ++walks)
    {
        seen = logged.load(std::memory_order_acquire);
        if (entriesReached() < seen)
            missed = seen;
    }
    logging.join();
    EXPECT_EQ(-1, missed) << "a walk missed queued entries in walk " << walks;
    EXPECT_GT(walks, 1);
    EXPECT_EQ(kLines, entriesReached());
    m_Store->Drain(nullptr);
    EXPECT_EQ(kLines, m_Store->logs->Count());
}
} // namespace logviewertest

TARVIK_REGISTER(logviewertest::StoreHook, kitstest::kTestImage, "LogViewerTests", "StoreHook")
{
    r.Method("Heard", &logviewertest::StoreHook::Heard);
}
