/*
 * Two outputs turn decoded video into a displayed texture: one keeps CPU frames in a
 * VideoFrameQueue and uploads them, the other leaves frames to a media that decodes into textures.
 * Both schedule a chain of decode jobs sharing one DecodeRecord, then SelectFrame finds the frame
 * due and PresentFrame shows it. The jobs also feed audio to the sample providers and measure
 * decode time. That time sets the latency by which SkipAhead seeks forward once the display has
 * outrun decoding.
 */
#include "Modules/Video/Public/Base/VideoMediaOutput.h"

#include "Modules/Video/Public/Base/SimpleMediaAttributes.h"
#include "Modules/Video/Public/Base/VideoClipPlayback.h"
#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kOutputLastBeforeEnd = 2.220446049250313e-16;
// One callback for all outputs. While it is null, a YUV memory output reports
// kVideoOutputNoYUVConversion from Initialize and PresentFrame produces no picture.
VideoYUVConversion s_YUVConversion = nullptr;

bool HasAlphaMode(const MediaAttributes& attributes)
{
    const int32_t mode = attributes.GetAlphaMode();
    return mode == kVideoAlphaInStream || mode == kVideoAlphaSplit;
}
} // namespace

void SetVideoYUVConversion(VideoYUVConversion conversion)
{
    s_YUVConversion = conversion;
}

VideoYUVConversion GetVideoYUVConversion()
{
    return s_YUVConversion;
}

namespace
{
// Textures are kept by instance ID and looked up at each use, so callers must expect null.
Texture2D* OwnedTexture(InstanceID id)
{
    return id != kInstanceIDNone ? object_cast<Texture2D>(Object::IDToPointer(id)) : nullptr;
}
} // namespace

// Tries the direct upload first, then a copy through the texture's own CPU pixels. The copy needs
// equal format and size, as nothing is converted or scaled here; otherwise the texture is left as
// it was and the result is false.
bool VideoUploadImage(Texture2D& texture, const ImageReference& image)
{
    if (!image.IsValid())
        return false;
    if (texture.UpdateFromExternalPixels(image, 0))
        return true;
    ImageReference pixels;
    if (texture.GetTextureFormat() != image.GetFormat() || texture.GetDataWidth() != image.GetWidth() ||
        texture.GetDataHeight() != image.GetHeight() || !texture.GetWritableImageData(pixels))
        return false;
    pixels.BlitImage(image);
    texture.UploadTexture();
    return true;
}

// ---- shared by the outputs

double VideoMediaOutput::Period() const
{
    const float rate = GetMedia()->GetAttributes().GetFrameRate();
    // A rate of 25 gives 0.04 s. A rate of zero gives 0, which also turns every FramesToSeconds
    // result into 0.
    return rate != 0.0f ? 1.0 / double(rate) : 0.0;
}

// Counts frames at 30 per second when the playback and media rates agree: 5 frames at 25 fps and
// speed 1 are 5 * 0.04 * 25 / 30, about 0.167 s. Speed 2 doubles that, speed 0.5 leaves it as it
// is, speed 0 gives 0 and a negative speed a negative span.
double VideoMediaOutput::FramesToSeconds(VideoClipPlayback& playback, double frames) const
{
    const double speed = playback.GetPlaybackSpeed();
    const double sign = speed > 0.0 ? 1.0 : speed < 0.0 ? -1.0 : 0.0;
    return frames * sign * std::max(std::fabs(speed), 1.0) * Period() * playback.GetFrameRate() / 30.0;
}

double VideoMediaOutput::WrapTime(VideoClipPlayback& playback, double time)
{
    const double duration = playback.GetDuration();
    // No duration known yet: nothing to wrap into.
    if (!(duration > 0.0))
        return time;
    // With a duration of 10, a looping time of 12.5 becomes 2.5; without looping it is held at the
    // end.
    return playback.GetLoop() ? std::fmod(time, duration) : std::min(duration - kOutputLastBeforeEnd, time);
}

