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

// The shot shows the panel's colour inside its left edge.
bool ShowsPanel(const std::string& png, const Box& panel, const float (&rgb)[3])
{
    return Shows(CanvasShot(png), panel.x - panel.width / 2 + 20, panel.y, rgb);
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
    return SwipeLines(frame, m.column, m.row, m.dx, m.dy);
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

// Two taps held still on the comic page that plays over the map: the first shows its panels at once, the second
// closes it.
std::string ComicTaps(int frame)
{
    return Tap(frame, 0, 0) + Tap(frame + 8, 0, 0);
}

// The chapter map after level 1 was won with `stars` stars: its button open with that many of its stars lit, level
// 2's button the current one.
::testing::AssertionResult ShowsLevelOneWon(const CanvasShot& shot, int stars)
{
    namespace map = game_map;
    const auto face = [&](int level)
    { return shot.At(map::kLevelPositions[level - 1][0] - 40, map::kLevelPositions[level - 1][1] + 20); };
    if (!Shows(shot, -480, 0, map::kBackgroundColour))
        return ::testing::AssertionFailure() << "no map";
    if (!CanvasNear(face(1), CanvasRgb(map::kOpenColour)) || !CanvasNear(face(2), CanvasRgb(map::kCurrentColour)))
        return ::testing::AssertionFailure() << "level 1 not open or level 2 not current";
    // Each star read beside its middle, where a star just gained keeps its sparkle.
    int lit = 0;
    for (float x : map::kStarXs)
        lit += Shows(shot, map::kLevelPositions[0][0] + x + 12, map::kLevelPositions[0][1] + map::kStarY,
                     map::kStarColour)
                   ? 1
                   : 0;
    if (lit != stars)
        return ::testing::AssertionFailure() << lit << " stars lit on level 1's button, not " << stars;
    return ::testing::AssertionSuccess();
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

// Level 1 under seed 1 from a first start, played at the level step through to its win by the model's seven moves,
// for the checks of the board after each move and of what the win leaves. The name window stands from frame 16,
// the home screen from 24, the level popup from 32, the battle's board takes input from 70. A move's matches,
// falls and the unit's turn take up to 62 frames: "board<k>.png" is the board just before move k + 1. The
// complete window ("result.png") stands 120 frames after the winning move; "map.png" shows the menu after its
// next button, with level 2's comic page playing over the map (from 6 frames after the button).
struct LevelOneWonRun
{
    static constexpr int kFirst = 70, kGap = 70, kResult = kFirst + 6 * kGap + 160, kMap = kResult + 14;
    static constexpr int kFrames = kMap + 5;
    // The board-play tool's moves, score and stars for seed 1.
    static ::testing::AssertionResult Play(std::vector<PrintedMove>& moves, int& score, int& stars)
    {
        int status = -1;
        const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "1"}, status);
        moves = ReadMoves(played);
        const size_t won = played.find("\nwon: ");
        if (status != 0 || moves.size() != 7 || won == std::string::npos ||
            std::sscanf(played.c_str() + won, "\nwon: score %d, stars %d", &score, &stars) != 2)
            return ::testing::AssertionFailure() << "the model wins level 1 under seed 1 in seven moves: " << played;
        return ::testing::AssertionSuccess();
    }
    static std::string Script(const std::vector<PrintedMove>& moves)
    {
        std::string script = Tap(20, kProfilePanel.x + kProfileConfirm.x, kProfilePanel.y + kProfileConfirm.y) +
                             Tap(30, kHomePlay.x, kHomePlay.y) + Tap(40, kNextX, kResultButtonY) +
                             std::to_string(kFirst - 1) + " screenshot board0.png\n";
        for (int k = 0; k < 7; ++k)
        {
            script += Swipe(kFirst + k * kGap, moves[size_t(k)]);
            if (k < 6)
                script += std::to_string(kFirst + k * kGap + kGap - 4) + " screenshot board" + std::to_string(k + 1) +
                          ".png\n";
        }
        script += std::to_string(kResult) + " screenshot result.png\n" +
                  Tap(kResult + 2, kResultPanel.x + kNextX, kResultPanel.y + kResultButtonY) + std::to_string(kMap) +
                  " screenshot map.png\n";
        return Sorted(script);
    }
    static std::vector<std::string> Options(const TemporaryFolder& folder)
    {
        return {"-input", folder.Path("won.txt"), "-timestep", kLevelStep, "-seed", "1"};
    }
};
} // namespace

