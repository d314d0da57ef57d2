#include "Runtime/Camera/RenderNodeQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>

namespace
{
// Renderers of one job at least; small scenes stay on one job.
constexpr size_t kMinRenderersPerJob = 128;
// Below this many visible renderers (some tens of microseconds of fills) the building thread runs the jobs'
// ranges itself: waking workers and moving the renderers' lines to their caches costs more than it saves.
constexpr size_t kMinRenderersForWorkers = 1024;
// Nor is a worker woken for a fill that would leave it less work than the job queue's bar for a wake when it
// shares the fill with the building thread: a woken worker also arrives tens of microseconds late on a virtual
// machine, and it fills slower on records another thread cleared.
constexpr double kWorkerShareNanoseconds = double(JobQueue::kWorthWakingNanoseconds);
// What a renderer's fill cost in the last jobs, in nanoseconds; 0 before any. Threads that race here lose a
// sample, which only makes the estimate a little older.
std::atomic<float> s_FillNanosecondsPerRenderer{0.0f};

bool FillWorthWorkers(size_t renderers)
{
    if (renderers < kMinRenderersForWorkers)
        return false;
    // No estimate yet: the jobs go to the workers and are timed.
    const float perRenderer = s_FillNanosecondsPerRenderer.load(std::memory_order_relaxed);
    return perRenderer <= 0.0f || double(perRenderer) * double(renderers) >= 2.0 * kWorkerShareNanoseconds;
}

void NoteFillCost(int64_t nanoseconds, size_t renderers)
{
    if (renderers == 0)
        return;
    // Smoothed over the last jobs: their ranges and threads differ a little.
    const float measured = float(double(nanoseconds) / double(renderers));
    const float last = s_FillNanosecondsPerRenderer.load(std::memory_order_relaxed);
    s_FillNanosecondsPerRenderer.store(last > 0.0f ? (3.0f * last + measured) / 4.0f : measured,
                                       std::memory_order_relaxed);
}

struct PrepareCallbacks
{
    RenderNodePrepareFunction mainThreadFill;
    RenderNodePrepareFunction jobFill;
    RenderNodePrepareBeginFunction begin;
    RenderNodePrepareEndFunction end;
    RenderNodeQueueReleaseFunction release;
};
PrepareCallbacks s_Callbacks[kRendererTypeCount];

ProfilerMarker s_BuildMarker(kProfilerCategoryRender, "RenderNodeQueue.Build");
ProfilerMarker s_JobMarker(kProfilerCategoryRender, "RenderNodeQueue.PrepareJob");
ProfilerMarker s_MainThreadMarker(kProfilerCategoryRender, "RenderNodeQueue.PrepareOnMainThread");

// Visible renderers of every range that becomes records.
size_t CountVisible(const RenderNodeQueueSources& sources)
{
    size_t sum = 0;
    for (int32_t r = 0; r < sources.culling->totalVisibleListsCount; ++r)
    {
        if (r != kSceneRangeTerrainPatches)
            sum += size_t(std::max(sources.culling->visible[r].size, 0));
    }
    return sum;
}

// Jobs of the type table read the default material's data; it must be built before they run.
void PrepareDefaultMaterialForJobs()
{
    if (Material* material = Material::GetDefaultMaterial())
        material->AcquireSharedMaterialData()->Release();
}
} // namespace

void RegisterRenderNodePrepareCallbacks(uint32_t type, RenderNodePrepareFunction mainThreadFill,
                                        RenderNodePrepareFunction jobFill, RenderNodePrepareBeginFunction begin,
                                        RenderNodePrepareEndFunction end, RenderNodeQueueReleaseFunction release)
{
    if (type < kRendererTypeCount)
        s_Callbacks[type] = PrepareCallbacks{mainThreadFill, jobFill, begin, end, release};
}

// ---- context

