#pragma once
// Carries every element that stands on a cell with a transfer link to the cell its link names: along a
// belt to a neighbour (a 0.3 s slide) or through a portal to a distant cell (a copy shrinks at the source
// while the view grows at the target). The links and the shapes of their belt segments are fixed for the
// level and made at construction. The board's transfer phase drives it: 1 means transfers are due; a run
// does them, marks the phase 2 (done) and sends the board back to falls. A level without links is always
// done.
//
// Links that would break the run are left out at construction, with a log line: a link whose target has no
// cell, and a second link to a target already linked.

#include "game/board/steps/BoardStep.h"
#include "game/views/LinkSegmentView.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class LevelData;
class LinkSegmentView;
class UnitView;

class TransferStep final : public BoardStep
{
    TARVIK_CLASS(TransferStep, BoardStep)

public:
    static constexpr int32_t kMoveMs = 300;
    static constexpr const char* kRunStyle = "Belt"; // the segments whose riders travel

    TransferStep() = default;
    explicit TransferStep(LevelData* context);
    void BeginLevel(LevelData* board) override;

    // Without links the phase is done before the turn's outcome is read, so a quiet turn goes on at once.
    Tarvik::Task* Enter() override;
    Tarvik::Task* Execute() override;

    // The links in grid order, with the portal chains reordered so that a chain is shaped from its end.
    static void BuildLinks(LevelData* context, Tarvik::List<BoardCell*>* sources, Tarvik::List<BoardCell*>* targets);
    void ShapeSegments();

    // The map of links, source to target, in grid order: parallel lists.
    Tarvik::List<BoardCell*>* Sources = Tarvik::New<Tarvik::List<BoardCell*>>();
    Tarvik::List<BoardCell*>* Targets = Tarvik::New<Tarvik::List<BoardCell*>>();
    // The oriented segments' directions by cell, as board offsets.
    Tarvik::List<BoardCell*>* DirectionCells = Tarvik::New<Tarvik::List<BoardCell*>>();
    Tarvik::List<ZorvaEngine::Vector2Int>* Directions = Tarvik::New<Tarvik::List<ZorvaEngine::Vector2Int>>();
    LevelData* Context = nullptr;
    // The segments of cells whose views have none (a headless board), by cell id.
    Tarvik::Dictionary<int32_t, LinkSegmentView*>* OwnSegments =
        Tarvik::New<Tarvik::Dictionary<int32_t, LinkSegmentView*>>();

    // The board offset recorded for the cell; (0, 0) when none was.
    ZorvaEngine::Vector2Int LinkDirection(BoardCell* cell);

private:
    Tarvik::Async<> Run();
    LinkSegmentView* Segment(BoardCell* cell, Tarvik::String* style);
    void SetLinkDirection(BoardCell* cell, ZorvaEngine::Vector2Int offset);
    void Carry(BoardCell* source, BoardCell* target, Tarvik::Object* carried, UnitView* rider);
};
} // namespace Game
