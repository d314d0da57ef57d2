#include "game/views/steps/SpawnerStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardFactory.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/FallRules.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/ElementKindStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

using namespace Game;
using ZorvaEngine::Vector2Int;

namespace
{
SpawnerEffect* OwnSpawner(BoardCell* cell)
{
    for (CellEffectBase* effect : *cell->get_Effects())
        if (effect->get_TypeId() == 1)
            return Tarvik::As<SpawnerEffect>(effect);
    return nullptr;
}

bool HasKind8(BoardCell* cell)
{
    for (CellEffectBase* effect : *cell->get_Effects())
        if (effect->get_TypeId() == 8)
            return true;
    return false;
}

// Something can enter a cell from this one: it is no wall and no blocked kind-8 holder.
bool Feeds(BoardCell* previous)
{
    return previous->get_Kind() != kCellWall && !(HasKind8(previous) && BoardQuery::IsBlocked(previous));
}
} // namespace

bool SpawnerStep::HasEntryOfKind(SpawnerEffect* spawner, int32_t kind)
{
    if (spawner->Chances == nullptr)
        return false;
    for (LevelChance* entry : *spawner->Chances)
        if (entry->UnitId == kind)
            return true;
    return false;
}

int32_t SpawnerStep::CountKind(LevelData* board, int32_t kind)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    const int32_t rows = map->GetLength(0);
    const int32_t columns = map->GetLength(1);
    int32_t count = 0;
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
            if (BoardCell* cell = map->Get(row, column);
                cell != nullptr && !cell->get_IsEmpty() && cell->Element->get_UnitId() == kind)
                ++count;
    return count;
}

SpawnerStep::SpawnerStep(LevelData* board)
    : Board(board), RefillCells(Tarvik::New<Tarvik::List<BoardCell*>>()),
      Candidates(Tarvik::New<Tarvik::List<LevelChance*>>())
{
    CollectRefillCells();
    m_OnBoardChange = Tarvik::Action<>::Create(this, &SpawnerStep::OnBoardChange);
    SignalBus->Subscribe<BoardChangeSignal>(m_OnBoardChange);
}

void SpawnerStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    m_DefaultSpawner = nullptr;
    SpawnIndex = 0;
    Candidates->Clear();
    ForgetDrawTables();
    // The steps are readied disabled, and most levels drop the limited and special spawners: the walk waits
    // for the step to be enabled, which reads the board as the level's set-up left it.
    RefillCells->Clear();
    m_RefillWalkOwed = true;
    SignalBus->Subscribe<BoardChangeSignal>(m_OnBoardChange);
}

void SpawnerStep::OnBoardChange()
{
    if (Enabled)
        CollectRefillCells();
    else
        m_RefillWalkOwed = true;
}

void SpawnerStep::Enable()
{
    BoardStep::Enable();
    CatchUpRefillCells();
}

void SpawnerStep::CatchUpRefillCells()
{
    if (m_RefillWalkOwed)
        CollectRefillCells();
}

void SpawnerStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<BoardChangeSignal>(m_OnBoardChange);
}

void SpawnerStep::Request(int32_t state)
{
    if (Tarvik::Action<int32_t>* report = get_OnCompleted())
        report->Invoke(state);
}

void SpawnerStep::CollectRefillCells()
{
    m_RefillWalkOwed = false;
    RefillCells->Clear();
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    // The walk changes no cell: the stage's size is read once.
    const int32_t height = level->get_StageHeight();
    const int32_t width = level->get_StageWidth();
    for (int32_t i = 0; i < height; ++i)
        for (int32_t j = 0; j < width; ++j)
        {
            BoardCell* d = Tarvik::Ref<BoardCell>(level->GetCell(i, j)).operator->();
            const bool own = OwnSpawner(d) != nullptr;
            // Below the first row only spawner cells can be refill cells, and most cells are none.
            if (!own && i != 0)
                continue;
            BoardCell* previous = level->GetCellChecked(d->Position - Vector2Int(0, 1));
            if (own)
            {
                const bool fed = level->IsInsideStage(i - 1, j) &&
                                 Feeds(Tarvik::Ref<BoardCell>(previous).operator->()) &&
                                 !BoardQuery::HasBarrierBetween(previous, d, level);
                if (!fed)
                    RefillCells->Add(d);
            }
            else if (i == 0)
            {
                if (previous == nullptr)
                    RefillCells->Add(d);
                else if (Feeds(previous))
                    RefillCells->Add(previous);
            }
        }
}

