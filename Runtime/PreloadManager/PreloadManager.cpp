#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <climits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"

namespace
{
PreloadManager* s_PreloadManager = nullptr;

int RoundMs(double ms)
{
    return static_cast<int>(ms + 0.5);
}
} // namespace

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = ZORVA_NEW(PreloadManager, kMemManager)();
    return *s_PreloadManager;
}

void DestroyPreloadManager()
{
    if (s_PreloadManager == nullptr)
        return;
    s_PreloadManager->Stop();
    ZORVA_DELETE(s_PreloadManager, kMemManager);
    s_PreloadManager = nullptr;
}

void UpdatePreloading()
{
    // Nothing was ever queued while no manager exists.
    if (s_PreloadManager != nullptr)
        s_PreloadManager->UpdatePreloading();
}

PreloadManager::PreloadManager() : m_Queue(kMemDynamicArray), m_IntegrationQueue(kMemDynamicArray)
{
    SetName("Loading.PreloadManager");
    SetPriority(kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

int PreloadManager::GetIntegrationBudgetMs(int priority)
{
    static const int kBudgets[] = {2, 4, 10, 4, 50};
    return priority >= 0 && priority <= 4 ? kBudgets[priority] : 4;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    operation->AddRef();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_Queue.push_back(operation);
    }
    m_WakeSemaphore.Signal();
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_Queue.empty() || !m_IntegrationQueue.empty();
}

// Loading thread ------------------------------------------------------------------------------------------

void* PreloadManager::ThreadEntry(void* user)
{
    PreloadManager& manager = *static_cast<PreloadManager*>(user);
    // Loading makes script objects (script fields of loaded objects): the thread joins the script runtime
    // when it is up, and leaves it when it ends.
    if (ScriptingDomainPtr domain = GetScriptingDomain())
        ScriptingThreadAttach(domain);
    for (;;)
    {
        manager.m_WakeSemaphore.Wait();
        if (manager.IsQuitSignaled())
            break;
        manager.ProcessSingleOperation();
        GetMemoryManager().ThreadFrameUpdate();
    }
    return nullptr;
}

PreloadManagerOperation* PreloadManager::TakeNextOperation()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_Queue.empty())
        return nullptr;
    // Only a strictly higher priority replaces the first found, so equal ones keep their queue order.
    size_t best = 0;
    int32_t bestPriority = m_Queue[0]->GetPriority();
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        const int32_t priority = m_Queue[i]->GetPriority();
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_Queue[best];
    m_Queue.erase(m_Queue.begin() + best);
    m_IntegrationQueue.push_back(operation);
    return operation;
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = TakeNextOperation();
    if (operation == nullptr)
        return;
    operation->m_StartTime = ReadTimerTicks();
    operation->Perform();
    operation->m_PerformTime = ReadTimerTicks() - operation->m_StartTime;
    const bool parallel = operation->AllowParallelExecution();
    operation->SetState(PreloadManagerOperation::kPerformed);
    if (!parallel)
        m_IntegrationDoneSemaphore.Wait();
}

// Main thread ---------------------------------------------------------------------------------------------

bool PreloadManager::UpdatePreloadingSingleStep(uint32_t flags, int budgetMs)
{
    if (!IsRunning() && (flags & kStepStopping) == 0)
    {
        bool queued;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            queued = !m_Queue.empty();
        }
        if (queued)
        {
            SetTempAllocatorBlockSize(0x40000);
            Run(&ThreadEntry, this);
        }
    }
    // Integration waits for uploads from stream files: a pass here lands them, including while the main thread
    // sits in WaitForAllAsyncOperationsToComplete, where no frame's upload pass runs.
    AsyncUploadTimeSlicedUpdate();

    PreloadManagerOperation* operation;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_IntegrationQueue.empty())
            return false;
        operation = m_IntegrationQueue[0];
    }

    // Read before integrating: time-sliced work done while the thread still performs is not the end.
    const int32_t state = operation->GetState();
    const uint64_t sliceStart = ReadTimerTicks();
    const bool sliced = operation->IntegrateTimeSliced(budgetMs);
    operation->m_TimeSlicedIntegrationTime += ReadTimerTicks() - sliceStart;
    if (!sliced || state != PreloadManagerOperation::kPerformed)
        return false;
    if (!operation->GetAllowSceneActivation() && (flags & (kStepStopping | kStepFinishAll)) == 0)
        return false;

    const uint64_t integrateStart = ReadTimerTicks();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_IntegrationQueue.erase(m_IntegrationQueue.begin());
    }
    operation->IntegrateMainThread();
    if (!operation->AllowParallelExecution())
        m_IntegrationDoneSemaphore.Signal();
    const uint64_t end = ReadTimerTicks();
    operation->ReportTimings(static_cast<float>(TicksToMilliseconds(operation->m_PerformTime)),
                             static_cast<float>(TicksToMilliseconds(end - integrateStart)),
                             static_cast<float>(TicksToMilliseconds(operation->m_TimeSlicedIntegrationTime)),
                             static_cast<float>(TicksToMilliseconds(end - operation->m_StartTime)));

    operation->SetState(PreloadManagerOperation::kDone);
    operation->InvokeCompletionEvent();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_IntegrationQueue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    if (TimeManager::GetFrameStep() > 0.0)
    {
        UpdatePreloadingStepped();
        return;
    }

    const int budget = GetIntegrationBudgetMs(GetPriority());
    const double start = PreloadClockMs();
    int remaining = budget;
    do
    {
        if (!UpdatePreloadingSingleStep(0, remaining))
            break;
        remaining = budget - RoundMs(PreloadClockMs() - start);
    } while (remaining > 0);
}

// Every frame under a fixed step lands the same loads whatever the machine's load: the first operation is waited
// for and, once the loading thread has performed it, integrated without a time budget; one lands per update, as
// on an idle machine, where the thread has rarely performed the next one by then. An operation whose scene
// activation is held, or that waits for a later frame of its own, stays, with everything behind it.
void PreloadManager::UpdatePreloadingStepped()
{
    while (!UpdatePreloadingSingleStep(0, INT_MAX) && IsWaitingForLoadingThread())
        Thread::Sleep(0.001);
}

bool PreloadManager::IsWaitingForLoadingThread()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_IntegrationQueue.empty())
        return !m_Queue.empty();
    return m_IntegrationQueue[0]->GetState() != PreloadManagerOperation::kPerformed;
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int priority = GetPriority();
    SetPriority(kHighPriority);
    while (IsLoadingOrQueued())
    {
        UpdatePreloadingSingleStep(kStepFinishAll, 16);
        Thread::Sleep(0.010);
        Thread::Sleep(0.001);
    }
    SetPriority(priority);
}

void PreloadManager::Stop()
{
    SignalQuit();
    m_WakeSemaphore.Signal();
    for (;;)
    {
        bool integrating;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrating = !m_IntegrationQueue.empty();
        }
        if (!IsRunning() && !integrating)
            break;
        UpdatePreloadingSingleStep(kStepStopping, INT_MAX);
        Thread::Sleep(0.010);
    }
    WaitForExit(false);
    m_WakeSemaphore.Reset();

    Mutex::AutoLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_Queue)
    {
        operation->CancelFinalCallback();
        operation->Release();
    }
    m_Queue.clear();
}
