// The visual-effect manager on a recording compute device: its stored settings and derived step count, the time
// steps of a frame, the passes over its components, the frame batch's main camera and camera buffers, the kernel
// look-up and what a missing kernel leaves idle, its class handlers and GPU resources.
#include "Modules/VFX/Tests/VFXManagerTestSupport.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace vfxmanagertests
{
using namespace vfxtest;

// Runs the manager on a device that records calls, so the tests judge it by the dispatches,
// uploads and profiling scopes it sends and by the state it keeps. Tests that need frames use the
// derived fixture, where s_Now is the only source of time and Frame moves it, updates the time
// manager and then calls the registered player-loop system. The helpers put what they create into
// the base fixture's lists, and TearDown destroys what is still there, so a test that destroys an
// object itself must also take it out of its list or clear m_Manager. Manager has to be called
// before Effect makes an effect on an inactive game object, because that one is registered through
// m_Manager.
constexpr uint16_t kMainCameraTag = 5;

// Shared by the whole file, so the fixture's SetUp puts it back to 1000; otherwise a test would
// start at the time the one before it reached.
double s_Now = 1000.0;
double FakeClock()
{
    // Reading the clock does not move it, so every read within one frame gives the same time.
    return s_Now;
}

// The manager fixture with a time manager on a clock of its own: each frame moves the clock on, updates the
// time and then the visual effects.
class VFXManagerFrameTest : public VFXManagerTest
{
protected:
    void SetUp() override
    {
        VFXManagerTest::SetUp();
        s_Now = 1000.0;
        // The clock is replaced before the time manager is made and reset, so its starting time is
        // already taken from s_Now and the first frame's delta does not mix two clocks.
        TimeManager::SetRealTimeSource(&FakeClock);
        m_Time = CreateObjectFromCode<TimeManager>();
        m_Time->ResetTime(true);
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
    }
    void TearDown() override
    {
        // The slot is emptied before the object is deleted, so it never points to a deleted time
        // manager. The real clock comes back only after that, when nothing here uses the fake one.
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        VFXManagerTest::TearDown();
    }
    void Frame(double seconds)
    {
        // The order matters: the time manager works out its delta from the moved clock, and the
        // effects' update then uses that delta. Only the visual-effect system is called, not the
        // rest of the player loop.
        s_Now += seconds;
        m_Time->Update();
        GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_VFXUpdate]();
    }
    // An active game object with a camera, tagged as the main camera or not.
    Camera& MakeCamera(const char* name, bool mainCamera, bool active = true)
    {
        GameObject& go = NewGameObject(name, active);
        // Put in at the front, so TearDown destroys cameras before the effects' game objects, and
        // the last entry stays that of the newest effect, which one test relies on when it calls
        // pop_back.
        m_GameObjects.insert(m_GameObjects.begin(), &go);
        if (mainCamera)
            go.SetTag(kMainCameraTag);
        return AddComponent<Camera>(go);
    }

    TimeManager* m_Time = nullptr;
};

// The render-list command: the camera being processed, appended to the log passed as the context.
void RecordCurrentCamera(void* log, const void*)
{
    // The log must point to a vector of cameras whenever the command is executed. A null log is
    // fine only for a command that is counted and not run.
    static_cast<std::vector<Camera*>*>(log)->push_back(GetVFXManager()->GetCurrentCamera());
}

