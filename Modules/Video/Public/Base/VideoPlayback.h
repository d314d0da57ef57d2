#pragma once
// The playback behind every VideoPlayer: one video source decoded or fetched, a frame presented into a texture
// on request against a presentation clock, and each audio track routed into a sample provider that plays
// directly, through an AudioSource or only for scripts. Playbacks are made and destroyed by the playback
// manager only. The clip playback decodes a clip media on jobs; a native playback adapts a platform player.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Video/Public/Base/VideoPresentationClock.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AudioSampleProviderChannel;
class AudioSource;
class Texture;
class Texture2D;

struct VideoPlaybackAudioTrack
{
    int32_t audioSource = 0;
    bool hasAudioSource = false;
    AudioSampleProviderChannel* output = nullptr;
    AudioSampleProvider::Ref provider;
    bool enabled = false;
    bool ready = true;
    bool apiOnly = false;
};

class VideoPlayback
{
public:
    typedef void (*FramesDroppedCallback)(void* userData, int64_t count);
    typedef void (*ResyncCallback)(void* userData, double time);
    typedef void (*SeekDoneCallback)(void* userData);

    VideoPlayback() = default;
    virtual ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    virtual bool IsPlaying() const = 0;
    virtual bool CanSetTime() const = 0;
    virtual double GetTime() const = 0;
    virtual bool CanStep() const = 0;
    virtual bool GetLoop() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual float GetFrameRate() const = 0;
    virtual float GetDuration() const = 0;
    virtual uint64_t GetFrameCount() const = 0;
    virtual int32_t GetPixelFormat() const = 0;
    virtual int32_t GetStatus() const = 0;
    virtual bool IsReady() const = 0;
    virtual bool IsPrepared() const { return IsReady(); }
    virtual bool CanSetSkipOnDrop() const { return false; }
    virtual void SetSkipOnDrop(bool) {}
    virtual bool GetSkipOnDrop() const { return true; }
    virtual float GetPlaybackSpeed() const { return GetPlaybackRate(); }
    virtual void SetPlaybackSpeed(float speed);
    virtual uint16_t GetAudioTrackCount() const = 0;
    virtual core::string GetAudioLanguageCode(uint16_t track) const = 0;
    virtual uint16_t GetAudioChannelCount(uint16_t track) const = 0;
    virtual uint32_t GetAudioSampleRate(uint16_t track) const = 0;
    virtual bool CanSetDirectAudioVolume() const = 0;
    virtual float GetDirectAudioVolume(uint16_t track) const = 0;
    virtual void SetDirectAudioVolume(uint16_t track, float volume) = 0;
    virtual bool GetDirectAudioMute(uint16_t track) const = 0;
    virtual void SetDirectAudioMute(uint16_t track, bool mute) = 0;
    virtual uint32_t GetPixelAspectRatioNumerator() const { return 1; }
    virtual uint32_t GetPixelAspectRatioDenominator() const { return 1; }
    // Once per frame by the owner: the audio outputs' upkeep.
    virtual void Update();
    virtual bool CanDestroyNow() const { return true; }
    virtual void AbortPrepare() {}
    virtual void PlayImpl() = 0;
    virtual void PauseImpl() = 0;
    virtual void StopImpl() = 0;
    virtual void SeekImpl(double time, SeekDoneCallback completion, void* userData) = 0;
    virtual void SeekToFrameImpl(int64_t frame, SeekDoneCallback completion, void* userData) = 0;
    virtual void StepForward() = 0;
    virtual float GetPlaybackRate() const = 0;
    virtual void SetPlaybackRate(float rate) = 0;
    virtual VideoPresentationClock& GetPresentationClock() = 0;
    const VideoPresentationClock& GetPresentationClock() const
    {
        return const_cast<VideoPlayback*>(this)->GetPresentationClock();
    }
    // Presents the frame due at the presentation clock.
    virtual bool GetFrameAtClock(Texture* texture, int64_t& frameIndex) = 0;
    // Presents the next frame without skipping.
    virtual bool GetNextFrame(Texture* texture, int64_t& frameIndex) { return GetFrameAtClock(texture, frameIndex); }
    virtual void SetupAudioTrack(uint16_t) {}

    void Play();
    void Pause();
    void Stop();
    bool IsStarted() const;
    void Seek(double time, SeekDoneCallback callback, void* userData);
    void SeekToFrame(int64_t frame, SeekDoneCallback callback, void* userData);
    // Presents a frame and counts the indices skipped since the last one; false when nothing was presented.
    bool UpdateFrame(Texture* texture, int64_t* frameIndex);
    void SetTimeSource(const VideoTimeRecord* source, ResyncCallback callback, void* userData);
    void SetFrameDroppedCallback(FramesDroppedCallback callback, void* userData);
    // Drift correction against the time source; the manager calls it once per frame.
    void SyncToTimeSource();

    void SetAudioTrackTarget(uint16_t track, bool enabled, bool apiOnly, AudioSource* source);
    bool ConnectAudioTrack(uint16_t track, uint16_t channels, uint32_t sampleRate);
    void ReleaseAudio();
    void ClearAudioBuffers();
    bool HasAudioTarget(uint16_t track) const;
    bool IsAudioTrackEnabled(uint16_t track) const;
    const AudioSampleProvider::Ref& GetAudioTrackProvider(uint16_t track) const;
    uint32_t GetAudioTrackProviderId(uint16_t track) const;
    size_t GetAudioTrackTableSize() const { return m_AudioTracks.size(); }
    const VideoPlaybackAudioTrack& GetAudioTrack(uint16_t track) const { return m_AudioTracks[track]; }

    double GetCorrectionFactor() const { return m_CorrectionFactor; }
    int64_t GetLastFrameIndex() const { return m_LastFrameIndex; }
    bool HasNoLastFrame() const { return m_NoLastFrame; }

protected:
    // Every track provider follows the play state.
    void SetProvidersPlaying(bool playing);

private:
    static void SeekCompleted(void* playback);
    static void CorrectionCompleted(void* playback);
    void ReleaseTrackOutput(VideoPlaybackAudioTrack& track);

    dynamic_array<VideoPlaybackAudioTrack> m_AudioTracks{kMemVideo};
    FramesDroppedCallback m_FramesDropped = nullptr;
    void* m_FramesDroppedUserData = nullptr;
    double m_CorrectionFactor = 0.5;
    ResyncCallback m_Resync = nullptr;
    void* m_ResyncUserData = nullptr;
    SeekDoneCallback m_SeekDone = nullptr;
    void* m_SeekDoneUserData = nullptr;
    int64_t m_LastFrameIndex = -1;
    bool m_NoLastFrame = true;
};

// A platform player as a playback: its own time and rate answer the presentation clock.
class VideoNativePlayback : public VideoPlayback, public VideoPresentationClock
{
public:
    double GetPresentationTime() const override { return GetTime(); }
    double GetPresentationSpeed() const override { return double(GetPlaybackRate()); }
    VideoPresentationClock& GetPresentationClock() override { return *this; }
};
