/*
 * Culls reflection probes against a set of planes, picks up to two of them for a render node and
 * writes the pair to the built-in shader parameters. ScheduleReflectionProbeCulling copies the
 * manager's tables and tests the probes in parallel slices, and a final step appends the results
 * to the caller's list. SamplePerObjectReflectionProbes then reads that list through candidate
 * indices and fills a blend record, which SetReflectionProbes hands to the device. The culling
 * fence must have completed before the list is read.
 */
#include "Runtime/Camera/ReflectionProbeCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
namespace probe_culling
{
ProfilerMarker s_SampleMarker(kProfilerCategoryRender, "SamplePerObjectReflectionProbes");

constexpr size_t kMinProbesPerJob = 16;
// Floor for volumes: it keeps flat node bounds from causing a division by zero and lets boxes that
// merely touch still count as overlapping.
constexpr float kMinVolume = 0.00001f;

// Everything one culling run needs, allocated on its own because the jobs outlive the scheduling
// call. BuildVisibleProbes deletes it, unless there were no candidates to test.
struct ProbeCullingJobData
{
    Plane planes[kMaxCullingPlanes];
    int32_t planeCount = 0;
    // Copies of the manager's tables, taken under its mutex.
    dynamic_array<AABB> boxes{kMemTempJobAlloc};
    dynamic_array<ReflectionProbeData> data{kMemTempJobAlloc};
    dynamic_array<int32_t> candidates{kMemTempJobAlloc};
    // Visible candidates' manager indices, packed per job range.
    dynamic_array<int32_t> visible{kMemTempJobAlloc};
    // A range's count goes in as the number of candidates to test and comes out as the number
    // found visible.
    JobRange ranges[kMaxJobRanges];
    int32_t rangeCount = 0;
    // Belongs to the caller and has to stay alive until the final step has appended to it.
    dynamic_array<CulledReflectionProbe>* out = nullptr;
};

// Each job writes only within its own slice and never past the candidate it is reading, so no lock
// is needed. A range starting at 16 with 5 visible probes out of 16 fills entries 16 to 20 and
// sets its count to 5.
void CullProbesJob(void* userData, unsigned job)
{
    ProbeCullingJobData& d = *static_cast<ProbeCullingJobData*>(userData);
    JobRange& range = d.ranges[job];
    size_t written = 0;
    for (size_t i = range.startIndex; i < range.startIndex + range.count; ++i)
    {
        const int32_t probe = d.candidates[i];
        if (IntersectAABBPlanes(d.boxes[size_t(probe)], d.planes, d.planeCount))
            d.visible[range.startIndex + written++] = probe;
    }
    range.count = written;
}

// Joins the slices, marks the visible probes and lists every candidate with its visibility.
void BuildVisibleProbes(void* userData)
{
    ProbeCullingJobData* d = static_cast<ProbeCullingJobData*>(userData);
    const size_t visibleCount = CombineJobResults(d->visible.data(), d->ranges, d->rangeCount);
    // Sized by the manager's table rather than by the candidates, because the visible list holds
    // manager indices.
    boost::dynamic_bitset<> marks(d->data.size());
    for (size_t i = 0; i < visibleCount; ++i)
        marks.set(size_t(d->visible[i]));
    dynamic_array<CulledReflectionProbe>& out = *d->out;
    // Appends, so whatever the list already held stays in front. Probes that failed the plane test
    // are listed too, with their visibility flag false.
    out.reserve(out.size() + d->candidates.size());
    for (const int32_t probe : d->candidates)
        out.push_back(CulledReflectionProbe{d->data[size_t(probe)], d->boxes[size_t(probe)], uint64_t(probe),
                                            marks.test(size_t(probe))});
    ZORVA_DELETE(d, kMemTempJobAlloc);
}

Vector3f ComponentMin(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f ComponentMax(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Gives -1 for boxes that are apart, otherwise a volume above 0. Two cubes of side 2 shifted by 1
// along x share 1 * 2 * 2 = 4; boxes that share just a face have volume 0, which is raised to the
// floor.
float OverlapVolume(const AABB& a, const AABB& b)
{
    const Vector3f low = ComponentMax(a.GetMin(), b.GetMin());
    const Vector3f high = ComponentMin(a.GetMax(), b.GetMax());
    if (high.x < low.x || high.y < low.y || high.z < low.z)
        return -1.0f;
    return std::max((high.x - low.x) * (high.y - low.y) * (high.z - low.z), kMinVolume);
}

// Borders count as inside, so two equal boxes each lie inside the other.
bool Inside(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    return innerMin.x >= outerMin.x && innerMin.y >= outerMin.y && innerMin.z >= outerMin.z &&
           innerMax.x <= outerMax.x && innerMax.y <= outerMax.y && innerMax.z <= outerMax.z;
}

struct Candidate
{
    // Index into the culled probe list, not into the candidate array.
    size_t probe;
    float weight;
    int32_t importance;
};

// The entry's box grown over the node's probe bounds.
void GrowOver(ReflectionProbeBlendEntry& entry, const AABB& bounds)
{
    Vector3f low = entry.boxCentre - entry.boxExtents, high = entry.boxCentre + entry.boxExtents;
    low = ComponentMin(low, bounds.GetMin());
    high = ComponentMax(high, bounds.GetMin());
    low = ComponentMin(low, bounds.GetMax());
    high = ComponentMax(high, bounds.GetMax());
    // A box from -5 to 5 grown over bounds from 4 to 8 spans -5 to 8 on that axis, which gives
    // centre 1.5 and extent 6.5.
    entry.boxCentre = (low + high) * 0.5f;
    entry.boxExtents = (high - low) * 0.5f;
}

// Where the built-in parameters of the two probe slots sit, found by name. An index stays -1 when
// the name is not in the table, and SetReflectionProbes then skips that parameter.
struct BuiltinProbeIndices
{
    int32_t textures[2] = {-1, -1};
    int32_t hdr[2] = {-1, -1};
    int32_t boxMin[2] = {-1, -1};
    int32_t boxMax[2] = {-1, -1};
    int32_t position[2] = {-1, -1};

    BuiltinProbeIndices()
    {
        const char* const suffix[2] = {"0", "1"};
        for (int32_t i = 0; i < 2; ++i)
        {
            const std::string base = std::string("zorva_SpecCube") + suffix[i];
            textures[i] = Find(&GetBuiltinTexEnvName, kBuiltinTexEnvCount, base.c_str());
            hdr[i] = Find(&GetBuiltinVectorParamName, kBuiltinVectorParamCount, (base + "_HDR").c_str());
            boxMin[i] = Find(&GetBuiltinVectorParamName, kBuiltinVectorParamCount, (base + "_BoxMin").c_str());
            boxMax[i] = Find(&GetBuiltinVectorParamName, kBuiltinVectorParamCount, (base + "_BoxMax").c_str());
            position[i] = Find(&GetBuiltinVectorParamName, kBuiltinVectorParamCount, (base + "_ProbePosition").c_str());
        }
    }
    static int32_t Find(const char* (*nameAt)(int32_t), int32_t count, const char* name)
    {
        for (int32_t i = 0; i < count; ++i)
            if (std::strcmp(nameAt(i), name) == 0)
                return i;
        return -1;
    }
};

const BuiltinProbeIndices& ProbeIndices()
{
    // Built on first use and kept, so the string searches run once; C++ makes the initialisation
    // of a local static thread-safe.
    static const BuiltinProbeIndices indices;
    return indices;
}
} // namespace probe_culling
} // namespace

void ScheduleReflectionProbeCulling(JobFence& fence, const CullingParameters& parameters,
                                    dynamic_array<CulledReflectionProbe>& out)
{
    using namespace probe_culling;
    ReflectionProbes* manager = GetReflectionProbesPtr();
    if (manager == nullptr)
        return;
    ProbeCullingJobData* d = ZORVA_NEW(ProbeCullingJobData, kMemTempJobAlloc)();
    {
        // The lock covers just the two copies. The jobs work on this snapshot, so probes added or
        // removed later do not disturb them.
        std::lock_guard<std::mutex> lock(manager->GetMutex());
        d->boxes = manager->GetProbeBoxes();
        d->data = manager->GetProbeData();
    }
    for (size_t i = 0; i < d->data.size(); ++i)
        if ((d->data[i].sceneCullingMask & parameters.sceneCullingMask) != 0)
            d->candidates.push_back(int32_t(i));
    if (d->candidates.empty())
    {
        ZORVA_DELETE(d, kMemTempJobAlloc);
        return;
    }
    // Capped because the planes are copied into a fixed array; planes beyond its size are ignored.
    d->planeCount = std::min(parameters.cullingPlaneCount, int32_t(kMaxCullingPlanes));
    std::copy(parameters.cullingPlanes, parameters.cullingPlanes + d->planeCount, d->planes);
    // One slot per candidate is enough even if all of them are visible, and the ranges divide the
    // same index space.
    d->visible.resize_uninitialized(d->candidates.size());
    d->out = &out;
    d->rangeCount = ConfigureJobRanges(d->ranges, d->candidates.size(), kMinProbesPerJob);
    // Without a job queue the same steps run in place, the list is complete on return and the
    // fence is left as it was.
    if (!JobQueueExists())
    {
        for (int32_t j = 0; j < d->rangeCount; ++j)
            CullProbesJob(d, unsigned(j));
        BuildVisibleProbes(d);
        return;
    }
    JobKickBatch kick;
    // The joining step runs after all the range jobs, since it needs their final counts. It
    // deletes d, so d must not be used after this call.
    kick.ScheduleJobForEachDepends(fence, &CullProbesJob, d, unsigned(d->rangeCount), &BuildVisibleProbes, JobFence());
}

ReflectionProbeBlendEntry MakeBlendEntry(const AABB& box, const ReflectionProbeData& data)
{
    ReflectionProbeBlendEntry entry;
    entry.boxCentre = box.m_Center;
    entry.boxExtents = box.m_Extent;
    entry.texture = data.texture;
    std::copy(data.hdrDecode, data.hdrDecode + 4, entry.hdrDecode);
    entry.blendDistance = data.blendDistance;
    entry.unused = 0.0f;
    entry.probeID = data.probeID;
    entry.boxProjection = data.boxProjection ? 1.0f : 0.0f;
    return entry;
}

// Expects two default entries and candidate indices that are valid for the probe list. The result
// always has both slots filled, with a default wherever no probe was chosen.
void SamplePerObjectReflectionProbes(const RenderNode& node, const CulledReflectionProbe* probes,
                                     const int32_t* candidates, int32_t candidateCount,
                                     const DefaultReflectionData* defaults, ReflectionProbeBlendData& out)
{
    using namespace probe_culling;
    ProfilerMarkerScope scope(s_SampleMarker);
    // Defaults go in first so that the early returns below leave a complete result. On those paths
    // the boxes are not grown over the node's bounds.
    for (int32_t i = 0; i < 2; ++i)
        out.entries[i] = MakeBlendEntry(defaults[i].box, defaults[i].data);
    out.blend = 1.0f;
    const uint32_t usage =
        (node.rendererData.flags & kRendererReflectionProbeUsageMask) >> kRendererReflectionProbeUsageShift;
    if (usage == 0 || candidates == nullptr || candidateCount <= 0)
        return;

    dynamic_array<Candidate> chosen(kMemTempAlloc);
    chosen.reserve(size_t(candidateCount));
    uint32_t mode = usage;
    // A probe named by the anchor bypasses the overlap test, so the caller must put it first in
    // the candidate list. Mode 3 then gives it the full blend.
    if (node.reflectionProbeIndex != -1)
    {
        chosen.push_back(Candidate{size_t(candidates[0]), 1.0f, node.reflectionProbeImportance});
        mode = 3;
    }
    else
        for (int32_t i = 0; i < candidateCount; ++i)
        {
            const CulledReflectionProbe& probe = probes[candidates[i]];
            const float weight = OverlapVolume(node.probeBounds, probe.box);
            if (weight > 0.0f)
                chosen.push_back(Candidate{size_t(candidates[i]), weight, probe.data.importance});
        }
    if (chosen.empty())
        return;
    if (chosen.size() >= 2)
    {
        const Vector3f centre = node.probeBounds.m_Center;
        // Higher importance comes first, then larger overlap, then the nearer box centre. Overlaps
        // whose squared difference is at most 0.00001, about 0.003 apart, are treated as equal and
        // left to the distance.
        std::sort(chosen.begin(), chosen.end(),
                  [probes, &centre](const Candidate& a, const Candidate& b)
                  {
                      if (a.importance != b.importance)
                          return a.importance > b.importance;
                      const float difference = a.weight - b.weight;
                      if (difference * difference > 0.00001f)
                          return a.weight > b.weight;
                      return SqrMagnitude(probes[a.probe].box.m_Center - centre) <
                             SqrMagnitude(probes[b.probe].box.m_Center - centre);
                  });
    }
    out.entries[0] = MakeBlendEntry(probes[chosen[0].probe].box, probes[chosen[0].probe].data);
    if (chosen.size() >= 2)
        out.entries[1] = MakeBlendEntry(probes[chosen[1].probe].box, probes[chosen[1].probe].data);

    // The blend is the share of entry 0. With a single probe, mode 2 uses the part of the node it
    // covers, leaving the rest to the default in entry 1, while mode 1 gives it the full share.
    if (mode == 3)
        out.blend = 1.0f;
    else
    {
        const Vector3f size = node.probeBounds.m_Extent * 2.0f;
        const float volume = std::max(size.x * size.y * size.z, kMinVolume);
        const float w0 = chosen[0].weight;
        const float w1 = chosen.size() >= 2 ? chosen[1].weight : 0.0f;
        const int32_t i0 = chosen[0].importance;
        const int32_t i1 = chosen.size() >= 2 ? chosen[1].importance : -1;
        // A more important first probe takes the part of the node's bounds it covers, however much
        // the second overlaps: an overlap of 6 in a volume of 8 gives 0.75.
        if (w1 > 0.0f && i0 > i1)
            out.blend = w0 / volume;
        else if (w1 > 0.0f)
        {
            const AABB& box0 = probes[chosen[0].probe].box;
            const AABB& box1 = probes[chosen[1].probe].box;
            // With equal importance an inner box wins where it reaches: an inner second box
            // overlapping 2 of 8 leaves the first 1 - 2 / 8 = 0.75. If neither contains the other
            // the overlaps are compared, so 6 and 2 give 6 / 8 = 0.75. Equal boxes take the first
            // branch.
            if (Inside(box0, box1))
                out.blend = w0 / volume;
            else if (Inside(box1, box0))
                out.blend = 1.0f - w1 / volume;
            else
                out.blend = w0 / (w0 + w1);
        }
        else if (mode == 2)
            out.blend = std::clamp(w0 / volume, 0.0f, 1.0f);
        else
            out.blend = 1.0f;
    }
    // Done last, so that the weights and the containment tests above use the probes' own boxes.
    // Default entries with box projection are grown as well.
    for (ReflectionProbeBlendEntry& entry : out.entries)
        if (entry.boxProjection == 1.0f)
            GrowOver(entry, node.probeBounds);
}

void SetReflectionProbes(const ReflectionProbeBlendData& data, GfxDevice& device)
{
    const probe_culling::BuiltinProbeIndices& indices = probe_culling::ProbeIndices();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int32_t i = 0; i < 2; ++i)
    {
        const ReflectionProbeBlendEntry& entry = data.entries[i];
        if (indices.textures[i] >= 0)
        {
            values.texEnvs[indices.textures[i]].words[0] = entry.texture;
            values.texEnvs[indices.textures[i]].words[1] = uint64_t(uint32_t(kTexDimCube));
        }
        const Vector3f low = entry.boxCentre - entry.boxExtents, high = entry.boxCentre + entry.boxExtents;
        if (indices.hdr[i] >= 0)
            values.SetVector(indices.hdr[i], entry.hdrDecode[0], entry.hdrDecode[1], entry.hdrDecode[2],
                             entry.hdrDecode[3]);
        // The blend travels in the fourth component of the first probe's minimum corner; the
        // second probe's has 0 there.
        if (indices.boxMin[i] >= 0)
            values.SetVector(indices.boxMin[i], low.x, low.y, low.z, i == 0 ? data.blend : 0.0f);
        if (indices.boxMax[i] >= 0)
            values.SetVector(indices.boxMax[i], high.x, high.y, high.z, entry.blendDistance);
        if (indices.position[i] >= 0)
            values.SetVector(indices.position[i], entry.boxCentre.x, entry.boxCentre.y, entry.boxCentre.z,
                             entry.boxProjection);
    }
    // The texture words above are stored directly into the values, so the block is marked as
    // changed here.
    values.dirty = 1;
}
