// The board's level features on small hand-made boards and the virtual task clock: walkers, spreads and
// growers, switches, wanderers and kind-113 effects, actors and chargers, statuses, portals, emitters and the
// limited spawner.

#include "game/Tests/BoardTestFixture.h"
#include "game/board/model/BoardRandom.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardRules.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StageCensus.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardController.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/ElementKindStep.h"
#include "game/board/steps/StrikeAndCountdownSteps.h"
#include "game/board/steps/UnitStepSignals.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/ViewRegistry.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"
#include "game/views/steps/ElementTurnSteps.h"
#include "game/views/steps/LevelStartSteps.h"
#include "game/views/steps/LimitedSpawnSteps.h"
#include "game/views/steps/PortalTransferStep.h"
#include "game/views/steps/SpreadSteps.h"
#include "game/views/steps/StatusSteps.h"
#include "game/views/steps/UnitTurnStep.h"
#include "game/views/steps/WalkerStep.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;

// Checks the level-feature steps by building a tiny board, running one step on it and comparing
// the board, the views' journal, the sounds and the signals with what is expected. The usual path
// is Board, then Put or Piece, then ShowAll where views matter, then Made to create and enable the
// step, and finally Execute with Advance moving the virtual clock. Steps change the cells during
// Execute, while waits and some swaps fall due only as the clock advances. SetUp and TearDown
// matter because the journal, random state, sound output and effect routine are static and outlive
// a single test.
class LevelFeatureTest : public gametest::ClockedBoardTest
{
protected:
    void SetUp() override
    {
        ClockedBoardTest::SetUp();
        ViewRegistry::NewPool();
        // The journal is static, so lines written by an earlier test would otherwise turn up in
        // this one's Notes.
        UnitView::Journal().clear();
        Stats()->DefaultHealth = Ints({10, 20, 30, 40});
        Stats()->DefaultBossHealth = Ints({100, 200, 300});
        // A fixed seed gives each test the same draws whichever tests ran before it. Tests that
        // compare two boards seed again before each turn.
        BoardRandom::InitState(11);
        m_Sounds.clear();
        // Only the name of a sound is recorded; the other two arguments are ignored. The lambda
        // holds this fixture's pointer, so TearDown must clear Output before the fixture goes
        // away.
        GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda(
            [this](Tarvik::String* name, int32_t, float) { m_Sounds.push_back(name->ToUtf8()); });
        m_BoardChanges = 0;
        // Kept in a member because TearDown has to pass the same action object to Unsubscribe. A
        // second lambda with the same body would be a different subscriber.
        m_OnChange = Tarvik::Action<>::FromLambda([this] { ++m_BoardChanges; });
        Bus()->Subscribe<BoardChangeSignal>(m_OnChange);
    }
    void TearDown() override
    {
        Bus()->Unsubscribe<BoardChangeSignal>(m_OnChange);
        GameAudioManager::Output = nullptr;
        // The routine is static on BoardRules, and the kind-113 test installs one that writes to a
        // list local to that test. Clearing it here keeps later tests from running it.
        BoardRules::SetEffectRoutine(nullptr);
        ClockedBoardTest::TearDown();
    }

    // An empty board of plain cells, the whole of it in play, with a turn offer on the table.
    static LevelData* Board(int32_t rows, int32_t columns)
    {
        // Stage corners are given as (column, row) and the far corner is exclusive, so a board of
        // 3 rows and 2 columns gets {0, 0} to {2, 3}. Note that the first two arguments are in the
        // other order, rows first.
        LevelData* level = Level(rows, columns, {0, 0}, {columns, rows});
        level->Turns = Tarvik::New<TurnLimit>();
        level->Turns->Turns = 10;
        // The values are offered in order: the walker exit test hears 5 in the first announcement
        // and 9 in the second.
        level->Turns->OfferValues = Tarvik::Array<int32_t>::New(2);
        (*level->Turns->OfferValues)[0] = 5;
        (*level->Turns->OfferValues)[1] = 9;
        return level;
    }
    template <class T> static T* Put(LevelData* level, int32_t row, int32_t column)
    {
        auto* element = Tarvik::New<T>();
        // The overlay list is set up before the element is placed, because tests add to Overlays
        // directly and the stage census answers yes to everything when an element has no list.
        element->InitializeOverlays();
        level->GetCell(row, column)->SetElement(element);
        return element;
    }
    static ColouredElement* Piece(LevelData* level, int32_t row, int32_t column, int32_t colour = 1)
    {
        ColouredElement* piece = Put<ColouredElement>(level, row, column);
        piece->ColorId = colour;
        return piece;
    }
    // 3 x 2 with plain pieces below the top row, whose cells are the refill cells: a chance of kind-4 pieces,
    // one at a time on the board, the total given, the weight 0.
    static LevelData* ScoutBoard(int32_t total)
    {
        // Nothing is put on row 0, so both top cells are free to be refilled. The weight stays 0,
        // which makes the limited spawner refuse every cell until a test raises it.
        LevelData* level = Board(3, 2);
        level->ScoutData->MaxOnBoard = 1;
        level->ScoutData->Total = total;
        auto* entry = Tarvik::New<LevelChance>();
        entry->UnitId = 4;
        entry->Chance = 1.0f;
        level->Chances->Add(entry);
        for (int32_t r = 1; r < 3; ++r)
            for (int32_t c = 0; c < 2; ++c)
                Piece(level, r, c);
        return level;
    }
    // The effect goes straight into the cell's list without marking the board as changed. A test
    // that adds effects after a census has read the board must call BoardCell::MarkBoardChanged
    // itself, as the effect census test does.
    template <class T> static T* AddEffect(LevelData* level, int32_t row, int32_t column)
    {
        auto* effect = Tarvik::New<T>();
        level->GetCell(row, column)->get_Effects()->Add(effect);
        return effect;
    }
    // Views for every element, each renamed so that its journal lines can be told apart.
    static void ShowAll(LevelData* level)
    {
        // Creating the views writes to the journal too, which is why it is cleared at the end. A
        // name records where the element stood at this moment: the view of a walker that starts at
        // (2,0) stays "v20" after it has moved to (1,0). Row and column are joined without a
        // separator, so names are unambiguous only while both are single digits.
        LevelBuilder::CreateViews(level);
        for (int32_t r = 0; r < level->get_RowCount(); ++r)
            for (int32_t c = 0; c < level->get_ColumnCount(); ++c)
                if (BoardCell* cell = level->GetCellAt(r, c); cell != nullptr && !cell->get_IsEmpty())
                    if (auto* view = ViewOf(level, cell->Element))
                        view->Name = Tarvik::String::New("v" + std::to_string(r) + std::to_string(c));
        UnitView::Journal().clear();
    }
    static ElementView* ViewOf(LevelData* level, ElementBase* element)
    {
        // The lookup goes by the element's id and not by its cell, so it still finds the view
        // after the element has moved.
        return level->GetElementView<ElementView>(element->get_Uid());
    }
    // Returns the journal lines of one view in the order they were written, with the name cut off.
    // The space after the name is part of the match, so "v1" would not pick up lines of "v10".
    static std::vector<std::string> Notes(const std::string& name)
    {
        std::vector<std::string> notes;
        for (const std::string& line : UnitView::Journal())
            if (line.rfind(name + " ", 0) == 0)
                notes.push_back(line.substr(name.size() + 1));
        return notes;
    }
    // Gives 0 for an empty cell, so expectations can compare plain numbers. The cell itself must
    // exist, since it is used without a null check.
    static int32_t Kind(LevelData* level, int32_t row, int32_t column)
    {
        BoardCell* cell = level->GetCellAt(row, column);
        return cell->get_IsEmpty() ? 0 : cell->Element->get_UnitId();
    }
    // Starts the step's run and advances the clock; whether the run is over.
    template <class S> S* Made(LevelData* level)
    {
        // The step is created, enabled and passed to Listen, but no run is started: callers call
        // Execute and Advance themselves. Enabling comes first because a disabled step may do
        // nothing, as the portal test shows.
        auto* step = Tarvik::New<S>(level);
        step->Enable();
        Listen(step);
        return step;
    }

    std::vector<std::string> m_Sounds;
    // Counts BoardChangeSignal since SetUp. Nothing resets it within a test, so expectations are
    // running totals: two switch runs give 2, and a later run without a switch must leave it at 2.
    int32_t m_BoardChanges = 0;
    Tarvik::Action<>* m_OnChange = nullptr;
};

TEST_F(LevelFeatureTest, TheFeatureStepsSitInTheirSlots)
{
    LevelData* level = Board(2, 2);
    // An empty board is enough, since only the place of each step class is checked and not what
    // the step does. Moving a step to another place means changing its pair of numbers here.
    ExpectSlots(level, {{1, 2, PortalTransferStep::StaticClass()},
                        {1, 3, LimitedSpawnerStep::StaticClass()},
                        {2, 17, StatusApplyStep::StaticClass()},
                        {2, 19, EmitterStep::StaticClass()},
                        {4, 1, WalkerStep::StaticClass()},
                        {4, 2, SpreadStep::StaticClass()},
                        {4, 3, ToggleStep::StaticClass()},
                        {4, 4, WanderStep::StaticClass()},
                        {4, 5, GrowerStep::StaticClass()},
                        {4, 6, ElementEffectStep::StaticClass()},
                        {4, 7, StatusTickStep::StaticClass()},
                        {4, 17, UnitTurnStep::StaticClass()}});
}

