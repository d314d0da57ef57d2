/*
 * Drives the shared parts of a skeleton-drawn view: damage on its bar, markers on its covered
 * cells and animations on track 0. Initialize must run before cells are added or marked, since the
 * list does not exist until then. PlayAnimation ties each new track entry to the virtual
 * completion hook, through which a subclass learns that an animation has run through.
 */
#include "game/views/pieces/SkeletalElementView.h"

#include "game/meta/AudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/pieces/BarView.h"
#include "game/views/pieces/MarkerViews.h"

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"

#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Registration.h"

namespace Game
{
using Zorva::Kits::Skeletons::SkeletonAnimation;
using Zorva::Kits::Skeletons::TrackEntry;

void SkeletalElementView::ShowDamage(int32_t amount, int32_t style, float ratio)
{
    // Taken once before Refresh, so the bar that was activated is also the one that gets the
    // value, even if an override of UpdateView changes the field.
    Tarvik::Ref<BarView> held(bar);
    Tarvik::Ref<ZorvaEngine::GameObject> barObject(held->get_gameObject());
    if (!barObject->get_activeSelf())
        barObject->SetActive(true);
    Refresh();
    held->SetValue(amount, style, ratio);
}

void SkeletalElementView::SpawnCellMarkers()
{
    for (const ZorvaEngine::Vector2Int& cell : *Tarvik::Ref<Tarvik::List<ZorvaEngine::Vector2Int>>(cells))
        PieceSpawn::Effect(PieceViewKeys::kMarkerEffect,
                           ZorvaEngine::Vector3(float(cell.get_x()), float(cell.get_y()), 0.0f));
    // One sound for the whole element, after the loop; an empty cell list still plays it.
    AudioManager::PlaySound(get_SoundKey(), 0, 1.0f);
}

void SkeletalElementView::Initialize()
{
    cells = Tarvik::New<Tarvik::List<ZorvaEngine::Vector2Int>>();
    // The qualified call runs the base set-up alone, so a subclass's Setup override is not entered
    // from here.
    PooledView::Setup(nullptr);
}

TrackEntry* SkeletalElementView::PlayAnimation(Tarvik::String* name, bool force, bool loop)
{
    Tarvik::Ref<SkeletonAnimation> component(skeleton);
    // Without either flag the component stays as it is: a frozen or disabled one receives the new
    // entry but is not woken.
    if (alwaysEnable || force)
    {
        component->freeze = false;
        component->set_enabled(true);
    }
    TrackEntry* entry = Tarvik::Ref<Zorva::Kits::Skeletons::AnimationState>(component->get_AnimationState())
                            ->SetAnimation(0, name, loop);
    // Attached to this entry and not to the animation state, so each play brings its own handler
    // and nothing has to be detached from the state later.
    entry->add_Complete(TrackEntry::CompleteHandler::Create(this, &SkeletalElementView::OnAnimationComplete));
    return entry;
}

ZorvaEngine::Vector2 SkeletalElementView::Position2D()
{
    const ZorvaEngine::Vector3 position = get_Position();
    return ZorvaEngine::Vector2(position.x, position.y);
}
} // namespace Game

TARVIK_REGISTER(Game::SkeletalElementView, Game::kGameImage, "Game", "SkeletalElementView")
{
    using Game::SkeletalElementView;
    r.Field("alwaysEnable", &SkeletalElementView::alwaysEnable);
    r.Field("busy", &SkeletalElementView::busy);
    r.Field("skeleton", &SkeletalElementView::skeleton);
    r.Field("bar", &SkeletalElementView::bar);
    r.Field("cells", &SkeletalElementView::cells);
    r.Field("shown", &SkeletalElementView::shown);
    r.Field("current", &SkeletalElementView::current);
    r.Method("ShowDamage", &SkeletalElementView::ShowDamage);
    r.Method("SpawnCellMarkers", &SkeletalElementView::SpawnCellMarkers);
    r.Method("Initialize", &SkeletalElementView::Initialize);
    r.Method("PlayAnimation", &SkeletalElementView::PlayAnimation);
    r.Method("OnAnimationComplete", &SkeletalElementView::OnAnimationComplete);
    r.Method("Position2D", &SkeletalElementView::Position2D);
}
