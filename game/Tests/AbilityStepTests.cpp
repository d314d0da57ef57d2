// The player's abilities and the power meter on small boards: selection, aiming and charges of the ability
// base, what each ability marks and hits, the meter's charge and its colour sweep, and the cross played
// through a running board from the player's state.

#include "game/Tests/BoardTestFixture.h"
#include "game/board/config/BattleRecords.h"
#include "game/board/config/Boosters.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StreakCounter.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/AbilityActivationRelayStep.h"
#include "game/board/steps/AbilityDamage.h"
#include "game/board/steps/AbilitySignals.h"
#include "game/board/steps/AreaAbilitySteps.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/ChainAbilityStep.h"
#include "game/board/steps/MeterAbilitySteps.h"
#include "game/board/steps/PowerMeterSteps.h"
#include "game/board/steps/StrikeAbilitySteps.h"
#include "game/board/ui/BoardSignals.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"

#include "Tools/board-play/BoardDriver.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;

// A cross that notes every position it is asked about.
class ProbedCross final : public CrossAbilityStep
{
    TARVIK_CLASS(ProbedCross, CrossAbilityStep)

public:
    explicit ProbedCross(LevelData* grid) : CrossAbilityStep(grid) {}
    // Notes the position before handing the question to the base class, so rejected positions are
    // recorded too, while the answer, and with it the marking, stays that of the plain cross.
    bool IsValidTarget(Vector2Int position) override
    {
        Probed->Add(position);
        return CrossAbilityStep::IsValidTarget(position);
    }
    // A collected list: the collector runs no destructor of a script object's members.
    Tarvik::List<Vector2Int>* Probed = Tarvik::New<Tarvik::List<Vector2Int>>();
};
} // namespace

TARVIK_REGISTER(ProbedCross, kitstest::kTestImage, "GameTests", "ProbedCross") {}

