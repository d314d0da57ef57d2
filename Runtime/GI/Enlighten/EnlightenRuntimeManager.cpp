/*
 * Keeps the GI kit's systems, probe sets, lights, environment and solve parameters in step with
 * the loaded scene, and brings the kit's results back as textures and probe coefficients. Loading
 * a scene only queues its data; applying it commits the data, compares the wanted hashes with
 * those in the kit and removes or adds the difference. The frame update then renders albedo, sends
 * what changed, runs the kit and uploads dirty atlases. Kit objects point straight into the data
 * store, the atlas images and the probe output, so memory is freed or moved only after the kit has
 * been flushed.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Platform/Enlighten/EnlightenLights.h"
#include "Platform/Enlighten/GeoMemory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/SkyboxProcessor.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/ZorvaGPUTexture.h"
#include "Runtime/GI/Enlighten/ZorvaGPUTextureUpdater.h"
#include "Runtime/GI/EnvironmentHash.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/GI/RealtimeGILights.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
namespace gi_runtime
{
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kTextureFormatRGBA32 = 4;
constexpr int32_t kTextureFormatRGB9e5 = 22;

// Starting value until the graphics-caps callback chooses one. The manager keeps its own copy from
// the time it created the update manager and compares the two each update.
int32_t s_IrradianceTextureFormat = kTextureFormatRGB9e5;
EnlightenRuntimeManager* s_Manager = nullptr;
// The allocator installed in the kit. It has to outlive the manager, whose destructor still
// releases kit objects.
Geo::AnsiAllocator* s_KitAllocator = nullptr;

// Pending albedo lists hold each GUID once, in order.
Hash128 GuidAsHash(const Geo::GeoGuid& guid)
{
    return Hash128::FromHalves(guid.A, guid.B);
}

core::string GuidString(const Geo::GeoGuid& guid)
{
    return Hash128ToString(GuidAsHash(guid));
}

bool LightsUseLinearIntensity()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetLightsUseLinearIntensity();
}

int32_t BytesPerTexel(int32_t format)
{
    return int32_t(GetBytesFromTextureFormat(TextureFormat(format)));
}

// A linear search that gives the first system with this hash, or null. The pointer leads into the
// mapping's own array, so it is good only while the mapping stays unchanged.
const EnlightenSystemInformation* FindSystemByDataHash(const EnlightenSceneMapping& mapping, const Hash128& hash)
{
    for (const EnlightenSystemInformation& system : mapping.GetSystems())
        if (system.radiositySystemHash == hash)
            return &system;
    return nullptr;
}

// Collects the hashes the mapping names, replacing whatever the two sets held. The mapping may
// name a hash more than once; sorting the sets is what drops the repeats.
void GetWantedKeys(const EnlightenSceneMapping& mapping, SortedHashArray<Hash128>& systems,
                   SortedHashArray<Hash128>& probeSets)
{
    dynamic_array<Hash128> keys(kMemTempAlloc);
    mapping.GetRadiositySystemHashes(keys);
    systems.Assign(keys.data(), keys.size());
    keys.clear();
    mapping.GetProbeSetHashes(keys);
    probeSets.Assign(keys.data(), keys.size());
}

// The light probes' sets by hash and the total probe count; an empty table without light probes.
int32_t GetLightProbeTable(ProbeSetTable& table)
{
    // Without active light probes the table is left as it was passed in, so callers hand over a
    // fresh one.
    LightProbes* probes = GetActiveLightProbes();
    if (probes == nullptr)
        return 0;
    BuildProbeSetTable(probes->GetData(), table);
    return GetProbeCount(probes->GetData());
}

void FrameUpdate()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void OnGraphicsInitialized()
{
    // A format chosen after an update manager exists is not pushed to it here.
    // MustRecreateUpdateManager sees the difference in the next update and the manager is rebuilt
    // with the new format.
    SetEnlightenIrradianceTextureFormat(ChooseEnlightenIrradianceTextureFormat());
}

void OnPlayerShutdown()
{
    ShutdownEnlightenRuntimeManager();
}

void InitializeAtStart(void*)
{
    InitializeEnlightenRuntimeManager();
}

// No clean-up function: the player-shutdown callback destroys the manager.
RuntimeInitCallbackRegistration s_Registration(&InitializeAtStart, nullptr, 100);
} // namespace gi_runtime
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Process-wide choices.

EnlightenRemovedLightKeys::EnlightenRemovedLightKeys(size_t count) : m_Keys(m_OnStack)
{
    // Small counts use the array inside the object, and larger ones take temporary memory. The
    // pointer itself records which case applies: the destructor frees it when it no longer points
    // at the inner array.
    if (count > kStackKeys)
        m_Keys = static_cast<Hash128*>(
            AllocateWithLabel(count * sizeof(Hash128), alignof(Hash128), kMemTempAlloc, 0, __FILE__, __LINE__));
}

EnlightenRemovedLightKeys::~EnlightenRemovedLightKeys()
{
    if (m_Keys != m_OnStack)
        FreeWithLabel(m_Keys, kMemTempAlloc);
}

// Share of the processors, cut down to a whole number and kept between 1 and the processor count.
// With 8 processors, 25 percent gives 2 threads; 10 percent gives 0.8, cut to 0 and raised to 1;
// 250 percent is clamped to 100 and gives 8.
int32_t ComputeEnlightenWorkerThreadCount(int32_t processorCount, int32_t cpuUsagePercent)
{
    const float share = std::clamp(float(cpuUsagePercent) / 100.0f, 0.0f, 1.0f);
    int32_t count = int32_t(float(processorCount) * share);
    count = std::min(count, processorCount);
    return count < 2 ? 1 : count;
}

// Prefers the shared-exponent format where the device can sample it exactly. With the RGBA32
// fallback, CreateUpdateManager asks the kit for RGBM output instead, so this choice also decides
// how irradiance is encoded.
int32_t ChooseEnlightenIrradianceTextureFormat()
{
    return GetGraphicsCaps().IsFormatSupported(kFormatRGB9E5_UFloat, kUsageSample, kFormatSupportExact)
               ? gi_runtime::kTextureFormatRGB9e5
               : gi_runtime::kTextureFormatRGBA32;
}

int32_t GetEnlightenIrradianceTextureFormat()
{
    return gi_runtime::s_IrradianceTextureFormat;
}

void SetEnlightenIrradianceTextureFormat(int32_t format)
{
    gi_runtime::s_IrradianceTextureFormat = format;
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return gi_runtime::s_Manager;
}

void InitializeEnlightenRuntimeManager()
{
    // A second call does nothing, so the manager, its allocator and the callbacks are set up once
    // until the shutdown.
    if (gi_runtime::s_Manager != nullptr)
        return;
    gi_runtime::s_KitAllocator = ZORVA_NEW(Geo::AnsiAllocator, kMemGI);
    // Installed before the manager is made, so that kit memory taken on the manager's behalf comes
    // from this allocator and can be given back to it at shutdown.
    Geo::GeoInstallMemoryAllocator(gi_runtime::s_KitAllocator);
    gi_runtime::s_Manager = ZORVA_NEW(EnlightenRuntimeManager, kMemGI)();
    SetIEnlighten(gi_runtime::s_Manager);
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    if (!callbacks.playerShutdown.IsRegistered(&gi_runtime::OnPlayerShutdown))
        callbacks.playerShutdown.Register(&gi_runtime::OnPlayerShutdown);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_EnlightenRuntimeUpdate] = &gi_runtime::FrameUpdate;
    if (!callbacks.graphicsCapsInitialized.IsRegistered(&gi_runtime::OnGraphicsInitialized))
        callbacks.graphicsCapsInitialized.Register(&gi_runtime::OnGraphicsInitialized);
}

void ShutdownEnlightenRuntimeManager()
{
    if (gi_runtime::s_Manager == nullptr)
        return;
    // The interface and the frame callback are withdrawn before the manager is deleted, so neither
    // can reach it while it is being taken down.
    SetIEnlighten(nullptr);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_EnlightenRuntimeUpdate] = nullptr;
    ZORVA_DELETE(gi_runtime::s_Manager, kMemGI);
    gi_runtime::s_Manager = nullptr;
    // The allocator leaves the kit only after the manager's destructor has released its kit
    // objects; uninstalling it earlier would free those blocks through something other than what
    // allocated them.
    Geo::GeoInstallMemoryAllocator(nullptr);
    ZORVA_DELETE(gi_runtime::s_KitAllocator, kMemGI);
    gi_runtime::s_KitAllocator = nullptr;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.graphicsCapsInitialized.Unregister(&gi_runtime::OnGraphicsInitialized);
    callbacks.playerShutdown.Unregister(&gi_runtime::OnPlayerShutdown);
}

// ---------------------------------------------------------------------------------------------------------------
// The falloff table.

ZorvaInputLightFalloffTable* ZorvaInputLightFalloffTable::Create()
{
    // Thirteen distances for entries 2 to 14, falling from far to near. The two ends of the table
    // are set by hand: 0 at entries 0 and 1, and 1 at entry 15.
    static const float kDistances[13] = {0.68138516f, 0.5345225f,  0.44320264f, 0.37796447f, 0.32732683f,
                                         0.2857143f,  0.25f,       0.2182179f,  0.18898223f, 0.1611646f,
                                         0.13363062f, 0.10482848f, 0.071428575f};
    ZorvaInputLightFalloffTable* table = ZORVA_NEW(ZorvaInputLightFalloffTable, kMemGI)();
    table->m_Values = static_cast<float*>(AllocateWithLabel(kSize * sizeof(float), 16, kMemGI, 0, __FILE__, __LINE__));
    table->m_Values[0] = 0.0f;
    table->m_Values[1] = 0.0f;
    for (int32_t n = 2; n <= 14; ++n)
    {
        // The falloff function takes the squared distance. Entry 8, for example, reads the
        // distance 0.25 and evaluates the falloff at 0.0625.
        const float d = kDistances[n - 2];
        table->m_Values[n] = EvaluateLightFalloff(d * d);
    }
    table->m_Values[15] = 1.0f;
    return table;
}

ZorvaInputLightFalloffTable::~ZorvaInputLightFalloffTable()
{
    FreeWithLabel(m_Values, kMemGI);
}

void ZorvaInputLightFalloffTable::Release()
{
    // fetch_sub gives the count before the decrement, so 1 means this was the last reference.
    // Acquire-release ordering makes the other owners' earlier work on the table visible before it
    // is deleted.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ZORVA_DELETE(this, kMemGI);
}

// ---------------------------------------------------------------------------------------------------------------
// Light keys and records.

Hash128 ComputeEnlightenLightKey(const SharedLightData& light)
{
    // The key identifies the light's state as well as the light: it covers the properties and the
    // baking mode. A light that changes therefore gets a new key, and SynchroniseLights sees the
    // old key as removed and the new one as added, with no separate path for updates.
    const Hash128 properties = ComputeLightPropertyHash(light);
    const LightBakingOutput& baking = light.bakingOutput;
    // A light that is not baked counts as realtime whatever bake type is stored with it, so a
    // leftover bake type does not change its key.
    const int32_t bakeType = baking.isBaked ? baking.lightmapBakeMode.lightmapBakeType : int32_t(kLightmapRealtime);
    const int32_t mixedMode = baking.lightmapBakeMode.mixedLightingMode;
    Hash128 digest;
    SpookyHash128(&bakeType, sizeof(bakeType), digest);
    SpookyHash128(&mixedMode, sizeof(mixedMode), digest);
    Hash128 key = properties;
    SpookyHash128(digest.bytes, sizeof(digest.bytes), key);
    return key;
}

// Turns engine light data into the flat record the kit lights are filled from. The record borrows
// the falloff table as a raw pointer, so the table has to live as long as records or kit lights
// that use it.
EnlightenLightRecord MakeEnlightenLightRecord(const SharedLightData& light, const Hash128& key, bool linearIntensity,
                                              const float* fallbackFalloffTable)
{
    // Zeroed first, because some fields are written for certain types only: the two spot angles
    // stay 0 for lights other than spots.
    EnlightenLightRecord record{};
    record.key[0] = key.GetHalf(0);
    record.key[1] = key.GetHalf(1);
    record.type = light.type;
    const Vector3f position = light.localToWorld.GetPosition();
    const Vector3f forward = light.localToWorld.GetAxisZ();
    for (int c = 0; c < 3; ++c)
    {
        record.position[c] = position[c];
        // A point light has no direction, so its rotation is not carried into the record.
        record.direction[c] = light.type == kLightPoint ? 0.0f : forward[c];
    }
    // The bounce intensity scales the colour in both branches, since the kit computes bounced
    // light only.
    const float bounce = light.bounceIntensity;
    if (linearIntensity)
    {
        for (int c = 0; c < 4; ++c)
            record.colour[c] = light.finalColor[c] * bounce;
    }
    else
    {
        // Here the intensity is applied before the conversion to linear, not after. A channel of
        // 0.5 with intensity 2 and bounce 1 is converted as 1.0; converting 0.5 first and then
        // doubling it would give a darker light. The fourth component is scaled but not converted.
        const float scale = light.intensity * bounce;
        for (int c = 0; c < 3; ++c)
            record.colour[c] = LightChannelToLinear(light.color[c] * scale);
        record.colour[3] = light.intensity * light.color.a * bounce;
    }
    // Rectangle and disc lights keep their reach in a field of their own.
    record.range = light.type == kLightRectangle || light.type == kLightDisc ? light.areaRange : light.range;
    if (light.type == kLightSpot)
    {
        // Full cone angle from degrees to radians: 90 degrees becomes about 1.571. The inner angle
        // shrinks the tangent of the half angle, not the angle itself, so the same light gets 2 *
        // atan(0.71875), about 1.246 radians or 71.4 degrees.
        record.spotAngle = light.spotAngle / 360.0f * 2.0f * gi_runtime::kPi;
        record.innerSpotAngle = 2.0f * std::atan(0.71875f * std::tan(record.spotAngle * 0.5f));
    }
    // Light data made while no GI manager existed holds no table: the manager's is the one every light shares.
    record.falloffTable = light.giFalloffTable != nullptr ? light.giFalloffTable->GetValues() : fallbackFalloffTable;
    // The owner's ID lets SynchroniseLights find the light again and read its present state
    // instead of this snapshot.
    record.owner = light.ownerInstanceID;
    return record;
}

// ---------------------------------------------------------------------------------------------------------------
// The manager.

EnlightenRuntimeManager::EnlightenRuntimeManager()
    : m_PendingAlbedoSystems(kMemGI), m_PendingAlbedoApplication(kMemGI), m_KitLights(kMemGI),
      m_VisibleLights(kMemGI), m_ProbeOutput(kMemDynamicArray), m_SystemsInKit(kMemGI), m_ProbeSetsInKit(kMemGI)
{
    // Any mode other than 2 marks the parameters as not yet sent. SendSolveParameters sets 2 when
    // it sends them, and also replaces the temporal value given here.
    m_SolveParameters.m_Mode = 1;
    m_SolveParameters.m_IndirectOutputScale = 1.0f;
    m_SolveParameters.m_TemporalValue = 0.9f;
    m_SolveParameters.m_BounceScale = 1.0f;
    m_SolveParameters.m_Reserved0 = 0.0625f;
    m_SolveParameters.m_TemporalCoherenceThreshold = 1.0f;
    m_SolveParameters.m_Flags = 0x3C;
    // The update asks these two questions through function pointers, so the answers can be
    // supplied from elsewhere without touching the settings.
    m_Queries.realtimeGI = &IsRealtimeGIEnabled;
    m_Queries.realtimeEnvironment = &IsRealtimeEnvironmentLightingEnabled;
    // The standard library may answer 0 when it cannot tell the processor count; one processor is
    // assumed then, which keeps the thread count at 1.
    const unsigned processors = std::thread::hardware_concurrency();
    m_ProcessorCount = processors == 0 ? 1 : int32_t(processors);
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // Runs while the update manager still exists, because it queues the removal of systems and
    // probe sets and then needs the manager to carry them out.
    Reset();
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->ShutdownWorker();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // The kit was given this buffer and the falloff table by address, so both are let go only
    // after the worker has been shut down.
    if (m_EnvironmentBuffer != nullptr)
        FreeWithLabel(m_EnvironmentBuffer, kMemGI);
    if (m_FalloffTable != nullptr)
        m_FalloffTable->Release();
}

// Follows the renderer to its system in the scene mapping, from there to the hash of the system's
// data, and from the hash to the GUID the kit knows. False means that one of these links is
// absent, for example because the system is not in the kit, and nothing was queued.
bool EnlightenRuntimeManager::RequestAlbedoUpdate(int32_t rendererInstanceID)
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* renderer = mapping.FindRendererInformation(rendererInstanceID);
    // The system index comes from scene data, so it is checked against both ends of the array
    // before use.
    if (renderer == nullptr || renderer->systemId < 0 || size_t(renderer->systemId) >= mapping.GetSystems().size())
        return false;
    const Hash128& hash = mapping.GetSystems()[size_t(renderer->systemId)].radiositySystemHash;
    const EnlightenKitObjectRecord* record = m_SystemsInKit.Find(hash);
    if (record == m_SystemsInKit.end())
        return false;
    InsertSortedGuid(m_PendingAlbedoSystems, record->guid);
    return true;
}

void EnlightenRuntimeManager::RequestAlbedoUpdateAll()
{
    for (const auto& entry : m_Systems)
        InsertSortedGuid(m_PendingAlbedoSystems, entry.first);
}

void EnlightenRuntimeManager::GetGIDataFolder(int32_t sceneHandle, core::string& folder)
{
    core::string path;
    if (ZorvaScene* scene = GetSceneManager().GetSceneByHandle(sceneHandle))
    {
        // A scene outside the build list has index -1 and is found by its own path; a scene in the
        // list uses the path recorded in the build settings.
        const int32_t index = scene->GetBuildIndex();
        const BuildSettings* build = GetBuildSettingsPtr();
        path = index == -1 || build == nullptr ? scene->GetPath() : build->GetScenePathAt(index);
    }
    folder = GetGIDataFolderForScenePath(path);
}

// Without lightmap settings an empty mapping is applied. No hash is wanted then, so the systems
// and probe sets in the kit are taken out and their data is unloaded.
void EnlightenRuntimeManager::ApplyCurrentSceneData(int32_t sceneHandle)
{
    core::string folder;
    GetGIDataFolder(sceneHandle, folder);
    LightmapSettings* settings = GetLightmapSettings();
    const EnlightenSceneMapping empty;
    ApplySceneData(sceneHandle, folder, settings != nullptr ? settings->GetEnlightenSceneMapping() : empty);
}

// Reads the scene's data files into the store as pending entries. The kit does not see them until
// ApplySceneData commits the scene, so loading leaves the running solve alone.
bool EnlightenRuntimeManager::LoadSceneData(int32_t sceneHandle, const core::string& folder,
                                            const EnlightenSceneMapping& mapping)
{
    SortedHashArray<Hash128> systems(kMemTempAlloc), probeSets(kMemTempAlloc);
    gi_runtime::GetWantedKeys(mapping, systems, probeSets);
    // Sorting also drops duplicates, so data named twice by the mapping is read from disk once.
    systems.Sort();
    probeSets.Sort();
    for (const Hash128& hash : systems)
    {
        RadiosityData data;
        // Data that cannot be loaded is passed over and the rest still loads; the return value
        // stays true. If the hash is still wanted when the scene is applied, AddSystem reports it
        // as missing.
        if (LoadRadiosityData(folder, hash, data))
            m_DataStore.AddPendingSystem(sceneHandle, data);
    }
    for (const Hash128& hash : probeSets)
    {
        ProbeSetData data;
        if (LoadProbeSetData(folder, hash, data))
            m_DataStore.AddPendingProbeSet(sceneHandle, data);
    }
    // Lets the frame update go past its suspension check again.
    m_Suspended = 0;
    return true;
}

// Makes the kit hold what the mapping wants. The order matters: wait for the kit, commit the
// loaded data, settle the size of the probe output while no probe set writes into it, and only
// then exchange systems and probe sets and unload what is no longer wanted.
void EnlightenRuntimeManager::ApplySceneData(int32_t sceneHandle, const core::string&,
                                             const EnlightenSceneMapping& mapping)
{
    // Committing and unloading change data the kit's threads may be reading, so their queued work
    // is finished first.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushAndWait();
    SortedHashArray<Hash128> wantedSystems(kMemTempAlloc), wantedProbeSets(kMemTempAlloc);
    gi_runtime::GetWantedKeys(mapping, wantedSystems, wantedProbeSets);
    m_DataStore.CommitScene(sceneHandle);

    // The probe output holds the light probes' total count; probe sets that left the light probes' list
    // take every probe set out of the kit first, since their output slices move.
    ProbeSetTable table(kMemTempAlloc);
    const int32_t probeCount = gi_runtime::GetLightProbeTable(table);
    SortedHashArray<Hash128> listed(kMemTempAlloc);
    for (const ProbeSetTableEntry& entry : table)
        listed.Add(entry.key);
    SortedHashArrayChanges<EnlightenKitObjectRecord, Hash128> changes;
    // Removed means in the kit but no longer listed by the light probes; added means listed but
    // not yet in the kit.
    if (Difference(m_ProbeSetsInKit, listed, changes) != 0)
    {
        if (!changes.removed.empty())
        {
            SortedHashArray<Hash128> none(kMemTempAlloc);
            // The data stays loaded here, since probe sets that are still wanted are put back
            // further down at their new offsets.
            SynchroniseProbeSets(none, table, false);
            // With additions alone the buffer is resized only if it is empty or no probe set is in
            // the kit. Otherwise the sets already there keep writing to the addresses they were
            // given, and a resize could move the storage under them.
            ResizeProbeOutput(probeCount);
        }
        else if (m_ProbeOutput.empty() || m_ProbeSetsInKit.empty())
            ResizeProbeOutput(probeCount);
    }
    else if (table.empty())
        ResizeProbeOutput(probeCount);

    // Creating the manager also puts everything loaded so far into it, so the synchronisation that
    // follows may find little left to do.
    if (m_UpdateManager == nullptr)
        CreateUpdateManager();
    SynchroniseSystems(wantedSystems, true, &mapping);
    SynchroniseProbeSets(wantedProbeSets, table, true);
    m_DataStore.UnloadSystemsNotIn(wantedSystems);
    m_DataStore.UnloadProbeSetsNotIn(wantedProbeSets);
    if (m_UpdateManager == nullptr)
        CreateUpdateManager();
    // The second pass works from what the store really holds after the unloading. It also fills a
    // manager that could be created only at the second attempt.
    SynchroniseSystems(m_DataStore.GetLoadedSystemHashes(), true, &mapping);
    SynchroniseProbeSets(m_DataStore.GetLoadedProbeSetHashes(), table, true);

    // The light probes take their realtime coefficients from the probe output, and listeners are
    // told only if that call reports a change.
    if (LightProbes* probes = GetActiveLightProbes())
        if (SetRealtimeCoefficients(*probes, &m_ProbeOutput))
            GetModuleCallbackRecord().probeDataChanged.Invoke();
    PublishOutputTextures(mapping);
}

void EnlightenRuntimeManager::ResizeProbeOutput(int32_t probeCount)
{
    // The kit's threads write probe results straight into this array, so they have to be idle
    // before it is resized or cleared.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushAndWait();
    SphericalHarmonicsL2 zero;
    zero.SetZero();
    // Only new elements get the initial value from the resize; the loop then clears those kept
    // from before, whose old values belonged to another probe layout. A negative count is taken as
    // 0.
    m_ProbeOutput.resize_initialized(size_t(std::max(probeCount, 0)), zero);
    for (SphericalHarmonicsL2& probe : m_ProbeOutput)
        probe = zero;
}

// Being listed here is not enough: the update manager must exist and have the system enabled too.
bool EnlightenRuntimeManager::IsSystemRegistered(const Hash128& hash)
{
    const EnlightenKitObjectRecord* record = m_SystemsInKit.Find(hash);
    return record != m_SystemsInKit.end() && m_UpdateManager != nullptr &&
           m_UpdateManager->IsSystemEnabled(record->guid);
}

bool EnlightenRuntimeManager::IsProbeSetRegistered(const Hash128& hash)
{
    const EnlightenKitObjectRecord* record = m_ProbeSetsInKit.Find(hash);
    return record != m_ProbeSetsInKit.end() && m_UpdateManager != nullptr &&
           m_UpdateManager->IsProbeSetEnabled(record->guid);
}

// The table is shared by systems and probe sets, so this also answers for a probe set's GUID. An
// unknown GUID gives a default hash.
Hash128 EnlightenRuntimeManager::GetSystemDataHash(const Geo::GeoGuid& guid) const
{
    const auto found = m_DataOfObject.find(guid);
    return found != m_DataOfObject.end() ? found->second : Hash128();
}

// An unknown hash gives the zero GUID, which callers have to treat as no system.
Geo::GeoGuid EnlightenRuntimeManager::GetSystemGuid(const Hash128& dataHash)
{
    const EnlightenKitObjectRecord* record = m_SystemsInKit.Find(dataHash);
    return record != m_SystemsInKit.end() ? record->guid : Geo::GeoGuid{0, 0};
}

// On success the pointer leads into the data store and lasts until that system's data is unloaded.
// On failure the caller's pointer is left unchanged.
bool EnlightenRuntimeManager::GetInputWorkspace(const Hash128& hash, const Enlighten::InputWorkspace*& workspace)
{
    const RadiosityData* data = m_DataStore.FindSystem(hash);
    if (data == nullptr || data->inputWorkspace == nullptr)
        return false;
    workspace = data->inputWorkspace;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The kit's update manager and its threads.

int32_t EnlightenRuntimeManager::ComputeWorkerThreadCount() const
{
    // Without graphics settings the usage is 0, which still gives one worker thread.
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const int32_t usage =
        settings != nullptr ? settings->GetTierSettings(GetGraphicsCaps().activeTier).realtimeGICPUUsage : 0;
    return ComputeEnlightenWorkerThreadCount(m_ProcessorCount, usage);
}

// Thread count, irradiance format and lightmap mode are fixed when the update manager is created,
// so a change in one of them needs a new manager. The values compared with are those
// CreateUpdateManager recorded.
bool EnlightenRuntimeManager::MustRecreateUpdateManager() const
{
    const LightmapSettings* settings = GetLightmapSettings();
    const int32_t mode = settings != nullptr ? settings->GetLightmapsMode() : 0;
    return ComputeWorkerThreadCount() != m_WorkerThreadCount || GetEnlightenIrradianceTextureFormat() != m_OutputFormat ||
           mode != m_LightmapsMode;
}

// Creation can fail, so the result may still be null.
HLRTManager* EnlightenRuntimeManager::GetOrCreateUpdateManager()
{
    if (m_UpdateManager == nullptr)
        CreateUpdateManager();
    return m_UpdateManager;
}

// Replaces the update manager and refills it from the data store. Systems and probe sets leave the
// old manager first, with their data kept loaded, and are added again at the end. If the new
// manager cannot be made, the pointer stays null and the other methods skip their kit calls.
void EnlightenRuntimeManager::CreateUpdateManager()
{
    SortedHashArray<Hash128> none(kMemTempAlloc);
    const ProbeSetTable noProbes(kMemTempAlloc);
    SynchroniseSystems(none, false, nullptr);
    SynchroniseProbeSets(none, noProbes, false);
    if (m_UpdateManager != nullptr)
    {
        // Queued work, including the removals just asked for, has to finish before the worker
        // stops.
        m_UpdateManager->FlushAndWait();
        m_UpdateManager->ShutdownWorker();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // These sets and the hash describe what the old manager had been told. Clearing them makes the
    // next light and environment steps see everything as new and send it again.
    m_KitLights.Clear();
    m_VisibleLights.Clear();
    m_EnvironmentHash = Hash128();

    const LightmapSettings* settings = GetLightmapSettings();
    // The three values are recorded as they are used here, so that MustRecreateUpdateManager
    // compares against what this manager was built with.
    m_OutputFormat = GetEnlightenIrradianceTextureFormat();
    m_LightmapsMode = settings != nullptr ? settings->GetLightmapsMode() : 0;
    m_WorkerThreadCount = ComputeWorkerThreadCount();
    Enlighten::UpdateManagerProperties properties;
    properties.m_GpuTextureAllocator = nullptr;
    properties.m_IrradianceOutputFormat =
        m_OutputFormat == gi_runtime::kTextureFormatRGB9e5 ? Enlighten::kIrradianceOutputRGB9E5
                                                           : Enlighten::kIrradianceOutputRGBM;
    properties.m_CubemapOutputFormat = 0;
    properties.m_OutputFormatByteOrder = 1;
    // Only the two modes have a solve type; any other mode solves as non-directional.
    properties.m_SolveType =
        m_LightmapsMode == kCombinedDirectionalLightmapsMode ? Enlighten::kSolveTypeDirectional
                                                             : Enlighten::kSolveTypeNonDirectional;
    properties.m_Reserved0 = 4;
    properties.m_Reserved1 = 0;
    properties.m_ThreadGroup = HLRTThreadGroup::Create(m_WorkerThreadCount);
    properties.m_WorkerThreadAffinity = ~uint64_t(0);
    m_UpdateManager = HLRTManager::Create(properties);
    if (m_UpdateManager == nullptr)
    {
        // No manager was made to take over the thread group, so it is released here.
        properties.m_ThreadGroup->Release();
        ErrorStringMsg("Error creating the Enlighten update manager: out of memory.");
        return;
    }
    // Forced, because a new manager has not received any parameters even if the values match the
    // last ones sent.
    SendSolveParameters(true);
    ProbeSetTable table(kMemTempAlloc);
    gi_runtime::GetLightProbeTable(table);
    LightmapSettings* current = GetLightmapSettings();
    SynchroniseSystems(m_DataStore.GetLoadedSystemHashes(), true,
                       current != nullptr ? &current->GetEnlightenSceneMapping() : nullptr);
    SynchroniseProbeSets(m_DataStore.GetLoadedProbeSetHashes(), table, true);
}

// Sends the solve parameters when the caller forces it, a lighting setting changed, the resend
// flag is set, or nothing has been sent yet (the mode is not 2). In other frames it returns early,
// so the update can call it each time at little cost.
void EnlightenRuntimeManager::SendSolveParameters(bool force)
{
    if (m_UpdateManager == nullptr)
        return;
    // Used as they stand when there are no lightmap settings.
    float bounce = 1.0f, indirect = 1.0f, threshold = 1.0f;
    if (const LightmapSettings* settings = GetLightmapSettings())
    {
        const GISettings& gi = settings->GetGISettings();
        bounce = gi.m_BounceScale;
        indirect = gi.m_IndirectOutputScale;
        threshold = gi.m_TemporalCoherenceThreshold;
    }
    Enlighten::UpdateManagerWorkerProperties& p = m_SolveParameters;
    const bool changed = p.m_IndirectOutputScale != indirect || p.m_BounceScale != bounce ||
                         p.m_TemporalCoherenceThreshold != threshold;
    if (!force && !changed && (p.m_Flags & Enlighten::kWorkerPropertiesResendFlag) == 0 && p.m_Mode == 2)
        return;
    p.m_TemporalValue = 0.2f;
    // The flag asks for one resend, so it is cleared as part of that send; left set, it would
    // cause another send every frame.
    p.m_Flags = uint8_t(p.m_Flags & ~Enlighten::kWorkerPropertiesResendFlag);
    p.m_IndirectOutputScale = indirect;
    p.m_BounceScale = bounce;
    p.m_TemporalCoherenceThreshold = threshold;
    p.m_Mode = 2;
    m_UpdateManager->SetWorkerProperties(p);
    m_UpdateManager->SetAllUpdateCounters(-1);
}

// ---------------------------------------------------------------------------------------------------------------
// Systems, probe sets and atlases.

void EnlightenRuntimeManager::SynchroniseSystems(SortedHashArray<Hash128>& wanted, bool releaseData,
                                                 const EnlightenSceneMapping* mapping)
{
    SortedHashArrayChanges<EnlightenKitObjectRecord, Hash128> changes;
    // The difference is a separate copy, so the loops below can change the set of systems in the
    // kit while they run. A system that fails to be added is not entered in that set and comes up
    // as added again at the next synchronisation that wants it.
    if (Difference(m_SystemsInKit, wanted, changes) == 0)
        return;
    for (const EnlightenKitObjectRecord& record : changes.removed)
        RemoveSystem(record);
    const EnlightenSceneMapping empty;
    for (const Hash128& hash : changes.added)
        AddSystem(hash, mapping != nullptr ? *mapping : empty);
    // The unload function is passed as a member pointer, so that systems and probe sets share the
    // same ending.
    FinishSynchronisation(changes.removed, releaseData, &RadiosityDataManager::UnloadSystem);
}

void EnlightenRuntimeManager::FinishSynchronisation(const dynamic_array<EnlightenKitObjectRecord>& removed,
                                                    bool releaseData,
                                                    void (RadiosityDataManager::*unload)(const Hash128&))
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->SetAllUpdateCounters(-1);
    // False is for callers that will put the same objects back, as when the update manager is
    // rebuilt; the store then keeps their data.
    if (!releaseData)
        return;
    // The kit may still read the data of what it was asked to remove until it has run the removals.
    for (const EnlightenKitObjectRecord& record : removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->FlushAndWait();
        (m_DataStore.*unload)(record.hash);
    }
}

// Takes a system out of the kit and out of this manager's tables. The kit destroys the system
// later on its own thread, and only then do its atlas references go back, so the atlas may outlive
// this call by some frames.
void EnlightenRuntimeManager::RemoveSystem(const EnlightenKitObjectRecord& record)
{
    const auto found = m_Systems.find(record.guid);
    if (found != m_Systems.end() && m_UpdateManager != nullptr)
    {
        AtlasedSystem* system = found->second;
        const int32_t index = system->GetCurrentSolutionSpaceIndex();
        // The index can lie past the last solution space if the system has none; the release call
        // is then given a count of 0.
        Enlighten::BaseSystemSolutionSpace* space =
            index < system->GetSolutionSpaceCount() ? system->GetSolutionSpace(index) : nullptr;
        m_UpdateManager->ReleaseSystemSolutionSpaces(&space, space != nullptr ? 1 : 0);
        m_UpdateManager->RemoveSystem(record.guid, 0);
    }
    // The tables are cleared even without an update manager, so that they do not name systems that
    // no longer exist.
    m_DataOfObject.erase(record.guid);
    if (found != m_Systems.end())
        m_Systems.erase(found);
    m_SystemsInKit.Remove(record.hash);
    // The pending list is sorted by GUID. lower_bound gives the first entry not below this one, so
    // equality has to be checked before erasing.
    Geo::GeoGuid* at =
        std::lower_bound(m_PendingAlbedoApplication.begin(), m_PendingAlbedoApplication.end(), record.guid);
    if (at != m_PendingAlbedoApplication.end() && *at == record.guid)
        m_PendingAlbedoApplication.erase(at);
}

// Makes the system, points its two outputs into the atlas images, gives it a solution space and
// only then enters it in the tables. A failure on the way takes the system out of the kit again,
// so the tables list only systems that are complete.
bool EnlightenRuntimeManager::AddSystem(const Hash128& hash, const EnlightenSceneMapping& mapping)
{
    const core::string name = Hash128ToString(hash);
    RadiosityData* data = m_DataStore.FindSystem(hash);
    if (data == nullptr || data->systemCore == nullptr)
    {
        ErrorStringMsg("Error adding Enlighten system data: %s. RadiosityData is missing.", name.c_str());
        return false;
    }
    if (m_UpdateManager == nullptr)
        return false;
    const Enlighten::RadSystemCore& core = *data->systemCore;
    // The cast relies on this update manager allocating its systems as AtlasedSystem.
    AtlasedSystem* system =
        static_cast<AtlasedSystem*>(m_UpdateManager->AllocateSystem(data->inputWorkspace, data->visibilityData, 1));
    if (system == nullptr)
    {
        ErrorStringMsg("Error adding Enlighten system %s: Failed to allocate system.", name.c_str());
        return false;
    }
    // The kit knows the system by its workspace's GUID; a damaged core may name another, and a removal by that
    // one would leave the system in the kit, holding its atlas.
    const Geo::GeoGuid guid = system->GetId();
    if (!m_UpdateManager->AddSystem(system))
    {
        m_UpdateManager->RemoveSystem(guid, 0);
        ErrorStringMsg("Error adding Enlighten system %s: Failed to add system to manager.", name.c_str());
        return false;
    }

    const int32_t formats[2] = {m_OutputFormat, gi_runtime::kTextureFormatRGBA32};
    // The second output, directionality, is always RGBA8; only the irradiance code follows the
    // chosen format.
    const int32_t codes[2] = {m_OutputFormat == gi_runtime::kTextureFormatRGB9e5 ? Enlighten::kTextureFormatRGB9E5
                                                                                 : Enlighten::kTextureFormatRGBA8,
                              Enlighten::kTextureFormatRGBA8};
    ZorvaGPUTexture* textures[2] = {};
    bool failed = false;
    for (int32_t output = 0; output < 2; ++output)
    {
        int32_t rowBytes = 0;
        uint8_t* pixels = GetAtlasOutputPointer(hash, *system, output, mapping, rowBytes);
        (void)formats;
        // The loop goes on after a failed output on purpose. Each lookup takes an atlas reference
        // and the system's destructor gives back one per output, so stopping after the first would
        // return two references for one taken.
        if (pixels == nullptr)
        {
            failed = true;
            continue;
        }
        // The row size is that of the whole atlas, while width and height are the system's own, so
        // each output is written as a rectangle inside the larger image.
        ZorvaGPUTextureUpdater* updater =
            ZorvaGPUTextureUpdater::Create(codes[output], rowBytes, core.m_MetaData.m_OutputWidth,
                                           core.m_MetaData.m_OutputHeight, pixels, GetActiveColorSpace(), output);
        textures[output] = ZorvaGPUTexture::Create(updater);
        if (textures[output] == nullptr)
            failed = true;
    }
    // The system owns its output textures from here, whether or not it gets outputs.
    system->SetOutputTextures(textures[0], textures[1]);
    // A system left in the kit without outputs would still be solved from data the store frees once the system
    // is not registered here: it leaves the kit again, with its atlas references.
    if (failed)
    {
        m_UpdateManager->RemoveSystem(guid, 0);
        ErrorStringMsg("Error adding Enlighten system %s: Failed to get the system texture pointer.", name.c_str());
        return false;
    }
    Enlighten::IGpuTexture* kitTextures[2] = {textures[0], textures[1]};
    // The solution space must use the same irradiance encoding as the update manager, hence the
    // same choice as in CreateUpdateManager.
    Enlighten::BaseSystemSolutionSpace* space = m_UpdateManager->AllocateSystemSolutionSpace(
        &core, kitTextures,
        m_OutputFormat == gi_runtime::kTextureFormatRGB9e5 ? Enlighten::kIrradianceOutputRGB9E5
                                                           : Enlighten::kIrradianceOutputRGBM);
    if (space == nullptr)
    {
        m_UpdateManager->RemoveSystem(guid, 0);
        ErrorStringMsg("Error adding Enlighten system %s: Failed to allocate system solution space.", name.c_str());
        return false;
    }
    system->SetSolutionSpaces(&space, 1);
    // Systems refer to the environment by GUID, so later changes of the environment need no new
    // call per system.
    m_UpdateManager->EnqueueSetSystemEnvironment(guid, m_EnvironmentGuid);

    m_SystemsInKit.Add(EnlightenKitObjectRecord{hash, guid});
    m_Systems[guid] = system;
    m_DataOfObject[guid] = hash;
    // A new system has no albedo yet, so it is queued for rendering at once.
    InsertSortedGuid(m_PendingAlbedoSystems, guid);
    return true;
}

// Atlases hold instance IDs instead of pointers. A texture destroyed elsewhere therefore resolves
// to null here and can be built again, where a stored pointer would dangle.
Texture2D* EnlightenRuntimeManager::ResolveTexture(int32_t instanceID) const
{
    return instanceID != 0 ? object_cast<Texture2D>(Object::IDToPointer(instanceID)) : nullptr;
}

// Finds or makes the atlas the mapping assigns to the system, takes one reference for this output
// and returns the address of the system's first texel in the atlas image. Null means no atlas, no
// texture or a rectangle that does not fit. The reference may have been taken by then; the
// system's destructor gives it back.
uint8_t* EnlightenRuntimeManager::GetAtlasOutputPointer(const Hash128& systemHash, AtlasedSystem& system,
                                                        int32_t output, const EnlightenSceneMapping& mapping,
                                                        int32_t& rowBytes)
{
    rowBytes = 0;
    const EnlightenSystemInformation* info = gi_runtime::FindSystemByDataHash(mapping, systemHash);
    const EnlightenSystemAtlasInformation* atlas = info != nullptr ? mapping.GetSystemAtlas(info) : nullptr;
    // With no atlas set, the system's destructor has no references to return.
    if (atlas == nullptr)
    {
        system.SetAtlas(nullptr);
        return nullptr;
    }
    const int32_t size = atlas->atlasSize;
    const int32_t format = output == 0 ? m_OutputFormat : gi_runtime::kTextureFormatRGBA32;
    // A first estimate, for example 4096 bytes for a 1024 texel atlas at 4 bytes per texel; the
    // image's real row size replaces it before a pointer is returned.
    rowBytes = size * gi_runtime::BytesPerTexel(format);

    EnlightenAtlasRecord*& slot = m_Atlases[atlas->atlasHash];
    // A new record starts with a count of 1, which stands for this output. Only an existing record
    // needs the increment.
    if (slot == nullptr)
        slot = ZORVA_NEW(EnlightenAtlasRecord, kMemGI)();
    else
        slot->referenceCount.fetch_add(1, std::memory_order_acq_rel);
    EnlightenAtlasRecord& record = *slot;
    system.SetAtlas(&record);

    // Atlas textures as every GI texture is made: clamped, so that a chart on the atlas's edge is not filtered
    // with the far side's texels.
    const auto build = [size](int32_t type) -> int32_t
    {
        Texture2D* texture = size > 0 ? BuildSystemTexture(size, size, type) : nullptr;
        return texture != nullptr ? texture->GetInstanceID() : 0;
    };
    // A missing texture is built and marked dirty, so that its contents are uploaded, but not
    // filled, since the kit has written nothing to it yet.
    if (ResolveTexture(record.texture[output]) == nullptr)
    {
        record.texture[output] = build(output == 0 ? kGITextureIrradiance : kGITextureDirectionality);
        record.dirty[output] = 1;
        record.filled[output] = 0;
    }
    // The kit writes the whole output rectangle: it must lie inside the atlas.
    const Enlighten::RadSystemMetaData& meta = m_DataStore.FindSystem(systemHash)->systemCore->m_MetaData;
    // Sums are made in 64 bits so that large offsets cannot overflow and pass the test. In a 512
    // texel atlas, offset 480 with width 64 ends at 544 and is refused.
    if (info->atlasOffsetX < 0 || info->atlasOffsetY < 0 || meta.m_OutputWidth < 0 || meta.m_OutputHeight < 0 ||
        int64_t(info->atlasOffsetX) + meta.m_OutputWidth > size || int64_t(info->atlasOffsetY) + meta.m_OutputHeight > size)
        return nullptr;
    // Handled along with the second output only, so each system's RGBX texels are copied once and
    // not once per output.
    if (output == 1)
    {
        if (ResolveTexture(record.texture[EnlightenAtlasRecord::kSystemRGBX]) == nullptr)
            record.texture[EnlightenAtlasRecord::kSystemRGBX] = build(kGITextureDirectionality);
        Texture2D* rgbx = ResolveTexture(record.texture[EnlightenAtlasRecord::kSystemRGBX]);
        const RadiosityData* data = m_DataStore.FindSystem(systemHash);
        const Geo::GeoRGBXTexture* source = data->rgbxTexture;
        ImageReference image;
        if (rgbx == nullptr || !rgbx->GetWritableImageData(image))
            return nullptr;
        // A system without RGBX data is accepted; its part of the atlas keeps what it held.
        if (source != nullptr && source->GetTexels() != nullptr)
        {
            if (int64_t(info->atlasOffsetX) + source->GetWidth() > image.GetWidth() ||
                int64_t(info->atlasOffsetY) + source->GetHeight() > image.GetHeight())
                return nullptr;
            // Copied row by row, because a row of the atlas is longer than a row of the system's
            // texture. Both sides use 4 bytes per texel.
            for (int32_t y = 0; y < source->GetHeight(); ++y)
                std::memcpy(image.GetRowPtr(info->atlasOffsetY + y) + size_t(info->atlasOffsetX) * 4,
                            source->GetTexels() + size_t(y) * size_t(source->GetWidth()),
                            size_t(source->GetWidth()) * 4);
        }
        record.dirty[EnlightenAtlasRecord::kSystemRGBX] = 1;
        record.filled[EnlightenAtlasRecord::kSystemRGBX] = 1;
    }
    Texture2D* texture = ResolveTexture(record.texture[output]);
    ImageReference image;
    if (texture == nullptr || !texture->GetWritableImageData(image))
        return nullptr;
    const int32_t texel = gi_runtime::BytesPerTexel(int32_t(texture->GetTextureFormat()));
    rowBytes = image.GetRowBytes();
    // Rows first, then texels: offset (64, 32) in an image with 4096 byte rows and 4 byte texels
    // gives 32 * 4096 + 64 * 4 = 131328 bytes.
    return image.GetImageData() + int64_t(info->atlasOffsetY) * image.GetRowBytes() +
           int64_t(info->atlasOffsetX) * texel;
}

// The probe set counterpart of SynchroniseSystems. The table of the light probes is needed as
// well, since it tells where in the probe output each added set writes.
void EnlightenRuntimeManager::SynchroniseProbeSets(SortedHashArray<Hash128>& wanted, const ProbeSetTable& probes,
                                                   bool releaseData)
{
    SortedHashArrayChanges<EnlightenKitObjectRecord, Hash128> changes;
    if (Difference(m_ProbeSetsInKit, wanted, changes) == 0)
        return;
    for (const EnlightenKitObjectRecord& record : changes.removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->RemoveProbeSet(record.guid, 0);
        m_DataOfObject.erase(record.guid);
        m_ProbeSets.erase(record.guid);
        m_ProbeSetsInKit.Remove(record.hash);
    }
    for (const Hash128& hash : changes.added)
    {
        ProbeSetData* data = m_DataStore.FindProbeSet(hash);
        if (data == nullptr || data->probeSetCore == nullptr)
        {
            ErrorStringMsg("Error adding Enlighten probeset %s: Data not available.", Hash128ToString(hash).c_str());
            // One set without data does not keep the others from being added; it stays out of the
            // kit's list and is tried again at a later synchronisation.
            continue;
        }
        AddProbeSet(hash, *data, probes);
    }
    FinishSynchronisation(changes.removed, releaseData, &RadiosityDataManager::UnloadProbeSet);
}

// Gives the kit a probe set that writes its results directly into the probe output, starting at
// the offset the light probes assign to it. The output array must therefore not be reallocated
// while the set is in the kit.
bool EnlightenRuntimeManager::AddProbeSet(const Hash128& hash, ProbeSetData& data, const ProbeSetTable& probes)
{
    const int32_t first = FindProbeSetOffset(probes, hash);
    // A negative offset means that the light probes do not list this set, so there is no place for
    // its results.
    if (first < 0 || m_UpdateManager == nullptr)
        return false;
    const core::string name = Hash128ToString(hash);
    const Enlighten::RadProbeSetCore* core = data.probeSetCore;
    const int32_t count = core->m_MetaData.m_ProbeCount;
    const int32_t positions = data.positions != nullptr ? int32_t(data.positions->positions.size()) : 0;
    // The probe set's slice must lie inside the probe output.
    Enlighten::BaseProbeSet* probeSet = nullptr;
    // A set of 20 probes starting at 100 needs an output of at least 120 probes. If it does not
    // fit, nothing is allocated and the null set is reported below.
    if (count >= 0 && int64_t(first) + count <= int64_t(m_ProbeOutput.size()))
        probeSet = m_UpdateManager->AllocateProbeSet(
            core, 0, reinterpret_cast<const float(*)[4]>(data.positions != nullptr ? data.positions->positions.data()
                                                                                    : nullptr),
            positions, SphericalHarmonicsL2::kCoefficients,
            reinterpret_cast<float*>(m_ProbeOutput.data() + first),
            size_t(count) * Enlighten::BaseProbeSet::kProbeOutputBytes);
    if (probeSet == nullptr)
    {
        ErrorStringMsg("Error adding Enlighten probe set: Failed to allocate probe set %s.", name.c_str());
        return false;
    }
    if (!m_UpdateManager->AddProbeSet(probeSet))
    {
        // The update manager did not accept the set, so the reference held here is released
        // directly.
        probeSet->Release();
        ErrorStringMsg("Error adding Enlighten probe set: Failed to add probe set %s to update manager.", name.c_str());
        return false;
    }
    const Geo::GeoGuid guid = probeSet->GetId();
    m_UpdateManager->EnqueueSetProbeSetEnvironment(guid, m_EnvironmentGuid);
    // An entry that already exists keeps its output counter. A new one starts at 0, so the first
    // output that moves the kit's counter off 0 is noticed as a change.
    auto found = m_ProbeSets.find(guid);
    if (found != m_ProbeSets.end())
        found->second.probeSet = probeSet;
    else
        m_ProbeSets[guid] = ProbeSetEntry{probeSet, 0};
    m_DataOfObject[guid] = hash;
    m_ProbeSetsInKit.Add(EnlightenKitObjectRecord{hash, guid});
    return true;
}

void EnlightenRuntimeManager::ReleaseAtlas(EnlightenAtlasRecord* record)
{
    // Textures are destroyed only when no system holds the atlas. Reset runs the queued removals
    // before it comes here, so that the references have been returned.
    if (record->referenceCount.load(std::memory_order_acquire) <= 0)
    {
        for (int32_t& id : record->texture)
        {
            if (Texture2D* texture = ResolveTexture(id))
                DestroyObjectHighLevel(texture);
            id = 0;
        }
    }
    else
        ErrorStringMsg("Attempting to release atlas texture that is in use. Cannot release texture.");
    ZORVA_DELETE(record, kMemGI);
}

// Systems are destroyed on the kit's thread, where textures cannot be deleted. Their destructors
// only lower the count, and this main-thread sweep in each update finds the atlases that have
// reached zero with nothing pending.
void EnlightenRuntimeManager::ReleaseUnusedAtlases()
{
    for (auto it = m_Atlases.begin(); it != m_Atlases.end();)
    {
        EnlightenAtlasRecord* record = it->second;
        if (record->referenceCount.load(std::memory_order_acquire) == 0 && record->pendingCount == 0)
        {
            ReleaseAtlas(record);
            it = m_Atlases.erase(it);
        }
        else
            ++it;
    }
}

// The index follows the order in the atlas record: 0 irradiance, 1 directionality, 2 RGBX. Null
// covers a bad index, a system that is not in the kit and a texture that no longer exists.
Texture2D* EnlightenRuntimeManager::GetSystemTexture(const Hash128& dataHash, int32_t index)
{
    if (index < 0 || index > 2)
        return nullptr;
    const EnlightenKitObjectRecord* record = m_SystemsInKit.Find(dataHash);
    if (record == m_SystemsInKit.end())
        return nullptr;
    const auto found = m_Systems.find(record->guid);
    if (found == m_Systems.end() || found->second->GetAtlas() == nullptr)
        return nullptr;
    return ResolveTexture(found->second->GetAtlas()->texture[index]);
}

// Hands the lightmap settings one triple of texture IDs per system, in the mapping's order,
// because renderers refer to their system by its index in that list. Missing textures keep their
// place with an empty ID.
void EnlightenRuntimeManager::PublishOutputTextures(const EnlightenSceneMapping& mapping)
{
    LightmapSettings* settings = GetLightmapSettings();
    const dynamic_array<EnlightenSystemInformation>& systems = mapping.GetSystems();
    dynamic_array<LightmapTextureIDs> ids(kMemTempAlloc);
    ids.resize_initialized(systems.size(), LightmapTextureIDs{});
    for (size_t i = 0; i < systems.size(); ++i)
    {
        const Hash128& hash = systems[i].radiositySystemHash;
        for (int32_t t = 0; t < 3; ++t)
        {
            Texture2D* texture = GetSystemTexture(hash, t);
            ids[i].ids[t] = texture != nullptr ? texture->GetTextureID() : TextureID();
        }
        // Only a missing irradiance texture is reported, and publishing goes on for the other
        // systems.
        if (GetSystemTexture(hash, 0) == nullptr)
        {
            const EnlightenKitObjectRecord* record = m_SystemsInKit.Find(hash);
            const Geo::GeoGuid guid = record != m_SystemsInKit.end() ? record->guid : Geo::GeoGuid();
            WarningStringMsg("GI output for inputsystem: %s (%s) is missing.", gi_runtime::GuidString(guid).c_str(),
                             Hash128ToString(hash).c_str());
        }
    }
    if (settings != nullptr)
        settings->SetRealtimeLightmapTextureIDs(ids.data(), uint32_t(ids.size()));
}

// True once no system has an unconverged solution and each atlas texture in use has been filled
// and uploaded. A system without a solution space or a current solution does not hold the answer
// back by itself, but its atlas still can.
bool EnlightenRuntimeManager::AreSystemsUpToDate()
{
    for (const auto& entry : m_Systems)
    {
        AtlasedSystem& system = *entry.second;
        const auto* space = static_cast<const Enlighten::CpuSystemSolutionSpace*>(system.GetSolutionSpace(0));
        if (space != nullptr && space->HasCurrentSolution() && !space->IsConverged())
            return false;
        const EnlightenAtlasRecord* atlas = system.GetAtlas();
        if (atlas == nullptr)
            continue;
        for (int32_t t = 0; t < 3; ++t)
        {
            // Directionality counts only in directional mode; in other modes its state is ignored.
            if (t == 1 && m_LightmapsMode != kCombinedDirectionalLightmapsMode)
                continue;
            if (atlas->texture[t] != 0 && (atlas->dirty[t] != 0 || atlas->filled[t] == 0))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The environment.

void EnlightenRuntimeManager::InvalidateEnvironment()
{
    // Differs from the default hash too, so the next UpdateEnvironment does its work whether the
    // realtime environment is on or off.
    m_EnvironmentHash = Hash128::FromHalves(~uint64_t(0), ~uint64_t(0));
}

bool EnlightenRuntimeManager::FillEnvironment()
{
    if (m_EnvironmentBuffer == nullptr)
        return false;
    // The environment as the render settings give it: the skybox rendered into the cube's faces, the three
    // ambient colours one per face, or the flat colour.
    static_assert(sizeof(ColorRGBAf) == 4 * sizeof(float), "the kit reads four floats per texel");
    // Six faces of resolution squared texels at 16 bytes each, the same size as the 96 bytes per
    // squared unit in UpdateEnvironment. Resolution 4 gives 96 texels and 1536 bytes.
    const size_t texels = size_t(6) * size_t(m_EnvironmentResolution) * size_t(m_EnvironmentResolution);
    dynamic_array<ColorRGBAf> cube(kMemTempAlloc);
    // The size is checked before the copy, so a cube of another resolution cannot run past the end
    // of the buffer.
    if (!ProcessSkybox(m_EnvironmentResolution, &cube) || cube.size() != texels ||
        texels * sizeof(ColorRGBAf) > size_t(m_EnvironmentBufferBytes))
        return false;
    std::memcpy(m_EnvironmentBuffer, cube.data(), texels * sizeof(ColorRGBAf));
    return true;
}

void EnlightenRuntimeManager::SendEnvironment()
{
    if (m_UpdateManager == nullptr)
        return;
    m_UpdateManager->SetEnvironment(m_EnvironmentGuid, m_EnvironmentResolution, m_EnvironmentBuffer);
    m_UpdateManager->RefreshEnvironmentDependants();
}

// Compares a hash of the environment settings with that of the last one handled and does nothing
// when they match. A default hash stands for no realtime environment, so switching it off also
// counts as a change and takes the environment out of the kit.
void EnlightenRuntimeManager::UpdateEnvironment()
{
    const GISettings& gi = GetGISettings();
    Hash128 wanted;
    if (m_Queries.realtimeEnvironment(gi))
        wanted = ComputeEnvironmentHash();
    if (wanted == m_EnvironmentHash)
        return;
    bool sent = false;
    if (wanted != Hash128())
    {
        const int32_t bytes = m_EnvironmentResolution * m_EnvironmentResolution * 96;
        // A different size means that the resolution has changed since the buffer was made.
        if (m_EnvironmentBuffer != nullptr && m_EnvironmentBufferBytes != bytes)
        {
            FreeWithLabel(m_EnvironmentBuffer, kMemGI);
            m_EnvironmentBuffer = nullptr;
        }
        if (m_EnvironmentBuffer == nullptr)
        {
            // This allocation may return null instead of stopping the program; FillEnvironment
            // then fails and the kit goes without an environment.
            m_EnvironmentBuffer = static_cast<float*>(
                AllocateWithLabel(size_t(bytes), 16, kMemGI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            m_EnvironmentBufferBytes = m_EnvironmentBuffer != nullptr ? bytes : 0;
        }
        if (FillEnvironment() && m_UpdateManager != nullptr)
        {
            m_UpdateManager->SetEnvironment(m_EnvironmentGuid, m_EnvironmentResolution, m_EnvironmentBuffer);
            sent = true;
        }
    }
    // Covers both a disabled environment and one that could not be filled, so the kit does not go
    // on lighting with the previous one.
    if (!sent && m_UpdateManager != nullptr)
        m_UpdateManager->RemoveEnvironment(m_EnvironmentGuid);
    if (m_UpdateManager != nullptr)
        m_UpdateManager->RefreshEnvironmentDependants();
    // Stored even if nothing could be sent, so a failing environment is not rendered again each
    // frame; a change of the settings or InvalidateEnvironment starts a new attempt.
    m_EnvironmentHash = wanted;
}

// Takes a ready-made cube of four floats per texel in place of one rendered from the skybox. Empty
// input forgets the stored hash, so the next update renders the environment itself if it is
// enabled. Input of a wrong length is refused and changes nothing.
bool EnlightenRuntimeManager::SetEnvironmentData(const dynamic_array<float>& data)
{
    if (data.empty())
    {
        m_EnvironmentHash = Hash128();
        return true;
    }
    // Six faces times four channels is 24 floats per squared unit of resolution; resolution 4
    // needs 384.
    const size_t floats = size_t(24) * size_t(m_EnvironmentResolution) * size_t(m_EnvironmentResolution);
    if (data.size() != floats)
        return false;
    if (m_EnvironmentBuffer == nullptr)
    {
        const int32_t bytes = int32_t(floats * sizeof(float));
        m_EnvironmentBuffer = static_cast<float*>(
            AllocateWithLabel(size_t(bytes), 16, kMemGI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (m_EnvironmentBuffer == nullptr)
            return false;
        m_EnvironmentBufferBytes = bytes;
    }
    std::memcpy(m_EnvironmentBuffer, data.data(), floats * sizeof(float));
    SendEnvironment();
    // Recording the hash of the present settings makes UpdateEnvironment treat them as done, so
    // the supplied data stays in use until the settings change.
    m_EnvironmentHash = ComputeEnvironmentHash();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Lights.

ZorvaInputLightFalloffTable* EnlightenRuntimeManager::GetLightFalloffTable()
{
    // Made on first use and then shared. The manager's own reference lasts until its destructor,
    // which keeps the pointers in light records valid for that long.
    if (m_FalloffTable == nullptr)
    {
        m_FalloffTable = ZorvaInputLightFalloffTable::Create();
        m_FalloffTable->AddRef();
    }
    return m_FalloffTable;
}

// Replaces the visible lights with those reported now. They are kept as records, and
// SynchroniseLights merges them with the scene's realtime lights in the next update.
void EnlightenRuntimeManager::SetVisibleLights(const SharedLightData* const* lights, size_t count)
{
    m_VisibleLights.Clear();
    const bool linear = gi_runtime::LightsUseLinearIntensity();
    const float* fallback = GetLightFalloffTable()->GetValues();
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        // A light that adds no bounce would only cost the kit work.
        if (light.bounceIntensity == 0.0f)
            continue;
        m_VisibleLights.Add(MakeEnlightenLightRecord(light, ComputeEnlightenLightKey(light), linear, fallback));
    }
    // One sort drops a light reported twice (one record per key); a lookup per light sorted the set every time.
    m_VisibleLights.Sort();
}

// Builds the set of lights the kit should have from the scene's realtime GI lights and the visible
// lights, then sends only the difference from what the kit has. A light found both ways has the
// same key twice and counts once. When a light's colour changes, its old key is removed and its
// new key added.
void EnlightenRuntimeManager::SynchroniseLights()
{
    SortedHashArray<EnlightenLightRecord> wanted(kMemTempAlloc);
    const bool linear = gi_runtime::LightsUseLinearIntensity();
    const float* fallback = GetLightFalloffTable()->GetValues();
    dynamic_array<Light*> lights(kMemTempAlloc);
    if (m_Queries.realtimeGI(GetGISettings()))
        GatherRealtimeGILights(lights);
    // Pending light changes are applied before light data is read below, so that keys and records
    // are made from current values.
    if (!lights.empty() || !m_VisibleLights.empty())
        if (LightManager* manager = GetLightManagerPtr())
            manager->UpdateChangedLights();
    for (Light* light : lights)
    {
        const SharedLightData& data = light->GetLightData();
        wanted.Add(MakeEnlightenLightRecord(data, ComputeEnlightenLightKey(data), linear, fallback));
    }
    // Culling reported the lights as the cameras saw them in the frame before: a light turned, changed,
    // switched off or destroyed since is taken as it is now, so that the kit follows it in the frame it changed.
    m_VisibleLights.Sort();
    for (const EnlightenLightRecord& record : m_VisibleLights)
    {
        // Without an owner there is no light object to ask, so the reported record is used as it
        // is.
        if (record.owner == 0)
        {
            wanted.Add(record);
            continue;
        }
        const Light* light = dynamic_cast<const Light*>(Object::IDToPointer(record.owner));
        const GameObject* gameObject = light != nullptr ? light->GetGameObjectPtr() : nullptr;
        // A light destroyed, disabled or on an inactive object since culling is left out, which
        // makes the difference below remove it from the kit.
        if (gameObject == nullptr || !light->GetEnabled() || !gameObject->IsActive())
            continue;
        const SharedLightData& data = light->GetLightData();
        if (data.bounceIntensity == 0.0f)
            continue;
        wanted.Add(MakeEnlightenLightRecord(data, ComputeEnlightenLightKey(data), linear, fallback));
    }

    SortedHashArrayChanges<EnlightenLightRecord, EnlightenLightRecord> changes;
    if (Difference(m_KitLights, wanted, changes) == 0)
        return;
    const size_t removed = changes.removed.size();
    if (removed != 0)
    {
        EnlightenRemovedLightKeys buffer(removed);
        Hash128* keys = buffer.Data();
        for (size_t i = 0; i < removed; ++i)
        {
            const EnlightenLightRecord& record = changes.removed[i];
            keys[i] = Hash128::FromHalves(record.key[0], record.key[1]);
            // The two halves of the key serve as the light's GUID in the kit. SendLight builds the
            // GUID the same way, so a removal finds the light that was added.
            if (m_UpdateManager != nullptr)
                m_UpdateManager->RemoveLight(Geo::GeoGuid{record.key[0], record.key[1]});
        }
        // The keys are gathered first and taken out in one call, so the sorted set is not
        // rearranged once per light.
        m_KitLights.RemoveKeys(keys, removed);
    }
    for (const EnlightenLightRecord& record : changes.added)
    {
        // Recorded before it is sent, and also for types without a kit light, so that such a light
        // is not seen as new in each update.
        m_KitLights.Add(record);
        SendLight(record);
    }
}

// Copies the fields that suit the light's type into a kit light and queues the command on the
// kit's worker. Without an update manager nothing is sent, and creating one clears the record set,
// so the lights are sent then.
void EnlightenRuntimeManager::SendLight(const EnlightenLightRecord& record)
{
    if (m_UpdateManager == nullptr)
        return;
    Enlighten::IUpdateManagerWorker& worker = m_UpdateManager->GetWorker();
    const Geo::GeoGuid guid{record.key[0], record.key[1]};
    switch (record.type)
    {
    case kLightDirectional:
    {
        // Only direction and colour matter for this type; position, range and falloff are not
        // passed on.
        Enlighten::DirectionalLight light;
        for (int c = 0; c < 3; ++c)
            light.m_Direction[c] = record.direction[c];
        light.m_Direction[3] = 1.0f;
        std::memcpy(light.m_Colour, record.colour, sizeof(light.m_Colour));
        Enlighten::IssueCommand(worker,
                                Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(light, guid, 1, 1, 0, 1));
        break;
    }
    case kLightSpot:
    {
        Enlighten::Spotlight light;
        for (int c = 0; c < 3; ++c)
        {
            light.m_Position[c] = record.position[c];
            light.m_Direction[c] = record.direction[c];
        }
        light.m_Position[3] = light.m_Direction[3] = 1.0f;
        std::memcpy(light.m_Colour, record.colour, sizeof(light.m_Colour));
        light.m_Range = record.range;
        light.m_SpotAngle = record.spotAngle;
        light.m_InnerSpotAngle = record.innerSpotAngle;
        // The kit light gets the table's address, not its values.
        light.m_FalloffTable = record.falloffTable;
        Enlighten::IssueCommand(worker, Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>(light, guid, 0, 1, 0, 1));
        break;
    }
    case kLightPoint:
    {
        Enlighten::PointLight light;
        for (int c = 0; c < 3; ++c)
            light.m_Position[c] = record.position[c];
        light.m_Position[3] = 1.0f;
        std::memcpy(light.m_Colour, record.colour, sizeof(light.m_Colour));
        light.m_Range = record.range;
        light.m_FalloffTable = record.falloffTable;
        Enlighten::IssueCommand(worker, Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(light, guid, 0, 1, 0, 1));
        break;
    }
    default:
        // Area lights stay in the kit light set without a kit light.
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The frame update and the reset.

void EnlightenRuntimeManager::Update()
{
    // One frame of realtime GI. Albedo comes first and may hold the rest back; then environment,
    // lights, parameters and finished albedo are sent, the kit runs, and results are uploaded. It
    // does nothing without realtime GI or before a scene has led to an update manager.
    if (!m_Queries.realtimeGI(GetGISettings()) || m_UpdateManager == nullptr)
        return;
    if (MustRecreateUpdateManager())
        CreateUpdateManager();
    // Rebuilding may have failed, so the pointer is checked a second time.
    if (m_UpdateManager == nullptr)
        return;
    // Taken before the checks below, so the stored answer stays current in frames that are
    // suspended or skipped.
    m_LastUpToDate = AreSystemsUpToDate() ? 1 : 0;
    if (m_Suspended != 0)
        return;
    // If the kit is still working on the last update, this frame is left out instead of making the
    // main thread wait. Synchronous mode waits anyway.
    if (m_SynchronousUpdate == 0 && m_UpdateManager->IsBusy())
        return;

    // Albedo first: while its rendering makes progress the solve waits for it, so that a scene's albedo is
    // complete before the kit bounces light with it; a stalled rendering lets the solve run every fifth frame.
    const size_t pending = m_PendingAlbedoSystems.size();
    const LightmapSettings* settings = GetLightmapSettings();
    const EnlightenSceneMapping empty;
    const EnlightenSceneMapping& mapping = settings != nullptr ? settings->GetEnlightenSceneMapping() : empty;
    if (!AlbedoRenderingStep(m_AlbedoBudgetMilliseconds, mapping))
    {
        // Calls one to four without progress see 0 to 3 and return; the fifth sees 4, resets the
        // count and goes on to solve. The count also rises in frames that do progress, so after a
        // longer rendering the first stalled frame can go straight on.
        const int32_t stalled = m_AlbedoStallCount++;
        // Progress means that the list was shorter at the start of this frame than at the start of
        // the one before.
        const bool progressed = pending < m_PreviousPendingAlbedo;
        m_PreviousPendingAlbedo = pending;
        if (progressed || stalled < 4)
            return;
        m_AlbedoStallCount = 0;
    }
    m_PreviousPendingAlbedo = pending;

    UpdateEnvironment();
    SynchroniseLights();
    SendSolveParameters(false);
    // Noted before the step, which may empty the list; the generation then rises in a frame that
    // had albedo to apply.
    const bool applying = !m_PendingAlbedoApplication.empty();
    AlbedoApplicationStep(m_AlbedoBudgetMilliseconds);
    if (applying)
        ++m_AlbedoGeneration;

    if (m_SynchronousUpdate != 0)
    {
        // Each system is given one update, and the loop runs the kit until no counter is positive.
        // Waiting inside the loop makes the results complete before the upload below.
        m_UpdateManager->SetSystemUpdateCounters(1);
        do
        {
            m_UpdateManager->Update();
            m_UpdateManager->FlushAndWait();
            ++m_UpdateCount;
        } while (m_UpdateManager->HasPositiveSystemUpdateCounter());
    }
    else
    {
        m_UpdateManager->Update();
        ++m_UpdateCount;
    }

    bool uploaded = false, probesChanged = false;
    if (m_UploadTextures != 0)
    {
        for (auto& entry : m_Atlases)
        {
            EnlightenAtlasRecord& record = *entry.second;
            for (int32_t t = 0; t < 3; ++t)
            {
                if (record.dirty[t] == 0)
                    continue;
                // Cleared even if the texture is gone, so a lost texture is not looked up again
                // each frame.
                record.dirty[t] = 0;
                if (Texture2D* texture = ResolveTexture(record.texture[t]))
                {
                    texture->UploadTextureNoMips();
                    uploaded = true;
                }
            }
        }
        // Rises once per frame with uploads, however many textures were involved.
        if (uploaded)
            ++m_OutputGeneration;
        for (auto& entry : m_ProbeSets)
        {
            // Inequality is tested, not order, so a counter that wraps or starts again still shows
            // as new output.
            const int32_t counter = m_UpdateManager->GetProbeSetOutputCounter(entry.first);
            if (counter != entry.second.outputCounter)
                probesChanged = true;
            entry.second.outputCounter = counter;
        }
    }
    // Comes after the upload loop, which still needs the records and textures of the atlases it
    // walks.
    ReleaseUnusedAtlases();
    if (probesChanged)
        GetModuleCallbackRecord().probeDataChanged.Invoke();
}

// Empties the manager of scene content but keeps the update manager itself, so another scene can
// be applied afterwards. The destructor calls it too, as its first step.
void EnlightenRuntimeManager::Reset()
{
    m_DataStore.UnloadSystemsNotInUse(*this);
    m_DataStore.UnloadProbeSetsNotInUse(*this);
    SortedHashArray<Hash128> none(kMemTempAlloc);
    const ProbeSetTable noProbes(kMemTempAlloc);
    SynchroniseSystems(none, true, nullptr);
    SynchroniseProbeSets(none, noProbes, true);
    if (m_UpdateManager != nullptr)
    {
        // Runs the queued removals to the end. The systems' destructors then give back their atlas
        // references, which ReleaseAtlas needs in order to destroy the textures.
        m_UpdateManager->Update();
        m_UpdateManager->FlushAndWait();
    }
    DestroyAlbedoJobs();
    m_PendingAlbedoSystems.clear();
    m_PendingAlbedoApplication.clear();
    for (auto& entry : m_Atlases)
        ReleaseAtlas(entry.second);
    m_Atlases.clear();
    // With the kit's lights and the environment hash forgotten, the next update sends both again
    // as if for the first time.
    m_KitLights.Clear();
    m_VisibleLights.Clear();
    m_EnvironmentHash = Hash128();
}
