// The engine's sides of the GI kit's interfaces: the paged stream over an engine file, the output texture updater
// and its texture object, and the atlased system's references and output hook.

#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/ZorvaGPUTexture.h"
#include "Runtime/GI/Enlighten/ZorvaGPUTextureUpdater.h"
#include "Runtime/GI/Enlighten/ZorvaGeoStream.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Tests/Support/GIKitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{
namespace kitadaptortest
{
// A file in memory that counts and can refuse what is asked of it.
class CountingFile : public IFile
{
public:
    struct Call
    {
        uint64_t position;
        uint64_t size;
    };

    explicit CountingFile(size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(uint8_t(i * 7 + i / 256));
    }

    bool IsValid() override { return true; }
    bool Close() override { return true; }
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override
    {
        reads.push_back(Call{position, size});
        bytesRead = 0;
        if (failReads)
            return false;
        // Past the end it answers success with nothing read, as some files do.
        if (position >= bytes.size())
            return true;
        bytesRead = std::min<uint64_t>(size, bytes.size() - position);
        std::memcpy(buffer, bytes.data() + position, size_t(bytesRead));
        return true;
    }
    bool Read(uint64_t, void*, uint64_t& bytesRead) override
    {
        bytesRead = 0;
        return false;
    }
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override
    {
        writes.push_back(Call{position, size});
        if (bytes.size() < position + size)
            bytes.resize(size_t(position + size));
        std::memcpy(bytes.data() + position, data, size_t(size));
        bytesWritten = size;
        return true;
    }
    bool Write(uint64_t, const void*, uint64_t& bytesWritten) override
    {
        bytesWritten = 0;
        return false;
    }
    bool Seek(int64_t, FileSeekOrigin) override { return false; }
    int64_t Position() override { return 0; }
    bool SetLength(uint64_t length) override
    {
        bytes.resize(size_t(length));
        return true;
    }
    uint64_t Size() override { return bytes.size(); }

    std::vector<uint8_t> bytes;
    std::vector<Call> reads;
    std::vector<Call> writes;
    bool failReads = false;
};

class KitAdaptorTest : public testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        EXPECT_EQ(m_Allocator.ForeignFrees(), 0u);
    }

    GIKitAllocator m_Allocator;
};

class GeoStreamTest : public KitAdaptorTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Accessor.Open(CreateFileEntryForIFile(kMemTempAlloc, &m_File, false), kFileOpenReadWrite));
    }

    std::vector<uint8_t> FileBytes(uint64_t position, size_t size) const
    {
        return std::vector<uint8_t>(m_File.bytes.begin() + ptrdiff_t(position),
                                    m_File.bytes.begin() + ptrdiff_t(position + size));
    }

    CountingFile m_File{12288};
    FileAccessor m_Accessor;
};

