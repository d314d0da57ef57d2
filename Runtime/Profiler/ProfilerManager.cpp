/*
 * Gives markers their identifiers, tells observers about new markers and sums marker time per
 * frame. Markers constructed before the manager wait in a linked list that its constructor walks;
 * later ones register themselves from Init. Emit walks a marker's callback chain without a lock,
 * and a timing record is one node in such a chain, adding up ticks that Flush moves to the
 * last-frame values. Released records are unlinked at once but freed only by the second following
 * call of SwitchReleasedRecords.
 */
#include "Runtime/Profiler/ProfilerManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Constant-initialized, so static marker constructors in other source files can link into it
// whatever order they run in.
ProfilerMarker* g_DeclaredMarkers = nullptr;
std::atomic<ProfilerManager*> g_ProfilerManager{nullptr};

struct CategoryInfo
{
    const char* name;
    uint8_t r, g, b, a;
};
const CategoryInfo kCategories[kProfilerCategoryCount] = {
    {"Render", 123, 158, 5, 255},
    {"Scripts", 52, 136, 167, 255},
    {"Managed Jobs", 52, 136, 167, 255},
    {"Vornic Jobs", 52, 136, 167, 255},
    {"GUI", 122, 123, 30, 255},
    {"Physics", 204, 112, 0, 255},
    {"Animation", 90, 178, 188, 255},
    {"AI", 122, 123, 30, 255},
    {"Audio", 80, 160, 93, 255},
    {"Audio Job", 113, 66, 183, 255},
    {"Audio Update Job", 162, 66, 183, 255},
    {"Video", 122, 123, 30, 255},
    {"Particles", 122, 123, 30, 255},
    {"Gi", 136, 40, 7, 255},
    {"Network", 122, 123, 30, 255},
    {"Loading", 122, 123, 30, 255},
    {"Other", 122, 123, 30, 255},
    {"GC", 114, 104, 12, 255},
    {"VSync", 197, 162, 6, 255},
    {"Overhead", 122, 123, 30, 255},
    {"PlayerLoop", 122, 123, 30, 255},
    {"Director", 122, 123, 30, 255},
    {"VR", 122, 123, 30, 255},
    {"NativeMem", 178, 25, 76, 255},
    {"Internal", 100, 100, 100, 191},
    {"FileIO", 122, 123, 30, 255},
    {"UI Layout", 97, 73, 133, 255},
    {"UI Render", 97, 73, 133, 255},
    {"VFX", 122, 123, 30, 255},
    {"Build Interface", 78, 201, 176, 255},
    {"Input", 78, 201, 240, 255},
};

void CreateProfilerManager(void*)
{
    // The pointer is published after the constructor has finished, so a marker never registers
    // with a half-built manager.
    if (!g_ProfilerManager.load())
        g_ProfilerManager.store(ZORVA_NEW_ALIGNED(ProfilerManager, kMemProfiler, 64)());
}

void DestroyProfilerManager(void*)
{
    ProfilerManager* manager = g_ProfilerManager.exchange(nullptr);
    ZORVA_DELETE(manager, kMemProfiler);
}

RuntimeInitCallbackRegistration s_ProfilerManagerRegistration(CreateProfilerManager, DestroyProfilerManager, -200);
} // namespace

// ---- markers

ProfilerMarker::ProfilerMarker(uint16_t category, const char* name, uint16_t flags)
{
    Init(*this, category, name, flags);
}

void ProfilerMarker::Init(ProfilerMarker& marker, uint16_t category, const char* name, uint16_t flags)
{
    marker.identifier = -1;
    marker.flags = flags;
    marker.category = category;
    marker.name = name;
    marker.metadata = nullptr;
    // Nothing unlinks a marker from this list, so it has to stay at its address for the rest of
    // the program.
    marker.next = g_DeclaredMarkers;
    g_DeclaredMarkers = &marker;
    if (ProfilerManager* manager = g_ProfilerManager.load(std::memory_order_acquire))
        manager->RegisterMarker(&marker, true, true);
}

void ProfilerMarker::Emit(int event) const
{
    for (ProfilerMarkerCallbackNode* node = callbacks.load(std::memory_order_acquire); node;
         node = node->next.load(std::memory_order_acquire))
        node->callback(this, event, nullptr, 0, node->userData);
}

ProfilerMarker* GetDeclaredProfilerMarkers()
{
    return g_DeclaredMarkers;
}

const char* GetProfilerCategoryName(int index)
{
    return index >= 0 && index < kProfilerCategoryCount ? kCategories[index].name : "";
}

