/*
 * Runs one video from its source to the script events it raises. Prepare() opens a playback for
 * the clip or URL, and Update() waits until it is ready, applies settings and held-back seeks,
 * then pulls frames into the output texture. Play, pause and seek requests made before that point
 * are remembered in flags and applied once preparation ends. Playback callbacks mostly just queue
 * events, which are delivered to script at the end of Update(). Stop() is the common way out for
 * errors, disabling, reset and destruction.
 */
#include "Modules/Video/Public/VideoPlayer.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/VideoPlayback.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/VideoClip.h"
#include "Modules/Video/Public/VideoManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/VideoScriptingClasses.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(VideoPlayer, 328, kTypeNoFlags, &VideoPlayer::InitializeClass, nullptr,
                                      &VideoPlayer::CleanupClass)

namespace
{
// Indexed by the playback's status code, so the order matters. A null entry has no text of its
// own, and ErrorMessage() prints the number instead.
const char* const kErrorTexts[] = {nullptr,
                                   "Out of memory.",
                                   "Cannot read file.",
                                   nullptr,
                                   "Bad parameters.",
                                   "No data.",
                                   "Bad permissions.",
                                   "Device not available.",
                                   "Resource not availble.",
                                   "Network error."};

// Only spaces and tabs at the two ends go, inner ones stay. Text made of blanks alone makes both
// indices meet and gives an empty string.
core::string TrimBlanks(const core::string& text)
{
    size_t first = 0, end = text.size();
    while (first < end && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (end > first && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return core::string(text.c_str() + first, end - first);
}

// Existing entries keep their values and only the tail changes: {0.5} grown to three with a fill
// of 1.0 becomes {0.5, 1.0, 1.0}.
template <class T> void ResizeFilled(dynamic_array<T>& values, size_t count, const T& fill)
{
    while (values.size() > count)
        values.pop_back();
    while (values.size() < count)
        values.push_back(fill);
}
} // namespace

VideoPlayer::VideoPlayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

VideoPlayer::~VideoPlayer()
{
    // The playback holds this object as the user pointer of its callbacks, so it has to be
    // released before the player goes away.
    Stop();
}

void VideoPlayer::InitializeClass()
{
    VideoManager::Create();
}

void VideoPlayer::CleanupClass()
{
    VideoManager::Destroy();
}

// The order, names and Align() calls form the serialized layout. Moving a field or dropping an
// alignment changes how stored data is read.
template <class TransferFunction> void VideoPlayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_VideoClip, "m_VideoClip");
    transfer.Transfer(m_TargetCameraAlpha, "m_TargetCameraAlpha");
    transfer.Transfer(m_TargetCamera3DLayout, "m_TargetCamera3DLayout");
    transfer.Transfer(m_TargetCamera, "m_TargetCamera");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TimeReference, "m_TimeReference");
    transfer.Transfer(m_TargetMaterialRenderer, "m_TargetMaterialRenderer");
    // Stored by name, kept as the property's id.
    FastPropertyName name;
    name.index = m_TargetMaterialProperty;
    // An id of -1 means no property and is written as an empty string. The name is stored because
    // the id is looked up again with GetPropertyID() on reading.
    core::string property = m_TargetMaterialProperty != -1 ? core::string(name.GetName()) : core::string();
    transfer.Transfer(property, "m_TargetMaterialProperty");
    transfer.Align();
    if (transfer.IsReading())
        m_TargetMaterialProperty = property.empty() ? -1 : GetPropertyID(property.c_str());
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_DataSource, "m_DataSource");
    transfer.Transfer(m_PlaybackSpeed, "m_PlaybackSpeed");
    transfer.Transfer(m_AudioOutputMode, "m_AudioOutputMode");
    transfer.Transfer(m_TargetAudioSources, "m_TargetAudioSources");
    transfer.Align();
    transfer.Transfer(m_DirectAudioVolumes, "m_DirectAudioVolumes");
    transfer.Align();
    transfer.Transfer(m_Url, "m_Url");
    transfer.Align();
    transfer.Transfer(m_EnabledAudioTracks, "m_EnabledAudioTracks");
    transfer.Align();
    transfer.Transfer(m_DirectAudioMutes, "m_DirectAudioMutes");
    transfer.Align();
    transfer.Transfer(m_ControlledAudioTrackCount, "m_ControlledAudioTrackCount");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Transfer(m_SkipOnDrop, "m_SkipOnDrop");
    transfer.Transfer(m_Looping, "m_Looping");
    transfer.Transfer(m_WaitForFirstFrame, "m_WaitForFirstFrame");
    transfer.Transfer(m_FrameReadyEventEnabled, "m_FrameReadyEventEnabled");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(VideoPlayer)

