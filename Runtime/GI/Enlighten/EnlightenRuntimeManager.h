#pragma once
// The engine's one real-time GI manager. It reads each scene's baked GI data into the data store, keeps the GI
// kit's systems and probe sets equal to those of the loaded scenes (each system's outputs written into shared
// atlas textures), keeps the kit's lights and environment in step with the scene, solves once per frame
// ("PostLateUpdate/EnlightenRuntimeUpdate") and uploads the atlas textures the solve changed; the light probes
// read the probe sets' output. Created at engine start and published as IEnlighten; the kit's update manager is
// made when the first scene's data is applied and made again when its thread count, output format or lightmaps
// mode changes.
//
// Threads: every call is the main thread's. The kit solves on its own thread and its "EnlightenWorker" threads;
// the manager changes the kit only through its commands, skips its frame work while the kit is busy (unless the
// update is synchronous) and flushes the kit before it frees data the kit may read.

#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Platform/Enlighten/GeoBase.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/GI/RadiosityDataManager.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SortedHashArray.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

class AtlasedSystem;
class EnlightenSceneMapping;
struct GISettings;
class HLRTManager;
class Texture2D;
struct EnlightenAtlasRecord;

// The one falloff table every light hands the kit: 16 values of the engine's light falloff at the kit's sample
// distances. Counted; the last release frees it.
class ZorvaInputLightFalloffTable
{
public:
    static constexpr int32_t kSize = 16;
    // With no references; the first holder takes one.
    static ZorvaInputLightFalloffTable* Create();
    void AddRef() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetReferenceCount() const { return m_References.load(std::memory_order_relaxed); }
    const float* GetValues() const { return m_Values; }

    // Only through Release.
    ~ZorvaInputLightFalloffTable();

private:
    ZorvaInputLightFalloffTable() = default;

    std::atomic<int32_t> m_References{0};
    float* m_Values = nullptr;
};

// What the kit sees of one light; the key is the light's kit GUID.
struct EnlightenLightRecord
{
    uint64_t key[2];
    int32_t type;
    float position[3];
    float direction[3];
    float colour[4];
    float range;
    float spotAngle;
    float innerSpotAngle;
    const float* falloffTable;
    // The instance ID of the light whose data this is (0 for data without a light): culling's records are
    // brought up to the light's state at the frame update.
    int32_t owner;
};

// A system or probe set in the kit: its data hash (the key) and its kit GUID.
struct EnlightenKitObjectRecord
{
    Hash128 hash;
    Geo::GeoGuid guid;
};

// The keys of the lights one synchronisation removes: up to kStackKeys on the stack, more from temporary memory.
class EnlightenRemovedLightKeys
{
public:
    static constexpr size_t kStackKeys = 124;
    explicit EnlightenRemovedLightKeys(size_t count);
    ~EnlightenRemovedLightKeys();
    EnlightenRemovedLightKeys(const EnlightenRemovedLightKeys&) = delete;
    EnlightenRemovedLightKeys& operator=(const EnlightenRemovedLightKeys&) = delete;

    Hash128* Data() { return m_Keys; }
    bool FromTemporaryMemory() const { return m_Keys != m_OnStack; }

private:
    Hash128 m_OnStack[kStackKeys];
    Hash128* m_Keys;
};

// The light's key: its property hash, chained with its bake type and mixed lighting mode.
Hash128 ComputeEnlightenLightKey(const SharedLightData& light);
// The record of the light with that key; `linearIntensity` as the graphics settings say.
EnlightenLightRecord MakeEnlightenLightRecord(const SharedLightData& light, const Hash128& key, bool linearIntensity,
                                              const float* fallbackFalloffTable);
// "realtimeGICPUUsage" percent of the processors, at least 1.
int32_t ComputeEnlightenWorkerThreadCount(int32_t processorCount, int32_t cpuUsagePercent);
// 22 (RGB9e5) when the device samples it, else 4 (RGBA32).
int32_t ChooseEnlightenIrradianceTextureFormat();
// The process-wide irradiance texture format the graphics start-up chose (22 until then).
int32_t GetEnlightenIrradianceTextureFormat();
void SetEnlightenIrradianceTextureFormat(int32_t format);

