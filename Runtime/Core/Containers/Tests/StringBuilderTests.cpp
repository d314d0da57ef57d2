/*
 * Checks ChunkedStringBuilder by appending texts that end before, at and beyond chunk borders and
 * comparing the joined result with the expected text. Chunk counts and labels are checked where
 * they matter.
 */
#include "Runtime/Core/Containers/StringBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(ChunkedStringBuilder, EmptyBuilderOwnsNothing)
{
    ChunkedStringBuilder builder(512, kMemString);
    // Appends of no bytes return before a chunk is allocated.
    builder.Append("", 0).Append("");
    EXPECT_EQ(builder.GetChunkCount(), 0u);
    EXPECT_STREQ(builder.ToString().c_str(), "");
}

TEST(ChunkedStringBuilder, SpansChunksWithoutMovingText)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += static_cast<char>('a' + i % 26);
    ChunkedStringBuilder builder(512, kMemTempJobAsync);
    builder.Append(text.data(), text.size());
    // 1000 bytes make one full chunk of 512 and one holding 488.
    EXPECT_EQ(builder.GetChunkCount(), 2u);
    const core::string result = builder.ToString();
    EXPECT_EQ(std::string(result.c_str(), result.size()), text);
    EXPECT_EQ(result.get_memory_label(), kMemTempJobAsync);
}

TEST(ChunkedStringBuilder, FullChunkThenOneByte)
{
    const std::string block(512, 'x');
    ChunkedStringBuilder builder(512, kMemString);
    builder.Append(block.data(), block.size());
    // An exact fill must not open a second chunk; only the next byte does.
    EXPECT_EQ(builder.GetChunkCount(), 1u);
    builder.Append("y", 1);
    EXPECT_EQ(builder.GetChunkCount(), 2u);
    EXPECT_EQ(builder.GetLength(), 513u);
    EXPECT_EQ(std::string(builder.ToString().c_str()), block + "y");
}

TEST(ChunkedStringBuilder, ChainedAppends)
{
    ChunkedStringBuilder builder(8, kMemString);
    // The first text has 11 bytes and splits into 8 and 3; the newline and the tail then fill the
    // second chunk exactly.
    builder.Append("{\"event\":1}").Append("\n").Append(core::string("tail"));
    EXPECT_STREQ(builder.ToString().c_str(), "{\"event\":1}\ntail");
}

TEST(ChunkedStringBuilder, SmallAppendsAcrossChunksAndForeignChunks)
{
    // A chunk added by its owner with capacity 0 is read but never written into or freed.
    static char foreign[] = "FOREIGN";
    ChunkedStringBuilder builder(16, kMemString);
    std::string expected;
    for (int i = 0; i < 50; ++i)
    {
        const std::string piece = std::to_string(i) + ",";
        builder.Append(piece.data(), piece.size());
        expected += piece;
        if (i == 20)
        {
            // By now 53 bytes are written, so the last chunk holds 5 of its 16. Later pieces must
            // start a new chunk after the foreign one, or the order would break.
            builder.AddChunk(foreign, 7, 0);
            expected += foreign;
        }
    }
    EXPECT_EQ(builder.GetLength(), expected.size());
    EXPECT_EQ(std::string(builder.ToString().c_str()), expected);
    EXPECT_STREQ(foreign, "FOREIGN");
}
} // namespace
