// Vertex-data blocks: layouts from placement orders, resizing, format conversion, device format selection,
// packed tables and the serialized form with its older versions.

#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Channel masks are indexed by the channel's number, so masks of several channels are joined with
// a bitwise or.
constexpr uint32_t ChannelBit(int channel)
{
    return 1u << channel;
}

// The other channels keep their default formats, which lets a test mix one unusual channel with
// ordinary ones.
ChannelFormats FormatsWith(int channel, uint8_t format, uint8_t dimension)
{
    ChannelFormats formats = DefaultChannelFormats;
    formats.channels[channel] = FormatAndDimension{format, dimension};
    return formats;
}

// A block of `count` vertices with one channel in the given format, its bytes set from `bytes`.
void MakeSingle(VertexData& data, int channel, uint8_t format, uint8_t dimension, uint32_t count, const void* bytes)
{
    // With one channel in one stream the vertices lie back to back, so a single copy can fill the
    // block.
    data.Resize(count, ChannelBit(channel), 0, SingleStreamLayout, FormatsWith(channel, format, dimension));
    // The caller's array must hold the full data size, for example 24 bytes for two positions of
    // three floats.
    std::memcpy(data.GetData(), bytes, data.GetDataSize());
}
} // namespace

TEST(VertexData, ChannelsAddedToAPositionBlockAreLaidOutByTheStreamLayout)
{
    VertexData data;
    data.Resize(5, ChannelBit(kVertexChannelPosition), 0, SingleStreamLayout, DefaultChannelFormats);
    // The mask names the channels to add, not the full set: position is left out here and still
    // keeps offset 0. Colour takes 4 bytes at 12 and the two texture floats 8 bytes at 16, giving
    // a stride of 24.
    data.Resize(5, ChannelBit(kVertexChannelColor) | ChannelBit(kVertexChannelTexCoord0), 0, SingleStreamLayout,
                DefaultChannelFormats);
    EXPECT_EQ(0, data.GetChannel(kVertexChannelPosition).offset);
    EXPECT_EQ(12, data.GetChannel(kVertexChannelColor).offset);
    EXPECT_EQ(16, data.GetChannel(kVertexChannelTexCoord0).offset);
    EXPECT_EQ(24u, data.GetStream(0).stride);
    EXPECT_EQ(24u * 5, data.GetDataSize());

    VertexData split;
    split.Resize(
        5, ChannelBit(kVertexChannelPosition) | ChannelBit(kVertexChannelColor) | ChannelBit(kVertexChannelTexCoord0),
        0, SplitStreamLayout, DefaultChannelFormats);
    // Position is alone in stream 0. Colour (4 bytes) and texture coordinates (8 bytes) share
    // stream 1, which therefore also has a stride of 12.
    EXPECT_EQ(12u, split.GetStream(0).stride);
    EXPECT_EQ(0u, split.GetStream(0).offset);
    EXPECT_EQ(ChannelBit(kVertexChannelPosition), split.GetStream(0).channelMask);
    EXPECT_EQ(12u, split.GetStream(1).stride);
    // 60 bytes of positions, rounded up to 16.
    EXPECT_EQ(64u, split.GetStream(1).offset);
    EXPECT_EQ(1, split.GetChannel(kVertexChannelColor).stream);
    // A channel's offset counts from the start of the vertex within its own stream, not from the
    // start of the block.
    EXPECT_EQ(4, split.GetChannel(kVertexChannelTexCoord0).offset);
    // The padding goes between streams, not after the last: 64 + 5 * 12 = 124 bytes, with no
    // rounding up to 128.
    EXPECT_EQ(64u + 60u, split.GetDataSize());
}

