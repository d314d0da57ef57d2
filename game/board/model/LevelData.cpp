/*
 * Holds one level of a tile board: its grid, stages, piece chances, missions and the views shown
 * for them. The registered JSON keys fill a LevelData, with the grid coming in through
 * set_MapRows; FindUnplayable then names the first thing that rules the level out, and InitObjects
 * links and initialises what stands on the cells. BuildMissions has to run before events or
 * completion are asked for, since those look up handlers by CurrentStage, which NextStage moves
 * on. Views sit in ViewTable objects that borrow their lists and arrays from static spares shared
 * by all tables, and ReleaseViews hands the views back and empties the tables.
 */
#include "game/board/model/LevelData.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/IDamageable.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/UnitElement.h"
#include "game/boot/profile/LevelConverters.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/meta/MissionDefinitions.h"
#include "game/meta/MissionHandlers.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Json/JsonAttributes.h"
#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Game
{
namespace
{
// The format version a document without "v" is taken to have.
constexpr const char* kLevelFormatVersion = "1";

// A large unit a level file's part elements name by its big id: a boss or a kind-16 unit.
bool IsLargeUnit(ElementBase* element, int32_t& bigId)
{
    // bigId is written only when the result is true, so a caller's value survives a piece of
    // another class.
    if (auto* boss = Tarvik::As<BossBase>(element))
        bigId = boss->BigId;
    else if (auto* pair = Tarvik::As<ElementKind16>(element))
        bigId = pair->BigId;
    else
        return false;
    return true;
}

// The column comes first and the row second, the same order as in BoardCell::Position.
std::string Position(int32_t x, int32_t y)
{
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}
} // namespace

LevelStage::LevelStage()
    : CameraPath(Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>()),
      Missions(Tarvik::New<Tarvik::List<MissionDefinition*>>())
{
}

// Delegating makes the two lists before the corners are set, so a stage built either way can take
// missions and camera points at once.
LevelStage::LevelStage(ZorvaEngine::Vector2Int from, ZorvaEngine::Vector2Int to) : LevelStage()
{
    Set(from, to);
}

BoardMap::BoardMap(int32_t rows, int32_t columns) : m_Rows(rows), m_Columns(columns)
{
    // Each side is checked by itself, as two negative sides would give a positive product. The
    // product is taken in 64 bits: 70000 rows by 70000 columns is 4900000000, which does not fit
    // an int32_t.
    if (rows < 0 || columns < 0)
        Tarvik::Throw<Tarvik::OverflowException>();
    m_Cells = Tarvik::Array<BoardCell*>::New(static_cast<int64_t>(rows) * columns);
}

void BoardMap::ThrowOutOfRange()
{
    Tarvik::Throw<Tarvik::IndexOutOfRangeException>();
}

void BoardMap::Set(int32_t row, int32_t column, BoardCell* cell)
{
    (*m_Cells)[Index(row, column)] = cell;
    // Each write through Set marks the board as changed, and so does filling a new map cell by
    // cell in set_MapRows.
    BoardCell::MarkBoardChanged();
}

// The lists and settings exist before any key is read, so a key the document leaves out keeps an
// empty or default object instead of null. A key given as null can still undo that, which is why
// FindUnplayable tests Stages, Chances and Turns again.
LevelData::LevelData()
    : Stages(Tarvik::New<Tarvik::List<LevelStage*>>()), Chances(Tarvik::New<Tarvik::List<LevelChance*>>()),
      Barricades(Tarvik::New<Tarvik::List<Barricade*>>()), ScoutData(Tarvik::New<SpawnLimit>()),
      CbData(Tarvik::New<CbSettings>()), RamData(Tarvik::New<RamSettings>()), Fireworks(Tarvik::New<SpawnRule>()),
      Missions(Tarvik::New<Tarvik::List<MissionDefinition*>>()), Stars(Tarvik::New<StarThresholds>()),
      Turns(Tarvik::New<TurnLimit>()), Version(Tarvik::String::New(kLevelFormatVersion)),
      m_Runtime(Tarvik::New<BattleProgress>()), m_StageTracker(Tarvik::New<StageTracker>())
{
}

Tarvik::Array<Zorva::Kits::JsonConverter*>* LevelData::CreateConverters()
{
    // The length and the indices below belong together: a further converter needs a longer array
    // as well as its own slot.
    auto* converters = Tarvik::Array<Zorva::Kits::JsonConverter*>::New(8);
    (*converters)[0] = Tarvik::New<ElementConverter>();
    (*converters)[1] = Tarvik::New<CellConverter>();
    (*converters)[2] = Tarvik::New<CellEffectConverter>();
    (*converters)[3] = Tarvik::New<OverlayConverter>();
    (*converters)[4] = Tarvik::New<MissionConverter>();
    (*converters)[5] = Tarvik::New<BarricadeConverter>();
    (*converters)[6] = Tarvik::New<IntVectorConverter>();
    (*converters)[7] = Tarvik::New<IntOrObjectConverter>();
    return converters;
}

// Builds fresh row arrays around the same cells. Putting another cell into the result leaves the
// map as it was, while a change to a cell's own fields is seen in both.
Tarvik::Array<Tarvik::Array<BoardCell*>*>* LevelData::get_MapRows()
{
    if (m_Map == nullptr)
        return nullptr;
    const int32_t rows = m_Map->GetLength(0);
    const int32_t columns = m_Map->GetLength(1);
    auto* result = Tarvik::Array<Tarvik::Array<BoardCell*>*>::New(rows);
    for (int32_t y = 0; y < rows; ++y)
    {
        auto* row = Tarvik::Array<BoardCell*>::New(columns);
        for (int32_t x = 0; x < columns; ++x)
            (*row)[x] = m_Map->Get(y, x);
        (*result)[y] = row;
    }
    return result;
}

// Takes the outer index as y and the inner one as x. All rows and cells are checked before
// anything is changed, so a refused document leaves the former map and the cells' positions
// untouched.
void LevelData::set_MapRows(Tarvik::Array<Tarvik::Array<BoardCell*>*>* rows)
{
    if (rows == nullptr)
    {
        m_Map = nullptr;
        return;
    }
    const int32_t height = rows->Length();
    // Row 0 sets the width for all rows. When row 0 is itself null the width is 0 and the loop
    // raises at y = 0; with no rows at all the map becomes 0 by 0.
    const int32_t width = height > 0 && (*rows)[0] != nullptr ? (*rows)[0]->Length() : 0;
    for (int32_t y = 0; y < height; ++y)
    {
        Tarvik::Array<BoardCell*>* row = (*rows)[y];
        if (row == nullptr || row->Length() != width)
            Tarvik::Throw<Zorva::Kits::JsonSerializationException>(Tarvik::String::New(
                "Map row " + std::to_string(y) + " has " + std::to_string(row != nullptr ? row->Length() : 0) +
                " cells where row 0 has " + std::to_string(width) + "."));
        for (int32_t x = 0; x < width; ++x)
            if ((*row)[x] == nullptr)
                Tarvik::Throw<Zorva::Kits::JsonSerializationException>(
                    Tarvik::String::New("Map cell (" + std::to_string(x) + ", " + std::to_string(y) + ") is null."));
    }
    auto* map = Tarvik::New<BoardMap>(height, width);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            BoardCell* cell = (*(*rows)[y])[x];
            // The position comes from the place in the grid, not from the document. The stage
            // tests compare it with From and To, so it has to agree with the row and column the
            // cell is stored under.
            cell->Position = ZorvaEngine::Vector2Int{x, y};
            map->Set(y, x, cell);
        }
    // Assigned last, so nobody sees a half-filled map.
    m_Map = map;
}

