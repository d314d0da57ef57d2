#pragma once
// The job queue: short functions (jobs) run on a fixed set of worker threads. Jobs are scheduled in groups;
// each group yields a JobFence that other groups may depend on and any thread may wait for. Ready jobs sit
// on one lock-free stack, kicked groups that no thread started yet on one lock-free queue, and each group's
// tagged head word hands its jobs, its waiters and its completion over by compare-and-swap. No mutex is
// taken anywhere here. A thread that waits for a fence runs ready jobs and starts queued groups instead of
// idling.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/LightweightSemaphore.h"

#include <atomic>
#include <chrono>
#include <cstdint>

class Thread;
class Semaphore;

// A job node: the stack link, then function, user data and index word in the payload, then the group.
struct JobInfo : AtomicNode
{
    JobGroup* group;

    // The own-job bit stays.
    void Set(void* function, void* userData, uint32_t indexWord, JobGroup* owner)
    {
        _data[0] = function;
        _data[1] = userData;
        _data[2] = (void*)(uintptr_t)(indexWord | ((uint32_t)(uintptr_t)_data[2] & kOwnJobBit));
        group = owner;
    }

    static constexpr uint32_t kIndexMask = 0x1FFFFFFF;
    static constexpr uint32_t kForEachBit = 1u << 29;
    // A for-each job of a group scheduled with kJobQueueNoEagerWake.
    static constexpr uint32_t kNoEagerWakeBit = 1u << 30;
    // The job node of a one-job group, which stays with its group in the group pool (JobGroup::ownJob).
    static constexpr uint32_t kOwnJobBit = 1u << 31;
};

struct alignas(16) JobGroup
{
    // Tag T even with the jobs while waiting to start; {waiters, T + 1} while running; {null, T + 2} done.
    AtomicTaggedPointer head;
    // Bits 0..29: jobs not finished (+1 with a completion function); bit 30: the kept-group table's reference
    // (JobQueue::CreateKeyedGroupForBatch); bit 31: the group queue's or a batch chain's reference.
    std::atomic<uint32_t> remaining;
    uint8_t manual;
    uint16_t dependencyLabel;
    JobInfo* lastJob;
    JobFunc completion;
    void* completionData;
    AtomicNode* node;
    JobFence* dependencies;
    JobFence dependency;
    uint32_t dependencyCount;
    // The thread slot whose queue the group goes to when kicked (-1: the shared queue), and the key under which
    // the thread that runs it is noted as the home of the next group of that key.
    std::atomic<int32_t> home;
    const void* homeKey;
    // The job node of the group whenever it carries one job, never given to the job pool: the scheduling thread
    // fills the node it filled before instead of one that the thread which ran a job gave back, whose pool
    // link it would read from that thread's core first. Freed with the group.
    JobInfo* ownJob = nullptr;

    static constexpr uint32_t kQueueReference = 0x80000000u;
    static constexpr uint32_t kKeptReference = 0x40000000u;
    static constexpr uint32_t kCountMask = 0x3FFFFFFFu;
};

struct JobFunctionAndData
{
    JobFunc function;
    void* userData;
};

class JobQueue
{
public:
    enum QuitMode
    {
        kRunning = 0,
        kQuitNow = 1,
        kQuitWhenDrained = 2,
    };
    static constexpr int kMaxWorkers = 128;
    // A woken worker costs the waker a system call and itself a context switch and a search at the end, about
    // 15 microseconds of processor time on a virtual machine, and its jobs run slower on data other cores wrote:
    // it is worth waking when it finds ten times that much work. The same bar sets how many workers the jobs of
    // a kick with homes go to (their data stays warm, but each pays the wake and the sleep every kick), and
    // callers that weigh a wake against running the work themselves use it too.
    static constexpr uint64_t kWorthWakingNanoseconds = 150000;
    static constexpr uint32_t kWorkerTempBlockSize = 0x40000;

    JobQueue(int workerCount, uint32_t threadBlockSize, int firstProcessor, int options, const char* groupName,
             const char* threadName);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Creates the pools and the global queue; -1 workers means the processor count - 1; clamped to 1..128.
    static void CreateGlobal(const char* groupName, const char* threadName, int workerCount);
    static void DestroyGlobal();
    // The global queue again with another worker count (-1: processors - 1), its pools kept; only while no
    // job is pending. Lets a measurement show how a path scales with its workers.
    static void RestartGlobal(int workerCount);

    void Shutdown(int mode);
    void SetWorkerPriority(int priority);

