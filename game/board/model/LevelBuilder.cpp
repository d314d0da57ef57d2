#include "game/board/model/LevelBuilder.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardFactory.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelSeed.h"
#include "game/board/model/MoveFinder.h"
#include "game/board/model/StreakCounter.h"
#include "game/board/model/UnitElement.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/units/BoardUnitContract.h"
#include "game/views/units/CounterUnitViews.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Game;
using ZorvaEngine::Vector2Int;

namespace
{
CellEffectKind12* LinkOf(BoardCell* cell)
{
    for (CellEffectBase* effect : *Tarvik::Ref<Tarvik::List<CellEffectBase*>>(cell->get_Effects()))
        if (auto* link = Tarvik::As<CellEffectKind12>(effect))
            return link;
    return nullptr;
}

int32_t CandidateCount(LevelData* board)
{
    int32_t n = 0;
    if (board->Chances != nullptr)
        for (LevelChance* chance : *board->Chances)
            n += chance != nullptr && chance->UnitId == 1;
    return n;
}

// The draws of a fill, each through the board's stream as BoardRandom makes it: the board's state swapped into
// the engine's generator and out again around every draw.
struct BoardDraws
{
    int32_t Start(int32_t n) const { return BoardRandom::Range(0, n); }
    int32_t Colour() const
    {
        return standard != nullptr ? standard->Pick() : BoardFactory::PickWeighted(board->Chances);
    }

    LevelData* board;
    const StandardChances* standard;
};

// The same draws of the same stream with the board's state standing in the engine's generator for a whole fill
// of standard pieces (a hundred draws and more): swapped in once and out once, where each draw would swap it in
// and out again. Nothing else draws while it stands: the fill's run and move tests only read the board.
class StandingDraws
{
public:
    explicit StandingDraws(const StandardChances& standard)
        : m_Standard(standard), m_Outside(ZorvaEngine::Random::get_state()), m_Board(BoardRandom::get_state())
    {
        ZorvaEngine::Random::set_state(m_Board);
    }
    ~StandingDraws()
    {
        // A board draw made meanwhile would have run on the state swapped in here and be lost now.
        [[maybe_unused]] const ZorvaEngine::Random::State board = BoardRandom::get_state();
        assert(std::memcmp(&board, &m_Board, sizeof board) == 0 && "no board draw while a fill's draws stand");
        BoardRandom::set_state(ZorvaEngine::Random::get_state());
        ZorvaEngine::Random::set_state(m_Outside);
    }
    StandingDraws(const StandingDraws&) = delete;
    StandingDraws& operator=(const StandingDraws&) = delete;

    int32_t Start(int32_t n) const { return ZorvaEngine::Random::Range(0, n); }
    int32_t Colour() const { return m_Standard.PickAt(ZorvaEngine::Random::Range(0.0f, m_Standard.sum)); }

private:
    const StandardChances& m_Standard;
    const ZorvaEngine::Random::State m_Outside;
    const ZorvaEngine::Random::State m_Board;
};

// Tells when the run test of a cell (BoardQueries::HasRun) is sure to be false: along its row and along its
// column, the steps its walks could take before their first sure break (a cell the stage or the map lacks, an
// empty cell, or two coloured pieces of different colours side by side: a walk's first break, told before the
// chain rule) add up to fewer than the two cells a run needs. Only a board without barricades on a stage inside
// its map is told here: no walk there asks for a barricade, and no read of a cell can raise, so the order of
// the reads does not matter. Most draws of a fill have no neighbour of their colour in line: their run test is
// left out. The stage stands while a fill draws: its frame is read at the first test.
class RunPretest
{
public:
    explicit RunPretest(LevelData* level) : m_Level(level) {}

