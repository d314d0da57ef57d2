/*
 * Runs a particle system whose simulation lives in compute shaders and whose outputs are drawn
 * directly or with arguments the GPU fills in. Validate checks the descriptor, the constructor
 * turns names into indices, and Reset puts the buffers into their starting state. Each frame
 * Update counts the spawns, stores the frame's values in members and queues static commands,
 * ordered by the step in their key; these run later and read those members back. Outputs that draw
 * indirectly, and event lists, take items from the batch's shared argument pool, which the draw
 * functions reach through a DrawRecord filled by GetRenderCallback.
 */
#include "Modules/VFX/Public/Systems/VFXParticleSystem.h"

#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXFrameBatch.h"
#include "Modules/VFX/Public/VFXIndirectArgsBuffer.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXManagerProperties.h"
#include "Modules/VFX/Public/VFXProfileScope.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
namespace vfxparticles
{
ProfilerMarker s_InitMarker(kProfilerCategoryRender, "VFX.ParticleSystem.Init");
ProfilerMarker s_UpdateMarker(kProfilerCategoryRender, "VFX.ParticleSystem.Update");
// Two markers per output kind, direct then indirect, with the kinds in the same order as the rows
// of kDraws.
ProfilerMarker s_DrawMarkers[10] = {
    {kProfilerCategoryRender, "VFX.ParticleSystem.RenderPoint"},
    {kProfilerCategoryRender, "VFX.ParticleSystem.RenderPointIndirect"},
    {kProfilerCategoryRender, "VFX.ParticleSystem.RenderLine"},
    {kProfilerCategoryRender, "VFX.ParticleSystem.RenderLineIndirect"},
    {kProfilerCategoryRender, "VFX.ParticleSystem.RenderQuad"},
    {kProfilerCategoryRender, "VFX.ParticleSystem.RenderQuadIndirect"},
    {kProfilerCategoryRender, "VFX.ParticleSystem.RenderHexahedron"},
    {kProfilerCategoryRender, "VFX.ParticleSystem.RenderHexahedronIndirect"},
    {kProfilerCategoryRender, "VFX.ParticleSystem.RenderMesh"},
    {kProfilerCategoryRender, "VFX.ParticleSystem.RenderMeshIndirect"},
};

constexpr uint32_t kGroupSize = 64;
// One entry of indirect arguments, five 32-bit words. Item 3 therefore starts at byte 60 of the
// argument buffer, whereas its count goes to byte 12 of the pool's raw buffer, which takes one
// word per item.
constexpr uint32_t kArgsBytes = 20;
constexpr int32_t kMeshOutput = 0x40000004;

struct ParticleNames
{
    FastPropertyName nbSpawned{"nbSpawned"};
    FastPropertyName spawnIndex{"spawnIndex"};
    FastPropertyName dispatchWidth{"dispatchWidth"};
    FastPropertyName systemSeed{"systemSeed"};
    FastPropertyName nbMax{"nbMax"};
    FastPropertyName offsetInAdditionalOutput{"offsetInAdditionalOutput"};
    FastPropertyName inputAdditional{"inputAdditional"};
    FastPropertyName indirectDraw{"indirectDraw"};
    FastPropertyName mesh{"mesh"};
    FastPropertyName subMeshMask{"subMeshMask"};
    FastPropertyName spawnerInput{"spawner_input"};
};
// A function-local static is built on the first call, so the names do not depend on the order in
// which static objects of different source files are initialised.
const ParticleNames& N()
{
    static const ParticleNames names;
    return names;
}

// Gives the first match by text. The result is -1 both for a missing name and for a mapping that
// holds -1, which lets one comparison cover both.
int32_t Find(const dynamic_array<VFXMapping>& mappings, const char* name)
{
    for (const VFXMapping& mapping : mappings)
        if (std::strcmp(mapping.nameId.GetName(), name) == 0)
            return mapping.index;
    return -1;
}
// Tests presence only; the mapping's index may be anything, even -1.
bool Has(const dynamic_array<VFXMapping>& mappings, const FastPropertyName& name)
{
    for (const VFXMapping& mapping : mappings)
        if (mapping.nameId == name)
            return true;
    return false;
}
// Returns the mapping itself, so a caller can tell a missing parameter from one whose index is -1.
const VFXMapping* FindParam(const dynamic_array<VFXMapping>& mappings, const FastPropertyName& name)
{
    for (const VFXMapping& mapping : mappings)
        if (mapping.nameId == name)
            return &mapping;
    return nullptr;
}
// Keeps the top four bits, which are shared by the tasks of one phase: 0x40000004 becomes
// 0x40000000.
uint32_t Phase(int32_t type)
{
    return uint32_t(type) & 0xF0000000u;
}
bool IsOutput(int32_t type)
{
    return type >= kVFXOutputTaskFirst && type <= kVFXOutputTaskLast;
}

// Payload of InitCommand and UpdateCommand. `task` indexes the descriptor's whole task list.
// `variant` selects a path: 1 means fed by GPU events for an init task, and camera position wanted
// for an update task.
struct TaskParameters
{
    uint32_t task;
    uint32_t variant;
};
// Payload of CopyCountCommand. QueueCountCopy sets either `destination` or `pool` and leaves the
// other null.
struct CountCopy
{
    ComputeBuffer* source;
    ComputeBuffer* destination;
    // When set, the destination is the pool's count buffer as it stands when the copy runs.
    VFXIndirectArgsBuffer* pool;
    uint32_t byteOffset;
};

void SetWord(ComputeShader& shader, const FastPropertyName& name, uint32_t value)
{
    shader.SetValue(name.index, sizeof(value), &value);
}
// Reinterprets the bits without converting the number: the word 0x3F800000 becomes 1.0f. It serves
// to read spawn counts kept as words, and to pass integers unchanged through a material's float
// setter.
float FloatBits(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}
} // namespace vfxparticles
} // namespace

