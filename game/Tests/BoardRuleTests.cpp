// The board's rules on small boards drawn as text: runs of matching elements, the search for possible
// moves, the fall rules (straight, through gaps, diagonal slides), and the board queries of the views.
//
// Board text, one string per row from row 0: '0' to 'D' a standard piece of colour 0 to 20, '.' an empty plain
// cell, '#' a wall, 'g' an empty gap, 'G' a gap holding a piece of colour 1, 'E' an enemy unit (colour 0).

#include "game/Tests/BoardTestFixture.h"
#include "game/Tests/MoveSearchOracle.h"
#include "game/board/model/BoardRandom.h"

#include "game/board/model/Barricade.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/FallRules.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/MoveFinder.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StageGrid.h"
#include "game/board/model/UnitElement.h"
#include "game/views/pieces/BoardQuery.h"


#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ruletest
{
// A piece whose match test raises, as a faulty element kind would.
class RaisingPiece final : public Game::ColouredElement
{
    TARVIK_CLASS(RaisingPiece, Game::ColouredElement)

public:
    // Needs no return statement, because Throw does not come back to the caller.
    bool CanMatchWith(Game::ElementBase*) override { Tarvik::Throw<Tarvik::InvalidOperationException>(); }
    // Announces a rule that has to be asked through CanMatchWith. Comparing kind and colour alone
    // would pass this piece by without raising.
    bool get_HasOwnMatchRule() override { return true; }
};
// A piece whose own rule takes any piece that matches, whatever its colour.
class WildPiece final : public Game::ColouredElement
{
    TARVIK_CLASS(WildPiece, Game::ColouredElement)

public:
    // Tests for null before reading the match class, and refuses class 0, so pieces that join no
    // runs stay out even beside a wild piece.
    bool CanMatchWith(Game::ElementBase* other) override { return other != nullptr && other->get_MatchClass() != 0; }
    bool get_HasOwnMatchRule() override { return true; }
};
} // namespace ruletest

TARVIK_REGISTER(ruletest::RaisingPiece, kitstest::kTestImage, "GameTests", "RaisingPiece") {}
TARVIK_REGISTER(ruletest::WildPiece, kitstest::kTestImage, "GameTests", "WildPiece") {}

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;

using Edge = std::pair<Vector2Int, Vector2Int>;

// Written column first, as the vectors are, while GetCellAt takes the row first. The expected
// texts in the tables follow this order.
std::string Text(Vector2Int p)
{
    return "(" + std::to_string(p.m_X) + "," + std::to_string(p.m_Y) + ")";
}

// A missing cell becomes a word, so tests can compare an absent target or neighbour as text like a
// present one.
std::string Text(BoardCell* cell)
{
    return cell == nullptr ? "none" : Text(cell->Position);
}

// Turns board text into levels, and cells and runs back into text, so the case tables below can
// state boards and expected results as plain strings.
class BoardRuleTest : public gametest::BoardTest
{
protected:
    // The map of the text; the stage is the whole map unless `stageTo` is given.
    static LevelData* Board(const std::vector<std::string>& rows, std::optional<Vector2Int> stageTo = {},
                            Vector2Int gravity = {0, 1})
    {
        // The width comes from the first row, so the text needs at least one row and no row may be
        // shorter than the first.
        const auto height = static_cast<int32_t>(rows.size());
        const auto width = static_cast<int32_t>(rows[0].size());
        LevelData* level = Level(height, width, {0, 0}, stageTo.value_or(Vector2Int(width, height)));
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
            {
                const char c = rows[row][column];
                BoardCell* cell = level->GetCellAt(row, column);
                // Walls and gaps are new cell objects put in place of the plain one. The local
                // pointer must follow the exchange, or the gravity and the element below would go
                // to the discarded cell.
                if (c == '#')
                    cell = PutCell(level, row, column, Tarvik::New<WallCell>());
                else if (c == 'g' || c == 'G')
                    cell = PutCell(level, row, column, Tarvik::New<GapCell>());
                cell->Gravity = gravity;
                // The range runs through the character codes, so the signs between 9 and A count
                // as colours too: the colon is 10, the at sign 16, A is 17 and D is 20. E comes
                // directly after D, which leaves it free for the enemy.
                if (c >= '0' && c <= 'D')
                    cell->SetElement(Piece(c - '0'));
                else if (c == 'G')
                    cell->SetElement(Piece(1));
                else if (c == 'E')
                    cell->SetElement(Tarvik::New<ElementKind2>());
            }
        return level;
    }
    static ColouredElement* Piece(int32_t colour)
    {
        auto* piece = Tarvik::New<ColouredElement>();
        piece->ColorId = colour;
        return piece;
    }
    // Keeps the two ends in the order given, so a case can store the same barricade either way
    // round.
    static void Bar(LevelData* level, Vector2Int from, Vector2Int to)
    {
        auto* barricade = Tarvik::New<Barricade>();
        barricade->From = from;
        barricade->To = to;
        level->Barricades->Add(barricade);
    }
    // Swaps x and y into the row and column order of GetCellAt. The coordinates are those of the
    // map, not of the stage.
    static BoardCell* At(LevelData* level, Vector2Int p) { return level->GetCellAt(p.m_Y, p.m_X); }
    // Keeps the list's order, so comparing the text checks the order in which a run was collected
    // as well as its cells.
    static std::string Cells(Tarvik::List<BoardCell*>* cells)
    {
        std::string text;
        for (BoardCell* cell : *cells)
            text += Text(cell);
        return text;
    }
};

