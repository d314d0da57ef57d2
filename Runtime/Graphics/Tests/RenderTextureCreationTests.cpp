// Render texture creation and release on the OpenGL ES device: the checks of the descriptor with their
// messages (in their order), the size reduction to the device's largest, the depth buffer of depth textures,
// the sRGB fallback of gamma rendering, the sample count both formats support, which surfaces exist, and
// release while the texture is bound.

#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
class RenderTextureCreationTest : public RenderTextureGLESTest
{
};

// One row of the creation table: describe alters a fresh texture's descriptor, and the other
// fields say what Create has to return and log.
struct CreationCase
{
    const char* what;
    // A std::function, because one of the cases captures the device's largest size and so cannot
    // be a plain function pointer.
    std::function<void(RenderTexture&)> describe;
    bool created;
    // The beginnings of the messages creation posts, in order.
    std::vector<const char*> messages;
};

TEST_F(RenderTextureCreationTest, CreationChecksTheDescriptorAndReportsTheFirstFailure)
{
    const int32_t maxSize = GetGraphicsCaps().maxRenderTextureSize;
    // The fixed cases use sides of up to 64; a smaller limit would bring the size check into cases
    // that are about something else.
    ASSERT_GE(maxSize, 64);
    // Each case starts from a new texture with a depth buffer and changes only what it names. A
    // side of maxSize + 3 is refused outright, while a multiple such as 2 * maxSize is halved
    // until it fits, as the next test shows.
    const CreationCase cases[] = {
        {"a side of 0",
         [](RenderTexture& t) { t.SetWidth(0); },
         false,
         {"RenderTexture.Create failed: width & height must be larger than 0"}},
        // The size check comes first: a cube of no size reports the size.
        {"a cube of no height",
         [](RenderTexture& t)
         {
             t.SetHeight(0);
             t.SetDimension(kTexDimCube);
         },
         false,
         {"RenderTexture.Create failed: width & height must be larger than 0"}},
        {"a side above the largest, not a power of two",
         [maxSize](RenderTexture& t) { t.SetWidth(maxSize + 3); },
         false,
         {"RenderTexture.Create failed: requested size is too large."}},
        {"a cube of 64 x 32",
         [](RenderTexture& t)
         {
             // Only the height changes. Both sides are powers of two, so it is the mismatch that
             // is refused.
             t.SetHeight(32);
             t.SetDimension(kTexDimCube);
         },
         false,
         {"RenderTexture.Create failed: cube maps must be power of two and width must match height"}},
        {"a cube of 48 x 48",
         [](RenderTexture& t)
         {
             // Here the sides match, but 48 is not a power of two, which is the other half of the
             // same rule.
             t.SetWidth(48);
             t.SetHeight(48);
             t.SetDimension(kTexDimCube);
         },
         false,
         {"RenderTexture.Create failed: cube maps must be power of two and width must match height"}},
        {"a cube of 32 x 32",
         [](RenderTexture& t)
         {
             t.SetWidth(32);
             t.SetHeight(32);
             t.SetDimension(kTexDimCube);
         },
         true,
         {}},
        {"a depth texture without a depth buffer",
         [](RenderTexture& t)
         {
             // A missing depth buffer is corrected, not refused: creation goes on with 16 bits and
             // succeeds, and the message is only a warning.
             t.SetColorFormat(kFormatDepthAuto);
             t.SetDepthFormat(kDepthFormatNone);
         },
         true,
         {"RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit "
          "depth buffer."}},
        {"a volume depth texture",
         [](RenderTexture& t)
         {
             // The same formats as in the case before, but as a volume they are refused. Only the
             // refusal is logged, not the change to 16 bits.
             t.SetColorFormat(kFormatDepthAuto);
             t.SetDepthFormat(kDepthFormatNone);
             t.SetDimension(kTexDim3D);
         },
         false,
         {"RenderTexture.Create failed: 3D textures with depth are not supported."}},
        {"a volume with a depth buffer",
         [](RenderTexture& t) { t.SetDimension(kTexDim3D); },
         false,
         {"RenderTexture.Create failed: 3D textures with depth are not supported."}},
        {"a volume of four slices",
         [](RenderTexture& t)
         {
             t.SetDimension(kTexDim3D);
             t.SetVolumeDepth(4);
             // A new texture has a depth buffer, which a volume must not have, so it is removed
             // here; the case before this one keeps it and fails.
             t.SetDepthFormat(kDepthFormatNone);
         },
         true,
         {}},
        {"an array of three",
         [](RenderTexture& t)
         {
             t.SetDimension(kTexDim2DArray);
             t.SetVolumeDepth(3);
         },
         true,
         {}},
        // A compressed format falls back along its chain; without compatible formats it is refused.
        {"a compressed format",
         [](RenderTexture& t) { t.SetColorFormat(kFormatRGBA_DXT5_UNorm); },
         true,
         {"Requested RenderTexture format RGBA Compressed DXT5 UNorm (101) is not supported on this platform, using "
          "RGBA8 UNorm (8) fallback format"}},
        {"a compressed format without compatible formats",
         [](RenderTexture& t)
         {
             RenderTextureDesc desc = t.GetRenderTextureDesc();
             desc.colorFormat = kFormatRGBA_DXT5_UNorm;
             // With this flag the format that would have been the fallback is only named in the
             // first message. The second message then reports that creation failed.
             desc.flags |= kRenderTextureDisableCompatibleFormat;
             t.SetRenderTextureDesc(desc);
         },
         false,
         {"Failed to create RenderTexture with RGBA Compressed DXT5 UNorm (101) format. That format isn't supported. "
          "You can use RGBA8 UNorm (8) format instead.",
          "RenderTexture.Create failed: format unsupported - RGBA Compressed DXT5 UNorm (101)."}},
        {"an odd size",
         [](RenderTexture& t)
         {
             // Neither side is a power of two and mips are on: the power of two rule applies to
             // cubes and not to a 2D texture.
             t.SetWidth(37);
             t.SetHeight(5);
             t.SetMipMap(true);
         },
         true,
         {}},
    };
    for (const CreationCase& c : cases)
    {
        // A new texture for every case keeps one case's descriptor from leaking into the next.
        RenderTexture& texture = New();
        c.describe(texture);
        LogCapture log;
        EXPECT_EQ(c.created, texture.Create()) << c.what;
        EXPECT_EQ(c.created, texture.IsCreated()) << c.what;
        const std::vector<LogCapture::Entry> entries = log.Entries();
        // This has to stop the test on a mismatch, since the loop below uses the index of an entry
        // to read the expected messages too.
        ASSERT_EQ(c.messages.size(), entries.size()) << c.what << ": " << log.Console();
        for (size_t i = 0; i < entries.size(); ++i)
        {
            // A position of 0 means that the entry begins with the expected text; whatever follows
            // it is left open.
            EXPECT_EQ(0u, entries[i].message.find(c.messages[i])) << c.what << ": " << entries[i].message;
            EXPECT_EQ(texture.GetInstanceID(), entries[i].instanceID) << c.what;
        }
        Destroy(texture);
    }
}

