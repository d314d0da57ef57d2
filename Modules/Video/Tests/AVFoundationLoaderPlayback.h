/*
 * Passes playback queries and commands straight to a media loader and keeps no state of its own
 * beyond the pointer. The pointer starts null and the forwarding methods use it unchecked, so it
 * has to be set before the first of them is called. Times cross this layer in seconds and are
 * converted to and from CMTime here. Frames are not delivered through this class.
 */
#pragma once
// A playback that owns a media loader the way the platform playback does, answering every question from it
// (the tests' and the fuzz target's owner of the loader).

#include "Modules/Video/Public/Base/VideoPlayback.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"

namespace avf_test
{
class LoaderPlayback : public VideoNativePlayback
{
public:
    AVFoundationMediaLoader* loader = nullptr;

    bool IsPlaying() const override { return loader->IsPlaying(); }
    bool CanSetTime() const override { return true; }
    double GetTime() const override { return ios::CMTimeGetSeconds(loader->GetCurrentTime()); }
    bool CanStep() const override { return loader->CanStep(); }
    bool GetLoop() const override { return loader->GetLoop(); }
    void SetLoop(bool loop) override { loader->SetLoop(loop); }
    uint32_t GetWidth() const override { return loader->GetWidth(); }
    uint32_t GetHeight() const override { return loader->GetHeight(); }
    float GetFrameRate() const override { return float(loader->GetFrameRate()); }
    float GetDuration() const override { return float(loader->GetDuration()); }
    // The cast cuts down, so the added 0.5 rounds to the nearest whole frame: 1 s at 29.97 gives
    // 30.47 and so 30, while 0.99 s at 30 gives 30.2 and also 30.
    uint64_t GetFrameCount() const override { return uint64_t(loader->GetDuration() * loader->GetFrameRate() + 0.5); }
    int32_t GetPixelFormat() const override { return loader->GetPixelFormat(); }
    int32_t GetStatus() const override { return loader->GetStatus(); }
    bool IsReady() const override { return loader->IsReady(); }
    uint16_t GetAudioTrackCount() const override { return loader->GetAudioTrackCount(); }
    core::string GetAudioLanguageCode(uint16_t track) const override { return loader->GetAudioLanguageCode(track); }
    uint16_t GetAudioChannelCount(uint16_t track) const override { return loader->GetAudioChannelCount(track); }
    uint32_t GetAudioSampleRate(uint16_t track) const override { return loader->GetAudioSampleRate(track); }
    bool CanSetDirectAudioVolume() const override { return true; }
    float GetDirectAudioVolume(uint16_t track) const override { return loader->GetDirectAudioVolume(track); }
    // The loader takes the value first and the track second, the reverse of this interface.
    // Numbers convert implicitly, so arguments passed in the wrong order would still compile; the
    // mute setter below swaps them too.
    void SetDirectAudioVolume(uint16_t track, float volume) override { loader->SetDirectAudioVolume(volume, track); }
    bool GetDirectAudioMute(uint16_t track) const override { return loader->GetDirectAudioMute(track); }
    void SetDirectAudioMute(uint16_t track, bool mute) override { loader->SetDirectAudioMute(mute, track); }
    void PlayImpl() override { loader->Play(); }
    void PauseImpl() override { loader->Pause(); }
    void StopImpl() override { loader->Stop(); }
    // Seconds become a CMTime in the loader's current time scale. The completion callback and its
    // user data are not used, so the end of a seek has to be observed on the loader.
    void SeekImpl(double time, SeekDoneCallback, void*) override
    {
        loader->SeekTo(ios::CMTimeMakeWithSeconds(time, loader->GetTimeScale()));
    }
    void SeekToFrameImpl(int64_t, SeekDoneCallback, void*) override {}
    void StepForward() override { loader->StepForward(); }
    float GetPlaybackRate() const override { return loader->GetPlaybackRate(); }
    void SetPlaybackRate(float rate) override { loader->SetPlaybackRate(rate); }
    // Returning false means no frame was written, and the index is left as the caller set it.
    bool GetFrameAtClock(Texture*, int64_t&) override { return false; }
};

} // namespace avf_test