// Moves on by one stage, or returns false and stays on the last one: with three stages, index 2
// gives 2 + 1 == 3. The missions of the new stage are not started here; StartStageMissions does
// that, and it reads the index raised here.
bool LevelData::NextStage()
{
    if (CurrentStage + 1 == Stages->Count())
        return false;
    ++CurrentStage;
    return true;
}

namespace
{
// (s - 1) / 2 of a corner sum: an odd sum halves exactly (toward zero), an even one lands on a half.
float HalfBelow(int32_t sum)
{
    // Columns 0 to 8 have corners 0 and 9: the sum 9 is odd and 9 / 2 gives 4, the middle column.
    // Columns 0 to 7 have corners 0 and 8: the sum 8 gives 4 - 0.5 = 3.5, between columns 3 and 4.
    return sum % 2 != 0 ? static_cast<float>(sum / 2) : static_cast<float>(sum) * 0.5f - 0.5f;
}
} // namespace

// To lies one past the last row and column, hence the half taken off by HalfBelow. A stage from
// (0, 0) to (9, 9) is centred at (4, 4), with z fixed at -10.
ZorvaEngine::Vector3 LevelData::StageCenter(LevelStage* stage)
{
    LevelStage* s = Tarvik::Ref<LevelStage>(stage).operator->();
    return ZorvaEngine::Vector3(HalfBelow(s->From.m_X + s->To.m_X), HalfBelow(s->From.m_Y + s->To.m_Y), -10.0f);
}

ZorvaEngine::Vector3 LevelData::get_StageCameraPosition()
{
    return StageCenter(Current()) + LayoutConstants::Up;
}

// Lists camera points from the last stage back to the first, each raised by the same offset as
// get_StageCameraPosition, so the path ends where the camera stands for stage 0. Once a mission of
// kind 6 is found, the stages between are left out: three stages give the centres of 2 and 0
// instead of 2, 1 and 0.
Tarvik::List<ZorvaEngine::Vector3>* LevelData::BuildCameraPath()
{
    constexpr int32_t kSpawnTotalKind = 6;
    const auto anySpawnTotal = [](Tarvik::List<TypedHandler*>* handlers)
    {
        bool found = false;
        // A handler made without a definition (a scripted mission) is no spawn-timed one.
        for (TypedHandler* handler : *Tarvik::Ref<Tarvik::List<TypedHandler*>>(handlers))
        {
            MissionDefinition* definition = Tarvik::Ref<TypedHandler>(handler)->get_Definition();
            // The definition is asked before the old result, so the walk covers the whole list
            // even after a hit.
            found = (definition != nullptr && definition->get_Kind() == kSpawnTotalKind) || found;
        }
        return found;
    };
    // Before BuildMissions there are no handlers: the path is then the plain one over the stages.
    bool spawnTotal = false;
    if (m_StageMissions != nullptr)
        for (auto& entry : *m_StageMissions)
            spawnTotal = anySpawnTotal(entry.value) || spawnTotal;
    if (m_ActiveMissions != nullptr)
        spawnTotal = anySpawnTotal(m_ActiveMissions) || spawnTotal;

    auto* path = Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>();
    const int32_t last = Stages->Count() - 1;
    // This branch indexes the first and last stage directly and so needs at least one; with a
    // single stage it adds the same point twice. The loop further down gives an empty path when
    // there are no stages.
    if (spawnTotal)
    {
        path->Add(StageCenter((*Stages)[last]) + LayoutConstants::Up);
        path->Add(StageCenter((*Stages)[0]) + LayoutConstants::Up);
        return path;
    }
    for (int32_t i = last; i >= 0; --i)
        path->Add(StageCenter((*Stages)[i]) + LayoutConstants::Up);
    return path;
}

