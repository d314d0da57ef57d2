#include "game/views/steps/GravityStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/FallRules.h"
#include "game/board/model/LevelData.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"
#include "game/views/pieces/BoardQuery.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Game;

GravityStep::GravityStep(LevelData* board) : Board(board), HeavyCells(Tarvik::New<Tarvik::List<BoardCell*>>()) {}

void GravityStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    HeavyCells->Clear();
    Moved = false;
    MovingRuns = 0;
}

void GravityStep::Request(int32_t state)
{
    if (Tarvik::Action<int32_t>* report = get_OnCompleted())
        report->Invoke(state);
}

namespace
{
// Bits over the map's places in pass order: place q = (rows - 1 - row) * columns + column, so that rising q is
// the walk's order (rows from the bottom, each from column 0).
void Put(uint64_t* bits, int32_t q, bool on)
{
    uint64_t& word = bits[q >> 6];
    const uint64_t bit = uint64_t{1} << (q & 63);
    word = on ? word | bit : word & ~bit;
}
// A one-word set read `offset` places on: bit q of the result is bit q + offset of the source, none outside it.
uint64_t Shifted(uint64_t bits, int32_t offset)
{
    if (offset >= 0)
        return offset >= 64 ? 0 : bits >> offset;
    return offset <= -64 ? 0 : bits << -offset;
}
// Word w of a set of `words` words read `offset` places on.
uint64_t Shifted(const uint64_t* bits, int32_t words, int32_t w, int32_t offset)
{
    const int32_t from = 64 * w + offset;
    const int32_t word = from >= 0 ? from / 64 : -((-from + 63) / 64);
    const int32_t shift = from - 64 * word;
    const auto at = [&](int32_t k) { return k >= 0 && k < words ? bits[k] : uint64_t{0}; };
    const uint64_t low = at(word) >> shift;
    return shift == 0 ? low : low | at(word + 1) << (64 - shift);
}

// The cells of the map in pass order, with what the settled test reads below each: the map, its cells and
// their gravities stay as they are through a visit, falls only move elements between them. Kept from visit to
// visit: a visit first checks that the map holds the same cells, at the same places with the same positions
// and gravities, and lists them again only when it does not.
//
// A run (one Execute) moves elements only by its own falls, so once its first sweep has read which places hold
// one, the bits follow every fall, and a pass asks only the places whose settled test the bits let through,
// instead of reading every cell again in every pass. Where the bits alone tell the rules' answer (a straight
// fall into a free cell, a piece that no side lets slide), the rules are not asked.
struct PassList
{
    // A map place's cell (null where there is none), and its position and gravity when it was listed.
    struct Placed
    {
        BoardCell* cell;
        ZorvaEngine::Vector2Int position;
        ZorvaEngine::Vector2Int gravity;
    };
    // The cells of one gravity: the place offsets of the three cells the settled test reads below each.
    struct Reach
    {
        ZorvaEngine::Vector2Int gravity;
        int32_t offset[3];
    };
    enum Set : int32_t
    {
        kFull,     // through a run: the places holding an element
        kReserved, // those that received one
        kStuck,    // and the empty ones whose cell is blocked (walls, blocking effects): none takes an element
        kMay,      // the places the settled test lets through, as the bits stand
        kKnown,    // through a run: the places whose blocked test was asked since their element last changed,
        kBlocked,  // and its answer
        kListed,   // a cell with one below
        kGaps,
        kAbove,    // where every cell has one gravity: a cell with one above
        kBarBelow, // through a run: a barricade on the cell's lower side
        kBarAbove, // and on its upper side
        kHeavy,    // between runs too: the places holding a heavy element
        kFree,     // scratch of FindMay
        kOpen,
        kReaches, // then, for every reach, the places of its cells that have the cell below, beside it, beside it
                  // on the other side
    };
    const BoardMap* map = nullptr;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t count = 0;
    int32_t words = 0;
    std::vector<GravityStep::PassCell> places; // in pass order, one for every place (no cell where there is none)
    std::vector<Placed> placed;                // in the map's index order, one for every place
    std::vector<Reach> reaches;
    std::vector<uint64_t> bits; // the sets, `words` each
    // The bits follow the elements only when every cell stands at its own position (so at one place only): a
    // fall then changes the two places of its cells and no other. Else every listed place is asked.
    bool exact = false;
    // A run that ended with the bits following the elements notes the board's stamp: while the record of changed
    // cells names every change since, the next run reads only the cells it names.
    bool marked = false;
    uint64_t mark = 0;

