/*
 * Carries out two targeted abilities on the board's cells and barricades. The board strike
 * collects its targets first, hits the barricades, then sends each collected target to a handler
 * for its kind. The cell strike remembers one cell when it is activated, and its next charged run
 * clears that cell in a fixed order: overlays, barricades, then the element. Both reach the board
 * through the Grid that the base class holds, and both pair each removal from the model with
 * hiding or pooling the matching view. Hit effects run on their own timers and do not hold the
 * step back.
 */
#include "game/board/steps/StrikeAbilitySteps.h"

#include "game/board/config/Boosters.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/AbilityDamage.h"
#include "game/board/steps/BoardDelay.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/BoardElementBase.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

namespace
{
constexpr const char* kStrikeKey = "Effects/CellStrike";
constexpr int32_t kHitMs = 400;
// Longer than the 10 ms wait that ends a cell strike, so the effect is still on screen when the
// step finishes.
constexpr int32_t kStrikeMs = 300;

// The first match in list order wins, so a cell with two damageable effects loses them one at a
// time. Null means nothing to hit, and each caller checks for it.
DamageableEffect* StrikeableItem(BoardCell* cell)
{
    for (CellEffectBase* effect : *Tarvik::Ref<BoardCell>(cell)->get_Effects())
        if (auto* item = Tarvik::As<DamageableEffect>(effect))
            return item;
    return nullptr;
}

// Shows the effect and hands it back to the pool after the milliseconds of board time.
Tarvik::Async<> ShowFor(Tarvik::String* key, ZorvaEngine::Vector2 point, int32_t milliseconds)
{
    UnitView* view = AbilityDamage::ShowEffect(key, point);
    co_await BoardDelay::Wait(milliseconds);
    // Register is the hand-back to the pool; the strikes below use the same call to retire the
    // view of a broken barricade or a dead element.
    ViewRegistry::Register(view);
}

// Gives the cell's board position as a view point: a cell at (3, 5) becomes (3.0, 5.0). The cell
// strike uses it where there is no unit view to take the point from.
ZorvaEngine::Vector2 PointOf(BoardCell* cell)
{
    const ZorvaEngine::Vector2Int p = Tarvik::Ref<BoardCell>(cell)->Position;
    return ZorvaEngine::Vector2(static_cast<float>(p.m_X), static_cast<float>(p.m_Y));
}
} // namespace

// ShowHit joins this name to "Effects/", so the default hit is Effects/BoardStrikeHit. The default
// constructor leaves the name null, and ShowHit needs it set.
BoardStrikeStep::BoardStrikeStep(LevelData* grid)
    : TargetedAbilityStep(grid), HitEffectName(Tarvik::String::New("BoardStrikeHit"))
{
}

Tarvik::Task* BoardStrikeStep::ExecuteAsync()
{
    // The targets are listed before anything is hit, so a record can name a barricade that the
    // next line breaks. StrikeTarget checks for that. A barricade that survives and also has a
    // record is hit a second time.
    Tarvik::List<AttackTarget*>* targets = TargetFinder::FindTargets(Grid, ZorvaEngine::Vector2Int(0, 0), 0, false);
    StrikeBarricades(kDamage);
    for (AttackTarget* record : *targets)
        StrikeTarget(kDamage, record);
    return Tarvik::Task::get_CompletedTask();
}

// The effect is not awaited: its 400 ms run beside the strike, and ExecuteAsync can return a task
// that is already complete.
void BoardStrikeStep::ShowHit(float x, float y)
{
    ShowFor(Tarvik::String::New("Effects/" + HitEffectName->ToUtf8()), ZorvaEngine::Vector2(x, y), kHitMs);
}

void BoardStrikeStep::HitDamageable(int32_t amount, IDamageable* target, UnitView* view)
{
    // Damage comes first, so the ratio passed to the view is the health left after the hit. The
    // target is damaged even when there is no view.
    target->TakeDamage(amount, false);
    if (view != nullptr)
        view->ShowHit(amount, false, target->get_HealthRatio());
}