// Halves the corner sums as integers, so it names a real cell where StageCenter may fall between
// two: corners 0 and 8 give column 4 here and 3.5 there. The map takes the row first, hence y
// before x.
BoardCell* LevelData::GetStageCenterCell()
{
    LevelStage* stage = Tarvik::Ref<LevelStage>(Current()).operator->();
    return Tarvik::Ref<BoardMap>(m_Map)->Get((stage->From.m_Y + stage->To.m_Y) / 2,
                                             (stage->From.m_X + stage->To.m_X) / 2);
}

// Tests map coordinates against a half-open rectangle: From belongs to the stage and To does not,
// so neighbouring stages can share an edge value without sharing a cell. A null cell raises.
bool LevelData::IsCellInCurrentStage(BoardCell* cell)
{
    if (cell == nullptr)
        Tarvik::detail::ThrowNullReference();
    const ZorvaEngine::Vector2Int p = cell->Position;
    LevelStage* stage = Current();
    return stage->From.m_X <= p.m_X && p.m_X < stage->To.m_X && stage->From.m_Y <= p.m_Y && p.m_Y < stage->To.m_Y;
}

// A cell counts as revealed once it lies in the current stage or in one already passed. Row and
// column are those of the whole map, not of the stage.
bool LevelData::IsRevealed(int32_t row, int32_t column)
{
    bool revealed = false;
    for (int32_t i = 0; i <= CurrentStage; ++i)
    {
        LevelStage* stage = Tarvik::Ref<LevelStage>((*Stages)[i]).operator->();
        if (stage->From.m_X <= column && column < stage->To.m_X && stage->From.m_Y <= row && row < stage->To.m_Y)
            revealed = true;
    }
    return revealed;
}

// Moves the current stage's window along the rows so that it surrounds the target, and returns
// false when the centre row would stay the same. The target's column plays no part: the window
// starts at column 0 and is get_StageWidth() wide.
bool LevelData::RecenterStage(ZorvaEngine::Vector2Int target)
{
    const auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
    // With 20 rows and a stage height of 9, target row 10 gives rows 5 up to 14, the end excluded.
    // Near the edges the limits take over: row 2 gives 0 to 9 and row 19 gives 11 to 20, so the
    // window keeps its nine rows.
    const ZorvaEngine::Vector2Int from(0, clamp(target.m_Y - 5, 0, get_RowCount() - 9));
    const ZorvaEngine::Vector2Int to(get_StageWidth(), clamp(target.m_Y + 4, get_StageHeight(), get_RowCount()));
    if (Tarvik::Ref<BoardCell>(GetStageCenterCell())->Position.m_Y == (to.m_Y + from.m_Y) / 2)
        return false;
    Current()->Set(from, to);
    return true;
}

// A piece can fall when its own cell is filled and not blocked, and the next cell along that
// cell's Gravity lies in the stage, is empty and is not blocked. Only this one step is looked at.
bool LevelData::CanFall(BoardCell* cell)
{
    if (Tarvik::Ref<BoardCell>(cell)->get_IsEmpty() || BoardQuery::IsBlocked(cell))
        return false;
    // The sum is in stage-local coordinates. It has to pass IsInsideStage before GetCell, as a
    // cell at the stage's edge may point out of it.
    const ZorvaEngine::Vector2Int next = ToStageLocal(cell) + cell->Gravity;
    if (!IsInsideStage(next))
        return false;
    BoardCell* below = GetCell(next);
    if (!Tarvik::Ref<BoardCell>(below)->get_IsEmpty())
        return false;
    return !BoardQuery::IsBlocked(below);
}

namespace
{
// Makes one handler per definition, in the order of the list. With start false they stay idle
// until StartAll, which lets the handlers of later stages exist before their stage is reached.
Tarvik::List<TypedHandler*>* HandlersOf(LevelData* level, Tarvik::List<MissionDefinition*>* descriptions, bool start)
{
    auto* handlers = Tarvik::New<Tarvik::List<TypedHandler*>>();
    for (MissionDefinition* description : *Tarvik::Ref<Tarvik::List<MissionDefinition*>>(descriptions))
    {
        TypedHandler* handler = MissionHandlerFactory::Create(level, description);
        if (start)
            handler->Start();
        handlers->Add(handler);
    }
    return handlers;
}

void StartAll(Tarvik::List<TypedHandler*>* handlers)
{
    for (TypedHandler* handler : *Tarvik::Ref<Tarvik::List<TypedHandler*>>(handlers))
        Tarvik::Ref<TypedHandler>(handler)->Start();
}
} // namespace

// Makes the handlers of all stages at once but starts only those of stage 0, next to the
// level-wide ones. The lookup of entry 0 needs at least one stage. A second call replaces both
// collections without disposing the old handlers, so ReleaseMissions belongs before it.
void LevelData::BuildMissions()
{
    m_StageMissions = Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::List<TypedHandler*>*>>();
    for (int32_t i = 0; i < Stages->Count(); ++i)
        m_StageMissions->Add(i, HandlersOf(this, Tarvik::Ref<LevelStage>((*Stages)[i])->Missions, false));
    StartAll((*m_StageMissions)[0]);
    m_ActiveMissions = HandlersOf(this, Missions, true);
}

