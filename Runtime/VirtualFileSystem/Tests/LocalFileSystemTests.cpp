/*
 * Runs the local file handler on real files in the fixture's folder and compares its answers with
 * those of the system, such as stat, getxattr and realpath. Operations that an entry or accessor
 * offers go through those, which find the handler by path; the others are called on the handler
 * with an entry or a plain path. Several tests are tables whose cases share files, so such files
 * are put back to a known state when a case changes them. Failures are checked by their status as
 * well as their result, since callers tell a missing file from an existing one by it.
 */
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{
class LocalFileSystemTests : public VirtualFileSystemFixture
{
protected:
    std::string P(const std::string& relative) { return m_Folder.Path(relative); }
    LocalFileSystemHandler& Local() { return *GetVirtualFileSystem()->GetLocalFileSystem(); }

    // Gives the paths found below a folder, relative to the test folder whatever folder was asked
    // for, and sorted because the system lists in no fixed order. The + 1 drops the slash after
    // the root: with the root /t, /t/sub/inner becomes sub/inner.
    std::vector<std::string> List(const std::string& folder, bool recursive, uint32_t flags)
    {
        FileEnumerationList records;
        EXPECT_TRUE(GetVirtualFileSystem()->Enumerate(P(folder).c_str(), records, recursive, flags));
        std::vector<std::string> names;
        for (size_t i = 0; i < records.size(); ++i)
            names.push_back(std::string(records[i].path).substr(m_Folder.Path().size() + 1));
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LocalFileSystemTests, OpenModes)
{
    m_Folder.WriteFile("existing", "12345");
    struct Case
    {
        const char* name;
        FileOpenMode mode;
        bool opens;
        FileSystemError status;
        int64_t position;
        // One X tells the modes apart. Read-write keeps the contents and starts at 0, so 12345
        // becomes X2345; write empties the file first, leaving X; append starts at 5 and gives
        // 12345X.
        std::string contentsAfterWritingX;
    } cases[] = {
        {"missing", kFileOpenRead, false, kFileSystemErrorNotFound, 0, ""},
        {"missing", kFileOpenReadWrite, true, kFileSystemErrorNone, 0, "X"},
        {"existing", kFileOpenReadWrite, true, kFileSystemErrorNone, 0, "X2345"},
        {"existing", kFileOpenWrite, true, kFileSystemErrorNone, 0, "X"},
        {"existing", kFileOpenAppend, true, kFileSystemErrorNone, 5, "12345X"},
    };
    for (const Case& c : cases)
    {
        // Each case begins with the same two names, one present and one absent, whatever the case
        // before wrote or created. The unlink may find nothing, which does not matter.
        m_Folder.WriteFile("existing", "12345");
        unlink(P("missing").c_str());
        FileAccessor file;
        EXPECT_EQ(c.opens, file.Open(P(c.name).c_str(), c.mode)) << c.name << " " << c.mode;
        EXPECT_EQ(c.status, file.GetEntry().GetStatus()) << c.name << " " << c.mode;
        // A failed open still leaves its cell, freed by the close.
        EXPECT_NE(nullptr, file.GetEntry().GetFile());
        if (!c.opens)
            continue;
        EXPECT_EQ(c.position, file.Position());
        uint64_t written = 0;
        EXPECT_TRUE(file.Write(1, "X", written));
        EXPECT_TRUE(file.Close());
        EXPECT_EQ(c.contentsAfterWritingX, m_Folder.ReadFile(c.name)) << c.name << " " << c.mode;
    }
}

TEST_F(LocalFileSystemTests, ReadingToTheEndAndSeeking)
{
    m_Folder.WriteFile("f", "abcdef");
    FileAccessor file;
    ASSERT_TRUE(file.Open(P("f").c_str(), kFileOpenRead));
    char buffer[8] = {};
    uint64_t read = 0;
    // Only two of the six bytes lie past offset 4, and a short read still counts as success. The
    // buffer was zeroed, so those two bytes read as a terminated string.
    EXPECT_TRUE(file.ReadAt(4, 8, buffer, read));
    EXPECT_EQ(2u, read);
    EXPECT_STREQ("ef", buffer);
    // ReadAt left the position at 6, so this read finds nothing. A read that gets no bytes at the
    // end fails, which is how a loop over the file learns to stop.
    EXPECT_FALSE(file.Read(8, buffer, read));
    EXPECT_EQ(0u, read);

    EXPECT_TRUE(file.Seek(0, kFileSeekEnd));
    EXPECT_EQ(6, file.Position());
    // From the end the offset counts backwards: 6 - 2 gives 4, and a positive offset does not go
    // past the end.
    EXPECT_TRUE(file.Seek(2, kFileSeekEnd));
    EXPECT_EQ(4, file.Position());
    // A refused seek leaves the position at 4, which is why one step back from the current
    // position gives 3 below.
    EXPECT_FALSE(file.Seek(-1, kFileSeekBegin));
    EXPECT_TRUE(file.Seek(-1, kFileSeekCurrent));
    EXPECT_EQ(3, file.Position());
}

TEST_F(LocalFileSystemTests, ParentAndLastComponent)
{
    struct Case
    {
        // A closing slash is ignored, backslashes separate like slashes and come out as slashes,
        // and the parent of /a is found but empty. A bare name or nothing but slashes has no
        // parent, and then the output string is not written.
        const char* path;
        bool found;
        const char* parent;
    } cases[] = {
        {"/a/b/", true, "/a"},  {"name", false, "untouched"}, {"/a", true, ""},
        {"\\x\\y", true, "/x"}, {"///", false, "untouched"},
    };
    for (const Case& c : cases)
    {
        core::string parent("untouched");
        EXPECT_EQ(c.found, Local().GetParentPath(c.path, parent)) << c.path;
        EXPECT_STREQ(c.parent, parent.c_str()) << c.path;
    }
    EXPECT_STREQ("name", Local().GetLastPathComponent("name"));
    EXPECT_STREQ("c", Local().GetLastPathComponent("a\\b/c"));
}

TEST_F(LocalFileSystemTests, DeletingFoldersAndLinks)
{
    m_Folder.MakeFolder("full");
    m_Folder.MakeFolder("full/sub");
    m_Folder.WriteFile("full/sub/x", "x");
    m_Folder.MakeFolder("target");
    m_Folder.WriteFile("target/keep", "k");
    // A link inside the folder that leads out of it: a recursive delete that followed it would
    // remove target/keep.
    ASSERT_EQ(0, symlink(P("target").c_str(), P("full/link").c_str()));

    FilePathEntry full(P("full").c_str());
    // Without the recursive flag a folder that is not empty is refused, and nothing in it is
    // touched.
    EXPECT_FALSE(full.Delete(false));
    EXPECT_TRUE(m_Folder.Exists("full/sub/x"));
    EXPECT_TRUE(full.Delete(true));
    EXPECT_FALSE(m_Folder.Exists("full"));
    // The link went with the folder; what it pointed at stays.
    EXPECT_TRUE(m_Folder.Exists("target/keep"));

    ASSERT_EQ(0, symlink(P("target").c_str(), P("link").c_str()));
    FilePathEntry link(P("link").c_str());
    // The link answers as a folder because the query follows it. A delete that went by this alone
    // would empty the target, so the link itself has to be recognised first.
    EXPECT_TRUE(link.IsDirectory());
    EXPECT_TRUE(link.GetHandler()->IsSymbolicLink(link));
    EXPECT_TRUE(link.Delete(true));
    EXPECT_FALSE(m_Folder.Exists("link"));
    EXPECT_TRUE(m_Folder.Exists("target/keep"));
}

TEST_F(LocalFileSystemTests, CreatingFilesAndFolders)
{
    m_Folder.WriteFile("f", "data");
    FilePathEntry file(P("f").c_str());
    // Creating over an existing file is refused instead of emptying it.
    EXPECT_FALSE(file.CreateAsFile());
    EXPECT_EQ("data", m_Folder.ReadFile("f"));

    FilePathEntry fresh(P("g").c_str());
    EXPECT_TRUE(fresh.CreateAsFile());
    EXPECT_TRUE(fresh.Exists());
    EXPECT_EQ(0u, fresh.Size());

    FilePathEntry folder(P("d").c_str());
    EXPECT_TRUE(folder.CreateAsDirectory());
    EXPECT_FALSE(folder.CreateAsDirectory());
    EXPECT_EQ(kFileSystemErrorAlreadyExists, folder.GetStatus());
    // Only the last folder of a path is created. With its parent absent the status is not found,
    // where the repeated creation above gives already exists.
    FilePathEntry orphan(P("no/such").c_str());
    EXPECT_FALSE(orphan.CreateAsDirectory());
    EXPECT_EQ(kFileSystemErrorNotFound, orphan.GetStatus());
}

TEST_F(LocalFileSystemTests, LockingAMissingFileCreatesIt)
{
    FilePathEntry holder(P("lock").c_str());
    EXPECT_TRUE(holder.Lock(kFileLockExclusive));
    EXPECT_TRUE(m_Folder.Exists("lock"));
    // Another descriptor sees the lock, also from this process.
    FilePathEntry other(P("lock").c_str());
    EXPECT_TRUE(other.IsLocked());
    EXPECT_FALSE(other.Lock(kFileLockShared));
    // The entry keeps a file open for as long as it holds the lock; unlocking closes it and leaves
    // no file on the entry.
    EXPECT_TRUE(holder.Lock(kFileLockUnlock));
    EXPECT_EQ(nullptr, holder.GetFile());
    EXPECT_FALSE(other.IsLocked());
    EXPECT_FALSE(FilePathEntry(P("absent").c_str()).IsLocked());
}

TEST_F(LocalFileSystemTests, ListingFilters)
{
    // The list has sub before sub/deeper, as each folder is made inside one that exists.
    for (const char* folder : {"CVS", ".git", "sub", "cache.tmp", "sub/deeper"})
        m_Folder.MakeFolder(folder);
    // The files hold 1 to 6 bytes, each a different number, so the sums at the end tell which
    // files were counted.
    m_Folder.WriteFile("notes.txt~", "1");
    m_Folder.WriteFile("a.tmp", "22");
    m_Folder.WriteFile(".hidden", "333");
    m_Folder.WriteFile("plain", "4444");
    m_Folder.WriteFile("sub/inner", "55555");
    m_Folder.WriteFile("sub/deeper/x.tmp", "666666");

    typedef std::vector<std::string> Names;
    struct Case
    {
        uint32_t flags;
        bool recursive;
        // Skipping temporary files drops a.tmp but keeps the folder cache.tmp, as it concerns
        // files only. Skipping clutter drops .git, .hidden, CVS and notes.txt~. A skipped folder
        // is not entered either: the recursive case without folders lists no sub/inner, even
        // though files are wanted.
        Names names;
    } cases[] = {
        {kEnumerateSkipClutter, false, {"a.tmp", "cache.tmp", "plain", "sub"}},
        {kEnumerateSkipTemporaryFiles, false, {".git", ".hidden", "CVS", "cache.tmp", "notes.txt~", "plain", "sub"}},
        // Hidden items answer only to the hidden variants.
        {kEnumerateSkipFiles | kEnumerateSkipHiddenDirectories, false, {".hidden", "CVS", "cache.tmp", "sub"}},
        {kEnumerateSkipDirectories | kEnumerateSkipHiddenFiles, true, {".git", "a.tmp", "notes.txt~", "plain"}},
        {kEnumerateSkipClutter | kEnumerateSkipTemporaryFiles,
         true,
         {"cache.tmp", "plain", "sub", "sub/deeper", "sub/inner"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.names, List("", c.recursive, c.flags)) << c.flags;

    uint64_t flat = 0, deep = 0;
    FileEnumerationList none;
    // With the size-only flag no records are added and the file sizes are summed instead. The flat
    // sum is 10 from the top folder, hidden and temporary files included; the recursive one adds 5
    // and 6 for 21.
    EXPECT_TRUE(Local().Enumerate(m_Folder.Path().c_str(), none, false, &flat, kEnumerateSizeOnly));
    EXPECT_TRUE(Local().Enumerate(m_Folder.Path().c_str(), none, true, &deep, kEnumerateSizeOnly));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(1u + 2 + 3 + 4, flat);
    EXPECT_EQ(1u + 2 + 3 + 4 + 5 + 6, deep);
}

TEST_F(LocalFileSystemTests, CopyKeepsBytesAndPermissions)
{
    std::string bytes(200000, 0);
    // Steps of 7 wrapped to a byte run through all 256 values, zero included, before they repeat,
    // so a copy that stopped at a zero or shifted its pieces would differ.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (char)(i * 7);
    m_Folder.WriteFile("src", bytes);
    // A mode that a newly created file would not usually get, so finding it on the copy means it
    // was carried over.
    chmod(P("src").c_str(), 0640);

    FilePathEntry source(P("src").c_str());
    FilePathEntry destination(P("dst").c_str());
    EXPECT_TRUE(Local().Copy(source, destination));
    EXPECT_EQ(bytes, m_Folder.ReadFile("dst"));
    struct stat info;
    ASSERT_EQ(0, stat(P("dst").c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 0777);

    FilePathEntry missing(P("missing").c_str());
    EXPECT_FALSE(Local().Copy(missing, destination));
}

TEST_F(LocalFileSystemTests, BackupExclusionMarkFollowsTheAttributeBits)
{
    m_Folder.WriteFile("f", "x");
    FilePathEntry file(P("f").c_str());
    const char* attribute = "user.com.apple.MobileBackup";
    char value = 0;
    // Not every file system stores user attributes. Where this probe fails, only the results of
    // the calls are checked and not the stored mark.
    bool supported = setxattr(P("f").c_str(), "user.zorva.probe", "1", 1, 0) == 0;

    EXPECT_TRUE(file.SetAttributes(1, 0));
    EXPECT_TRUE(file.SetAttributes(11, 3));
    if (supported)
    {
        EXPECT_EQ(1, getxattr(P("f").c_str(), attribute, &value, 1));
        EXPECT_EQ(1, value);
    }
    EXPECT_TRUE(file.SetAttributes(1, 0)); // bit 1 alone clearing changes nothing
    if (supported)
    {
        EXPECT_EQ(1, getxattr(P("f").c_str(), attribute, &value, 1));
    }
    EXPECT_TRUE(file.SetAttributes(8, 0));
    if (supported)
    {
        // The mark is removed, not set to zero: getxattr fails because the attribute no longer
        // exists.
        EXPECT_EQ(-1, getxattr(P("f").c_str(), attribute, &value, 1));
    }
}

TEST_F(LocalFileSystemTests, EntryQueries)
{
    m_Folder.MakeFolder("dir");
    m_Folder.WriteFile("dir/f", "x");
    ASSERT_EQ(0, symlink(P("dir/f").c_str(), P("link").c_str()));
    FilePathEntry file(P("dir/f").c_str());

    // Sets access and modification time to a known whole second far in the past, so the conversion
    // can be compared exactly and a touch must give a later time.
    struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(0, utimes(P("dir/f").c_str(), old));
    EXPECT_EQ(DateTime::FromUnixSeconds(1000000000), file.GetHandler()->GetLastModificationTime(file));
    EXPECT_TRUE(file.GetHandler()->Touch(file));
    EXPECT_GT(file.GetHandler()->GetLastModificationTime(file).ticks, DateTime::FromUnixSeconds(1000000000).ticks);
    FilePathEntry absent(P("absent").c_str());
    // A file that does not exist has an empty date, so callers must test for that before comparing
    // times.
    EXPECT_TRUE(absent.GetHandler()->GetLastModificationTime(absent).IsEmpty());

    EXPECT_TRUE(file.GetHandler()->SetReadOnly(file, true));
    EXPECT_TRUE(file.GetHandler()->IsReadOnly(file));
    EXPECT_TRUE(file.GetHandler()->SetReadOnly(file, false));
    EXPECT_FALSE(file.GetHandler()->IsReadOnly(file));

    FilePathEntry resolved;
    // The path has both a step up and a link in it, so dropping the dots alone would not be
    // enough.
    FilePathEntry roundabout(P("dir/../link").c_str());
    ASSERT_TRUE(roundabout.GetHandler()->ResolveRealPath(roundabout, resolved));
    // The expected path comes from realpath, not from P, because the test folder may itself lie
    // behind a link. Given no buffer, realpath allocates one, which has to be freed.
    char* real = realpath(P("dir/f").c_str(), nullptr);
    EXPECT_STREQ(real, resolved.GetPath());
    free(real);
    EXPECT_TRUE(resolved.IsBound());
}

TEST_F(LocalFileSystemTests, FolderQueriesComeFromTheHost)
{
    EXPECT_EQ(P("Bundle.app"), GetVirtualFileSystem()->GetApplicationPath().c_str());
    EXPECT_EQ(P("Bundle.app"), GetVirtualFileSystem()->GetApplicationContentsPath().c_str());
    EXPECT_EQ(P("Bundle.app/Data"), Local().GetDataPath().c_str());
    EXPECT_EQ(P("Library/Caches"), Local().GetTemporaryCachePath().c_str());
    EXPECT_EQ(P("Library"), Local().GetUserAppDataPath().c_str());

    uint64_t bytes = 0;
    // The amount depends on the machine, so the test only asks that the query succeeds with
    // something above zero.
    EXPECT_TRUE(GetVirtualFileSystem()->GetAvailableDiskSpace(m_Folder.Path().c_str(), bytes));
    EXPECT_GT(bytes, 0u);
}
} // namespace