void BoardStrikeStep::StrikeBarricades(int32_t amount)
{
    Tarvik::List<Barricade*>* barricades = Grid->Barricades;
    // Runs from the end because RemoveAt shifts the later entries down; going forward, the
    // barricade after a broken one would be skipped.
    for (int32_t i = barricades->Count() - 1; i >= 0; --i)
    {
        Barricade* barricade = (*barricades)[i];
        IDamageable* part = barricade->AsDamageable();
        if (part == nullptr)
            continue;
        auto* view = Tarvik::Cast<UnitView>(Grid->GetBarricadeView(barricade->get_Id()));
        ShowHit(view->get_Point().x, view->get_Point().y);
        HitDamageable(amount, part, view);
        if (part->get_Health() <= 0)
        {
            ViewRegistry::Register(view);
            barricades->RemoveAt(i);
        }
    }
}

// Sends the record to the handler for its kind. Kinds without a case are ignored. Only the
// barricade case works on the record's subject; the other three start again from its cell.
void BoardStrikeStep::StrikeTarget(int32_t amount, AttackTarget* record)
{
    switch (Tarvik::Ref<AttackTarget>(record)->Kind)
    {
    case AttackTarget::kElement:
        StrikeElement(record->Cell, amount);
        return;
    case AttackTarget::kOverlay:
        StrikeOverlays(record->Cell, amount);
        return;
    case AttackTarget::kEffect:
        StrikeItem(record->Cell, amount);
        return;
    case AttackTarget::kBarricade:
    {
        auto* barricade = Tarvik::Cast<Barricade>(record->Subject);
        // A barricade the first pass broke is already gone with its view: it is not hit or pooled twice.
        if (!Grid->Barricades->Contains(barricade))
            return;
        auto* view = Tarvik::Cast<UnitView>(Grid->GetBarricadeView(barricade->get_Id()));
        ShowHit(view->get_Point().x, view->get_Point().y);
        IDamageable* part = record->get_Damageable();
        HitDamageable(amount, part, view);
        if (part->get_Health() > 0)
            return;
        ViewRegistry::Register(view);
        Grid->Barricades->Remove(barricade);
        BoardCell::MarkBoardChanged();
        return;
    }
    default:
        return;
    }
}

// An empty cell, an element that cannot be damaged and a shielded ElementKind13 all return before
// the effect is shown, so a strike without result shows nothing.
void BoardStrikeStep::StrikeElement(BoardCell* cell, int32_t amount)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    if (c->Element == nullptr)
        return;
    IDamageable* element = c->Element->AsDamageable();
    if (element == nullptr)
        return;
    if (auto* guarded = Tarvik::As<ElementKind13>(c->Element); guarded != nullptr && guarded->Shielded)
        return;
    // The view is looked up by the element's id while the cell still holds the element; after
    // SetElement(nullptr) the cell no longer leads to it.
    auto* view = Tarvik::Cast<UnitView>(
        Tarvik::Ref<Tarvik::Object>(Grid->GetElementView<Tarvik::Object>(c->Element->get_Uid())).operator->());
    ShowHit(view->get_Point().x, view->get_Point().y);
    HitDamageable(amount, element, view);
    if (element->get_Health() > 0)
        return;
    c->SetElement(nullptr);
    ViewRegistry::Register(view);
}

// Hits the overlays lying on the element, not the element itself. A damageable overlay takes the
// full amount, while another kind loses one level however large the amount is: with 30 damage, an
// overlay at level 2 stays at level 1, and one at level 1 is removed.
void BoardStrikeStep::StrikeOverlays(BoardCell* cell, int32_t amount)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    ElementBase* element = Tarvik::Ref<ElementBase>(c->Element).operator->();
    Tarvik::List<BoardElementBase*>* overlays = element->Overlays;
    if (overlays->Count() == 0)
        return;
    auto* view = Tarvik::Cast<UnitView>(
        Tarvik::Ref<Tarvik::Object>(Grid->GetElementView<Tarvik::Object>(element->get_Uid())).operator->());
    ShowHit(view->get_Point().x, view->get_Point().y);
    // RemoveOverlay shortens this same list, so the walk goes from the end.
    for (int32_t i = overlays->Count() - 1; i >= 0; --i)
    {
        BoardElementBase* overlay = (*overlays)[i];
        int32_t remaining = 0;
        if (auto* damageable = dynamic_cast<IDamageable*>(overlay))
        {
            damageable->TakeDamage(amount, false);
            view->ShowHit(amount, false, damageable->get_HealthRatio());
            remaining = damageable->get_Health();
        }
        else
        {
            overlay->Subtract(1);
            remaining = overlay->get_Level();
        }
        if (remaining < 1)
            RemoveOverlay(c, overlay);
    }
}

