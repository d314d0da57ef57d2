#pragma once
// The vertex layout of a draw as the device sees it: one 4-byte record per vertex channel (stream, offset,
// format, dimension); a record of four zero bytes is an absent channel. Compared and hashed as raw bytes.
// Beside it the channel and component-format numbering, the stream descriptors of a vertex-data block and
// the placement and format tables that lay a block out.

#include <cstdint>

constexpr int kVertexChannelCount = 14;
constexpr int kMaxVertexStreams = 4;

// Channel indices; bit i of a channel mask stands for channel i.
enum VertexChannel : int32_t
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelTangent = 2,
    kVertexChannelColor = 3,
    kVertexChannelTexCoord0 = 4,
    kVertexChannelTexCoord1 = 5,
    kVertexChannelTexCoord2 = 6,
    kVertexChannelTexCoord3 = 7,
    kVertexChannelTexCoord4 = 8,
    kVertexChannelTexCoord5 = 9,
    kVertexChannelTexCoord6 = 10,
    kVertexChannelTexCoord7 = 11,
    kVertexChannelBlendWeights = 12,
    kVertexChannelBlendIndices = 13,
};

constexpr uint32_t kVertexChannelMaskAll = (1u << kVertexChannelCount) - 1;
constexpr uint32_t kVertexChannelMaskTexCoords = 0xFFu << kVertexChannelTexCoord0;
constexpr uint32_t kVertexChannelMaskSkin = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);

// Component formats of a channel (an 8-bit code).
enum VertexFormat : uint8_t
{
    kVertexFormatFloat32 = 0,
    kVertexFormatFloat16 = 1,
    kVertexFormatUNorm8 = 2,
    kVertexFormatSNorm8 = 3,
    kVertexFormatUNorm16 = 4,
    kVertexFormatSNorm16 = 5,
    kVertexFormatUInt8 = 6,
    kVertexFormatSInt8 = 7,
    kVertexFormatUInt16 = 8,
    kVertexFormatSInt16 = 9,
    kVertexFormatUInt32 = 10,
    kVertexFormatSInt32 = 11,
    kVertexFormatCodeCount = 12,
};

// Bytes of one component; 0 for a code outside the table.
inline uint8_t GetVertexFormatSize(uint32_t format)
{
    static constexpr uint8_t kSizes[kVertexFormatCodeCount] = {4, 2, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};
    return format < kVertexFormatCodeCount ? kSizes[format] : 0;
}

struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    // Low 4 bits: components (1 to 4). High 4 bits: the dimension a fallback to Float32 takes instead; every
    // change of the dimension keeps them.
    uint8_t dimension;

    bool IsValid() const { return stream != 0 || offset != 0 || format != 0 || dimension != 0; }
    uint8_t GetDimension() const { return dimension & 0xF; }
    void SetDimension(uint8_t value) { dimension = uint8_t((dimension & 0xF0) | (value & 0xF)); }
    // dimension x component size, kept as 8 bits.
    uint8_t GetSize() const { return uint8_t(GetDimension() * GetVertexFormatSize(format)); }

    // Serialized as four bytes; the dimension byte whole.
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};

struct VertexChannelsInfo
{
    ChannelInfo channels[kVertexChannelCount];
};
static_assert(sizeof(VertexChannelsInfo) == 56, "the layout is a 56-byte key");

// One stream of a vertex-data block: its channels, where its first vertex lies and its bytes per vertex.
struct VertexStream
{
    uint32_t channelMask;
    uint32_t offset;
    uint32_t stride;
};

// The order in which channels are placed: each byte (stream << 4) | channel; channels not listed keep their
// placement.
struct StreamLayout
{
    uint8_t channels[kVertexChannelCount];
};

// A channel's component format and dimension.
struct FormatAndDimension
{
    uint8_t format;
    uint8_t dimension;
};

// Formats and dimensions indexed by channel.
struct ChannelFormats
{
    FormatAndDimension channels[kVertexChannelCount];
};

// Every channel in stream 0, in channel order.
extern const StreamLayout SingleStreamLayout;
// Position, normal and tangent in stream 0; every other channel in stream 1, in channel order.
extern const StreamLayout SplitStreamLayout;
// What a channel added without explicit formats gets.
extern const ChannelFormats DefaultChannelFormats;
