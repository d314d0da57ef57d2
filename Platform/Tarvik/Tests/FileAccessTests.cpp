/*
 * Checks the path, file, directory and stream classes against a real temporary folder. Results are
 * compared with what the folder helper reads from disk, so a class is not merely tested against
 * itself. Small helpers convert between managed and standard strings, and RaisedBy turns an
 * expected failure into a checked class and a message. The stream test depends on its order: each
 * step relies on the position and buffer the previous one left.
 */
#include "Tarvik/Directory.h"
#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/FileStream.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Path.h"
#include "Tarvik/Task.h"

#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Tarvik::String;

String* S(const std::string& text)
{
    return String::New(text);
}

// Null gets a text of its own, so a null result cannot pass for an empty string.
std::string U(String* s)
{
    return s == nullptr ? std::string("<null>") : s->ToUtf8();
}

// Runs `body`, which must raise a script exception of class E; answers its message.
template <class E> std::string RaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const Tarvik::ThrownException& e)
    {
        // Another class of exception fails the test without ending it, and its text is printed to
        // show what was raised.
        EXPECT_NE(e.As<E>(), nullptr) << e.Get()->ToString()->ToUtf8();
        return e.Get()->GetMessage()->ToUtf8();
    }
    // Reached only when the body returned normally, since the handler above returns.
    ADD_FAILURE() << "no exception";
    return {};
}

std::vector<std::string> Texts(Tarvik::Array<String*>* array)
{
    std::vector<std::string> out;
    for (String* s : *array)
        out.push_back(U(s));
    return out;
}

TEST(PathText, JoinsAndChangesExtensionsByThePlatformRules)
{
    struct Join
    {
        const char* left;
        const char* right;
        const char* joined;
    };
    // A separator is added only where it is missing: a left part that ends in one does not get a
    // second, and an empty part adds none.
    const Join joins[] = {
        {"/data/app", "state/client.json", "/data/app/state/client.json"},
        {"/data/app/", "progress.json", "/data/app/progress.json"},
        {"/data/app", "/etc/passwd", "/etc/passwd"}, // a rooted right part replaces the left
        {"", "a.txt", "a.txt"},
        {"/data", "", "/data"},
    };
    for (const Join& j : joins)
        EXPECT_EQ(U(Tarvik::Path::Combine(S(j.left), S(j.right))), j.joined) << j.left << " + " << j.right;

    struct Change
    {
        const char* path;
        const char* extension; // null: remove
        const char* changed;
    };
    // An extension may be given with or without its dot. Null removes the old extension, while an
    // empty one leaves the bare dot, as in "level.". Only the last extension counts, so
    // "level.tar.gz" keeps its ".tar".
    const Change changes[] = {
        {"/cache/1/level.json", ".bundle", "/cache/1/level.bundle"},
        {"/cache/1/level", "bundle", "/cache/1/level.bundle"},
        {"/cache/v1.2/level", ".zip", "/cache/v1.2/level.zip"}, // a dot in a folder name is no extension
        {"/cache/level.tar.gz", nullptr, "/cache/level.tar"},
        {"level.json", "", "level."},
    };
    for (const Change& c : changes)
        EXPECT_EQ(U(Tarvik::Path::ChangeExtension(S(c.path), c.extension ? S(c.extension) : nullptr)), c.changed)
            << c.path;

    // The folder comes without a trailing separator, except for the root, which is nothing but
    // one. A bare file name gives an empty text.
    EXPECT_EQ(U(Tarvik::Path::GetDirectoryName(S("/data/app/state/x.json"))), "/data/app/state");
    EXPECT_EQ(U(Tarvik::Path::GetDirectoryName(S("/x.json"))), "/");
    EXPECT_EQ(U(Tarvik::Path::GetDirectoryName(S("x.json"))), "");
    // Only the last dot of the file name counts, and dots in folder names do not, so "/a.b/c" has
    // no extension.
    EXPECT_EQ(U(Tarvik::Path::GetFileNameWithoutExtension(S("/a.b/c.d.e"))), "c.d");
    EXPECT_EQ(U(Tarvik::Path::GetExtension(S("/a.b/c"))), "");
    RaisedBy<Tarvik::ArgumentNullException>([] { Tarvik::Path::Combine(nullptr, S("a")); });
}