namespace
{
// Turns what the steps do into text that tests can compare: the signals subscribed in SetUp become
// lines in m_Heard, and calls on views are read back from the static journal of UnitView. The
// helpers below place elements and fire the signals that a player's input would cause.
class AbilityStepTest : public gametest::ClockedBoardTest
{
protected:
    void SetUp() override
    {
        ClockedBoardTest::SetUp();
        BoardDelay::Reset();
        // The journal is static and outlives a test, so it is emptied here and again in TearDown;
        // otherwise the counts of one test would include the views of another.
        UnitView::Journal().clear();
        // The two digits are Show and then CanApply, followed by the reason's key if there is one.
        // "Preview 00 ability_blocked" is hidden and not applicable; "Preview 01" is hidden but
        // applicable.
        Hear<AbilityPreview>(
            [](AbilityPreview* p)
            { return "Preview " + std::to_string(p->Show) + std::to_string(p->CanApply) + Reason(p->Detail); });
        Hear<AbilityUsed>([](AbilityUsed*) { return std::string("Used"); });
        Hear<ChargeSignal>([](ChargeSignal* s) { return "Meter " + std::to_string(s->Max) + " " + Num(s->Value); });
        Hear<MeterPulse>([](MeterPulse* s) { return "Pulse " + Num(s->Strength); });
        Hear<OverlayDestroyedSignal>([](OverlayDestroyedSignal* s)
                                     { return "OverlayDestroyed " + std::to_string(s->Kind); });
    }
    void TearDown() override
    {
        UnitView::Journal().clear();
        ClockedBoardTest::TearDown();
    }
    template <class S, class F> void Hear(F describe)
    {
        // The text is made while the signal is being fired, so a later change to the signal object
        // or to the model cannot alter what was heard.
        Bus()->Subscribe<S>(Tarvik::Action<S*>::FromLambda([this, describe](S* s) { m_Heard.push_back(describe(s)); }));
    }
    static std::string Num(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }
    static std::string Reason(Tarvik::Object* detail)
    {
        auto* reason = Tarvik::As<AbilityReason>(detail);
        return reason != nullptr ? " " + reason->Key->ToUtf8() : "";
    }
    // A stage of plain pieces (colour by (row * 7 + column) % 6 + 1) with a view for every cell and piece.
    static LevelData* Board(int32_t rows, int32_t columns)
    {
        // Sizes and positions are in x, y order (columns first), while GetCell and Put take row,
        // column. Mixing them up goes unnoticed on square boards.
        LevelData* level = Level(rows, columns, {0, 0}, {columns, rows});
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                Put(level, r, c, Piece((r * 7 + c) % 6 + 1));
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                level->SetCellView(level->GetCell(r, c)->get_Id(), Tarvik::New<UnitView>("cell"));
        level->BuildMissions(); // the targets of colours 3 to 5 ask the level's missions
        return level;
    }
    static ColouredElement* Piece(int32_t colour)
    {
        auto* piece = Tarvik::New<ColouredElement>();
        piece->ColorId = colour;
        return piece;
    }
    static ElementKind2* Enemy(int32_t health)
    {
        auto* enemy = Tarvik::New<ElementKind2>();
        enemy->m_MaxHealth = enemy->m_Health = health;
        return enemy;
    }
    // The element into the cell (row, column), with a view named after it at the cell.
    static ElementBase* Put(LevelData* level, int32_t row, int32_t column, ElementBase* element,
                            const char* name = "piece")
    {
        // A null element empties the cell. Element views are keyed by the element's Uid, so only a
        // real element gets one.
        level->GetCell(row, column)->SetElement(element);
        if (element != nullptr)
        {
            auto* view = Tarvik::New<ElementView>(name);
            // The view's point is (x, y), that is (column, row), the same order as a cell's
            // Position.
            view->Point = ZorvaEngine::Vector2(static_cast<float>(column), static_cast<float>(row));
            level->SetElementView(element->get_Uid(), view);
        }
        return element;
    }
    static Booster* Record(int32_t kind, int32_t count, int32_t power)
    {
        // A negative kind stands for BoosterNone, which the factory is not asked for. The count
        // becomes the step's charges on activation, and power is the factor that damage is
        // multiplied by.
        Booster* record = kind < 0 ? Tarvik::New<BoosterNone>(1) : BoosterFactory::Create(kind, 1);
        record->set_Count(count);
        record->m_value = power;
        return record;
    }
    // State 2 selects the ability of the record and state 1 takes the selection back.
    static void Select(Booster* record, int32_t state = 2)
    {
        auto* selection = Tarvik::New<AbilitySelection>();
        selection->State = state;
        selection->Ability = record;
        Bus()->Fire(selection);
    }
    // Phase 2 arms the aim and aims at the position, phase 1 disarms it, and phase 3 has an effect
    // only while the aim is armed.
    static void Point(Vector2Int position, int32_t phase)
    {
        auto* pointer = Tarvik::New<BoardPointer>();
        pointer->Position = position;
        pointer->Phase = phase;
        Bus()->Fire(pointer);
    }
    static void Activate(Booster* record, LevelData* level)
    {
        auto* activated = Tarvik::New<AbilityActivated>();
        activated->Ability = record;
        activated->AbilityId = record->get_Kind();
        // Hands over the runtime's own list, not a copy, just as the relay step does; a step that
        // needs the marks after the preview is cleared has to keep them itself.
        activated->Cells = level->get_Runtime()->MarkedCells;
        Bus()->Fire(activated);
    }
    // Copies the positions, in marking order, so that a result taken earlier can be compared with
    // the marks after a further signal.
    static std::vector<Vector2Int> Marked(LevelData* level)
    {
        std::vector<Vector2Int> cells;
        for (BoardCell* cell : *level->get_Runtime()->MarkedCells)
            cells.push_back(cell->Position);
        return cells;
    }
    static std::vector<std::string> Views(const std::string& part)
    {
        std::vector<std::string> found;
        // Matches by substring and keeps duplicates, so the size of the result is the number of
        // journal lines that contain the part.
        for (const std::string& line : UnitView::Journal())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }
};

// --- the ability base --------------------------------------------------------------------------------

TEST_F(AbilityStepTest, SelectionFollowsOnlyItsOwnAbilityAndTheLockAndRestrictionFlags)
{
    LevelData* level = Board(5, 5);
    auto* cross = Tarvik::New<CrossAbilityStep>(level);
    // Kind 1 belongs to another ability; the cross answers to kind 0.
    Select(Record(1, 1, 5));
    EXPECT_FALSE(cross->Selected) << "another ability's selection";
    EXPECT_TRUE(TakeHeard().empty());

    level->get_Runtime()->AbilitiesLocked = true;
    Select(Record(0, 1, 5));
    EXPECT_FALSE(cross->Selected) << "a locked board takes no selection";

    level->get_Runtime()->AbilitiesLocked = false;
    // Unlike the lock, the restriction still lets the ability be selected; it only refuses to
    // apply it and names the reason in the preview. The exact list expected below also shows that
    // the locked attempt sent no preview.
    level->get_Runtime()->AbilitiesRestricted = true;
    Select(Record(0, 1, 5));
    EXPECT_TRUE(cross->Selected);
    EXPECT_EQ((std::vector<std::string>{"Preview 00 ability_blocked"}), TakeHeard());
    EXPECT_TRUE(Marked(level).empty());

    Booster* free = Record(0, 1, 5);
    // The same kind of record, now marked as in use, gets past the restriction that is still set.
    free->set_InUse(true);
    Select(free);
    EXPECT_EQ((std::vector<std::string>{"Preview 11"}), TakeHeard()) << "free use passes the restriction";
    // Five cells in the row and five in the column, less the shared centre: 5 + 5 - 1 = 9.
    EXPECT_EQ(9u, Marked(level).size()) << "the focus cell's row and column";

    Select(free, 1);
    EXPECT_FALSE(cross->Selected);
    EXPECT_TRUE(Marked(level).empty());
    // Compares the number of markers attached with the number taken off over the whole test, so
    // one marker left on a cell makes the counts differ.
    EXPECT_EQ(Views(" child Markers").size(), Views(" unchild Markers").size()) << "every marker is taken off";
    cross->CleanUp();
}

TEST_F(AbilityStepTest, ChargesNeverGoNegativeAndOnlyAChargedPhaseRunsTheEffect)
{
    LevelData* level = Board(3, 3);
    auto* sweep = Tarvik::New<StatusSweepStep>(level);
    sweep->set_Charges(-3);
    EXPECT_EQ(0, sweep->get_Charges());
    // Without a charge the step completes at once, with no signal and no effect on the board.
    EXPECT_TRUE(sweep->Execute()->get_IsCompletedSuccessfully());
    EXPECT_TRUE(TakeHeard().empty());
    // The cell in row 0, column 2 holds (0 * 7 + 2) % 6 + 1 = 3, a colour that this sweep works
    // on, so it shows whether the effect ran.
    EXPECT_FALSE(StatusSweepAbilityStep::HasStatus(level->GetCell(0, 2)->Element)) << "colour 3 untouched";

    // Called directly, past the check of the charges in Execute: the effect runs and the use is
    // announced, but the count stops at 0 instead of reaching -1.
    EXPECT_TRUE(sweep->UseChargeAsync()->get_IsCompletedSuccessfully());
    EXPECT_EQ(0, sweep->get_Charges());
    EXPECT_EQ((std::vector<std::string>{"Used"}), TakeHeard());
    EXPECT_TRUE(StatusSweepAbilityStep::HasStatus(level->GetCell(0, 2)->Element)) << "the effect ran";

    // The activation fills an empty step from the selected record, once.
    Booster* record = Record(100, 2, 1);
    Select(record);
    Activate(record, level);
    // The two charges come from the count of the record. If a second activation added its count as
    // well, the step would hold 4.
    EXPECT_EQ(2, sweep->get_Charges());
    Activate(record, level);
    EXPECT_EQ(2, sweep->get_Charges()) << "charges left: no refill";
    sweep->CleanUp();
}

TEST_F(AbilityStepTest, PointerAimsOnlyWhileSelectedAndOnTheBoard)
{
    LevelData* level = Board(5, 5);
    auto* cross = Tarvik::New<CrossAbilityStep>(level);
    Point({1, 1}, 2);
    EXPECT_FALSE(cross->Aimed) << "not selected";
    Select(Record(0, 1, 5));
    // Drops the preview that the selection itself sent, so that the checks below see only what the
    // pointer causes.
    TakeHeard();
    const std::vector<Vector2Int> before = Marked(level);

    // Column 7 lies outside a board of five columns. The aim is armed all the same, but the marks
    // stay and no preview is sent.
    Point({7, 1}, 2);
    EXPECT_TRUE(cross->Aimed);
    EXPECT_EQ(before, Marked(level)) << "off the board nothing changes";
    EXPECT_TRUE(TakeHeard().empty());
    Point({1, 1}, 1);
    EXPECT_FALSE(cross->Aimed) << "phase 1 disarms";
    // The position is on the board and the ability is selected, so only the missing aim can be the
    // cause if the marks stay as they were.
    Point({1, 1}, 3);
    EXPECT_EQ(before, Marked(level)) << "not aimed";

    Point({1, 1}, 2);
    // The aimed cell is marked first, ahead of the rest of its row and column.
    EXPECT_EQ(Vector2Int(1, 1), Marked(level).front());
    EXPECT_EQ((std::vector<std::string>{"Preview 01"}), TakeHeard());
    cross->CleanUp();
}

TEST_F(AbilityStepTest, TheNearestTargetSearchEndsOnceWithAHiddenPreviewWithoutATarget)
{
    // Runs the search on a full board and on one with a hole. A search that stopped only after
    // collecting rows times columns cells would not end on the second one.
    for (bool hole : {false, true})
    {
        LevelData* level = Board(4, 5);
        if (hole)
            level->get_Map()->Set(3, 0, nullptr); // a hole: the search can never hold every cell
        auto* chain = Tarvik::New<ChainAbilityStep>(level);
        Select(Record(4, 1, 5));
        // Exactly one preview is expected: a search that reported the failure at each step would
        // add more lines.
        EXPECT_EQ((std::vector<std::string>{"Preview 00 ability_no_target"}), TakeHeard()) << "hole " << hole;
        EXPECT_TRUE(Marked(level).empty());
        chain->CleanUp();
    }

    LevelData* level = Board(5, 5);
    // Row 0, column 4 is position (4, 0), a corner, so the search has to travel from the centre to
    // the edge of the board to find it.
    Put(level, 0, 4, Enemy(10), "enemy");
    auto* chain = Tarvik::New<ChainAbilityStep>(level);
    Select(Record(4, 1, 5));
    EXPECT_EQ((std::vector<std::string>{"Preview 11"}), TakeHeard());
    EXPECT_EQ((std::vector<Vector2Int>{{4, 0}}), Marked(level)) << "the one target, found from the centre";
    chain->CleanUp();
}

TEST_F(AbilityStepTest, TheRelayHandsOnTheMarkedListItselfAndNamesMoveResolution)
{
    LevelData* level = Board(3, 3);
    auto* relay = Tarvik::New<AbilityActivationRelayStep>(level);
    // Collects the states that the relay reports, which TakeReports returns below.
    Listen(relay);
    AbilityActivated* heard = nullptr;
    Bus()->Subscribe<AbilityActivated>(
        Tarvik::Action<AbilityActivated*>::FromLambda([&heard](AbilityActivated* a) { heard = a; }));
    auto* confirmed = Tarvik::New<AbilityConfirmed>();
    confirmed->Ability = Record(2, 1, 5);
    Bus()->Fire(confirmed);
    ASSERT_NE(nullptr, heard);
    // Compares pointers: the relay must pass on the runtime's list itself, because later steps
    // work on that same object.
    EXPECT_EQ(level->get_Runtime()->MarkedCells, heard->Cells);
    EXPECT_EQ(2, heard->AbilityId);
    // This 2 is the reported board state and has nothing to do with the ability, whose kind
    // happens to be 2 as well.
    EXPECT_EQ(std::vector<int32_t>{2}, TakeReports());
    relay->CleanUp();
    heard = nullptr;
    // Fires the same confirmation again: after CleanUp the relay is off the bus and no activation
    // follows.
    Bus()->Fire(confirmed);
    EXPECT_EQ(nullptr, heard);
}

// --- damage ------------------------------------------------------------------------------------------

TEST_F(AbilityStepTest, DamageRemovesOnlyWhatIsUsedUp)
{
    LevelData* level = Board(5, 5);
    ElementBase* enemy = Put(level, 1, 1, Enemy(50), "enemy");
    // A hit of 10 on 50 health leaves 40, so the element stays in its cell; "spawn 0" in the
    // journal would mean that its view had gone back to the pool.
    AbilityDamage::ApplyTargetDamage(level, level->GetCell(1, 1),
                                     TargetFinder::MakeTarget(level->GetCell(1, 1), true, 0), 10);
    EXPECT_EQ(40, enemy->AsDamageable()->get_Health());
    EXPECT_EQ(enemy, level->GetCell(1, 1)->Element);
    EXPECT_EQ(1u, Views("enemy hit 10").size());
    EXPECT_TRUE(Views("enemy spawn 0").empty());

    // A used-up overlay leaves its element and its element's view.
    ElementBase* held = Put(level, 2, 2, Enemy(50), "held");
    auto* layer = Tarvik::New<OverlayKind4>();
    held->Overlays->Add(layer);
    // The target is the overlay, not the element under it: the layer goes and is announced by its
    // kind, while the enemy stays in the cell with its view.
    AbilityDamage::ApplyTargetDamage(
        level, level->GetCell(2, 2),
        Tarvik::New<AttackTarget>(layer, level->GetCell(2, 2), 0.0f, AttackTarget::kOverlay), 10);
    EXPECT_EQ(0, held->Overlays->Count());
    EXPECT_EQ(held, level->GetCell(2, 2)->Element);
    EXPECT_EQ(1u, Views("held unchild").size());
    EXPECT_TRUE(Views("held spawn 0").empty()) << "no view goes back to the pool";
    EXPECT_EQ(1, std::count(m_Heard.begin(), m_Heard.end(), "OverlayDestroyed 4"));

    // A large element leaves its anchor cell, not the cell that was hit.
    auto* boss = Tarvik::New<BossKind100>();
    boss->m_MaxHealth = boss->m_Health = 5;
    boss->Anchor = Vector2Int(3, 3);
    Put(level, 3, 3, boss, "boss");
    // Puts the same boss into a second cell without Put, so that it keeps the single view
    // registered for its anchor.
    level->GetCell(4, 4)->SetElement(boss);
    // The hit of 9 exceeds the 5 health and lands on (4, 4), while the removal goes by the anchor,
    // (3, 3).
    AbilityDamage::ApplyTargetDamage(
        level, level->GetCell(4, 4),
        Tarvik::New<AttackTarget>(boss, level->GetCell(4, 4), 0.0f, AttackTarget::kElement), 9);
    EXPECT_EQ(nullptr, level->GetCell(3, 3)->Element);
    EXPECT_EQ(boss, level->GetCell(4, 4)->Element);
    EXPECT_EQ(1u, Views("boss spawn 0").size());
}

// --- volley, cross, blast ----------------------------------------------------------------------------

TEST_F(AbilityStepTest, TheCrossMarksItsCellOnceAndAsksOnlyItsRowAndColumn)
{
    LevelData* level = Board(5, 6);
    // Row 0, column 2 is position (2, 0), which lies in the column of the cross applied at (2, 3);
    // the count below can then show that an enemy's cell is asked about but not marked.
    Put(level, 0, 2, Enemy(5), "enemy");
    auto* cross = Tarvik::New<ProbedCross>(level);
    // Sets the ability directly instead of selecting it, so Probed holds only the questions asked
    // by the one ApplyAt below.
    cross->Ability = Record(0, 1, 5);
    cross->ApplyAt({2, 3});
    for (Vector2Int p : *cross->Probed)
        EXPECT_TRUE(p.m_X == 2 || p.m_Y == 3) << p.m_X << "," << p.m_Y;
    const std::vector<Vector2Int> marked = Marked(level);
    EXPECT_EQ(Vector2Int(2, 3), marked.front());
    // The centre lies in both the row and the column; a plain walk over the two would mark it
    // twice.
    EXPECT_EQ(1, std::count(marked.begin(), marked.end(), Vector2Int(2, 3)));
    EXPECT_EQ(6u + 5u - 1u - 1u, marked.size()) << "row of 6 and column of 5 less the enemy";
    cross->CleanUp();
}

TEST_F(AbilityStepTest, TheBlastSkipsItsCentreOffsetAndTheCellsOffTheBoard)
{
    LevelData* level = Board(5, 5);
    Put(level, 1, 0, Enemy(5), "enemy");
    auto* blast = Tarvik::New<BlastAbilityStep>(level);
    blast->ApplyAt({0, 0});
    // From the corner, six cells of the board lie within two steps; the one at (0, 1) is the
    // enemy's, which leaves five. The comparison also fixes their order, with the centre first and
    // only once.
    EXPECT_EQ((std::vector<Vector2Int>{{0, 0}, {0, 2}, {1, 1}, {1, 0}, {2, 0}}), Marked(level))
        << "offsets in order, (0, 1) holds an enemy";
    EXPECT_TRUE(blast->CanApplyAt({0, 0}));
    blast->CleanUp();
}

TEST_F(AbilityStepTest, AVolleyFliesEveryColumnAndWaitsForItsLongestFlight)
{
    LevelData* level = Board(5, 5);
    // Row 3, column 1 is position (1, 3), the end point of the projectile in column 1; the other
    // four columns have no target.
    ElementBase* enemy = Put(level, 3, 1, Enemy(100), "enemy");
    auto* volley = Tarvik::New<VolleyAbilityStep>(level);
    // The damage is UnitPower times the power of the record, 4 x 5 = 20, which takes the enemy
    // from 100 to 80.
    volley->UnitPower = 4;
    Select(Record(2, 1, 5));
    EXPECT_EQ((std::vector<Vector2Int>{{1, 3}}), Marked(level)) << "one column has a target";
    Activate(volley->Ability, level);
    EXPECT_EQ(1, volley->get_Charges());
    // The activation has to copy the targets, because the marks they came from belong to the
    // preview and go with it.
    ASSERT_EQ(1, volley->ColumnTargets->Count()) << "kept before the preview is cleared";

    Tarvik::Task* run = volley->Execute();
    // Columns without a target fly from (x, -4) to (x, 10): 14 cells, 630 ms.
    EXPECT_EQ(4u, Views("VolleyProjectile move").size() - Views("move 1 3").size());
    // The line holds the end point and the time in seconds: 14 cells at 45 ms each are 0.63 s.
    EXPECT_EQ(1u, Views("Effects/VolleyProjectile move 0 10 0.63").size());
    // Stops one millisecond before the impact, so that damage dealt at launch would be caught, as
    // would damage dealt too early in the flight.
    Advance(314);
    EXPECT_EQ(100, enemy->AsDamageable()->get_Health()) << "(1, -4) to (1, 3) is 7 cells, 315 ms";
    Advance(1);
    EXPECT_EQ(80, enemy->AsDamageable()->get_Health()) << "4 x 5";
    EXPECT_FALSE(run->get_IsCompleted());
    // Brings the total to 630 ms. The run ends with the longest flight, not with the hit at 315
    // ms.
    Advance(315);
    EXPECT_TRUE(run->get_IsCompleted());
    EXPECT_EQ(0, volley->get_Charges());

    // No target anywhere: every projectile flies on and the run still takes the longest flight.
    volley->ColumnTargets->Clear();
    // The first run used up the only charge, and without one Execute would complete at once and
    // prove nothing.
    volley->set_Charges(1);
    run = volley->Execute();
    Advance(629);
    EXPECT_FALSE(run->get_IsCompleted());
    Advance(1);
    EXPECT_TRUE(run->get_IsCompleted());
    volley->CleanUp();
}

// --- chain -------------------------------------------------------------------------------------------

TEST_F(AbilityStepTest, TheChainHitsFiveTargetsWithFallingSharesAndNoFifthBolt)
{
    LevelData* level = Board(5, 5);
    std::vector<ElementBase*> enemies;
    for (int32_t c = 0; c < 5; ++c)
        enemies.push_back(Put(level, 0, c, Enemy(100), "enemy"));
    auto* chain = Tarvik::New<ChainAbilityStep>(level);
    chain->Ability = Record(4, 1, 3);
    chain->UnitPower = 5; // a total of 15
    // Supplies the starting cell by hand and calls ExecuteAsync directly, so neither selection nor
    // charges play a part.
    chain->ChainTargets->Add(level->GetCell(0, 0));
    Tarvik::Task* run = chain->ExecuteAsync();
    Advance(1000);
    ASSERT_TRUE(run->get_IsCompleted());
    std::vector<int32_t> lost;
    for (ElementBase* enemy : enemies)
        lost.push_back(100 - enemy->AsDamageable()->get_Health());
    // Of the total of 15, the hits take 100, 80, 60, 40 and 20 percent: 15, 12, 9, 6 and 3.
    EXPECT_EQ((std::vector<int32_t>{15, 12, 9, 6, 3}), lost);
    // A bolt links one target to the next, so five hits need only four.
    EXPECT_EQ(4u, Views("Effects/ChainBolt move").size()) << "no bolt after the fifth hit";
    EXPECT_EQ(nullptr, chain->Bolt);

    // A start without a target damages nothing and waits for nothing.
    chain->ChainTargets->Clear();
    // The cell (3, 3) holds a plain piece. The chain must end there, although enemies with health
    // left still stand in row 0.
    chain->ChainTargets->Add(level->GetCell(3, 3));
    UnitView::Journal().clear();
    EXPECT_TRUE(chain->ExecuteAsync()->get_IsCompleted());
    // Still 100 - 15 from the first run.
    EXPECT_EQ(85, enemies[0]->AsDamageable()->get_Health());
    EXPECT_TRUE(Views("ChainJump").empty());
    chain->CleanUp();
}

// --- board and cell strikes --------------------------------------------------------------------------

TEST_F(AbilityStepTest, TheBoardStrikeHitsABarricadeAgainThroughItsRecordAndSparesAGuard)
{
    LevelData* level = Board(3, 3);
    auto* barricade = Tarvik::New<BreakableBarricade>();
    barricade->From = Vector2Int(0, 0);
    barricade->To = Vector2Int(1, 0);
    barricade->Tier = 2;
    barricade->HealthTotal = 2;
    barricade->Initialize();
    level->Barricades->Add(barricade);
    // Barricade views are registered by the barricade's own id, apart from the element views that
    // Put registers.
    level->SetBarricadeView(barricade->get_Id(), Tarvik::New<UnitView>("barricade"));
    auto* guard = Tarvik::New<ElementKind13>();
    guard->m_MaxHealth = guard->m_Health = 50;
    guard->Shielded = true;
    Put(level, 2, 2, guard, "guard");
    ElementBase* enemy = Put(level, 1, 1, Enemy(40), "enemy");

    auto* strike = Tarvik::New<BoardStrikeStep>(level);
    EXPECT_TRUE(strike->ExecuteAsync()->get_IsCompleted());
    EXPECT_EQ(0, barricade->get_Health());
    EXPECT_EQ(0, level->Barricades->Count());
    // However many times one run strikes the barricade, its view may go back to the pool only
    // once.
    EXPECT_EQ(1u, Views("barricade spawn 0").size()) << "pooled once";
    // The shielded guard keeps its full health, while the enemy in the same run drops from 40 to
    // 10.
    EXPECT_EQ(50, guard->get_Health());
    EXPECT_EQ(10, enemy->AsDamageable()->get_Health());
    strike->CleanUp();
}

TEST_F(AbilityStepTest, TheCellStrikesLastChargeDisarmsItAndAnEmptyCellLosesOnlyItsItem)
{
    LevelData* level = Board(3, 3);
    Put(level, 1, 1, Enemy(40), "enemy");
    auto* strike = Tarvik::New<CellStrikeStep>(level);
    Booster* record = Record(102, 1, 1);
    // Selecting, pointing and activating have to come in this order: the pointer is ignored
    // without a selection, and the activation arms the strike for the cell marked by then.
    Select(record);
    Point({1, 1}, 2);
    Activate(record, level);
    EXPECT_TRUE(strike->StrikeArmed);
    EXPECT_EQ(1, strike->get_Charges());
    Tarvik::Task* run = strike->Execute();
    Advance(10);
    ASSERT_TRUE(run->get_IsCompleted());
    EXPECT_EQ(nullptr, level->GetCell(1, 1)->Element);
    EXPECT_FALSE(strike->StrikeArmed);
    // Searches the collected lines without draining them, so it covers the whole test up to this
    // point.
    EXPECT_TRUE(std::find(m_Heard.begin(), m_Heard.end(), "Used") == m_Heard.end()) << "no AbilityUsed";

    Put(level, 0, 0, Enemy(40), "second");
    strike->MarkedCell = level->GetCell(0, 0);
    // Three charges and a marked cell are not enough: the last charge of the first strike disarmed
    // the step, and StrikeArmed alone decides here.
    strike->set_Charges(3);
    EXPECT_TRUE(strike->Execute()->get_IsCompleted());
    EXPECT_NE(nullptr, level->GetCell(0, 0)->Element) << "disarmed: nothing until armed again";

    // An empty cell with an item and a barricade: only the item goes.
    BoardCell* cell = level->GetCell(2, 2);
    cell->SetElement(nullptr);
    auto* item = Tarvik::New<CellEffectKind5>();
    cell->get_Effects()->Add(item);
    auto* barricade = Tarvik::New<BreakableBarricade>();
    barricade->From = Vector2Int(2, 2);
    // The barricade stands between the struck cell and its neighbour. Its health must stay at 1,
    // to show that a strike on an empty cell does not reach it.
    barricade->To = Vector2Int(2, 1);
    barricade->Health = 1;
    level->Barricades->Add(barricade);
    strike->MarkedCell = cell;
    strike->StrikeArmed = true;
    run = strike->Execute();
    Advance(10);
    ASSERT_TRUE(run->get_IsCompleted());
    EXPECT_EQ(0, cell->get_Effects()->Count());
    EXPECT_EQ(1, level->Barricades->Count());
    EXPECT_EQ(1, barricade->get_Health());
    strike->CleanUp();
}

// --- meter boost, status sweeps, the power meter -----------------------------------------------------

TEST_F(AbilityStepTest, TheBoostFillsTheMeterUpToItsMaximumAndAFullMeterBlocksIt)
{
    LevelData* level = Board(3, 3);
    auto* boost = Tarvik::New<MeterBoostAbilityStep>(level);
    level->CbData->set_Value(6.0f);
    Tarvik::Task* run = boost->ExecuteAsync();
    // The value changes after a full second, so the run must still be open after 999 ms and done
    // one millisecond later.
    Advance(999);
    EXPECT_FALSE(run->get_IsCompleted());
    Advance(1);
    ASSERT_TRUE(run->get_IsCompleted());
    EXPECT_FLOAT_EQ(10.0f, level->CbData->get_Value());
    EXPECT_EQ((std::vector<std::string>{"Meter 10 10"}), TakeHeard());

    // Both counters are set high enough that the "too early" rule does not apply; the full meter,
    // still at 10 from the run above, is then the only reason left to refuse.
    level->get_Runtime()->MoveCounter = 10;
    level->get_Runtime()->TurnCounter = 10;
    EXPECT_FALSE(boost->CanApplyAt({0, 0}));
    Select(Record(3, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"Preview 00 ability_meter_full"}), TakeHeard());
    level->CbData->set_Value(2.0f);
    EXPECT_TRUE(boost->CanApplyAt({0, 0}));
    // With room in the meter again, a low move counter alone is enough to block the boost,
    // although TurnCounter is still 10.
    level->get_Runtime()->MoveCounter = 5;
    EXPECT_EQ("ability_too_early", Tarvik::Cast<AbilityReason>(boost->BlockReason({0, 0}))->Key->ToUtf8());
    boost->CleanUp();
}