// ---- Walkers ----

TEST_F(LevelFeatureTest, AWalkerEatsWhatIsUnprotectedAndStopsAtWhatIsNot)
{
    // Row 1 faces the walkers of row 2: a kind-8 piece, a kind-2 unit, a kind-8 piece under a layer.
    LevelData* level = Board(3, 3);
    Put<ElementKind8>(level, 1, 0);
    Put<ElementKind2>(level, 1, 1);
    // The layer is the only difference from the piece at (1,0), so it alone must be what saves
    // this one from being eaten.
    Put<ElementKind8>(level, 1, 2)->Overlays->Add(Tarvik::New<OverlayKind4>());
    // Only the first walker is kept in a variable, because it is the only one expected to move.
    // The other two are blocked, by the kind-2 unit and by the layered piece.
    auto* walker = Put<ElementKind3>(level, 2, 0);
    Put<ElementKind3>(level, 2, 1);
    Put<ElementKind3>(level, 2, 2);
    ShowAll(level);
    auto* step = Made<WalkerStep>(level);

    Tarvik::Task* run = step->Execute();
    // Checked before any time passes: the cells change within Execute, and only the view takes
    // half a second to follow.
    EXPECT_EQ(walker, level->GetCellAt(1, 0)->Element);
    EXPECT_EQ(2, Kind(level, 2, 0)) << "the trail: the level's second walker value";
    EXPECT_EQ(3, Kind(level, 2, 1));
    EXPECT_EQ(3, Kind(level, 2, 2));
    EXPECT_EQ(8, Kind(level, 1, 2));
    EXPECT_EQ((std::vector<std::string>{"spawn 0"}), Notes("v10")) << "the eaten piece's view goes back";
    // The numbers are column, row and seconds. The 0.5 seconds are the same 500 ms the run is
    // waited for below, so changing one without the other would let the turn go on before or after
    // the walk ends.
    EXPECT_EQ((std::vector<std::string>{"tween 0 1 0.5"}), Notes("v20"));
    EXPECT_TRUE(Notes("v21").empty());
    // One walker out of three moved, and one sound is heard. The blocked ones add none.
    EXPECT_EQ((std::vector<std::string>{WalkerStep::kWalkSound}), m_Sounds);
    EXPECT_EQ((std::vector<int32_t>{1}), TakeReports());
    EXPECT_EQ(1, m_BoardChanges);
    // Stopping 1 ms short and then adding it pins the wait to exactly 500 ms, where a single
    // Advance(500) would also pass for a shorter wait. Other tests use the same pattern with 299,
    // 199 and 999.
    Advance(499);
    EXPECT_FALSE(run->get_IsCompleted());
    Advance(1);
    EXPECT_TRUE(run->get_IsCompleted());
    step->CleanUp();
}

TEST_F(LevelFeatureTest, AWalkerArrivingThisTurnWaitsItOutAndATrailTheFactoryCannotMakeIsLeftOut)
{
    LevelData* level = Board(3, 1);
    // SpawnedUnit is the kind a walker leaves behind. 77 is a kind the factory cannot make, so the
    // walk has to succeed without a trail.
    level->RamData->SpawnedUnit = 77;
    auto* walker = Put<ElementKind3>(level, 2, 0);
    // A freshly emitted walker carries this flag. The first run only clears it, and the walk comes
    // in the second run, so a walker does not arrive and move within the same turn.
    walker->Spawning = true;
    auto* step = Made<WalkerStep>(level);

    step->Execute();
    EXPECT_EQ(walker, level->GetCellAt(2, 0)->Element);
    EXPECT_FALSE(walker->Spawning);
    Advance(600);
    // The log is emptied just before the run that leaves the trail, so the count of 1 below
    // belongs to that run alone.
    ClearLog();
    step->Execute();
    EXPECT_EQ(walker, level->GetCellAt(1, 0)->Element) << "it walks the turn after";
    EXPECT_TRUE(level->GetCellAt(2, 0)->get_IsEmpty()) << "no trail of a type the factory lacks";
    int32_t warned = 0;
    for (const std::string& line : Logged())
        warned += line.find("trail type 77") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, warned);
    Advance(600);
    step->CleanUp();
}

TEST_F(LevelFeatureTest, WalkersOnExitsAreAnnouncedAndTheBoardWaitsForEveryReply)
{
    // Walkers on exits with nowhere to go: a wall above each.
    LevelData* level = Board(2, 1);
    // With the wall above it the walker has no step to take, so what follows comes from the exit
    // alone. That is also why no walking sound is expected.
    PutCell(level, 0, 0, Tarvik::New<WallCell>());
    AddEffect<CellEffectKind2>(level, 1, 0);
    Put<ElementKind3>(level, 1, 0);
    ShowAll(level);
    auto* step = Made<WalkerStep>(level);
    std::vector<std::string> heard;
    auto* onWalker = Tarvik::Action<WalkerSignal*>::FromLambda(
        [&](WalkerSignal* s)
        {
            heard.push_back(std::to_string(s->Current) + " " + std::to_string(s->ExitCount) + " " +
                            std::to_string(s->LevelCounter));
        });
    Bus()->Subscribe<WalkerSignal>(onWalker);

    // Sent before any announcement is waiting. Although it is a handled rejection, it must not end
    // the turns, so the step has to remember whether it asked.
    Bus()->Fire(Tarvik::New<ViewReplySignal>(true, false)); // a reply to another request: not the walkers'
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(10, level->Turns->Turns);
    Tarvik::Task* run = step->Execute();
    // The offer value, the number of walkers on exits and the offers taken so far: 5 is the first
    // value, one walker stands on an exit and none has been taken. After the acceptance the next
    // announcement reads "9 1 1".
    EXPECT_EQ((std::vector<std::string>{"5 1 0"}), heard);
    EXPECT_TRUE(m_Sounds.empty());
    // A whole second without an answer does not end the run: it waits for a reply and not for a
    // delay.
    Advance(1000);
    // The first argument says whether the request was handled, the second whether the offer was
    // accepted. (false, true) leaves the step waiting, (true, true) lets the walker out, and
    // (true, false) ends the turns.
    Bus()->Fire(Tarvik::New<ViewReplySignal>(false, true));
    Advance(10);
    EXPECT_FALSE(run->get_IsCompleted()) << "an unhandled reply leaves the board waiting";
    Bus()->Fire(Tarvik::New<ViewReplySignal>(true, true));
    Advance(1);
    EXPECT_TRUE(run->get_IsCompleted());
    EXPECT_TRUE(level->GetCellAt(1, 0)->get_IsEmpty()) << "the walker is let out";
    EXPECT_EQ(1, level->Turns->OffersTaken);
    // Taking the reports also empties them, so the check after the rejection sees only the 8.
    EXPECT_EQ((std::vector<int32_t>{1}), TakeReports());

    // A second announcement waits again; a rejection ends the turns.
    Put<ElementKind3>(level, 1, 0);
    // The same step runs again, so the reply that closed the first wait must not count for this
    // one. It has to stay open until a further reply arrives.
    run = step->Execute();
    EXPECT_EQ("9 1 1", heard.back());
    Advance(100);
    EXPECT_FALSE(run->get_IsCompleted());
    Bus()->Fire(Tarvik::New<ViewReplySignal>(true, false));
    Advance(1);
    EXPECT_TRUE(run->get_IsCompleted());
    // Rejecting drops the remaining turns to 0, sets the flag and reports state 8, where accepting
    // reported state 1.
    EXPECT_EQ(0, level->Turns->Turns);
    EXPECT_TRUE(level->Turns->Flag);
    EXPECT_EQ((std::vector<int32_t>{8}), TakeReports());
    Bus()->Unsubscribe<WalkerSignal>(onWalker);
    step->CleanUp();
}

TEST_F(LevelFeatureTest, AWalkerEntersAPortalAndAppearsAtItsExit)
{
    LevelData* level = Board(3, 2);
    // Kind 6 is the way in and kind 7 the way out, paired by equal PortalId. The walker already
    // stands on the entrance, so it goes to (0,1) and not to the free cell above it at (1,0).
    AddEffect<CellEffectKind6>(level, 2, 0)->PortalId = 4;
    AddEffect<CellEffectKind7>(level, 0, 1)->PortalId = 4;
    auto* walker = Put<ElementKind3>(level, 2, 0);
    ShowAll(level);
    auto* step = Made<WalkerStep>(level);
    step->Execute();
    EXPECT_EQ(walker, level->GetCellAt(0, 1)->Element);
    // The view is set down at the exit first and then tweened to that same spot for half a second.
    // It does not glide across the board, yet the usual walking time still passes.
    EXPECT_EQ((std::vector<std::string>{"position 1 0 0", "tween 1 0 0.5"}), Notes("v20"));
    Advance(500);
    step->CleanUp();
}

