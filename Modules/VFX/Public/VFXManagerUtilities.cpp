// The manager's GPU utilities: the indirect-arguments fill, buffer copies, dead lists, zero fills and sorts on the
// module's kernels, and the index buffers shared by all particle outputs.
#include "Modules/VFX/Public/VFXManager.h"

#include "Modules/VFX/Public/VFXManagerProperties.h"
#include "Modules/VFX/Public/VFXProfileScope.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace
{
namespace vfxutilities
{
// Must match the thread count per group of the kernels dispatched with it. The group counts of
// copies, dead lists, zero fills, merge passes and the indirect-arguments fill are all derived
// from it.
constexpr uint32_t kGroupSize = 64;
// The group limit of one dispatch dimension. It is held as a signed 64-bit value so that the group
// arithmetic stays in 64 bits.
constexpr int64_t kMaxGroupsPerRow = 65535;
// Jobs this small are written from the CPU.
constexpr uint32_t kMaxCPUWords = 64;
// Temporary words up to this many live on the stack.
constexpr uint32_t kStackWords = 499;
// Elements one group of the single-pass sorts and of the pre-pass sorts in shared memory.
constexpr uint32_t kSortChunk = 4096;
// The most quads that 16-bit indices can address: 16384 quads of 4 vertices are 65536 vertices, so
// the last index is 65535.
constexpr uint32_t kQuadCount = 16384;
// The same limit for boxes of 8 vertices: 8192 * 8 = 65536.
constexpr uint32_t kHexahedronCount = 8192;
// Twelve triangles as corner numbers 0 to 7, relative to the box's first vertex.
constexpr uint16_t kHexahedronTriangles[36] = {0, 2, 3, 0, 3, 1, 1, 4, 0, 1, 5, 4, 2, 0, 4, 2, 4, 6,
                                               5, 6, 4, 5, 7, 6, 6, 3, 2, 6, 7, 3, 7, 1, 3, 7, 5, 1};

ProfilerMarker s_FillIndirectMarker(kProfilerCategoryRender, "VFX.FillIndirectRenderArgs");
ProfilerMarker s_CopyBufferMarker(kProfilerCategoryRender, "VFX.CopyBuffer");
ProfilerMarker s_DeadListMarker(kProfilerCategoryRender, "VFX.InitializeDeadListBuffer");
ProfilerMarker s_ZeroMarker(kProfilerCategoryRender, "VFX.ZeroInitializeBuffer");
ProfilerMarker s_SortMarker(kProfilerCategoryRender, "VFX.SortBuffer");

// Parallel to the Property enum: the entry at a position is the shader name of the enumerator with
// that value. A new property needs its name at the same position here, or every later one binds
// under the wrong name.
const char* const kPropertyNames[vfxproperties::kPropertyCount] = {
    "maxNb",          "offset",      "inputCpuBuffer", "inputGpuBuffer", "outputIndirectArgs", "outputAdditional",
    "dstStructBuffer", "dstBuffer",  "dstOffset",      "srcBuffer",      "srcOffset",          "size",
    "inputSequence",  "sortedSequence", "deadElementCount", "elementCount", "subArraySize",   "dispatchWidth"};
// Needs one -1 per property. An element left out of the list would start as 0, which
// SetKernelBuffer does not recognise as unset.
int32_t s_PropertyIDs[vfxproperties::kPropertyCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                        -1, -1, -1, -1, -1, -1, -1, -1, -1};
bool s_PropertiesInitialized = false;

void SetInt(ComputeShader& shader, vfxproperties::Property property, uint32_t value)
{
    shader.SetValue(vfxproperties::Get(property), sizeof(value), &value);
}

void SetBuffer(ComputeShader& shader, int32_t kernel, vfxproperties::Property property, const ComputeBuffer* buffer)
{
    vfxproperties::SetKernelBuffer(shader, kernel, vfxproperties::Get(property), buffer);
}

// count words made by fill(words, count), written to the buffer from offset 0.
template <class Fill> void UploadWords(ComputeBuffer& buffer, uint32_t count, Fill fill)
{
    // Neither this array nor the heap one is cleared, so fill has to write every one of the count
    // words before they are uploaded.
    uint32_t stackWords[kStackWords];
    dynamic_array<uint32_t> heapWords(kMemTempAlloc);
    uint32_t* words = stackWords;
    // Up to 499 words (1996 bytes) stay on the stack; 500 and more go to the temporary heap array,
    // which is freed on return.
    if (count > kStackWords)
    {
        heapWords.resize_uninitialized(count);
        words = heapWords.data();
    }
    fill(words, count);
    // The count is widened before the multiplication, so the byte size does not wrap at 32 bits
    // where size_t is 64 bits wide.
    buffer.SetData(words, size_t(count) * sizeof(uint32_t), 0);
}

// A kernel of one buffer over its first count words, in rows of 64-thread groups.
void DispatchOverWords(ComputeShader& shader, int32_t kernel, vfxproperties::Property property, ComputeBuffer& buffer,
                       uint32_t count)
{
    // For 100 words this gives 2 groups in one row, that is 128 threads. The exact count goes to
    // the kernel as well, because the last group can reach past it.
    const VFXDispatchSize groups = VFXManager::ComputeDispatchSize(count, kGroupSize);
    SetInt(shader, vfxproperties::kSize, count);
    SetInt(shader, vfxproperties::kDispatchWidth, uint32_t(groups.x));
    SetBuffer(shader, kernel, property, &buffer);
    // Comes last, since the dispatch uses the values and buffers bound so far. Whatever else a
    // kernel needs, such as the offsets and source of a copy, the caller must have set before this
    // function.
    shader.Dispatch(kernel, groups.x, groups.y, 1);
}

GfxBuffer* MakeIndexBuffer(const dynamic_array<uint16_t>& indices)
{
    // Without a device the result is null, and the getters keep it as null. Their next call then
    // builds the indices again and retries.
    if (!HasGfxDevice())
        return nullptr;
    GfxBufferDesc desc;
    // 196608 bytes for the quads (16384 * 6 * 2) and 589824 for the boxes (8192 * 36 * 2).
    desc.size = uint32_t(indices.size() * sizeof(uint16_t));
    desc.target = kGfxBufferTargetIndex;
    desc.stride = sizeof(uint16_t);
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, indices.data(), 0);
    return buffer;
}
} // namespace vfxutilities
} // namespace

