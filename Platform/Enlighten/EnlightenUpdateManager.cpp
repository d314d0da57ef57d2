/*
 * Turns calls from the kit's user into commands for one worker and brings the worker's finished
 * results back into textures and probe buffers. The manager's maps record, on the calling side,
 * what has been allocated and added, and a serial number ties a finished result to the exact
 * object it was solved for. Update sends changed solution spaces, writes results that are ready,
 * then requests the next solve. A system is allocated first and added second; adding passes its
 * ownership to the worker. Teardown deletes the worker before the solution spaces.
 */
#include "Platform/Enlighten/EnlightenUpdateManager.h"

#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Platform/Enlighten/EnlightenWorker.h"
#include "Platform/Enlighten/GeoMemory.h"
#include "Platform/Enlighten/GeoMessages.h"
#include "Runtime/Graphics/BlitOperations/SharedExponent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
// The texture format codes the outputs' updaters must take.
constexpr int32_t kFormatCodeRGBA8 = 3;
constexpr int32_t kFormatCodeRGB9E5 = 11;

// Clamps to 0..1 and rounds to the nearest byte, halves upward: 0.5 gives 127.5 and so 128.
uint8_t ToByte(float value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Linear RGB as RGBM with range 5: the multiplier in alpha, rounded up so that the colour fits.
uint32_t PackRGBM(const float rgb[3])
{
    const float largest = std::max({rgb[0], rgb[1], rgb[2], 0.0f});
    // With no positive channel m would be 0 and the scale below a division by zero, so the texel
    // is all zero bits, alpha included.
    if (!(largest > 0.0f))
        return 0;
    // Rounding m up keeps the scaled channels from passing 1. For (0.5, 0.25, 0), 0.5 / 5 * 255 is
    // 25.5, raised to 26, so m is about 0.102 and scale about 1.961. The bytes are 250, 125, 0
    // with alpha 26, and 250/255 * 26/255 * 5 gives back about 0.4998. A channel above 5 holds m
    // at 1 and is clipped by ToByte, which can shift the hue.
    const float m = std::ceil(std::min(largest / kRGBMRange, 1.0f) * 255.0f) / 255.0f;
    const float scale = 1.0f / (m * kRGBMRange);
    return uint32_t(ToByte(rgb[0] * scale)) | uint32_t(ToByte(rgb[1] * scale)) << 8 |
           uint32_t(ToByte(rgb[2] * scale)) << 16 | uint32_t(ToByte(m)) << 24;
}

// Maps the first three values from -1..1 to bytes (-1 to 0, 0 to 128, 1 to 255). The fourth is
// taken as 0..1 and stored without that shift.
uint32_t PackDirection(const float direction[4])
{
    return uint32_t(ToByte(direction[0] * 0.5f + 0.5f)) | uint32_t(ToByte(direction[1] * 0.5f + 0.5f)) << 8 |
           uint32_t(ToByte(direction[2] * 0.5f + 0.5f)) << 16 | uint32_t(ToByte(direction[3])) << 24;
}

// The point the output map names at (x, y) with a value, or -1 (outside the map, none named, no value).
int32_t NamedPoint(const RadSystemView& core, size_t valueCount, int32_t stride, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= core.width || y >= core.height)
        return -1;
    const int32_t point = core.outputMap[int64_t(y) * core.width + x];
    // A point counts only when its whole group of values is present: with 9 values and stride 3,
    // point 2 ends at 9 and is taken, while point 3 would end at 12 and gives -1. An empty result
    // therefore names no point, and the texture comes out black.
    return point >= 0 && size_t(point + 1) * size_t(stride) <= valueCount ? point : -1;
}

