#pragma once
// The kit's GI systems as its update manager holds them: a system is identified by its GeoGuid, reads its input
// workspace and visibility (owned by the kit's user) and writes its outputs into solution spaces, which hold the
// output textures. After the kit has written a system's outputs it calls the system's output-written hook, on the
// thread that called the update manager (outputs are written there, never while the user reads them); a user that
// derives its own system replaces the hook to learn of new output. The kit destroys systems on its worker.

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GeoBase.h"

#include <cstdint>

namespace Enlighten
{
// The outputs of one system: irradiance (0) and directionality (1).
class BaseSystemSolutionSpace
{
public:
    virtual ~BaseSystemSolutionSpace() = default;
    // The last solve wrote output that was not committed yet.
    virtual bool HasNewOutput() const = 0;
    // The new output becomes the current one; false when it could not.
    virtual bool CommitOutputs() = 0;
    virtual bool IsOutputValid(int32_t output) const = 0;
};

class BaseSystem : public Geo::IGeoReleasable
{
public:
    static constexpr int32_t kMaxSolutionSpaces = 4;

    explicit BaseSystem(const Geo::GeoGuid& id) : m_Id(id) {}
    BaseSystem(const BaseSystem&) = delete;
    BaseSystem& operator=(const BaseSystem&) = delete;

    // Destroys the system and frees it through the kit's allocator, which it came from.
    void Release() override;
    ~BaseSystem() override = default;

    // Commits the first solution space's new output; false when there was none or it could not be committed.
    virtual bool OnOutputWritten();

    const Geo::GeoGuid& GetId() const { return m_Id; }
    // The system does not own its solution spaces. At most kMaxSolutionSpaces; false (and nothing changed)
    // otherwise.
    bool SetSolutionSpaces(BaseSystemSolutionSpace* const* spaces, int32_t count);
    int32_t GetSolutionSpaceCount() const { return m_SolutionSpaceCount; }
    // Null outside the count.
    BaseSystemSolutionSpace* GetSolutionSpace(int32_t index) const;
    int32_t GetCurrentSolutionSpaceIndex() const { return m_CurrentSolutionSpace; }

private:
    Geo::GeoGuid m_Id;
    BaseSystemSolutionSpace* m_SolutionSpaces[kMaxSolutionSpaces] = {};
    int32_t m_SolutionSpaceCount = 0;
    int32_t m_CurrentSolutionSpace = 0;
};

// A system solved on the CPU from its precomputed input workspace and visibility.
class CpuSystem : public BaseSystem
{
public:
    CpuSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace, const PrecomputedVisibilityData* visibility)
        : BaseSystem(id), m_InputWorkspace(workspace), m_Visibility(visibility)
    {
    }

    const InputWorkspace* GetInputWorkspace() const { return m_InputWorkspace; }
    const PrecomputedVisibilityData* GetVisibilityData() const { return m_Visibility; }

private:
    const InputWorkspace* m_InputWorkspace;
    const PrecomputedVisibilityData* m_Visibility;
};
} // namespace Enlighten
