#pragma once
// Native callbacks run later: after a delay in game time, not before the next frame, repeatedly at a
// fixed rate, or at fixed points of the frame. Each call belongs to an object by instance ID and is
// dropped silently (its clean-up still runs) once that object is gone. The player loop runs the manager
// several times per frame, each time with a mask of the passes whose calls may run.

#include <cstdint>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"

class DelayedCallManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(DelayedCallManager, GlobalGameManager)
public:
    typedef int32_t CallbackFunction(Object* object, void* userData);
    typedef void CleanupFunction(void* userData);
    // Non-zero when the record's user data matches.
    typedef int32_t ShouldCancelFunction(void* recordUserData, void* userData);

    enum Mode : int32_t
    {
        kRunFixedFrameRate = 1,
        kRunDynamicFrameRate = 2,
        kRunStartupFrame = 4,
        kWaitForNextFrame = 8,
        kAfterLoadingCompleted = 16,
        kEndOfFrame = 32,
        kCallOnClearAll = 64,
    };

    // Repeat rates below this are raised to it, so that a repeating call cannot make one run catch up
    // without end.
    static constexpr float kMinimumRepeatRate = 0.001f;
    // Runs of one repeating call within one update. A call far behind (a large negative delay) would
    // otherwise catch up for as long as the time it missed divided by its rate; the periods beyond this
    // are dropped and the call resumes at its first period after now.
    static constexpr int32_t kMaxCatchUpRunsPerUpdate = 1000;

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    void PrepareDestroy() override;

    void CallDelayed(CallbackFunction* callback, int32_t objectID, void* userData, CleanupFunction* cleanup,
                     int32_t mode, float delay, float repeatRate);
    void CancelCallDelayed(int32_t objectID, CallbackFunction* callback, ShouldCancelFunction* shouldCancel,
                           void* userData);
    void CancelCallDelayed2(int32_t objectID, CallbackFunction* callbackA, CallbackFunction* callbackB);
    bool HasDelayedCall(int32_t objectID, CallbackFunction* callback, ShouldCancelFunction* shouldCancel,
                        void* userData);
    // One run over the calls that are due, limited to the passes in the mask.
    virtual void Update(int32_t mask);
    void ClearAll();

    size_t GetCallCount() const { return m_CallObjects.size(); }

private:
    struct Callback
    {
        double time;
        int32_t frame;
        float repeatRate;
        bool repeat;
        void* userData;
        CallbackFunction* call;
        CleanupFunction* cleanup;
        int32_t objectID;
        int32_t mode;
        int32_t timeStamp;
        // Runs made in the update numbered caughtUpStamp.
        int32_t caughtUpRuns;
        int32_t caughtUpStamp;
    };
    struct EarlierDue
    {
        bool operator()(const Callback& a, const Callback& b) const { return a.time < b.time; }
    };
    // Equal due times keep insertion order: the multiset inserts after equal keys.
    typedef std::multiset<Callback, EarlierDue, stl_allocator<Callback, kMemManagerId>> Container;

    // Erases a record; the run's saved-next position moves past it first.
    void Remove(Container::iterator it);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    int32_t m_CallObjectTimeStamp;
};

DelayedCallManager& GetDelayedCallManager();

// Destroys the object from the delayed calls once the delay has passed (also when they are all cleared).
void DestroyObjectDelayed(Object* object, float delay);
