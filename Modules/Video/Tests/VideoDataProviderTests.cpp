// The video data providers over a file window and a download, and the URL to path rule.

#include "Modules/Video/Public/Base/VideoDataProvider.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Modules/Video/Tests/VideoTestClips.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoopbackContentServer.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/WebRequestTestScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Checks byte windows over a 100-byte content in which the byte at index i has the value i, so a
// byte read back tells its own position. The fixture writes the content to a file before each
// test. The file and memory providers run through the same windows, and the web provider gets the
// same bytes from a loopback server. Init comes before the reads, because it sets the window that
// sizes and positions refer to. A separate test covers how a URL becomes a path.
class VideoDataProviderTest : public video_test::VideoFileTest
{
protected:
    TemporaryFolder folder;
    std::string path;
    std::string bytes;
    void SetUp() override
    {
        VideoFileTest::SetUp();
        for (int i = 0; i < 100; ++i)
            bytes.push_back(char(i));
        folder.WriteFile("window.bin", bytes);
        path = folder.Path("window.bin");
    }
};

struct WindowCase
{
    uint64_t offset, size, expected;
};

TEST_F(VideoDataProviderTest, FileAndMemoryWindowsCutToTheFileAndReadWithinThem)
{
    // Offsets past the end (200) or right at it (100) leave an empty window. A size of 0 means up
    // to the end of the file, so {0, 0} gives 100, and a size of 1000 from offset 10 is cut to 90.
    const WindowCase cases[] = {{200, 0, 0}, {100, 5, 0}, {10, 1000, 90}, {10, 20, 20}, {0, 0, 100}};
    for (int kind = 0; kind < 2; ++kind)
    {
        for (const WindowCase& c : cases)
        {
            std::unique_ptr<VideoDataProvider> provider;
            if (kind == 0)
                provider = std::make_unique<VideoDataFileProvider>();
            else
                provider = std::make_unique<VideoDataMemProvider>();
            SCOPED_TRACE(testing::Message() << (kind == 0 ? "file" : "memory") << " offset " << c.offset << " size "
                                            << c.size);
            // Init succeeds for an empty window too; it fails below when the file is absent.
            ASSERT_TRUE(provider->Init(path.c_str(), c.offset, c.size));
            EXPECT_EQ(c.expected, provider->GetSize());
            uint8_t buffer[256] = {};
            EXPECT_EQ(0u, provider->ReadAt(provider->GetSize(), 4, buffer));
            // The unsigned c.expected - 3 below would wrap round for an empty window.
            if (c.expected == 0)
                continue;
            // A read at the end of the window is cut to it. The memory window's ReadAt leaves the position; the
            // file's moves with the file.
            EXPECT_EQ(3u, provider->ReadAt(c.expected - 3, 10, buffer));
            // For offset 10 and size 20 the read starts at 17 in the window, which is byte 27 of
            // the file.
            EXPECT_EQ(uint8_t(c.offset + c.expected - 3), buffer[0]);
            EXPECT_EQ(kind == 0 ? c.expected : 0u, provider->GetPosition());
            // Brings both kinds to the same start, since their positions differ after ReadAt.
            EXPECT_TRUE(provider->Seek(0));
            EXPECT_EQ(2u, provider->Read(2, buffer));
            EXPECT_EQ(uint8_t(c.offset + 1), buffer[1]);
            EXPECT_EQ(2u, provider->GetPosition());
            // A seek past the end succeeds but stops at the end, so the next read gives nothing.
            EXPECT_TRUE(provider->Seek(c.expected + 50));
            EXPECT_EQ(c.expected, provider->GetPosition());
            EXPECT_EQ(0u, provider->Read(1, buffer));
        }
    }
    VideoDataFileProvider missingFile;
    VideoDataMemProvider missingMemory;
    EXPECT_FALSE(missingFile.Init(folder.Path("absent.bin").c_str(), 0, 0));
    EXPECT_FALSE(missingMemory.Init(folder.Path("absent.bin").c_str(), 0, 0));
    uint8_t byte;
    // After a failed Init the file provider must still answer calls: a read gives 0 bytes and a
    // seek fails.
    EXPECT_EQ(0u, missingFile.Read(1, &byte));
    EXPECT_FALSE(missingFile.Seek(0));
}

TEST_F(VideoDataProviderTest, UrlsWithASchemeStayAndPathsResolve)
{
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    ASSERT_NE(nullptr, fileSystem);
    // The file scheme is dropped and the rest resolves like a plain path.
    EXPECT_EQ(VideoUrlToPath("clips/a.webm"), VideoUrlToPath("file://clips/a.webm"));
    EXPECT_EQ(fileSystem->ToAbsolutePath("clips/a.webm"), VideoUrlToPath("clips/a.webm"));
    EXPECT_EQ(core::string("http://127.0.0.1:8/a.webm"), VideoUrlToPath("http://127.0.0.1:8/a.webm"));
    EXPECT_EQ(core::string("https://example.invalid/a.webm"), VideoUrlToPath("https://example.invalid/a.webm"));
    // A drive letter and colon do not make a scheme, so this resolves as a path. Neither does a
    // separator with nothing in front of it, as in "://x".
    EXPECT_FALSE(VideoUrlHasScheme("c:/x"));
    EXPECT_EQ(fileSystem->ToAbsolutePath("c:/x"), VideoUrlToPath("c:/x"));
    EXPECT_FALSE(VideoUrlHasScheme("://x"));
    EXPECT_TRUE(VideoUrlHasScheme("http://x"));
}

TEST_F(VideoDataProviderTest, WebProviderFillsItsWindowFromTheDownload)
{
    // Declared first and so destroyed last, after the server and the provider.
    WebRequestTestScope scope;
    LoopbackContentServer server;
    server.Put("clip.webm", bytes);
    VideoDataWebProvider provider;
    // Offset 5 and size 10 select bytes 5 to 14 of the download.
    ASSERT_TRUE(provider.Init((server.BaseUrl() + "clip.webm").c_str(), 5, 10));
    ASSERT_EQ(10u, provider.GetSize());
    uint8_t buffer[10];
    EXPECT_EQ(10u, provider.Read(10, buffer));
    EXPECT_EQ(5, buffer[0]);
    EXPECT_EQ(14, buffer[9]);
    // Whatever body arrives is the data, whatever the status; an empty one is an empty window.
    ASSERT_TRUE(provider.Init((server.BaseUrl() + "absent.webm").c_str(), 0, 0));
    // The length of the body the server sends for a name it does not have.
    EXPECT_EQ(8u, provider.GetSize());
    server.Put("empty.webm", "");
    // An empty body makes Init fail, unlike an empty window of a file, and the size from the
    // previous Init must not remain.
    EXPECT_FALSE(provider.Init((server.BaseUrl() + "empty.webm").c_str(), 0, 0));
    EXPECT_EQ(0u, provider.GetSize());
}
} // namespace