TEST_F(RenderTextureCreationTest, TwiceTheLargestSizeBecomesTheLargestSilently)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t maxSize = caps.maxRenderTextureSize;
    // Both sides are halved together until the larger one fits, which keeps the proportions. For 4
    // * maxSize by maxSize that takes two steps: the width goes to 2 * maxSize and then maxSize,
    // the height to maxSize / 2 and then maxSize / 4.
    const struct
    {
        int32_t width, height, wantWidth, wantHeight;
    } cases[] = {
        {2 * maxSize, 2 * maxSize, maxSize, maxSize},
        {4 * maxSize, maxSize, maxSize, maxSize / 4},
        // A half below five becomes four.
        {2 * maxSize, 8, maxSize, 4},
        {maxSize, maxSize, maxSize, maxSize},
    };
    for (const auto& c : cases)
    {
        RenderTextureDesc desc;
        desc.width = c.width;
        desc.height = c.height;
        LogCapture log;
        // The reduced size is written back into the descriptor, which is why the descriptor itself
        // is compared afterwards.
        ASSERT_TRUE(RenderTexture::ValidateDesc(desc, caps, nullptr)) << c.width << "x" << c.height;
        EXPECT_EQ(c.wantWidth, desc.width);
        EXPECT_EQ(c.wantHeight, desc.height);
        EXPECT_TRUE(log.Entries().empty());
    }
    // Made on the device: a small largest size stands for Mesa's, which is too large to allocate here.
    GraphicsCaps& writable = GetGraphicsCaps();
    // With a limit of 32 the 64 x 64 texture is halved once. The caps are shared, so the real
    // limit returns right after Create, before the results are compared.
    writable.maxRenderTextureSize = 32;
    RenderTexture& texture = New(64, 64);
    LogCapture log;
    EXPECT_TRUE(texture.Create());
    writable.maxRenderTextureSize = maxSize;
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(32, texture.GetWidth());
    // The reduction has to reach the texture, its surface and the texel size alike. A texel size
    // still based on 64 would make shaders step half a texel.
    EXPECT_EQ(32, texture.GetColorSurface()->width);
    EXPECT_EQ(1.0f / 32.0f, texture.GetTexelSizeX());
    // A largest size below four cannot be met.
    writable.maxRenderTextureSize = 2;
    RenderTextureDesc desc;
    EXPECT_FALSE(RenderTexture::ValidateDesc(desc, writable, nullptr));
    writable.maxRenderTextureSize = maxSize;
    EXPECT_EQ(1, log.Count("RenderTexture.Create failed: maxRenderTextureSize(2) is too small"));
}

