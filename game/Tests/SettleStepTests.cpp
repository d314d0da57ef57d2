// Falls, refills and the player's turn opening, on small boards whose cells the tests fill and empty
// themselves, on the virtual task clock: gravity, the spawners and their drop records, the fall animation's
// timing, the refill assist's numbers, the dead-board shuffle, the best-move hint and the closing bonus.

#include "game/Tests/BoardTestFixture.h"
#include "game/board/model/BoardRandom.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardFactory.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/MoveFinder.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/BoardStepSequence.h"
#include "game/board/steps/ElementKindStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/backend/ClientState.h"
#include "game/util/ViewRegistry.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/steps/BestMoveHintStep.h"
#include "game/views/steps/FallAnimationStep.h"
#include "game/views/steps/GravityStep.h"
#include "game/views/steps/LevelBonusStep.h"
#include "game/views/steps/LevelStartSteps.h"
#include "game/views/steps/RefillAssistStep.h"
#include "game/views/steps/ShuffleStep.h"
#include "game/views/steps/SpawnerStep.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Application.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/board-play/BoardDriver.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector2Int;

class SettleTest : public gametest::ClockedBoardTest
{
protected:
    void SetUp() override
    {
        ClockedBoardTest::SetUp();
        ViewRegistry::NewPool();
        UnitView::Journal().clear();
    }
    // Rows of the board, row 0 first: a digit is a standard piece of that colour, '.' an empty cell. Every
    // piece gets its view on its cell; the stage is the whole board.
    static LevelData* Board(const std::vector<std::string>& rows, bool views = true)
    {
        const auto height = static_cast<int32_t>(rows.size());
        const auto width = static_cast<int32_t>(rows[0].size());
        LevelData* level = Level(height, width, {0, 0}, {width, height});
        level->Turns = Tarvik::New<TurnLimit>();
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c)
            {
                const char at = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                if (at == '.')
                    continue;
                auto* piece = Tarvik::New<ColouredElement>();
                piece->ColorId = at - '0';
                level->GetCell(r, c)->SetElement(piece);
            }
        if (views)
            LevelBuilder::CreateViews(level);
        return level;
    }
    static void AddChance(Tarvik::List<LevelChance*>* chances, int32_t colour, float chance, int32_t kind = 1)
    {
        auto* entry = Tarvik::New<LevelChance>();
        entry->UnitId = kind;
        entry->ColorId = colour;
        entry->Chance = chance;
        chances->Add(entry);
    }
    static std::vector<std::string> Print(LevelData* level)
    {
        std::vector<std::string> rows;
        for (int32_t r = 0; r < level->get_RowCount(); ++r)
        {
            std::string row;
            for (int32_t c = 0; c < level->get_ColumnCount(); ++c)
            {
                BoardCell* cell = level->GetCellAt(r, c);
                row += cell->get_IsEmpty() ? '.' : static_cast<char>('0' + cell->Element->ColorId);
            }
            rows.push_back(row);
        }
        return rows;
    }
    static ElementView* ViewAt(LevelData* level, int32_t row, int32_t column)
    {
        return level->GetElementView<ElementView>(level->GetCellAt(row, column)->Element->get_Uid());
    }
    static std::vector<std::string> JournalWith(const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& line : UnitView::Journal())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }
};

// --- gravity ----------------------------------------------------------------------------------------------

TEST_F(SettleTest, GravityMovesEachElementOneCellPerRunAndNamesTheNextState)
{
    LevelData* still = Board({"12", "21"});
    auto* gravity = Tarvik::New<GravityStep>(still);
    Listen(gravity);
    gravity->Execute();
    EXPECT_EQ(std::vector<int32_t>{3}, TakeReports()) << "nothing to fall";
    EXPECT_FALSE(gravity->Moved);

    LevelData* column = Board({"1", "2", "3", ".", "."});
    gravity = Tarvik::New<GravityStep>(column);
    Listen(gravity);
    gravity->Execute();
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports());
    EXPECT_EQ((std::vector<std::string>{".", "1", "2", "3", "."}), Print(column))
        << "every element of the column moved once: an arrival is not moved again in the same run";
    gravity->Execute();
    EXPECT_EQ((std::vector<std::string>{".", ".", "1", "2", "3"}), Print(column));
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports());
    gravity->Execute();
    EXPECT_EQ(std::vector<int32_t>{3}, TakeReports()) << "the column rests";

    LevelData* over = Board({"1", "."});
    over->get_Runtime()->Finished = true;
    gravity = Tarvik::New<GravityStep>(over);
    Listen(gravity);
    gravity->Execute();
    EXPECT_EQ(std::vector<int32_t>{7}, TakeReports()) << "the level is over";
    EXPECT_EQ((std::vector<std::string>{"1", "."}), Print(over));
}

TEST_F(SettleTest, FallsInACircleStopAskingForPassesOnceNoFallCouldLastSoLong)
{
    // The two cells' gravities point at each other: the piece would fall to and fro for ever.
    LevelData* level = Board({"1."});
    level->GetCellAt(0, 0)->Gravity = Vector2Int(1, 0);
    level->GetCellAt(0, 1)->Gravity = Vector2Int(-1, 0);
    auto* gravity = Tarvik::New<GravityStep>(level);
    Listen(gravity);
    gravity->Enter();
    int32_t passes = 0;
    while (passes < 100)
    {
        ++passes;
        gravity->Execute();
        if (TakeReports() != std::vector<int32_t>{1})
            break;
    }
    EXPECT_EQ(4 * 3 + 1, passes);
    bool warned = false;
    for (const std::string& line : Logged())
        warned |= line.find(GravityStep::kRestlessLine) != std::string::npos;
    EXPECT_TRUE(warned);
    gravity->Enter();
    gravity->Execute();
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports()) << "a new visit counts afresh";
}

// Falls end at the last row of the stage in play, wherever the stage lies in the map and wherever it moves
// between runs: straight falls and diagonal slides alike.
TEST_F(SettleTest, GravityKeepsEveryFallInsideTheStageInPlay)
{
    const struct
    {
        const char* name;
        std::vector<std::string> rows;
        Vector2Int from;
        Vector2Int to;
        std::vector<std::string> settled;
    } cases[] = {
        {"a stage from the second row: down to its last row, not past it",
         {".", "1", ".", ".", "."},
         {0, 1},
         {1, 4},
         {".", ".", ".", "1", "."}},
        {"a piece above the stage falls into it", {"1", ".", ".", "."}, {0, 1}, {1, 3}, {".", ".", "1", "."}},
        {"a slide into the stage's last row",
         {"#.#", ".1.", ".#.", "..."},
         {0, 1},
         {3, 3},
         {"#.#", "...", "1#.", "..."}},
        {"no slide past the stage's last row",
         {"#.#", ".1.", ".#.", "..."},
         {0, 0},
         {3, 2},
         {"#.#", ".1.", ".#.", "..."}},
        {"a slide to the one open side, beside the cell below", {"#1", ".2"}, {0, 0}, {2, 2}, {"#.", "12"}},
    };
    for (const auto& c : cases)
    {
        const auto height = static_cast<int32_t>(c.rows.size());
        const auto width = static_cast<int32_t>(c.rows[0].size());
        LevelData* level = Level(height, width, c.from, c.to);
        for (int32_t r = 0; r < height; ++r)
            for (int32_t col = 0; col < width; ++col)
            {
                const char at = c.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)];
                if (at == '#')
                    PutCell(level, r, col, Tarvik::New<WallCell>());
                else if (at != '.')
                {
                    auto* piece = Tarvik::New<ColouredElement>();
                    piece->ColorId = at - '0';
                    level->GetCellAt(r, col)->SetElement(piece);
                }
            }
        auto* gravity = Tarvik::New<GravityStep>(level);
        Listen(gravity);
        for (int32_t run = 0; run < 10; ++run)
        {
            gravity->Execute();
            if (TakeReports() != std::vector<int32_t>{1})
                break;
        }
        std::vector<std::string> printed = Print(level);
        for (int32_t r = 0; r < height; ++r)
            for (int32_t col = 0; col < width; ++col)
                if (level->GetCellAt(r, col)->get_Kind() == kCellWall)
                    printed[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] = '#';
        EXPECT_EQ(c.settled, printed) << c.name;
    }

    // The stage moves one row down between runs: the next run lets the piece into the row it opened.
    LevelData* level = Level(5, 1, {0, 1}, {1, 4});
    level->GetCellAt(3, 0)->SetElement(Tarvik::New<ColouredElement>());
    auto* gravity = Tarvik::New<GravityStep>(level);
    Listen(gravity);
    gravity->Execute();
    EXPECT_EQ(std::vector<int32_t>{3}, TakeReports()) << "the stage's last row holds the piece";
    level->Stages->Add(Tarvik::New<LevelStage>(Vector2Int(0, 2), Vector2Int(1, 5)));
    level->CurrentStage = 1;
    gravity->Execute();
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports());
    EXPECT_FALSE(level->GetCellAt(4, 0)->get_IsEmpty()) << "the piece fell into the row the stage opened";
}

