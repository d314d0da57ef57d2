// The render-node queue: the scene ranges that become records, fills per renderer type in jobs with the
// deferred renderers filled on the main thread, the packing of the records, the job split, LOD fades, extra
// node sources, clearing, and a build whose scratch pages have run out.

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace
{
using namespace renderertest;
using namespace materialtest;

// Builds render-node queues from fake renderers and checks which record each lands in, which
// thread filled it and who holds references afterwards. The begin callback sees the job ranges,
// the job fill writes the ready renderers and passes on the others, and the main-thread fill
// handles those. These callbacks are plain functions, so they report through the renderers'
// counters and through s_Record and s_Cleanups, which the main fixture resets before each test.
// The callbacks are registered per renderer type for the whole process and have to be taken out
// again after use.
class QueueRenderer : public TestRenderer
{
public:
    explicit QueueRenderer(uint32_t type) : TestRenderer(type) {}
    // Set before the build. It makes the job fill leave this renderer to the main thread even
    // though its materials are ready.
    bool deferInJob = false;
    // Counts deferred renderers too, so a value of 1 means that exactly one job visit reached this
    // renderer.
    std::atomic<int> jobFills{0};
    // Needs no lock: a renderer lies in a single job's range, and the tests read the field after
    // Build has returned.
    std::thread::id fillThread;
};

// The job fill of the test type: writes the records of ready renderers, leaves the others to the main thread.
void WriteOrDeferJobFill(RenderNodeQueuePrepareContext& context)
{
    const uint32_t type = context.GetRendererType(context.position);
    // Stops at the end of the range or at the first renderer of another type and leaves the
    // position there, so the rest of the range can go to that type's fill.
    for (; context.position < context.end && context.GetRendererType(context.position) == type; ++context.position)
    {
        auto* renderer = static_cast<QueueRenderer*>(context.GetRenderer(context.position));
        renderer->jobFills++;
        renderer->fillThread = std::this_thread::get_id();
        if (renderer->deferInJob || !BaseRenderer::AreMaterialsReady(*renderer))
        {
            // The position moves on but the node index does not, so written nodes stay without
            // gaps. With renderer 1 of 0 to 3 deferred, nodes 0, 1 and 2 hold renderers 0, 2 and
            // 3.
            context.AppendPendingRenderer();
            continue;
        }
        RenderNode& node = context.nodes[context.nodeIndex];
        BaseRenderer::FlattenBasicData(*renderer, node, 0.0f);
        BaseRenderer::FlattenCustomProperties(nullptr, 0, context.allocator, node);
        BaseRenderer::ClearRenderNodeProbeData(node);
        BaseRenderer::FlattenSharedMaterialDataInJob(*renderer, context.allocator, node);
        // Clearing the queue calls whatever is stored here, so a node without a cleanup must say
        // so explicitly.
        node.cleanup = nullptr;
        context.nodeIndex++;
    }
}

struct BuildRecord
{
    // Stays -1 if no begin callback ran, which no real split can produce.
    int jobCount = -1;
    std::vector<size_t> jobSizes;
    int begins = 0;
    int ends = 0;
    int releases = 0;
};
BuildRecord s_Record;

void* RecordBegin(RenderNodeQueuePrepareBatch& batch)
{
    s_Record.begins++;
    s_Record.jobCount = batch.jobCount;
    // One test builds several times without a SetUp in between, so sizes of an earlier build must
    // not remain.
    s_Record.jobSizes.clear();
    for (int k = 0; k < batch.jobCount; ++k)
        s_Record.jobSizes.push_back(batch.jobRanges[k].count);
    // The queue hands this pointer on to RecordEnd, so counting the end through it also shows that
    // it arrived unchanged.
    return &s_Record;
}

void RecordEnd(RenderNodeQueuePrepareBatch&, void* begin)
{
    static_cast<BuildRecord*>(begin)->ends++;
}

void CountRelease(void* record)
{
    static_cast<BuildRecord*>(record)->releases++;
}

void* BeginWithReleases(RenderNodeQueuePrepareBatch& batch)
{
    RecordBegin(batch);
    // The same function with the same data is added twice on purpose: the two must take separate
    // slots, so one Clear gives two releases.
    EXPECT_TRUE(batch.queue->AddReleaseCallback(kRendererSprite, &CountRelease, &s_Record));
    EXPECT_TRUE(batch.queue->AddReleaseCallback(kRendererSprite, &CountRelease, &s_Record));
    return &s_Record;
}

int s_Cleanups = 0;
void CountCleanup(RenderNodeQueue&, uint32_t)
{
    s_Cleanups++;
}

// A main-thread fill that gives every node of the type a cleanup operation.
void FillWithCleanup(RenderNodeQueuePrepareContext& context)
{
    // The default fill advances the node index by what it wrote, so the nodes from here up to the
    // new index are exactly this call's.
    const int32_t first = context.nodeIndex;
    RenderNodeQueue::DefaultMainThreadFill(context);
    for (int32_t i = first; i < context.nodeIndex; ++i)
        context.nodes[i].cleanup = &CountCleanup;
}

class ExtraNodes : public ExtraRenderNodeSource
{
public:
    explicit ExtraNodes(BaseRenderer& renderer) : m_Renderer(renderer) {}
    // Has to agree with what AddRenderNodes writes, since the queue makes room for this many
    // nodes.
    uint32_t GetRenderNodeCount() const override { return 2; }
    uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t firstIndex, PageAllocatorBlock&,
                            const ProbeSamplingContext*) override
    {
        for (uint32_t i = 0; i < 2; ++i)
        {
            RenderNode& node = queue.GetNode(firstIndex + i);
            BaseRenderer::FlattenBasicData(m_Renderer, node, 0.0f);
            // No properties and no materials, so these nodes hold no references that clearing
            // would have to give back.
            node.customProperties = nullptr;
            node.customPropertyHash = 0;
            node.materials = nullptr;
            node.materialCount = 0;
            node.cleanup = nullptr;
            // The two nodes share a renderer, so the suborders 1 and 2 are what tells them apart.
            node.sortingSubOrder = uint16_t(i + 1);
        }
        // The first index after the nodes written here.
        return firstIndex + 2;
    }

private:
    BaseRenderer& m_Renderer;
};