// One output of a system into its texture: texel (x, y) of the system's output shows the point the output map
// names there. A texel that names none but borders texels that do (their sides first, else their corners) shows
// the mean of theirs, so that a chart filtered at its edge reads its own light rather than black; the others
// are black.
template <class Pack>
void WriteOutput(IGpuTexture* texture, const RadSystemView& core, const std::vector<float>& values, int32_t stride,
                 Pack pack)
{
    // A missing texture, updater or output pointer ends the call before BeginOutputWrite, so these
    // early returns leave no write open.
    IGpuTextureUpdater* updater = texture != nullptr ? texture->GetTextureUpdater() : nullptr;
    if (updater == nullptr)
        return;
    uint8_t* base = updater->GetOutputPointer(0);
    const int32_t rowBytes = updater->GetRowBytes();
    if (base == nullptr)
        return;
    static const int32_t kSides[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    static const int32_t kCorners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    updater->BeginOutputWrite();
    for (int32_t y = 0; y < core.height; ++y)
    {
        // Rows are stepped by the updater's own row size, which may be larger than width * 4.
        uint8_t* row = base + int64_t(y) * rowBytes;
        for (int32_t x = 0; x < core.width; ++x)
        {
            uint32_t texel = 0;
            const int32_t point = NamedPoint(core, values.size(), stride, x, y);
            if (point >= 0)
                texel = pack(&values[size_t(point) * size_t(stride)]);
            else
            {
                // Sized for the largest stride in use, 4 for directions; a larger stride would
                // write past it.
                float mean[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                int32_t count = 0;
                // Corners are tried only when none of the four sides has a value. With two sides
                // holding 2 and 4 and the other two unnamed, the texel shows 3 whatever the
                // corners hold.
                for (const auto* ring : {kSides, kCorners})
                {
                    for (int32_t i = 0; i < 4; ++i)
                    {
                        const int32_t neighbour =
                            NamedPoint(core, values.size(), stride, x + ring[i][0], y + ring[i][1]);
                        if (neighbour < 0)
                            continue;
                        for (int32_t c = 0; c < stride; ++c)
                            mean[c] += values[size_t(neighbour) * size_t(stride) + size_t(c)];
                        ++count;
                    }
                    if (count != 0)
                        break;
                }
                if (count != 0)
                {
                    for (int32_t c = 0; c < stride; ++c)
                        mean[c] /= float(count);
                    // The mean is taken over the unpacked floats and packed once, because packed
                    // words with a shared exponent or multiplier cannot be averaged channel by
                    // channel.
                    texel = pack(mean);
                }
            }
            std::memcpy(row + int64_t(x) * 4, &texel, 4);
        }
    }
    updater->EndOutputWrite();
}

// A command may run later than the call that made it, and on the worker's thread. This one keeps
// plain pointers, so the system, workspace and visibility must still exist when it runs.
class AddSystemCommand final : public Command
{
public:
    AddSystemCommand(BaseSystem* system, uint64_t serial, const InputWorkspace* workspace,
                     const PrecomputedVisibilityData* visibility)
        : m_System(system), m_Serial(serial), m_Workspace(workspace), m_Visibility(visibility)
    {
    }
    void Execute(IUpdateManagerWorker& worker) const override
    {
        static_cast<UpdateManagerWorker&>(worker).AddSystem(m_System, m_Serial, m_Workspace, m_Visibility);
    }

private:
    BaseSystem* m_System;
    uint64_t m_Serial;
    const InputWorkspace* m_Workspace;
    const PrecomputedVisibilityData* m_Visibility;
};

// Tells the worker which core a system solves for; a null core means the system has no solution
// space of this manager to write to. The serial goes along because a GUID can be used again by a
// later system.
class SetSystemCoreCommand final : public Command
{
public:
    SetSystemCoreCommand(const Geo::GeoGuid& id, uint64_t serial, const RadSystemCore* core)
        : m_Id(id), m_Serial(serial), m_Core(core)
    {
    }
    void Execute(IUpdateManagerWorker& worker) const override
    {
        static_cast<UpdateManagerWorker&>(worker).SetSystemCore(m_Id, m_Serial, m_Core);
    }

private:
    Geo::GeoGuid m_Id;
    uint64_t m_Serial;
    const RadSystemCore* m_Core;
};

class AddProbeSetCommand final : public Command
{
public:
    AddProbeSetCommand(BaseProbeSet* probeSet, uint64_t serial) : m_ProbeSet(probeSet), m_Serial(serial) {}
    void Execute(IUpdateManagerWorker& worker) const override
    {
        static_cast<UpdateManagerWorker&>(worker).AddProbeSet(m_ProbeSet, m_Serial);
    }

private:
    BaseProbeSet* m_ProbeSet;
    uint64_t m_Serial;
};

// Runs one worker operation on a GUID (removals and the like).
template <void (UpdateManagerWorker::*Operation)(const Geo::GeoGuid&)> class GuidCommand final : public Command
{
public:
    explicit GuidCommand(const Geo::GeoGuid& id) : m_Id(id) {}
    void Execute(IUpdateManagerWorker& worker) const override { (static_cast<UpdateManagerWorker&>(worker).*Operation)(m_Id); }

private:
    Geo::GeoGuid m_Id;
};

// The worker method is a template argument, so each operation gets its own command type and the
// object stores nothing but the two GUIDs, copied from the caller.
template <void (UpdateManagerWorker::*Operation)(const Geo::GeoGuid&, const Geo::GeoGuid&)>
class GuidPairCommand final : public Command
{
public:
    GuidPairCommand(const Geo::GeoGuid& first, const Geo::GeoGuid& second) : m_First(first), m_Second(second) {}
    void Execute(IUpdateManagerWorker& worker) const override
    {
        (static_cast<UpdateManagerWorker&>(worker).*Operation)(m_First, m_Second);
    }

private:
    Geo::GeoGuid m_First;
    Geo::GeoGuid m_Second;
};

class SetEnvironmentCommand final : public Command
{
public:
    // The faces are handed to the worker when the command runs.
    SetEnvironmentCommand(const Geo::GeoGuid& id, int32_t resolution, float* faces)
        : m_Id(id), m_Resolution(resolution), m_Faces(faces)
    {
    }
    void Execute(IUpdateManagerWorker& worker) const override
    {
        static_cast<UpdateManagerWorker&>(worker).SetEnvironment(m_Id, m_Resolution, m_Faces);
    }

private:
    Geo::GeoGuid m_Id;
    int32_t m_Resolution;
    float* m_Faces;
};

class RefreshDependantsCommand final : public Command
{
public:
    void Execute(IUpdateManagerWorker& worker) const override
    {
        static_cast<UpdateManagerWorker&>(worker).RefreshDependants();
    }
};

// Keeps its own copy of the properties, so the caller's object may change or go away before the
// command runs.
class SetWorkerPropertiesCommand final : public Command
{
public:
    explicit SetWorkerPropertiesCommand(const UpdateManagerWorkerProperties& properties) : m_Properties(properties) {}
    void Execute(IUpdateManagerWorker& worker) const override
    {
        static_cast<UpdateManagerWorker&>(worker).SetWorkerProperties(m_Properties);
    }

private:
    UpdateManagerWorkerProperties m_Properties;
};

class SetUpdateCountersCommand final : public Command
{
public:
    SetUpdateCountersCommand(int32_t counter, bool probeSetsToo) : m_Counter(counter), m_ProbeSetsToo(probeSetsToo) {}
    void Execute(IUpdateManagerWorker& worker) const override
    {
        static_cast<UpdateManagerWorker&>(worker).SetUpdateCounters(m_Counter, m_ProbeSetsToo);
    }

private:
    int32_t m_Counter;
    bool m_ProbeSetsToo;
};

class SetSystemAlbedoCommand final : public Command
{
public:
    SetSystemAlbedoCommand(const Geo::GeoGuid& id, const SystemAlbedoData& data) : m_Id(id), m_Data(data) {}
    void Execute(IUpdateManagerWorker& worker) const override
    {
        static_cast<UpdateManagerWorker&>(worker).SetSystemAlbedo(m_Id, m_Data);
    }

private:
    Geo::GeoGuid m_Id;
    SystemAlbedoData m_Data;
};
} // namespace

// Takes no lock, so no other thread may still be committing or executing when the queue is
// destroyed.
CommandQueue::~CommandQueue()
{
    // Commands nobody ran: destroyed unrun.
    for (Entry* entry = m_Head; entry != nullptr;)
    {
        Entry* next = entry->next;
        entry->command->~Command();
        GEO_ALIGNED_FREE(entry, "Command");
        entry = next;
    }
}

// A command is queued in steps: Reserve gives raw room, the caller constructs the command there,
// and Commit links it; Cancel gives back room that was not used. Null means the allocation failed.
// For a 40-byte command the block is 56 bytes, with the entry at 0 and the command at 16, which
// also keeps the command 16-byte aligned.
void* CommandQueue::Reserve(size_t size)
{
    // The entry's links, then the command, at 16 bytes from the start.
    void* block = GEO_ALIGNED_MALLOC(16 + size, 16, "Command");
    return block != nullptr ? static_cast<uint8_t*>(block) + 16 : nullptr;
}

void CommandQueue::Commit(Command* command)
{
    static_assert(sizeof(Entry) <= 16, "an entry's links fit before its command");
    // Steps back from the command to the start of its block, so the command must sit exactly where
    // Reserve pointed. The entry is filled in before the lock is taken, since no other thread can
    // see it until it is linked.
    auto* entry = reinterpret_cast<Entry*>(reinterpret_cast<uint8_t*>(command) - 16);
    entry->command = command;
    entry->next = nullptr;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Tail != nullptr)
        m_Tail->next = entry;
    else
        m_Head = entry;
    m_Tail = entry;
}