// Returns a separate, started set and leaves m_ActiveMissions alone. ReleaseMissions does not
// reach these handlers, so disposing them falls to the caller.
Tarvik::List<TypedHandler*>* LevelData::CreateLevelMissions()
{
    return HandlersOf(this, Missions, true);
}

// Meant for after NextStage, since it starts the handlers listed under CurrentStage. Those of
// stage 0 are already started by BuildMissions, and a call before the first move would start them
// twice.
void LevelData::StartStageMissions()
{
    StartAll((*Tarvik::Ref<Tarvik::Dictionary<int32_t, Tarvik::List<TypedHandler*>*>>(m_StageMissions))[CurrentStage]);
}

// A stage without missions counts as complete. The walk stops at the first open mission.
bool LevelData::AreStageMissionsComplete()
{
    auto* handlers =
        (*Tarvik::Ref<Tarvik::Dictionary<int32_t, Tarvik::List<TypedHandler*>*>>(m_StageMissions))[CurrentStage];
    for (TypedHandler* handler : *Tarvik::Ref<Tarvik::List<TypedHandler*>>(handlers))
        if (!Tarvik::Ref<TypedHandler>(handler)->get_IsCompleted())
            return false;
    return true;
}

// Asks each handler even after one has said no, as the call stands before the old result. A level
// without level-wide missions counts as complete.
bool LevelData::AreLevelMissionsComplete()
{
    bool all = true;
    for (TypedHandler* handler : *Tarvik::Ref<Tarvik::List<TypedHandler*>>(m_ActiveMissions))
        all = Tarvik::Ref<TypedHandler>(handler)->get_IsCompleted() && all;
    return all;
}

// Gives each part of a large unit or zone its Owner by matching ids. Parts are collected first and
// linked after the walk, because a part may come before its whole in row order. The lists are
// static and shared by all levels, so two calls must not overlap.
void LevelData::LinkLargeParts()
{
    BoardMap* map = Tarvik::Ref<BoardMap>(m_Map).operator->();
    // The map holds every object listed here, so the plain containers never hold the only reference; they are
    // emptied before the call ends. A board holds a few wholes at most: they are found by a walk of the list
    // (the first listed under an id, as a map's emplace keeps it), and the lists keep their room from level
    // to level instead of allocating nodes each time (the engine's heap allocations are tracked and dear).
    static std::vector<std::pair<int32_t, ElementBase*>> s_Units;
    static std::vector<std::pair<int32_t, BigEffectBase*>> s_Zones;
    static std::vector<ElementKind6*> s_Parts;
    static std::vector<BigEffectPart*> s_ZoneParts;
    const auto first = [](const auto& wholes, int32_t id) -> decltype(wholes.front().second)
    {
        for (const auto& [key, whole] : wholes)
            if (key == id)
                return whole;
        return nullptr;
    };
    // Empty also after a call that raised half-way.
    s_Units.clear();
    s_Zones.clear();
    s_Parts.clear();
    s_ZoneParts.clear();
    // The class tests depend on the class alone: a class that was none of the wholes or parts (a board's
    // plain pieces, nearly every cell) is told by one compare, without the base-class walks.
    const Tarvik::Class* plainElement = nullptr;
    // Only the last plain class is remembered. Pieces of alternating plain classes go through the
    // full tests again, with the same result.
    const Tarvik::Class* plainEffect = nullptr;
    for (int32_t row = 0; row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column)
            if (BoardCell* cell = map->Get(row, column))
            {
                for (CellEffectBase* effect : *cell->get_Effects())
                    if (effect == nullptr || effect->GetClass() != plainEffect)
                    {
                        if (auto* whole = Tarvik::As<BigEffectBase>(effect))
                            s_Zones.emplace_back(whole->BigZoneId, whole);
                        else if (auto* part = Tarvik::As<BigEffectPart>(effect))
                            s_ZoneParts.push_back(part);
                        else if (effect != nullptr)
                            plainEffect = effect->GetClass();
                    }
                ElementBase* element = cell->Element;
                if (element == nullptr || element->GetClass() == plainElement)
                    continue;
                int32_t bigId = 0;
                if (auto* part = Tarvik::As<ElementKind6>(element))
                    s_Parts.push_back(part);
                else if (IsLargeUnit(element, bigId))
                    s_Units.emplace_back(bigId, element);
                else
                    plainElement = element->GetClass();
            }
    // A part whose id has no whole keeps the Owner it had. FindUnplayable reports this case for
    // kind-6 pieces but does not look at zone parts.
    for (ElementKind6* part : s_Parts)
        if (ElementBase* owner = first(s_Units, part->BigId))
            part->Owner = owner;
    for (BigEffectPart* part : s_ZoneParts)
        if (BigEffectBase* owner = first(s_Zones, part->BigZoneId))
            part->Owner = owner;
    s_Units.clear();
    s_Zones.clear();
    s_Parts.clear();
    s_ZoneParts.clear();
}