bool VideoPlayer::IsActiveAndEnabledHere() const
{
    return GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

VideoClip* VideoPlayer::ResolvedClip() const
{
    return m_VideoClip;
}

bool VideoPlayer::HasSource() const
{
    // A clip or a URL counts only when the data source selects it, so a URL left over in clip mode
    // does not make a source.
    return m_DataSource == kVideoSourceClip ? ResolvedClip() != nullptr
                                            : m_DataSource == kVideoSourceUrl && !m_Url.empty();
}

// Opens the playback and returns without waiting for it. Update() later notices that it is ready
// and finishes the work in OnPrepared(). Calling this again while a playback exists does nothing.
void VideoPlayer::Prepare()
{
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Cannot Prepare a disabled VideoPlayer", GetInstanceID());
        return;
    }
    if (m_Playback != nullptr)
        return;
    bool fromUrl = false;
    if (VideoClip* clip = ResolvedClip())
    {
        // Raised before the playback is created. While it is set, seeks are stored instead of
        // being sent to the playback, and OnPrepared() clears it.
        m_Preparing = true;
        if (m_DataSource == kVideoSourceClip)
            m_Playback = CreateVideoPlaybackFromClip(
                clip->m_ExternalResources.m_Source.c_str(), clip->m_OriginalPath.c_str(),
                clip->m_ExternalResources.m_Offset, clip->m_ExternalResources.m_Size, clip->m_Format, true,
                clip->m_HasSplitAlpha, reinterpret_cast<void*>(&VideoPlayer::OnError), nullptr,
                &VideoPlayer::OnReachedEnd, this, false);
        else
            fromUrl = !m_Url.empty();
    }
    else
    {
        if (m_Url.empty())
            return;
        m_Preparing = true;
        fromUrl = true;
    }
    if (fromUrl && m_DataSource == kVideoSourceUrl)
        m_Playback = CreateVideoPlaybackFromURL(m_Url.c_str(), true, reinterpret_cast<void*>(&VideoPlayer::OnError),
                                                nullptr, &VideoPlayer::OnReachedEnd, this, false);
    if (m_Playback == nullptr)
    {
        // Nothing was opened, so no preparation is running. Code 0 makes the error message name
        // the source without adding a reason.
        m_Preparing = false;
        ReportError(0);
        return;
    }
    m_Playback->SetFrameDroppedCallback(&VideoPlayer::OnFramesDropped, this);
    m_Playback->SetSkipOnDrop(m_SkipOnDrop);
    // The value is read back because the playback may not accept the request. A playback that
    // cannot change the setting is treated as skipping, which also decides how GetTime() computes
    // its result.
    m_SkipOnDrop = m_Playback->GetSkipOnDrop();
    if (!m_SkipOnDrop && !m_Playback->CanSetSkipOnDrop())
        m_SkipOnDrop = true;
    ApplyTimeReference();
    ConfigureAudioTracks();
    // A new playback starts unprepared. Play() calls Prepare() before it sets m_PlayAfterPrepare,
    // so clearing that flag here does not lose the request being made.
    m_Prepared = false;
    m_FirstFrameShown = false;
    m_PlayAfterPrepare = false;
    UpdateCameraHook(m_RenderMode);
}