class RenderNodeQueueTest : public materialtest::MaterialTest
{
protected:
    static void SetUpTestSuite()
    {
        MaterialTest::SetUpTestSuite();
        // Seven workers: up to 16 jobs.
        SetJobQueueProcessorCountOverride(8);
        CreateJobSystem();
        // The override matters just while the job system is created, so it is reset at once and no
        // later job system inherits it.
        SetJobQueueProcessorCountOverride(0);
    }
    static void TearDownTestSuite()
    {
        // Workers stop before the system they run on is destroyed.
        StopJobSystemWorkers();
        DestroyJobSystem();
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        LoadErrorShader();
        // These statics outlive a test, so counts from the test before are dropped here.
        s_Record = BuildRecord();
        s_Cleanups = 0;
    }
    void TearDown() override
    {
        // The queue's nodes point to the renderers and hold references to material data, so it
        // goes while both still exist.
        m_Queue.reset();
        RegisterRenderNodePrepareCallbacks(kRendererSprite, nullptr, nullptr, nullptr, nullptr, nullptr);
        RegisterRenderNodePrepareCallbacks(kRendererBillboard, nullptr, nullptr, nullptr, nullptr, nullptr);
        m_Renderers.clear();
        MaterialTest::TearDown();
    }
    QueueRenderer& Make(uint32_t type, int32_t range = kSceneRangeDynamic, uint32_t flags = 0)
    {
        // Renderers are held by pointer, so the references given out here and to the culling stay
        // valid when the vector grows.
        m_Renderers.push_back(std::make_unique<QueueRenderer>(type));
        m_Culling.Add(range, *m_Renderers.back(), flags);
        return *m_Renderers.back();
    }
    void RegisterJobType(RenderNodePrepareFunction mainThreadFill = &RenderNodeQueue::DefaultMainThreadFill,
                         RenderNodePrepareBeginFunction begin = &RecordBegin)
    {
        RegisterRenderNodePrepareCallbacks(kRendererSprite, mainThreadFill, &WriteOrDeferJobFill, begin, &RecordEnd,
                                           nullptr);
    }
    bool Build(uint32_t flags = 0)
    {
        // Fetched anew for each build, since renderers may have been added after the last one.
        // Kept in a member, so the sources live on after the call.
        m_Sources = m_Culling.Sources();
        return m_Queue->Build(m_Sources, flags);
    }
    std::vector<BaseRenderer*> Records() const
    {
        std::vector<BaseRenderer*> records;
        for (int32_t i = 0; i < m_Queue->GetNodeCount(); ++i)
            records.push_back(m_Queue->GetNode(uint32_t(i)).renderer);
        return records;
    }

