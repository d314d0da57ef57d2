// The producer: when containers close (size, flag, group, header, flush time-out), what it archives
// and hands over, and which events it refuses.

#include "Modules/ZorvaAnalytics/Dispatcher/DataProducer.h"
#include "Modules/ZorvaAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/ZorvaAnalytics/Dispatcher/Tests/DispatcherTestSupport.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Runs a DataProducer on a real cloud job worker, with the archive in a temporary folder and the
// clocks under the test's control. A test starts the producer with a header, a container size and
// a flush time-out, queues events, drains the worker and only then looks at what the listener
// copied. The drain matters: the listener keeps plain vectors without a lock, and a check made
// earlier could miss a close still waiting in the job queue. Expected counts build up through a
// test, since neither the listener nor the producer is reset between steps.
struct HandedOver
{
    std::string name;
    std::vector<std::string> events;
    std::string groupKey;
    std::string header;
    bool archived;
};

// Copies each closed container's contents during the callback, because the producer works with two
// containers in turn and a kept reference could later show another container's events.
class RecordingListener : public IDataProducerListener
{
public:
    explicit RecordingListener(const core::string& archive) : m_Archive(archive) {}
    void OnContainerStarted(EventContainer& container) override { started.push_back(container.name.c_str()); }
    void OnContainerClosed(EventContainer& container) override
    {
        HandedOver record;
        record.name = container.name.c_str();
        for (const core::string& event : container.events)
            record.events.push_back(event.c_str());
        record.groupKey = container.groupKey.c_str();
        record.header = container.sessionHeader.c_str();
        // Judged at the moment of handover: the container must have no unsaved changes and its "e"
        // file must already be on disk, so a producer that handed over first and archived later
        // would fail.
        record.archived = !container.dirty && IsFileCreated(m_Archive + "/" + container.name + "/e");
        closed.push_back(record);
    }
    std::vector<HandedOver> closed;
    std::vector<std::string> started;

private:
    core::string m_Archive;
};

class DataProducerTest : public dispatchertest::PipelineTest
{
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        // The listener copies the archive path, which PipelineTest::SetUp has just filled in, so
        // it cannot be built before this point.
        m_Listener = new RecordingListener(m_Archive);
        ASSERT_TRUE(m_Scheduler.Start());
        ASSERT_TRUE(m_Producer.Init(m_Archive, &m_Scheduler));
        m_Producer.SetListener(m_Listener);
    }
    void TearDown() override
    {
        // The producer goes first because it holds a pointer to the scheduler, and the listener is
        // deleted only after both have stopped and can no longer call it.
        m_Producer.Shutdown();
        m_Scheduler.Stop();
        delete m_Listener;
        PipelineTest::TearDown();
    }
    bool Queue(const std::string& text, uint32_t flags = 0, uint32_t kind = 0, const char* url = "")
    {
        DispatchEventData* event = NewDispatchEventData("custom", core::string(text.c_str()), flags, kind, url);
        bool accepted = m_Producer.Accept(event);
        // The test gives back its own reference whether or not the event was accepted, so an event
        // still waiting for the worker lives on the producer's reference.
        event->Release();
        return accepted;
    }
    // The assertion returns from this helper only; after a time-out the calling test goes on and
    // fails at its next check.
    void Drain() { ASSERT_TRUE(dispatchertest::Drain(m_Scheduler)); }

    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    RecordingListener* m_Listener = nullptr;
};

TEST_F(DataProducerTest, AFullContainerClosesAndTheNextEventOpensTheOther)
{
    ASSERT_TRUE(m_Producer.Start(core::string("{\"h\":1}"), 300, 0));
    // One more than the limit of 300: events 0 to 299 fill the first container and event 300 lands
    // in the other.
    for (int i = 0; i < 301; ++i)
        ASSERT_TRUE(Queue("{\"i\":" + std::to_string(i) + "}"));
    Drain();
    ASSERT_EQ(1u, m_Listener->closed.size());
    EXPECT_EQ(300u, m_Listener->closed[0].events.size());
    EXPECT_TRUE(m_Listener->closed[0].archived);
    EXPECT_EQ("{\"i\":299}", m_Listener->closed[0].events.back());
    // The sums leave open which of the two containers is filling: one is in use and it holds the
    // single event left over.
    EXPECT_EQ(1, m_Producer.GetContainer(0).inUse + m_Producer.GetContainer(1).inUse);
    EXPECT_EQ(1u, m_Producer.GetContainer(0).events.size() + m_Producer.GetContainer(1).events.size());
    // Counts every accepted event, including the 300 that have already been handed over.
    EXPECT_EQ(301u, m_Producer.GetQueuedEvents());
    // A flush time-out of 0 never arms the timer: nothing closes however long the frame checks go on.
    dispatchertest::AdvanceSeconds(100000);
    m_Producer.CheckTimer();
    Drain();
    EXPECT_EQ(1u, m_Listener->closed.size());
}