void VideoPlayer::ApplyTimeReference()
{
    if (m_Playback == nullptr)
        return;
    // Stays null for any other time reference, and for the shared clock when no manager exists.
    // The playback is then given no external time source.
    const VideoTimeRecord* source = nullptr;
    if (m_TimeReference == kVideoTimeSharedClock && GetVideoManager() != nullptr)
        source = &GetVideoManager()->GetSharedTime();
    else if (m_TimeReference == kVideoTimePlayerClock)
        source = &m_OwnTime;
    m_Playback->SetTimeSource(source, &VideoPlayer::OnClockResync, this);
}

// Decides for each controlled track whether it is switched on and where its sound goes. The direct
// and AudioSource modes need a working audio manager, while the provider mode does not.
void VideoPlayer::ConfigureAudioTracks()
{
    if (m_Playback == nullptr || m_AudioOutputMode == kVideoAudioNone)
        return;
    AudioManager* audio = GetAudioManagerPtr();
    const bool audioOn = audio != nullptr && !audio->IsAudioDisabled();
    const bool direct = m_Playback->CanSetDirectAudioVolume() && audioOn;
    int32_t requested = 0;
    for (uint16_t track = 0; track < m_ControlledAudioTrackCount; ++track)
    {
        AudioSource* target = nullptr;
        bool usable;
        if (m_AudioOutputMode == kVideoAudioThroughAudioSource && audioOn)
        {
            // The source list may be shorter than the track count. A track without an entry, or
            // with an empty one, has no target and is switched off below.
            target = track < m_TargetAudioSources.size() ? static_cast<AudioSource*>(m_TargetAudioSources[track])
                                                          : nullptr;
            usable = target != nullptr;
        }
        else
            usable = m_AudioOutputMode == kVideoAudioProviderOnly || direct;
        const bool wanted = track < m_EnabledAudioTracks.size() && m_EnabledAudioTracks[track];
        m_Playback->SetAudioTrackTarget(track, wanted && usable, m_AudioOutputMode == kVideoAudioProviderOnly, target);
        // Counts the tracks asked for, not those that can be heard, so the warning below appears
        // once per call and only if some track was wanted.
        requested += wanted ? 1 : 0;
    }
    if (m_AudioOutputMode == kVideoAudioDirect && requested > 0 && !direct)
        WarningStringObject("Direct audio output mode not yet supported for this VideoPlayer backend. Use the "
                            "AudioSource output mode instead.",
                            GetInstanceID());
}

// Sets one play condition and starts the playback only when all three hold. A value outside the
// range sets nothing and just evaluates the conditions again.
void VideoPlayer::Play(int32_t condition)
{
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Cannot Play a disabled VideoPlayer", GetInstanceID());
        return;
    }
    if (condition >= 0 && condition <= kVideoPlayRequested)
    {
        m_PlayConditions[condition] = true;
        // Only an explicit request opens the source. The host and application conditions alone
        // never create a playback.
        if (condition == kVideoPlayRequested)
            Prepare();
    }
    if (!m_PlayConditions[kVideoPlayHost] || !m_PlayConditions[kVideoPlayAppActive] ||
        !m_PlayConditions[kVideoPlayRequested])
    {
        // A missing condition actively pauses a running playback, and the conditions already set
        // are kept for the next call.
        if (m_Playback != nullptr)
            m_Playback->Pause();
        return;
    }
    if (m_Playback != nullptr && m_Playback->IsPlaying())
        return;
    if (!m_Looping)
    {
        // Rounds to the nearest frame so that playing again from the last one restarts the video.
        // With 300 frames at 30 per second, a time of 9.97 s gives frame 299, and 299 <= 299 seeks
        // to 0. A looping player skips this.
        const int64_t frame = int64_t(GetTime() * double(GetFrameRate()) + 0.5);
        if (int64_t(GetFrameCount()) - 1 <= frame)
            SeekToTime(0.0);
    }
    if (m_Playback == nullptr)
        return;
    // Starts now if preparation is over or the first frame need not be waited for. Otherwise the
    // request is remembered, and OnPrepared() calls Play() again.
    if ((m_Prepared && !m_Preparing) || !m_WaitForFirstFrame)
    {
        m_Playback->Play();
        Queue(kVideoEventStarted);
    }
    else
        m_PlayAfterPrepare = true;
}

