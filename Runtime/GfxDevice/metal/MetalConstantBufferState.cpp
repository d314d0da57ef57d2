/*
 * Sub-allocates versioned constant-buffer memory from scratch blocks and tracks the buffer
 * bindings of the compute, vertex and fragment stages. Registered entries are grouped by kind, and
 * the entries of one kind share a slot: one block, one current version and one state. A write
 * fills the current version, or a fresh copy once that version has been bound, so data the GPU may
 * be reading stays untouched. Binding turns entries into buffer-and-offset pairs, which are
 * collected as dirty index ranges and sent to the open encoder by a flush. The working order is
 * register, write, bind, flush; a new frame empties the table, so registration starts over.
 */
#include "Runtime/GfxDevice/metal/MetalConstantBufferState.h"

#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
// The built-in buffers the device fills itself, by name id and the size shaders declare them with.
struct BuiltinBufferKeys
{
    uint64_t drawCallInfo, eyeIndex, stereoGlobals;
};
// Built on the first call and kept, so the three names are looked up once. A buffer declared under
// one of these names with another size gets a different key and is treated as an ordinary or
// outside buffer.
const BuiltinBufferKeys& BuiltinKeys()
{
    static const BuiltinBufferKeys keys = {
        MetalConstantBufferState::MakeKey(uint32_t(GetPropertyID("ZorvaDrawCallInfo")), 16),
        MetalConstantBufferState::MakeKey(uint32_t(GetPropertyID("ZorvaStereoEyeIndex")), 16),
        MetalConstantBufferState::MakeKey(uint32_t(GetPropertyID("ZorvaStereoGlobals")), 1088)};
    return keys;
}

// Rounds up to the next multiple of 64: 1 gives 64, 64 stays 64, 65 gives 128, and 0 stays 0.
uint32_t Align64(uint32_t value)
{
    return (value + 63u) & ~63u;
}

// Widens an inclusive index range. An empty range has first above last (kMaxBuffers and -1), so
// adding 5 gives 5..5 and then adding 2 gives 2..5, which also takes in the untouched 3 and 4.
void AddToRange(int32_t& first, int32_t& last, int32_t index)
{
    first = std::min(first, index);
    last = std::max(last, index);
}
} // namespace

MetalConstantBufferState::MetalConstantBufferState(MetalCommandContext& context)
    : m_Context(context), m_Table(kMemGfxDevice)
{
}

MetalConstantBufferState::~MetalConstantBufferState()
{
    Release();
}

// Forgets the layout but keeps the blocks and cursors, so the next LayOut still steps past the
// last version. Until an entry is added again, writes to a slot are refused because it is kUnused.
void MetalConstantBufferState::ResetProgramConstantBuffers()
{
    m_Table.clear();
    for (Slot& slot : m_Slots)
        slot.state = kUnused;
    m_DrawCallInfoEntry = m_StereoGlobalsEntry = m_EyeIndexEntry = -1;
}

void MetalConstantBufferState::AddConstantBuffer(uint64_t key, uint32_t size, bool boundFromOutside, int32_t stage,
                                                 int32_t bindIndex)
{
    if (stage < 0 || stage >= kProgramStages)
        return;
    // A key registered before, usually by another stage, just gains this stage's bind index. Its
    // size and kind stay as first given, and the layout is not disturbed.
    const int32_t found = FindConstantBuffer(key);
    if (found >= 0)
    {
        m_Table[size_t(found)].bindIndex[stage] = bindIndex;
        return;
    }
    const BuiltinBufferKeys& builtins = BuiltinKeys();
    Entry entry;
    entry.key = key;
    entry.kind = boundFromOutside ? kSlotOutside : kSlotOrdinary;
    entry.size = size;
    entry.offset = 0;
    std::fill(std::begin(entry.bindIndex), std::end(entry.bindIndex), -1);
    entry.bindIndex[stage] = bindIndex;
    const int32_t index = int32_t(m_Table.size());
    // These two are moved to their own slot whatever boundFromOutside says, so changing them per
    // draw copies a small version instead of all the ordinary constants. The stereo globals keep
    // the kind chosen above and merely have their index remembered.
    if (key == builtins.drawCallInfo || key == builtins.eyeIndex)
    {
        entry.kind = kSlotDrawCallInfo;
        (key == builtins.drawCallInfo ? m_DrawCallInfoEntry : m_EyeIndexEntry) = index;
    }
    else if (key == builtins.stereoGlobals)
        m_StereoGlobalsEntry = index;
    m_Table.push_back(entry);
    m_Slots[entry.kind].state = kLayoutChanged;
}