TEST_F(DataProducerTest, ContainersCloseOnFlagsGroupsAndHeaderChanges)
{
    ASSERT_TRUE(m_Producer.Start(core::string("{\"h\":1}"), 300, 0));
    ASSERT_TRUE(Queue("{\"flag\":0}", DispatchEventData::kCloseContainer));
    Drain();
    ASSERT_EQ(1u, m_Listener->closed.size()) << "bit 0 closes at once";
    EXPECT_TRUE(m_Listener->closed[0].archived);

    // The first two events share the default group. The third has kind 3 and an address of its
    // own, so it closes {1, 2}; the fourth returns to the default group and closes {3}. With the
    // earlier flagged container that makes three closed, while event 4 stays open for the next
    // step.
    Queue("{\"d\":1}");
    Queue("{\"d\":2}");
    Queue("{\"raw\":3}", 0, 3, "http://127.0.0.1:1/raw");
    Queue("{\"d\":4}");
    Drain();
    ASSERT_EQ(3u, m_Listener->closed.size());
    EXPECT_EQ(2u, m_Listener->closed[1].events.size());
    EXPECT_EQ(std::vector<std::string>{"{\"raw\":3}"}, m_Listener->closed[2].events);
    EXPECT_EQ("3|http://127.0.0.1:1/raw", m_Listener->closed[2].groupKey);

    m_Producer.SetHeader(core::string("{\"h\":2}"));
    Queue("{\"d\":5}");
    Drain();
    ASSERT_EQ(4u, m_Listener->closed.size()) << "a header change splits two events";
    EXPECT_EQ(std::vector<std::string>{"{\"d\":4}"}, m_Listener->closed[3].events);
    // Event 4 was queued under the old header and keeps it; event 5 starts the container that
    // carries the new one.
    EXPECT_EQ("{\"h\":1}", m_Listener->closed[3].header);

    // Bit 1 archives at once and announces the container being filled.
    Queue("{\"d\":6}", DispatchEventData::kArchiveNow);
    Drain();
    EXPECT_EQ(4u, m_Listener->closed.size());
    EXPECT_TRUE(m_Listener->started.empty()) << "the container already held an event";
    // Closes the container holding events 5 and 6, so that event 7 is the first in an empty one
    // and is announced as a start.
    m_Producer.Flush();
    Drain();
    ASSERT_EQ(5u, m_Listener->closed.size());
    EXPECT_EQ("{\"h\":2}", m_Listener->closed[4].header);
    Queue("{\"d\":7}", DispatchEventData::kArchiveNow);
    Drain();
    ASSERT_EQ(1u, m_Listener->started.size());
    // The container is still open here, yet its "e" file exists, which shows that archiving does
    // not wait for closing.
    EXPECT_TRUE(IsFileCreated(m_Archive + "/" + core::string(m_Listener->started[0].c_str()) + "/e"));
}

TEST_F(DataProducerTest, TheFlushTimerClosesAtTheNextFrameCheck)
{
    ASSERT_TRUE(m_Producer.Start(core::string("{}"), 300, 300));
    Queue("{\"a\":1}");
    Drain();
    // The limit is inclusive: at 299 seconds nothing closes, and one more second, 300 in all, is
    // enough. Draining after each check makes sure an empty list means no close, not a late one.
    dispatchertest::AdvanceSeconds(299);
    m_Producer.CheckTimer();
    Drain();
    EXPECT_TRUE(m_Listener->closed.empty());
    dispatchertest::AdvanceSeconds(1);
    m_Producer.CheckTimer();
    Drain();
    ASSERT_EQ(1u, m_Listener->closed.size());
    EXPECT_TRUE(m_Listener->closed[0].archived);
}

TEST_F(DataProducerTest, PausedAcceptsStoppedRefusesUnlessBitTwo)
{
    ASSERT_TRUE(m_Producer.Start(core::string("{}"), 300, 0));
    ASSERT_TRUE(m_Producer.Pause());
    EXPECT_TRUE(Queue("{\"paused\":1}"));
    ASSERT_TRUE(m_Producer.Stop());
    EXPECT_FALSE(Queue("{\"stopped\":1}"));
    EXPECT_TRUE(Queue("{\"stats\":1}", DispatchEventData::kAcceptWhenStopped));
    Drain();
    // The paused event and the flagged one are counted; the refused one is not.
    EXPECT_EQ(2u, m_Producer.GetQueuedEvents());
    // A lower bound only, since the event accepted after Stop may or may not have had its own
    // container closed by now.
    ASSERT_GE(m_Listener->closed.size(), 1u) << "Stop closes the current container";
    EXPECT_EQ(std::vector<std::string>{"{\"paused\":1}"}, m_Listener->closed[0].events);
    EXPECT_FALSE(m_Producer.Pause());
}
} // namespace
