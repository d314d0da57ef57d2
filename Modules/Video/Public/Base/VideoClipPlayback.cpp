/*
 * Plays one video: it opens the media on a background job, keeps the clock, and chains seeks,
 * restarts and decoding as jobs. The constructor starts the open job, which publishes a record
 * that Update takes and completes on its own thread; from then on the playback counts as prepared.
 * Control calls mostly note a wish, and ScheduleDecode turns the wishes into jobs. Those jobs hang
 * on m_LastFence, the tail of a single chain, so they touch the media one after another. A
 * generation number lets jobs queued before a seek or teardown see that they are stale. Teardown
 * runs behind both the chain and the open job before the object is handed over for deletion.
 */
#include "Modules/Video/Public/Base/VideoClipPlayback.h"

#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/SimpleMediaAttributes.h"
#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Modules/Video/Public/Base/VideoMediaOutput.h"
#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
constexpr double kLastRepresentableBeforeEnd = 2.220446049250313e-16;

// Split alpha wins over YUV. OpenJob and FinishOpen both build their wishes here, so the two
// halves of an open ask the media for the same thing.
void DesiredAttributes(SimpleMediaAttributes& desired, bool splitAlpha, bool yuv)
{
    desired.SetAlphaMode(splitAlpha ? kVideoAlphaSplit : yuv ? kVideoAlphaYUVWithoutAlpha : kVideoAlphaNone);
    desired.SetAlphaLayout(splitAlpha ? 1 : 0);
}

bool IsBackgroundFenceDone(const JobFence& fence)
{
    // An empty fence, as after a constructor that found no media, and a queue that is gone both
    // count as done; otherwise the wait in the destructor could not end.
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    return fence.IsEmpty() || queue == nullptr || queue->IsFenceDone(fence);
}
} // namespace

// Carries the open parameters to the job and the job's output back. The job owns it until it is
// stored in m_OpenRecord; after that it belongs to whoever exchanges it out, which is Update or
// the destructor.
struct VideoClipPlayback::OpenRecord
{
    // The strings are copies, as the job can run after the constructor's parameters are gone.
    core::string url{kMemVideo};
    core::string secondUrl{kMemVideo};
    VideoClipPlayback* playback;
    VideoClipMedia* media;
    VideoMediaOutput* output = nullptr;
    bool yuv;
    int32_t maximumFrames;
    uint64_t dataSize;
    uint64_t dataOffset;
    bool splitAlpha;
};

// Input of one seek or restart job, which deletes it. The generation is the one at scheduling
// time; the job does its work only if the playback still has the same one.
struct VideoClipPlayback::JobRecord
{
    VideoClipPlayback* playback;
    int32_t generation;
    double target;
    double lead;
    // Points at the byte owned by the matching SeekRequest; null for a restart.
    uint8_t* result;
};

VideoClipPlayback::VideoClipPlayback(const CreateParams& params, VideoPlaybackMgr* manager)
    : m_ReachedEnd(params.reachedEnd), m_ReachedEndUserData(params.userData), m_ReadyJob(params.readyJob),
      m_ReadyJobUserData(params.userData), m_Manager(manager),
      m_DeferredDeletion(manager != nullptr ? &manager->GetDeferredDeletion() : nullptr)
{
    const int32_t type = params.mediaType == 7 ? ChooseMediaType(params.url.c_str()) : params.mediaType;
    m_Media = CreateVideoClipMedia(type);
    // Without a media no job is started: the status becomes 2 and the open fence stays empty.
    if (m_Media == nullptr)
    {
        m_Status.store(2, std::memory_order_release);
        return;
    }
    OpenRecord* record = ZORVA_NEW(OpenRecord, kMemVideo)();
    record->url = params.url;
    record->secondUrl = params.secondUrl;
    record->playback = this;
    record->media = m_Media;
    record->yuv = params.yuvOutput;
    record->maximumFrames = params.maximumFrames;
    record->dataSize = params.dataSize;
    record->dataOffset = params.dataOffset;
    record->splitAlpha = params.splitAlpha;
    // The job keeps a pointer to this object, so the object has to outlive it; the destructor
    // waits on the fence for that reason.
    m_OpenFence = GetBackgroundJobQueue()->ScheduleJob(&OpenJob, record);
}

