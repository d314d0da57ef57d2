// Player runs on data whose build lists Metal first ([16, 11]): the player renders through the Metal device on
// the Metal layer, presents its frames without a validation error, and what its passes cleared is in the
// layer's texture bytes.

#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include "Classes/Zorva/MetalHelper.h"
#include "Metal/Metal.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"

#include <atomic>
#include <pthread.h>
#include <vector>

namespace
{
class MetalPlayerRunTest : public PlayerRunTest
{
protected:
    // The sample data with Metal first, without the splash screen.
    void BuildMetalData()
    {
        const std::string bundle = Bundle();
        EXPECT_EXIT(
            {
                PlayerInitRuntime();
                InitializeEngine();
                const bool ok = WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", bundle,
                                                "m_ShowZorvaSplashScreen 0\n", {16, 11});
                CleanupEngine();
                PlayerCleanupRuntime();
                std::_Exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    // The player on the data starting at the scene, with the layer's validation printing: it runs its frames and
    // prints no validation line, no program that fails to compile and no device error, and it ends with no thread
    // of the layer left, the command buffers split at every change of targets or not.
    void ExpectACleanRunOf(const char* scene, const char* frames, bool splitting = false)
    {
        for (const char* folder : {"Documents", "Library", "Caches"})
            m_Folder.MakeFolder(folder);
        setenv("MTL_DEBUG_LAYER", "1", 1);
        if (splitting)
            setenv("ZORVA_METAL_SPLITTING_CB_COMMITS", "1", 1);
        int status = -1;
        const std::string run = RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", frames,
                                            "-scene", scene, "-documents", m_Folder.Path("Documents"), "-library",
                                            m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
                                           status);
        unsetenv("MTL_DEBUG_LAYER");
        unsetenv("ZORVA_METAL_SPLITTING_CB_COMMITS");
        const std::string shown = FailureOutput(run);
        ASSERT_EQ(0, status) << scene << "\n" << shown;
        EXPECT_NE(std::string::npos, run.find(std::string("Ran ") + frames + " frames\n")) << shown;
        EXPECT_NE(std::string::npos, run.find("Shut down: 1 thread(s) left\n")) << scene << "\n" << shown;
        for (const char* refused :
             {"Metal validation", "Desired shader compiler platform", "program_source:", "Metal: "})
            EXPECT_EQ(std::string::npos, run.find(refused)) << scene << ": " << refused << "\n" << run;
    }
};

// The threads that made the layer's render commands.
std::mutex s_ThreadsMutex;
std::set<std::string> s_CommitThreads;
// The pipelines each encoder draws with, and those that drew (every recorded call comes from the render thread).
std::map<uint64_t, uint64_t> s_EncoderPipelines;
std::set<uint64_t> s_DrawnPipelines;
// Fragment functions made from the built-in programs of the data (the device's own are named otherwise).
std::atomic<int> s_DataFragmentFunctions{0};
// Draws encoded on the layer's render encoders, and draws the device's statistics counted in the frames it
// presented (the shell's present slot sees each frame's record).
std::atomic<int64_t> s_EncodedDraws{0};
std::atomic<int64_t> s_CountedDraws{0};
void (*s_ShellPresent)(const ZorvaFrameStats& stats) = nullptr;
void CountPresentedDraws(const ZorvaFrameStats& stats)
{
    s_CountedDraws += stats.drawCalls;
    if (s_ShellPresent != nullptr)
        s_ShellPresent(stats);
}
bool RecordCommitThread(const MTLRecordedCall& call)
{
    if (call.selector == "setRenderPipelineState:" && !call.arguments.empty())
    {
        std::lock_guard<std::mutex> lock(s_ThreadsMutex);
        s_EncoderPipelines[call.receiver] = uint64_t(call.arguments[0].integer);
    }
    if (call.selector == "newFunctionWithName:" && !call.arguments.empty() && call.arguments[0].text == "fragmentMain")
        ++s_DataFragmentFunctions;
    if (call.selector.rfind("draw", 0) == 0)
    {
        ++s_EncodedDraws;
        std::lock_guard<std::mutex> lock(s_ThreadsMutex);
        const auto pipeline = s_EncoderPipelines.find(call.receiver);
        if (pipeline != s_EncoderPipelines.end())
            s_DrawnPipelines.insert(pipeline->second);
    }
    if (call.selector != "commit")
        return false;
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard<std::mutex> lock(s_ThreadsMutex);
    s_CommitThreads.insert(name);
    return true;
}

TEST_F(MetalPlayerRunTest, ThePlayerPresentsItsFramesThroughMetalWithoutAValidationError)
{
    BuildMetalData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    setenv("MTL_DEBUG_LAYER", "1", 1);
    int status = -1;
    const std::string output = RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "100",
                                           "-documents", m_Folder.Path("Documents"), "-library",
                                           m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
                                          status);
    unsetenv("MTL_DEBUG_LAYER");
    const std::string shown = FailureOutput(output);
    ASSERT_EQ(0, status) << shown;
    EXPECT_NE(std::string::npos, output.find("-> applicationDidFinishLaunching()\n")) << shown;
    EXPECT_NE(std::string::npos, output.find("Ran 100 frames\n")) << shown;
    EXPECT_NE(std::string::npos, output.find("Shut down: 1 thread(s) left\n")) << shown;
    EXPECT_EQ(std::string::npos, output.find("Metal validation")) << output;
    // The built-in programs the menu draws with have Metal versions that compile and make their pipelines.
    EXPECT_EQ(std::string::npos, output.find("Desired shader compiler platform")) << shown;
    EXPECT_EQ(std::string::npos, output.find("program_source:")) << output;
    EXPECT_EQ(std::string::npos, output.find("Metal: ")) << output;
    const size_t presented = output.find("Presented ");
    ASSERT_NE(std::string::npos, presented) << shown;
    EXPECT_GE(std::atoi(output.c_str() + presented + 10), 100) << shown;
    const std::string last = "-> applicationWillTerminate()\n";
    const size_t terminate = output.rfind(last);
    ASSERT_NE(std::string::npos, terminate) << shown;
    // Only the shut-down's own report follows.
    EXPECT_EQ(std::string::npos, output.find("->", terminate + last.size())) << shown;

