// A player's move: the swap, the match shapes, the special requests and the specials they make, the strikes,
// the sweep of fallen units and the clean-up, on level files played through the board controller and on
// small boards step by step.

#include "game/Tests/BoardTestFixture.h"
#include "game/Tests/GameTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/HealthRules.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/ArmedSwapStep.h"
#include "game/board/steps/BoardBackdropStep.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/BoardResolver.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/CellTapRelayStep.h"
#include "game/board/steps/DefeatedUnitSweepStep.h"
#include "game/board/steps/MatchCleanupStep.h"
#include "game/board/steps/SpecialSpawnStep.h"
#include "game/board/steps/SpecialStrikeStep.h"
#include "game/board/steps/UnitAttackStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/ViewRegistry.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/steps/BonusStrikeStep.h"
#include "game/views/steps/FallAnimationStep.h"
#include "game/views/steps/MatchShapeStep.h"
#include "game/views/steps/StatusSteps.h"
#include "game/views/steps/SwapStep.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "Tools/board-play/BoardDriver.h"

#include "Tarvik/TypeOf.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;
using Positions = std::vector<std::pair<int32_t, int32_t>>;

// Prepares each move test the same way: fixed damage and health tables, a counter of finished
// moves, a record of played sounds and an empty view journal. The tests then go one of two ways.
// Some load a level file and let BoardDriver play swaps through the whole controller, while others
// build a small board, call UseClock and run single steps with Finish. The journal, the sound
// output, the task clock and the signal bus outlive a test, so TearDown has to undo what SetUp and
// UseClock attached to them.
class PlayerMoveTest : public gametest::BoardTest
{
protected:
    // Health is read by tier here: 100 for the first, 10 for the second, which the last-turn test
    // relies on for an enemy that a single strike fells.
    void SetUp() override
    {
        BoardTest::SetUp();
        // Power 10 for every colour; enemies 100 at tier 1.
        Stats()->DefaultHealth = Ints({100, 10});
        // Ten for each of the six colours is what makes the expected losses easy to follow: a line
        // of three costs an enemy 30, four groups of one bonus throw cost 40. Changing this number
        // changes the health expectations of most strike tests below.
        for (int32_t colour = 1; colour <= 6; ++colour)
            Stats()->FriendlyDamage->Add(FriendlyDamageData{0, colour, Ints({10})});
        // The delegate is held in a field because TearDown must hand the bus the same object to
        // take it off again. It captures the fixture, so it must not stay subscribed after the
        // test.
        m_MoveMade = Tarvik::Action<>::FromLambda([this] { ++m_Moves; });
        Bus()->Subscribe<MoveMadeSignal>(m_MoveMade);
        // Only the sound's name is recorded, in playing order; the other two arguments are
        // ignored.
        m_Sounds = Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda(
            [this](Tarvik::String* name, int32_t, float) { m_Played.push_back(name->ToUtf8()); });
        GameAudioManager::Output = m_Sounds;
        UnitView::Journal().clear();
        ViewRegistry::NewPool();
    }
    void TearDown() override
    {
        Bus()->Unsubscribe<MoveMadeSignal>(m_MoveMade);
        GameAudioManager::Output = nullptr;
        // The clock is a member of this fixture, so the task system must let go of the pointer
        // before the fixture is destroyed. Doing it here covers the tests that called UseClock and
        // does no harm for the rest.
        Tarvik::SetTaskClock(nullptr);
        UnitView::Journal().clear();
        BoardTest::TearDown();
    }
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    // Loads a level file from the source tree. A file that cannot be read gives a failed
    // expectation and a null return, since a function returning a value cannot use ASSERT; callers
    // therefore assert on the result before touching the level.
    static LevelData* Fixture(const std::string& name)
    {
        std::string error;
        LevelData* level = BoardDriver::ReadLevel(std::string(ZORVA_SOURCE_DIR) + "/game/Tests/Levels/" + name, error);
        EXPECT_NE(nullptr, level) << error;
        // The fixtures hold no mission of their own: one open mission keeps the level in play (a level
        // without any is decided at its first outcome).
        if (level != nullptr)
            gametest::ScriptedMission::AddTo(level);
        return level;
    }
    // Step by step on a virtual clock: the steps' waits end when the clock reaches them.
    void UseClock()
    {
        // From here on delays end only when a test moves m_Clock, so a step's duration can be
        // measured exactly and costs no real time.
        Tarvik::SetTaskClock(&m_Clock);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
    }
    // Runs the task to its end; the board time it took.
    int64_t Finish(Tarvik::Task* task)
    {
        // The result is board time, not real time. A step with two waits of 200 ms makes the loop
        // jump the clock twice by 200 and gives 400; a step that needs no wait is finished by the
        // first drain and gives 0.
        const int64_t start = m_Clock.NowMilliseconds();
        Drain();
        while (!task->get_IsCompleted())
        {
            // The clock jumps straight to the earliest delay still pending, whichever task it
            // belongs to. A negative value means no delay is pending, so time can no longer finish
            // the task: the loop gives up and the expectation below fails instead of the test
            // hanging.
            const int64_t due = Tarvik::NextDelayDue();
            if (due < 0)
                break;
            // A delay may already be due when it is looked at; the lower bound of zero keeps the
            // clock from being moved backwards.
            m_Clock.Advance(std::max<int64_t>(0, due - m_Clock.NowMilliseconds()));
            Drain();
        }
        EXPECT_TRUE(task->get_IsCompleted());
        return m_Clock.NowMilliseconds() - start;
    }
    // A board of plain cells in three colours (2 to 4) without any run.
    static LevelData* Quiet(int32_t size)
    {
        // The colour is 2 + (x + y) % 3, so neighbours in a row or column differ: row 0 reads 2 3
        // 4 2 3. Equal colours meet only along diagonals, which make no line. Colours 1, 5 and 6
        // stay free for the tests to paint shapes that cannot join with the background.
        LevelData* level = Level(size, size, {0, 0}, {size, size});
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
                level->GetCell(y, x)->SetElement(Piece(2 + (x + y) % 3));
        return level;
    }
    static ColouredElement* Piece(int32_t colour)
    {
        auto* piece = Tarvik::New<ColouredElement>();
        piece->ColorId = colour;
        return piece;
    }
    // Positions are written as x, y while GetCell takes row, column, hence the swapped arguments.
    // Painting puts a new piece in the cell, so marks and overlays have to be added after it, not
    // before.
    static void Paint(LevelData* level, const Positions& cells, int32_t colour)
    {
        for (const auto& [x, y] : cells)
            level->GetCell(y, x)->SetElement(Piece(colour));
    }
    // Keeps the order of the list, so comparisons with it check the order in which cells were
    // gathered as well as which ones they are.
    static Positions Where(Tarvik::List<BoardCell*>* cells)
    {
        Positions found;
        for (BoardCell* cell : *cells)
            found.emplace_back(cell->Position.m_X, cell->Position.m_Y);
        return found;
    }
    static std::pair<int32_t, int32_t> At(BoardCell* cell) { return {cell->Position.m_X, cell->Position.m_Y}; }
    static Tarvik::List<MatchGroup*>* Groups(LevelData* level) { return level->get_Runtime()->AttackGroups; }
    // Puts a finished group into the level's runtime by hand, so that a strike, resolver or
    // clean-up step can be tested without the shape finder. Power is fixed at 10 and Colour is
    // left alone; tests of the bonus strike set it on the returned group.
    static MatchGroup* Group(LevelData* level, const Positions& cells, std::pair<int32_t, int32_t> pivot)
    {
        auto* group = Tarvik::New<MatchGroup>();
        for (const auto& [x, y] : cells)
            group->Cells->Add(level->GetCell(y, x));
        group->Pivot = level->GetCell(pivot.second, pivot.first);
        group->Power = 10;
        Groups(level)->Add(group);
        return group;
    }
    // Finds journal lines by plain substring, in the order they were written. The journal keeps
    // growing through a test, so a count covers everything since it was last cleared, not just the
    // latest step.
    static std::vector<std::string> Lines(const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& line : UnitView::Journal())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    // Plain copies of a group's values. The clean-up at the end of the move empties the runtime's
    // group list, so a test that looked only after the run would find nothing there.
    struct SeenGroup
    {
        Positions cells;
        std::pair<int32_t, int32_t> pivot;
        int32_t colour;
    };
    struct SeenSpawn
    {
        std::pair<int32_t, int32_t> at;
        int32_t kind;
        int32_t value;
    };
    // The move's groups and special requests as the attack step sees them, in the middle of state 2.
    void Watch(LevelData* level)
    {
        // The handler holds the level and this fixture, so a test calls Unwatch as soon as its run
        // is over.
        m_Seen = Tarvik::Action<>::FromLambda(
            [this, level]
            {
                // The signal can come again within one run, for instance for a cascade. Once
                // groups have been recorded, later signals are ignored, so the record stays that
                // of the swap itself.
                if (!m_SeenGroups.empty())
                    return;
                for (MatchGroup* g : *Groups(level))
                    m_SeenGroups.push_back({Where(g->Cells), At(g->Pivot), g->Colour});
                for (SpecialSpawn* s : *level->get_Runtime()->SpecialSpawns)
                    m_SeenSpawns.push_back({{s->Position.m_X, s->Position.m_Y}, s->Kind, s->Value});
            });
        Bus()->Subscribe<AttackGroupSignal>(m_Seen);
    }
    void Unwatch() { Bus()->Unsubscribe<AttackGroupSignal>(m_Seen); }

    Tarvik::VirtualTaskClock m_Clock;
    Tarvik::Action<>* m_MoveMade = nullptr;
    Tarvik::Action<>* m_Seen = nullptr;
    Tarvik::Action<Tarvik::String*, int32_t, float>* m_Sounds = nullptr;
    int m_Moves = 0;
    std::vector<std::string> m_Played;
    std::vector<SeenGroup> m_SeenGroups;
    std::vector<SeenSpawn> m_SeenSpawns;
    // One fixed seed for the runs through the driver, so refills and other draws come out the same
    // each time and exact boards can be expected.
    static constexpr int32_t kSeed = 11;
};

