#include "game/board/steps/UnitAttackStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/MetaSignals.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/BoardElementBase.h"
#include "game/views/UnitViews.h"
#include "game/views/units/BoardUnitContract.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

namespace
{
constexpr float kFastSpeed = 1.5f;

int32_t DrawCountdown()
{
    return BoardRandom::Range(2, 4);
}

void Release(Tarvik::Object* view)
{
    if (IPooledView* pooled = ViewRegistry::AsPooled(view))
        ViewRegistry::Register(pooled);
}

// The hit as the model took it: the amount, whether critical, and the health left (as a fraction, and as the
// count a counter shows).
void QueueHit(AttackTrack* track, Tarvik::Object* view, int32_t amount, bool critical, float ratio, int32_t left)
{
    track->Hit->Add(Tarvik::Action<>::FromLambda(
        [view, amount, critical, ratio, left]
        {
            BoardUnitContract::ShowHit(view, amount, critical, ratio);
            BoardUnitContract::ShowCount(view, left);
        }));
}

void QueueHit(AttackTrack* track, UnitView* view, int32_t amount, bool critical, float ratio)
{
    track->Hit->Add(Tarvik::Action<>::FromLambda(
        [view, amount, critical, ratio]
        {
            if (view != nullptr)
                view->ShowHit(amount, critical, ratio);
        }));
}
} // namespace

UnitAttackStep::UnitAttackStep(LevelData* board) : Board(board)
{
    CritCountdown = DrawCountdown();
}

void UnitAttackStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Tracks->Clear();
    SpareTracks->Clear();
    CritCountdown = DrawCountdown();
    GroupSize = 0;
    CritCount = -1;
    Attacked = false;
    m_Targets.Forget();
}

BattleProgress* UnitAttackStep::Progress()
{
    return Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime()).operator->();
}

Tarvik::Task* UnitAttackStep::Execute()
{
    BattleProgress* progress = Progress();
    for (MatchGroup* group : *progress->AttackGroups)
        SignalBus->Fire<AttackGroupSignal>([group](AttackGroupSignal* signal)
                                           { signal->set_Count(group->get_Count()); });
    return AttackPass();
}

Tarvik::Task* UnitAttackStep::AttackPass()
{
    Attacked = false;
    // The last pass's replay is over (the step awaited it): its tracks serve this one.
    for (AttackTrack* track : *Tracks)
        SpareTracks->Add(track);
    Tracks->Clear();
    BattleProgress* progress = Progress();
    int32_t index = 0;
    for (MatchGroup* group : *progress->AttackGroups)
    {
        CritCount = group->NoCrits ? group->get_Count() : 0;
        GroupSize = group->get_Count();
        for (BoardCell* cell : *group->Cells)
        {
            Tracks->Add(NewTrack());
            TryAttack(cell, index, group->Power);
            QueueRelease(cell, index);
            ++index;
        }
    }
    if (!Attacked)
        return Tarvik::Task::get_CompletedTask();
    return RunAttacks();
}

void UnitAttackStep::TryAttack(BoardCell* cell, int32_t index, int32_t power)
{
    ElementBase* element = Tarvik::Ref<BoardCell>(cell)->Element;
    if (element == nullptr)
        return;
    const int32_t unit = element->get_UnitId();
    if (unit != 1 && unit != 9)
        return;
    Attacked = true;
    PrepareAttack(cell, index, power);
}

void UnitAttackStep::QueueRelease(BoardCell* cell, int32_t index)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    if (c->Element != nullptr)
    {
        UnitView* view = Tarvik::Ref<LevelData>(Board)->GetElementView<UnitView>(c->Element->get_Uid());
        (*Tracks)[index]->Finish->Add(Tarvik::Action<>::FromLambda([view] { Release(view); }));
        TakeElement(c);
    }
}

void UnitAttackStep::Followed(uint64_t before, BoardCell*)
{
    m_Targets.Follow(before);
}

void UnitAttackStep::TakeElement(BoardCell* cell)
{
    ElementBase* taken = cell->Element;
    const uint64_t before = BoardCell::BoardStamp();
    cell->SetElement(nullptr);
    Followed(before, cell);
    // Whoever hears of it may change the board: that moves the stamp past the index.
    taken->ReportTaken();
}

void UnitAttackStep::PrepareAttack(BoardCell* cell, int32_t index, int32_t power)
{
    const ZorvaEngine::Vector2Int position = Tarvik::Ref<LevelData>(Board)->ToStageLocal(cell);
    ComputeAttack(position, cell, power, cell->Element->ColorId, index);
}

