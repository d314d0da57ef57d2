/*
 * Declares three matching sets for the terrain calls: a function type, the native end declared
 * through that type, and the function that registers it. The three are tied together by name, so a
 * call that is added, renamed or removed has to change in all of them and in the source file's
 * definitions and macro lines.
 */
#pragma once
// Native ends of the internal calls of the terrain script classes: five of the Terrain component and five of
// the TerrainData asset. A missing or destroyed instance raises System.NullReferenceException and changes
// nothing; other object arguments may be null or destroyed and then count as none.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// These are function types, not pointer types, which is why the native ends below can be declared
// with them directly.
typedef ScriptingObjectPtr Terrain_get_terrainData_Function(ScriptingObjectPtr self);
typedef bool Terrain_get_allowAutoConnect_Function(ScriptingObjectPtr self);
typedef int32_t Terrain_get_groupingID_Function(ScriptingObjectPtr self);
// The four neighbours share one type, so the compiler does not notice a changed order; it is left,
// top, right, bottom on both sides of the call.
typedef void Terrain_SetNeighbors_Function(ScriptingObjectPtr self, ScriptingObjectPtr left, ScriptingObjectPtr top,
                                           ScriptingObjectPtr right, ScriptingObjectPtr bottom);
// No self parameter: the call belongs to the class and not to one terrain.
typedef ScriptingArrayPtr Terrain_get_activeTerrains_Function();
typedef int32_t TerrainData_GetBoundaryValue_Function(int32_t type);
// Here self is a wrapper still waiting for its native object, so the rule about missing instances
// does not apply to it.
typedef void TerrainData_Internal_Create_Function(ScriptingObjectPtr self);
// The vector goes back through ret, which must point to storage owned by the caller.
typedef void TerrainData_get_size_Injected_Function(ScriptingObjectPtr self, Vector3f* ret);
typedef float TerrainData_GetAlphamapResolutionInternal_Function(ScriptingObjectPtr self);
typedef ScriptingArrayPtr TerrainData_get_users_Function(ScriptingObjectPtr self);

Terrain_get_terrainData_Function Terrain_CUSTOM_get_terrainData;
Terrain_get_allowAutoConnect_Function Terrain_CUSTOM_get_allowAutoConnect;
Terrain_get_groupingID_Function Terrain_CUSTOM_get_groupingID;
Terrain_SetNeighbors_Function Terrain_CUSTOM_SetNeighbors;
Terrain_get_activeTerrains_Function Terrain_CUSTOM_get_activeTerrains;
TerrainData_GetBoundaryValue_Function TerrainData_CUSTOM_GetBoundaryValue;
TerrainData_Internal_Create_Function TerrainData_CUSTOM_Internal_Create;
TerrainData_get_size_Injected_Function TerrainData_CUSTOM_get_size_Injected;
TerrainData_GetAlphamapResolutionInternal_Function TerrainData_CUSTOM_GetAlphamapResolutionInternal;
TerrainData_get_users_Function TerrainData_CUSTOM_get_users;

// Defined by the macro lines at the end of the source file.
void Register_ZorvaEngine_Terrain_get_terrainData();
void Register_ZorvaEngine_Terrain_get_allowAutoConnect();
void Register_ZorvaEngine_Terrain_get_groupingID();
void Register_ZorvaEngine_Terrain_SetNeighbors();
void Register_ZorvaEngine_Terrain_get_activeTerrains();
void Register_ZorvaEngine_TerrainData_GetBoundaryValue();
void Register_ZorvaEngine_TerrainData_Internal_Create();
void Register_ZorvaEngine_TerrainData_get_size_Injected();
void Register_ZorvaEngine_TerrainData_GetAlphamapResolutionInternal();
void Register_ZorvaEngine_TerrainData_get_users();
