/*
 * Applies and counts down timed statuses on board elements. Hits arrive by signal while a move
 * resolves and are only recorded; the apply step turns them into statuses when it executes, then
 * clears the record. The tick step walks the board, sorts the elements by their first status,
 * steps those statuses and deals damage, and returns the views of elements without health after a
 * pause for each. The two steps share no lists: they meet only in the overlays on the elements and
 * in the key of the damage status's view.
 */
#include "game/views/steps/StatusSteps.h"

#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/IDamageable.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StageCensus.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/meta/ElementPlacement.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

#include <algorithm>

using namespace Game;

// The handler is kept in m_OnHit because CleanUp must unsubscribe the same object that was
// subscribed. After a CleanUp, BeginLevel subscribes it again.
StatusApplyStep::StatusApplyStep(LevelData* context) : Context(context)
{
    m_OnHit = Tarvik::Action<UnitHitSignal*>::Create(this, &StatusApplyStep::OnElementHit);
    SignalBus->Subscribe<UnitHitSignal>(m_OnHit);
}

void StatusApplyStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Context = board;
    Attackers->Clear();
    Hits->Clear();
    SignalBus->Subscribe<UnitHitSignal>(m_OnHit);
}

void StatusApplyStep::CleanUp()
{
    SignalBus->Unsubscribe<UnitHitSignal>(m_OnHit);
    BoardStep::CleanUp();
}

// Records a hit and changes no element, so statuses don't appear in the middle of a move's
// resolution. Only attackers that carry an OverlayKind3 at the moment of the hit count.
void StatusApplyStep::OnElementHit(UnitHitSignal* signal)
{
    auto* attacker = Tarvik::As<ColouredElement>(Tarvik::Ref<UnitHitSignal>(signal)->Attacker);
    if (attacker == nullptr || BoardQuery::FindOverlay<OverlayKind3>(attacker) == nullptr)
        return;
    // Only elements that take damage can carry a status that deals it.
    auto* target = Tarvik::As<ElementBase>(signal->Target);
    if (target == nullptr || target->AsDamageable() == nullptr)
        return;
    // Attackers and Hits are paired by index, so an entry is added to both or to neither. If A
    // hits X, B hits Y and A hits X again, they hold {A, B} and {{X, X}, {Y}}. The repeat does no
    // harm, since Apply renews a status and doesn't stack it.
    int32_t index = Attackers->IndexOf(attacker);
    if (index < 0)
    {
        Attackers->Add(attacker);
        Hits->Add(Tarvik::New<Tarvik::List<ElementBase*>>());
        index = Attackers->Count() - 1;
    }
    (*Hits)[index]->Add(target);
}

void StatusApplyStep::Apply(ElementBase* target)
{
    if (auto* exempt = Tarvik::As<ElementKind13>(target); exempt != nullptr && exempt->Shielded)
        return;
    // Renewal never shortens: 1 tick left becomes 3, while a status with 5 left keeps 5.
    if (auto* existing = BoardQuery::FindOverlay<OverlayKind6>(target))
        existing->Value = std::max(existing->Value, kTicks);
    else
    {
        auto* status = Tarvik::New<OverlayKind6>();
        status->Value = kTicks;
        target->Overlays->Add(status);
        BoardCell::MarkBoardChanged();
    }
    if (auto* view = Context->GetElementView<ElementView>(target->get_Uid()))
        view->ShowChild(Tarvik::String::New(kDamageOverTimeKey), {0.0f, 0.0f, 0.0f});
}

Tarvik::Task* StatusApplyStep::Execute()
{
    for (Tarvik::List<ElementBase*>* targets : *Hits)
        for (ElementBase* target : *targets)
            Apply(target);
    // Both lists are emptied together to keep their indexes paired for the next move's hits.
    Attackers->Clear();
    Hits->Clear();
    // The wait is all that is left: the step's task is the wait's own, without a routine around it.
    return BoardDelay::WaitAgain(m_Delay, kWaitMs);
}

StatusTickStep::StatusTickStep(LevelData* context) : Context(context) {}

void StatusTickStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Context = board;
    SpentElements->Clear();
    DamageHolders->Clear();
    CountdownHolders->Clear();
}

// Appends to the holder lists without clearing them, so they must be empty on entry. Execute,
// ReleaseSpent and BeginLevel see to that.
void StatusTickStep::Collect()
{
    // Most stages hold no status: nothing to walk for.
    const StageCensus& census = StageCensus::Of(Context);
    if (!census.MayHoldOverlayKind(5) && !census.MayHoldOverlayKind(6))
        return;
    for (int32_t row = 0; row < Context->get_StageHeight(); ++row)
        for (int32_t column = 0; column < Context->get_StageWidth(); ++column)
        {
            BoardCell* cell = Context->GetCell(row, column);
            if (cell == nullptr || cell->get_IsEmpty())
                continue;
            for (BoardElementBase* overlay : *cell->Element->Overlays)
            {
                const int32_t kind = overlay->get_TypeId();
                if (kind != 5 && kind != 6)
                    continue;
                if (Tarvik::As<OverlayKind6>(overlay) != nullptr)
                    DamageHolders->Add(cell->Element);
                else if (Tarvik::As<OverlayKind5>(overlay) != nullptr)
                    CountdownHolders->Add(cell->Element);
                // One list per element: a status behind the first one stands still until that one
                // is gone. With an OverlayKind6 at 2 ticks ahead of an OverlayKind5 at 4, two
                // turns deal damage, and the countdown takes its first step on the third.
                break;
            }
        }
}