// A run reads the map as it stands: a cell's gravity turned, or a cell replaced, since the last run changes
// where the next run lets pieces fall.
TEST_F(SettleTest, GravityFollowsCellsAndGravitiesChangedBetweenRuns)
{
    LevelData* turned = Board({"1", ".", "."});
    auto* gravity = Tarvik::New<GravityStep>(turned);
    Listen(gravity);
    gravity->Execute();
    EXPECT_EQ((std::vector<std::string>{".", "1", "."}), Print(turned));
    turned->GetCellAt(1, 0)->SetGravity(Vector2Int(0, -1));
    TakeReports();
    gravity->Execute();
    EXPECT_EQ((std::vector<std::string>{"1", ".", "."}), Print(turned))
        << "the piece falls the way its cell points now";

    LevelData* walled = Board({"1", ".", "."});
    gravity = Tarvik::New<GravityStep>(walled);
    Listen(gravity);
    gravity->Execute();
    EXPECT_EQ((std::vector<std::string>{".", "1", "."}), Print(walled));
    PutCell(walled, 2, 0, Tarvik::New<WallCell>());
    TakeReports();
    gravity->Execute();
    EXPECT_EQ(std::vector<int32_t>{3}, TakeReports()) << "a wall now stands below the piece";
    EXPECT_EQ((std::vector<std::string>{".", "1", "."}), Print(walled));
}

// Moving pieces (kind 4) fall first in every pass: of two pieces that can slide into one cell, the moving one
// takes it though the walk reaches the other first. A piece put into a cell since the last run is asked its
// kind again.
TEST_F(SettleTest, MovingPiecesFallFirstAndAPiecePutInSinceTheLastRunIsAskedItsKind)
{
    // "1#2" over "#.#": both pieces slide into the free cell between the walls; the walk comes to the left
    // one first.
    const auto board = []
    {
        LevelData* level = Board({"1.2", "..."}, false);
        PutCell(level, 0, 1, Tarvik::New<WallCell>());
        PutCell(level, 1, 0, Tarvik::New<WallCell>());
        PutCell(level, 1, 2, Tarvik::New<WallCell>());
        return level;
    };
    LevelData* plain = board();
    auto* gravity = Tarvik::New<GravityStep>(plain);
    gravity->Execute();
    EXPECT_EQ(1, plain->GetCellAt(1, 1)->Element->ColorId) << "the walk's order: the left piece slides";

    LevelData* moving = board();
    auto* walker = Tarvik::New<MovingElement>();
    moving->GetCellAt(0, 2)->SetElement(walker);
    gravity = Tarvik::New<GravityStep>(moving);
    gravity->Execute();
    EXPECT_EQ(walker, moving->GetCellAt(1, 1)->Element) << "the moving piece goes first";
    EXPECT_FALSE(moving->GetCellAt(0, 0)->get_IsEmpty());

    // The first run saw a coloured piece on the right; the next finds a moving one put in since.
    LevelData* replaced = board();
    gravity = Tarvik::New<GravityStep>(replaced);
    gravity->Execute();
    ASSERT_EQ(1, replaced->GetCellAt(1, 1)->Element->ColorId);
    replaced->GetCellAt(0, 0)->SetElement(replaced->GetCellAt(1, 1)->Element);
    replaced->GetCellAt(1, 1)->SetElement(nullptr);
    walker = Tarvik::New<MovingElement>();
    replaced->GetCellAt(0, 2)->SetElement(walker);
    gravity->Execute();
    EXPECT_EQ(walker, replaced->GetCellAt(1, 1)->Element) << "the new piece's kind was asked";
}

// --- spawners ---------------------------------------------------------------------------------------------

TEST_F(SettleTest, TheRepeatGuardKeepsAColourFromAThirdDrawInARow)
{
    LevelData* level = Board({"1"});
    auto* spawner = Tarvik::New<SpawnerStep>(level);
    auto* effect = Tarvik::New<SpawnerEffect>();
    AddChance(effect->Chances, 4, 1.0f);
    AddChance(effect->Chances, 7, 1.0f);
    for (int32_t colour : {4, 7, 7})
        effect->Spawned->Add(colour);
    BoardRandom::InitState(3);
    LevelChance* picked = spawner->PickEntry(effect, SpawnerStep::RepeatGuard(effect), 1);
    ASSERT_NE(nullptr, picked);
    EXPECT_EQ(4, picked->ColorId);
    ASSERT_EQ(1, effect->Spawned->Count());
    EXPECT_EQ(4, (*effect->Spawned)[0]) << "the history starts again from the colour drawn";

    // A single entry with a chance is drawn whatever the history; so is the only entry of the kind asked
    // for, when the guard would leave none.
    auto* single = Tarvik::New<SpawnerEffect>();
    AddChance(single->Chances, 5, 1.0f);
    AddChance(single->Chances, 9, 1.0f, 9);
    for (int32_t draw = 0; draw < 4; ++draw)
    {
        LevelChance* entry = spawner->PickEntry(single, SpawnerStep::RepeatGuard(single), 1);
        ASSERT_NE(nullptr, entry) << draw;
        EXPECT_EQ(5, entry->ColorId) << draw;
    }
    EXPECT_EQ(nullptr, spawner->PickEntry(single, 0, 4)) << "no entry of the kind";
}

// The weighted choice as its rule reads it: the entries with a chance, of the kind, without the excluded colour
// when more than one entry has a chance; the draw over them.
LevelChance* ChoiceByTheRule(Tarvik::List<LevelChance*>* entries, int32_t excludedId, int32_t kind,
                             std::vector<int32_t>& candidates)
{
    int32_t withChance = 0;
    for (LevelChance* entry : *entries)
        withChance += entry->Chance > 0.0f ? 1 : 0;
    const int32_t excluded = withChance > 1 ? excludedId : 0;
    auto* list = Tarvik::New<Tarvik::List<LevelChance*>>();
    for (LevelChance* entry : *entries)
        if (entry->Chance > 0.0f && entry->UnitId == kind && entry->ColorId != excluded)
            list->Add(entry);
    if (list->Count() == 0 && excluded != 0)
        return ChoiceByTheRule(entries, 0, kind, candidates);
    candidates.clear();
    for (LevelChance* entry : *list)
        candidates.push_back(entry->ColorId);
    return list->Count() == 0 ? nullptr : BoardFactory::DrawWeighted(list);
}