void vfxproperties::Initialize()
{
    using namespace vfxutilities;
    if (s_PropertiesInitialized)
        return;
    for (int32_t i = 0; i < kPropertyCount; ++i)
        s_PropertyIDs[i] = GetPropertyID(kPropertyNames[i]);
    s_PropertiesInitialized = true;
}

int32_t vfxproperties::Get(Property property)
{
    return vfxutilities::s_PropertyIDs[property];
}

int32_t vfxproperties::GetID(const char* name)
{
    return GetPropertyID(name);
}

namespace
{
// The identifier of "<name>Words" (-1 for a name too long to carry it), made once per name (property identifiers
// stand for the process, as the table above assumes): a bind happens for every buffer of every dispatch.
int32_t WordsPropertyID(int32_t name)
{
    // One map per thread, so look-ups need no lock. Each thread formats a given name at most once.
    thread_local std::unordered_map<int32_t, int32_t> t_WordsIDs;
    const auto found = t_WordsIDs.find(name);
    if (found != t_WordsIDs.end())
        return found->second;
    FastPropertyName property;
    property.index = name;
    char wordsName[256];
    const int written = std::snprintf(wordsName, sizeof(wordsName), "%sWords", property.GetName());
    // snprintf returns the length the whole text would need, so a result of 256 or more means it
    // was cut. The longest name that still fits has 250 characters: with "Words" and the
    // terminator it fills the 256 bytes. The -1 of a longer one is cached too.
    const int32_t id = written < int(sizeof(wordsName)) ? GetPropertyID(wordsName) : -1;
    t_WordsIDs.emplace(name, id);
    return id;
}
} // namespace

void vfxproperties::SetKernelBuffer(ComputeShader& shader, int32_t kernel, int32_t name, const ComputeBuffer* buffer)
{
    shader.SetBuffer(kernel, name, buffer != nullptr ? buffer->GetID() : 0u);
    // A name of -1 is a property not yet initialised and has no text to derive the second name
    // from.
    const int32_t wordsID = name == -1 ? -1 : WordsPropertyID(name);
    if (wordsID == -1)
        return;
    // The asset's counts are not trusted to fit 32 bits.
    const uint32_t words =
        buffer != nullptr
            ? uint32_t(std::min<uint64_t>(uint64_t(buffer->GetCount()) * buffer->GetStride() / 4, UINT32_MAX))
            : 0u;
    // 100 elements of 16 bytes give 400 words. The value is also set for a null buffer, as 0, so
    // that the length of an earlier binding does not remain in the shader.
    shader.SetValue(wordsID, sizeof(words), &words);
}

