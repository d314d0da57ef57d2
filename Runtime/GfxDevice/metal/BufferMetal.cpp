/*
 * Manages one Metal buffer's storage and the writes to it. CreateStorage sets up the buffer's
 * ring, and BeginWrite and EndWrite must be paired around each write. If a staged buffer's
 * last-use stamp is not yet behind the completed frame index, the write goes to a new allocation
 * and the old contents are carried over: by a CPU copy in Rename, or by a blit in EndWrite when
 * the storage is private. StampUse sets the stamp that decides this.
 */
#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// The GPU completed the frame the stamp names.
bool CompletedSince(uint64_t stamp)
{
    // The signed difference survives wrap-around: stamp 0xFFFFFFFF against completed index 1 gives
    // -2, which counts as done. Equal values give 0 and count as still in use, so the index has to
    // move past the stamp.
    return int32_t(uint32_t(stamp) - MetalCompletedFrameIndex.load(std::memory_order_acquire)) < 0;
}
} // namespace

MTLBuffer* NewMetalBuffer(NSUInteger length, NSUInteger options, const void* bytes)
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (device == nullptr)
        return nullptr;
    // Clearing the managed bit leaves shared storage, whose mode bits are zero. For private
    // storage the bytes are not copied, as the CPU cannot fill it; the caller has to blit them in.
    options &= NSUInteger(GetMetalResourceOptionMask()) & ~NSUInteger(MTLResourceStorageModeManaged);
    if (bytes != nullptr && (options & MTLResourceStorageModePrivate) == 0)
        return device->GetMTLDevice()->newBufferWithBytes(bytes, length, options);
    return device->GetMTLDevice()->newBufferWithLength(length, options);
}

void BufferMetal::StorageDeleter::operator()(MetalScratchBuffer* scratch) const
{
    ZORVA_DELETE(scratch, kMemGfxDevice);
}

BufferMetal::BufferMetal(GfxDeviceMetalBase* device, const GfxBufferDesc& desc, uint32_t id)
    : GfxBuffer(desc), m_Device(device), m_ID(id)
{
}

BufferMetal::BufferMetal(GfxDeviceMetalBase* device, const GfxBufferDesc& desc, uint32_t id, const void* data,
                         bool storageLent)
    : GfxBuffer(desc), m_Device(device), m_ID(id), m_OwnsStorage(!storageLent), m_NeedsStorage(!storageLent)
{
    // With lent storage the data is not used, and the buffer stays empty until SetLentStorage.
    CreateStorage(data, storageLent);
}

BufferMetal::~BufferMetal()
{
    ReleaseMetalResources();
}

void BufferMetal::ReleaseMetalResources()
{
    m_Buffer = StrongRef<MTLBuffer>();
    m_StorageMode = 0;
    m_Cpu = nullptr;
    m_Offset = 0;
    m_Length = 0;
    m_LastUseFrame = 0;
    m_WriteOffset = -1;
    m_WriteLength = -1;
    m_CopiedForward = 0;
    m_Staging = ScratchAllocation();
    m_LastWriter = StrongRef<MTLCommandBuffer>();
    m_LastCounterUser = StrongRef<MTLCommandBuffer>();
    m_CounterPrefix = 0;
    m_Storage.reset();
    // Withdraws the id so that the device's table does not point at a buffer that is gone or has
    // no storage; CreateStorage registers it again.
    if ((m_Desc.target & kMetalBufferTargetsByID) != 0 && m_Device != nullptr)
        m_Device->GetBuffersByID().SetResource(m_ID, nullptr);
}

