/*
 * Lets plug-ins hear profiler events by publishing two function tables whose entries register
 * callbacks with the profiler manager. Category and marker-created callbacks each take one of four
 * fixed slots, and the slot's address is the user data of a forwarding function that calls the
 * plug-in. A marker-event callback gets a heap record linked into the marker's own chain; removal
 * unlinks the record and parks it until OnFrame frees it. Slots, records and their locks live in
 * one State, which SetUp creates before the tables are published and TearDown destroys after
 * unregistering from the manager.
 */
#include "Runtime/PluginInterface/PluginInterfaceProfilerCallbacks.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <utility>

namespace
{
namespace profilercallbacks
{
constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = -1;
constexpr int kSlots = 4;

// One registered plug-in callback. A null callback marks the slot as free.
struct Slot
{
    void* callback;
    void* userData;
};

struct alignas(64) State
{
    ReadWriteSpinLock categoryLock;
    Slot categories[kSlots] = {};
    ReadWriteSpinLock markerCreatedLock;
    Slot markerCreated[kSlots] = {};
    ReadWriteLock markerEventLock;
    // Pairs each linked record with its marker, because a removal with a null marker has to find
    // the callback across all markers.
    dynamic_array<std::pair<const ProfilerMarker*, ProfilerMarkerCallbackNode*>> markerEvents{kMemProfiler};
    // Covers both retired lists and current, which have to change together.
    Mutex retiredMutex;
    dynamic_array<ProfilerMarkerCallbackNode*> retired[2] = {dynamic_array<ProfilerMarkerCallbackNode*>(kMemProfiler),
                                                             dynamic_array<ProfilerMarkerCallbackNode*>(kMemProfiler)};
    // Index of the list that removals push onto; the other list holds what the next OnFrame frees.
    int current = 0;
};
State* s_State = nullptr;

// Plug-ins hold markers as const, yet linking or unlinking a record changes the head of the
// marker's chain, so the const is cast away here.
std::atomic<ProfilerMarkerCallbackNode*>& ChainOf(const ProfilerMarker* marker)
{
    return const_cast<ProfilerMarker*>(marker)->callbacks;
}

// Forwards a category from the manager to the plug-in callback in the slot that was registered as
// user data.
void OnCategory(uint16_t category, void* userData)
{
    const Slot* slot = static_cast<const Slot*>(userData);
    // Lives on this stack frame, so a plug-in must copy the fields it wants to keep after its
    // callback returns.
    const PluginProfilerCategoryDesc desc = {category, 0, GetProfilerCategoryColor(category),
                                             GetProfilerCategoryName(category)};
    // ReleaseSlot empties a slot before the manager forgets it, so a call can still arrive here
    // with nothing to forward to.
    if (slot->callback != nullptr)
        reinterpret_cast<PluginProfilerCategoryCallback>(slot->callback)(&desc, slot->userData);
}

void OnMarkerCreated(const ProfilerMarker* marker, void* userData)
{
    const Slot* slot = static_cast<const Slot*>(userData);
    if (slot->callback != nullptr)
        reinterpret_cast<PluginProfilerMarkerCreatedCallback>(slot->callback)(marker, slot->userData);
}

void FreeRecord(ProfilerMarkerCallbackNode* record)
{
    ZORVA_DELETE(record, kMemProfiler);
}

// Records retired in one frame are freed at the second call after: no walk of a chain outlives that.
void OnFrame(void*)
{
    State& state = *s_State;
    Mutex::AutoLock lock(state.retiredMutex);
    // With nothing waiting, the lists need not swap roles.
    if (state.retired[0].empty() && state.retired[1].empty())
        return;
    // A record retired while current is 0 lands in retired[0]. The next call frees retired[1] and
    // makes 1 current; the call after that frees retired[0], and the record with it.
    const int other = 1 - state.current;
    for (ProfilerMarkerCallbackNode* record : state.retired[other])
        FreeRecord(record);
    state.retired[other].clear();
    state.current = other;
}

// Takes the first empty slot for the callback; null when all four are used.
Slot* TakeSlot(ReadWriteSpinLock& lock, Slot (&slots)[kSlots], void* callback, void* userData)
{
    // Held over both the search and the write, so that two threads cannot claim the same slot.
    ReadWriteSpinLock::AutoWriteLock hold(lock);
    for (Slot& slot : slots)
        if (slot.callback == nullptr)
        {
            slot = Slot{callback, userData};
            // The slots are an array inside State, so this address stays valid as the manager's
            // user data until TearDown deletes State.
            return &slot;
        }
    return nullptr;
}

// Empties the slot holding both; null when none does. The other slots do not move.
Slot* ReleaseSlot(ReadWriteSpinLock& lock, Slot (&slots)[kSlots], void* callback, void* userData)
{
    ReadWriteSpinLock::AutoWriteLock hold(lock);
    // Stops at the first match: a pair added twice takes two slots and needs two removals.
    for (Slot& slot : slots)
        if (slot.callback == callback && slot.userData == userData)
        {
            slot = Slot{nullptr, nullptr};
            return &slot;
        }
    return nullptr;
}

int32_t AddCategoryCallback(PluginProfilerCategoryCallback callback, void* userData)
{
    ProfilerManager* manager = GetProfilerManager();
    if (manager == nullptr || s_State == nullptr)
        return kFailure;
    Slot* slot = TakeSlot(s_State->categoryLock, s_State->categories, reinterpret_cast<void*>(callback), userData);
    if (slot == nullptr)
        return kFailure;
    // The slot must be filled before this call, since registering can report the existing
    // categories through OnCategory at once. TakeSlot has already dropped its lock, so the plug-in
    // is not called under it.
    manager->RegisterCreateCategoryCallback(&OnCategory, slot);
    return kSuccess;
}

int32_t RemoveCategoryCallback(PluginProfilerCategoryCallback callback, void* userData)
{
    ProfilerManager* manager = GetProfilerManager();
    if (manager == nullptr || s_State == nullptr)
        return kFailure;
    Slot* slot = ReleaseSlot(s_State->categoryLock, s_State->categories, reinterpret_cast<void*>(callback), userData);
    if (slot == nullptr)
        return kFailure;
    // The manager needs the same function and slot address that were registered, which is why
    // ReleaseSlot returns the slot it emptied.
    manager->UnregisterCreateCategoryCallback(&OnCategory, slot);
    return kSuccess;
}

int32_t AddMarkerCreatedCallback(PluginProfilerMarkerCreatedCallback callback, void* userData)
{
    ProfilerManager* manager = GetProfilerManager();
    if (manager == nullptr || s_State == nullptr)
        return kFailure;
    Slot* slot =
        TakeSlot(s_State->markerCreatedLock, s_State->markerCreated, reinterpret_cast<void*>(callback), userData);
    if (slot == nullptr)
        return kFailure;
    manager->RegisterCreateMarkerCallback(&OnMarkerCreated, slot);
    return kSuccess;
}

int32_t RemoveMarkerCreatedCallback(PluginProfilerMarkerCreatedCallback callback, void* userData)
{
    ProfilerManager* manager = GetProfilerManager();
    if (manager == nullptr || s_State == nullptr)
        return kFailure;
    Slot* slot =
        ReleaseSlot(s_State->markerCreatedLock, s_State->markerCreated, reinterpret_cast<void*>(callback), userData);
    if (slot != nullptr)
        manager->UnregisterCreateMarkerCallback(&OnMarkerCreated, slot);
    return kSuccess;
}

// Not limited by the slots: each call allocates its own record, so adding the same callback twice
// to a marker makes two records.
int32_t AddMarkerEventCallback(const ProfilerMarker* marker, PluginProfilerMarkerEventCallback callback, void* userData)
{
    ProfilerManager* manager = GetProfilerManager();
    // A marker is needed to link the record into.
    if (manager == nullptr || s_State == nullptr || marker == nullptr || callback == nullptr)
        return kFailure;
    ProfilerMarkerCallbackNode* record = ZORVA_NEW_ALIGNED(ProfilerMarkerCallbackNode, kMemProfiler, 16)();
    record->callback = callback;
    record->userData = userData;
    record->next.store(nullptr);
    // The lock covers only the list; the manager links the record after it is released.
    s_State->markerEventLock.WriteLock();
    s_State->markerEvents.emplace_back(marker, record);
    s_State->markerEventLock.WriteUnlock();
    manager->AddMarkerCallback(record, ChainOf(marker));
    return kSuccess;
}

// Works in three steps: take matching pairs off the list under the lock, unlink their records from
// the marker chains, then retire the records for OnFrame to free.
int32_t RemoveMarkerEventCallback(const ProfilerMarker* marker, PluginProfilerMarkerEventCallback callback,
                                  void* userData)
{
    ProfilerManager* manager = GetProfilerManager();
    if (manager == nullptr || s_State == nullptr)
        return kFailure;
    dynamic_array<std::pair<const ProfilerMarker*, ProfilerMarkerCallbackNode*>> collected(kMemTempAlloc);
    s_State->markerEventLock.WriteLock();
    auto& list = s_State->markerEvents;
    for (size_t i = 0; i < list.size();)
    {
        // A copy, because the entry in the list is overwritten below.
        const auto pair = list[i];
        const bool matches = pair.second->callback == callback &&
                             (userData == nullptr || pair.second->userData == userData) &&
                             (marker == nullptr || pair.first == marker);
        if (!matches)
        {
            ++i;
            continue;
        }
        collected.push_back(pair);
        // The last entry fills the gap and i stays put, so that the moved entry is tested too.
        // Removing A from A, B, C leaves C, B, and C is looked at next.
        list[i] = list.back();
        list.pop_back();
        // A named marker loses one record per call; a null marker goes on through the whole list.
        if (marker != nullptr)
            break;
    }
    s_State->markerEventLock.WriteUnlock();
    if (collected.empty())
        return kFailure;
    // Unlinking comes before retiring, so OnFrame cannot free a record that is still in a chain.
    for (const auto& pair : collected)
        manager->RemoveMarkerCallback(pair.second, ChainOf(pair.first));
    // Another thread may still be walking a chain through these records, so they are parked
    // instead of deleted here. The lock also keeps current from switching while they are pushed.
    Mutex::AutoLock lock(s_State->retiredMutex);
    for (const auto& pair : collected)
        s_State->retired[s_State->current].push_back(pair.second);
    return kSuccess;
}

// Goes straight to the manager with the plug-in's own function and user data, so it takes no slot
// and does not depend on s_State.
int32_t AddFrameCallback(PluginProfilerFrameCallback callback, void* userData)
{
    ProfilerManager* manager = GetProfilerManager();
    if (manager == nullptr)
        return kFailure;
    manager->RegisterFrameCallback(callback, userData);
    return kSuccess;
}

int32_t RemoveFrameCallback(PluginProfilerFrameCallback callback, void* userData)
{
    ProfilerManager* manager = GetProfilerManager();
    if (manager == nullptr)
        return kFailure;
    manager->UnregisterFrameCallback(callback, userData);
    return kSuccess;
}

// This program has no profiler thread registry.
int32_t AddThreadCallback(PluginProfilerThreadCallback, void*)
{
    return kFailure;
}

// Fails too, since AddThreadCallback never registers anything.
int32_t RemoveThreadCallback(PluginProfilerThreadCallback, void*)
{
    return kFailure;
}

// Fills both extra entries of the second table, so that a plug-in can call them without effect.
int32_t Reserved()
{
    return 0;
}

PluginProfilerCallbacks s_First = {
    &AddCategoryCallback,    &RemoveCategoryCallback,    &AddMarkerCreatedCallback, &RemoveMarkerCreatedCallback,
    &AddMarkerEventCallback, &RemoveMarkerEventCallback, &AddFrameCallback,         &RemoveFrameCallback,
    &AddThreadCallback,      &RemoveThreadCallback};
// Starts with a copy of the first table, so plug-ins using either version reach the same functions
// and share the same slots.
PluginProfilerCallbacksV2 s_Second = {s_First, &Reserved, &Reserved};

void SetUp(void*)
{
    // Must exist before OnFrame is registered, because OnFrame uses s_State without a null check.
    if (s_State == nullptr)
        s_State = ZORVA_NEW_ALIGNED(State, kMemProfiler, 64)();
    if (ProfilerManager* manager = GetProfilerManager())
        manager->RegisterFrameCallback(&OnFrame, nullptr);
    if (const PluginInterfaceTable* table = GetPluginInterfaceTable())
    {
        table->AddInterface(kPluginProfilerCallbacksID, &s_First);
        table->AddInterface(kPluginProfilerCallbacksV2ID, &s_Second);
    }
}

// Detaches everything from the manager first and frees memory afterwards, so that the manager
// keeps no pointer into State or to a deleted record.
void TearDown(void*)
{
    if (s_State == nullptr)
        return;
    State& state = *s_State;
    if (ProfilerManager* manager = GetProfilerManager())
    {
        // Only filled slots are registered with the manager, and their addresses identify them
        // there.
        for (Slot& slot : state.categories)
            if (slot.callback != nullptr)
                manager->UnregisterCreateCategoryCallback(&OnCategory, &slot);
        for (Slot& slot : state.markerCreated)
            if (slot.callback != nullptr)
                manager->UnregisterCreateMarkerCallback(&OnMarkerCreated, &slot);
        manager->UnregisterFrameCallback(&OnFrame, nullptr);
        for (const auto& pair : state.markerEvents)
            manager->RemoveMarkerCallback(pair.second, ChainOf(pair.first));
    }
    // A removal takes a record off markerEvents before retiring it, so the retired lists and
    // markerEvents never share one, and these loops free each record once.
    for (dynamic_array<ProfilerMarkerCallbackNode*>& list : state.retired)
        for (ProfilerMarkerCallbackNode* record : list)
            FreeRecord(record);
    for (const auto& pair : state.markerEvents)
        FreeRecord(pair.second);
    ZORVA_DELETE(s_State, kMemProfiler);
    // The tables are not withdrawn from the registry here; with this null, their slot and marker
    // functions answer -1. It also lets SetUp create a new State.
    s_State = nullptr;
}

// Hands SetUp and TearDown to the runtime's init callbacks; nothing else in this code calls them.
RuntimeInitCallbackRegistration s_Lifetime(&SetUp, &TearDown, -9);
} // namespace profilercallbacks
} // namespace
