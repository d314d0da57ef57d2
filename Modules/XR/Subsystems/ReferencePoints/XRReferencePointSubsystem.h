#pragma once
// The reference-point kind: a provider reports every reference point it tracks once a frame (on a job
// worker); the subsystem keeps the known ones and, for each that appeared or whose pose or tracking state
// changed, calls the script event with the new record and the previous state and pose. Reference points
// missing from a report are forgotten silently. Known points outlive Stop and Start; Shutdown drops them.

#include "Modules/XR/Subsystems/ReferencePoints/ReferencePointSnapshot.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRManagedReferencePoint.h"
#include "Modules/XR/Subsystems/XRFrameReportSubsystem.h"
#include "Runtime/Core/Containers/hash_map.h"

#include <cstdint>

class XRReferencePointSubsystem;

// A frame's report job: made at the early update, consumed at the update of the same frame.
struct ReferencePointReport
{
    explicit ReferencePointReport(XRReferencePointSubsystem& owner);

    XRReferencePointSubsystem* subsystem;
    const ReferencePointProvider* provider;
    int32_t status = kXRFailure;
    ReferencePointSnapshot snapshot;
};

// A known reference point with the number of the last report that listed it.
struct KnownReferencePoint
{
    ReferencePoint record;
    uint32_t lastReport;
};

typedef core::hash_map<TrackableId, KnownReferencePoint> ReferencePointTable;

class XRReferencePointSubsystem : public XRFrameReportSubsystem<XRReferencePointSubsystem, ReferencePointReport>
{
public:
    XRReferencePointSubsystem();
    ~XRReferencePointSubsystem() override;

    int32_t Initialize() override;
    int32_t Start() override;
    void Stop() override;
    // The provider's shutdown, then the known reference points dropped without events.
    void Shutdown() override;
    ScriptingClassPtr GetScriptSubsystemClass() const override;

    // The interface entry's work: 2 with every default back when any function is null.
    int32_t RegisterReferencePointProvider(const ReferencePointProvider& given);

    static void GatherReport(ReferencePointReport& report);
    // Leaves the report as it was: a report may be applied again.
    void ApplyReport(const ReferencePointReport& report);

    const ReferencePointTable& GetReferencePoints() const { return m_ReferencePoints; }
    // The frame count at the last report applied.
    uint32_t GetLastUpdateFrame() const { return m_LastUpdateFrame; }

    // Null user data and functions that answer 1 until a provider registers.
    ReferencePointProvider provider;

private:
    void Update(ReferencePoint& record, const ProviderReferencePoint& reported, bool isNew);

    ReferencePointTable m_ReferencePoints{kMemVR};
    uint32_t m_LastUpdateFrame = 0;
    // Counts the reports applied; a known point whose number is not the current one was not reported.
    uint32_t m_ReportNumber = 0;
};

// Whether a reported pose differs from the stored one by more than rounding: the squared distance of the
// positions, or the sum of the squared differences of the rotations' components, above 1e-12.
inline bool PoseChanged(const Pose& stored, const Pose& reported)
{
    const Vector3f d = reported.position - stored.position;
    const Quaternionf r = reported.rotation - stored.rotation;
    return d.x * d.x + d.y * d.y + d.z * d.z > 1e-12f || r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w > 1e-12f;
}

// The current table, as registered.
const XRReferencePointSubsystemInterface& GetXRReferencePointInterface();
