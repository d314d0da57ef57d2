// Shared vertex formats: which data each requested channel reads, the default-value stream, the sharing of
// formats and declarations, and the statically declared formats.

#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MemoryBufferGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Gives a channel its bit in a channel mask, so channel 3 becomes 8. Masks of this kind describe
// both what a mesh holds and what a draw requests.
constexpr uint32_t FormatBit(int channel)
{
    return 1u << channel;
}

// A mesh's single packed stream of the channels, in default formats.
VertexChannelsInfo MeshChannels(uint32_t channels)
{
    VertexChannelsInfo table;
    // Position fills the first 12 bytes as three floats, so a colour packed behind it starts at
    // offset 12.
    MakeDefaultPackedChannelLayout(table, channels, 0);
    return table;
}

bool SameChannel(const ChannelInfo& a, const ChannelInfo& b)
{
    // Comparing whole structs by bytes covers stream, offset, format and dimension at once, and
    // also includes a field added to ChannelInfo later.
    return std::memcmp(&a, &b, sizeof(ChannelInfo)) == 0;
}

// Formats come from a manager reached through a global function, while gtest builds a fresh
// fixture, and with it a fresh m_Device, for each test.
class MeshVertexFormatTest : public testing::Test
{
protected:
    const VertexChannelsInfo& Declared(MeshVertexFormat& format, uint32_t requested)
    {
        // The in-memory device hands back the channel table behind a declaration, so a test sees
        // which stream and offset each channel would read without a GPU.
        return MemoryBufferGfxDevice::ChannelsOf(format.GetVertexDeclaration(m_Device, requested));
    }
    MemoryBufferGfxDevice m_Device;
};
} // namespace

TEST_F(MeshVertexFormatTest, AMissingTexCoordReadsTheHighestPresentOneBelowIt)
{
    const uint32_t mesh = FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelTexCoord0);
    MeshVertexFormat& format = *GetMeshVertexFormatManager().GetMeshVertexFormat(MeshChannels(mesh));
    const uint32_t requested = FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelTexCoord1);
    const VertexChannelsInfo& declared = Declared(format, requested);
    // The borrowed entry has to equal TexCoord0's in every field, since both channels read the
    // same bytes of the mesh.
    EXPECT_TRUE(SameChannel(declared.channels[kVertexChannelTexCoord1], format.GetChannels().channels[kVertexChannelTexCoord0]));
    for (const ChannelInfo& channel : declared.channels)
        EXPECT_EQ(0, channel.stream) << "no default stream";
    // This answer must agree with the declaration: a declaration that reads a default stream only
    // works if the draw also binds one.
    EXPECT_FALSE(NeedsDefaultStream(requested, mesh));
}

TEST_F(MeshVertexFormatTest, AMissingColourReadsWhiteFromTheDefaultStreamAfterTheMeshStreams)
{
    const uint32_t mesh = FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelNormal);
    MeshVertexFormat& format = *GetMeshVertexFormatManager().GetMeshVertexFormat(MeshChannels(mesh));
    const uint32_t requested = mesh | FormatBit(kVertexChannelColor);
    const ChannelInfo& color = Declared(format, requested).channels[kVertexChannelColor];
    // Position and normal share stream 0, so the default stream takes the next number.
    EXPECT_EQ(1, color.stream);
    EXPECT_EQ(4, color.offset);
    EXPECT_EQ(kVertexFormatUNorm8, color.format);
    EXPECT_EQ(4, color.GetDimension());
    EXPECT_TRUE(NeedsDefaultStream(requested, mesh));
    // The stream the device hands out holds white at that offset.
    VertexStreamList streams;
    // The list starts empty and the mesh's own stream is not put in it. The default buffer
    // therefore sits at index 0 here, though the declaration calls it stream 1.
    AddDefaultStream(m_Device, streams, 3, requested, mesh);
    ASSERT_EQ(1, streams.count);
    EXPECT_EQ(20u, streams.strides[0]);
    const std::vector<uint8_t>& bytes = MemoryBufferGfxDevice::AsBuffer(streams.buffers[0])->bytes;
    // Four bytes of 0xFF in UNorm8 read as 1.0 each, which is opaque white.
    EXPECT_EQ(std::vector<uint8_t>({0xFF, 0xFF, 0xFF, 0xFF}), std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8));
}

TEST_F(MeshVertexFormatTest, ATexCoordBelowTheLowestPresentOneNeedsTheDefaultStream)
{
    const uint32_t mesh = FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelTexCoord2);
    MeshVertexFormat& format = *GetMeshVertexFormatManager().GetMeshVertexFormat(MeshChannels(mesh));
    // TexCoord0 is asked for and the mesh has only TexCoord2. Borrowing looks downwards only, so
    // there is nothing to borrow.
    const uint32_t requested = FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelTexCoord0);
    EXPECT_TRUE(NeedsDefaultStream(requested, mesh));
    const ChannelInfo& texCoord = Declared(format, requested).channels[kVertexChannelTexCoord0];
    EXPECT_EQ(1, texCoord.stream);
    // Texture coordinates read the start of the default stream, ahead of the colour at offset 4.
    EXPECT_EQ(0, texCoord.offset);
    // Above the present one it borrows instead.
    EXPECT_FALSE(NeedsDefaultStream(FormatBit(kVertexChannelTexCoord3), mesh));
}