// Runs no destructor, so the room must not hold a constructed command.
void CommandQueue::Cancel(void* room)
{
    if (room != nullptr)
        GEO_ALIGNED_FREE(static_cast<uint8_t*>(room) - 16, "Command");
}

// Turns true as soon as ExecuteAll has taken the list, even while those commands are still
// running, so it does not show that the work is done.
bool CommandQueue::IsEmpty() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Head == nullptr;
}

// Takes the whole list under the lock but runs it outside, so a slow command does not block
// threads that commit. Commands run in the order of their commits; one committed meanwhile starts
// a new list and waits for the next call. Returns how many ran.
size_t CommandQueue::ExecuteAll(IUpdateManagerWorker& worker)
{
    Entry* entry;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        entry = m_Head;
        // Both ends are cleared together because Commit reads a null tail as an empty list; an old
        // tail would make it link new commands to an entry already freed.
        m_Head = m_Tail = nullptr;
    }
    size_t count = 0;
    while (entry != nullptr)
    {
        // Read before the free below, which gives back the entry together with its command.
        Entry* next = entry->next;
        entry->command->Execute(worker);
        entry->command->~Command();
        GEO_ALIGNED_FREE(entry, "Command");
        entry = next;
        ++count;
    }
    return count;
}

// Moves the pending state left by CommitFinishedOutputs into the committed state. The texels are
// in the textures by then, so only flags and counts change. A second call without new output in
// between returns false.
bool CpuSystemSolutionSpace::CommitOutputs()
{
    if (!m_NewOutput)
        return false;
    m_NewOutput = false;
    m_OutputValid[0] = m_PendingValid[0];
    m_OutputValid[1] = m_PendingValid[1];
    m_Converged = m_PendingConverged;
    m_CommittedUpdates = m_PendingUpdates;
    return true;
}

