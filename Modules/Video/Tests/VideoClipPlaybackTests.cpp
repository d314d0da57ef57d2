// Clip playbacks of generated clips on a source clock the test moves, decoded on the job queue: seeks that only
// rebase the clock, step or go to a job; the end of a clip with and without skipping; catching up by seeking
// only for clips above twenty frames; a paused clock; loops whose frame times grow by one duration each time.

#include "Modules/Video/Public/Base/SimpleMediaAttributes.h"
#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Modules/Video/Public/Media/VP8/VP8VideoMedia.h"
#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace
{
using video_test::Clip;
using video_test::ShowsFrame;

// Qualified: the audio fixture's base of the same name may share this unit.
class VideoClipPlaybackTest : public video_test::ClipPlaybackTest
{
};

void Count(void* counter)
{
    ++*static_cast<int*>(counter);
}

void CollectDrops(void* drops, int64_t count)
{
    static_cast<std::vector<int64_t>*>(drops)->push_back(count);
}
} // namespace

TEST_F(VideoClipPlaybackTest, SeeksToTheShownFrameRebaseAtOnceSeeksToTheNextStepAndOthersGoToAJob)
{
    VideoClipPlayback* playback = Open("seek30.webm", Clip(30, 25.0));
    ASSERT_NE(nullptr, playback);
    Texture2D* texture = NewTexture();
    playback->Play();
    DecodeAll(*playback, 16);
    ASSERT_EQ(0, Frame(*playback, texture));
    EXPECT_TRUE(ShowsFrame(*texture, 0));

    int done = 0;
    const int32_t generation = playback->GetGeneration();
    playback->Seek(0.01, &Count, &done);
    EXPECT_EQ(1, done) << "the frame shown: called at once";
    EXPECT_FALSE(playback->HasPendingSeek());
    EXPECT_EQ(generation, playback->GetGeneration()) << "decoded frames stay valid";
    EXPECT_NEAR(0.01, playback->GetTime(), 1e-9);

    playback->Seek(0.045, &Count, &done);
    EXPECT_EQ(2, done) << "the next frame: a step, called at once";
    EXPECT_FALSE(playback->HasPendingSeek());
    EXPECT_NEAR(0.045, playback->GetTime(), 1e-9);
    EXPECT_EQ(1, Frame(*playback, texture));
    EXPECT_TRUE(ShowsFrame(*texture, 1));

    playback->Seek(0.5, &Count, &done);
    EXPECT_EQ(2, done) << "a seek job first";
    EXPECT_TRUE(playback->HasPendingSeek());
    EXPECT_NE(generation, playback->GetGeneration());
    EXPECT_EQ(-1, Frame(*playback, texture)) << "nothing is presented while the seek is under way";
    // The frame that completes the seek presents the new position.
    int64_t shown = -1;
    for (int i = 0; i < 20 && done == 2; ++i)
        shown = Frame(*playback, texture);
    EXPECT_EQ(3, done);
    EXPECT_NEAR(0.5, playback->GetTime(), 1e-9);
    EXPECT_EQ(12, shown) << "0.5 s into a clip of 40 ms frames";
    EXPECT_TRUE(ShowsFrame(*texture, int(shown)));
}

TEST_F(VideoClipPlaybackTest, ASeekPastTheEndTargetsTheLastFramesTime)
{
    VideoClipPlayback* playback = Open("seek30.webm", Clip(30, 25.0));
    ASSERT_NE(nullptr, playback);
    playback->Play();
    playback->Seek(5.0, nullptr, nullptr);
    ASSERT_TRUE(playback->HasPendingSeek());
    EXPECT_DOUBLE_EQ(playback->GetMedia()->FrameToTime(29), playback->GetPendingSeekTime());
    EXPECT_NEAR(29 * 0.04, playback->GetPendingSeekTime(), 1e-6);
}