// Waits for the open job alone. Seek, restart and decode jobs must have ended before, which
// ScheduleTeardown arranges by queuing behind m_LastFence.
VideoClipPlayback::~VideoClipPlayback()
{
    // The open job is the media's writer until it ends; a media still opening is asked to stop early.
    if (!IsBackgroundFenceDone(m_OpenFence))
    {
        if (m_Media != nullptr)
            m_Media->RequestAbort();
        while (!IsBackgroundFenceDone(m_OpenFence))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A record still here was published but not taken by Update, so its output has not reached
    // m_Output and must be freed separately.
    if (OpenRecord* record = m_OpenRecord.exchange(nullptr, std::memory_order_acq_rel))
    {
        if (record->output != nullptr)
            ZORVA_DELETE(record->output, kMemVideo);
        ZORVA_DELETE(record, kMemVideo);
    }
    // The result bytes of unfinished seeks are freed; their callbacks are not called.
    for (SeekRequest& request : m_SeekRequests)
        ZORVA_FREE(kMemVideo, request.result);
    m_SeekRequests.clear();
    // The output was created from the media, so it goes first.
    if (m_Output != nullptr)
        ZORVA_DELETE(m_Output, kMemVideo);
    m_Output = nullptr;
    DestroyMedia();
    ReleaseAudio();
}

void VideoClipPlayback::DestroyMedia()
{
    DestroyVideoClipMedia(m_Media);
    m_Media = nullptr;
}

// ---- open

void VideoClipPlayback::OpenJob(void* data)
{
    // Runs on the background queue. It reports back in two ways: status 2 for a failure, or a
    // published record for success. An open that succeeded but was aborted does neither.
    OpenRecord* record = static_cast<OpenRecord*>(data);
    VideoClipPlayback& playback = *record->playback;
    SimpleMediaAttributes desired;
    DesiredAttributes(desired, record->splitAlpha, record->yuv);
    VideoClipMedia& media = *record->media;
    const bool ok = media.OpenRequest(record->url.c_str(), record->secondUrl.c_str(), record->dataOffset,
                                      record->dataSize, 'r', &desired);
    if (!ok || media.IsAbortRequested())
    {
        // The media is left to the main thread, which may be reading it, to destroy.
        if (!ok)
            playback.m_Status.store(2, std::memory_order_release);
        ZORVA_DELETE(record, kMemVideo);
        return;
    }
    record->output = CreateVideoMediaOutput(media, record->yuv, record->maximumFrames);
    // The release store makes the finished output visible to the exchange in Update. The record no
    // longer belongs to the job after this line and must not be touched here.
    playback.m_OpenRecord.store(record, std::memory_order_release);
}

// Second half of the open, on the thread that calls Update. Returns false when the playback was
// handed back to the manager, and the caller must then leave it alone. True does not mean success:
// m_Prepared and the status tell that. The record is freed on every path.
bool VideoClipPlayback::FinishOpen(OpenRecord* record)
{
    if (m_AbortRequested.load(std::memory_order_acquire))
    {
        // Marked prepared and given its output so that the teardown job shuts down the media and
        // the output, which it skips for a media that is not prepared.
        m_Prepared = true;
        m_Output = record->output;
        ZORVA_DELETE(record, kMemVideo);
        if (m_Manager != nullptr)
            m_Manager->ReleasePlayback(this);
        return false;
    }
    if (m_Media == nullptr || m_Media->IsAbortRequested())
    {
        if (record->output != nullptr)
            ZORVA_DELETE(record->output, kMemVideo);
        DestroyMedia();
        ZORVA_DELETE(record, kMemVideo);
        return true;
    }
    SimpleMediaAttributes desired;
    DesiredAttributes(desired, record->splitAlpha, record->yuv);
    m_Output = record->output;
    if (m_Media->FinishOpen(record->url.c_str(), record->dataOffset, record->dataSize, &desired))
    {
        int32_t width = 0, height = 0;
        m_Media->GetAttributes().GetSize(width, height);
        // A negative size would become a huge unsigned number: -1 would turn into 4294967295.
        m_Width = uint32_t(std::max(width, 0));
        m_Height = uint32_t(std::max(height, 0));
        if (m_Output != nullptr && m_Output->GetStatus() == 0)
        {
            m_Output->Initialize();
            m_Prepared = true;
        }
        else
        {
            m_Status.store(2, std::memory_order_release);
            m_Prepared = false;
        }
        const uint16_t tracks = m_Media->GetAttributes().GetAudioTrackCount();
        // The volume and mute table gets its size before the tracks are set up, as its accessors
        // ignore a track beyond it.
        m_DirectAudio.resize_initialized(tracks);
        for (uint16_t track = 0; track < tracks; ++track)
            SetupAudioTrack(track);
    }
    else
    {
        if (m_Output != nullptr)
            ZORVA_DELETE(m_Output, kMemVideo);
        m_Output = nullptr;
        DestroyMedia();
        m_Status.store(2, std::memory_order_release);
    }
    ZORVA_DELETE(record, kMemVideo);
    return true;
}

// ---- per frame

void VideoClipPlayback::Update()
{
    // Until the playback is prepared, each update looks for the result of the open job. The
    // exchange empties the slot, so a record is completed once.
    if (!m_Prepared)
    {
        if (OpenRecord* record = m_OpenRecord.exchange(nullptr, std::memory_order_acq_rel))
        {
            if (!FinishOpen(record))
                return; // released: its teardown owns the media now
            if (!m_Prepared && GetStatus() != 0 && m_Output == nullptr && m_Media != nullptr &&
                IsBackgroundFenceDone(m_OpenFence))
                DestroyMedia();
        }
        else if (GetStatus() != 0 && m_Media != nullptr && IsBackgroundFenceDone(m_OpenFence))
            DestroyMedia(); // a failed open
    }
    VideoPlayback::Update();
    // Errors come first, then finished seeks, then the end test. A finished seek moves the clock
    // and resets the last checked time, and the end test has to see both.
    if (GetStatus() == 0 && OpenedMedia() != nullptr)
        TakeMediaError();
    ProcessCompletedSeeks();
    CheckEndReached();
}

void VideoClipPlayback::TakeMediaError()
{
    const int32_t error = m_Media->GetError();
    if (error == 0)
        return;
    // A stream that cannot be read on ends where its readable part ends, as a stream's end does: the frames
    // and the sound read before the failure are shown and heard first. The decoder reads no further once it
    // has failed, so the end stays where it is.
    if (m_Output != nullptr && m_Clock.GetPresentationTime() < m_Output->GetReadEndTime())
        return;
    const core::string message = m_Media->GetErrorMessage();
    if (!message.empty())
        ErrorString(message.c_str());
    // A status other than 0 also keeps Update from coming here again, so the message is printed
    // once.
    m_Status.store(error, std::memory_order_release);
}

void VideoClipPlayback::ProcessCompletedSeeks()
{
    size_t done = 0;
    // Seeks sit in the order they were scheduled and hang on one chain, so the finished ones form
    // the front of the list. With three requests and the third still running, done is 2 and the
    // clock takes the second target.
    while (done < m_SeekRequests.size() && IsFenceDone(m_SeekRequests[done].fence))
        ++done;
    if (done == 0)
        return;
    // A target of -1 marks a catch-up seek, whose own callback sets the clock.
    if (m_SeekRequests[done - 1].target != -1.0)
    {
        // Forgets the last checked time, so that a jump backwards is not taken for a loop wrap by
        // CheckEndReached.
        m_LastEndCheckTime = -1.0;
        m_Clock.SetTime(m_SeekRequests[done - 1].target);
    }
    // Finished requests leave the list before their callbacks run, so that a callback which seeks
    // again does not disturb the loop.
    dynamic_array<SeekRequest> completed(kMemVideo);
    for (size_t i = 0; i < done; ++i)
        completed.push_back(m_SeekRequests[i]);
    m_SeekRequests.erase(m_SeekRequests.begin(), m_SeekRequests.begin() + done);
    for (SeekRequest& request : completed)
    {
        if (request.callback != nullptr)
            request.callback(request.userData);
        ZORVA_FREE(kMemVideo, request.result);
    }
}

void VideoClipPlayback::CheckEndReached()
{
    if (!m_Prepared)
        return;
    const bool skip = GetSkipOnDrop();
    const double fps = double(GetFrameRate());
    // With frame skipping the clock tells the position. Without it the last frame shown does, so
    // the end waits for the picture even if the clock is ahead. The index can be below 0 before
    // the first frame, hence the lower bound.
    const double time = skip ? GetTime() : std::max(double(GetLastFrameIndex()) / fps, 0.0);
    double end = double(GetDuration()) - kLastRepresentableBeforeEnd;
    // Moves the end to the start of the last frame: 10 s at 30 frames per second has 300 frames,
    // so the end is 299 / 30, about 9.967 s.
    if (!skip)
        end = (std::trunc(end * fps + 0.5) - 1.0) / fps;
    // An unchanged time does not count again, so resting on the last frame does not report the end
    // in each update.
    const bool endReached = time >= end && time != m_LastEndCheckTime;
    if (m_Loop)
    {
        // While looping, a position smaller than the last one means that the time has started
        // over.
        const bool wrapped = time < m_LastEndCheckTime;
        if (wrapped || (!skip && endReached))
        {
            // A request only; ScheduleDecode turns it into a rewind job. An output that loops in
            // the decoder needs none.
            if (m_Output != nullptr && !m_Output->CanLoopInDecoder())
                m_RestartRequested.store(true, std::memory_order_seq_cst);
            if (m_ReachedEnd != nullptr)
                m_ReachedEnd(m_ReachedEndUserData);
        }
    }
    else if (endReached)
    {
        // Pausing comes before the callback, so that a callback which starts playback again is not
        // overruled.
        Pause();
        if (m_ReachedEnd != nullptr)
            m_ReachedEnd(m_ReachedEndUserData);
    }
    m_LastEndCheckTime = time;
}

// ---- answers

double VideoClipPlayback::GetTime() const
{
    const double time = m_Clock.GetPresentationTime();
    const double duration = double(GetDuration());
    // Nothing is open or the length is unknown; fmod by 0 would not give a number.
    if (duration <= 0.0)
        return 0.0;
    // The clock runs on over the loops. At 25 s in a 10 s video the position is 5 s when looping,
    // and is held at the end otherwise.
    return m_Loop ? std::fmod(time, duration) : std::min(time, duration - kLastRepresentableBeforeEnd);
}

float VideoClipPlayback::GetFrameRate() const
{
    const VideoClipMedia* media = OpenedMedia();
    // The fallback of 30 keeps the divisions by the rate defined while no media is open.
    return media != nullptr ? media->GetAttributes().GetFrameRate() : 30.0f;
}

float VideoClipPlayback::GetDuration() const
{
    const VideoClipMedia* media = OpenedMedia();
    return media != nullptr ? float(media->GetDuration()) : 0.0f;
}

uint64_t VideoClipPlayback::GetFrameCount() const
{
    const VideoClipMedia* media = OpenedMedia();
    return media != nullptr ? media->GetFrameCount() : 0;
}

int32_t VideoClipPlayback::GetPixelFormat() const
{
    return m_Output != nullptr && m_Output->HasAlpha() ? 1 : 0;
}

bool VideoClipPlayback::IsReady() const
{
    // A stream that cannot be read on has no more frames to come than those it holds.
    return m_Prepared && m_Output != nullptr &&
           (m_Output->IsReady() || (OpenedMedia() != nullptr && m_Media->GetError() != 0));
}

uint16_t VideoClipPlayback::GetAudioTrackCount() const
{
    const VideoClipMedia* media = OpenedMedia();
    return media != nullptr ? media->GetAttributes().GetAudioTrackCount() : 0;
}

core::string VideoClipPlayback::GetAudioLanguageCode(uint16_t track) const
{
    const VideoClipMedia* media = OpenedMedia();
    return media != nullptr ? media->GetAttributes().GetAudioLanguage(track) : core::string();
}

uint16_t VideoClipPlayback::GetAudioChannelCount(uint16_t track) const
{
    const VideoClipMedia* media = OpenedMedia();
    return media != nullptr ? media->GetAttributes().GetAudioChannelCount(track) : 0;
}

uint32_t VideoClipPlayback::GetAudioSampleRate(uint16_t track) const
{
    const VideoClipMedia* media = OpenedMedia();
    return media != nullptr ? media->GetAttributes().GetAudioSampleRate(track) : 0;
}

float VideoClipPlayback::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudio.size() ? m_DirectAudio[track].volume : 0.0f;
}

