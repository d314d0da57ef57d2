// The dispatcher against a loopback server: how events are packed into bodies, what each post carries,
// what the answers do to the archive, the retry, throttling and expiry timings, and stopping.

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/Dispatcher/Tests/DispatcherLoopback.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using dispatchertest::DispatcherLoopbackTest;

// Pads the event with "x" to exactly the given size. The frame around the padding takes 14 bytes
// with a one-digit tag, so size 600 gets 586 padding characters, while size 10 gets none and
// yields 14 bytes.
std::string EventOfSize(size_t size, int tag)
{
    std::string text = "{\"t\":" + std::to_string(tag) + ",\"p\":\"";
    text.append(size > text.size() + 2 ? size - text.size() - 2 : 0, 'x');
    return text + "\"}";
}

// Runs a fresh pipeline for each row and reads the packing from the event_count header of every
// post. The rows cover each budget switched off, an event larger than the budget, two events that
// only together exceed it, and the event limit deciding before the size does.
TEST_F(DispatcherLoopbackTest, BudgetsDecideHowManyEventsShareABody)
{
    const struct
    {
        int32_t maxKbytes;
        int32_t maxEvents;
        std::vector<size_t> sizes;
        std::vector<int> bodies; // events per body
    } cases[] = {
        {0, 0, {10, 10, 10}, {1, 1, 1}},    // max events 0 is one per body
        {0, 5, {600, 600, 600}, {3}},       // max kilobytes 0 is unlimited
        {1, 10, {2000, 10, 10}, {1, 2}},    // an event over the budget goes alone
        {1, 10, {600, 600}, {1, 1}},        // 600 + "," + 600 reaches 1024
        {2, 2, {10, 10, 10, 10, 10}, {2, 2, 1}},
    };
    // Requests accumulate over the rows, so this offset marks where the current row's posts begin.
    size_t posted = 0;
    for (const auto& c : cases)
    {
        m_Config.maxKbytesInGroup = c.maxKbytes;
        m_Config.maxNumInGroup = c.maxEvents;
        std::vector<std::string> events;
        for (size_t i = 0; i < c.sizes.size(); ++i)
            events.push_back(EventOfSize(c.sizes[i], (int)i));
        // Archiving before the start hands the dispatcher one complete container, so the packing
        // does not depend on when events are queued.
        const std::string name = Archived(events);
        StartPipeline();
        ASSERT_TRUE(WaitForPosts(posted + c.bodies.size())) << c.maxKbytes << "/" << c.maxEvents;
        std::vector<LoopbackHttpRequest> seen = Requests();
        for (size_t i = 0; i < c.bodies.size(); ++i)
            EXPECT_EQ(std::to_string(c.bodies[i]), seen[posted + i].Header("event_count"))
                << c.maxKbytes << "/" << c.maxEvents << " body " << i;
        posted += c.bodies.size();
        EXPECT_FALSE(ArchiveHolds(name)) << "delivered containers are deleted";
        StopPipeline();
    }
}

