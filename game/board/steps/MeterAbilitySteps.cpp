/*
 * Carries out abilities that change a meter or add statuses without moving pieces. The meter boost
 * plays its effect in timed stages and raises the meter only at the end, then signals the new
 * value; its selection preview rests on the same checks that allow or refuse it. The status sweep
 * runs through in one go, picking pieces by colour side and attaching a status overlay to each
 * piece that has none.
 */
#include "game/board/steps/MeterAbilitySteps.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/Overlays.h"
#include "game/board/steps/AbilityDamage.h"
#include "game/board/steps/AbilitySignals.h"
#include "game/board/steps/BoardDelay.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

namespace
{
constexpr const char* kBoostKey = "Effects/MeterBoost";
constexpr int32_t kBoostWaitMs = 500;
// Equals kBoostWaitMs in seconds, so the wait after the tweens start lasts as long as they do;
// change both together.
constexpr float kBoostTweenSeconds = 0.5f;
} // namespace

CbSettings* MeterBoostAbilityStep::Meter()
{
    return Tarvik::Ref<CbSettings>(Grid->CbData).operator->();
}

Tarvik::Object* MeterBoostAbilityStep::MeterFullReason()
{
    return Tarvik::New<AbilityReason>(Tarvik::String::New("ability_meter_full"));
}

Tarvik::Object* MeterBoostAbilityStep::TooEarlyReason()
{
    return Tarvik::New<AbilityReason>(Tarvik::String::New("ability_too_early"));
}

bool MeterBoostAbilityStep::CanApplyAt(ZorvaEngine::Vector2Int /*position*/)
{
    return Meter()->get_Value() < static_cast<float>(Meter()->Max) && Progress()->TurnCounter > 5;
}

Tarvik::Object* MeterBoostAbilityStep::BlockReason(ZorvaEngine::Vector2Int /*position*/)
{
    // Tested first, so a full meter early in a level gives the meter-full reason rather than the
    // too-early one.
    if (Meter()->get_Value() >= static_cast<float>(Meter()->Max))
        return MeterFullReason();
    if (Progress()->MoveCounter < 6)
        return TooEarlyReason();
    return nullptr;
}

void MeterBoostAbilityStep::OnSelected()
{
    if (IsBlocked())
        return;
    auto* preview = Tarvik::New<AbilityPreview>();
    preview->Show = false;
    // Both checks ignore the position, so (0, 0) serves as a filler.
    preview->CanApply = CanApplyAt(ZorvaEngine::Vector2Int(0, 0));
    preview->Detail = BlockReason(ZorvaEngine::Vector2Int(0, 0));
    preview->FreeUse = Progress()->AbilitiesRestricted;
    SignalBus->Fire(preview);
}

Tarvik::Task* MeterBoostAbilityStep::ExecuteAsync()
{
    return Boost();
}

Tarvik::Async<> MeterBoostAbilityStep::Boost()
{
    const ZorvaEngine::Vector2 at = BoardQuery::DisplayPoint(Grid->GetStageCenterCell());
    UnitView* effect = AbilityDamage::ShowEffect(kBoostKey, at);
    co_await BoardDelay::Wait(kBoostWaitMs);
    // The effect sinks six cells while it shrinks away.
    Zorva::Kits::TweenKit::To(Tarvik::Func<float>::FromLambda([effect] { return effect->Point.y; }),
                              Tarvik::Action<float>::FromLambda([effect](float y) { effect->Point.y = y; }),
                              at.y - 6.0f, kBoostTweenSeconds);
    // Runs alongside the sinking tween, as neither is awaited; the wait below covers both.
    Zorva::Kits::TweenKit::To(Tarvik::Func<float>::FromLambda([effect] { return effect->Scale; }),
                              Tarvik::Action<float>::FromLambda([effect](float s) { effect->Scale = s; }), 0.0f,
                              kBoostTweenSeconds);
    co_await BoardDelay::Wait(kBoostWaitMs);
    CbSettings* meter = Meter();
    const int32_t maximum = meter->Max;
    // With a maximum of 100 the boost adds 50.75, so a meter at 40 is set to 90.75. At 80 the sum
    // is 130.75, above the maximum, and is passed on as it is.
    meter->set_Value(static_cast<float>(maximum) * kBoostShare + meter->get_Value());
    auto* changed = Tarvik::New<ChargeSignal>();
    changed->Max = maximum;
    // Read back from the meter rather than reused from the sum, so listeners get the value that
    // the meter reports.
    changed->Value = meter->get_Value();
    SignalBus->Fire(changed);
}

