#pragma once
// Asynchronous uploads of texture (and mesh) data. Any thread queues a command naming a piece of a file; the
// read thread "Loading.AsyncRead" reads it into one shared ring buffer through one of 32 read slots; the
// owner decodes the bytes on jobs; then the thread that owns the real device hands them to the device in
// upload steps, once per frame within the quality level's time slice, or in 2-millisecond passes while a
// caller waits for one upload. Under a fixed frame step (TimeManager::SetFrameStep) a pass instead waits for the
// commands in flight and runs every ready one, so that the frame an upload lands in never depends on the clock. A
// command is issued only once the first pass has delivered the ring-buffer size, and only while a slot and ring space
// are free; otherwise it waits as the current command.
//
// An upload handle is the command record's version and the value it had at queueing: the upload is complete
// once the version moved on. Records are recycled but their versions only grow, so a handle stays complete.
//
// Loading asks GetAsyncUploadFence for the pending upload of an object it integrates: a texture answers
// with its own handle; other kinds (meshes) answer through the query their module installs.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/LightweightSemaphore.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/ConcurrentFreeList.h"

#include <atomic>
#include <cstdint>

class GfxDevice;
class Object;
class QueueAllocator;
struct AsyncReadRequest;

// The upload handle.
struct AsyncUploadFence
{
    const std::atomic<uint64_t>* record = nullptr;
    uint64_t value = 0;

    // The record moves on once the upload queued under `value` is done.
    bool IsFinished() const { return record == nullptr || record->load(std::memory_order_acquire) != value; }
};

typedef bool (*AsyncUploadFenceQuery)(Object& object, AsyncUploadFence& fence);
// The query of objects other than textures (meshes); null removes it.
void SetAsyncUploadFenceQuery(AsyncUploadFenceQuery query);
// A texture's stored handle, else the installed query's answer; false when the object has no upload pending.
bool GetAsyncUploadFence(Object& object, AsyncUploadFence& fence);

// What an upload pass takes from the quality level in force.
struct AsyncUploadSettings
{
    int32_t bufferSizeMB = 16;
    bool persistentBuffer = true;
};

// What both callbacks of a command receive.
struct AsyncUploadCallbackFrame
{
    void* userData = nullptr;
    uint8_t* allocation = nullptr;
    uint32_t readSize = 0;
    uint8_t* extra = nullptr;
    uint32_t extraSize = 0;
};

enum AsyncUploadStepResult : int32_t
{
    kAsyncUploadStepFinished = 0,
    kAsyncUploadStepAgain = 1,
    kAsyncUploadStepNextPass = 2,
};

// On the read thread: success false when the read failed; on success the owner schedules its decoding and
// returns the jobs' fence (empty when there is nothing to do).
typedef JobFence (*AsyncUploadReadCompleteFunction)(bool success, const AsyncUploadCallbackFrame& frame);
// On the device thread: one of AsyncUploadStepResult.
typedef int32_t (*AsyncUploadStepFunction)(GfxDevice& device, const AsyncUploadCallbackFrame& frame);

struct AsyncUploadCallbacks
{
    AsyncUploadReadCompleteFunction readComplete = nullptr;
    AsyncUploadStepFunction uploadStep = nullptr;
    void* userData = nullptr;
};

struct AsyncUploadCommand : AtomicNode
{
    // Never 0 while in use; one more each time the command completes.
    std::atomic<uint64_t> version{1};
    // The caller keeps the text alive until the command completes.
    const char* path = nullptr;
    uint32_t fileOffset = 0;
    uint32_t readSize = 0;
    uint8_t* allocation = nullptr;
    uint8_t* extra = nullptr;
    uint32_t extraSize = 0;
    uint32_t totalSize = 0;
    AsyncUploadCallbacks callbacks;
};

class AsyncUploadManager
{
public:
    static constexpr int kReadSlotCount = 32;
    static constexpr int32_t kUnknownBufferSize = -1;