// Two containers share a session header but differ in their group key, so they must not share a
// body. The second key, "2", selects the newline-separated form and the other address.
TEST_F(DispatcherLoopbackTest, BodiesAndTheirHeaders)
{
    const std::string a = Archived({"{\"a\":1}", "{\"b\":2}"}, "{\"h\":1}");
    const std::string b = Archived({"{\"c\":3}", "{\"d\":4}"}, "{\"h\":1}", "2");
    StartPipeline();
    ASSERT_TRUE(WaitForPosts(2));
    std::vector<LoopbackHttpRequest> seen = Requests();

    EXPECT_EQ("/events", seen[0].target);
    EXPECT_EQ("POST", seen[0].method);
    EXPECT_EQ("{\"header\":{\"h\":1},\"events\":{\"a\":1},{\"b\":2}}", seen[0].body);
    EXPECT_EQ("/new", seen[1].target) << "form 2 goes to the new address";
    EXPECT_EQ("{\"common\":{\"h\":1}}\n{\"c\":3}\n{\"d\":4}\n", seen[1].body);

    for (const LoopbackHttpRequest& request : seen)
    {
        EXPECT_EQ("*/*", request.Header("Accept"));
        EXPECT_EQ("application/json", request.Header("Content-Type"));
        EXPECT_EQ("2", request.Header("event_count"));
        uint64_t high = 0, low = 0;
        // The block id is recomputed from the body that arrived, with both seeds 0. It is printed
        // as 32 hexadecimal digits, high half first, and the buffer has one more byte for the
        // terminating null.
        SpookyHash128(request.body.data(), request.body.size(), &high, &low);
        char id[33];
        snprintf(id, sizeof(id), "%016llx%016llx", (unsigned long long)high, (unsigned long long)low);
        EXPECT_EQ(id, request.Header("data_block_id"));
        EXPECT_EQ("0", request.Header("expired_session_dropped"));
        EXPECT_EQ("1", request.Header("data_retry_count"));
        // The exact comparison holds because this test never advances the injected clock.
        EXPECT_EQ(std::to_string(dispatchertest::InjectedClock()), request.Header("request_ts"));
    }
    // Both posts belong to one uninterrupted run, so this count goes up although the containers
    // and addresses differ.
    EXPECT_EQ("1", seen[0].Header("continuous_request"));
    EXPECT_EQ("2", seen[1].Header("continuous_request"));
    EXPECT_FALSE(ArchiveHolds(a));
    EXPECT_FALSE(ArchiveHolds(b));

    JSONWrite writer;
    m_Dispatcher->WriteStats(writer);
    core::string text;
    writer.OutputToString(text, false);
    const char* order[] = {"found_past_containers", "received_recent_containers", "dispatched_bytes",
                           "min_dispatched_bytes", "max_dispatched_bytes", "dispatched_events",
                           "min_dispatched_events", "max_dispatched_events", "dispatched_containers",
                           "dispatched_sessions", "max_retries", "sessions", "containers", "events",
                           "bad_containers", "expired_containers", "bad_events", "dropped_bad_events",
                           "dropped_containers", "max_continuous_request", "continuous_limit_reached",
                           "response", "min_response_in_ms", "max_response_in_ms", "last_response"};
    // Each key must be found behind the one before it, which pins the order of the output. The
    // search includes the opening quote, so "dispatched_events" does not match inside
    // "min_dispatched_events". Starting at 0 works because the opening brace comes before the
    // first key.
    size_t last = 0;
    for (const char* key : order)
    {
        size_t at = std::string(text.c_str()).find("\"" + std::string(key) + "\":");
        ASSERT_NE(std::string::npos, at) << key;
        EXPECT_LT(last, at) << key << " in " << text.c_str();
        last = at;
    }
    // Two answers of 200, two events from each container, and both containers already in the
    // archive at the start.
    EXPECT_NE(std::string::npos, std::string(text.c_str()).find("\"response\":{\"200\":2}")) << text.c_str();
    EXPECT_NE(std::string::npos, std::string(text.c_str()).find("\"dispatched_events\":4"));
    EXPECT_NE(std::string::npos, std::string(text.c_str()).find("\"found_past_containers\":2"));
}

// Archives five containers and expects five posts: one for the first, two for the raw one with its
// two events, one shared by the two "same" containers, and one for the other session. The first
// container has the same session as the "same" ones, but the raw container between them keeps it
// apart, so archive order is preserved.
TEST_F(DispatcherLoopbackTest, GroupsAndSessionsKeepTheirOwnBodies)
{
    const std::string rawUrl = m_Server->Url("/raw");
    Archived({"{\"first\":1}"}, "{\"s\":1}");
    // The part after "|" is the address the raw events go to, one event per post.
    Archived({"{\"raw\":1}", "{\"raw\":2}"}, "{\"s\":1}", "3|" + rawUrl);
    Archived({"{\"same\":1}"}, "{\"s\":1}");
    Archived({"{\"same\":2}"}, "{\"s\":1}");
    Archived({"{\"other\":1}"}, "{\"s\":2}");
    StartPipeline();
    ASSERT_TRUE(WaitForPosts(5));
    std::vector<LoopbackHttpRequest> seen = Requests();
    EXPECT_EQ("{\"header\":{\"s\":1},\"events\":{\"first\":1}}", seen[0].body);
    EXPECT_EQ("/raw", seen[1].target);
    EXPECT_EQ("{\"raw\":1}", seen[1].body) << "a raw container's event is the whole body";
    EXPECT_EQ("/raw", seen[2].target);
    EXPECT_EQ("{\"raw\":2}", seen[2].body);
    EXPECT_EQ("{\"header\":{\"s\":1},\"events\":{\"same\":1},{\"same\":2}}", seen[3].body);
    EXPECT_EQ("{\"header\":{\"s\":2},\"events\":{\"other\":1}}", seen[4].body) << "another session key";
}