TEST_F(VFXManagerTest, StoredSettingsKeepTheirOrderAndDeriveTheStepCount)
{
    StoredVFXManager stored;
    // Only one of the three references is set; the other two are written as null references and
    // still take their 12 bytes each.
    stored.m_IndirectShader = Shader(IndirectKernels(), nullptr);
    stored.m_RenderPipeSettingsPath = "Pipe/Settings";
    stored.m_FixedTimeStep = 0.02f;
    stored.m_MaxDeltaTime = 0.1f;
    VFXManager& manager = MakeManager(stored);
    // Handed to the fixture, so TearDown empties the slot and destroys it.
    m_Manager = &manager;
    EXPECT_EQ("Pipe/Settings", manager.GetRenderPipeSettingsPath());
    EXPECT_EQ(5, manager.GetMaxStepCount()) << "(0.1 + 0.00001) / 0.02";

    TypeTree ownTree, storedTree;
    // The trees are compared for names, types and order, the bytes for the values. Either check
    // alone could pass with a layout that differs in the other.
    GenerateTypeTree(manager, ownTree, 0);
    dynamic_array<uint8_t> storedBytes(kMemTempAlloc);
    WriteStoredLayout(stored, "VFXManager", storedTree, storedBytes);
    EXPECT_TRUE(TypeTreesEqual(ownTree.Root(), storedTree.Root()));
    const TypeTreeIterator path = TypeTreeFindByPath(ownTree.Root(), "m_RenderPipeSettingsPath.Array.data");
    ASSERT_FALSE(path.IsNull());
    EXPECT_STREQ("char", path.Type());
    const std::vector<uint8_t> bytes = WriteObject(manager);
    EXPECT_EQ(std::vector<uint8_t>(storedBytes.begin(), storedBytes.end()), bytes);
    // The path has 13 characters, so it is stored as a 4-byte length and 16 bytes of text: 36 + 4
    // + 16 + 4 + 4 = 64. With an empty path the 16 bytes fall away, which leaves the 48 checked
    // below.
    EXPECT_EQ(3 * 12 + 4 + 16 + 4 + 4, int(bytes.size())) << "12 bytes a reference, the path padded to 4";

    // A fast read derives the count again; an empty manager keeps the defaults and takes 48 bytes.
    VFXManager& read = *CreateObjectFromCode<VFXManager>();
    // This second manager stays out of the slot, so it is destroyed as a plain object and not with
    // DestroyManager.
    m_Objects.push_back(&read);
    EXPECT_EQ(3, read.GetMaxStepCount());
    EXPECT_FLOAT_EQ(0.016666668f, read.GetFixedTimeStep());
    EXPECT_EQ(48u, WriteObject(read).size());
    ASSERT_TRUE(ReadObject(read, bytes));
    EXPECT_EQ(5, read.GetMaxStepCount());
    EXPECT_EQ(0.1f, read.GetMaxDeltaTime());
}

// Frames of the default settings (maximum step count 3) from an empty accumulator unless the frame before carries
// over.
TEST_F(VFXManagerTest, TimeStepsOfTheDefaults)
{
    // The accumulated time is divided by 1/60 and rounded to the nearest whole step, and the
    // steps' full time is then taken off. So 0.025 is 1.5 steps, becomes 2 and leaves 0.025 -
    // 0.0333 = -0.0083. The step number itself is not limited: 0.5 gives 30, while both times
    // handed out stop at 3 steps, 0.05. A negative delta of -0.6 steps rounds to -1, hands out no
    // time and leaves -0.01 + 0.0167 = 0.0067.
    const struct
    {
        float deltaTime;
        bool carried;
        int32_t steps;
        float fixedDeltaTime;
        float deltaTimeOut;
        float remainder;
    } cases[] = {
        {0.02f, false, 1, 0.016666668f, 0.02f, 0.0033333f},
        {0.025f, false, 2, 0.033333336f, 0.025f, -0.0083333f},
        {0.005f, true, 0, 0.0f, 0.005f, -0.0033333f},
        {0.5f, false, 30, 0.05f, 0.05f, 0.0f},
        {-0.01f, false, -1, 0.0f, 0.0f, 0.0066667f},
    };
    VFXManager* manager = nullptr;
    for (const auto& c : cases)
    {
        // A new manager starts with an empty accumulator. The carried case keeps the one before it
        // and depends on its place in the table: -0.0083 + 0.005 = -0.0033, which rounds to no
        // step and stays in the accumulator.
        if (!c.carried)
        {
            if (manager != nullptr)
                DestroyObjectHighLevel(manager);
            manager = CreateObjectFromCode<VFXManager>();
        }
        const VFXTimeStep step = manager->ComputeTimeStep(c.deltaTime);
        EXPECT_EQ(c.steps, step.stepNumber) << c.deltaTime;
        EXPECT_FLOAT_EQ(c.fixedDeltaTime, step.fixedDeltaTime) << c.deltaTime;
        EXPECT_FLOAT_EQ(c.deltaTimeOut, step.deltaTime) << c.deltaTime;
        // Compared with an absolute tolerance, because the remainder is the small difference of
        // two larger floats and may be next to 0.
        EXPECT_NEAR(c.remainder, manager->GetTimeAccumulator(), 1e-6) << c.deltaTime;
    }
    DestroyObjectHighLevel(manager);
}

