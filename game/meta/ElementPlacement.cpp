/*
 * Ties board elements to their views. Whether an element replaces another or is shown for the
 * first time, its view is spawned under a path made of the element prefix and its Pid, given the
 * element as model, entered in the board under the element's Uid and set to the cell's grid
 * position. That Uid entry is how later calls find the view again, so it has to match the element
 * it was made for.
 */
#include "game/meta/ElementPlacement.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardFactory.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

ElementBase* ElementPlacement::ReplaceCellElement(int32_t kind, int32_t tier, BoardCell* cell, LevelData* board)
{
    BoardCell* target = Tarvik::Ref<BoardCell>(cell).operator->();
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    ElementBase* element = BoardFactory::CreateElementAtTier(kind, tier);
    // The old view can only be found through the old element's Uid, so this comes before
    // SetElement puts the new element in its place. An empty cell, or an old element without a
    // view, skips it.
    if (target->Element != nullptr)
        if (auto* old = level->GetElementView<ElementView>(target->Element->get_Uid()))
            old->Detach();
    target->SetElement(element);
    ElementView* view =
        SpawnView(std::string(LevelBuilder::kElementPrefix) + element->get_Pid()->ToUtf8(),
                  {static_cast<float>(target->Position.m_X), static_cast<float>(target->Position.m_Y), 0.0f});
    view->Model = element;
    level->SetElementView(element->get_Uid(), view);
    view->SetGridPosition(target->Position);
    return element;
}

void ElementPlacement::ReleaseElementView(ElementBase* element, LevelData* board)
{
    if (element == nullptr)
        return;
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    if (auto* view = level->GetElementView<UnitView>(element->get_Uid()))
    {
        ViewRegistry::Register(view);
        // The entry goes together with the view; left behind, the Uid would still lead to a view
        // the pool may hand out again.
        level->RemoveElementView(element->get_Uid());
    }
}

ElementView* ElementPlacement::ShowElement(ElementBase* element, BoardCell* cell, LevelData* board)
{
    BoardCell* target = Tarvik::Ref<BoardCell>(cell).operator->();
    const ZorvaEngine::Vector2 point = BoardQuery::DisplayPoint(target);
    ElementView* view =
        SpawnView(std::string(LevelBuilder::kElementPrefix) + element->get_Pid()->ToUtf8(), {point.x, point.y, 0.0f});
    view->Model = element;
    Tarvik::Ref<LevelData>(board)->SetElementView(element->get_Uid(), view);
    view->SetGridPosition(target->Position);
    return view;
}

ElementView* ElementPlacement::SpawnView(const std::string& path, ZorvaEngine::Vector3 at)
{
    auto* view = Tarvik::Cast<ElementView>(ViewRegistry::Spawn(Tarvik::String::New(path), &ElementView::Make));
    view->SetPosition(at);
    return view;
}

TARVIK_REGISTER(ElementPlacement, kGameImage, "Game", "ElementPlacement")
{
    r.Method("ReplaceCellElement", &ElementPlacement::ReplaceCellElement);
}
