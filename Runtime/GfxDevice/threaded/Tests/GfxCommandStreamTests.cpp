// The command stream's placement rules, written and read over small rings so that wrapping and the data
// block forms show: items at their alignment, never across the ring's end, blocks inline up to half the
// ring and streamed beyond it, always inline in a recording stream, names with their NUL; a kernel's binding
// tables as counted arrays.

#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/GfxDevice/threaded/GfxComputeResourcesRecord.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ComputeShader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Gives 3, 10, 17 and so on, wrapping modulo 256: index 36 holds 255 and index 37 holds 6.
// Neighbouring bytes always differ, so data shifted by a byte does not compare equal.
std::vector<uint8_t> PatternBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

// The offset is in bytes from the start of the buffer. Copying the word out avoids any demand on
// its alignment.
uint32_t WordAt(const ThreadedStreamBuffer& stream, uint32_t offset)
{
    uint32_t word;
    memcpy(&word, static_cast<const char*>(stream.GetBuffer()) + offset, 4);
    return word;
}
} // namespace

TEST(GfxCommandStream, EightByteItemThatWouldCrossTheEndIsPlacedAtTheRingStart)
{
    // The ring is 64 bytes, so fifteen 4-byte items leave exactly one word free at its end.
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 64, kMemGfxThread);
    // Fill to offset 60 and let the reader take it, so the ring has room at its start.
    for (int32_t i = 0; i < 15; ++i)
        GfxWriteItem(ring, i);
    GfxPublish(ring);
    for (int32_t i = 0; i < 15; ++i)
        ASSERT_EQ(i, GfxReadItem<int32_t>(ring));
    // Reading alone does not give space back. Without this release the writes below would have to
    // wait for a reader, and this same thread is the reader.
    ring.ReadReleaseData();

    // The id takes bytes 60 to 63. The 8-byte item no longer fits before the end, so it must land
    // at offset 0.
    GfxWriteCommandID(ring, kGfxCmdBeginProfileEvent);
    GfxWriteItem(ring, int64_t(0x1122334455667788));
    GfxPublish(ring);

    EXPECT_EQ(kGfxCmdBeginProfileEvent, GfxReadItem<int32_t>(ring));
    // Asks for the item's address with the size and alignment of an int64_t item, because the test
    // is about where the item lies and not just about its value.
    const void* itemAddress = ring.GetReadPointer(GfxStreamItem<int64_t>::kSize, GfxStreamItem<int64_t>::kAlignment);
    EXPECT_EQ(ring.GetBuffer(), itemAddress);
    int64_t value;
    memcpy(&value, itemAddress, 8);
    EXPECT_EQ(0x1122334455667788, value);
}

TEST(GfxCommandStream, RecordsReadBackAsWritten)
{
    ThreadedStreamBuffer stream(kMemGfxThread);
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    Matrix4x4f matrix;
    // Sixteen different values make a transposed or shifted matrix fail the comparison.
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i) + 0.5f;
    GfxWriteRecord<kGfxCmdClear>(stream, 7u, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 0.5f, 3u);
    GfxWriteRecord<kGfxCmdSetStereoMatrix>(stream, 1, 2, matrix);
    GfxWriteRecord<kGfxCmdSetSRGBWrite>(stream, true);
    // id + 28-byte record, id + eye + kind + 64, id + 4: no padding between 4-byte items.
    EXPECT_EQ(32u + 76u + 8u, stream.GetAllocatedSize());
    // The first two commands take 32 + 76 = 108 bytes, the third id sits at 108, and its bool
    // therefore at 112.
    EXPECT_EQ(1u, WordAt(stream, 112)) << "a bool is one 4-byte word holding 0 or 1";

    // The reader works directly on the writer's memory, so `stream` has to stay alive and
    // unchanged while it is used.
    ThreadedStreamBuffer reader(stream.GetBuffer(), stream.GetAllocatedSize());
    ASSERT_EQ(kGfxCmdClear, GfxReadItem<int32_t>(reader));
    auto [flags, color, depth, stencil] = GfxReadRecord<kGfxCmdClear>(reader);
    EXPECT_EQ(7u, flags);
    EXPECT_EQ(0.75f, color.b);
    EXPECT_EQ(0.5f, depth);
    EXPECT_EQ(3u, stencil);
    ASSERT_EQ(kGfxCmdSetStereoMatrix, GfxReadItem<int32_t>(reader));
    auto [eye, kind, readMatrix] = GfxReadRecord<kGfxCmdSetStereoMatrix>(reader);
    EXPECT_EQ(1, eye);
    EXPECT_EQ(2, kind);
    EXPECT_EQ(0, memcmp(&matrix, &readMatrix, 64));
    ASSERT_EQ(kGfxCmdSetSRGBWrite, GfxReadItem<int32_t>(reader));
    EXPECT_TRUE(std::get<0>(GfxReadRecord<kGfxCmdSetSRGBWrite>(reader)));
}

