#pragma once
// Puts a new element into a board cell during play: made by the element factory at its tier, the view of
// the element it replaces let go, and a view of its own made, registered with the board and placed on the
// cell.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>
#include <string>

namespace Game
{
class BoardCell;
class ElementBase;
class ElementView;
class LevelData;

class ElementPlacement final : public Tarvik::Object
{
    TARVIK_CLASS(ElementPlacement, Tarvik::Object)

public:
    // The kinds the element factory makes; any other kind raises its NotImplementedException before the
    // cell is touched.
    static ElementBase* ReplaceCellElement(int32_t kind, int32_t tier, BoardCell* cell, LevelData* board);
    // Hands the element's view back to the pool and forgets it; nothing when the element has none.
    static void ReleaseElementView(ElementBase* element, LevelData* board);
    // A new element's view from the pool, registered under its id, standing on the cell's display point.
    static ElementView* ShowElement(ElementBase* element, BoardCell* cell, LevelData* board);
    // A board view from the pool for the prefab path (an effect, an overlay, an element), standing at the point.
    static ElementView* SpawnView(const std::string& path, ZorvaEngine::Vector3 at);
};
} // namespace Game
