// System.Threading.Tasks as script code uses it: tasks, C++20 coroutines that
// return them (Async<T>), completion sources, delays on an injectable clock,
// when-all, and work on worker threads.
//
//     Tarvik::Async<int32_t> Fill()
//     {
//         co_await Tarvik::Task::Delay(10);   // resumes through the context
//         the await began on co_return 5;
//     }
//     Tarvik::Async<> Run() { int32_t n = co_await Fill(); ... }
//
// A coroutine runs synchronously up to its first await of a pending task. An
// await captures the calling thread's current synchronization context and
// resumes through it (Post), so awaits begun on the main thread resume in the
// main thread's drain; an await on a thread without a context resumes on the
// thread that completes the task. An await of a completed task continues at
// once. Frames are collector memory, so references in coroutine locals stay
// alive while suspended. A failed task hands its exception to every awaiter
// (rethrown at the await); Forget logs the failure of a task nobody waits for.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Object.h"
#include "Tarvik/Registration.h"

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Tarvik
{

// The thread that completes delays when no clock is set: started by the first delay, ended with the root
// domain.
inline constexpr const char* kTimerThreadName = "Tarvik.Timer";

class SynchronizationContext;
class Task;
template <class T> class TaskOf;

namespace detail
{
Class* TaskOfDefinition();
Class* TaskCompletionSourceDefinition();

// One waiter of a task: a suspended coroutine frame, resumed through the
// context it awaited on (inline when it had none), or a callback run on the
// completing thread.
class TaskContinuation final : public Object
{
    TARVIK_CLASS(TaskContinuation, Object)

public:
    void* frame = nullptr;
    SynchronizationContext* context = nullptr;
    Action<Task*>* callback = nullptr;
    TaskContinuation* next = nullptr;
};
} // namespace detail

// System.Threading.Tasks.Task.
class Task : public Object
{
    TARVIK_CLASS(Task, Object)

public:
    // Status values, as System.Threading.Tasks.TaskStatus numbers them.
    static constexpr int32_t kWaitingForActivation = 1;
    static constexpr int32_t kRanToCompletion = 5;
    static constexpr int32_t kFaulted = 7;
    // Claimed by a completer, between TryBeginCompletion and FinishCompletion (no status number of its own).
    static constexpr int32_t kCompleting = 0x10;
    // The status word's lock bit, held around a task's waiters and its final status against a completion on
    // another thread: a task's own word, so that a wait takes one atomic operation rather than a shared mutex.
    static constexpr int32_t kStatusLocked = 0x100;

    Task() = default;

    // Read on every await and step: inline, one acquire load (the status is stored last, with release, once the
    // exception is in place).
    int32_t get_Status() const
    {
        const int32_t status =
            std::atomic_ref<int32_t>(const_cast<int32_t&>(m_status)).load(std::memory_order_acquire) & ~kStatusLocked;
        return status == kCompleting ? kWaitingForActivation : status;
    }
    bool get_IsCompleted() const
    {
        const int32_t status = get_Status();
        return status == kRanToCompletion || status == kFaulted;
    }
    bool get_IsFaulted() const { return get_Status() == kFaulted; }
    bool get_IsCompletedSuccessfully() const { return get_Status() == kRanToCompletion; }
    // The failure of a faulted task; null otherwise.
    Exception* get_Exception() const;
    // Raises the failure of a faulted task.
    void ThrowIfFaulted() const;

    // The one shared task that has already completed successfully. Most steps and waits hand it back: read
    // inline once made.
    static Task* get_CompletedTask()
    {
        Task* task = s_completedTask.load(std::memory_order_acquire);
        return task != nullptr ? task : MakeCompletedTask();
    }
    static Task* FromException(Exception* exception);
    // Completes once the milliseconds have passed on the task clock (0: completed
    // at once; -1: never). Delays due at the same time complete in creation
    // order.
    static Task* Delay(int32_t milliseconds);
    // Delay for a loop that awaits each of its delays and hands none of them to anyone else: the delay it made
    // last, finished and resumed, starts again as the same task, so the loop makes no new one per wait. Any
    // other task (null, not a delay, pending, faulted, with a waiter still to resume) is left alone and a new
    // delay is made, as Delay would.
    static Task* DelayAgain(Task* last, int32_t milliseconds);
    // Completes once every task has; faulted with the failure of the first
    // faulted task in array order. ArgumentNullException for a null array,
    // ArgumentException for a null element.
    static Task* WhenAll(Array<Task*>* tasks);
    // Runs the work on a new worker thread registered with the collector.
    static Task* Run(Action<>* work);
    // Runs asynchronous work on a worker thread; completes as the task it returns
    // does.
    static Task* Run(Func<Task*>* work);
    // For a task nobody waits for: its failure is raised on the synchronization
    // context current now (whose drain logs it), or reported as unhandled when
    // there is none.
    static void Forget(Task* task);

    // Completion protocol (sources, coroutines, combinators): TryBeginCompletion
    // claims the task for exactly one completer; the claimant stores any result,
    // then calls FinishCompletion.
    bool TryBeginCompletion();
    void FinishCompletion(Exception* exception);
    // Registers a waiter; runs it at once (as a completion would) when the task
    // has completed.
    void AddContinuation(detail::TaskContinuation* continuation);
    // For await: a continuation that resumes the frame through the calling
    // thread's current context.
    void AwaitFrom(void* frame);
    void ContinueWith(Action<Task*>* callback);

private:
    static Task* MakeCompletedTask();
    static std::atomic<Task*> s_completedTask;

public:
    int32_t m_status = kWaitingForActivation;
    // A task takes listed waiters only until it finishes and has a failure only from then on: the two share a
    // word, which keeps a delay entry (a task with its due time) in four collector granules.
    union
    {
        detail::TaskContinuation* m_continuations = nullptr;
        Exception* m_exception;
    };
    // The first frame to await the task and the context it awaited on, held by the task itself: most tasks have
    // that one waiter, which then needs no continuation record. It resumes before the listed continuations.
    void* m_awaiter = nullptr;
    SynchronizationContext* m_awaiterContext = nullptr;
};

// System.Threading.Tasks.Task`1: a task with a result.
template <class T> class TaskOf final : public Task
{
    TARVIK_CLASS_BODY(TaskOf, Task)

public:
    static Class* StaticClass()
    {
        static Class* const k =
            detail::DefineGenericInstance<TaskOf>(detail::TaskOfDefinition(), {ClassOf<T>()}, &Describe);
        return k;
    }

    TaskOf() = default;

    // The result; raises the failure of a faulted task. Read it once the task has
    // completed.
    T get_Result() const
    {
        ThrowIfFaulted();
        return m_result;
    }
    bool TrySetResult(T value)
    {
        if (!TryBeginCompletion())
            return false;
        m_result = value;
        FinishCompletion(nullptr);
        return true;
    }

    T m_result{};

private:
    static void Describe(Class*) {}
};

// System.Threading.Tasks.TaskCompletionSource`1: a task completed by hand, from
// any thread.
template <class T> class TaskCompletionSource final : public Object
{
    TARVIK_CLASS_BODY(TaskCompletionSource, Object)

public:
    static Class* StaticClass()
    {
        static Class* const k = detail::DefineGenericInstance<TaskCompletionSource>(
            detail::TaskCompletionSourceDefinition(), {ClassOf<T>()}, &Describe);
        return k;
    }

    TaskCompletionSource() : m_task(New<TaskOf<T>>()) {}

    TaskOf<T>* get_Task() const { return m_task; }
    bool TrySetResult(T value) { return m_task->TrySetResult(value); }
    bool TrySetException(Exception* exception)
    {
        if (exception == nullptr)
            Throw<ArgumentNullException>("exception");
        if (!m_task->TryBeginCompletion())
            return false;
        m_task->FinishCompletion(exception);
        return true;
    }
    // InvalidOperationException when the task has completed already.
    void SetResult(T value)
    {
        if (!TrySetResult(value))
            ThrowAlreadyCompleted();
    }
    void SetException(Exception* exception)
    {
        if (!TrySetException(exception))
            ThrowAlreadyCompleted();
    }

private:
    static void ThrowAlreadyCompleted()
    {
        Throw<InvalidOperationException>("An attempt was made to transition a task to a final state when it had "
                                         "already completed.");
    }
    static void Describe(Class* klass)
    {
        ClassBuilder<TaskCompletionSource> r(klass);
        r.template Constructor<>();
    }

    TaskOf<T>* m_task;
};

// The clock delays count on. Injected clocks do not fire delays by themselves:
// their owner calls FireDueDelays after moving them (VirtualTaskClock does);
// the default monotonic clock has a timer thread.
class TaskClock
{
public:
    virtual ~TaskClock() = default;
    virtual int64_t NowMilliseconds() = 0;
};
// Null restores the monotonic clock.
void SetTaskClock(TaskClock* clock);
// Completes the delays whose due time has come, earliest first, equal times in
// creation order; returns how many.
int32_t FireDueDelays();
// The due time of the earliest pending delay on the clock; -1 when none waits.
int64_t NextDelayDue();

class VirtualTaskClock final : public TaskClock
{
public:
    int64_t NowMilliseconds() override { return m_now; }
    // Moves the clock on and completes the delays that fell due.
    void Advance(int64_t milliseconds)
    {
        m_now += milliseconds;
        FireDueDelays();
    }

private:
    int64_t m_now = 0;
};

namespace detail
{
Exception* CurrentExceptionAsScript();

template <class TaskType> struct AsyncPromiseBase
{
    TaskType* task = New<TaskType>();
    Exception* failure = nullptr;

    static void* operator new(std::size_t bytes);
    static void operator delete(void* frame, std::size_t bytes) noexcept { ReturnSmallBlock(frame, bytes); }

    std::suspend_never initial_suspend() noexcept { return {}; }
    // The frame goes first; then the task completes and its waiters run.
    struct FinalAwaiter
    {
        bool await_ready() noexcept { return false; }
        template <class P> void await_suspend(std::coroutine_handle<P> handle) noexcept
        {
            TaskType* task = handle.promise().task;
            Exception* failure = handle.promise().failure;
            handle.destroy();
            // Only the routine itself completes its task: no claim to make first.
            task->FinishCompletion(failure);
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { failure = CurrentExceptionAsScript(); }

    struct TaskAwaiter
    {
        Task* awaited;
        bool await_ready() const { return awaited->get_IsCompleted(); }
        void await_suspend(std::coroutine_handle<> handle) { awaited->AwaitFrom(handle.address()); }
        void await_resume() const { awaited->ThrowIfFaulted(); }
    };
    template <class R> struct ResultAwaiter
    {
        TaskOf<R>* awaited;
        bool await_ready() const { return awaited->get_IsCompleted(); }
        void await_suspend(std::coroutine_handle<> handle) { awaited->AwaitFrom(handle.address()); }
        R await_resume() const { return awaited->get_Result(); }
    };

    TaskAwaiter await_transform(Task* awaited)
    {
        if (awaited == nullptr)
            ThrowNullReference();
        return {awaited};
    }
    template <class R> ResultAwaiter<R> await_transform(TaskOf<R>* awaited)
    {
        if (awaited == nullptr)
            ThrowNullReference();
        return {awaited};
    }
    template <class A> decltype(auto) await_transform(A&& awaitable)
    {
        if constexpr (requires { awaitable.Get(); })
            return await_transform(awaitable.Get());
        else
            return std::forward<A>(awaitable);
    }
};

void* AllocateFrame(std::size_t bytes);
template <class TaskType> void* AsyncPromiseBase<TaskType>::operator new(std::size_t bytes)
{
    return AllocateFrame(bytes);
}

// The context an await begun now on the calling thread resumes through (null: the completing thread resumes it).
SynchronizationContext* AwaitContext();
} // namespace detail

// For a routine that goes through the waits of work it would otherwise leave to a routine of its own, and must
// go on exactly where that routine's end would have resumed it. Await(task) awaits without raising the task's
// failure (the caller reads it) and notes the context of the first await that suspends. End() then resumes the
// routine through that context as a finished routine's task resumes its awaiter: posted behind what is posted
// already, or at once when nothing suspended or there was no context. The post's record is made once per
// WaitThrough and used again, so a routine keeps one for all its runs; Begin() starts each run.
class WaitThrough
{
public:
    struct Waiting
    {
        WaitThrough* through;
        Task* awaited;
        bool await_ready() const { return awaited->get_IsCompleted(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            if (!through->m_suspended)
            {
                through->m_suspended = true;
                through->m_context = detail::AwaitContext();
            }
            awaited->AwaitFrom(handle.address());
        }
        void await_resume() const {}
    };
    struct Ending
    {
        WaitThrough* through;
        bool await_ready() const { return !through->m_suspended || through->m_context == nullptr; }
        void await_suspend(std::coroutine_handle<> handle) { through->PostResume(handle.address()); }
        void await_resume() const {}
    };

    void Begin()
    {
        m_suspended = false;
        m_context = nullptr;
    }
    Waiting Await(Task* task)
    {
        if (task == nullptr)
            detail::ThrowNullReference();
        return {this, task};
    }
    Ending End() { return {this}; }
    // Some await of this run suspended the routine (its work did not finish at once).
    bool Suspended() const { return m_suspended; }
    // Takes in a run of another one that went through waits nested inside this run's: if it suspended, so did
    // this run, through the context of its first suspending await.
    void Absorb(const WaitThrough& inner)
    {
        if (!m_suspended && inner.m_suspended)
        {
            m_suspended = true;
            m_context = inner.m_context;
        }
    }

private:
    void PostResume(void* frame);

    SynchronizationContext* m_context = nullptr;
    detail::TaskContinuation* m_carrier = nullptr;
    bool m_suspended = false;
};

// The return type of asynchronous script routines: the routine's task, Task for
// Async<> and TaskOf<T> for Async<T>.
template <class T = void> class Async
{
public:
    using TaskType = std::conditional_t<std::is_void_v<T>, Task, TaskOf<T>>;

    struct ValuePromise : detail::AsyncPromiseBase<TaskType>
    {
        Async get_return_object() { return Async(this->task); }
        template <class V> void return_value(V&& value) { this->task->m_result = std::forward<V>(value); }
    };
    struct VoidPromise : detail::AsyncPromiseBase<TaskType>
    {
        Async get_return_object() { return Async(this->task); }
        void return_void() noexcept {}
    };
    using promise_type = std::conditional_t<std::is_void_v<T>, VoidPromise, ValuePromise>;

    explicit Async(TaskType* task) : m_task(task) {}
    static Class* StaticClass() { return TaskType::StaticClass(); }

    TaskType* Get() const { return m_task; }
    TaskType* operator->() const { return m_task; }
    operator TaskType*() const { return m_task; }
    Object* ToObject() const { return m_task; }

private:
    TaskType* m_task;
};

} // namespace Tarvik
