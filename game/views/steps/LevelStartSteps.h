#pragma once
// The step sequences of the level's start (state 0) and of the board's settling (state 1), and two steps of
// the level's start. The settling sequence repeats its steps inside one execute phase for as long as they
// ask for state 1, so its enter and exit phases run once per settle.

#include "game/board/steps/BoardStep.h"
#include "game/board/steps/BoardStepSequence.h"

#include "Tarvik/Dictionary.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class EffectDestroyedSignal;
class LayerDestroyedSignal;
class LevelData;
class OverlayDestroyedSignal;

// Keeps every element view's idle permission in line with the element's overlays: an overlay whose colour
// number is 1 holds the piece still. Refreshed at construction and whenever the attack step reports a fallen
// overlay or layer with value 1.
class ElementFlagSyncStep final : public BoardStep
{
    TARVIK_CLASS(ElementFlagSyncStep, BoardStep)

public:
    ElementFlagSyncStep() = default;
    explicit ElementFlagSyncStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    void Refresh();
    void ApplyFlag(BoardCell* cell, bool allowed);
    // Unsubscribes both handlers.
    void CleanUp() override;

    void OnOverlayDestroyed(OverlayDestroyedSignal* signal);
    void OnLayerDestroyed(LayerDestroyedSignal* signal);

    Tarvik::Action<OverlayDestroyedSignal*>* m_OnOverlay = nullptr;
    LevelData* Board = nullptr;
    Tarvik::Action<LayerDestroyedSignal*>* m_OnLayer = nullptr;
};

// Stands the elements of covered cells (a kind-5 effect) at their raised display point, and lowers one with
// the raise effect when its cover falls.
class RaisedCellStep final : public BoardStep
{
    TARVIK_CLASS(RaisedCellStep, BoardStep)

public:
    static constexpr const char* kRaiseEffectKey = "Board/Effects/RaiseEffect";
    static constexpr float kMoveSeconds = 0.15f;

    RaisedCellStep() = default;
    explicit RaisedCellStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    // Moves the cell's element view to the cell's display point unless it stands there already; with the
    // effect, the raise effect appears at the point once the move ends.
    void Place(BoardCell* cell, bool withEffect);
    void CleanUp() override;

    LevelData* Board = nullptr;
    // Covers by effect Uid: only shrinks after construction.
    Tarvik::Dictionary<int32_t, BoardCell*>* RaisedCells = nullptr;

    // Only a fallen cover (kind 5) raised at construction is lowered, once.
    void OnFeatureChanged(EffectDestroyedSignal* signal);

    Tarvik::Action<EffectDestroyedSignal*>* m_OnChanged = nullptr;

private:
    // Subscribes, then finds the raised cells and stands them raised.
    void Raise();
};
class LevelStartSequence final : public BoardStepSequence
{
    TARVIK_CLASS(LevelStartSequence, BoardStepSequence)

public:
    explicit LevelStartSequence(Tarvik::Array<BoardStep*>* steps) : BoardStepSequence(steps) {}

    int32_t get_StateId() override { return 0; }
    int32_t get_NextState() override { return Setting; }
    void set_NextState(int32_t state) override { Setting = state; }
    void BeginLevel(Tarvik::List<BoardStep*>* steps) override
    {
        Setting = 1;
        BoardStepSequence::BeginLevel(steps);
    }

    int32_t Setting = 1;
};

class RepeatingStepSequence final : public BoardStepSequence
{
    TARVIK_CLASS(RepeatingStepSequence, BoardStepSequence)

public:
    static constexpr int32_t kDefaultNext = 3;
    static constexpr int32_t kEnd = 9;

    explicit RepeatingStepSequence(Tarvik::Array<BoardStep*>* steps) : BoardStepSequence(steps) {}

    int32_t get_StateId() override { return 1; }
    int32_t get_NextState() override { return Setting; }
    void set_NextState(int32_t state) override { Setting = state; }

    // Runs every step; once the sequence was released during a pass the level ends (9); another pass runs
    // while the steps ask for this state again.
    Tarvik::Task* ExecuteAsync() override;
    void BeginLevel(Tarvik::List<BoardStep*>* steps) override
    {
        Setting = kDefaultNext;
        BoardStepSequence::BeginLevel(steps);
    }

    int32_t Setting = kDefaultNext;

private:
    // After a pass: the level ends (9) once the sequence was released; true when the steps asked for another
    // pass.
    bool EndOfPass();
    // Goes through the pass that waited, then runs the passes after it.
    Tarvik::Async<> Repeat(PhaseRun run, Tarvik::Task* pass);
};
} // namespace Game
