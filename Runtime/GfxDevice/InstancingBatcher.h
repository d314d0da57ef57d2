#pragma once
// GPU instancing: one draw for many copies of a mesh with one material. Values that differ per copy live in
// struct arrays of constant buffers whose names begin with "ZorvaInstancing". The batcher reads the layouts of
// a pass's programs, records where each per-instance value sits, works out how many instances fit one draw,
// and then draws in batches: size and allocate the buffer updates, write every instance's values into them,
// apply them, and issue one instanced draw per run of instances, passing the run's first instance within the
// batch as "zorva_BaseInstanceID".

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <utility>

class GfxDevice;
class GpuProgramParameters;
class RenderNodeQueue;
class ShaderKeywordSet;
class ShaderPropertySheet;

enum InstancingSupportBits : uint32_t
{
    kInstancingSupported = 1u << 0,
    kInstancingBufferSizing = 1u << 1,
    // Buffer sizes rounded up to 32 instances and 2048 bytes.
    kInstancingSizeRounding = 1u << 2,
    // Buffers sized to the exact need.
    kInstancingSizeExact = 1u << 3,
};

extern uint32_t InstancingSupportFlags;
// The capabilities' largest constant buffer, at most 65536 bytes.
extern uint32_t InstancingBufferBudget;
extern uint32_t InstancingMaxInstances;

// Rebuilds the three globals from the graphics capabilities; runs each time they are final.
void UpdateInstancingSupport();
void RegisterInstancingSupportCallback();
void UnregisterInstancingSupportCallback();
bool IsInstancingBufferSizingFull();
// Mode 1 "INSTANCING_ON", mode 2 "PROCEDURAL_INSTANCING_ON", mode 0 neither.
void SetInstancingKeywords(ShaderKeywordSet& keywords, int32_t mode);

// What the fill jobs of a draw read after the call that scheduled them has returned: the render-node records
// of the run (the caller's own list is cleared and refilled for the next run meanwhile). Counted: the caller
// and every fill job hold a reference, the last one frees it on whichever thread drops it.
class InstancingJobContext
{
public:
    static InstancingJobContext* Create();
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    dynamic_array<BatchInstanceData>& GetRecords() { return m_Records; }

private:
    std::atomic<int32_t> m_RefCount{1};
    dynamic_array<BatchInstanceData> m_Records{kMemTempJobAlloc};
};

class InstancingBatcher
{
public:
    // Writes the values of instances [first, first + count) into the update blocks (one per buffer).
    typedef void (*FillFunction)(const InstancingBatcher& batcher, void* userData, uint32_t first, uint32_t count,
                                 void* const* blocks);
    // Issues the draw of instanceCount instances of a prepared batch.
    typedef void (*DrawFunction)(void* userData, uint32_t first, uint32_t instanceCount);

    enum : uint32_t
    {
        kNoInstanceLimit = 0xFFFFFFFFu,
        kMaxInstancingBuffers = 8,
    };

    InstancingBatcher();
    // One layout per stage of the pass; a null entry skips that stage.
    void Init(const GpuProgramParameters* const* programs, int32_t stageCount);

    bool IsSheetCompatible(const ShaderPropertySheet& sheet) const;
    uint32_t GetInstanceCount(uint32_t itemCount, uint32_t& itemsPerInstance, uint32_t& shOffset,
                              uint32_t& item11Offset, uint32_t& item12Offset) const;

    // Sizes the per-batch buffers for count instances (remapping them on the device when sizing) and allocates
    // their updates. False when a buffer's layout leaves no room for an instance.
    bool PrepareConstantBuffers(GfxDevice& device, uint32_t count);
    void ApplyConstantBufferUpdates(GfxDevice& device);
    // Gives the device back the buffers' declared sizes after a sized run.
    void RestoreConstantBuffers(GfxDevice& device);

