/*
 * Exercises mem:/ paths mostly through the public file classes, and calls the memory file system
 * itself for Copy and Move. The tests fix how paths are matched and listed, who may open a file at
 * the same time, how copies stay independent, and what deleting or moving a folder touches.
 * Several place a file such as data.bin beside a folder data, because '.' sorts before '/' and the
 * file's name therefore falls between the folder and its contents.
 */
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <string>
#include <vector>

namespace
{
// The memory file system is acquired after the base set-up and released before the base tear-down,
// once for each test. The helpers go through FileAccessor, so the tests also cover opening and
// closing.
class MemoryFileSystemTests : public VirtualFileSystemFixture
{
protected:
    void SetUp() override
    {
        VirtualFileSystemFixture::SetUp();
        m_Memory = GetVirtualFileSystem()->AcquireMemoryFileSystem();
    }
    void TearDown() override
    {
        GetVirtualFileSystem()->ReleaseMemoryFileSystem();
        VirtualFileSystemFixture::TearDown();
    }

    static bool Write(const char* path, const std::string& bytes)
    {
        FileAccessor file;
        uint64_t written = 0;
        // Success needs all four steps: a short write or a failing Close makes the result false
        // too.
        return file.Open(path, kFileOpenWrite) && file.Write(bytes.size(), bytes.data(), written) &&
               written == bytes.size() && file.Close();
    }
    static std::string Read(const char* path)
    {
        FileAccessor file;
        if (!file.Open(path, kFileOpenRead))
            return "<cannot open>";
        // A failed open returns a marker text, so a comparison can tell it from an empty file.
        std::string bytes(file.Size(), 0);
        uint64_t read = 0;
        if (!bytes.empty())
            file.Read(bytes.size(), &bytes[0], read);
        return bytes.substr(0, read);
    }
    std::vector<std::string> List(const char* path, bool recursive, uint32_t flags = 0)
    {
        FileEnumerationList records;
        // A failed enumeration fails the test but does not stop it. The paths keep the order of
        // the records, so expected lists check the order as well.
        EXPECT_TRUE(GetVirtualFileSystem()->Enumerate(path, records, recursive, flags));
        std::vector<std::string> paths;
        for (size_t i = 0; i < records.size(); ++i)
            paths.push_back(records[i].path);
        return paths;
    }

