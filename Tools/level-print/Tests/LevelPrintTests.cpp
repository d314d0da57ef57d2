// The level printer on the player-data folder that zorva-build-player-data writes from the sample content,
// as `./zorva run` builds it: the shipped manifest and chapter 0's level archive at its package address,
// read through the content cache's level reader, in process and through the tool itself.

#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/ProgramRun.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/level-print/LevelPrinter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Shares one built player-data folder among the tests, while each test gets its own scratch
// documents folder, so that no test finds a package another one installed.
class LevelPrintTest : public testing::Test
{
protected:
    // The data builder runs once for the whole program.
    static void SetUpTestSuite()
    {
        s_Data = std::make_unique<TemporaryFolder>();
        // Starts as a failure, so s_Built turns true only when the builder reports 0.
        int status = -1;
        s_BuildOutput = RunProgram({BuiltProgram("zorva-build-player-data"), std::string(ZORVA_SOURCE_DIR "/content"),
                                    s_Data->Path("PlayerData")},
                                   status);
        s_Built = status == 0;
    }
    static void TearDownTestSuite() { s_Data.reset(); }

    void SetUp() override
    {
        // A failed build stops each test here and shows the builder's own output as the reason.
        ASSERT_TRUE(s_Built) << s_BuildOutput;
        m_Documents = m_Scratch.Path();
        HostFolders folders;
        // HostFolders takes plain character pointers; the strings behind them are a static and a
        // member, so they outlive this function and last for the test.
        folders.bundle = PlayerData().c_str();
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
    }
    void TearDown() override { SetHostFolders(HostFolders()); }

    static const std::string& PlayerData()
    {
        // Worked out on the first call, which must come after SetUpTestSuite has made s_Data.
        static const std::string path = s_Data->Path("PlayerData");
        return path;
    }
    static std::vector<std::string> LevelOneLines()
    {
        // Fragments of the printout rather than the whole: each is searched for on its own, so the
        // rows left out here are not checked. Row 4 is listed because its middle cell holds
        // element 2 instead of 1.
        return {
            "level 1: 9 rows x 7 columns, version 1, music \"battle1\"\n",
            "row 0: 1:1/0 1:1/0 1:1/0 1:1/0 1:1/0 1:1/0 1:1/0\n",
            "row 4: 1:1/0 1:1/0 1:1/0 1:2/0 1:1/0 1:1/0 1:1/0\n",
            "stages: 1\n  stage 0: from (0, 0) to (7, 9), 0 missions\n",
            "missions: 1\n  kind 1 id 2 amount 1 global\n",
            "turns: 20, offers [5]\nstars: 30 45 60\n",
        };
    }

    static std::unique_ptr<TemporaryFolder> s_Data;
    static std::string s_BuildOutput;
    static bool s_Built;
    TemporaryFolder m_Scratch;
    std::string m_Documents;
};

std::unique_ptr<TemporaryFolder> LevelPrintTest::s_Data;
std::string LevelPrintTest::s_BuildOutput;
bool LevelPrintTest::s_Built = false;

TEST_F(LevelPrintTest, PrintsTheFirstSampleLevelsGridStagesMissionsAndTurns)
{
    std::string error;
    Game::LevelData* level = LoadLevelFromPlayerData(PlayerData(), 1, error);
    ASSERT_NE(nullptr, level) << error;
    const std::string text = PrintLevel(level, 1);
    for (const std::string& line : LevelOneLines())
        EXPECT_NE(std::string::npos, text.find(line)) << line << "in\n" << text;
}

TEST_F(LevelPrintTest, TheToolPrintsLevelOneOfTheBuiltPlayerData)
{
    int status = -1;
    const std::string output = RunProgram({BuiltProgram("zorva-level-print"), PlayerData(), "1"}, status);
    EXPECT_EQ(0, status) << output;
    for (const std::string& line : LevelOneLines())
        EXPECT_NE(std::string::npos, output.find(line)) << line << "in\n" << output;
    // The scratch folder has no manifest, so the tool must print a message and end with 1; a wrong
    // command line would give 2.
    EXPECT_NE(0, RunProgram({BuiltProgram("zorva-level-print"), m_Scratch.Path(), "1"}, status).size());
    EXPECT_EQ(1, status) << "a folder without player data";
}

TEST_F(LevelPrintTest, LevelsThatAreNotShippedAreReportedNotPrinted)
{
    std::string error;
    // Chapter 0 is shipped, so its archive is installed and the failure comes from the cache's
    // reader as an exception. Level 2001 below stops earlier, at the manifest, which has no
    // chapter 2.
    EXPECT_EQ(nullptr, LoadLevelFromPlayerData(PlayerData(), 9, error));
    EXPECT_EQ("ContentMissingException: No content file for level 9", error);
    EXPECT_EQ(nullptr, LoadLevelFromPlayerData(PlayerData(), 2001, error));
    EXPECT_EQ("the shipped content has no level archive for chapter 2", error);
}
} // namespace
