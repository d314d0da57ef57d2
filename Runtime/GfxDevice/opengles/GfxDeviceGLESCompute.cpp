// The OpenGL ES device's compute programs: creation from GLSL source, reflection into the kernel
// description, constant buffers from the pool under ids of the device's counter, loose uniforms, resource
// binding and the dispatches. Barriers are those of GfxDeviceGLESBarriers.cpp: a dispatch issues only what
// its reads need.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

namespace
{
// The mask a dispatch may issue: uniforms, texture fetches, images, transform feedback, counters, storage.
constexpr uint32_t kBarrierMaskBeforeDispatch = 0x382C;
// The kind handed to RequireBarrier together with a texture's imageWriteStamp. The device's
// SetTextures passes the same 3 as a literal, so the two have to change together.
constexpr int kBarrierTextureFetchKind = 3;

// What the opaque compute program handle points to. CreateComputeProgram allocates it, the other
// compute calls cast the handle back to it without a check, and DestroyComputeProgram frees it
// along with the GL program.
struct ComputeProgramGLES
{
    uint32_t program;
};

// Asked before programs and constant buffers are made. On a device without compute both creations
// hand out null, which the matching destroy calls skip.
bool HasCompute()
{
    return (GetGraphicsCaps().shaderCaps & kShaderRequireCompute) != 0;
}

// Loose uniforms: 0 float, 1 int, 2 unsigned.
int32_t LooseUniformType(int32_t valueType)
{
    // Bools share the int setters, which GL accepts for bool uniforms. Whatever is not int, bool
    // or unsigned falls to 0 and is uploaded as float. The result picks the branch in
    // SetComputeUniform.
    return valueType == kShaderParamUInt ? 2 : (valueType == kShaderParamInt || valueType == kShaderParamBool) ? 1 : 0;
}

// The sampler the kernel names for a texture's sampler slot, as a sampler key; -1 (no sampler object, the
// texture's own sampling) when it names none.
int32_t ComputeSamplerKey(const ComputeKernelBindings& bindings, int32_t texture)
{
    const int32_t slot = bindings.samplerBindPoints[texture];
    // A negative slot means the kernel names no sampler for this texture, so the list need not be
    // searched.
    if (slot < 0)
        return -1;
    // Bounded by the stated count and by the array's capacity, so a larger count cannot read past
    // the array. The first entry with the slot wins. Its sampler value is capped at 0x7FFFFFFF to
    // keep the signed key from turning negative: 0xFFFFFFFF would otherwise read as -1, the key
    // for no sampler.
    for (int32_t i = 0; i < bindings.builtinSamplerCount && i < kMaxComputeSamplers; ++i)
        if (bindings.builtinSamplers[i].bindPoint == slot)
            return int32_t(std::min<uint32_t>(bindings.builtinSamplers[i].sampler, 0x7FFFFFFFu));
    return -1;
}

// Callers pass -1 as sampler and dimension for resources that have neither. The resourceWords are
// not set here: the storage buffer path fills them in afterwards.
ComputeShaderResource MakeResource(int32_t name, int32_t bindPoint, int32_t sampler, int32_t dimension)
{
    ComputeShaderResource resource;
    resource.name = name;
    resource.bindPoint = bindPoint;
    resource.samplerBindPoint = sampler;
    resource.texDimension = dimension;
    return resource;
}
} // namespace

// Compiles and links one compute shader and returns a handle the caller owns until
// DestroyComputeProgram. Null comes back for missing compute support, empty input, or a failed
// compile or link, and the other calls that take the handle ignore null.
void* GfxDeviceGLES::CreateComputeProgram(const uint8_t* data, size_t size)
{
    if (!HasCompute() || data == nullptr || size == 0)
        return nullptr;
    // The input is a byte range with a length and need not end in a zero. The copy adds the
    // terminator that c_str() passes on to CreateShader.
    const std::string source(reinterpret_cast<const char*>(data), size);
    uint32_t shader = m_Api.CreateShader(kShaderStageCompute, source.c_str());
    if (!m_Api.CheckShader(shader))
        return nullptr;
    uint32_t program = m_Api.CreateComputeProgram(shader);
    // The shader object is needed only to build the program. GL keeps a shader that is still
    // attached alive until the program lets go of it, so deleting it before the link check is
    // allowed.
    m_Api.DeleteShader(shader);
    if (!m_Api.CheckProgram(program))
    {
        ErrorString("ERROR: Unable to link compute shader!");
        // A program that failed to link is still a GL object and has to be deleted here, because
        // the caller gets no handle to delete it with.
        m_Api.DeleteProgram(program);
        return nullptr;
    }
    // Allocated under kMemGfxDevice. DestroyComputeProgram must free it under the same label.
    return ZORVA_NEW(ComputeProgramGLES, kMemGfxDevice)(ComputeProgramGLES{program});
}

