#pragma once
// Between a clip media and its clip playback: decode jobs pull frames and audio out of the media, decoded frames
// wait with their times, the frame due at a presentation time is chosen (seeking ahead when decoding falls
// behind) and put into the player's texture. The memory output decodes into CPU frames of a frame queue: RGBA
// pictures uploaded as they are, or YUV planes uploaded into three plane textures for a GPU conversion.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Video/Public/Base/VideoFrameQueue.h"
#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class JobKickBatch;
class Texture;
class Texture2D;
class VideoClipMedia;
class VideoClipPlayback;

typedef dynamic_array<AudioSampleProvider::Ref> VideoProviderList;

// The GPU conversion of plane textures into a target (pass index, then Y, U and V; V may be null). None until
// the decode passes are registered: a YUV output then reports status 8.
typedef bool (*VideoYUVConversion)(Texture* target, int32_t pass, Texture2D* y, Texture2D* u, Texture2D* v);
void SetVideoYUVConversion(VideoYUVConversion conversion);
VideoYUVConversion GetVideoYUVConversion();

enum : int32_t
{
    kVideoOutputOk = 0,
    kVideoOutputNoYUVConversion = 8,
};

class VideoMediaOutput
{
public:
    virtual ~VideoMediaOutput() = default;
    virtual void ClearFrames(JobFence&, JobKickBatch&, JobFence) {}
    virtual bool IsReady() = 0;
    virtual bool IsFirstFrameReady() { return IsReady(); }
    virtual uint32_t GetReadyFrameCount() = 0;
    virtual bool SelectFrame(VideoClipPlayback& playback, VideoMediaOutputFrame*& frame, double time) = 0;
    virtual bool PresentFrame(Texture* texture, VideoMediaOutputFrame* frame, VideoClipPlayback& playback,
                              bool jobPending, int64_t& frameIndex, double time) = 0;
    virtual bool HasAlpha() const = 0;
    virtual bool CanLoopInDecoder() const = 0;
    virtual bool GetNextFrameTime(double& time) = 0;
    virtual void DiscardFrames(VideoClipPlayback& playback, double from, double to) = 0;
    virtual void ScheduleDecodeJobs(JobFence& fence, VideoProviderList& providers, VideoClipMedia& media, bool loop,
                                    std::atomic<int32_t>& generation, JobKickBatch& batch, JobFence dependsOn,
                                    float speed) = 0;
    virtual uint32_t GetFreeFrameSlots() = 0;
    virtual int32_t GetStatus() const { return m_Status; }
    virtual void Initialize() {}
    virtual void Shutdown() {}
    virtual void ResetTimeOffsets() {}
    virtual VideoClipMedia* GetMedia() const = 0;
    virtual double GetDecodeLatencyFrames() { return 20.0; }
    // The presentation time at which the frames read so far end (the last one's time and one period): a read
    // failure takes effect there. 0 from an output that keeps no such reckoning: the failure takes effect at once.
    virtual double GetReadEndTime() const { return 0.0; }

protected:
    // What the decode jobs of one scheduling round share; the last job frees it.
    struct DecodeRecord
    {
        VideoMediaOutput* output;
        bool yuv;
        VideoClipMedia* media;
        dynamic_array<float>* samples;
        bool loopAllowed;
        int32_t generation;
        std::atomic<int32_t>* currentGeneration;
        VideoProviderList providers{kMemVideo};
        std::atomic<int32_t>* inFlight;
        std::atomic<int32_t> jobsLeft{0};
        bool Unchanged() const { return generation == currentGeneration->load(std::memory_order_acquire); }
    };
    typedef void (*DecodeJobFunction)(void* record);
    // max(free slots, 1) jobs in a chain after `dependsOn`, each running `job` on one shared record.
    void ScheduleDecodeChain(DecodeJobFunction job, std::atomic<int32_t>& inFlight, JobFence& fence,
                             VideoProviderList& providers, VideoClipMedia& media, bool loop,
                             std::atomic<int32_t>& generation, JobKickBatch& batch, JobFence dependsOn, float speed,
                             bool yuv, dynamic_array<float>& samples);
    // The media's audio of the frame just decoded, into each track's provider.
    static void FeedAudio(DecodeRecord& record);
    // The end of one decode job: the in-flight count, and the record after the last job.
    static void FinishDecodeJob(DecodeRecord& record);
    double Period() const;
    // Frames counted at 30 per second into seconds of the playback, scaled by fast playback.
    double FramesToSeconds(VideoClipPlayback& playback, double frames) const;
    // The time wrapped into a looping clip or held before the end of another (as it is without a duration).
    static double WrapTime(VideoClipPlayback& playback, double time);
    // A catch-up seek ahead of `time` by the decode latency and the media's seek time.
    void SkipAhead(VideoClipPlayback& playback, double time);

    int32_t m_Status = kVideoOutputOk;
};