void VideoClipPlayback::SetDirectAudioVolume(uint16_t track, float volume)
{
    if (track < m_DirectAudio.size())
        m_DirectAudio[track].volume = volume;
}

bool VideoClipPlayback::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudio.size() && m_DirectAudio[track].mute;
}

void VideoClipPlayback::SetDirectAudioMute(uint16_t track, bool mute)
{
    if (track < m_DirectAudio.size())
        m_DirectAudio[track].mute = mute;
}

void VideoClipPlayback::GetPixelAspectRatio(uint32_t& numerator, uint32_t& denominator) const
{
    // Square pixels are the answer until a media is open.
    int32_t n = 1, d = 1;
    if (const VideoClipMedia* media = OpenedMedia())
        media->GetAttributes().GetPixelAspectRatio(n, d);
    numerator = uint32_t(n);
    denominator = uint32_t(d);
}

uint32_t VideoClipPlayback::GetPixelAspectRatioNumerator() const
{
    uint32_t numerator, denominator;
    GetPixelAspectRatio(numerator, denominator);
    return numerator;
}

uint32_t VideoClipPlayback::GetPixelAspectRatioDenominator() const
{
    uint32_t numerator, denominator;
    GetPixelAspectRatio(numerator, denominator);
    return denominator;
}

// ---- control