// Takes the handle by reference and nulls it, so a second call with the same variable does
// nothing. Copies of the handle kept elsewhere are left dangling.
void GfxDeviceGLES::DestroyComputeProgram(void*& handle)
{
    if (handle == nullptr)
        return;
    ComputeProgramGLES* program = static_cast<ComputeProgramGLES*>(handle);
    m_Api.DeleteProgram(program->program);
    ZORVA_DELETE(program, kMemGfxDevice);
    handle = nullptr;
}

// Reflects the linked program into the kernel description. With resolved false the resource lists
// are built from the program alone; with resolved true they already hold named entries, and only
// their bindings are brought in line with the program. The constant buffer and uniform lists are
// optional and may be null.
void GfxDeviceGLES::ResolveComputeProgramResources(void* handle, void* kernelDescription, void* constantBufferList,
                                                   void* uniformList, bool resolved)
{
    if (handle == nullptr || kernelDescription == nullptr)
        return;
    ComputeShaderKernel& kernel = *static_cast<ComputeShaderKernel*>(kernelDescription);
    dynamic_array<ComputeShaderCB>* constantBuffers = static_cast<dynamic_array<ComputeShaderCB>*>(constantBufferList);
    dynamic_array<ComputeLooseUniform>* uniforms = static_cast<dynamic_array<ComputeLooseUniform>*>(uniformList);
    if (!resolved)
    {
        kernel.inBuffers.clear();
        kernel.textures.clear();
        kernel.outBuffers.clear();
    }
    // Rebuilt from reflection in both modes, unlike the texture and buffer lists, which are
    // cleared only when unresolved.
    kernel.cbs.clear();

    const uint32_t program = static_cast<ComputeProgramGLES*>(handle)->program;
    m_State.SetProgram(program, false, 0, 0);
    GpuProgramParameters parameters;
    BuildProgramParameters(m_Api, program, parameters, nullptr, nullptr);
    // Zeroed first because GL leaves the output untouched when a query fails. Such a program
    // reports a group size of 0, not stack garbage.
    GLint groupSize[3] = {0, 0, 0};
    m_Api.gl.glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, groupSize);
    for (int i = 0; i < 3; ++i)
        kernel.threadGroupSize[i] = uint32_t(std::max(groupSize[i], 0));
    // GL reports a work group size in x, y and z whatever the source spelled out, so the count is
    // fixed.
    kernel.threadGroupSizeCount = 3;

    // Entries are appended and the list is not cleared here, so passing the same list twice gives
    // each uniform twice. The stored location belongs to this program and means nothing for
    // another.
    if (uniforms != nullptr)
        for (const ValueParameter& value : parameters.GetValues())
        {
            // Vectors are one column of `columnCount` rows to the uniform setters.
            const bool matrix = value.IsMatrix();
            // A vector with columnCount 3 and 5 elements is stored as 5 elements of 3 rows and 1
            // column, for which SetComputeUniform expects 15 words. A matrix keeps its own rows
            // and columns.
            uniforms->push_back(ComputeLooseUniform{value.name, LooseUniformType(value.type), value.index,
                                                    value.ElementCount(),
                                                    matrix ? int32_t(value.rowCount) : int32_t(value.columnCount),
                                                    matrix ? int32_t(value.columnCount) : 1});
        }

    for (const ConstantBuffer& block : parameters.GetConstantBuffers())
    {
        // A block named -1 is an unused place in the reflected list and has nothing to describe.
        if (block.name == -1)
            continue;
        if (constantBuffers != nullptr)
        {
            // The list may already hold a block of this name. It is then reused and keeps its
            // recorded byteSize, so kernels that share a list also share one description for each
            // block name.
            ComputeShaderCB* entry = nullptr;
            for (ComputeShaderCB& cb : *constantBuffers)
                if (cb.name == block.name)
                    entry = &cb;
            if (entry == nullptr)
            {
                // The pointer is taken from the append itself, since growing the array may move
                // its elements. It is not kept beyond this block.
                entry = &constantBuffers->emplace_back();
                entry->name = block.name;
                entry->byteSize = block.size;
            }
            // Only an entry without parameters is filled. One that came with just a name and size
            // gets its layout here, and one described before does not get its parameters twice.
            if (entry->params.empty())
                for (const ValueParameter& value : block.values)
                {
                    ComputeShaderParam& param = entry->params.emplace_back();
                    param.name = value.name;
                    param.type = value.type;
                    param.offset = value.index;
                    param.arraySize = value.arraySize;
                    param.rowCount = value.rowCount;
                    param.colCount = value.columnCount;
                }
        }
        kernel.cbs.push_back(MakeResource(block.name, block.bindIndex, -1, -1));
    }

    for (const TextureParameter& texture : parameters.GetTextures())
    {
        if (!resolved)
        {
            // When unresolved, the texture's index is recorded as its sampler slot too. The
            // resolved pass below writes the reflected samplerIndex there.
            kernel.textures.push_back(MakeResource(texture.name, texture.index, texture.index, texture.dimension));
            continue;
        }
        bool found = false;
        for (ComputeShaderResource& entry : kernel.textures)
            if (entry.name == texture.name)
            {
                entry.bindPoint = texture.index;
                entry.samplerBindPoint = texture.samplerIndex;
                found = true;
            }
        // A name missing from the textures may be listed among the outputs, in which case the
        // binding goes there. A name found in neither list is ignored.
        if (!found)
            for (ComputeShaderResource& entry : kernel.outBuffers)
                if (entry.name == texture.name)
                    entry.bindPoint = texture.index;
    }

    const dynamic_array<BufferParameter>& buffers = parameters.GetBuffers();
    if (resolved)
    {
        // Kept entries take their reflected binding; entries the program no longer has go.
        for (size_t i = kernel.inBuffers.size(); i-- > 0;)
        {
            ComputeShaderResource& entry = kernel.inBuffers[i];
            const BufferParameter* match = nullptr;
            for (const BufferParameter& buffer : buffers)
                if (buffer.name == entry.name)
                    match = &buffer;
            if (match == nullptr)
            {
                // The walk runs from the end, so the erase shifts only entries already handled.
                // Going forward, the entry that slides into place i would be skipped.
                kernel.inBuffers.erase(kernel.inBuffers.begin() + i);
                continue;
            }
            entry.bindPoint = match->index;
            // The counter's index and offset travel with the buffer as two words.
            // BindProgramBuffer packs the same pair into one 64-bit value for the draw path.
            entry.resourceWords[0] = match->counterIndex;
            entry.resourceWords[1] = match->counterOffset;
        }
    }
    else
        for (const BufferParameter& buffer : buffers)
        {
            // Bindings below the highest one that no block uses are holes in the reflected list.
            if (buffer.name == -1)
                continue;
            ComputeShaderResource resource = MakeResource(buffer.name, buffer.index, -1, -1);
            resource.resourceWords[0] = buffer.counterIndex;
            resource.resourceWords[1] = buffer.counterOffset;
            kernel.inBuffers.push_back(resource);
        }

    for (const UAVParameter& image : parameters.GetUAVs())
    {
        if (!resolved)
        {
            kernel.outBuffers.push_back(MakeResource(image.name, image.index, -1, -1));
            continue;
        }
        // Outputs the program does not report keep the binding they had, whereas unmatched input
        // buffers are erased above. This runs after the textures, so for a name reported as both,
        // the image's index stands.
        for (ComputeShaderResource& entry : kernel.outBuffers)
            if (entry.name == image.name)
                entry.bindPoint = image.index;
    }
}

