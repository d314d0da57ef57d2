/*
 * Carries script calls on terrains and their data assets to the engine through a table of internal
 * calls. Instance methods pass their own handle first, and returned handles become script pointers
 * again, so no terrain state is kept on this side. The exception is a set of class-wide limits,
 * which the static constructor of TerrainData fills through GetBoundaryValue. Constructing a data
 * asset first makes sure that the class is initialized, then has the engine create the native
 * object. The registrations at the end tie methods and fields to their script names.
 */
#include "ScriptAPI/Terrain/Terrain.h"

#include "Runtime/Export/Terrain/TerrainBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
InternalCall<Terrain_get_terrainData_Function> s_GetTerrainData("ZorvaEngine.Terrain::get_terrainData()");
InternalCall<Terrain_get_allowAutoConnect_Function>
    s_GetAllowAutoConnect("ZorvaEngine.Terrain::get_allowAutoConnect()");
InternalCall<Terrain_get_groupingID_Function> s_GetGroupingID("ZorvaEngine.Terrain::get_groupingID()");
InternalCall<Terrain_SetNeighbors_Function> s_SetNeighbors(
    "ZorvaEngine.Terrain::SetNeighbors(ZorvaEngine.Terrain,ZorvaEngine.Terrain,ZorvaEngine.Terrain,"
    "ZorvaEngine.Terrain)");
InternalCall<Terrain_get_activeTerrains_Function> s_GetActiveTerrains("ZorvaEngine.Terrain::get_activeTerrains()");
InternalCall<TerrainData_GetBoundaryValue_Function> s_GetBoundaryValue(
    "ZorvaEngine.TerrainData::GetBoundaryValue(ZorvaEngine.TerrainData/BoundaryValueType)");
InternalCall<TerrainData_Internal_Create_Function>
    s_InternalCreate("ZorvaEngine.TerrainData::Internal_Create(ZorvaEngine.TerrainData)");
InternalCall<TerrainData_get_size_Injected_Function>
    s_GetSize("ZorvaEngine.TerrainData::get_size_Injected(ZorvaEngine.Vector3&)");
InternalCall<TerrainData_GetAlphamapResolutionInternal_Function>
    s_GetAlphamapResolution("ZorvaEngine.TerrainData::GetAlphamapResolutionInternal()");
InternalCall<TerrainData_get_users_Function> s_GetUsers("ZorvaEngine.TerrainData::get_users()");

// Runs as the static constructor of TerrainData. Each field takes the value of one enumerator,
// from index 0 for k_MaximumResolution to index 7 for k_MaximumBaseMapResolution, so a new limit
// needs a field, an enumerator, a line here and a registration.
void ReadBoundaryValues()
{
    using Type = TerrainData::BoundaryValueType;
    TerrainData::k_MaximumResolution = TerrainData::GetBoundaryValue(Type::MaxHeightmapRes);
    TerrainData::k_MinimumDetailResolutionPerPatch = TerrainData::GetBoundaryValue(Type::MinDetailResPerPatch);
    TerrainData::k_MaximumDetailResolutionPerPatch = TerrainData::GetBoundaryValue(Type::MaxDetailResPerPatch);
    TerrainData::k_MaximumDetailPatchCount = TerrainData::GetBoundaryValue(Type::MaxDetailPatchCount);
    TerrainData::k_MinimumAlphamapResolution = TerrainData::GetBoundaryValue(Type::MinAlphamapRes);
    TerrainData::k_MaximumAlphamapResolution = TerrainData::GetBoundaryValue(Type::MaxAlphamapRes);
    TerrainData::k_MinimumBaseMapResolution = TerrainData::GetBoundaryValue(Type::MinBaseMapRes);
    TerrainData::k_MaximumBaseMapResolution = TerrainData::GetBoundaryValue(Type::MaxBaseMapRes);
}
} // namespace

TerrainData* Terrain::get_terrainData()
{
    return FromScriptingObject<TerrainData>(s_GetTerrainData(ToScriptingObject(this)));
}

bool Terrain::get_allowAutoConnect()
{
    return s_GetAllowAutoConnect(ToScriptingObject(this));
}

int32_t Terrain::get_groupingID()
{
    return s_GetGroupingID(ToScriptingObject(this));
}

void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    // A null side goes through the same conversion as the instance, so no branch is needed. The
    // order left, top, right, bottom has to stay the same here, since four arguments of one type
    // can be swapped without a compile error.
    s_SetNeighbors(ToScriptingObject(this), ToScriptingObject(left), ToScriptingObject(top), ToScriptingObject(right),
                   ToScriptingObject(bottom));
}

