/*
 * Settles a level in one coroutine that ends by reporting a number through get_OnCompleted: 1 when
 * the goal is open and a cell can still fall, 9 after payment and announcement. On the way to 9
 * the end bonus, if due, turns remaining moves into score and collector amount, the amount becomes
 * coins, the profile receives them and the signals go out. These steps share the session, the
 * collector and the move count, so their order decides the sums. The wait before 9 ends through
 * the lock, acquired by the coroutine and released by the handler of LevelFinishedSignal.
 */
#include "game/meta/LevelEndStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/UnitElement.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/MetaSignals.h"
#include "game/util/GameImage.h"
#include "game/util/GameLog.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <string>

using namespace Game;

LevelEndStep::LevelEndStep(LevelData* board, PlayerProfile* profile, Tarvik::List<EndBonusRow*>* bonusTable)
    : Board(board), Profile(profile), BonusTable(bonusTable)
{
    // The delegate is kept in a field because CleanUp has to hand the same object to Unsubscribe.
    m_Finished = Tarvik::Action<>::Create(this, &LevelEndStep::OnLevelFinished);
    SignalBus->Subscribe<LevelFinishedSignal>(m_Finished);
}

void LevelEndStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    // The binding is asked for first, so an unregistered profile leaves null here and becomes an
    // error only when Run resolves it.
    Profile = container->HasBinding(Tarvik::TypeOf<PlayerProfile>()) ? container->Resolve<PlayerProfile>() : nullptr;
    BonusTable = nullptr;
    // A new counter for each level, so no holds or releases of the level before carry over.
    Lock = Tarvik::New<LockCounter>();
    SignalBus->Subscribe<LevelFinishedSignal>(m_Finished);
}

void LevelEndStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<LevelFinishedSignal>(m_Finished);
}

void LevelEndStep::OnLevelFinished()
{
    // Balances the Acquire in Run, which lets the coroutine go past its wait.
    Lock->Release();
}

Tarvik::Task* LevelEndStep::Execute()
{
    return Run();
}

