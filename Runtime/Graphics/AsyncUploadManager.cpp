/*
 * Carries file bytes through a shared ring buffer to the graphics device. QueueUploadAsset puts a
 * pooled command in the command queue; a scheduling round gives it a read slot and a ring block;
 * CompleteRead hands the bytes to the owner's callback and then, directly or after the owner's
 * jobs, to the ready queue. An upload pass on the device thread runs the command's steps until
 * RetireCommand frees the block and raises the version that handles compare. Ring and slots have a
 * mutex each, while the queues, pools and counters are atomic. Rounds run after queueing and at
 * the end of a pass, which is where freed space is taken up.
 */
#include "Runtime/Graphics/AsyncUploadManager.h"

#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <new>

namespace
{
namespace async_upload_manager
{
std::atomic<AsyncUploadFenceQuery> s_FenceQuery{nullptr};
RuntimeStatic<AsyncUploadManager> s_Manager(kMemManager, alignof(AsyncUploadManager), "Graphics", "AsyncUploadManager");

// Every block carries the ring buffer's 8-byte header.
constexpr uint32_t kRingBlockHeader = 8;
// Slice of one pass inside SyncAssetUpload, which looks at its handle again between passes. A
// stepped pass ignores it.
constexpr int32_t kWaitSliceMs = 2;

// True without a job queue or with one that has no threads; DestroyRingBuffer then frees on the
// calling thread instead of scheduling.
bool RunsJobsInline()
{
    return !JobQueueExists() || GetJobQueueThreadCount() == 0;
}

// The ring must already be detached from m_Ring, because it is deleted here without m_RingMutex.
void DestroyRingJob(void* ring)
{
    ZORVA_DELETE(static_cast<QueueAllocator*>(ring), kMemGfxDevice);
}

// Data slot 0 of a queued node holds its command. The node and the command come from separate
// pools and are freed separately.
AsyncUploadCommand* CommandOf(const AtomicNode* node)
{
    return static_cast<AsyncUploadCommand*>(node->Data(0));
}
} // namespace async_upload_manager
} // namespace

// The request's userData points back at its slot, and the slot names its manager, so the static
// read callback can find both. Slots must therefore keep their address while a read is under way.
struct AsyncUploadManager::ReadSlot
{
    explicit ReadSlot(MemLabelId label) { request.path = core::string(label); }
    AsyncReadRequest request;
    AsyncUploadCommand* command = nullptr;
    bool free = true;
    AsyncUploadManager* manager = nullptr;
};

void SetAsyncUploadFenceQuery(AsyncUploadFenceQuery query)
{
    // The release store pairs with the acquire load in GetAsyncUploadFence, so a thread that sees
    // the function also sees what was set up before it was installed.
    async_upload_manager::s_FenceQuery.store(query, std::memory_order_release);
}

bool GetAsyncUploadFence(Object& object, AsyncUploadFence& fence)
{
    // A texture is answered here and never reaches the installed query. The result tells whether a
    // record is set, not whether the upload still runs, so a handle that is already finished can
    // come back with true.
    if (const Texture* texture = object_cast<Texture>(&object))
    {
        fence = texture->GetUploadHandle();
        return fence.record != nullptr;
    }
    const AsyncUploadFenceQuery query = async_upload_manager::s_FenceQuery.load(std::memory_order_acquire);
    return query != nullptr && query(object, fence);
}

AsyncUploadManager::AsyncUploadManager(MemLabelId label)
    : m_Label(label), m_CommandQueue(AtomicQueue::Create(kMemGfxDevice)),
      m_ReadyQueue(AtomicQueue::Create(kMemGfxDevice)), m_DeferredQueue(AtomicQueue::Create(kMemGfxDevice)),
      m_CommandPool(32, kMemGfxDevice), m_NodePool(32, kMemGfxDevice)
{
    // The slots are built in raw memory, so the destructor has to run each ReadSlot destructor
    // itself before it frees the block.
    m_Slots = static_cast<ReadSlot*>(ZORVA_MALLOC_ALIGNED(label, sizeof(ReadSlot) * kReadSlotCount, alignof(ReadSlot)));
    for (int i = 0; i < kReadSlotCount; ++i)
    {
        new (&m_Slots[i]) ReadSlot(label);
        m_Slots[i].manager = this;
    }
}

