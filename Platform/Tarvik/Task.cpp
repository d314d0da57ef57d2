#include "Tarvik/Task.h"

#include "Tarvik/AppDomain.h"
#include "Tarvik/Domain.h"
#include "Tarvik/GC.h"
#include "Tarvik/Internal.h"
#include "Tarvik/List.h"
#include "Tarvik/Progress.h"
#include "Tarvik/Threading.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <linux/membarrier.h>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace Tarvik
{
namespace
{
// ---- One thread in play ----
//
// A board played headless (the autoplay, the board tool) uses tasks and delays on its main thread alone, yet
// every wait and completion took a locked instruction. Until a second thread touches a task or the delay list,
// the first thread to do so works on them without the lock bit or the delay lock: it marks itself busy, checks
// that it is still alone, and does the work with plain loads and stores. A second thread ends that for good:
// it announces itself, makes the first thread's earlier stores visible with a process-wide barrier (the
// membarrier call, so that the first thread's path needs no fence of its own), waits until the first thread is
// not busy, and from then on every thread takes the locks. Without the expedited barrier (an old kernel) every
// thread takes the locks from the start.
namespace sole
{
constexpr int32_t kUnclaimed = 0;
constexpr int32_t kClaiming = 1;
constexpr int32_t kAlone = 2;
// A second thread waits for the first one to leave its unlocked work; every other thread waits with it.
constexpr int32_t kHandingOver = 3;
constexpr int32_t kShared = 4;

std::atomic<int32_t> s_State{kUnclaimed};
// Set by the first thread around its unlocked work.
std::atomic<int32_t> s_Busy{0};

enum Role : int8_t
{
    kUnknown,
    kFirst,
    kOther,
};
thread_local Role t_Role = kUnknown;
thread_local int32_t t_Depth = 0;
// The task status the thread holds was taken alone (no lock bit set).
thread_local bool t_StatusAlone = false;

bool RegisterBarrier()
{
    const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return false;
    return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0) == 0;
}

// Called once per thread, at its first task or delay work.
[[gnu::noinline]] void Classify()
{
    int32_t state = kUnclaimed;
    if (s_State.compare_exchange_strong(state, kClaiming, std::memory_order_acq_rel))
    {
        t_Role = kFirst;
        s_State.store(RegisterBarrier() ? kAlone : kShared, std::memory_order_release);
        return;
    }
    t_Role = kOther;
    for (;;)
    {
        state = s_State.load(std::memory_order_acquire);
        if (state == kShared)
            return;
        if (state == kAlone && s_State.compare_exchange_strong(state, kHandingOver, std::memory_order_acq_rel))
            break;
        std::this_thread::yield();
    }
    // Every thread passes a full barrier: a first thread that found itself alone has its busy mark visible now,
    // and one that looks after this sees that it is alone no more.
    syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0);
    while (s_Busy.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
    s_State.store(kShared, std::memory_order_release);
}

// True when the calling thread may do its task or delay work unlocked; then it must call Leave after it.
inline bool Enter()
{
    if (t_Role != kFirst)
    {
        if (t_Role == kOther)
            return false;
        Classify();
        if (t_Role != kFirst)
            return false;
    }
    if (t_Depth++ == 0)
    {
        s_Busy.store(1, std::memory_order_relaxed);
        // Ordered by the other thread's barrier, not by a fence here.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (s_State.load(std::memory_order_relaxed) != kAlone)
        {
            // For good: the thread takes the locks as every other one does.
            t_Role = kOther;
            t_Depth = 0;
            s_Busy.store(0, std::memory_order_release);
            return false;
        }
    }
    return true;
}

inline void Leave()
{
    assert(t_Depth > 0);
    if (--t_Depth == 0)
    {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        s_Busy.store(0, std::memory_order_release);
    }
}

// The delay list's lock, skipped while one thread is in play.
class DelayLock
{
public:
    explicit DelayLock(detail::ShortLock& lock) : m_lock(Enter() ? nullptr : &lock)
    {
        if (m_lock != nullptr)
            m_lock->lock();
    }
    ~DelayLock()
    {
        if (m_lock != nullptr)
            m_lock->unlock();
        else
            Leave();
    }
    DelayLock(const DelayLock&) = delete;
    DelayLock& operator=(const DelayLock&) = delete;

private:
    detail::ShortLock* m_lock;
};
} // namespace sole

constexpr int32_t kCompleting = Task::kCompleting;
constexpr int32_t kStatusLocked = Task::kStatusLocked;

std::atomic_ref<int32_t> StatusWord(int32_t& status)
{
    return std::atomic_ref<int32_t>(status);
}

[[gnu::noinline]] int32_t LockStatusShared(std::atomic_ref<int32_t> word)
{
    for (;;)
    {
        int32_t seen = word.load(std::memory_order_relaxed);
        if ((seen & kStatusLocked) == 0 &&
            word.compare_exchange_weak(seen, seen | kStatusLocked, std::memory_order_acquire))
            return seen;
        std::this_thread::yield();
    }
}

// Takes the task's lock bit; the status under it. Alone, the thread only marks itself busy. Every await and
// completion takes it: the lone thread's path is inline, the locking one out of line.
[[gnu::always_inline]] inline int32_t LockStatus(int32_t& status)
{
    std::atomic_ref<int32_t> word = StatusWord(status);
    if (sole::Enter())
    {
        sole::t_StatusAlone = true;
        return word.load(std::memory_order_acquire);
    }
    return LockStatusShared(word);
}

// Leaves the lock bit with that status; what was written under the lock is published with it.
[[gnu::always_inline]] inline void UnlockStatus(int32_t& status, int32_t value)
{
    StatusWord(status).store(value, std::memory_order_release);
    if (sole::t_StatusAlone)
    {
        sole::t_StatusAlone = false;
        sole::Leave();
    }
}

bool IsFinal(int32_t status)
{
    return status == Task::kRanToCompletion || status == Task::kFaulted;
}

void ResumeFrame(void* frame)
{
    std::coroutine_handle<>::from_address(frame).resume();
}

void ResumePosted(Object* state)
{
    ResumeFrame(static_cast<detail::TaskContinuation*>(state)->frame);
}

SendOrPostCallback* ResumeCallback()
{
    // Made once and kept by a static, which the collector scans.
    static SendOrPostCallback* const s_Callback = SendOrPostCallbackBase::Create<SendOrPostCallback>(&ResumePosted);
    return s_Callback;
}

// The task's own waiter, posted with the task as its state.
void ResumeAwaiterPosted(Object* state)
{
    auto* task = static_cast<Task*>(state);
    void* frame = task->m_awaiter;
    task->m_awaiter = nullptr;
    ResumeFrame(frame);
}

SendOrPostCallback* ResumeAwaiterCallback()
{
    static SendOrPostCallback* const s_Callback =
        SendOrPostCallbackBase::Create<SendOrPostCallback>(&ResumeAwaiterPosted);
    return s_Callback;
}

void RaisePosted(Object* state)
{
    Raise(static_cast<Exception*>(state));
}

SendOrPostCallback* RaiseCallback()
{
    static SendOrPostCallback* const s_Callback = SendOrPostCallbackBase::Create<SendOrPostCallback>(&RaisePosted);
    return s_Callback;
}

void RunContinuation(Task* task, detail::TaskContinuation* continuation)
{
    if (continuation->callback != nullptr)
        continuation->callback->Invoke(task);
    else if (continuation->context != nullptr)
        continuation->context->Post(ResumeCallback(), continuation);
    else
        ResumeFrame(continuation->frame);
}

// ---- Delays ----

// A pending delay is its own task: one object a wait, not a task and a record of it.
class DelayEntry final : public Task
{
    TARVIK_CLASS(DelayEntry, Task)

public:
    int64_t due = 0;
};
static_assert(detail::GranulesFor(sizeof(DelayEntry)) == 4, "a delay entry takes four collector granules");

struct Delays
{
    // Taken by every delay made, every firing and every look at the next due time.
    detail::ShortLock lock;
    std::condition_variable_any changed;
    TaskClock* clock = nullptr;
    // The running timer thread, and the generation it serves: a stop moves the generation on.
    std::thread timer;
    uint64_t timerGeneration = 0;
};

Delays& GetDelays()
{
    // Never destroyed: a timer thread that nobody stopped still waits on it while the process exits.
    static Delays* const s_Delays = new Delays();
    return *s_Delays;
}

// Pending delays, earliest first; a static, so the collector sees them.
List<DelayEntry*>* s_PendingDelays = nullptr;

int64_t MonotonicMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t NowLocked(Delays& delays)
{
    return delays.clock != nullptr ? delays.clock->NowMilliseconds() : MonotonicMilliseconds();
}

// A batch of due entries, on the stack of the thread that fires them (where the collector sees them), so that
// firing allocates nothing.
struct DueBatch
{
    static constexpr int32_t kCapacity = 16;
    DelayEntry* entries[kCapacity];
    int32_t count = 0;
};

// Moves the first entries due by now out of the pending list into the batch, in order, as many as it holds;
// called with the lock held. Completing a batch adds no entry due by the same now (a delay is due later than it
// starts), so the batches of one now take the entries a single list of them would.
void TakeDueLocked(int64_t now, DueBatch& batch)
{
    batch.count = 0;
    if (s_PendingDelays == nullptr)
        return;
    const int32_t pending = s_PendingDelays->Count();
    while (batch.count < DueBatch::kCapacity && batch.count < pending && (*s_PendingDelays)[batch.count]->due <= now)
    {
        batch.entries[batch.count] = (*s_PendingDelays)[batch.count];
        ++batch.count;
    }
    for (int32_t i = batch.count - 1; i >= 0; --i)
        s_PendingDelays->RemoveAt(i);
}

bool TryClaimAndFinish(Task* task, Exception* exception);

void CompleteDelays(const DueBatch& batch)
{
    for (int32_t i = 0; i < batch.count; ++i)
        TryClaimAndFinish(batch.entries[i], nullptr);
}

// Fires delays on the monotonic clock while no other clock is injected, until its generation is stopped.
void TimerThreadMain(uint64_t generation)
{
    pthread_setname_np(pthread_self(), kTimerThreadName);
    // Known as a second thread before it takes the delay lock, which the first one may still be skipping.
    if (sole::Enter())
        sole::Leave();
    ThreadAttach(GetRootDomain());
    Delays& delays = GetDelays();
    for (;;)
    {
        DueBatch due;
        {
            std::unique_lock lock(delays.lock);
            if (delays.timerGeneration != generation)
                break;
            if (delays.clock != nullptr || s_PendingDelays == nullptr || s_PendingDelays->Count() == 0)
                delays.changed.wait(lock);
            else
            {
                const int64_t wait = (*s_PendingDelays)[0]->due - MonotonicMilliseconds();
                if (wait > 0)
                    delays.changed.wait_for(lock, std::chrono::milliseconds(wait));
            }
            if (delays.clock == nullptr && delays.timerGeneration == generation)
                TakeDueLocked(NowLocked(delays), due);
        }
        CompleteDelays(due);
    }
    ThreadDetach();
}

// ---- Worker threads ----

void StartWorker(Task* task, DelegateBase* work, bool returnsTask)
{
    // The thread's own copies of the references live on its stack, which the
    // collector scans once the thread is attached; until then the caller's
    // references keep both alive, as the caller waits here.
    std::mutex started;
    std::condition_variable startedSignal;
    bool attached = false;
    std::thread(
        [&, task, work, returnsTask]
        {
            Task* ownTask = task;
            DelegateBase* ownWork = work;
            ThreadAttach(GetRootDomain());
            {
                // Notified under the lock: the caller's signal and flag end when it
                // returns.
                std::lock_guard<std::mutex> lock(started);
                attached = true;
                startedSignal.notify_one();
            }
            Task* inner = nullptr;
            Exception* failure = nullptr;
            try
            {
                if (returnsTask)
                    inner = static_cast<Func<Task*>*>(ownWork)->Invoke();
                else
                    static_cast<Action<>*>(ownWork)->Invoke();
            }
            catch (...)
            {
                failure = detail::CurrentExceptionAsScript();
            }
            if (returnsTask && failure == nullptr)
            {
                if (inner == nullptr)
                    failure = New<InvalidOperationException>("The asynchronous work returned no task.");
                else
                {
                    inner->ContinueWith(Action<Task*>::FromLambda(
                        [ownTask](Task* done)
                        {
                            if (ownTask->TryBeginCompletion())
                                ownTask->FinishCompletion(done->get_Exception());
                        }));
                    return;
                }
            }
            if (ownTask->TryBeginCompletion())
                ownTask->FinishCompletion(failure);
        })
        .detach();
    std::unique_lock<std::mutex> lock(started);
    startedSignal.wait(lock, [&] { return attached; });
}
} // namespace

