/*
 * Lists the tilemap module's script classes and methods once, in a macro, and builds from that
 * list a table type whose fields native code reads.
 */
#pragma once
// The table of the tilemap module ("ZorvaEngine.TilemapModule.dll"). The tilemap creates its `ITilemap` script
// object and finds a tile's overriding methods up to `TileBase`.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

// The flag after the field name marks an entry as required, and here it is true throughout. The
// four tile callbacks are listed on TileBase, not on Tile, so these fields hold the base class's
// methods.
#define ZORVA_TILEMAP_SCRIPTING_CLASSES(CLASS, METHOD)                                                                 \
    CLASS(iTilemap, true, "ZorvaEngine.Tilemaps", "ITilemap")                                                          \
    METHOD(iTilemap_CreateInstance, true, "ZorvaEngine.Tilemaps", "ITilemap", "CreateInstance")                        \
    CLASS(tile, true, "ZorvaEngine.Tilemaps", "Tile")                                                                  \
    CLASS(tileAnimationData, true, "ZorvaEngine.Tilemaps", "TileAnimationData")                                        \
    CLASS(tileBase, true, "ZorvaEngine.Tilemaps", "TileBase")                                                          \
    METHOD(tileBase_GetTileAnimationData, true, "ZorvaEngine.Tilemaps", "TileBase", "GetTileAnimationData")            \
    METHOD(tileBase_StartUp, true, "ZorvaEngine.Tilemaps", "TileBase", "StartUp")                                      \
    METHOD(tileBase_GetTileData, true, "ZorvaEngine.Tilemaps", "TileBase", "GetTileData")                              \
    METHOD(tileBase_RefreshTile, true, "ZorvaEngine.Tilemaps", "TileBase", "RefreshTile")                              \
    CLASS(tileData, true, "ZorvaEngine.Tilemaps", "TileData")

// The struct passes itself to its base as the template argument, so the base is a distinct type
// for each module.
struct TilemapScriptingClasses : ModuleScriptingClasses<TilemapScriptingClasses>
{
    // The list macro is passed by name, without parentheses, so it stays unexpanded until the
    // table macro applies it.
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_TILEMAP_SCRIPTING_CLASSES, "ZorvaEngine.TilemapModule.dll",
                                 "artifacts/iOS/codegenerator/TilemapScriptingClasses")
};
