/*
 * Checks the codec factories, the LZ4 block codec and the LZMA decoder, both with good data and
 * with data that is cut or damaged. LZ4 input is produced by the compressor under test, while LZMA
 * streams come from a test helper, since no LZMA compressor can be created here. Random generators
 * have fixed seeds, so a failing round repeats. Damaged input may still decode by chance, so those
 * rounds check that the output stays within its buffer rather than that decoding fails.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LzmaTestStreams.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace
{
// Lets unique_ptr return a codec under kMemFile, the label these tests pass to the factories.
template <class T> struct Deleter
{
    void operator()(T* codec) const { ZORVA_DELETE(codec, kMemFile); }
};
using CompressorPtr = std::unique_ptr<ICompressor, Deleter<ICompressor>>;
using DecompressorPtr = std::unique_ptr<IDecompressor, Deleter<IDecompressor>>;

// None has to give null without a log entry, while a refused kind gives null and exactly one
// message with its number.
TEST(CompressionFactories, MapKindsToCodecsAndRefuseTheRest)
{
    LogCapture log;
    EXPECT_EQ(CreateCompressor(kCompressionKindNone, kMemFile), nullptr);
    EXPECT_EQ(log.Entries().size(), 0u);
    // LZMA and LZ4HC can be decoded but not produced.
    for (int kind : {1, 3})
    {
        EXPECT_EQ(CreateCompressor((CompressionKind)kind, kMemFile), nullptr);
        EXPECT_EQ(log.Count("Compressing this format (" + std::to_string(kind) + ") is not supported on this platform."), 1);
    }
    CompressorPtr lz4(CreateCompressor(kCompressionKindLz4, kMemFile));
    ASSERT_NE(lz4, nullptr);
    EXPECT_EQ(lz4->GetCompressionKind(), kCompressionKindLz4);

    EXPECT_EQ(CreateDecompressor(kCompressionKindNone, kMemFile), nullptr);
    // The value 4 is the first one past the known kinds, as a damaged header might hold.
    EXPECT_EQ(CreateDecompressor((CompressionKind)4, kMemFile), nullptr);
    EXPECT_EQ(log.Count("Decompressing this format (4) is not supported on this platform."), 1);
    DecompressorPtr hc(CreateDecompressor(kCompressionKindLz4HC, kMemFile));
    ASSERT_NE(hc, nullptr);
    // LZ4HC has no decoder class of its own, so the reported kind is LZ4.
    EXPECT_EQ(hc->GetCompressionKind(), kCompressionKindLz4);
    DecompressorPtr lzma(CreateDecompressor(kCompressionKindLzma, kMemFile));
    ASSERT_NE(lzma, nullptr);
    EXPECT_EQ(lzma->GetCompressionKind(), kCompressionKindLzma);
}

// Covers the size bound, the missing stream support, a full round trip and input that does not
// shrink.
TEST(Lz4Codec, BoundsRoundTripAndIncompressibleInput)
{
    CompressorPtr compressor(CreateCompressor(kCompressionKindLz4, kMemFile));
    DecompressorPtr decompressor(CreateDecompressor(kCompressionKindLz4, kMemFile));
    // 255 + 255 / 255 + 16 = 272.
    EXPECT_EQ(compressor->GetMaxCompressedSize(255), 272u);
    // One byte above the largest accepted input gives 0 instead of a bound.
    EXPECT_EQ(compressor->GetMaxCompressedSize(0x7E000001u), 0u);
    void* context = nullptr;
    EXPECT_FALSE(compressor->BeginStream(context, 1));
    EXPECT_FALSE(decompressor->BeginStream(context));

    const std::vector<uint8_t> data = MakeMixedData(100000, 7);
    // With a buffer of the worst-case size, compression cannot fail for lack of room.
    std::vector<uint8_t> packed(compressor->GetMaxCompressedSize((uint32_t)data.size()));
    size_t packedSize = packed.size();
    ASSERT_TRUE(compressor->Compress(data.data(), data.size(), packed.data(), packedSize, 1));
    EXPECT_LT(packedSize, data.size());
    std::vector<uint8_t> unpacked(data.size());
    // Both sizes are passed by reference, so they need variables: the room goes in and the byte
    // count comes out.
    size_t sourceSize = packedSize, produced = unpacked.size();
    ASSERT_TRUE(decompressor->Decompress(packed.data(), sourceSize, unpacked.data(), produced));
    EXPECT_EQ(produced, data.size());
    EXPECT_EQ(unpacked, data);

    // Random bytes offer almost no repeats, so the LZ4 block is larger than its 4096 input bytes
    // and does not fit into a buffer of that size. Compress has to fail and report 0 bytes.
    std::mt19937 random(3);
    std::vector<uint8_t> noise(4096);
    for (uint8_t& b : noise)
        b = (uint8_t)random();
    std::vector<uint8_t> room(noise.size());
    size_t roomSize = room.size();
    EXPECT_FALSE(compressor->Compress(noise.data(), noise.size(), room.data(), roomSize, 1));
    EXPECT_EQ(roomSize, 0u);
}

// Feeds the decoder half a block, then a whole block with half the room, then 200 damaged copies.
TEST(Lz4Codec, CorruptedOrShortBlocksAreRefusedWithinTheBuffer)
{
    CompressorPtr compressor(CreateCompressor(kCompressionKindLz4, kMemFile));
    DecompressorPtr decompressor(CreateDecompressor(kCompressionKindLz4, kMemFile));
    const std::vector<uint8_t> data = MakeMixedData(20000, 11);
    std::vector<uint8_t> packed(compressor->GetMaxCompressedSize((uint32_t)data.size()));
    size_t packedSize = packed.size();
    ASSERT_TRUE(compressor->Compress(data.data(), data.size(), packed.data(), packedSize, 1));

    // Exact-size output buffers: the sanitizer reports any write past them.
    std::vector<uint8_t> truncatedOut(data.size());
    size_t source = packedSize / 2, produced = truncatedOut.size();
    // Cut at a sequence boundary the decoder may stop early; it never claims the whole block.
    const bool truncatedOk = decompressor->Decompress(packed.data(), source, truncatedOut.data(), produced);
    EXPECT_TRUE(!truncatedOk || produced < data.size());

    // The block is intact but decodes to twice this room, which has to be a failure and not a
    // partial result.
    std::vector<uint8_t> small(data.size() / 2);
    source = packedSize;
    produced = small.size();
    EXPECT_FALSE(decompressor->Decompress(packed.data(), source, small.data(), produced));

    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round)
    {
        // Each round starts from the intact block, copied at its exact size so that reads past the
        // input are noticed as well.
        std::vector<uint8_t> damaged(packed.begin(), packed.begin() + packedSize);
        for (int i = 0; i < 8; ++i)
            damaged[random() % damaged.size()] = (uint8_t)random();
        std::vector<uint8_t> out(data.size());
        source = damaged.size();
        produced = out.size();
        // Replaced bytes may fall on literals, and then the block still decodes, just to other
        // content. Either result is accepted.
        if (decompressor->Decompress(damaged.data(), source, out.data(), produced))
        {
            EXPECT_LE(produced, out.size());
        }
    }
}

// Gives each LZMA test its own plain data, the matching compressed stream and a decompressor. The
// stream is laid out as the decoder expects it: 5 property bytes, then the raw data.
class LzmaCodec : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Data = MakeMixedData(300000, 21);
        m_Stream = MakeLzmaStream(m_Data, m_Folder.Path());
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // stream being there.
        ASSERT_FALSE(m_Stream.empty()) << "xz did not produce a stream";
        m_Decompressor.reset(CreateDecompressor(kCompressionKindLzma, kMemFile));
    }

    TemporaryFolder m_Folder;
    std::vector<uint8_t> m_Data;
    std::vector<uint8_t> m_Stream;
    DecompressorPtr m_Decompressor;
};

// Decodes a whole block in one call and checks the size, the content and the reported input use.
TEST_F(LzmaCodec, OutsideStreamDecodesWhole)
{
    std::vector<uint8_t> out(m_Data.size());
    size_t source = m_Stream.size(), produced = out.size();
    ASSERT_TRUE(m_Decompressor->Decompress(m_Stream.data(), source, out.data(), produced));
    EXPECT_EQ(produced, m_Data.size());
    EXPECT_EQ(out, m_Data);
    // Decoding may stop once the output is full, before an end mark is read, so fewer bytes than
    // given can be consumed.
    EXPECT_LE(source, m_Stream.size());

    // Four bytes cannot hold the 5 property bytes.
    size_t tiny = 4, room = out.size();
    EXPECT_FALSE(m_Decompressor->Decompress(m_Stream.data(), tiny, out.data(), room));
}

// Drives one context through three streams: a refused start, a single call and many small calls.
// BeginStream between them resets the context instead of making another.
TEST_F(LzmaCodec, StreamDecodesInPiecesAndReportsConsumption)
{
    void* context = nullptr;
    ASSERT_TRUE(m_Decompressor->BeginStream(context));
    // Three bytes are less than the property bytes, so the decoder is not started.
    size_t three = 3, room = 100;
    std::vector<uint8_t> out(m_Data.size());
    EXPECT_FALSE(m_Decompressor->DecompressStream(context, m_Stream.data(), three, out.data(), room, false));

    // Reset, then the whole stream at once with the last-input flag and room to spare: the end mark is
    // consumed too.
    ASSERT_TRUE(m_Decompressor->BeginStream(context));
    // The 64 spare bytes keep the output from filling up, so decoding runs on to the end mark and
    // all the input is consumed.
    std::vector<uint8_t> roomy(m_Data.size() + 64);
    size_t source = m_Stream.size(), produced = roomy.size();
    ASSERT_TRUE(m_Decompressor->DecompressStream(context, m_Stream.data(), source, roomy.data(), produced, true));
    EXPECT_EQ(produced, m_Data.size());
    EXPECT_EQ(source, m_Stream.size());
    EXPECT_TRUE(std::equal(m_Data.begin(), m_Data.end(), roomy.begin()));

    // Again in uneven pieces of input and output.
    ASSERT_TRUE(m_Decompressor->BeginStream(context));
    std::mt19937 random(9);
    size_t in = 0, outAt = 0;
    while (outAt < m_Data.size())
    {
        // Input pieces are 1 to 5000 bytes and output windows 1 to 9000, each cut to what is left,
        // so sometimes the input runs out first and sometimes the output does.
        size_t piece = std::min<size_t>(m_Stream.size() - in, 1 + random() % 5000);
        size_t window = std::min<size_t>(m_Data.size() - outAt, 1 + random() % 9000);
        const bool last = in + piece == m_Stream.size();
        // The first piece has to carry all the property bytes, or the call would fail.
        if (in == 0 && piece < LzmaDecompressor::kPropertySize)
            piece = LzmaDecompressor::kPropertySize;
        // On return piece and window hold the bytes consumed and produced, and the positions
        // advance by those. Unconsumed input is offered again in the next round.
        ASSERT_TRUE(m_Decompressor->DecompressStream(context, m_Stream.data() + in, piece, out.data() + outAt, window,
                                                     last));
        in += piece;
        outAt += window;
        // A call that moves neither position would otherwise keep the loop running forever.
        ASSERT_TRUE(piece != 0 || window != 0);
    }
    EXPECT_EQ(out, m_Data);
    m_Decompressor->EndStream(context);
}

TEST_F(LzmaCodec, CorruptedStreamIsRefusedWithinTheBuffer)
{
    // The range coder's first byte is always 0: anything else is refused at once.
    std::vector<uint8_t> damaged = m_Stream;
    // Index 5 is the first byte after the properties.
    damaged[5] = 0x7F;
    std::vector<uint8_t> out(m_Data.size());
    size_t source = damaged.size(), produced = out.size();
    EXPECT_FALSE(m_Decompressor->Decompress(damaged.data(), source, out.data(), produced));

    std::mt19937 random(17);
    for (int round = 0; round < 20; ++round)
    {
        damaged = m_Stream;
        // XOR with 1 to 255 changes the byte it hits, and positions start at 5 so that the
        // properties stay valid and the damage reaches the decoder.
        for (int i = 0; i < 4; ++i)
            damaged[5 + random() % (damaged.size() - 5)] ^= (uint8_t)(1 + random() % 255);
        std::vector<uint8_t> exact(m_Data.size());
        source = damaged.size();
        produced = exact.size();
        if (m_Decompressor->Decompress(damaged.data(), source, exact.data(), produced))
        {
            EXPECT_LE(produced, exact.size());
        }
    }

    // A dictionary larger than the stream limit is refused before it is allocated.
    damaged = m_Stream;
    // Bytes 1 to 4 hold the dictionary size in little-endian order, here 0xFFFFFFFF, far above the
    // limit of 128 << 20 = 134217728. Byte 0 keeps its valid value, so the size alone causes the
    // refusal.
    damaged[1] = damaged[2] = damaged[3] = damaged[4] = 0xFF;
    void* context = nullptr;
    ASSERT_TRUE(m_Decompressor->BeginStream(context));
    source = damaged.size();
    produced = out.size();
    EXPECT_FALSE(m_Decompressor->DecompressStream(context, damaged.data(), source, out.data(), produced, true));
    m_Decompressor->EndStream(context);
}
} // namespace
