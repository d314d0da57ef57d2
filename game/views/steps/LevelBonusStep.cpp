#include "game/views/steps/LevelBonusStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/backend/ClientState.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/BoardElementBase.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"
#include "game/views/steps/ViewRequestStep.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <cstddef>
#include <vector>

using namespace Game;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

namespace
{
// The project's board camera, or one standing at the origin when none is registered (a bare test board).
BoardCamera* Camera()
{
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    if (container->HasBinding(Tarvik::TypeOf<BoardCamera>()))
        return container->Resolve<BoardCamera>();
    return Tarvik::New<BoardCamera>();
}

// Where the stage stands in the board's map. A stage inside the map (as every stage is) is read from the map's
// array row by row; only one reaching past the map is read cell by cell, raising where the map does.
struct StageWindow
{
    BoardMap* map;
    BoardCell* const* cells;
    ZorvaEngine::Vector2Int from;
    int32_t rows;
    int32_t columns;
    int32_t mapColumns;
    bool inside;

    explicit StageWindow(LevelData* level)
        : map(Tarvik::Ref<BoardMap>(level->get_Map()).operator->()), cells(map->Cells()),
          from(ZorvaEngine::Vector2Int(0, 0) - level->ToStageLocal(ZorvaEngine::Vector2Int(0, 0))),
          rows(level->get_StageHeight()), columns(level->get_StageWidth()), mapColumns(map->GetLength(1)),
          inside(from.m_Y >= 0 && from.m_X >= 0 && from.m_Y + rows <= map->GetLength(0) &&
                 from.m_X + columns <= mapColumns)
    {
    }
    BoardCell* At(int32_t row, int32_t column) const
    {
        BoardCell* cell = inside ? cells[(row + from.m_Y) * mapColumns + from.m_X + column]
                                 : map->Get(row + from.m_Y, column + from.m_X);
        return Tarvik::Ref<BoardCell>(cell).operator->();
    }
};
} // namespace

LevelBonusStep::LevelBonusStep(TurnLimit* model, LevelData* board) : UnitAttackStep(board), Model(model)
{
    m_OnLevelFinished = Tarvik::Action<>::Create(this, &LevelBonusStep::OnLevelFinished);
    SignalBus->Subscribe<LevelFinishedSignal>(m_OnLevelFinished);
}

void LevelBonusStep::BeginLevel(LevelData* board)
{
    UnitAttackStep::BeginLevel(board);
    Model = Tarvik::Ref<LevelData>(board)->Turns;
    CarrierCell = nullptr;
    m_Empty.Forget();
    SignalBus->Subscribe<LevelFinishedSignal>(m_OnLevelFinished);
}

void LevelBonusStep::CleanUp()
{
    SignalBus->Unsubscribe<LevelFinishedSignal>(m_OnLevelFinished);
    UnitAttackStep::CleanUp();
}

void LevelBonusStep::OnLevelFinished()
{
    Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime())->Finished = true;
}

bool LevelBonusStep::Finished()
{
    return Board->get_Runtime()->Finished;
}

void LevelBonusStep::Request(int32_t state)
{
    if (Tarvik::Action<int32_t>* report = get_OnCompleted())
        report->Invoke(state);
}

Tarvik::Task* LevelBonusStep::Execute()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    if (!Tarvik::Ref<BattleProgress>(level->get_Runtime())->FastMode || Tarvik::Ref<TurnLimit>(Model)->Turns == 0)
        return BoardStep::Execute();
    return RunBonus();
}

void LevelBonusStep::PlaceCarrier(Tarvik::List<BoardCell*>* candidates)
{
    const int32_t k = BoardRandom::Range(0, candidates->Count());
    CarrierCell = (*candidates)[k];
    candidates->RemoveAt(k);
    if (auto* old = Board->GetElementView<UnitView>(CarrierCell->Element->get_Uid()))
        ViewRegistry::Register(old);
    auto* carrier = Tarvik::New<BonusCarrier>();
    // A piece for a piece: the hops' list of empty cells still holds.
    const uint64_t before = BoardCell::BoardStamp();
    CarrierCell->SetElement(carrier);
    m_Empty.Follow(before);
    if (auto* view = Tarvik::As<ElementView>(LevelBuilder::SpawnElementView(carrier)))
    {
        Board->SetElementView(carrier->get_Uid(), view);
        const ZorvaEngine::Vector2Int at = CarrierCell->Position;
        view->SetPosition(Vector3(static_cast<float>(at.m_X), static_cast<float>(at.m_Y), 0.0f));
        view->SetGridPosition(at);
    }
}

