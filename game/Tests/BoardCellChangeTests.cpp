// The record of changed cells: a reader's mark names every cell put in through SetElement since, in order, until
// a wide change comes or more puts than the record keeps; and the gravity step, which reads only the named
// cells, must still see every change behind a wide change or an overflowing record.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/views/ColouredElement.h"
#include "game/views/steps/GravityStep.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;

class BoardCellChangeTest : public gametest::BoardTest
{
protected:
    static ColouredElement* Piece()
    {
        auto* piece = Tarvik::New<ColouredElement>();
        piece->ColorId = 1;
        return piece;
    }
    // The cells the record names since the mark, or none and false when it cannot tell.
    static bool Named(uint64_t mark, std::vector<BoardCell*>& cells)
    {
        cells.clear();
        if (!BoardCell::ChangesKnownSince(mark))
            return false;
        for (uint64_t stamp = mark + 1; stamp <= BoardCell::BoardStamp(); ++stamp)
            cells.push_back(BoardCell::ChangedAt(stamp));
        return true;
    }
};

TEST_F(BoardCellChangeTest, TheRecordNamesEveryPutSinceAMarkInOrder)
{
    LevelData* level = Level(2, 2, {0, 0}, {2, 2});
    BoardCell* a = level->GetCellAt(0, 0);
    BoardCell* b = level->GetCellAt(1, 1);
    const uint64_t mark = BoardCell::BoardStamp();
    std::vector<BoardCell*> cells;
    ASSERT_TRUE(Named(mark, cells));
    EXPECT_TRUE(cells.empty()) << "nothing put in yet";

    a->SetElement(Piece());
    b->SetElement(Piece());
    a->SetElement(nullptr);
    BoardCell::SwapElements(a, b);
    ASSERT_TRUE(Named(mark, cells));
    EXPECT_EQ((std::vector<BoardCell*>{a, b, a, a, b}), cells) << "each put, a cell as often as it was put in";
    ASSERT_TRUE(Named(mark + 3, cells));
    EXPECT_EQ((std::vector<BoardCell*>{a, b}), cells) << "a later mark: the swap only";
}

TEST_F(BoardCellChangeTest, AWideChangeOrMorePutsThanTheRecordKeepsLeaveTheReaderToReadEverything)
{
    const struct
    {
        std::string name;
        std::function<void(LevelData*)> change;
        bool known;
    } cases[] = {
        {"puts that fill the record", [](LevelData* level)
         {
             for (uint64_t i = 1; i < BoardCell::kChangeRecord; ++i)
                 level->GetCellAt(0, 0)->SetElement(nullptr);
         },
         true},
        {"one put more than the record keeps", [](LevelData* level)
         {
             for (uint64_t i = 0; i < BoardCell::kChangeRecord; ++i)
                 level->GetCellAt(0, 0)->SetElement(nullptr);
         },
         false},
        {"a change marked wide", [](LevelData*) { BoardCell::MarkBoardChanged(); }, false},
        {"a cell made", [](LevelData*) { Tarvik::New<BoardCell>(); }, false},
        {"a gravity turned", [](LevelData* level) { level->GetCellAt(0, 1)->SetGravity(Vector2Int(1, 0)); }, false},
        {"a cell moved", [](LevelData* level) { level->GetCellAt(0, 1)->SetPosition(Vector2Int(1, 1)); }, false},
        {"a cell taken from the map", [](LevelData* level) { level->get_Map()->Set(1, 0, nullptr); }, false},
    };
    for (const auto& c : cases)
    {
        LevelData* level = Level(2, 2, {0, 0}, {2, 2});
        level->GetCellAt(1, 1)->SetElement(Piece());
        const uint64_t mark = BoardCell::BoardStamp();
        level->GetCellAt(1, 1)->SetElement(nullptr);
        c.change(level);
        std::vector<BoardCell*> cells;
        EXPECT_EQ(c.known, Named(mark, cells)) << c.name;
        if (c.known)
        {
            ASSERT_EQ(BoardCell::kChangeRecord, cells.size()) << c.name;
            EXPECT_EQ(level->GetCellAt(1, 1), cells.front()) << c.name << ": the oldest put is still named";
        }
    }
}

