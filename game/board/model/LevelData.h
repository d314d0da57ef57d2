#pragma once
// The grid side of a level: the cells (rows x columns), the stages the level is played in, the current
// stage and every position query on them. Board rules work in the coordinates of the current stage
// (stage-local: relative to its from corner); cells store absolute positions, x = column, y = row.

#include "game/board/model/BoardCell.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Kits
{
class JsonConverter;
}

namespace Game
{
class Barricade;
class BattleProgress;
class CbSettings;
class LevelChance;
class RamSettings;
class SpawnLimit;
class SpawnRule;
class StarThresholds;
class TurnLimit;

// A rectangle of the grid: from is the first column and row, to one past the last (exclusive).
class LevelStage final : public Tarvik::Object
{
    TARVIK_CLASS(LevelStage, Tarvik::Object)

public:
    LevelStage();
    LevelStage(ZorvaEngine::Vector2Int from, ZorvaEngine::Vector2Int to);

    void Set(ZorvaEngine::Vector2Int from, ZorvaEngine::Vector2Int to)
    {
        From = from;
        To = to;
    }

    ZorvaEngine::Vector2Int From{0, 0};
    ZorvaEngine::Vector2Int To{0, 0};
    Tarvik::List<ZorvaEngine::Vector3>* CameraPath = nullptr;
    Tarvik::List<Tarvik::Object*>* Missions = nullptr;
};

// The cells of a level, indexed [row, column]. An index outside either dimension raises
// IndexOutOfRangeException.
class BoardMap final : public Tarvik::Object
{
    TARVIK_CLASS(BoardMap, Tarvik::Object)

public:
    BoardMap() = default;
    BoardMap(int32_t rows, int32_t columns);

    // The length of the dimension: 0 rows, 1 columns.
    int32_t GetLength(int32_t dimension) const;
    BoardCell* Get(int32_t row, int32_t column) const;
    void Set(int32_t row, int32_t column, BoardCell* cell);

private:
    int32_t Index(int32_t row, int32_t column) const;

    int32_t m_Rows = 0;
    int32_t m_Columns = 0;
    Tarvik::Array<BoardCell*>* m_Cells = nullptr;
};

// One level as its document gives it, and the board's state over the level. Keys the document lacks keep
// the constructor's values.
class LevelData : public Tarvik::Object
{
    TARVIK_CLASS(LevelData, Tarvik::Object)

public:
    LevelData();

    // The converters a level document is read with, in the order they are asked.
    static Tarvik::Array<Zorva::Kits::JsonConverter*>* CreateConverters();

    // The document's "map": rows of cells, every row as long as the first. Setting it builds the map and
    // gives every cell its position (x the column, y the row).
    Tarvik::Array<Tarvik::Array<BoardCell*>*>* get_MapRows();
    void set_MapRows(Tarvik::Array<Tarvik::Array<BoardCell*>*>* rows);
    Tarvik::List<Barricade*>* get_Barricades() { return Barricades; }
    BattleProgress* get_Runtime() { return m_Runtime; }

    BoardMap* get_Map() { return m_Map; }
    void set_Map(BoardMap* map) { m_Map = map; }
    int32_t get_RowCount() { return Tarvik::Ref<BoardMap>(m_Map)->GetLength(0); }
    int32_t get_ColumnCount() { return Tarvik::Ref<BoardMap>(m_Map)->GetLength(1); }

    // Stage geometry of the current stage (ArgumentOutOfRangeException when it is not in Stages).
    int32_t get_StageHeight();
    int32_t get_StageWidth();
    // False, changing nothing, on the last stage.
    bool NextStage();
    void ResetStage() { CurrentStage = 0; }
    // ((from + to - 1) / 2, -10) as real numbers.
    static ZorvaEngine::Vector3 StageCenter(LevelStage* stage);
    ZorvaEngine::Vector3 get_StageCameraPosition();

    ZorvaEngine::Vector2Int ToStageLocal(ZorvaEngine::Vector2Int position);
    ZorvaEngine::Vector2Int ToStageLocal(BoardCell* cell);
    bool IsInsideStage(int32_t row, int32_t column);
    bool IsInsideStage(ZorvaEngine::Vector2Int local) { return IsInsideStage(local.m_Y, local.m_X); }
    // Stage-local; IndexOutOfRangeException outside the map.
    BoardCell* GetStageCell(int32_t row, int32_t column);
    // Stage-local; null outside the stage.
    BoardCell* GetCell(int32_t row, int32_t column);
    BoardCell* GetCell(ZorvaEngine::Vector2Int local) { return GetCell(local.m_Y, local.m_X); }
    // Absolute; IndexOutOfRangeException outside the map.
    BoardCell* GetCellAt(int32_t row, int32_t column);
    // Absolute; null outside the map.
    BoardCell* GetCellChecked(ZorvaEngine::Vector2Int position);
    BoardCell* GetStageCenterCell();
    bool IsCellInCurrentStage(BoardCell* cell);
    // Inside any stage up to the current one.
    bool IsRevealed(int32_t row, int32_t column);
    bool IsRevealed(ZorvaEngine::Vector2Int position) { return IsRevealed(position.m_Y, position.m_X); }
    bool IsRevealed(BoardCell* cell) { return IsRevealed(ToStageLocal(cell)); }
    // Moves the current stage to the nine-row window around the target's row; false when its centre row
    // would not change.
    bool RecenterStage(ZorvaEngine::Vector2Int target);
    // The cell's element can fall one step along the cell's gravity inside the stage.
    bool CanFall(BoardCell* cell);

    Tarvik::List<LevelStage*>* Stages = nullptr;
    Tarvik::List<LevelChance*>* Chances = nullptr;
    float PredictValue = -1.0f;
    Tarvik::List<Barricade*>* Barricades = nullptr;
    SpawnLimit* ScoutData = nullptr;
    CbSettings* CbData = nullptr;
    RamSettings* RamData = nullptr;
    SpawnRule* Fireworks = nullptr;
    Tarvik::List<Tarvik::Object*>* Missions = nullptr;
    StarThresholds* Stars = nullptr;
    TurnLimit* Turns = nullptr;
    Tarvik::String* Music = nullptr;
    Tarvik::String* Version = nullptr;
    int32_t CurrentStage = 0;

private:
    LevelStage* Current();

    BattleProgress* m_Runtime = nullptr;

    BoardMap* m_Map = nullptr;
};
} // namespace Game