// Hands out ids dressed as pointers. Each output slot is written, with null when the device has no
// compute.
void GfxDeviceGLES::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, void** outBuffers)
{
    const bool compute = HasCompute();
    for (int32_t i = 0; i < count; ++i)
    {
        outBuffers[i] = nullptr;
        if (!compute)
            continue;
        const uint32_t id = CreateAsyncFence();
        // The size is raised to at least 16 bytes, so a request for 0 still gets a real buffer.
        m_ComputeConstantBuffers[id] =
            GetBufferManagerGLES().AcquireBuffer(std::max<uint32_t>(sizes[i], 16), kDataBufferDynamicConstant, false);
        // This is a key into m_ComputeConstantBuffers and must not be dereferenced. Because of the
        // indirection, SetComputeResourceBindings can swap the buffer behind an id while the
        // caller's handle stays valid.
        outBuffers[i] = reinterpret_cast<void*>(uintptr_t(id));
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int32_t count, void** buffers)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t id = uint32_t(reinterpret_cast<uintptr_t>(buffers[i]));
        auto found = id != 0 ? m_ComputeConstantBuffers.find(id) : m_ComputeConstantBuffers.end();
        // Null and unknown handles are passed over and their slots are left as they were. Only a
        // handle that was released is nulled.
        if (found == m_ComputeConstantBuffers.end())
            continue;
        // The buffer goes back to the buffer manager it was acquired from. The map entry goes
        // after it, since the iterator is still needed for the release.
        GetBufferManagerGLES().ReleaseBuffer(found->second);
        m_ComputeConstantBuffers.erase(found);
        buffers[i] = nullptr;
    }
}

