/*
 * Frames sit in two rings, in flight and recycle, and two atomic flags on each frame say whether
 * it is taken and whether it holds a picture. A frame acquired for decoding passes through
 * MarkReady and FindFrameForTime to PresentFrame, which puts it at the back of the in-flight ring
 * or on the recycle ring. From the recycle ring a callback in device order clears its flags, and a
 * later FindFrameForTime moves it back. The mutex guards the rings; the device callbacks run
 * without it and touch only flags or a ring already detached from the queue.
 */
#include "Modules/Video/Public/Base/VideoFrameQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
struct DeviceCall
{
    void (*function)(void*);
    void* data;
};

// The device hands a plug-in callback its two integers only: they carry the record's address.
void RunDeviceCall(int32_t low, int32_t high)
{
    // Each half goes through uint32_t first: a low half with its top bit set is a negative
    // int32_t, and widening it directly would fill the upper 32 bits with ones.
    const uintptr_t address = uintptr_t(uint32_t(low)) | (uintptr_t(uint32_t(high)) << 32);
    DeviceCall* call = reinterpret_cast<DeviceCall*>(address);
    call->function(call->data);
    ZORVA_DELETE(call, kMemVideo);
}

void UploadInto(Texture2D* texture, const Image& image)
{
    if (texture != nullptr && image.IsValid())
        texture->UpdateFromExternalPixels(image, 0);
}
} // namespace

// With a device, the record made here is deleted by RunDeviceCall after the function has run, so
// `data` has to stay alive until then.
void VideoRunInGfxDeviceOrder(void (*function)(void*), void* data)
{
    if (!HasGfxDevice())
    {
        function(data);
        return;
    }
    DeviceCall* call = ZORVA_NEW(DeviceCall, kMemVideo){function, data};
    // Split into 32-bit halves: 0x123456789 travels as low 0x23456789 and high 0x1.
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(call));
    GetGfxDevice().InsertPluginEventAndData(&RunDeviceCall, int32_t(uint32_t(address)), int32_t(uint32_t(address >> 32)),
                                            call);
}

// ---- links

void VideoFrameLink::Unlink()
{
    previous->next = next;
    next->previous = previous;
    // Pointing at itself again makes a second Unlink change nothing, so a frame in no ring can
    // still be destroyed.
    previous = next = this;
}

// The link must be out of its old ring first, because the old neighbours are not updated.
// Inserting before a list's head puts it at the back.
void VideoFrameLink::InsertBefore(VideoFrameLink& position)
{
    previous = position.previous;
    next = &position;
    position.previous->next = this;
    position.previous = this;
}

// ---- frames

VideoClipImage::VideoClipImage() : m_Image(kMemImage)
{
    m_Link.frame = this;
}

VideoClipImage::~VideoClipImage()
{
    m_Link.Unlink();
    if (m_FirstChroma != nullptr)
        ZORVA_DELETE(m_FirstChroma, kMemVideo);
    if (m_SecondChroma != nullptr)
        ZORVA_DELETE(m_SecondChroma, kMemVideo);
}

VideoClipImage* VideoClipImage::Create(bool yuv, int32_t alphaShift, bool separateChroma, int32_t width, int32_t height)
{
    VideoClipImage* frame = ZORVA_NEW(VideoClipImage, kMemVideo)();
    if (yuv)
    {
        // The shift doubles the width for alpha: 640 x 360 with a shift of 1 gives a 1280 x 360
        // main image and 640 x 180 chroma. VideoMediaMemoryOutput::Initialize sizes its textures
        // by the same rule, and the two must stay in step.
        frame->m_Image.Initialize(width << alphaShift, height, 0, 1);
        const int32_t chromaWidth = (width << alphaShift) / 2;
        if (separateChroma)
        {
            frame->m_FirstChroma = ZORVA_NEW(Image, kMemVideo)(chromaWidth, height / 2, 1);
            frame->m_SecondChroma = ZORVA_NEW(Image, kMemVideo)(chromaWidth, height / 2, 1);
        }
        else
            frame->m_FirstChroma = ZORVA_NEW(Image, kMemVideo)(chromaWidth, height / 2, 62);
    }
    else
        frame->m_Image.Initialize(width, height, 0, 4);
    if (frame->m_Image.GetImageData() == nullptr)
    {
        Destroy(frame);
        return nullptr;
    }
    return frame;
}

void VideoClipImage::Destroy(VideoClipImage* frame)
{
    if (frame != nullptr)
        ZORVA_DELETE(frame, kMemVideo);
}

void VideoClipImage::UploadPlanes(const VideoClipImage& frame, Texture2D* luma, Texture2D* firstChroma,
                                  Texture2D* secondChroma)
{
    UploadInto(luma, frame.m_Image);
    if (frame.m_FirstChroma != nullptr)
        UploadInto(firstChroma, *frame.m_FirstChroma);
    if (frame.m_SecondChroma != nullptr)
        UploadInto(secondChroma, *frame.m_SecondChroma);
}