TEST_F(AbilityStepTest, LargeGroupsChargeTheMeterByTierAndOnlyOnce)
{
    LevelData* level = Board(3, 3);
    auto* queue = Tarvik::New<ChargeGroupQueueStep>(level);
    auto* effect = Tarvik::New<ChargeEffectStep>(level);
    auto group = [level](int32_t cells, int32_t tier, bool fromSpecial)
    {
        auto* g = Tarvik::New<MatchGroup>();
        // Walks the 3 x 3 board without repeating a cell for up to nine cells, the largest group
        // used below.
        for (int32_t i = 0; i < cells; ++i)
            g->Cells->Add(level->GetCell(i % 3, i / 3 % 3));
        g->Tier = tier;
        g->FromSpecial = fromSpecial;
        level->get_Runtime()->AttackGroups->Add(g);
    };
    // Nothing queued: no signal and no wait.
    EXPECT_TRUE(effect->Execute()->get_IsCompleted());
    EXPECT_TRUE(TakeHeard().empty());

    const struct
    {
        float start;
        int32_t cells, tier;
        bool fromSpecial;
        float end;
    } cases[] = {
        {0.0f, 4, 2, false, 1.21f}, {0.0f, 8, 0, false, 0.0f}, {9.5f, 5, 0, false, 10.0f},
        {0.0f, 9, 0, true, 0.0f},   {0.0f, 3, 0, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        // Clears the groups and sets the meter afresh, so that each case depends on its own group
        // only.
        level->get_Runtime()->AttackGroups->Clear();
        level->CbData->set_Value(c.start);
        group(c.cells, c.tier, c.fromSpecial);
        // The queue step only collects the groups; the meter changes when the effect step has
        // played, so the two must run in this order.
        queue->Execute();
        Tarvik::Task* run = effect->Execute();
        Advance(400);
        EXPECT_TRUE(run->get_IsCompleted());
        EXPECT_NEAR(c.end, level->CbData->get_Value(), 1e-5f) << c.cells << " cells, tier " << c.tier;
        EXPECT_EQ(0, level->CbData->Items->Count()) << "the queue is emptied every time";
    }
    // Drops the meter signals of the cases, so that the silence expected below belongs to the
    // reserved meter.
    TakeHeard();

    // While the sweep plays, a move charges nothing.
    level->CbData->Reserved = 1;
    group(4, 0, false);
    queue->Execute();
    EXPECT_TRUE(effect->Execute()->get_IsCompleted());
    EXPECT_EQ(0, level->CbData->Items->Count());
    EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(AbilityStepTest, TheColourSweepTakesOneColourAsOneGroupAndEmptiesTheMeter)
{
    LevelData* level = Board(3, 4);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c)
            static_cast<ColouredElement*>(level->GetCell(r, c)->Element)->ColorId = (r + c) % 2 + 1;
    auto* layer = Tarvik::New<OverlayKind4>();
    level->GetCell(0, 2)->Element->Overlays->Add(layer);
    Put(level, 1, 1, Enemy(5), "enemy");
    level->CbData->set_Value(10.0f);
    auto* sweep = Tarvik::New<ColorSweepStep>(level);
    sweep->Enter();
    // BoosterNone is the record that selects the sweep, which is paid for by the meter and not by
    // a stock of boosters.
    Select(Tarvik::New<BoosterNone>(1));
    // The first plain piece is (0, 0), colour 1: (1, 1) holds the enemy and (0, 2) is held by its layer.
    EXPECT_EQ((std::vector<Vector2Int>{{0, 0}, {3, 1}, {0, 2}, {2, 2}}), Marked(level));
    Activate(sweep->Ability, level);
    TakeHeard();
    Tarvik::Task* run = sweep->Execute();
    Advance(100);
    ASSERT_TRUE(run->get_IsCompleted());
    EXPECT_FLOAT_EQ(0.0f, level->CbData->get_Value());
    // The order counts: the use is announced first, then the meter with its maximum of 10 and its
    // new value of 0.
    EXPECT_EQ((std::vector<std::string>{"Used", "Meter 10 0"}), TakeHeard());
    ASSERT_EQ(1, level->get_Runtime()->AttackGroups->Count());
    MatchGroup* group = (*level->get_Runtime()->AttackGroups)[0];
    // This flag is what keeps the queue step from charging the meter with the sweep's own group,
    // as checked below.
    EXPECT_TRUE(group->FromSpecial);
    EXPECT_EQ(4, group->get_Count());
    EXPECT_EQ(level->GetCell(0, 0), group->Pivot);
    EXPECT_EQ(1, group->Colour);
    EXPECT_EQ(1, level->CbData->Reserved) << "busy until the next visit";
    EXPECT_EQ(0, level->CbData->Sources->Count());

    auto* queue = Tarvik::New<ChargeGroupQueueStep>(level);
    queue->Execute();
    EXPECT_EQ(0, level->CbData->Items->Count()) << "the sweep's group charges nothing";
    // Entering the step again is what releases the meter, so that ordinary moves can charge it
    // once more.
    sweep->Enter();
    EXPECT_EQ(0, level->CbData->Reserved);
    sweep->CleanUp();
}

// --- the steps in the table, and the cross on a running board ----------------------------------------

TEST_F(AbilityStepTest, TheAbilityStepsSitInTheirSlots)
{
    LevelData* level = Board(3, 3);
    // Each row is the state, the slot within it and the class. The queue step sits directly before
    // the effect step that empties its queue, and the relay sits in state 5 while the cross and
    // the other marked abilities resolve in state 2.
    ExpectSlots(level, {
                           {2, 2, CrossAbilityStep::StaticClass()},
                           {2, 3, BlastAbilityStep::StaticClass()},
                           {2, 4, MeterBoostAbilityStep::StaticClass()},
                           {2, 5, VolleyAbilityStep::StaticClass()},
                           {2, 6, ChainAbilityStep::StaticClass()},
                           {2, 7, ChargeGroupQueueStep::StaticClass()},
                           {2, 8, ChargeEffectStep::StaticClass()},
                           {2, 9, ColorSweepStep::StaticClass()},
                           {2, 16, CellStrikeStep::StaticClass()},
                           {2, 18, BoardStrikeStep::StaticClass()},
                           {5, 8, AbilityActivationRelayStep::StaticClass()},
                           {5, 9, PlainAbilityStep::StaticClass()},
                           {5, 10, StatusSweepStep::StaticClass()},
                       });
}

TEST_F(AbilityStepTest, TheCrossChosenInThePlayersStateResolvesAsNineOneCellGroups)
{
    Tarvik::SetTaskClock(nullptr); // the driver runs its own clock
    // The streak outlives a board, so it is reset before the run, and its saved key is deleted
    // after it.
    StreakCounter::Reset();
    // No row or column holds three equal colours in a line, so nothing matches before the ability
    // is played. The 0 is the enemy, placed in a corner outside the centre's row and column, so
    // the cross marks nine pieces.
    static constexpr int32_t kRows[5][5] = {
        {4, 2, 1, 4, 2}, {4, 1, 2, 1, 4}, {2, 3, 4, 1, 2}, {1, 2, 3, 4, 1}, {4, 1, 3, 2, 0},
    };
    LevelData* level = Level(5, 5, {0, 0}, {5, 5});
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 5; ++c)
            level->GetCell(r, c)->Element =
                kRows[r][c] != 0 ? static_cast<ElementBase*>(Piece(kRows[r][c])) : Enemy(100);
    for (int32_t colour = 1; colour <= 4; ++colour)
    {
        auto* chance = Tarvik::New<LevelChance>();
        chance->UnitId = 1;
        chance->ColorId = colour;
        chance->Chance = 1.0f;
        level->Chances->Add(chance);
    }
    level->Turns->Turns = 5;
    level->Turns->OfferValues = Tarvik::Array<int32_t>::New(2);
    level->get_Runtime()->LevelId = 1004;
    Stats()->Health->Add(HealthData{2, Ints({100, 10})}); // the enemy's health by tier
    gametest::ScriptedMission::AddTo(level);              // open: the level goes on to the player's turn

    Booster* cross = Record(0, 1, 5);
    // Plays the ability from inside the run, when a move is announced: select, aim at the centre,
    // confirm. Confirming last matters, because the relay hands on whatever is marked at that
    // moment.
    auto* play = Tarvik::Action<MoveMadeSignal*>::FromLambda(
        [cross](MoveMadeSignal*)
        {
            Select(cross);
            Point({2, 2}, 2);
            auto* confirmed = Tarvik::New<AbilityConfirmed>();
            confirmed->Ability = cross;
            Bus()->Fire(confirmed);
        });
    Bus()->Subscribe<MoveMadeSignal>(play);
    AbilityActivated* activated = nullptr;
    auto* heardActivation =
        Tarvik::Action<AbilityActivated*>::FromLambda([&activated](AbilityActivated* a) { activated = a; });
    Bus()->Subscribe<AbilityActivated>(heardActivation);
    std::vector<Vector2Int> groups;
    int32_t scoreAtResolution = -1;
    bool synthetic = true;
    auto* atResolution = Tarvik::Action<BoardStateSignal*>::FromLambda(
        [&, level](BoardStateSignal* s)
        {
            // Looks only at the first entry into state 2. The score starts at -1 as "not seen
            // yet", and any score read here closes the check for later visits.
            if (s->State != 2 || scoreAtResolution >= 0)
                return;
            scoreAtResolution = level->get_Runtime()->Score;
            for (MatchGroup* g : *level->get_Runtime()->AttackGroups)
            {
                // Stays true only if each group comes from a special and has one cell that is also
                // its pivot. With no groups it would be true as well, which is why the count of
                // nine is asserted first.
                synthetic = synthetic && g->FromSpecial && g->get_Count() == 1 && g->Pivot == (*g->Cells)[0];
                groups.push_back((*g->Cells)[0]->Position);
            }
        });
    Bus()->Subscribe<BoardStateSignal>(atResolution);

    const BoardRun run = BoardDriver::Run(level, 1, 7, 600000, nullptr, 1);
    // These handlers capture local variables by reference, so they have to leave the bus before
    // the test returns.
    Bus()->Unsubscribe<MoveMadeSignal>(play);
    Bus()->Unsubscribe<AbilityActivated>(heardActivation);
    Bus()->Unsubscribe<BoardStateSignal>(atResolution);
    ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(StreakCounter::kPrefsKey));

    // The states that the run went through are collected only to explain a failure of the check
    // below.
    std::string states;
    for (int32_t state : run.states)
        states += std::to_string(state) + " ";
    EXPECT_EQ("", run.error) << states;
    ASSERT_EQ(9u, groups.size());
    EXPECT_TRUE(synthetic);
    EXPECT_EQ(1, std::count(groups.begin(), groups.end(), Vector2Int(2, 2))) << "the centre once";
    for (Vector2Int p : groups)
        EXPECT_TRUE(p.m_X == 2 || p.m_Y == 2);
    ASSERT_NE(nullptr, activated);
    // Compares pointers, to show that the list stays the same object on a running board too.
    EXPECT_EQ(level->get_Runtime()->MarkedCells, activated->Cells) << "the shared list";
    EXPECT_EQ(30, scoreAtResolution);
}
} // namespace
