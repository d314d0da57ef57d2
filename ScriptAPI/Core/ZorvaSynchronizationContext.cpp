#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Liveness.h"
#include "Tarvik/Registration.h"

#include <atomic>

namespace ZorvaEngine
{
using Tarvik::List;
using Tarvik::Monitor;

namespace
{
using WorkList = List<ZorvaSynchronizationContext::WorkRequest>;

// Other threads add to the pending queue only under its monitor and never wait while holding it, so the
// walk that finds what scripts still reference (unloading unused assets) reads the queue under that lock.
WorkList* NewWorkList()
{
    static const bool guarded = (Tarvik::LivenessGuardWithMonitor(WorkList::StaticClass()), true);
    static_cast<void>(guarded);
    return Tarvik::New<WorkList>(ZorvaSynchronizationContext::kInitialCapacity);
}

std::atomic_ref<uint64_t> Counter(uint64_t& value)
{
    return std::atomic_ref<uint64_t>(value);
}

// Asked by every post and drain: an attached thread's object is read inline, without the calls that attach.
int32_t CallingThreadId()
{
    Tarvik::Thread* thread = Tarvik::AttachedThread();
    return thread != nullptr ? thread->ManagedThreadId() : Tarvik::CurrentManagedThreadId();
}

Tarvik::SynchronizationContext* CallingThreadContext()
{
    Tarvik::Thread* thread = Tarvik::AttachedThread();
    return thread != nullptr ? static_cast<Tarvik::SynchronizationContext*>(thread->m_synchronizationContext)
                             : Tarvik::SynchronizationContext::get_Current();
}
} // namespace

ZorvaSynchronizationContext::ZorvaSynchronizationContext(int32_t mainThreadID)
    : m_AsyncWorkQueue(NewWorkList()), m_CurrentFrameWork(NewWorkList()), m_MainThreadID(mainThreadID), m_Origin(this),
      m_MainThreadWork(NewWorkList()), m_MainThreadWorkOrder(Tarvik::New<List<int64_t>>(kInitialCapacity))
{
}

ZorvaSynchronizationContext::ZorvaSynchronizationContext(ZorvaSynchronizationContext* original)
    : m_AsyncWorkQueue(original->m_AsyncWorkQueue), m_CurrentFrameWork(NewWorkList()),
      m_MainThreadID(original->m_MainThreadID), m_Origin(original->m_Origin)
{
}

void ZorvaSynchronizationContext::Send(Tarvik::SendOrPostCallback* callback, Tarvik::Object* state)
{
    // The main thread never waits for itself.
    if (m_MainThreadID == CallingThreadId())
    {
        Tarvik::Ref<Tarvik::SendOrPostCallback>(callback)->Invoke(state);
        return;
    }
    Tarvik::ManualResetEvent* waitHandle = Tarvik::New<Tarvik::ManualResetEvent>(false);
    struct DisposeOnExit
    {
        Tarvik::ManualResetEvent* handle;
        ~DisposeOnExit() { handle->Dispose(); }
    } dispose{waitHandle};
    {
        Monitor::Lock lock(m_AsyncWorkQueue);
        m_AsyncWorkQueue->Add(WorkRequest{callback, state, waitHandle});
        Counter(m_Origin->m_QueuedPosts).fetch_add(1, std::memory_order_release);
    }
    waitHandle->WaitOne();
}

void ZorvaSynchronizationContext::Post(Tarvik::SendOrPostCallback* callback, Tarvik::Object* state)
{
    ZorvaSynchronizationContext* origin = m_Origin;
    if (m_MainThreadID == CallingThreadId())
    {
        // Ordered after every post of another thread counted by now (and so after any the main thread has
        // heard of), before every later one. The count is noted only where it changed: most drains see one.
        const auto queued = static_cast<int64_t>(Counter(origin->m_QueuedPosts).load(std::memory_order_acquire));
        if (origin->m_LastNotedQueued != queued)
        {
            List<int64_t>* order = origin->m_MainThreadWorkOrder;
            order->Add(origin->m_MainThreadWork->Count());
            order->Add(queued);
            origin->m_LastNotedQueued = queued;
        }
        origin->m_MainThreadWork->Add(WorkRequest{callback, state, nullptr});
        return;
    }
    Monitor::Lock lock(m_AsyncWorkQueue);
    m_AsyncWorkQueue->Add(WorkRequest{callback, state, nullptr});
    Counter(origin->m_QueuedPosts).fetch_add(1, std::memory_order_release);
}

Tarvik::SynchronizationContext* ZorvaSynchronizationContext::CreateCopy()
{
    return Tarvik::New<ZorvaSynchronizationContext>(this);
}

void ZorvaSynchronizationContext::Exec()
{
    ExecCounted();
}

void ZorvaSynchronizationContext::TakePending(bool ownThread)
{
    ZorvaSynchronizationContext* origin = m_Origin;
    // Only the main thread touches its own posts; another thread's drain leaves them to the main thread's.
    List<WorkRequest>* own = ownThread ? origin->m_MainThreadWork : nullptr;
    const int32_t ownCount = own != nullptr ? own->Count() : 0;
    const auto takeOwn = [&](int32_t from, int32_t to)
    {
        for (int32_t i = from; i < to; ++i)
            m_CurrentFrameWork->Add((*own)[i]);
    };
    // Read before the lock: every post counted by then is in the queue when the lock is taken; one made later
    // waits for the next drain.
    const uint64_t queued = Counter(origin->m_QueuedPosts).load(std::memory_order_acquire);
    if (queued == Counter(origin->m_QueuedTaken).load(std::memory_order_relaxed))
    {
        // The main thread's posts alone (every drain of a board played headless): the lists trade places
        // instead of the work being copied from one to the other.
        if (own != nullptr && m_CurrentFrameWork->Count() == 0)
        {
            origin->m_MainThreadWork = m_CurrentFrameWork;
            m_CurrentFrameWork = own;
            origin->m_MainThreadWorkOrder->Clear();
            origin->m_LastNotedQueued = -1;
            return;
        }
        takeOwn(0, ownCount);
    }
    else
    {
        Monitor::Lock lock(m_AsyncWorkQueue);
        const int32_t count = m_AsyncWorkQueue->Count();
        const uint64_t taken = Counter(origin->m_QueuedTaken).load(std::memory_order_relaxed);
        Counter(origin->m_QueuedTaken).store(taken + static_cast<uint64_t>(count), std::memory_order_relaxed);
        // Each post of the main thread goes after the queued posts made before it: the runs of its posts that
        // saw no more queued posts than this one's place go first.
        List<int64_t>* order = origin->m_MainThreadWorkOrder;
        const int32_t runs = own != nullptr ? order->Count() / 2 : 0;
        int32_t run = 0;
        int32_t next = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            const int64_t index = static_cast<int64_t>(taken) + i;
            while (run < runs && (*order)[2 * run + 1] <= index)
                ++run;
            const int32_t upTo = run < runs ? static_cast<int32_t>((*order)[2 * run]) : ownCount;
            takeOwn(next, upTo);
            next = upTo;
            m_CurrentFrameWork->Add((*m_AsyncWorkQueue)[i]);
        }
        takeOwn(next, ownCount);
        m_AsyncWorkQueue->Clear();
    }
    if (own != nullptr)
    {
        own->Clear();
        origin->m_MainThreadWorkOrder->Clear();
        origin->m_LastNotedQueued = -1;
    }
}