Tarvik::Async<> LevelEndStep::Run()
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    BattleProgress* session = Tarvik::Ref<BattleProgress>(board->get_Runtime()).operator->();
    // A board without a collector settles with this new object, so the code below needs no null
    // check.
    auto* collector = Tarvik::New<ElementKind15>();
    // Read once, so the check for falls and the end bonus act on the same answer.
    const bool goalReached = board->AreLevelMissionsComplete();
    const int32_t rows = board->get_StageHeight();
    const int32_t columns = board->get_StageWidth();

    if (!goalReached)
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < columns; ++column)
            {
                BoardCell* cell = board->GetCell(row, column);
                if (cell == nullptr || BoardQuery::IsBlocked(cell) || cell->Reserved || cell->get_IsEmpty())
                    continue;
                if (board->CanFall(cell))
                {
                    // One movable cell is enough. This exit comes before the lock, the profile and
                    // the signals are touched.
                    Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(1);
                    co_return;
                }
            }

    // The last collector in walking order counts.
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            BoardCell* cell = board->GetCell(row, column);
            if (cell != nullptr && !cell->get_IsEmpty() && cell->Element->get_UnitId() == 15)
                collector = Tarvik::Cast<ElementKind15>(cell->Element);
        }

    // Without one given, the project's profile (an unregistered one is the container's error).
    if (Profile == nullptr)
        Profile = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<PlayerProfile>();
    PlayerProfile* profile = Tarvik::Ref<PlayerProfile>(Profile).operator->();

    float coins = 0.0f;
    CollectionGoal* goal = Tarvik::Ref<CollectionGoal>(session->Goal).operator->();
    // Guards the division below. With a target of 0 the end bonus is skipped too, and the
    // collector pays no coins.
    if (goal->Target != 0)
    {
        // Must run before the share is computed, because it raises the collector's amount.
        if (goalReached)
            EndBonus(collector);
        LogGameLine([&] { return "Collected amount " + std::to_string(collector->Amount); });
        // With target 20 and reward 100, an amount of 10 gives share 0.5 and 50 coins. An amount
        // of 30 gives 100 plus 0.25 of the reward, 125 coins; from 40 on it stays at 150.
        float share = static_cast<float>(collector->Amount) / static_cast<float>(goal->Target);
        // Up to the target the award follows the amount; past it the full reward plus half per further
        // target, at most 1.5 rewards.
        if (share > 1.0f)
        {
            coins = static_cast<float>(goal->Reward);
            share = std::min(share - 1.0f, 1.0f) * 0.5f;
        }
        coins += share * static_cast<float>(goal->Reward);
        LogGameLine([&] { return "Collector coins " + std::to_string(coins) + " at share " + std::to_string(share); });
        ClientState::get_Instance()->get_Counters()->set_bonus(static_cast<int32_t>(coins));
    }
    // The fraction is dropped, as for the bonus counter above: 17.5 coins pay 17.
    const int32_t paid = static_cast<int32_t>(coins);
    // The tallies and the coins in one save.
    profile->AddLevelRewards(session->ColorTally, paid);

    const int32_t reward = session->Economy != nullptr ? session->Economy->CoinReward : 0;
    // Taken before the signals fire, so a listener that reports the finish at once finds the lock
    // already held.
    Lock->Acquire();
    // The amount and the coins are not built when nobody hears them; the result always is.
    SignalBus->Fire<CollectedAmountSignal>([collector](CollectedAmountSignal* collected)
                                           { collected->Amount = collector->Amount; });
    auto* result = Tarvik::New<LevelResultSignal>();
    result->LevelId = session->LevelId;
    result->HighestLevelId = profile->get_LastLevelUnlocked();
    result->Score = session->Score;
    result->Stars = session->Stars;
    result->Coins = reward + paid;
    result->Won = true;
    result->Tallies = session->ColorTally;
    // Read after AddLevelRewards, so the result shows the profile as that call left it.
    result->Totals = profile->get_Totals();
    result->Missions = board->get_MissionHandlers();
    SignalBus->Fire(result);
    SignalBus->Fire<LevelCoinsSignal>([paid, reward](LevelCoinsSignal* levelCoins)
                                      { levelCoins->Amount = paid + reward; });

    co_await Lock->get_Notifier();
    Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(9);
}

Tarvik::List<EndBonusRow*>* LevelEndStep::RowsOf(ChanceTable* table)
{
    Tarvik::Array<int32_t>* baseChance = table != nullptr ? table->BaseChance : nullptr;
    Tarvik::Array<int32_t>* bonus = table != nullptr ? table->Bonus : nullptr;
    Tarvik::Array<float>* factor = table != nullptr ? table->Factor : nullptr;
    const auto length = [](auto* column) { return column != nullptr ? column->Length() : 0; };
    // The shortest column sets the count: lengths 5, 5 and 4 give 4 rows. A null table counts as
    // three missing columns and gives 0.
    const int32_t count = std::min({length(baseChance), length(bonus), length(factor)});
    if (count != length(baseChance) || count != length(bonus) || count != length(factor) || count == 0)
        LogGameLine([&] {
            return "End-bonus table columns differ in length or are missing; " + std::to_string(count) + " rows used";
        });
    auto* rows = Tarvik::New<Tarvik::List<EndBonusRow*>>();
    for (int32_t k = 0; k < count; ++k)
        rows->Add(Tarvik::New<EndBonusRow>((*baseChance)[k], (*bonus)[k], (*factor)[k]));
    // The list may be empty but is never null, so EndBonus keeps it and does not read the economy
    // again in this level.
    return rows;
}

void LevelEndStep::UpdateStars()
{
    BattleProgress* session = Board->get_Runtime();
    StarThresholds* stars = Tarvik::Ref<StarThresholds>(Board->Stars).operator->();
    const int32_t score = session->Score;
    // Tested from the highest threshold down, each one inclusive: with 1000, 2000 and 3000, a
    // score of 2000 gives 2 stars.
    session->Stars = score >= stars->Three ? 3 : score >= stars->Two ? 2 : score >= stars->One ? 1 : 0;
}

