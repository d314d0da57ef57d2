#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"

#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

namespace
{
int32_t ProviderFunctionDoesNothing(XRSubsystemHandle, void*)
{
    return kXRFailure;
}

int32_t GetAllReferencePointsDoesNothing(XRSubsystemHandle, void*, ReferencePointSnapshot*)
{
    return kXRFailure;
}

const ReferencePointProvider kDefaultReferencePointProvider = {
    nullptr, &ProviderFunctionDoesNothing, &ProviderFunctionDoesNothing, &GetAllReferencePointsDoesNothing};
} // namespace

ReferencePointReport::ReferencePointReport(XRReferencePointSubsystem& owner)
    : subsystem(&owner), provider(&owner.provider)
{
}

XRReferencePointSubsystem::XRReferencePointSubsystem() : provider(kDefaultReferencePointProvider) {}

XRReferencePointSubsystem::~XRReferencePointSubsystem()
{
    EndReports();
}

int32_t XRReferencePointSubsystem::Initialize()
{
    return InitializeProvider();
}

int32_t XRReferencePointSubsystem::Start()
{
    return StartReports();
}

void XRReferencePointSubsystem::Stop()
{
    StopReports();
}

void XRReferencePointSubsystem::Shutdown()
{
    ShutdownProvider();
    m_ReferencePoints.clear_dealloc();
}

ScriptingClassPtr XRReferencePointSubsystem::GetScriptSubsystemClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrReferencePointSubsystem);
}

int32_t XRReferencePointSubsystem::RegisterReferencePointProvider(const ReferencePointProvider& given)
{
    if (given.Function1 == nullptr || given.Function2 == nullptr || given.GetAllReferencePoints == nullptr)
    {
        provider = kDefaultReferencePointProvider;
        return kXRInvalidArguments;
    }
    provider = given;
    return kXRSuccess;
}

void XRReferencePointSubsystem::GatherReport(ReferencePointReport& report)
{
    report.status =
        report.provider->GetAllReferencePoints(report.subsystem, report.provider->userData, &report.snapshot);
}

void XRReferencePointSubsystem::ApplyReport(const ReferencePointReport& report)
{
    m_LastUpdateFrame = GetTrackingFrameCount();
    // Each reported point is marked with the report's number as it is looked up, so that an unchanged point
    // costs that one lookup and the two pose tests, and the points gone are the unmarked ones.
    const uint32_t number = ++m_ReportNumber;
    for (const ProviderReferencePoint& point : report.snapshot.points)
    {
        // A point seen for the first time starts untracked at the origin, so its first event says so.
        const KnownReferencePoint fresh = {{point.id, kTrackingStateNone, Pose::Identity()}, number};
        std::pair<ReferencePointTable::iterator, bool> found = m_ReferencePoints.insert(point.id, fresh);
        found.first->second.lastReport = number;
        Update(found.first->second.record, point, found.second);
    }
    // Erasing marks the bucket deleted and moves nothing, so the walk goes on past it.
    for (ReferencePointTable::iterator it = m_ReferencePoints.begin(); it != m_ReferencePoints.end(); ++it)
        if (it->second.lastReport != number)
            m_ReferencePoints.erase(it);
}

void XRReferencePointSubsystem::Update(ReferencePoint& record, const ProviderReferencePoint& reported, bool isNew)
{
    if (!isNew && reported.trackingState == record.trackingState && !PoseChanged(record.pose, reported.pose))
        return;
    const TrackingState previousState = record.trackingState;
    Pose previousPose = record.pose;
    record.trackingState = reported.trackingState;
    record.pose = reported.pose;
    // The invocation reports a script exception itself.
    if (!scriptHandle.IsEmpty())
        Invoke_XRReferencePointSubsystem_InvokeReferencePointUpdatedEvent(scriptHandle, &record, previousState,
                                                                          &previousPose, nullptr);
}