// The numbers in state 2 show an order the steps depend on: the shape finder at 1 fills the group
// list, the strikes at 10 and 12 read it, the sweep at 14 takes what fell, and the clean-up at 15
// empties the list. In state 5 the armed swap stands before the ordinary one.
TEST_F(PlayerMoveTest, TheMoveStepsSitInTheirSlots)
{
    LevelData* level = Quiet(5);
    ExpectSlots(level, {
                           {0, 1, BoardBackdropStep::StaticClass()},
                           {2, 1, MatchShapeStep::StaticClass()},
                           {2, 10, SpecialStrikeStep::StaticClass()},
                           {2, 12, BonusStrikeStep::StaticClass()},
                           {2, 14, DefeatedUnitSweepStep::StaticClass()},
                           {2, 15, MatchCleanupStep::StaticClass()},
                           {5, 5, ArmedSwapStep::StaticClass()},
                           {5, 6, SwapStep::StaticClass()},
                           {5, 7, CellTapRelayStep::StaticClass()},
                           {6, 2, ZoneShiftCleanupStep::StaticClass()},
                       });
}

TEST_F(PlayerMoveTest, ASwapThatMakesALineIsMatchedStruckAndCleared)
{
    LevelData* level = Fixture("match-and-clear.json");
    ASSERT_NE(nullptr, level);
    Watch(level);
    // The swap is a cell and a direction: the piece of colour 3 at (1, 2) moves one column right
    // to (2, 2), on top of the two of its colour at (2, 3) and (2, 4).
    const BoardRun run = BoardDriver::RunSwaps(level, 1, kSeed, {{{1, 2}, {1, 0}}});
    Unwatch();
    EXPECT_EQ("", run.error);
    EXPECT_TRUE(run.waitsForMove);

    ASSERT_EQ(1u, m_SeenGroups.size());
    // The cells are listed from the bottom of the column up.
    EXPECT_EQ((Positions{{2, 4}, {2, 3}, {2, 2}}), m_SeenGroups[0].cells);
    EXPECT_EQ(std::make_pair(2, 2), m_SeenGroups[0].pivot); // the swapped piece, not the first cell
    EXPECT_EQ(3, m_SeenGroups[0].colour);
    EXPECT_TRUE(m_SeenSpawns.empty());

    // The cleared cells took the two pieces above them, and the refill filled the column from the top.
    ASSERT_NE(nullptr, level->GetCell(3, 2)->Element);
    ASSERT_NE(nullptr, level->GetCell(4, 2)->Element);
    // The pieces of colour 1 and 2 stood in rows 0 and 1 of the column. With three cells cleared
    // below them, each drops three rows, to rows 3 and 4, and keeps its order.
    EXPECT_EQ(1, level->GetCell(3, 2)->Element->ColorId);
    EXPECT_EQ(2, level->GetCell(4, 2)->Element->ColorId);
    for (int32_t y : {0, 1, 2})
        EXPECT_NE(nullptr, level->GetCell(y, 2)->Element) << y;
    auto* enemy = Tarvik::As<UnitElement>(level->GetCell(4, 4)->Element);
    ASSERT_NE(nullptr, enemy);
    EXPECT_EQ(100, enemy->get_MaxHealth());
    EXPECT_EQ(70, enemy->get_Health()); // three pieces of 10, colour 3 never strikes critically
    EXPECT_EQ(1, m_Moves);
    // The file starts with five turns; one move that made a line costs one.
    EXPECT_EQ(4, level->Turns->Turns);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            if (ElementBase* e = level->GetCell(y, x)->Element)
            {
                // Unit 9 is the special piece. A line of three earns none, and the clean-up must
                // have taken the swap's marks off the pieces that are left.
                EXPECT_NE(9, e->get_UnitId());
                EXPECT_FALSE(e->IsMarked) << x << "," << y;
            }
    EXPECT_EQ(0, level->get_Runtime()->AttackGroups->Count());
    // The count is taken before the groups are dropped and outlives them, so it still reads 3 here
    // although the list above is empty.
    EXPECT_EQ(3, level->get_Runtime()->MatchedCellCount);
}

TEST_F(PlayerMoveTest, ASwapThatMakesALineOfFourChargesThePowerMeter)
{
    // The match-and-clear board with a fourth piece of colour 3 at (2, 1): the same swap makes a column of four.
    LevelData* level = Fixture("line-of-four.json");
    ASSERT_NE(nullptr, level);
    std::vector<float> charges;
    // The handler writes into a local vector by reference, so it has to leave the bus before the
    // test ends.
    auto* charged =
        Tarvik::Action<ChargeSignal*>::FromLambda([&charges](ChargeSignal* s) { charges.push_back(s->Value); });
    Bus()->Subscribe<ChargeSignal>(charged);
    Watch(level);
    const BoardRun run = BoardDriver::RunSwaps(level, 1, kSeed, {{{1, 2}, {1, 0}}});
    Unwatch();
    Bus()->Unsubscribe<ChargeSignal>(charged);
    EXPECT_EQ("", run.error);
    EXPECT_TRUE(run.waitsForMove);

    ASSERT_FALSE(m_SeenGroups.empty());
    EXPECT_EQ((Positions{{2, 4}, {2, 3}, {2, 2}, {2, 1}}), m_SeenGroups[0].cells);
    ASSERT_EQ(1u, run.turns.size());
    // The list holds the size of each group struck in the turn; a single entry of 4 means the
    // refill started no further match that would add to the meter.
    EXPECT_EQ(std::vector<int32_t>{4}, run.turns[0].groups) << "no cascade";
    // A group of four weighs 1, times 1.1 to its tier: the pieces' tier, 1 when the document names none.
    ASSERT_EQ(1u, charges.size());
    EXPECT_NEAR(1.1f, charges[0], 1e-5f);
    EXPECT_NEAR(1.1f, level->CbData->get_Value(), 1e-5f);
    EXPECT_EQ(0, level->CbData->Items->Count());
}

TEST_F(PlayerMoveTest, AFiveCellCornerMakesOneSpecialOfItsColourOnTheSwappedCell)
{
    LevelData* level = Fixture("l-shape.json");
    ASSERT_NE(nullptr, level);
    Watch(level);
    // The piece at (0, 3) moves up one row, since y grows downwards, and becomes the corner of two
    // lines of three that share it: (0, 2) to (2, 2) along the row and (0, 0) to (0, 2) along the
    // column. That is 3 + 3 - 1 = 5 cells.
    const BoardRun run = BoardDriver::RunSwaps(level, 1, kSeed, {{{0, 3}, {0, -1}}});
    Unwatch();
    EXPECT_EQ("", run.error);

    ASSERT_EQ(1u, m_SeenGroups.size());
    EXPECT_EQ((Positions{{1, 2}, {2, 2}, {0, 2}, {0, 1}, {0, 0}}), m_SeenGroups[0].cells);
    EXPECT_EQ(std::make_pair(0, 2), m_SeenGroups[0].pivot);
    ASSERT_EQ(1u, m_SeenSpawns.size());
    EXPECT_EQ(std::make_pair(0, 2), m_SeenSpawns[0].at);
    // A group of five asks for kind 2, and the value carries the colour of the pieces that made
    // it. Both must arrive unchanged on the special checked below.
    EXPECT_EQ(2, m_SeenSpawns[0].kind);
    EXPECT_EQ(3, m_SeenSpawns[0].value);

    // Row 2, column 0: the same cell as (0, 2) above. Nothing lies under it that was cleared, so
    // the special is still where it was made.
    ElementBase* special = level->GetCell(2, 0)->Element;
    ASSERT_NE(nullptr, special);
    EXPECT_EQ(9, special->get_UnitId());
    EXPECT_EQ(3, special->ColorId);
    ASSERT_EQ(1, special->Overlays->Count());
    auto* feature = Tarvik::As<SpecialFeature>((*special->Overlays)[0]);
    ASSERT_NE(nullptr, feature);
    EXPECT_EQ(2, feature->Kind);
    EXPECT_EQ(0, level->get_Runtime()->SpecialSpawns->Count());
}

TEST_F(PlayerMoveTest, ARefusedSwapOnTheBoardChangesNothingAndKeepsThePlayersTurn)
{
    LevelData* level = Fixture("match-and-clear.json");
    ASSERT_NE(nullptr, level);
    const std::string before = BoardDriver::PrintBoard(level);
    // Both cells are on the board, but exchanging them lines up nothing. The driver counts the
    // request, while no move is counted, no turn is spent and state 2, where matches are resolved,
    // is not entered.
    const BoardRun run = BoardDriver::RunSwaps(level, 1, kSeed, {{{0, 0}, {1, 0}}});
    EXPECT_EQ("", run.error);
    EXPECT_TRUE(run.waitsForMove);
    EXPECT_EQ(1, run.swapsRequested);
    EXPECT_EQ(before, run.board);
    EXPECT_EQ(0, m_Moves);
    EXPECT_EQ(5, level->Turns->Turns);
    for (int32_t state : run.states)
        EXPECT_NE(2, state);
}

// Runs the swap steps alone. The clock is set for every test here because the time a swap takes
// tells its outcome: 0 ms when it is refused outright, 200 when it holds, 400 when it goes out and
// back.
class SwapStepTest : public PlayerMoveTest
{
protected:
    void SetUp() override
    {
        PlayerMoveTest::SetUp();
        UseClock();
    }
    // Views are made before the step runs because it moves them along with the pieces. The step is
    // enabled before it is returned so that it hears the request a test fires next. The caller
    // ends with CleanUp.
    SwapStep* Make(LevelData* level)
    {
        LevelBuilder::CreateViews(level);
        auto* step = Tarvik::New<SwapStep>(level);
        step->Enable();
        Listen(step);
        return step;
    }
    // Firing only leaves the request with the step; the swap itself is played when the test calls
    // Execute.
    static void Request(Vector2Int position, Vector2Int direction)
    {
        Bus()->Fire(Tarvik::New<SwapRequestSignal>(position, direction));
    }
    // Goes from the cell to its present element and from there to the view by id, so after a swap
    // it gives the place of the piece that is now in the cell.
    static ZorvaEngine::Vector2 ViewAt(LevelData* level, int32_t x, int32_t y)
    {
        return level->GetElementView<UnitView>(level->GetCell(y, x)->Element->get_Uid())->get_Point();
    }
};

