/*
 * Compares each plane report with the known planes and sends scripts an added, updated or removed
 * event for each difference. GatherReport only lets the provider fill the report; ApplyReport then
 * sorts it by plane id, and Convert writes the records. m_Planes and m_Boundaries share their
 * keys: Convert fills both, and a removal erases from both.
 */
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"

#include "Modules/XR/Subsystems/Planes/PlaneSubsystemRegistry.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <cmath>
#include <cstring>

namespace
{
int32_t GetAllPlanesDoesNothing(XRSubsystemHandle, void*, PlaneChangeSet*)
{
    return kXRFailure;
}

typedef void (*PlaneEventInvoker)(const ScriptingGCHandle&, void*, ScriptingExceptionPtr*);

// The invocation reports a script exception itself.
void SendPlaneEvent(PlaneEventInvoker invoker, const ScriptingGCHandle& handle, BoundedPlane& plane)
{
    if (!handle.IsEmpty())
        invoker(handle, &plane, nullptr);
}
} // namespace

// The report points at the owner's provider field and does not copy it, so the owner must outlive
// the report.
PlaneReport::PlaneReport(XRPlaneSubsystem& owner) : subsystem(&owner), provider(&owner.provider) {}

XRPlaneSubsystem::XRPlaneSubsystem()
    : provider{nullptr, &GetAllPlanesDoesNothing}, m_InstanceIndex(PlaneSubsystemRegistry::Get().Add(this))
{
}

XRPlaneSubsystem::~XRPlaneSubsystem()
{
    // Reports point into this object, so they are ended before its members are destroyed.
    EndReports();
}

int32_t XRPlaneSubsystem::Initialize()
{
    return InitializeProvider();
}

int32_t XRPlaneSubsystem::Start()
{
    return StartReports();
}

void XRPlaneSubsystem::Stop()
{
    StopReports();
}

void XRPlaneSubsystem::Shutdown()
{
    // The provider shuts down before the tables it reported into are dropped.
    ShutdownProvider();
    m_Planes.clear_dealloc();
    m_Boundaries.clear_dealloc();
}

ScriptingClassPtr XRPlaneSubsystem::GetScriptSubsystemClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrPlaneSubsystem);
}

int32_t XRPlaneSubsystem::RegisterPlaneProvider(const PlaneProvider& given)
{
    provider.userData = given.userData;
    if (given.GetAllPlanes == nullptr)
    {
        // The user data was already overwritten above, so the whole pair is put back, not just the
        // function.
        provider = {nullptr, &GetAllPlanesDoesNothing};
        return kXRInvalidArguments;
    }
    provider.GetAllPlanes = given.GetAllPlanes;
    return kXRSuccess;
}

void XRPlaneSubsystem::GatherReport(PlaneReport& report)
{
    report.status = report.provider->GetAllPlanes(report.subsystem, report.provider->userData, &report.changes);
}

void XRPlaneSubsystem::ApplyReport(PlaneReport& report)
{
    const PlaneChangeSet& changes = report.changes;
    m_LastUpdateFrame = GetTrackingFrameCount();

    // Sized for the whole report up front, so that nothing grows while the report is sorted.
    const size_t count = changes.planes.size();
    core::hash_set<TrackableId> reported(kMemTempAlloc);
    reported.reserve(2 * count);
    dynamic_array<const ProviderPlane*> added(kMemTempAlloc);
    dynamic_array<const ProviderPlane*> updated(kMemTempAlloc);
    added.reserve(count);
    updated.reserve(count);
    // A new plane is added whatever its flag; a known one counts only with its flag set.
    for (const ProviderPlane& plane : changes.planes)
    {
        // Every reported id goes in, changed or not, because a known plane missing from this set
        // is treated as removed below.
        reported.insert(plane.id);
        if (!m_Planes.contains(plane.id))
            added.push_back(&plane);
        else if (plane.updated != 0)
            updated.push_back(&plane);
    }

    // Convert runs as an argument of the call, so the record and outline are stored even when the
    // script handle is empty and no event is sent.
    for (const ProviderPlane* plane : added)
        SendPlaneEvent(&Invoke_XRPlaneSubsystem_InvokePlaneAddedEvent, scriptHandle, Convert(*plane, changes));
    for (const ProviderPlane* plane : updated)
        SendPlaneEvent(&Invoke_XRPlaneSubsystem_InvokePlaneUpdatedEvent, scriptHandle, Convert(*plane, changes));

    // Erasing marks the bucket deleted and moves nothing, so the walk goes on past it.
    for (BoundedPlaneTable::iterator it = m_Planes.begin(); it != m_Planes.end(); ++it)
    {
        if (reported.contains(it->first))
            continue;
        // The event passes the stored record itself, so it is sent before the erasing. The
        // boundary goes next, while the iterator still holds the key.
        SendPlaneEvent(&Invoke_XRPlaneSubsystem_InvokePlaneRemovedEvent, scriptHandle, it->second);
        m_Boundaries.erase(it->first);
        m_Planes.erase(it);
    }
}

