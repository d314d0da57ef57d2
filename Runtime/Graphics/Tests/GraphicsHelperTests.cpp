// The graphics helpers on the OpenGL ES device, read back from Mesa: clears of a whole target, of part of it
// (scissored, or drawn with the built-in clear shader) and of a mip; the full-target quad from the dynamic
// buffer, upright and flipped; render-target activation with memoryless surfaces; the stereo mode query.

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/Tests/GraphicsHelperTestSupport.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/LogCapture.h"

#include <string>

namespace
{
using rendertexturetest::Pixel;
using rendertexturetest::PixelOf;

// Both colours use only 0 and full channels, which 8-bit storage holds exactly, so the pixel
// checks can compare for equality.
const Pixel kRed = {255, 0, 0, 255}, kBlue = {0, 0, 255, 255};

// The capabilities are shared state that the tests overwrite at will. The fixture copies them
// before each test and puts the whole copy back afterwards, so a test need not undo its own
// changes, even when an ASSERT leaves it early.
class GraphicsHelperTest : public RenderTextureGLESTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes up first and comes down last, so every step of this fixture runs
        // while the base is still set up.
        RenderTextureGLESTest::SetUp();
        ResolveStaticMeshVertexFormats();
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        // This runs after every test, including those that never call Install, so Uninstall has to
        // accept a shader that was not installed.
        m_ClearShader.Uninstall();
        ClearStaticMeshVertexFormats();
        RenderTextureGLESTest::TearDown();
    }
    RectInt Viewport() { return m_Device->GetViewport(); }
    // Draws the clear and counts the device clears and the draws it took.
    void ClearCounted(uint32_t flags, const ColorRGBAf& color, int& deviceClears, int& draws)
    {
        // The counter is built right before the clear, so the test's own blue fill stays out of
        // the numbers.
        GLCallCounter counter(m_Device->GetApi());
        GraphicsHelper::Clear(flags, color, 1.0f, 0, GetGlobalPassContext());
        deviceClears = counter.Count("glClear");
        // Both draw entry points are summed, so the count does not depend on whether the clear
        // quad is drawn with indices.
        draws = counter.Count("glDrawElements") + counter.Count("glDrawArrays");
    }

    GraphicsCaps m_SavedCaps;
    // Kept in the fixture rather than in the tests, so that TearDown can uninstall it however the
    // test ended.
    graphicshelpertest::InstalledClearShader m_ClearShader;
};

