#pragma once
// Timed statuses on board elements. StatusApplyStep gathers the hits that status-bearing pieces (standard
// pieces carrying an OverlayKind3) land during a move's resolution and gives each hit element a
// damage-over-time status (OverlayKind6, `Value` the ticks left) lasting 3 ticks; a second application renews
// the one the element has. StatusTickStep counts the damage-over-time and countdown (OverlayKind5) statuses
// down on every board element once per actors' turn: damage over time deals 10 a tick, a status at 0 goes,
// and the views of elements it left without health go back to the pool one by one.

#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/steps/BoardStep.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class ElementBase;
class LevelData;
class UnitHitSignal;

class StatusApplyStep final : public BoardStep
{
    TARVIK_CLASS(StatusApplyStep, BoardStep)

public:
    static constexpr int32_t kTicks = 3;
    static constexpr int32_t kWaitMs = 200;
    static constexpr const char* kDamageOverTimeKey = "Statuses/DamageOverTime";

    StatusApplyStep() = default;
    explicit StatusApplyStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    Tarvik::Task* Execute() override;
    void OnElementHit(UnitHitSignal* signal);
    void Apply(ElementBase* target);

    LevelData* Context = nullptr;
    // The attackers in order of their first hit, and the targets each hit, side by side.
    Tarvik::List<ElementBase*>* Attackers = Tarvik::New<Tarvik::List<ElementBase*>>();
    Tarvik::List<Tarvik::List<ElementBase*>*>* Hits = Tarvik::New<Tarvik::List<Tarvik::List<ElementBase*>*>>();
    Tarvik::Action<UnitHitSignal*>* m_OnHit = nullptr;

private:
    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};

class StatusTickStep final : public BoardStep
{
    TARVIK_CLASS(StatusTickStep, BoardStep)

public:
    static constexpr int32_t kDamage = 10;
    static constexpr int32_t kReleaseMs = 500;
    static constexpr int32_t kWaitMs = 200;
    static constexpr const char* kCountdownKey = "Statuses/Countdown";

    StatusTickStep() = default;
    explicit StatusTickStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    // Each element joins the list of its first status.
    void Collect();
    void TickDamage(ElementBase* element);
    void TickCountdown(ElementBase* element);

    LevelData* Context = nullptr;
    Tarvik::List<ElementBase*>* SpentElements = Tarvik::New<Tarvik::List<ElementBase*>>();
    Tarvik::List<ElementBase*>* DamageHolders = Tarvik::New<Tarvik::List<ElementBase*>>();
    Tarvik::List<ElementBase*>* CountdownHolders = Tarvik::New<Tarvik::List<ElementBase*>>();

private:
    // Hands the spent elements' views back one wait apart, then waits as every tick does.
    Tarvik::Async<> ReleaseSpent();

    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};
} // namespace Game
