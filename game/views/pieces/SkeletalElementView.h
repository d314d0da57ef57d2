#pragma once
// The base of board views drawn by a skeleton: it owns the skeleton component, the bar it shows damage on,
// the cells the element covers and the animation it returns to. Playing an animation puts it on track 0
// with the view's completion handler attached; a forced play (or a view that always enables) thaws and
// enables a skeleton component that was frozen or switched off while the view stood idle.

#include "game/views/pieces/PooledView.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"

namespace Zorva::Kits::Skeletons
{
class SkeletonAnimation;
class TrackEntry;
} // namespace Zorva::Kits::Skeletons

namespace Game
{
class BarView;

class SkeletalElementView : public AttachedView
{
    TARVIK_CLASS(SkeletalElementView, AttachedView)

public:
    SkeletalElementView() = default;

    // Activates the bar's object when it is inactive, refreshes the view, then sets the bar's value.
    virtual void ShowDamage(int32_t amount, int32_t style, float ratio);
    // One cell marker at each cell of the cell list, then the view's sound (played over the one playing).
    void SpawnCellMarkers();
    // A fresh, empty cell list, then the pooled view's set-up.
    void Initialize();
    // The animation on track 0 with the completion handler attached; the new entry.
    Zorva::Kits::Skeletons::TrackEntry* PlayAnimation(Tarvik::String* name, bool force, bool loop);
    // Runs each time an animation played through PlayAnimation completes (every loop of a looping one).
    virtual void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry*) {}
    // Board position without its z.
    ZorvaEngine::Vector2 Position2D();

    bool alwaysEnable = false;
    bool busy = false;
    Zorva::Kits::Skeletons::SkeletonAnimation* skeleton = nullptr;
    BarView* bar = nullptr;
    Tarvik::List<ZorvaEngine::Vector2Int>* cells = nullptr;
    bool shown = false;
    Tarvik::String* current = nullptr;
};
} // namespace Game