SpawnerEffect* SpawnerStep::DefaultSpawner()
{
    if (m_DefaultSpawner == nullptr)
    {
        m_DefaultSpawner = Tarvik::New<SpawnerEffect>();
        m_DefaultSpawner->Chances = Tarvik::Ref<LevelData>(Board)->Chances;
    }
    return m_DefaultSpawner;
}

SpawnerEffect* SpawnerStep::SpawnerOf(BoardCell* cell)
{
    SpawnerEffect* own = OwnSpawner(cell);
    return own != nullptr ? own : DefaultSpawner();
}

int32_t SpawnerStep::RepeatGuard(SpawnerEffect* spawner)
{
    Tarvik::List<int32_t>* history = Tarvik::Ref<SpawnerEffect>(spawner)->Spawned;
    const int32_t count = history->Count();
    if (count < 2 || (*history)[count - 1] != (*history)[count - 2])
        return 0;
    const int32_t last = (*history)[count - 1];
    history->Clear();
    return last;
}

SpawnerStep::DrawTable& SpawnerStep::TableFor(Tarvik::List<LevelChance*>* chances, int32_t excludedId, int32_t kind)
{
    for (int32_t i = 0; i < m_DrawTableCount; ++i)
    {
        DrawTable& table = m_DrawTables[i];
        if (table.chances == chances && table.version == chances->m_version && table.kind == kind &&
            table.excludedId == excludedId)
            return table;
    }
    if (m_DrawTableCount == kDrawTables)
        ForgetDrawTables();
    DrawTable& table = m_DrawTables[m_DrawTableCount++];
    if (table.entries == nullptr)
    {
        table.entries = Tarvik::New<Tarvik::List<LevelChance*>>();
        table.weights = Tarvik::New<Tarvik::List<float>>();
    }
    table.chances = chances;
    table.version = chances->m_version;
    table.kind = kind;
    table.excludedId = excludedId;
    int32_t withChance = 0;
    for (LevelChance* entry : *chances)
        if (entry->Chance > 0.0f)
            ++withChance;
    table.excluded = withChance > 1 ? excludedId : 0;
    // Summed as the draw over the candidates sums them: in their order, from 0.
    float sum = 0.0f;
    for (LevelChance* entry : *chances)
        if (entry->Chance > 0.0f && entry->UnitId == kind && entry->ColorId != table.excluded)
        {
            table.entries->Add(entry);
            table.weights->Add(entry->Chance);
            sum += entry->Chance;
        }
    table.sum = sum;
    return table;
}

void SpawnerStep::ForgetDrawTables()
{
    for (int32_t i = 0; i < m_DrawTableCount; ++i)
    {
        m_DrawTables[i].entries->Clear();
        m_DrawTables[i].weights->Clear();
    }
    m_DrawTableCount = 0;
}

LevelChance* SpawnerStep::DrawFrom(const DrawTable& table)
{
    // BoardFactory::DrawWeighted over the table's candidates, from the weights read with them.
    const float draw = BoardRandom::Range(0.0f, table.sum);
    const int32_t count = table.weights->Count();
    float running = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        running += (*table.weights)[i];
        if (running >= draw)
            return (*table.entries)[i];
    }
    return (*table.entries)[count - 1];
}

LevelChance* SpawnerStep::PickEntry(SpawnerEffect* spawner, int32_t excludedId, int32_t kind)
{
    SpawnerEffect* source = Tarvik::Ref<SpawnerEffect>(spawner).operator->();
    // The candidates of this list, kind and guard as the first choice read them: the entries are the level's
    // data, which no step changes.
    const DrawTable& table =
        TableFor(Tarvik::Ref<Tarvik::List<LevelChance*>>(source->Chances).operator->(), excludedId, kind);
    Candidates->Clear();
    Candidates->AddRange(table.entries);
    // The guard may exclude the only entry of the kind while other kinds have chances: the draw then goes
    // on without the guard rather than spawn nothing.
    if (Candidates->Count() == 0 && table.excluded != 0)
        return PickEntry(spawner, 0, kind);
    if (Candidates->Count() == 0)
        return nullptr;
    LevelChance* chosen = DrawFrom(table);
    source->Spawned->Add(chosen->ColorId);
    return chosen;
}