// Each case fills the mip blue, sets a viewport and scissor state, clears to red and then checks
// three things: which kind of call did the work, that viewport and scissor are as they were
// before, and which columns turned red.
TEST_F(GraphicsHelperTest, AClearTakesTheDeviceTheScissorOrTheClearShaderAsTheViewportAndCapabilitiesSay)
{
    // This rectangle matches no viewport in the table, so a scissor left over from the clear
    // itself cannot pass for the restored one.
    const RectInt kOldScissor(3, 4, 5, 6);
    const struct
    {
        // The mip halves both sides per level: at mip 2 the target is 512 >> 2 = 128 by 256 >> 2 =
        // 64. A viewport of 128 x 64 therefore covers it all, and one of 127 x 64 leaves a column
        // out.
        int32_t mip;
        RectInt viewport;
        bool scissoredClear, forceShader, scissorOn;
        int deviceClears, draws;
        // The right column at this mip is left as it was.
        bool lastColumnKept;
    } cases[] = {
        {0, RectInt(0, 0, 512, 256), true, false, false, 1, 0, false},
        {0, RectInt(0, 0, 511, 256), true, false, false, 1, 0, true},
        {0, RectInt(0, 0, 511, 256), true, false, true, 1, 0, true},
        {0, RectInt(0, 0, 511, 256), false, false, false, 0, 1, true},
        {0, RectInt(0, 0, 512, 256), true, true, false, 0, 1, false},
        {2, RectInt(0, 0, 128, 64), true, false, false, 1, 0, false},
        {2, RectInt(0, 0, 127, 64), true, false, false, 1, 0, true},
    };
    ASSERT_TRUE(m_ClearShader.Install());
    RenderTexture& texture = New(512, 256);
    // Mip 2 can only be activated if the texture has a mip chain. Automatic generation is off so
    // that the smaller levels hold what is drawn into them here.
    texture.SetMipMap(true);
    texture.SetAutoGenerateMips(false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mip " << c.mip << " width " << c.viewport.width << " scissored clear "
                                        << c.scissoredClear << " forced " << c.forceShader << " scissor on "
                                        << c.scissorOn);
        GetGraphicsCaps().hasScissoredClear = c.scissoredClear;
        GetGraphicsCaps().forceShaderClear = c.forceShader;
        // Activation sets the viewport to the full size of the mip, as the check below confirms.
        // The case's viewport must be set after this call or it would be replaced.
        ASSERT_TRUE(RenderTexture::SetActive(&texture, c.mip));
        const int32_t width = 512 >> c.mip, height = 256 >> c.mip;
        EXPECT_EQ(RectInt(0, 0, width, height), Viewport());
        // The whole mip turns blue while the scissor is off, so a pixel that the tested clear
        // leaves alone still reads blue.
        Clear(0, 0, 1, 1);
        m_Device->SetViewport(c.viewport);
        if (c.scissorOn)
            m_Device->SetScissorRect(kOldScissor);
        else
            m_Device->DisableScissor();
        int deviceClears = 0, draws = 0;
        ClearCounted(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1, 0, 0, 1), deviceClears, draws);
        EXPECT_EQ(c.deviceClears, deviceClears);
        EXPECT_EQ(c.draws, draws);
        // A clear of part of the target may need a scissor of its own. It has to leave the scissor
        // off where it was off, and on with the old rectangle where it was on.
        EXPECT_EQ(c.scissorOn, m_Device->IsScissorEnabled());
        if (c.scissorOn)
        {
            EXPECT_EQ(kOldScissor, m_Device->GetScissorRect());
        }
        EXPECT_EQ(c.viewport, Viewport());
        // The scissor limits device clears, so it must be off before the next case fills its
        // target with blue.
        m_Device->DisableScissor();
        const std::vector<uint8_t> pixels = Read(0, 0, width, height);
        // The bottom, middle and top rows are sampled. With a viewport 511 wide, column 510 is the
        // last one covered and 511 the first one outside, so reading width - 2 and width - 1 pins
        // the edge to the pixel.
        for (int32_t y : {0, height / 2, height - 1})
        {
            EXPECT_EQ(kRed, PixelOf(pixels, width, 0, y)) << y;
            EXPECT_EQ(kRed, PixelOf(pixels, width, width - 2, y)) << y;
            EXPECT_EQ(c.lastColumnKept ? kBlue : kRed, PixelOf(pixels, width, width - 1, y)) << y;
        }
    }
}

TEST_F(GraphicsHelperTest, AForcedShaderClearReadsBackAsTheDeviceClearDoes)
{
    ASSERT_TRUE(m_ClearShader.Install());
    const ColorRGBAf color(0.2f, 0.6f, 0.4f, 1.0f);
    std::vector<uint8_t> byDevice, byShader;
    for (bool forced : {false, true})
    {
        GetGraphicsCaps().forceShaderClear = forced;
        // Each pass gets a new texture, so the shader's result cannot be pixels left by the device
        // clear.
        RenderTexture& texture = New(32, 16);
        ASSERT_TRUE(RenderTexture::SetActive(&texture));
        Clear(0, 0, 1, 1);
        int deviceClears = 0, draws = 0;
        ClearCounted(kGfxClearAll, color, deviceClears, draws);
        EXPECT_EQ(forced ? 0 : 1, deviceClears);
        (forced ? byShader : byDevice) = Read(0, 0, 32, 16);
    }
    // 0.2, 0.6 and 0.4 times 255 are 51, 153 and 102. This fixes the absolute value; the
    // comparison below then holds the shader path to the same pixels.
    EXPECT_EQ(PixelOf(byDevice, 32, 5, 5), (Pixel{51, 153, 102, 255}));
    texturedraw::ExpectSamePixels(byDevice, byShader, 32);
}