void BufferMetal::CreateStorage(const void* data, bool keep)
{
    ReleaseMetalResources();
    m_NeedsStorage = !keep;
    if (m_Desc.size == 0 && !keep)
    {
        PrintConsole("Metal: buffer with 0 size was requested\n");
        m_Desc.size = 1;
    }
    const uint32_t target = m_Desc.target;
    const uint32_t usage = m_Desc.usage;
    m_HasCounter = (target & kMetalBufferTargetsCounter) != 0;
    const bool compute = (target & kMetalBufferTargetsCompute) != 0;
    // All compute kinds reserve four bytes before the data, even those without a counter: 256
    // bytes of data take 260 and start at offset 4. BeginWrite's offsets count from the prefix,
    // not from the data.
    m_CounterPrefix = compute ? 4 : 0;
    const uint32_t storageSize = m_Desc.size + uint32_t(m_CounterPrefix);
    // Staged buffers are the ones that get renamed. Static and waiting-write buffers are staged
    // only if they are compute, and a buffer created for lent storage never is.
    m_Staged =
        m_NeedsStorage && ((usage != kGfxBufferUsageStatic && usage != kMetalBufferUsageWaitingWrite) || compute);
    // Static staged buffers (compute data the GPU writes) live in GPU-only memory and are written through blits.
    m_GPUSide = m_Staged && usage == kGfxBufferUsageStatic;

    if (m_NeedsStorage)
    {
        const uint64_t options = usage == kMetalBufferUsageWaitingWrite ? MTLResourceCPUCacheModeWriteCombined
                                 : m_GPUSide                            ? MTLResourceStorageModePrivate
                                                                        : MTLResourceStorageModeManaged;
        m_Storage.reset(
            ZORVA_NEW(MetalScratchBuffer, kMemGfxDevice)(1, storageSize, m_Staged ? 16 : 1, m_Staged ? 4 : 1, options));
        if (data != nullptr)
        {
            // A staged shared buffer takes its first allocation in its first write.
            if (!m_Staged || usage == kMetalBufferUsageWaitingWrite || m_GPUSide)
                TakeAllocation(false);
            uint8_t* bytes = static_cast<uint8_t*>(BeginWrite(0, storageSize, false));
            if (bytes != nullptr)
            {
                if (compute)
                    std::memset(bytes, 0, 4);
                std::memcpy(bytes + m_CounterPrefix, data, m_Desc.size);
                EndWrite(storageSize);
            }
        }
        else
        {
            TakeAllocation(compute);
        }
    }
    if (compute || (target & kGfxBufferTargetConstant) != 0)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Compute_%d", int(m_ID));
        m_Name = name;
        ApplyName();
        if (!m_NeedsStorage && m_Cpu != nullptr)
            std::memset(m_Cpu, 0, m_Length);
        m_Device->GetBuffersByID().SetResource(m_ID, this);
    }
    // The storage step is over by now, so writers blocked in BeginWrite may go on; they use the
    // buffer right after waking.
    if (usage == kMetalBufferUsageWaitingWrite)
        m_WriteSemaphore.Signal(1024);
}

void BufferMetal::TakeAllocation(bool zero)
{
    if (!m_Storage)
        return;
    ScratchAllocation allocation;
    m_Storage->Allocate(m_Desc.size + uint32_t(m_CounterPrefix), &allocation, 0);
    if (!allocation.buffer)
        return;
    m_Buffer = allocation.buffer;
    m_StorageMode = allocation.storageMode;
    // Already includes the allocation's offset, so CPU writes add only their own, while blits must
    // add m_Offset.
    m_Cpu = allocation.cpu != nullptr ? allocation.cpu + allocation.offset : nullptr;
    m_Offset = allocation.offset;
    m_Length = allocation.size;
    // Private memory has no CPU address, so its zeroing is left to the next staging copy.
    if (zero)
    {
        if (m_Cpu != nullptr)
            std::memset(m_Cpu, 0, m_Length);
        else
            m_StagingZero = true;
    }
    ApplyName();
}

void BufferMetal::Rename(bool zeroNew)
{
    // The extra reference keeps the old Metal buffer alive during the copy. Copying forward is
    // needed for partial writes: changing 16 bytes of a 256-byte buffer must leave the other 240
    // as they were.
    const StrongRef<MTLBuffer> old = m_Buffer;
    const uint8_t* oldCpu = m_Cpu;
    const uint32_t oldLength = m_Length;
    m_Storage->BeginFrame();
    TakeAllocation(false);
    if (m_Cpu != nullptr && old && oldCpu != nullptr)
    {
        std::memcpy(m_Cpu, oldCpu, std::min(oldLength, m_Length));
        m_CopiedForward = 1;
    }
    else if (!old && zeroNew)
    {
        if (m_Cpu != nullptr)
            std::memset(m_Cpu, 0, m_Length);
        else
            m_StagingZero = true;
    }
}

void* BufferMetal::BeginWrite(size_t offset, size_t length, bool wait)
{
    if (wait)
    {
        if (m_Desc.usage != kMetalBufferUsageWaitingWrite)
            return nullptr;
        if (!m_Buffer || m_Cpu == nullptr)
            m_WriteSemaphore.Wait();
    }
    const size_t end = m_Buffer ? m_Length : m_Desc.size + m_CounterPrefix;
    if (offset > end)
        return nullptr;
    if (length == 0)
        length = end - offset;
    // Compared with the remainder, because offset + length could wrap. With end at 260 and offset
    // at 256, 4 bytes fit and 8 return null.
    if (length > end - offset)
        return nullptr;

    if (m_Staged && m_Storage)
    {
        const bool isPrivate = m_Buffer && m_StorageMode == MTLStorageModePrivate;
        // Renames if there is no buffer yet or the GPU may still be using it. Private storage
        // waits for EndWrite, since its old contents need a blit.
        if (!isPrivate && !(m_Buffer && CompletedSince(m_LastUseFrame)))
            Rename((m_CounterPrefix != 0) && !m_Buffer);
    }
    m_WriteOffset = int64_t(offset);
    m_WriteLength = int64_t(length);
    if (!m_Buffer)
        return nullptr;
    if (m_StorageMode == MTLStorageModePrivate)
    {
        MetalScratchBuffer* scratch = m_Device->GetMainScratchBuffer();
        // Staging spans the full length, so an offset means the same in it as in the buffer. After
        // a failure it is reset, which makes EndWrite skip the blit.
        if (scratch == nullptr || scratch->Allocate(m_Length, &m_Staging, 16) == nullptr)
        {
            m_Staging = ScratchAllocation();
            return nullptr;
        }
        uint8_t* staging = m_Staging.cpu + m_Staging.offset;
        if (m_StagingZero)
            std::memset(staging, 0, m_Length);
        m_StagingZero = false;
        return staging + offset;
    }
    return m_Cpu != nullptr ? m_Cpu + offset : nullptr;
}