void VideoClipPlayback::StopImpl()
{
    if (m_Output == nullptr)
        return;
    JobKickBatch batch;
    JobFence fence;
    // Clearing is a job chained behind the earlier ones, since a decode job may still be filling
    // frames. The new fence becomes the tail, so later jobs wait for the clearing.
    m_Output->ClearFrames(fence, batch, m_LastFence);
    m_LastFence = fence;
    // The batch is local and has to be kicked here; in ScheduleDecode the batch belongs to the
    // caller.
    batch.Kick();
}

// Compares frames, not times. The same frame just moves the clock, the next frame is reached by a
// step, and other targets become a pending seek for ScheduleDecode. At 25 frames per second and
// 1.00 s, frame 25, a seek to 1.04 s steps to frame 26 and a seek to 2 s becomes pending.
void VideoClipPlayback::SeekImpl(double time, SeekDoneCallback completion, void* userData)
{
    if (OpenedMedia() == nullptr)
        return;
    const int64_t current = m_Media->TimeToFrame(GetTime());
    const int64_t target = m_Media->TimeToFrame(time);
    m_CatchUpSeek = false;
    const double duration = double(GetDuration());
    // Whole loops already played stay in the clock. In a 10 s video at clock 23 s, a seek to 3.01
    // s within the same frame sets 23.01 s.
    const double loops = duration > 0.0 ? std::trunc(m_Clock.GetPresentationTime() / duration) : 0.0;
    if (current != target)
    {
        ClearAudioBuffers();
        if (target == current + 1)
            StepForward();
        else
        {
            // Jobs queued for the old position now find another generation and skip their work.
            m_Generation.fetch_add(1, std::memory_order_acq_rel);
            // One pending seek is held; a later one replaces its target and callback. The callback
            // runs when the seek job is found finished, not here.
            m_PendingSeekDone = completion;
            m_PendingSeekDoneUserData = userData;
            // Held to the start of the last frame: 300 frames at 25 per second end at 299 / 25 =
            // 11.96 s, so a seek to 20 s goes to 11.96 s.
            const double last = m_Media->FrameToTime(int64_t(GetFrameCount()) - 1);
            m_PendingSeekTime = last > 0.0 ? std::min(time, last) : 0.0;
            std::atomic_thread_fence(std::memory_order_seq_cst);
            return;
        }
    }
    m_Clock.SetTime(loops * duration + time);
    if (completion != nullptr)
        completion(userData);
}

