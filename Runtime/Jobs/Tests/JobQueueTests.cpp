#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <sched.h>
#include <set>
#include <string>
#include <thread>
#include <time.h>
#include <utility>
#include <vector>

namespace
{
// The global queue with the given worker count for one test; -1 takes the processor count - 1.
class JobQueueTest : public ::testing::Test
{
protected:
    void StartQueue(int workers) { JobQueue::CreateGlobal("Job", "Worker", workers); }
    void TearDown() override
    {
        if (JobQueueExists())
            JobQueue::DestroyGlobal();
    }
};

void Increment(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

struct ForEachRecord
{
    std::atomic<int> iterations{0};
    std::atomic<int> completions{0};
    int iterationsSeenByCompletion = -1;
    std::vector<std::atomic<int>> perIndex;
    explicit ForEachRecord(int n) : perIndex(n) {}
};

void CountIteration(void* userData, unsigned index)
{
    ForEachRecord* record = static_cast<ForEachRecord*>(userData);
    record->perIndex[index].fetch_add(1);
    record->iterations.fetch_add(1);
}

void CountCompletion(void* userData)
{
    ForEachRecord* record = static_cast<ForEachRecord*>(userData);
    record->iterationsSeenByCompletion = record->iterations.load();
    record->completions.fetch_add(1);
}

std::set<std::string> ThreadNamesOfThisProcess()
{
    std::set<std::string> names;
    if (DIR* dir = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(dir))
        {
            std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
            if (FILE* f = fopen(path.c_str(), "r"))
            {
                char name[64] = {};
                if (fgets(name, sizeof(name), f))
                    names.insert(std::string(name).substr(0, std::string(name).find('\n')));
                fclose(f);
            }
        }
        closedir(dir);
    }
    return names;
}

TEST_F(JobQueueTest, WorkerCountIsClampedAndWorkersCarryTheirNames)
{
    JobQueue::CreateGlobal("Job", "Worker", 500);
    EXPECT_EQ(128, GetJobQueueThreadCount());
    JobQueue::DestroyGlobal();

    StartQueue(0);
    EXPECT_EQ(1, GetJobQueueThreadCount());
    JobQueue::DestroyGlobal();

    SetJobQueueProcessorCountOverride(4);
    StartQueue(-1);
    SetJobQueueProcessorCountOverride(0);
    ASSERT_EQ(3, GetJobQueueThreadCount());
    EXPECT_EQ("Job.Worker 2", std::string(GetJobQueue()->GetWorkerThread(2)->GetName().c_str()));

    // What `ps -L` shows: the names the system holds for this process's threads, set by each thread as it
    // starts.
    std::set<std::string> names;
    for (int attempt = 0; attempt < 200 && !(names.count("Job.Worker 0") && names.count("Job.Worker 2")); ++attempt)
    {
        Thread::Sleep(0.01);
        names = ThreadNamesOfThisProcess();
    }
    EXPECT_TRUE(names.count("Job.Worker 0"));
    EXPECT_TRUE(names.count("Job.Worker 2"));
}

TEST_F(JobQueueTest, TheProcessorCountIsTheCoresTheProcessMayRunOn)
{
    cpu_set_t before;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof before, &before));
    if (CPU_COUNT(&before) < 2)
        GTEST_SKIP() << "one processor only";
    // This thread limited to two of its processors, as `taskset` would start the process.
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &before))
        {
            CPU_SET(cpu, &two);
            ++taken;
        }
    ASSERT_EQ(0, sched_setaffinity(0, sizeof two, &two));
    const int limited = GetJobQueueProcessorCount();
    ASSERT_EQ(0, sched_setaffinity(0, sizeof before, &before));
    EXPECT_EQ(2, limited);
    EXPECT_EQ(CPU_COUNT(&before), GetJobQueueProcessorCount());
}

TEST_F(JobQueueTest, ZeroJobGroupGivesEmptyFenceAndEmptyFencesAreDone)
{
    StartQueue(1);
    ForEachRecord record(1);
    JobFence fence = GetJobQueue()->ScheduleJobForEach(CountIteration, &record, 0, CountCompletion, JobFence(), 0);
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_TRUE(IsFenceDone(fence));
    CompleteFence(fence);
    EXPECT_EQ(0, record.completions.load());
}

TEST_F(JobQueueTest, ForEachRunsEveryIndexOnceThenTheCompletionOnce)
{
    StartQueue(1);
    for (int kick : {kJobQueueKickToWorkers, kJobQueueKickNow})
    {
        ForEachRecord record(100);
        JobFence fence;
        ScheduleJobForEach(fence, CountIteration, &record, 100, CountCompletion, kick);
        CompleteFence(fence);
        EXPECT_TRUE(fence.IsEmpty());
        EXPECT_EQ(1, record.completions.load());
        EXPECT_EQ(100, record.iterationsSeenByCompletion);
        for (auto& count : record.perIndex)
            EXPECT_EQ(1, count.load());
    }
}

TEST_F(JobQueueTest, FenceOfRecycledGroupStaysDone)
{
    StartQueue(1);
    std::atomic<int> counter{0};
    JobFence first = ScheduleJobAndGetFence(Increment, &counter);
    JobFence copy = first;
    CompleteFence(first);
    ASSERT_TRUE(IsFenceDone(copy));
    // The pooled group is reused by the next schedule, with a newer tag.
    JobFence second = ScheduleJobAndGetFence(Increment, &counter);
    EXPECT_TRUE(IsFenceDone(copy));
    WaitForFence(copy);
    CompleteFence(second);
    EXPECT_EQ(2, counter.load());
}

