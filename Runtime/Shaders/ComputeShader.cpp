/*
 * Picks the variant that fits the running device, builds a device program and slot tables for each
 * of its kernels, and dispatches them. AwakeFromLoad builds this state; SetValue, SetTexture and
 * SetBuffer write into it; Dispatch and DispatchIndirect go through PrepareKernel, which fills
 * names not set explicitly from a property sheet, validates the kernel and hands the tables to the
 * device. Constant buffer values share one block of bytes, with a dirty bit per buffer. A kernel
 * index is a position in the active variant's kernel list, and m_KernelCount above zero implies
 * that m_ActiveVariant is valid.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{
const char* const kComputeShaderSource = "./Runtime/Shaders/ComputeShader";

// Renderers in this group have their variants matched by level as well as by renderer code, and
// CreateGPUData drops their stored constant buffer list. Adding a code here changes both.
bool IsComputeGLESRenderer(int32_t renderer)
{
    return renderer == 8 || renderer == 11 || renderer == 17;
}

const char* ComputePropertyName(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}

// Names are stored as text and held as property ids; -1 is stored as the empty text.
template <class TransferFunction> void TransferPropertyName(TransferFunction& transfer, int32_t& id, const char* field)
{
    // The text starts out as the current name, so a read that leaves it untouched maps back to the
    // same id. When writing, the id is not changed.
    core::string text;
    if (id != -1)
        text.assign(ComputePropertyName(id));
    transfer.Transfer(text, field);
    if (transfer.IsReading())
        id = text.empty() ? -1 : GetPropertyID(text.c_str());
}

// The first word becomes the low half and the second the high half: {1, 2} packs to
// 0x0000000200000001. Each word goes through uint32_t first, because a negative low word would
// otherwise be sign-extended over the high half. {-1, -1} packs to -1, the value ClearKernelTables
// gives an empty slot.
int64_t PackResourceWords(const int32_t words[2])
{
    return int64_t((uint64_t(uint32_t(words[1])) << 32) | uint32_t(words[0]));
}

// Gives every slot its empty value. For textures and buffers an id of 0 is what ValidateKernel
// later reports as not set, and a constant buffer bind point of -1 means that the kernel does not
// use that buffer. The slot counts, the program and the loose uniforms are left alone.
void ClearKernelTables(ComputeKernelRecord& record)
{
    std::fill(std::begin(record.constantBufferBindPoints), std::end(record.constantBufferBindPoints), -1);
    ComputeKernelBindings& b = record.bindings;
    std::fill(std::begin(b.textureBindPoints), std::end(b.textureBindPoints), -1);
    std::fill(std::begin(b.samplerBindPoints), std::end(b.samplerBindPoints), -1);
    std::fill(std::begin(b.textureIDs), std::end(b.textureIDs), 0u);
    std::fill(std::begin(b.textureDimensions), std::end(b.textureDimensions), 2);
    std::fill(std::begin(b.builtinSamplers), std::end(b.builtinSamplers), ComputeShaderBuiltinSampler());
    std::fill(std::begin(b.bufferBindPoints), std::end(b.bufferBindPoints), -1);
    std::fill(std::begin(b.bufferWords), std::end(b.bufferWords), int64_t(-1));
    std::fill(std::begin(b.buffers), std::end(b.buffers), 0u);
    std::fill(std::begin(b.randomWriteBindPoints), std::end(b.randomWriteBindPoints), 0xFFFFFFFFu);
    std::fill(std::begin(b.randomWriteWords), std::end(b.randomWriteWords), int64_t(-1));
    std::fill(std::begin(b.randomWriteBuffers), std::end(b.randomWriteBuffers), 0u);
    std::fill(std::begin(b.randomWriteTextures), std::end(b.randomWriteTextures), 0u);
    std::fill(std::begin(b.randomWriteDimensions), std::end(b.randomWriteDimensions), 2);
    std::fill(std::begin(b.randomWriteMips), std::end(b.randomWriteMips), uint8_t(0));
}
} // namespace

// ---- Stored records

template <class TransferFunction> void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored order, here and in the records below, so moving one
    // changes the format.
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

template <class TransferFunction> void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
    transfer.Align();
}

template <class TransferFunction> void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    // The resource words are not part of the stored form, although CreateGPUData copies them into
    // the kernel's tables.
    TransferPropertyName(transfer, name, "name");
    TransferPropertyName(transfer, generatedName, "generatedName");
    transfer.Transfer(bindPoint, "bindPoint");
    transfer.Transfer(samplerBindPoint, "samplerBindPoint");
    transfer.Transfer(texDimension, "texDimension");
}

template <class TransferFunction> void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template <class TransferFunction> void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(cbs, "cbs");
    transfer.Align();
    transfer.Transfer(textures, "textures");
    transfer.Align();
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Align();
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Align();
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Align();
    transfer.Transfer(code, "code");
    transfer.Align();
    // Stored as a count and that many sizes; three are kept and any further ones are read past.
    dynamic_array<uint32_t> sizes(kMemTempAlloc);
    // Writing puts out all three sizes whatever threadGroupSizeCount says. Reading takes the count
    // from the data and zeroes the rest: stored sizes 8, 8 come back as 8, 8, 0 with a count of 2.
    sizes.assign(threadGroupSize, threadGroupSize + 3);
    transfer.TransferWithTypeString(sizes, "threadGroupSize", "staticvector");
    if (transfer.IsReading())
    {
        threadGroupSizeCount = uint32_t(std::min<size_t>(sizes.size(), 3));
        for (uint32_t i = 0; i < 3; ++i)
            threadGroupSize[i] = i < threadGroupSizeCount ? sizes[i] : 0;
    }
}

template <class TransferFunction> void ComputeShaderVariant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetRenderer, "targetRenderer");
    transfer.Transfer(targetLevel, "targetLevel");
    transfer.Transfer(kernels, "kernels");
    transfer.Align();
    transfer.Transfer(constantBuffers, "constantBuffers");
    transfer.Align();
    // The flag travels as a whole byte and is compared with zero afterwards, so a stored byte
    // other than 0 or 1 still becomes a valid bool.
    uint8_t resolved = resourcesResolved ? 1 : 0;
    transfer.TransferWithTypeString(resolved, "resourcesResolved", "bool");
    transfer.Align();
    if (transfer.IsReading())
        resourcesResolved = resolved != 0;
}

// ---- The asset

ZORVA_IMPLEMENT_OBJECT(ComputeShader, 72, kTypeNoFlags)

ComputeKernelRecord::ComputeKernelRecord()
{
    ClearKernelTables(*this);
}

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

ComputeShader::~ComputeShader()
{
    FreeRuntimeTables();
}

template <class TransferFunction> void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // No object references below the name.
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        transfer.Transfer(m_Variants, "variants");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ComputeShader)

void ComputeShader::PrepareDestroy()
{
    // Device programs and buffers have to go here: the destructor calls only FreeRuntimeTables,
    // which forgets the handles without destroying what they refer to.
    ReleaseGPUData();
    Super::PrepareDestroy();
}

// The order matters. ReleaseGPUData needs the counts and handles that FreeRuntimeTables wipes, and
// CreateGPUData expects empty tables. A reload therefore loses the values, textures and buffers
// set earlier, and every declared name counts as unset again.
void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ReleaseGPUData();
    FreeRuntimeTables();
    CreateGPUData();
}

// Finds the variant for a renderer, or appends an empty one, so the result is always usable but
// may have no kernels. Appending can move m_Variants, which makes references from earlier calls
// invalid. With kActiveRenderer, the renderer comes from the device, and so does the level for the
// renderers matched by level; other renderers ignore the level and take the first variant with
// their code.
ComputeShaderVariant& ComputeShader::GetActiveVariant(int32_t renderer, int32_t level)
{
    const bool active = renderer == kActiveRenderer;
    if (active)
    {
        renderer = HasGfxDevice() ? int32_t(GetRealGfxDevice().GetRenderer()) : 4;
        if (IsComputeGLESRenderer(renderer))
            level = GetGraphicsCaps().gles.level;
    }
    if (IsComputeGLESRenderer(renderer))
    {
        int32_t best = -1;
        const bool lowFamily = level >= 1 && level <= 5;
        for (size_t i = 0; i < m_Variants.size(); ++i)
        {
            const ComputeShaderVariant& v = m_Variants[i];
            if (v.targetRenderer != renderer)
                continue;
            if (v.targetLevel == level)
                return m_Variants[i];
            // The fall-back stays inside the level's family: 1 to 5, or 6 to 13.
            const bool inFamily =
                lowFamily ? (v.targetLevel >= 1 && v.targetLevel <= 5) : (v.targetLevel >= 6 && v.targetLevel <= 13);
            // The fall-back applies only when the active device is asked for, and takes the
            // highest level below the device's. At level 4 with variants for 1 and 3, it picks 3.
            // At level 8 with only a variant for 5, nothing matches, because 5 belongs to the
            // other family, and an empty variant is appended. A request naming its renderer gets
            // an exact level or an empty variant.
            if (active && inFamily && v.targetLevel < level &&
                (best < 0 || v.targetLevel > m_Variants[size_t(best)].targetLevel))
                best = int32_t(i);
        }
        if (best >= 0)
            return m_Variants[size_t(best)];
    }
    else
    {
        for (ComputeShaderVariant& v : m_Variants)
            if (v.targetRenderer == renderer)
                return v;
    }
    ComputeShaderVariant& empty = m_Variants.emplace_back();
    empty.targetRenderer = renderer;
    empty.targetLevel = level;
    return empty;
}

// Returns the first kernel with the name, as the index that the Set and Dispatch calls take. A
// miss logs an error and gives -1, which those calls reject as out of range; HasKernel asks the
// same question without logging.
int32_t ComputeShader::FindKernel(int32_t name)
{
    const ComputeShaderVariant& variant = GetActiveVariant();
    for (size_t i = 0; i < variant.kernels.size(); ++i)
        if (variant.kernels[i].name == name)
            return int32_t(i);
    char message[512];
    std::snprintf(message, sizeof(message), "Kernel '%s' not found", ComputePropertyName(name));
    DebugStringToFile(message, kComputeShaderSource, __LINE__, kLogModeError, GetInstanceID());
    return -1;
}

bool ComputeShader::HasKernel(int32_t name)
{
    const ComputeShaderVariant& variant = GetActiveVariant();
    for (const ComputeShaderKernel& kernel : variant.kernels)
        if (kernel.name == name)
            return true;
    return false;
}

// ---- GPU data

void ComputeShader::CreateGPUData()
{
    // Kept by index: later look-ups may append empty variants and move the array.
    ComputeShaderVariant* found = &GetActiveVariant();
    // Set even without a device, where the function then returns with no kernels: SetValue runs
    // but finds no storage to write.
    m_ActiveVariant = int32_t(found - m_Variants.data());
    ComputeShaderVariant& variant = *found;
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // These devices keep such parameters as loose uniforms; their reflection fills the list again.
    if (IsComputeGLESRenderer(variant.targetRenderer))
        variant.constantBuffers.clear();

    m_KernelCount = int32_t(variant.kernels.size());
    m_Kernels.resize_initialized(size_t(m_KernelCount));
    m_UnsetResources.resize(size_t(m_KernelCount));
    const char* shaderName = GetName();

    for (int32_t k = 0; k < m_KernelCount; ++k)
    {
        ComputeShaderKernel& kernel = variant.kernels[size_t(k)];
        ComputeKernelRecord& record = m_Kernels[k];
        // A kernel whose program could not be created keeps its place in m_Kernels, so the indexes
        // from FindKernel still match. PrepareKernel turns it away when it is dispatched. The
        // counts further down are taken after the resolve call, because that call gets the kernel
        // and the constant buffer list by pointer and may fill them.
        record.program = device.CreateComputeProgram(kernel.code.data(), kernel.code.size());
        if (record.program != nullptr)
            device.ResolveComputeProgramResources(record.program, &kernel, &variant.constantBuffers,
                                                  &record.looseUniforms, variant.resourcesResolved);

        const char* kernelName = ComputePropertyName(kernel.name);
        // Reports a list that is too long and returns the count that fits, so 20 constant buffers
        // against a maximum of 16 log one error and give 16. The result never exceeds either the
        // kernel's list or the fixed table, which is why later loops can use one index for both.
        auto limit = [&](size_t count, int32_t maximum, const char* format)
        {
            if (count > size_t(maximum))
                DebugStringToFilePrintf(kComputeShaderSource, __LINE__, kLogModeError, format, int(count), int(maximum),
                                        shaderName, kernelName);
            return int32_t(std::min(count, size_t(maximum)));
        };
        const int32_t cbCount =
            limit(kernel.cbs.size(), kMaxComputeConstantBuffers,
                  "There are more constant buffers (%d) than the maximum supported (%d) in ComputeShader '%s' kernel "
                  "'%s'.");
        ComputeKernelBindings& b = record.bindings;
        b.textureCount = limit(kernel.textures.size(), kMaxComputeTextures,
                               "There are more textures (%d) than the maximum supported (%d) in ComputeShader '%s' "
                               "kernel '%s'.");
        b.builtinSamplerCount = limit(kernel.builtinSamplers.size(), kMaxComputeSamplers,
                                      "There are more texture samplers (%d) than the maximum supported (%d) in "
                                      "ComputeShader '%s' kernel '%s'.");
        b.bufferCount = limit(kernel.inBuffers.size(), kMaxComputeBuffers,
                              "There are more buffers (%d) than the maximum supported (%d) in ComputeShader '%s' "
                              "kernel '%s'.");
        b.randomWriteCount = limit(kernel.outBuffers.size(), kMaxComputeRandomWrites,
                                   "There are more uavs (%d) than the maximum supported (%d) in ComputeShader '%s' "
                                   "kernel '%s'.");

        for (int32_t i = 0; i < cbCount; ++i)
        {
            const ComputeShaderResource& cb = kernel.cbs[size_t(i)];
            for (size_t j = 0; j < variant.constantBuffers.size() && j < size_t(kMaxComputeConstantBuffers); ++j)
                if (variant.constantBuffers[j].name == cb.name)
                {
                    // The slot is the buffer's position in the variant's list, not in the
                    // kernel's, so that it lines up with the sizes, offsets, handles and dirty
                    // bits, which are shared by all kernels. Buffers this kernel does not use keep
                    // -1.
                    record.constantBufferBindPoints[j] = cb.bindPoint;
                    break;
                }
        }
        // Every declared resource starts in this map, and an explicit SetTexture or SetBuffer
        // takes it out. What remains is looked up in the property sheet at each dispatch, using
        // the kind stored here.
        UnsetResourceMap& unset = m_UnsetResources[size_t(k)];
        for (int32_t i = 0; i < b.textureCount; ++i)
        {
            const ComputeShaderResource& t = kernel.textures[size_t(i)];
            b.textureBindPoints[i] = t.bindPoint;
            b.samplerBindPoints[i] = t.samplerBindPoint;
            unset.emplace(t.name, kShaderPropTexture);
        }
        for (int32_t i = 0; i < b.builtinSamplerCount; ++i)
            b.builtinSamplers[i] = kernel.builtinSamplers[size_t(i)];
        for (int32_t i = 0; i < b.bufferCount; ++i)
        {
            const ComputeShaderResource& r = kernel.inBuffers[size_t(i)];
            b.bufferBindPoints[i] = r.bindPoint;
            b.bufferWords[i] = PackResourceWords(r.resourceWords);
            unset.emplace(r.name, kShaderPropBuffer);
        }
        for (int32_t i = 0; i < b.randomWriteCount; ++i)
        {
            const ComputeShaderResource& r = kernel.outBuffers[size_t(i)];
            // The texture bit starts clear, so an output slot counts as a buffer until SetTexture
            // binds a texture to it.
            b.randomWriteBindPoints[i] = uint32_t(r.bindPoint) & ~kComputeBindTextureBit;
            b.randomWriteWords[i] = PackResourceWords(r.resourceWords);
            unset.emplace(r.name, kShaderPropBuffer);
        }
    }

    // The tables hold 16 buffers: a variant listing more lays out the first 16.
    if (variant.constantBuffers.size() > size_t(kMaxComputeConstantBuffers))
        DebugStringToFilePrintf(kComputeShaderSource, __LINE__, kLogModeError,
                                "There are more constant buffers (%d) than the maximum supported (%d) in ComputeShader "
                                "'%s' kernel '%s'.",
                                int(variant.constantBuffers.size()), int(kMaxComputeConstantBuffers), shaderName,
                                "(all kernels)");
    m_ConstantBufferCount = int32_t(std::min(variant.constantBuffers.size(), size_t(kMaxComputeConstantBuffers)));
    // The buffers lie back to back in one block. Sizes 64, 16 and 32 give offsets 0, 64 and 80 and
    // a total of 112. A negative stored size counts as 0. Every buffer starts dirty, so its zeros
    // are marked for upload even if no value is ever set.
    uint32_t total = 0;
    for (int32_t i = 0; i < m_ConstantBufferCount; ++i)
    {
        const uint32_t size = uint32_t(std::max(variant.constantBuffers[size_t(i)].byteSize, 0));
        m_ConstantBufferSizes[i] = size;
        m_ConstantBufferOffsets[i] = total;
        total += size;
        m_DirtyMask |= 1u << i;
    }
    // Emptied first so that the resize fills the whole block with zeros, not just the part that
    // grew.
    m_ConstantBufferData.clear();
    m_ConstantBufferData.resize_initialized(total, 0);
    device.CreateComputeConstantBuffers(m_ConstantBufferCount, m_ConstantBufferSizes, m_ConstantBufferHandles);
    for (int32_t i = 0; i < m_ConstantBufferCount; ++i)
        for (const ComputeShaderParam& p : variant.constantBuffers[size_t(i)].params)
        {
            // Chooses which sheet type FillFromContext looks for: one column is a float (0), one
            // row with more columns a vector (1), anything else a matrix (2). A parameter of 1 row
            // and 4 columns is a vector, one of 4 by 4 a matrix. Parameters that are not arrays
            // count as one element.
            const int32_t kind = p.colCount == 1 ? 0 : p.rowCount == 1 ? 1 : 2;
            m_UnsetParameters.emplace(p.name, UnsetParameter{kind, std::max(p.arraySize, 1), i});
        }
}

// Destroys the device objects but leaves the counts and handles in place, so FreeRuntimeTables
// should follow before the tables are built or used again.
void ComputeShader::ReleaseGPUData()
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (int32_t k = 0; k < m_KernelCount; ++k)
    {
        device.DestroyComputeProgram(m_Kernels[k].program);
        m_Kernels[k].looseUniforms.clear_dealloc();
    }
    device.DestroyComputeConstantBuffers(m_ConstantBufferCount, m_ConstantBufferHandles);
}

// Resets the state kept in memory without touching the device. With m_KernelCount at 0 and
// m_ActiveVariant at -1, the resource and dispatch calls fail their range checks and SetValue
// returns early.
void ComputeShader::FreeRuntimeTables()
{
    m_Kernels.clear_dealloc();
    m_KernelCount = 0;
    m_ConstantBufferData.clear_dealloc();
    m_ConstantBufferCount = 0;
    m_DirtyMask = 0;
    std::fill(std::begin(m_ConstantBufferHandles), std::end(m_ConstantBufferHandles), nullptr);
    m_UnsetParameters.clear();
    m_UnsetResources.clear_dealloc();
    m_ActiveVariant = -1;
}

// ---- Parameters and resources

bool ComputeShader::SetValue(int32_t name, uint32_t size, const void* data, bool fromSheet)
{
    // An explicit value takes the name out of the unset map until the next AwakeFromLoad, so the
    // sheet no longer supplies it. Calls from the sheet must leave the map alone: FillFromContext
    // is iterating over it at that moment, and the name has to be looked up again at the next
    // dispatch.
    if (!fromSheet)
        m_UnsetParameters.erase(name);
    if (m_ActiveVariant < 0 || data == nullptr)
        return true;
    // The first buffer that declares the name takes the value and ends the search. Loose uniforms
    // are reached only when no constant buffer has the name, and then each kernel that lists it is
    // updated.
    const ComputeShaderVariant& variant = m_Variants[size_t(m_ActiveVariant)];
    for (int32_t i = 0; i < m_ConstantBufferCount; ++i)
        for (const ComputeShaderParam& p : variant.constantBuffers[size_t(i)].params)
        {
            if (p.name != name)
                continue;
            // Matrices take 16 bytes per column, a lone vector 4 bytes per column, and array
            // elements 16 bytes each. A 4 by 4 matrix is 4 * 16 * 1 = 64 bytes, a single
            // three-column vector 12, and an array of 5 floats 80.
            const int32_t elements = p.arraySize > 0 ? p.arraySize : 1;
            uint32_t paramSize = p.rowCount >= 2    ? uint32_t(p.colCount * 16 * elements)
                                 : p.arraySize <= 0 ? uint32_t(p.colCount * 4)
                                                    : uint32_t(p.arraySize * 16);
            // Stored offsets and sizes are not trusted: the write stays inside its buffer.
            const uint32_t bufferSize = m_ConstantBufferSizes[i];
            if (p.offset < 0 || uint32_t(p.offset) >= bufferSize)
                return true;
            // A 64-byte matrix at offset 240 of a 256-byte buffer is cut to 16 bytes. The caller's
            // size limits the write as well, so a short source is never read past its end.
            paramSize = std::min(paramSize, bufferSize - uint32_t(p.offset));
            const uint32_t n = std::min(size, paramSize);
            uint8_t* destination = m_ConstantBufferData.data() + m_ConstantBufferOffsets[i] + p.offset;
            uint8_t converted[64];
            const uint8_t* source = static_cast<const uint8_t*>(data);
            if (fromSheet && n >= 4 && (p.type == 1 || p.type == 4 || p.type == 5))
            {
                // Sheets hold floats: the first element becomes an integer.
                const size_t copied = std::min<size_t>(n, sizeof(converted));
                std::memcpy(converted, source, copied);
                float value;
                std::memcpy(&value, source, 4);
                if (p.type == 5)
                {
                    // Negative values and NaN become 0, since converting them to an unsigned type
                    // is undefined in C++. A sheet value of 3.7 is stored as 3, and -2.5 as 0 here
                    // but as -2 in the signed branch.
                    const uint32_t u = value > 0.0f ? uint32_t(value) : 0u;
                    std::memcpy(converted, &u, 4);
                }
                else
                {
                    const int32_t s = int32_t(value);
                    std::memcpy(converted, &s, 4);
                }
                if (copied == n)
                    source = converted;
                else
                {
                    std::memcpy(destination, converted, 4);
                    m_DirtyMask |= 1u << i;
                }
            }
            // The comparison has to come before the copy. Writing the bytes already there leaves a
            // clean buffer clean, which avoids an upload; a buffer already dirty skips the
            // comparison.
            if ((m_DirtyMask & (1u << i)) != 0 || std::memcmp(destination, source, n) != 0)
                m_DirtyMask |= 1u << i;
            std::memcpy(destination, source, n);
            return true;
        }
    if (!HasGfxDevice())
        return true;
    GfxDevice& device = GetGfxDevice();
    for (int32_t k = 0; k < m_KernelCount; ++k)
        for (const ComputeLooseUniform& uniform : m_Kernels[k].looseUniforms)
            if (uniform.name == name && m_Kernels[k].program != nullptr)
                device.SetComputeUniform(m_Kernels[k].program, &uniform, size, data);
    return true;
}

bool ComputeShader::SetTexture(int32_t kernel, int32_t name, TextureID texture, int32_t dimension, int32_t mipLevel,
                               bool fromSheet, bool asRandomWriteNotAllowed)
{
    if (kernel < 0 || kernel >= m_KernelCount)
        return false;
    // Explicit bindings end the sheet look-up for this kernel only, since each kernel has its own
    // map.
    if (!fromSheet)
        m_UnsetResources[size_t(kernel)].erase(name);
    // A texture that is bound as none leaves the slots as they are. An id of 0 does go through and
    // clears the slot, after which ValidateKernel reports the property as not set.
    if (texture != 0)
        if (const Texture* object = Texture::FindTextureByID(texture); object != nullptr && object->IsBoundAsNone())
            return true;
    const ComputeShaderKernel& k = m_Variants[size_t(m_ActiveVariant)].kernels[size_t(kernel)];
    ComputeKernelBindings& b = m_Kernels[kernel].bindings;
    // Every input slot with the name is set, while the output loop below stops at its first match.
    // A name declared as both input and output is bound in both tables.
    for (int32_t i = 0; i < b.textureCount; ++i)
        if (k.textures[size_t(i)].name == name)
        {
            b.textureIDs[i] = texture;
            b.textureDimensions[i] = dimension;
        }
    for (int32_t i = 0; i < b.randomWriteCount; ++i)
    {
        if (k.outBuffers[size_t(i)].name != name)
            continue;
        if (asRandomWriteNotAllowed)
        {
            DebugStringToFilePrintf(kComputeShaderSource, __LINE__, kLogModeError,
                                    "Attempting to bind Texture ID %d as UAV, the texture wasn't created with the UAV "
                                    "usage flag set!",
                                    int(texture));
            return false;
        }
        b.randomWriteTextures[i] = texture;
        // This bit tells ValidateKernel whether to look at the slot's texture or its buffer. Both
        // ids may be filled at once; the last SetTexture or SetBuffer decides which one counts.
        b.randomWriteBindPoints[i] |= kComputeBindTextureBit;
        b.randomWriteDimensions[i] = dimension;
        // The mip is kept in one byte: -1 becomes 0 and 300 becomes 255.
        b.randomWriteMips[i] = uint8_t(std::clamp(mipLevel, 0, 255));
        break;
    }
    return true;
}

bool ComputeShader::SetBuffer(int32_t kernel, int32_t name, uint32_t buffer, bool fromSheet)
{
    if (kernel < 0 || kernel >= m_KernelCount)
    {
        DebugStringToFilePrintf(kComputeShaderSource, __LINE__, kLogModeError, "Kernel index (%i) out of range",
                                int(kernel));
        return false;
    }
    // As in SetTexture, the kernel range check above also guarantees a valid m_ActiveVariant for
    // the look-up below.
    if (!fromSheet)
        m_UnsetResources[size_t(kernel)].erase(name);
    const ComputeShaderKernel& k = m_Variants[size_t(m_ActiveVariant)].kernels[size_t(kernel)];
    ComputeKernelBindings& b = m_Kernels[kernel].bindings;
    for (int32_t i = 0; i < b.bufferCount; ++i)
        if (k.inBuffers[size_t(i)].name == name)
        {
            b.buffers[i] = buffer;
            break;
        }
    for (int32_t i = 0; i < b.randomWriteCount; ++i)
        if (k.outBuffers[size_t(i)].name == name)
        {
            b.randomWriteBuffers[i] = buffer;
            b.randomWriteBindPoints[i] &= ~kComputeBindTextureBit;
            break;
        }
    return true;
}

// ---- Dispatch

void ComputeShader::FillFromContext(int32_t kernel, ShaderPassContext& context, uint32_t replacedBuffers)
{
    const ShaderPropertySheet& sheet = context.m_Properties;
    const BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    dynamic_array<uint8_t> spread(kMemTempAlloc);
    for (const auto& [name, entry] : m_UnsetParameters)
    {
        // Values of a replaced buffer are skipped, because the kernel reads the outside buffer and
        // not the shader's own bytes.
        if ((replacedBuffers & (1u << entry.constantBuffer)) != 0)
            continue;
        const uint32_t tag = uint32_t(name) & FastPropertyName::kTagMask;
        const uint32_t builtinIndex = uint32_t(name) & ~FastPropertyName::kTagMask;
        // An id of -1 has all its bits set, so it is ruled out before its upper bits can be taken
        // for a tag. Built-in vectors and matrices come from the device's current values and not
        // from the sheet, and an index beyond the table is passed over.
        if (name != -1 && tag == FastPropertyName::kBuiltinVectorTag)
        {
            if (builtinIndex < uint32_t(kBuiltinVectorParamCount))
                SetValue(name, 16, builtins.vectors[builtinIndex], true);
            continue;
        }
        if (name != -1 && tag == FastPropertyName::kBuiltinMatrixTag)
        {
            if (builtinIndex < uint32_t(kBuiltinMatrixParamCount))
                SetValue(name, 64, &builtins.matrices[builtinIndex], true);
            continue;
        }
        if (name == -1 || tag != 0)
            continue;
        int32_t type = entry.kind == 0 ? kShaderPropFloat : entry.kind == 1 ? kShaderPropVector : kShaderPropMatrix;
        int32_t index = sheet.FindPropertyIndex(name, type);
        // A vector array may be stored in the sheet as a matrix. An array of 4 vectors finds one
        // matrix, so n is min(4, 1) = 1 and 64 bytes are passed, which fill all four vectors.
        // SetValue trims whatever the parameter cannot hold.
        if (index < 0 && entry.kind == 1)
        {
            type = kShaderPropMatrix;
            index = sheet.FindPropertyIndex(name, type);
        }
        if (index < 0)
            continue;
        const int32_t count = std::max(sheet.GetArraySize(index), 1);
        // Only elements present on both sides are copied. With 5 in the shader and 3 in the sheet,
        // the last two keep their earlier values.
        const int32_t n = std::min(entry.arraySize, count);
        const uint8_t* values = sheet.GetValueBytes() + sheet.GetValueOffset(index);
        if (type == kShaderPropVector)
            SetValue(name, uint32_t(n) * 16, values, true);
        else if (type == kShaderPropMatrix)
            SetValue(name, uint32_t(n) * 64, values, true);
        else if (entry.arraySize <= 1)
            SetValue(name, 4, values, true);
        else
        {
            // Float arrays sit one element per 16-byte slot.
            spread.clear();
            spread.resize_initialized(size_t(n) * 16, 0);
            // Three floats at source bytes 0, 4 and 8 land at 0, 16 and 32, with zeros between
            // them.
            for (int32_t i = 0; i < n; ++i)
                std::memcpy(spread.data() + size_t(i) * 16, values + size_t(i) * 4, 4);
            SetValue(name, uint32_t(n) * 16, spread.data(), true);
        }
    }
    // Passing true for fromSheet keeps SetBuffer and SetTexture from erasing entries of the map
    // this loop is walking. Names the sheet lacks keep whatever the slot held before.
    for (const auto& [name, kind] : m_UnsetResources[size_t(kernel)])
    {
        if (kind == kShaderPropBuffer)
        {
            const int32_t index = sheet.FindPropertyIndex(name, kShaderPropBuffer);
            if (index >= 0)
                SetBuffer(kernel, name, *sheet.ValueAt<uint32_t>(sheet.GetValueOffset(index)), true);
        }
        else
        {
            const int32_t index = sheet.FindPropertyIndex(name, kShaderPropTexture);
            if (index >= 0)
            {
                const ShaderTextureProperty* t = sheet.ValueAt<ShaderTextureProperty>(sheet.GetValueOffset(index));
                SetTexture(kernel, name, t->textureID, t->dimension, 0, true);
            }
        }
    }
}

// Does all the work before a dispatch and returns false if the kernel cannot run. Without a
// context it uses the global one. Dirty bits are not cleared here but after the dispatch, so
// changed values stay marked when a later step fails.
bool ComputeShader::PrepareKernel(int32_t kernel, ShaderPassContext* context)
{
    if ((GetGraphicsCaps().shaderCaps & kShaderRequireCompute) == 0 || !HasGfxDevice())
    {
        DebugStringToFilePrintf(kComputeShaderSource, __LINE__, kLogModeError,
                                "Platform does not support compute shaders");
        return false;
    }
    if (kernel < 0 || kernel >= m_KernelCount)
    {
        DebugStringToFilePrintf(kComputeShaderSource, __LINE__, kLogModeError, "Kernel index (%i) out of range",
                                int(kernel));
        return false;
    }
    ComputeKernelRecord& record = m_Kernels[kernel];
    if (record.program == nullptr)
    {
        DebugStringToFilePrintf(kComputeShaderSource, __LINE__, kLogModeError, "Kernel at index (%i) is invalid",
                                int(kernel));
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    device.SetComputeProgram(record.program);
    ShaderPassContext& passContext = context != nullptr ? *context : GetGlobalPassContext();

    // A constant buffer bound in the sheet replaces the shader's own storage.
    GfxComputeResourceBinding buffers[kMaxComputeConstantBuffers];
    // Bit i stands for constant buffer i, as in m_DirtyMask. FillFromContext uses it to skip the
    // parameters of replaced buffers.
    uint32_t replaced = 0;
    const ComputeShaderVariant& variant = m_Variants[size_t(m_ActiveVariant)];
    const ShaderPropertySheet& sheet = passContext.m_Properties;
    for (int32_t i = 0; i < m_ConstantBufferCount; ++i)
    {
        buffers[i].handle = m_ConstantBufferHandles[i];
        buffers[i].values[0] = record.constantBufferBindPoints[i];
        buffers[i].values[1] = int32_t(m_ConstantBufferSizes[i]);
        buffers[i].values[2] = int32_t(m_ConstantBufferOffsets[i]);
        const int32_t index =
            sheet.FindPropertyIndex(variant.constantBuffers[size_t(i)].name, kShaderPropConstantBuffer);
        if (index < 0)
            continue;
        const uint32_t* binding = sheet.ValueAt<uint32_t>(sheet.GetValueOffset(index));
        if (binding[0] == 0)
            continue;
        buffers[i].handle = reinterpret_cast<void*>(uintptr_t(binding[0]));
        buffers[i].values[0] = int32_t(uint32_t(record.constantBufferBindPoints[i]) | kComputeBindTextureBit);
        buffers[i].values[1] = int32_t(binding[2]);
        // An outside buffer: the third value is negative, its offset the first value's range start.
        buffers[i].values[2] = -1 - int32_t(binding[1] & 0x7FFFFFFF);
        replaced |= 1u << i;
        m_DirtyMask |= 1u << i;
    }
    // Has to run before the validation, so that resources found in the sheet count as set.
    FillFromContext(kernel, passContext, replaced);
    if (!ValidateKernel(kernel))
        return false;
    // The device gets the whole block of values; the offset in each binding says where that
    // buffer's bytes start.
    device.SetComputeResourceBindings(m_ConstantBufferCount, buffers, int32_t(m_DirtyMask),
                                      uint32_t(m_ConstantBufferData.size()), m_ConstantBufferData.data());
    device.UpdateComputeResources(&record.bindings);
    return true;
}

void ComputeShader::LogKernelProblem(int32_t kernel, const char* format, int32_t name, int32_t expected, int32_t got)
{
    char message[1024];
    // The formats take the shader name, property name and kernel, then optionally the expected and
    // actual dimension. The "not set" text uses just the first three, and printf-style functions
    // ignore surplus arguments.
    std::snprintf(message, sizeof(message), format, GetName(), ComputePropertyName(name), int(kernel), int(expected),
                  int(got));
    LogStringOnce(message, kLogModeError, GetInstanceID());
}

// Stops at the first problem, so a kernel with several unset resources reports them one at a time
// as they are fixed. A declared dimension of -1 accepts any texture.
bool ComputeShader::ValidateKernel(int32_t kernel)
{
    if (kernel < 0 || kernel >= m_KernelCount)
        return false;
    const ComputeShaderKernel& k = m_Variants[size_t(m_ActiveVariant)].kernels[size_t(kernel)];
    const ComputeKernelBindings& b = m_Kernels[kernel].bindings;
    const char* const notSet = "Compute shader (%s): Property (%s) at kernel index (%i) is not set";
    for (int32_t i = 0; i < b.textureCount; ++i)
    {
        const ComputeShaderResource& r = k.textures[size_t(i)];
        if (b.textureIDs[i] == 0)
        {
            LogKernelProblem(kernel, notSet, r.name);
            return false;
        }
        if (r.texDimension != -1 && b.textureDimensions[i] != r.texDimension)
        {
            LogKernelProblem(kernel,
                             "Compute shader (%s): Property (%s) at kernel index (%i) has mismatching texture "
                             "dimension (expected %d, got %d)",
                             r.name, r.texDimension, b.textureDimensions[i]);
            return false;
        }
    }
    for (int32_t i = 0; i < b.bufferCount; ++i)
        if (b.buffers[i] == 0)
        {
            LogKernelProblem(kernel, notSet, k.inBuffers[size_t(i)].name);
            return false;
        }
    for (int32_t i = 0; i < b.randomWriteCount; ++i)
    {
        const ComputeShaderResource& r = k.outBuffers[size_t(i)];
        // The texture bit picks the check. A slot bound as a buffer has no dimension to compare,
        // and one whose name contains "_counterBuf" may stay unset.
        if ((b.randomWriteBindPoints[i] & kComputeBindTextureBit) != 0)
        {
            if (b.randomWriteTextures[i] == 0)
            {
                LogKernelProblem(kernel, notSet, r.name);
                return false;
            }
            if (r.texDimension != -1 && b.randomWriteDimensions[i] != r.texDimension)
            {
                LogKernelProblem(kernel,
                                 "Compute shader (%s): Property (%s) at kernel index (%i) has mismatching output "
                                 "texture dimension (expected %d, got %d)",
                                 r.name, r.texDimension, b.randomWriteDimensions[i]);
                return false;
            }
        }
        else if (b.randomWriteBuffers[i] == 0 && std::strstr(ComputePropertyName(r.name), "_counterBuf") == nullptr)
        {
            LogKernelProblem(kernel, notSet, r.name);
            return false;
        }
    }
    return true;
}

// Clears only the buffers this kernel binds; the others stay dirty for the kernel that does use
// them. With bits 0, 1 and 2 set (mask 7) and a kernel binding buffers 0 and 2, the mask becomes
// 2.
void ComputeShader::ClearDirtyBitsOfKernel(int32_t kernel)
{
    for (int32_t i = 0; i < m_ConstantBufferCount; ++i)
        if (m_Kernels[kernel].constantBufferBindPoints[i] != -1)
            m_DirtyMask &= ~(1u << i);
}

bool ComputeShader::Dispatch(int32_t kernel, int32_t x, int32_t y, int32_t z, ShaderPassContext* context)
{
    if (!PrepareKernel(kernel, context))
        return false;
    // Checked after the preparation, so platform and kernel errors are reported first. The return
    // leaves the dirty bits set, and the next dispatch passes them again.
    if (x < 1 || y < 1 || z < 1)
    {
        DebugStringToFilePrintf(kComputeShaderSource, __LINE__, kLogModeError, "Thread group size must be above zero");
        return false;
    }
    GetGfxDevice().DispatchComputeProgram(m_Kernels[kernel].program, uint32_t(x), uint32_t(y), uint32_t(z));
    ClearDirtyBitsOfKernel(kernel);
    return true;
}

bool ComputeShader::DispatchIndirect(int32_t kernel, GfxBuffer* arguments, uint32_t offset, ShaderPassContext* context)
{
    if (!PrepareKernel(kernel, context))
        return false;
    // The group counts lie in the arguments buffer at the given offset, so there are none to
    // compare with 1 here as Dispatch does.
    GetGfxDevice().DispatchComputeProgramIndirect(m_Kernels[kernel].program, arguments, offset);
    ClearDirtyBitsOfKernel(kernel);
    return true;
}
