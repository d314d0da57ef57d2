/*
 * Finds out which active terrains lie side by side and tells each its four neighbours. AutoConnect
 * clears the old links, collects one tile map per grouping ID, then looks up the four cells around
 * each tile. A map takes its origin and cell size from one terrain, and the position of each
 * accepted terrain is rounded to a cell of that grid. Errors gather as bits in the map, during
 * placement and during validation; linking does not consult them.
 */
#include "ScriptAPI/Terrain/TerrainUtility.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::Experimental::TerrainAPI
{
namespace
{
using TileMapErrors = TerrainUtility::TileMapErrors;

bool AnyActiveTerrain()
{
    Tarvik::Array<Terrain*>* active = Terrain::get_activeTerrains();
    // Null and empty count the same, which lets CollectTerrainGroups loop over the array without a
    // null test of its own.
    return active != nullptr && active->Length() > 0;
}

TerrainUtility::TerrainTileFilter* GroupFilter(int32_t groupingID, bool onlyAutoConnected)
{
    // Both values are captured by copy because the filter is used after this function has
    // returned. For group 1 with onlyAutoConnected set, a terrain of group 1 that refuses
    // auto-connection is rejected; with the flag off it is accepted.
    return TerrainUtility::TerrainTileFilterBase::FromLambda<TerrainUtility::TerrainTileFilter>(
        [groupingID, onlyAutoConnected](Terrain* terrain)
        { return terrain->get_groupingID() == groupingID && (!onlyAutoConnected || terrain->get_allowAutoConnect()); });
}

Vector3 PositionOf(Terrain* terrain)
{
    return terrain->get_transform()->get_position();
}

int32_t Bits(TileMapErrors error)
{
    // The map stores its errors as a plain integer, and a scoped enum does not convert to one by
    // itself.
    return int32_t(error);
}
} // namespace

bool TerrainUtility::HasActiveTerrains()
{
    return AnyActiveTerrain();
}

void TerrainUtility::ClearAllNeighbours()
{
    Tarvik::Array<Terrain*>* active = Terrain::get_activeTerrains();
    for (int32_t i = 0; active != nullptr && i < active->Length(); ++i)
        (*active)[i]->SetNeighbors(nullptr, nullptr, nullptr, nullptr);
}

// The first usable terrain of a grouping ID becomes the origin of that group's map, and later
// terrains of the same ID are skipped because the map was built from the whole active list. If a
// terrain gives no map, for example because it has no data, its ID stays free and the next terrain
// of the group gets its turn.
TerrainUtility::TerrainTileGroups* TerrainUtility::CollectTerrainGroups(bool onlyAutoConnectedTerrains)
{
    if (!HasActiveTerrains())
        return nullptr;
    auto* groups = Tarvik::New<TerrainTileGroups>();
    Tarvik::Array<Terrain*>* active = Terrain::get_activeTerrains();
    for (int32_t i = 0; i < active->Length(); ++i)
    {
        Terrain* terrain = (*active)[i];
        // Keeps such a terrain from becoming an origin. The filter passed below applies the same
        // condition to the other members, so the two have to agree.
        if (onlyAutoConnectedTerrains && !terrain->get_allowAutoConnect())
            continue;
        const int32_t groupingID = terrain->get_groupingID();
        if (groups->ContainsKey(groupingID))
            continue;
        TerrainTileMap* map =
            TerrainTileMap::FromTerrain(terrain, GroupFilter(groupingID, onlyAutoConnectedTerrains), true);
        if (map != nullptr)
            groups->Add(groupingID, map);
    }
    return groups->Count() == 0 ? nullptr : groups;
}

void TerrainUtility::AutoConnect()
{
    if (!HasActiveTerrains())
        return;
    // Clearing comes before grouping, so a terrain that ends up in no group loses its earlier
    // links too.
    ClearAllNeighbours();
    TerrainTileGroups* groups = CollectTerrainGroups(true);
    if (groups == nullptr)
        return;
    for (auto& group : *groups)
    {
        TerrainTileMap* map = group.value;
        for (auto& tile : *map->tiles)
        {
            const TileCoordinate at = tile.key;
            // For the tile at (0, 0) of a 2 x 2 grid the cells asked are (-1, 0), (0, 1), (1, 0)
            // and (0, -1); the first and last are empty and pass null. A tile sets its own links
            // only, and the link back is made when the neighbour's turn comes.
            tile.value->SetNeighbors(map->GetTerrain(at.x - 1, at.z), map->GetTerrain(at.x, at.z + 1),
                                     map->GetTerrain(at.x + 1, at.z), map->GetTerrain(at.x, at.z - 1));
        }
    }
}

TerrainUtility::TerrainTileMap::TerrainTileMap() : tiles(Tarvik::New<Tarvik::Dictionary<TileCoordinate, Terrain*>>())
{
}

Terrain* TerrainUtility::TerrainTileMap::GetTerrain(int32_t tileX, int32_t tileZ)
{
    Terrain* terrain = nullptr;
    tiles->TryGetValue(TileCoordinate{tileX, tileZ}, terrain);
    return terrain;
}

TerrainUtility::TerrainTileMap* TerrainUtility::TerrainTileMap::FromTerrain(Terrain* originTerrain,
                                                                            TerrainTileFilter* filter,
                                                                            bool fullValidation)
{
    // Alive is asked instead of comparing with null, since a wrapper can outlast its native
    // object.
    if (!AnyActiveTerrain() || !Alive(originTerrain))
        return nullptr;
    TerrainData* data = originTerrain->get_terrainData();
    if (!Alive(data))
        return nullptr;
    // This default ignores the auto-connect setting, unlike the filter that AutoConnect ends up
    // with.
    if (filter == nullptr)
        filter = GroupFilter(originTerrain->get_groupingID(), false);
    const Vector3 position = PositionOf(originTerrain);
    const Vector3 size = data->get_size();
    // The grid lies in the ground plane, so world z travels in the y of the two-component vectors.
    return FromPlacement(Vector2(position.x, position.z), Vector2(size.x, size.z), filter, fullValidation);
}

TerrainUtility::TerrainTileMap* TerrainUtility::TerrainTileMap::FromPlacement(Vector2 gridOrigin, Vector2 gridSize,
                                                                              TerrainTileFilter* filter,
                                                                              bool fullValidation)
{
    Tarvik::Array<Terrain*>* active = Terrain::get_activeTerrains();
    if (active == nullptr || active->Length() == 0)
        return nullptr;
    auto* map = Tarvik::New<TerrainTileMap>();
    // Needs a grid size other than zero on both axes. A tile 200 wide gives 0.005, so an offset of
    // 400 falls in cell 2.
    const float factorX = 1.0f / gridSize.x;
    const float factorZ = 1.0f / gridSize.y;
    for (int32_t i = 0; i < active->Length(); ++i)
    {
        Terrain* terrain = (*active)[i];
        // Placement and validation read the size from the data without a test, so a terrain
        // without live data must be dropped here.
        if (!Alive(terrain->get_terrainData()))
            continue;
        if (filter != nullptr && !filter->Invoke(terrain))
            continue;
        const Vector3 position = PositionOf(terrain);
        // Rounding tolerates tiles that are slightly off the grid. With an origin at 0 and tiles
        // 100 wide, 130 gives 1.3 and cell 1, -100 gives cell -1, and 50 gives 0.5, which rounds
        // to the even cell 0.
        const int32_t x = Mathf::RoundToInt((position.x - gridOrigin.x) * factorX);
        const int32_t z = Mathf::RoundToInt((position.z - gridOrigin.y) * factorZ);
        map->AddTerrainInternal(x, z, terrain);
    }
    // Validation compares neighbours, so it has to wait until the last tile is placed.
    if (fullValidation)
        map->Validate();
    return map->tiles->Count() > 0 ? map : nullptr;
}

void TerrainUtility::TerrainTileMap::AddTerrainInternal(int32_t x, int32_t z, Terrain* terrain)
{
    if (!Alive(terrain))
        return;
    const TileCoordinate at{x, z};
    Terrain* existing = nullptr;
    // The first terrain in a cell keeps it. Another one sets the overlap bit and is left out of
    // the map; the same terrain a second time is no error.
    if (tiles->TryGetValue(at, existing))
    {
        if (existing != terrain)
            errors |= Bits(TileMapErrors::OverlappingTiles);
        return;
    }
    const Vector3 size = terrain->get_terrainData()->get_size();
    // The first placed tile, not necessarily the origin, sets the size that the others are
    // measured against, height included. The limit applies to the squared length, so a difference
    // of about 0.00001 passes. Sizes (100, 50, 100) and (200, 50, 100) give 10000 and set the bit,
    // yet the tile is still added.
    if (tiles->Count() == 0)
        patchSize = size;
    else if ((size - patchSize).get_sqrMagnitude() >= 1e-10f)
        errors |= Bits(TileMapErrors::SizeMismatch);
    tiles->Add(at, terrain);
}

// Looks at each adjacent pair from both sides. Bits are added and never cleared, so the result
// also holds what placement found.
TerrainUtility::TileMapErrors TerrainUtility::TerrainTileMap::Validate()
{
    for (auto& tile : *tiles)
    {
        const TileCoordinate at = tile.key;
        Terrain* centre = tile.value;
        const Vector3 p = PositionOf(centre);
        const Vector3 s = centre->get_terrainData()->get_size();
        // Each side: the neighbour's cell, then whether the two edges meet.
        auto check = [&](int32_t dx, int32_t dz, auto meets)
        {
            Terrain* neighbour = GetTerrain(at.x + dx, at.z + dz);
            // An empty cell has no edge to meet, so the rim of the grid causes no error.
            if (neighbour == nullptr)
                return;
            const Vector3 q = PositionOf(neighbour);
            const Vector3 r = neighbour->get_terrainData()->get_size();
            if (!meets(q, r))
                errors |= Bits(TileMapErrors::EdgeAlignmentMismatch);
        };
        // On the left and bottom sides the neighbour's own size r decides where its far edge lies:
        // a neighbour at x 0 and 100 wide meets a tile at x 100. The other coordinate must agree
        // too, so a shift of 10 along the edge fails.
        check(-1, 0, [&](Vector3 q, Vector3 r)
              { return Mathf::Approximately(p.x, q.x + r.x) && Mathf::Approximately(p.z, q.z); });
        // On the right and top sides this tile's size s is used: a tile at 0 and 100 wide ends at
        // 100, so a neighbour at 130 sets the bit although it sits in the next cell.
        check(1, 0,
              [&](Vector3 q, Vector3) { return Mathf::Approximately(p.x + s.x, q.x) && Mathf::Approximately(p.z, q.z); });
        check(0, 1,
              [&](Vector3 q, Vector3) { return Mathf::Approximately(p.x, q.x) && Mathf::Approximately(p.z + s.z, q.z); });
        check(0, -1, [&](Vector3 q, Vector3 r)
              { return Mathf::Approximately(p.x, q.x) && Mathf::Approximately(p.z, q.z + r.z); });
    }
    return TileMapErrors(errors);
}
} // namespace ZorvaEngine::Experimental::TerrainAPI