TEST_F(SwapStepTest, ASwapWithoutALineGoesBackAfterTwoPauses)
{
    LevelData* level = Fixture("match-and-clear.json");
    ASSERT_NE(nullptr, level);
    SwapStep* step = Make(level);
    const std::string before = BoardDriver::PrintBoard(level);
    Request({0, 0}, {1, 0});
    // One pause of 200 ms for the swap and one of the same length for the way back.
    EXPECT_EQ(400, Finish(step->Execute()));
    EXPECT_EQ(before, BoardDriver::PrintBoard(level));
    for (const auto& [x, y] : Positions{{0, 0}, {1, 0}})
    {
        // The views must return together with the pieces. A board that prints correctly could
        // still show the two pieces standing on each other's cells.
        const ZorvaEngine::Vector2 point = ViewAt(level, x, y);
        EXPECT_EQ(static_cast<float>(x), point.x);
        EXPECT_EQ(static_cast<float>(y), point.y);
        EXPECT_FALSE(level->GetCell(y, x)->Element->IsMarked);
    }
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(0, m_Moves);
    EXPECT_FALSE(step->Pending);
    step->CleanUp();
}

TEST_F(SwapStepTest, ASwapThatMakesALineMarksBothAndAsksForTheResolution)
{
    LevelData* level = Fixture("match-and-clear.json");
    ASSERT_NE(nullptr, level);
    SwapStep* step = Make(level);
    Request({1, 2}, {1, 0});
    // The swap stands, so there is only the first pause and no way back.
    EXPECT_EQ(200, Finish(step->Execute()));
    EXPECT_EQ(3, level->GetCell(2, 2)->Element->ColorId);
    EXPECT_EQ(4, level->GetCell(2, 1)->Element->ColorId);
    // The marks are how the next state learns which pieces were swapped: the shape finder prefers
    // a marked cell as the pivot of its group, and the resolver places the special there.
    EXPECT_TRUE(level->GetCell(2, 2)->Element->IsMarked);
    EXPECT_TRUE(level->GetCell(2, 1)->Element->IsMarked);
    EXPECT_EQ(2.0f, ViewAt(level, 2, 2).x);
    // The step itself resolves nothing; it reports 2, the state whose steps find and strike the
    // groups.
    EXPECT_EQ((std::vector<int32_t>{2}), TakeReports());
    EXPECT_EQ(1, m_Moves);
    ASSERT_EQ((std::vector<std::string>{"Swap"}), m_Played);
    // The effect stands halfway between the two cells of row 2: (1 + 2) / 2 = 1.5.
    EXPECT_EQ(1u, Lines("Effects/Swap position 1.5 2").size());
    EXPECT_EQ(1u, Lines("Effects/Swap rotate 90").size());
    step->CleanUp();
}

TEST_F(SwapStepTest, RefusedSwapsEndAtOnceWithoutAnyChange)
{
    const struct
    {
        const char* file;
        Vector2Int position, direction;
        bool emptySource;
    } cases[] = {
        {"match-and-clear.json", {0, 0}, {0, -1}, false}, // off the board
        {"match-barricade.json", {1, 2}, {1, 0}, false},  // across a barricade
        {"match-and-clear.json", {1, 2}, {1, 0}, true},   // nothing to move
    };
    for (const auto& c : cases)
    {
        LevelData* level = Fixture(c.file);
        ASSERT_NE(nullptr, level);
        // Emptied before the views are made, so that no view is left for a piece that is gone.
        if (c.emptySource)
            level->GetCell(c.position.m_Y, c.position.m_X)->SetElement(nullptr);
        SwapStep* step = Make(level);
        const std::string before = BoardDriver::PrintBoard(level);
        Request(c.position, c.direction);
        // These are turned down before anything moves, so they cost no time at all, unlike the 400
        // ms of a swap that is tried and taken back.
        EXPECT_EQ(0, Finish(step->Execute())) << c.file;
        EXPECT_EQ(before, BoardDriver::PrintBoard(level)) << c.file;
        EXPECT_FALSE(step->Pending);
        EXPECT_TRUE(TakeReports().empty());
        step->CleanUp();
    }
    EXPECT_EQ(0, m_Moves);
}

TEST_F(SwapStepTest, RequestsWhilePendingOrInTheLockedModeAreDropped)
{
    LevelData* level = Fixture("match-and-clear.json");
    ASSERT_NE(nullptr, level);
    SwapStep* step = Make(level);
    Request({0, 0}, {1, 0});
    Request({1, 2}, {1, 0});
    // The stored position is still (0, 0), which sums to 0; had the second request replaced it,
    // the sum would be 1 + 2 = 3.
    EXPECT_EQ(0, step->Request->Position.m_X + step->Request->Position.m_Y);
    EXPECT_EQ(400, Finish(step->Execute())); // the first one, refused
    EXPECT_EQ(0, m_Moves);

    // The second swap would make a line if it were accepted, so the locked mode alone accounts for
    // its being dropped.
    auto* mode = Tarvik::New<BoardModeSignal>();
    mode->Mode = 2;
    Bus()->Fire(mode);
    // The first swap may have left its sound here. Clearing it lets the check below show that a
    // dropped request is silent too.
    m_Played.clear();
    Request({1, 2}, {1, 0});
    EXPECT_FALSE(step->Pending);
    EXPECT_TRUE(m_Played.empty());
    step->CleanUp();
}

TEST_F(SwapStepTest, TheArmedSwapPlaysThePendingMoveOrDropsOneLeavingTheBoard)
{
    LevelData* level = Fixture("match-and-clear.json");
    ASSERT_NE(nullptr, level);
    auto* step = Tarvik::New<ArmedSwapStep>(level);
    Listen(step);
    BattleProgress* progress = level->get_Runtime();
    progress->Pending = Tarvik::New<PendingMove>(Vector2Int{0, 0}, Vector2Int{0, 1}); // second cell below the board
    EXPECT_EQ(0, Finish(step->Execute()));
    EXPECT_NE(nullptr, progress->Pending); // not armed: untouched

    Bus()->Fire(Tarvik::New<SwapToggleSignal>());
    EXPECT_TRUE(step->Armed);
    EXPECT_EQ(0, Finish(step->Execute()));
    // Once armed, the step takes the pending move and discards it, because its second cell is off
    // the board: no pause, no report to change state.
    EXPECT_EQ(nullptr, progress->Pending);
    EXPECT_TRUE(TakeReports().empty());

    // The second cell lies against the direction: (2, 2) - (1, 0) = (1, 2). This is the
    // line-making swap of the tests above seen from its other end, which is why colour 3 arrives
    // at (2, 2).
    progress->Pending = Tarvik::New<PendingMove>(Vector2Int{2, 2}, Vector2Int{1, 0});
    EXPECT_EQ(200, Finish(step->Execute()));
    EXPECT_EQ(3, level->GetCell(2, 2)->Element->ColorId);
    EXPECT_EQ((std::vector<int32_t>{2}), TakeReports());
    EXPECT_EQ(1, m_Moves);

    // With no turn left the armed step does not swap: it takes no time, reports 8, the state a
    // lost level ends in, and disarms itself.
    level->Turns->Turns = 0;
    progress->Pending = Tarvik::New<PendingMove>(Vector2Int{2, 2}, Vector2Int{1, 0});
    EXPECT_EQ(0, Finish(step->Execute()));
    EXPECT_EQ((std::vector<int32_t>{8}), TakeReports());
    EXPECT_FALSE(step->Armed);
    step->CleanUp();
}

