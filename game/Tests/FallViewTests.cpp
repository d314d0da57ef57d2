// The element views' move queue as the fall animation fills and plays it: legs kept in the view and past
// its own room, a repeated point dropped wherever the last leg lies, a long fall's whole path timed, the exit
// of a settle stay with the views' journal off, as the game plays, and what the passes and the exit pass over
// once they saw it, against views moved, cells changed and the stage moved by others in between.

#include "game/Tests/BoardTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/BoardStepSequence.h"
#include "game/util/ViewRegistry.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"
#include "game/views/steps/FallAnimationStep.h"
#include "game/views/steps/LevelStartSteps.h"
#include "game/views/steps/SpawnerStep.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

class FallMoveQueueTest : public gametest::ClockedBoardTest
{
protected:
    void SetUp() override
    {
        ClockedBoardTest::SetUp();
        ViewRegistry::NewPool();
    }
    // Rows of pieces, row 0 first ('.' an empty cell), each piece with its view on its cell; the stage is the
    // first `stageRows` rows.
    static LevelData* Pieces(const std::vector<std::string>& rows, int32_t stageRows)
    {
        const auto height = static_cast<int32_t>(rows.size());
        const auto width = static_cast<int32_t>(rows[0].size());
        LevelData* level = Level(height, width, {0, 0}, {width, stageRows});
        level->Turns = Tarvik::New<TurnLimit>();
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c)
                if (const char at = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; at != '.')
                {
                    auto* piece = Tarvik::New<ColouredElement>();
                    piece->ColorId = at - '0';
                    level->GetCellAt(r, c)->SetElement(piece);
                }
        LevelBuilder::CreateViews(level);
        return level;
    }
    static ElementView* ViewAt(LevelData* level, int32_t row, int32_t column)
    {
        return level->GetElementView<ElementView>(level->GetCellAt(row, column)->Element->get_Uid());
    }
};

struct Leg
{
    float y;
    float seconds;
};

// A queue of legs down column 1; a leg whose point equals the one queued last is dropped.
std::vector<Leg> Kept(const std::vector<Leg>& legs)
{
    std::vector<Leg> kept;
    for (const Leg& leg : legs)
        if (kept.empty() || kept.back().y != leg.y)
            kept.push_back(leg);
    return kept;
}

std::vector<Leg> Falling(int32_t count, float seconds)
{
    std::vector<Leg> legs;
    for (int32_t i = 0; i < count; ++i)
        legs.push_back({static_cast<float>(i + 1), seconds + 0.01f * static_cast<float>(i % 3)});
    return legs;
}

