#pragma once
// The per-frame dynamic vertex and index buffer of a device: a caller asks for a chunk of vertex and index
// space, writes into it, releases it with the counts written and draws it. Each device owns one, made on
// first use (GfxDevice::GetDynamicVBO).

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

class GfxDevice;
struct DynamicVBOChunkDrawParams;

class DynamicVBO
{
public:
    explicit DynamicVBO(GfxDevice& device) : m_Device(device) {}
    virtual ~DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // False when there is no room; the write pointers are cleared then.
    virtual bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                          int32_t renderMode, void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(uint32_t verticesWritten, uint32_t indicesWritten) = 0;
    virtual void DrawChunk(const DynamicVBOChunkDrawParams& params) = 0;
    // Destroys the buffers the device's dynamic buffers retired during the frame.
    virtual void ReleaseRetiredBuffers() = 0;

    GfxDevice& GetDevice() const { return m_Device; }

private:
    GfxDevice& m_Device;
};

// The device's own dynamic vertex buffer, made under `label`. Meshes supply the buffer; until they do a
// device has none and this returns null.
DynamicVBO* CreateDynamicVBO(GfxDevice& device, MemLabelId label);