TEST_F(VideoClipPlaybackTest, WithoutSkippingTheEndIsReachedWhenTheLastFrameIsPresented)
{
    struct Case
    {
        bool skip;
    };
    for (const Case c : {Case{false}, Case{true}})
    {
        int ends = 0;
        VideoClipPlayback* playback = Open("end12.webm", Clip(12), &Count, &ends);
        ASSERT_NE(nullptr, playback);
        playback->SetSkipOnDrop(c.skip);
        Texture2D* texture = NewTexture();
        playback->Play();
        DecodeAll(*playback, 8);
        m_Source.now += 10.0; // the clock is far past the end at once
        std::vector<int64_t> shown;
        for (int i = 0; i < 40 && ends == 0; ++i)
        {
            const int64_t index = Frame(*playback, texture);
            if (index >= 0)
                shown.push_back(index);
        }
        EXPECT_EQ(1, ends);
        EXPECT_FALSE(playback->IsPlaying()) << "a clip that does not loop pauses at its end";
        if (!c.skip)
        {
            ASSERT_EQ(12u, shown.size()) << "every frame, one at a time";
            for (int64_t i = 0; i < 12; ++i)
                EXPECT_EQ(i, shown[size_t(i)]);
        }
        else
            EXPECT_LE(shown.size(), 1u) << "the clock passed the end: it ends without showing the frames";
        m_Manager->ReleasePlayback(playback);
    }
}

TEST_F(VideoClipPlaybackTest, OnlyClipsAboveTwentyFramesCatchUpBySeeking)
{
    struct Case
    {
        const char* name;
        int frames;
        bool catchesUp;
    };
    for (const Case c : {Case{"catch20.webm", 20, false}, Case{"catch30.webm", 30, true}})
    {
        // Ten frames a second: a frame is late by more than five thirtieths of a second.
        VideoClipPlayback* playback = Open(c.name, Clip(c.frames, 10.0));
        ASSERT_NE(nullptr, playback);
        Texture2D* texture = NewTexture();
        std::vector<int64_t> drops;
        playback->SetFrameDroppedCallback(&CollectDrops, &drops);
        playback->Play();
        DecodeAll(*playback, 16);
        ASSERT_EQ(0, Frame(*playback, texture));
        m_Source.now += 1.9; // frames 0..15 are decoded; 15 lies 0.4 s behind
        EXPECT_EQ(15, Frame(*playback, texture)) << c.frames << ": the nearest earlier frame";
        // A catch-up marks the clock seeking: its skipped frames are counted when the seek has landed.
        EXPECT_EQ(c.catchesUp ? std::vector<int64_t>{} : std::vector<int64_t>{14}, drops);
        EXPECT_EQ(c.catchesUp, playback->HasPendingSeek() || playback->HasSeekInFlight()) << c.frames;
        m_Manager->ReleasePlayback(playback);
    }
}

TEST_F(VideoClipPlaybackTest, APausedClockPresentsTheSameFrameAgain)
{
    for (bool skip : {true, false})
    {
        VideoClipPlayback* playback = Open("seek30.webm", Clip(30, 25.0));
        ASSERT_NE(nullptr, playback);
        playback->SetSkipOnDrop(skip);
        Texture2D* texture = NewTexture();
        playback->Play();
        DecodeAll(*playback, 16);
        for (int i = 0; i <= 6; ++i)
        {
            EXPECT_EQ(i, Frame(*playback, texture));
            m_Source.now += 0.04;
        }
        playback->Pause();
        uint32_t ready = 0;
        m_Source.now += 3.0;
        for (int i = 0; i < 3; ++i)
        {
            if (skip)
            {
                // The frame due at the paused time, kept in the pool.
                EXPECT_EQ(7, Frame(*playback, texture));
                EXPECT_TRUE(ShowsFrame(*texture, 7));
            }
            else
            {
                // The frame shown last was handed back while playing: the texture keeps it.
                EXPECT_EQ(-1, Frame(*playback, texture));
                EXPECT_TRUE(ShowsFrame(*texture, 6));
            }
            // A paused playback still decodes ahead: the pool is full after the first frame, and stays so.
            if (i == 0)
                ready = playback->GetOutput()->GetReadyFrameCount();
            EXPECT_EQ(ready, playback->GetOutput()->GetReadyFrameCount()) << "nothing was released";
        }
        m_Manager->ReleasePlayback(playback);
    }
}

