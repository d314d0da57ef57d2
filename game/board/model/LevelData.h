#pragma once
// The grid side of a level: the cells (rows x columns), the stages the level is played in, the current
// stage and every position query on them. Board rules work in the coordinates of the current stage
// (stage-local: relative to its from corner); cells store absolute positions, x = column, y = row.

#include "game/board/model/BoardCell.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>

namespace Zorva::Kits
{
class JsonConverter;
}

namespace Game
{
class Barricade;
class BattleProgress;
class CbSettings;
class ElementNotice;
class LevelChance;
class MissionDefinition;
class RamSettings;
class SpawnLimit;
class SpawnRule;
class StarThresholds;
class TurnLimit;
class TypedHandler;

// Told when a mission moved the stage window, so that the views follow it.
class StageTracker final : public Tarvik::Object
{
    TARVIK_CLASS(StageTracker, Tarvik::Object)

public:
    bool Moved = false;
};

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
    Tarvik::List<MissionDefinition*>* Missions = nullptr;
};

// The cells of a level, indexed [row, column]. An index outside either dimension raises
// IndexOutOfRangeException.
class BoardMap final : public Tarvik::Object
{
    TARVIK_CLASS(BoardMap, Tarvik::Object)

public:
    BoardMap() = default;
    BoardMap(int32_t rows, int32_t columns);

    // The length of the dimension: 0 rows, 1 columns. Inline: every board scan bounds its loops by it.
    int32_t GetLength(int32_t dimension) const
    {
        if (dimension == 0)
            return m_Rows;
        if (dimension == 1)
            return m_Columns;
        ThrowOutOfRange();
    }
    // Inline: every board query reads cells through here.
    BoardCell* Get(int32_t row, int32_t column) const { return m_Cells->Items()[Index(row, column)]; }
    // The cell at the position; null outside the map (no exception): the gravity scans ask about the
    // neighbours of edge cells.
    BoardCell* Find(ZorvaEngine::Vector2Int position) const
    {
        if (static_cast<uint32_t>(position.m_Y) >= static_cast<uint32_t>(m_Rows) ||
            static_cast<uint32_t>(position.m_X) >= static_cast<uint32_t>(m_Columns))
            return nullptr;
        return m_Cells->Items()[position.m_Y * m_Columns + position.m_X];
    }
    void Set(int32_t row, int32_t column, BoardCell* cell);
    // The cells in index order (row * columns + column), rows * columns of them: for a check of the whole
    // map in one sweep.
    BoardCell* const* Cells() const { return m_Cells == nullptr ? nullptr : m_Cells->Items(); }

private:
    // The cells array holds rows * columns cells: an index inside both dimensions is inside it.
    int32_t Index(int32_t row, int32_t column) const
    {
        if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(m_Rows) ||
            static_cast<uint32_t>(column) >= static_cast<uint32_t>(m_Columns)) [[unlikely]]
            ThrowOutOfRange();
        return row * m_Columns + column;
    }
    [[noreturn]] static void ThrowOutOfRange();

    int32_t m_Rows = 0;
    int32_t m_Columns = 0;
    Tarvik::Array<BoardCell*>* m_Cells = nullptr;
};

