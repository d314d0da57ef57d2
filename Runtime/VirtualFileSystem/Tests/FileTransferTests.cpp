/*
 * Runs copies and moves between the local test folder, the mem:/ files and two memory handlers
 * whose reads fail or run dry, then looks at both ends of the transfer. The fixture takes one use
 * of the memory file system before a test and gives it back afterwards, so mem:/ paths work only
 * in between. A copy must leave its source alone, a move must remove it, and a failed move must
 * leave it with no half-written destination. Handlers that a test mounts live on its stack, so
 * they are unmounted before they go out of scope.
 */
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/FileTransfer.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <string>
#include <sys/stat.h>

namespace
{
// Memory files whose reads fail: a copy out of it breaks after the destination was opened.
class FailingReadFileSystem : public MemoryFileSystem
{
public:
    // The prefix of its own lets it be mounted beside the mem:/ files. Writes are not overridden,
    // so a test can still fill the source that later cannot be read.
    FailingReadFileSystem() : MemoryFileSystem("broken:/") {}
    bool Read(FilePathEntry&, uint64_t, void*, uint64_t& bytesRead) override
    {
        bytesRead = 0;
        return false;
    }
};

// Memory files that stop giving bytes after a number of them, with reads that still succeed: a file that
// shrank during a copy. Past a bound its reads fail, so that a copy that keeps asking ends.
class ShrinkingFileSystem : public MemoryFileSystem
{
public:
    explicit ShrinkingFileSystem(uint64_t available) : MemoryFileSystem("shrink:/"), m_Available(available) {}
    bool Read(FilePathEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override
    {
        // The refused call is counted as well: 1000 reads get through and the next one fails.
        if (++reads > 1000)
            return false;
        // This cannot wrap below zero, because each request is cut to what is left and m_Given
        // therefore stops at m_Available. Once nothing is left, the base is asked for zero bytes.
        const uint64_t left = m_Available - m_Given;
        if (!MemoryFileSystem::Read(entry, size < left ? size : left, buffer, bytesRead))
            return false;
        // Adds what was delivered, not what was asked. The total runs over all reads of the
        // handler, not per file, so a test needs a new handler for each case.
        m_Given += bytesRead;
        return true;
    }
    int reads = 0;

private:
    uint64_t m_Available;
    uint64_t m_Given = 0;
};

class FileTransferTests : public VirtualFileSystemFixture
{
protected:
    void SetUp() override
    {
        VirtualFileSystemFixture::SetUp();
        GetVirtualFileSystem()->AcquireMemoryFileSystem();
    }
    void TearDown() override
    {
        GetVirtualFileSystem()->ReleaseMemoryFileSystem();
        VirtualFileSystemFixture::TearDown();
    }

    std::string P(const std::string& relative) { return m_Folder.Path(relative); }

