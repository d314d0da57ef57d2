// The heightmap's GPU copy on Mesa's OpenGL ES: every sample of the sample terrain read back as its low byte
// in the first channel and its high byte in the second, the texture's set-up, its life across resolution
// changes, loads and the data's destruction, and the format check of the device.

#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/Camera/Tests/CameraGLESTestSupport.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/SampleTerrain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace heightmaptexturetest
{
using cameraglestest::Pixel;

// Both tests that take away the format's render use count this text in the log, so it has to match
// the logged message exactly, the trailing line break included.
const char kNoFormatError[] =
    "Terrains require either R16_Unorm or R8G8_UNorm format support but these formats are not supported by the "
    "platform.\n";

// Each test gets a freshly made sample terrain, a 64 x 64 back buffer and the BlitCopy shader
// registered with the mapper. The tests reach the heightmap through Map(), so they go through the
// terrain data that owns it.
class HeightmapTextureGLESTest : public cameraglestest::CameraGLESTest
{
protected:
    HeightmapTextureGLESTest() : CameraGLESTest(64, 64) {}
    void SetUp() override
    {
        CameraGLESTest::SetUp();
        m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader"));
        m_Sample = sample_terrain::MakeSampleTerrain();
        ASSERT_NE(nullptr, m_Sample.data);
    }
    // m_Sample.data can already be null here: the destruction test destroys the data itself and
    // then clears the pointer.
    void DestroyAfterGameObjects() override { sample_terrain::DestroySampleTerrain(m_Sample); }
    Heightmap& Map() { return m_Sample.data->GetHeightmap(); }
    // A target that is neither the back buffer nor the heightmap's texture. With it active, a test
    // can tell whether an update puts the previous target back. Own() takes charge of the object,
    // so callers only borrow the reference.
    RenderTexture& SmallTarget()
    {
        RenderTexture& target = *Own(CreateObjectFromCode<RenderTexture>());
        target.SetWidth(4);
        target.SetHeight(4);
        target.SetDepthFormat(kDepthFormatNone);
        EXPECT_TRUE(target.Create());
        return target;
    }
    // Looks the object up by ID because a pointer to a destroyed object must not be followed.
    // Tests therefore read the ID while the texture still exists.
    static bool IsAlive(InstanceID id) { return Object::IDToPointer(id) != nullptr; }

    sample_terrain::SampleTerrain m_Sample;
};

// Writes a few telling samples, updates the texture while another target is active, then reads the
// whole texture back and compares it with the raw samples one by one.
TEST_F(HeightmapTextureGLESTest, EverySampleReadsBackAsItsLowAndHighByte)
{
    Heightmap& map = Map();
    // The hill is the same along both axes; these show the rows' orientation and the signed samples' bytes.
    map.SetRawHeight(3, 120, 0x1234);
    // Mirrors the sample at (3, 120) with a different value, so swapped axes would show. The low
    // byte is 255 and the high byte 0, which also tells the two channels apart.
    map.SetRawHeight(120, 3, 0x00FF);
    // As 16 unsigned bits -2 is 0xFFFE, so the texel must read 254, 255. The 32766 below is 0x7FFE
    // and must read 254, 127.
    map.SetRawHeight(128, 0, -2);
    map.SetRawHeight(0, 128, 32766);

    RenderTexture& previous = SmallTarget();
    ASSERT_TRUE(RenderTexture::SetActive(&previous));
    map.UpdateHeightmapTexture();
    // Filling the texture means rendering into it, and the caller's target has to be active again
    // afterwards.
    EXPECT_EQ(&previous, RenderTexture::GetActive(0));

    RenderTexture* texture = map.GetHeightmapTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("TerrainHeightMap", texture->GetName());
    EXPECT_EQ(125u, texture->GetHideFlags());
    EXPECT_EQ(sample_terrain::kResolution, texture->GetWidth());
    EXPECT_EQ(sample_terrain::kResolution, texture->GetHeight());
    EXPECT_EQ(uint32_t(kFormatRG8_UNorm), texture->GetColorFormat());
    EXPECT_EQ(kDepthFormatNone, texture->GetDepthFormat());
    EXPECT_FALSE(texture->GetSRGBReadWrite());
    EXPECT_TRUE(texture->IsCreated());

    const int size = sample_terrain::kResolution;
    // The capture writes four bytes per pixel although the texture has two channels, hence the
    // factor 4 here and in the texel address below.
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    // The capture reads the active target, so the heightmap's texture has to be made active first.
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    ASSERT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, size, size), pixels.data()));
    int wrong = 0;
    for (int z = 0; z < size; ++z)
        for (int x = 0; x < size; ++x)
        {
            // The unsigned cast makes the shift below yield a plain byte: for -2 it gives 0xFF,
            // where shifting the signed value would give -1 and never match the texel.
            const uint16_t sample = uint16_t(map.GetRawHeight(x, z));
            const uint8_t* texel = &pixels[(size_t(z) * size + x) * 4];
            if (texel[0] != (sample & 0xFF) || texel[1] != (sample >> 8))
            {
                // Only the first five mismatches are printed, so a wholly wrong texture does not
                // flood the output; the total is still checked after the loops.
                if (++wrong <= 5)
                    ADD_FAILURE() << "sample (" << x << ", " << z << ") = " << sample << " reads " << int(texel[0])
                                  << ", " << int(texel[1]);
            }
        }
    EXPECT_EQ(0, wrong);
    // The hill's top has both bytes in use.
    EXPECT_NE(0, map.GetRawHeight(64, 64) >> 8);
    EXPECT_NE(0, map.GetRawHeight(64, 64) & 0xFF);
}