// Drops the play request, the playback and the resources used for output. It can be called
// repeatedly and without a playback. Events already queued are kept, so an error reported just
// before is still delivered.
void VideoPlayer::Stop()
{
    m_PlayConditions[kVideoPlayRequested] = false;
    if (m_Playback != nullptr)
    {
        // The member is cleared before the playback is stopped, so a callback raised during the
        // stop finds no playback to act on.
        VideoPlayback* playback = m_Playback;
        m_Playback = nullptr;
        m_Prepared = false;
        m_FirstFrameShown = false;
        m_Preparing = false;
        playback->Stop();
        ReleaseVideoPlayback(playback);
    }
    // -1.0 is the mark for no pending seek, shared by the time and frame variants.
    m_PendingSeek = -1.0;
    // Passing kVideoRenderNone leaves m_RenderMode itself untouched, so the next Prepare() can
    // hook the camera up again.
    UpdateCameraHook(kVideoRenderNone);
    ApplyMaterialOverride(kVideoRenderNone);
    ReleaseOutputTexture();
    ReleaseQuadGeometry();
}

void VideoPlayer::SeekToTime(double time)
{
    // Before the playback is ready only the latest request is kept. A time and a frame share one
    // slot, and m_PendingSeekIsTime tells which of the two it is.
    if (m_Playback == nullptr || m_Preparing)
    {
        m_PendingSeek = time;
        m_PendingSeekIsTime = true;
        return;
    }
    // Only a direct seek passes the completion callback. One that was held back is sent without it
    // and raises no SeekCompleted event.
    m_Playback->Seek(time, &VideoPlayer::OnSeekCompleted, this);
    m_PendingSeek = -1.0;
}

void VideoPlayer::SeekToFrame(int64_t frame)
{
    if (m_Playback == nullptr || m_Preparing)
    {
        m_PendingSeek = double(frame);
        m_PendingSeekIsTime = false;
        return;
    }
    m_Playback->SeekToFrame(frame, &VideoPlayer::OnSeekCompleted, this);
    m_PendingSeek = -1.0;
}

void VideoPlayer::ApplyPendingSeek()
{
    if (m_PendingSeek == -1.0)
        return;
    if (m_PendingSeekIsTime)
    {
        if (m_Playback == nullptr || m_Preparing)
            return;
        m_Playback->Seek(m_PendingSeek, nullptr, nullptr);
        m_PendingSeek = -1.0;
        return;
    }
    // The frame number was stored as a double, which is exact for whole numbers up to 2^53, so the
    // conversion back loses nothing in that range.
    const int64_t frame = int64_t(m_PendingSeek);
    if (m_Playback == nullptr || m_Preparing)
        return;
    m_Playback->SeekToFrame(frame, nullptr, nullptr);
    m_PendingSeek = -1.0;
}

double VideoPlayer::GetTime() const
{
    if (m_Playback == nullptr)
        return 0.0;
    if (m_SkipOnDrop)
        return m_Playback->GetTime();
    // Without skipping, time follows the last frame delivered: index 75 at 25 frames per second is
    // 3.0 s. An index of -1 is raised to 0, and a rate of 0 returns early to avoid the division.
    const float rate = m_Playback->GetFrameRate();
    if (rate <= 0.0f)
        return 0.0;
    return std::max(0.0, double(m_Playback->GetLastFrameIndex()) / double(rate));
}

