#pragma once
// The base of the unit phase's steps: one step per unit kind, each finding the units of its kind on the
// board (row by row, then by column), announcing the kind and letting them act once per pass. A step made
// through Make has its units collected before its own set-up runs, since a base constructor cannot reach
// the subclass's Collect.
//
// A unit's id (the key of the per-unit counters and of the cell layers it owns) is a boss's BigId; counters
// are made on first use and kept for the whole level.

#include "game/board/steps/BoardStep.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Game
{
class BoardCell;
class BoardElementBase;
class CellEffectKind102;
class ElementBase;
class ElementView;
class LevelData;
class UnitElement;

// Where the views of the overlays that units put on pieces come from.
constexpr const char* kOverlayPrefix = "Board/Overlays/";

using UnitPositions = Tarvik::Dictionary<UnitElement*, ZorvaEngine::Vector2Int>;

// The units of a pass as they were when it began, so that a pass that waits is not upset by a new Collect.
struct UnitEntries
{
    explicit UnitEntries(UnitPositions* units);
    int32_t Count() const { return Units->Count(); }

    Tarvik::List<UnitElement*>* Units = nullptr;
    Tarvik::List<ZorvaEngine::Vector2Int>* Positions = nullptr;
};

// The first cell of each unit id on a board, from one walk in map order (rows outer, columns inner, absent
// positions skipped): at a level's start every kind step would otherwise ask every cell for the unit id of
// its element, once to collect its units and once more to learn whether the board needs it. Plain data, kept
// from level to level.
class UnitCensus
{
public:
    static constexpr int32_t kNone = -1;
    // An id the census does not count (outside 0 to 255): the cells must be asked.
    static constexpr int32_t kUncounted = -2;

    void Take(LevelData* board);
    // The index, among the board's cells in map order, of the first whose element has the unit id; kNone when
    // none has, kUncounted for an id outside the counted range.
    int32_t FirstOf(int32_t unitId) const { return unitId >= 0 && unitId < kCounted ? m_First[unitId] : kUncounted; }

    // The census of the board while the controller readies a level's steps, taken again once the board changed
    // since (its stamp moved); null for any other board or outside that time, when the cells must be asked.
    static const UnitCensus* Current(LevelData* board);
    // While it stands, Current answers for the board.
    class Scope
    {
    public:
        explicit Scope(LevelData* board);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LevelData* m_Outer;
    };

private:
    static constexpr int32_t kCounted = 256;
    int32_t m_First[kCounted];
    LevelData* m_Board = nullptr;
    uint64_t m_Stamp = 0;
};

class ElementKindStep : public BoardStep
{
    TARVIK_CLASS(ElementKindStep, BoardStep)

public:
    ElementKindStep() = default;
    explicit ElementKindStep(LevelData* board);

    // Constructs the step, collects its units, then runs its set-up.
    template <class T> static BoardStep* Make(LevelData* board)
    {
        T* step = Tarvik::New<T>(board);
        // A class that keeps the base's acceptance accepts exactly the cells whose element is of its kind.
        step->m_AcceptsByKind = std::is_same_v<decltype(&T::AcceptsCell), bool (ElementKindStep::*)(BoardCell*)>;
        step->Collect();
        step->SetUp();
        return step;
    }

    virtual int32_t get_Kind() = 0;
    // Refills Units from the board.
    virtual void Collect();
    // What the units of the kind do in one pass.
    virtual Tarvik::Task* ActAsync(UnitPositions* units) = 0;
    // The subclass's set-up that needs the units (scans, subscriptions, guards).
    virtual void SetUp() {}
    // Re-binds the board, empties the units and resets the kind's own state, then collects and sets up as
    // Make does.
    void BeginLevel(LevelData* board) final;
    // The kind's own state as a new step has it, before Collect and SetUp run again; none by default.
    virtual void ResetKind() {}

    // A cell whose element is of the kind, a unit or not.
    bool AcceptsCell(BoardCell* cell) override;
    // The index of the first of the board's cells (map order) that AcceptsCell accepts, kNone when none does,
    // read from the census; UnitCensus::kUncounted when the cells must be asked (a class with an acceptance
    // of its own, a kind the census does not count).
    int32_t FirstAcceptedIn(const UnitCensus& census);
    // From the census, when there is one.
    int32_t FirstAcceptedAfter(LevelData* board, const UnitCensus* census, std::span<BoardCell* const> cells) override;
    Tarvik::Task* Execute() override;

    // The unit's id: a boss's BigId, otherwise its Uid.
    static int32_t UnitIdOf(ElementBase* unit);
    // The board's view of the element, or none.
    ElementView* ViewOf(ElementBase* element);
    // The unit hops at the cell.
    void ThrowAt(ElementBase* unit, BoardCell* cell);
    // A plain piece without overlays in the from-cell's zone, or none.
    BoardCell* PickPlainTarget(BoardCell* from);
    ElementBase* PlaceElement(int32_t kind, int32_t tier, BoardCell* cell);
    // The overlay joins the element's overlays; one of the same class already there takes its place, and
    // that one is returned.
    static BoardElementBase* AddOverlay(ElementBase* element, BoardElementBase* overlay);
    // Reports the state that follows the pass.
    void ChooseNext(int32_t state);
    // Every cell of the whole map, row by row, then by column.
    template <class F> void ForEachCell(F visit);
    // Notes every cell that carries a phase tag under that tag, in scan order.
    void MapPhaseTags(Tarvik::Dictionary<CellEffectKind102*, BoardCell*>* into);

    LevelData* Board = nullptr;
    UnitPositions* Units = nullptr;
    // AcceptsCell is the base's: set by Make, from the class made.
    bool m_AcceptsByKind = false;

private:
    Tarvik::Async<> Run();
};
} // namespace Game

#include "game/board/model/LevelData.h"

template <class F> void Game::ElementKindStep::ForEachCell(F visit)
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    for (int32_t row = 0; row < level->get_RowCount(); ++row)
        for (int32_t column = 0; column < level->get_ColumnCount(); ++column)
            if (BoardCell* cell = level->GetCellAt(row, column))
                visit(cell);
}
