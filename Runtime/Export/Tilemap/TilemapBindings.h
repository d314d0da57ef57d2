#pragma once
// The tilemap module's script boundary: the native end of ZorvaEngine.Tilemaps.Tilemap.RefreshTile, and the
// layouts of the two records the tile methods fill, as the engine reads them (the script side checks its own
// layouts against these).

#include "Runtime/Math/Vector3Int.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// ZorvaEngine.Tilemaps.TileData.
struct ScriptTileData
{
    ScriptingObjectPtr sprite;
    float color[4];
    float transform[16];
    ScriptingObjectPtr gameObject;
    int32_t flags;
    int32_t colliderType;
};

// ZorvaEngine.Tilemaps.TileAnimationData.
struct ScriptTileAnimationData
{
    ScriptingArrayPtr animatedSprites;
    float animationSpeed;
    float animationStartTime;
};

typedef void Tilemap_RefreshTile_Injected_Function(ScriptingObjectPtr self, const Vector3Int* position);

void Register_ZorvaEngine_Tilemaps_Tilemap_RefreshTile_Injected();