uint32_t GetProfilerCategoryColor(int index)
{
    if (index < 0 || index >= kProfilerCategoryCount)
        return 0;
    const CategoryInfo& c = kCategories[index];
    // Red goes to the top byte and alpha to the lowest: 123, 158, 5, 255 becomes 0x7B9E05FF.
    return ((uint32_t)c.r << 24) | ((uint32_t)c.g << 16) | ((uint32_t)c.b << 8) | c.a;
}

ProfilerManager* GetProfilerManager()
{
    return g_ProfilerManager.load(std::memory_order_acquire);
}

// ---- registry

ProfilerManager::ProfilerManager()
{
    RegisterStaticMarkers();
}

ProfilerManager::~ProfilerManager()
{
    for (auto& list : m_Released)
    {
        for (MarkerTimingRecord* record : list)
            ZORVA_DELETE(record, kMemProfiler);
        list.clear_dealloc();
    }
    // Live records still hang in marker chains. They go before the markers, because m_ChainHead
    // may lie inside a marker freed below, and because static markers outlive the manager together
    // with their chains.
    for (MarkerTimingRecord* record : m_Records)
    {
        RemoveMarkerCallback(&record->m_Node, *record->m_ChainHead);
        ZORVA_DELETE(record, kMemProfiler);
    }
    for (size_t i = 0; i < m_AllMarkers.size(); ++i)
    {
        // The low bit marks a static marker, whose memory the manager does not own.
        if (m_AllMarkers[i] & 1)
            continue;
        ProfilerMarker* marker = (ProfilerMarker*)m_AllMarkers[i];
        for (ProfilerMarkerMetadata* node = marker->metadata; node;)
        {
            ProfilerMarkerMetadata* next = node->next;
            ZORVA_FREE(kMemProfiler, node);
            node = next;
        }
        ZORVA_DELETE(marker, kMemProfiler);
    }
}

void ProfilerManager::AppendMarker(ProfilerMarker* marker, bool isStatic)
{
    // Needs the registry write lock once the manager is shared. Identifiers and m_AllMarkers grow
    // together, so the first marker gets 0 and an identifier is also the index for GetMarker.
    marker->identifier = ++m_LastIdentifier;
    m_AllMarkers.push_back((uintptr_t)marker | (isStatic ? 1 : 0));
}

void ProfilerManager::RegisterStaticMarkers()
{
    m_RegistryLock.WriteLock();
    for (ProfilerMarker* marker = g_DeclaredMarkers; marker; marker = marker->next)
    {
        // The name alone decides here, whatever the category: a further marker of a listed name
        // takes the listed identifier and gets no entry. No callbacks are called, as none can be
        // registered during construction.
        auto inserted = m_MarkerSet.insert(core::string(marker->name, kMemProfiler), marker);
        if (inserted.second)
            AppendMarker(marker, true);
        else
            marker->identifier = inserted.first->second->identifier;
    }
    m_RegistryLock.WriteUnlock();
}

void ProfilerManager::RegisterMarker(ProfilerMarker* marker, bool isStatic, bool matchCategory)
{
    core::string key(marker->name, kMemProfiler);
    // Held across the append and the calls, so a callback being registered at the same moment
    // learns of this marker either from its replay or from the loop below, and cannot miss it.
    Mutex::AutoLock lock(m_MarkerCallbacks.mutex);
    m_RegistryLock.WriteLock();
    auto inserted = m_MarkerSet.insert(key, marker);
    // The set keeps the first marker of a name. One of the same category shares its identifier
    // without a new entry or callback; one of another category is listed under its own identifier,
    // while FindMarker goes on returning the first.
    if (!inserted.second && matchCategory && inserted.first->second->category == marker->category)
    {
        marker->identifier = inserted.first->second->identifier;
        m_RegistryLock.WriteUnlock();
        return;
    }
    AppendMarker(marker, isStatic);
    m_RegistryLock.WriteUnlock();
    for (const CallbackPair& pair : m_MarkerCallbacks.pairs)
        ((MarkerCallback)pair.function)(marker, pair.userData);
}

ProfilerMarker* ProfilerManager::FindMarker(const char* name)
{
    core::string key(name, kMemProfiler);
    m_RegistryLock.ReadLock();
    auto it = m_MarkerSet.find(key);
    ProfilerMarker* marker = it != m_MarkerSet.end() ? it->second : nullptr;
    m_RegistryLock.ReadUnlock();
    return marker;
}

// ---- callback lists

void ProfilerManager::Append(CallbackList& list, void* function, void* userData)
{
    // The caller holds the list's mutex here, whereas Remove takes it itself.
    list.pairs.push_back(CallbackPair{function, userData});
}

