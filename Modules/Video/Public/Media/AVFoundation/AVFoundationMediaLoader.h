#pragma once
// Plays one video source through the platform media framework: a clip's byte range served through the
// "zorvavideo" scheme, or a URL. Owns the asset, the item, the time-compressing composition, the player and
// the pixel-buffer output, and turns the framework's events, which arrive on its threads, into blocks on an
// update queue that the platform playback drains on the main thread once per frame. Every public operation
// runs on the main thread. Audio tracks play inside the player (direct) or through taps into sample providers.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Video/Public/Base/VideoDataProvider.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include "iOS/AVFoundation.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct PlayerPriv;
class ReadBufferPool;

struct DirectAudioInfo
{
    float volume = 1.0f;
    float mute = 0.0f;
};

class AVFoundationMediaLoader : public ios::AVAssetResourceLoaderDelegate,
                                public std::enable_shared_from_this<AVFoundationMediaLoader>
{
public:
    typedef void (*ErrorCallback)(void* target, const core::string& message);
    typedef void (*TargetCallback)(void* target);
    typedef std::function<void()> Block;

    enum PlayState
    {
        kPlayRequested = 0,
        kPlaying = 1,
        kPaused = 2
    };

    static std::shared_ptr<AVFoundationMediaLoader> Create(PlayerPriv* player, bool hasSplitAlpha);
    ~AVFoundationMediaLoader() override;
    // Loaders not yet fully destroyed: the last release may come from a framework thread (tests wait on it).
    static int32_t CountLive() { return s_Live.load(std::memory_order_acquire); }
    void Close();

    bool Open(const ios::URLValue& url);
    bool OpenWithFile(const core::string& path, uint64_t offset, uint64_t size);
    bool OpenWithURL(const core::string& text);
    static bool SchemeSupported(const std::string& scheme);

    bool IsReady() const;
    bool IsPlaying() const { return m_PlayState.load() != kPaused; }
    bool IsTerminated() const { return m_PlayerPriv.load() == nullptr; }
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }
    double GetFrameRate() const;
    double GetDuration() const;
    int32_t GetTimeScale() const;
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    int32_t GetPixelFormat() const;
    bool HasSplitAlpha() const { return m_HasSplitAlpha; }
    ios::CMTime GetCurrentTime() const;
    bool GetLoop() const { return m_Looping.load(); }
    float GetPlaybackRate() const { return m_PlaybackRate.load(); }
    bool CanStep() const;
    int GetPlayState() const { return m_PlayState.load(); }
    int32_t GetCompositionRateMultiplier() const { return m_CompositionRateMultiplier.load(); }
    bool IsChangingCompositionRateMultiplier() const { return m_ChangingCompositionRateMultiplier.load(); }
    uint64_t GetReadChunkSize() const { return m_ReadChunkSize.load(); }

    void Play();
    void Pause();
    void Stop();
    void SeekTo(ios::CMTime time, bool doCallbacks, TargetCallback completion, void* target, ios::CMTime before,
                ios::CMTime after);
    void SeekTo(ios::CMTime time);
    void StepForward();
    void SetPlaybackRate(float rate);
    void SetEffectivePlayerRate(float rate);
    void SetLoop(bool loop);

    void SetErrorCallback(ErrorCallback callback, void* target);
    void SetReadyCallback(TargetCallback callback, void* target);
    void SetReachedEndCallback(TargetCallback callback, void* target);

    // Retained by the caller; null when no new frame is due.
    ios::CVPixelBufferRef CopyPixelBufferForItemTime(ios::CMTime mediaTime);

    void UpdateQueueAdd(Block block);
    void UpdateQueueFlush();
    // Before the loader is released: it is terminated from then on.
    void StopOutput();

    // Audio.
    bool ConfigureAudioOutput();
    uint16_t GetAudioTrackCount() const { return uint16_t(m_AudioTaps.size()); }
    core::string GetAudioLanguageCode(uint16_t track) const;
    const ios::AudioFormatListItem* GetAudioFormat(uint16_t track) const;
    bool HasEnabledAudioSource(uint16_t track) const;
    AudioSampleProvider::Ref GetSampleProvider(uint16_t track) const;
    uint16_t GetAudioChannelCount(uint16_t track) const;
    uint32_t GetAudioSampleRate(uint16_t track) const;
    void SetDirectAudioVolume(float volume, uint16_t track);
    float GetDirectAudioVolume(uint16_t track) const;
    void SetDirectAudioMute(bool mute, uint16_t track);
    bool GetDirectAudioMute(uint16_t track) const;

    // Resource loading (framework threads).
    bool ShouldWaitForLoadingOfRequestedResource(ios::AVAssetResourceLoader& loader,
                                                 const ios::AVAssetResourceLoadingRequestRef& request) override;
    void DidCancelLoadingRequest(ios::AVAssetResourceLoader&, const ios::AVAssetResourceLoadingRequestRef&) override {}
    // The pool the delegate's buffers come from (tests give their own).
    void SetReadBufferPool(ReadBufferPool* pool) { m_Pool = pool; }
    void SetReadChunkSizeForTests(uint64_t size) { m_ReadChunkSize.store(size); }

    // About one frame of video data at the track's estimated rate, 128 KiB to 16 MiB.
    static uint64_t ReadChunkSizeForDataRate(double bitsPerSecond, double frameRate);
    // The player's item, asset, composition and player (tests and the platform playback).
    std::shared_ptr<ios::AVPlayerItem> GetPlayerItem() const;
    std::shared_ptr<ios::AVPlayer> GetPlayer() const;
    std::shared_ptr<ios::AVMutableComposition> GetComposition() const;
    const dynamic_array<ios::MTAudioProcessingTapRef>& GetAudioTaps() const { return m_AudioTaps; }
    int32_t GetPendingAudioTaps() const { return m_PendingAudioTaps.load(); }
    void TapPrepared(void* storage, long maxFrames, uint32_t channels, uint32_t sampleRate);
    PlayerPriv* GetPlayerPriv() const { return m_PlayerPriv.load(); }
    // The media time of a seek in flight (invalid when none).
    ios::CMTime GetPendingSeekTime() const;