// ---- Spreads and growers ----

TEST_F(LevelFeatureTest, TheSpreadActionsAreTheWeightsAddedUntilTheyReachTheDraw)
{
    const struct
    {
        int32_t draw, actions;
    } cases[] = {{0, 1}, {40, 1}, {41, 2}, {70, 2}, {71, 3}, {90, 3}, {91, 4}, {99, 4}};
    // The running sums are 40, 70, 90 and 100, and the answer is the position of the first sum not
    // below the draw. A draw of 40 is reached by the first weight and gives 1, while 41 needs the
    // second and gives 2. The cases sit on both sides of each border.
    Tarvik::List<int32_t>* weights = Ints({40, 30, 20, 10});
    for (const auto& c : cases)
        EXPECT_EQ(c.actions, SpreadStep::ActionsFor(weights, c.draw)) << c.draw;
}

TEST_F(LevelFeatureTest, WithThreeTargetsASpreadUpgradesTwiceThenSpreadsTwice)
{
    // Sources at (0,1) and (1,1); walls beside the upper one; three plain pieces beside the lower one.
    Stats()->SpreadActionWeights = Ints({0, 0, 0, 1000000});
    LevelData* level = Board(3, 3);
    PutCell(level, 0, 0, Tarvik::New<WallCell>());
    PutCell(level, 0, 2, Tarvik::New<WallCell>());
    PutCell(level, 2, 0, Tarvik::New<WallCell>());
    PutCell(level, 2, 2, Tarvik::New<WallCell>());
    // In these loops the vector holds (row, column), as Piece and GetCellAt take them. A cell's
    // Position is the other way round, with the column in m_X.
    for (Vector2Int at : {Vector2Int(0, 1), Vector2Int(1, 1)})
        Piece(level, at.m_X, at.m_Y)->Overlays->Add(Tarvik::New<OverlayKind9>());
    Piece(level, 1, 0);
    Piece(level, 1, 2);
    Piece(level, 2, 1);
    ShowAll(level);
    auto* step = Made<SpreadStep>(level);
    // A cell is accepted for the kind-9 layer on its element. The plain piece at (1,0) is a
    // possible target but not a source, so it is refused.
    EXPECT_TRUE(step->AcceptsCell(level->GetCellAt(1, 1)));
    EXPECT_FALSE(step->AcceptsCell(level->GetCellAt(1, 0)));

    // Spreading asks for no waiting time, so the run is over without the clock moving.
    EXPECT_TRUE(step->Execute()->get_IsCompleted());
    for (Vector2Int at : {Vector2Int(0, 1), Vector2Int(1, 1)})
        EXPECT_EQ(2, BoardQuery::FindOverlay<OverlayKind9>(level->GetCellAt(at.m_X, at.m_Y)->Element)->get_Level());
    // The four actions divide into two upgrades, one for each source from level 1 to 2, and two
    // new layers at level 1. Which two of the three pieces receive them depends on the draw, so
    // only their number is checked.
    int32_t spread = 0;
    for (Vector2Int at : {Vector2Int(1, 0), Vector2Int(1, 2), Vector2Int(2, 1)})
        if (auto* layer = BoardQuery::FindOverlay<OverlayKind9>(level->GetCellAt(at.m_X, at.m_Y)->Element))
        {
            EXPECT_EQ(1, layer->get_Level());
            ++spread;
        }
    EXPECT_EQ(2, spread);
}

TEST_F(LevelFeatureTest, WithoutTargetsASpreadHasFourActionsForUpgradesAndAnEmptyCellGetsASpreadElement)
{
    Stats()->SpreadActionWeights = Ints({0, 0, 0, 1000000});
    // All four cells of the row are sources, so there is nothing to spread to and the four actions
    // upgrade each source once.
    LevelData* level = Board(1, 4);
    for (int32_t c = 0; c < 4; ++c)
        Piece(level, 0, c)->Overlays->Add(Tarvik::New<OverlayKind9>());
    Made<SpreadStep>(level)->Execute();
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_EQ(2, BoardQuery::FindOverlay<OverlayKind9>(level->GetCellAt(0, c)->Element)->get_Level()) << c;

    // One source at level 2, an empty cell beside it: the spread brings a spread element there.
    LevelData* open = Board(1, 2);
    auto* layer = Tarvik::New<OverlayKind9>();
    layer->set_Level(2);
    Piece(open, 0, 0)->Overlays->Add(layer);
    Made<SpreadStep>(open)->Execute();
    // Asserted and not just expected, because the next lines read the element in that cell and
    // would follow a null pointer if nothing had been placed.
    ASSERT_EQ(11, Kind(open, 0, 1));
    EXPECT_NE(nullptr, BoardQuery::FindOverlay<OverlayKind9>(open->GetCellAt(0, 1)->Element));
    // This board never went through ShowAll, so the view must have been made by the step along
    // with the element.
    EXPECT_NE(nullptr, ViewOf(open, open->GetCellAt(0, 1)->Element));
}

TEST_F(LevelFeatureTest, ASpreadStepPlaysEveryTurnAsANewStepWouldOnTheSameBoard)
{
    // Two like boards, one played by a step that serves every turn, the other by a new step each turn, each
    // turn from the same draws: the lists a step keeps from turn to turn carry nothing into the next.
    Stats()->SpreadActionWeights = Ints({25, 25, 25, 25});
    const auto make = []
    {
        LevelData* level = Board(5, 5);
        // More sources apart than a turn's budget upgrades: some wait for a later turn.
        for (Vector2Int at : {Vector2Int(0, 0), Vector2Int(0, 4), Vector2Int(4, 0), Vector2Int(4, 4)})
            Piece(level, at.m_X, at.m_Y)->Overlays->Add(Tarvik::New<OverlayKind9>());
        // These two pieces touch the corner source at (0,0) and the one at (3,4) touches the
        // source at (4,4). The piece in the middle has no source beside it at the start.
        Piece(level, 0, 1);
        Piece(level, 1, 0);
        Piece(level, 2, 2);
        Piece(level, 3, 4);
        return level;
    };
    const auto layers = [](LevelData* level)
    {
        std::string text;
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t c = 0; c < 5; ++c)
            {
                BoardCell* cell = level->GetCellAt(r, c);
                auto* layer = cell->get_IsEmpty() ? nullptr : BoardQuery::FindOverlay<OverlayKind9>(cell->Element);
                // Each cell is written as kind and layer level, such as "1:2 " for a plain piece
                // with a layer at level 2. Comparing the texts therefore catches a different
                // target as well as a different level.
                text += std::to_string(Kind(level, r, c)) + ":" + std::to_string(layer ? layer->get_Level() : 0) + " ";
            }
        return text;
    };
    LevelData* kept = make();
    LevelData* fresh = make();
    auto* step = Made<SpreadStep>(kept);
    // Starts out empty, so the comparison in the first turn passes whatever the step did. It
    // checks for progress from the second turn on.
    std::string before;
    for (int32_t turn = 0; turn < 6; ++turn)
    {
        SCOPED_TRACE(turn);
        // Seeded before each of the two runs and not once per turn, since the first run uses up
        // draws and the second would otherwise start from another point in the sequence.
        BoardRandom::InitState(100 + turn);
        step->Execute();
        BoardRandom::InitState(100 + turn);
        Made<SpreadStep>(fresh)->Execute();
        EXPECT_EQ(layers(fresh), layers(kept));
        EXPECT_NE(before, layers(kept)) << "every turn spreads or thickens";
        before = layers(kept);
    }
}

TEST_F(LevelFeatureTest, AShooterFiresEveryIntervalWhileItCarriesNothing)
{
    LevelData* level = Board(2, 3);
    auto* shooter = Put<ElementKind14>(level, 0, 0);
    shooter->Interval = 3;
    // The count goes from 1 to 0 on the first run, which fires and starts again from 3. Runs two
    // and three bring it to 2 and 1, and run four reaches 0 and fires again, hence runs 1 and 4.
    shooter->Count = 1;
    for (int32_t c = 0; c < 3; ++c)
        Piece(level, 1, c, c + 1);
    ShowAll(level);
    auto* step = Made<GrowerStep>(level);
    std::vector<int32_t> fired;
    for (int32_t run = 1; run <= 5; ++run)
    {
        // Cleared on each run, so any line for "v00" afterwards means that the shooter acted in
        // this run.
        UnitView::Journal().clear();
        step->Execute();
        Advance(300);
        if (!Notes("v00").empty())
            fired.push_back(run);
    }
    EXPECT_EQ((std::vector<int32_t>{1, 4}), fired);
    int32_t marked = 0;
    for (int32_t c = 0; c < 3; ++c)
        marked += BoardQuery::FindOverlay<OverlayKind4>(level->GetCellAt(1, c)->Element) != nullptr ? 1 : 0;
    // Two shots leave two marked pieces, so the second shot did not pick the piece already marked
    // by the first.
    EXPECT_EQ(2, marked) << "each shot marks a plain piece";

    shooter->Overlays->Add(Tarvik::New<OverlayKind8>());
    // Changed in place, as the board's own steps change overlays: the whole-stage reads see it.
    BoardCell::MarkBoardChanged();
    // The count is compared with its value at this point and not with a fixed number, so the check
    // holds wherever the five earlier runs left the countdown.
    const int32_t before = shooter->Count;
    step->Execute();
    Advance(300);
    EXPECT_EQ(before, shooter->Count) << "a shooter carrying a feature does not count down";
}