void BufferMetal::EndWrite(size_t length)
{
    if (m_Buffer && m_StorageMode == MTLStorageModePrivate && m_Staging.buffer && m_WriteOffset >= 0)
    {
        MetalCommandContext& context = m_Device->GetCommandContext();
        // Metal allows one open encoder per command buffer, so the render pass must end before the
        // blit encoder opens.
        context.EndCurrentRenderPass(true);
        MTLBlitCommandEncoder* blit = context.OpenBlitEncoder();
        if (blit != nullptr)
        {
            if (m_Staged && !CompletedSince(m_LastUseFrame))
            {
                const StrongRef<MTLBuffer> old = m_Buffer;
                const uint32_t oldOffset = m_Offset;
                const uint32_t oldLength = m_Length;
                // Old contents go over before the written range; the other order would overwrite
                // the new bytes with old ones.
                Rename(false);
                if (m_Buffer && m_Buffer.get() != old.get())
                    blit->copyFromBuffer(old.get(), oldOffset, m_Buffer.get(), m_Offset, std::min(oldLength, m_Length));
            }
            const size_t offset = size_t(m_WriteOffset);
            // A caller may finish with less than it opened: 64 bytes opened and 16 ended copies
            // 16. Anything beyond the opened range is cut off.
            const size_t bytes = std::min<size_t>(length, size_t(m_WriteLength));
            if (bytes != 0 && m_Buffer)
                blit->copyFromBuffer(m_Staging.buffer.get(), m_Staging.offset + offset, m_Buffer.get(),
                                     m_Offset + offset, bytes);
            context.EndBlitEncoder();
        }
        m_Staging = ScratchAllocation();
    }
    StampUse();
    m_WriteOffset = -1;
    m_WriteLength = -1;
}

void BufferMetal::SetLentStorage(const ScratchAllocation& allocation)
{
    m_OwnsStorage = false;
    m_NeedsStorage = false;
    m_Buffer = allocation.buffer;
    m_StorageMode = allocation.storageMode;
    m_Cpu = allocation.cpu != nullptr ? allocation.cpu + allocation.offset : nullptr;
    m_Offset = allocation.offset;
    m_Length = allocation.size;
    // The stamp is the frame of the allocation itself, not the current one.
    m_LastUseFrame = allocation.frame;
    m_Desc.size = allocation.size;
}

void BufferMetal::SetName(const char* name)
{
    m_Name = name != nullptr ? name : "";
    ApplyName();
}

void BufferMetal::ApplyName()
{
    // Lent storage is a block of the device's scratch memory, which keeps its own label.
    if (m_Buffer && m_OwnsStorage && !m_Name.empty())
        m_Buffer->setLabel(m_Name);
}

void BufferMetal::StampUse()
{
    m_LastUseFrame = MetalFrameIndex.load(std::memory_order_acquire);
}

void BufferMetal::SetLastWriter(MTLCommandBuffer* commandBuffer)
{
    m_LastWriter = commandBuffer;
}

void BufferMetal::SetLastCounterUser(MTLCommandBuffer* commandBuffer)
{
    m_LastCounterUser = commandBuffer;
}

void BufferMetal::WaitFor(StrongRef<MTLCommandBuffer>& commandBuffer)
{
    if (!commandBuffer)
        return;
    // Waiting on a command buffer that was never committed would not return, so it is flushed
    // first. Clearing m_GPUUse skips the two waited commits below.
    if (commandBuffer->status() < MTLCommandBufferStatusCommitted)
    {
        m_GPUUse = false;
        m_Device->FlushAndCommit(MetalCommandContext::kWaitNone);
    }
    // Completed and failed states rank above scheduled and need no wait.
    if (commandBuffer->status() <= MTLCommandBufferStatusScheduled)
        commandBuffer->waitUntilCompleted();
    if (m_GPUUse)
    {
        // Kept as the device has always done it: two waited commits make sure nothing of the buffer's is left.
        m_Device->FlushAndCommit(MetalCommandContext::kWaitCompleted);
        m_Device->FlushAndCommit(MetalCommandContext::kWaitCompleted);
        m_GPUUse = false;
    }
    // This is a reference to the member, so later waits return at once until a new command buffer
    // is set.
    commandBuffer = StrongRef<MTLCommandBuffer>();
}

void BufferMetal::WaitForWriter()
{
    WaitFor(m_LastWriter);
}

void BufferMetal::WaitForCounterUser()
{
    WaitFor(m_LastCounterUser);
}
