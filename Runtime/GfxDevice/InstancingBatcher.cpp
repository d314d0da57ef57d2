/*
 * Turns the per-instance arrays of a program's instancing constant buffers into batched draws.
 * UpdateInstancingSupport first derives the global limits from the graphics caps;
 * InstancingBatcher::Init then reads the stages' layouts and settles how many instances one batch
 * may hold. For each batch the draw methods size and allocate the blocks, fill them, hand them to
 * the device and only then draw. The fill runs on the calling thread or as a job that owns copies
 * or references of what it reads, and a fence ties that job to the device's use of the blocks.
 */
#include "Runtime/GfxDevice/InstancingBatcher.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

// These three globals are set by UpdateInstancingSupport. Init copies their effect into the
// batcher's limit, so a batcher prepared before a change keeps its old limit until Init runs
// again.
uint32_t InstancingSupportFlags = 0;
uint32_t InstancingBufferBudget = 0;
// All bits set means no cap beyond what the buffer budget gives.
uint32_t InstancingMaxInstances = 0xFFFFFFFFu;

namespace
{
// The name is looked up on the first call and kept for the later ones.
int32_t BaseInstanceID()
{
    static const int32_t s_Name = GetPropertyID("zorva_BaseInstanceID");
    return s_Name;
}

// Only renderers in this list may have their instancing buffers sized for each batch; the others
// bind them at the declared size.
bool IsBufferSizingRenderer(int32_t renderer)
{
    switch (renderer)
    {
    case 2:
    case 11:
    case 13:
    case 14:
    case 17:
    case 18:
    case 21:
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}

// Integer rounding up: 33 by 32 gives (33 + 31) / 32 * 32 = 64, and 64 stays 64. The multiple must
// not be zero, and value + multiple - 1 must fit 32 bits.
uint32_t RoundUpInstancing(uint32_t value, uint32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// A layout that fits no instance (no stride, or a last value past the room) is reported and not drawn.
void WarnNoRoom(int32_t buffer)
{
    WarningStringMsg("Instancing: CB '%s' has no room for an instance. Not drawn.", InstancedPropertyText(buffer));
}
} // namespace

InstancingJobContext* InstancingJobContext::Create()
{
    return ZORVA_NEW(InstancingJobContext, kMemTempJobAlloc)();
}

// Drops one reference, from whichever thread holds it; the memory goes back under the label Create
// took it from.
void InstancingJobContext::Release()
{
    // fetch_sub answers the count before the subtraction, so 1 marks the last holder. The
    // acquire-release order makes the other holders' writes visible before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        InstancingJobContext* self = this;
        ZORVA_DELETE(self, kMemTempJobAlloc);
    }
}

namespace
{
// Instances one fill job item writes: enough to be worth a worker, few enough to spread a batch.
constexpr uint32_t kInstancesPerFillItem = 64;

// A fill job: copies of what it reads of the batcher, the update blocks and one source of values. The items
// split [first, first + count) into disjoint ranges of instances; the completion frees the record.
struct InstancingFillJob
{
    // A copy, so that the batcher may be initialised again or destroyed while the job still runs.
    dynamic_array<InstancedProperty> properties{kMemTempJobAlloc};
    uint32_t contiguousGroups = 0;
    void* blocks[InstancingBatcher::kMaxInstancingBuffers] = {};
    uint32_t strides[InstancingBatcher::kMaxInstancingBuffers] = {};
    uint32_t first = 0;
    uint32_t count = 0;
    // Counted: a script's draw may drop its material before the job runs.
    ShaderPropertySheet* material = nullptr;
    // Selects the source: true reads nodes, false reads arrays. Only the selected one is filled
    // in.
    bool fromNodes = false;
    RenderNodeInstanceSource nodes = {};
    ExplicitInstanceSource arrays = {};
    dynamic_array<int32_t> indices{kMemTempJobAlloc};
    // Null when the batcher has no context; otherwise the job holds a reference until its
    // completion.
    InstancingJobContext* context = nullptr;
};

// Writes one item's range. With count 150, item 2 starts at 128 and writes min(64, 22) = 22
// instances. The block pointers move on by start strides because a block begins at the batch's
// first instance, while the source is read from job.first + start because it covers the whole
// draw.
void FillInstancingItem(void* userData, unsigned item)
{
    const InstancingFillJob& job = *static_cast<const InstancingFillJob*>(userData);
    const uint32_t start = uint32_t(item) * kInstancesPerFillItem;
    const uint32_t count = std::min(kInstancesPerFillItem, job.count - start);
    void* blocks[InstancingBatcher::kMaxInstancingBuffers];
    for (uint32_t b = 0; b < InstancingBatcher::kMaxInstancingBuffers; ++b)
        blocks[b] =
            job.blocks[b] != nullptr ? static_cast<uint8_t*>(job.blocks[b]) + size_t(start) * job.strides[b] : nullptr;
    // The batch's warnings once, from its first range.
    if (job.fromNodes)
        CopyInstancedPropertiesFromRenderNodes(job.properties, blocks, job.first + start, count, job.material,
                                               job.nodes, job.contiguousGroups, item == 0);
    else
        CopyInstancedPropertiesFromArrays(job.properties, blocks, job.first + start, count, job.material, job.arrays,
                                          job.contiguousGroups, item == 0);
}

// Gives back what ScheduleFill acquired. It runs as the job's completion, once no item uses the
// record.
void FreeInstancingFillJob(void* userData)
{
    InstancingFillJob* job = static_cast<InstancingFillJob*>(userData);
    if (job->context != nullptr)
        job->context->Release();
    if (job->material != nullptr)
        job->material->Release();
    // Only the array path assigned this source, so only that path releases it.
    if (!job->fromNodes)
        job->arrays.Release();
    ZORVA_DELETE(job, kMemTempJobAlloc);
}

// Rounds up so that a partial last range gets its own item: 150 instances make 3 items, 128 make
// 2.
uint32_t FillItemCount(uint32_t count)
{
    return (count + kInstancesPerFillItem - 1) / kInstancesPerFillItem;
}
} // namespace

void UpdateInstancingSupport()
{
    // Cleared before the tests, so that running again with weaker caps does not keep old bits.
    InstancingSupportFlags = 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if ((caps.shaderCaps & kShaderRequireInstancing) == 0)
        return;
    InstancingSupportFlags = kInstancingSupported;
    // The signed limit is raised to at least 0 before the cast, since a negative value would
    // become a huge budget, and it is held to 65536 bytes. A budget of 0 leaves instancing
    // supported but without buffer sizing.
    InstancingBufferBudget = uint32_t(std::min(65536, std::max(0, caps.maxConstantBufferSize)));
    const int32_t renderer = GetGfxDeviceRenderer();
    if (InstancingBufferBudget == 0 || !IsBufferSizingRenderer(renderer))
        return;
    InstancingSupportFlags |= kInstancingBufferSizing;
    if (renderer == 16 || renderer == 21 || renderer == 22)
        InstancingSupportFlags |= kInstancingSizeExact;
    if (renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore)
    {
        // These renderers get rounded sizes, and a positive driver limit on instances also caps
        // the batch.
        InstancingSupportFlags |= kInstancingSizeRounding;
        if (caps.gles.maxInstancesPerBatch > 0)
            InstancingMaxInstances = uint32_t(caps.gles.maxInstancesPerBatch);
    }
}

// Hooks the update to the caps callback, because the flags can only be worked out once the caps
// are known. The unregister call must name the same function.
void RegisterInstancingSupportCallback()
{
    GetModuleCallbackRecord().graphicsCapsInitialized.Register(&UpdateInstancingSupport);
}

void UnregisterInstancingSupportCallback()
{
    GetModuleCallbackRecord().graphicsCapsInitialized.Unregister(&UpdateInstancingSupport);
}

// Compares with the whole mask, so that one bit alone does not pass.
bool IsInstancingBufferSizingFull()
{
    const uint32_t both = kInstancingBufferSizing | kInstancingSizeRounding;
    return (InstancingSupportFlags & both) == both;
}

// Both keywords are switched off first, so a set used before never ends up with both on. A mode
// other than 1 or 2 leaves both off.
void SetInstancingKeywords(ShaderKeywordSet& keywords, int32_t mode)
{
    keywords.Disable(kKeywordInstancingOn);
    keywords.Disable(kKeywordProceduralInstancingOn);
    if (mode == 1)
        keywords.Enable(kKeywordInstancingOn);
    else if (mode == 2)
        keywords.Enable(kKeywordProceduralInstancingOn);
}

InstancingBatcher::InstancingBatcher() = default;

// Rebuilds the batcher from the programs' layouts; null stages are skipped. First it gathers
// instancing buffers and properties over the stages, then it finds the value that ends last in
// each buffer, then the batch limit, and last the names of the plain uniforms. A limit still at
// kNoInstanceLimit means no instanced array was found, while 0 means there is a layout that cannot
// be drawn; the draw methods refuse both.
void InstancingBatcher::Init(const GpuProgramParameters* const* programs, int32_t stageCount)
{
    m_UseBufferSizing = (InstancingSupportFlags & kInstancingBufferSizing) != 0;
    m_MaxInstances = kNoInstanceLimit;
    m_BuiltinMask = 0;
    m_ContiguousGroups = 0;
    m_PropertyKinds.clear();
    m_ConstantBuffers.clear();
    m_LastProperty.clear();
    m_Properties.clear();

    // Kept apart from m_MaxInstances because the buffer sizing step below overwrites that limit.
    bool noRoom = false;
    for (int32_t stage = 0; stage < stageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        for (const ConstantBuffer& cb : programs[stage]->GetConstantBuffers())
        {
            if (cb.kind != kConstantBufferInstancing)
                continue;
            if (!cb.values.empty())
            {
                WarningStringMsg("Instancing: CB '%s' has non-struct arrays. Ignoring.",
                                 InstancedPropertyText(cb.name));
                continue;
            }
            if (cb.structs.empty())
                continue;
            // The size sits in the high half and the name in the low half: size 4096 and name 7
            // give 0x0000100000000007. Stages that declare the same name and size share one entry;
            // the same name with another size gets its own.
            const uint64_t key = uint64_t(uint32_t(cb.size)) << 32 | uint32_t(cb.name);
            auto found = std::find(m_ConstantBuffers.begin(), m_ConstantBuffers.end(), key);
            if (found == m_ConstantBuffers.end())
            {
                // The draw code keeps names, sizes and fill blocks in arrays of this fixed length,
                // so further buffers are left out with their properties.
                if (m_ConstantBuffers.size() >= kMaxInstancingBuffers)
                    continue;
                m_ConstantBuffers.push_back(key);
                found = m_ConstantBuffers.end() - 1;
            }
            const int32_t bufferIndex = int32_t(found - m_ConstantBuffers.begin());
            // Sizing needs every accepted buffer to hold exactly one struct array declared with
            // two elements. One buffer of another shape turns it off for the whole batcher, as all
            // buffers share one batch limit.
            if (cb.structs.size() != 1 || cb.structs[0].elementCount != 2)
                m_UseBufferSizing = false;
            for (const StructParameter& array : cb.structs)
            {
                if (array.elementCount < 1)
                {
                    WarningStringMsg("Instancing: Ignore non-array property '%s' declared in CB '%s'.",
                                     InstancedPropertyText(array.name), InstancedPropertyText(cb.name));
                    continue;
                }
                // The shortest array decides: with arrays of 500 and 250 elements a batch holds at
                // most 250, or the higher indices would pass the end of the shorter one.
                m_MaxInstances = std::min(m_MaxInstances, uint32_t(array.elementCount));
                // Instances of a struct without a stride would all share one place.
                if (array.stride <= 0)
                {
                    WarnNoRoom(cb.name);
                    noRoom = true;
                }
                for (const StructMember& member : array.members)
                {
                    // The offset is that of the member for instance 0, counted from the start of
                    // the buffer: a struct at 16 with a member at 64 gives 80. Instance n lies n
                    // strides further on.
                    const int32_t at = AddInstancedProperty(m_Properties, member, bufferIndex,
                                                            array.offset + member.index, array.stride);
                    if (at < 0)
                        continue;
                    const InstancedProperty& added = m_Properties[size_t(at)];
                    // Built-ins are recorded as bits, which later decide the record slots and the
                    // matrix setup. Other properties are recorded by name and shape for the sheet
                    // checks.
                    if (added.builtin != kNotBuiltinInstanced)
                        m_BuiltinMask |= 1u << added.builtin;
                    else
                        AddPropertyKind(added.name, added.Shape());
                }
            }
        }
    }
    // m_LastProperty stays empty here even if a buffer was recorded, so PrepareConstantBuffers
    // must not be called while the limit is kNoInstanceLimit.
    if (m_MaxInstances == kNoInstanceLimit)
    {
        m_PropertyKinds.clear();
        return;
    }

    if (m_BuiltinMask != 0)
        m_ContiguousGroups = FindContiguousBuiltinGroups(m_Properties);
    // For each buffer, finds the property whose value for instance 0 ends furthest in. Its end
    // plus (count - 1) strides is the number of bytes that count instances need.
    m_LastProperty.resize_initialized(m_ConstantBuffers.size(), 0);
    dynamic_array<uint32_t> ends(kMemTempAlloc);
    ends.resize_initialized(m_ConstantBuffers.size(), 0);
    for (size_t i = 0; i < m_Properties.size(); ++i)
    {
        const InstancedProperty& property = m_Properties[i];
        if (property.End() > ends[property.constantBuffer])
        {
            ends[property.constantBuffer] = property.End();
            m_LastProperty[property.constantBuffer] = uint32_t(i);
        }
    }

    if (m_UseBufferSizing)
    {
        // The declared length of two says nothing about capacity here, so the limit starts over
        // from the global cap and the budget.
        m_MaxInstances = InstancingMaxInstances;
        for (size_t b = 0; b < m_ConstantBuffers.size(); ++b)
        {
            // With a budget of 65536, a last offset of 64 and a stride of 128, room is 65472 and
            // fit is 511. The test before the subtraction keeps an offset past the budget from
            // wrapping to a huge unsigned room.
            const InstancedProperty& last = m_Properties[m_LastProperty[b]];
            // A layout whose last value ends past the budget, or without a stride, fits no instance.
            const uint32_t room = InstancingBufferBudget > last.offset ? InstancingBufferBudget - last.offset : 0;
            const uint32_t fit = last.stride == 0 ? 0u : room / last.stride;
            // Skipped once a missing stride has been reported, so that the layout is not reported
            // again here.
            if (fit == 0 && !noRoom)
                WarnNoRoom(int32_t(uint32_t(m_ConstantBuffers[b])));
            m_MaxInstances = std::min(m_MaxInstances, fit);
        }
    }
    // Comes after the sizing step so that its result cannot replace the 0.
    if (noRoom)
        m_MaxInstances = 0;

    for (int32_t stage = 0; stage < stageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        // Kind 3 marks a value that is the same for the whole draw; DrawMeshInstanced copies the
        // values of this kind into its sheet. They are added after the instanced names, so a name
        // found in both stays instanced.
        for (const ValueParameter& value : programs[stage]->GetValues())
            AddPropertyKind(value.name, 3);
        for (const ConstantBuffer& cb : programs[stage]->GetConstantBuffers())
            if (cb.kind != kConstantBufferInstancing)
                for (const ValueParameter& value : cb.values)
                    AddPropertyKind(value.name, 3);
    }
    // Stable, so that a name keeps the first kind it was added with.
    std::stable_sort(m_PropertyKinds.begin(), m_PropertyKinds.end(),
                     [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b)
                     { return a.first < b.first; });
    // Leaves one entry for each name, in ascending order, as the binary search in FindPropertyKind
    // requires.
    m_PropertyKinds.erase(std::unique(m_PropertyKinds.begin(), m_PropertyKinds.end(),
                                      [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b)
                                      { return a.first == b.first; }),
                          m_PropertyKinds.end());
}

// Answers -1 for a name that none of the recorded layouts read.
int32_t InstancingBatcher::FindPropertyKind(int32_t name) const
{
    const auto found =
        std::lower_bound(m_PropertyKinds.begin(), m_PropertyKinds.end(), name,
                         [](const std::pair<int32_t, int32_t>& entry, int32_t key) { return entry.first < key; });
    return found != m_PropertyKinds.end() && found->first == name ? found->second : -1;
}

// Tells whether the sheet's values can go into the per-instance arrays of this layout.
bool InstancingBatcher::IsSheetCompatible(const ShaderPropertySheet& sheet) const
{
    // Anything stored after the matrix section fails the sheet at once, as it has no place in a
    // per-instance array.
    if (sheet.GetTypeEnd(kShaderPropMatrix) != sheet.GetPropertyCount())
        return false;
    for (int32_t section = kShaderPropFloat; section <= kShaderPropMatrix; ++section)
        for (int32_t i = sheet.GetTypeBegin(section); i < sheet.GetTypeEnd(section); ++i)
        {
            // Single values count as arrays of one.
            if (sheet.GetArraySize(i) > 1)
                return false;
            // Names the programs do not read are harmless and pass. A known name must sit in the
            // section that its recorded kind gives.
            const int32_t kind = FindPropertyKind(sheet.GetName(i));
            if (kind >= 0 && kind != section)
                return false;
        }
    return true;
}

// Works out how many consecutive records describe one instance and where each optional part
// starts. With harmonics, occlusion and lightmaps in use the offsets are 1, 8 and 9 and an
// instance takes 11 records, so 125 records make 11 instances and the last 4 are left over. An
// offset of 0 means the part is absent, since slot 0 is taken in every case.
uint32_t InstancingBatcher::GetInstanceCount(uint32_t itemCount, uint32_t& itemsPerInstance, uint32_t& shOffset,
                                             uint32_t& item11Offset, uint32_t& item12Offset) const
{
    uint32_t items = 1;
    shOffset = item11Offset = item12Offset = 0;
    // Sets the bits from the first to the last harmonics built-in, both included. If those were 4
    // and 10, the mask would be 0x7FF without 0xF, that is 0x7F0.
    const uint32_t shBits = ((1u << (kInstancedSHLast + 1)) - 1) & ~((1u << kInstancedSHFirst) - 1);
    if ((m_BuiltinMask & shBits) != 0)
    {
        shOffset = items;
        items += 7;
    }
    if ((m_BuiltinMask & (1u << kInstancedProbesOcclusion)) != 0)
        item11Offset = items++;
    if ((m_BuiltinMask & (1u << kInstancedLightmapST | 1u << kInstancedDynamicLightmapST)) != 0)
    {
        item12Offset = items;
        items += 2;
    }
    itemsPerInstance = items;
    return itemCount / items;
}

// Sizes, allocates and clears the blocks for one batch, which must not exceed m_MaxInstances.
// Every need is checked before the device is touched, so a false answer means this call changed
// nothing there.
bool InstancingBatcher::PrepareConstantBuffers(GfxDevice& device, uint32_t count)
{
    const size_t buffers = m_ConstantBuffers.size();
    int32_t names[kMaxInstancingBuffers];
    uint32_t needs[kMaxInstancingBuffers];
    for (size_t b = 0; b < buffers; ++b)
    {
        const InstancedProperty& last = m_Properties[m_LastProperty[b]];
        names[b] = int32_t(uint32_t(m_ConstantBuffers[b]));
        if (count == 0 || last.stride == 0)
        {
            WarnNoRoom(names[b]);
            return false;
        }
        // The last instance ends at its own value's end, not at a full stride: 100 instances with
        // stride 128 and end 112 need 99 * 128 + 112 = 12784 bytes.
        needs[b] = (count - 1) * last.stride + last.End();
        const uint32_t declared = uint32_t(m_ConstantBuffers[b] >> 32);
        if (!m_UseBufferSizing)
        {
            // The buffer is bound at its declared size; values past the batch are never read.
            if (needs[b] > declared)
            {
                WarnNoRoom(names[b]);
                return false;
            }
            m_Sizes[b] = declared;
        }
        else if ((InstancingSupportFlags & kInstancingSizeExact) != 0)
            m_Sizes[b] = needs[b];
        else
        {
            // Rounding the count limits how many different sizes occur. Continuing that example,
            // 100 becomes 128 instances if the limit allows, which is 127 * 128 + 112 = 16368
            // bytes, then 16384 after rounding to 2048.
            uint32_t instances = count;
            if ((InstancingSupportFlags & kInstancingSizeRounding) != 0)
                instances = std::min(RoundUpInstancing(count, 32), m_MaxInstances);
            m_Sizes[b] = RoundUpInstancing((instances - 1) * last.stride + last.End(), 2048);
        }
    }
    if (m_UseBufferSizing && buffers > 0)
    {
        int32_t sized[kMaxInstancingBuffers];
        for (size_t b = 0; b < buffers; ++b)
            sized[b] = names[b];
        // Each buffer keeps its own name; what changes is the element count, taken from the first
        // buffer: 16384 / 128 = 128.
        device.RemapConstantBuffers(names, sized, int32_t(buffers),
                                    m_Sizes[0] / m_Properties[m_LastProperty[0]].stride);
    }
    device.AllocateConstantBufferUpdates(m_Blocks, m_Sizes, int32_t(buffers));
    // Cleared over the full size, so that the space behind the batch and values the fill does not
    // write read as zero.
    for (size_t b = 0; b < buffers; ++b)
        std::memset(m_Blocks[b], 0, m_Sizes[b]);
    return true;
}

// For blocks already written on this thread: the empty fence leaves nothing to wait for.
void InstancingBatcher::ApplyConstantBufferUpdates(GfxDevice& device)
{
    JobFence none;
    ApplyConstantBufferUpdates(device, none);
}

// Passes on a copy of the fence, so the caller's own remains valid and RenderNodes can still
// complete it.
void InstancingBatcher::ApplyConstantBufferUpdates(GfxDevice& device, JobFence& fence)
{
    int32_t names[kMaxInstancingBuffers];
    for (size_t b = 0; b < m_ConstantBuffers.size(); ++b)
        names[b] = int32_t(uint32_t(m_ConstantBuffers[b]));
    // The device (or the render thread) waits for the fill before it reads the blocks.
    JobFence handed = fence;
    device.ApplyConstantBufferUpdates(handed, m_Blocks, names, m_Sizes, int32_t(m_ConstantBuffers.size()));
}

// Fills the current blocks with instances [first, first + count) of the source, so
// PrepareConstantBuffers must have succeeded for this batch. One of nodes and arrays must be
// given; nodes is used if it is not null. The fence comes back empty when the fill ran here.
JobFence InstancingBatcher::ScheduleFill(uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                                         const RenderNodeInstanceSource* nodes, const ExplicitInstanceSource* arrays)
{
    JobFence fence;
    // A device without a render thread reads the blocks as soon as it has them: a job would only add its
    // start-up (measured: twice the time of filling here for batches of 128), so the fill runs here. With a
    // render thread the job runs while this thread records on.
    const int32_t mode = GetGfxThreadingMode();
    if (!JobQueueExists() || mode < kGfxThreadingModeThreaded || mode > kGfxThreadingModeNativeJobs)
    {
        if (nodes != nullptr)
            CopyInstancedPropertiesFromRenderNodes(m_Properties, m_Blocks, first, count, material, *nodes,
                                                   m_ContiguousGroups);
        else
            CopyInstancedPropertiesFromArrays(m_Properties, m_Blocks, first, count, material, *arrays,
                                              m_ContiguousGroups);
        return fence;
    }
    InstancingFillJob* job = ZORVA_NEW(InstancingFillJob, kMemTempJobAlloc)();
    job->properties = m_Properties;
    job->contiguousGroups = m_ContiguousGroups;
    // The addresses are copied because preparing the next batch overwrites m_Blocks while this job
    // may still be running.
    for (size_t b = 0; b < m_ConstantBuffers.size(); ++b)
        job->blocks[b] = m_Blocks[b];
    for (const InstancedProperty& property : m_Properties)
        job->strides[property.constantBuffer] = property.stride;
    job->first = first;
    job->count = count;
    // The const is removed only to count a reference, which FreeInstancingFillJob gives back.
    job->material = const_cast<ShaderPropertySheet*>(material);
    if (job->material != nullptr)
        job->material->AddRef();
    job->fromNodes = nodes != nullptr;
    // Copies the source structure, not the records and queue it points to. Those must outlive the
    // job, which is why RenderNodes waits when there is no context.
    if (nodes != nullptr)
        job->nodes = *nodes;
    else
    {
        job->arrays.InitDefault();
        job->arrays.Assign(*arrays);
        // The caller's index list is lent for the call only.
        if (arrays->indices != nullptr && arrays->indexCount > 0)
        {
            job->indices.assign(arrays->indices, arrays->indices + arrays->indexCount);
            // Points into the job's own list, which must not be resized afterwards, as that could
            // move the storage.
            job->arrays.indices = job->indices.data();
        }
    }
    job->context = m_JobContext;
    if (job->context != nullptr)
        job->context->AddRef();
    // The job owns the record from here on, and the completion function deletes it.
    ScheduleJobForEach(fence, &FillInstancingItem, job, FillItemCount(count), &FreeInstancingFillJob);
    if (m_JobFences != nullptr)
        m_JobFences->push_back(fence);
    return fence;
}

// Ends the remapping done by PrepareConstantBuffers by passing an element count of 0. Without
// buffer sizing nothing was remapped.
void InstancingBatcher::RestoreConstantBuffers(GfxDevice& device)
{
    if (!m_UseBufferSizing || m_ConstantBuffers.empty())
        return;
    int32_t names[kMaxInstancingBuffers];
    for (size_t b = 0; b < m_ConstantBuffers.size(); ++b)
        names[b] = int32_t(uint32_t(m_ConstantBuffers[b]));
    device.RemapConstantBuffers(names, names, int32_t(m_ConstantBuffers.size()), 0);
}

// Splits the draw by the batch limit: 1000 instances at a limit of 511 go out as 511 and 489. The
// callback gets the index of the batch's first instance and writes to blocks that start at that
// instance. A false answer can follow batches that were already drawn.
bool InstancingBatcher::DrawBatches(GfxDevice& device, uint32_t count, FillFunction fill, DrawFunction draw,
                                    void* userData)
{
    if (m_MaxInstances == 0 || m_MaxInstances == kNoInstanceLimit)
        return false;
    for (uint32_t done = 0; done < count;)
    {
        const uint32_t batch = std::min(count - done, m_MaxInstances);
        if (!PrepareConstantBuffers(device, batch))
            return false;
        // Without a fill function the blocks keep their zeros.
        if (fill != nullptr)
            fill(*this, userData, done, batch, m_Blocks);
        ApplyConstantBufferUpdates(device);
        draw(userData, done, batch);
        done += batch;
    }
    RestoreConstantBuffers(device);
    return true;
}

// Draws instances whose values come from arrays in a sheet. A negative count is replaced by the
// length of the index list or, without a list, by the length of the object-to-world array; a
// source with neither draws nothing.
bool InstancingBatcher::DrawMeshInstanced(GfxDevice& device, const ExplicitInstanceSource& source,
                                          const ShaderPropertySheet* material, int32_t count, DrawFunction draw,
                                          void* userData)
{
    const ShaderPropertySheet* sheet = source.sheet;
    if (count < 0 && source.indices != nullptr)
        count = source.indexCount;
    else if (count < 0)
    {
        const int32_t matrices =
            sheet != nullptr ? sheet->FindPropertyIndex(GetPropertyID("zorva_ObjectToWorldArray"), kShaderPropMatrix)
                             : -1;
        // A matrix that is present but not stored as an array counts as one instance.
        count = matrices >= 0 ? std::max(1, sheet->GetArraySize(matrices)) : 0;
    }
    if (count <= 0)
        return false;
    ShaderPropertySheet* pass = ShaderPropertySheet::Create(kMemTempAlloc);
    // Each batch is drawn whole from the start of its blocks, so the base is 0; this also replaces
    // a base set for an earlier run.
    pass->SetFloat(BaseInstanceID(), 0.0f);
    if (sheet != nullptr)
    {
        for (int32_t section = kShaderPropFloat; section <= kShaderPropMatrix; ++section)
            for (int32_t i = sheet->GetTypeBegin(section); i < sheet->GetTypeEnd(section); ++i)
                if (FindPropertyKind(sheet->GetName(i)) == 3)
                    pass->SetArrayProperty(sheet->GetName(i), section, sheet->ValueAt<float>(sheet->GetValueOffset(i)),
                                           std::max(1, sheet->GetArraySize(i)));
        // Textures and buffers are the same for every instance: all of them go with the draw.
        for (int32_t i = sheet->GetTypeBegin(kShaderPropTexture); i < sheet->GetTypeEnd(kShaderPropTexture); ++i)
            pass->SetTextureRecord(sheet->GetName(i), *sheet->ValueAt<ShaderTextureProperty>(sheet->GetValueOffset(i)));
        for (int32_t i = sheet->GetTypeBegin(kShaderPropConstantBuffer);
             i < sheet->GetTypeEnd(kShaderPropConstantBuffer); ++i)
        {
            const uint32_t* binding = sheet->ValueAt<uint32_t>(sheet->GetValueOffset(i));
            pass->SetConstantBuffer(sheet->GetName(i), binding[0], binding[1], binding[2]);
        }
        for (int32_t i = sheet->GetTypeBegin(kShaderPropBuffer); i < sheet->GetTypeEnd(kShaderPropBuffer); ++i)
            pass->SetBuffer(sheet->GetName(i), *sheet->ValueAt<uint32_t>(sheet->GetValueOffset(i)));
    }
    device.SetShaderPropertiesShared(pass);
    pass->Release();
    // Tested after the sheet was handed over, so the device has the shared values even when the
    // answer is false.
    if (m_MaxInstances == 0 || m_MaxInstances == kNoInstanceLimit)
        return false;
    // The fill jobs own what they read (sheets, index list): nothing waits for them here.
    for (uint32_t done = 0; done < uint32_t(count);)
    {
        const uint32_t batch = std::min(uint32_t(count) - done, m_MaxInstances);
        if (!PrepareConstantBuffers(device, batch))
            return false;
        JobFence fill = ScheduleFill(done, batch, material, nullptr, &source);
        ApplyConstantBufferUpdates(device, fill);
        draw(userData, done, batch);
        done += batch;
    }
    RestoreConstantBuffers(device);
    return true;
}

namespace
{
// Sets where in the batch's blocks the next draw starts reading. The offset counts from the start
// of the batch, not of the whole draw.
void SetRunBaseInstance(GfxDevice& device, uint32_t offset)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    // Half past the offset: the shader truncates it back, whatever rounding the float goes through.
    sheet->SetFloat(BaseInstanceID(), float(offset) + 0.5f);
    device.SetShaderPropertiesShared(sheet);
    sheet->Release();
}

// Two records can share a draw when they use the same geometry and the same part of it.
bool SameInstancedRun(const RenderNodeQueue& queue, const BatchInstanceData& a, const BatchInstanceData& b)
{
    return a.subMeshIndex == b.subMeshIndex &&
           queue.GetNode(a.nodeIndex).geometryID == queue.GetNode(b.nodeIndex).geometryID;
}
} // namespace