    // Members are destroyed in reverse order, which would leave the queue until last. TearDown
    // therefore resets it by hand before the renderers.
    std::unique_ptr<RenderNodeQueue> m_Queue = std::make_unique<RenderNodeQueue>(kMemTempJobAlloc);
    TestCulling m_Culling;
    RenderNodeQueueSources m_Sources;
    std::vector<std::unique_ptr<QueueRenderer>> m_Renderers;
};

TEST_F(RenderNodeQueueTest, NothingVisibleBuildsNothing)
{
    EXPECT_FALSE(Build());
    EXPECT_EQ(0, m_Queue->GetNodeCount());
    // An empty build stops before it takes any memory: neither a scratch page nor room for nodes.
    EXPECT_EQ(0u, m_Queue->GetPageAllocator().GetPageCount());
    EXPECT_EQ(0u, m_Queue->GetNodeCapacity());
}

TEST_F(RenderNodeQueueTest, RangesThatBecomeRecordsAndTypesWithoutCallbacks)
{
    // Added before the intermediate renderer, yet its record comes second: the records follow the
    // scene ranges and not the order of adding. The terrain patch and the node pending removal get
    // no record.
    QueueRenderer& tree = Make(kRendererBillboard, kSceneRangeTerrainTrees);
    QueueRenderer& patch = Make(kRendererBillboard, kSceneRangeTerrainPatches);
    QueueRenderer& intermediate = Make(kRendererIntermediate, kSceneRangeCameraIntermediate);
    QueueRenderer& leaving = Make(kRendererBillboard, kSceneRangeDynamic, kSceneNodePendingRemoval);
    EXPECT_TRUE(Build());
    // A type without callbacks is deferred by the jobs and asked for its node on the main thread.
    EXPECT_EQ((std::vector<BaseRenderer*>{&intermediate, &tree}), Records());
    EXPECT_EQ(1, tree.addAsRenderNodeCalls);
    EXPECT_EQ(0, patch.addAsRenderNodeCalls);
    EXPECT_EQ(0, leaving.addAsRenderNodeCalls);
}

TEST_F(RenderNodeQueueTest, WithEveryRendererDeferredTheMainThreadWritesInJobOrder)
{
    RegisterJobType();
    std::vector<BaseRenderer*> expected;
    // Enough for several jobs at 128 renderers or more each, as 700 / 128 rounds down to 5. The
    // jobs' deferred lists must then be joined in job order to give the order expected below.
    for (int i = 0; i < 700; ++i)
    {
        QueueRenderer& renderer = Make(kRendererSprite);
        renderer.deferInJob = true;
        expected.push_back(&renderer);
    }
    EXPECT_TRUE(Build());
    EXPECT_GT(s_Record.jobCount, 1);
    EXPECT_EQ(expected, Records());
    for (auto& renderer : m_Renderers)
    {
        EXPECT_EQ(1, renderer->jobFills.load());
        EXPECT_EQ(1, renderer->addAsRenderNodeCalls);
    }
    EXPECT_EQ(1, s_Record.begins);
    EXPECT_EQ(1, s_Record.ends);
}

TEST_F(RenderNodeQueueTest, DeferredRenderersScatteredOverThreeJobsEndContiguous)
{
    RegisterJobType();
    std::set<BaseRenderer*> all;
    int deferred = 0;
    // Exactly three jobs of 128.
    for (int i = 0; i < 3 * 128; ++i)
    {
        QueueRenderer& renderer = Make(kRendererSprite);
        // Every job gets gaps, and in different numbers: 26 deferred in the first, 25 in the
        // second, and 34 in the third with its added run. The written records therefore have to
        // move by different amounts to close up.
        renderer.deferInJob = i % 5 == 1 || (i >= 300 && i < 310);
        deferred += renderer.deferInJob;
        all.insert(&renderer);
    }
    EXPECT_TRUE(Build());
    EXPECT_EQ(3, s_Record.jobCount);
    ASSERT_EQ(3 * 128, m_Queue->GetNodeCount());
    const std::vector<BaseRenderer*> records = Records();
    // Packing may change the order, so sets are compared. With 384 records and 384 different
    // renderers, none is missing or written twice.
    EXPECT_EQ(all, std::set<BaseRenderer*>(records.begin(), records.end()));
    int onMainThread = 0;
    for (auto& renderer : m_Renderers)
        onMainThread += renderer->addAsRenderNodeCalls;
    EXPECT_EQ(deferred, onMainThread);
}

