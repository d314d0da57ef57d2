/*
 * Turns a stream of recorded graphics commands into calls on the real device, mostly on a
 * dedicated thread that owns the device while it runs. Run loops over RunCommand, which reads an
 * identifier, lets the matching case consume exactly that record's payload and performs it; a
 * non-zero result ends the loop. Display lists and nested streams pass through the same RunCommand
 * with another reader. Other threads see progress through counters and copies published before a
 * semaphore is signalled or under a mutex. The real device has to be set before the thread starts,
 * and the destructor joins the thread before it destroys the device.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/MetalAutoreleasePool.h"
#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/GfxDevice/threaded/GpuProgramCreationQueue.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// The render thread's idle time inside the current statistics frame: the stream reports when the reader
// blocks for lack of commands and when it wakes. Only the render thread touches these.
uint64_t s_IdleStartTicks = 0;
// Cleared by the command that begins frame statistics and turned into seconds by the one that ends
// them.
uint64_t s_IdleTotalTicks = 0;

// A non-zero argument marks the start of a wait, zero its end. A wait from tick 100 to tick 130
// adds 30 to the total, and several waits in one frame add up.
void OnRenderThreadIdle(int sleeping)
{
    if (sleeping != 0)
        s_IdleStartTicks = ReadTimerTicks();
    else
        s_IdleTotalTicks += ReadTimerTicks() - s_IdleStartTicks;
}

// Upper limit on the commands Run performs before it gives their space back, so the writer is not
// updated after each small record.
const uint32_t kReleaseEveryCommands = 64;

// Creates the real state object from the descriptor of the client record that the record carries.
template <GfxCommand command, class Real, class Desc>
void CreateRealState(ThreadedStreamBuffer& reader, GfxDevice& device, Real* (GfxDevice::*create)(const Desc&))
{
    // The record item is a pointer to the client's own object, so the result is stored where later
    // commands that name this object will find it. Stream order guarantees that creation runs
    // before those uses.
    auto* record = std::get<0>(GfxReadRecord<command>(reader));
    record->real = (device.*create)(record->sourceState);
}
} // namespace

// Neither the device nor the thread exists for the worker yet: SetRealDevice supplies the first,
// and StartGfxDeviceWorkerThread, where a thread is wanted, the second.
GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* commandStream)
    : m_DataBlock(kMemGfxThread), m_CommandStream(commandStream), m_GpuProgramQueue(CreateGpuProgramCreationQueue())
{
    // Gives GetFrameStats defined values to return before the first flush command has run.
    m_StatsCopy.ResetFrameStats();
}

// The order matters: the thread must be gone before the device, the program queue and the data
// block it uses are torn down.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        // Run leaves its loop only on a command that returns non-zero, so the render thread ends
        // once it has read such a command, normally quit.
        m_Thread->WaitForExit(true);
        ZORVA_DELETE(m_Thread, kMemThread);
        m_Thread = nullptr;
        // Ownership is taken only if there was a thread, because only then did the worker give it
        // up. RenderThreadMain released it before ending, so it is free here.
        if (m_Device != nullptr)
            m_Device->AcquireThreadOwnership();
    }
    // Names the destroying thread as owner before the device's destruction begins; until now the
    // render thread may still be recorded.
    SetGfxDeviceOwnerThread(Thread::GetCurrentThreadID());
    // The worker owns the real device's lifetime.
    if (m_Device != nullptr)
    {
        // A device registered as the global real device goes through the global destroy function;
        // one that is not registered is deleted directly, leaving the registered one alone.
        if (GetUncheckedRealGfxDevice() == m_Device)
            DestroyRealGfxDevice();
        else
            ZORVA_DELETE(m_Device, kMemGfxDevice);
        m_Device = nullptr;
    }
    // The render thread drains this queue, so it can go only after the join above.
    DestroyGpuProgramCreationQueue(m_GpuProgramQueue);
    m_DataBlock.clear_dealloc();
}

// SetRealDevice must have been called with a device, since this method and the new thread both
// dereference m_Device without a check.
void GfxDeviceWorker::StartGfxDeviceWorkerThread()
{
    m_Thread = ZORVA_NEW(Thread, kMemThread)();
    m_Thread->SetName("ZorvaGfxDeviceWorker");
    m_Thread->SetTempAllocatorBlockSize(0x40000);
    // The release has to come before Run on the thread object, because the new thread acquires the
    // device as its first step and may start at once.
    m_Device->ReleaseThreadOwnership();
    m_Thread->SetPriority(GetThreadPriority());
    m_Thread->Run(&RenderThreadMain, this, 0, GetThreadProcessor());
}

// Takes the device and registers as its owner before the first command is read, then stays in Run
// until a command ends the loop.
void* GfxDeviceWorker::RenderThreadMain(void* userData)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(userData);
    worker->m_Device->AcquireThreadOwnership();
    SetGfxDeviceOwnerThread(Thread::GetCurrentThreadID());
    worker->m_Device->SetRunningOnRenderThread(true);
    // Installed before the loop so that the very first wait for commands is already measured.
    worker->m_CommandStream->SetReaderWaitCallback(&OnRenderThreadIdle);
    worker->Run(*worker->m_CommandStream);
    // The device outlives this thread: it goes back before the thread ends (an OpenGL ES context must not
    // stay bound to a thread that is gone), and the thread that destroys it takes it.
    worker->m_Device->ReleaseThreadOwnership();
    return nullptr;
}

void GfxDeviceWorker::Run(ThreadedStreamBuffer& stream)
{
    // The previous reader is kept in a local and put back at the end, so runs can nest to any
    // depth without a separate stack.
    ThreadedStreamBuffer* previous = m_CurrentReader;
    m_CurrentReader = &stream;
    // The renderer is asked once, outside the loop. On Metal each command gets its own autorelease
    // pool; otherwise temporary objects would pile up for as long as the thread lives.
    const bool autoreleasePools = m_Device->GetRenderer() == kGfxRendererMetal;
    uint32_t count = 0;
    for (;;)
    {
        const int end =
            autoreleasePools ? RunInAutoreleasePool(this, &GfxDeviceWorker::RunCommand, stream) : RunCommand(stream);
        // Consumed space goes back to the writer in batches.
        if (++count == kReleaseEveryCommands || end != 0)
        {
            // A stream that ends with its 70th command is released here after the 64th and again
            // after the 70th, so the last partial batch is not held back.
            stream.ReadReleaseData();
            count = 0;
        }
        if (end != 0)
            break;
    }
    m_CurrentReader = previous;
}

// Wraps the bytes in a reader of their own and runs them on the calling thread. They must contain
// a command that ends the loop, because the size is not tested between commands.
void GfxDeviceWorker::RunDisplayList(const void* bytes, size_t size)
{
    ThreadedStreamBuffer reader(bytes, size);
    RunNestedStream(reader);
}

// Unlike Run, this loop does no batched release and opens no autorelease pool of its own; when
// called from a command, it runs inside the pool of that outer command.
void GfxDeviceWorker::RunNestedStream(ThreadedStreamBuffer& stream)
{
    ThreadedStreamBuffer* previous = m_CurrentReader;
    m_CurrentReader = &stream;
    while (RunCommand(stream) == 0)
    {
    }
    m_CurrentReader = previous;
}

// RunCommand updates m_LastCommand only after its switch, so the message shows the unknown
// identifier together with the command performed before it, which helps to find a record that was
// read with the wrong length.
void GfxDeviceWorker::ReportUnhandledCommand(int32_t command, ThreadedStreamBuffer&)
{
    ErrorStringMsg("Gfx command not handled: %d (Last command: %d)", command, m_LastCommand);
}

// The worker has one m_DataBlock for all its commands, so a handler finishes with its block and
// releases it before the next command reads one. The last argument selects the form in which the
// writer passed the bytes.
const void* GfxDeviceWorker::ReadData(ThreadedStreamBuffer& reader, uint32_t size, bool pointerForm)
{
    return GfxReadDataBlock(reader, m_DataBlock, size, pointerForm);
}

void GfxDeviceWorker::ReleaseData(ThreadedStreamBuffer& reader)
{
    GfxReleaseDataBlock(reader, m_DataBlock);
}

// Apart from the test setter only this method writes the counter, so a plain load and store
// suffice instead of an atomic increment.
void GfxDeviceWorker::PassCPUFence()
{
    uint32_t counter = m_CPUFenceCounter.load(std::memory_order_relaxed) + 1;
    // 0 never names a passed fence, also after the wrap-around.
    if (counter == 0)
        counter = 1;
    // The counter is stored before the signal, so a woken waiter finds the new value. The release
    // store pairs with the acquire loads in the two fence queries and makes the work done before
    // the fence visible to them.
    m_CPUFenceCounter.store(counter, std::memory_order_release);
    m_CPUFence.Signal();
}

// The signed difference keeps the order across the wrap-around: with the counter at 0xFFFFFFFF,
// fence 1 gives 2 and still waits. The loop is needed because signals left over from fences nobody
// waited for can wake it early.
void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while ((int32_t)(fence - m_CPUFenceCounter.load(std::memory_order_acquire)) > 0)
        m_CPUFence.Wait();
}

bool GfxDeviceWorker::HasCPUFencePassed(uint32_t fence) const
{
    // The same comparison without blocking: fence 5 with the counter at 3 gives 2, not passed; at
    // 5 it gives 0, passed. It holds while the two are less than half the 32-bit range apart.
    return (int32_t)(fence - m_CPUFenceCounter.load(std::memory_order_acquire)) <= 0;
}

// Returns the state of the last flush command, not live values. The lock keeps that command from
// replacing the copy halfway through the read.
void GfxDeviceWorker::GetFrameStats(GfxDeviceStats& destination)
{
    Mutex::AutoLock lock(m_StatsMutex);
    destination = m_StatsCopy;
}

void GfxDeviceWorker::WriteBuffer(ThreadedStreamBuffer& reader)
{
    auto [buffer, offset, size] = GfxReadRecord<kGfxCmdEndBufferWrite>(reader);
    // The bytes are read before the range is checked, so that a rejected write still moves the
    // reader to the next command.
    const void* data = ReadData(reader, (uint32_t)size, false);
    // Each bound alone as well as the sum: a sum that overflows must not pass.
    const uint64_t bufferSize = buffer->GetSize();
    // For a buffer of 256 bytes, offset 200 with size 100 passes the first two tests but fails the
    // third, since 300 is beyond the end. Nothing is written then.
    if (bufferSize < offset || bufferSize < size || bufferSize < offset + size)
        ErrorString("Illegal offset/size in BeginBufferWrite()");
    else if (void* target = m_Device->BeginBufferWrite(buffer, (size_t)offset, (size_t)size))
    {
        memcpy(target, data, (size_t)size);
        m_Device->EndBufferWrite(buffer, (size_t)size);
    }
    // Reached on all paths, also after an illegal range or when the device returned no target.
    ReleaseData(reader);
}

// Two encodings share this command. With bit 0 of the flags set, the writer's range array is used
// as it is; otherwise one packed block holds a table of pairs followed by the bytes of all ranges,
// and the array is rebuilt here.
void GfxDeviceWorker::UpdateBufferRanges(ThreadedStreamBuffer& reader)
{
    auto [buffer, flags, count, firstByte, endByte] = GfxReadRecord<kGfxCmdUpdateBufferRanges>(reader);
    if (count <= 0)
    {
        // With no ranges the device is not called at all.
        ReleaseData(reader);
        return;
    }
    if ((flags & 1u) != 0)
    {
        const GfxBufferRange* ranges = static_cast<const GfxBufferRange*>(
            ReadData(reader, (uint32_t)count * (uint32_t)sizeof(GfxBufferRange), true));
        m_Device->UpdateBufferRanges(buffer, ranges, count, (uint32_t)firstByte, (uint32_t)endByte);
        ReleaseData(reader);
        return;
    }
    // Only the packed form carries this total, so it must not be read before the flag has been
    // tested.
    const uint64_t total = GfxReadItem<uint64_t>(reader);
    const uint8_t* block = static_cast<const uint8_t*>(ReadData(reader, (uint32_t)total, false));
    // Up to 124 ranges the table lives on the stack.
    const int32_t kStackRanges = 124;
    // Both tables live until this method returns, which covers the device call that reads them.
    GfxBufferRange stackRanges[kStackRanges];
    dynamic_array<GfxBufferRange> heapRanges(kMemTempAlloc);
    GfxBufferRange* ranges = stackRanges;
    if (count > kStackRanges)
    {
        heapRanges.resize_uninitialized((size_t)count);
        ranges = heapRanges.data();
    }
    // The payload begins after 8 bytes per range. With three ranges of 16, 4 and 8 bytes it starts
    // at offset 24, and the ranges' data lie at 24, 40 and 44.
    const uint8_t* bytes = block + 8ull * (uint64_t)count;
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t pair[2];
        // Copied rather than read through a cast pointer, so the block needs no particular
        // alignment.
        memcpy(pair, block + 8 * i, sizeof(pair));
        ranges[i] = {pair[0], pair[1], bytes};
        bytes += pair[1];
    }
    m_Device->UpdateBufferRanges(buffer, ranges, count, (uint32_t)firstByte, (uint32_t)endByte);
    // Released only after the call, because the rebuilt ranges point into the block.
    ReleaseData(reader);
}

namespace
{
// The device takes a draw's buffers and strides as two arrays (null without streams); the stream holds pairs.
class DrawStreams
{
public:
    // A negative count is treated as zero. The constructor also moves the reader past the stream
    // records, so it must run at the point where they stand in the command.
    DrawStreams(ThreadedStreamBuffer& reader, int32_t count) : m_Count(std::max(count, 0))
    {
        const GfxVertexStreamRecord* streams = GfxReadArray<GfxVertexStreamRecord>(reader, (uint32_t)m_Count);
        // Up to 16 streams stay in the object's own arrays; with 17 or more both tables move to
        // temporary heap memory.
        if (m_Count > kStackStreams)
        {
            m_HeapBuffers.resize_uninitialized((size_t)m_Count);
            m_HeapStrides.resize_uninitialized((size_t)m_Count);
            m_Buffers = m_HeapBuffers.data();
            m_Strides = m_HeapStrides.data();
        }
        for (int32_t i = 0; i < m_Count; ++i)
        {
            m_Buffers[i] = streams[i].buffer;
            m_Strides[i] = streams[i].stride;
        }
    }
    GfxBuffer* const* Buffers() const { return m_Count > 0 ? m_Buffers : nullptr; }
    const uint32_t* Strides() const { return m_Count > 0 ? m_Strides : nullptr; }

private:
    static const int32_t kStackStreams = 16;
    int32_t m_Count;
    GfxBuffer* m_StackBuffers[kStackStreams];
    uint32_t m_StackStrides[kStackStreams];
    dynamic_array<GfxBuffer*> m_HeapBuffers{kMemTempAlloc};
    dynamic_array<uint32_t> m_HeapStrides{kMemTempAlloc};
    // Points into this object by default, so a member-wise copy would still refer to the
    // original's arrays.
    GfxBuffer** m_Buffers = m_StackBuffers;
    uint32_t* m_Strides = m_StackStrides;
};
} // namespace

void GfxDeviceWorker::DrawBuffers(ThreadedStreamBuffer& reader)
{
    auto [indexBuffer, indexSize, streamCount, rangeCount, declaration] = GfxReadRecord<kGfxCmdDrawBuffers>(reader);
    // The vertex streams come before the draw ranges in the command, and constructing this object
    // consumes them; swapping the two reads would misread both.
    const DrawStreams streams(reader, streamCount);
    const DrawRange* ranges = GfxReadArray<DrawRange>(reader, (uint32_t)rangeCount);
    m_Device->DrawBuffers(indexBuffer, indexSize, streams.Buffers(), streams.Strides(), streamCount, ranges, rangeCount,
                          declaration);
}

void GfxDeviceWorker::DrawBuffersIndirect(ThreadedStreamBuffer& reader)
{
    // The draw's arguments come inside the record, so no range array follows the streams.
    auto [indexBuffer, streamCount, arguments, declaration] = GfxReadRecord<kGfxCmdDrawBuffersIndirect>(reader);
    const DrawStreams streams(reader, streamCount);
    m_Device->DrawBuffersIndirect(indexBuffer, streams.Buffers(), streams.Strides(), streamCount, arguments,
                                  declaration);
}

// The batch's arrays point at their copies in the stream; its item array and instance data came by address.
void GfxDeviceWorker::DrawBuffersBatch(ThreadedStreamBuffer& reader)
{
    // The record is copied so that its pointers can be redirected. The arrays must be read in the
    // order used here: constants, instance data, ranges, textures, geometry.
    auto [batch, counts, constantBytes] = GfxReadRecord<kGfxCmdDrawBuffersBatch>(reader);
    batch.constants =
        constantBytes != 0 ? static_cast<const uint8_t*>(ReadData(reader, constantBytes, false)) : nullptr;
    // The recorded pointer serves only as a flag that the array follows; its value is then
    // replaced by the address of the copy in the stream.
    if (batch.instanceData != nullptr)
        batch.instanceData = GfxReadArray<GfxDrawBatchInstanceData*>(reader, (uint32_t)std::max(batch.itemCount, 0));
    batch.ranges = GfxReadArray<DrawRange>(reader, counts.ranges);
    batch.textures = GfxReadArray<GfxTextureBinding>(reader, counts.textures);
    batch.geometry = GfxReadArray<GfxDrawBatchGeometry>(reader, counts.geometry);
    m_Device->DrawBuffersBatch(batch);
    if (constantBytes != 0)
        ReleaseData(reader);
}

// Each case must consume its whole payload even when it has nothing to do, because the next
// identifier is expected directly behind it.
int GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& reader)
{
    const int32_t command = GfxReadItem<int32_t>(reader);
    int end = 0;
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
// Expands to one case per listed record: its items are unpacked in order and passed to the device
// method of the same name, after GfxRealObject has turned client objects into real ones.
#define ZORVA_GFX_WORKER_DIRECT(name, ...)                                                                             \
    case kGfxCmd##name:                                                                                                \
        std::apply([&](auto&&... items) { device.name(GfxRealObject(items)...); },                                     \
                   GfxReadRecord<kGfxCmd##name>(reader));                                                              \
        break;
        ZORVA_GFX_DIRECT_RECORDS(ZORVA_GFX_WORKER_DIRECT)
#undef ZORVA_GFX_WORKER_DIRECT
    case kGfxCmdCreateBlendState:
        CreateRealState<kGfxCmdCreateBlendState>(reader, device, &GfxDevice::CreateBlendState);
        break;
    case kGfxCmdCreateDepthState:
        CreateRealState<kGfxCmdCreateDepthState>(reader, device, &GfxDevice::CreateDepthState);
        break;
    case kGfxCmdCreateStencilState:
        CreateRealState<kGfxCmdCreateStencilState>(reader, device, &GfxDevice::CreateStencilState);
        break;
    case kGfxCmdCreateRasterState:
        CreateRealState<kGfxCmdCreateRasterState>(reader, device, &GfxDevice::CreateRasterState);
        break;
    case kGfxCmdInitializeBuffer:
    {
        auto [buffer, hasData, flags] = GfxReadRecord<kGfxCmdInitializeBuffer>(reader);
        // The length is not in the record but comes from the buffer itself. Bit 0 of the flags
        // chooses the pointer form, and a buffer without data is initialised with null.
        const void* data = hasData ? ReadData(reader, buffer->GetSize(), (flags & 1u) != 0) : nullptr;
        device.InitializeBuffer(buffer, data, flags);
        ReleaseData(reader);
        break;
    }
    case kGfxCmdUpdateBuffer:
    {
        auto [buffer, flags, hasData] = GfxReadRecord<kGfxCmdUpdateBuffer>(reader);
        const void* data = hasData != 0 ? ReadData(reader, buffer->GetSize(), (flags & 1u) != 0) : nullptr;
        device.UpdateBuffer(buffer, data, flags);
        ReleaseData(reader);
        break;
    }
    case kGfxCmdEndBufferWrite:
        WriteBuffer(reader);
        break;
    case kGfxCmdUpdateBufferRanges:
        UpdateBufferRanges(reader);
        break;
    case kGfxCmdSetShadersMainThread:
    {
        const GfxShadersRecord record = std::get<0>(GfxReadRecord<kGfxCmdSetShadersMainThread>(reader));
        const uint8_t* stageData[kGfxShaderStageCount] = {};
        for (int32_t stage = 0; stage < kGfxShaderStageCount; ++stage)
        {
            // A stage without a program has no size or bytes in the stream, so nothing may be read
            // for it. With programs in two stages, exactly two pairs of size and bytes follow.
            if (record.programs[stage] == nullptr)
                continue;
            const uint32_t size = (uint32_t)GfxReadItem<int32_t>(reader);
            stageData[stage] = reinterpret_cast<const uint8_t*>(GfxReadText(reader, size));
        }
        device.SetShadersThreadable(record.programs, record.parameters, stageData);
        device.SetMatrixChangeBits(0);
        break;
    }
    case kGfxCmdDrawBuffers:
        DrawBuffers(reader);
        break;
    case kGfxCmdDrawBuffersIndirect:
        DrawBuffersIndirect(reader);
        break;
    case kGfxCmdDrawBuffersBatch:
        DrawBuffersBatch(reader);
        break;
    case kGfxCmdCreateAsyncReadbackData:
        std::get<0>(GfxReadRecord<kGfxCmdCreateAsyncReadbackData>(reader))->realData = device.CreateAsyncReadbackData();
        break;
    case kGfxCmdDeleteAsyncReadbackData:
    {
        // The real object is deleted first, since the record holds the only pointer to it used
        // here.
        ThreadedAsyncReadbackData* record = std::get<0>(GfxReadRecord<kGfxCmdDeleteAsyncReadbackData>(reader));
        device.DeleteAsyncReadbackData(record->realData);
        ZORVA_DELETE(record, kMemGfxThread);
        break;
    }
    case kGfxCmdUpdateAsyncReadbackData:
    {
        auto [record, wait, request] = GfxReadRecord<kGfxCmdUpdateAsyncReadbackData>(reader);
        device.UpdateAsyncReadbackData(record->realData, wait);
        const int32_t status =
            record->realData != nullptr ? record->realData->GetStatus() : (int32_t)GfxAsyncReadbackData::kStatusNone;
        // The status goes out before the request number, so a reader that acquires the matching
        // number also sees the status belonging to it.
        record->realStatus.store(status, std::memory_order_release);
        record->completedRequest.store(request, std::memory_order_release);
        // Only a waiting writer is answered.
        if (wait)
            m_Acknowledge.Signal();
        break;
    }
    case kGfxCmdCreateComputeProgram:
    {
        auto [record, nameLength, size] = GfxReadRecord<kGfxCmdCreateComputeProgram>(reader);
        if (nameLength != 0)
            GfxReadText(reader, (uint32_t)nameLength);
        // An optional name precedes the code and is read only to get past it; the code block would
        // otherwise start at the wrong place.
        const uint8_t* code = static_cast<const uint8_t*>(ReadData(reader, (uint32_t)size, false));
        record->real = device.CreateComputeProgram(code, (size_t)size);
        ReleaseData(reader);
        break;
    }
    case kGfxCmdDestroyComputeProgram:
    {
        GfxComputeProgramRecord* record = std::get<0>(GfxReadRecord<kGfxCmdDestroyComputeProgram>(reader));
        device.DestroyComputeProgram(record->real);
        ZORVA_DELETE(record, kMemGfxThread);
        break;
    }
    case kGfxCmdCreateComputeConstantBuffers:
    {
        // Clamping keeps the count within the fixed arrays below, and a negative count becomes an
        // empty request.
        const int32_t count = std::clamp(std::get<0>(GfxReadRecord<kGfxCmdCreateComputeConstantBuffers>(reader)), 0,
                                         kGfxMaxComputeConstantBuffers);
        GfxComputeBufferRecord* const* records = GfxReadArray<GfxComputeBufferRecord*>(reader, (uint32_t)count);
        uint32_t sizes[kGfxMaxComputeConstantBuffers] = {};
        void* real[kGfxMaxComputeConstantBuffers] = {};
        for (int32_t i = 0; i < count; ++i)
            sizes[i] = records[i]->size;
        device.CreateComputeConstantBuffers(count, sizes, real);
        for (int32_t i = 0; i < count; ++i)
            records[i]->real = real[i];
        break;
    }
    case kGfxCmdDestroyComputeConstantBuffers:
    {
        const int32_t count = std::clamp(std::get<0>(GfxReadRecord<kGfxCmdDestroyComputeConstantBuffers>(reader)), 0,
                                         kGfxMaxComputeConstantBuffers);
        GfxComputeBufferRecord* const* records = GfxReadArray<GfxComputeBufferRecord*>(reader, (uint32_t)count);
        void* real[kGfxMaxComputeConstantBuffers] = {};
        // A missing record is skipped; the others go with their real buffers.
        for (int32_t i = 0; i < count; ++i)
        {
            if (records[i] == nullptr)
                continue;
            // The real buffer is taken out before its record is deleted. A skipped entry stays
            // null in its place, so the array keeps the recorded count.
            real[i] = records[i]->real;
            ZORVA_DELETE(records[i], kMemGfxThread);
        }
        device.DestroyComputeConstantBuffers(count, real);
        break;
    }
    case kGfxCmdSetShaderPropertiesCopied:
    {
        const ShaderPropertySheet* sheet = std::get<0>(GfxReadRecord<kGfxCmdSetShaderPropertiesCopied>(reader));
        device.SetShaderPropertiesCopied(sheet);
        // The writer's reference; the last one destroys the sheet here.
        const_cast<ShaderPropertySheet*>(sheet)->Release();
        break;
    }
    case kGfxCmdCompleteGeometryJob:
    {
        uint32_t fence = std::get<0>(GfxReadRecord<kGfxCmdCompleteGeometryJob>(reader));
        device.CompleteGeometryJob(fence);
        break;
    }
    case kGfxCmdInvokeOnRenderThread:
    {
        auto [count, function] = GfxReadRecord<kGfxCmdInvokeOnRenderThread>(reader);
        (void)count;
        function(&device, 1);
        break;
    }
    case kGfxCmdInvokeDeviceCallbacks:
    {
        const uint32_t count = (uint32_t)std::get<0>(GfxReadRecord<kGfxCmdInvokeDeviceCallbacks>(reader));
        const GfxDeviceCallback* callbacks = GfxReadArray<GfxDeviceCallback>(reader, count);
        for (uint32_t i = 0; i < count; ++i)
            callbacks[i](&device, 1);
        break;
    }
    case kGfxCmdSubmitPresentFrame:
    {
        const GfxPresentRecord present = std::get<0>(GfxReadRecord<kGfxCmdSubmitPresentFrame>(reader));
        // An argument of -1 selects the plain present; other values are handed on to the device.
        if (present.argument == -1)
            device.PresentFrame();
        else
            device.SubmitPresentFrame(present.argument);
        // Published before the signal, so a thread woken from WaitForPresent reads this number or
        // a later one.
        m_PresentNumber.store(present.presentNumber, std::memory_order_release);
        if ((present.signal & 1u) != 0)
            m_Present.Signal();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // Space is returned at each present instead of waiting for Run's batch to fill up.
        reader.ReadReleaseData();
        break;
    }
    case kGfxCmdInsertCPUFence:
        PassCPUFence();
        break;
    case kGfxCmdCaptureScreenshot:
    {
        // Copied out of the stream. The result is written through the writer's pointer, so that
        // location has to live until this command has run.
        const GfxCaptureScreenshotRecord record = std::get<0>(GfxReadRecord<kGfxCmdCaptureScreenshot>(reader));
        *record.result = device.CaptureScreenshot(record.region, record.pixels);
        break;
    }
    case kGfxCmdBeginFrameStats:
        s_IdleTotalTicks = 0;
        device.GetFrameStats().BeginRenderThreadFrame();
        break;
    case kGfxCmdEndFrameStats:
        // Ticks become nanoseconds and then seconds: 5,000,000 ns of waiting are passed on as
        // 0.005.
        device.GetFrameStats().EndRenderThreadFrame(TicksToNanoseconds(s_IdleTotalTicks) / 1e9);
        break;
    case kGfxCmdFlushFrameStats:
    {
        // The lock is shared with GetFrameStats and held just for the copy, so other threads never
        // touch the device's live statistics.
        Mutex::AutoLock lock(m_StatsMutex);
        m_StatsCopy = device.GetFrameStats();
        break;
    }
    case kGfxCmdSetComputeUniform:
    {
        auto [program, uniform, size] = GfxReadRecord<kGfxCmdSetComputeUniform>(reader);
        const char* value = GfxReadText(reader, size);
        device.SetComputeUniform(GfxRealObject(program), &uniform, size, value);
        break;
    }
    case kGfxCmdSetBuiltinValues:
    {
        auto [firstVector, vectorCount, firstMatrix, matrixCount] = GfxReadRecord<kGfxCmdSetBuiltinValues>(reader);
        // Each vector takes four floats, so three vectors mean 12 floats, and the matrices follow
        // directly after them.
        const float* vectors = GfxReadArray<float>(reader, uint32_t(std::max(vectorCount, 0)) * 4u);
        const Matrix4x4f* matrices = GfxReadArray<Matrix4x4f>(reader, uint32_t(std::max(matrixCount, 0)));
        device.GetBuiltinParamValues().WriteSpans(firstVector, vectorCount, vectors, firstMatrix, matrixCount,
                                                  matrices);
        break;
    }
    case kGfxCmdSetTextures:
    {
        auto [stage, count] = GfxReadRecord<kGfxCmdSetTextures>(reader);
        const uint32_t elements = (uint32_t)std::max(count, 0);
        device.SetTextures(stage, count, GfxReadArray<GfxTextureBinding>(reader, elements));
        break;
    }
    case kGfxCmdSetSamplers:
    {
        auto [stage, count] = GfxReadRecord<kGfxCmdSetSamplers>(reader);
        const uint32_t elements = (uint32_t)std::max(count, 0);
        device.SetSamplers(stage, count, GfxReadArray<GfxSamplerBinding>(reader, elements));
        break;
    }
    case kGfxCmdBeginFrame:
        device.BeginFrame();
        // Republished at each frame start, so other threads can read the key without calling the
        // device.
        m_DeviceInstanceKey.store(device.GetDeviceInstanceKey(), std::memory_order_release);
        break;
    case kGfxCmdQuit:
        end = 1;
        break;
    case kGfxCmdReleaseThreadOwnership:
        // The writer released the device; the render thread drives it again.
        device.AcquireThreadOwnership();
        SetGfxDeviceOwnerThread(Thread::GetCurrentThreadID());
        break;
    case kGfxCmdAcquireThreadOwnership:
        // The command is named from the writer's side: the render thread lets go of the device
        // here so that the writer can take it.
        device.ReleaseThreadOwnership();
        break;
    case kGfxCmdCreateGpuProgram:
        // The command has no payload; the requests wait in the queue that other threads fill, and
        // the stream only says when to serve it.
        DrainGpuProgramCreationQueue(*m_GpuProgramQueue, device);
        break;
    case kGfxCmdSetTextureName:
    {
        auto [texture, length] = GfxReadRecord<kGfxCmdSetTextureName>(reader);
        device.SetTextureName(texture, GfxReadText(reader, (uint32_t)length));
        break;
    }
    case kGfxCmdSetBufferName:
    {
        const auto record = std::get<0>(GfxReadRecord<kGfxCmdSetBufferName>(reader));
        device.SetBufferName(record.object, GfxReadText(reader, (uint32_t)record.length));
        break;
    }
    case kGfxCmdSetGpuProgramName:
    {
        const auto record = std::get<0>(GfxReadRecord<kGfxCmdSetGpuProgramName>(reader));
        device.SetGpuProgramName(record.object, GfxReadText(reader, (uint32_t)record.length));
        break;
    }
    case kGfxCmdEndRecording:
        // Hands the writer the consumed space, also inside a list.
        reader.ReadReleaseData();
        end = 1;
        break;
    // No writer in this program records the next three; the worker understands them all the same.
    case kGfxCmdIsValidState:
        *std::get<0>(GfxReadRecord<kGfxCmdIsValidState>(reader)) = device.HandleInvalidState();
        // Signalled after the answer has been stored, so the waiting thread finds it in place.
        m_Acknowledge.Signal();
        break;
    case kGfxCmdRunNestedStream:
        if (ThreadedStreamBuffer* nested = std::get<0>(GfxReadRecord<kGfxCmdRunNestedStream>(reader)))
            RunNestedStream(*nested);
        break;
    case kGfxCmdEndNestedStream:
        end = 1;
        break;
    case kGfxCmdCallDisplayList:
    {
        ThreadedDisplayList* list = GfxReadItem<ThreadedDisplayList*>(reader);
        // The dependency values stand in the calling stream behind the list pointer and must be
        // consumed before the list's own bytes are run.
        list->ApplyDependencyValues(reader);
        // The command that ends the list stops only the inner loop. The result here stays 0, so
        // the calling stream continues.
        RunDisplayList(list->GetBytes(), list->GetSize());
        // A call read from another list's bytes holds no reference of its own: the outer list keeps one.
        if (&reader == m_CommandStream)
            list->Release();
        break;
    }
    default:
        // The three handlers are tried in turn until one accepts the command; one that returns
        // false must not have read anything, or the next would start in the wrong place.
        if (RunSurfaceCommand(command, reader) || RunDataCommand(command, reader) ||
            RunDynamicGeometryCommand(command, reader))
            break;
        // Identifiers outside the table, and asynchronous work with state, which no writer records: the stream
        // cannot be resynchronised after them.
        ReportUnhandledCommand(command, reader);
        break;
    }
    // These hand their consumed space back at once.
    switch (command)
    {
    case kGfxCmdDynamicBatchMesh:
    case kGfxCmdNotifyColorSurfaceReleased:
    case kGfxCmdNotifyDepthSurfaceReleased:
    case kGfxCmdNotifyColorSurfaceAcquired:
    case kGfxCmdNotifyDepthSurfaceAcquired:
    case kGfxCmdSetRenderSurfaceScale:
    case kGfxCmdUpdateFrameTimingSettings:
    case kGfxCmdDrawBuffersIndirect:
    case kGfxCmdInsertGPUFence:
    case kGfxCmdWaitOnGPUFence:
    case kGfxCmdBeginRenderPass:
    case kGfxCmdNextSubPass:
    case kGfxCmdEndRenderPass:
        reader.ReadReleaseData();
        break;
    default:
        break;
    }
    // Set after the work is done, so that while a command runs this still names the one before it.
    // After a display list it names the call, not the list's last command.
    m_LastCommand = command;
    // Commands whose writer waits are acknowledged once they took effect.
    if (GetGfxCommandAfter(command) == kGfxAfterWait)
        m_Acknowledge.Signal();
    // Returned after the acknowledgement, so a waiting writer is answered even when the command
    // ends the loop.
    return end;
}