// Blocks of exactly half the ring go inline; one byte more travels as a count and 4096-byte pieces.
TEST(GfxCommandStream, DataBlockFormFollowsTheRingsSingleWriteLimit)
{
    struct Case
    {
        uint32_t size;
        bool streamed;
    };
    // Half the ring is 8192 bytes, so 8193 is the smallest streamed size and travels as pieces of
    // 4096, 4096 and 1. Even that fits in the ring as a whole, which lets one thread write
    // everything before it reads anything.
    const uint32_t kRing = 16384;
    for (const Case& c : {Case{kRing / 2, false}, Case{kRing / 2 + 1, true}, Case{0, false}, Case{100, false}})
    {
        SCOPED_TRACE(c.size);
        ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, kRing, kMemGfxThread);
        const std::vector<uint8_t> bytes = PatternBytes(c.size);
        // The id and the size take 4 bytes each, so the block begins at offset 8 in every case.
        // That is where the streamed count and the inline bytes are looked for below.
        GfxWriteCommandID(ring, kGfxCmdEndBufferWrite);
        GfxWriteItem(ring, c.size);
        GfxWriteDataBlock(ring, bytes.data(), c.size, false);
        GfxPublish(ring);

        if (c.streamed)
        {
            EXPECT_EQ(c.size, WordAt(ring, 8)) << "a streamed block starts with its byte count";
        }

        dynamic_array<uint8_t> buffer(kMemGfxThread);
        ASSERT_EQ(kGfxCmdEndBufferWrite, GfxReadItem<int32_t>(ring));
        ASSERT_EQ(c.size, GfxReadItem<uint32_t>(ring));
        const uint8_t* data = static_cast<const uint8_t*>(GfxReadDataBlock(ring, buffer, c.size, false));
        const char* ringStart = static_cast<const char*>(ring.GetBuffer());
        // An inline block is returned as a pointer into the ring, while a streamed one is gathered
        // into `buffer`. The address therefore tells which form was used.
        const bool inRing = (const char*)data >= ringStart && (const char*)data < ringStart + kRing;
        EXPECT_EQ(!c.streamed, inRing);
        if (!c.streamed)
        {
            EXPECT_EQ(ringStart + 8, (const char*)data) << "inline bytes follow the fixed part at once";
        }
        // The empty case skips memcmp, since an empty vector's data pointer may be null.
        EXPECT_EQ(0, c.size == 0 ? 0 : memcmp(bytes.data(), data, c.size));
        GfxReleaseDataBlock(ring, buffer);
        EXPECT_EQ(0u, buffer.capacity()) << "the gathering buffer is freed after each block";
    }
}

TEST(GfxCommandStream, RecordingStreamKeepsLargeBlocksInline)
{
    ThreadedStreamBuffer recording(kMemGfxThread);
    recording.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    // The odd 3 bytes bring in the padding: 5242883 bytes round up to 5242884, and with the size
    // word before them the stream holds 5242888.
    const std::vector<uint8_t> bytes = PatternBytes(5 * 1024 * 1024 + 3);
    GfxWriteItem(recording, uint32_t(bytes.size()));
    GfxWriteDataBlock(recording, bytes.data(), (uint32_t)bytes.size(), false);
    EXPECT_EQ(4u + ((bytes.size() + 3) & ~size_t(3)), recording.GetAllocatedSize()) << "no count, no pieces";

    ThreadedStreamBuffer reader(recording.GetBuffer(), recording.GetAllocatedSize());
    dynamic_array<uint8_t> buffer(kMemGfxThread);
    const uint32_t size = GfxReadItem<uint32_t>(reader);
    const void* data = GfxReadDataBlock(reader, buffer, size, false);
    // The block starts right after the size word and is read where it lies, without being gathered
    // into `buffer`.
    EXPECT_EQ(static_cast<const char*>(recording.GetBuffer()) + 4, data);
    EXPECT_EQ(0, memcmp(bytes.data(), data, bytes.size()));
}