Tarvik::Async<> LevelBonusStep::RunBonus()
{
    LevelData* level = Board;
    TurnLimit* model = Model;
    const StageWindow stage(level);
    // The last run's lists serve this one unless that run has not ended (a level torn down under it). Room for
    // every cell of the stage at once: the lists do not grow cell by cell.
    const bool kept = !m_ListsTaken;
    if (kept && m_Candidates == nullptr)
    {
        m_Candidates = Tarvik::New<Tarvik::List<BoardCell*>>(stage.rows * stage.columns);
        m_Marked = Tarvik::New<Tarvik::List<BoardCell*>>();
    }
    Tarvik::List<BoardCell*>* candidates =
        kept ? m_Candidates : Tarvik::New<Tarvik::List<BoardCell*>>(stage.rows * stage.columns);
    candidates->Clear();
    m_ListsTaken = true;
    // The same walk lists the stage's empty cells for the first hop, as a hop's own whole walk would.
    StageTargets::Access empty(&m_Empty);
    Tarvik::List<int32_t>* slots = stage.inside ? empty.Restart() : nullptr;
    for (int32_t row = 0; row < stage.rows; ++row)
        for (int32_t column = 0; column < stage.columns; ++column)
        {
            BoardCell* cell = stage.At(row, column);
            if (slots != nullptr && cell->Element == nullptr)
                slots->Add(row * stage.columns + column);
            if (!cell->get_IsEmpty() && cell->Element->get_UnitId() == 1 && !BoardQuery::IsProtected(cell->Element))
                candidates->Add(cell);
        }
    if (slots != nullptr)
        empty.Complete(stage.map, stage.from, stage.rows, stage.columns);
    // A board without a standard piece has nowhere to put the carrier: the turns are used up unplayed.
    if (candidates->Count() == 0)
    {
        model->Turns = 0;
        if (kept)
            m_ListsTaken = false;
        Request(1);
        co_return;
    }
    PlaceCarrier(candidates);
    co_await BoardDelay::WaitAgain(m_BonusDelay, kCarrierWaitMs);

    Tarvik::List<BoardCell*>* marked =
        kept ? m_Marked
             : Tarvik::New<Tarvik::List<BoardCell*>>(std::max(0, std::min(model->Turns, candidates->Count())));
    marked->Clear();
    ClientState::get_Instance()->get_Counters()->set_turnLimit(model->Turns);
    int32_t remaining = model->Turns;
    const Vector3 start = Camera()->ViewportToWorldPoint(Vector3(0.1f, 0.8f, 0.0f));
    // Each token's flight as FlyToken's routine runs it, without a routine of its own: the run goes on where that
    // routine's end would have resumed it.
    Tarvik::WaitThrough flight;
    while (remaining > 0 && candidates->Count() > 0 && !Finished())
    {
        model->Turns -= 1;
        const int32_t k = BoardRandom::Range(0, candidates->Count());
        BoardCell* current = (*candidates)[k];
        marked->Add(current);
        candidates->RemoveAt(k);
        flight.Begin();
        ElementView* token = LaunchToken(current, remaining, start);
        co_await flight.Await(BoardDelay::WaitAgain(m_BonusDelay, kTokenMs));
        ViewRegistry::Register(token);
        co_await flight.End();
        if (!current->get_IsEmpty())
            if (auto* view = level->GetElementView<ElementView>(current->Element->get_Uid()))
            {
                static Tarvik::String* const s_MarkLook = Tarvik::String::New(kMarkLook);
                view->AttachLook(s_MarkLook);
            }
        remaining -= 1;
    }

    int32_t index = 0;
    for (; index < marked->Count() && !Finished(); ++index)
    {
        static Tarvik::String* const s_StrikeSound = Tarvik::String::New(kStrikeSound);
        GameAudioManager::PlaySound(s_StrikeSound, 0, 1.0f);
        co_await BoardDelay::WaitAgain(m_BonusDelay, kStrikeWaitMs);
        // The last strike's playback is over: its entry serves this one.
        for (AttackTrack* track : *Tracks)
            SpareTracks->Add(track);
        Tracks->Clear();
        BoardCell* cell = (*marked)[index];
        // A piece an earlier strike already took gets no strike of its own.
        if (!cell->get_IsEmpty() && (cell->Element->get_UnitId() == 1 || cell->Element->get_UnitId() == 9))
        {
            Attacked = true;
            ComputeAttack(level->ToStageLocal(cell), cell, 1, cell->Element->ColorId, 0);
            if (Tracks->Count() == 0)
                Tracks->Add(NewTrack());
            (*Tracks)[0]->Finish->Add(ReleaseAtFinish(level->GetElementView<UnitView>(cell->Element->get_Uid())));
            TakeElement(cell);
        }
        // The playback and the hop, as RunAttacks plays them, awaited here without a task of their own.
        co_await UnitAttackStep::RunAttacks();
        Hop();
    }

    if (Finished())
        model->Turns += marked->Count() - index;
    else
    {
        model->Turns = 0;
        co_await BoardDelay::WaitAgain(m_BonusDelay, kStrikeWaitMs);
    }
    if (kept)
        m_ListsTaken = false;
    Request(1);
}