class LevelOneWonRunTest : public GameRunTest
{
protected:
    void SetUp() override
    {
        GameRunTest::SetUp();
        m_NamePlayer = false;
    }
    // The next run on the won run's folders: level 2's comic page plays over the map, and tapped away shows the map.
    std::string PlayAgain(int& status)
    {
        m_Folder.WriteFile("again.txt", ComicTaps(22) + "36 screenshot again.png\n");
        return RunGame({"-input", m_Folder.Path("again.txt"), "-timestep", kLevelStep}, status, "38", false);
    }
};

// A first start through the name window, the home screen's play button and the level popup's play: level 1
// under seed 1 is won by the model's moves, the level complete window shows the model's stars, and its next
// button leads back to the menu. The level progress holds level 1's stars, the profile level 2 unlocked and the
// window's coins (the queued level result's award) paid on top of the balance it reported, and the next run
// keeps them and shows them on the map.
TEST_F(LevelOneWonRunTest, AWonLevelIsRecordedAndItsCompleteWindowLeadsBackToTheMap)
{
    std::vector<PrintedMove> moves;
    int score = 0, stars = -1, status = -1;
    ASSERT_TRUE(LevelOneWonRun::Play(moves, score, stars));
    m_Folder.WriteFile("won.txt", LevelOneWonRun::Script(moves));
    const std::string output = PlayGameShared(LevelOneWonRun::Options(m_Folder), status,
                                              std::to_string(LevelOneWonRun::kFrames).c_str());
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_TRUE(InOrder(output, {"GameFlow.StateChanged: Menu", "GameFlow.StateChanged: Battle", "Swap played",
                                 "GameFlow.StateChanged: Menu"}))
        << FailureOutput(output);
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

    // The next run holds the win: level 2's comic page plays over the map, and tapped away shows the map with
    // level 1's stars and level 2 current.
    const std::string again = PlayAgain(status);
    ASSERT_EQ(0, status) << FailureOutput(again);
    EXPECT_TRUE(ShowsLevelOneWon(CanvasShot(m_Folder.Path("again.png")), stars));
    EXPECT_EQ(2, IntAfter(m_Folder.ReadFile("Documents/profile.json"), "LastLevelUnlocked"));
    EXPECT_EQ(stars, IntAfter(m_Folder.ReadFile("Documents/progressData.json").substr(first), "Stars"));
}

