// The stage grid kept across changes of the board: after each change of a table (elements put, taken, traded,
// changed in place, cells replaced, the stage moved, puts on another board, more puts than the board's record
// of changed cells keeps, cells whose position names another place), the grid's answers equal those of a plain
// whole read of the same board. The answers are every record as the grid gives it, the run sweep and the trial directions.
//
// Board text, one string per row from row 0: '1' to '9' a standard piece of that colour, '.' an empty plain
// cell, '#' a wall, 'k' a piece of colour 1 of another matching kind, 's' a special of colour 1 (kind 9), 'w' a
// piece of colour 1 with a matching rule of its own, 'n' a piece of colour 1 of kind 9 that is not a special, 'S'
// a special of colour 1 under an overlay that keeps it out of runs, 'E' an enemy.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/model/Barricade.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StageGrid.h"
#include "game/board/model/UnitElement.h"
#include "game/views/ColouredElement.h"

#include "Tarvik/Registration.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace gridreadtest
{
// Matches any piece that matches, whatever its colour: a kind with a rule of its own.
class WildPiece final : public Game::ColouredElement
{
    TARVIK_CLASS(WildPiece, Game::ColouredElement)

public:
    bool CanMatchWith(Game::ElementBase* other) override { return other != nullptr && other->get_MatchClass() != 0; }
    bool get_HasOwnMatchRule() override { return true; }
};
// A piece of kind 9 by the base rule alone: not the special class, which also takes standard pieces.
class NineKindPiece final : public Game::ColouredElement
{
    TARVIK_CLASS(NineKindPiece, Game::ColouredElement)

public:
    int32_t get_UnitId() override { return 9; }
};
// Matches pieces of its own kind and colour only, by the base rule: not a standard piece.
class OtherKindPiece final : public Game::ColouredElement
{
    TARVIK_CLASS(OtherKindPiece, Game::ColouredElement)

public:
    int32_t get_UnitId() override { return 7; }
};
} // namespace gridreadtest

TARVIK_REGISTER(gridreadtest::WildPiece, kitstest::kTestImage, "GameTests", "GridReadWildPiece") {}
TARVIK_REGISTER(gridreadtest::OtherKindPiece, kitstest::kTestImage, "GameTests", "GridReadOtherKindPiece") {}
TARVIK_REGISTER(gridreadtest::NineKindPiece, kitstest::kTestImage, "GameTests", "GridReadNineKindPiece") {}

namespace gridreadtest
{
using namespace Game;
using ZorvaEngine::Vector2Int;

ElementBase* PieceOf(char c)
{
    ColouredElement* piece = nullptr;
    switch (c)
    {
    case '.':
        return nullptr;
    case 'E':
        return Tarvik::New<ElementKind2>();
    case 'k':
        piece = Tarvik::New<OtherKindPiece>();
        break;
    case 's':
        piece = Tarvik::New<ElementKind9>();
        break;
    case 'w':
        piece = Tarvik::New<WildPiece>();
        break;
    case 'n':
        piece = Tarvik::New<NineKindPiece>();
        break;
    case 'S':
        piece = Tarvik::New<ElementKind9>();
        piece->Overlays->Add(Tarvik::New<OverlayKind9>());
        break;
    default:
        piece = Tarvik::New<ColouredElement>();
        piece->ColorId = c - '0';
        return piece;
    }
    piece->ColorId = 1;
    return piece;
}

class StageGridReadTest : public gametest::BoardTest
{
protected:
    // The map's rows; the stage is the first `stageRows` of them (all when 0).
    static LevelData* Board(const std::vector<std::string>& rows, int32_t stageRows = 0)
    {
        const auto height = static_cast<int32_t>(rows.size());
        const auto width = static_cast<int32_t>(rows[0].size());
        LevelData* level = Level(height, width, {0, 0}, {width, stageRows == 0 ? height : stageRows});
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
            {
                const char c = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                if (c == '#')
                    PutCell(level, row, column, Tarvik::New<WallCell>());
                else
                    level->get_Map()->Get(row, column)->SetElement(PieceOf(c));
            }
        return level;
    }
    static BoardCell* At(LevelData* level, int32_t row, int32_t column) { return level->get_Map()->Get(row, column); }