TEST_F(LevelFeatureTest, AGrowerAtZeroSwapsItsElement300MsAfterItsEffect)
{
    LevelData* level = Board(1, 3);
    auto* grow = Tarvik::New<OverlayKind1>();
    grow->Current = 1;
    // For this overlay Total is not a sum but the kind the element turns into: the cell ends up
    // holding a kind-2 unit. Current is the countdown, and at 1 it reaches zero in the coming run.
    grow->Total = 2;
    Piece(level, 0, 0)->Overlays->Add(grow);
    auto* broken = Tarvik::New<OverlayKind1>();
    broken->Current = 1;
    // Its countdown ends in the same run as the first one's, but kind 77 cannot be made. The old
    // piece must stay, since removing it before knowing that a new one exists would leave a hole.
    broken->Total = 77;
    Piece(level, 0, 1)->Overlays->Add(broken);
    auto* status = Tarvik::New<OverlayKind1>(); // a counter without a type: no grower
    Piece(level, 0, 2)->Overlays->Add(status);
    ShowAll(level);
    auto* step = Made<GrowerStep>(level);
    Tarvik::Task* run = step->Execute();
    // Two growers reach zero in this run, yet the board change is announced once.
    EXPECT_EQ(1, m_BoardChanges);
    Advance(299);
    EXPECT_EQ(1, Kind(level, 0, 0));
    // Up to the last millisecond both the old element and its view are untouched. Cell and view
    // change together at 300 ms.
    EXPECT_TRUE(Notes("v00").empty());
    Advance(1);
    EXPECT_EQ(2, Kind(level, 0, 0));
    // "spawn 0" is the line a view writes when it is handed back. The element that takes its place
    // has another id and needs a view of its own, which the next check looks for.
    EXPECT_EQ((std::vector<std::string>{"spawn 0"}), Notes("v00"));
    EXPECT_NE(nullptr, ViewOf(level, level->GetCellAt(0, 0)->Element));
    EXPECT_EQ(1, Kind(level, 0, 1)) << "a grow type the factory lacks leaves the cell as it is";
    EXPECT_EQ(0, status->Current);
    EXPECT_TRUE(run->get_IsCompleted());
}

// ---- The stage census the unit phase's steps ask ----

TEST_F(LevelFeatureTest, TheStageCensusSeesEveryElementAndOverlayPlacedSinceItsLastRead)
{
    LevelData* level = Board(2, 2);
    Piece(level, 0, 0);
    // The census is asked for again after each change: Of is where a changed board gets noticed,
    // so an answer from an earlier call should not be relied on after the board has changed.
    const StageCensus* census = &StageCensus::Of(level);
    EXPECT_TRUE(census->MayHoldUnit(1));
    EXPECT_FALSE(census->MayHold<ElementKind13>());
    EXPECT_FALSE(census->MayHoldOverlayKind(6));

    // Each change goes through the cell or marks the board, as the board's steps change it.
    Put<ElementKind13>(level, 1, 1);
    census = &StageCensus::Of(level);
    EXPECT_TRUE(census->MayHold<ElementKind13>());
    EXPECT_TRUE(census->MayHoldUnit(level->GetCellAt(1, 1)->Element->get_UnitId()));
    level->GetCellAt(0, 0)->Element->Overlays->Add(Tarvik::New<OverlayKind6>());
    BoardCell::MarkBoardChanged();
    census = &StageCensus::Of(level);
    EXPECT_TRUE(census->MayHoldOverlayKind(6));
    EXPECT_TRUE(census->MayHold<OverlayKind6>());
    // Removal has to be noticed as well as arrival, and through the cell alone.
    level->GetCellAt(1, 1)->SetElement(nullptr);
    EXPECT_FALSE(StageCensus::Of(level).MayHold<ElementKind13>());

    // Another board is read for itself, though nothing changed in between.
    LevelData* other = Board(1, 1);
    Put<ElementKind15>(other, 0, 0);
    EXPECT_TRUE(StageCensus::Of(other).MayHold<ElementKind15>());
    // Asking about the first board again right after the second must not return the second board's
    // answer. The result has to be tied to the board and not only to whether something has
    // changed.
    EXPECT_FALSE(StageCensus::Of(level).MayHold<ElementKind15>());

    // An element without its overlay list cannot be told: every answer is yes, so that the steps walk.
    auto* bare = Tarvik::New<ColouredElement>();
    bare->Overlays = nullptr;
    level->GetCellAt(0, 1)->SetElement(bare);
    // The answers may err only towards yes. A wrong no would make a step skip elements that are
    // there, while a wrong yes costs it no more than a walk over the board.
    EXPECT_TRUE(StageCensus::Of(level).MayHold<ElementKind14>());
    EXPECT_TRUE(StageCensus::Of(level).MayHoldOverlayKind(5));
}

TEST_F(LevelFeatureTest, TheStageCensusCountsTheCurrentStageAloneWhereverItLiesInTheMap)
{
    // A 4 x 5 map with two stages apart from its edges; a switch put on each cell of the map in turn.
    LevelData* level = Level(4, 5, {1, 1}, {4, 3});
    level->Stages->Add(Tarvik::New<LevelStage>(Vector2Int(0, 2), Vector2Int(2, 4)));
    for (int32_t stage = 0; stage < 2; ++stage)
    {
        level->CurrentStage = stage;
        const Vector2Int from = (*level->Stages)[stage]->From;
        const Vector2Int to = (*level->Stages)[stage]->To;
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 5; ++column)
            {
                SCOPED_TRACE("stage " + std::to_string(stage) + " at " + std::to_string(row) + ", " +
                             std::to_string(column));
                auto* flip = Tarvik::New<ElementKind13>();
                flip->InitializeOverlays();
                level->GetCellAt(row, column)->SetElement(flip);
                const bool onStage = column >= from.m_X && column < to.m_X && row >= from.m_Y && row < to.m_Y;
                EXPECT_EQ(onStage, StageCensus::Of(level).MayHold<ElementKind13>());
                EXPECT_EQ(onStage, StageCensus::Of(level).MayHoldUnit(13));
                // The switch is taken away before the next cell is tried, so one left on the stage
                // cannot answer for a later position off it.
                level->GetCellAt(row, column)->SetElement(nullptr);
            }
    }
}

TEST_F(LevelFeatureTest, TheEffectCensusSeesEveryEffectClassOnTheWholeMapSinceItsLastRead)
{
    // A 3 x 3 map whose stage is its top row: effects off the stage count too.
    LevelData* level = Level(3, 3, {0, 0}, {3, 1});
    const EffectCensus* census = &EffectCensus::Of(level);
    EXPECT_FALSE(census->MayHold<CellEffectBase>());
    const struct
    {
        const char* name;
        std::function<CellEffectBase*()> make;
        Tarvik::Class* klass;
    } cases[] = {{"link", [] { return Tarvik::New<CellEffectKind8>(); }, CellEffectKind8::StaticClass()},
                 {"portal entry", [] { return Tarvik::New<CellEffectKind6>(); }, CellEffectKind6::StaticClass()},
                 {"portal exit", [] { return Tarvik::New<CellEffectKind7>(); }, CellEffectKind7::StaticClass()},
                 {"phase tag", [] { return Tarvik::New<CellEffectKind102>(); }, CellEffectKind102::StaticClass()},
                 {"territory", [] { return Tarvik::New<CellEffectKind108>(); }, CellEffectKind108::StaticClass()}};
    for (const auto& placed : cases)
    {
        SCOPED_TRACE(placed.name);
        CellEffectBase* effect = placed.make();
        // Row 2 lies outside the stage, which is row 0 only. The stage census would not count an
        // element there, but the effect census has to.
        level->GetCellAt(2, 1)->get_Effects()->Add(effect);
        BoardCell::MarkBoardChanged();
        census = &EffectCensus::Of(level);
        for (const auto& asked : cases)
            EXPECT_EQ(asked.klass == placed.klass, census->MayHoldClass(asked.klass)) << asked.name;
        EXPECT_TRUE(census->MayHold<CellEffectBase>()) << "a base class of the effect's";
        level->GetCellAt(2, 1)->get_Effects()->Remove(effect);
        BoardCell::MarkBoardChanged();
        // The removal needs its own mark: the list is edited directly, and without it the next
        // read could still hold the earlier answer.
        EXPECT_FALSE(EffectCensus::Of(level).MayHoldClass(placed.klass));
    }
    // Another map is read for itself, though nothing changed in between.
    LevelData* other = Level(1, 1, {0, 0}, {1, 1});
    other->GetCellAt(0, 0)->get_Effects()->Add(Tarvik::New<CellEffectKind8>());
    EXPECT_TRUE(EffectCensus::Of(other).MayHold<CellEffectKind8>());
    EXPECT_FALSE(EffectCensus::Of(level).MayHold<CellEffectKind8>());
}

