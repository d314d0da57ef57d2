#pragma once
// The kit's update manager: it holds the GI systems, probe sets, lights and the environment its user adds and
// solves them, update by update. Each update, for every system whose update counter is not 0 (-1 is unlimited, a
// positive counter counts down), the kit lights each sample point directly (directional, spot and point lights;
// the environment through the point's open sky; the point's emission), then gathers one bounce over the system's
// visibility pairs: x <- E + rho * (F x), with x the light leaving each point, rho its albedo and F the form
// factors, so that bounces add up update by update and x converges to the solution of (I - rho F) x = E. The
// irradiance each point receives (direct light plus F x) and its dominant light direction are written through
// the system's solution space into its output textures; probe sets gather the light leaving the points they see
// into L2 spherical harmonics.
//
// Threads: every call here is the user's (one thread). The work runs on the manager's worker, which takes
// commands in their order: on the caller's thread for CpuUpdateManager, on a thread of the manager's own for
// MultithreadCpuUpdateManager, which spreads each solve over the thread group of its properties. Outputs reach
// the user's textures and probe output only on the user's thread, inside Update and FlushAndWait, so the user may
// read them between those calls. Data the user hands over (workspaces, visibility, cores, probe positions,
// albedo buffers) stays the user's and must live until the manager no longer holds the object: call
// FlushAndWait after a removal before freeing what it used.