// With the last argument true the stream carries the block's address instead of its bytes. The
// source must then stay alive until the reader has finished with it, as `bytes` does here.
TEST(GfxCommandStream, PointerFormCarriesOnlyTheAddress)
{
    ThreadedStreamBuffer stream(kMemGfxThread);
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    const std::vector<uint8_t> bytes = PatternBytes(1000);
    GfxWriteItem(stream, int32_t(1));
    GfxWriteDataBlock(stream, bytes.data(), 1000, true);
    EXPECT_EQ(16u, stream.GetAllocatedSize()) << "4 bytes, padding to 8, then the address";

    ThreadedStreamBuffer reader(stream.GetBuffer(), stream.GetAllocatedSize());
    dynamic_array<uint8_t> buffer(kMemGfxThread);
    GfxReadItem<int32_t>(reader);
    // Getting the original address back shows that nothing was copied on either side; the 1000
    // bytes never enter the 16-byte stream.
    EXPECT_EQ(bytes.data(), GfxReadDataBlock(reader, buffer, 1000, true));
}

TEST(GfxCommandStream, EmptyOrMissingNameIsOneNulPaddedToFour)
{
    for (const char* name : {"", (const char*)nullptr})
    {
        ThreadedStreamBuffer stream(kMemGfxThread);
        stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
        // The length includes the NUL, which is why a null pointer and an empty string both give 1
        // and the five letters of "Brick" give 6.
        const uint32_t length = GfxNameLength(name);
        EXPECT_EQ(1u, length);
        GfxWriteRecord<kGfxCmdSetTextureName>(stream, TextureID(9), length);
        GfxWriteNameText(stream, name, length);
        // The id is at 0, the texture at 4, the length at 8 and the text at 12, where one NUL is
        // padded to end at 16.
        ASSERT_EQ(16u, stream.GetAllocatedSize());
        EXPECT_EQ(1u, WordAt(stream, 8));
        EXPECT_EQ(0, static_cast<const char*>(stream.GetBuffer())[12]);
    }
    EXPECT_EQ(6u, GfxNameLength("Brick"));
}

// A writer that fills the ring with records it has not published yet still gets its space back: it makes
// them visible before it waits.
TEST(GfxCommandStream, UnpublishedRecordsLargerThanTheRingPass)
{
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeThreaded, 4096, kMemGfxThread);
    const int kRecords = 1000; // 68 bytes each: about 16 rings
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i);
    // The reader needs its own thread because the records do not fit in the ring together. It
    // releases after each record, and that is what lets a waiting writer continue.
    std::thread reader(
        [&]
        {
            for (int i = 0; i < kRecords; ++i)
            {
                ASSERT_EQ(kGfxCmdSetWorldMatrix, GfxReadItem<int32_t>(ring));
                const Matrix4x4f m = std::get<0>(GfxReadRecord<kGfxCmdSetWorldMatrix>(ring));
                ASSERT_EQ(0, memcmp(&m, &matrix, 64));
                ring.ReadReleaseData();
            }
        });
    // Nothing is published explicitly inside this loop. If the writer waited for space while its
    // records were still invisible, the reader would wait for data at the same time and neither
    // would move.
    for (int i = 0; i < kRecords; ++i)
        GfxWriteRecord<kGfxCmdSetWorldMatrix>(ring, matrix);
    // Publishes the tail: the last records written need not have caused a wait, so the reader
    // might otherwise never see them.
    GfxPublish(ring);
    reader.join();
}