TEST_F(GeoStreamTest, ReadsWithinOnePageComeFromTheWindowAndOthersStraightFromTheFile)
{
    const struct
    {
        const char* name;
        uint64_t position;
        size_t size;
        // The file read the stream makes: none, or at that place and size.
        bool readsFile;
        uint64_t readAt;
        uint64_t readSize;
        bool unbuffered;
    } cases[] = {
        {"16 bytes across the first page's end", 4090, 16, true, 4090, 16, true},
        {"16 bytes inside the second page", 4100, 16, true, 4096, 4096, false},
        {"a whole page from a page's start", 8192, 4096, true, 8192, 4096, false},
        {"more than a page", 10, 5000, true, 10, 5000, true},
        {"the last bytes of the file", 12280, 8, true, 8192, 4096, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_File.reads.clear();
        ZorvaGeoStream stream(&m_Accessor);
        ASSERT_TRUE(stream.SetPosition(test.position));
        std::vector<uint8_t> read(test.size);
        EXPECT_EQ(stream.Read(read.data(), 1, test.size), test.size);
        EXPECT_EQ(read, FileBytes(test.position, test.size));
        ASSERT_EQ(m_File.reads.size(), 1u);
        EXPECT_EQ(m_File.reads[0].position, test.readAt);
        EXPECT_EQ(m_File.reads[0].size, test.readSize);
        EXPECT_EQ(stream.IsUnbufferedRead(), test.unbuffered);
        EXPECT_EQ(stream.GetPosition(), test.position + test.size);
        EXPECT_TRUE(stream.IsOk());
    }

    // Later reads inside the loaded page touch nothing, counting elements as the kit does.
    m_File.reads.clear();
    ZorvaGeoStream stream(&m_Accessor);
    stream.SetPosition(4100);
    uint32_t words[4];
    ASSERT_EQ(stream.Read(words, sizeof(uint32_t), 4), 4u);
    ASSERT_EQ(stream.Read(words, sizeof(uint32_t), 4), 4u);
    EXPECT_EQ(std::memcmp(words, m_File.bytes.data() + 4116, 16), 0);
    EXPECT_EQ(m_File.reads.size(), 1u);
    EXPECT_EQ(stream.GetWindowStart(), 4096u);
    EXPECT_EQ(stream.GetWindowFill(), 4096u);
    EXPECT_EQ(stream.GetLength(), 12288);
}

TEST_F(GeoStreamTest, AnEmptyReadTouchesNothingAndAFailedPageLoadEmptiesTheWindowButLaterReadsStillTry)
{
    ZorvaGeoStream stream(&m_Accessor);
    uint8_t bytes[16];
    EXPECT_EQ(stream.Read(bytes, 4, 0), 0u);
    EXPECT_EQ(stream.Read(bytes, 0, 9), 0u);
    EXPECT_TRUE(m_File.reads.empty());
    EXPECT_TRUE(stream.IsOk());

    ASSERT_EQ(stream.Read(bytes, 1, 16), 16u);
    EXPECT_EQ(stream.GetWindowFill(), 4096u);
    m_File.failReads = true;
    stream.SetPosition(5000);
    EXPECT_EQ(stream.Read(bytes, 1, 16), 0u);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_EQ(stream.GetWindowFill(), 0u);

    m_File.failReads = false;
    m_File.reads.clear();
    stream.SetPosition(0);
    EXPECT_EQ(stream.Read(bytes, 1, 16), 16u);
    EXPECT_EQ(m_File.reads.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16), FileBytes(0, 16));
    // A failed stream stays failed.
    EXPECT_FALSE(stream.IsOk());
}

TEST_F(GeoStreamTest, ReadsPastTheEndOfTheFileFailWithoutAskingForeverAndSkipsMoveThePosition)
{
    ZorvaGeoStream stream(&m_Accessor);
    stream.SetPosition(12000);
    std::vector<uint8_t> bytes(1000);
    EXPECT_EQ(stream.Read(bytes.data(), 1, bytes.size()), 0u);
    EXPECT_FALSE(stream.IsOk());
    // One direct read that brought 288 bytes, one that brought nothing.
    EXPECT_EQ(m_File.reads.size(), 2u);

    ZorvaGeoStream skipping(&m_Accessor);
    EXPECT_TRUE(skipping.Skip(100));
    EXPECT_TRUE(skipping.Skip(0));
    EXPECT_FALSE(skipping.Skip(-1));
    EXPECT_EQ(skipping.GetPosition(), 100u);
    EXPECT_EQ(Geo::GetRemainingLength(skipping), 12188);
}

