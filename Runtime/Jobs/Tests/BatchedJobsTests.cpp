/*
 * Exercises the job helpers through their public calls: splitting loops into ranges, batching and
 * combining fences, starting and stopping the job system, background jobs with main-thread
 * callbacks, block ranges, command queues and thread-local swaps. Tests that need workers create
 * the global queue or the whole job system themselves, and the shared fixture removes a global
 * queue that is still there at the end. Jobs get pointers to locals of the test, so each such test
 * finishes its jobs or shuts their queue down before those locals go out of scope.
 */
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <gtest/gtest.h>

namespace
{
class JobRangesTest : public ::testing::Test
{
protected:
    // Also cleans up after a failed ASSERT, which leaves the test body before its own
    // DestroyGlobal.
    void TearDown() override
    {
        if (JobQueueExists())
            JobQueue::DestroyGlobal();
    }
};

TEST_F(JobRangesTest, SplitsLoopsIntoRanges)
{
    struct Case
    {
        int workers;
        size_t length;
        size_t minIndicesPerJob;
        // Expected start and count of each range. The entry for 20 workers holds 16 zero pairs and
        // serves only for its size.
        std::vector<std::pair<size_t, size_t>> ranges;
    };
    const Case cases[] = {
        {3, 10, 1, {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}}},
        {1, 10, 1, {{0, 3}, {3, 3}, {6, 3}, {9, 1}}},
        {3, 0, 1, {}},
        {3, 10, 0, {}},
        {20, 1000, 1, std::vector<std::pair<size_t, size_t>>(16)},
        {3, 10, 4, {{0, 4}, {4, 4}, {8, 2}}},
    };
    for (const Case& c : cases)
    {
        JobQueue::CreateGlobal("Job", "Worker", c.workers);
        JobRange ranges[kMaxJobRanges];
        int n = ConfigureJobRanges(ranges, c.length, c.minIndicesPerJob);
        ASSERT_EQ((int)c.ranges.size(), n) << c.workers << " " << c.length;
        // Each range must start where the ones before it ended: lengths 3, 3, 3 and 1 put the
        // starts at 0, 3, 6 and 9. This catches gaps and overlaps even where the exact pairs are
        // not compared.
        size_t covered = 0;
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ((size_t)n, ranges[i].totalJobCount);
            EXPECT_EQ(covered, ranges[i].startIndex);
            if (c.workers != 20)
            {
                EXPECT_EQ(c.ranges[i], std::make_pair(ranges[i].startIndex, ranges[i].count));
            }
            covered += ranges[i].count;
        }
        // A minimum of 0 yields no ranges, so nothing is covered although the length is 10.
        EXPECT_EQ(n > 0 ? c.length : 0, covered);
        JobQueue::DestroyGlobal();
    }
    // Without a queue there are no workers: one job.
    EXPECT_EQ(1, CalculateJobCount(100, 1));
    JobQueue::CreateGlobal("Job", "Worker", 3);
    EXPECT_EQ(3, CalculateJobCountCappedByWorkers(100, 1));
    // A minimum of 0 still counts as one job here, while ConfigureJobRanges returns no ranges for
    // it.
    EXPECT_EQ(1, CalculateJobCountCappedByWorkers(100, 0));
}

