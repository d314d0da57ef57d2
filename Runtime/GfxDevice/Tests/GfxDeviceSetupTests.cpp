#include <gtest/gtest.h>

#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Utilities/CommandLine.h"

#include <utility>
#include <vector>

namespace
{
class GfxDeviceSetupTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        GetGlobalBootConfig().Clear();
        SetJobQueueProcessorCountOverride(0);
        SetIsBatchmode(false);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
};

TEST_F(GfxDeviceSetupTest, ThreadingModeFromOptionsAndRenderer)
{
    typedef std::vector<std::pair<const char*, const char*>> Options;
    struct Case
    {
        Options options;
        bool batchmode;
        int processors;
        int32_t renderer;
        int32_t expected;
    };
    const Case cases[] = {
        {{}, false, 2, kGfxRendererMetal, kGfxThreadingModeThreaded},
        {{}, false, 2, kGfxRendererOpenGLES3x, kGfxThreadingModeDirect},
        {{{"force-gfx-st", "1"}}, false, 2, kGfxRendererMetal, kGfxThreadingModeNonThreadedClient},
        {{{"force-gfx-direct", "true"}, {"force-gfx-mt", "true"}},
         false,
         2,
         kGfxRendererMetal,
         kGfxThreadingModeDirect},
        {{{"force-gfx-mt", "yes"}}, true, 1, kGfxRendererMetal, kGfxThreadingModeThreaded},
        {{}, true, 8, kGfxRendererMetal, kGfxThreadingModeNonThreadedClient},
        {{{"gfx-disable-mt-rendering", "on"}}, false, 8, kGfxRendererMetal, kGfxThreadingModeDirect},
        {{{"force-gfx-st", "off"}}, false, 1, kGfxRendererMetal, kGfxThreadingModeDirect},
    };
    for (const Case& c : cases)
    {
        GetGlobalBootConfig().Clear();
        for (const auto& option : c.options)
            GetGlobalBootConfig().Set(option.first, option.second);
        SetIsBatchmode(c.batchmode);
        SetJobQueueProcessorCountOverride(c.processors);
        const int32_t mode = ApplyRendererThreadingRules(c.renderer, GetThreadingModeFromOptions());
        EXPECT_EQ(c.expected, mode) << "case " << (&c - cases);
    }
}

TEST_F(GfxDeviceSetupTest, RendererRules)
{
    struct Case
    {
        int32_t renderer, mode, expected;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES20, 4, 0}, // jobs modes become 2 for OpenGL ES, which then runs direct
        {kGfxRendererMetal, 4, 3},      {14, 4, 3}, {18, 4, 4}, {21, 4, 4}, {2, 4, 3}, {kGfxRendererMetal, 5, 5},
        {kGfxRendererOpenGLCore, 2, 0}, {24, 2, 0}, {-1, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ApplyRendererThreadingRules(c.renderer, c.mode)) << c.renderer << " " << c.mode;
}

TEST_F(GfxDeviceSetupTest, NoRenderingInterfaceGivesNoDeviceAndKeepsTheMode)
{
    EXPECT_EQ(kGfxRendererNull, GetRendererFromRenderingInterface(0));
    EXPECT_EQ(kGfxRendererOpenGLES20, GetRendererFromRenderingInterface(2));
    EXPECT_EQ(kGfxRendererOpenGLES3x, GetRendererFromRenderingInterface(3));
    EXPECT_EQ(kGfxRendererMetal, GetRendererFromRenderingInterface(4));
    EXPECT_EQ(kGfxRendererNull, GetRendererFromRenderingInterface(5));

    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    EXPECT_EQ(nullptr, CreateGfxDevice(GetRendererFromRenderingInterface(0), 0));
    EXPECT_EQ(kGfxThreadingModeThreaded, GetGfxThreadingMode());
    EXPECT_FALSE(HasGfxDevice());
    EXPECT_EQ(kGfxRendererNull, GetGfxDeviceRenderer());
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
}

TEST_F(GfxDeviceSetupTest, GraphicsJobsSyncPointOption)
{
    EXPECT_EQ(0, GetGraphicsJobsSyncPointFromOptions(0));
    const std::pair<const char*, int32_t> cases[] = {
        {"end-of-frame", 0},     {"after-script-update", 1},      {"after-script-late-update", 2},
        {"wait-for-present", 3}, {"After-Script-Late-Update", 0}, {"", 0},
    };
    for (const auto& c : cases)
    {
        GetGlobalBootConfig().Set("gfx-jobs-sync", c.first);
        EXPECT_EQ(c.second, GetGraphicsJobsSyncPointFromOptions(0)) << c.first;
    }
}
} // namespace