// Until the commit, the pending flags answer, because the textures already hold the new texels.
// Any index other than 0 or 1 is invalid.
bool CpuSystemSolutionSpace::IsOutputValid(int32_t output) const
{
    return (output == 0 || output == 1) && (m_NewOutput ? m_PendingValid[output] : m_OutputValid[output]);
}

// The positions are freed first, while the member may still be read; after the destructor it may
// not.
void BaseProbeSet::Release()
{
    GEO_ALIGNED_FREE(m_Positions, "probe positions");
    this->~BaseProbeSet();
    GEO_ALIGNED_FREE(this, "BaseProbeSet this");
}

BaseUpdateManager::BaseUpdateManager(const UpdateManagerProperties& properties) : m_Properties(properties)
{
    // The worker's state is the kit's own, outside the kit's allocator like every other container of the kit.
    m_Worker = new UpdateManagerWorker(properties, properties.m_ThreadGroup);
}

BaseUpdateManager::~BaseUpdateManager()
{
    ReleaseEverything();
}

// The worker goes first, because it may still be using systems and cores. Systems already added
// were its to release, so only those never added are released here; releasing both kinds would
// free the added ones twice. The null worker pointer makes a second call do nothing.
void BaseUpdateManager::ReleaseEverything()
{
    if (m_Worker == nullptr)
        return;
    // The worker releases what it holds (added systems and probe sets) and the thread group.
    delete m_Worker;
    m_Worker = nullptr;
    for (auto& entry : m_Systems)
        if (!entry.second.added)
            entry.second.system->Release();
    m_Systems.clear();
    m_ProbeSets.clear();
    for (CpuSystemSolutionSpace* space : m_SolutionSpaces)
    {
        space->~CpuSystemSolutionSpace();
        GEO_ALIGNED_FREE(space, "CpuSystemSolutionSpace");
    }
    m_SolutionSpaces.clear();
}

IUpdateManagerWorker& BaseUpdateManager::GetWorker()
{
    return *m_Worker;
}

BaseSystem* BaseUpdateManager::CreateSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace,
                                            const PrecomputedVisibilityData* visibility)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(CpuSystem), 16, "CpuSystem");
    return memory != nullptr ? new (memory) CpuSystem(id, workspace, visibility) : nullptr;
}

// Refuses inputs that have no valid view or disagree on the point count, and a GUID that is still
// in the map. The new system is known to the manager but not to the worker until AddSystem; the
// last parameter is ignored.
BaseSystem* BaseUpdateManager::AllocateSystem(const InputWorkspace* workspace,
                                              const PrecomputedVisibilityData* visibility, uint32_t)
{
    InputWorkspaceView points;
    VisibilityView pairs;
    if (!GetInputWorkspaceView(workspace, points) || !GetVisibilityView(visibility, pairs) ||
        points.pointCount != pairs.pointCount)
        return nullptr;
    const Geo::GeoGuid& id = workspace->m_SystemId;
    if (m_Systems.count(id) != 0)
        return nullptr;
    BaseSystem* system = CreateSystem(id, workspace, visibility);
    // Serials only count up and are shared with probe sets. If a system with serial 5 is removed
    // and its GUID allocated again as 6, a late result marked 5 no longer matches and is dropped.
    if (system != nullptr)
        m_Systems[id] = AllocatedSystem{system, m_NextSerial++, false, nullptr};
    return system;
}

