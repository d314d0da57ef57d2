#pragma once
// The decoded frames of a memory output: a fixed set of CPU frames cycling between decoding, waiting ready and
// presentation. Decode jobs acquire free frames and mark them ready; the main thread picks the frame due at a
// time, presents it and hands it back. A presented frame goes to the recycle list until the graphics device
// has finished uploading from it.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>

class Texture2D;
class VideoClipImage;

// Runs `function(data)` in the graphics device's command order (at once without a device).
void VideoRunInGfxDeviceOrder(void (*function)(void*), void* data);

class VideoMediaOutputFrame
{
public:
    virtual ~VideoMediaOutputFrame() = default;
};

struct VideoFrameLink
{
    VideoFrameLink* previous = this;
    VideoFrameLink* next = this;
    VideoClipImage* frame = nullptr;

    bool IsEmpty() const { return next == this; }
    void Unlink();
    void InsertBefore(VideoFrameLink& position);
};

class VideoClipImage : public VideoMediaOutputFrame
{
public:
    // Null when the main image got no pixels.
    static VideoClipImage* Create(bool yuv, int32_t alphaShift, bool separateChroma, int32_t width, int32_t height);
    static void Destroy(VideoClipImage* frame);
    ~VideoClipImage() override;

    // Each image into its texture when format and size match.
    static void UploadPlanes(const VideoClipImage& frame, Texture2D* luma, Texture2D* firstChroma,
                             Texture2D* secondChroma);

    Image& GetImage() { return m_Image; }
    Image* GetFirstChroma() const { return m_FirstChroma; }
    Image* GetSecondChroma() const { return m_SecondChroma; }
    double GetTime() const { return m_PresentationTime + m_TimeOffset; }

    Image m_Image;
    Image* m_FirstChroma = nullptr;
    Image* m_SecondChroma = nullptr;
    int64_t m_FrameIndex = 0;
    double m_PresentationTime = 0.0;
    double m_TimeOffset = 0.0;
    // Cleared together; the device clears them on its own thread after an upload.
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_Decoding{false};
    VideoFrameLink m_Link;

private:
    VideoClipImage();
};

class VideoFrameQueue
{
public:
    VideoFrameQueue() = default;
    ~VideoFrameQueue() { DestroyFrames(); }
    VideoFrameQueue(const VideoFrameQueue&) = delete;
    VideoFrameQueue& operator=(const VideoFrameQueue&) = delete;

    void AllocateFrames(int32_t count, bool yuv, int32_t alphaShift, bool separateChroma, int32_t width,
                        int32_t height);
    VideoClipImage* AcquireFrameForDecode();
    // A decode job's result: the frame's index and times, then the ready flag.
    void MarkReady(VideoClipImage& frame, int64_t index, double time);
    // A failed decode: the frame is free again.
    void MarkFree(VideoClipImage& frame);
    uint32_t CountReadyFrames();
    VideoClipImage* FirstReadyFrame();
    // The ready frame with the greatest time strictly before `time`, walking ready frames from the start;
    // first and last are the first and last ready times walked (-1 when none).
    VideoClipImage* FindFrameForTime(double time, double& firstTime, double& lastTime);
    void PresentFrame(VideoClipImage* frame, bool deferRelease);
    void ReleaseFrame(VideoClipImage* frame);
    void ClearFlags();
    void AddTime(float seconds);
    float GetLoopOffset() const { return m_LoopOffset.load(std::memory_order_acquire); }
    void ResetTimeOffsets();
    void DestroyFrames();

    int32_t GetFrameCount() const { return m_FrameCount; }
    std::atomic<int32_t>& DecodesInFlight() { return m_DecodesInFlight; }
    // Frames waiting for the device (tests).
    int32_t CountRecycledFrames();

private:
    static void ClearFlagsLater(void* frame);
    static void DestroyListLater(void* head);

    VideoFrameLink m_InFlight;
    int32_t m_FrameCount = 0;
    std::atomic<int32_t> m_DecodesInFlight{0};
    VideoFrameLink m_Recycle;
    Mutex m_Mutex;
    std::atomic<float> m_LoopOffset{0.0f};
};