TEST_F(FallMoveQueueTest, AQueueKeepsEveryLegInOrderWithinItsRoomAndPastIt)
{
    constexpr int32_t room = ElementView::kInlineMoves;
    struct Case
    {
        const char* name;
        std::vector<Leg> legs;
    };
    std::vector<Case> cases = {
        {"none", {}},
        {"one", {{1.0f, 0.15f}}},
        {"the room less one", Falling(room - 1, 0.15f)},
        {"the room", Falling(room, 0.15f)},
        {"one past the room", Falling(room + 1, 0.075f)},
        {"three rooms and more", Falling(3 * room + 2, 0.15f)},
    };
    // A repeat right at the room's edge and right past it.
    std::vector<Leg> edge = Falling(room, 0.15f);
    edge.push_back(edge.back());
    edge.push_back({50.0f, 0.3f});
    edge.push_back({50.0f, 0.3f});
    edge.push_back({51.0f, 0.45f});
    cases.push_back({"repeats at the edge", edge});

    for (const Case& c : cases)
    {
        auto* view = Tarvik::Cast<ElementView>(
            ViewRegistry::Spawn(Tarvik::String::New("Board/Elements/ColouredElement1"), &ElementView::Make));
        // Twice: a cleared queue starts again from its first leg, whatever it held past its room.
        for (int32_t use = 0; use < 2; ++use)
        {
            for (const Leg& leg : c.legs)
                view->EnqueueMove(Vector2(1.0f, leg.y), leg.seconds);
            const std::vector<Leg> kept = Kept(c.legs);
            ASSERT_EQ(static_cast<int32_t>(kept.size()), view->MoveCount()) << c.name;
            double total = 0.0;
            for (int32_t i = 0; i < view->MoveCount(); ++i)
            {
                const Leg& leg = kept[static_cast<std::size_t>(i)];
                EXPECT_EQ(Vector3(1.0f, leg.y, leg.y), view->MovePointAt(i)) << c.name << " leg " << i;
                EXPECT_EQ(leg.seconds, view->MoveSecondsAt(i)) << c.name << " leg " << i;
                total += static_cast<double>(leg.seconds) * 1000.0;
            }
            EXPECT_EQ(static_cast<int32_t>(total), view->QueuedMillis()) << c.name;
            view->SetPosition(Vector3(1.0f, 0.0f, 0.0f));
            view->PlayMoves();
            const float last = kept.empty() ? 0.0f : kept.back().y;
            EXPECT_EQ(Vector3(1.0f, last, last), view->get_Position()) << c.name << ": the path ends at its last leg";
            view->ClearMoves();
            EXPECT_EQ(0, view->MoveCount()) << c.name;
            EXPECT_EQ(0, view->QueuedMillis()) << c.name;
        }
        // Handed back with legs queued and taken again: the queue is empty.
        for (const Leg& leg : c.legs)
            view->EnqueueMove(Vector2(1.0f, leg.y), leg.seconds);
        ViewRegistry::Register(view);
        ViewRegistry::NewPool();
        auto* again = Tarvik::Cast<ElementView>(
            ViewRegistry::Spawn(Tarvik::String::New("Board/Elements/ColouredElement1"), &ElementView::Make));
        ASSERT_EQ(view, again) << c.name;
        EXPECT_EQ(0, again->MoveCount()) << c.name;
        EXPECT_EQ(0, again->QueuedMillis()) << c.name;
        again->EnqueueMove(Vector2(1.0f, 0.0f), 0.15f);
        ASSERT_EQ(1, again->MoveCount()) << c.name << ": the first leg after the reuse is not taken for a repeat";
        ViewRegistry::Register(again);
        ViewRegistry::NewPool();
    }
}

