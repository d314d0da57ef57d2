#pragma once
// Where one mesh request's arrays live while they cross from a meshing provider to the engine: one 16-byte
// aligned block that grows to the largest mesh it has held and never shrinks, carved into the arrays back to
// back (AllocateMesh), or the provider's own arrays adopted without a copy (SetMesh). Optional arrays outside
// the allowed attributes are never accepted. Serves one request at a time, from the thread that generates it;
// no lock.

#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystemInterface.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

class ZorvaXRMeshDataAllocator
{
public:
    explicit ZorvaXRMeshDataAllocator(MemLabelId label = kMemVR) : m_BufferLabel(label) {}
    virtual ~ZorvaXRMeshDataAllocator();
    ZorvaXRMeshDataAllocator(const ZorvaXRMeshDataAllocator&) = delete;
    ZorvaXRMeshDataAllocator& operator=(const ZorvaXRMeshDataAllocator&) = delete;

    // Null, with nothing reserved and the working description cleared, when the byte size overflows.
    MeshDescription* AllocateMesh(uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat, uint32_t requested,
                                  int32_t meshTag);
    void SetMesh(const MeshDescription& description);
    void SetUserValue(uint64_t value) { m_UserValue = value; }

    void SetAllowedAttributes(uint32_t allowed) { m_AllowedAttributes = allowed; }
    uint32_t GetAllowedAttributes() const { return m_AllowedAttributes; }
    uint32_t GetAttributes() const { return m_Attributes; }
    const MeshDescription& GetWorkingDescription() const { return m_Working; }
    const MeshDescription& GetPublishedDescription() const { return m_Published; }
    uint64_t GetUserValue() const { return m_UserValue; }
    bool IsEngineOwned() const { return m_EngineOwned; }
    const void* GetBuffer() const { return m_Buffer; }
    uint64_t GetBufferCapacity() const { return m_BufferCapacity; }
    // Ready for the next request: no mesh, no attributes, no user value; the buffer stays.
    void Reset();

private:
    MemLabelId m_BufferLabel;
    void* m_Buffer = nullptr;
    uint64_t m_BufferCapacity = 0;
    uint32_t m_AllowedAttributes = 0;
    uint32_t m_Attributes = 0;
    MeshDescription m_Working = {};
    MeshDescription m_Published = {};
    uint64_t m_UserValue = 0;
    bool m_EngineOwned = false;
};