TEST_F(LevelFeatureTest, ASwitchPlacedAfterATurnWithoutOneFlipsOnTheNextTurn)
{
    LevelData* level = Board(1, 2);
    Piece(level, 0, 0);
    Piece(level, 0, 1, 2);
    ShowAll(level);
    auto* toggle = Made<ToggleStep>(level);
    // This first run lets the step see a board without switches. If it kept that finding for later
    // turns, the switch placed below would stay as it is.
    EXPECT_TRUE(toggle->Execute()->get_IsCompleted());
    EXPECT_EQ(0, m_BoardChanges);
    auto* flip = Put<ElementKind13>(level, 0, 1);
    flip->Shielded = true;
    Tarvik::Task* run = toggle->Execute();
    // The state flips during Execute, and the 300 ms that follow are only waited out.
    EXPECT_FALSE(flip->Shielded) << "the switch placed since flips";
    EXPECT_EQ(1, m_BoardChanges);
    Advance(300);
    EXPECT_TRUE(run->get_IsCompleted());
}

// ---- Switches, wanderers, kind-113 effects ----

TEST_F(LevelFeatureTest, ASwitchFlipsEveryRunWithItsIndicator)
{
    LevelData* level = Board(1, 1);
    Put<ElementKind13>(level, 0, 0)->Shielded = true;
    ShowAll(level);
    auto* step = Made<ToggleStep>(level);
    // These lines come from making and enabling the step, before any run: a switch shows its state
    // from the start. ShowAll had emptied the journal, so they cannot come from creating the
    // views.
    EXPECT_EQ((std::vector<std::string>{"child Indicators/Switch 0", "switch 1", "look On"}), Notes("v00"));
    for (const char* state : {"0", "1"})
    {
        UnitView::Journal().clear();
        Tarvik::Task* run = step->Execute();
        // A flip writes the same group of lines as the first display, and the entry at index 1 is
        // the one with the state. Starting from shielded, the first run shows 0 and the second
        // shows 1.
        EXPECT_EQ(std::string("switch ") + state, Notes("v00")[1]);
        Advance(299);
        EXPECT_FALSE(run->get_IsCompleted());
        Advance(1);
        EXPECT_TRUE(run->get_IsCompleted());
    }
    EXPECT_EQ(2, m_BoardChanges);

    LevelData* none = Board(1, 1);
    // Without a switch the run is over at once. The 300 ms are spent only when there is something
    // to see.
    EXPECT_TRUE(Made<ToggleStep>(none)->Execute()->get_IsCompleted());
    EXPECT_EQ(2, m_BoardChanges) << "no switch: no signal and no wait";
}

TEST_F(LevelFeatureTest, OfTwoWanderersBesideOneFreeRoamCellTheFirstTakesIt)
{
    LevelData* level = Board(1, 3);
    // All three cells allow roaming, so the only obstacle is occupancy: the middle cell is the one
    // free neighbour of both wanderers.
    for (int32_t c = 0; c < 3; ++c)
        AddEffect<CellEffectKind3>(level, 0, c);
    auto* first = Put<ElementKind17>(level, 0, 0);
    auto* second = Put<ElementKind17>(level, 0, 2);
    // Not on a roam cell: it never wanders.
    LevelData* fenced = Board(1, 2);
    auto* stay = Put<ElementKind17>(fenced, 0, 0);
    auto* step = Made<WanderStep>(level);
    Tarvik::Task* run = step->Execute();
    EXPECT_EQ(first, level->GetCellAt(0, 1)->Element);
    // Once the first has moved in, the second has no free neighbour. The cell at (0,0) is empty
    // now but lies two cells away.
    EXPECT_EQ(second, level->GetCellAt(0, 2)->Element);
    Advance(300);
    EXPECT_TRUE(run->get_IsCompleted());
    EXPECT_TRUE(Made<WanderStep>(fenced)->Execute()->get_IsCompleted());
    EXPECT_EQ(stay, fenced->GetCellAt(0, 0)->Element);
}

TEST_F(LevelFeatureTest, AWanderStepPlaysEveryTurnAsANewStepWouldOnTheSameBoard)
{
    // As with spreads: a step kept from turn to turn against a new one each turn, from the same draws.
    const auto make = []
    {
        LevelData* level = Board(3, 4);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 4; ++c)
                if (r != 1 || c != 1)
                    AddEffect<CellEffectKind3>(level, r, c);
        Put<ElementKind17>(level, 0, 0);
        Put<ElementKind17>(level, 2, 3);
        Put<ElementKind17>(level, 1, 3);
        return level;
    };
    const auto places = [](LevelData* level)
    {
        std::string text;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 4; ++c)
                text += std::to_string(Kind(level, r, c));
        return text;
    };
    LevelData* kept = make();
    LevelData* fresh = make();
    auto* step = Made<WanderStep>(kept);
    std::string before = places(kept);
    for (int32_t turn = 0; turn < 6; ++turn)
    {
        SCOPED_TRACE(turn);
        BoardRandom::InitState(200 + turn);
        Tarvik::Task* keptRun = step->Execute();
        BoardRandom::InitState(200 + turn);
        // Both runs share one clock and start at the same moment, so the 300 ms below finish both
        // of them.
        Tarvik::Task* freshRun = Made<WanderStep>(fresh)->Execute();
        Advance(299);
        EXPECT_FALSE(keptRun->get_IsCompleted()) << "the moves are waited for";
        Advance(1);
        EXPECT_TRUE(keptRun->get_IsCompleted());
        EXPECT_TRUE(freshRun->get_IsCompleted());
        EXPECT_EQ(places(fresh), places(kept));
        EXPECT_NE(before, places(kept)) << "some wanderer moves every turn";
        before = places(kept);
    }
}

TEST_F(LevelFeatureTest, Kind113ElementsPlayTheirEffectsOneAfterAnother)
{
    LevelData* level = Board(1, 3);
    Put<ElementKind113>(level, 0, 0);
    Put<ElementKind113>(level, 0, 2);
    ShowAll(level);
    EXPECT_TRUE(Made<ElementEffectStep>(level)->Execute()->get_IsCompleted()) << "the game's rules give none";

    // The routine's lambda captures nothing and reaches the list through this static pointer
    // instead, which a lambda may use without capturing it. The list itself belongs to this test
    // and is checked directly.
    static std::vector<int32_t>* applied = nullptr;
    std::vector<int32_t> order;
    applied = &order;
    BoardRules::SetEffectRoutine(
        [](int32_t, LevelData*, BoardCell* cell) -> BoardEffect*
        {
            auto* effect = Tarvik::New<BoardEffect>();
            const int32_t column = cell->Position.m_X;
            // The column is copied into the action because it runs later, after the routine has
            // returned. It serves as the mark of whose effect was applied.
            effect->Apply = Tarvik::Action<>::FromLambda([column] { applied->push_back(column); });
            return effect;
        });
    Tarvik::Task* run = Made<ElementEffectStep>(level)->Execute();
    // Only the first element has started. Its effect is applied at 300 ms, and the second
    // element's action begins at that same moment, so two elements take 600 ms in all.
    EXPECT_EQ((std::vector<std::string>{"action"}), Notes("v00"));
    EXPECT_TRUE(Notes("v02").empty());
    Advance(300);
    EXPECT_EQ((std::vector<int32_t>{0}), order);
    EXPECT_EQ((std::vector<std::string>{"action"}), Notes("v02"));
    Advance(300);
    EXPECT_EQ((std::vector<int32_t>{0, 2}), order);
    EXPECT_TRUE(run->get_IsCompleted());
}

// ---- Actors and chargers ----

TEST_F(LevelFeatureTest, EveryActorChargesTheMetersBy15PercentOfTheirMaximum)
{
    const struct
    {
        int32_t maximum, value, after;
    } cases[] = {{20, 15, 18}, {6, 2, 2}, {20, 19, 20}};
    for (const auto& c : cases)
    {
        LevelData* level = Board(1, 2);
        Put<ElementKind18>(level, 0, 0);
        auto* charger = Put<ElementKind15>(level, 0, 1);
        charger->Threshold = c.maximum;
        charger->HitCount = c.value;
        Tarvik::Task* run = Made<UnitTurnStep>(level)->Execute();
        EXPECT_EQ(c.after, charger->HitCount) << c.maximum << " " << c.value;
        Advance(1000);
        EXPECT_TRUE(run->get_IsCompleted());
    }

    // Two actors: two charges, each shown, and one wait of a second. A disabled actor does not act.
    LevelData* level = Board(1, 4);
    Put<ElementKind18>(level, 0, 0);
    Put<ElementKind18>(level, 0, 1);
    // The status overlay is what disables this actor. If it acted as well, the meter would end at
    // 45 and not 30.
    Put<ElementKind18>(level, 0, 2)->Overlays->Add(Tarvik::New<StatusOverlay>());
    auto* charger = Put<ElementKind15>(level, 0, 3);
    charger->Threshold = 100;
    ShowAll(level);
    Tarvik::Task* run = Made<UnitTurnStep>(level)->Execute();
    EXPECT_EQ(30, charger->HitCount);
    // Each charge adds 15 to a maximum of 100 and is shown separately. The fill shown lies 0.15
    // above the plain fraction: 15 of 100 appears as 0.3 and 30 of 100 as 0.45.
    EXPECT_EQ((std::vector<std::string>{"fill 0.3", "fill 0.45"}), Notes("v03"));
    EXPECT_TRUE(Notes("v02").empty());
    // The second is waited once for all actors together. One wait per actor would still be running
    // after this.
    Advance(999);
    EXPECT_FALSE(run->get_IsCompleted());
    Advance(1);
    EXPECT_TRUE(run->get_IsCompleted());

    LevelData* idle = Board(1, 1);
    EXPECT_TRUE(Made<UnitTurnStep>(idle)->Execute()->get_IsCompleted()) << "no actor: no wait";
}