void SharedReferenceBatch::Add(void* object, AddFunction add)
{
    for (Entry& entry : m_Entries)
        if (entry.object == object)
        {
            ++entry.count;
            return;
        }
    // The oldest entry makes room.
    Entry& entry = m_Entries[m_Next];
    if (entry.object != nullptr)
        entry.add(entry.object, entry.count);
    entry = Entry{object, add, 1};
    m_Next = (m_Next + 1) % kEntries;
}

void SharedReferenceBatch::Flush()
{
    for (Entry& entry : m_Entries)
    {
        if (entry.object != nullptr)
            entry.add(entry.object, entry.count);
        entry = Entry{};
    }
    m_Next = 0;
}

uint32_t RenderNodeQueuePrepareContext::GetRendererType(int32_t at) const
{
    const BaseRenderer* renderer = GetRenderer(at);
    return renderer != nullptr ? renderer->GetRendererType() : kRendererUnknown;
}

RenderNodePrepareInfo RenderNodeQueuePrepareContext::GetPrepareInfo(float lodFade)
{
    return RenderNodePrepareInfo{lodFade, uint32_t(nodeIndex), &allocator, batch->GetLighting()};
}

float RenderNodeQueuePrepareContext::GetLODFade(const SceneNode& node) const
{
    const RenderNodeQueueSources& sources = batch->sources;
    const uint32_t group = node.GetLODGroupIndex();
    if (group == 0 || node.lodMask == 0 || node.lodDataIndex >= sources.lodDataCount)
        return 0.0f;
    const LODDataArray& lod = sources.lodData[node.lodDataIndex];
    return group < lod.count ? ComputeLODFade(node.lodMask, lod.activeMasks[group], lod.fades[group]) : 0.0f;
}

void RenderNodeQueuePrepareContext::AppendPendingRenderer()
{
    pending.push_back(PendingRenderNode{uint32_t(rangeIndex), position});
}

// ---- queue

RenderNodeQueue::RenderNodeQueue(MemLabelId label)
    : m_Nodes(label), m_Allocator("RenderNodeQueue", label), m_JobFences(label)
{
}

RenderNodeQueue::~RenderNodeQueue()
{
    CompleteJobFences();
    Clear(false);
}

void RenderNodeQueue::CompleteJobFences()
{
    if (!m_JobFences.empty())
        CompleteFences(m_JobFences.data(), unsigned(m_JobFences.size()));
    m_JobFences.clear();
}

bool RenderNodeQueue::AddReleaseCallback(uint32_t type, RenderNodeQueueReleaseFunction function, void* userData)
{
    if (type >= kRendererTypeCount)
        return false;
    for (ReleaseSlot& slot : m_ReleaseSlots[type])
    {
        if (slot.function == nullptr)
        {
            slot = ReleaseSlot{function, userData};
            return true;
        }
    }
    return false;
}

void RenderNodeQueue::Clear(bool keepStorage)
{
    // The records ahead are asked for (the part the release writes, then the data a record owns), so that
    // their lines come in while this thread releases: a release otherwise waits on each record in turn.
    constexpr size_t kFar = 8, kNear = 4;
    const size_t count = m_Nodes.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kFar < count)
        {
            RenderNodeQueuePrepareContext::PrefetchRangeForWrite(
                reinterpret_cast<const char*>(&m_Nodes[i + kFar].customProperties),
                reinterpret_cast<const char*>(&m_Nodes[i + kFar] + 1));
        }
        if (i + kNear < count)
        {
            const RenderNode& ahead = m_Nodes[i + kNear];
            if (ahead.perTypeData != nullptr)
                __builtin_prefetch(ahead.perTypeData);
            if (ahead.materials != nullptr)
                __builtin_prefetch(ahead.materials);
        }
        RenderNode& node = m_Nodes[i];
        if (node.cleanup != nullptr)
            node.cleanup(*this, uint32_t(i));
        ReleaseRenderNodeReferences(node);
    }
    if (keepStorage)
        m_Nodes.resize_uninitialized(0);
    else
        m_Nodes.clear_dealloc();
    m_Allocator.ReleaseAll();
    m_NodeCount = 0;
    m_ExtraNodeCount = 0;
    for (auto& slots : m_ReleaseSlots)
    {
        for (ReleaseSlot& slot : slots)
        {
            if (slot.function != nullptr)
                slot.function(slot.userData);
            slot = ReleaseSlot{nullptr, nullptr};
        }
    }
}