#include "Platform/Enlighten/EnlightenCommands.h"
#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/EnlightenSystem.h"
#include "Platform/Enlighten/EnlightenThreadGroup.h"
#include "Platform/Enlighten/GeoBase.h"
#include "Platform/Enlighten/GpuTexture.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Enlighten
{
class IGpuTextureAllocator;
class UpdateManagerWorker;

// The irradiance output formats: shared-exponent RGB (texture format code 11) or RGBM with range 5 (code 3).
enum IrradianceOutputFormat : int32_t
{
    kIrradianceOutputRGB9E5 = 5,
    kIrradianceOutputRGBM = 6,
};
constexpr float kRGBMRange = 5.0f;

// 0: irradiance only; 1: irradiance and the dominant direction of the light arriving.
enum SolveType : int32_t
{
    kSolveTypeNonDirectional = 0,
    kSolveTypeDirectional = 1,
};

struct UpdateManagerProperties
{
    // Null: solution spaces take the user's textures.
    IGpuTextureAllocator* m_GpuTextureAllocator = nullptr;
    int32_t m_IrradianceOutputFormat = kIrradianceOutputRGB9E5;
    int32_t m_CubemapOutputFormat = 0;
    int32_t m_OutputFormatByteOrder = 1;
    int32_t m_SolveType = kSolveTypeNonDirectional;
    int32_t m_Reserved0 = 4;
    int32_t m_Reserved1 = 0;
    void* m_StatsProfile = nullptr;
    // Null: each solve runs on the worker alone. The manager releases the group with itself.
    IThreadGroup* m_ThreadGroup = nullptr;
    void* m_Limiter = nullptr;
    void* m_ThreadCreationCommand = nullptr;
    uint64_t m_WorkerThreadAffinity = ~uint64_t(0);
    int32_t m_InputLightingPrecisionHint = 0;
    bool m_UseEntireProbeSetSolver = false;
    bool m_UseProbeSetLod = false;
    uint8_t m_Padding[2] = {};
};
static_assert(sizeof(UpdateManagerProperties) == 80, "the update manager's properties are 80 bytes");

// How the worker solves. The manager's user sends a new record whenever its settings change.
struct UpdateManagerWorkerProperties
{
    int32_t m_Mode = 1;
    // Scales the bounced light in the irradiance output.
    float m_IndirectOutputScale = 1.0f;
    // Kept for the kit's temporal solve, which this kit does not run.
    float m_TemporalValue = 0.9f;
    // Scales every point's albedo in the bounce.
    float m_BounceScale = 1.0f;
    float m_Reserved0 = 0.0625f;
    float m_TemporalCoherenceThreshold = 1.0f;
    int32_t m_Reserved1 = 0;
    uint8_t m_Flags = 0x3C;
    uint8_t m_Padding[3] = {};
};
static_assert(sizeof(UpdateManagerWorkerProperties) == 32, "the worker properties are 32 bytes");
// Set in m_Flags by a user that wants the record sent again.
constexpr uint8_t kWorkerPropertiesResendFlag = 0x40;

// A system's albedo and emission: the applied colours of the two buffers are copied when the command runs, so the
// user may update the buffers again afterwards. Null buffers leave the system without albedo (no bounce) or
// without emission.
struct SystemAlbedoData
{
    const void* m_Reserved0 = nullptr;
    const void* m_Reserved1 = nullptr;
    const AlbedoBuffer* m_AlbedoBuffer = nullptr;
    const EmissiveBuffer* m_EmissiveBuffer = nullptr;
    uint32_t m_Reserved2 = 0;
    bool m_Set = false;
};

// The outputs of one system as the kit writes them: into the two textures it was made with (irradiance 0,
// directionality 1), each through its texture updater, rows of the system's output size.
class CpuSystemSolutionSpace final : public BaseSystemSolutionSpace
{
public:
    bool HasNewOutput() const override { return m_NewOutput; }
    bool CommitOutputs() override;
    bool IsOutputValid(int32_t output) const override;

    const RadSystemCore* GetCore() const { return m_Core; }
    IGpuTexture* GetTexture(int32_t output) const { return output == 0 || output == 1 ? m_Textures[output] : nullptr; }
    int32_t GetIrradianceOutputFormat() const { return m_IrradianceFormat; }
    // Updates whose output was committed, and whether the last of them left the solution as it found it.
    uint32_t GetCommittedUpdateCount() const { return m_CommittedUpdates; }
    bool HasCurrentSolution() const { return m_CommittedUpdates != 0; }
    bool IsConverged() const { return m_Converged; }

private:
    friend class BaseUpdateManager;
    CpuSystemSolutionSpace() = default;

    const RadSystemCore* m_Core = nullptr;
    IGpuTexture* m_Textures[2] = {};
    int32_t m_IrradianceFormat = kIrradianceOutputRGB9E5;
    bool m_NewOutput = false;
    bool m_PendingConverged = false;
    bool m_Converged = false;
    bool m_OutputValid[2] = {};
    bool m_PendingValid[2] = {};
    uint32_t m_PendingUpdates = 0;
    uint32_t m_CommittedUpdates = 0;
};

// A probe set: its probes' positions and the points they see, and where its output goes: per probe 27 floats of
// L2 spherical harmonics (9 coefficients of red, then green, then blue).
class BaseProbeSet : public Geo::IGeoReleasable
{
public:
    static constexpr int32_t kCoefficientCount = 9;
    static constexpr size_t kProbeOutputBytes = 27 * sizeof(float);

    void Release() override;

    const Geo::GeoGuid& GetId() const { return m_Id; }
    int32_t GetProbeCount() const { return m_ProbeCount; }
    const RadProbeSetCore* GetCore() const { return m_Core; }
    // xyz per probe.
    const float* GetPositions() const { return m_Positions; }
    float* GetOutput() const { return m_Output; }

private:
    friend class BaseUpdateManager;
    BaseProbeSet() = default;
    ~BaseProbeSet() override = default;

    Geo::GeoGuid m_Id;
    const RadProbeSetCore* m_Core = nullptr;
    int32_t m_ProbeCount = 0;
    // xyz per probe, copied.
    float* m_Positions = nullptr;
    float* m_Output = nullptr;
};

class IUpdateManager : public Geo::IGeoReleasable
{
public:
    // Writes the outputs of the updates that finished, then asks the worker for one more.
    virtual void Update() = 0;
    // Waits until the worker has run every command and update asked for so far, then writes their outputs.
    virtual void FlushAndWait() = 0;
    // The worker still runs commands or an update.
    virtual bool IsBusy() const = 0;
    // Flushes and stops the worker; the manager takes no more work, and Release follows.
    virtual void ShutdownWorker() = 0;

    virtual IUpdateManagerWorker& GetWorker() = 0;
    virtual const UpdateManagerProperties& GetProperties() const = 0;

    // A system of the workspace's GUID over its visibility; null when the two do not describe the same points,
    // when either is damaged, or when the manager holds a system of that GUID. The manager owns it from now on.
    virtual BaseSystem* AllocateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility,
                                       uint32_t flags) = 0;
    // False for null, a system this manager did not allocate or one added already; RemoveSystem then releases it.
    virtual bool AddSystem(BaseSystem* system) = 0;
    // Removes and releases the system of that GUID, added or only allocated.
    virtual void RemoveSystem(const Geo::GeoGuid& id, uint32_t flags) = 0;
    // The manager holds an enabled (added) system of that GUID.
    virtual bool IsSystemEnabled(const Geo::GeoGuid& id) const = 0;
    virtual BaseSystem* FindSystem(const Geo::GeoGuid& id) const = 0;

    // Outputs of the core's size into the two textures, whose updaters must take the format codes of the outputs
    // (11 for RGB9E5 irradiance, 3 otherwise). Null for a damaged core or incompatible textures. The space does not
    // own the textures.
    virtual BaseSystemSolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core,
                                                                 IGpuTexture* const textures[2],
                                                                 int32_t irradianceOutputFormat) = 0;
    // Releases the spaces; a system using one of them writes no output until it gets another.
    virtual void ReleaseSystemSolutionSpaces(BaseSystemSolutionSpace* const* spaces, int32_t count) = 0;

    // A probe set of the core; `positions` holds xyzw per probe (probeCount of the core), `output` outputBytes
    // for the probes' harmonics. Null for damaged data, a count that disagrees, another coefficient count than 9 or
    // too small an output.
    virtual BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, uint32_t flags, const float (*positions)[4],
                                           int32_t positionCount, int32_t coefficientCount, float* output,
                                           size_t outputBytes) = 0;
    // False for null or a probe set whose GUID the manager holds; the caller then releases it.
    virtual bool AddProbeSet(BaseProbeSet* probeSet) = 0;
    virtual void RemoveProbeSet(const Geo::GeoGuid& id, uint32_t flags) = 0;
    virtual bool IsProbeSetEnabled(const Geo::GeoGuid& id) const = 0;
    // How often the probe set's output was written; -1 when the manager does not hold it.
    virtual int32_t GetProbeSetOutputCounter(const Geo::GeoGuid& id) const = 0;

    virtual void RemoveLight(const Geo::GeoGuid& id) = 0;
    // `faces`: resolution² texels of RGBA floats for each of the faces +X, -X, +Y, -Y, +Z, -Z, copied.
    virtual void SetEnvironment(const Geo::GeoGuid& id, int32_t resolution, const float* faces) = 0;
    virtual void RemoveEnvironment(const Geo::GeoGuid& id) = 0;
    // Probe sets (and dynamic objects) solve again for a changed environment or albedo.
    virtual void RefreshEnvironmentDependants() = 0;
    virtual void RefreshAlbedoDependants() = 0;

    virtual void SetWorkerProperties(const UpdateManagerWorkerProperties& properties) = 0;
    // Every system and probe set (and dynamic object) gets the counter; -1 is unlimited.
    virtual void SetAllUpdateCounters(int32_t counter) = 0;
    virtual void SetSystemUpdateCounters(int32_t counter) = 0;
    // Some system's counter is above 0: it waits for more updates.
    virtual bool HasPositiveSystemUpdateCounter() = 0;

    virtual void EnqueueSetSystemEnvironment(const Geo::GeoGuid& system, const Geo::GeoGuid& environment) = 0;
    virtual void EnqueueSetProbeSetEnvironment(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment) = 0;
    virtual void EnqueueSetSystemAlbedoData(const Geo::GeoGuid& system, const SystemAlbedoData& data) = 0;

    // Updates run so far.
    virtual uint64_t GetUpdateCount() const = 0;
    // After FlushAndWait: the light leaving each point of the system (RGB per point) after its last update;
    // false when the manager does not hold the system or it was never updated.
    virtual bool GetSystemRadiosity(const Geo::GeoGuid& id, std::vector<float>& rgb) = 0;

