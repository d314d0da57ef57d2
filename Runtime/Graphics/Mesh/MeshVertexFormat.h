#pragma once
// The shared vertex format of one channel table. A shader may ask for channels a mesh lacks: per class of
// requested channel set the format keeps the declaration that binds the mesh's channels, lets a missing
// texture coordinate read the highest present one below it and points every other missing channel at the
// device's stream of constant default values. The manager hands out one format per distinct table for the
// life of the engine, so a format pointer stays valid until shutdown.

#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"

#include <cstdint>
#include <cstring>
#include <map>

class GfxDevice;
class GfxBuffer;
struct VertexDeclaration;

// Default-value streams of the device (GetDefaultVertexBuffer): kind 0 has 20 bytes of UNorm8 values per
// vertex, kind 1 a Float32 normal and tangent in 28 bytes.
enum DefaultVertexStreamKind : int32_t
{
    kDefaultVertexStreamBytes = 0,
    kDefaultVertexStreamFloatNormals = 1,
};

// Vertex streams of a draw, to which the default streams are appended.
struct VertexStreamList
{
    GfxBuffer* buffers[kMaxVertexStreams] = {};
    uint32_t strides[kMaxVertexStreams] = {};
    int32_t count = 0;
};

class MeshVertexFormat
{
public:
    static constexpr int kRequestClassCount = 16;

    explicit MeshVertexFormat(const VertexChannelsInfo& channels);

    // The declaration for a requested channel set; with an additional format (a second mesh's streams behind
    // this one's) it is built for the request alone and not kept.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t requested,
                                            const MeshVertexFormat* additional = nullptr);
    // Largest stream + 1 over the requested channels the format has.
    int GetStreamCountFor(uint32_t requested) const;

    const VertexChannelsInfo& GetChannels() const { return m_Channels; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    int GetStreamCount() const { return m_StreamCount; }
    // Forgets the declarations kept for `device` (they go with its declaration cache).
    void ForgetDeclarations(const GfxDevice& device);

    // The class (0 to 15) of a request against the channels available, and the channel set it stands for.
    static int GetRequestClass(uint32_t requested, uint32_t available);
    static uint32_t GetRequestClassChannels(int requestClass, uint32_t available);

private:
    VertexDeclaration* BuildDeclaration(GfxDevice& device, uint32_t requested,
                                        const MeshVertexFormat* additional) const;

    VertexChannelsInfo m_Channels;
    VertexDeclaration* m_Declarations[kRequestClassCount];
    uint32_t m_ChannelMask;
    uint8_t m_StreamCount;
    // The device whose declaration cache the kept declarations come from.
    const GfxDevice* m_DeclarationDevice;
};

class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager() = default;
    ~MeshVertexFormatManager();
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

    MeshVertexFormat* GetMeshVertexFormat(const VertexChannelsInfo& channels);
    size_t GetFormatCount() const { return m_Formats.size(); }
    void ForgetDeclarations(const GfxDevice& device);

private:
    struct ChannelsLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
        {
            return std::memcmp(&a, &b, sizeof(VertexChannelsInfo)) < 0;
        }
    };
    std::map<VertexChannelsInfo, MeshVertexFormat*, ChannelsLess> m_Formats;
};

MeshVertexFormatManager& GetMeshVertexFormatManager();
// The device is going away: no format keeps its declarations.
void ForgetMeshVertexFormatDeclarations(const GfxDevice& device);

// Whether a requested channel is missing and cannot read another channel's data.
bool NeedsDefaultStream(uint32_t requested, uint32_t available);
// Missing normal, tangent and colour, plus TexCoord0 when a texture coordinate is missing and TexCoord0 is not
// available.
uint32_t GetDefaultChannelsMask(uint32_t requested, uint32_t available);
// Appends the device's kind-0 default stream for vertexCount vertices when NeedsDefaultStream.
void AddDefaultStream(GfxDevice& device, VertexStreamList& streams, uint32_t vertexCount, uint32_t requested,
                      uint32_t available);

// For bare channel tables (geometry built without a mesh): the requested channels the table has are copied,
// every other one reads a default stream; kind 1 serves the normal and tangent when floatNormals is set. The
// default streams are numbered from firstFreeStream in the order their kinds are first needed.
void BuildChannelsWithDefaults(const VertexChannelsInfo& channels, uint32_t requested, int firstFreeStream,
                               bool floatNormals, VertexChannelsInfo& out);
void AddDefaultStreams(GfxDevice& device, VertexStreamList& streams, uint32_t vertexCount, uint32_t requested,
                       uint32_t available, bool floatNormals);
VertexDeclaration* GetDeclarationWithDefaults(const VertexChannelsInfo& channels, GfxDevice& device, uint32_t requested,
                                              int firstFreeStream, bool floatNormals);