// Level 1 with one move, lost by the model's move under seed 1. In the battle the back key opens the pause window
// and closes it again; then the move, the continue offer declined, the failed window: its retry plays level 1
// again on the same board (the battle scene loaded anew, the lesson's message tapped away), lost again, and the
// failed window's claim leads back to the menu. The level keeps no stars and the unlock stays. From the menu the
// level once more: the HUD's pause button opens the pause window, whose exit leads back to the menu.
TEST_F(GameRunTest, ALostLevelsFailedWindowRetriesOrLeavesAndThePauseWindowOpensByKeyOrButtonAndExits)
{
    m_Content = ContentWithOwnFile(m_Folder, "game/chapters/0/levels/level000001_1.json");
    const std::string levelFile = m_Content + "/game/chapters/0/levels/level000001_1.json";
    std::string level = m_Folder.ReadFile("content/game/chapters/0/levels/level000001_1.json");
    const size_t turns = level.find("\"Turns\": ");
    ASSERT_NE(std::string::npos, turns) << level;
    level.replace(turns, level.find(',', turns) - turns, "\"Turns\": 1");
    m_Folder.WriteFile("content/game/chapters/0/levels/level000001_1.json", level);
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), levelFile, "1"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_EQ(1u, moves.size()) << played;
    ASSERT_NE(std::string::npos, played.find("\nlost: ")) << "the model's one move loses: " << played;

    // The home screen's play button, the level popup's play, the battle's board from frame 70; the continue offer
    // stands 39 frames after a losing move, the failed window 3 after the offer is declined.
    const auto shot = [](int frame, const char* name) { return std::to_string(frame) + " screenshot " + name + "\n"; };
    const auto key = [](int frame) { return std::to_string(frame) + " key 27 down\n" + std::to_string(frame + 1) + " key 27 up\n"; };
    const Box& offer = kOfferPanel;
    const float declineY = kOfferPanel.y + kOfferDeclineButton.y;
    constexpr int kSecond = 170, kAgain = 260, kPause = 330, kEnd = 350;
    const std::string script =
        Tap(30, kHomePlay.x, kHomePlay.y) + Tap(40, kNextX, kResultButtonY) + key(70) + shot(74, "escape.png") +
        key(75) + shot(82, "resumed.png") + Swipe(83, moves[0]) + shot(122, "offer.png") +
        Tap(123, offer.x, declineY) + shot(127, "failed.png") + Tap(128, kRewardPanel.x + kRetryX, kResultButtonY) +
        shot(kSecond - 5, "again.png") + Tap(kSecond - 4, kTutorialContinue.x, kTutorialContinue.y) +
        Swipe(kSecond, moves[0]) + Tap(kSecond + 40, offer.x, declineY) + shot(kSecond + 44, "failed2.png") +
        Tap(kSecond + 45, kRewardPanel.x + kNextX, kResultButtonY) + shot(kAgain - 10, "menu.png") +
        Tap(kAgain, kHomePlay.x, kHomePlay.y) + Tap(kAgain + 10, kNextX, kResultButtonY) +
        Tap(kPause, kPauseButton.x, kPauseButton.y) + shot(kPause + 6, "pause.png") +
        Tap(kPause + 7, kPausePanel.x, kPausePanel.y + kPauseButtonYs[2]) + shot(kEnd - 2, "left.png");
    m_Folder.WriteFile("lost.txt", Sorted(script));
    BuildGameData();
    NamePlayer("Documents");
    const int unlocked = IntAfter(m_Folder.ReadFile("Documents/profile.json"), "LastLevelUnlocked");
    const std::string output = RunGame({"-input", m_Folder.Path("lost.txt"), "-timestep", kLevelStep, "-seed", "1"},
                                       status, std::to_string(kEnd).c_str(), false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);
    const size_t battle = output.find("GameFlow.StateChanged: Battle");
    const size_t menu = output.find("GameFlow.StateChanged: Menu", battle);
    ASSERT_NE(std::string::npos, menu) << FailureOutput(output);
    // Both losses are played in the one battle; the retry shows the level's board anew, as it first stood.
    const std::string first = output.substr(0, battle), inBattle = output.substr(battle, menu - battle);
    EXPECT_TRUE(InOrder(inBattle, {"Swap played", "Board:\n", "Swap played"})) << inBattle.substr(0, 20000);
    const size_t board = first.rfind("Board:\n"), again = inBattle.find("Board:\n");
    ASSERT_NE(std::string::npos, board);
    ASSERT_NE(std::string::npos, again);
    std::istringstream before(first.substr(board + 7)), retried(inBattle.substr(again + 7));
    EXPECT_EQ(ReadBoardLines(before, 9), ReadBoardLines(retried, 9));
    EXPECT_TRUE(InOrder(output.substr(menu), {"GameFlow.StateChanged: Battle", "GameFlow.StateChanged: Menu"}))
        << output.substr(menu, 20000);

    const auto panel = [&](const char* png, const Box& box, const float (&rgb)[3])
    { return ShowsPanel(m_Folder.Path(png), box, rgb); };
    EXPECT_TRUE(panel("escape.png", kPausePanel, kPausePanelColour)) << "the back key opens the pause window";
    EXPECT_FALSE(panel("resumed.png", kPausePanel, kPausePanelColour)) << "and closes it";
    EXPECT_TRUE(panel("offer.png", kOfferPanel, kOfferPanelColour)) << "out of moves: the continue offer";
    for (const char* failed : {"failed.png", "failed2.png"})
        EXPECT_TRUE(panel(failed, kRewardPanel, kRewardPanelColour)) << failed << ": the failed window";
    EXPECT_TRUE(Shows(CanvasShot(m_Folder.Path("again.png")), kHudTopBar.x + 180, kHudTopBar.y + 80, kHudBarColour))
        << "the battle's HUD again";
    EXPECT_FALSE(panel("again.png", kRewardPanel, kRewardPanelColour));
    EXPECT_TRUE(Shows(CanvasShot(m_Folder.Path("menu.png")), -480, 0, game_map::kBackgroundColour)) << "the map";
    EXPECT_TRUE(panel("pause.png", kPausePanel, kPausePanelColour)) << "the pause button opens the pause window";
    EXPECT_TRUE(Shows(CanvasShot(m_Folder.Path("left.png")), -480, 0, game_map::kBackgroundColour))
        << "its exit leads back to the map";

    // No stars for level 1, the unlock as it was.
    const std::string progress = m_Folder.ReadFile("Documents/progressData.json");
    const size_t record = progress.find("\"Level\": 1,");
    if (record != std::string::npos)
    {
        EXPECT_EQ(0, IntAfter(progress.substr(record), "Stars")) << progress;
    }
    EXPECT_EQ(unlocked, IntAfter(m_Folder.ReadFile("Documents/profile.json"), "LastLevelUnlocked"));
}

