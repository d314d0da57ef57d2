// Play, stop, clear and the alive test of a system together with the sub-emitters of the systems met and,
// with the with-children flag, every system in the transform hierarchy below it. A system that is a
// sub-emitter of a system met earlier in the same walk is not handled as a system of its own: its parent
// drives it.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

namespace
{
// Null when the transform has no game object or that object carries no particle system. The walks
// then do nothing at this transform but still descend to its children.
ParticleSystem* SystemAt(Transform& transform)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

// Compares by address in a linear search, so a system listed twice in the walk's list does no harm
// here.
bool IsVisited(const ParticleSystemList& visited, const ParticleSystem* system)
{
    return std::find(visited.begin(), visited.end(), system) != visited.end();
}

// Appends the system's sub-emitters to the walk's list; returns where they start.
size_t AppendSubEmitters(const ParticleSystem& system, ParticleSystemList& visited)
{
    // Taken before the first push, so the new entries run from here to the end: with 3 systems
    // listed and 2 appended it returns 3, and callers handle indices 3 and 4. An index stays valid
    // when a push reallocates the list, where an iterator would not.
    const size_t start = visited.size();
    const SubEmitterSystems subs(system);
    for (size_t i = 0; i < subs.size(); ++i)
        visited.push_back(subs[i]);
    return start;
}

Transform* OwnTransform(ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}
} // namespace

// Walks parents before children, sharing one list across the whole recursion. If A lists C and C
// sits below it, A puts C in the list first, so C is not played when the walk gets there. An
// inactive system is skipped and lists nothing, but its children are still visited.
void ParticleSystem::PlayHierarchy(Transform& transform, bool recurse, ParticleSystemList& visited)
{
    ParticleSystem* system = SystemAt(transform);
    if (system != nullptr && system->GetGameObject().IsActive())
    {
        // Appended before the visited test, so a system that lists itself counts as visited.
        AppendSubEmitters(*system, visited);
        system->SyncJobs(false);
        if (!IsVisited(visited, system))
            system->Play(true);
        else
        {
            // Its parent starts it when it first spawns into it; until then it follows its transform.
            Transform* extra = nullptr;
            // Fills the extra transform that the refresh on the next line takes.
            const int kind = system->GetExtraTransform(&extra, true);
            system->RefreshTransform(kind, transform, extra);
            system->SetTransformInterests(true);
        }
    }
    if (recurse)
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            PlayHierarchy(*transform.GetChild(i), true, visited);
}

// Sub-emitters are stopped here only when the behaviour also clears. With any other behaviour they
// are left alone, even when the walk reaches them later, because they are already in the list.
void ParticleSystem::StopHierarchy(Transform& transform, bool recurse, int32_t behavior, ParticleSystemList& visited)
{
    if (ParticleSystem* system = SystemAt(transform))
    {
        // Runs for visited systems too, so a sub-emitter found in the hierarchy still passes the
        // stop on to its own sub-emitters.
        const size_t start = AppendSubEmitters(*system, visited);
        if (behavior == kStopEmittingAndClear)
            for (size_t i = start; i < visited.size(); ++i)
            {
                visited[i]->SyncJobs(false);
                visited[i]->Stop(kStopEmittingAndClear);
            }
        // A visited system needs no stop here: for a clearing stop, the loop above already stopped
        // it when its parent was met.
        if (!IsVisited(visited, system))
        {
            system->SyncJobs(false);
            system->Stop(behavior);
        }
    }
    if (recurse)
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            StopHierarchy(*transform.GetChild(i), true, behavior, visited);
}

// Unlike the stop walk, this always handles the sub-emitters, as clearing has no gentler form.
void ParticleSystem::ClearHierarchy(Transform& transform, bool recurse, ParticleSystemList& visited)
{
    if (ParticleSystem* system = SystemAt(transform))
    {
        const size_t start = AppendSubEmitters(*system, visited);
        for (size_t i = start; i < visited.size(); ++i)
        {
            visited[i]->SyncJobs(false);
            visited[i]->Clear();
        }
        if (!IsVisited(visited, system))
        {
            system->SyncJobs(false);
            system->Clear();
        }
    }
    if (recurse)
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            ClearHierarchy(*transform.GetChild(i), true, visited);
}

// Ends at the first living system. The list is never searched here; it only holds the sub-emitters
// while they are tested, so a system may be tested twice without changing the answer.
bool ParticleSystem::IsAliveHierarchy(Transform& transform, bool recurse, ParticleSystemList& visited)
{
    if (ParticleSystem* system = SystemAt(transform))
    {
        if (system->IsAlive())
            return true;
        const size_t start = AppendSubEmitters(*system, visited);
        for (size_t i = start; i < visited.size(); ++i)
            if (visited[i]->IsAlive())
                return true;
    }
    if (recurse)
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            if (IsAliveHierarchy(*transform.GetChild(i), true, visited))
                return true;
    return false;
}

void ParticleSystem::PlayWithChildren(bool withChildren)
{
    ParticleSystemList visited(kMemTempAlloc);
    // Only an initial capacity; longer walks grow the list.
    visited.reserve(32);
    SyncJobs(true);
    // A system without a game object or transform plays nothing, not even itself.
    if (Transform* transform = OwnTransform(*this))
        PlayHierarchy(*transform, withChildren, visited);
}

void ParticleSystem::StopWithChildren(bool withChildren, int32_t behavior)
{
    ParticleSystemList visited(kMemTempAlloc);
    visited.reserve(32);
    // This system's jobs are synced before the walk, which syncs the others as it meets them.
    SyncJobs(true);
    if (Transform* transform = OwnTransform(*this))
        StopHierarchy(*transform, withChildren, behavior, visited);
}

void ParticleSystem::ClearWithChildren(bool withChildren)
{
    ParticleSystemList visited(kMemTempAlloc);
    visited.reserve(32);
    SyncJobs(true);
    if (Transform* transform = OwnTransform(*this))
        ClearHierarchy(*transform, withChildren, visited);
}

bool ParticleSystem::IsAliveWithChildren(bool withChildren)
{
    ParticleSystemList visited(kMemTempAlloc);
    visited.reserve(32);
    SyncJobs(true);
    Transform* transform = OwnTransform(*this);
    // Without a transform the answer is false, whatever particles the system holds.
    return transform != nullptr && IsAliveHierarchy(*transform, withChildren, visited);
}