float VideoPlayer::GetFrameRate() const
{
    // The playback's own rate is preferred once it is prepared. Until then, or if it reports none,
    // the clip's imported value is used, and a URL source gives 0.
    if (m_Playback != nullptr && m_Prepared && m_Playback->GetFrameRate() > 0.0f)
        return m_Playback->GetFrameRate();
    if (m_DataSource == kVideoSourceClip)
        if (VideoClip* clip = ResolvedClip())
            return float(clip->m_FrameRate);
    return 0.0f;
}

uint64_t VideoPlayer::GetFrameCount() const
{
    // Follows the same order as GetFrameRate(). A result of 0 means the length is not known yet,
    // or that there is no source.
    if (m_Playback != nullptr && m_Prepared && m_Playback->GetFrameCount() != 0)
        return m_Playback->GetFrameCount();
    if (m_DataSource == kVideoSourceClip)
        if (VideoClip* clip = ResolvedClip())
            return clip->m_FrameCount;
    return 0;
}

// One step of the player: detect readiness, handle errors, fetch a frame, advance the playback,
// then deliver events. Each stage tests m_Playback again because the error stage may have released
// it.
void VideoPlayer::Update()
{
    bool becamePrepared = false;
    if (m_Playback != nullptr && !m_Prepared && m_Playback->IsReady())
    {
        m_Prepared = true;
        AcquireOutputTexture();
        becamePrepared = true;
    }
    // The error text is queued before Stop(), while the dispatch below still runs, so scripts hear
    // of the failure in the same update. A playback that became ready and failed at once never
    // reaches OnPrepared().
    if (m_Playback != nullptr && m_Playback->GetStatus() != 0)
    {
        ReportError(m_Playback->GetStatus());
        Stop();
    }
    // The update that completes preparation only applies settings and may start playing. Frames
    // are fetched from the next update on.
    if (becamePrepared && m_Playback != nullptr)
        OnPrepared();
    else if (m_Playback != nullptr && m_Prepared && IsActiveAndEnabledHere() && GetOutputTexture() != nullptr &&
             m_Playback->IsStarted())
    {
        // Remembered because UpdateFrame() may succeed without moving to a new frame. FrameReady
        // is queued only when the index has changed.
        const int64_t before = m_Playback->GetLastFrameIndex();
        int64_t index = -1;
        if (m_Playback->UpdateFrame(GetOutputTexture(), &index))
        {
            // The flag is raised before the material override is applied again, and this happens
            // once for each opened playback because Prepare() and Stop() lower it.
            if (!m_FirstFrameShown)
            {
                m_FirstFrameShown = true;
                ApplyMaterialOverride(m_RenderMode);
            }
            if (index != before && m_FrameReadyEventEnabled)
            {
                VideoEvent& event = m_EventQueue.emplace_back();
                event.kind = kVideoEventFrameReady;
                event.frame = index;
            }
        }
    }
    if (m_Playback != nullptr)
        m_Playback->Update();
    // Script handlers run last because they may stop this player. By now nothing in this update
    // uses the playback any more.
    DispatchEvents();
}

void VideoPlayer::OnPrepared()
{
    // Has to come first: ApplyPendingSeek() and Play() both hold back while the flag is set.
    // Settings and the seek then go in before playing starts, so the playback does not begin at
    // the wrong speed or place.
    m_Preparing = false;
    ApplySettingsToPlayback();
    ApplyPendingSeek();
    if (m_PlayAfterPrepare)
        Play(kVideoPlayRequested);
    // Queued after the play request has been handled, so a waiting Play() puts its Started event
    // ahead of PrepareCompleted.
    Queue(kVideoEventPrepareCompleted);
}