bool StatusSweepAbilityStep::HasStatus(ElementBase* element)
{
    for (BoardElementBase* overlay : *Tarvik::Ref<ElementBase>(element)->Overlays)
        if (overlay->get_TypeId() == 1)
            return true;
    return false;
}

// Leaves a piece with a single status: one already there has its turns set back to 3, otherwise a
// new overlay is added and shown on the piece's view.
void StatusSweepAbilityStep::ApplyStatus(BoardCell* cell)
{
    ElementBase* element = Tarvik::Ref<ElementBase>(Tarvik::Ref<BoardCell>(cell)->Element).operator->();
    for (BoardElementBase* overlay : *element->Overlays)
        if (auto* status = Tarvik::As<StatusOverlay>(overlay))
        {
            status->TurnsLeft = kStatusTurns;
            return;
        }
    auto* status = Tarvik::New<StatusOverlay>();
    status->TurnsLeft = kStatusTurns;
    element->Overlays->Add(status);
    // The overlay went straight into the list, so the board change has to be reported separately.
    BoardCell::MarkBoardChanged();
    auto* view = Tarvik::Cast<UnitView>(
        Tarvik::Ref<Tarvik::Object>(Grid->GetElementView<Tarvik::Object>(element->get_Uid())).operator->());
    // The view is put at the cell's position before the status is shown as its child.
    view->PlaceAt(static_cast<float>(cell->Position.m_X), static_cast<float>(cell->Position.m_Y));
    // The child's path is the view's key, a slash and the overlay's prefab name.
    const std::string path = view->get_Key()->ToUtf8() + "/" + status->get_PrefabName()->ToUtf8();
    ZorvaEngine::Debug::Log(Tarvik::String::New(("Status view " + path).c_str()));
    view->ShowChild(Tarvik::String::New(path.c_str()), ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
}

Tarvik::Task* StatusSweepAbilityStep::ExecuteAsync()
{
    for (int32_t r = 0; r < Grid->get_StageHeight(); ++r)
        for (int32_t c = 0; c < Grid->get_StageWidth(); ++c)
        {
            BoardCell* cell = Grid->GetCell(r, c);
            // An absent cell, an empty one and one with another kind of element all end up as null
            // here and are skipped.
            auto* piece = cell != nullptr ? Tarvik::As<ColouredElement>(cell->Element) : nullptr;
            if (piece == nullptr)
                continue;
            // Colour 4 gives true and colour 2 gives false, so a step with SideFlag set treats the
            // first and leaves the second. Any id outside 3 to 5 falls on the false side.
            const bool side = piece->ColorId >= 3 && piece->ColorId <= 5;
            // Pieces that already have a status are passed over, so a sweep does not extend their
            // remaining turns.
            if (side == SideFlag && !HasStatus(piece))
                ApplyStatus(cell);
        }
    // Nothing is awaited, so every status is in place by the time the caller gets the task.
    return Tarvik::Task::get_CompletedTask();
}

TARVIK_REGISTER(MeterBoostAbilityStep, kGameImage, "Game", "MeterBoostAbilityStep") {}
TARVIK_REGISTER(StatusSweepAbilityStep, kGameImage, "Game", "StatusSweepAbilityStep")
{
    // Registered on the base class, which both sweeps share; they differ in the flag's value and
    // in their ability id.
    r.Field("SideFlag", &StatusSweepAbilityStep::SideFlag);
}
TARVIK_REGISTER(StatusSweepStep, kGameImage, "Game", "StatusSweepStep") {}
TARVIK_REGISTER(PlainAbilityStep, kGameImage, "Game", "PlainAbilityStep") {}
