/*
 * Queues callbacks that run on an object once a given time is reached, either once or repeatedly.
 * CallDelayed turns a request into a record in a container sorted by due time, and Update walks it
 * from the front until it meets a record that is not yet due. Callbacks may add or cancel calls
 * during that walk, so removals go through Remove, which keeps the shared m_NextIterator valid.
 * Records name their object by ID, which is looked up again before each call.
 */
#include "Runtime/GameCode/CallDelayed.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ManagedTempMemScope.h"
#include "Runtime/Utilities/LogAssert.h"

ZORVA_IMPLEMENT_OBJECT(DelayedCallManager, 98, kTypeNoFlags)

DelayedCallManager& GetDelayedCallManager()
{
    return *static_cast<DelayedCallManager*>(GetManagerBySlot(ManagerContext::kDelayedCallManager));
}

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_CallObjects(), m_NextIterator(m_CallObjects.end()), m_CallObjectTimeStamp(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::PrepareDestroy()
{
    ClearAll();
    Super::PrepareDestroy();
}

void DelayedCallManager::CallDelayed(CallbackFunction* callback, int32_t objectID, void* userData,
                                     CleanupFunction* cleanup, int32_t mode, float delay, float repeatRate)
{
    if (repeatRate < 0.0f || std::isnan(repeatRate))
    {
        // A negative rate would keep the call due forever within one run.
        ErrorStringMsg("Delayed call refused: the repeat rate %f is negative", static_cast<double>(repeatRate));
        // The manager takes charge of userData on entry, so a refused call has to release it as
        // well.
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }
    if (!std::isfinite(delay))
    {
        // A NaN due time breaks the order of the set, and every call sorted after it would never run.
        ErrorStringMsg("Delayed call refused: the delay %f is not finite", static_cast<double>(delay));
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }
    // Zero means a single call and is left alone; other rates are raised to the minimum.
    if (repeatRate != 0.0f && repeatRate < kMinimumRepeatRate)
        repeatRate = kMinimumRepeatRate;

    const TimeManager* time = GetTimeManagerPtr();
    // Starts at the largest value so that the earlier clock wins when both rate flags are set:
    // fixed time 3.98 and frame time 4.00 with a delay of 0.5 give a due time of 4.48.
    double base = std::numeric_limits<double>::max();
    if (mode & kRunFixedFrameRate)
        base = time != nullptr ? time->GetFixedTime() : 0.0;
    if (mode & kRunDynamicFrameRate)
    {
        const double frameTime = time != nullptr ? time->GetFrameTime() : 0.0;
        base = frameTime < base ? frameTime : base;
    }
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
        base = time != nullptr ? time->GetCurTime() : 0.0;

    Callback record;
    record.time = base + static_cast<double>(delay);
    // At frame 120 a waiting call gets 121 and is held back until then. The value -1 lies below
    // any frame count, so it holds nothing back.
    record.frame = (mode & kWaitForNextFrame) ? (time != nullptr ? time->GetFrameCount() : 0) + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = callback;
    record.cleanup = cleanup;
    record.objectID = objectID;
    record.mode = mode;
    // Update raises the stamp before it walks. A call added by a callback thus carries the stamp
    // of the current run and waits for the next one, even when it is already due.
    record.timeStamp = m_CallObjectTimeStamp;
    record.caughtUpRuns = 0;
    record.caughtUpStamp = 0;
    m_CallObjects.insert(record);
}

void DelayedCallManager::Remove(Container::iterator it)
{
    // Erasing the record that Update is to visit next would leave it with a dead iterator, so that
    // iterator moves on first.
    if (it == m_NextIterator)
        ++m_NextIterator;
    m_CallObjects.erase(it);
}

void DelayedCallManager::CancelCallDelayed(int32_t objectID, CallbackFunction* callback,
                                           ShouldCancelFunction* shouldCancel, void* userData)
{
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        Container::iterator current = it++;
        if (current->objectID != objectID || current->call != callback)
            continue;
        if (shouldCancel != nullptr && shouldCancel(current->userData, userData) == 0)
            continue;
        // Copied out because the record no longer exists after Remove. Cleanup runs last, when the
        // record can no longer be found.
        CleanupFunction* cleanup = current->cleanup;
        void* data = current->userData;
        Remove(current);
        if (cleanup != nullptr)
            cleanup(data);
    }
}

void DelayedCallManager::CancelCallDelayed2(int32_t objectID, CallbackFunction* callbackA, CallbackFunction* callbackB)
{
    for (Container::iterator it = m_CallObjects.begin(); it != m_CallObjects.end();)
    {
        Container::iterator current = it++;
        if (current->objectID != objectID || (current->call != callbackA && current->call != callbackB))
            continue;
        CleanupFunction* cleanup = current->cleanup;
        void* data = current->userData;
        Remove(current);
        if (cleanup != nullptr)
            cleanup(data);
    }
}