TEST_F(PlayerMoveTest, TheShapeFinderTakesTheLargestShapeFirst)
{
    {
        // A T of seven with a fourth arm: one group on the centre.
        LevelData* level = Quiet(7);
        // A plus whose four arms are two cells long, nine cells in all.
        Paint(level, {{3, 3}, {4, 3}, {5, 3}, {3, 4}, {3, 5}, {2, 3}, {1, 3}, {3, 2}, {3, 1}}, 1);
        auto* step = Tarvik::New<MatchShapeStep>(level);
        step->FindGroups();
        ASSERT_EQ(1, Groups(level)->Count());
        // The centre and three arms make 1 + 3 * 2 = 7. The two cells of the fourth arm are too
        // few for a line once the centre is taken, so no second group appears.
        EXPECT_EQ(7, (*Groups(level))[0]->get_Count());
        EXPECT_EQ(std::make_pair(3, 3), At((*Groups(level))[0]->Pivot));
    }
    {
        // A row of five: once, its first cell the pivot; a run of four beside it makes the large sound once.
        LevelData* level = Quiet(7);
        Paint(level, {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}, 1);
        Paint(level, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, 5);
        auto* step = Tarvik::New<MatchShapeStep>(level);
        // Execute rather than FindGroups, because the sounds and effects are wanted here as well
        // as the groups.
        step->Execute();
        // The row of five comes first although the run of four starts higher up: size decides
        // before position.
        ASSERT_EQ(2, Groups(level)->Count());
        MatchGroup* row = (*Groups(level))[0];
        EXPECT_EQ((Positions{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}), Where(row->Cells));
        EXPECT_EQ(std::make_pair(1, 5), At(row->Pivot));
        EXPECT_EQ(10, row->Power);
        EXPECT_EQ(1, row->Colour);
        EXPECT_EQ((std::vector<std::string>{MatchShapeStep::kLargeMatchSound}), m_Played);
        // One effect for each matched cell, 5 + 4, whereas the sound is played once for both
        // groups together.
        EXPECT_EQ(
            9u,
            Lines(std::string(MatchShapeStep::kEffectPrefix) + MatchShapeStep::kLargeMatchEffect + " place").size());
    }
    {
        // A corner of 3 + 3 at the scanned cell: the cell beside the corner, unless a swapped piece is in it.
        for (bool swapped : {false, true})
        {
            LevelData* level = Quiet(5);
            Paint(level, {{0, 2}, {1, 2}, {2, 2}, {0, 1}, {0, 0}}, 1);
            // Marked after painting, since painting would have replaced the piece. The marked cell
            // is at the end of an arm, away from the corner, which shows that the mark decides and
            // not the shape.
            if (swapped)
                level->GetCell(0, 0)->Element->IsMarked = true;
            auto* step = Tarvik::New<MatchShapeStep>(level);
            step->FindGroups();
            ASSERT_EQ(1, Groups(level)->Count());
            EXPECT_EQ(swapped ? std::make_pair(0, 0) : std::make_pair(1, 2), At((*Groups(level))[0]->Pivot));
        }
    }
    {
        // A corner whose lines run left and up from the scanned cell: one group of five, not the row of three
        // a later size would take.
        LevelData* level = Quiet(5);
        Paint(level, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {2, 2}}, 1);
        auto* step = Tarvik::New<MatchShapeStep>(level);
        step->FindGroups();
        ASSERT_EQ(1, Groups(level)->Count());
        // Two lines of three sharing a corner, 3 + 3 - 1. If the row were taken alone, the count
        // would be 3 and two pieces would stay behind.
        EXPECT_EQ(5, (*Groups(level))[0]->get_Count());
    }
    {
        LevelData* level = Quiet(5);
        auto* step = Tarvik::New<MatchShapeStep>(level);
        step->Execute();
        EXPECT_EQ(0, Groups(level)->Count());
        EXPECT_TRUE(m_Played.empty() || m_Played.size() == 1u); // the earlier board's sound only
        // The journal was not cleared between the blocks, so this holds for every board of the
        // test: none of them played the small effect.
        EXPECT_TRUE(Lines("MatchSmall").empty());
    }
}

// The scan tries a size only where enough cells in runs and in no group lie on the stage; the plus of five
// takes its upper cell off the map without asking whether a group holds it, so it is found with four such cells.
TEST_F(PlayerMoveTest, ThePlusOfFiveWhoseUpperCellIsInAGroupIsFoundWithFourFreeCells)
{
    LevelData* level = Quiet(5);
    Paint(level, {{1, 1}, {2, 1}, {3, 1}, {2, 2}, {2, 0}}, 1);
    // Takes the plus's cell (2, 2) into a group before the search, leaving four free cells: the
    // centre (2, 1), its left and right neighbours and (2, 0).
    Group(level, {{2, 2}}, {2, 2});
    auto* step = Tarvik::New<MatchShapeStep>(level);
    step->FindGroups();
    ASSERT_EQ(2, Groups(level)->Count());
    // The found group is the second in the list, behind the one made by hand, and (2, 2) now
    // belongs to both.
    EXPECT_EQ((Positions{{1, 1}, {3, 1}, {2, 2}, {2, 1}, {2, 0}}), Where((*Groups(level))[1]->Cells));
}

TEST_F(PlayerMoveTest, TheResolverAsksForSpecialsBySizeAndLocks)
{
    // One hand-made group and the specials expected from it. Marked cells stand for swapped
    // pieces, and locked cells carry an overlay that cuts the group.
    struct Case
    {
        const char* name;
        Positions cells;
        std::pair<int32_t, int32_t> pivot;
        Positions marked;
        Positions locked;
        // The order counts as well. For six or seven cells the cell after the marked one in y
        // comes first, then the one before it, then the marked cell itself: a mark at (3, 4) gives
        // (3, 5), (3, 3), (3, 4). On row 0 there is no cell before, so only two are asked for.
        std::vector<std::tuple<int32_t, int32_t, int32_t>> spawns; // x, y, kind
    };
    // Size picks the kind: four gives 1, five gives 2, six gives up to three of kind 1, seven
    // three of kind 2, and eight a single one of kind 1. A lock leaves only the run that still
    // holds the pivot. Five cells locked at the far end count as four; locked at (1, 4) with the
    // pivot at (2, 4), they leave (2, 4) to (4, 4), three cells, and no special.
    const std::vector<Case> cases = {
        {"four", {{1, 4}, {2, 4}, {3, 4}, {4, 4}}, {1, 4}, {}, {}, {{1, 4, 1}}},
        {"four, swapped", {{1, 4}, {2, 4}, {3, 4}, {4, 4}}, {1, 4}, {{3, 4}, {4, 4}}, {}, {{3, 4, 1}}},
        {"five", {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}, {1, 4}, {}, {}, {{1, 4, 2}}},
        {"six in a row",
         {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}},
         {1, 4},
         {{3, 4}},
         {},
         {{3, 5, 1}, {3, 3, 1}, {3, 4, 1}}},
        {"seven in a row",
         {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}},
         {1, 4},
         {{3, 4}},
         {},
         {{3, 5, 2}, {3, 3, 2}, {3, 4, 2}}},
        {"eight", {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}}, {0, 4}, {}, {}, {{0, 4, 1}}},
        {"three", {{1, 4}, {2, 4}, {3, 4}}, {1, 4}, {}, {}, {}},
        {"five, locked at its far end", {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}, {0, 4}, {}, {{4, 4}}, {{0, 4, 1}}},
        {"five, locked beside the pivot", {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}, {2, 4}, {}, {{1, 4}}, {}},
        {"six, locked at its first cell",
         {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}},
         {1, 4},
         {},
         {{0, 4}},
         {{1, 4, 2}}},
        {"six on the bottom edge, row 0",
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}},
         {3, 0},
         {},
         {},
         {{3, 1, 1}, {3, 0, 1}}},
    };
    for (const Case& c : cases)
    {
        // The map is otherwise empty and larger than any of the rows, so a missing special comes
        // from the rules and not from a crowded board, except in the case on row 0 that is about
        // the edge.
        LevelData* level = Level(9, 9, {0, 0}, {9, 9});
        Paint(level, c.cells, 4);
        // Marks and locks sit on the pieces, so they come after Paint, which makes new ones.
        for (const auto& [x, y] : c.marked)
            level->GetCell(y, x)->Element->IsMarked = true;
        for (const auto& [x, y] : c.locked)
            level->GetCell(y, x)->Element->Overlays->Add(Tarvik::New<OverlayKind4>());
        Group(level, c.cells, c.pivot);
        Tarvik::New<BoardResolver>(level)->Execute();
        std::vector<std::tuple<int32_t, int32_t, int32_t>> made;
        for (SpecialSpawn* s : *level->get_Runtime()->SpecialSpawns)
        {
            made.emplace_back(s->Position.m_X, s->Position.m_Y, s->Kind);
            EXPECT_EQ(4, s->Value) << c.name;
        }
        EXPECT_EQ(c.spawns, made) << c.name;
    }
}

TEST_F(PlayerMoveTest, TheSpecialStrikeStartsItsEffects300MsApart)
{
    UseClock();
    LevelData* level = Quiet(5);
    Paint(level, {{0, 0}, {1, 0}, {2, 0}}, 5); // a colour that never strikes critically
    auto* enemy = Tarvik::New<ElementKind2>();
    enemy->m_MaxHealth = enemy->m_Health = 1000;
    level->GetCell(4, 4)->SetElement(enemy);
    level->BuildMissions();
    LevelBuilder::CreateViews(level);
    Group(level, {{0, 0}, {1, 0}, {2, 0}}, {0, 0});
    auto* step = Tarvik::New<SpecialStrikeStep>(level);
    Tarvik::Task* task = step->Execute();
    std::vector<int64_t> launches;
    std::size_t seen = 0;
    // The clock moves one millisecond at a time instead of through Finish, because the moment of
    // each launch is wanted and not just the total. The first pass drains without moving the
    // clock, so a launch at 0 is seen, and the limit ends the loop if the step gets stuck.
    for (int64_t t = 0; t <= 2000 && !task->get_IsCompleted(); ++t)
    {
        if (t > 0)
            m_Clock.Advance(1);
        Drain();
        const std::vector<std::string> moves = Lines(" move ");
        // Only lines beyond those already counted are new; each is a piece setting off and is
        // stamped with the current time.
        for (; seen < moves.size(); ++seen)
            launches.push_back(t);
    }
    EXPECT_TRUE(task->get_IsCompleted());
    EXPECT_EQ((std::vector<int64_t>{0, 300, 600}), launches);
    // Three pieces of power 10 each, all on the only enemy.
    EXPECT_EQ(1000 - 30, enemy->get_Health());
}