// Deals the damage before stepping the status, so the tick that ends it still hurts: a status of 3
// ticks deals 10 three times, 30 in all.
void StatusTickStep::TickDamage(ElementBase* element)
{
    OverlayKind6* status = nullptr;
    for (BoardElementBase* overlay : *element->Overlays)
        if (overlay->get_TypeId() == 6)
        {
            status = Tarvik::As<OverlayKind6>(overlay);
            break;
        }
    auto* view = Context->GetElementView<ElementView>(element->get_Uid());
    IDamageable* damageable = element->AsDamageable();
    // The view is tested after TakeDamage on purpose of order: an element without a view still
    // loses health and merely shows no hit.
    if (damageable != nullptr && damageable->TakeDamage(kDamage, true) && view != nullptr)
        view->ShowHit(kDamage, false, damageable->get_HealthRatio());
    if (status == nullptr)
        return;
    if (--status->Value <= 0)
    {
        element->Overlays->Remove(status);
        BoardCell::MarkBoardChanged();
        if (view != nullptr)
            view->HideChild(Tarvik::String::New(StatusApplyStep::kDamageOverTimeKey));
    }
    // The list serves only to release views, so an element that has none is not added. This comes
    // after the expiry check, so a status that ends on the last blow is still removed.
    if (damageable != nullptr && damageable->get_Health() <= 0 && view != nullptr)
        SpentElements->Add(element);
}

void StatusTickStep::TickCountdown(ElementBase* element)
{
    OverlayKind5* status = nullptr;
    for (BoardElementBase* overlay : *element->Overlays)
        if (overlay->get_TypeId() == 5)
        {
            status = Tarvik::As<OverlayKind5>(overlay);
            break;
        }
    // The count steps only when a status was found. At 1 it drops to 0 and the status goes this
    // turn; at 2 it stays.
    if (status == nullptr || --status->Countdown > 0)
        return;
    element->Overlays->Remove(status);
    BoardCell::MarkBoardChanged();
    if (auto* view = Context->GetElementView<ElementView>(element->get_Uid()))
        view->HideChild(Tarvik::String::New(kCountdownKey));
}

Tarvik::Task* StatusTickStep::Execute()
{
    Collect();
    for (ElementBase* element : *CountdownHolders)
        TickCountdown(element);
    for (ElementBase* element : *DamageHolders)
        TickDamage(element);
    // Reported only when an element held a damage status; a turn with nothing but countdowns
    // reports nothing. It goes out before the views of spent elements are released.
    if (DamageHolders->Count() > 0)
        if (Tarvik::Action<int32_t>* report = get_OnCompleted())
            report->Invoke(1);
    // Returns before the clearing below, because ReleaseSpent reads SpentElements across its waits
    // and empties all three lists itself.
    if (SpentElements->Count() > 0)
        return ReleaseSpent();
    DamageHolders->Clear();
    CountdownHolders->Clear();
    // Nothing to hand back: the step's task is the last wait's own, without a routine around it.
    return BoardDelay::WaitAgain(m_Delay, kWaitMs);
}

// Each release has its own wait before it, and the usual wait closes the tick: two spent elements
// take 500 + 500 + 200 = 1200 ms. Each wait on m_Delay is awaited before the next one starts it
// again.
Tarvik::Async<> StatusTickStep::ReleaseSpent()
{
    for (int32_t i = 0; i < SpentElements->Count(); ++i)
    {
        co_await BoardDelay::WaitAgain(m_Delay, kReleaseMs);
        ElementPlacement::ReleaseElementView((*SpentElements)[i], Context);
    }
    SpentElements->Clear();
    DamageHolders->Clear();
    CountdownHolders->Clear();
    co_await BoardDelay::WaitAgain(m_Delay, kWaitMs);
}

TARVIK_REGISTER(StatusApplyStep, kGameImage, "Game", "StatusApplyStep")
{
    r.Field("Context", &StatusApplyStep::Context);
    r.Field("Attackers", &StatusApplyStep::Attackers);
    r.Field("Hits", &StatusApplyStep::Hits);
    r.Field("m_OnHit", &StatusApplyStep::m_OnHit);
    r.Method("Execute", &StatusApplyStep::Execute);
    r.Method("CleanUp", &StatusApplyStep::CleanUp);
}
TARVIK_REGISTER(StatusTickStep, kGameImage, "Game", "StatusTickStep")
{
    r.Field("Context", &StatusTickStep::Context);
    r.Field("SpentElements", &StatusTickStep::SpentElements);
    r.Field("DamageHolders", &StatusTickStep::DamageHolders);
    r.Field("CountdownHolders", &StatusTickStep::CountdownHolders);
    r.Method("Execute", &StatusTickStep::Execute);
}
