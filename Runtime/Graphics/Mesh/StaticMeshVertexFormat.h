#pragma once
// A vertex format declared during static initialisation, by a channel mask (every channel in one stream with
// its default format) or by a full channel table. Declaring one allocates nothing: it only joins a fixed list
// that the graphics start-up resolves to the shared MeshVertexFormat of its table and that the graphics
// clean-up clears again.

#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"

#include <cstdint>

class MeshVertexFormat;

class StaticMeshVertexFormat
{
public:
    static constexpr int kMaxFormats = 20;

    explicit StaticMeshVertexFormat(uint32_t channelMask);
    explicit StaticMeshVertexFormat(const VertexChannelsInfo& channels);
    // Leaves the list (declarations outside static storage, such as tests, end before the program does).
    ~StaticMeshVertexFormat();
    StaticMeshVertexFormat(const StaticMeshVertexFormat&) = delete;
    StaticMeshVertexFormat& operator=(const StaticMeshVertexFormat&) = delete;

    uint32_t GetChannelMask() const { return m_ChannelMask; }
    // Null outside a graphics session.
    MeshVertexFormat* GetVertexFormat() const { return m_VertexFormat; }
    // The table the format stands for: the given one, or the mask's single packed stream.
    VertexChannelsInfo GetChannels() const;

    static int GetFormatCount();
    static StaticMeshVertexFormat* GetFormat(int index);
    // Declarations the list had no room for, reported when the formats are resolved.
    static int GetDroppedFormatCount();

private:
    friend void ResolveStaticMeshVertexFormats();
    friend void ClearStaticMeshVertexFormats();
    void Register();

    uint8_t m_Kind;
    uint32_t m_ChannelMask;
    VertexChannelsInfo m_Channels;
    MeshVertexFormat* m_VertexFormat;
};

// When the graphics device has started: every declared format gets its shared format. A declaration that did
// not fit the list is an error: its users would draw nothing.
void ResolveStaticMeshVertexFormats();
// When graphics shut down.
void ClearStaticMeshVertexFormats();