    // Everything the grid answers of the stage now, as text: per record its piece (element, kind, colour,
    // flags), its cell's flags, its trial bits and barricades, its run bits and its trial directions; then
    // whether some piece has a rule of its own and whether the map covers the stage.
    static std::string Answers(LevelData* level) { return AnswersOf(StageGrid::Fill(level)); }
    static std::string AnswersOf(StageGrid& grid)
    {
        const std::vector<int8_t>& runs = grid.Runs();
        grid.PrepareTrials();
        std::string text;
        for (int32_t row = 0; row < grid.Height(); ++row)
        {
            for (int32_t column = 0; column < grid.Width(); ++column)
            {
                const int32_t at = grid.IndexOf(row, column);
                const StagePiece& piece = grid.PieceAt(at);
                text += "[" + (piece.element != nullptr ? std::to_string(piece.element->get_Uid()) : std::string("-")) +
                        " k" + std::to_string(piece.kind) + " c" + std::to_string(piece.colour) + " f" +
                        std::to_string(piece.flags);
                for (const auto flag :
                     {StageGrid::kAbsent, StageGrid::kBlocked, StageGrid::kPlain, StageGrid::kEffects})
                    text += grid.Is(at, flag) ? "1" : "0";
                text += " m" + std::to_string(grid.CanMoveFrom(at)) + std::to_string(grid.CanMoveInto(at)) + " b" +
                        std::to_string(grid.BarriersAt(at)) + " r" +
                        std::to_string(runs[static_cast<std::size_t>(at)]) + " t" +
                        std::to_string(grid.MayChainTowards(at)) + "]";
            }
            text += "\n";
        }
        return text + "own rules " + std::to_string(grid.HoldsOwnRules()) + ", complete " +
               std::to_string(grid.Complete()) + "\n";
    }
    // The same from a plain whole read: a change that names no cell makes the grid read every record.
    static std::string WholeRead(LevelData* level)
    {
        BoardCell::MarkBoardChanged();
        return Answers(level);
    }
};

const std::vector<std::string> kBoard = {
    "1212123", //
    "2121231", //
    "1.12#12", //
    "3312123", //
    "12s1k12", //
    "2121212", //
};

TEST_F(StageGridReadTest, AfterEachChangeTheKeptGridAnswersAsAWholeReadOfTheBoard)
{
    // A board of the same shape beside it, whose cells stand at the same places.
    LevelData* other = Board(kBoard);
    using Change = std::function<void(LevelData*)>;
    const auto put = [](int32_t row, int32_t column, char c)
    { return [=](LevelData* level) { At(level, row, column)->SetElement(PieceOf(c)); }; };
    const struct
    {
        const char* name;
        std::vector<Change> steps; // the answers are compared after each
    } cases[] = {
        {"a piece put into an empty cell makes a column run", {put(2, 1, '2')}},
        {"a piece taken ends a run", {put(5, 0, '.'), put(5, 1, '.')}},
        {"two pieces traded", {[](LevelData* level) { BoardCell::SwapElements(At(level, 0, 0), At(level, 0, 1)); }}},
        {"a cell set several times, as a fall passes through it",
         {[](LevelData* level)
          {
              At(level, 3, 2)->SetElement(PieceOf('3'));
              At(level, 3, 2)->SetElement(nullptr);
              At(level, 3, 2)->SetElement(PieceOf('2'));
          }}},
        {"a piece with a rule of its own put in and taken again", {put(0, 3, 'w'), put(0, 3, '2')}},
        {"a special and another kind replaced by standard pieces", {put(4, 2, '1'), put(4, 4, '1')}},
        {"an enemy put in, blocking the cell", {put(1, 1, 'E')}},
        {"a piece of a colour never seen before", {put(1, 2, '9'), put(1, 3, '9')}},
        {"a piece recoloured in place",
         {[](LevelData* level)
          {
              At(level, 0, 1)->Element->ColorId = 1;
              BoardCell::MarkBoardChanged();
          }}},
        {"an overlay that keeps a piece out of runs",
         {[](LevelData* level)
          {
              At(level, 3, 0)->Element->Overlays->Add(Tarvik::New<OverlayKind9>());
              BoardCell::MarkBoardChanged();
          }}},
        {"a blocking effect laid on a cell",
         {[](LevelData* level)
          {
              At(level, 0, 2)->get_Effects()->Add(Tarvik::New<CellEffectKind5>());
              BoardCell::MarkBoardChanged();
          }}},
        {"a barricade laid across a run",
         {[](LevelData* level)
          {
              auto* barricade = Tarvik::New<Barricade>();
              barricade->From = Vector2Int(0, 3);
              barricade->To = Vector2Int(1, 3);
              level->Barricades->Add(barricade);
              BoardCell::MarkBoardChanged();
          }}},
        {"a cell of the map replaced by a wall",
         {[](LevelData* level) { PutCell(level, 3, 1, Tarvik::New<WallCell>()); }}},
        {"a cell of the map taken away", {[](LevelData* level) { level->get_Map()->Set(5, 6, nullptr); }}},
        {"an element put in place after a piece recoloured in place elsewhere",
         {[](LevelData* level)
          {
              At(level, 5, 6)->Element->ColorId = 1;
              BoardCell::MarkBoardChanged();
              At(level, 2, 1)->SetElement(PieceOf('1'));
          }}},
        {"one cell standing at two places of the map, then a piece put into it",
         {[](LevelData* level) { level->get_Map()->Set(0, 0, At(level, 0, 1)); }, put(0, 1, '3')}},
        {"the stage moves one row up",
         {[](LevelData* level)
          {
              level->Stages->Add(Tarvik::New<LevelStage>(Vector2Int(0, 1), Vector2Int(7, 6)));
              level->NextStage();
          }}},
        {"a trial trade left open, then a piece put in",
         {[](LevelData* level)
          {
              StageGrid::Fill(level).SwapPieces(0, 1);
              At(level, 2, 1)->SetElement(PieceOf('3'));
          }}},
        // The board's record of changed cells names the puts of every board, and only the last ones.
        {"a piece put into another board's cell at the same place, and one into this board's",
         {[&](LevelData* level)
          {
              At(other, 2, 1)->SetElement(PieceOf('2'));
              At(other, 0, 0)->SetElement(nullptr);
              At(level, 0, 0)->SetElement(PieceOf('3'));
          }}},
        {"a piece put in, then more puts on another board than the record keeps",
         {[&](LevelData* level)
          {
              At(level, 2, 1)->SetElement(PieceOf('2'));
              for (uint64_t n = 0; n < BoardCell::kChangeRecord; ++n)
                  At(other, 1, 1)->SetElement(PieceOf(static_cast<char>('1' + n % 5)));
          }}},
        {"a piece put in, then as many puts on another board as the record keeps in all",
         {[&](LevelData* level)
          {
              At(level, 2, 1)->SetElement(PieceOf('2'));
              for (uint64_t n = 1; n < BoardCell::kChangeRecord; ++n)
                  At(other, 1, 1)->SetElement(PieceOf(static_cast<char>('1' + n % 5)));
          }}},
        {"pieces put in, then a piece recoloured in place",
         {[](LevelData* level)
          {
              At(level, 2, 1)->SetElement(PieceOf('2'));
              At(level, 0, 0)->SetElement(PieceOf('3'));
              At(level, 5, 6)->Element->ColorId = 1;
              BoardCell::MarkBoardChanged();
          }}},
        {"a cell whose position names another place of the stage, then a piece put into it",
         {[](LevelData* level)
          {
              At(level, 2, 3)->SetPosition(Vector2Int(0, 0));
              At(level, 2, 1)->SetElement(PieceOf('2'));
          },
          put(2, 3, '3')}},
        {"a cell whose position lies past the stage, then a piece put into it",
         {[](LevelData* level)
          {
              At(level, 2, 3)->SetPosition(Vector2Int(40, 2));
              At(level, 2, 1)->SetElement(PieceOf('2'));
          },
          put(2, 3, '3')}},
        {"a piece put in and taken again, and another put in",
         {[](LevelData* level)
          {
              At(level, 0, 3)->SetElement(PieceOf('w'));
              At(level, 1, 1)->SetElement(PieceOf('3'));
              At(level, 0, 3)->SetElement(PieceOf('1'));
          }}},
    };
    for (const auto& c : cases)
    {
        LevelData* level = Board(kBoard);
        std::string before = Answers(level);
        for (std::size_t step = 0; step < c.steps.size(); ++step)
        {
            c.steps[step](level);
            const std::string kept = Answers(level);
            EXPECT_EQ(WholeRead(level), kept) << c.name << ", step " << step;
            EXPECT_NE(before, kept) << c.name << ", step " << step << ": the change changed nothing";
            before = kept;
        }
    }
}

TEST_F(StageGridReadTest, ChangesOutsideTheStageAndAsksInBetweenLeaveTheKeptGridWhole)
{
    // The last row lies past the stage.
    LevelData* level = Board({"1212", "2121", "1122", "2211", "1.1."}, 4);
    const std::string first = Answers(level);
    At(level, 4, 1)->SetElement(PieceOf('2'));
    At(level, 4, 0)->SetElement(nullptr);
    EXPECT_EQ(first, Answers(level)) << "a piece put past the stage";
    // Changes with asks between them and none: each ask answers for every change before it.
    At(level, 0, 0)->SetElement(PieceOf('2'));
    {
        const std::string kept = Answers(level);
        EXPECT_EQ(WholeRead(level), kept);
    }
    At(level, 1, 1)->SetElement(PieceOf('1'));
    At(level, 1, 2)->SetElement(PieceOf('1'));
    Answers(level);
    Answers(level);
    BoardCell::SwapElements(At(level, 2, 0), At(level, 3, 0));
    {
        const std::string kept = Answers(level);
        EXPECT_EQ(WholeRead(level), kept);
    }
    // Many changes between two asks, the first change's cell changing only then.
    At(level, 0, 0)->SetElement(PieceOf('1'));
    for (int32_t n = 1; n < 300; ++n)
        At(level, 1 + n % 3, n % 4)->SetElement(PieceOf(static_cast<char>('1' + n % 5)));
    {
        const std::string kept = Answers(level);
        EXPECT_EQ(WholeRead(level), kept);
    }
    // A trial trade and its undoing leave the kept answers as they were.
    const std::string kept = Answers(level);
    StageGrid& grid = StageGrid::Fill(level);
    grid.SwapPieces(0, 4);
    grid.Runs();
    grid.SwapPieces(0, 4);
    EXPECT_EQ(kept, Answers(level));
}

TEST_F(StageGridReadTest, WhileATrialTradeIsOpenTheSweepAndTheTrialsAreOfTheTradedRecords)
{
    // Asked first during the trade, then again after the undo; the traded answers are those of the board with
    // its elements traded.
    for (const bool askedBefore : {false, true})
    {
        LevelData* level = Board({"1212", "2121", "1122", "2211"});
        At(level, 3, 3)->SetElement(PieceOf('2'));
        StageGrid& grid = StageGrid::Fill(level);
        const std::string asRead = askedBefore ? AnswersOf(grid) : std::string();
        grid.SwapPieces(grid.IndexOf(1, 0), grid.IndexOf(1, 1));
        const std::string traded = AnswersOf(grid);
        grid.SwapPieces(grid.IndexOf(1, 0), grid.IndexOf(1, 1));
        const std::string undone = AnswersOf(grid);
        EXPECT_EQ(WholeRead(level), undone) << askedBefore;
        BoardCell::SwapElements(At(level, 1, 0), At(level, 1, 1));
        // The records of a trade are the traded pieces, whose trial directions are told only while they stand.
        const std::string tradedRead = Answers(level);
        const auto runsOf = [](const std::string& text)
        {
            std::string runs;
            for (std::size_t at = text.find(" r"); at != std::string::npos; at = text.find(" r", at + 1))
                runs += text.substr(at, text.find(' ', at + 1) - at);
            return runs;
        };
        EXPECT_EQ(runsOf(tradedRead), runsOf(traded)) << askedBefore;
        EXPECT_NE(runsOf(undone), runsOf(traded)) << "the trade makes a run";
        if (!askedBefore)
        {
            EXPECT_EQ(tradedRead.substr(0, tradedRead.find("own")), traded.substr(0, traded.find("own")))
                << "trial directions first told during the trade";
        }
    }
}

TEST_F(StageGridReadTest, PiecesOfEverNewColoursPutOneAtATimeAnswerAsAWholeRead)
{
    // Each new colour takes a group of its own: 128 of them past the small ones, with no whole read between,
    // fill the groups, and the next new colour has them made again. A stage past 128 records keeps no groups.
    const struct
    {
        const char* name;
        std::vector<std::string> rows;
    } boards[] = {
        {"a small stage", {"1212", "2121", "1122"}},
        {"a stage of 144 records", std::vector<std::string>(12, "121212121212")},
    };
    for (const auto& b : boards)
    {
        LevelData* level = Board(b.rows);
        Answers(level);
        for (int32_t n = 0; n < 128; ++n)
        {
            auto* piece = Tarvik::New<ColouredElement>();
            piece->ColorId = 1000 + n;
            At(level, 1 + n % 2, n % 4)->SetElement(piece);
            if (n % 2 == 0)
                At(level, 0, 3)->SetElement(PieceOf(n % 4 == 0 ? '1' : '2'));
            Answers(level);
        }
        // A run and a trial of a colour new again.
        for (const int32_t column : {0, 1, 2})
        {
            auto* piece = Tarvik::New<ColouredElement>();
            piece->ColorId = 5000;
            At(level, 0, column)->SetElement(piece);
            Answers(level);
        }
        for (const int32_t column : {0, 1, 3})
        {
            auto* piece = Tarvik::New<ColouredElement>();
            piece->ColorId = 5001;
            At(level, 2, column)->SetElement(piece);
        }
        const std::string kept = Answers(level);
        EXPECT_EQ(WholeRead(level), kept) << b.name;
        EXPECT_NE(std::string::npos, kept.find("c5000 f70010 m11 b0 r5 ")) << b.name << ": the run's first record";
    }
}
TEST_F(StageGridReadTest, SpecialsChainWithSpecialsAndPiecesOfTheirKindAndStandardPiecesAsTheCellsDo)
{
    // Seeded boards of specials (free and kept out of runs), pieces of kind 9 that are not specials, another
    // kind, standard pieces and a piece with a rule of its own now and then; each changed a few times. The
    // grid's run bits against the cells' own run lists.
    std::mt19937 random(20270102);
    static const char kPieces[] = {'1', '1', '2', 's', 's', 'n', 'S', 'k', '.'};
    for (int32_t board = 0; board < 30; ++board)
    {
        std::vector<std::string> rows(5, std::string(6, '1'));
        for (std::string& row : rows)
            for (char& c : row)
                c = kPieces[random() % sizeof kPieces];
        if (board % 5 == 4)
            rows[2][3] = 'w';
        LevelData* level = Board(rows);
        for (int32_t change = 0; change < 4; ++change)
        {
            StageGrid& grid = StageGrid::Fill(level);
            const std::vector<int8_t>& runs = grid.Runs();
            std::string swept;
            std::string walked;
            for (int32_t row = 0; row < 5; ++row)
                for (int32_t column = 0; column < 6; ++column)
                {
                    const int8_t bits = runs[static_cast<std::size_t>(grid.IndexOf(row, column))];
                    swept += (bits & StageGrid::kRowRun) != 0 ? "R" : "-";
                    swept += (bits & StageGrid::kColumnRun) != 0 ? "C " : "- ";
                    walked += BoardQueries::HorizontalRun(At(level, row, column), level)->Count() > 0 ? "R" : "-";
                    walked += BoardQueries::VerticalRun(At(level, row, column), level)->Count() > 0 ? "C " : "- ";
                }
            EXPECT_EQ(walked, swept) << "board " << board << ", change " << change;
            At(level, static_cast<int32_t>(random() % 5), static_cast<int32_t>(random() % 6))
                ->SetElement(PieceOf(kPieces[random() % sizeof kPieces]));
        }
    }
}
} // namespace gridreadtest
