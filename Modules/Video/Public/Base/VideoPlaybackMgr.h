#pragma once
// Every playback of the process: made for a source (a platform player when one takes the source, else a clip
// playback), destroyed safely while jobs may still touch it, and, once per frame, decode work shared fairly
// between the clip playbacks by how much decoded video each holds and how often it was picked lately.

#include "Modules/Video/Public/Base/VideoClipPlayback.h"
#include "Runtime/Threads/SimpleLock.h"

#include <atomic>

class VideoNativePlayback;

// Playbacks whose teardown jobs ended, destroyed on the main thread.
class DeferredPlaybackDeletion
{
public:
    DeferredPlaybackDeletion() { s_Live.fetch_add(1, std::memory_order_acq_rel); }
    ~DeferredPlaybackDeletion() { s_Live.fetch_sub(1, std::memory_order_acq_rel); }

    void Begin();
    // The background job queue's last teardown step.
    void Add(VideoClipPlayback* playback);
    // Main thread: destroys the playbacks added; true when no teardown is still under way.
    bool Drain();
    int32_t GetPendingCount();
    // Boxes not yet freed (tests).
    static int32_t CountLive() { return s_Live.load(std::memory_order_acquire); }

private:
    dynamic_array<VideoClipPlayback*> m_Ready{kMemVideo};
    int32_t m_Pending = 0;
    SimpleLock m_Lock;
    static inline std::atomic<int32_t> s_Live{0};
};

// A platform player for a source, or none. Asked first for every source (type < 2 with texture output).
struct VideoPlatformPlaybackArgs
{
    const char* url;
    uint64_t dataOffset;
    uint64_t dataSize;
    int32_t maximumFrames;
    int32_t mediaType;
    bool textureOutput;
    bool splitAlpha;
    void* errorCallback;
    JobFunc readyJob;
    VideoClipPlayback::ReachedEndCallback reachedEnd;
    void* userData;
};
typedef VideoNativePlayback* (*VideoPlatformPlaybackFactory)(const VideoPlatformPlaybackArgs& args);
void SetVideoPlatformPlaybackFactory(VideoPlatformPlaybackFactory factory);

class VideoPlaybackMgr
{
public:
    static constexpr int32_t kMaximumFrames = 16;
    static constexpr int32_t kPickHistoryPerPlayback = 60;

    VideoPlaybackMgr();
    ~VideoPlaybackMgr();
    VideoPlaybackMgr(const VideoPlaybackMgr&) = delete;
    VideoPlaybackMgr& operator=(const VideoPlaybackMgr&) = delete;

    VideoPlayback* CreatePlayback(const char* url, const char* secondUrl, uint64_t offset, uint64_t size,
                                  int32_t type, bool textureOutput, bool splitAlpha, void* errorCallback,
                                  JobFunc readyJob, VideoClipPlayback::ReachedEndCallback reachedEnd,
                                  void* userData, bool selfUpdated);
    void ReleasePlayback(VideoPlayback* playback);
    void PreUpdate();
    void PostUpdate();
    VideoClipPlayback* PickPlaybackToDecode();
    void ScheduleDecode(VideoClipPlayback& playback, JobKickBatch& batch) { playback.ScheduleDecode(batch); }

    DeferredPlaybackDeletion& GetDeferredDeletion() { return *m_DeferredDeletion; }
    const dynamic_array<VideoClipPlayback*>& GetClipPlaybacks() const { return m_ClipPlaybacks; }
    const dynamic_array<VideoClipPlayback*>& GetPickHistory() const { return m_PickHistory; }
    const dynamic_array<VideoPlayback*>& GetSelfUpdated() const { return m_SelfUpdated; }
    // Tests: the source clock of every clip playback made from now on.
    void SetSourceClock(const VideoSourceClock* clock) { m_SourceClock = clock; }

private:
    static bool IsCandidate(VideoClipPlayback& playback, bool needPlaying);

    dynamic_array<VideoClipPlayback*> m_ClipPlaybacks{kMemVideo};
    dynamic_array<VideoClipPlayback*> m_PickHistory{kMemVideo};
    dynamic_array<VideoNativePlayback*> m_NativePlaybacks{kMemVideo};
    dynamic_array<VideoPlayback*> m_SelfUpdated{kMemVideo};
    int32_t m_MaximumFrames = kMaximumFrames;
    DeferredPlaybackDeletion* m_DeferredDeletion;
    const VideoSourceClock* m_SourceClock = nullptr;
};
