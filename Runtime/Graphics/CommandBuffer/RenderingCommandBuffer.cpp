/*
 * Records rendering commands into a byte stream and decodes them one record at a time. Recording
 * functions first put the objects a command names into the buffer's side lists, then hand a packed
 * argument block with the resulting indices to AppendRecord, which adds it at the end of the
 * stream. ReadRenderingCommand walks the same layout, so both sides share the alignment helper and
 * the per-kind tables, and a change to one side has to be made to the other. The records hold
 * indices and raw addresses, so the stream has meaning only beside the lists it was recorded with.
 * CreateCopy therefore copies stream and lists together, and Clear empties them together.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
// What the recorder, the reader and callers ask about a kind without looking at a record. Rows are
// found by position, with the kind's value as the index.
struct KindInfo
{
    const char* name;
    bool async;
    // Part of the stream format: it decides where the argument block starts, so changing it for a
    // kind moves that block in writer and reader alike, and streams recorded before the change no
    // longer decode.
    bool eightAligned;
};

// The rows must stand in the order of RenderingCommandKind, because nothing in a row says which
// kind it describes. A row too many fails to compile, but a row left out does not: the later rows
// slide up by one and the last kind gets a null name and false flags. A new kind needs its row
// here and its size in kArgumentSizes at the same position.
const KindInfo kKinds[kRCKindCount] = {
    {"DrawRenderer", false, false},
    {"DrawMesh", false, false},
    {"DrawProcedural", false, false},
    {"DrawProceduralIndexed", false, true},
    {"DrawProceduralIndirect", false, false},
    {"DrawProceduralIndexedIndirect", false, true},
    {"DrawMeshInstanced", false, false},
    {"DrawMeshInstancedIndirect", false, false},
    {"DrawOcclusionMesh", false, false},
    {"SetCompute(Int/Float/Vector/Matrix)Param(s)", true, false},
    {"SetComputeTextureParam", true, false},
    {"SetComputeBufferParam", true, false},
    {"DispatchCompute", true, false},
    {"CopyCounterValue", true, true},
    {"SetRenderTarget", false, false},
    {"SetRTBuffers", false, false},
    {"SetRandomWriteTarget (RenderTexture)", false, false},
    {"SetRandomWriteTarget (ComputeBuffer)", false, true},
    {"ClearRandomWriteTargets", false, false},
    {"SetViewport", false, false},
    {"EnableScissor", false, false},
    {"DisableScissor", false, false},
    {"CopyTexture", true, false},
    {"ConvertTexture", false, false},
    {"Blit", false, false},
    {"ClearRenderTarget", false, false},
    {"GetTemporaryRT", true, false},
    {"ReleaseTemporaryRT", true, false},
    {"SetSinglePassStereo", false, false},
    {"SetGlobalFloat", true, false},
    {"SetGlobalVector", true, false},
    {"SetGlobalMatrix", true, false},
    {"SetGlobalTexture", true, false},
    {"SetGlobalBuffer", true, false},
    {"SetGlobalFloatArray", true, false},
    {"SetGlobalVectorArray", true, false},
    {"SetGlobalMatrixArray", true, false},
    {"SetShaderKeyword", true, false},
    {"SetViewProjectionMatrices", false, false},
    {"SetGlobalDepthBias", false, false},
    {"SetShadowSamplingMode", false, false},
    {"IssuePluginEvent", true, true},
    {"BeginSample", true, true},
    {"EndSample", true, true},
    {"CreateGPUFence", true, true},
    {"WaitOnGPUFence", true, true},
    {"GenerateMips", false, false},
    {"ResolveAntiAliasedSurface", false, false},
    {"IssuePluginEventAndData", false, true},
    {"IssuePluginCustomBlit", false, true},
    {"IssuePluginTextureUpdate", false, true},
    {"SetInvertCulling", false, false},
    {"RequestBufferAsyncReadback", false, true},
    {"RequestTextureAsyncReadback", false, true},
    {"SetGlobalConstantBuffer", false, false},
};

// Rounds up to a multiple of alignment, which must be a power of two for the mask to work. With
// alignment 4, 13 becomes 16 & ~3 = 16, while 12 becomes 15 & ~3 = 12 and stays put.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// The fixed argument-block sizes; the four variable kinds add their values to these.
const uint8_t kArgumentSizes[kRCKindCount] = {
    sizeof(rcb::DrawRendererArgs),
    sizeof(rcb::DrawMeshArgs),
    sizeof(rcb::DrawProceduralArgs),
    sizeof(rcb::DrawProceduralIndexedArgs),
    sizeof(rcb::DrawProceduralIndirectArgs),
    sizeof(rcb::DrawProceduralIndexedIndirectArgs),
    sizeof(rcb::DrawMeshInstancedArgs),
    sizeof(rcb::DrawMeshInstancedIndirectArgs),
    sizeof(rcb::RectArgs),
    sizeof(rcb::SetComputeParamArgs),
    sizeof(rcb::SetComputeTextureParamArgs),
    sizeof(rcb::SetComputeBufferParamArgs),
    sizeof(rcb::DispatchComputeArgs),
    sizeof(rcb::CopyCounterValueArgs),
    sizeof(rcb::SetRenderTargetArgs),
    sizeof(rcb::SetRTBuffersArgs),
    sizeof(rcb::SetRandomWriteTextureArgs),
    sizeof(rcb::SetRandomWriteBufferArgs),
    0,
    sizeof(rcb::RectArgs),
    sizeof(rcb::RectArgs),
    0,
    sizeof(rcb::CopyTextureArgs),
    sizeof(rcb::ConvertTextureArgs),
    sizeof(rcb::BlitArgs),
    sizeof(rcb::ClearRenderTargetArgs),
    sizeof(rcb::GetTemporaryRTArgs),
    sizeof(rcb::NameArgs),
    sizeof(rcb::IntArgs),
    sizeof(rcb::SetGlobalFloatArgs),
    sizeof(rcb::SetGlobalVectorArgs),
    sizeof(rcb::SetGlobalMatrixArgs),
    sizeof(rcb::SetGlobalTextureArgs),
    sizeof(rcb::SetGlobalBufferArgs),
    sizeof(rcb::SetGlobalArrayArgs),
    sizeof(rcb::SetGlobalArrayArgs),
    sizeof(rcb::SetGlobalArrayArgs),
    sizeof(rcb::SetShaderKeywordArgs),
    sizeof(rcb::SetViewProjectionArgs),
    sizeof(rcb::DepthBiasArgs),
    sizeof(rcb::ShadowSamplingArgs),
    sizeof(rcb::PluginEventArgs),
    sizeof(rcb::PointerArgs),
    sizeof(rcb::PointerArgs),
    sizeof(rcb::FenceArgs),
    sizeof(rcb::FenceArgs),
    sizeof(rcb::IntArgs),
    sizeof(rcb::ResolveArgs),
    sizeof(rcb::PluginEventAndDataArgs),
    sizeof(rcb::PluginCustomBlitArgs),
    sizeof(rcb::PluginTextureUpdateArgs),
    sizeof(rcb::InvertCullingArgs),
    sizeof(rcb::BufferReadbackArgs),
    sizeof(rcb::TextureReadbackArgs),
    sizeof(rcb::ConstantBufferArgs),
};
} // namespace

// Has three outcomes the caller must tell apart: false for a record cut off by the end of the
// stream, true with null arguments for an unknown kind, and true with a block for a complete
// record. After false, the fields of record may be only partly filled and must not be used. The
// arguments point into the stream, so they last only until it is resized or freed.
bool ReadRenderingCommand(const dynamic_array<uint8_t>& stream, size_t offset, RenderingCommandRecord& record)
{
    offset = AlignUp(offset, 4);
    if (offset + sizeof(int32_t) > stream.size())
        return false;
    std::memcpy(&record.kind, stream.data() + offset, sizeof(int32_t));
    // These two are set before the kind is tested, because they are the answer for an unknown
    // kind: its size can't be looked up, so the record after it can't be found and the walk has to
    // end.
    record.arguments = nullptr;
    record.next = stream.size();
    if (record.kind < 0 || record.kind >= kRCKindCount)
        return true;
    // Must match the position AppendRecord computes. For an eight-aligned kind at offset 8, the
    // kind fills bytes 8 to 11 and the block starts at 16, after four bytes of padding; at offset
    // 12 the block also starts at 16, with none.
    const size_t at = AlignUp(offset + sizeof(int32_t), IsRenderingCommandEightAligned(record.kind) ? 8 : 4);
    // Only the fixed part so far. The table keeps sizes in one byte, which is enough while the
    // largest block, SetRTBuffersArgs, is 144 bytes.
    size_t size = kArgumentSizes[record.kind];
    // The fixed part has to lie inside the stream before the count in it may be read; the values
    // that follow are checked once their size is known.
    if (at + size > stream.size())
        return false;
    const uint8_t* block = stream.data() + at;
    int32_t count = 0;
    switch (record.kind)
    {
    case kRCSetComputeParam:
        std::memcpy(&count, block + offsetof(rcb::SetComputeParamArgs, byteCount), sizeof(count));
        // A count of zero or less adds nothing, so a negative one can't turn into a huge unsigned
        // size.
        size += count > 0 ? size_t(count) : 0;
        break;
    case kRCSetGlobalFloatArray:
    case kRCSetGlobalVectorArray:
    case kRCSetGlobalMatrixArray:
    {
        std::memcpy(&count, block + offsetof(rcb::SetGlobalArrayArgs, count), sizeof(count));
        // The element widths must equal kWidths in AddSetGlobalArray. A vector array with count 3
        // takes 8 bytes of header and 3 * 16 bytes of values, 56 in all.
        const size_t width = record.kind == kRCSetGlobalFloatArray    ? sizeof(float)
                             : record.kind == kRCSetGlobalVectorArray ? 4 * sizeof(float)
                                                                      : sizeof(Matrix4x4f);
        size += count > 0 ? size_t(count) * width : 0;
        break;
    }
    default:
        break;
    }
    // Repeated with the full size, since a record may hold its header but end within its values.
    if (at + size > stream.size())
        return false;
    record.arguments = block;
    // May lie past the end of the stream, because the last record isn't padded. A lone
    // SetInvertCulling has its kind in bytes 0 to 3 and its flag in byte 4, so the stream is 5
    // bytes long and next is 8. Loops must therefore test offset < size, not offset != size.
    record.next = AlignUp(at + size, 4);
    return true;
}

// The range test comes first because the kind may be read straight from a stream. The result is a
// string literal or "", so the caller never frees it.
const char* GetRenderingCommandName(int32_t kind)
{
    return kind >= 0 && kind < kRCKindCount ? kKinds[kind].name : "";
}

// Unknown kinds count as not capable, so they are never offered to an async queue on the strength
// of this answer.
bool IsRenderingCommandAsyncCapable(int32_t kind)
{
    return kind >= 0 && kind < kRCKindCount && kKinds[kind].async;
}

// Asked by both AppendRecord and ReadRenderingCommand, which is what keeps their padding equal.
// Only the start of the block is aligned: the structs are packed to 4, so a pointer further in may
// still sit at a multiple of 4 alone, such as data at byte 12 of PluginEventAndDataArgs.
bool IsRenderingCommandEightAligned(int32_t kind)
{
    return kind >= 0 && kind < kRCKindCount && kKinds[kind].eightAligned;
}

// All lists allocate under the same label. The reference count starts at 1 through its member
// initializer, so the creator already holds a reference. A null name becomes the empty string.
RenderingCommandBuffer::RenderingCommandBuffer(MemLabelId label, const char* name)
    : m_Label(label), m_Stream(label), m_PropertySheets(label), m_DrawSources(label), m_Textures(label),
      m_Materials(label), m_RenderTextures(label), m_Name(name != nullptr ? name : ""), m_Fences(label),
      m_ScriptObjects(label)
{
}

// The pointer lists own references and heap handles that their own destructors would not give
// back, so Clear must run before the members are destroyed.
RenderingCommandBuffer::~RenderingCommandBuffer()
{
    Clear();
}

// The caller owns the first reference and must give it back with Release. The constructor and
// destructor are private, which keeps creation here and destruction in Release.
RenderingCommandBuffer* RenderingCommandBuffer::Create(MemLabelId label, const char* name)
{
    return ZORVA_NEW(RenderingCommandBuffer, label)(label, name);
}

// The lists are copied whole and in order, so the indices inside the copied stream still point at
// the right entries. Property sheets and fences are shared with the source through added
// references rather than duplicated. The copy comes back with one reference, owned by the caller.
RenderingCommandBuffer* RenderingCommandBuffer::CreateCopy(const RenderingCommandBuffer& source)
{
    RenderingCommandBuffer* copy = Create(source.m_Label, source.m_Name.c_str());
    copy->m_Stream = source.m_Stream;
    copy->m_PropertySheets = source.m_PropertySheets;
    // The assignment copied only the pointers. Both buffers will release each sheet in Clear, so
    // the copy needs a reference of its own for each entry.
    for (ShaderPropertySheet* sheet : copy->m_PropertySheets)
        if (sheet != nullptr)
            sheet->AddRef();
    copy->m_DrawSources = source.m_DrawSources;
    copy->m_Textures = source.m_Textures;
    copy->m_Materials = source.m_Materials;
    copy->m_RenderTextures = source.m_RenderTextures;
    copy->m_Cleared = source.m_Cleared;
    copy->m_Fences = source.m_Fences;
    // Adds one reference per list entry for the same reason; a fence listed twice gets two.
    for (GPUFence* fence : copy->m_Fences)
        GPUFenceAddRef(fence);
    // Script objects stay with the source. A readback record of the copy would point at a handle the source
    // frees with itself, so the copy's readbacks carry no callback.
    for (size_t offset = 0; offset < copy->m_Stream.size();)
    {
        RenderingCommandRecord record;
        // Neither a cut-off record nor an unknown kind gives the position of a following record,
        // so the walk ends here.
        if (!ReadRenderingCommand(copy->m_Stream, offset, record) || record.arguments == nullptr)
            break;
        // The cast is valid because the block lies in the copy's own stream, which isn't const.
        // The stream isn't resized in this loop, so the pointer stays good.
        uint8_t* block = const_cast<uint8_t*>(record.arguments);
        if (record.kind == kRCRequestBufferAsyncReadback)
            std::memset(block + offsetof(rcb::BufferReadbackArgs, callback), 0, sizeof(void*));
        else if (record.kind == kRCRequestTextureAsyncReadback)
            std::memset(block + offsetof(rcb::TextureReadbackArgs, callback), 0, sizeof(void*));
        offset = record.next;
    }
    // The queue choice is not inherited, although the execution flags are.
    copy->m_ComputeQueueType = kComputeQueueGraphics;
    copy->m_ExecutionFlags = source.m_ExecutionFlags;
    return copy;
}

// fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
// reference. The acquire-release order makes what other holders wrote before their Release visible
// to the thread that destroys the buffer.
void RenderingCommandBuffer::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Read before the destructor runs, since m_Label may not be used once the object is destroyed.
    const MemLabelId label = m_Label;
    this->~RenderingCommandBuffer();
    FreeWithLabel(this, label);
}

// Leaves the buffer ready for new recording. Name, label, reference count and compute queue type
// survive; the execution flags go back to 0. Indices and render-target references obtained earlier
// refer to emptied lists afterwards and must not be used in new records.
void RenderingCommandBuffer::Clear()
{
    m_Stream.resize_uninitialized(0);
    m_DrawSources.clear();
    for (ShaderPropertySheet* sheet : m_PropertySheets)
        if (sheet != nullptr)
            sheet->Release();
    m_PropertySheets.clear();
    m_Textures.clear();
    m_Materials.clear();
    m_RenderTextures.clear();
    m_ExecutionFlags = 0;
    // Each recorded fence command added one reference and one entry, so releasing once per entry
    // balances a fence that was recorded several times.
    for (GPUFence* fence : m_Fences)
        GPUFenceRelease(fence);
    m_Fences.clear();
    for (ScriptingGCHandle* handle : m_ScriptObjects)
    {
        // The handle lets go of its script object first, then its heap block is freed. Records
        // hold the address of that block, which is why the stream must be emptied along with this
        // list.
        handle->Release();
        ZORVA_DELETE(handle, m_Label);
    }
    m_ScriptObjects.clear();
    // Means that Clear has run at some time, not that the buffer is empty now: recording doesn't
    // set it back, and CreateCopy carries it over.
    m_Cleared = true;
}

// Writes a record as start padding, kind, block padding, then argument bytes. Null arguments with
// a nonzero size reserve a zeroed block, which the caller fills through the returned pointer
// before anything else is appended; the variable-length commands use this. After a 5-byte stream
// the next record starts at 8, with bytes 5 to 7 zero.
void* RenderingCommandBuffer::AppendRecord(int32_t kind, const void* arguments, size_t size)
{
    const size_t start = AlignUp(m_Stream.size(), 4);
    // ReadRenderingCommand repeats this computation, so the two must change together.
    const size_t argumentsAt = AlignUp(start + sizeof(int32_t), IsRenderingCommandEightAligned(kind) ? 8 : 4);
    const size_t end = argumentsAt + size;
    // The padding between records and before an argument block is zero, so equal recordings compare equal.
    const size_t before = m_Stream.size();
    m_Stream.resize_uninitialized(end);
    std::memset(m_Stream.data() + before, 0, end - before);
    std::memcpy(m_Stream.data() + start, &kind, sizeof(kind));
    if (size != 0 && arguments != nullptr)
        std::memcpy(m_Stream.data() + argumentsAt, arguments, size);
    return m_Stream.data() + argumentsAt;
}

// Adds an entry on every call, even for a texture already listed. Null also takes a slot, holding
// kInstanceIDNone, so the index is valid either way. The reference belongs to this buffer and is
// good until Clear.
rcb::RTRef RenderingCommandBuffer::RenderTextureRef(RenderTexture* texture)
{
    m_RenderTextures.push_back(texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone);
    return rcb::RTRef{int32_t(m_RenderTextures.size() - 1), kBuiltinRTNone, -1};
}

// Like RenderTextureRef, but the index counts in m_Textures. An RTRef doesn't say which list it
// belongs to, so the two kinds can't be swapped: a command has to be given the one it expects.
rcb::RTRef RenderingCommandBuffer::TextureRef(Texture* texture)
{
    m_Textures.push_back(texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone);
    return rcb::RTRef{int32_t(m_Textures.size() - 1), kBuiltinRTNone, -1};
}

// A null material takes a slot with kInstanceIDNone, so the result is never negative. This differs
// from AddPropertySheet, where -1 stands for none.
int32_t RenderingCommandBuffer::AddMaterial(Material* material)
{
    m_Materials.push_back(material != nullptr ? material->GetInstanceID() : kInstanceIDNone);
    return int32_t(m_Materials.size() - 1);
}

int32_t RenderingCommandBuffer::AddPropertySheet(ShaderPropertySheet* sheet)
{
    if (sheet == nullptr)
        return -1;
    // The buffer keeps its own copy: later changes of the caller's sheet do not reach recorded draws.
    m_PropertySheets.push_back(ShaderPropertySheet::Create(m_Label, *sheet));
    return int32_t(m_PropertySheets.size() - 1);
}

// Sources are plain values with instance IDs and take no reference, so recording a draw doesn't
// keep its renderer or mesh alive.
int32_t RenderingCommandBuffer::AddDrawSource(const CommandBufferDrawSource& source)
{
    m_DrawSources.push_back(source);
    return int32_t(m_DrawSources.size() - 1);
}

// The strong handle keeps the object from being collected until Clear releases it. The record
// stores the handle's address, not the object's, and each handle has its own block, so growth of
// the list doesn't move it.
void* RenderingCommandBuffer::KeepScriptObject(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    ScriptingGCHandle* handle = ZORVA_NEW(ScriptingGCHandle, m_Label)();
    handle->AcquireStrong(object);
    m_ScriptObjects.push_back(handle);
    return handle;
}

void RenderingCommandBuffer::AddDrawRenderer(Renderer& renderer, Material* material, int32_t subMesh, int32_t pass)
{
    // Looked up once and kept, because both the record and its draw source name the material; a
    // second AddMaterial call would add a second entry.
    const int32_t materialIndex = AddMaterial(material);
    // Sub-mesh and pass are stored in 16 bits, so they must lie between -32768 and 32767. A pass
    // of -1 comes through unchanged.
    rcb::DrawRendererArgs args{materialIndex, int16_t(subMesh), int16_t(pass),
                               AddDrawSource({renderer.GetInstanceID(), kInstanceIDNone, materialIndex, 0})};
    AppendRecord(kRCDrawRenderer, &args, sizeof(args));
}

// The matrix is stored in the record by value, and the sheet is a private copy, or -1 when the
// caller gives none. The draw source names the mesh and leaves the renderer at kInstanceIDNone.
void RenderingCommandBuffer::AddDrawMesh(Mesh& mesh, const Matrix4x4f& matrix, Material* material, int32_t subMesh,
                                         int32_t pass, ShaderPropertySheet* properties)
{
    const int32_t materialIndex = AddMaterial(material);
    rcb::DrawMeshArgs args;
    args.matrix = matrix;
    args.material = materialIndex;
    args.subMesh = int16_t(subMesh);
    args.pass = int16_t(pass);
    args.sheet = AddPropertySheet(properties);
    args.source = AddDrawSource({kInstanceIDNone, mesh.GetInstanceID(), materialIndex, 0});
    AppendRecord(kRCDrawMesh, &args, sizeof(args));
}

void RenderingCommandBuffer::AddDrawMeshInstanced(Mesh& mesh, int32_t subMesh, Material* material, int32_t pass,
                                                  const Matrix4x4f* matrices, int32_t count,
                                                  ShaderPropertySheet* properties)
{
    const int32_t materialIndex = AddMaterial(material);
    // A sheet is created even without properties, because the instance matrices have to live in
    // one. The sheet index of this command is therefore never -1.
    ShaderPropertySheet* sheet =
        properties != nullptr ? ShaderPropertySheet::Create(m_Label, *properties) : ShaderPropertySheet::Create(m_Label);
    // With no matrices or a count of zero the draw is still recorded, only without the array. The
    // array is set after the properties are copied, so it goes into this buffer's sheet and the
    // caller's stays as it was.
    if (matrices != nullptr && count > 0)
        sheet->SetArrayProperty(GetPropertyID("zorva_ObjectToWorldArray"), kShaderPropMatrix, matrices, count);
    // Pushed directly, since AddPropertySheet would make a second copy. The list takes over the
    // reference from Create, and Clear drops it.
    m_PropertySheets.push_back(sheet);
    // The record has no field for the instance count, which is passed on only with the matrix
    // array in the sheet. The flag marks the draw source as instanced.
    rcb::DrawMeshInstancedArgs args{
        materialIndex, int16_t(subMesh), int16_t(pass), int32_t(m_PropertySheets.size() - 1),
        AddDrawSource({kInstanceIDNone, mesh.GetInstanceID(), materialIndex, kDrawSourceInstanced})};
    AppendRecord(kRCDrawMeshInstanced, &args, sizeof(args));
}

// Stores the argument buffer by ID along with a byte offset. The draw source has flags 0 here,
// unlike that of AddDrawMeshInstanced.
void RenderingCommandBuffer::AddDrawMeshInstancedIndirect(Mesh& mesh, int32_t subMesh, Material* material,
                                                          int32_t pass, ComputeBuffer& arguments, uint32_t offset,
                                                          ShaderPropertySheet* properties)
{
    const int32_t materialIndex = AddMaterial(material);
    rcb::DrawMeshInstancedIndirectArgs args{materialIndex,
                                            int16_t(subMesh),
                                            int16_t(pass),
                                            arguments.GetID(),
                                            offset,
                                            AddPropertySheet(properties),
                                            AddDrawSource({kInstanceIDNone, mesh.GetInstanceID(), materialIndex, 0})};
    AppendRecord(kRCDrawMeshInstancedIndirect, &args, sizeof(args));
}

// Procedural draws have neither renderer nor mesh, so they add no draw source; material and
// properties are all they put into the lists.
void RenderingCommandBuffer::AddDrawProcedural(const Matrix4x4f& matrix, Material* material, int32_t pass,
                                               int32_t topology, int32_t vertexCount, int32_t instanceCount,
                                               ShaderPropertySheet* properties)
{
    rcb::DrawProceduralArgs args{matrix,        AddMaterial(material),       pass, topology, vertexCount,
                                 instanceCount, AddPropertySheet(properties)};
    AppendRecord(kRCDrawProcedural, &args, sizeof(args));
}

void RenderingCommandBuffer::AddDrawProceduralIndexed(const Matrix4x4f& matrix, Material* material, int32_t pass,
                                                      int32_t topology, GfxBuffer* indices, int32_t indexCount,
                                                      int32_t instanceCount, ShaderPropertySheet* properties)
{
    // The index buffer pointer comes first in the block, so the kind's 8-byte alignment applies to
    // it directly.
    rcb::DrawProceduralIndexedArgs args{indices,  matrix,     AddMaterial(material), pass,
                                        topology, indexCount, instanceCount,         AddPropertySheet(properties)};
    AppendRecord(kRCDrawProceduralIndexed, &args, sizeof(args));
}

void RenderingCommandBuffer::AddDrawProceduralIndirect(const Matrix4x4f& matrix, Material* material, int32_t pass,
                                                       int32_t topology, GfxBuffer* indices, ComputeBuffer& arguments,
                                                       uint32_t offset, ShaderPropertySheet* properties)
{
    const int32_t materialIndex = AddMaterial(material);
    const int32_t sheet = AddPropertySheet(properties);
    // The presence of an index buffer selects the kind. The form without one has no pointer in its
    // block and needs only 4-byte alignment, so it is a separate struct and not the indexed one
    // with a null pointer.
    if (indices == nullptr)
    {
        rcb::DrawProceduralIndirectArgs args{matrix, materialIndex, pass, topology, arguments.GetID(), offset, sheet};
        AppendRecord(kRCDrawProceduralIndirect, &args, sizeof(args));
        return;
    }
    rcb::DrawProceduralIndexedIndirectArgs args{indices,           matrix, materialIndex, pass, topology,
                                                arguments.GetID(), offset, sheet};
    AppendRecord(kRCDrawProceduralIndexedIndirect, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetRenderTarget(const rcb::RTRef& target, int32_t mip, int32_t face, int32_t slice)
{
    // Load and store actions other than "load" (2) and "don't care" (3) leave the surfaces' own.
    rcb::SetRenderTargetArgs args{target, mip, face, slice, 0, 0, 0, 0};
    AppendRecord(kRCSetRenderTarget, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetRTBuffers(const rcb::RTRef* colors, int32_t colorCount, const rcb::RTRef& depth)
{
    rcb::SetRTBuffersArgs args{};
    // Keeps the count within the eight slots of the block: 10 becomes 8 and the extra targets are
    // dropped, -2 becomes 0 and only the depth target is recorded.
    args.colorCount = std::max(0, std::min(colorCount, 8));
    for (int32_t i = 0; i < args.colorCount; ++i)
    {
        // Each reference is split over three parallel arrays, so slot i of all three together
        // makes up one target. Slots beyond the count stay zero from the initialization.
        args.colorIndices[i] = colors[i].index;
        args.colorTypes[i] = colors[i].builtinType;
        args.colorNames[i] = colors[i].nameID;
    }
    args.depth = depth;
    // The same value AddSetRenderTarget has as its default face; mip and slice stay 0.
    args.face = -1;
    AppendRecord(kRCSetRTBuffers, &args, sizeof(args));
}

// The region fields stay zero in this mode, so the texture size isn't recorded. Both references
// should come from TextureRef or TempRT, since an index is meant for the texture list.
void RenderingCommandBuffer::AddCopyTexture(const rcb::RTRef& source, const rcb::RTRef& destination)
{
    rcb::CopyTextureArgs args{};
    args.source = source;
    args.destination = destination;
    args.mode = 1;
    AppendRecord(kRCCopyTexture, &args, sizeof(args));
}

void RenderingCommandBuffer::AddCopyTextureRegion(const rcb::RTRef& source, const RectInt& region,
                                                  const rcb::RTRef& destination, int32_t x, int32_t y)
{
    rcb::CopyTextureArgs args{};
    args.source = source;
    args.sourceX = region.x;
    args.sourceY = region.y;
    args.sourceWidth = region.width;
    args.sourceHeight = region.height;
    args.destination = destination;
    args.destinationX = x;
    args.destinationY = y;
    // The mode tells this record from a whole-texture copy, as both share one kind and one struct.
    // Element and mip stay 0 on both sides.
    args.mode = 4;
    AppendRecord(kRCCopyTexture, &args, sizeof(args));
}

// The values are copied right after the header, so the caller's memory may go once this returns. A
// negative size records nothing; a size of 0 records the header alone, and bytes isn't read then.
void RenderingCommandBuffer::AddSetComputeParam(ComputeShader& shader, int32_t nameID, const void* bytes,
                                                int32_t byteCount)
{
    if (byteCount < 0)
        return;
    // Header and values are reserved in a single append and filled in place, which avoids a
    // temporary buffer. A 16-byte vector gives a block of 12 + 16 = 28 bytes. ReadRenderingCommand
    // finds the end of the record from byteCount, so the size reserved here and the stored count
    // must agree.
    uint8_t* block = static_cast<uint8_t*>(
        AppendRecord(kRCSetComputeParam, nullptr, sizeof(rcb::SetComputeParamArgs) + size_t(byteCount)));
    const rcb::SetComputeParamArgs args{shader.GetInstanceID(), nameID, byteCount};
    std::memcpy(block, &args, sizeof(args));
    if (byteCount != 0)
        std::memcpy(block + sizeof(args), bytes, size_t(byteCount));
}

void RenderingCommandBuffer::AddSetComputeBufferParam(ComputeShader& shader, int32_t kernel, int32_t nameID,
                                                      uint32_t buffer)
{
    rcb::SetComputeBufferParamArgs args{shader.GetInstanceID(), kernel, nameID, buffer};
    AppendRecord(kRCSetComputeBufferParam, &args, sizeof(args));
}

// Only the type and name of target are stored, not its index. A reference made by RenderTextureRef
// or TextureRef would lose its meaning here; a texture object goes in through the texture
// parameter instead.
void RenderingCommandBuffer::AddSetComputeTextureParam(ComputeShader& shader, int32_t kernel, int32_t nameID,
                                                       Texture* texture, const rcb::RTRef& target, int32_t mip)
{
    rcb::SetComputeTextureParamArgs args{
        shader.GetInstanceID(), kernel,        nameID, texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone,
        target.builtinType,     target.nameID, mip};
    AppendRecord(kRCSetComputeTextureParam, &args, sizeof(args));
}

void RenderingCommandBuffer::AddDispatchCompute(ComputeShader& shader, int32_t kernel, int32_t x, int32_t y, int32_t z)
{
    // The two trailing zeros are the indirect buffer and offset, left empty because the group
    // counts are given directly.
    rcb::DispatchComputeArgs args{shader.GetInstanceID(), kernel, x, y, z, 0, 0};
    AppendRecord(kRCDispatchCompute, &args, sizeof(args));
}

void RenderingCommandBuffer::AddDispatchCompute(ComputeShader& shader, int32_t kernel, ComputeBuffer& arguments,
                                                uint32_t offset)
{
    // The same kind as the direct form, with the group counts zero and the argument buffer's ID
    // and byte offset filled in.
    rcb::DispatchComputeArgs args{shader.GetInstanceID(), kernel, 0, 0, 0, arguments.GetID(), offset};
    AppendRecord(kRCDispatchCompute, &args, sizeof(args));
}

void RenderingCommandBuffer::AddCopyCounterValue(ComputeBuffer& source, ComputeBuffer& destination,
                                                 uint32_t destinationOffset)
{
    // Holds the addresses of both buffers, not their IDs, and takes no reference. The caller has
    // to keep them alive for as long as the record may be replayed.
    rcb::CopyCounterValueArgs args{&source, &destination, destinationOffset};
    AppendRecord(kRCCopyCounterValue, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetRandomWriteTarget(int32_t slot, const rcb::RTRef& target)
{
    rcb::SetRandomWriteTextureArgs args{slot, target};
    AppendRecord(kRCSetRandomWriteTargetTexture, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetRandomWriteTarget(int32_t slot, ComputeBuffer& buffer, bool preserveCounter)
{
    // With the 4-byte packing the flag is at byte 4 and the pointer at byte 8, so the pointer is
    // aligned when the block starts at a multiple of 8.
    rcb::SetRandomWriteBufferArgs args{slot, uint8_t(preserveCounter ? 1 : 0), &buffer};
    AppendRecord(kRCSetRandomWriteTargetBuffer, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetViewport(const RectInt& rect)
{
    rcb::RectArgs args{rect.x, rect.y, rect.width, rect.height};
    AppendRecord(kRCSetViewport, &args, sizeof(args));
}

void RenderingCommandBuffer::AddEnableScissor(const RectInt& rect)
{
    rcb::RectArgs args{rect.x, rect.y, rect.width, rect.height};
    AppendRecord(kRCEnableScissor, &args, sizeof(args));
}

void RenderingCommandBuffer::AddBlit(const rcb::RTRef& source, const rcb::RTRef& destination, Material* material,
                                     int32_t pass, const float scale[2], const float offset[2])
{
    rcb::BlitArgs args{};
    args.source = source;
    args.destination = destination;
    // Even a plain copy without a material adds an entry, so this index is never negative; the
    // entry itself holds kInstanceIDNone.
    args.material = AddMaterial(material);
    args.pass = int16_t(pass);
    // Missing scale and offset become 1 and 0, so the record always carries usable numbers and
    // needs no flag for their absence.
    args.scale[0] = scale != nullptr ? scale[0] : 1.0f;
    args.scale[1] = scale != nullptr ? scale[1] : 1.0f;
    args.offset[0] = offset != nullptr ? offset[0] : 0.0f;
    args.offset[1] = offset != nullptr ? offset[1] : 0.0f;
    AppendRecord(kRCBlit, &args, sizeof(args));
}

// All four colour components are read whatever the flags say, so color must point to four floats
// even when only depth or stencil is cleared.
void RenderingCommandBuffer::AddClearRenderTarget(uint32_t flags, const float color[4], float depth, uint32_t stencil)
{
    rcb::ClearRenderTargetArgs args{{color[0], color[1], color[2], color[3]}, int32_t(flags), depth, stencil};
    AppendRecord(kRCClearRenderTarget, &args, sizeof(args));
}

void RenderingCommandBuffer::AddGetTemporaryRT(int32_t nameID, const RenderTextureDesc& desc, int32_t filterMode,
                                               bool followStereo)
{
    // The copies below go by byte position, not by field. If fields were added or moved ahead of
    // vrUsage, this stops the build instead of letting wrong bytes into the record.
    static_assert(offsetof(RenderTextureDesc, vrUsage) == 32, "the descriptor's head is its first eight fields");
    rcb::GetTemporaryRTArgs args{};
    args.nameID = nameID;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&desc);
    std::memcpy(args.descHead, bytes, sizeof(args.descHead));
    args.stereoUsage = desc.vrUsage;
    // 36 is the position just after vrUsage, which starts at 32 and takes 4 bytes. The tail covers
    // bytes 36 to 43 of the descriptor.
    std::memcpy(args.descTail, bytes + 36, sizeof(args.descTail));
    args.filterMode = filterMode;
    args.followStereo = followStereo ? 1 : 0;
    AppendRecord(kRCGetTemporaryRT, &args, sizeof(args));
}

void RenderingCommandBuffer::AddReleaseTemporaryRT(int32_t nameID)
{
    rcb::NameArgs args{nameID};
    AppendRecord(kRCReleaseTemporaryRT, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetGlobalFloat(int32_t nameID, float value)
{
    rcb::SetGlobalFloatArgs args{nameID, value};
    AppendRecord(kRCSetGlobalFloat, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetGlobalVector(int32_t nameID, const float value[4])
{
    rcb::SetGlobalVectorArgs args{nameID, {value[0], value[1], value[2], value[3]}};
    AppendRecord(kRCSetGlobalVector, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetGlobalMatrix(int32_t nameID, const Matrix4x4f& value)
{
    rcb::SetGlobalMatrixArgs args{nameID, value};
    AppendRecord(kRCSetGlobalMatrix, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetGlobalTexture(int32_t nameID, const rcb::RTRef& texture)
{
    rcb::SetGlobalTextureArgs args{nameID, texture};
    AppendRecord(kRCSetGlobalTexture, &args, sizeof(args));
}

// The value type chooses both the element width and the command kind. An unknown type or a
// negative count records nothing, and a count of 0 records a header without values, in which case
// values isn't read. Two matrices give 8 + 2 * 64 = 136 bytes of arguments.
void RenderingCommandBuffer::AddSetGlobalArray(int32_t type, int32_t nameID, const void* values, int32_t count)
{
    // Both tables are indexed by type, and the widths must match those in ReadRenderingCommand, or
    // the reader would start the next record at the wrong place.
    static const size_t kWidths[3] = {sizeof(float), 4 * sizeof(float), sizeof(Matrix4x4f)};
    static const int32_t kKinds3[3] = {kRCSetGlobalFloatArray, kRCSetGlobalVectorArray, kRCSetGlobalMatrixArray};
    if (type < 0 || type > 2 || count < 0)
        return;
    const size_t valueBytes = kWidths[type] * size_t(count);
    uint8_t* block =
        static_cast<uint8_t*>(AppendRecord(kKinds3[type], nullptr, sizeof(rcb::SetGlobalArrayArgs) + valueBytes));
    const rcb::SetGlobalArrayArgs args{nameID, count};
    std::memcpy(block, &args, sizeof(args));
    if (valueBytes != 0)
        std::memcpy(block + sizeof(args), values, valueBytes);
}

void RenderingCommandBuffer::AddSetShaderKeyword(int32_t keyword, bool enable)
{
    rcb::SetShaderKeywordArgs args{keyword, uint8_t(enable ? 1 : 0)};
    AppendRecord(kRCSetShaderKeyword, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetViewProjectionMatrices(const Matrix4x4f* projection, const Matrix4x4f* view)
{
    // A null matrix is stored as identity with its flag at 0, so the record can tell "not given"
    // from an identity matrix passed on purpose.
    rcb::SetViewProjectionArgs args{};
    args.projection = projection != nullptr ? *projection : Matrix4x4f::identity;
    args.view = view != nullptr ? *view : Matrix4x4f::identity;
    args.hasProjection = projection != nullptr ? 1 : 0;
    args.hasView = view != nullptr ? 1 : 0;
    AppendRecord(kRCSetViewProjectionMatrices, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetGlobalDepthBias(float bias, float slopeBias)
{
    rcb::DepthBiasArgs args{bias, slopeBias};
    AppendRecord(kRCSetGlobalDepthBias, &args, sizeof(args));
}

void RenderingCommandBuffer::AddSetInvertCulling(bool invert)
{
    rcb::InvertCullingArgs args{uint8_t(invert ? 1 : 0)};
    AppendRecord(kRCSetInvertCulling, &args, sizeof(args));
}

void RenderingCommandBuffer::AddCreateGPUFence(GPUFence* fence, int32_t first, int32_t second)
{
    // The record holds only the raw fence pointer. This reference, kept through m_Fences until
    // Clear, is what keeps that pointer valid after the caller drops its own.
    GPUFenceAddRef(fence);
    m_Fences.push_back(fence);
    rcb::FenceArgs args{fence, first, second};
    AppendRecord(kRCCreateGPUFence, &args, sizeof(args));
}

void RenderingCommandBuffer::AddWaitOnGPUFence(GPUFence* fence, int32_t stage)
{
    GPUFenceAddRef(fence);
    m_Fences.push_back(fence);
    // Shares FenceArgs with AddCreateGPUFence; a wait uses only the second number, for the stage,
    // and leaves the first at 0.
    rcb::FenceArgs args{fence, 0, stage};
    AppendRecord(kRCWaitOnGPUFence, &args, sizeof(args));
}

void RenderingCommandBuffer::AddGenerateMips(RenderTexture& texture)
{
    // The instance ID goes into the record itself and not into m_RenderTextures, so the value here
    // is not a list index.
    rcb::IntArgs args{texture.GetInstanceID()};
    AppendRecord(kRCGenerateMips, &args, sizeof(args));
}

void RenderingCommandBuffer::AddIssuePluginEventAndData(void* callback, int32_t eventID, void* data)
{
    // Only the address of the data is recorded. What it points to is neither copied nor kept
    // alive, so it must still be valid when the command is replayed.
    rcb::PluginEventAndDataArgs args{callback, eventID, data};
    AppendRecord(kRCIssuePluginEventAndData, &args, sizeof(args));
}

void RenderingCommandBuffer::AddIssuePluginCustomBlit(void* callback, uint32_t command,
                                                      const rcb::PluginBlitEnd& source,
                                                      const rcb::PluginBlitEnd& destination, uint32_t commandParam,
                                                      uint32_t commandFlags)
{
    // Each end is flattened into type, name and instance ID, the source before the destination.
    // PluginBlitObject and PluginBlitTarget build the two forms an end can take.
    rcb::PluginCustomBlitArgs args{callback,
                                   int32_t(command),
                                   source.builtinType,
                                   source.nameID,
                                   source.instanceID,
                                   destination.builtinType,
                                   destination.nameID,
                                   destination.instanceID,
                                   commandParam,
                                   commandFlags};
    AppendRecord(kRCIssuePluginCustomBlit, &args, sizeof(args));
}

void RenderingCommandBuffer::AddIssuePluginTextureUpdate(void* callback, TextureID texture, uint32_t userData,
                                                         bool wideTextureID)
{
    rcb::PluginTextureUpdateArgs args{callback, texture, userData, uint8_t(wideTextureID ? 1 : 0)};
    AppendRecord(kRCIssuePluginTextureUpdate, &args, sizeof(args));
}

void RenderingCommandBuffer::AddRequestBufferAsyncReadback(ComputeBuffer& buffer, uint32_t size, uint32_t offset,
                                                           ScriptingObjectPtr callback)
{
    // The buffer is held by bare address, while the callback is held through a handle this buffer
    // owns. The callback field is the one CreateCopy zeroes, so a new readback kind with a
    // callback needs a branch there too.
    rcb::BufferReadbackArgs args{&buffer, size, offset, KeepScriptObject(callback)};
    AppendRecord(kRCRequestBufferAsyncReadback, &args, sizeof(args));
}

void RenderingCommandBuffer::AddRequestTextureAsyncReadback(Texture& texture, int32_t mip, const RectInt& region,
                                                            int32_t z, int32_t depth, int32_t format,
                                                            ScriptingObjectPtr callback)
{
    // The block groups position and extent as x, y, z, width, height, depth, so the rectangle is
    // split around z. Many neighbouring fields are plain integers, and a swapped pair here would
    // compile without complaint.
    rcb::TextureReadbackArgs args{&texture,     mip,           region.x, region.y, z,
                                  region.width, region.height, depth,    format,   KeepScriptObject(callback)};
    AppendRecord(kRCRequestTextureAsyncReadback, &args, sizeof(args));
}
