// Batch renderer groups on Mesa: batches culled as scene ranges from 6 on, the culling callback (native or the
// script group's) choosing which instances of a batch are drawn, one node of type 13 per batch with visible
// instances, and the script side's fence and job hand-over.

#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "ScriptAPI/Core/BatchRendererGroup.h"
#include "Tests/Support/CoreModuleScriptScope.h"

#include "Tarvik/Exception.h"

#include <memory>
#include <vector>

namespace
{
using ScriptGroup = ZorvaEngine::Rendering::BatchRendererGroup;
using ZorvaEngine::Rendering::BatchCullingContext;

// The instances a native callback shows, per batch.
struct Choice
{
    std::vector<std::vector<int32_t>> visible;
    int calls = 0;
    int32_t planeCount = -1;
};

JobFence ChooseInstances(BatchRendererGroup&, BatchCullingRecord& record, const LODParameters&, void* userData)
{
    Choice& choice = *static_cast<Choice*>(userData);
    ++choice.calls;
    choice.planeCount = record.planeCount;
    for (int32_t b = 0; b < record.batchCount && size_t(b) < choice.visible.size(); ++b)
    {
        BatchVisibility& visibility = record.visibility[b];
        visibility.visibleCount = int32_t(choice.visible[b].size());
        for (size_t i = 0; i < choice.visible[b].size(); ++i)
            record.visibleIndices[visibility.offset + int32_t(i)] = choice.visible[b][i];
    }
    return JobFence();
}

class BatchRendererGroupTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Batch Renderer Group Tests Domain");
    }
    void TearDown() override
    {
        // Script groups a failed test left behind go too.
        while (!BatchRendererGroup::GetGroups().empty())
            BatchRendererGroup::Destroy(BatchRendererGroup::GetGroups().back());
        if (m_MadeJobSystem)
        {
            StopJobSystemWorkers();
            DestroyJobSystem();
        }
        m_Scripts.reset();
        RenderLoopGLESTest::TearDown();
    }
    BatchRendererGroup& NativeGroup(Choice& choice)
    {
        m_Groups.push_back(BatchRendererGroup::Create(&ChooseInstances, &choice));
        return *m_Groups.back();
    }
    // Two instances of the unit quad, left (x -0.5) and right (x 0.5) of the centre.
    int32_t AddPair(BatchRendererGroup& group, Material* material, int32_t layer = 0)
    {
        Matrix4x4f matrices[2];
        matrices[0].SetTranslate(Vector3f(-0.5f, 0, 0));
        matrices[1].SetTranslate(Vector3f(0.5f, 0, 0));
        return group.AddBatch(&QuadMesh(), 0, material->GetInstanceID(), layer,
                              AABB(Vector3f(0, 0, 0), Vector3f(1, 0.5f, 0.5f)), matrices, 2);
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<BatchRendererGroup*> m_Groups;
    bool m_MadeJobSystem = false;
};

const shaderdraw::Pixel kBlack{0, 0, 0, 255};
const shaderdraw::Pixel kRed{255, 0, 0, 255};
const shaderdraw::Pixel kGreen{0, 255, 0, 255};

TEST_F(BatchRendererGroupTest, TheCallbackPicksTheDrawnInstancesOfEachBatch)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    {
        // No group: six ranges and no batch culling data.
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(6, results.parameters.sceneRangeCount);
        EXPECT_EQ(nullptr, results.batchRendererGroupCullingData);
    }
    Choice choice;
    BatchRendererGroup& group = NativeGroup(choice);
    AddPair(group, Opaque(ColorRGBAf(1, 0, 0, 1)));
    struct Case
    {
        std::vector<int32_t> visible;
        shaderdraw::Pixel left, right;
    };
    const Case cases[] = {
        {{1}, kBlack, kRed},
        {{0, 1}, kRed, kRed},
        {{0}, kRed, kBlack},
        // Nothing visible, or only indices outside the batch: no node.
        {{}, kBlack, kBlack},
        {{7, -1}, kBlack, kBlack},
    };
    for (const Case& c : cases)
    {
        choice.visible = {c.visible};
        const std::vector<shaderdraw::Pixel> pixels = Render(camera);
        EXPECT_EQ(c.left, At(pixels, 16, 32)) << c.visible.size();
        EXPECT_EQ(c.right, At(pixels, 48, 32)) << c.visible.size();
    }
    EXPECT_EQ(int(std::size(cases)), choice.calls);
    EXPECT_EQ(6, choice.planeCount);

    // A second batch in a layer the camera leaves out is culled as a range node, whatever the callback says.
    AddPair(group, Opaque(ColorRGBAf(0, 1, 0, 1)), 3);
    camera.SetCullingMask(~(1u << 3));
    choice.visible = {{0}, {1}};
    std::vector<shaderdraw::Pixel> pixels = Render(camera);
    EXPECT_EQ(kRed, At(pixels, 16, 32));
    EXPECT_EQ(kBlack, At(pixels, 48, 32));
    camera.SetCullingMask(~0u);
    pixels = Render(camera);
    EXPECT_EQ(kGreen, At(pixels, 48, 32));
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(7, results.parameters.sceneRangeCount);
        EXPECT_EQ(2, results.cullingOutput.visible[kSceneRangeFirstBatchRendererGroup].size);
    }
    // A destroyed group is no range any more.
    BatchRendererGroup::Destroy(&group);
    m_Groups.clear();
    EXPECT_EQ(kBlack, At(Render(camera), 48, 32));
}