// Returns the first problem found as text, or an empty string when there is none, and changes
// nothing. The order matters: the map and stage checks come first because the later ones read the
// map's size and cells.
std::string LevelData::FindUnplayable()
{
    if (m_Map == nullptr)
        return "\"map\" is missing";
    const int32_t rows = m_Map->GetLength(0), columns = m_Map->GetLength(1);
    if (Stages == nullptr || Stages->Count() == 0)
        return "\"stages\" lists no stage";
    for (int32_t i = 0; i < Stages->Count(); ++i)
    {
        LevelStage* stage = (*Stages)[i];
        if (stage == nullptr)
            return "\"stages\": stage " + std::to_string(i) + " is null";
        const ZorvaEngine::Vector2Int from = stage->From, to = stage->To;
        // To may equal the map's size because it is exclusive: with 9 columns, to.m_X = 9 passes
        // and 10 does not. The last two tests refuse stages without any cell, such as one from (0,
        // 0) to (0, 9).
        if (from.m_X < 0 || from.m_Y < 0 || to.m_X > columns || to.m_Y > rows || from.m_X >= to.m_X ||
            from.m_Y >= to.m_Y)
            return "\"stages\": stage " + std::to_string(i) + " from " + Position(from.m_X, from.m_Y) + " to " +
                   Position(to.m_X, to.m_Y) + " is no rectangle inside the map of " + std::to_string(columns) +
                   " columns and " + std::to_string(rows) + " rows";
    }

    // The standard pieces a refill draws: the colours of the entries with a chance above 0.
    bool standard = false, drawn = false, twoColours = false;
    int32_t colour = 0;
    if (Chances != nullptr)
        for (LevelChance* chance : *Chances)
        {
            if (chance == nullptr || chance->UnitId != 1)
                continue;
            standard = true;
            // Written as a negation so that a chance that is not a number is skipped along with
            // zero and negative ones.
            if (!(chance->Chance > 0.0f))
                continue;
            // Entries of colour 3 at 0.5, colour 3 at 0.2 and colour 4 at 0 leave twoColours
            // false, since the last is never drawn; the level is refused with "one colour (3)".
            // Adding any chance above 0 to colour 4 lets it pass.
            twoColours = twoColours || (drawn && chance->ColorId != colour);
            if (!drawn)
                colour = chance->ColorId;
            drawn = true;
        }
    // A list without any entry for unit 1 is let through: the rule concerns only levels that name
    // standard pieces.
    if (standard && !twoColours)
        return "\"chances\": the standard pieces come in " +
               (drawn ? "one colour (" + std::to_string(colour) + ")" : std::string("no colour")) +
               ", so the board would never settle";

    if (Turns != nullptr && Turns->Turns < 0)
        return "\"turns\": " + std::to_string(Turns->Turns) + " turns";

    // All unit ids are gathered before the parts are checked, since a part may stand in an earlier
    // row than the unit it names.
    std::unordered_set<int32_t> units;
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
            if (BoardCell* cell = m_Map->Get(row, column))
                if (int32_t bigId = 0; IsLargeUnit(cell->Element, bigId))
                    units.insert(bigId);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
            if (BoardCell* cell = m_Map->Get(row, column))
                if (auto* part = Tarvik::As<ElementKind6>(cell->Element); part != nullptr && !units.count(part->BigId))
                    return "\"big_id\": the kind-6 piece at " + Position(column, row) + " names unit " +
                           std::to_string(part->BigId) + ", which the map does not hold";
    return std::string();
}

// Needs a map. Linking runs first, so parts already have their Owner when the effects and overlays
// are initialised.
void LevelData::InitObjects()
{
    LinkLargeParts();
    BoardMap* map = Tarvik::Ref<BoardMap>(m_Map).operator->();
    for (int32_t row = 0; row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column)
            if (BoardCell* cell = map->Get(row, column))
            {
                for (CellEffectBase* effect : *cell->get_Effects())
                    Tarvik::Ref<CellEffectBase>(effect)->Initialize();
                if (ElementBase* element = cell->Element)
                    element->InitializeOverlays();
            }
    if (Barricades != nullptr)
        for (Barricade* barricade : *Barricades)
            Tarvik::Ref<Barricade>(barricade)->Initialize();
}

void LevelData::ReleaseViews()
{
    // A view under two keys (released within the level, then handed out again) goes back once: the pool
    // marks what it holds.
    for (ViewTable* views : {&m_ElementViews, &m_CellViews, &m_BarricadeViews})
    {
        views->ForEach([this](Tarvik::Object* view) { ViewRegistry::ReleaseHeld(view, m_ViewGeneration); });
        views->Clear();
    }
    // Zero means that no views are held, so the next view set after this makes HoldViews take the
    // generation anew.
    m_ViewGeneration = 0;
}

// Does its work once per hold: it notes the registry's generation, which ReleaseViews later passes
// back with each view. It has to run before the first view is stored, or that view would be
// released under generation 0.
void LevelData::HoldViews()
{
    if (m_ViewGeneration != 0)
        return;
    m_ViewGeneration = ViewRegistry::get_Generation();
    // Every cell gets a view and most an element view: room for them all from the start. The pieces a level
    // drops in take new ids, so its element views come to about twice its cells.
    const int64_t cells = m_Map != nullptr ? static_cast<int64_t>(m_Map->GetLength(0)) * m_Map->GetLength(1) : 0;
    // A 9 by 9 map has 81 cells and reserves 162 element views and 81 cell views. At 200 by 200
    // the doubled count of 80000 is cut to 65536. The cap also keeps the casts to int32_t within
    // range.
    constexpr int64_t kMostRoom = 1 << 16;
    m_ElementViews.Reserve(static_cast<int32_t>(std::min(2 * cells, kMostRoom)));
    m_CellViews.Reserve(static_cast<int32_t>(std::min(cells, kMostRoom)));
}

void LevelData::SetElementView(int32_t key, Tarvik::Object* view)
{
    HoldViews();
    m_ElementViews.Set(key, view);
}

void LevelData::RemoveElementView(int32_t key)
{
    m_ElementViews.Remove(key);
}