    MemoryFileSystem* m_Memory = nullptr;
};

typedef std::vector<std::string> Paths;

TEST_F(MemoryFileSystemTests, PathsIgnoreLetterCaseAndListingsShowTheGivenPath)
{
    ASSERT_TRUE(Write("mem:/A/B.bin", "bytes"));
    // Both reads must reach the file written as A/B.bin, in spite of the other letter case and the
    // doubled slash.
    EXPECT_EQ("bytes", Read("mem:/a/b.bin"));
    EXPECT_EQ("bytes", Read("mem://a/B.BIN"));
    // Folders exist only through keys: a/ has no node of its own.
    EXPECT_EQ(Paths{"mem:/A/B.bin"}, List("mem:/", true));
    EXPECT_FALSE(FilePathEntry("mem:/a").Exists());
}

TEST_F(MemoryFileSystemTests, WritersExcludeEveryoneElse)
{
    ASSERT_TRUE(Write("mem:/f", "abc"));
    FileAccessor writer, secondWriter, reader, firstReader, secondReader;
    // The append open holds the file until Close. Meanwhile another writer and even a plain reader
    // are refused.
    ASSERT_TRUE(writer.Open("mem:/f", kFileOpenAppend));
    EXPECT_TRUE(FilePathEntry("mem:/f").IsLocked());
    EXPECT_FALSE(secondWriter.Open("mem:/f", kFileOpenReadWrite));
    EXPECT_FALSE(reader.Open("mem:/f", kFileOpenRead));
    uint64_t written = 0;
    EXPECT_TRUE(writer.Write(1, "d", written));
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(FilePathEntry("mem:/f").IsLocked());

    // Readers do not exclude each other, so the second open succeeds while the first is still
    // active.
    EXPECT_TRUE(firstReader.Open("mem:/f", kFileOpenRead));
    EXPECT_TRUE(secondReader.Open("mem:/f", kFileOpenRead));
    char bytes[8] = {};
    uint64_t read = 0;
    // The file holds 4 bytes, so asking for 8 gives a short but successful read. The zeroed array
    // ends the text for the comparison.
    EXPECT_TRUE(secondReader.Read(8, bytes, read));
    EXPECT_STREQ("abcd", bytes);
    // At the end: true with nothing read; seeking past the end fails.
    EXPECT_TRUE(secondReader.Read(8, bytes, read));
    EXPECT_EQ(0u, read);
    // Position 5 is past the 4-byte file. From the end the offset counts backwards, so 1 leads to
    // position 3.
    EXPECT_FALSE(secondReader.Seek(5, kFileSeekBegin));
    EXPECT_TRUE(secondReader.Seek(1, kFileSeekEnd));
    EXPECT_EQ(3, secondReader.Position());
    // A reader cannot write.
    EXPECT_FALSE(firstReader.Write(1, "x", written));
}

TEST_F(MemoryFileSystemTests, CopiesShareBytesUntilEitherSideIsWritten)
{
    ASSERT_TRUE(Write("mem:/src", "original"));
    FilePathEntry source("mem:/src"), destination("mem:/dst");
    ASSERT_TRUE(m_Memory->Copy(source, destination));
    EXPECT_EQ("original", Read("mem:/dst"));

    // The new text is one byte shorter than the old, so an exact match also shows that nothing of
    // the old contents is left at the end.
    ASSERT_TRUE(Write("mem:/dst", "changed"));
    EXPECT_EQ("changed", Read("mem:/dst"));
    EXPECT_EQ("original", Read("mem:/src"));

    // The destination already exists here, and copying replaces it. This time the source is
    // written, to check the other direction.
    ASSERT_TRUE(m_Memory->Copy(source, destination));
    ASSERT_TRUE(Write("mem:/src", "source written"));
    EXPECT_EQ("original", Read("mem:/dst"));
    // Both sides close again after their write: neither stays locked.
    EXPECT_FALSE(FilePathEntry("mem:/src").IsLocked());
    EXPECT_FALSE(FilePathEntry("mem:/dst").IsLocked());
}

TEST_F(MemoryFileSystemTests, DeletingFoldersPassesOverNamesThatOnlyShareTheirStart)
{
    FilePathEntry folder("mem:/data");
    ASSERT_TRUE(folder.CreateAsDirectory());
    ASSERT_TRUE(Write("mem:/data.bin", "beside"));
    // data.bin starts with the folder's name but is not inside it, so a non-recursive delete must
    // still find the folder empty.
    EXPECT_TRUE(folder.Delete(false));
    EXPECT_FALSE(folder.Exists());
    EXPECT_TRUE(FilePathEntry("mem:/data.bin").Exists());

    ASSERT_TRUE(folder.CreateAsDirectory());
    ASSERT_TRUE(Write("mem:/data/x", "inside"));
    // A file below the folder blocks the non-recursive delete and has to survive the attempt.
    EXPECT_FALSE(folder.Delete(false));
    EXPECT_TRUE(FilePathEntry("mem:/data/x").Exists());
    EXPECT_TRUE(folder.Delete(true));
    EXPECT_FALSE(FilePathEntry("mem:/data/x").Exists());
    EXPECT_TRUE(FilePathEntry("mem:/data.bin").Exists());
    // The root cannot be deleted, even recursively.
    EXPECT_FALSE(FilePathEntry("mem:/").Delete(true));
}

TEST_F(MemoryFileSystemTests, ListingAFolderBesideAFileThatSharesItsStart)
{
    ASSERT_TRUE(FilePathEntry("mem:/data").CreateAsDirectory());
    ASSERT_TRUE(Write("mem:/data.bin", "1"));
    ASSERT_TRUE(Write("mem:/data/x", "2"));
    ASSERT_TRUE(Write("mem:/data/sub/y.tmp", "3"));
    ASSERT_TRUE(Write("mem:/data/CVS", "4"));

    // Without recursion the file in sub stays out, while data.bin must not be mistaken for a child
    // of data.
    EXPECT_EQ((Paths{"mem:/data/CVS", "mem:/data/x"}), List("mem:/data", false, kEnumerateSkipDirectories));
    // The clutter flag drops CVS but keeps y.tmp; the temporary-file flag in the next listing does
    // the opposite. The listed folder does not appear in its own listing.
    EXPECT_EQ((Paths{"mem:/data/sub/y.tmp", "mem:/data/x"}), List("mem:/data", true, kEnumerateSkipClutter));
    EXPECT_EQ((Paths{"mem:/data/CVS", "mem:/data/x"}),
              List("mem:/data", true, kEnumerateSkipTemporaryFiles | kEnumerateSkipDirectories));
    EXPECT_EQ((Paths{"mem:/data", "mem:/data.bin"}), List("mem:/", false));

    FileEnumerationList records;
    // Enumerates directly because List expects success, and a missing folder has to report
    // failure.
    EXPECT_FALSE(GetVirtualFileSystem()->Enumerate("mem:/nothing", records, false, 0));
}

TEST_F(MemoryFileSystemTests, MovingAFolderMovesEverythingBelowIt)
{
    ASSERT_TRUE(Write("mem:/Old/a", "A"));
    ASSERT_TRUE(Write("mem:/Old/sub/b", "B"));
    // Creating the folder after its files must succeed, since a path below it does not make the
    // folder itself exist.
    ASSERT_TRUE(FilePathEntry("mem:/Old").CreateAsDirectory());
    ASSERT_TRUE(FilePathEntry("mem:/taken").CreateAsDirectory());

    FilePathEntry source("mem:/Old"), onto("mem:/taken"), destination("mem:/New");
    // A move onto an existing folder is refused rather than merged, and the source stays usable
    // for the next move.
    EXPECT_FALSE(m_Memory->Move(source, onto));
    ASSERT_TRUE(m_Memory->Move(source, destination));
    EXPECT_EQ("A", Read("mem:/new/a"));
    EXPECT_EQ("B", Read("mem:/new/sub/b"));
    EXPECT_FALSE(FilePathEntry("mem:/old/a").Exists());
    EXPECT_FALSE(FilePathEntry("mem:/old").Exists());
    // Moved entries take the destination's spelling, New, with the rest of their path unchanged,
    // and no entry under Old is left.
    EXPECT_EQ((Paths{"mem:/New", "mem:/New/a", "mem:/New/sub/b", "mem:/taken"}), List("mem:/", true));

    // A file open for writing below the folder stops the move before anything changes.
    FileAccessor writer;
    ASSERT_TRUE(writer.Open("mem:/new/a", kFileOpenAppend));
    FilePathEntry again("mem:/elsewhere");
    // One writer on a is enough to refuse the whole move, so b, which nobody has open, must also
    // still be at its old path.
    EXPECT_FALSE(m_Memory->Move(destination, again));
    EXPECT_TRUE(FilePathEntry("mem:/new/sub/b").Exists());
}

TEST_F(MemoryFileSystemTests, AttributesAndCreation)
{
    FilePathEntry file("mem:/f");
    // Attributes cannot be set before the file exists.
    EXPECT_FALSE(file.SetAttributes(4, 4));
    EXPECT_TRUE(file.CreateAsFile());
    EXPECT_FALSE(file.CreateAsFile());
    // The mark appears when the second argument is 4 and goes when it is 0. The first argument
    // cannot be the new value, since it is 4 in the call that removes the mark.
    EXPECT_TRUE(file.SetAttributes(6, 4));
    EXPECT_TRUE(file.GetHandler()->HasMarkAttribute(file));
    EXPECT_TRUE(file.SetAttributes(4, 0));
    EXPECT_FALSE(file.GetHandler()->HasMarkAttribute(file));
    // A file's path cannot become a folder. The status is read straight after the failed call,
    // before another operation on the entry.
    EXPECT_FALSE(file.CreateAsDirectory());
    EXPECT_EQ(kFileSystemErrorAlreadyExists, file.GetStatus());
    // An explicit exclusive lock is refused although nobody has the file open. In these tests a
    // file is locked by opening it for writing.
    EXPECT_FALSE(file.Lock(kFileLockExclusive));
}
} // namespace
