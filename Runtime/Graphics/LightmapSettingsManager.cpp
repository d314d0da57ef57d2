/*
 * Merges the lighting of a scene loaded beside the active one into the active LightmapSettings,
 * and takes it out again when that scene unloads. Three engine callbacks drive the work, and
 * nothing is remembered here between calls. Loading shifts the new scene's renderer and terrain
 * indices by the counts the active settings already hold, and only then appends the data.
 * Unloading runs the other way round: the cut comes first, because it yields the shifts that the
 * remaining renderers and terrains need. In both cases the GI module is called last, once the
 * mapping is final.
 */
#include "Runtime/Graphics/LightmapSettingsManager.h"

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
namespace lightmap_manager
{
constexpr uint32_t kLastLightmapIndex = 0xFFFD;

// Moves one 16-bit index when it lies at or above remap.first. A negative shift works through
// unsigned wrap-around: with {5, -2}, index 6 becomes 6 + 0xFFFFFFFE, which the mask brings to 4.
// The no-move value {-1, 0} casts to a start of 0xFFFFFFFF, which no index reaches.
uint32_t RemapHalf(uint32_t index, LightmapIndexRemap remap)
{
    if (index >= uint32_t(remap.first) && index <= kLastLightmapIndex)
        return (index + uint32_t(remap.second)) & 0xFFFFu;
    return index;
}

// The terrain component's class lives in the terrain module.
constexpr int32_t kTerrainPersistentID = 218;

// Passes both remaps to the terrain module in one call; negative shifts travel as their unsigned
// bit patterns.
void OffsetTerrains(dynamic_array<Terrain*>& terrains, LightmapIndexRemap baked, LightmapIndexRemap realtime)
{
    if (ITerrainManager* manager = GetITerrainManager(); manager != nullptr && !terrains.empty())
        manager->OffsetTerrainLightmapIndices(terrains.data(), terrains.size(), uint32_t(baked.first),
                                              uint32_t(baked.second), uint32_t(realtime.first),
                                              uint32_t(realtime.second));
}

void SceneLoadedHandler(ZorvaScene* scene, AwakeFromLoadQueue* loaded, int mode)
{
    LightmapSettingsManager::OnSceneLoaded(scene, loaded, mode);
}

// The handlers stay registered from the engine's runtime start-up to its clean-up.
struct Registration
{
    Registration() { LightmapSettingsManager::Initialize(); }
    ~Registration() { LightmapSettingsManager::Cleanup(); }
};
RuntimeStatic<Registration> s_Registration(kMemDefault, alignof(Registration), "Graphics",
                                            "LightmapSettingsManager");
} // namespace lightmap_manager
} // namespace

void LightmapSettingsManager::Initialize()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
    callbacks.beforeLoadedSceneAwake.Register(&lightmap_manager::SceneLoadedHandler);
    callbacks.activeSceneChanged.Register(&OnActiveSceneChanged);
}

// Has to mirror Initialize handler for handler, or a callback would stay registered after
// clean-up.
void LightmapSettingsManager::Cleanup()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded);
    callbacks.beforeLoadedSceneAwake.Unregister(&lightmap_manager::SceneLoadedHandler);
    callbacks.activeSceneChanged.Unregister(&OnActiveSceneChanged);
}

void ApplyLightmapIndexRemap(const dynamic_array<BaseRenderer*>& renderers, LightmapIndexRemap baked,
                             LightmapIndexRemap realtime)
{
    // Two zero shifts cannot change an index, whatever the start values are, so the walk is
    // skipped.
    if ((baked.second == 0 && realtime.second == 0) || renderers.empty())
        return;
    for (BaseRenderer* renderer : renderers)
    {
        RendererData& data = renderer->GetRendererData();
        data.lightmapIndex = uint16_t(lightmap_manager::RemapHalf(data.lightmapIndex, baked));
        data.dynamicLightmapIndex = uint16_t(lightmap_manager::RemapHalf(data.dynamicLightmapIndex, realtime));
    }
}