TEST_F(BoardRuleTest, RunsGrowBothWaysFromTheStartCellAndNeedThreeCells)
{
    // A run lists the start cell, then the cells towards index 0 moving outwards, then those on
    // the other side: from the middle of five that is 2, 1, 0, 3, 4. With fewer than three cells
    // the list is empty and does not hold the start alone.
    const struct
    {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Edge> bars;
        Vector2Int start;
        bool vertical;
        const char* run;
    } cases[] = {
        {"three, from the first", {"111"}, {}, {0, 0}, false, "(0,0)(1,0)(2,0)"},
        {"three, from the middle: lower side first", {"111"}, {}, {1, 0}, false, "(1,0)(0,0)(2,0)"},
        {"three, from the last", {"111"}, {}, {2, 0}, false, "(2,0)(1,0)(0,0)"},
        {"two are no run", {"112"}, {}, {0, 0}, false, ""},
        {"a barricade cuts four into two and two", {"1111"}, {{{1, 0}, {2, 0}}}, {0, 0}, false, ""},
        {"a barricade cuts four, from the other side", {"1111"}, {{{2, 0}, {1, 0}}}, {3, 0}, false, ""},
        {"an empty cell ends the run", {"11.11"}, {}, {1, 0}, false, ""},
        {"enemies never chain", {"EEE"}, {}, {1, 0}, false, ""},
        {"a column, towards row 0 first", {"1", "1", "1", "2"}, {}, {0, 1}, true, "(0,1)(0,0)(0,2)"},
        {"the other axis is not looked at", {"1", "1", "1"}, {}, {0, 1}, false, ""},
        {"five, from the middle", {"11111"}, {}, {2, 0}, false, "(2,0)(1,0)(0,0)(3,0)(4,0)"},
        {"one each side, the lower one at the stage's edge", {"1112"}, {}, {1, 0}, false, "(1,0)(0,0)(2,0)"},
        {"a barricade after two still leaves three", {"2111"}, {{{0, 0}, {1, 0}}}, {3, 0}, false, "(3,0)(2,0)(1,0)"},
    };
    for (const auto& c : cases)
    {
        // Each case gets its own level, since barricades are added to it.
        LevelData* level = Board(c.rows);
        for (const Edge& bar : c.bars)
            Bar(level, bar.first, bar.second);
        BoardCell* start = At(level, c.start);
        auto* run = c.vertical ? BoardQueries::VerticalRun(start, level) : BoardQueries::HorizontalRun(start, level);
        EXPECT_EQ(c.run, Cells(run)) << c.name;
        // The yes-or-no test agrees with the runs on both axes.
        const bool any = BoardQueries::HorizontalRun(start, level)->Count() > 0 ||
                         BoardQueries::VerticalRun(start, level)->Count() > 0;
        // HasRun covers both axes. In the column case asked horizontally the expected run is
        // empty, yet HasRun has to be true because of the vertical one.
        EXPECT_EQ(any, BoardQueries::HasRun(start, level)) << c.name;
    }
}

TEST_F(BoardRuleTest, RunsStayInsideTheStageAndSkipElementsWhoseOverlayBlocksMatching)
{
    // The map holds four equal pieces but the stage only three columns, so the run must stop at
    // the stage's edge with a matching piece right behind it.
    LevelData* level = Board({"1111"}, Vector2Int(3, 1));
    EXPECT_EQ("(0,0)(1,0)(2,0)", Cells(BoardQueries::HorizontalRun(At(level, {0, 0}), level)));
    // Compares the list pointers and not their contents: a caller may change the list it got
    // without touching a later answer.
    EXPECT_NE(BoardQueries::HorizontalRun(At(level, {0, 0}), level),
              BoardQueries::HorizontalRun(At(level, {0, 0}), level))
        << "a new list on every call";

    // The overlay sits on the middle piece and cuts the row, leaving the start cell alone on its
    // side.
    At(level, {1, 0})->Element->Overlays->Add(Tarvik::New<OverlayKind9>());
    EXPECT_EQ("", Cells(BoardQueries::HorizontalRun(At(level, {0, 0}), level)));
    EXPECT_FALSE(BoardQueries::CanChain(At(level, {0, 0}), At(level, {1, 0}), level));
}