uint32_t RenderNodeQueue::AppendNodes(uint32_t count)
{
    const size_t first = m_Nodes.size();
    m_Nodes.resize_uninitialized(first + count);
    for (size_t i = first; i < m_Nodes.size(); ++i)
        m_Nodes[i] = RenderNode{};
    return uint32_t(first);
}

bool RenderNodeQueue::Build(const RenderNodeQueueSources& sources, uint32_t flags)
{
    ProfilerMarkerScope scope(s_BuildMarker);
    if (!JobQueueExists())
        return PrepareOnMainThread(SchedulePrepareJobs(sources, flags, nullptr), nullptr);
    JobKickBatch kick;
    return PrepareOnMainThread(SchedulePrepareJobs(sources, flags, &kick), &kick);
}

void RenderNodeQueue::SetContextRange(RenderNodeQueuePrepareBatch& batch, RenderNodeQueuePrepareContext& context,
                                      uint32_t rangeIndex)
{
    const IndexList& list = batch.sources.culling->visible[rangeIndex];
    context.rangeIndex = int32_t(rangeIndex);
    context.visibleIndices = list.indices;
    context.visibleCapacity = list.reservedSize;
    context.range = batch.sources.ranges[rangeIndex];
}

RenderNodeQueuePrepareBatch* RenderNodeQueue::SchedulePrepareJobs(const RenderNodeQueueSources& sources, uint32_t flags,
                                                                  JobKickBatch* kick)
{
    size_t extra = 0;
    for (int32_t i = 0; i < sources.extraSourceCount; ++i)
        extra += sources.extraSources[i]->GetRenderNodeCount();
    const size_t sum = CountVisible(sources);
    if (sum == 0 && extra == 0)
        return nullptr;

    RenderNodeQueuePrepareBatch* batch = ZORVA_NEW(RenderNodeQueuePrepareBatch, kMemTempJobAlloc);
    batch->queue = this;
    batch->sources = sources;
    batch->flags = flags;
    // The frame's ambient and light-probe data, read by the fills on any thread.
    if ((flags & kRenderNodeQueueLightProbes) != 0)
        batch->lighting.InitFromScene();
    // Room for one node per projector after the renderers' nodes.
    const RenderManager* manager = GetRenderManagerPtr();
    const size_t projectors =
        (flags & kRenderNodeQueueAppendProjectors) != 0 && manager != nullptr ? manager->GetProjectors().size() : 0;
    m_Nodes.resize_uninitialized(sum + extra + projectors);

    if (sum != 0)
    {
        // As many jobs as there are ranges, none of fewer than 128 renderers, whatever the worker count: the
        // threads on a fill differ in speed (a woken worker starts tens of microseconds late and fills slower on
        // records the building thread cleared), and with short jobs the faster thread takes more of them instead
        // of waiting at the end for the other's last long one.
        const int jobs = std::max(1, std::min(kMaxJobRanges, int(sum / kMinRenderersPerJob)));
        batch->jobCount = ConfigureJobRangesWithJobCount(batch->jobRanges, sum, jobs);
        PrepareDefaultMaterialForJobs();
    }
    const int contexts = std::max(batch->jobCount, 1);
    for (int k = 0; k < contexts; ++k)
    {
        RenderNodeQueuePrepareContext& context = batch->contexts[k];
        context.nodes = m_Nodes.data();
        context.nodeIndex = batch->jobCount > 0 ? int32_t(batch->jobRanges[k].startIndex) : 0;
        context.allocator = PageAllocatorBlock(m_Allocator);
        context.batch = batch;
    }

    batch->nodeCountBefore = m_NodeCount;
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        if (s_Callbacks[type].begin != nullptr)
            batch->beginResults[type] = s_Callbacks[type].begin(*batch);
    }

    JobFence dependency;
    if (!batch->dependencies.empty())
    {
        if (kick != nullptr)
            dependency =
                kick->CombineFences(batch->dependencies.data(), unsigned(batch->dependencies.size()), kMemTempJobAlloc);
        else
            CompleteFences(batch->dependencies.data(), unsigned(batch->dependencies.size()));
    }
    if (sum == 0)
    {
        m_NodeCount = 0;
        batch->fence = dependency;
    }
    else if (kick != nullptr && (FillWorthWorkers(sum) || !batch->dependencies.empty()))
        // A fill runs 1.3-1.5x slower per renderer on a worker than on the thread that built the queue (the
        // records and pages were last written there): workers join only while the threads on it stay busy.
        kick->ScheduleJobForEachDepends(batch->fence, &PrepareJob, batch, unsigned(batch->jobCount), &CombineJobResults,
                                        dependency, kJobQueueNoEagerWake);
    else
    {
        // The same ranges and the same combine as in jobs, on this thread.
        for (int k = 0; k < batch->jobCount; ++k)
            PrepareJob(batch, unsigned(k));
        CombineJobResults(batch);
    }
    return batch;
}