TEST_F(VideoClipPlaybackTest, ALoopingClipContinuesWithTimesOffsetByOneDurationPerLoop)
{
    int wraps = 0;
    VideoClipPlayback* playback = Open("seek30.webm", Clip(30, 25.0), &Count, &wraps);
    ASSERT_NE(nullptr, playback);
    Texture2D* texture = NewTexture();
    std::vector<int64_t> drops;
    playback->SetFrameDroppedCallback(&CollectDrops, &drops);
    playback->SetLoop(true);
    playback->Play();
    DecodeAll(*playback, 16);
    const double duration = playback->GetDuration();
    ASSERT_NEAR(1.2, duration, 1e-6);
    double latestNext = 0.0;
    for (int step = 0; step < 75; ++step)
    {
        const int64_t index = Frame(*playback, texture);
        ASSERT_EQ(step % 30, index) << step;
        EXPECT_TRUE(ShowsFrame(*texture, step % 30)) << step;
        double next = 0.0;
        if (playback->GetOutput()->GetNextFrameTime(next))
            latestNext = std::max(latestNext, next);
        m_Source.now += 0.04;
    }
    EXPECT_TRUE(drops.empty()) << "a wrap is no drop";
    EXPECT_EQ(2, wraps);
    EXPECT_TRUE(playback->IsPlaying());
    EXPECT_GT(latestNext, 2.0 * duration) << "the third pass's frames carry two durations";
}

TEST_F(VideoClipPlaybackTest, AStreamThatEndsBeforeItsStatedDurationStillLoops)
{
    // The segment states two seconds of a one-second clip: the read past the last frame finds the end and the
    // decoder loops there, as it does after the last frame of a clip that states its length.
    webm_clip::ClipDescription clip = Clip(30, 30.0);
    clip.durationMs = 2000.0;
    int wraps = 0;
    VideoClipPlayback* playback = Open("long-stated30.webm", clip, &Count, &wraps);
    ASSERT_NE(nullptr, playback);
    ASSERT_EQ(60u, playback->GetFrameCount());
    Texture2D* texture = NewTexture();
    playback->SetLoop(true);
    playback->Play();
    DecodeAll(*playback, 16);
    int64_t last = -1;
    std::vector<int64_t> shown;
    for (int step = 0; step < 100; ++step)
    {
        const int64_t index = Frame(*playback, texture);
        if (index >= 0 && index != last)
            shown.push_back(index);
        last = index;
        m_Source.now += 1.0 / 30.0;
    }
    EXPECT_EQ(30u, playback->GetFrameCount()) << "the end fixed the count";
    EXPECT_TRUE(playback->IsPlaying());
    EXPECT_EQ(0, playback->GetStatus());
    // Frames go on from 0 after 29, more than one pass.
    ASSERT_GT(shown.size(), 40u);
    const auto wrap = std::find(shown.begin(), shown.end(), 29);
    ASSERT_NE(shown.end(), wrap);
    ASSERT_NE(shown.end(), wrap + 1);
    EXPECT_LT(*(wrap + 1), 5);
    EXPECT_GT(wraps, 0);
}