TEST_F(MeshVertexFormatTest, IdenticalTablesShareAFormatAndRequestsOfOneClassShareADeclaration)
{
    const uint32_t mesh = FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelColor);
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    MeshVertexFormat* format = manager.GetMeshVertexFormat(MeshChannels(mesh));
    // Each MeshChannels call builds a new table, so the match is made by content and not by
    // address. Equal pointers then stand for equal layouts.
    EXPECT_EQ(format, manager.GetMeshVertexFormat(MeshChannels(mesh)));
    EXPECT_NE(format, manager.GetMeshVertexFormat(MeshChannels(mesh | FormatBit(kVertexChannelTexCoord0))));
    // Requests that differ only in which of TexCoord4 to 7 are missing fall into one class.
    VertexDeclaration* a = format->GetVertexDeclaration(m_Device, mesh | FormatBit(kVertexChannelTexCoord4));
    VertexDeclaration* b = format->GetVertexDeclaration(m_Device, mesh | FormatBit(kVertexChannelTexCoord7));
    EXPECT_EQ(a, b);
    // The class follows from the two masks alone, without a device or a format object.
    EXPECT_EQ(MeshVertexFormat::GetRequestClass(mesh | FormatBit(kVertexChannelTexCoord4), mesh),
              MeshVertexFormat::GetRequestClass(mesh | FormatBit(kVertexChannelTexCoord6), mesh));
}

TEST_F(MeshVertexFormatTest, SkinChannelsAreBoundOnlyWhenRequested)
{
    const uint32_t mesh = FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelBlendWeights) |
                          FormatBit(kVertexChannelBlendIndices);
    MeshVertexFormat& format = *GetMeshVertexFormatManager().GetMeshVertexFormat(MeshChannels(mesh));
    // The mesh has skin data, but this request leaves it out. Both channels must come back invalid
    // instead of bound or filled with defaults.
    const VertexChannelsInfo& plain = Declared(format, FormatBit(kVertexChannelPosition));
    EXPECT_FALSE(plain.channels[kVertexChannelBlendWeights].IsValid());
    EXPECT_FALSE(plain.channels[kVertexChannelBlendIndices].IsValid());
    const VertexChannelsInfo& skinned = Declared(format, mesh);
    EXPECT_TRUE(SameChannel(skinned.channels[kVertexChannelBlendIndices],
                            format.GetChannels().channels[kVertexChannelBlendIndices]));
}

TEST_F(MeshVertexFormatTest, BareTablesNumberOneDefaultStreamPerKind)
{
    const VertexChannelsInfo sprite = MeshChannels(FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelTexCoord0));
    const uint32_t requested = FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelNormal) | FormatBit(kVertexChannelTangent) |
                               FormatBit(kVertexChannelColor) | FormatBit(kVertexChannelTexCoord0);
    VertexChannelsInfo table;
    // The sprite's own channels fill stream 0, so the two default streams are numbered 1 and 2
    // behind it.
    BuildChannelsWithDefaults(sprite, requested, 1, true, table);
    // Normal first needs kind 1 (stream 1), colour kind 0 (stream 2).
    EXPECT_EQ(1, table.channels[kVertexChannelNormal].stream);
    EXPECT_EQ(kVertexFormatFloat32, table.channels[kVertexChannelNormal].format);
    // The tangent follows the normal's three floats within the same default stream.
    EXPECT_EQ(12, table.channels[kVertexChannelTangent].offset);
    EXPECT_EQ(2, table.channels[kVertexChannelColor].stream);
    VertexStreamList streams;
    AddDefaultStreams(m_Device, streams, 4, requested, FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelTexCoord0),
                      true);
    // Three channels are missing but only two buffers are added, because normal and tangent share
    // one.
    ASSERT_EQ(2, streams.count);
    // The list order has to match the stream numbers in the table: first normal with tangent, 12 +
    // 16 = 28 bytes, then the 20-byte stream that holds the colour.
    EXPECT_EQ(28u, streams.strides[0]);
    EXPECT_EQ(20u, streams.strides[1]);
}

TEST(StaticMeshVertexFormat, ATwentyFirstDeclarationIsReportedWhenFormatsAreResolved)
{
    std::vector<std::unique_ptr<StaticMeshVertexFormat>> declared;
    // Declarations made elsewhere in the program may already count, so the loop fills up to the
    // limit instead of adding a fixed number.
    while (StaticMeshVertexFormat::GetFormatCount() < StaticMeshVertexFormat::kMaxFormats)
        declared.emplace_back(new StaticMeshVertexFormat(FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelColor)));
    {
        // Each LogCapture lives in its own block, so the two counts cannot mix. Exactly 20
        // declarations must resolve without a message.
        LogCapture log;
        ResolveStaticMeshVertexFormats();
        EXPECT_EQ(0, log.Count("Too many static mesh vertex formats"));
    }
    // One past the limit: the drop is counted as soon as the object is built, while the message is
    // expected from the next resolve.
    declared.emplace_back(new StaticMeshVertexFormat(FormatBit(kVertexChannelPosition)));
    EXPECT_EQ(1, StaticMeshVertexFormat::GetDroppedFormatCount());
    {
        LogCapture log;
        ResolveStaticMeshVertexFormats();
        EXPECT_EQ(1, log.Count("Too many static mesh vertex formats: 21 declared, room for 20"));
    }
    // A mask declaration resolves to the single packed stream of its channels.
    MeshVertexFormat* format = declared.front()->GetVertexFormat();
    ASSERT_NE(nullptr, format);
    EXPECT_EQ(FormatBit(kVertexChannelPosition) | FormatBit(kVertexChannelColor), format->GetChannelMask());
    EXPECT_EQ(12, format->GetChannels().channels[kVertexChannelColor].offset);
    ClearStaticMeshVertexFormats();
    // Clearing takes away the resolved format but leaves the declaration object alive.
    EXPECT_EQ(nullptr, declared.front()->GetVertexFormat());
    declared.clear();
    // Destroying the declarations also takes back the dropped count, so no drop carries over into
    // later tests.
    EXPECT_EQ(0, StaticMeshVertexFormat::GetDroppedFormatCount());
}