void UnitAttackStep::ComputeAttack(ZorvaEngine::Vector2Int position, BoardCell* cell, int32_t power, int32_t colour,
                                   int32_t index)
{
    AttackTarget* first = TargetFinder::FindFirstTarget(Board, position, colour, false, &m_Targets);

    bool critical = false;
    int32_t damage = power;
    ElementBase* attacker = Tarvik::Ref<BoardCell>(cell)->Element;
    if (attacker != nullptr && !UnitColors::IsSecondGroup(attacker->ColorId))
    {
        const int32_t countdown = CritCountdown;
        CritCountdown = countdown - 1;
        const float share = static_cast<float>(CritCount + 1) / static_cast<float>(GroupSize);
        if (countdown <= 1 && !Progress()->FastMode && share < 0.5f)
        {
            ++CritCount;
            CritCountdown = DrawCountdown();
            damage *= 2;
            critical = true;
        }
    }
    ApplyAttack(damage, colour, cell, first, index, critical);
}

bool UnitAttackStep::ApplyAttack(int32_t damage, int32_t colour, BoardCell* cell, AttackTarget* target, int32_t index,
                                 bool critical)
{
    AttackInfo info{damage, critical};
    if (index >= Tracks->Count())
        Tracks->Add(NewTrack());
    if (target == nullptr)
        return false;

    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    AttackTrack* track = (*Tracks)[index];
    IDamageable* subject = target->get_Damageable();
    if (subject->get_Health() >= 1 && subject->get_ColorId() == colour)
        info.Damage *= 3;
    const int32_t amount = info.Damage;
    BoardCell* targetCell = target->Cell;
    const float cellX = static_cast<float>(targetCell->Position.m_X);
    const float cellY = static_cast<float>(targetCell->Position.m_Y);

    switch (target->Kind)
    {
    case AttackTarget::kElement:
    {
        if (!subject->TakeDamage(amount, false))
            return false;
        auto* element = Tarvik::As<ElementBase>(target->Subject);
        Tarvik::Object* view = board->GetElementView<Tarvik::Object>(element->get_Uid());
        // A part's hit shows on its whole, which draws the part's cell too.
        Tarvik::Object* shown = view;
        if (auto* part = Tarvik::As<ElementKind6>(element); part != nullptr && part->Owner != nullptr)
            shown = board->GetElementView<Tarvik::Object>(part->Owner->get_Uid());
        QueueHit(track, shown, amount, critical, subject->get_HealthRatio(), subject->get_Health());
        if (subject->get_Health() > 0)
            SignalBus->Fire<UnitHitSignal>(
                [cell, element](UnitHitSignal* hit)
                {
                    hit->Attacker = cell->Element;
                    hit->Target = element;
                });
        else
        {
            const uint64_t before = BoardCell::BoardStamp();
            targetCell->SetElement(nullptr);
            Followed(before, targetCell);
            track->Finish->Add(Tarvik::Action<>::FromLambda([view] { Release(view); }));
        }
        const ZorvaEngine::Vector2 at = BoardUnitContract::PointOf(view, ZorvaEngine::Vector2(cellX, cellY));
        QueueLaunch(cell, index, at.x, at.y);
        return true;
    }
    case AttackTarget::kOverlay:
    {
        if (!subject->TakeDamage(amount, false))
            return false;
        auto* overlay = Tarvik::As<BoardElementBase>(target->Subject);
        ElementBase* owner = targetCell->Element;
        UnitView* view = owner != nullptr ? board->GetElementView<UnitView>(owner->get_Uid()) : nullptr;
        QueueHit(track, view, amount, critical, subject->get_HealthRatio());
        if (subject->get_Health() <= 0)
        {
            auto* bus = SignalBus;
            track->Finish->Add(Tarvik::Action<>::FromLambda(
                [this, bus, overlay, owner, view]
                {
                    auto* signal = Tarvik::New<OverlayDestroyedSignal>();
                    signal->Kind = overlay->get_TypeId();
                    signal->Value = overlay->get_Level();
                    bus->Fire(signal);
                    const uint64_t before = BoardCell::BoardStamp();
                    if (owner != nullptr)
                        owner->Overlays->Remove(overlay);
                    BoardCell::MarkBoardChanged();
                    Followed(before, nullptr);
                    if (view != nullptr)
                        view->RemovePart(signal->Kind);
                }));
        }
        QueueLaunch(cell, index, cellX, cellY);
        return true;
    }
    case AttackTarget::kEffect:
    {
        if (!subject->TakeDamage(amount, false))
            return false;
        auto* effect = Tarvik::As<CellEffectBase>(target->Subject);
        UnitView* view = board->GetCellView<UnitView>(targetCell->get_Id());
        QueueHit(track, view, amount, critical, subject->get_HealthRatio());
        if (subject->get_Health() <= 0)
        {
            const uint64_t before = BoardCell::BoardStamp();
            targetCell->get_Effects()->Remove(effect);
            BoardCell::MarkBoardChanged();
            Followed(before, nullptr);
            auto* bus = SignalBus;
            const int32_t kind = effect->get_TypeId();
            const int32_t value = effect->Tier;
            track->Finish->Add(Tarvik::Action<>::FromLambda(
                [bus, kind, value]
                {
                    auto* signal = Tarvik::New<LayerDestroyedSignal>();
                    signal->Kind = kind;
                    signal->Value = value;
                    bus->Fire(signal);
                }));
        }
        QueueLaunch(cell, index, cellX, cellY);
        return true;
    }
    case AttackTarget::kBarricade:
    {
        if (!subject->TakeDamage(amount, false))
            return false;
        auto* barricade = Tarvik::As<Barricade>(target->Subject);
        QueueLaunch(cell, index,
                    (static_cast<float>(barricade->From.m_X) + static_cast<float>(barricade->To.m_X)) * 0.5f,
                    (static_cast<float>(barricade->From.m_Y) + static_cast<float>(barricade->To.m_Y)) * 0.5f);
        auto* view = Tarvik::As<UnitView>(board->GetBarricadeView(barricade->get_Id()));
        QueueHit(track, view, amount, critical, subject->get_HealthRatio());
        if (subject->get_Health() <= 0)
        {
            track->Finish->Add(Tarvik::Action<>::FromLambda([view] { Release(view); }));
            const uint64_t before = BoardCell::BoardStamp();
            board->Barricades->Remove(barricade);
            BoardCell::MarkBoardChanged();
            Followed(before, nullptr);
        }
        return true;
    }
    default:
        return false;
    }
}

