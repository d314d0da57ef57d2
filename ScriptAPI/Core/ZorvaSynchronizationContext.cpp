#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Object.h"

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

// Posts to every context, counted under the queue's lock after the work is in: a drain that sees no post
// since its last locked look finds the queue empty without taking the lock (most frames post nothing). A post
// still adding during the check is left for the next drain, as one coming right after the check would be.
std::atomic<uint64_t> s_PostsMade{0};

void AddPending(WorkList* queue, const ZorvaSynchronizationContext::WorkRequest& work)
{
    Monitor::Lock lock(queue);
    queue->Add(work);
    s_PostsMade.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

ZorvaSynchronizationContext::ZorvaSynchronizationContext(int32_t mainThreadID)
    : m_AsyncWorkQueue(NewWorkList()), m_CurrentFrameWork(NewWorkList()), m_MainThreadID(mainThreadID)
{
}

ZorvaSynchronizationContext::ZorvaSynchronizationContext(List<WorkRequest>* queue, int32_t mainThreadID)
    : m_AsyncWorkQueue(queue), m_CurrentFrameWork(NewWorkList()), m_MainThreadID(mainThreadID)
{
}

void ZorvaSynchronizationContext::Send(Tarvik::SendOrPostCallback* callback, Tarvik::Object* state)
{
    // The main thread never waits for itself.
    if (m_MainThreadID == Tarvik::CurrentManagedThreadId())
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
    AddPending(m_AsyncWorkQueue, WorkRequest{callback, state, waitHandle});
    waitHandle->WaitOne();
}

void ZorvaSynchronizationContext::Post(Tarvik::SendOrPostCallback* callback, Tarvik::Object* state)
{
    AddPending(m_AsyncWorkQueue, WorkRequest{callback, state, nullptr});
}

Tarvik::SynchronizationContext* ZorvaSynchronizationContext::CreateCopy()
{
    return Tarvik::New<ZorvaSynchronizationContext>(m_AsyncWorkQueue, m_MainThreadID);
}

void ZorvaSynchronizationContext::Exec()
{
    ExecCounted();
}

int32_t ZorvaSynchronizationContext::ExecCounted()
{
    // Read before the lock: every post counted by then is in the queue when the lock is taken.
    const uint64_t posts = s_PostsMade.load(std::memory_order_relaxed);
    if (posts == m_postsSeenAtDrain && m_CurrentFrameWork->Count() == 0)
        return 0;
    {
        Monitor::Lock lock(m_AsyncWorkQueue);
        m_postsSeenAtDrain = posts;
        m_CurrentFrameWork->AddRange(m_AsyncWorkQueue);
        m_AsyncWorkQueue->Clear();
    }
    // The lock is not held here, so a callback may post more work (for the next frame) without deadlock.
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
    SynchronizationContext* current = SynchronizationContext::get_Current();
    if (current != nullptr && current->GetClass() == StaticClass())
        static_cast<ZorvaSynchronizationContext*>(current)->Exec();
}

int32_t ZorvaSynchronizationContext::ExecuteTasksCounted()
{
    SynchronizationContext* current = SynchronizationContext::get_Current();
    if (current != nullptr && current->GetClass() == StaticClass())
        return static_cast<ZorvaSynchronizationContext*>(current)->ExecCounted();
    return 0;
}

void ZorvaSynchronizationContext::WorkRequest::Invoke()
{
    try
    {
        Tarvik::Ref<Tarvik::SendOrPostCallback>(m_DelegateCallback)->Invoke(m_DelegateState);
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
