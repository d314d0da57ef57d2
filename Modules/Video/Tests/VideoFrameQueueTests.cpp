// The frame pool of a memory output: frames cycle from free through decoding and ready to presented, the frame
// due at a time is the latest ready one strictly before it, and a presented frame waits in the recycle list
// until the graphics device has used it.

#include "Modules/Video/Public/Base/VideoFrameQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A device whose plug-in events wait until the test lets the device reach them.
class DeferringGfxDevice : public RecordingGfxDevice
{
public:
    // Stores the callback with its two integers instead of calling it; the data pointer is not
    // kept.
    void InsertPluginEventAndData(GfxPluginEventCallback callback, int32_t first, int32_t second, void*) override
    {
        m_Events.push_back({callback, first, second});
    }
    // Runs the waiting events in the order they came. The list is swapped out first, so an event
    // queued by a callback goes into the emptied member and waits for the next Reach, without
    // disturbing the loop.
    void Reach()
    {
        std::vector<Event> events;
        events.swap(m_Events);
        for (const Event& event : events)
            event.callback(event.first, event.second);
    }
    size_t Waiting() const { return m_Events.size(); }

private:
    struct Event
    {
        GfxPluginEventCallback callback;
        int32_t first;
        int32_t second;
    };
    std::vector<Event> m_Events;
};

class FrameQueueTest : public ::testing::Test
{
protected:
    // Installs the test's device as the global one and keeps the earlier pointer for TearDown to
    // put back.
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
    }
    // The order matters: DestroyFrames only queues the destruction, Reach then carries it out, and
    // the previous device returns last. Without Reach the frames would never be freed.
    void TearDown() override
    {
        m_Queue.DestroyFrames();
        m_Device.Reach();
        SetGfxDevice(m_Previous);
    }
    // Four RGBA frames, each decoded and made ready at the given times (a negative time: left decoding).
    std::vector<VideoClipImage*> Decoded(const std::vector<double>& times)
    {
        // The pool is exactly as large as the list, so no free frame is left once the loop has
        // run.
        m_Queue.AllocateFrames(int32_t(times.size()), false, 0, false, 4, 4);
        std::vector<VideoClipImage*> frames;
        for (size_t i = 0; i < times.size(); ++i)
        {
            VideoClipImage* frame = m_Queue.AcquireFrameForDecode();
            EXPECT_NE(nullptr, frame);
            // EXPECT_NE does not stop the function, so the null case must be kept away from the
            // dereference.
            if (frame != nullptr && times[i] >= 0.0)
                m_Queue.MarkReady(*frame, int64_t(i), times[i]);
            frames.push_back(frame);
        }
        return frames;
    }

    DeferringGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    // Declared after m_Device, so it is destroyed while that device still exists.
    VideoFrameQueue m_Queue;
};
} // namespace

TEST_F(FrameQueueTest, APoolWhoseFramesAllDecodeHasNoneToGive)
{
    const std::vector<VideoClipImage*> frames = Decoded({-1, -1, -1, -1});
    EXPECT_EQ(4, m_Queue.GetFrameCount());
    EXPECT_EQ(nullptr, m_Queue.AcquireFrameForDecode());
    EXPECT_EQ(0u, m_Queue.CountReadyFrames());
    // A failed decode frees its frame for the next job.
    m_Queue.MarkFree(*frames[2]);
    // The other three frames are still decoding, so the freed one is the only possible answer.
    EXPECT_EQ(frames[2], m_Queue.AcquireFrameForDecode());
}