namespace detail
{
Class* TaskOfDefinition()
{
    static Class* const k = GenericDefinition("mscorlib.dll", "System.Threading.Tasks", "Task`1", Task::StaticClass());
    return k;
}

Class* TaskCompletionSourceDefinition()
{
    static Class* const k =
        GenericDefinition("mscorlib.dll", "System.Threading.Tasks", "TaskCompletionSource`1", Object::StaticClass());
    return k;
}

Class* ProgressDefinition()
{
    static Class* const k = GenericDefinition("mscorlib.dll", "System", "Progress`1", Object::StaticClass());
    return k;
}

void* AllocateFrame(std::size_t bytes)
{
    // Collector memory, scanned: locals of a suspended routine keep what they
    // reference alive.
    return GC::Alloc(bytes);
}

Exception* CurrentExceptionAsScript()
{
    try
    {
        throw;
    }
    catch (const ThrownException& e)
    {
        return e.Get();
    }
    catch (const std::exception& e)
    {
        return New<Exception>(e.what());
    }
    catch (...)
    {
        return New<Exception>("An unknown native exception ended the task.");
    }
}
} // namespace detail

Exception* Task::get_Exception() const
{
    return get_Status() == kFaulted ? m_exception : nullptr;
}

void Task::ThrowIfFaulted() const
{
    if (Exception* exception = get_Exception())
        Raise(exception);
}

