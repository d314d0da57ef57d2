// Game runs that play a level to its end: the result window's buttons lead back to the map or into the level
// again, and what the level won is in the profile, the level progress and the next run's map.

#include "Tools/build-player-data/Tests/PlayerRuns.h"

namespace
{
using namespace game_ui;
using namespace PlayerRuns;

// The shot shows the colour at the canvas point.
bool Shows(const CanvasShot& shot, float x, float y, const float (&rgb)[3])
{
    return !shot.pixels.empty() && CanvasNear(shot.At(x, y), CanvasRgb(rgb));
}

// A tap: down on one frame, up on the next.
std::string Tap(int frame, float x, float y)
{
    const std::string at = CanvasTouch(x, y);
    return std::to_string(frame) + " down " + at + "\n" + std::to_string(frame + 1) + " up " + at + "\n";
}

// The swipe of a model's move on level 1's board: from the piece's centre half a cell on.
std::string Swipe(int frame, const PrintedMove& m)
{
    const float perUnit = 1334.0f / 14.5f;
    const float x = 375.0f + (float(m.column) - 3.0f) * perUnit, y = 667.0f + (float(m.row) - 5.0f) * perUnit;
    const float toX = x + float(m.dx) * perUnit / 2, toY = y + float(m.dy) * perUnit / 2;
    char line[160];
    std::snprintf(line, sizeof(line), "%d down %.0f %.0f\n%d move %.0f %.0f\n%d up %.0f %.0f\n", frame, x, y, frame + 1,
                  toX, toY, frame + 2, toX, toY);
    return line;
}

// A touch script's lines in frame order (the player reads them so).
std::string Sorted(const std::string& script)
{
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.emplace_back(std::atoi(line.c_str()), line);
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& entry : lines)
        out += entry.second + "\n";
    return out;
}

int IntAfter(const std::string& text, const std::string& key)
{
    const size_t at = text.find("\"" + key + "\"");
    if (at == std::string::npos)
        return INT_MIN;
    return std::atoi(text.c_str() + text.find_first_of("-0123456789", at + key.size() + 2));
}

// The stars lit in the level complete window.
int ResultStars(const CanvasShot& shot)
{
    int lit = 0;
    for (int i = 0; i < kStarCount; ++i)
        lit += Shows(shot, kResultPanel.x + (float(i) - float(kStarCount - 1) / 2.0f) * kStarStep,
                          kResultPanel.y + kStarY, kStarOnColour)
                   ? 1
                   : 0;
    return lit;
}
} // namespace

// A first start through the name window, the home screen's play button and the level popup's play: level 1
// under seed 7 is won by the model's first move, the level complete window shows the model's stars, and its
// next button leads back to the menu. The level progress holds level 1's stars, the profile level 2 unlocked and
// the window's coins (the queued level result's award) paid on top of the balance it reported, and the next run
// keeps them.
TEST_F(GameRunTest, AWonLevelIsRecordedAndItsCompleteWindowLeadsBackToTheMap)
{
    m_NamePlayer = false;
    const std::string level = LevelOneSampleFile();
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), level, "7"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_EQ(1u, moves.size()) << "the model wins level 1 under seed 7 in one move: " << played;
    int score = 0, stars = -1;
    ASSERT_EQ(2, std::sscanf(played.c_str() + played.find("\nwon: "), "\nwon: score %d, stars %d", &score, &stars));

    // At the level step: the name window stands from frame 16, the home screen from 24, the level popup from 32,
    // the battle's board takes input from 70; the complete window shows once the closing bonus has played.
    constexpr int kSwipe = 70, kResult = kSwipe + 300, kMap = kResult + 50;
    const std::string script =
        Tap(20, kProfilePanel.x + kProfileConfirm.x, kProfilePanel.y + kProfileConfirm.y) +
        Tap(30, kHomePlay.x, kHomePlay.y) + Tap(40, kNextX, kResultButtonY) + Swipe(kSwipe, moves[0]) +
        std::to_string(kResult) + " screenshot result.png\n" + Tap(kResult + 2, kResultPanel.x + kNextX,
                                                                  kResultPanel.y + kResultButtonY) +
        std::to_string(kMap) + " screenshot map.png\n";
    m_Folder.WriteFile("won.txt", Sorted(script));
    const std::string output = PlayGame({"-input", m_Folder.Path("won.txt"), "-timestep", kLevelStep, "-seed", "7"},
                                        status, std::to_string(kMap + 5).c_str(), false);
    ASSERT_EQ(0, status) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_TRUE(InOrder(output, {"GameFlow.StateChanged: Menu", "GameFlow.StateChanged: Battle", "Swap played",
                                 "GameFlow.StateChanged: Menu"}))
        << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    const CanvasShot result(m_Folder.Path("result.png"));
    ASSERT_TRUE(Shows(result, kResultPanel.x - kResultPanel.width / 2 + 10, kResultPanel.y, kResultPanelColour))
        << "the level complete window";
    EXPECT_EQ(stars, ResultStars(result)) << "the model's stars";
    // Back in the menu, level 2's comic page plays: it is reached.
    const CanvasShot map(m_Folder.Path("map.png"));
    EXPECT_FALSE(Shows(map, kResultPanel.x - kResultPanel.width / 2 + 10, kResultPanel.y, kResultPanelColour))
        << "the complete window is gone";

    // Level 1's record, and the profile's unlock and coins.
    const std::string progress = m_Folder.ReadFile("Documents/progressData.json");
    const size_t first = progress.find("\"Level\": 1,") != std::string::npos ? progress.find("\"Level\": 1,")
                                                                               : progress.find("\"Level\":1,");
    ASSERT_NE(std::string::npos, first) << progress;
    EXPECT_EQ(stars, IntAfter(progress.substr(first), "Stars")) << progress;
    const std::string profile = m_Folder.ReadFile("Documents/profile.json");
    EXPECT_EQ(2, IntAfter(profile, "LastLevelUnlocked")) << profile;
    // The window reported its result with the coins it showed and the balance before they were paid.
    const std::string queue = m_Folder.ReadFile("Documents/state/backend.json");
    const size_t reported = queue.find("\"level_result\"");
    ASSERT_NE(std::string::npos, reported) << queue;
    const size_t awardAt = queue.find("\"level_coins\"", reported);
    ASSERT_NE(std::string::npos, awardAt) << queue;
    // The common parameters come first: the balance is the last "coins" before the award.
    const int award = IntAfter(queue.substr(awardAt), "level_coins");
    const int balance = IntAfter(queue.substr(queue.rfind("\"coins\"", awardAt)), "coins");
    EXPECT_GE(award, 40) << "level 1's coin reward at least: " << queue;
    EXPECT_EQ(balance + award, IntAfter(profile, "Coins")) << queue;

    // The next run holds the win: the menu starts with level 2 unlocked.
    const std::string again = RunGame({"-timestep", kLevelStep}, status, "30");
    ASSERT_EQ(0, status) << again.substr(again.size() > 4000 ? again.size() - 4000 : 0);
    EXPECT_EQ(2, IntAfter(m_Folder.ReadFile("Documents/profile.json"), "LastLevelUnlocked"));
    EXPECT_EQ(stars, IntAfter(m_Folder.ReadFile("Documents/progressData.json").substr(first), "Stars"));
}
