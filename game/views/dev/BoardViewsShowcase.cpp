/*
 * Start sets the scene up in one pass and keeps no reference to the views it takes. The prefab
 * switch has to come before the spawns, because an element view made while it is off is headless
 * and draws nothing. Positions come from the constants in the class.
 */
#include "game/views/dev/BoardViewsShowcase.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/MultiplierElement.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"
#include "game/views/units/BoardUnitContract.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
ZorvaEngine::Vector3 ShowcasePoint(const float (&at)[2])
{
    // The zero z is only a filler for element views, whose SetPosition puts them at z = y.
    return ZorvaEngine::Vector3(at[0], at[1], 0.0f);
}
} // namespace

void BoardViewsShowcase::Start()
{
    // The element views come from their prefabs, as the game's boot has them.
    ElementView::FromPrefabs() = true;
    // Cast only to PooledView, as an element's prefab may carry a sprite view instead of a
    // UnitView; a failed cast skips the placement.
    if (auto* multiplier = Tarvik::As<PooledView>(LevelBuilder::SpawnElementView(Tarvik::New<MultiplierElement>())))
        multiplier->SetPosition(ShowcasePoint(kMultiplierAt));

    // The aim's marker on a cell, as a targeted ability shows it.
    auto* model = Tarvik::New<BoardCell>();
    const std::string cellPath = model->get_PrefabFolder()->ToUtf8() + "/" + model->PrefabId->ToUtf8();
    // The path is both the pool key and the resources path Make loads from.
    auto* cell = Tarvik::Cast<UnitView>(ViewRegistry::Spawn(Tarvik::String::New(cellPath), &ElementView::Make));
    cell->SetPosition(ShowcasePoint(kMarkedCellAt));
    const std::string markerPath =
        std::string(kMarkerFolder) + "/" + Tarvik::New<TargetMarker>()->get_PrefabId()->ToUtf8();
    cell->ShowChild(Tarvik::String::New(markerPath), ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f));

    // Covers four cells in one second, from (0, 2) to (4, 2).
    BoardUnitContract::ShootProjectile(UnitView::EffectPath(UnitView::kEffectsFolder, UnitView::kProjectileEffectName),
                                       ShowcasePoint(kFlightFrom), ZorvaEngine::Vector2(kFlightTo[0], kFlightTo[1]),
                                       kFlightSeconds);
}
} // namespace Game

TARVIK_REGISTER(Game::BoardViewsShowcase, Game::kGameImage, "Game", "BoardViewsShowcase")
{
    r.Method("Start", &Game::BoardViewsShowcase::Start);
}
