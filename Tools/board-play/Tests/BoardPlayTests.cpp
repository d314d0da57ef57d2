// The board-play tool as a user runs it on a level file: a level played to its end prints its outcome and
// exits with 0, also when the file names no offer values for the turns running out or when its board never
// settles; a level the game would refuse ends with 1 before play.

#include "Tests/Support/ProgramRun.h"
#include "Tests/Support/RefusedLevelFiles.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{
// One swap makes the only line of the board; the enemy stands through it and the single turn runs out.
constexpr const char* kOneTurnLevel = R"({"map": [
  [{"type": 1, "item": {"element_type": 1, "color_id": 2}}, {"type": 1, "item": {"element_type": 1, "color_id": 1}},
   {"type": 1, "item": {"element_type": 1, "color_id": 1}}, {"type": 1, "item": {"element_type": 1, "color_id": 3}}],
  [{"type": 1, "item": {"element_type": 1, "color_id": 1}}, {"type": 1, "item": {"element_type": 1, "color_id": 3}},
   {"type": 1, "item": {"element_type": 1, "color_id": 4}}, {"type": 1, "item": {"element_type": 1, "color_id": 2}}],
  [{"type": 1, "item": {"element_type": 1, "color_id": 4}}, {"type": 1, "item": {"element_type": 1, "color_id": 2}},
   {"type": 1, "item": {"element_type": 1, "color_id": 3}}, {"type": 1, "item": {"element_type": 2, "tier": 10}}]],
  "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 4, "y": 3}}],
  "missions": [{"type": 1, "target_id": 2, "count": 1, "global": true}],
  "turns": {"Turns": 1, "Flag": false}})";

TEST(BoardPlayTest, ALevelWithoutOfferValuesPlaysItsLastTurnToALossAndExitsWithZero)
{
    TemporaryFolder folder;
    folder.WriteFile("one-turn.json", kOneTurnLevel);
    int status = -1;
    const std::string output =
        RunProgram({BuiltProgram("zorva-board-play"), folder.Path("one-turn.json"), "1"}, status);
    EXPECT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("turn 1 swap")) << output;
    EXPECT_NE(std::string::npos, output.find("\nlost: score ")) << output;
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException")) << output;
    EXPECT_EQ(std::string::npos, output.find("turn 2 swap")) << output;
}

TEST(BoardPlayTest, AFileThatIsNotALevelEndsWithOneAndItsReason)
{
    TemporaryFolder folder;
    folder.WriteFile("broken.json", "{\"map\": [");
    int status = -1;
    const std::string output = RunProgram({BuiltProgram("zorva-board-play"), folder.Path("broken.json"), "1"}, status);
    EXPECT_EQ(1, status) << output;
    EXPECT_NE(std::string::npos, output.find("zorva-board-play: " + folder.Path("broken.json") + ": ")) << output;
}
// The level files fuzzing found the board failing on (an exception at the start, a board that never settles,
// negative turns, a health print through std::terminate) are refused before play with their key named; the
// shipped first level plays.
TEST(BoardPlayTest, ALevelTheGameWouldRefuseEndsWithOneNamingItsKeyAndAPlayableOnePlays)
{
    for (const LevelFileToCheck& c : kLevelFilesToCheck)
    {
        SCOPED_TRACE(c.source);
        const std::string path = std::string(ZORVA_SOURCE_DIR) + "/" + c.source;
        int status = -1;
        const std::string output = RunProgram({BuiltProgram("zorva-board-play"), path, "1", "1"}, status);
        if (c.key == nullptr)
        {
            EXPECT_EQ(0, status) << output;
            EXPECT_NE(std::string::npos, output.find("turn 1 swap")) << output;
            continue;
        }
        EXPECT_EQ(1, status) << output;
        EXPECT_NE(std::string::npos,
                  output.find("zorva-board-play: " + path + ": the level cannot be played: " + c.key))
            << output;
        EXPECT_EQ(std::string::npos, output.find("turn 1 swap")) << output;
    }
}
// A board that never settles passes the check when its second colour has a chance too small ever to be drawn:
// every refill matches again, and the level ends lost at the bound of cascades, saying so.
TEST(BoardPlayTest, ABoardThatNeverSettlesEndsTheLevelAtTheBoundOfCascades)
{
    std::ifstream file(std::string(ZORVA_SOURCE_DIR) + "/game/Tests/Levels/one-colour.json", std::ios::binary);
    std::string level((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string last = R"("locked": false}])";
    const size_t at = level.find(last);
    ASSERT_NE(std::string::npos, at);
    level.insert(at + last.size() - 1, R"(, {"unit_id": 1, "color_id": 2, "chance": 1e-30, "locked": false})");
    TemporaryFolder folder;
    folder.WriteFile("never-settles.json", level);
    int status = -1;
    const std::string output =
        RunProgram({BuiltProgram("zorva-board-play"), folder.Path("never-settles.json"), "1"}, status);
    EXPECT_EQ(0, status) << output;
    EXPECT_NE(std::string::npos, output.find("The board has not settled after 30 cascades; the level ends")) << output;
    EXPECT_NE(std::string::npos, output.find("\nlost: score ")) << output;
}
} // namespace
