#pragma once
// ZorvaEngine.Experimental.TerrainAPI.TerrainUtility: connects neighbouring terrain tiles. The active
// terrains are grouped by grouping ID; each group is laid on a grid of the first terrain's position and size,
// and every terrain is told the tiles beside it. Tiles that overlap, differ in size or do not meet are
// recorded in the map's errors and connected as far as they were placed.

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Terrain/Terrain.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"

#include <cstdint>

namespace ZorvaEngine::Experimental::TerrainAPI
{
class TerrainUtility final : public Tarvik::Object
{
    TARVIK_CLASS(TerrainUtility, Tarvik::Object)

public:
    struct TileCoordinate
    {
        TARVIK_STRUCT(TileCoordinate)

        int32_t x;
        int32_t z;

        bool Equals(const TileCoordinate& other) const { return x == other.x && z == other.z; }
        int32_t GetHashCode() const { return int32_t(uint32_t(x) * 7919u ^ uint32_t(z)); }
    };

    class TerrainTileFilter;
    using TerrainTileFilterBase = Tarvik::Delegate<bool(Terrain*)>;

    enum class TileMapErrors : int32_t
    {
        None = 0,
        OverlappingTiles = 1,
        SizeMismatch = 4,
        EdgeAlignmentMismatch = 8
    };

    class TerrainTileMap;
    using TerrainTileGroups = Tarvik::Dictionary<int32_t, TerrainTileMap*>;

    // Engine entry point.
    static void AutoConnect();
    static bool HasActiveTerrains();
    static void ClearAllNeighbours();
    // Null when no terrain forms a group.
    static TerrainTileGroups* CollectTerrainGroups(bool onlyAutoConnectedTerrains);
};

class TerrainUtility::TerrainTileFilter final : public TerrainTileFilterBase
{
    TARVIK_CLASS(TerrainTileFilter, TerrainTileFilterBase)
};

class TerrainUtility::TerrainTileMap final : public Tarvik::Object
{
    TARVIK_CLASS(TerrainTileMap, Tarvik::Object)

public:
    TerrainTileMap();

    Vector3 patchSize{};
    int32_t errors = 0;
    Tarvik::Dictionary<TileCoordinate, Terrain*>* tiles = nullptr;

    // Null for an empty cell.
    Terrain* GetTerrain(int32_t tileX, int32_t tileZ);
    // Null without active terrains, without a live origin or without its data; by default only the origin's
    // group is taken.
    static TerrainTileMap* FromTerrain(Terrain* originTerrain, TerrainTileFilter* filter, bool fullValidation);
    // Null when no terrain is placed.
    static TerrainTileMap* FromPlacement(Vector2 gridOrigin, Vector2 gridSize, TerrainTileFilter* filter,
                                         bool fullValidation);
    // Sets the edge bit for every tile whose edge does not meet its neighbour's; the errors.
    TileMapErrors Validate();

private:
    void AddTerrainInternal(int32_t x, int32_t z, Terrain* terrain);
};
} // namespace ZorvaEngine::Experimental::TerrainAPI

TARVIK_DECLARE_ENUM(ZorvaEngine::Experimental::TerrainAPI::TerrainUtility::TileMapErrors)
