#pragma once
// The platform player as the engine's native playback: every operation answered by the media loader, each
// frame's pixel buffer turned upright into the player's texture. The factory makes it for platform formats.

#include "Modules/Video/Public/Base/VideoPlayback.h"

struct PlayerPriv;
struct VideoPlatformPlaybackArgs;

class AVFoundationVideoPlayback : public VideoNativePlayback
{
public:
    typedef void (*ErrorCallback)(void* target, const char* message);

    // Status 8 without the decode passes, 2 when the source does not open; the manager discards both.
    explicit AVFoundationVideoPlayback(const VideoPlatformPlaybackArgs& args);
    ~AVFoundationVideoPlayback() override;

    // Seconds into a clip of `duration` at media time `time`: wrapped when looping, else kept below the end.
    static double PlaybackTime(double time, double duration, bool loop);

    bool IsPlaying() const override;
    bool CanSetTime() const override { return true; }
    double GetTime() const override;
    bool CanStep() const override;
    bool GetLoop() const override;
    void SetLoop(bool loop) override;
    uint32_t GetWidth() const override;
    uint32_t GetHeight() const override;
    float GetFrameRate() const override;
    float GetDuration() const override;
    uint64_t GetFrameCount() const override;
    int32_t GetPixelFormat() const override;
    int32_t GetStatus() const override;
    bool IsReady() const override;
    uint16_t GetAudioTrackCount() const override;
    core::string GetAudioLanguageCode(uint16_t track) const override;
    uint16_t GetAudioChannelCount(uint16_t track) const override;
    uint32_t GetAudioSampleRate(uint16_t track) const override;
    bool CanSetDirectAudioVolume() const override { return true; }
    float GetDirectAudioVolume(uint16_t track) const override;
    void SetDirectAudioVolume(uint16_t track, float volume) override;
    bool GetDirectAudioMute(uint16_t track) const override;
    void SetDirectAudioMute(uint16_t track, bool mute) override;
    void Update() override;
    void PlayImpl() override;
    void PauseImpl() override;
    void StopImpl() override;
    void SeekImpl(double time, SeekDoneCallback completion, void* userData) override;
    void SeekToFrameImpl(int64_t frame, SeekDoneCallback completion, void* userData) override;
    void StepForward() override;
    float GetPlaybackRate() const override;
    void SetPlaybackRate(float rate) override;
    bool GetFrameAtClock(Texture* texture, int64_t& frameIndex) override;

    PlayerPriv* GetPlayerPriv() const { return m_Priv; }

private:
    static void ForwardError(void* playback, const core::string& message);

    PlayerPriv* m_Priv = nullptr;
    ErrorCallback m_Error = nullptr;
    void* m_ErrorTarget = nullptr;
};

// The playback manager's platform factory: platform formats (media types 0 and 1) with texture output.
namespace AVFoundationPlaybackFactory
{
bool CanPlay(int32_t mediaType, bool textureOutput);
VideoNativePlayback* Create(const VideoPlatformPlaybackArgs& args);
// Runs the current thread's run loop until the present moment.
void RunLoopOnce();
// Plugs the factory into the playback manager.
void Install();
} // namespace AVFoundationPlaybackFactory