void UnitAttackStep::QueueLaunch(BoardCell* cell, int32_t index, float x, float y)
{
    ElementBase* attacker = Tarvik::Ref<BoardCell>(cell)->Element;
    UnitView* view =
        attacker != nullptr ? Tarvik::Ref<LevelData>(Board)->GetElementView<UnitView>(attacker->get_Uid()) : nullptr;
    const float seconds = static_cast<float>(AttackDurationMs()) / 1000.0f;
    const float speed = Progress()->FastMode ? kFastSpeed : 1.0f;
    (*Tracks)[index]->Launch->Add(Tarvik::Action<>::FromLambda(
        [view, x, y, seconds, speed]
        {
            if (view != nullptr)
                view->MoveTo(x, y, seconds, speed);
        }));
}

AttackTrack* UnitAttackStep::NewTrack()
{
    const int32_t spares = SpareTracks->Count();
    if (spares == 0)
        return Tarvik::New<AttackTrack>();
    AttackTrack* track = (*SpareTracks)[spares - 1];
    SpareTracks->RemoveAt(spares - 1);
    track->Clear();
    return track;
}

Tarvik::Task* UnitAttackStep::RunAttacks()
{
    return RunAll();
}

Tarvik::Async<> UnitAttackStep::RunAll()
{
    auto* running = Tarvik::New<Tarvik::List<Tarvik::Task*>>();
    for (AttackTrack* track : *Tracks)
    {
        running->Add(RunTrack(track));
        co_await BoardDelay::Wait(TrackStartMs());
    }
    co_await Tarvik::Task::WhenAll(running->ToArray());
}

Tarvik::Task* UnitAttackStep::RunTrack(AttackTrack* track)
{
    return Replay(track);
}

Tarvik::Async<> UnitAttackStep::Replay(AttackTrack* track)
{
    if (track->Launch->Count() > 0)
    {
        for (Tarvik::Action<>* action : *track->Launch)
            action->Invoke();
        co_await BoardDelay::Wait(AttackDurationMs() / (Progress()->FastMode ? 2 : 1));
    }
    if (track->Hit->Count() > 0)
    {
        for (Tarvik::Action<>* action : *track->Hit)
            action->Invoke();
        co_await BoardDelay::Wait(AttackDurationMs());
    }
    for (Tarvik::Action<>* action : *track->Finish)
        action->Invoke();
}

TARVIK_REGISTER(UnitAttackStep, kGameImage, "Game", "UnitAttackStep")
{
    r.Field("Board", &UnitAttackStep::Board);
    r.Field("Tracks", &UnitAttackStep::Tracks);
    r.Field("CritCountdown", &UnitAttackStep::CritCountdown);
    r.Field("GroupSize", &UnitAttackStep::GroupSize);
    r.Field("CritCount", &UnitAttackStep::CritCount);
    r.Field("Attacked", &UnitAttackStep::Attacked);
    r.Field("SpareTracks", &UnitAttackStep::SpareTracks);
    r.Method("Execute", &UnitAttackStep::Execute);
    r.Method("AttackDurationMs", &UnitAttackStep::AttackDurationMs);
    r.Method("RunAttacks", &UnitAttackStep::RunAttacks);
}