// The count is (maximum delta + 0.00001) / fixed step rounded down, at least 1, whatever the two hold.
TEST_F(VFXManagerTest, TheMaximumStepCountIsAWholeNumberOfStepsAndAtLeastOne)
{
    // The 0.00001 keeps a maximum that is a whole number of steps from falling just below it:
    // 0.05001 / 0.016667 is 3.0006, so 3. A maximum of 0.01 gives 0.6 and is raised to 1, as are
    // the negative quotients. A step of 1e-30 gives about 5e28, too large for the integer, and is
    // held at INT32_MAX, but a step of exactly 0 gives 1.
    const struct
    {
        float fixedTimeStep;
        float maxDeltaTime;
        int32_t count;
    } cases[] = {
        {1.0f / 60.0f, 0.05f, 3},   {1.0f / 60.0f, 0.01f, 1},      {0.02f, 0.1f, 5}, {0.0f, 0.05f, 1},
        {1.0f / 60.0f, -1.0f, 1}, {1e-30f, 0.05f, INT32_MAX}, {-0.5f, 0.05f, 1},
    };
    for (const auto& c : cases)
    {
        StoredVFXManager stored;
        stored.m_FixedTimeStep = c.fixedTimeStep;
        stored.m_MaxDeltaTime = c.maxDeltaTime;
        VFXManager& manager = MakeManager(stored);
        EXPECT_EQ(c.count, manager.GetMaxStepCount()) << c.fixedTimeStep << ", " << c.maxDeltaTime;
        DestroyManager(manager);
    }
}

// A fixed step of 0 takes no step and divides by nothing; a negative maximum delta gives no negative time.
TEST_F(VFXManagerFrameTest, AZeroFixedStepAndANegativeMaximumDeltaRunFramesWithoutTime)
{
    VFXManager& manager = Manager(nullptr, 0.0f, -1.0f);
    // The deltas cover an ordinary frame, one past any usual maximum, one that would overflow an
    // integer step count, a negative one and none at all.
    for (const float deltaTime : {0.02f, 0.5f, 1e30f, -0.01f, 0.0f})
    {
        const VFXTimeStep step = manager.ComputeTimeStep(deltaTime);
        EXPECT_EQ(0, step.stepNumber) << deltaTime;
        EXPECT_EQ(0.0f, step.fixedDeltaTime) << deltaTime;
        EXPECT_EQ(0.0f, step.deltaTime) << deltaTime;
    }
    VisualEffectAsset& asset = Asset();
    asset.GetInfos().m_UpdateMode = kVFXUpdateDeltaTime;
    VisualEffect& effect = Effect(&asset);
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.05);
    // Frames are counted even when no time passes in them.
    EXPECT_EQ(4u, manager.GetFrameCounter());
    EXPECT_EQ(0.0f, effect.GetTotalTime());
}

TEST_F(VFXManagerFrameTest, WithoutAnEffectNeitherTheUpdateNorTheCameraDoAnything)
{
    VFXManager& manager = Manager();
    std::vector<Camera*> processed;
    // A command placed by hand makes both possible effects visible: processing the camera would
    // add to the log, and a reset of the batch would drop the command.
    PushCommand(manager.GetFrameBatch().GetRenderList(), 0, &RecordCurrentCamera, &processed);
    Camera& camera = MakeCamera("Camera", true);
    Frame(0.02);
    // Called directly with an active main camera, so it is the lack of effects and not the lack of
    // a camera that stops it.
    manager.ProcessCamera(&camera);
    EXPECT_EQ(0u, manager.GetFrameCounter());
    EXPECT_TRUE(processed.empty());
    EXPECT_TRUE(m_Device.dispatches.empty());
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpBeginProfileEvent));
    EXPECT_EQ(1u, manager.GetFrameBatch().GetRenderList().GetCommandCount()) << "not reset either";
}