// A piece that falls down a column taller than a view's own room for legs: one leg a run, the whole path played,
// and the settle waits for all of it.
TEST_F(FallMoveQueueTest, ALongFallPlaysEveryLegAndTheSettleWaitsForTheWholePath)
{
    constexpr int32_t rows = ElementView::kInlineMoves + 6;
    LevelData* level = Level(rows, 1, {0, 0}, {1, rows});
    level->Turns = Tarvik::New<TurnLimit>();
    auto* piece = Tarvik::New<ColouredElement>();
    piece->ColorId = 2;
    level->GetCell(0, 0)->SetElement(piece);
    LevelBuilder::CreateViews(level);
    auto* view = level->GetElementView<ElementView>(piece->get_Uid());
    ASSERT_NE(nullptr, view);
    UnitView::Journal().clear();
    const bool journalling = UnitView::Journalling();
    UnitView::Journalling() = true;

    RepeatingStepSequence* state = Settle(level);
    EXPECT_EQ(level->GetCellAt(rows - 1, 0)->Element, piece) << "the piece rests on the bottom cell";
    ASSERT_EQ(rows - 1, view->MoveCount()) << "one leg a run";
    for (int32_t i = 0; i < rows - 1; ++i)
        EXPECT_EQ(Vector3(0.0f, static_cast<float>(i + 1), static_cast<float>(i + 1)), view->MovePointAt(i)) << i;

    const int32_t path = view->QueuedMillis();
    EXPECT_EQ(static_cast<int32_t>(std::floor(static_cast<double>(0.15f) * 1000.0 * (rows - 1))), path);
    Tarvik::Task* exit = state->ExitAsync();
    Drain();
    EXPECT_EQ(Vector3(0.0f, rows - 1.0f, rows - 1.0f), view->get_Position());
    EXPECT_EQ(0, view->MoveCount()) << "the queue belongs to the stay";
    bool played = false;
    for (const std::string& line : UnitView::Journal())
        played |= line.find("path " + std::to_string(rows - 1) + " " + std::to_string(path)) != std::string::npos;
    EXPECT_TRUE(played) << "the path is played as one, every leg in it";
    UnitView::Journalling() = journalling;
    Advance(path + 149);
    EXPECT_FALSE(exit->get_IsCompleted());
    Advance(1);
    EXPECT_TRUE(exit->get_IsCompleted());
}
// With the journal off (later passes then pass over the places they saw still): a view that got legs plays
// them, one outside the stage is placed on its cell, and a view moved in since the last pass with its legs plays
// them where it now stands.
TEST_F(FallMoveQueueTest, WithTheJournalOffTheExitPlaysEveryViewThatGotLegsAndPlacesThoseOutsideTheStage)
{
    const gametest::JournalOff off;
    // Row 3 lies below the stage. The piece at (0, 0) falls one cell; every other piece stands.
    const std::vector<std::string> rows = {"12.", ".34", "564", "121"};
    for (const bool swapAfterThePasses : {false, true})
    {
        LevelData* level = Pieces(rows, 3);
        ElementView* falling = ViewAt(level, 0, 0);
        // Outside the stage: the view's point is on its cell, its position not.
        ElementView* below = ViewAt(level, 3, 1);
        below->SetPosition(Vector3(7.0f, 7.0f, 0.0f));
        below->PlaceAt(1.0f, 3.0f);
        ElementView* standing = ViewAt(level, 2, 2);
        const Vector3 stood = standing->get_Position();

        RepeatingStepSequence* state = Settle(level);
        ASSERT_EQ(falling, ViewAt(level, 1, 0)) << "the piece fell one cell";
        ASSERT_EQ(1, falling->MoveCount());
        if (swapAfterThePasses)
            BoardCell::SwapElements(level->GetCellAt(1, 0), level->GetCellAt(2, 2));
        Tarvik::Task* exit = state->ExitAsync();
        Drain();
        EXPECT_EQ(Vector3(0.0f, 1.0f, 1.0f), falling->get_Position()) << swapAfterThePasses << ": its leg played";
        EXPECT_EQ(0, falling->MoveCount());
        EXPECT_EQ(Vector3(1.0f, 3.0f, 3.0f), below->get_Position()) << swapAfterThePasses << ": placed on its cell";
        EXPECT_EQ(stood, standing->get_Position()) << swapAfterThePasses << ": nothing played";
        Advance(150 + 149);
        EXPECT_FALSE(exit->get_IsCompleted()) << swapAfterThePasses;
        Advance(1);
        EXPECT_TRUE(exit->get_IsCompleted()) << swapAfterThePasses;
    }
}