TEST_F(VideoClipPlaybackTest, AClipCutShortShowsEveryFrameAndItsSoundBeforeTheCutThenFails)
{
    // The decoder fails at the cut long before the clock gets there: the frames and sound read before it are
    // still presented, one a step, and the error (logged once, then status 2) comes when the clock reaches the
    // cut's time. Cut at 4,542 bytes the clip holds two frames, fewer than half the frame pool: it is ready
    // with them.
    for (const video_test::CutSample& c : video_test::kCutSamples)
    {
        SCOPED_TRACE(c.size);
        const std::string path = video_test::CutSamplePath("cut-playback-" + std::to_string(c.size) + ".webm", c.size);
        LogCapture log;
        VideoPlayback* made = m_Manager->CreatePlayback(path.c_str(), nullptr, 0, 0, 7, false, false, nullptr, nullptr,
                                                        nullptr, nullptr, false);
        ASSERT_NE(nullptr, made);
        VideoClipPlayback& playback = *static_cast<VideoClipPlayback*>(made);
        playback.SetAudioTrackTarget(0, true, true, nullptr);
        ASSERT_TRUE(video_test::WaitUntilPrepared(playback));
        const AudioSampleProvider::Ref provider = playback.GetAudioTrackProvider(0);
        ASSERT_TRUE(provider);
        DecodeAll(playback, 16);
        EXPECT_TRUE(playback.IsReady());
        EXPECT_EQ(0, playback.GetStatus()) << "the clock has not reached the cut";
        EXPECT_EQ(0, log.Count("Error:"));
        Texture2D* texture = NewTexture();
        playback.SetLoop(true);
        playback.Play();

        const double period = 1.0 / 30.0;
        const double cut = double(c.firstUnreadable) * period;
        const double start = m_Source.now;
        std::vector<int64_t> shown;
        double failedAt = -1.0;
        for (int step = 0; step < 90 && failedAt < 0.0; ++step)
        {
            const int64_t index = Frame(playback, texture);
            if (playback.GetStatus() != 0)
                failedAt = m_Source.now - start;
            else
                EXPECT_EQ(0, log.Count("Error:")) << "logged when the playback reaches the failure";
            if (index >= 0 && (shown.empty() || shown.back() != index))
            {
                shown.push_back(index);
                EXPECT_TRUE(ShowsFrame(*texture, int(index))) << index;
            }
            m_Source.now += period;
        }
        std::vector<int64_t> expected(size_t(c.firstUnreadable));
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = int64_t(i);
        EXPECT_EQ(expected, shown) << "every frame before the cut, each at its time";
        EXPECT_EQ(2, playback.GetStatus());
        EXPECT_GE(failedAt, cut - 1e-6) << "not before the last frame read has had its time";
        EXPECT_LT(failedAt, cut + period) << "at the first update past it";
        // Nothing was consumed: the provider holds the sound read before the cut, up to its time at least.
        EXPECT_GE(double(provider->GetAvailableSampleFrameCount()), (cut - period) * provider->GetSampleRate());
        EXPECT_EQ(1, log.Count("Error:"));
        EXPECT_EQ(1, log.Count("Error: Unable to read frame " + std::to_string(c.firstUnreadable) + " of " + path));

        // The decoder stays at the cut: no rewind, nothing more to show, nothing logged again.
        for (int more = 0; more < 30; ++more)
        {
            EXPECT_EQ(-1, Frame(playback, texture));
            m_Source.now += period;
        }
        EXPECT_EQ(1, log.Count("Error:"));
        m_Manager->ReleasePlayback(&playback);
    }
}

TEST_F(VideoClipPlaybackTest, IsReadyNeedsHalfTheFramePool)
{
    struct Case
    {
        const char* name;
        int frames;
        int32_t pool;
        uint32_t needed;
    };
    for (const Case c : {Case{"seek30.webm", 30, 16, 8}, Case{"three.webm", 3, 3, 1}})
    {
        VP8VideoMedia media;
        ASSERT_TRUE(media.Open(video_test::ClipPath(c.name, Clip(c.frames, 25.0)).c_str(), 0, 0, 'r', nullptr));
        VideoMediaMemoryOutput output(media, false, 16);
        ASSERT_EQ(c.pool, output.GetQueue().GetFrameCount());
        EXPECT_EQ(uint32_t(c.pool), output.GetFreeFrameSlots());
        for (uint32_t ready = 0; ready <= c.needed; ++ready)
        {
            EXPECT_EQ(ready >= c.needed, output.IsReady()) << c.frames << " with " << ready;
            VideoClipImage* frame = output.GetQueue().AcquireFrameForDecode();
            ASSERT_NE(nullptr, frame);
            output.GetQueue().MarkReady(*frame, ready, ready / 30.0);
        }
        EXPECT_EQ(uint32_t(c.pool) - c.needed - 1, output.GetFreeFrameSlots());
        media.Close();
    }
}

TEST_F(VideoClipPlaybackTest, AClipThatCannotOpenFailsAndSourcesWithoutMediaAreRefused)
{
    const std::string bad = video_test::WriteBytes("bad.webm", std::vector<uint8_t>(64, 7));
    VideoPlayback* made = m_Manager->CreatePlayback(bad.c_str(), nullptr, 0, 0, 7, false, false, nullptr, nullptr,
                                                    nullptr, nullptr, false);
    // Refused at once when the open job failed before creation ended, else failed at its first updates.
    if (made != nullptr)
    {
        VideoClipPlayback* playback = static_cast<VideoClipPlayback*>(made);
        EXPECT_FALSE(video_test::WaitUntilPrepared(*playback));
        EXPECT_EQ(2, playback->GetStatus());
        EXPECT_TRUE(playback->CanDestroyNow());
        EXPECT_EQ(0u, playback->GetFrameCount());
        EXPECT_EQ(30.0f, playback->GetFrameRate());
        m_Manager->ReleasePlayback(playback);
    }
    EXPECT_TRUE(m_Manager->GetClipPlaybacks().empty());
    // Ogg Theora and the platform formats have no clip media here.
    for (const char* url : {"movie.ogv", "movie.mp4", ""})
        EXPECT_EQ(nullptr, m_Manager->CreatePlayback(url, nullptr, 0, 0, 7, false, false, nullptr, nullptr, nullptr,
                                                     nullptr, false))
            << url;
}

