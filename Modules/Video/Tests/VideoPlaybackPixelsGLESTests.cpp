// Frames of a clip playback presented into a texture on the OpenGL ES device and read back: on an injected
// clock each frame shows at its time, and after a stall a playback that skips on drop catches up by seeking
// instead of showing the stalled frames late, reporting the indices it skipped.

#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"
#include "Runtime/Graphics/Tests/TextureDrawGLES.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using video_test::Clip;

class VideoPixelsGLESTest : public TextureDrawGLESTest<video_test::ClipPlaybackTest>
{
protected:
    void SetUp() override
    {
        TextureDrawGLESTest<video_test::ClipPlaybackTest>::SetUp();
        m_PreviousClient = GetUncheckedGfxDevice();
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // Textures and frames go while the device still exists.
        delete m_Manager;
        m_Manager = nullptr;
        video_test::WaitForTeardowns();
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        m_Textures.clear();
        SetGfxDevice(m_PreviousClient);
        TextureDrawGLESTest<video_test::ClipPlaybackTest>::TearDown();
    }
    // A texture without CPU pixels: frames go straight to the device.
    Texture2D* DeviceTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        texture->InitTexture(64, 64, 4, Texture2D::kExternalTexture, 1, 1);
        texture->GetSettings().m_FilterMode = kTexFilterNearest;
        m_Textures.push_back(texture);
        return texture;
    }
    // Every read-back pixel within 8 per channel of frame n's colour.
    void ExpectShows(Texture2D& texture, int n)
    {
        const std::vector<uint8_t> pixels = DrawAndReadBack(texture.GetTextureID(), 64, 64);
        const webm_clip::Colour colour = webm_clip::FrameColour(n);
        int wrong = 0;
        for (size_t at = 0; at < pixels.size(); at += 4)
            if (std::abs(int(pixels[at]) - colour.r) > 8 || std::abs(int(pixels[at + 1]) - colour.g) > 8 ||
                std::abs(int(pixels[at + 2]) - colour.b) > 8)
                ++wrong;
        EXPECT_EQ(0, wrong) << "frame " << n << ": first pixel " << int(pixels[0]) << "," << int(pixels[1]) << ","
                            << int(pixels[2]) << " against " << int(colour.r) << "," << int(colour.g) << ","
                            << int(colour.b);
    }

    GfxDevice* m_PreviousClient = nullptr;
};

void CollectPlaybackDrops(void* drops, int64_t count)
{
    static_cast<std::vector<int64_t>*>(drops)->push_back(count);
}
} // namespace

TEST_F(VideoPixelsGLESTest, EachFrameShowsAtItsTime)
{
    VideoClipPlayback* playback = Open("pixels30.webm", Clip(30));
    ASSERT_NE(nullptr, playback);
    ASSERT_EQ(30u, playback->GetFrameCount());
    ASSERT_EQ(30.0f, playback->GetFrameRate());
    Texture2D* texture = DeviceTexture();
    playback->Play();
    video_test::DecodeAhead(*m_Manager, *playback, 16);
    const double start = m_Source.now;
    for (int n = 0; n < 30; ++n)
    {
        m_Source.now = start + n / 30.0;
        ASSERT_EQ(n, Frame(*playback, texture)) << "at " << n << "/30 s";
        ExpectShows(*texture, n);
    }
}

TEST_F(VideoPixelsGLESTest, AfterAStallFramesAreSkippedNotShownLate)
{
    VideoClipPlayback* playback = Open("pixels90.webm", Clip(90, 25.0));
    ASSERT_NE(nullptr, playback);
    ASSERT_TRUE(playback->GetSkipOnDrop());
    Texture2D* texture = DeviceTexture();
    std::vector<int64_t> drops;
    playback->SetFrameDroppedCallback(&CollectPlaybackDrops, &drops);
    playback->Play();
    video_test::DecodeAhead(*m_Manager, *playback, 16);
    const double start = m_Source.now;
    int64_t beforeStall = -1;
    for (int n = 0; n <= 20; ++n)
    {
        m_Source.now = start + n * 0.04;
        beforeStall = Frame(*playback, texture);
        ASSERT_EQ(n, beforeStall);
    }
    EXPECT_TRUE(drops.empty());

    // One second without frames, then frames on time again.
    std::vector<int64_t> shown;
    std::vector<double> shownAt;
    for (int n = 0; n < 20; ++n)
    {
        m_Source.now = start + 1.0 + (21 + n) * 0.04;
        const int64_t index = Frame(*playback, texture);
        if (index < 0)
            continue;
        ExpectShows(*texture, int(index));
        shown.push_back(index);
        shownAt.push_back(m_Source.now - start);
    }
    ASSERT_GE(shown.size(), 3u);
    // The stalled frames 21..45 are not played one by one: at most the one late frame is shown before the seek.
    int stalledShown = 0;
    for (int64_t index : shown)
        stalledShown += index > beforeStall && index < 46 ? 1 : 0;
    EXPECT_LE(stalledShown, 1);
    // Once caught up, the frame shown is the one due.
    const int64_t last = shown.back();
    EXPECT_NEAR(shownAt.back() / 0.04, double(last), 1.0);
    // The callback hears of every index from the last frame before the stall to the first counted after it.
    int64_t reported = 0;
    for (int64_t count : drops)
        reported += count;
    const int64_t firstCounted = shown[stalledShown];
    EXPECT_EQ(firstCounted - beforeStall - 1, reported);
    EXPECT_GE(reported, 24);
}
