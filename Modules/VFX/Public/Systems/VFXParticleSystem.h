#pragma once
// Particles that live only in GPU buffers. Each frame the system counts what its spawners hand it, queues the
// upload of their attributes, the initialisation and update kernels (the camera-sorted one on the per-camera
// list), the counter copies into indirect arguments and the set-up of its output materials; the effect's
// renderer later draws each output as points, lines, quads, hexahedra or mesh instances, with a count known
// here or with arguments the GPU filled.

#include "Modules/VFX/Public/Systems/VFXSystem.h"
#include "Modules/VFX/Public/VFXAttributeBuffer.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Mesh;
class VFXIndirectArgsBuffer;

class VFXParticleSystem final : public VFXSystem
{
public:
    // Whether the description can run as a particle system; silent.
    static bool Validate(VisualEffect& component, uint32_t systemIndex);
    static VFXSystem* Create(VisualEffect& component, uint32_t systemIndex);

    VFXParticleSystem(VisualEffect& owner, uint32_t systemIndex);
    ~VFXParticleSystem() override;

    // Counts to zero, the dead list full, the event counter and the attributes cleared, on the device at once.
    void Reset() override;
    void Update(const VFXEvaluationContext& context, VFXFrameBatch& batch) override;
    void GetOutputs(dynamic_array<VFXRenderEntry>& entries) override;
    VFXRenderCallback GetRenderCallback(Material* material, uint32_t taskIndex) override;
    void ComputeBounds(MinMaxAABB& box) const override;

    // What a draw reads: a particle count, or the byte offset of its arguments in the pool.
    struct DrawRecord
    {
        uint32_t amount = 0;
        Mesh* mesh = nullptr;
        uint32_t subMeshMask = 0xFFFFFFFFu;
        VFXIndirectArgsBuffer* argsPool = nullptr;
        const VFXParticleSystem* system = nullptr;
        uint32_t output = 0;
    };
    struct Output
    {
        Material* material;
        bool indirect;
        uint32_t argsSlot;
    };

    uint32_t GetSpawnedCount() const { return m_SpawnedCount; }
    uint32_t GetSpawnIndex() const { return m_SpawnIndex; }
    // The particle count the kernels see: the capacity with a dead list or GPU events, else the spawned total.
    uint32_t GetMaxCount() const;
    uint32_t GetCapacity() const { return GetDesc().capacity; }
    const dynamic_array<Output>& GetOutputRecords() const { return m_Outputs; }
    const dynamic_array<uint32_t>& GetSourceStaging() const { return m_SourceStaging; }

    // The command bodies.
    static void InitCommand(void* system, const void* parameters);
    static void UpdateCommand(void* system, const void* parameters);
    static void SetupOutputCommand(void* system, const void* parameters);
    static void ResetCountersCommand(void* system, const void* parameters);
    static void UploadSourceCommand(void* system, const void* parameters);
    static void CopyCountCommand(void* system, const void* parameters);

private:
    int32_t FindBuffer(const char* name) const;
    const VFXTaskDesc& Task(uint32_t index) const { return GetDesc().tasks[index]; }
    // The mesh and the sub-mesh mask of a mesh output; false when it draws nothing.
    bool FindMesh(const VFXTaskDesc& task, Mesh*& mesh, uint32_t& mask) const;
    void QueueCountCopy(VFXFrameBatch& batch, uint32_t step, ComputeBuffer* source, ComputeBuffer* destination,
                        uint32_t byteOffset);

    uint32_t m_SpawnedCount = 0;
    uint32_t m_SpawnIndex = 0;
    Matrix4x4f m_LocalToWorld = Matrix4x4f::identity;
    Matrix4x4f m_WorldToLocal = Matrix4x4f::identity;
    float m_DeltaTime = 0.0f;
    float m_TotalTime = 0.0f;
    uint32_t m_Seed = 0;

    int32_t m_BoundsCenterValue = -1;
    int32_t m_BoundsSizeValue = -1;
    bool m_HasDeadList = false;
    int32_t m_DeadListBuffer = -1;
    int32_t m_DeadListCountBuffer = -1;
    bool m_HasGPUEvents = false;
    int32_t m_EventListBuffer = -1;
    int32_t m_AttributeBuffer = -1;
    int32_t m_SourceAttributeMapping = -1;
    bool m_IndirectDraw = false;
    int32_t m_IndirectBuffer = -1;
    int32_t m_SortBufferA = -1;
    int32_t m_SortBufferB = -1;

    uint32_t m_InitCount = 0;
    uint32_t m_UpdateCount = 0;
    uint32_t m_OutputCount = 0;
    dynamic_array<Output> m_Outputs;
    dynamic_array<uint32_t> m_EventListOutBuffers;
    dynamic_array<DrawRecord> m_DrawRecords;
    dynamic_array<uint32_t> m_SpawnerInputs;
    dynamic_array<uint32_t> m_SourceStaging;
    dynamic_array<VFXAttributeBuffer::GatherList> m_SourcePlans;
    VFXFrameBatch* m_Batch = nullptr;
};

// The factory's entry for particle systems.
VFXSystemTypeFunctions GetVFXParticleSystemFunctions();