// A container with no valid event produces no post of its own, so nothing confirms its delivery.
// It has to stay archived until a later body is delivered, and then both containers go.
TEST_F(DispatcherLoopbackTest, MalformedEventsAreSkippedAndTheirContainerGoesWithTheNextBody)
{
    StartPipeline();
    Queue("x", 0);
    Queue("", 0);
    Queue("[1]");
    // A single ready notification shows that all three texts ended up in the same container.
    ASSERT_TRUE(dispatchertest::WaitFor([&] { return m_Listener.ready.load() == 1; }));
    ASSERT_TRUE(dispatchertest::Drain(*m_Scheduler));
    EXPECT_TRUE(Requests().empty()) << "nothing valid, nothing posted";
    EXPECT_EQ(3u, m_Dispatcher->GetStats().bad_events);
    dynamic_array<core::string> kept = EventContainer::ListArchive(m_Archive);
    ASSERT_EQ(1u, kept.size()) << "the malformed container waits for the next delivery";

    Queue("{\"ok\":1}");
    ASSERT_TRUE(WaitForPosts(1));
    EXPECT_EQ("{\"header\":{\"session\":1},\"events\":{\"ok\":1}}", Requests()[0].body);
    EXPECT_TRUE(EventContainer::ListArchive(m_Archive).empty());
    // Counts the malformed container together with the one that carried the valid event.
    EXPECT_EQ(2u, m_Dispatcher->GetStats().dispatched_containers);
}

// Contrasts the two kinds of failure. A 404 ends the batch and leaves no delay, while a 503 keeps
// the container and walks through the list of delays, whose last value repeats.
TEST_F(DispatcherLoopbackTest, ClientErrorsDeleteServerErrorsRetryWithGrowingDelays)
{
    m_Status = 404;
    const std::string gone = Archived({"{\"a\":1}"});
    StartPipeline();
    ASSERT_TRUE(WaitForPosts(1));
    EXPECT_FALSE(ArchiveHolds(gone)) << "a 4xx answer ends the batch as delivered";
    EXPECT_EQ(0u, m_Dispatcher->GetWaitLength());
    StopPipeline();

    m_Status = 503;
    const std::string kept = Archived({"{\"b\":1}"});
    StartPipeline();
    // The count includes the 404 post of the first half, so the first 503 is request 2 and retry i
    // of the loop becomes request 3 + i.
    ASSERT_TRUE(WaitForPosts(2, DataDispatcher::kWaiting));
    const uint32_t expected[] = {1, 2, 30, 60, 120, 300, 300};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        ASSERT_EQ(expected[i], m_Dispatcher->GetWaitLength()) << "retry " << i;
        // Checks one second before the delay ends that nothing is sent, then moves to the exact
        // second. With a delay of 1 that early check would not move the clock at all, so it is
        // left out.
        if (expected[i] > 1)
        {
            dispatchertest::AdvanceSeconds(expected[i] - 1);
            m_Dispatcher->CheckRetryTimer();
            ASSERT_TRUE(dispatchertest::Drain(*m_Scheduler));
            EXPECT_EQ(2 + i, Requests().size()) << "not due yet";
            dispatchertest::AdvanceSeconds(1);
        }
        else
            dispatchertest::AdvanceSeconds(1);
        m_Dispatcher->CheckRetryTimer();
        ASSERT_TRUE(WaitForPosts(3 + i, DataDispatcher::kWaiting)) << "retry " << i;
        // The first attempt carried 1, so the retry with index 0 carries 2 and the last one, with
        // index 6, carries 8.
        EXPECT_EQ(std::to_string(i + 2), Requests().back().Header("data_retry_count"));
        EXPECT_TRUE(ArchiveHolds(kept));
    }
    EXPECT_EQ(503u, m_Dispatcher->GetStats().last_response);
}

// Suspend cuts a running delay short with one immediate attempt. When that fails too, the batch
// rests until Start is called again, which continues the list of delays and does not begin it
// anew.
TEST_F(DispatcherLoopbackTest, SuspendSendsAWaitingBatchAtOnceAndThenHoldsIt)
{
    m_Status = 503;
    Archived({"{\"a\":1}"});
    StartPipeline();
    ASSERT_TRUE(WaitForPosts(1, DataDispatcher::kWaiting));
    ASSERT_TRUE(m_Dispatcher->Suspend());
    ASSERT_TRUE(WaitForPosts(2, DataDispatcher::kSent)) << "sent again without waiting for the delay";
    // 600 seconds is longer than any delay in the retry list, so a retry that was still armed
    // would have to fire here.
    dispatchertest::AdvanceSeconds(600);
    m_Dispatcher->CheckRetryTimer();
    ASSERT_TRUE(dispatchertest::Drain(*m_Scheduler));
    EXPECT_EQ(2u, Requests().size()) << "suspended after a failed send: nothing is retried";

    m_Status = 200;
    ASSERT_TRUE(m_Dispatcher->Start(&m_Config, WebRequestRestHeaderMap(kMemWebRequest)));
    ASSERT_TRUE(dispatchertest::WaitFor([&] { return m_Dispatcher->GetStepState() == DataDispatcher::kWaiting; }));
    ASSERT_TRUE(dispatchertest::Drain(*m_Scheduler));
    // The first failure used the delay of 1 second. The attempt made by Suspend failed as well, so
    // the wait after the resume is the second entry, 2.
    EXPECT_EQ(2u, m_Dispatcher->GetWaitLength()) << "running again, the next delay of the list";
    dispatchertest::AdvanceSeconds(m_Dispatcher->GetWaitLength());
    m_Dispatcher->CheckRetryTimer();
    ASSERT_TRUE(WaitForPosts(3));
    // The third attempt overall: the first send, the one made by Suspend, and this one.
    EXPECT_EQ("3", Requests().back().Header("data_retry_count"));
    EXPECT_TRUE(EventContainer::ListArchive(m_Archive).empty());
}