TEST_F(FrameQueueTest, TheFrameForATimeIsTheLatestReadyOneStrictlyBeforeIt)
{
    const std::vector<VideoClipImage*> frames = Decoded({1.0, 1.1, 1.2});
    double first = 0.0, last = 0.0;
    // Frames at 1.0 and 1.1 lie before 1.15 and the later one wins. The two out values give the
    // span of the ready frames, 1.0 to 1.2, not the time of the frame found.
    EXPECT_EQ(frames[1], m_Queue.FindFrameForTime(1.15, first, last));
    EXPECT_EQ(1.0, first);
    EXPECT_EQ(1.2, last);
    EXPECT_EQ(nullptr, m_Queue.FindFrameForTime(1.0, first, last)) << "nothing lies strictly before";
    EXPECT_EQ(frames[2], m_Queue.FindFrameForTime(5.0, first, last));
    // The loop offset at decode time belongs to the frame's time.
    VideoFrameQueue looped;
    // TearDown destroys the frames of m_Queue alone, so this local queue needs its own
    // DestroyFrames and Reach at the end.
    looped.AllocateFrames(1, false, 0, false, 4, 4);
    // Offsets add up: 10 + 10, plus the frame's own 0.5, gives 20.5.
    looped.AddTime(10.0f);
    looped.AddTime(10.0f);
    VideoClipImage* frame = looped.AcquireFrameForDecode();
    looped.MarkReady(*frame, 0, 0.5);
    EXPECT_EQ(20.5, frame->GetTime());
    EXPECT_EQ(nullptr, looped.FindFrameForTime(20.5, first, last));
    EXPECT_EQ(frame, looped.FindFrameForTime(20.6, first, last));
    // Also takes the offset back out of frames that are already decoded, so 20.5 becomes 0.5
    // again.
    looped.ResetTimeOffsets();
    EXPECT_EQ(0.5, frame->GetTime());
    EXPECT_EQ(0.0f, looped.GetLoopOffset());
    looped.DestroyFrames();
    m_Device.Reach();
}

TEST_F(FrameQueueTest, AReadyFrameBehindOneStillDecodingIsCountedButNotWalked)
{
    const std::vector<VideoClipImage*> frames = Decoded({-1, 2.0, 3.0});
    double first = 0.0, last = 0.0;
    // The walk stops at the first frame, which still decodes, so 2.0 and 3.0 are not reached and
    // both out values become -1. CountReadyFrames and FirstReadyFrame look past that frame.
    EXPECT_EQ(nullptr, m_Queue.FindFrameForTime(10.0, first, last));
    EXPECT_EQ(-1.0, first);
    EXPECT_EQ(-1.0, last);
    EXPECT_EQ(2u, m_Queue.CountReadyFrames());
    EXPECT_EQ(frames[1], m_Queue.FirstReadyFrame());
}

TEST_F(FrameQueueTest, PresentingTheThirdFrameFreesTheFirstTwoAndRecyclesItOnceTheDeviceHasUsedIt)
{
    const std::vector<VideoClipImage*> frames = Decoded({1.0, 1.1, 1.2, 1.3});
    // The true asks for deferral: the frame leaves for the recycle list and an event is queued
    // that will clear its flags. The two older frames have no upload to wait for and are freed at
    // once.
    m_Queue.PresentFrame(frames[2], true);
    for (int i : {0, 1})
    {
        EXPECT_FALSE(frames[i]->m_Ready.load());
        EXPECT_FALSE(frames[i]->m_Decoding.load());
    }
    EXPECT_EQ(1, m_Queue.CountRecycledFrames());
    EXPECT_TRUE(frames[2]->m_Ready.load()) << "the device still uploads from it";
    EXPECT_EQ(1u, m_Queue.CountReadyFrames()) << "only the fourth frame waits";
    // The in-flight list now holds the fourth frame first, then the two freed ones.
    EXPECT_EQ(frames[0], m_Queue.AcquireFrameForDecode());
    double first = 0.0, last = 0.0;
    // Called for its side effect, as the result is ignored: it moves recycled frames back to the
    // pool, but only those whose flags are clear.
    m_Queue.FindFrameForTime(5.0, first, last);
    EXPECT_EQ(1, m_Queue.CountRecycledFrames()) << "not before the device clears its flags";

    ASSERT_EQ(1u, m_Device.Waiting());
    m_Device.Reach();
    EXPECT_FALSE(frames[2]->m_Ready.load());
    EXPECT_FALSE(frames[2]->m_Decoding.load());
    m_Queue.FindFrameForTime(5.0, first, last);
    EXPECT_EQ(0, m_Queue.CountRecycledFrames());
    // Back in the pool: acquirable again.
    EXPECT_NE(nullptr, m_Queue.AcquireFrameForDecode());
    EXPECT_NE(nullptr, m_Queue.AcquireFrameForDecode());
    // Frames 1 and 2 were the free ones. Frame 0 has been decoding since it was acquired above and
    // frame 3 is still ready, so a third request gets nothing.
    EXPECT_EQ(nullptr, m_Queue.AcquireFrameForDecode());
}