// Sets one loose uniform from an entry that ResolveComputeProgramResources made for the same
// program. The size is in bytes and is compared in 4-byte words. Too much data is cut with a
// warning; too little sets nothing.
void GfxDeviceGLES::SetComputeUniform(void* handle, const void* entry, uint32_t size, const void* data)
{
    if (handle == nullptr || entry == nullptr || data == nullptr)
        return;
    const uint32_t program = static_cast<ComputeProgramGLES*>(handle)->program;
    const ComputeLooseUniform& uniform = *static_cast<const ComputeLooseUniform*>(entry);
    const int32_t count = std::max(uniform.arrayCount, 1);
    // An array of two 4x4 matrices expects 2 * 4 * 4 = 32 words, which is 128 bytes.
    const int32_t expected = count * uniform.rowCount * uniform.colCount;
    // The division drops a partial word: 14 bytes count as 3 words.
    const int32_t given = int32_t(size / 4);
    if (given > expected)
        WarningStringMsg("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The "
                         "excess data is being discarded.",
                         int(given), int(expected));
    else if (given < expected)
    {
        ErrorStringMsg("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set "
                       "uniform.",
                       int(given), int(expected));
        // Going on would let the GL setter read past the end of the caller's data, because it
        // takes its length from count and not from size.
        return;
    }
    // The glProgramUniform calls name their program, so the uniform can be set without making that
    // program current.
    const GLESEntryPoints& gl = m_Api.gl;
    const GLint location = uniform.location;
    const int32_t rows = uniform.rowCount;
    const int32_t columns = uniform.colCount;
    if (uniform.type == 0 && columns == 1)
    {
        const GLfloat* values = static_cast<const GLfloat*>(data);
        switch (rows)
        {
        case 1:
            gl.glProgramUniform1fv(program, location, count, values);
            break;
        case 2:
            gl.glProgramUniform2fv(program, location, count, values);
            break;
        case 3:
            gl.glProgramUniform3fv(program, location, count, values);
            break;
        case 4:
            gl.glProgramUniform4fv(program, location, count, values);
            break;
        // Row counts outside 1 to 4 have no vector setter, and the call ends without setting
        // anything.
        default:
            break;
        }
    }
    else if (uniform.type == 0)
    {
        const GLfloat* values = static_cast<const GLfloat*>(data);
        typedef void (*MatrixSetter)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
        // By columns (2 to 4), then rows (2 to 4).
        const MatrixSetter setters[3][3] = {
            {gl.glProgramUniformMatrix2fv, gl.glProgramUniformMatrix2x3fv, gl.glProgramUniformMatrix2x4fv},
            {gl.glProgramUniformMatrix3x2fv, gl.glProgramUniformMatrix3fv, gl.glProgramUniformMatrix3x4fv},
            {gl.glProgramUniformMatrix4x2fv, gl.glProgramUniformMatrix4x3fv, gl.glProgramUniformMatrix4fv},
        };
        // GL names matrices columns by rows: 3 columns and 2 rows pick setters[1][0], the 3x2
        // setter. The range test comes first to keep the indices inside the table, and a null
        // entry is skipped. GL_FALSE means the data is already in column order.
        if (columns >= 2 && columns <= 4 && rows >= 2 && rows <= 4 && setters[columns - 2][rows - 2] != nullptr)
            setters[columns - 2][rows - 2](program, location, count, GL_FALSE, values);
    }
    else if (uniform.type == 1)
    {
        // GLSL has no integer matrices, so the row count alone picks the setter here and in the
        // unsigned branch.
        const GLint* values = static_cast<const GLint*>(data);
        switch (rows)
        {
        case 1:
            gl.glProgramUniform1iv(program, location, count, values);
            break;
        case 2:
            gl.glProgramUniform2iv(program, location, count, values);
            break;
        case 3:
            gl.glProgramUniform3iv(program, location, count, values);
            break;
        case 4:
            gl.glProgramUniform4iv(program, location, count, values);
            break;
        default:
            break;
        }
    }
    else
    {
        const GLuint* values = static_cast<const GLuint*>(data);
        switch (rows)
        {
        case 1:
            gl.glProgramUniform1uiv(program, location, count, values);
            break;
        case 2:
            gl.glProgramUniform2uiv(program, location, count, values);
            break;
        case 3:
            gl.glProgramUniform3uiv(program, location, count, values);
            break;
        case 4:
            gl.glProgramUniform4uiv(program, location, count, values);
            break;
        default:
            break;
        }
    }
}

