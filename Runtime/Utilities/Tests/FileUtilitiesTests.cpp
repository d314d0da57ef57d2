/*
 * Exercises the file helpers and the File handle on the fixture's folder and, for whole-file reads
 * and writes, on an in-memory file system as well. P turns a path relative to that folder into a
 * full one. Results are checked by return value and, where logging matters, by the captured
 * console text. The lock test forks a child process and steps it through two pipes, because the
 * lock has to be held by a different process.
 */
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class FileUtilitiesTests : public VirtualFileSystemFixture
{
protected:
    core::string P(const std::string& relative) { return core::string(m_Folder.Path(relative).c_str()); }
};

TEST_F(FileUtilitiesTests, CreatingFolders)
{
    m_Folder.WriteFile("file", "x");
    m_Folder.MakeFolder("folder");
    LogCapture log;
    // A file in the way is a failure, while a folder that already exists counts as success;
    // neither case logs anything.
    EXPECT_FALSE(CreateDirectory(P("file")));
    EXPECT_TRUE(CreateDirectory(P("folder")));
    EXPECT_TRUE(CreateDirectoryRecursive(P("a/b/c")));
    EXPECT_TRUE(IsDirectoryCreated(P("a/b")));
    EXPECT_TRUE(IsDirectoryCreated(core::string("a/b/c"))); // relative to the current directory
    EXPECT_FALSE(IsFileCreated(P("a/b")));
    EXPECT_TRUE(IsFileCreated(P("file")));
    EXPECT_EQ("", log.Console());

    // A parent that is a file stops the recursion quietly.
    EXPECT_FALSE(CreateDirectoryRecursive(P("file/sub/deeper")));
    EXPECT_FALSE(IsDirectoryCreated(P("file/sub")));
    EXPECT_EQ("", log.Console());

    // Unlike the recursive form, CreateDirectory needs the parent to exist. This failure is logged
    // with the path and the current directory, which is the fixture's folder.
    EXPECT_FALSE(CreateDirectory(P("no/such")));
    EXPECT_EQ("CreateDirectory '" + m_Folder.Path("no/such") + "' failed:  (current dir: " + m_Folder.Path() + ")\n",
              log.Console());
}

TEST_F(FileUtilitiesTests, WholeFileReadsAndWrites)
{
    dynamic_array<uint8_t> bytes;
    m_Folder.WriteFile("empty", "");
    // An empty file is a successful read of zero bytes, which keeps it distinct from a missing
    // file.
    EXPECT_TRUE(ReadBinaryFile(P("empty"), bytes));
    EXPECT_EQ(0u, bytes.size());
    bytes.push_back(7);
    EXPECT_FALSE(ReadBinaryFile(P("missing"), bytes));
    EXPECT_EQ(1u, bytes.size()); // untouched when the file cannot be opened

    // Acquired before the loop so that "mem:/text" can be resolved, and released after its last
    // use.
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    for (core::string path : {P("text"), core::string("mem:/text")})
    {
        const char text[] = "line one\nline two";
        // The literal's terminating zero is left out: 17 of its 18 bytes are written.
        EXPECT_TRUE(WriteBytesToFile(text, sizeof(text) - 1, path));
        core::string read;
        EXPECT_TRUE(ReadTextFile(path, read));
        EXPECT_STREQ(text, read.c_str());
        EXPECT_EQ(sizeof(text) - 1, GetFileLength(path));
        char middle[4] = {};
        // Skips "line " and reads three bytes from offset 5. The fourth element of the buffer
        // stays zero and ends the string.
        EXPECT_TRUE(ReadFromFile(path, middle, 5, 3));
        EXPECT_STREQ("one", middle);
        EXPECT_TRUE(DeleteFile(path, false));
        EXPECT_FALSE(FileOrDirectoryExists(path));
        EXPECT_FALSE(DeleteFile(path, false));
    }
    GetVirtualFileSystem()->ReleaseMemoryFileSystem();
    EXPECT_FALSE(WriteBytesToFile("x", 1, P("no/such/folder/file")));
    EXPECT_FALSE(FileOrDirectoryExists(core::string()));
}

TEST_F(FileUtilitiesTests, FolderContentsRelativeToAFolder)
{
    m_Folder.MakeFolder("list");
    m_Folder.WriteFile("list/b", "");
    m_Folder.WriteFile("list/a", "");
    FileNameSet names;
    EXPECT_TRUE(GetFolderContentsAtPath(core::string("list"), names, kFolderContentsRelativeToCurrentDirectory,
                                        core::string()));
    EXPECT_EQ((FileNameSet{core::string("list/a"), core::string("list/b")}), names);

    names.clear();
    // The root is cut from the front of the names. It includes the slash, so no separator is left
    // over and "list/a" becomes "a".
    GetFolderContentsAtPath(P("list"), names, kFolderContentsRelativeToRoot, P("list/"));
    EXPECT_EQ((FileNameSet{core::string("a"), core::string("b")}), names);

    // A root that is not a prefix keeps the full path.
    names.clear();
    GetFolderContentsAtPath(P("list"), names, kFolderContentsRelativeToRoot, core::string("/elsewhere"));
    EXPECT_EQ((FileNameSet{P("list/a"), P("list/b")}), names);
}