// The search is limited to Renderer types, which is what makes the static cast below valid.
void CollectSceneRenderers(dynamic_array<BaseRenderer*>& out)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Renderer>(), objects, false);
    for (Object* object : objects)
        if (!object->IsPersistent())
            out.push_back(static_cast<Renderer*>(object));
}

void CollectSceneTerrains(dynamic_array<Terrain*>& out)
{
    const ITerrainManager* terrains = GetITerrainManager();
    const RuntimeType* type = terrains != nullptr ? TypeManager::Get().FindTypeByClassID(lightmap_manager::kTerrainPersistentID) : nullptr;
    // The type also stays null without a terrain manager, so past this check the manager pointer
    // can be used.
    if (type == nullptr)
        return;
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(type, objects, false);
    for (Object* object : objects)
        if (!object->IsPersistent())
            if (Terrain* terrain = terrains->ToTerrain(object))
                out.push_back(terrain);
}

// Handles a loaded scene before its objects awake. Depending on the mode it either starts fresh
// scene ranges or merges the scene's own settings into the active ones.
void LightmapSettingsManager::OnSceneLoaded(ZorvaScene* scene, AwakeFromLoadQueue* loaded, int32_t loadMode)
{
    if (scene == nullptr || loaded == nullptr)
        return;
    const int32_t handle = scene->GetHandle();
    LightmapSettings* own = nullptr;
    // The settings are looked for in the load queues because they have not joined the manager
    // slots yet. The first match ends both loops.
    for (int kind = 0; kind < AwakeFromLoadQueue::kMaxQueues && own == nullptr; ++kind)
        for (const AwakeQueueItem& item : loaded->GetItems(kind))
            if (LightmapSettings* settings = object_cast<LightmapSettings>(Object::IDToPointer(item.instanceID)))
            {
                own = settings;
                break;
            }
    LightmapSettings* active = GetLightmapSettings();

    if (loadMode == 0 || loadMode == 2)
    {
        // The loaded scene becomes the active one, and its managers join the slots only after this step:
        // its own settings are the ones that start the ranges.
        if (LightmapSettings* target = own != nullptr ? own : active)
            target->ResetSceneRanges(handle);
        return;
    }
    if (loadMode != 1 && loadMode != 5)
        return;
    // A merge needs two distinct settings objects; appending one to itself would duplicate its
    // entries.
    if (own == nullptr || active == nullptr || own == active)
        return;

    // Only objects from this load are gathered. Renderers already in the world hold indices that
    // are right and must not shift.
    dynamic_array<BaseRenderer*> renderers(kMemTempAlloc);
    dynamic_array<Terrain*> terrains(kMemTempAlloc);
    const ITerrainManager* terrainManager = GetITerrainManager();
    for (int kind = 0; kind < AwakeFromLoadQueue::kMaxQueues; ++kind)
        for (const AwakeQueueItem& item : loaded->GetItems(kind))
        {
            Object* object = Object::IDToPointer(item.instanceID);
            if (Renderer* renderer = object_cast<Renderer>(object))
                renderers.push_back(renderer);
            else if (Terrain* terrain = terrainManager != nullptr ? terrainManager->ToTerrain(object) : nullptr)
                terrains.push_back(terrain);
        }

    EnlightenSceneMapping& ownMapping = own->GetEnlightenSceneMapping();
    if (!own->GetLightmaps().empty() || ownMapping.HasSystemsOrProbeSets())
    {
        if (own->GetLightmapsMode() != active->GetLightmapsMode())
            WarningStringMsg("The loaded level has a different lightmaps mode than the current one. Current: %s. "
                             "Loaded: %s. Will use: %s.",
                             GetLightmapsModeName(active->GetLightmapsMode()),
                             GetLightmapsModeName(own->GetLightmapsMode()),
                             GetLightmapsModeName(active->GetLightmapsMode()));
        // Counts before anything is appended.
        const LightmapIndexRemap baked = {0, int32_t(active->GetLightmaps().size())};
        // With 3 lightmaps and 2 system atlases in the active settings, a loaded renderer's index
        // pair (0, 1) becomes (3, 3). Taken after the append, these counts would include the new
        // entries and push the indices too far.
        const LightmapIndexRemap realtime = {0, int32_t(active->GetEnlightenSceneMapping().GetSystemAtlases().size())};
        ApplyLightmapIndexRemap(renderers, baked, realtime);
        lightmap_manager::OffsetTerrains(terrains, baked, realtime);
        active->AppendLightmaps(handle, own->GetLightmaps());
        if (ownMapping.HasSystemsOrProbeSets())
        {
            // A mapping without ranges gets one that spans all its systems and probe sets, so the
            // appended part can later be found by this scene's handle.
            if (ownMapping.GetSceneRanges().empty())
                AddSceneRange(ownMapping.GetSceneRanges(), handle, 0, int32_t(ownMapping.GetSystems().size()), 0,
                              int32_t(ownMapping.GetProbesets().size()));
            active->GetEnlightenSceneMapping().AppendSceneMapping(handle, ownMapping);
        }
    }
    // The probe asset is replaced, not merged, and a scene without probe positions leaves the
    // active one in place.
    if (own->HasLightProbePositions())
        active->SetLightProbes(own->GetLightProbes());
    if (IEnlighten* enlighten = GetIEnlighten())
        enlighten->ApplyCurrentSceneData(handle);
}

