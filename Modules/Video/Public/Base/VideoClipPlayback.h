#pragma once
// The playback of a clip decoded in software: the media opens on the background job queue, a memory output owns
// the decoded frames, and the playback manager chains seek, restart and decode jobs per playback; frames are
// presented against the playback's own clip clock. Jobs carry a copy of the playback's generation and do
// nothing once it has changed.

#include "Modules/Video/Public/Base/VideoPlayback.h"
#include "Runtime/Jobs/JobTypes.h"

#include <atomic>

class JobKickBatch;
class VideoClipMedia;
class VideoMediaOutput;
class DeferredPlaybackDeletion;
class VideoPlaybackMgr;

class VideoClipPlayback : public VideoPlayback
{
public:
    typedef void (*ReachedEndCallback)(void* userData);

    struct CreateParams
    {
        core::string url;
        core::string secondUrl;
        uint64_t dataOffset = 0;
        uint64_t dataSize = 0;
        int32_t maximumFrames = 16;
        int32_t mediaType = 7;
        bool yuvOutput = false;
        bool splitAlpha = false;
        JobFunc readyJob = nullptr;
        ReachedEndCallback reachedEnd = nullptr;
        void* userData = nullptr;
    };

    VideoClipPlayback(const CreateParams& params, VideoPlaybackMgr* manager);
    ~VideoClipPlayback() override;

    bool IsPlaying() const override { return m_Clock.GetState() == kVideoClockPlaying; }
    bool CanSetTime() const override { return true; }
    double GetTime() const override;
    bool CanStep() const override { return true; }
    bool GetLoop() const override { return m_Loop; }
    void SetLoop(bool loop) override { m_Loop = loop; }
    uint32_t GetWidth() const override { return m_Width; }
    uint32_t GetHeight() const override { return m_Height; }
    float GetFrameRate() const override;
    float GetDuration() const override;
    uint64_t GetFrameCount() const override;
    int32_t GetPixelFormat() const override;
    int32_t GetStatus() const override { return m_Status.load(std::memory_order_acquire); }
    bool IsReady() const override;
    bool IsPrepared() const override { return m_Prepared; }
    bool CanSetSkipOnDrop() const override { return true; }
    void SetSkipOnDrop(bool skip) override { m_SkipOnDrop = skip; }
    bool GetSkipOnDrop() const override { return m_SkipOnDrop; }
    uint16_t GetAudioTrackCount() const override;
    core::string GetAudioLanguageCode(uint16_t track) const override;
    uint16_t GetAudioChannelCount(uint16_t track) const override;
    uint32_t GetAudioSampleRate(uint16_t track) const override;
    bool CanSetDirectAudioVolume() const override { return true; }
    float GetDirectAudioVolume(uint16_t track) const override;
    void SetDirectAudioVolume(uint16_t track, float volume) override;
    bool GetDirectAudioMute(uint16_t track) const override;
    void SetDirectAudioMute(uint16_t track, bool mute) override;
    uint32_t GetPixelAspectRatioNumerator() const override;
    uint32_t GetPixelAspectRatioDenominator() const override;
    void Update() override;
    bool CanDestroyNow() const override { return m_Prepared || GetStatus() != 0; }
    void AbortPrepare() override { m_AbortRequested = true; }
    void PlayImpl() override {}
    void PauseImpl() override {}
    void StopImpl() override;
    void SeekImpl(double time, SeekDoneCallback completion, void* userData) override;
    void SeekToFrameImpl(int64_t frame, SeekDoneCallback completion, void* userData) override;
    void StepForward() override;
    float GetPlaybackRate() const override { return float(m_Clock.GetPresentationSpeed()); }
    void SetPlaybackRate(float rate) override;
    VideoPresentationClock& GetPresentationClock() override { return m_Clock; }
    bool GetFrameAtClock(Texture* texture, int64_t& frameIndex) override;
    bool GetNextFrame(Texture* texture, int64_t& frameIndex) override;
    void SetupAudioTrack(uint16_t track) override;

