#pragma once
// What the board's run and move queries read of the cells, as plain records: the element's part (kind, colour,
// whether it may join a run or a swap) and the cell's part (blocked, plain, the barricades towards its four
// neighbours). The one chain rule and the run walk work on records, read from the live cells for a query about
// one cell, or from the grid: the whole current stage read once into flat arrays by a query that walks the
// whole stage (the move search, the hint, the shape scan, the turn's run test). The grid's trial swaps trade
// element records, never elements. Kinds with a matching rule of their own keep their virtual call, for their
// cells only. Main thread only: there is one grid, kept while the board's stamp stands (BoardCell::BoardStamp),
// so that the several whole-stage queries of one turn read the stage once; where only elements were put into
// cells since, only their records are read again.

#include "game/board/model/BoardCell.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Object.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace Game
{
class BoardMap;
class ElementBase;
class LevelData;

// The element standing in a cell, as the chain rule sees it.
struct StagePiece
{
    enum Flag : uint8_t
    {
        kOccupied = 1,      // the cell holds an element
        kMatches = 2,       // its match class is not 0
        kSwaps = 4,         // its swap class is not 0
        kOwnRule = 8,       // its kind matches by a rule of its own (its CanMatchWith)
        kMatchBlocked = 16, // an overlay blocks its matching
        kTakesPlain = 32,   // it also accepts the standard pieces (kind 1) of its colour (element kind 9)
    };

    ElementBase* element = nullptr;
    int32_t kind = 0;
    int32_t colour = 0;
    uint8_t flags = 0;

    bool Has(Flag flag) const { return (flags & flag) != 0; }
    // The element as the chain rule reads it; nothing for an empty cell.
    static StagePiece Read(ElementBase* element);
};

// Either of two pieces, one at least with a rule of its own, accepts the other.
bool OwnRuleChain(const StagePiece& a, const StagePiece& b);

// The two elements may stand side by side in a run: both match and either accepts the other. Inline: the run
// walks ask it for every step.
inline bool PiecesChain(const StagePiece& a, const StagePiece& b)
{
    constexpr uint8_t kJoins = StagePiece::kOccupied | StagePiece::kMatches;
    if ((a.flags & kJoins) != kJoins || (b.flags & kJoins) != kJoins)
        return false;
    if (((a.flags | b.flags) & StagePiece::kOwnRule) != 0)
        return OwnRuleChain(a, b);
    // The base rule both ways: the same kind and colour, and one side at least free to match; a side that also
    // takes standard pieces accepts one of its colour when it is free to match.
    if (a.colour != b.colour)
        return false;
    if (a.kind == b.kind)
        return (a.flags & b.flags & StagePiece::kMatchBlocked) == 0;
    constexpr uint8_t kTakes = StagePiece::kTakesPlain | StagePiece::kMatchBlocked;
    return ((a.flags & kTakes) == StagePiece::kTakesPlain && b.kind == 1) ||
           ((b.flags & kTakes) == StagePiece::kTakesPlain && a.kind == 1);
}

// The bits of BarrierBits: a barricade between the cell and its neighbour one column right, one left, one row up
// (row + 1) and one row down (row - 1).
enum BarrierSide : uint8_t
{
    kBarrierRight = 1,
    kBarrierLeft = 2,
    kBarrierUp = 4,
    kBarrierDown = 8,
};
// The side bit of a unit step (x, y); 0 for any other step. Inline: every chain test of two records asks it.
inline uint8_t BarrierSideOf(ZorvaEngine::Vector2Int step)
{
    if (step.m_Y == 0)
        return step.m_X == 1 ? kBarrierRight : step.m_X == -1 ? kBarrierLeft : 0;
    if (step.m_X == 0)
        return step.m_Y == 1 ? kBarrierUp : step.m_Y == -1 ? kBarrierDown : 0;
    return 0;
}

class StageGrid
{
public:
    StageGrid();
    ~StageGrid();
    StageGrid(const StageGrid&) = delete;
    StageGrid& operator=(const StageGrid&) = delete;

    enum SpotFlag : uint8_t
    {
        kAbsent = 1,  // the map holds no cell there
        kBlocked = 2, // BoardQuery::IsBlocked
        kPlain = 4,   // a plain cell (kind 1)
        kEffects = 8, // the cell holds effects
    };

    // The one grid, filled with the level's current stage, or as it stands when nothing on the board changed
    // since it was last filled with that stage. Raises as reading the stage's cells one by one would: outside
    // the map IndexOutOfRangeException, a stage outside the list ArgumentOutOfRangeException.
    static StageGrid& Fill(LevelData* level);

    int32_t Width() const { return m_Width; }
    int32_t Height() const { return m_Height; }
    bool Inside(int32_t row, int32_t column) const
    {
        return row >= 0 && column >= 0 && row < m_Height && column < m_Width;
    }
    int32_t IndexOf(int32_t row, int32_t column) const { return row * m_Width + column; }
    // The record index of a cell of the stage by its position; -1 outside the stage. Inline: the shape scan
    // asks it of every cell it walks.
    int32_t IndexOf(BoardCell* cell) const
    {
        const ZorvaEngine::Vector2Int local = Tarvik::Ref<BoardCell>(cell)->Position - m_From;
        return Inside(local.m_Y, local.m_X) ? IndexOf(local.m_Y, local.m_X) : -1;
    }

    // The row and column of a record, from a table read with the stage's frame: the walks that start from a
    // record ask them, and a division per ask waits longer than the rest of a short walk.
    int32_t RowOf(int32_t index) const { return m_Places[static_cast<std::size_t>(index)].row; }
    int32_t ColumnOf(int32_t index) const { return m_Places[static_cast<std::size_t>(index)].column; }

    BoardCell* CellAt(int32_t index) const { return m_Cells[static_cast<std::size_t>(index)]; }
    const StagePiece& PieceAt(int32_t index) const { return m_Pieces[static_cast<std::size_t>(index)]; }
    bool Is(int32_t index, SpotFlag flag) const { return (m_Spots[static_cast<std::size_t>(index)] & flag) != 0; }
    uint8_t BarriersAt(int32_t index) const { return m_Barriers[static_cast<std::size_t>(index)]; }
    // A trial swap may move the piece of the record (a free cell with a piece that swaps), or move a piece into
    // the record (a free plain cell, empty or with a piece that swaps). Read with the records.
    bool CanMoveFrom(int32_t index) const { return (m_Trials[static_cast<std::size_t>(index)] & kMoveFrom) != 0; }
    bool CanMoveInto(int32_t index) const { return (m_Trials[static_cast<std::size_t>(index)] & kMoveInto) != 0; }
    // Some piece of the stage matches by a rule of its own.
    bool HoldsOwnRules() const { return m_OwnRules != 0; }
    // The map has a cell at every point of the stage.
    bool Complete() const { return m_Absent == 0; }
    // NullReferenceException when the map lacks a cell of the stage, as a walk over its cells would raise.
    void RequireComplete() const;

    // BoardQueries::CanChain of the two records: neighbours a and b, b one step from a.
    bool Chains(int32_t a, int32_t b, ZorvaEngine::Vector2Int step) const { return Links(a, b, BarrierSideOf(step)); }
    // BoardQueries::HasRun of the record at (row, column): two chained records beside it along its row or its
    // column; each walk stops once two are found.
    bool HasRun(int32_t row, int32_t column) const
    {
        const int32_t at = IndexOf(row, column);
        const int32_t left = Walk(at, -1, kBarrierLeft, column < 2 ? column : 2);
        if (left == 2 || left + Walk(at, 1, kBarrierRight, std::min(m_Width - 1 - column, 2 - left)) >= 2)
            return true;
        const int32_t below = Walk(at, -m_Width, kBarrierDown, row < 2 ? row : 2);
        return below == 2 || below + Walk(at, m_Width, kBarrierUp, std::min(m_Height - 1 - row, 2 - below)) >= 2;
    }
    // Whether, once the records at from and to trade places, the piece then at to might stand in a run: false
    // when along neither its row nor its column two neighbours in a line (both on one side, or one on each)
    // might chain with it, told by colours where no kind's own rule is involved, so that HasRun there is
    // false. A trial swap asks it first: most swaps are told without being made.
    bool MayChainAfterSwap(int32_t to, int32_t from) const
    {
        return MayChainAfterSwap(to, from, to / m_Width, to % m_Width);
    }
    // Tells MayChainAfterSwap of every record and its neighbours at once (MayChainTowards), once per Fill: a
    // search of trial swaps asks it first.
    void PrepareTrials()
    {
        if (!m_PairsRead)
            ReadPairs();
    }
    // The trial directions of a record, in the searches' order: one column right, one left, one row down (row
    // - 1), one up (row + 1).
    enum TrialDirection : uint8_t
    {
        kTowardsRight = 1,
        kTowardsLeft = 2,
        kTowardsDown = 4,
        kTowardsUp = 8,
    };
    // MayChainAfterSwap(the neighbour, index) for each direction at once (a bit where it may, and only where the
    // neighbour lies inside the stage), valid after PrepareTrials while the records stand as read.
    uint8_t MayChainTowards(int32_t index) const { return m_Towards[static_cast<std::size_t>(index)]; }
    // The first record from `from` on with a trial direction, or the count of records; valid as
    // MayChainTowards is.
    int32_t NextTrial(int32_t from) const
    {
        return NextWith(m_Towards.data(), static_cast<int32_t>(m_Towards.size()), from,
                        kTowardsRight | kTowardsLeft | kTowardsDown | kTowardsUp);
    }
    // The same, given the row and column of to, as a walk over the stage knows them. Inline in such walks.
    [[gnu::always_inline]] bool MayChainAfterSwap(int32_t to, int32_t from, int32_t row, int32_t column) const
    {
        // Most stages hold no kind with a rule of its own: then colours alone tell, read from their own array.
        if (m_OwnRules == 0)
        {
            const int32_t* colours = m_Colours.data();
            const int32_t colour = colours[from];
            const auto near = [&](int32_t at) { return colours[at == from ? to : at] == colour; };
            const bool left = column > 0 && near(to - 1);
            const bool right = column < m_Width - 1 && near(to + 1);
            if ((left && right) || (left && column > 1 && near(to - 2)) ||
                (right && column < m_Width - 2 && near(to + 2)))
                return true;
            const bool below = row > 0 && near(to - m_Width);
            const bool above = row < m_Height - 1 && near(to + m_Width);
            return (below && above) || (below && row > 1 && near(to - 2 * m_Width)) ||
                   (above && row < m_Height - 2 && near(to + 2 * m_Width));
        }
        return MayChainAfterOwnRuleSwap(to, from, row, column);
    }
    // HasRun of every record at once, in record order (non-zero where it holds), valid until the next Fill: a
    // record has a run exactly where it lies in an unbroken line of three chained records or more along its
    // row or its column, so one sweep of the links along the rows and one along the columns answer for every
    // record. The bits tell which: kRowRun, kColumnRun, and kRowRunStart, kColumnRunStart on the first record
    // of each run (the lowest column or row). Swept once for records that stay as they are: a trial swap and
    // its undoing leave the sweep standing.
    enum RunBit : int8_t
    {
        kRowRun = 1,
        kColumnRun = 2,
        kRowRunStart = 4,
        kColumnRunStart = 8,
    };
    const std::vector<int8_t>& Runs();
    // The first record from `from` on that lies in a run, valid after Runs while the records stand as swept;
    // the count of records when none does.
    int32_t NextRun(int32_t from) const
    {
        return NextWith(reinterpret_cast<const uint8_t*>(m_Runs.data()), static_cast<int32_t>(m_Runs.size()), from,
                        kRowRun | kColumnRun);
    }
    // The first record from `from` on whose spot has any of the flags; the count of records when none has.
    int32_t NextSpot(int32_t from, uint8_t flags) const
    {
        return NextWith(m_Spots.data(), static_cast<int32_t>(m_Spots.size()), from, flags);
    }
    // The chained records on either side of (row, column) along the row (horizontal) or the column. Inline: the
    // hint measures every trial by it.
    [[gnu::always_inline]] void Span(int32_t row, int32_t column, bool horizontal, int32_t& lower, int32_t& upper) const
    {
        const int32_t at = IndexOf(row, column);
        if (horizontal)
        {
            lower = Walk(at, -1, kBarrierLeft, column);
            upper = Walk(at, 1, kBarrierRight, m_Width - 1 - column);
        }
        else
        {
            lower = Walk(at, -m_Width, kBarrierDown, row);
            upper = Walk(at, m_Width, kBarrierUp, m_Height - 1 - row);
        }
    }

    // A mark per record for the query's own use (the shape scan marks the cells its groups took); all clear
    // after Fill.
    void Mark(int32_t index)
    {
        m_Marks[static_cast<std::size_t>(index)] = 1;
        if (index < 128)
            m_MarkWords[index >> 6] |= uint64_t(1) << (index & 63);
        m_StartsRead = false;
    }
    bool Marked(int32_t index) const { return m_Marks[static_cast<std::size_t>(index)] != 0; }
    // Whether a line of three chained records, the two past the record unmarked, runs from the record in some
    // direction (1) or not (0), told for every record at once from the sweep's links while the records, the
    // sweep and the marks stand; -1 where it cannot be told so (no groups kept, a trial trade open, or a kind
    // that matches by a rule of its own, whose asks must come as the walks make them): then the walks tell.
    int32_t StartsLine(int32_t index)
    {
        if (!m_LinksKept || m_Traded || m_OwnRules != 0)
            return -1;
        if (!m_StartsRead)
            ReadStarts();
        return static_cast<int32_t>(m_StartWords[index >> 6] >> (index & 63) & 1);
    }
    // The cell one step from the record's, inside the stage; null outside it or where the map has none.
    BoardCell* NeighbourOf(int32_t index, ZorvaEngine::Vector2Int step) const
    {
        const int32_t at = NeighbourIndex(index, step);
        return at < 0 ? nullptr : CellAt(at);
    }
    // The index of the record one step from the record's; -1 outside the stage.
    int32_t NeighbourIndex(int32_t index, ZorvaEngine::Vector2Int step) const
    {
        const int32_t row = RowOf(index) + step.m_Y;
        const int32_t column = ColumnOf(index) + step.m_X;
        return Inside(row, column) ? IndexOf(row, column) : -1;
    }

    // The elements of the two records trade places, as BoardCell::SwapElements trades them; again to undo.
    void SwapPieces(int32_t a, int32_t b)
    {
        std::swap(m_Pieces[static_cast<std::size_t>(a)], m_Pieces[static_cast<std::size_t>(b)]);
        std::swap(m_Colours[static_cast<std::size_t>(a)], m_Colours[static_cast<std::size_t>(b)]);
        std::swap(m_Chains[static_cast<std::size_t>(a)], m_Chains[static_cast<std::size_t>(b)]);
        std::swap(m_Keys[static_cast<std::size_t>(a)], m_Keys[static_cast<std::size_t>(b)]);
        // A trial left unfinished (a kind's own rule raised) is not the board: the next Fill reads it again.
        m_Traded = !m_Traded;
    }

private:
    // The first byte from `from` on with any of the bits, or the count: most records have none, told eight at a
    // time.
    static int32_t NextWith(const uint8_t* bytes, int32_t count, int32_t from, uint8_t bits)
    {
        const uint64_t spread = 0x0101010101010101ull * bits;
        int32_t at = from;
        for (; at + 8 <= count; at += 8)
        {
            uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            if ((word &= spread) != 0)
                return at + __builtin_ctzll(word) / 8;
        }
        for (; at < count; ++at)
            if ((bytes[at] & bits) != 0)
                return at;
        return count;
    }
    // Reads every record's trial directions (m_Towards).
    void ReadPairs();
    // Tells StartsLine of every record (m_StartWords) from the sweep's links and the marks.
    void ReadStarts();
    void ClearMarks()
    {
        std::fill(m_Marks.begin(), m_Marks.end(), 0);
        m_MarkWords[0] = m_MarkWords[1] = 0;
        m_StartsRead = false;
    }
    bool MayChainAfterOwnRuleSwap(int32_t to, int32_t from, int32_t row, int32_t column) const;

    // Reads the stage's records from the cells, and notes what they were read from.
    StageGrid& ReadAll(LevelData* level, BoardMap* map);
    void Read(LevelData* level, BoardMap* map);
    // Reads again the records whose cells had an element put in since the last read.
    void ReadChanged();
    // The classes whose queries a read answers itself, asked once per read.
    struct ReadClasses
    {
        const Tarvik::Class* plainCell = BoardCell::StaticClass();
        const Tarvik::Class* colouredPiece;
        ReadClasses();
    };
    void ReadRecord(std::size_t at, BoardCell* cell, const ReadClasses& classes);
    // The record joins its colour's group or its key's, or leaves it (before it is read again); every record
    // joins them anew.
    void ListColour(std::size_t at);
    void UnlistColour(std::size_t at);
    void ListKey(std::size_t at);
    void UnlistKey(std::size_t at);
    void ListColours();
    void ListKeys();
    // The record's piece also takes standard pieces of its colour and is free to match: it chains by the base
    // rule alone, with no virtual call.
    bool TakesFreely(std::size_t at) const
    {
        constexpr uint8_t kOther = StagePiece::kOwnRule | StagePiece::kTakesPlain | StagePiece::kMatchBlocked;
        return m_Chains[at] == kRuleChain && (m_Pieces[at].flags & kOther) == StagePiece::kTakesPlain;
    }
    // Whether the records are of this level's map and current stage (as they were, or stood, when read).
    bool KeysHold(LevelData* level, BoardMap* map) const;
#ifndef NDEBUG
    void CheckFresh(LevelData* level, BoardMap* map) const;
#endif

    // Two plain pieces chain exactly when their keys are equal, and a piece that does not match chains with
    // none: only the other pairs ask the chain rule.
    bool Links(int32_t a, int32_t b, uint8_t side) const
    {
        const auto x = static_cast<std::size_t>(a);
        const auto y = static_cast<std::size_t>(b);
        if ((m_Barriers[x] & side) != 0)
            return false;
        const uint8_t chains = m_Chains[x] & m_Chains[y];
        if (chains == kPlainChain)
            return m_Keys[x] == m_Keys[y];
        if (m_Chains[x] == kNoChain || m_Chains[y] == kNoChain)
            return false;
        return PiecesChain(m_Pieces[x], m_Pieces[y]);
    }
    // The records chained one after the other from the start, stride apart, at most steps of them. A record the
    // map lacks holds no element, so it ends a walk.
    int32_t Walk(int32_t start, int32_t stride, uint8_t side, int32_t steps) const
    {
        int32_t count = 0;
        for (int32_t previous = start; count < steps && Links(previous, previous + stride, side); previous += stride)
            ++count;
        return count;
    }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    ZorvaEngine::Vector2Int m_From{0, 0};
    int32_t m_Absent = 0;
    // Every cell of the stage stands at the place its position names: a cell the board's record names is found
    // by its position. Read with the records; a position changed since is a wide change.
    bool m_Placed = false;
    // What the records were read from: the board's stamp then, and the level and map as numbers, which the
    // collector does not take for references (the grid must not keep a finished level alive).
    bool m_Filled = false;
    bool m_Traded = false;
    bool m_RunsSwept = false;
    bool m_PairsRead = false;
    uint64_t m_Stamp = 0;
    uintptr_t m_LevelKey = 0;
    uintptr_t m_MapKey = 0;
    // Not the only references: the map holds the cells and they hold the elements while a query runs.
    std::vector<BoardCell*> m_Cells;
    std::vector<StagePiece> m_Pieces;
    // The pieces' colours again, side by side, and how many pieces match by a rule of their own: the trial
    // swaps' colour test reads these.
    std::vector<int32_t> m_Colours;
    int32_t m_OwnRules = 0;
    std::vector<uint8_t> m_Towards;
    // For the run sweep: how each piece chains, kNoChain (it does not match), kPlainChain (by kind and colour
    // alone: no rule of its own, no taking of standard pieces, no overlay keeping it out) or kRuleChain (the
    // chain rule tells), and its kind and colour as one key. Two plain pieces chain exactly when their keys
    // are equal.
    enum ChainClass : uint8_t
    {
        kNoChain = 0,
        kPlainChain = 1,
        kRuleChain = 2,
    };
    enum TrialBit : uint8_t
    {
        kMoveFrom = 1,
        kMoveInto = 2,
    };
    std::vector<uint8_t> m_Trials;
    std::vector<uint8_t> m_Chains;
    std::vector<uint64_t> m_Keys;
    // The sweep's links: 1 where a record chains with its neighbour one column right, one row up.
    std::vector<uint8_t> m_LinkRight;
    std::vector<uint8_t> m_LinkUp;
    std::vector<uint8_t> m_Spots;
    std::vector<uint8_t> m_Barriers;
    // Some barricade parts two records of the stage.
    bool m_Barred = false;
    // A stage of up to 128 records keeps its records' groups (StageGrid.cpp), the masks' starting point.
    struct Groups;
    std::unique_ptr<Groups> m_Groups;
    bool m_Grouped = false;
    // Each part of the groups is listed on first use after a whole read, then kept with the records; a part
    // whose values found no room is listed anew.
    bool m_ColoursListed = false;
    bool m_KeysListed = false;
    bool m_ColoursFull = false;
    bool m_KeysFull = false;
    std::vector<uint8_t> m_Marks;
    std::vector<int8_t> m_Runs;
    // The records a read of the changed ones reads again, room for every record.
    std::vector<int32_t> m_Changed;
    // The marks again as bits (a stage of up to 128 records), and the lines that start at each record, told
    // from the links of the kept sweep (m_LinksKept: the sweep of the records as they stand kept its links).
    uint64_t m_MarkWords[2] = {0, 0};
    uint64_t m_StartWords[2] = {0, 0};
    bool m_StartsRead = false;
    bool m_LinksKept = false;
    struct Place
    {
        int32_t row;
        int32_t column;
    };
    std::vector<Place> m_Places;
    int32_t m_PlacesWidth = 0;
};
} // namespace Game