class EnlightenRuntimeManager final : public IEnlighten, public IRadiosityDataUsers
{
public:
    EnlightenRuntimeManager();
    // Resets, then releases the kit's update manager and the environment buffer.
    ~EnlightenRuntimeManager();
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    // IEnlighten.
    bool SetEmissive(BaseRenderer* renderer, const ColorRGBAf& colour) override;
    bool RequestAlbedoUpdate(int32_t rendererInstanceID) override;
    void GetGIDataFolder(int32_t sceneHandle, core::string& folder) override;
    void ApplyCurrentSceneData(int32_t sceneHandle) override;
    void ApplySceneData(int32_t sceneHandle, const core::string& folder, const EnlightenSceneMapping& mapping) override;
    bool LoadSceneData(int32_t sceneHandle, const core::string& folder, const EnlightenSceneMapping& mapping) override;
    void RequestAlbedoUpdateAll() override;
    void InvalidateEnvironment() override;
    void SuspendUpdates() override { m_Suspended = 1; }
    void Unused9() override {}
    bool AreSystemsUpToDate() override;
    uint8_t GetSynchronousUpdate() const override { return m_SynchronousUpdate; }
    void SetSynchronousUpdate(uint8_t synchronous) override { m_SynchronousUpdate = synchronous; }
    int32_t GetEnvironmentResolution() const override { return m_EnvironmentResolution; }
    bool SetEnvironmentData(const dynamic_array<float>& data) override;
    size_t GetPendingAlbedoCount() const override { return m_PendingAlbedoSystems.size(); }
    uint8_t GetGpuAlbedoAllowed() const override { return m_GpuAlbedoAllowed; }
    void SetGpuAlbedoAllowed(uint8_t allowed) override { m_GpuAlbedoAllowed = allowed; }
    void SetVisibleLights(const SharedLightData* const* lights, size_t count) override;

    // IRadiosityDataUsers.
    bool IsSystemRegistered(const Hash128& hash) override;
    bool IsProbeSetRegistered(const Hash128& hash) override;

    // The frame update.
    void Update();
    // The scene's lights against the kit's: removals and additions only.
    void SynchroniseLights();
    ZorvaInputLightFalloffTable* GetLightFalloffTable();
    // Removes everything from the kit and forgets atlases, lights and the environment.
    void Reset();

    // The data hash of a system or probe set in the kit; zero when absent.
    Hash128 GetSystemDataHash(const Geo::GeoGuid& guid) const;
    // The kit GUID of the system with that data hash; zero when it is not in the kit.
    Geo::GeoGuid GetSystemGuid(const Hash128& dataHash);
    bool GetInputWorkspace(const Hash128& hash, const Enlighten::InputWorkspace*& workspace);
    bool IsIrradianceFormatRGB9e5() const { return m_OutputFormat == 22; }
    // Texture 0 irradiance, 1 directionality, 2 the systems' RGBX texture of the system's atlas; null for none.
    Texture2D* GetSystemTexture(const Hash128& dataHash, int32_t index);

    // Whether real-time GI and its environment lighting run: the lighting settings' and the render pipeline's
    // answer unless a test says otherwise.
    struct RealtimeGIQueries
    {
        bool (*realtimeGI)(const GISettings& settings);
        bool (*realtimeEnvironment)(const GISettings& settings);
    };
    void SetRealtimeGIQueries(const RealtimeGIQueries& queries) { m_Queries = queries; }

    // Albedo and emission updates. Rendering draws the system's renderers through their meta passes and fills its
    // buffers; application hands the buffers to the kit. Both steps stop once the budget is used, after at least
    // one system; each answers whether its list is empty.
    bool RenderSystemAlbedo(const Geo::GeoGuid& system, const EnlightenSceneMapping& mapping, bool withEmission);
    bool AlbedoRenderingStep(int32_t budgetMilliseconds, const EnlightenSceneMapping& mapping);
    bool ApplyAlbedo(const Geo::GeoGuid& system);
    // GPU renders in flight, by system.
    size_t GetAlbedoJobCount() const { return m_AlbedoJobs.size(); }
    void AlbedoApplicationStep(int32_t budgetMilliseconds);
    // The system's renderers as the meta pass draws them, in mapping order.
    void BuildMetaPassRenderers(const Hash128& dataHash, const EnlightenSceneMapping& mapping,
                                dynamic_array<MetaPassRendererInfo>& out) const;
    void SetAlbedoBudget(int32_t milliseconds) { m_AlbedoBudgetMilliseconds = milliseconds; }
    // Whether this frame's albedo renders go through asynchronous readbacks.
    bool UsesGpuAlbedo() const;
    const dynamic_array<Geo::GeoGuid>& GetPendingAlbedoSystems() const { return m_PendingAlbedoSystems; }
    const dynamic_array<Geo::GeoGuid>& GetPendingAlbedoApplication() const { return m_PendingAlbedoApplication; }
    int32_t GetAlbedoGeneration() const { return m_AlbedoGeneration; }
    int32_t GetOutputGeneration() const { return m_OutputGeneration; }

    // For the engine's own inspection and its tests.
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    // The kit's update manager, made first when there is none yet (inspection needs the kit's worker).
    HLRTManager* GetOrCreateUpdateManager();
    RadiosityDataManager& GetDataStore() { return m_DataStore; }
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    const dynamic_array<SphericalHarmonicsL2>& GetProbeOutput() const { return m_ProbeOutput; }
    SortedHashArray<EnlightenLightRecord>& GetKitLights() { return m_KitLights; }
    SortedHashArray<EnlightenLightRecord>& GetVisibleLights() { return m_VisibleLights; }
    const std::map<Hash128, EnlightenAtlasRecord*, RadiosityDataManager::HashLess>& GetAtlases() const
    {
        return m_Atlases;
    }
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    bool GetLastUpToDate() const { return m_LastUpToDate != 0; }
    // The atlas records no system references any more are released once per frame; this runs that step alone.
    void ReleaseUnusedAtlases();

private:
    struct ProbeSetEntry
    {
        Enlighten::BaseProbeSet* probeSet;
        int32_t outputCounter;
    };
    typedef std::map<Geo::GeoGuid, Hash128> DataOfObjectMap;