    uint64_t* Bits(int32_t set)
    {
        return bits.data() + static_cast<std::size_t>(set) * static_cast<std::size_t>(words);
    }
    uint64_t* ReachBits(std::size_t reach, int32_t k) { return Bits(kReaches + static_cast<int32_t>(3 * reach) + k); }
};
thread_local PassList t_PassList;

int32_t PlaceOf(const PassList& list, ZorvaEngine::Vector2Int position)
{
    return (list.rows - 1 - position.m_Y) * list.columns + position.m_X;
}

// Every cell of the map in pass order (bottom row first, each row from the left) with the cells below each.
void ListPassCells(BoardMap* map, PassList& list)
{
    const int32_t rows = map->GetLength(0);
    const int32_t columns = map->GetLength(1);
    const int32_t count = rows * columns;
    list.rows = rows;
    list.columns = columns;
    list.count = count;
    list.words = (count + 63) / 64;
    list.places.assign(static_cast<std::size_t>(count), GravityStep::PassCell{});
    // The gravities first: the sets are sized by them. The same sweep notes each place's cell as it stands.
    list.reaches.clear();
    list.placed.resize(static_cast<std::size_t>(count));
    BoardCell* const* items = map->Cells();
    for (int32_t i = 0; i < count; ++i)
    {
        BoardCell* cell = items[i];
        PassList::Placed& placed = list.placed[static_cast<std::size_t>(i)];
        placed.cell = cell;
        placed.position = cell == nullptr ? ZorvaEngine::Vector2Int{0, 0} : cell->Position;
        placed.gravity = cell == nullptr ? ZorvaEngine::Vector2Int{0, 0} : cell->Gravity;
        if (cell != nullptr)
        {
            const ZorvaEngine::Vector2Int gravity = placed.gravity;
            if (std::none_of(list.reaches.begin(), list.reaches.end(),
                             [&](const PassList::Reach& r) { return r.gravity == gravity; }))
            {
                const ZorvaEngine::Vector2Int across(gravity.m_Y, gravity.m_X);
                const ZorvaEngine::Vector2Int steps[3] = {gravity, gravity + across, gravity - across};
                PassList::Reach added{gravity, {}};
                for (int32_t k = 0; k < 3; ++k)
                    added.offset[k] = steps[k].m_X - steps[k].m_Y * columns;
                list.reaches.push_back(added);
            }
        }
    }
    list.bits.assign(static_cast<std::size_t>(PassList::kReaches + 3 * static_cast<int32_t>(list.reaches.size())) *
                         static_cast<std::size_t>(list.words),
                     0);
    list.exact = true;
    const bool oneGravity = list.reaches.size() == 1;
    for (int32_t row = rows - 1; row >= 0; --row)
        for (int32_t column = 0; column < columns; ++column)
        {
            const int32_t q = (rows - 1 - row) * columns + column;
            BoardCell* cell = map->Get(row, column);
            if (cell == nullptr)
                continue;
            // Written field by field in place: an entry put together on the stack and copied whole was read
            // back in wider loads than it was written in, which the store buffer cannot forward.
            GravityStep::PassCell& entry = list.places[static_cast<std::size_t>(q)];
            entry.below = FallRules::CellsBelow(map, cell);
            BoardCell* const found[3] = {entry.below.straight, entry.below.side, entry.below.otherSide};
            entry.cell = cell;
            uint32_t present = 0;
            for (uint32_t k = 0; k < 3; ++k)
            {
                entry.read[k] = found[k] != nullptr ? found[k] : cell;
                present |= static_cast<uint32_t>(found[k] != nullptr) << k;
            }
            entry.present = present;
            entry.belowPlace = found[0] != nullptr ? PlaceOf(list, found[0]->Position) : -1;
            Put(list.Bits(PassList::kGaps), q, FallRules::IsGapCell(cell));
            Put(list.Bits(PassList::kListed), q, (present & 1u) != 0);
            list.exact &= cell->Position == ZorvaEngine::Vector2Int(column, row);
            const ZorvaEngine::Vector2Int gravity = cell->Gravity;
            const auto reach =
                static_cast<std::size_t>(std::find_if(list.reaches.begin(), list.reaches.end(),
                                                      [&](const PassList::Reach& r) { return r.gravity == gravity; }) -
                                         list.reaches.begin());
            for (int32_t k = 0; k < 3; ++k)
                Put(list.ReachBits(reach, k), q, (present >> k & 1u) != 0);
            if (oneGravity)
                Put(list.Bits(PassList::kAbove), q, map->Find(cell->Position - gravity) != nullptr);
        }
}

// The places whose element the fall rules may move as the bits stand: holding one not received in this run, with
// the cell below a gap or free, or a free cell beside it, where free is empty, unblocked and no gap. Every other
// element stays, and asking it would change nothing: a straight fall needs a free cell below, a diagonal one a
// free cell beside it, the gaps' way a gap below. Every listed place when the bits do not follow the elements.
void FindMay(PassList& list)
{
    const int32_t words = list.words;
    uint64_t* may = list.Bits(PassList::kMay);
    const uint64_t* full = list.Bits(PassList::kFull);
    const uint64_t* reserved = list.Bits(PassList::kReserved);
    const uint64_t* stuck = list.Bits(PassList::kStuck);
    const uint64_t* gaps = list.Bits(PassList::kGaps);
    if (!list.exact)
    {
        std::copy_n(list.Bits(PassList::kListed), words, may);
        return;
    }
    const std::size_t reaches = list.reaches.size();
    if (words == 1)
    {
        // Most boards: one word, and mostly one gravity.
        const uint64_t freeBits = ~full[0] & ~stuck[0] & ~gaps[0];
        const uint64_t openBits = freeBits | gaps[0];
        uint64_t found = 0;
        const uint64_t* has = list.Bits(PassList::kReaches);
        for (std::size_t r = 0; r < reaches; ++r, has += 3)
        {
            const int32_t* offset = list.reaches[r].offset;
            found |= (has[0] & Shifted(openBits, offset[0])) | (has[1] & Shifted(freeBits, offset[1])) |
                     (has[2] & Shifted(freeBits, offset[2]));
        }
        may[0] = found & full[0] & ~reserved[0];
        return;
    }
    uint64_t* freeBits = list.Bits(PassList::kFree);
    uint64_t* openBits = list.Bits(PassList::kOpen);
    for (int32_t w = 0; w < words; ++w)
    {
        freeBits[w] = ~full[w] & ~stuck[w] & ~gaps[w];
        openBits[w] = freeBits[w] | gaps[w];
        may[w] = 0;
    }
    for (std::size_t r = 0; r < reaches; ++r)
    {
        const int32_t* offset = list.reaches[r].offset;
        const uint64_t* has[3] = {list.ReachBits(r, 0), list.ReachBits(r, 1), list.ReachBits(r, 2)};
        for (int32_t w = 0; w < words; ++w)
            may[w] |= (has[0][w] & Shifted(openBits, words, w, offset[0])) |
                      (has[1][w] & Shifted(freeBits, words, w, offset[1])) |
                      (has[2][w] & Shifted(freeBits, words, w, offset[2]));
    }
    for (int32_t w = 0; w < words; ++w)
        may[w] &= full[w] & ~reserved[w];
}

// The first place from q on that the bits let through; the place count when none.
inline int32_t NextMay(PassList& list, int32_t q)
{
    if (q >= list.count)
        return list.count;
    const uint64_t* may = list.Bits(PassList::kMay);
    int32_t w = q >> 6;
    uint64_t word = may[w] & (~uint64_t{0} << (q & 63));
    while (word == 0)
    {
        if (++w == list.words)
            return list.count;
        word = may[w];
    }
    return 64 * w + __builtin_ctzll(word);
}

// The place is empty, unblocked, no gap and received nothing in this run, as the bits stand.
inline bool TakesFall(PassList& list, int32_t q)
{
    const uint64_t bit = uint64_t{1} << (q & 63);
    const int32_t w = q >> 6;
    return ((list.Bits(PassList::kFull)[w] | list.Bits(PassList::kStuck)[w] | list.Bits(PassList::kGaps)[w] |
             list.Bits(PassList::kReserved)[w]) &
            bit) == 0;
}

inline bool Has(PassList& list, int32_t set, int32_t q)
{
    return (list.Bits(set)[q >> 6] >> (q & 63) & 1u) != 0;
}

// The cells a barricade closes below or above, for the run: barricades stay as they are through it. Read only
// where the level has a barricade.
void MarkBarricades(PassList& list, LevelData* level)
{
    uint64_t* below = list.Bits(PassList::kBarBelow);
    uint64_t* above = list.Bits(PassList::kBarAbove);
    std::fill_n(below, list.words, 0);
    std::fill_n(above, list.words, 0);
    if (!list.exact)
        return;
    const BoardMap* map = list.map;
    for (Barricade* barricade : *level->Barricades)
    {
        const ZorvaEngine::Vector2Int ends[2] = {barricade->From, barricade->To};
        for (int32_t k = 0; k < 2; ++k)
        {
            BoardCell* cell = map->Find(ends[k]);
            if (cell == nullptr)
                continue;
            const ZorvaEngine::Vector2Int other = ends[1 - k];
            const int32_t q = PlaceOf(list, cell->Position);
            if (other == cell->Position + cell->Gravity)
                Put(below, q, true);
            if (other == cell->Position - cell->Gravity)
                Put(above, q, true);
        }
    }
}

// BoardQuery::IsBlocked of the place's cell, asked once while its element stays: a run changes no effect and no
// element's state, only where the elements are.
bool BlockedAt(PassList& list, int32_t q)
{
    if (Has(list, PassList::kKnown, q))
        return Has(list, PassList::kBlocked, q);
    const bool blocked = BoardQuery::IsBlocked(list.places[static_cast<std::size_t>(q)].cell);
    Put(list.Bits(PassList::kKnown), q, true);
    Put(list.Bits(PassList::kBlocked), q, blocked);
    return blocked;
}

// The element at q stays, as the fall rules would answer, on a board of one gravity whose bits follow the
// elements: the cell below is no gap and takes no straight fall, and no cell beside it takes a slide, since
// every free one is open above and has an unblocked piece above it, or the map's edge, and would be filled
// straight from there. False where the rules must be asked.
template <bool Barricades> bool RefusesSlides(PassList& list, int32_t q, const GravityStep::PassCell& entry)
{
    const int32_t below = entry.belowPlace;
    if (below < 0 || Has(list, PassList::kGaps, below))
        return false;
    if (!Has(list, PassList::kFull, below) && !Has(list, PassList::kStuck, below) &&
        !(Barricades && Has(list, PassList::kBarBelow, q)))
        return Has(list, PassList::kReserved, below); // free below but received: the straight rule waits
    const int32_t* offset = list.reaches[0].offset;
    for (int32_t k = 1; k <= 2; ++k)
    {
        if ((entry.present >> k & 1u) == 0)
            continue;
        const int32_t side = q + offset[k];
        if (!TakesFall(list, side))
            continue;
        if (Barricades && Has(list, PassList::kBarAbove, side))
            return false; // closed above: nothing falls straight in
        if (!Has(list, PassList::kAbove, side))
            continue;
        const int32_t above = side - offset[0];
        if (!Has(list, PassList::kFull, above) || BlockedAt(list, above))
            return false;
    }
    return true;
}

// The element of cell moved into target, which received it. The caller may name the two places, when it
// took both cells from the list as it stood exact; else they are found from the cells.
void NoteFall(PassList& list, BoardCell* cell, BoardCell* target, int32_t from, int32_t to)
{
    if (!list.exact)
        return;
    const auto listedAt = [&](int32_t q, BoardCell* c)
    { return q >= 0 && q < list.count && list.places[static_cast<std::size_t>(q)].cell == c; };
    if (from < 0)
    {
        from = PlaceOf(list, cell->Position);
        to = PlaceOf(list, target->Position);
        if (!listedAt(from, cell) || !listedAt(to, target))
        {
            // Not a cell of the list: the bits no longer say where the elements are.
            list.exact = false;
            return;
        }
    }
    Put(list.Bits(PassList::kFull), from, false);
    Put(list.Bits(PassList::kFull), to, true);
    Put(list.Bits(PassList::kReserved), to, true);
    uint64_t* heavy = list.Bits(PassList::kHeavy);
    if (Has(list, PassList::kHeavy, from))
    {
        Put(heavy, from, false);
        Put(heavy, to, true);
    }
    Put(list.Bits(PassList::kKnown), from, false);
    Put(list.Bits(PassList::kKnown), to, false);
}

// The pass may move the element of the cell: it holds one, has not received it in this run and is not
// settled (FallRules::IsSettled). Asked of every listed place where the bits do not follow the elements; the
// answers follow the board's pattern, so it reads every field it needs and branches once.
bool MayFall(const GravityStep::PassCell& entry)
{
    static const Tarvik::Class* const s_Gap = GapCell::StaticClass();
    const BoardCell* cell = entry.cell;
    const BoardCell* below = entry.read[0];
    const bool holds = (cell->Element != nullptr) & !cell->Reserved;
    const bool hasBelow = (entry.present & 1u) != 0;
    const bool open = (below->Element == nullptr) | (below->GetClass() == s_Gap);
    const bool side = ((entry.present & 2u) != 0) & (entry.read[1]->Element == nullptr);
    const bool otherSide = ((entry.present & 4u) != 0) & (entry.read[2]->Element == nullptr);
    return holds & hasBelow & (open | side | otherSide);
}

// One sweep of the map's places in pass order (rows from the bottom, each from column 0): checks that the
// listed cells are the map's as it stands (the same cell at every place, none where there is none, each with
// its position and gravity, which is all that the cells below each depend on) and reads which places hold an
// element. At a run's start it starts the run on each cell: its reservation cleared, and the heavy cells noted
// in pass order; else it reads the reservations. False at the first place that differs; what the sweep did up
// to there is done again by the next. Cached pointers are only compared.
template <bool Start>
bool SweepListed(PassList& list, const BoardMap* map, Tarvik::List<BoardCell*>* heavy, const Tarvik::Class* coloured)
{
    const int32_t rows = map->GetLength(0);
    const int32_t columns = map->GetLength(1);
    if (list.map != map || list.rows != rows || list.columns != columns)
        return false;
    BoardCell* const* items = map->Cells();
    const PassList::Placed* placed = list.placed.data();
    uint64_t* full = list.Bits(PassList::kFull);
    uint64_t* reserved = list.Bits(PassList::kReserved);
    // Each word is gathered in a register and stored once.
    uint64_t* stuck = list.Bits(PassList::kStuck);
    uint64_t* heavyBits = list.Bits(PassList::kHeavy);
    std::fill_n(list.Bits(PassList::kKnown), list.words, 0);
    uint64_t fullWord = 0;
    uint64_t reservedWord = 0;
    uint64_t stuckWord = 0;
    uint64_t heavyWord = 0;
    int32_t q = 0;
    for (int32_t row = rows - 1; row >= 0; --row)
        for (int32_t i = row * columns, end = i + columns; i < end; ++i, ++q)
        {
            BoardCell* cell = items[i];
            if (cell != placed[i].cell)
                return false;
            if (cell != nullptr)
            {
                if (placed[i].position != cell->Position || placed[i].gravity != cell->Gravity)
                    return false;
                ElementBase* element = cell->Element;
                fullWord |= static_cast<uint64_t>(element != nullptr) << (q & 63);
                // Only an element can leave a cell in a run, and only an unblocked one: an empty cell stays
                // as blocked as it is now, one that empties does not block.
                if (element == nullptr)
                    stuckWord |= static_cast<uint64_t>(BoardQuery::IsBlocked(cell)) << (q & 63);
                if constexpr (Start)
                {
                    cell->Reserved = false;
                    // Most cells hold coloured pieces, which are never heavy: their kind is not asked.
                    if (element != nullptr && element->GetClass() != coloured &&
                        element->get_UnitId() == GravityStep::kHeavyUnit)
                    {
                        heavy->Add(cell);
                        heavyWord |= uint64_t{1} << (q & 63);
                    }
                }
                else
                    reservedWord |= static_cast<uint64_t>(cell->Reserved) << (q & 63);
            }
            if ((q & 63) == 63)
            {
                full[q >> 6] = fullWord;
                reserved[q >> 6] = reservedWord;
                stuck[q >> 6] = stuckWord;
                heavyBits[q >> 6] = heavyWord;
                fullWord = 0;
                reservedWord = 0;
                stuckWord = 0;
                heavyWord = 0;
            }
        }
    if ((q & 63) != 0)
    {
        full[q >> 6] = fullWord;
        reserved[q >> 6] = reservedWord;
        stuck[q >> 6] = stuckWord;
        heavyBits[q >> 6] = heavyWord;
    }
    return true;
}

// A run's start where the last run's bits still follow the elements and the record of changed cells names every
// change since (so no cell, position, gravity, effect or kind changed but the elements put in): the last run's
// reservations are cleared, and only the cells the record names are read again. What the full sweep reads of
// the others stands: an empty cell's blocking changes only by a wide change, a fall leaves the bits as the
// board stands (see NoteFall).
void SweepChanged(PassList& list, Tarvik::List<BoardCell*>* heavy, const Tarvik::Class* coloured)
{
    const int32_t words = list.words;
    uint64_t* full = list.Bits(PassList::kFull);
    uint64_t* reserved = list.Bits(PassList::kReserved);
    uint64_t* stuck = list.Bits(PassList::kStuck);
    uint64_t* heavyBits = list.Bits(PassList::kHeavy);
    const GravityStep::PassCell* places = list.places.data();
    std::fill_n(list.Bits(PassList::kKnown), words, 0);
    for (int32_t w = 0; w < words; ++w)
    {
        for (uint64_t word = reserved[w]; word != 0; word &= word - 1)
            places[64 * w + __builtin_ctzll(word)].cell->Reserved = false;
        reserved[w] = 0;
    }
    const uint64_t now = BoardCell::BoardStamp();
    const auto rows = static_cast<uint32_t>(list.rows);
    const auto columns = static_cast<uint32_t>(list.columns);
    for (uint64_t stamp = list.mark + 1; stamp <= now; ++stamp)
    {
        BoardCell* cell = BoardCell::ChangedAt(stamp);
        const ZorvaEngine::Vector2Int position = cell->Position;
        if (static_cast<uint32_t>(position.m_X) >= columns || static_cast<uint32_t>(position.m_Y) >= rows)
            continue;
        const int32_t q = PlaceOf(list, position);
        if (places[q].cell != cell)
            continue; // a cell of another board
        ElementBase* element = cell->Element;
        Put(full, q, element != nullptr);
        Put(stuck, q, element == nullptr && BoardQuery::IsBlocked(cell));
        Put(heavyBits, q,
            element != nullptr && element->GetClass() != coloured &&
                element->get_UnitId() == GravityStep::kHeavyUnit);
    }
    heavy->Clear();
    for (int32_t w = 0; w < words; ++w)
        for (uint64_t word = heavyBits[w]; word != 0; word &= word - 1)
            heavy->Add(places[64 * w + __builtin_ctzll(word)].cell);
}

// The pass list of the map as it stands, swept (see SweepListed); listed again when the map changed.
template <bool Start> PassList& SweepRun(BoardMap* map, Tarvik::List<BoardCell*>* heavy)
{
    PassList& list = t_PassList;
    static const Tarvik::Class* const s_Coloured = ColouredElement::StaticClass();
    const bool marked = list.marked;
    // Until the run's end notes the stamp again: a run left by a raise, or a lone pass, leaves the bits unsure.
    list.marked = false;
    if (Start && marked && list.map == map && BoardCell::ChangesKnownSince(list.mark))
    {
        SweepChanged(list, heavy, s_Coloured);
        return list;
    }
    if (Start)
        heavy->Clear();
    if (SweepListed<Start>(list, map, heavy, s_Coloured))
        return list;
    list.map = nullptr;
    ListPassCells(map, list);
    list.map = map;
    if (Start)
        heavy->Clear();
    SweepListed<Start>(list, map, heavy, s_Coloured);
    return list;
}
} // namespace

