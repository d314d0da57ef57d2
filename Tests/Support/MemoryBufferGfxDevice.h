#pragma once
// A recording device whose buffers are CPU memory: what dynamic geometry writes can be read back, every draw
// is kept with its ranges and the indices it draws, and every declaration with the channel table it was made
// from. It reports itself as an OpenGL ES 3 device (no native quads, dynamic buffers restart at zero).

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/utilities/VertexDeclaration.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <cstring>
#include <memory>
#include <vector>

class MemoryBufferGfxDevice : public RecordingGfxDevice
{
public:
    class Buffer : public GfxBuffer
    {
    public:
        explicit Buffer(const GfxBufferDesc& desc) : GfxBuffer(desc), bytes(desc.size, 0) {}
        std::vector<uint8_t> bytes;
        uint64_t writeOffset = 0;
    };
    struct Draw
    {
        GfxBuffer* indexBuffer;
        uint32_t indexSize;
        std::vector<GfxBuffer*> streams;
        std::vector<uint32_t> strides;
        std::vector<DrawRange> ranges;
        VertexDeclaration* declaration;
        // The indices the first range draws, read from the index buffer when the draw was made.
        std::vector<uint32_t> indices;
    };
    struct Declaration : VertexDeclaration
    {
        explicit Declaration(const VertexChannelsInfo& layout) : VertexDeclaration(layout), channels(layout) {}
        VertexChannelsInfo channels;
    };

    MemoryBufferGfxDevice() : RecordingGfxDevice(kGfxRendererOpenGLES3x) {}
    // The buffers are this class's: they go before it does.
    ~MemoryBufferGfxDevice() override { ReleaseBaseResources(); }

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        ++createdBuffers;
        return new Buffer(desc);
    }
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t) override
    {
        if (buffer != nullptr && data != nullptr)
            std::memcpy(AsBuffer(buffer)->bytes.data(), data, buffer->GetSize());
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t) override
    {
        ++updatedBuffers;
        if (buffer != nullptr && data != nullptr)
            std::memcpy(AsBuffer(buffer)->bytes.data(), data, buffer->GetSize());
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        if (refuseWrites || buffer == nullptr || offset + size > buffer->GetSize())
            return nullptr;
        AsBuffer(buffer)->writeOffset = offset;
        return AsBuffer(buffer)->bytes.data() + offset;
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        writesEnded.push_back({buffer, bytesWritten});
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        if (buffer != nullptr)
            ++deletedBuffers;
        delete AsBuffer(buffer);
    }
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        declarations.emplace_back(new Declaration(channels));
        return declarations.back().get();
    }
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override
    {
        Draw draw{indexBuffer, indexSize, {}, {}, {}, declaration, {}};
        draw.streams.assign(vertexBuffers, vertexBuffers + streamCount);
        draw.strides.assign(strides, strides + streamCount);
        draw.ranges.assign(ranges, ranges + rangeCount);
        if (indexBuffer != nullptr && rangeCount > 0)
        {
            const uint8_t* bytes = AsBuffer(indexBuffer)->bytes.data() + ranges[0].firstIndexByte;
            for (uint32_t i = 0; i < ranges[0].indexCount; ++i)
            {
                uint32_t value = 0;
                std::memcpy(&value, bytes + i * indexSize, indexSize);
                draw.indices.push_back(value);
            }
        }
        draws.push_back(draw);
    }
    bool IsShaderActive(int32_t) override { return shaderActive; }

    static Buffer* AsBuffer(GfxBuffer* buffer) { return static_cast<Buffer*>(buffer); }
    // The channel table a declaration was made from.
    static const VertexChannelsInfo& ChannelsOf(VertexDeclaration* declaration)
    {
        return static_cast<Declaration*>(declaration)->channels;
    }

    std::vector<Draw> draws;
    std::vector<std::pair<GfxBuffer*, size_t>> writesEnded;
    std::vector<std::unique_ptr<Declaration>> declarations;
    int createdBuffers = 0;
    int deletedBuffers = 0;
    int updatedBuffers = 0;
    bool refuseWrites = false;
    bool shaderActive = true;
};
