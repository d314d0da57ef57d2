/*
 * Collects device registrations and input events and hands both to the scripts in UpdateInput.
 * QueueEvent checks the size, then appends to m_Buffer on the main thread or writes to the calling
 * thread's lane on others; UpdateInput moves the lanes into m_Buffer and lends it to NotifyUpdate.
 * Registration and removal share the device lists with the polling thread under m_RegistryLock.
 * ShouldUpdateFallback stands apart from this path and answers from the mask, the focus and the
 * keyboard query.
 */
#include "Modules/Input/Private/InputSystem.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

namespace
{
// Null until SetInputKeyboardActiveQuery installs a function; ShouldUpdateFallback takes null as
// no active keyboard.
std::atomic<bool (*)()> s_KeyboardActiveQuery{nullptr};

// Rounds up to a multiple of 4: 21 becomes 24, and 24 stays 24.
uint32_t AlignTo4(uint32_t value)
{
    return (value + 3u) & ~3u;
}

// Threads are dealt into the lanes in the order they first queue, so that a few device threads each have a
// ring of their own.
std::atomic<uint32_t> s_NextLane{0};
// UINT32_MAX marks a thread that has not queued from off the main thread yet; real lanes are 0 to
// 7. The number belongs to the thread, so it is the same for every InputModuleState.
thread_local uint32_t t_Lane = UINT32_MAX;
} // namespace

void SetInputKeyboardActiveQuery(bool (*query)())
{
    s_KeyboardActiveQuery.store(query, std::memory_order_release);
}

InputModuleState::InputModuleState()
    : m_Buffer(kMemInput), m_DiscoveryList(kMemInput), m_CallbacksList(kMemInput)
{
    // The size of m_Buffer is room, not content: m_UsedBytes says how much of it holds events, so
    // the bytes need no clearing.
    m_Buffer.resize_uninitialized(8192);
}

InputModuleState::~InputModuleState()
{
    // The polling thread reads the lists and the lock of this object, so it has to end before they
    // are destroyed.
    StopPollingThread();
}

void InputModuleState::StartPollingThread()
{
    // The exchange lets one of several simultaneous callers through to Run; the others find true
    // and leave.
    if (m_PollingRunning.exchange(true, std::memory_order_acq_rel))
        return;
    // A thread that quit earlier is joined before it runs again.
    m_PollingThread.WaitForExit(false);
    m_PollingThread.Run(PollDevicesThread, this);
}

void InputModuleState::StopPollingThread()
{
    // Waits for the round in progress and its sleep, so a device must not call this from Update(),
    // which runs on the very thread being waited for.
    m_PollingThread.WaitForExit(true);
}

void* InputModuleState::PollDevicesThread(void* userData)
{
    InputModuleState& state = *static_cast<InputModuleState*>(userData);
    constexpr double kPeriod = 1.0 / 60.0;
    while (!state.m_PollingThread.IsQuitSignaled())
    {
        const double start = GetTimeSinceBoot();
        // The lock is held across the Update calls. RemoveDevice therefore waits for a running
        // round, and once it returns the device is not called again. An Update that registered or
        // removed a device would wait for its own thread.
        state.m_RegistryLock.ReadLock();
        for (const DeviceCallbacksRecord& record : state.m_CallbacksList)
            if (record.wantsPolling)
                record.callbacks->Update();
        state.m_RegistryLock.ReadUnlock();
        const double spent = GetTimeSinceBoot() - start;
        // Sleeps for the rest of the period: after 5 ms of work about 11.7 ms. A round longer than
        // 16.7 ms is followed by the next at once, with no catching up.
        if (spent < kPeriod)
            Thread::Sleep(kPeriod - spent);
    }
    // A later device that wants polling starts it again.
    state.m_PollingRunning.store(false, std::memory_order_release);
    return nullptr;
}

InputModuleState& GetInputModuleState()
{
    // Initialization of a local static is thread-safe in C++. The object is not deleted here, so
    // its destructor does not run at program exit.
    static InputModuleState* state = ZORVA_NEW_ALIGNED(InputModuleState, kMemInput, 16)();
    return *state;
}