using namespace vfxparticles;

// Checks what the constructor and the commands later take for granted: tasks in phase order,
// processors of the right kind, and a buffer behind each feature flag. It reports nothing and just
// returns false, so Create can refuse the system before anything is allocated.
bool VFXParticleSystem::Validate(VisualEffect& component, uint32_t systemIndex)
{
    const VisualEffectAsset* asset = component.GetAsset();
    if (asset == nullptr || systemIndex >= asset->GetSystemDescs().size())
        return false;
    const VFXSystemDesc& desc = asset->GetSystemDescs()[systemIndex];
    if (desc.type != kVFXParticleSystem || desc.tasks.empty())
        return false;
    bool cameraSort = false;
    // Starting in the initialise phase lets a system begin with an update or output task and have
    // no init task at all.
    uint32_t phase = kVFXInitializeTask;
    for (const VFXTaskDesc& task : desc.tasks)
    {
        // The processor is resolved for the check only; the cache is the systems' business.
        Object* processor = LoadProcessor(task);
        if (task.type == kVFXInitializeTask || task.type == kVFXUpdateTask || task.type == kVFXCameraSortUpdateTask)
        {
            const bool init = task.type == kVFXInitializeTask;
            // An init task may follow only init tasks, and an update only init or update tasks.
            // This keeps the list sorted as init, update, output, so output k can be addressed as
            // m_InitCount + m_UpdateCount + k.
            if (init ? phase != kVFXInitializeTask : (phase != kVFXInitializeTask && phase != kVFXUpdateTask))
                return false;
            const ComputeShader* shader = object_cast<ComputeShader>(processor);
            if (shader == nullptr || shader->GetKernelCount() < 1)
                return false;
            cameraSort |= task.type == kVFXCameraSortUpdateTask;
        }
        else if (IsOutput(task.type))
        {
            if (object_cast<Shader>(processor) == nullptr)
                return false;
            if (Has(task.params, N().indirectDraw) && (desc.flags & kVFXSystemHasIndirectDraw) == 0)
                return false;
            if (task.type == kMeshOutput)
            {
                // FindMesh later casts both indices to unsigned without testing them, and -1 would
                // turn into 4294967295, so such a mapping is refused here.
                const VFXMapping* mesh = FindParam(task.params, N().mesh);
                const VFXMapping* mask = FindParam(task.params, N().subMeshMask);
                if (mesh == nullptr || mask == nullptr || mesh->index == -1 || mask->index == -1)
                    return false;
            }
        }
        else
            return false;
        phase = Phase(task.type);
    }
    // Update indexes the effect's CPU buffers with these numbers directly, so each one has to be
    // in range.
    for (const VFXMapping& mapping : desc.buffers)
        if (mapping.nameId == N().spawnerInput &&
            (mapping.index < 0 || size_t(mapping.index) >= asset->GetCPUBufferDescs().size()))
            return false;
    if (Find(desc.buffers, "attributeBuffer") == -1)
        return false;
    const bool indirect = (desc.flags & kVFXSystemHasIndirectDraw) != 0;
    // A feature flag promises a buffer. Reset and the commands cast the stored index to unsigned
    // whenever the flag is set, so a flag without its buffer has to fail here.
    if ((desc.flags & kVFXSystemHasDeadList) != 0 &&
        (Find(desc.buffers, "deadList") == -1 || Find(desc.buffers, "deadListCount") == -1))
        return false;
    if (indirect && Find(desc.buffers, "indirectBuffer") == -1)
        return false;
    if ((desc.flags & kVFXSystemHasGpuEvents) != 0 && Find(desc.buffers, "eventList") == -1)
        return false;
    // The camera sort reads both sort buffers and writes the indirect buffer: without them it would bind none.
    if (cameraSort && (Find(desc.buffers, "sortBufferA") == -1 || Find(desc.buffers, "sortBufferB") == -1 ||
                       Find(desc.buffers, "indirectBuffer") == -1))
        return false;
    return true;
}

VFXSystem* VFXParticleSystem::Create(VisualEffect& component, uint32_t systemIndex)
{
    if (!Validate(component, systemIndex))
        return nullptr;
    return ZORVA_NEW_ALIGNED(VFXParticleSystem, component.GetMemoryLabel(), 16)(component, systemIndex);
}

