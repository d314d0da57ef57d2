/*
 * Fills GraphicsCaps records from simulated Metal devices and checks the limits, feature flags,
 * format usage bits and console lines that result. A test describes a device by a list of feature
 * set numbers, hands it to CapsOf and compares the returned record. The other inputs are
 * process-wide: the system version, the memory override, the platform shell, an environment
 * variable and the player settings. The fixture gives these fixed values before a test and resets
 * them afterwards. A test that varies one of them must do so before it calls CapsOf, because the
 * record is filled during that call.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MetalTestDevice.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "iOS/Device.h"

#include <cstdlib>
#include <vector>

namespace
{
// The shell takes a plain function address, which cannot reach a fixture member, so the answer
// lives at file scope. SetUp puts it back to false, or a test that sets it would change the ones
// that follow.
bool s_CapsWideColorDisplay = false;
bool CapsCanUseWideColor()
{
    return s_CapsWideColorDisplay;
}

class MetalCapsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A value inherited from the environment would add a second console line, and the tests
        // that compare the console text exactly would fail.
        unsetenv("ZORVA_METAL_SPLITTING_CB_COMMITS");
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
        // Starts from a copy of the saved shell so that only the wide-colour callback differs.
        PlatformShell shell = m_Shell;
        shell.canUseWideColor = &CapsCanUseWideColor;
        SetPlatformShell(shell);
        s_CapsWideColorDisplay = false;
        SetSystemVersion("13.0");
        SetPhysicalMemoryMBOverride(3000);
    }
    void TearDown() override
    {
        unsetenv("ZORVA_METAL_SPLITTING_CB_COMMITS");
        ClearPhysicalMemoryMBOverride();
        ios::SetDeviceFacts(m_Facts);
        SetPlatformShell(m_Shell);
        // The slot is emptied before the object is deleted, so it never points at a destroyed
        // PlayerSettings.
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectAndUnregister(m_Settings);
        EngineTest::TearDown();
    }

    void SetSystemVersion(const char* version)
    {
        // Built from the snapshot taken at construction, so a second call replaces the first
        // version and carries nothing else over.
        ios::DeviceFacts facts = m_Facts;
        facts.systemVersion = version;
        ios::SetDeviceFacts(facts);
    }

    // The record filled from a device with these feature sets.
    GraphicsCaps CapsOf(std::vector<NSUInteger> featureSets, const char* name = "Apple A10 GPU")
    {
        MTLDeviceFacts facts;
        facts.name = name;
        facts.featureSets = std::move(featureSets);
        // The device lives only for this call. The record comes back by value, so a test can hold
        // several records side by side.
        MetalTestDevice device(facts);
        GraphicsCaps caps;
        InitMetalGraphicsCaps(caps, device.device());
        return caps;
    }

    // formatUsage is indexed by graphics format, not by TextureFormat, so the number is converted
    // before its sample bit is tested.
    static bool Samples(const GraphicsCaps& caps, TextureFormat format)
    {
        return (caps.formatUsage[TextureFormatToGraphicsFormat(format, false)] & (1u << kUsageSample)) != 0;
    }

    // The console lines of the device's caps, which the tests read.
    LogCapture m_Log;
    PlayerSettings* m_Settings = nullptr;
    // Member initialisers run before SetUp, so this and m_Facts hold the state before any
    // override, which is what TearDown gives back.
    const PlatformShell m_Shell = GetPlatformShell();
    const ios::DeviceFacts m_Facts = ios::GetDeviceFacts();
};

TEST_F(MetalCapsTest, TheConsoleNamesTheDeviceAndTheRecordTakesItsIdentity)
{
    // m_Log has been capturing since the fixture was built; clearing it keeps anything logged
    // during SetUp out of the exact comparison.
    m_Log.Clear();
    const GraphicsCaps caps = CapsOf({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ("Initializing Metal device caps: Apple A10 GPU\n", m_Log.Console());
    EXPECT_EQ("Apple A10 GPU", std::string(caps.rendererString.c_str()));
    EXPECT_EQ("Apple", std::string(caps.vendorString.c_str()));
    EXPECT_EQ("Metal", std::string(caps.driverVersionString.c_str()));
    EXPECT_TRUE(caps.metal.isApple);
    EXPECT_FALSE(caps.metal.isAMD || caps.metal.isIntel || caps.metal.isNVIDIA);
    // The expected figure is a quarter of the rounded one: 4096 / 4 = 1024.
    EXPECT_FLOAT_EQ(1024.0f, caps.videoMemoryMB); // 3000 MB rounds up to 4096
    EXPECT_TRUE(caps.usesReverseZ && caps.isMobileGraphicsAPI && caps.hasNativeRenderPass);
    EXPECT_EQ(1, caps.activeTier);
    EXPECT_EQ(31, caps.maxTexUnits);
    EXPECT_EQ(16384, caps.maxTextureSize);
    EXPECT_EQ(0xAu, caps.vertexFormatDimensionMasks[1]);
    EXPECT_EQ(0x7u, caps.vertexFormatDimensionMasks[12]);
    EXPECT_TRUE(caps.metal.hasComputePipelineDescriptors);
    EXPECT_TRUE(caps.metal.hasObjectLabels);
    EXPECT_TRUE(caps.metal.hasOptimizeContentsForGPUAccess);
    // Neither call passes a feature set, so the vendor flags can only follow the device name.
    EXPECT_FALSE(CapsOf({}, "NVIDIA GeForce").metal.isApple);
    EXPECT_TRUE(CapsOf({}, "NVIDIA GeForce").metal.isNVIDIA);
}

// What counts is whether a set is in the list, not how high the list goes: {0, 2, 5} reaches past
// 1 but lacks it, and gets 4 targets and a texture size of 8192 where {0, 1, 2, 3} gets 8 and
// 16384.
TEST_F(MetalCapsTest, FeatureSetOneWithoutFourGivesEightTargetsAndASTCButNoIndirectDraws)
{
    const GraphicsCaps family2 = CapsOf({0, 1, 2, 3});
    EXPECT_EQ(8, family2.maxMRTs);
    EXPECT_TRUE(family2.metal.isGPUFamily2);
    // Formats 48 to 53 need feature set 1. The family1 checks below pin the lower edge: without
    // the set 47 can still be sampled, 48 cannot.
    for (TextureFormat astc = 48; astc <= 53; ++astc)
        EXPECT_TRUE(Samples(family2, astc)) << astc;
    EXPECT_FALSE(family2.metal.hasIndirectDraws);
    EXPECT_FALSE(family2.metal.hasDepthResolve);
    EXPECT_TRUE(family2.metal.clearsMultisampleFlagsOnTargetChange);
    EXPECT_EQ(16384, family2.maxTextureSize);

    const GraphicsCaps family1 = CapsOf({0, 2, 5});
    EXPECT_EQ(4, family1.maxMRTs);
    EXPECT_FALSE(Samples(family1, 48));
    EXPECT_TRUE(Samples(family1, 47));
    EXPECT_EQ(8192, family1.maxTextureSize);

    const GraphicsCaps family3 = CapsOf({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_TRUE(family3.metal.hasIndirectDraws && family3.metal.hasDepthResolve && family3.metal.hasTessellation);
    EXPECT_FALSE(family3.metal.clearsMultisampleFlagsOnTargetChange);
}

// Whole values are compared, so a stray bit fails as well as a missing one. The added bits do not
// overlap the base: with sets 1 and 7 the result is 0x0010CEEB | 0x10 | 0x30000 = 0x0013CEFB. Sets
// 0, 4 and 5 in the last case add nothing.
TEST_F(MetalCapsTest, ShaderCapsAddEightTargetsWithFeatureSetOneAndTessellationWithSeven)
{
    struct Case
    {
        std::vector<NSUInteger> featureSets;
        uint32_t shaderCaps;
    };
    const Case cases[] = {
        {{}, 0x0010CEEBu},
        {{1}, 0x0010CEEBu | 0x10u},
        {{7}, 0x0010CEEBu | 0x30000u},
        {{0, 1, 4, 5, 7}, 0x0010CEEBu | 0x10u | 0x30000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shaderCaps, CapsOf(c.featureSets).shaderCaps) << c.featureSets.size();
}

// The variable's presence decides whether the line is printed, its value whether splitting is on.
// "yes" shows the difference: it is reported, but as 0.
TEST_F(MetalCapsTest, CommandBufferSplittingFollowsItsEnvironmentVariable)
{
    struct Case
    {
        const char* value; // null: unset
        bool splitting;
        const char* console;
    };
    const Case cases[] = {
        {"0", false, "Metal command buffer splitting enabled: 0\n"},
        {"1", true, "Metal command buffer splitting enabled: 1\n"},
        {"yes", false, "Metal command buffer splitting enabled: 0\n"},
        {nullptr, false, ""},
    };
    for (const Case& c : cases)
    {
        // The final argument 1 lets setenv replace the value left by the previous pass. The null
        // case has no string to set, so it removes the variable instead.
        if (c.value != nullptr)
            setenv("ZORVA_METAL_SPLITTING_CB_COMMITS", c.value, 1);
        else
            unsetenv("ZORVA_METAL_SPLITTING_CB_COMMITS");
        m_Log.Clear();
        const GraphicsCaps caps = CapsOf({0, 1});
        EXPECT_EQ(c.splitting, caps.metal.splitCommandBuffers) << (c.value ? c.value : "unset");
        EXPECT_EQ(std::string("Initializing Metal device caps: Apple A10 GPU\n") + c.console, m_Log.Console());
    }
}

// Comparing these versions as text would fail: "10.0" sorts before "9.3.5" yet must count as
// later. "9.99.99" shows that high minor numbers do not reach 10. From 10 on the mask gains 0x110,
// so 0x21 becomes 0x131.
TEST_F(MetalCapsTest, TheResourceOptionMaskAndTheOSTenFeaturesFollowTheSystemVersion)
{
    struct Case
    {
        const char* version;
        uint32_t mask;
        bool os10;
    };
    const Case cases[] = {
        {"9.3.5", 0x21, false},  {"9.99.99", 0x21, false}, {"10.0", 0x131, true},
        {"10.0.0", 0x131, true}, {"13.2.1", 0x131, true},
    };
    for (const Case& c : cases)
    {
        SetSystemVersion(c.version);
        // Set 5 is in the list so that heaps depend on the version alone here.
        const GraphicsCaps caps = CapsOf({0, 1, 5});
        EXPECT_EQ(c.mask, GetMetalResourceOptionMask()) << c.version;
        EXPECT_EQ(c.os10, caps.metal.hasFences) << c.version;
        EXPECT_EQ(c.os10, caps.metal.hasHeaps) << c.version;
        EXPECT_EQ(c.os10, caps.hasMemorylessRenderTargets) << c.version;
    }
    // Heaps need feature set 5 besides fences.
    EXPECT_FALSE(CapsOf({0, 1}).metal.hasHeaps);
}

TEST_F(MetalCapsTest, FormatUsageAndDefaultFormatsFollowTheFinalMasks)
{
    const uint32_t render = 1u << kUsageRender, blend = 1u << kUsageBlend, sample = 1u << kUsageSample;
    const GraphicsCaps caps = CapsOf({0, 1, 2, 3, 4, 5, 6, 7});
    // The sample counts the device has (1, 2, 4) and no more.
    const uint32_t msaa = (1u << kUsageMSAA2x) | (1u << kUsageMSAA4x);
    EXPECT_EQ(msaa | 0x231u, caps.formatUsage[kFormatNone]);
    EXPECT_EQ(msaa | 0x231u, caps.formatUsage[kFormatDepthAuto]);
    EXPECT_TRUE(caps.formatUsage[kFormatD32_SFloat] & render);
    EXPECT_TRUE(caps.formatUsage[kFormatD32_SFloat] & sample);
    EXPECT_EQ(caps.formatUsage[kFormatRGBA8_SRGB] & (render | blend), caps.formatUsage[kFormatARGB8_SRGB]);
    // Number 11 converts to a format that can be a render target but neither blends nor
    // multisamples. Expecting 0 after masking with all those bits rules out each of them.
    const uint32_t float32 = RenderTextureFormatToGraphicsFormat(11, false);
    EXPECT_EQ(0u, caps.formatUsage[float32] & (blend | msaa));
    EXPECT_TRUE(caps.formatUsage[float32] & render);

    EXPECT_EQ(uint32_t(kFormatRGBA16_SFloat), caps.GetDefaultFormat(kDefaultFormatHDR));
    EXPECT_TRUE(caps.IsFormatSupported(caps.GetDefaultFormat(kDefaultFormatHDR), kUsageRender, kFormatSupportExact));
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), caps.GetDefaultFormat(kDefaultFormatLDR));

    // A wide-colour display gamut first in the player's list counts with feature set 7 only.
    m_Settings->m_ColorGamuts.clear();
    m_Settings->m_ColorGamuts.push_back(3);
    m_Settings->m_ColorGamuts.push_back(0);
    s_CapsWideColorDisplay = true;
    const GraphicsCaps wide = CapsOf({0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_TRUE(wide.hasWideColorDisplay);
    EXPECT_EQ(uint32_t(kFormatBGR10XR_UNorm), wide.GetDefaultFormat(kDefaultFormatLDR));
    // The default must be usable as it stands: a format chosen without render support would pass
    // the line above and fail here.
    EXPECT_TRUE(wide.IsFormatSupported(wide.GetDefaultFormat(kDefaultFormatLDR), kUsageRender, kFormatSupportExact));
    // The gamut list and the display still ask for wide colour, so the shorter feature list alone
    // explains the fallback to RGBA8.
    const GraphicsCaps narrow = CapsOf({0, 1, 2, 3, 4, 5});
    EXPECT_FALSE(narrow.hasWideColorDisplay || narrow.hasWideColorFormats);
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), narrow.GetDefaultFormat(kDefaultFormatLDR));
    EXPECT_FALSE(narrow.formatUsage[RenderTextureFormatToGraphicsFormat(26, false)] & render);
}

TEST_F(MetalCapsTest, DeferredShadingFollowsGPUFamilyTwoOnMetal)
{
    RecordingGfxDevice device(kGfxRendererMetal);
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    for (bool family2 : {true, false})
    {
        // The two lists differ in set 1 alone. Deferred lighting is expected either way, deferred
        // shading only with that set.
        GraphicsCaps caps = CapsOf(family2 ? std::vector<NSUInteger>{0, 1, 4} : std::vector<NSUInteger>{0, 4});
        caps.FinishInitialization();
        EXPECT_TRUE(caps.supportsDeferredLighting) << family2;
        EXPECT_EQ(family2, caps.supportsDeferredShading) << family2;
    }
    // The recording device is a local, so the global pointer must go back before the function
    // returns. The checks above are EXPECTs, which do not return early, so a failed one still gets
    // here.
    SetGfxDevice(previous);
}
} // namespace