// No read or decoding job may still be running at this point: its completion would touch the
// slots, queues and pools that are destroyed here.
AsyncUploadManager::~AsyncUploadManager()
{
    using async_upload_manager::CommandOf;
    // Commands still queued go back to their pools with their ring blocks; nobody waits any more.
    if (m_CurrentCommand != nullptr)
        m_CommandPool.Free(m_CurrentCommand);
    // The current command was handled separately because its node went back to the pool when it
    // was dequeued, so it is in none of these queues.
    for (AtomicQueue* queue : {m_CommandQueue, m_ReadyQueue, m_DeferredQueue})
    {
        while (AtomicNode* node = queue->Dequeue())
        {
            if (AsyncUploadCommand* command = CommandOf(node))
                m_CommandPool.Free(command);
            m_NodePool.Free(node);
        }
        AtomicQueue::Destroy(queue, kMemGfxDevice);
    }
    // Blocks of the dropped commands are not freed one by one; they go with the ring.
    if (m_Ring != nullptr)
        ZORVA_DELETE(m_Ring, kMemGfxDevice);
    for (int i = 0; i < kReadSlotCount; ++i)
        m_Slots[i].~ReadSlot();
    ZORVA_FREE(m_Label, m_Slots);
}

// Copies the values, so a callback's frame stays readable even after the command itself is retired
// and reused.
AsyncUploadCallbackFrame AsyncUploadManager::FrameOf(const AsyncUploadCommand& command)
{
    AsyncUploadCallbackFrame frame;
    frame.userData = command.callbacks.userData;
    frame.allocation = command.allocation;
    frame.readSize = command.readSize;
    frame.extra = command.extra;
    frame.extraSize = command.extraSize;
    return frame;
}

AsyncUploadFence AsyncUploadManager::QueueUploadAsset(const char* path, uint32_t fileOffset, uint32_t readSize,
                                                      uint32_t extraSize, const AsyncUploadCallbacks& callbacks)
{
    AsyncUploadCommand* command = m_CommandPool.Allocate();
    command->path = path;
    command->fileOffset = fileOffset;
    command->readSize = readSize;
    command->extraSize = extraSize;
    command->totalSize = readSize + extraSize;
    command->allocation = nullptr;
    command->extra = nullptr;
    command->callbacks = callbacks;
    // The version must be read before the command is enqueued, since another thread could complete
    // it right after. Example: the record is at 5 and the handle keeps 5; retiring makes it 6, and
    // a later reuse starts from 6, so the old handle stays finished.
    AsyncUploadFence handle;
    handle.record = &command->version;
    handle.value = command->version.load(std::memory_order_acquire);

    AtomicNode* node = m_NodePool.Allocate();
    node->SetData(0, command);
    m_CommandQueue->Enqueue(node);
    // This count falls when the read completes, not when the upload does, so it can be 0 while
    // commands still wait for the device.
    m_PendingCount.fetch_add(1, std::memory_order_acq_rel);
    Schedule();
    return handle;
}