// Expects a descriptor that Validate has accepted. The order of the steps matters: spawner inputs
// are gathered before the copy plans that walk them, and tasks are counted before the output loop,
// which uses the counts to find its first task.
VFXParticleSystem::VFXParticleSystem(VisualEffect& owner, uint32_t systemIndex)
    : VFXSystem(owner, systemIndex), m_Outputs(owner.GetMemoryLabel()), m_EventListOutBuffers(owner.GetMemoryLabel()),
      m_DrawRecords(owner.GetMemoryLabel()), m_SpawnerInputs(owner.GetMemoryLabel()),
      m_SourceStaging(owner.GetMemoryLabel()), m_SourcePlans(owner.GetMemoryLabel())
{
    const VFXSystemDesc& desc = GetDesc();
    m_BoundsCenterValue = Find(desc.values, "bounds_center");
    m_BoundsSizeValue = Find(desc.values, "bounds_size");
    m_HasDeadList = (desc.flags & kVFXSystemHasDeadList) != 0;
    m_DeadListBuffer = Find(desc.buffers, "deadList");
    m_DeadListCountBuffer = Find(desc.buffers, "deadListCount");
    m_HasGPUEvents = (desc.flags & kVFXSystemHasGpuEvents) != 0;
    m_EventListBuffer = Find(desc.buffers, "eventList");
    m_AttributeBuffer = Find(desc.buffers, "attributeBuffer");
    m_IndirectDraw = (desc.flags & kVFXSystemHasIndirectDraw) != 0;
    m_IndirectBuffer = Find(desc.buffers, "indirectBuffer");
    m_SortBufferA = Find(desc.buffers, "sortBufferA");
    m_SortBufferB = Find(desc.buffers, "sortBufferB");
    for (const VFXTaskDesc& task : desc.tasks)
    {
        // Each comparison adds 0 or 1. Camera-sort tasks carry the update phase and so are
        // included in m_UpdateCount; Update tells them apart by their type.
        const uint32_t phase = Phase(task.type);
        m_InitCount += phase == kVFXInitializeTask;
        m_UpdateCount += phase == kVFXUpdateTask;
        m_OutputCount += phase == uint32_t(kVFXOutputTaskFirst);
    }
    for (const VFXMapping& mapping : desc.buffers)
        if (mapping.nameId == N().spawnerInput)
            m_SpawnerInputs.push_back(uint32_t(mapping.index));
    // A system fed by GPU events has no CPU source attributes to upload, so the mapping stays
    // unset and the staging path is skipped everywhere. The stored number is a position in
    // desc.buffers, not a buffer index; users go through `.index` to reach the buffer.
    if (!m_HasGPUEvents)
        for (size_t i = 0; i < desc.buffers.size(); ++i)
            if (std::strcmp(desc.buffers[i].nameId.GetName(), "sourceAttributeBuffer") == 0)
            {
                m_SourceAttributeMapping = int32_t(i);
                break;
            }
    if (m_SourceAttributeMapping >= 0)
    {
        const VFXGPUBufferDesc& target = GetGPUBufferDesc(uint32_t(desc.buffers[m_SourceAttributeMapping].index));
        // One plan per spawner input, in the same order, so that plan i always describes the copy
        // from input i. Building the plans here leaves only their application for each frame.
        for (uint32_t input : m_SpawnerInputs)
        {
            VFXAttributeBuffer::GatherList& plan = m_SourcePlans.emplace_back(owner.GetMemoryLabel());
            VFXAttributeBuffer::BuildGpuCopyPlan(plan, owner.GetCPUBuffers()[input], target);
        }
    }
    for (uint32_t k = 0; k < m_OutputCount; ++k)
    {
        const VFXTaskDesc& task = Task(m_InitCount + m_UpdateCount + k);
        Shader* shader = GetShader(task);
        Material* material =
            shader != nullptr ? Material::CreateMaterial(shader, kVFXOutputMaterialHideFlags) : nullptr;
        // Indirect drawing needs both the system's flag and the output's own parameter, so direct
        // and indirect outputs can be mixed in one system.
        m_Outputs.push_back(Output{material, m_IndirectDraw && Has(task.params, N().indirectDraw), 0});
    }
    // Sized once for good: GetRenderCallback hands out addresses of these records, and a later
    // resize could leave them dangling.
    m_DrawRecords.resize_initialized(m_OutputCount, DrawRecord());
    for (const VFXTaskDesc& task : desc.tasks)
        for (const VFXMapping& mapping : task.buffers)
            if (std::strncmp(mapping.nameId.GetName(), "eventListOut", 12) == 0)
                m_EventListOutBuffers.push_back(uint32_t(mapping.index));
}

VFXParticleSystem::~VFXParticleSystem()
{
    for (Output& output : m_Outputs)
        if (output.material != nullptr)
            DestroyObjectHighLevel(output.material);
}

// The upper bound of particle slots worth processing. With a dead list a freed slot can be used
// again anywhere, and with GPU events the CPU does not know the number spawned, so both need the
// full capacity. Otherwise slots fill in order: after 130 spawns in a capacity of 1000, only 130
// need a visit.
uint32_t VFXParticleSystem::GetMaxCount() const
{
    return m_HasDeadList || m_HasGPUEvents ? GetCapacity() : m_SpawnIndex;
}

int32_t VFXParticleSystem::FindBuffer(const char* name) const
{
    return Find(GetDesc().buffers, name);
}

namespace
{
namespace vfxparticles
{
// The 32-bit words a buffer holds: the asset's counts are not trusted to fit it.
uint32_t WordsOf(const ComputeBuffer& buffer)
{
    return uint32_t(std::min<uint64_t>(buffer.GetCount() * buffer.GetStride() / 4, UINT32_MAX));
}
} // namespace vfxparticles
} // namespace

// Restarts the spawn counters and the GPU state behind them. It is also where the staging copy of
// the source attributes gets its size, so it has to run before an Update that is to upload any.
void VFXParticleSystem::Reset()
{
    m_SpawnedCount = 0;
    m_SpawnIndex = 0;
    VFXManager* manager = GetVFXManager();
    const uint32_t capacity = GetCapacity();
    if (m_HasDeadList)
    {
        ComputeBuffer& deadList = *GetGPUBuffer(uint32_t(m_DeadListBuffer));
        // The fill is limited to the words the buffer really holds, in case the capacity is
        // larger.
        if (manager != nullptr)
            manager->InitializeDeadListBuffer(deadList, std::min(capacity, WordsOf(deadList)));
        ComputeBuffer& count = *GetGPUBuffer(uint32_t(m_DeadListCountBuffer));
        if (WordsOf(count) >= 1)
            count.SetData(&capacity, sizeof(capacity), 0);
    }
    if (m_HasGPUEvents)
        GetGPUBuffer(uint32_t(m_EventListBuffer))->SetCounterValue(0);
    ComputeBuffer& attributes = *GetGPUBuffer(uint32_t(m_AttributeBuffer));
    if (manager != nullptr)
        manager->ZeroInitializeBuffer(
            attributes, std::min(GetGPUBufferDesc(uint32_t(m_AttributeBuffer)).size, WordsOf(attributes)));
    if (m_SourceAttributeMapping >= 0)
    {
        const ComputeBuffer* source = GetGPUBuffer(uint32_t(GetDesc().buffers[m_SourceAttributeMapping].index));
        // Clearing first makes the resize write zeros to every word, not just to newly added ones.
        m_SourceStaging.clear();
        m_SourceStaging.resize_initialized(WordsOf(*source), 0u);
    }
}

