/*
 * Turns buffer descriptions into pooled GL buffers and moves CPU data into them. A BufferGLES
 * write goes through EnsureDataBuffer, which decides whether the present GL buffer can be kept,
 * and then uploads, maps or uses the standing mapping of a persistent buffer. BeginWrite leaves an
 * offset and a mapped flag behind that EndWrite relies on, so the two calls belong together.
 * ConstantBufferListGLES gathers changes in CPU shadows and sends them in ApplyRecords, right
 * before binding. Both classes depend on the shared buffer manager, whose frame stamps tell which
 * buffers the GPU may still read.
 */
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kComputeShaderCaps = 0x4000;

// Modes without a kind of their own, such as 1 and 4, end up dynamic.
uint32_t VertexUsage(uint32_t mode)
{
    return mode == 0   ? kDataBufferStaticVertex
           : mode == 2 ? kDataBufferStreamVertex
           : mode == 3 ? kDataBufferCopyVertex
                       : kDataBufferDynamicVertex;
}

// Indices have no copy kind, so mode 3 becomes dynamic here, unlike in VertexUsage.
uint32_t IndexUsage(uint32_t mode)
{
    return mode == 0 ? kDataBufferStaticIndex : mode == 2 ? kDataBufferStreamIndex : kDataBufferDynamicIndex;
}
} // namespace

uint32_t DataBufferUsageOf(const GfxBufferDesc& desc)
{
    uint32_t usage = kDataBufferStaticVertex;
    // The first matching flag wins: a target with both index and vertex bits counts as an index
    // buffer, and one with none of the three stays static vertex.
    if (desc.target & kGfxBufferTargetIndex)
        usage = IndexUsage(desc.usage);
    else if (desc.target & kGfxBufferTargetVertex)
        usage = VertexUsage(desc.usage);
    else if (desc.target & kGfxBufferTargetConstant)
        usage = desc.usage == 0 ? kDataBufferStaticConstant : kDataBufferDynamicConstant;
    // Compute overrides the kind chosen above, but only when the capability bit is set; without it
    // a vertex buffer with compute bits keeps its vertex kind.
    if ((desc.target & kGfxBufferTargetComputeKinds) && (GetGraphicsCaps().shaderCaps & kComputeShaderCaps))
        usage = kDataBufferCompute;
    return usage;
}

// The usage kind is settled here; the GL buffer itself waits for Initialize or the first write.
BufferGLES::BufferGLES(const GfxBufferDesc& desc) : GfxBuffer(desc), m_Usage(DataBufferUsageOf(desc)) {}

BufferGLES::~BufferGLES()
{
    BufferManagerGLES& manager = GetBufferManagerGLES();
    // Immutable storage cannot serve the pool's other users: it goes with its buffer.
    if (m_Data != nullptr && m_Data->GetPersistentMapping() != nullptr)
        ZORVA_DELETE(m_Data, kMemGfxDevice);
    else
        manager.ReleaseBuffer(m_Data);
    manager.ReleaseBuffer(m_Counter);
}

bool BufferGLES::IsPersistent() const
{
    return m_Desc.usage == kGfxBufferUsagePersistent && GetGraphicsCaps().hasPersistentGeometryBuffers;
}

// Leaves m_Data set on return. A replacement buffer does not receive the old one's contents.
void BufferGLES::EnsureDataBuffer(uint64_t size)
{
    BufferManagerGLES& manager = GetBufferManagerGLES();
    if (IsPersistent())
    {
        // Never orphaned: the mapping is the point of the buffer.
        if (m_Data == nullptr)
        {
            // Takes the described size rather than the argument, because immutable storage cannot
            // grow afterwards.
            m_Data = ZORVA_NEW(DataBufferGLES, kMemGfxDevice)(manager, m_Desc.size, m_Usage);
            m_Data->AllocatePersistentStorage(m_Desc.size);
        }
        return;
    }
    // A buffer the GPU may still read is orphaned: it goes back to the pool and a fresh one takes its place.
    if (m_Data != nullptr && (m_Data->GetSize() < size || m_Data->IsInUseByGPU()))
    {
        manager.ReleaseBuffer(m_Data);
        m_Data = nullptr;
    }
    if (m_Data == nullptr)
        m_Data = manager.AcquireBuffer(size, m_Usage, (m_Desc.target & kGfxBufferTargetComputeKinds) != 0);
    // Other kinds may stay without GL storage until their first upload or map.
    if (m_Usage == kDataBufferCopyVertex)
        m_Data->EnsureStorage(size);
}