int32_t MetalConstantBufferState::FindConstantBuffer(uint64_t key) const
{
    for (size_t i = 0; i < m_Table.size(); ++i)
        if (m_Table[i].key == key)
            return int32_t(i);
    return -1;
}

void MetalConstantBufferState::SetConstantBufferSize(uint64_t key, uint32_t size)
{
    const int32_t found = FindConstantBuffer(key);
    if (found < 0)
        return;
    Entry& entry = m_Table[size_t(found)];
    entry.size = size;
    // The size is the upper half of the key, so it has to follow the resize: name id 7 going from
    // 16 to 32 bytes turns 0x1000000007 into 0x2000000007. Lookups with the old key no longer find
    // the entry.
    entry.key = (entry.key & 0xFFFFFFFFull) | (uint64_t(size) << 32);
    m_Slots[entry.kind].state = kLayoutChanged;
}

void MetalConstantBufferState::LayOut(int32_t kind)
{
    Slot& slot = m_Slots[kind];
    // Steps past the version laid out before, using its old size, since the GPU may still read it.
    // This must come before versionSize is replaced below.
    slot.cursor += slot.versionSize;
    uint32_t total = 0;
    for (Entry& entry : m_Table)
        if (entry.kind == kind)
        {
            // Entries are packed in table order at 64-byte steps: sizes 16 and 100 get offsets 0
            // and 64, and the version takes 192 bytes.
            entry.offset = total;
            total += Align64(entry.size);
        }
    slot.versionSize = total;
}

// Values written under the previous layout are not carried over, so the entries of this kind have
// to be written again. When no memory is available the state stays kLayoutChanged, which callers
// test to detect the failure.
void MetalConstantBufferState::AllocateConstantBufferMemory(int32_t kind)
{
    LayOut(kind);
    Slot& slot = m_Slots[kind];
    if (!EnsureMemory(slot))
        return;
    // A fresh layout reads zeros where nothing was written yet.
    std::memset(slot.cpu + slot.blockOffset + slot.cursor, 0, slot.versionSize);
    slot.state = kWritten;
}

// Makes room for one version at the cursor. A full block is replaced and the cursor returns to 0,
// so callers must compute addresses from the slot after this call, not before.
bool MetalConstantBufferState::EnsureMemory(Slot& slot)
{
    if (slot.buffer && slot.cpu != nullptr && slot.blockSize >= slot.cursor + slot.versionSize)
        return true;
    slot.usedEnd = std::min(slot.cursor + slot.versionSize, slot.blockSize);
    if (m_Scratch == nullptr)
        return false;
    // Whole steps, and at least one: a version one byte larger than kBlockStep asks for two steps,
    // an empty version for one.
    const uint32_t request = std::max(1u, (slot.versionSize + kBlockStep - 1) / kBlockStep) * kBlockStep;
    ScratchAllocation allocation;
    if (m_Scratch->Allocate(request, &allocation, 64) == nullptr || allocation.cpu == nullptr)
    {
        slot.buffer = StrongRef<MTLBuffer>();
        slot.cpu = nullptr;
        slot.blockSize = 0;
        return false;
    }
    slot.buffer = allocation.buffer;
    slot.cpu = allocation.cpu;
    slot.blockOffset = allocation.offset;
    slot.blockSize = request;
    slot.frame = allocation.frame;
    slot.cursor = slot.usedEnd = 0;
    return true;
}