Tarvik::Array<Terrain*>* Terrain::get_activeTerrains()
{
    // Static, so no instance handle is passed. The callers in the tile utility treat a null array
    // like an empty one.
    return FromScriptingObject<Tarvik::Array<Terrain*>>(s_GetActiveTerrains());
}

// These hold 0 until the class is initialized. They cannot be const, because the values come from
// the engine at run time.
int32_t TerrainData::k_MaximumResolution = 0;
int32_t TerrainData::k_MinimumDetailResolutionPerPatch = 0;
int32_t TerrainData::k_MaximumDetailResolutionPerPatch = 0;
int32_t TerrainData::k_MaximumDetailPatchCount = 0;
int32_t TerrainData::k_MinimumAlphamapResolution = 0;
int32_t TerrainData::k_MaximumAlphamapResolution = 0;
int32_t TerrainData::k_MinimumBaseMapResolution = 0;
int32_t TerrainData::k_MaximumBaseMapResolution = 0;

TerrainData::TerrainData()
{
    // The limits have to be filled before the first instance exists, so this comes ahead of the
    // engine call.
    Tarvik::EnsureClassInitialized<TerrainData>();
    // The new wrapper hands itself over and the engine attaches the native object to it;
    // afterwards GetCachedPtr gives that object.
    s_InternalCreate(ToScriptingObject(this));
}

Vector3 TerrainData::get_size()
{
    Vector3 size{};
    // The result arrives through the pointer, not as a return value. The cast needs the script and
    // the native vector to share one layout.
    s_GetSize(ToScriptingObject(this), reinterpret_cast<Vector3f*>(&size));
    return size;
}

// The resolution is a count of samples but travels as a float: 128 comes back as 128.0f.
float TerrainData::GetAlphamapResolutionInternal()
{
    return s_GetAlphamapResolution(ToScriptingObject(this));
}

Tarvik::Array<Terrain*>* TerrainData::get_users()
{
    return FromScriptingObject<Tarvik::Array<Terrain*>>(s_GetUsers(ToScriptingObject(this)));
}

int32_t TerrainData::GetBoundaryValue(BoundaryValueType type)
{
    // The raw index crosses over, so the enumerators' numbers are part of the agreement with the
    // engine and must not be renumbered. No range check is made here; the tests expect 0 for the
    // indices 8 and -1.
    return s_GetBoundaryValue(int32_t(type));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Terrain, ZorvaEngine::kTerrainModuleImage, "ZorvaEngine", "Terrain")
{
    using ZorvaEngine::Terrain;
    r.Method("get_terrainData", &Terrain::get_terrainData);
    r.Method("get_allowAutoConnect", &Terrain::get_allowAutoConnect);
    r.Method("get_groupingID", &Terrain::get_groupingID);
    r.Method("SetNeighbors", &Terrain::SetNeighbors);
    r.Method("get_activeTerrains", &Terrain::get_activeTerrains);
}

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::TerrainData::BoundaryValueType, ZorvaEngine::TerrainData,
                            ZorvaEngine::kTerrainModuleImage, "BoundaryValueType");

TARVIK_REGISTER(ZorvaEngine::TerrainData, ZorvaEngine::kTerrainModuleImage, "ZorvaEngine", "TerrainData")
{
    using ZorvaEngine::TerrainData;
    // Ties the reading of the limits to class initialization, which the constructor of TerrainData
    // forces. Without this entry the fields registered below would stay 0.
    r.StaticConstructor(&ZorvaEngine::ReadBoundaryValues);
    r.StaticField("k_MaximumResolution", &TerrainData::k_MaximumResolution);
    r.StaticField("k_MinimumDetailResolutionPerPatch", &TerrainData::k_MinimumDetailResolutionPerPatch);
    r.StaticField("k_MaximumDetailResolutionPerPatch", &TerrainData::k_MaximumDetailResolutionPerPatch);
    r.StaticField("k_MaximumDetailPatchCount", &TerrainData::k_MaximumDetailPatchCount);
    r.StaticField("k_MinimumAlphamapResolution", &TerrainData::k_MinimumAlphamapResolution);
    r.StaticField("k_MaximumAlphamapResolution", &TerrainData::k_MaximumAlphamapResolution);
    r.StaticField("k_MinimumBaseMapResolution", &TerrainData::k_MinimumBaseMapResolution);
    r.StaticField("k_MaximumBaseMapResolution", &TerrainData::k_MaximumBaseMapResolution);
    r.Method("get_size", &TerrainData::get_size);
    r.Method("GetAlphamapResolutionInternal", &TerrainData::GetAlphamapResolutionInternal);
    r.Method("get_users", &TerrainData::get_users);
    r.Method("GetBoundaryValue", &TerrainData::GetBoundaryValue);
}