// A null `destination` selects the batch's argument pool. CopyCountCommand then asks the pool for
// its buffer only when it runs, so items allocated after this call do not leave it with an
// outdated pointer.
void VFXParticleSystem::QueueCountCopy(VFXFrameBatch& batch, uint32_t step, ComputeBuffer* source,
                                       ComputeBuffer* destination, uint32_t byteOffset)
{
    const CountCopy copy{source, destination, destination == nullptr ? &batch.GetIndirectArgs() : nullptr, byteOffset};
    PushCommand(batch.GetUpdateList(), MakeCommandKey(&GetDesc(), step), &CopyCountCommand, this, &copy, sizeof(copy),
                alignof(CountCopy));
}

// Commands are queued under steps that fix their order within the system: 0 resets counters, 1
// uploads source attributes, 3 runs init, 4 onwards the updates, then output setup, count copies,
// and event-list copies last. With two updates these are steps 4 and 5 for the updates, then 6, 7
// and 8. Work that depends on the camera goes to the render list instead, with steps of its own.
void VFXParticleSystem::Update(const VFXEvaluationContext& context, VFXFrameBatch& batch)
{
    // Kept because InitCommand and GetRenderCallback need the argument pool but are not passed the
    // batch.
    m_Batch = &batch;
    const VFXSystemDesc& desc = GetDesc();
    const dynamic_array<VFXAttributeBuffer>& cpu = GetOwner().GetCPUBuffers();
    uint32_t spawned = 0;
    for (uint32_t input : m_SpawnerInputs)
    {
        const dynamic_array<uint32_t>& words = cpu[input].GetData();
        if (!words.empty())
        {
            const float count = FloatBits(words[0]);
            // The first word of a spawner's buffer is a float count. Values below 1, NaN and
            // values of 2^32 or more give 0, since converting a float that does not fit is
            // undefined; the fraction is dropped, so 2.7 spawns 2.
            spawned += count >= 1.0f && count < 4294967296.0f ? uint32_t(count) : 0u;
        }
    }
    // Without a dead list no slot is ever reused, so spawning stops at the capacity. With a
    // capacity of 1000 and 990 already spawned, a request for 30 is cut to 10. The inner minimum
    // keeps the subtraction from wrapping below zero.
    if (!m_HasDeadList)
        spawned = std::min(spawned, GetCapacity() - std::min(m_SpawnIndex, GetCapacity()));
    m_SpawnedCount = spawned;
    // Advanced already here, before any command runs; InitCommand subtracts m_SpawnedCount to get
    // back to the first new index.
    m_SpawnIndex += spawned;
    m_LocalToWorld = context.localToWorld;
    m_WorldToLocal = context.worldToLocal;
    m_DeltaTime = context.deltaTime;
    m_TotalTime = context.totalTime;
    m_Seed = context.seed;

    VFXCommandList& list = batch.GetUpdateList();
    const bool culled = context.culled;
    // Append counters have to return to zero before this frame's dispatches add to them, hence
    // step 0.
    if ((m_IndirectDraw && m_UpdateCount > 0) || !m_EventListOutBuffers.empty())
    {
        const uint32_t payload = culled ? 1u : 0u;
        PushCommand(list, MakeCommandKey(&desc, 0), &ResetCountersCommand, this, &payload, sizeof(payload), 4);
    }
    // For a system fed by GPU events the CPU cannot see whether anything is due, so init is queued
    // on every update and the indirect arguments decide how much it does.
    if (m_InitCount > 0 && (m_SpawnedCount != 0 || m_HasGPUEvents))
    {
        if (m_SourceAttributeMapping >= 0)
        {
            // Input i goes into element i: inputs beyond the buffer's elements have nowhere to go.
            const ComputeBuffer* source = GetGPUBuffer(uint32_t(desc.buffers[m_SourceAttributeMapping].index));
            const size_t elements = size_t(source->GetCount());
            // The staging array is filled now, while the CPU buffers hold this frame's values;
            // UploadSourceCommand sends it to the GPU at step 1, before init reads it at step 3.
            for (size_t i = 0; i < m_SpawnerInputs.size() && i < elements && i < m_SourcePlans.size(); ++i)
                VFXAttributeBuffer::ApplyGpuCopyPlan(m_SourcePlans[i], cpu[m_SpawnerInputs[i]], m_SourceStaging.data(),
                                                     m_SourceStaging.size(), 0, uint32_t(i));
            PushCommand(list, MakeCommandKey(&desc, 1), &UploadSourceCommand, this);
        }
        const TaskParameters init{0, m_HasGPUEvents ? 1u : 0u};
        PushCommand(list, MakeCommandKey(&desc, 3), &InitCommand, this, &init, sizeof(init), 4);
    }
    VFXManager* manager = GetVFXManager();
    for (uint32_t i = 0; i < m_UpdateCount; ++i)
    {
        const TaskParameters update{m_InitCount + i, 0};
        // Sorting depends on the camera, so this task goes to the render list and is left out when
        // the effect is culled. Plain updates still run when culled, which keeps the simulation
        // going out of sight.
        if (Task(m_InitCount + i).type == kVFXCameraSortUpdateTask)
        {
            if (culled)
                continue;
            const TaskParameters camera{m_InitCount + i, 1};
            VFXCommandList& render = batch.GetRenderList();
            PushCommand(render, MakeCommandKey(&desc, 0), &UpdateCommand, this, &camera, sizeof(camera), 4);
            // Step 1 follows the camera update at step 0, which supplies what is to be sorted. The
            // dead-list counter is passed along only when there is a dead list.
            if (manager != nullptr)
                manager->SortBuffer(render, MakeCommandKey(&desc, 1), GetGPUBuffer(uint32_t(m_SortBufferA)),
                                    GetGPUBuffer(uint32_t(m_SortBufferB)), GetGPUBuffer(uint32_t(m_IndirectBuffer)),
                                    GetMaxCount(),
                                    m_HasDeadList ? GetGPUBuffer(uint32_t(m_DeadListCountBuffer)) : nullptr);
            continue;
        }
        PushCommand(list, MakeCommandKey(&desc, i + 4), &UpdateCommand, this, &update, sizeof(update), 4);
    }
    // Queued after the last update, at step m_UpdateCount + 3, so the count reflects every slot
    // taken or freed this frame.
    if (m_HasDeadList)
        QueueCountCopy(batch, m_UpdateCount + 5, GetGPUBuffer(uint32_t(m_DeadListBuffer)),
                       GetGPUBuffer(uint32_t(m_DeadListCountBuffer)), 0);
    VFXIndirectArgsBuffer& pool = batch.GetIndirectArgs();
    if (!culled)
        for (uint32_t k = 0; k < m_OutputCount; ++k)
        {
            PushCommand(list, MakeCommandKey(&desc, m_UpdateCount + 4), &SetupOutputCommand, this, &k, sizeof(k), 4);
            Output& output = m_Outputs[k];
            if (!output.indirect)
                continue;
            const VFXTaskDesc& task = Task(m_InitCount + m_UpdateCount + k);
            if (task.type == kMeshOutput)
            {
                Mesh* mesh;
                uint32_t mask;
                if (!FindMesh(task, mesh, mask))
                    continue;
                // All bits set means that no item has been taken yet. The slot keeps the first
                // item only: DrawMeshesIndirect steps 20 bytes per drawn sub-mesh from there, so
                // the items of one output have to be consecutive, and nothing else may allocate
                // inside this loop.
                output.argsSlot = 0xFFFFFFFFu;
                const int32_t subMeshes = mesh->GetSubMeshCount();
                for (int32_t s = 0; s < subMeshes && s < 32; ++s)
                {
                    if ((mask & (1u << s)) == 0)
                        continue;
                    const uint32_t item = pool.Allocate();
                    if (output.argsSlot == 0xFFFFFFFFu)
                        output.argsSlot = item;
                    const SubMesh& sub = mesh->GetSubMesh(std::min(s, subMeshes - 1));
                    // Turns a byte offset into an index offset: byte 600 is index 300 with 16-bit
                    // indices and index 150 with 32-bit ones.
                    const uint32_t first = sub.firstByte / (mesh->GetIndexFormat() == 1 ? 4u : 2u);
                    const uint32_t entry[4] = {4, sub.indexCount, first, sub.baseVertex};
                    std::memcpy(pool.GetEntry(item), entry, sizeof(entry));
                    // Each sub-mesh has its own arguments but shares the particle count, so the
                    // same counter is copied once per item.
                    QueueCountCopy(batch, m_UpdateCount + 5, GetGPUBuffer(uint32_t(m_IndirectBuffer)), nullptr,
                                   item * 4);
                }
                continue;
            }
            const uint32_t item = pool.Allocate();
            output.argsSlot = item;
            // Removing the phase bits leaves the output kind, the number that also picks the row
            // in kDraws; mesh items store 4 in the same place. The count is not known here and
            // arrives through the copy queued below.
            const uint32_t entry[4] = {uint32_t(task.type) & ~uint32_t(kVFXOutputTaskFirst), 0, 0, 0};
            std::memcpy(pool.GetEntry(item), entry, sizeof(entry));
            QueueCountCopy(batch, m_UpdateCount + 5, GetGPUBuffer(uint32_t(m_IndirectBuffer)), nullptr, item * 4);
        }
    dynamic_array<int32_t>& heads = GetOwner().GetGPUBufferEntries();
    for (uint32_t b : m_EventListOutBuffers)
    {
        const uint32_t item = pool.Allocate();
        // Forms a linked list through the pool: the second word holds the previous head for this
        // buffer, and the new item then becomes the head. If the head was 5 and item 9 is
        // allocated, entry 9 points to 5 and the head is 9. InitCommand of the receiving system
        // starts from that head.
        const uint32_t entry[4] = {0xFFFFFFFFu, b < heads.size() ? uint32_t(heads[b]) : 0u, 0, 0};
        std::memcpy(pool.GetEntry(item), entry, sizeof(entry));
        if (b < heads.size())
            heads[b] = int32_t(item);
        // One step after the other count copies, hence after all of this system's updates, whose
        // events it has to include.
        QueueCountCopy(batch, m_UpdateCount + 6, GetGPUBuffer(b), nullptr, item * 4);
    }
}

