#pragma once
// Runs load and unload operations one at a time on the thread "Loading.PreloadManager" (highest priority
// first, equal priorities in queue order) and integrates them on the main thread, in the order they were
// taken, from "EarlyUpdate/UpdatePreloading" within a per-frame budget chosen by the thread's priority.
// The queue mutex guards both lists and is never held while an operation runs.
// Under a fixed frame step (TimeManager::SetFrameStep) an update instead waits for the loading thread and lands
// the first operation, so that the frame a load lands in never depends on the thread's speed.

#include <cstdint>

#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

class PreloadManager : public Thread
{
public:
    enum StepFlags : uint32_t
    {
        // Integrate even without scene activation, and never start the thread.
        kStepStopping = 1,
        // Integrate even without scene activation.
        kStepFinishAll = 2,
    };

    PreloadManager();
    ~PreloadManager();

    // Takes one reference; the caller keeps its own.
    void AddToQueue(PreloadManagerOperation* operation);
    // Main thread, once per frame.
    void UpdatePreloading();
    // One main-thread step, after an upload pass on the device (integration waits for uploads); true when it
    // completed an operation.
    bool UpdatePreloadingSingleStep(uint32_t flags, int budgetMs);
    // Blocks the main thread until every operation is performed and integrated.
    void WaitForAllAsyncOperationsToComplete();
    // Finishes the operation being performed, joins the thread and drops what was never taken.
    void Stop();

    bool IsLoadingOrQueued();
    // 2, 4, 10, 4 and 50 ms for priorities 0 to 4; 4 ms for any other.
    static int GetIntegrationBudgetMs(int priority);

private:
    void UpdatePreloadingStepped();
    // True while the first operation to integrate has still to be taken or performed by the loading thread.
    bool IsWaitingForLoadingThread();
    static void* ThreadEntry(void* manager);
    void ProcessSingleOperation();
    PreloadManagerOperation* TakeNextOperation();

    Semaphore m_WakeSemaphore;
    Semaphore m_IntegrationDoneSemaphore;
    Mutex m_QueueMutex;
    dynamic_array<PreloadManagerOperation*> m_Queue;
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue;
};

// Created on first use; the player stops and destroys it at shutdown.
PreloadManager& GetPreloadManager();
void DestroyPreloadManager();
// The function behind "EarlyUpdate/UpdatePreloading".
void UpdatePreloading();
