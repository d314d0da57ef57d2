/*
 * Builds a player around one PlayerPriv, which ties the media loader to the blitter, and passes
 * nearly every query and command straight to that loader. The constructor wires the callbacks and
 * opens the source, Update flushes the loader's deferred work, and GetFrameAtClock asks PlayerPriv
 * for the frame at the loader's current time. Errors travel the other way, through a static
 * function that recovers the object from an untyped pointer. The forwards rely on m_Priv and its
 * loader being set from construction to destruction. The functions at the end let the playback
 * manager create these objects.
 */
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"

#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"
#include "Modules/Video/Public/Media/AVFoundation/PlayerPriv.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include "iOS/RunLoop.h"

#include <cmath>

AVFoundationVideoPlayback::AVFoundationVideoPlayback(const VideoPlatformPlaybackArgs& args)
    : m_Error(reinterpret_cast<ErrorCallback>(args.errorCallback)), m_ErrorTarget(args.userData)
{
    m_Priv = ZORVA_NEW(PlayerPriv, kMemVideo)();
    // The loader is given m_Priv on the next line and finds the playback through it, so the back
    // pointer is set first.
    m_Priv->playback = this;
    m_Priv->loader = AVFoundationMediaLoader::Create(m_Priv, args.splitAlpha);
    AVFoundationMediaLoader& loader = *m_Priv->loader;
    if (!IsVideoDecodeAvailable())
        loader.SetStatus(8);
    m_Priv->splitAlphaAllowed = true;

    // The callbacks are in place before either open call, so an error raised while the source
    // opens already has a receiver.
    loader.SetErrorCallback(&ForwardError, this);
    loader.SetReadyCallback(args.readyJob, args.userData);
    loader.SetReachedEndCallback(args.reachedEnd, args.userData);

    // A loader that already carries a status, such as the 8 set above, gets no source. The loader
    // itself stays in place, so GetStatus can still report the reason.
    if (loader.GetStatus() != 0)
        return;
    const core::string source = args.url != nullptr ? args.url : "";
    // Offset 0 with size 5000 is still a byte range, so both values must be zero before the source
    // is treated as a URL.
    if (args.dataOffset != 0 || args.dataSize != 0)
    {
        m_Priv->splitAlphaAllowed = true;
        loader.OpenWithFile(source, args.dataOffset, args.dataSize);
    }
    else
    {
        m_Priv->splitAlphaAllowed = false;
        loader.OpenWithURL(source);
    }
}

AVFoundationVideoPlayback::~AVFoundationVideoPlayback()
{
    if (m_Priv == nullptr)
        return;
    // Output stops while the playback and its audio still exist. m_Priv is freed last because the
    // loader was created with a pointer to it.
    m_Priv->loader->StopOutput();
    ReleaseAudio();
    // The last reference closes the loader.
    m_Priv->loader.reset();
    ZORVA_DELETE(m_Priv, kMemVideo);
    m_Priv = nullptr;
}

// Receives the pointer registered in the constructor. The text handed on is the message's own
// buffer, so a receiver that needs it after the call must copy it.
void AVFoundationVideoPlayback::ForwardError(void* playback, const core::string& message)
{
    const AVFoundationVideoPlayback* self = static_cast<AVFoundationVideoPlayback*>(playback);
    if (self->m_Error != nullptr)
        self->m_Error(self->m_ErrorTarget, message.c_str());
}

double AVFoundationVideoPlayback::PlaybackTime(double time, double duration, bool loop)
{
    // With a zero duration std::fmod would give NaN and the clamp below a tiny negative time.
    if (duration == 0.0)
        return 0.0;
    // At 23.5 s a looping 10 s clip is at 3.5 s, and at exactly 10 s it is back at 0.
    if (loop)
        return std::fmod(time, duration);
    // Past 2 the subtraction rounds back to the duration itself; the time must stay short of the end.
    const double last = std::min(duration - 0x1p-52, std::nextafter(duration, 0.0));
    // For a 10 s clip a time of 12 gives the largest double below 10. For a 1 s clip the
    // subtraction is the smaller of the two and wins.
    return std::min(time, last);
}

double AVFoundationVideoPlayback::GetTime() const
{
    const AVFoundationMediaLoader* loader = m_Priv->loader.get();
    const double duration = loader->GetDuration();
    return PlaybackTime(ios::CMTimeGetSeconds(loader->GetCurrentTime()), duration, loader->GetLoop());
}

bool AVFoundationVideoPlayback::IsPlaying() const { return m_Priv->loader->IsPlaying(); }
bool AVFoundationVideoPlayback::CanStep() const { return m_Priv->loader->CanStep(); }
bool AVFoundationVideoPlayback::GetLoop() const { return m_Priv->loader->GetLoop(); }
void AVFoundationVideoPlayback::SetLoop(bool loop) { m_Priv->loader->SetLoop(loop); }
uint32_t AVFoundationVideoPlayback::GetWidth() const { return m_Priv->loader->GetWidth(); }
uint32_t AVFoundationVideoPlayback::GetHeight() const { return m_Priv->loader->GetHeight(); }
float AVFoundationVideoPlayback::GetFrameRate() const { return float(m_Priv->loader->GetFrameRate()); }
float AVFoundationVideoPlayback::GetDuration() const { return float(m_Priv->loader->GetDuration()); }
// The product in float: 10 s at 29.97 is 299 frames, not 300.
uint64_t AVFoundationVideoPlayback::GetFrameCount() const { return uint64_t(GetDuration() * GetFrameRate()); }
int32_t AVFoundationVideoPlayback::GetPixelFormat() const { return m_Priv->loader->GetPixelFormat(); }
int32_t AVFoundationVideoPlayback::GetStatus() const { return m_Priv->loader->GetStatus(); }
bool AVFoundationVideoPlayback::IsReady() const { return m_Priv->loader->IsReady(); }
uint16_t AVFoundationVideoPlayback::GetAudioTrackCount() const { return m_Priv->loader->GetAudioTrackCount(); }

