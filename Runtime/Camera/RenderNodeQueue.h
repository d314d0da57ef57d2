#pragma once
// The flat array of draw records (RenderNode) of one camera in one frame, built right after culling from the
// visible nodes of every scene range and read by every render loop, shadow pass and per-object culling step.
//
// Filling is per renderer type: each renderer module registers, at start-up, a main-thread fill and a job
// fill (and optionally begin, end and release callbacks) for its type number. The visible renderers are split
// into at most 16 job ranges (run by the building thread itself, without dependencies, below 1,024 renderers or
// when the last jobs' cost per renderer makes the fill too short to pay for a worker's wake-up); each job hands
// runs of same-type renderers to that type's job fill, which either writes records or defers renderers to the
// main thread. The records are then packed and the deferred renderers filled on the main thread, by default
// through BaseRenderer::AddAsRenderNode. Node-owned data comes from 32 KB pages of the queue's page allocator
// and goes back in one sweep when the queue is cleared.

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/Prefetch.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RenderNodeQueue;
struct RenderNodeQueuePrepareBatch;

enum RenderNodeQueueBuildFlags : uint32_t
{
    // Append the records of the renderers that projectors project onto.
    kRenderNodeQueueAppendProjectors = 1u << 0,
    // Fills consult the frame's lighting context, and extra node sources receive it.
    kRenderNodeQueueLightProbes = 1u << 1,
};

// A renderer left to the main thread by a job: its scene range and its position in the range's visible list.
struct PendingRenderNode
{
    uint32_t rangeIndex;
    int32_t position;
};

// The references one fill job takes on shared objects (mesh data, buffers, material data), added to each
// object's count once per run of nodes that share it instead of once a node: the fill threads would
// otherwise pass the object's count between their caches for every node. Flushed when the job ends, before
// anything can read the counts.
class SharedReferenceBatch
{
public:
    ~SharedReferenceBatch() { Flush(); }
    // One reference more on the object, added at the next flush. T has AddRefs(count).
    template <class T> void Add(T* object)
    {
        if (object != nullptr)
            Add(object, [](void* counted, int32_t count) { static_cast<T*>(counted)->AddRefs(count); });
    }
    void Flush();

private:
    typedef void (*AddFunction)(void* object, int32_t count);
    struct Entry
    {
        void* object;
        AddFunction add;
        int32_t count;
    };
    static constexpr int kEntries = 4;
    void Add(void* object, AddFunction add);

    Entry m_Entries[kEntries] = {};
    int32_t m_Next = 0;
};

// What a type's fill callbacks receive: a run of visible renderers from position to end in one scene range,
// the node array with the next index to write, and the thread's scratch block.
struct RenderNodeQueuePrepareContext
{
    RenderNode* nodes = nullptr;
    int32_t nodeIndex = 0;
    int32_t rangeIndex = 0;
    int32_t position = 0;
    PageAllocatorBlock allocator;
    const int32_t* visibleIndices = nullptr;
    int32_t end = 0;
    int32_t visibleCapacity = 0;
    SceneRange range;
    dynamic_array<PendingRenderNode> pending{kMemTempJobAlloc};
    RenderNodeQueuePrepareBatch* batch = nullptr;
    // The job's material lookups and counted references (job fills only).
    MaterialLookupCache materials;
    SharedReferenceBatch references;

    const SceneNode& GetSceneNode(int32_t at) const { return range.nodes[visibleIndices[at]]; }
    BaseRenderer* GetRenderer(int32_t at) const { return GetSceneNode(at).renderer; }
    // 0 for a node without a renderer.
    uint32_t GetRendererType(int32_t at) const;
    // What AddAsRenderNode receives for the next node.
    RenderNodePrepareInfo GetPrepareInfo(float lodFade);
    // The cross-fade of the scene node's LOD levels: 0 without a LOD group or mask.
    float GetLODFade(const SceneNode& node) const;
    // Leaves the renderer at the current position to the main thread.
    void AppendPendingRenderer();
    // Asks for the lines of the record that many records ahead, to be written: the thread that cleared the
    // records last holds them, and a fill that stores into them one by one stalls on every line. Only for a
    // record the run's renderers can reach (fewer ahead than renderers left in the run).
    void PrefetchNodeForWrite(int32_t ahead) const
    {
        const char* first = reinterpret_cast<const char*>(nodes + nodeIndex + ahead);
        PrefetchRangeForWrite(first, first + sizeof(RenderNode));
    }
    // Every line of [first, end), the last one's too when the range ends within it.
    static void PrefetchRangeForWrite(const char* first, const char* end)
    {
        for (const char* line = first; line < end; line += 64)
            PrefetchLineForWrite(line);
        PrefetchLineForWrite(end - 1);
    }
};

// Advances context.position past every renderer it handles (at least one).
typedef void (*RenderNodePrepareFunction)(RenderNodeQueuePrepareContext& context);
// Called once per build on the main thread before the jobs run; the result is handed to the end callback.
typedef void* (*RenderNodePrepareBeginFunction)(RenderNodeQueuePrepareBatch& batch);
typedef void (*RenderNodePrepareEndFunction)(RenderNodeQueuePrepareBatch& batch, void* beginResult);
typedef void (*RenderNodeQueueReleaseFunction)(void* userData);