// A key that is not in the table raises instead of giving null, so callers need no test of their
// own for a missing view.
Tarvik::Object* LevelData::ViewOrThrow(const ViewTable& views, int32_t key)
{
    Tarvik::Object* view = nullptr;
    if (!views.TryGet(key, view))
        Tarvik::detail::ThrowKeyNotFound();
    return view;
}

namespace
{
// The emptied lists and arrays of cleared view tables, for the tables made next: every level read makes its
// tables anew, and each would allocate (and the collector clear) them again. Reachable for the collector from
// here; a few of each kind at most.
template <class C> Tarvik::List<C*>* Spares()
{
    // Each container type gets its own static list, so a spare list of places is never handed out
    // as a list of views.
    static Tarvik::List<C*>* const s_Spares = Tarvik::New<Tarvik::List<C*>>();
    return s_Spares;
}
// Counted per container type. What is given back beyond this is simply dropped for the collector.
constexpr int32_t kMostSpares = 8;

// The spares are empty lists, so their capacity is what counts; an array's room is its fixed
// length.
template <class T> int32_t RoomOf(const Tarvik::List<T>* list)
{
    return list->Capacity();
}
template <class T> int32_t RoomOf(const Tarvik::Array<T>* array)
{
    return array->Length();
}
// The unnamed first parameter only selects the overload. TakeSpare passes a typed null, so it must
// not be read.
template <class T> Tarvik::List<T>* Make(Tarvik::List<T>*, int32_t room)
{
    return Tarvik::New<Tarvik::List<T>>(room);
}
template <class T> Tarvik::Array<T>* Make(Tarvik::Array<T>*, int32_t room)
{
    return Tarvik::Array<T>::New(room);
}

// An empty list (or zeroed array) with room for as many items: the smallest spare that has it, or a new one.
template <class C> C* TakeSpare(int32_t room)
{
    Tarvik::List<C*>* spares = Spares<C>();
    int32_t best = -1;
    // Best fit: with spares of 16, 64 and 256, a request for 40 takes the 64. The large ones stay
    // for tables that need them.
    for (int32_t i = 0; i < spares->Count(); ++i)
        if (RoomOf((*spares)[i]) >= room && (best < 0 || RoomOf((*spares)[i]) < RoomOf((*spares)[best])))
            best = i;
    if (best < 0)
        return Make(static_cast<C*>(nullptr), room);
    // The last spare moves into the gap and the tail is cut off, so nothing is shifted. Their
    // order has no meaning.
    C* spare = (*spares)[best];
    (*spares)[best] = (*spares)[spares->Count() - 1];
    spares->RemoveAt(spares->Count() - 1);
    return spare;
}

// Keeps the emptied list for a later table; null is ignored.
template <class T> void GiveBack(Tarvik::List<T>*& list)
{
    // The caller's pointer is taken by reference and set to null, whether or not the list is kept:
    // another table may take the list next, and two owners would write over each other.
    if (list == nullptr)
        return;
    list->Clear();
    if (Spares<Tarvik::List<T>>()->Count() < kMostSpares)
        Spares<Tarvik::List<T>>()->Add(list);
    list = nullptr;
}

// Keeps the array, zeroed over its first `used` items (the rest is zero), for a later table; null is ignored.
template <class T> void GiveBack(Tarvik::Array<T>*& array, int32_t used)
{
    if (array == nullptr)
        return;
    // `used` must cover all items ever written, because TakeSpare promises a zeroed array and does
    // not clear it again. A leftover index would read as a view the next table never stored.
    std::fill(array->Items(), array->Items() + used, T{});
    if (Spares<Tarvik::Array<T>>()->Count() < kMostSpares)
        Spares<Tarvik::Array<T>>()->Add(array);
    array = nullptr;
}

// The array grown to at least the length, its first `used` items kept (the rest zero).
template <class T> Tarvik::Array<T>* Grown(Tarvik::Array<T>* array, int32_t used, int64_t length)
{
    // At least doubles: length 8 with 9 needed becomes 16, while 100 needed becomes 100. Growth by
    // one key at a time thus copies only now and then. The old array does not go to the spares.
    auto* larger = Tarvik::Array<T>::New(std::max<int64_t>(length, 2 * static_cast<int64_t>(array->Length())));
    std::copy(array->Items(), array->Items() + used, larger->Items());
    return larger;
}
} // namespace

// Gives -1 both when no far key was ever set and when this one is missing.
int32_t ViewTable::FarPlaceOf(int32_t key) const
{
    int32_t place = -1;
    return m_Far != nullptr && m_Far->TryGetValue(key, place) ? place : -1;
}

// Turns a key into its position in the flat arrays, growing them as needed, or gives -1 for a key
// that belongs in m_Far. It changes the table: the first key after a Clear becomes the base from
// which the others are counted.
int32_t ViewTable::IndexAt(int32_t key)
{
    if (m_Index == nullptr)
    {
        // Only m_Index's length is checked later, so both arrays must be equally long. That holds
        // because they are taken, grown and given back as a pair, which keeps their spares in
        // step.
        m_Index = TakeSpare<Tarvik::Array<int32_t>>(std::max(m_Room, 8));
        m_FlatViews = TakeSpare<Tarvik::Array<Tarvik::Object*>>(std::max(m_Room, 8));
        m_Reach = 0;
        m_Base = key;
    }
    // Unsigned, so one comparison catches both ends. With base 1000, key 1005 gives 5, while key
    // 999 wraps round to 4294967295 and goes to the far keys.
    const uint32_t at = static_cast<uint32_t>(key) - static_cast<uint32_t>(m_Base);
    if (at >= ViewTable::kFlatReach)
        return -1;
    if (at >= static_cast<uint32_t>(m_Reach))
    {
        if (at >= static_cast<uint32_t>(m_Index->Length()))
        {
            m_Index = Grown(m_Index, m_Reach, static_cast<int64_t>(at) + 1);
            m_FlatViews = Grown(m_FlatViews, m_Reach, static_cast<int64_t>(at) + 1);
        }
        // The reach covers the positions in between too: with base 1000 and reach 1, key 1005
        // raises it to 6, and keys 1001 to 1004 read as zero, meaning no view.
        m_Reach = static_cast<int32_t>(at) + 1;
    }
    return static_cast<int32_t>(at);
}