bool Task::TryBeginCompletion()
{
    const int32_t status = LockStatus(m_status);
    const bool claimed = status == kWaitingForActivation;
    UnlockStatus(m_status, claimed ? kCompleting : status);
    return claimed;
}

namespace
{
// Completes a task whose lock bit the caller holds, then runs its waiters.
void FinishLocked(Task* task, Exception* exception)
{
    // The waiters are taken before the failure takes their word.
    detail::TaskContinuation* continuations = task->m_continuations;
    task->m_exception = exception;
    void* awaiter = task->m_awaiter;
    SynchronizationContext* awaiterContext = task->m_awaiterContext;
    task->m_awaiterContext = nullptr;
    UnlockStatus(task->m_status, exception != nullptr ? Task::kFaulted : Task::kRanToCompletion);
    // The first waiter, as RunContinuation would resume it; a completed task takes no new one of its own.
    if (awaiter != nullptr)
    {
        if (awaiterContext != nullptr)
            awaiterContext->Post(ResumeAwaiterCallback(), task);
        else
        {
            task->m_awaiter = nullptr;
            ResumeFrame(awaiter);
        }
    }
    // Registered newest first: reverse, so waiters run in the order they began
    // waiting.
    detail::TaskContinuation* ordered = nullptr;
    while (continuations != nullptr)
    {
        detail::TaskContinuation* next = continuations->next;
        continuations->next = ordered;
        ordered = continuations;
        continuations = next;
    }
    for (; ordered != nullptr; ordered = ordered->next)
        RunContinuation(task, ordered);
}

// TryBeginCompletion and FinishCompletion under one taking of the lock bit, for a completer with no result to
// store: a delay falling due.
bool TryClaimAndFinish(Task* task, Exception* exception)
{
    const int32_t status = LockStatus(task->m_status);
    if (status != Task::kWaitingForActivation)
    {
        UnlockStatus(task->m_status, status);
        return false;
    }
    FinishLocked(task, exception);
    return true;
}
} // namespace