TEST(VertexData, ResizingKeepsValuesAndZeroesWhatIsNew)
{
    VertexData data;
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    MakeSingle(data, kVertexChannelPosition, kVertexFormatFloat32, 3, 2, positions);
    // Only the count changes: the block grows in place and the new vertex is zero.
    data.Resize(3, 0, 0, SingleStreamLayout, DefaultChannelFormats);
    const float* p = reinterpret_cast<const float*>(data.GetData());
    EXPECT_EQ(std::vector<float>({1, 2, 3, 4, 5, 6, 0, 0, 0}), std::vector<float>(p, p + 9));
    // A new channel moves the data: positions survive, colours start zero.
    data.Resize(3, ChannelBit(kVertexChannelColor), 0, SingleStreamLayout, DefaultChannelFormats);
    // The index argument picks the vertex, so this points at the position of vertex 1 in the new
    // 16-byte layout. Its x must still be 4, the fourth of the original floats.
    const VertexChannelPointer position = data.GetChannelPointer(kVertexChannelPosition, 1);
    EXPECT_EQ(16u, position.stride);
    EXPECT_EQ(4.0f, reinterpret_cast<const float*>(position.data)[0]);
    EXPECT_EQ(0u, *reinterpret_cast<const uint32_t*>(data.GetChannelPointer(kVertexChannelColor, 0).data));
    // Count 0 frees the data but keeps the channels; a later size gets a zeroed block.
    data.Resize(0, 0, 0, SingleStreamLayout, DefaultChannelFormats);
    EXPECT_EQ(nullptr, data.GetData());
    EXPECT_TRUE(data.HasChannel(kVertexChannelColor));
    EXPECT_EQ(nullptr, data.GetChannelPointer(kVertexChannelColor).data);
    data.Resize(2, 0, 0, SingleStreamLayout, DefaultChannelFormats);
    ASSERT_NE(nullptr, data.GetData());
    // Two vertices of 16 bytes make 32. All of them must be zero, so none of the old positions may
    // reappear after the block was freed.
    EXPECT_EQ(std::vector<uint8_t>(32, 0), std::vector<uint8_t>(data.GetData(), data.GetData() + 32));
}

// One component (or a few) from one format into another, the destination read back as raw bytes.
struct ConversionCase
{
    const char* name;
    int channel;
    uint8_t sourceFormat, sourceDimension;
    // Its length must equal the source dimension times the size of one component. The loop asserts
    // this before the bytes are used.
    std::vector<uint8_t> source;
    uint8_t destFormat, destDimension;
    // Its length doubles as the expected data size of the converted block.
    std::vector<uint8_t> expected;
};