TEST_F(VideoClipPlaybackTest, ADisplayFasterThanTheClipPlaysEveryFrameWithoutCatchingUp)
{
    // 64 display frames a second against 25 video frames: between two video frames the one due was shown already
    // and every ready frame lies ahead, which is no reason to seek.
    VideoClipPlayback* playback = Open("seek30.webm", Clip(30, 25.0));
    ASSERT_NE(nullptr, playback);
    Texture2D* texture = NewTexture();
    std::vector<int64_t> drops;
    playback->SetFrameDroppedCallback(&CollectDrops, &drops);
    playback->Play();
    DecodeAll(*playback, 16);
    const double start = m_Source.now;
    int64_t last = -1;
    int presented = 0;
    for (int step = 0; step < 70; ++step)
    {
        m_Source.now = start + step / 64.0;
        const int64_t index = Frame(*playback, texture);
        EXPECT_FALSE(playback->HasPendingSeek() || playback->HasSeekInFlight()) << step;
        if (index < 0)
            continue;
        EXPECT_EQ(last + 1, index) << "at " << step;
        last = index;
        ++presented;
    }
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(int64_t((69 / 64.0) * 25.0), last);
    EXPECT_EQ(presented, int(last) + 1);
}

namespace
{
struct ConversionCall
{
    int32_t pass = -1;
    Texture* target = nullptr;
    Texture2D* planes[3] = {};
    int calls = 0;
};
ConversionCall s_Conversion;

bool RecordConversion(Texture* target, int32_t pass, Texture2D* y, Texture2D* u, Texture2D* v)
{
    s_Conversion = {pass, target, {y, u, v}, s_Conversion.calls + 1};
    return true;
}
} // namespace

TEST_F(VideoClipPlaybackTest, AYUVOutputMakesItsPlaneTexturesAndNeedsTheConversionToPresent)
{
    struct Case
    {
        const char* name;
        webm_clip::AlphaLayout alpha;
        int32_t lumaWidth, chromaWidth, pass;
    };
    const Case cases[] = {
        {"yuv.webm", webm_clip::AlphaLayout::None, 64, 32, 0},
        {"yuv-split.webm", webm_clip::AlphaLayout::SideBySide, 128, 64, 1},
    };
    // The running module registers the decode passes; this test stands without them.
    const VideoYUVConversion registered = GetVideoYUVConversion();
    SetVideoYUVConversion(nullptr);
    for (const Case& c : cases)
    {
        webm_clip::ClipDescription clip = Clip(4, 25.0);
        clip.alpha = c.alpha;
        VP8VideoMedia media;
        SimpleMediaAttributes desired;
        desired.SetAlphaMode(c.alpha == webm_clip::AlphaLayout::None ? kVideoAlphaYUVWithoutAlpha : kVideoAlphaSplit);
        desired.SetAlphaLayout(1);
        ASSERT_TRUE(media.Open(video_test::ClipPath(c.name, clip).c_str(), 0, 0, 'r', &desired));
        VideoMediaMemoryOutput output(media, true, 16);
        ASSERT_TRUE(output.IsYUV());
        EXPECT_EQ(c.alpha != webm_clip::AlphaLayout::None, output.HasAlpha());
        output.Initialize();
        EXPECT_EQ(kVideoOutputNoYUVConversion, output.GetStatus()) << "no conversion pass registered";
        const char* names[3] = {"VideoMediaMemoryOutput_YTex", "VideoMediaMemoryOutput_UTex",
                                "VideoMediaMemoryOutput_VTex"};
        for (int32_t plane = 0; plane < 3; ++plane)
        {
            Texture2D* texture = output.GetPlaneTexture(plane);
            ASSERT_NE(nullptr, texture);
            EXPECT_STREQ(names[plane], texture->GetName());
            EXPECT_EQ(plane == 0 ? c.lumaWidth : c.chromaWidth, texture->GetDataWidth());
            EXPECT_EQ(plane == 0 ? 64 : 32, texture->GetDataHeight());
            EXPECT_EQ(1, texture->GetTextureFormat());
            EXPECT_EQ(61u, texture->GetHideFlags());
        }
        EXPECT_EQ(c.pass, output.ChooseConversion());

        // With a conversion registered the decoded planes go through it into the target.
        VideoClipImage* frame = output.GetQueue().AcquireFrameForDecode();
        ASSERT_NE(nullptr, frame);
        VideoFrameInfo info;
        ASSERT_TRUE(media.ReadFrameYUV(&frame->GetImage(), frame->GetFirstChroma(), frame->GetSecondChroma(), &info));
        output.GetQueue().MarkReady(*frame, int64_t(info.frameIndex), info.time);
        VideoClipPlayback::CreateParams params; // a playback only asked whether it plays
        VideoClipPlayback idle(params, nullptr);
        Texture2D* target = NewTexture();
        int64_t index = -1;
        EXPECT_TRUE(output.PresentFrame(target, frame, idle, false, index, 0.0));
        EXPECT_EQ(-1, index) << "nothing presented without the conversion";
        SetVideoYUVConversion(&RecordConversion);
        s_Conversion = {};
        EXPECT_TRUE(output.PresentFrame(target, frame, idle, false, index, 0.0));
        SetVideoYUVConversion(nullptr);
        EXPECT_EQ(0, index);
        EXPECT_EQ(1, s_Conversion.calls);
        EXPECT_EQ(c.pass, s_Conversion.pass);
        EXPECT_EQ(target, s_Conversion.target);
        for (int32_t plane = 0; plane < 3; ++plane)
            EXPECT_EQ(output.GetPlaneTexture(plane), s_Conversion.planes[plane]);
        media.Close();
    }
    SetVideoYUVConversion(registered);
}