void VideoPlayer::ApplySettingsToPlayback()
{
    // The camera and material parts apply even without a playback. The remaining settings are lost
    // here if none exists, and are sent when OnPrepared() calls this again.
    UpdateCameraHook(m_RenderMode);
    ApplyMaterialOverride(m_RenderMode);
    if (m_Playback == nullptr)
        return;
    m_Playback->SetPlaybackSpeed(m_PlaybackSpeed);
    m_Playback->SetLoop(m_Looping);
    m_Playback->SetSkipOnDrop(m_SkipOnDrop);
    // The volume and mute lists are checked separately against the track number, since either may
    // be shorter than the controlled count.
    for (uint16_t track = 0; track < m_ControlledAudioTrackCount; ++track)
    {
        if (track < m_DirectAudioVolumes.size())
            m_Playback->SetDirectAudioVolume(track, m_DirectAudioVolumes[track]);
        if (track < m_DirectAudioMutes.size())
            m_Playback->SetDirectAudioMute(track, m_DirectAudioMutes[track]);
    }
}

// A looping video only reports the event. For any other, the request is withdrawn, so a later
// application resume does not start it again.
void VideoPlayer::OnLoopPointReached()
{
    if (!m_Looping)
    {
        m_PlayConditions[kVideoPlayRequested] = false;
        if (m_Playback != nullptr)
            m_Playback->Pause();
        m_PlayAfterPrepare = false;
        m_PendingSeek = -1.0;
    }
    Queue(kVideoEventLoopPointReached);
}

// The requested condition is left alone, which is what lets Play(kVideoPlayAppActive) continue the
// video afterwards. If preparation ends during the pause nothing starts, because the waiting play
// is cancelled. Resuming while still preparing sets it again.
void VideoPlayer::PauseForApplication()
{
    m_PlayConditions[kVideoPlayAppActive] = false;
    if (m_Playback != nullptr)
        m_Playback->Pause();
    m_PlayAfterPrepare = false;
    m_PendingSeek = -1.0;
}

core::string VideoPlayer::ErrorMessage(int32_t code) const
{
    core::string message = "VideoPlayer cannot play ";
    if (m_DataSource == kVideoSourceClip)
    {
        if (VideoClip* clip = ResolvedClip())
        {
            message += "clip : ";
            message += clip->m_OriginalPath;
        }
    }
    else if (m_DataSource == kVideoSourceUrl)
    {
        message += "url : ";
        message += m_Url;
    }
    if (code != 0)
    {
        message += "\n\n";
        // Code 5 adds "No data.", while code 3 has a null entry and 10 lies past the table, so
        // both of these print their number.
        const bool known = code > 0 && code < int32_t(sizeof(kErrorTexts) / sizeof(kErrorTexts[0])) &&
                           kErrorTexts[code] != nullptr;
        message += known ? core::string(kErrorTexts[code]) : Format("Unexpected error code (%d).", code);
    }
    return message;
}

void VideoPlayer::ReportError(int32_t code)
{
    QueueMessage(ErrorMessage(code));
}

// Only records the event. Script is not called from here, so this can be used in the middle of a
// state change.
void VideoPlayer::Queue(VideoEventKind kind)
{
    m_EventQueue.emplace_back().kind = kind;
}

void VideoPlayer::QueueMessage(const core::string& message)
{
    VideoEvent& event = m_EventQueue.emplace_back();
    event.kind = kVideoEventErrorReceived;
    event.message = message;
}