// Returns true when bytes were stored. False covers refused writes as well as data that already
// matches, so it does not by itself mean an error.
bool MetalConstantBufferState::WriteConstants(int32_t entryIndex, uint32_t offset, const void* bytes, uint32_t length)
{
    if (entryIndex < 0 || size_t(entryIndex) >= m_Table.size() || bytes == nullptr || length == 0)
        return false;
    const Entry& entry = m_Table[size_t(entryIndex)];
    // Offsets come from shader data: what lies past the buffer is not written.
    if (offset >= entry.size)
        return false;
    // The check above keeps this subtraction from wrapping. With a 16-byte entry, offset 12 and
    // length 16, 4 bytes are written.
    length = std::min(length, entry.size - offset);
    Slot& slot = m_Slots[entry.kind];
    if (slot.state == kUnused)
        return false;
    if (slot.state == kLayoutChanged)
    {
        AllocateConstantBufferMemory(entry.kind);
        if (slot.state != kWritten)
            return false;
    }
    // Four parts add up here: the block within the buffer, the version within the block, the entry
    // within the version, and the caller's offset within the entry. A kWritten version has not
    // been bound yet and is changed in place.
    uint8_t* destination = slot.cpu + slot.blockOffset + slot.cursor + entry.offset + offset;
    if (slot.state == kBound || slot.state == kBoundEarlier)
    {
        // The GPU may read this version already.
        if (length <= 64 && std::memcmp(destination, bytes, length) == 0)
            return false;
        const uint8_t* previous = slot.cpu + slot.blockOffset + slot.cursor;
        // EnsureMemory may put another buffer in the slot; this reference keeps the old one alive
        // while previous still points into its memory.
        StrongRef<MTLBuffer> keep = slot.buffer;
        slot.cursor += slot.versionSize;
        if (!EnsureMemory(slot))
            return false;
        uint8_t* version = slot.cpu + slot.blockOffset + slot.cursor;
        // The whole version is copied, because the other entries of the slot share it and must
        // keep their values.
        std::memmove(version, previous, slot.versionSize);
        slot.state = kWritten;
        destination = version + entry.offset + offset;
    }
    std::memcpy(destination, bytes, length);
    return true;
}

// Records a binding and leaves sending it to a later flush, unless force is set or nothing but
// offsets is waiting. The change ranges hold what the current encoder lacks; the reset ranges hold
// what was set since ResetBindings, for encoders opened later.
bool MetalConstantBufferState::SetBuffer(int32_t stage, int32_t index, MTLBuffer* buffer, NSUInteger offset, bool force)
{
    if (stage < 0 || stage >= kStageCount || index < 0 || index >= kMaxBuffers)
    {
        ErrorString(
            Format("Metal: buffer index %d is outside the %d buffer bindings of a stage", index, kMaxBuffers).c_str());
        return false;
    }
    StageBindings& bindings = m_Stages[stage];
    if (bindings.buffers[index].get() != buffer)
    {
        bindings.buffers[index] = buffer;
        bindings.offsets[index] = offset;
        AddToRange(bindings.bufferFirst, bindings.bufferLast, index);
        AddToRange(bindings.bufferResetFirst, bindings.bufferResetLast, index);
        AddToRange(bindings.anyFirst, bindings.anyLast, index);
        AddToRange(bindings.anyResetFirst, bindings.anyResetLast, index);
        if (force)
            FlushStage(stage, 0);
    }
    else if (bindings.offsets[index] != offset)
    {
        bindings.offsets[index] = offset;
        AddToRange(bindings.anyFirst, bindings.anyLast, index);
        AddToRange(bindings.anyResetFirst, bindings.anyResetLast, index);
        // With no buffer change waiting, the offset goes out at once, which lets FlushStage use
        // the cheaper offset call instead of rebinding.
        if (force || bindings.bufferFirst > bindings.bufferLast)
            FlushStage(stage, 0);
    }
    else if (force)
        FlushStage(stage, 0);
    return true;
}