TEST_F(DispatcherLoopbackTest, TheWorkerPacksByTheSettingsOfTheLastStart)
{
    // The caller goes on changing its own settings while the worker packs and posts: the worker keeps the
    // ones it was started with, and a resume brings the new ones.
    m_Config.maxNumInGroup = 1;
    Archived({"{\"a\":1}", "{\"a\":2}", "{\"a\":3}"});
    StartPipeline();
    // The values run from 2 to 21 and never return to 1, so a worker reading the caller's copy
    // would put at least two events into a body and miss the expected three posts.
    for (int i = 0; i < 2000; ++i)
        m_Config.maxNumInGroup = 2 + i % 20;
    ASSERT_TRUE(WaitForPosts(3));
    for (const LoopbackHttpRequest& request : Requests())
        EXPECT_EQ("1", request.Header("event_count"));

    ASSERT_TRUE(m_Dispatcher->Suspend());
    m_Config.maxNumInGroup = 3;
    ASSERT_TRUE(m_Dispatcher->Start(&m_Config, WebRequestRestHeaderMap(kMemWebRequest)));
    // Changed right after Start returns. The expected count of 3 can only come from a copy taken
    // during Start, since both the earlier settings and this one say 1.
    m_Config.maxNumInGroup = 1;
    Queue("{\"b\":1}", 0);
    Queue("{\"b\":2}", 0);
    Queue("{\"b\":3}");
    ASSERT_TRUE(WaitForPosts(4));
    EXPECT_EQ("3", Requests().back().Header("event_count")) << "the resume's settings pack the live container";
}

// One event per body turns 21 events into 21 posts from a single container. After the twentieth
// the dispatcher waits 60 seconds although every answer was a success, and the rest of the
// container follows after the pause.
TEST_F(DispatcherLoopbackTest, TheTwentyFirstRequestInARowPauses)
{
    m_Config.maxNumInGroup = 1;
    std::vector<std::string> events;
    for (int i = 0; i < 21; ++i)
        events.push_back("{\"n\":" + std::to_string(i) + "}");
    Archived(events);
    StartPipeline();
    ASSERT_TRUE(WaitForPosts(20, DataDispatcher::kWaiting));
    EXPECT_EQ(60u, m_Dispatcher->GetWaitLength());
    EXPECT_EQ("20", Requests().back().Header("continuous_request"));
    dispatchertest::AdvanceSeconds(59);
    m_Dispatcher->CheckRetryTimer();
    ASSERT_TRUE(dispatchertest::Drain(*m_Scheduler));
    EXPECT_EQ(20u, Requests().size());
    dispatchertest::AdvanceSeconds(1);
    m_Dispatcher->CheckRetryTimer();
    ASSERT_TRUE(WaitForPosts(21));
    // Index 20 is the last event, so the pause neither repeated nor skipped one, and the count of
    // requests in a row starts again at 1.
    EXPECT_EQ("{\"header\":{\"session\":1},\"events\":{\"n\":20}}", Requests().back().body);
    EXPECT_EQ("1", Requests().back().Header("continuous_request"));
    EXPECT_EQ(1u, m_Dispatcher->GetStats().continuous_limit_reached);
}

