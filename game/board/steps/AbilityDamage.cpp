/*
 * Applies one hit to a target and, when no health is left, removes the target from whatever holds
 * it, by its kind. Elements and barricades then run on to the end, where their view goes to
 * ViewRegistry; overlays and cell items only hide a child of a view that stays, fire a destroyed
 * signal and return early. The effect helpers draw their views from the same registry.
 */
#include "game/board/steps/AbilityDamage.h"

#include "game/board/config/GameSignals.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/TargetFinder.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/BoardElementBase.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

void AbilityDamage::ApplyTargetDamage(LevelData* grid, BoardCell* cell, AttackTarget* target, int32_t amount,
                                      bool ownCell)
{
    if (target == nullptr)
        return;
    LevelData* level = Tarvik::Ref<LevelData>(grid).operator->();
    IDamageable* subject = target->get_Damageable();
    // The view is looked up before the damage and the removal, while the target is still in place.
    Tarvik::Object* view = TargetFinder::Resolve(target, level);
    subject->TakeDamage(amount, false);
    // A target whose view is not a UnitView still takes the damage; it just shows no hit.
    if (auto* bar = Tarvik::As<UnitView>(view))
        bar->ShowHit(amount, false, subject->get_HealthRatio());
    if (subject->get_Health() > 0)
        return;

    switch (target->Kind)
    {
    case AttackTarget::kElement:
    {
        auto* boss = Tarvik::As<BossBase>(target->Subject);
        // A boss is cleared at its anchor unless ownCell asks for the target's own cell. With the
        // anchor at (2, 5) and the target's cell at (3, 5), ownCell false gives (2, 5) and true
        // gives (3, 5).
        const ZorvaEngine::Vector2Int at =
            boss != nullptr && !ownCell ? boss->Anchor : Tarvik::Ref<BoardCell>(target->Cell)->Position;
        BoardCell* holder = Tarvik::Ref<BoardCell>(level->GetCell(level->ToStageLocal(at))).operator->();
        // The boss's view is found through the uid of the element in the holder cell, so this must
        // come before SetElement(nullptr) empties that cell.
        if (boss != nullptr && holder->Element != nullptr)
            view = level->GetElementView<Tarvik::Object>(holder->Element->get_Uid());
        holder->SetElement(nullptr);
        break;
    }
    case AttackTarget::kOverlay:
    {
        // The overlay comes off the element of the cell passed in, not of target->Cell, so that
        // cell must hold an element here.
        ElementBase* element = Tarvik::Ref<ElementBase>(Tarvik::Ref<BoardCell>(cell)->Element).operator->();
        auto* overlay = Tarvik::Cast<BoardElementBase>(target->Subject);
        if (auto* elementView = level->GetElementView<UnitView>(element->get_Uid()))
            elementView->HideChild(overlay->get_PrefabName());
        element->Overlays->Remove(overlay);
        BoardCell::MarkBoardChanged();
        auto* destroyed = Tarvik::New<OverlayDestroyedSignal>();
        destroyed->Kind = overlay->get_TypeId();
        destroyed->Value = overlay->get_Uid(); // the overlay's serial
        overlay->get_Services()->Fire(destroyed);
        return; // the element keeps its view
    }
    case AttackTarget::kEffect:
    {
        // The item's own view goes; the cell's view stays with the cell.
        auto* item = Tarvik::Cast<CellEffectBase>(target->Subject);
        BoardCell* holder = Tarvik::Ref<BoardCell>(target->Cell).operator->();
        if (auto* cellView = Tarvik::As<UnitView>(view))
            cellView->HideChild(item->get_PrefabId());
        holder->get_Effects()->Remove(item);
        BoardCell::MarkBoardChanged();
        auto* destroyed = Tarvik::New<LayerDestroyedSignal>();
        destroyed->Kind = item->get_TypeId();
        destroyed->Value = item->Tier;
        item->get_Services()->Fire(destroyed);
        return;
    }
    case AttackTarget::kBarricade:
        level->Barricades->Remove(Tarvik::Cast<Barricade>(target->Subject));
        BoardCell::MarkBoardChanged();
        break;
    // Any other kind has taken its damage, but nothing is removed and no view is released.
    default:
        return;
    }
    if (auto* pooled = Tarvik::As<UnitView>(view))
        ViewRegistry::Register(pooled);
}

namespace
{
Tarvik::Object* MakeEffectView(Tarvik::String* key)
{
    return Tarvik::New<UnitView>(key);
}
} // namespace

UnitView* AbilityDamage::ShowEffect(const char* key, ZorvaEngine::Vector2 point)
{
    return ShowEffect(Tarvik::String::New(key), point);
}

UnitView* AbilityDamage::ShowEffect(Tarvik::String* key, ZorvaEngine::Vector2 point)
{
    // MakeEffectView is the factory handed to the registry with the key; the cast requires the
    // view under that key to be a UnitView.
    auto* view = Tarvik::Cast<UnitView>(ViewRegistry::Spawn(key, &MakeEffectView));
    view->PlaceAt(point.x, point.y);
    return view;
}

TARVIK_REGISTER(AbilityDamage, kGameImage, "Game", "AbilityDamage")
{
    r.Method("Amount", &AbilityDamage::Amount);
}