TEST_F(SettleTest, EveryWeightedChoiceDrawsAmongTheEntriesItsSpawnerHoldsAtThatChoice)
{
    // One step choosing from two spawners in turn, by kind and guard, while their entries change between choices.
    struct Choice
    {
        int32_t spawner, excludedId, kind;
        void (*change)(SpawnerEffect* first, SpawnerEffect* second); // before the choice
    };
    const Choice choices[] = {
        {0, 0, 1, nullptr},
        {0, 2, 1, nullptr},
        {1, 0, 1, nullptr},
        {0, 2, 1, nullptr},
        {0, 0, 9, nullptr},
        {1, 6, 1, nullptr},
        {0, 2, 1, [](SpawnerEffect* first, SpawnerEffect*) { AddChance(first->Chances, 5, 4.0f); }},
        {0, 0, 1, [](SpawnerEffect* first, SpawnerEffect*) { first->Chances->RemoveAt(0); }},
        {1, 6, 1, [](SpawnerEffect*, SpawnerEffect* second) { second->Chances->RemoveAt(0); }},
        {1, 7, 1, nullptr}, // one entry with a chance left: the guard does not apply
        {0, 5, 9, nullptr},
        {0, 3, 1, nullptr},
    };
    for (int32_t seed = 1; seed <= 8; ++seed)
    {
        BoardRandom::InitState(seed);
        LevelData* level = Board({"1"});
        auto* step = Tarvik::New<SpawnerStep>(level);
        SpawnerEffect* spawners[2] = {Tarvik::New<SpawnerEffect>(), Tarvik::New<SpawnerEffect>()};
        SpawnerEffect* rules[2] = {Tarvik::New<SpawnerEffect>(), Tarvik::New<SpawnerEffect>()};
        for (SpawnerEffect* spawner : {spawners[0], rules[0]})
        {
            AddChance(spawner->Chances, 1, 1.0f);
            AddChance(spawner->Chances, 2, 2.0f);
            AddChance(spawner->Chances, 3, 0.0f);
            AddChance(spawner->Chances, 4, 3.0f);
            AddChance(spawner->Chances, 8, 1.0f, 9);
        }
        for (SpawnerEffect* spawner : {spawners[1], rules[1]})
        {
            AddChance(spawner->Chances, 6, 5.0f);
            AddChance(spawner->Chances, 7, 1.0f);
        }
        for (size_t i = 0; i < std::size(choices); ++i)
        {
            const Choice& c = choices[i];
            if (c.change != nullptr)
            {
                c.change(spawners[0], spawners[1]);
                c.change(rules[0], rules[1]);
            }
            const ZorvaEngine::Random::State state = BoardRandom::get_state();
            LevelChance* chosen = step->PickEntry(spawners[c.spawner], c.excludedId, c.kind);
            BoardRandom::set_state(state);
            std::vector<int32_t> expected;
            LevelChance* rule = ChoiceByTheRule(rules[c.spawner]->Chances, c.excludedId, c.kind, expected);
            std::vector<int32_t> candidates;
            for (LevelChance* entry : *step->Candidates)
                candidates.push_back(entry->ColorId);
            EXPECT_EQ(expected, candidates) << "seed " << seed << ", choice " << i;
            ASSERT_EQ(rule == nullptr, chosen == nullptr) << "seed " << seed << ", choice " << i;
            if (rule != nullptr)
            {
                EXPECT_EQ(rule->ColorId, chosen->ColorId) << "seed " << seed << ", choice " << i;
            }
        }
        // More lists than the step keeps tables for, each chosen from twice: every choice still reads its own.
        std::vector<SpawnerEffect*> many;
        for (int32_t k = 0; k < 40; ++k)
        {
            many.push_back(Tarvik::New<SpawnerEffect>());
            AddChance(many.back()->Chances, 10 + k, 1.0f);
        }
        for (int32_t round = 0; round < 2; ++round)
            for (int32_t k = 0; k < 40; ++k)
            {
                LevelChance* chosen = step->PickEntry(many[static_cast<size_t>(k)], 0, 1);
                ASSERT_NE(nullptr, chosen) << k;
                EXPECT_EQ(10 + k, chosen->ColorId) << k;
            }
    }
}

TEST_F(SettleTest, TheKind9CountFollowsTheBoardAndTheLevel)
{
    LevelData* first = Board({"..", "11"});
    LevelData* second = Board({"..", "11"});
    for (int32_t column = 0; column < 2; ++column)
        second->GetCellAt(1, column)->SetElement(SpawnerStep::CreateElement(SpawnerStep::kSpecialUnit, 2));
    first->GetCellAt(1, 0)->SetElement(SpawnerStep::CreateElement(SpawnerStep::kSpecialUnit, 2));
    auto* step = Tarvik::New<SpecialSpawnerStep>(first);
    EXPECT_EQ(1, step->CountKind9());
    EXPECT_EQ(1, first->Fireworks->get_Data()->Spawned);
    first->GetCellAt(1, 1)->SetElement(SpawnerStep::CreateElement(SpawnerStep::kSpecialUnit, 3));
    EXPECT_EQ(2, step->CountKind9()) << "a kind-9 element put in";
    first->GetCellAt(1, 0)->SetElement(nullptr);
    EXPECT_EQ(1, step->CountKind9()) << "one taken";
    // The next level, with nothing on any board changed since the last count.
    step->BeginLevel(second);
    EXPECT_EQ(2, second->Fireworks->get_Data()->Spawned);
    EXPECT_EQ(2, step->CountKind9());
    step->CleanUp();
}

TEST_F(SettleTest, ADisabledSpecialSpawnerCatchesUpWithTheBoardAndItsRefreshOnceEnabled)
{
    for (const bool enabledFirst : {false, true})
    {
        SCOPED_TRACE(enabledFirst ? "enabled throughout" : "enabled after the changes");
        LevelData* level = Board({"4.", "11"});
        SpawnLimit* limits = level->Fireworks->get_Data();
        limits->MaxOnBoard = 1;
        limits->Total = 5;
        AddChance(level->Chances, 3, 1.0f, SpawnerStep::kSpecialUnit);
        auto* step = Tarvik::New<SpecialSpawnerStep>(level);
        if (enabledFirst)
            step->Enable();
        EXPECT_TRUE(step->CanSpawn);
        // A kind-9 piece comes in (the board at its limit) and a new cell takes the empty top right place; the
        // board says it changed.
        level->GetCellAt(1, 0)->SetElement(SpawnerStep::CreateElement(SpawnerStep::kSpecialUnit, 2));
        BoardCell* replaced = PutCell(level, 0, 1, Tarvik::New<BoardCell>());
        Bus()->Fire(Tarvik::New<BoardChangeSignal>());
        EXPECT_EQ(enabledFirst, step->RefillCells->Contains(replaced)) << "followed while enabled";
        EXPECT_EQ(!enabledFirst, step->CanSpawn) << "refreshed while enabled";
        step->Enable();
        EXPECT_TRUE(step->RefillCells->Contains(replaced)) << "the refill cells are the board's";
        EXPECT_FALSE(step->CanSpawn) << "the board is at its limit";
        // The piece leaves: the next change frees the place, which the new cell takes.
        level->GetCellAt(1, 0)->SetElement(SpawnerStep::CreateElement(SpawnerStep::kStandardUnit, 1));
        Bus()->Fire(Tarvik::New<BoardChangeSignal>());
        EXPECT_TRUE(step->CanSpawn);
        step->Enter();
        step->Execute();
        ASSERT_FALSE(replaced->get_IsEmpty());
        EXPECT_EQ(SpawnerStep::kSpecialUnit, replaced->Element->get_UnitId());
        EXPECT_EQ(1, limits->Spawned);
        step->CleanUp();
    }
}