// Accepts only a system that this manager allocated, that is still in its map, and that was not
// added before. From here on the worker owns it, and RemoveSystem no longer releases it directly.
bool BaseUpdateManager::AddSystem(BaseSystem* system)
{
    if (system == nullptr)
        return false;
    const auto found = m_Systems.find(system->GetId());
    if (found == m_Systems.end() || found->second.system != system || found->second.added)
        return false;
    found->second.added = true;
    // The cast relies on CreateSystem having returned a CpuSystem or a type derived from it.
    const auto* cpu = static_cast<const CpuSystem*>(system);
    IssueCommand(*m_Worker,
                 AddSystemCommand(system, found->second.serial, cpu->GetInputWorkspace(), cpu->GetVisibilityData()));
    return true;
}

void BaseUpdateManager::RemoveSystem(const Geo::GeoGuid& id, uint32_t)
{
    const auto found = m_Systems.find(id);
    if (found == m_Systems.end())
        return;
    // An added system may be in use by a solve, so its removal goes to the worker as a command;
    // one never added is known only here and is released at once.
    if (found->second.added)
        IssueCommand(*m_Worker, GuidCommand<&UpdateManagerWorker::RemoveSystem>(id));
    else
        found->second.system->Release();
    // Erased by iterator, not by GUID, because id may refer to the member of a system that has
    // just been released.
    m_Systems.erase(found);
}

// Answers from the manager's own map, so it turns true within AddSystem even if the command has
// not run yet.
bool BaseUpdateManager::IsSystemEnabled(const Geo::GeoGuid& id) const
{
    const auto found = m_Systems.find(id);
    return found != m_Systems.end() && found->second.added;
}

BaseSystem* BaseUpdateManager::FindSystem(const Geo::GeoGuid& id) const
{
    const auto found = m_Systems.find(id);
    return found != m_Systems.end() ? found->second.system : nullptr;
}

BaseSystemSolutionSpace* BaseUpdateManager::AllocateSystemSolutionSpace(const RadSystemCore* core,
                                                                        IGpuTexture* const textures[2],
                                                                        int32_t irradianceOutputFormat)
{
    RadSystemView view;
    if (!GetRadSystemView(core, view) || textures == nullptr ||
        (irradianceOutputFormat != kIrradianceOutputRGB9E5 && irradianceOutputFormat != kIrradianceOutputRGBM))
        return nullptr;
    // Irradiance needs the code that matches its chosen format; directionality uses RGBA8 in both
    // cases.
    const int32_t codes[2] = {irradianceOutputFormat == kIrradianceOutputRGB9E5 ? kFormatCodeRGB9E5 : kFormatCodeRGBA8,
                              kFormatCodeRGBA8};
    for (int32_t output = 0; output < 2; ++output)
    {
        IGpuTextureUpdater* updater = textures[output] != nullptr ? textures[output]->GetTextureUpdater() : nullptr;
        if (updater == nullptr || !updater->IsCompatibleFormat(codes[output]))
        {
            Geo::GeoPrintf(Geo::eGeoMessageTypeError, "SetGpuTexture: incompatible texture format");
            return nullptr;
        }
        // Four bytes a texel in both formats: a row must hold the system's whole width.
        if (updater->GetOutputPointer(0) == nullptr || updater->GetRowBytes() < view.width * 4)
            return nullptr;
    }
    void* memory = GEO_ALIGNED_MALLOC(sizeof(CpuSystemSolutionSpace), 16, "CpuSystemSolutionSpace");
    if (memory == nullptr)
        return nullptr;
    auto* space = new (memory) CpuSystemSolutionSpace();
    // The core and the textures are kept by pointer, so they must outlive their use by the space.
    space->m_Core = core;
    space->m_Textures[0] = textures[0];
    space->m_Textures[1] = textures[1];
    space->m_IrradianceFormat = irradianceOutputFormat;
    // Membership in this set is what later marks a space as this manager's own, both when spaces
    // are released and when output is written.
    m_SolutionSpaces.insert(space);
    return space;
}