// ---- Statuses ----

TEST_F(LevelFeatureTest, AnElementHitTwiceCarriesOneDamageStatusThatTicksThreeTimes)
{
    Stats()->DefaultHealth = Ints({100});
    LevelData* level = Board(1, 3);
    ColouredElement* attacker = Piece(level, 0, 0);
    // This overlay on the attacker is what gives its hits a damage status. The plain piece has
    // none and serves as the contrast.
    attacker->Overlays->Add(Tarvik::New<OverlayKind3>());
    ColouredElement* plain = Piece(level, 0, 1);
    auto* target = Put<ElementKind2>(level, 0, 2);
    ShowAll(level);
    // Made before the hits are fired, because the step has to be listening to collect them. The
    // status reaches the target when Execute runs.
    auto* apply = Made<StatusApplyStep>(level);
    for (ElementBase* from :
         {static_cast<ElementBase*>(attacker), static_cast<ElementBase*>(attacker), static_cast<ElementBase*>(plain)})
    {
        auto* hit = Tarvik::New<UnitHitSignal>();
        hit->Attacker = from;
        hit->Target = target;
        Bus()->Fire(hit);
    }
    Tarvik::Task* run = apply->Execute();
    int32_t statuses = 0;
    for (BoardElementBase* overlay : *target->Overlays)
        statuses += overlay->get_TypeId() == 6 ? 1 : 0;
    // The attacker's second hit and the plain hit add no further status, so the ticks below come
    // from a single one.
    EXPECT_EQ(1, statuses);
    Advance(200);
    EXPECT_TRUE(run->get_IsCompleted());
    apply->CleanUp();

    auto* tick = Made<StatusTickStep>(level);
    std::vector<int32_t> health;
    // One pass more than the status lasts. It takes 10 health in each of three passes, from 100
    // down to 70, and the fourth must change nothing.
    for (int32_t pass = 0; pass < 4; ++pass)
    {
        tick->Execute();
        Advance(200);
        health.push_back(target->get_Health());
    }
    EXPECT_EQ((std::vector<int32_t>{90, 80, 70, 70}), health);
    EXPECT_EQ(nullptr, BoardQuery::FindOverlay<OverlayKind6>(target));
    // The third pass still reports although the status ends in it, giving three reports for four
    // passes.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1}), TakeReports()) << "state 1 while a status ticks, not after";
}

TEST_F(LevelFeatureTest, SpentViewsGoBackEvery500MsAndTheTickEnds200MsLater)
{
    Stats()->DefaultHealth = Ints({10});
    LevelData* level = Board(1, 4);
    for (int32_t c = 0; c < 4; ++c)
    {
        auto* unit = Put<ElementKind2>(level, 0, c);
        auto* status = Tarvik::New<OverlayKind6>();
        status->Value = 1;
        unit->Overlays->Add(status);
    }
    auto* countdown = Tarvik::New<OverlayKind5>();
    countdown->Countdown = 2;
    // Inserted at the front because the first status on an element decides what the tick does.
    // This unit counts down from 2 to 1, and its kind-6 status, though present, does not act in
    // this run.
    level->GetCellAt(0, 0)->Element->Overlays->Insert(0, countdown);
    ShowAll(level);
    Tarvik::Task* run = Made<StatusTickStep>(level)->Execute();
    std::vector<int64_t> handedBack;
    // The clock moves in single milliseconds so that the time of each handed-back view can be read
    // exactly. The upper limit makes a run that does not finish fail the check after the loop.
    for (int64_t ms = 1; ms <= 1800; ++ms)
    {
        Advance(1);
        for (const char* name : {"v00", "v01", "v02", "v03"})
            for (const std::string& note : Notes(name))
                if (note == "spawn 0")
                    handedBack.push_back(ms);
        // Cleared after each millisecond, otherwise one returned view would be counted again at
        // every later step.
        UnitView::Journal().clear();
        if (run->get_IsCompleted())
        {
            // Three units give their views back at 500, 1000 and 1500 ms, and the closing 200 ms
            // bring the end to 1700.
            EXPECT_EQ(1700, ms);
            break;
        }
    }
    EXPECT_TRUE(run->get_IsCompleted());
    EXPECT_EQ((std::vector<int64_t>{500, 1000, 1500}), handedBack)
        << "the element whose first status is a countdown only counts that down";
    EXPECT_EQ(1, countdown->Countdown);
}

TEST_F(LevelFeatureTest, WithNothingToApplyOrTickTheStatusStepsStillHoldTheTurn200Ms)
{
    LevelData* level = Board(1, 2);
    Piece(level, 0, 0);
    int32_t requested = 0;
    auto* onDelay = Tarvik::Action<>::FromLambda([&requested] { ++requested; });
    Bus()->Subscribe<DelayRequestedSignal>(onDelay);
    const struct
    {
        const char* name;
        // Each step is made inside its own case and not in advance, so only one of the two is in
        // use at a time.
        std::function<BoardStep*()> make;
    } cases[] = {{"apply", [&] { return static_cast<BoardStep*>(Made<StatusApplyStep>(level)); }},
                 {"tick", [&] { return static_cast<BoardStep*>(Made<StatusTickStep>(level)); }}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoardStep* step = c.make();
        // The second pass shows that the wait belongs to each run and is not something the step
        // does only the first time.
        for (int32_t pass = 0; pass < 2; ++pass)
        {
            requested = 0;
            Tarvik::Task* run = step->Execute();
            // Counts the requests as well as the time. Two shorter waits adding up to 200 ms would
            // pass the clock checks but not this one.
            EXPECT_EQ(1, requested) << "one wait asked for";
            Advance(199);
            EXPECT_FALSE(run->get_IsCompleted());
            Advance(1);
            EXPECT_TRUE(run->get_IsCompletedSuccessfully());
        }
        step->CleanUp();
    }
    Bus()->Unsubscribe<DelayRequestedSignal>(onDelay);
    EXPECT_TRUE(TakeReports().empty()) << "no status ticked";
}

// ---- Portals ----

TEST_F(LevelFeatureTest, OfTwoEntrancesOnOneChannelTheFirstTransfersAndTheSecondWaits)
{
    LevelData* level = Board(2, 3);
    AddEffect<CellEffectKind6>(level, 0, 0)->PortalId = 1;
    AddEffect<CellEffectKind6>(level, 0, 1)->PortalId = 1;
    AddEffect<CellEffectKind7>(level, 1, 2)->PortalId = 1;
    // This entrance has a piece on it and no exit with number 2 anywhere, so the step has to cope
    // with a channel that leads nowhere while it serves channel 1.
    AddEffect<CellEffectKind6>(level, 1, 0)->PortalId = 2; // no outlet on its channel
    ColouredElement* first = Piece(level, 0, 0);
    ColouredElement* second = Piece(level, 0, 1);
    Piece(level, 1, 0);
    ShowAll(level);
    auto* step = Made<PortalTransferStep>(level);
    EXPECT_TRUE(step->Execute()->get_IsCompleted());
    EXPECT_EQ(first, level->GetCellAt(1, 2)->Element);
    // The exit is taken by the first piece, so the second keeps its place and is not lost or
    // stacked.
    EXPECT_EQ(second, level->GetCellAt(0, 1)->Element);
    EXPECT_TRUE(level->GetCellAt(0, 0)->get_IsEmpty());
    EXPECT_EQ((std::vector<int32_t>{1}), TakeReports());
    EXPECT_EQ(-150, ViewOf(level, first)->QueuedMillis());

    // Freeing the exit is all it takes for the waiting piece to go through on the next run.
    level->GetCellAt(1, 2)->SetElement(nullptr);
    step->Execute();
    EXPECT_EQ(second, level->GetCellAt(1, 2)->Element);
    step->Disable();
    level->GetCellAt(1, 2)->SetElement(nullptr);
    // With a piece on the entrance and the exit free, everything needed for a transfer is in
    // place. Only the disabled state holds it back, and the single report comes from the run
    // before.
    Piece(level, 0, 0);
    step->Execute();
    EXPECT_EQ((std::vector<int32_t>{1}), TakeReports()) << "a disabled step transfers nothing";
}

// ---- Emitters and the limited spawner ----

