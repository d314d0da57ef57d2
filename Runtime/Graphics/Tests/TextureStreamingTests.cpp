// Texture mip streaming's job: the level each camera asks of a texture, the cut to the memory budget by
// priority and distance, and the bounded list of changes for the next frame; then the manager over frames:
// registration at activation, the measured levels reaching the textures, and the restore after deactivation
// within the request slots.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/TestScreenManager.h"
#include "Tests/Support/TextureStreamingEngineTest.h"

#include <gtest/gtest.h>

#include <string>

#include <cmath>
#include <vector>

namespace
{
using TextureRecord = TextureStreamingData::TextureRecord;
using RendererRecord = TextureStreamingData::RendererRecord;

// Level sizes of a square RGBA32 texture, summed from level 8 up.
void FillRGBA32Levels(TextureRecord& record, int32_t size)
{
    // Each entry holds a level plus all smaller ones, which is the memory a texture takes when
    // that level is its sharpest. For size 256, level 8 is 4 bytes, level 7 is 16 + 4 = 20, and
    // level 0 reaches 349524.
    int32_t sum = 0;
    for (int level = TextureStreamingData::kTrackedLevels - 1; level >= 0; --level)
    {
        const int32_t side = std::max(size >> level, 1);
        sum += side * side * 4;
        record.levelSizes[level] = sum;
    }
    // This counts the texels of level 0 alone, 65536 for size 256, unlike the byte sums above.
    record.texelCount = float(size) * float(size);
}

// One texture per renderer, each a unit box at the given centre; cameras at the origin.
class StreamingJobRig
{
public:
    StreamingJobRig() : data(kMemTextureStreaming), results(kMemTextureStreaming) {}

    // Requested and resident levels start equal, which means no change is in flight. A test that
    // wants a texture still loading sets them apart afterwards.
    int32_t AddTexture(int8_t priority = 0, uint8_t resident = 4)
    {
        const int32_t index = data.AddTextureRecord();
        TextureRecord& record = data.textures[size_t(index)];
        FillRGBA32Levels(record, 256);
        record.priority = priority;
        record.requestedLevel = record.residentLevel = resident;
        return index;
    }
    void AddRenderer(int32_t texture, const Vector3f& center, float density = 1.0f)
    {
        RendererRecord renderer;
        renderer.center = center;
        renderer.extents = Vector3f(0.5f, 0.5f, 0.5f);
        // The block is allocated before pairs is indexed below, since allocating can grow the
        // array. The pair count and the visible flag share one field, here with a count of 1.
        renderer.firstPair = data.AllocatePairs(1);
        renderer.countAndFlags = RendererRecord::kVisible | 1u;
        data.pairs[size_t(renderer.firstPair)] = TextureStreamingData::TexturePair{texture, density};
        data.renderers.push_back(renderer);
    }
    // Runs one complete pass on the calling thread. The results are sized to the current textures
    // and renderers first, so records can be added between runs, and the change list is filled
    // with -1 up to its capacity. The slice is set back to 0 each time; to measure another one, a
    // test sets context.slice and calls the job directly.
    void Run(uint64_t budget, int32_t highest = 4, int32_t lowest = 0, int32_t maxRequests = 1024)
    {
        data.RecomputeValid();
        results.defaultLevel = uint8_t(highest);
        results.lowestLevel = uint8_t(lowest);
        results.Resize(int32_t(data.textures.size()), int32_t(data.renderers.size()));
        results.changeCapacity = maxRequests;
        results.changes.resize_initialized(size_t(maxRequests), -1);
        context.data = &data;
        context.results = &results;
        context.budget = budget;
        context.highestLevel = highest;
        context.lowestLevel = lowest;
        context.slice = 0;
        RunTextureStreamingJob(context);
    }
    // The desired level is what the cameras ask for; the budgeted one is what remains after the
    // memory cut, or a sharper level that is kept.
    int Desired(int32_t texture) const { return results.textures[size_t(texture)].desiredLevel; }
    int Budgeted(int32_t texture) const { return results.textures[size_t(texture)].budgetedLevel; }
    // Cameras stay in the context from one Run to the next. The position is left at its default,
    // so distances are measured from the origin.
    void AddCamera(float mipBias = 0.0f)
    {
        StreamingCameraRecord camera;
        camera.fieldOfView = 60.0f;
        camera.pixelHeight = 1080;
        camera.mipBias = mipBias;
        context.cameras.push_back(camera);
    }