    JobFence ScheduleJob(JobFunc function, void* userData, JobFence dependency, int flags);
    JobFence ScheduleJobForEach(JobForEachFunc function, void* userData, unsigned count, JobFunc completion,
                                JobFence dependency, int flags);
    // One group whose job i runs jobs[i].
    JobFence ScheduleDifferentJobs(const JobFunctionAndData* jobs, unsigned count, JobFence dependency, int flags);
    // A group that finishes when every fence has completed.
    JobFence ScheduleDependencies(const JobFence* fences, unsigned count, MemLabelId label);

    // Groups for a JobKickBatch: their jobs count as pending at once and they carry the queue reference.
    JobGroup* CreateGroupForBatch(unsigned jobCount, JobFence dependency);
    JobGroup* CreateForEachGroupForBatch(JobForEachFunc function, void* userData, unsigned count, JobFunc completion,
                                         JobFence dependency, int flags = 0);
    // A batch's one-job group under a home key (SetGroupHome): the group that the key's last job ran in, kept
    // from one schedule to the next once it is done, else a new one that is kept from then on. The scheduling
    // thread then writes only what changed of the group and its job, on lines it wrote itself before, instead
    // of a pooled group and job node that the thread which ran them gave back.
    JobGroup* CreateKeyedGroupForBatch(JobFunc function, void* userData, JobFence dependency, const void* key);
    // Enqueues groups linked through their group nodes; wakes workers for jobCount jobs. A caller that works on
    // before it waits (callerWorksOn) cannot take its share of keyed jobs at once: that share goes to one more
    // home worker.
    void KickGroupChain(JobGroup* first, JobGroup* last, int jobCount, bool callerWorksOn = false);
    // A group for work that comes back each frame on the same data under the same key (a component's own fence,
    // say): it is queued for the thread that last ran a group of that key, which still holds the data in its
    // caches; any other thread takes it when that one does not come for it.
    void SetGroupHome(JobGroup* group, const void* key);

    // How many home workers the jobs of a kick with homes are worth, for their summed last run times; `last` is
    // the count of the kick before. With callerWorksOn the kicking thread does not share them: one worker more.
    int HomeWorkersWorth(uint64_t nanoseconds, int last, bool callerWorksOn = false) const;

    JobFence KickGroup(JobGroup* group, int mode);
    // mode 0 runs ready jobs while waiting; mode 1 only blocks.
    void WaitForFence(JobGroup* group, uint32_t version, int mode);
    bool IsFenceDone(const JobFence& fence) const;
    bool CompleteManualJobFenceGroup(const JobFence& fence);
    bool ExecuteOneJob();

    JobFence GetNoDependencyFence() const { return m_IdleFence; }
    int GetWorkerCount() const { return m_WorkerCount; }
    int GetPendingJobCount() const { return m_PendingJobs.load(std::memory_order_relaxed); }
    Thread* GetWorkerThread(int index);

private:
    struct Worker;
    static void* WorkerLoop(void* userData);

