#pragma once
// The meeting point between platform input back ends and the script-side input system. Back ends register
// devices with a JSON description and queue binary events from any thread; once per input update the events
// gathered since the last one reach the scripts in one contiguous buffer. The main thread writes that buffer
// directly; other threads go through lock-free rings that only the main thread drains, one ring for each of a
// few lanes that the threads are dealt into, so that device threads do not contend for one ring.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

// FourCC codes are 32-bit integers whose most significant byte is the first letter.
constexpr uint32_t InputFourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

constexpr uint32_t kInputEventState = InputFourCC('S', 'T', 'A', 'T');
constexpr uint32_t kInputEventDelta = InputFourCC('D', 'L', 'T', 'A');
constexpr uint32_t kInputEventDeviceRemoved = InputFourCC('D', 'R', 'E', 'M');
constexpr uint32_t kInputEventDeviceConfiguration = InputFourCC('D', 'C', 'F', 'G');
constexpr uint32_t kInputEventText = InputFourCC('T', 'E', 'X', 'T');

// The head of every input event, as the scripts read it.
#pragma pack(push, 1)
struct InputEventHeader
{
    uint32_t type;
    uint16_t sizeInBytes; // head included
    uint16_t deviceId;
    uint32_t eventId; // set when queued
    double time;      // seconds on the engine's monotonic clock
};
#pragma pack(pop)
static_assert(sizeof(InputEventHeader) == 20, "the scripts read a 20-byte head");

// Implemented by devices that answer commands or want polling.
class InputDeviceCallbacks
{
public:
    // 1 = handled, -1 = not supported.
    virtual long IOCTL(uint32_t command, void* buffer, int size) = 0;
    virtual void Update() {}
    virtual bool WantsPolling() { return false; }
    virtual ~InputDeviceCallbacks() = default;
};

// The descriptor handed to the scripts; they may hand back other storage.
struct NativeInputEventBuffer
{
    void* eventBuffer; // null when there are no events
    int32_t eventCount;
    int32_t sizeInBytes;
    int32_t capacityInBytes;
};

enum NativeInputUpdateType : uint32_t
{
    kInputUpdateDynamic = 1,
    kInputUpdateFixed = 2,
    kInputUpdateBeforeRender = 4,
    kInputUpdateEditor = 0x80000000u,
};

// The script-side input system, installed by the scripting bridge. Without them an update stops at its first
// step and events wait.
struct InputScriptCalls
{
    bool (*ShouldRunUpdate)(uint32_t updateType) = nullptr;
    void (*NotifyBeforeUpdate)(uint32_t updateType) = nullptr;
    void (*NotifyDeviceDiscovered)(int32_t deviceId, const core::string& description) = nullptr;
    void (*NotifyUpdate)(uint32_t updateType, NativeInputEventBuffer* buffer) = nullptr;
};

class InputModuleState
{
public:
    static constexpr int kMaxEventSize = 1024;
    static constexpr int kStateHeadSize = 24; // head and state format
    static constexpr int kDeltaHeadSize = 28; // head, state format and state offset
    static constexpr int kMaxDeltaStateBytes = kMaxEventSize - kDeltaHeadSize;
    static constexpr uint32_t kRingSize = 8192; // each lane's
    static constexpr uint32_t kRingLanes = 8;
    static constexpr int32_t kMaxDeviceId = 65535;
    // Events waiting in the main-thread buffer stop at 4 MB (about 100,000 events): past it the newest are
    // dropped, with one warning, until an update takes them.
    static constexpr uint32_t kMaxBufferedBytes = 4 * 1024 * 1024;

    InputModuleState();
    ~InputModuleState();
    InputModuleState(const InputModuleState&) = delete;
    InputModuleState& operator=(const InputModuleState&) = delete;

    void SetScriptCalls(const InputScriptCalls& calls) { m_ScriptCalls = calls; }

    // Device registry. Ids start at 1 and are never reused; 0 means refused.
    int32_t RegisterDevice(const core::string& description, InputDeviceCallbacks* callbacks);
    void RemoveDevice(int32_t deviceId, double time);
    int32_t GetLastDeviceId() const { return m_LastDeviceId.load(std::memory_order_acquire); }
    void SetDeviceDiscoveredCallback(bool present) { m_HasDeviceDiscoveredCallback = present; }
    bool HasDeviceDiscoveredCallback() const { return m_HasDeviceDiscoveredCallback; }