// The constant buffers of a dispatch: each handle with (bind point, size, offset in the data block). A bind
// point with bit 31 names an outside buffer, which these devices do not bind for compute.
void GfxDeviceGLES::SetComputeResourceBindings(int32_t count, const GfxComputeResourceBinding* bindings,
                                               int32_t dirtyMask, uint32_t dataSize, const void* data)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t bindPoint = bindings[i].values[0];
        const uint32_t id = uint32_t(reinterpret_cast<uintptr_t>(bindings[i].handle));
        auto found = m_ComputeConstantBuffers.find(id);
        if (bindPoint < 0 || found == m_ComputeConstantBuffers.end())
            continue;
        // Negative sizes and offsets become 0. A size of 0 fails the upload test below, but the
        // buffer is still bound.
        const uint32_t size = uint32_t(std::max(bindings[i].values[1], 0));
        const uint32_t offset = uint32_t(std::max(bindings[i].values[2], 0));
        // The mask has 32 bits, so the index is tested before the shift, and bindings from 32 on
        // are bound without an upload. The range must end inside the data block: offset 48 with
        // size 32 needs a dataSize of at least 80.
        if (i < 32 && (uint32_t(dirtyMask) & (1u << i)) != 0 && data != nullptr && size != 0 &&
            uint64_t(offset) + size <= dataSize)
        {
            // A buffer the GPU may still read is replaced by a fresh one.
            if (found->second->IsInUseByGPU() || found->second->GetSize() < size)
            {
                GetBufferManagerGLES().ReleaseBuffer(found->second);
                // The map entry itself is overwritten, so the caller's id now leads to the new
                // buffer.
                found->second = GetBufferManagerGLES().AcquireBuffer(size, kDataBufferDynamicConstant, false);
            }
            found->second->Upload(0, size, static_cast<const uint8_t*>(data) + offset);
        }
        // Marked even when nothing was uploaded: the coming dispatch reads the buffer, and
        // IsInUseByGPU must report that before the next upload.
        found->second->MarkUsed();
        if (bindPoint < ApiGLES::kMaxUniformBuffers)
            m_Api.BindUniformBuffer(bindPoint, found->second->GetName());
    }
}

