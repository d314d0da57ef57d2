#include "Runtime/Misc/EndOfFrameCallbacks.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"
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

// Queue index = parity holds the current frame's callbacks, the other the next frame's.
class EndOfFrameQueues
{
public:
    // Whatever is still queued runs before the queues go.
    ~EndOfFrameQueues()
    {
        Trigger();
        Trigger();
    }

    void Push(QueueNode* node, bool nextFrame)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Queues[nextFrame ? 1 - m_Parity : m_Parity].Push(node);
    }

    void Trigger()
    {
        // Pops one at a time so that a callback may enqueue onto the queue being drained.
        while (QueueNode* node = Pop(m_Parity))
        {
            EndOfFrameCallback* callback = node->callback;
            ZORVA_FREE(kMemThread, node);
            callback->Invoke();
        }
        Mutex::AutoLock lock(m_Mutex);
        m_Parity = 1 - m_Parity;
    }

private:
    QueueNode* Pop(int index)
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Queues[index].Pop();
    }

    Mutex m_Mutex;
    int m_Parity = 0;
    NodeQueue m_Queues[2];
};
RuntimeStatic<EndOfFrameQueues> s_Queues(kMemThread, alignof(EndOfFrameQueues), "Player", "EndOfFrameQueues");

struct PluginRecord
{
    int (*audioEffectDefinitions)(void* out);
    void (*deviceEvent)(int32_t rendererType, int32_t eventType);
    bool (*queryDeviceEvent)(int32_t eventType, int32_t mode);
    void* renderThreadEntry;
};
dynamic_array<PluginRecord> s_Plugins{kMemManager};
int32_t s_PluginRendererType = 0;
} // namespace

void EnqueueEndOfFrameCallback(EndOfFrameCallback* callback, bool nextFrame)
{
    QueueNode* node = static_cast<QueueNode*>(ZORVA_MALLOC(kMemThread, sizeof(QueueNode)));
    node->callback = callback;
    s_Queues->Push(node, nextFrame);
}

void TriggerEndOfFrameCallbacks()
{
    s_Queues->Trigger();
}

void CleanupEndOfFrameCallbacks()
{
    s_Queues.Destroy();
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

bool QueryPluginDeviceEvent(int32_t eventType, int32_t mode)
{
    bool answer = false;
    for (const PluginRecord& record : s_Plugins)
        if (record.queryDeviceEvent != nullptr)
            answer |= record.queryDeviceEvent(eventType, mode);
    return answer;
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