// The output of a media that decodes into textures itself: the media answers for its frames; the output runs
// the decode jobs, chooses the frame due and catches up by seeking as the memory output does.
class VideoMediaTextureOutput : public VideoMediaOutput
{
public:
    explicit VideoMediaTextureOutput(VideoClipMedia& media);

    bool IsReady() override { return m_Textures->IsReady(); }
    bool IsFirstFrameReady() override { return m_Textures->IsFirstFrameReady(); }
    uint32_t GetReadyFrameCount() override { return m_Textures->GetReadyFrameCount(); }
    bool SelectFrame(VideoClipPlayback& playback, VideoMediaOutputFrame*& frame, double time) override;
    bool PresentFrame(Texture* texture, VideoMediaOutputFrame* frame, VideoClipPlayback& playback, bool jobPending,
                      int64_t& frameIndex, double time) override;
    bool HasAlpha() const override { return m_Textures->HasAlpha(); }
    bool CanLoopInDecoder() const override { return false; }
    bool GetNextFrameTime(double& time) override { return m_Textures->GetNextFrameTime(time); }
    void DiscardFrames(VideoClipPlayback&, double, double) override {}
    void ScheduleDecodeJobs(JobFence& fence, VideoProviderList& providers, VideoClipMedia& media, bool loop,
                            std::atomic<int32_t>& generation, JobKickBatch& batch, JobFence dependsOn,
                            float speed) override;
    uint32_t GetFreeFrameSlots() override;
    VideoClipMedia* GetMedia() const override { return m_Media; }

    int32_t GetDecodesInFlight() const { return m_InFlight.load(std::memory_order_acquire); }

private:
    static void DecodeJob(void* record);

    VideoClipMedia* m_Media;
    VideoTextureMedia* m_Textures;
    std::atomic<int32_t> m_InFlight{0};
    dynamic_array<float> m_Samples;
};

// The output of a media just opened: a texture output when YUV is asked of a media that decodes to textures,
// else a memory output.
VideoMediaOutput* CreateVideoMediaOutput(VideoClipMedia& media, bool yuvRequested, int32_t maximumFrames);

class VideoMediaMemoryOutput : public VideoMediaOutput
{
public:
    VideoMediaMemoryOutput(VideoClipMedia& media, bool yuvRequested, int32_t maximumFrames);
    ~VideoMediaMemoryOutput() override;

    void ClearFrames(JobFence& fence, JobKickBatch& batch, JobFence dependsOn) override;
    bool IsReady() override;
    uint32_t GetReadyFrameCount() override { return m_Queue.CountReadyFrames(); }
    bool SelectFrame(VideoClipPlayback& playback, VideoMediaOutputFrame*& frame, double time) override;
    bool PresentFrame(Texture* texture, VideoMediaOutputFrame* frame, VideoClipPlayback& playback, bool jobPending,
                      int64_t& frameIndex, double time) override;
    bool HasAlpha() const override;
    bool CanLoopInDecoder() const override { return true; }
    bool GetNextFrameTime(double& time) override;
    void DiscardFrames(VideoClipPlayback& playback, double from, double to) override;
    void ScheduleDecodeJobs(JobFence& fence, VideoProviderList& providers, VideoClipMedia& media, bool loop,
                            std::atomic<int32_t>& generation, JobKickBatch& batch, JobFence dependsOn,
                            float speed) override;
    uint32_t GetFreeFrameSlots() override;
    void Initialize() override;
    void ResetTimeOffsets() override;
    VideoClipMedia* GetMedia() const override { return m_Media; }
    double GetDecodeLatencyFrames() override;
    double GetReadEndTime() const override { return m_ReadEnd.load(std::memory_order_acquire); }

    bool IsYUV() const { return m_YUV; }
    VideoFrameQueue& GetQueue() { return m_Queue; }
    double GetLatenessFactor() const { return m_LatenessFactor; }
    Texture2D* GetPlaneTexture(int32_t plane) const;
    // The pass of the decode shader for these planes.
    int32_t ChooseConversion() const;

private:
    static void DecodeJob(void* record);
    static void ClearFramesJob(void* output);
    bool UploadRGBA(Texture& texture, const ImageReference& image);

    VideoClipMedia* m_Media;
    VideoFrameQueue m_Queue;
    bool m_YUV = false;
    bool m_Alpha = false;
    bool m_ThreePlanes = false;
    // By instance ID: at engine shutdown the objects may be gone before the output.
    int32_t m_PlaneTextures[3] = {0, 0, 0};
    int32_t m_RGBATexture = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    dynamic_array<float> m_Samples;
    double m_LatenessFactor = 1.0;
    // Written by the decode jobs and the clearing job, in the frames' time (their loop offset included).
    std::atomic<double> m_ReadEnd{0.0};
};

// The RGBA picture into the texture: directly when the texture keeps no pixels, else through its pixel block.
bool VideoUploadImage(Texture2D& texture, const ImageReference& image);