core::string AVFoundationVideoPlayback::GetAudioLanguageCode(uint16_t track) const
{
    return m_Priv->loader != nullptr ? m_Priv->loader->GetAudioLanguageCode(track) : core::string();
}

uint16_t AVFoundationVideoPlayback::GetAudioChannelCount(uint16_t track) const
{
    return m_Priv->loader->GetAudioChannelCount(track);
}
uint32_t AVFoundationVideoPlayback::GetAudioSampleRate(uint16_t track) const
{
    return m_Priv->loader->GetAudioSampleRate(track);
}
float AVFoundationVideoPlayback::GetDirectAudioVolume(uint16_t track) const
{
    return m_Priv->loader->GetDirectAudioVolume(track);
}
void AVFoundationVideoPlayback::SetDirectAudioVolume(uint16_t track, float volume)
{
    // The loader takes the value first and the track second, the reverse of this method. Both
    // types convert implicitly, so swapped arguments would still compile.
    m_Priv->loader->SetDirectAudioVolume(volume, track);
}
bool AVFoundationVideoPlayback::GetDirectAudioMute(uint16_t track) const
{
    return m_Priv->loader->GetDirectAudioMute(track);
}
void AVFoundationVideoPlayback::SetDirectAudioMute(uint16_t track, bool mute)
{
    // The order is reversed here too, and a bool and a track number would also convert without an
    // error.
    m_Priv->loader->SetDirectAudioMute(mute, track);
}

void AVFoundationVideoPlayback::Update()
{
    VideoPlayback::Update();
    // The loader's deferred work runs here only, on the main thread.
    m_Priv->loader->UpdateQueueFlush();
}

void AVFoundationVideoPlayback::PlayImpl() { m_Priv->loader->Play(); }
void AVFoundationVideoPlayback::PauseImpl() { m_Priv->loader->Pause(); }
void AVFoundationVideoPlayback::StopImpl() { m_Priv->loader->Stop(); }

void AVFoundationVideoPlayback::SeekImpl(double time, SeekDoneCallback completion, void* userData)
{
    AVFoundationMediaLoader& loader = *m_Priv->loader;
    // The target is expressed in the loader's own time scale: with a scale of 600, 1.5 s becomes
    // 900/600.
    loader.SeekTo(ios::CMTimeMakeWithSeconds(time, loader.GetTimeScale()), true, completion, userData, ios::kCMTimeZero,
                  ios::kCMTimeZero);
}

void AVFoundationVideoPlayback::SeekToFrameImpl(int64_t frame, SeekDoneCallback completion, void* userData)
{
    // Frame 45 at 30 frames per second seeks to 1.5 s. The rate comes from the loader directly,
    // not from GetFrameRate, which narrows it to float.
    SeekImpl(double(frame) / m_Priv->loader->GetFrameRate(), completion, userData);
}

void AVFoundationVideoPlayback::StepForward() { m_Priv->loader->StepForward(); }
float AVFoundationVideoPlayback::GetPlaybackRate() const { return m_Priv->loader->GetPlaybackRate(); }
void AVFoundationVideoPlayback::SetPlaybackRate(float rate) { m_Priv->loader->SetPlaybackRate(rate); }

bool AVFoundationVideoPlayback::GetFrameAtClock(Texture* texture, int64_t& frameIndex)
{
    // frameIndex is written only when a frame was drawn. On false, whether the player is not ready
    // or no new frame is due, the caller's value stays as it was.
    if (!IsReady())
        return false;
    const ios::CMTime now = m_Priv->loader != nullptr ? m_Priv->loader->GetCurrentTime() : ios::kCMTimeZero;
    return m_Priv->UpdateTexture(texture, now, &frameIndex);
}

namespace AVFoundationPlaybackFactory
{
bool CanPlay(int32_t mediaType, bool textureOutput)
{
    return (mediaType == 0 || mediaType == 1) && textureOutput;
}

VideoNativePlayback* Create(const VideoPlatformPlaybackArgs& args)
{
    // The object is returned even when its source did not open, so the caller has to look at
    // GetStatus before using it.
    return ZORVA_NEW(AVFoundationVideoPlayback, kMemVideo)(args);
}

void RunLoopOnce()
{
    // Zero seconds means handling what is ready without waiting. The texture caches dispatch their
    // finished releases to this same loop, so those releases run only when it does.
    ios::RunLoop::Main().RunOnce(0.0);
}

void Install()
{
    SetVideoPlatformPlaybackFactory(&Create);
}
} // namespace AVFoundationPlaybackFactory
