#pragma once
// A clip media: the decoder of one video file as the clip playback and the media outputs see it. Open, read a
// frame (RGBA or YUV planes), read audio per track, seek, rewind, close.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cmath>
#include <cstdint>

class ImageReference;
class MediaAttributes;
class Texture;
class VideoMediaOutputFrame;

// A whole number from a computed time or frame: files can state times no frame index holds, so the value is
// held to the 64-bit range (NaN gives 0).
inline int64_t VideoClampToInt64(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return int64_t(value);
}

struct VideoFrameInfo
{
    uint64_t frameIndex = 0;
    double time = 0.0;
};

// A moving average of seconds, fed from decode jobs on several threads without a lock.
class VideoMediaTiming
{
public:
    explicit VideoMediaTiming(float weight) : m_Weight(weight < 0.0f ? 0.0f : weight > 1.0f ? 1.0f : weight) {}
    void AddSample(uint64_t ticks);
    float GetValue() const { return m_Value.load(std::memory_order_relaxed); }

private:
    std::atomic<float> m_Value{0.0f};
    float m_Weight;
};

class VideoMedia
{
public:
    virtual ~VideoMedia() = default;
    virtual const MediaAttributes& GetAttributes() const = 0;
    virtual void SetAudioTrackEnabled(uint16_t track, bool enabled) = 0;
    virtual bool ReadFrame(ImageReference* image) = 0;
    // The buffer's size on entry is the number of floats wanted (0: all there are).
    virtual bool ReadAudioSamples(uint16_t track, dynamic_array<float>& buffer) = 0;
    virtual bool Seek(double time, double lead) = 0;
    virtual bool SeekToFrame(int64_t frame) = 0;
    virtual bool SeekToFrameAndRead(int64_t frame, ImageReference* image) = 0;
    virtual bool SeekAndRead(double time, ImageReference* image) = 0;
    virtual double GetDuration() const;
    virtual uint64_t GetFrameCount() const = 0;
    virtual void GetFrameRange(int64_t& first, int64_t& last) const = 0;
    virtual int64_t TimeToFrame(double time) const;
    virtual double FrameToTime(int64_t frame) const;
    virtual int32_t GetError() const { return 0; }
    // What went wrong, for whoever reports the error when it takes effect; empty without an error.
    virtual core::string GetErrorMessage() const { return core::string(); }
    virtual core::string GetPath() const = 0;
};

// What a media that decodes into textures itself gives its output (`VideoMediaTextureOutput`): its decoded
// frames are textures of its own, looked up by time and presented by the media.
class VideoTextureMedia
{
public:
    virtual ~VideoTextureMedia() = default;
    virtual bool IsReady() = 0;
    virtual bool IsFirstFrameReady() = 0;
    virtual uint32_t GetReadyFrameCount() = 0;
    virtual bool HasAlpha() const = 0;
    // The time of the next decoded frame; false when none waits.
    virtual bool GetNextFrameTime(double& time) = 0;
    // A worker's decode of the next frame; false when none was decoded.
    virtual bool DecodeNextFrame(VideoFrameInfo& info) = 0;
    // The decoded frame due at `time` (the latest not after it) and its time; null when none is.
    virtual VideoMediaOutputFrame* FindFrameForTime(double time, double& frameTime) = 0;
    // Puts the frame into the texture and lets go of the frames before it; false when nothing was presented.
    virtual bool PresentFrame(Texture* texture, VideoMediaOutputFrame* frame, int64_t& frameIndex) = 0;
};

class VideoClipMedia : public VideoMedia
{
public:
    virtual bool OpenPath(const char* path, char mode, const MediaAttributes* desired) = 0;
    virtual bool Open(const char* path, uint64_t offset, uint64_t size, char mode, const MediaAttributes* desired);
    // The second path is not used.
    virtual bool OpenRequest(const char* path, const char* secondPath, uint64_t offset, uint64_t size, char mode,
                             const MediaAttributes* desired);
    virtual bool FinishOpen(const char* path, uint64_t offset, uint64_t size, const MediaAttributes* desired);
    virtual bool Close() = 0;
    virtual bool ReadFrameRGBA(ImageReference* image, VideoFrameInfo* info) = 0;
    virtual bool ReadFrameYUV(ImageReference* y, ImageReference* u, ImageReference* v, VideoFrameInfo* info);
    virtual bool SkipFrames(uint64_t count);
    virtual bool Rewind();
    virtual void RequestAbort() { m_AbortRequested = true; }
    virtual bool IsAbortRequested() const { return m_AbortRequested; }
    virtual bool HasSeparateChromaPlanes() const { return true; }
    virtual bool DecodesToTexture() const { return false; }
    // Of a media that decodes to textures; null for every other.
    virtual VideoTextureMedia* GetTextureMedia() { return nullptr; }
    virtual void Shutdown() = 0;

    VideoMediaTiming& GetDecodeTiming() { return m_DecodeTime; }
    VideoMediaTiming& GetSeekTiming() { return m_SeekTime; }

private:
    VideoMediaTiming m_DecodeTime{0.9f};
    VideoMediaTiming m_SeekTime{0.9f};
    bool m_AbortRequested = false;
};

// The software media of a media type: a VP8 media for type 4, none for any other. Both under "Video".
VideoClipMedia* CreateVideoClipMedia(int32_t mediaType);
void DestroyVideoClipMedia(VideoClipMedia* media);
