/*
 * Runs the capability reader against a fake driver whose version, renderer, integers and
 * extensions are plain static fields, then checks the global GraphicsCaps that the read filled in.
 * A fake-driver case opens a FakeDriverScope, writes its driver values and starts a LogCapture
 * before it calls ReadFakeCaps, because the values must be in place when the read begins. Results
 * are looked up through GetGraphicsCaps(), so an expectation sees whatever the latest read left
 * there. The last test uses a real context instead and lets ApiGLES::Init do the reading.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDriverGLES.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Runs the reader against the fake driver; answers the resulting level.
int32_t ReadFakeCaps(int32_t level)
{
    // The level parameter is a local copy that the calls below can lower in place, which is why it
    // is returned afterwards: a request for 5 on a 3.0 driver comes back as 2. The order matters
    // too, since the name list handed to BuildSets is passed on to InitGraphicsCapsGLES.
    ApiGLES api;
    FakeDriverGLES::Install(api);
    GLExtensionNameList names;
    FakeDriverGLES::BuildSets(api, level, names);
    InitGraphicsCapsGLES(api, GetGraphicsCaps(), level, names);
    return level;
}

// Copies just the first programTypeCount entries, so comparing the vector with an expected one
// checks the count and the order together.
std::vector<int32_t> ProgramTypes(const GraphicsCapsGLES& gles)
{
    return std::vector<int32_t>(gles.programTypes, gles.programTypes + gles.programTypeCount);
}
} // namespace

TEST(GraphicsCapsGLES, LevelIsClampedToTheDriverVersion)
{
    struct Case
    {
        int32_t requested;
        GLint major, minor;
        int32_t expected;
    };
    // A request above what the driver offers drops to the highest level for its version, so 5
    // becomes 2 on 3.0 and 3 on 3.1, while 13 becomes 9 on 4.1 and 6 on 3.2. A request the driver
    // can meet stays as it is: 2 on 3.2 remains 2, and 7 on 4.5 remains 7.
    const Case cases[] = {
        {5, 3, 0, 2},  {5, 3, 2, 5},  {5, 3, 1, 3},  {2, 3, 2, 2}, {1, 3, 2, 1},
        {13, 4, 1, 9}, {13, 3, 3, 7}, {13, 3, 2, 6}, {7, 4, 5, 7},
    };
    for (const Case& c : cases)
    {
        FakeDriverScope scope;
        FakeDriverGLES::integers[GL_MAJOR_VERSION] = c.major;
        FakeDriverGLES::integers[GL_MINOR_VERSION] = c.minor;
        LogCapture quiet;
        EXPECT_EQ(c.expected, ReadFakeCaps(c.requested)) << c.requested << " on " << c.major << "." << c.minor;
        EXPECT_EQ(c.expected, GetGraphicsCaps().gles.level);
        // Levels up to 5 count as OpenGL ES and the higher ones as desktop GL, judged by the
        // clamped level and not by the requested one.
        EXPECT_EQ(c.expected <= 5, GetGraphicsCaps().isOpenGLES);
    }
}

TEST(GraphicsCapsGLES, VersionStringGivesESVersionAndDriverVersion)
{
    struct Case
    {
        const char* version;
        int esVersion;
        const char* driverVersion;
        const char* fullVersion;
    };
    // The text after the version number becomes the driver version, or "n/a" when nothing follows
    // it. A string without the ES prefix gives ES version 0 and gets "OpenGL " put in front. The
    // third case has two spaces before "ES" and must still parse as 2.
    const Case cases[] = {
        {"OpenGL ES 3.2 V1.2", 3, "V1.2", "OpenGL ES 3.2 V1.2"},
        {"2.1 Mesa", 0, "n/a", "OpenGL 2.1 Mesa"},
        {"OpenGL  ES 2.0", 2, "n/a", "OpenGL  ES 2.0"},
    };
    for (const Case& c : cases)
    {
        FakeDriverScope scope;
        FakeDriverGLES::version = c.version;
        LogCapture quiet;
        // The same ES 2.0 level is requested for each string, so the 3 expected in the first case
        // can only come from the string.
        ReadFakeCaps(kContextLevelES20);
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_EQ(c.esVersion, caps.gles.esVersionFromString) << c.version;
        EXPECT_STREQ(c.driverVersion, caps.driverVersionString.c_str()) << c.version;
        EXPECT_STREQ(c.fullVersion, caps.fixedVersionString.c_str()) << c.version;
    }
}

TEST(GraphicsCapsGLES, ColorAttachmentsSetRenderTargetBits)
{
    struct Case
    {
        GLint attachments;
        int maxMRTs;
        uint32_t bits;
    };
    // maxMRTs is the reported count held between 1 and 8, so 0 gives 1 and 16 gives 8. Bit 0x8
    // needs four attachments and bit 0x10 needs eight: 7 still gives 0x8, and 8 gives 0x18.
    const Case cases[] = {{0, 1, 0}, {1, 1, 0}, {4, 4, 0x8}, {7, 7, 0x8}, {8, 8, 0x18}, {16, 8, 0x18}};
    for (const Case& c : cases)
    {
        FakeDriverScope scope;
        // ES 2.0 with draw buffers: its start mask has neither bit.
        FakeDriverGLES::extensionString = "WEBGL_draw_buffers";
        // Assigning the whole map drops other entries, leaving the attachment count as the one
        // integer this driver reports.
        FakeDriverGLES::integers = {{GL_MAX_COLOR_ATTACHMENTS, c.attachments}};
        LogCapture quiet;
        ReadFakeCaps(kContextLevelES20);
        EXPECT_EQ(c.maxMRTs, GetGraphicsCaps().maxMRTs) << c.attachments;
        EXPECT_EQ(c.bits, GetGraphicsCaps().shaderCaps & 0x18u) << c.attachments;
    }
}

TEST(GraphicsCapsGLES, PowerVRFollowsTheRendererUnlessForced)
{
    for (bool force : {false, true})
    {
        FakeDriverScope scope;
        // The renderer stays a Mali in both passes, so a PowerVR result can only come from the
        // force switch.
        FakeDriverGLES::renderer = "Mali-G71";
        FakeDriverGLES::integers = {{GL_MAJOR_VERSION, 3}, {GL_MINOR_VERSION, 0}};
        SetForcePowerVRGLES(force);
        LogCapture quiet;
        ReadFakeCaps(kContextLevelES30);
        // The switch lives outside the FakeDriverScope object, so it is put back by hand as soon
        // as the read is done.
        SetForcePowerVRGLES(false);
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_EQ(force, caps.gles.gpu[kGpuPowerVR]);
        EXPECT_EQ(force, caps.isPowerVRGPU);
        EXPECT_TRUE(caps.hasTiledGPU); // Mali is tile-based too
        // A PowerVR clears what it need not load; a Mali-G invalidates when it can.
        EXPECT_EQ(force, caps.gles.useClearForDontCare);
        EXPECT_EQ(!force, caps.gles.useInvalidateForDontCare);
    }
}

TEST(GraphicsCapsGLES, ForceClampedIgnoresExtensionsAtES2)
{
    // Both passes list the same extensions and limits. Without the argument they yield 4 samples,
    // anisotropy 16 and 32-bit indices; with it the lists are ignored and both limits fall to 1.
    for (bool clamped : {false, true})
    {
        FakeDriverScope scope;
        if (clamped)
            scope.SetCommandLine({"-force-clamped"});
        FakeDriverGLES::extensionString =
            "GL_EXT_texture_filter_anisotropic GL_APPLE_framebuffer_multisample GL_OES_element_index_uint";
        FakeDriverGLES::integers = {{GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 16}, {GL_MAX_SAMPLES, 4}};
        LogCapture quiet;
        ReadFakeCaps(kContextLevelES20);
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_EQ(clamped, caps.gles.forceClamped);
        EXPECT_EQ(!clamped, caps.hasMultiSample);
        EXPECT_EQ(clamped ? 1 : 4, caps.gles.maxSamples);
        EXPECT_EQ(clamped ? 1 : 16, caps.maxAnisoLevel);
        EXPECT_EQ(!clamped, caps.has32BitIndexBuffer);
    }
}

TEST(GraphicsCapsGLES, ZeroMaxSamplesSwitchesMultisamplingOff)
{
    FakeDriverScope scope;
    FakeDriverGLES::integers = {{GL_MAJOR_VERSION, 3}, {GL_MINOR_VERSION, 0}, {GL_MAX_SAMPLES, 0}};
    LogCapture quiet;
    ReadFakeCaps(kContextLevelES30);
    EXPECT_FALSE(GetGraphicsCaps().hasMultiSample);
    // The limit bottoms out at 1 and not at the driver's 0, so it stays usable as a sample count.
    EXPECT_EQ(1, GetGraphicsCaps().gles.maxSamples);
}

TEST(GraphicsCapsGLES, DebugCallsComeFromTheExtensionListAndDesktopSwitchesFromTheLevel)
{
    struct Case
    {
        int32_t level;
        GLint major, minor;
        std::vector<std::string> extensions;
        bool khrDebug, desktopSwitches;
    };
    // GL_EXT_debug_label alone does not count as KHR debug, and neither does a 4.5 driver that
    // leaves the name out of its list. The two desktop switches are the reverse: they are on at
    // level 13 with an empty list.
    const Case cases[] = {
        {kContextLevelES30, 3, 0, {"GL_EXT_debug_label"}, false, false},
        {kContextLevelES30, 3, 0, {"GL_EXT_debug_label", "GL_KHR_debug"}, true, false},
        {13, 4, 5, {}, false, true},
        {13, 4, 5, {"GL_KHR_debug"}, true, true},
    };
    for (const Case& c : cases)
    {
        FakeDriverScope scope;
        FakeDriverGLES::integers = {{GL_MAJOR_VERSION, c.major}, {GL_MINOR_VERSION, c.minor}};
        FakeDriverGLES::extensionList = c.extensions;
        LogCapture quiet;
        ReadFakeCaps(c.level);
        const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
        SCOPED_TRACE(c.level);
        EXPECT_EQ(c.khrDebug, gles.hasKHRDebug);
        EXPECT_EQ(c.desktopSwitches, gles.hasSeamlessCubemap);
        EXPECT_EQ(c.desktopSwitches, gles.hasProgramPointSize);
    }
}

TEST(GraphicsCapsGLES, TheExtensionListPrintsAsOneLineAndAnEmptyOneIsReported)
{
    {
        // A driver's list runs to thousands of characters: one line all the same, every name in it.
        FakeDriverScope scope;
        FakeDriverGLES::integers = {{GL_MAJOR_VERSION, 3}, {GL_MINOR_VERSION, 0}};
        std::string expected = "Extensions:";
        for (int i = 0; i < 200; ++i)
        {
            FakeDriverGLES::extensionList.push_back("GL_ZORVA_extension_" + std::to_string(1000 + i));
            // Each name is preceded by one space, so the expected line starts "Extensions:
            // GL_ZORVA_extension_1000 GL_ZORVA_extension_1001".
            expected += " " + FakeDriverGLES::extensionList.back();
        }
        LogCapture log;
        ReadFakeCaps(kContextLevelES30);
        const std::string console = log.Console();
        const size_t at = console.find("Extensions:");
        ASSERT_NE(std::string::npos, at) << console;
        // The slice runs from the heading through its first newline, so a list that is broken up
        // or cut short fails. If there were no newline, npos + 1 would be 0 and the wrapped count
        // would take the rest of the text, which still fails for lack of the "\n".
        EXPECT_EQ(expected + "\n", console.substr(at, console.find('\n', at) + 1 - at));
        EXPECT_EQ(console.find("Extensions:"), console.rfind("Extensions:")) << "once";
    }
    // A second scope with no names set: the 200 pushed above must not carry over, or the failure
    // message would not appear.
    FakeDriverScope scope;
    FakeDriverGLES::integers = {{GL_MAJOR_VERSION, 3}, {GL_MINOR_VERSION, 0}};
    LogCapture log;
    ReadFakeCaps(kContextLevelES30);
    EXPECT_NE(std::string::npos, log.Console().find("glGetString(GL_EXTENSIONS) - failure"));
}

// The capabilities of this machine's driver (Mesa's llvmpipe, OpenGL ES 3.2) for three requested levels.
TEST(GraphicsCapsGLES, MesaDriverCapabilities)
{
    struct Case
    {
        int32_t requested;
        int32_t level;
        int maxSamples;
        std::vector<int32_t> programTypes;
        bool compute;
        // Mesa lists no shadow-sampler extension: only the ES 3 levels compare in the sampler (core there).
        bool nativeShadowMaps;
    };
    const Case cases[] = {
        {1, 1, 1, {5}, false, false},
        {2, 2, 4, {4}, false, true},
        {5, 5, 4, {4, 3, 2}, true, true},
    };
    for (const Case& c : cases)
    {
        GLTestContext context;
        ASSERT_TRUE(context.IsValid());
        ApiGLES api;
        // Capturing starts before Init because the renderer, version and extension lines checked
        // at the end are printed during it.
        LogCapture log;
        api.Init(c.requested);
        const GraphicsCaps& caps = GetGraphicsCaps();
        SCOPED_TRACE(c.requested);
        EXPECT_EQ(c.level, caps.gles.level);
        // Stays 3 even for requested levels 1 and 2, because it is parsed from the context's
        // version string and not from the level.
        EXPECT_EQ(3, caps.gles.esVersionFromString);
        EXPECT_STREQ("Mesa", caps.driverVersionString.c_str());
        EXPECT_EQ(c.maxSamples, caps.gles.maxSamples);
        EXPECT_EQ(15, caps.gles.maxVertexAttributes);
        EXPECT_EQ(32, caps.maxTexUnits);
        EXPECT_EQ(c.programTypes, ProgramTypes(caps.gles));
        EXPECT_EQ(c.compute, (caps.shaderCaps & 0x4000u) != 0);
        EXPECT_EQ(c.compute, (caps.shaderCaps & 0x8000u) != 0);
        // The flag and the loaded entry point are checked as a pair, since code that trusts the
        // flag will call through the pointer.
        EXPECT_TRUE(caps.gles.hasTextureView);
        EXPECT_NE(nullptr, api.gl.glTextureView);
        EXPECT_EQ(c.nativeShadowMaps, caps.hasNativeShadowMap);
        EXPECT_EQ(c.nativeShadowMaps, caps.hasShadows);
        EXPECT_FALSE(caps.gles.gpu[kGpuPowerVR]);
        EXPECT_TRUE(caps.gles.hasKHRDebug);
        EXPECT_FALSE(caps.gles.hasSeamlessCubemap);

        const std::string console = log.Console();
        EXPECT_NE(std::string::npos, console.find("Renderer: llvmpipe")) << console;
        EXPECT_NE(std::string::npos, console.find("Vendor:   Mesa")) << console;
        EXPECT_NE(std::string::npos, console.find("Version:  OpenGL ES 3.2 Mesa")) << console;
        EXPECT_NE(std::string::npos, console.find("GLES:     3\n")) << console;
        EXPECT_NE(std::string::npos, console.find(" GL_OES_texture_view")) << console;
    }
}
