#pragma once
// The update manager's worker: the kit's own copy of what it solves (systems, probe sets, lights, environments,
// settings) and the solve itself. Commands change it; an update solves every system and probe set whose counter is
// not 0 and leaves their outputs for the manager to take. With a thread of its own, the worker takes commands and
// updates on that thread, one batch at a time; its state is touched only inside a batch, and the manager's calls
// that read it wait for the batch. Internal to the kit.

#include "Platform/Enlighten/EnlightenCommands.h"
#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenLights.h"
#include "Platform/Enlighten/EnlightenSolver.h"
#include "Platform/Enlighten/EnlightenSystem.h"
#include "Platform/Enlighten/EnlightenThreadGroup.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Enlighten
{
struct UpdateManagerProperties;
struct UpdateManagerWorkerProperties;
struct SystemAlbedoData;
struct InputLightingBuffer;
class BaseProbeSet;

// Writes a system's input lighting (RGB per point) into a buffer made for that system's points; false, and the
// buffer left as it was, otherwise.
bool FillInputLightingBuffer(InputLightingBuffer* buffer, const Geo::GeoGuid& system, const float* rgb,
                             int32_t pointCount);

// What one update left of a system, for the manager to write on its user's thread.
struct FinishedSystem
{
    Geo::GeoGuid id;
    uint64_t serial;
    std::vector<float> irradiance;
    std::vector<float> direction;
    bool directional;
    bool converged;
};

struct FinishedProbeSet
{
    Geo::GeoGuid id;
    uint64_t serial;
    std::vector<float> harmonics;
};

class UpdateManagerWorker final : public IUpdateManagerWorker
{
public:
    UpdateManagerWorker(const UpdateManagerProperties& properties, IThreadGroup* threadGroup);
    // Stops the thread, then releases every system it still holds and the thread group.
    ~UpdateManagerWorker();
    UpdateManagerWorker(const UpdateManagerWorker&) = delete;
    UpdateManagerWorker& operator=(const UpdateManagerWorker&) = delete;

    // From now on commands are queued and updates run on the worker's own thread.
    void StartThread();
    // Runs what is queued, then ends the thread; commands run at once again afterwards.
    void StopThread();

    bool MustQueueCommands() const override { return m_Threaded; }
    CommandQueue& GetCommandQueue() override { return m_Queue; }
    void SignalEvent() override;
    void ExecuteNow(const Command& command) override;

    // The user's side. Threaded: the update runs later; else now, with what is queued before it.
    void RequestUpdate();
    void WaitUntilIdle();
    bool IsBusy() const;
    void TakeFinished(std::vector<FinishedSystem>& systems, std::vector<FinishedProbeSet>& probeSets);
    // Read between batches.
    bool HasPositiveSystemUpdateCounter();
    uint64_t GetUpdateCount() const;
    bool CopySystemRadiosity(const Geo::GeoGuid& id, std::vector<float>& rgb);

    // What the commands do, inside a batch.
    void AddSystem(BaseSystem* system, uint64_t serial, const InputWorkspace* workspace,
                   const PrecomputedVisibilityData* visibility);
    // Releases the system object.
    void RemoveSystem(const Geo::GeoGuid& id);
    void SetSystemCore(const Geo::GeoGuid& id, uint64_t serial, const RadSystemCore* core);
    // The worker releases the probe set object when it is removed or the worker goes.
    void AddProbeSet(BaseProbeSet* probeSet, uint64_t serial);
    void RemoveProbeSet(const Geo::GeoGuid& id);
    void UpdateLight(const InputLightDescription& description);
    void RemoveLight(const Geo::GeoGuid& id);
    // Takes the faces (kit allocator) as its own.
    void SetEnvironment(const Geo::GeoGuid& id, int32_t resolution, float* faces);
    void RemoveEnvironment(const Geo::GeoGuid& id);
    void RefreshDependants();
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void SetUpdateCounters(int32_t counter, bool probeSetsToo);
    void SetSystemEnvironment(const Geo::GeoGuid& system, const Geo::GeoGuid& environment);
    void SetProbeSetEnvironment(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment);
    void SetSystemAlbedo(const Geo::GeoGuid& system, const SystemAlbedoData& data);
    // The system's input lighting of its last update into the buffer; a system never updated leaves it black.
    void CopyInputLighting(const Geo::GeoGuid& system, InputLightingBuffer* buffer);

private:
    struct Environment
    {
        int32_t resolution = 0;
        float* faces = nullptr;
        // Changes with every new environment of this GUID.
        uint64_t version = 0;
        float mean[3] = {};
    };
    struct System
    {
        BaseSystem* object = nullptr;
        uint64_t serial = 0;
        const InputWorkspace* workspace = nullptr;
        const PrecomputedVisibilityData* visibility = nullptr;
        const RadSystemCore* core = nullptr;
        bool prepared = false;
        bool usable = false;
        int32_t counter = -1;
        Geo::GeoGuid environment;
        uint64_t environmentVersion = 0;
        std::vector<float> environmentTerm;
        std::vector<float> albedo;
        std::vector<float> emission;
        SystemSolver solver;
        GatherOutputs outputs;
        bool solved = false;
        bool everSolved = false;
    };
    struct ProbeSet
    {
        BaseProbeSet* object = nullptr;
        uint64_t serial = 0;
        int32_t counter = -1;
        Geo::GeoGuid environment;
        std::vector<float> harmonics;
        bool solved = false;
    };

    void ThreadMain();
    void RunBatch(bool update);
    void RunUpdate();
    void PrepareSystem(System& system);
    void SolveSystem(System& system);
    void SolveProbeSet(ProbeSet& probeSet);
    const Environment* FindEnvironment(const Geo::GeoGuid& id) const;
    // Runs task(i) for i in [0, count) over the thread group, or here without one.
    template <class Task> void RunPhase(const char* phase, size_t count, Task task);

    IThreadGroup* m_ThreadGroup;
    bool m_ThreadsCreated = false;
    int32_t m_SolveType;

    // Batch state: only inside a batch, which holds m_BatchMutex.
    std::mutex m_BatchMutex;
    std::map<Geo::GeoGuid, std::unique_ptr<System>> m_Systems;
    std::map<Geo::GeoGuid, std::unique_ptr<ProbeSet>> m_ProbeSets;
    std::map<Geo::GeoGuid, SolverLight> m_Lights;
    std::map<Geo::GeoGuid, Environment> m_Environments;
    std::vector<SolverLight> m_LightList;
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    uint64_t m_NextEnvironmentVersion = 1;

    // Between the user and the thread.
    CommandQueue m_Queue;
    mutable std::mutex m_StateMutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    bool m_Threaded = false;
    bool m_Quit = false;
    bool m_UpdateRequested = false;
    bool m_Running = false;
    uint64_t m_UpdateCount = 0;
    std::vector<FinishedSystem> m_FinishedSystems;
    std::vector<FinishedProbeSet> m_FinishedProbeSets;
    std::thread m_Thread;
};
} // namespace Enlighten