struct OrderRecord
{
    std::atomic<int> step{0};
    int firstAt = -1;
    int secondAt = -1;
};
void RunFirst(void* userData)
{
    OrderRecord* r = static_cast<OrderRecord*>(userData);
    Thread::Sleep(0.002);
    r->firstAt = r->step.fetch_add(1);
}
void RunSecond(void* userData)
{
    OrderRecord* r = static_cast<OrderRecord*>(userData);
    r->secondAt = r->step.fetch_add(1);
}

TEST_F(JobQueueTest, DependencyNotYetKickedIsStartedByTheWaiterAndRunsFirst)
{
    StartQueue(1);
    OrderRecord record;
    JobKickBatch batch(0, JobKickBatch::kNeverKick);
    JobFence first;
    batch.ScheduleJobDepends(first, RunFirst, &record, JobFence());
    // The dependent is kicked now, while its dependency still waits in the unkicked batch.
    JobFence second = GetJobQueue()->ScheduleJob(RunSecond, &record, first, kJobQueueKickNow);
    CompleteFence(second);
    EXPECT_EQ(0, record.firstAt);
    EXPECT_EQ(1, record.secondAt);
    EXPECT_TRUE(IsFenceDone(first));
    batch.Kick(); // the worker finds the group started and drops the batch's reference
    CompleteFence(first);
}

TEST_F(JobQueueTest, CompleteFencesWithRepeatsAndEmptiesWaitsForAll)
{
    StartQueue(2);
    std::atomic<int> counter{0};
    JobFence a = ScheduleJobAndGetFence(Increment, &counter);
    JobFence b = ScheduleJobAndGetFence(Increment, &counter);
    JobFence fences[] = {a, JobFence(), a, b, b};
    CompleteFences(fences, 5);
    EXPECT_EQ(2, counter.load());
    EXPECT_TRUE(IsFenceDone(a));
    EXPECT_TRUE(IsFenceDone(b));
    CompleteFences(fences, 0);
}

TEST_F(JobQueueTest, ManualCompletionRefusesDoneAndNonManualFences)
{
    StartQueue(1);
    std::atomic<int> counter{0};
    JobFence running = GetJobQueue()->ScheduleJob(Increment, &counter, JobFence(), kJobQueueKickToWorkers);
    JobFence done = running;
    CompleteFence(running);

    LogCapture capture;
    EXPECT_FALSE(CompleteManualJobFence(done));
    EXPECT_EQ(1, capture.Count("was called on a fence that has already completed"));
    EXPECT_FALSE(done.IsEmpty());

    JobKickBatch batch(0, JobKickBatch::kNeverKick);
    JobFence pending;
    batch.ScheduleJobDepends(pending, Increment, &counter, JobFence());
    EXPECT_FALSE(CompleteManualJobFence(pending));
    EXPECT_EQ(1, capture.Count("was called on a non-manual JobFence"));
    batch.Kick();
    CompleteFence(pending);
    EXPECT_EQ(2, counter.load());
}