BoundedPlane& XRPlaneSubsystem::Convert(const ProviderPlane& plane, const PlaneChangeSet& changes)
{
    // Makes the record for a new id and overwrites it for a known one.
    BoundedPlane& record = m_Planes[plane.id];
    record.subsystemIndex = m_InstanceIndex;
    record.id = plane.id;
    // Reset when there is no link, so an updated plane does not keep an old one.
    record.linkedId = plane.hasLink != 0 ? plane.linkedId : TrackableId();
    record.pose = plane.pose;
    record.center = plane.center;
    record.size[0] = plane.size[0];
    record.size[1] = plane.size[1];
    record.alignment = PlaneAlignmentOf(plane.pose.rotation);

    dynamic_array<Vector3f>& boundary = FindOrAddBoundary(m_Boundaries, plane.id, kMemVR);
    PlaneBoundaryTable::const_iterator given = changes.boundaries.find(plane.id);
    // An outline of fewer than 3 points is no polygon: the plane's rectangle stands for it.
    if (given != changes.boundaries.end() && given->second.size() >= 3)
    {
        boundary.resize_uninitialized(given->second.size(), true);
        std::memcpy(boundary.data(), given->second.data(), given->second.size() * sizeof(Vector3f));
        return record;
    }
    // Around the center, not the pose's position.
    const Quaternionf& rotation = plane.pose.rotation;
    // Half the width along the plane's own x axis and half the height along its z axis.
    const Vector3f right = RotateVectorByQuat(rotation, Vector3f(1.0f, 0.0f, 0.0f)) * (plane.size[0] * 0.5f);
    const Vector3f forward = RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f)) * (plane.size[1] * 0.5f);
    boundary.resize_uninitialized(4, true);
    // The corners run around the outline. With no rotation, center (0, 0, 0) and size 2 by 4, they
    // are (-1, 0, -2), (-1, 0, 2), (1, 0, 2) and (1, 0, -2).
    boundary[0] = plane.center - right - forward;
    boundary[1] = plane.center - right + forward;
    boundary[2] = plane.center + right + forward;
    boundary[3] = plane.center + right - forward;
    return record;
}

uint32_t PlaneAlignmentOf(const Quaternionf& rotation)
{
    // The height of the rotated up axis, which for a unit rotation is the cosine of the tilt.
    // Dropping the sign makes a ceiling count as horizontal like a floor. A tilt of 60 degrees
    // gives 0.5, neither horizontal nor vertical.
    const float up = std::fabs(RotateVectorByQuat(rotation, Vector3f(0.0f, 1.0f, 0.0f)).y);
    // The same tolerance covers different angles: about 2.6 degrees around level here, but only
    // about 0.06 degrees around upright in the next test.
    if (std::fabs(up - 1.0f) < 0.001f)
        return kPlaneAlignmentHorizontal;
    if (up < 0.001f)
        return kPlaneAlignmentVertical;
    return kPlaneAlignmentNonAxis;
}