// Mode 0 sends what changed since the last flush; another mode sends what was set since the reset,
// as a new encoder needs. Stage 0 goes to the compute encoder, the others to the render encoder.
void MetalConstantBufferState::FlushStage(int32_t stage, int32_t mode)
{
    StageBindings& b = m_Stages[stage];
    const int32_t first = mode == 0 ? b.anyFirst : b.anyResetFirst;
    const int32_t last = mode == 0 ? b.anyLast : b.anyResetLast;
    MTLRenderCommandEncoder* render = stage != 0 ? m_Context.GetRenderEncoder() : nullptr;
    MTLComputeCommandEncoder* compute = stage == 0 ? m_Context.GetComputeEncoder() : nullptr;
    if (first <= last && (render != nullptr || compute != nullptr))
    {
        // An offset call needs a buffer already bound at that index, so it is limited to mode 0
        // and to an index outside the range of changed buffers.
        const bool offsetOnly = mode == 0 && first == last && (b.bufferFirst > first || b.bufferLast < first);
        if (offsetOnly)
        {
            if (stage == 1)
                render->setVertexBufferOffset(b.offsets[first], NSUInteger(first));
            else if (stage == 2)
                render->setFragmentBufferOffset(b.offsets[first], NSUInteger(first));
            else
                compute->setBufferOffset(b.offsets[first], NSUInteger(first));
        }
        else if (first == last)
        {
            MTLBuffer* buffer = b.buffers[first].get();
            if (stage == 1)
                render->setVertexBuffer(buffer, b.offsets[first], NSUInteger(first));
            else if (stage == 2)
                render->setFragmentBuffer(buffer, b.offsets[first], NSUInteger(first));
            else
                compute->setBuffer(buffer, b.offsets[first], NSUInteger(first));
        }
        else
        {
            const NSRange range = NSMakeRange(NSUInteger(first), NSUInteger(last - first + 1));
            MTLBuffer* buffers[kMaxBuffers];
            // Unchanged indices inside the range are sent again with their current values: changes
            // at 2 and 5 send four bindings, 2 to 5.
            for (int32_t i = first; i <= last; ++i)
                buffers[i - first] = b.buffers[i].get();
            if (stage == 1)
                render->setVertexBuffers(buffers, b.offsets + first, range);
            else if (stage == 2)
                render->setFragmentBuffers(buffers, b.offsets + first, range);
            else
                compute->setBuffers(buffers, b.offsets + first, range);
        }
    }
    // Without an encoder nothing is lost: the next encoder receives the range since the reset.
    if (render != nullptr || compute != nullptr)
    {
        // The reset ranges are left alone, so another encoder can still be given everything.
        // Clearing the change ranges is right after either mode, since SetBuffer adds each change
        // to both.
        b.bufferFirst = b.anyFirst = kMaxBuffers;
        b.bufferLast = b.anyLast = -1;
    }
}

void MetalConstantBufferState::FlushBufferBindings(int32_t mode, int32_t firstStage, int32_t lastStage)
{
    for (int32_t stage = std::max(firstStage, 0); stage <= std::min(lastStage, kStageCount - 1); ++stage)
        FlushStage(stage, mode);
}

void MetalConstantBufferState::BindConstantBuffers()
{
    for (const Entry& entry : m_Table)
    {
        const Slot& slot = m_Slots[entry.kind];
        if (slot.state != kWritten && slot.state != kBoundEarlier)
            continue;
        for (int32_t stage = 0; stage < kStageCount; ++stage)
            if (entry.bindIndex[stage] >= 0)
                SetBuffer(stage, entry.bindIndex[stage], slot.buffer.get(),
                          slot.blockOffset + slot.cursor + entry.offset, false);
    }
    // Done after the loop because entries share slots: marking a slot bound earlier would skip its
    // remaining entries.
    for (Slot& slot : m_Slots)
        if (slot.state == kWritten || slot.state == kBoundEarlier)
            slot.state = kBound;
}