// Aims where the clock will be once the seek and the first decodes are done. From 9.8 with 0.167 s
// of latency and 0.1 s of seeking the target is 10.067; in a 10 s clip that is 0.067 when looping
// and 10 when not.
void VideoMediaOutput::SkipAhead(VideoClipPlayback& playback, double time)
{
    const double duration = playback.GetDuration();
    double target = time + FramesToSeconds(playback, GetDecodeLatencyFrames()) +
                    double(GetMedia()->GetSeekTiming().GetValue());
    target = playback.GetLoop() ? std::fmod(target, duration) : std::min(target, duration);
    playback.RequestSkipSeek(target);
}

void VideoMediaOutput::ScheduleDecodeChain(DecodeJobFunction job, std::atomic<int32_t>& inFlight, JobFence& fence,
                                           VideoProviderList& providers, VideoClipMedia& media, bool loop,
                                           std::atomic<int32_t>& generation, JobKickBatch& batch, JobFence dependsOn,
                                           float speed, bool yuv, dynamic_array<float>& samples)
{
    // At least one job is scheduled even with no free slot, since the last job is what deletes the
    // record. A job that finds no frame then just finishes.
    const uint32_t jobs = std::max<uint32_t>(GetFreeFrameSlots(), 1);
    DecodeRecord* record = ZORVA_NEW(DecodeRecord, kMemVideo)();
    record->output = this;
    record->yuv = yuv;
    record->media = &media;
    record->samples = &samples;
    record->loopAllowed = speed != 0.0f && CanLoopInDecoder() && loop;
    // The value at scheduling travels with the address of the live counter, so a job can tell that
    // its work has been overtaken. The counter must outlive the chain.
    record->generation = generation.load(std::memory_order_acquire);
    record->currentGeneration = &generation;
    record->providers = std::move(providers);
    record->inFlight = &inFlight;
    // Set before any job is scheduled, because the job that brings it to zero deletes the record.
    record->jobsLeft.store(int32_t(jobs), std::memory_order_release);
    JobFence previous = dependsOn;
    for (uint32_t i = 0; i < jobs; ++i)
    {
        JobFence scheduled;
        // Each job waits for the one before it. The decoder and the shared sample buffer therefore
        // have one user at a time within a chain, and frames finish in order.
        batch.ScheduleJobDepends(scheduled, job, record, previous);
        previous = scheduled;
    }
    fence = previous;
    inFlight.fetch_add(int32_t(jobs), std::memory_order_acq_rel);
}

void VideoMediaOutput::FeedAudio(DecodeRecord& record)
{
    VideoClipMedia& media = *record.media;
    const MediaAttributes& attributes = media.GetAttributes();
    for (size_t track = 0; track < record.providers.size() && record.Unchanged(); ++track)
    {
        AudioSampleProvider* provider = record.providers[track].Get();
        if (provider == nullptr)
            continue;
        const uint32_t free = provider->GetFreeSampleFrameCount();
        // The size asks for exactly what fits: 1000 free sample frames of a stereo track make 2000
        // floats. ReadAudioSamples works on the same buffer, so its size is looked at again before
        // queuing.
        record.samples->resize_uninitialized(size_t(free) * attributes.GetAudioChannelCount(uint16_t(track)));
        media.ReadAudioSamples(uint16_t(track), *record.samples);
        if (!record.samples->empty() && provider->GetChannelCount() != 0)
            provider->QueueSampleFrames(*record.samples);
    }
}