protected:
    ~IUpdateManager() override = default;
};

// The bookkeeping every update manager shares: the objects the user added, the commands that hand them to the
// worker, and the writing of outputs on the user's thread.
class BaseUpdateManager : public IUpdateManager
{
public:
    explicit BaseUpdateManager(const UpdateManagerProperties& properties);
    ~BaseUpdateManager() override;

    void Update() override;
    void FlushAndWait() override;
    bool IsBusy() const override;
    void ShutdownWorker() override;
    IUpdateManagerWorker& GetWorker() override;
    const UpdateManagerProperties& GetProperties() const override { return m_Properties; }

    BaseSystem* AllocateSystem(const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility,
                               uint32_t flags) override;
    bool AddSystem(BaseSystem* system) override;
    void RemoveSystem(const Geo::GeoGuid& id, uint32_t flags) override;
    bool IsSystemEnabled(const Geo::GeoGuid& id) const override;
    BaseSystem* FindSystem(const Geo::GeoGuid& id) const override;
    BaseSystemSolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const textures[2],
                                                         int32_t irradianceOutputFormat) override;
    void ReleaseSystemSolutionSpaces(BaseSystemSolutionSpace* const* spaces, int32_t count) override;
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, uint32_t flags, const float (*positions)[4],
                                   int32_t positionCount, int32_t coefficientCount, float* output,
                                   size_t outputBytes) override;
    bool AddProbeSet(BaseProbeSet* probeSet) override;
    void RemoveProbeSet(const Geo::GeoGuid& id, uint32_t flags) override;
    bool IsProbeSetEnabled(const Geo::GeoGuid& id) const override;
    int32_t GetProbeSetOutputCounter(const Geo::GeoGuid& id) const override;
    void RemoveLight(const Geo::GeoGuid& id) override;
    void SetEnvironment(const Geo::GeoGuid& id, int32_t resolution, const float* faces) override;
    void RemoveEnvironment(const Geo::GeoGuid& id) override;
    void RefreshEnvironmentDependants() override;
    void RefreshAlbedoDependants() override;
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties) override;
    void SetAllUpdateCounters(int32_t counter) override;
    void SetSystemUpdateCounters(int32_t counter) override;
    bool HasPositiveSystemUpdateCounter() override;
    void EnqueueSetSystemEnvironment(const Geo::GeoGuid& system, const Geo::GeoGuid& environment) override;
    void EnqueueSetProbeSetEnvironment(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment) override;
    void EnqueueSetSystemAlbedoData(const Geo::GeoGuid& system, const SystemAlbedoData& data) override;
    uint64_t GetUpdateCount() const override;
    bool GetSystemRadiosity(const Geo::GeoGuid& id, std::vector<float>& rgb) override;