    JobGroup* CreateGroup(unsigned jobCount, JobFence dependency);
    // Of the flags only kJobQueueNoEagerWake counts here.
    JobGroup* CreateForEachGroup(JobForEachFunc function, void* userData, unsigned count, JobFunc completion,
                                 JobFence dependency, int flags);
    void FreeGroup(JobGroup* group);
    // Drops the kept-group table's reference; the group goes back to the pool once nothing else holds it.
    void ReleaseKeptGroup(JobGroup* group);
    // The calling thread's slot: 0 for threads that are not workers, 1 + the index for workers.
    int OwnSlot() const;
    int HomeOf(const void* key) const;
    void NoteHome(const void* key, int slot);
    bool HasQueuedGroups() const;
    // The next kicked group for this thread: its own slot's first, then the shared queue's, then another
    // slot's.
    AtomicNode* DequeueGroup();
    AtomicNode* DequeueHomeGroup(int slot, bool (*test)(void* payload) = nullptr);
    // Starts the group of a node taken from a group queue, or drops the node when another thread took the
    // group already (false).
    bool RunQueuedGroup(AtomicNode* node, bool& searching, bool* ran);
    bool IsRealDependency(const JobFence& fence) const
    {
        return fence.group != nullptr && fence.group != m_IdleFence.group;
    }
    int ExecuteJob(JobInfo* job, uint64_t finalTag, uint32_t decrement);
    int TakeAndRunGroup(JobGroup* group, JobInfo* firstJob, uint64_t tag, uint32_t decrement, bool runHere);
    void DropQueueReference(JobGroup* group);
    // Drops queued nodes of groups that a thread has taken already from the front of the group queue.
    // From the shared queue, or with a slot from that slot's home queue.
    void DropTakenGroups(int homeSlot = -1);
    void AttachToDependency(JobFence dependency, JobInfo* first, JobInfo* last);
    void ReleaseWaiters(JobInfo* list);
    bool AddWaiter(JobGroup* group, uint32_t version, Semaphore* semaphore);
    void WakeWorkers(int jobs);
    // Wakes one sleeping worker as a searcher unless `most` workers search or are on their way already; false
    // when none was woken. Only workers below `below` are woken (the lowest asleep first).
    bool WakeSearcher(int most = 1, int below = kMaxWorkers);
    // Takes a sleeping worker below `below` out of the sleepers (the lowest first); -1 when none sleeps there.
    int ClaimSleeper(int below);
    // Takes this worker out of the sleepers if it sleeps there; true when this call took it.
    bool ClaimWorker(int index);
    // The claimed worker comes out of its sleep counted as searching.
    void WakeClaimed(int index);
    bool HasReadyWork() const;
    // Ready jobs and groups in the shared queue: work no thread was woken for by name.
    bool HasSharedWork() const;
    // For-each jobs note how long they ran, by function: a group whose jobs are known to last wakes workers for
    // all of them as soon as they are ready, instead of one more each time a busy thread finishes a job.
    // Keyed by the function's address; single jobs with a home are timed too (KickGroupChain).
    uint32_t LastJobNanoseconds(const void* function) const;
    void NoteJobNanoseconds(const void* function, uint64_t nanoseconds);
    // A table of smoothed costs by function: a new sample weighs 1 against the estimate's `keep`.
    static uint32_t LastCost(const std::atomic<uint64_t>* table, int slots, const void* function);
    static void NoteCost(std::atomic<uint64_t>* table, int slots, const void* function, uint64_t nanoseconds,
                         int keep);
    // For `ready` jobs of the group of `job`, about to be made ready: how many workers find enough work in them
    // (0 where one is enough). Read before the jobs are pushed, as any thread may run and recycle them then.
    int WorkersWorthWaking(const JobInfo* job, int ready) const;
    // Wakes sleepers until `wanted` workers search or are on their way, at most kMostEagerWakes at once. Only
    // the thread that makes the jobs ready wakes for them: a woken worker knows the pending jobs of every group,
    // not how many of its own group are left, and woke others for jobs that were not there.
    void WakeSleepers(int wanted);
    // Runs one ready job or starts one queued group (ran is set), or drops a queued group that another thread
    // took already; false when there was nothing. A searching worker stops searching before it runs one and
    // wakes another for groups still queued, and with handOn for ready jobs left over too.
    bool RunOneJob(bool& searching, bool* ran = nullptr, bool handOn = true);
    enum HandOn
    {
        kNoHandOn,
        kHandOnReadyWork,
        kHandOnQueuedGroups,
    };
    void StopSearching(bool& searching, HandOn handOn);

    // When a thread that runs jobs started its run of them; cleared when it finds none.
    struct BusyClock
    {
        bool busy = false;
        std::chrono::steady_clock::time_point since;
    };
    // After a job ran: wakes one more worker when this thread has run jobs for a while and more are ready.
    void GrowIfBusy(BusyClock& clock);

    // A thread that runs out of work spins for a while before it sleeps, counted from its first idle turn: a
    // sleep costs the thread that wakes it a system call and the sleeper a wake-up's latency (tens of
    // microseconds on a virtual machine), while work often comes back within that time. A waiter spins as long
    // as the last jobs of its group usually take to end; a worker that ran jobs spins about as long as a sleep
    // and a wake-up cost, so that a spin that finds nothing costs no more than the wake-up it could have saved.
    // Workers that ran nothing search briefly (the idle loops of the boot option), one at a time.
    static constexpr int kWaiterSpinMicroseconds = 50;
    static constexpr int kWorkerSpinMicroseconds = 20;
    class SpinWindow
    {
    public:
        // The next idle turn starts the window anew.
        void Restart() { m_Turns = 0; }
        // One idle turn, a pause; false once the window of this many microseconds has passed. The clock is read on
        // every sixteenth turn only: a read costs about as much as a pause.
        bool Turn(int microseconds);