VFXDispatchSize VFXManager::ComputeDispatchSize(uint32_t count, uint32_t groupSize)
{
    if (groupSize == 0)
        return {0, 1};
    // Rounds up in 64 bits, because count + groupSize - 1 could wrap in 32 bits for counts near
    // the maximum. 65 items in groups of 64 give 2 groups, and 0 items give 0.
    const int64_t groups = (int64_t(count) + groupSize - 1) / groupSize;
    const int64_t y = groups / vfxutilities::kMaxGroupsPerRow + 1;
    return {int32_t(groups / y), int32_t(y)};
}

void VFXManager::UploadZeros(ComputeBuffer& buffer, uint32_t words)
{
    // Needs no kernel, which is why ZeroInitializeBuffer can fall back on it.
    vfxutilities::UploadWords(buffer, words, [](uint32_t* out, uint32_t count) { std::fill(out, out + count, 0u); });
}

void VFXManager::CopyBuffer(ComputeBuffer& dst, uint32_t dstOffset, ComputeBuffer& src, uint32_t srcOffset,
                            uint32_t size)
{
    using namespace vfxutilities;
    if (!ResolveKernels())
        return;
    ComputeShader* shader = GetKernelShader(kVFXKernelCopyBuffer);
    if (shader == nullptr)
        return;
    VFXProfileScope scope(s_CopyBufferMarker);
    const int32_t kernel = m_Kernels[kVFXKernelCopyBuffer];
    // Rows of groups past 65535: the kernel reads the row width and covers every element.
    SetInt(*shader, vfxproperties::kDstOffset, dstOffset);
    // Both offsets and the size are in 32-bit words, not bytes or elements.
    SetInt(*shader, vfxproperties::kSrcOffset, srcOffset);
    SetBuffer(*shader, kernel, vfxproperties::kSrcBuffer, &src);
    DispatchOverWords(*shader, kernel, vfxproperties::kDstBuffer, dst, size);
}

void VFXManager::InitializeDeadListBuffer(ComputeBuffer& buffer, uint32_t count)
{
    using namespace vfxutilities;
    if (!ResolveKernels())
        return;
    VFXProfileScope scope(s_DeadListMarker);
    ComputeShader* shader = GetKernelShader(kVFXKernelInitDeadListBuffer);
    const int32_t kernel = m_Kernels[kVFXKernelInitDeadListBuffer];
    // Up to 64 words, no more than one thread group, are not worth a dispatch. The CPU also takes
    // over for any count when this kernel is absent, as a negative index means absent or not
    // looked up.
    if (shader == nullptr || kernel < 0 || count <= kMaxCPUWords)
        UploadWords(buffer, count,
                    [](uint32_t* words, uint32_t n)
                    {
                        // With n = 4 the words are 3, 2, 1, 0, so a consumer that takes entries
                        // from the end receives index 0 first.
                        for (uint32_t i = 0; i < n; ++i)
                            words[i] = n - 1 - i;
                    });
    else
        DispatchOverWords(*shader, kernel, vfxproperties::kDstStructBuffer, buffer, count);
    // Outside the branch because both paths need it: the counter has to agree with the number of
    // indices just written.
    buffer.SetCounterValue(count);
}

void VFXManager::ZeroInitializeBuffer(ComputeBuffer& buffer, uint32_t count)
{
    using namespace vfxutilities;
    // Applies to the CPU path too: while a required kernel is missing, even a small buffer is left
    // as it was.
    if (!ResolveKernels())
        return;
    VFXProfileScope scope(s_ZeroMarker);
    ComputeShader* shader = GetKernelShader(kVFXKernelZeroInitBuffer);
    const int32_t kernel = m_Kernels[kVFXKernelZeroInitBuffer];
    if (shader == nullptr || kernel < 0 || count <= kMaxCPUWords)
    {
        UploadZeros(buffer, count);
        return;
    }
    DispatchOverWords(*shader, kernel, vfxproperties::kDstBuffer, buffer, count);
}

