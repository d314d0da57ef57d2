/*
 * Answers the focus overlay's questions from the level's own view lookups. Each call looks the
 * view up anew, and a container is a small new object around that view which turns adding and
 * removing a key into showing and hiding one child.
 */
#include "game/views/units/LevelViewProvider.h"

#include "game/board/model/LevelData.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Registration.h"

namespace Game
{
// The key is ignored: adding two different keys shows the same single child, and removing either
// one hides it.
void UnitViewChildren::Add(Tarvik::String*)
{
    // A view that is gone shows nothing: the container outlives no level, but a view may leave earlier.
    if (view != nullptr)
        view->ShowChild(childPath, ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
}

void UnitViewChildren::Remove(Tarvik::String*)
{
    if (view != nullptr)
        view->HideChild(childPath);
}

// Only stores the two; a null level shows up as a null-reference error at the first lookup.
LevelViewProvider::LevelViewProvider(LevelData* level, Tarvik::String* markerPath)
    : level(level), markerPath(markerPath)
{
}

PooledView* LevelViewProvider::ViewOf(int32_t id)
{
    return Tarvik::Ref<LevelData>(level)->GetElementView<PooledView>(id);
}

ViewContainer* LevelViewProvider::CellContainer(int32_t cellId)
{
    // The container keeps the view found now. Two containers for one cell share no state of their
    // own but act on the same child.
    return Tarvik::New<UnitViewChildren>(Tarvik::Ref<LevelData>(level)->FindCellView<UnitView>(cellId), markerPath);
}

ViewContainer* LevelViewProvider::ElementContainer(int32_t elementId)
{
    return Tarvik::New<UnitViewChildren>(Tarvik::Ref<LevelData>(level)->GetElementView<UnitView>(elementId),
                                         markerPath);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(UnitViewChildren, kGameImage, "Game", "UnitViewChildren")
{
    r.Field("view", &UnitViewChildren::view);
    r.Field("childPath", &UnitViewChildren::childPath);
    r.Method("Add", &UnitViewChildren::Add);
    r.Method("Remove", &UnitViewChildren::Remove);
    r.Method("Find", &UnitViewChildren::Find);
}
TARVIK_REGISTER(LevelViewProvider, kGameImage, "Game", "LevelViewProvider")
{
    r.Field("level", &LevelViewProvider::level);
    r.Field("markerPath", &LevelViewProvider::markerPath);
    r.Method("ViewOf", &LevelViewProvider::ViewOf);
    r.Method("CellContainer", &LevelViewProvider::CellContainer);
    r.Method("ElementContainer", &LevelViewProvider::ElementContainer);
}
