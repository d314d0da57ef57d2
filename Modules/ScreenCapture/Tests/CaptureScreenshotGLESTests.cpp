// The screen-capture module on Mesa: a capture at the screen size equal to the back buffer as 8-bit RGB, a
// super-sized capture interleaving four renders with sub-pixel offsets, captures in consecutive frames, the
// mip bias of textures while super-sizing, and a file that cannot be written.

#include "Modules/ScreenCapture/CaptureScreenshot.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PNGFile.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};

struct Decoded
{
    uint32_t width = 0, height = 0;
    int colorType = -1;
    std::vector<uint8_t> rgba;
    // Rows counted from the bottom, as the device reads them.
    shaderdraw::Pixel At(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = rgba.data() + (size_t(height - 1 - y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

class CaptureScreenshotGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        ASSERT_NE(nullptr, GetICaptureScreenshot()) << "the module starts with the engine";
    }
    Decoded Read(const std::string& path)
    {
        Decoded decoded;
        EXPECT_TRUE(ReadPNG(path, decoded.width, decoded.height, decoded.rgba, &decoded.colorType)) << path;
        return decoded;
    }
    // The quad's lower-left corner a quarter pixel past the screen's centre, (32.25, 32.25).
    Camera& CornerScene()
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        const float corner = 0.25f / 32.0f;
        MakeQuad("Corner", Vector3f(0.5f + corner, 0.5f + corner, 0), {Opaque(ColorRGBAf(1, 0, 0, 1))});
        GetRendererScene().ApplyPendingChanges();
        return camera;
    }

    TemporaryFolder m_Folder;
};

TEST_F(CaptureScreenshotGLESTest, AtTheScreenSizeTheFileHoldsTheBackBufferAsRGB)
{
    Camera& camera = CornerScene();
    const std::vector<Pixel> back = Render(camera);
    const std::string path = m_Folder.Path("shot.png");
    ASSERT_TRUE(CaptureScreenshotToFile(path.c_str(), 1));
    const Decoded shot = Read(path);
    ASSERT_EQ(64u, shot.width);
    ASSERT_EQ(64u, shot.height);
    EXPECT_EQ(2, shot.colorType) << "8-bit RGB rows";
    int differing = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
        {
            const Pixel& expected = At(back, int(x), int(y));
            const Pixel got = shot.At(x, y);
            differing += std::memcmp(expected.data(), got.data(), 3) != 0 ? 1 : 0;
        }
    EXPECT_EQ(0, differing);
    EXPECT_EQ(kRed, shot.At(40, 40));
    EXPECT_EQ(kBlue, shot.At(10, 10));
}

TEST_F(CaptureScreenshotGLESTest, SuperSizeInterleavesFourRendersOffsetByHalfPixels)
{
    CornerScene();
    const std::string path = m_Folder.Path("super.png");
    ASSERT_TRUE(CaptureScreenshotToFile(path.c_str(), 2));
    const Decoded shot = Read(path);
    ASSERT_EQ(128u, shot.width);
    ASSERT_EQ(128u, shot.height);
    // Screen pixel (32, 32) has its centre a quarter pixel inside the corner. The renders at c = 0 or r = 0
    // move the picture half a pixel right or up, so that the corner passes the centre: only the render without
    // offsets, (c, r) = (1, 1), still covers it.
    EXPECT_EQ(kBlue, shot.At(64, 64)) << "offset (-0.5, -0.5)";
    EXPECT_EQ(kBlue, shot.At(65, 64)) << "offset (0, -0.5)";
    EXPECT_EQ(kBlue, shot.At(64, 65)) << "offset (-0.5, 0)";
    EXPECT_EQ(kRed, shot.At(65, 65)) << "offset (0, 0)";
    EXPECT_EQ(kRed, shot.At(66, 66));
    EXPECT_EQ(kBlue, shot.At(63, 63));
    EXPECT_EQ(kRed, shot.At(127, 127));
}

TEST_F(CaptureScreenshotGLESTest, CapturesInConsecutiveFramesWriteOneFileEach)
{
    Camera& camera = CornerScene();
    ICaptureScreenshot& capture = *GetICaptureScreenshot();
    const std::string first = m_Folder.Path("first.png"), second = m_Folder.Path("second.png");
    Render(camera);
    RequestScreenshotCapture(first.c_str(), 1);
    EXPECT_TRUE(capture.IsCapturePending());
    capture.CaptureIfPending();
    EXPECT_FALSE(capture.IsCapturePending());
    Render(camera);
    RequestScreenshotCapture(second.c_str(), 1);
    capture.CaptureIfPending();
    EXPECT_TRUE(WaitForScreenshotStore());
    EXPECT_EQ(64u, Read(first).width);
    EXPECT_EQ(64u, Read(second).width);
    capture.CaptureIfPending();
}

std::vector<std::pair<float, float>> s_Biases;
Texture2D* s_Mipped = nullptr;
Texture2D* s_Flat = nullptr;
void RecordBiases(Camera*)
{
    s_Biases.push_back({s_Mipped->GetSettings().m_MipBias, s_Flat->GetSettings().m_MipBias});
}

TEST_F(CaptureScreenshotGLESTest, SuperSizingBiasesOnlyTexturesWithMipsAndRestoresThem)
{
    CornerScene();
    s_Mipped = CreateObjectFromCode<Texture2D>();
    s_Flat = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(s_Mipped->InitTexture(8, 8, 4, Texture2D::kMipmapFlag));
    ASSERT_TRUE(s_Flat->InitTexture(8, 8, 4, 0));
    s_Mipped->GetSettings().m_MipBias = 0.5f;
    s_Flat->GetSettings().m_MipBias = 0.25f;
    s_Biases.clear();
    GetModuleCallbackRecord().beginCameraRender.Register(&RecordBiases);
    const std::string path = m_Folder.Path("bias.png");
    EXPECT_TRUE(CaptureScreenshotToFile(path.c_str(), 4));
    GetModuleCallbackRecord().beginCameraRender.Unregister(&RecordBiases);
    ASSERT_EQ(16u, s_Biases.size()) << "one render per sub-pixel offset";
    for (const auto& [mipped, flat] : s_Biases)
    {
        EXPECT_FLOAT_EQ(0.5f - 3.0f, mipped) << "-(1 + log2 4)";
        EXPECT_FLOAT_EQ(0.25f, flat);
    }
    EXPECT_FLOAT_EQ(0.5f, s_Mipped->GetSettings().m_MipBias);
    EXPECT_FLOAT_EQ(0.25f, s_Flat->GetSettings().m_MipBias);
    DestroyObjectHighLevel(s_Mipped);
    DestroyObjectHighLevel(s_Flat);
}

TEST_F(CaptureScreenshotGLESTest, AnUnwritablePathIsReported)
{
    CornerScene();
    LogCapture log;
    const std::string path = m_Folder.Path("missing/folder/shot.png");
    EXPECT_FALSE(CaptureScreenshotToFile(path.c_str(), 1));
    EXPECT_EQ(1, log.Count("Failed to store screen shot (" + path + ")"));
}
} // namespace