// Three passes over the registered components in order; the one on an inactive game object is skipped by each and
// stays registered. The asset's needed camera buffers are merged into the batch.
TEST_F(VFXManagerFrameTest, EffectsOnInactiveGameObjectsAreSkippedAndStayRegistered)
{
    VFXManager& manager = Manager();
    VisualEffectAsset& asset = Asset();
    asset.GetInfos().m_CullingFlags = 0;
    // The two assets need different bits, so merging the hidden one as well would give 4 | 1 = 5
    // instead of 4.
    asset.GetInfos().m_Expressions.m_NeededMainCameraBuffers = 4;
    asset.GetSystemDescs().resize_initialized(1);
    asset.GetSystemDescs()[0].tasks.resize_initialized(1);
    // Taken after both arrays have their size; resizing either one later would leave this
    // reference dangling.
    VFXTaskDesc& task = asset.GetSystemDescs()[0].tasks[0];
    VisualEffectAsset& other = Asset();
    other.GetInfos().m_Expressions.m_NeededMainCameraBuffers = 1;
    // Registered first, so it stands before the shown effect and a pass that stopped at it instead
    // of skipping it would be noticed.
    VisualEffect& hidden = Effect(&other, false);
    VisualEffect& shown = Effect(&asset);
    ASSERT_EQ(2u, manager.GetEffects().size());

    // The same frames' time steps from a manager of its own.
    VFXManager& reference = *CreateObjectFromCode<VFXManager>();
    // Its accumulator goes through the same deltas as the tested manager's, so the sums can be
    // compared exactly without assuming what delta the time manager gives for each frame.
    m_Objects.push_back(&reference);
    float expectedTime = 0.0f;
    for (int frame = 0; frame < 4; ++frame)
    {
        // Any non-null pointer serves as a mark here. It is set again before every frame, so the
        // null found at the end comes from the last frame's pass.
        task.processorCache = &asset;
        Frame(0.02);
        // The delta is read after the frame, when the time manager holds the value that the frame
        // used.
        expectedTime += reference.ComputeTimeStep(m_Time->GetDeltaTime()).fixedDeltaTime;
    }
    EXPECT_EQ(4u, manager.GetFrameCounter());
    EXPECT_EQ(nullptr, task.processorCache) << "the shown effect's prepare pass";
    EXPECT_EQ(4u, manager.GetFrameBatch().GetNeededCameraBuffers()) << "only the shown effect's asset";
    EXPECT_GT(expectedTime, 0.0f);
    EXPECT_EQ(expectedTime, shown.GetTotalTime()) << "the fixed-step time of its update mode";
    EXPECT_EQ(0.0f, hidden.GetTotalTime());
    ASSERT_EQ(2u, manager.GetEffects().size());
    EXPECT_EQ(&hidden, manager.GetEffects()[0]);
    EXPECT_EQ(4u, m_Device.CountCalls(kGfxOpBeginProfileEvent)) << "one scope a frame";
}

TEST_F(VFXManagerFrameTest, TheBatchTakesTheFirstActiveMainCamera)
{
    VFXManager& manager = Manager();
    // An effect is needed, since without one the update returns before the batch takes a camera.
    Effect(&Asset());
    MakeCamera("Untagged", false);
    MakeCamera("Inactive", true, false);
    Camera& disabled = MakeCamera("Disabled", true);
    // Being tagged and on an active game object is not enough; the component has to be enabled
    // too.
    disabled.SetEnabled(false);
    Camera& main = MakeCamera("Main", true);
    MakeCamera("Later", true);
    Frame(0.02);
    EXPECT_EQ(&main, manager.GetFrameBatch().GetCameraInfo().mainCamera);
    // With Main off, both Disabled and Later qualify. Disabled wins although it was enabled last,
    // so the choice does not follow the order in which cameras were enabled.
    main.GetGameObject().SetActive(false);
    disabled.SetEnabled(true);
    Frame(0.02);
    EXPECT_EQ(&disabled, manager.GetFrameBatch().GetCameraInfo().mainCamera);
}