void BaseUpdateManager::ReleaseSystemSolutionSpaces(BaseSystemSolutionSpace* const* spaces, int32_t count)
{
    for (int32_t i = 0; spaces != nullptr && i < count; ++i)
    {
        auto* space = static_cast<CpuSystemSolutionSpace*>(spaces[i]);
        // The set is asked by address before the space is touched, so null, a foreign space or a
        // pointer listed twice is skipped, not freed.
        if (m_SolutionSpaces.erase(space) == 0)
            continue;
        // The worker holds only the core; what it finishes for the system is no longer written anywhere.
        for (auto& entry : m_Systems)
            if (entry.second.space == space)
            {
                // With no space recorded, CommitFinishedOutputs passes over results still on their
                // way for this system, so the memory freed below is not written to.
                entry.second.space = nullptr;
                if (entry.second.added)
                    IssueCommand(*m_Worker, SetSystemCoreCommand(entry.first, entry.second.serial, nullptr));
            }
        space->~CpuSystemSolutionSpace();
        GEO_ALIGNED_FREE(space, "CpuSystemSolutionSpace");
    }
}

// Checks that the counts agree with the core and that the output buffer has room for the whole
// set. The manager keeps no record of the set until AddProbeSet, so until then ReleaseEverything
// does not reach it.
BaseProbeSet* BaseUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, uint32_t, const float (*positions)[4],
                                                  int32_t positionCount, int32_t coefficientCount, float* output,
                                                  size_t outputBytes)
{
    ProbeSetView view;
    if (!GetProbeSetView(core, view) || positions == nullptr || output == nullptr ||
        positionCount != view.probeCount || coefficientCount != BaseProbeSet::kCoefficientCount ||
        outputBytes < size_t(view.probeCount) * BaseProbeSet::kProbeOutputBytes)
        return nullptr;
    void* memory = GEO_ALIGNED_MALLOC(sizeof(BaseProbeSet), 16, "BaseProbeSet");
    if (memory == nullptr)
        return nullptr;
    auto* probeSet = new (memory) BaseProbeSet();
    probeSet->m_Id = core->m_MetaData.m_ProbeSetId;
    probeSet->m_Core = core;
    probeSet->m_ProbeCount = view.probeCount;
    probeSet->m_Output = output;
    if (view.probeCount > 0)
    {
        probeSet->m_Positions =
            static_cast<float*>(GEO_ALIGNED_MALLOC(size_t(view.probeCount) * 3 * sizeof(float), 16, "probe positions"));
        if (probeSet->m_Positions == nullptr)
        {
            probeSet->Release();
            return nullptr;
        }
        // Packs the positions from four floats each to three, dropping the fourth: probe 2 starts
        // at float 6 of the copy.
        for (int32_t i = 0; i < view.probeCount; ++i)
            std::memcpy(probeSet->m_Positions + size_t(i) * 3, positions[i], 3 * sizeof(float));
    }
    return probeSet;
}

// One set per GUID: a second is refused until RemoveProbeSet. The new serial keeps results of an
// earlier set with the same GUID out of this one's output.
bool BaseUpdateManager::AddProbeSet(BaseProbeSet* probeSet)
{
    if (probeSet == nullptr || m_ProbeSets.count(probeSet->GetId()) != 0)
        return false;
    const uint64_t serial = m_NextSerial++;
    m_ProbeSets[probeSet->GetId()] = AddedProbeSet{probeSet, serial, 0};
    IssueCommand(*m_Worker, AddProbeSetCommand(probeSet, serial));
    return true;
}

void BaseUpdateManager::RemoveProbeSet(const Geo::GeoGuid& id, uint32_t)
{
    if (m_ProbeSets.erase(id) != 0)
        IssueCommand(*m_Worker, GuidCommand<&UpdateManagerWorker::RemoveProbeSet>(id));
}

bool BaseUpdateManager::IsProbeSetEnabled(const Geo::GeoGuid& id) const
{
    return m_ProbeSets.count(id) != 0;
}

// Starts at 0 when the set is added and grows by one with each result written, so a caller can
// spot new output by comparing values. -1 means the set is not added.
int32_t BaseUpdateManager::GetProbeSetOutputCounter(const Geo::GeoGuid& id) const
{
    const auto found = m_ProbeSets.find(id);
    return found != m_ProbeSets.end() ? found->second.outputCounter : -1;
}

void BaseUpdateManager::RemoveLight(const Geo::GeoGuid& id)
{
    IssueCommand(*m_Worker, GuidCommand<&UpdateManagerWorker::RemoveLight>(id));
}