// Follows one heightmap through its texture's whole life: kept while nothing changes, replaced
// once its device side is gone, and dropped by a new resolution or a load.
TEST_F(HeightmapTextureGLESTest, TheTextureLastsUntilTheSamplesChangeWholesale)
{
    Heightmap& map = Map();
    map.UpdateHeightmapTexture();
    RenderTexture* first = map.GetHeightmapTexture();
    ASSERT_NE(nullptr, first);
    const InstanceID firstID = first->GetInstanceID();
    map.UpdateHeightmapTexture();
    // A second request with a live texture keeps the same object.
    EXPECT_EQ(first, map.GetHeightmapTexture());

    // A texture lost from the device is made again.
    first->Release();
    map.UpdateHeightmapTexture();
    // Release() leaves the object in place but not created. The update replaces that object
    // instead of creating it again, so pointers and IDs taken earlier are stale.
    EXPECT_FALSE(IsAlive(firstID));
    RenderTexture* remade = map.GetHeightmapTexture();
    ASSERT_NE(nullptr, remade);
    EXPECT_TRUE(remade->IsCreated());

    // A new resolution drops it; the next request makes one of the new size.
    const InstanceID remadeID = remade->GetInstanceID();
    map.SetResolution(33);
    EXPECT_FALSE(IsAlive(remadeID));
    // Dropping is immediate but remaking is not: the getter returns null until the next
    // UpdateHeightmapTexture().
    EXPECT_EQ(nullptr, map.GetHeightmapTexture());
    map.UpdateHeightmapTexture();
    ASSERT_NE(nullptr, map.GetHeightmapTexture());
    EXPECT_EQ(33, map.GetHeightmapTexture()->GetWidth());
    EXPECT_EQ(33, map.GetHeightmapTexture()->GetHeight());

    // So does loading.
    const InstanceID smallID = map.GetHeightmapTexture()->GetInstanceID();
    m_Sample.data->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(IsAlive(smallID));
    EXPECT_EQ(nullptr, map.GetHeightmapTexture());
}

