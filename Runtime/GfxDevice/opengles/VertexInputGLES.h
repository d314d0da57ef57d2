#pragma once
// Between the engine's layouts and single GL calls: vertex attributes of a draw from the channel words of
// its layout, and a program's plain uniforms kept in one CPU array and uploaded when they changed.

#include <cstddef>
#include <cstdint>
#include <vector>

class ApiGLES;
class GfxBuffer;

struct VertexStreamGLES
{
    GfxBuffer* buffer; // a BufferGLES; null: no buffer
    uint32_t stride;
};

// Channel word: byte 0 stream, byte 1 offset in the vertex, byte 2 vertex format, low 4 bits of byte 3 the
// component count; 0 = channel unused. The k-th set bit of the mask is attribute location k.
// The default-values stream (index == streamCount) is not supplied yet: its channels are skipped.
// False when an attribute past the driver's count was refused (with a warning).
bool BindVertexAttributesGLES(ApiGLES& api, uint32_t channelMask, const uint32_t* channelWords,
                              const VertexStreamGLES* streams, int streamCount, int firstVertex,
                              int defaultVertexCount);

struct UniformDescGLES
{
    uint32_t id;
    int32_t location;
    int32_t arraySize; // 0 or 1: not an array
    uint32_t baseType; // 0 float, 5 unsigned integer, others signed integer
    uint8_t rows;
    uint8_t columns;
    uint8_t flags; // bit 1: a matrix uploaded as an array of row vectors
};

class UniformArrayGLES
{
public:
    void Build(const std::vector<UniformDescGLES>& uniforms);
    // Uploads the entries changed since the stamp; to other locations than the built ones when given (the
    // instancing variants of a program share its values).
    // Inline: most draws find nothing changed, which the newest stamp tells without visiting the entries.
    void Upload(ApiGLES& api, uint32_t lastUploadStamp, const std::vector<UniformDescGLES>& uniforms,
                const int32_t* locations = nullptr) const
    {
        if (ChangedSince(lastUploadStamp))
            UploadChanged(api, lastUploadStamp, uniforms, locations);
    }
    // Whether an entry changed at or after the stamp (what Upload would send).
    bool ChangedSince(uint32_t stamp) const { return m_Newest >= stamp; }
    // Copies the value in; a change stamps the entry.
    void Set(size_t index, const float* values, size_t count, uint32_t stamp);
    const float* Values(size_t index) const { return m_Values.data() + m_Entries[index].offset; }

private:
    void UploadChanged(ApiGLES& api, uint32_t lastUploadStamp, const std::vector<UniformDescGLES>& uniforms,
                       const int32_t* locations) const;

    struct Entry
    {
        uint32_t id;
        uint32_t offset;
        uint32_t changed;
    };
    std::vector<Entry> m_Entries;
    std::vector<int32_t> m_Locations;
    std::vector<float> m_Values;
    // The latest stamp of any entry; 0 as every entry's is when built.
    uint32_t m_Newest = 0;
};