void BoardStrikeStep::StrikeItem(BoardCell* cell, int32_t amount)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    // An element with unit id 5 shields the item of its cell from this strike. KillElement treats
    // the pair differently and removes the item together with that element.
    if (c->Element != nullptr && c->Element->get_UnitId() == 5)
        return;
    DamageableEffect* item = StrikeableItem(c);
    if (item == nullptr)
        return;
    auto* view = Grid->GetCellView<UnitView>(c->get_Id());
    ShowHit(view->get_Point().x, view->get_Point().y);
    HitDamageable(amount, item, view);
    if (item->get_Health() > 0)
        return;
    view->HideChild(item->get_PrefabId());
    c->get_Effects()->Remove(item);
    BoardCell::MarkBoardChanged();
}

// Hides only the overlay's child view; the element and its own view stay. The overlay list is
// edited in place, so the board change is announced here by hand.
void BoardStrikeStep::RemoveOverlay(BoardCell* cell, BoardElementBase* overlay)
{
    ElementBase* element = Tarvik::Ref<ElementBase>(Tarvik::Ref<BoardCell>(cell)->Element).operator->();
    if (auto* view = Grid->GetElementView<UnitView>(element->get_Uid()))
        view->HideChild(overlay->get_PrefabName());
    element->Overlays->Remove(overlay);
    BoardCell::MarkBoardChanged();
}

// The cell and the armed flag are set before the base call, which returns early while charges are
// left. Activating again with charges in hand therefore moves the strike to the new cell without
// adding charges.
void CellStrikeStep::OnActivated(AbilityActivated* message)
{
    AbilityActivated* m = Tarvik::Ref<AbilityActivated>(message).operator->();
    if (m->Ability != nullptr && m->Ability->get_Kind() == get_AbilityId() && m->Cells != nullptr &&
        m->Cells->Count() > 0)
    {
        MarkedCell = (*m->Cells)[0];
        StrikeArmed = true;
    }
    TargetedAbilityStep::OnActivated(message);
}

Tarvik::Task* CellStrikeStep::UseChargeAsync()
{
    return UseCharge();
}

Tarvik::Async<> CellStrikeStep::UseCharge()
{
    // An unarmed strike, or one whose target has gone, spends nothing, so the charge is kept for a
    // later run.
    if (StrikeArmed && IsStillValid() && get_Charges() > 0)
    {
        set_Charges(get_Charges() - 1);
        if (get_Charges() == 0)
            StrikeArmed = false;
        co_await ExecuteAsync();
    }
}

// Items and barricades are asked first because they can stand on a cell without an element. The
// empty check must come before the last two tests, which read the element directly.
bool CellStrikeStep::IsStillValid()
{
    if (MarkedCell == nullptr)
        return false;
    if (StrikeableItem(MarkedCell) != nullptr ||
        Tarvik::Ref<Tarvik::List<Barricade*>>(BoardQuery::BarriersAt(MarkedCell, Grid))->Count() > 0)
        return true;
    if (MarkedCell->get_IsEmpty())
        return false;
    if (MarkedCell->Element->Overlays->Count() > 0)
        return true;
    return MarkedCell->Element->AsDamageable() != nullptr;
}

void CellStrikeStep::ShowStrike(float x, float y)
{
    ShowFor(Tarvik::String::New(kStrikeKey), ZorvaEngine::Vector2(x, y), kStrikeMs);
}

void CellStrikeStep::StripOverlays()
{
    ElementBase* element = Tarvik::Ref<ElementBase>(MarkedCell->Element).operator->();
    auto* view = Grid->GetElementView<UnitView>(element->get_Uid());
    for (int32_t i = element->Overlays->Count() - 1; i >= 0; --i)
    {
        BoardElementBase* overlay = (*element->Overlays)[i];
        // The view may be missing; the overlays leave the model all the same.
        if (view != nullptr)
            view->HideChild(overlay->get_PrefabName());
        element->Overlays->RemoveAt(i);
        BoardCell::MarkBoardChanged();
    }
}