void RenderNodeQueue::PrepareJob(void* data, unsigned jobIndex)
{
    ProfilerMarkerScope scope(s_JobMarker);
    RenderNodeQueuePrepareBatch& batch = *static_cast<RenderNodeQueuePrepareBatch*>(data);
    RenderNodeQueuePrepareContext& context = batch.contexts[jobIndex];
    RenderNodePrepareFunction fills[kRendererTypeCount];
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        const PrepareCallbacks& callbacks = s_Callbacks[type];
        fills[type] =
            callbacks.mainThreadFill != nullptr && callbacks.jobFill != nullptr ? callbacks.jobFill : &DefaultJobFill;
    }

    const JobRange& job = batch.jobRanges[jobIndex];
    const size_t start = job.startIndex;
    const size_t stop = job.startIndex + job.count;
    const auto began = std::chrono::steady_clock::now();
    size_t rangeStart = 0;
    for (int32_t r = 0; r < batch.sources.culling->totalVisibleListsCount && rangeStart < stop; ++r)
    {
        if (r == kSceneRangeTerrainPatches)
            continue;
        const size_t size = size_t(std::max(batch.sources.culling->visible[r].size, 0));
        const size_t from = std::max(start, rangeStart);
        const size_t to = std::min(stop, rangeStart + size);
        if (from < to)
        {
            SetContextRange(batch, context, uint32_t(r));
            context.position = int32_t(from - rangeStart);
            context.end = int32_t(to - rangeStart);
            while (context.position < context.end)
            {
                const int32_t before = context.position;
                const uint32_t type = context.GetRendererType(context.position);
                fills[type < kRendererTypeCount ? type : 0](context);
                // A fill that handled nothing must not stop the walk.
                if (context.position == before)
                    ++context.position;
            }
        }
        rangeStart += size;
    }
    // The nodes' references count before the job is seen to be done.
    context.references.Flush();
    NoteFillCost(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began).count(),
                 stop - start);
    batch.jobRanges[jobIndex].count = size_t(context.nodeIndex) - start;
}

void RenderNodeQueue::CombineJobResults(void* data)
{
    RenderNodeQueuePrepareBatch& batch = *static_cast<RenderNodeQueuePrepareBatch*>(data);
    RenderNodeQueue& queue = *batch.queue;
    queue.m_NodeCount = int32_t(::CombineJobResults(queue.m_Nodes.data(), batch.jobRanges, batch.jobCount));
}