    // The manager's side.
    int32_t& PickCount() { return m_PickCount; }
    float GetDecodeWeight() const { return m_DecodeWeight; }
    bool HasPendingSeek() const { return m_PendingSeekTime >= 0.0; }
    bool HasSeekInFlight() const { return !m_SeekRequests.empty(); }
    bool IsRestartRequested() const { return m_RestartRequested.load(std::memory_order_acquire); }
    VideoMediaOutput* GetOutput() const { return m_Output; }
    VideoClipMedia* GetMedia() const { return m_Media; }
    // Fills free frame slots and hands a pending seek or restart to jobs, all after the last fence.
    void ScheduleDecode(JobKickBatch& batch);
    // Tears the playback down behind its jobs; it then goes to the manager's deferred deletion.
    void ScheduleTeardown();
    // The output's catch-up: a seek ahead unless one is pending or in flight.
    void RequestSkipSeek(double target);
    const JobFence& GetOpenFence() const { return m_OpenFence; }
    const JobFence& GetLastFence() const { return m_LastFence; }
    double GetPendingSeekTime() const { return m_PendingSeekTime; }
    int32_t GetGeneration() const { return m_Generation.load(std::memory_order_acquire); }
    void SetSourceClock(const VideoSourceClock* clock) { m_Clock.SetSourceClock(clock); }

private:
    struct SeekRequest
    {
        JobFence fence;
        SeekDoneCallback callback = nullptr;
        void* userData = nullptr;
        double target = -1.0;
        uint8_t* result = nullptr;
    };
    struct OpenRecord;
    struct JobRecord;

    static void OpenJob(void* record);
    static void SeekJob(void* record);
    static void RestartJob(void* record);
    static void TeardownJob(void* playback);
    static void TeardownOnBackground(void* playback);
    static void SkipSeekCompleted(void* playback);
    // False when the open ended in the playback's release.
    bool FinishOpen(OpenRecord* record);
    // The media's error becomes the status once the clock has passed what was read before it.
    void TakeMediaError();
    void ProcessCompletedSeeks();
    void CheckEndReached();
    bool AcquireFrameAt(Texture* texture, int64_t& frameIndex, double time);
    void DestroyMedia();
    void GetPixelAspectRatio(uint32_t& numerator, uint32_t& denominator) const;
    // The media once opened and until the teardown: before, the open job may still write it, after, the
    // teardown closes it.
    const VideoClipMedia* OpenedMedia() const { return m_Prepared && !m_TearingDown ? m_Media : nullptr; }

    int32_t m_PickCount = 0;
    bool m_Prepared = false;
    double m_PendingSeekTime = -1.0;
    std::atomic<bool> m_RestartRequested{false};
    JobFence m_RestartFence;
    bool m_CatchUpSeek = false;
    dynamic_array<SeekRequest> m_SeekRequests{kMemVideo};
    // Written on the main thread only; the open job reaches it through its record.
    VideoClipMedia* m_Media = nullptr;
    VideoMediaOutput* m_Output = nullptr;
    struct DirectAudio
    {
        float volume = 1.0f;
        bool mute = false;
    };
    dynamic_array<DirectAudio> m_DirectAudio{kMemVideo};
    std::atomic<OpenRecord*> m_OpenRecord{nullptr};
    VideoClipPresentationClock m_Clock{1.0};
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    float m_DecodeWeight = 1.0f;
    bool m_Loop = false;
    std::atomic<int32_t> m_Status{0};
    bool m_SkipOnDrop = true;
    ReachedEndCallback m_ReachedEnd;
    void* m_ReachedEndUserData;
    JobFunc m_ReadyJob;
    void* m_ReadyJobUserData;
    SeekDoneCallback m_PendingSeekDone = nullptr;
    void* m_PendingSeekDoneUserData = nullptr;
    std::atomic<bool> m_AbortRequested{false};
    double m_LastEndCheckTime = -1.0;
    JobFence m_LastFence;
    bool m_TearingDown = false;
    std::atomic<int32_t> m_Generation{0};
    JobFence m_OpenFence;
    VideoPlaybackMgr* m_Manager;
    // Where the teardown's last step, on the background queue, hands the playback over.
    DeferredPlaybackDeletion* m_DeferredDeletion;
};