TEST_F(PlayerMoveTest, SpecialTargetsFollowTheLevelsWeightsAndFallBackToTheNearest)
{
    LevelData* level = Quiet(5);
    auto* near = Tarvik::New<ElementKind3>();
    near->m_MaxHealth = near->m_Health = 50;
    level->GetCell(1, 1)->SetElement(near);
    auto* far = Tarvik::New<ElementKind2>();
    far->m_MaxHealth = far->m_Health = 50;
    level->GetCell(4, 4)->SetElement(far);
    level->BuildMissions();
    auto* step = Tarvik::New<SpecialStrikeStep>(level);
    // The strike starts from the corner (0, 0), so the enemy at (1, 1) is the nearer one and the
    // enemy at (4, 4) the farther.
    const auto chooseFromCorner = [&] { return step->ChooseTarget({0, 0}, 1); };
    ASSERT_NE(nullptr, chooseFromCorner());
    EXPECT_EQ(near, chooseFromCorner()->Subject); // no table: the nearest

    // Adds one line to the level's table: what sort of target, which id, how heavy, and whether
    // the entry is locked.
    const auto add = [&](int32_t kind, int32_t id, float weight, bool fixed)
    {
        auto* chance = Tarvik::New<SpawnChance>(kind);
        chance->Id = id;
        chance->Chance = weight;
        chance->Locked = fixed;
        level->Fireworks->get_Chances()->Add(chance);
    };
    add(AttackTarget::kOverlay, 4, 70.0f, true); // no overlay on the board: dropped, the rest drawn again
    add(AttackTarget::kElement, 2, 30.0f, false);
    add(AttackTarget::kElement, 7, 0.0f, false); // never drawn
    // Only the entry for id 2 can lead to a target on this board. Twenty draws all landing on the
    // far enemy show that the weights overrule distance, and that neither the heavier entry
    // without a target nor the one of weight 0 gets through.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(far, chooseFromCorner()->Subject);

    level->Fireworks->get_Chances()->Clear();
    add(AttackTarget::kBarricade, 1, 100.0f, false); // every kind exhausted: the nearest
    EXPECT_EQ(near, chooseFromCorner()->Subject);
    // A board of plain pieces holds nothing to strike, not even for the fallback, so the answer is
    // null and callers have to expect that.
    EXPECT_EQ(nullptr, Tarvik::New<SpecialStrikeStep>(Quiet(3))->ChooseTarget({0, 0}, 1));
}

TEST_F(PlayerMoveTest, ASpecialStrikeDrawsAmongTheMatchingTargetsInTheirOrder)
{
    // Three enemies of id 2 at distances 1, 2 and 4 from the corner, one of id 3 between them; the table names
    // id 2 alone. The strike's second draw picks among the three in their order.
    LevelData* level = Quiet(5);
    std::vector<ElementBase*> matching;
    // These pairs are row and column, not x and y as in Positions: the three enemies stand in row
    // 0.
    for (const auto& [row, column] : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}, {0, 4}})
    {
        auto* enemy = Tarvik::New<ElementKind2>();
        enemy->m_MaxHealth = enemy->m_Health = 50;
        level->GetCell(row, column)->SetElement(enemy);
        matching.push_back(enemy);
    }
    auto* other = Tarvik::New<ElementKind3>();
    other->m_MaxHealth = other->m_Health = 50;
    // Row 3, column 0, at distance 3: between the second and third enemy of id 2. If it were
    // counted among the candidates, the third pick would land on it.
    level->GetCell(3, 0)->SetElement(other);
    level->BuildMissions();
    auto* chance = Tarvik::New<SpawnChance>(AttackTarget::kElement);
    chance->Id = 2;
    chance->Chance = 100.0f;
    level->Fireworks->get_Chances()->Add(chance);
    auto* step = Tarvik::New<SpecialStrikeStep>(level);
    std::set<int32_t> picked;
    for (int32_t seed = 1; seed <= 12; ++seed)
    {
        // Repeats the step's own draws ahead of it: first a weight from 0 to 100, then an index
        // from 0 to 2, the upper bound 3 being left out. Seeding again afterwards gives the step
        // the same numbers. An extra draw in the step, or another order, would make the prediction
        // miss.
        BoardRandom::InitState(seed);
        BoardRandom::Range(0.0f, 100.0f);
        const int32_t k = BoardRandom::Range(0, 3);
        picked.insert(k);
        BoardRandom::InitState(seed);
        AttackTarget* target = step->ChooseTarget({0, 0}, 1);
        ASSERT_NE(nullptr, target) << seed;
        EXPECT_EQ(matching[static_cast<size_t>(k)], target->Subject) << seed;
    }
    // The twelve seeds must reach all three indices; otherwise a step that kept choosing the same
    // enemy could pass.
    EXPECT_EQ(3u, picked.size());
}

TEST_F(PlayerMoveTest, EachOfASpecialsThreeStrikesHitsTheTargetItsDrawPicks)
{
    // The board and table of the test above; a special of colour 1 in the corner strikes three times, each strike
    // a weight draw and a pick among the three matching enemies (in their order, nearest first), which live on.
    UseClock();
    for (int32_t seed = 1; seed <= 8; ++seed)
    {
        LevelData* level = Quiet(5);
        std::vector<ElementKind2*> matching;
        for (const auto& [row, column] : std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}, {0, 4}})
        {
            auto* enemy = Tarvik::New<ElementKind2>();
            enemy->m_MaxHealth = enemy->m_Health = 1000;
            level->GetCell(row, column)->SetElement(enemy);
            matching.push_back(enemy);
        }
        auto* other = Tarvik::New<ElementKind3>();
        other->m_MaxHealth = other->m_Health = 1000;
        level->GetCell(3, 0)->SetElement(other);
        auto* special = Tarvik::New<ElementKind9>();
        special->ColorId = 1;
        // The special is the only piece in the group, so all the damage measured below comes from
        // its own strikes.
        level->GetCell(0, 0)->SetElement(special);
        level->BuildMissions();
        auto* chance = Tarvik::New<SpawnChance>(AttackTarget::kElement);
        chance->Id = 2;
        chance->Chance = 100.0f;
        level->Fireworks->get_Chances()->Add(chance);
        LevelBuilder::CreateViews(level);
        Group(level, {{0, 0}}, {0, 0});
        auto* step = Tarvik::New<SpecialStrikeStep>(level);

        BoardRandom::InitState(seed);
        std::vector<int32_t> hits(3, 0);
        // Plays through the draws of all three strikes in advance and counts how often each enemy
        // should be hit. It holds only while the step draws a weight and a pick for one strike
        // before it turns to the next and takes no other number in between.
        for (int32_t strike = 0; strike < SpecialStrikeStep::kStrikesPerSpecial; ++strike)
        {
            BoardRandom::Range(0.0f, 100.0f);
            ++hits[static_cast<size_t>(BoardRandom::Range(0, 3))];
        }
        BoardRandom::InitState(seed);
        Finish(step->Execute());
        EXPECT_EQ(1000, other->get_Health()) << seed;
        // The damage of one strike is worked out from the total rather than written down. With
        // hits of 2, 0 and 1 and a total loss of 30, one strike is worth 10 and the enemies must
        // stand at 980, 1000 and 990.
        const int32_t lost = 3000 - matching[0]->get_Health() - matching[1]->get_Health() - matching[2]->get_Health();
        ASSERT_EQ(0, lost % 3) << seed;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(1000 - hits[k] * lost / 3, matching[k]->get_Health()) << seed << " enemy " << k;
        // Each seed builds a new board with new views, so the lines of the last one are dropped.
        UnitView::Journal().clear();
    }
}

TEST_F(PlayerMoveTest, BonusStrikesConjureBesideTheBoardAndASevenSkipsItsFirstCandidate)
{
    UseClock();
    {
        // Four groups of four whose colour has no piece left: four conjured throws.
        LevelData* level = Quiet(9);
        auto* enemy = Tarvik::New<ElementKind2>();
        enemy->m_MaxHealth = enemy->m_Health = 1000;
        level->GetCell(8, 8)->SetElement(enemy);
        // The groups lie in rows 0, 2, 4 and 6, four cells each, and are emptied as if already
        // struck. Colour 6 does not occur on a quiet board, so no piece is there to be thrown.
        for (int32_t g = 0; g < 4; ++g)
        {
            Positions cells{{0, 2 * g}, {1, 2 * g}, {2, 2 * g}, {3, 2 * g}};
            for (const auto& [x, y] : cells)
                level->GetCell(y, x)->SetElement(nullptr);
            Group(level, cells, cells[0])->Colour = 6;
        }
        auto* step = Tarvik::New<BonusStrikeStep>(level);
        Finish(step->Execute());
        EXPECT_EQ(4, step->LaunchCount);
        const BoardCell* centre = level->GetStageCenterCell();
        const std::vector<std::string> placed = Lines(" position ");
        ASSERT_EQ(4u, placed.size());
        // Distances from the stage's centre cell: left and right in turn, six columns out, the
        // second pair half a row higher. From a centre at (4, 4) that is x = -2 or 10, both
        // outside the nine columns, and y = 4 or 3.5.
        const float offsets[4][2] = {{-6, 0}, {6, 0}, {-6, -0.5f}, {6, -0.5f}};
        for (int i = 0; i < 4; ++i)
        {
            char expected[64];
            const float y = static_cast<float>(centre->Position.m_Y) + offsets[i][1];
            std::snprintf(expected, sizeof(expected), " position %g %g %g",
                          static_cast<double>(static_cast<float>(centre->Position.m_X) + offsets[i][0]),
                          static_cast<double>(y), static_cast<double>(y)); // views stand at z = y
            EXPECT_NE(std::string::npos, placed[static_cast<std::size_t>(i)].find(expected)) << placed[i];
        }
        // Four throws of power 10.
        EXPECT_EQ(1000 - 40, enemy->get_Health());
    }
    {
        LevelData* level = Quiet(9);
        auto* enemy = Tarvik::New<ElementKind2>();
        enemy->m_MaxHealth = enemy->m_Health = 10000;
        level->GetCell(8, 8)->SetElement(enemy);
        // A group of seven in row 4, its cells already empty, so the three pieces painted next are
        // the only ones of colour 6 left to throw.
        Positions cells{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}};
        for (const auto& [x, y] : cells)
            level->GetCell(y, x)->SetElement(nullptr);
        Paint(level, {{0, 0}, {5, 0}, {3, 1}}, 6); // candidates in row order: (0,0), (5,0), (3,1)
        LevelBuilder::CreateViews(level);
        Group(level, cells, {3, 4})->Colour = 6;
        auto* step = Tarvik::New<BonusStrikeStep>(level);
        Finish(step->Execute());
        // The first candidate in row order stays where it is, and the second and third, at (5, 0)
        // and (3, 1), leave the board.
        EXPECT_NE(nullptr, level->GetCell(0, 0)->Element);
        EXPECT_EQ(nullptr, level->GetCell(0, 5)->Element);
        EXPECT_EQ(nullptr, level->GetCell(1, 3)->Element);
        // Seven times the power of 10, one share for each cell of the group.
        EXPECT_EQ(10000 - 70, enemy->get_Health());
    }
}