// Level 1 under seed 1 played through to its win by the model's seven moves, each a swipe from the piece's centre
// half a cell on: before the first the battle's board shows the pieces the model set up, and after each of the
// next six, settled, the pieces the model holds after that move; the seventh wins, the level complete window
// shows the model's stars, its next button leads to the map, which (level 2's comic page tapped away in the next
// run) shows level 1's stars and level 2 current; the level progress holds the model's stars and score, the
// profile level 2 unlocked. The run takes a fixed frame step, so the cascades' waits and the closing bonus end on
// the same frames on a busy machine as on an idle one.
TEST_F(LevelOneWonRunTest, LevelOnePlayedWithTheModelsMovesIsDrawnAsTheModelHoldsItAfterEveryMove)
{
    const std::string level = LevelOneSampleFile();
    std::vector<PrintedMove> moves;
    int score = 0, stars = -1, status = -1;
    ASSERT_TRUE(LevelOneWonRun::Play(moves, score, stars));
    // The board after each move but the last, as the tool prints it when it stops there.
    std::vector<PrintedBoard> boards;
    for (int turns = 1; turns < 7; ++turns)
    {
        const std::string trace = RunProgram({BuiltProgram("zorva-board-play"), level, "1", std::to_string(turns)}, status);
        ASSERT_EQ(0, status) << trace;
        boards.push_back(LastBoard(trace));
        ASSERT_EQ(9u, boards.back().size()) << trace;
    }

    m_Folder.WriteFile("won.txt", LevelOneWonRun::Script(moves));
    const std::string output = PlayGameShared(LevelOneWonRun::Options(m_Folder), status,
                                              std::to_string(LevelOneWonRun::kFrames).c_str());
    ASSERT_EQ(0, status) << FailureOutput(output);
    std::vector<std::string> order = {"GameFlow.StateChanged: Battle"};
    order.insert(order.end(), 7, "Swap played");
    order.push_back("GameFlow.StateChanged: Menu");
    EXPECT_TRUE(InOrder(output, order)) << FailureOutput(output);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed);
    std::istringstream lines(output.substr(printed + 7));
    boards.insert(boards.begin(), ReadBoardLines(lines, 9));
    for (size_t k = 0; k < boards.size(); ++k)
        EXPECT_EQ("", MismatchedCells(boards[k], m_Folder.Path("board" + std::to_string(k) + ".png")))
            << "after " << k << " move(s)";
    const CanvasShot result(m_Folder.Path("result.png"));
    ASSERT_TRUE(Shows(result, kResultPanel.x - kResultPanel.width / 2 + 10, kResultPanel.y, kResultPanelColour))
        << "the level complete window";
    EXPECT_EQ(stars, ResultStars(result)) << "the model's stars";
    EXPECT_FALSE(Shows(CanvasShot(m_Folder.Path("map.png")), kResultPanel.x - kResultPanel.width / 2 + 10,
                       kResultPanel.y, kResultPanelColour))
        << "the complete window is gone";

    const std::string progress = m_Folder.ReadFile("Documents/progressData.json");
    const size_t first = progress.find("\"Level\": 1,");
    ASSERT_NE(std::string::npos, first) << progress;
    EXPECT_EQ(stars, IntAfter(progress.substr(first), "Stars")) << progress;
    EXPECT_EQ(score, IntAfter(progress.substr(first), "Best")) << progress;
    EXPECT_EQ(2, IntAfter(m_Folder.ReadFile("Documents/profile.json"), "LastLevelUnlocked"));
    const std::string again = PlayAgain(status);
    ASSERT_EQ(0, status) << FailureOutput(again);
    EXPECT_TRUE(ShowsLevelOneWon(CanvasShot(m_Folder.Path("again.png")), stars));
}