TEST_F(BoardRuleTest, NeighboursComeUpLeftDownRightInTheStageOrTheMap)
{
    // The stage is the lower-index two by two corner of a three by three map, so the centre cell
    // has all four neighbours in the map but only two in the stage.
    LevelData* level = Board({"...", "...", "..."}, Vector2Int(2, 2));
    auto text = [](Tarvik::Array<BoardCell*>* cells)
    {
        // Reads all four slots. A neighbour that is absent leaves null in its slot and the others
        // do not move up, so the index alone tells the direction.
        std::string t;
        for (int32_t i = 0; i < 4; ++i)
            t += Text((*cells)[i]);
        return t;
    };
    EXPECT_EQ("(1,2)(0,1)(1,0)(2,1)", text(BoardQueries::MapNeighbours(At(level, {1, 1}), level)));
    EXPECT_EQ("none(0,1)(1,0)none", text(BoardQueries::StageNeighbours(At(level, {1, 1}), level)));
    EXPECT_EQ(nullptr, BoardQueries::Neighbour(At(level, {0, 0}), level, {-1, 0}));
}

TEST_F(BoardRuleTest, FindMovesRecordsOneSwapPerCellInItsFirstSucceedingDirection)
{
    // In 1211 the first cell swapped right gives 2111, a run of three, recorded as neighbour (1,0)
    // and start (0,0). The second cell fails to the right, which gives 1121, and succeeds to the
    // left, so the same swap is recorded again with its ends exchanged. An empty cell can be the
    // neighbour but is not itself a start, hence the single move for 11.1.
    const struct
    {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Edge> bars;
        const char* moves; // (neighbour, start) pairs in the order found
    } cases[] = {
        {"the same swap from both sides", {"1211"}, {}, "(1,0)(0,0) (0,0)(1,0) "},
        {"right wins over down for one cell; up from below",
         {"1211", "3:;<", "1=>?", "1@AB"},
         {},
         "(1,0)(0,0) (0,0)(1,0) (0,0)(0,1) "},
        {"right before left when both make a run", {"123", "412", "512"}, {}, "(1,0)(0,0) (2,0)(1,0) (1,0)(2,0) "},
        {"a swap into an empty plain cell counts", {"11.1"}, {}, "(2,0)(3,0) "},
        {"a barricade between the two refuses the swap and cuts the run", {"1121"}, {{{2, 0}, {3, 0}}}, ""},
        {"a wall never swaps", {"11#1"}, {}, ""},
        {"an enemy neither swaps nor matches", {"11E1"}, {}, ""},
        {"nothing to find", {"12", "21"}, {}, ""},
    };
    for (const auto& c : cases)
    {
        LevelData* level = Board(c.rows);
        for (const Edge& bar : c.bars)
            Bar(level, bar.first, bar.second);
        auto* moves = Tarvik::New<Tarvik::List<PossibleMove>>();
        // An entry left from before: FindMoves must clear the list it is given, otherwise this one
        // would show as two absent cells at the start of the text.
        moves->Add(PossibleMove{nullptr, nullptr});
        const bool found = MoveFinder::FindMoves(level, moves);
        std::string text;
        for (const PossibleMove& move : *moves)
            text += Text(move.first) + Text(move.second) + " ";
        EXPECT_EQ(c.moves, text) << c.name;
        EXPECT_EQ(found, moves->Count() > 0) << c.name;

        // Joins the rows of the case to compare them with the board as it stands after the search,
        // since trial swaps must leave no trace.
        std::string after;
        for (const std::string& row : c.rows)
            after += row;
        std::string board;
        for (int32_t row = 0; row < level->get_RowCount(); ++row)
            for (int32_t column = 0; column < level->get_ColumnCount(); ++column)
            {
                BoardCell* cell = level->GetCellAt(row, column);
                // Maps cells back to the board text. Only walls, empty cells, coloured pieces and
                // enemies are told apart; an empty gap would read as an empty plain cell, so a
                // case using gaps needs this extended.
                board += cell->get_Kind() == kCellWall      ? '#'
                         : cell->get_IsEmpty()              ? '.'
                         : cell->Element->get_UnitId() == 1 ? static_cast<char>('0' + cell->Element->ColorId)
                                                            : 'E';
            }
        EXPECT_EQ(after, board) << c.name << ": every element back in place";
    }
}