// Values are stored in the machine's own byte order, just as they lie in a vertex block. Callers
// name the type because a list such as {1, 2, 3} would otherwise be deduced as int.
template <class T> std::vector<uint8_t> Bytes(std::initializer_list<T> values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

TEST(VertexData, ConvertsBetweenFormatsByTheTable)
{
    const uint16_t halfOne = FloatToHalf(1.0f), halfTwo = FloatToHalf(2.0f), halfThree = FloatToHalf(3.0f);
    // Scaling and rounding show in the signed cases: 0.5 * 127 = 63.5 goes to 64 and -63.5 goes to
    // -63, so halves round upwards. From snorm8, -128 gives about -1.008 without a clamp, while
    // 1.5 to unorm8 is clamped to 255. Integers are widened by the signedness of the source, so
    // int16 -1 becomes 0xFFFFFFFF but uint16 0xFFFF becomes 65535, and narrowing keeps the low
    // bits, so 0x12345 becomes 0x45.
    const ConversionCase cases[] = {
        // Same format: a wider destination is zero-filled, also in w.
        {"float3 to float4 position", kVertexChannelPosition, kVertexFormatFloat32, 3, Bytes<float>({1, 2, 3}),
         kVertexFormatFloat32, 4, Bytes<float>({1, 2, 3, 0})},
        // Float-like conversions give the position w 1.
        {"half3 to float4 position", kVertexChannelPosition, kVertexFormatFloat16, 3,
         Bytes<uint16_t>({halfOne, halfTwo, halfThree}), kVertexFormatFloat32, 4, Bytes<float>({1, 2, 3, 1})},
        {"half3 to float4 normal", kVertexChannelNormal, kVertexFormatFloat16, 3,
         Bytes<uint16_t>({halfOne, halfTwo, halfThree}), kVertexFormatFloat32, 4, Bytes<float>({1, 2, 3, 0})},
        {"unorm8 255 to float",
         kVertexChannelColor,
         kVertexFormatUNorm8,
         1,
         {255},
         kVertexFormatFloat32,
         1,
         Bytes<float>({1.0f})},
        {"snorm8 -128 to float",
         kVertexChannelTexCoord0,
         kVertexFormatSNorm8,
         1,
         {0x80},
         kVertexFormatFloat32,
         1,
         Bytes<float>({-128 * 0.007874016f})},
        {"float 0.5 to snorm8",
         kVertexChannelTexCoord0,
         kVertexFormatFloat32,
         1,
         Bytes<float>({0.5f}),
         kVertexFormatSNorm8,
         1,
         {64}},
        {"float -0.5 to snorm8",
         kVertexChannelTexCoord0,
         kVertexFormatFloat32,
         1,
         Bytes<float>({-0.5f}),
         kVertexFormatSNorm8,
         1,
         {uint8_t(-63)}},
        {"float 1.5 to unorm8",
         kVertexChannelTexCoord0,
         kVertexFormatFloat32,
         1,
         Bytes<float>({1.5f}),
         kVertexFormatUNorm8,
         1,
         {255}},
        {"not a number to unorm8",
         kVertexChannelTexCoord0,
         kVertexFormatFloat32,
         2,
         Bytes<float>({std::nanf(""), -std::nanf("")}),
         kVertexFormatUNorm8,
         2,
         {0, 0}},
        {"not a number to snorm8",
         kVertexChannelColor,
         kVertexFormatFloat32,
         4,
         Bytes<float>({std::nanf(""), 1.0f, -1.0f, 0.0f}),
         kVertexFormatSNorm8,
         4,
         {0, 127, uint8_t(-127), 0}},
        {"unorm8 to half, nearest",
         kVertexChannelTexCoord0,
         kVertexFormatUNorm8,
         2,
         {255, 0},
         kVertexFormatFloat16,
         2,
         Bytes<uint16_t>({halfOne, 0})},
        {"sint16 -1 to uint32", kVertexChannelBlendIndices, kVertexFormatSInt16, 1, Bytes<int16_t>({-1}),
         kVertexFormatUInt32, 1, Bytes<uint32_t>({0xFFFFFFFFu})},
        {"uint16 0xFFFF to sint32", kVertexChannelBlendIndices, kVertexFormatUInt16, 1, Bytes<uint16_t>({0xFFFF}),
         kVertexFormatSInt32, 1, Bytes<int32_t>({65535})},
        {"uint32 0x12345 to uint8",
         kVertexChannelBlendIndices,
         kVertexFormatUInt32,
         1,
         Bytes<uint32_t>({0x12345}),
         kVertexFormatUInt8,
         1,
         {0x45}},
        {"uint8 x2 to uint16 x4, rest zero",
         kVertexChannelBlendIndices,
         kVertexFormatUInt8,
         2,
         {7, 9},
         kVertexFormatUInt16,
         4,
         Bytes<uint16_t>({7, 9, 0, 0})},
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData source;
        // MakeSingle copies as many bytes as the block needs, so a table row with too few source
        // bytes has to stop here before it is read past its end.
        ASSERT_EQ(c.source.size(), size_t(c.sourceDimension) * GetVertexFormatSize(c.sourceFormat));
        MakeSingle(source, c.channel, c.sourceFormat, c.sourceDimension, 1, c.source.data());
        VertexData converted(source, ChannelBit(c.channel), SingleStreamLayout,
                             FormatsWith(c.channel, c.destFormat, c.destDimension));
        // This has to be an assertion that stops the test, because the next line reads that many
        // bytes from the converted block.
        ASSERT_EQ(c.expected.size(), converted.GetDataSize());
        EXPECT_EQ(c.expected, std::vector<uint8_t>(converted.GetData(), converted.GetData() + c.expected.size()));
    }
}

TEST(VertexData, AnUnsupportedPairIsLoggedAndLeavesItsChannelZeroWhileOthersConvert)
{
    VertexData source;
    // Position keeps its default three floats, so the two 16-bit texture coordinates start at byte
    // 12.
    source.Resize(1, ChannelBit(kVertexChannelPosition) | ChannelBit(kVertexChannelTexCoord0), 0, SingleStreamLayout,
                  FormatsWith(kVertexChannelTexCoord0, kVertexFormatUNorm16, 2));
    const float position[3] = {7, 8, 9};
    std::memcpy(source.GetData(), position, 12);
    // Both values are nonzero, so the zeros expected at the end cannot be source bytes that were
    // copied through.
    const uint16_t coordinates[2] = {0xFFFF, 0x8000};
    std::memcpy(source.GetData() + 12, coordinates, 4);
    LogCapture log;
    VertexData converted(source, source.GetChannelMask(), SingleStreamLayout,
                         FormatsWith(kVertexChannelTexCoord0, kVertexFormatFloat32, 2));
    EXPECT_EQ(1, log.Count("Unsupported conversion of vertex data (format 4 to 0, dimensions 2 to 2)"));
    // The total is checked as well as the message, so the position that converts normally must not
    // log anything.
    EXPECT_EQ(1u, log.Entries().size());
    const float* values = reinterpret_cast<const float*>(converted.GetData());
    EXPECT_EQ(std::vector<float>({7, 8, 9, 0, 0}), std::vector<float>(values, values + 5));
}

TEST(VertexData, StreamLayoutReproducesAnOutOfOrderPlacement)
{
    VertexData data;
    StreamLayout colourFirst = SingleStreamLayout;
    // Colour, then position, then the rest.
    colourFirst.channels[0] = kVertexChannelColor;
    // The array lists channels in the order they are placed. Those missing from the block take up
    // no room, so position follows colour directly at byte 4 even though it stands in entry 3.
    colourFirst.channels[3] = kVertexChannelPosition;
    data.Resize(2, ChannelBit(kVertexChannelPosition) | ChannelBit(kVertexChannelColor), 0, colourFirst,
                DefaultChannelFormats);
    EXPECT_EQ(4, data.GetChannel(kVertexChannelPosition).offset);
    EXPECT_EQ(0, data.GetChannel(kVertexChannelColor).offset);
    // The layout is derived from the channels that are present, so position comes back in entry 1
    // rather than in entry 3 where it was given. Placing by the derived order must still produce
    // the same offsets, which the copy below checks.
    const StreamLayout layout = data.GetStreamLayout();
    EXPECT_EQ(kVertexChannelColor, layout.channels[0]);
    EXPECT_EQ(kVertexChannelPosition, layout.channels[1]);
    VertexData copy(data, data.GetChannelMask(), layout, data.GetChannelFormats());
    EXPECT_TRUE(copy.LayoutEquals(data));
}

TEST(VertexData, SelectsFormatsTheDeviceReads)
{
    GraphicsCaps caps;
    // The Metal device's table.
    const uint32_t masks[kVertexFormatCodeCount] = {15, 10, 8, 8, 10, 10, 8, 8, 10, 10, 15, 15};
    std::copy(std::begin(masks), std::end(masks), caps.vertexFormatDimensionMasks);
    VertexData data;
    ChannelFormats formats = DefaultChannelFormats;
    formats.channels[kVertexChannelNormal] = {kVertexFormatFloat16, 3};
    formats.channels[kVertexChannelTexCoord0] = {kVertexFormatUNorm8, 2};
    formats.channels[kVertexChannelTexCoord1] = {kVertexFormatUInt8, 2};
    // Position stays at its default of three floats, which the table permits, so it serves as the
    // channel that must not be reported as changed.
    data.Resize(1,
                ChannelBit(kVertexChannelPosition) | ChannelBit(kVertexChannelNormal) |
                    ChannelBit(kVertexChannelTexCoord0) | ChannelBit(kVertexChannelTexCoord1),
                0, SingleStreamLayout, formats);
    ChannelFormats selected;
    uint32_t changed = 0;
    SelectDeviceVertexFormats(caps, data, selected, changed);
    EXPECT_EQ(ChannelBit(kVertexChannelNormal) | ChannelBit(kVertexChannelTexCoord0) |
                  ChannelBit(kVertexChannelTexCoord1),
              changed);
    // Three halves are not permitted but four are, so the format stays and the channel is widened.
    EXPECT_EQ(kVertexFormatFloat16, selected.channels[kVertexChannelNormal].format);
    EXPECT_EQ(4, selected.channels[kVertexChannelNormal].dimension);
    // Two unorm8 components are not permitted. The choice is a larger format with the same count,
    // two halves, rather than four unorm8 components.
    EXPECT_EQ(kVertexFormatFloat16, selected.channels[kVertexChannelTexCoord0].format);
    EXPECT_EQ(2, selected.channels[kVertexChannelTexCoord0].dimension);
    // Integer data stays integer: two uint8 components become two uint16 components, not floats.
    EXPECT_EQ(kVertexFormatUInt16, selected.channels[kVertexChannelTexCoord1].format);
    EXPECT_EQ(2, selected.channels[kVertexChannelTexCoord1].dimension);

    // With blend indices and without the flag, a half normal becomes Float32 x 3.
    data.Resize(1, ChannelBit(kVertexChannelBlendIndices), 0, SingleStreamLayout, DefaultChannelFormats);
    SelectDeviceVertexFormats(caps, data, selected, changed);
    EXPECT_EQ(kVertexFormatFloat32, selected.channels[kVertexChannelNormal].format);
    EXPECT_EQ(3, selected.channels[kVertexChannelNormal].dimension);
    EXPECT_FALSE(changed & ChannelBit(kVertexChannelPosition));
}

TEST(VertexData, PackedTablesPlaceChannelsAndAliasTheLastPlacedOne)
{
    VertexChannelsInfo table;
    // The first mask lists channels that get bytes of their own, the second those that borrow the
    // entry of a placed channel.
    const uint32_t stride = MakeDefaultPackedChannelLayout(
        table,
        ChannelBit(kVertexChannelPosition) | ChannelBit(kVertexChannelColor) | ChannelBit(kVertexChannelTexCoord0),
        ChannelBit(kVertexChannelTexCoord1) | ChannelBit(kVertexChannelNormal));
    // Borrowed channels add nothing to the stride: 12 for position, 4 for colour and 8 for texture
    // coordinates.
    EXPECT_EQ(24u, stride);
    EXPECT_EQ(16, table.channels[kVertexChannelTexCoord0].offset);
    // TexCoord1 reads TexCoord0's bytes; the normal reads the position's.
    EXPECT_EQ(0, std::memcmp(&table.channels[kVertexChannelTexCoord1], &table.channels[kVertexChannelTexCoord0], 4));
    EXPECT_EQ(0, std::memcmp(&table.channels[kVertexChannelNormal], &table.channels[kVertexChannelPosition], 4));
    EXPECT_TRUE(IsStandardVertexLayout(table) == false) << "an aliased normal is not at byte 12";
}

TEST(VertexData, TransfersAndReadsItsOldForms)
{
    VertexData data;
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    MakeSingle(data, kVertexChannelPosition, kVertexFormatFloat32, 3, 2, positions);
    const std::vector<uint8_t> bytes = transfertest::WriteFast(data);
    VertexData read;
    // The reader must consume exactly as many bytes as were written. A mismatch would shift
    // whatever follows the block in a real file.
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(read, bytes));
    EXPECT_TRUE(read.LayoutEquals(data));
    // The size is asserted first because the comparison below reads 24 bytes through the data
    // pointer.
    ASSERT_EQ(24u, read.GetDataSize());
    EXPECT_EQ(0, std::memcmp(read.GetData(), positions, 24));
    // Through the type tree as well.
    VertexData tolerant;
    // Here the fields are located through the tree that describes the stored data instead of by
    // their fixed order, and the result must be the same.
    transfertest::ReadTolerant(tolerant, "VertexData", bytes, transfertest::BuildTree(data, "VertexData"));
    EXPECT_TRUE(tolerant.LayoutEquals(data));
    EXPECT_EQ(0, std::memcmp(tolerant.GetData(), positions, 24));
}