void RenderNodeQueue::DefaultJobFill(RenderNodeQueuePrepareContext& context)
{
    const uint32_t type = context.GetRendererType(context.position);
    for (; context.position < context.end && context.GetRendererType(context.position) == type; ++context.position)
    {
        const SceneNode& node = context.GetSceneNode(context.position);
        if (node.renderer != nullptr && !node.IsPendingRemoval())
            context.AppendPendingRenderer();
    }
}

void RenderNodeQueue::DefaultMainThreadFill(RenderNodeQueuePrepareContext& context)
{
    const uint32_t type = context.GetRendererType(context.position);
    for (; context.position < context.end && context.GetRendererType(context.position) == type; ++context.position)
    {
        const SceneNode& node = context.GetSceneNode(context.position);
        if (node.renderer == nullptr || node.IsPendingRemoval())
            continue;
        const uint32_t written =
            node.renderer->AddAsRenderNode(*context.batch->queue, context.GetPrepareInfo(context.GetLODFade(node)));
        if (written != kRenderNodeNone)
            context.nodeIndex = int32_t(written) + 1;
    }
}

void RenderNodeQueue::GrowForMainThreadFill(RenderNodeQueuePrepareContext& context)
{
    m_Nodes.resize_uninitialized(m_Nodes.size() + 1);
    RenderNodeQueuePrepareBatch* batch = context.batch;
    if (batch == nullptr)
    {
        context.nodes = m_Nodes.data();
        return;
    }
    for (RenderNodeQueuePrepareContext& each : batch->contexts)
        each.nodes = m_Nodes.data();
}

bool RenderNodeQueue::PrepareOnMainThread(RenderNodeQueuePrepareBatch* batch, JobKickBatch* kick)
{
    if (batch == nullptr)
        return false;
    ProfilerMarkerScope scope(s_MainThreadMarker);
    if (kick != nullptr)
        kick->Kick();
    CompleteFence(batch->fence);

    RenderNodePrepareFunction fills[kRendererTypeCount];
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        fills[type] =
            s_Callbacks[type].mainThreadFill != nullptr ? s_Callbacks[type].mainThreadFill : &DefaultMainThreadFill;

    int32_t next = m_NodeCount;
    const int contexts = std::max(batch->jobCount, 1);
    for (int k = 0; k < contexts; ++k)
    {
        RenderNodeQueuePrepareContext& context = batch->contexts[k];
        context.nodeIndex = next;
        for (const PendingRenderNode& pending : context.pending)
        {
            SetContextRange(*batch, context, pending.rangeIndex);
            context.position = pending.position;
            context.end = pending.position + 1;
            const uint32_t type = context.GetRendererType(context.position);
            fills[type < kRendererTypeCount ? type : 0](context);
        }
        next = context.nodeIndex;
    }
    m_NodeCount = next;

    const RenderNodeQueueSources& sources = batch->sources;
    for (int32_t i = 0; i < sources.extraSourceCount; ++i)
        m_NodeCount = int32_t(sources.extraSources[i]->AddRenderNodes(
            *this, uint32_t(m_NodeCount), batch->contexts[0].allocator, batch->GetLighting()));
    m_ExtraNodeCount = (batch->flags & kRenderNodeQueueAppendProjectors) != 0
                           ? AppendProjectorRenderNodes(*this, m_NodeCount, batch->contexts[0].allocator)
                           : 0;
    m_Nodes.resize_uninitialized(size_t(m_NodeCount + m_ExtraNodeCount));

    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        if (s_Callbacks[type].end != nullptr)
            s_Callbacks[type].end(*batch, batch->beginResults[type]);
    }
    const bool changed = m_NodeCount != batch->nodeCountBefore;
    ZORVA_DELETE(batch, kMemTempJobAlloc);
    return changed;
}