// ---- queue

void VideoFrameQueue::AllocateFrames(int32_t count, bool yuv, int32_t alphaShift, bool separateChroma, int32_t width,
                                     int32_t height)
{
    Mutex::AutoLock lock(m_Mutex);
    // Expects empty rings: the count restarts while frames already linked would stay. If a frame
    // cannot be made, the loop ends and the count covers just those that were.
    m_FrameCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        VideoClipImage* frame = VideoClipImage::Create(yuv, alphaShift, separateChroma, width, height);
        if (frame == nullptr)
            break;
        frame->m_Link.InsertBefore(m_InFlight);
        ++m_FrameCount;
    }
}

// The decoding flag stays set after MarkReady until the frame is freed, so a ready frame is never
// handed out here. Taking the first free one from the front keeps ring order equal to decode
// order.
VideoClipImage* VideoFrameQueue::AcquireFrameForDecode()
{
    Mutex::AutoLock lock(m_Mutex);
    for (VideoFrameLink* link = m_InFlight.next; link != &m_InFlight; link = link->next)
    {
        VideoClipImage* frame = link->frame;
        if (!frame->m_Decoding.load(std::memory_order_acquire))
        {
            frame->m_Decoding.store(true, std::memory_order_release);
            frame->m_Ready.store(false, std::memory_order_release);
            return frame;
        }
    }
    return nullptr;
}

void VideoFrameQueue::MarkReady(VideoClipImage& frame, int64_t index, double time)
{
    Mutex::AutoLock lock(m_Mutex);
    frame.m_FrameIndex = index;
    frame.m_PresentationTime = time;
    // The offset is fixed per frame at this moment. After one loop of a 10 s clip, a frame stamped
    // 0.04 answers 10.04 from GetTime.
    frame.m_TimeOffset = GetLoopOffset();
    frame.m_Ready.store(true, std::memory_order_release);
}

void VideoFrameQueue::MarkFree(VideoClipImage& frame)
{
    Mutex::AutoLock lock(m_Mutex);
    frame.m_Ready.store(false, std::memory_order_release);
    frame.m_Decoding.store(false, std::memory_order_release);
}

uint32_t VideoFrameQueue::CountReadyFrames()
{
    Mutex::AutoLock lock(m_Mutex);
    uint32_t count = 0;
    for (VideoFrameLink* link = m_InFlight.next; link != &m_InFlight; link = link->next)
        if (link->frame->m_Ready.load(std::memory_order_acquire))
            ++count;
    return count;
}

VideoClipImage* VideoFrameQueue::FirstReadyFrame()
{
    Mutex::AutoLock lock(m_Mutex);
    for (VideoFrameLink* link = m_InFlight.next; link != &m_InFlight; link = link->next)
        if (link->frame->m_Ready.load(std::memory_order_acquire))
            return link->frame;
    return nullptr;
}

VideoClipImage* VideoFrameQueue::FindFrameForTime(double time, double& firstTime, double& lastTime)
{
    Mutex::AutoLock lock(m_Mutex);
    // Takes back recycled frames whose flags the device has cleared. They join at the back, behind
    // the frames decoded earlier; `next` is read first because moving the link changes it.
    for (VideoFrameLink* link = m_Recycle.next; link != &m_Recycle;)
    {
        VideoFrameLink* next = link->next;
        VideoClipImage* frame = link->frame;
        if (!frame->m_Ready.load(std::memory_order_acquire) && !frame->m_Decoding.load(std::memory_order_acquire))
        {
            link->Unlink();
            link->InsertBefore(m_InFlight);
        }
        link = next;
    }
    firstTime = -1.0;
    lastTime = -1.0;
    VideoClipImage* best = nullptr;
    double bestDifference = 0.0;
    for (VideoFrameLink* link = m_InFlight.next; link != &m_InFlight; link = link->next)
    {
        VideoClipImage* frame = link->frame;
        // Ready frames form a run at the front, so the first unready one ends the search.
        if (!frame->m_Ready.load(std::memory_order_acquire))
            break;
        const double frameTime = frame->GetTime();
        if (firstTime == -1.0 && link == m_InFlight.next)
            firstTime = frameTime;
        lastTime = frameTime;
        const double difference = time - frameTime;
        // Strictly before: with frames at 0.00, 0.04 and 0.08, a time of 0.08 picks 0.04, while
        // 0.0804 picks 0.08. Callers add a hundredth of a frame for this reason.
        if (difference > 0.0 && (best == nullptr || difference < bestDifference))
        {
            best = frame;
            bestDifference = difference;
        }
    }
    return best;
}

