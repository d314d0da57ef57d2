#pragma once
// What the board's unit heads (the skeletal unit, its sprite twin, the swiped unit, the movable item) do the
// same way behind the one unit contract: the health bar attached on demand above the unit, shown with a
// hit's values and hidden at full health, given back on clearing; pooled effects placed at a point; and
// projectiles flown to a target; and the centre of a unit that covers several cells. The board holds an
// element's view as whichever head draws it; the calls it makes on every head go through here. Main thread
// only.

#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Game
{
class BarView;
class ChildViewCache;
class PooledView;

class BoardUnitContract final : public Tarvik::Object
{
    TARVIK_CLASS(BoardUnitContract, Tarvik::Object)

public:
    // The unit's health-bar attachment, made or reused: set up in the normal or the other style, under the
    // owner's transform at (0, 0.5, 0).
    static BarView* AttachHealthBar(PooledView* owner, ChildViewCache* attachments, bool normalStyle);
    // The bar shown with a hit's values.
    static void ShowOnBar(BarView* bar, int32_t amount, int32_t second, float fraction);
    // An existing bar only: hidden at full health (approximately 1), shown below it, with the fraction.
    static void SetBarFraction(BarView* bar, float fraction);
    // The health bar back to the view registry.
    static void DetachHealthBar(ChildViewCache* attachments);
    // The pooled effect at the path, active, placed through its own position setter.
    static PooledView* SpawnEffect(Tarvik::String* path, ZorvaEngine::Vector3 point);
    // The pooled flying effect at the path, from the point to the target (z 0) over the seconds.
    static void ShootProjectile(Tarvik::String* path, ZorvaEngine::Vector3 from, ZorvaEngine::Vector2 target,
                                float duration);
    // The mean of the own cell and the further cells.
    static ZorvaEngine::Vector2 CentreOf(ZorvaEngine::Vector2Int own, Tarvik::List<ZorvaEngine::Vector2Int>* cells);

    // The board's calls on an element's view, whichever head it is; a view of no head is left alone.
    // Stands on its cell at once: a skeletal or headless view at the grid point, a sprite unit at (x, y, y).
    static void PlaceOnCell(Tarvik::Object* view, ZorvaEngine::Vector2Int cell);
    // Where the view stands as a grid point; the fallback for a view of no head.
    static ZorvaEngine::Vector2 PointOf(Tarvik::Object* view, ZorvaEngine::Vector2 fallback);
    static void ShowHit(Tarvik::Object* view, int32_t amount, int32_t second, float fraction);
    // The count a counter shows after a hit; other views have none.
    static void ShowCount(Tarvik::Object* view, int32_t count);
    // A view drawn over several cells learns its own cell and the further ones; false for any other view.
    static bool GiveCells(Tarvik::Object* view, ZorvaEngine::Vector2Int own,
                          Tarvik::List<ZorvaEngine::Vector2Int>* further);
};
} // namespace Game
