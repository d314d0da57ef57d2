#pragma once
// The registry of all profiler markers (by name, with numeric identifiers), the lists of callbacks that
// observers register, and the timing records that add up a marker's time per frame.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/dynamic_block_array.h"

class ProfilerManager;

// Adds up the ticks between a marker's begin and end events, per frame.
class alignas(64) MarkerTimingRecord
{
public:
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_Enabled.load(std::memory_order_acquire); }
    // Only samples of this thread count; null counts every thread.
    void SetThreadFilter(const ThreadId* thread);
    // Closes the frame at time now: open samples count up to now here and from now in the next frame.
    void Flush(uint64_t now);
    int64_t GetLastFrameTotal();
    uint64_t GetLastFrameCount();

private:
    friend class ProfilerManager;
    static void OnMarkerEvent(const ProfilerMarker* marker, int event, const void* data, int dataCount, void* userData);

    ProfilerMarkerCallbackNode m_Node;
    std::atomic<bool> m_Enabled{false};
    bool m_HasThreadFilter = false;
    ThreadId m_ThreadFilter = {};
    int32_t m_Depth = 0;
    ReadWriteSpinLock m_RunningLock;
    int64_t m_Total = 0;
    uint64_t m_Count = 0;
    ReadWriteSpinLock m_LastFrameLock;
    int64_t m_LastTotal = 0;
    uint64_t m_LastCount = 0;
    std::atomic<ProfilerMarkerCallbackNode*>* m_ChainHead = nullptr;
    std::atomic<int64_t> m_References{1};
};

class ProfilerManager
{
public:
    typedef void (*CategoryCallback)(uint16_t category, void* userData);
    typedef void (*MarkerCallback)(const ProfilerMarker* marker, void* userData);
    typedef void (*FrameCallback)(void* userData);

    ProfilerManager();
    ~ProfilerManager();
    ProfilerManager(const ProfilerManager&) = delete;
    ProfilerManager& operator=(const ProfilerManager&) = delete;

    // A marker that is not static was allocated under label 63 and is the manager's from now on.
    void RegisterMarker(ProfilerMarker* marker, bool isStatic, bool matchCategory);
    ProfilerMarker* FindMarker(const char* name);
    size_t GetMarkerCount() const { return m_AllMarkers.size(); }
    ProfilerMarker* GetMarker(size_t index) const { return (ProfilerMarker*)(m_AllMarkers[index] & ~(uintptr_t)1); }

    void RegisterCreateCategoryCallback(CategoryCallback function, void* userData);
    void UnregisterCreateCategoryCallback(CategoryCallback function, void* userData);
    void RegisterCreateMarkerCallback(MarkerCallback function, void* userData);
    void UnregisterCreateMarkerCallback(MarkerCallback function, void* userData);
    void RegisterFrameCallback(FrameCallback function, void* userData);
    void UnregisterFrameCallback(FrameCallback function, void* userData);
    void InvokeFrameCallbacks();

    void AddMarkerCallback(ProfilerMarkerCallbackNode* node, std::atomic<ProfilerMarkerCallbackNode*>& chainHead);
    void RemoveMarkerCallback(ProfilerMarkerCallbackNode* node, std::atomic<ProfilerMarkerCallbackNode*>& chainHead);

    MarkerTimingRecord* CreateTimingRecord(std::atomic<ProfilerMarkerCallbackNode*>& chainHead);
    void ReleaseTimingRecord(MarkerTimingRecord* record);
    // Switches the current list of released records and frees the other one, filled two switches ago.
    void SwitchReleasedRecords();

private:
    struct CallbackPair
    {
        void* function;
        void* userData;
    };
    struct CallbackList
    {
        Mutex mutex;
        dynamic_array<CallbackPair> pairs{kMemProfiler};
    };
    static void Append(CallbackList& list, void* function, void* userData);
    static void Remove(CallbackList& list, void* function, void* userData);
    void RegisterStaticMarkers();
    void AppendMarker(ProfilerMarker* marker, bool isStatic);

    int32_t m_LastIdentifier = -1;
    ReadWriteLock m_RegistryLock;
    core::hash_map<core::string, ProfilerMarker*> m_MarkerSet{kMemProfiler};
    dynamic_block_array<uintptr_t> m_AllMarkers{kMemProfiler};
    CallbackList m_CategoryCallbacks;
    CallbackList m_MarkerCallbacks;
    CallbackList m_FrameCallbacks;
    ReadWriteSpinLock m_ChainLock;
    Mutex m_RecordsMutex;
    dynamic_array<MarkerTimingRecord*> m_Records{kMemProfiler};
    Mutex m_ReleasedMutex;
    dynamic_array<MarkerTimingRecord*> m_Released[2] = {dynamic_array<MarkerTimingRecord*>(kMemProfiler),
                                                        dynamic_array<MarkerTimingRecord*>(kMemProfiler)};
    int m_FrameIndex = 0;
};

// The manager, created at engine start-up (order -200) and destroyed at shutdown; null outside that span.
ProfilerManager* GetProfilerManager();