TEST_F(VFXManagerTest, CameraBuffersAreTheTexturesOfSingleTypeBits)
{
    VFXCameraInfo info;
    Texture2D* textures[3];
    for (int i = 0; i < 3; ++i)
    {
        textures[i] = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(textures[i]);
        // The info holds instance IDs and not pointers. Texture i belongs to bit 1 << i, so types
        // 1, 2 and 4 give textures 0, 1 and 2.
        info.textures[i] = textures[i]->GetInstanceID();
    }
    LogCapture log;
    EXPECT_EQ(textures[0], VFXManager::GetCameraBuffer(info, 1));
    EXPECT_EQ(textures[1], VFXManager::GetCameraBuffer(info, 2));
    EXPECT_EQ(textures[2], VFXManager::GetCameraBuffer(info, 4));
    // No bit at all means that no buffer is asked for: null, and nothing is logged, unlike the
    // invalid values below.
    EXPECT_EQ(nullptr, VFXManager::GetCameraBuffer(info, 0));
    EXPECT_TRUE(log.Entries().empty());
    // 3, 5, 6 and 7 have several bits set. 8 and 0x10 have a single one, but it lies past the
    // three textures and gets the same message.
    for (const uint32_t invalid : {3u, 5u, 6u, 7u, 8u, 0x10u})
        EXPECT_EQ(nullptr, VFXManager::GetCameraBuffer(info, invalid)) << invalid;
    EXPECT_EQ(1, log.Count("Invalid value for bufferType: 6. One and only one type bit should be set"));
    // The message prints the value in hexadecimal: 0x10 appears as 10, not as 16.
    EXPECT_EQ(1, log.Count("Invalid value for bufferType: 10. One and only one type bit should be set"));
    EXPECT_EQ(6, log.Count("One and only one type bit should be set"));
    // An ID of 0 stands for no texture, so a valid type can still give null and callers have to
    // expect it.
    info.textures[1] = 0;
    EXPECT_EQ(nullptr, VFXManager::GetCameraBuffer(info, 2)) << "no texture";
}

// Each required kernel missing leaves the whole module idle, silently; a missing optional one only moves its job to
// the CPU.
TEST_F(VFXManagerFrameTest, AMissingRequiredKernelLeavesTheModuleIdle)
{
    for (const char* kernel : {"CSVFXIndirectArgs", "CSVFXCopyBuffer", "BitonicSort128", "BitonicSort1024",
                               "BitonicSort4096", "BitonicPrePass", "MergePass", "MergeFinalPass"})
    {
        VFXManager& manager = Manager(kernel);
        VisualEffect& effect = Effect(&Asset());
        LogCapture log;
        Frame(0.02);
        // The second frame shows that a failed look-up stays silent when the update comes round
        // again.
        Frame(0.02);
        EXPECT_EQ(0u, manager.GetFrameCounter()) << kernel;
        EXPECT_TRUE(log.Entries().empty()) << kernel << ": " << log.Console();
        EXPECT_FALSE(manager.ResolveKernels());
        ComputeBuffer buffer(128, 4, 0, 0);
        // With a required kernel missing there is no work on the CPU either, so neither a dispatch
        // nor an upload to the buffer may appear, even though the copy and zeroing kernels exist
        // in most of these rounds.
        manager.ZeroInitializeBuffer(buffer, 128);
        manager.CopyBuffer(buffer, 0, buffer, 64, 64);
        EXPECT_TRUE(m_Device.dispatches.empty()) << kernel;
        EXPECT_TRUE(m_Device.UploadsTo(buffer).empty()) << kernel;
        // The effect goes while its manager is still in the slot. Its entry is popped and
        // m_Manager cleared, so that TearDown does not destroy either of them a second time.
        DestroyGameObject(effect.GetGameObject());
        m_GameObjects.pop_back();
        DestroyManager(manager);
        m_Manager = nullptr;
    }
}

TEST_F(VFXManagerTest, MissingOptionalKernelsMoveTheirJobsToTheCPU)
{
    for (const char* kernel : {"CSVFXZeroInitBuffer", "CSVFXInitDeadListBuffer"})
    {
        VFXManager& manager = Manager(kernel);
        LogCapture log;
        EXPECT_TRUE(manager.ResolveKernels());
        // After the look-up, -1 marks a kernel that its shader does not have.
        EXPECT_EQ(-1, manager.GetKernelIndex(std::strcmp(kernel, "CSVFXZeroInitBuffer") == 0
                                                 ? kVFXKernelZeroInitBuffer
                                                 : kVFXKernelInitDeadListBuffer));
        // Past the stack's 499 words the CPU's words come from the temporary allocator.
        ComputeBuffer buffer(1000, 4, 2, 0);
        // Drops the calls of the round before, so that the counts below cover just the two jobs.
        m_Device.Clear();
        manager.ZeroInitializeBuffer(buffer, 1000);
        manager.InitializeDeadListBuffer(buffer, 1000);
        // One job has its kernel and is dispatched; the one without is done on the CPU and arrives
        // as a single upload of the whole buffer.
        EXPECT_EQ(1u, m_Device.dispatches.size()) << "the other job";
        ASSERT_EQ(1u, m_Device.UploadsTo(buffer).size());
        const std::vector<uint32_t> words = m_Device.UploadsTo(buffer)[0].words;
        ASSERT_EQ(1000u, words.size());
        // The dead list counts down from 999 to 0, so its last word is 0 just like the zeroed
        // buffer's, and only the first word tells the two jobs apart.
        EXPECT_EQ(std::strcmp(kernel, "CSVFXZeroInitBuffer") == 0 ? 0u : 999u, words[0]);
        EXPECT_EQ(0u, words[999]);
        EXPECT_TRUE(log.Entries().empty()) << log.Console();
        DestroyManager(manager);
        m_Manager = nullptr;
    }
}