// Every decode job must end here exactly once, including one that decoded nothing. fetch_sub
// returns the old value, so 1 marks the last job; the record must not be touched afterwards.
void VideoMediaOutput::FinishDecodeJob(DecodeRecord& record)
{
    record.inFlight->fetch_sub(1, std::memory_order_acq_rel);
    if (record.jobsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ZORVA_DELETE(&record, kMemVideo);
}

// The texture output needs all three: YUV requested, a media that decodes to textures, and its
// texture interface. Anything else gets CPU frames.
VideoMediaOutput* CreateVideoMediaOutput(VideoClipMedia& media, bool yuvRequested, int32_t maximumFrames)
{
    if (yuvRequested && media.DecodesToTexture() && media.GetTextureMedia() != nullptr)
        return ZORVA_NEW(VideoMediaTextureOutput, kMemVideo)(media);
    return ZORVA_NEW(VideoMediaMemoryOutput, kMemVideo)(media, yuvRequested, maximumFrames);
}

// ---- the memory output

VideoMediaMemoryOutput::VideoMediaMemoryOutput(VideoClipMedia& media, bool yuvRequested, int32_t maximumFrames)
    : m_Media(&media), m_Samples(kMemVideo)
{
    m_ThreePlanes = media.HasSeparateChromaPlanes();
    const MediaAttributes& attributes = media.GetAttributes();
    const int32_t type = attributes.GetMediaType();
    attributes.GetSize(m_Width, m_Height);
    // For other media types the request for YUV is dropped and the output works in RGBA. m_Alpha
    // is set for YUV alone, so HasAlpha asks the attributes in the RGBA case.
    if (yuvRequested && type <= 6 && type != 2)
    {
        m_YUV = true;
        m_Alpha = HasAlphaMode(attributes);
    }
    // A clip of 3 frames with a maximum of 8 gets 3 frames. The count is capped at INT32_MAX while
    // still unsigned, as a huge value would turn negative in int64_t.
    const int64_t count = std::min<int64_t>(int64_t(std::min<uint64_t>(media.GetFrameCount(), INT32_MAX)), maximumFrames);
    m_Queue.AllocateFrames(int32_t(std::max<int64_t>(count, 0)), m_YUV, m_Alpha ? 1 : 0, m_ThreePlanes, m_Width,
                           m_Height);
}

VideoMediaMemoryOutput::~VideoMediaMemoryOutput()
{
    // Frames go through the device queue, so uploads already queued from them finish before their
    // memory is freed.
    m_Queue.DestroyFrames();
    for (InstanceID& id : m_PlaneTextures)
    {
        if (Texture2D* texture = OwnedTexture(id))
            DestroyObjectHighLevel(texture);
        id = kInstanceIDNone;
    }
    if (Texture2D* texture = OwnedTexture(m_RGBATexture))
        DestroyObjectHighLevel(texture);
}

// Runs as a job so that it can wait for decodes still writing into frames; ClearFrames passes
// their fence as the dependency.
void VideoMediaMemoryOutput::ClearFramesJob(void* data)
{
    VideoMediaMemoryOutput& output = *static_cast<VideoMediaMemoryOutput*>(data);
    output.m_Queue.ClearFlags();
    output.m_ReadEnd.store(0.0, std::memory_order_release);
}

void VideoMediaMemoryOutput::ResetTimeOffsets()
{
    // The last frame read carries the queue's offset, which goes with the frames' own.
    m_ReadEnd.store(m_ReadEnd.load(std::memory_order_acquire) - double(m_Queue.GetLoopOffset()),
                    std::memory_order_release);
    // Must follow the store above, because this call zeroes the loop offset that was just
    // subtracted.
    m_Queue.ResetTimeOffsets();
}

void VideoMediaMemoryOutput::ClearFrames(JobFence& fence, JobKickBatch& batch, JobFence dependsOn)
{
    JobFence scheduled;
    batch.ScheduleJobDepends(scheduled, &ClearFramesJob, this, dependsOn);
    fence = scheduled;
}

bool VideoMediaMemoryOutput::IsReady()
{
    // Half rounded down: 5 frames need 2 ready. With 0 or 1 frame the threshold is 0 and the
    // output is ready at once.
    return m_Queue.CountReadyFrames() >= uint32_t(m_Queue.GetFrameCount() / 2);
}

bool VideoMediaMemoryOutput::HasAlpha() const
{
    return m_YUV ? m_Alpha : HasAlphaMode(m_Media->GetAttributes());
}

bool VideoMediaMemoryOutput::GetNextFrameTime(double& time)
{
    VideoClipImage* frame = m_Queue.FirstReadyFrame();
    if (frame == nullptr)
        return false;
    time = frame->m_PresentationTime + double(m_Queue.GetLoopOffset());
    return true;
}

uint32_t VideoMediaMemoryOutput::GetFreeFrameSlots()
{
    // With 8 frames, 3 ready and 2 decoding, 3 are free. Recycled frames count as free too, so a
    // job may still find none to acquire. The sum is signed because the chain's minimum of one job
    // can push it below zero.
    const int64_t free = int64_t(m_Queue.GetFrameCount()) - int64_t(m_Queue.CountReadyFrames()) -
                         int64_t(m_Queue.DecodesInFlight().load(std::memory_order_acquire));
    return uint32_t(std::max<int64_t>(free, 0));
}

Texture2D* VideoMediaMemoryOutput::GetPlaneTexture(int32_t plane) const
{
    return plane >= 0 && plane < 3 ? OwnedTexture(m_PlaneTextures[plane]) : nullptr;
}

void VideoMediaMemoryOutput::Initialize()
{
    if (!m_YUV)
        return;
    const char* names[3] = {"VideoMediaMemoryOutput_YTex", "VideoMediaMemoryOutput_UTex", "VideoMediaMemoryOutput_VTex"};
    // Matches VideoClipImage::Create: a 640-wide clip has 640 and 320 wide planes, with alpha 1280
    // and 640. The formats below also follow those of the images, since the upload requires both
    // to agree.
    const int32_t lumaWidth = m_Alpha ? m_Width * 2 : m_Width;
    const int32_t chromaWidth = m_Alpha ? m_Width : m_Width / 2;
    const int32_t planes = m_ThreePlanes ? 3 : 2;
    for (int32_t plane = 0; plane < planes; ++plane)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        texture->SetHideFlags(61);
        texture->SetName(names[plane]);
        const int32_t format = plane == 0 || m_ThreePlanes ? 1 : 62;
        texture->InitTexture(plane == 0 ? lumaWidth : chromaWidth, plane == 0 ? m_Height : m_Height / 2, format,
                             Texture2D::kExternalTexture, 1, 1);
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        m_PlaneTextures[plane] = texture->GetInstanceID();
    }
    if (s_YUVConversion == nullptr)
        m_Status = kVideoOutputNoYUVConversion;
}

