/*
 * Drives a skeletal unit that covers several board cells. Awake records the resting sorting and
 * hides the prefab's bar, and ShowHit brings that bar back with values. SetCells fills the cell
 * list and the centre that GetAnchorPoint answers; ExplodeCells later walks the same list.
 * SetFocused goes through SetSorting, which moves the skeleton and the bar's canvas together, and
 * falls back on what Awake recorded, so Awake has to run before focus is taken away.
 */
#include "game/views/units/MultiCellUnitView.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/pieces/BarView.h"
#include "game/views/units/BoardUnitContract.h"

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/Registration.h"

namespace Game
{
using Zorva::Kits::Skeletons::AnimationState;
using Zorva::Kits::Skeletons::SkeletonAnimation;
using Zorva::Kits::Skeletons::TrackEntry;

MultiCellUnitView::MultiCellUnitView() : cells(Tarvik::New<Tarvik::List<ZorvaEngine::Vector2Int>>()) {}

void MultiCellUnitView::Awake()
{
    UnitView::Awake();
    ZorvaEngine::GameObject* bar = Tarvik::Ref<BarView>(healthBarView)->get_gameObject();
    bar->SetActive(false);
    healthCanvas = bar->GetComponent<ZorvaEngine::Canvas>();
    // The engine's own truth test decides whether a canvas was found; a result that fails it is
    // stored as plain null.
    if (!ZorvaEngine::Object::op_Implicit(healthCanvas))
        healthCanvas = nullptr;
    Tarvik::Ref<ZorvaEngine::Renderer> renderer(get_SkeletonRenderer());
    // Read once, before any focus change; a later reading could record the focus layer as the
    // resting one.
    defaultSortingOrder = renderer->get_sortingOrder();
    defaultSortingLayer = renderer->get_sortingLayerName();
}

void MultiCellUnitView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    Tarvik::Ref<BarView> bar(healthBarView);
    // Awake left the bar hidden, so the first hit has to activate it.
    if (!bar->get_gameObject()->get_activeInHierarchy())
        bar->get_gameObject()->SetActive(true);
    StartIdleRoutine();
    bar->SetValue(amount, secondValue, healthFraction);
}

void MultiCellUnitView::PlayDeath(Tarvik::String* name, bool markDead)
{
    busy = true;
    // busy is set for every death animation, dead only when the caller asks for it, as Die does.
    if (markDead)
        dead = true;
    Tarvik::Ref<SkeletonAnimation> component(get_Skeleton());
    // A frozen or disabled skeleton would not advance, so both are undone before the animation
    // starts.
    component->freeze = false;
    component->set_enabled(true);
    TrackEntry* entry = Tarvik::Ref<AnimationState>(component->get_AnimationState())->SetAnimation(0, name, false);
    // The handler hangs on this one track entry, so each new death animation has to add it again.
    Tarvik::Ref<TrackEntry>(entry)->add_Complete(
        Tarvik::Action<TrackEntry*>::Create(this, &MultiCellUnitView::OnDeathComplete));
}

void MultiCellUnitView::Die()
{
    PlayDeath(Tarvik::String::New(kDeathAnimation), true);
}

void MultiCellUnitView::ExplodeCells()
{
    // SetCells does not put the own cell into the list; adding it here lets one loop cover the
    // whole unit.
    cells->Add(cell);
    Tarvik::String* path = EffectPath(kEffectsFolder, kBlastEffectName);
    // Cell coordinates serve directly as effect positions: cell (3, 4) gets its blast at (3, 4,
    // 0).
    for (const ZorvaEngine::Vector2Int& at : *cells)
        BoardUnitContract::SpawnEffect(
            path, ZorvaEngine::Vector3(static_cast<float>(at.m_X), static_cast<float>(at.m_Y), 0.0f));
    GameAudioManager::PlaySound(get_BlastSoundName(), 0, 1.0f);
}

void MultiCellUnitView::SetCells(Tarvik::List<ZorvaEngine::Vector2Int>* list)
{
    Tarvik::List<ZorvaEngine::Vector2Int>* given =
        Tarvik::Ref<Tarvik::List<ZorvaEngine::Vector2Int>>(list).operator->();
    cells->AddRange(given);
    // Only the own cell and the list of this call go into the centre; cells appended by an earlier
    // call stay in the list but do not count here.
    centre = BoardUnitContract::CentreOf(cell, given);
}

void MultiCellUnitView::Restore()
{
    get_gameObject()->SetActive(true);
    StopIdleRoutines();
    // healthBar is the attached bar, not the prefab's healthBarView, which is left alone here.
    // Clearing the pointer keeps a second Restore from detaching again.
    if (healthBar != nullptr)
    {
        BoardUnitContract::DetachHealthBar(attachments);
        healthBar = nullptr;
    }
}

void MultiCellUnitView::Hide()
{
    get_gameObject()->SetActive(false);
}

void MultiCellUnitView::SetFocused(bool on)
{
    Tarvik::Ref<ZorvaEngine::Material>(Tarvik::Ref<ZorvaEngine::Renderer>(get_SkeletonRenderer())->get_sharedMaterial())
        ->SetFloat(Tarvik::String::New(kFocusProperty), on ? 0.0f : 1.0f);
    // The effects folder's name doubles as the name of the focus sorting layer, so changing that
    // constant moves focused units as well.
    if (on)
        SetSorting(Tarvik::String::New(kEffectsFolder), kFocusOrder);
    else
        SetSorting(defaultSortingLayer, defaultSortingOrder);
}

void MultiCellUnitView::SetSorting(Tarvik::String* layerName, int32_t order)
{
    UnitView::SetSorting(layerName, order);
    // The canvas has its own sorting, so without this step the bar would stay on the old layer
    // when the unit is lifted.
    if (ZorvaEngine::Object::op_Implicit(healthCanvas))
    {
        healthCanvas->set_sortingLayerName(layerName);
        healthCanvas->set_sortingOrder(order);
    }
}
} // namespace Game

TARVIK_REGISTER(Game::MultiCellUnitView, Game::kGameImage, "Game", "MultiCellUnitView")
{
    using Game::MultiCellUnitView;
    using ZorvaEngine::SerializeField;
    // Awake uses this bar without creating one, so it must be assigned beforehand.
    r.Field("healthBarView", &MultiCellUnitView::healthBarView).Attribute<SerializeField>();
    r.Field("cells", &MultiCellUnitView::cells);
    r.Field("dead", &MultiCellUnitView::dead);
    r.Field("centre", &MultiCellUnitView::centre);
    r.Field("healthCanvas", &MultiCellUnitView::healthCanvas);
    r.Field("defaultSortingLayer", &MultiCellUnitView::defaultSortingLayer);
    r.Field("defaultSortingOrder", &MultiCellUnitView::defaultSortingOrder);
    r.Method("Awake", &MultiCellUnitView::Awake);
    r.Method("ShowHit", &MultiCellUnitView::ShowHit);
    r.Method("Die", &MultiCellUnitView::Die);
    r.Method("ExplodeCells", &MultiCellUnitView::ExplodeCells);
    r.Method("SetCells", &MultiCellUnitView::SetCells);
    r.Method("Restore", &MultiCellUnitView::Restore);
    r.Method("Hide", &MultiCellUnitView::Hide);
    r.Method("SetFocused", &MultiCellUnitView::SetFocused);
    r.Method("SetSorting", &MultiCellUnitView::SetSorting);
    r.Method("OnDeathComplete", &MultiCellUnitView::OnDeathComplete);
}