TEST_F(PlayerMoveTest, BonusThrowsTakeTheFirstFreePiecesOfTheColourInRowOrderRunAfterRun)
{
    // Colour 6 on the board: a special (not a standard piece) first, then five standard pieces in row order. A
    // group of five emptied earns two throws and one of four a third: the first three pieces in row order, the
    // second group passing over those the first chose. The next run (the next turn) throws the next piece: its
    // chosen cells start anew.
    UseClock();
    LevelData* level = Quiet(9);
    auto* enemy = Tarvik::New<ElementKind2>();
    enemy->m_MaxHealth = enemy->m_Health = 10000;
    level->GetCell(8, 8)->SetElement(enemy);
    auto* special = Tarvik::New<ElementKind9>();
    special->ColorId = 6;
    level->GetCell(0, 1)->SetElement(special);
    // Written in row order, which is the order the throws must follow; the letters that left()
    // builds follow it too.
    const Positions pieces{{3, 0}, {7, 0}, {1, 2}, {5, 2}, {2, 5}};
    Paint(level, pieces, 6);
    const Positions five{{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}};
    const Positions four{{0, 8}, {1, 8}, {2, 8}, {3, 8}};
    const Positions later{{5, 7}, {6, 7}, {7, 7}, {8, 7}};
    // The cells of the second run are emptied now as well, before the views are made, so that the
    // board needs no changes between the two runs.
    for (const Positions* cells : {&five, &four, &later})
        for (const auto& [x, y] : *cells)
            level->GetCell(y, x)->SetElement(nullptr);
    LevelBuilder::CreateViews(level);
    // Shows which of the five pieces are still on the board: "...66" means the first three have
    // been thrown and the last two are left.
    const auto left = [&]
    {
        std::string held;
        for (const auto& [x, y] : pieces)
            held += level->GetCell(y, x)->Element != nullptr ? '6' : '.';
        return held;
    };

    Group(level, five, five[0])->Colour = 6;
    Group(level, four, four[0])->Colour = 6;
    auto* step = Tarvik::New<BonusStrikeStep>(level);
    Finish(step->Execute());
    // Two throws for the group of five and one for the group of four.
    EXPECT_EQ(3, step->LaunchCount);
    EXPECT_EQ("...66", left());
    EXPECT_EQ(special, level->GetCell(0, 1)->Element);
    EXPECT_TRUE(Lines(" position ").empty()) << "a throw conjured a piece while the board had one";

    // No clean-up step runs here, so the groups of the first run are removed by hand; otherwise
    // they would earn their throws a second time.
    Groups(level)->Clear();
    Group(level, later, later[0])->Colour = 6;
    Finish(step->Execute());
    // The count goes on across runs of the same step: 3 from the first and 1 from this one.
    EXPECT_EQ(4, step->LaunchCount);
    // The next piece in row order is taken, not one of the cells chosen before, which are empty by
    // now.
    EXPECT_EQ("....6", left());
    EXPECT_TRUE(Lines(" position ").empty()) << "a throw conjured a piece while the board had one";
}

TEST_F(PlayerMoveTest, SeveralFallenPartsOfOneUnitBreakItOnce)
{
    UseClock();
    LevelData* level = Quiet(5);
    auto* owner = Tarvik::New<ElementKind2>(); // not on the board, already down
    owner->m_MaxHealth = 100;
    owner->m_Health = 0;
    // Three cells hold parts of the same unit, and the sweep reaches the fallen unit only through
    // each part's Owner.
    for (int32_t x : {1, 2, 3})
    {
        auto* part = Tarvik::New<ElementKind6>();
        part->Owner = owner;
        level->GetCell(2, x)->SetElement(part);
    }
    auto* alive = Tarvik::New<ElementKind2>();
    alive->m_MaxHealth = alive->m_Health = 5;
    level->GetCell(4, 4)->SetElement(alive);
    LevelBuilder::CreateViews(level);
    Finish(Tarvik::New<DefeatedUnitSweepStep>(level)->Execute());
    // One break effect for three removed parts. It carries the name of the owner, not of the
    // parts.
    EXPECT_EQ(1u, Lines(std::string(DefeatedUnitSweepStep::kBreakPrefix) + "ElementKind2 play Break").size());
    for (int32_t x : {1, 2, 3})
        EXPECT_EQ(nullptr, level->GetCell(2, x)->Element);
    EXPECT_EQ(alive, level->GetCell(4, 4)->Element);
}

// One sweep step over several sweeps: whatever fell or came into the stage between two of them is taken by the
// second, however little changed on the board since the first.
TEST_F(PlayerMoveTest, EachSweepTakesWhatFellOrCameIntoTheStageSinceTheLastOne)
{
    UseClock();
    // A 6 x 5 map whose stage is its lower five rows; row 5 lies outside the stage.
    LevelData* level = Level(6, 5, {0, 0}, {5, 5});
    const auto enemy = [](int32_t health)
    {
        auto* unit = Tarvik::New<ElementKind2>();
        unit->m_MaxHealth = 10;
        unit->set_Health(health);
        return unit;
    };
    const auto cover = [](int32_t health)
    {
        auto* layer = Tarvik::New<CellEffectKind5>();
        layer->MaxHealth = 10;
        layer->set_Health(health);
        return layer;
    };
    ElementKind2* hit = enemy(5);
    level->GetCell(1, 1)->SetElement(hit);
    ElementKind2* outside = enemy(0);
    // GetCellAt counts rows and columns on the whole map, GetCell within the stage. Here the stage
    // starts at (0, 0), so the numbers agree, but row 5 is reached through the map.
    level->GetCellAt(5, 2)->SetElement(outside);
    CellEffectKind5* layer = cover(4);
    level->GetCell(3, 3)->get_Effects()->Add(layer);
    LevelBuilder::CreateViews(level);
    // The same step object serves every sweep below. Anything it remembers from one sweep to skip
    // work in the next is put to the test that way; a new step each time would hide a mistake
    // there.
    auto* step = Tarvik::New<DefeatedUnitSweepStep>(level);
    const auto sweep = [&] { Finish(step->Execute()); };

    // Nothing is due yet: the enemy still has 5, the cover 4, and the only fallen unit is outside
    // the stage.
    sweep();
    EXPECT_EQ(hit, level->GetCell(1, 1)->Element);
    EXPECT_EQ(1, level->GetCell(3, 3)->get_Effects()->Count());
    // The fallen unit outside the stage stays, and comes in with its health unchanged.
    EXPECT_EQ(outside, level->GetCellAt(5, 2)->Element);
    level->GetCellAt(5, 2)->SetElement(nullptr);
    // The unit is moved without touching its health, so the step gets no sign of a fresh loss and
    // must still find it.
    level->GetCell(4, 2)->SetElement(outside);
    sweep();
    EXPECT_EQ(nullptr, level->GetCell(4, 2)->Element);

    sweep(); // nothing left to take
    // 5 - 5 = 0: the unit falls between two sweeps, right after one that found nothing.
    EXPECT_TRUE(HealthRules::ApplyDamage(5, hit));
    sweep();
    EXPECT_EQ(nullptr, level->GetCell(1, 1)->Element);

    // A spent cover waits while the level is decided, and goes once it is not.
    EXPECT_TRUE(HealthRules::ApplyDamage(4, layer));
    level->get_Runtime()->FastMode = true;
    sweep();
    EXPECT_EQ(1, level->GetCell(3, 3)->get_Effects()->Count());
    level->get_Runtime()->FastMode = false;
    sweep();
    EXPECT_EQ(0, level->GetCell(3, 3)->get_Effects()->Count());

    // A second spent cover under the first goes with the sweep after the first's.
    CellEffectKind5* upper = cover(0);
    CellEffectKind5* lower = cover(0);
    // The first one added has index 0 and is taken first. One sweep removes at most one cover from
    // this cell, so two spent covers need two sweeps.
    level->GetCell(2, 2)->get_Effects()->Add(upper);
    level->GetCell(2, 2)->get_Effects()->Add(lower);
    sweep();
    ASSERT_EQ(1, level->GetCell(2, 2)->get_Effects()->Count());
    EXPECT_EQ(lower, (*level->GetCell(2, 2)->get_Effects())[0]);
    sweep();
    EXPECT_EQ(0, level->GetCell(2, 2)->get_Effects()->Count());
}

// A stage in the middle of its map: a unit that fell beside, above or below it keeps the sweeps looking, so that
// it is taken once it comes into the stage with its health unchanged.
TEST_F(PlayerMoveTest, AUnitThatFellAnywhereAroundTheStageIsTakenOnceItComesIn)
{
    UseClock();
    struct Case
    {
        const char* where;
        int32_t row;
        int32_t column;
    };
    // Absolute places on a 7 x 7 map whose stage is rows and columns 2 to 4.
    const Case cases[] = {
        {"left of the stage", 3, 0}, {"just left of it", 2, 1},
        {"just right of it", 4, 5},  {"right of the stage", 3, 6},
        {"above it", 0, 3},          {"below it", 6, 3},
        {"off a corner", 1, 5},      {"the map's last cell", 6, 6},
    };
    for (const Case& c : cases)
    {
        // The end corner (5, 5) is not part of the stage, which leaves rows and columns 2 to 4.
        LevelData* level = Level(7, 7, {2, 2}, {5, 5});
        auto* fallen = Tarvik::New<ElementKind2>();
        fallen->m_MaxHealth = 10;
        fallen->set_Health(0);
        level->GetCellAt(c.row, c.column)->SetElement(fallen);
        LevelBuilder::CreateViews(level);
        // Made once per case and used for both sweeps, so the first one can leave behind that a
        // fallen unit is still about.
        auto* step = Tarvik::New<DefeatedUnitSweepStep>(level);
        Finish(step->Execute());
        EXPECT_EQ(fallen, level->GetCellAt(c.row, c.column)->Element) << c.where;
        // In it comes: nothing fell meanwhile.
        level->GetCellAt(c.row, c.column)->SetElement(nullptr);
        // Stage coordinates: (1, 1) here is row 3, column 3 of the map.
        level->GetCell(1, 1)->SetElement(fallen);
        Finish(step->Execute());
        EXPECT_EQ(nullptr, level->GetCell(1, 1)->Element) << c.where;
    }
}

