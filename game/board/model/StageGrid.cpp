#include "game/board/model/StageGrid.h"

#include "game/board/model/Barricade.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/UnitElement.h"
#include "game/views/ColouredElement.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/Exception.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace Game
{
namespace
{
using ZorvaEngine::Vector2Int;

// The base rule of ElementBase::CanMatchWith, or the kind's own.
bool Accepts(const StagePiece& x, const StagePiece& y)
{
    if (x.Has(StagePiece::kOwnRule))
        return x.element->CanMatchWith(y.element);
    return !x.Has(StagePiece::kMatchBlocked) && x.colour == y.colour &&
           (x.kind == y.kind || (x.Has(StagePiece::kTakesPlain) && y.kind == 1));
}
} // namespace

namespace
{
// StagePiece::Read of a piece whose class is exactly ColouredElement, without its virtual calls: kind 1,
// swap class 1, and match class 1 unless an overlay blocks matching (then no run takes it and the overlays
// are not asked again). It has no matching rule of its own.
StagePiece ReadColoured(ElementBase* element)
{
    StagePiece piece;
    piece.element = element;
    piece.kind = 1;
    piece.colour = element->ColorId;
    piece.flags = StagePiece::kOccupied | StagePiece::kSwaps;
    if (!element->get_OverlaysBlockMatching())
        piece.flags |= StagePiece::kMatches;
    return piece;
}
} // namespace

StagePiece StagePiece::Read(ElementBase* element)
{
    StagePiece piece;
    if (element == nullptr)
        return piece;
    if (element->GetClass() == ColouredElement::StaticClass())
        return ReadColoured(element);
    piece.element = element;
    piece.flags = kOccupied;
    piece.kind = element->get_UnitId();
    piece.colour = element->ColorId;
    if (element->get_SwapClass() != 0)
        piece.flags |= kSwaps;
    // The overlays are asked only where the match class let the element into runs, as the chain rule asks.
    if (element->get_MatchClass() != 0)
    {
        piece.flags |= kMatches;
        // Kind 9's own rule is the base rule that also takes standard pieces of its colour: kept in the record.
        if (element->GetClass() == ElementKind9::StaticClass())
            piece.flags |= kTakesPlain | (element->get_OverlaysBlockMatching() ? kMatchBlocked : 0);
        else if (element->get_HasOwnMatchRule())
            piece.flags |= kOwnRule;
        else if (element->get_OverlaysBlockMatching())
            piece.flags |= kMatchBlocked;
    }
    return piece;
}

bool OwnRuleChain(const StagePiece& a, const StagePiece& b)
{
    return Accepts(a, b) || Accepts(b, a);
}

namespace
{
uintptr_t StageGridKey(const void* object)
{
    return ~reinterpret_cast<uintptr_t>(object);
}
} // namespace

namespace
{
// A bit per record of a stage of up to 128 records, in record order: the colour test of every trial swap of a
// colour at once.
__extension__ typedef unsigned __int128 RecordMask;
constexpr int32_t kMaskRecords = 128;

RecordMask ShiftUp(RecordMask mask, int32_t by)
{
    return by >= kMaskRecords ? 0 : mask << by;
}
RecordMask ShiftDown(RecordMask mask, int32_t by)
{
    return by >= kMaskRecords ? 0 : mask >> by;
}

// A mask built and read a word at a time: a variable shift of the whole mask costs a branch or two.
struct MaskWords
{
    uint64_t word[2];

    void Set(std::size_t at, bool on) { word[at >> 6] |= uint64_t(on) << (at & 63); }
    void Clear(std::size_t at) { word[at >> 6] &= ~(uint64_t(1) << (at & 63)); }
    RecordMask Mask() const { return RecordMask(word[1]) << 64 | word[0]; }
};
// The eight bits of the mask from the record at, a multiple of 8.
uint8_t EightAt(RecordMask mask, std::size_t at)
{
    const uint64_t word = at < 64 ? static_cast<uint64_t>(mask) : static_cast<uint64_t>(mask >> 64);
    return static_cast<uint8_t>(word >> (at & 63));
}

// The records of a stage of up to 128 grouped by a value of theirs (a colour, a key), for a test of each
// group's records at once, kept as records change. Most values are small numbers, each at its own place; any
// other is looked for among the others. A group that empties keeps its place until the next Reset.
template <class Value> struct RecordGroups
{
    static constexpr int32_t kSmall = 32;
    MaskWords records[kSmall + kMaskRecords] = {};
    Value other[kMaskRecords];
    uint32_t small = 0;
    int32_t others = 0;

    // The record's value, and its small place (0 to 31), or -1 when it has none. False when the value has no
    // place and no room is left for one (only after changes: the records of a stage hold 128 values at most).
    bool Add(std::size_t at, Value value, int32_t place)
    {
        if (place < 0 || place >= kSmall)
        {
            place = OtherPlace(value);
            if (place == others)
            {
                if (others == kMaskRecords)
                    return false;
                other[others++] = value;
            }
            place += kSmall;
        }
        else
            small |= 1u << place;
        records[place].Set(at, true);
        return true;
    }
    void Remove(std::size_t at, Value value, int32_t place)
    {
        if (place < 0 || place >= kSmall)
        {
            place = OtherPlace(value);
            if (place == others)
                return;
            place += kSmall;
        }
        records[place].Clear(at);
    }
    // The value's place among the others; `others` when it has none.
    int32_t OtherPlace(Value value) const
    {
        int32_t place = 0;
        while (place < others && other[place] != value)
            ++place;
        return place;
    }
    // No record in any group.
    void Reset()
    {
        for (uint32_t used = small; used != 0; used &= used - 1)
            records[__builtin_ctz(used)] = MaskWords{};
        for (int32_t place = 0; place < others; ++place)
            records[kSmall + place] = MaskWords{};
        small = 0;
        others = 0;
    }
    template <class Each> void ForEach(Each each) const
    {
        for (uint32_t used = small; used != 0; used &= used - 1)
            each(records[__builtin_ctz(used)].Mask());
        for (int32_t place = 0; place < others; ++place)
            each(records[kSmall + place].Mask());
    }
    // The groups of values without a small place, with their values.
    template <class Each> void ForEachOther(Each each) const
    {
        for (int32_t place = 0; place < others; ++place)
            each(other[place], records[kSmall + place].Mask());
    }
    // The group of the value (none when it has none).
    RecordMask Of(Value value, int32_t place) const
    {
        if (place >= 0 && place < kSmall)
            return (small & (1u << place)) != 0 ? records[place].Mask() : 0;
        place = OtherPlace(value);
        return place < others ? records[kSmall + place].Mask() : 0;
    }
#ifndef NDEBUG
    // The count of records in all groups.
    int32_t Count() const
    {
        int32_t count = 0;
        ForEach(
            [&](RecordMask mask)
            {
                count += __builtin_popcountll(static_cast<uint64_t>(mask)) +
                         __builtin_popcountll(static_cast<uint64_t>(mask >> 64));
            });
        return count;
    }
#endif
};

// The records of a stage of up to 128, and those with a record one or two steps before or after them along
// their row.
struct RowMasks
{
    RecordMask all = 0;
    RecordMask hasBefore = 0;
    RecordMask hasTwoBefore = 0;
    RecordMask hasAfter = 0;
    RecordMask hasTwoAfter = 0;

    RowMasks() = default;
    RowMasks(std::size_t count, int32_t width, int32_t height)
    {
        all = count == static_cast<std::size_t>(kMaskRecords) ? ~RecordMask(0)
                                                              : (RecordMask(1) << static_cast<int32_t>(count)) - 1;
        RecordMask firstColumn = 0;
        RecordMask secondColumn = 0;
        RecordMask lastColumn = 0;
        RecordMask lastButOneColumn = 0;
        for (int32_t row = 0; row < height; ++row)
        {
            const int32_t first = row * width;
            firstColumn |= RecordMask(1) << first;
            lastColumn |= RecordMask(1) << (first + width - 1);
            if (width > 1)
            {
                secondColumn |= RecordMask(1) << (first + 1);
                lastButOneColumn |= RecordMask(1) << (first + width - 2);
            }
        }
        hasBefore = all & ~firstColumn;
        hasTwoBefore = hasBefore & ~secondColumn;
        hasAfter = all & ~lastColumn;
        hasTwoAfter = hasAfter & ~lastButOneColumn;
    }
};

// Bit i of a byte set as the low bit of byte i of the word: eight records' bits into their eight bytes.
struct ByteSpread
{
    uint64_t word[256];
    constexpr ByteSpread() : word()
    {
        for (uint32_t b = 0; b < 256; ++b)
            for (uint32_t i = 0; i < 8; ++i)
                if ((b >> i & 1) != 0)
                    word[b] |= uint64_t(1) << (8 * i);
    }
};
constexpr ByteSpread kByteSpread;

// The small place of a key: a standard piece (kind 1) of a small colour has the colour's.
int32_t KeyPlace(uint64_t key)
{
    return (key >> 32) == 1 && static_cast<uint32_t>(key) < 32u ? static_cast<int32_t>(key) : -1;
}
} // namespace

// What the masks of a stage of up to 128 records start from, kept with the records: every record by its
// colour (0 where no piece stands), the plain pieces by their keys, the pieces that chain by the rule, the
// barricades, and the stage's row edges.
struct StageGrid::Groups
{
    RecordGroups<int32_t> colours;
    RecordGroups<uint64_t> plain;
    // The pieces that also take standard pieces of their colour (kind 9), free to match, by their keys: they
    // chain with one another and with plain pieces of their colour, of the standard kind or their own, so the
    // masks tell their links too. Only the other rule pieces are asked.
    RecordGroups<uint64_t> takers;
    MaskWords rule{};
    MaskWords barredRight{};
    MaskWords barredUp{};
    RowMasks rows;
    // The links of the last sweep of the records as read.
    RecordMask rightLinks = 0;
    RecordMask upLinks = 0;
};

StageGrid::StageGrid() : m_Groups(std::make_unique<Groups>()) {}
StageGrid::ReadClasses::ReadClasses() : colouredPiece(ColouredElement::StaticClass()) {}
StageGrid::~StageGrid() = default;

[[gnu::always_inline]] inline void StageGrid::ListColour(std::size_t at)
{
    m_ColoursFull = !m_Groups->colours.Add(at, m_Colours[at], m_Colours[at]) || m_ColoursFull;
}

[[gnu::always_inline]] inline void StageGrid::UnlistColour(std::size_t at)
{
    m_Groups->colours.Remove(at, m_Colours[at], m_Colours[at]);
}

[[gnu::always_inline]] inline void StageGrid::ListKey(std::size_t at)
{
    Groups& groups = *m_Groups;
    bool placed = true;
    if (m_Chains[at] == kPlainChain)
        placed = groups.plain.Add(at, m_Keys[at], KeyPlace(m_Keys[at]));
    else if (TakesFreely(at))
        placed = groups.takers.Add(at, m_Keys[at], -1);
    else
        groups.rule.Set(at, m_Chains[at] == kRuleChain);
    m_KeysFull = m_KeysFull || !placed;
}

[[gnu::always_inline]] inline void StageGrid::UnlistKey(std::size_t at)
{
    Groups& groups = *m_Groups;
    if (m_Chains[at] == kPlainChain)
        groups.plain.Remove(at, m_Keys[at], KeyPlace(m_Keys[at]));
    else if (TakesFreely(at))
        groups.takers.Remove(at, m_Keys[at], -1);
    else
        groups.rule.Clear(at);
}

void StageGrid::ListColours()
{
    m_Groups->colours.Reset();
    m_ColoursFull = false;
    for (std::size_t at = 0, count = m_Colours.size(); at < count; ++at)
        ListColour(at);
    m_ColoursListed = true;
}

void StageGrid::ListKeys()
{
    Groups& groups = *m_Groups;
    groups.plain.Reset();
    groups.takers.Reset();
    groups.rule = MaskWords{};
    m_KeysFull = false;
    for (std::size_t at = 0, count = m_Colours.size(); at < count; ++at)
        ListKey(at);
    m_KeysListed = true;
}

StageGrid& StageGrid::Fill(LevelData* level)
{
    static StageGrid grid;
    LevelData* l = Tarvik::Ref<LevelData>(level).operator->();
    BoardMap* map = Tarvik::Ref<BoardMap>(l->get_Map()).operator->();
    // Since the read, either nothing changed, or only elements were put into cells (the change that moves the
    // stamp most, a turn's falls and refills): those records are read again, the others stand. The stamps are
    // asked first, as they tell most reads.
    const bool changed = grid.m_Stamp != BoardCell::BoardStamp();
    if (grid.m_Filled && !grid.m_Traded && (!changed || BoardCell::WideChangeStamp() <= grid.m_Stamp) &&
        grid.KeysHold(l, map))
    {
        if (changed)
            grid.ReadChanged();
        else
            grid.ClearMarks();
#ifndef NDEBUG
        grid.CheckFresh(l, map);
#endif
        return grid;
    }
    return grid.ReadAll(l, map);
}

StageGrid& StageGrid::ReadAll(LevelData* level, BoardMap* map)
{
    m_Filled = false;
    const uint64_t stamp = BoardCell::BoardStamp();
    Read(level, map);
    m_Stamp = stamp;
    m_LevelKey = StageGridKey(level);
    m_MapKey = StageGridKey(map);
    m_Traded = false;
    m_Filled = true;
    return *this;
}

void StageGrid::ReadChanged()
{
    const uint64_t stamp = BoardCell::BoardStamp();
    const uint64_t read = m_Stamp;
    // A read that raises leaves the grid to be read whole.
    m_Filled = false;
    const ReadClasses classes;
    // A record the map lacks stays absent: the map's cells stand while no wide change came. The changed records
    // are listed first, without a branch per record: which cells changed follows no pattern.
    const std::size_t count = m_Cells.size();
    int32_t* changed = m_Changed.data();
    // Held apart: the stores of the listing would otherwise have the cells' array read again per record.
    const BoardCell* const* cells = m_Cells.data();
    std::size_t listed = 0;
    // Since the read came either a trade or two (a few puts) or a turn's falls and refills (puts for about a
    // third of the records). An entry of the board's record costs some four records of the scan, which streams
    // through cells made side by side: the record is taken for the few puts only.
    if (m_Placed && m_Grouped && count != 0 && (stamp - read) * 4 <= count && BoardCell::ChangesKnownSince(read))
    {
        // The board's record names every put since the read: its cells of this stage are the changed records,
        // each listed once and in record order, as the scan below lists them. A cell of another board lies
        // outside the stage or is not the record's cell. No branch per entry: which entries count follows no
        // pattern either.
        uint64_t words[2] = {0, 0};
        for (uint64_t at = read + 1; at <= stamp; ++at)
        {
            const BoardCell* cell = BoardCell::ChangedAt(at);
            const int32_t row = cell->Position.m_Y - m_From.m_Y;
            const int32_t column = cell->Position.m_X - m_From.m_X;
            const bool inside = static_cast<uint32_t>(row) < static_cast<uint32_t>(m_Height) &&
                                static_cast<uint32_t>(column) < static_cast<uint32_t>(m_Width);
            const int32_t index = inside ? row * m_Width + column : 0;
            const bool named = inside & (cells[index] == cell);
            words[index >> 6] |= uint64_t{named} << (index & 63);
        }
        for (int32_t word = 0; word < 2; ++word)
            for (uint64_t bits = words[word]; bits != 0; bits &= bits - 1)
                changed[listed++] = word * 64 + __builtin_ctzll(bits);
    }
    else if (m_Absent == 0)
        for (std::size_t at = 0; at < count; ++at)
        {
            changed[listed] = static_cast<int32_t>(at);
            listed += cells[at]->ElementStamp() > read ? 1 : 0;
        }
    else
        for (std::size_t at = 0; at < count; ++at)
            if (const BoardCell* cell = cells[at]; cell != nullptr && cell->ElementStamp() > read)
                changed[listed++] = static_cast<int32_t>(at);
    for (std::size_t k = 0; k < listed; ++k)
    {
        const auto at = static_cast<std::size_t>(changed[k]);
        BoardCell* cell = m_Cells[at];
        m_OwnRules -= m_Pieces[at].Has(StagePiece::kOwnRule) ? 1 : 0;
        if (m_ColoursListed)
            UnlistColour(at);
        if (m_KeysListed)
            UnlistKey(at);
        ReadRecord(at, cell, classes);
        if (m_ColoursListed)
            ListColour(at);
        if (m_KeysListed)
            ListKey(at);
    }
    // Changes that brought many values no stage holds at once leave no room: the groups are made again.
    if (m_ColoursFull)
        ListColours();
    if (m_KeysFull)
        ListKeys();
    ClearMarks();
    m_RunsSwept = false;
    m_LinksKept = false;
    m_PairsRead = false;
    m_Stamp = stamp;
    m_Filled = true;
}

#ifndef NDEBUG
void StageGrid::CheckFresh(LevelData* level, BoardMap* map) const
{
    // Every change of what the records hold must move the stamp, and one that names no cell the wide stamp as
    // well: a change that did not reads as a stale board.
    static StageGrid fresh;
    fresh.Read(level, map);
    bool same = fresh.m_Absent == m_Absent && fresh.m_Cells == m_Cells && fresh.m_Spots == m_Spots &&
                fresh.m_Barriers == m_Barriers && fresh.m_Barred == m_Barred && fresh.m_Colours == m_Colours &&
                fresh.m_Chains == m_Chains && fresh.m_Trials == m_Trials && fresh.m_Keys == m_Keys &&
                fresh.m_OwnRules == m_OwnRules && fresh.m_Marks == m_Marks;
    for (std::size_t i = 0; same && i < m_Pieces.size(); ++i)
    {
        const StagePiece& a = m_Pieces[i];
        const StagePiece& b = fresh.m_Pieces[i];
        same = a.element == b.element && a.kind == b.kind && a.colour == b.colour && a.flags == b.flags;
    }
    assert(same && "the board changed without moving its stamp");
    // The groups hold every record once, by its colour, and every plain one by its key.
    assert(fresh.m_Grouped == m_Grouped);
    if (!m_Grouped || !m_ColoursListed || !m_KeysListed)
        return;
    const Groups& groups = *m_Groups;
    const std::size_t count = m_Colours.size();
    int32_t plain = 0;
    int32_t takers = 0;
    for (std::size_t at = 0; at < count; ++at)
    {
        MaskWords colour{};
        MaskWords key{};
        MaskWords taker{};
        for (std::size_t other = 0; other < count; ++other)
        {
            colour.Set(other, m_Colours[other] == m_Colours[at]);
            key.Set(other, m_Chains[other] == kPlainChain && m_Keys[other] == m_Keys[at]);
            taker.Set(other, TakesFreely(other) && m_Keys[other] == m_Keys[at]);
        }
        assert(groups.colours.Of(m_Colours[at], m_Colours[at]) == colour.Mask());
        assert(static_cast<bool>((groups.rule.Mask() >> at) & 1) == (m_Chains[at] == kRuleChain && !TakesFreely(at)));
        if (m_Chains[at] == kPlainChain)
        {
            ++plain;
            assert(groups.plain.Of(m_Keys[at], KeyPlace(m_Keys[at])) == key.Mask());
        }
        if (TakesFreely(at))
        {
            ++takers;
            assert(groups.takers.Of(m_Keys[at], -1) == taker.Mask());
        }
    }
    assert(groups.colours.Count() == static_cast<int32_t>(count) && groups.plain.Count() == plain &&
           groups.takers.Count() == takers);
    assert(groups.barredRight.Mask() == fresh.m_Groups->barredRight.Mask() &&
           groups.barredUp.Mask() == fresh.m_Groups->barredUp.Mask());
}
#endif

bool StageGrid::KeysHold(LevelData* level, BoardMap* map) const
{
    if (m_LevelKey != StageGridKey(level) || m_MapKey != StageGridKey(map))
        return false;
    return m_Width == std::max(0, level->get_StageWidth()) && m_Height == std::max(0, level->get_StageHeight()) &&
           m_From == Vector2Int(0, 0) - level->ToStageLocal(Vector2Int(0, 0));
}

void StageGrid::Read(LevelData* l, BoardMap* map)
{
    StageGrid& grid = *this;
    grid.m_RunsSwept = false;
    grid.m_PairsRead = false;
    grid.m_Width = std::max(0, l->get_StageWidth());
    grid.m_Height = std::max(0, l->get_StageHeight());
    grid.m_From = Vector2Int(0, 0) - l->ToStageLocal(Vector2Int(0, 0));
    grid.m_Absent = 0;
    grid.m_Placed = true;
    const std::size_t count = static_cast<std::size_t>(grid.m_Width) * static_cast<std::size_t>(grid.m_Height);
    grid.m_Cells.resize(count);
    grid.m_Pieces.resize(count);
    grid.m_Spots.resize(count);
    grid.m_Barriers.assign(count, 0);
    grid.m_Marks.assign(count, 0);
    grid.ClearMarks();
    grid.m_LinksKept = false;
    grid.m_Colours.resize(count);
    grid.m_Chains.resize(count);
    grid.m_Trials.resize(count);
    grid.m_Keys.resize(count);
    grid.m_Changed.resize(count);
    // Most reads are of a stage of the same frame as the last.
    if (grid.m_Places.size() != count || grid.m_PlacesWidth != grid.m_Width)
    {
        grid.m_PlacesWidth = grid.m_Width;
        grid.m_Places.resize(count);
        for (int32_t at = 0; at < static_cast<int32_t>(count); ++at)
            grid.m_Places[static_cast<std::size_t>(at)] = Place{at / grid.m_Width, at % grid.m_Width};
    }
    grid.m_OwnRules = 0;
    // A stage of up to 128 records keeps its groups for the masks.
    grid.m_Grouped = count <= static_cast<std::size_t>(kMaskRecords);
    Groups& groups = *grid.m_Groups;
    // The groups are listed when a sweep or the trials first ask for them.
    grid.m_ColoursListed = false;
    grid.m_KeysListed = false;
    if (grid.m_Grouped)
    {
        groups.barredRight = MaskWords{};
        groups.barredUp = MaskWords{};
        groups.rows = RowMasks(count, grid.m_Width, grid.m_Height);
    }
    const ReadClasses classes;
    for (int32_t row = 0; row < grid.m_Height; ++row)
        for (int32_t column = 0; column < grid.m_Width; ++column)
        {
            const std::size_t at = static_cast<std::size_t>(grid.IndexOf(row, column));
            BoardCell* cell = map->Get(row + grid.m_From.m_Y, column + grid.m_From.m_X);
            grid.m_Cells[at] = cell;
            if (cell == nullptr)
                ++grid.m_Absent;
            else
                grid.m_Placed = grid.m_Placed && cell->Position.m_X == column + grid.m_From.m_X &&
                                cell->Position.m_Y == row + grid.m_From.m_Y;
            ReadRecord(at, cell, classes);
        }
    grid.m_Barred = false;
    // A barricade parts the two cells it joins, from either side.
    for (Barricade* barricade : *Tarvik::Ref<Tarvik::List<Barricade*>>(l->Barricades))
    {
        Barricade* bar = Tarvik::Ref<Barricade>(barricade).operator->();
        const uint8_t side = BarrierSideOf(bar->To - bar->From);
        if (side == 0)
            continue;
        const Vector2Int from = bar->From - grid.m_From;
        const Vector2Int to = bar->To - grid.m_From;
        grid.m_Barred = true;
        if (grid.Inside(from.m_Y, from.m_X))
            grid.m_Barriers[static_cast<std::size_t>(grid.IndexOf(from.m_Y, from.m_X))] |= side;
        if (grid.Inside(to.m_Y, to.m_X))
            grid.m_Barriers[static_cast<std::size_t>(grid.IndexOf(to.m_Y, to.m_X))] |=
                BarrierSideOf(bar->From - bar->To);
    }
    if (grid.m_Grouped && grid.m_Barred)
        for (std::size_t at = 0; at < count; ++at)
        {
            groups.barredRight.Set(at, (grid.m_Barriers[at] & kBarrierRight) != 0);
            groups.barredUp.Set(at, (grid.m_Barriers[at] & kBarrierUp) != 0);
        }
}

[[gnu::always_inline]] inline void StageGrid::ReadRecord(std::size_t at, BoardCell* cell, const ReadClasses& classes)
{
    // Most cells are plain board cells holding coloured pieces: for those classes exactly, what their
    // virtual queries answer is known here (an empty or coloured cell is blocked by its effects alone).
    const Tarvik::Class* plainCell = classes.plainCell;
    const Tarvik::Class* colouredPiece = classes.colouredPiece;
    constexpr uint8_t kJoins = StagePiece::kOccupied | StagePiece::kMatches;
    constexpr uint8_t kOther = StagePiece::kOwnRule | StagePiece::kTakesPlain | StagePiece::kMatchBlocked;
    StagePiece piece;
    uint8_t spot = 0;
    if (cell == nullptr)
        spot = kAbsent;
    else if (ElementBase* element = cell->Element;
             cell->GetClass() == plainCell && (element == nullptr || element->GetClass() == colouredPiece))
    {
        if (element != nullptr)
            piece = ReadColoured(element);
        const bool effects = cell->get_Effects()->Count() != 0;
        spot = kPlain | (effects ? kEffects : 0) | (effects && BoardQuery::IsBlocked(cell) ? kBlocked : 0);
    }
    else
    {
        piece = StagePiece::Read(cell->get_IsEmpty() ? nullptr : cell->Element);
        if (BoardQuery::IsBlocked(cell))
            spot |= kBlocked;
        if (cell->get_Kind() == kCellPlain)
            spot |= kPlain;
        if (cell->get_Effects()->Count() != 0)
            spot |= kEffects;
    }
    m_Pieces[at] = piece;
    m_Spots[at] = spot;
    // What the sweep and the trials read of the record, beside it.
    m_Colours[at] = piece.colour;
    m_OwnRules += piece.Has(StagePiece::kOwnRule) ? 1 : 0;
    const bool joins = (piece.flags & kJoins) == kJoins;
    const bool other = (piece.flags & kOther) != 0;
    m_Chains[at] = !joins ? kNoChain : other ? kRuleChain : kPlainChain;
    const bool free = (spot & (kAbsent | kBlocked)) == 0;
    const bool occupied = piece.Has(StagePiece::kOccupied);
    const bool swaps = piece.Has(StagePiece::kSwaps);
    m_Trials[at] = static_cast<uint8_t>((free && occupied && swaps ? kMoveFrom : 0) |
                                        (free && (spot & kPlain) != 0 && (!occupied || swaps) ? kMoveInto : 0));
    m_Keys[at] = static_cast<uint64_t>(static_cast<uint32_t>(piece.kind)) << 32 | static_cast<uint32_t>(piece.colour);
}

bool StageGrid::MayChainAfterOwnRuleSwap(int32_t to, int32_t from, int32_t row, int32_t column) const
{
    const StagePiece* pieces = m_Pieces.data();
    const StagePiece& moved = pieces[from];
    const int32_t colour = moved.colour;
    const bool ownRule = moved.Has(StagePiece::kOwnRule);
    const auto piece = [&](int32_t at) -> const StagePiece& { return pieces[at == from ? to : at]; };
    // The piece at `at` might chain with the moved one.
    const auto near = [&](int32_t at)
    {
        const StagePiece& other = piece(at);
        return ownRule || other.Has(StagePiece::kOwnRule) || other.colour == colour;
    };
    // The piece at `at`, past `inner` seen from to, might continue the line: by colour, or by the inner
    // piece's own rule.
    const auto further = [&](int32_t at, int32_t inner) { return near(at) || piece(inner).Has(StagePiece::kOwnRule); };
    const bool left = column > 0 && near(to - 1);
    const bool right = column < m_Width - 1 && near(to + 1);
    if ((left && right) || (left && column > 1 && further(to - 2, to - 1)) ||
        (right && column < m_Width - 2 && further(to + 2, to + 1)))
        return true;
    const bool below = row > 0 && near(to - m_Width);
    const bool above = row < m_Height - 1 && near(to + m_Width);
    return (below && above) || (below && row > 1 && further(to - 2 * m_Width, to - m_Width)) ||
           (above && row < m_Height - 2 && further(to + 2 * m_Width, to + m_Width));
}

void StageGrid::ReadPairs()
{
    const std::size_t count = m_Colours.size();
    // Both ways below write every record's directions.
    m_Towards.resize(count);
    uint8_t* towards = m_Towards.data();
    const int32_t width = m_Width;
    const int32_t height = m_Height;
    // Directions told of traded records are not kept past the undo.
    m_PairsRead = !m_Traded;
    // The groups are of the records as read: a trial trade open now asks record by record.
    if (m_OwnRules != 0 || !m_Grouped || m_Traded)
    {
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
            {
                const int32_t at = row * width + column;
                uint8_t bits = 0;
                if (column < width - 1 && MayChainAfterSwap(at + 1, at, row, column + 1))
                    bits |= kTowardsRight;
                if (column > 0 && MayChainAfterSwap(at - 1, at, row, column - 1))
                    bits |= kTowardsLeft;
                if (row > 0 && MayChainAfterSwap(at - width, at, row - 1, column))
                    bits |= kTowardsDown;
                if (row < height - 1 && MayChainAfterSwap(at + width, at, row + 1, column))
                    bits |= kTowardsUp;
                towards[at] = bits;
            }
        return;
    }
    if (count == 0)
        return;
    // Colours alone tell, so each colour's records tell every trial of a piece of that colour at once: around
    // the cell moved into, like colours in a line with it, as they stand before the swap. Where the mover and
    // the piece it trades with differ in colour, the mover's old cell only takes part in the mover's own line.
    const RowMasks& rows = m_Groups->rows;
    const RecordMask all = rows.all;
    const RecordMask hasBefore = rows.hasBefore;
    const RecordMask hasTwoBefore = rows.hasTwoBefore;
    const RecordMask hasAfter = rows.hasAfter;
    const RecordMask hasTwoAfter = rows.hasTwoAfter;
    // The stage's colours, each with its records (0 where no piece stands).
    if (!m_ColoursListed)
        ListColours();
    const RecordGroups<int32_t>& colours = m_Groups->colours;
    RecordMask right = 0;
    RecordMask left = 0;
    RecordMask down = 0;
    RecordMask up = 0;
    colours.ForEach([&](const RecordMask like) __attribute__((always_inline)) {
        // Indexed by the cell moved into: a record of the colour one or two steps before, after, below, above.
        const RecordMask before = (like << 1) & hasBefore;
        const RecordMask twoBefore = (like << 2) & hasTwoBefore;
        const RecordMask after = (like >> 1) & hasAfter;
        const RecordMask twoAfter = (like >> 2) & hasTwoAfter;
        const RecordMask below = ShiftUp(like, width) & all;
        const RecordMask twoBelow = ShiftUp(like, 2 * width) & all;
        const RecordMask above = ShiftDown(like, width);
        const RecordMask twoAbove = ShiftDown(like, 2 * width);
        const RecordMask rowPairs = (before & twoBefore) | (before & after) | (after & twoAfter);
        const RecordMask columnPairs = (below & twoBelow) | (below & above) | (above & twoAbove);
        // Moving along the row leaves the column's pairs whole, and of the row's the one beyond; where the two
        // pieces are alike, every pair.
        const RecordMask fromLeft = columnPairs | (after & twoAfter) | (like & rowPairs);
        const RecordMask fromRight = columnPairs | (before & twoBefore) | (like & rowPairs);
        const RecordMask fromAbove = rowPairs | (below & twoBelow) | (like & columnPairs);
        const RecordMask fromBelow = rowPairs | (above & twoAbove) | (like & columnPairs);
        // Each back at the mover's record.
        right |= (fromLeft >> 1) & hasAfter & like;
        left |= (fromRight << 1) & hasBefore & like;
        down |= ShiftUp(fromAbove, width) & all & like;
        up |= ShiftDown(fromBelow, width) & like;
    });
    for (std::size_t at = 0; at < count; at += 8)
    {
        const uint64_t bits =
            kByteSpread.word[EightAt(right, at)] * kTowardsRight | kByteSpread.word[EightAt(left, at)] * kTowardsLeft |
            kByteSpread.word[EightAt(down, at)] * kTowardsDown | kByteSpread.word[EightAt(up, at)] * kTowardsUp;
        std::memcpy(towards + at, &bits, std::min<std::size_t>(8, count - at));
    }
}

void StageGrid::ReadStarts()
{
    // A link joins a record with the next one right or up, both ways alike while no kind has a rule of its own:
    // a line starts where two links follow one another from the record, past it unmarked. The last column links
    // nothing to the right and the last row nothing up, so no line wraps.
    const Groups& groups = *m_Groups;
    const RecordMask right = groups.rightLinks;
    const RecordMask up = groups.upLinks;
    const RecordMask free = ~(RecordMask(m_MarkWords[1]) << 64 | m_MarkWords[0]) & groups.rows.all;
    const int32_t width = m_Width;
    const RecordMask towardsRight = right & (right >> 1) & (free >> 1) & (free >> 2);
    const RecordMask towardsLeft = (right << 1) & (right << 2) & (free << 1) & (free << 2);
    const RecordMask towardsUp = up & ShiftDown(up, width) & ShiftDown(free, width) & ShiftDown(free, 2 * width);
    const RecordMask towardsDown =
        ShiftUp(up, width) & ShiftUp(up, 2 * width) & ShiftUp(free, width) & ShiftUp(free, 2 * width);
    const RecordMask starts = towardsRight | towardsLeft | towardsUp | towardsDown;
    m_StartWords[0] = static_cast<uint64_t>(starts);
    m_StartWords[1] = static_cast<uint64_t>(starts >> 64);
    m_StartsRead = true;
}

void StageGrid::RequireComplete() const
{
    if (m_Absent != 0)
        Tarvik::detail::ThrowNullReference();
}

const std::vector<int8_t>& StageGrid::Runs()
{
    std::vector<int8_t>& runs = m_Runs;
    // Trial swaps come in pairs that put the records back: the sweep of the records as read stands.
    if (m_RunsSwept && !m_Traded)
        return runs;
    const std::size_t count = m_Pieces.size();
    // Both ways below write every record's bits.
    runs.resize(count);
    // Two plain pieces chain by their keys, told without a branch; the rule is asked only where a piece chains
    // otherwise. Every link to the right and upwards is told first, then every record's runs from the links
    // beside it, so that the sweep does not branch on what it finds.
    const uint8_t* chains = m_Chains.data();
    const uint64_t* keys = m_Keys.data();
    const uint8_t* barriers = m_Barriers.data();
    const auto links = [&](int32_t a, int32_t b, uint8_t side) __attribute__((always_inline))->uint8_t
    {
        if (((chains[a] | chains[b]) & kRuleChain) != 0)
            return chains[a] != kNoChain && chains[b] != kNoChain && Links(a, b, side) ? 1 : 0;
        return static_cast<uint8_t>(((barriers[a] & side) == 0) & ((chains[a] & chains[b]) == kPlainChain) &
                                    (keys[a] == keys[b]));
    };
    const int32_t width = m_Width;
    const int32_t height = m_Height;
    // A record lies in a run where two links in a row reach it: both before it, one on each side, or both after.
    int8_t* bits = runs.data();
    // The groups are of the records as read: a trial trade open now sweeps record by record.
    if (m_Grouped && !m_Traded)
    {
        // Every record at once. Plain pieces chain exactly when their keys are equal, so each key's records
        // tell all their links at once (most keys are standard pieces of a small colour, each at its own place).
        // A pair where a piece chains by the rule is asked on its own, in the order of the records, every link
        // to the right first: the rule may be a kind's own.
        if (!m_KeysListed)
            ListKeys();
        const Groups& groups = *m_Groups;
        const RowMasks& rows = groups.rows;
        RecordMask rightLinks = 0;
        RecordMask upLinks = 0;
        groups.plain.ForEach(
            [&](const RecordMask alike)
            {
                rightLinks |= alike & (alike >> 1);
                upLinks |= alike & ShiftDown(alike, width);
            });
        // A taker links with a taker or a plain piece of its kind and colour, and with a standard piece of its
        // colour, either way round.
        groups.takers.ForEachOther(
            [&](const uint64_t key, const RecordMask takers)
            {
                const uint64_t standard = uint64_t(1) << 32 | (key & 0xffffffffu);
                const RecordMask partners =
                    takers | groups.plain.Of(key, KeyPlace(key)) | groups.plain.Of(standard, KeyPlace(standard));
                rightLinks |= (takers & (partners >> 1)) | (partners & (takers >> 1));
                upLinks |= (takers & ShiftDown(partners, width)) | (partners & ShiftDown(takers, width));
            });
        // The last column links nothing to the right, and a barricade parts what it stands between.
        rightLinks &= rows.hasAfter & ~groups.barredRight.Mask();
        upLinks &= ~groups.barredUp.Mask();
        if (const RecordMask rule = groups.rule.Mask(); rule != 0)
        {
            const int32_t withAbove = (height - 1) * width;
            const RecordMask hasAbove = withAbove >= kMaskRecords ? rows.all : (RecordMask(1) << withAbove) - 1;
            const auto ask = [&](RecordMask pairs, int32_t stride, uint8_t side, RecordMask& found)
            {
                while (pairs != 0)
                {
                    const uint64_t low = static_cast<uint64_t>(pairs);
                    const int32_t at =
                        low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(pairs >> 64));
                    pairs &= pairs - 1;
                    if (links(at, at + stride, side) != 0)
                        found |= RecordMask(1) << at;
                }
            };
            ask((rule | (rule >> 1)) & rows.hasAfter, 1, kBarrierRight, rightLinks);
            ask((rule | ShiftDown(rule, width)) & hasAbove, width, kBarrierUp, upLinks);
        }
        m_Groups->rightLinks = rightLinks;
        m_Groups->upLinks = upLinks;
        m_LinksKept = !m_Traded;
        m_StartsRead = false;
        const RecordMask before = rightLinks << 1;
        const RecordMask twoBefore = rightLinks << 2;
        const RecordMask after = rightLinks;
        const RecordMask twoAfter = rightLinks >> 1;
        const RecordMask below = ShiftUp(upLinks, width);
        const RecordMask twoBelow = ShiftUp(upLinks, 2 * width);
        const RecordMask above = upLinks;
        const RecordMask twoAbove = ShiftDown(upLinks, width);
        const RecordMask across = (before & twoBefore) | (before & after) | (after & twoAfter);
        const RecordMask along = (below & twoBelow) | (below & above) | (above & twoAbove);
        const RecordMask acrossStart = across & ~before;
        const RecordMask alongStart = along & ~below;
        for (std::size_t at = 0; at < count; at += 8)
        {
            const uint64_t word = kByteSpread.word[EightAt(across, at)] * kRowRun |
                                  kByteSpread.word[EightAt(along, at)] * kColumnRun |
                                  kByteSpread.word[EightAt(acrossStart, at)] * kRowRunStart |
                                  kByteSpread.word[EightAt(alongStart, at)] * kColumnRunStart;
            std::memcpy(bits + at, &word, std::min<std::size_t>(8, count - at));
        }
        m_RunsSwept = !m_Traded;
        return runs;
    }
    m_LinkRight.assign(count, 0);
    m_LinkUp.assign(count, 0);
    uint8_t* right = m_LinkRight.data();
    uint8_t* up = m_LinkUp.data();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t at = row * width, last = at + width - 1; at < last; ++at)
            right[at] = links(at, at + 1, kBarrierRight);
    for (int32_t at = 0, last = (height - 1) * width; at < last; ++at)
        up[at] = links(at, at + width, kBarrierUp);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
        {
            const int32_t at = row * width + column;
            const uint8_t before = column > 0 ? right[at - 1] : 0;
            const uint8_t after = right[at]; // 0 at the last column
            const uint8_t twoBefore = column > 1 ? right[at - 2] : 0;
            const uint8_t twoAfter = column < width - 2 ? right[at + 1] : 0;
            const uint8_t across = (before & twoBefore) | (before & after) | (after & twoAfter);
            const uint8_t below = row > 0 ? up[at - width] : 0;
            const uint8_t above = up[at]; // 0 at the last row
            const uint8_t twoBelow = row > 1 ? up[at - 2 * width] : 0;
            const uint8_t twoAbove = row < height - 2 ? up[at + width] : 0;
            const uint8_t along = (below & twoBelow) | (below & above) | (above & twoAbove);
            bits[at] = static_cast<int8_t>((across * kRowRun) | ((across & (before ^ 1)) * kRowRunStart) |
                                           (along * kColumnRun) | ((along & (below ^ 1)) * kColumnRunStart));
        }
    // A sweep of traded records is not kept.
    m_RunsSwept = !m_Traded;
    return runs;
}
} // namespace Game