void BufferGLES::Initialize(const void* initialData)
{
    EnsureDataBuffer(m_Desc.size);
    // Four zero-filled bytes, so the counter starts at 0; a repeated Initialize keeps the existing
    // counter buffer.
    if ((m_Desc.target & kGfxBufferTargetCounterKinds) && m_Counter == nullptr)
        m_Counter = GetBufferManagerGLES().AcquireBuffer(4, kDataBufferCompute, true);
    if (initialData != nullptr)
        m_Data->Upload(0, m_Desc.size, initialData);
}

DataBufferGLES* BufferGLES::EnsureStorage()
{
    if (m_Data == nullptr)
        Initialize(nullptr);
    m_Data->EnsureStorage(m_Desc.size);
    return m_Data;
}

void BufferGLES::Update(const void* data)
{
    EnsureDataBuffer(m_Desc.size);
    m_Data->Upload(0, m_Desc.size, data);
}

void BufferGLES::UpdateRange(const void* data, uint64_t offset, uint64_t length)
{
    EnsureDataBuffer(m_Desc.size);
    m_Data->Upload(offset, length == 0 ? m_Desc.size : length, data);
}

void* BufferGLES::BeginWrite(uint64_t offset, uint64_t length)
{
    const uint64_t size = m_Desc.size;
    if (length == 0)
        length = offset < size ? size - offset : 0;
    // Comparing against size - offset avoids overflow in offset + length. With size 100, offset 90
    // and length 20, 20 exceeds the remaining 10 and the write is refused.
    if (offset > size || length > size - offset)
    {
        ErrorString("Illegal offset/size in BeginBufferWrite()");
        return nullptr;
    }
    if (IsPersistent())
    {
        EnsureDataBuffer(size);
        uint8_t* mapping = static_cast<uint8_t*>(m_Data->GetPersistentMapping());
        if (mapping == nullptr)
            return nullptr;
        // The mapping is rewritten in place, so the caller may get the pointer only after earlier
        // draws have finished reading.
        m_Data->WaitForGPU();
        m_WriteOffset = offset;
        return mapping + offset;
    }
    if (GetGraphicsCaps().gles.hasMapBufferRange)
    {
        // Unsynchronized mapping means the driver does not wait for the GPU, so overlap has to be
        // avoided by the buffer choice below. With explicit flushing, EndWrite must report the
        // written bytes.
        uint32_t access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        switch (m_Desc.usage)
        {
        case 1:
            // Swaps in another buffer if the GPU may still read this one, which makes discarding
            // the mapped range harmless to earlier draws.
            EnsureDataBuffer(offset + length);
            access |= GL_MAP_INVALIDATE_RANGE_BIT;
            break;
        case 2:
            // Offset 0 starts a new round and may change buffers. Later offsets append to the same
            // buffer, so they must not touch ranges that pending draws read.
            if (offset == 0)
                EnsureDataBuffer(size);
            break;
        case 4:
            break;
        default:
            return nullptr;
        }
        if (m_Data == nullptr)
            EnsureDataBuffer(size);
        void* p = m_Data->Map(offset, length, access);
        m_Mapped = p != nullptr;
        m_WriteOffset = offset;
        return p;
    }
    // Sized for the whole buffer, so the offset indexes the staging copy directly and EndWrite can
    // check its byte count against it.
    m_Staging.resize(size_t(size));
    m_WriteOffset = offset;
    return m_Staging.data() + offset;
}

