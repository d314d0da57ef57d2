/*
 * Gives large matches extra strikes, thrown with pieces taken from the board or conjured for the
 * purpose. Execute goes through the attack groups and sets up strikes by the number of emptied
 * cells; QueueLaunch files each throw under its strike's index, and PlayAsync announces the
 * colours before running the attacks. One index ties a strike together: its entry in Tracks and
 * its entry in ChosenCells must stay at the same position. CurrentGroup carries the group being
 * handled over to QueueLaunch.
 */
#include "game/views/steps/BonusStrikeStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/ElementFactory.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

namespace
{

ZorvaEngine::Vector2 PointOf(BoardCell* cell)
{
    return {static_cast<float>(cell->Position.m_X), static_cast<float>(cell->Position.m_Y)};
}
} // namespace

// Compares the floats exactly and expects a record, not null. QueueLaunch uses it to keep equal
// strikes out of the announced list.
bool StrikeRecord::SameAs(const StrikeRecord* other) const
{
    return other->Target.x == Target.x && other->Target.y == Target.y && other->Origin.x == Origin.x &&
           other->Origin.y == Origin.y && other->Colour == Colour;
}

Tarvik::Task* BonusStrikeStep::Execute()
{
    // Tracks, records and chosen cells start empty together, since the index below restarts at 0
    // and is used to look up both tracks and cells.
    Tracks->Clear();
    StrikeRecords->Clear();
    // The last run's throws have played (the step awaited them): its list serves this run, as a new one would.
    ChosenCells->Clear();
    int32_t index = 0;
    for (MatchGroup* group : *Progress()->AttackGroups)
    {
        if (group->get_Count() < 4 || group->FromSpecial)
            continue;
        // What counts is the cells left without an element, not the group's size: a group of five
        // with one cell filled again counts as four.
        int32_t emptied = 0;
        for (BoardCell* cell : *group->Cells)
            if (cell->Element == nullptr)
                ++emptied;
        // Four, five or six emptied cells give one, two or three extra strikes; exactly seven has
        // its own rule.
        if (emptied >= 4 && emptied <= 6)
            index = LaunchExtra(emptied - 3, group, index);
        else if (emptied == 7)
            index = LaunchSeven(group, index);
    }
    // Without a queued throw there is nothing to announce or wait for, so the base step's Execute
    // takes over.
    if (StrikeRecords->Count() == 0)
        return BoardStep::Execute();
    return PlayAsync();
}

// Gathers pieces of the colour row by row from row 0, each row from column 0. The list returned is
// one shared buffer, refilled at each call, so a caller must finish with it before asking again.
// It may hold fewer than wanted.
Tarvik::List<BoardCell*>* BonusStrikeStep::Candidates(int32_t colour, int32_t wanted)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    Tarvik::List<BoardCell*>* found = m_Candidates;
    found->Clear();
    if (wanted == 0)
        return found;
    // The walk ends at the last piece wanted: the rest of the stage cannot change which pieces come first.
    for (int32_t row = 0; row < board->get_StageHeight(); ++row)
        for (int32_t column = 0; column < board->get_StageWidth(); ++column)
        {
            BoardCell* cell = board->GetCell(row, column);
            if (cell == nullptr || cell->Element == nullptr || BoardQuery::IsBlocked(cell))
                continue;
            if (cell->Element->ColorId != colour || cell->Element->get_UnitId() != 1)
                continue;
            // A chosen piece stays on the board until its throw, so without this test a later
            // group could pick the same one.
            if (ChosenCells->IndexOf(cell) >= 0)
                continue;
            found->Add(cell);
            if (found->Count() == wanted)
                return found;
        }
    return found;
}

int32_t BonusStrikeStep::LaunchExtra(int32_t count, MatchGroup* group, int32_t index)
{
    // Only the first `count` pieces are thrown.
    Tarvik::List<BoardCell*>* candidates = Candidates(group->Colour, count);
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    for (int32_t j = 0; j < count; ++j)
    {
        // A missing candidate is stored as null rather than left out, which keeps ChosenCells in
        // step with the index. Three strikes with two candidates add cell, cell, null, and the
        // third throw conjures its piece.
        BoardCell* candidate = j < candidates->Count() ? (*candidates)[j] : nullptr;
        ChosenCells->Add(candidate);
        // QueueLaunch takes the pivot and the colour from this field, so it is set before the
        // attack is computed.
        CurrentGroup = group;
        const ZorvaEngine::Vector2Int from = board->ToStageLocal(candidate != nullptr ? candidate : group->Pivot);
        ComputeAttack(from, group->Pivot, group->Power, group->Colour, index);
        ++index;
    }
    return index;
}