TEST_F(SettleTest, ASpawnerReadiedForTheNextLevelRefillsThatLevelsCellsOnceEnabledOrRun)
{
    // The first level's board: its top right cell empty. The next: kind 9 entries and standard ones, a
    // kind-9 piece on it or not, its level set up in the census's scope or not.
    struct Case
    {
        const char* name;
        bool special, enable, kind9OnBoard, census;
        std::vector<std::string> after;
    } cases[] = {
        {"the refill, run without being enabled", false, false, false, false, {"33", "11"}},
        {"the refill, enabled", false, true, false, false, {"33", "11"}},
        {"the special spawner, disabled", true, false, false, false, {"..", "11"}},
        {"the special spawner, enabled", true, true, false, false, {"5.", "11"}},
        {"the special spawner, enabled in the census", true, true, false, true, {"5.", "11"}},
        {"the special spawner at its limit", true, true, true, false, {"..", "21"}},
        {"the special spawner at its limit, in the census", true, true, true, true, {"..", "21"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelData* first = Board({"1.", "11"});
        LevelData* second = Board({"..", "11"});
        AddChance(second->Chances, 3, 1.0f);
        AddChance(second->Chances, 5, 1.0f, SpawnerStep::kSpecialUnit);
        SpawnLimit* limits = second->Fireworks->get_Data();
        limits->MaxOnBoard = 1;
        limits->Total = 5;
        if (c.kind9OnBoard)
            second->GetCellAt(1, 0)->SetElement(SpawnerStep::CreateElement(SpawnerStep::kSpecialUnit, 2));
        SpawnerStep* step = c.special ? Tarvik::New<SpecialSpawnerStep>(first) : Tarvik::New<SpawnerStep>(first);
        step->CleanUp();
        {
            std::optional<UnitCensus::Scope> scope;
            if (c.census)
                scope.emplace(second);
            step->BeginLevel(second);
            if (c.enable)
                step->Enable();
        }
        if (c.special)
        {
            EXPECT_EQ(c.kind9OnBoard ? 1 : 0, limits->Spawned) << "counted at the start";
        }
        step->Enter();
        step->Execute();
        EXPECT_EQ(c.after, Print(second));
        EXPECT_TRUE(first->GetCellAt(0, 1)->get_IsEmpty()) << "the last level's board is left alone";
        step->CleanUp();
    }
}

TEST_F(SettleTest, TheSpecialSpawnerKeepsToTheLevelsLimits)
{
    struct Case
    {
        int32_t maxOnBoard, total, onBoard, spawned;
        bool canSpawnBefore;
        int32_t kind9After;
    } cases[] = {
        {1, -1, 1, 0, true, 2}, // no total: the board may go past its limit once
        {2, 5, 0, 5, true, 0},  // the cap reached: nothing comes in
        {3, 5, 1, 0, true, 3},  // below both limits: both refill cells
    };
    for (const Case& c : cases)
    {
        LevelData* level = Board({"..", "11"});
        SpawnLimit* limits = level->Fireworks->get_Data();
        limits->MaxOnBoard = c.maxOnBoard;
        limits->Total = c.total;
        for (int32_t k = 0; k < c.onBoard; ++k)
            level->GetCellAt(1, k)->SetElement(SpawnerStep::CreateElement(SpawnerStep::kSpecialUnit, 2));
        AddChance(level->Chances, 3, 1.0f, SpawnerStep::kSpecialUnit);
        auto* step = Tarvik::New<SpecialSpawnerStep>(level);
        step->Enable();
        limits->Spawned += c.spawned; // spawned before, while the board held as many
        EXPECT_EQ(c.canSpawnBefore, step->CanSpawn) << c.maxOnBoard << " " << c.total;
        step->Enter();
        step->Execute();
        EXPECT_EQ(c.kind9After, step->CountKind9()) << c.maxOnBoard << " " << c.total;
        EXPECT_EQ(1, step->SpawnIndex) << "every enabled run counts a wave";
        if (c.total == -1)
        {
            EXPECT_FALSE(step->CanSpawn) << "at the limit after its one spawn";
        }
        step->CleanUp();
    }
}

TEST_F(SettleTest, TheRefillCellsAreTheFeedersOfTheFirstRowAndUnfedSpawnerCells)
{
    LevelData* level = Level(4, 2, {0, 1}, {2, 4});
    auto* spawner = Tarvik::New<SpawnerEffect>();
    level->GetCellAt(2, 1)->get_Effects()->Add(spawner); // fed from the open cell above
    level->GetCellAt(3, 0)->get_Effects()->Add(Tarvik::New<SpawnerEffect>());
    PutCell(level, 2, 0, Tarvik::New<WallCell>()); // starves the spawner cell below it
    auto* step = Tarvik::New<SpawnerStep>(level);
    std::vector<BoardCell*> cells;
    for (BoardCell* cell : *step->RefillCells)
        cells.push_back(cell);
    EXPECT_EQ((std::vector<BoardCell*>{level->GetCellAt(0, 0), level->GetCellAt(0, 1), level->GetCellAt(3, 0)}), cells)
        << "the row above the stage feeds its first row";
}

// The settle state from the table on a board whose column 2 the test emptied: one element per pass enters
// through the first row, each wave's view one cell further upstream, and no colour three times in a row.
TEST_F(SettleTest, TheSettleStateRefillsAnEmptiedColumnWaveByWave)
{
    const std::vector<std::string> rows = {"42.42", "41.14", "24.12", "12141", "41223"};
    for (const bool withChances : {true, false})
    {
        LevelData* level = Board(rows);
        if (withChances)
        {
            AddChance(level->Chances, 5, 1.0f);
            AddChance(level->Chances, 6, 1.0f);
        }
        BoardRandom::InitState(11);
        const int32_t first = BoardRandom::Range(0.0f, 2.0f) <= 1.0f ? 5 : 6;
        BoardRandom::InitState(11);
        RepeatingStepSequence* state = Settle(level);
        EXPECT_EQ(3, state->get_NextState()) << "no cascade";
        Tarvik::Task* exit = state->ExitAsync();
        Drain();
        Advance(1000);
        ASSERT_TRUE(exit->get_IsCompleted());

        const std::vector<std::string> settled = Print(level);
        if (!withChances)
        {
            EXPECT_EQ(rows, settled) << "without chances the column stays empty";
            continue;
        }
        const int32_t a = settled[0][2] - '0', b = settled[1][2] - '0', c = settled[2][2] - '0';
        for (int32_t colour : {a, b, c})
            EXPECT_TRUE(colour == 5 || colour == 6) << colour;
        EXPECT_FALSE(a == b && b == c);
        EXPECT_EQ(first, c) << "the lowest piece is the first drawn";
        for (int32_t r = 0; r < 3; ++r)
        {
            std::string expected = rows[static_cast<std::size_t>(r)];
            expected[2] = settled[static_cast<std::size_t>(r)][2];
            EXPECT_EQ(expected, settled[static_cast<std::size_t>(r)]);
        }
        // c, b, a start one, two and three cells above the board and end on their cells.
        for (int32_t r = 0; r < 3; ++r)
        {
            ElementView* view = ViewAt(level, r, 2);
            ASSERT_NE(nullptr, view);
            EXPECT_EQ(Vector2(2.0f, static_cast<float>(r)), view->get_Point());
            const std::string start = "position 2 " + std::to_string(-(3 - r)) + " " + std::to_string(-(3 - r));
            EXPECT_FALSE(
                JournalWith(std::string(Tarvik::Ref<Tarvik::String>(view->Name)->ToUtf8()) + " " + start).empty())
                << start;
        }
        EXPECT_EQ(0, level->get_Runtime()->PendingFalls->Count());
    }
}

// --- fall animation -----------------------------------------------------------------------------------------

TEST_F(SettleTest, AWaveLengthensOnlyTheFirstLegAndAnIdleBoardWaits151Ms)
{
    LevelData* level = Board({".", "1"});
    auto* step = Tarvik::New<FallAnimationStep>(level);
    BoardCell* top = level->GetCellAt(0, 0);
    top->SetElement(SpawnerStep::CreateElement(1, 3));
    auto* record = Tarvik::New<DropRecord>();
    record->Order = 2;
    level->get_Runtime()->PendingFalls->Set(top->Element->get_Uid(), record);
    step->Execute();
    ASSERT_EQ(1, record->Seconds->Count());
    EXPECT_FLOAT_EQ(0.45f, (*record->Seconds)[0]);
    EXPECT_EQ(0, record->Order);
    step->Execute();
    EXPECT_FLOAT_EQ(0.15f, (*record->Seconds)[1]) << "a later leg of the same record";

    LevelData* still = Board({"1"});
    auto* idle = Tarvik::New<FallAnimationStep>(still);
    idle->Execute();
    Tarvik::Task* exit = idle->Exit();
    Advance(150);
    EXPECT_FALSE(exit->get_IsCompleted());
    Advance(1);
    EXPECT_TRUE(exit->get_IsCompleted());
}

// Later passes of a visit pass over views that stand still, but not over a cell whose element changed since,
// through SetElement or written straight into the field.
TEST_F(SettleTest, ALaterPassQueuesLegsForElementsThatChangedCellsSinceTheLastPass)
{
    // Passes over still views are made only with the views' journal off, as every pass journals every view.
    const gametest::JournalOff off;
    LevelData* level = Board({"12", "34"});
    auto* step = Tarvik::New<FallAnimationStep>(level);
    step->Enter();
    step->Execute();
    const auto queued = [level](int32_t row, int32_t column) { return ViewAt(level, row, column)->MoveCount(); };
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_EQ(0, queued(r, c)) << "every view stands on its cell";

    BoardCell::SwapElements(level->GetCellAt(0, 0), level->GetCellAt(0, 1));
    BoardCell* left = level->GetCellAt(1, 0);
    BoardCell* right = level->GetCellAt(1, 1);
    ElementBase* moved = left->Element;
    left->Element = right->Element;
    right->Element = moved;
    step->Execute();
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c)
        {
            ElementView* view = ViewAt(level, r, c);
            ASSERT_EQ(1, view->MoveCount()) << r << "," << c;
            EXPECT_EQ(ZorvaEngine::Vector3(static_cast<float>(c), static_cast<float>(r), static_cast<float>(r)),
                      view->MovePointAt(0));
        }
    step->Execute();
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_EQ(1, queued(r, c)) << "a leg is queued once";
}

// --- refill assist ------------------------------------------------------------------------------------------

TEST_F(SettleTest, TheAssistValueComesFromBaseAndBonusAndDecaysPerRefill)
{
    LevelData* level = Board({"1"});
    level->get_Runtime()->Assist = 20;
    auto* assist = Tarvik::New<RefillAssistStep>(level);
    EXPECT_FLOAT_EQ(100.0f, level->PredictValue) << "an unset base becomes 100 with a bonus";
    EXPECT_FLOAT_EQ(120.0f, assist->AssistValue());
    level->get_Runtime()->PendingFalls->Set(level->GetCellAt(0, 0)->Element->get_Uid(), Tarvik::New<DropRecord>());
    assist->Execute();
    EXPECT_FLOAT_EQ(90.0f, assist->AssistValue()) << "one refill with spawned elements";
    auto* reset = Tarvik::New<GameEventSignal>();
    reset->Kind = RefillAssistStep::kResetEvent;
    Bus()->Fire(reset);
    EXPECT_FLOAT_EQ(120.0f, assist->AssistValue());
    level->get_Runtime()->FastMode = true;
    EXPECT_FLOAT_EQ(0.0f, assist->AssistValue());
    assist->CleanUp();

    LevelData* generous = Board({"1"});
    generous->get_Runtime()->Assist = 800;
    Tarvik::New<RefillAssistStep>(generous)->CleanUp();
    EXPECT_EQ(500, generous->get_Runtime()->Assist);

    LevelData* none = Board({"1"});
    auto* off = Tarvik::New<RefillAssistStep>(none);
    EXPECT_FLOAT_EQ(-1.0f, off->AssistLevel);
    off->CleanUp();
}

// The assist's tuning numbers are diagnostics: the log's listeners (the in-game log viewer) hear them, the log
// core and so the console never do, and without a listener nothing is made.
TEST_F(SettleTest, TheAssistsDiagnosticLinesReachTheLogsListenersAndNeverTheConsole)
{
    LogCapture log;
    std::vector<std::string> heard;
    std::vector<std::string>* into = &heard;
    auto* listener = ZorvaEngine::Application::LogCallbackBase::FromLambda<ZorvaEngine::Application::LogCallback>(
        [into](Tarvik::String* line, Tarvik::String*, ZorvaEngine::LogType type)
        {
            if (type == ZorvaEngine::LogType::Log)
                into->push_back(line->ToUtf8());
        });
    const auto play = [&]
    {
        LevelData* none = Board({"1"});
        auto* off = Tarvik::New<RefillAssistStep>(none);
        off->Execute();
        off->Execute();
        off->CleanUp();
    };
    play();
    EXPECT_TRUE(heard.empty());
    ZorvaEngine::Application::add_logReceivedThreaded(listener);
    play();
    ZorvaEngine::Application::remove_logReceivedThreaded(listener);
    EXPECT_EQ((std::vector<std::string>{"Refill assist: base -1.000000, bonus 0, level -1.000000",
                                        "Refill assist: none configured", "Refill assist: none configured"}),
              heard);
    EXPECT_EQ(0, log.Count("Refill assist"));
    EXPECT_EQ(std::string::npos, log.Console().find("Refill assist")) << log.Console();
}

TEST_F(SettleTest, AtZeroTheAssistBreaksASpawnedLineAndAboveAHundredMakesOne)
{
    // The new piece at (0, 2) completes a row of 1s; with the value at 0 it is recoloured.
    LevelData* level = Board({"11.", "234"});
    auto* assist = Tarvik::New<RefillAssistStep>(level);
    assist->AssistLevel = 100.0f;
    assist->DecayCount = 4;
    auto* record = Tarvik::New<DropRecord>();
    record->Entries = Tarvik::New<Tarvik::List<LevelChance*>>();
    AddChance(record->Entries, 1, 1.0f);
    AddChance(record->Entries, 5, 1.0f);
    BoardCell* spawned = level->GetCellAt(0, 2);
    spawned->SetElement(SpawnerStep::CreateElement(1, 1));
    level->get_Runtime()->PendingFalls->Set(spawned->Element->get_Uid(), record);
    assist->Execute();
    EXPECT_EQ(5, spawned->Element->ColorId);
    DropRecord* kept = nullptr;
    EXPECT_TRUE(level->get_Runtime()->PendingFalls->TryGetValue(spawned->Element->get_Uid(), kept));
    EXPECT_EQ(record, kept) << "the fresh piece keeps the drop record";

    // At 200 one line is certain: the new piece takes the colour that completes the row.
    spawned->Element->ColorId = 5;
    assist->AssistLevel = 200.0f;
    assist->DecayCount = 0;
    assist->Execute();
    EXPECT_EQ(1, spawned->Element->ColorId);
    assist->CleanUp();
}

// --- dead-board shuffle -------------------------------------------------------------------------------------

TEST_F(SettleTest, ADeadBoardIsShuffledWithAPauseAGlideAndAReadyLine)
{
    // (r + 2c) mod 6 + 1 offers no move, and every colour but 6 has three pieces.
    LevelData* level = Board({"1351", "2462", "3513", "4624"});
    ASSERT_FALSE(MoveFinder::FindMoves(level, Tarvik::New<Tarvik::List<PossibleMove>>()));
    auto* shuffle = Tarvik::New<ShuffleStep>(level, level->Turns);
    Listen(shuffle);
    int32_t announced = 0;
    auto* heard = Tarvik::Action<>::FromLambda([&announced] { ++announced; });
    Bus()->Subscribe<ShuffleAnnouncedSignal>(heard);
    BoardRandom::InitState(5);
    Tarvik::Task* check = shuffle->Execute();
    Drain();
    EXPECT_EQ(1, announced);
    EXPECT_TRUE(JournalWith("tween").empty()) << "the glide waits for the pause";
    Advance(500);
    EXPECT_EQ(16u, JournalWith("tween").size()) << "every piece glides, moved or not";
    for (const std::string& line : JournalWith("tween"))
        EXPECT_EQ(" 0.5", line.substr(line.size() - 4)) << line;
    Advance(499);
    EXPECT_FALSE(check->get_IsCompleted());
    Advance(1);
    EXPECT_TRUE(check->get_IsCompleted());
    EXPECT_EQ((std::vector<int32_t>{3, 2}), TakeReports()) << "state 2 last";
    EXPECT_TRUE(shuffle->BoardHasRun()) << "the first shuffle hands over a ready line";
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_EQ(Vector2Int(c, r), ViewAt(level, r, c)->GridPosition);
    Bus()->Unsubscribe<ShuffleAnnouncedSignal>(heard);
    shuffle->CleanUp();
}

TEST_F(SettleTest, ADeadBoardNoShuffleCanHelpEndsAsOutOfMovesAndTheTutorialsIsLeftAlone)
{
    // Two pieces of every colour: no arrangement makes a line.
    LevelData* level = Board({"123", "456", "123"});
    level->Turns->Turns = 4;
    auto* shuffle = Tarvik::New<ShuffleStep>(level, level->Turns);
    Listen(shuffle);
    shuffle->Execute();
    Drain();
    EXPECT_EQ(std::vector<int32_t>{8}, TakeReports());
    EXPECT_EQ(0, level->Turns->Turns);
    EXPECT_TRUE(level->Turns->Flag);
    EXPECT_TRUE(JournalWith("tween").empty());

    LevelData* tutorial = Board({"1351", "2462", "3513", "4624"});
    tutorial->get_Runtime()->TutorialActive = true;
    tutorial->Turns->Turns = 4;
    auto* left = Tarvik::New<ShuffleStep>(tutorial, tutorial->Turns);
    Listen(left);
    EXPECT_TRUE(left->Execute()->get_IsCompleted());
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(4, tutorial->Turns->Turns);
    shuffle->CleanUp();
    left->CleanUp();
}

TEST_F(SettleTest, AShuffleAfterEarlierShufflesDrawsAsTheFirstShuffleOfANewStep)
{
    // The same dead board and seed give the same arrangement whether the step shuffled before (another board,
    // or a board it found no help for) or not.
    const std::vector<std::string> dead = {"1351", "2462", "3513", "4624"};
    const auto colours = [](LevelData* level)
    {
        std::string text;
        for (int32_t r = 0; r < level->get_StageHeight(); ++r)
            for (int32_t c = 0; c < level->get_StageWidth(); ++c)
                text += static_cast<char>('0' + level->GetCellAt(r, c)->Element->ColorId);
        return text;
    };
    const auto shuffled = [&](ShuffleStep* shuffle, LevelData* level, int32_t seed)
    {
        shuffle->BeginLevel(level);
        BoardRandom::InitState(seed);
        shuffle->Execute();
        Drain();
        Advance(500);
        Advance(500);
        TakeReports();
        return colours(level);
    };
    auto* fresh = Tarvik::New<ShuffleStep>(Board(dead), nullptr);
    Listen(fresh);
    const std::string expected = shuffled(fresh, Board(dead), 7);
    // The draws of seed 7, row by row: each round trades the first listed cell with a drawn one.
    EXPECT_EQ("1641352354246123", expected);

    auto* used = Tarvik::New<ShuffleStep>(Board(dead), nullptr);
    Listen(used);
    shuffled(used, Board({"1351", "2462", "3513", "4624", "5135"}), 5);
    shuffled(used, Board({"123", "456", "123"}), 5);
    EXPECT_EQ(expected, shuffled(used, Board(dead), 7));
    fresh->CleanUp();
    used->CleanUp();
}

TEST_F(SettleTest, AMoveFoundStandsForTheRestOfTheInputVisitUntilItsExitOrARearm)
{
    // Swapping the 2 and the 1 of column 2 makes a line in row 0; with the 1 turned into a 6 no colour has
    // three pieces, so the dead board ends the level as out of moves once it is checked again.
    const auto kill = [](LevelData* level)
    {
        level->GetCellAt(1, 2)->Element->ColorId = 6;
        BoardCell::MarkBoardChanged();
    };
    for (const bool byExit : {true, false})
    {
        LevelData* level = Board({"112", "451", "623"});
        level->Turns->Turns = 4;
        auto* shuffle = Tarvik::New<ShuffleStep>(level, level->Turns);
        Listen(shuffle);
        EXPECT_TRUE(shuffle->Execute()->get_IsCompleted());
        kill(level);
        EXPECT_TRUE(shuffle->Execute()->get_IsCompleted());
        Drain();
        EXPECT_TRUE(TakeReports().empty()) << "the next poll of the visit keeps the move found";
        EXPECT_EQ(4, level->Turns->Turns);
        if (byExit)
            shuffle->Exit();
        else
            Bus()->Fire(Tarvik::New<RearmSignal>());
        shuffle->Execute();
        Drain();
        EXPECT_EQ(std::vector<int32_t>{8}, TakeReports()) << (byExit ? "after the exit" : "after a rearm");
        EXPECT_EQ(0, level->Turns->Turns);
        shuffle->CleanUp();
    }
}

// --- best-move hint -----------------------------------------------------------------------------------------

TEST_F(SettleTest, TheHintTakesTheLineLyingHigherOnEqualLengthAndLevel)
{
    // Two moves make a line of three: in row 0 and in row 3; the larger sum of rows wins.
    LevelData* level = Board({"1121", "3456", "4563", "2232"});
    auto* hint = Tarvik::New<BestMoveHintStep>(level);
    hint->Execute();
    const HintMove move = level->get_Runtime()->Hint;
    ASSERT_TRUE(move.HasPosition);
    EXPECT_EQ(Vector2Int(2, 3), move.Position);
    EXPECT_EQ(Vector2Int(-1, 0), move.Direction);
    EXPECT_EQ((std::vector<std::string>{"1121", "3456", "4563", "2232"}), Print(level)) << "every trial is undone";
    EXPECT_EQ(3u, JournalWith("hint 0 0").size());
    EXPECT_EQ(1u, JournalWith("hint -1 0").size()) << "the piece in the cell the mover enters";
    EXPECT_TRUE(hint->Computed);

    Bus()->Fire(Tarvik::New<RearmSignal>());
    EXPECT_EQ(4u, JournalWith("unhint").size());
    EXPECT_FALSE(hint->Computed);
    hint->CleanUp();

    LevelData* dead = Board({"123", "456", "123"});
    auto* none = Tarvik::New<BestMoveHintStep>(dead);
    none->Execute();
    EXPECT_FALSE(dead->get_Runtime()->Hint.HasPosition);
    EXPECT_FALSE(none->Computed);
    none->CleanUp();
}

TEST_F(SettleTest, AHintIntoAnEmptyCellIsRankedAsItsTrialStoodNotAfterTheUndo)
{
    // The first line found moves the 1 of row 0 into the hole beside it; the hole is the line's first cell
    // and is empty again once the trial is undone. The equal line of row 2 comes later and lies higher.
    LevelData* level = Board({"1.11", "3425", "2234"});
    auto* hint = Tarvik::New<BestMoveHintStep>(level);
    hint->Execute();
    const HintMove move = level->get_Runtime()->Hint;
    ASSERT_TRUE(move.HasPosition);
    EXPECT_EQ(Vector2Int(2, 2), move.Position);
    EXPECT_EQ(Vector2Int(0, 1), move.Direction);
    EXPECT_EQ((std::vector<std::string>{"1.11", "3425", "2234"}), Print(level));
    EXPECT_EQ(3u, JournalWith("hint 0 0").size());
    hint->CleanUp();

    // Alone, the line into the hole is the hint, and the hole's mover is not marked as a piece it would enter.
    LevelData* lone = Board({"1.11", "3425", "4536"});
    auto* only = Tarvik::New<BestMoveHintStep>(lone);
    only->Execute();
    ASSERT_TRUE(lone->get_Runtime()->Hint.HasPosition);
    EXPECT_EQ(Vector2Int(1, 0), lone->get_Runtime()->Hint.Position);
    EXPECT_EQ(Vector2Int(1, 0), lone->get_Runtime()->Hint.Direction);
    only->CleanUp();
}

// --- closing bonus ------------------------------------------------------------------------------------------

TEST_F(SettleTest, EachHopFindsTheCellsEmptiedSinceTheLastOneByTheStrikesAndByAnyoneElse)
{
    // A full board: the carrier's first hop can only go where the first strike took a piece, and the second
    // either back to the cell it left or where the second strike took its piece. Run again with someone else
    // who, hearing of the first hop, fills the cell the carrier left and empties another: the second hop then
    // goes there or where the second strike took its piece.
    for (const bool meddle : {false, true})
    {
        int32_t elsewhere = 0;
        int32_t back = 0;
        for (int32_t seed = 1; seed <= 20; ++seed)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + (meddle ? " with a meddler" : ""));
            LevelData* level = Board({"123", "231"});
            level->get_Runtime()->FastMode = true;
            level->Turns->Turns = 2;
            auto* bonus = Tarvik::New<LevelBonusStep>(level->Turns, level);
            Listen(bonus);
            BoardCell* left = nullptr;
            BoardCell* emptied = nullptr;
            int32_t hops = 0;
            auto* onHop = Tarvik::Action<>::FromLambda(
                [level, meddle, &left, &emptied, &hops]
                {
                    if (hops++ > 0)
                        return;
                    for (int32_t r = 0; r < 2; ++r)
                        for (int32_t c = 0; c < 3; ++c)
                            if (level->GetCellAt(r, c)->Element == nullptr)
                                left = level->GetCellAt(r, c);
                    if (!meddle)
                        return;
                    for (int32_t r = 0; r < 2 && emptied == nullptr; ++r)
                        for (int32_t c = 0; c < 3 && emptied == nullptr; ++c)
                            if (Tarvik::As<ColouredElement>(level->GetCellAt(r, c)->Element) != nullptr)
                                emptied = level->GetCellAt(r, c);
                    left->SetElement(Tarvik::New<ColouredElement>());
                    emptied->SetElement(nullptr);
                });
            Bus()->Subscribe<CarrierMovedSignal>(onHop);
            BoardRandom::InitState(seed);
            Tarvik::Task* run = bonus->Execute();
            Advance(10000);
            Bus()->Unsubscribe<CarrierMovedSignal>(onHop);
            ASSERT_TRUE(run->get_IsCompleted());
            EXPECT_EQ(2, hops);
            ASSERT_NE(nullptr, left);
            int32_t pieces = 0;
            BoardCell* carrier = nullptr;
            for (int32_t r = 0; r < 2; ++r)
                for (int32_t c = 0; c < 3; ++c)
                {
                    ElementBase* element = level->GetCellAt(r, c)->Element;
                    pieces += Tarvik::As<ColouredElement>(element) != nullptr;
                    if (Tarvik::As<BonusCarrier>(element) != nullptr)
                        carrier = level->GetCellAt(r, c);
                }
            ASSERT_NE(nullptr, carrier);
            if (!meddle)
            {
                EXPECT_EQ(3, pieces);
                elsewhere += carrier != left;
                back += carrier == left;
            }
            else if (pieces == 4)
                EXPECT_EQ(emptied, carrier) << "the second marked piece was the one emptied: the only free cell";
            else
            {
                EXPECT_EQ(3, pieces);
                EXPECT_NE(left, carrier) << "the cell the carrier left was filled";
                elsewhere += carrier == emptied;
            }
            bonus->CleanUp();
            TakeReports();
        }
        EXPECT_GT(elsewhere, 0) << (meddle ? "the cell emptied between the hops was never a hop's target"
                                           : "the cell the second strike emptied was never a hop's target");
        if (!meddle)
        {
            EXPECT_GT(back, 0) << "the cell the carrier left was never the second hop's target";
        }
    }
}

