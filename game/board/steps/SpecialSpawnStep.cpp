#include "game/board/steps/SpecialSpawnStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/Overlays.h"
#include "game/board/steps/BoardDelay.h"
#include "game/util/ElementFactory.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

Tarvik::Task* SpecialSpawnStep::Execute()
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    Tarvik::List<SpecialSpawn*>* spawns = Tarvik::Ref<BattleProgress>(board->get_Runtime())->SpecialSpawns;
    for (SpecialSpawn* spawn : *spawns)
    {
        BoardCell* cell = board->GetCellChecked(spawn->Position);
        if (cell != nullptr)
            CreateSpecial(cell, spawn);
    }
    spawns->Clear();
    return BoardDelay::WaitAgain(m_Delay, kPauseMs);
}

void SpecialSpawnStep::CreateSpecial(BoardCell* cell, SpecialSpawn* spawn)
{
    // The special is a kind-9 piece of the group's colour; the spawn's kind is its feature.
    ElementBase* element = ElementFactory::CreateOfKind(kSpecialElementKind, spawn->Value);
    if (element == nullptr)
        return;
    // A new piece, on no cell yet: putting it in marks its cell, overlay and all, for the board's readers.
    element->Overlays->Add(Tarvik::New<SpecialFeature>(spawn->Kind));
    cell->SetElement(element);
    Tarvik::Object* view = LevelBuilder::CreateElementView(Board, element, cell->Position);
    // The notes build numbers into text: only for a journal that keeps them.
    auto* piece = UnitView::Journalling() ? Tarvik::As<ElementView>(view) : nullptr;
    if (piece != nullptr)
    {
        piece->Note("text " + std::to_string(element->ColorId) + " " + std::to_string(element->Tier));
        piece->Note("special " + std::to_string(spawn->Kind));
    }
}

TARVIK_REGISTER(SpecialSpawnStep, kGameImage, "Game", "SpecialSpawnStep")
{
    r.Field("Board", &SpecialSpawnStep::Board);
    r.Method("Execute", &SpecialSpawnStep::Execute);
}