// A one-shot call is removed before it runs, so its own callback does not find it here; a
// repeating call is found through its rescheduled copy.
bool DelayedCallManager::HasDelayedCall(int32_t objectID, CallbackFunction* callback,
                                        ShouldCancelFunction* shouldCancel, void* userData)
{
    for (const Callback& record : m_CallObjects)
        if (record.objectID == objectID && record.call == callback &&
            (shouldCancel == nullptr || shouldCancel(record.userData, userData) != 0))
            return true;
    return false;
}

void DelayedCallManager::Update(int32_t mask)
{
    // Script temporaries of the calls made in this run live until it ends.
    ManagedTempMemScope scriptTemporaries;
    ManagedTempMemScope::Begin(scriptTemporaries);
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    const int32_t frame = time != nullptr ? time->GetFrameCount() : 0;
    ++m_CallObjectTimeStamp;

    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end() && it->time <= now)
    {
        m_NextIterator = std::next(it);
        // A copy, because the record is erased before its callback runs.
        const Callback record = *it;
        // Skipped records stay queued: those for another kind of run, those added during this run
        // and those waiting for a later frame.
        if ((record.mode & mask) == 0 || record.timeStamp == m_CallObjectTimeStamp || record.frame > frame)
        {
            it = m_NextIterator;
            continue;
        }

        Object* object = Object::IDToPointer(record.objectID);
        // The object is gone, so the call is dropped and only its data is released.
        if (object == nullptr)
        {
            Remove(it);
            if (record.cleanup != nullptr)
                record.cleanup(record.userData);
            it = m_NextIterator;
            continue;
        }

        if (record.repeat)
        {
            Callback copy = record;
            // Counted from the due time rather than from now, so the rate does not drift. A call
            // due at 1.0 with rate 0.5 runs for 1.0, 1.5 and 2.0 when now is 2.2, and the copy for
            // 2.5 waits.
            copy.time += record.repeatRate;
            if (record.mode & kWaitForNextFrame)
                copy.frame = frame + 1;
            // The count carries on only if the previous repeat happened in this same run;
            // otherwise it starts again at 1.
            copy.caughtUpRuns = record.caughtUpStamp == m_CallObjectTimeStamp ? record.caughtUpRuns + 1 : 1;
            copy.caughtUpStamp = m_CallObjectTimeStamp;
            if (copy.caughtUpRuns >= kMaxCatchUpRunsPerUpdate && copy.time <= now)
            {
                // Drop the rest of the backlog, keeping the call's phase.
                copy.time += std::floor((now - copy.time) / record.repeatRate + 1.0) * record.repeatRate;
                if (copy.time <= now)
                    copy.time = now + record.repeatRate;
            }
            m_CallObjects.insert(copy);
            // The copy lands after this record; when it is still due it must be the next one visited, so
            // that missed periods are caught up in this run.
            m_NextIterator = std::next(it);
            // No cleanup here, since the copy now carries userData.
            Remove(it);
            record.call(object, record.userData);
        }
        else
        {
            Remove(it);
            // A callback that returns 1 has its userData released here; with any other result
            // cleanup is not called.
            if (record.call(object, record.userData) == 1 && record.cleanup != nullptr)
                record.cleanup(record.userData);
        }
        it = m_NextIterator;
    }
    // Outside a run this matches no record, so Remove only erases.
    m_NextIterator = m_CallObjects.end();
    ManagedTempMemScope::End(scriptTemporaries);
}

void DelayedCallManager::ClearAll()
{
    // Starts from the front each time, so calls that the callbacks add are cleared too.
    while (!m_CallObjects.empty())
    {
        // Taken out before its callback runs, so that a callback cancelling its object's calls cannot
        // clean this record up a second time.
        const Callback record = *m_CallObjects.begin();
        Remove(m_CallObjects.begin());
        // Calls with this flag run now, before their time, provided their object still exists.
        // Cleanup follows whatever the callback returns.
        if (record.mode & kCallOnClearAll)
        {
            if (Object* object = Object::IDToPointer(record.objectID))
                record.call(object, record.userData);
        }
        if (record.cleanup != nullptr)
            record.cleanup(record.userData);
    }
}

namespace
{
int32_t DestroyDelayedObject(Object* object, void*)
{
    DestroyObjectHighLevel(object);
    return 0;
}
} // namespace

void DestroyObjectDelayed(Object* object, float delay)
{
    // Fetched as a pointer so that a missing manager can be tested for; the request is then
    // ignored.
    auto* calls = static_cast<DelayedCallManager*>(GetManagerBySlot(ManagerContext::kDelayedCallManager));
    if (object == nullptr || calls == nullptr)
        return;
    // Passing the ID lets the object be destroyed earlier by other means: the lookup then yields
    // null and the call is dropped. With kCallOnClearAll the object is still destroyed if the
    // queue is cleared before the delay has passed.
    calls->CallDelayed(&DestroyDelayedObject, object->GetInstanceID(), nullptr, nullptr,
                       DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate |
                           DelayedCallManager::kCallOnClearAll,
                       delay, 0.0f);
}