    bool MayMatch(BoardCell* cell)
    {
        if (!m_Read)
            Read();
        if (!m_Plain)
            return true;
        const Vector2Int local = cell->Position - m_Origin;
        const int32_t row = Steps(cell, local, Vector2Int(-1, 0), local.m_X) +
                            Steps(cell, local, Vector2Int(1, 0), m_Width - 1 - local.m_X);
        if (row >= 2)
            return true;
        const int32_t column = Steps(cell, local, Vector2Int(0, -1), local.m_Y) +
                               Steps(cell, local, Vector2Int(0, 1), m_Height - 1 - local.m_Y);
        return column >= 2;
    }

private:
    // The stage's cell at the local point; null outside the stage.
    BoardCell* At(Vector2Int at) const
    {
        if (at.m_Y < 0 || at.m_X < 0 || at.m_X >= m_Width || at.m_Y >= m_Height)
            return nullptr;
        return m_Map->Get(at.m_Y + m_Origin.m_Y, at.m_X + m_Origin.m_X);
    }
    // A walk's step from the cell to the next surely breaks.
    bool Breaks(BoardCell* from, BoardCell* next) const
    {
        if (next == nullptr || from->Element == nullptr || next->Element == nullptr)
            return true;
        ElementBase* a = from->Element;
        ElementBase* b = next->Element;
        return a->GetClass() == m_Coloured && b->GetClass() == m_Coloured && a->ColorId != b->ColorId &&
               a->Overlays != nullptr && b->Overlays != nullptr;
    }
    // The steps (at most two, at most `room`) a walk from the cell along the step might take.
    int32_t Steps(BoardCell* cell, Vector2Int local, Vector2Int step, int32_t room) const
    {
        int32_t steps = 0;
        for (BoardCell* from = cell; steps < std::min(room, 2); ++steps)
        {
            BoardCell* next = At(local + step * (steps + 1));
            if (Breaks(from, next))
                break;
            from = next;
        }
        return steps;
    }
    void Read()
    {
        // Raises where the run test's own look at the stage would.
        m_Origin = m_Level->ToStageLocal(Vector2Int(0, 0)) * -1;
        m_Width = m_Level->get_StageWidth();
        m_Height = m_Level->get_StageHeight();
        m_Map = m_Level->get_Map();
        const Tarvik::List<Barricade*>* barricades = m_Level->Barricades;
        m_Plain = barricades != nullptr && barricades->Count() == 0 && m_Map != nullptr && m_Origin.m_X >= 0 &&
                  m_Origin.m_Y >= 0 && m_Origin.m_X + m_Width <= m_Map->GetLength(1) &&
                  m_Origin.m_Y + m_Height <= m_Map->GetLength(0);
        m_Coloured = ColouredElement::StaticClass();
        m_Read = true;
    }

    LevelData* m_Level;
    bool m_Read = false;
    bool m_Plain = false;
    Vector2Int m_Origin{0, 0};
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    BoardMap* m_Map = nullptr;
    const Tarvik::Class* m_Coloured = nullptr;
};

// A new random piece for the cell: FillCell with the draws given.
template <class Draws>
int32_t FillOne(BoardCell* cell, LevelData* board, int32_t n, const Draws& draws, RunPretest& pretest)
{
    BoardCell* target = Tarvik::Ref<BoardCell>(cell).operator->();
    if (n == 0)
        return 0;
    Tarvik::List<BoardElementBase*>* kept = target->Element != nullptr ? target->Element->Overlays : nullptr;
    const int32_t start = draws.Start(n);
    int32_t count = 0;
    bool line = true;
    // The draws of one fill share their piece, as only the last stays; each puts it in the cell anew, so that
    // the board's stamp moves with every colour.
    auto* piece = Tarvik::New<ColouredElement>();
    const auto draw = [&]
    {
        piece->ColorId = draws.Colour();
        target->SetElement(piece);
        line = pretest.MayMatch(target) && LevelBuilder::MakesMatch(target, board);
    };
    for (int32_t i = 0; i < n - start && line; ++i, ++count)
        draw();
    for (int32_t i = 0; i < start + 1 && line; ++i, ++count)
        draw();
    if (kept != nullptr)
        target->Element->Overlays = kept;
    BoardCell::MarkBoardChanged();
    return count;
}

// The fill's rounds with the draws given.
template <class Draws>
int32_t FillRounds(LevelData* level, Tarvik::List<Vector2Int>* positions, int32_t n, const Draws& draws)
{
    RunPretest pretest(level);
    for (int32_t round = 1;; ++round)
    {
        for (Vector2Int at : *Tarvik::Ref<Tarvik::List<Vector2Int>>(positions))
            FillOne(level->get_Map()->Get(at.m_X, at.m_Y), level, n, draws, pretest);
        if (MoveFinder::HasAnyMove(level) || positions->Count() == 0)
            return round;
        // A board that can never offer a move would draw for ever.
        if (round >= LevelBuilder::kMaxFillRounds)
        {
            ZorvaEngine::Debug::LogWarning(Tarvik::String::New(LevelBuilder::kNoMoveLine));
            return round;
        }
    }
}
} // namespace