// The result is the number handed to the conversion callback. It depends on the plane layout
// first, then on alpha, and only with alpha on the media type.
int32_t VideoMediaMemoryOutput::ChooseConversion() const
{
    const int32_t type = m_Media->GetAttributes().GetMediaType();
    if (m_ThreePlanes)
        return !m_Alpha ? 0 : type == 1 ? 2 : 1;
    return !m_Alpha ? 11 : type == 0 ? 1 : 12;
}

double VideoMediaMemoryOutput::GetDecodeLatencyFrames()
{
    // Time to refill the queue, in frames: 8 frames at 0.05 s each and 25 fps give 10, or 12.5
    // once the lateness factor is 1.25. Short results are raised to 5 and long ones cut at 50.
    const double frames = double(m_Queue.GetFrameCount()) * double(m_Media->GetDecodeTiming().GetValue()) *
                          double(m_Media->GetAttributes().GetFrameRate()) * m_LatenessFactor;
    return std::clamp(frames, 5.0, 50.0);
}

void VideoMediaMemoryOutput::ScheduleDecodeJobs(JobFence& fence, VideoProviderList& providers, VideoClipMedia& media,
                                                bool loop, std::atomic<int32_t>& generation, JobKickBatch& batch,
                                                JobFence dependsOn, float speed)
{
    ScheduleDecodeChain(&DecodeJob, m_Queue.DecodesInFlight(), fence, providers, media, loop, generation, batch,
                        dependsOn, speed, m_YUV, m_Samples);
}

