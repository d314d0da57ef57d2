#pragma once
// Shared by the upload pipeline's tests: an engine with a file system, a background job queue for web
// requests, a temporary archive folder, and the pipeline's clocks held by the test.

#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/WebRequestTestScope.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace dispatchertest
{
// Both clocks start at a fixed wall time; tests move them on together.
inline std::atomic<uint64_t>& NowMs()
{
    static std::atomic<uint64_t> now{1700000000000ull};
    return now;
}
inline uint64_t InjectedClock()
{
    return NowMs().load();
}
inline void AdvanceSeconds(uint64_t seconds)
{
    NowMs().fetch_add(seconds * 1000u);
}

// Waits (real time, at most ten seconds) until the condition holds.
inline bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 5000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

class PipelineTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_WebScope = std::make_unique<WebRequestTestScope>();
        dispatcherclock::SetMonotonicMs(&InjectedClock);
        dispatcherclock::SetWallMs(&InjectedClock);
        m_Archive = core::string(m_Folder.Path("ArchivedEvents").c_str());
        m_Folder.MakeFolder("ArchivedEvents");
    }
    void TearDown() override
    {
        dispatcherclock::SetMonotonicMs(nullptr);
        dispatcherclock::SetWallMs(nullptr);
        m_WebScope.reset();
        EngineTest::TearDown();
    }

    std::string ArchivePath(const std::string& relative) const { return m_Folder.Path("ArchivedEvents/" + relative); }

    TemporaryFolder m_Folder;
    core::string m_Archive;
    std::unique_ptr<WebRequestTestScope> m_WebScope;
};
} // namespace dispatchertest

#include "Modules/ZorvaAnalytics/Dispatcher/CloudJobScheduler.h"

namespace dispatchertest
{
// Returns once every job queued before it on the cloud job worker has run.
inline bool Drain(CloudJobScheduler& scheduler)
{
    std::atomic<bool> reached{false};
    scheduler.Schedule([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &reached);
    return WaitFor([&] { return reached.load(); });
}
} // namespace dispatchertest
