#include "game/board/steps/DefeatedUnitSweepStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

using namespace Game;

Tarvik::Task* DefeatedUnitSweepStep::Execute()
{
    return Run();
}

int32_t DefeatedUnitSweepStep::Sweep(Tarvik::List<ElementView*>*& breaks)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    const bool decided = Tarvik::Ref<BattleProgress>(board->get_Runtime())->FastMode;
    // Most sweeps find no fallen part: the list of the units handled is made by the first.
    Tarvik::List<UnitElement*>* handled = nullptr;
    int32_t longest = 0;
    // Nothing in the sweep changes the stage: its size is read once.
    const int32_t height = board->get_StageHeight();
    const int32_t width = board->get_StageWidth();
    const Tarvik::Class* coloured = ColouredElement::StaticClass();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
        {
            BoardCell* cell = board->GetCell(row, column);
            if (cell == nullptr)
                continue;
            // Most cells hold a coloured piece, which is no unit: told by its class without the search of
            // its bases.
            ElementBase* element = cell->Element;
            auto* unit =
                element == nullptr || element->GetClass() == coloured ? nullptr : Tarvik::As<UnitElement>(element);
            if (unit != nullptr && unit->get_Health() < 1)
            {
                if (auto* view = board->GetElementView<PooledView>(unit->get_Uid()))
                    ViewRegistry::Register(view);
                auto* part = Tarvik::As<ElementKind6>(unit);
                auto* owner = part != nullptr ? Tarvik::As<UnitElement>(part->Owner) : nullptr;
                if (owner != nullptr && handled == nullptr)
                {
                    handled = Tarvik::New<Tarvik::List<UnitElement*>>();
                    breaks = Tarvik::New<Tarvik::List<ElementView*>>();
                }
                if (owner != nullptr && handled->IndexOf(owner) < 0)
                {
                    handled->Add(owner);
                    auto* effect = Tarvik::As<ElementView>(ViewRegistry::Spawn(
                        Tarvik::String::New(kBreakPrefix + owner->get_Pid()->ToUtf8()), &ElementView::Make));
                    if (effect != nullptr)
                    {
                        longest = std::max(longest, owner->get_BreakEffectMs());
                        effect->PlayAnimation(Tarvik::String::New(kBreakClip), false, 1.0f);
                        breaks->Add(effect);
                    }
                }
                cell->SetElement(nullptr);
            }
            if (decided || cell->get_Effects()->Count() == 0)
                continue;
            for (CellEffectBase* layer : *cell->get_Effects())
            {
                auto* cover = Tarvik::As<CellEffectKind5>(layer);
                if (cover == nullptr)
                    continue;
                if (cover->get_Health() < 1)
                {
                    cell->get_Effects()->Remove(cover);
                    BoardCell::MarkBoardChanged();
                    if (auto* layers = board->GetCellView<UnitView>(cell->get_Id()))
                        layers->RemovePart(cover->get_TypeId());
                }
                break;
            }
        }
    return longest;
}

Tarvik::Async<> DefeatedUnitSweepStep::Run()
{
    // The walk runs outside the routine: its state stays in registers, not in the routine's frame.
    Tarvik::List<ElementView*>* breaks = nullptr;
    const int32_t longest = Sweep(breaks);
    // A wait of 0 still passes the pause gate.
    co_await BoardDelay::Wait(longest);
    if (breaks != nullptr)
        for (ElementView* effect : *breaks)
            ViewRegistry::Register(effect);
}

void DefeatedUnitSweepStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
}

TARVIK_REGISTER(DefeatedUnitSweepStep, kGameImage, "Game", "DefeatedUnitSweepStep")
{
    r.Field("Board", &DefeatedUnitSweepStep::Board);
    r.Method("Execute", &DefeatedUnitSweepStep::Execute);
}