void VideoMediaMemoryOutput::DecodeJob(void* data)
{
    DecodeRecord& record = *static_cast<DecodeRecord*>(data);
    VideoFrameQueue& queue = static_cast<VideoMediaMemoryOutput*>(record.output)->m_Queue;
    VideoClipMedia& media = *record.media;
    VideoClipImage* frame = nullptr;
    // A job whose generation has changed, or that finds the queue full, keeps `frame` null and
    // goes straight to FinishDecodeJob.
    if (record.Unchanged() && queue.CountReadyFrames() < uint32_t(queue.GetFrameCount()))
        frame = queue.AcquireFrameForDecode();
    if (frame != nullptr)
    {
        // The sample covers the picture and the audio reads together, and only a successful read
        // is counted.
        const uint64_t start = ReadTimerTicks();
        VideoFrameInfo info;
        bool ok;
        if (record.yuv)
            ok = media.ReadFrameYUV(&frame->GetImage(), frame->GetFirstChroma(), frame->GetSecondChroma(), &info);
        else
            ok = media.ReadFrameRGBA(&frame->GetImage(), &info);
        if (!ok)
            queue.MarkFree(*frame);
        else
        {
            FeedAudio(record);
            VideoMediaMemoryOutput& output = *static_cast<VideoMediaMemoryOutput*>(record.output);
            queue.MarkReady(*frame, int64_t(info.frameIndex), info.time);
            // Read after MarkReady, so GetTime already includes the loop offset. The stored value
            // is the end of the frame, one period past its start.
            output.m_ReadEnd.store(frame->GetTime() + output.Period(), std::memory_order_release);
            media.GetDecodeTiming().AddSample(ReadTimerTicks() - start);
        }
        // A read that found the end of the stream (its count now fixed) loops as well as the read of the last
        // frame; a stream that cannot be read any more reports its error through the media and stays where it is.
        if (record.loopAllowed && media.GetError() == 0 && info.frameIndex + 1 >= media.GetFrameCount())
        {
            media.Rewind();
            // Comes after MarkReady, so the clip's last frame keeps the old offset and the next
            // pass continues from it: in a 10 s clip, the new frame 0 is due at 10.
            queue.AddTime(float(media.GetDuration()));
        }
    }
    FinishDecodeJob(record);
}

bool VideoMediaMemoryOutput::SelectFrame(VideoClipPlayback& playback, VideoMediaOutputFrame*& selected, double time)
{
    // The queue looks strictly before the time given, so a frame due exactly now needs this small
    // push: at 25 fps it is 0.0004 s.
    const double target = time + 0.01 * Period();
    double first = -1.0, last = -1.0;
    VideoClipImage* frame = m_Queue.FindFrameForTime(target, first, last);
    selected = frame;
    // `first` stays at -1 when nothing at all is ready; there is then no frame to measure the lag
    // against.
    if (frame == nullptr && first < 0.0)
        return false;
    if (playback.GetSkipOnDrop() && playback.GetFrameCount() > 20 && playback.GetPlaybackRate() != 0.0f &&
        playback.IsPlaying())
    {
        const double lead = FramesToSeconds(playback, GetDecodeLatencyFrames());
        const double maxLag = FramesToSeconds(playback, 5.0);
        // Without a frame every ready one lies ahead: only when even the nearest is beyond the lead has the
        // clock fallen behind the decoded stretch. (The farthest would be beyond it whenever the display runs
        // faster than the clip and the frame due was shown already.)
        const bool catchUp = frame != nullptr ? time - frame->GetTime() > maxLag : first - time > lead;
        if (catchUp)
        {
            SkipAhead(playback, WrapTime(playback, time));
            // Repeated skips without a frame look further ahead each time, with factors 1.25,
            // 1.5625 and so on, through GetDecodeLatencyFrames. Any frame found below sets the
            // factor back to 1.
            m_LatenessFactor *= 1.25;
        }
    }
    if (frame == nullptr)
        return false;
    m_LatenessFactor = 1.0;
    return true;
}