TEST_F(PlayerMoveTest, ASweepThatTakesNothingStillWaitsAtThePauseGate)
{
    UseClock();
    LevelData* level = Quiet(5);
    auto* step = Tarvik::New<DefeatedUnitSweepStep>(level);
    for (const bool paused : {false, true})
    {
        // Set before the step starts, so that the sweep meets the closed gate however little it
        // has to do.
        BoardDelay::SetPaused(paused);
        Tarvik::Task* sweep = step->Execute();
        Drain();
        m_Clock.Advance(1000);
        Drain();
        // Without a pause the sweep is long finished after 1000 ms. With the gate closed it is
        // still open, although there was nothing to take and time alone would have been enough.
        EXPECT_EQ(!paused, sweep->get_IsCompleted()) << paused;
        // Opening the gate lets the held sweep end without further board time. It also keeps the
        // pause, which belongs to BoardDelay and not to the step, from reaching the next round.
        BoardDelay::SetPaused(false);
        EXPECT_EQ(0, Finish(sweep)) << paused;
    }
}

TEST_F(PlayerMoveTest, TheCleanUpCountsTheMovesCellsAndTheRelayKeepsTheLastTap)
{
    UseClock();
    LevelData* level = Quiet(5);
    level->GetCell(0, 0)->Element->IsMarked = true;
    Group(level, {{0, 1}, {1, 1}, {2, 1}}, {0, 1});
    Group(level, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, {0, 3});
    Finish(Tarvik::New<MatchCleanupStep>(level)->Execute());
    // Both groups count together: 3 + 4.
    EXPECT_EQ(7, level->get_Runtime()->MatchedCellCount);
    EXPECT_EQ(0, Groups(level)->Count());
    // The marked piece belongs to neither group, so marks are cleared across the board and not
    // just in matched cells.
    EXPECT_FALSE(level->GetCell(0, 0)->Element->IsMarked);

    auto* relay = Tarvik::New<CellTapRelayStep>(level);
    std::vector<Tarvik::Object*> relayed;
    auto* heard =
        Tarvik::Action<CellTappedSignal*>::FromLambda([&](CellTappedSignal* s) { relayed.push_back(s->Cell); });
    Bus()->Subscribe<CellTappedSignal>(heard);
    // Both taps come before Enter, so the relay must already be listening once it is made, and
    // Enter must not throw the tap away.
    for (Vector2Int at : {Vector2Int{0, 0}, Vector2Int{3, 1}})
    {
        auto* tap = Tarvik::New<PieceTappedSignal>();
        tap->Position = at;
        Bus()->Fire(tap);
    }
    Finish(relay->Enter());
    Finish(relay->Execute());
    // The second run has nothing new to pass on. A relay that kept the tap would report the same
    // cell twice.
    Finish(relay->Execute());
    Bus()->Unsubscribe<CellTappedSignal>(heard);
    relay->CleanUp();
    // Tap position (3, 1) is row 1, column 3. The earlier tap at (0, 0) was replaced by it.
    EXPECT_EQ((std::vector<Tarvik::Object*>{level->GetCell(1, 3)}), relayed);
}

TEST_F(PlayerMoveTest, TheOpeningAndTheSpawnerPauseEvenWithNothingToDo)
{
    UseClock();
    LevelData* level = Quiet(5);
    auto* unused = Tarvik::New<BoardBackdropStep>(level);
    unused->CleanUp(); // nothing made yet, nothing handed back
    EXPECT_TRUE(Lines("Board/Backdrop").empty());

    auto* backdrop = Tarvik::New<BoardBackdropStep>(level);
    // The whole pause is taken even though nothing on the board has to wait for the backdrop.
    EXPECT_EQ(BoardBackdropStep::kScreenPauseMs, Finish(backdrop->Execute()));
    EXPECT_EQ(1u, Lines("Board/Backdrop layout 0 5 5").size());
    backdrop->CleanUp();
    EXPECT_EQ(nullptr, backdrop->Backdrop);

    EXPECT_EQ(SpecialSpawnStep::kPauseMs, Finish(Tarvik::New<SpecialSpawnStep>(level)->Execute()));
    // Two requests for one cell: the second special replaces the first.
    level->get_Runtime()->SpecialSpawns->Add(Tarvik::New<SpecialSpawn>(Vector2Int{1, 1}, 1, 2));
    level->get_Runtime()->SpecialSpawns->Add(Tarvik::New<SpecialSpawn>(Vector2Int{1, 1}, 2, 5));
    // The requests are served in order, so the second, kind 2 and colour 5, is what remains in the
    // cell, and the list is left empty.
    Finish(Tarvik::New<SpecialSpawnStep>(level)->Execute());
    ElementBase* special = level->GetCell(1, 1)->Element;
    EXPECT_EQ(9, special->get_UnitId());
    EXPECT_EQ(5, special->ColorId);
    EXPECT_EQ(2, Tarvik::As<SpecialFeature>((*special->Overlays)[0])->Kind);
    EXPECT_EQ(0, level->get_Runtime()->SpecialSpawns->Count());
}

TEST_F(PlayerMoveTest, TheZoneCleanUpClearsOnlyWhatTheZoneLeftBehind)
{
    // Six rows, the zone on rows 2 to 5 and columns 1 to 3; a kind-8 piece behind the zone stays.
    LevelData* level = Level(6, 5, {0, 0}, {5, 6});
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 5; ++x)
            level->GetCellAt(y, x)->SetElement(Piece(2 + (x + y) % 3));
    auto* kept = Tarvik::New<ElementKind8>();
    level->GetCellAt(0, 4)->SetElement(kept);
    (*level->Stages)[0]->Set({1, 2}, {4, 6});
    LevelBuilder::CreateViews(level);
    std::vector<int32_t> heard;
    // Both signals write into one list, with -1 standing for a cleared row, so the order between
    // them is checked too: the advance comes first, then six row signals.
    auto* advanced =
        Tarvik::Action<ZoneAdvancedSignal*>::FromLambda([&](ZoneAdvancedSignal* s) { heard.push_back(s->RowsAhead); });
    auto* rows = Tarvik::Action<>::FromLambda([&] { heard.push_back(-1); });
    Bus()->Subscribe<ZoneAdvancedSignal>(advanced);
    Bus()->Subscribe<RowClearedSignal>(rows);
    auto* step = Tarvik::New<ZoneShiftCleanupStep>(level);
    // The clearing belongs to entering and leaving the state, so the step is tested without
    // Execute.
    step->Enter();
    step->Exit();
    Bus()->Unsubscribe<ZoneAdvancedSignal>(advanced);
    Bus()->Unsubscribe<RowClearedSignal>(rows);
    EXPECT_EQ((std::vector<int32_t>{0, -1, -1, -1, -1, -1, -1}), heard);
    EXPECT_EQ(kept, level->GetCellAt(0, 4)->Element);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 5; ++x)
        {
            // The zone's corners (1, 2) and (4, 6) leave out the end: columns 1 to 3, rows 2 to 5.
            const bool inside = x >= 1 && x <= 3 && y >= 2;
            // The zone's first row counts as behind wherever the zone does not cover it: (0, 2) is
            // cleared, while (1, 2) lies inside and (0, 3) is beside the zone further on, and both
            // stay.
            const bool behind = y <= 2 && !inside;
            if (y == 0 && x == 4)
                continue;
            EXPECT_EQ(behind, level->GetCellAt(y, x)->Element == nullptr) << x << "," << y;
        }
    EXPECT_FALSE(step->Active);
}
} // namespace