LevelBuilder::LevelBuilder() : Streak(Tarvik::New<StreakCounter>()) {}

int32_t LevelBuilder::CurrentLevel()
{
    return LevelMap != nullptr ? LevelMap->get_MaxUnlockedLevel() : -1;
}

LevelData* LevelBuilder::Build(LevelData* level, int32_t levelNumber)
{
    LevelData* board = Tarvik::Ref<LevelData>(level).operator->();
    const int32_t seed = LevelSeed::Next();
    BoardRandom::InitState(seed);
    // The views' stream starts from the level's seed too, so a seeded battle also looks the same each time.
    ZorvaEngine::Random::InitState(seed);
    ApplyAssist(board, levelNumber, CurrentLevel());
    Shuffle(board, seed);
    board->InitObjects();

    BoardMap* map = Tarvik::Ref<BoardMap>(board->get_Map()).operator->();
    // Kept with its room from level to level (each level read would allocate it again), emptied before use,
    // also after a fill that raised.
    static Tarvik::List<Vector2Int>* const s_ToFill = Tarvik::New<Tarvik::List<Vector2Int>>();
    Tarvik::List<Vector2Int>* toFill = s_ToFill;
    toFill->Clear();
    for (int32_t row = 0; row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column)
        {
            BoardCell* cell = map->Get(row, column);
            if (cell == nullptr)
                continue;
            cell->Position = Vector2Int(column, row);
            if (IsPlaceholder(cell->Element))
                toFill->Add(Vector2Int(row, column));
        }
    if (toFill->Count() > 0)
        FillCells(board, toFill);
    toFill->Clear();
    CreateViews(board);
    return board;
}

void LevelBuilder::ApplyAssist(LevelData* level, int32_t levelNumber, int32_t currentLevel)
{
    BattleProgress* settings = Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(level)->get_Runtime()).operator->();
    if (levelNumber != currentLevel || !Tarvik::Ref<StreakCounter>(Streak)->IsDue(settings->LevelIndex))
        return;
    const int32_t failures = StreakCounter::Count();
    const int32_t step = Streak->StepFor(settings->LevelIndex);
    const int32_t steps = step != 0 ? failures / step : 0;
    settings->Assist = std::clamp(steps, 0, kMaxAssistSteps) * 10;
}

void LevelBuilder::Shuffle(LevelData* board, int32_t seed)
{
    BoardMap* map = Tarvik::Ref<BoardMap>(Tarvik::Ref<LevelData>(board)->get_Map()).operator->();
    std::vector<std::pair<BoardCell*, int32_t>> linked;
    for (int32_t row = 0; row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column)
            if (BoardCell* cell = map->Get(row, column))
                if (CellEffectKind12* link = LinkOf(cell))
                    linked.emplace_back(cell, link->TargetId);
    // Most levels link no cells: the generator's state (some 2.5 KB to fill) is made only for those that do.
    if (linked.empty())
        return;
    std::mt19937 random(static_cast<uint32_t>(seed));
    while (!linked.empty())
    {
        const int32_t number = linked.front().second;
        std::vector<BoardCell*> group;
        for (const auto& [cell, id] : linked)
            if (id == number)
                group.push_back(cell);
        std::erase_if(linked, [number](const auto& entry) { return entry.second == number; });

        std::vector<ElementBase*> elements;
        std::vector<Tarvik::List<BoardElementBase*>*> overlays;
        for (BoardCell* cell : group)
        {
            elements.push_back(cell->Element);
            overlays.push_back(cell->Element != nullptr ? cell->Element->Overlays : nullptr);
        }
        std::shuffle(elements.begin(), elements.end(), random);
        for (std::size_t i = 0; i < group.size(); ++i)
        {
            group[i]->SetElement(elements[i]);
            if (elements[i] != nullptr && overlays[i] != nullptr)
                elements[i]->Overlays = overlays[i];
            BoardCell::MarkBoardChanged();
        }
    }
}

int32_t LevelBuilder::FillCells(LevelData* board, Tarvik::List<Vector2Int>* positions)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    // The level's standard kinds, counted and read once for all its cells and rounds.
    const int32_t n = CandidateCount(level);
    StandardChances standard;
    if (!standard.Read(level->Chances))
        return FillRounds(level, positions, n, BoardDraws{level, nullptr});
    const StandingDraws draws(standard);
    return FillRounds(level, positions, n, draws);
}