TEST_F(VFXManagerTest, KernelsAreLookedUpOnceAndTheRequiredOnesAgainAfterAConsistencyCheck)
{
    VFXManager& manager = Manager();
    for (int kernel = 0; kernel < kVFXKernelCount; ++kernel)
        EXPECT_EQ(kVFXKernelUnresolved, manager.GetKernelIndex(VFXKernel(kernel)));
    ASSERT_TRUE(manager.ResolveKernels());
    // An index is the kernel's place within its own shader, so the count starts again at 0 for
    // each: one kernel in the indirect shader, three in the copy shader and six in the sort
    // shader.
    const int32_t expected[kVFXKernelCount] = {0, 0, 1, 2, 0, 1, 2, 3, 4, 5};
    for (int kernel = 0; kernel < kVFXKernelCount; ++kernel)
        EXPECT_EQ(expected[kernel], manager.GetKernelIndex(VFXKernel(kernel))) << kernel;
    manager.CheckConsistency();
    for (int kernel = 0; kernel < kVFXKernelCount; ++kernel)
    {
        // The two optional kernels keep their result through the check; the other eight have to be
        // looked up again before their next use.
        const bool kept = kernel == kVFXKernelInitDeadListBuffer || kernel == kVFXKernelZeroInitBuffer;
        EXPECT_EQ(kept ? expected[kernel] : kVFXKernelUnresolved, manager.GetKernelIndex(VFXKernel(kernel)))
            << kernel;
    }
    EXPECT_TRUE(manager.ResolveKernels());
    EXPECT_EQ(5, manager.GetKernelIndex(kVFXKernelMergeFinalPass));
}

// The class handlers: the player-loop system and the camera processing at the start of each camera's rendering,
// which replays the frame's render list with the camera as the current one, once per camera.
TEST_F(VFXManagerFrameTest, EveryCameraReplaysTheRenderListAsTheCurrentCamera)
{
    EXPECT_NE(nullptr, GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_VFXUpdate]);
    VFXManager& manager = Manager();
    // Without a registered effect the cameras would not replay anything.
    Effect(&Asset());
    Camera& first = MakeCamera("First", true);
    Camera& second = MakeCamera("Second", false);
    Frame(0.02);
    std::vector<Camera*> processed;
    // Pushed after the frame's update, because an update starts the batch anew and would drop the
    // commands.
    PushCommand(manager.GetFrameBatch().GetRenderList(), 3, &RecordCurrentCamera, &processed);
    PushCommand(manager.GetFrameBatch().GetRenderList(), 1, &RecordCurrentCamera, &processed);
    // Invoked through the callback record, so the registration of the handler is tested along with
    // the processing itself.
    GetModuleCallbackRecord().beginCameraRender.Invoke(&first);
    GetModuleCallbackRecord().beginCameraRender.Invoke(&second);
    EXPECT_EQ((std::vector<Camera*>{&first, &first, &second, &second}), processed);
    // The current camera is set only while the list is replayed, so code outside a command must
    // expect null.
    EXPECT_EQ(nullptr, manager.GetCurrentCamera());
    // Replaying leaves the commands in the list, which is what lets the second camera run them
    // too.
    EXPECT_EQ(2u, manager.GetFrameBatch().GetRenderList().GetCommandCount());
    Frame(0.02);
    EXPECT_EQ(0u, manager.GetFrameBatch().GetRenderList().GetCommandCount()) << "a new frame's batch";
}