ElementBase* SpawnerStep::CreateElement(int32_t kind, int32_t colour)
{
    ColouredElement* element = nullptr;
    if (kind == kSpecialUnit)
        element = Tarvik::New<ElementKind9>();
    else
        element = Tarvik::New<ColouredElement>();
    element->ColorId = colour;
    element->InitializeOverlays();
    return element;
}

Tarvik::Task* SpawnerStep::Enter()
{
    SpawnIndex = 0;
    return BoardStep::Enter();
}

bool SpawnerStep::GapChainOpen(BoardCell* cell)
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    BoardCell* end = FallRules::LastGapBelow(level, cell->Position);
    if (end == nullptr || BoardQuery::HasBarrierInDirection(end, end->Gravity, level))
        return false;
    BoardCell* next = level->GetCellChecked(end->Position + end->Gravity);
    return next != nullptr && next->get_IsEmpty() && !BoardQuery::IsBlocked(next);
}

void SpawnerStep::Spawn(BoardCell* cell, SpawnerEffect* spawner, LevelChance* entry)
{
    Drop(cell, CreateElement(entry->UnitId, entry->ColorId), spawner);
}

void SpawnerStep::Drop(BoardCell* cell, ElementBase* element, SpawnerEffect* spawner)
{
    cell->SetElement(element);
    // Played records serve again: their path lists keep their room.
    DropRecord* record = DropRecord::Take();
    // The fall animation adds a leg to the path in every pass until the settle state ends.
    record->Order = SpawnIndex;
    const Vector2Int start = cell->Position - cell->Gravity * (SpawnIndex + 1);
    record->Target = ZorvaEngine::Vector3(static_cast<float>(start.m_X), static_cast<float>(start.m_Y), 0.0f);
    record->Entries = spawner->Chances;
    Tarvik::Ref<BattleProgress>(Board->get_Runtime())->PendingFalls->Set(element->get_Uid(), record);
    Request(1);
}

Tarvik::Task* SpawnerStep::Execute()
{
    // The refill's run does not ask for the enabled flag: a run of a step never enabled reads the board now.
    CatchUpRefillCells();
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    if (Tarvik::Ref<BattleProgress>(level->get_Runtime())->Finished)
    {
        Request(7);
        return BoardStep::Execute();
    }
    for (BoardCell* cell : *RefillCells)
    {
        // Most runs find most refill cells filled: their columns did not empty. No cell class has an
        // emptiness rule of its own, so the field answers without the virtual question.
        if (cell->Element != nullptr || BoardQuery::IsBlocked(cell))
            continue;
        if (cell->get_Kind() == kCellGap && !GapChainOpen(cell))
            continue;
        SpawnerEffect* spawner = SpawnerOf(cell);
        if (!HasEntryOfKind(spawner, kStandardUnit))
            continue;
        LevelChance* entry = PickEntry(spawner, RepeatGuard(spawner), kStandardUnit);
        if (entry != nullptr)
            Spawn(cell, spawner, entry);
    }
    ++SpawnIndex;
    return BoardStep::Execute();
}

SpecialSpawnerStep::SpecialSpawnerStep(LevelData* board) : SpawnerStep(board)
{
    m_Refresh = Tarvik::Action<>::Create(this, &SpecialSpawnerStep::OnRefreshSignal);
    Start(true);
}

void SpecialSpawnerStep::BeginLevel(LevelData* board)
{
    SpawnerStep::BeginLevel(board);
    CanSpawn = false;
    // Readied disabled until the level's start enables it: only its run reads the refresh, so that waits too.
    Start(false);
}

void SpecialSpawnerStep::Start(bool refreshNow)
{
    SpawnLimit* limits = Limits();
    limits->Spawned = CountKind9();
    limits->Cap = limits->Spawned + limits->Total;
    if (refreshNow)
        Refresh();
    else
        m_RefreshStale = true;
    SignalBus->Subscribe<BoardChangeSignal>(m_Refresh);
}

void SpecialSpawnerStep::Enable()
{
    SpawnerStep::Enable();
    if (m_RefreshStale)
    {
        m_RefreshStale = false;
        Refresh();
    }
}

void SpecialSpawnerStep::OnRefreshSignal()
{
    if (Enabled)
        Refresh();
    else
        m_RefreshStale = true;
}