// A stored form of version 1: the vertex count, the old channel mask and the data.
struct VersionOneVertexData
{
    uint32_t vertexCount = 0;
    uint32_t currentChannels = 0;
    std::vector<uint8_t> data;
    // The old form carries the name of the real type, so the tree built from it can be read as a
    // VertexData.
    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The stored version tells the reader which form it has in front of it, so it has to match
        // the fields written below.
        transfer.SetVersion(1);
        transfer.Transfer(vertexCount, "m_VertexCount");
        transfer.Transfer(currentChannels, "m_CurrentChannels");
        // The size is taken from the vector and the vector is not resized afterwards, so this form
        // serves for writing and for building the tree, not for reading back.
        uint32_t size = uint32_t(data.size());
        transfer.TransferTypeless(size, "m_DataSize");
        transfer.TransferTypelessData(size, data.data());
    }
};

TEST(VertexData, AVersionOneMaskOfPositionAndTangentReadsAsTwoPackedChannels)
{
    VersionOneVertexData old;
    old.vertexCount = 1;
    // Bits 0 and 5 of the old mask mean position and tangent. The test compares the result with
    // the current channel constants, so the old bits have to be translated rather than copied.
    old.currentChannels = 0b100001;
    // One vertex of three position floats and four tangent floats, 28 bytes. The old form stores
    // no offsets, so the tangent's offset of 12 has to be worked out from the mask.
    const std::vector<float> values = {1, 2, 3, 0.5f, 0.25f, 0.125f, -1};
    old.data.resize(values.size() * 4);
    std::memcpy(old.data.data(), values.data(), old.data.size());
    const std::vector<uint8_t> bytes = transfertest::WriteFast(old);
    VertexData read;
    transfertest::ReadTolerant(read, "VertexData", bytes, transfertest::BuildTree(old, "VertexData"));
    EXPECT_EQ(ChannelBit(kVertexChannelPosition) | ChannelBit(kVertexChannelTangent), read.GetChannelMask());
    EXPECT_EQ(0, read.GetChannel(kVertexChannelPosition).offset);
    EXPECT_EQ(12, read.GetChannel(kVertexChannelTangent).offset);
    EXPECT_EQ(4, read.GetChannel(kVertexChannelTangent).GetDimension());
    ASSERT_EQ(28u, read.GetDataSize());
    EXPECT_EQ(0, std::memcmp(read.GetData(), values.data(), 28));
}

