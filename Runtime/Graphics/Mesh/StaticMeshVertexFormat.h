#pragma once
// A vertex format declared during static initialisation by the channels it uses. Declaring one allocates
// nothing: it only joins a fixed list that the graphics start-up resolves to the shared vertex format of its
// channel layout and that the graphics clean-up clears again.

#include <cstdint>

class VertexFormat;

class StaticMeshVertexFormat
{
public:
    static constexpr int kMaxFormats = 20;

    explicit StaticMeshVertexFormat(uint32_t channelMask);

    uint32_t GetChannelMask() const { return m_ChannelMask; }
    VertexFormat* GetVertexFormat() const { return m_VertexFormat; }
    void SetVertexFormat(VertexFormat* format) { m_VertexFormat = format; }

    static int GetFormatCount();
    static StaticMeshVertexFormat* GetFormat(int index);

private:
    uint32_t m_ChannelMask;
    VertexFormat* m_VertexFormat;
};
