/*
 * Checks what mounted archives offer through the virtual file system: which paths they answer, how
 * node files seek and read, and how odd or damaged archives behave. The main fixture keeps one
 * handler for the prefix arc:/ mounted during a test. A case writes an archive into the fixture's
 * folder, gives it to that handler by path or as an already opened reader, and then looks at it
 * through listings, entries or file accessors. The player data case uses no such handler and lets
 * the file system install the archive itself.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestData.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <algorithm>

namespace
{
// Each test gets a new handler, so keys and readers left by one case cannot show up in the next.
class ArchiveFileSystemTest : public VirtualFileSystemFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first here and torn down last, so the handler exists only
        // while the base is in place.
        VirtualFileSystemFixture::SetUp();
        m_Archives = new ArchiveFileSystem(kMemFile, "arc:/");
        GetVirtualFileSystem()->Mount(m_Archives);
    }
    void TearDown() override
    {
        // The fixture deletes the handler itself, so it must be unmounted first; otherwise the
        // file system would be left with a dangling pointer.
        GetVirtualFileSystem()->Unmount(m_Archives);
        delete m_Archives;
        VirtualFileSystemFixture::TearDown();
    }

    std::string WriteArchive(const std::string& name, const std::vector<TestNode>& nodes, CompressionKind kind)
    {
        const std::string path = m_Folder.Path(name);
        uint32_t crc = 0;
        // A failed write is recorded without ending the test, and the path is returned all the
        // same; the caller then meets the failure again when it mounts or opens the file.
        EXPECT_TRUE(WriteArchiveWithCreator(path, true, nodes, kind, 4096, crc));
        return path;
    }

    std::vector<std::string> List(const char* path, bool recursive, uint32_t flags = 0)
    {
        FileEnumerationList records;
        std::vector<std::string> listed;
        // The marker tells a refused enumeration from one that succeeds and finds nothing, which
        // would both give an empty list otherwise.
        if (!m_Archives->Enumerate(path, records, recursive, nullptr, flags))
            listed.push_back("<false>");
        for (size_t i = 0; i < records.size(); ++i)
            listed.push_back(records[i].path);
        return listed;
    }

    ArchiveFileSystem* m_Archives = nullptr;
};

TEST_F(ArchiveFileSystemTest, EnumeratesDirectoriesByKeyNeverTheirNamesakes)
{
    // The name dirx shares its first letters with dir but is no child of it, so a plain prefix
    // comparison would list it wrongly. Only dir has a directory node; dir/b exists merely as part
    // of the key dir/b/c.
    const std::string path = WriteArchive("tree.zorva",
                                          {{"dir", {}, kArchiveNodeDirectory},
                                           {"dir/a", {1, 2}, 0},
                                           {"dir/b/c", {3}, 0},
                                           {"dirx", {4}, 0},
                                           {"dir/.hidden", {5}, 0},
                                           {"dir/old.tmp", {6}, 0}},
                                          kCompressionKindNone);
    ASSERT_TRUE(m_Archives->MountArchive(path.c_str(), nullptr));
    // Every path this handler takes is absolute, so listings carry the archive's folder in front.
    const std::string root = m_Folder.Path() + "/";
    auto under = [&](std::vector<std::string> keys) {
        for (std::string& key : keys)
            key = root + key;
        return keys;
    };
    // The listing leaves out dir/b, since a directory without a node of its own is not reported.
    // The recursive listing below still reaches dir/b/c.
    EXPECT_EQ(List("arc:/dir", false), under({"dir/.hidden", "dir/a", "dir/old.tmp"}));
    EXPECT_EQ(List("arc:/dir/", true), under({"dir/.hidden", "dir/a", "dir/b/c", "dir/old.tmp"}));
    EXPECT_EQ(List("arc:/dir", false, kEnumerateSkipClutter | kEnumerateSkipTemporaryFiles), under({"dir/a"}));
    EXPECT_EQ(List("arc:/", false), under({"dir", "dirx"}));
    // The files are filtered out and dir/b has no node, so nothing remains, yet the call succeeds.
    // Asking for dir/b itself fails instead.
    EXPECT_EQ(List("arc:/dir", false, kEnumerateSkipFiles), (std::vector<std::string>{}));
    EXPECT_EQ(List("arc:/dir/b", false), (std::vector<std::string>{"<false>"}));
    // The real folder path reaches the same keys as the prefix. With only the clutter flag,
    // .hidden goes and old.tmp stays, so the two skip flags act separately.
    EXPECT_EQ(List((root + "dir").c_str(), false, kEnumerateSkipClutter), under({"dir/a", "dir/old.tmp"}));
}

TEST_F(ArchiveFileSystemTest, NodeFilesSeekAndReadWithinTheirNode)
{
    const std::vector<uint8_t> bytes = MakeMixedData(10000, 3);
    // The three pad bytes make f start at offset 3 of the archive's data, so a read that forgot to
    // add the node's offset would return wrong bytes.
    const std::string path = WriteArchive("seek.zorva", {{"pad", {9, 9, 9}, 0}, {"f", bytes, 0}}, kCompressionKindLz4);
    ASSERT_TRUE(m_Archives->MountArchive(path.c_str(), nullptr));
    // Mounting the same archive a second time is refused.
    EXPECT_FALSE(m_Archives->MountArchive(path.c_str(), nullptr));

    FilePathEntry entry("arc:/f");
    EXPECT_TRUE(entry.Exists());
    EXPECT_EQ(entry.Size(), bytes.size());
    EXPECT_FALSE(m_Archives->Open(entry, kFileOpenWrite));
    EXPECT_FALSE(m_Archives->Open(entry, kFileOpenReadWrite));

    FileAccessor file;
    ASSERT_TRUE(file.Open("arc:/f", kFileOpenRead));
    // A seek must land on an existing byte, so 10000 is refused in a node of 10000 bytes. Offsets
    // from the end count backwards: 0 would also give 10000, while 1 gives 9999, the last byte.
    EXPECT_FALSE(file.Seek((int64_t)bytes.size(), kFileSeekBegin));
    EXPECT_FALSE(file.Seek(0, kFileSeekEnd));
    ASSERT_TRUE(file.Seek(1, kFileSeekEnd));
    EXPECT_EQ(file.Position(), (int64_t)bytes.size() - 1);
    uint8_t last = 0;
    uint64_t read = 0;
    ASSERT_TRUE(file.Read(1, &last, read));
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(last, bytes.back());

    std::vector<uint8_t> back(100);
    // ReadAt is more lenient than Seek: starting exactly at the size succeeds with no bytes, and
    // only a start beyond it fails.
    EXPECT_TRUE(file.ReadAt(bytes.size(), 10, back.data(), read));
    EXPECT_EQ(read, 0u);
    EXPECT_FALSE(file.ReadAt(bytes.size() + 1, 10, back.data(), read));
    // Position 5000 of the node is 5003 in the archive's data.
    ASSERT_TRUE(file.ReadAt(5000, 100, back.data(), read));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin() + 5000));
    uint64_t written = 0;
    EXPECT_FALSE(file.Write(1, "x", written));
    file.Close();
}

TEST_F(ArchiveFileSystemTest, FileLocationOnlyForStoredNodes)
{
    // Both are written and mounted first: once the handler is in the file system, a mounted archive owns
    // the paths of its folder.
    const std::vector<uint8_t> plain = Noise(6000, 1);
    const std::string stored = WriteArchive("stored.zorva", {{"pad", {1, 2, 3}, 0}, {"plain", plain, 0}},
                                            kCompressionKindNone);
    const std::string packed = WriteArchive("packed.zorva", {{"text", MakeMixedData(9000, 2), 0}}, kCompressionKindLz4);
    GetVirtualFileSystem()->Unmount(m_Archives);
    ASSERT_TRUE(m_Archives->MountArchive(stored.c_str(), "s/"));
    ASSERT_TRUE(m_Archives->MountArchive(packed.c_str(), "p/"));
    // Mounted again before the paths are used, which also leaves the handler in the state TearDown
    // expects when it unmounts it.
    GetVirtualFileSystem()->Mount(m_Archives);
    FilePathEntry entry("arc:/s/plain");
    core::string locationPath;
    uint64_t offset = 0, size = 0;
    // The location names the archive file itself, with the offset at which the node's bytes lie in
    // it. Reading that file directly must therefore give the node's content.
    ASSERT_TRUE(m_Archives->GetFileLocation(entry, locationPath, offset, size));
    EXPECT_EQ(size, plain.size());
    const std::vector<uint8_t> file = ReadBytesFromFile(locationPath.c_str());
    // Without this bound the comparison below could run past the end of the file's bytes.
    ASSERT_LE(offset + size, file.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), file.begin() + offset));

    FilePathEntry packedEntry("arc:/p/text");
    EXPECT_TRUE(packedEntry.Exists());
    // The stored bytes of an LZ4 node are not its content, so no file range can stand for it,
    // although the node exists.
    EXPECT_FALSE(m_Archives->GetFileLocation(packedEntry, locationPath, offset, size));
}

TEST_F(ArchiveFileSystemTest, LaterReadersWinSharedKeysAndRemovalDropsThem)
{
    const std::string first = WriteArchive("one.zorva", {{"same", {1}, 0}, {"only1", {1}, 0}}, kCompressionKindNone);
    const std::string second = WriteArchive("two.zorva", {{"same", {2}, 0}}, kCompressionKindNone);
    ReaderHandle a(first), b(second);
    ASSERT_EQ(a.result, kArchiveOpenSuccess);
    ASSERT_EQ(b.result, kArchiveOpenSuccess);
    m_Archives->AddReader(a.reader);
    m_Archives->AddReader(b.reader);
    std::vector<uint8_t> bytes;
    // Both archives have the key same; the reader added last supplies the bytes.
    ASSERT_TRUE(ReadThroughFileSystem("arc:/same", bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t>{2});
    // Removing the first reader drops both of its keys, even the shared one that the second reader
    // was serving and that reader is still added.
    m_Archives->RemoveReader(a.reader);
    EXPECT_FALSE(FilePathEntry("arc:/same").Exists());
    EXPECT_FALSE(FilePathEntry("arc:/only1").Exists());
    // Readers added directly have no folder, and so claim no paths besides the prefix.
    EXPECT_FALSE(m_Archives->IsHandled("Data/level0"));
    EXPECT_TRUE(m_Archives->IsHandled("arc:/x"));
    m_Archives->RemoveReader(b.reader);
    EXPECT_FALSE(m_Archives->HasReaders());
}

TEST_F(ArchiveFileSystemTest, NodePathsNeverLeaveTheMountPoint)
{
    HandBuiltArchive archive;
    // One block of four stored bytes gives each node one byte of its own, so the nodes differ only
    // in their names.
    archive.AddBlock({1, 2, 3, 4}, 4, 0);
    archive.AddNode("../escape", 0, 1);
    archive.AddNode("/etc/absolute", 1, 1);
    archive.AddNode("a/../../up", 2, 1);
    archive.AddNode("fine..name", 3, 1);
    const std::string path = m_Folder.Path("escape.zorva");
    WriteBytesToFile(path, archive.Build());
    // Bad names do not make the mount fail; just those nodes are left out, and fine..name is kept
    // because its dots are not a whole path component.
    ASSERT_TRUE(m_Archives->MountArchive(path.c_str(), nullptr));
    EXPECT_EQ(List("arc:/", true), (std::vector<std::string>{m_Folder.Path() + "/fine..name"}));
    EXPECT_FALSE(FilePathEntry("arc:/../escape").Exists());
    EXPECT_FALSE(FilePathEntry("arc://etc/absolute").Exists());
    EXPECT_TRUE(FilePathEntry("arc:/fine..name").Exists());
    EXPECT_FALSE(IsContainedArchivePath(".."));
    // Backslashes separate components too, and a parent component is refused even where the path
    // would end up inside again, as here at b.
    EXPECT_FALSE(IsContainedArchivePath("a\\..\\b"));
    EXPECT_TRUE(IsContainedArchivePath("a/..b/c"));
}

TEST_F(ArchiveFileSystemTest, NodesOutsideABlockOfAnUnknownKindStillRead)
{
    const std::vector<uint8_t> head = MakeMixedData(300, 1), tail = MakeMixedData(200, 2);
    HandBuiltArchive archive;
    archive.AddBlock(head, 300, 0);
    // The 64 stored bytes claim 500 uncompressed ones under kind 7, which has no decoder. The
    // claimed size still places the next block, so tail starts at 300 + 500 = 800.
    archive.AddBlock(Noise(64, 3), 500, 7);
    archive.AddBlock(tail, 200, 0);
    archive.AddNode("head", 0, 300);
    archive.AddNode("packed", 300, 500);
    archive.AddNode("tail", 800, 200);
    // This node covers 250 to 350: 50 bytes from the readable block and 50 from the undecodable
    // one, so reading it whole fails.
    archive.AddNode("across", 250, 100);
    const std::string path = m_Folder.Path("unknown.zorva");
    WriteBytesToFile(path, archive.Build());
    ASSERT_TRUE(m_Archives->MountArchive(path.c_str(), nullptr));

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadThroughFileSystem("arc:/head", bytes));
    EXPECT_TRUE(bytes == head);
    ASSERT_TRUE(ReadThroughFileSystem("arc:/tail", bytes));
    EXPECT_TRUE(bytes == tail);
    EXPECT_FALSE(ReadThroughFileSystem("arc:/packed", bytes));
    EXPECT_FALSE(ReadThroughFileSystem("arc:/across", bytes));
    EXPECT_EQ(FilePathEntry("arc:/packed").Size(), 500u) << "the node is listed; only its bytes are out of reach";
}

// A directory may give a node any 64-bit size: seeks that would leave the signed range fail instead of wrapping.
TEST_F(ArchiveFileSystemTest, SeeksPastTheSignedRangeOfANodeOfADamagedSizeFail)
{
    HandBuiltArchive archive;
    archive.AddBlock(MakeMixedData(300, 1), 300, 0);
    // The size is 2^63, one more than INT64_MAX, while the block holds just 300 bytes. The archive
    // still mounts, and the test moves the position without reading.
    archive.AddNode("huge", 0, uint64_t(1) << 63);
    const std::string path = m_Folder.Path("huge.zorva");
    WriteBytesToFile(path, archive.Build());
    ASSERT_TRUE(m_Archives->MountArchive(path.c_str(), nullptr));

    FileAccessor file;
    ASSERT_TRUE(file.Open("arc:/huge", kFileOpenRead));
    // The target would be INT64_MAX, which fits, but the size it is counted from does not fit a
    // signed value, and the seek is refused.
    EXPECT_FALSE(file.Seek(1, kFileSeekEnd));
    ASSERT_TRUE(file.Seek(INT64_MAX, kFileSeekBegin));
    // One step further would overflow. The refused seek leaves the position where it was, so going
    // back by INT64_MAX ends at exactly 0.
    EXPECT_FALSE(file.Seek(1, kFileSeekCurrent));
    EXPECT_EQ(INT64_MAX, file.Position());
    ASSERT_TRUE(file.Seek(-INT64_MAX, kFileSeekCurrent));
    EXPECT_EQ(0, file.Position());
    file.Close();
}

// Has no handler of its own, because InstallPlayerDataArchive is what puts the archive into the
// file system.
class PlayerDataArchiveTest : public VirtualFileSystemFixture
{
};

TEST_F(PlayerDataArchiveTest, ArchiveIsReadInFrontOfLocalFiles)
{
    m_Folder.MakeFolder("Data");
    m_Folder.WriteFile("Data/loose.txt", "local");
    // This name exists on disk and in the archive with different text, so the bytes read show
    // which of the two was used.
    m_Folder.WriteFile("Data/both.txt", "local copy");
    const std::string archivePath = m_Folder.Path("Data/data.zorva3d");
    uint32_t crc = 0;
    const std::vector<uint8_t> packed = MakeMixedData(20000, 5);
    ASSERT_TRUE(WriteArchiveWithCreator(archivePath, true,
                                        {{"both.txt", {'a', 'r', 'c'}, 0}, {"level0", packed, 0}},
                                        kCompressionKindLz4, 8192, crc));
    const std::string dataFolder = m_Folder.Path("Data");
    ASSERT_TRUE(GetVirtualFileSystem()->InstallPlayerDataArchive(dataFolder.c_str(), archivePath.c_str()));

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadThroughFileSystem(dataFolder + "/level0", bytes));
    EXPECT_TRUE(bytes == packed);
    ASSERT_TRUE(ReadThroughFileSystem(dataFolder + "/both.txt", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "arc");
    // The archive has no such node, so the read falls through to the file on disk.
    ASSERT_TRUE(ReadThroughFileSystem(dataFolder + "/loose.txt", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "local");
}
} // namespace
