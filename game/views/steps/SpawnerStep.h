#pragma once
// Refills the board: every empty refill cell (where new elements enter: a spawner cell nothing can fall
// into, or the feeder of a first-row cell) gets a new element drawn from its spawner's chances, and a drop
// record that starts its view upstream, one cell further for every refill wave of the turn. No colour is
// drawn three times in a row from one spawner while another candidate exists. The special spawner brings
// kind-9 elements in through the same cells, within the level's limits.

#include "game/board/steps/BoardStep.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/List.h"

namespace Game
{
class BoardCell;
class ElementBase;
class LevelChance;
class LevelData;
class SpawnLimit;
class SpawnerEffect;

class SpawnerStep : public BoardStep
{
    TARVIK_CLASS(SpawnerStep, BoardStep)

public:
    static constexpr int32_t kStandardUnit = 1;
    static constexpr int32_t kSpecialUnit = 9;

    SpawnerStep() = default;
    explicit SpawnerStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    // Catches up with the board changes the step rested through while disabled.
    void Enable() override;
    Tarvik::Task* Enter() override;
    Tarvik::Task* Execute() override;

    void CollectRefillCells();
    // The spawner shared by refill cells without one of their own, on the level's chances.
    SpawnerEffect* DefaultSpawner();
    // The colour drawn twice in a row last (the history then starts again), else 0.
    static int32_t RepeatGuard(SpawnerEffect* spawner);
    // A weighted draw among the spawner's entries of the kind, the excluded colour left out while more than
    // one entry has a chance (and drawn again without the exclusion when it leaves no candidate); null
    // without a candidate. The colour drawn joins the history.
    LevelChance* PickEntry(SpawnerEffect* spawner, int32_t excludedId, int32_t kind);
    // The elements of the kind on the whole grid (positions without a cell skipped).
    static int32_t CountKind(LevelData* board, int32_t kind);
    // A new element of the kind (a standard or a kind-9 piece) in the colour.
    static ElementBase* CreateElement(int32_t kind, int32_t colour);

    LevelData* Board = nullptr;
    Tarvik::List<BoardCell*>* RefillCells = nullptr;
    SpawnerEffect* m_DefaultSpawner = nullptr;
    int32_t SpawnIndex = 0;
    Tarvik::List<LevelChance*>* Candidates = nullptr;
    Tarvik::Action<>* m_OnBoardChange = nullptr;

protected:
    // The cell's own spawner, or the default one.
    SpawnerEffect* SpawnerOf(BoardCell* cell);
    // A refill cell that is a gap feeds the cell after its chain: it must be open for the new element.
    bool GapChainOpen(BoardCell* cell);
    // Puts a new element of the entry into the cell and records its drop; names state 1.
    void Spawn(BoardCell* cell, SpawnerEffect* spawner, LevelChance* entry);
    // Puts the element into the cell with a drop record that starts its view upstream; names state 1.
    void Drop(BoardCell* cell, ElementBase* element, SpawnerEffect* spawner);
    // The spawner has an entry of the element kind.
    static bool HasEntryOfKind(SpawnerEffect* spawner, int32_t kind);
    void Request(int32_t state);
    // The refill cells as of now when a walk was left undone while the step was disabled.
    void CatchUpRefillCells();

    // A disabled step has no run that reads its refill cells (the refill's own run catches up first): the
    // walks the board's changes ask for wait until it is enabled.
    bool m_RefillWalkOwed = false;

private:
    void OnBoardChange();

    // The candidates of a weighted choice from one chances list, kind and guard, with their weights and sum,
    // while the list stands as it was read; `excluded` is the colour actually left out. The lists are kept for
    // the tables read after them.
    struct DrawTable
    {
        const Tarvik::List<LevelChance*>* chances = nullptr;
        int32_t version = 0;
        int32_t kind = 0;
        int32_t excludedId = 0;
        int32_t excluded = 0;
        float sum = 0.0f;
        Tarvik::List<LevelChance*>* entries = nullptr;
        Tarvik::List<float>* weights = nullptr;
    };
    static constexpr int32_t kDrawTables = 16;

    DrawTable& TableFor(Tarvik::List<LevelChance*>* chances, int32_t excludedId, int32_t kind);
    void ForgetDrawTables();
    // The weighted draw among the table's candidates (at least one).
    static LevelChance* DrawFrom(const DrawTable& table);

    DrawTable m_DrawTables[kDrawTables];
    int32_t m_DrawTableCount = 0;
};

class SpecialSpawnerStep final : public SpawnerStep
{
    TARVIK_CLASS(SpecialSpawnerStep, SpawnerStep)

public:
    SpecialSpawnerStep() = default;
    explicit SpecialSpawnerStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    // Catches up with the refresh it skipped while disabled.
    void Enable() override;
    Tarvik::Task* Execute() override;
    bool AcceptsCell(BoardCell* cell) override;
    // Its answer is the same for every cell.
    int32_t FirstAcceptedAfter(LevelData*, const UnitCensus*, std::span<BoardCell* const>) override { return -1; }

    int32_t CountKind9();
    void Refresh();
    SpawnLimit* Limits();

    bool CanSpawn = false;
    Tarvik::Action<>* m_Refresh = nullptr;

private:
    // The board's specials counted against the limit, the first refresh (or a note that it is owed), then the
    // subscription.
    void Start(bool refreshNow);
    // Refresh while enabled; a disabled step, which spawns nothing, only notes that it owes one.
    void OnRefreshSignal();

    bool m_RefreshStale = false;

    // The last count of kind-9 elements, of this map as it stood at the board's stamp (the map compared only).
    int32_t m_Kind9Count = 0;
    uint64_t m_Kind9Stamp = 0;
    const void* m_Kind9Map = nullptr;
};
} // namespace Game