// The fall animation's two passes and its exit, driven one by one on a board whose views stand on their cells,
// with something done by someone else before the passes, between them or before the exit. The probe is the view
// of the piece at (1, 0), inside the stage; row 2 lies below it. Each case runs with the journal off (the passes
// and the exit pass over what they saw still) and on (every pass asks every place): the results are the same.
TEST_F(FallMoveQueueTest, ThePassesAndTheExitPassOverOnlyWhatNobodyTouchedSinceTheySawIt)
{
    using Change = std::function<void(LevelData*, ElementView*)>;
    const Change none = [](LevelData*, ElementView*) {};
    // A leg away and one back: the probe's point stays on its cell.
    const Change thereAndBack = [](LevelData*, ElementView* probe)
    {
        probe->EnqueueMove(Vector2(4.0f, 4.0f), 0.4f);
        probe->EnqueueMove(Vector2(0.0f, 1.0f), 0.2f);
    };
    // Placed off its cell with a leg queued.
    const Change movedOff = [](LevelData*, ElementView* probe)
    {
        probe->PlaceAt(7.0f, 7.0f);
        probe->EnqueueMove(Vector2(4.0f, 4.0f), 0.4f);
    };
    // Each call that moves a view, off its cell.
    const Change placed = [](LevelData*, ElementView* probe) { probe->PlaceAt(7.0f, 7.0f); };
    const Change moved = [](LevelData*, ElementView* probe) { probe->MoveTo(7.0f, 7.0f, 0.2f, 1.0f); };
    const Change tweened = [](LevelData*, ElementView* probe) { probe->MoveTo(nullptr, Vector2(7.0f, 7.0f), 0.2f); };
    const Change jumped = [](LevelData*, ElementView* probe) { probe->Jump(Vector2(7.0f, 7.0f), 0.2f, 1.0f); };
    const Change local = [](LevelData*, ElementView* probe) { probe->SetLocalPosition(Vector3(7.0f, 7.0f, 0.0f)); };
    const Change set = [](LevelData*, ElementView* probe) { probe->SetPosition(Vector3(7.0f, 7.0f, 0.0f)); };
    // Only row 2 in play: the probe lies outside.
    const Change stageMoved = [](LevelData* level, ElementView*)
    {
        level->Stages->Add(Tarvik::New<LevelStage>(ZorvaEngine::Vector2Int(0, 2), ZorvaEngine::Vector2Int(2, 3)));
        level->CurrentStage = 1;
    };
    struct Case
    {
        const char* name;
        Change before, between, after;
        Vector3 position; // the probe's after the exit
        int32_t wait;     // the exit's
    };
    const Vector3 stood(0.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {"nothing", none, none, none, stood, 151},
        {"a leg there and back queued before the passes", thereAndBack, none, none, stood, 151},
        {"a leg there and back queued after the passes", none, none, thereAndBack, stood, 151},
        // The second pass queues the leg back to the cell.
        {"moved off with a leg between the passes", none, movedOff, none, Vector3(0.0f, 1.0f, 1.0f), 550 + 150},
        {"moved off with a leg after the passes", none, none, movedOff, Vector3(4.0f, 4.0f, 4.0f), 400 + 150},
        // The second pass queues the way back, which the exit plays.
        {"placed off between the passes", none, placed, none, Vector3(0.0f, 1.0f, 1.0f), 150 + 150},
        {"moved off between the passes", none, moved, none, Vector3(0.0f, 1.0f, 1.0f), 150 + 150},
        {"tweened off between the passes", none, tweened, none, Vector3(0.0f, 1.0f, 1.0f), 150 + 150},
        {"jumped off between the passes", none, jumped, none, Vector3(0.0f, 1.0f, 1.0f), 150 + 150},
        {"set off locally between the passes", none, local, none, Vector3(0.0f, 1.0f, 1.0f), 150 + 150},
        {"set off between the passes", none, set, none, Vector3(0.0f, 1.0f, 1.0f), 150 + 150},
        {"the stage moved between the passes", none, stageMoved, none, Vector3(0.0f, 1.0f, 1.0f), 151},
        {"the stage moved after the passes", none, none, stageMoved, Vector3(0.0f, 1.0f, 1.0f), 151},
    };
    for (const bool journal : {false, true})
        for (const Case& c : cases)
        {
            const bool was = UnitView::Journalling();
            UnitView::Journalling() = journal;
            LevelData* level = Pieces({"12", "34", "56"}, 2);
            ElementView* probe = ViewAt(level, 1, 0);
            auto* step = Tarvik::New<FallAnimationStep>(level);
            c.before(level, probe);
            step->Enter();
            step->Execute();
            c.between(level, probe);
            step->Execute();
            c.after(level, probe);
            Tarvik::Task* exit = step->Exit();
            Drain();
            UnitView::Journalling() = was;
            EXPECT_EQ(c.position, probe->get_Position()) << c.name << ", journal " << journal;
            EXPECT_EQ(0, probe->MoveCount()) << c.name << ", journal " << journal << ": the queue belongs to the stay";
            Advance(c.wait - 1);
            EXPECT_FALSE(exit->get_IsCompleted()) << c.name << ", journal " << journal;
            Advance(1);
            EXPECT_TRUE(exit->get_IsCompleted()) << c.name << ", journal " << journal;
        }
}