// True means a frame was given, not that a picture reached the texture: `frameIndex` changes only
// in the latter case, so callers can tell by it.
bool VideoMediaMemoryOutput::PresentFrame(Texture* texture, VideoMediaOutputFrame* frameBase,
                                          VideoClipPlayback& playback, bool, int64_t& frameIndex, double)
{
    VideoClipImage* frame = static_cast<VideoClipImage*>(frameBase);
    if (frame == nullptr)
        return false;
    bool presented = false;
    if (m_YUV)
    {
        Texture2D* y = GetPlaneTexture(0);
        Texture2D* u = GetPlaneTexture(1);
        Texture2D* v = m_ThreePlanes ? GetPlaneTexture(2) : nullptr;
        if (frame->GetImage().IsValid() && y != nullptr && u != nullptr && frame->GetFirstChroma() != nullptr)
        {
            VideoClipImage::UploadPlanes(*frame, y, u, v);
            if (s_YUVConversion != nullptr && s_YUVConversion(texture, ChooseConversion(), y, u, v))
            {
                frameIndex = frame->m_FrameIndex;
                presented = true;
            }
        }
    }
    else if (texture != nullptr && frame->GetImage().IsValid() && UploadRGBA(*texture, frame->GetImage()))
    {
        frameIndex = frame->m_FrameIndex;
        presented = true;
    }
    // While paused the frame stays in the queue and can be shown again. After a successful present
    // it goes to the recycle ring, where it waits for the device to finish reading its pixels.
    if (playback.IsPlaying())
        m_Queue.PresentFrame(frame, presented);
    return true;
}

// A plain texture takes the pixels directly and a render texture takes them through the staging
// texture; other kinds return false.
bool VideoMediaMemoryOutput::UploadRGBA(Texture& texture, const ImageReference& image)
{
    if (Texture2D* plain = dynamic_cast<Texture2D*>(&texture))
        return VideoUploadImage(*plain, image);
    RenderTexture* target = dynamic_cast<RenderTexture*>(&texture);
    if (target == nullptr)
        return false;
    // A render texture takes the picture through a texture of its own, copied on the device.
    Texture2D* staging = OwnedTexture(m_RGBATexture);
    // Made on first use from that image's size and format, then kept until the destructor. Later
    // images have to match it, or VideoUploadImage returns false.
    if (staging == nullptr)
    {
        staging = CreateObjectFromCode<Texture2D>();
        staging->SetHideFlags(61);
        staging->SetName("VideoMediaMemoryOutput_RGBATex");
        staging->InitTexture(image.GetWidth(), image.GetHeight(), image.GetFormat(), Texture2D::kExternalTexture, 1, 1);
        staging->SetFilterMode(0);
        staging->SetWrapMode(1);
        m_RGBATexture = staging->GetInstanceID();
    }
    if (!VideoUploadImage(*staging, image))
        return false;
    // The blit makes `target` the active render texture, so the previous one is remembered here
    // and put back.
    RenderTexture* active = RenderTexture::GetActive(0);
    ImageFilters::BlitWithBuiltinMaterial(GetGlobalPassContext(), staging, target, 0, 0, Vector2f(1, 1),
                                          Vector2f(0, 0), ImageFilters::kBlitSetRenderTarget);
    RenderTexture::SetActive(active, 0, -1, 0);
    return true;
}