int32_t LevelBuilder::FillCell(BoardCell* cell, LevelData* board)
{
    return FillCell(cell, board, CandidateCount(board));
}

int32_t LevelBuilder::FillCell(BoardCell* cell, LevelData* board, int32_t n, const StandardChances* standard)
{
    RunPretest pretest(Tarvik::Ref<LevelData>(board).operator->());
    return FillOne(cell, board, n, BoardDraws{board, standard}, pretest);
}

bool LevelBuilder::MakesMatch(BoardCell* cell, LevelData* board)
{
    return BoardQueries::HasRun(cell, board);
}

bool LevelBuilder::IsPlaceholder(ElementBase* element)
{
    auto* piece = Tarvik::As<ColouredElement>(element);
    return piece != nullptr && piece->ColorId == 0;
}

namespace
{
// A cell's view from the pool, under the key "<folder>/<prefab id>", or "<folder>/Cell<kind>" without an id. The
// key is made once per cell class, id and kind (the folder is the class's), and kept with its queue in the pool:
// every cell of every level asks for one.
Tarvik::Object* SpawnCellView(BoardCell* cell)
{
    struct Known
    {
        const Tarvik::Class* klass;
        Tarvik::String* id;
        int32_t kind;
        Tarvik::String* key;
    };
    // The keys and their queues stay reachable through the lists (collector memory); the vector only indexes
    // them. The queue of the known key at i is at i.
    static Tarvik::List<Tarvik::String*>* const s_Kept = Tarvik::New<Tarvik::List<Tarvik::String*>>();
    static Tarvik::List<KeyedQueue*>* const s_Queues = Tarvik::New<Tarvik::List<KeyedQueue*>>();
    static std::vector<Known> s_Known;
    const Tarvik::Class* klass = cell->GetClass();
    Tarvik::String* id = cell->PrefabId;
    const int32_t kind = id == nullptr ? cell->get_Kind() : 0;
    // Every cell of a level read holds an id of its own, mostly a short one ("Cell"): compared here in line,
    // where the library's compare is a call for a few characters.
    const auto sameId = [id](const Tarvik::String* known)
    {
        if (known == id)
            return true;
        if (known == nullptr || id == nullptr || known->Length() != id->Length())
            return false;
        const char16_t* a = known->Chars();
        const char16_t* b = id->Chars();
        for (int32_t i = 0; i < id->Length(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    };
    std::size_t at = 0;
    while (at < s_Known.size() && !(s_Known[at].klass == klass && s_Known[at].kind == kind && sameId(s_Known[at].id)))
        ++at;
    if (at == s_Known.size())
    {
        const std::string name = id != nullptr ? id->ToUtf8() : "Cell" + std::to_string(kind);
        Tarvik::String* key = Tarvik::String::New(cell->get_PrefabFolder()->ToUtf8() + "/" + name);
        s_Kept->Add(key);
        if (id != nullptr)
            s_Kept->Add(id);
        s_Queues->Add(nullptr);
        s_Known.push_back(Known{klass, id, kind, key});
    }
    KeyedQueue* queue = (*s_Queues)[static_cast<int32_t>(at)];
    Tarvik::Object* view = ViewRegistry::Spawn(s_Known[at].key, &ElementView::Make, queue);
    (*s_Queues)[static_cast<int32_t>(at)] = queue;
    return view;
}
} // namespace

namespace
{
// The view classes that GiveCells turned down: views of a single cell (a plain piece's view, most of a board).
std::vector<const Tarvik::Class*>& SingleCellClasses()
{
    static std::vector<const Tarvik::Class*> s_Classes;
    return s_Classes;
}

bool IsSingleCellClass(const Tarvik::Class* klass)
{
    const std::vector<const Tarvik::Class*>& classes = SingleCellClasses();
    return std::find(classes.begin(), classes.end(), klass) != classes.end();
}
} // namespace

void LevelBuilder::CreateViews(LevelData* board)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    // When the level held no element views before, the units to give their cells are among the views made
    // here: with none of a class that may span cells, there is none.
    bool spanning = level->get_ElementViewCount() != 0;
    for (int32_t row = 0; row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column)
        {
            BoardCell* cell = map->Get(row, column);
            if (cell == nullptr)
                continue;
            auto* cellView = Tarvik::Cast<UnitView>(SpawnCellView(cell));
            cellView->PlaceAt(static_cast<float>(column), static_cast<float>(row));
            level->SetCellView(cell->get_Id(), cellView);
            if (cell->get_Kind() == 3 || cell->Element == nullptr)
                continue;
            Tarvik::Object* view = CreateElementView(level, cell->Element, {column, row});
            spanning = spanning || (view != nullptr && !IsSingleCellClass(view->GetClass()));
        }
    if (spanning)
        GiveUnitsTheirCells(level);
}

void LevelBuilder::GiveUnitsTheirCells(LevelData* level)
{
    // A unit over several cells draws itself across all of them: its own and its parts'.
    BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    // The parts with their owners, in map order, found in one walk: most maps have none. Kept with its room
    // from level to level (the engine's heap allocations are tracked and dear); the map holds every owner.
    static std::vector<std::pair<ElementBase*, Vector2Int>> s_Owned;
    std::vector<std::pair<ElementBase*, Vector2Int>>& owned = s_Owned;
    owned.clear();
    for (int32_t r = 0; r < map->GetLength(0); ++r)
        for (int32_t c = 0; c < map->GetLength(1); ++c)
            if (BoardCell* other = map->Get(r, c))
                if (auto* part = Tarvik::As<ElementKind6>(other->Element))
                    owned.emplace_back(part->Owner, Vector2Int(c, r));
    // GiveCells acts on the multi-cell view classes alone: a class it turned down once is not offered a list of
    // parts again.
    for (int32_t row = 0; row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column)
        {
            BoardCell* cell = map->Get(row, column);
            auto* view = cell != nullptr && cell->Element != nullptr
                             ? level->GetElementView<Tarvik::Object>(cell->Element->get_Uid())
                             : nullptr;
            if (view == nullptr || IsSingleCellClass(view->GetClass()))
                continue;
            auto* parts = Tarvik::New<Tarvik::List<Vector2Int>>();
            for (const auto& [owner, at] : owned)
                if (owner == cell->Element)
                    parts->Add(at);
            if (!BoardUnitContract::GiveCells(view, Vector2Int(column, row), parts))
                SingleCellClasses().push_back(view->GetClass());
        }
    owned.clear();
}

namespace
{
enum class SpriteUnitKind : uint8_t
{
    Plain,
    Counter,
    Valued,
};

// Which of the set-up kinds a unit view's class is, told once per class: most units are neither, and the
// tests for both walked their whole class chain for every one of them.
SpriteUnitKind KindOfSpriteUnit(StaticUnitView* unit)
{
    static std::vector<std::pair<const Tarvik::Class*, SpriteUnitKind>> s_Kinds;
    const Tarvik::Class* klass = unit->GetClass();
    for (const auto& [known, kind] : s_Kinds)
        if (known == klass)
            return kind;
    const SpriteUnitKind kind = Tarvik::As<CounterUnitView>(unit) != nullptr ? SpriteUnitKind::Counter
                                : Tarvik::As<ValueUnitView>(unit) != nullptr ? SpriteUnitKind::Valued
                                                                             : SpriteUnitKind::Plain;
    s_Kinds.emplace_back(klass, kind);
    return kind;
}
} // namespace

void LevelBuilder::SetUpSpriteUnit(StaticUnitView* view, ElementBase* element)
{
    StaticUnitView* unit = Tarvik::Ref<StaticUnitView>(view).operator->();
    unit->set_Data(element);
    // The counter shows the hits left, on the look of its release type; the value unit the value it pays.
    switch (KindOfSpriteUnit(unit))
    {
    case SpriteUnitKind::Counter:
        if (auto* counted = Tarvik::As<ElementKind10>(element))
            static_cast<CounterUnitView*>(unit)->Setup(
                Tarvik::New<CounterInitData>(counted->ReleaseType, counted->get_Health()));
        break;
    case SpriteUnitKind::Valued:
        if (auto* paying = Tarvik::As<ElementKind8>(element))
            static_cast<ValueUnitView*>(unit)->Setup(Tarvik::Box(paying->Count));
        break;
    case SpriteUnitKind::Plain:
        break;
    }
}

Tarvik::Object* LevelBuilder::SpawnElementView(ElementBase* element)
{
    // The view key of each element id, made once: every piece spawned asks for one.
    static Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* const s_Keys =
        Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>>();
    // Most ids are the same string objects each time (a piece's id per colour): the last ids seen are found by
    // identity before the dictionary hashes their text.
    static constexpr std::size_t kRecent = 16;
    // With each remembered key its queue in the view pool.
    static Tarvik::String* s_RecentIds[kRecent] = {};
    static Tarvik::String* s_RecentKeys[kRecent] = {};
    static KeyedQueue* s_RecentQueues[kRecent] = {};
    static std::size_t s_NextRecent = 0;
    // Where each remembered id stands, by its address: most are found in one look instead of a walk of the
    // remembered ids (whose exit the branch predictor misses, as the colours come in random order). A place
    // another id took since is told by the id kept there.
    static constexpr std::size_t kPlaces = 64;
    static uint8_t s_Place[kPlaces] = {};
    const auto placeOf = [](const Tarvik::String* text)
    {
        const auto bits = reinterpret_cast<std::uintptr_t>(text);
        return static_cast<std::size_t>((bits >> 4) ^ (bits >> 10)) % kPlaces;
    };
    Tarvik::String* id = Tarvik::Ref<ElementBase>(element)->get_Pid();
    const std::size_t place = placeOf(id);
    if (const std::size_t i = s_Place[place]; s_RecentIds[i] == id)
        return ViewRegistry::Spawn(s_RecentKeys[i], &ElementView::Make, s_RecentQueues[i]);
    for (std::size_t i = 0; i < kRecent; ++i)
        if (s_RecentIds[i] == id)
        {
            s_Place[place] = static_cast<uint8_t>(i);
            return ViewRegistry::Spawn(s_RecentKeys[i], &ElementView::Make, s_RecentQueues[i]);
        }
    Tarvik::String* key = nullptr;
    if (!s_Keys->TryGetValue(id, key))
    {
        key = Tarvik::String::New(std::string(kElementPrefix) + Tarvik::Ref<Tarvik::String>(id)->ToUtf8());
        s_Keys->Set(id, key);
        // Only the id the dictionary keeps as its key is remembered: an equal id made anew for one call may be
        // collected, and its address taken by another text.
        const std::size_t slot = s_NextRecent;
        s_RecentIds[slot] = id;
        s_RecentKeys[slot] = key;
        s_RecentQueues[slot] = nullptr;
        s_Place[place] = static_cast<uint8_t>(slot);
        s_NextRecent = (s_NextRecent + 1) % kRecent;
        return ViewRegistry::Spawn(key, &ElementView::Make, s_RecentQueues[slot]);
    }
    return ViewRegistry::Spawn(key, &ElementView::Make);
}

Tarvik::Object* LevelBuilder::CreateElementView(LevelData* board, ElementBase* element, ZorvaEngine::Vector2Int point)
{
    Tarvik::Object* view = SpawnElementView(element);
    BoardUnitContract::PlaceOnCell(view, point);
    if (auto* elementView = Tarvik::As<ElementView>(view))
    {
        // A view from the pool shows what it showed last until it is set up with this element's data.
        elementView->Setup(element->GetState());
        elementView->Model = element;
    }
    else if (auto* sprite = Tarvik::As<StaticUnitView>(view))
        SetUpSpriteUnit(sprite, element);
    Tarvik::Ref<LevelData>(board)->SetElementView(element->get_Uid(), view);
    return view;
}

TARVIK_REGISTER(LevelBuilder, kGameImage, "Game", "LevelBuilder")
{
    r.Field("Streak", &LevelBuilder::Streak);
    r.Field("LevelMap", &LevelBuilder::LevelMap);
    r.Method("Build", &LevelBuilder::Build);
    r.Method("CurrentLevel", &LevelBuilder::CurrentLevel);
    r.Method("ApplyAssist", &LevelBuilder::ApplyAssist);
    r.Method("Shuffle", &LevelBuilder::Shuffle);
    r.Method("FillCells", &LevelBuilder::FillCells);
    r.Method("FillCell", static_cast<int32_t (*)(BoardCell*, LevelData*)>(&LevelBuilder::FillCell));
    r.Method("MakesMatch", &LevelBuilder::MakesMatch);
    r.Method("IsPlaceholder", &LevelBuilder::IsPlaceholder);
    r.Method("CreateViews", &LevelBuilder::CreateViews);
}