TEST(FileAccess, WholeFileTextsAreUtf8WithoutByteOrderMark)
{
    TemporaryFolder folder;
    String* path = S(folder.Path("profile.json"));
    Tarvik::File::WriteAllText(path, S("{\"name\":\"Zoë\"}"));
    // Spelled out in bytes: the one accented letter takes two in UTF-8, and no mark stands in
    // front.
    EXPECT_EQ(folder.ReadFile("profile.json"), "{\"name\":\"Zo\xC3\xAB\"}");
    EXPECT_EQ(U(Tarvik::File::ReadAllText(path)), "{\"name\":\"Zoë\"}");
    Tarvik::File::WriteAllText(path, S("short"));
    EXPECT_EQ(folder.ReadFile("profile.json"), "short") << "replaced, not overwritten in part";

    // Mixes all three line endings, and each ends one line. The mark at the start is dropped, and
    // the final newline does not produce an empty fourth line.
    folder.WriteFile("bom.txt", "\xEF\xBB\xBFline one\r\nline two\rthree\n");
    EXPECT_EQ(Texts(Tarvik::File::ReadAllLines(S(folder.Path("bom.txt")))),
              (std::vector<std::string>{"line one", "line two", "three"}));

    String* log = S(folder.Path("errors.log"));
    EXPECT_FALSE(Tarvik::File::Exists(log));
    // One array appended twice: the first call creates the file, and every line gets its newline.
    // AppendAllText adds none, so "tail" ends the file.
    auto* lines = Tarvik::Array<String*>::New(1);
    (*lines)[0] = S("{\"type\":0}");
    Tarvik::File::AppendAllLines(log, lines);
    Tarvik::File::AppendAllLines(log, lines);
    Tarvik::File::AppendAllText(log, S("tail"));
    EXPECT_EQ(folder.ReadFile("errors.log"), "{\"type\":0}\n{\"type\":0}\ntail");

    std::string missing =
        RaisedBy<Tarvik::FileNotFoundException>([&] { Tarvik::File::ReadAllText(S(folder.Path("none"))); });
    // The message must name the path, so that a log tells which file was missing.
    EXPECT_NE(missing.find(folder.Path("none")), std::string::npos) << missing;
    // Writing creates the file but not the folders above it.
    RaisedBy<Tarvik::DirectoryNotFoundException>(
        [&] { Tarvik::File::WriteAllText(S(folder.Path("no/where.txt")), S("x")); });
    RaisedBy<Tarvik::ArgumentNullException>([] { Tarvik::File::ReadAllText(nullptr); });
    // A folder is not a file, so Exists answers false although the path is there.
    EXPECT_FALSE(Tarvik::File::Exists(S(folder.Path())));
}

TEST(FileAccess, DeleteAndMove)
{
    TemporaryFolder folder;
    folder.WriteFile("a.tmp", "new");
    folder.WriteFile("b.bin", "old");
    String* a = S(folder.Path("a.tmp"));
    String* b = S(folder.Path("b.bin"));

    // Without overwrite an existing target is refused, and the source must survive the failure.
    RaisedBy<Tarvik::IOException>([&] { Tarvik::File::Move(a, b); });
    EXPECT_EQ(folder.ReadFile("a.tmp"), "new");
    Tarvik::File::Delete(b);
    Tarvik::File::Move(a, b);
    EXPECT_FALSE(folder.Exists("a.tmp"));
    EXPECT_EQ(folder.ReadFile("b.bin"), "new");

    Tarvik::File::Delete(a); // already gone: no error
    // A missing file is ignored, but a missing folder on the way to it is an error.
    RaisedBy<Tarvik::DirectoryNotFoundException>([&] { Tarvik::File::Delete(S(folder.Path("gone/a.tmp"))); });
    // The file was moved away above, so there is nothing left at this path to move.
    RaisedBy<Tarvik::FileNotFoundException>([&] { Tarvik::File::Move(a, S(folder.Path("c"))); });

    // With overwrite a file is replaced in one step; a folder in the way is still refused.
    folder.WriteFile("a.tmp", "newer");
    Tarvik::File::Move(a, b, true);
    EXPECT_FALSE(folder.Exists("a.tmp"));
    EXPECT_EQ(folder.ReadFile("b.bin"), "newer");
    folder.WriteFile("a.tmp", "x");
    folder.MakeFolder("dir");
    RaisedBy<Tarvik::IOException>([&] { Tarvik::File::Move(a, S(folder.Path("dir")), true); });
    // A refused move must not lose the source.
    EXPECT_TRUE(folder.Exists("a.tmp"));
}

