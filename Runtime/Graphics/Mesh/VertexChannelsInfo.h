#pragma once
// The vertex layout of a draw as the device sees it: one 4-byte record per vertex channel (stream, offset,
// format, dimension); a record of four zero bytes is an absent channel. Compared and hashed as raw bytes.

#include <cstdint>

constexpr int kVertexChannelCount = 14;
constexpr int kMaxVertexStreams = 4;

struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;

    bool IsValid() const { return stream != 0 || offset != 0 || format != 0 || dimension != 0; }
};

struct VertexChannelsInfo
{
    ChannelInfo channels[kVertexChannelCount];
};
static_assert(sizeof(VertexChannelsInfo) == 56, "the layout is a 56-byte key");