void BufferGLES::EndWrite(uint64_t bytesWritten)
{
    // Coherent mapping: the bytes are visible to the GPU already.
    if (IsPersistent())
    {
        if (m_Data != nullptr)
            m_Data->MarkWritten();
        return;
    }
    if (m_Mapped)
    {
        // Flush offsets count from the start of the mapped range, not of the buffer, hence 0 even
        // when the write began further in.
        m_Data->Flush(0, bytesWritten);
        m_Data->Unmap();
        m_Mapped = false;
        return;
    }
    // The staged copy holds the whole buffer: more bytes than remain after the offset were never written.
    if (m_WriteOffset > m_Staging.size() || bytesWritten > m_Staging.size() - m_WriteOffset)
    {
        ErrorString("Illegal offset/size in BeginBufferWrite()");
        return;
    }
    EnsureDataBuffer(m_WriteOffset + bytesWritten);
    m_Data->Upload(m_WriteOffset, bytesWritten, m_Staging.data() + m_WriteOffset);
    // Swapping with an empty vector really frees the memory, which clear() would not; other usages
    // keep it for the next write.
    if (m_Desc.usage == 0)
        std::vector<uint8_t>().swap(m_Staging);
}

// Returns an index that stays valid until Clear, since entries are only appended. An existing
// record takes new data if there is some, without comparing it first.
int ConstantBufferListGLES::FindOrAdd(uint64_t key, const void* data, uint64_t length)
{
    const int found = Find(key);
    // The key carries the size: a key made from size 64 and name ID 7 gives 64 after the shift.
    const uint64_t size = key >> 32;
    if (found >= 0)
    {
        if (data != nullptr)
        {
            Record& r = *m_Buffers[size_t(found)].record;
            std::memcpy(r.shadow, data, size_t(std::min(length, r.size)));
            r.dirty = 1;
            Changed();
        }
        return found;
    }
    // Records live on the heap so that the pointers stored in alternates survive growth of the
    // vector.
    Record* r = ZORVA_NEW(Record, kMemGfxDevice);
    r->alternates[0] = r->alternates[1] = nullptr;
    r->size = size;
    r->shadow = static_cast<uint8_t*>(ZORVA_MALLOC(kMemGfxDevice, size_t(size ? size : 1)));
    std::memset(r->shadow, 0, size_t(size));
    // Data shorter than the record leaves the rest zero, and longer data is cut off at the
    // record's size.
    if (data != nullptr)
        std::memcpy(r->shadow, data, size_t(std::min(length, size)));
    r->data = GetBufferManagerGLES().AcquireBuffer(size, kDataBufferDynamicConstant, false);
    r->slot = -1;
    r->dirty = 1;
    m_Buffers.push_back(Entry{key, r});
    Changed();
    return int(m_Buffers.size() - 1);
}

int ConstantBufferListGLES::Find(uint64_t key) const
{
    for (size_t i = 0; i < m_Buffers.size(); ++i)
        if (m_Buffers[i].key == key)
            return int(i);
    return -1;
}

// Negative slots are ignored, so this call cannot unbind; ResetBindings and MoveBinding set -1.
void ConstantBufferListGLES::SetBindingSlot(int index, int slot)
{
    if (index < 0 || slot < 0 || size_t(index) >= m_Buffers.size())
        return;
    m_Buffers[size_t(index)].record->slot = int16_t(slot);
    Changed();
}

void ConstantBufferListGLES::MoveBinding(int from, int to)
{
    if (from < 0 || to < 0 || size_t(from) >= m_Buffers.size() || size_t(to) >= m_Buffers.size())
        return;
    m_Buffers[size_t(to)].record->slot = m_Buffers[size_t(from)].record->slot;
    m_Buffers[size_t(from)].record->slot = -1;
    Changed();
}