// The payload is 1 when the effect is culled. Event lists are emptied either way because other
// systems may feed on them, while the indirect buffer matters only to outputs that will be drawn.
void VFXParticleSystem::ResetCountersCommand(void* system, const void* parameters)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    const bool culled = *static_cast<const uint32_t*>(parameters) != 0;
    for (uint32_t b : self.m_EventListOutBuffers)
        self.GetGPUBuffer(b)->SetCounterValue(0);
    if (!culled && self.m_IndirectDraw)
        self.GetGPUBuffer(uint32_t(self.m_IndirectBuffer))->SetCounterValue(0);
}

void VFXParticleSystem::UploadSourceCommand(void* system, const void*)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    ComputeBuffer* source = self.GetGPUBuffer(uint32_t(self.GetDesc().buffers[self.m_SourceAttributeMapping].index));
    // Takes the smaller of the GPU buffer and the staging array, so neither is overrun. If Reset
    // has not sized the staging array yet, the size is 0 and nothing is sent.
    const size_t bytes = std::min(size_t(source->GetCount() * source->GetStride()), self.m_SourceStaging.size() * 4);
    if (bytes != 0)
        source->SetData(self.m_SourceStaging.data(), bytes, 0);
}

void VFXParticleSystem::CopyCountCommand(void*, const void* parameters)
{
    const CountCopy& copy = *static_cast<const CountCopy*>(parameters);
    // The pool's buffer is fetched now rather than when queued; if there is none, the copy is
    // skipped.
    ComputeBuffer* destination = copy.pool != nullptr ? copy.pool->GetRawBuffer() : copy.destination;
    if (copy.source != nullptr && destination != nullptr)
        ComputeBuffer::CopyCount(copy.source, destination, copy.byteOffset);
}