// Frames ahead of the chosen one are dropped on the way. Presenting C from A B C D with
// deferRelease leaves D A B in flight and C on the recycle ring; without it the ring becomes D A B
// C, all but D free.
void VideoFrameQueue::PresentFrame(VideoClipImage* frame, bool deferRelease)
{
    Mutex::AutoLock lock(m_Mutex);
    // Callers pass frames of the in-flight list; the count bounds the walk all the same.
    for (int32_t step = 0; step < m_FrameCount && !m_InFlight.IsEmpty(); ++step)
    {
        VideoFrameLink* link = m_InFlight.next;
        VideoClipImage* first = link->frame;
        link->Unlink();
        if (first == frame && deferRelease)
        {
            ReleaseFrame(first);
            return;
        }
        first->m_Ready.store(false, std::memory_order_release);
        first->m_Decoding.store(false, std::memory_order_release);
        link->InsertBefore(m_InFlight);
        if (first == frame)
            return;
    }
}

// Runs in device order without the mutex, so it leaves the rings alone and only stores the atomic
// flags.
void VideoFrameQueue::ClearFlagsLater(void* data)
{
    VideoClipImage* frame = static_cast<VideoClipImage*>(data);
    frame->m_Ready.store(false, std::memory_order_release);
    frame->m_Decoding.store(false, std::memory_order_release);
}

// PresentFrame calls this with the mutex already held, so the mutex must allow its owner to lock
// it again. The flags stay set until the device reaches the callback, which keeps decoders off the
// pixels.
void VideoFrameQueue::ReleaseFrame(VideoClipImage* frame)
{
    Mutex::AutoLock lock(m_Mutex);
    frame->m_Link.Unlink();
    frame->m_Link.InsertBefore(m_Recycle);
    // The frame's memory goes only through DestroyFrames, which is queued behind this call.
    VideoRunInGfxDeviceOrder(&ClearFlagsLater, frame);
}

// Leaves the recycle ring out, since those frames still wait for the device. No decode may be
// writing a frame at this point, or a second job could acquire it; ClearFramesJob is scheduled
// behind the decode jobs for that.
void VideoFrameQueue::ClearFlags()
{
    Mutex::AutoLock lock(m_Mutex);
    for (VideoFrameLink* link = m_InFlight.next; link != &m_InFlight; link = link->next)
    {
        link->frame->m_Ready.store(false, std::memory_order_release);
        link->frame->m_Decoding.store(false, std::memory_order_release);
    }
    m_LoopOffset.store(0.0f, std::memory_order_release);
}

void VideoFrameQueue::AddTime(float seconds)
{
    float current = m_LoopOffset.load(std::memory_order_acquire);
    // A failed exchange reloads `current`, so the sum is formed anew and no concurrent change is
    // lost.
    while (!m_LoopOffset.compare_exchange_weak(current, current == 0.0f ? seconds : current + seconds,
                                               std::memory_order_acq_rel))
    {
    }
}

// Frames not ready need no change: MarkReady gives them the offset valid when they finish.
void VideoFrameQueue::ResetTimeOffsets()
{
    Mutex::AutoLock lock(m_Mutex);
    m_LoopOffset.store(0.0f, std::memory_order_release);
    for (VideoFrameLink* link = m_InFlight.next; link != &m_InFlight; link = link->next)
        if (link->frame->m_Ready.load(std::memory_order_acquire))
            link->frame->m_TimeOffset = 0.0;
}

int32_t VideoFrameQueue::CountRecycledFrames()
{
    Mutex::AutoLock lock(m_Mutex);
    int32_t count = 0;
    for (VideoFrameLink* link = m_Recycle.next; link != &m_Recycle; link = link->next)
        ++count;
    return count;
}

void VideoFrameQueue::DestroyListLater(void* data)
{
    VideoFrameLink* head = static_cast<VideoFrameLink*>(data);
    // Destroying a frame unlinks it from the head, so the loop advances by itself.
    while (!head->IsEmpty())
        VideoClipImage::Destroy(head->next->frame);
    ZORVA_DELETE(head, kMemVideo);
}

// A second call finds both rings empty and does nothing, so the destructor may follow an explicit
// call.
void VideoFrameQueue::DestroyFrames()
{
    Mutex::AutoLock lock(m_Mutex);
    for (VideoFrameLink* list : {&m_Recycle, &m_InFlight})
    {
        if (list->IsEmpty())
            continue;
        // The head lives on the heap because the queue itself may be gone when the device gets to
        // the list. Queued behind the earlier release callbacks, the deletion cannot overtake
        // them.
        VideoFrameLink* head = ZORVA_NEW(VideoFrameLink, kMemVideo)();
        // The whole ring moves to the new head.
        head->next = list->next;
        head->previous = list->previous;
        head->next->previous = head;
        head->previous->next = head;
        list->next = list->previous = list;
        VideoRunInGfxDeviceOrder(&DestroyListLater, head);
    }
    m_FrameCount = 0;
}