namespace
{
// A media that keeps its decoded frames itself and puts them into the texture it is given: a VP8 media whose
// pictures wait in a list of its own.
class TextureDecodingMedia : public VP8VideoMedia, public VideoTextureMedia
{
public:
    struct Frame : VideoMediaOutputFrame
    {
        Frame(int32_t width, int32_t height) : image(width, height, 4) {}
        Image image;
        int64_t index = 0;
        double time = 0.0;
    };
    ~TextureDecodingMedia() override
    {
        for (Frame* frame : m_Frames)
            delete frame;
    }
    bool DecodesToTexture() const override { return true; }
    VideoTextureMedia* GetTextureMedia() override { return this; }

    bool IsReady() override { return GetReadyFrameCount() >= 4; }
    bool IsFirstFrameReady() override { return GetReadyFrameCount() >= 1; }
    uint32_t GetReadyFrameCount() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return uint32_t(m_Frames.size());
    }
    bool HasAlpha() const override { return false; }
    bool GetNextFrameTime(double& time) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Frames.empty())
            return false;
        time = m_Frames.front()->time;
        return true;
    }
    bool DecodeNextFrame(VideoFrameInfo& info) override
    {
        ++decodes;
        int32_t width = 0, height = 0;
        GetAttributes().GetSize(width, height);
        Frame* frame = new Frame(width, height);
        if (!ReadFrameRGBA(&frame->image, &info))
        {
            delete frame;
            return false;
        }
        frame->index = int64_t(info.frameIndex);
        frame->time = info.time;
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Frames.push_back(frame);
        return true;
    }
    VideoMediaOutputFrame* FindFrameForTime(double time, double& frameTime) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        Frame* found = nullptr;
        for (Frame* frame : m_Frames)
            if (frame->time <= time)
                found = frame;
        if (found != nullptr)
            frameTime = found->time;
        return found;
    }
    bool PresentFrame(Texture* texture, VideoMediaOutputFrame* presented, int64_t& frameIndex) override
    {
        Texture2D* target = dynamic_cast<Texture2D*>(texture);
        Frame* frame = static_cast<Frame*>(presented);
        if (target == nullptr || !VideoUploadImage(*target, frame->image))
            return false;
        frameIndex = frame->index;
        std::lock_guard<std::mutex> lock(m_Lock);
        while (m_Frames.front() != frame)
        {
            delete m_Frames.front();
            m_Frames.erase(m_Frames.begin());
        }
        return true;
    }

    std::atomic<int> decodes{0};

private:
    std::mutex m_Lock;
    std::vector<Frame*> m_Frames;
};
} // namespace

