#pragma once
// Between a clip media and its clip playback: decode jobs pull frames and audio out of the media, decoded frames
// wait with their times, the frame due at a presentation time is chosen (seeking ahead when decoding falls
// behind) and put into the player's texture. The memory output decodes into CPU frames of a frame queue: RGBA
// pictures uploaded as they are, or YUV planes uploaded into three plane textures for a GPU conversion.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Video/Public/Base/VideoFrameQueue.h"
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

protected:
    int32_t m_Status = kVideoOutputOk;
};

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
    void ResetTimeOffsets() override { m_Queue.ResetTimeOffsets(); }
    VideoClipMedia* GetMedia() const override { return m_Media; }
    double GetDecodeLatencyFrames() override;

    bool IsYUV() const { return m_YUV; }
    VideoFrameQueue& GetQueue() { return m_Queue; }
    double GetLatenessFactor() const { return m_LatenessFactor; }
    Texture2D* GetPlaneTexture(int32_t plane) const;
    // The pass of the decode shader for these planes.
    int32_t ChooseConversion() const;

private:
    struct DecodeRecord;
    static void DecodeJob(void* record);
    static void ClearFramesJob(void* output);
    double Period() const;
    bool UploadRGBA(Texture& texture, const ImageReference& image);
    double FramesToSeconds(VideoClipPlayback& playback, double frames) const;
    void SkipAhead(VideoClipPlayback& playback, double time);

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
};

// The RGBA picture into the texture: directly when the texture keeps no pixels, else through its pixel block.
bool VideoUploadImage(Texture2D& texture, const ImageReference& image);