// A new piece's drop record grows by a leg every pass, also in passes after which nothing at all changed; the exit
// makes its view at the record's start and plays the path, the repeated legs dropped.
TEST_F(FallMoveQueueTest, ANewPiecesRecordGrowsEveryPassAlsoWhenNothingElseChanged)
{
    for (const bool journal : {false, true})
    {
        const bool was = UnitView::Journalling();
        UnitView::Journalling() = journal;
        LevelData* level = Pieces({".2", "34"}, 2);
        BoardCell* top = level->GetCellAt(0, 0);
        top->SetElement(SpawnerStep::CreateElement(1, 3));
        auto* record = Tarvik::New<DropRecord>();
        record->Order = 1;
        record->Target = Vector3(0.0f, -2.0f, 0.0f);
        level->get_Runtime()->PendingFalls->Set(top->Element->get_Uid(), record);
        auto* step = Tarvik::New<FallAnimationStep>(level);
        step->Enter();
        for (int32_t pass = 0; pass < 3; ++pass)
            step->Execute();
        ASSERT_EQ(3, record->Seconds->Count()) << journal;
        EXPECT_FLOAT_EQ(0.3f, (*record->Seconds)[0]) << journal;
        EXPECT_FLOAT_EQ(0.15f, (*record->Seconds)[1]) << journal;
        EXPECT_FLOAT_EQ(0.15f, (*record->Seconds)[2]) << journal;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), (*record->Cells)[i]) << journal << " leg " << i;
        Tarvik::Task* exit = step->Exit();
        Drain();
        UnitView::Journalling() = was;
        auto* view = level->GetElementView<ElementView>(top->Element->get_Uid());
        ASSERT_NE(nullptr, view) << journal;
        EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), view->get_Position()) << journal;
        EXPECT_EQ(0, level->get_Runtime()->PendingFalls->Count()) << journal;
        Advance(300 + 149);
        EXPECT_FALSE(exit->get_IsCompleted()) << journal << ": one leg of 0.3 s";
        Advance(1);
        EXPECT_TRUE(exit->get_IsCompleted()) << journal;
    }
}

// A new piece that gets its view between two passes, made anew or taken back from the pool, gets the next pass's
// leg on that view, not on its drop record: a pass asks the view table again for a piece it last saw without a view
// once a view was made or reused since. Given its view after the passes, the exit keeps that view rather than make
// one from the record.
TEST_F(FallMoveQueueTest, APieceThatGetsItsViewBetweenThePassesHasTheNextLegQueuedOnIt)
{
    const auto made = []
    {
        return Tarvik::Cast<ElementView>(
            ViewRegistry::Spawn(Tarvik::String::New("Board/Elements/ColouredElement1"), &ElementView::Make));
    };
    const auto reused = [&made]
    {
        ElementView* view = made();
        ViewRegistry::Register(view);
        ViewRegistry::NewPool();
        ElementView* again = made();
        EXPECT_EQ(view, again) << "taken back from the pool";
        return again;
    };
    const struct
    {
        const char* name;
        std::function<ElementView*()> make;
        bool late;
    } cases[] = {{"made", made, false},
                 {"reused", reused, false},
                 {"made after the passes", made, true},
                 {"reused after the passes", reused, true}};
    for (const auto& c : cases)
        for (const bool journal : {false, true})
        {
            const bool was = UnitView::Journalling();
            UnitView::Journalling() = journal;
            LevelData* level = Pieces({".2", "34"}, 2);
            BoardCell* top = level->GetCellAt(0, 0);
            top->SetElement(SpawnerStep::CreateElement(1, 3));
            auto* record = Tarvik::New<DropRecord>();
            record->Target = Vector3(0.0f, -2.0f, 0.0f);
            level->get_Runtime()->PendingFalls->Set(top->Element->get_Uid(), record);
            auto* step = Tarvik::New<FallAnimationStep>(level);
            step->Enter();
            step->Execute();
            step->Execute();
            ElementView* view = c.make();
            ASSERT_NE(nullptr, view) << c.name;
            view->SetPosition(Vector3(0.0f, -2.0f, 0.0f));
            view->ClearMoves();
            level->SetElementView(top->Element->get_Uid(), view);
            if (c.late)
            {
                step->Exit();
                Drain();
                UnitView::Journalling() = was;
                EXPECT_EQ(view, level->FindElementView(top->Element->get_Uid())) << c.name << " " << journal;
                EXPECT_EQ(2, record->Seconds->Count()) << c.name << " " << journal;
                continue;
            }
            // Quiet from here on: the view stands off the cell and nothing else changes.
            step->Execute();
            step->Execute();
            UnitView::Journalling() = was;
            EXPECT_EQ(2, record->Seconds->Count()) << c.name << " " << journal << ": only the first passes' legs";
            ASSERT_EQ(1, view->MoveCount()) << c.name << " " << journal;
            EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), view->MovePointAt(0)) << c.name << " " << journal;
            step->Exit();
            Drain();
            EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), view->get_Position()) << c.name << " " << journal;
            EXPECT_EQ(0, view->MoveCount()) << c.name << " " << journal;
        }
}

