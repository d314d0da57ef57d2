#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <minizip/zip.h>

#include "PlatformDependent/iPhonePlayer/ZipArchive.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
struct CraftedEntry
{
    std::string name;
    std::string bytes;
    bool link = false;
};

// Writes entries under exactly the names given, as a hostile archive would carry them.
void WriteCraftedZip(const std::string& path, const std::vector<CraftedEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zip);
    for (const CraftedEntry& entry : entries)
    {
        zip_fileinfo info = {};
        uLong madeBy = 20;
        if (entry.link)
        {
            info.external_fa = static_cast<uLong>(S_IFLNK | 0777) << 16;
            madeBy |= 3u << 8; // made on Unix: the upper attribute bits are a file mode
        }
        ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                                  Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 0));
        zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// Every path below the folder, relative, folders with a trailing '/'.
void ListTree(const std::string& root, const std::string& prefix, std::vector<std::string>& out)
{
    DIR* dir = opendir((root + "/" + prefix).c_str());
    if (dir == nullptr)
        return;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        lstat((root + "/" + relative).c_str(), &st);
        if (S_ISDIR(st.st_mode))
        {
            out.push_back(relative + "/");
            ListTree(root, relative, out);
        }
        else
            out.push_back(relative);
    }
    closedir(dir);
}

std::vector<std::string> Tree(const std::string& root)
{
    std::vector<std::string> out;
    ListTree(root, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

class ZipArchiveTest : public ::testing::Test
{
protected:
    TemporaryFolder m_Folder;
};

TEST_F(ZipArchiveTest, EntriesThatWouldLeaveTheFolderAreLeftOutWithOneLineEach)
{
    m_Folder.MakeFolder("cache");
    m_Folder.MakeFolder("cache/chapter");
    const std::string absolute = m_Folder.Path("absolute.txt");
    WriteCraftedZip(m_Folder.Path("cache/chapter/pack.zip.tmp"),
                    {{"../evil", "up"},
                     {absolute, "rooted"},
                     {"link", m_Folder.Path(), true},
                     {"sub/../../evil2", "climb"},
                     {"..\\evil3", "backslash"},
                     {"ok.txt", "fine"}});
    LogCapture log;
    UnzipToFolder(m_Folder.Path("cache/chapter/pack.zip.tmp").c_str(), m_Folder.Path("cache/chapter").c_str());

    EXPECT_EQ((std::vector<std::string>{"cache/", "cache/chapter/", "cache/chapter/ok.txt",
                                        "cache/chapter/pack.zip.tmp"}),
              Tree(m_Folder.Path()));
    EXPECT_EQ("fine", m_Folder.ReadFile("cache/chapter/ok.txt"));
    EXPECT_EQ(5, log.Count("it would leave the folder"));
}

TEST_F(ZipArchiveTest, ExistingFilesAreReplacedFoldersMadeAndLinksInTheFolderNotFollowed)
{
    m_Folder.MakeFolder("outside");
    m_Folder.MakeFolder("chapter");
    m_Folder.WriteFile("chapter/level.json", "old text that is longer");
    ASSERT_EQ(0, symlink(m_Folder.Path("outside").c_str(), m_Folder.Path("chapter/sub").c_str()));
    ASSERT_EQ(0, symlink(m_Folder.Path("outside/target").c_str(), m_Folder.Path("chapter/leaf").c_str()));
    WriteCraftedZip(m_Folder.Path("a.zip"), {{"level.json", "new"},
                                             {"deep/er/", ""},
                                             {"deep/er/data.json", "{}"},
                                             {"sub/escape", "through a link"},
                                             {"leaf", "through a link"}});
    LogCapture log;
    UnzipToFolder(m_Folder.Path("a.zip").c_str(), m_Folder.Path("chapter").c_str());

    EXPECT_EQ("new", m_Folder.ReadFile("chapter/level.json"));
    EXPECT_EQ("{}", m_Folder.ReadFile("chapter/deep/er/data.json"));
    EXPECT_TRUE(Tree(m_Folder.Path("outside")).empty());
    EXPECT_EQ(2, log.Count("not written"));
}

TEST_F(ZipArchiveTest, AnArchiveThatDoesNotOpenLeavesTheFolderAsItWas)
{
    m_Folder.WriteFile("broken.zip", "PK\x03\x04 not really");
    m_Folder.MakeFolder("chapter");
    m_Folder.WriteFile("chapter/keep.json", "kept");
    UnzipToFolder(m_Folder.Path("broken.zip").c_str(), m_Folder.Path("chapter").c_str());
    UnzipToFolder(m_Folder.Path("missing.zip").c_str(), m_Folder.Path("chapter").c_str());
    EXPECT_EQ((std::vector<std::string>{"keep.json"}), Tree(m_Folder.Path("chapter")));
}

TEST_F(ZipArchiveTest, PendingFilesArePackedUnderTheirLastComponentAndTheListEmptied)
{
    m_Folder.MakeFolder("logs");
    m_Folder.WriteFile("logs/errors.json", std::string(100000, 'e'));
    m_Folder.WriteFile("state.json", "{\"a\":1}");
    ZipAddFile(m_Folder.Path("logs/errors.json").c_str());
    ZipAddFile(m_Folder.Path("missing.json").c_str());
    ZipAddFile(m_Folder.Path("state.json").c_str());
    ZipPendingFiles(m_Folder.Path("report.zip").c_str());
    // The list was emptied: the second archive holds nothing.
    ZipPendingFiles(m_Folder.Path("empty.zip").c_str());

    UnzipToFolder(m_Folder.Path("report.zip").c_str(), m_Folder.Path("out").c_str());
    EXPECT_EQ((std::vector<std::string>{"errors.json", "state.json"}), Tree(m_Folder.Path("out")));
    EXPECT_EQ(std::string(100000, 'e'), m_Folder.ReadFile("out/errors.json"));
    UnzipToFolder(m_Folder.Path("empty.zip").c_str(), m_Folder.Path("out2").c_str());
    EXPECT_TRUE(m_Folder.Exists("empty.zip"));
    EXPECT_TRUE(Tree(m_Folder.Path("out2")).empty());
}

TEST(ZipEntryNames, OnlyRelativeNamesThatNeverClimbStayInside)
{
    const std::pair<const char*, bool> cases[] = {
        {"ok.txt", true},      {"a/b/c.json", true},    {"a/./b", true},        {"a..b", true},
        {"..", false},         {"../x", false},         {"a/../../x", false},   {"a/..", false},
        {"/etc/passwd", false}, {"\\x", false},         {"a\\..\\..\\x", false}, {"C:x", false},
        {"", false},
    };
    for (const auto& [name, inside] : cases)
        EXPECT_EQ(inside, ZipEntryNameStaysInside(name)) << name;
}
} // namespace
