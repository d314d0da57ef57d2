#pragma once
// A device buffer (vertex, index, constant or compute data). Back ends derive their own buffer from it;
// the description says what the buffer holds and, for index buffers, the index size in `stride`.

#include <cstdint>

struct GfxBufferWriteRecord;

enum GfxBufferTarget : uint32_t
{
    kGfxBufferTargetVertex = 1u << 0,
    kGfxBufferTargetIndex = 1u << 1,
    kGfxBufferTargetCopySource = 1u << 2,
    kGfxBufferTargetCopyDestination = 1u << 3,
    kGfxBufferTargetStructured = 1u << 4,
    kGfxBufferTargetRaw = 1u << 5,
    kGfxBufferTargetConstant = 1u << 9,
};

enum GfxBufferUsage : uint32_t
{
    kGfxBufferUsageStatic = 0,
    kGfxBufferUsageDynamic = 1,
    kGfxBufferUsageStream = 2,
    // Storage that stays mapped for writing while the GPU draws from it (devices with persistent geometry
    // buffers only); the writer keeps the GPU off the bytes it rewrites.
    kGfxBufferUsagePersistent = 5,
};

struct GfxBufferDesc
{
    uint32_t size = 0;
    uint32_t target = 0;
    uint32_t usage = kGfxBufferUsageStatic;
    // Bytes per element; the index size of an index buffer.
    uint32_t stride = 0;
    // A second usage flag the owner hands over with every request (meshes pass their own).
    uint32_t usageFlags = 0;
    // 0, or the real device's CPU fence of a buffer that compute programs read.
    uint32_t fenceID = 0;
};

class GfxBuffer
{
public:
    explicit GfxBuffer(const GfxBufferDesc& desc) : m_Desc(desc) {}
    virtual ~GfxBuffer() = default;
    GfxBuffer(const GfxBuffer&) = delete;
    GfxBuffer& operator=(const GfxBuffer&) = delete;

    const GfxBufferDesc& GetDesc() const { return m_Desc; }
    uint32_t GetSize() const { return m_Desc.size; }
    uint32_t GetStride() const { return m_Desc.stride; }
    uint32_t GetTarget() const { return m_Desc.target; }

    // The recording client's staging of a write in progress; null for buffers a device made directly.
    GfxBufferWriteRecord* threadedWrite = nullptr;

protected:
    GfxBufferDesc m_Desc;
};