// A level's views under int keys (element Uids, cell Ids, barricade ids), in the order a hashed map of them
// would visit them: in the order they were added, an entry removed leaving its place to the next addition (the
// last freed first). Found through a flat index over the keys from the first one set, as a level's ids come
// one after another; a key out of its reach is looked up in a hashed map of places. Plain lists made with room
// for a board's cells: a map filled cell by cell grew its storage many times over, every level.
class ViewTable
{
public:
    // Adds the key, or replaces its view where it stands.
    void Set(int32_t key, Tarvik::Object* view);
    // False for a key without an entry.
    bool Remove(int32_t key);
    // False for a key without an entry (one may hold a null view).
    bool TryGet(int32_t key, Tarvik::Object*& view) const
    {
        const int32_t place = PlaceOf(key);
        if (place < 0)
            return false;
        view = m_Views->Items()->Items()[place];
        return true;
    }
    // The key's view, null without one. Inline, one read in the flat index: the settle passes ask it for every
    // cell.
    Tarvik::Object* Find(int32_t key) const
    {
        const uint32_t at = static_cast<uint32_t>(key) - static_cast<uint32_t>(m_Base);
        if (at < static_cast<uint32_t>(m_Reach))
            return m_FlatViews->Items()[at];
        // A key the flat index could hold is never a far one: past its reach, it has no entry.
        if (at < kFlatReach)
            return nullptr;
        const int32_t place = FarPlaceOf(key);
        return place < 0 ? nullptr : m_Views->Items()->Items()[place];
    }
    // The views in the table's order, each once, as the hashed map's walk goes: an entry the visit removes
    // ahead is not visited, one it adds is only when it takes a free place ahead.
    template <class F> void ForEach(F visit) const
    {
        const int32_t count = m_Views == nullptr ? 0 : m_Views->Count();
        for (int32_t i = 0; i < count && i < m_Views->Count(); ++i)
        {
            // A visit reads the head of a view that may have gone cold: the views a few places ahead are
            // fetched meanwhile.
            if (i + kAhead < m_Views->Count())
                if (const char* ahead = reinterpret_cast<const char*>(m_Views->Items()->Items()[i + kAhead]))
                    for (int32_t at = 0; at < kAheadBytes; at += 64)
                        __builtin_prefetch(ahead + at);
            if (m_Next->Items()->Items()[i] == kInUse)
                visit(m_Views->Items()->Items()[i]);
        }
    }
    // Forgets every entry; the flat index starts again from the next key set.
    void Clear();
    // The entries (keys with a view, null or not).
    int32_t Count() const { return m_Count; }
    // Room for as many entries before the first is set.
    void Reserve(int32_t entries) { m_Room = entries; }

private:
    // How far past the first key the flat index reaches: the ids of the elements one level makes.
    static constexpr uint32_t kFlatReach = 1u << 16;
    static constexpr int32_t kInUse = -2;
    static constexpr int32_t kAhead = 4;
    static constexpr int32_t kAheadBytes = 256;
    int32_t PlaceOf(int32_t key) const
    {
        const uint32_t at = static_cast<uint32_t>(key) - static_cast<uint32_t>(m_Base);
        if (at < static_cast<uint32_t>(m_Reach))
            return m_Index->Items()[at] - 1;
        if (at < kFlatReach)
            return -1;
        return FarPlaceOf(key);
    }
    int32_t FarPlaceOf(int32_t key) const;
    // The flat index's position of the key (the index grown to reach it), or -1 when it is out of its reach.
    int32_t IndexAt(int32_t key);

    // Per entry: its view and, for a free entry, the next free one (kInUse while in use).
    Tarvik::List<Tarvik::Object*>* m_Views = nullptr;
    Tarvik::List<int32_t>* m_Next = nullptr;
    int32_t m_FreeList = -1;
    int32_t m_Count = 0;
    // Of each key from the base on: its place + 1 (0: none) and its view.
    // Both as long, zero past the reach (the keys from the base on that the index holds so far), so that it
    // grows by moving the reach.
    Tarvik::Array<int32_t>* m_Index = nullptr;
    Tarvik::Array<Tarvik::Object*>* m_FlatViews = nullptr;
    int32_t m_Reach = 0;
    int32_t m_Base = 0;
    Tarvik::Dictionary<int32_t, int32_t>* m_Far = nullptr;
    int32_t m_Room = 0;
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

    // Why the level as read cannot be played, naming the document's key, or empty when it can: it has a map
    // and a stage, every stage is a rectangle of at least one cell inside the map, the chance table's standard
    // pieces come in two colours or more (with one every refill matches and the board never settles), the
    // turns are not negative, and every kind-6 piece has its unit on the map.
    std::string FindUnplayable();

    // The document's "map": rows of cells, every row as long as the first. Setting it builds the map and
    // gives every cell its position (x the column, y the row).
    Tarvik::Array<Tarvik::Array<BoardCell*>*>* get_MapRows();
    void set_MapRows(Tarvik::Array<Tarvik::Array<BoardCell*>*>* rows);
    Tarvik::List<Barricade*>* get_Barricades() { return Barricades; }
    BattleProgress* get_Runtime() { return m_Runtime; }

    BoardMap* get_Map() { return m_Map; }
    void set_Map(BoardMap* map) { m_Map = map; }
    // Inline with a null test only, as for the stage below: the scans bound their loops by these.
    int32_t get_RowCount() { return MapRecord()->GetLength(0); }
    int32_t get_ColumnCount() { return MapRecord()->GetLength(1); }

