#pragma once
// Clip playbacks in tests: a source clock the test sets, the job queues the playbacks run on (made once for the
// program), and a frame of the player's video loop: drift correction, the playback's update,
// a frame presented into a texture, decode scheduling, then a wait for the decode jobs so that every frame
// sees the same queue whatever the machine's speed.

#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/VideoClipPlayback.h"
#include "Modules/Video/Public/Base/VideoMediaOutput.h"
#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace video_test
{
class ManualSourceClock : public VideoSourceClock
{
public:
    double GetClockTime() const override { return now; }
    double now = 100.0;
};

// The job queues of the test program: made by the first playback test and kept to its end, as the player keeps
// its own (four workers: one per playback of the busiest test).
inline void EnsureJobQueues()
{
    if (!JobQueueExists())
        JobQueue::CreateGlobal("Job", "Worker", 4);
    if (GetBackgroundJobQueue() == nullptr)
        CreateBackgroundJobQueue();
}

// Waits until every released playback's teardown has ended and its manager's box is freed.
inline void WaitForTeardowns()
{
    for (int i = 0; i < 10000 && DeferredPlaybackDeletion::CountLive() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(0, DeferredPlaybackDeletion::CountLive());
}

// Waits for the playback's job chain.
inline void WaitForJobs(VideoClipPlayback& playback)
{
    JobFence fence = playback.GetLastFence();
    CompleteFence(fence);
}

// Updates the playback until its open has ended; false when it failed or took over ten seconds.
inline bool WaitUntilPrepared(VideoClipPlayback& playback)
{
    for (int i = 0; i < 10000 && !playback.IsPrepared() && playback.GetStatus() == 0; ++i)
    {
        playback.Update();
        if (!playback.IsPrepared())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return playback.IsPrepared();
}

// One frame of the video loop; the frame index presented, or -1 when UpdateFrame answered false.
inline int64_t PlayerFrame(VideoPlaybackMgr& manager, VideoClipPlayback& playback, Texture2D* texture)
{
    manager.PreUpdate();
    playback.Update();
    int64_t index = -1;
    const bool presented = playback.UpdateFrame(texture, &index);
    manager.PostUpdate();
    WaitForJobs(playback);
    return presented ? index : -1;
}

// Decode rounds until the output holds `frames` ready frames (or nothing more comes).
inline void DecodeAhead(VideoPlaybackMgr& manager, VideoClipPlayback& playback, uint32_t frames)
{
    for (int round = 0; round < 64 && playback.GetOutput() != nullptr &&
                        playback.GetOutput()->GetReadyFrameCount() < frames;
         ++round)
    {
        playback.Update();
        manager.PostUpdate();
        WaitForJobs(playback);
    }
}
} // namespace video_test

#include "Modules/Video/Tests/VideoTestClips.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstdlib>
#include <vector>

namespace video_test
{
// Playbacks of the test clips on a manager of the test's own, on a source clock the test moves; frames go into
// a CPU texture of the clip's size (or a texture the test gives).
class ClipPlaybackTest : public VideoFileTest
{
protected:
    void SetUp() override
    {
        VideoFileTest::SetUp();
        EnsureJobQueues();
        m_Manager = new VideoPlaybackMgr();
        m_Manager->SetSourceClock(&m_Source);
    }
    void TearDown() override
    {
        delete m_Manager;
        m_Manager = nullptr;
        WaitForTeardowns();
        for (Texture2D* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        m_Textures.clear();
        VideoFileTest::TearDown();
    }

    // A prepared playback of the clip (RGBA frames), or null after a test failure.
    VideoClipPlayback* Open(const std::string& name, const webm_clip::ClipDescription& clip,
                            VideoClipPlayback::ReachedEndCallback reachedEnd = nullptr, void* userData = nullptr)
    {
        VideoPlayback* made = m_Manager->CreatePlayback(ClipPath(name, clip).c_str(), nullptr, 0, 0, 7, false, false,
                                                        nullptr, nullptr, reachedEnd, userData, false);
        EXPECT_NE(nullptr, made);
        if (made == nullptr)
            return nullptr;
        VideoClipPlayback* playback = static_cast<VideoClipPlayback*>(made);
        EXPECT_TRUE(WaitUntilPrepared(*playback));
        return playback->IsPrepared() ? playback : nullptr;
    }
    Texture2D* NewTexture(int32_t width = 64, int32_t height = 64)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        texture->InitTexture(width, height, 4, 0, 1, 1);
        m_Textures.push_back(texture);
        return texture;
    }
    // The frame presented, or -1.
    int64_t Frame(VideoClipPlayback& playback, Texture2D* texture)
    {
        return PlayerFrame(*m_Manager, playback, texture);
    }
    void DecodeAll(VideoClipPlayback& playback, uint32_t frames) { DecodeAhead(*m_Manager, playback, frames); }

    ManualSourceClock m_Source;
    VideoPlaybackMgr* m_Manager = nullptr;
    std::vector<Texture2D*> m_Textures;
};

// A clip of `frames` frames at `fps`, without audio.
inline webm_clip::ClipDescription Clip(int frames, double fps = 30.0, int width = 64, int height = 64)
{
    webm_clip::ClipDescription clip;
    clip.frameCount = frames;
    clip.frameRate = fps;
    clip.frameTimeMs = 1000.0 / fps;
    clip.width = width;
    clip.height = height;
    return clip;
}

// The colour of the frame in the middle pixel of a CPU texture is that of frame n (within 8 per channel).
inline bool ShowsFrame(Texture2D& texture, int n)
{
    Image image(texture.GetDataWidth(), texture.GetDataHeight(), 4);
    if (!texture.ExtractImage(image, 0))
        return false;
    const uint8_t* pixel = image.GetRowPtr(image.GetHeight() / 2) + (image.GetWidth() / 2) * 4;
    const webm_clip::Colour colour = webm_clip::FrameColour(n);
    return std::abs(int(pixel[0]) - colour.r) <= 8 && std::abs(int(pixel[1]) - colour.g) <= 8 &&
           std::abs(int(pixel[2]) - colour.b) <= 8;
}
} // namespace video_test