namespace
{
// Level 2 of the sample chapter, as the board-play tool reads it.
std::string LevelTwoSampleFile()
{
    return std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000002_1.json";
}

// The game's loop in one sitting from a first start, at the level step under seed 7: the name window's OK, the
// home screen's play and the level popup's play; level 1 won by the swipe from (99, 851) to (145, 851); the
// complete window's next button; two taps held still on level 2's comic page, the first of which shows it whole;
// the map with level 2 current; its play and the popup's play start level 2, whose board is drawn ("battle2.png")
// and takes the model's first move; the HUD's pause button and the pause window's exit lead back to the map, whose
// play and popup's play start level 2 again: its board is drawn ("battle3.png") and takes the same move. The map
// stands at the first start ("start.png", under the home screen) and after level 1's win ("map.png"). A tap on an
// empty point (the band under the HUD in a battle, the ground left of level 5 on the map) stands at each map's and
// board's screenshot: with a window, the player prints it, and the window can be looked at while it shows that
// frame.
struct LoopSittingRun
{
    // At the level step: the battle's board takes input 30 frames after the popup's play, the complete window stands
    // from frame 304, the comic page plays over the map 4 frames after the window's next button, the map stands 40
    // frames after the pause window's exit. A move's matches and falls are over within 60 frames.
    static constexpr int kStart = 27, kNext = 307, kComic = 315, kMap = 326, kPlay = 330, kBattle = 372, kSwipe = 400;
    static constexpr int kPause = 460, kMapAgain = 505, kPlayAgain = 510, kBattleAgain = 552, kSwipeAgain = 580;
    static constexpr int kFrames = kSwipeAgain + 60;
    static std::string Script(const PrintedMove& move)
    {
        using namespace game_ui;
        const auto shot = [](int frame, const char* name) { return std::to_string(frame) + " screenshot " + name + "\n"; };
        const std::string script =
            Tap(20, kProfilePanel.x + kProfileConfirm.x, kProfilePanel.y + kProfileConfirm.y) +
            shot(kStart, "start.png") + Tap(kStart, kMarkerX, kMarkerY) + Tap(30, kHomePlay.x, kHomePlay.y) +
            Tap(40, kNextX, kResultButtonY) + "70 down 99 851\n71 move 145 851\n72 up 145 851\n" +
            shot(kNext - 1, "result.png") + Tap(kNext, kResultPanel.x + kNextX, kResultPanel.y + kResultButtonY) +
            Tap(kComic, 0, 0) + shot(kComic + 2, "whole.png") + Tap(kComic + 5, 0, 0) + shot(kMap, "map.png") +
            Tap(kMap, kMarkerX, kMarkerY) + Tap(kPlay, kHomePlay.x, kHomePlay.y) +
            Tap(kPlay + 10, kNextX, kResultButtonY) + shot(kBattle, "battle2.png") + Tap(kBattle, kMarkerX, kMarkerY) +
            Swipe(kSwipe, move) + Tap(kPause, kPauseButton.x, kPauseButton.y) + shot(kPause + 6, "pause.png") +
            Tap(kPause + 7, kPausePanel.x, kPausePanel.y + kPauseButtonYs[2]) + shot(kMapAgain, "map2.png") +
            Tap(kPlayAgain, kHomePlay.x, kHomePlay.y) + Tap(kPlayAgain + 10, kNextX, kResultButtonY) +
            shot(kBattleAgain, "battle3.png") + Tap(kBattleAgain, kMarkerX, kMarkerY) + Swipe(kSwipeAgain, move);
        return Sorted(script);
    }
    // The marker taps' first lines as a windowed player prints them: the two maps', then the two battles'.
    static std::vector<std::string> Markers()
    {
        std::vector<std::string> lines;
        for (int frame : {kStart, kMap, kBattle, kBattleAgain})
            lines.push_back("Frame " + std::to_string(frame) + " touch 0: Began");
        return lines;
    }
    // The model's first move on level 2 under seed 7.
    static ::testing::AssertionResult FirstMove(PrintedMove& move)
    {
        int status = -1;
        const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelTwoSampleFile(), "7", "1"}, status);
        const std::vector<PrintedMove> moves = ReadMoves(played);
        if (status != 0 || moves.size() != 1)
            return ::testing::AssertionFailure() << "no first move of level 2 under seed 7: " << played;
        move = moves.front();
        return ::testing::AssertionSuccess();
    }
    static std::vector<std::string> Options(const TemporaryFolder& folder)
    {
        return {"-input", folder.Path("loop.txt"), "-timestep", kLevelStep, "-seed", "7"};
    }
    // Each battle of the sitting: level 1, then level 2 twice, each taking a move.
    static ::testing::AssertionResult PlayedEveryBattle(const std::string& output)
    {
        if (!InOrder(output, {"Playing level 1 from the home screen", "GameFlow.StateChanged: Battle", "Swap played",
                              "GameFlow.StateChanged: Menu", "Playing level 2 from the home screen",
                              "GameFlow.StateChanged: Battle", "Swap played", "Swap made a run",
                              "GameFlow.StateChanged: Menu", "Playing level 2 from the home screen",
                              "GameFlow.StateChanged: Battle", "Swap played", "Swap made a run"}))
            return ::testing::AssertionFailure() << FailureOutput(output);
        for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException",
                                  "no sound named", "Unable to find"})
            if (const size_t at = output.find(error); at != std::string::npos)
                return ::testing::AssertionFailure() << output.substr(at > 200 ? at - 200 : 0, 800);
        return ::testing::AssertionSuccess();
    }
    // The boards the battles of level 2 printed as they began: the same twice under the one seed.
    static ::testing::AssertionResult LevelTwoBoards(const std::string& output, PrintedBoard& board)
    {
        std::vector<PrintedBoard> boards;
        for (size_t at = output.find("Board:\n"); at != std::string::npos; at = output.find("Board:\n", at + 7))
        {
            std::istringstream lines(output.substr(at + 7));
            boards.push_back(ReadBoardLines(lines, 9));
        }
        if (boards.size() != 3 || boards[1] != boards[2] || boards[1].size() != 9)
            return ::testing::AssertionFailure() << boards.size() << " boards printed, level 2's not twice the same";
        board = boards[1];
        return ::testing::AssertionSuccess();
    }
    // A point of the empty band between the HUD's top bar and the board's frame, and of the map's ground.
    static constexpr float kMarkerX = -200, kMarkerY = 640;
};