private:
    AVFoundationMediaLoader(PlayerPriv* player, bool hasSplitAlpha);
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Prepare(const std::shared_ptr<ios::AVURLAsset>& asset, const std::vector<std::string>& keys);
    void ObserveStatus(ios::AVPlayerItem& item);
    void ObserveCurrentItem(const std::shared_ptr<ios::AVPlayerItem>& item);
    void AfterObservation(bool wasReady);
    void ConfigureOutput();
    void PlayerReachedEnd();
    void PlayerItemFailedToPlayToEndTime(const std::string& description);
    void HandleStallNotification();
    void HandleAudioHardwareRouteChanged(int reason);
    static void MarkTapStopped(ios::MTAudioProcessingTap* tap);
    ios::CMTime DivideTime(ios::CMTime time) const;
    std::string URLString() const;
    bool IsStreamingURL() const;
    double SecondsSinceLastFrame() const;
    void MarkFrameTime();

    std::shared_ptr<ios::AVURLAsset> m_Asset;
    std::shared_ptr<ios::AVPlayerItem> m_PlayerItem;
    std::shared_ptr<ios::AVMutableComposition> m_Composition;
    std::atomic<int32_t> m_CompositionRateMultiplier{0};
    ios::CMTime m_PendingSeekTime; // under m_ObjectsLock
    std::atomic<bool> m_ChangingCompositionRateMultiplier{false};
    std::shared_ptr<ios::AVPlayer> m_Player;
    std::shared_ptr<ios::AVPlayerItemVideoOutput> m_VideoOutput;
    VideoDataFileProvider* m_DataProvider = nullptr;
    SimpleLock m_DataProviderLock;
    dynamic_array<ios::MTAudioProcessingTapRef> m_AudioTaps{kMemVideo};
    dynamic_array<DirectAudioInfo> m_DirectAudioInfos{kMemVideo};
    bool m_Initialized = false;
    bool m_PlayerReady = false;
    std::atomic<int32_t> m_PendingAudioTaps{0};
    std::atomic<bool> m_PlayerItemReady{false};
    std::atomic<bool> m_AssetTracksReady{false};
    std::atomic<uint64_t> m_ReadChunkSize{0};
    int32_t m_FailedLoadTracksAttempts = 0;
    std::atomic<int> m_PlayState{kPaused};
    double m_TrackWidth = 0.0, m_TrackHeight = 0.0;
    int32_t m_TimeScale = 0;
    double m_Duration = 0.0;
    std::atomic<float> m_PlaybackRate{1.0f};
    double m_FrameRate = 0.0;
    bool m_SourceHasAlpha = false;
    bool m_HasSplitAlpha;
    int32_t m_Status = 0;
    std::atomic<double> m_LastProducedPixelBufferTime;
    bool m_HaveReportedConnectivityError = false;
    ErrorCallback m_ErrorCallback = nullptr;
    TargetCallback m_ReadyCallback = nullptr;
    TargetCallback m_ReachedEndCallback = nullptr;
    TargetCallback m_SeekCompletedCallback = nullptr;
    void* m_ErrorCallbackTarget = nullptr;
    void* m_ReadyCallbackTarget = nullptr;
    void* m_ReachedEndCallbackTarget = nullptr;
    void* m_SeekCompletedCallbackTarget = nullptr;
    std::atomic<bool> m_Looping{false};
    std::vector<Block> m_UpdateQueue;
    alignas(64) ReadWriteSpinLock m_UpdateQueueLock;
    std::atomic<PlayerPriv*> m_PlayerPriv;

    // Framework threads read the player objects while the main thread may replace them.
    mutable std::mutex m_ObjectsLock;
    uint64_t m_StatusObservation = 0;
    uint64_t m_CurrentItemObservation = 0;
    ios::URLValue m_URL;
    ReadBufferPool* m_Pool;
    static inline std::atomic<int32_t> s_Live{0};
};