TEST_F(SettleTest, TheFirstHopCanTakeEveryCellTheStageHadFreeBeforeTheBonusWhereverTheStageLiesInTheMap)
{
    // A stage of 3 x 5, full but for three cells; the map's cells around it are free but not the stage's. One
    // turn left: one strike, then one hop, to a cell the stage had free or the one the strike emptied. Over the
    // seeds the hop reaches each of the three, and never leaves the stage: with the stage's corner at map
    // column 2, row 1, and with a stage as wide as its map from row 1.
    struct Placement
    {
        int32_t mapColumns;
        ZorvaEngine::Vector2Int from;
    };
    const Placement placements[] = {{7, {2, 1}}, {5, {0, 1}}};
    const std::vector<std::pair<int32_t, int32_t>> free{{0, 1}, {2, 3}, {1, 4}}; // (row, column) in the stage
    for (const Placement& placement : placements)
    {
        SCOPED_TRACE("map columns " + std::to_string(placement.mapColumns));
        std::set<std::pair<int32_t, int32_t>> reached;
        for (int32_t seed = 1; seed <= 30; ++seed)
        {
            SCOPED_TRACE("seed " + std::to_string(seed));
            LevelData* level =
                Level(5, placement.mapColumns, placement.from, placement.from + ZorvaEngine::Vector2Int(5, 3));
            level->Turns = Tarvik::New<TurnLimit>();
            for (int32_t r = 0; r < 3; ++r)
                for (int32_t c = 0; c < 5; ++c)
                    if (std::find(free.begin(), free.end(), std::make_pair(r, c)) == free.end())
                    {
                        auto* piece = Tarvik::New<ColouredElement>();
                        piece->ColorId = 1 + (r + c) % 3;
                        level->GetCell(r, c)->SetElement(piece);
                    }
            LevelBuilder::CreateViews(level);
            level->get_Runtime()->FastMode = true;
            level->Turns->Turns = 1;
            auto* bonus = Tarvik::New<LevelBonusStep>(level->Turns, level);
            Listen(bonus);
            BoardRandom::InitState(seed);
            Tarvik::Task* run = bonus->Execute();
            Advance(10000);
            ASSERT_TRUE(run->get_IsCompleted());
            EXPECT_EQ(std::vector<int32_t>{1}, TakeReports());
            std::vector<std::pair<int32_t, int32_t>> carriers;
            for (int32_t r = 0; r < 5; ++r)
                for (int32_t c = 0; c < placement.mapColumns; ++c)
                    if (Tarvik::As<BonusCarrier>(level->GetCellAt(r, c)->Element) != nullptr)
                        carriers.emplace_back(r - placement.from.m_Y, c - placement.from.m_X);
            ASSERT_EQ(1u, carriers.size());
            const auto [row, column] = carriers.front();
            EXPECT_TRUE(row >= 0 && row < 3 && column >= 0 && column < 5) << row << "," << column;
            if (std::find(free.begin(), free.end(), carriers.front()) != free.end())
                reached.insert(carriers.front());
            bonus->CleanUp();
        }
        EXPECT_EQ(3u, reached.size()) << "a cell the stage had free was never the hop's target";
    }
}

