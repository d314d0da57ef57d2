/*
 * Keeps one script's culling input and results, and turns changed state bytes into script events.
 * The setters store spheres, thresholds and a reference for CullingGroupManager, whose jobs write
 * through GetStates. Once those jobs are done, SendVisibleChanges and then SendAllChanges compare
 * the state bytes with the previous ones and pass the differences on. The order matters: the first
 * call marks what it sent as reported, so the second finds just the rest.
 */
#include "Runtime/Camera/Culling/CullingGroup.h"

#include "Runtime/Camera/Culling/CullingGroupManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"

#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <algorithm>

CullingGroup::CullingGroup(ScriptingObjectPtr scriptObject)
    : m_States(kMemCulling), m_PreviousStates(kMemCulling), m_Thresholds(kMemCulling)
{
    m_ScriptObject.AcquireWeak(scriptObject);
    if (CullingGroupManager* manager = GetCullingGroupManagerPtr())
        manager->AddGroup(*this);
}

CullingGroup::~CullingGroup()
{
    if (m_Index >= 0)
        if (CullingGroupManager* manager = GetCullingGroupManagerPtr())
            manager->RemoveGroup(*this);
    m_ScriptObject.Release();
}

void CullingGroup::SetBoundingSpheres(const Sphere* spheres, int32_t length)
{
    m_Spheres = spheres;
    m_SphereCount = spheres != nullptr && length > 0 ? length : 0;
    m_States.resize_initialized(size_t(m_SphereCount), 0);
    m_PreviousStates.resize_initialized(size_t(m_SphereCount), 0);
    // Zeroes whatever bytes the resize kept, so that results of the old spheres cannot count as
    // changes of the new ones.
    std::fill(m_States.begin(), m_States.end(), uint8_t(0));
    std::fill(m_PreviousStates.begin(), m_PreviousStates.end(), uint8_t(0));
}

void CullingGroup::SetBoundingSphereCount(int32_t count)
{
    // Leaves both state arrays alone: with arrays of 10, a count of 20 still culls 10.
    m_SphereCount = m_Spheres != nullptr && count > 0 ? count : 0;
}

void CullingGroup::SetReferenceTransform(Transform* transform)
{
    m_ReferenceTransform = PPtr<Transform>(transform);
}

void CullingGroup::SetDistances(const float* distances, int32_t count)
{
    m_Thresholds.clear();
    for (int32_t i = 0; distances != nullptr && i < count; ++i)
    {
        const float squared = distances[i] * distances[i];
        m_Thresholds.push_back(Vector4f(squared, squared, squared, squared));
    }
}

int32_t CullingGroup::GetCulledCount() const
{
    // A sphere count beyond the state arrays would have culling write past them.
    const size_t states = std::min(m_States.size(), m_PreviousStates.size());
    return int32_t(std::min(size_t(m_SphereCount), states));
}

Vector3f CullingGroup::GetReferencePosition() const
{
    if (Transform* transform = m_ReferenceTransform)
        return transform->GetPosition();
    return m_ReferencePoint;
}

void CullingGroup::SendVisibleChanges()
{
    SendChanges(true);
}

void CullingGroup::SendAllChanges()
{
    SendChanges(false);
}

void CullingGroup::SendChanges(bool visibleOnly)
{
    dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
    const int32_t count = GetCulledCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t current = m_States[size_t(i)];
        const uint8_t previous = m_PreviousStates[size_t(i)];
        // A change from 0x00 to 0x81 goes out in the visible pass; one from 0x80 to 0x01 has lost
        // the visible bit and waits for the second pass.
        if (current == previous || (visibleOnly && (current & kCullingGroupVisibleBit) == 0))
            continue;
        events.push_back(CullingGroupEvent{i, previous, current, {0, 0}});
        // Marked as reported before the script is reached, so a change is not repeated later when
        // the scripting side is absent.
        m_PreviousStates[size_t(i)] = current;
    }
    if (GetMonoManager() == nullptr || !CoreScriptingClasses::IsBuilt())
        return;
    ScriptingMethodPtr method = CoreScriptingClasses::Get().cullingGroup_SendEvents;
    ScriptingObjectPtr object = m_ScriptObject.Resolve();
    // A collected script object cannot hear anything; its finaliser releases the group.
    if (method == nullptr || object == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(object);
    invocation.AddIntPtr(events.data());
    invocation.AddInt(int32_t(events.size()));
    // The handler may dispose this group, so no member is touched after the call.
    invocation.Invoke();
}
