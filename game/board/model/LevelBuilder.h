#pragma once
// Prepares a loaded level for play: seeds the engine's generator from the level-seed service, applies the
// failure assist, reshuffles the linked cells, gives every cell its grid position, fills the placeholder
// cells with random pieces that make no line of three (drawing again until the board offers a move) and
// creates the views of the cells and elements through the view registry.

#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class ElementBase;
class LevelData;
class LevelProgressStore;
class StaticUnitView;
class StreakCounter;
struct StandardChances;

class LevelBuilder final : public Tarvik::Object
{
    TARVIK_CLASS(LevelBuilder, Tarvik::Object)

public:
    static constexpr int32_t kMaxFillRounds = 100;
    static constexpr int32_t kMaxAssistSteps = 8;
    static constexpr const char* kNoMoveLine = "The board offers no move after 100 fills; it is kept as drawn.";
    static constexpr const char* kElementPrefix = "Board/Elements/";

    LevelBuilder();

    LevelData* Build(LevelData* level, int32_t levelNumber);
    // The player's current level from the level map; -1 while it is not known.
    int32_t CurrentLevel();
    // When the level is the player's current one and the failures are due: the assist, 10 per step of
    // failures, at most 80.
    void ApplyAssist(LevelData* level, int32_t levelNumber, int32_t currentLevel);
    // Elements change places only within a group of cells linked by the same number; overlays stay.
    static void Shuffle(LevelData* board, int32_t seed);
    // Fills the cells at the positions (x the row, y the column) until the board offers a move, at most 100 rounds.
    // The number of rounds.
    static int32_t FillCells(LevelData* board, Tarvik::List<ZorvaEngine::Vector2Int>* positions);
    // A new random piece for the cell that makes no line of three when one of at most n + 1 draws does;
    // the cell's overlays go to the piece kept. The number of draws; 0 without candidates.
    static int32_t FillCell(BoardCell* cell, LevelData* board);
    // FillCell with the number of the level's standard kinds (the candidates), counted by the caller, and the
    // standard entries read by the caller (null: each draw reads the level's chances).
    static int32_t FillCell(BoardCell* cell, LevelData* board, int32_t candidates,
                            const StandardChances* standard = nullptr);
    static bool MakesMatch(BoardCell* cell, LevelData* board);
    // A piece of colour 0: the level leaves its colour to the draw.
    static bool IsPlaceholder(ElementBase* element);
    // The views of the cells and elements, each at its cell, registered in the board's view maps.
    static void CreateViews(LevelData* board);
    // Every view drawn over several cells (a multi-cell unit, a spanning barrier) learns its own cell and the
    // cells of the parts joined to it.
    static void GiveUnitsTheirCells(LevelData* level);
    // A sprite unit's set-up from its element: the model it stands for; a counter (kind 10) gets its release
    // type's look and its hits left, a value unit (kind 8) the value it pays.
    static void SetUpSpriteUnit(StaticUnitView* view, ElementBase* element);
    // A pooled view for the element, under its prefab's key; not placed or registered.
    static Tarvik::Object* SpawnElementView(ElementBase* element);
    // The element's view from the pool, whichever head draws it, set up with the element's data, standing at
    // the grid point and registered under the element's Uid.
    static Tarvik::Object* CreateElementView(LevelData* board, ElementBase* element, ZorvaEngine::Vector2Int point);

    StreakCounter* Streak = nullptr;
    LevelProgressStore* LevelMap = nullptr;
};
} // namespace Game