void VideoPlayer::DispatchEvents()
{
    if (m_EventQueue.empty())
        return;
    // A handler may queue more (a seek from FrameReady): those wait for the next update.
    dynamic_array<VideoEvent> events(kMemVideo);
    // The swap empties the member queue before any handler runs, so events added meanwhile cannot
    // disturb the loop. Without a scripting manager the taken events are dropped.
    events.swap(m_EventQueue);
    if (GetScriptingManager() != nullptr)
    {
        VideoScriptingClasses& table = VideoScriptingClasses::Get();
        // Indexed by event.kind, so the entries must stay in the order of VideoEventKind. A new
        // kind needs its method at the matching position.
        const ScriptingMethodPtr methods[] = {table.videoPlayer_InvokeStartedCallback_Internal,
                                              table.videoPlayer_InvokePrepareCompletedCallback_Internal,
                                              table.videoPlayer_InvokeErrorReceivedCallback_Internal,
                                              table.videoPlayer_InvokeFrameReadyCallback_Internal,
                                              table.videoPlayer_InvokeFrameDroppedCallback_Internal,
                                              table.videoPlayer_InvokeLoopPointReachedCallback_Internal,
                                              table.videoPlayer_InvokeSeekCompletedCallback_Internal,
                                              table.videoPlayer_InvokeClockResyncOccurredCallback_Internal};
        for (const VideoEvent& event : events)
        {
            // Fetched for each event, since a handler may change the object's state. Without a
            // wrapper there is nobody to call, and the remaining events are discarded.
            ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(this);
            if (wrapper == nullptr)
                break;
            ScriptingInvocation invocation(methods[event.kind]);
            invocation.AddObject(wrapper);
            // These kinds carry one extra argument after the player. The others are invoked with
            // the player alone.
            if (event.kind == kVideoEventErrorReceived)
                invocation.AddString(event.message.c_str());
            else if (event.kind == kVideoEventFrameReady)
                invocation.AddInt64(event.frame);
            else if (event.kind == kVideoEventClockResyncOccurred)
                invocation.AddDouble(event.time);
            invocation.objectInstanceIDContextForException = GetInstanceID();
            // Without a slot the invocation logs a script exception; the next event still runs.
            RunManagedCallback(invocation, nullptr);
        }
    }
}

void VideoPlayer::OnError(void* player, const char* message)
{
    // The user pointer is the player given when the playback was created. A null message is turned
    // into an empty string before it is stored.
    static_cast<VideoPlayer*>(player)->QueueMessage(message != nullptr ? message : "");
}

void VideoPlayer::OnReachedEnd(void* player)
{
    // Unlike the other callbacks this one acts at once: a video that does not loop is paused here,
    // and only the event waits for dispatch.
    static_cast<VideoPlayer*>(player)->OnLoopPointReached();
}

void VideoPlayer::OnFramesDropped(void* player, int64_t)
{
    static_cast<VideoPlayer*>(player)->Queue(kVideoEventFrameDropped);
}

void VideoPlayer::OnClockResync(void* player, double time)
{
    VideoEvent& event = static_cast<VideoPlayer*>(player)->m_EventQueue.emplace_back();
    event.kind = kVideoEventClockResyncOccurred;
    event.time = time;
}

void VideoPlayer::OnSeekCompleted(void* player)
{
    static_cast<VideoPlayer*>(player)->Queue(kVideoEventSeekCompleted);
}

void VideoPlayer::Reset()
{
    Super::Reset();
    // Releases the playback first, so the defaults below are not applied to a video that is still
    // running.
    Stop();
    m_PlaybackSpeed = 1.0f;
    if (m_Playback != nullptr)
        m_Playback->SetPlaybackSpeed(1.0f);
    m_TargetCameraAlpha = 1.0f;
    m_TargetCamera3DLayout = kVideo3DSingleView;
    m_AspectRatio = kVideoAspectFitWidth;
    m_VideoClip = nullptr;
    m_Url.clear();
    m_DataSource = kVideoSourceClip;
    m_TargetCamera = nullptr;
    m_TargetTexture = nullptr;
    m_TargetMaterialRenderer = nullptr;
    ApplyMaterialOverride(kVideoRenderNone);
    m_TargetMaterialProperty = GetPropertyID("_MainTex");
    m_Looping = false;
    if (m_Playback != nullptr)
        m_Playback->SetLoop(false);
    m_FrameReadyEventEnabled = false;
    m_PlayOnAwake = true;
    m_WaitForFirstFrame = true;
    if (m_Playback == nullptr)
        m_SkipOnDrop = true;
    else if (m_Playback->CanSetSkipOnDrop())
    {
        m_Playback->SetSkipOnDrop(true);
        m_SkipOnDrop = true;
    }
    m_ControlledAudioTrackCount = 1;
    m_EnabledAudioTracks.clear();
    m_EnabledAudioTracks.push_back(true);
    m_TargetAudioSources.clear();
    // One empty slot matches the single controlled track, and it must exist because the
    // AudioSource found below is written to index 0.
    m_TargetAudioSources.push_back(PPtr<AudioSource>());
    m_DirectAudioVolumes.clear();
    m_DirectAudioVolumes.push_back(1.0f);
    m_DirectAudioMutes.clear();
    m_DirectAudioMutes.push_back(false);
    GameObject* object = GetGameObjectPtr();
    if (object == nullptr)
    {
        m_AudioOutputMode = kVideoAudioThroughAudioSource;
        m_RenderMode = kVideoRenderOutputOnly;
        return;
    }
    // The default output follows the components on the same object. A Renderer wins over a Camera,
    // and with neither of them the video goes to a target texture.
    if (object->QueryComponentByType(TypeOf<Renderer>()) != nullptr)
        m_RenderMode = kVideoRenderMaterialProperty;
    else if (Camera* camera = static_cast<Camera*>(object->QueryComponentByType(TypeOf<Camera>())))
    {
        m_RenderMode = kVideoRenderFarPlane;
        m_TargetCamera = camera;
    }
    else
        m_RenderMode = kVideoRenderTargetTexture;
    if (AudioSource* source = static_cast<AudioSource*>(object->QueryComponentByType(TypeOf<AudioSource>())))
    {
        m_AudioOutputMode = kVideoAudioThroughAudioSource;
        m_TargetAudioSources[0] = source;
    }
    else
        m_AudioOutputMode = kVideoAudioDirect;
}

