// The gravity step against the plain walk (every cell of the whole map asked in every pass): on hand-drawn
// and on generated boards with walls, gaps, holes in the map, blocked cells, moving pieces, barricades, turned
// gravities and stage windows, run after run with the boards struck, refilled and rebuilt in between, every
// cell must hold the same piece with the same marks after every run.

#include "game/Tests/BoardTestFixture.h"
#include "game/Tests/PlainGravityWalk.h"

#include "game/board/model/Barricade.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/UnitElement.h"
#include "game/views/ColouredElement.h"
#include "game/views/steps/GravityStep.h"

#include <random>
#include <string>
#include <vector>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;

// A board as text, row 0 first. Cells: '.' empty, a digit a coloured piece, 'H' a moving piece (kind 4), 'E' a
// blocking unit, '#' a wall, 'g' an empty gap, 'G' a gap holding a piece, 'k' an empty gap under a blocking
// effect, 'b' an empty cell under a blocking effect, 'B' the same holding a piece, 'x' no cell. Gravities, where given,
// one character a cell: 'v' down,
// '^' up, '>' right, '<' left, 'o' none.
struct BoardText
{
    std::vector<std::string> rows;
    std::vector<std::string> gravities = {};
    std::vector<std::pair<Vector2Int, Vector2Int>> bars = {};
    Vector2Int stageFrom = {0, 0};
    Vector2Int stageTo = {-1, -1}; // the whole map
};

Vector2Int GravityOf(char c)
{
    switch (c)
    {
    case '^':
        return {0, -1};
    case '>':
        return {1, 0};
    case '<':
        return {-1, 0};
    case 'o':
        return {0, 0};
    default:
        return {0, 1};
    }
}

