// The reference-point kind's apply step over a report of 1,000 reference points that are all known and
// unchanged (one table lookup and two squared-difference tests each, no script call) against the bare cost of
// that: a std::unordered_map lookup and the same two tests per point, in one run. The apply step also walks its
// table for points gone, which the baseline does not.

#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "bench/BenchmarkMain.h"

#include <cstring>
#include <random>
#include <unordered_map>

namespace
{
constexpr uint32_t kPointCount = 1000;

struct StdTrackableIdHash
{
    size_t operator()(const TrackableId& id) const { return core::hash<TrackableId>()(id); }
};

// The same points every run: random ids, poses and a tracked state.
void FillReport(ReferencePointReport& report)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    ProviderReferencePoint* points = AllocateReferencePoints(report.snapshot, kPointCount);
    for (uint32_t i = 0; i < kPointCount; ++i)
    {
        points[i].id = {random() | 1, random()};
        points[i].pose.position = Vector3f(coordinate(random), coordinate(random), coordinate(random));
        points[i].pose.rotation =
            Normalize(Quaternionf(coordinate(random), coordinate(random), coordinate(random), coordinate(random)));
        points[i].trackingState = 2;
    }
}

// How many reported points the table holds with exactly the reported state and pose.
template <class Find> double CountUnchanged(const ReferencePointReport& report, Find find)
{
    double unchanged = 0;
    for (const ProviderReferencePoint& point : report.snapshot.points)
    {
        const ReferencePoint* record = find(point.id);
        unchanged += record != nullptr && record->trackingState == point.trackingState &&
                     std::memcmp(&record->pose, &point.pose, sizeof(Pose)) == 0;
    }
    return unchanged;
}

void StdMapLookupAndPoseTests(benchmark::State& state)
{
    XRReferencePointSubsystem owner;
    ReferencePointReport report(owner);
    FillReport(report);
    std::unordered_map<TrackableId, ReferencePoint, StdTrackableIdHash> known;
    for (const ProviderReferencePoint& point : report.snapshot.points)
        known[point.id] = {point.id, point.trackingState, point.pose};
    double changed = 0;
    for (auto _ : state)
    {
        const ReferencePointReport& reported = *Opaque(&report);
        for (const ProviderReferencePoint& point : reported.snapshot.points)
        {
            const ReferencePoint& record = known.find(point.id)->second;
            changed += record.trackingState != point.trackingState || PoseChanged(record.pose, point.pose);
        }
        Keep(changed);
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
    // The poses are exact copies: any change found is a fault of the tests, not of the data.
    state.counters["changed"] = changed;
    state.counters["unchanged"] = CountUnchanged(report,
                                                 [&](const TrackableId& id) -> const ReferencePoint*
                                                 {
                                                     auto found = known.find(id);
                                                     return found != known.end() ? &found->second : nullptr;
                                                 });
}

void ReferencePointApplyStep(benchmark::State& state)
{
    XRReferencePointSubsystem subsystem;
    ReferencePointReport report(subsystem);
    FillReport(report);
    // The first report makes every point known; the timed ones change nothing.
    subsystem.ApplyReport(report);
    for (auto _ : state)
        Opaque(&subsystem)->ApplyReport(*Opaque(&report));
    state.SetItemsProcessed(state.iterations() * kPointCount);
    state.counters["unchanged"] =
        CountUnchanged(report,
                       [&](const TrackableId& id) -> const ReferencePoint*
                       {
                           auto found = subsystem.GetReferencePoints().find(id);
                           return found != subsystem.GetReferencePoints().end() ? &found->second.record : nullptr;
                       });
    if (subsystem.GetReferencePoints().size() != kPointCount)
        state.SkipWithError("the apply step lost reference points");
}
} // namespace

BENCHMARK(StdMapLookupAndPoseTests);
BENCHMARK(ReferencePointApplyStep);

ZORVA_BENCHMARK_MAIN(.pairs = {{"StdMapLookupAndPoseTests", "ReferencePointApplyStep"}}, .same = {"unchanged", "items"},
                     .zero = {"changed"})