// Fills one entry of the per-type table; null functions take the defaults. Called by renderer modules at
// start-up.
void RegisterRenderNodePrepareCallbacks(uint32_t type, RenderNodePrepareFunction mainThreadFill,
                                        RenderNodePrepareFunction jobFill, RenderNodePrepareBeginFunction begin,
                                        RenderNodePrepareEndFunction end, RenderNodeQueueReleaseFunction release);

// A producer of records that are not renderers of the scene ranges (batch renderer groups, canvases).
class ExtraRenderNodeSource
{
public:
    virtual ~ExtraRenderNodeSource() = default;
    virtual uint32_t GetRenderNodeCount() const = 0;
    // Writes records from firstIndex on and returns the next free index.
    virtual uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t firstIndex, PageAllocatorBlock& allocator,
                                    const ProbeSamplingContext* lighting) = 0;
};

// What one camera's culling hands to the queue.
struct RenderNodeQueueSources
{
    // One visible list per scene range; the ranges come in the same order.
    const CullingOutput* culling = nullptr;
    const SceneRange* ranges = nullptr;
    const LODDataArray* lodData = nullptr;
    int32_t lodDataCount = 0;
    ExtraRenderNodeSource* const* extraSources = nullptr;
    int32_t extraSourceCount = 0;
};

// The state of one build, in temporary job memory.
struct RenderNodeQueuePrepareBatch
{
    RenderNodeQueue* queue = nullptr;
    int32_t nodeCountBefore = 0;
    RenderNodeQueueSources sources;
    int32_t jobCount = 0;
    RenderNodeQueuePrepareContext contexts[kMaxJobRanges];
    JobFence fence;
    dynamic_array<JobFence> dependencies{kMemTempJobAlloc};
    JobRange jobRanges[kMaxJobRanges];
    uint32_t flags = 0;
    void* beginResults[kRendererTypeCount] = {};
    ProbeSamplingContext lighting;

    // Begin callbacks add the fences of work the jobs must wait for.
    void AddDependency(const JobFence& fence) { dependencies.push_back(fence); }
    const ProbeSamplingContext* GetLighting() const
    {
        return (flags & kRenderNodeQueueLightProbes) != 0 ? &lighting : nullptr;
    }
};

class RenderNodeQueue
{
public:
    static constexpr int kReleaseSlotsPerType = 7;

    explicit RenderNodeQueue(MemLabelId label);
    // Waits for the consumers' fences and clears.
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Builds the queue for one camera; true when the node count changed.
    bool Build(const RenderNodeQueueSources& sources, uint32_t flags);
    // Null when there is nothing to build. With a kick batch the jobs are scheduled into it; without (no job
    // system) they run at once.
    RenderNodeQueuePrepareBatch* SchedulePrepareJobs(const RenderNodeQueueSources& sources, uint32_t flags,
                                                     JobKickBatch* kick);
    bool PrepareOnMainThread(RenderNodeQueuePrepareBatch* batch, JobKickBatch* kick);

    // Calls each node's cleanup, drops the nodes' references, returns every page and calls every filled
    // release slot.
    void Clear(bool keepStorage);
    // Fences of consumers whose jobs read the queue; waited on before the queue is cleared.
    void AddJobFence(const JobFence& fence) { m_JobFences.push_back(fence); }
    void CompleteJobFences();
    // A begin callback's release work for the type, run once when the queue is cleared. False when the
    // type's slots are full.
    bool AddReleaseCallback(uint32_t type, RenderNodeQueueReleaseFunction function, void* userData);

    RenderNode* GetNodes() { return m_Nodes.data(); }
    const RenderNode* GetNodes() const { return m_Nodes.data(); }
    RenderNode& GetNode(uint32_t index) { return m_Nodes[index]; }
    const RenderNode& GetNode(uint32_t index) const { return m_Nodes[index]; }
    // Records written by the fills.
    int32_t GetNodeCount() const { return m_NodeCount; }
    // Projector receiver records after them.
    int32_t GetExtraNodeCount() const { return m_ExtraNodeCount; }
    PageAllocator& GetPageAllocator() { return m_Allocator; }
    // Grows the queue by count empty records after all the others (command-buffer draws); answers the first.
    // The records are cleaned up with the queue.
    uint32_t AppendNodes(uint32_t count);
    size_t GetNodeCapacity() const { return m_Nodes.capacity(); }

    // The fills of a type without callbacks: the job fill defers every renderer whose node is not waiting
    // for removal; the main-thread fill asks the renderer itself.
    static void DefaultJobFill(RenderNodeQueuePrepareContext& context);
    static void DefaultMainThreadFill(RenderNodeQueuePrepareContext& context);
    // Main thread: room for one node more than the visible renderers gave (a renderer with several nodes);
    // every context of the build is pointed at the moved array.
    void GrowForMainThreadFill(RenderNodeQueuePrepareContext& context);

private:
    struct ReleaseSlot
    {
        RenderNodeQueueReleaseFunction function;
        void* userData;
    };

    static void PrepareJob(void* batch, unsigned jobIndex);
    static void CombineJobResults(void* batch);
    static void SetContextRange(RenderNodeQueuePrepareBatch& batch, RenderNodeQueuePrepareContext& context,
                                uint32_t rangeIndex);

    dynamic_array<RenderNode> m_Nodes;
    PageAllocator m_Allocator;
    int32_t m_NodeCount = 0;
    int32_t m_ExtraNodeCount = 0;
    dynamic_array<JobFence> m_JobFences;
    ReleaseSlot m_ReleaseSlots[kRendererTypeCount][kReleaseSlotsPerType] = {};
};