TEST_F(RenderTextureCreationTest, DepthTexturesGetADepthBufferAndSurfacesCarryTheTextureWhereItIsSampled)
{
    RenderTexture& depth = New(32, 32);
    depth.SetColorFormat(kFormatDepthAuto);
    depth.SetDepthFormat(kDepthFormatNone);
    {
        // Takes in the warning about the missing depth buffer, which the table above already
        // checks.
        LogCapture log;
        ASSERT_TRUE(depth.Create());
    }
    EXPECT_EQ(kDepthFormat16, depth.GetDepthFormat());
    // The depth surface carries the texture; the colour surface beside it has none.
    EXPECT_EQ(depth.GetTextureID(), depth.GetDepthSurface()->textureID);
    EXPECT_NE(0u, depth.GetColorSurface()->flags & 0x40u);
    // The depth is already sampled through the main ID, so there is no second texture.
    EXPECT_EQ(0u, depth.GetSecondaryTextureID());
    EXPECT_EQ(kTexWrapClamp, depth.GetSettings().m_WrapU);

    // A 2D colour texture with a depth buffer gets a sampleable depth texture under its second ID.
    RenderTexture& color = New(32, 32);
    ASSERT_TRUE(color.Create());
    EXPECT_EQ(color.GetTextureID(), color.GetColorSurface()->textureID);
    EXPECT_NE(0u, color.GetSecondaryTextureID());
    EXPECT_EQ(color.GetSecondaryTextureID(), color.GetDepthSurface()->textureID);
    // Either texture ID and either surface has to lead back to the same render texture, since code
    // that holds just one of them finds the owner this way.
    EXPECT_EQ(&color, Texture::FindTextureByID(color.GetTextureID()));
    EXPECT_EQ(&color, Texture::FindTextureByID(color.GetSecondaryTextureID()));
    EXPECT_EQ(&color, GetRenderTextureMap()->Find(color.GetColorSurface()));
    EXPECT_EQ(&color, GetRenderTextureMap()->Find(color.GetDepthSurface()));
    EXPECT_EQ(nullptr, color.GetResolvedColorSurface());
    // The ID is copied because the texture object is gone after Destroy.
    const TextureID secondary = color.GetSecondaryTextureID();
    Destroy(color);
    // Destroying the texture has to take its second ID out of the lookup as well, or the ID would
    // lead to a dead object.
    EXPECT_EQ(nullptr, Texture::FindTextureByID(secondary));
}

