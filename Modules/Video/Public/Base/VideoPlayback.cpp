/*
 * Drives a playback through virtual implementation hooks and keeps what they share: the
 * presentation clock, the audio track table, the last presented frame index and the pending seek
 * callback. Play, pause and stop each run the hook, then switch the track providers, then move the
 * clock. Seeks and drift corrections both end in SeekImpl or SeekToFrameImpl but complete through
 * different static callbacks, so a correction never reports a user's seek as done. An audio track
 * gets its target first, is then connected to a provider and an output, and is checked on every
 * update until its output is released.
 */
#include "Modules/Video/Public/Base/VideoPlayback.h"

#include "Modules/Audio/Public/AudioSampleProviderChannel.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
AudioSource* ResolveSource(int32_t instanceID)
{
    return instanceID != 0 ? object_cast<AudioSource>(Object::IDToPointer(instanceID)) : nullptr;
}

// The track getter returns a reference, so an empty one that outlives the call is needed for
// tracks without a usable provider.
const AudioSampleProvider::Ref& NullProvider()
{
    static const AudioSampleProvider::Ref none;
    return none;
}
} // namespace

VideoPlayback::~VideoPlayback()
{
    m_AudioTracks.clear();
}

void VideoPlayback::SetProvidersPlaying(bool playing)
{
    for (VideoPlaybackAudioTrack& track : m_AudioTracks)
        if (track.provider)
            track.provider->SetOutputEnabled(playing);
}

void VideoPlayback::Play()
{
    PlayImpl();
    SetProvidersPlaying(true);
    GetPresentationClock().Start();
}

void VideoPlayback::Pause()
{
    PauseImpl();
    SetProvidersPlaying(false);
    GetPresentationClock().Pause();
}

void VideoPlayback::Stop()
{
    StopImpl();
    SetProvidersPlaying(false);
    GetPresentationClock().Stop();
}

// A paused clock still counts as started.
bool VideoPlayback::IsStarted() const
{
    const int32_t state = GetPresentationClock().GetState();
    return state == kVideoClockPlaying || state == kVideoClockPaused;
}

void VideoPlayback::SeekCompleted(void* data)
{
    VideoPlayback& playback = *static_cast<VideoPlayback*>(data);
    VideoPresentationClock& clock = playback.GetPresentationClock();
    clock.SetTime(clock.GetPresentationTime());
    // One report per request: later seeks of the playback's own (catch-up) must not repeat it.
    SeekDoneCallback done = playback.m_SeekDone;
    // Cleared before the call, so that a callback which starts another seek does not have its new
    // registration wiped afterwards.
    playback.m_SeekDone = nullptr;
    if (done != nullptr)
        done(playback.m_SeekDoneUserData);
}

void VideoPlayback::Seek(double time, SeekDoneCallback callback, void* userData)
{
    GetPresentationClock().SetSeekPending(true);
    // Stored before SeekImpl, so a completion arriving during that call already finds them. There
    // is one slot: a second request made before the first completes replaces its callback.
    m_SeekDone = callback;
    m_SeekDoneUserData = userData;
    SeekImpl(time, &SeekCompleted, this);
    // The jump to the new position must not be counted as dropped frames by the next UpdateFrame.
    m_NoLastFrame = true;
}

void VideoPlayback::SeekToFrame(int64_t frame, SeekDoneCallback callback, void* userData)
{
    GetPresentationClock().SetSeekPending(true);
    m_SeekDone = callback;
    m_SeekDoneUserData = userData;
    SeekToFrameImpl(frame, &SeekCompleted, this);
    m_NoLastFrame = true;
}

bool VideoPlayback::UpdateFrame(Texture* texture, int64_t* frameIndex)
{
    int64_t local = -1;
    int64_t& index = frameIndex != nullptr ? *frameIndex : local;
    const bool ok = GetSkipOnDrop() ? GetFrameAtClock(texture, index) : GetNextFrame(texture, index);
    if (!ok)
        return false;
    // While a seek is pending the frame counts as presented, but the last index stays untouched
    // and no drops are reported.
    if (GetPresentationClock().IsSeekPending())
        return true;
    if (!m_NoLastFrame && IsPlaying())
    {
        // Neighbouring indices give 0. When the index has wrapped, the frame count is added: with
        // 100 frames, going from 98 to 1 gives 1 - 98 - 1 + 100 = 2, the skipped frames 99 and 0.
        int64_t dropped = index - m_LastFrameIndex - 1;
        if (index <= m_LastFrameIndex)
            dropped += int64_t(GetFrameCount());
        if (dropped != 0 && m_FramesDropped != nullptr)
            m_FramesDropped(m_FramesDroppedUserData, dropped);
    }
    m_LastFrameIndex = index;
    // An index of -1 names no frame, so the next one has nothing to be compared with.
    m_NoLastFrame = index == -1;
    return true;
}