TEST_F(BoardRuleTest, TheStageGridAnswersAsTheCellsDoOnMixedBoards)
{
    // Seeded boards of three colours with holes, walls, enemies, specials (which match pieces of their colour
    // by their own rule), wild pieces (which match any colour by their own rule), pieces an overlay keeps out
    // of matching, pieces on cells a blocking effect covers,
    // barricades and a stage window inside the map. The grid's run tests must agree with the cells' own, and the move search on the grid with a search
    // that swaps the elements themselves.
    std::mt19937 random(20261219);
    // The loop counter also shapes the stage, so the forty boards differ in window as well as in
    // content.
    for (int32_t board = 0; board < 40; ++board)
    {
        // The window starts at column 0 or 1 and row 0 or 1, is five to seven columns wide and six
        // rows high. The extreme case, start column 1 with width 7, ends at 8 and just fits the
        // map of eight columns.
        const Vector2Int from(board % 2, board % 3 == 0 ? 1 : 0);
        const Vector2Int to(from.m_X + 5 + board % 3, from.m_Y + 6);
        LevelData* level = Level(8, 8, from, to);
        for (int32_t row = 0; row < 8; ++row)
            for (int32_t column = 0; column < 8; ++column)
            {
                BoardCell* cell = level->GetCellAt(row, column);
                // Draws 0 to 6 each produce one special case and the remaining 13 of 20 a plain
                // coloured piece. Together with only three colours this keeps runs and moves
                // frequent enough to be worth comparing.
                const int32_t draw = static_cast<int32_t>(random() % 20);
                if (draw == 0)
                    cell = PutCell(level, row, column, Tarvik::New<WallCell>());
                else if (draw == 1)
                    cell->SetElement(nullptr);
                else if (draw == 2)
                    cell->SetElement(Tarvik::New<ElementKind2>());
                else if (draw == 3)
                {
                    auto* special = Tarvik::New<ElementKind9>();
                    special->ColorId = 1 + static_cast<int32_t>(random() % 3);
                    cell->SetElement(special);
                }
                else if (draw == 6)
                {
                    auto* wild = Tarvik::New<ruletest::WildPiece>();
                    wild->ColorId = 1 + static_cast<int32_t>(random() % 3);
                    cell->SetElement(wild);
                }
                else
                {
                    cell->SetElement(Piece(1 + static_cast<int32_t>(random() % 3)));
                    // Draws 4 and 5 start from an ordinary coloured piece: the overlay changes
                    // whether the piece matches, while the effect belongs to the cell and leaves
                    // the piece as it is.
                    if (draw == 4)
                        cell->Element->Overlays->Add(Tarvik::New<OverlayKind9>());
                    else if (draw == 5)
                        cell->get_Effects()->Add(Tarvik::New<CellEffectKind5>());
                }
            }
        for (int32_t i = 0; i < 4; ++i)
        {
            const Vector2Int a(static_cast<int32_t>(random() % 8), static_cast<int32_t>(random() % 8));
            // Alternates between the right neighbour and the next row. The far end may lie outside
            // the map or the stage, which both sides of the comparison have to cope with.
            Bar(level, a, a + (i % 2 == 0 ? Vector2Int(1, 0) : Vector2Int(0, 1)));
        }

        // The grid is filled only once the board is complete, barricades included, because it
        // holds records read from the cells.
        StageGrid& grid = StageGrid::Fill(level);
        // Stops the test here on a mismatch, since the loops and index calculations below would
        // mean nothing with a wrong width.
        ASSERT_EQ(to.m_X - from.m_X, grid.Width());
        const std::vector<int8_t>& runs = grid.Runs();
        for (int32_t row = 0; row < grid.Height(); ++row)
            for (int32_t column = 0; column < grid.Width(); ++column)
            {
                // Row and column count from the stage's corner, as the grid's do, so the same pair
                // addresses the cell in both.
                BoardCell* cell = level->GetCell(row, column);
                const int32_t index = grid.IndexOf(row, column);
                ASSERT_EQ(cell, grid.CellAt(index));
                // The records as the cells' and elements' own queries give them.
                const StagePiece own = StagePiece::Read(cell->get_IsEmpty() ? nullptr : cell->Element);
                EXPECT_EQ(own.element, grid.PieceAt(index).element) << board << Text(cell);
                EXPECT_EQ(own.flags, grid.PieceAt(index).flags) << board << Text(cell);
                EXPECT_EQ(own.kind, grid.PieceAt(index).kind) << board << Text(cell);
                EXPECT_EQ(own.colour, grid.PieceAt(index).colour) << board << Text(cell);
                EXPECT_EQ(BoardQuery::IsBlocked(cell), grid.Is(index, StageGrid::kBlocked)) << board << Text(cell);
                EXPECT_EQ(cell->get_Kind() == kCellPlain, grid.Is(index, StageGrid::kPlain)) << board << Text(cell);
                EXPECT_EQ(BoardQueries::HasRun(cell, level), grid.HasRun(row, column)) << board << Text(cell);
                // The grid answers the same question in two ways, per cell and in one pass over
                // the stage. With the line above, both are tied to the cells' own answer.
                EXPECT_EQ(grid.HasRun(row, column), runs[static_cast<std::size_t>(grid.IndexOf(row, column))] != 0)
                    << board << Text(cell) << ": the sweep of the whole stage";
                int32_t lower = 0;
                int32_t upper = 0;
                // Span counts the chaining cells on each side without the start cell. One below
                // and one above give 1 + 1 + 1 = 3, the length of the list; a total under 2 is no
                // run and must go with an empty list.
                grid.Span(row, column, true, lower, upper);
                const int32_t across = BoardQueries::HorizontalRun(cell, level)->Count();
                EXPECT_EQ(across, lower + upper >= 2 ? 1 + lower + upper : 0) << board << Text(cell);
                grid.Span(row, column, false, lower, upper);
                const int32_t along = BoardQueries::VerticalRun(cell, level)->Count();
                EXPECT_EQ(along, lower + upper >= 2 ? 1 + lower + upper : 0) << board << Text(cell);
            }

        // The search by swapping elements: every free cell with an element, right, left, up, down, first
        // success only.
        const std::string expected = MoveSearchOracle(level);
        auto* moves = Tarvik::New<Tarvik::List<PossibleMove>>();
        // One expected text checks three answers: whether FindMoves reports success, the moves
        // with their order, and HasAnyMove, which takes no list.
        EXPECT_EQ(!expected.empty(), MoveFinder::FindMoves(level, moves)) << board;
        std::string found;
        for (const PossibleMove& move : *moves)
            found += Text(move.first) + Text(move.second) + " ";
        EXPECT_EQ(expected, found) << board;
        EXPECT_EQ(!expected.empty(), MoveFinder::HasAnyMove(level)) << board;
    }
}

