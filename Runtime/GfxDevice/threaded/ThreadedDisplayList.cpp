/*
 * Keeps a recorded run of command bytes that can be called again with the shader values current at
 * each call. The constructor copies the bytes and notes where each shader value sits in them.
 * While the client serializes, Call writes the list's pointer and one packed block of fresh values
 * per kind into the stream, and ApplyDependencyValues later reads those blocks and patches them
 * into the bytes. Otherwise RefreshDependencyValues patches the bytes directly and the worker runs
 * them. Writing, reading and patching must agree on kind order, skipped empty kinds and block
 * sizes, because the stream carries no lengths or offsets for them.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
// Bytes per element, indexed by kind: scalar, vector, matrix. kPropertyTypes below uses the same
// order.
const uint32_t kElementSizes[3] = {4, 16, 64};
const int32_t kPropertyTypes[3] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix};
const uint32_t kMultisampledBit = 0x100;

// Copies the elements a scalar, vector or matrix dependency has now; answers how many it copied.
uint32_t FetchDependencyValue(const DisplayListDependency& dependency, uint8_t* destination, int32_t kind,
                              const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* sheet)
{
    const uint32_t elementSize = kElementSizes[kind];
    const uint32_t tag = uint32_t(dependency.name) & FastPropertyName::kTagMask;
    // The name -1 has every bit set and would pass for a tagged built-in, so it is sent to the
    // sheet lookup instead.
    if (dependency.name != -1 && tag != 0)
    {
        const uint32_t index = uint32_t(dependency.name) & ~FastPropertyName::kTagMask;
        // Never past the end of the block's table.
        if (tag == FastPropertyName::kBuiltinVectorTag && index < kBuiltinVectorParamCount)
        {
            // With two vectors left in the table and a vector dependency asking for five, two are
            // copied and the caller fills the other three.
            const uint32_t count = std::min<uint32_t>(dependency.count, kBuiltinVectorParamCount - index);
            memcpy(destination, builtins.vectors[index], size_t(count) * 16);
            return count * 16 / elementSize;
        }
        if (tag == FastPropertyName::kBuiltinMatrixTag && index < kBuiltinMatrixParamCount)
        {
            const uint32_t count = std::min<uint32_t>(dependency.count, kBuiltinMatrixParamCount - index);
            memcpy(destination, &builtins.matrices[index], size_t(count) * 64);
            return count * 64 / elementSize;
        }
        // A tagged name that matches no table never falls back to the sheet; the caller then fills
        // in defaults for the whole dependency.
        return 0;
    }
    if (sheet == nullptr)
        return 0;
    const int32_t property = sheet->FindPropertyIndex(dependency.name, kPropertyTypes[kind]);
    if (property < 0)
        return 0;
    // A reported array size of 0 still copies one element. An array shorter than recorded leaves
    // the remaining elements to the caller.
    const uint32_t count = std::min<uint32_t>(dependency.count, uint32_t(std::max(sheet->GetArraySize(property), 1)));
    memcpy(destination, sheet->GetValueBytes() + sheet->GetValueOffset(property), size_t(count) * elementSize);
    return count;
}
} // namespace

void GfxRecordingContext::Reset()
{
    for (dynamic_array<ValueDependency>& group : dependencies.groups)
        group.resize_uninitialized(0);
    dependencies.textures.resize_uninitialized(0);
    dependencies.buffers.resize_uninitialized(0);
    for (int32_t& total : dependencies.elementTotals)
        total = 0;
    notReplayable = shadersSet = false;
    for (bool& active : stageActive)
        active = false;
    stencilRef = 0;
    // Forgets the pointers without releasing them; references already handed to a
    // ThreadedDisplayList are dropped by its destructor.
    calledLists.resize_uninitialized(0);
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* bytes, size_t size,
                                         GfxRecordingContext& context)
    : m_Client(client), m_Bytes(kMemGfxDevice), m_CalledLists(kMemGfxDevice)
{
    for (dynamic_array<DisplayListDependency>& list : m_Dependencies)
        list.set_memory_label(kMemGfxDevice);
    m_Bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    // The order must follow the kind numbers: three value groups, then textures, then buffers. The
    // same number indexes m_Dependencies and, for the first three, kElementSizes.
    const dynamic_array<ValueDependency>* sources[kDisplayListKindCount] = {
        &context.dependencies.groups[0], &context.dependencies.groups[1], &context.dependencies.groups[2],
        &context.dependencies.textures, &context.dependencies.buffers};
    for (int32_t kind = 0; kind < kDisplayListKindCount; ++kind)
    {
        for (const ValueDependency& source : *sources[kind])
        {
            // The stream offset is used as a position in m_Bytes, so it must count from the start
            // of the bytes passed in.
            DisplayListDependency dependency = {source.streamOffset, source.name, uint32_t(source.parameterCount), {}};
            // A texture's binding words as recorded: the refresh keeps the slot and sampler.
            if (kind == kDisplayListTexture && source.streamOffset + 12 <= m_Bytes.size())
                memcpy(dependency.bindingWords, m_Bytes.data() + source.streamOffset, 12);
            m_Dependencies[kind].push_back(dependency);
        }
        if (kind < 3)
            for (const DisplayListDependency& dependency : m_Dependencies[kind])
                m_ElementTotals[kind] += dependency.count;
    }
    // The shader and stencil state of the recording is kept so that Call can hand it to the client
    // after each replay.
    m_ShadersSet = context.shadersSet;
    std::copy(context.stageActive, context.stageActive + kGfxShaderStageCount, m_StageActive);
    m_StencilRef = context.stencilRef;
    // The references the recorded calls took stay with this list.
    m_CalledLists.assign(context.calledLists.begin(), context.calledLists.end());
    // The references have moved, so the context must not keep the pointers: a second list built
    // from it would release them again.
    context.calledLists.resize_uninitialized(0);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* called : m_CalledLists)
        called->Release();
}

// Deletes the list when the count before the drop was 1, so a caller must not touch the list after
// giving up its reference.
void ThreadedDisplayList::Release()
{
    // Acquire with the last drop, not through a separate fence: ThreadSanitizer sees only the former.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    ZORVA_DELETE(this, kMemGfxDevice);
}

// Two vector dependencies of 1 and 3 elements give 4 * 16 = 64 bytes. FetchBlock advances 16 bytes
// per texture, so GfxTextureBinding must keep that size.
size_t ThreadedDisplayList::BlockSize(int32_t kind) const
{
    if (kind < 3)
        return size_t(m_ElementTotals[kind]) * kElementSizes[kind];
    return m_Dependencies[kind].size() * (kind == kDisplayListTexture ? sizeof(GfxTextureBinding) : 4);
}

// Packs the current values of one kind back to back in dependency order. The block must hold
// BlockSize(kind) bytes; nothing here checks it.
void ThreadedDisplayList::FetchBlock(int32_t kind, uint8_t* block, const BuiltinShaderParamValues& builtins,
                                     const ShaderPropertySheet* sheet) const
{
    for (const DisplayListDependency& dependency : m_Dependencies[kind])
    {
        if (kind < 3)
        {
            const uint32_t elementSize = kElementSizes[kind];
            // If four vectors were recorded and the property now holds two, copied is 2 and
            // elements 2 and 3 are zeroed below.
            const uint32_t copied = FetchDependencyValue(dependency, block, kind, builtins, sheet);
            // What the property no longer holds: zeros, identity for matrices.
            for (uint32_t element = copied; element < dependency.count; ++element)
            {
                uint8_t* target = block + size_t(element) * elementSize;
                if (kind == kDisplayListMatrix)
                {
                    Matrix4x4f identity;
                    identity.SetIdentity();
                    memcpy(target, &identity, 64);
                }
                else
                    memset(target, 0, elementSize);
            }
            // Advances by the recorded count, not the copied one, so the next dependency starts
            // where the patching loops expect it.
            block += size_t(dependency.count) * elementSize;
            continue;
        }
        if (kind == kDisplayListBuffer)
        {
            // Stays 0 when there is no sheet or it lacks the property, so no value from an earlier
            // call survives.
            uint32_t value = 0;
            const int32_t offset =
                sheet != nullptr ? sheet->FindPropertyOffset(dependency.name, kShaderPropBuffer) : -1;
            if (offset >= 0)
                value = *sheet->ValueAt<uint32_t>(uint32_t(offset));
            memcpy(block, &value, 4);
            block += 4;
            continue;
        }
        // Textures: a built-in's record at its index, otherwise the sheet's texture; none found gives a zero
        // texture and zero binding words.
        TextureID texture = 0;
        bool found = false;
        const uint32_t tag = uint32_t(dependency.name) & FastPropertyName::kTagMask;
        if (dependency.name != -1 && tag != 0)
        {
            const uint32_t index = uint32_t(dependency.name) & ~FastPropertyName::kTagMask;
            if (index < kBuiltinTexEnvCount)
            {
                texture = TextureID(builtins.texEnvs[index].words[0]);
                found = true;
            }
        }
        else if (sheet != nullptr)
        {
            const int32_t offset = sheet->FindPropertyOffset(dependency.name, kShaderPropTexture);
            if (offset >= 0)
            {
                texture = sheet->ValueAt<ShaderTextureProperty>(uint32_t(offset))->textureID;
                found = true;
            }
        }
        // The first two words are zeroed when no texture is found, while the third is kept either
        // way with bit 0x100 cleared: 0x103 becomes 0x003. The last word is the current texture.
        const uint32_t binding[4] = {found ? dependency.bindingWords[0] : 0, found ? dependency.bindingWords[1] : 0,
                                     dependency.bindingWords[2] & ~kMultisampledBit, uint32_t(texture)};
        memcpy(block, binding, sizeof(binding));
        block += sizeof(binding);
    }
}

// Runs on the calling side and leaves m_Bytes alone, since earlier calls of the same list may
// still be waiting in the stream.
void ThreadedDisplayList::WriteDependencyValues(ThreadedStreamBuffer& stream, const ShaderPropertySheet* sheet) const
{
    const BuiltinShaderParamValues& builtins = m_Client.GetBuiltinParamValues();
    for (int32_t kind = 0; kind < kDisplayListKindCount; ++kind)
    {
        if (m_Dependencies[kind].empty())
            continue;
        uint8_t* block = static_cast<uint8_t*>(stream.GetWritePointer((uint32_t)BlockSize(kind), 4));
        FetchBlock(kind, block, builtins, sheet);
    }
}

void ThreadedDisplayList::RefreshDependencyValues(const ShaderPropertySheet* sheet)
{
    const BuiltinShaderParamValues& builtins = m_Client.GetBuiltinParamValues();
    dynamic_array<uint8_t> block(kMemTempAlloc);
    for (int32_t kind = 0; kind < kDisplayListKindCount; ++kind)
    {
        if (m_Dependencies[kind].empty())
            continue;
        block.resize_uninitialized(BlockSize(kind));
        FetchBlock(kind, block.data(), builtins, sheet);
        const uint8_t* values = block.data();
        for (const DisplayListDependency& dependency : m_Dependencies[kind])
        {
            const size_t share = kind < 3 ? size_t(dependency.count) * kElementSizes[kind]
                                          : (kind == kDisplayListTexture ? sizeof(GfxTextureBinding) : 4);
            // A value that would not fit is skipped: at position 90 of 100 bytes, a 16-byte share
            // would end at 106. The source pointer still advances, keeping later values aligned
            // with their dependencies.
            if (dependency.position + share <= m_Bytes.size())
                memcpy(m_Bytes.data() + dependency.position, values, share);
            values += share;
        }
    }
}

// Must run once for each serialized call, after the command id and list pointer are read. The
// bytes are patched in place, so each call's values replace those of the call before.
void ThreadedDisplayList::ApplyDependencyValues(ThreadedStreamBuffer& reader)
{
    for (int32_t kind = 0; kind < kDisplayListKindCount; ++kind)
    {
        if (m_Dependencies[kind].empty())
            continue;
        // Size and alignment must equal those used in WriteDependencyValues, or everything read
        // after this block is out of step.
        const uint8_t* values = static_cast<const uint8_t*>(reader.GetReadPointer((uint32_t)BlockSize(kind), 4));
        for (const DisplayListDependency& dependency : m_Dependencies[kind])
        {
            const size_t share = kind < 3 ? size_t(dependency.count) * kElementSizes[kind]
                                          : (kind == kDisplayListTexture ? sizeof(GfxTextureBinding) : 4);
            if (dependency.position + share <= m_Bytes.size())
                memcpy(m_Bytes.data() + dependency.position, values, share);
            values += share;
        }
    }
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* globalSheet)
{
    GfxDeviceClient& client = m_Client;
    if (client.IsSerializing())
    {
        ThreadedStreamBuffer& stream = *client.GetCurrentStream();
        // Taken before the raw pointer enters the stream, so the caller may release its own
        // reference while the command is still waiting.
        AddRef();
        // Written into a recording, the reference goes with that recording's list for its whole life.
        if (GfxRecordingContext* recording = client.GetRecordingContext())
            recording->calledLists.push_back(this);
        GfxWriteCommandID(stream, kGfxCmdCallDisplayList);
        GfxWriteItem(stream, this);
        WriteDependencyValues(stream, globalSheet);
        // Published once the id, the pointer and all value blocks are written.
        GfxPublish(stream);
        GfxWake(stream);
    }
    else
    {
        // Here the values go straight into m_Bytes, which the worker receives by pointer; no
        // reference is taken.
        RefreshDependencyValues(globalSheet);
        client.GetWorker()->RunDisplayList(m_Bytes.data(), m_Bytes.size());
    }
    // Both paths end by updating the client, because the replayed bytes do not pass through its
    // methods. Shader stages are handed over only if the recording set shaders; the stencil
    // reference is set on every call.
    if (m_ShadersSet)
        client.TakeDisplayListShaders(m_StageActive);
    client.SetStencilRefMask(m_StencilRef);
}