int32_t InputModuleState::RegisterDevice(const core::string& description, InputDeviceCallbacks* callbacks)
{
    bool wantsPolling = false;
    m_RegistryLock.WriteLock();
    const int32_t previous = m_LastDeviceId.load(std::memory_order_relaxed);
    // The event head has 16 bits for the device id, so 65535 is the last that fits. The refusal
    // comes before anything is changed.
    if (previous >= kMaxDeviceId)
    {
        m_RegistryLock.WriteUnlock();
        PrintConsole("Couldn't register input device (%s); exceeded maximum number of device registrations (65535)\n",
                     description.c_str());
        return 0;
    }
    const int32_t id = previous + 1;
    // Stored with release because QueueDeviceEvent reads it without the lock.
    m_LastDeviceId.store(id, std::memory_order_release);
    m_DiscoveryList.push_back(DiscoveredDevice{id, description, callbacks});
    if (callbacks != nullptr)
    {
        // Asked once, under the write lock: a later change of the answer goes unnoticed, and the
        // device must not call back into the registry from here.
        wantsPolling = callbacks->WantsPolling();
        m_CallbacksList.push_back(DeviceCallbacksRecord{id, callbacks, wantsPolling});
    }
    m_RegistryLock.WriteUnlock();
    // Started after the unlock: StartPollingThread may wait for an earlier thread, and that one
    // may still need the read lock to finish its round.
    if (wantsPolling)
        StartPollingThread();
    return id;
}

void InputModuleState::RemoveDevice(int32_t deviceId, double time)
{
    QueueDeviceEvent(kInputEventDeviceRemoved, deviceId, time);
    m_RegistryLock.WriteLock();
    for (size_t i = 0; i < m_CallbacksList.size(); ++i)
    {
        if (m_CallbacksList[i].id == deviceId)
        {
            // Ids are unique, so the first match is the last. A device registered without
            // callbacks has no record, and the loop finds nothing.
            m_CallbacksList.erase(m_CallbacksList.begin() + i);
            break;
        }
    }
    m_RegistryLock.WriteUnlock();
}

void InputModuleState::QueueDeviceEvent(uint32_t type, int32_t deviceId, double time)
{
    // With three devices registered, ids 0 and 4 stop here. The range also makes the cast to 16
    // bits below lossless.
    if (deviceId < 1 || deviceId > GetLastDeviceId())
        return;
    InputEventHeader event{};
    event.type = type;
    event.sizeInBytes = sizeof(InputEventHeader);
    event.deviceId = uint16_t(deviceId);
    event.time = time < 0.0 ? GetElapsedRealtime() : time;
    QueueEvent(&event);
}

bool InputModuleState::QueueTextEvent(uint32_t type, int32_t deviceId, int32_t value, double time)
{
    // The value sits right behind the head, at offset 20. Unlike QueueDeviceEvent, this path
    // neither checks the id nor replaces a negative time.
    struct
    {
        InputEventHeader head;
        int32_t value;
    } __attribute__((packed)) event{};
    static_assert(sizeof(event) == 24, "one-value events are 24 bytes");
    event.head.type = type;
    event.head.sizeInBytes = sizeof(event);
    event.head.deviceId = uint16_t(deviceId);
    event.head.time = time;
    event.value = value;
    return QueueEvent(&event.head);
}

// Cuts a state event over 1024 bytes into deltas that fit. A 2000-byte event has 1976 state bytes
// and gives two: 996 at offset 0 and 980 at offset 996. No piece exceeds the limit, so QueueEvent
// does not come back here.
bool InputModuleState::QueueSplitState(const InputEventHeader* event)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(event);
    const uint32_t stateBytes = uint32_t(event->sizeInBytes) - kStateHeadSize;
    uint8_t delta[kMaxEventSize];
    for (uint32_t sent = 0; sent < stateBytes;)
    {
        const uint32_t chunk = std::min<uint32_t>(stateBytes - sent, kMaxDeltaStateBytes);
        // Copying the head gives the pieces the device id and time of the original.
        InputEventHeader head = *event;
        head.type = kInputEventDelta;
        head.sizeInBytes = uint16_t(chunk + kDeltaHeadSize);
        memcpy(delta, &head, sizeof(head));
        memcpy(delta + 20, bytes + 20, 4); // state format
        memcpy(delta + 24, &sent, 4);      // state offset
        memcpy(delta + kDeltaHeadSize, bytes + kStateHeadSize + sent, chunk);
        QueueEvent(reinterpret_cast<const InputEventHeader*>(delta));
        sent += chunk;
    }
    return true;
}

