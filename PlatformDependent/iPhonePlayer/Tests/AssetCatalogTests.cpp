/*
 * Exercises the asset catalog handler against a temporary folder that stands in for the
 * application bundle. The fixture builds a small catalog and points the host folders at it before
 * each test. One test covers how paths map to asset names, the other follows a single open entry
 * through reads, seeks and closing.
 */
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
class AssetCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.MakeFolder("DataAssets");
        m_Folder.MakeFolder("DataAssets/Data");
        std::string bytes;
        // Each byte holds its own offset, 0 to 119, so a value read back tells where the read
        // began.
        for (int i = 0; i < 120; ++i)
            bytes.push_back(static_cast<char>(i));
        m_Folder.WriteFile("DataAssets/Data/file.bytes", bytes);
        // Placed beside DataAssets and not inside it: "res:../secret" would reach this file if
        // names could climb out of the catalog.
        m_Folder.WriteFile("secret", "outside");
        HostFolders folders;
        folders.bundle = m_Folder.Path().c_str();
        SetHostFolders(folders);
    }
    // Resets the process-wide host folders before the temporary folder is destroyed with the
    // fixture.
    void TearDown() override { SetHostFolders(HostFolders()); }

    TemporaryFolder m_Folder;
    AssetCatalogFileSystemHandler m_Handler{"res:"};
};

TEST_F(AssetCatalogTest, PrefixAndLeadingSlashesNameTheSameAssetAndNamesStayInTheCatalog)
{
    EXPECT_STREQ("Data/file.bytes", m_Handler.AssetName("res:Data/file.bytes").c_str());
    EXPECT_STREQ("Data/file.bytes", m_Handler.AssetName("res://Data/file.bytes").c_str());
    for (const char* path : {"res:Data/file.bytes", "res://Data/file.bytes"})
    {
        FilePathEntry entry(path);
        EXPECT_TRUE(m_Handler.Exists(entry)) << path;
        EXPECT_EQ(120u, m_Handler.Size(entry)) << path;
    }
    FilePathEntry escape("res:../secret");
    EXPECT_FALSE(m_Handler.Exists(escape));
    EXPECT_FALSE(m_Handler.Open(escape, kFileOpenRead));
    EXPECT_TRUE(m_Handler.IsHandled("res:x"));
    EXPECT_FALSE(m_Handler.IsHandled("/res:x"));
}

TEST_F(AssetCatalogTest, ReadsStopAtTheEndAndSeeksFollowTheirOrigin)
{
    FilePathEntry entry("res:Data/file.bytes");
    EXPECT_FALSE(m_Handler.Open(entry, kFileOpenWrite));
    ASSERT_TRUE(m_Handler.Open(entry, kFileOpenRead));
    unsigned char buffer[100];
    uint64_t read = 0;
    // Asks for 100 bytes at offset 90 of 120, so only 30 arrive, and the position moves to the
    // end.
    ASSERT_TRUE(m_Handler.ReadAt(entry, 90, 100, buffer, read));
    EXPECT_EQ(30u, read);
    EXPECT_EQ(90, buffer[0]);
    EXPECT_EQ(120, m_Handler.Position(entry));
    // Starting past the end still succeeds, with a count of 0.
    ASSERT_TRUE(m_Handler.ReadAt(entry, 130, 10, buffer, read));
    EXPECT_EQ(0u, read);

    struct SeekCase
    {
        int64_t offset;
        FileSeekOrigin origin;
        bool accepted;
        int64_t position;
    };
    // The cases run in order on one open entry, each from the position the last one left. Offsets
    // from the end count backwards, so 10 gives 110; 5 more gives 115; another 6 would be 121,
    // past the end, and is refused without moving.
    const SeekCase cases[] = {{0, kFileSeekEnd, true, 120},       {10, kFileSeekEnd, true, 110},
                              {5, kFileSeekCurrent, true, 115},    {6, kFileSeekCurrent, false, 115},
                              {121, kFileSeekBegin, false, 115},   {0, static_cast<FileSeekOrigin>(0), true, 0},
                              {-1, kFileSeekBegin, false, 0}};
    for (const SeekCase& c : cases)
    {
        EXPECT_EQ(c.accepted, m_Handler.Seek(entry, c.offset, c.origin)) << c.offset;
        EXPECT_EQ(c.position, m_Handler.Position(entry)) << c.offset;
    }
    // The last accepted seek left the position at 0, so the fourth byte read is 3.
    ASSERT_TRUE(m_Handler.Read(entry, 4, buffer, read));
    EXPECT_EQ(4u, read);
    EXPECT_EQ(3, buffer[3]);
    EXPECT_TRUE(m_Handler.Close(entry));
    EXPECT_FALSE(m_Handler.Close(entry));
}
} // namespace