void LevelEndStep::EndBonus(ElementKind15* collector)
{
    BattleProgress* session = Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime()).operator->();
    TurnLimit* moves = Tarvik::Ref<TurnLimit>(Board->Turns).operator->();
    if (BonusTable == nullptr)
        BonusTable = RowsOf(Tarvik::Ref<GlobalEconomy>(ContentCache::LoadSharedKind5())->Chances);
    auto* table = Tarvik::Ref<Tarvik::List<EndBonusRow*>>(BonusTable).operator->();
    LogGameLine([&] { return "End bonus from score " + std::to_string(session->Score); });

    // Drawn in fast mode as well, so each call takes two numbers from the random sequence in
    // either mode.
    const int32_t roll1 = ZorvaEngine::Random::Range(1, 101);
    if (!session->FastMode)
    {
        ClientState::get_Instance()->get_Counters()->set_turnLimit(moves->Turns);
        // The cap limits what the counter adds to a chance. A counter of 25 becomes 18; with base
        // 10 and 2.5 per factor the chance is 55, so a roll of 55 hits and 56 does not.
        session->ChanceCounter = std::min(session->ChanceCounter, kBonusFactorCap);
        for (EndBonusRow* row : *table)
        {
            EndBonusRow* r = Tarvik::Ref<EndBonusRow>(row).operator->();
            if (static_cast<float>(r->BaseChance) + r->ChancePerFactor * static_cast<float>(session->ChanceCounter) >=
                static_cast<float>(roll1))
            {
                session->Score += r->Bonus;
                // Matters for the second roll only when no moves are left, where it makes the
                // factor 0; otherwise the block below overwrites it.
                session->ChanceCounter = moves->Turns;
                session->Score += kPointsPerMove * moves->Turns;
                // The first row whose chance reaches the roll wins, so the table's order decides
                // which bonus is paid.
                break;
            }
        }
    }
    if (moves->Turns >= 1)
    {
        // With 5 moves and an amount of 8, the score rises by 65, the counter becomes 13 and the
        // amount 21.
        session->Score += kPointsPerMove * moves->Turns;
        session->ChanceCounter = collector->Amount + moves->Turns;
        // Twice the old amount plus the moves: the factor already holds the amount.
        collector->Amount += session->ChanceCounter;
        // Cleared last, after the sums above have used it, so a further call finds no moves to
        // pay.
        moves->Turns = 0;
    }

    const int32_t roll2 = ZorvaEngine::Random::Range(1, 101);
    for (EndBonusRow* row : *table)
    {
        EndBonusRow* r = Tarvik::Ref<EndBonusRow>(row).operator->();
        // Capped again because the block above may have raised the counter past 18.
        session->ChanceCounter = std::min(session->ChanceCounter, kBonusFactorCap);
        if (static_cast<float>(r->BaseChance) + r->ChancePerFactor * static_cast<float>(session->ChanceCounter) >=
            static_cast<float>(roll2))
        {
            collector->Amount += r->Bonus;
            session->Score += kPointsPerMove * r->Bonus;
            // Follows the score line because the stars are worked out from the stored score.
            UpdateStars();
            break;
        }
    }
    LogGameLine([&] { return "End bonus to score " + std::to_string(session->Score); });
}

TARVIK_REGISTER(LevelEndStep, kGameImage, "Game", "LevelEndStep")
{
    r.Field("Board", &LevelEndStep::Board);
    r.Field("Profile", &LevelEndStep::Profile);
    r.Field("BonusTable", &LevelEndStep::BonusTable);
    r.Field("Lock", &LevelEndStep::Lock);
    // Registered without the member's prefix, so a lookup by name has to ask for "finished".
    r.Field("finished", &LevelEndStep::m_Finished);
    r.Method("Execute", &LevelEndStep::Execute);
    r.Method("EndBonus", &LevelEndStep::EndBonus);
    r.Method("RowsOf", &LevelEndStep::RowsOf);
}