Tarvik::Task* GravityStep::Execute()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    if (Tarvik::Ref<BattleProgress>(level->get_Runtime())->Finished)
    {
        Request(7);
        return BoardStep::Execute();
    }
    BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    PassList& list = SweepRun<true>(map, HeavyCells);
    const FallRules::Pass pass = FallRules::PassOf(level);
    if (!pass.open)
        MarkBarricades(list, level);
    Moved = false;
    while (RunPass(pass))
    {
    }
    list.marked = list.exact;
    list.mark = BoardCell::BoardStamp();
    // Every element moves at most one cell a run and no fall is longer than the map, nor are more
    // elements spawned than it holds: beyond that the falls go round in a circle.
    const int32_t bound = 4 * (level->get_RowCount() * level->get_ColumnCount() + 1);
    if (Moved && ++MovingRuns > bound)
    {
        if (MovingRuns == bound + 1)
            ZorvaEngine::Debug::LogWarning(Tarvik::String::New(kRestlessLine));
        Request(3);
        return BoardStep::Execute();
    }
    Request(Moved ? 1 : 3);
    return BoardStep::Execute();
}

Tarvik::Task* GravityStep::Enter()
{
    MovingRuns = 0;
    return BoardStep::Enter();
}

bool GravityStep::FallPass()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    PassList& list = SweepRun<false>(Tarvik::Ref<BoardMap>(level->get_Map()).operator->(), HeavyCells);
    const FallRules::Pass pass = FallRules::PassOf(level);
    if (!pass.open)
        MarkBarricades(list, level);
    return RunPass(pass);
}

