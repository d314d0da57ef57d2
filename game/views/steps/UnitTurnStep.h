#pragma once
// The last step of the board actors' turn: every actor (kind 18) that no disabling status holds plays its
// action, and after each action every charger fills its meter by 15 % of its maximum. The chargers are the
// kind-15 elements with a `Threshold` (the maximum; `HitCount` is the charge). A disabling status is an
// overlay of type 1. When an actor acted the board holds for a second.

#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardStep.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class LevelData;

class UnitTurnStep final : public BoardStep
{
    TARVIK_CLASS(UnitTurnStep, BoardStep)

public:
    static constexpr int32_t kWaitMs = 1000;
    static constexpr int32_t kChargePercent = 15;

    UnitTurnStep() = default;
    explicit UnitTurnStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    void Collect();
    void Charge();
    static float FillRatio(ElementKind15* charger);

    LevelData* Context = nullptr;
    Tarvik::List<ElementBase*>* Actors = Tarvik::New<Tarvik::List<ElementBase*>>();
    Tarvik::List<ElementKind15*>* Chargers = Tarvik::New<Tarvik::List<ElementKind15*>>();

private:
    Tarvik::Async<> Run();

    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};
} // namespace Game