TEST_F(FileUtilitiesTests, TemporaryCacheDirectories)
{
    // The number is how many attempts may be made: with none, nothing is created and the path is
    // empty. Two failed attempts, further down, log two messages.
    EXPECT_TRUE(CreateTemporaryCacheDirectory(P("tmp-"), 0).empty());
    core::string created = CreateTemporaryCacheDirectory(P("tmp-"), 1);
    // The name is the prefix followed by 32 characters, which the loop below requires to be
    // lower-case hex digits.
    ASSERT_EQ(P("tmp-").size() + 32, created.size());
    EXPECT_TRUE(IsDirectoryCreated(created));
    for (size_t i = P("tmp-").size(); i < created.size(); ++i)
        EXPECT_TRUE(isxdigit(created[i]) && !isupper(created[i])) << created.c_str();

    LogCapture log;
    EXPECT_TRUE(CreateTemporaryCacheDirectory(P("no/such/"), 2).empty());
    EXPECT_EQ(2, log.Count("Failed to create temporary cache directory '" + m_Folder.Path("no/such/")));
}

TEST_F(FileUtilitiesTests, RandomBytes)
{
    EXPECT_TRUE(ReadRandomBytes(nullptr, 0));
    uint8_t a[32] = {}, b[32] = {};
    EXPECT_TRUE(ReadRandomBytes(a, sizeof(a)));
    EXPECT_TRUE(ReadRandomBytes(b, sizeof(b)));
    // Two equal results would need a match of 256 random bits, so equality here means in practice
    // that the buffers were not filled.
    EXPECT_NE(0, memcmp(a, b, sizeof(a)));
}

// A child process takes the lock; the parent must see it, also through the folder that holds the file.
TEST_F(FileUtilitiesTests, ExclusiveLockHeldByAnotherProcessIsSeenAsLocked)
{
    m_Folder.MakeFolder("locks");
    m_Folder.WriteFile("locks/held", "data");
    m_Folder.WriteFile("locks/free", "data");
    core::string held = P("locks/held");
    EXPECT_FALSE(IsFileLocked(held));

    int toParent[2], toChild[2];
    // toParent carries the outcome of the lock attempt and toChild the signal to finish. Both
    // pipes must exist before the fork for the two processes to share them.
    ASSERT_EQ(0, pipe(toParent));
    ASSERT_EQ(0, pipe(toChild));
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0)
    {
        File file;
        // The outcome is sent as a byte instead of being checked here, since a failed expectation
        // in the child would not reach the parent's test result.
        char ok = file.Open(held, kFileOpenRead) && file.Lock(kFileLockExclusive) ? 1 : 0;
        char go = 0;
        (void)!write(toParent[1], &ok, 1);
        (void)!read(toChild[0], &go, 1);
        // The read above has kept the child alive, and with it the lock. _exit then ends the
        // process without running the exit handlers and stream flushing inherited from the parent.
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried to lock, so the checks below cannot run too early.
    ASSERT_EQ(1, read(toParent[0], &ok, 1));
    ASSERT_EQ(1, ok);
    EXPECT_TRUE(IsFileLocked(held));
    EXPECT_TRUE(IsFileLocked(P("locks")));
    EXPECT_FALSE(IsFileLocked(P("locks/free")));

    File mine;
    ASSERT_TRUE(mine.Open(held, kFileOpenRead));
    // Even a shared lock conflicts with the child's exclusive one. The call has to return false
    // rather than wait, because the child is only released further down.
    EXPECT_FALSE(mine.Lock(kFileLockShared));

    char go = 1;
    ASSERT_EQ(1, write(toChild[1], &go, 1));
    int status = 0;
    // Waiting for the child to end makes sure its lock is gone before the next check, and also
    // reaps the process.
    waitpid(child, &status, 0);
    EXPECT_FALSE(IsFileLocked(held));
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
}

TEST_F(FileUtilitiesTests, FileHandleReadsWritesAndReopens)
{
    File file;
    EXPECT_FALSE(file.Open(P("missing"), kFileOpenRead));
    EXPECT_FALSE(file.IsValid());

    ASSERT_TRUE(file.Open(P("f"), kFileOpenWrite));
    EXPECT_TRUE(file.Write("hello world", 11));
    EXPECT_EQ(11u, file.GetPosition());
    // Opening again closes the first file.
    ASSERT_TRUE(file.Open(P("f"), kFileOpenRead));
    EXPECT_EQ(11u, file.GetFileLength());
    char bytes[6] = {};
    // Reads five bytes from offset 6 and leaves the position at 11, the end of the file, so the
    // plain read that follows returns 0.
    EXPECT_EQ(5u, file.Read(6, bytes, 5));
    EXPECT_STREQ("world", bytes);
    EXPECT_EQ(11u, file.GetPosition());
    EXPECT_EQ(0u, file.Read(bytes, 5));
    // The handle was reopened for reading, so a write is refused.
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsValid());
}
} // namespace