void SpecialSpawnerStep::CleanUp()
{
    SignalBus->Unsubscribe<BoardChangeSignal>(m_Refresh);
    SpawnerStep::CleanUp();
}

SpawnLimit* SpecialSpawnerStep::Limits()
{
    return Tarvik::Ref<SpawnRule>(Tarvik::Ref<LevelData>(Board)->Fireworks)->get_Data();
}

int32_t SpecialSpawnerStep::CountKind9()
{
    // The set-up counts twice over a board that has not changed between: the second count is the first's.
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    if (m_Kind9Stamp == BoardCell::BoardStamp() && m_Kind9Map == level->get_Map())
        return m_Kind9Count;
    // While the level's steps are readied the board's census tells a board without kind-9 pieces, as most are.
    const UnitCensus* census = UnitCensus::Current(level);
    m_Kind9Count =
        census != nullptr && census->FirstOf(kSpecialUnit) == UnitCensus::kNone ? 0 : CountKind(level, kSpecialUnit);
    m_Kind9Stamp = BoardCell::BoardStamp();
    m_Kind9Map = level->get_Map();
    return m_Kind9Count;
}

void SpecialSpawnerStep::Refresh()
{
    m_RefreshStale = false;
    SpawnLimit* limits = Limits();
    CanSpawn = true;
    if (CountKind9() >= limits->MaxOnBoard)
        CanSpawn = limits->Total == -1;
}

bool SpecialSpawnerStep::AcceptsCell(BoardCell* /*cell*/)
{
    return Limits()->MaxOnBoard > 0;
}

Tarvik::Task* SpecialSpawnerStep::Execute()
{
    if (!Enabled)
        return BoardStep::Execute();
    SpawnLimit* limits = Limits();
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    if (CanSpawn)
    {
        if (limits->Spawned >= limits->Cap && limits->Total != -1)
        {
            ++SpawnIndex;
            return BoardStep::Execute();
        }
        for (int32_t k = 0; k < RefillCells->Count(); ++k)
        {
            BoardCell* cell = (*RefillCells)[k];
            if (level->ToStageLocal(cell).m_Y >= level->get_StageHeight())
                continue;
            SpawnerEffect* spawner = SpawnerOf(cell);
            if (!CanSpawn || !cell->get_IsEmpty() || BoardQuery::IsBlocked(cell))
                continue;
            if (spawner->Chances == nullptr || spawner->Chances->Count() == 0 || !HasEntryOfKind(spawner, kSpecialUnit))
                continue;
            if (cell->get_Kind() == kCellGap && !GapChainOpen(cell))
                continue;
            LevelChance* entry = PickEntry(spawner, RepeatGuard(spawner), kSpecialUnit);
            if (entry == nullptr)
                continue;
            Spawn(cell, spawner, entry);
            limits->Spawned += 1;
            CanSpawn = CountKind9() < limits->MaxOnBoard;
        }
    }
    ++SpawnIndex;
    return BoardStep::Execute();
}

TARVIK_REGISTER(SpawnerStep, kGameImage, "Game", "SpawnerStep")
{
    r.Field("Board", &SpawnerStep::Board);
    r.Field("RefillCells", &SpawnerStep::RefillCells);
    r.Field("defaultSpawner", &SpawnerStep::m_DefaultSpawner);
    r.Field("SpawnIndex", &SpawnerStep::SpawnIndex);
    r.Field("Candidates", &SpawnerStep::Candidates);
    r.Field("onBoardChange", &SpawnerStep::m_OnBoardChange);
    r.Method("CollectRefillCells", &SpawnerStep::CollectRefillCells);
    r.Method("DefaultSpawner", &SpawnerStep::DefaultSpawner);
    r.Method("RepeatGuard", &SpawnerStep::RepeatGuard);
    r.Method("PickEntry", &SpawnerStep::PickEntry);
}

TARVIK_REGISTER(SpecialSpawnerStep, kGameImage, "Game", "SpecialSpawnerStep")
{
    r.Field("CanSpawn", &SpecialSpawnerStep::CanSpawn);
    r.Field("refresh", &SpecialSpawnerStep::m_Refresh);
    r.Method("CountKind9", &SpecialSpawnerStep::CountKind9);
    r.Method("Refresh", &SpecialSpawnerStep::Refresh);
}
