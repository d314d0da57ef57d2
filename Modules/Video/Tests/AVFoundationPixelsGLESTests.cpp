// The platform playback's frames on Mesa: pixel buffers made into textures by the texture cache, released in
// order once their fences signalled, the ring of pending releases growing by blocks, and the frames turned
// upright (split alpha joined) into a render texture, read back.

#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"
#include "Modules/Video/Public/Media/AVFoundation/PlayerPriv.h"
#include "Modules/Video/Public/Media/AVFoundation/TextureCache.h"
#include "Modules/Video/Tests/AVFoundationTestSupport.h"
#include "Modules/Video/Tests/VideoPixelsTestSupport.h"
#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Tests/Support/LogCapture.h"

#include "iOS/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace avfpixels
{
using cameraglestest::Pixel;

ios::CVPixelBufferRef SolidBuffer(uint32_t width, uint32_t height, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    std::shared_ptr<ios::CVPixelBuffer> buffer;
    EXPECT_EQ(ios::kCVReturnSuccess, ios::CVPixelBufferCreate(width, height, ios::kCVPixelFormatType_32BGRA, &buffer));
    for (size_t i = 0; i < buffer->pixels.size(); i += 4)
    {
        buffer->pixels[i] = b;
        buffer->pixels[i + 1] = g;
        buffer->pixels[i + 2] = r;
        buffer->pixels[i + 3] = a;
    }
    return buffer;
}

bool Near(const Pixel& pixel, const webm_clip::Colour& colour)
{
    return std::abs(int(pixel[0]) - colour.r) <= 10 && std::abs(int(pixel[1]) - colour.g) <= 10 &&
           std::abs(int(pixel[2]) - colour.b) <= 10;
}

class AVFoundationPixelsTest : public video_test::VideoPixelsTest
{
protected:
    AVFoundationPixelsTest() : VideoPixelsTest(64, 64, {"VideoDecode.shader", "BlitCopy.shader"}) {}
    void DestroyAfterGameObjects() override
    {
        m_Playback.reset();
        // Releases still waiting for their fences, and the caches queued behind them.
        RunLoopFor(0.1);
        ReleaseVideoDecodeMaterials();
    }
    void TearDown() override
    {
        VideoPixelsTest::TearDown();
        ios::RunLoop::Main().Reset();
    }
    static void RunLoopFor(double seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until)
            ios::RunLoop::Main().RunOnce(ios::RunLoop::Main().Now() + 0.002);
    }
    AVFoundationVideoPlayback& Open(const avf_test::StoredClip& clip, bool splitAlpha)
    {
        const VideoPlatformPlaybackArgs args{clip.path.c_str(), clip.offset, clip.size, 16, 0, true, splitAlpha,
                                             nullptr, nullptr, nullptr, nullptr};
        m_Playback.reset(static_cast<AVFoundationVideoPlayback*>(AVFoundationPlaybackFactory::Create(args)));
        return *m_Playback;
    }
    bool UpdateUntilReady(AVFoundationVideoPlayback& playback)
    {
        for (int i = 0; i < 10000 && !playback.IsReady() && playback.GetStatus() == 0; ++i)
        {
            playback.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return playback.IsReady();
    }
    // Playing may seek to apply the rate; the clock moves on only once that seek has landed, or the seek would
    // put the time back after the clock moved.
    void PlayAndSettle(AVFoundationVideoPlayback& playback)
    {
        playback.Play();
        for (int i = 0; i < 10000 && ios::CMTimeIsValid(playback.GetPlayerPriv()->loader->GetPendingSeekTime()); ++i)
        {
            playback.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // One render pass of the platform player at the media clock's present, then the frame into the target.
    bool Present(AVFoundationVideoPlayback& playback, RenderTexture& target, int64_t& index)
    {
        playback.GetPlayerPriv()->loader->GetPlayer()->WaitForRenderPass();
        playback.Update();
        return playback.GetFrameAtClock(&target, index);
    }

    struct Deleter
    {
        void operator()(AVFoundationVideoPlayback* playback) const { ZORVA_DELETE(playback, kMemVideo); }
    };
    std::unique_ptr<AVFoundationVideoPlayback, Deleter> m_Playback;
    avf_test::MediaClockScope m_Clock;
    LogCapture m_Log;
};

std::vector<int>& Calls()
{
    static std::vector<int> calls;
    return calls;
}

TEST_F(AVFoundationPixelsTest, ReleasesRunOldestFirstAfterTheirFencesAndTheCacheGoesLast)
{
    TextureCache* cache = CreateTextureCache(m_Device->GetRenderer());
    ASSERT_NE(nullptr, cache);
    EXPECT_FALSE(cache->IsMetal());

    std::weak_ptr<const ios::CVPixelBuffer> first, second;
    {
        ios::CVPixelBufferRef a = SolidBuffer(8, 4, 0, 0, 255, 255), b = SolidBuffer(8, 4, 255, 0, 0, 255);
        first = a;
        second = b;
        void* one = cache->CreateTexture(std::move(a), 8, 4);
        ASSERT_NE(nullptr, one);
        cache->ReleaseTexture(one);
        void* two = cache->CreateTexture(std::move(b), 8, 4);
        ASSERT_NE(nullptr, two);
        cache->ReleaseTexture(two);
    }
    Calls().clear();
    cache->CallAfterGPU([](TextureCache*) { Calls().push_back(int(Calls().size())); });
    // Three pending entries, each with a fence of its own set behind the commands issued before it.
    dynamic_ringbuffer<TextureCache::PendingRelease>& ring = cache->GetRing();
    ASSERT_NE(nullptr, ring.front());
    EXPECT_NE(nullptr, ring.front()->sync);
    const int32_t caches = TextureCache::CountLive();
    cache->DestroyAfterGPU();

    // Nothing runs before the main queue turns, even with the GPU long done.
    CurrentApiGLES->gl.glFinish();
    EXPECT_EQ(2u, cache->CountLiveTextures());
    EXPECT_FALSE(first.expired());
    EXPECT_FALSE(second.expired());

    // The first poll comes after 10 ms; everything it finds signalled runs in order on the main queue.
    for (int i = 0; i < 2000 && !second.expired(); ++i)
    {
        ios::RunLoop::Main().RunOnce(ios::RunLoop::Main().Now() + 0.002);
        // Oldest first: the second buffer never goes while the first is held.
        EXPECT_TRUE(!second.expired() || first.expired());
    }
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());
    RunLoopFor(0.05);
    EXPECT_EQ(std::vector<int>{0}, Calls());
    EXPECT_EQ(caches - 1, TextureCache::CountLive()) << "the cache itself went last";
}

TEST_F(AVFoundationPixelsTest, TheRingGrowsByDoublingBlocksAndAFullRingWaitsForTheGPU)
{
    TextureCache* cache = CreateTextureCache(m_Device->GetRenderer());
    ASSERT_NE(nullptr, cache);
    dynamic_ringbuffer<TextureCache::PendingRelease>& ring = cache->GetRing();
    Calls().clear();
    const auto record = [](TextureCache*) { Calls().push_back(int(Calls().size())); };
    struct Step
    {
        int queued;
        size_t total;
    };
    // Blocks of 4, 8, 16, 32 and 64 entries.
    const Step steps[] = {{4, 4}, {5, 12}, {12, 12}, {13, 28}, {28, 28}, {29, 60}, {60, 60}, {61, 124}, {124, 124}};
    int queued = 0;
    for (const Step& step : steps)
    {
        while (queued < step.queued)
        {
            cache->CallAfterGPU(record);
            ++queued;
        }
        EXPECT_EQ(step.total, ring.total_capacity()) << queued << " queued";
    }
    EXPECT_TRUE(Calls().empty());
    // Full at the limit: the GPU is waited for and the 124 completed releases run before the next is queued.
    cache->CallAfterGPU(record);
    EXPECT_EQ(124u, Calls().size());
    // The reader moved past the drained blocks and freed them.
    EXPECT_EQ(64u, ring.total_capacity());
    cache->DestroyAfterGPU();
    RunLoopFor(0.1);
    EXPECT_EQ(125u, Calls().size());
    for (size_t i = 0; i < Calls().size(); ++i)
        EXPECT_EQ(int(i), Calls()[i]);
}

TEST_F(AVFoundationPixelsTest, APlatformClipReachesTheTargetUprightAndASplitClipGivesItsRightHalfAsAlpha)
{
    const webm_clip::Colour top{230, 40, 40}, bottom{40, 40, 230};
    webm_clip::ClipDescription plain = video_test::SampleClip();
    plain.audio.clear();
    plain.frameCount = 8;
    plain.pixel = [&](int, int, int row) { return row < 32 ? top : bottom; };
    RenderTexture& target = NewTarget(128, 128);
    {
        AVFoundationVideoPlayback& playback = Open(avf_test::StoreClip("avf-pixels.bin", plain), false);
        ASSERT_TRUE(UpdateUntilReady(playback));
        EXPECT_EQ(64u, playback.GetWidth());
        int64_t index = -1;
        PlayAndSettle(playback);
        m_Clock.Advance(0.1);
        ASSERT_TRUE(Present(playback, target, index));
        const double shown = ios::CMTimeGetSeconds(playback.GetPlayerPriv()->loader->GetCurrentTime());
        EXPECT_EQ(int64_t(shown * 30.0), index);
        // Read back bottom-up: the frame's top row is at the texture's top.
        EXPECT_TRUE(Near(ReadFrom(target, 64, 120), top));
        EXPECT_TRUE(Near(ReadFrom(target, 64, 8), bottom));
        EXPECT_EQ(255, ReadFrom(target, 64, 120)[3]);
        EXPECT_EQ(1u, playback.GetPlayerPriv()->blitter.GetCache()->CountLiveTextures());
        RunLoopFor(0.05);
        EXPECT_EQ(0u, playback.GetPlayerPriv()->blitter.GetCache()->CountLiveTextures());
    }

    webm_clip::ClipDescription split = plain;
    split.pixel = nullptr;
    split.colour = [&](int) { return top; };
    split.alpha = webm_clip::AlphaLayout::SideBySide;
    split.alphaValue = [](int) { return uint8_t(96); };
    AVFoundationVideoPlayback& playback = Open(avf_test::StoreClip("avf-split.bin", split), true);
    ASSERT_TRUE(UpdateUntilReady(playback));
    EXPECT_TRUE(playback.GetPlayerPriv()->splitAlphaAllowed);
    // Half the picture's width: the right half is the alpha.
    EXPECT_EQ(64u, playback.GetWidth());
    int64_t index = -1;
    PlayAndSettle(playback);
    m_Clock.Advance(0.05);
    ASSERT_TRUE(Present(playback, target, index));
    const Pixel pixel = ReadFrom(target, 64, 64);
    EXPECT_TRUE(Near(pixel, top));
    EXPECT_NEAR(96, int(pixel[3]), 10);
}
TEST_F(AVFoundationPixelsTest, AURLSourceNeverSplitsAlphaEvenWhenAsked)
{
    webm_clip::ClipDescription split = video_test::SampleClip();
    split.audio.clear();
    split.frameCount = 4;
    split.alpha = webm_clip::AlphaLayout::SideBySide;
    split.alphaValue = [](int) { return uint8_t(96); };
    const avf_test::StoredClip clip = avf_test::StoreClip("avf-split-url.bin", split, 0);
    const std::string url = "zorvavideo://" + ios::AddPercentEscapes(clip.path);
    const VideoPlatformPlaybackArgs args{url.c_str(), 0, 0, 16, 0, true, true, nullptr, nullptr, nullptr, nullptr};
    m_Playback.reset(static_cast<AVFoundationVideoPlayback*>(AVFoundationPlaybackFactory::Create(args)));
    AVFoundationVideoPlayback& playback = *m_Playback;
    ASSERT_TRUE(UpdateUntilReady(playback));
    EXPECT_FALSE(playback.GetPlayerPriv()->splitAlphaAllowed);
    RenderTexture& target = NewTarget(128, 128);
    int64_t index = -1;
    PlayAndSettle(playback);
    m_Clock.Advance(0.05);
    ASSERT_TRUE(Present(playback, target, index));
    // The straight pass keeps the picture's own opaque alpha.
    EXPECT_EQ(255, ReadFrom(target, 64, 64)[3]);
}

// Records the seeks asked of the platform playback, then makes them.
class SeekRecordingPlayback : public AVFoundationVideoPlayback
{
public:
    using AVFoundationVideoPlayback::AVFoundationVideoPlayback;
    void SeekImpl(double time, SeekDoneCallback completion, void* userData) override
    {
        seeks.push_back(time);
        AVFoundationVideoPlayback::SeekImpl(time, completion, userData);
    }
    std::vector<double> seeks;
};

TEST_F(AVFoundationPixelsTest, FramesSeekExactlyAndTheFrameCountIsTheFloatProductCutDown)
{
    webm_clip::ClipDescription thirty = video_test::SampleClip();
    thirty.audio.clear();
    thirty.frameCount = 4;
    thirty.durationMs = 4000.0;
    const avf_test::StoredClip clip = avf_test::StoreClip("avf-seek.bin", thirty);
    const VideoPlatformPlaybackArgs args{clip.path.c_str(), clip.offset, clip.size, 16, 0, true, false,
                                         nullptr, nullptr, nullptr, nullptr};
    {
        SeekRecordingPlayback playback(args);
        ASSERT_TRUE(UpdateUntilReady(playback));
        ASSERT_EQ(30.0f, playback.GetFrameRate());
        playback.SeekToFrameImpl(90, nullptr, nullptr);
        EXPECT_EQ(std::vector<double>{3.0}, playback.seeks);
        EXPECT_EQ(3.0, ios::CMTimeGetSeconds(playback.GetPlayerPriv()->loader->GetPendingSeekTime()));
    }

    webm_clip::ClipDescription ntsc = thirty;
    ntsc.frameRate = 29.97;
    ntsc.durationMs = 10000.0;
    AVFoundationVideoPlayback& playback = Open(avf_test::StoreClip("avf-count.bin", ntsc), false);
    ASSERT_TRUE(UpdateUntilReady(playback));
    ASSERT_EQ(10.0f, playback.GetDuration());
    ASSERT_EQ(29.97f, playback.GetFrameRate());
    EXPECT_EQ(299u, playback.GetFrameCount());
}
} // namespace avfpixels