TEST_F(VideoClipPlaybackTest, AMediaThatDecodesToTexturesHandsItsFramesOverThroughTheTextureOutput)
{
    const std::string path = video_test::ClipPath("texture.webm", Clip(30, 25.0));
    TextureDecodingMedia media;
    ASSERT_TRUE(media.Open(path.c_str(), 0, 0, 'r', nullptr));
    VP8VideoMedia plain;
    ASSERT_TRUE(plain.Open(path.c_str(), 0, 0, 'r', nullptr));
    struct Case
    {
        VideoClipMedia* media;
        bool yuv;
        bool texture;
    };
    const Case cases[] = {{&media, true, true}, {&media, false, false}, {&plain, true, false}};
    for (const Case& c : cases)
    {
        VideoMediaOutput* made = CreateVideoMediaOutput(*c.media, c.yuv, 16);
        EXPECT_EQ(c.texture, dynamic_cast<VideoMediaTextureOutput*>(made) != nullptr);
        ZORVA_DELETE(made, kMemVideo);
    }

    VideoMediaTextureOutput output(media);
    EXPECT_FALSE(output.CanLoopInDecoder());
    EXPECT_FALSE(output.IsFirstFrameReady());
    EXPECT_EQ(8u, output.GetFreeFrameSlots());
    // One round: a job per free slot, each asking the media for its next frame.
    std::atomic<int32_t> generation{0};
    VideoProviderList providers(kMemVideo);
    JobKickBatch batch;
    JobFence fence;
    output.ScheduleDecodeJobs(fence, providers, media, false, generation, batch, JobFence(), 1.0f);
    batch.Kick();
    CompleteFence(fence);
    EXPECT_EQ(8, media.decodes.load());
    EXPECT_EQ(0, output.GetDecodesInFlight());
    EXPECT_EQ(8u, output.GetReadyFrameCount()) << "answered by the media";
    EXPECT_TRUE(output.IsReady());
    double next = -1.0;
    ASSERT_TRUE(output.GetNextFrameTime(next));
    EXPECT_NEAR(0.0, next, 1e-9);

    // The frame due at 0.1 s (frame 2 of 40 ms frames) goes into the texture; earlier ones are let go.
    VideoClipPlayback::CreateParams params;
    VideoClipPlayback idle(params, nullptr);
    Texture2D* texture = NewTexture();
    VideoMediaOutputFrame* frame = nullptr;
    ASSERT_TRUE(output.SelectFrame(idle, frame, 0.1));
    ASSERT_NE(nullptr, frame);
    int64_t index = -1;
    EXPECT_FALSE(output.PresentFrame(texture, frame, idle, true, index, 0.1)) << "nothing while a job is pending";
    EXPECT_EQ(-1, index);
    EXPECT_TRUE(output.PresentFrame(texture, frame, idle, false, index, 0.1));
    EXPECT_EQ(2, index);
    EXPECT_TRUE(ShowsFrame(*texture, 2));
    EXPECT_EQ(6u, output.GetReadyFrameCount());
    // Before the first decoded frame nothing is due.
    frame = nullptr;
    EXPECT_FALSE(output.SelectFrame(idle, frame, 0.0));
    EXPECT_EQ(nullptr, frame);

    // A playing clip whose latest decoded frame (0.28 s) lags more than five frames behind catches up by seeking,
    // with skip on drop only.
    for (const bool skip : {false, true})
    {
        SCOPED_TRACE(skip);
        VideoClipPlayback* playing = Open(skip ? "skip.webm" : "noskip.webm", Clip(30, 25.0));
        ASSERT_NE(nullptr, playing);
        playing->SetSkipOnDrop(skip);
        playing->Play();
        frame = nullptr;
        EXPECT_TRUE(output.SelectFrame(*playing, frame, 0.6));
        EXPECT_EQ(skip, playing->HasPendingSeek() || playing->HasSeekInFlight());
        m_Manager->ReleasePlayback(playing);
    }

    // A changed generation (a seek) leaves the jobs of an older round without work.
    output.ScheduleDecodeJobs(fence, providers, media, false, generation, batch, JobFence(), 1.0f);
    generation.store(1);
    batch.Kick();
    CompleteFence(fence);
    EXPECT_EQ(8, media.decodes.load());
    EXPECT_EQ(8u, output.GetFreeFrameSlots());
    media.Close();
    plain.Close();
}