// Cuts the scene's realtime mapping and its lightmaps out of the active settings, then closes the
// gaps in the indices of the renderers and terrains still found.
void LightmapSettingsManager::OnSceneUnloaded(ZorvaScene* scene)
{
    LightmapSettings* active = GetLightmapSettings();
    if (active == nullptr || scene == nullptr)
        return;
    const int32_t handle = scene->GetHandle();
    EnlightenSceneMapping& mapping = active->GetEnlightenSceneMapping();
    const int32_t range = FindSceneRange(mapping.GetSceneRanges(), handle);
    // The mapping is searched by handle; a scene that added no systems or probe sets has no range,
    // and realtime indices then stay put.
    const LightmapIndexRemap realtime = range >= 0 ? mapping.RemoveSceneMapping(range) : kNoLightmapIndexRemap;
    const LightmapIndexRemap baked = active->RemoveLightmaps(handle);
    // Unlike on load, this covers renderers of all scenes, since lightmaps appended after the
    // removed run have moved down too.
    dynamic_array<BaseRenderer*> renderers(kMemTempAlloc);
    CollectSceneRenderers(renderers);
    ApplyLightmapIndexRemap(renderers, baked, realtime);
    dynamic_array<Terrain*> terrains(kMemTempAlloc);
    CollectSceneTerrains(terrains);
    lightmap_manager::OffsetTerrains(terrains, baked, realtime);
    // The GI kit gives up the scene's systems and probe sets: what the cut mapping still lists stays.
    if (IEnlighten* enlighten = GetIEnlighten())
        enlighten->ApplySceneData(handle, core::string(), mapping);
}

void LightmapSettingsManager::OnActiveSceneChanged(ZorvaScene* previous, ZorvaScene* next)
{
    if (previous == nullptr || next == nullptr)
        return;
    // Level managers are stored per scene from kFirstLevelManagerSlot on, so the global slot 22 is
    // turned into an index relative to it.
    constexpr int kSlot = 22 - ZorvaScene::kFirstLevelManagerSlot;
    LightmapSettings* source = object_cast<LightmapSettings>(Object::IDToPointer(previous->GetLevelManagerID(kSlot)));
    LightmapSettings* destination = object_cast<LightmapSettings>(Object::IDToPointer(next->GetLevelManagerID(kSlot)));
    if (source != nullptr && destination != nullptr)
        CopyLightmapSettings(*destination, *source);
}