// A virtual X screen of the size of the player's window (the main screen's 375 x 667 points), on a display Xvfb
// picks, whose picture is read from the framebuffer file Xvfb keeps up to date: a screenshot of what the window
// shows, as a person sees it.
class XvfbScreen
{
public:
    static constexpr uint32_t kWidth = 375, kHeight = 667;

    explicit XvfbScreen(const std::string& folder) : m_Folder(folder)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        m_Server = fork();
        if (m_Server == 0)
        {
            close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-fbdir",
                  folder.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        // Xvfb writes the display's number once it listens.
        char number[32] = {};
        size_t got = 0;
        while (got + 1 < sizeof(number))
        {
            const ssize_t n = read(ends[0], number + got, sizeof(number) - 1 - got);
            if (n <= 0 || std::memchr(number, '\n', got + size_t(n)) != nullptr)
            {
                got += n > 0 ? size_t(n) : 0;
                break;
            }
            got += size_t(n);
        }
        close(ends[0]);
        if (got > 0 && number[0] >= '0' && number[0] <= '9')
            m_Display = ":" + std::to_string(std::atoi(number));
    }
    ~XvfbScreen()
    {
        if (m_Server > 0)
        {
            kill(m_Server, SIGTERM);
            waitpid(m_Server, nullptr, 0);
        }
    }
    XvfbScreen(const XvfbScreen&) = delete;
    XvfbScreen& operator=(const XvfbScreen&) = delete;