void VideoPlayback::SetTimeSource(const VideoTimeRecord* source, ResyncCallback callback, void* userData)
{
    GetPresentationClock().SetTimeSource(source);
    m_Resync = callback;
    m_ResyncUserData = userData;
}

void VideoPlayback::SetFrameDroppedCallback(FramesDroppedCallback callback, void* userData)
{
    m_FramesDropped = callback;
    m_FramesDroppedUserData = userData;
}

void VideoPlayback::SetPlaybackSpeed(float speed)
{
    const float previous = GetPlaybackRate();
    SetPlaybackRate(speed);
    // The rate is read back rather than taken from the argument, so the clock is told the rate the
    // implementation actually reports.
    GetPresentationClock().OnSpeedChanged(double(previous), double(GetPlaybackRate()));
}

void VideoPlayback::CorrectionCompleted(void* data)
{
    VideoPlayback& playback = *static_cast<VideoPlayback*>(data);
    playback.GetPresentationClock().SetCorrecting(false);
    if (playback.m_Resync != nullptr)
        playback.m_Resync(playback.m_ResyncUserData, playback.GetTime());
}

void VideoPlayback::SyncToTimeSource()
{
    // Without settable time, while not playing or at speed zero, no correction is attempted.
    if (!CanSetTime() || !IsPlaying() || GetPlaybackSpeed() == 0.0f)
        return;
    VideoPresentationClock& clock = GetPresentationClock();
    const double duration = double(GetDuration());
    double drift = 0.0;
    if (!clock.GetDrift(GetLoop(), drift, duration))
        return;
    const double fps = double(GetFrameRate());
    // Limits are in frames: at 30 fps drift is cut to about 0.67 s either way, and up to about
    // 0.17 s is tolerated and resets the factor.
    const double clamped = std::clamp(drift, -20.0 / fps, 20.0 / fps);
    if (std::fabs(clamped) <= 5.0 / fps)
    {
        m_CorrectionFactor = 0.5;
        return;
    }
    if (clamped < 0.0)
        m_CorrectionFactor = 0.5;
    // The seek aims ahead of the source by a share of the drift. With a drift of 0.4 s and factor
    // 0.5 that is 0.2 s ahead; if the next drift is again 0.4 s, the factor of 0.75 makes it 0.3
    // s.
    double target = clock.GetSourceTime() + std::fabs(clamped) * m_CorrectionFactor;
    if (GetLoop())
    {
        // In a 10 s loop a target of 10.1 s becomes 0.1 s; without looping it is held at the
        // duration below.
        if (target >= duration)
            target = std::fmod(target, duration);
        else if (target < 0.0)
            target = duration + target;
    }
    target = std::min(target, duration);
    if (target < 0.0)
        target = 0.0;
    // Repeated late corrections lead further ahead.
    if (clamped > 0.0)
        m_CorrectionFactor *= 1.5;
    // Set before the seek, because CorrectionCompleted clears it and may run during SeekImpl.
    clock.SetCorrecting(true);
    SeekImpl(target, &CorrectionCompleted, this);
}

// ---- audio tracks

void VideoPlayback::SetAudioTrackTarget(uint16_t track, bool enabled, bool apiOnly, AudioSource* source)
{
    m_AudioTracks.resize_initialized(size_t(track) + 1);
    VideoPlaybackAudioTrack& entry = m_AudioTracks[track];
    // Kept by instance ID, so a source destroyed later resolves to null. The separate flag still
    // tells a lost source from a track that never had one.
    entry.audioSource = source != nullptr ? source->GetInstanceID() : 0;
    entry.hasAudioSource = source != nullptr;
    entry.apiOnly = apiOnly;
    entry.enabled = enabled;
}