bool InputModuleState::QueueEvent(const InputEventHeader* event)
{
    const uint32_t size = event->sizeInBytes;
    if (size > uint32_t(kMaxEventSize))
        return event->type == kInputEventState ? QueueSplitState(event) : false;
    // Every event carries the whole head: the id goes at offset 8 and the scripts read 20 bytes.
    if (size < sizeof(InputEventHeader))
        return false;

    // The main thread's events are in the buffer at once, so within an update they come before
    // those still waiting in the lanes.
    if (Thread::CurrentThreadIsMainThread())
        return AppendToBuffer(event, size);

    // Other threads touch only their lane: an id drawn here would make every writer contend for the counter.
    if (t_Lane == UINT32_MAX)
        t_Lane = s_NextLane.fetch_add(1, std::memory_order_relaxed) % kRingLanes;
    // A ninth thread shares lane 0 with the first, which is why the rings must take several
    // writers.
    RingLane& lane = m_Lanes[t_Lane];
    uint32_t* message = lane.ring.ReserveSpaceForData(size);
    if (message == nullptr)
        return false;
    lane.ring.CommitWrite(message, event, 0, size);
    // Raised after the commit and with release, so that an update which sees the count also sees
    // the bytes.
    lane.pending.fetch_add(1, std::memory_order_release);
    return true;
}

uint32_t InputModuleState::GetPendingRingEntries() const
{
    uint32_t pending = 0;
    for (const RingLane& lane : m_Lanes)
        pending += lane.pending.load(std::memory_order_acquire);
    return pending;
}

bool InputModuleState::AppendToBuffer(const void* event, uint32_t size)
{
    // Events start on multiples of 4, while m_UsedBytes ends with the last event's own bytes:
    // after 21 used bytes the next event starts at 24.
    const uint32_t at = AlignTo4(uint32_t(m_UsedBytes));
    if (at + size > kMaxBufferedBytes)
    {
        // Nobody takes the events (updates refused or not running): the newest go, the memory stays bounded.
        if (!m_DroppingEvents)
            WarningStringMsg("Input events are dropped: %u bytes of events are waiting for an input update",
                             kMaxBufferedBytes);
        m_DroppingEvents = true;
        return false;
    }
    // The room grows as events need it; the storage beneath it doubles, so a long wait copies little.
    if (at + size > m_Buffer.size())
        m_Buffer.resize_uninitialized(m_Buffer.size() + std::max<uint32_t>(AlignTo4(size), 1024));
    memcpy(m_Buffer.data() + at, event, size);
    const uint32_t eventId = uint32_t(m_NextEventId++);
    // The id follows the type and two 16-bit fields, 4 + 2 + 2 bytes in. It goes into the buffered
    // copy; the caller's event stays as it was.
    memcpy(m_Buffer.data() + at + 8, &eventId, 4);
    m_UsedBytes = int32_t(at + size);
    ++m_EventCount;
    return true;
}

