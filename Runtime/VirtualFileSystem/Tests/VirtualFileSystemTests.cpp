/*
 * Covers how the file system chooses the handler for a path, and the limits around it: path
 * length, the current directory, open files at an unmount and a player-data archive placed before
 * the local files. Mounted handlers are asked newest first and the local files answer for what
 * nobody claims. Uses of the shared memory file system are counted, so each acquire in a test is
 * paired with a release. The archive comes from a factory of three functions at the middle of the
 * code, and s_MountResult decides whether its mount succeeds.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
class VirtualFileSystemTests : public VirtualFileSystemFixture
{
protected:
    VirtualFileSystem& Vfs() { return *GetVirtualFileSystem(); }
};

TEST_F(VirtualFileSystemTests, MountedHandlersClaimPathsNewestFirstAndMemoryPathsOnlyByPrefix)
{
    // It has the same prefix as the shared memory files, so only the order of mounting can decide
    // between the two.
    MemoryFileSystem other("mem:/");
    FileSystemHandler* local = Vfs().GetLocalFileSystem();

    // Without users the memory file system is not mounted: the local files answer, and find nothing.
    EXPECT_EQ(local, Vfs().FindHandler("mem:/a.bin"));
    EXPECT_FALSE(FilePathEntry("mem:/a.bin").Exists());

    MemoryFileSystem* memory = Vfs().AcquireMemoryFileSystem();
    EXPECT_EQ(memory, Vfs().FindHandler("mem:/a.bin"));
    // The prefix counts only at the start of a path; further inside it is an ordinary folder name.
    EXPECT_EQ(local, Vfs().FindHandler("/x/mem:/y"));

    EXPECT_TRUE(Vfs().Mount(&other));
    // A handler is mounted once at most. Mounting it again is refused, so a single unmount takes
    // it away and a second one finds nothing.
    EXPECT_FALSE(Vfs().Mount(&other));
    EXPECT_EQ(&other, Vfs().FindHandler("mem:/a.bin"));
    EXPECT_TRUE(Vfs().Unmount(&other));
    EXPECT_FALSE(Vfs().Unmount(&other));
    EXPECT_EQ(memory, Vfs().FindHandler("mem:/a.bin"));

    // Two users: the first release leaves it mounted.
    Vfs().AcquireMemoryFileSystem();
    Vfs().ReleaseMemoryFileSystem();
    EXPECT_EQ(memory, Vfs().FindHandler("mem:/a.bin"));
    Vfs().ReleaseMemoryFileSystem();
    EXPECT_EQ(local, Vfs().FindHandler("mem:/a.bin"));
}

TEST_F(VirtualFileSystemTests, PathLongerThanTheBufferIsRefusedInsteadOfCut)
{
    // A file whose path is exactly the first 1039 characters of a longer path; names stay short enough for
    // the file system.
    std::string shortPath = m_Folder.Path();
    // Each round adds a slash and 200 letters, 201 characters, until no more than that is left for
    // the file name. With 450 characters left, two rounds leave 48: a slash and 47 letters f.
    while (kFilePathMaxLength - shortPath.size() > 201)
    {
        shortPath += "/" + std::string(200, 'd');
        ASSERT_EQ(0, mkdir(shortPath.c_str(), 0755));
    }
    shortPath += "/" + std::string(kFilePathMaxLength - shortPath.size() - 1, 'f');
    ASSERT_EQ((size_t)kFilePathMaxLength, shortPath.size());
    // The file is created with a plain system call, so its presence does not depend on the code
    // under test.
    int fd = creat(shortPath.c_str(), 0644);
    ASSERT_NE(-1, fd);
    close(fd);

    std::string longPath = shortPath + "b";
    FilePathEntry entry(longPath.c_str());
    EXPECT_FALSE(entry.IsBound());
    EXPECT_EQ(kFileSystemErrorFailed, entry.GetStatus());
    EXPECT_FALSE(entry.Exists());
    // Cutting the path at the limit would name the short file, which exists, and delete it. The
    // check that the short file is still there rules this out.
    EXPECT_FALSE(Vfs().Delete(longPath.c_str(), false));
    EXPECT_TRUE(FilePathEntry(shortPath.c_str()).Exists());

    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open(longPath.c_str(), kFileOpenWrite));
}

// A handler with open files stays mounted: its owner frees it after the unmount, and the files would
// then reach freed memory.
TEST_F(VirtualFileSystemTests, AHandlerWithOpenFilesIsNotUnmounted)
{
    struct Case
    {
        const char* name;
        int keptOpen;    // files opened and still open at the unmount
        int closed;      // files opened and closed before it
        bool failedOpen; // an open of a missing file, never closed
    };
    const Case cases[] = {
        {"one open", 1, 0, false},
        {"two open, one closed", 1, 1, false},
        {"all closed", 0, 2, false},
        {"only a failed open", 0, 0, true},
    };
    for (const Case& c : cases)
    {
        MemoryFileSystem handler("scratch:/");
        ASSERT_TRUE(Vfs().Mount(&handler));
        {
            // The block closes the writer before the case begins, so that only the files opened
            // below can hold the handler.
            FileAccessor writer;
            uint64_t written = 0;
            ASSERT_TRUE(writer.Open("scratch:/f", kFileOpenWrite));
            ASSERT_TRUE(writer.Write(3, "abc", written));
        }
        std::vector<std::unique_ptr<FileAccessor>> files;
        for (int i = 0; i < c.keptOpen + c.closed; ++i)
        {
            files.push_back(std::make_unique<FileAccessor>());
            ASSERT_TRUE(files.back()->Open("scratch:/f", kFileOpenRead)) << c.name;
        }
        // The first files are closed, so the last in the list is still open whenever one is kept.
        // In the second case two are opened, the first is closed and the second is read after the
        // refusal.
        for (int i = 0; i < c.closed; ++i)
            files[(size_t)i]->Close();
        // Declared outside the condition so that it is still alive at the unmount: an open that
        // failed must not count, even while its accessor exists.
        FileAccessor missing;
        if (c.failedOpen)
        {
            EXPECT_FALSE(missing.Open("scratch:/none", kFileOpenRead)) << c.name;
        }

        const bool refused = c.keptOpen > 0;
        {
            LogCapture log;
            EXPECT_EQ(!refused, Vfs().Unmount(&handler)) << c.name;
            EXPECT_EQ(refused ? 1 : 0, log.Count("The file system handler 'Memory' cannot be unmounted")) << c.name;
        }
        if (!refused)
            continue;
        EXPECT_EQ(&handler, Vfs().FindHandler("scratch:/f")) << c.name;
        uint8_t bytes[3] = {};
        uint64_t read = 0;
        // A refusal must leave the handler fully working: it still claims its paths and the open
        // file still gives its bytes.
        EXPECT_TRUE(files.back()->Read(3, bytes, read) && read == 3) << c.name;
        // Destroying the accessors closes their files, after which the unmount must succeed. It
        // has to happen here because the handler ends with this round of the loop.
        files.clear();
        EXPECT_TRUE(Vfs().Unmount(&handler)) << c.name << ": once its files are closed";
    }
}

TEST_F(VirtualFileSystemTests, RelativePathsResolveAgainstCurrentDirectoryAndHome)
{
    // A fixed home makes the results for ~ the same on every machine.
    setenv("HOME", "/home/tester", 1);
    // While the memory files are mounted, mem:/x is a full path as it stands, and nothing is put
    // in front of it.
    Vfs().AcquireMemoryFileSystem();
    std::string current = m_Folder.Path();
    struct Case
    {
        const char* path;
        std::string expected;
    } cases[] = {
        {"/abs/x", "/abs/x"},      {"a/b", current + "/a/b"}, {"~", "/home/tester"},
        {"~/x", "/home/tester/x"}, {"mem:/x", "mem:/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Vfs().ToAbsolutePath(c.path).c_str()) << c.path;
    EXPECT_TRUE(Vfs().IsAbsolutePath("mem:/x"));
    EXPECT_FALSE(Vfs().IsAbsolutePath("a/b"));
    Vfs().ReleaseMemoryFileSystem();
}

TEST_F(VirtualFileSystemTests, CurrentDirectoryThatDoesNotFitIsRefusedAndSaysSo)
{
    struct Case
    {
        size_t length;
        bool changed;
    };
    // The first is the longest path allowed. One as long as the buffer itself leaves no room for
    // the closing zero and is refused, as is a far longer one.
    const Case cases[] = {{kFilePathMaxLength, true}, {kFilePathBufferSize, false}, {5000, false}};
    for (const Case& c : cases)
    {
        // One component of this length names no real folder, so the accepted case shows that only
        // the length is judged and the disk is not asked.
        const std::string path = "/" + std::string(c.length - 1, 'x');
        LogCapture log;
        // Starts as the opposite of the expected answer, so a call that never writes the flag is
        // caught.
        bool changed = !c.changed;
        const core::string previous = Vfs().SetCurrentDirectory(path.c_str(), &changed);
        EXPECT_EQ(c.changed, changed) << c.length;
        // The previous directory is returned whether or not the change was made, so the flag is
        // the only sign of a refusal in the result.
        EXPECT_EQ(m_Folder.Path(), previous.c_str()) << c.length;
        EXPECT_EQ(c.changed ? path : m_Folder.Path(), Vfs().GetCurrentDirectory().c_str()) << c.length;
        // Counted before the second setter runs, so the message belongs to the first call alone.
        EXPECT_EQ(c.changed ? 0 : 1, log.Count("The current directory stays '" + m_Folder.Path() + "'")) << c.length;
        EXPECT_EQ(c.changed, SetCurrentDirectory(core::string(path.c_str()))) << c.length;
        // The accepted case has moved the current directory, and the next round expects to start
        // from the test folder.
        Vfs().SetCurrentDirectory(m_Folder.Path().c_str());
    }
}

// The player-data archive stands in front of the local files. A memory file system owning the data
// folder plays the archive here.
FileSystemHandler* CreateStandInArchive(MemLabelId label, const char* dataFolder)
{
    // The data folder becomes the prefix, so the archive owns the paths below it just as mem:/
    // owns its own. What is allocated here is freed by DestroyStandInArchive with the label it is
    // given.
    return ZORVA_NEW(MemoryFileSystem, label)(dataFolder);
}
bool s_MountResult = true;
bool MountStandInArchive(FileSystemHandler* handler, const char*)
{
    // Fails before any file is written, which plays an archive that exists but cannot be read.
    if (!s_MountResult)
        return false;
    // The cast holds because the factory pairs this function with CreateStandInArchive, which
    // makes nothing but memory file systems.
    MemoryFileSystem* archive = static_cast<MemoryFileSystem*>(handler);
    const char* files[][2] = {{"shared.txt", "archive"}, {"only-archive.txt", "A"}};
    for (auto& file : files)
    {
        FilePathEntry entry((archive->GetPrefix() + "/" + file[0]).c_str());
        FileAccessor out;
        uint64_t written = 0;
        out.Open(entry, kFileOpenWrite);
        out.Write(strlen(file[1]), file[1], written);
    }
    return true;
}
void DestroyStandInArchive(FileSystemHandler* handler, MemLabelId label)
{
    ZORVA_DELETE(handler, label);
}
const PlayerDataArchiveFactory kStandInArchive = {CreateStandInArchive, MountStandInArchive, DestroyStandInArchive};

TEST_F(VirtualFileSystemTests, PlayerDataArchiveIsAskedBeforeTheLocalFiles)
{
    std::string data = m_Folder.Path("Data");
    m_Folder.MakeFolder("Data");
    m_Folder.WriteFile("Data/shared.txt", "local copy");
    m_Folder.WriteFile("Data/only-local.txt", "L");
    std::string archivePath = data + "/data.zorva3d";

    SetPlayerDataArchiveFactory(&kStandInArchive);
    {
        LogCapture log;
        // An archive file that is not there is an ordinary case: the install returns false, prints
        // nothing and leaves the local files as the root.
        EXPECT_FALSE(Vfs().InstallPlayerDataArchive(data.c_str(), archivePath.c_str()));
        EXPECT_EQ("", log.Console());
        EXPECT_EQ(Vfs().GetLocalFileSystem(), Vfs().GetRootHandler());
    }

    // The file only has to exist. Its bytes are never parsed, since the mount function ignores the
    // path and writes its own two files.
    m_Folder.WriteFile("Data/data.zorva3d", "archive bytes");
    {
        LogCapture log;
        s_MountResult = true;
        EXPECT_TRUE(Vfs().InstallPlayerDataArchive(data.c_str(), archivePath.c_str()));
        EXPECT_EQ("Loading player data from " + archivePath + "\n", log.Console());
    }
    EXPECT_STREQ("Chain", Vfs().GetRootHandler()->GetName());

    struct Case
    {
        const char* name;
        bool exists;
        // The size shows who answered: shared.txt has 7 bytes in the archive and 10 on disk. A
        // name the archive lacks falls through to the local files, and one that neither has gives
        // size 0.
        uint64_t size;
    } cases[] = {
        {"shared.txt", true, 7}, // the archive's, not the local 10 bytes
        {"only-archive.txt", true, 1},
        {"only-local.txt", true, 1},
        {"missing.txt", false, 0},
    };
    for (const Case& c : cases)
    {
        FilePathEntry entry((data + "/" + c.name).c_str());
        EXPECT_EQ(c.exists, entry.Exists()) << c.name;
        EXPECT_EQ(c.size, entry.GetHandler()->Size(entry)) << c.name;
        EXPECT_FALSE(entry.IsDirectory()) << c.name;
    }

    // Opening goes to the handler that has the file and binds the entry to it.
    FileAccessor reader;
    ASSERT_TRUE(reader.Open((data + "/shared.txt").c_str(), kFileOpenRead));
    char text[16] = {};
    uint64_t read = 0;
    // Sixteen bytes are asked for and seven come, which is still a success; the zeroed rest ends
    // the string.
    EXPECT_TRUE(reader.Read(sizeof(text), text, read));
    EXPECT_STREQ("archive", text);

    s_MountResult = false;
    LogCapture log;
    // The archive file is there but its mount fails, so unlike an absent archive this is reported.
    EXPECT_FALSE(Vfs().InstallPlayerDataArchive(data.c_str(), archivePath.c_str()));
    EXPECT_NE(std::string::npos, log.Console().find("Failed to install Player data archive: " + archivePath + "!"));
    // Both settings are global and would carry over into later tests.
    s_MountResult = true;
    SetPlayerDataArchiveFactory(nullptr);
}

TEST_F(VirtualFileSystemTests, AccessorOverAFileOfNoPathEndsWithIt)
{
    char bytes[] = "in memory";
    FilePathEntry entry = CreateMemoryFileEntry(kMemFile, kFileOpenReadWrite, bytes, 9, false);
    // The entry has a file but no path, so no handler is bound to it, and the accessor still works
    // through that file.
    EXPECT_FALSE(entry.IsBound());
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    EXPECT_EQ(9u, accessor.Size());
    char read[4] = {};
    uint64_t count = 0;
    // Offset 3 of "in memory" is the m, and three bytes from there fill all but the last, zeroed
    // place of the buffer.
    EXPECT_TRUE(accessor.ReadAt(3, 3, read, count));
    EXPECT_STREQ("mem", read);
    uint64_t written = 0;
    EXPECT_TRUE(accessor.WriteAt(0, 2, "IN", written));
    EXPECT_EQ('I', bytes[0]); // the caller's buffer is used in place
    EXPECT_TRUE(accessor.Close());
    // The adapter ended with the close; the entry has no accessor any more.
    EXPECT_FALSE(accessor.Close());
}
} // namespace