// Variant 0 dispatches for a spawn count known to the CPU, variant 1 for events whose number only
// the GPU knows. Shader values are set before the dispatch because the dispatch uses them as they
// are at that point.
void VFXParticleSystem::InitCommand(void* system, const void* parameters)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    const TaskParameters& p = *static_cast<const TaskParameters*>(parameters);
    const VFXTaskDesc& task = self.Task(p.task);
    ComputeShader* shader = self.GetComputeShader(task);
    if (shader == nullptr)
        return;
    VFXProfileScope scope(s_InitMarker);
    if (p.variant == 0)
    {
        const VFXDispatchSize size = VFXManager::ComputeDispatchSize(self.m_SpawnedCount, kGroupSize);
        SetWord(*shader, N().nbSpawned, self.m_SpawnedCount);
        // Passes the index of the first new particle. If 100 existed and 30 were spawned,
        // m_SpawnIndex is already 130 and the shader gets 100.
        SetWord(*shader, N().spawnIndex, self.m_SpawnIndex - self.m_SpawnedCount);
        SetWord(*shader, N().dispatchWidth, uint32_t(size.x));
        SetWord(*shader, N().systemSeed, self.m_Seed);
        self.DispatchTask(task, size);
        return;
    }
    const dynamic_array<int32_t>& heads = self.GetOwner().GetGPUBufferEntries();
    // Read when the command runs, so it sees the heads left by the Update calls made up to then. A
    // buffer index beyond the table falls back to head 0.
    const uint32_t head = size_t(self.m_EventListBuffer) < heads.size() ? uint32_t(heads[self.m_EventListBuffer]) : 0u;
    SetWord(*shader, N().systemSeed, self.m_Seed);
    SetWord(*shader, N().nbMax, self.GetCapacity());
    SetWord(*shader, N().offsetInAdditionalOutput, head);
    VFXIndirectArgsBuffer& pool = self.m_Batch->GetIndirectArgs();
    const ComputeBuffer* additional = pool.GetAdditionalBuffer();
    vfxproperties::SetKernelBuffer(*shader, 0, N().inputAdditional.index, additional);
    // The head is an item number, so head 3 reads its group counts from byte 60. Without an
    // argument buffer nothing is dispatched.
    if (ComputeBuffer* arguments = pool.GetIndirectArgsBuffer())
        self.DispatchTaskIndirect(task, *arguments, head * kArgsBytes);
}

void VFXParticleSystem::UpdateCommand(void* system, const void* parameters)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    const TaskParameters& p = *static_cast<const TaskParameters*>(parameters);
    const VFXTaskDesc& task = self.Task(p.task);
    ComputeShader* shader = self.GetComputeShader(task);
    // Before the first spawn a system without dead list or GPU events has a bound of 0, and there
    // is nothing to dispatch.
    const uint32_t n = self.GetMaxCount();
    if (shader == nullptr || n == 0)
        return;
    VFXProfileScope scope(s_UpdateMarker);
    const VFXDispatchSize size = VFXManager::ComputeDispatchSize(n, kGroupSize);
    SetWord(*shader, N().nbMax, n);
    SetWord(*shader, N().dispatchWidth, uint32_t(size.x));
    SetWord(*shader, N().systemSeed, self.m_Seed);
    // Only the camera-sort task, queued on the render list, needs the camera.
    if (p.variant == 1)
        SetCameraPosition(*shader);
    self.DispatchTask(task, size);
}

// Refreshes one output's material before drawing. `k` counts outputs only, so the init and update
// tasks are added to reach the task; an output without a material is skipped.
void VFXParticleSystem::SetupOutputCommand(void* system, const void* parameters)
{
    VFXParticleSystem& self = *static_cast<VFXParticleSystem*>(system);
    const uint32_t k = *static_cast<const uint32_t*>(parameters);
    Material* material = k < self.m_Outputs.size() ? self.m_Outputs[k].material : nullptr;
    if (material == nullptr)
        return;
    const VFXTaskDesc& task = self.Task(self.m_InitCount + self.m_UpdateCount + k);
    // Comes before the setters, so that they write to data belonging to this material alone and
    // not to data shared with others.
    material->UnshareMaterialData();
    // Count and seed travel as raw bits in a float slot; converting them would lose precision
    // above 2^24.
    material->SetFloat(N().nbMax.index, FloatBits(self.GetMaxCount()));
    material->SetFloat(N().systemSeed.index, FloatBits(self.m_Seed));
    self.SetMaterialBakedTexture(*material);
    self.SetMaterialBuffers(*material, task.buffers);
    self.SetMaterialValues(*material, task.values);
}