// Unlike BindConstantBuffers, this allocates a version even when nothing was written, so a shader
// that declares these buffers reads zeros. The two entries are the slot's whole content, which
// allows marking it kBound at the end.
void MetalConstantBufferState::BindDrawCallInfo()
{
    Slot& slot = m_Slots[kSlotDrawCallInfo];
    if (slot.state == kUnused || slot.state == kBound)
        return;
    if (slot.state == kLayoutChanged)
        AllocateConstantBufferMemory(kSlotDrawCallInfo);
    if (slot.state == kLayoutChanged)
        return;
    for (const int32_t index : {m_DrawCallInfoEntry, m_EyeIndexEntry})
    {
        if (index < 0)
            continue;
        const Entry& entry = m_Table[size_t(index)];
        for (int32_t stage = 0; stage < kStageCount; ++stage)
            if (entry.bindIndex[stage] >= 0)
                SetBuffer(stage, entry.bindIndex[stage], slot.buffer.get(),
                          slot.blockOffset + slot.cursor + entry.offset, false);
    }
    slot.state = kBound;
}

// Keeps later constant-buffer binds from replacing what another caller puts at this index. The
// binding already recorded for the stage is not removed.
void MetalConstantBufferState::UnbindConstantBufferIndex(int32_t index, int32_t stage)
{
    if (stage < 0 || stage >= kProgramStages)
        return;
    for (Entry& entry : m_Table)
        if (entry.bindIndex[stage] == index)
            entry.bindIndex[stage] = -1;
}

void MetalConstantBufferState::ResetBindings()
{
    for (StageBindings& stage : m_Stages)
        stage = StageBindings();
    // The contents are still valid but have to be bound again. kBoundEarlier causes that, and also
    // makes the next differing write take a new version.
    for (Slot& slot : m_Slots)
        if (slot.state == kWritten || slot.state == kBound)
            slot.state = kBoundEarlier;
}

void MetalConstantBufferState::CloseBlocks()
{
    for (Slot& slot : m_Slots)
    {
        // Taken before blockSize becomes 0, which would clamp it to 0. The zero size then makes
        // the next request for a version fetch a new block, while the buffer reference stays for
        // existing bindings.
        slot.usedEnd = std::min(slot.cursor + slot.versionSize, slot.blockSize);
        slot.blockSize = 0;
    }
}

void MetalConstantBufferState::BeginFrame()
{
    // The ordinary slot starts the frame without a block: its next write takes one stamped with the new frame.
    Slot& ordinary = m_Slots[kSlotOrdinary];
    ordinary = Slot();
    for (const int32_t kind : {int32_t(kSlotOutside), int32_t(kSlotDrawCallInfo)})
    {
        Slot& slot = m_Slots[kind];
        // These slots keep their block across frames, so the cursor moves past the last version.
        // Setting versionSize to 0 stops LayOut from stepping over it a second time.
        slot.cursor += slot.versionSize;
        slot.versionSize = 0;
    }
    for (const int32_t kind : {int32_t(kSlotBatchDraw), int32_t(kSlotBatchItem)})
        m_Slots[kind] = Slot();
    for (Slot& slot : m_Slots)
        slot.state = kUnused;
    m_Table.clear();
    m_DrawCallInfoEntry = m_StereoGlobalsEntry = m_EyeIndexEntry = -1;
}

void MetalConstantBufferState::Release()
{
    for (Slot& slot : m_Slots)
        slot = Slot();
    for (StageBindings& stage : m_Stages)
        stage = StageBindings();
    m_Table.clear();
}
