/*
 * Leads the player through a level's tutorial by shading the board and lifting out the cells of
 * the step in turn. Start gathers the marked cells into Markers, which keeps the step lists for
 * the whole level, while the markers on the elements are replaced and removed as steps come and
 * go. Enter shows a step and Exit withdraws it; a GuideSignal can also show the next step or end
 * the tutorial. CurrentStep moves on as soon as a step is drawn, so between showing and
 * withdrawing it is one past the visible step.
 */
#include "game/views/steps/TutorialStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/StageCensus.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/TutorialHandView.h"
#include "game/views/units/BoardFocusOverlay.h"
#include "game/views/units/LevelViewProvider.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

#include <algorithm>
#include <string>

using namespace Game;

namespace
{
// Kind 11 stands in a cell without being marked: its cell takes the looks instead.
constexpr int32_t kUnmarkedKind = 11;

// Accepts a null element and an element whose overlay list was never made; both give null, as does
// a list without the type.
template <class T> T* FirstOverlay(ElementBase* element)
{
    if (element == nullptr || element->Overlays == nullptr)
        return nullptr;
    for (BoardElementBase* overlay : *element->Overlays)
        if (auto* found = Tarvik::As<T>(overlay))
            return found;
    return nullptr;
}

bool Markable(BoardCell* cell)
{
    return cell->Element != nullptr && cell->Element->get_UnitId() != kUnmarkedKind;
}

bool Lists(Tarvik::List<int32_t>* steps, int32_t step)
{
    return steps != nullptr && steps->Contains(step);
}
} // namespace

TutorialStep::TutorialStep(LevelData* board) : Board(board), Markers(Tarvik::New<Tarvik::List<TutorialCellSteps*>>())
{
    Start();
}

// LastStep must go back to 0 because CollectMarkers only raises it: after a longer tutorial, the
// old value would keep this one running past its own last step.
void TutorialStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Markers->Clear();
    Overlay = nullptr;
    CurrentStep = 0;
    LastStep = 0;
    m_OnGuide = nullptr;
    Start();
}

// The markers are collected before anything is drawn, since MarkBoard replaces the step lists on
// the elements. A finished tutorial has its hints taken off the whole map and gets no overlay and
// no subscription.
void TutorialStep::Start()
{
    Tarvik::Ref<LevelData> level(Board);
    CollectMarkers();
    const bool done = Tarvik::Ref<BattleProgress>(level->get_Runtime())->LevelQuestDone;
    if (done)
    {
        WithdrawHints(false, 0, true);
        Disable();
    }
    if (Markers->Count() == 0 || done)
        return;
    // The overlay is made before the tutorial is set active and the signal subscribed.
    // ShowCurrentStep uses it without a null test, and is reached through one of those two.
    Overlay = Tarvik::New<BoardFocusOverlay>(Tarvik::New<LevelViewProvider>(Board, Tarvik::String::New(kFramePath)),
                                             kSortingLayer, kRestoreLayer);
    set_TutorialActive(true);
    m_OnGuide = Tarvik::Action<GuideSignal*>::Create(this, &TutorialStep::OnGuide);
    SignalBus->Subscribe<GuideSignal>(m_OnGuide);
}

void TutorialStep::CleanUp()
{
    BoardStep::CleanUp();
    if (m_OnGuide != nullptr)
        SignalBus->Unsubscribe<GuideSignal>(m_OnGuide);
}

bool TutorialStep::AcceptsCell(BoardCell* cell)
{
    // Work only on a level whose pieces the level marked, while its tutorial is not done.
    return !Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime())->LevelQuestDone &&
           cell != nullptr && FirstOverlay<TutorialHighlightOverlay>(cell->Element) != nullptr;
}

int32_t TutorialStep::FirstAcceptedAfter(LevelData* board, const UnitCensus* /*census*/,
                                         std::span<BoardCell* const> /*cells*/)
{
    // A done tutorial answers no for every cell; a map without markers has no cell to accept.
    if (Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime())->LevelQuestDone)
        return -1;
    // The census can rule markers out but not say where they are, so a possible marker leaves the
    // answer to AcceptsCell.
    return EffectCensus::Of(board).MayHoldOverlay<TutorialHighlightOverlay>() ? kAskEachCell : -1;
}