// Binds what a kernel reads and writes, and records the barriers those reads need.
// DispatchComputeProgram issues them, so this has to run before the dispatch.
void GfxDeviceGLES::UpdateComputeResources(const void* resources)
{
    if (resources == nullptr)
        return;
    const ComputeKernelBindings& b = *static_cast<const ComputeKernelBindings*>(resources);
    for (int32_t i = 0; i < b.textureCount && i < kMaxComputeTextures; ++i)
    {
        // Texture id 0 and a negative bind point both mark an empty slot.
        if (b.textureIDs[i] == 0 || b.textureBindPoints[i] < 0)
            continue;
        const GLESTexture* texture = m_Textures.Get(b.textureIDs[i]);
        if (texture == nullptr || texture->texture == 0)
            continue;
        // The stamp tells when a shader last wrote the texture as an image, so the barrier is
        // asked for on account of that write and not blindly for each texture.
        RequireBarrier(kBarrierTextureFetchKind, texture->imageWriteStamp);
        m_State.SetTexture(b.textureBindPoints[i], texture->texture, texture->target, ComputeSamplerKey(b, i));
    }
    // Storage buffers may be written by the kernel whatever list they came from: their stamp moves too.
    for (int32_t i = 0; i < b.bufferCount && i < kMaxComputeBuffers; ++i)
        BindComputeBuffer(FindComputeBuffer(b.buffers[i]), b.bufferBindPoints[i], b.bufferWords[i], true, true);
    for (int32_t i = 0; i < b.randomWriteCount && i < kMaxComputeRandomWrites; ++i)
    {
        // One list carries both kinds of output, and a flag in the bind point tells them apart.
        // Masking with 0x7FFFFFFF clears bit 31, so 0x80000002 means a texture on image unit 2.
        if ((b.randomWriteBindPoints[i] & kComputeBindTextureBit) != 0)
            BindTextureAsImage(b.randomWriteTextures[i], int32_t(b.randomWriteBindPoints[i] & 0x7FFFFFFF),
                               b.randomWriteMips[i]);
        else
            BindComputeBuffer(FindComputeBuffer(b.randomWriteBuffers[i]), int32_t(b.randomWriteBindPoints[i]),
                              b.randomWriteWords[i], false, true);
    }
}

void GfxDeviceGLES::SetComputeProgram(void* handle)
{
    if (handle != nullptr)
        m_State.SetProgram(static_cast<ComputeProgramGLES*>(handle)->program, false, 0, 0);
}

void GfxDeviceGLES::DispatchComputeProgram(void* handle, uint32_t x, uint32_t y, uint32_t z)
{
    if (handle == nullptr)
        return;
    SetComputeProgram(handle);
    // Limits which of the pending barriers may go out to those a kernel's reads can need. The
    // barriers must be issued before the dispatch, because GL orders earlier writes only against
    // commands that follow the barrier.
    m_Barriers.mask = kBarrierMaskBeforeDispatch;
    IssuePendingBarriers();
    m_Api.DispatchCompute(x, y, z);
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(void* handle, GfxBuffer* arguments, uint32_t offset)
{
    BufferGLES* buffer = static_cast<BufferGLES*>(arguments);
    // Only a buffer created with a compute binding is accepted as the source of arguments.
    // Otherwise nothing is dispatched, and no barriers are issued either.
    if (handle == nullptr || buffer == nullptr || buffer->GetComputeBinding() == nullptr)
        return;
    SetComputeProgram(handle);
    m_Barriers.mask = kBarrierMaskBeforeDispatch;
    IssuePendingBarriers();
    // GL reads three consecutive 32-bit group counts from the buffer, starting at this byte
    // offset.
    m_Api.DispatchComputeIndirect(buffer->EnsureStorage()->GetName(), offset);
}

// Looks up a buffer by the id CreateBuffer registered it under. Id 0 and ids that DeleteBuffer has
// removed give null. The buffer still belongs to whoever created it.
BufferGLES* GfxDeviceGLES::FindComputeBuffer(uint32_t id) const
{
    auto found = id != 0 ? m_ComputeBuffers.find(id) : m_ComputeBuffers.end();
    return found != m_ComputeBuffers.end() ? found->second : nullptr;
}
