// The whole-stage searches on the stage grid against the cells' own queries, after sequences of changes: the
// run sweep (which rows and columns hold runs, where each begins), the trial swaps of the move search and the
// hint, and the shape scan's sizes, each compared with a plain walk that asks the cells one by one.
//
// Board text, one string per row from row 0: '1' to '9' a standard piece of that colour, '.' an empty plain
// cell, '#' a wall, 'k' a piece of colour 1 of another matching kind, 's' a special of colour 1 (kind 9), 'E' an
// enemy (it neither swaps nor matches), 'b' a piece of colour 1 under a blocking cell effect.

#include "game/Tests/BoardTestFixture.h"
#include "game/Tests/MoveSearchOracle.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/MoveFinder.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StageGrid.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/MatchCleanupStep.h"
#include "game/views/ColouredElement.h"
#include "game/views/pieces/BoardQuery.h"
#include "game/views/steps/BestMoveHintStep.h"
#include "game/views/steps/MatchShapeStep.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace searchtest
{
// A piece that matches pieces of its own kind and colour only, by the base rule: not a standard piece.
class OtherKindPiece final : public Game::ColouredElement
{
    TARVIK_CLASS(OtherKindPiece, Game::ColouredElement)

public:
    int32_t get_UnitId() override { return 7; }
};
} // namespace searchtest

TARVIK_REGISTER(searchtest::OtherKindPiece, kitstest::kTestImage, "GameTests", "OtherKindPiece") {}

