/*
 * Connects the script calls on terrains and terrain data to their native objects. Calls on an
 * instance run as a lambda inside RunCheckedInternalCall, which supplies the native object, and
 * objects in the results are turned into script wrappers before they go back. The list of active
 * terrains and the boundary values need no instance. Creation works the other way round: it makes
 * the native object first and then attaches it to the wrapper it was given.
 */
#include "Runtime/Export/Terrain/TerrainBindings.h"

#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "artifacts/iOS/codegenerator/TerrainScriptingClasses.h"

namespace
{
// The terrain system's limits as scripts read them, by type index.
constexpr int32_t kBoundaryValues[] = {34816, 8, 1000, 10000, 16, 2048, 16, 2048};
// Taken from the array itself, 32 bytes / 4 = 8 entries, so a value added at the end widens the
// accepted range by itself.
constexpr uint32_t kBoundaryValueCount = sizeof(kBoundaryValues) / sizeof(kBoundaryValues[0]);

// Reads a terrain argument without raising; the answer is null when there is no live terrain
// behind it.
Terrain* TerrainOrNull(ScriptingObjectPtr object)
{
    ScriptingReferenceSlot slot(object);
    return PeerOrNull<Terrain>(slot);
}
} // namespace

ScriptingObjectPtr Terrain_CUSTOM_get_terrainData(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Terrain, ScriptingObjectPtr>(
        self, [](Terrain& terrain, ScriptingExceptionPtr&) { return ScriptingWrapperFor(terrain.GetTerrainData()); });
}

bool Terrain_CUSTOM_get_allowAutoConnect(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Terrain, bool>(
        self, [](Terrain& terrain, ScriptingExceptionPtr&) { return terrain.GetAllowAutoConnect(); });
}

int32_t Terrain_CUSTOM_get_groupingID(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Terrain, int32_t>(self, [](Terrain& terrain, ScriptingExceptionPtr&)
                                                    { return terrain.m_GroupingID; });
}

void Terrain_CUSTOM_SetNeighbors(ScriptingObjectPtr self, ScriptingObjectPtr left, ScriptingObjectPtr top,
                                 ScriptingObjectPtr right, ScriptingObjectPtr bottom)
{
    RunCheckedInternalCall<Terrain>(self,
                                    [&](Terrain& terrain, ScriptingExceptionPtr&)
                                    {
                                        // Each side is resolved on its own, so one missing
                                        // neighbour is passed as null and the other three still
                                        // arrive.
                                        terrain.SetNeighbors(TerrainOrNull(left), TerrainOrNull(top),
                                                             TerrainOrNull(right), TerrainOrNull(bottom));
                                    });
}

ScriptingArrayPtr Terrain_CUSTOM_get_activeTerrains()
{
    // The cast from the interface is unchecked and relies on the registered manager being a
    // TerrainManager.
    const auto* manager = static_cast<const TerrainManager*>(GetITerrainManager());
    // Without a manager scripts get an empty array of the terrain class, so they can loop over the
    // answer without a null test.
    if (manager == nullptr)
        return ScriptingWrapperArrayResult(nullptr, 0, TerrainScriptingClasses::Get().terrain);
    return manager->GetActiveTerrainsArray();
}

int32_t TerrainData_CUSTOM_GetBoundaryValue(int32_t type)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and gives 0,
    // as does 8, while 3 gives 10000.
    const uint32_t index = static_cast<uint32_t>(type);
    return index < kBoundaryValueCount ? kBoundaryValues[index] : 0;
}

void TerrainData_CUSTOM_Internal_Create(ScriptingObjectPtr self)
{
    auto* data = static_cast<TerrainData*>(Object::Produce(TypeOf<TerrainData>(), TypeOf<TerrainData>(),
                                                           kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // When no object could be made, the wrapper is left without a native peer.
    if (data == nullptr)
        return;
    // The order matters: the object gets its defaults and a heightmap resolution of 0 before the
    // wrapper is attached, and AwakeFromLoad comes last so that it runs on an object that is set
    // up and already has its wrapper.
    data->Reset();
    data->GetHeightmap().SetResolution(0);
    AttachScriptingWrapper(self, data);
    data->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void TerrainData_CUSTOM_get_size_Injected(ScriptingObjectPtr self, Vector3f* ret)
{
    // The size is written only inside the lambda, so *ret stays as it was if the instance cannot
    // be resolved.
    RunCheckedInternalCall<TerrainData>(self, [&](TerrainData& data, ScriptingExceptionPtr&)
                                        { *ret = data.GetHeightmap().GetSize(); });
}

float TerrainData_CUSTOM_GetAlphamapResolutionInternal(ScriptingObjectPtr self)
{
    // The call's function type returns float, hence the conversion; whole numbers up to 16777216
    // come through exactly.
    return RunCheckedInternalCall<TerrainData, float>(self, [](TerrainData& data, ScriptingExceptionPtr&)
                                                      { return float(data.GetSplatDatabase().GetAlphamapResolution()); });
}

ScriptingArrayPtr TerrainData_CUSTOM_get_users(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<TerrainData, ScriptingArrayPtr>(
        self,
        [](TerrainData& data, ScriptingExceptionPtr&)
        {
            dynamic_array<Object*> users(kMemTempAlloc);
            // Users are known only by the TerrainDataUser interface, so the cast picks out the
            // terrains and skips the others: two terrains and one other user give an array of two.
            for (TerrainDataUser* user : data.GetUsers())
                if (auto* terrain = dynamic_cast<Terrain*>(user))
                    users.push_back(terrain);
            return ScriptingWrapperArrayResult(users.data(), users.size(), TerrainScriptingClasses::Get().terrain);
        });
}

// Each native end above has its line here; a new call needs one as well, with its type and
// declarations in the header.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Terrain, get_terrainData)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Terrain, get_allowAutoConnect)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Terrain, get_groupingID)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Terrain, SetNeighbors)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Terrain, get_activeTerrains)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TerrainData, GetBoundaryValue)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TerrainData, Internal_Create)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TerrainData, get_size_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TerrainData, GetAlphamapResolutionInternal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TerrainData, get_users)