struct Blocker
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
};
void BlockWorker(void* userData)
{
    Blocker* blocker = static_cast<Blocker*>(userData);
    blocker->started = true;
    while (!blocker->release)
        Thread::YieldThread();
}
void CountOnMainThread(void* userData, unsigned)
{
    if (Thread::CurrentThreadIsMainThread())
        static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

TEST_F(JobQueueTest, WaitingMainThreadRunsTheGroupWhileTheOnlyWorkerIsBusy)
{
    StartQueue(1);
    Blocker blocker;
    JobFence blocked = ScheduleJobAndGetFence(BlockWorker, &blocker);
    while (!blocker.started)
        Thread::YieldThread();
    std::atomic<int> onMain{0};
    JobFence fence;
    ScheduleJobForEach(fence, CountOnMainThread, &onMain, 10);
    CompleteFence(fence);
    EXPECT_EQ(10, onMain.load());
    blocker.release = true;
    CompleteFence(blocked);
}

// A thread that schedules and completes jobs in a row runs each group itself: the group's queue node must not
// outlive that, or the queue keeps every such group from its pool while no worker is free to drop it (the
// queue and the pools grew by a group and a job for every job, without end).
TEST_F(JobQueueTest, GroupsTheWaiterRanItselfGoBackForReuseWhileTheWorkerIsBusy)
{
    StartQueue(1);
    Blocker blocker;
    JobFence blocked = ScheduleJobAndGetFence(BlockWorker, &blocker);
    while (!blocker.started)
        Thread::YieldThread();
    std::atomic<int> counter{0};
    std::set<uintptr_t> groups;
    for (int i = 0; i < 1000; ++i)
    {
        JobFence fence = ScheduleJobAndGetFence(Increment, &counter);
        groups.insert(reinterpret_cast<uintptr_t>(fence.group));
        CompleteFence(fence);
    }
    EXPECT_EQ(1000, counter.load());
    EXPECT_LE(groups.size(), 4u);
    blocker.release = true;
    CompleteFence(blocked);
}

// Notes, in order, which job ran on which thread.
struct RunLog
{
    std::mutex mutex;
    std::vector<std::pair<int, bool>> runs;
};
struct LoggedJob
{
    RunLog* log;
    int id;
};
void LogRun(void* userData)
{
    const LoggedJob* job = static_cast<const LoggedJob*>(userData);
    std::lock_guard<std::mutex> lock(job->log->mutex);
    job->log->runs.emplace_back(job->id, Thread::CurrentThreadIsMainThread());
}

// A batch job with a home key goes to the thread that last ran one of that key. A thread that waits for a job
// queued for another thread first runs the jobs of its own queue (their data is in its caches), then takes the
// one it waits for; the taken job's queue node goes back for reuse, not left behind in the other queue.
TEST_F(JobQueueTest, AWaiterRunsItsOwnHomeJobsBeforeOneQueuedForAnotherThread)
{
    StartQueue(1);
    static const int keys[2] = {};
    const int& workerKey = keys[0];
    const int& mainKey = keys[1];
    RunLog log;
    LoggedJob workerJob{&log, 1}, mainJob{&log, 2};
    // The worker runs the first job of its key (nobody waits for it), the main thread the first of its own
    // (the worker is blocked).
    {
        JobKickBatch batch;
        JobFence fence;
        batch.ScheduleJobDepends(fence, LogRun, &workerJob, JobFence(), &workerKey);
        batch.Kick();
        while (!IsFenceDone(fence))
            Thread::YieldThread();
    }
    Blocker blocker;
    JobFence blocked = ScheduleJobAndGetFence(BlockWorker, &blocker);
    while (!blocker.started)
        Thread::YieldThread();
    {
        JobKickBatch batch;
        JobFence fence;
        batch.ScheduleJobDepends(fence, LogRun, &mainJob, JobFence(), &mainKey);
        batch.Kick();
        CompleteFence(fence);
    }
    ASSERT_EQ(2u, log.runs.size());
    EXPECT_FALSE(log.runs[0].second);
    EXPECT_TRUE(log.runs[1].second);
    log.runs.clear();

    // The worker is busy: waiting for its job, the main thread runs its own first, then the worker's, which is
    // the main thread's from then on.
    std::set<uintptr_t> groups;
    for (int round = 0; round < 200; ++round)
    {
        JobKickBatch batch;
        JobFence toWorker, toMain;
        batch.ScheduleJobDepends(toWorker, LogRun, &workerJob, JobFence(), &workerKey);
        batch.ScheduleJobDepends(toMain, LogRun, &mainJob, JobFence(), &mainKey);
        groups.insert(reinterpret_cast<uintptr_t>(toWorker.group));
        batch.Kick();
        CompleteFence(toWorker);
        CompleteFence(toMain);
    }
    blocker.release = true;
    CompleteFence(blocked);
    ASSERT_EQ(400u, log.runs.size());
    EXPECT_EQ(2, log.runs[0].first);
    EXPECT_EQ(1, log.runs[1].first);
    for (int round = 0; round < 200; ++round)
    {
        EXPECT_EQ(3, log.runs[size_t(2 * round)].first + log.runs[size_t(2 * round + 1)].first) << "round " << round;
        EXPECT_TRUE(log.runs[size_t(2 * round)].second && log.runs[size_t(2 * round + 1)].second);
    }
    EXPECT_LE(groups.size(), 8u);
}

struct HomedJob
{
    std::atomic<int>* runs;
};
void CountHomedRun(void* userData)
{
    static_cast<HomedJob*>(userData)->runs->fetch_add(1, std::memory_order_relaxed);
}

// Jobs with homes, some of them waiting for others, from rounds that end in waits for each in turn and rounds
// nobody waits for, on every worker count: each runs exactly once, whichever thread's queue holds it.
TEST_F(JobQueueTest, BatchJobsWithHomesRunExactlyOnceWhoeverTakesThem)
{
    for (int workers : {1, 3, -1})
    {
        JobQueue::RestartGlobal(workers);
        const int kKeys = 48, kRounds = 300;
        std::vector<std::atomic<int>> runs(kKeys);
        std::vector<HomedJob> jobs(kKeys);
        std::vector<int> keys(kKeys);
        for (int k = 0; k < kKeys; ++k)
            jobs[size_t(k)] = HomedJob{&runs[size_t(k)]};
        std::vector<JobFence> fences(kKeys);
        for (int round = 0; round < kRounds; ++round)
        {
            JobKickBatch batch(0, 16);
            for (int k = 0; k < kKeys; ++k)
                batch.ScheduleJobDepends(fences[size_t(k)], CountHomedRun, &jobs[size_t(k)],
                                         k % 5 == 4 ? fences[size_t(k - 1)] : JobFence(), &keys[size_t(k)]);
            batch.Kick();
            if (round % 3 == 0)
                continue;
            for (int k = round % 2 == 0 ? 0 : kKeys - 1; k >= 0 && k < kKeys; k += round % 2 == 0 ? 1 : -1)
                CompleteFence(fences[size_t(k)]);
        }
        CompleteFences(fences.data(), unsigned(kKeys));
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(kRounds, runs[size_t(k)].load()) << "key " << k << " at " << workers << " workers";
    }
}

// Waits, ten seconds at most, for a fence that the workers complete, without running its jobs here.
void WaitForTheWorkers(const JobFence& fence)
{
    const auto start = std::chrono::steady_clock::now();
    while (!IsFenceDone(fence) && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        Thread::YieldThread();
}

// A job under a home key runs in the group its key's last job ran in once that one is done, so that the
// scheduling thread refills its own lines: the earlier fences of the group stay done. While the key's last job
// is still queued, the next one takes another group; each runs once, and the key keeps the newer group.
TEST_F(JobQueueTest, AKeyedBatchJobReusesItsKeysGroupOnlyOnceThatIsDone)
{
    StartQueue(1);
    static const int key = 0;
    std::atomic<int> runs{0};
    const auto scheduleOne = [&]()
    {
        JobFence fence;
        JobKickBatch batch;
        batch.ScheduleJobDepends(fence, Increment, &runs, JobFence(), &key);
        batch.Kick();
        return fence;
    };
    const JobFence first = scheduleOne();
    WaitForTheWorkers(first);
    const JobFence second = scheduleOne();
    EXPECT_EQ(first.group, second.group);
    EXPECT_NE(first.version, second.version);
    EXPECT_TRUE(IsFenceDone(first));
    WaitForTheWorkers(second);
    EXPECT_EQ(2, runs.load());

    // The only worker is held: the key's next job stays queued while another one is scheduled.
    Blocker blocker;
    JobFence blocked = ScheduleJobAndGetFence(BlockWorker, &blocker);
    while (!blocker.started)
        Thread::YieldThread();
    const JobFence queued = scheduleOne();
    const JobFence next = scheduleOne();
    EXPECT_NE(queued.group, next.group);
    EXPECT_FALSE(IsFenceDone(queued));
    blocker.release = true;
    CompleteFence(blocked);
    WaitForTheWorkers(queued);
    WaitForTheWorkers(next);
    EXPECT_EQ(4, runs.load());
    const JobFence last = scheduleOne();
    EXPECT_EQ(next.group, last.group);
    WaitForTheWorkers(last);
    EXPECT_EQ(5, runs.load());
}

// Notes its thread, waits (two seconds at most) until the other job of its round has started too, and runs
// about 0.4 ms in all: two such jobs run side by side, never one after the other on one thread.
struct PairedJob
{
    std::atomic<int>* started;
    std::thread::id ranOn;
};
void RunPaired(void* userData)
{
    PairedJob* job = static_cast<PairedJob*>(userData);
    job->ranOn = std::this_thread::get_id();
    job->started->fetch_add(1);
    const auto start = std::chrono::steady_clock::now();
    while (job->started->load() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
        Thread::YieldProcessor();
    while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(400))
        Thread::YieldProcessor();
}

// Notes its thread and runs a few microseconds.
struct ShortHomedJob
{
    std::thread::id ranOn;
};
void RunShortHomed(void* userData)
{
    static_cast<ShortHomedJob*>(userData)->ranOn = std::this_thread::get_id();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(2))
        Thread::YieldProcessor();
}

// The threads that ran the jobs of one round.
template <class Job, size_t N> std::set<std::thread::id> ThreadsThatRan(const Job (&jobs)[N])
{
    std::set<std::thread::id> threads;
    for (const Job& job : jobs)
        threads.insert(job.ranOn);
    return threads;
}

// Kicks the jobs of one round with their keys once every worker sleeps, and waits for them without running
// any on this thread.
template <class Job> void KickHomedRound(Job* jobs, const int* keys, int count, void (*function)(void*))
{
    // A worker of the last round goes to sleep within microseconds, unless a loaded machine holds it up.
    Thread::Sleep(0.02);
    std::vector<JobFence> fences(static_cast<size_t>(count));
    JobKickBatch batch;
    for (int k = 0; k < count; ++k)
        batch.ScheduleJobDepends(fences[size_t(k)], function, &jobs[k], JobFence(), &keys[k]);
    batch.Kick();
    for (JobFence& fence : fences)
    {
        while (!IsFenceDone(fence))
            Thread::YieldThread();
        CompleteFence(fence);
    }
}

// A kick of jobs with homes wakes the sleeping workers that hold them, by name: each runs its own job again,
// and none of the other two workers wakes to take one of them (with one wake for all, a worker that held none
// woke and took one from its home).
TEST_F(JobQueueTest, AKickWakesTheWorkersThatHoldItsJobsByName)
{
    StartQueue(4);
    static const int keys[2] = {};
    std::thread::id last[2];
    int moved = 0;
    for (int round = 0; round < 30; ++round)
    {
        std::atomic<int> started{0};
        PairedJob jobs[2] = {{&started, {}}, {&started, {}}};
        KickHomedRound(jobs, keys, 2, RunPaired);
        ASSERT_NE(jobs[0].ranOn, jobs[1].ranOn) << "round " << round;
        // The first round has no homes yet; the second runs at the homes it made.
        for (int k = 0; k < 2; ++k)
        {
            if (round >= 2 && jobs[k].ranOn != last[k])
                ++moved;
            last[k] = jobs[k].ranOn;
        }
    }
    EXPECT_EQ(0, moved);
}

// Jobs with homes whose run times are short in all keep to the workers they are worth: eight jobs of a few
// microseconds on four workers go to one worker from their third kick on (the first has no homes, the second
// times them at home) and stay there, where the kick's one wake woke a worker for each.
TEST_F(JobQueueTest, ShortJobsWithHomesKeepToTheWorkersTheyAreWorth)
{
    StartQueue(4);
    static const int keys[8] = {};
    std::thread::id last;
    for (int round = 0; round < 20; ++round)
    {
        ShortHomedJob jobs[8];
        KickHomedRound(jobs, keys, 8, RunShortHomed);
        if (round < 2)
            continue;
        const std::set<std::thread::id> threads = ThreadsThatRan(jobs);
        EXPECT_EQ(1u, threads.size()) << "round " << round;
        if (round > 2)
        {
            EXPECT_EQ(last, *threads.begin()) << "round " << round;
        }
        last = *threads.begin();
    }
}

// The home workers a keyed kick is given for its estimated work: one per 150 microseconds, at least one, a
// count that stays while the work stays near it; a kicking thread that works on before it waits leaves its
// share to one worker more, within the worker count, and keeps the same steadiness.
TEST_F(JobQueueTest, AKickWhoseThreadWorksOnFirstIsGivenOneHomeWorkerMore)
{
    StartQueue(4);
    struct Case
    {
        uint64_t microseconds;
        int last;
        bool callerWorksOn;
        int expected;
    };
    const Case cases[] = {
        {20, 1, false, 1}, {20, 1, true, 2},   {120, 1, false, 1},  {120, 1, true, 2},
        {120, 2, true, 2}, {170, 2, false, 1}, {170, 2, true, 2},   {320, 1, false, 1},
        {320, 2, true, 2}, {320, 3, false, 2}, {320, 3, true, 3},   {500, 4, false, 3},
        {500, 4, true, 4}, {600, 4, true, 4},  {1000, 1, false, 4}, {1000, 1, true, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetJobQueue()->HomeWorkersWorth(c.microseconds * 1000, c.last, c.callerWorksOn))
            << c.microseconds << " us after " << c.last << (c.callerWorksOn ? ", the caller working on" : "");

    JobQueue::RestartGlobal(1);
    EXPECT_EQ(1, GetJobQueue()->HomeWorkersWorth(120000, 1, true));
    EXPECT_EQ(1, GetJobQueue()->HomeWorkersWorth(900000, 1, true));
}

// Waits for its release for at most about ten seconds, then notes that nobody released it.
struct TimedBlocker
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> timedOut{false};
};
void BlockWorkerForAWhile(void* userData)
{
    TimedBlocker* blocker = static_cast<TimedBlocker*>(userData);
    blocker->started = true;
    for (int poll = 0; poll < 100000 && !blocker->release; ++poll)
        Thread::Sleep(0.0001);
    blocker->timedOut = !blocker->release;
}
void ReleaseBlocker(void* userData)
{
    static_cast<TimedBlocker*>(userData)->release = true;
}

// Runs a few microseconds, or 3 ms when held up.
struct HeldUpHomedJob
{
    bool heldUp = false;
    std::thread::id ranOn;
};
void RunHeldUpHomed(void* userData)
{
    HeldUpHomedJob* job = static_cast<HeldUpHomedJob*>(userData);
    job->ranOn = std::this_thread::get_id();
    const auto start = std::chrono::steady_clock::now();
    const auto lasts = job->heldUp ? std::chrono::microseconds(3000) : std::chrono::microseconds(2);
    while (std::chrono::steady_clock::now() - start < lasts)
        Thread::YieldProcessor();
}

// One job held up, as a loaded machine holds one up, does not spread short jobs with homes over more workers:
// the estimate of their function jumps with it, and the kick's sum of 32 such estimates by many times that,
// but a kick's sum moves only by steps from kick to kick.
TEST_F(JobQueueTest, OneHeldUpJobDoesNotSpreadShortJobsWithHomes)
{
    static const int keys[32] = {};
    // A loaded machine may hold up more jobs than the one the test holds up, several rounds running, and then
    // rightly spread them: the test tries afresh a few times and fails only when every try spread them.
    std::string spread;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        spread.clear();
        if (JobQueueExists())
            JobQueue::DestroyGlobal();
        StartQueue(4);
        for (int round = 0; round < 12; ++round)
        {
            HeldUpHomedJob jobs[32];
            jobs[31].heldUp = round == 6;
            KickHomedRound(jobs, keys, 32, RunHeldUpHomed);
            if (round < 7)
                continue;
            const std::set<std::thread::id> threads = ThreadsThatRan(jobs);
            if (threads.size() != 1)
                spread += " round " + std::to_string(round) + ": " + std::to_string(threads.size()) + " threads;";
        }
        if (spread.empty())
            break;
    }
    EXPECT_EQ("", spread);
}