namespace searchtest
{
using namespace Game;
using ZorvaEngine::Vector2Int;

std::string Text(Vector2Int p)
{
    return "(" + std::to_string(p.m_X) + "," + std::to_string(p.m_Y) + ")";
}

ElementBase* PieceOf(char c)
{
    if (c == 'k')
    {
        auto* piece = Tarvik::New<OtherKindPiece>();
        piece->ColorId = 1;
        return piece;
    }
    if (c == 's')
    {
        auto* special = Tarvik::New<ElementKind9>();
        special->ColorId = 1;
        return special;
    }
    auto* piece = Tarvik::New<ColouredElement>();
    piece->ColorId = c - '0';
    return piece;
}

class BoardSearchTest : public gametest::BoardTest
{
protected:
    static LevelData* Board(const std::vector<std::string>& rows)
    {
        const auto height = static_cast<int32_t>(rows.size());
        const auto width = static_cast<int32_t>(rows[0].size());
        LevelData* level = Level(height, width, {0, 0}, {width, height});
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
                Put(level, row, column, rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
        return level;
    }
    static void Put(LevelData* level, int32_t row, int32_t column, char c)
    {
        if (c == '#')
        {
            PutCell(level, row, column, Tarvik::New<WallCell>());
            return;
        }
        BoardCell* cell = level->GetCell(row, column);
        if (c == 'E')
        {
            cell->SetElement(Tarvik::New<ElementKind2>());
            return;
        }
        cell->SetElement(c == '.' ? nullptr : PieceOf(c == 'b' ? '1' : c));
        if (c == 'b')
            cell->get_Effects()->Add(Tarvik::New<CellEffectKind5>());
    }
    // A seeded board of the colours, with a few holes, walls, enemies and blocked pieces.
    static LevelData* Random(std::mt19937& random, int32_t rows, int32_t columns, int32_t colours)
    {
        std::vector<std::string> text(static_cast<std::size_t>(rows),
                                      std::string(static_cast<std::size_t>(columns), '1'));
        static const char kOdd[] = {'.', '.', '#', 'E', 'b'};
        for (std::string& row : text)
            for (char& c : row)
                c = random() % 12 == 0 ? kOdd[random() % 5]
                                       : static_cast<char>('1' + random() % static_cast<uint32_t>(colours));
        return Board(text);
    }
    // One change of the kinds a turn makes: a piece put or taken, two pieces traded, an overlay that keeps a
    // piece out of runs (an in-place change), a barricade laid.
    static void Change(std::mt19937& random, LevelData* level, int32_t colours)
    {
        const int32_t rows = level->get_StageHeight();
        const int32_t columns = level->get_StageWidth();
        BoardCell* cell = level->GetCell(static_cast<int32_t>(random() % static_cast<uint32_t>(rows)),
                                         static_cast<int32_t>(random() % static_cast<uint32_t>(columns)));
        if (cell->get_Kind() != kCellPlain)
            return;
        switch (random() % 6)
        {
        case 0:
        case 1:
            cell->SetElement(PieceOf(static_cast<char>('1' + random() % static_cast<uint32_t>(colours))));
            break;
        case 2:
            cell->SetElement(nullptr);
            break;
        case 3:
            if (BoardCell* other = BoardQueries::Neighbour(cell, level, {1, 0}))
                BoardCell::SwapElements(cell, other);
            break;
        case 4:
            if (cell->Element != nullptr)
            {
                cell->Element->Overlays->Add(Tarvik::New<OverlayKind9>());
                BoardCell::MarkBoardChanged();
            }
            break;
        default:
        {
            auto* barricade = Tarvik::New<Barricade>();
            barricade->From = cell->Position;
            barricade->To = cell->Position + Vector2Int(0, 1);
            level->Barricades->Add(barricade);
            BoardCell::MarkBoardChanged();
            break;
        }
        }
    }

    // The run sweep's bits of every cell as the cells' own run lists give them, row by row: R / C where the
    // cell lies in a row / column run, r / c where such a run begins at it; '-' where it lies in none.
    static std::string FreshRuns(LevelData* level)
    {
        std::string text;
        for (int32_t row = 0; row < level->get_StageHeight(); ++row)
        {
            for (int32_t column = 0; column < level->get_StageWidth(); ++column)
            {
                BoardCell* cell = level->GetCell(row, column);
                std::string bits;
                const auto lowest = [](Tarvik::List<BoardCell*>* run, bool x)
                {
                    int32_t least = INT32_MAX;
                    for (BoardCell* in : *run)
                        least = std::min(least, x ? in->Position.m_X : in->Position.m_Y);
                    return least;
                };
                if (Tarvik::List<BoardCell*>* across = BoardQueries::HorizontalRun(cell, level); across->Count() > 0)
                    bits += lowest(across, true) == cell->Position.m_X ? "r" : "R";
                if (Tarvik::List<BoardCell*>* along = BoardQueries::VerticalRun(cell, level); along->Count() > 0)
                    bits += lowest(along, false) == cell->Position.m_Y ? "c" : "C";
                text += (bits.empty() ? "-" : bits) + " ";
            }
            text += "\n";
        }
        return text;
    }
    // Every record's trial directions against the colour test of each swap one by one: "." where they agree,
    // else the record and the direction.
    static std::string TrialMismatches(LevelData* level)
    {
        StageGrid& grid = StageGrid::Fill(level);
        grid.PrepareTrials();
        std::string text;
        for (int32_t row = 0; row < grid.Height(); ++row)
            for (int32_t column = 0; column < grid.Width(); ++column)
            {
                const int32_t at = grid.IndexOf(row, column);
                const struct
                {
                    int32_t row;
                    int32_t column;
                    uint8_t bit;
                } tries[] = {{row, column + 1, StageGrid::kTowardsRight},
                             {row, column - 1, StageGrid::kTowardsLeft},
                             {row - 1, column, StageGrid::kTowardsDown},
                             {row + 1, column, StageGrid::kTowardsUp}};
                for (const auto& t : tries)
                {
                    const bool inside = grid.Inside(t.row, t.column);
                    const bool may = inside && grid.MayChainAfterSwap(grid.IndexOf(t.row, t.column), at);
                    if (may != ((grid.MayChainTowards(at) & t.bit) != 0))
                        text += Text(Vector2Int(column, row)) + " towards " + std::to_string(t.bit) + " ";
                }
            }
        return text.empty() ? "." : text;
    }
    static std::string SweptRuns(LevelData* level)
    {
        StageGrid& grid = StageGrid::Fill(level);
        const std::vector<int8_t>& runs = grid.Runs();
        std::string text;
        for (int32_t row = 0; row < grid.Height(); ++row)
        {
            for (int32_t column = 0; column < grid.Width(); ++column)
            {
                const int8_t bits = runs[static_cast<std::size_t>(grid.IndexOf(row, column))];
                std::string cell;
                if ((bits & StageGrid::kRowRun) != 0)
                    cell += (bits & StageGrid::kRowRunStart) != 0 ? "r" : "R";
                if ((bits & StageGrid::kColumnRun) != 0)
                    cell += (bits & StageGrid::kColumnRunStart) != 0 ? "c" : "C";
                text += (cell.empty() ? "-" : cell) + " ";
            }
            text += "\n";
        }
        return text;
    }

    // The hint as the cells give it: every free cell with a piece, its neighbours right, left, below, above,
    // each trial made on the elements themselves and measured by the cells' run lists; the longest line wins,
    // then the higher level, then the larger sum of rows. The move and the line's elements, as text.
    static std::string FreshHint(LevelData* level)
    {
        std::string best = "none";
        int32_t bestLength = 0;
        int32_t bestLevel = 0;
        int32_t bestSum = 0;
        for (int32_t i = 0; i < level->get_StageHeight(); ++i)
            for (int32_t j = 0; j < level->get_StageWidth(); ++j)
            {
                BoardCell* o = level->GetCell(i, j);
                if (BoardQuery::IsBlocked(o) || o->get_IsEmpty())
                    continue;
                for (const Vector2Int at :
                     {Vector2Int(j + 1, i), Vector2Int(j - 1, i), Vector2Int(j, i - 1), Vector2Int(j, i + 1)})
                {
                    BoardCell* n = level->GetCell(at);
                    if (n == nullptr || n->get_Kind() != kCellPlain || BoardQuery::IsBlocked(n) ||
                        (!n->get_IsEmpty() && n->Element->get_SwapClass() == 0) || o->Element->get_SwapClass() == 0 ||
                        BoardQuery::HasBarrierBetween(o, n, level))
                        continue;
                    BoardCell::SwapElements(o, n);
                    std::vector<BoardCell*> line;
                    for (BoardCell* c : *BoardQueries::HorizontalRun(n, level))
                        line.push_back(c);
                    for (BoardCell* c : *BoardQueries::VerticalRun(n, level))
                        line.push_back(c);
                    if (!line.empty())
                    {
                        const auto length = static_cast<int32_t>(line.size());
                        const int32_t tier = line[0]->Element->Tier;
                        int32_t sum = 0;
                        for (BoardCell* c : line)
                            sum += c->Position.m_Y;
                        const bool better =
                            bestLength == 0 || length > bestLength ||
                            (length == bestLength && (tier > bestLevel || (tier == bestLevel && sum > bestSum)));
                        if (better)
                        {
                            bestLength = length;
                            bestLevel = tier;
                            bestSum = sum;
                            best = Text(n->Position) + " by " + Text(n->Position - o->Position) + ":";
                            for (BoardCell* c : line)
                                best += " " + std::to_string(c->Element->get_Uid());
                        }
                    }
                    BoardCell::SwapElements(o, n);
                }
            }
        return best;
    }
    static std::string SearchedHint(LevelData* level, BestMoveHintStep* hint)
    {
        hint->Compute();
        const HintMove move = level->get_Runtime()->Hint;
        if (!move.HasPosition)
            return "none";
        std::string text = Text(move.Position) + " by " + Text(move.Direction) + ":";
        for (ElementBase* element : *hint->GroupElements)
            text += " " + std::to_string(element->get_Uid());
        return text;
    }
    // FindMoves as the cells give it (see the search's own contract).
    static std::string FreshMoves(LevelData* level) { return MoveSearchOracle(level); }
    static std::string SearchedMoves(LevelData* level)
    {
        auto* moves = Tarvik::New<Tarvik::List<PossibleMove>>();
        MoveFinder::FindMoves(level, moves);
        std::string found;
        for (const PossibleMove& move : *moves)
            found += Text(move.first->Position) + Text(move.second->Position) + " ";
        return found;
    }

    // The groups of the level, as text: each group's cells in order, then its pivot.
    static std::string Groups(LevelData* level)
    {
        std::string text;
        for (MatchGroup* group : *level->get_Runtime()->AttackGroups)
        {
            for (BoardCell* cell : *group->Cells)
                text += Text(cell->Position);
            text += " pivot " + Text(group->Pivot->Position) + "\n";
        }
        return text;
    }
    // The shape scan as its rule reads without the grid: every size from seven down, every cell row by row in
    // no group and in a run, tried through the cells' own queries.
    static std::string PlainScan(LevelData* level)
    {
        auto* step = Tarvik::New<MatchShapeStep>(level);
        for (int32_t size = 7; size >= 3; --size)
            for (int32_t row = 0; row < level->get_StageHeight(); ++row)
                for (int32_t column = 0; column < level->get_StageWidth(); ++column)
                {
                    BoardCell* cell = level->GetCell(row, column);
                    bool grouped = false;
                    for (MatchGroup* group : *level->get_Runtime()->AttackGroups)
                        grouped = grouped || group->Cells->IndexOf(cell) >= 0;
                    if (!grouped && BoardQueries::HasRun(cell, level))
                        step->TryShape(size, cell);
                }
        return Groups(level);
    }
};

TEST_F(BoardSearchTest, TheRunSweepMarksRowAndColumnRunsAndWhereEachBeginsAsTheCellsDo)
{
    const struct
    {
        const char* name;
        std::vector<std::string> rows;
        const char* runs;
    } cases[] = {
        {"a row of three and a column of three crossing", {"111", "212", "313"}, "r Rc R \n- C - \n- C - \n"},
        {"two runs side by side in one row each begin at their first cell", {"111222"}, "r R R r R R \n"},
        {"another kind of the same colour breaks a run", {"11k11k"}, "- - - - - - \n"},
        {"pieces of another kind chain with their own kind", {"kkk1"}, "r R R - \n"},
        {"a special takes standard pieces of its colour", {"1s1", "2s2", "3s3"}, "r Rc R \n- C - \n- C - \n"},
        {"a wall and a hole end runs", {"11#111", "1.1111"}, "- - - r R R \n- - r R R R \n"},
    };
    for (const auto& c : cases)
    {
        LevelData* level = Board(c.rows);
        EXPECT_EQ(c.runs, SweptRuns(level)) << c.name;
        EXPECT_EQ(FreshRuns(level), SweptRuns(level)) << c.name;
    }
}

TEST_F(BoardSearchTest, KeptRunsMovesAndHintsAfterEachChangeEqualAFreshWalk)
{
    // Boards of two to four colours with specials and pieces of another kind here and there; after each change,
    // the grid's sweep, the move search and the hint are asked (in turn orders the steps use: the hint's and the
    // search's trial swaps come between) and compared with the cells' own walks.
    std::mt19937 random(20270102);
    for (int32_t board = 0; board < 24; ++board)
    {
        const int32_t colours = 2 + board % 3;
        LevelData* level = Random(random, 5 + board % 3, 6 + board % 2, colours);
        if (board % 4 == 3)
        {
            level->GetCell(1, 1)->SetElement(PieceOf('s'));
            level->GetCell(2, 3)->SetElement(PieceOf('k'));
        }
        auto* hint = Tarvik::New<BestMoveHintStep>(level);
        for (int32_t change = 0; change < 12; ++change)
        {
            const std::string where = "board " + std::to_string(board) + " change " + std::to_string(change);
            switch (change % 3)
            {
            case 0:
                EXPECT_EQ(".", TrialMismatches(level)) << where;
                EXPECT_EQ(FreshRuns(level), SweptRuns(level)) << where;
                EXPECT_EQ(FreshHint(level), SearchedHint(level, hint)) << where;
                break;
            case 1:
                EXPECT_EQ(FreshHint(level), SearchedHint(level, hint)) << where;
                EXPECT_EQ(FreshMoves(level), SearchedMoves(level)) << where;
                EXPECT_EQ(FreshRuns(level), SweptRuns(level)) << where << ": after the trials";
                break;
            default:
                EXPECT_EQ(FreshMoves(level), SearchedMoves(level)) << where;
                EXPECT_EQ(FreshHint(level), SearchedHint(level, hint)) << where;
                EXPECT_EQ(FreshRuns(level), SweptRuns(level)) << where << ": after the trials";
                break;
            }
            Change(random, level, colours);
        }
        hint->CleanUp();
    }
}

TEST_F(BoardSearchTest, StagesOfEveryShapeAreSweptAndSearchedAsTheCellsDo)
{
    // The sweep and the trials tell a stage of up to 128 records all at once and a larger one record by record:
    // single rows and columns, stages one record short of, at and past that size, rows of 64 and 128 records
    // (two rows or one row apart is the whole stage). Each after a few changes, with trials in between.
    const struct
    {
        int32_t rows;
        int32_t columns;
    } shapes[] = {{1, 5},  {5, 1},  {2, 2},   {3, 3},   {1, 127}, {1, 128}, {2, 64},  {4, 32},
                  {8, 16}, {16, 8}, {127, 1}, {128, 1}, {3, 43},  {9, 15},  {1, 130}, {12, 12}};
    std::mt19937 random(20270104);
    for (const auto& shape : shapes)
        for (int32_t colours = 2; colours <= 3; ++colours)
        {
            LevelData* level = Random(random, shape.rows, shape.columns, colours);
            // Colours far from the usual small numbers, on either side, tell as any other.
            if (colours == 3)
                for (int32_t row = 0; row < shape.rows; ++row)
                    for (int32_t column = 0; column < shape.columns; ++column)
                        if (ElementBase* piece = level->GetCell(row, column)->Element; piece != nullptr)
                            piece->ColorId = piece->ColorId == 2 ? -5 : piece->ColorId == 3 ? 1000 : piece->ColorId;
            BoardCell::MarkBoardChanged();
            auto* hint = Tarvik::New<BestMoveHintStep>(level);
            for (int32_t change = 0; change < 4; ++change)
            {
                const std::string where = std::to_string(shape.rows) + "x" + std::to_string(shape.columns) + ", " +
                                          std::to_string(colours) + " colours, change " + std::to_string(change);
                EXPECT_EQ(".", TrialMismatches(level)) << where;
                EXPECT_EQ(FreshRuns(level), SweptRuns(level)) << where;
                EXPECT_EQ(FreshMoves(level), SearchedMoves(level)) << where;
                EXPECT_EQ(FreshHint(level), SearchedHint(level, hint)) << where;
                EXPECT_EQ(FreshRuns(level), SweptRuns(level)) << where << ": after the trials";
                for (int32_t k = 0; k < 3; ++k)
                    Change(random, level, colours);
            }
            hint->CleanUp();
        }
}

TEST_F(BoardSearchTest, TheShapeScanFindsWhatAPlainScanOfEverySizeFinds)
{
    // Dense boards of two and three colours hold long lines, tees, corners and pluses; some cells are in a group
    // already. The scan, which skips the sizes that cannot fit, must find the same groups in the same order.
    std::mt19937 random(20270103);
    for (int32_t board = 0; board < 60; ++board)
    {
        const int32_t colours = 2 + board % 2;
        std::vector<std::string> rows(7, std::string(7, '1'));
        for (std::string& row : rows)
            for (char& c : row)
                c = static_cast<char>('1' + random() % static_cast<uint32_t>(colours));
        const auto grouped = [&](LevelData* level)
        {
            if (board % 3 != 0)
                return;
            auto* group = Tarvik::New<MatchGroup>();
            group->Cells = Tarvik::New<Tarvik::List<BoardCell*>>();
            for (int32_t column = 0; column < 3; ++column)
                group->Cells->Add(level->GetCell(board % 7, column));
            group->Pivot = (*group->Cells)[0];
            level->get_Runtime()->AttackGroups->Add(group);
        };
        LevelData* plain = Board(rows);
        grouped(plain);
        const std::string expected = PlainScan(plain);
        LevelData* level = Board(rows);
        grouped(level);
        auto* step = Tarvik::New<MatchShapeStep>(level);
        step->FindGroups();
        EXPECT_EQ(expected, Groups(level)) << "board " << board;
    }
}
TEST_F(BoardSearchTest, TheCleanUpSweepsEveryCellOfTheMapPastTheStage)
{
    // A map of 6 rows and 5 columns whose stage is its first 3 rows: marks go everywhere, and spent pieces
    // without overlays leave their cells wherever they stand, the last cell of the map included.
    LevelData* level = Level(6, 5, {0, 0}, {5, 3});
    for (int32_t row = 0; row < 6; ++row)
        for (int32_t column = 0; column < 5; ++column)
            level->GetCellAt(row, column)->SetElement(PieceOf(static_cast<char>('1' + (row + column) % 4)));
    const struct
    {
        int32_t row;
        int32_t column;
    } marked[] = {{0, 0}, {2, 4}, {3, 0}, {5, 4}}, spent[] = {{1, 2}, {3, 4}, {5, 4}};
    for (const auto& at : marked)
        level->GetCellAt(at.row, at.column)->Element->IsMarked = true;
    for (const auto& at : spent)
        level->GetCellAt(at.row, at.column)->SetElement(Tarvik::New<ElementKind12>());
    auto* covered = Tarvik::New<ElementKind12>();
    covered->Overlays->Add(Tarvik::New<OverlayKind9>());
    level->GetCellAt(5, 0)->SetElement(covered);
    level->GetCellAt(4, 1)->Element->IsMarked = true;

    Tarvik::New<MatchCleanupStep>(level)->Execute();
    std::string left;
    for (int32_t row = 0; row < 6; ++row)
        for (int32_t column = 0; column < 5; ++column)
        {
            ElementBase* element = level->GetCellAt(row, column)->Element;
            const std::string at = Text(Vector2Int(column, row));
            if (element == nullptr)
                left += at + " empty ";
            else if (element->IsMarked)
                left += at + " marked ";
        }
    EXPECT_EQ("(2,1) empty (4,3) empty (4,5) empty ", left);
    EXPECT_EQ(covered, level->GetCellAt(5, 0)->Element) << "a spent piece under an overlay stays";
}
} // namespace searchtest
