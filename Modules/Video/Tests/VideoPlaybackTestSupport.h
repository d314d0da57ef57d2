#pragma once
// Clip playbacks in tests: a source clock the test sets, the job queues the playbacks run on (made for the test
// when the program has none), and a frame of the player's video loop: drift correction, the playback's update,
// a frame presented into a texture, decode scheduling, then a wait for the decode jobs so that every frame
// sees the same queue whatever the machine's speed.

#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/VideoClipPlayback.h"
#include "Modules/Video/Public/Base/VideoMediaOutput.h"
#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"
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

class JobQueuesScope
{
public:
    explicit JobQueuesScope(int workers = 2)
    {
        m_OwnsJobs = !JobQueueExists();
        if (m_OwnsJobs)
            JobQueue::CreateGlobal("Job", "Worker", workers);
        m_OwnsBackground = GetBackgroundJobQueue() == nullptr;
        if (m_OwnsBackground)
            CreateBackgroundJobQueue();
    }
    ~JobQueuesScope()
    {
        if (m_OwnsBackground)
            DestroyBackgroundJobQueue();
        if (m_OwnsJobs)
            JobQueue::DestroyGlobal();
    }
    JobQueuesScope(const JobQueuesScope&) = delete;
    JobQueuesScope& operator=(const JobQueuesScope&) = delete;

private:
    bool m_OwnsJobs = false;
    bool m_OwnsBackground = false;
};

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