TEST_F(GeoStreamTest, WritesGatherInTheWindowAndReachTheFileWhenItMovesOrTheStreamEnds)
{
    const uint8_t first[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    {
        ZorvaGeoStream stream(&m_Accessor);
        stream.SetPosition(100);
        EXPECT_EQ(stream.Write(first, 1, 10), 10u);
        EXPECT_EQ(stream.Write(first, 2, 5), 5u);
        EXPECT_TRUE(m_File.writes.empty());
        // A write elsewhere moves the window: what it held is written first.
        stream.SetPosition(9000);
        EXPECT_EQ(stream.Write(first, 1, 4), 4u);
        ASSERT_EQ(m_File.writes.size(), 1u);
        EXPECT_EQ(m_File.writes[0].position, 100u);
        EXPECT_EQ(m_File.writes[0].size, 20u);
        // More than a page goes straight to the file.
        std::vector<uint8_t> large(5000, 0xEE);
        stream.SetPosition(12288);
        EXPECT_EQ(stream.Write(large.data(), 1, large.size()), large.size());
        EXPECT_EQ(m_File.bytes.size(), 12288u + 5000u);
    }
    EXPECT_EQ(FileBytes(100, 10), std::vector<uint8_t>(first, first + 10));
    EXPECT_EQ(FileBytes(110, 10), std::vector<uint8_t>(first, first + 10));
    EXPECT_EQ(FileBytes(9000, 4), std::vector<uint8_t>(first, first + 4));
    EXPECT_EQ(m_File.bytes[12288 + 4999], 0xEE);
}

// The kit texture format codes of the two outputs.
constexpr int32_t kIrradianceRGB9E5 = Enlighten::kTextureFormatRGB9E5;
constexpr int32_t kRGBA8 = Enlighten::kTextureFormatRGBA8;

TEST_F(KitAdaptorTest, UpdatersAnswerOneAddressAndTheirOwnFormatAndFreeThemselvesOnce)
{
    uint8_t atlas[64 * 64 * 4];
    uint8_t* corner = atlas + 8 * 256 + 16 * 4;
    ZorvaGPUTextureUpdater* irradiance = ZorvaGPUTextureUpdater::Create(kIrradianceRGB9E5, 256, 8, 8, corner, 1, 0);
    ZorvaGPUTextureUpdater* directionality = ZorvaGPUTextureUpdater::Create(kRGBA8, 256, 8, 8, corner, 1, 1);
    ASSERT_NE(irradiance, nullptr);
    ASSERT_NE(directionality, nullptr);
    const std::vector<GIKitAllocator::Request> requests = m_Allocator.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].text, "ZorvaGPUTextureUpdater");
    EXPECT_EQ(requests[0].alignment, 8u);
    EXPECT_NE(requests[0].file.find("Runtime/GI/Enlighten/ZorvaGPUTextureUpdater"), std::string::npos);

    const struct
    {
        const char* name;
        Enlighten::IGpuTextureUpdater* updater;
        int32_t format;
        bool compatible;
    } formats[] = {{"irradiance, RGB9e5", irradiance, kIrradianceRGB9E5, true},
                   {"irradiance, RGBA8", irradiance, kRGBA8, false},
                   {"directionality, RGBA8", directionality, kRGBA8, true},
                   {"directionality, RGB9e5", directionality, kIrradianceRGB9E5, false},
                   {"directionality, 0", directionality, 0, false}};
    for (const auto& format : formats)
        EXPECT_EQ(format.updater->IsCompatibleFormat(format.format), format.compatible) << format.name;

    for (Enlighten::IGpuTextureUpdater* updater : {static_cast<Enlighten::IGpuTextureUpdater*>(irradiance),
                                                   static_cast<Enlighten::IGpuTextureUpdater*>(directionality)})
    {
        for (int round = 0; round < 3; ++round)
        {
            updater->BeginOutputWrite();
            updater->EndOutputWrite();
            updater->DiscardOutput();
            updater->InvalidateOutput();
        }
        for (int32_t slice : {0, 1, 5, -1})
            EXPECT_EQ(updater->GetOutputPointer(slice), corner);
        EXPECT_EQ(updater->GetRowBytes(), 256);
        EXPECT_EQ(updater->GetSliceBytes(), 0);
        EXPECT_EQ(updater->GetSliceCount(), 1);
    }
    EXPECT_EQ(m_Allocator.Requests().size(), 2u);
    irradiance->Release();
    directionality->Release();
    EXPECT_EQ(m_Allocator.CountFrees("ZorvaGPUTextureUpdater this"), 2u);
}

TEST_F(KitAdaptorTest, TexturesOwnTheirUpdaterAndANullUpdaterMakesNothing)
{
    EXPECT_EQ(ZorvaGPUTexture::Create(nullptr), nullptr);
    EXPECT_TRUE(m_Allocator.Requests().empty());

    uint8_t texel[4];
    ZorvaGPUTextureUpdater* updater = ZorvaGPUTextureUpdater::Create(kRGBA8, 4, 1, 1, texel, 0, 1);
    ZorvaGPUTexture* texture = ZorvaGPUTexture::Create(updater);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureUpdater(), updater);
    const std::vector<GIKitAllocator::Request> requests = m_Allocator.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].text, "ZorvaGPUTexture");
    EXPECT_NE(requests[1].file.find("Runtime/GI/Enlighten/ZorvaGPUTexture"), std::string::npos);
    texture->Release();
    EXPECT_EQ(m_Allocator.Frees(), (std::vector<std::string>{"ZorvaGPUTextureUpdater this", "ZorvaGPUTexture this"}));
}