TEST_F(BatchRendererGroupTest, AScriptGroupCullsThroughItsCallbackAndItsFenceAndJobsFollowTheCallback)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    std::vector<int32_t> seen;
    auto* callback = ScriptGroup::OnPerformCullingBase::FromLambda<ScriptGroup::OnPerformCulling>(
        [&seen](ScriptGroup*, BatchCullingContext context) -> Zorva::Jobs::JobHandle
        {
            seen.push_back(context.cullingPlanes.get_Length());
            seen.push_back(context.batchVisibility.get_Length());
            seen.push_back(context.visibleIndices.get_Length());
            seen.push_back(context.lodParameters.m_CameraPixelHeight);
            seen.push_back(context.cullingPlanes.m_AllocatorLabel);
            // The engine's buffers, written in place: the right instance only.
            context.batchVisibility[0].visibleCount = 1;
            context.visibleIndices[context.batchVisibility[0].offset] = 1;
            return Zorva::Jobs::JobHandle();
        });
    auto* script = Tarvik::New<ScriptGroup>(callback);
    auto* native = static_cast<BatchRendererGroup*>(script->m_GroupHandle);
    ASSERT_NE(nullptr, native);
    AddPair(*native, Opaque(ColorRGBAf(1, 0, 0, 1)));
    const std::vector<shaderdraw::Pixel> pixels = Render(camera);
    EXPECT_EQ(kBlack, At(pixels, 16, 32));
    EXPECT_EQ(kRed, At(pixels, 48, 32));
    EXPECT_EQ((std::vector<int32_t>{6, 1, 2, 64, 0}), seen);

    // The fence: a default handle leaves it empty; a callback that throws leaves it unwritten, and the jobs it
    // scheduled are handed to the workers all the same.
    BatchCullingRecord record{};
    record.batchCount = 1;
    BatchVisibility visibility{0, 2, -1};
    int32_t indices[2] = {};
    record.visibility = &visibility;
    record.visibleIndices = indices;
    record.instanceCount = 2;
    int marker = 0;
    record.fence.group = reinterpret_cast<JobGroup*>(&marker);
    ZorvaEngine::Rendering::LODParameters lod;
    auto& output = reinterpret_cast<ZorvaEngine::Rendering::BatchRendererCullingOutput&>(record);
    ScriptGroup::InvokeOnPerformCulling(script, output, lod);
    EXPECT_TRUE(record.fence.IsEmpty());

    if (GetGlobalJobKickBatch() == nullptr && !JobQueueExists())
    {
        CreateJobSystem();
        m_MadeJobSystem = true;
    }
    JobKickBatch* batch = GetGlobalJobKickBatch();
    ASSERT_NE(nullptr, batch);
    JobFence scheduled;
    script->m_PerformCulling = ScriptGroup::OnPerformCullingBase::FromLambda<ScriptGroup::OnPerformCulling>(
        [&scheduled, batch](ScriptGroup*, BatchCullingContext) -> Zorva::Jobs::JobHandle
        {
            batch->ScheduleJobDepends(
                scheduled, [](void*) {}, nullptr, JobFence());
            Tarvik::Throw<Tarvik::InvalidOperationException>("no culling");
        });
    record.fence.group = reinterpret_cast<JobGroup*>(&marker);
    bool raised = false;
    try
    {
        ScriptGroup::InvokeOnPerformCulling(script, output, lod);
    }
    catch (const Tarvik::ThrownException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(reinterpret_cast<JobGroup*>(&marker), record.fence.group) << "the fence is not written";
    EXPECT_EQ(0, batch->GetPendingJobCount()) << "the scheduled job was kicked";
    CompleteFence(scheduled);
    record.fence.Clear();

    // A null group raises; the second Dispose finds the zero pointer.
    EXPECT_THROW(ScriptGroup::InvokeOnPerformCulling(nullptr, output, lod), Tarvik::ThrownException);
    script->Dispose();
    EXPECT_EQ(nullptr, script->m_GroupHandle);
    EXPECT_TRUE(BatchRendererGroup::GetGroups().empty());
    script->Dispose();
}
} // namespace