TEST_F(SettleTest, EachBonusStrikePlaysOnceAndHandsItsPieceBackBeforeTheCarrierHops)
{
    // Three strikes on an enemy: each launches its piece, hits once, hands the piece's view back and only then
    // lets the carrier hop, one strike wait and one playback after the last hop. A strike that replayed the
    // entry of the one before would launch, hit and hand back twice.
    LevelData* level = Board({"12312", "31231", "2...."}, false);
    auto* enemy = Tarvik::New<ElementKind2>();
    enemy->SetMaxHealth(100);
    enemy->set_Health(100);
    level->GetCell(2, 4)->SetElement(enemy);
    LevelBuilder::CreateViews(level);
    level->BuildMissions();
    level->get_Runtime()->FastMode = true;
    level->Turns->Turns = 3;
    auto* bonus = Tarvik::New<LevelBonusStep>(level->Turns, level);
    Listen(bonus);
    std::vector<int64_t> hops;
    auto* onHop = Tarvik::Action<>::FromLambda(
        [this, &hops]
        {
            hops.push_back(m_Clock.NowMilliseconds());
            UnitView::Journal().push_back("carrier moved");
        });
    Bus()->Subscribe<CarrierMovedSignal>(onHop);
    BoardRandom::InitState(9);
    UnitView::Journal().clear();
    Tarvik::Task* run = bonus->Execute();
    Advance(10000);
    Bus()->Unsubscribe<CarrierMovedSignal>(onHop);
    ASSERT_TRUE(run->get_IsCompletedSuccessfully());

    // L a piece launched, H the enemy hit, B a piece's view handed back (first the one the carrier replaced), G
    // the carrier on its cell, M its move.
    std::string order;
    for (const std::string& line : UnitView::Journal())
    {
        const bool piece = line.rfind("Board/Elements/ColouredElement", 0) == 0;
        if (piece && line.find(" move ") != std::string::npos)
            order += 'L';
        else if (line.rfind("Board/Elements/ElementKind2 hit ", 0) == 0)
            order += 'H';
        else if (piece && line.find(" spawn 0") != std::string::npos)
            order += 'B';
        else if (line.rfind("Board/Elements/BonusCarrier grid ", 0) == 0)
            order += 'G';
        else if (line == "carrier moved")
            order += 'M';
    }
    EXPECT_EQ("BG" + std::string("LHBGM") + "LHBGM" + "LHBGM", order);
    EXPECT_EQ(97, enemy->get_Health());
    ASSERT_EQ(3u, hops.size());
    // The strike wait, then the launch (halved in quick play), the hit and the finish.
    EXPECT_EQ(120 + 175 + 350, hops[1] - hops[0]);
    EXPECT_EQ(120 + 175 + 350, hops[2] - hops[1]);
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports());
    bonus->CleanUp();
}