Tarvik::Task* TutorialStep::Enter()
{
    // On entering: the turn's execute phase is polled until the player moves.
    ShowStep();
    return BoardStep::Enter();
}

Tarvik::Task* TutorialStep::Exit()
{
    WithdrawStep();
    return BoardStep::Exit();
}

bool TutorialStep::get_TutorialActive()
{
    return Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime())->TutorialActive;
}

void TutorialStep::set_TutorialActive(bool value)
{
    Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime())->TutorialActive = value;
}

// Steps run from 0 to LastStep inclusive. With LastStep 2, three calls draw steps 0, 1 and 2 and
// leave CurrentStep at 3; the fourth finds 2 < 3, fires its signal with false and ends the
// tutorial. MarkBoard must come first, because ShowCurrentStep skips elements without a marker.
void TutorialStep::ShowStep()
{
    if (!get_TutorialActive())
        return;
    SignalBus->Fire(Tarvik::New<GuideSignal>(LastStep >= CurrentStep, 1));
    if (LastStep < CurrentStep)
    {
        set_TutorialActive(false);
        return;
    }
    MarkBoard();
    ShowCurrentStep();
}

// Leaves CurrentStep and the active flag alone, so the next Enter goes on with the following step.
void TutorialStep::WithdrawStep()
{
    if (!get_TutorialActive())
        return;
    WithdrawHints(true, CurrentStep);
    if (Overlay != nullptr)
        Overlay->RestoreAll();
    SignalBus->Fire(Tarvik::New<GuideSignal>(false, 2));
}

// Acts on phases 0 and 3 and ignores the rest. Phase 0 draws the next step while one is left, and
// otherwise withdraws the last one's hints; phase 3 withdraws hints whatever their step. Except
// where a step was drawn, the tutorial ends here.
void TutorialStep::OnGuide(GuideSignal* signal)
{
    const int32_t phase = Tarvik::Ref<GuideSignal>(signal)->Phase;
    if (phase != 0 && phase != 3)
        return;
    // Earlier lifts are undone before the next step is drawn; later, this would undo the new
    // step's lifts as well.
    if (Overlay != nullptr)
        Overlay->RestoreAll();
    if (phase == 0 && LastStep >= CurrentStep)
    {
        MarkBoard();
        ShowCurrentStep();
        return;
    }
    if (phase == 0)
        WithdrawHints(true, CurrentStep);
    else
        WithdrawHints(false, 0);
    set_TutorialActive(false);
}

// Walks the whole map, not just the stage in play, so steps that belong to later stages count
// towards LastStep too. ShowCurrentStep filters by stage when it draws.
void TutorialStep::CollectMarkers()
{
    BoardMap* map = Tarvik::Ref<BoardMap>(Board->get_Map()).operator->();
    int32_t highest = -1;
    for (int32_t row = 0; row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column)
        {
            BoardCell* cell = map->Get(row, column);
            if (cell == nullptr || cell->Element == nullptr)
                continue;
            auto* marker = FirstOverlay<TutorialHighlightOverlay>(cell->Element);
            if (marker == nullptr)
                continue;
            Markers->Add(Tarvik::New<TutorialCellSteps>(cell, marker->NonHighlighted, marker->Number));
            if (marker->Number != nullptr)
                for (int32_t step : *marker->Number)
                    highest = std::max(highest, step);
        }
    // Markers without any step number leave highest at -1, and LastStep then stays at 0: one step
    // is still shown, with the board shaded and no cell lifted.
    LastStep = std::max(LastStep, highest);
}