// The split does not follow the worker count: with one worker as with seven, the faster of the threads on a
// fill takes more of its short jobs.
TEST_F(RenderNodeQueueTest, JobsTakeAtLeast128RenderersAndAreAtMost16)
{
    RegisterJobType();
    struct Case
    {
        int workers;
        int renderers;
        int jobs;
    };
    // The job count is renderers / 128 rounded down, kept within 1 and 16: 100 gives 1, 1000 gives
    // 7, and 5000 would give 39 and stops at 16.
    const Case cases[] = {{7, 100, 1}, {7, 1000, 7}, {7, 5000, 16}, {1, 1000, 7}, {1, 5000, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.renderers << " renderers");
        JobQueue::RestartGlobal(c.workers);
        // What points to the renderers is replaced before they are destroyed: first the queue with
        // its nodes, then the culling lists.
        m_Queue = std::make_unique<RenderNodeQueue>(kMemTempJobAlloc);
        m_Culling = TestCulling();
        m_Renderers.clear();
        for (int i = 0; i < c.renderers; ++i)
            Make(kRendererSprite);
        EXPECT_TRUE(Build());
        EXPECT_EQ(c.jobs, s_Record.jobCount);
        size_t total = 0;
        for (size_t size : s_Record.jobSizes)
        {
            // A build with fewer than 128 renderers has one job that holds them all, so its own
            // count is the lower bound there.
            EXPECT_GE(size, c.renderers < 128 ? size_t(c.renderers) : 128u);
            total += size;
        }
        EXPECT_EQ(size_t(c.renderers), total);
        EXPECT_EQ(c.renderers, m_Queue->GetNodeCount());
    }
    // The queue goes before the job system restarts with the seven workers the suite began with.
    m_Queue.reset();
    JobQueue::RestartGlobal(7);
}

// A thousand renderers are too few to pay for workers: the building thread runs the jobs' ranges itself, in
// the same ranges and to the same records.
TEST_F(RenderNodeQueueTest, FewRenderersAreFilledByTheBuildingThreadInTheJobsRanges)
{
    RegisterJobType();
    std::vector<BaseRenderer*> expected;
    for (int i = 0; i < 1000; ++i)
        expected.push_back(&Make(kRendererSprite));
    EXPECT_TRUE(Build());
    // The ranges are cut as they would be for workers; what differs is the thread that runs them.
    EXPECT_EQ(7, s_Record.jobCount);
    EXPECT_EQ(expected, Records());
    for (auto& renderer : m_Renderers)
    {
        EXPECT_EQ(1, renderer->jobFills.load());
        // Written inside the fill itself, so it names the thread that really did the work.
        EXPECT_EQ(std::this_thread::get_id(), renderer->fillThread);
    }
}

TEST_F(RenderNodeQueueTest, ClearCallsEachCleanupAndEachReleaseSlotOnce)
{
    RegisterJobType(&FillWithCleanup, &BeginWithReleases);
    // Deferred, so that they pass through the main-thread fill, which is what sets the cleanup.
    // The billboard below has none: six nodes but five cleanups.
    for (int i = 0; i < 5; ++i)
        Make(kRendererSprite).deferInJob = true;
    Make(kRendererBillboard);
    EXPECT_TRUE(Build());
    ASSERT_EQ(6, m_Queue->GetNodeCount());
    // True gives back the pages but keeps the node array for the next build.
    m_Queue->Clear(true);
    EXPECT_EQ(5, s_Cleanups);
    EXPECT_EQ(2, s_Record.releases);
    EXPECT_EQ(0, m_Queue->GetNodeCount());
    EXPECT_EQ(0u, m_Queue->GetPageAllocator().GetPageCount());
    EXPECT_GT(m_Queue->GetNodeCapacity(), 0u);
    // The callbacks were dropped with the first Clear, so the counts stay. False frees the node
    // array as well.
    m_Queue->Clear(false);
    EXPECT_EQ(5, s_Cleanups);
    EXPECT_EQ(2, s_Record.releases);
    EXPECT_EQ(0u, m_Queue->GetNodeCapacity());
}

