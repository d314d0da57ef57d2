/*
 * Supplies the time and frame arithmetic shared by media classes, the default answers of the
 * optional media calls, and the creation and destruction of a media by type. A format class
 * overrides what it supports; most defaults report failure, while OpenRequest forwards to Open and
 * FinishOpen succeeds.
 */
#include "Modules/Video/Public/Base/SimpleMediaAttributes.h"
#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Modules/Video/Public/Media/VP8/VP8VideoMedia.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeHelper.h"

// Keeps a moving average without a lock. A stored 0 means no sample yet, so the first sample is
// taken whole. With a weight of 0.25, samples of 10 ms and 30 ms give 10 ms and then 15 ms.
void VideoMediaTiming::AddSample(uint64_t ticks)
{
    const float seconds = float(TicksToSeconds(ticks));
    float current = m_Value.load(std::memory_order_relaxed);
    for (;;)
    {
        const float base = current == 0.0f ? seconds : current;
        const float next = (1.0f - m_Weight) * base + m_Weight * seconds;
        // On failure the exchange reloads current, so the next round mixes the sample into the
        // value another thread has just stored.
        if (m_Value.compare_exchange_weak(current, next, std::memory_order_relaxed))
            return;
    }
}

double VideoMedia::GetDuration() const
{
    const float rate = GetAttributes().GetFrameRate();
    return rate <= 0.0f ? 0.0 : double(GetFrameCount()) / rate;
}

// Rounds to the nearest frame for times from 0 up: at 25 frames per second 1.23 s is 30.75, plus
// 0.5 is 31.25, so frame 31.
int64_t VideoMedia::TimeToFrame(double time) const
{
    return VideoClampToInt64(std::trunc(double(GetAttributes().GetFrameRate()) * time + 0.5));
}

double VideoMedia::FrameToTime(int64_t frame) const
{
    return double(frame) / GetAttributes().GetFrameRate();
}

bool VideoClipMedia::Open(const char*, uint64_t, uint64_t, char, const MediaAttributes*)
{
    return false;
}

// The second path is dropped here; a class that needs it overrides this call.
bool VideoClipMedia::OpenRequest(const char* path, const char*, uint64_t offset, uint64_t size, char mode,
                                 const MediaAttributes* desired)
{
    return Open(path, offset, size, mode, desired);
}

// Succeeds by default, for a media whose open is complete after OpenRequest.
bool VideoClipMedia::FinishOpen(const char*, uint64_t, uint64_t, const MediaAttributes*)
{
    return true;
}

bool VideoClipMedia::ReadFrameYUV(ImageReference*, ImageReference*, ImageReference*, VideoFrameInfo*)
{
    return false;
}

bool VideoClipMedia::SkipFrames(uint64_t)
{
    return false;
}

bool VideoClipMedia::Rewind()
{
    return false;
}

VideoClipMedia* CreateVideoClipMedia(int32_t mediaType)
{
    // The platform player plays the platform formats; only WebM/VP8 is decoded in software.
    if (mediaType == 4)
        return ZORVA_NEW(VP8VideoMedia, kMemVideo)();
    return nullptr;
}

void DestroyVideoClipMedia(VideoClipMedia* media)
{
    if (media != nullptr)
        ZORVA_DELETE(media, kMemVideo);
}