    // The system's data with everything an albedo render fills, and its albedo texture size; null when lacking.
    RadiosityData* GetAlbedoTargets(const Geo::GeoGuid& system, int32_t& width, int32_t& height);
    bool FillAlbedoBuffers(RadiosityData& data, int32_t width, int32_t height, bool withEmission);
    bool StartAlbedoJob(const Geo::GeoGuid& system, const EnlightenSceneMapping& mapping, bool withEmission,
                        AlbedoReadbackSet& job);
    bool PollAlbedoJob(const Geo::GeoGuid& system, AlbedoReadbackSet& job);
    void DestroyAlbedoJob(AlbedoReadbackSet* job);
    void DestroyAlbedoJobs();

    void CreateUpdateManager();
    bool MustRecreateUpdateManager() const;
    int32_t ComputeWorkerThreadCount() const;

    void SynchroniseSystems(SortedHashArray<Hash128>& wanted, bool releaseData, const EnlightenSceneMapping* mapping);
    void SynchroniseProbeSets(SortedHashArray<Hash128>& wanted, const ProbeSetTable& probes, bool releaseData);
    bool AddSystem(const Hash128& hash, const EnlightenSceneMapping& mapping);
    void RemoveSystem(const EnlightenKitObjectRecord& record);
    // After a synchronisation: every kit object solves again; with data release the removed ones' data goes.
    void FinishSynchronisation(const dynamic_array<EnlightenKitObjectRecord>& removed, bool releaseData,
                               void (RadiosityDataManager::*unload)(const Hash128&));
    bool AddProbeSet(const Hash128& hash, ProbeSetData& data, const ProbeSetTable& probes);
    uint8_t* GetAtlasOutputPointer(const Hash128& systemHash, AtlasedSystem& system, int32_t output,
                                   const EnlightenSceneMapping& mapping, int32_t& rowBytes);
    void ReleaseAtlas(EnlightenAtlasRecord* record);
    void ResizeProbeOutput(int32_t probeCount);
    void PublishOutputTextures(const EnlightenSceneMapping& mapping);
    void SendSolveParameters(bool force);
    void UpdateEnvironment();
    bool FillEnvironment();
    void SendEnvironment();
    void SendLight(const EnlightenLightRecord& record);
    Texture2D* ResolveTexture(int32_t instanceID) const;

    uint8_t m_SynchronousUpdate = 0;
    dynamic_array<Geo::GeoGuid> m_PendingAlbedoSystems;
    dynamic_array<Geo::GeoGuid> m_PendingAlbedoApplication;
    int32_t m_AlbedoGeneration = 0;
    int32_t m_OutputGeneration = 0;
    RadiosityDataManager m_DataStore;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_SolveParameters;
    DataOfObjectMap m_DataOfObject;
    std::map<Geo::GeoGuid, AtlasedSystem*> m_Systems;
    std::map<Hash128, EnlightenAtlasRecord*, RadiosityDataManager::HashLess> m_Atlases;
    SortedHashArray<EnlightenLightRecord> m_KitLights;
    SortedHashArray<EnlightenLightRecord> m_VisibleLights;
    std::map<Geo::GeoGuid, ProbeSetEntry> m_ProbeSets;
    dynamic_array<SphericalHarmonicsL2> m_ProbeOutput;
    SortedHashArray<EnlightenKitObjectRecord> m_SystemsInKit;
    SortedHashArray<EnlightenKitObjectRecord> m_ProbeSetsInKit;
    uint8_t m_GpuAlbedoAllowed = 1;
    Hash128 m_EnvironmentHash;
    int32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    int32_t m_EnvironmentBufferBytes = 0;
    Geo::GeoGuid m_EnvironmentGuid{0, 8};
    uint8_t m_UploadTextures = 1;
    uint8_t m_Suspended = 0;
    uint8_t m_LastUpToDate = 0;
    uint64_t m_UpdateCount = 0;
    int32_t m_ProcessorCount = 1;
    ZorvaInputLightFalloffTable* m_FalloffTable = nullptr;
    int32_t m_OutputFormat = 22;
    int32_t m_LightmapsMode = 0;
    RealtimeGIQueries m_Queries;
    // Albedo rendering's progress over frames.
    size_t m_PreviousPendingAlbedo = 0;
    int32_t m_AlbedoStallCount = 0;
    int32_t m_AlbedoBudgetMilliseconds = 8;
    std::map<Geo::GeoGuid, AlbedoReadbackSet*> m_AlbedoJobs;
};

// Null before engine start and after shutdown.
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
// Engine start and player shutdown: make and publish the manager, or reset and destroy it. Shutdown without a
// manager does nothing.
void InitializeEnlightenRuntimeManager();
void ShutdownEnlightenRuntimeManager();
