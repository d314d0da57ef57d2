#pragma once
// Walks the player through a scripted level, one tutorial step per player turn: every cell of the board is
// shaded, the cells the step names are shown plain with their elements lifted above the shade (framed unless
// the step leaves them unhighlighted), and a hand pulses or swipes over the ones whose swipe hint lists the
// step. Which cells take part in which step is level data: the tutorial and swipe-hint markers on the
// elements. A level without markers, or whose tutorial is done, leaves the step idle.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class BoardFocusOverlay;
class ElementBase;
class LevelData;
class GuideSignal;
class TutorialHighlightOverlay;
class TutorialTipOverlay;
class TutorialHandView;
class UnitView;

// The steps a cell's element takes part in as the level placed them, read once before the board is marked.
class TutorialCellSteps final : public Tarvik::Object
{
    TARVIK_CLASS(TutorialCellSteps, Tarvik::Object)

public:
    TutorialCellSteps() = default;
    TutorialCellSteps(BoardCell* cell, Tarvik::List<int32_t>* nonHighlighted, Tarvik::List<int32_t>* number)
        : Cell(cell), NonHighlighted(nonHighlighted), Number(number)
    {
    }

    BoardCell* Cell = nullptr;
    Tarvik::List<int32_t>* NonHighlighted = nullptr;
    Tarvik::List<int32_t>* Number = nullptr;
};

class TutorialStep final : public BoardStep
{
    TARVIK_CLASS(TutorialStep, BoardStep)

public:
    // The sorting layer the step's cells rise to, above the shade, and the order they take there.
    static constexpr const char* kSortingLayer = "Tutorial";
    static constexpr int32_t kLiftedOrder = 2;
    // Where lifted elements go back to: the pieces' layer.
    static constexpr const char* kRestoreLayer = "Default";
    // Child views of the cells' views: the shade of a marked cell and the frame of a highlighted one.
    static constexpr const char* kShadePath = "Tutorial/Shade";
    static constexpr const char* kFramePath = "Tutorial/Frame";
    // The hand, a child view of the element's view, standing right of and below the piece's centre; it moves
    // from there and back.
    static constexpr const char* kHandPath = "Tutorial/Hand";
    static constexpr float kHandOffset[2] = {0.2f, -0.2f};

    TutorialStep() = default;
    explicit TutorialStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    // Drops the turn-phase subscription.
    void CleanUp() override;
    // A cell whose element carries a tutorial marker, on a level whose tutorial is not done.
    bool AcceptsCell(BoardCell* cell) override;
    // None once the level's tutorial is done, or when the map's census holds no marker.
    int32_t FirstAcceptedAfter(LevelData* board, const UnitCensus* census, std::span<BoardCell* const> cells) override;
    // Shows the current tutorial step, or ends the tutorial once it has run out of steps.
    Tarvik::Task* Enter() override;
    // Withdraws the step's hints and puts the lifted elements back.
    Tarvik::Task* Exit() override;

    void ShowStep();
    void WithdrawStep();
    void OnGuide(GuideSignal* signal);

    LevelData* Board = nullptr;
    Tarvik::List<TutorialCellSteps*>* Markers = nullptr;
    BoardFocusOverlay* Overlay = nullptr;
    int32_t CurrentStep = 0;
    int32_t LastStep = 0;
    Tarvik::Action<GuideSignal*>* m_OnGuide = nullptr;

private:
    // The board's markers; unless the level's quest is done (the step then withdraws its hints and disables
    // itself) or there are none, the overlay, the tutorial on and the guide subscription.
    void Start();
    bool get_TutorialActive();
    void set_TutorialActive(bool value);
    void CollectMarkers();
    // A fresh marker on every element of the area (the shade on every cell); the step's cells then show plain.
    void MarkBoard();
    void ShowCurrentStep();
    // Plain looks again; swipe hints go too, all of them without a step number, else those that listed the
    // step before it. The level's start walks the whole board, a turn only the area in play.
    void WithdrawHints(bool withStep, int32_t stepNumber, bool whole = false);
    // The shown or hidden shade of the cell's view, for the marked and plain looks.
    void ShowShade(BoardCell* cell, bool shaded);
    // The hand taken off the element's view.
    void DropHand(ElementBase* element);
    // The hand the element's view shows; null headless or when none is shown.
    static TutorialHandView* HandOf(UnitView* view);
    void ShowHand(ElementBase* element, TutorialTipOverlay* hint);
};
} // namespace Game