    // Stage geometry of the current stage (ArgumentOutOfRangeException when it is not in Stages).
    int32_t get_StageHeight()
    {
        LevelStage* stage = Current();
        return stage->To.m_Y - stage->From.m_Y;
    }
    int32_t get_StageWidth()
    {
        LevelStage* stage = Current();
        return stage->To.m_X - stage->From.m_X;
    }
    // False, changing nothing, on the last stage.
    bool NextStage();
    void ResetStage() { CurrentStage = 0; }
    // ((from + to - 1) / 2, -10) as real numbers.
    static ZorvaEngine::Vector3 StageCenter(LevelStage* stage);
    ZorvaEngine::Vector3 get_StageCameraPosition();
    // The camera's way over the stages: with a kind-6 mission anywhere (once BuildMissions has run), the last
    // stage's then the first stage's camera position; otherwise every stage's, last first.
    Tarvik::List<ZorvaEngine::Vector3>* BuildCameraPath();

    ZorvaEngine::Vector2Int ToStageLocal(ZorvaEngine::Vector2Int position) { return position - Current()->From; }
    ZorvaEngine::Vector2Int ToStageLocal(BoardCell* cell)
    {
        // Cells are plain records too.
        if (cell == nullptr) [[unlikely]]
            Tarvik::detail::ThrowNullReference();
        return ToStageLocal(cell->Position);
    }
    bool IsInsideStage(int32_t row, int32_t column)
    {
        return row >= 0 && column >= 0 && column < get_StageWidth() && row < get_StageHeight();
    }
    bool IsInsideStage(ZorvaEngine::Vector2Int local) { return IsInsideStage(local.m_Y, local.m_X); }
    // Stage-local; IndexOutOfRangeException outside the map.
    BoardCell* GetStageCell(int32_t row, int32_t column)
    {
        LevelStage* stage = Current();
        return MapRecord()->Get(row + stage->From.m_Y, column + stage->From.m_X);
    }
    // Stage-local; null outside the stage.
    BoardCell* GetCell(int32_t row, int32_t column)
    {
        // The stage looked up once: the whole-stage scans ask this of every cell. The map is a plain record too.
        LevelStage* stage = Current();
        if (row < 0 || column < 0 || column >= stage->To.m_X - stage->From.m_X ||
            row >= stage->To.m_Y - stage->From.m_Y)
            return nullptr;
        return MapRecord()->Get(row + stage->From.m_Y, column + stage->From.m_X);
    }
    BoardCell* GetCell(ZorvaEngine::Vector2Int local) { return GetCell(local.m_Y, local.m_X); }
    // Absolute; IndexOutOfRangeException outside the map. Inline, as the board scans call it per cell.
    BoardCell* GetCellAt(int32_t row, int32_t column) { return MapRecord()->Get(row, column); }
    // Absolute; null outside the map.
    BoardCell* GetCellChecked(ZorvaEngine::Vector2Int position)
    {
        if (position.m_Y < 0 || position.m_Y >= get_RowCount() || position.m_X < 0 || position.m_X >= get_ColumnCount())
            return nullptr;
        return m_Map->Get(position.m_Y, position.m_X);
    }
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
    StageTracker* get_StageTracker() { return m_StageTracker; }

    // Missions. BuildMissions makes a handler for every description of every stage (starting stage 0's
    // only, whatever the current stage) and starts one for every level-wide description. A kind no factory
    // knows stops it with the factory's error.
    void BuildMissions();
    // New started handlers of the level-wide descriptions; ActiveMissions is not touched.
    Tarvik::List<TypedHandler*>* CreateLevelMissions();
    Tarvik::List<TypedHandler*>* get_ActiveMissions() { return m_ActiveMissions; }
    Tarvik::List<TypedHandler*>* get_MissionHandlers() { return m_ActiveMissions; }
    Tarvik::Dictionary<int32_t, Tarvik::List<TypedHandler*>*>* get_StageMissions() { return m_StageMissions; }
    // KeyNotFoundException (or NullReferenceException before BuildMissions) without handlers for the stage.
    void StartStageMissions();
    bool AreStageMissionsComplete();
    // Every handler is asked, with no early stop.
    bool AreLevelMissionsComplete();
    // The subject's verdict when it has one (no handler is asked); otherwise every level-wide handler, then
    // every handler of the current stage, is asked once whether the subject is its target.
    bool HandleEvent(ElementNotice* notice);