    private:
        unsigned m_Turns = 0;
        std::chrono::steady_clock::time_point m_Until;
    };
    static constexpr int kSpinsPerIdleLoop = 8;
    // A kick wakes one worker at most (WakeSearcher); those who run jobs long enough wake more (GrowIfBusy).
    static constexpr int kGrowAfterMicroseconds = 20;
    static constexpr int kHeadStartSpins = 32;
    static constexpr int kMostDroppedNodes = 4;
    // More workers come in through GrowIfBusy while the jobs last: each eager wake is a system call on the
    // thread that is about to run a job itself, and the jobs of a loop that moves to cold cores run slower.
    static constexpr int32_t kMostEagerWakes = 3;
    static constexpr int kJobCostSlots = 64;

    AtomicStack* m_JobStack = nullptr;
    AtomicQueue* m_GroupQueue = nullptr;
    // One queue of kicked groups per thread slot, for groups with a home, and the nodes in them: counted before
    // they are queued and after they are taken, so that threads pass the home queues by while none is queued.
    AtomicQueue* m_HomeQueues[kMaxWorkers + 1] = {};
    alignas(64) std::atomic<int32_t> m_HomeQueued{0};
    JobFence m_IdleFence;
    Worker* m_Workers = nullptr;
    int m_WorkerCount = 0;
    // Sleeping workers, one bit each, set by the worker before it sleeps on its own semaphore and cleared by the
    // one thread that wakes it: a wake goes to a chosen worker (the home of queued groups, or the lowest asleep),
    // and a worker is signalled at most once a sleep.
    static constexpr int kSleeperWords = (kMaxWorkers + 63) / 64;
    alignas(64) std::atomic<uint64_t> m_Sleepers[kSleeperWords] = {};
    // The workers that the last kick with homes was worth (its groups' homes stay among them, and GrowIfBusy
    // wakes no other worker for groups left in home queues).
    std::atomic<int32_t> m_HomeWorkers{kMaxWorkers};
    LightweightSemaphore m_ParkSemaphore;
    alignas(64) std::atomic<int32_t> m_PendingJobs{0};
    alignas(64) std::atomic<int32_t> m_ActiveWorkers{0};
    // Workers awake with nothing to run, looking for work before they sleep.
    alignas(64) std::atomic<int32_t> m_SearchingWorkers{0};
    std::atomic<int32_t> m_ActiveLimit{0};
    std::atomic<int32_t> m_QuitMode{kRunning};
    int m_IdleSpins = 0;
    bool m_ShutDown = false;
    // Per slot: the function's low 32 address bits above, its last jobs' smoothed run time in nanoseconds below.
    alignas(64) std::atomic<uint64_t> m_JobCosts[kJobCostSlots] = {};
    // The same for the summed estimates of kicks with homes, by their first keyed job's function.
    static constexpr int kKickCostSlots = 16;
    alignas(64) std::atomic<uint64_t> m_KickCosts[kKickCostSlots] = {};
public:
    // The home hash keeps the top bits.
    static constexpr int kHomeSlotBits = 10;
    static constexpr int kHomeSlots = 1 << kHomeSlotBits;
    static constexpr int kHomeProbes = 4;

private:
    // Per slot: the key's address above, 1 + the thread slot that last ran its group in the low byte.
    alignas(64) std::atomic<uint64_t> m_Homes[kHomeSlots] = {};
    // The kept groups of keyed batch jobs, by the keys' home hash: taken out by the scheduling thread while it
    // fills one and put back after, so that two threads never fill the same group.
    alignas(64) std::atomic<JobGroup*> m_KeptGroups[kHomeSlots] = {};
};

// The global queue.
JobQueue* GetJobQueue();
bool JobQueueExists();
int GetJobQueueThreadCount();
// The processor count used for the worker count; tests may override it (0 clears the override).
int GetJobQueueProcessorCount();
void SetJobQueueProcessorCountOverride(int count);

// Free functions on the global queue. Each completes a non-empty output fence first, so a fence is never
// overwritten while its group is pending.
void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int flags = 0);
void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, JobFence dependency, int flags = 0);
JobFence ScheduleJobAndGetFence(JobFunc function, void* userData, int flags = 0);
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                        JobFunc completion = nullptr, int flags = 0);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, unsigned count,
                               JobFence dependency, JobFunc completion = nullptr, int flags = 0);
void ScheduleDifferentJobsConcurrent(JobFence& fence, const JobFunctionAndData* jobs, unsigned count,
                                     JobFence dependency, int flags = 0);
bool IsFenceDone(const JobFence& fence);
void CompleteFence(JobFence& fence, int mode = 0);
void CompleteFenceBlocking(JobFence& fence);
void WaitForFence(const JobFence& fence);
void CompleteFences(JobFence* fences, unsigned count);
bool CompleteManualJobFence(JobFence& fence);
bool ExecuteOneJobQueueJob();