TEST_F(GraphicsHelperTest, TheShaderClearAppliesThePassItsFlagsName)
{
    ASSERT_TRUE(m_ClearShader.Install());
    GetGraphicsCaps().forceShaderClear = true;
    RenderTexture& texture = New(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    const DeviceStateGLES& state = m_Device->GetState();
    // Bit 1 selects colour and bit 2 depth. The order makes state change between cases: from 2 to
    // 7 colour writing has to come on, from 7 to 1 depth writing has to go off, so state kept from
    // the case before is noticed.
    const struct
    {
        uint32_t flags;
        bool color, depth;
    } cases[] = {{2, false, true}, {7, true, true}, {1, true, false}};
    for (const auto& c : cases)
    {
        Clear(0, 0, 1, 1);
        int deviceClears = 0, draws = 0;
        ClearCounted(c.flags, ColorRGBAf(1, 0, 0, 1), deviceClears, draws);
        // One draw is expected for depth alone too: colour is then masked out, and the quad is
        // still drawn.
        EXPECT_EQ(1, draws) << c.flags;
        EXPECT_EQ(c.color ? kRed : kBlue, ReadPixel(8, 8)) << c.flags;
        ASSERT_NE(nullptr, state.CurrentBlend());
        // 15 sets the write bits of all four channels, 0 sets none.
        EXPECT_EQ(c.color ? 15 : 0, state.CurrentBlend()->sourceState.targets[0].writeMask) << c.flags;
        ASSERT_NE(nullptr, state.CurrentDepth());
        EXPECT_EQ(c.depth ? 1 : 0, state.CurrentDepth()->sourceState.depthWrite) << c.flags;
    }
}

TEST_F(GraphicsHelperTest, WithoutTheClearShaderTheShaderPathDrawsNothing)
{
    // Install is deliberately not called here. The forced shader path then has nothing to draw
    // with, and the test holds it to doing nothing: it does not fall back to a device clear, and
    // the blue stays.
    GetGraphicsCaps().forceShaderClear = true;
    RenderTexture& texture = New(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    Clear(0, 0, 1, 1);
    LogCapture log;
    int deviceClears = 0, draws = 0;
    ClearCounted(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), deviceClears, draws);
    EXPECT_EQ(0, deviceClears);
    EXPECT_EQ(0, draws);
    EXPECT_EQ(kBlue, ReadPixel(8, 8));
}

TEST_F(GraphicsHelperTest, AFullTargetQuadDrawsTheTextureUprightOrWithItsRowsSwapped)
{
    // Bottom row red, blue; top row green, white.
    const std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};
    const TextureID source = graphicshelpertest::UploadTexture(2, 2, texels);
    graphicshelpertest::QuadProgram program(*m_Device);
    ASSERT_TRUE(program.IsValid());
    // The target has the size of the texture, so each pixel drawn shows exactly one texel.
    RenderTexture& target = New(2, 2);
    for (bool flip : {false, true})
    {
        ASSERT_TRUE(RenderTexture::SetActive(&target));
        Clear(0, 0, 0, 1);
        program.Bind(source);
        // This call only fills the dynamic buffer; DrawQuadChunk then draws what was put there.
        // The pair must stay in this order, and the draw makes no sense if the fill failed, hence
        // the ASSERT.
        ASSERT_TRUE(GraphicsHelper::DrawQuadIntoDynamicBuffer(*m_Device, flip, 0, 0, 1, 1));
        GraphicsHelper::DrawQuadChunk(*m_Device, GraphicsHelper::kQuadChannelMask);
        const std::vector<uint8_t> pixels = Read(0, 0, 2, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
            {
                // Flipped, the bottom pixel row (y = 0) shows texel row 1. For x = 1 the offset is
                // (1 * 2 + 1) * 4 = 12, the white texel.
                const int32_t row = flip ? 1 - y : y;
                const size_t at = (size_t(row) * 2 + size_t(x)) * 4;
                EXPECT_EQ((Pixel{texels[at], texels[at + 1], texels[at + 2], texels[at + 3]}), PixelOf(pixels, 2, x, y))
                    << "flip " << flip << " at " << x << "," << y;
            }
    }
    m_Device->DeleteTexture(source);
}

TEST_F(GraphicsHelperTest, MemorylessColourActionsAreIgnoredOnceWarnedAndOtherSurfacesUseTheirsUp)
{
    // Messages logged once are remembered across tests. Without this reset, an earlier test that
    // raised the same warning would bring the counts below to 0.
    ClearLogStringOnce();
    RenderTextureDesc desc;
    desc.width = desc.height = 16;
    desc.memoryless = kMemorylessColor;
    RenderTexture& memoryless = New(desc);
    RenderTexture& plain = New(16, 16);
    ASSERT_TRUE(memoryless.Create());
    ASSERT_TRUE(plain.Create());
    RenderSurfaceBase* color = memoryless.GetColorSurface();
    RenderSurfaceBase* other = plain.GetColorSurface();
    LogCapture log;
    // The same activation runs twice with the actions set afresh: the override to "don't care"
    // must apply both times, while the warnings appear only the first time.
    for (int pass = 0; pass < 2; ++pass)
    {
        color->loadAction = kLoadActionLoad;
        color->storeAction = kStoreActionStore;
        GraphicsHelper::SetRenderTargets(*m_Device, 1, &color, memoryless.GetDepthSurface(), 0, -1, 0, 0);
        const RenderTargetSetup& setup = m_Device->GetCurrentFrameBuffer()->GetPendingSetup();
        EXPECT_EQ(kLoadActionDontCare, setup.colorLoadAction[0]) << pass;
        EXPECT_EQ(kStoreActionDontCare, setup.colorStoreAction[0]) << pass;
        // A memoryless surface keeps its pending actions.
        EXPECT_EQ(kLoadActionLoad, color->loadAction);
    }
    EXPECT_EQ(1, log.Count("Ignoring color surface load action as it is memoryless"));
    EXPECT_EQ(1, log.Count("Ignoring color surface store action as it is memoryless"));
    // Only colour was made memoryless in the descriptor, so the depth surface gives no warning.
    EXPECT_EQ(0, log.Count("Ignoring depth surface load action as it is memoryless"));

    other->loadAction = kLoadActionDontCare;
    other->storeAction = kStoreActionDontCare;
    GraphicsHelper::SetRenderTargets(*m_Device, 1, &other, plain.GetDepthSurface(), 0, -1, 0, 0);
    // An ordinary surface hands its actions to the setup, and they then read 0 on the surface.
    // They last for one activation, so a caller has to set them again before the next.
    EXPECT_EQ(kLoadActionDontCare, m_Device->GetCurrentFrameBuffer()->GetPendingSetup().colorLoadAction[0]);
    EXPECT_EQ(0, other->loadAction);
    EXPECT_EQ(0, other->storeAction);
    // Pixels still land in the texture bound this way.
    m_Device->SetViewport(RectInt(0, 0, 16, 16));
    Clear(1, 0, 0, 1);
    EXPECT_EQ(kRed, ReadPixel(3, 3));
}

TEST_F(GraphicsHelperTest, TheStereoModeOfAPathFollowsTheCapabilities)
{
    // Path 2 gives mode 2 only with instancing, and does not fall back to the support value:
    // without instancing, support 2 still gives 0. Path 1 gives the support value itself, 3 or 1,
    // whether or not instancing is there. Paths 0 and 5 give 0.
    const struct
    {
        int32_t path;
        bool instanced;
        int32_t support, mode;
    } cases[] = {
        {2, true, 3, 2}, {2, false, 2, 0}, {1, false, 3, 3}, {1, true, 1, 1}, {0, true, 3, 0}, {5, true, 2, 0},
    };
    for (const auto& c : cases)
    {
        GetGraphicsCaps().hasInstancedSinglePassStereo = c.instanced;
        GetGraphicsCaps().singlePassStereoSupport = c.support;
        EXPECT_EQ(c.mode, GraphicsHelper::GetSinglePassStereoModeForStereoPath(c.path))
            << c.path << " " << c.instanced << " " << c.support;
    }
}
} // namespace