class GravityWalkTest : public gametest::BoardTest
{
protected:
    // Every piece made is numbered in its colour field, so that the two boards' pieces can be told apart.
    ElementBase* Make(char c, int32_t& serial)
    {
        ElementBase* element = nullptr;
        if (c == 'H')
            element = Tarvik::New<MovingElement>();
        else if (c == 'E')
            element = Tarvik::New<ElementKind2>();
        else
            element = Tarvik::New<ColouredElement>();
        element->ColorId = ++serial;
        return element;
    }
    LevelData* Build(const BoardText& text, int32_t& serial)
    {
        const auto height = static_cast<int32_t>(text.rows.size());
        const auto width = static_cast<int32_t>(text.rows[0].size());
        const Vector2Int to = text.stageTo.m_X < 0 ? Vector2Int(width, height) : text.stageTo;
        LevelData* level = Level(height, width, text.stageFrom, to);
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
            {
                const char c = text.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                if (c == 'x')
                {
                    level->get_Map()->Set(row, column, nullptr);
                    continue;
                }
                BoardCell* cell = level->GetCellAt(row, column);
                if (c == '#')
                    cell = PutCell(level, row, column, Tarvik::New<WallCell>());
                else if (c == 'g' || c == 'G' || c == 'k')
                    cell = PutCell(level, row, column, Tarvik::New<GapCell>());
                if (!text.gravities.empty())
                    cell->Gravity =
                        GravityOf(text.gravities[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
                if (c == 'b' || c == 'B' || c == 'k')
                    cell->get_Effects()->Add(Tarvik::New<CellEffectKind5>());
                if ((c >= '0' && c <= '9') || c == 'H' || c == 'E' || c == 'G' || c == 'B')
                    cell->SetElement(Make(c, serial));
            }
        for (const auto& [from, barTo] : text.bars)
        {
            auto* barricade = Tarvik::New<Barricade>();
            barricade->From = from;
            barricade->To = barTo;
            level->Barricades->Add(barricade);
        }
        return level;
    }

    // Each place as a word: the cell's class, the piece's number and the gravity marks.
    static std::vector<std::string> State(LevelData* level)
    {
        std::vector<std::string> cells;
        BoardMap* map = level->get_Map();
        for (int32_t row = 0; row < map->GetLength(0); ++row)
        {
            std::string line;
            for (int32_t column = 0; column < map->GetLength(1); ++column)
            {
                BoardCell* cell = map->Get(row, column);
                if (cell == nullptr)
                {
                    line += " x";
                    continue;
                }
                line += " " + std::to_string(cell->get_Kind()) + ":" +
                        (cell->Element == nullptr ? std::string("-") : std::to_string(cell->Element->ColorId));
                line += cell->Reserved ? "r" : "";
                line += cell->AlternateSide ? "a" : "";
                if (cell->HasFallOrigin)
                    line += "o" + std::to_string(cell->FallOrigin.m_X) + "," + std::to_string(cell->FallOrigin.m_Y);
            }
            cells.push_back(line);
        }
        return cells;
    }

    // The two boards after the same changes between runs: struck pieces, a refilled top row, pieces traded,
    // now and then a blocking effect laid or lifted, and a cell replaced, a gravity turned or the stage moved on.
    struct Changes
    {
        std::mt19937 random;
        int32_t serial = 100000;
    };
    void Change(LevelData* level, Changes& changes, int32_t run)
    {
        BoardMap* map = level->get_Map();
        const int32_t rows = map->GetLength(0);
        const int32_t columns = map->GetLength(1);
        auto pick = [&](int32_t n) { return static_cast<int32_t>(changes.random() % static_cast<uint32_t>(n)); };
        for (int32_t strikes = pick(3); strikes > 0; --strikes)
            if (BoardCell* cell = map->Get(pick(rows), pick(columns)))
                cell->SetElement(nullptr);
        for (int32_t column = 0; column < columns; ++column)
        {
            BoardCell* cell = map->Get(0, column);
            if (cell != nullptr && cell->Element == nullptr && cell->get_Kind() == kCellPlain && pick(3) != 0)
                cell->SetElement(Make(pick(8) == 0 ? 'H' : '1', changes.serial));
        }
        // Two cells trade pieces: each cell's element stamp moves, nothing wide.
        if (pick(2) == 0)
        {
            BoardCell* a = map->Get(pick(rows), pick(columns));
            BoardCell* b = map->Get(pick(rows), pick(columns));
            if (a != nullptr && b != nullptr && a != b)
                BoardCell::SwapElements(a, b);
        }
        // A blocking effect laid on a cell or lifted from it, as the game's steps do: a wide change, with no
        // element put anywhere, that the blocked empty cells must be read anew for.
        if (run % 4 == 1)
            if (BoardCell* cell = map->Get(pick(rows), pick(columns)))
            {
                if (cell->get_Effects()->Count() != 0)
                    cell->get_Effects()->Clear();
                else
                    cell->get_Effects()->Add(Tarvik::New<CellEffectKind5>());
                BoardCell::MarkBoardChanged();
            }
        if (run % 4 == 3)
        {
            const int32_t row = pick(rows);
            const int32_t column = pick(columns);
            switch (pick(3))
            {
            case 0:
                if (BoardCell* cell = map->Get(row, column))
                    cell->SetGravity(GravityOf("v<>^"[pick(4)]));
                break;
            case 1:
                PutCell(level, row, column,
                        pick(2) == 0 ? static_cast<BoardCell*>(Tarvik::New<WallCell>()) : Tarvik::New<BoardCell>());
                break;
            default:
                if (level->get_StageHeight() < rows)
                {
                    LevelStage* stage = (*level->Stages)[level->CurrentStage];
                    level->Stages->Add(
                        Tarvik::New<LevelStage>(stage->From + Vector2Int(0, 1), stage->To + Vector2Int(0, 1)));
                    level->CurrentStage = level->Stages->Count() - 1;
                }
            }
        }
    }

    // The step and the plain walk on two copies of the board, run after run; true when they agreed throughout.
    void Compare(const BoardText& text, uint32_t seed, const std::string& name, int32_t runs = 14)
    {
        int32_t serialA = 0;
        int32_t serialB = 0;
        LevelData* stepBoard = Build(text, serialA);
        LevelData* plainBoard = Build(text, serialB);
        auto* gravity = Tarvik::New<GravityStep>(stepBoard);
        Listen(gravity);
        gravity->Enter();
        auto* heavy = Tarvik::New<Tarvik::List<BoardCell*>>();
        gametest::PlainGravityWalk walk{plainBoard, heavy, 0};
        Changes changesA{std::mt19937(seed)};
        Changes changesB{std::mt19937(seed)};
        for (int32_t run = 0; run < runs; ++run)
        {
            gravity->Execute();
            const bool moved = walk.Run();
            ASSERT_EQ(std::vector<int32_t>{moved ? 1 : 3}, TakeReports()) << name << ", run " << run;
            ASSERT_EQ(State(plainBoard), State(stepBoard)) << name << ", run " << run;
            if (run % 5 == 4)
            {
                // A pass of its own, as the step's registered call makes it: the marks of the run stand.
                Change(stepBoard, changesA, run);
                Change(plainBoard, changesB, run);
                EXPECT_EQ(walk.Pass(), gravity->FallPass()) << name << ", pass after run " << run;
                ASSERT_EQ(State(plainBoard), State(stepBoard)) << name << ", pass after run " << run;
            }
            Change(stepBoard, changesA, run);
            Change(plainBoard, changesB, run);
        }
        falls += walk.falls;
    }
    int32_t falls = 0; // the plain walk's, over every board compared

    // A generated board: mostly pieces, with every kind of cell; gravities down, all one other way, or mixed;
    // barricades and a stage window on some.
    static BoardText Generated(uint32_t seed)
    {
        std::mt19937 random(seed);
        auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
        BoardText text;
        const int32_t rows = 3 + pick(9);
        const int32_t columns = 3 + pick(9);
        const char* kinds = "111111111111111....#gGkxHEbB";
        const auto kindCount = static_cast<int32_t>(std::char_traits<char>::length(kinds));
        for (int32_t row = 0; row < rows; ++row)
        {
            std::string line;
            for (int32_t column = 0; column < columns; ++column)
                line += kinds[pick(kindCount)];
            text.rows.push_back(line);
        }
        const int32_t gravity = pick(3);
        if (gravity != 0)
        {
            const char one = "v<>^"[pick(4)];
            for (int32_t row = 0; row < rows; ++row)
            {
                std::string line;
                for (int32_t column = 0; column < columns; ++column)
                    line += gravity == 1 ? one : (pick(4) == 0 ? "v<>^o"[pick(5)] : 'v');
                text.gravities.push_back(line);
            }
        }
        if (pick(3) == 0)
            for (int32_t bars = 1 + pick(4); bars > 0; --bars)
            {
                const Vector2Int from(pick(columns), pick(rows));
                text.bars.push_back({from, from + (pick(2) == 0 ? Vector2Int(1, 0) : Vector2Int(0, 1))});
            }
        if (pick(4) == 0)
        {
            text.stageFrom = Vector2Int(0, pick(2));
            text.stageTo = Vector2Int(columns, rows - pick(2));
        }
        return text;
    }
};

TEST_F(GravityWalkTest, TheStepFallsAsThePlainWalkOnDrawnBoards)
{
    const struct
    {
        const char* name;
        BoardText board;
    } cases[] = {
        {"columns emptied under full rows", {{"1111111", "1111111", "11.1111", "11.1.11", "11...11", "1111111"}}},
        {"pieces over walls and blocked cells stay, beside them they slide",
         {{"11111", "1111.", "##b1.", "1..B.", "....."}}},
        {"gaps, a gap holding a piece and holes in the map", {{"1111", "1g1G", "1gx.", "....", "x..."}}},
        {"a blocked gap in a chain lets pieces through, a blocked last gap does not",
         {{"11111", "1k1k1", "1g1.1", "1.1.1", "....."}}},
        {"moving pieces go first", {{"1H1H", "1#1.", "....", "..E."}}},
        {"barricades under and beside pieces",
         {{"111", "111", "..."}, {}, {{{1, 1}, {1, 2}}, {{0, 1}, {0, 2}}, {{1, 0}, {2, 0}}}}},
        {"a barricade over a free cell at the map's edge lets a piece slide in, one under a piece stops its fall",
         {{"x11", ".#.", "..."}, {}, {{{0, 0}, {0, 1}}, {{2, 0}, {2, 1}}}}},
        {"the stage ends above the map's last row", {{"111", "1.1", "...", "..."}, {}, {}, {0, 0}, {3, 3}}},
        {"sideways and upward gravities", {{"1.1.", "1111", ".1..", "1.11"}, {">>>>", "<<<<", "^^^^", "vovv"}}},
        {"falls in a circle", {{"1.", ".1"}, {">v", "^<"}}},
        {"a board of more than one word of places",
         {{"1111111111", "1111111111", "11..111.11", "1.11..1111", "111111.111", "1111111111", "11111111..",
           ".111111111", "1111#11111", "11111g1111", "1111111111"}}},
        {"more than one word, turned gravities",
         {{"111111111", "111.11111", "11111#111", "1.1111111", "111111111", "11.111111", "111111111", "1111111.1"},
          {">>>>>>>>>", "vvvvvvvvv", "vvvv<vvvv", "vvvvvvvvv", "^^^^^^^^^", "vvvvvvvvv", "vvvvvvvvv", "vvvvvvvvv"}}},
    };
    uint32_t seed = 1;
    for (const auto& c : cases)
    {
        falls = 0;
        Compare(c.board, seed++, c.name);
        EXPECT_GT(falls, 0) << c.name << ": nothing fell";
    }
}

TEST_F(GravityWalkTest, TheStepFallsAsThePlainWalkOnGeneratedBoards)
{
    for (uint32_t seed = 1; seed <= 300; ++seed)
        Compare(Generated(seed), seed, "board " + std::to_string(seed));
    EXPECT_GT(falls, 300 * 10) << "the boards hardly moved";
}

// Where a cell does not stand at its own place, or stands at two, a fall changes more than the two places it
// names: the step must still fall as the walk does.
TEST_F(GravityWalkTest, CellsOutOfPlaceOrListedTwiceFallAsThePlainWalk)
{
    for (int32_t variant = 0; variant < 2; ++variant)
    {
        int32_t serialA = 0;
        int32_t serialB = 0;
        const BoardText text{{"111", "1.1", "...", "..."}};
        LevelData* boards[2] = {Build(text, serialA), Build(text, serialB)};
        for (LevelData* level : boards)
        {
            if (variant == 0)
                level->GetCellAt(3, 2)->SetPosition(Vector2Int(1, 3)); // reads as its left neighbour's place
            else
                level->get_Map()->Set(3, 0, level->GetCellAt(2, 2)); // one cell at two places
        }
        auto* gravity = Tarvik::New<GravityStep>(boards[0]);
        Listen(gravity);
        gametest::PlainGravityWalk walk{boards[1], Tarvik::New<Tarvik::List<BoardCell*>>(), 0};
        for (int32_t run = 0; run < 6; ++run)
        {
            gravity->Execute();
            const bool moved = walk.Run();
            ASSERT_EQ(std::vector<int32_t>{moved ? 1 : 3}, TakeReports()) << variant << ", run " << run;
            ASSERT_EQ(State(boards[1]), State(boards[0])) << variant << ", run " << run;
        }
    }
}
} // namespace