void BaseUpdateManager::SetEnvironment(const Geo::GeoGuid& id, int32_t resolution, const float* faces)
{
    if (faces == nullptr || resolution < 1 || resolution > 4096)
        return;
    // Six faces of four floats a texel: resolution 16 gives 16 * 16 * 24 = 6144 floats, or 24576
    // bytes. The bounds check above keeps this product well inside a 64-bit size.
    const size_t floats = size_t(resolution) * size_t(resolution) * 6 * 4;
    auto* copy = static_cast<float*>(GEO_ALIGNED_MALLOC(floats * sizeof(float), 16, "environment"));
    if (copy == nullptr)
        return;
    // The command may run after the caller has reused its buffer, so the faces are copied now. If
    // the copy cannot be allocated, no command is sent.
    std::memcpy(copy, faces, floats * sizeof(float));
    IssueCommand(*m_Worker, SetEnvironmentCommand(id, resolution, copy));
}

void BaseUpdateManager::RemoveEnvironment(const Geo::GeoGuid& id)
{
    IssueCommand(*m_Worker, GuidCommand<&UpdateManagerWorker::RemoveEnvironment>(id));
}

void BaseUpdateManager::RefreshEnvironmentDependants()
{
    IssueCommand(*m_Worker, RefreshDependantsCommand());
}

// Sends the same command as RefreshEnvironmentDependants; it carries no argument, so the worker
// cannot tell the two requests apart.
void BaseUpdateManager::RefreshAlbedoDependants()
{
    IssueCommand(*m_Worker, RefreshDependantsCommand());
}

void BaseUpdateManager::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    IssueCommand(*m_Worker, SetWorkerPropertiesCommand(properties));
}

void BaseUpdateManager::SetAllUpdateCounters(int32_t counter)
{
    IssueCommand(*m_Worker, SetUpdateCountersCommand(counter, true));
}

// Unlike SetAllUpdateCounters, passes false so that probe sets are left out.
void BaseUpdateManager::SetSystemUpdateCounters(int32_t counter)
{
    IssueCommand(*m_Worker, SetUpdateCountersCommand(counter, false));
}

bool BaseUpdateManager::HasPositiveSystemUpdateCounter()
{
    return m_Worker->HasPositiveSystemUpdateCounter();
}

void BaseUpdateManager::EnqueueSetSystemEnvironment(const Geo::GeoGuid& system, const Geo::GeoGuid& environment)
{
    IssueCommand(*m_Worker, GuidPairCommand<&UpdateManagerWorker::SetSystemEnvironment>(system, environment));
}

void BaseUpdateManager::EnqueueSetProbeSetEnvironment(const Geo::GeoGuid& probeSet, const Geo::GeoGuid& environment)
{
    IssueCommand(*m_Worker, GuidPairCommand<&UpdateManagerWorker::SetProbeSetEnvironment>(probeSet, environment));
}

void BaseUpdateManager::EnqueueSetSystemAlbedoData(const Geo::GeoGuid& system, const SystemAlbedoData& data)
{
    IssueCommand(*m_Worker, SetSystemAlbedoCommand(system, data));
}

uint64_t BaseUpdateManager::GetUpdateCount() const
{
    return m_Worker->GetUpdateCount();
}

bool BaseUpdateManager::GetSystemRadiosity(const Geo::GeoGuid& id, std::vector<float>& rgb)
{
    return m_Systems.count(id) != 0 && m_Worker->CopySystemRadiosity(id, rgb);
}

// Users change a system's spaces directly on the system, without telling the manager, so the
// current space is compared here with the one last sent. A command goes out only on a difference;
// an unchanged system costs one lookup.
void BaseUpdateManager::SendSolutionSpaceChanges()
{
    for (auto& entry : m_Systems)
    {
        AllocatedSystem& system = entry.second;
        if (!system.added)
            continue;
        // Null when the system has no spaces; the set does not contain null, so this ends as no
        // space.
        BaseSystemSolutionSpace* current =
            system.system->GetSolutionSpace(system.system->GetCurrentSolutionSpaceIndex());
        // Only spaces of this manager write output.
        const CpuSystemSolutionSpace* space = m_SolutionSpaces.count(static_cast<CpuSystemSolutionSpace*>(current))
                                                  ? static_cast<CpuSystemSolutionSpace*>(current)
                                                  : nullptr;
        if (space == system.space)
            continue;
        system.space = space;
        IssueCommand(*m_Worker,
                     SetSystemCoreCommand(entry.first, system.serial, space != nullptr ? space->GetCore() : nullptr));
    }
}

