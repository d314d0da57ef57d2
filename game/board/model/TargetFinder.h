#pragma once
// What an attacking unit can hit from its cell, nearest first: elements, the damageable overlays on
// elements, damageable cell effects and breakable barricades of the current stage. Colours 1, 2 and 6 go
// by distance and kind and cannot strike through a barricade at their side; colours 3, 4 and 5 take the
// level's mission targets first. Positions are stage-local.

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class ElementNotice;
class IDamageable;

class AttackTarget final : public Tarvik::Object
{
    TARVIK_CLASS(AttackTarget, Tarvik::Object)

public:
    enum Kinds : int32_t
    {
        kElement = 0,
        kOverlay = 1,
        kEffect = 2,
        kBarricade = 3,
    };

    AttackTarget() = default;
    AttackTarget(Tarvik::Object* subject, BoardCell* cell, float distance, int32_t kind)
        : Subject(subject), Cell(cell), Distance(distance), Kind(kind)
    {
    }

    // The subject seen as damageable (every target's subject is).
    IDamageable* get_Damageable();

    Tarvik::Object* Subject = nullptr;
    BoardCell* Cell = nullptr;
    float Distance = 0.0f;
    int32_t Kind = 0;
};

// A target as a search found it: what its record holds, without the record.
struct FoundTarget
{
    Tarvik::Object* Subject = nullptr;
    BoardCell* Cell = nullptr;
    float Distance = 0.0f;
    int32_t Kind = 0;
};

// The cells of the stage that may offer anything to strike (and the missing ones), in walk order, as the last
// whole walk found them: the searches of one attack pass walk these instead of every cell while the board's
// stamp stands where the index left it. A pass's own removals only take targets away, so it carries the index
// past each of them (Follow, FollowListing); any other change of the board (an element put in a cell, an
// overlay, an effect, a barricade) moves the stamp past the index, and the next search walks the whole stage
// again. The closing bonus keeps its list of empty cells the same way. Kept by its step from search to search:
// plain slots, no allocation once the list has its room.
class StageTargets
{
public:
    // The removal made when the stamp stood at `before` was the holder's own.
    void Follow(uint64_t before)
    {
        if (m_Valid && m_Stamp == before)
            m_Stamp = BoardCell::BoardStamp();
    }
    // The holder's own change of the cell (stage-local) since the stamp stood at `before`, after which the cell is
    // to be listed, or is no longer.
    void FollowListing(uint64_t before, ZorvaEngine::Vector2Int cell);
    void FollowUnlisting(uint64_t before, ZorvaEngine::Vector2Int cell);
    void Forget() { m_Valid = false; }

    // The search's side of an index, which may be none.
    class Access
    {
    public:
        explicit Access(StageTargets* index) : m_Index(index) {}
        // The index lists the cells of this stage as they stand.
        bool Holds(const void* map, ZorvaEngine::Vector2Int from, int32_t rows, int32_t columns) const
        {
            const StageTargets* i = m_Index;
            return i != nullptr && i->m_Valid && i->m_Stamp == BoardCell::BoardStamp() && i->m_Map == map &&
                   i->m_From == from && i->m_Rows == rows && i->m_Columns == columns;
        }
        Tarvik::List<int32_t>* Slots() const { return m_Index->m_Slots; }
        // The list to fill during a whole walk; none without an index.
        Tarvik::List<int32_t>* Restart()
        {
            if (m_Index == nullptr)
                return nullptr;
            m_Index->m_Valid = false;
            if (m_Index->m_Slots == nullptr)
                m_Index->m_Slots = Tarvik::New<Tarvik::List<int32_t>>();
            m_Index->m_Slots->Clear();
            m_Index->m_Stamp = BoardCell::BoardStamp();
            return m_Index->m_Slots;
        }
        // The list a search holds its subjects in while the level hears of them: the index's own while no other
        // search holds it, else a new one. Handed back emptied.
        Tarvik::List<Tarvik::Object*>* TakeHeld()
        {
            if (m_Index == nullptr || m_Index->m_HeldOut)
                return Tarvik::New<Tarvik::List<Tarvik::Object*>>();
            if (m_Index->m_Held == nullptr)
                m_Index->m_Held = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
            m_Index->m_HeldOut = true;
            return m_Index->m_Held;
        }
        void GiveHeld(Tarvik::List<Tarvik::Object*>* held)
        {
            held->Clear();
            if (m_Index != nullptr && held == m_Index->m_Held)
                m_Index->m_HeldOut = false;
        }
        // The notice the level hears of each candidate through, filled anew for each (the level's handlers read
        // it and keep nothing of it): the index's own with its held list, else a new one for the search.
        ElementNotice* TakeNotice(const Tarvik::List<Tarvik::Object*>* held);
        // The walk since Restart is over; it holds when the board stood still meanwhile.
        void Complete(const void* map, ZorvaEngine::Vector2Int from, int32_t rows, int32_t columns)
        {
            StageTargets* i = m_Index;
            i->m_Valid = i->m_Stamp == BoardCell::BoardStamp();
            i->m_Map = map;
            i->m_From = from;
            i->m_Rows = rows;
            i->m_Columns = columns;
        }