bool BonusStrikeStep::LaunchAt(MatchGroup* group, AttackTarget* target, int32_t index)
{
    return ApplyAttack(group->Power, group->Colour, group->Pivot, target, index, false);
}

// Tries each target found once, then goes round the targets again while attempts remain. Only a
// successful launch uses up an index and adds an entry to ChosenCells, so a failed one leaves no
// gap.
int32_t BonusStrikeStep::LaunchSeven(MatchGroup* group, int32_t index)
{
    Tarvik::List<BoardCell*>* candidates = Candidates(group->Colour);
    CurrentGroup = group;
    const ZorvaEngine::Vector2Int pivot = Tarvik::Ref<LevelData>(Board)->ToStageLocal(group->Pivot);
    int32_t launched = 0;
    // The first candidate is never thrown: each success takes the one after the successes so far.
    auto launch = [&](AttackTarget* target)
    {
        if (!LaunchAt(group, target, index))
            return;
        ++index;
        ++launched;
        ChosenCells->Add(launched < candidates->Count() ? (*candidates)[launched] : nullptr);
    };
    Tarvik::List<AttackTarget*>* targets = TargetFinder::FindTargets(Board, pivot, 0, false);
    for (AttackTarget* target : *targets)
        launch(target);
    // Attempts count tries, not successes. Three targets leave 4 attempts: a second round of three
    // and one more try. With seven or more targets nothing is left and the loop is skipped.
    int32_t attempts = 7 - targets->Count();
    while (attempts > 0)
    {
        // The targets are looked up afresh for each round; an empty result ends the loop, which
        // would otherwise never use up its attempts.
        targets = TargetFinder::FindTargets(Board, pivot, 0, false);
        if (targets->Count() == 0)
            break;
        for (AttackTarget* target : *targets)
        {
            if (attempts <= 0)
                break;
            --attempts;
            launch(target);
        }
    }
    return index;
}

void BonusStrikeStep::QueueLaunch(BoardCell* /*cell*/, int32_t index, float x, float y)
{
    MatchGroup* group = Tarvik::Ref<MatchGroup>(CurrentGroup).operator->();
    // The throw keeps the record and the index, not the cell: the cell is looked up only when the
    // throw runs.
    auto* record = Tarvik::New<StrikeRecord>(ZorvaEngine::Vector2{x, y}, PointOf(group->Pivot), group->Colour);
    (*Tracks)[index]->Launch->Add(
        Tarvik::Action<>::FromLambda([this, record, index] { ThrowProjectile(record, index); }));
    // The throw is already queued above, so an equal strike still flies; it is only left out of
    // the list that the signal's colours come from.
    for (StrikeRecord* known : *StrikeRecords)
        if (known->SameAs(record))
            return;
    StrikeRecords->Add(record);
}

Tarvik::Async<> BonusStrikeStep::PlayAsync()
{
    // Fired before the pause and the attacks, with one colour for each distinct strike, in the
    // order they were queued.
    SignalBus->Fire<BonusStrikeSignal>(
        [this](BonusStrikeSignal* signal)
        {
            signal->Colours = Tarvik::Array<int32_t>::New(StrikeRecords->Count());
            for (int32_t i = 0; i < StrikeRecords->Count(); ++i)
                (*signal->Colours)[i] = (*StrikeRecords)[i]->Colour;
        });
    co_await BoardDelay::WaitAgain(m_Delay, kSignalPauseMs);
    co_await RunAttacks();
}