// Not every job with a home is timed, yet their estimate follows them: short jobs that keep to one worker
// spread over more once each lasts 3 ms, 24 ms a kick, worth every worker (an estimate that stopped at the
// first jobs' would keep them on one worker for good).
TEST_F(JobQueueTest, JobsWithHomesThatGrowLongSpreadOverMoreWorkers)
{
    StartQueue(4);
    static const int keys[8] = {};
    size_t mostThreads = 0;
    for (int round = 0; round < 80 && mostThreads < 2; ++round)
    {
        HeldUpHomedJob jobs[8];
        for (HeldUpHomedJob& job : jobs)
            job.heldUp = round >= 5;
        KickHomedRound(jobs, keys, 8, RunHeldUpHomed);
        const size_t threads = ThreadsThatRan(jobs).size();
        if (round >= 2 && round < 5)
        {
            EXPECT_EQ(1u, threads) << "round " << round;
        }
        if (round >= 5)
            mostThreads = std::max(mostThreads, threads);
    }
    EXPECT_GE(mostThreads, 2u);
}

// The only worker runs a job that waits for a group queued behind it: the thread waiting for that job must
// start the queued group itself, or neither would ever end.
TEST_F(JobQueueTest, WaitingThreadStartsQueuedGroupsThatTheBusyWorkerWaitsFor)
{
    StartQueue(1);
    TimedBlocker blocker;
    JobFence blocked = ScheduleJobAndGetFence(BlockWorkerForAWhile, &blocker);
    while (!blocker.started)
        Thread::YieldThread();
    JobFence release = ScheduleJobAndGetFence(ReleaseBlocker, &blocker);
    CompleteFence(blocked);
    EXPECT_FALSE(blocker.timedOut.load());
    EXPECT_TRUE(IsFenceDone(release));
    CompleteFence(release);
}

