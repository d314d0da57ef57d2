#pragma once
// The plane kind: a provider reports every plane it detects once a frame (on a job worker); the subsystem
// keeps the known planes with their boundary polygons and tells scripts which planes were added, updated or
// removed since the previous report, through the script events of XRPlaneSubsystem. Known planes outlive
// Stop and Start; only Shutdown drops them, without events.

#include "Modules/XR/Subsystems/Planes/PlaneChangeSet.h"
#include "Modules/XR/Subsystems/Planes/XRBoundedPlane.h"
#include "Modules/XR/Subsystems/XRFrameReportSubsystem.h"

#include <cstdint>

class XRPlaneSubsystem;

// A frame's report job: made at the early update, consumed at the update of the same frame.
struct PlaneReport
{
    explicit PlaneReport(XRPlaneSubsystem& owner);

    XRPlaneSubsystem* subsystem;
    const PlaneProvider* provider;
    int32_t status = kXRFailure;
    PlaneChangeSet changes;
};

typedef core::hash_map<TrackableId, BoundedPlane> BoundedPlaneTable;

class XRPlaneSubsystem : public XRFrameReportSubsystem<XRPlaneSubsystem, PlaneReport>
{
public:
    XRPlaneSubsystem();
    ~XRPlaneSubsystem() override;

    int32_t Initialize() override;
    int32_t Start() override;
    void Stop() override;
    // The provider's shutdown, then the known planes and boundaries emptied without events.
    void Shutdown() override;
    ScriptingClassPtr GetScriptSubsystemClass() const override;

    // The interface entry's work: 2 with the defaults back when GetAllPlanes is null.
    int32_t RegisterPlaneProvider(const PlaneProvider& given);

    static void GatherReport(PlaneReport& report);
    void ApplyReport(PlaneReport& report);

    const BoundedPlaneTable& GetPlanes() const { return m_Planes; }
    const PlaneBoundaryTable& GetBoundaries() const { return m_Boundaries; }
    uint32_t GetInstanceIndex() const { return m_InstanceIndex; }
    // The frame count at the last report applied.
    uint32_t GetLastUpdateFrame() const { return m_LastUpdateFrame; }

    // Null user data and a GetAllPlanes that answers 1 until a provider registers.
    PlaneProvider provider;

private:
    // The plane's record and boundary made from its report.
    BoundedPlane& Convert(const ProviderPlane& plane, const PlaneChangeSet& changes);

    BoundedPlaneTable m_Planes{kMemVR};
    PlaneBoundaryTable m_Boundaries{kMemVR};
    uint32_t m_InstanceIndex;
    uint32_t m_LastUpdateFrame = 0;
};

// The up axis of the rotation against the world's: 1 horizontal, 2 vertical, 4 neither.
uint32_t PlaneAlignmentOf(const Quaternionf& rotation);

// The current table, as registered.
const XRPlaneSubsystemInterface& GetXRPlaneInterface();