void BonusStrikeStep::ThrowProjectile(StrikeRecord* record, int32_t index)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    // LaunchSeven adds the cell only after its attack has been applied, so the entry is read here,
    // at throw time. A null or missing entry leads to a conjured piece.
    BoardCell* cell = index < ChosenCells->Count() ? (*ChosenCells)[index] : nullptr;
    ElementView* view = nullptr;
    if (cell != nullptr && cell->Element != nullptr)
    {
        view = board->GetElementView<ElementView>(cell->Element->get_Uid());
        // The view and the element are both fetched before the cell is emptied; afterwards the
        // cell no longer leads to either.
        ElementBase* taken = cell->Element;
        cell->SetElement(nullptr);
        taken->ReportTaken();
        static Tarvik::String* const s_ThrowEffectKey = Tarvik::String::New(kThrowEffectKey);
        auto* effect = Tarvik::As<UnitView>(ViewRegistry::Spawn(s_ThrowEffectKey, &ElementView::Make));
        if (effect != nullptr)
        {
            effect->PlaceAt(static_cast<float>(cell->Position.m_X), static_cast<float>(cell->Position.m_Y));
            // Shown for the strike's flight and hit: back to the pool with the thrown view.
            (*Tracks)[index]->Finish->Add(Tarvik::Action<>::FromLambda([effect] { ViewRegistry::Register(effect); }));
        }
    }
    // Also reached when the chosen piece had no view: that piece has already left its cell, and a
    // new one of the record's colour flies in its place.
    if (view == nullptr)
    {
        ElementBase* element = ElementFactory::CreateOfKind(1, record->Colour);
        if (element == nullptr)
            return;
        view = Tarvik::As<ElementView>(ViewRegistry::Spawn(
            Tarvik::String::New(LevelBuilder::kElementPrefix + element->get_Pid()->ToUtf8()), &ElementView::Make));
        if (view == nullptr)
            return;
        view->Setup(element->GetState());
        view->SetPosition(ConjurePoint());
    }
    // The duration is converted from milliseconds to the seconds MoveTo is given.
    view->MoveTo(record->Target.x, record->Target.y, static_cast<float>(AttackDurationMs()) / 1000.0f, 1.0f);
    (*Tracks)[index]->Finish->Add(Tarvik::Action<>::FromLambda([view] { ViewRegistry::Register(view); }));
    // Counts thrown board pieces too, so they also shift the place of the next conjured one.
    ++LaunchCount;
}

ZorvaEngine::Vector3 BonusStrikeStep::ConjurePoint()
{
    BoardCell* reference = Tarvik::Ref<LevelData>(Board)->GetStageCenterCell();
    const float px = static_cast<float>(reference->Position.m_X);
    const float py = static_cast<float>(reference->Position.m_Y);
    // Throws alternate left and right of the centre cell, and each pair lies one step higher: 0 is
    // left and 1 right at the centre's height, 2 left and 3 right one step up. The whole-number
    // division by 2 makes the pairs.
    const int32_t n = LaunchCount;
    const float x = px + (n % 2 != 0 ? kConjureOffset : -kConjureOffset);
    const float y = py + static_cast<float>(n / 2) * kConjureStep;
    return {x, y, 0.0f};
}

void BonusStrikeStep::BeginLevel(LevelData* board)
{
    UnitAttackStep::BeginLevel(board);
    // Records and cells belong to the level that ends, so they are dropped before the new one can
    // read them.
    StrikeRecords->Clear();
    ChosenCells->Clear();
    CurrentGroup = nullptr;
    // Execute does not reset this count, so conjured pieces start further up with every two throws
    // until the next level begins.
    LaunchCount = 0;
}

TARVIK_REGISTER(StrikeRecord, kGameImage, "Game", "StrikeRecord")
{
    r.Field("target", &StrikeRecord::Target);
    r.Field("origin", &StrikeRecord::Origin);
    r.Field("colour", &StrikeRecord::Colour);
}

TARVIK_REGISTER(BonusStrikeStep, kGameImage, "Game", "BonusStrikeStep")
{
    r.Field("strikeRecords", &BonusStrikeStep::StrikeRecords);
    r.Field("chosenCells", &BonusStrikeStep::ChosenCells);
    r.Field("currentGroup", &BonusStrikeStep::CurrentGroup);
    r.Field("launchCount", &BonusStrikeStep::LaunchCount);
    r.Method("Execute", &BonusStrikeStep::Execute);
}