void ViewTable::Set(int32_t key, Tarvik::Object* view)
{
    // The flat index first: a key within its reach has its place there and nowhere else, so a new key (most
    // are, one above the last) is not looked for among the far keys.
    const int32_t at = IndexAt(key);
    // The index stores the place plus one, so that a zeroed entry means none: place 0 is stored as
    // 1, and an untouched 0 becomes -1. A key that already has a place keeps it and only its view
    // is replaced, with the count unchanged.
    int32_t place = at >= 0 ? m_Index->Items()[at] - 1 : FarPlaceOf(key);
    if (place < 0)
    {
        if (m_Views == nullptr)
        {
            const int32_t room = std::max(m_Room, 4);
            m_Views = TakeSpare<Tarvik::List<Tarvik::Object*>>(room);
            m_Next = TakeSpare<Tarvik::List<int32_t>>(room);
        }
        // Freed places are used again before the lists grow. After places 2 and 5 were removed in
        // that order, the head is 5 and m_Next[5] is 2, so the next new key takes 5 and the one
        // after it 2.
        place = m_FreeList;
        if (place >= 0)
        {
            m_FreeList = (*m_Next)[place];
            ++m_Count;
            (*m_Next)[place] = kInUse;
        }
        else
        {
            place = m_Views->Count();
            ++m_Count;
            // m_Views and m_Next grow together, as one place indexes both.
            m_Views->Add(nullptr);
            m_Next->Add(kInUse);
        }
    }
    (*m_Views)[place] = view;
    if (at >= 0)
    {
        // The view is kept twice, here by key and in m_Views by place. Set and Remove have to
        // write both, or the two would disagree.
        m_Index->Items()[at] = place + 1;
        m_FlatViews->Items()[at] = view;
        return;
    }
    if (m_Far == nullptr)
        m_Far = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    m_Far->Set(key, place);
}

// Drops the view, puts its place at the head of the free list and forgets the key. Returns false
// and changes nothing when the key has no view.
bool ViewTable::Remove(int32_t key)
{
    const int32_t place = PlaceOf(key);
    if (place < 0)
        return false;
    (*m_Views)[place] = nullptr;
    (*m_Next)[place] = m_FreeList;
    m_FreeList = place;
    --m_Count;
    // Set raises the reach over each flat key, so a key found beyond it can only be a far one. The
    // base stays put until Clear, so a key does not change sides in between.
    const uint32_t at = static_cast<uint32_t>(key) - static_cast<uint32_t>(m_Base);
    if (at < static_cast<uint32_t>(m_Reach))
    {
        m_Index->Items()[at] = 0;
        m_FlatViews->Items()[at] = nullptr;
    }
    else
        m_Far->Remove(key);
    return true;
}

void ViewTable::Clear()
{
    // Every list goes back emptied, for this table's next entries or another table's; the next level's keys lie
    // elsewhere, so the flat index starts again from the next key set.
    GiveBack(m_Views);
    GiveBack(m_Next);
    m_FreeList = -1;
    m_Count = 0;
    // Both calls need the reach as it stood, to know how much to zero; it is reset only after
    // them. With m_Index null again, the next key set becomes the new base.
    GiveBack(m_Index, m_Reach);
    GiveBack(m_FlatViews, m_Reach);
    m_Reach = 0;
    if (m_Far != nullptr)
        m_Far->Clear();
}

// Disposes the level's handlers and those of all stages, started or not. The null tests allow a
// call before BuildMissions. The collections are kept, so a second call would dispose the same
// handlers again.
void LevelData::ReleaseMissions()
{
    if (m_ActiveMissions != nullptr)
        for (TypedHandler* handler : *m_ActiveMissions)
            Tarvik::Ref<TypedHandler>(handler)->Dispose();
    if (m_StageMissions != nullptr)
        for (auto& stage : *m_StageMissions)
            for (TypedHandler* handler : *Tarvik::Ref<Tarvik::List<TypedHandler*>>(stage.value))
                Tarvik::Ref<TypedHandler>(handler)->Dispose();
}

// Offers a notice to the level-wide handlers and to those of the current stage, and tells whether
// any took it as its target. A notice that already carries a verdict is answered from it, without
// asking the handlers. Needs BuildMissions first.
bool LevelData::HandleEvent(ElementNotice* notice)
{
    const OptionalBool& verdict = Tarvik::Ref<ElementNotice>(notice)->Markable()->get_Verdict();
    if (verdict.HasValue)
        return verdict.Value;
    bool any = false;
    for (TypedHandler* handler : *Tarvik::Ref<Tarvik::List<TypedHandler*>>(m_ActiveMissions))
        any = Tarvik::Ref<TypedHandler>(handler)->MarkIfTarget(notice) || any;
    auto* stage =
        (*Tarvik::Ref<Tarvik::Dictionary<int32_t, Tarvik::List<TypedHandler*>*>>(m_StageMissions))[CurrentStage];
    for (TypedHandler* handler : *Tarvik::Ref<Tarvik::List<TypedHandler*>>(stage))
        any = Tarvik::Ref<TypedHandler>(handler)->MarkIfTarget(notice) || any;
    return any;
}
} // namespace Game