// Draws queued nodes in batches, and within a batch in runs of equal geometry. With a limit of 4
// and geometries A A A B B B, the first batch draws three A at base 0 and one B at base 3; the
// second draws two B at base 0 without applying the run state again. Answers whether anything was
// drawn.
bool InstancingBatcher::RenderNodes(GfxDevice& device, const RenderNodeQueue& queue, const BatchInstanceData* records,
                                    uint32_t itemCount, const ShaderPropertySheet* material,
                                    RunStateFunction applyRunState, RunDrawFunction draw, void* userData)
{
    // The slot fields are placeholders until GetInstanceCount writes them through its reference
    // parameters.
    RenderNodeInstanceSource source = {0, records, 1, 0, 0, 0, &queue};
    const uint32_t count = GetInstanceCount(itemCount, source.slotsPerInstance, source.lightProbeSlot,
                                            source.occlusionSlot, source.lightmapSlot);
    // Must come before the first record is read, since too few records for one instance give a
    // count of 0.
    if (count == 0 || m_MaxInstances == 0 || m_MaxInstances == kNoInstanceLimit)
        return false;
    const RenderNode& firstNode = queue.GetNode(records[0].nodeIndex);
    const uint32_t matrices = 1u << kInstancedObjectToWorld | 1u << kInstancedWorldToObject;
    // If the program reads neither matrix per instance, the first node's matrix serves the whole
    // draw. Otherwise only the backface mode is set, also from the first node for all instances.
    if ((m_BuiltinMask & matrices) == 0)
        device.SetWorldMatrixAndType(firstNode.transformInfo.worldMatrix, firstNode.transformInfo.transformType);
    else
        device.SetBackfaceMode((firstNode.transformInfo.transformType & 4u) != 0);

    bool drew = false;
    // Lives outside the batch loop because a run that goes on in the next batch reuses the answer
    // of its last applyRunState call.
    bool ready = false;
    for (uint32_t batchStart = 0; batchStart < count;)
    {
        // A failed batch leaves the loop instead of returning, so the buffers are still restored
        // and earlier draws still reported.
        const uint32_t batch = std::min(count - batchStart, m_MaxInstances);
        if (!PrepareConstantBuffers(device, batch))
            break;
        JobFence fill = ScheduleFill(batchStart, batch, material, &source, nullptr);
        ApplyConstantBufferUpdates(device, fill);
        // Without a context the records are only lent for this call.
        if (m_JobContext == nullptr)
            CompleteFence(fill);
        for (uint32_t run = batchStart; run < batchStart + batch;)
        {
            uint32_t end = run + 1;
            while (end < batchStart + batch && SameInstancedRun(queue, source.Record(run), source.Record(end)))
                ++end;
            // A run continued into a new batch keeps its state.
            if (run == 0 || !SameInstancedRun(queue, source.Record(run - 1), source.Record(run)))
                ready = applyRunState(userData, source.Record(run));
            if (ready)
            {
                // A run whose state could not be applied is skipped, yet its instances were
                // filled, so the offsets of later runs still match the blocks.
                SetRunBaseInstance(device, run - batchStart);
                draw(userData, end - run);
                drew = true;
            }
            run = end;
        }
        batchStart += batch;
    }
    RestoreConstantBuffers(device);
    return drew;
}

// Binds buffers holding default values and leaves the draw to the caller. It applies only with
// buffer sizing, and the remapping stays in force until RestoreConstantBuffers.
bool InstancingBatcher::DrawDefaultBatch(GfxDevice& device)
{
    if (!m_UseBufferSizing || m_MaxInstances == 0 || m_MaxInstances == kNoInstanceLimit)
        return false;
    // Sized for the full limit, so that every instance index a batch could use lies inside the
    // buffer.
    if (!PrepareConstantBuffers(device, m_MaxInstances))
        return false;
    ShaderPropertySheet* empty = ShaderPropertySheet::Create(kMemTempAlloc);
    ExplicitInstanceSource defaults;
    defaults.InitDefault();
    // Writes instance 0 from an empty sheet and default source; the other instances stay zero. The
    // copy runs on this thread, so the sheet can be released right after it and no fence is
    // needed.
    CopyInstancedPropertiesFromArrays(m_Properties, m_Blocks, 0, 1, empty, defaults, m_ContiguousGroups);
    empty->Release();
    ApplyConstantBufferUpdates(device);
    return true;
}