// A board as text, row 0 first: '.' empty, '1' a piece, '#' a wall.
std::vector<std::string> Print(LevelData* level)
{
    std::vector<std::string> rows;
    for (int32_t row = 0; row < level->get_RowCount(); ++row)
    {
        std::string line;
        for (int32_t column = 0; column < level->get_ColumnCount(); ++column)
        {
            BoardCell* cell = level->GetCellAt(row, column);
            line += cell == nullptr ? 'x' : cell->get_Kind() == kCellWall ? '#' : cell->get_IsEmpty() ? '.' : '1';
        }
        rows.push_back(line);
    }
    return rows;
}

// Between two runs, a change the gravity step would miss if it trusted the record beyond what it names.
TEST_F(BoardCellChangeTest, GravitySeesChangesBehindAWideChangeOrAnOverflowingRecord)
{
    const struct
    {
        std::string name;
        std::function<void(LevelData*, LevelData*)> change; // the board played, and another one
        std::vector<std::string> after;
    } cases[] = {
        {"a piece taken out, then more puts on another board than the record keeps",
         [](LevelData* level, LevelData* other)
         {
             level->GetCellAt(2, 0)->SetElement(nullptr);
             for (uint64_t i = 0; i <= BoardCell::kChangeRecord; ++i)
                 other->GetCellAt(0, 0)->SetElement(nullptr);
         },
         {"1.", "..", "11"}},
        {"a piece taken out, with puts on another board that fill the record",
         [](LevelData* level, LevelData* other)
         {
             level->GetCellAt(2, 0)->SetElement(nullptr);
             for (uint64_t i = 1; i < BoardCell::kChangeRecord; ++i)
                 other->GetCellAt(0, 0)->SetElement(nullptr);
         },
         {"1.", "..", "11"}},
        {"a gravity turned toward an empty cell",
         [](LevelData* level, LevelData*) { level->GetCellAt(0, 0)->SetGravity(Vector2Int(1, 0)); },
         {".1", ".1", "11"}},
        {"a blocking effect lifted from an empty cell",
         [](LevelData* level, LevelData*)
         {
             level->GetCellAt(1, 0)->get_Effects()->Clear();
             BoardCell::MarkBoardChanged();
         },
         {"..", "11", "11"}},
        {"a wall put in below a piece",
         [](LevelData* level, LevelData*)
         {
             level->GetCellAt(1, 0)->SetElement(level->GetCellAt(2, 0)->Element);
             level->GetCellAt(2, 0)->SetElement(nullptr);
             PutCell(level, 2, 0, Tarvik::New<WallCell>());
         },
         {"1.", "11", "#1"}},
    };
    for (const auto& c : cases)
    {
        // "1." over "b1" over "11": the piece at the top left rests on the empty cell under a blocking effect. A
        // piece taken out of the bottom row lets the piece above its side slide in; the top left one stays, as
        // the cell it would slide into is open up to the map's edge, from where it may still be filled.
        LevelData* level = Level(3, 2, {0, 0}, {2, 3});
        LevelData* other = Level(1, 1, {0, 0}, {1, 1});
        for (const Vector2Int p : {Vector2Int(0, 0), Vector2Int(1, 1), Vector2Int(0, 2), Vector2Int(1, 2)})
            level->GetCellAt(p.m_Y, p.m_X)->SetElement(Piece());
        level->GetCellAt(1, 0)->get_Effects()->Add(Tarvik::New<CellEffectKind5>());
        auto* gravity = Tarvik::New<GravityStep>(level);
        Listen(gravity);
        gravity->Execute();
        ASSERT_EQ(std::vector<int32_t>{3}, TakeReports()) << c.name << ": the board rests before the change";
        ASSERT_EQ((std::vector<std::string>{"1.", ".1", "11"}), Print(level)) << c.name;
        c.change(level, other);
        while (true)
        {
            gravity->Execute();
            if (TakeReports() != std::vector<int32_t>{1})
                break;
        }
        EXPECT_EQ(c.after, Print(level)) << c.name;
    }
}
} // namespace
