/*
 * Gathers the stage's free actors and chargers, then lets the actors act one after another, with
 * the chargers gaining a share of their maximum after each. Execute calls Collect before it hands
 * over to Run, because Run and Charge only read the two lists that Collect fills. The charge is
 * kept on the elements themselves, and nothing here resets it.
 */
#include "game/views/steps/UnitTurnStep.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/StageCensus.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Tarvik/Registration.h"

#include <algorithm>

using namespace Game;

namespace
{
constexpr int32_t kDisablingKind = 1;
constexpr int32_t kActorUnit = 18;
} // namespace

UnitTurnStep::UnitTurnStep(LevelData* context) : Context(context) {}

void UnitTurnStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Context = board;
    // The lists hold elements of the level played before, so they must not outlive it.
    Actors->Clear();
    Chargers->Clear();
}

void UnitTurnStep::Collect()
{
    Actors->Clear();
    Chargers->Clear();
    LevelData* level = Tarvik::Ref<LevelData>(Context).operator->();
    // Most stages hold neither actors nor chargers: nothing to walk for.
    const StageCensus& census = StageCensus::Of(level);
    // The walk is skipped only when the census rules out both kinds; if either may be present, the
    // whole stage is read.
    if (!census.MayHoldUnit(kActorUnit) && !census.MayHold<ElementKind15>())
        return;
    const int32_t height = level->get_StageHeight();
    const int32_t width = level->get_StageWidth();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
        {
            BoardCell* cell = level->GetCell(row, column);
            if (cell == nullptr || cell->get_IsEmpty())
                continue;
            ElementBase* element = cell->Element;
            // The overlays are read only for the kinds that ask them: most cells hold neither kind.
            const bool actor = element->get_UnitId() == kActorUnit;
            auto* charger = Tarvik::As<ElementKind15>(element);
            if (!actor && (charger == nullptr || charger->Threshold <= 0))
                continue;
            const bool disabled = BoardQuery::HasOverlayOfKind(element, kDisablingKind);
            if (actor && !disabled)
            {
                Actors->Add(element);
                continue;
            }
            // A disabled actor falls through to here and joins neither list. Its charger may be
            // null, which is why the test from above is repeated.
            if (charger != nullptr && charger->Threshold > 0 && !disabled)
                Chargers->Add(charger);
        }
}

float UnitTurnStep::FillRatio(ElementKind15* charger)
{
    // The casts keep the fraction that integer division would drop. The threshold must not be
    // zero; Collect lists only chargers with one above zero.
    return static_cast<float>(charger->HitCount) / static_cast<float>(charger->Threshold);
}

void UnitTurnStep::Charge()
{
    for (ElementKind15* charger : *Chargers)
    {
        // Whole-number arithmetic, rounded down: a threshold of 20 gains 3 per actor, one of 50
        // gains 7. With three actors the first goes from 0 to 9, and the count stops at the
        // threshold.
        const int32_t step = charger->Threshold * kChargePercent / 100;
        charger->HitCount = std::min(charger->HitCount + step, charger->Threshold);
        // The view is given the ratio plus 0.15, capped at full, so 3 of 20 is shown as 0.30 while
        // HitCount stays 3.
        const float shown = std::min(FillRatio(charger) + 0.15f, 1.0f);
        if (auto* view = Context->GetElementView<ElementView>(charger->get_Uid()))
            view->SetFill(shown);
    }
}

Tarvik::Task* UnitTurnStep::Execute()
{
    if (!Enabled)
        return BoardStep::Execute();
    Collect();
    // Without actors the chargers are not charged and nothing waits: done at once, without a routine.
    if (Actors->Count() == 0)
        return BoardStep::Execute();
    return Run();
}

Tarvik::Async<> UnitTurnStep::Run()
{
    for (ElementBase* actor : *Actors)
    {
        if (auto* view = Context->GetElementView<ElementView>(actor->get_Uid()))
            view->PlayAction();
        Charge();
    }
    // One wait for the whole group, after the last actor: three actors hold the board no longer
    // than one.
    if (Actors->Count() > 0)
        co_await BoardDelay::WaitAgain(m_Delay, kWaitMs);
}

TARVIK_REGISTER(UnitTurnStep, kGameImage, "Game", "UnitTurnStep")
{
    r.Field("Context", &UnitTurnStep::Context);
    r.Field("Actors", &UnitTurnStep::Actors);
    r.Field("Chargers", &UnitTurnStep::Chargers);
    r.Method("Execute", &UnitTurnStep::Execute);
}