void CountIndex(void* userData, unsigned)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}
void ScheduleAndWaitInside(void* userData)
{
    JobFence inner;
    ScheduleJobForEach(inner, CountIndex, userData, 10);
    CompleteFence(inner); // a worker waiting runs the inner jobs itself
}

TEST_F(JobQueueTest, JobsThatWaitForTheirOwnJobsHelpInsteadOfBlocking)
{
    StartQueue(1);
    std::atomic<int> counter{0};
    JobFence outer[4];
    for (JobFence& fence : outer)
        fence = GetJobQueue()->ScheduleJob(ScheduleAndWaitInside, &counter, JobFence(), kJobQueueKickToWorkers);
    CompleteFences(outer, 4);
    EXPECT_EQ(40, counter.load());
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Jobs kicked to the workers and never waited for still run: a worker that stops searching just as a job
// arrives either sees it or is woken for it. The gaps between the jobs vary so that they land in that window.
TEST_F(JobQueueTest, JobsNobodyWaitsForRunOnTheWorkersWhateverTheGapBetweenThem)
{
    StartQueue(2);
    std::atomic<int> counter{0};
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round)
    {
        const int gap = int(random() % 4000);
        for (int spin = 0; spin < gap; ++spin)
            Thread::YieldProcessor();
        JobFence fence = ScheduleJobAndGetFence(Increment, &counter);
        // Polls without helping, for at most about ten seconds.
        for (int poll = 0; poll < 100000 && counter.load() != round + 1; ++poll)
            Thread::Sleep(0.0001);
        ASSERT_EQ(round + 1, counter.load()) << "the job of round " << round << " never ran";
        CompleteFence(fence);
    }
}