TEST(GfxCommandStream, CommandTableKnowsNamesAndWriterSteps)
{
    EXPECT_STREQ("Quit", GetGfxCommandName(kGfxCmdQuit));
    EXPECT_EQ(kGfxAfterWait, GetGfxCommandAfter(kGfxCmdQuit));
    EXPECT_EQ(kGfxAfterPublishWake, GetGfxCommandAfter(kGfxCmdSubmitPresentFrame));
    EXPECT_EQ(kGfxAfterNone, GetGfxCommandAfter(kGfxCmdSetWorldMatrix));
    EXPECT_EQ(kGfxAfterDataBlock, GetGfxCommandAfter(kGfxCmdUploadTexture2D));
    // An id without an entry and an id just past the last command both give null, so callers can
    // look up any of these numbers without checking the range first.
    EXPECT_EQ(nullptr, GetGfxCommandName(10050));
    EXPECT_EQ(nullptr, GetGfxCommandName(kGfxCmdLast + 1));
}

// One entry in each table: the record is the counts and the fields' arrays in their order, the mip level a byte
// padded to a word, the 64-bit words split low then high; tables larger than their size are cut to it.
TEST(GfxCommandStream, KernelBindingTablesTravelAsCountedArraysInFieldOrder)
{
    // Every field gets its own value, so an array written in the wrong place shows up as a wrong
    // word at a known index.
    ComputeKernelBindings tables;
    tables.textureCount = 1;
    tables.textureBindPoints[0] = 11;
    tables.samplerBindPoints[0] = 12;
    tables.textureIDs[0] = 13;
    tables.textureDimensions[0] = 14;
    tables.builtinSamplerCount = 1;
    tables.builtinSamplers[0] = ComputeShaderBuiltinSampler{21, 22};
    tables.bufferCount = 1;
    tables.bufferBindPoints[0] = 31;
    tables.buffers[0] = 32;
    // The high half is 34 and the low half 33; the expected words list 33 before 34.
    tables.bufferWords[0] = (int64_t(34) << 32) | 33;
    tables.randomWriteCount = 1;
    tables.randomWriteBindPoints[0] = 41;
    tables.randomWriteBuffers[0] = 42;
    tables.randomWriteTextures[0] = 43;
    tables.randomWriteMips[0] = 44;
    tables.randomWriteDimensions[0] = 45;
    tables.randomWriteWords[0] = (int64_t(47) << 32) | 46;
    ThreadedStreamBuffer stream(kMemGfxThread);
    stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    GfxWriteCommandID(stream, kGfxCmdUpdateComputeResources);
    GfxWriteComputeResources(stream, tables);
    // The four tables follow the command id, each led by its own count of 1: texture entries 11 to
    // 14, samplers 21 and 22, buffers 31 to 34, random writes 41 to 47. That makes 22 words, or 88
    // bytes.
    const std::vector<uint32_t> expected = {10186, 1, 11, 12, 13, 14, 1, 21, 22, 1, 31, 32, 33, 34,
                                            1,     41, 42, 43, 44, 45, 46, 47};
    ASSERT_EQ(expected.size() * 4, stream.GetAllocatedSize());
    // Counting from the id at word 0, the value 44 is word 18.
    const size_t mipWord = 18;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // The padding after the mip byte is not written.
        const uint32_t word = WordAt(stream, uint32_t(i * 4));
        EXPECT_EQ(expected[i], i == mipWord ? word & 0xFFu : word) << "word " << i;
    }

    // The count claims five more textures than the arrays can hold, so just the valid entries are
    // filled below. The other tables keep their single entry.
    tables.textureCount = kMaxComputeTextures + 5;
    for (int32_t i = 0; i < kMaxComputeTextures; ++i)
        tables.textureIDs[i] = TextureID(100 + i);
    ThreadedStreamBuffer large(kMemGfxThread);
    large.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    // No command id is written this time, so the reader can start directly with the tables.
    GfxWriteComputeResources(large, tables);
    ThreadedStreamBuffer reader(large.GetBuffer(), large.GetAllocatedSize());
    ComputeKernelBindings read;
    GfxReadComputeResources(reader, read);
    EXPECT_EQ(kMaxComputeTextures, read.textureCount);
    // The last slot that fits must survive the cut, which catches a limit that is one too small.
    EXPECT_EQ(TextureID(100 + kMaxComputeTextures - 1), read.textureIDs[kMaxComputeTextures - 1]);
    // This value comes from the final table. Had the written count and the number of texture
    // entries disagreed, everything after them would have been read from the wrong place.
    EXPECT_EQ((int64_t(47) << 32) | 46, read.randomWriteWords[0]) << "the reader ends where the writer did";
}
