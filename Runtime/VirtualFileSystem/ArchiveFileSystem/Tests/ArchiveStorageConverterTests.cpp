/*
 * Feeds an archive to a converter piece by piece and checks the archive it writes by opening that
 * output with a reader. The converter calls back into a listener, which names the output path and
 * block compression, and which may turn down the directory. A shared helper drives ProcessData
 * until the input is used up or a piece is refused, and calls Finish only in the first case. The
 * conversion runs inline or with a worker thread, and the failure tests look at how a refusal gets
 * back to the caller.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestData.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <chrono>
#include <memory>
#include <thread>

namespace
{
// Listener that accepts the conversion and records what happened. Tests fill in path and kind
// before the first piece, because CreateOutput reads them, and look at the flags afterwards. The
// converter is given its address, so it has to outlive the converter.
struct OutputChooser : IArchiveStorageConverterListener
{
    std::string path;
    CompressionKind kind = kCompressionKindLz4;
    bool created = false;
    bool validated = false;
    bool setOutputResult = false;

    bool CreateOutput(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        created = true;
        // The result is both kept and returned. A refused output setting can so be told apart from
        // a callback that never ran: created is then true and setOutputResult false.
        setOutputResult = converter->SetOutput(path.c_str(), kind, 131072, 1);
        return setOutputResult;
    }
    bool ValidateDirectory(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        // Asks the converter for the directory, so validated is true only if the nodes could be
        // had from it by the time this callback ran.
        validated = converter->GetNodes() != nullptr;
        return true;
    }
};

class ArchiveConverter : public VirtualFileSystemFixture, public testing::WithParamInterface<bool>
{
protected:
    std::vector<TestNode> SourceNodes()
    {
        // Together 877777 bytes. The noise lies at 500000 to 800000 and fills the 131072-byte
        // blocks between 524288 and 786432 completely, so two blocks hold nothing that compresses.
        return {{"CAB-one", MakeMixedData(500000, 31), kArchiveNodeSerializedFile},
                {"noise.resS", Noise(300000, 32), 0},
                {"CAB-two", MakeMixedData(77777, 33), kArchiveNodeSerializedFile}};
    }

    // Feeds the bytes in random pieces; false when a piece is refused.
    bool Convert(const std::vector<uint8_t>& source, size_t length, OutputChooser& chooser, bool threaded,
                 uint32_t& crc, bool& finished)
    {
        ArchiveStorageConverter converter(&chooser, threaded);
        // The fixed seed gives the same pieces on each run, 1 to 40000 bytes long, so the
        // boundaries inside the archive fall at arbitrary places within the pieces.
        std::mt19937 random(77);
        for (size_t at = 0; at < length;)
        {
            const size_t piece = std::min<size_t>(length - at, 1 + random() % 40000);
            // After a refused piece Finish is not called, so crc and finished keep the values the
            // caller gave them.
            if (converter.ProcessData(source.data() + at, piece) == -1)
                return false;
            at += piece;
        }
        finished = converter.Finish(crc);
        return true;
    }
};

TEST_P(ArchiveConverter, StreamedLzmaArchiveBecomesLz4BlocksThatReadBackAnywhere)
{
    const bool threaded = GetParam();
    const std::vector<TestNode> nodes = SourceNodes();
    const std::vector<uint8_t> source = BuildStreamedLzmaArchive(nodes, m_Folder.Path());
    ASSERT_FALSE(source.empty()) << "xz did not produce a stream";
    OutputChooser chooser;
    chooser.path = m_Folder.Path("__data");
    // Starts at 1 so that the 0 expected below must have been written by Finish.
    uint32_t crc = 1;
    bool finished = false;
    ASSERT_TRUE(Convert(source, source.size(), chooser, threaded, crc, finished));
    ASSERT_TRUE(finished);
    EXPECT_TRUE(chooser.created);
    EXPECT_TRUE(chooser.validated);
    EXPECT_EQ(crc, 0u);

    ReaderHandle reader(chooser.path);
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    EXPECT_NE(reader->GetHeader().flags & kArchiveBlocksInfoAtEnd, 0u);
    const std::vector<uint8_t> all = Concatenate(nodes);
    ASSERT_EQ(reader->GetTotalUncompressedSize(), all.size());
    const dynamic_array<StorageBlock>& blocks = reader->GetBlocks();
    // 877777 bytes round up to 7 blocks: six of 131072 and a last one of 877777 - 786432 = 91345.
    ASSERT_EQ(blocks.size(), (all.size() + 131071) / 131072);
    bool sawPlain = false;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_FALSE(blocks[i].IsStreamed());
        EXPECT_EQ(blocks[i].uncompressedSize, i + 1 < blocks.size() ? 131072u : all.size() % 131072);
        const CompressionKind kind = blocks[i].GetCompressionKind();
        EXPECT_TRUE(kind == kCompressionKindLz4 || kind == kCompressionKindNone);
        sawPlain |= kind == kCompressionKindNone;
    }
    EXPECT_TRUE(sawPlain);
    ASSERT_EQ(reader->GetNodes().size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ(reader->GetNodes()[i].path, nodes[i].path.c_str());
        EXPECT_EQ(reader->GetNodes()[i].flags, nodes[i].flags);
    }

    // Random reads, forward and backward.
    std::mt19937 random(5);
    std::vector<uint8_t> back(200000);
    for (int i = 0; i < 60; ++i)
    {
        const uint64_t offset = random() % all.size();
        // A read may be longer than a block: offset 131071 with size 200000 takes 1 byte from the
        // first block, 131072 from the second and 68927 from the third. Near the end it comes back
        // shorter instead of failing.
        const uint64_t size = 1 + random() % back.size();
        uint64_t read = 0;
        ASSERT_TRUE(reader->Read(offset, size, back.data(), read));
        ASSERT_EQ(read, std::min<uint64_t>(size, all.size() - offset));
        ASSERT_TRUE(std::equal(back.begin(), back.begin() + read, all.begin() + offset)) << offset;
    }
}

// The missing 2000 bytes may be noticed in two places, and both pass: a piece is refused and
// Convert returns false, or the pieces are accepted and Finish reports the failure. finished
// starts as true so that only Finish can make it false.
TEST_P(ArchiveConverter, TruncatedStreamFailsTheConversion)
{
    const std::vector<uint8_t> source = BuildStreamedLzmaArchive(SourceNodes(), m_Folder.Path());
    ASSERT_FALSE(source.empty());
    OutputChooser chooser;
    chooser.path = m_Folder.Path("__data");
    uint32_t crc = 0;
    bool finished = true;
    if (Convert(source, source.size() - 2000, chooser, GetParam(), crc, finished))
    {
        EXPECT_FALSE(finished);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ArchiveConverter, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Inline"; });

// Fixture for tests that choose the mode themselves. They use TEST_F, where GetParam has no value
// to give, so they pass the threaded flag to Convert directly.
class ArchiveConverterOutputs : public ArchiveConverter
{
};

TEST_F(ArchiveConverterOutputs, ThreadedConversionOfALargeStreamFinishesWithinItsBoundedWindow)
{
    // Several times the input window: the producer must wait for the worker and never deadlock.
    const std::vector<TestNode> nodes = {{"big", MakeMixedData(2u << 20, 41), 0}, {"noise", Noise(2u << 20, 43), 0}};
    const std::vector<uint8_t> source = BuildStreamedLzmaArchive(nodes, m_Folder.Path());
    ASSERT_FALSE(source.empty());
    OutputChooser chooser;
    chooser.path = m_Folder.Path("big-out");
    uint32_t crc = 0;
    bool finished = false;
    ASSERT_TRUE(Convert(source, source.size(), chooser, true, crc, finished));
    ASSERT_TRUE(finished);
    ReaderHandle reader(chooser.path);
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    const std::vector<uint8_t> all = Concatenate(nodes);
    std::vector<uint8_t> back(all.size());
    uint64_t read = 0;
    ASSERT_TRUE(reader->Read(0, back.size(), back.data(), read));
    EXPECT_TRUE(back == all);
}

// An archive already in LZ4 blocks comes out byte for byte the same, with its blocks info still in
// front. The output path reaches the converter only through SetOutput, so the listener is asked
// for a copy too. crc is set back to 1 because the writer has just used the variable.
TEST_F(ArchiveConverterOutputs, Lz4ArchiveIsCopiedUnchanged)
{
    const std::string sourcePath = m_Folder.Path("source.zorva");
    uint32_t crc = 0;
    ASSERT_TRUE(WriteArchiveWithCreator(sourcePath, true, {{"a", MakeMixedData(300000, 2), 0}}, kCompressionKindLz4,
                                        131072, crc));
    const std::vector<uint8_t> source = ReadBytesFromFile(sourcePath);
    OutputChooser chooser;
    chooser.path = m_Folder.Path("copy");
    bool finished = false;
    crc = 1;
    ASSERT_TRUE(Convert(source, source.size(), chooser, false, crc, finished));
    ASSERT_TRUE(finished);
    EXPECT_EQ(crc, 0u);
    EXPECT_TRUE(ReadBytesFromFile(chooser.path) == source);
}

// The block size of 131072 that the listener passes does not split this output: the 877777 bytes
// end up in one streamed block, where LZ4 output has 7.
TEST_F(ArchiveConverterOutputs, UncompressedOutputIsOneStreamedPlainBlock)
{
    const std::vector<TestNode> nodes = SourceNodes();
    const std::vector<uint8_t> source = BuildStreamedLzmaArchive(nodes, m_Folder.Path());
    ASSERT_FALSE(source.empty());
    OutputChooser chooser;
    chooser.path = m_Folder.Path("plain");
    chooser.kind = kCompressionKindNone;
    uint32_t crc = 0;
    bool finished = false;
    ASSERT_TRUE(Convert(source, source.size(), chooser, false, crc, finished));
    ASSERT_TRUE(finished);
    ReaderHandle reader(chooser.path);
    ASSERT_EQ(reader.result, kArchiveOpenSuccess);
    ASSERT_EQ(reader->GetBlocks().size(), 1u);
    EXPECT_TRUE(reader->GetBlocks()[0].IsStreamed());
    EXPECT_EQ(reader->GetBlocks()[0].GetCompressionKind(), kCompressionKindNone);
    const std::vector<uint8_t> all = Concatenate(nodes);
    std::vector<uint8_t> back(all.size());
    uint64_t read = 0;
    ASSERT_TRUE(reader->Read(0, back.size(), back.data(), read));
    EXPECT_TRUE(back == all);
}

// Accepts the output but turns down the directory, so the refusal comes from ValidateDirectory and
// not from the output settings.
struct RefusingListener : IArchiveStorageConverterListener
{
    std::string path;
    bool CreateOutput(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        converter->SetOutput(path.c_str(), kCompressionKindLz4, 131072, 1);
        return true;
    }
    bool ValidateDirectory(ArchiveStorageConverter*, ArchiveStorageReader*) override { return false; }
};

TEST_F(ArchiveConverterOutputs, ThreadedFailureStopsTheProducerInsteadOfBlockingIt)
{
    // Incompressible data keeps the bounded window small against the stream.
    const std::vector<uint8_t> source = BuildStreamedLzmaArchive({{"big", Noise(2u << 20, 42), 0}}, m_Folder.Path());
    ASSERT_FALSE(source.empty());
    RefusingListener listener;
    listener.path = m_Folder.Path("refused");
    ArchiveStorageConverter converter(&listener, true);
    // This part is accepted with 0 because the worker reaches its verdict later; the failure shows
    // only in the result of a later call.
    const size_t firstPart = 256 * 1024;
    ASSERT_EQ(converter.ProcessData(source.data(), firstPart), 0);
    // An empty piece only asks how the worker is doing; it refuses the directory soon.
    int result = 0;
    // The wait is limited to 20000 sleeps of a millisecond, at least 20 seconds, so a worker that
    // never reports failure ends in a failed assertion and not in a hang.
    for (int wait = 0; wait < 20000 && result != -1; ++wait)
    {
        result = converter.ProcessData(nullptr, 0);
        if (result != -1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(result, -1);
    // A download keeps delivering after the failure, more than the bounded buffer holds: every piece is
    // refused at once instead of waiting for room that nothing will free.
    for (size_t at = firstPart; at < source.size(); at += 16384)
        EXPECT_EQ(converter.ProcessData(source.data() + at, std::min<size_t>(16384, source.size() - at)), -1);
    uint32_t crc = 0;
    EXPECT_FALSE(converter.Finish(crc));
}

// LZMA is readable as a source but cannot be chosen for the output. SetOutput fails inside
// CreateOutput, and that failure has to reach both ProcessData and Finish. Each message is
// expected once, so the later Finish must not log it again.
TEST_F(ArchiveConverterOutputs, KindsWithoutACompressorAreRefused)
{
    const std::vector<uint8_t> source = BuildStreamedLzmaArchive({{"a", MakeMixedData(1000, 1), 0}}, m_Folder.Path());
    ASSERT_FALSE(source.empty());
    LogCapture log;
    OutputChooser chooser;
    chooser.path = m_Folder.Path("lzma-out");
    chooser.kind = kCompressionKindLzma;
    ArchiveStorageConverter converter(&chooser, false);
    // Smaller than one buffer chunk: it becomes readable when the stream ends.
    EXPECT_NE(converter.ProcessData(source.data(), source.size()), 0);
    uint32_t crc = 0;
    EXPECT_FALSE(converter.Finish(crc));
    EXPECT_TRUE(chooser.created);
    EXPECT_FALSE(chooser.setOutputResult);
    EXPECT_EQ(log.Count("Compressing this format (1) is not supported on this platform."), 1);
    EXPECT_EQ(log.Count("Failed to write archive for block based file: '" + chooser.path + "'"), 1);
}
} // namespace