// The exit hands the records it played back for the next falls: a record the spawner took comes back as a new one
// stands, its path lists kept with their room, and only once however often it is handed back; a record made
// elsewhere keeps its legs and is never handed out.
TEST_F(FallMoveQueueTest, APlayedSpawnRecordServesALaterFallAsNewAndAnotherIsLeftAlone)
{
    LevelData* level = Pieces({"..", "34"}, 2);
    BoardCell* left = level->GetCellAt(0, 0);
    BoardCell* right = level->GetCellAt(0, 1);
    left->SetElement(SpawnerStep::CreateElement(1, 3));
    right->SetElement(SpawnerStep::CreateElement(1, 2));
    DropRecord* taken = DropRecord::Take();
    taken->Order = 2;
    taken->Target = Vector3(0.0f, -3.0f, 0.0f);
    taken->Entries = Tarvik::New<Tarvik::List<LevelChance*>>();
    auto* made = Tarvik::New<DropRecord>();
    made->Target = Vector3(1.0f, -1.0f, 0.0f);
    Tarvik::Dictionary<int32_t, DropRecord*>* pending = level->get_Runtime()->PendingFalls;
    pending->Set(left->Element->get_Uid(), taken);
    pending->Set(right->Element->get_Uid(), made);
    Tarvik::List<Vector3>* legs = taken->Cells;
    Tarvik::List<float>* times = taken->Seconds;
    auto* step = Tarvik::New<FallAnimationStep>(level);
    step->Enter();
    step->Execute();
    step->Execute();
    ASSERT_EQ(2, taken->Cells->Count());
    step->Exit();
    Drain();
    // Both views were made from their records' paths before the records were handed back.
    auto* view = level->GetElementView<ElementView>(left->Element->get_Uid());
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), view->get_Position());
    EXPECT_EQ(0, pending->Count());
    EXPECT_EQ(2, made->Seconds->Count()) << "a record made elsewhere keeps its legs";
    EXPECT_EQ(Vector3(1.0f, -1.0f, 0.0f), made->Target);

    // Handed back again (as a level's pending falls could hold it twice): still only one spare.
    auto* again = Tarvik::New<Tarvik::Dictionary<int32_t, DropRecord*>>();
    again->Set(1, taken);
    again->Set(2, made);
    DropRecord::GiveBack(again);
    DropRecord* next = DropRecord::Take();
    ASSERT_EQ(taken, next);
    EXPECT_EQ(0, next->Order);
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), next->Target);
    EXPECT_EQ(nullptr, next->Entries);
    EXPECT_EQ(legs, next->Cells);
    EXPECT_EQ(times, next->Seconds);
    EXPECT_EQ(0, next->Cells->Count());
    EXPECT_EQ(0, next->Seconds->Count());
    EXPECT_GE(next->Cells->Capacity(), 2);
    DropRecord* other = DropRecord::Take();
    EXPECT_NE(taken, other);
    EXPECT_NE(made, other);
}