using namespace Game;

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(LevelStage, kGameImage, "Game", "LevelStage")
{
    // Opt-in: only members given a key below take part in the JSON; the rest are registered by
    // name alone.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("From", &LevelStage::From).Attribute<JsonPropertyAttribute>(&JsonKey<"from">);
    r.Field("To", &LevelStage::To).Attribute<JsonPropertyAttribute>(&JsonKey<"to">);
    r.Field("CameraPath", &LevelStage::CameraPath).Attribute<JsonPropertyAttribute>(&JsonKey<"camera_path">);
    r.Field("Missions", &LevelStage::Missions).Attribute<JsonPropertyAttribute>(&JsonKey<"missions">);
    r.Method("Set", &LevelStage::Set);
}
TARVIK_REGISTER(BoardMap, kGameImage, "Game", "BoardMap")
{
    r.Method("GetLength", &BoardMap::GetLength);
    r.Method("Get", &BoardMap::Get);
    r.Method("Set", &BoardMap::Set);
}
TARVIK_REGISTER(LevelData, kGameImage, "Game", "LevelData")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    // The key "map" stands for the row arrays, not for BoardMap itself. Reading a level therefore
    // passes through set_MapRows, with its checks and its setting of cell positions.
    r.Method("get_MapRows", &LevelData::get_MapRows).Attribute<JsonPropertyAttribute>(&JsonKey<"map">);
    r.Method("set_MapRows", &LevelData::set_MapRows);
    r.Field("Stages", &LevelData::Stages).Attribute<JsonPropertyAttribute>(&JsonKey<"stages">);
    r.Field("Chances", &LevelData::Chances).Attribute<JsonPropertyAttribute>(&JsonKey<"chances">);
    r.Field("PredictValue", &LevelData::PredictValue).Attribute<JsonPropertyAttribute>(&JsonKey<"predict_value">);
    // Registered without a key, because "barricades" is bound to the getter on the next line; a
    // key on both would name the same list twice.
    r.Field("Barricades", &LevelData::Barricades);
    r.Method("get_Barricades", &LevelData::get_Barricades).Attribute<JsonPropertyAttribute>(&JsonKey<"barricades">);
    r.Field("ScoutData", &LevelData::ScoutData).Attribute<JsonPropertyAttribute>(&JsonKey<"scout_data">);
    r.Field("CbData", &LevelData::CbData).Attribute<JsonPropertyAttribute>(&JsonKey<"cb_data">);
    r.Field("RamData", &LevelData::RamData).Attribute<JsonPropertyAttribute>(&JsonKey<"ram_data">);
    r.Field("Fireworks", &LevelData::Fireworks).Attribute<JsonPropertyAttribute>(&JsonKey<"fireworks">);
    r.Field("Missions", &LevelData::Missions).Attribute<JsonPropertyAttribute>(&JsonKey<"missions">);
    r.Field("Stars", &LevelData::Stars).Attribute<JsonPropertyAttribute>(&JsonKey<"stars">);
    r.Field("Turns", &LevelData::Turns).Attribute<JsonPropertyAttribute>(&JsonKey<"turns">);
    r.Field("Music", &LevelData::Music).Attribute<JsonPropertyAttribute>(&JsonKey<"music">);
    // Replaces the constructor's default when the document has a "v".
    r.Field("Version", &LevelData::Version).Attribute<JsonPropertyAttribute>(&JsonKey<"v">);
    // No key: the stage being played is state of the running level and is not part of its
    // document.
    r.Field("CurrentStage", &LevelData::CurrentStage);
    r.Method("get_Runtime", &LevelData::get_Runtime);
    r.Method("CreateConverters", &LevelData::CreateConverters);
    r.Method("get_Map", &LevelData::get_Map);
    r.Method("set_Map", &LevelData::set_Map);
    r.Method("get_RowCount", &LevelData::get_RowCount);
    r.Method("get_ColumnCount", &LevelData::get_ColumnCount);
    r.Method("NextStage", &LevelData::NextStage);
    r.Method("ResetStage", &LevelData::ResetStage);
    r.Method("RecenterStage", &LevelData::RecenterStage);
    r.Method("CanFall", &LevelData::CanFall);
    r.Method("BuildCameraPath", &LevelData::BuildCameraPath);
    r.Method("BuildMissions", &LevelData::BuildMissions);
    r.Method("CreateLevelMissions", &LevelData::CreateLevelMissions);
    r.Method("get_ActiveMissions", &LevelData::get_ActiveMissions);
    r.Method("get_MissionHandlers", &LevelData::get_MissionHandlers);
    r.Method("StartStageMissions", &LevelData::StartStageMissions);
    r.Method("AreStageMissionsComplete", &LevelData::AreStageMissionsComplete);
    r.Method("AreLevelMissionsComplete", &LevelData::AreLevelMissionsComplete);
    r.Method("HandleEvent", &LevelData::HandleEvent);
    r.Method("SetElementView", &LevelData::SetElementView);
    r.Method("SetCellView", &LevelData::SetCellView);
    r.Method("SetBarricadeView", &LevelData::SetBarricadeView);
    r.Method("GetBarricadeView", &LevelData::GetBarricadeView);
}
TARVIK_REGISTER(StageTracker, kGameImage, "Game", "StageTracker")
{
    r.Field("Moved", &StageTracker::Moved);
}