void TutorialStep::MarkBoard()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    for (int32_t row = 0; row < level->get_StageHeight(); ++row)
        for (int32_t column = 0; column < level->get_StageWidth(); ++column)
        {
            BoardCell* cell = level->GetCell(row, column);
            if (cell == nullptr)
                continue;
            if (Markable(cell) && level->GetElementView<UnitView>(cell->Element->get_Uid()) != nullptr)
            {
                ElementBase* element = cell->Element;
                // The fresh marker: active, with no steps of its own (the level's lists stay in Markers).
                if (auto* held = FirstOverlay<TutorialHighlightOverlay>(element))
                {
                    held->Flag = true;
                    // New lists are assigned instead of emptying the old ones, because the entries
                    // in Markers were built from those lists.
                    held->Number = Tarvik::New<Tarvik::List<int32_t>>();
                    held->NonHighlighted = Tarvik::New<Tarvik::List<int32_t>>();
                }
                else
                {
                    auto* marker = Tarvik::New<TutorialHighlightOverlay>();
                    marker->Flag = true;
                    if (element->Overlays == nullptr)
                        element->Overlays = Tarvik::New<Tarvik::List<BoardElementBase*>>();
                    element->Overlays->Add(marker);
                    // Each direct change to an Overlays list in this step is followed by this
                    // call; a new edit needs it too.
                    BoardCell::MarkBoardChanged();
                }
            }
            ShowShade(cell, true);
        }
}

// Entries are tied to cells, so the element treated is the one standing there now, not the one
// seen when the markers were collected. Listed cells lose marker and shade; the others keep both.
void TutorialStep::ShowCurrentStep()
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    for (TutorialCellSteps* entry : *Markers)
    {
        BoardCell* cell = entry->Cell;
        if (cell->get_IsEmpty() || !level->IsCellInCurrentStage(cell))
            continue;
        ElementBase* element = cell->Element;
        auto* marker = FirstOverlay<TutorialHighlightOverlay>(element);
        if (marker == nullptr)
            continue;
        marker->Flag = true;
        if (Lists(entry->Number, CurrentStep))
        {
            element->Overlays->Remove(marker);
            BoardCell::MarkBoardChanged();
            ShowShade(cell, false);
            if (auto* view = level->GetElementView<UnitView>(element->get_Uid()))
            {
                view->SetSorting(Tarvik::String::New(kSortingLayer), kLiftedOrder);
                // A cell can belong to a step without being highlighted. With Number {0, 1} and
                // NonHighlighted {1}, it is lifted with true in step 0 and with false in step 1.
                Overlay->Lift(cell, !Lists(entry->NonHighlighted, CurrentStep));
            }
        }
        auto* hint = FirstOverlay<TutorialTipOverlay>(element);
        if (hint != nullptr && Lists(entry->Number, CurrentStep))
            ShowHand(element, hint);
    }
    // Must stay last: the list tests above and ShowHand read CurrentStep as the step being drawn.
    ++CurrentStep;
}

// stepNumber is one past the step to withdraw, matching CurrentStep after a step was drawn. With
// withStep false, tips go whatever steps they list. whole selects the map's own size and cells
// instead of the current stage's.
void TutorialStep::WithdrawHints(bool withStep, int32_t stepNumber, bool whole)
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    const int32_t rows = whole ? map->GetLength(0) : level->get_StageHeight();
    const int32_t columns = whole ? map->GetLength(1) : level->get_StageWidth();
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            BoardCell* cell = whole ? map->Get(row, column) : level->GetCell(row, column);
            if (cell == nullptr)
                continue;
            if (Markable(cell) && level->GetElementView<UnitView>(cell->Element->get_Uid()) != nullptr)
                if (auto* marker = FirstOverlay<TutorialHighlightOverlay>(cell->Element))
                {
                    marker->Flag = false;
                    cell->Element->Overlays->Remove(marker);
                    BoardCell::MarkBoardChanged();
                }
            // The plain look on every cell: an element swapped in from a step's cell carries no marker, but
            // its new cell was shaded.
            ShowShade(cell, false);
            if (cell->Element == nullptr)
                continue;
            auto* hint = FirstOverlay<TutorialTipOverlay>(cell->Element);
            // With stepNumber 1, a tip listing step 0 is removed and one listing only step 2 stays
            // for later.
            if (hint == nullptr || (withStep && !Lists(hint->Number, stepNumber - 1)))
                continue;
            cell->Element->Overlays->Remove(hint);
            BoardCell::MarkBoardChanged();
            DropHand(cell->Element);
        }
}