void Task::FinishCompletion(Exception* exception)
{
    LockStatus(m_status);
    FinishLocked(this, exception);
}

void Task::AddContinuation(detail::TaskContinuation* continuation)
{
    const int32_t status = LockStatus(m_status);
    if (!IsFinal(status))
    {
        continuation->next = m_continuations;
        m_continuations = continuation;
        UnlockStatus(m_status, status);
        return;
    }
    UnlockStatus(m_status, status);
    RunContinuation(this, continuation);
}

SynchronizationContext* detail::AwaitContext()
{
    // Every await asks: an attached thread's context is read inline, without the calls that attach.
    Thread* thread = AttachedThread();
    return thread != nullptr ? static_cast<SynchronizationContext*>(thread->m_synchronizationContext)
                             : SynchronizationContext::get_Current();
}

void WaitThrough::PostResume(void* frame)
{
    if (m_carrier == nullptr)
        m_carrier = New<detail::TaskContinuation>();
    m_carrier->frame = frame;
    m_carrier->context = m_context;
    m_context->Post(ResumeCallback(), m_carrier);
}

void Task::AwaitFrom(void* frame)
{
    SynchronizationContext* context = detail::AwaitContext();
    const int32_t status = LockStatus(m_status);
    const bool first = !IsFinal(status) && m_awaiter == nullptr && m_continuations == nullptr;
    if (first)
    {
        m_awaiter = frame;
        m_awaiterContext = context;
    }
    UnlockStatus(m_status, status);
    if (first)
        return;
    auto* continuation = New<detail::TaskContinuation>();
    continuation->frame = frame;
    continuation->context = context;
    AddContinuation(continuation);
}