    // Any thread. False when the event is refused, the thread's ring is full or the buffer is at its cap.
    bool QueueEvent(const InputEventHeader* event);
    void QueueDeviceEvent(uint32_t type, int32_t deviceId, double time);
    bool QueueTextEvent(uint32_t type, int32_t deviceId, int32_t value, double time);

    // Main thread.
    void UpdateInput(uint32_t updateType);
    bool ShouldUpdateFallback(uint32_t updateType) const;

    // Polling of devices that want it, at most 60 times a second; started by the first such device.
    void StartPollingThread();
    void StopPollingThread();
    bool IsPollingThreadRunning() const { return m_PollingRunning.load(std::memory_order_acquire); }

    int32_t GetUpdateMask() const { return m_UpdateMask; }
    void SetUpdateMask(int32_t mask) { m_UpdateMask = mask; }
    void SetBackendState(uint64_t value) { m_BackendState = value; }
    uint64_t GetBackendState() const { return m_BackendState; }
    // The engine time of the last time reset; kept for back ends, read by none yet.
    void SetFrameTime(double time) { m_FrameTime = time; }
    double GetFrameTime() const { return m_FrameTime; }

    // Events waiting in the main-thread buffer (ring entries join it at the next update).
    int32_t GetBufferedEventCount() const { return m_EventCount; }
    uint32_t GetPendingRingEntries() const;

private:
    struct DiscoveredDevice
    {
        int32_t id;
        core::string description;
        InputDeviceCallbacks* callbacks;
    };
    struct DeviceCallbacksRecord
    {
        int32_t id;
        InputDeviceCallbacks* callbacks;
        bool wantsPolling;
    };

    static void* PollDevicesThread(void* state);
    bool QueueSplitState(const InputEventHeader* event);
    // False, and nothing kept, once the buffer holds its most.
    bool AppendToBuffer(const void* event, uint32_t size);

    // A cross-thread ring and its count of published entries, beside the ring's writer side; the padding
    // keeps them off the next lane's reader side.
    struct RingLane
    {
        RingLane() : ring(kRingSize) {}
        MultiWriterSingleReaderAtomicCircularBuffer ring;
        std::atomic<uint32_t> pending{0};
        [[maybe_unused]] char padding[60];
    };

    InputScriptCalls m_ScriptCalls;
    int32_t m_UpdateMask = 3;
    RingLane m_Lanes[kRingLanes];
    // Main thread only: ring entries take their ids as they join the buffer.
    uint64_t m_NextEventId = 1;

    dynamic_array<uint8_t, 16> m_Buffer;
    int32_t m_UsedBytes = 0;
    int32_t m_EventCount = 0;
    bool m_DroppingEvents = false;

    ReadWriteLock m_RegistryLock;
    std::atomic<int32_t> m_LastDeviceId{0};
    bool m_HasDeviceDiscoveredCallback = false;
    dynamic_array<DiscoveredDevice> m_DiscoveryList;
    dynamic_array<DeviceCallbacksRecord> m_CallbacksList;
    uint64_t m_BackendState = 0;
    double m_FrameTime = 0.0;
    Thread m_PollingThread;
    std::atomic<bool> m_PollingRunning{false};
};

// The module's one state, created on first use.
InputModuleState& GetInputModuleState();

// Stores the current input time in the module state; runs on every engine time reset.
void RecordInputFrameTime();

// Module start-up and clean-up (the module table calls them); a second start keeps the first's interface.
void InitializeInputModule();
void CleanupInputModule();

// Whether the on-screen keyboard is active; the shell installs the answer.
void SetInputKeyboardActiveQuery(bool (*query)());

// The compact JSON description of a device; every member is written, empty ones included. capabilities null
// gives the six-member form.
core::string WriteDeviceDescriptionJSON(const char* interfaceName, const char* type, const char* product,
                                        const char* manufacturer, const char* serial, const char* version,
                                        const char* capabilities = nullptr);