TEST_F(RenderNodeQueueTest, NodesHoldTheirMaterialsUntilTheQueueIsCleared)
{
    Material* material = New(Load(ColorShaderSource()));
    QueueRenderer& renderer = Make(kRendererBillboard);
    // An empty slot counts as a material too, so the node has two entries.
    renderer.SetMaterials({material->GetInstanceID(), kInstanceIDNone});
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
    renderer.BaseRenderer::SetCustomProperties(sheet);
    EXPECT_TRUE(Build());
    const RenderNode& node = m_Queue->GetNode(0);
    ASSERT_EQ(2, node.materialCount);
    SharedMaterialData* data = node.materials[0].sharedMaterialData;
    // Taken while the node holds its reference and compared by difference later, because the
    // material and others may hold the data as well.
    const int held = data->GetRefCount();
    EXPECT_EQ(sheet, node.customProperties);
    EXPECT_EQ(3, sheet->GetRefCount()); // creator, renderer, node
    m_Queue->Clear(true);
    EXPECT_EQ(held - 1, data->GetRefCount());
    EXPECT_EQ(2, sheet->GetRefCount());
    // The renderer's reference goes first and the creator's last, taking the count from 2 to 0.
    renderer.BaseRenderer::SetCustomProperties(nullptr);
    sheet->Release();
}

TEST_F(RenderNodeQueueTest, AJobsReferencesCountOncePerObjectWhenFlushed)
{
    std::vector<ShaderPropertySheet*> sheets;
    for (int i = 0; i < 5; ++i)
        sheets.push_back(ShaderPropertySheet::Create(kMemShader));
    {
        // The inner scope ends the batch's life before the final counts are checked.
        SharedReferenceBatch batch;
        for (int i = 0; i < 3; ++i)
            batch.Add(sheets[0]);
        batch.Add(sheets[1]);
        // A null is accepted and takes none of the four places.
        batch.Add(static_cast<ShaderPropertySheet*>(nullptr));
        EXPECT_EQ(1, sheets[0]->GetRefCount()) << "nothing counts before the flush";
        batch.Flush();
        EXPECT_EQ(4, sheets[0]->GetRefCount());
        EXPECT_EQ(2, sheets[1]->GetRefCount());
        batch.Flush();
        EXPECT_EQ(4, sheets[0]->GetRefCount()) << "a flush adds each reference once";
        // Four objects are held at once; a fifth adds the oldest's references to make room.
        for (ShaderPropertySheet* sheet : sheets)
            batch.Add(sheet);
        // The flushed batch was empty, so sheets 0 to 3 filled it and sheet 4 pushed out sheet 0,
        // which goes from 4 to 5.
        EXPECT_EQ(5, sheets[0]->GetRefCount());
        EXPECT_EQ(1, sheets[4]->GetRefCount()) << "the newest waits for the flush";
    }
    // The batch's end flushes what it holds.
    const int expected[5] = {5, 3, 2, 2, 2};
    // Sheet 0 was already counted when it was pushed out. The others gain one at the batch's end:
    // sheet 1 goes from 2 to 3, and sheets 2 to 4 from 1 to 2.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(expected[i], sheets[size_t(i)]->GetRefCount()) << i;
        // The batch added references that no object owns, so the test releases them itself and
        // then the creator's.
        while (sheets[size_t(i)]->GetRefCount() > 1)
            sheets[size_t(i)]->Release();
        sheets[size_t(i)]->Release();
    }
}