Tarvik::Action<>* LevelBonusStep::ReleaseAtFinish(UnitView* view)
{
    if (m_StruckPending)
        return Tarvik::Action<>::FromLambda(
            [view]
            {
                if (view != nullptr)
                    ViewRegistry::Register(view);
            });
    if (m_ReleaseStruck == nullptr)
        m_ReleaseStruck = Tarvik::Action<>::Create(this, &LevelBonusStep::ReleaseStruck);
    m_Struck = view;
    m_StruckPending = true;
    return m_ReleaseStruck;
}

void LevelBonusStep::ReleaseStruck()
{
    UnitView* view = m_Struck;
    m_Struck = nullptr;
    m_StruckPending = false;
    if (view != nullptr)
        ViewRegistry::Register(view);
}

Tarvik::Task* LevelBonusStep::FlyToken(BoardCell* cell, int32_t remaining, Vector3 start)
{
    return FlyTokenAsync(cell, remaining, start);
}

Tarvik::Async<> LevelBonusStep::FlyTokenAsync(BoardCell* cell, int32_t remaining, Vector3 start)
{
    ElementView* token = LaunchToken(cell, remaining, start);
    co_await BoardDelay::WaitAgain(m_BonusDelay, kTokenMs);
    // The token has landed: back to the pool for the next one.
    ViewRegistry::Register(token);
}

ElementView* LevelBonusStep::LaunchToken(BoardCell* cell, int32_t remaining, Vector3 start)
{
    static Tarvik::String* const s_TokenKey = Tarvik::String::New(kTokenKey);
    auto* token = Tarvik::Cast<ElementView>(ViewRegistry::Spawn(s_TokenKey, &ElementView::Make));
    token->SetPosition(start);
    Vector2 to(static_cast<float>(cell->Position.m_X), static_cast<float>(cell->Position.m_Y));
    if (!cell->get_IsEmpty())
        if (auto* view = Board->GetElementView<UnitView>(cell->Element->get_Uid()))
            to = view->get_Point();
    token->MoveTo(nullptr, to, kTokenSeconds);
    // Not built when nobody shows the turns.
    SignalBus->Fire<TurnsShownSignal>(
        [remaining](TurnsShownSignal* shown)
        {
            shown->Count = remaining - 1;
            shown->Flag = true;
        });
    static Tarvik::String* const s_TokenSound = Tarvik::String::New(kTokenSound);
    GameAudioManager::PlaySound(s_TokenSound, 0, 1.0f);
    return token;
}

Tarvik::Task* LevelBonusStep::RunAttacks()
{
    return PlayAndHop();
}

Tarvik::Async<> LevelBonusStep::PlayAndHop()
{
    co_await UnitAttackStep::RunAttacks();
    Hop();
}

