#pragma once
// The base of a kind whose provider reports, once a frame, everything it tracks (planes, reference points):
// the report is gathered by a job on a worker between "Initialization/XREarlyUpdate" and "EarlyUpdate/XRUpdate"
// of the same frame, then applied on the main thread, which alone touches what the kind keeps. At most one
// report is in flight; it lives in job-temporary memory and is freed in the frame that made it.
//
// Derived names its job record Report (made from the subsystem, with `status` 1 until the provider answers)
// and supplies `static void GatherReport(Report&)` (on the worker) and `void ApplyReport(Report&)` (main thread,
// only for a report answered 0). Its Start, Stop and destructor call StartReports, StopReports and
// EndReports.

#include "Modules/XR/XRModuleCallbacks.h"
#include "Modules/XR/XRSubsystem.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

// Waits until the fence's job has run, then clears the fence. A job that no worker has taken yet is left to
// the workers instead of being run here: providers answer on workers, never on the main thread. Without a
// job queue there is nothing to wait for.
void CompleteFenceOnWorkers(JobFence& fence);

template <class Derived, class Report> class XRFrameReportSubsystem : public XRSubsystem
{
public:
    bool HasPendingReport() const { return m_PendingReport != nullptr; }

protected:
    // 0 at once when running; otherwise the provider's start, and on success the report and apply steps join
    // the hub's early-update B and update lists.
    int32_t StartReports()
    {
        if (running)
            return kXRSuccess;
        const int32_t result = StartProvider();
        if (result != kXRSuccess)
            return result;
        XRModuleCallbacks& hub = XRModuleCallbacks::Get();
        hub.xrEarlyUpdate.Register(&ScheduleReport, this);
        hub.xrUpdate.Register(&ApplyPendingReport, this);
        return kXRSuccess;
    }

    // Nothing unless running; then the steps leave the hub, a report in flight is waited for and dropped
    // without events, and the provider stops.
    void StopReports()
    {
        if (!running)
            return;
        LeaveHub();
        DiscardPendingReport();
        StopProvider();
    }

    // For the destructor: neither the hub nor a job may reach a freed subsystem.
    void EndReports()
    {
        if (running)
            LeaveHub();
        DiscardPendingReport();
    }

    void DiscardPendingReport()
    {
        CompleteFenceOnWorkers(m_ReportFence);
        if (m_PendingReport == nullptr)
            return;
        ZORVA_DELETE(m_PendingReport, kMemTempJobAlloc);
        m_PendingReport = nullptr;
    }

private:
    void LeaveHub()
    {
        if (XRModuleCallbacks* hub = XRModuleCallbacks::GetIfExists())
        {
            hub->xrEarlyUpdate.Unregister(&ScheduleReport, this);
            hub->xrUpdate.Unregister(&ApplyPendingReport, this);
        }
    }

    static Derived& From(const void* self) { return *static_cast<Derived*>(const_cast<void*>(self)); }

    static void RunReportJob(void* report) { Derived::GatherReport(*static_cast<Report*>(report)); }

    static void ScheduleReport(const void* self)
    {
        Derived& subsystem = From(self);
        // A report that no update step took (the update list did not run) is not kept beside the new one.
        subsystem.DiscardPendingReport();
        Report* report = ZORVA_NEW(Report, kMemTempJobAlloc)(subsystem);
        subsystem.m_PendingReport = report;
        if (JobQueueExists())
            ScheduleJob(subsystem.m_ReportFence, &RunReportJob, report);
        else
            RunReportJob(report);
    }

    static void ApplyPendingReport(const void* self)
    {
        Derived& subsystem = From(self);
        Report* report = subsystem.m_PendingReport;
        if (report == nullptr)
            return;
        CompleteFenceOnWorkers(subsystem.m_ReportFence);
        // Taken before the events run: a script that stops the subsystem from an event finds no report to drop.
        subsystem.m_PendingReport = nullptr;
        if (report->status == kXRSuccess)
            subsystem.ApplyReport(*report);
        ZORVA_DELETE(report, kMemTempJobAlloc);
    }

    JobFence m_ReportFence;
    Report* m_PendingReport = nullptr;
};