namespace
{
// --- the move played to its end: falls, refills, the last turn ------------------------------------------

std::string Joined(const std::vector<int32_t>& values)
{
    std::string text;
    for (int32_t v : values)
        text += (text.empty() ? "" : " ") + std::to_string(v);
    return text;
}

TEST_F(PlayerMoveTest, TheMoveSettlesWithRefillsAndTheHintNamesIt)
{
    // Chances of colours 5 and 6 only: the refilled cells show which pieces are new.
    LevelData* level = Fixture("match-and-clear.json");
    ASSERT_NE(nullptr, level);
    level->Chances->Clear();
    for (int32_t colour : {5, 6})
    {
        auto* chance = Tarvik::New<LevelChance>();
        chance->UnitId = 1;
        chance->ColorId = colour;
        // Equal weights, so either colour can come. Neither occurs on the starting board, whose
        // pieces have colours 1 to 4.
        chance->Chance = 1.0f;
        level->Chances->Add(chance);
    }
    const BoardRun run = BoardDriver::RunSwaps(level, 1, kSeed, {{{1, 2}, {1, 0}}});
    EXPECT_EQ("", run.error);
    // State 5 is the player's turn and state 2 the resolution. State 2 appears once and the run
    // ends back in 5, so the refill made no new match.
    EXPECT_EQ("0 1 3 5 2 1 3 4 3 5", Joined(run.states)) << "no cascade";
    ASSERT_EQ(1u, run.turns.size());
    EXPECT_EQ(std::vector<int32_t>{3}, run.turns[0].groups);
    EXPECT_EQ(4, level->Turns->Turns);
    // Column 2: the two pieces above the line fell onto it and three new ones came in above them.
    std::string expected = "4 2 a 4 2\n4 1 b 1 4\n2 4 c 1 2\n1 2 1 4 1\n4 1 2 2 u2\n";
    std::set<int32_t> fresh;
    for (int32_t y : {0, 1, 2})
    {
        const int32_t colour = level->GetCell(y, 2)->Element->ColorId;
        EXPECT_TRUE(colour == 5 || colour == 6) << y;
        fresh.insert(colour);
        // A printed row is five cells, four spaces and a line break, 10 characters, and column 2
        // stands at offset 4. For y = 2 the letter to replace is therefore at 24.
        expected[static_cast<std::size_t>(y * 10 + 4)] = static_cast<char>('0' + colour);
    }
    EXPECT_EQ(2u, fresh.size()) << "not all equal";
    EXPECT_EQ(expected, run.board);
    // Each new piece's view starts above the board, one cell further out per piece, and lands on its cell.
    std::vector<std::string> placed;
    for (const std::string& line : UnitView::Journal())
        if ((line.find("ColouredElement5 position") != std::string::npos ||
             line.find("ColouredElement6 position") != std::string::npos))
            placed.push_back(line.substr(line.find("position")));
    // Two lines for each piece, the start and then the landing: rows -3 to 0, -2 to 1 and -1 to 2.
    // All three fall three rows and so keep their distance on the way.
    EXPECT_EQ((std::vector<std::string>{"position 2 -3 -3", "position 2 0 0", "position 2 -2 -2", "position 2 1 1",
                                        "position 2 -1 -1", "position 2 2 2"}),
              placed);

    // Without chances nothing comes in.
    LevelData* bare = Fixture("match-and-clear.json");
    bare->Chances->Clear();
    const BoardRun empty = BoardDriver::RunSwaps(bare, 1, kSeed, {{{1, 2}, {1, 0}}});
    EXPECT_EQ("", empty.error);
    // The two pieces above still fall, but the three cells they leave open stay empty.
    EXPECT_EQ("4 2 . 4 2\n4 1 . 1 4\n2 4 . 1 2\n1 2 1 4 1\n4 1 2 2 u2\n", empty.board);

    // The board's own hint names that move: the piece entering (2, 2) from the left.
    const BoardRun hinted = BoardDriver::Autoplay(Fixture("match-and-clear.json"), 1, kSeed, 1);
    EXPECT_EQ("", hinted.error);
    EXPECT_TRUE(hinted.capped);
    ASSERT_EQ(1u, hinted.turns.size());
    EXPECT_EQ(std::make_tuple(1, 2, 1, 0),
              std::make_tuple(hinted.turns[0].swap.position.m_X, hinted.turns[0].swap.position.m_Y,
                              hinted.turns[0].swap.direction.m_X, hinted.turns[0].swap.direction.m_Y));
}

// A copy of a fixture with some of its text replaced, read as a level.
LevelData* Variant(const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits)
{
    // Works on the text of the file, so small changes need no level file of their own. Unlike
    // Fixture it adds no mission; a test that wants the level to stay open has to add one.
    std::ifstream in(std::string(ZORVA_SOURCE_DIR) + "/game/Tests/Levels/" + name);
    std::stringstream text;
    text << in.rdbuf();
    std::string document = text.str();
    for (const auto& [from, to] : edits)
    {
        // Only the first occurrence is replaced, and each edit searches the result of the ones
        // before it. Text that is not found fails the test and is skipped, so a changed fixture
        // file is noticed.
        const std::size_t at = document.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos)
            document.replace(at, from.size(), to);
    }
    const std::string path = testing::TempDir() + "variant-" + name;
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before ReadLevel opens the file.
    std::ofstream(path) << document;
    std::string error;
    LevelData* level = BoardDriver::ReadLevel(path, error);
    EXPECT_NE(nullptr, level) << error;
    std::remove(path.c_str());
    return level;
}

TEST_F(PlayerMoveTest, TheLastTurnEndsTheLevelLostOrWonByItsMove)
{
    // The level end pays into the project's profile.
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    // The container is the project's and may already hold a profile from elsewhere, so one is
    // bound only when there is none.
    if (!container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
        container->Bind<PlayerProfile>()->AsSingle();
    const std::string lastTurn = R"("Turns": 1, "Flag": true)";

    // The move does not decide the level: no turn is left, no offer is made, and the level ends lost.
    LevelData* lost = Variant("match-and-clear.json", {{R"("Turns": 5, "Flag": false)", lastTurn}});
    ASSERT_NE(nullptr, lost);
    // Keeps a mission open, so that running out of turns decides the level and not the lack of
    // missions.
    gametest::ScriptedMission::AddTo(lost);
    const BoardRun run = BoardDriver::RunSwaps(lost, 1, kSeed, {{{1, 2}, {1, 0}}});
    EXPECT_EQ("", run.error);
    // The states are those of an ordinary move up to the player's turn; with no turn left it leads
    // on to 8, the lost end.
    EXPECT_EQ("0 1 3 5 2 1 3 4 3 5 8", Joined(run.states));
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.lost);
    EXPECT_FALSE(run.won);
    auto* enemy = Tarvik::As<UnitElement>(lost->GetCell(4, 4)->Element);
    ASSERT_NE(nullptr, enemy);
    EXPECT_EQ(70, enemy->get_Health());

    // A tier-2 enemy of 10 and a mission to defeat it: the move's first strike wins the level (no chances,
    // so the settled board shows only what fell).
    LevelData* won = Variant(
        "match-and-clear.json",
        {{R"("Turns": 5, "Flag": false)", lastTurn},
         {R"({"element_type": 2, "color_id": 0})", R"({"element_type": 2, "color_id": 0, "tier": 2})"},
         {R"("turns":)", R"("missions": [{"type": 1, "target_id": 2, "count": 1, "global": true}], "turns":)"}});
    ASSERT_NE(nullptr, won);
    won->Chances->Clear();
    // Tier 2 takes the second entry of the health table, 10, so one strike of power 10 is enough
    // and the mission's count of one is met during the resolution.
    const BoardRun end = BoardDriver::RunSwaps(won, 1, kSeed, {{{1, 2}, {1, 0}}});
    EXPECT_EQ("", end.error);
    // The path leaves the ordinary one after the fall: 3 goes to 7, and the player's turn, where
    // the missing turns would count, is not reached again.
    EXPECT_EQ("0 1 3 5 2 1 3 7", Joined(end.states)) << "state 7, not 8";
    EXPECT_TRUE(end.ended);
    EXPECT_TRUE(end.won);
    EXPECT_FALSE(end.lost);
    EXPECT_TRUE(won->get_Runtime()->FastMode);
    // The winning move is paid for like any other, so the turns are at 0 although the level is
    // won.
    EXPECT_EQ(0, won->Turns->Turns);
    EXPECT_EQ(0, end.turnsLeft);
    // The enemy is gone from the bottom of the last column, so its four pieces moved down one row,
    // from 2 4 2 1 to rows 1 to 4, and left the top cell empty.
    EXPECT_EQ("4 2 . 4 .\n4 1 . 1 2\n2 4 . 1 4\n1 2 1 4 2\n4 1 2 2 1\n", end.board);
}
// Steps that start their last delay again for the next wait: a wait begun while the last still runs is a wait
// of its own, a wait begun after it takes its whole time again, and a closed gate holds it as any other.
TEST_F(PlayerMoveTest, AStepsWaitsEachTakeTheirWholeTimeWhenItStartsItsLastDelayAgain)
{
    LevelData* level = Quiet(5);
    UseClock();
    struct Case
    {
        const char* name;
        std::function<Tarvik::Task*()> wait;
    };
    auto* spawn = Tarvik::New<SpecialSpawnStep>(level);
    auto* apply = Tarvik::New<StatusApplyStep>(level);
    auto* tick = Tarvik::New<StatusTickStep>(level);
    auto* fall = Tarvik::New<FallAnimationStep>(level);
    // Each entry starts a wait on the same step object every time it is called, which is what
    // gives the step a chance to use its last delay again. For the fall step the wait is in Exit.
    const Case cases[] = {
        {"special spawn", [&] { return spawn->Execute(); }},
        {"status apply", [&] { return apply->Execute(); }},
        {"status tick", [&] { return tick->Execute(); }},
        {"fall exit", [&] { return fall->Exit(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The length is measured, not written down, so the checks below hold for any pause a step
        // may be given. It must be more than 1 ms, or half of it would be no time at all.
        const int64_t whole = Finish(c.wait());
        ASSERT_GT(whole, 1);

        // Begun while the last still runs: neither moves the other's end.
        const int64_t start = m_Clock.NowMilliseconds();
        Tarvik::Task* first = c.wait();
        m_Clock.Advance(whole / 2);
        Drain();
        Tarvik::Task* second = c.wait();
        EXPECT_NE(first, second);
        // For a wait of 300 ms the first has 150 left when the second begins. It must end after
        // those 150, not be stretched by the restart.
        EXPECT_EQ(whole - whole / 2, Finish(first));
        EXPECT_FALSE(second->get_IsCompleted());
        Finish(second);
        // The second runs its full length from its own start: 150 + 300 = 450 ms after the first
        // began.
        EXPECT_EQ(whole / 2 + whole, m_Clock.NowMilliseconds() - start);

        // After it: the whole time again, not done at once.
        Tarvik::Task* again = c.wait();
        // A delay that has already ended must not be handed back in its finished state.
        EXPECT_FALSE(again->get_IsCompleted());
        EXPECT_EQ(whole, Finish(again));

        // Begun behind a closed gate: held past its time until the gate opens.
        BoardDelay::SetPaused(true);
        Tarvik::Task* held = c.wait();
        // Ten milliseconds past the end, so time is no longer what holds the wait; only the gate
        // is.
        m_Clock.Advance(whole + 10);
        Drain();
        EXPECT_FALSE(held->get_IsCompleted());
        BoardDelay::SetPaused(false);
        Drain();
        // Opening the gate and one drain are enough. The time spent behind the gate counts, and
        // the wait does not start over.
        EXPECT_TRUE(held->get_IsCompleted());
    }
}
} // namespace