TEST_F(SettleTest, AStrikeHeldPastItsLevelHandsBackItsOwnPieceAndTheNextLevelsStrikesTheirs)
{
    // The first level's strike is held at its hit by a pause gate the board then leaves behind (a board torn
    // down while paused); the step's next level strikes twice meanwhile. When the old gate opens at last, the
    // old strike hands back its own piece's view and its run ends after its one mark; each new strike has
    // handed back its own.
    const auto pieceViews = [](LevelData* level)
    {
        std::vector<std::pair<BoardCell*, UnitView*>> views;
        for (int32_t r = 0; r < level->get_StageHeight(); ++r)
            for (int32_t c = 0; c < level->get_StageWidth(); ++c)
                if (BoardCell* cell = level->GetCell(r, c); cell->Element != nullptr)
                    views.emplace_back(cell, level->GetElementView<UnitView>(cell->Element->get_Uid()));
        return views;
    };
    // The views of the pieces struck so far: their cells are empty, the carrier's first cell aside.
    const auto struck = [](const std::vector<std::pair<BoardCell*, UnitView*>>& views, BoardCell* carrierStart)
    {
        std::vector<UnitView*> found;
        for (const auto& [cell, view] : views)
            if (cell->Element == nullptr && cell != carrierStart)
                found.push_back(view);
        return found;
    };
    const auto pooled = [](UnitView* view) { return static_cast<IPooledView*>(view)->m_InPool; };
    // Pieces and an enemy for the strikes to launch at and hit.
    const auto level = []
    {
        LevelData* made = Board({"123", "231", "..."}, false);
        auto* enemy = Tarvik::New<ElementKind2>();
        enemy->SetMaxHealth(100);
        enemy->set_Health(100);
        made->GetCell(2, 2)->SetElement(enemy);
        LevelBuilder::CreateViews(made);
        made->BuildMissions();
        return made;
    };

    LevelData* first = level();
    first->get_Runtime()->FastMode = true;
    first->Turns->Turns = 1;
    const auto firstViews = pieceViews(first);
    auto* bonus = Tarvik::New<LevelBonusStep>(first->Turns, first);
    Listen(bonus);
    BoardRandom::InitState(5);
    bonus->Execute();
    BoardCell* firstCarrier = bonus->CarrierCell;
    // The carrier's wait, the token's flight and the strike's wait: the strike has launched; its hit waits next.
    Advance(LevelBonusStep::kCarrierWaitMs + LevelBonusStep::kTokenMs + LevelBonusStep::kStrikeWaitMs + 50);
    const std::vector<UnitView*> old = struck(firstViews, firstCarrier);
    ASSERT_EQ(1u, old.size());
    BoardDelay::SetPaused(true);
    Tarvik::TaskCompletionSource<bool>* held = BoardDelay::Gate;
    Advance(200);
    EXPECT_FALSE(pooled(old[0])) << "the held strike has not finished";
    BoardDelay::Reset();

    LevelData* second = level();
    second->get_Runtime()->FastMode = true;
    second->Turns->Turns = 2;
    const auto secondViews = pieceViews(second);
    bonus->BeginLevel(second);
    Tarvik::Task* run = bonus->Execute();
    BoardCell* secondCarrier = bonus->CarrierCell;
    Advance(10000);
    ASSERT_TRUE(run->get_IsCompleted());
    const std::vector<UnitView*> fresh = struck(secondViews, secondCarrier);
    ASSERT_EQ(2u, fresh.size());
    for (UnitView* view : fresh)
        EXPECT_TRUE(pooled(view)) << "a strike of the next level kept its piece's view";
    EXPECT_FALSE(pooled(old[0]));

    // The held run ends with its own strike's hop: its marks are its own, not the next level's.
    int32_t hops = 0;
    auto* onHop = Tarvik::Action<>::FromLambda([&hops] { ++hops; });
    Bus()->Subscribe<CarrierMovedSignal>(onHop);
    held->TrySetResult(true);
    Advance(10000);
    Bus()->Unsubscribe<CarrierMovedSignal>(onHop);
    EXPECT_TRUE(pooled(old[0])) << "the held strike did not hand back its own piece's view";
    EXPECT_EQ(1, hops);
    bonus->CleanUp();
    TakeReports();
}