protected:
    // The system object the manager makes for AllocateSystem, through the kit's allocator; a user that derives
    // its own manager makes its own system class here.
    virtual BaseSystem* CreateSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace,
                                     const PrecomputedVisibilityData* visibility);

    UpdateManagerWorker& Worker() { return *m_Worker; }

private:
    // Writes the outputs the worker finished into the textures and probe outputs of the objects still added.
    void CommitFinishedOutputs();
    // Hands the worker what changed on the user's side since the last update (solution spaces set on systems).
    void SendSolutionSpaceChanges();
    // Stops the worker and releases every object the manager holds.
    void ReleaseEverything();

    struct AllocatedSystem
    {
        BaseSystem* system;
        uint64_t serial;
        bool added;
        const CpuSystemSolutionSpace* space;
    };
    struct AddedProbeSet
    {
        BaseProbeSet* probeSet;
        uint64_t serial;
        int32_t outputCounter;
    };

    UpdateManagerProperties m_Properties;
    UpdateManagerWorker* m_Worker;
    uint64_t m_NextSerial = 1;
    std::map<Geo::GeoGuid, AllocatedSystem> m_Systems;
    std::map<Geo::GeoGuid, AddedProbeSet> m_ProbeSets;
    std::set<CpuSystemSolutionSpace*> m_SolutionSpaces;
};

// The worker on the caller's thread: commands run at once, Update solves before it returns.
class CpuUpdateManager : public BaseUpdateManager
{
public:
    explicit CpuUpdateManager(const UpdateManagerProperties& properties);
    ~CpuUpdateManager() override;

    // Frees the manager through the kit's allocator, which it came from (CreateCpuUpdateManager).
    void Release() override;
};

// The worker on a thread of the manager's own, which creates the thread group's threads when it starts and stops
// them when it ends.
class MultithreadCpuUpdateManager : public CpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    ~MultithreadCpuUpdateManager() override;

    void Release() override;
};

// Managers made through the kit's allocator; each ends with Release.
CpuUpdateManager* CreateCpuUpdateManager(const UpdateManagerProperties& properties);
MultithreadCpuUpdateManager* CreateMultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
} // namespace Enlighten
