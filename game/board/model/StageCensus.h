#pragma once
// What stands on the level's current stage, by kind: the unit ids and classes of its elements and the type ids
// and classes of their overlays. The unit phase's feature steps ask it before they walk the stage for elements
// of their own kind, which most boards hold none of: those steps' walks become one. Read in one walk and kept
// while the board's stamp stands (BoardCell::BoardStamp), as the stage grid is; checked against a fresh read
// where assertions are on. Answers are "may": a stage the census cannot tell (an element without its overlay
// list) answers yes to everything, so that the step walks and fails as it would have. Main thread only.
// Beside it, the census of the cell effects and overlays on the level's whole map, kept the same way.

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Object.h"

#include <cstdint>
#include <vector>

namespace Game
{
class LevelData;

// What a census of the board is kept by: the board's stamp, the level and its map.
class CensusKeys
{
protected:
    // The census, read again unless it holds for the level; where assertions are on, one that holds is
    // checked against a fresh read.
    template <class C> static const C& Kept(C& census, LevelData* level);
    bool KeysHold(LevelData* level) const;

    bool m_Filled = false;
    uint64_t m_Stamp = 0;
    uintptr_t m_LevelKey = 0;
    uintptr_t m_MapKey = 0;
};

class StageCensus : private CensusKeys
{
    friend class CensusKeys;

public:
    static const StageCensus& Of(LevelData* level);

    bool MayHoldUnit(int32_t unitId) const { return m_Unknown || Has(m_Units, m_OtherUnits, unitId); }
    bool MayHoldOverlayKind(int32_t typeId) const { return m_Unknown || Has(m_Overlays, m_OtherOverlays, typeId); }
    // An element or overlay of the class or of a class derived from it.
    bool MayHoldClass(const Tarvik::Class* klass) const;
    template <class T> bool MayHold() const { return MayHoldClass(T::StaticClass()); }

private:
    static bool Has(uint64_t bits, bool others, int32_t id)
    {
        return id >= 0 && id < 64 ? (bits >> id & 1) != 0 : others;
    }
    static void Put(uint64_t& bits, bool& others, int32_t id)
    {
        if (id >= 0 && id < 64)
            bits |= uint64_t{1} << id;
        else
            others = true;
    }
    void Read(LevelData* level);
    void Note(const Tarvik::Class* klass);
    bool SameAs(const StageCensus& other) const;
    bool Holds(LevelData* level) const;

    uint64_t m_Units = 0;
    uint64_t m_Overlays = 0;
    bool m_OtherUnits = false;
    bool m_OtherOverlays = false;
    bool m_Unknown = false;
    std::vector<const Tarvik::Class*> m_Classes; // each once, in the order first seen

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    ZorvaEngine::Vector2Int m_From{0, 0};
};

// The classes of the cell effects on the level's whole map. The steps that look at a level's start for the
// cells carrying an effect of their own kind (transfer links, portals, phase tags, territories) ask it before
// they walk the map, and most maps carry none of those: their walks become one. Kept, like the stage census,
// while the board's stamp stands, which every change of a cell's effects moves; checked against a fresh read
// where assertions are on. A cell without its effect list makes every answer yes. Main thread only. It also
// holds the classes of the overlays of the map's elements, which the level start asks for the steps that
// look for an overlay of their own (spreads, tutorial markers); an element without its overlay list makes
// every overlay answer yes.
class EffectCensus : private CensusKeys
{
    friend class CensusKeys;

public:
    static const EffectCensus& Of(LevelData* level);

    // An effect of the class or of a class derived from it.
    bool MayHoldClass(const Tarvik::Class* klass) const;
    template <class T> bool MayHold() const { return MayHoldClass(T::StaticClass()); }
    // An overlay of the class or of a class derived from it, on an element of any cell of the map.
    bool MayHoldOverlayClass(const Tarvik::Class* klass) const;
    template <class T> bool MayHoldOverlay() const { return MayHoldOverlayClass(T::StaticClass()); }

private:
    void Read(LevelData* level);
    bool Holds(LevelData* level) const { return KeysHold(level); }
    bool SameAs(const EffectCensus& other) const;

    bool m_Unknown = false;
    bool m_OverlaysUnknown = false;
    std::vector<const Tarvik::Class*> m_Classes;        // each once
    std::vector<const Tarvik::Class*> m_OverlayClasses; // each once
};
} // namespace Game