bool GravityStep::RunPass(const FallRules::Pass& pass)
{
    PassList& list = t_PassList;
    bool result = false;
    for (BoardCell* cell : *HeavyCells)
        result |= TryFall(pass, cell);
    // Most boards: one word of places and one gravity, whose fixed parts are read once a pass.
    const bool oneWord = list.exact && list.words == 1 && list.reaches.size() == 1;
    const uint64_t* has = oneWord ? list.Bits(PassList::kReaches) : nullptr;
    const uint64_t has0 = oneWord ? has[0] : 0;
    const uint64_t has1 = oneWord ? has[1] : 0;
    const uint64_t has2 = oneWord ? has[2] : 0;
    const uint64_t gaps = oneWord ? list.Bits(PassList::kGaps)[0] : 0;
    const int32_t* offset = oneWord ? list.reaches[0].offset : nullptr;
    const auto findMay = [&]
    {
        if (!oneWord)
        {
            FindMay(list);
            return;
        }
        const uint64_t full = list.Bits(PassList::kFull)[0];
        const uint64_t freeBits = ~full & ~list.Bits(PassList::kStuck)[0] & ~gaps;
        const uint64_t found = (has0 & Shifted(freeBits | gaps, offset[0])) | (has1 & Shifted(freeBits, offset[1])) |
                               (has2 & Shifted(freeBits, offset[2]));
        list.Bits(PassList::kMay)[0] = found & full & ~list.Bits(PassList::kReserved)[0];
    };
    findMay();
    const int32_t count = list.count;
    for (int32_t q = NextMay(list, 0); q < count; q = NextMay(list, q + 1))
    {
        const PassCell& entry = list.places[static_cast<std::size_t>(q)];
        // Where the bits do not follow the elements, the settled test is asked of the cells themselves.
        if (!list.exact && !MayFall(entry))
            continue;
        BoardCell* cell = entry.cell;
        if (list.exact ? BlockedAt(list, q) : BoardQuery::IsBlocked(cell))
            continue;
        // An empty, unblocked cell below that is no gap and received nothing in this run, with no barricade
        // between: the rules fall straight in without a question more.
        BoardCell* target = nullptr;
        const bool straight = list.exact && entry.belowPlace >= 0 &&
                              (pass.open || !Has(list, PassList::kBarBelow, q)) && TakesFall(list, entry.belowPlace);
        if (straight)
            target = entry.below.straight;
        // No slide open and no straight fall: the rules would leave the piece where it is.
        else if (list.exact && list.reaches.size() == 1 &&
                 (pass.open ? RefusesSlides<false>(list, q, entry) : RefusesSlides<true>(list, q, entry)))
            continue;
        if ((straight || FallRules::FindOpenFallTarget(pass, cell, entry.below, target)) &&
            (straight ? FallInto(pass, cell, target, q, entry.belowPlace) : FallInto(pass, cell, target)))
        {
            result = true;
            // The places after this one are asked as the fall left them.
            findMay();
        }
    }
    return result;
}