    // The display's name (":<n>"), empty when Xvfb did not start.
    const std::string& Display() const { return m_Display; }

    // The screen as it stands, as RGBA rows top-down, from the framebuffer's XWD file (a ZPixmap of 32 bits a
    // pixel, red, green and blue in the low three bytes).
    ::testing::AssertionResult Grab(std::vector<uint8_t>& rgba) const
    {
        std::ifstream in(m_Folder + "/Xvfb_screen0", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < 100)
            return ::testing::AssertionFailure() << "no framebuffer file in " << m_Folder;
        const auto field = [&](size_t i)
        {
            const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + i * 4;
            return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
        };
        const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
        const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        if (field(1) != 7 || field(2) != 2 || bitsPerPixel != 32 || width != kWidth || height != kHeight ||
            field(14) != 0xff0000 || field(15) != 0xff00 || field(16) != 0xff || bytesPerLine < width * 4)
            return ::testing::AssertionFailure() << "not a " << kWidth << " x " << kHeight << " screen of 32-bit pixels";
        const size_t first = size_t(headerSize) + size_t(colours) * 12;
        if (first + size_t(bytesPerLine) * height > bytes.size())
            return ::testing::AssertionFailure() << "a short framebuffer file";
        rgba.assign(size_t(width) * height * 4, 255);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + first + size_t(y) * bytesPerLine + x * 4;
                const uint32_t pixel = byteOrder == 0 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                                      : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16;
                uint8_t* out = &rgba[(size_t(y) * width + x) * 4];
                out[0] = uint8_t(pixel >> 16);
                out[1] = uint8_t(pixel >> 8);
                out[2] = uint8_t(pixel);
            }
        return ::testing::AssertionSuccess();
    }

private:
    std::string m_Folder;
    std::string m_Display;
    pid_t m_Server = -1;
};
} // namespace