// False means there is nothing to draw: no mesh, no sub-meshes, or an empty or unreadable mask.
// Update and GetRenderCallback share this test, so an output that got no arguments for this reason
// gets no draw function either.
bool VFXParticleSystem::FindMesh(const VFXTaskDesc& task, Mesh*& mesh, uint32_t& mask) const
{
    const VFXMapping* meshParam = FindParam(task.params, N().mesh);
    const VFXMapping* maskParam = FindParam(task.params, N().subMeshMask);
    if (meshParam == nullptr || maskParam == nullptr)
        return false;
    mesh = GetMeshValue(uint32_t(meshParam->index));
    const uint32_t* maskWords = GetValue(uint32_t(maskParam->index));
    mask = maskWords != nullptr ? *maskWords : 0u;
    return mesh != nullptr && mesh->GetSubMeshCount() > 0 && mask != 0;
}

void VFXParticleSystem::GetOutputs(dynamic_array<VFXRenderEntry>& entries)
{
    // The entry carries the task's place in the whole list, not k; GetRenderCallback expects that
    // number back and subtracts the same counts.
    for (uint32_t k = 0; k < m_OutputCount; ++k)
        entries.push_back(MakeRenderEntry(m_Outputs[k].material, m_InitCount + m_UpdateCount + k));
}

namespace
{
namespace vfxparticles
{
// Looks the buffer up at draw time, because the pool may not have one yet when the callback is
// made. A missing pool or buffer gives null.
GfxBuffer* ArgumentsOf(const VFXParticleSystem::DrawRecord& record)
{
    ComputeBuffer* arguments = record.argsPool != nullptr ? record.argsPool->GetIndirectArgsBuffer() : nullptr;
    return arguments != nullptr ? arguments->GetBuffer() : nullptr;
}

// In the direct functions `amount` is a particle count; in the indirect ones it is a byte offset
// into the argument buffer. GetRenderCallback chooses the meaning together with the function.
void DrawPoints(void* data, uint32_t)
{
    const auto& record = *static_cast<const VFXParticleSystem::DrawRecord*>(data);
    VFXProfileScope scope(s_DrawMarkers[0]);
    DrawUtil::DrawProcedural(kDrawTopologyPoints, int32_t(record.amount), 1);
}
void DrawPointsIndirect(void* data, uint32_t)
{
    const auto& record = *static_cast<const VFXParticleSystem::DrawRecord*>(data);
    VFXProfileScope scope(s_DrawMarkers[1]);
    DrawUtil::DrawProceduralIndirect(kDrawTopologyPoints, ArgumentsOf(record), record.amount);
}
void DrawLines(void* data, uint32_t)
{
    const auto& record = *static_cast<const VFXParticleSystem::DrawRecord*>(data);
    VFXProfileScope scope(s_DrawMarkers[2]);
    // Two vertices per line, so 10 particles draw 20.
    DrawUtil::DrawProcedural(kDrawTopologyLines, int32_t(record.amount * 2), 1);
}
void DrawLinesIndirect(void* data, uint32_t)
{
    const auto& record = *static_cast<const VFXParticleSystem::DrawRecord*>(data);
    VFXProfileScope scope(s_DrawMarkers[3]);
    DrawUtil::DrawProceduralIndirect(kDrawTopologyLines, ArgumentsOf(record), record.amount);
}
// Batches of `batch` primitives of `indices` indices from the shared buffer: one instance when they fit.
void DrawBatched(GfxBuffer* indexBuffer, uint32_t amount, uint32_t indices, uint32_t batch, uint32_t shift)
{
    if (indexBuffer == nullptr || amount == 0)
        return;
    // The shared index buffer has to cover eight batches: up to 16384 quads or 8192 hexahedra go
    // out as one instance. Beyond that the batch repeats as instances, rounded up: 20000 quads
    // need (20000 + 2047) >> 11 = 10 instances, which span 20480 quads.
    if (amount <= batch * 8)
        DrawUtil::DrawProceduralIndexed(kDrawTopologyTriangles, indexBuffer, int32_t(amount * indices), 1);
    else
        DrawUtil::DrawProceduralIndexed(kDrawTopologyTriangles, indexBuffer, int32_t(batch * indices),
                                        int32_t((uint64_t(amount) + batch - 1) >> shift));
}
void DrawQuads(void* data, uint32_t)
{
    const auto& record = *static_cast<const VFXParticleSystem::DrawRecord*>(data);
    VFXProfileScope scope(s_DrawMarkers[4]);
    VFXManager* manager = GetVFXManager();
    // Six indices make the two triangles of a quad. The shift must be the base-2 logarithm of the
    // batch, here 2^11 = 2048.
    DrawBatched(manager != nullptr ? manager->GetQuadIndexBuffer() : nullptr, record.amount, 6, 2048, 11);
}
void DrawQuadsIndirect(void* data, uint32_t)
{
    const auto& record = *static_cast<const VFXParticleSystem::DrawRecord*>(data);
    VFXProfileScope scope(s_DrawMarkers[5]);
    VFXManager* manager = GetVFXManager();
    if (GfxBuffer* indices = manager != nullptr ? manager->GetQuadIndexBuffer() : nullptr)
        DrawUtil::DrawProceduralIndexedIndirect(kDrawTopologyTriangles, indices, ArgumentsOf(record), record.amount);
}
void DrawHexahedra(void* data, uint32_t)
{
    const auto& record = *static_cast<const VFXParticleSystem::DrawRecord*>(data);
    VFXProfileScope scope(s_DrawMarkers[6]);
    VFXManager* manager = GetVFXManager();
    // A hexahedron has six faces of six indices, 36 in all; the batch is 2^10 = 1024.
    DrawBatched(manager != nullptr ? manager->GetHexahedronIndexBuffer() : nullptr, record.amount, 36, 1024, 10);
}
void DrawHexahedraIndirect(void* data, uint32_t)
{
    const auto& record = *static_cast<const VFXParticleSystem::DrawRecord*>(data);
    VFXProfileScope scope(s_DrawMarkers[7]);
    VFXManager* manager = GetVFXManager();
    if (GfxBuffer* indices = manager != nullptr ? manager->GetHexahedronIndexBuffer() : nullptr)
        DrawUtil::DrawProceduralIndexedIndirect(kDrawTopologyTriangles, indices, ArgumentsOf(record), record.amount);
}
// True means that the caller must give up. It logs an error each time, so a mesh output on a
// device without instancing reports on every draw.
bool RefuseWithoutInstancing()
{
    if (IsInstancingSupported())
        return false;
    ErrorString("VFXMesh rendering requires instancing");
    return true;
}
// Draws one instance per particle for each sub-mesh in the mask. The limit of 32 matches the
// mask's width and the loop in Update.
void DrawMeshes(void* data, uint32_t channels)
{
    const auto& record = *static_cast<const VFXParticleSystem::DrawRecord*>(data);
    VFXProfileScope scope(s_DrawMarkers[8]);
    if (record.mesh == nullptr || RefuseWithoutInstancing())
        return;
    const int32_t subMeshes = record.mesh->GetSubMeshCount();
    for (int32_t s = 0; s < subMeshes && s < 32; ++s)
        if ((record.subMeshMask & (1u << s)) != 0)
            DrawUtil::DrawMeshInstanced(channels, *record.mesh, s, int32_t(record.amount));
}
void DrawMeshesIndirect(void* data, uint32_t channels)
{
    const auto& record = *static_cast<const VFXParticleSystem::DrawRecord*>(data);
    VFXProfileScope scope(s_DrawMarkers[9]);
    if (record.mesh == nullptr || RefuseWithoutInstancing())
        return;
    const int32_t subMeshes = record.mesh->GetSubMeshCount();
    // Counts the sub-meshes drawn, not those passed over, since Update allocated items only for
    // set bits. With mask 5, sub-mesh 0 uses the first item and sub-mesh 2 the second, 20 bytes
    // on.
    uint32_t drawn = 0;
    for (int32_t s = 0; s < subMeshes && s < 32; ++s)
        if ((record.subMeshMask & (1u << s)) != 0)
            DrawUtil::DrawMeshIndirect(channels, *record.mesh, s, ArgumentsOf(record),
                                       record.amount + drawn++ * kArgsBytes);
}

// The row is the output kind from the low bits of the task type, the column 0 for direct and 1 for
// indirect. Changing the order would pair tasks with the wrong draw function.
const VFXDrawFunction kDraws[5][2] = {{&DrawPoints, &DrawPointsIndirect},
                                      {&DrawLines, &DrawLinesIndirect},
                                      {&DrawQuads, &DrawQuadsIndirect},
                                      {&DrawHexahedra, &DrawHexahedraIndirect},
                                      {&DrawMeshes, &DrawMeshesIndirect}};
} // namespace vfxparticles
} // namespace