bool GravityStep::TryFall(const FallRules::Pass& pass, BoardCell* cell)
{
    BoardCell* target = nullptr;
    if (cell->get_IsEmpty() || !FallRules::FindFallTarget(pass, cell, target))
        return false;
    return FallInto(pass, cell, target);
}

bool GravityStep::FallInto(const FallRules::Pass& pass, BoardCell* cell, BoardCell* target, int32_t from, int32_t to)
{
    // Nothing falls out of the stage in play: the stage below stays as it is until it is revealed.
    if (target->Position.m_Y >= pass.stageEnd)
    {
        target->HasFallOrigin = false;
        return false;
    }
    target->SetElement(cell->Element);
    target->Reserved = true;
    cell->SetElement(nullptr);
    NoteFall(t_PassList, cell, target, from, to);
    Moved = true;
    return true;
}

TARVIK_REGISTER(GravityStep, kGameImage, "Game", "GravityStep")
{
    r.Field("Board", &GravityStep::Board);
    r.Field("HeavyCells", &GravityStep::HeavyCells);
    r.Field("Moved", &GravityStep::Moved);
    r.Field("MovingRuns", &GravityStep::MovingRuns);
    r.Method("Execute", &GravityStep::Execute);
    r.Method("FallPass", &GravityStep::FallPass);
}
