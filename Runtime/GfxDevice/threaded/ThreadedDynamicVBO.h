#pragma once
// The recording client's dynamic vertex buffer. While the client writes a stream, a chunk is staged in
// main-thread memory: releasing it sends its bytes (10133) and drawing it sends the caller's draw record
// (10134); the render thread replays both on the real device's buffer. Otherwise every operation goes to the
// real device's buffer as it is.

#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexSize, uint32_t indexCount, int32_t mode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const DynamicVBOChunkDrawParams& params) override;
    // Serializing: 10135, which runs it on the render thread.
    void ReleaseAllThreadBuffers() override;

private:
    bool Serializing() const;
    DynamicVBO* RealVBO() const;

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t, 32> m_VertexStaging;
    dynamic_array<uint8_t, 32> m_IndexStaging;
};