TEST_F(RenderTextureCreationTest, SRGBInGammaRenderingFallsBackToUNormWhenAllowed)
{
    // Colour space 0 is gamma and 1 is linear, the same values that GetStoredColorSpace returns.
    ColorSpaceScope gamma(0);
    RenderTexture& allowed = New(16, 16);
    allowed.SetColorFormat(kFormatRGBA8_SRGB);
    LogCapture log;
    ASSERT_TRUE(allowed.Create());
    EXPECT_EQ(1, log.Count("Requested RenderTexture with sRGB format. sRGB formats are not supported in gamma mode, "
                           "fallback to a UNorm format."));
    EXPECT_EQ(1u, log.Entries().size());
    // The texture was asked for as sRGB; the creation format is the one really used after the
    // fallback.
    EXPECT_EQ(kFormatRGBA8_UNorm, allowed.GetCreationColorFormat());
    EXPECT_EQ(0, allowed.GetStoredColorSpace());

    RenderTexture& strict = New(16, 16);
    RenderTextureDesc desc = strict.GetRenderTextureDesc();
    desc.colorFormat = kFormatRGBA8_SRGB;
    // With compatible formats switched off, the sRGB format is not replaced.
    desc.flags |= kRenderTextureDisableCompatibleFormat | kRenderTextureSRGB;
    strict.SetRenderTextureDesc(desc);
    log.Clear();
    // Asking for the creation format is enough to post the message; this texture is not created at
    // all.
    EXPECT_EQ(kFormatRGBA8_SRGB, strict.GetCreationColorFormat());
    EXPECT_EQ(1, log.Count("Failed to create RenderTexture with an sRGB format. sRGB formats are not supported in "
                           "gamma mode."));
}

TEST_F(RenderTextureCreationTest, LinearRenderingMakesAnSRGBTextureWriteSRGB)
{
    ColorSpaceScope linear(1);
    RenderTexture& texture = New(16, 16);
    texture.SetSRGBReadWrite(true);
    ASSERT_TRUE(texture.Create());
    // The stored colour space is 1 only when linear rendering, the sRGB request and a format that
    // allows it come together. The half float texture below lacks the last of these and stores 0.
    EXPECT_EQ(1, texture.GetStoredColorSpace());
    EXPECT_NE(0u, texture.GetColorSurface()->flags & 0x4u);
    // Float formats never write sRGB.
    RenderTexture& half = New(16, 16);
    half.SetColorFormat(kFormatRGBA16_SFloat);
    half.SetSRGBReadWrite(true);
    ASSERT_TRUE(half.Create());
    EXPECT_EQ(0, half.GetStoredColorSpace());
}