// A solution space whose answers the test sets.
class TestSolutionSpace : public Enlighten::BaseSystemSolutionSpace
{
public:
    bool HasNewOutput() const override { return newOutput; }
    bool CommitOutputs() override
    {
        ++commits;
        newOutput = false;
        return true;
    }
    bool IsOutputValid(int32_t output) const override { return valid[output]; }

    bool newOutput = false;
    bool valid[2] = {};
    int commits = 0;
};

AtlasedSystem* MakeSystem(const Geo::GeoGuid& id)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(AtlasedSystem), alignof(AtlasedSystem), "AtlasedSystem");
    return new (memory) AtlasedSystem(id, nullptr, nullptr);
}

TEST_F(KitAdaptorTest, AnAtlasedSystemGivesBackBothAtlasReferencesAndReleasesItsOutputTextures)
{
    EnlightenAtlasRecord atlas;
    atlas.referenceCount = 3;
    uint8_t texels[16];
    for (bool withAtlas : {true, false})
    {
        AtlasedSystem* system = MakeSystem(Geo::GeoGuid{1, 2});
        system->SetAtlas(withAtlas ? &atlas : nullptr);
        system->SetOutputTextures(
            ZorvaGPUTexture::Create(ZorvaGPUTextureUpdater::Create(kIrradianceRGB9E5, 16, 2, 2, texels, 0, 0)),
            withAtlas ? ZorvaGPUTexture::Create(ZorvaGPUTextureUpdater::Create(kRGBA8, 16, 2, 2, texels, 0, 1))
                      : nullptr);
        EXPECT_EQ(system->GetId(), (Geo::GeoGuid{1, 2}));
        system->Release();
    }
    EXPECT_EQ(atlas.referenceCount.load(), 1);
    EXPECT_EQ(m_Allocator.CountFrees("ZorvaGPUTexture this"), 3u);
    EXPECT_EQ(m_Allocator.CountFrees("BaseSystem this"), 2u);
}

TEST_F(KitAdaptorTest, NewOutputMarksBothAtlasOutputsDirtyAndFilledAsTheKitFindsThemValid)
{
    // One reference per output of the one system in it.
    EnlightenAtlasRecord atlas;
    atlas.referenceCount = 2;
    TestSolutionSpace space;
    AtlasedSystem* system = MakeSystem(Geo::GeoGuid{3, 4});
    system->SetAtlas(&atlas);
    EXPECT_FALSE(system->OnOutputWritten());
    Enlighten::BaseSystemSolutionSpace* spaces[] = {&space};
    ASSERT_TRUE(system->SetSolutionSpaces(spaces, 1));

    const struct
    {
        const char* name;
        bool newOutput;
        bool valid[2];
        bool answer;
        uint8_t dirty[2];
        uint8_t filled[2];
        int commits;
    } steps[] = {
        {"no new output", false, {true, true}, false, {0, 0}, {0, 0}, 0},
        {"irradiance valid, directionality not", true, {true, false}, false, {1, 1}, {1, 0}, 1},
        {"both valid", true, {true, true}, true, {1, 1}, {1, 1}, 2},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        atlas.dirty[0] = atlas.dirty[1] = 0;
        space.newOutput = step.newOutput;
        space.valid[0] = step.valid[0];
        space.valid[1] = step.valid[1];
        EXPECT_EQ(system->OnOutputWritten(), step.answer);
        EXPECT_EQ(space.commits, step.commits);
        for (int output = 0; output < 2; ++output)
        {
            EXPECT_EQ(atlas.dirty[output], step.dirty[output]);
            EXPECT_EQ(atlas.filled[output], step.filled[output]);
        }
        EXPECT_EQ(atlas.dirty[EnlightenAtlasRecord::kSystemRGBX], 0);
    }
    system->Release();
    EXPECT_EQ(atlas.referenceCount.load(), 0);
}
} // namespace kitadaptortest
} // namespace