TEST_F(JobQueueTest, IdleWorkersSleepInsteadOfSpinning)
{
    StartQueue(4);
    std::atomic<int> counter{0};
    for (int burst = 0; burst < 20; ++burst)
    {
        JobFence fence;
        ScheduleJobForEach(fence, CountIndex, &counter, 64);
        CompleteFence(fence);
    }
    ASSERT_EQ(20 * 64, counter.load());
    Thread::Sleep(0.05);
    const double before = ProcessCpuSeconds();
    Thread::Sleep(0.3);
    // Four spinning workers would take about 1.2 s; sleeping ones take next to nothing.
    EXPECT_LT(ProcessCpuSeconds() - before, 0.06);
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct LongJob
{
    std::atomic<bool> started{false};
};
void RunLongJob(void* userData)
{
    static_cast<LongJob*>(userData)->started = true;
    Thread::Sleep(0.3);
}

// A main thread that waits for a job on a worker spins only briefly before it sleeps: a wait of 0.3 s costs it
// next to nothing.
TEST_F(JobQueueTest, AWaitingMainThreadSleepsAfterAShortSpin)
{
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    StartQueue(2);
    LongJob job;
    JobFence fence = GetJobQueue()->ScheduleJob(RunLongJob, &job, JobFence(), kJobQueueKickToWorkers);
    while (!job.started)
        Thread::YieldThread();
    const double before = ThreadCpuSeconds();
    CompleteFence(fence);
    // A waiter that never stopped spinning would take about 0.3 s.
    EXPECT_LT(ThreadCpuSeconds() - before, 0.05);
}

TEST_F(JobQueueTest, RestartWithOtherWorkersKeepsOldFencesDoneAndRunsNewJobs)
{
    StartQueue(1);
    std::atomic<int> counter{0};
    JobFence first = ScheduleJobAndGetFence(Increment, &counter);
    JobFence copy = first;
    CompleteFence(first);
    JobQueue::RestartGlobal(3);
    ASSERT_EQ(3, GetJobQueueThreadCount());
    EXPECT_TRUE(IsFenceDone(copy));
    JobFence fence;
    ScheduleJobForEach(fence, CountIndex, &counter, 30);
    CompleteFence(fence);
    EXPECT_EQ(31, counter.load());
    JobQueue::RestartGlobal(3);
    EXPECT_EQ(3, GetJobQueueThreadCount());
}

void SlowIncrement(void* userData)
{
    Thread::Sleep(0.001);
    Increment(userData);
}

// Jobs that last: the one worker a kick wakes must bring in more while ready jobs remain, or a long group
// would run on one thread while the others sleep.
struct SpreadRecord
{
    std::atomic<int> runs{0};
    std::mutex lock;
    std::set<pthread_t> threads;
};
void SlowRecordThread(void* userData, unsigned)
{
    SpreadRecord& record = *static_cast<SpreadRecord*>(userData);
    Thread::Sleep(0.002);
    {
        std::lock_guard<std::mutex> guard(record.lock);
        record.threads.insert(pthread_self());
    }
    record.runs.fetch_add(1);
}

TEST_F(JobQueueTest, LongGroupsSpreadOverMoreWorkersThanTheKickWoke)
{
    StartQueue(4);
    // Every worker asleep first.
    Thread::Sleep(0.05);
    SpreadRecord record;
    JobFence fence;
    ScheduleJobForEach(fence, SlowRecordThread, &record, 32);
    // Polls without helping, for at most about ten seconds: every job runs on a worker.
    for (int poll = 0; poll < 10000 && record.runs.load() != 32; ++poll)
        Thread::Sleep(0.001);
    ASSERT_EQ(32, record.runs.load());
    CompleteFence(fence);
    EXPECT_EQ(0u, record.threads.count(pthread_self()));
    EXPECT_GE(record.threads.size(), 2u);
}

// Jobs of a loop that lasted last time: every worker is woken for them at once, not one more each time a job
// ends. Each job waits until all of them run together, which only happens when the threads were woken before
// any job ended; the first, shorter run lets the queue see how long the function's jobs last.
struct TogetherRecord
{
    int jobs = 0;
    bool meet = false;
    std::atomic<int> started{0};
    std::atomic<int> metEveryone{0};
};
void RunTogether(void* userData, unsigned)
{
    TogetherRecord& record = *static_cast<TogetherRecord*>(userData);
    record.started.fetch_add(1);
    const auto start = std::chrono::steady_clock::now();
    const auto lasts = record.meet ? std::chrono::seconds(10) : std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() - start < lasts)
    {
        if (record.meet && record.started.load() == record.jobs)
        {
            record.metEveryone.fetch_add(1);
            return;
        }
        std::this_thread::yield();
    }
}