// Returns an empty callback for a task that is not an output, or for a mesh output with nothing to
// draw. The record it fills belongs to the system, so the system has to outlive the callback, and
// a new call for the same task overwrites it.
VFXRenderCallback VFXParticleSystem::GetRenderCallback(Material*, uint32_t taskIndex)
{
    VFXRenderCallback callback;
    if (taskIndex < m_InitCount + m_UpdateCount || taskIndex >= m_InitCount + m_UpdateCount + m_OutputCount)
        return callback;
    const uint32_t k = taskIndex - m_InitCount - m_UpdateCount;
    DrawRecord& record = m_DrawRecords[k];
    // Starts from a clean record so that no mesh or mask from an earlier call remains.
    record = DrawRecord();
    record.argsPool = m_Batch != nullptr ? &m_Batch->GetIndirectArgs() : nullptr;
    const Output& output = m_Outputs[k];
    // An indirect output in slot 3 gets the byte offset 60; a direct one gets the number of
    // particle slots to draw.
    record.amount = output.indirect ? output.argsSlot * kArgsBytes : GetMaxCount();
    const VFXTaskDesc& task = Task(taskIndex);
    if (task.type == kMeshOutput && !FindMesh(task, record.mesh, record.subMeshMask))
        return callback;
    callback.draw = kDraws[uint32_t(task.type) & 7u][output.indirect ? 1 : 0];
    callback.userData = &record;
    return callback;
}

// Grows the box by the evaluated bounds. If either value is unmapped or cannot be read, the box
// stays as it was.
void VFXParticleSystem::ComputeBounds(MinMaxAABB& box) const
{
    if (m_BoundsCenterValue < 0 || m_BoundsSizeValue < 0)
        return;
    const uint32_t* centre = GetValue(uint32_t(m_BoundsCenterValue), 3);
    const uint32_t* size = GetValue(uint32_t(m_BoundsSizeValue), 3);
    if (centre == nullptr || size == nullptr)
        return;
    Vector3f c, s;
    std::memcpy(&c, centre, sizeof(c));
    std::memcpy(&s, size, sizeof(s));
    // The size is the full extent, so half goes to each side: centre (0, 1, 0) with size (2, 4, 2)
    // spans (-1, -1, -1) to (1, 3, 1).
    box.Encapsulate(c - s * 0.5f);
    box.Encapsulate(c + s * 0.5f);
}

VFXSystemTypeFunctions GetVFXParticleSystemFunctions()
{
    VFXSystemTypeFunctions functions;
    functions.validate = &VFXParticleSystem::Validate;
    functions.create = &VFXParticleSystem::Create;
    return functions;
}