TEST_F(BoardRuleTest, ACheckedSwapPutsTheElementsBackWhenAQueryRaises)
{
    // Three wide: the trial swap's pieces could stand in a run, so the raising rule is asked.
    LevelData* level = Board({"123"});
    // Both elements are remembered before the search, so the checks after the exception compare
    // identity and not just colour.
    ElementBase* left = At(level, {0, 0})->Element;
    ElementBase* raising = Tarvik::New<ruletest::RaisingPiece>();
    // Takes the place of the middle piece, which makes it part of any swap along this row.
    At(level, {1, 0})->SetElement(raising);
    auto* moves = Tarvik::New<Tarvik::List<PossibleMove>>();
    EXPECT_EQ("InvalidOperationException", RaisedBy([&] { MoveFinder::FindMoves(level, moves); }).substr(0, 25));
    // The exception leaves the search in the middle of a trial swap, so the elements must be put
    // back on that way out too; otherwise the two would stand exchanged.
    EXPECT_EQ(left, At(level, {0, 0})->Element);
    EXPECT_EQ(raising, At(level, {1, 0})->Element);
    // A partner outside the stage is answered with false, without asking the raising rule.
    EXPECT_FALSE(MoveFinder::TrySwapAt(At(level, {0, 0}), 0, 3, level, moves)) << "outside the stage";
}

