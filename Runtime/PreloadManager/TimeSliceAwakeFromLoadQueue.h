#pragma once
// Objects that the loading thread finished, waiting for the main thread to publish and awake them a few
// at a time while loading goes on. Two single-producer single-consumer queues: objects whose data upload
// is still in flight (integrated in load order once their upload is done) and the rest.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Utilities/dynamic_ringbuffer.h"

class TimeSliceAwakeFromLoadQueue
{
public:
    TimeSliceAwakeFromLoadQueue();
    ~TimeSliceAwakeFromLoadQueue();
    TimeSliceAwakeFromLoadQueue(const TimeSliceAwakeFromLoadQueue&) = delete;
    TimeSliceAwakeFromLoadQueue& operator=(const TimeSliceAwakeFromLoadQueue&) = delete;

    // Loading thread: the object-loaded callback of a LoadProgress, with the queue as user data.
    static void OnObjectLoaded(Object* object, void* queue);
    // Loading thread: the queue that the persistent manager fills with the rest of an operation's objects.
    dynamic_ringbuffer<InstanceID>& GetObjectQueue() { return *m_ObjectQueue; }

    // Main thread; true when both queues are empty. Never waits for the loading thread.
    bool IntegrateTimeSliced(int budgetMs);
    // Drops whatever was not integrated and frees both queues.
    void Clear();

private:
    struct UploadEntry
    {
        AsyncUploadFence fence;
        InstanceID instanceID;
    };

    dynamic_ringbuffer<InstanceID>* m_ObjectQueue;
    dynamic_ringbuffer<UploadEntry>* m_UploadQueue;
    // AnimationClip, Texture, AudioClip and Mesh, where registered: integrated while loading goes on.
    const RuntimeType* m_EarlyTypes[4];
};

// Milliseconds of the clock that loading budgets are measured with; tests may replace it.
typedef double (*PreloadClock)();
double PreloadClockMs();
void SetPreloadClock(PreloadClock clock);