void VideoClipPlayback::SeekToFrameImpl(int64_t frame, SeekDoneCallback completion, void* userData)
{
    if (OpenedMedia() == nullptr)
        return;
    SeekImpl(m_Media->FrameToTime(frame), completion, userData);
}

void VideoClipPlayback::StepForward()
{
    if (OpenedMedia() == nullptr || m_Output == nullptr)
        return;
    const double fps = double(m_Media->GetAttributes().GetFrameRate());
    // Index of the frame after the nearest one. On the last frame there is no next one, and the
    // step does nothing.
    const double next = std::trunc(GetTime() * fps + 0.5) + 1.0;
    if (next >= double(GetFrameCount()))
        return;
    // The raw clock time is moved, not the position within the loop, so the number of loops played
    // is kept.
    const double time = m_Clock.GetPresentationTime();
    const double stepped = time + (fps != 0.0 ? 1.0 / fps : 0.0);
    m_Output->DiscardFrames(*this, time, stepped);
    m_Clock.SetTime(stepped);
}

void VideoClipPlayback::SetPlaybackRate(float rate)
{
    for (size_t track = 0; track < GetAudioTrackTableSize(); ++track)
    {
        const AudioSampleProvider::Ref& provider = GetAudioTrack(uint16_t(track)).provider;
        if (provider)
            provider->SetPlaybackSpeed(rate);
    }
    if (m_Output != nullptr)
        m_Output->ResetTimeOffsets();
    // GetTime folds the loops away, so a looping 10 s video at clock 23 s goes on from 3 s at the
    // new speed.
    m_Clock.SetTime(GetTime());
    m_Clock.SetSpeed(double(rate));
}