TEST_F(VFXManagerTest, GPUResourcesGiveBothBatchesRoomForThirtyTwoEntriesAndGoWithTheDevice)
{
    VFXManager& manager = Manager();
    EXPECT_EQ(0u, manager.GetFrameBatch().GetIndirectArgs().GetCapacity());
    manager.CreateGPUResources();
    EXPECT_EQ(32u, manager.GetFrameBatch().GetIndirectArgs().GetCapacity());
    EXPECT_EQ(32u, manager.GetImmediateBatch().GetIndirectArgs().GetCapacity());
    ASSERT_NE(nullptr, manager.GetFrameBatch().GetIndirectArgs().GetAdditionalBuffer());
    ASSERT_NE(nullptr, manager.GetQuadIndexBuffer());
    ASSERT_NE(nullptr, manager.GetSortScratchBuffer());
    // Gives the batch a used entry, so the count of 0 after the shutdown shows a reset and not
    // just the starting state.
    manager.GetFrameBatch().GetIndirectArgs().Allocate();
    // The null log is harmless here, since these commands are counted and never executed.
    PushCommand(manager.GetFrameBatch().GetUpdateList(), 0, &RecordCurrentCamera, nullptr);
    PushCommand(manager.GetImmediateBatch().GetUpdateList(), 0, &RecordCurrentCamera, nullptr);
    // Clears the calls made so far, so that the buffer deletions counted below are those of the
    // shutdown alone.
    m_Device.Clear();
    // Only the callback is invoked. The manager outlives it, so its batches can still be read
    // afterwards.
    GetModuleCallbackRecord().shutdownBegin.Invoke();
    EXPECT_EQ(0u, manager.GetFrameBatch().GetIndirectArgs().GetCapacity());
    EXPECT_EQ(0u, manager.GetImmediateBatch().GetIndirectArgs().GetCapacity());
    EXPECT_EQ(nullptr, manager.GetFrameBatch().GetIndirectArgs().GetAdditionalBuffer());
    EXPECT_EQ(0u, manager.GetFrameBatch().GetIndirectArgs().GetCount());
    EXPECT_EQ(0u, manager.GetFrameBatch().GetUpdateList().GetCommandCount());
    EXPECT_EQ(1u, manager.GetImmediateBatch().GetUpdateList().GetCommandCount()) << "left as it is";
    // Both batches' four buffers, the quad indices and the placeholder.
    EXPECT_EQ(10u, m_Device.CountCalls(kGfxOpDeleteBuffer));
}

// Components let go of an asset that is about to be destroyed, and stay registered.
TEST_F(VFXManagerTest, DestroyingAnAssetResetsTheEffectsPlayingIt)
{
    VFXManager& manager = Manager();
    VisualEffectAsset& asset = Asset();
    VisualEffectAsset& kept = Asset();
    VisualEffect& first = Effect(&asset);
    // Stands between the two effects that lose their asset, which shows that the pass picks them
    // by asset and goes on past one that does not match.
    VisualEffect& second = Effect(&kept);
    VisualEffect& third = Effect(&asset);
    // Read before the asset is destroyed, as it cannot be asked afterwards.
    const int32_t id = asset.GetInstanceID();
    // The asset was made first, so it is the first entry. It is taken out because TearDown would
    // otherwise destroy it again.
    m_Objects.erase(m_Objects.begin());
    DestroyObjectHighLevel(&asset);
    EXPECT_EQ(nullptr, first.GetAsset());
    EXPECT_EQ(nullptr, third.GetAsset());
    EXPECT_EQ(&kept, second.GetAsset());
    EXPECT_EQ(id, first.GetAssetInstanceID()) << "the reference keeps its instance ID";
    EXPECT_EQ(3u, manager.GetEffects().size());
    // Enabled again, the reference no longer resolves: cleared.
    first.SetEnabled(false);
    // Enabling looks the asset up again by the kept instance ID. Nothing is found, so the ID
    // becomes 0, and the effect is still registered just once.
    first.SetEnabled(true);
    EXPECT_EQ(0, first.GetAssetInstanceID());
    EXPECT_EQ(3u, manager.GetEffects().size());
}
} // namespace vfxmanagertests
} // namespace