void ProfilerManager::Remove(CallbackList& list, void* function, void* userData)
{
    Mutex::AutoLock lock(list.mutex);
    for (CallbackPair* p = list.pairs.begin(); p != list.pairs.end(); ++p)
    {
        // Function and user data must both match. One call removes one registration, so a pair
        // added twice needs two removals, and an unknown pair is ignored.
        if (p->function == function && p->userData == userData)
        {
            list.pairs.erase(p);
            return;
        }
    }
}

void ProfilerManager::RegisterCreateCategoryCallback(CategoryCallback function, void* userData)
{
    Mutex::AutoLock lock(m_CategoryCallbacks.mutex);
    Append(m_CategoryCallbacks, (void*)function, userData);
    // Replays the categories to all registered callbacks, not just the new one: with 31
    // categories, the first callback has heard 62 calls once a second one registers.
    for (uint16_t category = 0; category < kProfilerCategoryCount; ++category)
        for (const CallbackPair& pair : m_CategoryCallbacks.pairs)
            ((CategoryCallback)pair.function)(category, pair.userData);
}

void ProfilerManager::UnregisterCreateCategoryCallback(CategoryCallback function, void* userData)
{
    Remove(m_CategoryCallbacks, (void*)function, userData);
}

void ProfilerManager::RegisterCreateMarkerCallback(MarkerCallback function, void* userData)
{
    Mutex::AutoLock lock(m_MarkerCallbacks.mutex);
    Append(m_MarkerCallbacks, (void*)function, userData);
    // Earlier callbacks hear the whole list again here too. RegisterMarker appends under the same
    // mutex, so the list cannot grow during the loop.
    for (size_t i = 0; i < m_AllMarkers.size(); ++i)
        for (const CallbackPair& pair : m_MarkerCallbacks.pairs)
            ((MarkerCallback)pair.function)(GetMarker(i), pair.userData);
}

void ProfilerManager::UnregisterCreateMarkerCallback(MarkerCallback function, void* userData)
{
    Remove(m_MarkerCallbacks, (void*)function, userData);
}

void ProfilerManager::RegisterFrameCallback(FrameCallback function, void* userData)
{
    Mutex::AutoLock lock(m_FrameCallbacks.mutex);
    Append(m_FrameCallbacks, (void*)function, userData);
}

void ProfilerManager::UnregisterFrameCallback(FrameCallback function, void* userData)
{
    Remove(m_FrameCallbacks, (void*)function, userData);
}

void ProfilerManager::InvokeFrameCallbacks()
{
    Mutex::AutoLock lock(m_FrameCallbacks.mutex);
    for (const CallbackPair& pair : m_FrameCallbacks.pairs)
        ((FrameCallback)pair.function)(pair.userData);
}

// ---- marker chains

void ProfilerManager::AddMarkerCallback(ProfilerMarkerCallbackNode* node,
                                        std::atomic<ProfilerMarkerCallbackNode*>& chainHead)
{
    // The lock only keeps writers apart, since Emit walks without it. next is set before the node
    // becomes the head, or a walker could follow an unset link.
    ReadWriteSpinLock::AutoWriteLock lock(m_ChainLock);
    node->next.store(chainHead.load(std::memory_order_relaxed), std::memory_order_relaxed);
    chainHead.store(node, std::memory_order_release);
}

void ProfilerManager::RemoveMarkerCallback(ProfilerMarkerCallbackNode* node,
                                           std::atomic<ProfilerMarkerCallbackNode*>& chainHead)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_ChainLock);
    // link is whichever pointer leads to the current node, so the head and an inner node are
    // unlinked by the same store. A node that is not in the chain is ignored.
    std::atomic<ProfilerMarkerCallbackNode*>* link = &chainHead;
    while (ProfilerMarkerCallbackNode* current = link->load(std::memory_order_relaxed))
    {
        if (current == node)
        {
            // A thread walking the chain may still stand on the node: its own link stays intact.
            link->store(node->next.load(std::memory_order_relaxed), std::memory_order_release);
            return;
        }
        link = &current->next;
    }
}

// ---- timing records

MarkerTimingRecord* ProfilerManager::CreateTimingRecord(std::atomic<ProfilerMarkerCallbackNode*>& chainHead)
{
    MarkerTimingRecord* record = ZORVA_NEW_ALIGNED(MarkerTimingRecord, kMemProfiler, 64)();
    record->m_Node.callback = &MarkerTimingRecord::OnMarkerEvent;
    record->m_Node.userData = record;
    record->m_ChainHead = &chainHead;
    // Linked only once the node is filled in, because events can reach the callback at once. They
    // are ignored until SetEnabled(true).
    AddMarkerCallback(&record->m_Node, chainHead);
    Mutex::AutoLock lock(m_RecordsMutex);
    m_Records.push_back(record);
    return record;
}

