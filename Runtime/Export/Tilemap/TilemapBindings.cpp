/*
 * Forwards a script's request to refresh one tile to the native tilemap.
 */
#include "Runtime/Export/Tilemap/TilemapBindings.h"

#include "Modules/Tilemap/Tilemap.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

void Tilemap_CUSTOM_RefreshTile_Injected(ScriptingObjectPtr self, const Vector3Int* position)
{
    // The position is read only inside the lambda, so it is not touched when self has no native
    // tilemap.
    RunCheckedInternalCall<Tilemap, void>(self, [&](Tilemap& tilemap, ScriptingExceptionPtr&)
                                          { tilemap.RefreshTile(*position); });
}

// The quoted name identifies the script method and has to change together with it.
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Tilemaps_Tilemap_RefreshTile_Injected,
                                  Tilemap_RefreshTile_Injected_Function,
                                  "ZorvaEngine.Tilemaps.Tilemap::RefreshTile_Injected",
                                  Tilemap_CUSTOM_RefreshTile_Injected)