void VFXManager::SortBuffer(VFXCommandList& list, uint32_t step, ComputeBuffer* input, ComputeBuffer* scratch,
                            ComputeBuffer* output, uint32_t count, ComputeBuffer* deadCount)
{
    using namespace vfxutilities;
    // An empty sort records nothing and leaves the output buffer untouched.
    if (!ResolveKernels() || count == 0)
        return;
    // Three 8-byte pointers and five 4-byte fields make 44 bytes, padded to 48 by the pointer
    // alignment. The check holds only with 64-bit pointers.
    static_assert(sizeof(VFXSortParameters) == 48, "the sort command's parameter block");
    VFXSortParameters parameters;
    parameters.inputSequence = input;
    // Up to 4096 elements a single pass finishes the job straight into output; above that the
    // pre-pass leaves sorted runs in scratch for the merges.
    parameters.sortedSequence = count <= kSortChunk ? output : scratch;
    // The placeholder from GetSortScratchBuffer is unrelated to the scratch parameter, which holds
    // intermediate pairs.
    parameters.deadElementCount = deadCount != nullptr ? deadCount : GetSortScratchBuffer();
    const VFXKernel first = count <= 128    ? kVFXKernelBitonicSort128
                            : count <= 1024 ? kVFXKernelBitonicSort1024
                            : count <= kSortChunk ? kVFXKernelBitonicSort4096
                                                  : kVFXKernelBitonicPrePass;
    // The index is fixed at recording, whereas SortCommand fetches the shader when it runs, so
    // both must still belong together by then.
    parameters.kernel = m_Kernels[first];
    // One group per chunk of 4096, in rows of at most 65535 groups.
    const uint64_t chunks = (uint64_t(count) + kSortChunk - 1) / kSortChunk;
    parameters.groupsY = int32_t((uint64_t(count) + kSortChunk - 1) / (kSortChunk * uint64_t(kMaxGroupsPerRow)) + 1);
    parameters.groupsX = int32_t(chunks / uint64_t(parameters.groupsY));
    parameters.elementCount = count;
    // The first pass has no run length; SortCommand skips the value when it finds -1.
    parameters.subArraySize = -1;
    PushCommand(list, step, &SortCommand, nullptr, &parameters, sizeof(parameters), alignof(VFXSortParameters));
    if (count <= kSortChunk)
        return;

    // Merges of sorted runs, from 4096 up to the power of two that holds the elements.
    uint32_t passes = 0;
    // For 10000 elements covered goes 4096, 8192, 16384, which gives 2 passes; 4097 to 8192
    // elements need 1.
    for (uint64_t covered = kSortChunk; covered < count; covered *= 2)
        ++passes;
    // Merging is spread over groups of 64 elements rather than chunks of 4096: 10000 elements take
    // 157 groups where the pre-pass took 3.
    const VFXDispatchSize groups = ComputeDispatchSize(count, kGroupSize);
    parameters.groupsX = groups.x;
    parameters.groupsY = groups.y;
    parameters.subArraySize = int32_t(kSortChunk);
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        // The buffers swap roles on each pass. With 10000 elements the pre-pass goes from input to
        // scratch, the first merge from scratch back to input and the final one from input to
        // output. The input's original order is therefore lost once two or more merges run.
        const bool last = pass + 1 == passes;
        ComputeBuffer* previousInput = parameters.inputSequence;
        parameters.inputSequence = parameters.sortedSequence;
        parameters.sortedSequence = last ? output : previousInput;
        parameters.kernel = m_Kernels[last ? kVFXKernelMergeFinalPass : kVFXKernelMergePass];
        // Each pass reads what the one before wrote, so each gets its own later key. A sort
        // occupies the keys from step to step + passes, which the caller has to leave room for.
        PushCommand(list, step + 1 + pass, &SortCommand, nullptr, &parameters, sizeof(parameters),
                    alignof(VFXSortParameters));
        // Each merge doubles the sorted runs: 4096 for the first, 8192 for the second.
        parameters.subArraySize *= 2;
    }
}

void VFXManager::SortCommand(void*, const void* block)
{
    using namespace vfxutilities;
    VFXManager* manager = GetVFXManager();
    // The block holds a kernel index but no shader. Any sort kernel's slot serves to find it,
    // provided that all sort kernels live in the same shader.
    ComputeShader* shader = manager != nullptr ? manager->GetKernelShader(kVFXKernelBitonicSort128) : nullptr;
    if (shader == nullptr)
        return;
    const VFXSortParameters& parameters = *static_cast<const VFXSortParameters*>(block);
    VFXProfileScope scope(s_SortMarker);
    SetInt(*shader, vfxproperties::kDispatchWidth, uint32_t(parameters.groupsX));
    SetInt(*shader, vfxproperties::kElementCount, parameters.elementCount);
    if (parameters.subArraySize != -1)
        SetInt(*shader, vfxproperties::kSubArraySize, uint32_t(parameters.subArraySize));
    SetBuffer(*shader, parameters.kernel, vfxproperties::kInputSequence, parameters.inputSequence);
    SetBuffer(*shader, parameters.kernel, vfxproperties::kSortedSequence, parameters.sortedSequence);
    SetBuffer(*shader, parameters.kernel, vfxproperties::kDeadElementCount, parameters.deadElementCount);
    shader->Dispatch(parameters.kernel, parameters.groupsX, parameters.groupsY, 1);
}