// Callback of a catch-up seek. Its request carries -1 in place of a target, so
// ProcessCompletedSeeks leaves the clock alone and it is set here to its own current position.
void VideoClipPlayback::SkipSeekCompleted(void* data)
{
    VideoClipPlayback& playback = *static_cast<VideoClipPlayback*>(data);
    playback.m_Clock.SetTime(playback.GetTime());
}

void VideoClipPlayback::RequestSkipSeek(double target)
{
    // A catch-up seek gives way to a seek that is waiting or running, so it cannot replace the
    // target someone asked for.
    if (HasPendingSeek() || HasSeekInFlight())
        return;
    m_Clock.SetSeekPending(true);
    SeekImpl(target, &SkipSeekCompleted, this);
    // Set after the call, because SeekImpl clears the mark for ordinary seeks.
    m_CatchUpSeek = true;
}

// ---- frames

bool VideoClipPlayback::AcquireFrameAt(Texture* texture, int64_t& frameIndex, double time)
{
    // Frames held during an ordinary seek belong to the old position and are not shown. A catch-up
    // seek lets them through until ScheduleDecode queues it and clears the mark.
    if ((HasPendingSeek() || HasSeekInFlight()) && !m_CatchUpSeek)
        return false;
    if (!m_Prepared || m_Output == nullptr)
        return false;
    VideoMediaOutputFrame* frame = nullptr;
    const bool selected = m_Output->SelectFrame(*this, frame, time);
    // A selection without a frame still goes on to PresentFrame; giving up needs both answers to
    // be negative.
    if (frame == nullptr && !selected)
        return false;
    int64_t index = -1;
    // Tells the output that a rewind is asked for or still running.
    const bool jobPending = IsRestartRequested() || !IsFenceDone(m_RestartFence);
    if (!m_Output->PresentFrame(texture, frame, *this, jobPending, index, time))
        return false;
    // Written on success alone; the caller's index stays as it was when no frame is presented.
    frameIndex = index;
    return true;
}