TEST(VertexData, SwappingEndiannessReversesFloatComponentsOnly)
{
    VertexData data;
    data.Resize(1, ChannelBit(kVertexChannelPosition) | ChannelBit(kVertexChannelColor), 0, SingleStreamLayout,
                DefaultChannelFormats);
    const uint8_t before[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xA, 0xB, 0xC, 0xD};
    std::memcpy(data.GetData(), before, 16);
    // Bytes are reversed within each 4-byte float, so 1, 2, 3, 4 becomes 4, 3, 2, 1. The colour
    // consists of single-byte components and has no order to reverse.
    data.SwapEndianness();
    const uint8_t after[16] = {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 0xA, 0xB, 0xC, 0xD};
    EXPECT_EQ(0, std::memcmp(data.GetData(), after, 16));
    // The block still holds the swapped bytes, so this also shows that old contents are
    // overwritten: position becomes zero and colour becomes 0xFF in all four components.
    data.InitChannelValues(0, 1, ChannelBit(kVertexChannelColor) | ChannelBit(kVertexChannelPosition));
    const uint8_t initialised[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(data.GetData(), initialised, 16));
}

TEST(VertexData, StoredBytesShorterThanTheLayoutDropTheVertices)
{
    VertexData data;
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    MakeSingle(data, kVertexChannelPosition, kVertexFormatFloat32, 3, 2, positions);
    std::vector<uint8_t> bytes = transfertest::WriteFast(data);
    // Count, 14 channel entries with their count, then the data's byte count: one vertex's bytes only.
    const size_t countAt = 4 + 4 + 14 * 4;
    const uint32_t shortCount = 12;
    std::memcpy(bytes.data() + countAt, &shortCount, 4);
    // The buffer is cut to match the altered count, so the stored block is consistent in itself
    // and the disagreement is solely with the layout, which needs 2 * 12 = 24 bytes.
    bytes.resize(countAt + 4 + shortCount);
    LogCapture log;
    VertexData read;
    transfertest::ReadFast(read, bytes);
    EXPECT_EQ(1, log.Count("fewer than the 24 its 2 vertices need"));
    // The count drops to zero along with the data, so code that loops over the vertices finds none
    // to read.
    EXPECT_EQ(0u, read.GetVertexCount());
    EXPECT_EQ(nullptr, read.GetData());
    EXPECT_EQ(nullptr, read.GetChannelPointer(kVertexChannelPosition).data);
}