TEST_F(SettleTest, QuickPlayTurnsTheTurnsLeftIntoTokensStrikesAndHops)
{
    LevelData* level = Board({"12312", "31231", "2...."});
    level->get_Runtime()->FastMode = true;
    level->Turns->Turns = 3;
    auto* bonus = Tarvik::New<LevelBonusStep>(level->Turns, level);
    Listen(bonus);
    std::vector<std::pair<int32_t, int64_t>> shown;
    auto* onShown = Tarvik::Action<TurnsShownSignal*>::FromLambda(
        [&](TurnsShownSignal* s) { shown.emplace_back(s->Count, m_Clock.NowMilliseconds()); });
    int32_t hops = 0;
    auto* onHop = Tarvik::Action<>::FromLambda([&hops] { ++hops; });
    Bus()->Subscribe<TurnsShownSignal>(onShown);
    Bus()->Subscribe<CarrierMovedSignal>(onHop);
    BoardRandom::InitState(9);
    ClientState::get_Instance()->get_Counters()->set_turnLimit(0);
    Tarvik::Task* run = bonus->Execute();
    Advance(10000);
    ASSERT_TRUE(run->get_IsCompleted());
    EXPECT_EQ(3, ClientState::get_Instance()->get_Counters()->get_turnLimit()) << "the turns left as the bonus began";
    ASSERT_EQ(3u, shown.size());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<int32_t>(2 - i), shown[i].first);
    EXPECT_EQ(260, shown[1].second - shown[0].second);
    EXPECT_EQ(260, shown[2].second - shown[1].second);
    EXPECT_EQ(3, hops);
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports());
    EXPECT_EQ(0, level->Turns->Turns);
    // Each token goes back to the pool once it has landed and the next one takes it: one view served all three.
    Tarvik::String* tokenKey = Tarvik::String::New(LevelBonusStep::kTokenKey);
    EXPECT_NE(nullptr, ViewRegistry::get_Pool()->Take(tokenKey));
    EXPECT_EQ(nullptr, ViewRegistry::get_Pool()->Take(tokenKey));
    int32_t carriers = 0, pieces = 0;
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 5; ++c)
        {
            ElementBase* element = level->GetCellAt(r, c)->Element;
            carriers += Tarvik::As<BonusCarrier>(element) != nullptr;
            pieces += element != nullptr && element->get_UnitId() == 1;
        }
    EXPECT_EQ(1, carriers);
    EXPECT_EQ(11 - 1 - 3, pieces) << "the carrier took one piece and three struck";
    Bus()->Unsubscribe<TurnsShownSignal>(onShown);
    Bus()->Unsubscribe<CarrierMovedSignal>(onHop);
    bonus->CleanUp();

    // Without a standard piece there is nowhere to put the carrier: the turns go and the board settles.
    LevelData* bare = Board({"..", ".."});
    bare->get_Runtime()->FastMode = true;
    bare->Turns->Turns = 3;
    auto* empty = Tarvik::New<LevelBonusStep>(bare->Turns, bare);
    Listen(empty);
    EXPECT_TRUE(empty->Execute()->get_IsCompleted());
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports());
    EXPECT_EQ(0, bare->Turns->Turns);
    empty->CleanUp();

    // The level finishing after the first of three strikes: the loop stops and two turns come back.
    LevelData* stopped = Board({"12312", "31231", "2...."});
    stopped->get_Runtime()->FastMode = true;
    stopped->Turns->Turns = 3;
    auto* cut = Tarvik::New<LevelBonusStep>(stopped->Turns, stopped);
    Listen(cut);
    auto* finish = Tarvik::Action<>::FromLambda([] { Bus()->Fire(Tarvik::New<LevelFinishedSignal>()); });
    Bus()->Subscribe<CarrierMovedSignal>(finish);
    Tarvik::Task* cutRun = cut->Execute();
    Advance(10000);
    Bus()->Unsubscribe<CarrierMovedSignal>(finish);
    ASSERT_TRUE(cutRun->get_IsCompleted());
    EXPECT_TRUE(stopped->get_Runtime()->Finished);
    EXPECT_EQ(2, stopped->Turns->Turns);
    EXPECT_EQ(std::vector<int32_t>{1}, TakeReports());
    cut->CleanUp();

    // Without quick play nothing happens.
    LevelData* slow = Board({"12"});
    slow->Turns->Turns = 2;
    auto* off = Tarvik::New<LevelBonusStep>(slow->Turns, slow);
    Listen(off);
    EXPECT_TRUE(off->Execute()->get_IsCompleted());
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(2, slow->Turns->Turns);
    off->CleanUp();
}

// --- through the controller ---------------------------------------------------------------------------------

TEST_F(SettleTest, ALevelStartsBySettlingTheCellsItLeftEmpty)
{
    // Placeholders the set-up fills, and one spawner cell of its own colour left empty at the top.
    LevelData* level = Level(5, 5, {0, 0}, {5, 5});
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 5; ++c)
            if (r != 0 || c != 2)
                level->GetCell(r, c)->SetElement(Tarvik::New<ColouredElement>());
    for (int32_t colour = 1; colour <= 4; ++colour)
        AddChance(level->Chances, colour, 1.0f);
    auto* spawner = Tarvik::New<SpawnerEffect>();
    AddChance(spawner->Chances, 7, 1.0f);
    level->GetCell(0, 2)->get_Effects()->Add(spawner);
    level->Turns->Turns = 5;
    gametest::ScriptedMission::AddTo(level); // in play after the settle
    const BoardRun run = BoardDriver::Run(level, 1, 4);
    EXPECT_EQ("", run.error);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3, 5}), run.states);
    ASSERT_FALSE(level->GetCell(0, 2)->get_IsEmpty());
    EXPECT_EQ(7, level->GetCell(0, 2)->Element->ColorId);
}

TEST_F(SettleTest, TheSettleAndTurnStepsSitInTheirSlots)
{
    LevelData* level = Board({"1"});
    const struct
    {
        int32_t state, slot;
        Tarvik::Class* kind;
    } slots[] = {
        {1, 1, GravityStep::StaticClass()},       {1, 4, SpecialSpawnerStep::StaticClass()},
        {1, 5, SpawnerStep::StaticClass()},       {1, 6, RefillAssistStep::StaticClass()},
        {1, 7, FallAnimationStep::StaticClass()}, {3, 3, LevelBonusStep::StaticClass()},
        {5, 2, ShuffleStep::StaticClass()},       {5, 4, BestMoveHintStep::StaticClass()},
    };
    for (const auto& s : slots)
    {
        BoardStep* step = BoardStateTable::StepAt(s.state, s.slot)(level);
        EXPECT_EQ(s.kind, step->GetClass()) << s.state << " #" << s.slot;
        step->CleanUp();
    }
}
} // namespace