TEST_F(JobQueueTest, ALoopWhoseJobsLastedWakesEveryWorkerItNeedsAtOnce)
{
    StartQueue(3);
    TogetherRecord first;
    first.jobs = 4;
    JobFence fence;
    ScheduleJobForEach(fence, RunTogether, &first, 4);
    CompleteFence(fence);
    // Every worker asleep again.
    Thread::Sleep(0.05);
    TogetherRecord record;
    record.jobs = 4;
    record.meet = true;
    ScheduleJobForEach(fence, RunTogether, &record, 4);
    CompleteFence(fence);
    EXPECT_EQ(4, record.metEveryone.load());
}

// A loop scheduled without the eager wake keeps to the one worker its kick woke, however long its jobs lasted
// before: more join only when a job on it ends and more are ready (GrowIfBusy). Held at a gate, its jobs show
// how many workers were woken at the start; the same loop with the eager wake starts on every worker.
struct GateRecord
{
    bool lastLong = false;
    std::atomic<bool> open{false};
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
};
void RunAtGate(void* userData, unsigned)
{
    GateRecord& record = *static_cast<GateRecord*>(userData);
    record.started.fetch_add(1);
    if (record.lastLong)
        Thread::Sleep(0.002);
    while (!record.open.load())
        Thread::Sleep(0.0002);
    record.finished.fetch_add(1);
}

TEST_F(JobQueueTest, ALoopWithoutTheEagerWakeStartsOnTheOneWorkerItsKickWoke)
{
    StartQueue(3);
    struct Case
    {
        int flags;
        int startedAtGate;
    };
    for (const Case& c : {Case{kJobQueueNoEagerWake, 1}, Case{0, 3}})
    {
        SCOPED_TRACE(c.flags);
        // A first run tells the queue that the function's jobs last.
        GateRecord first;
        first.lastLong = true;
        first.open = true;
        JobFence fence;
        ScheduleJobForEach(fence, RunAtGate, &first, 4, nullptr, c.flags);
        CompleteFence(fence);
        // Every worker asleep again.
        Thread::Sleep(0.05);
        GateRecord record;
        ScheduleJobForEach(fence, RunAtGate, &record, 4, nullptr, c.flags);
        // Polls without helping: only woken workers start jobs, and none ends before the gate opens.
        for (int poll = 0; poll < 5000 && record.started.load() < c.startedAtGate; ++poll)
            Thread::Sleep(0.001);
        Thread::Sleep(0.05);
        EXPECT_EQ(c.startedAtGate, record.started.load());
        record.open = true;
        CompleteFence(fence);
        EXPECT_EQ(4, record.finished.load());
    }
}

struct ThreadsOfLoop
{
    std::chrono::microseconds length{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;
};
void RunNotingThread(void* userData, unsigned)
{
    ThreadsOfLoop& loop = *static_cast<ThreadsOfLoop*>(userData);
    {
        std::lock_guard<std::mutex> lock(loop.mutex);
        loop.threads.insert(std::this_thread::get_id());
    }
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < loop.length)
        Thread::YieldProcessor();
}