// Breaks only barricades of the breakable type and leaves others standing. Destroy is called
// outright, with no damage amount.
void CellStrikeStep::BreakBarricadesAround()
{
    Tarvik::List<Barricade*>* around = BoardQuery::BarriersAt(MarkedCell, Grid);
    for (int32_t i = around->Count() - 1; i >= 0; --i)
    {
        auto* breakable = Tarvik::As<BreakableBarricade>((*around)[i]);
        if (breakable == nullptr)
            continue;
        breakable->Destroy();
        if (auto* view = Tarvik::As<UnitView>(Grid->GetBarricadeView(breakable->get_Id())))
            ViewRegistry::Register(view);
        Grid->Barricades->Remove(breakable);
        BoardCell::MarkBoardChanged();
    }
}

// Kills by dealing the element exactly the health it has left, so the amount does not depend on
// kDamage. An element that cannot be damaged stays. The local pointer keeps the element's id at
// hand for the view lookup after the cell has been emptied.
void CellStrikeStep::KillElement()
{
    ElementBase* element = Tarvik::Ref<ElementBase>(MarkedCell->Element).operator->();
    IDamageable* damageable = element->AsDamageable();
    if (damageable == nullptr)
        return;
    if (element->get_UnitId() == 5)
        RemoveStrikeableItem();
    damageable->TakeDamage(damageable->get_Health(), false);
    MarkedCell->SetElement(nullptr);
    if (auto* view = Grid->GetElementView<UnitView>(element->get_Uid()))
        ViewRegistry::Register(view);
}

// Takes the item away whatever health it has, without dealing damage. Does nothing when the cell
// has no such item.
void CellStrikeStep::RemoveStrikeableItem()
{
    DamageableEffect* item = StrikeableItem(MarkedCell);
    if (item == nullptr)
        return;
    Grid->GetCellView<UnitView>(MarkedCell->get_Id())->HideChild(item->get_PrefabId());
    MarkedCell->get_Effects()->Remove(item);
    BoardCell::MarkBoardChanged();
}

Tarvik::Task* CellStrikeStep::ExecuteAsync()
{
    return Strike();
}

Tarvik::Async<> CellStrikeStep::Strike()
{
    if (MarkedCell != nullptr)
    {
        if (MarkedCell->Element != nullptr)
        {
            auto* view = Grid->GetElementView<UnitView>(MarkedCell->Element->get_Uid());
            const ZorvaEngine::Vector2 at = view != nullptr ? view->get_Point() : PointOf(MarkedCell);
            ShowStrike(at.x, at.y);
            StripOverlays();
            BreakBarricadesAround();
            // KillElement reads the cell's element, so the cell is asked again after the overlays
            // and barricades have been dealt with.
            if (!MarkedCell->get_IsEmpty())
                KillElement();
        }
        else
        {
            const ZorvaEngine::Vector2 at = PointOf(MarkedCell);
            ShowStrike(at.x, at.y);
            RemoveStrikeableItem();
        }
        // The mark serves one strike. A later charge needs a new activation to name a cell,
        // because IsStillValid refuses a null one.
        MarkedCell = nullptr;
    }
    co_await BoardDelay::Wait(10);
}

void CellStrikeStep::BeginLevel(LevelData* board)
{
    TargetedAbilityStep::BeginLevel(board);
    // The base call resets the charges but knows nothing of these two fields. Left alone, they
    // would carry a cell of the previous board into this level.
    StrikeArmed = false;
    MarkedCell = nullptr;
}

TARVIK_REGISTER(BoardStrikeStep, kGameImage, "Game", "BoardStrikeStep")
{
    r.Field("HitEffectName", &BoardStrikeStep::HitEffectName);
}
TARVIK_REGISTER(CellStrikeStep, kGameImage, "Game", "CellStrikeStep")
{
    r.Field("StrikeArmed", &CellStrikeStep::StrikeArmed);
    r.Field("MarkedCell", &CellStrikeStep::MarkedCell);
}