TEST_F(LevelFeatureTest, AnEmitterWaitsForAFreePlaceAndReplacesOnlyPlainUnprotectedPieces)
{
    LevelData* level = Board(3, 3);
    // One walker at a time and five in total. The walker at (2,2) already fills the one place, so
    // the first run must leave even the plain piece alone.
    level->RamData->MaxOnBoard = 1;
    level->RamData->Limit = 5;
    for (int32_t c = 0; c < 3; ++c)
        AddEffect<CellEffectKind10>(level, 0, c);
    Piece(level, 0, 0)->Overlays->Add(Tarvik::New<OverlayKind4>());
    Put<ElementKind2>(level, 0, 1);
    Piece(level, 0, 2);
    Put<ElementKind3>(level, 2, 2);
    ShowAll(level);
    auto* step = Made<EmitterStep>(level);
    step->Execute();
    EXPECT_EQ(1, Kind(level, 0, 2)) << "the board holds its one walker";

    // The signal names kind 3 and a count of 1. The old walker is still on the board when the
    // emitter spawns again, so the free place comes from the step's own count and not from a fresh
    // look at the cells.
    auto* defeated = Tarvik::New<FlagSetSignal>(3, false, 1);
    Bus()->Fire(defeated);
    step->Execute();
    EXPECT_EQ(1, Kind(level, 0, 0));
    EXPECT_EQ(2, Kind(level, 0, 1));
    ASSERT_EQ(3, Kind(level, 0, 2));
    auto* walker = Tarvik::Cast<ElementKind3>(level->GetCellAt(0, 2)->Element);
    // The flag makes the new walker sit out the walker step's next run, which clears it.
    EXPECT_TRUE(walker->Spawning);
    // The walker that was there when the step was made counts as the first, so the total limit
    // includes walkers the level starts with.
    EXPECT_EQ(2, level->RamData->Spawned);
    EXPECT_EQ((std::vector<std::string>{"spawn 0"}), Notes("v02"));
    ElementView* view = ViewOf(level, walker);
    std::vector<std::string> slide;
    // The new view was not there when ShowAll gave out names, so its own name is read from it.
    // Lines about spawning and the grid are left out, leaving only the movement.
    for (const std::string& line : UnitView::Journal())
        if (line.rfind(view->Name->ToUtf8() + " ", 0) == 0 && line.find("spawn") == std::string::npos &&
            line.find("grid") == std::string::npos)
            slide.push_back(line.substr(view->Name->ToUtf8().size() + 1));
    EXPECT_EQ((std::vector<std::string>{"position 2 0 0", "position 2 1 1", "tween 2 0 0.15"}), slide)
        << "placed, set one cell downstream, then sliding in";
    step->CleanUp();
}

TEST_F(LevelFeatureTest, WithOneAllowanceLeftOnlyTheFirstEmitterSpawns)
{
    LevelData* level = Board(2, 3);
    level->RamData->MaxOnBoard = 5;
    level->RamData->Limit = 1;
    // This emitter is added first but stands in the lower row. The one in row 0 still gets the
    // single allowance, so the board order decides and not the order in which they were added.
    AddEffect<CellEffectKind10>(level, 1, 0);
    AddEffect<CellEffectKind10>(level, 0, 2);
    auto* step = Made<EmitterStep>(level);
    step->Execute();
    EXPECT_EQ(3, Kind(level, 0, 2));
    EXPECT_EQ(0, Kind(level, 1, 0));
    step->CleanUp();
}

TEST_F(LevelFeatureTest, TheLimitedSpawnerDropsKind4PiecesWithinItsLimits)
{
    LevelData* level = ScoutBoard(3);
    auto* step = Made<LimitedSpawnerStep>(level);
    EXPECT_FALSE(step->AcceptsCell(level->GetCellAt(0, 0))) << "weight 0 turns it off";
    // The same step answers differently right after the weight is raised, so the weight is read
    // when a cell is asked about and not stored when the step is made.
    level->ScoutData->Weight = 1;
    EXPECT_TRUE(step->AcceptsCell(level->GetCellAt(0, 0)));

    step->Enter();
    step->Execute();
    EXPECT_EQ(4, Kind(level, 0, 0));
    // Both top cells are free and the chance is 1, so only the limit of one at a time keeps the
    // second cell empty.
    EXPECT_EQ(0, Kind(level, 0, 1)) << "one on the board at once";
    EXPECT_EQ((std::vector<int32_t>{1}), TakeReports());
    EXPECT_EQ(1, level->ScoutData->Spawned);
    DropRecord* record = nullptr;
    ASSERT_TRUE(level->get_Runtime()->PendingFalls->TryGetValue(level->GetCellAt(0, 0)->Element->get_Uid(), record));
    // The recorded point is at -1 in y and not at the piece's own row 0.
    EXPECT_EQ(ZorvaEngine::Vector3(0.0f, -1.0f, 0.0f), record->Target);

    // The piece leaves; the actors' turn recounts and holds drops back until the player's turn.
    level->GetCellAt(0, 0)->SetElement(nullptr);
    auto* state = Tarvik::New<BoardStateSignal>();
    state->State = 4;
    // State 4 makes the step count the pieces again, which finds the place free, but drops are
    // held back while it lasts. State 5 lifts that hold, and the total of 3 still leaves room for
    // another piece.
    Bus()->Fire(state);
    step->Execute();
    EXPECT_EQ(0, Kind(level, 0, 0));
    state->State = 5;
    Bus()->Fire(state);
    step->Execute();
    EXPECT_EQ(4, Kind(level, 0, 0));
    step->CleanUp();
}

TEST_F(LevelFeatureTest, ADisabledLimitedSpawnerCatchesUpWithTheBoardAndItsCountOnceEnabled)
{
    // A board whose refill cells are its top row, one scout on it against a limit of one at a time.
    const auto make = []
    {
        LevelData* level = ScoutBoard(5);
        level->ScoutData->Weight = 1;
        Put<MovingElement>(level, 0, 0);
        return level;
    };
    auto* state = Tarvik::New<BoardStateSignal>();
    for (const bool enabledFirst : {false, true})
    {
        SCOPED_TRACE(enabledFirst ? "enabled throughout" : "enabled after the changes");
        LevelData* level = make();
        // Made is not used here because it enables the step at once, and when that happens is what
        // the two cases differ in.
        auto* step = Tarvik::New<LimitedSpawnerStep>(level);
        Listen(step);
        if (enabledFirst)
            step->Enable();
        // The scout leaves and a new cell takes the top right place; the board says it changed and the actors'
        // turn opens, then the player's.
        level->GetCellAt(0, 0)->SetElement(nullptr);
        // A new cell object takes the place of one the step already knows. A list gathered at
        // creation would still point to the old cell.
        BoardCell* replaced = PutCell(level, 0, 1, Tarvik::New<BoardCell>());
        Bus()->Fire(Tarvik::New<BoardChangeSignal>());
        state->State = 4;
        Bus()->Fire(state);
        state->State = 5;
        Bus()->Fire(state);
        // A disabled step does not follow the signals, so its list is still out of date here. If
        // it were already correct, the catching up below would prove nothing.
        EXPECT_EQ(enabledFirst, step->RefillCells->Contains(replaced)) << "followed while enabled";
        // In one case this is the first enabling and in the other a repeated one. Both must end
        // with the same refill cells and the same free place.
        step->Enable();
        EXPECT_TRUE(step->RefillCells->Contains(replaced)) << "the refill cells are the board's";
        step->Enter();
        step->Execute();
        EXPECT_EQ(4, Kind(level, 0, 0)) << "the count freed a place";
        EXPECT_EQ(0, Kind(level, 0, 1)) << "one at a time";
        step->CleanUp();
    }
}

TEST_F(LevelFeatureTest, ALevelsStartCountsWalkersAndScoutsAsTheBoardHoldsThemWithOrWithoutItsCensus)
{
    const struct
    {
        int32_t walkers, scouts;
    } boards[] = {{0, 0}, {2, 0}, {0, 1}, {1, 2}};
    for (const auto& b : boards)
        for (const bool census : {false, true})
        {
            SCOPED_TRACE(std::to_string(b.walkers) + " walkers, " + std::to_string(b.scouts) + " scouts" +
                         (census ? ", census" : ""));
            LevelData* level = Board(3, 3);
            // Walkers go on row 2 and scouts on row 1, so the two loops cannot overwrite each
            // other's pieces. With three columns each count can be at most 3.
            for (int32_t i = 0; i < b.walkers; ++i)
                Put<ElementKind3>(level, 2, i);
            for (int32_t i = 0; i < b.scouts; ++i)
                Put<MovingElement>(level, 1, i);
            Piece(level, 0, 2);
            level->RamData->MaxOnBoard = 2;
            level->ScoutData->MaxOnBoard = 2;
            // The scope is opened only in the census cases, after the last piece is placed and
            // before the steps are made. It then stays open until the end of this pass, so the
            // counts taken on creation can use it.
            std::optional<UnitCensus::Scope> scope;
            if (census)
                scope.emplace(level);
            auto* emitter = Tarvik::New<EmitterStep>(level);
            auto* spawner = Tarvik::New<LimitedSpawnerStep>(level);
            EXPECT_EQ(b.walkers, level->RamData->Spawned);
            // With a limit of two at a time, two walkers already leave no room while one does. The
            // count and the permission are set on creation, before the step is enabled or run.
            EXPECT_EQ(b.walkers < 2, emitter->CanSpawn);
            EXPECT_EQ(b.scouts, level->ScoutData->Spawned);
            EXPECT_EQ(b.scouts < 2, spawner->CanSpawn);
            emitter->CleanUp();
            spawner->CleanUp();
        }
}