namespace
{
using ZorvaEngine::Experimental::TerrainAPI::TerrainUtility;
constexpr const char* kTerrainApi = "ZorvaEngine.Experimental.TerrainAPI";
} // namespace

TARVIK_REGISTER_NESTED_ENUM(TerrainUtility::TileMapErrors, TerrainUtility, ZorvaEngine::kTerrainModuleImage,
                            "TileMapErrors");

TARVIK_REGISTER(TerrainUtility, ZorvaEngine::kTerrainModuleImage, kTerrainApi, "TerrainUtility")
{
    r.Method("AutoConnect", &TerrainUtility::AutoConnect);
    r.Method("HasActiveTerrains", &TerrainUtility::HasActiveTerrains);
    r.Method("ClearAllNeighbours", &TerrainUtility::ClearAllNeighbours);
    r.Method("CollectTerrainGroups", &TerrainUtility::CollectTerrainGroups);
}
TARVIK_REGISTER_NESTED(TerrainUtility::TileCoordinate, TerrainUtility, ZorvaEngine::kTerrainModuleImage,
                       "TileCoordinate")
{
    r.Field("x", &TerrainUtility::TileCoordinate::x);
    r.Field("z", &TerrainUtility::TileCoordinate::z);
}
TARVIK_REGISTER_NESTED(TerrainUtility::TerrainTileFilter, TerrainUtility, ZorvaEngine::kTerrainModuleImage,
                       "TerrainTileFilter")
{
    r.Method("Invoke", &TerrainUtility::TerrainTileFilterBase::Invoke);
}
TARVIK_REGISTER_NESTED(TerrainUtility::TerrainTileMap, TerrainUtility, ZorvaEngine::kTerrainModuleImage,
                       "TerrainTileMap")
{
    using Map = TerrainUtility::TerrainTileMap;
    r.Field("patchSize", &Map::patchSize);
    r.Field("errors", &Map::errors);
    r.Field("tiles", &Map::tiles);
    // AddTerrainInternal is not registered; it is private and serves FromPlacement alone.
    r.Method("GetTerrain", &Map::GetTerrain);
    r.Method("FromTerrain", &Map::FromTerrain);
    r.Method("FromPlacement", &Map::FromPlacement);
    r.Method("Validate", &Map::Validate);
}