// A batch that reaches its expiry while waiting for a retry is removed without another post. The
// loss is reported in the expired_session_dropped header of the next body that is sent.
TEST_F(DispatcherLoopbackTest, AnExpiredRetryIsDroppedAndReportedWithTheNextBody)
{
    m_Config.archivedSessionExpirySec = 100;
    m_Status = 503;
    const std::string old = Archived({"{\"old\":1}"});
    StartPipeline();
    ASSERT_TRUE(WaitForPosts(1, DataDispatcher::kWaiting));
    // Reaches the expiry of 100 seconds exactly and is also far past the first retry delay, so the
    // timer check finds the batch both due and expired.
    dispatchertest::AdvanceSeconds(100);
    m_Status = 200;
    m_Dispatcher->CheckRetryTimer();
    ASSERT_TRUE(dispatchertest::WaitFor([&] { return !ArchiveHolds(old); }));
    ASSERT_TRUE(dispatchertest::Drain(*m_Scheduler));
    // The missing folder alone would prove little, because with the status now 200 a resend would
    // have deleted it too. The unchanged number of requests tells the two apart.
    EXPECT_EQ(1u, Requests().size()) << "the expired body is not sent again";

    Queue("{\"new\":1}");
    ASSERT_TRUE(WaitForPosts(2));
    EXPECT_EQ("1", Requests()[1].Header("expired_session_dropped"));
    EXPECT_EQ("{\"header\":{\"session\":1},\"events\":{\"new\":1}}", Requests()[1].body);
    EXPECT_EQ(1u, m_Dispatcher->GetStats().expired_containers);
}

// The server takes the request and never answers, so Stop has to end it by itself. The container
// must survive, because no answer confirmed its delivery.
TEST_F(DispatcherLoopbackTest, StopAbortsAHangingRequestAfterAboutTwoSeconds)
{
    m_Hang = true;
    Archived({"{\"a\":1}"});
    StartPipeline();
    ASSERT_TRUE(dispatchertest::WaitFor([&] { return Requests().size() == 1; }));
    // The server can see the request before the dispatcher has moved to its sent state, so both
    // are awaited before the stop begins.
    ASSERT_TRUE(dispatchertest::WaitFor([&] { return m_Dispatcher->GetStepState() == DataDispatcher::kSent; }));
    // Measures real time, as the injected clock stands still here. The lower bound shows that Stop
    // gives the request its grace period, and the wide upper bound only rules out an endless wait.
    const auto begin = std::chrono::steady_clock::now();
    m_Producer->Shutdown();
    m_Dispatcher->Stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ((uint32_t)DataDispatcher::kFinished, m_Dispatcher->GetStepState());
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 8.0);
    EXPECT_EQ(1u, EventContainer::ListArchive(m_Archive).size()) << "an aborted batch stays for the next run";
}

// Simulates a process that ends without a shutdown by dropping the pipeline objects after their
// archive writes, then starts a second pipeline on the same archive. The old events must arrive
// first and in order, followed by the new one.
TEST_F(DispatcherLoopbackTest, TheNextRunPostsWhatAKilledRunArchived)
{
    // The first run archives every event at once and never gets to send or shut down.
    StartPipeline(false);
    // The first close ends a container holding events 1 and 2, and the second close ends one
    // holding event 3 alone, which gives the two folders expected below.
    Queue("{\"run1\":1}", DispatchEventData::kArchiveNow);
    Queue("{\"run1\":2}", DispatchEventData::kCloseContainer);
    Queue("{\"run1\":3}", DispatchEventData::kCloseContainer);
    // Lets the queued archive writes finish before the scheduler stops, so the folders are
    // complete when the objects go away.
    ASSERT_TRUE(dispatchertest::Drain(*m_Scheduler));
    m_Scheduler->Stop();
    m_Dispatcher.reset();
    m_Producer.reset();
    m_Scheduler.reset();
    dynamic_array<core::string> left = EventContainer::ListArchive(m_Archive);
    ASSERT_EQ(2u, left.size());

    // With one event per body, the three old events arrive as three posts whose order can be
    // checked one by one.
    m_Config.maxNumInGroup = 1;
    StartPipeline();
    ASSERT_TRUE(WaitForPosts(3));
    Queue("{\"run2\":1}");
    ASSERT_TRUE(WaitForPosts(4));
    std::vector<LoopbackHttpRequest> seen = Requests();
    EXPECT_NE(std::string::npos, seen[0].body.find("{\"run1\":1}"));
    EXPECT_NE(std::string::npos, seen[1].body.find("{\"run1\":2}"));
    EXPECT_NE(std::string::npos, seen[2].body.find("{\"run1\":3}"));
    EXPECT_NE(std::string::npos, seen[3].body.find("{\"run2\":1}"));
    EXPECT_TRUE(EventContainer::ListArchive(m_Archive).empty());
    // Counts only the two folders found at the start; the container of the second run was created
    // live and is not included.
    EXPECT_EQ(2u, m_Dispatcher->GetStats().found_past_containers);
}
} // namespace