TEST_F(BoardRuleTest, FallRulesFindStraightGapAndDiagonalTargets)
{
    // With downward gravity side 2 is the lower column and side 1 the higher one; AlternateSide
    // asks for side 1 first. A diagonal cell can be reached by two ways, sideways then down or
    // down then sideways, and a barricade must shut both to close that side. In #1# over three
    // empty cells, a barricade below shuts one way to (0,1), and a second towards (0,0) shuts the
    // other, so the piece goes to (2,1). The walls beside the piece do not close the way.
    const struct
    {
        const char* name;
        std::vector<std::string> rows;
        Vector2Int source;
        const char* target;
        // The fields from here on have defaults, so simple cases can stop after the target.
        std::vector<Edge> bars = {};
        bool alternate = false;
        Vector2Int gravity = {0, 1};
        std::optional<Vector2Int> stageTo = {};
        std::vector<Vector2Int> reserved = {};
        const char* origin = "";
    } cases[] = {
        {"straight down", {"1", "."}, {0, 0}, "(0,1)"},
        {"straight into a reserved cell waits", {"1", "."}, {0, 0}, "none", {}, false, {0, 1}, {}, {{0, 1}}},
        {"a wall below and nowhere to slide", {"1", "#"}, {0, 0}, "none"},
        {"a barricade below: side 2 first", {"#1#", "..."}, {1, 0}, "(0,1)", {{{1, 0}, {1, 1}}}},
        {"side 1 after a slide to side 2", {"#1#", "..."}, {1, 0}, "(2,1)", {{{1, 0}, {1, 1}}}, true},
        {"side 2 closed by both paths: side 1", {"#1#", "..."}, {1, 0}, "(2,1)", {{{1, 0}, {1, 1}}, {{1, 0}, {0, 0}}}},
        {"both sides closed", {"#1#", "..."}, {1, 0}, "none", {{{1, 0}, {1, 1}}, {{1, 0}, {0, 0}}, {{1, 0}, {2, 0}}}},
        {"a side open up to the map's edge is refused", {"#1.", "..."}, {1, 0}, "(0,1)", {{{1, 0}, {1, 1}}}, true},
        {"the piece below slides first", {"#1#", "#1#", "..."}, {1, 0}, "none"},
        {"through two gaps", {"1", "g", "g", "."}, {0, 0}, "(0,3)", {}, false, {0, 1}, {}, {}, "(0,2)"},
        {"a gap holding a piece lets nothing through", {"1", "G", "."}, {0, 0}, "none"},
        {"a barricade under the gaps: slide from the piece's own cell",
         {"#1#", ".g.", "..."},
         {1, 0},
         "(0,1)",
         {{{1, 1}, {1, 2}}}},
        {"sideways gravity: side 2 is the row above", {"#..", "1#.", "#.."}, {0, 1}, "(1,0)", {}, false, {1, 0}},
        {"sideways gravity: a side past the stage ends the search",
         {"#..", "1#.", "#.."},
         {0, 1},
         "none",
         {},
         false,
         {1, 0},
         Vector2Int(3, 2)},
    };
    for (const auto& c : cases)
    {
        LevelData* level = Board(c.rows, c.stageTo, c.gravity);
        for (const Edge& bar : c.bars)
            Bar(level, bar.first, bar.second);
        // A reserved cell is still empty but promised to another piece, so the piece above waits
        // and does not slide aside.
        for (Vector2Int p : c.reserved)
            At(level, p)->Reserved = true;
        BoardCell* source = At(level, c.source);
        source->AlternateSide = c.alternate;
        // Starts as the source and not as null, so an expected none shows that the search itself
        // cleared the target.
        BoardCell* target = source;
        const bool found = FallRules::FindFallTarget(level, source, target);
        EXPECT_EQ(c.target, Text(target)) << c.name;
        EXPECT_EQ(found, target != nullptr) << c.name;
        // A slide is a found target that is neither one step along gravity nor reached through
        // gaps. From (1,0) with gravity (0,1) the straight target is (1,1), so (0,1) counts as a
        // slide.
        const bool slid = found && target->Position != c.source + c.gravity && !target->HasFallOrigin;
        // Used as an exclusive or: the side must be turned over after a slide and stay as it was
        // after a straight fall, a fall through gaps or no fall.
        EXPECT_EQ(c.alternate != slid, source->AlternateSide) << c.name << ": a slide flips the side";
        if (*c.origin != '\0')
        {
            // Behind gaps the target records the last gap as its origin: with gaps at rows 1 and
            // 2, the piece from row 0 lands in row 3 with origin (0,2).
            EXPECT_TRUE(target->HasFallOrigin) << c.name;
            EXPECT_EQ(c.origin, Text(target->FallOrigin)) << c.name;
        }
        else if (target != nullptr)
        {
            // A target reached directly or by a slide carries no origin.
            EXPECT_FALSE(target->HasFallOrigin) << c.name;
        }
    }
}