// The sample count is the largest (halving from the request) that the colour and the depth format both
// render with; without a depth buffer the request goes to the device as it is.
TEST_F(RenderTextureCreationTest, AntiAliasingTakesTheLargestCountBothFormatsSupport)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The count depends on the depth format as well, so the expectation is worked out with the one
    // a new texture has.
    const uint32_t depthFormat = GetDepthStencilGraphicsFormat(kDepthFormat24Stencil);
    // Exact support is asked for, so that a format which would merely fall back to another does
    // not count as supported.
    const auto renders = [&caps](uint32_t format, uint32_t usage)
    { return caps.IsFormatSupported(format, usage, kFormatSupportExact); };
    const uint32_t usages[3][2] = {{8, kUsageMSAA8x}, {4, kUsageMSAA4x}, {2, kUsageMSAA2x}};
    int32_t driverCount = 1;
    // Goes from 8 down and keeps the first count that both formats support; once driverCount is no
    // longer 1, later rows are passed over. A driver with 4 and 2 samples but not 8 gives 4.
    for (const auto& usage : usages)
        if (driverCount == 1 && renders(kFormatRGBA8_UNorm, usage[1]) && renders(depthFormat, usage[1]))
            driverCount = int32_t(usage[0]);
    if (driverCount < 2)
        GTEST_SKIP() << "the driver renders no multisampled targets";

    RenderTexture& texture = New(32, 32);
    texture.SetAntiAliasing(8);
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(driverCount, texture.GetColorSurface()->samples);
    EXPECT_EQ(driverCount, texture.GetDepthSurface()->samples);
    // Multisampled: a resolved surface holds the texture, the colour surface none; no mips.
    ASSERT_NE(nullptr, texture.GetResolvedColorSurface());
    EXPECT_EQ(1, texture.GetResolvedColorSurface()->samples);
    EXPECT_EQ(texture.GetTextureID(), texture.GetResolvedColorSurface()->textureID);
    EXPECT_NE(texture.GetTextureID(), texture.GetColorSurface()->textureID);

    // A depth format without 4 and 8 samples leaves 2.
    const uint32_t saved = caps.formatUsage[depthFormat];
    // The colour format may still support 8 and 4, but both formats must agree, so the request is
    // halved from 8 to 4 to 2.
    caps.formatUsage[depthFormat] &= ~((1u << kUsageMSAA4x) | (1u << kUsageMSAA8x));
    RenderTexture& two = New(32, 32);
    two.SetAntiAliasing(8);
    ASSERT_TRUE(two.Create());
    caps.formatUsage[depthFormat] = saved;
    EXPECT_EQ(2, two.GetColorSurface()->samples);

    // No resolved surface when asked for none: the colour surface then holds no texture.
    RenderTexture& unresolved = New(32, 32);
    RenderTextureDesc desc = unresolved.GetRenderTextureDesc();
    desc.antiAliasing = 4;
    // Without a resolved surface the multisampled one does not take over the texture ID, as the
    // last check shows.
    desc.flags |= kRenderTextureNoResolvedColorSurface;
    unresolved.SetRenderTextureDesc(desc);
    ASSERT_TRUE(unresolved.Create());
    EXPECT_EQ(nullptr, unresolved.GetResolvedColorSurface());
    EXPECT_NE(unresolved.GetTextureID(), unresolved.GetColorSurface()->textureID);
}

TEST_F(RenderTextureCreationTest, WithoutADepthBufferTheRequestedSamplesGoToTheDevice)
{
    // The recorder stands in for the device and notes the arguments, so the request can be checked
    // whatever sample counts the driver supports.
    RecordingGfxDevice recorder;
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&recorder);
    RenderTexture& texture = New(32, 32);
    texture.SetAntiAliasing(8);
    texture.SetDepthFormat(kDepthFormatNone);
    EXPECT_TRUE(texture.Create());
    std::vector<std::string> surfaces;
    // Keeps only the creation of surfaces, in call order, so that the colour surface is first and
    // the depth surface last.
    for (const RecordingGfxDevice::Call& call : recorder.GetCalls())
        if (call.operation == kGfxOpCreateRenderColorSurface || call.operation == kGfxOpCreateRenderDepthSurface)
            surfaces.push_back(call.arguments);
    // The release comes before the real device returns, because the surfaces were created by the
    // recorder and have to go back to it.
    texture.Release();
    SetGfxDevice(previous);
    // (texture ID, width, height, samples, depth, dimension, format, flags): the request of 8 as it came.
    ASSERT_GE(surfaces.size(), 2u);
    // The search text begins after the texture ID. It reads 32 x 32, 8 samples, depth 1, dimension
    // 2 and format 8, which is RGBA8 UNorm.
    EXPECT_NE(std::string::npos, surfaces.front().find(", 32, 32, 8, 1, 2, 8, ")) << surfaces.front();
    // A depth surface is created even when no depth buffer is asked for. It has format 0 and the
    // same 8 samples as the colour surface.
    EXPECT_NE(std::string::npos, surfaces.back().find(", 32, 32, 8, 1, 2, 0, ")) << surfaces.back();
}