// The hard case is destroying the data while its own texture is the active target: the texture
// must go too, and no destroyed target may stay active.
TEST_F(HeightmapTextureGLESTest, DestroyingTheDataDestroysItsTextureWithTheBackBufferActive)
{
    Map().UpdateHeightmapTexture();
    RenderTexture* texture = Map().GetHeightmapTexture();
    ASSERT_NE(nullptr, texture);
    const InstanceID id = texture->GetInstanceID();
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    DestroyObjectHighLevel(m_Sample.data);
    // Cleared so that the fixture's clean-up does not meet a dangling pointer.
    m_Sample.data = nullptr;
    EXPECT_FALSE(IsAlive(id));
    // Null stands for the back buffer here, as in SetActive(nullptr).
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0));
}

TEST_F(HeightmapTextureGLESTest, OpenGLESNeedsARenderableTwoChannelFormat)
{
    EXPECT_EQ(uint32_t(kFormatRG8_UNorm), Heightmap::GetHeightmapTextureFormat());
    // This is a reference to the shared capabilities, so a change affects the other tests as well
    // until it is undone.
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t usage = caps.formatUsage[kFormatRG8_UNorm];
    // Clears the render bit alone; the format's other uses stay, so the check must ask for
    // rendering in particular.
    caps.formatUsage[kFormatRG8_UNorm] &= ~(1u << kUsageRender);
    LogCapture log;
    EXPECT_EQ(uint32_t(kFormatNone), Heightmap::GetHeightmapTextureFormat());
    EXPECT_EQ(1, log.Count(kNoFormatError));
    // The checks above are EXPECTs, which carry on after a failure, so this restoring line is
    // reached either way.
    caps.formatUsage[kFormatRG8_UNorm] = usage;
}

// Each case breaks the device's limits, requests the texture, restores the limits and requests
// again. A failure must leave the back buffer untouched and must not be remembered.
TEST_F(HeightmapTextureGLESTest, ATextureTheDeviceCannotMakeDrawsNothingAndIsTriedAgain)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t usage = caps.formatUsage[kFormatRG8_UNorm];
    const int32_t maxSize = caps.maxRenderTextureSize;
    struct Case
    {
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*limit)(GraphicsCaps&);
        const char* error;
    };
    const Case cases[] = {
        {"no renderable format", [](GraphicsCaps& c) { c.formatUsage[kFormatRG8_UNorm] &= ~(1u << kUsageRender); },
         kNoFormatError},
        {"grid above the largest size", [](GraphicsCaps& c) { c.maxRenderTextureSize = 64; },
         "RenderTexture.Create failed: requested size is too large."},
    };
    for (const Case& c : cases)
    {
        // Were the failed texture bound, the heights would land on the back buffer instead.
        RenderTexture::SetActive(nullptr);
        // Paints the back buffer blue, so that heights drawn there by mistake would change the
        // pixel read below.
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        c.limit(caps);
        {
            LogCapture log;
            Map().UpdateHeightmapTexture();
            // One failed request logs its error once.
            EXPECT_EQ(1, log.Count(c.error)) << c.what;
        }
        // Both limits are restored whichever one the case changed, and before the retry that has
        // to succeed.
        caps.formatUsage[kFormatRG8_UNorm] = usage;
        caps.maxRenderTextureSize = maxSize;
        RenderTexture* texture = Map().GetHeightmapTexture();
        // Two outcomes count as failure: no texture object at all, or one that exists without
        // being created.
        EXPECT_TRUE(texture == nullptr || !texture->IsCreated()) << c.what;
        RenderTexture::SetActive(nullptr);
        // The centre of the 64 x 64 back buffer must still be the blue of the clear.
        EXPECT_EQ((Pixel{0, 0, 255, 255}), Read(32, 32)) << c.what;

        // Once the device can make it, the next request does.
        Map().UpdateHeightmapTexture();
        ASSERT_NE(nullptr, Map().GetHeightmapTexture()) << c.what;
        EXPECT_TRUE(Map().GetHeightmapTexture()->IsCreated()) << c.what;
        EXPECT_EQ(sample_terrain::kResolution, Map().GetHeightmapTexture()->GetWidth()) << c.what;
        // Dropped for the next case.
        Map().PostLoad();
    }
}
} // namespace heightmaptexturetest