bool VideoPlayback::ConnectAudioTrack(uint16_t index, uint16_t channels, uint32_t sampleRate)
{
    // A track without channels or a sample rate has nothing to connect, which is not a failure.
    if (channels == 0 || sampleRate == 0)
        return true;
    if (index >= m_AudioTracks.size() || !m_AudioTracks[index].enabled)
        return false;
    VideoPlaybackAudioTrack& track = m_AudioTracks[index];
    const AudioSampleProvider::ProviderId id = AudioSampleProvider::Create(channels, sampleRate);
    if (id == 0 || !AudioSampleProvider::Acquire(id, track.provider))
        return false;
    // A provider created during playback would otherwise miss the switch made by Play.
    track.provider->SetOutputEnabled(IsPlaying());
    if (track.hasAudioSource)
    {
        AudioSource* source = ResolveSource(track.audioSource);
        // A persistent source is refused with an error; output stays null, so the track ends up
        // not ready and the call returns false.
        if (source != nullptr && source->IsPersistent())
            ErrorString("Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene.");
        else if (source != nullptr)
        {
            track.output = AudioSampleProviderChannel::Create(id);
            if (track.output != nullptr)
                source->AddExternalChannel(track.output->GetChannel());
        }
        track.ready = track.output != nullptr;
        return track.ready;
    }
    // Script-only tracks need no output channel: the provider alone makes them ready.
    if (track.apiOnly)
        track.ready = true;
    else
    {
        track.output = AudioSampleProviderChannel::Create(id);
        track.ready = track.output != nullptr;
    }
    return track.ready;
}

void VideoPlayback::ReleaseTrackOutput(VideoPlaybackAudioTrack& track)
{
    if (track.output == nullptr)
        return;
    // The channel is detached from a source that still exists before it is destroyed.
    AudioSource* source = track.hasAudioSource ? ResolveSource(track.audioSource) : nullptr;
    if (source != nullptr)
        source->RemoveExternalChannel(track.output->GetChannel());
    AudioSampleProviderChannel::Destroy(track.output);
}

void VideoPlayback::ReleaseAudio()
{
    for (VideoPlaybackAudioTrack& track : m_AudioTracks)
    {
        ReleaseTrackOutput(track);
        if (track.provider)
        {
            // The ID is read through the reference, so the reference is dropped last.
            AudioSampleProvider::Remove(track.provider->GetId());
            track.provider.Reset();
        }
    }
}

void VideoPlayback::ClearAudioBuffers()
{
    for (VideoPlaybackAudioTrack& track : m_AudioTracks)
        if (track.provider)
            track.provider->DiscardQueuedFrames();
}

// True for script-only tracks and for those whose source still exists; a direct output does not
// count.
bool VideoPlayback::HasAudioTarget(uint16_t track) const
{
    return track < m_AudioTracks.size() &&
           (m_AudioTracks[track].apiOnly || ResolveSource(m_AudioTracks[track].audioSource) != nullptr);
}

bool VideoPlayback::IsAudioTrackEnabled(uint16_t track) const
{
    return track < m_AudioTracks.size() && m_AudioTracks[track].enabled;
}

const AudioSampleProvider::Ref& VideoPlayback::GetAudioTrackProvider(uint16_t track) const
{
    if (track < m_AudioTracks.size() && m_AudioTracks[track].ready)
        return m_AudioTracks[track].provider;
    return NullProvider();
}

uint32_t VideoPlayback::GetAudioTrackProviderId(uint16_t track) const
{
    const AudioSampleProvider::Ref& provider = GetAudioTrackProvider(track);
    return provider ? provider->GetId() : 0;
}

void VideoPlayback::Update()
{
    for (uint16_t index = 0; index < m_AudioTracks.size(); ++index)
    {
        VideoPlaybackAudioTrack& track = m_AudioTracks[index];
        // A track that has lost its ready state is not revived here.
        if (track.output == nullptr || !track.ready)
            continue;
        const bool alive = track.output->GetChannel().IsValid();
        if (track.hasAudioSource)
        {
            // A source-bound track needs both its channel and its source alive; losing either
            // releases the output.
            track.ready = alive && ResolveSource(track.audioSource) != nullptr;
            if (!track.ready)
                ReleaseTrackOutput(track);
        }
        else if (alive)
        {
            // Direct tracks get their volume on each update, with mute applied as volume 0.
            AudioSampleProviderChannel::SetVolume(track.output,
                                                  GetDirectAudioMute(index) ? 0.0f : GetDirectAudioVolume(index));
            track.ready = true;
        }
        else
        {
            track.ready = false;
            ReleaseTrackOutput(track);
        }
    }
}