void VFXManager::FillIndirectArgsCommand(void*, const void* parameters)
{
    // The parameter block contains a pointer to the batch, hence the double indirection. The batch
    // must still exist when the command runs.
    VFXFrameBatch* batch = *static_cast<VFXFrameBatch* const*>(parameters);
    if (VFXManager* manager = GetVFXManager())
        manager->FillIndirectArgs(*batch);
}

void VFXManager::FillIndirectArgs(VFXFrameBatch& batch)
{
    using namespace vfxutilities;
    if (!ResolveKernels())
        return;
    ComputeShader* shader = GetKernelShader(kVFXKernelIndirectArgs);
    if (shader == nullptr)
        return;
    VFXProfileScope scope(s_FillIndirectMarker);
    const VFXIndirectArgsBuffer& arguments = batch.GetIndirectArgs();
    const uint32_t count = arguments.GetCount();
    const int32_t kernel = m_Kernels[kVFXKernelIndirectArgs];
    SetInt(*shader, vfxproperties::kMaxNb, count);
    SetInt(*shader, vfxproperties::kOffset, 0);
    SetBuffer(*shader, kernel, vfxproperties::kInputCpuBuffer, arguments.GetEntryBuffer());
    SetBuffer(*shader, kernel, vfxproperties::kInputGpuBuffer, arguments.GetRawBuffer());
    SetBuffer(*shader, kernel, vfxproperties::kOutputAdditional, arguments.GetAdditionalBuffer());
    SetBuffer(*shader, kernel, vfxproperties::kOutputIndirectArgs, arguments.GetIndirectArgsBuffer());
    // One group handles 64 entries, so 130 entries take 3 groups. Unlike the other kernels, this
    // one is given no dispatch width.
    shader->Dispatch(kernel, int32_t((uint64_t(count) + kGroupSize - 1) / kGroupSize), 1, 1);
}

GfxBuffer* VFXManager::GetQuadIndexBuffer()
{
    using namespace vfxutilities;
    if (m_QuadIndexBuffer == nullptr)
    {
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        indices.resize_uninitialized(size_t(kQuadCount) * 6);
        for (uint32_t quad = 0; quad < kQuadCount; ++quad)
        {
            // Quad 1 starts at vertex 4 and gets 4, 6, 5 and 5, 6, 7: two triangles sharing the
            // edge between its second and third vertices.
            const uint16_t first = uint16_t(quad * 4);
            const uint16_t corners[6] = {first, uint16_t(first + 2), uint16_t(first + 1),
                                         uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)};
            std::copy(corners, corners + 6, indices.data() + size_t(quad) * 6);
        }
        m_QuadIndexBuffer = MakeIndexBuffer(indices);
    }
    return m_QuadIndexBuffer;
}

GfxBuffer* VFXManager::GetHexahedronIndexBuffer()
{
    using namespace vfxutilities;
    if (m_HexahedronIndexBuffer == nullptr)
    {
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        indices.resize_uninitialized(size_t(kHexahedronCount) * 36);
        // Box 1 adds 8 to each corner number, so its first triangle is 8, 10, 11. The last box
        // ends at 8191 * 8 + 7 = 65535, which still fits 16 bits.
        for (uint32_t box = 0; box < kHexahedronCount; ++box)
            for (uint32_t t = 0; t < 36; ++t)
                indices[size_t(box) * 36 + t] = uint16_t(box * 8 + kHexahedronTriangles[t]);
        m_HexahedronIndexBuffer = MakeIndexBuffer(indices);
    }
    return m_HexahedronIndexBuffer;
}

ComputeBuffer* VFXManager::GetSortScratchBuffer()
{
    // Created by the first sort recorded without a dead count. The manager keeps the pointer, so
    // callers must not delete it.
    if (m_SortScratchBuffer == nullptr)
    {
        m_SortScratchBuffer = ZORVA_NEW(ComputeBuffer, kMemVFX)(1, sizeof(uint32_t), 1, 0);
        const uint32_t none = 0;
        m_SortScratchBuffer->SetData(&none, sizeof(none), 0);
    }
    return m_SortScratchBuffer;
}