TEST_F(BoardRuleTest, GapChainsEndAtTheLastGapAndNeverRunForever)
{
    // The chain from row 0 passes one gap and stops at row 1, the last gap before the cell holding
    // the piece.
    LevelData* level = Board({"g", "g", "1"});
    EXPECT_EQ("(0,1)", Text(FallRules::LastGapBelow(level, {0, 0})));
    EXPECT_EQ("(0,2)", Text(FallRules::LastGapBelow(level, {0, 2}))) << "no gap: the cell itself";
    // The barricade closes the cell after the last gap, so the whole chain leads nowhere and the
    // answer is null, not the last gap reached.
    Bar(level, {0, 1}, {0, 2});
    EXPECT_EQ("none", Text(FallRules::LastGapBelow(level, {0, 0}))) << "the next cell is closed above";

    // Two gaps whose gravity points at each other form a loop with no last gap. The walk must
    // notice this and answer null, or it would not return.
    LevelData* ring = Board({"gg"});
    At(ring, {0, 0})->Gravity = Vector2Int(1, 0);
    At(ring, {1, 0})->Gravity = Vector2Int(-1, 0);
    EXPECT_EQ("none", Text(FallRules::LastGapBelow(ring, {0, 0})));
}

TEST_F(BoardRuleTest, ASlideIsRefusedWhereSomethingWouldFallStraightIn)
{
    // The scan goes up from the cell a piece wants to slide into. Meeting a piece that can fall,
    // or the map's top edge, refuses the slide, since the cell can be supplied from straight
    // above. A wall, a barricade or a unit that holds its cell cuts that supply, and the slide is
    // accepted.
    const struct
    {
        const char* name;
        std::vector<std::string> rows;
        bool accepted;
        std::vector<Edge> bars = {};
    } cases[] = {
        {"an empty column of three topped by a piece", {"1", ".", ".", ".", "."}, false},
        {"a wall two steps above", {"1", ".", "#", ".", "."}, true},
        {"the top edge of the map", {"."}, false},
        {"a barricade on its upper side", {"1", "."}, true, {{{0, 0}, {0, 1}}}},
        {"an empty cell closed above ends the scan", {"1", ".", "."}, true, {{{0, 0}, {0, 1}}}},
        {"a blocked unit holds its cell", {".", ".", "E", "."}, true},
    };
    for (const auto& c : cases)
    {
        LevelData* level = Board(c.rows);
        for (const Edge& bar : c.bars)
            Bar(level, bar.first, bar.second);
        // The cell tested is the bottom one of the single column.
        const auto last = static_cast<int32_t>(c.rows.size()) - 1;
        EXPECT_EQ(c.accepted, FallRules::CanSlideInto(level, At(level, {0, last}))) << c.name;
    }
}

TEST_F(BoardRuleTest, BoardQueriesFindBarriersPortalEndsAndDisplayPoints)
{
    LevelData* level = Board({"111", "1.1", "111"});
    // Stored from the right cell to the centre, so queries starting at the centre have to
    // recognise a barricade by its far end.
    Bar(level, {2, 1}, {1, 1});
    Bar(level, {0, 0}, {0, 1});
    BoardCell* centre = At(level, {1, 1});
    EXPECT_TRUE(BoardQuery::HasBarrierBetween(centre, At(level, {2, 1}), level)) << "stored the other way round";
    EXPECT_TRUE(BoardQuery::HasBarrierInDirection(centre, {1, 0}, level));
    // Expects the very barricade first added to the level, not just some match.
    EXPECT_EQ(level->Barricades->operator[](0), BoardQuery::FindBarrierInDirection(At(level, {2, 1}), {-1, 0}, level));
    EXPECT_EQ(nullptr, BoardQuery::FindBarrierInDirection(centre, {0, 1}, level));
    // Only the first barricade touches the centre; the one between (0,0) and (0,1) must not be
    // counted.
    EXPECT_EQ(1, BoardQuery::BarriersAt(centre, level)->Count());
    EXPECT_EQ(0, BoardQuery::BarriersAt(At(level, {2, 2}), level)->Count());

    // Added first but placed in row 2, while the next one goes to row 1: the search must go by
    // position and not by the order of adding.
    auto* later = Tarvik::New<CellEffectKind7>();
    later->PortalId = 4;
    At(level, {0, 2})->get_Effects()->Add(later);
    auto* first = Tarvik::New<CellEffectKind7>();
    first->PortalId = 4;
    At(level, {2, 1})->get_Effects()->Add(first);
    // Stands in row 1 before the cell that is expected, so a search that ignored the portal id
    // would stop here.
    auto* other = Tarvik::New<CellEffectKind7>();
    other->PortalId = 5;
    At(level, {0, 1})->get_Effects()->Add(other);
    BoardCell* found = nullptr;
    EXPECT_TRUE(BoardQuery::TryFindCellWithFeature<CellEffectKind7>(level, 4, found));
    EXPECT_EQ("(2,1)", Text(found)) << "the lowest row first";
    // A different effect kind with the same id finds nothing, and the variable, which still held
    // (2,1), is reset to null.
    EXPECT_FALSE(BoardQuery::TryFindCellWithFeature<CellEffectKind6>(level, 4, found));
    EXPECT_EQ(nullptr, found);
    // Narrows the stage to row 0, which leaves both cells with portal 4 outside it while the map
    // still contains them.
    level->Stages->operator[](0)->Set({0, 0}, {3, 1});
    EXPECT_FALSE(BoardQuery::TryFindCellWithFeature<CellEffectKind7>(level, 4, found)) << "outside the area";
    EXPECT_TRUE(BoardQuery::TryFindCellWithFeatureInWholeGrid<CellEffectKind7>(level, 4, found));

    const struct
    {
        const char* name;
        // Each case changes a bare cell in its own way before the point is taken.
        std::function<void(BoardCell*)> dress;
        float y;
    } points[] = {
        {"a bare cell", [](BoardCell*) {}, 2.0f},
        {"a cover among other effects",
         [](BoardCell* cell)
         {
             // The cover comes second, so looking only at the first effect would miss it. It
             // raises the point by 0.15, from 2.0 to 2.15.
             cell->get_Effects()->Add(Tarvik::New<CellEffectKind2>());
             cell->get_Effects()->Add(Tarvik::New<CellEffectKind5>());
         },
         2.15f},
        {"a kind-5 overlay on the element",
         [](BoardCell* cell) { cell->Element->Overlays->Add(Tarvik::New<OverlayKind5>()); }, 2.0f},
    };
    for (const auto& p : points)
    {
        // A new board for every case keeps one case's effects and overlays out of the next. The
        // cell at column 1, row 2 has a different x and y, so exchanged axes would show.
        BoardCell* cell = At(Board({".1", ".1", ".1"}), {1, 2});
        p.dress(cell);
        const ZorvaEngine::Vector2 point = BoardQuery::DisplayPoint(cell);
        EXPECT_FLOAT_EQ(1.0f, point.x) << p.name;
        EXPECT_FLOAT_EQ(p.y, point.y) << p.name;
    }
}