    private:
        StageTargets* m_Index;
    };

private:
    // The cell's slot when the index still follows the board from `before`; -1 otherwise (a cell off the stage
    // drops the index).
    int32_t FollowedSlot(uint64_t before, ZorvaEngine::Vector2Int cell);

    bool m_Valid = false;
    uint64_t m_Stamp = 0;
    // Compared only: the index is of this map's stage at this origin and size.
    const void* m_Map = nullptr;
    ZorvaEngine::Vector2Int m_From{0, 0};
    int32_t m_Rows = 0;
    int32_t m_Columns = 0;
    // row * columns + column of each listed cell, ascending; in collector memory, as is the index itself (a
    // field of its step).
    Tarvik::List<int32_t>* m_Slots = nullptr;
    // Lent to one search at a time (Access::TakeHeld).
    Tarvik::List<Tarvik::Object*>* m_Held = nullptr;
    // Lent with the held list.
    ElementNotice* m_Notice = nullptr;
    bool m_HeldOut = false;
};

// The targets of one search in FindTargets' order, on this thread's list while the search lives, as the search
// found them: no record is made until one is asked for. The subjects stand on the board while the search lives,
// except those the level's handlers take off while the second colours' search asks it about them: those
// searches hold their subjects where the collector sees them until they end.
class TargetSearch
{
public:
    // `firstOnly`: only the first target is asked for (index 0); the others stay in no particular order.
    TargetSearch(LevelData* board, ZorvaEngine::Vector2Int attacker, int32_t colour, bool ignoreZones,
                 StageTargets* index, bool firstOnly = false);
    ~TargetSearch();
    TargetSearch(const TargetSearch&) = delete;
    TargetSearch& operator=(const TargetSearch&) = delete;

    int32_t Count() const;
    FoundTarget operator[](int32_t i) const;
    // A new record of the target.
    AttackTarget* Record(int32_t i) const;
    // A new list of new records, in order.
    Tarvik::List<AttackTarget*>* Records() const;

private:
    // The thread's candidate list of the search's depth: plain memory, which the collector does not scan.
    void* m_Found;
    // The second colours' subjects and cells; on the stack with the search, where the collector finds it.
    Tarvik::List<Tarvik::Object*>* m_Held = nullptr;
    StageTargets* m_Index = nullptr;
};

class TargetFinder final : public Tarvik::Object
{
    TARVIK_CLASS(TargetFinder, Tarvik::Object)

public:
    // Zones apply unless ignored or the battle runs in fast mode. With an index, the walk takes the cells it
    // lists while it holds, and otherwise walks every cell and lists them anew.
    static Tarvik::List<AttackTarget*>* FindTargets(LevelData* board, ZorvaEngine::Vector2Int attacker, int32_t colour,
                                                    bool ignoreZones);
    static Tarvik::List<AttackTarget*>* FindTargets(LevelData* board, ZorvaEngine::Vector2Int attacker, int32_t colour,
                                                    bool ignoreZones, StageTargets* index);
    // The first of FindTargets, or none; the first colours' searches make a record for it alone.
    static AttackTarget* FindFirstTarget(LevelData* board, ZorvaEngine::Vector2Int attacker, int32_t colour,
                                         bool ignoreZones, StageTargets* index);
    // The first of FindTargets without its record; false when there is none.
    static bool FindFirst(LevelData* board, ZorvaEngine::Vector2Int attacker, int32_t colour, bool ignoreZones,
                          StageTargets* index, FoundTarget& first);
    // A target's subject as damageable (every target's subject is).
    static IDamageable* DamageableOf(Tarvik::Object* subject);
    // The target a cell offers at the distance, or none.
    static AttackTarget* MakeTarget(BoardCell* cell, bool secondGroup, float distance);
    // The registered view that shows the target, or none.
    static Tarvik::Object* Resolve(AttackTarget* target, LevelData* board);
    // Both cells without a zone, or both in zones of the same id.
    static bool SameZone(BoardCell* a, BoardCell* b);
    // Nearer first; distances equal within the engine's approximate comparison go by kind.
    static bool DistanceOrder(AttackTarget* a, AttackTarget* b);
    // Smaller first: overlay types 1, 9, 4, 2, then every other type.
    static int32_t OverlayPriority(int32_t typeId);
};
} // namespace Game
