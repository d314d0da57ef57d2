#pragma once
// A block of per-vertex data: a vertex count, up to fourteen channels spread over up to four planar streams
// (all vertices of stream 0, then all of stream 1, ...), and one byte block holding the streams. The block
// lays itself out from a placement order and a format table, re-lays out and resizes keeping what survives,
// converts between component formats and serializes with the conversions of its older forms.

#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct GraphicsCaps;

// Strided access to one channel: the first byte and the bytes from one vertex to the next.
struct VertexChannelPointer
{
    uint8_t* data;
    uint32_t stride;
};

class VertexData
{
public:
    VertexData();
    // A block holding `channels` of source, placed by layout in formats, with the source's vertex count.
    VertexData(const VertexData& source, uint32_t channels, const StreamLayout& layout, const ChannelFormats& formats);
    // The same with the source's own placement and formats.
    VertexData(const VertexData& source, uint32_t channels);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // New channel set and placement; the data pointer is left alone.
    void SetupChannels(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const StreamLayout& layout,
                       const ChannelFormats& formats);
    // Streams, vertex size, channel mask, data size and the batching flag from the channels and the count.
    void UpdateStreams();
    // Count and layout change; surviving channels keep their values, new ones and new vertices are zero.
    void Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const StreamLayout& layout,
                const ChannelFormats& formats);
    // On an empty block: `channel` alone in stream 0. Allocates nothing.
    void InitSingleChannel(uint32_t vertexCount, int channel, FormatAndDimension formatAndDimension);

    StreamLayout GetStreamLayout() const;
    ChannelFormats GetChannelFormats() const;
    // {null, 1} for an absent channel or a block without data.
    VertexChannelPointer GetChannelPointer(int channel, uint32_t firstVertex = 0) const;

    void ReleaseData();
    void Swap(VertexData& other);
    // Every field but the data.
    void CopyLayout(const VertexData& other);
    bool LayoutEquals(const VertexData& other) const;
    // Colour bytes become 0xFF, every other listed channel 0, over the vertex range.
    void InitChannelValues(uint32_t firstVertex, uint32_t vertexCount, uint32_t channels);
    // Byte order of every Float32 and Float16 component reversed.
    void SwapEndianness();
    // Gives the block `size` bytes of zeroed data (the old data freed), for the readers.
    void AllocateData(size_t size);

    const VertexChannelsInfo& GetChannels() const { return m_Channels; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels.channels[channel]; }
    const VertexStream& GetStream(int stream) const { return m_Streams[stream]; }
    const VertexStream* GetStreams() const { return m_Streams; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    bool HasChannel(int channel) const { return (m_ChannelMask >> channel) & 1u; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    size_t GetDataSize() const { return m_DataSize; }
    bool IsStandardLayout() const { return m_StandardLayout != 0; }
    uint8_t* GetData() const { return m_Data; }

    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // The tolerant reader's conversions of a stored channel list.
    void ApplyLegacyChannels(const ChannelInfo* entries, size_t count, uint32_t legacyMask, bool channelsFound,
                             bool oldVersion, bool olderFormats);
    void RebuildPacked();
    // A block read from a file whose bytes do not cover its layout is emptied (logged): readers of the
    // channels would go past the data.
    bool CheckDataCoversLayout(size_t layoutSize);
    // Channels read from a file must take bytes and lie inside one of the four streams' vertices (strides up
    // to 255 bytes), and vertices must take bytes; otherwise every channel and vertex is dropped (logged).
    bool CheckChannelsFitStreams();
    void DropChannels();

    VertexChannelsInfo m_Channels;
    VertexStream m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize;
    uint32_t m_ChannelMask;
    uint32_t m_VertexCount;
    size_t m_DataSize;
    uint8_t m_StandardLayout;
    uint8_t* m_Data;
    // Bytes of the data block (without its padding).
    size_t m_AllocatedSize;
};

// Copies `size` bytes of each of `count` vertices between two strided channels.
void CopyStrided(uint8_t* dest, uint32_t destStride, const uint8_t* source, uint32_t sourceStride, uint32_t size,
                 uint32_t count);
// Copies `channels` of vertexCount vertices from one layout into another, converting component formats.
void ConvertVertexData(uint32_t vertexCount, uint32_t channels, const VertexStream* sourceStreams,
                       const ChannelInfo* sourceChannels, const uint8_t* sourceData, const VertexStream* destStreams,
                       const ChannelInfo* destChannels, uint8_t* destData);
void ConvertVertexData(uint32_t vertexCount, uint32_t channels, const VertexData& source, const uint8_t* sourceData,
                       const VertexData& dest, uint8_t* destData);

// The formats the device can read for each channel, and the channels whose pair changed.
void SelectDeviceVertexFormats(const GraphicsCaps& caps, const VertexData& vertexData, ChannelFormats& outFormats,
                               uint32_t& outChangedMask);

// Single packed stream tables for geometry built outside VertexData; each returns the stride. A channel of
// aliasChannels that is not placed reads the last channel placed below it.
uint32_t MakePackedChannelLayout(VertexChannelsInfo& outChannels, const ChannelFormats& formats,
                                 uint32_t placedChannels, uint32_t aliasChannels);
uint32_t MakeDefaultPackedChannelLayout(VertexChannelsInfo& outChannels, uint32_t placedChannels,
                                        uint32_t aliasChannels);
uint32_t MakeMixedPackedChannelLayout(VertexChannelsInfo& outChannels, const ChannelFormats& formats,
                                      uint32_t customChannels, uint32_t defaultChannels, uint32_t aliasChannels);

// Whether dynamic batching can transform vertices of this layout: position, normal and tangent (where
// present) packed as Float32 x 3, x 3, x 4 from byte 0 of stream 0, and colour and texture coordinates packed
// after each other in stream 0 to a multiple of 4 bytes.
bool IsStandardVertexLayout(const VertexChannelsInfo& channels);

// Whether the open stored member has a child of that name; passes that do not read a stored tree always
// have it.
template <class TransferFunction> bool HasStoredMember(TransferFunction& transfer, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        for (TypeTreeIterator child = transfer.GetActiveTypeTree().Children(); !child.IsNull(); child = child.Next())
            if (std::strcmp(child.Name(), name) == 0)
                return true;
        return false;
    }
    else
    {
        (void)transfer;
        (void)name;
        return true;
    }
}

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_VertexCount, "m_VertexCount");

    dynamic_array<ChannelInfo> entries(kMemTempAlloc);
    if (transfer.IsWriting())
        entries.assign(m_Channels.channels, m_Channels.channels + kVertexChannelCount);
    const bool channelsFound = HasStoredMember(transfer, "m_Channels");
    transfer.Transfer(entries, "m_Channels");
    uint32_t legacyMask = 0;
    const bool oldVersion = transfer.IsReading() && transfer.IsVersionAtMost(1);
    if (oldVersion && !channelsFound)
        transfer.Transfer(legacyMask, "m_CurrentChannels");
    if (transfer.IsReading())
        ApplyLegacyChannels(entries.data(), entries.size(), legacyMask, channelsFound, oldVersion,
                            transfer.IsVersionAtMost(2));

    const bool dataFound = HasStoredMember(transfer, "m_DataSize");
    // What the channels and the count need; the stored bytes must cover it.
    const size_t layoutSize = m_DataSize;
    // A block whose bytes were released (a non-readable mesh after its upload) stores none.
    uint32_t byteCount = transfer.IsWriting() && m_Data != nullptr ? uint32_t(m_DataSize) : 0;
    transfer.TransferTypeless(byteCount, "m_DataSize");
    if (transfer.IsReading())
    {
        if (dataFound && byteCount == 0)
        {
            // No bytes at all: the owner keeps them elsewhere (a streamed mesh) or has none; the layout stays
            // for it to judge. Bytes that do not cover the layout are refused below.
            ReleaseData();
            m_DataSize = layoutSize;
            transfer.TransferTypelessData(0, nullptr);
            CheckChannelsFitStreams();
            return;
        }
        if (dataFound)
        {
            AllocateData(byteCount);
            transfer.TransferTypelessData(byteCount, m_Data);
        }
        else
            m_DataSize = m_Data != nullptr ? m_AllocatedSize : 0;
        if (!CheckChannelsFitStreams() || !CheckDataCoversLayout(layoutSize))
            return;
        if (oldVersion && HasChannel(kVertexChannelTangent))
            RebuildPacked();
    }
    else
        transfer.TransferTypelessData(byteCount, m_Data);
}