// Without the eager wake, a loop's busy threads bring in more workers only while the work left, shared with one
// more, is worth it to each of them: sixteen jobs of 10 us stay on the one worker the kick woke, sixteen of
// 1 ms spread; with the eager wake both spread. A job that the machine's load holds up counts as long, and a
// worker woken late may find no job left, and on two loaded processors a worker woken for 160 us of work may
// not run before it is done: three runs of eight are asked to show it (with the rule off, no run of the short
// loop stays on one worker). The short loop with the eager wake grows only through busy threads, which such a
// machine starves most: one run of eight shows that it can.
TEST_F(JobQueueTest, ALoopWithoutTheEagerWakeGrowsOnlyWhileItsWorkLeftIsWorthAnotherWorker)
{
    StartQueue(4);
    struct Case
    {
        int flags;
        int microseconds;
        bool spreads;
        int least;
    };
    for (const Case& c : {Case{kJobQueueNoEagerWake, 10, false, 3}, Case{kJobQueueNoEagerWake, 1000, true, 3},
                          Case{0, 10, true, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.microseconds);
        int shown = 0;
        for (int run = 0; run < 9; ++run)
        {
            // Every worker asleep; the first run tells the queue how long the jobs last.
            Thread::Sleep(0.01);
            ThreadsOfLoop loop;
            loop.length = std::chrono::microseconds(c.microseconds);
            JobFence fence;
            ScheduleJobForEach(fence, RunNotingThread, &loop, 16, nullptr, c.flags);
            // Polls without helping: only workers run the jobs.
            while (!IsFenceDone(fence))
                Thread::Sleep(0.0002);
            CompleteFence(fence);
            if (run > 0 && c.spreads == (loop.threads.size() > 1))
                ++shown;
        }
        EXPECT_GE(shown, c.least);
    }
}

// Nodes that one thread frees and another takes again: a thread that schedules from outside the workers and
// ends leaves its nodes to the pools, and later groups still run and complete in full.
TEST_F(JobQueueTest, GroupsScheduledFromThreadsThatEndStillRunInFull)
{
    StartQueue(2);
    std::atomic<int> counter{0};
    for (int round = 0; round < 4; ++round)
    {
        std::thread scheduler(
            [&counter]
            {
                for (int i = 0; i < 50; ++i)
                {
                    JobFence fence;
                    ScheduleJobForEach(fence, CountIndex, &counter, 40);
                    CompleteFence(fence);
                }
            });
        scheduler.join();
    }
    EXPECT_EQ(4 * 50 * 40, counter.load());
    JobFence fence;
    ScheduleJobForEach(fence, CountIndex, &counter, 300);
    CompleteFence(fence);
    EXPECT_EQ(4 * 50 * 40 + 300, counter.load());
}

TEST_F(JobQueueTest, ShutdownWhenDrainedRunsTheQueuedJobs)
{
    StartQueue(2);
    std::atomic<int> counter{0};
    for (int i = 0; i < 20; ++i)
        GetJobQueue()->ScheduleJob(SlowIncrement, &counter, JobFence(), kJobQueueKickToWorkers);
    GetJobQueue()->Shutdown(JobQueue::kQuitWhenDrained);
    EXPECT_EQ(20, counter.load());
}

// Random dependency graphs: groups of random size depend on up to two random earlier groups. Every
// iteration checks that its dependencies had finished all their iterations when it started.
struct StressGraph
{
    std::vector<int> sizes;
    std::vector<std::vector<int>> dependencies;
    std::vector<std::atomic<int>> finished;
    std::vector<std::atomic<int>> runs;
    std::vector<int> firstIndex;
    std::atomic<int> violations{0};
};
struct StressGroup
{
    StressGraph* graph;
    int group;
};
void RunStressIteration(void* userData, unsigned index)
{
    StressGroup* g = static_cast<StressGroup*>(userData);
    StressGraph& graph = *g->graph;
    for (int d : graph.dependencies[g->group])
    {
        if (graph.finished[d].load(std::memory_order_acquire) != graph.sizes[d])
            graph.violations.fetch_add(1);
    }
    graph.runs[graph.firstIndex[g->group] + index].fetch_add(1, std::memory_order_relaxed);
    graph.finished[g->group].fetch_add(1, std::memory_order_release);
}

TEST_F(JobQueueTest, RandomDependencyGraphsOfManyJobsRunExactlyOnceInOrder)
{
    StartQueue(-1);
    const int kJobs = 100000;
    std::mt19937 random(1234);
    StressGraph graph;
    int total = 0;
    while (total < kJobs)
    {
        int size = std::min(kJobs - total, 1 + (int)(random() % 40));
        graph.firstIndex.push_back(total);
        graph.sizes.push_back(size);
        total += size;
    }
    const int groups = (int)graph.sizes.size();
    graph.dependencies.resize(groups);
    graph.finished = std::vector<std::atomic<int>>(groups);
    graph.runs = std::vector<std::atomic<int>>(kJobs);
    std::vector<StressGroup> data(groups);
    std::vector<JobFence> fences(groups);

    JobQueue* queue = GetJobQueue();
    JobKickBatch batch(0, 64);
    for (int g = 0; g < groups; ++g)
    {
        data[g] = StressGroup{&graph, g};
        int dependencyCount = g == 0 ? 0 : (int)(random() % 3);
        for (int k = 0; k < dependencyCount; ++k)
            graph.dependencies[g].push_back(g - 1 - (int)(random() % std::min(g, 50)));
        JobFence dependency;
        if (dependencyCount == 1)
            dependency = fences[graph.dependencies[g][0]];
        else if (dependencyCount == 2)
        {
            JobFence pair[] = {fences[graph.dependencies[g][0]], fences[graph.dependencies[g][1]]};
            dependency = batch.CombineFences(pair, 2, kMemTempJobAlloc);
        }
        switch (random() % 3)
        {
        case 0:
            fences[g] = queue->ScheduleJobForEach(RunStressIteration, &data[g], graph.sizes[g], nullptr, dependency,
                                                  kJobQueueKickToWorkers);
            break;
        case 1:
            fences[g] = queue->ScheduleJobForEach(RunStressIteration, &data[g], graph.sizes[g], nullptr, dependency,
                                                  kJobQueueKickNow);
            break;
        default:
            batch.ScheduleJobForEachDepends(fences[g], RunStressIteration, &data[g], graph.sizes[g], nullptr,
                                            dependency);
            break;
        }
        if (g % 997 == 0)
            WaitForFence(fences[g / 2]);
    }
    batch.Kick();
    CompleteFences(fences.data(), (unsigned)groups);

    EXPECT_EQ(0, graph.violations.load());
    int wrong = 0;
    for (auto& r : graph.runs)
        wrong += r.load() != 1;
    EXPECT_EQ(0, wrong);
    for (int g = 0; g < groups; ++g)
        ASSERT_EQ(graph.sizes[g], graph.finished[g].load()) << g;
    EXPECT_EQ(0, queue->GetPendingJobCount());
}
} // namespace
