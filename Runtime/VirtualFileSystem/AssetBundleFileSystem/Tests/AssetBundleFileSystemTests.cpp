#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestData.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

namespace
{
class AssetBundleFileSystemTest : public VirtualFileSystemFixture
{
protected:
    std::string WriteBundle(const std::string& name, const std::vector<TestNode>& nodes)
    {
        const std::string path = m_Folder.Path(name);
        uint32_t crc = 0;
        EXPECT_TRUE(WriteArchiveWithCreator(path, false, nodes, kCompressionKindLz4, 4096, crc));
        return path;
    }
};

TEST_F(AssetBundleFileSystemTest, BundleArchivesAppearUnderTheArchiveRootWhileLoaded)
{
    AssetBundleFileSystem bundles(kMemFile);
    const std::vector<uint8_t> payload = MakeMixedData(10000, 4);
    ReaderHandle first(WriteBundle("a.bundle", {{"CAB-a", payload, kArchiveNodeSerializedFile}}));
    ReaderHandle second(WriteBundle("b.bundle", {{"CAB-a", {7, 7}, 0}, {"CAB-b", {8}, 0}}));
    ASSERT_EQ(first.result, kArchiveOpenSuccess);
    ASSERT_EQ(second.result, kArchiveOpenSuccess);
    first->SetMountPrefix("CAB-a/");
    second->SetMountPrefix("CAB-a/");

    EXPECT_EQ(GetVirtualFileSystem()->FindHandler("archive:/CAB-a/CAB-a"), GetVirtualFileSystem()->GetRootHandler());
    ASSERT_TRUE(bundles.AddArchive(first.reader));
    EXPECT_TRUE(bundles.IsMounted());
    EXPECT_EQ(GetVirtualFileSystem()->FindHandler("archive:/CAB-a/CAB-a"), &bundles);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadThroughFileSystem("archive:/CAB-a/CAB-a", bytes));
    EXPECT_TRUE(bytes == payload);

    // The later archive wins the shared key; removing either drops it.
    ASSERT_TRUE(bundles.AddArchive(second.reader));
    ASSERT_TRUE(ReadThroughFileSystem("archive:/CAB-a/CAB-a", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 7}));
    bundles.RemoveArchive(first.reader);
    EXPECT_FALSE(FilePathEntry("archive:/CAB-a/CAB-a").Exists());
    EXPECT_TRUE(FilePathEntry("archive:/CAB-a/CAB-b").Exists());
    EXPECT_TRUE(bundles.IsMounted());

    bundles.RemoveArchive(second.reader);
    EXPECT_FALSE(bundles.IsMounted());
    EXPECT_EQ(GetVirtualFileSystem()->FindHandler("archive:/CAB-a/CAB-b"), GetVirtualFileSystem()->GetRootHandler());
}
} // namespace