    explicit AsyncUploadManager(MemLabelId label);
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // Any thread.
    AsyncUploadFence QueueUploadAsset(const char* path, uint32_t fileOffset, uint32_t readSize, uint32_t extraSize,
                                      const AsyncUploadCallbacks& callbacks);
    static bool IsUploadCompleted(const AsyncUploadFence& handle) { return handle.IsFinished(); }
    // One upload pass on the device's thread: upload steps while the slice lasts.
    void AsyncResourceUpload(GfxDevice& device, int32_t timeSliceMs, const AsyncUploadSettings& settings);
    // Returns once the handle is complete, running 2-millisecond passes.
    void SyncAssetUpload(GfxDevice& device, const AsyncUploadFence& handle, const AsyncUploadSettings& settings);
    // Closes the file's cached handles unless a read of it is in flight (then an error, and it stays open).
    void CloseFile(const core::string& path);
    void SignalUploadEvent() { m_UploadEvent.Signal(); }
    // Called by a device thread that waits with nothing ready.
    CallbackArray<>& GetIdleCallbacks() { return m_IdleCallbacks; }

    // What tests read of the manager's state.
    int32_t GetPendingCommandCount() const { return m_PendingCount.load(std::memory_order_acquire); }
    int32_t GetRingBufferSizeMB() const { return m_BufferSizeMB.load(std::memory_order_acquire); }
    // 0 without a ring buffer.
    size_t GetRingBufferCapacity();
    bool HasCurrentCommand() const { return m_CurrentCommand != nullptr; }

private:
    // One read in flight: the read manager's request and the command it reads for.
    struct ReadSlot;

    void Schedule();
    void ScheduleRound();
    bool IssueCommand(AsyncUploadCommand& command);
    void FreeRingBlock(uint8_t* allocation);
    void ReleaseRingBufferIfIdle();
    void DestroyRingBuffer(QueueAllocator* ring);
    static void OnReadDone(AsyncReadRequest& request, int status);
    void CompleteRead(ReadSlot& slot, int status);
    static void EnqueueReadyJob(void* userData);
    void EnqueueReady(AsyncUploadCommand& command);
    // Version + 1, ring block freed, record back to its pool.
    void RetireCommand(AsyncUploadCommand& command);
    static AsyncUploadCallbackFrame FrameOf(const AsyncUploadCommand& command);
    void RunUploadStep(GfxDevice& device, AtomicNode* node);
    void RunSteppedPass(GfxDevice& device);

    MemLabelId m_Label;
    std::atomic<int32_t> m_PendingCount{0};
    // Issued commands whose read and decoding have not reached the ready queue yet.
    std::atomic<int32_t> m_InFlightCount{0};
    AtomicQueue* m_CommandQueue;
    AtomicQueue* m_ReadyQueue;
    AtomicQueue* m_DeferredQueue;
    // Touched only by the thread that runs the scheduling rounds.
    AsyncUploadCommand* m_CurrentCommand = nullptr;
    Mutex m_SlotMutex;
    ReadSlot* m_Slots;
    // The ring buffer is not thread-safe: the scheduler allocates, passes and read completions free.
    Mutex m_RingMutex;
    QueueAllocator* m_Ring = nullptr;
    size_t m_RingCapacity = 0;
    LightweightSemaphore m_UploadEvent{0, 1};
    CallbackArray<> m_IdleCallbacks;
    ConcurrentFreeList<AsyncUploadCommand> m_CommandPool;
    ConcurrentFreeList<AtomicNode> m_NodePool;
    std::atomic<int32_t> m_ScheduleGuard{0};
    std::atomic<int32_t> m_BufferSizeMB{kUnknownBufferSize};
    std::atomic<bool> m_PersistentBuffer{true};
};

AsyncUploadManager& GetAsyncUploadManager();

// The device's upload operations carry their settings: a pass records them by value in its state argument,
// a wait names the handle and the settings in the record it passes.
void* EncodeAsyncUploadSettings(const AsyncUploadSettings& settings);
// False for a state that carries no settings (null).
bool DecodeAsyncUploadSettings(const void* state, AsyncUploadSettings& settings);
struct AsyncUploadWaitRequest
{
    AsyncUploadFence handle;
    AsyncUploadSettings settings;
};
// The one device wait: runs the manager's SyncAssetUpload on the thread that owns the real device.
void WaitForAsyncUpload(GfxDevice& device, const AsyncUploadFence& handle, const AsyncUploadSettings& settings);

// The quality level's slice, ring-buffer size and persistent flag (defaults without quality settings).
void GetAsyncUploadQualitySettings(int32_t& timeSliceMs, AsyncUploadSettings& settings);
// The player-loop system "Initialization/AsyncUploadTimeSlicedUpdate": one pass on the device.
void AsyncUploadTimeSlicedUpdate();