TEST_F(LevelFeatureTest, ALineStrikerIsAcceptedWhereItsKindStandsAndAnnouncedOncePerAcceptWithOrWithoutTheCensus)
{
    int32_t found = 0;
    auto* onFound = Tarvik::Action<>::FromLambda([&found] { ++found; });
    Bus()->Subscribe<LineStrikeUnitFound>(onFound);
    for (const bool striker : {false, true})
        for (const bool census : {false, true})
        {
            SCOPED_TRACE(std::string(striker ? "a striker" : "no striker") + (census ? ", census" : ""));
            LevelData* level = Board(2, 3);
            Piece(level, 0, 0);
            // Another kind of boss on every board, so accepting any boss at all would show up as
            // an extra 1 in the text.
            Put<BossKind110>(level, 0, 1);
            if (striker)
                Put<BossKind111>(level, 1, 2);
            std::optional<UnitCensus::Scope> scope;
            if (census)
                scope.emplace(level);
            auto* step = Tarvik::Cast<LineStrikeStep>(ElementKindStep::Make<LineStrikeStep>(level));
            // Reset after the step is made, so only announcements caused by asking the cells are
            // counted.
            found = 0;
            std::string accepted;
            for (int32_t r = 0; r < 2; ++r)
                for (int32_t c = 0; c < 3; ++c)
                    accepted += step->AcceptsCell(level->GetCellAt(r, c)) ? "1" : "0";
            // One digit per cell, row by row. The striker at (1,2) is the sixth and last cell, so
            // a search that stopped early would miss it.
            EXPECT_EQ(striker ? "000001" : "000000", accepted);
            EXPECT_EQ(striker ? 1 : 0, found);
            // A cell of another board is asked of its element, whatever this board's census says.
            LevelData* other = Board(1, 1);
            Put<BossKind111>(other, 0, 0);
            // Also tried when this board has no striker. The census speaks for its own board only,
            // and a plain no from it must not be applied to a cell that belongs elsewhere.
            EXPECT_TRUE(step->AcceptsCell(other->GetCellAt(0, 0)));
            step->CleanUp();
        }
    Bus()->Unsubscribe<LineStrikeUnitFound>(onFound);
}

// A level's start through the controller, with a plain piece on the first cell: the steps that answer for
// the whole board (from the census, or alike for every cell) stay exactly where some cell accepts them, and
// the line striker announces each accepting call (attaching, then enabling) as asking every cell would.
TEST_F(LevelFeatureTest, ALevelsStartKeepsTheStepsThatAnswerForTheWholeBoardWhereSomeCellAcceptsThem)
{
    struct Case
    {
        const char* name;
        bool striker;
        bool wanderer;
        bool spread;
        int32_t scoutWeight;
        int32_t specialMax;
        // The names of the steps expected to remain, in the order they are handed over and each
        // followed by a space, just as the loop below builds its text.
        const char* kept;
    };
    int32_t found = 0;
    auto* onFound = Tarvik::Action<>::FromLambda([&found] { ++found; });
    Bus()->Subscribe<LineStrikeUnitFound>(onFound);
    for (const Case& c :
         {Case{"none", false, false, false, 0, 0, ""}, Case{"a striker last", true, false, false, 0, 0, "striker "},
          Case{"a wanderer", false, true, false, 0, 0, "wanderer "},
          Case{"a spread", false, false, true, 0, 0, "spread "},
          Case{"all", true, true, true, 3, 2, "striker wanderer spread limited special "}})
    {
        SCOPED_TRACE(c.name);
        LevelData* level = Board(2, 3);
        Piece(level, 0, 0);
        Put<BossKind110>(level, 0, 1);
        if (c.striker)
            Put<BossKind111>(level, 1, 2);
        if (c.wanderer)
            Put<ElementKind17>(level, 1, 1);
        auto* spot = Piece(level, 1, 0);
        if (c.spread)
            spot->Overlays->Add(Tarvik::New<OverlayKind9>());
        level->ScoutData->Weight = c.scoutWeight;
        // The special spawner's limit on the board. At 0 the step is expected to drop out, as the
        // limited spawner does with a weight of 0.
        Tarvik::Ref<SpawnRule>(level->Fireworks)->get_Data()->MaxOnBoard = c.specialMax;
        auto* striker = ElementKindStep::Make<LineStrikeStep>(level);
        auto* wanderer = Tarvik::New<WanderStep>(level);
        auto* spread = Tarvik::New<SpreadStep>(level);
        auto* limited = Tarvik::New<LimitedSpawnerStep>(level);
        auto* special = Tarvik::New<SpecialSpawnerStep>(level);
        auto* steps = Tarvik::Array<BoardStep*>::New(5);
        (*steps)[0] = striker;
        (*steps)[1] = wanderer;
        (*steps)[2] = spread;
        (*steps)[3] = limited;
        (*steps)[4] = special;
        auto* controller = Tarvik::New<BoardController>();
        controller->Board = level;
        controller->StateTable->Add(0, Tarvik::New<LevelStartSequence>(steps));
        found = 0;
        // Attaching asks which steps are accepted and drops the rest. Enabling then works on the
        // steps that remain and asks once more, which is where the line striker's second
        // announcement comes from.
        controller->AttachCellSteps();
        controller->EnableSteps();
        std::string kept;
        for (BoardStep* step : *(*controller->StateTable)[0]->get_Steps())
        {
            // Steps are told apart by identity, with the special spawner as the remaining case.
            // The text checks the order of the kept steps as well as which ones they are.
            kept += step == striker    ? "striker "
                    : step == wanderer ? "wanderer "
                    : step == spread   ? "spread "
                    : step == limited  ? "limited "
                                       : "special ";
            EXPECT_TRUE(step->Enabled);
        }
        EXPECT_EQ(c.kept, kept);
        EXPECT_EQ(c.striker ? 2 : 0, found) << "one announcement when attaching, one when enabling";
        controller->Teardown();
    }
    Bus()->Unsubscribe<LineStrikeUnitFound>(onFound);
}

TEST_F(LevelFeatureTest, SwitchesShowTheirStatesAndWanderersAreAcceptedAsTheMapHoldsThemWithOrWithoutItsCensus)
{
    for (const bool held : {false, true})
        for (const bool census : {false, true})
        {
            SCOPED_TRACE(std::string(held ? "held" : "none") + (census ? ", census" : ""));
            // The pieces of interest stand off the stage: the census counts the whole map.
            LevelData* level = Level(2, 3, {0, 0}, {3, 1});
            // The level is built directly, since Board would put the whole map on the stage. The
            // turn data that Board otherwise supplies is therefore set here.
            level->Turns = Tarvik::New<TurnLimit>();
            Piece(level, 0, 0);
            if (held)
            {
                auto* flip = Tarvik::New<ElementKind13>();
                flip->InitializeOverlays();
                flip->Shielded = true;
                level->GetCellAt(1, 1)->SetElement(flip);
                auto* wanderer = Tarvik::New<ElementKind17>();
                wanderer->InitializeOverlays();
                level->GetCellAt(1, 2)->SetElement(wanderer);
            }
            // The views must exist and be named before the toggle step is made, because that step
            // shows the switches' states as it is created.
            ShowAll(level);
            std::optional<UnitCensus::Scope> scope;
            if (census)
                scope.emplace(level);
            auto* toggle = Tarvik::New<ToggleStep>(level);
            const std::vector<std::string> shown = {"child Indicators/Switch 0", "switch 1", "look On"};
            // Creating the step is enough for the display: it is neither enabled nor run here. The
            // switch at (1,1) lies outside the stage, which is the top row only, and still has to
            // be shown.
            EXPECT_EQ(held ? shown : std::vector<std::string>(), Notes("v11"));
            auto* wander = Tarvik::New<WanderStep>(level);
            std::string accepted;
            for (int32_t r = 0; r < 2; ++r)
                for (int32_t c = 0; c < 3; ++c)
                    accepted += wander->AcceptsCell(level->GetCellAt(r, c)) ? "1" : "0";
            // The wanderer at (1,2) is the sixth cell in row order and also lies off the stage, so
            // a search of the stage alone would give six zeros.
            EXPECT_EQ(held ? "000001" : "000000", accepted);
            // A cell of another board is asked of its element, whatever this board's census says.
            LevelData* other = Board(1, 1);
            Put<ElementKind17>(other, 0, 0);
            EXPECT_TRUE(wander->AcceptsCell(other->GetCellAt(0, 0)));
            toggle->CleanUp();
        }
}
} // namespace