void Task::ContinueWith(Action<Task*>* callback)
{
    if (callback == nullptr)
        Throw<ArgumentNullException>("continuationAction");
    auto* continuation = New<detail::TaskContinuation>();
    continuation->callback = callback;
    AddContinuation(continuation);
}

// Kept by the function's static (which the collector scans) and published to the inline read once complete.
std::atomic<Task*> Task::s_completedTask{nullptr};

Task* Task::MakeCompletedTask()
{
    static Task* const s_Completed = []
    {
        Task* task = New<Task>();
        task->TryBeginCompletion();
        task->FinishCompletion(nullptr);
        return task;
    }();
    s_completedTask.store(s_Completed, std::memory_order_release);
    return s_Completed;
}

Task* Task::FromException(Exception* exception)
{
    if (exception == nullptr)
        Throw<ArgumentNullException>("exception");
    Task* task = New<Task>();
    task->TryBeginCompletion();
    task->FinishCompletion(exception);
    return task;
}

namespace
{
// Puts a pending entry in the delay list, due the milliseconds from now.
void QueueDelay(DelayEntry* entry, int32_t milliseconds)
{
    Delays& delays = GetDelays();
    bool timed = false;
    {
        sole::DelayLock lock(delays.lock);
        timed = delays.clock == nullptr;
        entry->due = NowLocked(delays) + milliseconds;
        if (s_PendingDelays == nullptr)
            s_PendingDelays = New<List<DelayEntry*>>();
        // After every entry due at the same time or earlier: equal times keep
        // creation order.
        int32_t at = s_PendingDelays->Count();
        while (at > 0 && (*s_PendingDelays)[at - 1]->due > entry->due)
            --at;
        s_PendingDelays->Insert(at, entry);
        if (timed && !delays.timer.joinable())
            delays.timer = std::thread(&TimerThreadMain, delays.timerGeneration);
    }
    // Under an injected clock the timer thread waits for the clock to change, not for new delays.
    if (timed)
        delays.changed.notify_all();
}
} // namespace

Task* Task::Delay(int32_t milliseconds)
{
    if (milliseconds < -1)
        Throw<ArgumentOutOfRangeException>("millisecondsDelay");
    if (milliseconds == 0)
        return get_CompletedTask();
    if (milliseconds == -1)
        return New<Task>();
    auto* entry = New<DelayEntry>();
    QueueDelay(entry, milliseconds);
    return entry;
}

Task* Task::DelayAgain(Task* last, int32_t milliseconds)
{
    if (milliseconds <= 0 || last == nullptr || last->GetClass() != DelayEntry::StaticClass())
        return Delay(milliseconds);
    // Completed, it is out of the list. An awaiter posted to resume still reads it; a continuation still
    // registered would be lost. (Once it ran to completion, the waiters' word holds its null failure.)
    const int32_t status = LockStatus(last->m_status);
    const bool again = status == kRanToCompletion && last->m_awaiter == nullptr && last->m_continuations == nullptr;
    if (again)
        last->m_awaiterContext = nullptr;
    UnlockStatus(last->m_status, again ? kWaitingForActivation : status);
    if (!again)
        return Delay(milliseconds);
    QueueDelay(static_cast<DelayEntry*>(last), milliseconds);
    return last;
}

namespace detail
{
void StopDelayTimer()
{
    Delays& delays = GetDelays();
    std::thread timer;
    {
        sole::DelayLock lock(delays.lock);
        ++delays.timerGeneration;
        timer = std::move(delays.timer);
    }
    delays.changed.notify_all();
    if (!timer.joinable())
        return;
    // A continuation on the timer thread that shuts the domain down cannot wait for its own thread.
    if (timer.get_id() == std::this_thread::get_id())
        timer.detach();
    else
        timer.join();
}
} // namespace detail

void SetTaskClock(TaskClock* clock)
{
    Delays& delays = GetDelays();
    {
        sole::DelayLock lock(delays.lock);
        delays.clock = clock;
    }
    delays.changed.notify_all();
}