TEST(JobRanges, PackingMovesResultsFromTheEndIntoTheGaps)
{
    // Ranges 0 and 2 hold 3 and 2 results, five in all, so the packed results must fill indices 0
    // to 4. Indices 3 and 4 are gaps, filled from the end: 90 moves first, then 80.
    JobRange ranges[3] = {{0, 3, 3}, {4, 0, 3}, {8, 2, 3}};
    int results[12] = {10, 11, 12, -1, -1, -1, -1, -1, 80, 90, -1, -1};
    EXPECT_EQ(5u, CombineJobResults(results, ranges, 3));
    EXPECT_EQ(90, results[3]);
    EXPECT_EQ(80, results[4]);
    EXPECT_EQ(-1, PopLastResult(ranges, 1, 0)); // no range above range 0
    JobRange empty[2] = {{0, 0, 2}, {4, 0, 2}};
    EXPECT_EQ(0u, GetCombinedResultCount(empty, 2));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own with the same
// teardown.
class JobBatchTest : public JobRangesTest
{
};

void CountRun(void* userData)
{
    // The increment is atomic because jobs sharing this counter may run on different threads.
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

TEST_F(JobBatchTest, LimitKicksAutomaticallyAndEqualFencesCombineWithoutAGroup)
{
    JobQueue::CreateGlobal("Job", "Worker", 1);
    std::atomic<int> counter{0};
    // The limit is 2: the first group stays pending, and the second brings the count to 2 and
    // kicks both.
    JobKickBatch batch(0, 2);
    JobFence a, b;
    batch.ScheduleJobDepends(a, CountRun, &counter, JobFence());
    EXPECT_EQ(1, batch.GetPendingJobCount());
    batch.ScheduleJobDepends(b, CountRun, &counter, a);
    EXPECT_EQ(0, batch.GetPendingJobCount()); // the second group reached the limit and kicked
    // Equal fences come back as the fence itself, and a count of 0 gives an empty fence.
    JobFence same[] = {b, b};
    JobFence combined = batch.CombineFences(same, 2, kMemTempJobAlloc);
    EXPECT_TRUE(combined == b);
    EXPECT_TRUE(batch.CombineFences(same, 0, kMemTempJobAlloc).IsEmpty());
    // The fences differ, so the merged one has to stand for both; completing it is what allows the
    // counter to be read as 2.
    JobFence both[] = {a, b};
    JobFence merged = batch.CombineFences(both, 2, kMemTempJobAlloc);
    CompleteFence(merged);
    EXPECT_EQ(2, counter.load());
    EXPECT_TRUE(IsFenceDone(a));
}

TEST_F(JobBatchTest, JobSystemStartsAndStopsInOrder)
{
    // Three processors give two job threads. The override is set back to 0 right after creation so
    // that it does not carry over into later tests.
    SetJobQueueProcessorCountOverride(3);
    CreateJobSystem();
    SetJobQueueProcessorCountOverride(0);
    ASSERT_NE(nullptr, GetGlobalJobKickBatch());
    EXPECT_EQ(2, GetJobQueueThreadCount());
    ASSERT_NE(nullptr, GetBackgroundJobQueue());
    EXPECT_EQ(16, GetBackgroundJobQueue()->GetQueue().GetWorkerCount());
    // Workers are numbered from 0, so the last of the 16 is Worker 15.
    EXPECT_EQ("Background Job.Worker 15",
              std::string(GetBackgroundJobQueue()->GetQueue().GetWorkerThread(15)->GetName().c_str()));
    EXPECT_EQ(Thread::kLowestPriority, GetBackgroundJobQueue()->GetQueue().GetWorkerThread(0)->GetPriority());

    std::atomic<int> counter{0};
    JobFence fence;
    GetGlobalJobKickBatch()->ScheduleJobDepends(fence, CountRun, &counter, JobFence());
    // The job was only scheduled into the global batch, never kicked by the test. Stopping comes
    // before destroying, and both happen while counter still exists.
    StopJobSystemWorkers(); // kicks the global batch first
    DestroyJobSystem();
    EXPECT_FALSE(JobQueueExists());
    EXPECT_EQ(nullptr, GetBackgroundJobQueue());
}

// The worker fills computed and the main-thread callback copies it to result, so the test can tell
// a finished job from a delivered result.
struct BackgroundWork
{
    int input = 20;
    int computed = 0;
    int result = 0;
    bool onWorker = false;
    bool deliveredOnMain = false;
    std::atomic<bool> queued{false};
};

void ComputeInBackground(void* userData)
{
    BackgroundWork* work = static_cast<BackgroundWork*>(userData);
    work->onWorker = !Thread::CurrentThreadIsMainThread();
    // 20 * 2 + 2 gives the 42 that the test expects once the callback has run.
    work->computed = work->input * 2 + 2;
    GetBackgroundJobQueue()->ScheduleMainThreadJob(
        [](void* data)
        {
            BackgroundWork* w = static_cast<BackgroundWork*>(data);
            w->deliveredOnMain = Thread::CurrentThreadIsMainThread();
            w->result = w->computed;
        },
        work);
    // Set after the callback has been scheduled, so true means that the callback is already
    // waiting for the main thread.
    work->queued = true;
}

TEST_F(JobBatchTest, BackgroundJobResultReturnsToTheMainThread)
{
    JobQueue::CreateGlobal("Job", "Worker", 1);
    CreateBackgroundJobQueue();
    BackgroundWork work;
    JobFence fence = GetBackgroundJobQueue()->ScheduleJob(ComputeInBackground, &work);
    // Not waited for with help: the main thread would run the job itself.
    while (!GetBackgroundJobQueue()->IsFenceDone(fence))
        Thread::Sleep(0.001);
    // A finished fence means the job function has returned, so its callback must be queued by now.
    EXPECT_TRUE(work.queued.load());
    EXPECT_EQ(0, work.result); // not before the main thread runs its callbacks
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(42, work.result);
    EXPECT_TRUE(work.onWorker);
    EXPECT_TRUE(work.deliveredOnMain);

    // Callbacks never run are dropped with the queue.
    GetBackgroundJobQueue()->ScheduleMainThreadJob([](void* data) { *static_cast<int*>(data) = 1; }, &work.input);
    DestroyBackgroundJobQueue();
    // The dropped callback would have changed this from 20 to 1.
    EXPECT_EQ(20, work.input);
}
} // namespace

#include "Runtime/Jobs/AtomicCommandQueue.h"
#include "Runtime/Jobs/BlockRangeAllocator.h"

namespace
{
// With blocks of 10, the requests for 4, 15 and 1 become ranges of 4, 6, 9 and 1: two in each
// block. The returned pairs give the index of a request's first range and how many ranges it has.
TEST(BlockRangeAllocator, RequestsContinueInTheNextBlock)
{
    BlockRangeAllocator allocator(10, 7);
    dynamic_array<BlockRange> ranges;
    dynamic_array<uint32_t> owners;
    auto first = allocator.Allocate(4, ranges, owners);
    auto second = allocator.Allocate(15, ranges, owners); // 6 fill block 0, 9 open block 1
    auto third = allocator.Allocate(1, ranges, owners);
    EXPECT_EQ(std::make_pair(0u, 1u), first);
    EXPECT_EQ(std::make_pair(1u, 2u), second);
    EXPECT_EQ(std::make_pair(3u, 1u), third);
    ASSERT_EQ(4u, ranges.size());
    // Offsets count from the start of the request, not of the block: the 15 items split into 0 to
    // 5 and 6 to 14.
    EXPECT_EQ(0u, ranges[1].offset);
    EXPECT_EQ(6u, ranges[1].count);
    EXPECT_EQ(6u, ranges[2].offset);
    EXPECT_EQ(9u, ranges[2].count);
    ASSERT_EQ(2u, allocator.GetBlocks().size());
    EXPECT_EQ(2u, allocator.GetBlocks()[0].rangeCount);
    EXPECT_EQ(2u, allocator.GetBlocks()[1].firstRange);
    EXPECT_EQ(2u, allocator.GetBlocks()[1].rangeCount);
    // The owner recorded for a range is the second constructor argument, 7.
    EXPECT_EQ(7u, owners[3]);
    EXPECT_EQ(3u, allocator.GetRequestCount());
}

// The first argument comes from ExecuteAll and the second from Enqueue; the pointer value itself
// carries the number.
void AppendCommand(void* argument, void* userData)
{
    static_cast<std::vector<intptr_t>*>(argument)->push_back((intptr_t)userData);
}

TEST(AtomicCommandQueue, RunsCommandsInOrderAndReusesNodes)
{
    AtomicCommandQueue commands(kMemThread);
    std::vector<intptr_t> seen;
    for (intptr_t i = 1; i <= 3; ++i)
        commands.Enqueue(AppendCommand, (void*)i);
    commands.ExecuteAll(&seen);
    commands.Enqueue(AppendCommand, (void*)4);
    // Only command 4 may run now; if the first three had stayed queued, they would show up in seen
    // twice.
    commands.ExecuteAll(&seen);
    EXPECT_EQ((std::vector<intptr_t>{1, 2, 3, 4}), seen);
    commands.Enqueue(AppendCommand, (void*)5); // freed unrun with the queue
}

ThreadSpecificValue<int> t_Slot;

TEST(ScopedThreadLocalSwap, RestoresThePreviousValue)
{
    t_Slot = 3;
    {
        // The swap lasts as long as this object: 9 replaces 3 inside the block, and leaving the
        // block brings 3 back.
        ScopedThreadLocalSwap<int> swap(t_Slot, 9);
        EXPECT_EQ(9, t_Slot.Get());
    }
    EXPECT_EQ(3, t_Slot.Get());
}
} // namespace