TEST_F(BoardRuleTest, APlainCellIsABareStandardPieceInTheReferenceZone)
{
    // Marks a cell as belonging to a zone. A cell without the marker counts as being in none,
    // which is a value of its own in the comparison below.
    auto zone = [](BoardCell* cell, int32_t id)
    {
        auto* marker = Tarvik::New<CellEffectKind11>();
        marker->BigZoneId = id;
        cell->get_Effects()->Add(marker);
    };
    // The enemy, the wall and the empty cells must all be passed over, which leaves (1,0) as the
    // only candidate.
    LevelData* level = Board({"E1#", "..."});
    BoardCell* only = At(level, {1, 0});
    BoardCell* reference = At(level, {0, 1});
    // The random query is repeated with twenty seeds, because a single draw could hit the right
    // cell by chance even if others were allowed.
    for (int32_t seed = 0; seed < 20; ++seed)
    {
        BoardRandom::InitState(seed);
        EXPECT_EQ(only, BoardQuery::FindRandomPlainCell(level, reference)) << "seed " << seed;
    }
    EXPECT_EQ(only, BoardQuery::FindFirstPlainCell(level, reference));

    At(level, {2, 1})->SetElement(Piece(3));
    // Excludes this second standard piece. The checks further down rely on it: once (1,0) drops
    // out they expect null, which holds only if this cell is no candidate either.
    At(level, {2, 1})->get_Effects()->Add(Tarvik::New<CellEffectKind9>());
    EXPECT_EQ(only, BoardQuery::FindFirstPlainCell(level, reference)) << "a kind-9 effect";

    // Now the candidate has a zone and the reference has none, and that already counts as
    // different.
    zone(only, 1);
    EXPECT_EQ(nullptr, BoardQuery::FindFirstPlainCell(level, reference)) << "another zone than none";
    zone(reference, 2);
    EXPECT_EQ(nullptr, BoardQuery::FindFirstPlainCell(level, reference)) << "another zone";
    // The old marker has to go first, or the reference would carry the markers of zones 2 and 1
    // together.
    reference->get_Effects()->Clear();
    zone(reference, 1);
    EXPECT_EQ(only, BoardQuery::FindFirstPlainCell(level, reference));

    // The zones agree at this point, so the overlay alone disqualifies the piece, and with no
    // candidate left the random query answers null.
    only->Element->Overlays->Add(Tarvik::New<OverlayKind5>());
    BoardRandom::InitState(7);
    EXPECT_EQ(nullptr, BoardQuery::FindRandomPlainCell(level, reference)) << "no plain cell left";
}
} // namespace
