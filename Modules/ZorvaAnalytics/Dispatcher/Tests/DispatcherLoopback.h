/*
 * Lets a test follow an event from the producer through the archive and the dispatcher to an HTTP
 * request on this machine. SetUp prepares the server and the configuration but no pipeline, so a
 * test can first change m_Config or fill the archive. StartPipeline then builds the scheduler,
 * producer and dispatcher and makes the dispatcher the producer's listener; StopPipeline takes
 * them down in the order that leaves no job without its owner. WaitForPosts is the point where the
 * test thread catches up with the others, using the listener's atomic counters.
 */
#pragma once
// A producer and a dispatcher on their own cloud job worker, posting to a loopback server whose answers
// the test chooses.

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DataDispatcher.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DataProducer.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/ZorvaAnalytics/Dispatcher/EventContainer.h"
#include "Modules/ZorvaAnalytics/Dispatcher/Tests/DispatcherTestSupport.h"
#include "Tests/Support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace dispatchertest
{
// Only counts the calls. The counters are atomic because WaitForPosts polls them from the test
// thread while the pipeline is running.
class QuietDispatcherListener : public IDataDispatcherListener
{
public:
    int OnStatsDue() override { return 0; }
    void OnBeforeSend(const core::string&, const core::string&, uint32_t) override { ++sends; }
    void OnAfterResponse(const core::string&, const core::string&, uint32_t, uint32_t) override { ++responses; }
    void OnContainerReady(const core::string&, const dynamic_array<core::string>&,
                          const dynamic_array<uint32_t>&) override
    {
        ++ready;
    }
    std::atomic<int> sends{0}, responses{0}, ready{0};
};

class DispatcherLoopbackTest : public PipelineTest
{
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        m_Server = std::make_unique<LoopbackHttpServer>(
            [this](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
            {
                // Both switches are read anew for each request, so a test can change the answer
                // between two posts without restarting the server.
                if (m_Hang.load())
                    connection.StaySilent();
                else
                    connection.Send(LoopbackHttpServer::Response(m_Status.load(), "ok"));
            });
        // Both addresses come from the running server, so it has to be created first.
        m_Config.eventsUrl = m_Server->Url("/events").c_str();
        m_Config.eventsNewUrl = m_Server->Url("/new").c_str();
        m_Config.maxKbytesInGroup = 0;
        m_Config.maxNumInGroup = 30;
        // Waits in seconds. The pipeline's clocks stand still until AdvanceSeconds moves them, so
        // even the 300 second step costs no real time.
        for (int32_t seconds : {1, 2, 30, 60, 120, 300})
            m_Config.retryIntervals.push_back(seconds);
    }
    void TearDown() override
    {
        // The pipeline stops before the server goes away, so no dispatcher is left posting to it.
        StopPipeline();
        m_Server.reset();
        PipelineTest::TearDown();
    }

    // Passing false leaves the dispatcher initialised and listening but not started, so containers
    // can be queued before it sends. A failed assertion leaves this function only, not the calling
    // test.
    void StartPipeline(bool startDispatcher = true)
    {
        // New objects on each call: StopPipeline followed by StartPipeline behaves like a new run
        // over the archive left on disk.
        m_Scheduler = std::make_unique<CloudJobScheduler>();
        m_Producer = std::make_unique<DataProducer>();
        m_Dispatcher = std::make_unique<DataDispatcher>();
        ASSERT_TRUE(m_Scheduler->Start());
        ASSERT_TRUE(m_Producer->Init(m_Archive, m_Scheduler.get()));
        ASSERT_TRUE(m_Dispatcher->Init(m_Archive, m_Buffer, sizeof(m_Buffer), m_Scheduler.get()));
        // Both listeners are in place before the producer starts, so the first container it closes
        // already reaches the dispatcher.
        m_Producer->SetListener(m_Dispatcher.get());
        m_Dispatcher->SetListener(&m_Listener);
        ASSERT_TRUE(m_Producer->Start(core::string("{\"session\":1}"), 300, 0));
        if (startDispatcher)
        {
            ASSERT_TRUE(m_Dispatcher->Start(&m_Config, WebRequestRestHeaderMap(kMemWebRequest)));
        }
    }
    void StopPipeline()
    {
        // TearDown calls this as well, so a test that has stopped the pipeline itself comes
        // through here twice.
        if (!m_Scheduler)
            return;
        // First the source of new containers stops, then the sender, then the worker both schedule
        // on. The objects are destroyed only after that, because a queued job could still refer to
        // them.
        m_Producer->Shutdown();
        m_Dispatcher->Stop();
        m_Scheduler->Stop();
        m_Dispatcher.reset();
        m_Producer.reset();
        m_Scheduler.reset();
    }

    // Writes a container into the archive as an earlier run would have; returns its folder name.
    std::string Archived(const std::vector<std::string>& events, const char* header = "{\"session\":1}",
                         const std::string& groupKey = "")
    {
        EventContainer container;
        container.archiveFolder = m_Archive;
        container.sessionHeader = header;
        container.groupKey = groupKey.c_str();
        // Archive writes the header file only when this is set; without it the container would be
        // stored without its session header.
        container.headerDirty = 1;
        for (const std::string& event : events)
            container.AddEvent(core::string(event.c_str()), 0);
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(container.Archive());
        return container.name.c_str();
    }
    // By default each event closes its container, so each call gives the dispatcher one container
    // to send. Pass flags without kCloseContainer to gather several events in one.
    void Queue(const std::string& text, uint32_t flags = DispatchEventData::kCloseContainer)
    {
        DispatchEventData* event = NewDispatchEventData("custom", core::string(text.c_str()), flags);
        EXPECT_TRUE(m_Producer->Accept(event));
        event->Release();
    }

    std::vector<LoopbackHttpRequest> Requests() const { return m_Server->GetRequests(); }
    // Waits for that many posts and for the dispatcher to have handled the last answer.
    bool WaitForPosts(size_t count, uint32_t settledState = DataDispatcher::kIdle)
    {
        // Three stages, each with its own ten second limit: the server has seen the posts, the
        // listener has been told of the answers, and the dispatcher has reached the wanted state.
        // The last drain lets jobs queued by that answer finish.
        bool posted = WaitFor([&] { return Requests().size() >= count; });
        bool settled = WaitFor([&] { return m_Listener.responses.load() >= (int)count; }) &&
                       WaitFor([&] { return m_Dispatcher->GetStepState() == settledState; }) && Drain(*m_Scheduler);
        // The count is a total since the test began and must match exactly: after a wait for 1,
        // the next post is awaited with 2, and a third request would make that wait fail.
        return posted && settled && Requests().size() == count;
    }
    bool ArchiveHolds(const std::string& name) const { return m_Folder.Exists("ArchivedEvents/" + name); }

    std::unique_ptr<LoopbackHttpServer> m_Server;
    std::atomic<int> m_Status{200};
    std::atomic<bool> m_Hang{false};
    DispatchConfig m_Config;
    QuietDispatcherListener m_Listener;
    std::unique_ptr<CloudJobScheduler> m_Scheduler;
    std::unique_ptr<DataProducer> m_Producer;
    std::unique_ptr<DataDispatcher> m_Dispatcher;
    // The dispatcher is given this memory by pointer, so it belongs to the fixture and outlives
    // the pipeline.
    char m_Buffer[2048];
};
} // namespace dispatchertest