void InputModuleState::UpdateInput(uint32_t updateType)
{
    // A declined update leaves the lanes undrained too, so other threads can find their ring full.
    if (m_ScriptCalls.ShouldRunUpdate == nullptr || !m_ScriptCalls.ShouldRunUpdate(updateType))
        return;

    if (m_HasDeviceDiscoveredCallback)
    {
        // The scripts are told from a copy, after the lock is released, so a call that registers a
        // device does not block on this thread.
        dynamic_array<DiscoveredDevice> discovered(kMemInput);
        m_RegistryLock.ReadLock();
        discovered = m_DiscoveryList;
        m_DiscoveryList.clear();
        m_RegistryLock.ReadUnlock();
        if (m_ScriptCalls.NotifyDeviceDiscovered != nullptr)
            for (const DiscoveredDevice& device : discovered)
                m_ScriptCalls.NotifyDeviceDiscovered(device.id, device.description);
    }

    // Runs before the lanes are drained, so events queued from within this call still belong to
    // this update.
    if (m_ScriptCalls.NotifyBeforeUpdate != nullptr)
        m_ScriptCalls.NotifyBeforeUpdate(updateType);

    // Lane by lane, each in the order its writers reserved: one order for the frame, each thread's kept.
    alignas(8) uint8_t entry[kMaxEventSize];
    for (RingLane& lane : m_Lanes)
    {
        uint32_t taken = 0;
        // The count is read once: events committed during the drain wait for the next update, and
        // a busy writer cannot hold the loop here.
        for (const uint32_t pending = lane.pending.load(std::memory_order_acquire); taken < pending; ++taken)
        {
            if (!lane.ring.ReadNextMessage(entry))
                break;
            // The entry has left the ring by now, so at the buffer's cap it is lost and still
            // counts as taken.
            AppendToBuffer(entry, reinterpret_cast<const InputEventHeader*>(entry)->sizeInBytes);
        }
        // Subtracts instead of storing zero, because writers may have raised the count meanwhile.
        if (taken > 0)
            lane.pending.fetch_sub(taken, std::memory_order_acq_rel);
    }

    if (m_ScriptCalls.NotifyUpdate == nullptr)
        return;
    NativeInputEventBuffer descriptor{m_EventCount > 0 ? m_Buffer.data() : nullptr, m_EventCount, m_UsedBytes,
                                      int32_t(m_Buffer.size())};
    m_ScriptCalls.NotifyUpdate(updateType, &descriptor);
    if (descriptor.eventBuffer != nullptr && descriptor.eventBuffer != m_Buffer.data())
    {
        // The scripts keep their own storage from now on; the module borrows it.
        uint8_t* storage = static_cast<uint8_t*>(descriptor.eventBuffer);
        m_Buffer.assign_external(storage, storage + descriptor.capacityInBytes);
    }
    // What the scripts leave in the descriptor counts: zeros mean all was taken, and a remainder
    // stays in front of the events appended next.
    m_EventCount = descriptor.eventCount;
    m_UsedBytes = descriptor.sizeInBytes;
    // Taken: a later overflow warns again.
    if (uint32_t(m_UsedBytes) < kMaxBufferedBytes / 2)
        m_DroppingEvents = false;
}

bool InputModuleState::ShouldUpdateFallback(uint32_t updateType) const
{
    const uint32_t mask = uint32_t(m_UpdateMask);
    if (updateType == kInputUpdateDynamic || updateType == kInputUpdateFixed || updateType == kInputUpdateBeforeRender)
    {
        bool (*keyboardActive)() = s_KeyboardActiveQuery.load(std::memory_order_acquire);
        // The top bit of the mask lifts the need for focus, as does an active keyboard. With mask
        // 3 and focus, type 1 runs and type 4 does not, since 3 & 4 is 0.
        const bool allowed =
            (mask & 0x80000000u) != 0 || (keyboardActive != nullptr && keyboardActive()) || IsPlayerFocused();
        return allowed && (mask & updateType) != 0;
    }
    // Refused before the mask test, because there the top bit means running without focus and
    // would match this type.
    if (updateType == kInputUpdateEditor)
        return false;
    return (mask & updateType) != 0;
}

core::string WriteDeviceDescriptionJSON(const char* interfaceName, const char* type, const char* product,
                                        const char* manufacturer, const char* serial, const char* version,
                                        const char* capabilities)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    auto member = [&writer](const char* name, const char* value) {
        writer.Key(name);
        writer.String(value != nullptr ? value : "");
    };
    writer.StartObject();
    member("interface", interfaceName);
    member("type", type);
    member("product", product);
    member("manufacturer", manufacturer);
    member("serial", serial);
    member("version", version);
    // Written as a JSON string, not as a nested object, so its own quotes come out escaped.
    if (capabilities != nullptr)
        member("capabilities", capabilities);
    writer.EndObject();
    return core::string(text.GetString(), text.GetSize());
}