bool VideoClipPlayback::GetFrameAtClock(Texture* texture, int64_t& frameIndex)
{
    return AcquireFrameAt(texture, frameIndex, m_Clock.GetPresentationTime());
}

// Gives frames in order without passing over one. When paused it uses the time of the last frame
// shown, so the same picture can be fetched again.
bool VideoClipPlayback::GetNextFrame(Texture* texture, int64_t& frameIndex)
{
    if (m_Output == nullptr)
        return false;
    double time;
    double next = 0.0;
    const bool hasNext = m_Output->GetNextFrameTime(next);
    if (m_Clock.GetState() == kVideoClockPaused)
    {
        if (!hasNext && !m_Output->IsFirstFrameReady())
            return false;
        time = std::max(double(GetLastFrameIndex()) / double(GetFrameRate()), 0.0);
    }
    else
    {
        if (!hasNext)
            return false;
        // A clock that has run ahead does not skip frames: at 1.20 s with the next frame due at
        // 1.04 s, the frame for 1.04 s is asked for.
        time = std::min(m_Clock.GetPresentationTime(), next);
    }
    return AcquireFrameAt(texture, frameIndex, time);
}

void VideoClipPlayback::SetupAudioTrack(uint16_t track)
{
    if (m_Media == nullptr)
        return;
    const uint16_t channels = m_Media->GetAttributes().GetAudioChannelCount(track);
    const uint32_t rate = m_Media->GetAttributes().GetAudioSampleRate(track);
    // A track without channels or without a rate cannot be played, even if it is switched on.
    const bool enabled = channels != 0 && rate != 0 && IsAudioTrackEnabled(track);
    // The media is told of disabled tracks too; only enabled ones are connected.
    m_Media->SetAudioTrackEnabled(track, enabled);
    if (enabled)
        ConnectAudioTrack(track, channels, rate);
}

// ---- jobs

void VideoClipPlayback::SeekJob(void* data)
{
    JobRecord* record = static_cast<JobRecord*>(data);
    VideoClipPlayback& playback = *record->playback;
    // A stale job leaves the media alone and the result byte at 0. Its fence still completes, so
    // the request is cleaned up in the usual way.
    if (record->generation == playback.GetGeneration())
    {
        // Only the seek itself is timed and goes into the media's moving average.
        const uint64_t start = ReadTimerTicks();
        *record->result = playback.m_Media->Seek(record->target, record->lead) ? 1 : 0;
        playback.m_Media->GetSeekTiming().AddSample(ReadTimerTicks() - start);
    }
    ZORVA_DELETE(record, kMemVideo);
}

void VideoClipPlayback::RestartJob(void* data)
{
    JobRecord* record = static_cast<JobRecord*>(data);
    if (record->generation == record->playback->GetGeneration())
        record->playback->m_Media->Rewind();
    ZORVA_DELETE(record, kMemVideo);
}