    // On the same data, samples whose draws the menu has none of: a realtime probe rendering cube faces,
    // blurring and blending them, and tilemap chunks, whose properties the render thread reads after the frame
    // that set them.
    const struct
    {
        const char* scene;
        const char* frames;
    } samples[] = {{"ReflectionProbes", "30"}, {"Tilemaps", "8"}};
    for (const auto& sample : samples)
        ExpectACleanRunOf(sample.scene, sample.frames);
}

// A plug-in's render event asks the Metal interface for the command buffer being filled.
std::string s_PluginThread;
MTLCommandBuffer* s_PluginCommandBuffer = nullptr;
void AskForTheCommandBuffer(int32_t, int32_t)
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    s_PluginThread = name;
    const PluginInterfaceTable* registry = GetPluginInterfaceTable();
    const auto* metal =
        registry != nullptr
            ? static_cast<const MetalPluginInterface*>(registry->FindInterface(kPluginMetalInterfaceV2ID))
            : nullptr;
    s_PluginCommandBuffer = metal != nullptr ? metal->GetCurrentCommandBuffer() : nullptr;
}

TEST_F(MetalPlayerRunTest, OnTheRenderThreadTheDeviceCommitsTheFramesAndReleasesEveryLayerObjectItMade)
{
    BuildMetalData();
    EXPECT_EXIT(
        {
            const uint64_t liveAtStart = NSObject::LiveObjectCount();
            GetGlobalBootConfig().Set("force-gfx-mt", "1");
            MTLValidation::Clear();
            MTLRecorder::Start(&RecordCommitThread);
            StartPlayer(Bundle(), false);
            Check(ZorvaSelectedRenderingAPI() == kRenderingAPIMetal, 2, "Metal chosen");
            // The shell's present slot counts from here, while the render thread is idle.
            GfxDevice& started = GetGfxDevice();
            started.WaitOnCPUFence(started.InsertCPUFence());
            PlatformShell shell = GetPlatformShell();
            s_ShellPresent = shell.metalPresent;
            shell.metalPresent = &CountPresentedDraws;
            SetPlatformShell(shell);
            s_EncodedDraws = 0;
            for (int i = 0; i < 5; ++i)
                ZorvaRunPlayerLoopStep();
            GfxDevice& client = GetGfxDevice();
            client.WaitOnCPUFence(client.InsertCPUFence());
            Check(GetLastPresentedFrameGLES().frame >= 5, 3, "five frames presented");
            // A plug-in event runs where the device does (the worker, whose name the system cuts to 15
            // characters) and finds its command buffer there.
            client.InsertPluginEvent(&AskForTheCommandBuffer, 1);
            client.WaitOnCPUFence(client.InsertCPUFence());
            Check(s_PluginThread.rfind("ZorvaGfxDevice", 0) == 0 && s_PluginCommandBuffer != nullptr, 7,
                  "the plug-in event on the render thread with a command buffer");
            {
                std::lock_guard<std::mutex> lock(s_ThreadsMutex);
                Check(s_CommitThreads.size() == 1 && s_CommitThreads.begin()->rfind("ZorvaGfxDevice", 0) == 0, 4,
                      "command buffers committed on the render thread");
            }
            MTLRecorder::Stop();
            // The data's built-in programs compile on Metal and the first frames draw with them (the drawn
            // clear's pipeline is the device's own).
            {
                std::lock_guard<std::mutex> lock(s_ThreadsMutex);
                Check(s_DataFragmentFunctions.load() > 0 && s_DrawnPipelines.size() >= 2, 8,
                      "draws with the data's programs");
            }
            // Every draw the statistics count reached an encoder (the encoders also carry the device's own
            // drawn clears and blits, which the statistics leave out).
            Check(s_CountedDraws.load() > 0 && s_CountedDraws.load() <= s_EncodedDraws.load(), 11,
                  ("counted " + std::to_string(s_CountedDraws.load()) + ", encoded " +
                   std::to_string(s_EncodedDraws.load()))
                      .c_str());
            ZorvaShutdownEngine();
            ZorvaReleaseRenderingAPI();
            DisplayManager::Destroy();
            MTLExecution::WaitUntilIdle();
            Check(MTLValidation::Count() == 0, 5, MTLValidation::Describe().c_str());
            Check(NSObject::LiveObjectCount() == liveAtStart, 6, "every layer object released");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MetalPlayerRunTest, TheShowcasesSparksDispatchTheirKernelsAndDrawTheirOutputOnMetal)
{
    BuildMetalData();
    EXPECT_EXIT(
        {
            MTLValidation::Clear();
            const char* const libraries = "newLibraryWithSource:options:error:";
            const char* const dispatch = "dispatchThreadgroups:threadsPerThreadgroup:";
            const char* const indirectDispatch =
                "dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup:";
            // The quads of the sparks' output: the only draw of the scene whose counts the GPU writes.
            const char* const indirectDraw =
                "drawIndexedPrimitives:indexType:indexBuffer:indexBufferOffset:indirectBuffer:indirectBufferOffset:";
            MTLRecorder::Start(MTLRecorder::Selectors({libraries, dispatch, indirectDispatch, indirectDraw}));
            m_StartScene = "Showcase";
            StartPlayer(Bundle(), false);
            Check(GetGfxDevice().GetRenderer() == kGfxRendererMetal, 2, "the Metal device");
            for (int i = 0; i < 6; ++i)
                ZorvaRunPlayerLoopStep();
            // The engine shuts down right after its frames, while the render thread may still run their
            // commands: what they recorded is complete once it is down.
            ZorvaShutdownEngine();
            ZorvaReleaseRenderingAPI();
            MTLRecorder::Stop();
            // Each kernel's library is made from its Metal text, whose first line names its file.
            std::string made;
            for (const MTLRecordedCall& call : MTLRecorder::CallsTo(libraries))
                if (!call.arguments.empty())
                    made += call.arguments[0].text + "\n";
            for (const char* file : {"VFXSparksInit.compute", "VFXSparksUpdate.compute", "VFXSparksCameraSort.compute",
                                     "VFXIndirectArgs.compute", "VFXSort.compute"})
                Check(made.find(std::string("// The Metal twin of ") + file) != std::string::npos, 3, file);
            const size_t dispatches =
                MTLRecorder::CallsTo(dispatch).size() + MTLRecorder::CallsTo(indirectDispatch).size();
            // Every frame the update, the camera sort and its sort, and the indirect arguments' fill at least.
            Check(dispatches >= 4 * 5, 4, ("dispatches: " + std::to_string(dispatches)).c_str());
            Check(!MTLRecorder::CallsTo(indirectDraw).empty(), 5, "the sparks' quads drawn");
            Check(MTLValidation::Count() == 0, 6, MTLValidation::Describe().c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    // The player on the scene prints no validation, compile or device error either, and ends cleanly with its
    // command buffers split (their last ones still running as the engine shuts down).
    ExpectACleanRunOf("Showcase", "8");
    ExpectACleanRunOf("Showcase", "8", true);
}

TEST_F(MetalPlayerRunTest, AClearOfTheBackBufferIsInTheDrawableTheFramePresents)
{
    BuildMetalData();
    EXPECT_EXIT(
        {
            GetGlobalBootConfig().Set("force-gfx-direct", "1");
            MTLValidation::Clear();
            StartPlayer(Bundle(), false);
            for (int i = 0; i < 3; ++i)
                ZorvaRunPlayerLoopStep();
            GfxDevice& device = GetGfxDevice();
            Check(device.GetRenderer() == kGfxRendererMetal, 2, "the Metal device on the main thread");
            device.BeginFrame();
            RenderSurfaceBase* back = device.GetBackBufferColorSurface();
            RenderTargetSetup setup;
            std::memset(&setup, 0, sizeof(setup));
            setup.color[0] = back;
            setup.depth = device.GetBackBufferDepthSurface();
            setup.colorCount = 1;
            setup.cubemapFace = -1;
            device.SetRenderTargets(setup);
            device.Clear(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
            // The screenshot reads the drawable's texture with what the layer ran into it: the clear, in RGBA.
            const ZorvaDisplaySurfaceMTL* shown = ZorvaGetMainDisplaySurfaceMTL();
            Check(shown != nullptr, 3, "a Metal display");
            const int32_t width = int32_t(shown->systemW);
            const int32_t height = int32_t(shown->systemH);
            std::vector<uint8_t> shot(size_t(width) * size_t(height) * 4);
            Check(device.CaptureScreenshot(RectInt(0, 0, width, height), shot.data()), 9, "a screenshot");
            const uint8_t* corner = shot.data() + shot.size() - 4;
            Check(shot[0] == 0 && shot[1] == 0 && shot[2] == 255 && shot[3] == 255 && corner[2] == 255, 10,
                  "the screenshot holds the clear colour");
            device.EndFrame();
            device.PresentFrame();
            MTLExecution::WaitUntilIdle();
            const ZorvaDisplaySurfaceMTL* display = ZorvaGetMainDisplaySurfaceMTL();
            Check(display != nullptr, 3, "a Metal display");
            // The engine surface still holds the frame's drawable texture until the next frame starts.
            MTLTexture* presented = static_cast<const RenderSurfaceMetal*>(display->engineColorBuffer)->mainTexture;
            Check(presented != nullptr, 4, "a texture");
            Check(display->targetColorRT == nullptr, 7, "no target texture");
            // Not one of the proxies: the texture of the drawable the pass acquired.
            bool proxy = false;
            for (MTLTexture* texture : display->drawableProxyRT)
                proxy = proxy || texture == presented;
            Check(!proxy && presented->width() == display->systemW, 8, "the drawable's texture");
            uint8_t pixel[4] = {};
            presented->ReadRegion(MTLRegion{MTLOrigin{3, 5, 0}, MTLSize{1, 1, 1}}, 0, 0, pixel, 4, 4);
            // BGRA: blue first.
            Check(pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0 && pixel[3] == 255, 5, "the clear colour");
            ZorvaShutdownEngine();
            ZorvaReleaseRenderingAPI();
            Check(MTLValidation::Count() == 0, 6, MTLValidation::Describe().c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