TEST_F(RenderTextureCreationTest, ReleasingTheActiveTextureWarnsBindsTheBackBufferAndFreesOnce)
{
    GfxDeviceStats& stats = m_Device->GetFrameStats();
    // Memory is compared as a difference from this value, so whatever was counted before the test
    // does not matter.
    const int64_t before = stats.GetRenderTextureBytes();
    RenderTexture& texture = New();
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_EQ(&texture, RenderTexture::GetActive(0));
    // The activation created the texture, and the device's statistics grew by exactly the size the
    // texture reports for itself.
    EXPECT_EQ(int64_t(texture.GetRuntimeMemorySize()), stats.GetRenderTextureBytes() - before);
    LogCapture log;
    // Releasing the active texture is allowed: it warns, and the back buffer takes its place so
    // that no freed surface stays bound.
    texture.Release();
    EXPECT_EQ(1, log.Count("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_TRUE(m_Device->IsActiveRenderSurfaceBackBuffer());
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0));
    EXPECT_EQ(before, stats.GetRenderTextureBytes());
    // No surface is left in the map, where it could still lead to the released texture.
    EXPECT_EQ(0u, GetRenderTextureMap()->GetCount());
    // Released twice: nothing more is freed or said.
    texture.Release();
    EXPECT_EQ(before, stats.GetRenderTextureBytes());
    EXPECT_EQ(1u, log.Entries().size());
    // It can be made again with the descriptor it has then.
    texture.SetWidth(16);
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(16, texture.GetColorSurface()->width);
}

TEST_F(RenderTextureCreationTest, ReleasingATextureBoundBesideAnotherWarnsForItsSurface)
{
    RenderTexture* textures[4];
    RenderSurfaceBase* colors[4];
    for (int i = 0; i < 4; ++i)
    {
        textures[i] = &New(16, 16);
        ASSERT_TRUE(textures[i]->Create());
        colors[i] = textures[i]->GetColorSurface();
    }
    // Four colour targets are bound with the first texture as the active one. The fourth texture
    // is bound only through its colour surface, so its release has to be noticed from the surface
    // and not from the active texture.
    ASSERT_TRUE(RenderTexture::SetActive(4, colors, textures[0]->GetDepthSurface(), textures[0], 0, -1, 0, 0));
    LogCapture log;
    textures[3]->Release();
    EXPECT_EQ(1, log.Count("Releasing render texture that has a target bound as an active color surface!"));
    EXPECT_TRUE(m_Device->IsActiveRenderSurfaceBackBuffer());

    // Only its depth surface bound, behind another's colour.
    ASSERT_TRUE(RenderTexture::SetActive(1, colors, textures[1]->GetDepthSurface(), textures[0], 0, -1, 0, 0));
    log.Clear();
    textures[1]->Release();
    EXPECT_EQ(1, log.Count("Releasing render texture that has a target bound as an active depth surface!"));
    EXPECT_EQ(1u, log.Entries().size());
    EXPECT_TRUE(m_Device->IsActiveRenderSurfaceBackBuffer());

    // A texture not bound goes silently; a device reset releases every listed one.
    log.Clear();
    // This texture was among the four targets, but the back buffer has been bound in the meantime,
    // so there is nothing to warn about.
    textures[2]->Release();
    EXPECT_TRUE(log.Entries().empty());
    // Created again so that the reset meets both kinds: the first and third textures have
    // surfaces, the second and fourth were already released.
    ASSERT_TRUE(textures[2]->Create());
    RenderTexture::ReleaseAllRenderTextures();
    for (RenderTexture* texture : textures)
        EXPECT_FALSE(texture->IsCreated());
    EXPECT_TRUE(log.Entries().empty());
    int listed = 0;
    for (RenderTexture* texture = RenderTexture::GetFirstListed(); texture != nullptr;
         texture = texture->GetNextListed())
        ++listed;
    // The reset frees the surfaces but keeps the textures in the list, so all four are still there
    // to be created again.
    EXPECT_EQ(4, listed);
}
} // namespace
