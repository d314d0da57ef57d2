#pragma once
// The cells of a level's grid: the plain cell (kind 1) and its two variants, the wall (kind 2, always
// blocked) and the gap (kind 3, a hole that moving elements step over). Every cell takes its `Id` from one
// counter shared by the three classes (first 0, never reset).

#include "game/board/model/HealthRules.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class CellEffectBase;
class ElementBase;

enum CellKind : int32_t
{
    kCellPlain = 1,
    kCellWall = 2,
    kCellGap = 3,
};

class BoardCell : public Tarvik::Object
{
    TARVIK_CLASS(BoardCell, Tarvik::Object)

public:
    BoardCell();

    virtual int32_t get_Kind() { return kCellPlain; }
    virtual Tarvik::String* get_PrefabFolder();
    virtual bool get_IsEmpty() { return Element == nullptr; }
    // A non-empty cell is blocked when its element is a blocking one.
    virtual bool get_IsBlocked();

    Tarvik::List<CellEffectBase*>* get_Effects() { return m_Effects; }
    int32_t get_Id() const { return m_Id; }
    // The turn hook of every effect in order, then the element's.
    void Tick();

    static int32_t PeekNextId() { return s_NextId; }
    // The two cells trade elements (either may be empty); effects stay.
    static void SwapElements(BoardCell* a, BoardCell* b);

    // Puts the element in the cell (null empties it). Every change goes through here, so that the board's
    // stamp moves with it and the record of changed cells names the cell.
    void SetElement(ElementBase* element)
    {
        Element = element;
        const uint64_t stamp = ++s_BoardStamp;
        m_ElementStamp = stamp;
        s_Changed[stamp & (kChangeRecord - 1)] = this;
    }
    // The map's shape, which the loaders fill as the board is made: a change later is a wide one.
    void SetGravity(ZorvaEngine::Vector2Int gravity)
    {
        Gravity = gravity;
        MarkBoardChanged();
    }
    void SetPosition(ZorvaEngine::Vector2Int position)
    {
        Position = position;
        MarkBoardChanged();
    }
    // The board's stamp when the element was last put here through SetElement (0 before the first): a step that
    // noted it can tell that the cell's element did not change since.
    uint64_t ElementStamp() const { return m_ElementStamp; }
    // What the whole-stage reads take from the board changed in place: an element's colour or kind, its
    // overlays, a cell's effects, the barricades. Those reads keep their snapshot while the stamp stands.
    static void MarkBoardChanged() { s_WideStamp = ++s_BoardStamp; }
    static uint64_t BoardStamp() { return s_BoardStamp; }
    // The board's stamp at the last change that names no cell (MarkBoardChanged, a cell made, SetGravity,
    // SetPosition, a map cell set). While it stands below a read's stamp, every change since that read was an
    // element put through SetElement, so the cells whose ElementStamp rose past it are all that changed.
    static uint64_t WideChangeStamp() { return s_WideStamp; }

    // The record of changed cells: the last kChangeRecord cells put in through SetElement, by stamp. A reader
    // that noted the board's stamp (its mark) asks whether the record names every change since; when it does,
    // the cells at stamps mark + 1 to BoardStamp() are all that changed: one entry for each put, oldest first,
    // a cell as often as it was put in, cells of any board. When it does not (a wide change came since, or more
    // puts than the record keeps), the reader reads everything. The record holds the cells it names alive until
    // they are overwritten; like the stamps, it serves the one thread that plays boards.
    static constexpr uint64_t kChangeRecord = 256;
    static_assert((kChangeRecord & (kChangeRecord - 1)) == 0, "the record is indexed by the stamp's low bits");
    static bool ChangesKnownSince(uint64_t mark)
    {
        return s_WideStamp <= mark && s_BoardStamp - mark <= kChangeRecord;
    }
    // The cell put in at the stamp, for mark < stamp <= BoardStamp() while ChangesKnownSince(mark).
    static BoardCell* ChangedAt(uint64_t stamp) { return s_Changed[stamp & (kChangeRecord - 1)]; }

    Tarvik::String* PrefabId = nullptr;
    // Written through SetGravity, SetElement and SetPosition once the board is made; the fields stay public
    // for the loaders and the reflection.
    ZorvaEngine::Vector2Int Gravity{0, 1};
    ElementBase* Element = nullptr;
    ZorvaEngine::Vector2Int Position{0, 0};
    // Gravity pass state, written by the gravity step and its rules only: the cell received a falling element;
    // where that element came from; the side the diagonal rule tries next.
    bool Reserved = false;
    bool HasFallOrigin = false;
    ZorvaEngine::Vector2Int FallOrigin{0, 0};
    bool AlternateSide = false;

private:
    Tarvik::List<CellEffectBase*>* m_Effects = nullptr;
    int32_t m_Id = 0;
    uint64_t m_ElementStamp = 0;

    static int32_t s_NextId;
    static uint64_t s_BoardStamp;
    static uint64_t s_WideStamp;
    static BoardCell* s_Changed[kChangeRecord];
};

class WallCell final : public BoardCell
{
    TARVIK_CLASS(WallCell, BoardCell)

public:
    WallCell() = default;
    int32_t get_Kind() override { return kCellWall; }
    bool get_IsBlocked() override { return true; }
};

class GapCell final : public BoardCell
{
    TARVIK_CLASS(GapCell, BoardCell)

public:
    GapCell() = default;
    int32_t get_Kind() override { return kCellGap; }
    Tarvik::String* get_PrefabFolder() override;

    // 1 <-> 2 and 4 <-> 8; any other value 0.
    static int32_t Opposite(int32_t flag);
    // left, right, up, down for 1, 2, 4, 8; else (0, 0).
    static ZorvaEngine::Vector2Int ToVector(int32_t flag);
    // 4 up, 8 down, 2 right, 1 left; else 0.
    static int32_t FromVector(ZorvaEngine::Vector2Int v);
};
} // namespace Game