// Queues the work in a fixed order: clearing and seeking, rewinding, the ready job, then decoding.
// Each job depends on m_LastFence and then replaces it, so none overtakes another.
void VideoClipPlayback::ScheduleDecode(JobKickBatch& batch)
{
    if (!m_Prepared || m_Output == nullptr)
        return;
    const bool seekPending = HasPendingSeek();
    if (seekPending)
    {
        JobFence cleared;
        m_Output->ClearFrames(cleared, batch, m_LastFence);
        m_LastFence = cleared;
        // The old value comes back from the addition, hence the 1: from 4 the playback goes to 5
        // and the job carries 5. Jobs queued between SeekImpl and this point become stale as well.
        const int32_t generation = m_Generation.fetch_add(1, std::memory_order_acq_rel) + 1;
        SeekRequest request;
        // Allocated on its own, so that its address stays the same when the request is copied into
        // the list or the list moves.
        request.result = static_cast<uint8_t*>(ZORVA_MALLOC(kMemVideo, 1));
        *request.result = 0;
        request.callback = m_PendingSeekDone;
        request.userData = m_PendingSeekDoneUserData;
        request.target = m_CatchUpSeek ? -1.0 : m_PendingSeekTime;
        m_PendingSeekDone = nullptr;
        m_PendingSeekDoneUserData = nullptr;
        // The lead is the playback speed for a catch-up seek and 0 for an ordinary one.
        JobRecord* record = ZORVA_NEW(JobRecord, kMemVideo){this, generation, m_PendingSeekTime,
                                                            m_CatchUpSeek ? double(GetPlaybackSpeed()) : 0.0,
                                                            request.result};
        // The mark and the time are reset after the request and the record have taken them; -1
        // stands for no pending seek.
        m_CatchUpSeek = false;
        m_PendingSeekTime = -1.0;
        JobFence sought;
        batch.ScheduleJobDepends(sought, &SeekJob, record, m_LastFence);
        m_LastFence = sought;
        request.fence = sought;
        m_SeekRequests.push_back(request);
    }
    // The flag is taken and cleared in one step. The generation is read after the one a seek above
    // may have added, so the rewind is not stale on arrival.
    if (m_RestartRequested.exchange(false, std::memory_order_acq_rel))
    {
        JobRecord* record = ZORVA_NEW(JobRecord, kMemVideo){this, GetGeneration(), 0.0, 0.0, nullptr};
        JobFence restarted;
        batch.ScheduleJobDepends(restarted, &RestartJob, record, m_LastFence);
        m_LastFence = restarted;
        m_RestartFence = restarted;
    }
    if (m_ReadyJob != nullptr)
    {
        JobFence ready;
        batch.ScheduleJobDepends(ready, m_ReadyJob, m_ReadyJobUserData, m_LastFence);
        m_LastFence = ready;
        // The ready job is queued once in the life of a playback.
        m_ReadyJob = nullptr;
    }
    // After a seek the free slots are not asked for: the frames are cleared by a job, so the count
    // may still be the one from before.
    if (seekPending || m_Output->GetFreeFrameSlots() >= 1)
    {
        VideoProviderList providers(kMemVideo);
        // One entry for each track of the table, so that positions in the list match track
        // numbers.
        for (size_t track = 0; track < GetAudioTrackTableSize(); ++track)
            providers.push_back(GetAudioTrackProvider(uint16_t(track)));
        JobFence decoded;
        m_Output->ScheduleDecodeJobs(decoded, providers, *m_Media, m_Loop, m_Generation, batch, m_LastFence,
                                     GetPlaybackSpeed());
        m_LastFence = decoded;
    }
}

void VideoClipPlayback::TeardownOnBackground(void* data)
{
    VideoClipPlayback* playback = static_cast<VideoClipPlayback*>(data);
    // A media that was not fully opened is not shut down here; the destructor destroys it.
    if (playback->m_Media != nullptr && playback->m_Prepared)
        playback->m_Media->Shutdown();
    if (playback->m_Output != nullptr)
        playback->m_Output->Shutdown();
    // Must stay the last step: the playback may be deleted as soon as it is in the deferred list.
    // The list comes from the manager, so a playback made without one must not be torn down this
    // way.
    playback->m_DeferredDeletion->Add(playback);
}

void VideoClipPlayback::TeardownJob(void* data)
{
    VideoClipPlayback* playback = static_cast<VideoClipPlayback*>(data);
    // Second stage of teardown. The chain has ended by now, and the open fence makes the
    // background step wait for an open still running.
    GetBackgroundJobQueue()->ScheduleJob(&TeardownOnBackground, playback, playback->m_OpenFence);
}

void VideoClipPlayback::ScheduleTeardown()
{
    m_TearingDown = true;
    // Seek and restart jobs still in the chain become stale and return without touching the media,
    // which shortens the wait for its end.
    m_Generation.fetch_add(1, std::memory_order_acq_rel);
    JobFence fence;
    ScheduleJobDepends(fence, &TeardownJob, this, m_LastFence);
    m_LastFence = fence;
}