void ConstantBufferListGLES::ResetBindings()
{
    for (Entry& e : m_Buffers)
        e.record->slot = -1;
    Changed();
}

void ConstantBufferListGLES::Write(int index, uint64_t offset, const void* data, uint64_t length)
{
    if (index < 0 || size_t(index) >= m_Buffers.size())
        return;
    Record& r = *m_Buffers[size_t(index)].record;
    // A range that does not fit is dropped whole: in a 64-byte record, offset 60 with length 8
    // fails because only 4 bytes remain.
    if (offset > r.size || length > r.size - offset)
        return;
    uint8_t* dst = r.shadow + offset;
    // Equal bytes leave the record clean and the applied state valid, which lets the next Apply
    // return early.
    if (std::memcmp(dst, data, size_t(length)) == 0)
        return;
    std::memcpy(dst, data, size_t(length));
    r.dirty = 1;
    Changed();
}

// Does nothing unless all three keys are present. The target keeps plain pointers to the other
// records and does not own them.
void ConstantBufferListGLES::LinkAlternates(uint64_t keyA, uint64_t keyB, uint64_t keyTarget)
{
    const int a = Find(keyA), b = Find(keyB), t = Find(keyTarget);
    if (a < 0 || b < 0 || t < 0)
        return;
    Record& target = *m_Buffers[size_t(t)].record;
    target.alternates[0] = m_Buffers[size_t(a)].record;
    target.alternates[1] = m_Buffers[size_t(b)].record;
    Changed();
}

void ConstantBufferListGLES::ApplyRecords(int eye, bool skipSame)
{
    BufferManagerGLES& manager = GetBufferManagerGLES();
    for (Entry& e : m_Buffers)
    {
        Record* listed = e.record;
        Record* used = listed;
        if (eye == 0 || eye == 1)
        {
            // Equal alternates, including two nulls, mean both eyes see the same buffer, so a
            // skipping pass has nothing to switch.
            if (skipSame && listed->alternates[0] == listed->alternates[1])
                continue;
            if (listed->alternates[eye] != nullptr)
                used = listed->alternates[eye];
        }
        if (used->dirty)
        {
            // Overwriting a buffer that earlier draws may read would disturb them, so another one
            // is taken. The whole shadow is uploaded below, which makes the new buffer complete.
            if (used->data->IsInUseByGPU())
            {
                manager.ReleaseBuffer(used->data);
                used->data = manager.AcquireBuffer(used->size, kDataBufferDynamicConstant, false);
                Changed();
            }
            used->data->Upload(0, used->size, used->shadow);
            used->dirty = 0;
        }
        // The slot comes from the listed record even when an alternate supplies the buffer.
        if (listed->slot >= 0)
            manager.Api().BindUniformBuffer(listed->slot, used->data->GetName());
    }
    // A skipping pass leaves records of the eye as they were: only a whole one is remembered.
    m_AppliedEye = skipSame ? -1 : eye;
    // Taken after the loop so that it includes the binds just made; Apply compares against it to
    // notice foreign bindings.
    m_AppliedStamp = manager.Api().UniformBindingStamp();
}

void ConstantBufferListGLES::MarkRecordsUsed()
{
    // The stamp set here is what later makes IsInUseByGPU report the buffer as busy in
    // ApplyRecords.
    for (Entry& e : m_Buffers)
        if (e.record->data != nullptr && e.record->slot >= 0)
            e.record->data->MarkUsed();
    m_Marked = true;
    m_MarkedFrame = GetBufferManagerGLES().GetFrame();
}

// Alternates point at records of this same list, so freeing each entry's record once covers them
// too.
void ConstantBufferListGLES::Clear()
{
    for (Entry& e : m_Buffers)
    {
        ZORVA_FREE(kMemGfxDevice, e.record->shadow);
        GetBufferManagerGLES().ReleaseBuffer(e.record->data);
        ZORVA_DELETE(e.record, kMemGfxDevice);
    }
    m_Buffers.clear();
    Changed();
}
