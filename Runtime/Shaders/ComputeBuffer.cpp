/*
 * Creates and destroys the device buffer behind a ComputeBuffer and keeps a map from id to live
 * object, so code holding just an id can get back to the buffer. The constructor does the whole
 * setup; where it returns early, m_ID stays 0 and m_Buffer stays null, and the data and counter
 * calls test both before they reach the device. The map is shared by all buffers, and its mutex
 * covers the map alone, not the use of a pointer that FindByID has returned.
 */
#include "Runtime/Shaders/ComputeBuffer.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace
{
const char* const kComputeBufferSource = "./Runtime/Shaders/ComputeShader";

// The live buffers by id; buffers may be made and dropped off the main thread.
std::mutex s_ComputeBuffersLock;
std::unordered_map<uint32_t, ComputeBuffer*> s_ComputeBuffers;
} // namespace

ComputeBuffer* ComputeBuffer::FindByID(uint32_t id)
{
    std::lock_guard<std::mutex> lock(s_ComputeBuffersLock);
    const auto found = s_ComputeBuffers.find(id);
    return found != s_ComputeBuffers.end() ? found->second : nullptr;
}

// Structured (0x10) is the default kind: it is added unless raw, indirect or constant was asked
// for. Append and counter do not suppress it. So type 0 gives 0x10, type 2 gives 0x40 | 0x10 =
// 0x50, type 1 gives 0x20 alone, and type 17 gives 0x30 because bit 16 asks for it outright.
uint32_t ComputeBuffer::GetTargetFlags(uint32_t type)
{
    uint32_t target = 0;
    if (type & 1u)
        target |= 0x20;
    if (type & 2u)
        target |= 0x40;
    if (type & 4u)
        target |= 0x80;
    if (type & 8u)
        target |= 0x200;
    if (type & 256u)
        target |= 0x100;
    if (type & 16u)
        target |= 0x10;
    if ((target & (0x20 | 0x100 | 0x200)) == 0)
        target |= 0x10;
    return target;
}

ComputeBuffer::ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type, uint32_t usage)
    : m_Count(count), m_Stride(stride), m_Type(type), m_Usage(usage)
{
    if (!HasGfxDevice() || (GetGraphicsCaps().shaderCaps & kShaderRequireCompute) == 0)
        return;
    // The device's buffer sizes are 32-bit: a larger buffer is refused rather than cut.
    if (stride != 0 && count > UINT32_MAX / stride)
    {
        DebugStringToFilePrintf(kComputeBufferSource, __LINE__, kLogModeError,
                                "ComputeBuffer of %llu elements of %llu bytes is larger than the device supports",
                                (unsigned long long)count, (unsigned long long)stride);
        return;
    }
    if (m_ID == 0)
    {
        m_ID = GetRealGfxDevice().CreateAsyncFence();
        std::lock_guard<std::mutex> lock(s_ComputeBuffersLock);
        s_ComputeBuffers[m_ID] = this;
    }
    GfxBufferDesc desc;
    // The cast loses nothing, since the check above keeps the product within 32 bits: at stride 4,
    // 1073741823 elements pass and 1073741824 are refused. A stride of 0 gives size 0.
    desc.size = uint32_t(count * stride);
    desc.target = GetTargetFlags(type);
    desc.usage = usage;
    desc.stride = uint32_t(stride);
    desc.fenceID = m_ID;
    GfxDevice& device = GetGfxDevice();
    m_Buffer = device.CreateBuffer(desc);
    if (m_Buffer != nullptr)
        device.InitializeBuffer(m_Buffer, nullptr, 0);
}

ComputeBuffer::~ComputeBuffer()
{
    if (m_Buffer != nullptr && HasGfxDevice())
        GetGfxDevice().DeleteBuffer(m_Buffer);
    m_Buffer = nullptr;
    if (m_ID != 0)
    {
        std::lock_guard<std::mutex> lock(s_ComputeBuffersLock);
        s_ComputeBuffers.erase(m_ID);
    }
    // The id is released only after its map entry is gone. In the other order, a buffer made on
    // another thread could be given the same id, and the erase above would remove that buffer's
    // entry.
    if (m_ID != 0 && HasGfxDevice())
        GetRealGfxDevice().ReleaseAsyncFence(m_ID);
    m_ID = 0;
}

void ComputeBuffer::SetData(const void* data, size_t size, size_t offset)
{
    if (HasGfxDevice())
        SetData(GetGfxDevice(), data, size, offset);
}

void ComputeBuffer::SetData(GfxDevice& device, const void* data, size_t size, size_t offset)
{
    if (data == nullptr || size == 0 || m_Buffer == nullptr || m_ID == 0)
        return;
    device.SetComputeBufferData(m_Buffer, data, size, offset);
}

void ComputeBuffer::SetCounterValue(uint32_t value)
{
    if (m_Buffer == nullptr || m_ID == 0 || !HasCounter())
        return;
    GetGfxDevice().SetComputeBufferCounterValue(m_Buffer, value);
}

// Does nothing unless both buffers are complete and the source is an append or counter type.
void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset)
{
    if (source == nullptr || destination == nullptr || source->m_Buffer == nullptr || source->m_ID == 0 ||
        destination->m_Buffer == nullptr || destination->m_ID == 0)
        return;
    if (destinationOffset % 4 != 0)
        DebugStringToFilePrintf(kComputeBufferSource, __LINE__, kLogModeScriptingWarning,
                                "dstOffsetBytes must be a multiple of 4");
    if (source->HasCounter())
        GetGfxDevice().CopyComputeBufferCount(source->m_Buffer, destination->m_Buffer, destinationOffset);
}