    TextureStreamingData data;
    TextureStreamingResults results;
    TextureStreamingJobContext context;
};

// 2^40 bytes, far more than these few textures can use, so the budget never decides the outcome.
constexpr uint64_t kAmple = 1ull << 40;
// Sizes of a 256 x 256 RGBA32 texture from a level down.
constexpr int32_t kSizeAt[9] = {349524, 87380, 21844, 5460, 1364, 340, 84, 20, 4};

TEST(TextureStreamingJob, CamerasAskForTheLevelTheirDistanceAndDensityCallFor)
{
    StreamingCameraRecord camera;
    camera.fieldOfView = 60.0f;
    camera.pixelHeight = 1080;
    // Half the pixel height over the tangent of half the field of view, squared: 540 / tan(30°) is
    // about 935.3, and its square is 874800.
    EXPECT_NEAR(874800.0f, StreamingCameraFactor(camera), 1.0f);
    TextureRecord record;
    FillRGBA32Levels(record, 256);
    EXPECT_EQ(349524, record.levelSizes[0]);
    EXPECT_EQ(4, record.levelSizes[8]);

    struct Case
    {
        const char* setting;
        float distance; // along x from the camera to the near face of the box
        float density;
        float bias;
        int32_t lowest;
        int expected;
    };
    // The expected levels match half the base-2 logarithm of texels times squared distance over
    // camera factor and density, plus the bias, rounded down. At squared distance 100, 65536 * 100
    // / 874800 is about 7.5, giving 1.45 and level 1. Doubling the distance adds one level, and
    // four times the density takes it away again. The result is then held between the lowest and
    // highest level.
    const Case cases[] = {
        {"squared distance 100", 10.0f, 1.0f, 0.0f, 0, 1},
        {"squared distance 400", 20.0f, 1.0f, 0.0f, 0, 2},
        {"four times the density halves the distance", 20.0f, 4.0f, 0.0f, 0, 1},
        {"a bias of one level", 10.0f, 1.0f, 1.0f, 0, 2},
        {"far away: the highest level", 10000.0f, 1.0f, 0.0f, 0, 4},
        {"inside the box", -0.5f, 1.0f, 0.0f, 0, 0},
        {"inside the box with mip limit 1", -0.5f, 1.0f, 0.0f, 1, 1},
    };
    for (const Case& c : cases)
    {
        StreamingJobRig rig;
        const int32_t texture = rig.AddTexture();
        // The box reaches 0.5 from its centre, so adding 0.5 puts its near face at the stated
        // distance. A distance of -0.5 centres the box on the camera.
        rig.AddRenderer(texture, Vector3f(c.distance + 0.5f, 0.0f, 0.0f), c.density);
        rig.AddCamera(c.bias);
        rig.Run(kAmple, 4, c.lowest);
        EXPECT_EQ(c.expected, rig.Desired(texture)) << c.setting;
        // With ample memory both levels agree, because the texture starts at level 4 and so has no
        // sharper level to keep.
        EXPECT_EQ(c.expected, rig.Budgeted(texture)) << c.setting;
    }

    // No camera: every texture stays at the highest level.
    StreamingJobRig unseen;
    const int32_t texture = unseen.AddTexture();
    unseen.AddRenderer(texture, Vector3f(0.0f, 0.0f, 0.0f));
    unseen.Run(kAmple);
    EXPECT_EQ(4, unseen.Desired(texture));
    // A slice measured earlier keeps counting while another is measured.
    unseen.AddCamera();
    unseen.Run(kAmple);
    EXPECT_EQ(0, unseen.Desired(texture));
    // One renderer per slice puts the second renderer into slice 1. Run measures slice 0 again,
    // and the direct call then measures slice 1 alone.
    unseen.results.SetRenderersPerSlice(1);
    unseen.data.renderers.push_back(RendererRecord());
    unseen.Run(kAmple);
    unseen.context.slice = 1;
    RunTextureStreamingJob(unseen.context);
    EXPECT_EQ(0, unseen.Desired(texture)) << "slice 0's entry stays";
}

TEST(TextureStreamingJob, OverBudgetTheLowPriorityAndFarTexturesDropFirst)
{
    StreamingJobRig rig;
    // All three boxes surround the camera, so distance is equal and each asks for level 0;
    // priority alone decides who gives way.
    const int32_t a = rig.AddTexture(0), b = rig.AddTexture(0), important = rig.AddTexture(10);
    for (int32_t texture : {a, b, important})
        rig.AddRenderer(texture, Vector3f(0.0f, 0.0f, 0.0f));
    rig.AddCamera();
    // Room for the two at the highest level and the important one at level 1.
    const uint64_t budget = uint64_t(2 * kSizeAt[4] + kSizeAt[1]);
    rig.Run(budget);
    EXPECT_EQ(0, rig.Desired(important));
    EXPECT_EQ(4, rig.Budgeted(a));
    EXPECT_EQ(4, rig.Budgeted(b));
    EXPECT_EQ(1, rig.Budgeted(important)) << "it drops only once the others cannot";
    // The target is the sum at the budgeted levels, the desired and total figures are the sums
    // before the cut, and the current one covers what is resident, here level 4 three times.
    EXPECT_EQ(budget, rig.context.statistics.targetMemory);
    EXPECT_EQ(uint64_t(3 * kSizeAt[0]), rig.context.statistics.desiredMemory);
    EXPECT_EQ(uint64_t(3 * kSizeAt[0]), rig.context.statistics.totalMemory);
    EXPECT_EQ(uint64_t(3 * kSizeAt[4]), rig.context.statistics.currentMemory);

    // Same priority: the farther texture drops first.
    StreamingJobRig far;
    const int32_t near = far.AddTexture(), distant = far.AddTexture();
    // The near faces lie at 2.5 and 4.5, close enough for both textures to ask for level 0, so the
    // difference below comes from the cut.
    far.AddRenderer(near, Vector3f(3.0f, 0.0f, 0.0f));
    far.AddRenderer(distant, Vector3f(5.0f, 0.0f, 0.0f));
    far.AddCamera();
    // Memory outside streaming counts against the budget too, so it is added on top. What remains
    // is 262144 bytes short of two textures at level 0, exactly what one step from level 0 to
    // level 1 frees.
    far.Run(uint64_t(far.context.nonStreamedMemory) + kSizeAt[0] + kSizeAt[1]);
    EXPECT_EQ(0, far.Budgeted(near));
    EXPECT_EQ(1, far.Budgeted(distant));
}

TEST(TextureStreamingJob, WithinBudgetSharperLevelsAlreadyAskedForStayWhileTheyFit)
{
    struct Case
    {
        const char* setting;
        uint64_t budget;
        int expected;
    };
    // 5460 bytes hold level 3 and nothing sharper, as level 2 needs 21844. Shortage thus forces
    // the texture down from level 1, while ample memory saves a later reload.
    const Case cases[] = {
        {"room for level 1", kAmple, 1},
        {"room for the desired level only", uint64_t(kSizeAt[3]), 3},
    };
    for (const Case& c : cases)
    {
        StreamingJobRig rig;
        // The texture already holds level 1, sharper than the level 3 its distance asks for.
        const int32_t texture = rig.AddTexture(0, 1);
        // Squared distance 2000 asks for level 3.
        rig.AddRenderer(texture, Vector3f(std::sqrt(2000.0f) + 0.5f, 0.0f, 0.0f));
        rig.AddCamera();
        rig.Run(c.budget);
        EXPECT_EQ(3, rig.Desired(texture)) << c.setting;
        EXPECT_EQ(c.expected, rig.Budgeted(texture)) << c.setting;
    }
}

TEST(TextureStreamingJob, TheChangeListTakesNoMoreThanTheRequestSlotsAndSkipsChangesInFlight)
{
    StreamingJobRig rig;
    std::vector<int32_t> textures;
    // The boxes lie within 4 units of the camera, so all five textures want to go from level 4 to
    // level 0, more changes than the two slots below allow.
    for (int i = 0; i < 5; ++i)
    {
        textures.push_back(rig.AddTexture());
        rig.AddRenderer(textures.back(), Vector3f(float(i), 0.0f, 0.0f));
    }
    // One texture is still loading: it is never listed again.
    rig.data.textures[size_t(textures[0])].requestedLevel = 2;
    rig.AddCamera();
    rig.Run(kAmple, 4, 0, 2);
    ASSERT_EQ(2, rig.results.changeCount);
    for (int i = 0; i < rig.results.changeCount; ++i)
        EXPECT_NE(textures[0], rig.results.changes[size_t(i)]);

    // Unloads free the memory the loads need: with no free memory the far texture drops first.
    StreamingJobRig tight;
    // The two want opposite changes: the first from level 4 to 0, the second from 0 to 4, since at
    // distance 1000 it is held at the highest level.
    const int32_t loading = tight.AddTexture(0, 4), dropping = tight.AddTexture(0, 0);
    tight.AddRenderer(loading, Vector3f(0.0f, 0.0f, 0.0f));
    tight.AddRenderer(dropping, Vector3f(1000.0f, 0.0f, 0.0f));
    tight.AddCamera();
    // The budget of 350888 bytes equals what is resident before the changes as well as what is
    // wanted after them, so there is no spare memory for the load.
    tight.Run(uint64_t(kSizeAt[0] + kSizeAt[4]));
    EXPECT_EQ(0, tight.Budgeted(loading));
    EXPECT_EQ(4, tight.Budgeted(dropping));
    ASSERT_EQ(2, tight.results.changeCount);
    // The order in the list matters: the unload has to come before the load that uses its memory.
    EXPECT_EQ(dropping, tight.results.changes[0]);
    EXPECT_EQ(loading, tight.results.changes[1]);
}

TEST(TextureStreamingJob, PairBlocksAreRecycledBySizeAndCompacted)
{
    TextureStreamingData data(kMemTextureStreaming);
    // Blocks are laid end to end: pairs 0 to 2, then 3 to 42. The request for two pairs further
    // down therefore starts at 43.
    const int32_t first = data.AllocatePairs(3);
    const int32_t second = data.AllocatePairs(40);
    EXPECT_EQ(0, first);
    EXPECT_EQ(3, second);
    data.FreePairs(first, 3);
    EXPECT_EQ(first, data.AllocatePairs(3)) << "a block of the same size comes back";
    EXPECT_EQ(43, data.AllocatePairs(2));
    RendererRecord kept;
    kept.firstPair = second;
    kept.countAndFlags = 40;
    // The 7 marks the first pair of the kept block, so its contents can be followed through the
    // move.
    data.pairs[size_t(second)].textureIndex = 7;
    data.renderers.push_back(kept);
    data.FreePairs(first, 3);
    data.FreePairs(43, 2);
    // 5 of 45 pairs are free, a share of about 0.11.
    EXPECT_GT(data.FreePairShare(), 0.1f);
    // Compacting moves the block from 3 to 0 and rewrites firstPair in the renderer record. An
    // index kept elsewhere, such as the local second, no longer points at the block afterwards.
    data.CompactPairs();
    EXPECT_EQ(40u, data.pairs.size());
    EXPECT_EQ(0, data.renderers[0].firstPair);
    EXPECT_EQ(7, data.pairs[0].textureIndex);
    EXPECT_EQ(0.0f, data.FreePairShare());
}

TEST_F(TextureStreamingManagerTest, DeactivatingRestoresEveryTextureWithinTheRequestSlotsOfEachFrame)
{
    // Registered before the first activation: the activation registers it once.
    Texture2D& early = NewStreamedTexture();
    m_Streaming->SetMemoryBudget(512.0f);
    // A negative index means the texture has no record in the streaming data.
    EXPECT_LT(early.GetStreamingIndex(), 0) << "not before the first activation";
    m_Streaming->SetActive(true);
    ASSERT_TRUE(m_Streaming->IsStreamingInForce());
    EXPECT_EQ(1, m_Streaming->GetStreamedTextureCount());
    const int32_t index = early.GetStreamingIndex();
    ASSERT_GE(index, 0);
    // Adding a registered texture again must keep its record, or it would be counted twice against
    // the budget.
    m_Streaming->AddTexture(early);
    EXPECT_EQ(index, early.GetStreamingIndex()) << "no second record";

    // These are created while streaming is active, so they are registered without a further
    // activation.
    for (int i = 0; i < 4; ++i)
        NewStreamedTexture();
    const int32_t streamed = m_Streaming->GetStreamedTextureCount();
    EXPECT_EQ((std::vector<int32_t>(5, 4)), ResidentLevels()) << "new textures start at the highest level";
    Frame();
    EXPECT_EQ((std::vector<int32_t>(5, 4)), ResidentLevels()) << "no renderer: nothing measured or changed";

    // Off: back to the mip limit (0), two textures a frame.
    m_Streaming->SetActive(false);
    // The counter runs on over the manager's life, so the test works with differences: from here
    // for the whole restore, and from each frame's start for the slot limit.
    const uint64_t requestsBefore = m_Streaming->GetStatistics().levelChangesRequested;
    std::vector<uint64_t> requestsPerFrame;
    // Five textures at two a frame take three frames, 2 + 2 + 1. The bound of five makes a restore
    // that never ends fail the checks below instead of looping forever.
    for (int frame = 0; frame < 5 && m_Streaming->IsRestorePending(); ++frame)
    {
        const uint64_t start = m_Streaming->GetStatistics().levelChangesRequested;
        Frame();
        requestsPerFrame.push_back(m_Streaming->GetStatistics().levelChangesRequested - start);
    }
    for (uint64_t requests : requestsPerFrame)
        EXPECT_LE(requests, 2u);
    // Exactly five requests means that each texture went straight from level 4 to level 0, without
    // steps in between or repeats.
    EXPECT_EQ(uint64_t(5), m_Streaming->GetStatistics().levelChangesRequested - requestsBefore);
    EXPECT_FALSE(m_Streaming->IsRestorePending());
    EXPECT_EQ((std::vector<int32_t>(5, 0)), ResidentLevels());
    // Deactivating restores the levels but keeps the records, so the count is unchanged.
    EXPECT_EQ(streamed, m_Streaming->GetStreamedTextureCount());
}

// The player applies its quality level before the device exists, and again once a scene has loaded.
TEST_F(TextureStreamingManagerTest, AnActivationBeforeTheDeviceStreamsIsTakenUpOnceItDoes)
{
    Texture2D& texture = NewStreamedTexture();
    m_Streaming->SetMemoryBudget(512.0f);
    GetGraphicsCaps().hasMipStreaming = false;
    m_Streaming->SetActive(true);
    EXPECT_FALSE(m_Streaming->IsInitialized());
    EXPECT_FALSE(m_Streaming->IsStreamingInForce());
    GetGraphicsCaps().hasMipStreaming = true;
    // The flag passed is the same as before, yet this call has to do the work: the earlier one
    // left the manager uninitialized. A shortcut on an unchanged flag must therefore also check
    // that initialization took place.
    m_Streaming->SetActive(true);
    EXPECT_TRUE(m_Streaming->IsInitialized());
    EXPECT_GE(texture.GetStreamingIndex(), 0);
    m_Streaming->SetActive(true);
    EXPECT_EQ(1, m_Streaming->GetStreamedTextureCount()) << "an unchanged activation adds nothing again";
}

TEST_F(TextureStreamingManagerTest, ARendererSeenByTheScenesCamerasStreamsTheLevelItsDistanceAsksFor)
{
    TestScreenManager screen;
    screen.width = 1920;
    screen.height = 1080;
    ScreenManager* previousScreen = GetScreenManagerPtr();
    SetScreenManager(&screen);
    m_Streaming->SetMemoryBudget(512.0f);
    m_Streaming->SetActive(true);

    Texture2D& texture = NewStreamedTexture();
    GameObject& viewer = NewGameObject("Viewer");
    Camera& camera = AddComponent<Camera>(viewer);
    FarQuad far = NewFarQuad(texture);
    ASSERT_EQ(1, m_Streaming->GetRendererCount());
    // The level expected below depends on the pixel height, so the test stops here if the camera
    // does not pick up the replaced screen.
    ASSERT_EQ(1080, camera.GetScreenViewportRectInt().height);

    // Without cameras nothing is measured; squared distance 400 at 1080 pixels and 60 degrees asks for level 2.
    struct Case
    {
        const char* setting;
        bool addAllCameras;
        int32_t expected;
    };
    // The order matters, since both cases use the same texture. Starting without cameras it stays
    // at level 4; after the other case it would hold level 2, and a sharper level is kept while
    // the budget has room.
    const Case cases[] = {{"no camera counts", false, 4}, {"every camera counts", true, 2}};
    for (const Case& c : cases)
    {
        m_Quality->GetCurrent().streamingMipmapsAddAllCameras = c.addAllCameras;
        for (int frame = 0; frame < 4; ++frame)
            Frame();
        EXPECT_EQ(c.expected, m_Streaming->GetResidentMipLevel(texture)) << c.setting;
        // The resident level shows that the change was carried out, the desired one that it came
        // from the measurement and not from the memory cut.
        EXPECT_EQ(c.expected, m_Streaming->GetResults().textures[size_t(texture.GetStreamingIndex())].desiredLevel)
            << c.setting;
    }

    DestroyFarQuad(far);
    EXPECT_EQ(0, m_Streaming->GetRendererCount());
    DestroyGameObject(viewer);
    // The screen is a local object, so the global pointer has to be put back before it goes out of
    // scope.
    SetScreenManager(previousScreen);
}
// With workers the job runs after Update has moved on to the next slice: it measures the slice it was given.
TEST_F(TextureStreamingManagerTest, OnAWorkerTheJobMeasuresTheSliceItWasGiven)
{
    // Declared first, so it is destroyed last, after the other locals of the test.
    GlobalJobQueueScope jobs;
    TestScreenManager screen;
    screen.width = 1920;
    screen.height = 1080;
    ScreenManager* previousScreen = GetScreenManagerPtr();
    SetScreenManager(&screen);
    m_Streaming->SetMemoryBudget(512.0f);
    m_Streaming->SetActive(true);
    m_Quality->GetCurrent().streamingMipmapsAddAllCameras = true;
    Texture2D& texture = NewStreamedTexture();
    GameObject& viewer = NewGameObject("Viewer");
    AddComponent<Camera>(viewer);
    FarQuad far = NewFarQuad(texture);
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    // The level must match the one reached without workers. A job that took its slice from the
    // manager after Update had advanced it could miss this renderer and leave the texture at level
    // 4.
    EXPECT_EQ(2, m_Streaming->GetResidentMipLevel(texture));
    DestroyFarQuad(far);
    DestroyGameObject(viewer);
    SetScreenManager(previousScreen);
}
} // namespace
