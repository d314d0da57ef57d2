// The level printer on shipped content laid out as a player-data folder holds it: the manifest and chapter
// 0's level archive packed from the sample levels, read through the content cache's level reader.

#include "PlatformDependent/iPhonePlayer/ZipArchive.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/level-print/LevelPrinter.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>

namespace
{
class LevelPrintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string source = ZORVA_SOURCE_DIR;
        source += "/content/game";
        m_Folder.MakeFolder("Data");
        m_Folder.MakeFolder("Data/Raw");
        m_Folder.MakeFolder("Data/Raw/content");
        m_Folder.MakeFolder("Data/Raw/content/chapters");
        m_Folder.MakeFolder("Data/Raw/content/chapters/0");
        m_Folder.MakeFolder("documents");
        m_Folder.WriteFile("Data/Raw/content/manifest.json", ReadWhole(source + "/app-package/manifest.json"));
        const std::string levels = source + "/chapters/0/levels";
        DIR* dir = opendir(levels.c_str());
        ASSERT_NE(nullptr, dir);
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ZipAddFile((levels + "/" + entry->d_name).c_str());
        closedir(dir);
        ZipPendingFiles(m_Folder.Path("Data/Raw/content/chapters/0/chapter0data.zip").c_str());

        m_Documents = m_Folder.Path("documents");
        HostFolders folders;
        folders.bundle = m_Folder.Path().c_str();
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
    }
    void TearDown() override { SetHostFolders(HostFolders()); }

    static std::string ReadWhole(const std::string& path)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        std::string text;
        if (file == nullptr)
            return text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
        return text;
    }

    TemporaryFolder m_Folder;
    std::string m_Documents;
};

TEST_F(LevelPrintTest, PrintsTheFirstSampleLevelsGridStagesMissionsAndTurns)
{
    std::string error;
    Game::LevelData* level = LoadLevelFromPlayerData(m_Folder.Path(), m_Documents, 1, error);
    ASSERT_NE(nullptr, level) << error;
    const std::string text = PrintLevel(level, 1);
    for (const char* line : {
             "level 1: 9 rows x 7 columns, version 1, music \"battle1\"\n",
             "row 0: 1:1/0 1:1/0 1:1/0 1:1/0 1:1/0 1:1/0 1:1/0\n",
             "row 4: 1:1/0 1:1/0 1:1/0 1:2/0 1:1/0 1:1/0 1:1/0\n",
             "stages: 1\n  stage 0: from (0, 0) to (7, 9), 0 missions\n",
             "missions: 1\n  kind 1 id 2 amount 1 global\n",
             "turns: 20, offers [5]\nstars: 300 600 900\n",
         })
        EXPECT_NE(std::string::npos, text.find(line)) << line << "in\n" << text;
}

TEST_F(LevelPrintTest, LevelsThatAreNotShippedAreReportedNotPrinted)
{
    std::string error;
    EXPECT_EQ(nullptr, LoadLevelFromPlayerData(m_Folder.Path(), m_Documents, 9, error));
    EXPECT_EQ("ContentMissingException: No content file for level 9", error);
    EXPECT_EQ(nullptr, LoadLevelFromPlayerData(m_Folder.Path(), m_Documents, 2001, error));
    EXPECT_EQ("the shipped content has no level archive for chapter 2", error);
}
} // namespace