TEST_F(FrameQueueTest, PresentingWithoutDeferralKeepsTheFrameInThePoolAndClearFlagsFreesAll)
{
    const std::vector<VideoClipImage*> frames = Decoded({1.0, 1.1});
    m_Queue.AddTime(3.0f);
    // Without deferral no event is queued and the flags are cleared at once; the ready frame still
    // counted is the one at 1.1.
    m_Queue.PresentFrame(frames[0], false);
    EXPECT_EQ(0, m_Queue.CountRecycledFrames());
    EXPECT_EQ(0u, m_Device.Waiting());
    EXPECT_FALSE(frames[0]->m_Decoding.load());
    EXPECT_EQ(1u, m_Queue.CountReadyFrames());
    // Resets the loop offset along with the flags, so the 3.0 added above is gone.
    m_Queue.ClearFlags();
    EXPECT_EQ(0u, m_Queue.CountReadyFrames());
    EXPECT_EQ(0.0f, m_Queue.GetLoopOffset());
}

TEST_F(FrameQueueTest, FramesAreDestroyedOnlyWhenTheDeviceReachesTheDestruction)
{
    Decoded({1.0, 1.1, 1.2});
    // Puts one frame in the recycle list and leaves two in flight, so the destruction has both
    // lists to deal with.
    m_Queue.PresentFrame(m_Queue.FirstReadyFrame(), true);
    const size_t before = m_Device.Waiting();
    m_Queue.DestroyFrames();
    EXPECT_EQ(0, m_Queue.GetFrameCount());
    // One event for each list, not for each frame: three frames add two events. The frame count
    // drops to 0 at once, before the device has run either.
    EXPECT_EQ(before + 2, m_Device.Waiting()) << "the recycle list and the in-flight list";
    // The flag clear queued before the destruction runs first; ASan sees any use after free.
    m_Device.Reach();
}

TEST(VideoClipImageTest, PlanesHaveTheSizesAndFormatsOfTheirLayout)
{
    struct Case
    {
        bool yuv;
        int32_t alphaShift;
        bool separate;
        int32_t mainWidth, mainFormat, chromaWidth, chromaFormat;
        bool second;
    };
    // An alpha shift of 1 doubles the widths, 64 to 128 and 32 to 64, and leaves the heights
    // alone. Separate chroma gives two planes; otherwise there is one plane with another format
    // and no second. Without yuv the separate flag adds no plane, and a chroma width of 0 marks
    // that case.
    const Case cases[] = {
        {false, 0, true, 64, 4, 0, 0, false},
        {true, 0, true, 64, 1, 32, 1, true},
        {true, 1, true, 128, 1, 64, 1, true},
        {true, 0, false, 64, 1, 32, 62, false},
    };
    for (const Case& c : cases)
    {
        VideoClipImage* frame = VideoClipImage::Create(c.yuv, c.alphaShift, c.separate, 64, 32);
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(c.mainWidth, frame->GetImage().GetWidth());
        EXPECT_EQ(32, frame->GetImage().GetHeight());
        EXPECT_EQ(c.mainFormat, frame->GetImage().GetFormat());
        if (c.chromaWidth == 0)
            EXPECT_EQ(nullptr, frame->GetFirstChroma());
        else
        {
            ASSERT_NE(nullptr, frame->GetFirstChroma());
            EXPECT_EQ(c.chromaWidth, frame->GetFirstChroma()->GetWidth());
            EXPECT_EQ(16, frame->GetFirstChroma()->GetHeight());
            EXPECT_EQ(c.chromaFormat, frame->GetFirstChroma()->GetFormat());
        }
        EXPECT_EQ(c.second, frame->GetSecondChroma() != nullptr);
        // These frames come straight from Create and belong to no queue, so each is destroyed
        // here.
        VideoClipImage::Destroy(frame);
    }
    EXPECT_EQ(nullptr, VideoClipImage::Create(false, 0, false, 0, 0)) << "no pixels: no frame";
}
