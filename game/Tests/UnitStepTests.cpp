// The unit phase: each unit kind acting in state 4 of driven levels, pass after pass, on the virtual clock.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StreakCounter.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/ElementKindStep.h"
#include "game/board/steps/MinionSteps.h"
#include "game/board/steps/UnitStepSignals.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Json/JsonSerializer.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "Tools/board-play/BoardDriver.h"
#include "Tools/board-play/TurnFlowResponders.h"

#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace Game;

// Plays short levels through the board driver and observes the unit phase from outside, by signals
// on the project's bus. Each entry into state 4 raises m_Pass and runs m_BeforePass; the next
// other state runs m_AfterPass. A test plants units on a board, installs these hooks to sample or
// alter the board in mid-run, calls Play, and then checks the samples, the board and the static
// journal that the headless views write. The pass counter belongs to the fixture, not to a run, so
// a test that counts passes on several boards must set it back itself.
class UnitStepTest : public gametest::BoardTest
{
protected:
    // Clears the static state that a test could inherit, fixes the health tables that expected
    // numbers rest on, and subscribes the two handlers last.
    void SetUp() override
    {
        BoardTest::SetUp();
        StreakCounter::Reset();
        // The level end pays into the project's profile, as the game's installer binds it.
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        // The container belongs to the project context, not to the fixture, so the profile may
        // already be bound; it is bound only when it is not.
        if (!container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
            container->Bind<PlayerProfile>()->AsSingle();
        Stats()->DefaultHealth = Ints({10, 20, 30, 40});
        // Expected values lean on these: a boss of 100 with four markers gives each 25, and the
        // caster that rises again has a maximum of 200.
        Stats()->DefaultBossHealth = Ints({100, 200, 300});
        UnitView::Journal().clear();
        m_State = Tarvik::Action<BoardStateSignal*>::FromLambda(
            [this](BoardStateSignal* signal)
            {
                if (signal->State == 4)
                {
                    // Counted before the hook is called, so the first pass is number 1 in every
                    // hook and in m_Acted.
                    ++m_Pass;
                    if (m_BeforePass)
                        m_BeforePass(m_Pass);
                }
                else if (m_InPass)
                {
                    // Reached only when the previous signal was state 4, so the hook runs once per
                    // pass however many states follow.
                    if (m_AfterPass)
                        m_AfterPass(m_Pass);
                }
                // Must stay last: the branches above need the value left by the previous signal.
                m_InPass = signal->State == 4;
            });
        m_Acting =
            Tarvik::Action<ElementKindActing*>::FromLambda([this](ElementKindActing*) { m_Acted.push_back(m_Pass); });
        // The actions are kept in members because unsubscribing takes the same objects again.
        Bus()->Subscribe<BoardStateSignal>(m_State);
        Bus()->Subscribe<ElementKindActing>(m_Acting);
    }
    // The handlers capture this fixture and the bus belongs to the project, so they must be off it
    // before the fixture dies; a later signal would otherwise call into a destroyed object.
    void TearDown() override
    {
        Bus()->Unsubscribe<BoardStateSignal>(m_State);
        Bus()->Unsubscribe<ElementKindActing>(m_Acting);
        // The streak is kept in the player prefs, which would carry it into the next test.
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(StreakCounter::kPrefsKey));
        BoardTest::TearDown();
    }
    static Zorva::Kits::SignalBus* Bus()
    {
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    // An open level-wide mission and an economy, so that the level is not decided at once.
    static void KeepOpen(LevelData* level)
    {
        // Set before the mission is added, so the level has its economy when the run begins.
        level->get_Runtime()->Economy = Tarvik::New<LevelEconomy>();
        gametest::ScriptedMission::AddTo(level);
    }
    // 9 x 7 placeholders in six colours, filled by the level's set-up, with turns enough for every test.
    static LevelData* Board()
    {
        LevelData* level = PlaceholderLevel(40);
        level->Turns->OfferValues = Tarvik::Array<int32_t>::New(2);
        level->get_Runtime()->LevelId = 1004;
        KeepOpen(level);
        return level;
    }
    template <class T> static T* Put(LevelData* level, int32_t row, int32_t column, int32_t bigId)
    {
        T* unit = Tarvik::New<T>();
        // The id ties the unit to route markers, tags and territory layers on cells, which name
        // their unit by the same number. Two units of one board therefore need different ids if
        // their cells are to be told apart.
        unit->BigId = bigId;
        unit->InitializeOverlays();
        // Replaces whatever the cell held. The overlays are set up first, so the unit is complete
        // once it can be found on the board.
        level->GetCell(row, column)->SetElement(unit);
        return unit;
    }
    // Gives the unit a headless view of the name, so that its calls land in the journal.
    static void Watch(LevelData* level, ElementBase* unit, const char* name)
    {
        // The journal holds only what happens after this call, and the name is the first word of
        // each line, which Calls matches on.
        level->SetElementView(unit->get_Uid(), Tarvik::New<ElementView>(name));
    }
    // Plays quiet moves: each gives the board one pass of the unit phase.
    BoardRun Play(LevelData* level, int32_t moves, int32_t seed = 7)
    {
        gametest::TurnFlowResponders screens;
        // The seed is fixed by default, so a test's numbers repeat from run to run. The run ends
        // after the given number of moves at the latest, and a driver error fails the test while
        // the run is still returned for inspection.
        BoardRun run = BoardDriver::Run(level, 1, seed, 6000000, &screens, moves);
        EXPECT_EQ("", run.error);
        return run;
    }
    static int32_t Count(LevelData* level, int32_t kind)
    {
        int32_t n = 0;
        for (int32_t r = 0; r < level->get_RowCount(); ++r)
            for (int32_t c = 0; c < level->get_ColumnCount(); ++c)
                if (ElementBase* e = level->GetCell(r, c)->Element; e != nullptr && e->get_UnitId() == kind)
                    ++n;
        return n;
    }
    // A 5 x 5 level document of the map (a JSON array of rows) in four colours, kept open.
    static LevelData* ReadDocument(const std::string& map)
    {
        // Equal chances for the four colours, so cells filled during play are plain pieces of
        // colours 1 to 4.
        const std::string chances =
            R"([{"unit_id": 1, "color_id": 1, "chance": 1}, {"unit_id": 1, "color_id": 2, "chance": 1},
            {"unit_id": 1, "color_id": 3, "chance": 1}, {"unit_id": 1, "color_id": 4, "chance": 1}])";
        auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
        Tarvik::Array<Zorva::Kits::JsonConverter*>* converters = LevelData::CreateConverters();
        // Without the level's own converters the serializer could not choose an element or effect
        // class from the type numbers in the document.
        for (int32_t i = 0; i < converters->Length(); ++i)
            settings->get_Converters()->Add((*converters)[i]);
        LevelData* level = Zorva::Kits::JsonConvert::DeserializeObject<LevelData>(
            Tarvik::String::New(R"({"map": )" + map +
                                R"(, "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 5, "y": 5}}],
                "chances": )" + chances +
                                R"(, "turns": {"Turns": 10, "Flag": false, "OfferValues": [3, 5]}})"),
            settings);
        // A document that yields no level is passed on as null, so the caller's ASSERT reports it
        // instead of a crash here.
        if (level != nullptr)
            KeepOpen(level);
        return level;
    }
    // A 5 x 5 map of placeholders with the cells given at (row, column).
    static std::string Map(const std::map<std::pair<int32_t, int32_t>, std::string>& cells)
    {
        std::string map = "[";
        for (int32_t r = 0; r < 5; ++r)
        {
            map += r > 0 ? ", [" : "[";
            for (int32_t c = 0; c < 5; ++c)
            {
                // The key is (row, column), while the stage's corners in the document are given as
                // x and y.
                const auto at = cells.find({r, c});
                // A cell not given becomes a plain placeholder, so a test spells out only the
                // cells it is about. The comma goes before every cell but the first, which keeps
                // the array valid JSON.
                map += (c > 0 ? ", " : "") +
                       (at != cells.end() ? at->second : std::string(R"({"type": 1, "item": {"element_type": 1}})"));
            }
            map += "]";
        }
        return map + "]";
    }

    // The journal lines of the view that start with the call.
    static std::vector<std::string> Calls(const std::string& view, const std::string& call)
    {
        std::vector<std::string> lines;
        for (const std::string& line : UnitView::Journal())
            if (line.rfind(view + " " + call, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // The log lines that hold the text.
    static int32_t Lines(const std::string& text)
    {
        int32_t n = 0;
        for (const std::string& line : Logged())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    int32_t m_Pass = 0;
    // Called on the signal that announces state 4, before any unit has acted, so a change made
    // here is what the pass works on.
    std::function<void(int32_t)> m_BeforePass;
    // On the state entered right after the pass, a few milliseconds after the pass's own end.
    std::function<void(int32_t)> m_AfterPass;
    // Whether the last state signalled was the unit phase.
    bool m_InPass = false;
    std::vector<int32_t> m_Acted; // the pass of every ElementKindActing
    Tarvik::Action<BoardStateSignal*>* m_State = nullptr;
    Tarvik::Action<ElementKindActing*>* m_Acting = nullptr;
};

// Makes the step from each slot's factory and asks its kind. The slot order is the order in which
// the kinds act within a pass; kind 107 has a second step in state 1, the settle.
TEST_F(UnitStepTest, TheUnitStepsSitInTheirSlots)
{
    LevelData* level = Board();
    const struct
    {
        int32_t state, slot, kind;
    } slots[] = {{4, 8, 100},  {4, 9, 101},  {4, 10, 102}, {4, 11, 103}, {4, 12, 104},
                 {4, 13, 107}, {4, 14, 108}, {4, 15, 112}, {4, 16, 111}, {1, 9, 107}};
    for (const auto& s : slots)
    {
        BoardStateTable::StepFactory factory = BoardStateTable::StepAt(s.state, s.slot);
        ASSERT_NE(nullptr, factory) << s.state << " #" << s.slot;
        // The cast gives null for a step of another class, so a slot holding something else fails
        // the assertion rather than the call below.
        auto* step = Tarvik::As<ElementKindStep>(factory(level));
        ASSERT_NE(nullptr, step) << s.state << " #" << s.slot;
        EXPECT_EQ(s.kind, step->get_Kind()) << s.state << " #" << s.slot;
    }
}

// Three passes run and none of them may announce an acting kind, since the board holds only plain
// pieces.
TEST_F(UnitStepTest, AKindAbsentFromTheLevelNeverActs)
{
    LevelData* level = Board();
    const BoardRun run = Play(level, 3);
    EXPECT_EQ(3, m_Pass);
    EXPECT_TRUE(m_Acted.empty());
    // A step made for this board: no cell accepts it, and disabled it does nothing even with a unit present.
    auto* step = Tarvik::Cast<ElementKindStep>(BoardStateTable::StepAt(4, 8)(level));
    bool accepted = false;
    for (int32_t r = 0; r < 9; ++r)
        for (int32_t c = 0; c < 7; ++c)
            accepted |= step->AcceptsCell(level->GetCell(r, c));
    EXPECT_FALSE(accepted);
    // Placed after the step was made, so only Disable can be what keeps the step from acting on
    // it.
    Put<BossKind100>(level, 4, 4, 1);
    step->Disable();
    EXPECT_TRUE(step->Execute()->get_IsCompleted());
    EXPECT_TRUE(m_Acted.empty());
}

// At a level's start the kind steps read the first cell of their kind from one census of the board instead of
// asking every cell: each answer must be the one asking the cells in map order gives (a hole in the map counts
// no cell), a step with an acceptance of its own must be asked, and a board changed since the census is
// counted again.
TEST_F(UnitStepTest, TheCensusAnswersEveryKindStepAsAskingTheCellsInMapOrderDoes)
{
    LevelData* level = Board();
    // The hole shifts every later cell down by one in the count: (2, 5) is 2 x 7 + 5 = 19 on a
    // full map and 18 here.
    level->get_Map()->Set(0, 1, nullptr);
    // The later cell is filled first, so an answer that followed the order of placing instead of
    // the map would be 6, 1 and wrong.
    Put<BossKind100>(level, 6, 1, 1);
    Put<BossKind100>(level, 2, 5, 2);
    Put<BossKind104>(level, 8, 6, 3);
    Put<BossKind111>(level, 3, 0, 4);
    const struct
    {
        int32_t state, slot;
        bool counted; // the class keeps the base's acceptance
    } slots[] = {{4, 8, true},  {4, 9, true},  {4, 10, true}, {4, 11, true},  {4, 12, true},
                 {4, 13, true}, {4, 14, true}, {4, 15, true}, {4, 16, false}, {1, 9, false}};
    std::vector<BoardCell*> cells;
    // Holes are left out, so an index into this list means the same as the number a census answers
    // with.
    for (int32_t r = 0; r < level->get_RowCount(); ++r)
        for (int32_t c = 0; c < level->get_ColumnCount(); ++c)
            if (BoardCell* cell = level->GetCellAt(r, c))
                cells.push_back(cell);
    // The slow reference: asks the step about each cell in turn and returns the index of the first
    // one accepted.
    const auto firstAsked = [&cells](ElementKindStep* step)
    {
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (step->AcceptsCell(cells[i]))
                return static_cast<int32_t>(i);
        return UnitCensus::kNone;
    };
    std::vector<ElementKindStep*> steps;
    for (const auto& s : slots)
        steps.push_back(Tarvik::Cast<ElementKindStep>(BoardStateTable::StepAt(s.state, s.slot)(level)));

    EXPECT_EQ(nullptr, UnitCensus::Current(level)) << "outside a level's start";
    // The census is current from here to the end of the test, and for this board only.
    UnitCensus::Scope scope(level);
    EXPECT_EQ(nullptr, UnitCensus::Current(Board())) << "another board";
    {
        LevelData* other = Board();
        // The inner scope hides the outer one until its block closes; the loop below needs the
        // outer census to be current again.
        UnitCensus::Scope inner(other);
        EXPECT_EQ(nullptr, UnitCensus::Current(level)) << "inside a scope for another board";
        ASSERT_NE(nullptr, UnitCensus::Current(other));
        EXPECT_EQ(UnitCensus::kNone, UnitCensus::Current(other)->FirstOf(100));
    }
    // The first round checks the board as it was when the scope opened, the second the same steps
    // after a change.
    for (const bool changed : {false, true})
    {
        if (changed)
        {
            // Units before the earlier ones, and the boss gone.
            Put<BossKind102>(level, 0, 0, 5);
            // (1, 6) comes before (2, 5), so the first cell of kind 100 moves from index 18 to 1 x
            // 7 + 6 - 1 = 12.
            Put<BossKind100>(level, 1, 6, 6);
            level->GetCell(8, 6)->SetElement(Tarvik::New<ColouredElement>());
        }
        // Fetched again in each round, because asking for it is what notices the changed board.
        const UnitCensus* census = UnitCensus::Current(level);
        ASSERT_NE(nullptr, census);
        for (std::size_t i = 0; i < steps.size(); ++i)
        {
            SCOPED_TRACE(std::to_string(slots[i].state) + " #" + std::to_string(slots[i].slot) +
                         (changed ? " after the change" : ""));
            const int32_t answer = steps[i]->FirstAcceptedIn(*census);
            // A step that accepts cells by a rule of its own cannot be answered from kinds alone,
            // so the census declines and the cells must be asked.
            if (!slots[i].counted)
                EXPECT_EQ(UnitCensus::kUncounted, answer);
            else
                EXPECT_EQ(firstAsked(steps[i]), answer);
            // A kind the census finds nowhere is collected without a walk: it must hold what the walk finds.
            steps[i]->Collect();
            int32_t units = 0;
            // Collecting is narrower than accepting: the kind must match and the element must be a
            // real unit.
            for (BoardCell* cell : cells)
                units += cell->Element != nullptr && cell->Element->get_UnitId() == steps[i]->get_Kind() &&
                         Tarvik::As<UnitElement>(cell->Element) != nullptr;
            EXPECT_EQ(units, steps[i]->Units->Count());
        }
    }
}

TEST_F(UnitStepTest, UnitsActInRowMajorOrderAndOnlyUnitElementsAreCollected)
{
    LevelData* level = Board();
    // Placed first though its cell comes later, so the expected order can only come from walking
    // the map by rows.
    BossKind100* later = Put<BossKind100>(level, 6, 1, 1);
    BossKind100* first = Put<BossKind100>(level, 2, 5, 2);
    m_BeforePass = [&](int32_t)
    {
        Watch(level, later, "later");
        Watch(level, first, "first");
    };
    // An element of kind 100 that is no unit: accepted, never collected.
    class Impostor final : public ElementBase
    {
    public:
        // Reports the spawner's kind without deriving from the unit class, which is the one thing
        // that separates it from the two real units.
        int32_t get_UnitId() override { return 100; }
        int32_t get_KindValue() override { return 0; }
    };
    auto* impostor = Tarvik::New<Impostor>();
    level->GetCell(8, 6)->SetElement(impostor);

    auto* step = Tarvik::Cast<ElementKindStep>(BoardStateTable::StepAt(4, 8)(level));
    EXPECT_TRUE(step->AcceptsCell(level->GetCell(8, 6)));
    // Three cells are accepted but only two units collected, (2, 5) before (6, 1).
    ASSERT_EQ(2, step->Units->Count());
    UnitEntries entries(step->Units);
    EXPECT_EQ(first, (*entries.Units)[0]);
    EXPECT_EQ(later, (*entries.Units)[1]);

    Play(level, 1);
    // One announcement for the whole kind, not one for each of its two units.
    EXPECT_EQ(std::vector<int32_t>{1}, m_Acted);
    std::vector<std::string> order;
    for (const std::string& line : UnitView::Journal())
        if (line.find(" jump ") != std::string::npos)
            order.push_back(line.substr(0, line.find(' ')));
    // Each spawner jumps to two pieces per pass, and the first finishes both jumps before the
    // second starts.
    EXPECT_EQ((std::vector<std::string>{"first", "first", "later", "later"}), order);
    EXPECT_EQ(impostor, level->GetCell(8, 6)->Element);
}

TEST_F(UnitStepTest, UnitsReadFromALevelDocumentActInTheUnitPhase)
{
    // 5 x 5 placeholders; a minion spawner of tier-2 minions at (row 1, column 1); a territory unit with
    // three guards at (row 3, column 3) owning the bottom-right square.
    const std::string territory =
        R"({"type": 1, "effects": [{"type": 108, "big_id": 8}], "item": {"element_type": 1}})";
    // The owner's own cell carries its territory effect as well, so four cells are owned and three
    // are free for the three guards.
    std::map<std::pair<int32_t, int32_t>, std::string> cells = {
        {{1, 1}, R"({"type": 1, "item": {"element_type": 100, "big_id": 1, "spawned_tier": 2}})"},
        {{3, 3}, R"({"type": 1, "effects": [{"type": 108, "big_id": 8}],
                     "item": {"element_type": 108, "big_id": 8, "number": 3, "spawned_tier": 1}})"},
        {{3, 4}, territory},
        {{4, 3}, territory},
        {{4, 4}, territory}};
    const std::string map = Map(cells);
    LevelData* level = ReadDocument(map);
    ASSERT_NE(nullptr, level);
    Play(level, 2);
    EXPECT_EQ(2, m_Pass);
    EXPECT_EQ(3, Count(level, 109)) << "three guards on the free cells of its territory";
    // Two passes at two conversions each. The minions stay on the board, so the counts add up; the
    // guards stay at three because they are not raised again each pass.
    EXPECT_EQ(4, Count(level, 2)) << "two minions per pass";
}

TEST_F(UnitStepTest, ASpawnerLevelPlayedByHintTurnsTwoPlainPiecesIntoMinionsAfterEveryMove)
{
    // The match-and-clear board with a spawner of tier-1 minions in its bottom-left corner, turns to spare.
    constexpr int32_t kMoves = 6;
    // Reads the level afresh on each call, so the second run shares no board with the first and
    // can be compared with it.
    const auto play = [](int32_t seed)
    {
        std::string error;
        LevelData* level =
            BoardDriver::ReadLevel(std::string(ZORVA_SOURCE_DIR) + "/game/Tests/Levels/minion-spawner.json", error);
        EXPECT_NE(nullptr, level) << error;
        if (level == nullptr)
            return BoardRun{};
        KeepOpen(level);
        return BoardDriver::Autoplay(level, 1, seed, kMoves);
    };
    const BoardRun run = play(11);
    EXPECT_EQ("", run.error);
    // The run must stop at the move limit; a level won or lost earlier would leave fewer turns to
    // check.
    EXPECT_TRUE(run.capped);
    ASSERT_EQ(static_cast<std::size_t>(kMoves), run.turns.size());
    for (std::size_t t = 0; t < run.turns.size(); ++t)
    {
        const BoardTurn& turn = run.turns[t];
        // One unit phase per move, however many settles the move caused.
        EXPECT_EQ(1, std::count(turn.states.begin(), turn.states.end(), 4)) << "turn " << t + 1;
        ASSERT_EQ(2u, turn.unitPhase.size()) << "turn " << t + 1;
        for (const CellChange& change : turn.unitPhase)
        {
            // What the spawner converts must have been a plain piece of one of the four colours,
            // and it must end as an element of kind 2.
            EXPECT_TRUE(change.before >= "1" && change.before <= "4") << "turn " << t + 1 << ": " << change.before;
            EXPECT_EQ("u2", change.after) << "turn " << t + 1;
        }
        // Two changes on one cell would mean that the second attempt hit the first minion again.
        EXPECT_NE(turn.unitPhase[0].position, turn.unitPhase[1].position) << "turn " << t + 1;
    }

    // The same seed must give the same game, move by move. State kept from the first run, or a
    // draw outside the seeded generator, would make the two part.
    const BoardRun again = play(11);
    ASSERT_EQ(run.turns.size(), again.turns.size());
    for (std::size_t t = 0; t < run.turns.size(); ++t)
    {
        const BoardTurn& a = run.turns[t];
        const BoardTurn& b = again.turns[t];
        EXPECT_EQ(std::make_tuple(a.swap.position, a.swap.direction, a.states, a.groups, a.boardHash),
                  std::make_tuple(b.swap.position, b.swap.direction, b.states, b.groups, b.boardHash))
            << "turn " << t + 1;
        EXPECT_TRUE(a.unitPhase == b.unitPhase) << "turn " << t + 1;
    }
    EXPECT_EQ(run.board, again.board);
}

TEST_F(UnitStepTest, TheSpawnerTurnsTwoPlainPiecesIntoMinionsEveryPass)
{
    LevelData* level = Board();
    auto* spawner = Put<BossKind100>(level, 4, 3, 1);
    spawner->SpawnedTier = 2;
    Play(level, 2);
    // Two passes at two conversions each give four, all still standing at the end.
    EXPECT_EQ(4, Count(level, 2));
    for (int32_t r = 0; r < 9; ++r)
        for (int32_t c = 0; c < 7; ++c)
        {
            ElementBase* e = level->GetCell(r, c)->Element;
            if (e->get_UnitId() == 2)
            {
                // The minions take their tier from the spawner's SpawnedTier.
                EXPECT_EQ(2, e->Tier);
            }
        }
}

TEST_F(UnitStepTest, WithOnePlainPieceLeftTheSpawnerConvertsItAndSpendsItsSecondAttempt)
{
    LevelData* level = Board();
    Put<BossKind100>(level, 4, 3, 1);
    // Before the first pass every piece but one becomes a blocker that falls nowhere.
    m_BeforePass = [&](int32_t pass)
    {
        // Only pass 1 is prepared; the hook runs with each pass and would otherwise convert later
        // pieces too.
        if (pass != 1)
            return;
        for (int32_t r = 0; r < 9; ++r)
            for (int32_t c = 0; c < 7; ++c)
                if (level->GetCell(r, c)->Element->get_UnitId() == 1 && !(r == 0 && c == 0))
                    level->GetCell(r, c)->SetElement(Tarvik::New<ElementKind11>());
    };
    Play(level, 1);
    // The first attempt takes the corner piece, the second finds nothing and ends without a
    // conversion, so the phase still completes.
    EXPECT_EQ(1, Count(level, 2));
    EXPECT_EQ(2, level->GetCell(0, 0)->Element->get_UnitId());
    EXPECT_EQ(0, Count(level, 1));
}

TEST_F(UnitStepTest, TheSummonerKeepsASquadAndWaitsAPassAfterAFailedSummon)
{
    LevelData* level = Board();
    auto* summoner = Put<BossKind102>(level, 4, 3, 1);
    std::vector<std::string> seen; // before each pass: the squad flag and the minions on the board
    m_BeforePass = [&](int32_t pass)
    {
        if (pass == 1)
            Watch(level, summoner, "summoner");
        // Taken before the board is changed below, so each line shows what the pass before it left
        // behind.
        seen.push_back(std::to_string(pass) + (summoner->HasSquad ? " squad " : " none ") +
                       std::to_string(Count(level, 2)));
        if (pass == 1)
        {
            // No plain piece left: the four attempts fail.
            for (int32_t r = 0; r < 9; ++r)
                for (int32_t c = 0; c < 7; ++c)
                    if (level->GetCell(r, c)->Element->get_UnitId() == 1)
                        level->GetCell(r, c)->SetElement(Tarvik::New<ElementKind11>());
        }
    };
    // The pieces come back only after pass 1 has failed. Pass 2 could therefore summon, and that
    // it does not is the wait being tested.
    m_AfterPass = [&](int32_t pass)
    {
        if (pass != 1)
            return;
        // Plain pieces again on the top row, with a move among them so that the player's turn needs no
        // shuffle of a board without moves.
        const int32_t colours[7] = {1, 1, 2, 1, 3, 4, 5};
        // Columns 0 to 3 hold 1, 1, 2, 1: swapping columns 2 and 3 lines up three of colour 1.
        for (int32_t c = 0; c < 7; ++c)
        {
            auto* piece = Tarvik::New<ColouredElement>();
            piece->ColorId = colours[c];
            level->GetCell(0, c)->SetElement(piece);
        }
    };
    Play(level, 3);
    // Pass 1 fails but still shows a squad, which its end takes back; pass 2 shows none and waits; pass 3
    // summons.
    EXPECT_EQ((std::vector<std::string>{"1 none 0", "2 none 0", "3 none 0"}), seen);
    // Shown per pass: 0, 1, then 0 at its end; 0, 0 at its end; 0, 1.
    EXPECT_EQ((std::vector<std::string>{"summoner squad 0", "summoner squad 1", "summoner squad 0", "summoner squad 0",
                                        "summoner squad 0", "summoner squad 0", "summoner squad 1"}),
              Calls("summoner", "squad"));
    EXPECT_TRUE(summoner->HasSquad);
    // All four come from pass 3, since the flag and the count were still down just before it.
    EXPECT_EQ(4, Count(level, 2));
}

TEST_F(UnitStepTest, AThrowerPresentFromTheStartActsOnPassesOneFourAndSeven)
{
    LevelData* level = Board();
    auto* thrower = Put<BossKind103>(level, 4, 3, 1);
    // Gives the thrower a colour of its own before play.
    thrower->ColorId = 3;
    std::vector<int32_t> statusPasses;
    auto* applied = Tarvik::Action<StatusEffectApplied*>::FromLambda(
        [&](StatusEffectApplied* signal)
        {
            // Every status it throws must be an overlay of kind 1.
            EXPECT_EQ(1, signal->OverlayKind);
            statusPasses.push_back(m_Pass);
        });
    Bus()->Subscribe<StatusEffectApplied>(applied);
    Play(level, 7);
    // The handler refers to locals of this test, so it must leave the bus before they go out of
    // scope.
    Bus()->Unsubscribe<StatusEffectApplied>(applied);
    // Three throws on each acting pass, then two passes of rest: 1, 1 + 3 = 4, 4 + 3 = 7.
    EXPECT_EQ((std::vector<int32_t>{1, 1, 1, 4, 4, 4, 7, 7, 7}), statusPasses);
    EXPECT_TRUE(thrower->Casting);
}
// The states entered right after each pass of the unit phase.
std::vector<int32_t> AfterUnitPhase(const BoardRun& run)
{
    std::vector<int32_t> after;
    // Stops one short of the end, so a unit phase that ends the run adds no entry, and an empty
    // run gives an empty list. In these tests 3 follows a quiet pass, 1 a pass whose move needs a
    // settle, and 2 the boss's defeat.
    for (std::size_t i = 0; i + 1 < run.states.size(); ++i)
        if (run.states[i] == 4)
            after.push_back(run.states[i + 1]);
    return after;
}

// Adds units that cover a square of four cells: the anchor carries the unit and three parts point
// back to it. Routes are effects on cells and name the positions the anchor may take.
class BigUnitTest : public UnitStepTest
{
protected:
    // A big unit anchored at (row, column) with its three parts below, left and below-left.
    BossKind101* PutBig(LevelData* level, int32_t row, int32_t column, int32_t bigId)
    {
        // The anchor goes in first because each part stores it as its owner. Row and column must
        // be at least 1, as the parts lie one row and one column lower.
        auto* unit = Put<BossKind101>(level, row, column, bigId);
        // Below, left, below-left: the order in which the unit later carries its parts.
        const int32_t at[3][2] = {{row - 1, column}, {row, column - 1}, {row - 1, column - 1}};
        for (const auto& p : at)
        {
            auto* part = Tarvik::New<ElementKind6>();
            part->Owner = unit;
            level->GetCell(p[0], p[1])->SetElement(part);
        }
        return unit;
    }
    static void Route(LevelData* level, int32_t row, int32_t column, int32_t bigId)
    {
        auto* marker = Tarvik::New<BigEffect>();
        // A point counts only for the unit with this id, so routes of several units can share a
        // board.
        marker->BigId = bigId;
        level->GetCell(row, column)->get_Effects()->Add(marker);
    }
};

TEST_F(BigUnitTest, AUnitOffItsRouteHoldsThePassForTheUnitsAfterIt)
{
    LevelData* level = Board();
    BossKind101* first = PutBig(level, 2, 2, 1);
    BossKind101* second = PutBig(level, 6, 5, 2);
    // The second unit already stands on one of its two points and could move at once; only the
    // first unit's hold keeps it in place.
    Route(level, 6, 5, 2);
    Route(level, 3, 5, 2);
    Route(level, 5, 2, 1);
    const BoardRun run = Play(level, 1);
    EXPECT_TRUE(first->Flag) << "waits for its next pass";
    EXPECT_EQ(first, level->GetCell(2, 2)->Element);
    EXPECT_EQ(second, level->GetCell(6, 5)->Element) << "the second does not move this pass";
    // A pass that only holds moves nothing, so play goes on to state 3 without a settle.
    EXPECT_EQ(std::vector<int32_t>{3}, AfterUnitPhase(run));

    // On the next pass the first moves to its only other point, then the second follows to its own.
    LevelData* again = Board();
    BossKind101* a = PutBig(again, 2, 2, 1);
    BossKind101* b = PutBig(again, 6, 5, 2);
    Route(again, 6, 5, 2);
    Route(again, 3, 5, 2);
    Route(again, 5, 2, 1);
    // A fresh board played for two passes: pass 1 is the hold seen above, pass 2 lets both units
    // go.
    Play(again, 2);
    EXPECT_EQ(a, again->GetCell(5, 2)->Element);
    EXPECT_EQ(b, again->GetCell(3, 5)->Element);
    // The cells it left hold none of it (the settle after the move may fill them).
    for (const auto& [r, c] : {std::pair{2, 2}, {1, 2}, {2, 1}, {1, 1}})
    {
        ElementBase* left = again->GetCell(r, c)->Element;
        EXPECT_NE(a, left) << r << "," << c;
        // A cell may well hold a part again, so what matters is whose part it is; the cast is made
        // only once the class is known to match.
        if (left != nullptr && left->GetClass() == ElementKind6::StaticClass())
        {
            EXPECT_NE(a, Tarvik::Cast<ElementKind6>(left)->Owner) << r << "," << c;
        }
    }
}

TEST_F(BigUnitTest, AUnitOnItsOnlyRoutePointNeverMoves)
{
    LevelData* level = Board();
    BossKind101* unit = PutBig(level, 4, 4, 1);
    Route(level, 4, 4, 1);
    // Were ids ignored, this point would draw the unit away from its place.
    Route(level, 7, 1, 2); // another unit's point
    const BoardRun run = Play(level, 3);
    EXPECT_EQ(unit, level->GetCell(4, 4)->Element);
    EXPECT_EQ((std::vector<int32_t>{3, 3, 3}), AfterUnitPhase(run));
}

TEST_F(BigUnitTest, AfterItsMoveTheQuietPassesReturnToTheTurnAgain)
{
    LevelData* level = Board();
    BossKind101* unit = PutBig(level, 2, 2, 1);
    Route(level, 5, 2, 1);
    // Holds on pass 1, moves to its only point on pass 2 and stays there: only the move asks for a settle.
    const BoardRun run = Play(level, 4);
    EXPECT_EQ(unit, level->GetCell(5, 2)->Element);
    // Pass 1 holds (3), pass 2 moves and asks for a settle (1), and passes 3 and 4 find the unit
    // on its only point (3, 3). A unit that kept asking would show 1 again.
    EXPECT_EQ((std::vector<int32_t>{3, 1, 3, 3}), AfterUnitPhase(run));
}

TEST_F(BigUnitTest, AMoveCarriesTheAnchorThenThePartsAndSettlesTheBoard)
{
    LevelData* level = Board();
    BossKind101* unit = PutBig(level, 4, 4, 1);
    // The parts are remembered before play, so the checks below prove that the same objects
    // travelled and were not made anew.
    ElementBase* down = level->GetCell(3, 4)->Element;
    ElementBase* left = level->GetCell(4, 3)->Element;
    ElementBase* downLeft = level->GetCell(3, 3)->Element;
    Route(level, 4, 4, 1);
    Route(level, 7, 2, 1);
    m_BeforePass = [&](int32_t)
    {
        Watch(level, unit, "anchor");
        Watch(level, down, "down");
        Watch(level, left, "left");
        Watch(level, downLeft, "downleft");
    };
    const BoardRun run = Play(level, 1);
    // The anchor goes from (4, 4) to (7, 2), a shift of +3 rows and -2 columns, and each part
    // takes the same shift: (3, 4) to (6, 2), (4, 3) to (7, 1), (3, 3) to (6, 1).
    EXPECT_EQ(unit, level->GetCell(7, 2)->Element);
    EXPECT_EQ(down, level->GetCell(6, 2)->Element);
    EXPECT_EQ(left, level->GetCell(7, 1)->Element);
    EXPECT_EQ(downLeft, level->GetCell(6, 1)->Element);
    // The stored anchor is x then y, so column 2 and row 7.
    EXPECT_EQ(ZorvaEngine::Vector2Int(2, 7), unit->Anchor);
    std::vector<std::string> tweens;
    for (const std::string& line : UnitView::Journal())
        if (line.find(" tween ") != std::string::npos)
            tweens.push_back(line.substr(0, line.find(' ')));
    // The journal keeps the order of the calls, which shows the anchor starting before its parts.
    EXPECT_EQ((std::vector<std::string>{"anchor", "down", "left", "downleft"}), tweens);
    // Checked first because the next line reads the first entry.
    ASSERT_FALSE(AfterUnitPhase(run).empty());
    EXPECT_EQ(1, AfterUnitPhase(run)[0]);
}

TEST_F(BigUnitTest, ARoutePointLeftBehindFillsLikeAnyOtherCell)
{
    LevelData* level = Board();
    BossKind101* unit = PutBig(level, 4, 4, 1);
    Route(level, 4, 4, 1);
    Route(level, 7, 2, 1);
    Play(level, 1);
    ASSERT_EQ(unit, level->GetCell(7, 2)->Element);
    // The settle after the move refills every cell the unit left, its old route point too.
    for (int32_t r = 0; r < 9; ++r)
        for (int32_t c = 0; c < 7; ++c)
            EXPECT_NE(nullptr, level->GetCell(r, c)->Element) << r << "," << c;
    // The marker stays on the cell as an effect, and it must not keep a new piece from landing
    // there.
    EXPECT_NE(nullptr, Tarvik::As<ColouredElement>(level->GetCell(4, 4)->Element));
}

// Adds a boss that works through a list of patterns. Each pattern names cells for its markers,
// which rise, strike and withdraw over several passes.
class BossTest : public UnitStepTest
{
protected:
    // The boss in the bottom row with patterns 0 and 1 of four cells each; 105 markers at slots 0 and 1.
    BossKind104* PutBoss(LevelData* level)
    {
        auto* boss = Put<BossKind104>(level, 8, 3, 1);
        // Points are x then y: {1, 5} is column 1, row 5. The two patterns share no cell, so the
        // place of a marker tells which pattern was used.
        const ZorvaEngine::Vector2Int patterns[2][4] = {{{1, 5}, {3, 5}, {5, 5}, {1, 2}},
                                                        {{0, 6}, {2, 6}, {4, 6}, {6, 6}}};
        for (const auto& pattern : patterns)
        {
            auto* cells = Tarvik::New<Tarvik::List<ZorvaEngine::Vector2Int>>();
            for (const auto& p : pattern)
                cells->Add(p);
            boss->Cycle->Add(cells);
        }
        return boss;
    }
    // The two marker kinds, 105 and 106, are counted together, as both stand on the pattern's
    // cells.
    static int32_t Markers(LevelData* level) { return Count(level, 105) + Count(level, 106); }
};

TEST_F(BossTest, MarkersRiseOnPassThreeStrikeOnFourAndWithdrawOnSix)
{
    LevelData* level = Board();
    BossKind104* boss = PutBoss(level);
    std::vector<std::string> seen; // before each pass: markers, dropped units, armed
    m_BeforePass = [&](int32_t pass)
    {
        // Labelled pass - 1 because a sample taken before a pass shows the state after the one
        // before it. Seven passes are needed to see what the sixth did.
        seen.push_back(std::to_string(pass - 1) + ": " + std::to_string(Markers(level)) + " " +
                       std::to_string(Count(level, 3)) + (boss->PartsDefeated != 0 ? " armed" : ""));
    };
    Play(level, 7);
    // Four markers rise on pass 3 but only two units drop on pass 4, because the two 105 markers
    // strike and the two 106 markers do not. Units already dropped remain when the markers
    // withdraw.
    EXPECT_EQ((std::vector<std::string>{"0: 0 0", "1: 0 0", "2: 0 0", "3: 4 0 armed", "4: 4 2 armed", "5: 4 2 armed",
                                        "6: 0 2"}),
              seen);
    // The first marking used pattern 0; the slots now are the withdrawn markers, with their health.
    ASSERT_EQ(4, boss->Parts->Count());
    EXPECT_EQ(105, (*boss->Parts)[0]->get_UnitId());
    EXPECT_EQ(106, (*boss->Parts)[3]->get_UnitId());
    // A quarter of the boss's 100, one share for each of the four markers.
    EXPECT_EQ(25, (*boss->Parts)[0]->get_Health());
    // The dropped units are walkers: they have walked on from the cells they were dropped into, leaving trails.
    EXPECT_EQ(ElementKind2::StaticClass(), level->GetCell(4, 1)->Element->GetClass());
    EXPECT_EQ(ElementKind2::StaticClass(), level->GetCell(4, 3)->Element->GetClass());
}

TEST_F(BossTest, DestroyingEveryStandingMarkerDefeatsTheBoss)
{
    LevelData* level = Board();
    BossKind104* boss = PutBoss(level);
    m_BeforePass = [&](int32_t pass)
    {
        // The markers rose on pass 3 and the boss was armed with them, so this is the first hook
        // in which destroying them counts.
        if (pass != 4)
            return;
        // Works on a copy because a destroyed marker leaves the boss's slots, which would change
        // the list under the loop.
        auto* parts = Tarvik::New<Tarvik::List<UnitElement*>>();
        parts->AddRange(boss->Parts);
        for (UnitElement* marker : *parts)
            marker->TakeDamage(1000, false);
    };
    const BoardRun run = Play(level, 4);
    // Gone from the board (the settle may fill its cell).
    EXPECT_EQ(0, Count(level, 104));
    EXPECT_NE(boss, level->GetCell(8, 3)->Element);
    // The boss was never hit itself; losing its last marker takes its health to 0.
    EXPECT_EQ(0, boss->get_Health());
    ASSERT_EQ(4u, AfterUnitPhase(run).size());
    // The fourth entry belongs to pass 4, and state 2 in place of the quiet 3 shows the defeat.
    EXPECT_EQ(2, AfterUnitPhase(run)[3]);
}

TEST_F(BossTest, MarkersDestroyedBeforeTheBossIsArmedDoNotDefeatIt)
{
    LevelData* level = Board();
    BossKind104* boss = PutBoss(level);
    // Inside pass 3, once the markers stand and before the boss is armed.
    auto* destroyOnPlace = Tarvik::Action<DelayRequestedSignal*>::FromLambda(
        [&](DelayRequestedSignal*)
        {
            // Picks the one moment wanted: pass 3, all four markers standing, boss not yet armed.
            // Once the first marker is gone the count is no longer 4, so further delays do
            // nothing.
            if (m_Pass != 3 || Markers(level) != 4 || boss->PartsDefeated != 0)
                return;
            for (int32_t r = 0; r < 9; ++r)
                for (int32_t c = 0; c < 7; ++c)
                    if (auto* marker = Tarvik::As<UnitElement>(level->GetCell(r, c)->Element);
                        marker != nullptr && (marker->get_UnitId() == 105 || marker->get_UnitId() == 106))
                        marker->TakeDamage(1000, false);
        });
    Bus()->Subscribe<DelayRequestedSignal>(destroyOnPlace);
    Play(level, 3);
    Bus()->Unsubscribe<DelayRequestedSignal>(destroyOnPlace);
    // The same loss that defeats an armed boss leaves this one standing, so the arming and not the
    // empty slots decides.
    EXPECT_EQ(boss, level->GetCell(8, 3)->Element);
    EXPECT_EQ(0, boss->Parts->Count()) << "the destroyed markers left its slots";
}

TEST_F(BossTest, APatternShorterThanTheBossesPartsMarksWhatItHolds)
{
    LevelData* level = Board();
    BossKind104* boss = PutBoss(level);
    auto* shortPattern = Tarvik::New<Tarvik::List<ZorvaEngine::Vector2Int>>();
    shortPattern->Add({1, 5});
    shortPattern->Add({3, 5});
    boss->Cycle->Clear();
    // The only pattern left has two cells for the boss's four slots, so two markers stand and two
    // slots go without.
    boss->Cycle->Add(shortPattern);
    Play(level, 3);
    EXPECT_EQ(2, Markers(level));
    EXPECT_EQ(1, Lines("Boss pattern has 2 cells for 4 markers"));
    EXPECT_NE(0, boss->PartsDefeated) << "armed with the markers that stand";
}

TEST_F(BossTest, ABossWithOnePatternMarksItEveryCycleAndOneWithoutNeverMarks)
{
    LevelData* level = Board();
    BossKind104* boss = PutBoss(level);
    // Leaves pattern 0 as the only one, so choosing the next pattern must come back to it.
    boss->Cycle->RemoveAt(1);
    std::vector<int32_t> marked; // passes after which markers stand
    m_BeforePass = [&](int32_t pass)
    {
        if (Markers(level) != 0)
            marked.push_back(pass - 1);
    };
    Play(level, 10);
    // Markers stand after passes 3, 4 and 5, are withdrawn on 6 and rise again on 9, a cycle of
    // six passes. Pass 9 shows up only in the sample taken before pass 10.
    EXPECT_EQ((std::vector<int32_t>{3, 4, 5, 9}), marked);
    EXPECT_EQ(0, boss->CycleIndex);

    LevelData* bare = Board();
    PutBoss(bare)->Cycle->Clear();
    // Both are set back because the counter goes on from the first board and the hook would still
    // sample that board.
    m_Pass = 0;
    m_BeforePass = nullptr;
    Play(bare, 4);
    EXPECT_EQ(0, Markers(bare));
    // Logged once in four passes, so the warning does not repeat with every pass.
    EXPECT_EQ(1, Lines("Boss 1 has no patterns"));
}

TEST_F(BossTest, AStrikingMarkerDropsOnlyIntoAnEmptyCellOrAFreePiece)
{
    const struct
    {
        const char* name;
        // Prepares the cell under the first marker of pattern 0, just before the strike.
        std::function<void(BoardCell*)> below;
        bool drops;
    } cases[] = {
        {"held piece", [](BoardCell* cell) { cell->Element->IsMarked = true; }, false},
        {"blocked cell", [](BoardCell* cell) { cell->SetElement(Tarvik::New<ElementKind11>()); }, false},
        {"empty cell", [](BoardCell* cell) { cell->SetElement(nullptr); }, true},
        {"free piece", [](BoardCell*) {}, true},
    };
    for (const auto& c : cases)
    {
        LevelData* level = Board();
        BossKind104* boss = PutBoss(level);
        // Three different values, so a dropped unit that got two of them mixed up would show.
        boss->SpawnerTier = 2;
        boss->SpawnedTier = 3;
        boss->SpawnedUnit = 14;
        m_Pass = 0;
        m_BeforePass = [&](int32_t pass)
        {
            // Done right before the strike on pass 4, since the turns in between could change the
            // cell again. The marker at {1, 5} strikes the cell one row lower, (4, 1).
            if (pass == 4)
                c.below(level->GetCell(4, 1));
        };
        Play(level, 4);
        auto* dropped = Tarvik::As<ElementKind3>(level->GetCell(4, 1)->Element);
        // The null cast covers each refusal alike: the cell may hold its old piece or a blocker,
        // but no dropped unit.
        EXPECT_EQ(c.drops, dropped != nullptr) << c.name;
        if (dropped != nullptr)
        {
            EXPECT_EQ(2, dropped->Tier) << c.name;
            EXPECT_EQ(3, dropped->SpawnedTier) << c.name;
            EXPECT_EQ(14, dropped->SpawnedUnit) << c.name;
        }
    }
}
// Tags the cell for the unit with the phases (a hatching cell of a spawner carries phase 0).
void Tag(LevelData* level, int32_t row, int32_t column, int32_t owner, std::initializer_list<int32_t> phases)
{
    // The owner's id and the phases together choose the cell: a unit uses it only in a phase
    // listed here.
    auto* tag = Tarvik::New<CellEffectKind102>();
    tag->BigId = owner;
    for (int32_t phase : phases)
        tag->Numbers->Add(phase);
    level->GetCell(row, column)->get_Effects()->Add(tag);
}

OverlayKind2* HexOn(BoardCell* cell)
{
    // An empty cell has no overlays to search and counts as one without a hex.
    if (cell->Element == nullptr)
        return nullptr;
    for (BoardElementBase* overlay : *cell->Element->Overlays)
        if (auto* hex = Tarvik::As<OverlayKind2>(overlay))
            return hex;
    return nullptr;
}

TEST_F(UnitStepTest, TaggedCellsReadFromALevelDocumentGuideACasterAndACountdownSpawner)
{
    // A caster at (row 1, column 3) whose phase-0 tag lies at (4, 0); a countdown spawner at (3, 4) whose
    // hatching cell is (0, 0); a tag of another phase at (0, 4).
    const std::string map = Map({
        {{1, 3}, R"({"type": 1, "item": {"element_type": 107, "big_id": 1}})"},
        {{4, 0}, R"({"type": 1, "effects": [{"type": 102, "big_id": 1, "number": [0, 1]}],
                     "item": {"element_type": 1}})"},
        {{3, 4}, R"({"type": 1, "item": {"element_type": 112, "big_id": 2, "spawned_tier": 3}})"},
        {{0, 0}, R"({"type": 1, "effects": [{"type": 102, "big_id": 2, "number": [0]}], "item": {"element_type": 1}})"},
        {{0, 4}, R"({"type": 1, "effects": [{"type": 102, "big_id": 2, "number": [1]}], "item": {"element_type": 1}})"},
    });
    LevelData* level = ReadDocument(map);
    ASSERT_NE(nullptr, level);
    auto* tag = Tarvik::As<CellEffectKind102>((*level->GetCell(4, 0)->get_Effects())[0]);
    ASSERT_NE(nullptr, tag);
    // The document's number array [0, 1] must arrive as two phases in order, or the caster would
    // find no cell for its next cast.
    ASSERT_EQ(2, tag->Numbers->Count());
    EXPECT_EQ(1, (*tag->Numbers)[1]);

    bool hexed = false;
    int32_t hatchedTier = 0;
    bool otherPhaseHatched = false;
    // Sampled straight after the pass, before the following turn can change what lies on these
    // cells.
    m_AfterPass = [&](int32_t pass)
    {
        if (pass == 1)
            hexed = HexOn(level->GetCell(4, 0)) != nullptr;
        if (pass == 2)
        {
            ElementBase* hatched = level->GetCell(0, 0)->Element;
            // A tier of 0 stands for no hatchling, so one comparison with 3 checks both that it
            // hatched and that it took the spawner's tier.
            hatchedTier = hatched != nullptr && hatched->get_UnitId() == 113 ? hatched->Tier : 0;
            otherPhaseHatched = level->GetCell(0, 4)->Element->get_UnitId() == 113;
        }
    };
    Play(level, 2);
    EXPECT_TRUE(hexed) << "the caster casts on its tagged cell on its first pass";
    EXPECT_EQ(3, hatchedTier) << "the spawner hatches on its tagged cell on pass 2";
    EXPECT_FALSE(otherPhaseHatched);
}

TEST_F(UnitStepTest, ACasterCastsOnItsFirstPassThenFourAndFivePassesApart)
{
    LevelData* level = Board();
    auto* caster = Put<BossKind107>(level, 4, 3, 1);
    // This cell serves phases 0 and 1 and the next only phase 0, so the first cast has two
    // targets.
    Tag(level, 2, 1, 1, {0, 1});    // left of the caster
    Tag(level, 6, 3, 1, {0});       // its own column: the right-hand half
    std::vector<std::size_t> casts; // casts seen before each pass
    std::vector<int32_t> phases;    // the phase it casts next, before each pass
    m_BeforePass = [&](int32_t pass)
    {
        if (pass == 1)
            Watch(level, caster, "caster");
        // The count so far goes in at index pass - 1, so a growth between two neighbours belongs
        // to the pass between them. Sixteen passes are played to see the cast of pass 15.
        casts.push_back(Calls("caster", "play cast").size());
        phases.push_back(caster->Value);
    };
    Play(level, 16);
    std::vector<int32_t> castPasses;
    for (std::size_t pass = 1; pass < casts.size(); ++pass)
        if (casts[pass] != casts[pass - 1])
            castPasses.push_back(static_cast<int32_t>(pass));
    // The gap is four passes after the first cast and five after each later one: 1 + 4 = 5, 5 + 5
    // = 10, 10 + 5 = 15.
    EXPECT_EQ((std::vector<int32_t>{1, 5, 10, 15}), castPasses);
    EXPECT_EQ(0, phases[0]);
    // Each cast flips the phase: 1 after pass 1, back to 0 after pass 5, 1 again after pass 10.
    EXPECT_EQ(1, phases[1]);
    EXPECT_EQ(0, phases[5]);
    EXPECT_EQ(1, phases[10]);
    // Hexes of level 2 on both tagged pieces, the left one first.
    const std::vector<std::string> jumps = Calls("caster", "jump");
    // Makes sure both entries exist before they are read.
    ASSERT_GE(jumps.size(), 2u);
    // The jump's numbers are x then y, so 1 2 is the piece at row 2, column 1.
    EXPECT_EQ("caster jump 1 2 0.3 1", jumps[0]);
    EXPECT_EQ("caster jump 3 6 0.3 1", jumps[1]);
    ASSERT_NE(nullptr, HexOn(level->GetCell(6, 3)));
    EXPECT_EQ(2, HexOn(level->GetCell(6, 3))->get_Level());
}

TEST_F(UnitStepTest, AFallenCasterLosesItsHexesAndRisesAfterTheNextSettle)
{
    LevelData* level = Board();
    auto* caster = Put<BossKind107>(level, 4, 3, 1);
    Tag(level, 2, 1, 1, {0});
    // Tagged for phase 2 alone, so a hex on this cell can only come from a cast after the caster
    // has risen.
    Tag(level, 7, 5, 1, {2});
    int32_t falls = 0;
    auto* fell = Tarvik::Action<BossSignal*>::FromLambda([&](BossSignal*) { ++falls; });
    Bus()->Subscribe<BossSignal>(fell);
    std::string afterHit;
    m_BeforePass = [&](int32_t pass)
    {
        if (pass == 2)
        {
            // A failed ASSERT in the lambda leaves only the lambda; afterHit then stays empty and
            // the comparison below fails as well.
            ASSERT_NE(nullptr, HexOn(level->GetCell(2, 1)));
            // The first lethal hit does not kill: its health reads 100 right away, and the hex
            // cast on pass 1 is gone at the same moment.
            caster->TakeDamage(1000, false);
            afterHit = std::to_string(caster->get_Health()) + (HexOn(level->GetCell(2, 1)) ? " hexed" : " clear");
        }
        if (pass == 3)
        {
            // By pass 3 a settle has passed, and the caster is in its second life, in which a
            // lethal hit is final.
            EXPECT_TRUE(caster->Reborn);
            caster->TakeDamage(1000, false);
        }
    };
    Play(level, 3);
    Bus()->Unsubscribe<BossSignal>(fell);
    EXPECT_EQ("100 clear", afterHit);
    // Two lethal hits but one signal: only the fall that leads to the second life is announced by
    // it.
    EXPECT_EQ(1, falls);
    EXPECT_EQ(200, caster->get_MaxHealth());
    EXPECT_EQ(0, caster->get_Health()) << "the second lethal hit kills it";
    ASSERT_NE(nullptr, HexOn(level->GetCell(7, 5)));
    EXPECT_EQ(3, HexOn(level->GetCell(7, 5))->get_Level());
    // The cast for phase 2 has been made, so the next phase stands at 3.
    EXPECT_EQ(3, caster->Value);
}

// Adds an owner whose territory is the set of cells carrying its id and whose Number is how many
// guards it wants.
class TerritoryTest : public UnitStepTest
{
protected:
    // The owner's own cell belongs in the list if it is to be part of the territory, though no
    // guard can stand there.
    static BossKind108* PutOwner(LevelData* level, int32_t row, int32_t column, int32_t id, int32_t guards,
                                 std::initializer_list<std::pair<int32_t, int32_t>> cells)
    {
        auto* owner = Put<BossKind108>(level, row, column, id);
        owner->Number = guards;
        for (const auto& [r, c] : cells)
        {
            auto* layer = Tarvik::New<CellEffectKind108>();
            layer->BigId = id;
            level->GetCell(r, c)->get_Effects()->Add(layer);
        }
        return owner;
    }
};

TEST_F(TerritoryTest, ATerritoryWithFewerFreeCellsThanGuardsGetsOneGuardPerCell)
{
    LevelData* level = Board();
    // Four guards wanted, three cells owned, one of them taken by the owner: two guards.
    PutOwner(level, 4, 3, 1, 4, {{4, 3}, {4, 4}, {5, 3}});
    std::vector<int32_t> guards;
    m_BeforePass = [&](int32_t) { guards.push_back(Count(level, 109)); };
    Play(level, 1);
    // Sampled before the first pass, so the guards already stand when the unit phase first runs.
    EXPECT_EQ(std::vector<int32_t>{2}, guards);
    EXPECT_EQ(109, level->GetCell(4, 4)->Element->get_UnitId());
    EXPECT_EQ(109, level->GetCell(5, 3)->Element->get_UnitId());
}

TEST_F(TerritoryTest, AnOwnerWithoutCellsStaysIdle)
{
    LevelData* level = Board();
    // An empty territory is reported once and must stop neither the phase nor the second owner,
    // which has one free cell and fills it.
    PutOwner(level, 4, 3, 1, 2, {});
    PutOwner(level, 7, 3, 2, 1, {{7, 3}, {7, 4}});
    Play(level, 4);
    EXPECT_EQ(1, Count(level, 109)) << "only the other unit raises guards";
    EXPECT_EQ(1, Lines("Territory unit 1 owns no cell"));
    // The idle owner stays on the board beside the working one.
    EXPECT_EQ(2, Count(level, 108));
    EXPECT_EQ(4, m_Pass);
}

TEST_F(TerritoryTest, ADeadOwnersTerritoryIsClearedASecondLater)
{
    LevelData* level = Board();
    BossKind108* owner = PutOwner(level, 4, 3, 1, 2, {{4, 3}, {4, 4}, {5, 3}, {5, 4}});
    std::vector<int32_t> guards;
    m_BeforePass = [&](int32_t pass)
    {
        guards.push_back(Count(level, 109));
        if (pass == 2)
        {
            // The guards are counted again right after the hit to show that the owner's death
            // alone does not remove them.
            owner->TakeDamage(1000, false);
            guards.push_back(Count(level, 109));
        }
    };
    m_AfterPass = [&](int32_t pass)
    {
        if (pass == 2)
            guards.push_back(Count(level, 109));
    };
    Play(level, 3);
    // Still standing right after the hit and when that pass ends (a few ms later); cleared a second after
    // the hit, well before pass 3, which comes after a whole turn.
    EXPECT_EQ((std::vector<int32_t>{2, 2, 2, 2, 0}), guards);
    EXPECT_EQ(0, Count(level, 109));
}

TEST_F(TerritoryTest, ABoardRefreshCountsAPassAtOnce)
{
    // Three cells besides the owner's leave room for both guards.
    LevelData* level = Board();
    BossKind108* owner = PutOwner(level, 4, 3, 1, 2, {{4, 3}, {4, 4}, {5, 3}, {5, 4}});
    std::vector<int32_t> guards;
    m_AfterPass = [&](int32_t pass)
    {
        if (pass == 2)
            guards.push_back(Count(level, 109));
    };
    m_BeforePass = [&](int32_t pass)
    {
        if (pass != 2)
            return;
        // Pass 1 counted 1; two refreshes bring the count to 3, whose sweep clears the guards at once.
        guards.push_back(Count(level, 109));
        // The bus calls its handlers within Fire, so the count taken on the next line already
        // shows the effect.
        Bus()->Fire(Tarvik::New<BoardRefresh>());
        guards.push_back(Count(level, 109));
        Bus()->Fire(Tarvik::New<BoardRefresh>());
        guards.push_back(Count(level, 109));
    };
    Play(level, 3);
    // Pass 2 counted 4: no second sweep, so the territory is still empty when pass 2 ends (the refresh's own
    // jump raises new guards 633 ms later).
    EXPECT_EQ((std::vector<int32_t>{2, 2, 0, 0}), guards);
    // The sweep clears the guards only; the owner stands on.
    EXPECT_EQ(1, Count(level, 108));
    (void)owner;
}

TEST_F(UnitStepTest, FiveHatchlingsFreezeEveryCountdown)
{
    // The limit is tested from both sides: at five no spawner counts, at four one more hatch is
    // still allowed.
    for (const int32_t hatchlings : {5, 4})
    {
        // Both rounds name their view "spawner", so lines of the first would be taken for the
        // second's.
        UnitView::Journal().clear();
        LevelData* level = Board();
        auto* spawner = Put<BossKind112>(level, 4, 3, 1);
        Tag(level, 0, 0, 1, {0});
        for (int32_t i = 0; i < hatchlings; ++i)
        {
            // Standing hatchlings: a unit at 0 health is swept off as defeated.
            auto* hatchling = Tarvik::New<ElementKind113>();
            hatchling->SetMaxHealth(10);
            hatchling->set_Health(10);
            level->GetCell(8, i)->SetElement(hatchling);
        }
        // The view is given on pass 1, so the counter must begin anew for the second board.
        m_Pass = 0;
        m_BeforePass = [&](int32_t pass)
        {
            if (pass == 1)
                Watch(level, spawner, "spawner");
        };
        Play(level, 3);
        if (hatchlings == 5)
        {
            // No countdown is shown in three passes, so the spawner was frozen from the start and
            // not merely kept from hatching.
            EXPECT_TRUE(Calls("spawner", "count").empty());
            EXPECT_EQ(5, Count(level, 113));
        }
        else
        {
            // Four plus the hatch of pass 2 make five, and that stops any further hatch.
            EXPECT_EQ(5, Count(level, 113)) << "the first spawner hatches on pass 2";
            EXPECT_EQ(113, level->GetCell(0, 0)->Element->get_UnitId());
        }
    }
}

TEST_F(UnitStepTest, TheFirstSpawnerHatchesOnPassTwoAndTheOthersCountFromZero)
{
    LevelData* level = Board();
    auto* second = Put<BossKind112>(level, 6, 2, 2);
    // First means first on the map, row 3 before row 6, although it is placed after the other.
    auto* first = Put<BossKind112>(level, 3, 5, 1);
    second->SpawnedTier = 2;
    Tag(level, 0, 1, 1, {0});
    Tag(level, 0, 2, 1, {1}); // another phase: never a hatching cell
    Tag(level, 1, 1, 2, {0});
    std::vector<int32_t> hatches;
    // Records the pass of each hatch, whichever spawner made it.
    auto* spawning =
        Tarvik::Action<CountdownSpawning*>::FromLambda([&](CountdownSpawning*) { hatches.push_back(m_Pass); });
    Bus()->Subscribe<CountdownSpawning>(spawning);
    m_BeforePass = [&](int32_t pass)
    {
        if (pass == 1)
        {
            Watch(level, first, "first");
            Watch(level, second, "second");
        }
    };
    Play(level, 7);
    Bus()->Unsubscribe<CountdownSpawning>(spawning);
    // Only the first spawner starts with its countdown nearly over and hatches on pass 2. The
    // second starts at 0 and shows 0 to 4, one step a pass, before its own hatch.
    EXPECT_EQ((std::vector<int32_t>{2, 6, 7}), hatches);
    EXPECT_EQ(113, level->GetCell(0, 1)->Element->get_UnitId());
    EXPECT_EQ(113, level->GetCell(1, 1)->Element->get_UnitId());
    // The tier of 2 was set on the second spawner only, so this hatchling is its own.
    EXPECT_EQ(2, level->GetCell(1, 1)->Element->Tier);
    EXPECT_NE(113, level->GetCell(0, 2)->Element->get_UnitId());
    const std::vector<std::string> counts = Calls("second", "count");
    // Guards the reads of entries 0 and 4 below.
    ASSERT_GE(counts.size(), 5u);
    EXPECT_EQ("second count 0", counts[0]);
    EXPECT_EQ("second count 4", counts[4]);
    EXPECT_EQ("first count 0", Calls("first", "count").at(0)) << "shown when its hatch is over";
}

TEST_F(UnitStepTest, AStrikeSkipCueSkipsExactlyTheNextPass)
{
    LevelData* level = Board();
    Put<BossKind111>(level, 4, 3, 1);
    std::vector<int32_t> strikes; // barricades on the board before each pass
    m_BeforePass = [&](int32_t pass)
    {
        strikes.push_back(level->Barricades->Count());
        // Fired as pass 2 is announced and before its units act, so pass 2 itself is the one
        // skipped.
        if (pass == 2)
            Bus()->Fire(Tarvik::New<StrikeSkipCue>());
    };
    Play(level, 3);
    // The hook samples only before a pass, so the result of the last one is taken here.
    strikes.push_back(level->Barricades->Count());
    // Three barricades per launch: 0, then 3 after pass 1, still 3 after the skipped pass 2, and 6
    // after pass 3.
    EXPECT_EQ((std::vector<int32_t>{0, 3, 3, 6}), strikes);
}

TEST_F(UnitStepTest, ALaunchWithoutAStrikeCostsNoWait)
{
    // The waits begun in the unit phase of one pass, with plain pieces to strike from or none.
    const auto waits = [&](bool plainLeft, int32_t strikes)
    {
        LevelData* level = Board();
        Put<BossKind111>(level, 4, 3, 1);
        int32_t state = -1;
        int32_t count = 0;
        auto* entered = Tarvik::Action<BoardStateSignal*>::FromLambda([&](BoardStateSignal* s) { state = s->State; });
        auto* waited = Tarvik::Action<DelayRequestedSignal*>::FromLambda(
            [&](DelayRequestedSignal*)
            {
                // Delays are requested in other states too, so only those begun during the unit
                // phase are counted.
                if (state == 4)
                    ++count;
            });
        Bus()->Subscribe<BoardStateSignal>(entered);
        Bus()->Subscribe<DelayRequestedSignal>(waited);
        m_BeforePass = [&](int32_t)
        {
            // With plain pieces kept the condition is false at once and the board is left as it
            // is; otherwise every plain piece becomes a blocker and there is nothing to strike
            // from.
            for (int32_t r = 0; r < 9 && !plainLeft; ++r)
                for (int32_t c = 0; c < 7; ++c)
                    if (level->GetCell(r, c)->Element->get_UnitId() == 1)
                        level->GetCell(r, c)->SetElement(Tarvik::New<ElementKind11>());
        };
        Play(level, 1);
        // The handlers refer to state and count, which end with this call.
        Bus()->Unsubscribe<BoardStateSignal>(entered);
        Bus()->Unsubscribe<DelayRequestedSignal>(waited);
        EXPECT_EQ(strikes, level->Barricades->Count());
        return count;
    };
    // Comparing two runs cancels the waits that the phase begins in either case, so only those
    // tied to the three strikes remain.
    EXPECT_EQ(waits(true, 3), waits(false, 0) + 3) << "one wait per strike made, none for a launch without one";
}
} // namespace