void AsyncUploadManager::Schedule()
{
    // Re-entrant callers only count: the thread that came first runs rounds until the count drops to 0.
    if (m_ScheduleGuard.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    // fetch_sub returns the old value, hence the extra - 1. Example: thread A raises the guard
    // from 0 to 1 and runs a round; B raises it to 2 and returns; A drops it to 1, runs another
    // round that sees B's command, then drops it to 0 and stops.
    do
        ScheduleRound();
    while (m_ScheduleGuard.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0);
}

void AsyncUploadManager::ScheduleRound()
{
    using async_upload_manager::CommandOf;
    // Until the first pass has stored a buffer size, commands just collect in the queue.
    if (m_BufferSizeMB.load(std::memory_order_acquire) != kUnknownBufferSize)
    {
        for (;;)
        {
            if (m_CurrentCommand == nullptr)
            {
                AtomicNode* node = m_CommandQueue->Dequeue();
                if (node == nullptr)
                    break;
                m_CurrentCommand = CommandOf(node);
                m_NodePool.Free(node);
            }
            // A command that cannot be issued stays current and is tried first in the next round.
            // This keeps the queue order, so a large command waiting for space also holds back
            // smaller ones behind it.
            if (!IssueCommand(*m_CurrentCommand))
                break;
            m_CurrentCommand = nullptr;
        }
    }
    ReleaseRingBufferIfIdle();
}

void AsyncUploadManager::ReleaseRingBufferIfIdle()
{
    // The ring is only detached under the lock and destroyed after it, so readers and passes that
    // free blocks do not wait for the release.
    QueueAllocator* detached = nullptr;
    {
        Mutex::AutoLock lock(m_RingMutex);
        if (m_Ring == nullptr || !m_Ring->IsEmpty())
            return;
        // An empty ring is kept only if it is persistent and has exactly the configured size.
        // Example: with 16 MB configured, a ring of 16777216 bytes stays, while one that was
        // enlarged for a big command is dropped and the next command creates it at 16 MB again.
        const int32_t configured = m_BufferSizeMB.load(std::memory_order_acquire);
        if (m_PersistentBuffer.load(std::memory_order_acquire) && configured >= 0 &&
            m_RingCapacity == size_t(configured) << 20)
            return;
        detached = m_Ring;
        m_Ring = nullptr;
        m_RingCapacity = 0;
    }
    DestroyRingBuffer(detached);
}

void AsyncUploadManager::DestroyRingBuffer(QueueAllocator* ring)
{
    // A large buffer's release is not the device thread's work.
    if (async_upload_manager::RunsJobsInline())
        async_upload_manager::DestroyRingJob(ring);
    else
        ScheduleJobAndGetFence(&async_upload_manager::DestroyRingJob, ring);
}

size_t AsyncUploadManager::GetRingBufferCapacity()
{
    Mutex::AutoLock lock(m_RingMutex);
    return m_Ring != nullptr ? m_RingCapacity : 0;
}

bool AsyncUploadManager::IssueCommand(AsyncUploadCommand& command)
{
    // The slot is picked here but marked as taken further down. That works because only a
    // scheduling round takes slots and the guard lets one thread run rounds; other threads can
    // only free them.
    int slotIndex = -1;
    {
        Mutex::AutoLock lock(m_SlotMutex);
        for (int i = 0; i < kReadSlotCount && slotIndex < 0; ++i)
            if (m_Slots[i].free)
                slotIndex = i;
    }
    if (slotIndex < 0)
        return false;

    QueueAllocator* released = nullptr;
    {
        Mutex::AutoLock lock(m_RingMutex);
        // A ring is replaced only while empty, since live blocks point into it. Example: 20000000
        // bytes need 20000008 with the header, more than the 16777216 of a 16 MB ring, so once
        // that ring is empty a new one of 20000008 bytes takes its place.
        const size_t needed = size_t(command.totalSize) + async_upload_manager::kRingBlockHeader;
        if (m_Ring == nullptr || (m_RingCapacity < needed && m_Ring->IsEmpty()))
        {
            released = m_Ring;
            const int32_t configured = std::max(m_BufferSizeMB.load(std::memory_order_acquire), 0);
            m_RingCapacity = std::max(size_t(configured) << 20, needed);
            m_Ring = ZORVA_NEW(QueueAllocator, kMemGfxDevice)(m_RingCapacity, kMemGfxDevice);
        }
        command.allocation = static_cast<uint8_t*>(m_Ring->Allocate(command.totalSize));
    }
    if (released != nullptr)
        DestroyRingBuffer(released);
    // No space now. No slot has been marked and no count raised yet, so the command can simply be
    // tried again later.
    if (command.allocation == nullptr)
        return false;
    command.extra = command.extraSize != 0 ? command.allocation + command.readSize : nullptr;

    AsyncReadManagerThreaded* reader = GetAsyncReadManager();
    ReadSlot& slot = m_Slots[slotIndex];
    {
        Mutex::AutoLock lock(m_SlotMutex);
        slot.free = false;
        slot.command = &command;
        slot.request.path = command.path != nullptr ? command.path : "";
        slot.request.buffer = command.allocation;
        slot.request.size = command.readSize;
        slot.request.offset = command.fileOffset;
        slot.request.userData = &slot;
        slot.request.callback = &AsyncUploadManager::OnReadDone;
        slot.request.cancelled.store(0, std::memory_order_relaxed);
        slot.request.status.store(AsyncReadRequest::kStatusQueued, std::memory_order_release);
    }
    // Raised before the request is handed over, because the read may complete on its own thread
    // before Request returns, and completion lowers the count.
    m_InFlightCount.fetch_add(1, std::memory_order_acq_rel);
    if (reader != nullptr)
        reader->Request(&slot.request);
    else
        // Without the read thread no file is read: the command fails like an unreadable file.
        CompleteRead(slot, AsyncReadRequest::kStatusFailed);
    // True means the command has left the scheduler's hands, even when its read failed at once. It
    // may already be retired, so the caller must not use it again.
    return true;
}

void AsyncUploadManager::OnReadDone(AsyncReadRequest& request, int status)
{
    ReadSlot& slot = *static_cast<ReadSlot*>(request.userData);
    slot.manager->CompleteRead(slot, status);
}

// Runs on the read thread, or inside IssueCommand when there is no reader. The frame is copied
// first because the command can be retired before this method ends.
void AsyncUploadManager::CompleteRead(ReadSlot& slot, int status)
{
    AsyncUploadCommand& command = *slot.command;
    const AsyncUploadCallbackFrame frame = FrameOf(command);
    slot.request.status.store(status, std::memory_order_release);
    if (status != AsyncReadRequest::kStatusDone)
    {
        // On failure no upload step will run, so this call is the owner's last notice for the
        // command. The returned fence is ignored.
        if (command.callbacks.readComplete != nullptr)
            command.callbacks.readComplete(false, frame);
        RetireCommand(command);
        m_InFlightCount.fetch_sub(1, std::memory_order_acq_rel);
        SignalUploadEvent();
    }
    else
    {
        JobFence fence;
        if (command.callbacks.readComplete != nullptr)
            fence = command.callbacks.readComplete(true, frame);
        // With nothing left to decode the command becomes ready at once. Otherwise a job that
        // depends on the owner's fence queues it, so the read thread never waits for decoding.
        if (fence.IsEmpty() || IsFenceDone(fence))
            EnqueueReady(command);
        else
        {
            JobFence forward;
            ScheduleJobDepends(forward, &AsyncUploadManager::EnqueueReadyJob, &command, fence);
        }
    }
    {
        // The device thread may have finished and recycled the command by now, so only the slot is
        // touched. Until it is marked free, no round can pick it.
        Mutex::AutoLock lock(m_SlotMutex);
        slot.command = nullptr;
        slot.request.buffer = nullptr;
        slot.request.size = 0;
        slot.request.offset = 0;
        slot.free = true;
    }
    // The read thread's last touch of the manager: once nothing is pending, no read is inside it.
    m_PendingCount.fetch_sub(1, std::memory_order_acq_rel);
}

void AsyncUploadManager::EnqueueReadyJob(void* userData)
{
    // The job's argument carries just the command, so the manager comes from the global accessor.
    GetAsyncUploadManager().EnqueueReady(*static_cast<AsyncUploadCommand*>(userData));
}

void AsyncUploadManager::EnqueueReady(AsyncUploadCommand& command)
{
    AtomicNode* node = m_NodePool.Allocate();
    node->SetData(0, &command);
    m_ReadyQueue->Enqueue(node);
    // Counted down before the signal, so that a stepped pass that saw the count above 0 is woken after it fell.
    m_InFlightCount.fetch_sub(1, std::memory_order_acq_rel);
    SignalUploadEvent();
}

void AsyncUploadManager::FreeRingBlock(uint8_t* allocation)
{
    if (allocation == nullptr)
        return;
    // The block belongs to the present ring: a ring is replaced or released only when empty, which
    // cannot happen while this block is live.
    Mutex::AutoLock lock(m_RingMutex);
    if (m_Ring != nullptr)
        m_Ring->Free(allocation);
}

void AsyncUploadManager::RetireCommand(AsyncUploadCommand& command)
{
    FreeRingBlock(command.allocation);
    command.allocation = nullptr;
    command.extra = nullptr;
    // The version rises before the record returns to the pool, so a reuse cannot hand out the old
    // value again. Its release half pairs with the acquire load in IsFinished: whoever sees the
    // upload finished also sees its effects. After the Free call the record may belong to another
    // upload.
    command.version.fetch_add(1, std::memory_order_acq_rel);
    m_CommandPool.Free(&command);
}

// A step that asks to run again goes to the back of the ready queue; one that asks for the next pass waits
// for it; a finished one retires its command.
void AsyncUploadManager::RunUploadStep(GfxDevice& device, AtomicNode* node)
{
    AsyncUploadCommand& command = *async_upload_manager::CommandOf(node);
    // A command without an upload step counts as finished and is retired on its first turn.
    const int32_t result =
        command.callbacks.uploadStep != nullptr ? command.callbacks.uploadStep(device, FrameOf(command)) : 0;
    if (result == kAsyncUploadStepAgain)
    {
        m_ReadyQueue->Enqueue(node);
        SignalUploadEvent();
    }
    else if (result == kAsyncUploadStepNextPass)
    {
        // The deferred queue is not read by the loops that run steps, so the command cannot come
        // round again in this pass.
        m_DeferredQueue->Enqueue(node);
        SignalUploadEvent();
    }
    else
    {
        m_NodePool.Free(node);
        RetireCommand(command);
    }
}

void AsyncUploadManager::AsyncResourceUpload(GfxDevice& device, int32_t timeSliceMs,
                                             const AsyncUploadSettings& settings)
{
    using async_upload_manager::CommandOf;
    // Stored before any scheduling, so the rounds of this pass already use the new settings. The
    // first pass thereby lets waiting commands be issued.
    m_PersistentBuffer.store(settings.persistentBuffer, std::memory_order_release);
    m_BufferSizeMB.store(settings.bufferSizeMB, std::memory_order_release);
    if (TimeManager::GetFrameStep() > 0.0)
        RunSteppedPass(device);
    else
    {
        const uint64_t start = ReadTimerTicks();
        // The time is checked between steps only: a slice of 0 runs none, and a long step can
        // carry the pass past its slice.
        while (TicksToMilliseconds(ReadTimerTicks() - start) < double(timeSliceMs))
        {
            AtomicNode* node = m_ReadyQueue->Dequeue();
            if (node == nullptr)
                break;
            RunUploadStep(device, node);
        }
    }
    // Moved only after the steps have run, which makes these commands ready for the next pass.
    while (AtomicNode* node = m_DeferredQueue->Dequeue())
    {
        AsyncUploadCommand* command = CommandOf(node);
        m_NodePool.Free(node);
        AtomicNode* ready = m_NodePool.Allocate();
        ready->SetData(0, command);
        m_ReadyQueue->Enqueue(ready);
    }
    // Retired commands have given back ring space, so waiting commands get their chance here.
    Schedule();
}

// Under a fixed frame step a pass lands the same uploads whatever the read thread's, the jobs' and the device's
// speed: it issues what the settings let it, waits until every issued command is read and decoded, then runs
// each ready command's steps to their end or to its request for the next pass, with no time budget. What the
// pass frees is issued at its end and lands in the next pass.
void AsyncUploadManager::RunSteppedPass(GfxDevice& device)
{
    Schedule();
    while (m_InFlightCount.load(std::memory_order_acquire) > 0)
        m_UploadEvent.Wait();
    // A step that asks to run again goes back into this same queue and is run before the loop
    // ends.
    while (AtomicNode* node = m_ReadyQueue->Dequeue())
        RunUploadStep(device, node);
}

void AsyncUploadManager::SyncAssetUpload(GfxDevice& device, const AsyncUploadFence& handle,
                                         const AsyncUploadSettings& settings)
{
    while (!handle.IsFinished())
    {
        AsyncResourceUpload(device, async_upload_manager::kWaitSliceMs, settings);
        if (handle.IsFinished())
            break;
        // Sleep only when no step is ready. A signal raised between this test and the wait is kept
        // by the semaphore, so the wait returns at once and the handle is tested again.
        if (m_ReadyQueue->IsEmpty())
        {
            if (IsGfxDeviceOwnerThread())
                m_IdleCallbacks.Invoke();
            m_UploadEvent.Wait();
        }
    }
}

void AsyncUploadManager::CloseFile(const core::string& path)
{
    if (m_PendingCount.load(std::memory_order_acquire) > 0)
    {
        Mutex::AutoLock lock(m_SlotMutex);
        // A slot keeps the path of its last read, so the free flag has to be tested along with the
        // path. Commands that have not been issued hold no slot and do not count here.
        for (int i = 0; i < kReadSlotCount; ++i)
            if (!m_Slots[i].free && m_Slots[i].request.path == path)
            {
                ErrorStringMsg("AsyncUploadManager: Failed to close file %s. Ensure all async operations are "
                               "complete before unloading bundles.",
                               path.c_str());
                return;
            }
    }
    if (AsyncReadManagerThreaded* reader = GetAsyncReadManager())
        reader->CloseCachedFile(path);
}

AsyncUploadManager& GetAsyncUploadManager()
{
    return *async_upload_manager::s_Manager.Get();
}

// Packs the settings into the pointer value itself, so nothing has to be allocated or kept alive.
// Example: 16 MB and persistent give 0x1000000003. The size sits in bits 32 to 63, which takes
// 64-bit pointers; bit 0 keeps the result from being null.
void* EncodeAsyncUploadSettings(const AsyncUploadSettings& settings)
{
    // Bit 0 marks settings; bit 1 the persistent flag; the size in the high half.
    const uint64_t word =
        (uint64_t(uint32_t(settings.bufferSizeMB)) << 32) | (settings.persistentBuffer ? 2u : 0u) | 1u;
    return reinterpret_cast<void*>(uintptr_t(word));
}

bool DecodeAsyncUploadSettings(const void* state, AsyncUploadSettings& settings)
{
    const uint64_t word = uint64_t(reinterpret_cast<uintptr_t>(state));
    // Without the mark the caller's settings are left untouched.
    if ((word & 1u) == 0)
        return false;
    settings.bufferSizeMB = int32_t(uint32_t(word >> 32));
    settings.persistentBuffer = (word & 2u) != 0;
    return true;
}

void WaitForAsyncUpload(GfxDevice& device, const AsyncUploadFence& handle, const AsyncUploadSettings& settings)
{
    if (handle.IsFinished())
        return;
    // The request lives on this stack frame, so the device call must be done with it before it
    // returns.
    AsyncUploadWaitRequest request;
    request.handle = handle;
    request.settings = settings;
    device.ScheduleAsyncResourceUpload(nullptr, &request, nullptr);
}

void GetAsyncUploadQualitySettings(int32_t& timeSliceMs, AsyncUploadSettings& settings)
{
    // A default-constructed level supplies the values when there are no quality settings. It is
    // declared at function scope because current may refer to it.
    const QualitySetting level;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting& current = quality != nullptr ? quality->GetCurrent() : level;
    timeSliceMs = current.asyncUploadTimeSlice;
    settings.bufferSizeMB = current.asyncUploadBufferSize;
    settings.persistentBuffer = current.asyncUploadPersistentBuffer;
}

void AsyncUploadTimeSlicedUpdate()
{
    if (!HasGfxDevice())
        return;
    int32_t timeSliceMs = 0;
    AsyncUploadSettings settings;
    GetAsyncUploadQualitySettings(timeSliceMs, settings);
    // The settings travel by value in the state argument, so the local copy may go out of scope
    // before the device runs the pass.
    GetGfxDevice().ProcessAsyncResourceUploads(timeSliceMs, EncodeAsyncUploadSettings(settings));
}