    // View registries: keyed by element Uid, cell Id and barricade id; a set replaces the earlier entry.
    void SetElementView(int32_t key, Tarvik::Object* view);
    void SetCellView(int32_t key, Tarvik::Object* view)
    {
        HoldViews();
        m_CellViews.Set(key, view);
    }
    void SetBarricadeView(int32_t key, Tarvik::Object* view)
    {
        HoldViews();
        m_BarricadeViews.Set(key, view);
    }
    // Forgets the element's view, so that a view handed back to the pool is not handed back again.
    void RemoveElementView(int32_t key);
    // None for a missing key or a view of another class.
    template <class T> T* GetElementView(int32_t key) { return Tarvik::As<T>(FindElementView(key)); }
    // The view set under the key; none for a missing key. Inline: the settle passes ask it for every cell.
    Tarvik::Object* FindElementView(int32_t key) const { return m_ElementViews.Find(key); }
    // The element views the level holds.
    int32_t get_ElementViewCount() const { return m_ElementViews.Count(); }
    // KeyNotFoundException for a missing key; none for a view of another class.
    template <class T> T* GetCellView(int32_t key) { return Tarvik::As<T>(ViewOrThrow(m_CellViews, key)); }
    // The cell's view, or null when the cell has none (or one of another class).
    template <class T> T* FindCellView(int32_t key) { return Tarvik::As<T>(m_CellViews.Find(key)); }
    // KeyNotFoundException for a missing key.
    Tarvik::Object* GetBarricadeView(int32_t key) { return ViewOrThrow(m_BarricadeViews, key); }
    // The level's start: every cell effect and element of the map and every barricade gets its
    // initialisation hook, so what a document holds takes its health (units and covers from the stats table,
    // whose loading error passes on; breakable barricades from their tier).
    void InitObjects();
    // Joins the parts of large objects to their whole, which a level file names only by id: every part
    // element to the unit of its big id, every large-effect part to the large effect of its zone. A part
    // whose whole the file lacks stays unjoined.
    void LinkLargeParts();
    // Hands every pooled view of the three registries back to the view pool and forgets them all; again,
    // nothing. A view already back in the pool, destroyed, or handed out since to a later level stays where it
    // is.
    void ReleaseViews();
    // Disposes every mission handler, level-wide and per stage.
    void ReleaseMissions();

    Tarvik::List<LevelStage*>* Stages = nullptr;
    Tarvik::List<LevelChance*>* Chances = nullptr;
    float PredictValue = -1.0f;
    Tarvik::List<Barricade*>* Barricades = nullptr;
    SpawnLimit* ScoutData = nullptr;
    CbSettings* CbData = nullptr;
    RamSettings* RamData = nullptr;
    SpawnRule* Fireworks = nullptr;
    Tarvik::List<MissionDefinition*>* Missions = nullptr;
    StarThresholds* Stars = nullptr;
    TurnLimit* Turns = nullptr;
    Tarvik::String* Music = nullptr;
    Tarvik::String* Version = nullptr;
    int32_t CurrentStage = 0;

private:
    // The stage list and its stages are plain records, which the engine never destroys: a null test is all
    // their checks need. Null raises NullReferenceException; the whole-stage scans ask this of every cell.
    LevelStage* Current()
    {
        Tarvik::List<LevelStage*>* stages = Stages;
        if (stages == nullptr) [[unlikely]]
            Tarvik::detail::ThrowNullReference();
        LevelStage* stage = (*stages)[CurrentStage];
        if (stage == nullptr) [[unlikely]]
            Tarvik::detail::ThrowNullReference();
        return stage;
    }
    BoardMap* MapRecord() const
    {
        if (m_Map == nullptr) [[unlikely]]
            Tarvik::detail::ThrowNullReference();
        return m_Map;
    }

    BattleProgress* m_Runtime = nullptr;

    BoardMap* m_Map = nullptr;
    StageTracker* m_StageTracker = nullptr;
    Tarvik::List<TypedHandler*>* m_ActiveMissions = nullptr;
    Tarvik::Dictionary<int32_t, Tarvik::List<TypedHandler*>*>* m_StageMissions = nullptr;
    ViewTable m_ElementViews;
    ViewTable m_CellViews;
    ViewTable m_BarricadeViews;
    static Tarvik::Object* ViewOrThrow(const ViewTable& views, int32_t key);
    // The view pool's generation when the registries took their first view (0: they hold none): the level
    // whose views they hold.
    uint32_t m_ViewGeneration = 0;
    void HoldViews();
};
} // namespace Game