// The game's loop in one sitting, headless (LoopSittingRun): the first win's comic page closes on its taps and the
// map leads on to level 2, whose battle draws its board's frame, cells and pieces as the battle printed them and
// plays the model's move; left through the pause window, the map starts it again, and again its board is drawn and
// takes the move. No screen of the sitting asks for a sound the sample lacks. At the first start and after the
// win the map's path sparkles only along the path ahead, and its buttons read their numbers over them.
TEST_F(LevelOneWonRunTest, TheLoopInOneSittingLeadsToLevelTwoWhoseBoardDrawsAndTakesAMoveEachTimeItIsStarted)
{
    using namespace game_map;
    PrintedMove move;
    ASSERT_TRUE(LoopSittingRun::FirstMove(move));
    m_Folder.WriteFile("loop.txt", LoopSittingRun::Script(move));
    int status = -1;
    const std::string output = PlayGame(LoopSittingRun::Options(m_Folder), status,
                                        std::to_string(LoopSittingRun::kFrames).c_str(), false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_TRUE(LoopSittingRun::PlayedEveryBattle(output));
    EXPECT_EQ(std::string::npos, output.find("Refill assist"));

    EXPECT_TRUE(ShowsPanel(m_Folder.Path("result.png"), kResultPanel, kResultPanelColour)) << "the complete window";
    // The first tap showed every panel of level 2's page whole, over the window's dark backdrop.
    const CanvasShot whole(m_Folder.Path("whole.png"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(CanvasNear(whole.At(kComicPanelXs[i], 0), CanvasRgb(kComicPanelColours[0][i]))) << "panel " << i;
    const std::string profile = m_Folder.ReadFile("Documents/profile.json");
    EXPECT_NE(std::string::npos, profile.find("\"SeenComics\":[2]")) << profile;
    // The second closed it: the map, level 1 open and level 2 current.
    const CanvasShot map(m_Folder.Path("map.png"));
    EXPECT_TRUE(Shows(map, -480, 0, kBackgroundColour)) << "the map's background";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(CanvasNear(map.At(kComicPanelXs[i], 0), CanvasRgb(kComicPanelColours[0][i]))) << "panel " << i;
    EXPECT_TRUE(Shows(map, kLevelPositions[0][0] - 40, kLevelPositions[0][1] + 20, kOpenColour)) << "level 1 open";
    EXPECT_TRUE(Shows(map, kLevelPositions[1][0] - 40, kLevelPositions[1][1] + 20, kCurrentColour))
        << "level 2 current";
    EXPECT_TRUE(ShowsPathSparklesAhead(CanvasShot(m_Folder.Path("start.png")), 0)) << "at the first start";
    EXPECT_TRUE(ShowsPathSparklesAhead(map, 1)) << "after level 1's win";

    // Level 2's board, each time its battle begins.
    PrintedBoard board;
    ASSERT_TRUE(LoopSittingRun::LevelTwoBoards(output, board));
    EXPECT_TRUE(ShowsFramedBoard(board, m_Folder.Path("battle2.png")));
    EXPECT_TRUE(ShowsPanel(m_Folder.Path("pause.png"), kPausePanel, kPausePanelColour)) << "the pause window";
    EXPECT_TRUE(Shows(CanvasShot(m_Folder.Path("map2.png")), -480, 0, kBackgroundColour)) << "its exit: the map";
    EXPECT_TRUE(ShowsFramedBoard(board, m_Folder.Path("battle3.png")));
}

// The same sitting with the player's window on a virtual X screen: the window shows the map at the first start and
// after level 1's win with its path sparkling only ahead and its buttons' numbers read over the sparkles, and each
// of level 2's battles with its board drawn as printed, each read off the screen while the player stands still at
// the marker's frame; each battle takes the move.
TEST_F(LevelOneWonRunTest, TheLoopInOneSittingInAWindowShowsLevelTwosBoardInTheWindowEachTimeItIsStarted)
{
    ASSERT_EQ(0, access("/usr/bin/Xvfb", X_OK)) << "Xvfb is not installed: ./zorva deps installs it";
    PrintedMove move;
    ASSERT_TRUE(LoopSittingRun::FirstMove(move));
    m_Folder.WriteFile("loop.txt", LoopSittingRun::Script(move));
    m_Folder.MakeFolder("screen");
    const XvfbScreen screen(m_Folder.Path("screen"));
    ASSERT_FALSE(screen.Display().empty()) << "Xvfb did not start";
    EnvironmentScope display("DISPLAY", screen.Display());
    EnvironmentScope video("SDL_VIDEODRIVER", "x11");
    BuildGameData();
    std::vector<std::string> options = LoopSittingRun::Options(m_Folder);
    options.push_back("-window");
    std::vector<std::vector<uint8_t>> windows(LoopSittingRun::Markers().size());
    std::vector<std::string> grabFailures(windows.size(), "not reached");
    int status = -1;
    const std::string output = RunProgramPausedAt(
        GameCommand(options, std::to_string(LoopSittingRun::kFrames).c_str(), false), LoopSittingRun::Markers(),
        [&](size_t marker)
        {
            const ::testing::AssertionResult grabbed = screen.Grab(windows[marker]);
            grabFailures[marker] = grabbed ? "" : grabbed.message();
        },
        status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("No window")) << output.substr(0, 4000);
    EXPECT_TRUE(LoopSittingRun::PlayedEveryBattle(output));
    PrintedBoard board;
    ASSERT_TRUE(LoopSittingRun::LevelTwoBoards(output, board));
    for (size_t i = 0; i < windows.size(); ++i)
    {
        SCOPED_TRACE("at " + LoopSittingRun::Markers()[i]);
        ASSERT_EQ("", grabFailures[i]);
        if (i < 2)
            EXPECT_TRUE(
                ShowsPathSparklesAhead(CanvasShot(windows[i], XvfbScreen::kWidth, XvfbScreen::kHeight), int(i)));
        else
            EXPECT_TRUE(ShowsFramedBoard(board, windows[i], XvfbScreen::kWidth, XvfbScreen::kHeight));
    }
}