    // Opening for writing already creates the file, so empty bytes need no write. A failed ASSERT
    // leaves only this helper, not the calling test, which goes on and fails at its own checks.
    // The file is closed when the accessor goes out of scope.
    static void Write(const std::string& path, const std::string& bytes)
    {
        FileAccessor file;
        uint64_t written = 0;
        ASSERT_TRUE(file.Open(path.c_str(), kFileOpenWrite));
        ASSERT_TRUE(bytes.empty() || file.Write(bytes.size(), bytes.data(), written));
    }
    // Returns "<missing>" when the file cannot be opened, so that an absent file and an empty one
    // do not look the same to a comparison.
    static std::string Read(const std::string& path)
    {
        FileAccessor file;
        if (!file.Open(path.c_str(), kFileOpenRead))
            return "<missing>";
        std::string bytes(file.Size(), 0);
        uint64_t read = 0;
        if (!bytes.empty())
            file.Read(bytes.size(), &bytes[0], read);
        return bytes;
    }
    static bool Exists(const std::string& path) { return FilePathEntry(path.c_str()).Exists(); }
};

TEST_F(FileTransferTests, CopiesBetweenHandlers)
{
    struct Case
    {
        const char* from;
        const char* to;
    } cases[] = {{"local:tree", "mem:/copy"}, {"mem:/tree", "local:copy"}, {"local:tree", "local:copy"}};
    // Large enough that a copy in pieces of 65536 bytes takes three of them: 65536, 65536 and
    // 18928.
    std::string big(150000, 'b');
    for (const Case& c : cases)
    {
        // "local:" is only a mark in the table, not a handler's prefix: the test folder is known
        // at run time, so its six characters are cut off and the rest goes through P. "local:tree"
        // becomes the path of tree in the test folder, while "mem:/copy" stays as it is.
        auto resolve = [&](const char* path)
        { return std::string(path).rfind("local:", 0) == 0 ? P(path + 6) : std::string(path); };
        std::string from = resolve(c.from), to = resolve(c.to);
        // Parents come before children. The empty folder and the empty file are the cases a copy
        // would lose if it created folders only on the way to files, or files only when there are
        // bytes to write.
        FilePathEntry(from.c_str()).CreateAsDirectory();
        FilePathEntry((from + "/sub").c_str()).CreateAsDirectory();
        FilePathEntry((from + "/empty").c_str()).CreateAsDirectory();
        Write(from + "/zero", "");
        Write(from + "/sub/big", big);

        FilePathEntry source(from.c_str()), destination(to.c_str());
        ASSERT_TRUE(CopyFileOrDirectory(source, destination, 0)) << c.from << " -> " << c.to;
        EXPECT_EQ("", Read(to + "/zero")) << c.to;
        EXPECT_EQ(big, Read(to + "/sub/big")) << c.to;
        EXPECT_TRUE(FilePathEntry((to + "/empty").c_str()).IsExistingDirectory()) << c.to;
        EXPECT_EQ(big, Read(from + "/sub/big")) << c.from;

        // The table uses local:tree and local:copy twice, so leftovers of one case would be an
        // existing destination or source in a later one.
        GetVirtualFileSystem()->Delete(from.c_str(), true);
        GetVirtualFileSystem()->Delete(to.c_str(), true);
    }
}

TEST_F(FileTransferTests, KeepingAndReplacingTheDestination)
{
    m_Folder.WriteFile("src", "new");
    m_Folder.WriteFile("dst", "old");
    FilePathEntry source(P("src").c_str()), destination(P("dst").c_str());
    // Keeping the old file counts as success: the result alone does not tell whether bytes were
    // copied.
    EXPECT_TRUE(CopyFileOrDirectory(source, destination, kFileTransferKeepExistingDestination));
    EXPECT_EQ("old", m_Folder.ReadFile("dst"));

    // Replacing a folder by a file.
    m_Folder.MakeFolder("folder");
    m_Folder.WriteFile("folder/inside", "x");
    FilePathEntry folder(P("folder").c_str());
    EXPECT_TRUE(CopyFileOrDirectory(source, folder, kFileTransferReplaceDestination));
    EXPECT_EQ("new", m_Folder.ReadFile("folder"));
}

TEST_F(FileTransferTests, MoveWithinTheLocalFilesIsARename)
{
    m_Folder.WriteFile("a", "bytes");
    struct stat before, after;
    ASSERT_EQ(0, stat(P("a").c_str(), &before));
    FilePathEntry source(P("a").c_str()), destination(P("b").c_str());
    EXPECT_TRUE(MoveFileOrDirectory(source, destination, 0));
    ASSERT_EQ(0, stat(P("b").c_str(), &after));
    // A rename keeps the inode. Copying and deleting would give b a new one, because a still
    // exists while b is written.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(m_Folder.Exists("a"));
    EXPECT_EQ(kFileSystemErrorNone, source.GetStatus());

    FilePathEntry missing(P("missing").c_str()), target(P("c").c_str());
    EXPECT_FALSE(MoveFileOrDirectory(missing, target, 0));
    // The reason for a failed move is read from the source entry, not from the destination.
    EXPECT_EQ(kFileSystemErrorNotFound, missing.GetStatus());
}

TEST_F(FileTransferTests, MovingAMemoryFolderToTheLocalFilesCopiesThenRemovesTheSource)
{
    // Memory folders exist only as nodes of their own: a listing does not see files below a folder
    // that was never made.
    FilePathEntry("mem:/Folder").CreateAsDirectory();
    FilePathEntry("mem:/Folder/sub").CreateAsDirectory();
    Write("mem:/Folder/a.txt", "A");
    Write("mem:/Folder/sub/b.txt", "B");
    FilePathEntry source("mem:/Folder"), destination(P("moved").c_str());

    EXPECT_TRUE(MoveFileOrDirectory(source, destination, 0));
    // The move succeeded, yet the source still carries the cross-device status. It tells that no
    // rename was possible and the copy took its place.
    EXPECT_EQ(kFileSystemErrorCrossDevice, source.GetStatus());
    EXPECT_EQ("A", m_Folder.ReadFile("moved/a.txt"));
    EXPECT_EQ("B", m_Folder.ReadFile("moved/sub/b.txt"));
    EXPECT_FALSE(Exists("mem:/Folder"));
    EXPECT_FALSE(Exists("mem:/Folder.tmp"));
    // Asked separately from the folder: a memory file can exist without a node for its folder, so
    // a vanished folder does not prove that its files went too.
    EXPECT_FALSE(Exists("mem:/Folder/a.txt"));
}

TEST_F(FileTransferTests, MovingALocalFolderIntoMemory)
{
    m_Folder.MakeFolder("tree");
    m_Folder.WriteFile("tree/x", "X");
    FilePathEntry source(P("tree").c_str()), destination("mem:/tree");
    EXPECT_TRUE(MoveFileOrDirectory(source, destination, 0));
    EXPECT_EQ("X", Read("mem:/tree/x"));
    EXPECT_FALSE(m_Folder.Exists("tree"));
    EXPECT_FALSE(m_Folder.Exists("tree.tmp"));
}

TEST_F(FileTransferTests, BackupOfTheDestinationIsDroppedOnSuccessAndRestoredOnFailure)
{
    FailingReadFileSystem broken;
    ASSERT_TRUE(GetVirtualFileSystem()->Mount(&broken));
    Write("mem:/good", "good bytes");
    Write("broken:/bad", "unreadable");

    m_Folder.WriteFile("target", "original");
    FilePathEntry good("mem:/good"), target(P("target").c_str());
    EXPECT_TRUE(MoveFileOrDirectory(good, target, kFileTransferBackupDestination));
    EXPECT_EQ("good bytes", m_Folder.ReadFile("target"));
    EXPECT_FALSE(m_Folder.Exists("target.bak"));
    EXPECT_FALSE(Exists("mem:/good"));

    // Puts the old contents back, so that the failing half starts from the same state as the
    // successful one.
    m_Folder.WriteFile("target", "original");
    FilePathEntry bad("broken:/bad");
    {
        LogCapture log;
        // The destination can be opened but not filled, so the failure comes after the original
        // was set aside. The log stays empty because the partial copy could be removed and the
        // backup put back.
        EXPECT_FALSE(MoveFileOrDirectory(bad, target, kFileTransferBackupDestination));
        EXPECT_TRUE(log.Entries().empty());
    }
    EXPECT_EQ("original", m_Folder.ReadFile("target"));
    EXPECT_FALSE(m_Folder.Exists("target.bak"));
    EXPECT_TRUE(Exists("broken:/bad"));
    EXPECT_TRUE(GetVirtualFileSystem()->Unmount(&broken));
}

TEST_F(FileTransferTests, FailedCleanupIsReported)
{
    FailingReadFileSystem broken;
    ASSERT_TRUE(GetVirtualFileSystem()->Mount(&broken));
    Write("broken:/bad", "unreadable");
    // The destination's parent does not exist: the copy cannot even create it, and there is nothing to
    // clean up either.
    FilePathEntry bad("broken:/bad"), nowhere(P("no/such/file").c_str());
    LogCapture log;
    EXPECT_FALSE(MoveFileOrDirectory(bad, nowhere, 0));
    EXPECT_EQ(1, log.Count("Unable to cleanup copied data after failed file move operation from 'broken:/bad'"));
    EXPECT_TRUE(Exists("broken:/bad"));
    EXPECT_TRUE(GetVirtualFileSystem()->Unmount(&broken));
}

TEST_F(FileTransferTests, ACopyFromAFileThatShrinksStopsAndFails)
{
    const std::string big(150000, 's');
    struct Case
    {
        uint64_t available; // bytes the source gives before its reads come back empty
        int reads;          // reads the copy makes before it gives up
    };
    // The expected counts fit reads of up to 65536 bytes, with one last read that comes back
    // empty. For 140000 these are 65536, 65536, 8928 and 0, so four reads; for 65536 one full read
    // and the empty one.
    const Case cases[] = {{0, 1}, {1000, 2}, {65536, 2}, {140000, 4}};
    for (const Case& c : cases)
    {
        ShrinkingFileSystem shrinking(c.available);
        ASSERT_TRUE(GetVirtualFileSystem()->Mount(&shrinking));
        // Writing is not limited, so the file's size is 150000 while its reads give less: the copy
        // sees the shortfall only when a read brings nothing.
        Write("shrink:/file", big);
        FileAccessor source, destination;
        ASSERT_TRUE(source.Open("shrink:/file", kFileOpenRead));
        ASSERT_TRUE(destination.Open("mem:/copy", kFileOpenWrite));
        EXPECT_FALSE(CopyFileContents(source, destination)) << c.available;
        EXPECT_EQ(c.reads, shrinking.reads) << c.available;
        // At this level nothing is cleaned up: the bytes that arrived before the copy gave up stay
        // in the destination.
        EXPECT_EQ(c.available, destination.Size()) << c.available;
        // Both files are closed first, since a handler with open files refuses the unmount and
        // this one ends with the loop body.
        source.Close();
        destination.Close();
        GetVirtualFileSystem()->Delete("mem:/copy", false);
        EXPECT_TRUE(GetVirtualFileSystem()->Unmount(&shrinking));
    }
}
} // namespace
