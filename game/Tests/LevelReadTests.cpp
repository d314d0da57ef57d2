// Level files read by the loader: every member of what the level, feature, test and seed documents (and odd file
// texts: marks, nothing, invalid UTF-8, NUL bytes, missing files) read into is what it was before the loader
// handed the file's bytes straight to the reader, and what the source's text gives; the converters' errors.

#include "game/Tests/GameTestFixture.h"
#include "game/Tests/LevelReadDump.h"
#include "Tests/Support/TextDifference.h"

#include "Tarvik/File.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
const std::string kSource = ZORVA_SOURCE_DIR;

class LevelReadTest : public gametest::GameTest
{
protected:
    // The file of an odd text in a folder of this test's own.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = Folder() + "/" + name + ".json";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Folder()
    {
        const std::string folder = testing::TempDir() + "zorva-level-reads";
        std::filesystem::create_directories(folder);
        return folder;
    }
    static std::string Expected(const std::string& name)
    {
        std::ifstream file(kSource + "/game/Tests/LevelReads/" + name + ".txt", std::ios::binary);
        EXPECT_TRUE(file.good()) << "no dump for " << name;
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The dump's name: the document's path with "~" for "/".
    static std::string DumpName(std::string path)
    {
        for (char& c : path)
            if (c == '/')
                c = '~';
        return path;
    }
};

TEST_F(LevelReadTest, EveryDocumentReadsIntoTheSameMembersAsBeforeAndAsThroughItsText)
{
    const std::vector<std::string> documents = leveldump::LevelDocuments(kSource);
    ASSERT_GE(documents.size(), 30u) << "the content, test and seed folders hold the level documents";
    for (const std::string& document : documents)
    {
        SCOPED_TRACE(document);
        const std::string read = leveldump::ReadLevelFile(kSource + "/" + document);
        const std::string expected = Expected(DumpName(document));
        EXPECT_EQ(read.substr(0, 7) == "raised ", expected.substr(0, 7) == "raised ");
        EXPECT_TRUE(read == expected) << "first difference: " << FirstDifference(read, expected);
        const std::string throughText = leveldump::ReadLevelFile(kSource + "/" + document, true);
        EXPECT_TRUE(read == throughText) << "first difference: " << FirstDifference(read, throughText);
    }
}

TEST_F(LevelReadTest, OddFileTextsReadAndFailAsBeforeAndAsThroughTheirText)
{
    struct Case
    {
        std::string name;
        std::string path;
    };
    std::vector<Case> cases;
    for (const auto& [name, bytes] : leveldump::OddDocuments())
        cases.push_back({name, Write(name, bytes)});
    cases.push_back({"missing", Folder() + "/missing.json"});
    cases.push_back({"folder", Folder()});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string read = leveldump::ReadLevelFile(c.path);
        const std::string expected = Expected("odd~" + c.name);
        EXPECT_TRUE(read == expected) << "first difference: " << FirstDifference(read, expected);
        const std::string throughText = leveldump::ReadLevelFile(c.path, true);
        EXPECT_TRUE(read == throughText) << "first difference: " << FirstDifference(read, throughText);
    }
}

// The UTF-8 the reader is handed is what the file's string would give back: byte for byte, with each invalid
// part as U+FFFD, however the parts fall against the eight-byte steps over plain ASCII.
TEST_F(LevelReadTest, TheFilesUtf8IsWhatItsStringGivesBack)
{
    const std::string pieces[] = {"",
                                  "a",
                                  "\xEF\xBF\xBD",
                                  "\xEF\xBF",
                                  "\xC3",
                                  "\xC3\xA9",
                                  "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x80",
                                  "\xF0\x9F\x98",
                                  "\x80",
                                  "\xFF",
                                  "\xC0\xAF",
                                  "\xED\xA0\x80",
                                  "\xF4\x90\x80\x80",
                                  "\xEF\xBB\xBF",
                                  std::string(1, '\0')};
    int written = 0;
    for (const std::string& piece : pieces)
        for (int before = 0; before <= 9; before += 3)
        {
            const std::string bytes = std::string(static_cast<std::size_t>(before), 'x') + piece + "yz" + piece;
            const std::string path = Write("utf8-" + std::to_string(written++), bytes);
            Tarvik::String* file = Tarvik::String::New(path);
            EXPECT_EQ(Tarvik::File::ReadAllText(file)->ToUtf8(), Tarvik::File::ReadAllTextUtf8(file))
                << "before " << before << ", piece of " << piece.size() << " bytes";
        }
    const std::string marked = Write("marked", "\xEF\xBB\xBF\xEF\xBB\xBF{}");
    EXPECT_EQ("\xEF\xBB\xBF{}", Tarvik::File::ReadAllTextUtf8(Tarvik::String::New(marked))) << "one mark dropped";
    EXPECT_NE(std::string::npos, RaisedBy([] { Tarvik::File::ReadAllTextUtf8(nullptr); }).find("ArgumentNull"));
}

// The whole file, whatever size it says it has: one that grows past its first block and one the system gives
// as empty though it has content.
TEST_F(LevelReadTest, AWholeFileIsReadWhateverItsSizeSays)
{
    std::string large;
    for (int i = 0; large.size() < 200000; ++i)
        large += std::to_string(i) + ",";
    EXPECT_EQ(large, Tarvik::File::ReadAllBytesUtf8(Write("large", large)));
    EXPECT_EQ("", Tarvik::File::ReadAllBytesUtf8(Write("empty", "")));
    std::ifstream status("/proc/self/cmdline", std::ios::binary);
    std::stringstream expected;
    expected << status.rdbuf();
    ASSERT_FALSE(expected.str().empty());
    EXPECT_EQ(expected.str(), Tarvik::File::ReadAllBytesUtf8("/proc/self/cmdline"));
}
} // namespace