int32_t ZorvaSynchronizationContext::ExecCounted()
{
    ZorvaSynchronizationContext* origin = m_Origin;
    const bool ownThread = m_MainThreadID == CallingThreadId();
    // Most frames post nothing: no lock and no list is touched then.
    if (m_CurrentFrameWork->Count() == 0 && (!ownThread || origin->m_MainThreadWork->Count() == 0) &&
        Counter(origin->m_QueuedPosts).load(std::memory_order_relaxed) ==
            Counter(origin->m_QueuedTaken).load(std::memory_order_relaxed))
        return 0;
    TakePending(ownThread);
    // No lock is held here, so a callback may post more work (for the next frame) without deadlock.
    const int32_t count = m_CurrentFrameWork->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        WorkRequest work = (*m_CurrentFrameWork)[i];
        work.Invoke();
    }
    m_CurrentFrameWork->Clear();
    return count;
}

void ZorvaSynchronizationContext::InitializeSynchronizationContext()
{
    if (SynchronizationContext::get_Current() == nullptr)
        SynchronizationContext::SetSynchronizationContext(
            Tarvik::New<ZorvaSynchronizationContext>(Tarvik::CurrentManagedThreadId()));
}

void ZorvaSynchronizationContext::ExecuteTasks()
{
    SynchronizationContext* current = CallingThreadContext();
    if (current != nullptr && current->GetClass() == StaticClass())
        static_cast<ZorvaSynchronizationContext*>(current)->Exec();
}

int32_t ZorvaSynchronizationContext::ExecuteTasksCounted()
{
    SynchronizationContext* current = CallingThreadContext();
    if (current != nullptr && current->GetClass() == StaticClass())
        return static_cast<ZorvaSynchronizationContext*>(current)->ExecCounted();
    return 0;
}

void ZorvaSynchronizationContext::WorkRequest::Invoke()
{
    try
    {
        // A delegate is never an engine object that teardown marks destroyed: the null check is all a checked
        // reference would make, without reading the delegate's class record on every resumed await.
        if (m_DelegateCallback == nullptr)
            Tarvik::detail::ThrowNullReference();
        m_DelegateCallback->Invoke(m_DelegateState);
    }
    catch (const Tarvik::ThrownException& e)
    {
        Debug::LogException(e.Get());
    }
    if (m_WaitHandle != nullptr)
        m_WaitHandle->Set();
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::ZorvaSynchronizationContext, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                "ZorvaSynchronizationContext")
{
    using ZorvaEngine::ZorvaSynchronizationContext;
    r.Field("m_AsyncWorkQueue", &ZorvaSynchronizationContext::m_AsyncWorkQueue).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_CurrentFrameWork", &ZorvaSynchronizationContext::m_CurrentFrameWork)
        .Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_MainThreadID", &ZorvaSynchronizationContext::m_MainThreadID).Flags(Tarvik::FieldAttributes::Private);
    r.Constructor<int32_t>();
    r.Method("Send", &ZorvaSynchronizationContext::Send);
    r.Method("Post", &ZorvaSynchronizationContext::Post);
    r.Method("CreateCopy", &ZorvaSynchronizationContext::CreateCopy);
    r.Method("Exec", &ZorvaSynchronizationContext::Exec);
    r.Method("InitializeSynchronizationContext", &ZorvaSynchronizationContext::InitializeSynchronizationContext);
    r.Method("ExecuteTasks", &ZorvaSynchronizationContext::ExecuteTasks);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::ZorvaSynchronizationContext::WorkRequest, ZorvaEngine::ZorvaSynchronizationContext,
                       ZorvaEngine::kCoreModuleImage, "WorkRequest")
{
    using WorkRequest = ZorvaEngine::ZorvaSynchronizationContext::WorkRequest;
    r.Field("m_DelegateCallback", &WorkRequest::m_DelegateCallback).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_DelegateState", &WorkRequest::m_DelegateState).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_WaitHandle", &WorkRequest::m_WaitHandle).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Invoke", &WorkRequest::Invoke);
}
