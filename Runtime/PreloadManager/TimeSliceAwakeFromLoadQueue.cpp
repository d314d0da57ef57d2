/*
 * Hands finished objects from the loading thread to the main thread through two queues.
 * OnObjectLoaded sorts each object by whether it has an upload fence, and IntegrateTimeSliced
 * drains the upload queue first, then the object queue, until a millisecond budget runs out or an
 * object is not ready. An entry leaves its queue only after its integration succeeded, so an
 * interrupted call resumes at the same object. The budget is measured with a replaceable clock.
 */
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"

#include <cstddef>

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
const size_t kInitialEntries = 1024;
const size_t kUnbounded = ~size_t(0);

double TickClockMs()
{
    return TicksToMilliseconds(ReadTimerTicks());
}
std::atomic<PreloadClock> s_Clock{&TickClockMs};

int ElapsedMs(double startMs)
{
    // Rounds to the nearest millisecond: 1.4 gives 1 and 1.5 gives 2, so a budget of 2 starts no
    // new work after 1.5 ms.
    return static_cast<int>(PreloadClockMs() - startMs + 0.5);
}

// Publishes and awakes one object when the loading thread does not hold the integration lock.
bool TryIntegrate(InstanceID instanceID)
{
    PersistentManager& manager = GetPersistentManager();
    if (!manager.TryLockIntegration())
        return false;
    manager.IntegrateOneAndUnlock(instanceID);
    return true;
}
} // namespace

double PreloadClockMs()
{
    return s_Clock.load(std::memory_order_acquire)();
}

void SetPreloadClock(PreloadClock clock)
{
    s_Clock.store(clock != nullptr ? clock : &TickClockMs, std::memory_order_release);
}

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue()
    : m_ObjectQueue(ZORVA_NEW(dynamic_ringbuffer<InstanceID>, kMemSerialization)(kInitialEntries, kUnbounded,
                                                                               kMemSerialization)),
      m_UploadQueue(ZORVA_NEW(dynamic_ringbuffer<UploadEntry>, kMemSerialization)(kInitialEntries, kUnbounded,
                                                                                kMemSerialization))
{
    static const char* const kNames[] = {"AnimationClip", "Texture", "AudioClip", "Mesh"};
    for (int i = 0; i < 4; ++i)
        m_EarlyTypes[i] = TypeManager::Get().FindTypeByName(kNames[i]);
}

TimeSliceAwakeFromLoadQueue::~TimeSliceAwakeFromLoadQueue()
{
    Clear();
}

void TimeSliceAwakeFromLoadQueue::Clear()
{
    ZORVA_DELETE(m_ObjectQueue, kMemSerialization);
    ZORVA_DELETE(m_UploadQueue, kMemSerialization);
    // Both pointers become null together, so testing m_ObjectQueue alone covers both queues. They
    // are plain pointers, so the loading thread must have stopped delivering objects by now.
    m_ObjectQueue = nullptr;
    m_UploadQueue = nullptr;
}

void TimeSliceAwakeFromLoadQueue::OnObjectLoaded(Object* object, void* user)
{
    TimeSliceAwakeFromLoadQueue& queue = *static_cast<TimeSliceAwakeFromLoadQueue*>(user);
    if (object == nullptr || queue.m_ObjectQueue == nullptr)
        return;
    UploadEntry upload;
    if (GetAsyncUploadFence(*object, upload.fence))
    {
        upload.instanceID = object->GetInstanceID();
        queue.m_UploadQueue->push_back(upload);
    }
    else
    {
        // Objects of other types are not queued here. The break keeps an object from being queued
        // twice.
        for (const RuntimeType* type : queue.m_EarlyTypes)
            if (type != nullptr && object->IsDerivedFrom(type))
            {
                queue.m_ObjectQueue->push_back(object->GetInstanceID());
                break;
            }
    }
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int budgetMs)
{
    if (m_ObjectQueue == nullptr)
        return true;
    const double start = PreloadClockMs();
    // Time is tested only between objects, so one slow object can overrun the budget; a budget of
    // 0 integrates nothing.
    while (ElapsedMs(start) < budgetMs)
    {
        UploadEntry* entry = m_UploadQueue->front();
        if (entry == nullptr)
            break;
        // An unfinished upload at the front also holds back the later uploads and the whole object
        // queue.
        if (!entry->fence.IsFinished() || !TryIntegrate(entry->instanceID))
            return false;
        m_UploadQueue->pop_front();
    }
    while (ElapsedMs(start) < budgetMs)
    {
        InstanceID* id = m_ObjectQueue->front();
        if (id == nullptr)
            break;
        if (!TryIntegrate(*id))
            return false;
        m_ObjectQueue->pop_front();
    }
    return m_UploadQueue->empty() && m_ObjectQueue->empty();
}