void LevelBonusStep::Followed(uint64_t before, BoardCell* emptied)
{
    UnitAttackStep::Followed(before, emptied);
    if (emptied != nullptr)
        m_Empty.FollowListing(before, Board->ToStageLocal(emptied));
    else
        m_Empty.Follow(before);
}

void LevelBonusStep::Hop()
{
    LevelData* level = Board;
    // The free plain cells of the stage in row order, in a list this thread keeps for every hop: each strike
    // of the bonus hops once. The stage's cells are read straight from the map.
    thread_local std::vector<BoardCell*> t_HopTargets;
    std::vector<BoardCell*>& targets = t_HopTargets;
    targets.clear();
    const StageWindow stage(level);
    const int32_t columns = stage.columns;
    const auto consider = [&](BoardCell* cell)
    {
        // Most cells hold an element: no cell class has an emptiness rule of its own.
        if (cell->Element == nullptr && !cell->get_IsBlocked() && !BoardQuery::IsBlocked(cell) &&
            cell->get_Kind() == kCellPlain && CarrierCell != nullptr && cell->Position != CarrierCell->Position)
            targets.push_back(cell);
    };
    StageTargets::Access empty(&m_Empty);
    if (stage.inside && empty.Holds(stage.map, stage.from, stage.rows, columns))
    {
        // A stage as wide as its map lies in it row after row: a slot is an index from its first cell.
        if (columns == stage.mapColumns)
            for (const int32_t slot : *empty.Slots())
                consider(Tarvik::Ref<BoardCell>(stage.cells[stage.from.m_Y * columns + slot]).operator->());
        else
            for (const int32_t slot : *empty.Slots())
            {
                const int32_t row = slot / columns;
                consider(stage.At(row, slot - row * columns));
            }
    }
    else
    {
        Tarvik::List<int32_t>* slots = stage.inside ? empty.Restart() : nullptr;
        for (int32_t row = 0; row < stage.rows; ++row)
            for (int32_t column = 0; column < columns; ++column)
            {
                BoardCell* cell = stage.At(row, column);
                if (slots != nullptr && cell->Element == nullptr)
                    slots->Add(row * columns + column);
                consider(cell);
            }
        if (slots != nullptr)
            empty.Complete(stage.map, stage.from, stage.rows, columns);
    }
    // Without a free cell the carrier stays where it is.
    if (CarrierCell == nullptr || targets.empty())
        return;
    BoardCell* target = targets[static_cast<std::size_t>(BoardRandom::Range(0, static_cast<int32_t>(targets.size())))];
    ElementBase* carrier = CarrierCell->Element;
    // The strikes' searches and the next hop keep their lists: the carrier's new cell is listed for the searches,
    // its old one among the empty cells.
    const uint64_t before = BoardCell::BoardStamp();
    target->SetElement(carrier);
    CarrierCell->SetElement(nullptr);
    m_Targets.FollowListing(before, level->ToStageLocal(target));
    m_Empty.FollowListing(before, level->ToStageLocal(CarrierCell));
    m_Empty.FollowUnlisting(BoardCell::BoardStamp(), level->ToStageLocal(target));
    if (carrier != nullptr)
        if (auto* view = level->GetElementView<ElementView>(carrier->get_Uid()))
        {
            view->MoveTo(nullptr,
                         Vector2(static_cast<float>(target->Position.m_X), static_cast<float>(target->Position.m_Y)),
                         kHopSeconds);
            view->SetGridPosition(target->Position);
        }
    CarrierCell = target;
    SignalBus->Fire<CarrierMovedSignal>();
}

TARVIK_REGISTER(BonusCarrier, kGameImage, "Game", "BonusCarrier") {}

TARVIK_REGISTER(LevelBonusStep, kGameImage, "Game", "LevelBonusStep")
{
    r.Field("Model", &LevelBonusStep::Model);
    r.Field("CarrierCell", &LevelBonusStep::CarrierCell);
    r.Field("onLevelFinished", &LevelBonusStep::m_OnLevelFinished);
    r.Method("Execute", &LevelBonusStep::Execute);
    r.Method("RunAttacks", &LevelBonusStep::RunAttacks);
    r.Method("OnLevelFinished", &LevelBonusStep::OnLevelFinished);
    r.Method("FlyToken", &LevelBonusStep::FlyToken);
}
