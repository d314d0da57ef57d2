/*
 * Turns board signals into the level's score and stars, and the move's match groups into a tally
 * per colour. Both results live in the level's BattleProgress, so the steps hold little beyond the
 * board pointer, the subscriptions and one announcement flag. The signal handlers each reduce
 * their signal to a number of points and pass it to AddScore, which updates score, stars and
 * counter before it announces them. The tally is not driven by signals: Execute reads the groups
 * that are in the progress when it runs.
 */
#include "game/board/steps/ScoreKeeperStep.h"

#include "game/boot/backend/ClientState.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelProgress.h"
#include "game/board/model/LevelRecords.h"
#include "game/meta/MetaSignals.h"
#include "game/util/GameImage.h"
#include "game/util/GameLog.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

#include <string>

using namespace Game;

namespace
{
constexpr int32_t kAbilityPoints = 30;
} // namespace

ScoreKeeperStep::ScoreKeeperStep(LevelData* grid) : Grid(grid)
{
    // The action objects are made once and kept in fields, so that CleanUp unsubscribes the very
    // objects that Start subscribed.
    m_GroupResolved = Tarvik::Action<AttackGroupSignal*>::Create(this, &ScoreKeeperStep::OnGroupResolved);
    m_ElementDestroyed = Tarvik::Action<FlagSetSignal*>::Create(this, &ScoreKeeperStep::OnElementDestroyed);
    m_AbilityActivated = Tarvik::Action<AbilityActivated*>::Create(this, &ScoreKeeperStep::OnAbilityActivated);
    Start();
}

void ScoreKeeperStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Grid = board;
    // Cleared before Start, because Start already runs AddScore, which reads this flag.
    TopStarsAnnounced = false;
    Start();
}

void ScoreKeeperStep::Start()
{
    ProgressOf(Grid)->Score = 0;
    // Adding nothing still recomputes the stars, sets the counter and fires ScoreChanged, so
    // listeners see the reset to 0.
    AddScore(0);
    SignalBus->Subscribe<AttackGroupSignal>(m_GroupResolved);
    SignalBus->Subscribe<FlagSetSignal>(m_ElementDestroyed);
    SignalBus->Subscribe<AbilityActivated>(m_AbilityActivated);
}

void ScoreKeeperStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<AttackGroupSignal>(m_GroupResolved);
    SignalBus->Unsubscribe<FlagSetSignal>(m_ElementDestroyed);
    SignalBus->Unsubscribe<AbilityActivated>(m_AbilityActivated);
}

void ScoreKeeperStep::AddScore(int32_t delta)
{
    BattleProgress* progress = ProgressOf(Grid);
    progress->Score += delta;
    const int32_t score = progress->Score;
    StarThresholds* stars = Tarvik::Ref<StarThresholds>(Tarvik::Ref<LevelData>(Grid)->Stars).operator->();
    // Tested from the highest threshold down, and reaching a threshold exactly counts: with
    // thresholds 100, 200 and 300, a score of 200 gives 2 stars and 299 still gives 2.
    progress->Stars = score >= stars->Three ? 3 : score >= stars->Two ? 2 : score >= stars->One ? 1 : 0;
    ClientState::get_Instance()->get_Counters()->set_score(score);

    auto* changed = Tarvik::New<ScoreChanged>();
    changed->Score = score;
    SignalBus->Fire(changed);
    if (score >= stars->Three && !TopStarsAnnounced)
    {
        // Set before the signal is fired, so a listener that adds score in response can't cause a
        // second announcement. Later points leave it set until the next BeginLevel.
        TopStarsAnnounced = true;
        auto* reached = Tarvik::New<StarsReached>();
        reached->Stars = 3;
        SignalBus->Fire(reached);
    }
}

void ScoreKeeperStep::OnGroupResolved(AttackGroupSignal* signal)
{
    AddScore(Tarvik::Ref<AttackGroupSignal>(signal)->Count);
}

void ScoreKeeperStep::OnElementDestroyed(FlagSetSignal* signal)
{
    AddScore(Tarvik::Ref<FlagSetSignal>(signal)->Flags);
}

void ScoreKeeperStep::OnAbilityActivated(AbilityActivated* signal)
{
    // The id -1 earns no points; it is the one ColorSweepStep reports as its own.
    if (Tarvik::Ref<AbilityActivated>(signal)->AbilityId != -1)
        AddScore(kAbilityPoints);
}

ColorTallyStep::ColorTallyStep(LevelData* grid) : Grid(grid)
{
    Tarvik::Ref<Tarvik::Dictionary<int32_t, int32_t>>(ProgressOf(Grid)->ColorTally)->Clear();
}

void ColorTallyStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Grid = board;
    Tarvik::Ref<Tarvik::Dictionary<int32_t, int32_t>>(ProgressOf(Grid)->ColorTally)->Clear();
}

int32_t ColorTallyStep::Weighted(int32_t colour, int32_t count)
{
    const float multiplier = Tarvik::Ref<LevelModifiers>(ProgressOf(Grid)->Modifiers)->Get(1, colour);
    if (multiplier != 1.0f)
        LogGameLine([multiplier] { return "Colour multiplier " + std::to_string(multiplier); });
    // The cast drops the fraction for each group on its own: at a multiplier of 1.5, two groups of
    // 3 give 4 + 4 = 8, while one group of 6 gives 9.
    return static_cast<int32_t>(multiplier * static_cast<float>(count));
}

Tarvik::Task* ColorTallyStep::Execute()
{
    BattleProgress* progress = ProgressOf(Grid);
    if (progress->FastMode)
        return Tarvik::Task::get_CompletedTask();
    auto* tally = Tarvik::Ref<Tarvik::Dictionary<int32_t, int32_t>>(progress->ColorTally).operator->();
    for (MatchGroup* group : *Tarvik::Ref<Tarvik::List<MatchGroup*>>(progress->AttackGroups))
    {
        MatchGroup* g = Tarvik::Ref<MatchGroup>(group).operator->();
        const int32_t weighted = Weighted(g->Colour, g->get_Count());
        int32_t before = 0;
        // Groups of one colour add up: with 4 stored, a weighted 7 writes 11. A colour without an
        // entry starts at its first weighted count.
        tally->Set(g->Colour, tally->TryGetValue(g->Colour, before) ? weighted + before : weighted);
    }
    return Tarvik::Task::get_CompletedTask();
}

TARVIK_REGISTER(ScoreKeeperStep, kGameImage, "Game", "ScoreKeeperStep")
{
    r.Field("Grid", &ScoreKeeperStep::Grid);
    r.Field("TopStarsAnnounced", &ScoreKeeperStep::TopStarsAnnounced);
    r.Field("groupResolved", &ScoreKeeperStep::m_GroupResolved);
    r.Field("elementDestroyed", &ScoreKeeperStep::m_ElementDestroyed);
    r.Field("abilityActivated", &ScoreKeeperStep::m_AbilityActivated);
    r.Method("AddScore", &ScoreKeeperStep::AddScore);
}

TARVIK_REGISTER(ColorTallyStep, kGameImage, "Game", "ColorTallyStep")
{
    r.Field("Grid", &ColorTallyStep::Grid);
    r.Method("Execute", &ColorTallyStep::Execute);
    r.Method("Weighted", &ColorTallyStep::Weighted);
}