void VideoMediaMemoryOutput::DiscardFrames(VideoClipPlayback& playback, double from, double to)
{
    double first = -1.0, last = -1.0;
    VideoClipImage* frame = m_Queue.FindFrameForTime(from + 0.01 * Period(), first, last);
    // Presenting without deferral uploads nothing: the frame due at `from` and those before it
    // return to the back of the ring as free. A frame at or past `to` is kept.
    if (frame != nullptr && frame->GetTime() < to)
        m_Queue.PresentFrame(frame, false);
    for (uint16_t track = 0; track < playback.GetAudioTrackCount(); ++track)
    {
        const AudioSampleProvider::Ref& provider = playback.GetAudioTrackProvider(track);
        // The audio skips the same span: 0.5 s at 48000 Hz discards 24000 sample frames.
        if (provider)
            provider->AddFramesToDiscard(int32_t((to - from) * double(provider->GetSampleRate())));
    }
}

// ---- the texture output

VideoMediaTextureOutput::VideoMediaTextureOutput(VideoClipMedia& media)
    : m_Media(&media), m_Textures(media.GetTextureMedia()), m_Samples(kMemVideo)
{
}

uint32_t VideoMediaTextureOutput::GetFreeFrameSlots()
{
    const int32_t inFlight = m_InFlight.load(std::memory_order_acquire);
    // With 3 jobs in flight 5 slots are free. The count can pass 8, since a chain has at least one
    // job, and the test keeps the unsigned result from wrapping.
    return inFlight > 8 ? 0u : uint32_t(8 - inFlight);
}

void VideoMediaTextureOutput::ScheduleDecodeJobs(JobFence& fence, VideoProviderList& providers,
                                                 VideoClipMedia& media, bool loop, std::atomic<int32_t>& generation,
                                                 JobKickBatch& batch, JobFence dependsOn, float speed)
{
    ScheduleDecodeChain(&DecodeJob, m_InFlight, fence, providers, media, loop, generation, batch, dependsOn, speed,
                        true, m_Samples);
}

// No frame is acquired or marked here, because the media keeps its decoded textures itself. Audio
// is fed only after a picture was decoded.
void VideoMediaTextureOutput::DecodeJob(void* data)
{
    DecodeRecord& record = *static_cast<DecodeRecord*>(data);
    VideoClipMedia& media = *record.media;
    VideoTextureMedia* textures = media.GetTextureMedia();
    if (textures != nullptr && record.Unchanged())
    {
        const uint64_t start = ReadTimerTicks();
        VideoFrameInfo info;
        if (textures->DecodeNextFrame(info))
        {
            FeedAudio(record);
            media.GetDecodeTiming().AddSample(ReadTimerTicks() - start);
        }
    }
    FinishDecodeJob(record);
}

bool VideoMediaTextureOutput::SelectFrame(VideoClipPlayback& playback, VideoMediaOutputFrame*& selected, double time)
{
    // Looks up the time inside the clip, unlike the memory output, whose frames carry a loop
    // offset and are searched with the unwrapped time.
    const double at = WrapTime(playback, time);
    double frameTime = 0.0;
    selected = m_Textures->FindFrameForTime(at + 0.01 * Period(), frameTime);
    if (selected == nullptr)
        return false;
    // At 25 fps and speed 1 a lag of more than about 0.167 s requests a skip. The late frame is
    // still returned, so the picture keeps moving until the seek takes effect.
    if (playback.GetSkipOnDrop() && playback.IsPlaying() && at - frameTime > FramesToSeconds(playback, 5.0))
        SkipAhead(playback, at);
    return true;
}

bool VideoMediaTextureOutput::PresentFrame(Texture* texture, VideoMediaOutputFrame* frame, VideoClipPlayback&,
                                           bool jobPending, int64_t& frameIndex, double)
{
    // Nothing is presented while a job is pending; the false result leaves the frame with the
    // media for a later call.
    if (jobPending || frame == nullptr)
        return false;
    // A local index keeps the caller's `frameIndex` unchanged when the media presents nothing.
    int64_t index = -1;
    if (m_Textures->PresentFrame(texture, frame, index))
        frameIndex = index;
    return true;
}