void BaseUpdateManager::CommitFinishedOutputs()
{
    std::vector<FinishedSystem> systems;
    std::vector<FinishedProbeSet> probeSets;
    m_Worker->TakeFinished(systems, probeSets);
    for (const FinishedSystem& finished : systems)
    {
        const auto found = m_Systems.find(finished.id);
        // Drops a result whose system was removed, was replaced under the same GUID, or has no
        // space left to write to.
        if (found == m_Systems.end() || found->second.serial != finished.serial || found->second.space == nullptr)
            continue;
        auto* space = const_cast<CpuSystemSolutionSpace*>(found->second.space);
        RadSystemView core;
        if (!GetRadSystemView(space->GetCore(), core))
            continue;
        if (space->GetIrradianceOutputFormat() == kIrradianceOutputRGB9E5)
            WriteOutput(space->GetTexture(0), core, finished.irradiance, 3,
                        [](const float* rgb) { return PackRGB9E5(rgb[0], rgb[1], rgb[2]); });
        else
            WriteOutput(space->GetTexture(0), core, finished.irradiance, 3, &PackRGBM);
        // Without directional data texture 1 keeps its old texels, and the pending flag for output
        // 1 is set to false to match.
        if (finished.directional)
            WriteOutput(space->GetTexture(1), core, finished.direction, 4, &PackDirection);
        // Set only after the texels are written and before the hook runs, because the hook's
        // commit needs the flag and copies the pending values.
        space->m_NewOutput = true;
        space->m_PendingValid[0] = true;
        space->m_PendingValid[1] = finished.directional;
        space->m_PendingConverged = finished.converged;
        // Counted from the committed value, so results that were not committed do not add up: at 4
        // committed updates, two solves written without a commit both leave 5 pending.
        space->m_PendingUpdates = space->m_CommittedUpdates + 1;
        found->second.system->OnOutputWritten();
    }
    for (const FinishedProbeSet& finished : probeSets)
    {
        const auto found = m_ProbeSets.find(finished.id);
        if (found == m_ProbeSets.end() || found->second.serial != finished.serial)
            continue;
        const BaseProbeSet& probeSet = *found->second.probeSet;
        // 27 floats a probe, so 10 probes take at most 270. The smaller of the two sizes is
        // copied; a shorter result leaves the rest of the output as it was.
        const size_t floats = std::min(finished.harmonics.size(), size_t(probeSet.GetProbeCount()) * 27);
        std::memcpy(probeSet.GetOutput(), finished.harmonics.data(), floats * sizeof(float));
        ++found->second.outputCounter;
    }
}

// Space changes go first so that ready results land in the space each system has now. With a
// worker thread, the output of the solve requested here is written by a later Update or by
// FlushAndWait.
void BaseUpdateManager::Update()
{
    SendSolutionSpaceChanges();
    CommitFinishedOutputs();
    m_Worker->RequestUpdate();
    // On the caller's thread the update is done already: its output is written before Update returns.
    if (!m_Worker->MustQueueCommands())
        CommitFinishedOutputs();
}

// Waits for the worker and then writes what it finished, on the calling thread. It requests no new
// solve.
void BaseUpdateManager::FlushAndWait()
{
    m_Worker->WaitUntilIdle();
    CommitFinishedOutputs();
}

bool BaseUpdateManager::IsBusy() const
{
    return m_Worker->IsBusy();
}

// The flush comes before the stop, so results finished up to then still reach their textures and
// buffers.
void BaseUpdateManager::ShutdownWorker()
{
    FlushAndWait();
    m_Worker->StopThread();
}

CpuUpdateManager::CpuUpdateManager(const UpdateManagerProperties& properties) : BaseUpdateManager(properties) {}

CpuUpdateManager::~CpuUpdateManager() = default;

void CpuUpdateManager::Release()
{
    this->~CpuUpdateManager();
    GEO_ALIGNED_FREE(this, "CpuUpdateManager this");
}

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : CpuUpdateManager(properties)
{
    // Started here, after the base constructor has created the worker that the thread runs.
    Worker().StartThread();
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager() = default;

void MultithreadCpuUpdateManager::Release()
{
    this->~MultithreadCpuUpdateManager();
    GEO_ALIGNED_FREE(this, "MultithreadCpuUpdateManager this");
}

// The manager is placed in memory from the kit's allocator, so it must be ended with Release and
// not with delete. Returns null when the memory cannot be had.
CpuUpdateManager* CreateCpuUpdateManager(const UpdateManagerProperties& properties)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(CpuUpdateManager), 16, "CpuUpdateManager");
    return memory != nullptr ? new (memory) CpuUpdateManager(properties) : nullptr;
}

MultithreadCpuUpdateManager* CreateMultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(MultithreadCpuUpdateManager), 16, "MultithreadCpuUpdateManager");
    return memory != nullptr ? new (memory) MultithreadCpuUpdateManager(properties) : nullptr;
}
} // namespace Enlighten