    // Batches of at most maxInstances: prepare, fill, apply, draw. False when nothing could be drawn.
    bool DrawBatches(GfxDevice& device, uint32_t count, FillFunction fill, DrawFunction draw, void* userData);
    // Draws count instances (when negative: the index list's length, else the size of the per-instance
    // "zorva_ObjectToWorldArray") with values from the source's arrays, falling back to the material's; the
    // ordinary values the programs read are passed on through a temporary sheet.
    bool DrawMeshInstanced(GfxDevice& device, const ExplicitInstanceSource& source, const ShaderPropertySheet* material,
                           int32_t count, DrawFunction draw, void* userData);
    // Readies the draw of a run of render-node records for its first record; false skips the run.
    typedef bool (*RunStateFunction)(void* userData, const BatchInstanceData& first);
    // Issues the readied draw with instanceCount instances.
    typedef void (*RunDrawFunction)(void* userData, uint32_t instanceCount);
    // Draws render-node records instanced: itemCount slots, GetInstanceCount's itemsPerInstance per instance
    // (its node record, then the light-probe, occlusion and lightmap vectors the layout reads per instance).
    // The instances split into runs of one geometry and sub-mesh and into batches of at most maxInstances; each
    // batch's values come from its nodes and slots (material: the fallback of ordinary values), each run is one
    // draw seeing its offset in the batch as "zorva_BaseInstanceID". False when nothing could be drawn.
    bool RenderNodes(GfxDevice& device, const RenderNodeQueue& queue, const BatchInstanceData* records,
                     uint32_t itemCount, const ShaderPropertySheet* material, RunStateFunction applyRunState,
                     RunDrawFunction draw, void* userData);
    // With buffer sizing, the buffers for maxInstances filled with instance 0 of an empty sheet.
    bool DrawDefaultBatch(GfxDevice& device);

    // The context RenderNodes' fill jobs hold (its records must be the ones handed to RenderNodes) and the list
    // their fences are appended to; the caller completes those fences while the render nodes, their sheets and
    // the material still exist. Without a context each call waits for its fill jobs before it returns. Null
    // clears; the batcher keeps no reference of its own.
    void SetJobContext(InstancingJobContext* context, dynamic_array<JobFence>* fences)
    {
        m_JobContext = context;
        m_JobFences = fences;
    }

    bool UsesBufferSizing() const { return m_UseBufferSizing; }
    uint32_t GetMaxInstances() const { return m_MaxInstances; }
    uint32_t GetBuiltinMask() const { return m_BuiltinMask; }
    // The built-in groups written as one block per instance (FindContiguousBuiltinGroups).
    uint32_t GetContiguousGroups() const { return m_ContiguousGroups; }
    const dynamic_array<InstancedProperty>& GetProperties() const { return m_Properties; }
    const dynamic_array<uint64_t>& GetConstantBuffers() const { return m_ConstantBuffers; }
    // The sizes handed to the device by the last preparation.
    const uint32_t* GetPreparedSizes() const { return m_Sizes; }
    // Kind 0 to 2 an instanced scalar, vector or matrix; 3 an ordinary value a program reads; -1 unknown.
    int32_t FindPropertyKind(int32_t name) const;

private:
    void AddPropertyKind(int32_t name, int32_t kind) { m_PropertyKinds.push_back(std::make_pair(name, kind)); }
    // Schedules the fill of instances [first, first + count) into the prepared blocks; the fence goes to the
    // device with the updates.
    JobFence ScheduleFill(uint32_t first, uint32_t count, const ShaderPropertySheet* material,
                          const RenderNodeInstanceSource* nodes, const ExplicitInstanceSource* arrays);
    void ApplyConstantBufferUpdates(GfxDevice& device, JobFence& fence);

    bool m_UseBufferSizing = false;
    uint32_t m_MaxInstances = kNoInstanceLimit;
    uint32_t m_BuiltinMask = 0;
    uint32_t m_ContiguousGroups = 0;
    dynamic_array<std::pair<int32_t, int32_t>> m_PropertyKinds{kMemDynamicArray};
    dynamic_array<uint64_t> m_ConstantBuffers{kMemDynamicArray};
    dynamic_array<uint32_t> m_LastProperty{kMemDynamicArray};
    dynamic_array<InstancedProperty> m_Properties{kMemDynamicArray};
    void* m_Blocks[kMaxInstancingBuffers] = {};
    uint32_t m_Sizes[kMaxInstancingBuffers] = {};
    InstancingJobContext* m_JobContext = nullptr;
    dynamic_array<JobFence>* m_JobFences = nullptr;
};