int32_t FireDueDelays()
{
    Delays& delays = GetDelays();
    bool timed = false;
    int64_t now = 0;
    int32_t fired = 0;
    DueBatch due;
    do
    {
        {
            sole::DelayLock lock(delays.lock);
            if (!timed)
                now = NowLocked(delays);
            timed = true;
            TakeDueLocked(now, due);
        }
        CompleteDelays(due);
        fired += due.count;
    } while (due.count == DueBatch::kCapacity);
    return fired;
}

int64_t NextDelayDue()
{
    Delays& delays = GetDelays();
    sole::DelayLock lock(delays.lock);
    if (s_PendingDelays == nullptr || s_PendingDelays->Count() == 0)
        return -1;
    return (*s_PendingDelays)[0]->due;
}

Task* Task::WhenAll(Array<Task*>* tasks)
{
    if (tasks == nullptr)
        Throw<ArgumentNullException>("tasks");
    for (int32_t i = 0; i < tasks->Length(); ++i)
        if ((*tasks)[i] == nullptr)
            Throw<ArgumentException>("The tasks argument included a null value.", "tasks");
    // Steps and waits mostly hand back tasks that have already run: their sum is the shared completed task,
    // with nothing registered on any of them.
    bool allDone = true;
    for (int32_t i = 0; i < tasks->Length() && allDone; ++i)
        allDone = (*tasks)[i]->get_IsCompletedSuccessfully();
    if (allDone)
        return get_CompletedTask();
    // The combined task, the tasks and the count of those still running, shared
    // by every callback.
    struct State
    {
        Task* combined;
        Array<Task*>* tasks;
        int32_t remaining;
    };
    auto* state = static_cast<State*>(GC::Alloc(sizeof(State)));
    state->combined = New<Task>();
    state->tasks = tasks;
    state->remaining = tasks->Length();
    Task* combined = state->combined;
    Action<Task*>* onDone = Action<Task*>::FromLambda(
        [state](Task*)
        {
            if (std::atomic_ref<int32_t>(state->remaining).fetch_sub(1) != 1)
                return;
            Exception* failure = nullptr;
            for (int32_t i = 0; i < state->tasks->Length() && failure == nullptr; ++i)
                failure = (*state->tasks)[i]->get_Exception();
            if (state->combined->TryBeginCompletion())
                state->combined->FinishCompletion(failure);
        });
    for (int32_t i = 0; i < tasks->Length(); ++i)
        (*tasks)[i]->ContinueWith(onDone);
    return combined;
}

Task* Task::Run(Action<>* work)
{
    if (work == nullptr)
        Throw<ArgumentNullException>("action");
    Task* task = New<Task>();
    StartWorker(task, work, false);
    return task;
}

Task* Task::Run(Func<Task*>* work)
{
    if (work == nullptr)
        Throw<ArgumentNullException>("function");
    Task* task = New<Task>();
    StartWorker(task, work, true);
    return task;
}

void Task::Forget(Task* task)
{
    if (task == nullptr)
        Throw<ArgumentNullException>("task");
    SynchronizationContext* context = SynchronizationContext::get_Current();
    task->ContinueWith(Action<Task*>::FromLambda(
        [context](Task* done)
        {
            Exception* failure = done->get_Exception();
            if (failure == nullptr)
                return;
            if (context != nullptr)
                context->Post(RaiseCallback(), failure);
            else
                ReportUnhandledException(failure);
        }));
}

} // namespace Tarvik

TARVIK_REGISTER(Tarvik::detail::TaskContinuation, "mscorlib.dll", "System.Threading.Tasks", "TaskContinuation") {}
TARVIK_REGISTER(Tarvik::DelayEntry, "mscorlib.dll", "System.Threading.Tasks", "DelayEntry") {}
TARVIK_REGISTER(Tarvik::Task, "mscorlib.dll", "System.Threading.Tasks", "Task")
{
    using Tarvik::Task;
    r.Field("m_status", &Task::m_status).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_Status", &Task::get_Status);
    r.Method("get_IsCompleted", &Task::get_IsCompleted);
    r.Method("get_IsFaulted", &Task::get_IsFaulted);
    r.Method("get_Exception", &Task::get_Exception);
    r.Method("get_CompletedTask", &Task::get_CompletedTask);
    r.Method("Delay", &Task::Delay);
    r.Method("WhenAll", &Task::WhenAll);
}
