/*
 * Lays out, allocates, resizes and converts a block of vertex bytes divided into up to four
 * interleaved streams. Control starts at the channel records: SetupChannels places them, and
 * UpdateStreams derives the mask, strides, stream offsets and m_DataSize from them. The
 * constructors and Resize then obtain a zeroed block and fill it by raw copy or through
 * ConvertVertexData. m_DataSize is what the layout needs and m_AllocatedSize what the block holds;
 * they differ while a layout has no bytes, so code that reads vertices tests m_Data first. The
 * free functions after the class choose formats a device can read, and build or test packed
 * channel tables.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace
{
namespace vertexdata_detail
{
// A multiple of the 16 bytes to which UpdateStreams rounds stream offsets, so the start of each
// stream is 16-byte aligned in memory too.
constexpr size_t kDataAlignment = 32;
// Spare zero bytes after the vertex data: vector loads may read past the last vertex.
constexpr size_t kDataPadding = 16;

// Returns null for a size of zero, so an empty layout owns no block. The caller owns the result
// and gives it back through FreeBlock, which names the same memory label.
uint8_t* AllocateBlock(size_t dataSize)
{
    if (dataSize == 0)
        return nullptr;
    uint8_t* block =
        static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemVertexData, dataSize + kDataPadding, kDataAlignment));
    // The zero fill is relied on: conversion writes only channels present on both sides, so newly
    // added channels and the gaps between streams keep these zeros.
    std::memset(block, 0, dataSize + kDataPadding);
    return block;
}

void FreeBlock(uint8_t* block)
{
    if (block != nullptr)
        ZORVA_FREE(kMemVertexData, block);
}

constexpr StreamLayout MakeSingleStreamLayout()
{
    StreamLayout layout = {};
    for (int i = 0; i < kVertexChannelCount; ++i)
        layout.channels[i] = uint8_t(i);
    return layout;
}

// Channels 0 to 2 keep a high nibble of 0 (stream 0); the rest get 0x10. Colour, channel 3,
// becomes 0x13: stream 1, channel 3.
constexpr StreamLayout MakeSplitStreamLayout()
{
    StreamLayout layout = {};
    for (int i = 0; i < kVertexChannelCount; ++i)
        layout.channels[i] = uint8_t(i <= kVertexChannelTangent ? i : 0x10 | i);
    return layout;
}

// Codes 0 to 3. UNorm16 and SNorm16 (4 and 5) belong neither here nor to IsInteger, so
// ConvertVertexData copies them only to their own format.
bool IsFloatLike(uint32_t format)
{
    return format <= kVertexFormatSNorm8;
}

bool IsInteger(uint32_t format)
{
    return format >= kVertexFormatUInt8 && format <= kVertexFormatSInt32;
}

// The float-like pairs that convert: half, unsigned and signed normalised bytes from and to float, and the
// bytes to half. Normalised bytes do not convert into each other.
bool IsFloatLikePairSupported(uint32_t source, uint32_t dest)
{
    // Bytes of the same format never need this test, because ConvertVertexData copies equal
    // formats before asking.
    if (source == kVertexFormatFloat32 || source == kVertexFormatFloat16)
        return dest <= kVertexFormatSNorm8;
    return dest == kVertexFormatFloat32 || dest == kVertexFormatFloat16;
}

// The half nearest to value, checked against the neighbours of the table-driven conversion.
uint16_t NearestHalf(double value)
{
    // The conversion takes a float while the errors are measured against the double, so a rounding
    // step lost on the way to float can still be corrected by one of the two neighbours.
    const uint16_t guess = FloatToHalf(float(value));
    uint16_t best = guess;
    double bestError = std::fabs(double(HalfToFloat(guess)) - value);
    // Halves of one sign that differ by 1 as integers are adjacent values, so these two candidates
    // are the next smaller and next larger magnitude. For guess 0 the lower candidate wraps to
    // 0xFFFF, which the sign test rejects.
    for (int delta : {-1, 1})
    {
        const uint16_t candidate = uint16_t(guess + delta);
        // Only neighbours of the same sign.
        if ((candidate & 0x8000) != (guess & 0x8000))
            continue;
        const double error = std::fabs(double(HalfToFloat(candidate)) - value);
        // Strictly smaller, so a tie keeps the table-driven result.
        if (error < bestError)
        {
            best = candidate;
            bestError = error;
        }
    }
    return best;
}

// The half for each of the 256 byte values, indexed by the raw byte. Signed entries are indexed by
// bit pattern: 0xFF is -1 and holds the half nearest to -1/127.
struct ByteToHalfTables
{
    uint16_t unorm[256];
    uint16_t snorm[256];
    ByteToHalfTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            unorm[i] = NearestHalf(i / 255.0);
            snorm[i] = NearestHalf(int8_t(uint8_t(i)) / 127.0);
        }
    }
};

// Built on the first call; the language makes the initialisation of a local static happen once
// even when several threads arrive together.
const ByteToHalfTables& GetByteToHalfTables()
{
    static const ByteToHalfTables tables;
    return tables;
}

// Expects a code for which IsFloatLike holds, since the default case treats whatever is left as
// SNorm8. Values go through memcpy because a component may lie at any byte offset.
float ReadFloatLike(const uint8_t* p, uint32_t format)
{
    switch (format)
    {
    case kVertexFormatFloat32:
    {
        float value;
        std::memcpy(&value, p, 4);
        return value;
    }
    case kVertexFormatFloat16:
    {
        uint16_t half;
        std::memcpy(&half, p, 2);
        return HalfToFloat(half);
    }
    case kVertexFormatUNorm8:
        return float(*p) / 255.0f;
    default:
        // The factor is 1/127 rounded. Nothing is clamped, so byte 0x80 (-128) reads as about
        // -1.008.
        return float(int8_t(*p)) * 0.007874016f;
    }
}

// The inverse of ReadFloatLike, with the same precondition on the format. For UNorm8 the value is
// clamped and rounded by adding 0.5 before truncation: 0.5 gives 127.5 + 0.5 = 128.
void WriteFloatLike(uint8_t* p, uint32_t format, float value)
{
    switch (format)
    {
    case kVertexFormatFloat32:
        std::memcpy(p, &value, 4);
        break;
    case kVertexFormatFloat16:
    {
        const uint16_t half = FloatToHalf(value);
        std::memcpy(p, &half, 2);
        break;
    }
    // A value that is not a number has no nearest byte: it writes zero.
    case kVertexFormatUNorm8:
        *p = std::isnan(value) ? 0 : uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        break;
    // SNorm8 needs floor because a plain cast truncates toward zero: -1.0 gives -127 + 0.5 =
    // -126.5, which floor takes to -127 and a cast to -126. The clamp keeps results within -127 to
    // 127, so -128 is not produced.
    default:
        *p = std::isnan(value) ? 0 : uint8_t(int8_t(std::floor(std::clamp(value, -1.0f, 1.0f) * 127.0f + 0.5f)));
        break;
    }
}

// One component from a byte source into the destination format; the byte tables keep the nearest half.
void ConvertFloatLikeComponent(const uint8_t* source, uint32_t sourceFormat, uint8_t* dest, uint32_t destFormat)
{
    // Going through float would use the plain table-driven conversion; the prepared tables hold
    // the checked nearest half instead.
    if (destFormat == kVertexFormatFloat16 &&
        (sourceFormat == kVertexFormatUNorm8 || sourceFormat == kVertexFormatSNorm8))
    {
        const ByteToHalfTables& tables = GetByteToHalfTables();
        const uint16_t half = sourceFormat == kVertexFormatUNorm8 ? tables.unorm[*source] : tables.snorm[*source];
        std::memcpy(dest, &half, 2);
        return;
    }
    WriteFloatLike(dest, destFormat, ReadFloatLike(source, sourceFormat));
}

// The 64-bit result holds the full range of both UInt32 and SInt32, so signed sources keep their
// sign and unsigned ones stay positive. The default case reads SInt32, so the format must satisfy
// IsInteger.
int64_t ReadInteger(const uint8_t* p, uint32_t format)
{
    switch (format)
    {
    case kVertexFormatUInt8:
        return *p;
    case kVertexFormatSInt8:
        return int8_t(*p);
    case kVertexFormatUInt16:
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case kVertexFormatSInt16:
    {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case kVertexFormatUInt32:
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
    {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// The low bits of value in the destination's width.
void WriteInteger(uint8_t* p, uint32_t format, int64_t value)
{
    // Values wrap and do not saturate: 300 (0x12C) written as UInt8 becomes 0x2C = 44, and -1 read
    // from SInt8 becomes 0xFFFFFFFF as UInt32. Copying the first bytes of the word yields its low
    // bits on a little-endian machine.
    const uint32_t bits = uint32_t(uint64_t(value));
    std::memcpy(p, &bits, GetVertexFormatSize(format));
}

// Moves the lowest set bit out of mask and returns its index.
int TakeLowestChannel(uint32_t& mask)
{
    // The mask must not be zero, for which __builtin_ctz has no defined result; the loops here
    // test for that first. With mask 0b10100 this returns 2 and leaves 0b10000.
    const int channel = __builtin_ctz(mask);
    mask &= mask - 1;
    return channel;
}
} // namespace vertexdata_detail
} // namespace

using namespace vertexdata_detail;

// Other sizes copy in the widest unit that divides the sizes and strides.
void CopyStrided(uint8_t* dest, uint32_t destStride, const uint8_t* source, uint32_t sourceStride, uint32_t size,
                 uint32_t count)
{
    // ConvertVertexData can ask for zero bytes when one side has no components.
    if (size == 0)
        return;
    // Whole-channel sizes copy with a constant length the compiler turns into moves.
    const auto fixed = [&](auto bytes)
    {
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(dest + size_t(v) * destStride, source + size_t(v) * sourceStride, decltype(bytes)::value);
    };
    // These are the sizes of one to four 4-byte components, plus narrower formats that add up to
    // the same, such as a four-byte colour. Bytes between size and destStride are left untouched,
    // since they belong to other channels.
    switch (size)
    {
    case 4:
        return fixed(std::integral_constant<size_t, 4>());
    case 8:
        return fixed(std::integral_constant<size_t, 8>());
    case 12:
        return fixed(std::integral_constant<size_t, 12>());
    case 16:
        return fixed(std::integral_constant<size_t, 16>());
    default:
        break;
    }
    const auto copy = [&](auto unit)
    {
        using Unit = decltype(unit);
        const uint32_t units = size / sizeof(Unit);
        for (uint32_t v = 0; v < count; ++v)
        {
            Unit* d = reinterpret_cast<Unit*>(dest + size_t(v) * destStride);
            const Unit* s = reinterpret_cast<const Unit*>(source + size_t(v) * sourceStride);
            // Sizes of 4 were handled by the switch, so a single unit here means one or two bytes.
            if (units == 1)
                std::memcpy(d, s, sizeof(Unit));
            else
                std::memcpy(d, s, size_t(units) * sizeof(Unit));
        }
    };
    // OR-ing the three numbers tests them together: a low bit is clear only if it is clear in
    // each. Size 6 with strides 20 and 32 gives 54; 54 & 3 is 2 but 54 & 1 is 0, so three 16-bit
    // units are copied per vertex.
    const uint32_t all = size | destStride | sourceStride;
    if ((all & 3) == 0)
        copy(uint32_t());
    else if ((all & 1) == 0)
        copy(uint16_t());
    else
        copy(uint8_t());
}

// Both layouts come from constexpr functions and are constant-initialised, so static constructors
// elsewhere can already use them.
const StreamLayout SingleStreamLayout = MakeSingleStreamLayout();
const StreamLayout SplitStreamLayout = MakeSplitStreamLayout();
// Indexed by channel, so the rows must stay in the order of VertexChannel. With all 14 channels in
// one stream the sizes add up to 140 bytes, which fits the 8-bit channel offsets.
const ChannelFormats DefaultChannelFormats = {{
    {kVertexFormatFloat32, 3},
    {kVertexFormatFloat32, 3},
    {kVertexFormatFloat32, 4},
    {kVertexFormatUNorm8, 4},
    {kVertexFormatFloat32, 2},
    {kVertexFormatFloat32, 2},
    {kVertexFormatFloat32, 2},
    {kVertexFormatFloat32, 2},
    {kVertexFormatFloat32, 2},
    {kVertexFormatFloat32, 2},
    {kVertexFormatFloat32, 2},
    {kVertexFormatFloat32, 2},
    {kVertexFormatFloat32, 4},
    {kVertexFormatUInt32, 4},
}};

// ---- Layout

VertexData::VertexData()
    : m_Channels(), m_Streams(), m_VertexSize(0), m_ChannelMask(0), m_VertexCount(0), m_DataSize(0),
      m_StandardLayout(1), m_Data(nullptr), m_AllocatedSize(0)
{
}

// Copies a selection of channels into a new placement and new formats. Requested channels that the
// source lacks still get a place, and their bytes stay zero. The count comes from the source.
VertexData::VertexData(const VertexData& source, uint32_t channels, const StreamLayout& layout,
                       const ChannelFormats& formats)
    : VertexData()
{
    SetupChannels(source.m_VertexCount, channels, 0, layout, formats);
    // A source without bytes (released after upload, or kept by its owner) gives a copy without bytes: its
    // count alone must not decide an allocation.
    if (source.m_Data == nullptr)
        return;
    AllocateData(m_DataSize);
    if (m_Data == nullptr)
        return;
    // A raw copy is right only if placement, formats and stream offsets all agree. The size is
    // compared as well because LayoutEquals does not look at the vertex count.
    if (m_DataSize == source.m_DataSize && m_ChannelMask == source.m_ChannelMask && LayoutEquals(source))
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        ConvertVertexData(m_VertexCount, channels & source.m_ChannelMask, source, source.m_Data, *this, m_Data);
}

// Keeps the source's own channel order, streams and formats, so leaving a channel out only closes
// the gap behind it. A requested channel absent from the source gets format 0 and dimension 0.
VertexData::VertexData(const VertexData& source, uint32_t channels) : VertexData()
{
    const StreamLayout layout = source.GetStreamLayout();
    const ChannelFormats formats = source.GetChannelFormats();
    SetupChannels(source.m_VertexCount, channels, 0, layout, formats);
    if (source.m_Data == nullptr)
        return;
    AllocateData(m_DataSize);
    if (m_Data == nullptr)
        return;
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        ConvertVertexData(m_VertexCount, channels & source.m_ChannelMask, source, source.m_Data, *this, m_Data);
}

VertexData::~VertexData()
{
    FreeBlock(m_Data);
}

// Changes the description only; the block stays as it was, so callers must reallocate or convert
// afterwards. Kept channels retain format and dimension but are placed anew: with position, normal
// and texture coordinate 0 in one stream at 0, 12 and 24, removing the normal moves the coordinate
// to 12.
void VertexData::SetupChannels(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                               const StreamLayout& layout, const ChannelFormats& formats)
{
    addChannels &= kVertexChannelMaskAll;
    removeChannels &= kVertexChannelMaskAll;
    // Removal is applied before addition, so a channel named in both masks stays, restarting from
    // a cleared record.
    const uint32_t mask = (m_ChannelMask & ~removeChannels) | addChannels;
    m_ChannelMask = mask;
    m_VertexCount = vertexCount;
    for (uint32_t remove = removeChannels; remove != 0;)
        m_Channels.channels[TakeLowestChannel(remove)] = ChannelInfo{};

    // One running offset per stream, because channels of different streams may alternate in the
    // layout list.
    uint32_t runningOffset[kMaxVertexStreams] = {};
    uint32_t placed = 0;
    // Stops once every wanted channel has a place. If the layout does not list one of them, the
    // loop runs to the end and that channel keeps its old stream and offset.
    for (int i = 0; i < kVertexChannelCount && placed != mask; ++i)
    {
        const uint8_t b = layout.channels[i];
        const int channel = b & 15;
        const int stream = (b >> 4) & (kMaxVertexStreams - 1);
        if (channel >= kVertexChannelCount || ((mask >> channel) & 1u) == 0)
            continue;
        ChannelInfo& info = m_Channels.channels[channel];
        info.stream = uint8_t(stream);
        info.offset = uint8_t(runningOffset[stream]);
        // Format and dimension must be set before GetSize below, which advances the offset by the
        // new size.
        if ((addChannels >> channel) & 1u)
        {
            info.format = formats.channels[channel].format;
            info.SetDimension(formats.channels[channel].dimension);
        }
        runningOffset[stream] += info.GetSize();
        placed |= 1u << channel;
    }
    // Recomputes m_ChannelMask from the records, so a channel whose record ended up as four zero
    // bytes drops out of the mask again.
    UpdateStreams();
}

// Must run after any direct change to m_Channels or m_VertexCount. A stride is the sum of the
// sizes of the stream's channels; stored channel offsets are not consulted, which is why
// CheckChannelsFitStreams compares them with the stride.
void VertexData::UpdateStreams()
{
    std::memset(m_Streams, 0, sizeof(m_Streams));
    m_VertexSize = 0;
    m_ChannelMask = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels.channels[channel];
        if (!info.IsValid())
            continue;
        const uint32_t size = info.GetSize();
        m_VertexSize += size;
        m_ChannelMask |= 1u << channel;
        // The mask keeps the index inside the array for a stream number read from stored data;
        // such a number is refused later by CheckChannelsFitStreams.
        VertexStream& stream = m_Streams[info.stream & (kMaxVertexStreams - 1)];
        stream.channelMask |= 1u << channel;
        stream.stride += size;
    }
    // 64-bit sizes: a count read from a file must not wrap the block size.
    uint64_t position = 0;
    for (VertexStream& stream : m_Streams)
    {
        if (stream.stride == 0)
            continue;
        // Each stream starts on a multiple of 16. Five vertices with strides 12 and 8: stream 0
        // takes bytes 0 to 59, stream 1 starts at 64 and ends at 104, which is the data size. The
        // end itself is not rounded.
        position = (position + 15) & ~uint64_t(15);
        stream.offset = uint32_t(position);
        position += uint64_t(m_VertexCount) * stream.stride;
    }
    m_DataSize = size_t(position);
    m_StandardLayout = IsStandardVertexLayout(m_Channels) ? 1 : 0;
}

// Keeps the contents of surviving channels for the vertices that exist both before and after. A
// new block is needed whenever a channel or a stream start moves.
void VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const StreamLayout& layout,
                        const ChannelFormats& formats)
{
    // The old layout has to be saved before SetupChannels overwrites it, because the old bytes can
    // be read only through it.
    const VertexChannelsInfo oldChannels = m_Channels;
    VertexStream oldStreams[kMaxVertexStreams];
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldMask = m_ChannelMask;
    const uint32_t oldCount = m_VertexCount;
    uint8_t* oldData = m_Data;
    const size_t oldSize = m_DataSize;

    SetupChannels(vertexCount, addChannels, removeChannels, layout, formats);
    if (m_VertexCount == 0 || m_DataSize == 0)
    {
        ReleaseData();
        return;
    }
    // Stream offsets are compared too: with several streams a new count usually shifts the later
    // ones. Going from 5 to 10 vertices at stride 12 moves stream 1 from 64 to 128, so that case
    // converts instead.
    if (oldData != nullptr && std::memcmp(&oldChannels, &m_Channels, sizeof(m_Channels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0)
    {
        // Only the count changed on an unchanged placement: grow or shrink in place, new bytes zero.
        m_Data = static_cast<uint8_t*>(
            ZORVA_REALLOC_ALIGNED(kMemVertexData, oldData, m_DataSize + kDataPadding, kDataAlignment));
        // When growing, clearing starts at the old data size and runs through the padding: from 60
        // to 120 bytes it covers bytes 60 to 135.
        const size_t end = m_DataSize + kDataPadding;
        if (end > oldSize)
            std::memset(m_Data + oldSize, 0, end - oldSize);
        m_AllocatedSize = m_DataSize;
        return;
    }
    // The new block is allocated while the old one is still held, because the conversion reads
    // from one and writes to the other.
    m_Data = AllocateBlock(m_DataSize);
    m_AllocatedSize = m_Data != nullptr ? m_DataSize : 0;
    if (oldData != nullptr)
    {
        // The smaller count keeps reads inside the old block and writes inside the new one.
        // Channels that are new are excluded by the mask and keep the zeros of the fresh block.
        ConvertVertexData(std::min(oldCount, m_VertexCount), oldMask & m_ChannelMask, oldStreams, oldChannels.channels,
                          oldData, m_Streams, m_Channels.channels, m_Data);
        FreeBlock(oldData);
    }
}

// Describes a layout of one channel at offset 0 of stream 0 without allocating. The channel must
// be a valid index, as it is used unchecked. A hundred vertices of three floats give a stride of
// 12 and a data size of 1200.
void VertexData::InitSingleChannel(uint32_t vertexCount, int channel, FormatAndDimension formatAndDimension)
{
    m_Channels = VertexChannelsInfo();
    std::memset(m_Streams, 0, sizeof(m_Streams));
    ChannelInfo& info = m_Channels.channels[channel];
    info.format = formatAndDimension.format;
    info.SetDimension(formatAndDimension.dimension);
    m_VertexCount = vertexCount;
    m_ChannelMask = 1u << channel;
    m_VertexSize = info.GetSize();
    m_Streams[0] = VertexStream{m_ChannelMask, 0, m_VertexSize};
    m_DataSize = size_t(vertexCount) * m_VertexSize;
    m_StandardLayout = IsStandardVertexLayout(m_Channels) ? 1 : 0;
}

// Recovers a placement list from the records, so that SetupChannels can rebuild the same order.
// Entries for absent channels are filled in as well, so all 14 bytes name a distinct channel.
StreamLayout VertexData::GetStreamLayout() const
{
    // If offsets never decrease with the channel number within a stream, plain channel order
    // already reproduces the placement and no sort is needed.
    bool ordered = true;
    uint8_t lastOffset[kMaxVertexStreams] = {};
    for (int channel = 0; channel < kVertexChannelCount && ordered; ++channel)
    {
        const ChannelInfo& info = m_Channels.channels[channel];
        if (!info.IsValid())
            continue;
        const int stream = info.stream & (kMaxVertexStreams - 1);
        ordered = info.offset >= lastOffset[stream];
        lastOffset[stream] = info.offset;
    }
    StreamLayout layout = {};
    if (ordered)
    {
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
            layout.channels[channel] = uint8_t(((m_Channels.channels[channel].stream & 3) << 4) | channel);
        return layout;
    }
    // The key sorts by stream, then offset, then channel number. Colour (3) in stream 1 at offset
    // 8 gives 0x01000803, from which the layout byte 0x13 is rebuilt below.
    uint32_t keys[kVertexChannelCount];
    int count = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels.channels[channel];
        if (info.IsValid())
            keys[count++] = (uint32_t(info.stream & 3) << 24) | (uint32_t(info.offset) << 8) | uint32_t(channel);
    }
    // At most one key per channel: an insertion sort (the library sort's unrolled prefix reads past so short
    // an array in the optimiser's view).
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && keys[j - 1] > keys[j]; --j)
            std::swap(keys[j - 1], keys[j]);
    int written = 0;
    for (int i = 0; i < count; ++i)
        layout.channels[written++] = uint8_t(((keys[i] >> 24) << 4) | (keys[i] & 0xFF));
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
        if (!m_Channels.channels[channel].IsValid())
            layout.channels[written++] = uint8_t(channel);
    return layout;
}

ChannelFormats VertexData::GetChannelFormats() const
{
    ChannelFormats formats;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels.channels[channel];
        formats.channels[channel] = FormatAndDimension{info.format, info.GetDimension()};
    }
    return formats;
}

// The address is block + stream offset + channel offset + firstVertex x stride. An absent channel,
// an index out of range or a missing block gives a null pointer with stride 1. firstVertex is not
// checked against the count.
VertexChannelPointer VertexData::GetChannelPointer(int channel, uint32_t firstVertex) const
{
    if (channel < 0 || channel >= kVertexChannelCount || !HasChannel(channel) || m_Data == nullptr)
        return VertexChannelPointer{nullptr, 1};
    const ChannelInfo& info = m_Channels.channels[channel];
    const VertexStream& stream = m_Streams[info.stream & 3];
    return VertexChannelPointer{m_Data + stream.offset + info.offset + size_t(firstVertex) * stream.stride,
                                stream.stride};
}

// Frees the bytes but keeps the layout and the count, so m_DataSize still tells what the vertices
// would need.
void VertexData::ReleaseData()
{
    FreeBlock(m_Data);
    m_Data = nullptr;
    m_AllocatedSize = 0;
}

// Discards the present contents; the new block is zeroed. It also overrides m_DataSize, so passing
// another size than the layout's separates the two.
void VertexData::AllocateData(size_t size)
{
    FreeBlock(m_Data);
    m_DataSize = size;
    m_Data = AllocateBlock(size);
    m_AllocatedSize = m_Data != nullptr ? size : 0;
}

// Compares against m_AllocatedSize, the bytes really held, because m_DataSize is computed from the
// layout. On failure the channels are kept but the count becomes zero, and UpdateStreams brings
// m_DataSize down with it.
bool VertexData::CheckDataCoversLayout(size_t layoutSize)
{
    const size_t available = m_Data != nullptr ? m_AllocatedSize : 0;
    if (layoutSize == 0 || available >= layoutSize)
        return true;
    ErrorStringMsg("Vertex data holds %zu bytes, fewer than the %zu its %u vertices need; the vertices are dropped",
                   available, layoutSize, m_VertexCount);
    ReleaseData();
    m_VertexCount = 0;
    UpdateStreams();
    return false;
}

// Returns false after dropping everything at the first record that does not fit. It relies on
// strides and mask from UpdateStreams, so that must have run on the records being checked.
bool VertexData::CheckChannelsFitStreams()
{
    // A channel of no bytes (no components, or a format without a size) adds nothing to the layout's size, so
    // no stored byte bounds the count; each later re-layout would allocate for it.
    for (uint32_t mask = m_ChannelMask; mask != 0; mask &= mask - 1)
    {
        const int channel = __builtin_ctz(mask);
        const ChannelInfo& info = m_Channels.channels[channel];
        if (info.GetSize() != 0)
            continue;
        ErrorStringMsg("Vertex data names channel %d with format %u and %u components, which hold no vertex; the "
                       "vertices are dropped",
                       channel, info.format, info.GetDimension());
        DropChannels();
        return false;
    }
    // A stored channel offset that puts the channel past its stream's stride reaches beyond the last vertex.
    for (uint32_t mask = m_ChannelMask; mask != 0; mask &= mask - 1)
    {
        const int channel = __builtin_ctz(mask);
        const ChannelInfo& info = m_Channels.channels[channel];
        // Summed in 32 bits, so the 8-bit fields cannot wrap. Three floats at offset 16 in a
        // stream of stride 24 would end at 28 and are refused.
        if (uint32_t(info.offset) + info.GetSize() <= m_Streams[info.stream & 3].stride)
            continue;
        ErrorStringMsg("Vertex data places channel %d past its stream's stride; the vertices are dropped", channel);
        DropChannels();
        return false;
    }
    // A stream number past the four, a stride the conversions cannot step (more than 255 bytes), or vertices of
    // no bytes at all (a count that nothing bounds).
    bool fits = m_VertexCount == 0 || m_VertexSize != 0;
    for (int channel = 0; channel < kVertexChannelCount && fits; ++channel)
    {
        const ChannelInfo& info = m_Channels.channels[channel];
        fits = !info.IsValid() || (info.stream < kMaxVertexStreams && m_Streams[info.stream].stride <= 0xFF);
    }
    if (fits)
        return true;
    ErrorStringMsg("Vertex data channels lie outside their streams or take no bytes; the vertices are dropped");
    DropChannels();
    return false;
}

// Clears the records before UpdateStreams, which then arrives at no mask, no strides and a data
// size of zero.
void VertexData::DropChannels()
{
    ReleaseData();
    m_Channels = VertexChannelsInfo();
    m_VertexCount = 0;
    UpdateStreams();
}

// Exchanges ownership of the blocks without copying vertices. A field added to the class must be
// added here, otherwise a block ends up with the other object's description.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_ChannelMask, other.m_ChannelMask);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_StandardLayout, other.m_StandardLayout);
    std::swap(m_Data, other.m_Data);
    std::swap(m_AllocatedSize, other.m_AllocatedSize);
}

// Takes over the description only. This object's block and m_AllocatedSize stay as they are, so
// afterwards the layout may describe more bytes than are held.
void VertexData::CopyLayout(const VertexData& other)
{
    m_Channels = other.m_Channels;
    std::memcpy(m_Streams, other.m_Streams, sizeof(m_Streams));
    m_VertexSize = other.m_VertexSize;
    m_ChannelMask = other.m_ChannelMask;
    m_VertexCount = other.m_VertexCount;
    m_DataSize = other.m_DataSize;
    m_StandardLayout = other.m_StandardLayout;
}

// Compares raw bytes, including stream offsets. Layouts with all channels in stream 0 are equal
// whatever their counts, because stream 0 starts at 0 for 10 vertices as for 20.
bool VertexData::LayoutEquals(const VertexData& other) const
{
    return std::memcmp(&m_Channels, &other.m_Channels, sizeof(m_Channels)) == 0 &&
           std::memcmp(m_Streams, other.m_Streams, sizeof(m_Streams)) == 0;
}

// Fills a range of vertices with starting values: 0xFF bytes for colour, which is 1.0 in each
// component of the default UNorm8 format, and zero for other channels. Channels outside the layout
// are ignored.
void VertexData::InitChannelValues(uint32_t firstVertex, uint32_t vertexCount, uint32_t channels)
{
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    // The early return guarantees firstVertex is below the count, so the subtraction cannot wrap;
    // a range that runs past the end is shortened.
    vertexCount = std::min(vertexCount, m_VertexCount - firstVertex);
    for (uint32_t mask = channels & m_ChannelMask; mask != 0;)
    {
        const int channel = TakeLowestChannel(mask);
        const VertexChannelPointer pointer = GetChannelPointer(channel, firstVertex);
        const uint8_t value = channel == kVertexChannelColor ? 0xFF : 0;
        const uint32_t size = m_Channels.channels[channel].GetSize();
        // Written vertex by vertex, because the bytes between two values belong to other channels
        // of the stream.
        for (uint32_t v = 0; v < vertexCount; ++v)
            std::memset(pointer.data + size_t(v) * pointer.stride, value, size);
    }
}

void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (const VertexStream& stream : m_Streams)
    {
        if (stream.stride == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Data + stream.offset + size_t(v) * stream.stride;
            uint32_t offset = 0;
            for (uint32_t mask = stream.channelMask; mask != 0;)
            {
                const ChannelInfo& info = m_Channels.channels[TakeLowestChannel(mask)];
                const uint32_t component = GetVertexFormatSize(info.format);
                if (info.format == kVertexFormatFloat32 || info.format == kVertexFormatFloat16)
                    for (uint32_t c = 0; c < info.GetDimension(); ++c)
                        std::reverse(vertex + offset + c * component, vertex + offset + (c + 1) * component);
                offset += info.GetSize();
            }
        }
    }
}

// Turns channel records of older data into the present order and format codes, then derives the
// streams. Entries beyond 14 are ignored and missing ones count as absent. Only the description
// changes; the vertex bytes are not moved.
void VertexData::ApplyLegacyChannels(const ChannelInfo* entries, size_t count, uint32_t legacyMask, bool channelsFound,
                                     bool oldVersion, bool olderFormats)
{
    ChannelInfo list[kVertexChannelCount] = {};
    size_t listCount = std::min<size_t>(count, kVertexChannelCount);
    std::copy(entries, entries + listCount, list);
    if (oldVersion && !channelsFound)
    {
        // The old channel order: position, normal, colour, texture coordinates 0 and 1, tangent.
        static constexpr int kOldToNew[6] = {kVertexChannelPosition,  kVertexChannelNormal,    kVertexChannelColor,
                                             kVertexChannelTexCoord0, kVertexChannelTexCoord1, kVertexChannelTangent};
        std::memset(list, 0, sizeof(list));
        // Data without records gives only a mask, so offsets are rebuilt by packing the default
        // formats. With all six bits set they are 0, 12, 24, 28, 36 and 44, for 60 bytes per
        // vertex. An absent channel takes no room but keeps its slot in the list.
        uint32_t offset = 0;
        for (int i = 0; i < 6; ++i)
        {
            if (((legacyMask >> i) & 1u) == 0)
                continue;
            const FormatAndDimension defaults = DefaultChannelFormats.channels[kOldToNew[i]];
            list[i] = ChannelInfo{0, uint8_t(offset), defaults.format, defaults.dimension};
            offset += list[i].GetSize();
        }
        listCount = 6;
    }
    // The tangent comes last in the old order and moves to channel 2; the entries between normal
    // and tangent follow from colour onward. With six entries, list[2] to list[4] become colour
    // and texture coordinates 0 and 1, and list[5] the tangent.
    if (oldVersion && listCount > 5)
    {
        m_Channels = VertexChannelsInfo();
        m_Channels.channels[kVertexChannelPosition] = list[0];
        m_Channels.channels[kVertexChannelNormal] = list[1];
        m_Channels.channels[kVertexChannelTangent] = list[listCount - 1];
        for (size_t i = 2; i + 1 < listCount; ++i)
            m_Channels.channels[kVertexChannelColor + (i - 2)] = list[i];
        ChannelInfo& color = m_Channels.channels[kVertexChannelColor];
        if (color.format == kVertexFormatUNorm8)
            color.SetDimension(4);
    }
    else
        std::copy(list, list + kVertexChannelCount, m_Channels.channels);
    // Codes above 2 move down by one: 3 becomes 2 and 4 becomes 3, while 0 to 2 stay. Records
    // built from the mask above use only codes 0 and 2, so this leaves them unchanged.
    if (olderFormats)
        for (ChannelInfo& info : m_Channels.channels)
            if (info.format > 2)
                --info.format;
    UpdateStreams();
}

// Copies into a temporary whose offsets are assigned afresh in the same order, then swaps. The
// temporary's destructor frees the old block. Without a block only the layout is rebuilt.
void VertexData::RebuildPacked()
{
    VertexData packed(*this, m_ChannelMask, GetStreamLayout(), GetChannelFormats());
    Swap(packed);
}

// ---- Conversion

void ConvertVertexData(uint32_t vertexCount, uint32_t channels, const VertexStream* sourceStreams,
                       const ChannelInfo* sourceChannels, const uint8_t* sourceData, const VertexStream* destStreams,
                       const ChannelInfo* destChannels, uint8_t* destData)
{
    // Source and destination must be separate blocks, since channels are written one after another
    // while later ones are still to be read.
    if (vertexCount == 0 || sourceData == nullptr || destData == nullptr)
        return;
    // The caller must pass only channels present on both sides; a record is used here without a
    // validity test.
    for (uint32_t mask = channels & kVertexChannelMaskAll; mask != 0;)
    {
        const int channel = TakeLowestChannel(mask);
        const ChannelInfo& source = sourceChannels[channel];
        const ChannelInfo& dest = destChannels[channel];
        const VertexStream& sourceStream = sourceStreams[source.stream & 3];
        const VertexStream& destStream = destStreams[dest.stream & 3];
        const uint8_t* s = sourceData + sourceStream.offset + source.offset;
        uint8_t* d = destData + destStream.offset + dest.offset;
        // Strides are limited to 8 bits: 256 would become 0 here, which is why
        // CheckChannelsFitStreams refuses anything above 255.
        const uint32_t sourceStride = sourceStream.stride & 0xFF;
        const uint32_t destStride = destStream.stride & 0xFF;
        const uint32_t sd = source.GetDimension(), dd = dest.GetDimension();
        // Only components both sides have are converted. Surplus source components are dropped and
        // surplus destination components are filled in by each branch.
        const uint32_t n = std::min(sd, dd);
        const uint32_t sourceSize = GetVertexFormatSize(source.format);
        const uint32_t destSize = GetVertexFormatSize(dest.format);

        // Equal formats need no interpretation, so this also serves formats that have no
        // conversion, such as UNorm16. Components the source lacks become zero bytes.
        if (source.format == dest.format)
        {
            CopyStrided(d, destStride, s, sourceStride, n * sourceSize, vertexCount);
            if (dd > sd)
                for (uint32_t v = 0; v < vertexCount; ++v)
                    std::memset(d + size_t(v) * destStride + n * destSize, 0, (dd - sd) * destSize);
            continue;
        }
        if (IsFloatLike(source.format) && IsFloatLike(dest.format) &&
            IsFloatLikePairSupported(source.format, dest.format))
        {
            // A position widened from three to four components gets w = 1; for other channels, and
            // for components 1 and 2, the filler is 0.
            const float w = channel == kVertexChannelPosition ? 1.0f : 0.0f;
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                const uint8_t* sv = s + size_t(v) * sourceStride;
                uint8_t* dv = d + size_t(v) * destStride;
                for (uint32_t c = 0; c < n; ++c)
                    ConvertFloatLikeComponent(sv + c * sourceSize, source.format, dv + c * destSize, dest.format);
                for (uint32_t c = n; c < dd; ++c)
                    WriteFloatLike(dv + c * destSize, dest.format, c == 3 ? w : 0.0f);
            }
            continue;
        }
        // Integers convert by value, with sign extension when widening and wrapping when
        // narrowing.
        if (IsInteger(source.format) && IsInteger(dest.format))
        {
            for (uint32_t v = 0; v < vertexCount; ++v)
            {
                const uint8_t* sv = s + size_t(v) * sourceStride;
                uint8_t* dv = d + size_t(v) * destStride;
                for (uint32_t c = 0; c < n; ++c)
                    WriteInteger(dv + c * destSize, dest.format, ReadInteger(sv + c * sourceSize, source.format));
                for (uint32_t c = n; c < dd; ++c)
                    WriteInteger(dv + c * destSize, dest.format, 0);
            }
            continue;
        }
        // The channel is skipped and the loop goes on with the next; its destination bytes keep
        // what they held, which is zero in a fresh block. UNorm8 to SNorm8 or float to integer
        // ends here.
        ErrorStringMsg("Unsupported conversion of vertex data (format %d to %d, dimensions %d to %d)",
                       int(source.format), int(dest.format), int(sd), int(dd));
    }
}

void ConvertVertexData(uint32_t vertexCount, uint32_t channels, const VertexData& source, const uint8_t* sourceData,
                       const VertexData& dest, uint8_t* destData)
{
    ConvertVertexData(vertexCount, channels, source.GetStreams(), source.GetChannels().channels, sourceData,
                      dest.GetStreams(), dest.GetChannels().channels, destData);
}

// ---- Device formats

void SelectDeviceVertexFormats(const GraphicsCaps& caps, const VertexData& vertexData, ChannelFormats& outFormats,
                               uint32_t& outChangedMask)
{
    // Starts from the present formats, so channels that need no change already have their answer.
    // The mask tells the caller which channels to convert.
    outFormats = vertexData.GetChannelFormats();
    outChangedMask = 0;
    // Bit d-1 of a format's mask stands for d components: a mask of 0b1010 allows two and four.
    // Float32 is taken as readable at every dimension, which gives the search below a certain end.
    const auto supported = [&caps](uint32_t format, uint32_t dimension)
    {
        if (format == kVertexFormatFloat32)
            return true;
        return format < uint32_t(kVertexFormatCount) && dimension >= 1 && dimension <= 4 &&
               ((caps.vertexFormatDimensionMasks[format] >> (dimension - 1)) & 1u) != 0;
    };
    for (uint32_t mask = vertexData.GetChannelMask(); mask != 0;)
    {
        const int channel = TakeLowestChannel(mask);
        const ChannelInfo& info = vertexData.GetChannel(channel);
        uint32_t f = info.format;
        uint32_t d = info.GetDimension();
        if (f == kVertexFormatFloat32)
            continue;
        // Tries the cheapest change first: one more component in the same format, then a wider
        // format. Integers widen 8 to 16 to 32 bits, and adding 2 to the code keeps the
        // signedness. UNorm8 with three components on a device that reads only four becomes UNorm8
        // with four. Each step either succeeds or moves to a wider format, so the loop ends.
        while (!supported(f, d))
        {
            if (d <= 3 && supported(f, d + 1))
                ++d;
            else if (f == kVertexFormatUInt8 || f == kVertexFormatSInt8 || f == kVertexFormatUInt16 ||
                     f == kVertexFormatSInt16)
                f += 2;
            else if (f == kVertexFormatUNorm8 || f == kVertexFormatSNorm8)
                f = kVertexFormatFloat16;
            else if (f == kVertexFormatUInt32 || f == kVertexFormatSInt32)
                break;
            else
            {
                // The last resort for half floats and the formats not named above. A dimension
                // byte of 0x34 means four components now but three as Float32; a zero high nibble
                // keeps the dimension reached so far.
                f = kVertexFormatFloat32;
                if ((info.dimension >> 4) != 0)
                    d = info.dimension >> 4;
            }
        }
        if (f != info.format || d != info.GetDimension())
        {
            outFormats.channels[channel] = FormatAndDimension{uint8_t(f), uint8_t(d)};
            outChangedMask |= 1u << channel;
        }
    }
    // With blend indices on such a device, position, normal and tangent must be Float32 with 3, 3
    // and 4 components, whatever the search above chose. This runs after it so that it has the
    // last word.
    if (vertexData.HasChannel(kVertexChannelBlendIndices) && !caps.hasNonFloatPositionsWithBlendIndices)
    {
        static constexpr uint8_t kDimensions[3] = {3, 3, 4};
        for (int channel = kVertexChannelPosition; channel <= kVertexChannelTangent; ++channel)
        {
            if (!vertexData.HasChannel(channel))
                continue;
            FormatAndDimension& pair = outFormats.channels[channel];
            // A channel already in this form is not marked as changed here.
            if (pair.format == kVertexFormatFloat32 && pair.dimension == kDimensions[channel])
                continue;
            pair = FormatAndDimension{kVertexFormatFloat32, kDimensions[channel]};
            outChangedMask |= 1u << channel;
        }
    }
}

// ---- Packed tables

uint32_t MakeMixedPackedChannelLayout(VertexChannelsInfo& outChannels, const ChannelFormats& formats,
                                      uint32_t customChannels, uint32_t defaultChannels, uint32_t aliasChannels)
{
    // Packs the chosen channels into stream 0 in channel order and returns the bytes per vertex.
    // Channels in both masks use the custom format. With default position and texture coordinate 0
    // and an aliased normal, position lies at 0, the normal repeats its record, the coordinate
    // lies at 12 and the result is 20.
    outChannels = VertexChannelsInfo();
    uint32_t offset = 0;
    // Points into outChannels at the latest placed record. An alias channel that comes before the
    // first placed one finds null here and stays absent.
    const ChannelInfo* lastPlaced = nullptr;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const uint32_t bit = 1u << channel;
        ChannelInfo& info = outChannels.channels[channel];
        if ((customChannels | defaultChannels) & bit)
        {
            const FormatAndDimension pair =
                (customChannels & bit) ? formats.channels[channel] : DefaultChannelFormats.channels[channel];
            info = ChannelInfo{0, uint8_t(offset), pair.format, pair.dimension};
            offset += info.GetSize();
            lastPlaced = &info;
        }
        else if ((aliasChannels & bit) && lastPlaced != nullptr)
            info = *lastPlaced;
    }
    return offset;
}

uint32_t MakePackedChannelLayout(VertexChannelsInfo& outChannels, const ChannelFormats& formats,
                                 uint32_t placedChannels, uint32_t aliasChannels)
{
    return MakeMixedPackedChannelLayout(outChannels, formats, placedChannels, 0, aliasChannels);
}

uint32_t MakeDefaultPackedChannelLayout(VertexChannelsInfo& outChannels, uint32_t placedChannels,
                                        uint32_t aliasChannels)
{
    // The formats argument is not read, because the custom mask is zero.
    return MakeMixedPackedChannelLayout(outChannels, DefaultChannelFormats, 0, placedChannels, aliasChannels);
}

// True when position, normal and tangent, as far as present, are packed Float32 from offset 0 of
// stream 0, and the colour and texture coordinates form one unbroken run in stream 0. Blend
// weights and indices are not looked at, and a layout without channels passes.
bool IsStandardVertexLayout(const VertexChannelsInfo& channels)
{
    static constexpr uint8_t kDimensions[3] = {3, 3, 4};
    uint32_t offset = 0;
    for (int channel = kVertexChannelPosition; channel <= kVertexChannelTangent; ++channel)
    {
        const ChannelInfo& info = channels.channels[channel];
        if (!info.IsValid())
            continue;
        if (info.stream != 0 || info.format != kVertexFormatFloat32 || info.GetDimension() != kDimensions[channel] ||
            info.offset != offset)
            return false;
        offset += info.GetSize();
    }
    // The run may start at any offset, so the first channel found only sets the end that the next
    // must meet. Colour at 24 and a two-float coordinate at 28 pass with a total of 12.
    bool first = true;
    uint32_t end = 0, total = 0;
    for (int channel = kVertexChannelColor; channel <= kVertexChannelTexCoord7; ++channel)
    {
        const ChannelInfo& info = channels.channels[channel];
        if (!info.IsValid())
            continue;
        if (info.stream != 0 || (!first && info.offset != end))
            return false;
        first = false;
        end = info.offset + info.GetSize();
        total += info.GetSize();
    }
    // The run must consist of whole 4-byte words; a lone colour of three bytes fails.
    return total % 4 == 0;
}