// A visit's first pass passes over the places the visit before saw still, unless something touched them since.
// Two visits of the step: something is done before the first one's exit or between the visits, and the probe (the
// piece at (1, 0), inside the stage) must then get the legs that bring its view to its cell, and stand there once
// the second exit played them.
TEST_F(FallMoveQueueTest, AVisitAsksAgainWhatWasTouchedSinceTheVisitBefore)
{
    const gametest::JournalOff off;
    using Change = std::function<void(LevelData*, ElementView*)>;
    const Change none = [](LevelData*, ElementView*) {};
    const Change placed = [](LevelData*, ElementView* probe) { probe->PlaceAt(7.0f, 7.0f); };
    // Placed off with a leg that the first exit plays, to (4, 4), away from its cell.
    const Change legAway = [](LevelData*, ElementView* probe)
    {
        probe->PlaceAt(7.0f, 7.0f);
        probe->EnqueueMove(Vector2(4.0f, 4.0f), 0.2f);
    };
    // The views of the probe's piece and its neighbour's change places in the level's entries; neither moves.
    const Change viewsTraded = [](LevelData* level, ElementView* probe)
    {
        const int32_t mine = level->GetCellAt(1, 0)->Element->get_Uid();
        const int32_t theirs = level->GetCellAt(1, 1)->Element->get_Uid();
        Tarvik::Object* other = level->FindElementView(theirs);
        level->SetElementView(theirs, probe);
        level->SetElementView(mine, other);
    };
    const Change covered = [](LevelData* level, ElementView*)
    {
        level->GetCellAt(1, 0)->get_Effects()->Add(Tarvik::New<CellEffectKind5>());
        BoardCell::MarkBoardChanged();
    };
    const Change piecesSwapped = [](LevelData* level, ElementView*)
    { BoardCell::SwapElements(level->GetCellAt(1, 0), level->GetCellAt(1, 1)); };
    // Swapped, and each view placed on its new cell by the swap's own move.
    const Change swappedAndPlaced = [](LevelData* level, ElementView*)
    {
        BoardCell::SwapElements(level->GetCellAt(1, 0), level->GetCellAt(1, 1));
        ViewAt(level, 1, 0)->PlaceAt(0.0f, 1.0f);
        ViewAt(level, 1, 1)->PlaceAt(1.0f, 1.0f);
    };
    const Change stageMoved = [](LevelData* level, ElementView*)
    {
        level->Stages->Add(Tarvik::New<LevelStage>(ZorvaEngine::Vector2Int(0, 2), ZorvaEngine::Vector2Int(2, 3)));
        level->CurrentStage = 1;
    };
    struct Case
    {
        const char* name;
        Change beforeExit, between;
        // Of the view standing for the piece now at (1, 0): the legs the second visit's first pass queues, and its
        // position after the second exit (unchanged where it queued none).
        std::vector<Vector3> legs;
        Vector3 position;
    };
    const Vector3 onCell(0.0f, 1.0f, 1.0f);
    const Case cases[] = {
        {"nothing", none, none, {}, Vector3(0.0f, 0.0f, 0.0f)},
        {"placed off between the visits", none, placed, {onCell}, onCell},
        {"played away by the exit before", legAway, none, {onCell}, onCell},
        {"views traded between the visits", none, viewsTraded, {onCell}, onCell},
        {"covered between the visits", none, covered, {Vector3(0.0f, 1.15f, 1.15f)}, Vector3(0.0f, 1.15f, 1.15f)},
        {"pieces swapped between the visits", none, piecesSwapped, {onCell}, onCell},
        {"pieces swapped and placed before the exit", swappedAndPlaced, none, {}, Vector3(0.0f, 0.0f, 0.0f)},
        // Outside the stage: no leg, placed on its cell by the exit.
        {"the stage moved between the visits", none, stageMoved, {}, onCell},
    };
    for (const Case& c : cases)
    {
        LevelData* level = Pieces({"12", "34", "56"}, 2);
        auto* step = Tarvik::New<FallAnimationStep>(level);
        for (int32_t visit = 0; visit < 2; ++visit)
        {
            step->Enter();
            step->Execute();
            if (visit == 1)
            {
                ElementView* probe = ViewAt(level, 1, 0);
                ASSERT_EQ(static_cast<int32_t>(c.legs.size()), probe->MoveCount()) << c.name;
                for (int32_t i = 0; i < probe->MoveCount(); ++i)
                    EXPECT_EQ(c.legs[static_cast<std::size_t>(i)], probe->MovePointAt(i)) << c.name << " leg " << i;
            }
            step->Execute();
            if (visit == 0)
                c.beforeExit(level, ViewAt(level, 1, 0));
            Tarvik::Task* exit = step->Exit();
            Drain();
            Advance(1000);
            ASSERT_TRUE(exit->get_IsCompleted()) << c.name;
            if (visit == 0)
                c.between(level, ViewAt(level, 1, 0));
        }
        EXPECT_EQ(c.position, ViewAt(level, 1, 0)->get_Position()) << c.name;
        EXPECT_EQ(ZorvaEngine::Vector2Int(0, 1), ViewAt(level, 1, 0)->GridPosition) << c.name << ": asked on its cell";
        EXPECT_EQ(0, ViewAt(level, 1, 0)->MoveCount()) << c.name;
    }
}
} // namespace
