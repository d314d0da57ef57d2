// The board-play tool as a user runs it on a level file: a level played to its end prints its outcome and
// exits with 0, also when the file names no offer values for the turns running out.

#include "Tests/Support/ProgramRun.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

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
} // namespace