TEST(DirectoryAccess, CreatesWithParentsListsTheTopLevelByPatternAndDeletes)
{
    TemporaryFolder folder;
    String* chapter = S(folder.Path("content/3"));
    // Creates both levels in one call, as "content" does not exist yet either.
    Tarvik::Directory::CreateDirectory(chapter);
    Tarvik::Directory::CreateDirectory(chapter); // existing: no error
    EXPECT_TRUE(Tarvik::Directory::Exists(chapter));
    folder.WriteFile("content/3/level_1.dat", "1");
    folder.WriteFile("content/3/level_2.dat", "2");
    folder.WriteFile("content/3/level_2.dat.tmp", "t");
    folder.WriteFile("content/3/other.dat", "o");
    // A folder whose name fits the pattern, with a fitting file inside: neither may appear in the
    // lists below, which hold only files of the top level.
    folder.MakeFolder("content/3/level_sub.dat");
    folder.WriteFile("content/3/level_sub.dat/level_9.dat", "deep");

    // The pattern must cover the whole name, so "level_2.dat.tmp" stays out. The results are full
    // paths, expected in this order.
    EXPECT_EQ(Texts(Tarvik::Directory::GetFiles(chapter, S("level_*.dat"))),
              (std::vector<std::string>{folder.Path("content/3/level_1.dat"), folder.Path("content/3/level_2.dat")}));
    EXPECT_EQ(Tarvik::Directory::GetFiles(chapter, S("level_?.dat"))->Length(), 2);
    // Without a pattern every file counts: the two levels, the .tmp file and other.dat, but not
    // the subfolder.
    EXPECT_EQ(Tarvik::Directory::GetFiles(chapter)->Length(), 4);
    // A pattern is for names within the folder and may not lead out of it.
    RaisedBy<Tarvik::ArgumentException>([&] { Tarvik::Directory::GetFiles(chapter, S("../*")); });
    RaisedBy<Tarvik::DirectoryNotFoundException>([&] { Tarvik::Directory::GetFiles(S(folder.Path("nope")), S("*")); });

    folder.WriteFile("blocked", "a file");
    // The parent is a file, so no folder can be made under it.
    RaisedBy<Tarvik::IOException>([&] { Tarvik::Directory::CreateDirectory(S(folder.Path("blocked/sub"))); });

    String* content = S(folder.Path("content"));
    // Without the recursive flag a folder that still has content is refused and left alone, so the
    // next line can delete it.
    RaisedBy<Tarvik::IOException>([&] { Tarvik::Directory::Delete(content, false); });
    Tarvik::Directory::Delete(content, true);
    EXPECT_FALSE(folder.Exists("content"));
    RaisedBy<Tarvik::DirectoryNotFoundException>([&] { Tarvik::Directory::Delete(content, true); });
}