// A stored channel that holds no bytes leaves a count no data bounds: the vertices are dropped before any
// re-layout allocates for them.
TEST(VertexData, AStoredChannelOfNoBytesDropsTheVertices)
{
    struct Case
    {
        const char* name;
        // Its four bytes are written straight over the stored entry of channel 0.
        ChannelInfo channel;
        const char* message;
    };
    const Case cases[] = {
        {"no components", {0x2F, 0x4A, kVertexFormatFloat32, 0}, "channel 0 with format 0 and 0 components"},
        {"a format without a size", {0, 0, 200, 3}, "channel 0 with format 200 and 3 components"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        const float position[3] = {1, 2, 3};
        MakeSingle(data, kVertexChannelPosition, kVertexFormatFloat32, 3, 1, position);
        std::vector<uint8_t> bytes = transfertest::WriteFast(data);
        // Count, 14 channel entries with their count, then the data's byte count: no data at all.
        const uint32_t count = 0x1F000000, none = 0;
        std::memcpy(bytes.data(), &count, 4);
        // The entries start at byte 8, after the vertex count and the entry count, so this
        // replaces the first one.
        std::memcpy(bytes.data() + 8, &c.channel, 4);
        const size_t sizeAt = 4 + 4 + 14 * 4;
        std::memcpy(bytes.data() + sizeAt, &none, 4);
        bytes.resize(sizeAt + 4);
        LogCapture log;
        VertexData read;
        transfertest::ReadFast(read, bytes);
        EXPECT_EQ(1, log.Count(c.message));
        EXPECT_EQ(0u, read.GetVertexCount());
        // The re-layout is sized from the vertex count. At 12 bytes for a default position the
        // stored count would come to about 6.2 billion bytes, whereas the dropped vertices give 0.
        VertexData packed(read, read.GetChannelMask(), SingleStreamLayout, DefaultChannelFormats);
        EXPECT_EQ(0u, packed.GetDataSize());
    }
}

// A block stored without bytes (its owner keeps them, or they were released after the upload) keeps its count
// and layout; copies and re-layouts of it have no bytes either, so a stored count alone never sizes an
// allocation (a file may store billions).
TEST(VertexData, CopiesOfABlockWithoutBytesHaveNone)
{
    VertexData data;
    const float position[3] = {1, 2, 3};
    MakeSingle(data, kVertexChannelPosition, kVertexFormatFloat32, 3, 1, position);
    std::vector<uint8_t> bytes = transfertest::WriteFast(data);
    // No bytes at all is a valid state and keeps the 1000 vertices, unlike a block with some bytes
    // but too few, which loses its vertices.
    const uint32_t count = 1000, none = 0;
    std::memcpy(bytes.data(), &count, 4);
    const size_t sizeAt = 4 + 4 + 14 * 4;
    std::memcpy(bytes.data() + sizeAt, &none, 4);
    bytes.resize(sizeAt + 4);
    VertexData read;
    transfertest::ReadFast(read, bytes);
    ASSERT_EQ(count, read.GetVertexCount());
    ASSERT_EQ(nullptr, read.GetData());
    // Both ways of making a block from another are covered: a re-layout with given formats, and a
    // copy that names just the channels.
    const VertexData packed(read, read.GetChannelMask(), SingleStreamLayout, DefaultChannelFormats);
    const VertexData copy(read, read.GetChannelMask());
    for (const VertexData* made : {&packed, &copy})
    {
        EXPECT_EQ(nullptr, made->GetData());
        EXPECT_EQ(count, made->GetVertexCount());
        // The size still reports what the layout would need, 12000 bytes, although the pointer is
        // null. Code that reads the data must therefore test the pointer and not the size.
        EXPECT_EQ(size_t(count) * 12, made->GetDataSize());
    }
}

// A stored channel whose offset and size reach past its stream's stride would be read beyond the last vertex:
// the vertices are dropped with an error.
TEST(VertexData, AStoredChannelPastItsStreamsStrideDropsTheVertices)
{
    // Two vertices, a position of three floats placed at offset 8 of its 12-byte stride, 24 data bytes.
    std::vector<uint8_t> bytes(4 + 4 + 14 * 4 + 4 + 24, 0);
    const uint32_t vertices = 2, entries = 14, dataSize = 24;
    // The entry means stream 0, offset 8, three floats, so the channel ends at byte 20 of a
    // 12-byte stride. For vertex 1, which starts at byte 12, that would reach byte 32 of the 24
    // stored. The other entries stay zero and so have no components.
    const uint8_t position[4] = {0, 8, kVertexFormatFloat32, 3};
    std::memcpy(bytes.data(), &vertices, 4);
    std::memcpy(bytes.data() + 4, &entries, 4);
    std::memcpy(bytes.data() + 8 + 4 * kVertexChannelPosition, position, 4);
    std::memcpy(bytes.data() + 8 + 14 * 4, &dataSize, 4);
    LogCapture log;
    VertexData read;
    transfertest::ReadFast(read, bytes);
    EXPECT_EQ(1, log.Count("past its stream's stride"));
    EXPECT_EQ(0u, read.GetVertexCount());
    // The position was stored with a valid format and 24 bytes of data, yet no pointer to it may
    // be handed out once the vertices are dropped.
    EXPECT_EQ(nullptr, read.GetChannelPointer(kVertexChannelPosition).data);
}
