#include "game/board/model/StageCensus.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/views/BoardElementBase.h"
#include "game/views/ColouredElement.h"

#include <algorithm>
#include <cassert>

namespace Game
{
namespace
{
// The key of an object whose address may be taken again by a later one: the stamp moves between the two.
uintptr_t CensusKey(const void* object)
{
    return ~reinterpret_cast<uintptr_t>(object);
}

bool HoldsClass(const std::vector<const Tarvik::Class*>& classes, const Tarvik::Class* klass)
{
    for (const Tarvik::Class* held : classes)
        if (held == klass || Tarvik::detail::ClassDerivesFrom(held, klass))
            return true;
    return false;
}

// Each class once, in the order first seen.
void NoteClass(std::vector<const Tarvik::Class*>& classes, const Tarvik::Class* klass)
{
    if (std::find(classes.begin(), classes.end(), klass) == classes.end())
        classes.push_back(klass);
}

// The same classes, in any order.
bool SameClasses(const std::vector<const Tarvik::Class*>& a, const std::vector<const Tarvik::Class*>& b)
{
    if (a.size() != b.size())
        return false;
    for (const Tarvik::Class* klass : a)
        if (std::find(b.begin(), b.end(), klass) == b.end())
            return false;
    return true;
}
} // namespace

template <class C> const C& CensusKeys::Kept(C& census, LevelData* level)
{
    LevelData* l = Tarvik::Ref<LevelData>(level).operator->();
    if (census.Holds(l))
    {
#ifndef NDEBUG
        // Every change of what the census counts must move the stamp: a change that did not reads as stale.
        static C fresh;
        fresh.Read(l);
        assert(fresh.SameAs(census) && "the board changed without moving its stamp");
#endif
        return census;
    }
    census.m_Filled = false;
    const uint64_t stamp = BoardCell::BoardStamp();
    census.Read(l);
    census.m_Stamp = stamp;
    census.m_LevelKey = CensusKey(l);
    census.m_MapKey = CensusKey(l->get_Map());
    census.m_Filled = true;
    return census;
}

bool CensusKeys::KeysHold(LevelData* level) const
{
    return m_Filled && m_Stamp == BoardCell::BoardStamp() && m_LevelKey == CensusKey(level) &&
           m_MapKey == CensusKey(level->get_Map());
}

const StageCensus& StageCensus::Of(LevelData* level)
{
    static StageCensus census;
    return Kept(census, level);
}

bool StageCensus::Holds(LevelData* level) const
{
    return KeysHold(level) && m_Width == level->get_StageWidth() && m_Height == level->get_StageHeight() &&
           m_From == ZorvaEngine::Vector2Int(0, 0) - level->ToStageLocal(ZorvaEngine::Vector2Int(0, 0));
}

void StageCensus::Note(const Tarvik::Class* klass)
{
    NoteClass(m_Classes, klass);
}

void StageCensus::Read(LevelData* level)
{
    m_Classes.clear();
    m_Width = level->get_StageWidth();
    m_Height = level->get_StageHeight();
    m_From = ZorvaEngine::Vector2Int(0, 0) - level->ToStageLocal(ZorvaEngine::Vector2Int(0, 0));
    // Gathered in locals: stores into the census between the cells would have every cell's lookup read the
    // level's stage and map again.
    uint64_t units = 0;
    uint64_t overlays = 0;
    bool otherUnits = false;
    bool otherOverlays = false;
    bool unknown = false;
    // The standard piece's unit id is its class's: most cells hold one, told without the virtual call.
    const Tarvik::Class* coloured = ColouredElement::StaticClass();
    const Tarvik::Class* last = nullptr;
    // The stage's rows straight from the map's array when the stage lies inside the map, as every stage the
    // game builds does; else cell by cell, as the steps' walks read them.
    BoardMap* map = level->get_Map();
    const bool inside = map != nullptr && m_From.m_X >= 0 && m_From.m_Y >= 0 &&
                        m_From.m_X + m_Width <= map->GetLength(1) && m_From.m_Y + m_Height <= map->GetLength(0);
    BoardCell* const* cells = inside ? map->Cells() : nullptr;
    const int32_t columns = inside ? map->GetLength(1) : 0;
    for (int32_t row = 0; row < m_Height; ++row)
    {
        BoardCell* const* rowCells = inside ? cells + (row + m_From.m_Y) * columns + m_From.m_X : nullptr;
        for (int32_t column = 0; column < m_Width; ++column)
        {
            BoardCell* cell = inside ? rowCells[column] : level->GetCell(row, column);
            if (cell == nullptr || cell->Element == nullptr)
                continue;
            ElementBase* element = cell->Element;
            const Tarvik::Class* klass = element->GetClass();
            if (klass != last)
            {
                Note(klass);
                last = klass;
            }
            Put(units, otherUnits, klass == coloured ? 1 : element->get_UnitId());
            if (element->Overlays == nullptr)
            {
                unknown = true;
                continue;
            }
            for (BoardElementBase* overlay : *element->Overlays)
            {
                if (overlay == nullptr)
                {
                    unknown = true;
                    continue;
                }
                Put(overlays, otherOverlays, overlay->get_TypeId());
                Note(overlay->GetClass());
            }
        }
    }
    m_Units = units;
    m_Overlays = overlays;
    m_OtherUnits = otherUnits;
    m_OtherOverlays = otherOverlays;
    m_Unknown = unknown;
}

bool StageCensus::MayHoldClass(const Tarvik::Class* klass) const
{
    return m_Unknown || HoldsClass(m_Classes, klass);
}

bool StageCensus::SameAs(const StageCensus& other) const
{
    // The classes as a set: the order they were first seen in may differ.
    return m_Units == other.m_Units && m_Overlays == other.m_Overlays && m_OtherUnits == other.m_OtherUnits &&
           m_OtherOverlays == other.m_OtherOverlays && m_Unknown == other.m_Unknown &&
           SameClasses(m_Classes, other.m_Classes);
}

const EffectCensus& EffectCensus::Of(LevelData* level)
{
    static EffectCensus census;
    return Kept(census, level);
}

bool EffectCensus::SameAs(const EffectCensus& other) const
{
    return m_Unknown == other.m_Unknown && SameClasses(m_Classes, other.m_Classes) &&
           m_OverlaysUnknown == other.m_OverlaysUnknown && SameClasses(m_OverlayClasses, other.m_OverlayClasses);
}

void EffectCensus::Read(LevelData* level)
{
    m_Unknown = false;
    m_OverlaysUnknown = false;
    m_Classes.clear();
    m_OverlayClasses.clear();
    BoardMap* map = level->get_Map();
    if (map == nullptr)
        return;
    BoardCell* const* cells = map->Cells();
    const int32_t count = map->GetLength(0) * map->GetLength(1);
    for (int32_t i = 0; i < count; ++i)
    {
        BoardCell* cell = cells[i];
        if (cell == nullptr)
            continue;
        if (Tarvik::List<CellEffectBase*>* effects = cell->get_Effects())
        {
            for (CellEffectBase* effect : *effects)
                if (effect != nullptr)
                    NoteClass(m_Classes, effect->GetClass());
        }
        else
        {
            m_Unknown = true;
        }
        if (ElementBase* element = cell->Element)
        {
            if (element->Overlays == nullptr)
                m_OverlaysUnknown = true;
            else
                for (BoardElementBase* overlay : *element->Overlays)
                    if (overlay != nullptr)
                        NoteClass(m_OverlayClasses, overlay->GetClass());
        }
    }
}

bool EffectCensus::MayHoldClass(const Tarvik::Class* klass) const
{
    return m_Unknown || HoldsClass(m_Classes, klass);
}

bool EffectCensus::MayHoldOverlayClass(const Tarvik::Class* klass) const
{
    return m_OverlaysUnknown || HoldsClass(m_OverlayClasses, klass);
}
} // namespace Game