TEST(FileStreamAccess, CreateTruncatesAndBufferedAsyncWritesReachTheFile)
{
    TemporaryFolder folder;
    folder.WriteFile("pkg.tmp", "previous content that is longer");
    String* path = S(folder.Path("pkg.tmp"));
    // A buffer of just 4 bytes lets a few letters show the difference between buffered and written
    // data.
    auto* stream = Tarvik::New<Tarvik::FileStream>(path, Tarvik::FileMode::Create, Tarvik::FileAccess::Write,
                                                   Tarvik::FileShare::None, 4, true);
    EXPECT_EQ(folder.ReadFile("pkg.tmp"), "") << "truncated on open";
    auto* bytes = Tarvik::Array<uint8_t>::New(10);
    for (int32_t i = 0; i < 10; ++i)
        (*bytes)[i] = static_cast<uint8_t>('a' + i);
    Tarvik::Task* first = stream->WriteAsync(bytes, 0, 3); // fits the 4-byte buffer
    EXPECT_TRUE(first->get_IsCompletedSuccessfully());
    EXPECT_EQ(folder.ReadFile("pkg.tmp"), "") << "still in the buffer";
    stream->WriteAsync(bytes, 3, 7); // larger than the buffer: written through
    // The position counts all bytes accepted so far, 3 + 7, wherever they are.
    EXPECT_EQ(stream->get_Position(), 10);
    Tarvik::Task* flushed = stream->FlushAsync();
    EXPECT_TRUE(flushed->get_IsCompletedSuccessfully());
    // The three buffered bytes must reach the file before the seven that came after them.
    EXPECT_EQ(folder.ReadFile("pkg.tmp"), "abcdefghij");
    stream->WriteAsync(bytes, 0, 2);
    // The length includes the two bytes just added: 10 + 2 = 12.
    EXPECT_EQ(stream->get_Length(), 12);
    // The stream was opened for writing only.
    RaisedBy<Tarvik::NotSupportedException>([&] { stream->Read(bytes, 0, 1); });
    stream->Dispose();
    // Dispose writes out what the buffer still holds, here the final "ab".
    EXPECT_EQ(folder.ReadFile("pkg.tmp"), "abcdefghijab");

    // After Dispose the asynchronous forms answer a faulted task instead of raising.
    Tarvik::Task* late = stream->WriteAsync(bytes, 0, 1);
    EXPECT_TRUE(late->get_IsFaulted());
    EXPECT_NE(Tarvik::As<Tarvik::ObjectDisposedException>(late->get_Exception()), nullptr);

    auto* reader = Tarvik::New<Tarvik::FileStream>(path, Tarvik::FileMode::Open, Tarvik::FileAccess::Read,
                                                   Tarvik::FileShare::Read, 4096, false);
    auto* into = Tarvik::Array<uint8_t>::New(20);
    // Asks for 15 bytes from index 5 of the array and gets the 12 the file has. A short count is
    // no error, and 0 on the next read means the end.
    EXPECT_EQ(reader->Read(into, 5, 15), 12);
    EXPECT_EQ((*into)[5], 'a');
    EXPECT_EQ(reader->Read(into, 0, 1), 0);
    // 10 + 11 goes past the array's 20 elements. The range is checked even at the end of the file,
    // where a valid read would give 0.
    RaisedBy<Tarvik::ArgumentException>([&] { reader->Read(into, 10, 11); });
    reader->Close();

    // CreateNew insists on a new file, and this path already exists.
    RaisedBy<Tarvik::IOException>(
        [&] { Tarvik::New<Tarvik::FileStream>(path, Tarvik::FileMode::CreateNew, Tarvik::FileAccess::Write); });
    RaisedBy<Tarvik::FileNotFoundException>(
        [&] {
            Tarvik::New<Tarvik::FileStream>(S(folder.Path("missing")), Tarvik::FileMode::Open,
                                            Tarvik::FileAccess::Read);
        });
    // The file exists and could be opened; it is the buffer size of 0 that is refused.
    RaisedBy<Tarvik::ArgumentOutOfRangeException>(
        [&]
        {
            Tarvik::New<Tarvik::FileStream>(path, Tarvik::FileMode::Open, Tarvik::FileAccess::Read,
                                            Tarvik::FileShare::Read, 0, false);
        });
}
} // namespace