void TutorialStep::ShowShade(BoardCell* cell, bool shaded)
{
    UnitView* view = Tarvik::Ref<LevelData>(Board)->FindCellView<UnitView>(cell->get_Id());
    if (view == nullptr)
        return;
    if (shaded)
        view->ShowChild(Tarvik::String::New(kShadePath), ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
    else
        view->HideChild(Tarvik::String::New(kShadePath));
}

// The hand is looked up among the view's attachments under the key of kHandPath, so ShowHand has
// to show the child before it asks for it. A headless view gives null.
TutorialHandView* TutorialStep::HandOf(UnitView* view)
{
    if (view->get_IsHeadless())
        return nullptr;
    auto* child =
        ChildViewCache::Find<PooledView>(view->attachments, ViewRegistry::KeyOf(Tarvik::String::New(kHandPath)));
    return child != nullptr ? child->get_gameObject()->GetComponent<TutorialHandView>() : nullptr;
}

void TutorialStep::DropHand(ElementBase* element)
{
    UnitView* view = Tarvik::Ref<LevelData>(Board)->GetElementView<UnitView>(element->get_Uid());
    if (view == nullptr)
        return;
    // The hand goes back to the pool: still, and at rest, for the element that shows it next.
    if (TutorialHandView* hand = HandOf(view); hand != nullptr && hand->hand != nullptr)
    {
        // Stopped and reset before HideChild, while the hand can still be found through this view.
        hand->Pause();
        ZorvaEngine::Transform* transform = hand->hand->get_transform();
        transform->set_localPosition(ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        transform->set_localScale(ZorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
    }
    view->HideChild(Tarvik::String::New(kHandPath));
}

// The marker's steps decide whether the hand appears, the tip's own steps whether it moves: a tip
// that does not list the current step gets a still hand.
void TutorialStep::ShowHand(ElementBase* element, TutorialTipOverlay* hint)
{
    UnitView* view = Tarvik::Ref<LevelData>(Board)->GetElementView<UnitView>(element->get_Uid());
    if (view == nullptr)
        return;
    view->ShowChild(Tarvik::String::New(kHandPath), ZorvaEngine::Vector3(kHandOffset[0], kHandOffset[1], 0.0f));
    if (!Lists(hint->Number, CurrentStep))
        return;
    // Noted before the hand is looked up, so a headless view records it as well; a TipDirection of
    // 2 gives "hand nudge 2".
    view->Note(hint->TipStatic ? std::string("hand pulse") : "hand nudge " + std::to_string(hint->TipDirection));
    TutorialHandView* hand = HandOf(view);
    if (hand == nullptr)
        return;
    if (hint->TipStatic)
        hand->Pulse();
    else
        hand->Nudge(hint->TipDirection);
}

TARVIK_REGISTER(TutorialCellSteps, kGameImage, "Game", "TutorialCellSteps")
{
    r.Field("Cell", &TutorialCellSteps::Cell);
    r.Field("NonHighlighted", &TutorialCellSteps::NonHighlighted);
    r.Field("Number", &TutorialCellSteps::Number);
}
TARVIK_REGISTER(TutorialStep, kGameImage, "Game", "TutorialStep")
{
    r.Field("Board", &TutorialStep::Board);
    r.Field("Markers", &TutorialStep::Markers);
    r.Field("Overlay", &TutorialStep::Overlay);
    r.Field("CurrentStep", &TutorialStep::CurrentStep);
    r.Field("LastStep", &TutorialStep::LastStep);
    r.Field("onGuide", &TutorialStep::m_OnGuide);
    r.Method("Enter", &TutorialStep::Enter);
    r.Method("Exit", &TutorialStep::Exit);
    r.Method("ShowStep", &TutorialStep::ShowStep);
    r.Method("WithdrawStep", &TutorialStep::WithdrawStep);
    r.Method("OnGuide", &TutorialStep::OnGuide);
}
