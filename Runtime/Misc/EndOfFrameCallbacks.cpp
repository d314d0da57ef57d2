#include "Runtime/Misc/EndOfFrameCallbacks.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
struct QueueNode
{
    EndOfFrameCallback* callback;
    QueueNode* next;
};

// A FIFO guarded by a mutex: producers on any thread, the main thread pops. Nodes live under the Thread label.
struct NodeQueue
{
    QueueNode* head = nullptr;
    QueueNode* tail = nullptr;

    void Push(QueueNode* node)
    {
        node->next = nullptr;
        if (tail != nullptr)
            tail->next = node;
        else
            head = node;
        tail = node;
    }
    QueueNode* Pop()
    {
        QueueNode* node = head;
        if (node != nullptr)
        {
            head = node->next;
            if (head == nullptr)
                tail = nullptr;
        }
        return node;
    }
};

struct EndOfFrameQueues
{
    Mutex mutex;
    int parity = 0;
    NodeQueue queues[2];
};
EndOfFrameQueues s_Queues;

QueueNode* PopLocked(int index)
{
    Mutex::AutoLock lock(s_Queues.mutex);
    return s_Queues.queues[index].Pop();
}

// Pops one at a time so that a callback may enqueue onto the queue being drained.
void Drain(int index)
{
    while (QueueNode* node = PopLocked(index))
    {
        EndOfFrameCallback* callback = node->callback;
        ZORVA_FREE(kMemThread, node);
        callback->Invoke();
    }
}

struct PluginRecord
{
    int (*audioEffectDefinitions)(void* out);
    void (*deviceEvent)(int32_t rendererType, int32_t eventType);
    void* renderThreadEntry;
};
dynamic_array<PluginRecord> s_Plugins{kMemManager};
int32_t s_PluginRendererType = 0;
} // namespace

void EnqueueEndOfFrameCallback(EndOfFrameCallback* callback, bool nextFrame)
{
    QueueNode* node = static_cast<QueueNode*>(ZORVA_MALLOC(kMemThread, sizeof(QueueNode)));
    node->callback = callback;
    Mutex::AutoLock lock(s_Queues.mutex);
    const int index = nextFrame ? 1 - s_Queues.parity : s_Queues.parity;
    s_Queues.queues[index].Push(node);
}

void TriggerEndOfFrameCallbacks()
{
    Drain(s_Queues.parity);
    Mutex::AutoLock lock(s_Queues.mutex);
    s_Queues.parity = 1 - s_Queues.parity;
}

void CleanupEndOfFrameCallbacks()
{
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
}

void SendGfxDeviceEvent(int32_t rendererType, int32_t eventType)
{
    if (eventType == kGfxDeviceEventInitialize)
        s_PluginRendererType = rendererType;
    GetModuleCallbackRecord().gfxDeviceEvent.Invoke(eventType);
    for (const PluginRecord& record : s_Plugins)
        if (record.deviceEvent != nullptr)
            record.deviceEvent(rendererType, eventType);
}

int32_t GetPluginRendererType()
{
    return s_PluginRendererType;
}

int GetPluginCount()
{
    return static_cast<int>(s_Plugins.size());
}

int CallPluginAudioEffectEntry(int index, void* out)
{
    if (index < 0 || index >= GetPluginCount() || s_Plugins[index].audioEffectDefinitions == nullptr)
        return 0;
    return s_Plugins[index].audioEffectDefinitions(out);
}