TEST_F(RenderNodeQueueTest, LODFadeFromTheNodesGroupAndExtraSources)
{
    QueueRenderer& fading = Make(kRendererBillboard);
    SceneNode& node = m_Culling.Node(kSceneRangeDynamic, 0);
    // Changed before the next renderer is added, since adding could move the nodes this reference
    // points into.
    node.flags |= 1; // LOD group 1
    node.lodMask = 1;
    const uint8_t masks[2] = {0, 3};
    const float fades[2] = {0, 0.3f};
    const LODDataArray lod{masks, fades, 2};
    QueueRenderer& plain = Make(kRendererBillboard);
    ExtraNodes extra(plain);
    ExtraRenderNodeSource* sources[1] = {&extra};
    // Filled in by hand and passed straight to the queue: the fixture's Build would fetch the
    // sources again and lose the LOD data and the extra source.
    m_Sources = m_Culling.Sources();
    m_Sources.lodData = &lod;
    m_Sources.lodDataCount = 1;
    m_Sources.extraSources = sources;
    m_Sources.extraSourceCount = 1;
    EXPECT_TRUE(m_Queue->Build(m_Sources, 0));
    EXPECT_FLOAT_EQ(0.3f, fading.lastLODFade);
    EXPECT_FLOAT_EQ(0.0f, plain.lastLODFade);
    // Two renderers and two extra nodes. The extra ones follow the regular records, so they start
    // at index 2.
    ASSERT_EQ(4, m_Queue->GetNodeCount());
    EXPECT_EQ(&plain, m_Queue->GetNode(2).renderer);
    EXPECT_EQ(1, m_Queue->GetNode(2).sortingSubOrder);
    EXPECT_EQ(2, m_Queue->GetNode(3).sortingSubOrder);
}

TEST_F(RenderNodeQueueTest, ARendererWithoutScratchAddsNoRecordAndTheBuildGoesOn)
{
    PageAllocator& pages = m_Queue->GetPageAllocator();
    // Uses up all pages beforehand, so the build's first request for scratch memory fails.
    for (uint32_t i = 0; i < PageAllocator::kMaxPages; ++i)
        ASSERT_NE(nullptr, pages.AllocatePage(16));
    QueueRenderer& needsScratch = Make(kRendererBillboard);
    // Even empty slots need a material array in scratch memory. The second renderer has no
    // materials and so still gets its record.
    needsScratch.SetMaterials({kInstanceIDNone, kInstanceIDNone});
    QueueRenderer& needsNone = Make(kRendererBillboard);
    LogCapture log;
    EXPECT_TRUE(Build());
    EXPECT_EQ((std::vector<BaseRenderer*>{&needsNone}), Records());
    // It was asked for its node once and not tried again after the failure.
    EXPECT_EQ(1, needsScratch.addAsRenderNodeCalls);
    EXPECT_GE(log.Count("RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: 256.0 MB"), 1);
}

// A fixture of its own, because the other one starts a job system for its whole suite.
class RenderNodeQueueInlineTest : public materialtest::MaterialTest
{
};

TEST_F(RenderNodeQueueInlineTest, WithoutAJobSystemTheJobsRunOnTheCallingThread)
{
    ASSERT_FALSE(JobQueueExists());
    LoadErrorShader();
    RegisterRenderNodePrepareCallbacks(kRendererSprite, &RenderNodeQueue::DefaultMainThreadFill, &WriteOrDeferJobFill,
                                       nullptr, nullptr, nullptr);
    TestCulling culling;
    std::vector<std::unique_ptr<QueueRenderer>> renderers;
    for (int i = 0; i < 4; ++i)
    {
        renderers.push_back(std::make_unique<QueueRenderer>(kRendererSprite));
        renderers.back()->deferInJob = i == 1;
        culling.Add(kSceneRangeDynamic, *renderers.back());
    }
    // Declared after the renderers and the culling, so it is destroyed before them.
    RenderNodeQueue queue(kMemTempJobAlloc);
    const RenderNodeQueueSources sources = culling.Sources();
    EXPECT_TRUE(queue.Build(sources, kRenderNodeQueueLightProbes));
    ASSERT_EQ(4, queue.GetNodeCount());
    // The job wrote renderers 0, 2 and 3 to nodes 0 to 2, so the deferred one is added behind
    // them.
    EXPECT_EQ(renderers[1].get(), queue.GetNode(3).renderer);
    EXPECT_EQ(1, renderers[1]->addAsRenderNodeCalls);
    // This fixture has no tear-down that takes the callbacks out, so the test does it.
    RegisterRenderNodePrepareCallbacks(kRendererSprite, nullptr, nullptr, nullptr, nullptr, nullptr);
}
} // namespace