void ProfilerManager::ReleaseTimingRecord(MarkerTimingRecord* record)
{
    if (record->m_References.fetch_sub(1) != 1)
        return;
    record->SetEnabled(false);
    RemoveMarkerCallback(&record->m_Node, *record->m_ChainHead);
    {
        Mutex::AutoLock lock(m_RecordsMutex);
        for (size_t i = 0; i < m_Records.size(); ++i)
        {
            if (m_Records[i] == record)
            {
                m_Records[i] = m_Records.back();
                m_Records.pop_back();
                break;
            }
        }
    }
    // Freed two switches later, so that a callback already running on another thread ends on valid memory.
    Mutex::AutoLock lock(m_ReleasedMutex);
    m_Released[m_FrameIndex].push_back(record);
}

void ProfilerManager::SwitchReleasedRecords()
{
    Mutex::AutoLock lock(m_ReleasedMutex);
    // A record released into list 0 survives the first switch, which empties list 1, and is freed
    // by the second, which returns to list 0.
    m_FrameIndex ^= 1;
    for (MarkerTimingRecord* record : m_Released[m_FrameIndex])
        ZORVA_DELETE(record, kMemProfiler);
    m_Released[m_FrameIndex].clear();
}

void MarkerTimingRecord::OnMarkerEvent(const ProfilerMarker*, int event, const void*, int, void* userData)
{
    MarkerTimingRecord* record = static_cast<MarkerTimingRecord*>(userData);
    if (!record->m_Enabled.load(std::memory_order_acquire))
        return;
    if (record->m_HasThreadFilter && !Thread::EqualsCurrentThreadID(record->m_ThreadFilter))
        return;
    const int64_t ticks = (int64_t)ReadTimerTicks();
    ReadWriteSpinLock::AutoWriteLock lock(record->m_RunningLock);
    if (event == kProfilerMarkerBegin)
    {
        // Begin subtracts its time and End adds its own: 100 to 130 leaves 30. Nested samples each
        // count in full, and m_Depth tells how many are open.
        record->m_Total -= ticks;
        record->m_Count += 1;
        record->m_Depth += 1;
    }
    else if (record->m_Depth > 0)
    {
        record->m_Total += ticks;
        record->m_Depth -= 1;
    }
}

void MarkerTimingRecord::SetThreadFilter(const ThreadId* thread)
{
    m_HasThreadFilter = thread != nullptr;
    if (thread)
        m_ThreadFilter = *thread;
}

void MarkerTimingRecord::Flush(uint64_t now)
{
    int64_t total;
    uint64_t count;
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_RunningLock);
        total = m_Total;
        count = m_Count;
        if (m_Depth > 0)
        {
            // Each open sample has subtracted its begin, so adding now once per level closes them
            // all. With begins at 100 and 120 and now at 150, -220 + 300 gives 80. The carried
            // -300 makes ends at 160 and 180 give 40 in the next frame, which is 10 + 30.
            total += (int64_t)now * m_Depth;
            m_Total = -(int64_t)now * m_Depth;
            m_Count = (uint64_t)m_Depth;
        }
        else
        {
            m_Total = 0;
            m_Count = 0;
        }
    }
    // Taken only after the running lock is released, so readers of the last frame never hold up
    // marker events.
    ReadWriteSpinLock::AutoWriteLock lock(m_LastFrameLock);
    m_LastTotal = total;
    m_LastCount = count;
}

void MarkerTimingRecord::SetEnabled(bool enabled)
{
    if (m_Enabled.load() == enabled)
        return;
    if (!enabled)
    {
        // Flush keeps the time gathered so far readable as the last frame. The reset below drops
        // the samples still open, so an End that comes after re-enabling finds depth 0 and is
        // ignored.
        Flush(ReadTimerTicks());
        m_Enabled.store(false, std::memory_order_release);
        ReadWriteSpinLock::AutoWriteLock lock(m_RunningLock);
        m_Depth = 0;
        m_Total = 0;
        m_Count = 0;
        return;
    }
    m_Enabled.store(true, std::memory_order_release);
}

int64_t MarkerTimingRecord::GetLastFrameTotal()
{
    ReadWriteSpinLock::AutoReadLock lock(m_LastFrameLock);
    return m_LastTotal;
}

uint64_t MarkerTimingRecord::GetLastFrameCount()
{
    ReadWriteSpinLock::AutoReadLock lock(m_LastFrameLock);
    return m_LastCount;
}
