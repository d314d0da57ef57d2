// The "Terrain" module's entries in the engine's tables: its classes in the class-registration order, and
// its module record, whose start-up makes the tree wind manager and the terrain manager and whose clean-up
// frees them and the patch renderers' pools.

#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

ZORVA_DECLARE_CLASS_REGISTRATION(SpeedTreeWindAsset)
ZORVA_DECLARE_CLASS_REGISTRATION(Terrain)
ZORVA_DECLARE_CLASS_REGISTRATION(TerrainData)
ZORVA_DECLARE_CLASS_REGISTRATION(TerrainLayer)
ZORVA_DECLARE_CLASS_REGISTRATION(Tree)

namespace
{
const ComponentRequirementTable kTerrainModuleRequirements = {nullptr, 0};

void TerrainModuleHook() {}
} // namespace

void RegisterTerrainClasses()
{
    // The terrain and tree components come before the tree wind asset.
    RegisterClass_Terrain("Terrain");
    RegisterClass_Tree("Terrain");
    RegisterClass_SpeedTreeWindAsset("Terrain");
    RegisterClass_TerrainData("Terrain");
    RegisterClass_TerrainLayer("Terrain");
}

void RegisterTerrainModule()
{
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    events.requirementTables.push_back(&kTerrainModuleRequirements);
    events.moduleHook.Register(&TerrainModuleHook, nullptr, nullptr);
    events.moduleInitialize.Register(&CreateSpeedTreeWindManager, nullptr, nullptr);
    events.moduleInitialize.Register(&CreateTerrainManager, nullptr, nullptr);
    events.moduleCleanup.Register(&DestroySpeedTreeWindManager, nullptr, nullptr);
    events.moduleCleanup.Register(&DestroyTerrainManager, nullptr, nullptr);
    events.moduleCleanup.Register(&QuadTreeNodeRenderer::CleanupPool, nullptr, nullptr);
    events.moduleCleanup.Register(&QuadTreeBatchedNodeRenderer::CleanupPool, nullptr, nullptr);
}