// Brings the track count and the four per-track lists into agreement. A clip dictates its own
// number of tracks, a URL is capped at the maximum, and clip mode without a clip keeps the stored
// count.
void VideoPlayer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_DataSource != kVideoSourceClip)
        m_ControlledAudioTrackCount = std::min<uint16_t>(m_ControlledAudioTrackCount, kVideoMaxControlledAudioTracks);
    else if (VideoClip* clip = ResolvedClip())
        m_ControlledAudioTrackCount = clip->GetAudioTrackCount();
    const size_t count = m_ControlledAudioTrackCount;
    // New tracks start enabled, without a target source, at full volume and not muted. Existing
    // choices are kept for the tracks that remain.
    ResizeFilled(m_EnabledAudioTracks, count, true);
    ResizeFilled(m_TargetAudioSources, count, PPtr<AudioSource>());
    ResizeFilled(m_DirectAudioVolumes, count, 1.0f);
    ResizeFilled(m_DirectAudioMutes, count, false);
    // A URL of blanks alone becomes empty, so HasSource() and Prepare() treat it as missing.
    m_Url = TrimBlanks(m_Url);
}

void VideoPlayer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (IsActiveAndEnabledHere())
        ApplySettingsToPlayback();
    Super::AwakeFromLoad(mode);
}

void VideoPlayer::AddToManager()
{
    // Registration comes first because it sets the application condition, which the Play() below
    // depends on. If the application is paused, the video is prepared but does not start.
    if (VideoManager* manager = GetVideoManager())
        manager->AddVideoPlayer(this);
    if (IsActiveAndEnabledHere())
    {
        // The passes need the device's shaders; a data tool without a device never draws.
        if (HasGfxDevice())
            WarmUpVideoDecode();
        AcquireOutputTexture();
        ApplyMaterialOverride(m_RenderMode);
        // Playing on awake happens only in a running world, so an object that is merely loaded for
        // editing does not start its video.
        if (IsWorldPlaying() && m_PlayOnAwake)
            Play(kVideoPlayRequested);
    }
    // The player's part of AwakeFromLoad: the behaviour's would add it again.
    if (IsActiveAndEnabledHere())
        ApplySettingsToPlayback();
}

void VideoPlayer::RemoveFromManager()
{
    // Stops before leaving the list. When this happens inside the manager's update, the player is
    // no longer found there and is skipped.
    Stop();
    if (VideoManager* manager = GetVideoManager())
        manager->RemoveVideoPlayer(this);
}
